// The counter's next number already held by a launch of the same customer
// and status (a sale from a pre-sale keeps the pre-sale's number, which the
// counter reaches later, or another till stored it so): the store passes it
// over, on SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include "platform/ui/Mensagem.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/CenarioGravacao.h"

namespace {

class NumeroDoContadorJaUsado : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario_gravacao::prepararBase(conexao());
    }

    // A sale of `valor` of the customer 5 in cash, from the pre-sale
    // `prevenda` when given; the number stored, or the messages shown.
    QString vender(double valor, const QString& prevenda = {}, bool painel = false) {
        cenario_gravacao::VendaEmBranco venda(conexao());
        venda.item(QStringLiteral("201"), 1, valor);
        venda.pagamento.valor = venda.totais._vTotalNF;
        venda.pagamento.addPagamentoEmDinheiro(Currency::deDouble(valor), Currency::deDouble(valor));
        venda.v.painel = painel;
        TLista<TPrevenda> prevendas;
        if (!prevenda.isEmpty()) {
            auto p = TPrevenda::Novo();
            p->_numero = prevenda;
            p->_codigoCliente = 5;
            prevendas.Add(std::move(p));
            venda.v.listaDePrevendas = &prevendas;
        }
        ui::RoteiroAtivo roteiro;
        TGravacaoVenda g(conexao(), nullptr);
        if (g.salvarNotaFiscal_Fase2(venda.v)) return g.numeroDaNota;
        QStringList textos;
        for (const ui::Mensagem& m : roteiro.mostradas()) textos << m.texto;
        return textos.join(QLatin1Char('\n'));
    }
};

// The customer 5 bought the pre-sales 1001 and 1002 (their sales keep the
// numbers 001001 and 001002); the counter stands at 1000. The customer's next
// sale from the counter was refused with the engine's text (the key of Lancto)
// and the counter did not move, so every F2 was refused the same way. It takes
// 001003 now, the counter stays on it, and the next sale takes 001004; another
// customer's sale is not concerned (only the same customer's launches count).
TEST_P(NumeroDoContadorJaUsado, VendaDoContadorPulaONumeroJaDoCliente) {
    for (const bool painel : {false, true}) {
        SCOPED_TRACE(painel ? "panel issuer" : "plain");
        conexao().executar(QStringLiteral("delete from Orcamento"));
        for (const char* t : {"Caixa", "Parcela", "IteLcto", "IteLctoLote", "Lancto", "Recibo", "IteRecibo"})
            conexao().executar(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        conexao().executar(QStringLiteral("update Sequencial set nrPedidos = 1000, nrNotaD1 = 0"));
        conexao().executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente) values (1001, 5)"));
        conexao().executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente) values (1002, 5)"));
        ASSERT_EQ(vender(90, QStringLiteral("001001")), QStringLiteral("001001"));
        ASSERT_EQ(vender(80, QStringLiteral("001002")), QStringLiteral("001002"));
        EXPECT_EQ(vender(50, {}, painel), QStringLiteral("001003"));
        EXPECT_EQ(cenario_gravacao::numero(conexao(), QStringLiteral("select nrPedidos from Sequencial")), 1003);
        EXPECT_EQ(vender(40, {}, painel), QStringLiteral("001004"));
        EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select dsLancamento from Lancto where cdPessoa = 5 "
                                                                     "and dsStatus = 'F' order by dsLancamento")),
                  (QStringList{QStringLiteral("001001"), QStringLiteral("001002"), QStringLiteral("001003"),
                               QStringLiteral("001004")}));
        if (painel) {
            EXPECT_EQ(cenario_gravacao::numero(conexao(), QStringLiteral("select nrNotaD1 from Sequencial")), 2)
                << "the panel counts the notes, not the numbers passed over";
        }
    }
}

} // namespace

INSTANCIAR_EM_CADA_BANCO(NumeroDoContadorJaUsado);
