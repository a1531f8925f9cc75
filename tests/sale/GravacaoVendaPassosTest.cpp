// The later steps of the sale store: cheques, card receivables, pre-sales,
// tables and comandas, composite components, the settlement with customer
// credit, the use of a loyalty prize; the MAX + 1 numbering they use; and the
// rollback of every one of them when a later step fails.

#include <gtest/gtest.h>

#include "core/DOMCliente.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "core/NotaEletronica.h"
#include "core/PerfilInstalacao.h"
#include "payment/ClassesPagamento.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "core/DOMPremio.h"
#include "core/DAOUsoPontos.h"
#include "core/NEGUsoPontos.h"
#include "tests/fixtures/TurnoAbertoDeTeste.h"
#include "sale/imports/FinalizacaoComanda.h"
#include "sale/store/GravacaoVenda.h"
#include "payment/LiquidacaoCredito.h"
#include "core/NumeracaoMaxMaisUm.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/CaixasAoMesmoTempo.h"
#include "tests/sale/CenarioGravacao.h"
#include "tests/sale/VendaDeCem.h"

#include <QDate>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_GravacaoVendaPassosTest {


namespace {

// One text per row, the columns joined by "|": t text, i integer, m money
// (two decimals), f float (three decimals), d date, n "null" or "set".
QStringList linhas(db::Conexao& c, const QString& sql, const char* tipos) {
    // The letters in tipos drive the read: letter i reads column i, so they must follow the
    // select's order and must not outnumber its columns. A select with more columns than letters
    // would have the extra ones silently left out of the comparison.
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    QStringList r;
    for (; !q.eof(); q.next()) {
        QStringList colunas;
        for (int i = 0; tipos[i]; ++i) {
            const db::Campo campo = q.campo(i);
            // A null is caught before the typed read, so an empty column comes out as "null" and
            // can't be mistaken for 0, 0,00 or an empty text. Only the letter n goes past this
            // test, because there the null itself is what gets reported.
            if (campo.isNull() && tipos[i] != 'n') {
                colunas << QStringLiteral("null");
                continue;
            }
            switch (tipos[i]) {
            case 'i': colunas << QString::number(campo.asInteger()); break;
            case 'm': colunas << campo.asCurrency().formatar(2); break;
            case 'f': colunas << QString::number(campo.asFloat(), 'f', 3); break;
            case 'd': colunas << campo.asDate().toString(QStringLiteral("dd/MM/yyyy")); break;
            case 'n': colunas << (campo.isNull() ? QStringLiteral("null") : QStringLiteral("set")); break;
            default: colunas << campo.asString(); break;
            }
        }
        r << colunas.join(QLatin1Char('|'));
    }
    return r;
}

// Another till stores a sale after this store has read the number it
// expects and before it takes the counter.
void outroCaixaTomaONumeroPrevisto(TGravacaoVenda& g, db::Conexao& c) {
    // The hook holds the connection by reference, so c must outlive g. The update runs at the
    // moment between the expected number and the counter: with the counter at 123 the store
    // expects 124, this moves the row to 124, and the sale then takes 125.
    g.antesDoContador = [&c](const TMarcaVendaGravada&) {
        c.executar(QStringLiteral("update Sequencial set nrPedidos = nrPedidos + 1 where cdCodigo = 1"));
    };
}

// Gives the day in the same dd/MM/yyyy form as the letter d of linhas, so that expected and read
// dates compare as text; hoje(30) is the due date 30 days from today. A test running across
// midnight may see the two sides on different days.
QString hoje(int dias = 0) { return QDate::currentDate().addDays(dias).toString(QStringLiteral("dd/MM/yyyy")); }

// Records each settlement it is asked for; may fail on request.
class LiquidacaoDeTeste : public ILiquidacaoCredito {
public:
    // Keeps the amount as text for the tests to compare. The SQL text of a Currency ends in four
    // decimals, and dropping the last two characters turns 100.0000 into the "100.00" that the
    // cases expect.
    void baixarComCreditoDoCliente(db::Query& qry, Currency valor) override {
        valores << valor.paraTextoSql().chopped(2);
        // Something written inside the store's transaction.
        qry.setSQL(QStringLiteral("Insert Into Recibo (cdPessoa, vlValor, dsObs) Values (5, :VALOR, 'credito')"));
        qry.param(QStringLiteral("VALOR"), valor);
        qry.execSQL();
        // The failure comes after the insert, not before it, so that the store's rollback has a
        // row written by the settlement itself to undo.
        if (falhar) throw Excecao(QStringLiteral("documento de crédito sem saldo"));
    }
    QStringList valores;
    bool falhar = false;
};

// Stands in for a comanda finish that can't complete. It throws before touching the query, so
// whatever is left in the database after the failure could only come from the store's own steps.
class FinalizacaoQueFalha : public IFinalizacaoComanda {
public:
    void finalizaComanda_e_AbreMesa(int, db::Query&, bool) override {
        throw Excecao(QStringLiteral("comanda presa"));
    }
};

// A sale of 100,00 (one good); each test pays it its own way.
struct Venda : VendaDeCem {
    // The sale points at its own liquidacao member, so a Venda must stay where it was built: a
    // copy would still point at the settlement of the first. With "S" set here, a credit tender
    // reaches that settlement unless a test changes the setting.
    explicit Venda(db::Conexao& c) : VendaDeCem(c) {
        // A date far from today on purpose. The tests expect hoje() in columns such as dtEmissao
        // and dtData, so a row stamped from this field would be noticed at once.
        v.dataServidor = QStringLiteral("01/01/2000");
        v.liquidacaoCredito = &liquidacao;
        v.vBaixaAutomatica_Credito = QStringLiteral("S");
    }
    LiquidacaoDeTeste liquidacao;
};

// Fixture shared by the tests of the store's steps, run on each engine. It seeds one small
// database whose numbers are the base of the expected rows, can swap it for a fresh one between
// the cases of a test, can make a chosen table refuse inserts, and keeps the messages shown so
// that a refusal can be checked by its text.
class GravacaoPassos : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be looked at here. Without this the seeding would go on against a database that may
        // not be there.
        if (IsSkipped() || HasFatalFailure()) return;
        preparar();
    }

    void preparar() {
        db::Conexao& c = conexao();
        // The expected numbers all follow from these seeds: the counter at 123 gives sale 000124,
        // the cheque 41 makes the next cheque 42, and the account movement 60 makes the next one
        // 61. Changing a seed changes the expectations of many tests.
        c.executar(QStringLiteral("update Sequencial set nrPedidos = 123"));
        c.executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (5, 'CLIENTE', 'S')"));
        c.executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal) values (101, 'A', 10)"));
        c.executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal) values (102, 'B', 10)"));
        c.executar(QStringLiteral("insert into Cheque (nrCodigo, cdPessoa, vlCheque) values (41, 9, 1)"));
        c.executar(QStringLiteral("insert into MovConta (cdlancto, nrConta) values (60, 'X')"));
    }

    // Gives a case the seeds again, with no rows, counters or triggers from the case before. The
    // former database is destroyed by the assignment, so a connection reference taken earlier must
    // not be used after this call; the tests take theirs afterwards.
    void novoBanco() {
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        preparar();
        // The recorded messages outlive the database, so they are emptied by hand. Otherwise the
        // check for exactly one message would count those of earlier cases, and primeiraMensagem
        // would return an old one.
        roteiro.roteiro().mostradas.clear();
    }

    // Returns an empty text when nothing was shown, so it can be streamed into an assertion
    // whether or not the store gave a reason.
    QString primeiraMensagem() const {
        return roteiro.mostradas().empty() ? QString() : roteiro.mostradas()[0].texto;
    }

