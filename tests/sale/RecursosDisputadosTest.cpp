// What a sale uses up, contested by two tills, on both engines and through
// the real store: the same points balance paying two prizes, the same
// pre-sale stored twice (each till in a thread of its own, on its own
// connection, started together), and a merged comanda stored on one till
// while F4 abandons it on the other (in both orders, and at once). Each time
// exactly one till wins, the other is told or leaves things alone, and
// nothing is half-written.

#include <gtest/gtest.h>

#include "core/NEGCliente.h"
#include "customers/CadastroCliente.h"
#include "core/LogEventos.h"
#include "fiscal/CancelamentoPedido.h"
#include "payment/SituacaoFinanceira.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/db/Query.h"
#include "sale/store/ComandaJuncao.h"
#include "sale/store/GravacaoVenda.h"
#include "sale/store/LiberacaoComanda.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/fixtures/SessoesEmBloqueio.h"
#include "tests/sale/CaixasAoMesmoTempo.h"
#include "tests/sale/CenarioGravacao.h"
#include "tests/sale/CenarioTela.h"

#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <barrier>
#include <functional>
#include <thread>
#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_RecursosDisputadosTest {

namespace {

using cenario_gravacao::VendaEmBranco;

const QString SALDO_MUDOU =
    QStringLiteral("O saldo de pontos do cliente mudou: o prêmio não foi aplicado. Escolha novamente.");

// One sale: a service line of 10,00 paid in cash, of the customer `ajustar`
// sets (and whatever else it sets), stored on `c` by the real store. Its
// number, or "" when the store refused it (the store told why).
QString gravarVenda(db::Conexao& c, int caixa, const std::function<void(VendaEmBranco&)>& ajustar) {
    VendaEmBranco venda(c, caixa);
    venda.item(QStringLiteral("2"), 1, 10, false);
    venda.pagamento.valor = venda.totais._vTotalNF;
    venda.pagamento.addPagamentoEmDinheiro(Currency::deDouble(10), Currency::deDouble(10));
    if (ajustar) ajustar(venda);
    TGravacaoVenda g(c, nullptr);
    return g.salvarNotaFiscal_Fase2(venda.v) ? g.numeroDaNota : QString();
}

// The demo data (PAULA FIEL, person 8, enrolled at one point per 10,00; the
// prizes; pre-sale 1001 of MARIA, person 2; comandas 11 and 12 on table 2)
// and the real sale screen for F4.
class RecursosDisputados : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        abrir(pasta.path(), [](TPrincipal& t) {
            t.isNFC = true;
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
        });
    }

    void TearDown() override {
        fechar();
        TesteEmModulo::TearDown();
    }

    qint64 contar(const QString& sql) {
        db::Query q(modulo().conexao());
        q.setSQL(sql);
        q.open();
        return q.eof() ? 0 : q.campo(0).asLargeInt();
    }

    QString texto(const QString& sql) {
        db::Query q(modulo().conexao());
        q.setSQL(sql);
        q.open();
        return q.eof() || q.campo(0).isNull() ? QStringLiteral("null") : q.campo(0).asString().trimmed();
    }

    // Two tills store at once, each its own sale built by `venda`; the
    // numbers they stored (in any order) and the messages shown.
    struct Disputa {
        QStringList gravadas;
        QStringList mensagens;
        QStringList erros;   // failures outside the store (the test's own)
    };
    Disputa disputar(const std::function<void(VendaEmBranco&)>& venda) {
        const size_t antes = roteiro.mostradas().size();
        std::barrier largada(2);
        const NumerosDosCaixas r = emCaixasAoMesmoTempo(
            banco().stringConexao(), QStringLiteral("Disputa"), 2, 1, [&](db::Conexao& c, int caixa, int) {
                largada.arrive_and_wait();
                return gravarVenda(c, caixa, venda);
            });
        Disputa d;
        for (const QString& n : r.numeros)
            if (!n.isEmpty()) d.gravadas << n;
        d.erros = r.erros;
        for (size_t i = antes; i < roteiro.mostradas().size(); ++i) d.mensagens << roteiro.mostradas()[i].texto;
        return d;
    }

    // Comanda 13 (a water, 2,50) on table 3, its pre-sale 903 with its order
    // in progress; table 3 in use.
    void comanda13NaMesa3() {
        executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dsFlag, dtEmissao, "
                                "nrDesconto, vlValor, vlServico, vlTaxaEntrega, dsImpresso, dsEmUso, cdMesa) values "
                                "(903, 7, 1, 'C', '2024-01-02 20:20:00.000', 0, 2.5, 0.25, 0, 'N', 'N', 3)"));
        executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                "vlDesconto, dsSituacao) values (903, 1, 2, 1, 2.5, 0, '')"));
        executar(QStringLiteral("insert into MemoOrcamento (nrOrcamento, dsMemo) values (903, '')"));
        executar(QStringLiteral("insert into Comanda (nrComanda, nrOrcamento, finalizada) values (13, 903, 0)"));
        executar(QStringLiteral("insert into AndamentoPedido (nrOrcamento, dsStatus, dtDataPedido, "
                                "dsEntregaResidencia) values (903, 'E', '2024-01-02 20:20:00.000', 'N')"));
        executar(QStringLiteral("update Mesa set emUso = 1 where cdMesa = 3"));
    }

    // Comanda 14 (a water, 2,50) on table 3, its pre-sale 904.
    void comanda14NaMesa3() {
        executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dsFlag, dtEmissao, "
                                "nrDesconto, vlValor, vlServico, vlTaxaEntrega, dsImpresso, dsEmUso, cdMesa) values "
                                "(904, 7, 1, 'C', '2024-01-02 20:25:00.000', 0, 2.5, 0.25, 0, 'N', 'N', 3)"));
        executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                "vlDesconto, dsSituacao) values (904, 1, 2, 1, 2.5, 0, '')"));
        executar(QStringLiteral("insert into MemoOrcamento (nrOrcamento, dsMemo) values (904, '')"));
        executar(QStringLiteral("insert into Comanda (nrComanda, nrOrcamento, finalizada) values (14, 904, 0)"));
        executar(QStringLiteral("insert into AndamentoPedido (nrOrcamento, dsStatus, dtDataPedido, "
                                "dsEntregaResidencia) values (904, 'E', '2024-01-02 20:25:00.000', 'N')"));
    }

    // Comanda 12 (pre-sale 902, table 2) sold alone by the real store on a
    // connection of its own, as the sale screen stores a comanda: its
    // number, or "" with `erro` telling why; `painel`: the issuer counts its
    // notes on the panel.
    QString venderComanda12(const QString& stringConexao, QString& erro, bool painel = false) {
        try {
            db::Conexao c(QStringLiteral("Venda"));
            c.definirStringConexao(stringConexao);
            c.abrir();
            db::Query q(c);
            q.setSQL(QStringLiteral("select cdCliente from Orcamento where nrOrcamento = 902"));
            q.open();
            const int cliente = q.campo(0).asInteger();
            q.close();
            TLista<TPrevenda> prevendas;
            auto p = TPrevenda::Novo();
            p->_numero = QStringLiteral("000902");
            p->_codigoCliente = cliente;
            p->_isComanda = true;
            p->_cdMesa = QStringLiteral("2");
            prevendas.Add(std::move(p));
            const QList<int> mesas{2};
            return gravarVenda(c, 2, [&](VendaEmBranco& v) {
                v.dest._CODIGO = QString::number(cliente);
                v.v.listaDePrevendas = &prevendas;
                v.v.listaDeMesas = &mesas;
                v.v.UsaDulmDelivery = true;
                v.v.painel = painel;
            });
        } catch (const std::exception& e) {
            erro = mensagemDe(e);
        }
        return {};
    }

    // A merged pre-sale `n` (first table `mesa`, its tables `mesas`) sold by
    // the real store on a connection of its own, as the sale screen stores
    // it: its number, or "" with `erro` telling why.
    QString venderJuntada(const QString& stringConexao, int n, int mesa, const QList<int>& mesas, QString& erro) {
        try {
            // A name of its own: two of these run at once in two threads,
            // and the connection's number alone can come out the same in both.
            db::Conexao c(QStringLiteral("VendaJuntada%1-").arg(n));
            c.definirStringConexao(stringConexao);
            c.abrir();
            TLista<TPrevenda> prevendas;
            auto p = TPrevenda::Novo();
            p->_numero = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
            p->_codigoCliente = 1;
            p->_isComanda = true;
            p->_cdMesa = QString::number(mesa);
            prevendas.Add(std::move(p));
            return gravarVenda(c, 2, [&](VendaEmBranco& v) {
                v.dest._CODIGO = QStringLiteral("1");
                v.v.listaDePrevendas = &prevendas;
                v.v.listaDeMesas = &mesas;
                v.v.UsaDulmDelivery = true;
            });
        } catch (const std::exception& e) {
            erro = mensagemDe(e);
        }
        return {};
    }

    // A purchase of PAULA yesterday worth 2 500,00: 250 points.
    void compraDeOntem() {
        const QDateTime ontem = QDateTime::currentDateTime().addDays(-1);
        executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtDataHora, dtEmissao) "
                                "values ('H1', 8, 'E', 1, :q, :q)"),
                 {{"q", ontem}});
        executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, vlValor, dsExtenso, dsCaixa) "
                                "values ('H1', 8, 'E', 2500, 'DINHEIRO', 'VENDA DE PRODUTOS')"));
    }

    QTemporaryDir pasta;
};

// --- the points balance ------------------------------------------------------------------

struct CasoPontos {
    const char* nome;
    const char* destinatario;   // the sale's recipient; the prize is PAULA's
};

TEST_P(RecursosDisputados, UmSaldoDePontosPagaUmPremio) {
    compraDeOntem();
    const std::unique_ptr<TCliente> paula = TNEGCliente::getCliente(8, false);
    ASSERT_TRUE(paula);
    ASSERT_GE(TNEGCliente::GetTotalPontosClienteFidelidade(paula.get()), 150);
    TPremio vale;   // "VALE DE R$ 10,00 NA COMPRA", 150 points
    vale.setIdPremio(3);
    vale.setNrPontos(150);

    for (const CasoPontos& caso : {CasoPontos{"a própria cliente", "8"}, CasoPontos{"outro destinatário", "2"}}) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("delete from UsoPontos"));
        const qint64 vendas = contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'"));
        const Disputa d = disputar([&](VendaEmBranco& v) {
            v.dest._CODIGO = QString::fromLatin1(caso.destinatario);
            v.v.clienteSelecionado = paula.get();
            v.v.premioFidelidade = &vale;
        });
        EXPECT_TRUE(d.erros.isEmpty()) << d.erros.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(d.gravadas.size(), 1) << d.mensagens.join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(d.mensagens, QStringList{SALDO_MUDOU});
        EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")), vendas + 1);
        // One use, against the prize's customer, in the winner's sale.
        EXPECT_EQ(texto(QStringLiteral("select count(*) from UsoPontos")), QStringLiteral("1"));
        EXPECT_EQ(texto(QStringLiteral("select cdPessoa from UsoPontos")), QStringLiteral("8"));
        EXPECT_EQ(texto(QStringLiteral("select dsLancamento from UsoPontos")), d.gravadas.first());
        // Her balance is spent: a third store of the prize is refused too.
        EXPECT_TRUE(gravarVenda(modulo().conexao(), 3, [&](VendaEmBranco& v) {
                        v.dest._CODIGO = QString::fromLatin1(caso.destinatario);
                        v.v.clienteSelecionado = paula.get();
                        v.v.premioFidelidade = &vale;
                    }).isEmpty());
        EXPECT_EQ(roteiro.mostradas().back().texto, SALDO_MUDOU);
    }
}

