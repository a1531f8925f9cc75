#pragma once
// Small distribution XMLs of an NF-e or NFC-e for the import tests, built
// from a few values: the model, the recipient, the items, the totals and the
// authorisation status. The access key (the note's Id and the protocol's
// chNFe) is built from the same values: state, year and month of the
// emission, the issuer's CNPJ, model, series and number, with its check
// digit.

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>

struct ItemXmlDeTeste {
    QString cProd;
    QString xProd;
    QString qCom = QStringLiteral("1.0000");
    QString vUnCom = QStringLiteral("10.00");
    QString icms = QStringLiteral("<ICMS00><orig>0</orig><CST>00</CST></ICMS00>");
};

struct NotaXmlDeTeste {
    QString cUF = QStringLiteral("35");
    QString mod = QStringLiteral("55");
    QString serie = QStringLiteral("1");
    QString nNF = QStringLiteral("1234");
    QString cnpjEmitente = QStringLiteral("12345678000195");
    QString tpAmb = QStringLiteral("1");
    QString tpNF = QStringLiteral("1");
    QString finNFe = QStringLiteral("1");
    QString natOp = QStringLiteral("VENDA");
    QString indPres = QStringLiteral("1");
    QString emissao = QStringLiteral("<dhEmi>2026-03-09T10:00:00-03:00</dhEmi><dhSaiEnt>2026-03-10T08:00:00-03:00</dhSaiEnt>");
    // The whole dest element; empty: none.
    QString dest = QStringLiteral("<dest><CPF>52998224725</CPF><xNome>MARIA DA SILVA</xNome></dest>");
    QList<ItemXmlDeTeste> itens;
    QString vProd = QStringLiteral("30.00");
    QString vDesc = QStringLiteral("3.00");
    QString vFrete = QStringLiteral("5.50");
    QString vNF = QStringLiteral("32.50");
    QString modFrete = QStringLiteral("1");
    QString cStat = QStringLiteral("100");
    bool comInvolucro = true;   // nfeProc around NFe and protNFe
    // The protocol's environment; empty: the note's.
    QString tpAmbDoProtocolo;
    // The key the Id and the protocol name; empty: chave().
    QString chaveDoId;

    // The key of these values (the number and series padded with zeros).
    QString chave() const {
        static const QRegularExpression mes(QStringLiteral("<d(?:h)?Emi>[0-9]{2}([0-9]{2})-([0-9]{2})"));
        const QRegularExpressionMatch m = mes.match(emissao);
        const QString aamm = m.hasMatch() ? m.captured(1) + m.captured(2) : QStringLiteral("2603");
        const QString base = cUF + aamm + cnpjEmitente + mod + serie.rightJustified(3, QLatin1Char('0')) +
                             nNF.rightJustified(9, QLatin1Char('0')) + QStringLiteral("100001234");
        int soma = 0;
        int peso = 2;
        for (qsizetype i = base.size() - 1; i >= 0; --i) {
            soma += (base.at(i).isDigit() ? base.at(i).digitValue() : 0) * peso;
            peso = peso == 9 ? 2 : peso + 1;
        }
        const int resto = soma % 11;
        return base + QString::number(resto < 2 ? 0 : 11 - resto);
    }

    QByteArray xml() const {
        QString det;
        int n = 0;
        for (const ItemXmlDeTeste& i : itens)
            det += QStringLiteral("<det nItem=\"%1\"><prod><cProd>%2</cProd><cEAN>SEM GTIN</cEAN><xProd>%3</xProd>"
                                  "<NCM>73181500</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>%4</qCom>"
                                  "<vUnCom>%5</vUnCom></prod><imposto><ICMS>%6</ICMS></imposto></det>")
                       .arg(++n)
                       .arg(i.cProd, i.xProd, i.qCom, i.vUnCom, i.icms);
        const QString chaveDaNota = chaveDoId.isEmpty() ? chave() : chaveDoId;
        const QString nfe =
            QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe%1\" versao=\"4.00\">"
                           "<ide><cUF>%2</cUF><natOp>%3</natOp><mod>%4</mod><serie>%5</serie><nNF>%6</nNF>")
                .arg(chaveDaNota, cUF, natOp, mod, serie, nNF) +
            QStringLiteral("%1<tpNF>%2</tpNF><tpAmb>%3</tpAmb><finNFe>%4</finNFe><indPres>%5</indPres></ide>"
                           "<emit><CNPJ>%6</CNPJ><xNome>KELV</xNome></emit>%7")
                .arg(emissao, tpNF, tpAmb, finNFe, indPres, cnpjEmitente, dest) +
            det +
            QStringLiteral("<total><ICMSTot><vBC>30.00</vBC><vICMS>5.40</vICMS><vBCST>0.00</vBCST><vST>0.00</vST>"
                           "<vProd>%1</vProd><vFrete>%2</vFrete><vDesc>%3</vDesc><vIPI>0.00</vIPI><vPIS>0.20</vPIS>"
                           "<vCOFINS>0.90</vCOFINS><vOutro>0.00</vOutro><vNF>%4</vNF></ICMSTot></total>"
                           "<transp><modFrete>%5</modFrete></transp></infNFe></NFe>")
                .arg(vProd, vFrete, vDesc, vNF, modFrete);
        if (!comInvolucro) return nfe.toUtf8();
        return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" "
                               "xmlns=\"http://www.portalfiscal.inf.br/nfe\">") +
                nfe +
                QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>%1</tpAmb>"
                               "<chNFe>%2</chNFe>"
                               "<nProt>135260000123456</nProt><cStat>%3</cStat></infProt></protNFe></nfeProc>")
                    .arg(tpAmbDoProtocolo.isEmpty() ? tpAmb : tpAmbDoProtocolo, chaveDaNota, cStat))
            .toUtf8();
    }
};
