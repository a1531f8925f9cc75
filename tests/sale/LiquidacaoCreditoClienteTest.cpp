// The settlement with the customer's credit, run by the real store on
// SQLite and PostgreSQL: every Recibo, IteRecibo and Parcela row it writes,
// the refusals that write nothing, a failure injected inside it, two tills
// spending the same customer's credit at once and the lock that stays on
// the customer's own rows.

#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "payment/ClassesPagamento.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/GravacaoVenda.h"
#include "payment/LiquidacaoCreditoCliente.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/GatilhoDeFalha.h"
#include "tests/sale/CenarioGravacao.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <functional>
#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_LiquidacaoCreditoClienteTest {

using namespace cenario_gravacao;

namespace {

// A credit document of customer `pessoa`: launch "Y" with one instalment.
void documentoDeCredito(db::Conexao& c, const QString& lancamento, const QString& documento, const QString& valor,
                        const QDate& vencimento, int pessoa = 5, const QString& amortizado = QStringLiteral("0")) {
    // The Lancto row is looked up by launch, customer and status 'Y' before anything is written,
    // so several calls with one launch share a single row. Storing CR1-1/12, CR1-10/12 and
    // CR1-2/12 gives one launch CR1 with three instalments.
    db::Query q(c);
    q.setSQL(QStringLiteral("select count(*) from Lancto where dsLancamento = :L and cdPessoa = :P and dsStatus = 'Y'"));
    q.param(QStringLiteral("L"), lancamento).param(QStringLiteral("P"), pessoa);
    q.open();
    const bool existe = q.campo(0).asInteger() > 0;
    q.close();
    if (!existe) {
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo) values (:L, :P, 'Y', 6)"));
        q.param(QStringLiteral("L"), lancamento).param(QStringLiteral("P"), pessoa);
        q.execSQL();
    }
    // dtPagamento is left out of the insert, which is what makes the document an open one. Tests
    // that need a paid instalment set the date afterwards with an update.
    q.setSQL(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, dtVencimento, "
                            "vlAmortizado, vlAcrescimo, vlDesconto) values (:L, :P, 'Y', :D, :V, :VENC, :A, 0, 0)"));
    q.param(QStringLiteral("L"), lancamento).param(QStringLiteral("P"), pessoa).param(QStringLiteral("D"), documento);
    // The result of deTexto is dereferenced without a test, so callers must pass a text that
    // parses as an amount, such as "30". The same holds for `amortizado` in the next line.
    q.param(QStringLiteral("V"), *Currency::deTexto(valor));
    q.param(QStringLiteral("A"), *Currency::deTexto(amortizado));
    q.param(QStringLiteral("VENC"), vencimento);
    q.execSQL();
}

// Rows of a query; `tipos` says how to show each column: t text, m money
// ("30,00"), d date (dd/mm/yyyy), and NULL is "null".
QStringList ler(db::Conexao& c, const QString& sql, const char* tipos) {
    // Each row becomes one string with its columns joined by '|', for example
    // "CR1|CR1-1/1|30,00|null", so a whole result can be compared as a QStringList and a mismatch
    // prints readable rows.
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    QStringList r;
    for (; !q.eof(); q.next()) {
        QStringList colunas;
        // The length of `tipos` decides how many columns are read, so it needs one letter per
        // column of the select, in the same order. A letter other than 'm' or 'd' is shown as
        // text.
        for (int i = 0; tipos[i]; ++i) {
            const db::Campo f = q.campo(i);
            // NULL is tested before the type, which keeps it apart from an empty text: a receipt
            // with an empty dsObs reads "60,00||5|7|..." and one with a NULL dsObs reads
            // "50,00|null|5|7|...". Some cases differ in just this.
            if (f.isNull())
                colunas << QStringLiteral("null");
            else if (tipos[i] == 'm')
                colunas << f.asCurrency().formatar(2);
            else if (tipos[i] == 'd')
                colunas << f.asDate().toString(QStringLiteral("dd/MM/yyyy"));
            else
                colunas << f.asString().trimmed();
        }
        r << colunas.join(QLatin1Char('|'));
    }
    return r;
}

// The date the expectations use for receipts, lines and payments. It comes from the machine's
// clock because the store dates the settlement itself, whatever date the sale was prepared with.
QString hoje() { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); }

// The receipts of the settlement (those with lines on credit launches "CR...").
QStringList recibosDoCredito(db::Conexao& c) {
    // A receipt is found through its lines, so one without a line on a "CR..." launch is left out
    // of the result. Tests using this helper must therefore name their credit launches with that
    // prefix. Ordering by idRecibo lets a case state which receipt comes first.
    return ler(c,
               QStringLiteral("select vlValor, dsObs, cdPessoa, cdPessoa_1, dtEmissao from Recibo where idRecibo in "
                              "(select nrRecibo from IteRecibo where dsLancamento like 'CR%') order by idRecibo"),
               "mtttd");
}
QStringList linhasDoCredito(db::Conexao& c) {
    // Within a receipt the lines are sorted by launch and document, not by the order in which the
    // credit was spent. An expected list can thus show CR0 before CR1 even where CR1 was consumed
    // first.
    return ler(c,
               QStringLiteral("select dsLancamento, dsDocumento, vlpagamento, vlValorParcela, vlAcrescimo, vlDesconto, "
                              "dtEmissao_Doc, dtVencimento_Doc from IteRecibo where dsLancamento like 'CR%' "
                              "order by nrRecibo, dsLancamento, dsDocumento"),
               "ttmmmmdd");
}
QStringList documentosDeCredito(db::Conexao& c) {
    // The status is compared exactly with 'Y' and there is no filter on the launch name, so this
    // also shows launches such as 654321. The customer sorts first: rows of customer 9 come after
    // those of customer 5, whatever their launch. Documents sort as text, so CR1-10/12 precedes
    // CR1-2/12 here.
    return ler(c,
               QStringLiteral("select dsLancamento, dsDocumento, vlAmortizado, dtPagamento from Parcela where "
                              "dsStatus = 'Y' order by cdPessoa, dsLancamento, dsDocumento"),
               "ttmd");
}
qint64 numeroLido(db::Conexao& c, const QString& sql) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    // A query without rows gives -1, which cannot be confused with a count of zero.
    return q.eof() ? -1 : q.campo(0).asLargeInt();
}

