#pragma once
// The authoriser's answers read by one declared table each: the fields an
// answer must carry, the fields that must be the request's (the note's key,
// the environment, the event's type and sequence, the issuer) and the
// grammar of each value. One reader applies a table; an answer that leaves
// out a field the table asks for is as foreign as one about another note,
// and nothing of it is recorded.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <pugixml.hpp>

namespace nfe {

enum class PresencaXml {
    Sempre,      // every answer carries it
    ComOPai,     // carried whenever the element that holds it is there
    SeRegistro,  // carried when the table's deciding status is one that records
};

struct CampoXml {
    const char* caminho;      // from the answer's root, "/" between elements
    PresencaXml presenca;
    const char* identidade;   // the request's value it must equal (a PedidoXml key); nullptr: none
    const char* gramatica;    // the value's pattern, matched whole
    const char* descricao;    // what it is, in the operator's words
};

struct TabelaRespostaXml {
    const char* raiz;                // the answer's element
    const char* statusDoRegistro;    // the status that decides SeRegistro (a path as above)
    QList<int> statusQueRegistram;
    QList<CampoXml> campos;
};

// NFC-e authorisation (retEnviNFe), consultation (retConsSitNFe) and event
// reception, the correction letter's (retEnvEvento).
const TabelaRespostaXml& respostaAutorizacao();
const TabelaRespostaXml& respostaConsulta();
const TabelaRespostaXml& respostaEvento();

// The request's identity by name: "chNFe", "tpAmb", "tpEvento",
// "nSeqEvento" and "CNPJ" (the issuer, digits 7 to 20 of the key).
using PedidoXml = QMap<QByteArray, QString>;
PedidoXml pedidoDaNota(const QString& chave, int tpAmb);

// Why `raiz` (the table's element) is not an answer to `pedido`: a field the
// table asks for left out, a value outside its grammar, a value that is not
// the request's, at the table's place or anywhere else in the answer (an
// element of the same name inside it, as the events a consultation carries);
// empty when it is. The text ends in "; nada foi gravado".
QString conferirResposta(pugi::xml_node raiz, const TabelaRespostaXml& tabela, const PedidoXml& pedido);

// The consultation's situation of a note against the status of the protocol
// it carries: an authorised (100, 150) or cancelled (101, 151, 155) note
// carries the authorisation's protocol (100 or 150), a denied one (110, 301,
// 302) the denial's own status. Empty when they agree (or the situation
// settles nothing); otherwise why the answer is not recorded.
QString conferirProtocoloDaConsulta(int situacao, int statusDoProtocolo);

} // namespace nfe