public:
    // A trigger that makes every insert into the table fail.
    void falharAoInserirEm(const QString& tabela) {
        // In SQLite raise(abort) undoes only the failing statement and leaves the transaction open
        // with its earlier rows, so undoing those is left to the store. PostgreSQL needs a trigger
        // function; it takes the table's name from TG_TABLE_NAME, so one function, replaced on
        // each call, serves every table.
        if (conexao().motor() == db::Motor::SQLite) {
            conexao().executar(QStringLiteral("create trigger falha_%1 before insert on %1 begin "
                                              "select raise(abort, 'falha provocada em %1'); end")
                                   .arg(tabela));
        } else {
            conexao().executar(QStringLiteral("create or replace function falha_provocada() returns trigger as $$ "
                                              "begin raise exception 'falha provocada em %', TG_TABLE_NAME; end $$ "
                                              "language plpgsql"));
            conexao().executar(QStringLiteral("create trigger falha_%1 before insert on %1 for each row execute "
                                              "function falha_provocada()")
                                   .arg(tabela));
        }
    }

    void tirarFalha(const QString& tabela) {
        // PostgreSQL names a trigger together with its table, while SQLite looks it up by name
        // alone. The PostgreSQL function stays behind, which does no harm as no trigger calls it
        // any more.
        conexao().executar(conexao().motor() == db::Motor::SQLite
                               ? QStringLiteral("drop trigger falha_%1").arg(tabela)
                               : QStringLiteral("drop trigger falha_%1 on %1").arg(tabela));
    }

public:
    ui::RoteiroAtivo roteiro;
};

} // namespace

// Each mix of tenders writes its own rows: cheques, till rows, instalments,
// card receivables and the settlement of customer credit.
TEST_P(GravacaoPassos, CadaMisturaDePagamentoGravaSuasLinhas) {
    // Each list must be in the order of the select that reads it, not in the order the tenders
    // were added. Launches come with status B before F, and till rows are then sorted by
    // dsExtenso, so "Ch a Prazo" stands before "Ch a Vista" although the cheque for today was
    // added first.
    struct Caso {
        const char* nome;
        std::function<void(Venda&)> pagar;
        QStringList lanctos;    // dsLancamento|cdPessoa|dsStatus|nrParcelas|vlValor|CDCONVENIO|cdTipoCartao|IND_PGTO|nrFrete
        QStringList caixas;     // dsLancamento|cdPessoa|dsStatus|dsExtenso|vlValor|receipt
        QStringList parcelas;   // dsLancamento|cdPessoa|dsStatus|dsDocumento|vlValor|vlDesconto|vlAmortizado
        QStringList cheques;    // nrCodigo|dsCheque|vlCheque|dsstatus|dsDeb_Cred|cdBanco|cdPessoa|dsUsuario|dsVendedor|dsNota|dtBompara|DtCompensacao|CpfCnpj|dsSitCheque
        QStringList liquidacoes;
    } casos[] = {
        {"só dinheiro",
         [](Venda& v) { v.pagamento.addPagamentoEmDinheiro(Currency::deDouble(100), Currency::deDouble(100)); },
         {QStringLiteral("000124|5|F|1|100,00|null|null|0|0")},
         {QStringLiteral("000124|5|F|Dinheiro|100,00|set")},
         {QStringLiteral("000124|5|F|000124-1/1|100,00|0,00|100,00")},
         {},
         {}},
        {"dois cheques, um à vista e um a prazo",
         [](Venda& v) {
             // The last argument is the days until the cheque is due: 0 gives a till row "Ch a
             // Vista" and 30 gives "Ch a Prazo". Both still count as paid, so the single
             // instalment of 100,00 is fully amortised, and the cheques take 42 and 43 after the
             // seeded 41.
             v.cheque("000777", 60, 0);
             v.cheque("000778", 40, 30);
         },
         {QStringLiteral("000124|5|F|1|100,00|null|null|2|0")},
         {QStringLiteral("000124|5|F|Ch a Prazo|40,00|set"), QStringLiteral("000124|5|F|Ch a Vista|60,00|set")},
         {QStringLiteral("000124|5|F|000124-1/1|100,00|0,00|100,00")},
         {QStringLiteral("42|000777|60,00|A|C|001|5|17 OPERADO|7|000124|%1|%1|11122233344|null").arg(hoje()),
          QStringLiteral("43|000778|40,00|A|C|001|5|17 OPERADO|7|000124|%1|%1|11122233344|null").arg(hoje(30))},
         {}},
        {"dois cartões: crédito com a venda, débito em recebível",
         [](Venda& v) {
             // The first card stays on the sale's own launch, which carries its company 40 and the
             // full 100,00. The second gets a separate launch with status B and value 0,00; its
             // 30,00 and its discount of 0,30 stand in the till row and the instalment of that
             // launch.
             v.cartao(40, "10", {70}, 1.75);
             v.cartao(41, "20", {30}, 0.3);
         },
         {QStringLiteral("000124|5|B|1|0,00|41|2|2|9"), QStringLiteral("000124|5|F|1|100,00|40|1|2|0")},
         {QStringLiteral("000124|5|B|Cartão|30,00|null"), QStringLiteral("000124|5|F|Cartão|70,00|null")},
         {QStringLiteral("000124|5|B|00124-1/1|30,00|0,30|0,00"),
          QStringLiteral("000124|5|F|000124-1/1|70,00|1,75|0,00")},
         {},
         {}},
        {"crediário em três parcelas",
         [](Venda& v) { v.crediario({33.34, 33.33, 33.33}); },
         {QStringLiteral("000124|5|F|3|100,00|null|null|1|0")},
         {QStringLiteral("000124|5|F|Vend Prazo|100,00|null")},
         {QStringLiteral("000124|5|F|000124-1/3|33,34|0,00|0,00"),
          QStringLiteral("000124|5|F|000124-2/3|33,33|0,00|0,00"),
          QStringLiteral("000124|5|F|000124-3/3|33,33|0,00|0,00")},
         {},
         {}},
        {"crédito do cliente com baixa automática",
         [](Venda& v) { v.pagamento.addPagamentoEmCredito(Currency::deDouble(100)); },
         {QStringLiteral("000124|5|F|1|100,00|null|null|2|0")},
         {QStringLiteral("000124|5|F|Credito|100,00|set")},
         {QStringLiteral("000124|5|F|000124-1/1|100,00|0,00|100,00")},
         {},
         {QStringLiteral("100.00")}},
        {"crédito do cliente sem baixa automática: nada a liquidar",
         [](Venda& v) {
             // With the setting at "N" the missing settlement is no obstacle: the credit's till
             // row, receipt and paid instalment are written as before. The same null pointer with
             // "S" or "D" makes the store refuse the sale, as the failure test below shows.
             v.pagamento.addPagamentoEmCredito(Currency::deDouble(100));
             v.v.vBaixaAutomatica_Credito = QStringLiteral("N");
             v.v.liquidacaoCredito = nullptr;
         },
         {QStringLiteral("000124|5|F|1|100,00|null|null|2|0")},
         {QStringLiteral("000124|5|F|Credito|100,00|set")},
         {QStringLiteral("000124|5|F|000124-1/1|100,00|0,00|100,00")},
         {},
         {}},
        {"misto: dinheiro, cheque, crediário e um cartão em recebível",
         [](Venda& v) {
             // 10 + 20 + 40 + 30 make the 100,00. Cash and cheque form a first instalment of 30,00
             // that is already paid, and the two of 20,00 follow as open ones, hence 1/3 to 3/3.
             // Beside store credit even the first card becomes a receivable, so the sale's launch
             // has no card company.
             v.pagamento.addPagamentoEmDinheiro(Currency::deDouble(10), Currency::deDouble(10));
             v.cheque("000900", 20, 15);
             v.crediario({20, 20});
             v.cartao(40, "10", {30}, 0.6);
         },
         {QStringLiteral("000124|5|B|1|0,00|40|1|2|9"), QStringLiteral("000124|5|F|3|100,00|null|null|1|0")},
         {QStringLiteral("000124|5|B|Cartão|30,00|null"), QStringLiteral("000124|5|F|Ch a Prazo|20,00|set"),
          QStringLiteral("000124|5|F|Dinheiro|10,00|set"), QStringLiteral("000124|5|F|Vend Prazo|40,00|null")},
         {QStringLiteral("000124|5|B|000124-1/|30,00|0,60|0,00"),
          QStringLiteral("000124|5|F|000124-1/3|30,00|0,00|30,00"),
          QStringLiteral("000124|5|F|000124-2/3|20,00|0,00|0,00"),
          QStringLiteral("000124|5|F|000124-3/3|20,00|0,00|0,00")},
         {QStringLiteral("42|000900|20,00|A|C|001|5|17 OPERADO|7|000124|%1|%1|11122233344|null").arg(hoje(15))},
         {}},
    };
    // Also with another till taking the number expected while the sale is
    // prepared: every row then holds the number the counter gave (125).
    for (const bool outroCaixaNoMeio : {false, true})
        for (const Caso& caso : casos) {
            SCOPED_TRACE(caso.nome);
            SCOPED_TRACE(outroCaixaNoMeio ? "outro caixa no meio" : "sozinho");
            const auto comONumero = [&](QStringList esperado) {
                // Replaces the four digits "0124" and not the whole "000124", because a
                // receivable's document can read "00124-1/1". The shorter text is found in both
                // forms, so "000124" becomes "000125" and "00124-1/1" becomes "00125-1/1".
                if (outroCaixaNoMeio) esperado.replaceInStrings(QStringLiteral("0124"), QStringLiteral("0125"));
                return esperado;
            };
            // The fresh database comes before the sale, which is built on its connection. It also
            // puts the counter back to 123 and the highest cheque to 41, so each case expects the
            // same numbers whatever ran before it.
            novoBanco();
            Venda venda(conexao());
            caso.pagar(venda);
            TGravacaoVenda g(conexao(), nullptr);
            if (outroCaixaNoMeio) outroCaixaTomaONumeroPrevisto(g, conexao());
            ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << primeiraMensagem().toStdString();
            EXPECT_EQ(g.numeroDaNota, outroCaixaNoMeio ? QStringLiteral("000125") : QStringLiteral("000124"));

            EXPECT_EQ(linhas(conexao(),
                             QStringLiteral("select dsLancamento, cdPessoa, dsStatus, nrParcelas, vlValor, CDCONVENIO, "
                                            "cdTipoCartao, IND_PGTO, nrFrete from Lancto "
                                            "order by dsStatus, dsLancamento, cdPessoa"),
                             "titimiiti"),
                      comONumero(caso.lanctos));
            // The receipt column is read with the letter n: only its presence matters here. Cash,
            // cheque and credit rows carry a receipt, while card and store credit rows have none,
            // as nothing has been received for them yet.
            EXPECT_EQ(linhas(conexao(),
                             QStringLiteral("select dsLancamento, cdPessoa, dsStatus, dsExtenso, vlValor, nrRecibo "
                                            "from Caixa order by dsStatus, dsLancamento, dsExtenso"),
                             "tittmn"),
                      comONumero(caso.caixas));
            EXPECT_EQ(linhas(conexao(),
                             QStringLiteral("select dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, vlDesconto, "
                                            "vlAmortizado from Parcela order by dsStatus, dsLancamento, dsDocumento"),
                             "tittmmm"),
                      comONumero(caso.parcelas));
            // The filter leaves out the seeded cheque 41, so a case without cheques expects an
            // empty list.
            EXPECT_EQ(linhas(conexao(),
                             QStringLiteral("select nrCodigo, dsCheque, vlCheque, dsstatus, dsDeb_Cred, cdBanco, "
                                            "cdPessoa, dsUsuario, dsVendedor, dsNota, dtBompara, DtCompensacao, "
                                            "CpfCnpj, dsSitCheque from Cheque where nrCodigo > 41 order by nrCodigo"),
                             "itmtttitttddtt"),
                      comONumero(caso.cheques));
            // The receipt's line, in the same statement as the cash instalment.
            for (const QString& linha : linhas(conexao(),
                                               QStringLiteral("select dsLancamento, dsDocumento from IteRecibo "
                                                              "where dsLancamento is not null"),
                                               "tt"))
                EXPECT_TRUE(linha.startsWith(g.numeroDaNota + QLatin1Char('|') + g.numeroDaNota +
                                             QStringLiteral("-1/")))
                    << linha.toStdString();
            // Compares the calls and not only the rows: a credit sale must ask for one settlement
            // of its amount, and every other mix for none.
            EXPECT_EQ(venda.liquidacao.valores, caso.liquidacoes);
        }
}

