// The customer's open balance as two screens show it: the financial look-up
// («Consultar Financeiro»: «a receber», «em atraso», the limit list) and the
// credit check of a term sale with its release form («Restrições»), over the
// rows the store itself writes, on SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include "customers/ConsultaCredito.h"
#include "payment/ClassesPagamento.h"
#include "payment/SituacaoFinanceira.h"
#include "platform/db/Query.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDate>

#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_SaldoDoClienteNosRelatoriosTest {

namespace {

class SaldoDoClienteNosRelatorios : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario_gravacao::prepararBase(conexao());
        conexao().executar(QStringLiteral("delete from Configuracao"));
        conexao().executar(QStringLiteral("insert into Configuracao (cdConfiguracao, dsbloqatrazo, dsbloqlimite, "
                                          "dschequedev, CAMPO_16) values (1, 'S', 'S', 'N', 0)"));
        conexao().executar(QStringLiteral("insert into Cliente (cdPessoa, dsLimCredito) values (5, 100)"));
    }

    // A sale of 90,00 to the customer 5 stored by the store, paid as `pagar` sets.
    QString vender(const std::function<void(TPagamentoComposto&)>& pagar) {
        cenario_gravacao::VendaEmBranco venda(conexao());
        venda.item(QStringLiteral("201"), 1, 90);
        venda.pagamento.valor = venda.totais._vTotalNF;
        pagar(venda.pagamento);
        TGravacaoVenda g(conexao(), nullptr);
        if (!g.salvarNotaFiscal_Fase2(venda.v)) return {};
        return g.numeroDaNota;
    }
};

// A card that goes with the sale (the only card, no crediário) leaves its
// instalments under the sale and the customer, open until the card company
// pays: they are the company's debt, not the customer's. The look-up leaves
// them out of every figure; the credit check read them as the customer's
// open balance (and the old ones as overdue), so a customer who had paid by
// card was held at the limit and blocked as late while the look-up showed
// him owing only his crediário.
TEST_P(SaldoDoClienteNosRelatorios, CartaoQueVaiComAVendaNaoEDividaDoCliente) {
    const QDate hoje = QDate::currentDate();
    // 90,00 by card in three, the first instalment due 40 days ago.
    ASSERT_FALSE(vender([&](TPagamentoComposto& p) {
                     auto c = std::make_unique<TCartao>();
                     c->codigo = 40;
                     c->valor = Currency::deDouble(90);
                     c->numeroParcelas = 3;
                     c->tipoTransacao = QStringLiteral("11");
                     for (int k = 0; k < 3; ++k) {
                         auto parcela = std::make_unique<TParcela>();
                         parcela->valor = Currency::deDouble(30);
                         parcela->dataVencimento = hoje.addDays(-40 + 30 * k);
                         c->parcelas.Add(std::move(parcela));
                     }
                     p.cartao->valor = c->valor;
                     p.cartao->cartoes.Add(std::move(c));
                 }).isEmpty());
    // 90,00: 60,00 in cash and 30,00 on crediário due in 30 days.
    ASSERT_FALSE(vender([&](TPagamentoComposto& p) {
                     p.addPagamentoEmDinheiro(Currency::deDouble(60), Currency::deDouble(60));
                     auto parcela = std::make_unique<TParcela>();
                     parcela->valor = Currency::deDouble(30);
                     parcela->dataVencimento = hoje.addDays(30);
                     p.crediario->valor = parcela->valor;
                     p.crediario->codigoTipoCobranca = 4;
                     p.crediario->parcelas.Add(std::move(parcela));
                 }).isEmpty());
    ASSERT_EQ(cenario_gravacao::numero(conexao(), QStringLiteral("select count(*) from Parcela where dsStatus = 'F' "
                                                                 "and dtPagamento is null")),
              4)
        << "the card's three instalments and the crediário's one, open";

    const int tolerancia = 10;
    const TTotaisPeriodo consulta = calcularTotaisPeriodo(conexao(), 5, 3, hoje, tolerancia);
    const TListaCredito limite = listarCredito(conexao(), 5, OpcaoCredito::LimiteCredito, hoje, tolerancia);
    const TListaCredito atraso = listarCredito(conexao(), 5, OpcaoCredito::EmAtraso, hoje, tolerancia);
    EXPECT_EQ(consulta.receber.formatar(2), QStringLiteral("30,00"));
    EXPECT_EQ(limite.total.formatar(2), QStringLiteral("30,00"));
    EXPECT_EQ(consulta.atraso.formatar(2), QStringLiteral("0,00"));
    EXPECT_TRUE(atraso.linhas.isEmpty());

    TSituacaoFinanceira situacao(conexao());
    const TFigurasFinanceiras f = situacao.lerFiguras(5, hoje, tolerancia);
    EXPECT_EQ(f.aVencer.formatar(2), consulta.receber.formatar(2)) << "a vencer = a receber da consulta";
    EXPECT_EQ(f.emAtraso.formatar(2), consulta.atraso.formatar(2)) << "em atraso = em atraso da consulta";

    // 70,00 more fits the limit of 100,00 over the 30,00 open.
    TVerificacaoFinanceira v;
    v.valorAFaturar = Currency::deDouble(70);
    v.cdPessoa = 5;
    v.dataServidor = hoje;
    v.diasBloqueio = tolerancia;
    EXPECT_TRUE(situacao.semRestricoes(v)) << "a vencer " << situacao.figuras().aVencer.formatar(2).toStdString()
                                           << ", em atraso " << situacao.figuras().emAtraso.formatar(2).toStdString();
    EXPECT_NO_THROW(situacao.conferirLimiteNaGravacao(5, hoje, Currency::deDouble(70)));
    // 70,01 does not.
    v.valorAFaturar = *Currency::deTexto(QStringLiteral("70,01"));
    EXPECT_FALSE(situacao.semRestricoes(v));
}

} // namespace

INSTANCIAR_EM_CADA_BANCO(SaldoDoClienteNosRelatorios);

} // namespace arquivo_SaldoDoClienteNosRelatoriosTest
