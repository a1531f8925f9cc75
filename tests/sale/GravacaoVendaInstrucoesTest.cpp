// The store's rows written in few statements: batches and stock of every
// item together, the instalment, receipt and till rows of the cash part
// together, and the MAX + 1 locks of MovConta and Cheque taken at once. The
// rows must be exactly those of one statement per row, on both engines.

#include <gtest/gtest.h>

#include "payment/ClassesPagamento.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/Excecao.h"
#include "platform/db/ContagemInstrucoes.h"
#include "platform/db/Dialeto.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/EspelhoVenda.h"
#include "sale/store/GravacaoVenda.h"
#include "core/NumeracaoMaxMaisUm.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDate>

#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_GravacaoVendaInstrucoesTest {

namespace {

using cenario_gravacao::linhas;
using cenario_gravacao::numero;

class GravacaoVendaInstrucoes : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db::Conexao& c = conexao();
        c.executar(QStringLiteral("update Sequencial set nrPedidos = 123"));
        c.executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (5, 'CLIENTE', 'N')"));
        for (int p : {101, 102, 103})
            c.executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal) values (%1, 'P', 10)")
                           .arg(p));
        for (const char* lote : {"L1", "L2"})
            c.executar(QStringLiteral("insert into IteLote (cdProduto, nrLote, nrQtd, dsLancamento, cdPessoa) "
                                      "values (101, '%1', 5, '', -1)")
                           .arg(QLatin1String(lote)));
        c.executar(QStringLiteral("insert into MovConta (cdlancto, nrConta) values (50, 'X')"));
        c.executar(QStringLiteral("insert into Cheque (nrCodigo, cdPessoa, vlCheque) values (70, 9, 1)"));
        c.executar(QStringLiteral("insert into Recibo (cdPessoa, vlValor) values (9, 1)"));
    }

    QStringList estoque() {
        return linhas(conexao(), QStringLiteral("select cdProduto, CAST(nrQtdReal AS NUMERIC(18,3)) from Produto "
                                                "order by cdProduto"));
    }
    QStringList lotes() {
        return linhas(conexao(),
                      QStringLiteral("select nrLote, CAST(nrQtd AS NUMERIC(18,3)) from IteLote order by nrLote"));
    }

    ui::RoteiroAtivo roteiro;
};

struct Venda : cenario_gravacao::VendaEmBranco {
    explicit Venda(db::Conexao& c) : VendaEmBranco(c, 3, 2) {}
    void lote(TItemNF* item, const char* nr, double qtd) {
        auto l = TLoteValidade::Novo();
        l->_nLote = QLatin1String(nr);
        l->_qLote = qtd;
        item->adicionarLote(std::move(l));
    }
};

// Normalises "10.000" / "10" / "10.0" as the engines print a NUMERIC(18,3).
QStringList semZeros(QStringList l) {
    for (QString& linha : l) {
        QStringList colunas = linha.split(QLatin1Char('|'));
        for (QString& s : colunas) {
            bool numerico = false;
            s.toDouble(&numerico);
            if (!numerico || !s.contains(QLatin1Char('.'))) continue;
            while (s.endsWith(QLatin1Char('0'))) s.chop(1);
            if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        }
        linha = colunas.join(QLatin1Char('|'));
    }
    return l;
}

