// An instalment paid off in parts at the till, and what the customer's
// financial look-up («Consultar Financeiro») shows of it afterwards, against
// the settlement receipt's balance and the sale's credit check, on SQLite and
// PostgreSQL.

#include <gtest/gtest.h>

#include "customers/BaixaParcelas.h"
#include "customers/ConsultaCredito.h"
#include "payment/SituacaoFinanceira.h"
#include "platform/db/Query.h"
#include "tests/customers/ReceberFixture.h"
#include "tests/fixtures/TextoNasFalhas.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ParcelaPagaEmPartesNaConsultaTest {

namespace {

class ParcelaPagaEmPartesNaConsulta : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        receber::criarCliente(modulo());
        receber::criarLancamento(modulo(), QStringLiteral("000200"), QStringLiteral("F"), receber::dia(2024, 1, 8));
        // A launch kind the settlement lists (a sale's).
        executar(QStringLiteral("insert into TpLancto (cdTipo, dsModelo, dsStatus) values (91, '55', 'C')"));
        executar(QStringLiteral("update Lancto set cdTipo = 91 where dsLancamento = '000200'"));
    }

    // The settlement of `valor` in cash over the customer's open instalments,
    // none ticked, as the settlement form stores it.
    void baixar(const char* valor) {
        TDadosBaixa d;
        d.cdPessoa = 51;
        d.dataBaixa = d.dataNegocio = receber::HOJE;
        d.parcelas = lerParcelasAbertas(modulo().conexao(), 51, QString(), false);
        d.valorBaixa = d.recebido.dinheiro = *Currency::deTexto(QString::fromLatin1(valor));
        d.operador = 5;
        d.turno = 1;
        d.caixa = 1;
        TBaixaParcelas baixa(modulo().conexao());
        ASSERT_NO_THROW(baixa.gravar(d)) << valor;
    }
};

// 1,00 due on 08/02/2024, paid 0,06, 0,57 and 0,37 on three days. The last
// settlement closes it (dtPagamento): nothing is open nor late. The look-up
// kept it in «Limite de crédito» and «Em atraso» as an open instalment of
// R$ 0,00 on SQLite, whose columns add in binary (0,06 + 0,57 + 0,37 is a
// hair below 1), while the settlement receipt's balance and the credit check
// already round the balance before they compare it.
TEST_P(ParcelaPagaEmPartesNaConsulta, ParcelaQuitadaEmTresPartesNaoFicaAberta) {
    receber::criarParcela(modulo(), QStringLiteral("000200"), QStringLiteral("F"), 1, QStringLiteral("000200-1/1"), 1,
                          receber::dia(2024, 2, 8));
    for (const char* parte : {"0,06", "0,57", "0,37"}) {
        baixar(parte);
        if (HasFatalFailure()) return;
    }
    db::Query q(modulo().conexao());
    q.setSQL(QStringLiteral("select count(*) from Parcela where dsLancamento = '000200' and dtPagamento is not null"));
    q.open();
    ASSERT_EQ(q.campo(0).asInteger(), 1) << "the last part settles the instalment";
    q.close();

    const TListaCredito limite = listarCredito(modulo().conexao(), 51, OpcaoCredito::LimiteCredito, receber::HOJE, 0);
    const TListaCredito atraso = listarCredito(modulo().conexao(), 51, OpcaoCredito::EmAtraso, receber::HOJE, 0);
    EXPECT_TRUE(limite.linhas.isEmpty()) << limite.linhas.value(0).value(3).toString().toStdString();
    EXPECT_TRUE(atraso.linhas.isEmpty()) << atraso.linhas.value(0).value(3).toString().toStdString();
    EXPECT_EQ(limite.total.formatar(2), QStringLiteral("0,00"));
    const TTotaisPeriodo t = calcularTotaisPeriodo(modulo().conexao(), 51, 3, receber::HOJE, 0);
    EXPECT_EQ(t.receber.formatar(2), QStringLiteral("0,00"));
    EXPECT_EQ(t.atraso.formatar(2), QStringLiteral("0,00"));
    const TFigurasFinanceiras f = TSituacaoFinanceira(modulo().conexao()).lerFiguras(51, receber::HOJE, 0);
    EXPECT_EQ(f.aVencer.formatar(2), QStringLiteral("0,00"));
    EXPECT_TRUE(lerParcelasAbertas(modulo().conexao(), 51, QString(), false).empty());
}

} // namespace

INSTANCIAR_EM_CADA_BANCO(ParcelaPagaEmPartesNaConsulta);

} // namespace arquivo_ParcelaPagaEmPartesNaConsultaTest