// --- the same pre-sale ---------------------------------------------------------------------

TEST_P(RecursosDisputados, UmaPrevendaGravadaUmaVez) {
    const qint64 vendas = contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'"));
    const Disputa d = disputar([](VendaEmBranco& v) {
        v.dest._CODIGO = QStringLiteral("2");
        static thread_local TLista<TPrevenda> prevendas;
        prevendas.Clear();
        auto p = TPrevenda::Novo();
        p->_numero = QStringLiteral("001001");
        p->_codigoCliente = 2;
        p->_valor = Currency::deDouble(29.9);
        prevendas.Add(std::move(p));
        v.v.listaDePrevendas = &prevendas;
    });
    EXPECT_TRUE(d.erros.isEmpty()) << d.erros.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(d.gravadas, QStringList{QStringLiteral("001001")});
    ASSERT_EQ(d.mensagens.size(), 1);
    EXPECT_TRUE(d.mensagens.first().startsWith(QStringLiteral("Não foi possível salvar o lançamento")))
        << d.mensagens.first().toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")), vendas + 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from IteLcto where dsLancamento = '001001'")), 1);
    EXPECT_EQ(texto(QStringLiteral("select dsLancamento_1 from Orcamento where nrOrcamento = 1001")),
              QStringLiteral("001001"));
}

// The same distribution XML restored on two tills (or twice on one) and
// sold: one authorised note stored as two sales doubles its money and its
// stock. The first store keeps the note's key on its launch; the second,
// at the same moment or later, is told which launch holds the note and
// stores nothing. A note whose sale the issuing program already stored (its
// launch holds the key) is refused the same way; a note of another key is
// stored.
TEST_P(RecursosDisputados, NotaRestauradaGravadaUmaVez) {
    const QString chave = QStringLiteral("28240512345678000190650010000012341000012345");
    const auto restaurada = [](const QString& k) {
        return [k](VendaEmBranco& v) {
            v.dest._CODIGO = QStringLiteral("2");
            v.v.notaRestaurada = true;
            v.v.chaveAcessoNota = k;
        };
    };
    const QString vendas = QStringLiteral("select count(*) from Lancto where dsStatus = 'F'");
    const qint64 antes = contar(vendas);

    const Disputa d = disputar(restaurada(chave));
    EXPECT_TRUE(d.erros.isEmpty()) << d.erros.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(d.gravadas.size(), 1) << d.mensagens.join(QStringLiteral(" / ")).toStdString();
    const QString venda = d.gravadas.first();
    const QString jaGravada =
        QStringLiteral("Motivo: A nota de chave %1 já está gravada no lançamento %2 do cliente 2: nada foi gravado de "
                       "novo.")
            .arg(chave, venda);
    ASSERT_EQ(d.mensagens.size(), 1);
    EXPECT_TRUE(d.mensagens.first().endsWith(jaGravada)) << d.mensagens.first().toStdString();
    EXPECT_EQ(contar(vendas), antes + 1);
    EXPECT_EQ(texto(QStringLiteral("select nrChvAcesso from Lancto where dsLancamento = '%1' and cdPessoa = 2 and "
                                   "dsStatus = 'F'")
                        .arg(venda)),
              chave);

    // Restored again later on a third till: refused, nothing written.
    EXPECT_TRUE(gravarVenda(modulo().conexao(), 3, restaurada(chave)).isEmpty());
    EXPECT_TRUE(roteiro.mostradas().back().texto.endsWith(jaGravada)) << roteiro.mostradas().back().texto.toStdString();
    EXPECT_EQ(contar(vendas), antes + 1);

    // A note the issuing program stored under its own launch.
    const QString emitida = QStringLiteral("28240512345678000190650010000099991000099999");
    executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtEmissao, vlValor, "
                            "nrChvAcesso) values ('009999', 5, 'E', 1, :d, 10, :k)"),
             {{"d", QDateTime(QDate::currentDate(), QTime(9, 0))}, {"k", emitida}});
    EXPECT_TRUE(gravarVenda(modulo().conexao(), 3, restaurada(emitida)).isEmpty());
    EXPECT_TRUE(roteiro.mostradas().back().texto.endsWith(
        QStringLiteral("Motivo: A nota de chave %1 já está gravada no lançamento 009999 do cliente 5: nada foi gravado "
                       "de novo.")
            .arg(emitida)))
        << roteiro.mostradas().back().texto.toStdString();
    EXPECT_EQ(contar(vendas), antes + 1);

    // Another note, and a sale that is no restored note, are stored.
    const QString outra = QStringLiteral("28240512345678000190650010000012351000012356");
    const QString outraVenda = gravarVenda(modulo().conexao(), 3, restaurada(outra));
    ASSERT_FALSE(outraVenda.isEmpty()) << roteiro.mostradas().back().texto.toStdString();
    EXPECT_FALSE(gravarVenda(modulo().conexao(), 3, [](VendaEmBranco& v) { v.dest._CODIGO = QStringLiteral("2"); })
                     .isEmpty());
    EXPECT_EQ(contar(vendas), antes + 3);
}

// A pre-sale of MARIA (person 2) sold at one till while another sells to
// her from the counter, which stands just before the pre-sale's number: the
// counter gave the pre-sale's number too whenever the pre-sale's sale had not
// committed yet, and the second store of the two was refused with the
// engine's text (the key of Lancto). The counter passes over the number of a
// pre-sale still to be sold: both sales are stored, nobody is told anything.
TEST_P(RecursosDisputados, PrevendaEContadorDoMesmoClienteAoMesmoTempo) {
    for (int rodada = 0; rodada < 6; ++rodada) {
        SCOPED_TRACE(rodada);
        const int prevenda = 2001 + 10 * rodada;
        const QString numero = QStringLiteral("%1").arg(prevenda, 6, 10, QLatin1Char('0'));
        executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente, dsImpresso) values (%1, 2, 'N')")
                     .arg(prevenda));
        executar(QStringLiteral("update Sequencial set nrPedidos = %1").arg(prevenda - 1));
        const Disputa d = disputar([&](VendaEmBranco& v) {
            v.dest._CODIGO = QStringLiteral("2");
            if (v.v.numeroDoCaixaECF != QStringLiteral("1")) return;
            static thread_local TLista<TPrevenda> prevendas;
            prevendas.Clear();
            auto p = TPrevenda::Novo();
            p->_numero = numero;
            p->_codigoCliente = 2;
            prevendas.Add(std::move(p));
            v.v.listaDePrevendas = &prevendas;
        });
        EXPECT_TRUE(d.erros.isEmpty()) << d.erros.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(d.mensagens.isEmpty()) << d.mensagens.join(QLatin1Char('\n')).toStdString();
        QStringList gravadas = d.gravadas;
        gravadas.sort();
        EXPECT_EQ(gravadas, (QStringList{numero, QStringLiteral("%1").arg(prevenda + 1, 6, 10, QLatin1Char('0'))}));
        EXPECT_EQ(texto(QStringLiteral("select dsLancamento_1 from Orcamento where nrOrcamento = %1").arg(prevenda)),
                  numero);
    }
}

// Two tills selling from the counter to the same customer at once, with the
// customer's launches just after the counter: none, a few (passed over in the
// first walk) or more than that walk (1500, a history brought from another
// program). The second till waits for the counter's row and works its number
// out again from the first till's: the two numbers follow the held ones, one
// each, nothing refused.
TEST_P(RecursosDisputados, ContadorComNumerosDoClienteAFrenteEmDoisCaixas) {
    int base = 10000;   // five digits: the launch's text is '0' and the number
    for (const int tomados : {0, 5, 1500}) {
        for (int rodada = 0; rodada < 3; ++rodada, base += 2000) {
            SCOPED_TRACE(QStringLiteral("%1 tomados, rodada %2").arg(tomados).arg(rodada).toStdString());
            executar(QStringLiteral("update Sequencial set nrPedidos = %1").arg(base));
            if (tomados > 0)
                executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus) with recursive g(n) "
                                        "as (select %1 union all select n + 1 from g where n < %2) "
                                        "select '0' || n, 2, 'F' from g")
                             .arg(base + 1)
                             .arg(base + tomados));
            const Disputa d = disputar([](VendaEmBranco& v) { v.dest._CODIGO = QStringLiteral("2"); });
            EXPECT_TRUE(d.erros.isEmpty()) << d.erros.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(d.mensagens.isEmpty()) << d.mensagens.join(QLatin1Char('\n')).toStdString();
            QStringList gravadas = d.gravadas;
            gravadas.sort();
            EXPECT_EQ(gravadas, (QStringList{QStringLiteral("%1").arg(base + tomados + 1, 6, 10, QLatin1Char('0')),
                                             QStringLiteral("%1").arg(base + tomados + 2, 6, 10, QLatin1Char('0'))}));
        }
    }
}

// Comanda 11 (its own pre-sale 901) loaded on one till, while another till
// merges it with comanda 12, or sells it on its own (an installation without
// the in-use mark); then the first till abandons its sale with the comanda
// selection showing. The release reopened comanda 11 whatever had happened to
// it: taken out of the merge (no longer pointing at the merged pre-sale, which
// still holds its items) or opened again after its sale, an open comanda
// whose pre-sale is sold, which keeps its table in use for good. The release
// now reopens the comanda only with its pre-sale still free (not printed),
// and leaves a merged or sold one as the other till left it.
TEST_P(RecursosDisputados, ComandaJuntadaOuVendidaNoutroCaixaNaoEReabertaPeloAbandono) {
    for (const bool juntar : {true, false}) {
        SCOPED_TRACE(juntar ? "juntada" : "vendida");
        executar(QStringLiteral("update Comanda set finalizada = 0, OrcamentoPrincipal = null"));
        executar(QStringLiteral("update Orcamento set dsImpresso = 'N', dsLancamento_1 = null "
                                "where nrOrcamento in (901, 902)"));
        executar(QStringLiteral("delete from Lancto where dsLancamento = '000901'"));
        const int cliente = texto(QStringLiteral("select cdCliente from Orcamento where nrOrcamento = 901")).toInt();
        db::Conexao outro(QStringLiteral("OutroCaixa"));
        outro.definirStringConexao(banco().stringConexao());
        outro.abrir();
        int juntada = 0;
        if (juntar) {
            juntada = TJuncaoComandas(outro, false)
                          .juntar({TComandaListada{QStringLiteral("11"), 2, 901},
                                   TComandaListada{QStringLiteral("12"), 2, 902}},
                                  QDate::currentDate())
                          .nrOrcamento;
            ASSERT_GT(juntada, 0);
        } else {
            TLista<TPrevenda> prevendas;
            auto p = TPrevenda::Novo();
            p->_numero = QStringLiteral("000901");
            p->_codigoCliente = cliente;
            p->_isComanda = true;
            prevendas.Add(std::move(p));
            const QList<int> mesas{2};
            ASSERT_EQ(gravarVenda(outro, 2,
                                  [&](VendaEmBranco& v) {
                                      v.dest._CODIGO = QString::number(cliente);
                                      v.v.listaDePrevendas = &prevendas;
                                      v.v.listaDeMesas = &mesas;
                                      v.v.UsaDulmDelivery = true;
                                  }),
                      QStringLiteral("000901"));
        }
        // As the other till left it: merged (finished, pointing at the merge)
        // or sold (finished).
        const auto comanda11 = [&]() -> QString {
            return texto(QStringLiteral("select finalizada from Comanda where nrComanda = 11")) + QLatin1Char('|') +
                   texto(QStringLiteral("select OrcamentoPrincipal from Comanda where nrComanda = 11"));
        };
        const QString esperado = juntar ? QStringLiteral("1|%1").arg(juntada) : QStringLiteral("1|null");
        ASSERT_EQ(comanda11(), esperado);

        EXPECT_EQ(liberarPrevendaDaComanda(modulo().conexao(), 901, true), SituacaoLiberacao::Liberada);

        EXPECT_EQ(comanda11(), esperado);
        EXPECT_EQ(texto(QStringLiteral("select dsImpresso from Orcamento where nrOrcamento = 901")), QStringLiteral("S"));
        if (juntada > 0) {
            executar(QStringLiteral("delete from Orcamento where nrOrcamento = %1").arg(juntada));
            executar(QStringLiteral("delete from IteOrcamento where nrOrcamento = %1").arg(juntada));
        }
    }
}

