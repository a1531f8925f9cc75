// The radio group of the forms: the index read and set by code, the click
// signal only on a change (as the operator's click), no choice after the
// items are replaced, and the items laid in the asked columns.

#include <gtest/gtest.h>

#include "platform/ui/GrupoOpcoes.h"

#include <QApplication>
#include <QGridLayout>
#include <QRadioButton>
#include <QTest>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_GrupoOpcoesTest {

namespace {

TEST(GrupoOpcoes, IndiceSinalETrocaDeItens) {
    TGrupoOpcoes g(QStringLiteral("Listar"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    int cliques = 0;
    QObject::connect(&g, &TGrupoOpcoes::clicado, [&] { ++cliques; });
    EXPECT_EQ(g.itemIndex(), -1);
    EXPECT_EQ(g.quantidade(), 3);

    struct Passo {
        const char* nome;
        int indice;       // set by code
        int esperado;     // itemIndex afterwards
        int cliquesDepois;
    } passos[] = {
        {"primeira escolha", 0, 0, 1},
        {"a mesma de novo", 0, 0, 1},
        {"outra", 2, 2, 2},
        {"fora da lista desmarca", 7, -1, 2},
        {"nenhuma de novo", -1, -1, 2},
        {"depois de nenhuma", 1, 1, 3},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        g.setItemIndex(p.indice);
        EXPECT_EQ(g.itemIndex(), p.esperado);
        EXPECT_EQ(cliques, p.cliquesDepois);
    }

    // The operator's click.
    g.show();
    QTest::mouseClick(g.botao(0), Qt::LeftButton);
    EXPECT_EQ(g.itemIndex(), 0);
    EXPECT_EQ(cliques, 4);

    // New items: none chosen, no signal; the first choice signals again.
    g.definirItens({QStringLiteral("Lançamento"), QStringLiteral("Cliente")});
    EXPECT_EQ(g.itens(), (QStringList{QStringLiteral("Lançamento"), QStringLiteral("Cliente")}));
    EXPECT_EQ(g.itemIndex(), -1);
    EXPECT_EQ(g.botao(2), nullptr);
    EXPECT_EQ(cliques, 4);
    g.setItemIndex(0);
    EXPECT_EQ(g.itemIndex(), 0);
    EXPECT_EQ(cliques, 5);
    QTest::mouseClick(g.botao(1), Qt::LeftButton);
    EXPECT_EQ(g.itemIndex(), 1);
    EXPECT_EQ(cliques, 6);
}

TEST(GrupoOpcoes, ItensNasColunasPedidas) {
    for (int colunas : {1, 2, 3}) {
        SCOPED_TRACE(colunas);
        TGrupoOpcoes g(QStringLiteral("Pessoa"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                                  QStringLiteral("4")},
                       nullptr, colunas);
        auto* grade = qobject_cast<QGridLayout*>(g.layout());
        ASSERT_TRUE(grade);
        for (int i = 0; i < 4; ++i) {
            const int k = grade->indexOf(g.botao(i));
            ASSERT_GE(k, 0);
            int linha = 0, coluna = 0, altura = 0, largura = 0;
            grade->getItemPosition(k, &linha, &coluna, &altura, &largura);
            EXPECT_EQ(linha, i / colunas);
            EXPECT_EQ(coluna, i % colunas);
        }
        g.definirItens({QStringLiteral("x")});
        EXPECT_EQ(grade->count(), 1);
    }
}

} // namespace

} // namespace arquivo_GrupoOpcoesTest
