#pragma once
// The NFC-e authorisation web service: one note sent (synchronous batch of
// one) and a note consulted by its access key, SOAP 1.2 over HTTPS with the
// issuer's client certificate (PKCS#12).
//
// The note goes out exactly as stored: the NFe element is cut out of the
// stored text byte for byte (it is signed; it is never parsed and written
// again).

#include <QByteArray>
#include <QMap>
#include <QString>

#include <pugixml.hpp>

namespace nfe {

struct RespostaSefaz {
    // The note's status: of a send, its protNFe's (without one, the
    // answer's); of a consultation, the answer's (100, 101 cancelled, 110,
    // 301, 302 denied ...), whatever the protNFe beside it holds.
    int cStat = 0;
    QString xMotivo;
    QString nProt;
    QString chNFe;
    QByteArray protNFe;       // the protNFe element as received (empty when none)
    // What the answer says it is about, wherever in it: every chNFe, every
    // tpAmb and every CNPJ (an event's author) it carries.
    QStringList chaves;
    QList<int> ambientes;
    QStringList cnpjs;
    // Why no answer could be read (connection, TLS, HTTP status, SOAP fault,
    // malformed XML, time-out); empty when the service answered.
    QString falha;
    bool respondeu() const { return falha.isEmpty(); }
};

// Environment of the service: 1 production, 2 homologation.
class IEnvioNFCe {
public:
    virtual ~IEnvioNFCe() = default;
    virtual RespostaSefaz enviar(const QByteArray& xmlArmazenado, const QString& autorizador, int tpAmb) = 0;
    virtual RespostaSefaz consultar(const QString& chave, const QString& versao, const QString& autorizador,
                                    int tpAmb) = 0;
};

struct ConfiguracaoEnvio {
    QString arquivoPkcs12;
    QString senhaPkcs12;                 // never logged
    QString arquivoAutoridades;          // PEM bundle trusted besides the system's (empty: the system's only)
    // "<autorizador>|<tpAmb>|<servico>" -> URL; servico "Autorizacao" or "Consulta".
    QMap<QString, QString> enderecos;
    QString proxyHost;                   // empty: no proxy
    quint16 proxyPorta = 0;
    QString proxyUsuario;
    QString proxySenha;                  // never logged
    int tempoLimiteMs = 30000;           // each request
};

// The NFe element of a stored XML (NFe alone or inside nfeProc), as its
// bytes stand; empty when there is none.
QByteArray elementoNFe(const QByteArray& xml);
// infNFe/@versao of the stored note ("4.00" when missing).
QString versaoDoLeiaute(const QByteArray& xml);
// The authorised document: nfeProc holding the NFe and the protNFe as given.
QByteArray montarNfeProc(const QByteArray& nfe, const QByteArray& protNFe, const QString& versao);

// What a POST to one of the services brought back: the answer's text when
// it is an XML of HTTP 200 without a SOAP fault; otherwise why not.
struct RespostaSoap {
    QByteArray corpo;
    QString falha;
};
// The SOAP 1.2 envelope of `dados` for the service `servico` (its WSDL name).
QByteArray envelopeSoap(const QByteArray& servico, const QByteArray& dados);
// POSTs `envelope` with the action `acao` over HTTPS with the client
// certificate, the proxy and the bounded time-outs of `c`.
RespostaSoap postarSoap(const ConfiguracaoEnvio& c, const QString& url, const QByteArray& acao,
                        const QByteArray& envelope);
// The element `no` of the answer `texto` parsed (pugixml keeps where it
// found each element): its bytes as the answer wrote them, cut where the
// parser found that very element, never the first text that reads like it
// (one in a SOAP header or a comment before it); when a comment or a CDATA
// inside it would cut it short, the element as it was read. Empty for no
// element.
QByteArray elementoDaRespostaXml(const QByteArray& texto, pugi::xml_node no);

// Reading the services' answers, whatever prefix their elements carry: the
// child named `nome`, the first such element anywhere below, its text.
pugi::xml_node filhoXml(pugi::xml_node n, const char* nome);
pugi::xml_node procurarXml(pugi::xml_node n, const char* nome);
QString textoXml(pugi::xml_node n, const char* nome);

struct TabelaRespostaXml;

class TEnvioNFCeSoap : public IEnvioNFCe {
public:
    explicit TEnvioNFCeSoap(ConfiguracaoEnvio configuracao);
    RespostaSefaz enviar(const QByteArray& xmlArmazenado, const QString& autorizador, int tpAmb) override;
    RespostaSefaz consultar(const QString& chave, const QString& versao, const QString& autorizador,
                            int tpAmb) override;

private:
    RespostaSefaz postar(const QString& url, const QByteArray& acao, const QByteArray& corpo,
                         const TabelaRespostaXml& tabela, const QMap<QByteArray, QString>& pedido);
    ConfiguracaoEnvio c_;
};

} // namespace nfe
