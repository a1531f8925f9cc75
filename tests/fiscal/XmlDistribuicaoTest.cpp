// The distribution XML of an NF-e or NFC-e read into the values of the
// import: the elements found, the items up to the first without a code, the
// operation nature, freight, discount percentage and homologation rules.

#include "fiscal/XmlDistribuicao.h"
#include "platform/Excecao.h"
#include "platform/text/Windows1252.h"
#include "tests/sale/NotaXmlDeTeste.h"

#include <QRegularExpression>
#include <QStringEncoder>

#include <functional>

#include <gtest/gtest.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_XmlDistribuicaoTest {

namespace {

TEST(XmlDistribuicao, LeCabecalhoDestinatarioTotaisItensEProtocolo) {
    NotaXmlDeTeste x;
    x.itens = {{QStringLiteral("2"), QStringLiteral("ARROZ 5KG"), QStringLiteral("2.5000"), QStringLiteral("12.3456")},
               {QStringLiteral(" 3 "), QStringLiteral("FEIJAO - CARIOCA")},
               {QStringLiteral("5"), QStringLiteral("OLEO"), QStringLiteral("1"), QStringLiteral("7.90"),
                QStringLiteral("<ICMSSN102><orig>2</orig><CSOSN>102</CSOSN></ICMSSN102>")}};
    const TXmlDistribuicao n = lerXmlDistribuicao(x.xml(), false);
    EXPECT_EQ(n.mod, QStringLiteral("55"));
    EXPECT_FALSE(n.nfce());
    EXPECT_EQ(n.nNF, QStringLiteral("1234"));
    EXPECT_EQ(n.dhEmi, QStringLiteral("2026-03-09T10:00:00-03:00"));
    EXPECT_TRUE(n.temDestinatario);
    EXPECT_EQ(n.destCPF, QStringLiteral("52998224725"));
    EXPECT_TRUE(n.destCNPJ.isEmpty());
    EXPECT_EQ(n.vProd, QStringLiteral("30,00"));
    EXPECT_EQ(n.vICMS, QStringLiteral("5,40"));
    EXPECT_EQ(n.vFrete, QStringLiteral("5,50"));
    EXPECT_EQ(n.modFrete, QStringLiteral("1"));
    ASSERT_EQ(n.itens.size(), 3);   // stops at "total"
    EXPECT_EQ(n.itens[0].qCom, QStringLiteral("2,5000"));
    EXPECT_EQ(n.itens[0].vUnCom, QStringLiteral("12,3456"));
    EXPECT_EQ(n.itens[0].codigoIcms, QStringLiteral("000"));
    EXPECT_EQ(n.itens[1].cProd, QStringLiteral("3"));
    EXPECT_EQ(n.itens[1].xProd, QStringLiteral("FEIJAO - CARIOCA"));
    EXPECT_EQ(n.itens[2].codigoIcms, QStringLiteral("2"));   // no CST under a CSOSN group
    EXPECT_EQ(lerXmlDistribuicao(x.xml(), true).itens[2].codigoIcms, QStringLiteral("2102"));
    EXPECT_EQ(n.chNFe, QStringLiteral("35260312345678000195550010000012341000012340"));
    EXPECT_EQ(n.nProt, QStringLiteral("135260000123456"));
    EXPECT_EQ(n.cStat, QStringLiteral("100"));
    EXPECT_TRUE(n.xml.contains(QStringLiteral("<nfeProc")));
}

TEST(XmlDistribuicao, ItensParamNoPrimeiroSemCodigo) {
    NotaXmlDeTeste x;
    x.itens = {{QStringLiteral("2"), QStringLiteral("A")}, {QStringLiteral("  "), QStringLiteral("B")},
               {QStringLiteral("5"), QStringLiteral("C")}};
    const TXmlDistribuicao n = lerXmlDistribuicao(x.xml(), false);
    ASSERT_EQ(n.itens.size(), 1);
    EXPECT_EQ(n.itens[0].xProd, QStringLiteral("A"));
}

TEST(XmlDistribuicao, NfceSemDestinatario) {
    NotaXmlDeTeste x;
    x.mod = QStringLiteral("65");
    x.dest.clear();
    const TXmlDistribuicao n = lerXmlDistribuicao(x.xml(), false);
    EXPECT_TRUE(n.nfce());
    EXPECT_FALSE(n.temDestinatario);
    EXPECT_TRUE(n.destNome.isEmpty());
}

TEST(XmlDistribuicao, ArquivosQueNaoSaoDeDistribuicao) {
    NotaXmlDeTeste semInvolucro;
    semInvolucro.comInvolucro = false;
    const QByteArray casos[] = {
        QByteArray("isto não é xml"),
        QByteArray(""),
        QByteArray("<?xml version=\"1.0\"?><cteProc><CTe><infCte/></CTe></cteProc>"),
        semInvolucro.xml(),   // NFe as the root
        QByteArray("<nfeProc><NFe><infNFe><ide><mod>55</mod>"),   // cut short
    };
    for (const QByteArray& c : casos) EXPECT_THROW(lerXmlDistribuicao(c, false), Excecao) << c.constData();
}

// The authorisation read with the note is the note's own: a protocol about
// another access key than the note's Id, a protocol without its key, a
// second protocol or a second note in the file is not this note's answer
// and the file is refused (nothing of it is used). A file without a protocol
// is read as before.
TEST(XmlDistribuicao, ProtocoloDeOutraNotaOuRepetidoRecusado) {
    NotaXmlDeTeste x;
    x.itens = {{QStringLiteral("2"), QStringLiteral("ARROZ")}};
    const QByteArray xml = x.xml();
    const QByteArray chave = x.chave().toLatin1();
    const QByteArray outra = "35260312345678000195550010000012351000012350";
    const QByteArray protocolo =
        "<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><chNFe>" + chave +
        "</chNFe><nProt>135260000123456</nProt><cStat>100</cStat></infProt></protNFe>";
    ASSERT_TRUE(xml.contains(protocolo));
    const auto trocar = [](const QByteArray& em, const QByteArray& de, const QByteArray& para) {
        return QByteArray(em).replace(de, para);
    };
    const QByteArray nfe = xml.mid(xml.indexOf("<NFe "), xml.indexOf("</NFe>") + 6 - xml.indexOf("<NFe "));
    const struct {
        const char* caso;
        QByteArray xml;
    } casos[] = {
        {"chave de outra nota", trocar(xml, "<chNFe>" + chave, "<chNFe>" + outra)},
        {"protocolo sem chave", trocar(xml, "<chNFe>" + chave + "</chNFe>", QByteArray())},
        {"nota sem Id", trocar(xml, "Id=\"NFe" + chave + "\" ", QByteArray())},
        {"Id de outra nota", trocar(xml, "Id=\"NFe" + chave, "Id=\"NFe" + outra)},
        {"dois protocolos", trocar(xml, protocolo, protocolo + trocar(protocolo, chave, outra))},
        {"duas notas", trocar(xml, nfe, nfe + nfe)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ASSERT_NE(c.xml, xml);
        EXPECT_THROW(lerXmlDistribuicao(c.xml, false), Excecao);
    }
    const TXmlDistribuicao semProtocolo = lerXmlDistribuicao(trocar(xml, protocolo, QByteArray()), false);
    EXPECT_TRUE(semProtocolo.chNFe.isEmpty());
    EXPECT_TRUE(semProtocolo.nProt.isEmpty());
    EXPECT_EQ(lerXmlDistribuicao(xml, false).chNFe, QString::fromLatin1(chave));
}

// The protocol a distribution file carries is an authorisation (100, 150)
// or a denial (110, 301, 302) of the note, with its number: a file whose
// protocol records a rejection, a cancellation's or an event's status, a
// status that is no number, or no protocol number, holds no note the
// authoriser took, and rebuilding a sale from it would record its key as an
// issued note's. Refused; nothing of the file is used.
TEST(XmlDistribuicao, ProtocoloQueNaoAutorizaNemDenegaRecusado) {
    const struct {
        const char* cStat;
        bool aceito;
    } casos[] = {
        {"100", true},  {"150", true},  {" 100 ", true}, {"110", true},  {"301", true}, {"302", true},
        {"539", false}, {"204", false}, {"225", false},  {"101", false}, {"135", false}, {"", false},
        {"abc", false}, {"1OO", false}, {"-100", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string("cStat '") + c.cStat + "'");
        NotaXmlDeTeste x;
        x.itens = {{QStringLiteral("2"), QStringLiteral("ARROZ")}};
        x.cStat = QString::fromLatin1(c.cStat);
        if (c.aceito) {
            TXmlDistribuicao n;
            EXPECT_NO_THROW(n = lerXmlDistribuicao(x.xml(), false));
            EXPECT_EQ(n.nProt, QStringLiteral("135260000123456"));
        } else {
            EXPECT_THROW(lerXmlDistribuicao(x.xml(), false), Excecao);
        }
    }
    // An authorisation without its number.
    NotaXmlDeTeste x;
    x.itens = {{QStringLiteral("2"), QStringLiteral("ARROZ")}};
    const QByteArray semNumero = QByteArray(x.xml()).replace("<nProt>135260000123456</nProt>", "<nProt> </nProt>");
    ASSERT_NE(semNumero, x.xml());
    EXPECT_THROW(lerXmlDistribuicao(semNumero, false), Excecao);
}

// The protocol is of the note's environment: a homologation authorisation
// (tpAmb 2) on a note of production, or the reverse, or a protocol without
// its environment, is no authorisation of this note and the file is
// refused; the same environment on both is read as before.
TEST(XmlDistribuicao, ProtocoloDeOutroAmbienteRecusado) {
    const struct {
        const char* nota;
        const char* protocolo;
        const char* mensagem;
    } casos[] = {
        {"1", "2", "O protocolo do arquivo é do ambiente de homologação (2) e a nota, do ambiente de produção (1)."},
        {"2", "1", "O protocolo do arquivo é do ambiente de produção (1) e a nota, do ambiente de homologação (2)."},
        {"1", " ", "O protocolo do arquivo é do ambiente ausente e a nota, do ambiente de produção (1)."},
        {"1", "3", "O protocolo do arquivo é do ambiente 3 e a nota, do ambiente de produção (1)."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.nota) + "/" + c.protocolo);
        NotaXmlDeTeste x;
        x.tpAmb = QString::fromLatin1(c.nota);
        x.tpAmbDoProtocolo = QString::fromLatin1(c.protocolo);
        try {
            lerXmlDistribuicao(x.xml(), false);
            ADD_FAILURE() << "aceito";
        } catch (const Excecao& e) {
            EXPECT_EQ(mensagemDe(e), QString::fromUtf8(c.mensagem));
        }
    }
    for (const char* ambiente : {"1", "2"}) {
        NotaXmlDeTeste x;
        x.tpAmb = QString::fromLatin1(ambiente);
        EXPECT_NO_THROW(lerXmlDistribuicao(x.xml(), false)) << ambiente;
    }
}

// The access key names the note it belongs to: a file whose Id names one
// note (NF-e 55, series 1, number 1234 of this issuer, March 2026) while
// its ide and issuer say another is refused, with or without a protocol,
// so no note is rebuilt with one number and another's key. Zeros before
// the series or the number are no difference; a note without an emission
// date is compared without the month.
TEST(XmlDistribuicao, ChaveQueNaoEDaPropriaNotaRecusada) {
    const QString chave = NotaXmlDeTeste().chave();
    const struct {
        const char* caso;
        std::function<void(NotaXmlDeTeste&)> mudar;
        const char* diferenca;
    } casos[] = {
        {"NFC-e 57 sob a chave da NF-e 1234",
         [](NotaXmlDeTeste& x) {
             x.mod = QStringLiteral("65");
             x.nNF = QStringLiteral("57");
         },
         "modelo 55 na chave e 65 na nota; número 1234 na chave e 57 na nota"},
        {"outra série", [](NotaXmlDeTeste& x) { x.serie = QStringLiteral("2"); }, "série 1 na chave e 2 na nota"},
        {"outro estado", [](NotaXmlDeTeste& x) { x.cUF = QStringLiteral("41"); }, "estado 35 na chave e 41 na nota"},
        {"outro emitente", [](NotaXmlDeTeste& x) { x.cnpjEmitente = QStringLiteral("11222333000181"); },
         "emitente 12345678000195 na chave e 11222333000181 na nota"},
        {"outro mês",
         [](NotaXmlDeTeste& x) { x.emissao = QStringLiteral("<dhEmi>2026-04-01T10:00:00-03:00</dhEmi>"); },
         "emissão 03/2026 na chave e 04/2026 na nota"},
        {"outro ano, data sem hora",
         [](NotaXmlDeTeste& x) { x.emissao = QStringLiteral("<dEmi>2027-03-09</dEmi>"); },
         "emissão 03/2026 na chave e 03/2027 na nota"},
        {"sem número", [](NotaXmlDeTeste& x) { x.nNF.clear(); }, "número 1234 na chave e ausente na nota"},
    };
    for (const bool comProtocolo : {true, false}) {
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.caso) + (comProtocolo ? "" : ", sem protocolo"));
            NotaXmlDeTeste x;
            x.itens = {{QStringLiteral("2"), QStringLiteral("ARROZ")}};
            c.mudar(x);
            x.chaveDoId = chave;
            QByteArray xml = x.xml();
            if (!comProtocolo) xml.remove(xml.indexOf("<protNFe"), xml.indexOf("</protNFe>") + 10 - xml.indexOf("<protNFe"));
            try {
                const TXmlDistribuicao n = lerXmlDistribuicao(xml, false);
                ADD_FAILURE() << "aceito como número " << n.nNF.toStdString();
            } catch (const Excecao& e) {
                EXPECT_EQ(mensagemDe(e), QStringLiteral("A chave de acesso do arquivo (%1) não é a desta nota: %2.")
                                             .arg(chave, QString::fromUtf8(c.diferenca)));
            }
        }
    }
    // An Id that is no access key.
    NotaXmlDeTeste curta;
    curta.chaveDoId = chave.left(43);
    try {
        lerXmlDistribuicao(curta.xml(), false);
        ADD_FAILURE() << "aceito";
    } catch (const Excecao& e) {
        EXPECT_EQ(mensagemDe(e), QStringLiteral("A chave de acesso do arquivo (%1) não tem 44 algarismos.")
                                     .arg(chave.left(43)));
    }

    // A note's own key is read as before, zeros before its series and
    // number or without a date of emission.
    const auto propria = [](const std::function<void(NotaXmlDeTeste&)>& mudar) {
        NotaXmlDeTeste x;
        mudar(x);
        x.chaveDoId = x.chave();
        return x;
    };
    for (const NotaXmlDeTeste& x :
         {propria([](NotaXmlDeTeste& x) {
              x.mod = QStringLiteral("65");
              x.nNF = QStringLiteral("57");
          }),
          propria([](NotaXmlDeTeste& x) {
              x.serie = QStringLiteral("001");
              x.nNF = QStringLiteral("000001234");
          }),
          propria([](NotaXmlDeTeste& x) { x.emissao = QStringLiteral("<dEmi>2026-03-31</dEmi>"); })}) {
        SCOPED_TRACE(x.chaveDoId.toStdString());
        EXPECT_NO_THROW(lerXmlDistribuicao(x.xml(), false));
    }
    NotaXmlDeTeste semData;
    semData.emissao.clear();
    semData.chaveDoId = chave;
    EXPECT_NO_THROW(lerXmlDistribuicao(semData.xml(), false));
}

