/*
 * Exchanges text files with a TEF client through folders: it writes requests, polls for the status
 * file, and reads responses made of "NNN-SSS = value" lines. lerCampo is the one parser of such
 * lines; lerResposta uses it strictly, collecting every fault it meets against the operation's
 * table, while aprovacaoNaoLida uses it leniently, to recover an approval from a response that may
 * be damaged. Approvals set aside by separarResposta are renamed in the response folder under a
 * numbered name, and are found or removed there later. Nothing is remembered in memory between
 * calls: the files themselves are the state.
 */
#include "payment/TefArquivos.h"

#include "payment/EsperaTef.h"
#include "platform/Excecao.h"
#include "platform/fs/Arquivos.h"
#include "platform/fs/PastasWindows.h"
#include "platform/text/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace tef {

QString arquivo(const QString& pastaWin, const QString& nome) { return arquivoWindows(pastaWin, nome); }

// Only a path that starts with a drive letter and a slash is mapped; others come back unchanged.
// "C:\TEF\Resp\IntPos.001" is split after its last slash into "C:/TEF/Resp/" and "IntPos.001". The
// pattern guarantees at least one slash, so the split always finds one.
QString caminhoLocal(const QString& caminho) {
    static const QRegularExpression windows(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    if (!windows.match(caminho).hasMatch()) return caminho;
    QString c = caminho;
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int barra = c.lastIndexOf(QLatin1Char('/'));
    return arquivoWindows(c.left(barra + 1), c.mid(barra + 1));
}

bool existe(const QString& pastaWin, const QString& nome) { return QFileInfo::exists(arquivo(pastaWin, nome)); }

void apagar(const QString& pastaWin, const QString& nome) { QFile::remove(arquivo(pastaWin, nome)); }

namespace {

// Written beside and renamed into place: the TEF client polling the folder
// never reads a file half written (or still empty).
void gravarBytes(const QString& caminho, const QByteArray& bytes) {
    // QSaveFile does not create missing folders, so the folder is made before the file is opened.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QSaveFile f(caminho);
    // The checks run in order and stop at the first failure. A QSaveFile destroyed without being
    // committed drops its temporary file, so a short write leaves the file at the destination as
    // it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !confirmarArquivoNovo(f))
        throw Excecao(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, f.errorString()));
}

}  // namespace

void gravar(const QString& caminho, const QStringList& linhas) {
    QByteArray bytes;
    // Each line ends in CR LF, the last one included; lerLinhas drops the empty piece this leaves
    // when the text is split.
    for (const QString& l : linhas) bytes += toWindows1252(l) + "\r\n";
    gravarBytes(caminho, bytes);
}

void gravarSemFimDeLinha(const QString& caminho, const QString& texto) { gravarBytes(caminho, toWindows1252(texto)); }

QStringList lerLinhas(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw Excecao(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, f.errorString()));
    // Some clients write their files as UTF-8 text, with its mark or
    // without: read by the rule every text file of the till is read by, so
    // an accented message or voucher line is the one the client wrote.
    QString texto = textoDoArquivo(f.readAll());
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    // "A\r\nB\r\n" splits into "A", "B" and an empty piece, and that piece is removed. Only one is
    // dropped, so further blank lines at the end are kept. An empty file gives an empty list.
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    return linhas;
}

// The request is written in full as IntPos.TMP and only then renamed to IntPos.001. On either
// failure the temporary file is removed, mensagem says why and the answer is false; on success
// mensagem is left untouched.
bool enviarRequisicao(const QString& pastaRequisicao, const QStringList& linhas, QString& mensagem, int pausaMs) {
    const QString tmp = arquivo(pastaRequisicao, QStringLiteral("IntPos.TMP"));
    try {
        gravar(tmp, linhas);
    } catch (const Excecao& e) {
        QFile::remove(tmp);
        mensagem = e.mensagem();
        return false;
    }
    if (pausaMs > 0) esperaTef().esperar(pausaMs);
    const QString destino = arquivo(pastaRequisicao, QStringLiteral("IntPos.001"));
    // The move does not replace an existing file: an IntPos.001 still in the folder is an earlier
    // request, and it is kept while the new one is given up.
    if (!moverSemSubstituir(tmp, destino)) {
        QFile::remove(tmp);
        mensagem = MENSAGEM_REQUISICAO_PENDENTE;
        return false;
    }
    return true;
}

