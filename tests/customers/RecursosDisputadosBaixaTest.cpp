// What a settlement uses up, contested by two tills (each in a thread of its
// own, on its own connection, started together), on both engines: the same
// instalment, the same customer credit, and one launch settled by card with
// the same card company twice (both receivables are owed, each under its own
// number). Also: a credit instalment already paid keeps no credit.

#include <gtest/gtest.h>

#include "customers/BaixaParcelas.h"
#include "customers/ReceberCartao.h"
#include "payment/LiquidacaoCreditoCliente.h"
#include "platform/db/Query.h"
#include "tests/customers/CenarioBaixa.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/CaixasAoMesmoTempo.h"

#include <barrier>
#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_RecursosDisputadosBaixaTest {

using namespace cenario_baixa;

namespace {

// The card receivable of a settlement of launch 100: 30,00 by debit card of
// the card company 30.
TRecebimentoCartao cartaoDoLancamento100() {
    TRecebimentoCartao r;
    r.lancamento = QStringLiteral("100");
    r.cdCartao = 30;
    r.tipo = TipoCartaoReceber::Debito;
    r.valor = v("30");
    r.taxa = 2;
    r.codigoOperador = QStringLiteral("17");
    r.dataNegocio = DATA_BAIXA;
    r.parcelas = proporParcelasCartao(r.lancamento, r.valor, r.tipo, 1, r.dataNegocio);
    return r;
}

struct CasoDisputado {
    const char* nome;
    // What each till does (till 1 or 2); returns what it took.
    std::function<QString(db::Conexao&, int caixa)> caixa;
    int vencedores;                   // tills that succeed
    QStringList erros;                // the message of each till that does not
    // The database afterwards, whoever won; `ganhou` holds what the winners took.
    std::function<void(db::Conexao&, const QStringList& ganhou)> conferir;
};

class RecursosDisputadosBaixa : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        prepararClienteDevedor(conexao());
    }
};

} // namespace