// Numbers are checked where they are read: a value that is not a finite
// decimal in range, or a note number that is not one, is refused with a
// message naming the field (nothing of the note is used).
TEST(XmlDistribuicao, NumerosInvalidosSaoRecusadosComOCampo) {
    const struct {
        const char* campo;
        const char* valor;
    } casos[] = {
        {"qCom", "nan"},     {"qCom", "1e308"}, {"qCom", "-2.0000"}, {"qCom", "inf"},
        {"vUnCom", "1,2,3"}, {"vNF", "abc"},    {"vProd", "-30.00"}, {"vDesc", "0x10"},
        {"nNF", "-1234"},    {"nNF", "0"},      {"nNF", "12.5"},     {"nNF", "9999999999"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + "=" + c.valor);
        NotaXmlDeTeste x;
        x.itens = {{QStringLiteral("2"), QStringLiteral("ARROZ")}};
        const QString campo = QString::fromLatin1(c.campo);
        if (campo == u"qCom") x.itens[0].qCom = QString::fromLatin1(c.valor);
        else if (campo == u"vUnCom") x.itens[0].vUnCom = QString::fromLatin1(c.valor);
        else if (campo == u"vNF") x.vNF = QString::fromLatin1(c.valor);
        else if (campo == u"vProd") x.vProd = QString::fromLatin1(c.valor);
        else if (campo == u"vDesc") x.vDesc = QString::fromLatin1(c.valor);
        else x.nNF = QString::fromLatin1(c.valor);
        try {
            lerXmlDistribuicao(x.xml(), false);
            ADD_FAILURE() << "aceito";
        } catch (const Excecao& e) {
            EXPECT_EQ(mensagemDe(e), QStringLiteral("O campo %1 do XML da nota não tem um número válido: \"%2\".")
                                         .arg(campo, QString::fromLatin1(c.valor)));
        }
    }
    // The values a note holds, and an empty one, are read as before.
    NotaXmlDeTeste x;
    x.itens = {{QStringLiteral("2"), QStringLiteral("ARROZ"), QStringLiteral("0.0010"), QStringLiteral("999999999.99")}};
    x.vDesc.clear();
    const TXmlDistribuicao n = lerXmlDistribuicao(x.xml(), false);
    EXPECT_EQ(n.itens[0].qCom, QStringLiteral("0,0010"));
    EXPECT_EQ(n.itens[0].vUnCom, QStringLiteral("999999999,99"));
    EXPECT_TRUE(n.vDesc.isEmpty());
}