// The receivable launch of a card carries the sale's customer, seller, date
// and state, and nothing of its taxes.
TEST_P(GravacaoPassos, RecebivelDoCartaoTemOCabecalhoDoLancamentoB) {
    // The card of company 40 goes with the sale's launch, so the rows with status B all belong to
    // company 41: one launch with two instalments of 25,00. This is why the header below ends in 2
    // and why one launch row and one till row are expected.
    Venda venda(conexao());
    venda.cartao(40, "10", {50}, 1);
    venda.cartao(41, "11", {25, 25}, 0.5);
    TGravacaoVenda g(conexao(), nullptr);
    ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << primeiraMensagem().toStdString();
    EXPECT_EQ(linhas(conexao(),
                     QStringLiteral("select cdTipo, dtEmissao, Dt_Efefiva_E_S, dsUf, vlDesconto, vlvalorProd, "
                                    "cdComissao, vlComissao, CDCOBRANCA, dsOBS, dsFlag, NRCHVACESSO, nrParcelas "
                                    "from Lancto where dsStatus = 'B'"),
                     "iddtmmimittti"),
              QStringList{QStringLiteral("6|%1|%1|SE|0,00|0,00|7|0,00|null|null|null|null|2").arg(hoje())});
    EXPECT_EQ(linhas(conexao(),
                     QStringLiteral("select cdPessoa_1, dtData, cdTurno, cd_Caixa, dsFlag, dsDeb_Cred, dsCaixa, "
                                    "dtEfetiva from Caixa where dsStatus = 'B'"),
                     "idittttn"),
              QStringList{QStringLiteral("17|%1|2|3|F|C|Venda de Produtos|set").arg(hoje())});
    // The two instalments fall due 30 and 60 days from today, numbered 1/2 and 2/2 within the
    // receivable rather than within the sale.
    EXPECT_EQ(linhas(conexao(),
                     QStringLiteral("select nrParcelas, dsDocumento, dtVencimento from Parcela "
                                    "where dsStatus = 'B' order by nrParcelas"),
                     "itd"),
              (QStringList{QStringLiteral("1|00124-1/2|%1").arg(hoje(30)),
                           QStringLiteral("2|00124-2/2|%1").arg(hoje(60))}));
}

// From the third receivable on, each card takes one more leading zero.
TEST_P(GravacaoPassos, CartoesAlemDoSegundoGanhamZerosNoLancamento) {
    // Five cards of 20,00 pay the 100,00. The first stays with the sale and the other four become
    // receivables: the first is kept under customer 5, the next ones under the company's own code,
    // with 000124 for company 42, 0000124 for 43 and 00000124 for 44.
    Venda venda(conexao());
    venda.cartao(40, "10", {20}, 0);
    for (int k = 0; k < 4; ++k) venda.cartao(41 + k, "20", {20}, 0);
    TGravacaoVenda g(conexao(), nullptr);
    ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << primeiraMensagem().toStdString();
    EXPECT_EQ(linhas(conexao(),
                     QStringLiteral("select dsLancamento, cdPessoa, CDCONVENIO from Lancto where dsStatus = 'B' "
                                    "order by CDCONVENIO"),
                     "tii"),
              (QStringList{QStringLiteral("000124|5|41"), QStringLiteral("000124|42|42"),
                           QStringLiteral("0000124|43|43"), QStringLiteral("00000124|44|44")}));
}