// --- a merged comanda: the store on one till, F4 on the other -------------------------------

enum class Ordem { GravaPrimeiro, F4Primeiro, AoMesmoTempo };

struct CasoComanda {
    const char* nome;
    Ordem ordem;
};

TEST_P(RecursosDisputados, ComandaJuntadaVendidaOuDevolvidaNuncaAsDuas) {
    std::vector<CasoComanda> casos{{"gravada e depois F4", Ordem::GravaPrimeiro},
                                   {"F4 e depois gravada", Ordem::F4Primeiro}};
    for (int rodada = 0; rodada < 3; ++rodada) casos.push_back({"ao mesmo tempo", Ordem::AoMesmoTempo});
    for (const CasoComanda& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Comandas 11 and 12 open again, nothing merged.
        executar(QStringLiteral("update Comanda set finalizada = 0, OrcamentoPrincipal = null"));
        executar(QStringLiteral("update Orcamento set dsImpresso = 'N' where nrOrcamento in (901, 902)"));
        const int n = TJuncaoComandas(modulo().conexao(), false)
                          .juntar({TComandaListada{QStringLiteral("11"), 2, 901},
                                   TComandaListada{QStringLiteral("12"), 2, 902}},
                                  QDate::currentDate())
                          .nrOrcamento;
        ASSERT_GT(n, 0);
        const int cliente = texto(QStringLiteral("select cdCliente from Orcamento where nrOrcamento = %1").arg(n)).toInt();
        const QString numero = QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));

        // The other till, on a connection of its own.
        db::Conexao outro(QStringLiteral("OutroCaixa"));
        outro.definirStringConexao(banco().stringConexao());
        outro.abrir();
        TLista<TPrevenda> prevendas;
        auto p = TPrevenda::Novo();
        p->_numero = numero;
        p->_codigoCliente = cliente;
        p->_isComanda = true;
        p->_valor = Currency::deDouble(38.38);
        prevendas.Add(std::move(p));
        const QList<int> mesas{2};
        const auto gravar = [&] {
            return gravarVenda(outro, 2, [&](VendaEmBranco& v) {
                v.dest._CODIGO = QString::number(cliente);
                v.v.listaDePrevendas = &prevendas;
                v.v.listaDeMesas = &mesas;
            });
        };

        const qint64 vendas = contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'"));
        const size_t mensagens = roteiro.mostradas().size();
        QString gravada;
        if (caso.ordem == Ordem::GravaPrimeiro) {
            gravada = gravar();
            tela->CancelaVendaCartaoComanda(n);
        } else if (caso.ordem == Ordem::F4Primeiro) {
            tela->CancelaVendaCartaoComanda(n);
            gravada = gravar();
        } else {
            // The store in a thread of its own, F4 on the screen, started together.
            std::barrier largada(2);
            std::thread outroCaixa([&] {
                largada.arrive_and_wait();
                gravada = gravar();
            });
            largada.arrive_and_wait();
            tela->CancelaVendaCartaoComanda(n);
            outroCaixa.join();
        }

        const QString comandas = QStringLiteral("select count(*) from Comanda where finalizada = 0 and "
                                                "OrcamentoPrincipal is null");
        if (caso.ordem == Ordem::AoMesmoTempo) { EXPECT_NE(gravada.isEmpty(), roteiro.mostradas().size() == mensagens); }
        if (caso.ordem == Ordem::GravaPrimeiro || (caso.ordem == Ordem::AoMesmoTempo && !gravada.isEmpty())) {
            // Sold: F4 left the stored pre-sale and its comandas alone, and F6
            // no longer finds comanda 11.
            EXPECT_EQ(gravada, numero);
            EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")), vendas + 1);
            EXPECT_EQ(texto(QStringLiteral("select dsImpresso from Orcamento where nrOrcamento = %1").arg(n)),
                      QStringLiteral("S"));
            EXPECT_EQ(texto(QStringLiteral("select dsLancamento_1 from Orcamento where nrOrcamento = %1").arg(n)), numero);
            EXPECT_EQ(contar(QStringLiteral("select count(*) from IteOrcamento where nrOrcamento = %1").arg(n)), 3);
            EXPECT_EQ(contar(QStringLiteral("select count(*) from Comanda where OrcamentoPrincipal = %1").arg(n)), 2);
            EXPECT_EQ(contar(comandas), 0);
            EXPECT_EQ(TJuncaoComandas::buscarOrcamentoComanda(modulo().conexao(), 2, QStringLiteral("11")), 0);
        } else {
            // Given back: the store finds no pre-sale to claim and writes
            // nothing, and says so (it was told «já fora faturada
            // anteriormente», untrue: nothing was invoiced and the comandas
            // are open on their table).
            EXPECT_TRUE(gravada.isEmpty());
            EXPECT_EQ(roteiro.mostradas().back().texto,
                      QStringLiteral("Não foi possível salvar o lançamento de número: ") + numero +
                          QStringLiteral(". Motivo: A pré-venda de número: ") + numero +
                          QStringLiteral(" não existe mais (foi excluída ou desfeita): não foi faturada."));
            EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")), vendas);
            EXPECT_EQ(contar(QStringLiteral("select count(*) from Orcamento where nrOrcamento = %1").arg(n)), 0);
            EXPECT_EQ(contar(comandas), 2);
            EXPECT_EQ(TJuncaoComandas::buscarOrcamentoComanda(modulo().conexao(), 2, QStringLiteral("11")), 901);
        }
    }
}

// --- the same stored order ------------------------------------------------------------------

// An order of goods (a stored launch "F" of MARIA) brought into the sale is
// sold once: two tills storing it at once, one wins and the other is told
// with nothing stored; a third store of it is refused the same way, and the
// screen no longer loads it. The order's own rows stay as they were.
TEST_P(RecursosDisputados, UmPedidoVendidoUmaVez) {
    executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, "
                            "vlDesconto, cdComissao) values ('P77', 'F', 2, :d, 10, 0, 0, 4)"),
             {{"d", QDateTime(QDate::currentDate(), QTime(9, 0))}});
    executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                            "vlUnitario, vlUnitario_Bruto, dsCFOP) values ('P77', 2, 'F', 1, 2, 1, 10, 10, '5102')"));
    const auto comOPedido = [](VendaEmBranco& v) {
        v.dest._CODIGO = QStringLiteral("2");
        static thread_local TLista<TPedido> pedidos;
        pedidos.Clear();
        auto p = TPedido::Novo();
        p->_numero = QStringLiteral("P77");
        p->_codigoPessoa = 2;
        p->_status = QStringLiteral("F");
        p->_valor = Currency::deDouble(10);
        pedidos.Add(std::move(p));
        v.v.listaDePedidos = &pedidos;
    };
    const QString pedidoAntes =
        texto(QStringLiteral("select dsLancamento_1 from Lancto where dsLancamento = 'P77' and cdPessoa = 2"));
    const qint64 vendas = contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'"));

    const Disputa d = disputar(comOPedido);
    EXPECT_TRUE(d.erros.isEmpty()) << d.erros.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(d.gravadas.size(), 1) << d.mensagens.join(QStringLiteral(" / ")).toStdString();
    const QString venda = d.gravadas.first();
    const QString jaVendido =
        QStringLiteral("Motivo: O pedido P77 já foi vendido no lançamento %1: não pode ser vendido de novo.").arg(venda);
    ASSERT_EQ(d.mensagens.size(), 1);
    EXPECT_TRUE(d.mensagens.first().endsWith(jaVendido)) << d.mensagens.first().toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")), vendas + 1);
    EXPECT_EQ(texto(QStringLiteral("select dsLancamentoVenda from PedidoVendido where dsLancamento = 'P77' and "
                                   "cdPessoa = 2")),
              venda);
    // The order's row as it was: the till summary reads it as before.
    EXPECT_EQ(texto(QStringLiteral("select dsLancamento_1 from Lancto where dsLancamento = 'P77' and cdPessoa = 2")),
              pedidoAntes);

    // Sold: a later store of it is refused too, nothing written.
    EXPECT_TRUE(gravarVenda(modulo().conexao(), 3, comOPedido).isEmpty());
    EXPECT_TRUE(roteiro.mostradas().back().texto.endsWith(jaVendido)) << roteiro.mostradas().back().texto.toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")), vendas + 1);

    // And the sale screen no longer brings it into a sale.
    EXPECT_FALSE(tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("P77"), 1, QString(), 0));
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("O pedido P77 já foi vendido no lançamento %1: não pode ser vendido de novo.").arg(venda));
    EXPECT_TRUE(!tela->listaDePedidos || tela->listaDePedidos->isEmpty());
    EXPECT_TRUE(!tela->listaDeItensNF || tela->listaDeItensNF->isEmpty());
}

