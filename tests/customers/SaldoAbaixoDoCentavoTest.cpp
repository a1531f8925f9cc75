// An instalment whose balance is a fraction of a cent (another program wrote
// it with four places), and the figures that tell what the customer owes:
// the financial look-up («Consultar Financeiro»: the lists and the period's
// «a receber» and «em atraso») and the sale's credit check, on SQLite and
// PostgreSQL. What is owed is the balance at the cent, as the settlement
// reads and charges it.

#include <gtest/gtest.h>

#include "customers/BaixaParcelas.h"
#include "customers/ConsultaCredito.h"
#include "customers/JurosParcelas.h"
#include "payment/SituacaoFinanceira.h"
#include "platform/db/Query.h"
#include "tests/customers/ReceberFixture.h"
#include "tests/fixtures/TextoNasFalhas.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_SaldoAbaixoDoCentavoTest {

namespace {

class SaldoAbaixoDoCentavo : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        receber::criarCliente(modulo());
        receber::criarLancamento(modulo(), QStringLiteral("000200"), QStringLiteral("F"), receber::dia(2024, 1, 8));
        executar(QStringLiteral("insert into TpLancto (cdTipo, dsModelo, dsStatus) values (91, '55', 'C')"));
        executar(QStringLiteral("update Lancto set cdTipo = 91 where dsLancamento = '000200'"));
        // Sales are refused to a customer in arrears.
        executar(QStringLiteral("delete from Configuracao"));
        executar(QStringLiteral("insert into Configuracao (cdConfiguracao, dsbloqatrazo, dsbloqlimite, dschequedev, "
                                "CAMPO_16) values (1, 'S', 'N', 'N', 0)"));
    }

    // The settlement of `valor` in cash over the customer's open instalments,
    // as the settlement form stores it.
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

    // What each figure says of the customer: the lines of the two lists, the
    // period's two sums, the credit check's two sums and whether a sale of
    // 10,00 on credit is let through.
    QStringList figuras() {
        db::Conexao& c = modulo().conexao();
        const TListaCredito limite = listarCredito(c, 51, OpcaoCredito::LimiteCredito, receber::HOJE, 0);
        const TListaCredito atraso = listarCredito(c, 51, OpcaoCredito::EmAtraso, receber::HOJE, 0);
        const TTotaisPeriodo t = calcularTotaisPeriodo(c, 51, 3, receber::HOJE, 0);
        TSituacaoFinanceira situacao(c);
        TVerificacaoFinanceira v;
        v.valorAFaturar = Currency::deDouble(10);
        v.cdPessoa = 51;
        v.dataServidor = receber::HOJE;
        v.diasBloqueio = 0;
        const bool livre = situacao.semRestricoes(v);
        const TFigurasFinanceiras& f = situacao.figuras();
        return {QStringLiteral("limite %1 linha(s)").arg(limite.linhas.size()),
                QStringLiteral("atraso %1 linha(s)").arg(atraso.linhas.size()),
                QStringLiteral("a receber ") + t.receber.formatar(2), QStringLiteral("em atraso ") + t.atraso.formatar(2),
                QStringLiteral("liberação: a vencer ") + f.aVencer.formatar(4) + QStringLiteral(", em atraso ") +
                    f.emAtraso.formatar(4),
                livre ? QStringLiteral("venda liberada") : QStringLiteral("venda recusada")};
    }
};

// 10,004 due a month ago and settled at the till by its 10,00 (the balance at
// the cent settles it: dtPagamento written, 0,004 left in the columns); 0,004
// due a month ago, never settled (nothing the till can charge: the settlement
// does not list it). Neither is owed: no line, no sum, the sale goes through.
// Half a cent is a cent owed (0,005 is 0,01): it stays open and late.
TEST_P(SaldoAbaixoDoCentavo, FracaoDeCentavoNaoEDividaNemAtraso) {
    const struct {
        const char* nome;
        double valor;
        const char* baixa;   // null: not settled
        QStringList esperado;
    } casos[] = {
        {"10,004 quitada por 10,00", 10.004, "10,00",
         {"limite 0 linha(s)", "atraso 0 linha(s)", "a receber 0,00", "em atraso 0,00",
          "liberação: a vencer 0,0000, em atraso 0,0000", "venda liberada"}},
        {"0,004 nunca baixada", 0.004, nullptr,
         {"limite 0 linha(s)", "atraso 0 linha(s)", "a receber 0,00", "em atraso 0,00",
          "liberação: a vencer 0,0000, em atraso 0,0000", "venda liberada"}},
        {"0,005 em aberto", 0.005, nullptr,
         {"limite 1 linha(s)", "atraso 1 linha(s)", "a receber 0,01", "em atraso 0,01",
          "liberação: a vencer 0,0100, em atraso 0,0100", "venda recusada"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("delete from Parcela"));
        receber::criarParcela(modulo(), QStringLiteral("000200"), QStringLiteral("F"), 1, QStringLiteral("000200-1/1"),
                              caso.valor, receber::dia(2024, 2, 8));
        if (caso.baixa) {
            baixar(caso.baixa);
            if (HasFatalFailure()) return;
        }
        const QStringList f = figuras();
        EXPECT_EQ(f, caso.esperado) << f.join(QStringLiteral(" | ")).toStdString();
    }
}


// The interest list (and its simulation report) lists the late instalments
// that still owe a cent: 0,004 is none, 0,005 is 0,01.
TEST_P(SaldoAbaixoDoCentavo, ListaDeJurosSoDoQueAindaDeveUmCentavo) {
    receber::criarParcela(modulo(), QStringLiteral("000200"), QStringLiteral("F"), 1, QStringLiteral("000200-1/2"), 0.004,
                          receber::dia(2024, 2, 8));
    receber::criarParcela(modulo(), QStringLiteral("000200"), QStringLiteral("F"), 2, QStringLiteral("000200-2/2"), 0.005,
                          receber::dia(2024, 2, 9));
    QStringList linhas;
    for (const TParcelaJuros& p :
         carregarParcelasJuros(modulo().conexao(), 51, QDate(2024, 1, 1), receber::HOJE, receber::HOJE, QString()))
        linhas << p.documento + QLatin1Char(' ') + p.saldo.formatar(2);
    EXPECT_EQ(linhas, QStringList{QStringLiteral("000200-2/2 0,01")}) << linhas.join(QStringLiteral(" | ")).toStdString();
}

} // namespace

INSTANCIAR_EM_CADA_BANCO(SaldoAbaixoDoCentavo);

} // namespace arquivo_SaldoAbaixoDoCentavoTest
