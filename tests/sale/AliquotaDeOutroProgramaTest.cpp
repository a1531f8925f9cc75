// A product whose tax-rate code another program wrote in lower case or with
// trailing blanks ("t18", "T18  ") is the same rate as "T18": the product
// line carries its flag and its rate, and item entry builds a good that
// moves stock, not a service with 0 % (on each engine).

#include "tests/sale/CenarioItem.h"
#include "tests/fixtures/TextoNasFalhas.h"

#include "fiscal/item/ContextoItem.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace arquivo_AliquotaDeOutroProgramaTest {

namespace {

class AliquotaDeOutroPrograma : public TesteDeItem {};

TEST_P(AliquotaDeOutroPrograma, CodigoComCaixaOuBrancosAchaAAliquota) {
    for (const char* codigo : {"T18", "t18", "T18  ", "t18 "}) {
        SCOPED_TRACE(codigo);
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("update Produto set dsCodTributacao = :C, dsSituacaoTributaria = '000' "
                                "where cdProduto = 1"));
        q.param(QStringLiteral("C"), QString::fromLatin1(codigo));
        q.execSQL();
        TLinhaProduto p;
        ASSERT_TRUE(lerLinhaProduto(modulo().conexao(), 1, p));
        EXPECT_EQ(p.dsflag, QStringLiteral("C"));
        EXPECT_EQ(p.aliquotaICMS_ISSQN, 18);
        ASSERT_TRUE(c().construir(p, QStringLiteral("1"), QStringLiteral("10,00")));
        EXPECT_TRUE(c().ultimo()._isProduto);
        EXPECT_TRUE(c().ultimo()._alterarEstoque);
    }
}

INSTANCIAR_EM_CADA_BANCO(AliquotaDeOutroPrograma);

} // namespace

} // namespace arquivo_AliquotaDeOutroProgramaTest