// An order of goods brought into the sale while live, then cancelled on
// another till before this till's store: by the cancellation (before F2,
// also with its pre-sale reused, so the order's rows go), by another
// program's mark, or while the store runs (PostgreSQL: the cancellation held
// by a test trigger right after its write to the order's row, the store
// waiting on that row). The store used to sell it (goods, money and the
// claim row of a cancelled order); it refuses it now, writing nothing, and
// the same sale without the order stores.
TEST_P(RecursosDisputados, PedidoCanceladoEmOutroCaixaNaoEVendido) {
    const bool pg = modulo().conexao().motor() == db::Motor::PostgreSQL;
    enum class Quando { Antes, Reaproveitando, OutroPrograma, Durante };
    struct Caso {
        const char* nome;
        const char* pedido;
        Quando quando;
    };
    const Caso casos[] = {
        {"cancelado em outro caixa entre a importação e o F2", "P81", Quando::Antes},
        {"cancelado reaproveitando a pré-venda (o pedido sai)", "P82", Quando::Reaproveitando},
        {"marcado 's ' por outro programa", "P83", Quando::OutroPrograma},
        {"cancelado em outro caixa durante a gravação", "P84", Quando::Durante},
    };
    const QString stringConexao = banco().stringConexao();
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
    const auto cancelar = [&](const QString& numero) {
        db::Conexao c(QStringLiteral("Cancelamento"));
        c.definirStringConexao(stringConexao);
        c.abrir();
        TRegistroDeEventos registro(c);
        TCancelamentoPedido cancelamento(c, &registro, TAmbienteCancelamento{5, false});
        TPedidoEncontrado pedido;
        if (!cancelamento.localizarLancamento(0, numero, pedido)) return false;
        return cancelamento.cancelarLancamento(0, numero, QStringLiteral("Cliente desistiu da compra"), pedido);
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (caso.quando == Quando::Durante && !pg) {
            // On SQLite the store's BEGIN IMMEDIATE waits for the
            // cancellation's COMMIT: the case before F2.
            continue;
        }
        const QString numero = QString::fromLatin1(caso.pedido);
        executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, "
                                "vlDesconto, cdComissao) values (:n, 'F', 2, :d, 10, 0, 0, 4)"),
                 {{"n", numero}, {"d", QDateTime(QDate::currentDate(), QTime(9, 0))}});
        executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                "vlUnitario, vlUnitario_Bruto, dsCFOP) values (:n, 2, 'F', 1, 2, 1, 10, 10, '5102')"),
                 {{"n", numero}});
        if (caso.quando == Quando::Reaproveitando)
            executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente, dsImpresso, dsLancamento_1) values "
                                    "(3182, 2, 'S', :n)"),
                     {{"n", numero}});
        // Brought into the sale while live.
        tela->cancelarTela(1, false, false);
        consumidorFinal();
        tela->dest->_CODIGO = QStringLiteral("2");
        ASSERT_TRUE(tela->carregarPedidoCupomFiscalSelecionado(numero, 1, QString(), 0))
            << roteiro.mostradas().back().texto.toStdString();
        ASSERT_TRUE(tela->listaDePedidos && tela->listaDePedidos->Count() == 1);
        const auto comOPedido = [&](VendaEmBranco& v) {
            v.dest._CODIGO = QStringLiteral("2");
            v.v.listaDePedidos = tela->listaDePedidos.get();
        };
        const QString outrasLinhas = QStringLiteral("select count(*) from Lancto where dsLancamento <> '%1'").arg(numero);
        const qint64 antes = contar(outrasLinhas);
        const qint64 itensAntes = contar(QStringLiteral("select count(*) from IteLcto"));

        const size_t mostradasAntes = roteiro.mostradas().size();
        QString gravada = QStringLiteral("não gravou");
        bool cancelou = false;
        QString erro, erroVenda;
        if (caso.quando == Quando::OutroPrograma) {
            executar(QStringLiteral("update Lancto set dsCancelado = 's ' where dsLancamento = :n and cdPessoa = 2"),
                     {{"n", numero}});
            cancelou = true;
            gravada = gravarVenda(modulo().conexao(), 3, comOPedido);
        } else if (caso.quando != Quando::Durante) {
            cancelou = cancelar(numero);
            gravada = gravarVenda(modulo().conexao(), 3, comOPedido);
        } else {
            EsperaNoGatilho espera(modulo().conexao(), QStringLiteral("espera_pedido"),
                                   QStringLiteral("AFTER UPDATE ON Lancto FOR EACH ROW WHEN (NEW.dsLancamento = "
                                                  "'P84')"),
                                   4784);
            std::atomic<bool> cancelamentoTerminado = false;
            std::thread cancelamento([&] {
                try {
                    cancelou = cancelar(numero);
                } catch (const std::exception& e) {
                    erro = mensagemDe(e);
                }
                cancelamentoTerminado = true;
            });
            EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 1, [&] { return cancelamentoTerminado.load(); }),
                      1);
            std::atomic<bool> vendaTerminada = false;
            std::thread venda([&] {
                try {
                    db::Conexao c(QStringLiteral("Venda"));
                    c.definirStringConexao(stringConexao);
                    c.abrir();
                    gravada = gravarVenda(c, 3, comOPedido);
                } catch (const std::exception& e) {
                    erroVenda = mensagemDe(e);
                }
                vendaTerminada = true;
            });
            // The store waits on the order's row the cancellation holds.
            EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 2, [&] { return vendaTerminada.load(); }), 2);
            espera.soltar();
            cancelamento.join();
            venda.join();
        }
        EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
        EXPECT_TRUE(erroVenda.isEmpty()) << erroVenda.toStdString();
        EXPECT_TRUE(cancelou);
        EXPECT_TRUE(gravada.isEmpty()) << "vendido como " << gravada.toStdString();
        const QString recusa =
            QStringLiteral("Motivo: O pedido %1 foi cancelado e não pode ser vendido: retire-o da venda.").arg(numero);
        // (The cancellation tells its own success too, in its thread's time.)
        QStringList mostradas;
        for (size_t i = mostradasAntes; i < roteiro.mostradas().size(); ++i) mostradas << roteiro.mostradas()[i].texto;
        EXPECT_EQ(mostradas.filter(recusa).size(), 1) << mostradas.join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(contar(outrasLinhas), antes);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from IteLcto")),
                  itensAntes - (caso.quando == Quando::Reaproveitando ? 1 : 0));
        EXPECT_EQ(contar(QStringLiteral("select count(*) from PedidoVendido where dsLancamento = '%1'").arg(numero)), 0);

        // The order taken out, the rest of the sale stores.
        EXPECT_FALSE(gravarVenda(modulo().conexao(), 3, [](VendaEmBranco& v) {
                         v.dest._CODIGO = QStringLiteral("2");
                     }).isEmpty());
    }
}

// --- the customer's credit limit -------------------------------------------------------------

// Two tills sell on MARIA's account at once, each let through by the limit
// at its payment screen (the limit covers one sale, not both): one stores,
// the other is told and stores nothing, and her open balance stays within
// the limit. A third sale, checked before the other two were stored, is
// refused the same way.
TEST_P(RecursosDisputados, LimiteDeCreditoPassadoPorDoisCaixasUmSo) {
    executar(QStringLiteral("update Configuracao set dsbloqlimite = 'S' where cdConfiguracao = 1"));
    TSituacaoFinanceira situacao(modulo().conexao());
    const TFigurasFinanceiras antes = situacao.lerFiguras(2, QDate::currentDate(), 0);
    const Currency limite = antes.saldoDevedor() + Currency::deDouble(15);
    if (contar(QStringLiteral("select count(*) from Cliente where cdPessoa = 2")) == 0)
        executar(QStringLiteral("insert into Cliente (cdPessoa) values (2)"));
    executar(QStringLiteral("update Cliente set dsLimCredito = :l where cdPessoa = 2"), {{"l", limite.paraDouble()}});
    const auto aPrazo = [](VendaEmBranco& v) {
        v.dest._CODIGO = QStringLiteral("2");
        v.pagamento.addPagamentoEmDinheiro(Currency(), Currency());
        auto p = std::make_unique<TParcela>();
        p->valor = Currency::deDouble(10);
        p->dataVencimento = QDate::currentDate().addDays(30);
        v.pagamento.crediario->valor = p->valor;
        v.pagamento.crediario->codigoTipoCobranca = 4;
        v.pagamento.crediario->parcelas.Add(std::move(p));
        // What the payment screen compared and let through.
        v.v.limiteDeCreditoAConferir = Currency::deDouble(10);
    };
    const qint64 vendas = contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'"));

    const Disputa d = disputar(aPrazo);
    EXPECT_TRUE(d.erros.isEmpty()) << d.erros.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(d.gravadas.size(), 1) << d.mensagens.join(QStringLiteral(" / ")).toStdString();
    ASSERT_EQ(d.mensagens.size(), 1);
    const QString recusa =
        QStringLiteral("Motivo: O limite de crédito do cliente 2 (%1) não cobre mais esta venda: outra venda a prazo "
                       "dele foi gravada enquanto esta era paga (em aberto %2, a faturar 10,00). Nada foi gravado; "
                       "refaça o pagamento para pedir a liberação ou escolha outra forma.")
            .arg(limite.formatar(2), (antes.saldoDevedor() + Currency::deDouble(10)).formatar(2));
    EXPECT_TRUE(d.mensagens.first().endsWith(recusa)) << d.mensagens.first().toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")), vendas + 1);
    const TFigurasFinanceiras depois = situacao.lerFiguras(2, QDate::currentDate(), 0);
    EXPECT_EQ(depois.saldoDevedor(), antes.saldoDevedor() + Currency::deDouble(10));
    EXPECT_LE(depois.saldoDevedor(), limite);

    // A third, checked before: refused; a cash sale of hers is not compared.
    EXPECT_TRUE(gravarVenda(modulo().conexao(), 3, aPrazo).isEmpty());
    EXPECT_TRUE(roteiro.mostradas().back().texto.endsWith(recusa)) << roteiro.mostradas().back().texto.toStdString();
    EXPECT_FALSE(gravarVenda(modulo().conexao(), 3, [](VendaEmBranco& v) { v.dest._CODIGO = QStringLiteral("2"); })
                     .isEmpty());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")), vendas + 2);
}

// --- the customer deleted on another till ----------------------------------------------------

