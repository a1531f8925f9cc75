// The A4 order report against the order's own rows as another program leaves
// them: every live item is a printed line (its product row gone from the
// catalogue or never there), the printed lines add up to the subtotal, and
// the items come in one order on every engine, a product without a name,
// reference or shelf included. SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "platform/money/Currency.h"
#include "printing/RelPedidos.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QStringList>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PedidoA4ContraLinhasDeOutroProgramaTest {

namespace {

class PedidoA4ContraLinhasDeOutroPrograma : public TesteEmBanco {
protected:
    void produto(int codigo, const QVariant& nome, const QVariant& referencia, const QVariant& prateleira) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Produto (cdProduto, nmProduto, dsReferencia, dsPrateleira, dsUnidade) "
                                "values (:C, :N, :R, :P, 'UN')"));
        q.param(QStringLiteral("C"), codigo);
        for (const auto& [nome_, valor] : {std::pair{"N", nome}, std::pair{"R", referencia}, std::pair{"P", prateleira}}) {
            if (valor.isNull()) q.paramNulo(QString::fromLatin1(nome_));
            else q.param(QString::fromLatin1(nome_), valor.toString());
        }
        q.execSQL();
    }
    // The order 000777 of customer 5 worth `total`, no discount nor surcharge.
    void pedido(const char* total) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, vlValor, vlDesconto, vlAcrescimo) "
                                "values ('000777', 5, 'F', :V, 0, 0)"));
        q.param(QStringLiteral("V"), *Currency::deTexto(QString::fromLatin1(total)));
        q.execSQL();
    }
    void item(int numero, const QVariant& produto, const char* quantidade, const char* preco) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                "vlUnitario, vlUnitario_Bruto) values ('000777', 5, 'F', :I, :P, :Q, :U, :U)"));
        q.param(QStringLiteral("I"), numero);
        if (produto.isNull()) q.paramNulo(QStringLiteral("P"));
        else q.param(QStringLiteral("P"), produto.toInt());
        q.param(QStringLiteral("Q"), QString::fromLatin1(quantidade).toDouble());
        q.param(QStringLiteral("U"), *Currency::deTexto(QString::fromLatin1(preco)));
        q.execSQL();
    }
    rel::Documento relatorio(int ordem) {
        TfrmRelPedidos r(conexao());
        r.vCasasPreco = 2;
        r.vCasasQtd = 3;
        EXPECT_TRUE(r.abrirDados(QStringLiteral("000777"), 5, QStringLiteral("F"), 1, ordem)) << "ordem " << ordem;
        return r.gerar();
    }
};

// An item whose product the back office took out of the catalogue (the
// database keeps no link between them), or written with no product at all,
// is still the order's: the subtotal counts it, so the report prints it.
TEST_P(PedidoA4ContraLinhasDeOutroPrograma, ItemSemLinhaDeProdutoImpressoESomaOSubtotal) {
    produto(201, QStringLiteral("ARROZ"), QStringLiteral("Z1"), QStringLiteral("C"));
    pedido("37,50");
    item(1, 201, "1", "10,00");
    item(2, 999, "2", "5,25");          // product 999 no longer in the catalogue
    item(3, QVariant(), "1", "17,00");  // an item with no product
    const rel::Documento d = relatorio(4);
    EXPECT_EQ(d.textos(QStringLiteral("QreCodigo")).join(QLatin1Char('|')).toStdString(), "201|999|");
    const QStringList linhas = d.textos(QStringLiteral("QreTotal"));
    EXPECT_EQ(linhas.join(QLatin1Char('|')).toStdString(), "10,00|10,50|17,00");
    Currency soma;
    for (const QString& l : linhas) soma += Currency::deTexto(l).value_or(Currency());
    EXPECT_EQ(d.textos(QStringLiteral("QreSubTotal")), QStringList{soma.formatar(2)});
    EXPECT_EQ(d.textos(QStringLiteral("QrlTotalG")), QStringList{QStringLiteral("37,50")});
    EXPECT_EQ(d.textos(QStringLiteral("QRLItens")), QStringList{QStringLiteral("4,00")});
}

// The orders by code, name, reference and shelf with items that have none
// (NULL sorts first on SQLite and last on PostgreSQL): one order on both,
// those items after the others, as the instalments of a launch put an
// instalment without a number (core/PartesParcela), and among themselves as
// entered.
TEST_P(PedidoA4ContraLinhasDeOutroPrograma, OrdemDosItensIgualNosDoisMotoresComTextosNulos) {
    produto(201, QStringLiteral("BANANA"), QStringLiteral("B2"), QStringLiteral("B"));
    produto(202, QVariant(), QVariant(), QVariant());
    produto(203, QStringLiteral("ABACATE"), QStringLiteral("A1"), QStringLiteral("A"));
    pedido("8,00");
    item(1, QVariant(), "1", "2,00");   // no product
    item(2, 201, "1", "1,00");
    item(3, 202, "1", "2,00");          // a product without name, reference or shelf
    item(4, 203, "1", "1,00");
    item(5, 999, "1", "2,00");          // a product no longer in the catalogue
    struct Caso {
        int ordem;
        QStringList codigos;
    } casos[] = {
        {0, {"201", "202", "203", "999", ""}},   // by code
        {1, {"203", "201", "", "202", "999"}},   // by name: ABACATE, BANANA, then none
        {2, {"203", "201", "", "202", "999"}},   // by reference: A1, B2, then none
        {3, {"203", "201", "", "202", "999"}},   // by shelf: A, B, then none
        {4, {"", "201", "202", "203", "999"}},   // as entered
    };
    for (const Caso& c : casos)
        EXPECT_EQ(relatorio(c.ordem).textos(QStringLiteral("QreCodigo")).join(QLatin1Char('|')).toStdString(),
                  c.codigos.join(QLatin1Char('|')).toStdString())
            << "ordem " << c.ordem;
}

INSTANCIAR_EM_CADA_BANCO(PedidoA4ContraLinhasDeOutroPrograma);

}  // namespace

} // namespace arquivo_PedidoA4ContraLinhasDeOutroProgramaTest