// Two cards of one company in one sale, and a receivable of that company
// already stored under the sale's number (a settlement of an earlier launch
// of that number): each receivable takes the next free number of the series,
// and every card is owed.
TEST_P(GravacaoPassos, CartoesDaMesmaEmpresaCadaUmComSeuLancamento) {
    // The earlier receivable already holds the number 0000124 for company 42. It has neither a
    // card company nor till or instalment rows, so it shows up in the launches as the line ending
    // in null and is absent from the two checks that follow.
    conexao().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, vlValor) values "
                                      "('0000124', 42, 'B', 22, 5)"));
    Venda venda(conexao());
    venda.crediario({20});   // 20,00 of store credit and 80,00 in four cards
    venda.cartao(40, "10", {20}, 0);
    venda.cartao(41, "10", {20}, 0);
    venda.cartao(41, "20", {20}, 0);
    venda.cartao(42, "20", {20}, 0);
    TGravacaoVenda g(conexao(), nullptr);
    ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << primeiraMensagem().toStdString();
    EXPECT_EQ(linhas(conexao(),
                     QStringLiteral("select dsLancamento, cdPessoa, CDCONVENIO from Lancto where dsStatus = 'B' "
                                    "order by cdPessoa, dsLancamento"),
                     "tii"),
              (QStringList{QStringLiteral("000124|5|40"), QStringLiteral("0000124|41|41"),
                           QStringLiteral("000124|41|41"), QStringLiteral("00000124|42|42"),
                           QStringLiteral("0000124|42|null")}));
    // The two receivables of company 41 must come out as two till rows of 20,00 under different
    // numbers. Had the second reused the first one's number, one of the amounts would be missing
    // here or the insert would have clashed. As text, 0000124 sorts before 000124.
    EXPECT_EQ(linhas(conexao(),
                     QStringLiteral("select dsLancamento, cdPessoa, vlValor from Caixa where dsStatus = 'B' "
                                    "order by cdPessoa, dsLancamento"),
                     "tim"),
              (QStringList{QStringLiteral("000124|5|20,00"), QStringLiteral("0000124|41|20,00"),
                           QStringLiteral("000124|41|20,00"), QStringLiteral("00000124|42|20,00")}));
    // One instalment for each of the four cards of this sale; the receivable stored beforehand
    // adds none.
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select count(*) from Parcela where dsStatus = 'B'"), "i"),
              QStringList{QStringLiteral("4")});
}

// A sale whose receivables cannot all be written under its number is
// refused whole; a later step's failure, or a failure of the settlement or
// of the comanda finish, also rolls back the counters, the MAX + 1 numbers
// and every row written before it.
TEST_P(GravacaoPassos, FalhaDeUmPassoTardioDesfazContadoresENumeros) {
    // This object and the pre-sale list are handed to the sale by address in one of the cases, so
    // they are declared ahead of the loop and outlive every sale made in it.
    FinalizacaoQueFalha falha;
    TLista<TPrevenda> prevendas;
    {
        auto p = TPrevenda::Novo();
        p->_numero = QStringLiteral("000500");
        p->_codigoCliente = 5;
        prevendas.Add(std::move(p));
    }
    // motivo is matched as the beginning of the reason, not as the whole. For a failing insert the
    // rest of the text comes from the database and differs between engines, so those cases give
    // only the store's own words, or nothing at all.
    struct Caso {
        const char* nome;
        std::function<void(Venda&)> preparar;
        QString motivo;
    } casos[] = {
        {"inserção falha na última tabela (UsoPontos)",
         [this](Venda&) { falharAoInserirEm(QStringLiteral("UsoPontos")); },
         QStringLiteral("Erro ao registrar uso de pontos. Motivo: ")},
        {"inserção falha nos componentes",
         [this](Venda&) { falharAoInserirEm(QStringLiteral("IteComposicao")); }, QString()},
        {"a liquidação do crédito falha",
         [](Venda& v) { v.liquidacao.falhar = true; },
         QStringLiteral("documento de crédito sem saldo")},
        {"sem liquidação de crédito instalada",
         [](Venda& v) { v.v.liquidacaoCredito = nullptr; },
         QStringLiteral("A baixa automática do crédito do cliente não está disponível nesta versão.")},
        {"sem liquidação de crédito instalada, baixa por documento",
         [](Venda& v) {
             // The settlement by document, "D", needs the settlement object just as "S" does, and
             // the refusal has the same text.
             v.v.liquidacaoCredito = nullptr;
             v.v.vBaixaAutomatica_Credito = QStringLiteral("D");
         },
         QStringLiteral("A baixa automática do crédito do cliente não está disponível nesta versão.")},
        {"a finalização da comanda falha",
         [&](Venda& v) {
             // The pre-sale needs a stored row, and this one is inserted before the snapshot is
             // taken, so it belongs to the expected state. A rollback must leave it there, not
             // marked as invoiced.
             conexao().executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente) values (500, 5)"));
             v.v.listaDePrevendas = &prevendas;
             v.v.UsaDulmDelivery = true;
             v.v.finalizacaoComanda = &falha;
         },
         QStringLiteral("comanda presa")},
        {"prêmio sem cliente",
         [](Venda& v) { v.v.clienteSelecionado = nullptr; },
         QStringLiteral("Erro ao registrar uso de pontos. Motivo: cliente não informado.")},
        {"oito cartões", [](Venda& v) {
             // Eight cards of 1,00 come on top of the tenders the loop has already added, 108,00
             // in all. The negative discount is a surcharge of 8,00 that keeps paid and due
             // amounts equal, so the refusal is for the number of cards and not for a wrong total.
             for (int k = 0; k < 8; ++k) v.cartao(40 + k, "20", {1}, 0);
             v.pagamento.valorDesconto = Currency::deDouble(-8);   // a surcharge the cards pay
         },
         TGravacaoVenda::mensagemCartoesDemais()},
    };
    TCliente cliente;
    cliente.setCodigo(5);
    TPremio premio;
    premio.setIdPremio(3);
    TLista<TProdutoComposto> componentes;
    auto componente = TProdutoComposto::Novo();
    componente->_codigo = QStringLiteral("102");
    componente->_quantidade = 1;
    // deBruto takes the raw value, in ten-thousandths: 100000 is 10,00.
    componente->_precoTotal = Currency::deBruto(100000);
    componentes.Add(std::move(componente));

    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoBanco();
        // Every late step has something to write: cheque and transfer numbers
        // taken, credit, store credit, a card receivable, components, a prize.
        Venda venda(conexao());
        // The tenders add up to the sale's 100,00: cheque 10, transfer 10, credit 10, store credit
        // 40 and card 30. Keep the sum when changing one of them, or the sale may be refused for
        // its payment and the step under test would not be reached.
        venda.cheque("000777", 10, 0);
        venda.pagamento.addPagamentoEmTransferencia(Currency::deDouble(10), QStringLiteral("0001-2"),
                                                    QStringLiteral("17"), QString());
        venda.pagamento.addPagamentoEmCredito(Currency::deDouble(10));
        venda.crediario({40});
        venda.cartao(40, "10", {30}, 0);
        venda.v.listaDeProdutosCompostos = &componentes;
        venda.v.premioFidelidade = &premio;
        venda.v.clienteSelecionado = &cliente;
        // Runs after the common set-up so that a case can take something away again, such as the
        // customer or the settlement.
        caso.preparar(venda);
        // Taken after the case's own preparation and just before the store. Taken any earlier, the
        // rows a case inserts for itself would look like something the failed sale had left
        // behind.
        const QStringList antes = cenario_gravacao::instantaneo(conexao());

        TGravacaoVenda g(conexao(), nullptr);
        EXPECT_FALSE(g.salvarNotaFiscal_Fase2(venda.v));
        // The store must close its transaction on the failing road too. An open one would keep its
        // locks and would hide the missing rollback, since the snapshot is read on this same
        // connection.
        EXPECT_FALSE(conexao().emTransacao());
        EXPECT_EQ(cenario_gravacao::instantaneo(conexao()), antes);
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        // The number is taken from g and not written out, because it depends on the case: the one
        // with a pre-sale is numbered after that pre-sale, the others from the counter.
        const QString esperado = QStringLiteral("Não foi possível salvar o lançamento de número: ") +
                                 g.numeroDaNota + QStringLiteral(". Motivo: ") + caso.motivo;
        EXPECT_TRUE(primeiraMensagem().startsWith(esperado)) << primeiraMensagem().toStdString();
    }

    // Mended, the same sale takes the numbers the failure did not use.
    novoBanco();
    // The second half tries the same sale twice on the same store object: first with the prize's
    // insert failing, then with the trigger gone. The retry has to start afresh, without rows or
    // numbers kept in memory from the first attempt.
    falharAoInserirEm(QStringLiteral("UsoPontos"));
    Venda venda(conexao());
    venda.cheque("000777", 10, 0);
    venda.pagamento.addPagamentoEmTransferencia(Currency::deDouble(10), QStringLiteral("0001-2"), QStringLiteral("17"),
                                                QString());
    venda.dinheiro(80, 80);
    venda.v.premioFidelidade = &premio;
    venda.v.clienteSelecionado = &cliente;
    TGravacaoVenda g(conexao(), nullptr);
    EXPECT_FALSE(g.salvarNotaFiscal_Fase2(venda.v));
    tirarFalha(QStringLiteral("UsoPontos"));
    ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << primeiraMensagem().toStdString();
    // The failed attempt had already taken a sale number, a cheque number and an account movement
    // number. The retry must get the very same ones, 124, 42 and 61; a gap would mean that one of
    // them had been taken outside the transaction.
    EXPECT_EQ(g.numeroDaNota, QStringLiteral("000124"));
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select nrPedidos from Sequencial"), "i"),
              QStringList{QStringLiteral("124")});
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select max(nrCodigo) from Cheque"), "i"),
              QStringList{QStringLiteral("42")});
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select max(cdlancto) from MovConta"), "i"),
              QStringList{QStringLiteral("61")});
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select idPremio, cdPessoa, dsLancamento, dsStatus, dtUso from UsoPontos"),
                     "iittn"),
              QStringList{QStringLiteral("3|5|000124|F|set")});
}