// A customer (60) another till deletes while this till sells to him: the
// deletion committed before this till's F2, and (PostgreSQL) the deletion
// under way when the store starts (held at the customer's telephone by a
// third connection until the store waits too). Either way the sale is
// refused with nothing written and the operator told to choose the customer
// again; a launch under the deleted code is never stored. A sale to a
// customer that is still there stores as before.
TEST_P(RecursosDisputados, VendaDeClienteExcluidoEmOutroCaixaNaoGrava) {
    struct Caso {
        const char* nome;
        bool durante;   // the deletion still running when the store starts
    };
    const Caso casos[] = {{"excluído antes do F2", false}, {"excluído durante a gravação", true}};
    const auto cliente = [this] {
        executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values "
                                "(60, 'CLIENTE QUE SAI', 'F', 'C', 'S')"));
        executar(QStringLiteral("insert into Cliente (cdPessoa, dsExcluir) values (60, 'S')"));
        executar(QStringLiteral("insert into Telefone (cdTelefone, cdPessoa, nmTelefone, dsRamal, dsTelefone) values "
                                "(60, 60, '11 5555-0060', '', 'CELULAR')"));
    };
    const auto paraOCliente = [](VendaEmBranco& v) {
        v.dest._CODIGO = QStringLiteral("60");
        v.dest._xNome = QStringLiteral("CLIENTE QUE SAI");
    };
    const QString recusa = QStringLiteral(
        "O cliente 60 (CLIENTE QUE SAI) foi excluído em outro caixa depois de escolhido aqui; nada foi gravado. "
        "Escolha o cliente de novo (ou outro cliente) e grave novamente.");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.durante && GetParam() != db::Motor::PostgreSQL) continue;   // SQLite: one writer at a time
        cliente();
        ASSERT_FALSE(gravarVenda(modulo().conexao(), 3, paraOCliente).isEmpty()) << "o cliente ainda existe";
        executar(QStringLiteral("delete from Caixa where dsLancamento in (select dsLancamento from Lancto where "
                                "cdPessoa = 60)"));
        executar(QStringLiteral("delete from IteLcto where cdPessoa = 60"));
        executar(QStringLiteral("delete from Lancto where cdPessoa = 60"));
        const qint64 lancamentos = contar(QStringLiteral("select count(*) from Lancto"));
        const size_t antes = roteiro.mostradas().size();

        db::Conexao outroCaixa(QStringLiteral("OutroCaixa"));
        outroCaixa.definirStringConexao(banco().stringConexao());
        outroCaixa.abrir();
        QString numero = QStringLiteral("não gravou");
        if (!c.durante) {
            excluirCliente(outroCaixa, 60);
            numero = gravarVenda(modulo().conexao(), 3, paraOCliente);
        } else {
            // A third till holds the customer's telephone: the deletion stops
            // there, its other locks taken.
            db::Conexao telefone(QStringLiteral("Telefone"));
            telefone.definirStringConexao(banco().stringConexao());
            telefone.abrir();
            telefone.iniciarTransacao();
            telefone.executar(QStringLiteral("select cdPessoa from Telefone where cdPessoa = 60 for update"));
            QString falhaDaExclusao;
            std::thread exclusao([&] {
                try {
                    excluirCliente(outroCaixa, 60);
                } catch (const std::exception& e) {
                    falhaDaExclusao = mensagemDe(e);
                }
            });
            std::thread venda([&] {
                db::Conexao caixa(QStringLiteral("CaixaDaVenda"));
                caixa.definirStringConexao(banco().stringConexao());
                caixa.abrir();
                numero = gravarVenda(caixa, 3, paraOCliente);
            });
            // Until both the deletion and the store wait on a lock.
            const int esperando = esperarSessoesEmBloqueio(modulo().conexao(), 2);
            telefone.desfazerTransacao();
            exclusao.join();
            venda.join();
            EXPECT_EQ(esperando, 2) << "a exclusão e a venda não esperaram juntas";
            EXPECT_TRUE(falhaDaExclusao.isEmpty()) << falhaDaExclusao.toStdString();
        }
        EXPECT_TRUE(numero.isEmpty()) << "venda gravada com o cliente excluído: " << numero.toStdString();
        EXPECT_EQ(contar(QStringLiteral("select count(*) from Pessoa where cdPessoa = 60")), 0);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto where cdPessoa = 60")), 0);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto")), lancamentos);
        QStringList mensagens;
        for (size_t i = antes; i < roteiro.mostradas().size(); ++i) mensagens << roteiro.mostradas()[i].texto;
        EXPECT_EQ(mensagens, QStringList{recusa});
    }
}

} // namespace

// Comanda 11's own pre-sale (901) sold on one till while another merges 11
// and 12: the store's claim of 901 waits on the merge's row and, the merge
// committed, must find it merged. Sold or merged, never both.
TEST_P(RecursosDisputados, ComandaVendidaSozinhaEnquantoJuntadaNoutroCaixa) {
    const bool pg = modulo().conexao().motor() == db::Motor::PostgreSQL;
    // The merge, its comandas and pre-sales already written, waits on a
    // lock the test holds before its new pre-sale goes in.
    EsperaNoGatilho espera(modulo().conexao(), QStringLiteral("espera"),
                           QStringLiteral("BEFORE INSERT ON IteOrcamento FOR EACH ROW"), 4750);
    const int cliente = texto(QStringLiteral("select cdCliente from Orcamento where nrOrcamento = 901")).toInt();
    const qint64 vendas = contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'"));
    const QString stringConexao = banco().stringConexao();
    int juntada = 0;
    QString erroJuncao, gravada, erroVenda;
    std::thread juncao([&] {
        try {
            db::Conexao c(QStringLiteral("Juncao"));
            c.definirStringConexao(stringConexao);
            c.abrir();
            juntada = TJuncaoComandas(c, false)
                          .juntar({TComandaListada{QStringLiteral("11"), 2, 901}, TComandaListada{QStringLiteral("12"), 2, 902}},
                                  QDate::currentDate())
                          .nrOrcamento;
        } catch (const std::exception& e) {
            erroJuncao = mensagemDe(e);
        }
    });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 1), 1);
    }
    std::thread venda([&] {
        try {
            db::Conexao c(QStringLiteral("Venda"));
            c.definirStringConexao(stringConexao);
            c.abrir();
            TLista<TPrevenda> prevendas;
            auto p = TPrevenda::Novo();
            p->_numero = QStringLiteral("000901");
            p->_codigoCliente = cliente;
            p->_isComanda = true;
            prevendas.Add(std::move(p));
            const QList<int> mesas{2};
            gravada = gravarVenda(c, 2, [&](VendaEmBranco& v) {
                v.dest._CODIGO = QString::number(cliente);
                v.v.listaDePrevendas = &prevendas;
                v.v.listaDeMesas = &mesas;
            });
        } catch (const std::exception& e) {
            erroVenda = mensagemDe(e);
        }
    });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 2), 2);
        espera.soltar();
    }
    juncao.join();
    venda.join();
    const qint64 vendidas = contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")) - vendas;
    const qint64 juntas = contar(QStringLiteral("select count(*) from Comanda where OrcamentoPrincipal is not null"));
    EXPECT_EQ(vendidas + (juntas > 0 ? 1 : 0), 1) << "juntada " << juntada << " " << erroJuncao.toStdString()
                                                   << " / vendida «" << gravada.toStdString() << "» "
                                                   << erroVenda.toStdString();
    if (pg) {
        // The merge came first: the sale is refused and told why.
        EXPECT_GT(juntada, 0) << erroJuncao.toStdString();
        EXPECT_TRUE(gravada.isEmpty());
        EXPECT_EQ(roteiro.mostradas().back().texto,
                  QStringLiteral("Não foi possível salvar o lançamento de número: 000901. Motivo: A pré-venda de "
                                 "número: 000901 foi juntada à pré-venda %1 (comandas juntadas): não pode ser "
                                 "vendida sozinha.")
                      .arg(juntada));
    }
}

// Comanda 12 sold on one till while another undoes the merge of comanda 11
// (its neighbour on table 2) with comanda 13 of table 3: the undo opens 11
// again and puts table 2 back in use, holding the table's row; the sale,
// whose look found 11 still merged, waits on that row to free the table.
// Whatever the order, a table with an open comanda stays in use.
TEST_P(RecursosDisputados, MesaLiberadaPelaVendaEnquantoJuncaoDesfeitaNoutroCaixa) {
    const bool pg = modulo().conexao().motor() == db::Motor::PostgreSQL;
    comanda13NaMesa3();
    const int juntada =
        TJuncaoComandas(modulo().conexao(), false)
            .juntar({TComandaListada{QStringLiteral("11"), 2, 901}, TComandaListada{QStringLiteral("13"), 3, 903}},
                    QDate::currentDate())
            .nrOrcamento;
    ASSERT_GT(juntada, 0);
    // The undo, table 2 put back in use, waits on a lock the test holds
    // (before its COMMIT) with the table's row still held.
    EsperaNoGatilho espera(modulo().conexao(), QStringLiteral("espera_mesa"),
                           QStringLiteral("AFTER UPDATE ON Mesa FOR EACH ROW"), 4751);
    const QString stringConexao = banco().stringConexao();
    QList<int> devolvidas;
    QString erroDesfazer, gravada, erroVenda;
    std::thread desfazer([&] {
        try {
            db::Conexao c(QStringLiteral("Desfazer"));
            c.definirStringConexao(stringConexao);
            c.abrir();
            devolvidas = TJuncaoComandas::desfazer(c, juntada);
        } catch (const std::exception& e) {
            erroDesfazer = mensagemDe(e);
        }
    });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 1), 1);
    }
    std::thread venda([&] { gravada = venderComanda12(stringConexao, erroVenda); });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 2), 2);
        espera.soltar();
    }
    desfazer.join();
    venda.join();
    // Both took: the merge undone (11 and 13 open again), 12 sold.
    EXPECT_EQ(devolvidas, (QList<int>{11, 13})) << erroDesfazer.toStdString();
    EXPECT_FALSE(gravada.isEmpty()) << erroVenda.toStdString();
    EXPECT_EQ(texto(QStringLiteral("select finalizada from Comanda where nrComanda = 11")), QStringLiteral("0"));
    EXPECT_EQ(texto(QStringLiteral("select finalizada from Comanda where nrComanda = 12")), QStringLiteral("1"));
    EXPECT_EQ(texto(QStringLiteral("select emUso from Mesa where cdMesa = 2")), QStringLiteral("1"))
        << "mesa 2 livre com a comanda 11 aberta";
    if (pg) {
        // The undo came first: 11 was open again when 12 was finished, so 12
        // was not the table's last comanda and its order stays unfinished.
        EXPECT_EQ(texto(QStringLiteral("select dtFinalizacao from AndamentoPedido where nrOrcamento = 902")),
                  QStringLiteral("null"));
    }
}

// Comanda 12 sold on one till while another merges comanda 11 (the other
// comanda of table 2) with comanda 13 of table 3. Each finishes its comanda
// and looks whether table 2 still has an open comanda: the one that finds
// none is the table's last and closes its order's progress. Whatever the
// order, exactly one of the two orders of table 2 is closed; on PostgreSQL
// both tills finish their comanda before either looks (held by a test
// trigger), so each would see the other's comanda still open unless the
// look waits for the table's row.
TEST_P(RecursosDisputados, UltimaComandaDaMesaFechaOAndamentoComJuncaoNoutroCaixa) {
    const bool pg = modulo().conexao().motor() == db::Motor::PostgreSQL;
    comanda13NaMesa3();
    // Every comanda finished waits on a lock the test holds (shared: let
    // go, both go on at once).
    EsperaNoGatilho espera(modulo().conexao(), QStringLiteral("espera_comanda"),
                           QStringLiteral("AFTER UPDATE ON Comanda FOR EACH ROW WHEN (OLD.finalizada = 0 AND "
                                          "NEW.finalizada = 1)"), 4752);
    const QString stringConexao = banco().stringConexao();
    int juntada = 0;
    QString erroJuncao, gravada, erroVenda;
    std::thread juntar([&] {
        try {
            db::Conexao c(QStringLiteral("Juncao"));
            c.definirStringConexao(stringConexao);
            c.abrir();
            juntada = TJuncaoComandas(c, false)
                          .juntar({TComandaListada{QStringLiteral("11"), 2, 901},
                                   TComandaListada{QStringLiteral("13"), 3, 903}},
                                  QDate::currentDate())
                          .nrOrcamento;
        } catch (const std::exception& e) {
            erroJuncao = mensagemDe(e);
        }
    });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 1), 1);
    }
    std::thread venda([&] { gravada = venderComanda12(stringConexao, erroVenda); });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 2), 2);
        espera.soltar();
    }
    juntar.join();
    venda.join();
    ASSERT_GT(juntada, 0) << erroJuncao.toStdString();
    ASSERT_FALSE(gravada.isEmpty()) << erroVenda.toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Comanda where nrComanda in (11, 12, 13) and finalizada = 1")),
              3);
    const QString fechados = texto(QStringLiteral("select count(*) from AndamentoPedido where nrOrcamento in (901, "
                                                  "902) and dtFinalizacao is not null"));
    EXPECT_EQ(fechados, QStringLiteral("1"))
        << "901: " << texto(QStringLiteral("select dtFinalizacao from AndamentoPedido where nrOrcamento = 901")).toStdString()
        << " 902: " << texto(QStringLiteral("select dtFinalizacao from AndamentoPedido where nrOrcamento = 902")).toStdString();
}