// Stock and batches come out as one update per row would leave them, also
// when a product or a batch comes back in the same sale (which one statement
// could not change twice).
TEST_P(GravacaoVendaInstrucoes, EstoqueELotesComoUmaInstrucaoPorLinha) {
    struct Caso {
        const char* nome;
        std::function<void(Venda&)> itens;
        QStringList estoque;   // cdProduto|nrQtdReal
        QStringList lotes;     // nrLote|nrQtd
    } casos[] = {
        {"produtos distintos, um com lote",
         [](Venda& v) {
             v.lote(v.item(QStringLiteral("101"), 2, 1), "L1", 2);
             v.item(QStringLiteral("102"), 1.5, 1);
             v.item(QStringLiteral("103"), 1, 1, false);   // no stock
         },
         {"101|8", "102|8.5", "103|10"}, {"L1|3", "L2|5"}},
        {"o mesmo produto em duas linhas, o mesmo lote",
         [](Venda& v) {
             v.lote(v.item(QStringLiteral("101"), 2, 1), "L1", 2);
             v.item(QStringLiteral("102"), 1, 1);
             v.lote(v.item(QStringLiteral("101"), 1, 1), "L1", 1);
         },
         {"101|7", "102|9", "103|10"}, {"L1|2", "L2|5"}},
        {"o mesmo lote duas vezes na linha, e dois lotes",
         [](Venda& v) {
             TItemNF* a = v.item(QStringLiteral("101"), 4, 1);
             v.lote(a, "L1", 1);
             v.lote(a, "L2", 2);
             v.lote(a, "L1", 1);
         },
         {"101|6", "102|10", "103|10"}, {"L1|3", "L2|3"}},
        {"CFOP de entrada soma ao estoque e ao lote",
         [](Venda& v) {
             TItemNF* a = v.item(QStringLiteral("101"), 2, 1);
             a->_CFOP = QStringLiteral("1202");
             v.lote(a, "L2", 2);
             v.item(QStringLiteral("102"), 0.25, 1);
         },
         {"101|12", "102|9.75", "103|10"}, {"L1|5", "L2|7"}},
        {"linha que não movimenta estoque nem lote",
         [](Venda& v) {
             TItemNF* a = v.item(QStringLiteral("101"), 2, 1);
             a->_alterarEstoque = false;
             v.lote(a, "L1", 2);
             v.item(QStringLiteral("102"), 3, 1);
         },
         {"101|10", "102|7", "103|10"}, {"L1|5", "L2|5"}},
    };
    const QStringList estoqueInicial = estoque();
    const QStringList lotesIniciais = lotes();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Venda venda(conexao());
        caso.itens(venda);
        venda.pagamento.valor = venda.totais._vTotalNF;
        venda.pagamento.addPagamentoEmDinheiro(venda.totais._vTotalNF, venda.totais._vTotalNF);
        TGravacaoVenda g(conexao(), nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
        EXPECT_EQ(semZeros(estoque()), caso.estoque);
        EXPECT_EQ(semZeros(lotes()), caso.lotes);
        EXPECT_EQ(numero(conexao(), QStringLiteral("select count(*) from IteLcto where dsLancamento = '") +
                                        g.numeroDaNota + QLatin1Char('\'')),
                  venda.itens.Count());
        // Back to the start for the next case.
        conexao().executar(QStringLiteral("update Produto set nrQtdReal = 10"));
        conexao().executar(QStringLiteral("update IteLote set nrQtd = 5"));
        ASSERT_EQ(estoque(), estoqueInicial);
        ASSERT_EQ(lotes(), lotesIniciais);
    }
}

// A bad CFOP on a line stops the store before anything is written, whichever
// way the stock goes in.
TEST_P(GravacaoVendaInstrucoes, CfopInvalidoNaoGravaNada) {
    Venda venda(conexao());
    venda.item(QStringLiteral("101"), 1, 1);
    venda.item(QStringLiteral("102"), 1, 1)->_CFOP = QStringLiteral("X102");
    venda.pagamento.valor = venda.totais._vTotalNF;
    venda.pagamento.addPagamentoEmDinheiro(venda.totais._vTotalNF, venda.totais._vTotalNF);
    const QStringList antes = cenario_gravacao::instantaneo(conexao());
    TGravacaoVenda g(conexao(), nullptr);
    EXPECT_FALSE(g.salvarNotaFiscal_Fase2(venda.v));
    EXPECT_FALSE(conexao().emTransacao());
    EXPECT_EQ(cenario_gravacao::instantaneo(conexao()), antes);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas()[0].texto.contains(QStringLiteral("'X102' não é um CFOP válido")));
}

