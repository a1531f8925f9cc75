// The batch form (the real form, offscreen, driven by keys): the batch
// quantity typed and left (Tab) is written with the places of the till's
// quantities, rounded on the digits typed with halves away from zero — as
// the quantity box and the NF-e tab round the item's own quantity — so a
// batch typed at the item's tie covers the item.

#include <gtest/gtest.h>

#include "tests/fixtures/TextoNasFalhas.h"
#include "core/Objetos.h"
#include "platform/ui/Mensagem.h"
#include "sale/dialogs/FrmSelecionarLote.h"
#include "sale/items/LoteValidade.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_QuantidadeDoLoteNoEmpateTest {

namespace {

struct CasoLote {
    const char* digitado;     // typed in the batch quantity, then Tab
    const char* mostrado;     // the field afterwards (two places: no sale screen)
    const char* quantidadeItem;
    const char* situacao;     // after F5 on the batch
};

class QuantidadeDoLoteNoEmpate : public ::testing::TestWithParam<CasoLote> {
protected:
    ui::RoteiroAtivo roteiro;
};

TEST_P(QuantidadeDoLoteNoEmpate, SaidaDoCampoArredondaNosAlgarismosDigitados) {
    const CasoLote& c = GetParam();
    auto item = TItemNF::Novo();
    item->_numeroItem = 1;
    item->_codigo = QStringLiteral("10");
    TFrmSelecionarLote f(item.get(), TContextoLote{});
    f.preencherItem(QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("QUEIJO"), QStringLiteral("KG"),
                    QString::fromUtf8(c.quantidadeItem), QStringLiteral("20,00"));
    f.definirLotes({QStringLiteral("L-A | 10/01/2024 | 10/07/2030 | 5000,00")});
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.cbxLote->setCurrentIndex(0);
    f.EdtQtdLote->setFocus();
    f.EdtQtdLote->selectAll();
    QTest::keyClicks(f.EdtQtdLote, QString::fromUtf8(c.digitado));
    QTest::keyClick(f.EdtQtdLote, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(f.EdtQtdLote->text(), QString::fromUtf8(c.mostrado));
    f.EdtQtdLote->setFocus();
    QTest::keyClick(f.EdtQtdLote, Qt::Key_F5);
    EXPECT_EQ(f.Label10->text(), QString::fromUtf8(c.situacao));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, QuantidadeDoLoteNoEmpate,
    ::testing::Values(
        // Ties below the double nearest them (2,67499…, 1,00499…).
        CasoLote{"2,675", "2,68", "2,68", "Quantidades ok"}, CasoLote{"1,005", "1,01", "1,01", "Quantidades ok"},
        CasoLote{"2.675", "2,68", "2,68", "Quantidades ok"},
        // A tie the double holds exactly; a tie past a thousand.
        CasoLote{"0,125", "0,13", "0,13", "Quantidades ok"},
        CasoLote{"1234,565", "1234,57", "1234,57", "Quantidades ok"},
        // More places than kept, below the tie.
        CasoLote{"2,6749", "2,67", "2,68", "Falta digitar"},
        // Negative, zero and no number: nothing (0,00), the batch not added.
        CasoLote{"-2,675", "0,00", "2,68", "Falta digitar"}, CasoLote{"0", "0,00", "2,68", "Falta digitar"}));

}  // namespace

} // namespace arquivo_QuantidadeDoLoteNoEmpateTest