// Comanda 12 sold on one till while another merges it with comanda 13 of
// table 3. The sale holds the comanda's pre-sale and then its table; the
// merge held the tables first and then claimed the pre-sales: on PostgreSQL
// (the sale held by a test trigger just after its claim of pre-sale 902,
// the merge started then) each waited for the other and the engine ended
// one with its deadlock text. One of the two takes the comanda now and the
// other is told in words; the comanda is never both sold and merged.
TEST_P(RecursosDisputados, ComandaVendidaEJuntadaAoMesmoTempo) {
    const bool pg = modulo().conexao().motor() == db::Motor::PostgreSQL;
    comanda13NaMesa3();
    EsperaNoGatilho espera(modulo().conexao(), QStringLiteral("espera_prevenda"),
                           QStringLiteral("AFTER UPDATE ON Orcamento FOR EACH ROW WHEN (NEW.nrOrcamento = 902)"),
                           4754);
    const QString stringConexao = banco().stringConexao();
    QString gravada, erroVenda, erroJuncao;
    int juntada = 0;
    std::thread venda([&] { gravada = venderComanda12(stringConexao, erroVenda); });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 1), 1);
    }
    std::thread juntar([&] {
        try {
            db::Conexao c(QStringLiteral("Juncao"));
            c.definirStringConexao(stringConexao);
            c.abrir();
            juntada = TJuncaoComandas(c, false)
                          .juntar({TComandaListada{QStringLiteral("12"), 2, 902},
                                   TComandaListada{QStringLiteral("13"), 3, 903}},
                                  QDate::currentDate())
                          .nrOrcamento;
        } catch (const std::exception& e) {
            erroJuncao = mensagemDe(e);
        }
    });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 2), 2);
        espera.soltar();
    }
    venda.join();
    juntar.join();
    QStringList mostradas;
    for (const auto& m : roteiro.mostradas()) mostradas << m.texto;
    const QString tudo = erroVenda + QStringLiteral(" / ") + erroJuncao + QStringLiteral(" / ") +
                         mostradas.join(QStringLiteral(" | "));
    EXPECT_FALSE(tudo.contains(QStringLiteral("deadlock"), Qt::CaseInsensitive)) << tudo.toStdString();
    EXPECT_NE(gravada.isEmpty(), juntada == 0) << "one of the two takes the comanda: " << tudo.toStdString();
    if (pg) {
        // The sale claimed the pre-sale first: the merge is the one told.
        EXPECT_FALSE(gravada.isEmpty()) << tudo.toStdString();
        EXPECT_EQ(erroJuncao, QStringLiteral("A comanda 12 da mesa 2 já foi faturada, juntada a outra ou está em uso "
                                             "em outro caixa."));
    }
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto where dsLancamento = '000902'")) +
                  contar(QStringLiteral("select count(*) from Comanda where nrComanda = 12 and OrcamentoPrincipal is "
                                        "not null")),
              1);
}

// The same with the panel counting the notes: the sale of comanda 12 counts
// its note on the counter's row after it holds its table, and a merge of the
// other comanda of table 2 (11) with 13 holds that row from its start. On
// PostgreSQL (the merge held by a test trigger after its claim of pre-sale
// 901, the sale started then) each waited for the other, and the sale was
// refused with the engine's deadlock text. Both take now: the merge holds
// the counter last, after the tables, as the sale does.
TEST_P(RecursosDisputados, ComandaVendidaComPainelEOutraDaMesaJuntadaAoMesmoTempo) {
    const bool pg = modulo().conexao().motor() == db::Motor::PostgreSQL;
    comanda13NaMesa3();
    EsperaNoGatilho espera(modulo().conexao(), QStringLiteral("espera_juncao"),
                           QStringLiteral("AFTER UPDATE ON Orcamento FOR EACH ROW WHEN (NEW.nrOrcamento = 901)"),
                           4755);
    const QString stringConexao = banco().stringConexao();
    QString gravada, erroVenda, erroJuncao;
    int juntada = 0;
    std::thread juntar([&] {
        try {
            db::Conexao c(QStringLiteral("Juncao"));
            c.definirStringConexao(stringConexao);
            c.abrir();
            juntada = TJuncaoComandas(c, false)
                          .juntar({TComandaListada{QStringLiteral("11"), 2, 901},
                                   TComandaListada{QStringLiteral("13"), 3, 903}},
                                  QDate::currentDate())
                          .nrOrcamento;
        } catch (const std::exception& e) {
            erroJuncao = mensagemDe(e);
        }
    });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 1), 1);
    }
    std::atomic<bool> vendaTerminada = false;
    std::thread venda([&] {
        gravada = venderComanda12(stringConexao, erroVenda, true);
        vendaTerminada = true;
    });
    if (pg) {
        // The sale either waits for the merge or goes through while the
        // merge is held.
        esperarSessoesEmBloqueio(modulo().conexao(), 2, [&] { return vendaTerminada.load(); });
        espera.soltar();
    }
    juntar.join();
    venda.join();
    QStringList mostradas;
    for (const auto& m : roteiro.mostradas()) mostradas << m.texto;
    const QString tudo = erroVenda + QStringLiteral(" / ") + erroJuncao + QStringLiteral(" / ") +
                         mostradas.join(QStringLiteral(" | "));
    EXPECT_FALSE(gravada.isEmpty()) << tudo.toStdString();
    EXPECT_GT(juntada, 0) << tudo.toStdString();
    EXPECT_EQ(texto(QStringLiteral("select emUso from Mesa where cdMesa = 2")), QStringLiteral("1"))
        << "mesa 2 com a comanda 11 na pré-venda juntada " << juntada;
}

// A merge undone on one till while another merges comandas of the same two
// tables. The undo put back each comanda's pre-sale and table in the
// comandas' order (comanda 10 of table 3, then 12 of table 2), the merge
// holds its tables in the tables' order (2, then 3): on PostgreSQL (the undo
// held by a test trigger once it wrote table 3, the merge started then) each
// waited for the other and the engine ended one with its deadlock text. The
// undo now puts back the pre-sales first and then holds the tables in their
// order: both take.
TEST_P(RecursosDisputados, JuncaoDesfeitaEOutraJuncaoNasMesmasMesas) {
    const bool pg = modulo().conexao().motor() == db::Motor::PostgreSQL;
    comanda13NaMesa3();
    // Comanda 10 (a water, 2,50) on table 3, its pre-sale 910.
    executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dsFlag, dtEmissao, nrDesconto, "
                            "vlValor, vlServico, vlTaxaEntrega, dsImpresso, dsEmUso, cdMesa) values (910, 7, 1, 'C', "
                            "'2024-01-02 20:10:00.000', 0, 2.5, 0.25, 0, 'N', 'N', 3)"));
    executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, vlDesconto, "
                            "dsSituacao) values (910, 1, 2, 1, 2.5, 0, '')"));
    executar(QStringLiteral("insert into MemoOrcamento (nrOrcamento, dsMemo) values (910, '')"));
    executar(QStringLiteral("insert into Comanda (nrComanda, nrOrcamento, finalizada) values (10, 910, 0)"));
    executar(QStringLiteral("insert into AndamentoPedido (nrOrcamento, dsStatus, dtDataPedido, dsEntregaResidencia) "
                            "values (910, 'E', '2024-01-02 20:10:00.000', 'N')"));
    const TResultadoJuncao j = TJuncaoComandas(modulo().conexao(), false)
                                   .juntar({TComandaListada{QStringLiteral("12"), 2, 902},
                                            TComandaListada{QStringLiteral("10"), 3, 910}},
                                           QDate::currentDate());
    ASSERT_GT(j.nrOrcamento, 0);
    EsperaNoGatilho espera(modulo().conexao(), QStringLiteral("espera_mesa3"),
                           QStringLiteral("AFTER UPDATE ON Mesa FOR EACH ROW WHEN (NEW.cdMesa = 3)"), 4756);
    const QString stringConexao = banco().stringConexao();
    QList<int> devolvidas;
    QString erroDesfazer, erroJuncao;
    int juntada = 0;
    std::atomic<bool> desfeita = false;
    std::thread desfazer([&] {
        try {
            db::Conexao c(QStringLiteral("Desfazer"));
            c.definirStringConexao(stringConexao);
            c.abrir();
            devolvidas = TJuncaoComandas::desfazer(c, j.nrOrcamento);
        } catch (const std::exception& e) {
            erroDesfazer = mensagemDe(e);
        }
        desfeita = true;
    });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 1, [&] { return desfeita.load(); }), 1);
    }
    std::thread juntar([&] {
        try {
            db::Conexao c(QStringLiteral("Juncao"));
            c.definirStringConexao(stringConexao);
            c.abrir();
            juntada = TJuncaoComandas(c, false)
                          .juntar({TComandaListada{QStringLiteral("11"), 2, 901},
                                   TComandaListada{QStringLiteral("13"), 3, 903}},
                                  QDate::currentDate())
                          .nrOrcamento;
        } catch (const std::exception& e) {
            erroJuncao = mensagemDe(e);
        }
    });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 2), 2);
        espera.soltar();
    }
    desfazer.join();
    juntar.join();
    EXPECT_EQ(devolvidas, (QList<int>{10, 12})) << erroDesfazer.toStdString();
    EXPECT_GT(juntada, 0) << erroJuncao.toStdString();
    EXPECT_EQ(texto(QStringLiteral("select count(*) from Mesa where cdMesa in (2, 3) and emUso = 1")),
              QStringLiteral("2"));
}