TEST(XmlDistribuicao, NaturezaDaOperacao) {
    struct {
        const char* tpNF;
        const char* finNFe;
        const char* natOp;
        int item;
    } casos[] = {
        {"0", "1", "DEVOLUCAO DE VENDA", 2},   {"0", "1", "COMPRA", 9},
        {"0", "2", "DEVOLUCAO", 2},            {"1", "2", "VENDA", 8},
        {"1", "3", "AJUSTE", 11},              {"1", "1", "RETORNO DE MERCADORIA DEPOSITA", 6},
        {"1", "1", "RETORNO DE MERCADORIA DEPOSITADA", 0},
        {"1", "1", "DEVOLUCAO DE COMPRA", 2},  {"", "1", "DEVOLUCAO", 1},
        {"1", "1", "VENDA DE MERCADORIA", 0},  {"1", "1", "DEVOLUCA", 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(naturezaXmlDistribuicao(QString::fromLatin1(c.tpNF), QString::fromLatin1(c.finNFe),
                                          QString::fromLatin1(c.natOp)),
                  c.item)
            << c.tpNF << " " << c.finNFe << " " << c.natOp;
}

TEST(XmlDistribuicao, FreteEPercentualDeDesconto) {
    const std::pair<const char*, int> fretes[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 3}, {"9", 3},
                                                  {"", 3},  {"x", 3}, {"-1", 3}};
    for (const auto& [modFrete, item] : fretes) EXPECT_EQ(freteXmlDistribuicao(QString::fromLatin1(modFrete)), item) << modFrete;

    const struct {
        const char* vDesc;
        const char* vProd;
        const char* percentual;
    } descontos[] = {{"3,00", "30,00", "10,00"}, {"1,00", "3,00", "33,33"}, {"0,00", "30,00", "0,00"},
                     {"5,00", "0,00", "0,00"},   {"5,00", "", "0,00"},      {"", "30,00", "0,00"},
                     // Ties of the percentage's third place, halves away from
                     // zero on the exact quotient (in doubles 0,29 / 8 x 100
                     // is 3,6249999999999996 and 0,57 / 8 x 100 is 7,124999999999999).
                     {"0,29", "8,00", "3,63"},   {"0,57", "8,00", "7,13"},   {"1,13", "8,00", "14,13"},
                     {"0,09", "8,00", "1,13"},   {"-0,29", "8,00", "-3,63"}};
    for (const auto& d : descontos)
        EXPECT_EQ(percentualDescontoXml(QString::fromLatin1(d.vDesc), QString::fromLatin1(d.vProd)),
                  QString::fromLatin1(d.percentual))
            << d.vDesc << " / " << d.vProd;
}

TEST(XmlDistribuicao, NotaDeHomologacaoPeloDocumentoDoDestinatario) {
    const struct {
        const char* tpAmb;
        const char* dest;
        bool homologacao;
    } casos[] = {
        {"2", "<dest><CNPJ>99999999000191</CNPJ><xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO</xNome></dest>", true},
        {"2", "<dest><CPF>99999999000191</CPF><xNome>X</xNome></dest>", true},
        {"1", "<dest><CNPJ>99999999000191</CNPJ><xNome>X</xNome></dest>", false},
        {"2", "<dest><CNPJ>98765432000198</CNPJ><xNome>X</xNome></dest>", false},
        {"2", "", false},
    };
    for (const auto& c : casos) {
        NotaXmlDeTeste x;
        x.tpAmb = QString::fromLatin1(c.tpAmb);
        x.dest = QString::fromLatin1(c.dest);
        EXPECT_EQ(notaDeHomologacao(lerXmlDistribuicao(x.xml(), false)), c.homologacao) << c.tpAmb << c.dest;
    }
}

TEST(XmlDistribuicao, CodigoENomeDoConsumidor) {
    const struct {
        const char* xNome;
        int codigo;
        const char* nome;
    } casos[] = {{"25-JOSE DA SILVA", 25, "JOSE DA SILVA"}, {"25 - JOSE-FILHO", 25, "JOSE"},
                 {"JOSE DA SILVA", 1, ""},                  {"ABC-JOSE", 1, "JOSE"},
                 {"", 1, ""}};
    for (const auto& c : casos) {
        int codigo = 0;
        QString nome;
        separarCodigoNome(QString::fromUtf8(c.xNome), codigo, nome);
        EXPECT_EQ(codigo, c.codigo) << c.xNome;
        EXPECT_EQ(nome, QString::fromUtf8(c.nome)) << c.xNome;
    }
}

// The same file with the note's namespace bound to a prefix: on every
// element, or only on the protocol (a protNFe kept as an authoriser's answer
// wrote it, "ns2:protNFe"). Elements are named by their local names: the
// prefixed file is read as the plain one — the key, the protocol, the items
// and the totals — and a prefixed protocol is checked like a plain one (of
// another note, a second one, of another environment, a rejection: refused),
// never skipped, which rebuilt the authorised note with no key nor protocol
// and told the import a success.
TEST(XmlDistribuicao, ElementosComPrefixoLidosPeloNomeLocal) {
    const auto comPrefixo = [](const QByteArray& xml, const QByteArray& elemento) {
        // elemento empty: every element of the note's namespace.
        QString t = QString::fromUtf8(xml);
        const QString nome = elemento.isEmpty() ? QStringLiteral("[A-Za-z][A-Za-z0-9]*") : QString::fromLatin1(elemento);
        if (elemento.isEmpty()) {
            t.replace(QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\""),
                      QStringLiteral("xmlns:ns2=\"http://www.portalfiscal.inf.br/nfe\""));
            t.replace(QRegularExpression(QStringLiteral("<(/?)(%1)([ >/])").arg(nome)), QStringLiteral("<\\1ns2:\\2\\3"));
        } else {
            // The protocol and everything inside it.
            const qsizetype de = t.indexOf(QStringLiteral("<") + nome);
            const qsizetype ate = t.indexOf(QStringLiteral("</") + nome + QStringLiteral(">")) + nome.size() + 3;
            QString parte = t.mid(de, ate - de);
            parte.replace(QRegularExpression(QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9]*)([ >/])")),
                          QStringLiteral("<\\1ns2:\\2\\3"));
            parte.replace(QStringLiteral("<ns2:protNFe "),
                          QStringLiteral("<ns2:protNFe xmlns:ns2=\"http://www.portalfiscal.inf.br/nfe\" "));
            t = t.left(de) + parte + t.mid(ate);
        }
        return t.toUtf8();
    };
    NotaXmlDeTeste base;
    base.itens = {{QStringLiteral("2"), QStringLiteral("ARROZ"), QStringLiteral("2.5000"), QStringLiteral("12.3456")},
                  {QStringLiteral("3"), QStringLiteral("FEIJAO")}};
    const QString chave = base.chave();
    for (const QByteArray& elemento : {QByteArray("protNFe"), QByteArray()}) {
        SCOPED_TRACE(elemento.isEmpty() ? "todos os elementos" : "só o protocolo");
        const QByteArray xml = comPrefixo(base.xml(), elemento);
        ASSERT_TRUE(xml.contains("<ns2:protNFe")) << xml.constData();
        ASSERT_TRUE(xml.contains("<ns2:chNFe>")) << xml.constData();
        const TXmlDistribuicao n = lerXmlDistribuicao(xml, false);
        EXPECT_EQ(n.mod, QStringLiteral("55"));
        EXPECT_EQ(n.nNF, QStringLiteral("1234"));
        EXPECT_EQ(n.tpAmb, QStringLiteral("1"));
        EXPECT_EQ(n.destCPF, QStringLiteral("52998224725"));
        EXPECT_EQ(n.vProd, QStringLiteral("30,00"));
        EXPECT_EQ(n.vNF, QStringLiteral("32,50"));
        ASSERT_EQ(n.itens.size(), 2);
        EXPECT_EQ(n.itens[0].qCom, QStringLiteral("2,5000"));
        EXPECT_EQ(n.itens[0].codigoIcms, QStringLiteral("000"));
        EXPECT_EQ(n.itens[1].cProd, QStringLiteral("3"));
        EXPECT_EQ(n.chNFe, chave);
        EXPECT_EQ(n.nProt, QStringLiteral("135260000123456"));
        EXPECT_EQ(n.cStat, QStringLiteral("100"));

        // A prefixed protocol that is not this note's authorisation.
        const QString outra = QStringLiteral("35260312345678000195550010000012351000012350");
        NotaXmlDeTeste homologacao = base;
        homologacao.tpAmbDoProtocolo = QStringLiteral("2");
        NotaXmlDeTeste rejeicao = base;
        rejeicao.cStat = QStringLiteral("539");
        const QByteArray protocolo = xml.mid(xml.indexOf("<ns2:protNFe"),
                                             xml.indexOf("</ns2:protNFe>") + 14 - xml.indexOf("<ns2:protNFe"));
        const struct {
            const char* caso;
            QByteArray xml;
        } recusados[] = {
            {"de outra nota", QByteArray(xml).replace(QByteArray(chave.toLatin1() + "</ns2:chNFe>"),
                                                      QByteArray(outra.toLatin1() + "</ns2:chNFe>"))},
            {"dois protocolos", QByteArray(xml).replace(
                                    protocolo, QByteArray(protocolo + QByteArray(protocolo).replace(
                                                                          chave.toLatin1(), outra.toLatin1())))},
            {"de outro ambiente", comPrefixo(homologacao.xml(), elemento)},
            {"de uma rejeição", comPrefixo(rejeicao.xml(), elemento)},
        };
        for (const auto& c : recusados) {
            SCOPED_TRACE(c.caso);
            ASSERT_NE(c.xml, xml);
            EXPECT_THROW(lerXmlDistribuicao(c.xml, false), XmlDistribuicaoRecusado) << c.xml.constData();
        }
    }
}

