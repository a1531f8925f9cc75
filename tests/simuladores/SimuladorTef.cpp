// A stand-in for the card terminal programs the till talks to through files:
// the TEF Dial client (folders TEF_DIAL/Req and TEF_DIAL/Resp) and the Banese
// card module (Bcard/Req and Bcard/Resp), both under the root given on the
// command line. It answers each request as the next block of the scenario
// file says and copies every request it sees, byte for byte, into the record
// folder (001-tef.txt, 002-banese.txt ...).
//
//   simulador_tef <root> <scenario> <record folder>
//
// Scenario (UTF-8; written to the folders in Windows-1252 with CR LF):
//   [tef]              answers the next TEF Dial request (IntPos.001)
//   sts = 1            1: takes the request and writes IntPos.STS;
//                      0: leaves the request where it is, unanswered
//   atraso = 30        milliseconds before the response
//   resposta:          the response lines, up to "fim"; "{id}" is the
//   ...                request's 001-000 value
//   fim
//   cortar = 73        the response file ends after its 73rd byte, as a
//                      client that stopped writing halfway leaves it
//   bytes = 8f90ff     the response file is these bytes (hexadecimal), not
//                      lines: garbage as a broken client writes it
//   [banese]           answers the next Banese question (pergunta.txt)
//   status = 00        the text of status.txt; no line: no status file
//   atraso = 30
//   resposta = ...     the one answer line of resposta.txt; none: no answer
// With no block left a request is recorded and left unanswered. The file
// "pronto" of the record folder appears once the folders are watched.
//
// A test's waiter may ask for one whole pass over the folders: the simulator
// takes the file "olhar" of the record folder as a pass begins and writes
// "olhado" once that pass has answered what it found, so the waiter knows the
// client has seen everything written before it asked, however slowly the
// machine runs the simulator.
#include "platform/text/Windows1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>
#include <deque>

namespace {

struct Bloco {
    bool banese = false;
    bool sts = true;
    int atraso = 0;
    int cortar = -1;
    QByteArray bytes;
    QString status;
    bool temStatus = false;
    QStringList resposta;
    bool temResposta = false;
};

std::deque<Bloco> lerCenario(const QString& caminho) {
    std::deque<Bloco> blocos;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return blocos;
    const QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    bool emResposta = false;
    for (QString l : linhas) {
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
        if (emResposta) {
            if (l == QLatin1String("fim")) emResposta = false;
            else blocos.back().resposta << l;
            continue;
        }
        if (l.trimmed().isEmpty() || l.startsWith(QLatin1Char('#'))) continue;
        if (l == QLatin1String("[tef]") || l == QLatin1String("[banese]")) {
            blocos.push_back({});
            blocos.back().banese = l == QLatin1String("[banese]");
            continue;
        }
        if (blocos.empty()) continue;
        Bloco& b = blocos.back();
        if (l == QLatin1String("resposta:")) {
            emResposta = true;
            b.temResposta = true;
            continue;
        }
        const int igual = l.indexOf(QLatin1Char('='));
        const QString chave = l.left(igual).trimmed();
        const QString valor = l.mid(igual + 1).startsWith(QLatin1Char(' ')) ? l.mid(igual + 2) : l.mid(igual + 1);
        if (chave == QLatin1String("sts")) b.sts = valor.trimmed() == QLatin1String("1");
        else if (chave == QLatin1String("atraso")) b.atraso = valor.trimmed().toInt();
        else if (chave == QLatin1String("cortar")) b.cortar = valor.trimmed().toInt();
        else if (chave == QLatin1String("bytes")) {
            b.bytes = QByteArray::fromHex(valor.trimmed().toLatin1());
            b.temResposta = true;
        }
        else if (chave == QLatin1String("status")) {
            b.status = valor;
            b.temStatus = true;
        } else if (chave == QLatin1String("resposta")) {
            b.resposta = QStringList{valor};
            b.temResposta = true;
        }
    }
    return blocos;
}

// The entry of `pasta` named `nome` ignoring case; empty when none.
QString achar(const QString& pasta, const QString& nome) {
    for (const QFileInfo& f : QDir(pasta).entryInfoList(QDir::Files))
        if (f.fileName().compare(nome, Qt::CaseInsensitive) == 0) return f.absoluteFilePath();
    return {};
}

void gravar(const QString& caminho, const QByteArray& bytes) {
    const QString tmp = caminho + QStringLiteral(".sim");
    QFile f(tmp);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(bytes);
        f.close();
        QFile::remove(caminho);
        QFile::rename(tmp, caminho);
    }
}

