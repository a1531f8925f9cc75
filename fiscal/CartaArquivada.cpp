#include "fiscal/CartaArquivada.h"

#include "core/ComparacaoCodigos.h"
#include "core/NumeracaoMaxMaisUm.h"
#include "fiscal/ContingenciaNFCe.h"
#include "fiscal/PdfDaNota.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/nfe/EnvioNFCe.h"
#include "platform/fs/Arquivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <pugixml.hpp>

#include <cstring>
#include <functional>
#include <set>

namespace {

bool soDigitos(const QString& t) {
    if (t.isEmpty()) return false;
    for (const QChar c : t)
        if (!c.isDigit()) return false;
    return true;
}

// How many children named `nome` (any prefix) `n` has.
int quantos(pugi::xml_node n, const char* nome) {
    int k = 0;
    for (pugi::xml_node f = n.first_child(); f; f = f.next_sibling()) {
        const char* local = std::strchr(f.name(), ':');
        if (std::strcmp(local ? local + 1 : f.name(), nome) == 0) ++k;
    }
    return k;
}

} // namespace

std::optional<TCartaArquivada> lerCartaArquivada(const QByteArray& xml, QString* porque) {
    const auto recusa = [porque](const QString& p) -> std::optional<TCartaArquivada> {
        if (porque) *porque = p;
        return std::nullopt;
    };
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size())))
        return recusa(QStringLiteral("o arquivo não é um XML válido"));
    const pugi::xml_node raiz = doc.document_element();
    if (QString::fromUtf8(raiz.name()).section(QLatin1Char(':'), -1) != u"procEventoNFe")
        return recusa(QStringLiteral("o arquivo não é um evento registrado"));
    if (quantos(raiz, "evento") != 1 || quantos(raiz, "retEvento") != 1)
        return recusa(QStringLiteral("o arquivo não tem um evento e uma resposta"));
    const pugi::xml_node evento = nfe::filhoXml(nfe::filhoXml(raiz, "evento"), "infEvento");
    const pugi::xml_node resposta = nfe::filhoXml(nfe::filhoXml(raiz, "retEvento"), "infEvento");
    if (!evento || !resposta) return recusa(QStringLiteral("o arquivo não tem um evento e uma resposta"));
    for (const char* campo : {"chNFe", "tpEvento", "nSeqEvento", "tpAmb"})
        if (quantos(evento, campo) != 1)
            return recusa(QStringLiteral("o evento não tem %1 uma vez").arg(QString::fromLatin1(campo)));
    for (const char* campo : {"cStat", "chNFe", "nProt", "tpAmb"})
        if (quantos(resposta, campo) != 1)
            return recusa(QStringLiteral("a resposta não tem %1 uma vez").arg(QString::fromLatin1(campo)));
    if (nfe::textoXml(evento, "tpEvento").trimmed() != u"110110")
        return recusa(QStringLiteral("o evento não é uma carta de correção"));
    const int status = nfe::textoXml(resposta, "cStat").trimmed().toInt();
    if (status != 135 && status != 136) return recusa(QStringLiteral("o evento não foi registrado"));
    TCartaArquivada c;
    c.chave = nfe::textoXml(evento, "chNFe").trimmed();
    if (c.chave.size() != 44 || !soDigitos(c.chave)) return recusa(QStringLiteral("a chave da nota não é válida"));
    if (nfe::textoXml(resposta, "chNFe").trimmed() != c.chave)
        return recusa(QStringLiteral("a resposta é de outra nota"));
    bool ok = false;
    c.sequencia = nfe::textoXml(evento, "nSeqEvento").trimmed().toInt(&ok);
    if (!ok || c.sequencia < 1 || c.sequencia > 20) return recusa(QStringLiteral("o número da carta não é válido"));
    // The answer names the number when it carries one: the same.
    if (quantos(resposta, "nSeqEvento") > 1 ||
        (quantos(resposta, "nSeqEvento") == 1 && nfe::textoXml(resposta, "nSeqEvento").trimmed().toInt() != c.sequencia))
        return recusa(QStringLiteral("a resposta é de outra carta"));
    // The environment it was sent in; whether it is the shop's, and its
    // answer's the same, is cartaDeOutroAmbiente's (said to the operator).
    const QString ambiente = nfe::textoXml(evento, "tpAmb").trimmed();
    if (ambiente != u"1" && ambiente != u"2") return recusa(QStringLiteral("o ambiente do evento não é válido"));
    c.ambiente = ambiente.toInt();
    c.protocolo = nfe::textoXml(resposta, "nProt").trimmed();
    if (!soDigitos(c.protocolo)) return recusa(QStringLiteral("o protocolo não é válido"));
    c.correcao = nfe::textoXml(nfe::filhoXml(evento, "detEvento"), "xCorrecao");
    c.dataHora = nfe::textoXml(evento, "dhEvento");
    c.registro = nfe::textoXml(resposta, "dhRegEvento").trimmed();
    return c;
}

