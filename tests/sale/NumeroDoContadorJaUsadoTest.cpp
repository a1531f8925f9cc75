// The counter's next number already held by a launch of the same customer
// and status (a sale from a pre-sale keeps the pre-sale's number, which the
// counter reaches later, or another till stored it so): the store passes it
// over, on SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include "platform/ui/Mensagem.h"
#include "sale/store/ComandaJuncao.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/CenarioGravacao.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_NumeroDoContadorJaUsadoTest {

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

// The other way round: the pre-sale 1001 of customer 5 waits to be sold at
// one till while another till sells to the same customer from the counter,
// which stands at 1000. The counter gave 001001, and the pre-sale's sale (it
// keeps the pre-sale's number) was then refused with the engine's text (the
// key of Lancto) at every try: the pre-sale could never be sold to its
// customer. The counter passes over a number a pre-sale not yet sold holds
// (of any customer: its buyer is known only at its sale), as it passes over
// one a launch of the customer holds; a sold pre-sale's number is the
// launch's, and another customer's launch is not concerned.
TEST_P(NumeroDoContadorJaUsado, VendaDoContadorNaoTomaONumeroDeUmaPrevendaAVender) {
    for (const bool painel : {false, true}) {
        SCOPED_TRACE(painel ? "panel issuer" : "plain");
        conexao().executar(QStringLiteral("delete from Orcamento"));
        for (const char* t : {"Caixa", "Parcela", "IteLcto", "IteLctoLote", "Lancto", "Recibo", "IteRecibo"})
            conexao().executar(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        conexao().executar(QStringLiteral("update Sequencial set nrPedidos = 1000, nrNotaD1 = 0"));
        // 1001 of customer 5 and 1002 of customer 9 to be sold; 1003 sold
        // already (its launch is of customer 9, not the counter's buyer).
        conexao().executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente) values (1001, 5)"));
        conexao().executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente) values (1002, 9)"));
        conexao().executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente, dsImpresso, dsLancamento_1) "
                                          "values (1003, 9, 'S', '001003')"));
        EXPECT_EQ(vender(50, {}, painel), QStringLiteral("001003"));
        EXPECT_EQ(cenario_gravacao::numero(conexao(), QStringLiteral("select nrPedidos from Sequencial")), 1003);
        EXPECT_EQ(vender(90, QStringLiteral("001001")), QStringLiteral("001001"));
        EXPECT_EQ(vender(40, {}, painel), QStringLiteral("001004"));
        EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select dsLancamento from Lancto where cdPessoa = 5 "
                                                                     "and dsStatus = 'F' order by dsLancamento")),
                  (QStringList{QStringLiteral("001001"), QStringLiteral("001003"), QStringLiteral("001004")}));
    }
}

// The counter far behind the numbers held: a store that brought its history
// from another program keeps its launches (the consumer's 001001 to 002100)
// while the counter starts below them, or pre-sales numbered elsewhere wait
// ahead of it. The counter gave up after 1000 numbers passed over and gave
// the first one back: the consumer's sale was refused with the engine's text
// (the key of Lancto) at every F2, the counter rolled back with it; over
// pre-sales it took 001001, which its pre-sale then could not be sold with.
// It goes on now to the first number nobody holds, however far.
TEST_P(NumeroDoContadorJaUsado, ContadorMuitoAtrasDosNumerosJaTomados) {
    struct Caso {
        const char* nome;
        int ultimoLancamento;   // the customer's launches 1001 up to this one
        int ultimaPrevenda;     // pre-sales to be sold from there up to this one
    };
    for (const Caso& caso : {Caso{"launches of the customer", 2100, 0}, Caso{"pre-sales to be sold", 1000, 2100},
                             Caso{"launches, then pre-sales", 1600, 2100}}) {
        SCOPED_TRACE(caso.nome);
        db::Conexao& c = conexao();
        c.executar(QStringLiteral("delete from Orcamento"));
        for (const char* t : {"Caixa", "Parcela", "IteLcto", "IteLctoLote", "Lancto", "Recibo", "IteRecibo"})
            c.executar(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        c.executar(QStringLiteral("update Sequencial set nrPedidos = 1000"));
        if (caso.ultimoLancamento > 1000)
            c.executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus) with recursive g(n) as "
                                      "(select 1001 union all select n + 1 from g where n < %1) "
                                      "select '00' || n, 5, 'F' from g")
                           .arg(caso.ultimoLancamento));
        if (caso.ultimaPrevenda > 0)
            c.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente) with recursive g(n) as "
                                      "(select %1 union all select n + 1 from g where n < %2) select n, 9 from g")
                           .arg(caso.ultimoLancamento + 1)
                           .arg(caso.ultimaPrevenda));
        EXPECT_EQ(vender(50), QStringLiteral("002101"));
        EXPECT_EQ(cenario_gravacao::numero(c, QStringLiteral("select nrPedidos from Sequencial")), 2101);
        EXPECT_EQ(vender(40), QStringLiteral("002102"));
        EXPECT_EQ(cenario_gravacao::numero(c, QStringLiteral("select count(*) from Lancto where cdPessoa = 5 and "
                                                             "vlValor in (40, 50)")),
                  2);
    }
}