// A sale of 100,00 of customer 5, `credito` of it paid with customer credit
// and the rest in cash, with the settlement of `dados` (customer, seller and
// mode filled here).
struct VendaComCredito : VendaEmBranco {
    // Builds a complete sale around the given settlement data. `dados` is taken by value, so the
    // fields overwritten below change just this sale's copy, and a test can use the same data for
    // several sales.
    VendaComCredito(db::Conexao& c, const QString& credito, TDadosLiquidacaoCredito dados = {},
                    const QString& modo = QStringLiteral("S"), int caixa = 1)
        : VendaEmBranco(c, caixa) {
        // The item goes in before the total is read, because both payment parts are worked out
        // from totais._vTotalNF. With a credit of 60 the sale of 100,00 gets 60,00 in credit and
        // 40,00 in cash.
        item(QStringLiteral("202"), 1, 100);
        pagamento.valor = totais._vTotalNF;
        const Currency cr = *Currency::deTexto(credito);
        // Zero parts are not added as payments. A credit of "0" leaves a sale paid wholly in cash
        // but still carrying a settlement object, which is how the case of no credit checks that
        // nothing is written for it.
        if (cr > Currency()) pagamento.addPagamentoEmCredito(cr);
        const Currency resto = totais._vTotalNF - cr;
        if (resto > Currency()) pagamento.addPagamentoEmDinheiro(resto, resto);
        // Customer 5 and seller 7 reappear in the expected receipts as "5|7". Whatever the caller
        // put in these fields, in the mode or in the date is replaced.
        dados.cdPessoa = 5;
        dados.vendedor = 7;
        dados.modo = modo;
        // No expected row contains this date. If the settlement wrote it instead of the store's
        // date, the comparisons with hoje() would fail.
        dados.hoje = QDate(2000, 1, 1);   // the store gives its own
        // The settlement gets the address of this sale's own list, so entries added through
        // credito() after construction are still found when the sale is stored. A list supplied by
        // the caller is kept.
        if (!dados.listaDeCredito) dados.listaDeCredito = &pagamento.credito->listaDeCredito;
        liquidacao = std::make_unique<TLiquidacaoCreditoCliente>(std::move(dados));
        // The mode goes to the sale as well as to the settlement data, so both agree on how the
        // credit is to be settled.
        v.vBaixaAutomatica_Credito = modo;
        // What is handed over is a plain pointer; ownership stays with the `liquidacao` member.
        // The VendaComCredito object must therefore stay alive until the store has returned.
        v.liquidacaoCredito = liquidacao.get();
    }
    // A credit entry as the credit dialog records it.
    void credito(const QString& lancamento, const QString& documento, const QString& valor, bool usouTotal) {
        auto cr = std::make_unique<TCredito>();
        cr->lancamento = lancamento;
        cr->documento = documento;
        cr->valor = *Currency::deTexto(valor);
        // The due date is fixed and does not come from the document in the database. That is
        // visible in the results: CRB is due on 10/02/2030, yet its receipt line is expected with
        // 10/01/2030, since in this mode the line takes the date from the entry.
        cr->vencimento = QDateTime(QDate(2030, 1, 10), QTime(0, 0));
        cr->usouTotal = usouTotal;
        pagamento.credito->listaDeCredito.Add(std::move(cr));
    }
    std::unique_ptr<TLiquidacaoCreditoCliente> liquidacao;
};

class LiquidacaoCredito : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        // A skip or a fatal failure inside the base SetUp ends that function but not this one.
        // Without this test the set-up would go on to prepare a database that may not have been
        // created.
        if (IsSkipped() || HasFatalFailure()) return;
        prepararBase(conexao());
    }
    void novoBanco() {
        // The old database is released before the next one is built; a direct assignment would
        // construct the new one while the old still existed. Tests that loop over cases call this
        // first so that balances, receipts and the counter start afresh, and ask for conexao()
        // again afterwards.
        banco_.reset();
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        prepararBase(conexao());
    }
    // Stores the sale; the message the store showed when it refused it.
    bool gravar(VendaComCredito& venda, QString* motivo = nullptr) {
        // The script object has to be active before the store is called, since the refusal is read
        // from the messages it recorded. `motivo` receives the first message shown, or an empty
        // text when there was none, so an earlier value never survives.
        ui::RoteiroAtivo roteiro;
        TGravacaoVenda g(conexao(), nullptr);
        const bool ok = g.salvarNotaFiscal_Fase2(venda.v);
        if (motivo) *motivo = roteiro.mostradas().empty() ? QString() : roteiro.mostradas()[0].texto;
        return ok;
    }
};

