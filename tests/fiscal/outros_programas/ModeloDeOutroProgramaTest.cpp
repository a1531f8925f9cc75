#include <gtest/gtest.h>

#include "fiscal/CartaArquivada.h"
#include "fiscal/DestinatarioNFe.h"
#include "fiscal/ReenvioNFCe.h"
#include "platform/db/Query.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QDateTime>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ModeloDeOutroProgramaTest {

// A launch's model (Lancto.dsModelo) is written by the issuing program too,
// which may store '2d' for a fiscal coupon, or '65 ' with a blank after it.
// The note's recipient form reads the coupons of a number by the model in
// any spelling: one already turned into another note asks first («já foi
// utilizado»), and two of one number ask for the emission date. A note of
// another model (55) or of none is no coupon.

namespace {

class ModeloDeOutroPrograma : public TesteEmBanco {};

} // namespace

TEST_P(ModeloDeOutroPrograma, CupomDoDestinatarioEmQualquerGrafia) {
    const struct {
        const char* modelo;   // nullptr: NULL
        bool cupom;
    } casos[] = {{"2D", true}, {"2d", true}, {"2d ", true}, {"65", true}, {"65 ", true},
                 {"55", false}, {nullptr, false}};
    for (const auto& c : casos) {
        const QString modelo = c.modelo ? QString::fromLatin1(c.modelo) : QStringLiteral("<NULL>");
        SCOPED_TRACE(modelo.toStdString());
        conexao().executar(QStringLiteral("delete from Lancto"));
        db::Query q(conexao());
        // Coupon 710, turned into note 900; two coupons numbered 711 by two
        // issuers.
        for (const auto& [numero, pessoa, nota] : {std::tuple{"710", 41, "900"}, {"711", 42, ""}, {"711", 43, ""}}) {
            q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, dsModelo, "
                                    "dsLancamento_1) values (:n, 'E', :p, :d, 10, :m, :nota)"));
            q.param(QStringLiteral("n"), QString::fromLatin1(numero));
            q.param(QStringLiteral("p"), pessoa);
            q.param(QStringLiteral("d"), QDateTime(QDate(2024, 6, 3), QTime(10, 0)));
            if (c.modelo)
                q.param(QStringLiteral("m"), QString::fromLatin1(c.modelo));
            else
                q.paramNulo(QStringLiteral("m"));
            if (*nota)
                q.param(QStringLiteral("nota"), QString::fromLatin1(nota));
            else
                q.paramNulo(QStringLiteral("nota"));
            q.execSQL();
        }
        EXPECT_EQ(cupomJaUtilizado(conexao(), QStringLiteral("710")), c.cupom);
        EXPECT_EQ(cuponsComNumero(conexao(), QStringLiteral("711")), c.cupom ? 2 : 0);
    }
}

namespace {

// Authorises every note it is sent, protocol "P<n>".
class AutorizaTudo : public nfe::IEnvioNFCe {
public:
    int enviadas = 0;
    nfe::RespostaSefaz enviar(const QByteArray& xml, const QString&, int) override {
        nfe::RespostaSefaz r;
        r.cStat = 100;
        r.nProt = QStringLiteral("P%1").arg(++enviadas);
        const qsizetype id = xml.indexOf("Id=\"NFe");
        r.chaves << QString::fromLatin1(xml.mid(id + 7, 44));
        r.protNFe = "<protNFe versao=\"" + nfe::versaoDoLeiaute(xml).toLatin1() + "\"><infProt><nProt>" +
                    r.nProt.toLatin1() + "</nProt><cStat>100</cStat></infProt></protNFe>";
        return r;
    }
    nfe::RespostaSefaz consultar(const QString&, const QString&, const QString&, int) override { return {}; }
};

} // namespace

