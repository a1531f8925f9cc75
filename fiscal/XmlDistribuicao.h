#pragma once
// The authorised XML of an NF-e (model 55) or NFC-e (model 65) as the
// distribution file holds it (root with "NFe" and "protNFe"), read into the
// values the sale screen rebuilds the note from. Texts are kept as they
// stand; numbers written with a full stop come with a comma. No window and
// no database.

#include "platform/Excecao.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The XML text of the note imported last (the invoice-data screens read
// it); the sale screen's reset clears it.
extern QString xmlNota;

struct TItemXmlDistribuicao {
    QString cProd;
    QString xProd;
    QString uCom;
    QString qCom;      // with a comma
    QString vUnCom;    // with a comma
    QString CFOP;
    QString NCM;
    QString codigoIcms;   // orig followed by CST (CSOSN for Simples Nacional)
};

struct TXmlDistribuicao {
    // ide
    QString mod, nNF, tpAmb, tpNF, finNFe, natOp, indPres, dhEmi, dhSaiEnt, dEmi, dSaiEnt;
    // emit: the issuer's CNPJ or CPF, as the file writes it (trimmed)
    QString emitCNPJ, emitCPF;
    // dest
    bool temDestinatario = false;
    QString destNome, destCNPJ, destCPF;
    // total/ICMSTot, with commas
    QString vBC, vICMS, vBCST, vDesc, vST, vProd, vFrete, vPIS, vCOFINS, vOutro, vIPI, vNF;
    // transp
    QString modFrete;
    QList<TItemXmlDistribuicao> itens;
    // protNFe/infProt
    QString chNFe, nProt, cStat;
    QString xml;   // the document's text

    bool nfce() const { return mod == QLatin1String("65"); }
};

// A distribution file refused for a reason the operator can act on (the
// file is another note's, or its protocol is not this note's
// authorisation): its message names the reason and the values, in
// Portuguese, and is told as it stands.
class XmlDistribuicaoRecusado : public Excecao {
public:
    using Excecao::Excecao;
};

// Reads the document. Throws Excecao when the text is not XML or its root
// holds no "NFe" with an "infNFe" (not a distribution file). Throws
// XmlDistribuicaoRecusado when the access key of its Id is no key or names
// another note than its ide and issuer (state, year and month of emission,
// CNPJ, model, series, number), when the file holds a second note or
// protocol, and when its protocol is not this note's (another key, another
// environment) or not its authorisation (100, 150) or denial (110, 301,
// 302) with a number. The items are
// the "det" elements from the first one, up to the first element whose
// product code is blank.
TXmlDistribuicao lerXmlDistribuicao(const QByteArray& conteudo, bool simplesNacional);

// Whether the note was issued by this shop: the issuer's CNPJ (or CPF) of
// the file against the shop's from the settings (dsCGC), by their digits,
// so a shop's CNPJ kept with its mask ("12.345.678/0001-95") or blanks is the
// same number; a CPF is compared as the access key writes it (14 digits,
// zeros before). Throws XmlDistribuicaoRecusado naming both numbers when
// they differ, and when the shop has no CNPJ in its settings (nothing to
// tell its own notes by). A note of another shop restored here would be
// sold and stored as this shop's sale, with the other's key and protocol.
void conferirEmitenteDaLoja(const TXmlDistribuicao& nota, const QString& cnpjDaLoja);

// The item of the operation-nature combo of an NF-e (tpNF, finNFe, natOp).
int naturezaXmlDistribuicao(const QString& tpNF, const QString& finNFe, const QString& natOp);
// The freight radio item of modFrete: 0, 1, 2 as they are; anything else 3.
int freteXmlDistribuicao(const QString& modFrete);
// vDesc / vProd x 100 written "0.00"; a note without products (vProd 0 or
// empty, as a tax complement) gives 0,00.
QString percentualDescontoXml(const QString& vDesc, const QString& vProd);
// A note of the homologation environment whose recipient's CNPJ or CPF is
// the test number 99999999000191.
bool notaDeHomologacao(const TXmlDistribuicao& nota);
// "25-JOSE DA SILVA": the code before the first "-" (1 when it is no
// integer) and the name up to a next "-".
void separarCodigoNome(const QString& xNome, int& codigo, QString& nome);