// The first look is immediate and a wait follows each unsuccessful one, the last included: 3 looks
// at 1000 ms happen at 0, 1000 and 2000 ms, and the answer false comes after 3000 ms. With vezes
// at 0 or less it answers false without looking.
bool aguardarStatus(const QString& pastaWin, const QString& nome, int vezes, int intervaloMs) {
    for (int olhada = 1; olhada <= vezes; ++olhada) {
        const QString caminho = arquivo(pastaWin, nome);
        if (QFileInfo::exists(caminho)) {
            // The status file is consumed when found, so that a later wait does not take it for
            // the answer to its own request.
            QFile::remove(caminho);
            return true;
        }
        // A false from the wait ends the polling at once, before the remaining looks.
        if (!esperaTef().esperar(intervaloMs)) return false;
    }
    return false;
}

namespace {

// Compares with '0' to '9' because QChar::isDigit also accepts digits of other scripts. Empty text
// is not a number here, which callers rely on when they convert the text afterwards.
bool soDigitosAscii(QStringView texto) {
    if (texto.isEmpty()) return false;
    for (QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

std::optional<CampoTef> lerCampo(const QString& linha) {
    const QStringView l(linha);
    // The columns are fixed: three digits, a hyphen, three digits, then " =". The length is tested
    // first, so the positions read after it exist.
    if (l.size() < 9 || !soDigitosAscii(l.left(3)) || l[3] != QLatin1Char('-') || !soDigitosAscii(l.mid(4, 3)) ||
        l.mid(7, 2) != QLatin1String(" ="))
        return std::nullopt;
    CampoTef c;
    c.numero = l.left(3).toInt();
    c.sequencia = l.mid(4, 3).toInt();
    // A line that stops at the equals sign is a valid field with an empty value.
    if (l.size() == 9) return c;
    if (l[9] != QLatin1Char(' ')) return std::nullopt;
    // The value is everything after the one blank at position 9, kept with its own blanks;
    // "003-000 = 2590" gives number 3, sequence 0 and "2590". Trimming is left to the callers.
    c.valor = linha.mid(10);
    return c;
}

// Parsed numbers run from 0 to 999, so -1 cannot be mistaken for a field.
int numeroDoCampoOu(const QString& linha) {
    const std::optional<CampoTef> c = lerCampo(linha);
    return c ? c->numero : -1;
}

int numeroDoCampo(const QString& linha) {
    const int n = numeroDoCampoOu(linha);
    if (n < 0) throw Excecao(QStringLiteral("\"%1\" não é um campo válido da resposta do TEF.").arg(linha));
    return n;
}

// A line that is not a field and a field without a value both give an empty text; a caller that
// must tell them apart needs lerCampo.
QString valorDoCampo(const QString& linha, int tamanho) {
    const std::optional<CampoTef> c = lerCampo(linha);
    return c ? c->valor.left(tamanho) : QString();
}

// These fields may carry sequences other than 000; lerResposta reports a non-zero sequence on any
// other number below 999.
bool campoDeVariasLinhas(int numero) { return numero == 29 || numero == 711 || numero == 713 || numero == 715; }

namespace {

// A piece of a line as the operator may read it: what does not print shows
// as "?".
QString trechoLegivel(const QString& texto, int tamanho) {
    QString t = texto.left(tamanho);
    for (QChar& c : t)
        if (!c.isPrint()) c = QLatin1Char('?');
    return t;
}

}  // namespace

// Each row holds the field's number, when it must be present, whether it must equal the request's
// value, how its value must read and, for counts, the highest number accepted. lerResposta walks
// the rows in this order, which is also the order of the faults it reports.
const ProtocoloTef& protocoloCRT() {
    // The identification names the request; an approval carries what its
    // booking and its confirmation (CNF) need: the amount, the network, the
    // transaction number and the client's closing value.
    static const ProtocoloTef p{QStringLiteral("CRT"),
                                {{1, Presenca::Sempre, true, Gramatica::Identificacao},
                                 {3, Presenca::SeAprovada, false, Gramatica::Centavos},
                                 {9, Presenca::Sempre, false, Gramatica::Status},
                                 {10, Presenca::SeAprovada, false, Gramatica::Texto},
                                 {12, Presenca::SeAprovada, false, Gramatica::Texto},
                                 {18, Presenca::Opcional, false, Gramatica::ContagemOuTexto, 99},
                                 {27, Presenca::SeAprovada, false, Gramatica::Texto},
                                 {28, Presenca::Opcional, false, Gramatica::ContagemOuTexto, 99},
                                 {712, Presenca::Opcional, false, Gramatica::ContagemOuTexto, 99},
                                 {714, Presenca::Opcional, false, Gramatica::ContagemOuTexto, 99}}};
    return p;
}

const ProtocoloTef& protocoloCNC() {
    // An approved cancellation carries the closing value its confirmation
    // sends back.
    static const ProtocoloTef p{QStringLiteral("CNC"),
                                {{1, Presenca::Sempre, true, Gramatica::Identificacao},
                                 {9, Presenca::Sempre, false, Gramatica::Status},
                                 {27, Presenca::SeAprovada, false, Gramatica::Texto},
                                 {28, Presenca::Opcional, false, Gramatica::Contagem, 99}}};
    return p;
}

// No row here depends on approval, so an approved response passes without an amount; an amount
// that does come must still read as cents.
const ProtocoloTef& protocoloADM() {
    static const ProtocoloTef p{QStringLiteral("ADM"),
                                {{1, Presenca::Sempre, true, Gramatica::Identificacao},
                                 {3, Presenca::Opcional, false, Gramatica::Centavos},
                                 {9, Presenca::Sempre, false, Gramatica::Status},
                                 {28, Presenca::Opcional, false, Gramatica::Contagem, 99}}};
    return p;
}

// The comparison is exact, so callers cut the value to three characters and trim it first.
bool statusAprovado(const QString& status) {
    return status == QLatin1String("0") || status == QLatin1String("P1");
}

bool valorNaGramatica(const RegraCampoTef& regra, const QString& valor) {
    const QString t = valor.trimmed();
    // At most nine digits are converted, which keeps the number far from overflow. With a maximum
    // of 99, "007" and "99" pass and "100" does not.
    const auto contagemAte = [&](QStringView texto) {
        bool ok = false;
        return soDigitosAscii(texto) && texto.size() <= 9 && texto.toLongLong(&ok) <= regra.maximo && ok;
    };
    switch (regra.gramatica) {
    case Gramatica::Texto: return true;
    case Gramatica::Identificacao: return t.size() <= 10 && soDigitosAscii(t);
    case Gramatica::Centavos: return centavos(valor).has_value();
    case Gramatica::Status:
        if (t.isEmpty() || t.size() > 3) return false;
        for (QChar c : t)
            if (c.unicode() > 127 || !c.isLetterOrNumber()) return false;
        return true;
    case Gramatica::Contagem: return contagemAte(t);
    // Digits must fit the maximum, while words, a blank value or a lone "-" pass as text; contagem
    // gives its default for those same values.
    case Gramatica::ContagemOuTexto:
        if (soDigitosAscii(t)) return contagemAte(t);
        // A sign before digits is a number the count cannot be.
        return !(t.size() > 1 && (t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+')) &&
                 soDigitosAscii(QStringView(t).mid(1)));
    }
    return false;
}

RespostaTef lerResposta(const QStringList& linhas, const ProtocoloTef& protocolo, const QMap<int, QString>& pedido) {
    const QString& operacaoPedida = protocolo.operacao;
    RespostaTef r;
    QSet<qint64> vistos;
    bool cabecalho = false;
    bool fim = false;
    for (const QString& l : linhas) {
        if (l.trimmed().isEmpty()) continue;
        if (fim) {
            r.falhas << QStringLiteral("a linha \"%1\" vem depois da linha final").arg(trechoLegivel(l, 20));
            break;
        }
        const std::optional<CampoTef> c = lerCampo(l);
        if (!c) {
            r.falhas << QStringLiteral("a linha \"%1\" não tem a forma \"NNN-SSS = valor\"").arg(trechoLegivel(l, 20));
            continue;
        }
        const QString nome = l.left(7);
        // Number and sequence make one key: 029-003 becomes 29003. A sequence has at most three
        // digits, so two different fields cannot share a key. On a repeat the first value stays
        // and the later one is only reported.
        if (!vistos.contains(c->numero * 1000LL + c->sequencia)) {
            vistos.insert(c->numero * 1000LL + c->sequencia);
        } else {
            r.falhas << QStringLiteral("o campo %1 vem mais de uma vez").arg(nome);
            continue;
        }
        // The first well-formed line has to be 000-000. When it is another field the fault is
        // noted and the line goes on to the checks below, so its value is not lost.
        if (!cabecalho) {
            cabecalho = true;
            if (c->numero != 0 || c->sequencia != 0) {
                r.falhas << QStringLiteral("a resposta não começa pela operação (000-000)");
            } else {
                r.operacao = c->valor.trimmed();
                // NCN is accepted in answer to any operation and marks a refusal; any other
                // mismatch is a fault, but reading continues.
                if (r.operacao == QLatin1String("NCN")) r.recusada = true;
                else if (r.operacao != operacaoPedida)
                    r.falhas << QStringLiteral("a resposta é de outra operação (%1, pedida %2)")
                                    .arg(trechoLegivel(r.operacao, 10), operacaoPedida);
                continue;
            }
        }
        // Any field numbered 999 ends the response; 999-001, for instance, ends it too but is
        // reported. After it only blank lines are accepted.
        if (c->numero == 999) {
            if (c->sequencia != 999) r.falhas << QStringLiteral("o campo %1 não é a linha final").arg(nome);
            fim = true;
            continue;
        }
        if (c->sequencia != 0 && !campoDeVariasLinhas(c->numero)) {
            r.falhas << QStringLiteral("o campo %1 tem uma sequência que ele não tem").arg(nome);
            continue;
        }
        // Reached when the response opened with another field and 000-000 came later; a second
        // 000-000 is already stopped as a repeat.
        if (c->numero == 0) {
            r.falhas << QStringLiteral("a operação (000-000) vem fora do começo");
            continue;
        }
        r.campos << *c;
    }
    // A missing final line is reported only when nothing else is wrong, and a refusal is not held
    // to it.
    if (!fim && r.falhas.isEmpty() && !r.recusada)
        r.falhas << QStringLiteral("a resposta veio incompleta (sem a linha final)");
    // A refusal is not measured against the table, since it need not carry the operation's fields;
    // faults found in its lines stay in the result.
    if (r.recusada) return r;

    // The operation's table: what must be there, what must be the request's,
    // how each value reads.
    QMap<int, const CampoTef*> porNumero;
    // The map points into r.campos, so that list must not change from here on. Only sequence 000
    // is indexed; the further lines of a multi-line field are not checked against the table.
    for (const CampoTef& c : r.campos)
        if (c.sequencia == 0) porNumero.insert(c.numero, &c);
    const CampoTef* status = porNumero.value(9);
    // Settled before the rows are walked, because it decides which fields are required: a CRT
    // response with status "0" and no 003-000 is faulty, one with a status that is not an approval
    // is not.
    const bool aprovada = status && statusAprovado(status->valor.left(3).trimmed());
    for (const RegraCampoTef& regra : protocolo.campos) {
        const QString campo = QStringLiteral("%1-000").arg(regra.numero, 3, 10, QLatin1Char('0'));
        const CampoTef* c = porNumero.value(regra.numero);
        if (!c) {
            const bool exigido =
                regra.presenca == Presenca::Sempre || (regra.presenca == Presenca::SeAprovada && aprovada);
            if (!exigido) continue;
            r.falhas << QStringLiteral("a resposta não traz o campo %1").arg(campo);
            // Without a readable identification the response cannot be tied to this request, so it
            // is marked as another's, just as a different one is.
            if (regra.igualAoPedido) r.alheia = true;
            continue;
        }
        if (!valorNaGramatica(regra, c->valor)) {
            r.falhas << QStringLiteral("o campo %1 traz \"%2\", fora do seu formato")
                            .arg(campo, trechoLegivel(c->valor, 20));
            if (regra.igualAoPedido) r.alheia = true;
            continue;
        }
        // The comparison is of text, so "12" and "0012" differ. If pedido lacks the number it
        // gives an empty text, which no valid identification equals, and the response counts as
        // another's.
        if (regra.igualAoPedido && c->valor.trimmed() != pedido.value(regra.numero)) {
            r.falhas << QStringLiteral("a resposta é de outra requisição (%1, pedida %2)")
                            .arg(trechoLegivel(c->valor.trimmed(), 12), pedido.value(regra.numero));
            r.alheia = true;
        }
    }
    return r;
}

// Removes every space, inside the text as well as around it, but leaves tabs and other white
// space.
QString semBrancos(QString texto) { return texto.remove(QLatin1Char(' ')); }

QString semAspas(QString texto) { return texto.remove(QLatin1Char('"')); }

int inteiroOu(const QString& texto, int padrao) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : padrao;
}

// The digits are whole cents: "2590" is 25.90, while "25,90" and a blank value give no amount.
// Twelve digits fit easily in 64 bits, so the conversion cannot overflow.
std::optional<qint64> centavos(const QString& valor) {
    // Blanks only around the digits: "25 90" is no amount.
    const QString digitos = valor.trimmed();
    if (digitos.size() > 12 || !soDigitosAscii(digitos)) return std::nullopt;
    return digitos.toLongLong();
}

// Tells three cases apart. With a default of 1 and a maximum of 99, "5" gives 5, blank or wordy
// text gives 1, and "120" or "-1" gives nothing. The default is returned as it is, without
// comparing it with the maximum.
std::optional<int> contagem(const QString& texto, int padrao, int maximo) {
    const QString t = texto.trimmed();
    if (soDigitosAscii(t)) {
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (!ok || n > maximo) return std::nullopt;
        return static_cast<int>(n);
    }
    // A sign before digits is a number the count cannot be.
    if (t.size() > 1 && (t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+')) &&
        soDigitosAscii(QStringView(t).mid(1)))
        return std::nullopt;
    return padrao;
}

// Recovers what is needed to answer an approval that lerResposta may have rejected. Lines that are
// not fields are skipped and the final line is not required. A repeated field takes its last value
// here, where lerResposta keeps the first.
std::optional<AprovacaoNaoLida> aprovacaoNaoLida(const QStringList& linhas) {
    AprovacaoNaoLida p;
    QString status;
    for (const QString& l : linhas) {
        const std::optional<CampoTef> campo = lerCampo(l);
        if (!campo || campo->sequencia != 0) continue;
        const QString& v = campo->valor;
        switch (campo->numero) {
        case 0: p.operacao = v.trimmed(); break;
        case 1: p.identificacao = semBrancos(v.left(10)); break;
        case 3: p.centavos = centavos(v); break;
        case 9: status = v.left(3).trimmed(); break;
        case 10: p.rede = semBrancos(v.left(15)).toUpper(); break;
        case 11: p.tipo = semBrancos(v.left(2)); break;
        case 12: p.nsu = semBrancos(v.left(12)); break;
        case 27: p.finalizacao = v.left(30); break;
        default: break;
        }
    }
    // Without one of these three operations, or without an approved status, there is no approval
    // to recover; an NCN therefore gives nothing.
    if (p.operacao != QLatin1String("CRT") && p.operacao != QLatin1String("CNC") && p.operacao != QLatin1String("ADM"))
        return std::nullopt;
    if (!statusAprovado(status)) return std::nullopt;
    // A cancellation's or an administrative function's closing value goes
    // back without its quotes, as its confirmation would send it; a
    // payment's as the payment reads it.
    p.finalizacao = semBrancos(p.operacao != QLatin1String("CRT") ? semAspas(p.finalizacao) : p.finalizacao);
    return p;
}

// An empty argument leaves its line out, so the client is not sent a field without a value; the
// operation and the final line are always there.
QStringList linhasNcn(const QString& identificacao, const QString& rede, const QString& nsu,
                      const QString& finalizacao, const QString& tipo) {
    QStringList linhas{QStringLiteral("000-000 = NCN")};
    if (!identificacao.isEmpty()) linhas << QStringLiteral("001-000 = ") + identificacao;
    if (!rede.isEmpty()) linhas << QStringLiteral("010-000 = ") + rede;
    if (!nsu.isEmpty()) linhas << QStringLiteral("012-000 = ") + nsu;
    if (!finalizacao.isEmpty()) linhas << QStringLiteral("027-000 = ") + finalizacao;
    if (!tipo.isEmpty()) linhas << QStringLiteral("011-000 = ") + tipo;
    linhas << QStringLiteral("999-999 = 0");
    return linhas;
}

namespace {

const QString PREFIXO_SEPARADA = QStringLiteral("NaoLida.");

// Gives the number after the prefix, or -1 for any other name: "NaoLida.12" gives 12,
// "NaoLida.TMP" gives -1. Six digits at most keep the conversion within an int.
int numeroDaSeparada(const QString& nome) {
    if (!nome.startsWith(PREFIXO_SEPARADA, Qt::CaseInsensitive)) return -1;
    const QString n = nome.mid(PREFIXO_SEPARADA.size());
    if (n.isEmpty() || n.size() > 6 || !soDigitosAscii(n)) return -1;
    return n.toInt();
}

}  // namespace

bool nomeDeRespostaSeparada(const QString& nome) { return numeroDaSeparada(nome) >= 0; }

QStringList respostasSeparadas(const QString& pastaResposta) {
    // Keyed by number so the paths come out in numeric order, with 2 before 10, which sorting by
    // name would reverse. separarResposta relies on the last one having the highest number.
    QMap<int, QString> porNumero;
    const QDir pasta(pastaWindows(pastaResposta));
    for (const QFileInfo& f : pasta.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (const int n = numeroDaSeparada(f.fileName()); n >= 0) porNumero.insert(n, f.absoluteFilePath());
    return porNumero.values();
}

// The identification is compared with the form aprovacaoNaoLida gives it, without spaces and cut
// from the first ten characters, so it must be passed in that form. Every matching file is
// removed, not just the first.
void retirarAprovacaoSeparada(const QString& pastaResposta, const QString& operacao, const QString& identificacao) {
    for (const QString& caminho : respostasSeparadas(pastaResposta)) {
        std::optional<QStringList> linhas;
        try {
            linhas = lerLinhas(caminho);
        } catch (const Excecao&) {
        }
        // A file that cannot be read now is left in place, since it may hold an approval.
        if (!linhas) continue;
        const std::optional<AprovacaoNaoLida> a = aprovacaoNaoLida(*linhas);
        if (a && a->operacao == operacao && a->identificacao == identificacao) QFile::remove(caminho);
    }
}

// Answers true when no response is left at caminho: there was none, it was not an approval and was
// deleted, or it was moved to a numbered name. False means the file is still in the way.
bool separarResposta(const QString& pastaResposta, const QString& caminho) {
    if (!QFileInfo::exists(caminho)) return true;
    std::optional<QStringList> linhas;
    try {
        linhas = lerLinhas(caminho);
    } catch (const Excecao&) {
    }
    // A file that cannot be read yet may still be written: it stays.
    if (!linhas) return false;
    if (!aprovacaoNaoLida(*linhas)) return QFile::remove(caminho);
    const QStringList separadas = respostasSeparadas(pastaResposta);
    // Numbering continues after the highest in use and gaps are not filled: with 1 and 3 present
    // the next is 4, so numeric order stays the order of arrival.
    int n = separadas.isEmpty() ? 1 : numeroDaSeparada(QFileInfo(separadas.last()).fileName()) + 1;
    // The move does not replace a file, so a number taken since the folder was listed only leads
    // to the next one, for up to 100 tries.
    for (int tentativa = 0; tentativa < 100; ++tentativa, ++n)
        if (moverSemSubstituir(caminho, arquivo(pastaResposta, PREFIXO_SEPARADA + QString::number(n)))) return true;
    return false;
}

// Only the first line is examined: the file counts as a waiting confirmation when that line is
// 000-000 with CNF. An absent or empty file, or another operation, answers false.
bool confirmacaoNaoTomada(const QString& caminho) {
    if (!QFileInfo::exists(caminho)) return false;
    try {
        const QStringList linhas = lerLinhas(caminho);
        const std::optional<CampoTef> cabecalho = linhas.isEmpty() ? std::nullopt : lerCampo(linhas.first());
        return cabecalho && cabecalho->numero == 0 && cabecalho->sequencia == 0 &&
               cabecalho->valor.trimmed() == QLatin1String("CNF");
    } catch (const Excecao&) {
        // Not readable now (being written or taken): it stays, like a CNF.
        return true;
    }
}

}  // namespace tef
