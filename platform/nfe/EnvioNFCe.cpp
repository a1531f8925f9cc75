/*
 * Cuts a stored note out of its XML, sends it or asks for its status over SOAP, and turns the
 * answer into a RespostaSefaz. enviar and consultar build a payload, look up the address and hand
 * both to postar, which uses postarSoap for the transport and then checks and reads the answer. A
 * failure ends the call at that step and comes back as text in falha. The note is handled as
 * bytes, while pugixml reads the answers. postarSoap loads the certificate and opens a network
 * manager anew on each call.
 */
#include "platform/nfe/EnvioNFCe.h"

#include "platform/nfe/CertificadoDigital.h"
#include "platform/nfe/RespostaXml.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTimer>
#include <QUrl>

#include <pugixml.hpp>

#include <cstring>
#include <sstream>

namespace nfe {

namespace {

const char* const NS_NFE = "http://www.portalfiscal.inf.br/nfe";

// Cuts from the first start tag named `nome` at or after `de`, with or without a prefix, to the
// first end tag of that name after it. Nesting is not counted, so `nome` must not be an element
// that holds another of its own name. The class after the name keeps longer ones out: NFe does not
// match NFeX.
QByteArray recortarElemento(const QByteArray& xml, const QByteArray& nome, qsizetype de = 0) {
    const QRegularExpression abre(QStringLiteral("<(?:[A-Za-z0-9_]+:)?%1[\\s>/]").arg(QString::fromLatin1(nome)));
    const QString texto = QString::fromLatin1(xml);   // byte positions kept
    const auto m = abre.match(texto, de);
    if (!m.hasMatch()) return {};
    const qsizetype inicio = m.capturedStart();
    const QRegularExpression fecha(QStringLiteral("</(?:[A-Za-z0-9_]+:)?%1\\s*>").arg(QString::fromLatin1(nome)));
    const auto f = fecha.match(texto, inicio);
    if (!f.hasMatch()) return {};
    return xml.mid(inicio, f.capturedEnd() - inicio);
}

} // namespace

// The name is compared after the first colon, so nfe:cStat and cStat are alike. Comments and texts
// have an empty name in pugixml and do not match; a null node has no children and gives a null
// node, so calls can be chained without a test.
pugi::xml_node filhoXml(pugi::xml_node n, const char* nome) {
    for (pugi::xml_node c : n.children()) {
        const char* nomeDoNo = c.name();
        const char* doisPontos = std::strchr(nomeDoNo, ':');
        if (std::strcmp(doisPontos ? doisPontos + 1 : nomeDoNo, nome) == 0) return c;
    }
    return {};
}

// Looks at all the direct children before going down, then depth first: a direct child wins over a
// deeper element that stands earlier in the text.
pugi::xml_node procurarXml(pugi::xml_node n, const char* nome) {
    if (pugi::xml_node c = filhoXml(n, nome)) return c;
    for (pugi::xml_node c : n.children()) {
        if (pugi::xml_node r = procurarXml(c, nome)) return r;
    }
    return {};
}

// Gives an empty string when the child is missing as well as when it has no text; toInt on it then
// gives 0.
QString textoXml(pugi::xml_node n, const char* nome) {
    return QString::fromUtf8(filhoXml(n, nome).child_value()).trimmed();
}

namespace {
pugi::xml_node filho(pugi::xml_node n, const char* nome) { return filhoXml(n, nome); }
pugi::xml_node procurar(pugi::xml_node n, const char* nome) { return procurarXml(n, nome); }
QString textoDe(pugi::xml_node n, const char* nome) { return textoXml(n, nome); }

} // namespace

QByteArray elementoDaRespostaXml(const QByteArray& texto, pugi::xml_node no) {
    if (no.type() != pugi::node_element) return {};
    std::ostringstream lido;
    no.print(lido, "", pugi::format_raw);
    const QByteArray comoLido = QByteArray::fromStdString(lido.str());
    // The offset is the element name's, just after its '<'.
    const std::ptrdiff_t nome = no.offset_debug();
    // pugixml gives -1 when it has no offset for the node. `texto` has to be the very buffer `no`
    // was parsed from, or the offset points elsewhere.
    if (nome < 1 || nome > texto.size()) return comoLido;
    const char* doisPontos = std::strchr(no.name(), ':');
    const QByteArray pedaco = recortarElemento(texto, doisPontos ? doisPontos + 1 : no.name(), nome - 1);
    // recortarElemento searches forward and could find a later element, so the cut counts only if
    // it starts exactly at this one's opening bracket.
    if (pedaco.isEmpty() || texto.indexOf(pedaco, nome - 1) != nome - 1) return comoLido;
    // Whole only when the cut reads back as the element read.
    pugi::xml_document deNovo;
    if (!deNovo.load_buffer(pedaco.constData(), static_cast<size_t>(pedaco.size()))) return comoLido;
    std::ostringstream relido;
    deNovo.document_element().print(relido, "", pugi::format_raw);
    return relido.str() == lido.str() ? pedaco : comoLido;
}

// `dados` goes in as it is, without escaping, so it must be well-formed XML with no declaration of
// its own.
QByteArray envelopeSoap(const QByteArray& servico, const QByteArray& dados) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
           "<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/" +
           servico + "\">" + dados + "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
}

