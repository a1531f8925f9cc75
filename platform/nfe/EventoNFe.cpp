/*
 * Builds, signs and sends a correction letter for a note, and puts together the document that
 * joins the event with its answer. enviarCartaCorrecao checks the input, writes infEvento as text
 * in canonical form, has it signed, wraps it in evento and a batch of one, and posts it through
 * postarSoap. The answer's fields are read only after it has been matched with the request. A
 * change in the text of infEvento has to keep it canonical, or the signature no longer holds.
 */
#include "platform/nfe/EventoNFe.h"

#include "platform/nfe/CertificadoDigital.h"
#include "platform/nfe/RespostaXml.h"

#include <QRegularExpression>

namespace nfe {

namespace {

const QByteArray NS_NFE = "http://www.portalfiscal.inf.br/nfe";
const QByteArray SERVICO = "NFeRecepcaoEvento4";

// Adds the offset from UTC, which the pattern alone does not write. The sign is taken from the
// seconds, since the minutes are made positive: -10800 seconds give 180 minutes and -03:00.
QByteArray dataHoraComFuso(const QDateTime& d) {
    const int seg = d.offsetFromUtc();
    const int min = std::abs(seg) / 60;
    return d.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + (seg < 0 ? '-' : '+') +
           QByteArray::number(min / 60).rightJustified(2, '0') + ':' + QByteArray::number(min % 60).rightJustified(2, '0');
}

} // namespace

// The number takes two digits here, 3 becoming 03, while nSeqEvento carries it unpadded. The Id
// attribute and the signature's Reference must hold the same value, so both come from this
// function.
QString idEventoCartaCorrecao(const QString& chave, int sequencia) {
    return QStringLiteral("ID110110") + chave + QStringLiteral("%1").arg(sequencia, 2, 10, QLatin1Char('0'));
}

// Takes cOrgao from the first two digits of the key and the CNPJ from the 14 after the sixth, so
// the key must already have its 44 digits. No spaces or line breaks stand between the tags,
// because each byte counts in the digest.
QByteArray infEventoCartaCorrecao(const EventoCartaCorrecao& e) {
    return "<infEvento xmlns=\"" + NS_NFE + "\" Id=\"" + idEventoCartaCorrecao(e.chave, e.sequencia).toLatin1() +
           "\"><cOrgao>" + e.chave.left(2).toLatin1() + "</cOrgao><tpAmb>" + QByteArray::number(e.tpAmb) +
           "</tpAmb><CNPJ>" + e.chave.mid(6, 14).toLatin1() + "</CNPJ><chNFe>" + e.chave.toLatin1() +
           "</chNFe><dhEvento>" + dataHoraComFuso(e.dataHora) +
           "</dhEvento><tpEvento>110110</tpEvento><nSeqEvento>" + QByteArray::number(e.sequencia) +
           "</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Carta de Correcao"
           "</descEvento><xCorrecao>" + escaparTextoXml(e.correcao) + "</xCorrecao><xCondUso>" +
           escaparTextoXml(e.condicaoDeUso) + "</xCondUso></detEvento></infEvento>";
}

TEnvioEventoSoap::TEnvioEventoSoap(ConfiguracaoEnvio configuracao) : c_(std::move(configuracao)) {}

RespostaEvento TEnvioEventoSoap::enviarCartaCorrecao(const EventoCartaCorrecao& e, const QString& autorizador) {
    RespostaEvento r;
    if (!QRegularExpression(QStringLiteral("^\\d{44}$")).match(e.chave).hasMatch()) {
        r.falha = QStringLiteral("Chave de acesso inválida: são 44 dígitos.");
        return r;
    }
    if (e.sequencia < 1 || e.sequencia > 20) {
        r.falha = QStringLiteral("Número da carta de correção fora de 1 a 20.");
        return r;
    }
    const QString url =
        c_.enderecos.value(autorizador + QLatin1Char('|') + QString::number(e.tpAmb) + QStringLiteral("|Evento"));
    if (url.isEmpty()) {
        r.falha = QStringLiteral("Endereço do serviço de eventos não configurado para %1 (ambiente %2).")
                      .arg(autorizador)
                      .arg(e.tpAmb);
        return r;
    }
    // Loaded here to sign; postarSoap loads it again for the TLS connection.
    const CertificadoDigital cert = lerCertificadoPkcs12(c_.arquivoPkcs12, c_.senhaPkcs12);
    if (!cert.falha.isEmpty()) {
        r.falha = cert.falha;
        return r;
    }
    const QByteArray canonico = infEventoCartaCorrecao(e);
    const QByteArray assinatura = assinarElementoXml(canonico, idEventoCartaCorrecao(e.chave, e.sequencia), cert, &r.falha);
    if (assinatura.isEmpty()) return r;
    // In the document the namespace is declared on evento and inherited.
    QByteArray infEvento = canonico;
    // The searched text mirrors the start that infEventoCartaCorrecao writes, so the two change
    // together. With the namespace inherited from evento, the canonical form is still the one
    // signed.
    infEvento.replace(QByteArray("<infEvento xmlns=\"" + NS_NFE + "\" "), QByteArray("<infEvento "));
    const QByteArray evento =
        "<evento xmlns=\"" + NS_NFE + "\" versao=\"1.00\">" + infEvento + assinatura + "</evento>";
    const QByteArray lote = "<envEvento xmlns=\"" + NS_NFE + "\" versao=\"1.00\"><idLote>1</idLote>" + evento +
                            "</envEvento>";
    const RespostaSoap soap = postarSoap(c_, url, "http://www.portalfiscal.inf.br/nfe/wsdl/" + SERVICO +
                                                      "/nfeRecepcaoEvento",
                                         envelopeSoap(SERVICO, lote));
    if (!soap.falha.isEmpty()) {
        r.falha = soap.falha;
        return r;
    }
    pugi::xml_document doc;
    doc.load_buffer(soap.corpo.constData(), static_cast<size_t>(soap.corpo.size()));
    const pugi::xml_node ret = procurarXml(doc, "retEnvEvento");
    if (!ret) {
        r.falha = QStringLiteral("Resposta do serviço sem retorno reconhecido.");
        return r;
    }
    // Only an answer about this letter is read: the table's fields there,
    // each in its grammar, and the note, environment, event, number and
    // issuer the request's.
    const QString alheia = conferirResposta(
        ret, respostaEvento(),
        {{"chNFe", e.chave}, {"tpAmb", QString::number(e.tpAmb)}, {"tpEvento", QStringLiteral("110110")},
         {"nSeqEvento", QString::number(e.sequencia)}, {"CNPJ", e.chave.mid(6, 14)}});
    if (!alheia.isEmpty()) {
        r.falha = alheia.left(1).toUpper() + alheia.mid(1) + QLatin1Char('.');
        return r;
    }
    // Status of the batch first, replaced below by the event's when there is one: 128 for the
    // batch and 135 for the event leave 135. Without a retEvento the batch's own stays.
    r.cStat = textoXml(ret, "cStat").toInt();
    r.xMotivo = textoXml(ret, "xMotivo");
    const pugi::xml_node retEvento = filhoXml(ret, "retEvento");
    if (const pugi::xml_node inf = filhoXml(retEvento, "infEvento")) {
        r.cStat = textoXml(inf, "cStat").toInt();
        r.xMotivo = textoXml(inf, "xMotivo");
        r.nProt = textoXml(inf, "nProt");
        r.dhRegEvento = textoXml(inf, "dhRegEvento");
        // `evento` goes in as sent, signature included, and retEvento as cut from the answer. With
        // other statuses procEvento is not set.
        if (r.cStat == 135 || r.cStat == 136)
            r.procEvento = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe xmlns=\"" + NS_NFE +
                           "\" versao=\"1.00\">" + evento + elementoDaRespostaXml(soap.corpo, retEvento) +
                           "</procEventoNFe>";
    }
    // toInt gives 0 for a missing or non-numeric status, so 0 is reported as a failure.
    if (r.cStat == 0) r.falha = QStringLiteral("Resposta do serviço sem status.");
    return r;
}

} // namespace nfe