QByteArray linhas(const QStringList& l) {
    QByteArray b;
    for (const QString& x : l) b += toWindows1252(x) + "\r\n";
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "uso: simulador_tef <raiz> <cenario> <registro>\n");
        return 2;
    }
    const QString raiz = args[1];
    std::deque<Bloco> tef, banese;
    for (Bloco& b : lerCenario(args[2])) (b.banese ? banese : tef).push_back(b);
    const QString registro = args[3];
    const QString tefReq = raiz + QStringLiteral("/TEF_DIAL/Req"), tefResp = raiz + QStringLiteral("/TEF_DIAL/Resp");
    const QString bcReq = raiz + QStringLiteral("/Bcard/Req"), bcResp = raiz + QStringLiteral("/Bcard/Resp");
    for (const QString& p : {tefReq, tefResp, bcReq, bcResp, registro}) QDir().mkpath(p);
    gravar(registro + QStringLiteral("/pronto"), QByteArray());

    int numero = 0;
    QString ignorada;   // a request left unanswered, until it goes away
    auto registrar = [&](const QByteArray& bytes, const char* tipo) {
        gravar(QStringLiteral("%1/%2-%3.txt").arg(registro).arg(++numero, 3, 10, QLatin1Char('0')).arg(QLatin1String(tipo)),
               bytes);
    };
    const QString olhar = registro + QStringLiteral("/olhar"), olhado = registro + QStringLiteral("/olhado");
    for (;;) {
        if (QFileInfo::exists(registro + QStringLiteral("/parar"))) return 0;
        const bool passagemPedida = QFile::remove(olhar);
        const QString req = achar(tefReq, QStringLiteral("IntPos.001"));
        if (!req.isEmpty()) {
            QFile f(req);
            QByteArray bytes;
            // The client may take its request back between the look and the
            // open (it gave up waiting): that is no request.
            const bool lida = f.open(QIODevice::ReadOnly);
            if (lida) bytes = f.readAll();
            f.close();
            if (lida && (bytes != ignorada.toLatin1() || ignorada.isEmpty())) {
                registrar(bytes, "tef");
                if (tef.empty() || !tef.front().sts) {
                    if (!tef.empty()) tef.pop_front();
                    ignorada = QString::fromLatin1(bytes);
                } else {
                    Bloco b = tef.front();
                    tef.pop_front();
                    ignorada.clear();
                    QFile::remove(req);
                    gravar(tefResp + QStringLiteral("/IntPos.STS"), "000-000 = STS\r\n999-999 = 0\r\n");
                    if (b.temResposta) {
                        static const QRegularExpression id(QStringLiteral("^001-000 = (.*)$"),
                                                           QRegularExpression::MultilineOption);
                        const QString texto = fromWindows1252(bytes).remove(QLatin1Char('\r'));
                        const QString identificador = id.match(texto).captured(1);
                        QStringList resposta;
                        for (QString l : b.resposta) resposta << l.replace(QStringLiteral("{id}"), identificador);
                        QThread::msleep(b.atraso);
                        QByteArray conteudo = b.bytes.isEmpty() ? linhas(resposta) : b.bytes;
                        if (b.cortar >= 0) conteudo.truncate(b.cortar);
                        gravar(tefResp + QStringLiteral("/IntPos.001"), conteudo);
                    }
                }
            }
        } else {
            ignorada.clear();
        }
        const QString pergunta = achar(bcReq, QStringLiteral("pergunta.txt"));
        if (!pergunta.isEmpty()) {
            QFile f(pergunta);
            QByteArray bytes;
            const bool lida = f.open(QIODevice::ReadOnly);
            if (lida) bytes = f.readAll();
            f.close();
            if (lida) registrar(bytes, "banese");
            QFile::remove(pergunta);
            if (lida && !banese.empty()) {
                Bloco b = banese.front();
                banese.pop_front();
                if (b.temStatus) gravar(bcResp + QStringLiteral("/status.txt"), linhas({b.status}));
                if (b.temResposta) {
                    QThread::msleep(b.atraso);
                    gravar(bcResp + QStringLiteral("/resposta.txt"), linhas(b.resposta));
                }
            }
        }
        if (passagemPedida) gravar(olhado, QByteArray());
        QThread::msleep(2);
    }
}