namespace {
// Picks the service names: 4.00 takes those of version 4, 3.10 the older ones.
bool versao4(const QString& versao) { return versao.startsWith(QLatin1Char('4')); }
} // namespace

QByteArray elementoNFe(const QByteArray& xml) { return recortarElemento(xml, "NFe"); }

QString versaoDoLeiaute(const QByteArray& xml) {
    // The match stays inside the start tag of infNFe, so a versao on another element is not taken.
    // The 4.00 fallback also leads enviar to the version 4 service.
    const QRegularExpression re(QStringLiteral("<(?:[A-Za-z0-9_]+:)?infNFe\\b[^>]*\\bversao\\s*=\\s*\"([^\"]*)\""));
    const auto m = re.match(QString::fromLatin1(xml));
    return m.hasMatch() ? m.captured(1) : QStringLiteral("4.00");
}

// Joins the pieces as bytes, so the signature in `nfe` still covers what it was made over. Both
// must come without an XML declaration.
QByteArray montarNfeProc(const QByteArray& nfe, const QByteArray& protNFe, const QString& versao) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"" + QByteArray(NS_NFE) + "\" versao=\"" +
           versao.toLatin1() + "\">" + nfe + protNFe + "</nfeProc>";
}

TEnvioNFCeSoap::TEnvioNFCeSoap(ConfiguracaoEnvio configuracao) : c_(std::move(configuracao)) {}

RespostaSefaz TEnvioNFCeSoap::enviar(const QByteArray& xmlArmazenado, const QString& autorizador, int tpAmb) {
    RespostaSefaz r;
    const QByteArray nfe = elementoNFe(xmlArmazenado);
    if (nfe.isEmpty()) {
        r.falha = QStringLiteral("O XML armazenado não contém o elemento NFe.");
        return r;
    }
    const QString versao = versaoDoLeiaute(xmlArmazenado);
    const QByteArray servico = versao4(versao) ? "NFeAutorizacao4" : "NfeAutorizacao";
    const QByteArray dados = "<enviNFe xmlns=\"" + QByteArray(NS_NFE) + "\" versao=\"" + versao.toLatin1() +
                             "\"><idLote>1</idLote><indSinc>1</indSinc>" + nfe + "</enviNFe>";
    // The key joins the three parts with bars: authoriser X in environment 2 is looked up as
    // X|2|Autorizacao. A missing entry gives an empty string, which ends the call before anything
    // is sent.
    const QString url = c_.enderecos.value(autorizador + QLatin1Char('|') + QString::number(tpAmb) +
                                           QStringLiteral("|Autorizacao"));
    if (url.isEmpty()) {
        r.falha = QStringLiteral("Endereço do serviço de autorização não configurado para %1 (ambiente %2).")
                      .arg(autorizador)
                      .arg(tpAmb);
        return r;
    }
    // The note's key is its infNFe's Id without "NFe".
    const QRegularExpression id(
        QStringLiteral("<(?:[A-Za-z0-9_]+:)?infNFe\\b[^>]*\\bId\\s*=\\s*[\"']NFe([0-9]{44})[\"']"));
    const QString chave = id.match(QString::fromLatin1(nfe)).captured(1);
    return postar(url, "http://www.portalfiscal.inf.br/nfe/wsdl/" + servico + "/nfeAutorizacaoLote",
                  envelopeSoap(servico, dados), respostaAutorizacao(), pedidoDaNota(chave, tpAmb));
}