TEST_P(RecursosDisputadosBaixa, CadaRecursoUmaVez) {
    db::Conexao& principal = conexao();
    // Settlements built before the race from the list both tills showed.
    const auto emDinheiro = [&](const QStringList& docs, const char* valor) {
        TDadosBaixa d = baixa(principal, docs, valor);
        d.recebido.dinheiro = v(valor);
        return d;
    };
    const TDadosBaixa mesmaParcela = emDinheiro({QStringLiteral("100-1/2")}, "60");
    // 45,00 of credit (20,00 + 25,00): 45,00 for one instalment, 20,00 for another.
    TDadosBaixa creditoA = baixa(principal, {QStringLiteral("100-1/2")}, "60");
    creditoA.recebido.credito = v("45");
    creditoA.recebido.dinheiro = v("15");
    TDadosBaixa creditoB = baixa(principal, {QStringLiteral("101-1/1")}, "20");
    creditoB.recebido.credito = v("20");
    // The same 60,00 instalment paid in part (25,00) on one till and in full
    // on the other.
    const TDadosBaixa emParte = emDinheiro({QStringLiteral("100-1/2")}, "25");

    const QString concorrencia = TBaixaParcelas::mensagemConcorrencia();
    const std::vector<CasoDisputado> casos{
        {"a mesma parcela",
         [&](db::Conexao& c, int) { return TBaixaParcelas(c).gravar(mesmaParcela).numeroDoRecibo; }, 1, {concorrencia},
         [](db::Conexao& c, const QStringList&) {
             EXPECT_EQ(linhas(c, QStringLiteral("select vlAmortizado, dtPagamento from Parcela where dsDocumento = "
                                                "'100-1/2'"),
                              "md"),
                       QStringList{QStringLiteral("60,00|14/12/2026")});
             EXPECT_EQ(linhas(c, QStringLiteral("select count(*) from Recibo"), "t"), QStringList{"1"});
             EXPECT_EQ(linhas(c, QStringLiteral("select count(*) from Caixa"), "t"), QStringList{"1"});
         }},
        {"a mesma parcela paga em parte num caixa e inteira no outro",
         [&](db::Conexao& c, int caixa) {
             return TBaixaParcelas(c).gravar(caixa == 1 ? emParte : mesmaParcela).numeroDoRecibo;
         },
         1, {concorrencia},
         [](db::Conexao& c, const QStringList&) {
             // One of the two, never both: 25,00 paid and 35,00 left open, or
             // the whole 60,00 settled; the receipt and the cash of that one.
             const QStringList parcela = linhas(c, QStringLiteral("select vlAmortizado, dtPagamento from Parcela "
                                                                  "where dsDocumento = '100-1/2'"),
                                                "md");
             const QStringList caixa = linhas(c, QStringLiteral("select vlValor from Caixa"), "m");
             const QStringList aberto = linhas(c, QStringLiteral("select vlValor - vlAmortizado from Parcela where "
                                                                 "dsDocumento = '100-1/2' and dtPagamento is null"),
                                               "m");
             const bool emParteGanhou = caixa == QStringList{QStringLiteral("25,00")};
             EXPECT_TRUE(emParteGanhou || caixa == QStringList{QStringLiteral("60,00")}) << caixa.join(',').toStdString();
             if (emParteGanhou) {
                 EXPECT_EQ(parcela, QStringList{QStringLiteral("25,00|null")});
                 EXPECT_EQ(aberto, QStringList{QStringLiteral("35,00")});
             } else {
                 EXPECT_EQ(parcela, QStringList{QStringLiteral("60,00|14/12/2026")});
                 EXPECT_TRUE(aberto.isEmpty());
             }
             EXPECT_EQ(linhas(c, QStringLiteral("select count(*) from Recibo"), "t"), QStringList{"1"});
             EXPECT_EQ(linhas(c, QStringLiteral("select count(*) from IteRecibo"), "t"), QStringList{"1"});
         }},
        {"o mesmo crédito",
         [&](db::Conexao& c, int caixa) {
             return TBaixaParcelas(c).gravar(caixa == 1 ? creditoA : creditoB).numeroDoRecibo;
         },
         1, {concorrencia},
         [](db::Conexao& c, const QStringList&) {
             // Exactly one settlement's credit went: 45,00 (both credit
             // instalments) or 20,00 (the first), never 65,00.
             const QStringList credito = linhas(
                 c, QStringLiteral("select sum(vlAmortizado) from Parcela where dsStatus = 'Y' and cdPessoa = 5"), "m");
             const QStringList pagas =
                 linhas(c, QStringLiteral("select dsDocumento from Parcela where dsStatus = 'F' and vlAmortizado > 0"), "t");
             EXPECT_TRUE((credito == QStringList{QStringLiteral("45,00")} && pagas == QStringList{QStringLiteral("100-1/2")}) ||
                         (credito == QStringList{QStringLiteral("20,00")} && pagas == QStringList{QStringLiteral("101-1/1")}))
                 << credito.join(',').toStdString() << " / " << pagas.join(',').toStdString();
             EXPECT_EQ(linhas(c, QStringLiteral("select count(*) from Recibo"), "t"), QStringList{"1"});
         }},
        {"o mesmo lançamento em cartão duas vezes",
         [&](db::Conexao& c, int) { return gravarRecebimentoCartao(c, cartaoDoLancamento100()); }, 2, {},
         [](db::Conexao& c, const QStringList& ganhou) {
             QStringList numeros = ganhou;
             numeros.sort();
             EXPECT_EQ(numeros, (QStringList{QStringLiteral("0100"), QStringLiteral("100")}));
             EXPECT_EQ(linhas(c, QStringLiteral("select dsLancamento, cdPessoa, vlValor, vlDesconto, nrParcelas from Lancto "
                                                "where dsStatus = 'B' order by dsLancamento"),
                              "ttmmt"),
                       (QStringList{QStringLiteral("0100|30|30,00|0,60|1"), QStringLiteral("100|30|30,00|0,60|1")}));
             EXPECT_EQ(linhas(c, QStringLiteral("select dsLancamento, dsDocumento, vlValor from Parcela where dsStatus = "
                                                "'B' order by dsLancamento"),
                              "ttm"),
                       (QStringList{QStringLiteral("0100|100-1/1|30,00"), QStringLiteral("100|100-1/1|30,00")}));
         }},
    };

    for (const CasoDisputado& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const char* sql : {"delete from IteRecibo", "delete from Recibo", "delete from Caixa",
                                "delete from Parcela where dsStatus = 'B'", "delete from Lancto where dsStatus = 'B'",
                                "update Parcela set vlAmortizado = 0, dtPagamento = null"})
            principal.executar(QString::fromLatin1(sql));
        std::barrier largada(2);
        const NumerosDosCaixas r = emCaixasAoMesmoTempo(banco().stringConexao(), QStringLiteral("Disputa"), 2, 1,
                                                        [&](db::Conexao& c, int k, int) {
                                                            largada.arrive_and_wait();
                                                            return caso.caixa(c, k);
                                                        });
        EXPECT_EQ(r.numeros.size(), caso.vencedores) << r.erros.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(r.erros, caso.erros);
        caso.conferir(principal, r.numeros);
    }
}

