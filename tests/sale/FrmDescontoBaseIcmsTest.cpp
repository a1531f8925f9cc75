// The ICMS-base discount dialog of CST x20 items, driven through its list.

#include "tests/sale/CenarioItem.h"

#include "platform/ui/Mensagem.h"
#include "fiscal/FrmDescontoBaseIcms.h"
#include "fiscal/item/ImpostosItem.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmDescontoBaseIcmsTest {

namespace {

// Fixture for the tests below: montar() builds a four-item NF-e with a discount, used both to
// drive the dialog and to call the click handler that can refuse to open it.
class DescontoNaBaseDoIcms : public TesteDeItem {
protected:
    // Two items with CST 020 (one of origin 1) and one 000, with 10 % off.
    void montar() {
        c().nfe();
        c().destinatario(QStringLiteral("SP"));
        TLinhaProduto a = produtoDeTeste(1, QStringLiteral("020"));
        a.reducaoICMS = 20;
        TLinhaProduto b = produtoDeTeste(2, QStringLiteral("120"));
        TLinhaProduto s = produtoDeTeste(3, QStringLiteral("020"));
        // Flagged S, this item must stay out of the dialog although its CST is 020: the list test
        // expects 2 rows from 4 items.
        s.dsflag = QStringLiteral("S");
        // ASSERT_TRUE compiles only in a function returning void, so montar() cannot return a
        // value while it checks here.
        for (const TLinhaProduto& p : {a, b, s, produtoDeTeste(4)})
            ASSERT_TRUE(c().construir(p, QStringLiteral("1"), QStringLiteral("100,00"), QStringLiteral("5102"), nullptr, true));
        c().venda.totaisNF = TImpostosNF::Novo();
        // The rate goes both into the totals and, as text, into the screen's discount option; the
        // two have to agree.
        c().venda.totaisNF->_pDesconto = 10;
        c().opcoes.EdtDesconto = QStringLiteral("10,00");
        // The items were built before the discount was set, so they are recalculated last: 100,00
        // less 10 % is 90,00, and the first item's 20 % reduction leaves a base of 72,00.
        TImpostosItem(*c().ctx).recalcularPrecoUnitarioItens();
    }
};

TEST_P(DescontoNaBaseDoIcms, MarcarTiraODescontoDaBaseEDesmarcarDevolve) {
    montar();
    TItemNF& a = *c().venda.listaDeItensNF->Items(0);
    EXPECT_DOUBLE_EQ(a._vBC_ICMS.paraDouble(), 72);  // 90,00 less 20 %
    TfrmGerenciarDescontoICMS dialogo(*c().ctx);
    ASSERT_EQ(dialogo.chklstbxProdutos->count(), 2);  // goods with CST x20 only
    EXPECT_EQ(dialogo.chklstbxProdutos->item(0)->text(), QStringLiteral("001 | 1 | PRODUTO 1"));
    EXPECT_EQ(dialogo.chklstbxProdutos->item(1)->text(), QStringLiteral("002 | 2 | PRODUTO 2"));
    dialogo.show();
    dialogo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
    QListWidget* lista = dialogo.chklstbxProdutos;
    lista->setCurrentRow(0);
    lista->setFocus();
    // Space toggles the current row of the focused list, hence the active window, the row and the
    // focus set beforehand.
    QTest::keyClick(lista, Qt::Key_Space);
    EXPECT_EQ(lista->item(0)->checkState(), Qt::Checked);
    // Checked, the base starts from the full 100,00 again: less 20 % it is 80, and 18 % of that is
    // 14,40.
    EXPECT_DOUBLE_EQ(a._vBC_ICMS.paraDouble(), 80);
    EXPECT_DOUBLE_EQ(a._vICMS.paraDouble(), 14.40);
    // items 72 + 90 + 90 become 80 + 90 + 90
    EXPECT_EQ(c().venda.totaisNF->_vBcIcmsProdutos.formatar(2), QStringLiteral("260,00"));
    EXPECT_EQ(c().tela.campos.value(CampoTela::EdtBaseCalculoICMS), QStringLiteral("260,00"));
    EXPECT_EQ(c().tela.campos.value(CampoTela::EdtValorIcms), QStringLiteral("46,80"));
    QTest::keyClick(lista, Qt::Key_Space);
    // Unchecking must restore the first values exactly: 72 x 18 % = 12,96, and the note's base is
    // back to 72 + 90 + 90 = 252.
    EXPECT_DOUBLE_EQ(a._vBC_ICMS.paraDouble(), 72);
    EXPECT_DOUBLE_EQ(a._vICMS.paraDouble(), 12.96);
    EXPECT_EQ(c().tela.campos.value(CampoTela::EdtBaseCalculoICMS), QStringLiteral("252,00"));
    QTest::keyClick(lista, Qt::Key_F12);
    EXPECT_FALSE(dialogo.isVisible());
}

TEST_P(DescontoNaBaseDoIcms, RecusasAntesDeAbrir) {
    ui::RoteiroAtivo roteiro;
    montar();
    c().simples();
    GerenciardescontoICMSCSTx201Click(*c().ctx);
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("Este procedimento só está disponível para empresas com regime digerente do Simples."));
    // Leaves the Simples refusal behind so that the next check is reached; the x20 items are still
    // there, so the zero discount alone causes the second message.
    c().config.vTipoEmpresa = QStringLiteral("N");
    c().opcoes.EdtDesconto = QStringLiteral("0,00");
    GerenciardescontoICMSCSTx201Click(*c().ctx);
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("Não existem itens com CST de icms x20 nesta nota fiscal, ou desconto desta nota é igual a 0 "
                             "(zero)."));
    EXPECT_EQ(roteiro.mostradas().back().titulo, QStringLiteral("Aviso"));
}

TEST_P(DescontoNaBaseDoIcms, SemItensX20) {
    ui::RoteiroAtivo roteiro;
    c().nfe();
    c().destinatario(QStringLiteral("SP"));
    ASSERT_TRUE(c().construir(produtoDeTeste(1), QStringLiteral("1"), QStringLiteral("10,00")));
    // With a discount other than zero, the refusal can come only from the lack of x20 items, and
    // its text does not mention the discount.
    c().opcoes.EdtDesconto = QStringLiteral("5,00");
    GerenciardescontoICMSCSTx201Click(*c().ctx);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Não existem itens com CST de icms x20 nesta nota fiscal."));
}

INSTANCIAR_EM_CADA_BANCO(DescontoNaBaseDoIcms);

} // namespace

} // namespace arquivo_FrmDescontoBaseIcmsTest