QString nomeDoAmbiente(int ambiente) {
    return ambiente == 2 ? QStringLiteral("homologação") : QStringLiteral("produção");
}

QString cartaDeOutroAmbiente(const QByteArray& xml, int ambiente) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size()))) return {};
    const pugi::xml_node raiz = doc.document_element();
    const pugi::xml_node evento = nfe::filhoXml(nfe::filhoXml(raiz, "evento"), "infEvento");
    const pugi::xml_node resposta = nfe::filhoXml(nfe::filhoXml(raiz, "retEvento"), "infEvento");
    const QString daLoja = QString::number(ambiente == 2 ? 2 : 1);
    // Every tpAmb the event and the answer write (one each in a sound file).
    QStringList escritos;
    for (const pugi::xml_node parte : {evento, resposta})
        for (pugi::xml_node f = parte.first_child(); f; f = f.next_sibling()) {
            const char* local = std::strchr(f.name(), ':');
            if (std::strcmp(local ? local + 1 : f.name(), "tpAmb") == 0)
                escritos << QString::fromUtf8(f.child_value()).trimmed();
        }
    for (const QString& escrito : escritos) {
        if (escrito == daLoja) continue;
        if (escrito == u"1" || escrito == u"2")
            return QStringLiteral("foi registrada no ambiente de %1, e a loja emite em %2")
                .arg(nomeDoAmbiente(escrito.toInt()), nomeDoAmbiente(ambiente));
        return QStringLiteral("traz um ambiente desconhecido (%1), e a loja emite em %2")
            .arg(escrito, nomeDoAmbiente(ambiente));
    }
    return {};
}