// A pre-sale made after the counter gave its number: the counter sold 002001
// to customer 5 when no pre-sale held it, then the pre-sale 2001 of customer 5
// came in. Its sale to customer 5 was refused with the engine's text (the key
// of Lancto), which tells the operator nothing. It is refused now with what
// happened, before any write: the pre-sale stays unsold, and it can still be
// sold to another customer.
TEST_P(NumeroDoContadorJaUsado, PrevendaComONumeroDeUmaVendaDoClienteRecusadaComOMotivo) {
    db::Conexao& c = conexao();
    c.executar(QStringLiteral("update Sequencial set nrPedidos = 2000"));
    ASSERT_EQ(vender(50), QStringLiteral("002001"));
    c.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente, dsImpresso) values (2001, 5, 'N')"));
    EXPECT_EQ(vender(90, QStringLiteral("002001")),
              QStringLiteral("Não foi possível salvar o lançamento de número: 002001. Motivo: O cliente 5 já tem o "
                             "lançamento 002001, de outra venda: a pré-venda de número: 002001 não foi faturada e não "
                             "pode ser vendida a ele com este número."));
    EXPECT_EQ(cenario_gravacao::linhas(c, QStringLiteral("select dsImpresso, dsLancamento_1 from Orcamento where "
                                                         "nrOrcamento = 2001")),
              QStringList{QStringLiteral("N|null")});
    EXPECT_EQ(cenario_gravacao::linhas(c, QStringLiteral("select dsLancamento from Lancto where cdPessoa = 5 and "
                                                         "vlValor = 50 order by dsLancamento")),
              QStringList{QStringLiteral("002001")});
    EXPECT_EQ(cenario_gravacao::numero(c, QStringLiteral("select count(*) from Lancto where cdPessoa = 5")), 1);
}

// A comanda merge numbers its pre-sale by the same counter, and the sale of
// that pre-sale keeps the number. The consumer (customer 5) bought pre-sale
// 1001, the sale was cancelled and the pre-sale deleted with it (as
// installations that delete it on cancelling do): the launch 001001 of the
// customer stays, cancelled. The counter, at 1000, then gave 1001 to a merge
// of two comandas (no pre-sale held it any more), and selling the merged
// pre-sale to the consumer was refused with the engine's text (the key of
// Lancto), at every try: the comandas could not be sold. The merge now
// passes over a number a launch holds (of anyone: the buyer is known only at
// the sale), as it passes over one a pre-sale holds.
TEST_P(NumeroDoContadorJaUsado, JuncaoNaoTomaONumeroDeUmLancamento) {
    db::Conexao& c = conexao();
    c.executar(QStringLiteral("update Pessoa set nmPessoa = 'CONSUMIDOR', Ser = 'C', dsAtivo = 'S' where cdPessoa = 5"));
    c.executar(QStringLiteral("update Sequencial set nrPedidos = 1000"));
    c.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente) values (1001, 5)"));
    ASSERT_EQ(vender(90, QStringLiteral("001001")), QStringLiteral("001001"));
    c.executar(QStringLiteral("update Lancto set dsCancelado = 'S' where dsLancamento = '001001'"));
    c.executar(QStringLiteral("delete from Orcamento where nrOrcamento = 1001"));

    c.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, vlValor, nrDesconto, "
                              "vlServico, cdMesa, dsImpresso, dsEmUso) values "
                              "(500, 7, 5, 30, 0, 0, 3, 'N', 'N'), (501, 7, 5, 20, 0, 0, 3, 'N', 'N')"));
    c.executar(QStringLiteral("insert into comanda (nrComanda, nrOrcamento, finalizada) values (57, 500, 0), "
                              "(58, 501, 0)"));
    c.executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                              "vlDesconto) values (500, 1, 201, 1, 30, 0), (501, 1, 201, 1, 20, 0)"));
    c.executar(QStringLiteral("insert into Mesa (cdMesa, emUso) values (3, 0)"));
    const int n = TJuncaoComandas(c, true)
                      .juntar({TComandaListada{QStringLiteral("57"), 3, 500}, TComandaListada{QStringLiteral("58"), 3, 501}},
                              QDate(2026, 3, 14))
                      .nrOrcamento;
    EXPECT_EQ(n, 1002);
    const QString numero = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
    EXPECT_EQ(vender(50, numero), numero);
    EXPECT_EQ(cenario_gravacao::linhas(c, QStringLiteral("select dsLancamento, dsCancelado from Lancto where "
                                                         "cdPessoa = 5 order by dsLancamento")),
              (QStringList{QStringLiteral("001001|S"), numero + QStringLiteral("|null")}));
}