// Cash, two transfers to accounts and two cheques: five till rows (more than
// the first statement takes), every one on the sale's receipt; the receipt's
// line and the instalment; MovConta and Cheque numbered on from their
// maxima, one after the other.
TEST_P(GravacaoVendaInstrucoes, AVistaComCincoLinhasDeCaixaEDuasNumeracoes) {
    Venda venda(conexao());
    venda.item(QStringLiteral("102"), 1, 10);
    venda.pagamento.valor = venda.totais._vTotalNF;
    venda.pagamento.addPagamentoEmDinheiro(Currency::deDouble(4), Currency::deDouble(5));
    venda.pagamento.addPagamentoEmTransferencia(Currency::deDouble(2), QStringLiteral("0001-9"), QStringLiteral("17"),
                                                QStringLiteral("111"));
    venda.pagamento.addPagamentoEmTransferencia(Currency::deDouble(1), QStringLiteral("0002-7"), QStringLiteral("18"),
                                                QStringLiteral("222"));
    venda.pagamento.addPagamentoEmCheque(Currency::deDouble(3));
    for (const char* nr : {"000001", "000002"}) {
        auto ch = std::make_unique<TCheque>();
        ch->numeroBanco = QStringLiteral("001");
        ch->numeroCheque = QLatin1String(nr);
        ch->valor = Currency::deDouble(1.5);
        ch->data = QDate::currentDate().addDays(30);
        venda.pagamento.cheque->cheques.Add(std::move(ch));
    }
    TGravacaoVenda g(conexao(), nullptr);
    ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
    ASSERT_EQ(g.numeroDaNota, QStringLiteral("000124"));

    const qint64 recibo = numero(conexao(), QStringLiteral("select max(idRecibo) from Recibo"));
    EXPECT_GT(recibo, 1);   // not the earlier receipt
    EXPECT_EQ(venda.pagamento.dinheiro->numeroRecibo, QString::number(recibo));
    const QString r = QString::number(recibo);
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select nrRecibo, dsLancamento, dsDocumento from IteRecibo")),
              QStringList{r + QStringLiteral("|000124|000124-1/1")});
    EXPECT_EQ(semZeros(linhas(conexao(), QStringLiteral("select dsDocumento, CAST(vlValor AS NUMERIC(18,2)) from "
                                                        "Parcela"))),
              QStringList{QStringLiteral("000124-1/1|10")});
    // Every till row on the receipt (the rows sorted: the table keeps no order).
    QStringList caixa = semZeros(linhas(conexao(), QStringLiteral("select nrRecibo, dsExtenso, CAST(vlValor AS "
                                                                  "NUMERIC(18,2)), dstPag, cdParticipante, cd_Caixa, "
                                                                  "cdTurno, dsLancamento from Caixa")));
    caixa.sort();
    QStringList esperado{r + QStringLiteral("|Dinheiro|4|null|null|3|2|000124"),
                         r + QStringLiteral("|Depóst Bancário|2|17|111|3|2|000124"),
                         r + QStringLiteral("|Depóst Bancário|1|18|222|3|2|000124"),
                         r + QStringLiteral("|Ch a Prazo|1.5|null|null|3|2|000124"),
                         r + QStringLiteral("|Ch a Prazo|1.5|null|null|3|2|000124")};
    esperado.sort();
    EXPECT_EQ(caixa, esperado);
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select cdlancto, nrConta, nrRecibo from MovConta where cdlancto > 50 "
                                               "order by cdlancto")),
              (QStringList{QStringLiteral("51|0001-9|") + r, QStringLiteral("52|0002-7|") + r}));
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select nrCodigo, dsCheque, dsNota from Cheque where nrCodigo > 70 "
                                               "order by nrCodigo")),
              (QStringList{QStringLiteral("71|000001|000124"), QStringLiteral("72|000002|000124")}));
}

// PostgreSQL: from the counter to the COMMIT the till waits for the server
// once. A sale with stock, a batch, cash, a transfer to an account and a
// cheque, its statements already prepared by an earlier sale, costs three
// round trips: the business date; BEGIN, the operation's key, the counter
// and every write (the writes take the number from the server, and are
// answered before the COMMIT goes, so that a write the server never
// finished leaves nothing in doubt); and the COMMIT.
TEST_P(GravacaoVendaInstrucoes, EntreOContadorEOCommitUmaViagem) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "SQLite runs in the process: no round trips";
    const auto vender = [&](qint64& antesDoCommit) {
        Venda venda(conexao());
        venda.lote(venda.item(QStringLiteral("101"), 2, 1), "L1", 2);
        venda.item(QStringLiteral("102"), 1, 3);
        venda.pagamento.valor = venda.totais._vTotalNF;
        venda.pagamento.addPagamentoEmDinheiro(Currency::deDouble(2), Currency::deDouble(2));
        venda.pagamento.addPagamentoEmTransferencia(Currency::deDouble(2), QStringLiteral("0001-9"),
                                                    QStringLiteral("17"), QStringLiteral("111"));
        venda.pagamento.addPagamentoEmCheque(Currency::deDouble(1));
        auto ch = std::make_unique<TCheque>();
        ch->numeroBanco = QStringLiteral("001");
        ch->numeroCheque = QStringLiteral("000009");
        ch->valor = Currency::deDouble(1);
        ch->data = QDate::currentDate().addDays(30);
        venda.pagamento.cheque->cheques.Add(std::move(ch));
        TGravacaoVenda g(conexao(), nullptr);
        const qint64 inicio = db::viagensAoServidor();
        g.antesDaConfirmacao = [&](const TLancamentoReservado&) { antesDoCommit = db::viagensAoServidor() - inicio; };
        EXPECT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
        const qint64 total = db::viagensAoServidor() - inicio;
        // The receipt's number came back all the same, and the bank movement names it.
        const QString recibo = QString::number(numero(conexao(), QStringLiteral("select max(idRecibo) from Recibo")));
        EXPECT_EQ(venda.pagamento.dinheiro->numeroRecibo, recibo);
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select nrRecibo from MovConta where dsCheque = '") +
                                        g.numeroDaNota + QLatin1Char('\'')),
                  QStringList{recibo});
        EXPECT_EQ(numero(conexao(), QStringLiteral("select count(*) from Caixa where nrRecibo = ") + recibo), 3);
        return total;
    };
    qint64 antesDoCommit = -1;
    vender(antesDoCommit);   // prepares the statements on the connection
    EXPECT_EQ(vender(antesDoCommit), 3);
    EXPECT_EQ(antesDoCommit, 2) << "the till waited for BEGIN or the counter before sending the writes";
}