bool gravarLinhaDaCarta(db::Conexao& conexao, const TLinhaDaCarta& l, QString* motivo) {
    try {
        db::Transacao t(conexao);
        db::Query q(conexao);
        // The protocol is this letter's alone: a row that holds it was stored
        // by an earlier try whose COMMIT's answer was lost, or by another
        // till at the same time (the form opened on both over the shared
        // folder), and is not stored twice. The look and the insert under one
        // lock held to the commit: the second till waits and then finds the
        // first's row (PostgreSQL: the table's lock of the numbering rule;
        // SQL Server: the range read under UPDLOCK, HOLDLOCK; SQLite: BEGIN
        // IMMEDIATE).
        bloquearNumeracoes(q, {QStringLiteral("xml_emitidos")});
        q.setSQL(QStringLiteral("Select Count(*) From XML_Emitidos {HOLDLOCK} Where chaveacesso = :chaveacesso and "
                                "nrProtocolo = :protocolo and ") + marcaLigadaSql(QStringLiteral("dsCartaCorrecao")));
        q.param(QStringLiteral("chaveacesso"), l.chave);
        q.param(QStringLiteral("protocolo"), l.protocolo);
        q.open();
        const bool gravada = q.campo(0).asInteger() > 0;
        q.close();
        if (gravada) {
            t.confirmar();
            return true;
        }
        q.setSQL(QStringLiteral(
            "Insert into XML_Emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, dtemissao, chaveacesso, "
            "nrProtocolo, nrCod_Sit, valor, arquivo, tpEmissao, dsCartaCorrecao) Values (:dsLancamento, :cdPessoa, "
            ":dsStatus, :dsModelo, :dtemissao, :chaveacesso, :protocolo, :NRCOD_SIT, :valor, :arquivo, :tpEmissao, 'S')"));
        q.param(QStringLiteral("dsLancamento"), l.lancamento);
        q.param(QStringLiteral("cdPessoa"), l.cdPessoa);
        q.param(QStringLiteral("dsStatus"), l.dsStatus);
        q.param(QStringLiteral("dsModelo"), QStringLiteral("55"));
        q.param(QStringLiteral("dtemissao"), l.emissao);
        q.param(QStringLiteral("chaveacesso"), l.chave);
        q.param(QStringLiteral("protocolo"), l.protocolo);
        q.param(QStringLiteral("NRCOD_SIT"), 0);
        q.param(QStringLiteral("valor"), 0);
        q.param(QStringLiteral("arquivo"), l.xml);
        q.param(QStringLiteral("tpEmissao"), getTpEmis());
        q.execSQL();
        t.confirmar();
        return true;
    } catch (const std::exception& e) {
        if (motivo) *motivo = mensagemDe(e);
        return false;
    }
}

namespace {

// The note of the key, as the letter's form looks it up: its number, person
// and status; nothing when no note has the key.
std::optional<TLinhaDaCarta> notaDaChave(db::Conexao& conexao, const QString& chave) {
    const QString sqls[] = {
        QStringLiteral("SELECT DSLANCAMENTO, CDPESSOA, DSSTATUS FROM xml_emitidos {NOLOCK} WHERE chaveacesso = :CHAVE "
                       "and ") + codigoSql(QStringLiteral("dsModelo"), {"55"}) + QStringLiteral(" and nrProtocolo IS NOT NULL and ") + marcaDesligadaSql(QStringLiteral("dsCartaCorrecao")) + QStringLiteral(" "
                       "Order By 1, 2"),
        QStringLiteral("SELECT DSLANCAMENTO, CDPESSOA, DSSTATUS FROM Lancto {NOLOCK} WHERE nrChvAcesso = :CHAVE "
                       "and ") + codigoSql(QStringLiteral("dsModelo"), {"55"}) + QStringLiteral(" and nrProtocolo IS NOT NULL Order By 1, 2"),
    };
    for (const QString& sql : sqls) {
        db::Query q(conexao);
        q.setSQL(sql);
        q.param(QStringLiteral("CHAVE"), chave);
        q.open();
        if (q.eof()) continue;
        TLinhaDaCarta l;
        l.lancamento = q.campo(0).asString().trimmed();
        l.cdPessoa = q.campo(1).asInteger();
        l.dsStatus = q.campo(2).asString();
        l.chave = chave;
        return l;
    }
    return std::nullopt;
}

bool jaGravada(db::Conexao& conexao, const TCartaArquivada& c) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select Count(*) From XML_Emitidos Where chaveacesso = :chaveacesso and "
                            "nrProtocolo = :protocolo and ") + marcaLigadaSql(QStringLiteral("dsCartaCorrecao")));
    q.param(QStringLiteral("chaveacesso"), c.chave);
    q.param(QStringLiteral("protocolo"), c.protocolo);
    q.open();
    return q.campo(0).asInteger() > 0;
}

} // namespace