// A merged pre-sale (11 of table 2 with 13 of table 3) sold with the panel
// on one till while another merges the other comandas of the same tables
// crossed (14 of table 3 with 12 of table 2). The merge holds its pre-sales,
// both tables and the counter (on PostgreSQL held there by a test trigger
// when it claims its first comanda), then the sale starts: it holds its
// pre-sale and waits for the tables, and takes the counter after them. Both
// take, and both tables stay in use with the new merge's bills.
TEST_P(RecursosDisputados, JuntadaVendidaEnquantoJuncaoCruzadaNasMesmasMesas) {
    const bool pg = modulo().conexao().motor() == db::Motor::PostgreSQL;
    comanda13NaMesa3();
    comanda14NaMesa3();
    const TResultadoJuncao j1 = TJuncaoComandas(modulo().conexao(), false)
                                    .juntar({TComandaListada{QStringLiteral("11"), 2, 901},
                                             TComandaListada{QStringLiteral("13"), 3, 903}},
                                            QDate::currentDate());
    ASSERT_GT(j1.nrOrcamento, 0);
    EsperaNoGatilho espera(modulo().conexao(), QStringLiteral("espera_cruzada"),
                           QStringLiteral("AFTER UPDATE ON Comanda FOR EACH ROW WHEN (OLD.OrcamentoPrincipal IS NULL "
                                          "AND NEW.OrcamentoPrincipal IS NOT NULL)"), 4757);
    const QString stringConexao = banco().stringConexao();
    QString vendida, erroVenda, erroJuncao;
    int juntada = 0;
    std::atomic<bool> juncaoTerminada = false;
    std::thread juntar([&] {
        try {
            db::Conexao c(QStringLiteral("Juncao"));
            c.definirStringConexao(stringConexao);
            c.abrir();
            juntada = TJuncaoComandas(c, false)
                          .juntar({TComandaListada{QStringLiteral("14"), 3, 904},
                                   TComandaListada{QStringLiteral("12"), 2, 902}},
                                  QDate::currentDate())
                          .nrOrcamento;
        } catch (const std::exception& e) {
            erroJuncao = mensagemDe(e);
        }
        juncaoTerminada = true;
    });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 1, [&] { return juncaoTerminada.load(); }), 1);
    }
    std::thread venda([&] {
        try {
            db::Conexao c(QStringLiteral("VendaJuntada"));
            c.definirStringConexao(stringConexao);
            c.abrir();
            TLista<TPrevenda> prevendas;
            auto p = TPrevenda::Novo();
            p->_numero = QStringLiteral("%1").arg(j1.nrOrcamento, 6, 10, QLatin1Char('0'));
            p->_codigoCliente = 1;
            p->_isComanda = true;
            p->_cdMesa = QStringLiteral("2");
            prevendas.Add(std::move(p));
            vendida = gravarVenda(c, 2, [&](VendaEmBranco& v) {
                v.dest._CODIGO = QStringLiteral("1");
                v.v.listaDePrevendas = &prevendas;
                v.v.listaDeMesas = &j1.mesas;
                v.v.UsaDulmDelivery = true;
                v.v.painel = true;
            });
        } catch (const std::exception& e) {
            erroVenda = mensagemDe(e);
        }
    });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 2), 2);
        espera.soltar();
    }
    juntar.join();
    venda.join();
    QStringList mostradas;
    for (const auto& m : roteiro.mostradas()) mostradas << m.texto;
    const QString tudo = erroVenda + QStringLiteral(" / ") + erroJuncao + QStringLiteral(" / ") +
                         mostradas.join(QStringLiteral(" | "));
    EXPECT_FALSE(vendida.isEmpty()) << tudo.toStdString();
    EXPECT_GT(juntada, 0) << tudo.toStdString();
    EXPECT_EQ(texto(QStringLiteral("select count(*) from Mesa where cdMesa in (2, 3) and emUso = 1")),
              QStringLiteral("2"));
}

// Two pre-sales of two customers (2 and 8) sold at once on two tills
// (neither takes the launch counter nor the other's customer), one with rice
// then beans (products 3 and 4), the other with beans then rice. Each store
// moved the stock in an order of its items: on PostgreSQL (each held by a
// test trigger once it moved its first product, the second started after
// the first was held) each waited for the other's product and the engine
// ended one with its deadlock text. The stock now moves in the products'
// order: both take, and the stock went down by both.
TEST_P(RecursosDisputados, DuasVendasComOsMesmosProdutosEmOrdemTrocada) {
    const bool pg = modulo().conexao().motor() == db::Motor::PostgreSQL;
    executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente, dsImpresso) values (3001, 2, 'N'), "
                            "(3002, 8, 'N')"));
    const qint64 arroz = contar(QStringLiteral("select nrQtdReal from Produto where cdProduto = 3"));
    const qint64 feijao = contar(QStringLiteral("select nrQtdReal from Produto where cdProduto = 4"));
    // Each store held at its first product moved, whichever it is (before
    // the row: the row's lock is taken, and an after trigger would wait
    // for the statement's end).
    EsperaNoGatilho espera(modulo().conexao(), QStringLiteral("espera_estoque"),
                           QStringLiteral("BEFORE UPDATE ON Produto FOR EACH ROW"), 4758);
    const QString stringConexao = banco().stringConexao();
    const auto vender = [&](int prevenda, int cliente, const QStringList& produtos, QString& erro) -> QString {
        try {
            db::Conexao c(QStringLiteral("Venda%1").arg(prevenda));
            c.definirStringConexao(stringConexao);
            c.abrir();
            VendaEmBranco venda(c, prevenda - 3000);
            for (const QString& produto : produtos) venda.item(produto, 1, 10);
            venda.pagamento.valor = venda.totais._vTotalNF;
            venda.pagamento.addPagamentoEmDinheiro(venda.totais._vTotalNF, venda.totais._vTotalNF);
            venda.dest._CODIGO = QString::number(cliente);
            TLista<TPrevenda> prevendas;
            auto p = TPrevenda::Novo();
            p->_numero = QString::number(prevenda).rightJustified(6, QLatin1Char('0'));
            p->_codigoCliente = cliente;
            prevendas.Add(std::move(p));
            venda.v.listaDePrevendas = &prevendas;
            TGravacaoVenda g(c, nullptr);
            return g.salvarNotaFiscal_Fase2(venda.v) ? g.numeroDaNota : QString();
        } catch (const std::exception& e) {
            erro = mensagemDe(e);
        }
        return {};
    };
    QString v1, v2, e1, e2;
    std::atomic<bool> primeiraTerminada = false;
    std::thread t1([&] {
        v1 = vender(3001, 2, {QStringLiteral("3"), QStringLiteral("4")}, e1);
        primeiraTerminada = true;
    });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 1, [&] { return primeiraTerminada.load(); }), 1);
    }
    std::thread t2([&] { v2 = vender(3002, 8, {QStringLiteral("4"), QStringLiteral("3")}, e2); });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 2), 2);
        espera.soltar();
    }
    t1.join();
    t2.join();
    QStringList mostradas;
    for (const auto& m : roteiro.mostradas()) mostradas << m.texto;
    const QString tudo = e1 + QStringLiteral(" / ") + e2 + QStringLiteral(" / ") + mostradas.join(QStringLiteral(" | "));
    EXPECT_EQ(v1, QStringLiteral("003001")) << tudo.toStdString();
    EXPECT_EQ(v2, QStringLiteral("003002")) << tudo.toStdString();
    EXPECT_EQ(contar(QStringLiteral("select nrQtdReal from Produto where cdProduto = 3")), arroz - 2);
    EXPECT_EQ(contar(QStringLiteral("select nrQtdReal from Produto where cdProduto = 4")), feijao - 2);
}

// A sale of customer 8 with beans then rice (products 4 and 3) cancelled on
// one till while another sells a pre-sale of customer 2 with rice then beans.
// The cancellation gave the stock back in its items' order: on PostgreSQL
// (each held by a test trigger once it moved its first product) it held the
// beans and waited for the rice the sale held, and the engine ended one with
// its deadlock text. The cancellation now holds its stock rows first in the
// order the sale takes them: both take, and the stock is as before less the
// pre-sale's.
TEST_P(RecursosDisputados, CancelamentoEVendaComOsMesmosProdutosEmOrdemTrocada) {
    const bool pg = modulo().conexao().motor() == db::Motor::PostgreSQL;
    const qint64 arroz = contar(QStringLiteral("select nrQtdReal from Produto where cdProduto = 3"));
    const qint64 feijao = contar(QStringLiteral("select nrQtdReal from Produto where cdProduto = 4"));
    const QString stringConexao = banco().stringConexao();
    const auto vender = [&](db::Conexao& c, int caixa, int cliente, const QStringList& produtos,
                            const QString& prevenda) -> QString {
        VendaEmBranco venda(c, caixa);
        for (const QString& produto : produtos) venda.item(produto, 1, 10);
        venda.pagamento.valor = venda.totais._vTotalNF;
        venda.pagamento.addPagamentoEmDinheiro(venda.totais._vTotalNF, venda.totais._vTotalNF);
        venda.dest._CODIGO = QString::number(cliente);
        TLista<TPrevenda> prevendas;
        if (!prevenda.isEmpty()) {
            auto p = TPrevenda::Novo();
            p->_numero = prevenda;
            p->_codigoCliente = cliente;
            prevendas.Add(std::move(p));
            venda.v.listaDePrevendas = &prevendas;
        }
        TGravacaoVenda g(c, nullptr);
        return g.salvarNotaFiscal_Fase2(venda.v) ? g.numeroDaNota : QString();
    };
    const QString cancelada = vender(modulo().conexao(), 1, 8, {QStringLiteral("4"), QStringLiteral("3")}, {});
    ASSERT_FALSE(cancelada.isEmpty());
    executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente, dsImpresso) values (3001, 2, 'N')"));
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
    EsperaNoGatilho espera(modulo().conexao(), QStringLiteral("espera_estoque"),
                           QStringLiteral("BEFORE UPDATE ON Produto FOR EACH ROW"), 4759);
    bool cancelou = false;
    QString vendida, erroCancelamento, erroVenda;
    std::atomic<bool> cancelamentoTerminado = false;
    std::thread cancelar([&] {
        try {
            db::Conexao c(QStringLiteral("Cancelamento"));
            c.definirStringConexao(stringConexao);
            c.abrir();
            TRegistroDeEventos registro(c);
            TCancelamentoPedido cancelamento(c, &registro, TAmbienteCancelamento{5, false});
            TPedidoEncontrado pedido;
            if (cancelamento.localizarLancamento(0, cancelada, pedido))
                cancelou = cancelamento.cancelarLancamento(0, cancelada, QStringLiteral("Cliente desistiu da compra"),
                                                           pedido);
        } catch (const std::exception& e) {
            erroCancelamento = mensagemDe(e);
        }
        cancelamentoTerminado = true;
    });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 1, [&] { return cancelamentoTerminado.load(); }), 1);
    }
    std::thread venda([&] {
        try {
            db::Conexao c(QStringLiteral("Venda"));
            c.definirStringConexao(stringConexao);
            c.abrir();
            vendida = vender(c, 2, 2, {QStringLiteral("3"), QStringLiteral("4")}, QStringLiteral("003001"));
        } catch (const std::exception& e) {
            erroVenda = mensagemDe(e);
        }
    });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 2), 2);
        espera.soltar();
    }
    cancelar.join();
    venda.join();
    QStringList mostradas;
    for (const auto& m : roteiro.mostradas()) mostradas << m.texto;
    const QString tudo = erroCancelamento + QStringLiteral(" / ") + erroVenda + QStringLiteral(" / ") +
                         mostradas.join(QStringLiteral(" | "));
    EXPECT_TRUE(cancelou) << tudo.toStdString();
    EXPECT_EQ(vendida, QStringLiteral("003001")) << tudo.toStdString();
    EXPECT_EQ(contar(QStringLiteral("select nrQtdReal from Produto where cdProduto = 3")), arroz - 1);
    EXPECT_EQ(contar(QStringLiteral("select nrQtdReal from Produto where cdProduto = 4")), feijao - 1);
}