// The caller gives the layout version, as there is no stored note to read it from; it chooses the
// service and is written on consSitNFe.
RespostaSefaz TEnvioNFCeSoap::consultar(const QString& chave, const QString& versao, const QString& autorizador,
                                        int tpAmb) {
    const QByteArray servico = versao4(versao) ? "NFeConsultaProtocolo4" : "NfeConsulta2";
    const QByteArray dados = "<consSitNFe xmlns=\"" + QByteArray(NS_NFE) + "\" versao=\"" + versao.toLatin1() +
                             "\"><tpAmb>" + QByteArray::number(tpAmb) +
                             "</tpAmb><xServ>CONSULTAR</xServ><chNFe>" + chave.toLatin1() + "</chNFe></consSitNFe>";
    const QString url = c_.enderecos.value(autorizador + QLatin1Char('|') + QString::number(tpAmb) +
                                           QStringLiteral("|Consulta"));
    if (url.isEmpty()) {
        RespostaSefaz r;
        r.falha = QStringLiteral("Endereço do serviço de consulta não configurado para %1 (ambiente %2).")
                      .arg(autorizador)
                      .arg(tpAmb);
        return r;
    }
    return postar(url, "http://www.portalfiscal.inf.br/nfe/wsdl/" + servico + "/nfeConsultaNF",
                  envelopeSoap(servico, dados), respostaConsulta(), pedidoDaNota(chave, tpAmb));
}

// Blocks until the answer, an error or the time limit, but in an event loop of its own: timers and
// slots of the calling thread may run meanwhile, so the caller must bear being re-entered. corpo
// is set only at the end, when every test has passed.
RespostaSoap postarSoap(const ConfiguracaoEnvio& c, const QString& url, const QByteArray& acao,
                        const QByteArray& corpo) {
    RespostaSoap r;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    {
        const CertificadoDigital cert = lerCertificadoPkcs12(c.arquivoPkcs12, c.senhaPkcs12);
        if (!cert.falha.isEmpty()) {
            r.falha = cert.falha;
            return r;
        }
        ssl.setPrivateKey(cert.chave);
        ssl.setLocalCertificate(cert.certificado);
        if (!cert.cadeia.isEmpty()) ssl.setLocalCertificateChain(QList<QSslCertificate>{cert.certificado} + cert.cadeia);
    }
    if (!c.arquivoAutoridades.isEmpty()) {
        QList<QSslCertificate> cas = ssl.caCertificates();
        cas += QSslCertificate::fromPath(c.arquivoAutoridades, QSsl::Pem);
        ssl.setCaCertificates(cas);
    }

    QNetworkAccessManager rede;
    // With no host the proxy is switched off explicitly; otherwise the manager would take the
    // application's default.
    if (!c.proxyHost.isEmpty())
        rede.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, c.proxyHost, c.proxyPorta, c.proxyUsuario,
                                    c.proxySenha));
    else
        rede.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest pedido{QUrl(url)};
    pedido.setSslConfiguration(ssl);
    pedido.setHeader(QNetworkRequest::ContentTypeHeader,
                     QByteArray("application/soap+xml; charset=utf-8; action=\"" + acao + "\""));
    pedido.setTransferTimeout(c.tempoLimiteMs);
    QNetworkReply* resposta = rede.post(pedido, corpo);
    QEventLoop laco;
    QObject::connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    // A bound of its own beside the transfer time-out (which restarts on every byte).
    QTimer limite;
    limite.setSingleShot(true);
    // abort makes the reply finish, which ends the loop; with 30000 ms configured the whole
    // request is cut after 60 seconds.
    QObject::connect(&limite, &QTimer::timeout, resposta, &QNetworkReply::abort);
    limite.start(c.tempoLimiteMs * 2);
    // A reply already finished has sent its signal, and a loop entered then would have nothing to
    // end it.
    if (!resposta->isFinished()) laco.exec();
    const QByteArray texto = resposta->readAll();
    const int http = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const auto erro = resposta->error();
    const QString erroTexto = resposta->errorString();
    resposta->deleteLater();

    pugi::xml_document doc;
    const bool xmlValido = !texto.isEmpty() && doc.load_buffer(texto.constData(), static_cast<size_t>(texto.size()));
    if (xmlValido) {
        // Looked at before the HTTP status because a SOAP 1.2 fault commonly comes with HTTP 500,
        // and its text says more than the number. Without a Text element the fault's own text is
        // used.
        if (pugi::xml_node fault = procurar(doc, "Fault")) {
            pugi::xml_node motivo = procurar(fault, "Text");
            r.falha = QStringLiteral("Falha SOAP: ") +
                      QString::fromUtf8(motivo ? motivo.child_value() : fault.child_value()).trimmed();
            return r;
        }
    }
    // A status of 0 means that no HTTP answer came. Qt also reports an error for statuses such as
    // 404 or 500; those are left to the next test.
    if (erro != QNetworkReply::NoError && http == 0) {
        r.falha = erro == QNetworkReply::OperationCanceledError || erro == QNetworkReply::TimeoutError
                      ? QStringLiteral("Tempo esgotado na comunicação com o serviço.")
                      : QStringLiteral("Falha na comunicação com o serviço: ") + erroTexto;
        return r;
    }
    if (http != 200) {
        r.falha = QStringLiteral("O serviço respondeu HTTP %1.").arg(http);
        return r;
    }
    if (!xmlValido) {
        r.falha = QStringLiteral("Resposta do serviço não é um XML válido.");
        return r;
    }
    r.corpo = texto;
    return r;
}