namespace {

// The record of letters waiting: beside the months' folders, one month's
// folder name ("MM-yyyy") a line. A line that names no month is not read.
const QString REGISTRO_A_ESPERA = QStringLiteral("cartas a gravar.txt");

std::optional<QDate> mesDaPasta(const QString& nome) {
    static const QRegularExpression formato(QStringLiteral("^(\\d{2})-(\\d{4})$"));
    const QRegularExpressionMatch m = formato.match(nome.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const QDate mes(m.captured(2).toInt(), m.captured(1).toInt(), 1);
    if (!mes.isValid()) return std::nullopt;
    return mes;
}

QString pastaDoMes(const QString& pastaCCe, const QDate& mes) {
    return QDir(pastaCCe).filePath(mes.toString(QStringLiteral("MM-yyyy")));
}

std::set<QDate> lerRegistroAEspera(const QString& pastaCCe) {
    std::set<QDate> meses;
    QFile f(QDir(pastaCCe).filePath(REGISTRO_A_ESPERA));
    if (!f.open(QIODevice::ReadOnly)) return meses;
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (const std::optional<QDate> mes = mesDaPasta(QString::fromUtf8(linha))) meses.insert(*mes);
    return meses;
}

// Changes the record under its lock (two tills may share the folder): the
// months named now handed to `mudar`, written back whole when changed.
// False when it could not be changed (the lock not had in a few seconds, or
// the file not written).
bool mudarRegistroAEspera(const QString& pastaCCe, const std::function<void(std::set<QDate>&)>& mudar) {
    if (!QDir().mkpath(pastaCCe)) return false;
    QLockFile trava(QDir(pastaCCe).filePath(REGISTRO_A_ESPERA + QStringLiteral(".trava")));
    if (!trava.tryLock(5000)) return false;
    const std::set<QDate> antes = lerRegistroAEspera(pastaCCe);
    std::set<QDate> meses = antes;
    mudar(meses);
    if (meses == antes) return true;
    QSaveFile f(QDir(pastaCCe).filePath(REGISTRO_A_ESPERA));
    if (!f.open(QIODevice::WriteOnly)) return false;
    for (const QDate& mes : meses) f.write((mes.toString(QStringLiteral("MM-yyyy")) + QLatin1Char('\n')).toUtf8());
    return confirmarArquivoNovo(f);
}

} // namespace

QList<TCartaAssentada> assentarCartasArquivadas(db::Conexao& conexao, const QString& pastaCCe, const QDate& hoje,
                                                int ambiente) {
    // This month's folder and the one before (a stop at a month's end), and
    // the months where a letter waits, however old.
    const std::set<QDate> registrados = lerRegistroAEspera(pastaCCe);
    std::set<QDate> lidos = registrados;
    const QDate mes(hoje.year(), hoje.month(), 1);
    lidos.insert(mes);
    lidos.insert(mes.addMonths(-1));
    QList<TCartaAssentada> feitas;
    std::set<QDate> aEspera;
    for (const QDate& m : lidos) {
        const QDir dir(pastaDoMes(pastaCCe, m));
        for (const QString& nome : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(nome));
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QByteArray xml = f.readAll();
            f.close();
            const std::optional<TCartaArquivada> carta = lerCartaArquivada(xml);
            if (!carta) continue;
            TCartaAssentada a;
            a.carta = *carta;
            a.arquivo = f.fileName();
            try {
                if (jaGravada(conexao, *carta)) continue;
                std::optional<TLinhaDaCarta> linha = notaDaChave(conexao, carta->chave);
                if (linha) {
                    a.lancamento = linha->lancamento;
                    a.cdPessoa = linha->cdPessoa;
                }
                a.motivo = cartaDeOutroAmbiente(xml, ambiente);
                if (!a.motivo.isEmpty()) {
                    // Not the note's letter here, and never to be: not
                    // waiting to be stored; its file stays where it is.
                    a.outroAmbiente = true;
                } else if (!linha) {
                    a.motivo = QStringLiteral("nenhuma nota tem a chave %1").arg(carta->chave);
                } else {
                    linha->protocolo = carta->protocolo;
                    linha->xml = QString::fromUtf8(xml);
                    linha->emissao = hoje;
                    a.gravada = gravarLinhaDaCarta(conexao, *linha, &a.motivo);
                }
            } catch (const std::exception& e) {
                a.motivo = mensagemDe(e);
            }
            if (!a.gravada && !a.outroAmbiente) aEspera.insert(m);
            feitas << a;
        }
    }
    // The months read and settled leave the record; a month named since
    // (another till's letter) stays.
    const bool registrado = mudarRegistroAEspera(pastaCCe, [&](std::set<QDate>& r) {
        for (const QDate& m : lidos)
            if (!aEspera.count(m)) r.erase(m);
        r.insert(aEspera.begin(), aEspera.end());
    });
    for (TCartaAssentada& a : feitas) {
        if (a.gravada || a.outroAmbiente) continue;
        const std::optional<QDate> m = mesDaPasta(QFileInfo(a.arquivo).dir().dirName());
        a.aEspera = m && (registrado || registrados.count(*m));
    }
    return feitas;
}