// The loaded pre-sales are marked invoiced with the launch number; a table is
// freed only when no open comanda remains on it; with the delivery module
// the comandas are finished too, and their numbers kept for the turnstile.
TEST_P(GravacaoPassos, PrevendasMesasEComandas) {
    // The four row lists describe the whole tables after the sale, so they also prove what must
    // stay as it was: pre-sale 502, which isn't part of the sale, and its comanda 59 remain open
    // in each case.
    struct Caso {
        const char* nome;
        QString empresa;
        bool delivery;
        QStringList orcamentos;   // nrOrcamento|dsImpresso|dsLancamento_1|dtEntrega
        // emUso is 1 while the table is taken. Without delivery, table 3 stays taken because
        // comanda 57 is still open; with delivery, 57 is finished first and the table becomes
        // free. Table 4 is held by comanda 59 either way, and table 8 has no comanda to hold it.
        QStringList mesas;        // cdMesa|emUso
        QStringList comandas;     // nrComanda|finalizada
        QStringList andamentos;   // nrOrcamento|dsStatus|dtFinalizacao|hrChegada
        // With delivery both comandas of the loaded pre-sales are collected, 58 as well, although
        // it was already finished before the sale.
        QList<int> liberadas;
    } casos[] = {
        {"sem delivery: só a pré-venda e a mesa livre", QStringLiteral("LOJA"), false,
         {QStringLiteral("500|S|000500|%1").arg(hoje()), QStringLiteral("501|S|000500|%1").arg(hoje()),
          QStringLiteral("502|N|null|null")},
         {QStringLiteral("3|1"), QStringLiteral("4|1"), QStringLiteral("8|0")},
         {QStringLiteral("57|0"), QStringLiteral("58|1"), QStringLiteral("59|0")},
         {QStringLiteral("500|P|null|null"), QStringLiteral("501|P|null|null")},
         {}},
        {"com delivery: comandas finalizadas e mesa liberada", QStringLiteral("LOJA"), true,
         {QStringLiteral("500|S|000500|%1").arg(hoje()), QStringLiteral("501|S|000500|%1").arg(hoje()),
          QStringLiteral("502|N|null|null")},
         {QStringLiteral("3|0"), QStringLiteral("4|1"), QStringLiteral("8|0")},
         {QStringLiteral("57|1"), QStringLiteral("58|1"), QStringLiteral("59|0")},
         {QStringLiteral("500|F|set|set"), QStringLiteral("501|F|set|set")},
         {57, 58}},
        {"perfil BRUQ: pré-vendas e mesas intactas", QStringLiteral("bruq"), false,
         {QStringLiteral("500|N|null|null"), QStringLiteral("501|N|null|null"), QStringLiteral("502|N|null|null")},
         {QStringLiteral("3|1"), QStringLiteral("4|1"), QStringLiteral("8|1")},
         {QStringLiteral("57|0"), QStringLiteral("58|1"), QStringLiteral("59|0")},
         {QStringLiteral("500|P|null|null"), QStringLiteral("501|P|null|null")},
         {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoBanco();
        db::Conexao& c = conexao();
        // 500 on table 3 with open comanda 57; 501 on table 4 (its comanda 58
        // finished, but 502 keeps table 4 in use with comanda 59); 501 also
        // names table 8, which has no comanda left.
        c.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente, cdMesa) values (500, 5, 3)"));
        c.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente, cdMesa) values (501, 5, 4)"));
        c.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente, cdMesa) values (502, 6, 4)"));
        c.executar(QStringLiteral("insert into Mesa (cdMesa, emUso) values (3, 1)"));
        c.executar(QStringLiteral("insert into Mesa (cdMesa, emUso) values (4, 1)"));
        c.executar(QStringLiteral("insert into Mesa (cdMesa, emUso) values (8, 1)"));
        c.executar(QStringLiteral("insert into Comanda (nrComanda, nrOrcamento, finalizada) values (57, 500, 0)"));
        c.executar(QStringLiteral("insert into Comanda (nrComanda, nrOrcamento, finalizada) values (58, 501, 1)"));
        c.executar(QStringLiteral("insert into Comanda (nrComanda, nrOrcamento, finalizada) values (59, 502, 0)"));
        c.executar(QStringLiteral("insert into AndamentoPedido (nrOrcamento, dsStatus) values (500, 'P')"));
        c.executar(QStringLiteral("insert into AndamentoPedido (nrOrcamento, dsStatus) values (501, 'P')"));

        TLista<TPrevenda> prevendas;
        // The table here is the one carried by the pre-sale in memory. For 501 it is 8 while its
        // stored row says 4, so the case covers a table known only from memory. The number padded
        // with zeros, 000501, must still find the stored 501.
        for (const auto& [numero, mesa] : {std::pair{"000500", "3"}, std::pair{"000501", "8"}}) {
            auto p = TPrevenda::Novo();
            p->_numero = QLatin1String(numero);
            p->_codigoCliente = 5;
            p->_cdMesa = QLatin1String(mesa);
            prevendas.Add(std::move(p));
        }
        const QList<int> mesas{3, 0};

        Venda venda(c);
        venda.pagamento.addPagamentoEmDinheiro(Currency::deDouble(100), Currency::deDouble(100));
        venda.v.listaDePrevendas = &prevendas;
        venda.v.listaDeMesas = &mesas;
        venda.v.vEmpresa = caso.empresa;
        // The profile is worked out from the company name, and its three flags are copied to the
        // sale by hand. The store sees only the copies, so the case that leaves pre-sales
        // untouched depends on prevendasSemBaixa being passed on here.
        const PerfilInstalacao perfil = calcularPerfilInstalacao(caso.empresa, QString(), ConfiguracaoPerfil{});
        venda.v.servicoNosItens = perfil.servicoNosItens;
        venda.v.quantidadeConvertidaDaPrevenda = perfil.quantidadeConvertidaDaPrevenda;
        venda.v.prevendasSemBaixa = perfil.prevendasSemBaixa;
        venda.v.UsaDulmDelivery = caso.delivery;
        TGravacaoVenda g(c, nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << primeiraMensagem().toStdString();
        // A sale made from pre-sales takes the number of the first one, 000500, and leaves the
        // counter at 123. The same number is expected in dsLancamento_1 of both pre-sales.
        EXPECT_EQ(g.numeroDaNota, QStringLiteral("000500"));
        EXPECT_EQ(linhas(c, QStringLiteral("select nrPedidos from Sequencial"), "i"), QStringList{QStringLiteral("123")});

        EXPECT_EQ(linhas(c,
                         QStringLiteral("select nrOrcamento, dsImpresso, dsLancamento_1, dtEntrega from Orcamento "
                                        "order by nrOrcamento"),
                         "ittd"),
                  caso.orcamentos);
        EXPECT_EQ(linhas(c, QStringLiteral("select cdMesa, emUso from Mesa order by cdMesa"), "ii"), caso.mesas);
        EXPECT_EQ(linhas(c, QStringLiteral("select nrComanda, finalizada from Comanda order by nrComanda"), "ii"),
                  caso.comandas);
        EXPECT_EQ(linhas(c,
                         QStringLiteral("select nrOrcamento, dsStatus, dtFinalizacao, hrChegada from AndamentoPedido "
                                        "order by nrOrcamento"),
                         "itnn"),
                  caso.andamentos);
        // The turnstile is not written inside the store: the comandas to
        // release are only collected, for the closing road after the commit.
        EXPECT_EQ(g.comandasParaLiberar, caso.liberadas);
    }
}