// Two merges crossed over tables 2 and 3 (11 of table 2 with 13 of table 3;
// 14 of table 3 with 12 of table 2), then sold on two tills at once. Each
// sale frees its first table and finishes the other: taken in the list's
// order, each would hold one table and wait for the other's (on PostgreSQL
// both held by a test trigger when the first table they finish closes their
// order's progress), and the
// engine would end one with its deadlock error. Both are sold; nothing left
// half-done.
TEST_P(RecursosDisputados, JuncoesCruzadasVendidasAoMesmoTempo) {
    const bool pg = modulo().conexao().motor() == db::Motor::PostgreSQL;
    comanda13NaMesa3();
    comanda14NaMesa3();
    const TResultadoJuncao j1 = TJuncaoComandas(modulo().conexao(), false)
                                    .juntar({TComandaListada{QStringLiteral("11"), 2, 901},
                                             TComandaListada{QStringLiteral("13"), 3, 903}},
                                            QDate::currentDate());
    const TResultadoJuncao j2 = TJuncaoComandas(modulo().conexao(), false)
                                    .juntar({TComandaListada{QStringLiteral("14"), 3, 904},
                                             TComandaListada{QStringLiteral("12"), 2, 902}},
                                            QDate::currentDate());
    ASSERT_GT(j1.nrOrcamento, 0);
    ASSERT_GT(j2.nrOrcamento, 0);
    EsperaNoGatilho espera(modulo().conexao(), QStringLiteral("espera_mesa_cruzada"),
                           QStringLiteral("AFTER UPDATE ON AndamentoPedido FOR EACH ROW"), 4753);
    const qint64 vendas = contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'"));
    const QString stringConexao = banco().stringConexao();
    QString v1, v2, e1, e2;
    std::thread t1([&] { v1 = venderJuntada(stringConexao, j1.nrOrcamento, 2, j1.mesas, e1); });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 1), 1);
    }
    std::thread t2([&] { v2 = venderJuntada(stringConexao, j2.nrOrcamento, 3, j2.mesas, e2); });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 2), 2);
        espera.soltar();
    }
    t1.join();
    t2.join();
    QStringList mostradas;
    for (const auto& m : roteiro.mostradas()) mostradas << m.texto;
    EXPECT_FALSE(v1.isEmpty()) << e1.toStdString() << " / " << mostradas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(v2.isEmpty()) << e2.toStdString() << " / " << mostradas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")) - vendas, 2);
    EXPECT_EQ(texto(QStringLiteral("select count(*) from Mesa where cdMesa in (2, 3) and emUso = 1")),
              QStringLiteral("0"));
}

// The same crossed merges over tables 2 and 3: one till sells the first
// while the other abandons the sale of the second (F4 releases its merged
// pre-sale and gives its comandas back to their tables). Taken in the
// comandas' order, the release would hold one table and wait for the other,
// which the sale (taking both in the tables' order) holds; on PostgreSQL
// both are held by a test trigger after the release's first table. Both
// end: the sale stored, the merge released, table 2 and 3 in use with the
// comandas given back.
TEST_P(RecursosDisputados, JuncaoVendidaEnquantoAOutraCruzadaELiberada) {
    const bool pg = modulo().conexao().motor() == db::Motor::PostgreSQL;
    comanda13NaMesa3();
    comanda14NaMesa3();
    const TResultadoJuncao j1 = TJuncaoComandas(modulo().conexao(), false)
                                    .juntar({TComandaListada{QStringLiteral("11"), 2, 901},
                                             TComandaListada{QStringLiteral("13"), 3, 903}},
                                            QDate::currentDate());
    const TResultadoJuncao j2 = TJuncaoComandas(modulo().conexao(), false)
                                    .juntar({TComandaListada{QStringLiteral("14"), 3, 904},
                                             TComandaListada{QStringLiteral("12"), 2, 902}},
                                            QDate::currentDate());
    ASSERT_GT(j1.nrOrcamento, 0);
    ASSERT_GT(j2.nrOrcamento, 0);
    EsperaNoGatilho espera(modulo().conexao(), QStringLiteral("espera_mesa_liberada"),
                           QStringLiteral("AFTER UPDATE ON Mesa FOR EACH ROW"), 4754);
    const QString stringConexao = banco().stringConexao();
    QString venda, erroVenda, erroLiberacao;
    bool liberada = false;
    std::thread liberacao([&] {
        try {
            db::Conexao c(QStringLiteral("Liberacao"));
            c.definirStringConexao(stringConexao);
            c.abrir();
            liberada = liberarPrevendaDaComanda(c, j2.nrOrcamento, false) == SituacaoLiberacao::Liberada;
        } catch (const std::exception& e) {
            erroLiberacao = mensagemDe(e);
        }
    });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 1), 1);
    }
    std::thread t([&] { venda = venderJuntada(stringConexao, j1.nrOrcamento, 2, j1.mesas, erroVenda); });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 2), 2);
        espera.soltar();
    }
    liberacao.join();
    t.join();
    QStringList mostradas;
    for (const auto& m : roteiro.mostradas()) mostradas << m.texto;
    EXPECT_TRUE(liberada) << erroLiberacao.toStdString();
    EXPECT_FALSE(venda.isEmpty()) << erroVenda.toStdString() << " / " << mostradas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Comanda where nrComanda in (12, 14) and finalizada = 0 and "
                                    "OrcamentoPrincipal is null")),
              2);
    EXPECT_EQ(texto(QStringLiteral("select count(*) from Mesa where cdMesa in (2, 3) and emUso = 1")),
              QStringLiteral("2"));
}

// A merge whose first comanda is not on its lowest table (13 of table 3 with
// 15 of table 2) undone on one till while another sells comandas 12 of table
// 2 and 14 of table 3 together. Taken in the comandas' order, the undo would
// hold table 3 and wait for table 2, which the sale (taking both in the
// tables' order) holds while it waits for table 3; on PostgreSQL the undo is
// held by a test trigger after its first table. Both end: the merge undone,
// its comandas back on their tables, the sale stored.
TEST_P(RecursosDisputados, JuncaoDesfeitaEnquantoOutroCaixaVendeAsMesas) {
    const bool pg = modulo().conexao().motor() == db::Motor::PostgreSQL;
    comanda13NaMesa3();
    comanda14NaMesa3();
    // Comanda 15 (a water, 2,50) on table 2, its pre-sale 905.
    executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dsFlag, dtEmissao, nrDesconto, "
                            "vlValor, vlServico, vlTaxaEntrega, dsImpresso, dsEmUso, cdMesa) values (905, 7, 1, 'C', "
                            "'2024-01-02 20:30:00.000', 0, 2.5, 0.25, 0, 'N', 'N', 2)"));
    executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, vlDesconto, "
                            "dsSituacao) values (905, 1, 2, 1, 2.5, 0, '')"));
    executar(QStringLiteral("insert into MemoOrcamento (nrOrcamento, dsMemo) values (905, '')"));
    executar(QStringLiteral("insert into Comanda (nrComanda, nrOrcamento, finalizada) values (15, 905, 0)"));
    executar(QStringLiteral("insert into AndamentoPedido (nrOrcamento, dsStatus, dtDataPedido, dsEntregaResidencia) "
                            "values (905, 'E', '2024-01-02 20:30:00.000', 'N')"));
    const TResultadoJuncao j = TJuncaoComandas(modulo().conexao(), false)
                                   .juntar({TComandaListada{QStringLiteral("13"), 3, 903},
                                            TComandaListada{QStringLiteral("15"), 2, 905}},
                                           QDate::currentDate());
    ASSERT_GT(j.nrOrcamento, 0);
    EsperaNoGatilho espera(modulo().conexao(), QStringLiteral("espera_mesa_desfeita"),
                           QStringLiteral("AFTER UPDATE ON Mesa FOR EACH ROW"), 4755);
    const QString stringConexao = banco().stringConexao();
    QList<int> devolvidas;
    QString venda, erroVenda, erroDesfazer;
    std::thread desfazer([&] {
        try {
            db::Conexao c(QStringLiteral("Desfazer"));
            c.definirStringConexao(stringConexao);
            c.abrir();
            devolvidas = TJuncaoComandas::desfazer(c, j.nrOrcamento);
        } catch (const std::exception& e) {
            erroDesfazer = mensagemDe(e);
        }
    });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 1), 1);
    }
    std::thread vender([&] {
        try {
            db::Conexao c(QStringLiteral("VendaDasMesas"));
            c.definirStringConexao(stringConexao);
            c.abrir();
            TLista<TPrevenda> prevendas;
            for (const auto& [numero, mesa] : {std::pair{"000902", "2"}, std::pair{"000904", "3"}}) {
                auto p = TPrevenda::Novo();
                p->_numero = QString::fromLatin1(numero);
                p->_codigoCliente = 1;
                p->_isComanda = true;
                p->_cdMesa = QString::fromLatin1(mesa);
                prevendas.Add(std::move(p));
            }
            const QList<int> mesas{2, 3};
            venda = gravarVenda(c, 2, [&](VendaEmBranco& v) {
                v.dest._CODIGO = QStringLiteral("1");
                v.v.listaDePrevendas = &prevendas;
                v.v.listaDeMesas = &mesas;
                v.v.UsaDulmDelivery = true;
            });
        } catch (const std::exception& e) {
            erroVenda = mensagemDe(e);
        }
    });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(modulo().conexao(), 2), 2);
        espera.soltar();
    }
    desfazer.join();
    vender.join();
    QStringList mostradas;
    for (const auto& m : roteiro.mostradas()) mostradas << m.texto;
    EXPECT_EQ(devolvidas, (QList<int>{13, 15})) << erroDesfazer.toStdString();
    EXPECT_FALSE(venda.isEmpty()) << erroVenda.toStdString() << " / " << mostradas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Comanda where nrComanda in (13, 15) and finalizada = 0 and "
                                    "OrcamentoPrincipal is null")),
              2);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Comanda where nrComanda in (12, 14) and finalizada = 1")), 2);
}

// Comanda 11 merged with 13 of table 3, then the other comanda of table 2
// (12) sold alone: table 2 keeps its bill open in the merged pre-sale (whose
// table it is), so it stays in use, as the merge left it and as the undo
// keeps a table another open merge holds. The merged pre-sale sold, both
// tables are free.
TEST_P(RecursosDisputados, MesaDeJuncaoAbertaFicaEmUsoComAVendaDaOutraComanda) {
    comanda13NaMesa3();
    const TResultadoJuncao j = TJuncaoComandas(modulo().conexao(), false)
                                   .juntar({TComandaListada{QStringLiteral("11"), 2, 901},
                                            TComandaListada{QStringLiteral("13"), 3, 903}},
                                           QDate::currentDate());
    ASSERT_GT(j.nrOrcamento, 0);
    QString erro;
    ASSERT_FALSE(venderComanda12(banco().stringConexao(), erro).isEmpty()) << erro.toStdString();
    EXPECT_EQ(texto(QStringLiteral("select emUso from Mesa where cdMesa = 2")), QStringLiteral("1"))
        << "mesa 2 livre com a conta dela aberta na pré-venda juntada " << j.nrOrcamento;
    ASSERT_FALSE(venderJuntada(banco().stringConexao(), j.nrOrcamento, 2, j.mesas, erro).isEmpty())
        << erro.toStdString();
    EXPECT_EQ(texto(QStringLiteral("select count(*) from Mesa where cdMesa in (2, 3) and emUso = 1")),
              QStringLiteral("0"));
}

INSTANCIAR_EM_CADA_BANCO(RecursosDisputados);

} // namespace arquivo_RecursosDisputadosTest