// The customer's credit (45,00: 20,00 + 25,00) spent at once by a
// settlement on one till (45,00 of credit for the 60,00 instalment) and by
// a sale's credit part on another (30,00): one of them wins, the other is
// told and writes nothing; the credit is never spent beyond what it held.
TEST_P(RecursosDisputadosBaixa, CreditoDaBaixaEDaVendaAoMesmoTempo) {
    db::Conexao& principal = conexao();
    TDadosBaixa baixa45 = baixa(principal, {QStringLiteral("100-1/2")}, "60");
    baixa45.recebido.credito = v("45");
    baixa45.recebido.dinheiro = v("15");
    for (int rodada = 0; rodada < 4; ++rodada) {
        SCOPED_TRACE(rodada);
        for (const char* sql : {"delete from IteRecibo", "delete from Recibo", "delete from Caixa",
                                "update Parcela set vlAmortizado = 0, dtPagamento = null"})
            principal.executar(QString::fromLatin1(sql));
        std::barrier largada(2);
        const NumerosDosCaixas r = emCaixasAoMesmoTempo(
            banco().stringConexao(), QStringLiteral("Credito"), 2, 1, [&](db::Conexao& c, int k, int) {
                largada.arrive_and_wait();
                if (k == 1) {
                    TBaixaParcelas(c).gravar(baixa45);
                    return QStringLiteral("baixa");
                }
                TDadosLiquidacaoCredito dados;
                dados.cdPessoa = 5;
                dados.modo = QStringLiteral("S");
                dados.hoje = DATA_BAIXA;
                TLiquidacaoCreditoCliente liquidacao(dados);
                db::Transacao t(c);
                db::Query q(c);
                liquidacao.reservarCredito(q, v("30"), DATA_BAIXA);
                t.confirmar();
                return QStringLiteral("venda");
            });
        ASSERT_EQ(r.numeros.size(), 1) << r.erros.join(QLatin1Char('\n')).toStdString();
        const bool baixaGanhou = r.numeros.first() == u"baixa";
        EXPECT_EQ(r.erros, QStringList{baixaGanhou ? TLiquidacaoCreditoCliente::mensagemCreditoInsuficiente()
                                                   : TBaixaParcelas::mensagemConcorrencia()});
        EXPECT_EQ(linhas(principal,
                         QStringLiteral("select sum(vlAmortizado) from Parcela where dsStatus = 'Y' and cdPessoa = 5"),
                         "m"),
                  QStringList{baixaGanhou ? QStringLiteral("45,00") : QStringLiteral("30,00")});
        EXPECT_EQ(linhas(principal, QStringLiteral("select count(*) from Recibo"), "t"), QStringList{"1"});
        EXPECT_EQ(linhas(principal,
                         QStringLiteral("select count(*) from Parcela where dsStatus = 'F' and vlAmortizado > 0"), "t"),
                  QStringList{baixaGanhou ? QStringLiteral("1") : QStringLiteral("0")});
    }
}