// The finish of comanda 57 looks for open comandas on table 3, finds none,
// and frees it; another till opens comanda 60 on table 3 right after that
// look (at the clock reading the finish makes in between, each statement
// committed on its own as a read-committed transaction sees them): the
// table stays in use.
TEST_P(GravacaoPassos, ComandaAbertaNaMesaDepoisDaConsultaMantemAMesaEmUso) {
    const struct {
        const char* nome;
        bool outroCaixa;
        QStringList mesa;
    } casos[] = {{"ninguém no meio", false, {QStringLiteral("3|0")}},
                 {"outro caixa abre uma comanda na mesa", true, {QStringLiteral("3|1")}}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoBanco();
        db::Conexao& c = conexao();
        c.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente, cdMesa) values (500, 5, 3)"));
        c.executar(QStringLiteral("insert into Comanda (nrComanda, nrOrcamento, finalizada) values (57, 500, 0)"));
        c.executar(QStringLiteral("insert into Mesa (cdMesa, emUso) values (3, 1)"));
        c.executar(QStringLiteral("insert into AndamentoPedido (nrOrcamento, dsStatus) values (500, 'P')"));
        // A connection of its own is needed so that the second till's inserts are committed apart
        // from the finish, and so that the final check reads only what has been committed.
        std::unique_ptr<db::Conexao> outro = banco().novaConexao(QStringLiteral("OutroCaixa"));
        bool aberta = false;
        // The clock passed to the finish is the way in between its two steps: whatever runs here
        // happens after the look for open comandas and before the table is written. The flag lets
        // the inserts happen once, however many times the clock is read.
        const auto agora = [&] {
            if (caso.outroCaixa && !aberta) {
                aberta = true;
                outro->executar(
                    QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente, cdMesa) values (510, 6, 3)"));
                outro->executar(
                    QStringLiteral("insert into Comanda (nrComanda, nrOrcamento, finalizada) values (60, 510, 0)"));
            }
            // A fixed moment, so the result doesn't hang on the machine's clock.
            return QDateTime(QDate(2026, 12, 16), QTime(12, 0));
        };
        const QList<int> mesas{3};
        TFinalizacaoComandaBanco finalizacao(&mesas, nullptr, agora);
        db::Query q(c);
        // Called without a Transacao around it, on purpose. With SQLite an open write transaction
        // on this connection would keep the other till from inserting its comanda, and the
        // situation under test could not arise.
        finalizacao.finalizaComanda_e_AbreMesa(500, q, true);
        EXPECT_EQ(linhas(*outro, QStringLiteral("select cdMesa, emUso from Mesa"), "ii"), caso.mesa);
    }
}

// Without a finish of its own the store finishes the comandas in the
// database, a future delivery keeping its order progress open.
TEST_P(GravacaoPassos, FinalizacaoSomenteNoBancoComEntregaFutura) {
    db::Conexao& c = conexao();
    c.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente, entregaFutura) values (500, 5, 1)"));
    c.executar(QStringLiteral("insert into Comanda (nrComanda, nrOrcamento, finalizada) values (57, 500, 0)"));
    // The 'x' only makes hrChegada not null. The expected null at the end therefore shows that the
    // store cleared the column, not that it was empty from the start.
    c.executar(QStringLiteral("insert into AndamentoPedido (nrOrcamento, dsStatus, hrChegada) values (500, 'P', 'x')"));
    TLista<TPrevenda> prevendas;
    auto p = TPrevenda::Novo();
    p->_numero = QStringLiteral("500");
    p->_codigoCliente = 5;
    prevendas.Add(std::move(p));
    const QList<int> mesas{0};

    Venda venda(c);
    venda.pagamento.addPagamentoEmDinheiro(Currency::deDouble(100), Currency::deDouble(100));
    venda.v.listaDePrevendas = &prevendas;
    venda.v.listaDeMesas = &mesas;
    // Delivery is on but no finalizacaoComanda is set, which is what sends the store to its own
    // finish in the database.
    venda.v.UsaDulmDelivery = true;
    TGravacaoVenda g(c, nullptr);
    ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << primeiraMensagem().toStdString();
    EXPECT_EQ(linhas(c, QStringLiteral("select finalizada from Comanda"), "i"), QStringList{QStringLiteral("1")});
    // For a future delivery the progress goes from P to A and gets no finishing date, while the
    // comanda itself is finished. Compare the status F, with both dates set, of the ordinary
    // delivery case above.
    EXPECT_EQ(linhas(c, QStringLiteral("select dsStatus, dtFinalizacao, hrChegada from AndamentoPedido"), "tnn"),
              QStringList{QStringLiteral("A|null|null")});
}

// Components of composite products at their share after the document
// discount; the prize's use; the item text for the issuers of the setting.
TEST_P(GravacaoPassos, ComponentesPremioETextoDeServico) {
    TLista<TProdutoComposto> componentes;
    // With the discount of 10 % set below, 33,335 becomes 30,0015 and is stored as 30,00, and 10
    // becomes 9,00. The quantities are written as they are, since the discount applies to the
    // value only.
    for (const auto& [codigo, qtd, total] : {std::tuple{"101", 2.0, "33,335"}, std::tuple{"102", 1.5, "10"}}) {
        auto comp = TProdutoComposto::Novo();
        comp->_codigo = QLatin1String(codigo);
        comp->_quantidade = qtd;
        // The text uses a decimal comma, and the result is dereferenced without a check, so a text
        // that isn't a valid amount must not be put in this table.
        comp->_precoTotal = *Currency::deTexto(QString::fromLatin1(total));
        componentes.Add(std::move(comp));
    }
    TCliente cliente;
    cliente.setCodigo(5);
    TPremio premio;
    premio.setIdPremio(3);

    for (const bool outroCaixaNoMeio : {false, true}) {
        SCOPED_TRACE(outroCaixaNoMeio ? "outro caixa no meio" : "sozinho");
        novoBanco();
        Venda venda(conexao());
        venda.pagamento.addPagamentoEmDinheiro(Currency::deDouble(100), Currency::deDouble(100));
        // Only the percentage is changed; the sale's total and its payment stay at 100,00. That is
        // enough here because the components take their share from the percentage.
        venda.totais._pDesconto = 10;
        venda.v.listaDeProdutosCompostos = &componentes;
        venda.v.premioFidelidade = &premio;
        venda.v.clienteSelecionado = &cliente;
        venda.v.CNPJ_Emitente = QStringLiteral("12345678000195");
        venda.v.textoDeServico = true;
        TGravacaoVenda g(conexao(), nullptr);
        // Also with another till taking the number expected meanwhile: the
        // components and the prize's use are written with the number stored.
        if (outroCaixaNoMeio) outroCaixaTomaONumeroPrevisto(g, conexao());
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << primeiraMensagem().toStdString();
        const QString numero = outroCaixaNoMeio ? QStringLiteral("000125") : QStringLiteral("000124");
        EXPECT_EQ(g.numeroDaNota, numero);

        EXPECT_EQ(linhas(conexao(),
                         QStringLiteral("select dsLancamento, dsStatus, cdPessoa, cdProduto, nrQtd, vlTotal from "
                                        "IteComposicao order by cdProduto"),
                         "ttiifm"),
                  (QStringList{QStringLiteral("%1|F|5|101|2.000|30,00").arg(numero), QStringLiteral("%1|F|5|102|1.500|9,00").arg(numero)}));
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select idPremio, cdPessoa, dsLancamento, dsStatus from UsoPontos"),
                         "iitt"),
                  QStringList{QStringLiteral("3|5|%1|F").arg(numero)});
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsServico from IteLcto"), "t"), QStringList{QStringLiteral("Item 101")});
    }

    // Another issuer: no item text.
    novoBanco();
    // Starts from an empty IteLcto, so the single line read below is this sale's. With
    // textoDeServico off the item's text stays null instead of "Item 101".
    Venda outra(conexao());
    outra.pagamento.addPagamentoEmDinheiro(Currency::deDouble(100), Currency::deDouble(100));
    outra.v.CNPJ_Emitente = QStringLiteral("12345678000100");
    outra.v.textoDeServico = false;
    TGravacaoVenda g2(conexao(), nullptr);
    ASSERT_TRUE(g2.salvarNotaFiscal_Fase2(outra.v)) << primeiraMensagem().toStdString();
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsServico from IteLcto"), "t"), QStringList{QStringLiteral("null")});
}

