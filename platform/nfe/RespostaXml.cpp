/*
 * Decides whether an authoriser's XML answer really belongs to the request that was sent, and
 * gives the reason in the operator's words when it does not. Three constant tables describe the
 * authorisation, consultation and event answers; conferirResposta applies one of them to the
 * values the caller put in a PedidoXml, then sweeps the whole answer for elements that name
 * something else. An empty string means accepted, and the first discrepancy found ends the check.
 * conferirProtocoloDaConsulta is a separate check on two status numbers and reads no XML.
 */
#include "platform/nfe/RespostaXml.h"

#include "platform/nfe/EnvioNFCe.h"

#include <QRegularExpression>

namespace nfe {

namespace {

// These patterns carry no anchors: conferirResposta wraps each in \A(?:...)\z, so the alternation
// in DATA_HORA stays inside the group and the whole value has to match.
const char* const AMBIENTE = "[12]";
const char* const STATUS = "[0-9]{3}";
// [\s\S] instead of a dot lets a reason contain line breaks. The value is trimmed before the
// match, so one made of blanks alone fails the minimum of one character.
const char* const MOTIVO = "[\\s\\S]{1,255}";
const char* const CHAVE = "[0-9]{44}";
const char* const PROTOCOLO = "[0-9]{15}";
const char* const DATA_HORA = "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(Z|[+-][0-9]{2}:[0-9]{2})";

// The statuses that settle a note (authorised, cancelled, denied).
const QList<int> STATUS_DA_NOTA{100, 101, 110, 150, 151, 155, 301, 302};

// Goes down one element per path part; a step that finds nothing leaves a null node, which stops
// the walk and is what the caller tests.
pugi::xml_node seguir(pugi::xml_node n, const QByteArray& caminho) {
    for (const QByteArray& parte : caminho.split('/')) {
        if (!n) break;
        n = filhoXml(n, parte.constData());
    }
    return n;
}

// Drops a namespace prefix, so "ns:chNFe" and "chNFe" compare equal in the sweep.
QByteArray nomeLocal(pugi::xml_node n) {
    const char* nome = n.name();
    const char* doisPontos = std::strchr(nome, ':');
    return QByteArray(doisPontos ? doisPontos + 1 : nome);
}

// A piece of a value as the operator may read it.
QString trecho(const QString& texto, int tamanho) {
    QString t = texto.left(tamanho);
    // Line breaks and control characters in the answer become "?", which keeps the operator's
    // message on one readable line.
    for (QChar& c : t)
        if (!c.isPrint()) c = QLatin1Char('?');
    return t;
}

QString deOutro(const QByteArray& nome, const QString& valor, const QString& pedido) {
    const QString v = trecho(valor, 44);
    if (nome == "chNFe") return QStringLiteral("a resposta do serviço é de outra nota (chave %1)").arg(v);
    // The two-string form of arg fills both markers in one pass, so a "%2" inside the answer's own
    // text is not expanded.
    if (nome == "tpAmb") return QStringLiteral("a resposta do serviço é de outro ambiente (%1, pedido %2)").arg(v, pedido);
    if (nome == "tpEvento") return QStringLiteral("a resposta do serviço é de outro evento (%1, pedido %2)").arg(v, pedido);
    if (nome == "nSeqEvento")
        return QStringLiteral("a resposta do serviço é de outra carta da nota (número %1, pedido %2)").arg(v, pedido);
    if (nome == "CNPJ") return QStringLiteral("a resposta do serviço é de outro emitente (CNPJ %1)").arg(trecho(valor, 14));
    return QStringLiteral("a resposta do serviço traz %1 \"%2\", pedido \"%3\"").arg(QString::fromLatin1(nome), v, pedido);
}

// Every element named `nome` anywhere below `n` whose text is not `pedido`.
bool outroEmTodaParte(pugi::xml_node n, const QByteArray& nome, const QString& pedido, QString& achado) {
    // Depth first, stopping at the first difference; achado is written only when the result is
    // true. A matching element without text has an empty value and so differs from a non-empty
    // pedido.
    for (pugi::xml_node c : n.children()) {
        if (c.type() != pugi::node_element) continue;
        if (nomeLocal(c) == nome) {
            const QString texto = QString::fromUtf8(c.child_value()).trimmed();
            if (texto != pedido) {
                achado = texto;
                return true;
            }
        }
        if (outroEmTodaParte(c, nome, pedido, achado)) return true;
    }
    return false;
}

} // namespace

const TabelaRespostaXml& respostaAutorizacao() {
    // The protocol's status decides here, not the batch's. An answer without protNFe passes on its
    // three top fields, because the rows below are ComOPai or SeRegistro.
    static const TabelaRespostaXml t{
        "retEnviNFe",
        "protNFe/infProt/cStat",
        STATUS_DA_NOTA,
        {{"tpAmb", PresencaXml::Sempre, "tpAmb", AMBIENTE, "o ambiente"},
         {"cStat", PresencaXml::Sempre, nullptr, STATUS, "o status"},
         {"xMotivo", PresencaXml::Sempre, nullptr, MOTIVO, "o motivo"},
         {"protNFe/infProt/tpAmb", PresencaXml::ComOPai, "tpAmb", AMBIENTE, "o ambiente do protocolo"},
         {"protNFe/infProt/chNFe", PresencaXml::ComOPai, "chNFe", CHAVE, "a chave da nota"},
         {"protNFe/infProt/cStat", PresencaXml::ComOPai, nullptr, STATUS, "o status da nota"},
         {"protNFe/infProt/xMotivo", PresencaXml::ComOPai, nullptr, MOTIVO, "o motivo da nota"},
         {"protNFe/infProt/nProt", PresencaXml::SeRegistro, nullptr, PROTOCOLO, "o protocolo"}}};
    return t;
}

const TabelaRespostaXml& respostaConsulta() {
    // The top cStat decides here, so a situation such as 101 makes nProt compulsory even when
    // infProt is absent.
    static const TabelaRespostaXml t{
        "retConsSitNFe",
        "cStat",
        STATUS_DA_NOTA,
        {{"tpAmb", PresencaXml::Sempre, "tpAmb", AMBIENTE, "o ambiente"},
         {"cStat", PresencaXml::Sempre, nullptr, STATUS, "o status"},
         {"xMotivo", PresencaXml::Sempre, nullptr, MOTIVO, "o motivo"},
         {"chNFe", PresencaXml::Sempre, "chNFe", CHAVE, "a chave da nota"},
         {"protNFe/infProt/tpAmb", PresencaXml::ComOPai, "tpAmb", AMBIENTE, "o ambiente do protocolo"},
         {"protNFe/infProt/chNFe", PresencaXml::ComOPai, "chNFe", CHAVE, "a chave do protocolo"},
         {"protNFe/infProt/cStat", PresencaXml::ComOPai, nullptr, STATUS, "o status do protocolo"},
         {"protNFe/infProt/nProt", PresencaXml::SeRegistro, nullptr, PROTOCOLO, "o protocolo"}}};
    return t;
}

// Status 135 makes the five SeRegistro rows compulsory. Under another status a field that is
// present still has its grammar and identity checked, since only absent fields are skipped.
const TabelaRespostaXml& respostaEvento() {
    // A refused event may leave out what it is about; a registered one
    // carries the note, the event, its number, the protocol and the time.
    static const TabelaRespostaXml t{
        "retEnvEvento",
        "retEvento/infEvento/cStat",
        {135, 136},
        {{"tpAmb", PresencaXml::Sempre, "tpAmb", AMBIENTE, "o ambiente"},
         {"cStat", PresencaXml::Sempre, nullptr, STATUS, "o status"},
         {"xMotivo", PresencaXml::Sempre, nullptr, MOTIVO, "o motivo"},
         {"retEvento/infEvento/tpAmb", PresencaXml::ComOPai, "tpAmb", AMBIENTE, "o ambiente do evento"},
         {"retEvento/infEvento/cStat", PresencaXml::ComOPai, nullptr, STATUS, "o status do evento"},
         {"retEvento/infEvento/xMotivo", PresencaXml::ComOPai, nullptr, MOTIVO, "o motivo do evento"},
         {"retEvento/infEvento/chNFe", PresencaXml::SeRegistro, "chNFe", CHAVE, "a chave da nota"},
         {"retEvento/infEvento/tpEvento", PresencaXml::SeRegistro, "tpEvento", "[0-9]{6}", "o tipo do evento"},
         {"retEvento/infEvento/nSeqEvento", PresencaXml::SeRegistro, "nSeqEvento", "[0-9]{1,2}",
          "o número da carta"},
         {"retEvento/infEvento/dhRegEvento", PresencaXml::SeRegistro, nullptr, DATA_HORA, "a data do registro"},
         {"retEvento/infEvento/nProt", PresencaXml::SeRegistro, nullptr, PROTOCOLO, "o protocolo"}}};
    return t;
}

// Expects the full 44-digit key: index 6 is its seventh digit, where the issuer's 14 digits begin.
PedidoXml pedidoDaNota(const QString& chave, int tpAmb) {
    return {{"chNFe", chave}, {"tpAmb", QString::number(tpAmb)}, {"CNPJ", chave.mid(6, 14)}};
}

QString conferirResposta(pugi::xml_node raiz, const TabelaRespostaXml& tabela, const PedidoXml& pedido) {
    const QString nadaGravado = QStringLiteral("; nada foi gravado");
    if (!raiz) return QStringLiteral("a resposta do serviço não traz %1").arg(QLatin1String(tabela.raiz)) + nadaGravado;
    // Read before the loop because the SeRegistro rows depend on it. A missing element, or a text
    // toInt cannot read (it gives 0), registers nothing; the row for the same path reports the bad
    // format.
    const pugi::xml_node decide = seguir(raiz, tabela.statusDoRegistro);
    const bool registra =
        decide && tabela.statusQueRegistram.contains(QString::fromUtf8(decide.child_value()).trimmed().toInt());
    QList<QByteArray> identidades;
    for (const CampoXml& c : tabela.campos) {
        const QByteArray caminho(c.caminho);
        const pugi::xml_node n = seguir(raiz, caminho);
        const QString onde = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(c.descricao), QLatin1String(c.caminho));
        // Collected before the presence test, so an identity missing from its own place is still
        // looked for elsewhere.
        if (c.identidade && !identidades.contains(c.identidade)) identidades << c.identidade;
        if (!n) {
            const int barra = caminho.lastIndexOf('/');
            // For "protNFe/infProt/chNFe" the parent is "protNFe/infProt": if that exists the key
            // is required, otherwise the row is skipped. This needs a "/" in the path of each
            // ComOPai row.
            const bool exigido = c.presenca == PresencaXml::Sempre ||
                                 (c.presenca == PresencaXml::SeRegistro && registra) ||
                                 (c.presenca == PresencaXml::ComOPai && seguir(raiz, caminho.left(barra)));
            if (exigido) return QStringLiteral("a resposta do serviço não traz %1").arg(onde) + nadaGravado;
            continue;
        }
        const QString valor = QString::fromUtf8(n.child_value()).trimmed();
        // Made here: the resend reads its answers on a thread of its own.
        const QRegularExpression re(QStringLiteral("\\A(?:%1)\\z").arg(QLatin1String(c.gramatica)));
        if (!re.match(valor).hasMatch())
            return QStringLiteral("a resposta do serviço traz %1 fora do formato (\"%2\")").arg(onde, trecho(valor, 44)) +
                   nadaGravado;
        // Compared as text, so "01" is not "1". A key left out of pedido reads as empty and equals
        // no value that passed the grammar; tpEvento and nSeqEvento must be added to what
        // pedidoDaNota gives before a registered event is checked.
        if (c.identidade && valor != pedido.value(c.identidade))
            return deOutro(c.identidade, valor, pedido.value(c.identidade)) + nadaGravado;
    }
    // Wherever else the answer names a note, an environment, an event or an
    // issuer, it is the request's.
    if (pedido.contains("CNPJ")) identidades << "CNPJ";
    // The only check on CNPJ, which no table row names. Names absent from pedido are skipped here.
    for (const QByteArray& nome : identidades) {
        QString achado;
        if (pedido.contains(nome) && outroEmTodaParte(raiz, nome, pedido.value(nome), achado))
            return deOutro(nome, achado, pedido.value(nome)) + nadaGravado;
    }
    return {};
}

// Example: situation 101 with protocol status 100 agrees, but 101 with 101 does not; situation 302
// needs exactly 302.
QString conferirProtocoloDaConsulta(int situacao, int statusDoProtocolo) {
    const bool deAutorizacao = statusDoProtocolo == 100 || statusDoProtocolo == 150;
    bool combina = true;
    switch (situacao) {
    case 100:
    case 150:
    case 101:
    case 151:
    case 155: combina = deAutorizacao; break;
    case 110:
    case 301:
    case 302: combina = statusDoProtocolo == situacao; break;
    default: break;
    }
    if (combina) return {};
    return QStringLiteral("a resposta do serviço traz a situação %1 da nota com um protocolo de status %2; nada foi "
                          "gravado")
        .arg(situacao)
        .arg(statusDoProtocolo);
}

} // namespace nfe
