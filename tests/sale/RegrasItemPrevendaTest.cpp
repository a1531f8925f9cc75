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