// The MAX + 1 locks of several tables are taken by one statement and held
// to the commit: another connection cannot take either meanwhile.
TEST_P(GravacaoVendaInstrucoes, BloqueiosDeNumeracaoJuntosAteOCommit) {
    db::Query q(conexao());
    EXPECT_THROW(bloquearNumeracoes(q, {QStringLiteral("MovConta")}), Excecao);   // no transaction
    {
        db::Transacao t(conexao());
        EXPECT_THROW(bloquearNumeracoes(q, {QStringLiteral("MovConta; drop table Cheque")}), Excecao);
    }
    if (GetParam() != db::Motor::PostgreSQL) {
        // SQLite holds the whole database from BEGIN IMMEDIATE: no statement.
        EXPECT_TRUE(sqlBloqueioMaxMaisUm(conexao().dialeto(), 2).isEmpty());
        db::Transacao t(conexao());
        bloquearNumeracoes(q, {QStringLiteral("MovConta"), QStringLiteral("Cheque")});
        t.confirmar();
        return;
    }
    EXPECT_EQ(sqlBloqueioMaxMaisUm(conexao().dialeto(), 2).count(QStringLiteral("pg_advisory_xact_lock")), 2);

    std::unique_ptr<db::Conexao> outra = banco().novaConexao();
    auto livre = [&](const char* tabela) {
        db::Query o(*outra);
        o.setSQL(QStringLiteral("select pg_try_advisory_lock(hashtext(:t))"));
        o.param(QStringLiteral("t"), QString::fromLatin1(tabela));
        o.open();
        const bool pegou = o.campo(0).asBoolean();
        o.close();
        if (pegou) {
            o.setSQL(QStringLiteral("select pg_advisory_unlock(hashtext(:t))"));
            o.param(QStringLiteral("t"), QString::fromLatin1(tabela));
            o.open();
            o.close();
        }
        return pegou;
    };
    {
        db::Transacao t(conexao());
        // The names in any case take the same locks as the store's.
        bloquearNumeracoes(q, {QStringLiteral("MovConta"), QStringLiteral("CHEQUE")});
        EXPECT_FALSE(livre("movconta"));
        EXPECT_FALSE(livre("cheque"));
        EXPECT_TRUE(livre("orcamento"));
        t.confirmar();
    }
    EXPECT_TRUE(livre("movconta"));
    EXPECT_TRUE(livre("cheque"));
}

} // namespace

// The mark handed out before the transaction is the one at the commit when
// the counter gives the number expected, field by field (the operation and
// its server session included): the screen then writes it once, outside the
// counter's lock. When another till takes a number in between, only the
// number differs, and the commit's mark holds the number stored.
TEST_P(GravacaoVendaInstrucoes, MarcaAntesDoContadorIgualADoCommit) {
    for (const bool outroCaixaNoMeio : {false, true}) {
        SCOPED_TRACE(outroCaixaNoMeio ? "outro caixa no meio" : "sozinho");
        Venda venda(conexao());
        venda.item(QStringLiteral("102"), 1, 3);
        venda.pagamento.valor = venda.totais._vTotalNF;
        venda.pagamento.addPagamentoEmDinheiro(venda.totais._vTotalNF, venda.totais._vTotalNF);
        TGravacaoVenda g(conexao(), nullptr);
        std::optional<TMarcaVendaGravada> previsto, confirmado;
        g.antesDoContador = [&](const TMarcaVendaGravada& m) {
            previsto = m;
            EXPECT_FALSE(conexao().emTransacao());
            if (outroCaixaNoMeio)
                conexao().executar(QStringLiteral("update Sequencial set nrPedidos = nrPedidos + 1 where cdCodigo = 1"));
        };
        g.antesDaConfirmacao = [&](const TLancamentoReservado&) { confirmado = g.marcaReservada(); };
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
        ASSERT_TRUE(previsto && confirmado);
        EXPECT_EQ(confirmado->numero, g.numeroDaNota);
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsLancamento from Lancto where dsLancamento = '") +
                                        g.numeroDaNota + QLatin1Char('\'')),
                  QStringList{g.numeroDaNota});
        TMarcaVendaGravada comONumero = *previsto;
        comONumero.numero = confirmado->numero;
        EXPECT_EQ(linhaMarcaVendaGravada(comONumero), linhaMarcaVendaGravada(*confirmado));
        EXPECT_EQ(previsto->numero == confirmado->numero, !outroCaixaNoMeio);
    }
}

INSTANCIAR_EM_CADA_BANCO(GravacaoVendaInstrucoes);

} // namespace arquivo_GravacaoVendaInstrucoesTest
