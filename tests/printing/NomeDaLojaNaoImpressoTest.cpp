// The Bematech header prints the shop's name at once, in bold, in a call of
// its own (FormataTX) while the receipt is being put together; the rest of
// the receipt goes in later calls. A printer that refuses the name (0: off,
// no paper) and prints the rest leaves a receipt without the shop's name:
// every Bematech printout with the header tells the operator, as when its
// last part fails. Before, the name's answer was never looked at and the
// receipt was told printed.

#include <gtest/gtest.h>

#include "core/Objetos.h"
#include "payment/FechamentoParcialCaixa.h"
#include "platform/Excecao.h"
#include "printing/ComprovanteCaixa.h"
#include "printing/ComprovanteCancelamento.h"
#include "printing/ComprovanteFechamentoParcial.h"
#include "printing/ComprovanteTroca.h"
#include "tests/printing/ComprovanteTeste.h"

#include <functional>
#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_NomeDaLojaNaoImpressoTest {

namespace {

const QString NOME_DA_LOJA = QStringLiteral("KELV COMERCIO DE ALIMENTOS LTDA");
const QString NAO_FISCAL = QStringLiteral("Ocorreu algum erro ao se comunicar com a Impressora Não Fiscal.\r(");

// The Bematech library that answers 0 for the texts holding `parte` and
// prints the others.
class BematechSemAParte : public BematechComprovante {
public:
    BematechSemAParte(RegistroVendor& r, QString parte) : BematechComprovante(r), parte_(std::move(parte)) {}
    int FormataTX(const QByteArray& t, int a, int b, int c, int d, int e) override {
        const int r = BematechComprovante::FormataTX(t, a, b, c, d, e);
        return !parte_.isEmpty() && fromWindows1252(t).contains(parte_) ? 0 : r;
    }

private:
    QString parte_;
};

class NomeDaLojaNaoImpresso : public ::testing::Test, public ComprovanteBase {
public:
    NomeDaLojaNaoImpresso() {
        principal.modeloImpressora = QStringLiteral("BEMATECH");
        principal.numeroDoCaixaECF = QStringLiteral("01");
        auto i = TItemNF::Novo();
        i->_codigo = QStringLiteral("77");
        i->_descricao = QStringLiteral("Cafe");
        i->_unidade = QStringLiteral("UN");
        i->_quantidade = 2;
        i->_PrecoReal = Currency::deBruto(35 * Currency::ESCALA / 10);
        i->_PrecoRealTotal = Currency::deBruto(7 * Currency::ESCALA);
        i->_imprimeCupomTroca = true;
        itens.Add(std::move(i));
    }
    TLista<TItemNF> itens;
    bool resumoRecusado = false;   // the partial closing's summary went on to its caller as not printed
};

}  // namespace

TEST_F(NomeDaLojaNaoImpresso, CadaComprovanteDaBematechAvisa) {
    const struct {
        const char* comprovante;
        std::function<void(NomeDaLojaNaoImpresso&)> imprimir;
        QString funcao;   // in the box
    } casos[] = {
        {"suprimento",
         [](NomeDaLojaNaoImpresso& t) {
             TComprovanteCaixa(t.imp).impressaoSuprimSangriaAbertura(
                 QStringLiteral("Comprovante de Suprimento"), QStringLiteral("Valor"), QString(),
                 QStringLiteral("000123"), Currency::deBruto(150 * Currency::ESCALA));
         },
         QStringLiteral("FormataTX")},
        {"cupom de troca",
         [](NomeDaLojaNaoImpresso& t) { impressaoCupomTroca(t.imp, QStringLiteral("000400"), &t.itens, false); },
         QStringLiteral("FormataTX")},
        {"cancelamento",
         [](NomeDaLojaNaoImpresso& t) { impressaoCancelamento(t.imp, &t.itens, Currency::deBruto(7 * Currency::ESCALA)); },
         QStringLiteral("FormataTX")},
        {"fechamento parcial",
         [](NomeDaLojaNaoImpresso& t) {
             // The summary not printed goes on to the caller, which keeps it owed.
             TSomasFechamento s;
             s.vendaDinheiro = Currency::deBruto(40 * Currency::ESCALA);
             try {
                 TComprovanteFechamentoParcial(t.imp).imprimir(s);
             } catch (const Excecao&) {
                 t.resumoRecusado = true;
             }
         },
         QStringLiteral("ImprimeTextoTag")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.comprovante);
        // Contrast: all printed, no box.
        for (const QString& falha : {QString(), NOME_DA_LOJA}) {
            SCOPED_TRACE(falha.isEmpty() ? "tudo impresso" : "nome da loja recusado");
            VendorComprovante vendor;
            BematechSemAParte bematech(vendor.registro, falha);
            resumoRecusado = false;
            ui::RoteiroAtivo roteiro;
            responderPerguntas(roteiro, {{QStringLiteral("Selecione Sim para impressão na impressora de 40 colunas"),
                                          ui::Resposta::Sim}});
            c.imprimir(*this);
            const QStringList formata = vendor.de(QStringLiteral("FormataTX"));
            ASSERT_GE(formata.size(), 2);
            EXPECT_TRUE(formata[0].contains(NOME_DA_LOJA)) << S(formata[0]);   // the name first, on its own
            EXPECT_TRUE(formata[0].endsWith(QStringLiteral(", 2, 0, 0, 0, 1)"))) << S(formata[0]);
            QStringList avisos;
            for (const ui::Mensagem& m : roteiro.mostradas())
                if (m.icone != ui::Icone::Pergunta) avisos << m.texto;
            if (falha.isEmpty())
                EXPECT_EQ(avisos, QStringList());
            else
                EXPECT_EQ(avisos, QStringList(NAO_FISCAL + c.funcao + QLatin1Char(')')));
            if (c.funcao == QLatin1String("ImprimeTextoTag")) { EXPECT_EQ(resumoRecusado, !falha.isEmpty()); }
            // The rest of the receipt still goes, and the paper is cut.
            EXPECT_EQ(vendor.de(QStringLiteral("AcionaGuilhotina")), QStringList{QStringLiteral("AcionaGuilhotina(1)")});
        }
    }
}

// The answer of a name that failed belongs to its own receipt: the receipt
// printed after it, with its own name printed, is told nothing.
TEST_F(NomeDaLojaNaoImpresso, AFalhaDoNomeNaoPassaAoComprovanteSeguinte) {
    VendorComprovante vendor;
    auto bematech = std::make_unique<BematechSemAParte>(vendor.registro, NOME_DA_LOJA);
    ui::RoteiroAtivo roteiro;
    impressaoCancelamento(imp, &itens, Currency::deBruto(7 * Currency::ESCALA));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    bematech.reset();   // the library of the next receipt prints everything
    bematech = std::make_unique<BematechSemAParte>(vendor.registro, QString());
    impressaoCancelamento(imp, &itens, Currency::deBruto(7 * Currency::ESCALA));
    EXPECT_EQ(roteiro.mostradas().size(), 1u);
}

} // namespace arquivo_NomeDaLojaNaoImpressoTest