// A component's share after the document discount is the exact percentage of
// the kit's total rounded once to the cent, halves away from zero: the share
// first rounded to four decimals (ties to even) and then to the cent gave
// 0,91 for 90 % of 1,0055 (0,90495).
TEST_P(GravacaoPassos, ComponenteNoEmpateDoDescontoArredondaUmaVez) {
    struct Caso {
        const char* total;       // the kit's quantity x price
        double desconto;         // the document's percentage
        const char* gravado;     // IteComposicao.vlTotal
    };
    // The first four rows are those where rounding twice goes wrong: 0,0099 at 50 % is 0,00495,
    // which would become 0,0050 and then 0,01 instead of 0,00. The rows 2,675 and 1,005 without
    // discount are exact halves that a binary double holds slightly too low, so they catch a
    // calculation made in floating point.
    const std::vector<Caso> casos{
        {"1,0055", 10, "0,90"}, {"0,0099", 50, "0,00"}, {"1,0099", 50, "0,50"}, {"0,0057", 12.5, "0,00"},
        {"2,675", 0, "2,68"},   {"1,005", 0, "1,01"},   {"33,335", 10, "30,00"}, {"0,335", 10, "0,30"},
        {"10,0050", 4.95, "9,51"}, {"3,3335", 55, "1,50"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.total) + " com " + std::to_string(c.desconto) + " %");
        novoBanco();
        TLista<TProdutoComposto> componentes;
        auto comp = TProdutoComposto::Novo();
        // One component per case, so that the select further down gives a single value to compare.
        comp->_codigo = QStringLiteral("101");
        comp->_quantidade = 1;
        comp->_precoTotal = *Currency::deTexto(QString::fromLatin1(c.total));
        componentes.Add(std::move(comp));
        Venda venda(conexao());
        venda.pagamento.addPagamentoEmDinheiro(Currency::deDouble(100), Currency::deDouble(100));
        venda.totais._pDesconto = c.desconto;
        venda.v.listaDeProdutosCompostos = &componentes;
        TGravacaoVenda g(conexao(), nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << primeiraMensagem().toStdString();
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select vlTotal from IteComposicao"), "m"),
                  QStringList{QLatin1String(c.gravado)});
    }
}

// A note restored from an XML takes its number by moving the counter on, so
// the next sale never repeats it.
TEST_P(GravacaoPassos, NotaRestauradaAvancaOContador) {
    QStringList numeros;
    // Both sales share one database on purpose: the restored note moves the counter from 123 to
    // 124, and the ordinary sale after it must get 125. A fresh database in between would hide a
    // repeated number.
    for (bool restaurada : {true, false}) {
        Venda venda(conexao());
        venda.pagamento.addPagamentoEmDinheiro(Currency::deDouble(100), Currency::deDouble(100));
        venda.v.notaRestaurada = restaurada;
        TGravacaoVenda g(conexao(), nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << primeiraMensagem().toStdString();
        numeros << g.numeroDaNota;
    }
    EXPECT_EQ(numeros, (QStringList{QStringLiteral("000124"), QStringLiteral("000125")}));
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select nrPedidos from Sequencial"), "i"), QStringList{QStringLiteral("125")});
}

// --- the numbering helper ------------------------------------------------------------

TEST_P(GravacaoPassos, MaxMaisUmSoDentroDeTransacao) {
    db::Query q(conexao());
    // Caught by hand, as the message matters as well as the exception: it must name the table that
    // was to be numbered.
    try {
        proximoMaxMaisUm(q, QStringLiteral("Cheque"), QStringLiteral("nrCodigo"));
        ADD_FAILURE() << "numbered outside a transaction";
    } catch (const Excecao& e) {
        EXPECT_EQ(mensagemDe(e), QStringLiteral("A numeração de Cheque exige uma transação aberta."));
    }
    EXPECT_THROW(proximoDoContador(q, QStringLiteral("nrPedidos")), Excecao);

    db::Transacao t(conexao());
    // The call only reads the maximum under the lock and stores nothing; the number is used up
    // when the caller inserts its row in the same transaction.
    EXPECT_EQ(proximoMaxMaisUm(q, QStringLiteral("Cheque"), QStringLiteral("nrCodigo")), 42);
    EXPECT_EQ(proximoMaxMaisUm(q, QStringLiteral("IteComposicao"), QStringLiteral("cdProduto")), 1);   // empty
    // The name goes into the SQL as text, so anything but a plain name is refused. The transaction
    // is open by now, so this can't be the refusal for a missing one. The calls that follow still
    // work in PostgreSQL, where a failed statement would have spoiled the transaction.
    EXPECT_THROW(proximoMaxMaisUm(q, QStringLiteral("Cheque; drop table Cheque"), QStringLiteral("nrCodigo")),
                 Excecao);
    EXPECT_EQ(proximoDoContador(q, QStringLiteral("nrPedidos")), 124);
    // A counter that is null counts as zero, so its first number is 1. A missing row is another
    // matter: there is nothing to advance, and the helper throws rather than start again from 1.
    conexao().executar(QStringLiteral("update Sequencial set nrTef = NULL"));
    EXPECT_EQ(proximoDoContador(q, QStringLiteral("nrTef")), 1);
    conexao().executar(QStringLiteral("delete from Sequencial"));
    try {
        proximoDoContador(q, QStringLiteral("nrPedidos"));
        ADD_FAILURE() << "a missing counter row gave a number";
    } catch (const Excecao& e) {
        EXPECT_EQ(mensagemDe(e), QStringLiteral("A tabela Sequencial não tem o registro do contador."));
    }
}

// A second row in the shared counter table (another program's) is neither
// read nor advanced: every reader and writer names row 1.
TEST_P(GravacaoPassos, ContadorLidoEEscritoNaLinhaUm) {
    // The extra row has the lower cdCodigo and much higher numbers, so code that read the first
    // row found, or the maximum, would give 901 and be noticed.
    conexao().executar(QStringLiteral("insert into Sequencial (cdCodigo, nrPedidos, nrTef, nrNotaD1) values (0, 900, 900, 900)"));
    {
        // The transaction ends without confirmar(), so the 124 taken here is given back and the
        // first sale of the loop gets 000124 again.
        db::Query q(conexao());
        db::Transacao t(conexao());
        EXPECT_EQ(proximoDoContador(q, QStringLiteral("nrPedidos")), 124);
    }
    // The two sales follow each other in the same database, one with painel off and one with it
    // on, so both roads have to advance the same row: 124, then 125.
    for (const bool painel : {false, true}) {
        SCOPED_TRACE(painel);
        Venda venda(conexao());
        venda.v.painel = painel;
        venda.dinheiro(100, 100);
        TGravacaoVenda g(conexao(), nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << primeiraMensagem().toStdString();
        EXPECT_EQ(g.numeroDaNota, painel ? QStringLiteral("000125") : QStringLiteral("000124"));
    }
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select cdCodigo, nrPedidos from Sequencial order by cdCodigo"), "ii"),
              (QStringList{QStringLiteral("0|900"), QStringLiteral("1|125")}));
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select nrNotaD1 from Sequencial where cdCodigo = 0"), "i"),
              QStringList{QStringLiteral("900")});
}

