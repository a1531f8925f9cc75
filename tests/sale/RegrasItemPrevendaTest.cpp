// The unit, quantity and commission rules of a pre-sale item brought into
// the document: the sale tab keeps the product's unit and the typed
// quantity; off it the installations of UnidadeConvertidaDaPrevenda take
// the pre-sale's unit and converted quantity, and a distributor (or an
// installation with a commission per item) is proposed the group's rate on
// a sales note only.

#include <gtest/gtest.h>

#include "core/PerfilInstalacao.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "sale/imports/RegrasItemPrevenda.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_RegrasItemPrevendaTest {

namespace {

QString formatar(double q) { return QString::number(q, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(',')); }

TEST(RegrasItemPrevenda, UnidadeEQuantidade) {
    struct Caso {
        const char* nome;
        bool abaVenda;
        bool convertida;
        const char* metragem;
        double qtd, fator;
        const char* unidade;
        const char* quantidade;
    } casos[] = {
        {"aba de venda com a chave", true, true, "m2", 2, 1.5, "UN", "2,000"},
        {"aba NF-e sem a chave", false, false, "m2", 2, 1.5, "UN", "2,000"},
        {"aba NF-e com a chave", false, true, "m2", 2, 1.5, "M2", "3,000"},
        {"fator zero: a quantidade digitada", false, true, "cx", 2, 0, "CX", "2,000"},
        {"sem unidade na pré-venda", false, true, "", 4, 0.25, "", "1,000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const TUnidadeQuantidadePrevenda r =
            unidadeEQuantidadeDaPrevenda(c.abaVenda, c.convertida, QStringLiteral("UN"), formatar(c.qtd),
                                         QString::fromLatin1(c.metragem), c.qtd, c.fator, formatar);
        EXPECT_EQ(r.unidade, QString::fromLatin1(c.unidade));
        EXPECT_EQ(r.quantidade, QString::fromLatin1(c.quantidade));
    }
}

TEST(RegrasItemPrevenda, PropostaDaComissaoDoGrupo) {
    struct Caso {
        const char* nome;
        bool abaVenda;
        const char* atividade;
        bool porItem;
        int natureza;
        bool propoe;
    } casos[] = {
        {"distribuidora, nota de venda", false, "D", false, 0, true},
        {"comissão por item, nota de venda", false, "1", true, 0, true},
        {"distribuidora, outra natureza", false, "D", false, 1, false},
        {"outra atividade", false, "1", false, 0, false},
        {"aba de venda", true, "D", true, 0, false},
        {"atividade em minúscula não é a distribuidora", false, "d", false, 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(propoeComissaoDoGrupoNaPrevenda(c.abaVenda, QString::fromLatin1(c.atividade), c.porItem, c.natureza),
                  c.propoe);
    }
}

// The price and discount flag a pre-sale row enters the sale with. An O.S.
// row's price is vlDesconto less valorDesconto over the quantity, worked out
// on the exact decimal and rounded once to four places with halves away
// from zero (0,99985 is 0,9999, never the even 0,9998).
TEST(RegrasItemPrevenda, PrecoEDescontoDaLinha) {
    const auto R = [](const char* t) { return *Currency::deTexto(QString::fromLatin1(t)); };
    struct Caso {
        const char* nome;
        bool os, osComDescontoItens, dado, doItem, promocao;
        double qtd;
        const char* preco;
        const char* cheio;
        const char* valorDesconto;
        std::optional<bool> descontoItem;
        const char* precoEsperado;
        bool comDesconto;
        const char* descontoEsperado;
        bool semColuna;
    } casos[] = {
        {"pré-venda ao preço cobrado", false, false, false, false, false, 2, "9.5", "10", "0", true, "9,5000", false, "0,0000", false},
        {"preço cheio com desconto do item", false, false, false, true, false, 1, "10", "12", "0", true, "12,0000", true, "2,0000", false},
        {"preço cheio sem a marca, mais barato", false, false, false, true, false, 1, "10", "12", "0", false, "12,0000", true, "2,0000", false},
        {"preço cheio igual, sem a marca", false, false, true, false, false, 1, "5", "5", "0", false, "5,0000", false, "0,0000", false},
        {"produto em promoção perde a marca", false, false, true, false, true, 1, "5", "5", "0", true, "5,0000", false, "0,0000", false},
        {"sem a coluna descontoItem", false, false, true, false, false, 1, "5", "5", "0", std::nullopt, "5,0000", false, "0,0000", true},
        {"O.S. com empate no preço", true, false, false, false, false, 2, "0", "1", "0.0003", false, "0,9999", true, "0,0000", false},
        {"O.S. com empate sobre 2,675", true, false, false, false, false, 2, "0", "2.675", "0.0001", false, "2,6750", true, "0,0000", false},
        {"O.S. de preço negativo com empate", true, false, false, false, false, 2, "0", "-1", "0.0003", false, "-1,0002", true, "0,0000", false},
        {"O.S. sem desconto", true, false, false, false, false, 3, "0", "1.005", "0", false, "1,0050", false, "0,0000", false},
        {"O.S. com descontos nos itens", true, true, false, false, false, 2, "0", "1", "0.0003", false, "1,0000", true, "0,0000", false},
        {"O.S. de quantidade zero", true, false, false, false, false, 0, "0", "1", "0.5", false, "1,0000", true, "0,0000", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TLinhaItemPrevenda l;
        l.nrQtd = c.qtd;
        l.vlPreco = R(c.preco);
        l.vlDesconto = R(c.cheio);
        l.valorDesconto = R(c.valorDesconto);
        l.descontoItem = c.descontoItem;
        const TPrecoItemPrevenda p =
            precoDoItemDaPrevenda(l, c.os, c.osComDescontoItens, c.dado, c.doItem, [&c] { return c.promocao; });
        EXPECT_EQ(p.preco.formatar(4), QString::fromUtf8(c.precoEsperado));
        EXPECT_EQ(p.comDesconto, c.comDesconto);
        EXPECT_EQ(p.valorDesconto.formatar(4), QString::fromUtf8(c.descontoEsperado));
        EXPECT_EQ(p.semColunaDescontoItem, c.semColuna);
    }
}

// The switches behind both rules, from the installation profile.
TEST(RegrasItemPrevenda, ChavesDoPerfil) {
    const ConfiguracaoPerfil padrao;
    for (const auto& [perfil, unidade, comissao] :
         {std::tuple{"QUPA", true, false}, std::tuple{"zukope", true, false}, std::tuple{"KQ", false, true},
          std::tuple{"BREXU", false, false}}) {
        SCOPED_TRACE(perfil);
        const PerfilInstalacao p = calcularPerfilInstalacao(QString::fromLatin1(perfil), QString(), padrao);
        EXPECT_EQ(p.unidadeConvertidaDaPrevenda, unidade);
        EXPECT_EQ(p.comissaoPorItem, comissao);
    }
}

} // namespace

} // namespace arquivo_RegrasItemPrevendaTest