// The merge's counter far behind the numbers held (a history brought from
// another program, pre-sales numbered elsewhere): the merge passed over 1000
// numbers at most and then refused, «Não foi possível obter o número da
// pré-venda: os próximos 1001 números do contador já são de outras pré-vendas
// ou lançamentos.», and as the counter rolled back with it every merge was
// refused the same way. It takes the first number nobody holds now, and the
// counter stands on it.
TEST_P(NumeroDoContadorJaUsado, JuncaoComOContadorMuitoAtras) {
    struct Caso {
        const char* nome;
        const char* linhas;   // what holds 1001 to 2100
    };
    for (const Caso& caso :
         {Caso{"launches of anyone", "insert into Lancto (dsLancamento, cdPessoa, dsStatus) with recursive g(n) as "
                                     "(select 1001 union all select n + 1 from g where n < 2100) "
                                     "select '00' || n, 9, 'F' from g"},
          Caso{"pre-sales, sold or not", "insert into Orcamento (nrOrcamento, cdCliente, dsImpresso) with recursive "
                                         "g(n) as (select 1001 union all select n + 1 from g where n < 2100) "
                                         "select n, 9, case when n % 2 = 0 then 'S' else 'N' end from g"}}) {
        SCOPED_TRACE(caso.nome);
        db::Conexao& c = conexao();
        for (const char* t : {"Orcamento", "comanda", "IteOrcamento", "MemoOrcamento", "Mesa", "Lancto", "andamentoPedido"})
            c.executar(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        c.executar(QStringLiteral("update Sequencial set nrPedidos = 1000"));
        c.executar(QString::fromUtf8(caso.linhas));
        c.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, vlValor, nrDesconto, "
                                  "vlServico, cdMesa, dsImpresso, dsEmUso) values "
                                  "(500, 7, 5, 30, 0, 0, 3, 'N', 'N'), (501, 7, 5, 20, 0, 0, 3, 'N', 'N')"));
        c.executar(QStringLiteral("insert into comanda (nrComanda, nrOrcamento, finalizada) values (57, 500, 0), "
                                  "(58, 501, 0)"));
        c.executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                  "vlDesconto) values (500, 1, 201, 1, 30, 0), (501, 1, 201, 1, 20, 0)"));
        c.executar(QStringLiteral("insert into Mesa (cdMesa, emUso) values (3, 0)"));
        int n = 0;
        try {
            n = TJuncaoComandas(c, true)
                    .juntar({TComandaListada{QStringLiteral("57"), 3, 500},
                             TComandaListada{QStringLiteral("58"), 3, 501}},
                            QDate(2026, 3, 14))
                    .nrOrcamento;
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(n, 2101);
        EXPECT_EQ(cenario_gravacao::numero(c, QStringLiteral("select nrPedidos from Sequencial")), 2101);
        EXPECT_EQ(cenario_gravacao::linhas(c, QStringLiteral("select OrcamentoPrincipal from comanda order by "
                                                             "nrComanda")),
                  (QStringList{QStringLiteral("2101"), QStringLiteral("2101")}));
    }
}

} // namespace

INSTANCIAR_EM_CADA_BANCO(NumeroDoContadorJaUsado);

} // namespace arquivo_NumeroDoContadorJaUsadoTest