// Two tills numbering cheques at once: each number once.
TEST_P(GravacaoPassos, DoisCaixasNuncaRepetemNumeroMaxMaisUm) {
    // Two tills take 15 numbers each. Together with the seeded cheque 41 that makes 31 rows and a
    // highest number of 71, which holds only if there was neither a repeat nor a gap.
    const auto [numeros, erros] = emCaixasAoMesmoTempo(
        banco().stringConexao(), QStringLiteral("Numerador"), 2, 15, [](db::Conexao& c, int k, int) {
            db::Query q(c);
            // Reading the maximum, inserting the row and committing must be one transaction. The
            // lock lasts until the commit, so the other till can read the maximum only once this
            // row is visible to it; numbering first and inserting later would give both the same
            // number.
            db::Transacao t(c);
            const int n = proximoMaxMaisUm(q, QStringLiteral("Cheque"), QStringLiteral("nrCodigo"));
            q.setSQL(QStringLiteral("insert into Cheque (nrCodigo, cdPessoa) values (:N, :K)"));
            q.param(QStringLiteral("N"), n);
            q.param(QStringLiteral("K"), k);
            q.execSQL();
            t.confirmar();
            return QString::number(n);
        });
    // Checked first, since a till that stopped with an error would also make the counts below
    // wrong, without telling why.
    ASSERT_TRUE(erros.isEmpty()) << erros.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(QSet<QString>(numeros.begin(), numeros.end()).size(), 30);
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select max(nrCodigo), count(*) from Cheque"), "ii"),
              QStringList{QStringLiteral("71|31")});
}

// Each engine protects MAX + 1 in its own way: SQL Server by the lock hint inside the select,
// PostgreSQL by an advisory lock in a separate statement, SQLite by its write transaction. So only
// PostgreSQL has a lock text, and only SQL Server keeps the hint. Nothing is executed here, so no
// SQL Server is needed.
TEST(NumeracaoMaxMaisUm, TextoDeCadaMotor) {
    const QString sql = sqlMaxMaisUm(QStringLiteral("Cheque"), QStringLiteral("nrCodigo"));
    EXPECT_EQ(db::criarDialeto(db::Motor::SQLServer)->expandir(sql),
              QStringLiteral("Select COALESCE(Max(nrCodigo), 0) + 1 as Proximo From Cheque WITH (HOLDLOCK, UPDLOCK)"));
    EXPECT_EQ(db::criarDialeto(db::Motor::PostgreSQL)->expandir(sql).trimmed(),
              QStringLiteral("Select COALESCE(Max(nrCodigo), 0) + 1 as Proximo From Cheque"));
    EXPECT_TRUE(sqlBloqueioMaxMaisUm(*db::criarDialeto(db::Motor::SQLServer)).isEmpty());
    EXPECT_TRUE(sqlBloqueioMaxMaisUm(*db::criarDialeto(db::Motor::SQLite)).isEmpty());
    EXPECT_TRUE(sqlBloqueioMaxMaisUm(*db::criarDialeto(db::Motor::PostgreSQL)).contains(u"pg_advisory_xact_lock"));
}

// A shift that crossed midnight: the screen offers a prize by the points it
// counts on the shift's business date (purchases from the window's first day
// to the day before); the store reads them again under the lock and must
// count on the same day, or a prize shown is refused there (a purchase on
// the window's first day falls out of a window one day later) and one not
// reached is taken (the business day's own purchases come in). The use is
// stamped on the business day.
TEST_P(GravacaoPassos, PontosDoPremioNoDiaDoTurnoQueCruzouAMeiaNoite) {
    // With 0,1 point per real, 200,00 gives 20 points and 500,00 gives 50. Counted one day late,
    // both cases would turn around: the purchase 30 days back would drop out and the prize be
    // refused, and the 500,00 of the business day would come in and the prize be given.
    struct Caso {
        const char* nome;
        int diasAntesDoTurno;   // the purchase's day, counted back from the business day
        double compra;
        int pontosDoPremio;
        int pontosNaTela;       // as the screen counts them
    } casos[] = {
        {"compra no primeiro dia da janela: o prêmio mostrado", 30, 200, 20, 20},
        {"compra no próprio dia do turno: o prêmio não alcançado", 0, 500, 50, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoBanco();
        // The day comes from the server, not from this machine, as the two may disagree around
        // midnight. The shift is then placed one day before it.
        const QDate servidor = db::lerDataDoServidor(conexao());
        const QDate turno = servidor.addDays(-1);
        TurnoAbertoDeTeste aberto;
        aberto.turno.dataServidor = turno.toString(QStringLiteral("dd/MM/yyyy"));
        // Puts the former source of the open shift back at the end of each round, also when an
        // ASSERT leaves the test early. It is declared after aberto and so is destroyed before it:
        // the installed function never outlives the shift it points to.
        struct Devolve {
            OrigemTurnoAberto anterior;
            ~Devolve() { definirOrigemTurnoAberto(anterior); }
        } devolve{definirOrigemTurnoAberto([&aberto]() -> const ITurnoAberto* { return &aberto; })};

        TCliente cliente;
        cliente.setCodigo(5);
        // The customer joined 100 days before the shift, well ahead of the 30-day window, so the
        // window alone decides which purchase counts.
        cliente.setDtFidelizacao(turno.addDays(-100).startOfDay());
        auto fator = std::make_unique<TFator>();
        fator->setIdFator(1);
        fator->setVlFator(Currency::deBruto(1000));   // 0,1 point per real
        fator->setDiasExpiracao(30);
        cliente.setFator(std::move(fator));
        const QDateTime quando(turno.addDays(-caso.diasAntesDoTurno), QTime(12, 0));
        db::Query q(conexao());
        // The points need both rows: the launch gives the purchase its day and the till row gives
        // its amount. They are joined by the same number, customer and status.
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtDataHora, dtEmissao) "
                                "values ('H1', 5, 'F', 6, :q, :q)"));
        q.param(QStringLiteral("q"), quando);
        q.execSQL();
        q.setSQL(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, vlValor, dsExtenso, dsCaixa) "
                                "values ('H1', 5, 'F', :v, 'Dinheiro', 'Venda de Produtos')"));
        q.param(QStringLiteral("v"), caso.compra);
        q.execSQL();
        // Confirms the screen's count before the sale is tried, so that a wrong set-up isn't taken
        // for a disagreement between the screen and the store.
        ASSERT_EQ(TNEGUsoPontos::GetTotalPontosClienteFidelidade(conexao(), &cliente, QDateTime()), caso.pontosNaTela);

        TPremio premio;
        premio.setIdPremio(3);
        premio.setNrPontos(caso.pontosDoPremio);
        Venda venda(conexao());
        // The store gets the business date as text from the sale, while the screen's count takes
        // it from the open shift. Both come from the same field here, as the test is about the two
        // counting alike.
        venda.v.dataDoTurno = aberto.turno.dataServidor;
        venda.v.premioFidelidade = &premio;
        venda.v.clienteSelecionado = &cliente;
        venda.dinheiro(100, 100);
        TGravacaoVenda g(conexao(), nullptr);
        const bool mostrado = caso.pontosNaTela >= caso.pontosDoPremio;
        // The store must agree with the screen in both directions: a prize that was offered goes
        // through, and one that wasn't reached stops the whole sale.
        EXPECT_EQ(g.salvarNotaFiscal_Fase2(venda.v), mostrado) << primeiraMensagem().toStdString();
        if (mostrado) {
            EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsLancamento, dtUso from UsoPontos"), "td"),
                      QStringList{g.numeroDaNota + QLatin1Char('|') + turno.toString(QStringLiteral("dd/MM/yyyy"))});
        } else {
            // Compared as a whole: a lack of points is shown in its own words, without the "Não
            // foi possível salvar" opening that the other failures have.
            EXPECT_EQ(primeiraMensagem(), ErroSaldoDePontos().mensagem());
            EXPECT_EQ(linhas(conexao(), QStringLiteral("select count(*) from UsoPontos"), "i"),
                      QStringList{QStringLiteral("0")});
        }
    }
}

// Creates the runs of the parameterised tests of this fixture for each engine; without it they
// would be compiled but not run. The dialect text test above is a plain TEST and runs once.
INSTANCIAR_EM_CADA_BANCO(GravacaoPassos);

} // namespace arquivo_GravacaoVendaPassosTest