// Two settlements of two instalments at once, each with part of the
// customer's credit (20,00 of 100-1/2 and 20,00 of 101-1/1; 45,00 held): the
// credit covers both, so both are stored, whatever the order, and 40,00 of
// it is spent (5,00 left on one document). Neither till is refused because
// the other read the same credit rows.
TEST_P(RecursosDisputadosBaixa, CreditoQueCobreAsDuasBaixasPagaAsDuas) {
    db::Conexao& principal = conexao();
    TDadosBaixa a = baixa(principal, {QStringLiteral("100-1/2")}, "60");
    a.recebido.credito = v("20");
    a.recebido.dinheiro = v("40");
    TDadosBaixa b = baixa(principal, {QStringLiteral("101-1/1")}, "20");
    b.recebido.credito = v("20");
    for (int rodada = 0; rodada < 4; ++rodada) {
        SCOPED_TRACE(rodada);
        for (const char* sql : {"delete from IteRecibo", "delete from Recibo", "delete from Caixa",
                                "update Parcela set vlAmortizado = 0, dtPagamento = null"})
            principal.executar(QString::fromLatin1(sql));
        std::barrier largada(2);
        const NumerosDosCaixas r = emCaixasAoMesmoTempo(banco().stringConexao(), QStringLiteral("Credito"), 2, 1,
                                                        [&](db::Conexao& c, int k, int) {
                                                            largada.arrive_and_wait();
                                                            return TBaixaParcelas(c).gravar(k == 1 ? a : b).numeroDoRecibo;
                                                        });
        EXPECT_EQ(r.numeros.size(), 2) << r.erros.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(r.erros.isEmpty());
        EXPECT_EQ(linhas(principal,
                         QStringLiteral("select sum(vlAmortizado) from Parcela where dsStatus = 'Y' and cdPessoa = 5"),
                         "m"),
                  QStringList{QStringLiteral("40,00")});
        EXPECT_EQ(lerCreditoDoCliente(principal, 5), v("5"));
        EXPECT_EQ(linhas(principal, QStringLiteral("select dsDocumento from Parcela where dsStatus = 'F' and "
                                                   "vlAmortizado > 0 order by dsDocumento"),
                         "t"),
                  (QStringList{QStringLiteral("100-1/2"), QStringLiteral("101-1/1")}));
        EXPECT_EQ(linhas(principal, QStringLiteral("select count(*) from Recibo"), "t"), QStringList{"2"});
    }
}

// The third settlement of one launch by the same card company, one after the
// other: "100", "0100", "00100"; none is left pending.
TEST_P(RecursosDisputadosBaixa, CadaRecebimentoEmCartaoDoLancamentoGravado) {
    QStringList numeros;
    for (int i = 0; i < 3; ++i) numeros << gravarRecebimentoCartao(conexao(), cartaoDoLancamento100());
    EXPECT_EQ(numeros, (QStringList{QStringLiteral("100"), QStringLiteral("0100"), QStringLiteral("00100")}));
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select count(*) from Parcela where dsStatus = 'B' and cdPessoa = 30"), "t"),
              QStringList{"3"});
    // The series ends at the column's width: a launch of 12 characters has
    // four numbers, the fifth settlement is refused and writes nothing.
    TRecebimentoCartao longo = cartaoDoLancamento100();
    longo.lancamento = QStringLiteral("123456789012");
    longo.parcelas = proporParcelasCartao(longo.lancamento, longo.valor, longo.tipo, 1, longo.dataNegocio);
    for (int i = 0; i < 4; ++i) gravarRecebimentoCartao(conexao(), longo);
    EXPECT_THROW(gravarRecebimentoCartao(conexao(), longo), Excecao);
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsLancamento from Lancto where dsStatus = 'B' and dsLancamento "
                                               "like '%123456789012' order by dsLancamento"),
                     "t"),
              (QStringList{QStringLiteral("000123456789012"), QStringLiteral("00123456789012"),
                           QStringLiteral("0123456789012"), QStringLiteral("123456789012")}));
}

// A credit instalment already paid but with a balance left (CR1: 20,00, paid,
// nothing amortised) is neither shown as credit nor consumed: 45,00 of credit
// typed is more than the customer's 25,00; 25,00 takes CR2 alone.
TEST_P(RecursosDisputadosBaixa, ParcelaDeCreditoPagaNaoEhCreditoNemConsumida) {
    conexao().executar(QStringLiteral("update Parcela set dtPagamento = '2026-11-01' where dsDocumento = 'CR1-1/1'"));
    EXPECT_EQ(lerCreditoDoCliente(conexao(), 5), v("25"));

    TDadosBaixa demais = baixa(conexao(), {QStringLiteral("100-1/2")}, "60");
    demais.recebido.credito = v("45");
    demais.recebido.dinheiro = v("15");
    EXPECT_THROW(TBaixaParcelas(conexao()).gravar(demais), Excecao);

    TDadosBaixa d = baixa(conexao(), {QStringLiteral("100-1/2")}, "60");
    d.recebido.credito = v("25");
    d.recebido.dinheiro = v("35");
    TBaixaParcelas(conexao()).gravar(d);
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsDocumento, vlAmortizado, dtPagamento from Parcela where "
                                               "dsStatus = 'Y' and cdPessoa = 5 order by dsDocumento"),
                     "tmd"),
              (QStringList{QStringLiteral("CR1-1/1|0,00|01/11/2026"), QStringLiteral("CR2-1/1|25,00|14/12/2026")}));
}

INSTANCIAR_EM_CADA_BANCO(RecursosDisputadosBaixa);

} // namespace arquivo_RecursosDisputadosBaixaTest
