// The sale grid's own cell painting: quantity, price and total flush right
// two pixels from the cell's edge, the other columns at the left, the
// selected line on the highlight colour, and a text kept from an earlier
// painting drawn at the grid's new size after its font changes.

#include <gtest/gtest.h>

#include "sale/screen/DelegadoGradeItens.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTableWidget>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_DelegadoGradeItensTest {

namespace {

class DelegadoGradeItens : public ::testing::Test {
protected:
    void SetUp() override {
        grade.setColumnCount(10);
        grade.setRowCount(3);
        grade.horizontalHeader()->hide();
        grade.verticalHeader()->hide();
        grade.setSelectionBehavior(QAbstractItemView::SelectRows);
        for (int c = 0; c < 10; ++c) grade.setColumnWidth(c, 90);
        grade.setItemDelegate(new TDelegadoGradeItens({4, 5, 6}, &grade));
        grade.resize(960, 120);
        for (int c = 0; c < 10; ++c) grade.setItem(0, c, new QTableWidgetItem(QStringLiteral("Título")));
        grade.setItem(1, 2, new QTableWidgetItem(QStringLiteral("ARROZ")));
        grade.setItem(1, 5, new QTableWidgetItem(QStringLiteral("12,34")));
        grade.show();
        QApplication::processEvents();
    }

    // The first and last columns inside the cell (its grid lines left out)
    // holding a pixel of another colour than `fundo`; -1 when none.
    std::pair<int, int> colunasComTexto(int linha, int coluna, const QColor& fundo) {
        const QImage imagem = grade.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect celula = grade.visualRect(grade.model()->index(linha, coluna)).adjusted(1, 1, -2, -2);
        int primeira = -1, ultima = -1;
        for (int x = celula.left(); x <= celula.right(); ++x)
            for (int y = celula.top(); y <= celula.bottom(); ++y)
                if (imagem.pixelColor(x, y) != fundo) {
                    if (primeira < 0) primeira = x;
                    ultima = x;
                    break;
                }
        return {primeira - grade.visualRect(grade.model()->index(linha, coluna)).left(),
                ultima >= 0 ? grade.visualRect(grade.model()->index(linha, coluna)).right() - ultima : -1};
    }

    QColor base() const { return grade.palette().color(QPalette::Active, QPalette::Base); }

    QTableWidget grade;
};

} // namespace

TEST_F(DelegadoGradeItens, ValoresADireitaEDescricaoAEsquerda) {
    const auto [inicioPreco, folgaPreco] = colunasComTexto(1, 5, base());
    ASSERT_GE(inicioPreco, 0) << "o preço não foi desenhado";
    // Two pixels from the right edge, the glyph's own side bearing aside.
    EXPECT_GE(folgaPreco, 2);
    EXPECT_LE(folgaPreco, 4);
    EXPECT_GT(inicioPreco, 40) << "um valor curto fica à direita";

    const auto [inicioDescricao, folgaDescricao] = colunasComTexto(1, 2, base());
    EXPECT_GE(inicioDescricao, 3);
    EXPECT_LE(inicioDescricao, 5);
    EXPECT_GT(folgaDescricao, 20);
}

TEST_F(DelegadoGradeItens, LinhaSelecionadaNaCorDeDestaque) {
    grade.selectRow(1);
    QApplication::processEvents();
    const QImage imagem = grade.viewport()->grab().toImage();
    const QRect preco = grade.visualRect(grade.model()->index(1, 5));
    // The left part of the price cell holds no text: only the fill.
    const QColor destaque = grade.palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(imagem.pixelColor(preco.left() + 5, preco.center().y()), destaque);
    const auto [inicio, folga] = colunasComTexto(1, 5, destaque);
    EXPECT_GE(folga, 2) << "o texto continua à direita na linha selecionada";
    EXPECT_LE(folga, 4);
    EXPECT_GT(inicio, 0);
}

TEST_F(DelegadoGradeItens, FonteNovaRedesenhaOTextoGuardadoNoNovoTamanho) {
    const auto [inicioAntes, folgaAntes] = colunasComTexto(1, 5, base());
    QFont maior = grade.font();
    maior.setPointSize(maior.pointSize() * 2);
    grade.setFont(maior);
    // The first painting in the new font is the one looked at.
    const auto [inicioDepois, folgaDepois] = colunasComTexto(1, 5, base());
    EXPECT_LT(inicioDepois, inicioAntes - 10) << "o texto guardado não acompanhou a fonte nova";
    EXPECT_GE(folgaDepois, 2);
    EXPECT_LE(folgaDepois, 5);
    (void)folgaAntes;
}

} // namespace arquivo_DelegadoGradeItensTest