bool arquivarCarta(db::Conexao& conexao, const QString& arquivo, const QByteArray& xml) {
    // Named before the file is written; a record that cannot be written
    // does not keep the letter from its file and row (the row is what
    // counts: the record only brings a letter whose row failed back).
    const QFileInfo pasta(QFileInfo(arquivo).absolutePath());
    if (const std::optional<QDate> mes = mesDaPasta(pasta.fileName()))
        mudarRegistroAEspera(pasta.absolutePath(), [&](std::set<QDate>& r) { r.insert(*mes); });
    QFile antigo(arquivo);
    if (antigo.open(QIODevice::ReadOnly)) {
        const QByteArray anterior = antigo.readAll();
        antigo.close();
        const std::optional<TCartaArquivada> carta = lerCartaArquivada(anterior);
        bool guardar = false;
        if (carta && anterior != xml) {
            // A look-up that fails keeps the file: it may be the letter's only copy.
            try {
                guardar = !jaGravada(conexao, *carta);
            } catch (const std::exception&) {
                guardar = true;
            }
        }
        if (guardar) {
            const QFileInfo info(arquivo);
            const QString base = info.completeBaseName() + QStringLiteral(" - ") + carta->chave +
                                 QStringLiteral(" - %1").arg(carta->sequencia, 2, 10, QLatin1Char('0'));
            QString destino = info.dir().filePath(base + QStringLiteral(".xml"));
            for (int k = 2; QFile::exists(destino); ++k)
                destino = info.dir().filePath(base + QStringLiteral(" (%1).xml").arg(k));
            if (!QFile::rename(arquivo, destino)) return false;
        }
    }
    // Replaced whole: a letter that does not reach the disk leaves the file
    // as it was, and is told as not kept.
    QSaveFile f(arquivo);
    return f.open(QIODevice::WriteOnly) && f.write(xml) == xml.size() && confirmarArquivoNovo(f);
}

QString arquivarPdfDaCarta(const QString& pasta, const QString& nota, const QString& chave, int sequencia,
                           const std::function<bool(const QString&)>& salvar) {
    return arquivarPdfComCopia(pasta, QStringLiteral("CC - ") + nota,
                               chave + QStringLiteral(" - %1").arg(sequencia, 2, 10, QLatin1Char('0')), salvar);
}

std::optional<TCartaArquivada> cartaGravadaComNumero(db::Conexao& conexao, const QString& chave, int sequencia,
                                                     int ambiente) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select arquivo From XML_Emitidos Where chaveacesso = :chaveacesso and ") +
             marcaLigadaSql(QStringLiteral("dsCartaCorrecao")) + QStringLiteral(" and arquivo is not null"));
    q.param(QStringLiteral("chaveacesso"), chave);
    q.open();
    for (; !q.eof(); q.next()) {
        const std::optional<TCartaArquivada> c = lerCartaArquivada(q.campo(0).asString().toUtf8());
        if (c && c->chave == chave && c->sequencia == sequencia &&
            cartaDeOutroAmbiente(q.campo(0).asString().toUtf8(), ambiente).isEmpty())
            return c;
    }
    return std::nullopt;
}
