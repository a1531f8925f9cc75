#include <gtest/gtest.h>

#include "customers/BaixaParcelas.h"
#include "platform/report/Relatorio.h"
#include "printing/ReciboBaixa.h"
#include "tests/customers/ReceberFixture.h"
#include "tests/printing/ComprovanteTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_SaldoDoReciboDaBaixaTest {

// The balance the settlement's receipt prints («SALDO DEVEDOR» on the 40
// columns, «Saldo devedor total de» on the sheet) against the instalments
// the settlement itself lists as owed by the customer: the same instalments,
// the same sum.

namespace saldo_do_recibo_da_baixa {

class SaldoDoReciboDaBaixa : public TesteEmModulo, public ComprovanteBase {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The customer owes 300,00 on the sale 000100 (an agreement's
        // instalment and a credit are not owed).
        receber::criarCenario(modulo());
        dados.numeroRecibo = QStringLiteral("1");
        dados.codigoCliente = QStringLiteral("51");
        dados.textoCliente = QStringLiteral("ANA RECEBE | 51");
        dados.valorBaixa = Currency::deDouble(10);
        dados.dinheiro = Currency::deDouble(10);
        dados.imprimeRestante = true;
        dados.dataBaixa = receber::HOJE;
    }
    TDadosReciboBaixa dados;
};

// A launch of the same person under another launch type, with an open
// instalment of 70,00: a type whose status is not "C" (what the shop owes a
// supplier who is also the customer, or a type with no status) is not owed
// by the customer, and the settlement neither lists nor charges it; a "C"
// written by another program in its own spelling is.
TEST_P(SaldoDoReciboDaBaixa, AsMesmasParcelasQueABaixaLista) {
    const QVariant nulo(QMetaType(QMetaType::QString));
    const struct {
        const char* nome;
        QVariant statusDoTipo;
        const char* saldo;
    } casos[] = {
        {"tipo de status D", QStringLiteral("D"), "300,00"},
        {"tipo sem status", nulo, "300,00"},
        {"tipo de status c de outro programa", QStringLiteral("c "), "370,00"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("delete from Parcela where dsLancamento = '000105'"));
        executar(QStringLiteral("delete from Lancto where dsLancamento = '000105'"));
        executar(QStringLiteral("delete from TpLancto where cdTipo = 92"));
        executar(QStringLiteral("insert into TpLancto (cdTipo, dsModelo, dsStatus) values (92, '55', :s)"),
                 {{"s", caso.statusDoTipo}});
        executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, cdTipo) "
                                "values ('000105', 51, 'F', :e, 70, 92)"),
                 {{"e", receber::dia(2024, 1, 9)}});
        receber::criarParcela(modulo(), QStringLiteral("000105"), QStringLiteral("F"), 1, QStringLiteral("000105-1/1"),
                              70, receber::dia(2024, 2, 9));

        Currency naBaixa;
        for (const TParcelaAberta& p : lerParcelasAbertas(modulo().conexao(), 51, QString(), false)) naBaixa += p.saldo;
        EXPECT_EQ(naBaixa.formatar(2), QString::fromLatin1(caso.saldo));

        TReciboBaixa r(imp, modulo().conexao());
        EXPECT_EQ(r.saldoDevedor(QStringLiteral("51")).formatar(2), QString::fromLatin1(caso.saldo));
        EXPECT_TRUE(r.montarLinhas40(dados).contains(QStringLiteral("       SALDO DEVEDOR  R$  ") +
                                                     QString::fromLatin1(caso.saldo)))
            << r.montarLinhas40(dados).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(r.montarReciboA4(dados, false).textos(QStringLiteral("QrlRestante")),
                  QStringList{QStringLiteral("Saldo devedor total de: R$ ") + QString::fromLatin1(caso.saldo)});
    }
}

INSTANCIAR_EM_CADA_BANCO(SaldoDoReciboDaBaixa);

}  // namespace saldo_do_recibo_da_baixa

} // namespace arquivo_SaldoDoReciboDaBaixaTest
