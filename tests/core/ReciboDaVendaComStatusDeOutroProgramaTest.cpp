#include <gtest/gtest.h>

#include "core/HistoricosCaixa.h"
#include "core/ReciboDaVenda.h"
#include "platform/db/Query.h"
#include "tests/fixtures/BancoDeTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ReciboDaVendaComStatusDeOutroProgramaTest {

// The receipt of a sale is read from its till rows by the sale's status as
// the screen has it («F»). Another program may have rewritten the rows' status
// 'f' or 'F ': the receipt is still the sale's; the rows of another status
// (a card receivable 'B') are not.

namespace {
class ReciboDaVendaComStatusDeOutroPrograma : public TesteEmBanco {};
} // namespace

TEST_P(ReciboDaVendaComStatusDeOutroPrograma, ReciboAchadoPeloStatusDaTela) {
    const struct {
        const char* statusDasLinhas;
        int recibo;
    } casos[] = {{"F", 7}, {"f", 7}, {"F ", 7}, {"f ", 7}, {"B", 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.statusDasLinhas);
        conexao().executar(QStringLiteral("delete from Caixa"));
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, vlValor, dsExtenso, dsCaixa, "
                                "nrRecibo) values ('000321', 15, :S, 50, 'DINHEIRO', :C, 7)"));
        q.param(QStringLiteral("S"), QString::fromLatin1(c.statusDasLinhas));
        q.param(QStringLiteral("C"), caixaVendaDeProdutos());
        q.execSQL();
        q.setSQL(sqlRecibosDaVenda(true));
        ligarRecibosDaVenda(q, 15, QStringLiteral("F"), QStringLiteral("000321"));
        q.open();
        EXPECT_EQ(q.eof() ? 0 : q.campo(0).asInteger(), c.recibo);
        q.close();
    }
}

INSTANCIAR_EM_CADA_BANCO(ReciboDaVendaComStatusDeOutroPrograma);

} // namespace arquivo_ReciboDaVendaComStatusDeOutroProgramaTest