namespace {

// Every element of the answer that names a note, an environment or an issuer.
void coletarIdentidade(pugi::xml_node n, RespostaSefaz& r) {
    for (pugi::xml_node c : n.children()) {
        if (c.type() != pugi::node_element) continue;
        const char* nome = c.name();
        const char* doisPontos = std::strchr(nome, ':');
        const QByteArray local(doisPontos ? doisPontos + 1 : nome);
        const QString texto = QString::fromUtf8(c.child_value()).trimmed();
        if (local == "chNFe") r.chaves << texto;
        else if (local == "tpAmb") r.ambientes << texto.toInt();
        else if (local == "CNPJ") r.cnpjs << texto;
        // Goes on below the element whatever its name; values are added in document order and
        // repeated ones are kept.
        coletarIdentidade(c, r);
    }
}

} // namespace

RespostaSefaz TEnvioNFCeSoap::postar(const QString& url, const QByteArray& acao, const QByteArray& corpo,
                                     const TabelaRespostaXml& tabela, const PedidoXml& pedido) {
    RespostaSefaz r;
    const RespostaSoap soap = postarSoap(c_, url, acao, corpo);
    if (!soap.falha.isEmpty()) {
        r.falha = soap.falha;
        return r;
    }
    const QByteArray& texto = soap.corpo;
    pugi::xml_document doc;
    // postarSoap has already parsed these same bytes, so the result of the load is not tested
    // again.
    doc.load_buffer(texto.constData(), static_cast<size_t>(texto.size()));
    const pugi::xml_node ret = procurar(doc, tabela.raiz);
    // Compared by address: a copy of the consultation table would be read as that of a send.
    const bool consulta = &tabela == &respostaConsulta();
    if (!ret) {
        r.falha = QStringLiteral("Resposta do serviço sem retorno reconhecido.");
        return r;
    }
    // Only an answer about the note asked is read: the table's fields there,
    // each in its grammar, the key, environment and issuer the request's.
    const QString alheia = conferirResposta(ret, tabela, pedido);
    if (!alheia.isEmpty()) {
        r.falha = alheia;
        return r;
    }
    // The answer's own status is read first and stays when there is no protNFe beside it.
    r.cStat = textoDe(ret, "cStat").toInt();
    r.xMotivo = textoDe(ret, "xMotivo");
    coletarIdentidade(ret, r);
    if (pugi::xml_node prot = filho(ret, "protNFe")) {
        pugi::xml_node inf = filho(prot, "infProt");
        // The send's status of the note is its protocol's (the answer's own
        // is the batch's). The consultation's is the answer's: the protocol
        // it carries stays the authorisation's (100) after a cancellation
        // (101) or beside a denial.
        if (!consulta) {
            r.cStat = textoDe(inf, "cStat").toInt();
            r.xMotivo = textoDe(inf, "xMotivo");
        }
        if (consulta) {
            const QString desencontro = conferirProtocoloDaConsulta(r.cStat, textoDe(inf, "cStat").toInt());
            if (!desencontro.isEmpty()) {
                // A fresh result, so that the status and identities already read do not go out
                // beside the failure.
                RespostaSefaz recusada;
                recusada.falha = desencontro;
                return recusada;
            }
        }
        r.nProt = textoDe(inf, "nProt");
        r.chNFe = textoDe(inf, "chNFe");
        r.protNFe = elementoDaRespostaXml(texto, prot);
    }
    return r;
}

} // namespace nfe
