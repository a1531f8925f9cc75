// The customer's net purchases that the loyalty points come from, against
// the sales the store wrote, whatever cards paid them: from the third card on
// (the second with store credit) a card is a receivable of its card company,
// its till rows under the company. On SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include "core/DAOCliente.h"
#include "core/DOMCliente.h"
#include "payment/ClassesPagamento.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDate>

#include <functional>
#include <memory>

namespace {

class ComprasDaFidelidadeComCartoes : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario_gravacao::prepararBase(conexao());
        conexao().executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (6, 'OUTRO', 'S')"));
    }

    // A sale of 90,00 of `cliente` with the number the counter gives after
    // `contador`, paid by cards of `valores` (companies 40, 41, ...) and, with
    // `crediario`, 30,00 of it in one instalment.
    void vender(int cliente, int contador, const QList<int>& valores, bool crediario = false) {
        conexao().executar(QStringLiteral("update Sequencial set nrPedidos = %1").arg(contador));
        cenario_gravacao::VendaEmBranco venda(conexao());
        venda.dest._CODIGO = QString::number(cliente);
        venda.item(QStringLiteral("201"), 1, 90);
        venda.pagamento.valor = venda.totais._vTotalNF;
        TPagamentoComposto& p = venda.pagamento;
        for (qsizetype k = 0; k < valores.size(); ++k) {
            auto c = std::make_unique<TCartao>();
            c->codigo = 40 + static_cast<int>(k);
            c->valor = Currency::deDouble(valores[k]);
            c->numeroParcelas = 1;
            c->tipoTransacao = QStringLiteral("10");
            auto parcela = std::make_unique<TParcela>();
            parcela->valor = c->valor;
            parcela->dataVencimento = QDate::currentDate().addDays(30);
            c->parcelas.Add(std::move(parcela));
            p.cartao->valor += c->valor;
            p.cartao->cartoes.Add(std::move(c));
        }
        if (crediario) {
            p.crediario->valor = Currency::deDouble(30);
            p.crediario->codigoTipoCobranca = 4;
            auto parcela = std::make_unique<TParcela>();
            parcela->valor = p.crediario->valor;
            parcela->dataVencimento = QDate::currentDate().addDays(30);
            p.crediario->parcelas.Add(std::move(parcela));
        }
        ui::RoteiroAtivo roteiro;
        TGravacaoVenda g(conexao(), nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
    }

    Currency compras(int cliente) {
        TCliente c;
        c.setCodigo(cliente);
        const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
        return TDAOCliente::GetValorLiquidoComprasCliente(conexao(), hoje, hoje, c);
    }

    void limpar() {
        for (const char* t : {"Caixa", "Parcela", "IteRecibo", "Recibo", "IteLctoLote", "IteLcto", "Lancto"})
            conexao().executar(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    }
};

// Each sale of 90,00 is 90,00 of purchases, however many cards paid it.
TEST_P(ComprasDaFidelidadeComCartoes, CadaCartaoDaVendaContaUmaVez) {
    const struct {
        const char* nome;
        QList<int> cartoes;
        bool crediario;
    } casos[] = {
        {"um cartão", {90}, false},
        {"três cartões", {30, 30, 30}, false},
        {"cinco cartões", {10, 20, 20, 20, 20}, false},
        {"crediário e dois cartões", {30, 30}, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        limpar();
        vender(5, 1000, caso.cartoes, caso.crediario);
        if (HasFatalFailure()) return;
        EXPECT_EQ(compras(5).formatar(2), QStringLiteral("90,00"));
    }
}

// Two sales of one number and day under two customers (a pre-sale keeps its
// number), both with card receivables numbered from it: each customer's
// purchases are his sale's.
TEST_P(ComprasDaFidelidadeComCartoes, RecebiveisDeOutraVendaDoMesmoNumeroNaoContam) {
    vender(5, 1000, {30, 30, 30});
    if (HasFatalFailure()) return;
    vender(6, 1000, {45, 15, 15, 15});
    if (HasFatalFailure()) return;
    EXPECT_EQ(compras(5).formatar(2), QStringLiteral("90,00"));
    EXPECT_EQ(compras(6).formatar(2), QStringLiteral("90,00"));
}

}  // namespace

INSTANCIAR_EM_CADA_BANCO(ComprasDaFidelidadeComCartoes);