// The issuer of the file against the shop's CNPJ from the settings, by the
// digits: the shop's number with its mask or blanks is the same; another
// CNPJ (another branch of the same company included), a CPF against a CNPJ,
// a file without issuer or a shop without a CNPJ are refused naming both.
TEST(XmlDistribuicao, EmitenteConferidoComOCnpjDaLoja) {
    NotaXmlDeTeste comCnpj;
    comCnpj.itens = {{QStringLiteral("2"), QStringLiteral("AGUA")}};
    const TXmlDistribuicao lidaComCnpj = lerXmlDistribuicao(comCnpj.xml(), false);
    EXPECT_EQ(lidaComCnpj.emitCNPJ, QStringLiteral("12345678000195"));
    EXPECT_TRUE(lidaComCnpj.emitCPF.isEmpty());
    NotaXmlDeTeste comCpf = comCnpj;
    comCpf.cnpjEmitente = QStringLiteral("00052998224725");   // the key writes a CPF with zeros before
    const TXmlDistribuicao lidaComCpf = lerXmlDistribuicao(
        comCpf.xml().replace("<emit><CNPJ>00052998224725</CNPJ>", "<emit><CPF> 52998224725 </CPF>"), false);
    EXPECT_TRUE(lidaComCpf.emitCNPJ.isEmpty());
    EXPECT_EQ(lidaComCpf.emitCPF, QStringLiteral("52998224725"));
    TXmlDistribuicao semEmitente;

    const QString outro = QStringLiteral("A nota do arquivo é de outro emitente (%1), não desta loja (CNPJ %2): não "
                                         "pode ser restaurada como venda desta loja.");
    const struct {
        const char* nome;
        const TXmlDistribuicao& nota;
        QString cnpjDaLoja;
        QString recusa;   // empty: the shop's own note
    } casos[] = {
        {"o mesmo CNPJ", lidaComCnpj, QStringLiteral("12345678000195"), QString()},
        {"CNPJ da loja com máscara", lidaComCnpj, QStringLiteral("12.345.678/0001-95"), QString()},
        {"CNPJ da loja com brancos", lidaComCnpj, QStringLiteral(" 12 345 678 0001 95 "), QString()},
        {"outra loja", lidaComCnpj, QStringLiteral("98.765.432/0001-98"),
         outro.arg(QStringLiteral("CNPJ 12345678000195"), QStringLiteral("98765432000198"))},
        {"outra filial da mesma empresa", lidaComCnpj, QStringLiteral("12.345.678/0002-76"),
         outro.arg(QStringLiteral("CNPJ 12345678000195"), QStringLiteral("12345678000276"))},
        {"CNPJ da loja com um algarismo a menos", lidaComCnpj, QStringLiteral("1234567800019"),
         outro.arg(QStringLiteral("CNPJ 12345678000195"), QStringLiteral("1234567800019"))},
        {"emitente CPF, loja com o CPF mascarado", lidaComCpf, QStringLiteral("529.982.247-25"), QString()},
        {"emitente CPF, loja com o CPF de 14 algarismos", lidaComCpf, QStringLiteral("00052998224725"), QString()},
        {"emitente CPF, loja com CNPJ", lidaComCpf, QStringLiteral("12345678000195"),
         outro.arg(QStringLiteral("CPF 52998224725"), QStringLiteral("12345678000195"))},
        {"arquivo sem emitente", semEmitente, QStringLiteral("12345678000195"),
         outro.arg(QStringLiteral("CNPJ ausente"), QStringLiteral("12345678000195"))},
        {"loja sem CNPJ", lidaComCnpj, QStringLiteral(" ./- "),
         QStringLiteral("A configuração da loja não tem CNPJ: não é possível conferir se a nota do arquivo (emitente "
                        "CNPJ 12345678000195) é desta loja.")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        try {
            conferirEmitenteDaLoja(caso.nota, caso.cnpjDaLoja);
            EXPECT_TRUE(caso.recusa.isEmpty());
        } catch (const XmlDistribuicaoRecusado& e) {
            EXPECT_EQ(e.mensagem(), caso.recusa);
        }
    }
}

// A distribution file another program or an editor saved in another
// encoding: the names with accents are read as written, whatever the
// encoding the file declares (or the one its bytes show, with no
// declaration), or the file is refused saying why; never a name with
// replacement marks restored as the sale's.
TEST(XmlDistribuicao, CodificacaoDoArquivoLidaOuRecusada) {
    NotaXmlDeTeste x;
    x.natOp = QStringLiteral("VENDA À ORDEM");
    x.dest = QStringLiteral("<dest><CPF>52998224725</CPF><xNome>JOÃO DA CONCEIÇÃO</xNome></dest>");
    x.itens = {{QStringLiteral("7"), QStringLiteral("PÃO FRANCÊS “EXTRA”")}};
    // The note's text without its declaration, to be encoded and declared per case.
    const QString semDeclaracao =
        QString::fromUtf8(x.xml()).remove(QRegularExpression(QStringLiteral("^<\\?xml[^>]*\\?>")));
    ASSERT_TRUE(semDeclaracao.startsWith(QStringLiteral("<nfeProc")));
    const auto declarada = [&](const char* codificacao) -> QString {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(codificacao)) +
               semDeclaracao;
    };
    const auto em = [](QStringConverter::Encoding codificacao, const QString& texto, bool comMarca = false) {
        QStringEncoder e(codificacao, comMarca ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        return QByteArray(e.encode(texto));
    };
    const QString produtoSemAspas = QStringLiteral("PÃO FRANCÊS ?EXTRA?");
    struct Caso {
        const char* nome;
        QByteArray bytes;
        QString produto;   // empty: refused with `recusa`
        QString recusa = {};
    };
    const QString foraDaDeclarada =
        QStringLiteral("O arquivo declara a codificação %1, mas tem caracteres que não são dessa codificação: "
                       "salve o XML em UTF-8 e importe de novo.");
    const QString naoLida = QStringLiteral("O arquivo está na codificação %1, que este programa não lê: salve o XML "
                                           "em UTF-8 e importe de novo.");
    const QList<Caso> casos = {
        {"UTF-8 declarado", declarada("UTF-8").toUtf8(), x.itens[0].xProd},
        {"UTF-8 sem declaração", semDeclaracao.toUtf8(), x.itens[0].xProd},
        {"UTF-8 com a marca, sem declaração", "\xEF\xBB\xBF" + semDeclaracao.toUtf8(), x.itens[0].xProd},
        {"ISO-8859-1 declarado", em(QStringConverter::Latin1, declarada("ISO-8859-1").replace(QStringLiteral("“EXTRA”"), QStringLiteral("?EXTRA?"))),
         produtoSemAspas},
        {"windows-1252 declarado", toWindows1252(declarada("windows-1252")), x.itens[0].xProd},
        {"cp1252 declarado", toWindows1252(declarada("cp1252")), x.itens[0].xProd},
        {"ISO-8859-1 declarado com as aspas do Windows", toWindows1252(declarada("iso-8859-1")), x.itens[0].xProd},
        {"Windows-1252 sem declaração", toWindows1252(semDeclaracao), x.itens[0].xProd},
        {"UTF-16 LE com a marca", em(QStringConverter::Utf16LE, declarada("UTF-16"), true), x.itens[0].xProd},
        {"UTF-16 BE com a marca", em(QStringConverter::Utf16BE, declarada("UTF-16"), true), x.itens[0].xProd},
        {"US-ASCII declarado, só ASCII", declarada("US-ASCII").replace(QStringLiteral("Ã"), QStringLiteral("A"))
                                             .replace(QStringLiteral("Ç"), QStringLiteral("C"))
                                             .replace(QStringLiteral("À"), QStringLiteral("A"))
                                             .replace(QStringLiteral("Ê"), QStringLiteral("E"))
                                             .replace(QStringLiteral("“"), QStringLiteral("\""))
                                             .replace(QStringLiteral("”"), QStringLiteral("\""))
                                             .toLatin1(),
         QStringLiteral("PAO FRANCES \"EXTRA\"")},
        {"UTF-8 declarado com bytes do Windows", toWindows1252(declarada("UTF-8")), {},
         foraDaDeclarada.arg(QStringLiteral("UTF-8"))},
        {"ISO-8859-15 declarado com acentos", toWindows1252(declarada("ISO-8859-15")), {},
         naoLida.arg(QStringLiteral("ISO-8859-15"))},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        try {
            const TXmlDistribuicao n = lerXmlDistribuicao(caso.bytes, false);
            if (caso.produto.isEmpty() || n.itens.size() != 1) {
                ADD_FAILURE() << "lido, com " << n.itens.size() << " itens: " << n.itens.value(0).xProd.toStdString();
                continue;
            }
            EXPECT_EQ(n.itens[0].xProd, caso.produto);
            if (caso.produto.startsWith(QStringLiteral("PÃO"))) {
                EXPECT_EQ(n.destNome, QStringLiteral("JOÃO DA CONCEIÇÃO"));
                EXPECT_EQ(n.natOp, QStringLiteral("VENDA À ORDEM"));
                // The document kept for the invoice screens reads as the note.
                EXPECT_TRUE(n.xml.contains(QStringLiteral("<xNome>JOÃO DA CONCEIÇÃO</xNome>")));
                EXPECT_TRUE(n.xml.contains(QStringLiteral("<xProd>") + caso.produto + QStringLiteral("</xProd>")));
            }
            EXPECT_EQ(n.chNFe, x.chave());
        } catch (const XmlDistribuicaoRecusado& e) {
            EXPECT_TRUE(caso.produto.isEmpty()) << e.mensagem().toStdString();
            EXPECT_EQ(e.mensagem(), caso.recusa);
        }
    }
}

}  // namespace

} // namespace arquivo_XmlDistribuicaoTest