// Runs each variant on its own database and compares three views of the outcome: the receipts,
// their lines and the credit instalments. An amount must agree in all three, so a settlement that
// pays the right total from the wrong document still fails.
TEST_P(LiquidacaoCredito, RecibosLinhasEParcelasDeCadaVariante) {
    const QString h = hoje();
    const QDate jan(2030, 1, 10), fev(2030, 2, 10);
    // Documents and sale are given as functions because both need the connection of the database
    // created for the case, which does not exist yet when the table is built. The three lists hold
    // rows in the format of ler().
    struct Caso {
        const char* nome;
        std::function<void(db::Conexao&)> documentos;
        QString credito;
        std::function<std::unique_ptr<VendaComCredito>(db::Conexao&, const QString&)> venda;
        QStringList recibos, linhas, parcelas;
    };
    // Returns a builder holding its own copy of the data. Each sale is made from a fresh copy, so
    // its list pointer starts out null and is set to that sale's own list.
    auto geral = [](TDadosLiquidacaoCredito d = {}) {
        return [d](db::Conexao& c, const QString& credito) {
            return std::make_unique<VendaComCredito>(c, credito, d);
        };
    };
    // With this flag a credit part larger than the balances is accepted: 100,00 against 80,00
    // stores the sale with a receipt of 80,00, the sum of its lines. Without the flag the same
    // excess refuses the sale, as the next test shows.
    TDadosLiquidacaoCredito semConferencia;
    semConferencia.creditoSemConferencia = true;
    // Balances of 30,00 and 50,00, 80,00 in all, due a month apart so that CR1 is spent first.
    auto doisDocumentos = [=](db::Conexao& c) {
        documentoDeCredito(c, QStringLiteral("CR1"), QStringLiteral("CR1-1/1"), QStringLiteral("30"), jan);
        documentoDeCredito(c, QStringLiteral("CR2"), QStringLiteral("CR2-1/1"), QStringLiteral("50"), fev);
    };
    // In the first case 60,00 takes all 30,00 of CR1, which gets today's payment date, and 30,00
    // of the 50,00 in CR2, which stays open with a null date. The general mode writes one receipt
    // for both lines, and a line's vlValorParcela is the balance before the payment, hence 50,00
    // for CR2.
    const Caso casos[] = {
        {"geral: 30,00 e 50,00 com 60,00", doisDocumentos, QStringLiteral("60"), geral(),
         {QStringLiteral("60,00||5|7|") + h},
         {QStringLiteral("CR1|CR1-1/1|30,00|30,00|0,00|0,00|%1|10/01/2030").arg(h),
          QStringLiteral("CR2|CR2-1/1|30,00|50,00|0,00|0,00|%1|10/02/2030").arg(h)},
         {QStringLiteral("CR1|CR1-1/1|30,00|") + h, QStringLiteral("CR2|CR2-1/1|30,00|null")}},
        {"geral: os documentos na ordem do vencimento, depois do lançamento",
         [=](db::Conexao& c) {
             // Inserted in an order that differs from the expected one. With 30,00, CR1-1/2 goes
             // first for its January date and gives 20,00. CR0 and CR1-2/2 are both due in
             // February, so the launch decides and CR0 gives the remaining 10,00.
             documentoDeCredito(c, QStringLiteral("CR1"), QStringLiteral("CR1-2/2"), QStringLiteral("20"), fev);
             documentoDeCredito(c, QStringLiteral("CR1"), QStringLiteral("CR1-1/2"), QStringLiteral("20"), jan);
             documentoDeCredito(c, QStringLiteral("CR0"), QStringLiteral("CR0-1/1"), QStringLiteral("20"), fev);
         },
         QStringLiteral("30"), geral(), {QStringLiteral("30,00||5|7|") + h},
         {QStringLiteral("CR0|CR0-1/1|10,00|20,00|0,00|0,00|%1|10/02/2030").arg(h),
          QStringLiteral("CR1|CR1-1/2|20,00|20,00|0,00|0,00|%1|10/01/2030").arg(h)},
         {QStringLiteral("CR0|CR0-1/1|10,00|null"), QStringLiteral("CR1|CR1-1/2|20,00|") + h,
          QStringLiteral("CR1|CR1-2/2|0,00|null")}},
        {"geral: um documento já amortizado em parte quita com o que resta",
         [=](db::Conexao& c) {
             // Value 50,00 with 20,00 already amortised leaves 30,00. The line must show that
             // balance and not the face value, while vlAmortizado ends at the full 50,00 and the
             // document is dated as paid.
             documentoDeCredito(c, QStringLiteral("CR1"), QStringLiteral("CR1-1/1"), QStringLiteral("50"), jan, 5,
                                QStringLiteral("20"));
         },
         QStringLiteral("30"), geral(), {QStringLiteral("30,00||5|7|") + h},
         {QStringLiteral("CR1|CR1-1/1|30,00|30,00|0,00|0,00|%1|10/01/2030").arg(h)},
         {QStringLiteral("CR1|CR1-1/1|50,00|") + h}},
        {"sem conferência no diálogo: o que os saldos têm, e o recibo com o que as linhas consomem", doisDocumentos,
         QStringLiteral("100"), geral(semConferencia), {QStringLiteral("80,00||5|7|") + h},
         {QStringLiteral("CR1|CR1-1/1|30,00|30,00|0,00|0,00|%1|10/01/2030").arg(h),
          QStringLiteral("CR2|CR2-1/1|50,00|50,00|0,00|0,00|%1|10/02/2030").arg(h)},
         {QStringLiteral("CR1|CR1-1/1|30,00|") + h, QStringLiteral("CR2|CR2-1/1|50,00|") + h}},
        {"outro cliente e lançamentos cancelados ou de convênio não são crédito",
         [=](db::Conexao& c) {
             doisDocumentos(c);
             // Each of these three documents alone would cover the 40,00, and their launches sort
             // before CR1 on the same due date. If one were wrongly accepted it would be spent
             // first, and the expected 30,00 and 10,00 would not appear.
             documentoDeCredito(c, QStringLiteral("CR0"), QStringLiteral("CR0-1/1"), QStringLiteral("99"), jan, 9);
             documentoDeCredito(c, QStringLiteral("CR00"), QStringLiteral("CR00-1/1"), QStringLiteral("99"), jan);
             documentoDeCredito(c, QStringLiteral("CR01"), QStringLiteral("CR01-1/1"), QStringLiteral("99"), jan);
             // The cancellation and the agreement are set on the launch row alone. The instalments
             // stay open with their full balance, so the settlement has to consult Lancto to leave
             // them out.
             c.executar(QStringLiteral("update Lancto set dsCancelado = 'S' where dsLancamento = 'CR00'"));
             c.executar(QStringLiteral("update Lancto set cdConvenio = 3 where dsLancamento = 'CR01'"));
         },
         QStringLiteral("40"), geral(), {QStringLiteral("40,00||5|7|") + h},
         {QStringLiteral("CR1|CR1-1/1|30,00|30,00|0,00|0,00|%1|10/01/2030").arg(h),
          QStringLiteral("CR2|CR2-1/1|10,00|50,00|0,00|0,00|%1|10/02/2030").arg(h)},
         {QStringLiteral("CR00|CR00-1/1|0,00|null"), QStringLiteral("CR01|CR01-1/1|0,00|null"),
          QStringLiteral("CR1|CR1-1/1|30,00|") + h, QStringLiteral("CR2|CR2-1/1|10,00|null"),
          QStringLiteral("CR0|CR0-1/1|0,00|null")}},
        {"por documento: 40,00 e 40,00 referenciados com 70,00",
         [=](db::Conexao& c) {
             // By referenced launch each entry gets its own receipt: 40,00 for CRA, then the
             // remaining 30,00 for CRB. Unlike the general mode, CRB's line shows 30,00 as the
             // instalment's value although its balance was 40,00.
             documentoDeCredito(c, QStringLiteral("CRA"), QStringLiteral("CRA-1/1"), QStringLiteral("40"), jan);
             documentoDeCredito(c, QStringLiteral("CRB"), QStringLiteral("CRB-1/1"), QStringLiteral("40"), fev);
         },
         QStringLiteral("70"),
         [](db::Conexao& c, const QString& credito) {
             TDadosLiquidacaoCredito d;
             d.porCreditoReferenciado = true;
             // The first two entries already cover the 70,00. The blank entry and CRX, a launch
             // with no document here, must neither produce a receipt nor cause a refusal.
             d.creditosReferenciados = {{QStringLiteral("CRA"), QStringLiteral("40,00")},
                                        {QStringLiteral("CRB"), QStringLiteral("40,00")},
                                        {QString(), QString()},
                                        {QStringLiteral("CRX"), QStringLiteral("99,00")}};
             return std::make_unique<VendaComCredito>(c, credito, d);
         },
         {QStringLiteral("40,00||5|7|") + h, QStringLiteral("30,00||5|7|") + h},
         {QStringLiteral("CRA|CRA-1/1|40,00|40,00|0,00|0,00|%1|10/01/2030").arg(h),
          QStringLiteral("CRB|CRB-1/1|30,00|30,00|0,00|0,00|%1|10/02/2030").arg(h)},
         {QStringLiteral("CRA|CRA-1/1|40,00|") + h, QStringLiteral("CRB|CRB-1/1|30,00|null")}},
        {"por documento: a parcela aberta de vencimento mais antigo do lançamento",
         [=](db::Conexao& c) {
             // The entry names just the launch, so the settlement must choose the document. Number
             // 2/2 is due in January and is taken before 1/2. The entry's 80,00 is more than the
             // credit part, so 25,00 is consumed and the document stays open.
             documentoDeCredito(c, QStringLiteral("CRA"), QStringLiteral("CRA-1/2"), QStringLiteral("40"), fev);
             documentoDeCredito(c, QStringLiteral("CRA"), QStringLiteral("CRA-2/2"), QStringLiteral("40"), jan);
         },
         QStringLiteral("25"),
         [](db::Conexao& c, const QString& credito) {
             TDadosLiquidacaoCredito d;
             d.porCreditoReferenciado = true;
             d.creditosReferenciados = {{QStringLiteral("CRA"), QStringLiteral("80,00")}};
             return std::make_unique<VendaComCredito>(c, credito, d);
         },
         {QStringLiteral("25,00||5|7|") + h},
         {QStringLiteral("CRA|CRA-2/2|25,00|25,00|0,00|0,00|%1|10/01/2030").arg(h)},
         {QStringLiteral("CRA|CRA-1/2|0,00|null"), QStringLiteral("CRA|CRA-2/2|25,00|null")}},
        {"por crédito: um usado por inteiro e um em parte (as entradas do diálogo)",
         [=](db::Conexao& c) {
             documentoDeCredito(c, QStringLiteral("CRA"), QStringLiteral("CRA-1/1"), QStringLiteral("30"), jan);
             documentoDeCredito(c, QStringLiteral("CRB"), QStringLiteral("CRB-1/1"), QStringLiteral("50"), fev);
         },
         QStringLiteral("50"),
         [](db::Conexao& c, const QString& credito) {
             // Mode "D" works from the dialog's entries, which name the exact document. Both end
             // up on one receipt of 50,00 with a null dsObs, whereas entries by launch give a
             // receipt each with an empty one.
             TDadosLiquidacaoCredito d;
             d.porCreditoReferenciado = true;
             auto v = std::make_unique<VendaComCredito>(c, credito, d, QStringLiteral("D"));
             v->credito(QStringLiteral("CRA"), QStringLiteral("CRA-1/1"), QStringLiteral("30"), true);
             // CRB holds 50,00 and the entry uses 20,00 of it, so the document must keep a null
             // payment date.
             v->credito(QStringLiteral("CRB"), QStringLiteral("CRB-1/1"), QStringLiteral("20"), false);
             return v;
         },
         {QStringLiteral("50,00|null|5|7|") + h},
         {QStringLiteral("CRA|CRA-1/1|30,00|30,00|0,00|0,00|%1|10/01/2030").arg(h),
          QStringLiteral("CRB|CRB-1/1|20,00|20,00|0,00|0,00|%1|10/01/2030").arg(h)},
         {QStringLiteral("CRA|CRA-1/1|30,00|") + h, QStringLiteral("CRB|CRB-1/1|20,00|null")}},
        {"por crédito: a única entrada que o diálogo gravou sem valor leva o valor da forma, e quita ao chegar ao "
         "saldo",
         [=](db::Conexao& c) {
             documentoDeCredito(c, QStringLiteral("CRA"), QStringLiteral("CRA-1/1"), QStringLiteral("35"), jan);
         },
         QStringLiteral("35"),
         [](db::Conexao& c, const QString& credito) {
             TDadosLiquidacaoCredito d;
             d.porCreditoReferenciado = true;
             auto v = std::make_unique<VendaComCredito>(c, credito, d, QStringLiteral("D"));
             // The entry carries no value and is not marked as using the total. Its amount has to
             // come from the 35,00 of the payment, and the document is settled because that amount
             // equals the balance, not because of the flag.
             v->credito(QStringLiteral("CRA"), QStringLiteral("CRA-1/1"), QStringLiteral("0"), false);
             return v;
         },
         {QStringLiteral("35,00|null|5|7|") + h},
         {QStringLiteral("CRA|CRA-1/1|35,00|35,00|0,00|0,00|%1|10/01/2030").arg(h)},
         {QStringLiteral("CRA|CRA-1/1|35,00|") + h}},
        {"crédito zero: nada", doisDocumentos, QStringLiteral("0"), geral(), {}, {},
         {QStringLiteral("CR1|CR1-1/1|0,00|null"), QStringLiteral("CR2|CR2-1/1|0,00|null")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoBanco();
        db::Conexao& c = conexao();
        caso.documentos(c);
        auto venda = caso.venda(c, caso.credito);
        QString motivo;
        // A refusal ends the whole test here, with the store's message in the output, since the
        // row comparisons would say nothing useful about a sale that was not stored.
        ASSERT_TRUE(gravar(*venda, &motivo)) << motivo.toStdString();
        EXPECT_EQ(recibosDoCredito(c), caso.recibos);
        EXPECT_EQ(linhasDoCredito(c), caso.linhas);
        EXPECT_EQ(documentosDeCredito(c), caso.parcelas);
    }
}

// When the balances read under the lock do not cover the credit part the
// sale is refused and nothing of it is written.
TEST_P(LiquidacaoCredito, CreditoQueNaoCobreRecusaAVendaInteira) {
    const QDate jan(2030, 1, 10);
    // Each case runs against the same two documents, CR1 with 30,00 and CR2 with 20,00, so the
    // customer has 50,00 in total. Apart from the first, the cases ask for a credit that the
    // chosen entries do not provide, even where the customer's other documents could help.
    struct Caso {
        const char* nome;
        QString credito;
        std::function<std::unique_ptr<VendaComCredito>(db::Conexao&, const QString&)> venda;
    } casos[] = {
        {"geral: além dos saldos", QStringLiteral("100"),
         [](db::Conexao& c, const QString& cr) { return std::make_unique<VendaComCredito>(c, cr); }},
        {"por documento: a última entrada além do saldo", QStringLiteral("60"),
         [](db::Conexao& c, const QString& cr) {
             TDadosLiquidacaoCredito d;
             d.porCreditoReferenciado = true;
             // Both entries point at the same launch. The first uses up the 30,00 of CR1 and the
             // second finds nothing left there; the 20,00 of CR2 is not used in its place because
             // no entry refers to it.
             d.creditosReferenciados = {{QStringLiteral("CR1"), QStringLiteral("30,00")},
                                        {QStringLiteral("CR1"), QStringLiteral("30,00")}};
             return std::make_unique<VendaComCredito>(c, cr, d);
         }},
        {"por documento: nenhum lançamento referenciado", QStringLiteral("10"),
         [](db::Conexao& c, const QString& cr) {
             // The list of references stays empty. The customer has 50,00 available, but in this
             // mode the settlement must not fall back on walking his documents.
             TDadosLiquidacaoCredito d;
             d.porCreditoReferenciado = true;
             return std::make_unique<VendaComCredito>(c, cr, d);
         }},
        {"por crédito: uma entrada além do saldo", QStringLiteral("40"),
         [](db::Conexao& c, const QString& cr) {
             TDadosLiquidacaoCredito d;
             d.porCreditoReferenciado = true;
             auto v = std::make_unique<VendaComCredito>(c, cr, d, QStringLiteral("D"));
             // The entry asks for 40,00 of a document holding 30,00. Being marked as using the
             // total does not reduce it to the balance: the sale is refused.
             v->credito(QStringLiteral("CR1"), QStringLiteral("CR1-1/1"), QStringLiteral("40"), true);
             return v;
         }},
        {"por crédito: documento de outro lançamento", QStringLiteral("10"),
         [](db::Conexao& c, const QString& cr) {
             TDadosLiquidacaoCredito d;
             d.porCreditoReferenciado = true;
             auto v = std::make_unique<VendaComCredito>(c, cr, d, QStringLiteral("D"));
             // The document exists but belongs to launch CR1. An entry has to match on launch and
             // document together, otherwise 10,00 would be taken from a credit other than the one
             // named.
             v->credito(QStringLiteral("CR9"), QStringLiteral("CR1-1/1"), QStringLiteral("10"), false);
             return v;
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoBanco();
        db::Conexao& c = conexao();
        documentoDeCredito(c, QStringLiteral("CR1"), QStringLiteral("CR1-1/1"), QStringLiteral("30"), jan);
        documentoDeCredito(c, QStringLiteral("CR2"), QStringLiteral("CR2-1/1"), QStringLiteral("20"), jan);
        auto venda = caso.venda(c, caso.credito);
        QString motivo;
        EXPECT_FALSE(gravar(*venda, &motivo));
        // Compared by its ending, which leaves room for the text the store may put before the
        // settlement's own message.
        EXPECT_TRUE(motivo.endsWith(TLiquidacaoCreditoCliente::mensagemCreditoInsuficiente())) << motivo.toStdString();
        // Launches with status 'F' are the sales, so none may remain. The checks that follow look
        // for leftovers of the same transaction: receipts, lines, the order counter and the
        // amortised amounts, each of which must be as it was before the attempt.
        EXPECT_EQ(numeroLido(c, QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")), 0);
        EXPECT_EQ(numeroLido(c, QStringLiteral("select count(*) from Recibo")), 0);
        EXPECT_EQ(numeroLido(c, QStringLiteral("select count(*) from IteRecibo")), 0);
        EXPECT_EQ(numeroLido(c, QStringLiteral("select nrPedidos from Sequencial")), CONTADOR_INICIAL);
        EXPECT_EQ(documentosDeCredito(c),
                  (QStringList{QStringLiteral("CR1|CR1-1/1|0,00|null"), QStringLiteral("CR2|CR2-1/1|0,00|null")}));
    }
}

// A credit instalment already paid keeps whatever balance it had, but it is
// no credit: the sale's settlement neither counts nor consumes it, whether it
// walks the customer's documents or is pointed at it by the credit dialog.
TEST_P(LiquidacaoCredito, ParcelaDeCreditoPagaNaoEhConsumida) {
    const QDate jan(2030, 1, 10);
    struct Caso {
        const char* nome;
        QString credito;
        bool gravada;
        QString modo;
        bool apontaAPaga;   // the credit dialog names the paid instalment
    } casos[] = {
        {"geral: só a aberta", QStringLiteral("20"), true, QStringLiteral("S"), false},
        {"geral: a paga não cobre o resto", QStringLiteral("40"), false, QStringLiteral("S"), false},
        {"por crédito: a paga apontada", QStringLiteral("10"), false, QStringLiteral("D"), true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoBanco();
        db::Conexao& c = conexao();
        documentoDeCredito(c, QStringLiteral("CR1"), QStringLiteral("CR1-1/1"), QStringLiteral("30"), jan);
        documentoDeCredito(c, QStringLiteral("CR2"), QStringLiteral("CR2-1/1"), QStringLiteral("20"), jan.addDays(1));
        // The payment date is the sole change; vlAmortizado stays at zero. A settlement judging by
        // balance alone would still see 30,00 here, and would spend it first because CR1 is due a
        // day earlier than CR2.
        c.executar(QStringLiteral("update Parcela set dtPagamento = '2029-12-01' where dsDocumento = 'CR1-1/1'"));
        TDadosLiquidacaoCredito d;
        d.porCreditoReferenciado = caso.apontaAPaga;
        VendaComCredito venda(c, caso.credito, d, caso.modo);
        if (caso.apontaAPaga) venda.credito(QStringLiteral("CR1"), QStringLiteral("CR1-1/1"), caso.credito, false);
        QString motivo;
        EXPECT_EQ(gravar(venda, &motivo), caso.gravada) << motivo.toStdString();
        // CR1 must keep both its zero amortisation and its old payment date in every case. CR2
        // changes just in the case that is stored, where its 20,00 is consumed entirely.
        EXPECT_EQ(documentosDeCredito(c),
                  (QStringList{QStringLiteral("CR1|CR1-1/1|0,00|01/12/2029"),
                               caso.gravada ? QStringLiteral("CR2|CR2-1/1|20,00|") + hoje()
                                            : QStringLiteral("CR2|CR2-1/1|0,00|null")}));
    }
}

// Three credit documents of one launch due on one day, written in the
// text's order ("CR1-10/12" before "CR1-2/12"): 15,00 of credit pays the
// first in full and half of the second by number, in the general mode and
// by the referenced launch alike (each entry takes the launch's first open
// document), and the dialog's list of the launch shows them in that order.
TEST_P(LiquidacaoCredito, DocumentosDoMesmoDiaNaOrdemDosNumeros) {
    // The due day is the same for all three, so it cannot decide between them and the number
    // inside the document has to. They are also inserted in text order, so the insertion order
    // does not give the expected result by accident.
    const QDate dia(2030, 1, 10);
    struct Caso {
        const char* nome;
        bool referenciado;
    } casos[] = {{"geral", false}, {"pelo lançamento referenciado", true}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoBanco();
        db::Conexao& c = conexao();
        for (const char* doc : {"CR1-1/12", "CR1-10/12", "CR1-2/12"})
            documentoDeCredito(c, QStringLiteral("CR1"), QString::fromLatin1(doc), QStringLiteral("10"), dia);
        db::Query q(c);
        // The dialog's query is run before the sale, while the three documents are still open.
        // Checking it beside the settlement ensures that the user is shown the documents in the
        // order in which they will be spent.
        q.setSQL(TLiquidacaoCreditoCliente::sqlParcelasDoCredito());
        q.param(QStringLiteral("dslancamento"), QStringLiteral("CR1")).param(QStringLiteral("cdpessoa"), 5);
        QStringList listados;
        for (q.open(); !q.eof(); q.next()) listados << q.campo(0).asString().trimmed();
        q.close();
        EXPECT_EQ(listados,
                  (QStringList{QStringLiteral("CR1-1/12"), QStringLiteral("CR1-2/12"), QStringLiteral("CR1-10/12")}));
        TDadosLiquidacaoCredito d;
        // With references, the two entries of 10,00 and 5,00 name the same launch. The second must
        // see that the first has settled 1/12 and move on to 2/12, giving the same rows as the
        // general mode.
        d.porCreditoReferenciado = caso.referenciado;
        if (caso.referenciado)
            d.creditosReferenciados = {{QStringLiteral("CR1"), QStringLiteral("10,00")},
                                       {QStringLiteral("CR1"), QStringLiteral("5,00")}};
        VendaComCredito venda(c, QStringLiteral("15"), d);
        QString motivo;
        ASSERT_TRUE(gravar(venda, &motivo)) << motivo.toStdString();
        // This listing is in text order, so 10/12 stands between the two documents that were used.
        // Its zero is what shows that the order by number was followed.
        EXPECT_EQ(documentosDeCredito(c), (QStringList{QStringLiteral("CR1|CR1-1/12|10,00|") + hoje(),
                                                       QStringLiteral("CR1|CR1-10/12|0,00|null"),
                                                       QStringLiteral("CR1|CR1-2/12|5,00|null")}));
    }
}

// The customer's credit documents whose status another program wrote 'y'
// or 'Y ' are his credit: the sale of 100,00 paying 40,00 with it takes the
// 30,00 and 10,00 of the 20,00 (walking his documents), or the 10,00 the
// credit dialog pointed at, as for this program's 'Y'. Before, with 'y':
// «walking» refused the sale (no credit found), and the pointed one too.
TEST_P(LiquidacaoCredito, CreditoComStatusDeOutroProgramaEhConsumido) {
    const QDate jan(2030, 1, 10);
    // The expected text has the word "hoje" where the payment date goes, because the date is not
    // known when this constant table is written.
    const struct {
        const char* nome;
        const char* credito;
        const char* modo;
        bool aponta;
        const char* esperado;
    } casos[] = {
        {"geral", "40", "S", false, "CR1|CR1-1/1|30,00|hoje; CR2|CR2-1/1|10,00|null"},
        {"por crédito apontado", "10", "D", true, "CR1|CR1-1/1|10,00|null; CR2|CR2-1/1|0,00|null"},
    };
    for (const auto& caso : casos) {
        // Plain 'Y' is run too, as the reference: the other two spellings must lead to exactly the
        // same amounts.
        for (const char* status : {"Y", "y", "Y "}) {
            SCOPED_TRACE(std::string(caso.nome) + " '" + status + "'");
            novoBanco();
            db::Conexao& c = conexao();
            documentoDeCredito(c, QStringLiteral("CR1"), QStringLiteral("CR1-1/1"), QStringLiteral("30"), jan);
            documentoDeCredito(c, QStringLiteral("CR2"), QStringLiteral("CR2-1/1"), QStringLiteral("20"), jan.addDays(1));
            // Both tables are changed, since launch and instalment each carry a status and the
            // settlement must recognise it in either place. The helper inserts with 'Y', so the
            // update finds all the rows just created.
            for (const char* tabela : {"Lancto", "Parcela"}) {
                db::Query q(c);
                q.setSQL(QStringLiteral("update %1 set dsStatus = :S where dsStatus = 'Y'").arg(QLatin1String(tabela)));
                q.param(QStringLiteral("S"), QString::fromLatin1(status));
                q.execSQL();
            }
            TDadosLiquidacaoCredito d;
            d.porCreditoReferenciado = caso.aponta;
            VendaComCredito venda(c, QString::fromLatin1(caso.credito), d, QString::fromLatin1(caso.modo));
            if (caso.aponta)
                venda.credito(QStringLiteral("CR1"), QStringLiteral("CR1-1/1"), QString::fromLatin1(caso.credito), false);
            QString motivo;
            EXPECT_TRUE(gravar(venda, &motivo)) << motivo.toStdString();
            // documentosDeCredito() cannot be used here: it selects status 'Y' exactly and could
            // miss the rows this test is about. The rows are picked by launch name instead.
            EXPECT_EQ(ler(c,
                          QStringLiteral("select dsLancamento, dsDocumento, vlAmortizado, dtPagamento from Parcela "
                                         "where dsLancamento like 'CR%' order by dsLancamento, dsDocumento"),
                          "ttmd")
                          .join(QStringLiteral("; "))
                          .replace(hoje(), QStringLiteral("hoje"))
                          .toStdString(),
                      caso.esperado);
        }
    }
}

// This program's own credit documents of a six-digit launch with eleven of
// them, written with their numbers: the document keeps its last ten
// characters, so "4321-10/11" is as long as "54321-2/11" and comes first by
// its text. 15,00 of credit pays 1/11 in full and half of 2/11, 10/11 is left
// untouched, in the general mode and by the referenced launch alike.
TEST_P(LiquidacaoCredito, DocumentosCortadosDoMesmoDiaPeloNumeroDaParcela) {
    const QDate dia(2030, 1, 10);
    struct Caso {
        const char* nome;
        bool referenciado;
    } casos[] = {{"geral", false}, {"pelo lançamento referenciado", true}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoBanco();
        db::Conexao& c = conexao();
        // Cutting to ten characters turns 654321-10/11 into 4321-10/11 and 654321-2/11 into
        // 54321-2/11. By text the tenth instalment would come first, as '4' sorts before '5', so
        // the instalment number is stored beside each document. The rows are inserted in that
        // misleading order.
        const std::pair<const char*, int> parcelas[] = {{"4321-10/11", 10}, {"54321-2/11", 2}, {"54321-1/11", 1}};
        for (const auto& [doc, numero] : parcelas) {
            documentoDeCredito(c, QStringLiteral("654321"), QString::fromLatin1(doc), QStringLiteral("10"), dia);
            db::Query u(c);
            // The helper does not fill nrParcelas, so it is set here. The three document texts are
            // distinct, which makes the document alone enough to find the row.
            u.setSQL(QStringLiteral("update Parcela set nrParcelas = :N where dsDocumento = :D"));
            u.param(QStringLiteral("N"), numero).param(QStringLiteral("D"), QString::fromLatin1(doc));
            u.execSQL();
        }
        db::Query q(c);
        q.setSQL(TLiquidacaoCreditoCliente::sqlParcelasDoCredito());
        q.param(QStringLiteral("dslancamento"), QStringLiteral("654321")).param(QStringLiteral("cdpessoa"), 5);
        QStringList listados;
        for (q.open(); !q.eof(); q.next()) listados << q.campo(0).asString().trimmed();
        q.close();
        EXPECT_EQ(listados, (QStringList{QStringLiteral("54321-1/11"), QStringLiteral("54321-2/11"),
                                         QStringLiteral("4321-10/11")}));
        TDadosLiquidacaoCredito d;
        d.porCreditoReferenciado = caso.referenciado;
        if (caso.referenciado)
            d.creditosReferenciados = {{QStringLiteral("654321"), QStringLiteral("10,00")},
                                       {QStringLiteral("654321"), QStringLiteral("5,00")}};
        VendaComCredito venda(c, QStringLiteral("15"), d);
        QString motivo;
        ASSERT_TRUE(gravar(venda, &motivo)) << motivo.toStdString();
        // Sorted by text, the untouched tenth instalment comes first in this list. The 15,00 must
        // have gone 10,00 to number 1 and 5,00 to number 2.
        EXPECT_EQ(documentosDeCredito(c), (QStringList{QStringLiteral("654321|4321-10/11|0,00|null"),
                                                       QStringLiteral("654321|54321-1/11|10,00|") + hoje(),
                                                       QStringLiteral("654321|54321-2/11|5,00|null")}));
    }
}

// A credit document another program left without a due date is spent after
// the dated ones on every engine (SQLite sorted it first, PostgreSQL last):
// 15,00 of credit pays the dated 2/2 in full and 5,00 of the undated 1/2, in
// the general mode and by the referenced launch alike, and the credit
// dialog lists the undated one last.
TEST_P(LiquidacaoCredito, DocumentoSemVencimentoGastoDepoisDosDatados) {
    struct Caso {
        const char* nome;
        bool referenciado;
    } casos[] = {{"geral", false}, {"pelo lançamento referenciado", true}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoBanco();
        db::Conexao& c = conexao();
        // A default QDate stands for the missing due date. This document is inserted first and has
        // the lower number, so both of those orders would put it ahead; the rule that dated
        // documents come first has to override them.
        documentoDeCredito(c, QStringLiteral("CR1"), QStringLiteral("CR1-1/2"), QStringLiteral("10"), QDate());
        documentoDeCredito(c, QStringLiteral("CR1"), QStringLiteral("CR1-2/2"), QStringLiteral("10"),
                           QDate(2030, 1, 10));
        db::Query q(c);
        q.setSQL(TLiquidacaoCreditoCliente::sqlParcelasDoCredito());
        q.param(QStringLiteral("dslancamento"), QStringLiteral("CR1")).param(QStringLiteral("cdpessoa"), 5);
        QStringList listados;
        for (q.open(); !q.eof(); q.next()) listados << q.campo(0).asString().trimmed();
        q.close();
        EXPECT_EQ(listados, (QStringList{QStringLiteral("CR1-2/2"), QStringLiteral("CR1-1/2")}));
        TDadosLiquidacaoCredito d;
        // By reference, the entry of 10,00 settles the dated document and the entry of 5,00 then
        // reaches the undated one. An undated document is thus spent last but is still valid
        // credit.
        d.porCreditoReferenciado = caso.referenciado;
        if (caso.referenciado)
            d.creditosReferenciados = {{QStringLiteral("CR1"), QStringLiteral("10,00")},
                                       {QStringLiteral("CR1"), QStringLiteral("5,00")}};
        VendaComCredito venda(c, QStringLiteral("15"), d);
        QString motivo;
        ASSERT_TRUE(gravar(venda, &motivo)) << motivo.toStdString();
        EXPECT_EQ(documentosDeCredito(c), (QStringList{QStringLiteral("CR1|CR1-1/2|5,00|null"),
                                                       QStringLiteral("CR1|CR1-2/2|10,00|") + hoje()}));
    }
}

// A loyalty product's prize of value is put into the credit part by the
// payment screen: the settlement never takes it from the stored credit.
TEST_P(LiquidacaoCredito, PremioEmValorNaoConsomeCreditoGuardado) {
    // Run with and without stored credit. With it, the 30,00 must stay untouched; without it, the
    // sale must still be accepted, since the prize needs no document to cover it.
    for (bool comDocumentos : {true, false}) {
        SCOPED_TRACE(comDocumentos ? "cliente com créditos" : "cliente sem créditos");
        novoBanco();
        db::Conexao& c = conexao();
        if (comDocumentos)
            documentoDeCredito(c, QStringLiteral("CR1"), QStringLiteral("CR1-1/1"), QStringLiteral("30"),
                               QDate(2030, 1, 10));
        TDadosLiquidacaoCredito d;
        // The prize equals the whole credit part of 15,00, so what remains to be taken from stored
        // credit is zero.
        d.valorPremio = Currency::deDouble(15);
        VendaComCredito venda(c, QStringLiteral("15"), d);
        QString motivo;
        ASSERT_TRUE(gravar(venda, &motivo)) << motivo.toStdString();
        EXPECT_EQ(numeroLido(c, QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")), 1);
        EXPECT_TRUE(recibosDoCredito(c).isEmpty());
        EXPECT_TRUE(linhasDoCredito(c).isEmpty());
        EXPECT_EQ(documentosDeCredito(c),
                  comDocumentos ? QStringList{QStringLiteral("CR1|CR1-1/1|0,00|null")} : QStringList{});
    }
}

// A failure inside the settlement (its line, then its amortisation) rolls the
// whole sale back: no row of it, the counter where it was.
TEST_P(LiquidacaoCredito, FalhaDentroDaLiquidacaoDesfazAVenda) {
    // The two tables stand for two moments of the settlement: with IteRecibo the receipt line
    // fails, with Parcela the amortisation does. The credit document is inserted before the
    // trigger exists, so the set-up itself cannot set it off.
    for (const char* tabela : {"IteRecibo", "Parcela"}) {
        SCOPED_TRACE(tabela);
        novoBanco();
        db::Conexao& c = conexao();
        documentoDeCredito(c, QStringLiteral("CR1"), QStringLiteral("CR1-1/1"), QStringLiteral("30"),
                           QDate(2030, 1, 10));
        if (QLatin1String(tabela) == QLatin1String("Parcela")) {
            // The condition on status 'Y' limits the failure to credit instalments, so instalments
            // with another status do not set it off.
            criarGatilhoDeFalha(c, QStringLiteral("falha_amortizacao"), QStringLiteral("Parcela"),
                                QStringLiteral("NEW.dsStatus = 'Y'"), QStringLiteral("falha provocada na parcela"));
        } else if (c.motor() == db::Motor::SQLite) {
            // The condition on the launch name makes the trigger fire for the settlement's lines
            // alone. Other receipt lines of the sale pass, and the failure happens inside the step
            // under test.
            c.executar(QStringLiteral("create trigger falha_linha before insert on IteRecibo when NEW.dsLancamento "
                                      "like 'CR%' begin select raise(abort, 'falha provocada na linha'); end"));
        } else {
            // PostgreSQL needs a function behind the trigger. It must return NEW for the remaining
            // rows, because a "before" row trigger that returns null makes the engine skip the
            // insert without an error.
            c.executar(QStringLiteral("create function falha_linha() returns trigger as $$ begin if "
                                      "NEW.dsLancamento like 'CR%' then raise exception 'falha provocada na linha'; "
                                      "end if; return NEW; end $$ language plpgsql"));
            c.executar(QStringLiteral("create trigger falha_linha before insert on IteRecibo for each row execute "
                                      "function falha_linha()"));
        }
        VendaComCredito venda(c, QStringLiteral("20"));
        QString motivo;
        EXPECT_FALSE(gravar(venda, &motivo));
        // Finding the trigger's own text in the message proves that the sale failed where intended
        // and not for some earlier reason, such as a credit refused before the trigger was
        // reached.
        EXPECT_TRUE(motivo.contains(QStringLiteral("falha provocada"))) << motivo.toStdString();
        EXPECT_EQ(numeroLido(c, QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")), 0);
        EXPECT_EQ(numeroLido(c, QStringLiteral("select count(*) from Recibo")), 0);
        EXPECT_EQ(numeroLido(c, QStringLiteral("select count(*) from IteRecibo")), 0);
        // The sale also pays 80,00 in cash, so the till's table is checked as well: undoing just
        // the credit part would not be enough.
        EXPECT_EQ(numeroLido(c, QStringLiteral("select count(*) from Caixa")), 0);
        EXPECT_EQ(numeroLido(c, QStringLiteral("select nrPedidos from Sequencial")), CONTADOR_INICIAL);
        EXPECT_EQ(documentosDeCredito(c), QStringList{QStringLiteral("CR1|CR1-1/1|0,00|null")});
    }
}

// --- two tills at once --------------------------------------------------------------

const char* const FILHO_STRING = "KELV_FILHO_CREDITO";   // the database of the child till
// Number of the till the child plays. It goes into the connection's name and into the sales, so
// the two children do not act as the same till.
const char* const FILHO_CAIXA = "KELV_FILHO_CREDITO_CAIXA";
// Two children make eight attempts of 20,00, or 160,00 against a credit of 100,00. The total has
// to exceed the credit, otherwise no sale would be refused and the test would prove nothing.
constexpr int VENDAS_POR_CAIXA = 4;

// The child till: stores VENDAS_POR_CAIXA sales of customer 5, each 20,00 of
// it with customer credit, and prints how many the store took.
TEST(LiquidacaoCreditoFilho, GravaVendas) {
    // Without the variable this is an ordinary run of the test program and there is no database to
    // use, so the test skips itself. It does its work when the parent test starts it as a separate
    // process.
    const QString string = qEnvironmentVariable(FILHO_STRING);
    if (string.isEmpty()) GTEST_SKIP() << "run by LiquidacaoCredito.DoisCaixasNaoGastamOMesmoCredito";
    const int caixa = qEnvironmentVariableIntValue(FILHO_CAIXA);
    db::Conexao c(QStringLiteral("Caixa") + QString::number(caixa));
    c.definirStringConexao(string);
    c.abrir();
    // Declared outside the loop so that it gathers the messages of all the attempts, which are
    // printed together at the end.
    ui::RoteiroAtivo roteiro;
    int gravadas = 0;
    QStringList motivos;
    for (int i = 0; i < VENDAS_POR_CAIXA; ++i) {
        VendaComCredito venda(c, QStringLiteral("20"), {}, QStringLiteral("S"), caixa);
        TGravacaoVenda g(c, nullptr);
        if (g.salvarNotaFiscal_Fase2(venda.v)) ++gravadas;
    }
    for (const ui::Mensagem& m : roteiro.mostradas()) motivos << m.texto;
    // This output is what the parent reads: one line with the count after "GRAVADAS ", then one
    // "MOTIVO " line per message. Changing either prefix means changing the parent's parsing too.
    std::printf("GRAVADAS %d\n", gravadas);
    for (const QString& m : motivos) std::printf("MOTIVO %s\n", m.toUtf8().constData());
    std::fflush(stdout);
}

// Two processes store sales paid with the same customer's credit at once:
// the credit (100,00 in three documents) covers five sales of 20,00 out of
// the eight; the others are refused having written nothing, and no document
// is amortised beyond its balance.
TEST_P(LiquidacaoCredito, DoisCaixasNaoGastamOMesmoCredito) {
    db::Conexao& c = conexao();
    // The balances are not multiples of 20,00, so sales must cross from one document to the next.
    // Spent in order, the second sale takes 10,00 of CR1 and 10,00 of CR2, and the fourth takes
    // 15,00 of CR2 and 5,00 of CR3; the fifth ends the credit exactly.
    documentoDeCredito(c, QStringLiteral("CR1"), QStringLiteral("CR1-1/1"), QStringLiteral("30"), QDate(2030, 1, 10));
    documentoDeCredito(c, QStringLiteral("CR2"), QStringLiteral("CR2-1/1"), QStringLiteral("45"), QDate(2030, 2, 10));
    documentoDeCredito(c, QStringLiteral("CR3"), QStringLiteral("CR3-1/1"), QStringLiteral("25"), QDate(2030, 3, 10));
    std::vector<std::unique_ptr<QProcess>> caixas;
    // Both processes are started before either is waited for. Waiting inside this loop would run
    // the tills one after the other, and they would not compete for the credit.
    for (int k = 1; k <= 2; ++k) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(FILHO_STRING), banco().stringConexao());
        env.insert(QLatin1String(FILHO_CAIXA), QString::number(k));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        // Starts this same test program again, filtered to the child test. The name in the filter
        // must match that test, and the database reaches it through the environment set above.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=LiquidacaoCreditoFilho.GravaVendas"), QStringLiteral("--gtest_color=no")});
        caixas.push_back(std::move(p));
    }
    int gravadas = 0;
    for (auto& p : caixas) {
        ASSERT_TRUE(p->waitForFinished(120000));
        const QString saida = QString::fromUtf8(p->readAll());
        // A failed expectation or a crash in the child gives a non-zero exit code. The channels
        // are merged, so the text shown here includes what the child wrote to its error output.
        ASSERT_EQ(p->exitCode(), 0) << saida.toStdString();
        // A child that skipped its test, or matched none, also exits with zero. Requiring this
        // line proves that it really went through its sales.
        const qsizetype i = saida.indexOf(QStringLiteral("GRAVADAS "));
        ASSERT_GE(i, 0) << saida.toStdString();
        // The prefix has nine characters, so reading starts right after it and stops at the end of
        // the line: "GRAVADAS 3" adds 3.
        gravadas += saida.mid(i + 9).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
        // A refused sale was refused for the credit (or a lock wait given up), never for anything else.
        for (const QString& linha : saida.split(QLatin1Char('\n')))
            if (linha.startsWith(QStringLiteral("MOTIVO "))) {
                EXPECT_TRUE(linha.endsWith(TLiquidacaoCreditoCliente::mensagemCreditoInsuficiente()) ||
                            linha.endsWith(TGravacaoVenda::mensagemBancoOcupado()))
                    << linha.toStdString();
            }
    }
    // Five sales of 20,00 use the 100,00 exactly. Fewer would mean credit left unspent, and more
    // would mean that two tills had spent the same balance.
    EXPECT_EQ(gravadas, 5);
    EXPECT_EQ(numeroLido(c, QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")), gravadas);
    // What was amortised is what the stored sales paid with credit, and never beyond a balance.
    db::Query q(c);
    // The same total is read from two sides, the amortised documents and the receipt lines, and
    // each must equal 20,00 per stored sale. A lost update between the tills would leave the
    // documents below the lines.
    q.setSQL(QStringLiteral("select sum(vlAmortizado) from Parcela where dsStatus = 'Y'"));
    q.open();
    EXPECT_EQ(q.campo(0).asCurrency(), Currency::deDouble(20) * static_cast<long double>(gravadas));
    q.setSQL(QStringLiteral("select sum(vlpagamento) from IteRecibo where dsLancamento like 'CR%'"));
    q.open();
    EXPECT_EQ(q.campo(0).asCurrency(), Currency::deDouble(20) * static_cast<long double>(gravadas));
    EXPECT_EQ(numeroLido(c, QStringLiteral("select count(*) from Parcela where dsStatus = 'Y' and vlAmortizado > vlValor")),
              0);
    // A document dated as paid must have been amortised to its full value, so a till working from
    // an outdated balance cannot have closed it too early.
    EXPECT_EQ(numeroLido(c, QStringLiteral("select count(*) from Parcela where dsStatus = 'Y' and dtPagamento is not null "
                                       "and vlAmortizado <> vlValor")),
              0);
}

// On PostgreSQL the settlement locks only its own customer's credit rows:
// with customer 9's rows locked by another open transaction, customer 5's
// sale is stored; with customer 5's own rows locked, it gives up waiting
// (the connection's lock time-out) and writes nothing.
TEST_P(LiquidacaoCredito, BloqueiaSoOsDocumentosDoProprioCliente) {
    // SQLite locks the database as a whole and has no row locks, so the distinction tested here
    // does not exist there.
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "row locks of PostgreSQL";
    db::Conexao& c = conexao();
    c.executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (9, 'OUTRO', 'S')"));
    documentoDeCredito(c, QStringLiteral("CR9"), QStringLiteral("CR9-1/1"), QStringLiteral("50"), QDate(2030, 1, 10), 9);
    documentoDeCredito(c, QStringLiteral("CR5"), QStringLiteral("CR5-1/1"), QStringLiteral("50"), QDate(2030, 1, 10));

    db::Conexao caixa(QStringLiteral("CaixaComEspera"));
    caixa.definirStringConexao(banco().stringConexao());
    // A limited wait is essential: the blocking transaction is undone further down in this same
    // thread, so a sale that waited for it without limit would never return.
    caixa.definirEsperaPorBloqueio(1500);
    caixa.abrir();
    // The lock is held from a connection of its own, because a transaction does not block itself
    // on rows it has locked.
    auto outra = banco().novaConexao(QStringLiteral("OutraTransacao"));
    // Customer 9 comes first, and that sale succeeds. The attempt with customer 5 blocked must
    // then add nothing, so the totals after the loop are those of a single sale.
    for (const int bloqueado : {9, 5}) {
        SCOPED_TRACE(bloqueado);
        outra->iniciarTransacao();
        db::Query trava(*outra);
        // Row locks taken with "for update" belong to the transaction, not to the query. Closing
        // the query below does not release them; they last until the transaction is undone.
        trava.setSQL(QStringLiteral("select vlAmortizado from Parcela where cdPessoa = :P and dsStatus = 'Y' for update"));
        trava.param(QStringLiteral("P"), bloqueado);
        trava.open();
        trava.close();

        VendaComCredito venda(caixa, QStringLiteral("10"));
        ui::RoteiroAtivo roteiro;
        // The store is called directly and not through gravar(), which works on the fixture's
        // connection and so lacks the lock wait set for this till.
        TGravacaoVenda g(caixa, nullptr);
        const bool gravada = g.salvarNotaFiscal_Fase2(venda.v);
        // Undone before the results are checked, so that a failed assertion cannot leave the test
        // with the rows still locked, and so that the next round starts without locks.
        outra->desfazerTransacao();
        if (bloqueado == 9) {
            EXPECT_TRUE(gravada) << (roteiro.mostradas().empty() ? std::string()
                                                                  : roteiro.mostradas()[0].texto.toStdString());
        } else {
            EXPECT_FALSE(gravada);
            ASSERT_FALSE(roteiro.mostradas().empty());
            EXPECT_TRUE(roteiro.mostradas()[0].texto.endsWith(TGravacaoVenda::mensagemBancoOcupado()))
                << roteiro.mostradas()[0].texto.toStdString();
        }
    }
    // One sale remains, the one stored while customer 9 was locked. It took 10,00 of the 50,00 in
    // CR5, and the document of customer 9 was not touched in either round.
    EXPECT_EQ(numeroLido(c, QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")), 1);
    EXPECT_EQ(documentosDeCredito(c), (QStringList{QStringLiteral("CR5|CR5-1/1|10,00|null"),
                                                   QStringLiteral("CR9|CR9-1/1|0,00|null")}));
}

// Parameterised tests do not run until their suite is instantiated; this supplies the engines that
// GetParam() returns. The child till's test is a plain TEST and gets its database from the
// environment instead.
INSTANCIAR_EM_CADA_BANCO(LiquidacaoCredito);

} // namespace

} // namespace arquivo_LiquidacaoCreditoClienteTest