// An NFC-e waiting for its protocol whose rows another program wrote with
// the model '65 ' or the status 'e' is sent, takes its protocol in both rows
// and is not also reported among the notes "fora do status 'E'".
TEST_P(ModeloDeOutroPrograma, NFCeAEsperaEmQualquerGrafiaEnviadaENaoDadaComoFora) {
    const struct {
        const char* nome;
        const char* statusXml;
        const char* modelo;   // of both rows
    } casos[] = {{"status 'e' em xml_emitidos", "e", "65"}, {"modelo '65 '", "E", "65 "}};
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ++n;
        conexao().executar(QStringLiteral("delete from xml_emitidos"));
        conexao().executar(QStringLiteral("delete from Lancto"));
        const QString chave = QStringLiteral("352612123456780001956500100000%1").arg(n, 14, 10, QLatin1Char('0'));
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into xml_emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, dtemissao, "
                                "chaveacesso, arquivo) values ('000001', 10, :S, :M, {GETDATE}, :C, :X)"));
        q.param(QStringLiteral("S"), QString::fromLatin1(c.statusXml));
        q.param(QStringLiteral("M"), QString::fromLatin1(c.modelo));
        q.param(QStringLiteral("C"), chave);
        q.param(QStringLiteral("X"), QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe") +
                                         chave + QStringLiteral("\" versao=\"4.00\"><ide><mod>65</mod></ide></infNFe></NFe>"));
        q.execSQL();
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dsModelo, dtEmissao) "
                                "values ('000001', 10, 'E', :M, {GETDATE})"));
        q.param(QStringLiteral("M"), QString::fromLatin1(c.modelo));
        q.execSQL();

        QTemporaryDir pasta;
        TAmbienteReenvio ambiente;
        ambiente.pastaBase = pasta.path();
        ambiente.dataServidor = QDate(2023, 3, 15);
        ambiente.ambienteNFe = 2;
        AutorizaTudo envio;
        TReenvioNFCe reenvio(conexao(), envio, ambiente);
        const TRelatorioReenvio r = reenvio.executar(0);
        EXPECT_EQ(envio.enviadas, 1);
        EXPECT_EQ(r.autorizadas, 1);
        EXPECT_EQ(r.foraDoStatus, 0) << r.texto().toStdString();
        q.setSQL(QStringLiteral("select (select nrProtocolo from xml_emitidos), (select NRPROTOCOLO from Lancto)"));
        q.open();
        EXPECT_EQ(q.campo(0).asString(), QStringLiteral("P1"));
        EXPECT_EQ(q.campo(1).asString(), QStringLiteral("P1"));
        q.close();
    }
}

// A correction letter's row (xml_emitidos.dsCartaCorrecao) another program
// marked 's' or 'S ': the same letter (key and protocol) stored again by this
// till is found and not stored twice.
TEST_P(ModeloDeOutroPrograma, CartaMarcadaPorOutroProgramaNaoGravadaDuasVezes) {
    const QString chave = QStringLiteral("35261212345678000195550010000001231000001234");
    for (const char* marca : {"S", "s", "S ", "s "}) {
        SCOPED_TRACE(marca);
        conexao().executar(QStringLiteral("delete from xml_emitidos"));
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into xml_emitidos (dsLancamento, cdPessoa, dsStatus, dsModelo, dtemissao, "
                                "chaveacesso, nrProtocolo, arquivo, dsCartaCorrecao) values ('000123', 10, 'E', '55', "
                                ":D, :C, '135240000000001', '<x/>', :M)"));
        q.param(QStringLiteral("D"), QDateTime(QDate(2024, 6, 3), QTime(10, 0)));
        q.param(QStringLiteral("C"), chave);
        q.param(QStringLiteral("M"), QString::fromLatin1(marca));
        q.execSQL();
        TLinhaDaCarta l;
        l.lancamento = QStringLiteral("000123");
        l.cdPessoa = 10;
        l.dsStatus = QStringLiteral("E");
        l.chave = chave;
        l.protocolo = QStringLiteral("135240000000001");
        l.xml = QStringLiteral("<x/>");
        l.emissao = QDate(2024, 6, 4);
        QString motivo;
        EXPECT_TRUE(gravarLinhaDaCarta(conexao(), l, &motivo)) << motivo.toStdString();
        q.setSQL(QStringLiteral("select count(*) from xml_emitidos where nrProtocolo = '135240000000001'"));
        q.open();
        EXPECT_EQ(q.campo(0).asInteger(), 1);
        q.close();
    }
}

INSTANCIAR_EM_CADA_BANCO(ModeloDeOutroPrograma);

} // namespace arquivo_ModeloDeOutroProgramaTest
