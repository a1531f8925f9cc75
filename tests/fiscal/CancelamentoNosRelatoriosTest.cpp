// An order cancelled, and the till's reports of the day afterwards (the
// payment-means summary, the partial closing's sums and the rows they
// summarise) for another sale of the same number, and the customer's
// financial look-up for the same money, on SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "core/NEGCliente.h"
#include "core/NEGUsoPontos.h"
#include "customers/BaixaParcelas.h"
#include "customers/ConsultaCredito.h"
#include "customers/ReceberCartao.h"
#include "fiscal/CancelamentoPedido.h"
#include "fiscal/ConsultaNFe.h"
#include "payment/ClassesPagamento.h"
#include "payment/FechamentoParcialCaixa.h"
#include "payment/LiquidacaoCreditoCliente.h"
#include "payment/SituacaoFinanceira.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "printing/MeiosPagamento.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDate>

#include <memory>
#include <tuple>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CancelamentoNosRelatoriosTest {

namespace {

class CancelamentoNosRelatorios : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario_gravacao::prepararBase(conexao());
        conexao().executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (6, 'OUTRO', 'N')"));
    }

    // A sale of 90,00 of the customer `cliente`, stored by the store with the
    // number the counter gives after `contador`.
    QString vender(int cliente, int contador, const std::function<void(TPagamentoComposto&)>& pagar,
                   ILiquidacaoCredito* liquidacao = nullptr,
                   const std::function<void(TVendaParaGravar&)>& ajustar = nullptr) {
        conexao().executar(QStringLiteral("update Sequencial set nrPedidos = %1").arg(contador));
        cenario_gravacao::VendaEmBranco venda(conexao());
        venda.dest._CODIGO = QString::number(cliente);
        venda.item(QStringLiteral("201"), 1, 90);
        venda.pagamento.valor = venda.totais._vTotalNF;
        pagar(venda.pagamento);
        if (liquidacao) {
            venda.v.vBaixaAutomatica_Credito = QStringLiteral("S");
            venda.v.liquidacaoCredito = liquidacao;
        }
        if (ajustar) ajustar(venda.v);
        ui::RoteiroAtivo roteiro;
        TGravacaoVenda g(conexao(), nullptr);
        if (!g.salvarNotaFiscal_Fase2(venda.v)) return {};
        return g.numeroDaNota;
    }

    // The day's card figure in the two summaries, and in the rows.
    QStringList cartoes() {
        TFiltroMeiosPagamento filtro;
        filtro.inicio = filtro.fim = QDate::currentDate();
        const TFigurasMeiosPagamento meios = lerMeiosPagamento(conexao(), filtro);
        TTurnoFechamento turno;
        turno.dataServidor = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        turno.turno = 1;
        turno.caixa = 1;
        turno.operador = 17;
        const TSomasFechamento fechamento = lerSomasFechamento(conexao(), turno);
        return {meios.cartao.formatar(2), fechamento.vendaCartao.formatar(2),
                cenario_gravacao::linhas(conexao(), QStringLiteral("select count(*) from Caixa where dsExtenso = "
                                                                   "'Cartão' and dsStatus = 'B'"))
                    .value(0)};
    }

    // The day's cash of customer 5 as each report tells it: the look-up's
    // «Recebimentos», the payment-means summary, and the partial closing's
    // cash of sales and of settlements.
    QStringList dinheiroDoDia() {
        TFiltroMeiosPagamento filtro;
        filtro.inicio = filtro.fim = QDate::currentDate();
        const TFigurasMeiosPagamento meios = lerMeiosPagamento(conexao(), filtro);
        TTurnoFechamento turno;
        turno.dataServidor = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        turno.turno = 1;
        turno.caixa = 1;
        turno.operador = 17;
        const TSomasFechamento fechamento = lerSomasFechamento(conexao(), turno);
        const TTotaisPeriodo consulta = calcularTotaisPeriodo(conexao(), 5, 1, QDate::currentDate(), 0);
        return {QStringLiteral("recebimentos ") + consulta.recebimentos.formatar(2),
                QStringLiteral("meios ") + meios.dinheiro.formatar(2),
                QStringLiteral("venda ") + fechamento.vendaDinheiro.formatar(2),
                QStringLiteral("baixa ") + fechamento.baixaDinheiro.formatar(2)};
    }

    void cancelar(const QString& numero) {
        ui::RoteiroAtivo roteiro;
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
        TRegistroDeEventos registro(conexao());
        TCancelamentoPedido cancelamento(conexao(), &registro, TAmbienteCancelamento{5, false});
        TPedidoEncontrado pedido;
        ASSERT_TRUE(cancelamento.localizarLancamento(0, numero, pedido));
        ASSERT_TRUE(cancelamento.cancelarLancamento(0, numero, QStringLiteral("Cliente desistiu da compra"), pedido));
    }
};

// Two sales of one day with the same number under two customers (a sale
// from a pre-sale keeps the pre-sale's number, the next one takes the
// counter's): 001001 of the customer 5 paid by three cards of 30,00 (the
// second and third are receivables of their card companies, numbered from
// 001001), and 001001 of the customer 6 paid in cash. Cancelling the cash
// sale took the other sale's card receivables, with their till rows, out of
// the day: the summaries dropped from 90,00 to 30,00 in cards for a sale
// that still stands. A sale whose own till rows cover its whole value has no
// receivables, and its cancellation leaves every receivable where it is.
TEST_P(CancelamentoNosRelatorios, CancelarVendaSemCartoesNaoTiraOsRecebiveisDeOutraDoMesmoNumero) {
    const QString comCartoes = vender(5, 1000, [](TPagamentoComposto& p) {
        for (int codigo : {40, 41, 42}) {
            auto c = std::make_unique<TCartao>();
            c->codigo = codigo;
            c->valor = Currency::deDouble(30);
            c->numeroParcelas = 1;
            c->tipoTransacao = QStringLiteral("10");
            auto parcela = std::make_unique<TParcela>();
            parcela->valor = c->valor;
            parcela->dataVencimento = QDate::currentDate().addDays(30);
            c->parcelas.Add(std::move(parcela));
            p.cartao->valor += c->valor;
            p.cartao->cartoes.Add(std::move(c));
        }
    });
    ASSERT_EQ(comCartoes, QStringLiteral("001001"));
    const QString emDinheiro = vender(6, 1000, [](TPagamentoComposto& p) {
        p.addPagamentoEmDinheiro(Currency::deDouble(90), Currency::deDouble(100));
    });
    ASSERT_EQ(emDinheiro, comCartoes);
    const QStringList antes{QStringLiteral("90,00"), QStringLiteral("90,00"), QStringLiteral("2")};
    ASSERT_EQ(cartoes(), antes);

    // The search takes the latest emission first: the cash sale's, stored
    // later the same day.
    {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("update Lancto set dtEmissao = :d where cdPessoa = 6 and dsStatus = 'F'"));
        q.param(QStringLiteral("d"), QDateTime(QDate::currentDate(), QTime(12, 0)));
        q.execSQL();
    }
    {
        ui::RoteiroAtivo roteiro;
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
        TRegistroDeEventos registro(conexao());
        TCancelamentoPedido cancelamento(conexao(), &registro, TAmbienteCancelamento{5, false});
        TPedidoEncontrado pedido;
        ASSERT_TRUE(cancelamento.localizarLancamento(0, emDinheiro, pedido));
        ASSERT_EQ(pedido.cdPessoa, 6);
        ASSERT_TRUE(cancelamento.cancelarLancamento(0, emDinheiro, QStringLiteral("Cliente desistiu da compra"), pedido));
    }
    EXPECT_EQ(cenario_gravacao::numero(conexao(), QStringLiteral("select count(*) from Caixa where cdPessoa = 6")), 0)
        << "the cancelled sale's own rows go";
    EXPECT_EQ(cartoes(), antes) << "the other sale's cards stay in the day's figures";
    EXPECT_EQ(cenario_gravacao::numero(conexao(), QStringLiteral("select count(*) from Lancto where dsStatus = 'B'")), 2);
    EXPECT_EQ(cenario_gravacao::numero(conexao(), QStringLiteral("select count(*) from Parcela where dsStatus = 'B'")), 2);
}

// A crediário sale 001001 (30,00 in cash, 60,00 in two instalments) and one
// of its instalments paid at this till by card the same day: the settlement's
// card receivable takes the first free number of the sale's series under its
// card company. The sale has no card receivable of its own; cancelling it
// deleted the settlement's (launch and instalment), the card company's debt
// for money the customer did pay. The settlement stays, as its till row does.
TEST_P(CancelamentoNosRelatorios, CancelarVendaNaoTiraORecebivelDoCartaoDaBaixaDoMesmoDia) {
    const QString numero = vender(5, 1000, [](TPagamentoComposto& p) {
        p.addPagamentoEmDinheiro(Currency::deDouble(30), Currency::deDouble(30));
        p.crediario->valor = Currency::deDouble(60);
        p.crediario->codigoTipoCobranca = 4;
        for (int k = 1; k <= 2; ++k) {
            auto parcela = std::make_unique<TParcela>();
            parcela->valor = Currency::deDouble(30);
            parcela->dataVencimento = QDate::currentDate().addDays(30 * k);
            p.crediario->parcelas.Add(std::move(parcela));
        }
    });
    ASSERT_EQ(numero, QStringLiteral("001001"));
    TRecebimentoCartao r;
    r.lancamento = numero;
    r.cdCartao = 40;
    r.valor = Currency::deDouble(30);
    r.parcelas << TParcelaCartao{1, QStringLiteral("001001-1"), r.valor, QDate::currentDate().addDays(30)};
    r.codigoOperador = QStringLiteral("17");
    r.dataNegocio = QDate::currentDate();
    ASSERT_EQ(gravarRecebimentoCartao(conexao(), r), numero);
    {
        ui::RoteiroAtivo roteiro;
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
        TRegistroDeEventos registro(conexao());
        TCancelamentoPedido cancelamento(conexao(), &registro, TAmbienteCancelamento{5, false});
        TPedidoEncontrado pedido;
        ASSERT_TRUE(cancelamento.localizarLancamento(0, numero, pedido));
        ASSERT_TRUE(cancelamento.cancelarLancamento(0, numero, QStringLiteral("Cliente desistiu da compra"), pedido));
    }
    EXPECT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select dsLancamento, cdPessoa, vlValor from Lancto "
                                                                 "where dsStatus = 'B'")).size(),
              1);
    EXPECT_EQ(cenario_gravacao::numero(conexao(), QStringLiteral("select count(*) from Parcela where dsStatus = 'B' "
                                                                 "and cdPessoa = 40")),
              1);
    EXPECT_EQ(cenario_gravacao::numero(conexao(), QStringLiteral("select count(*) from Parcela where cdPessoa = 5")), 0)
        << "the sale's own instalments go";
}

// A cash sale later cancelled: the drawer's figures dropped its 90,00, the
// look-up kept «Recebimentos» at 90,00, since the sale's own receipt stayed
// behind when its till rows went. A settlement of the sale's instalment at
// the till keeps its receipt, as it keeps its till row: that money was taken
// and stays in the drawer.
TEST_P(CancelamentoNosRelatorios, RecebimentosDaConsultaSeguemOCaixaDepoisDoCancelamento) {
    struct Caso {
        const char* nome;
        std::function<void(TPagamentoComposto&)> pagar;
        bool baixaDaPrimeiraParcela;
        QStringList antes, depois;
    };
    const QList<Caso> casos{
        {"90,00 em dinheiro",
         [](TPagamentoComposto& p) { p.addPagamentoEmDinheiro(Currency::deDouble(90), Currency::deDouble(100)); },
         false,
         {QStringLiteral("recebimentos 90,00"), QStringLiteral("meios 90,00"), QStringLiteral("venda 90,00"),
          QStringLiteral("baixa 0,00")},
         {QStringLiteral("recebimentos 0,00"), QStringLiteral("meios 0,00"), QStringLiteral("venda 0,00"),
          QStringLiteral("baixa 0,00")}},
        {"30,00 de entrada e uma parcela de 30,00 baixada no caixa",
         [](TPagamentoComposto& p) {
             p.addPagamentoEmDinheiro(Currency::deDouble(30), Currency::deDouble(30));
             p.crediario->valor = Currency::deDouble(60);
             p.crediario->codigoTipoCobranca = 4;
             for (int k = 1; k <= 2; ++k) {
                 auto parcela = std::make_unique<TParcela>();
                 parcela->valor = Currency::deDouble(30);
                 parcela->dataVencimento = QDate::currentDate().addDays(30 * k);
                 p.crediario->parcelas.Add(std::move(parcela));
             }
         },
         true,
         {QStringLiteral("recebimentos 60,00"), QStringLiteral("meios 30,00"), QStringLiteral("venda 30,00"),
          QStringLiteral("baixa 30,00")},
         {QStringLiteral("recebimentos 30,00"), QStringLiteral("meios 0,00"), QStringLiteral("venda 0,00"),
          QStringLiteral("baixa 30,00")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const char* tabela : {"Caixa", "Parcela", "IteRecibo", "Recibo", "IteLcto", "IteLctoLote", "Lancto"})
            conexao().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        const QString numero = vender(5, 1000, caso.pagar);
        ASSERT_EQ(numero, QStringLiteral("001001"));
        if (caso.baixaDaPrimeiraParcela) {
            // The sale's kind of launch is one of sales on credit.
            conexao().executar(QStringLiteral("insert into TpLancto (cdTipo, dsModelo, dsStatus) select distinct "
                                              "L.cdTipo, '', 'C' from Lancto L where not exists (select 1 from "
                                              "TpLancto T where T.cdTipo = L.cdTipo)"));
            TDadosBaixa d;
            d.cdPessoa = 5;
            d.dataBaixa = d.dataNegocio = QDate::currentDate();
            d.parcelas = lerParcelasAbertas(conexao(), 5, numero, false);
            ASSERT_EQ(d.parcelas.size(), 2u);
            d.parcelas[0].marcada = true;
            d.selecao = d.valorBaixa = d.recebido.dinheiro = d.parcelas[0].saldo;
            d.ultimoLancamentoMarcado = numero;
            d.operador = 17;
            d.turno = 1;
            d.caixa = 1;
            TBaixaParcelas baixa(conexao());
            ASSERT_NO_THROW(baixa.gravar(d));
        }
        ASSERT_EQ(dinheiroDoDia(), caso.antes);
        cancelar(numero);
        EXPECT_EQ(dinheiroDoDia(), caso.depois);
    }
}

// A sale of 90,00 paid with 50,00 of the customer's credit (a credit launch
// of 100,00, settled by the store) and 40,00 in cash, then cancelled: every
// figure of that credit (the payment's «crédito disponível», the look-up's
// «Crédito» list, the credit of «Meios de pagamento» and of the partial
// closing) tells the same amount after the sale and goes back together with
// the cancellation.
TEST_P(CancelamentoNosRelatorios, CreditoUsadoNaVendaCanceladaVoltaEmTodasAsFiguras) {
    for (const char* sql :
         {"insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlAcrescimo, vlDesconto) "
          "values ('CR1', 5, 'Y', :D, 100, 0, 0)",
          "insert into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, dtVencimento, "
          "vlAmortizado, vlAcrescimo, vlDesconto) values ('CR1', 5, 'Y', 1, 'CR1-1/1', 100, :D, 0, 0, 0)"}) {
        db::Query q(conexao());
        q.setSQL(QString::fromLatin1(sql));
        q.param(QStringLiteral("D"), QDate::currentDate().addDays(-10));
        q.execSQL();
    }
    const auto figuras = [this] {
        TFiltroMeiosPagamento filtro;
        filtro.inicio = filtro.fim = QDate::currentDate();
        const TFigurasMeiosPagamento meios = lerMeiosPagamento(conexao(), filtro);
        TTurnoFechamento turno;
        turno.dataServidor = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        turno.turno = 1;
        turno.caixa = 1;
        turno.operador = 17;
        const TSomasFechamento fechamento = lerSomasFechamento(conexao(), turno);
        const TListaCredito lista = listarCredito(conexao(), 5, OpcaoCredito::Credito, QDate::currentDate(), 0);
        return QStringList{
            QStringLiteral("disponível ") + TLiquidacaoCreditoCliente::creditoDisponivel(conexao(), 5).formatar(2),
            QStringLiteral("lista ") + (lista.total - lista.chequesAClarear).formatar(2),
            QStringLiteral("meios ") + meios.credito.formatar(2),
            QStringLiteral("fechamento ") + fechamento.vendaCredito.formatar(2)};
    };
    const QStringList antes{QStringLiteral("disponível 100,00"), QStringLiteral("lista 100,00"),
                            QStringLiteral("meios 0,00"), QStringLiteral("fechamento 0,00")};
    ASSERT_EQ(figuras(), antes);
    TDadosLiquidacaoCredito dados;
    dados.cdPessoa = 5;
    dados.vendedor = 7;
    dados.modo = QStringLiteral("S");
    TLiquidacaoCreditoCliente liquidacao(dados);
    const QString numero = vender(
        5, 1000,
        [](TPagamentoComposto& p) {
            p.addPagamentoEmCredito(Currency::deDouble(50));
            p.addPagamentoEmDinheiro(Currency::deDouble(40), Currency::deDouble(40));
        },
        &liquidacao);
    ASSERT_EQ(numero, QStringLiteral("001001"));
    EXPECT_EQ(figuras(), (QStringList{QStringLiteral("disponível 50,00"), QStringLiteral("lista 50,00"),
                                      QStringLiteral("meios 50,00"), QStringLiteral("fechamento 50,00")}));
    cancelar(numero);
    EXPECT_EQ(figuras(), antes);
}

// A sale of 90,00 paid with 50,00 of the customer's credit (two credit
// documents of 30,00 and 70,00, consumed 30,00 + 20,00 by the store) and
// 40,00 in cash. The sale's receipt (90,00, its cash part with the credit)
// and the settlement's receipt of the credit documents (50,00) were both
// summed: «Recebimentos» told 140,00 for 90,00 paid, and 50,00 after the
// sale was cancelled. A receipt line that settles a credit document records
// the credit used, which the sale's receipt already counts.
TEST_P(CancelamentoNosRelatorios, RecebimentosContamOCreditoUsadoNaVendaUmaVez) {
    for (const char* sql :
         {"insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlAcrescimo, vlDesconto) "
          "values ('CR1', 5, 'Y', :D, 100, 0, 0)",
          "insert into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, dtVencimento, "
          "vlAmortizado, vlAcrescimo, vlDesconto) values ('CR1', 5, 'Y', 2, 'CR1-1/2', 30, :D, 0, 0, 0)",
          "insert into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, dtVencimento, "
          "vlAmortizado, vlAcrescimo, vlDesconto) values ('CR1', 5, 'Y', 2, 'CR1-2/2', 70, :D, 0, 0, 0)"}) {
        db::Query q(conexao());
        q.setSQL(QString::fromLatin1(sql));
        q.param(QStringLiteral("D"), QDate::currentDate().addDays(-10));
        q.execSQL();
    }
    const auto recebimentos = [this] {
        return calcularTotaisPeriodo(conexao(), 5, 1, QDate::currentDate(), 0).recebimentos.formatar(2);
    };
    TDadosLiquidacaoCredito dados;
    dados.cdPessoa = 5;
    dados.vendedor = 7;
    dados.modo = QStringLiteral("S");
    TLiquidacaoCreditoCliente liquidacao(dados);
    const QString numero = vender(
        5, 1000,
        [](TPagamentoComposto& p) {
            p.addPagamentoEmCredito(Currency::deDouble(50));
            p.addPagamentoEmDinheiro(Currency::deDouble(40), Currency::deDouble(40));
        },
        &liquidacao);
    ASSERT_EQ(numero, QStringLiteral("001001"));
    // The store wrote both receipts: the figure is not right by a missing row.
    ASSERT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select count(*) from Recibo where cdPessoa = 5"))
                  .value(0),
              QStringLiteral("2"));
    EXPECT_EQ(recebimentos(), QStringLiteral("90,00"));
    cancelar(numero);
    EXPECT_EQ(recebimentos(), QStringLiteral("0,00"));
    EXPECT_EQ(TLiquidacaoCreditoCliente::creditoDisponivel(conexao(), 5).formatar(2), QStringLiteral("100,00"));
}

// Two sales of 90,00 of one customer, each paid in part with his credit
// (two credit documents, 30,00 due first and 70,00): the first takes 30,00
// (the whole first document), the second 20,00 (of the second). The second
// is cancelled. Its settlement's receipt (20,00 on the second document)
// stayed in the customer's receipts for a sale that no longer exists, and
// the credit went back by the largest amortisation, not by what the sale
// took: the first document, which the first sale paid, came back open with
// 20,00 while the second stayed amortised by 20,00 («Crédito» listed 20,00
// and 50,00 instead of 70,00 alone). The settlement's receipt is the
// cancelled sale's: it goes, and the credit goes back to the documents its
// lines name. When 20,00 of the second sale's 40,00 of credit were the
// loyalty prize (no stored credit, nothing settled), the cancellation gave
// back the whole 40,00: 20,00 of credit the customer never had (90,00 free
// instead of 70,00). When the whole credit part was the prize, nothing was
// settled and no receipt names the sale: the cancellation took it for a sale
// stored before the link and gave 20,00 back from the first sale's document
// (CR1-1/2 open again, 90,00 free). A receipt stored before the link (no
// sale on it, nothing recorded on the sale) stays, and the credit goes back
// as before.
TEST_P(CancelamentoNosRelatorios, CreditoDaVendaCanceladaVoltaAosDocumentosQueElaUsou) {
    struct Caso {
        const char* nome;
        int usado;             // of the second sale's credit part, the stored credit
        int premio;            // and the loyalty prize
        bool reciboSemVenda;   // the settlement's receipts as stored before the link
        QStringList recibos;   // the customer's receipts after the cancellation: value, lines
        // «Crédito» after the cancellation: document, balance (without the
        // link only the sum is known, below)
        QStringList credito;
    };
    const QList<Caso> casos{
        {"recibos ligados à venda", 20, 0, false,
         {QStringLiteral("30,00 CR1-1/2:30,00"), QStringLiteral("90,00 001001-1/1:90,00")},
         {QStringLiteral("CR1-2/2 R$ 70,00")}},
        {"parte do crédito é o prêmio", 20, 20, false,
         {QStringLiteral("30,00 CR1-1/2:30,00"), QStringLiteral("90,00 001001-1/1:90,00")},
         {QStringLiteral("CR1-2/2 R$ 70,00")}},
        {"todo o crédito é o prêmio", 0, 20, false,
         {QStringLiteral("30,00 CR1-1/2:30,00"), QStringLiteral("90,00 001001-1/1:90,00")},
         {QStringLiteral("CR1-2/2 R$ 70,00")}},
        {"recibos gravados antes da ligação", 20, 0, true,
         {QStringLiteral("20,00 CR1-2/2:20,00"), QStringLiteral("30,00 CR1-1/2:30,00"),
          QStringLiteral("90,00 001001-1/1:90,00")},
         {}},
    };
    const auto recibos = [this] {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select R.vlValor, I.dsDocumento, I.vlPagamento from Recibo R inner join IteRecibo I "
                                "on I.nrRecibo = R.idRecibo where R.cdPessoa = 5 order by R.idRecibo, I.dsDocumento"));
        q.open();
        QStringList ordem;   // by value: the receipts' numbers differ between the engines
        for (; !q.eof(); q.next())
            ordem << q.campo(0).asCurrency().formatar(2) + QLatin1Char(' ') + q.campo(1).asString().trimmed() +
                         QLatin1Char(':') + q.campo(2).asCurrency().formatar(2);
        ordem.sort();
        return ordem;
    };
    const auto credito = [this] {
        const TListaCredito lista = listarCredito(conexao(), 5, OpcaoCredito::Credito, QDate::currentDate(), 0);
        const int documento = lista.colunas.indexOf(QStringLiteral("Documento"));
        const int saldo = lista.colunas.indexOf(QStringLiteral("Saldo"));
        QStringList r;
        for (const QVariantList& l : lista.linhas)
            r << l.value(documento).toString().trimmed() + QLatin1Char(' ') + l.value(saldo).toString().trimmed();
        r.sort();
        return r;
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const char* tabela : {"Caixa", "Parcela", "IteRecibo", "Recibo", "IteLcto", "IteLctoLote", "Lancto"})
            conexao().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        for (const char* sql :
             {"insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlAcrescimo, vlDesconto) "
              "values ('CR1', 5, 'Y', :D, 100, 0, 0)",
              "insert into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, dtVencimento, "
              "vlAmortizado, vlAcrescimo, vlDesconto) values ('CR1', 5, 'Y', 1, 'CR1-1/2', 30, :D, 0, 0, 0)",
              "insert into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, dtVencimento, "
              "vlAmortizado, vlAcrescimo, vlDesconto) values ('CR1', 5, 'Y', 2, 'CR1-2/2', 70, :D2, 0, 0, 0)"}) {
            db::Query q(conexao());
            q.setSQL(QString::fromLatin1(sql));
            q.param(QStringLiteral("D"), QDate::currentDate().addDays(-10));
            if (QString::fromLatin1(sql).contains(QStringLiteral(":D2")))
                q.param(QStringLiteral("D2"), QDate::currentDate().addDays(20));
            q.execSQL();
        }
        TDadosLiquidacaoCredito dados;
        dados.cdPessoa = 5;
        dados.vendedor = 7;
        dados.modo = QStringLiteral("S");
        QStringList numeros;
        for (const auto& [contador, usado, premio] : {std::tuple{1000, 30, 0}, std::tuple{1010, caso.usado, caso.premio}}) {
            dados.valorPremio = Currency::deDouble(premio);
            TLiquidacaoCreditoCliente liquidacao(dados);
            numeros << vender(
                5, contador,
                [usado, premio](TPagamentoComposto& p) {
                    p.addPagamentoEmCredito(Currency::deDouble(usado + premio));
                    p.addPagamentoEmDinheiro(Currency::deDouble(90 - usado - premio),
                                             Currency::deDouble(90 - usado - premio));
                },
                &liquidacao);
        }
        ASSERT_EQ(numeros, (QStringList{QStringLiteral("001001"), QStringLiteral("001011")}));
        ASSERT_EQ(credito(), QStringList{QStringLiteral("CR1-2/2 R$ %1,00").arg(70 - caso.usado)});
        if (caso.reciboSemVenda) {
            conexao().executar(QStringLiteral("update Recibo set dsLancamentoVenda = null, dsStatusVenda = null, "
                                              "cdPessoaVenda = null"));
            conexao().executar(QStringLiteral("update Lancto set vlCreditoBaixado = null"));
        }
        cancelar(numeros.at(1));
        if (HasFatalFailure()) return;
        EXPECT_EQ(recibos(), caso.recibos);
        if (!caso.credito.isEmpty()) {
            EXPECT_EQ(credito(), caso.credito);
        }
        EXPECT_EQ(TLiquidacaoCreditoCliente::creditoDisponivel(conexao(), 5).formatar(2), QStringLiteral("70,00"));
    }
}

// A sale stored before the sale recorded the credit it used (the old
// devolution, by its till row «Credito»), paid in cash and crediário, none
// of it with credit; its first instalment settled at the till with 30,00 of
// the customer's credit (the settlement's row «Credito» under the sale's own
// number, kind «Recebimento de Contas»; CR1-1/2 spent). Cancelling the sale
// gives back no credit: the settlement stays, and so does what it spent.
TEST_P(CancelamentoNosRelatorios, CreditoDaBaixaNaoVoltaComAVendaAntiga) {
    for (const char* sql :
         {"insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlAcrescimo, vlDesconto) "
          "values ('CR1', 5, 'Y', :D, 100, 0, 0)",
          "insert into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, dtVencimento, "
          "vlAmortizado, vlAcrescimo, vlDesconto) values ('CR1', 5, 'Y', 1, 'CR1-1/2', 30, :D, 0, 0, 0)",
          "insert into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, dtVencimento, "
          "vlAmortizado, vlAcrescimo, vlDesconto) values ('CR1', 5, 'Y', 2, 'CR1-2/2', 70, :D, 0, 0, 0)"}) {
        db::Query q(conexao());
        q.setSQL(QString::fromLatin1(sql));
        q.param(QStringLiteral("D"), QDate::currentDate().addDays(-10));
        q.execSQL();
    }
    const QString numero = vender(5, 1000, [](TPagamentoComposto& p) {
        p.addPagamentoEmDinheiro(Currency::deDouble(30), Currency::deDouble(30));
        p.crediario->valor = Currency::deDouble(60);
        p.crediario->codigoTipoCobranca = 4;
        for (int k = 1; k <= 2; ++k) {
            auto parcela = std::make_unique<TParcela>();
            parcela->valor = Currency::deDouble(30);
            parcela->dataVencimento = QDate::currentDate().addDays(30 * k);
            p.crediario->parcelas.Add(std::move(parcela));
        }
    });
    ASSERT_EQ(numero, QStringLiteral("001001"));
    // Stored before the sale kept the credit it used.
    conexao().executar(QStringLiteral("update Lancto set vlCreditoBaixado = null"));
    // The settlement of the first instalment with the customer's credit, as
    // the settlement writes it.
    {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("update Parcela set vlAmortizado = 30, dtPagamento = :D where cdPessoa = 5 and "
                                "dsStatus = 'F' and dsLancamento = '001001' and nrParcelas = 1"));
        q.param(QStringLiteral("D"), QDate::currentDate());
        EXPECT_EQ(q.execSQL(), 1);
        q.setSQL(QStringLiteral("update Parcela set vlAmortizado = 30, dtPagamento = :D where dsDocumento = 'CR1-1/2'"));
        q.param(QStringLiteral("D"), QDate::currentDate());
        EXPECT_EQ(q.execSQL(), 1);
        q.setSQL(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, cdPessoa_1, dtData, vlValor, "
                                "dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa) values ('001001', 5, 'F', 17, :D, "
                                "30, 'C', 'Credito', 'Recebimento de Contas', 1, 1)"));
        q.param(QStringLiteral("D"), QDate::currentDate());
        q.execSQL();
    }
    ASSERT_EQ(TLiquidacaoCreditoCliente::creditoDisponivel(conexao(), 5).formatar(2), QStringLiteral("70,00"));
    cancelar(numero);
    if (HasFatalFailure()) return;
    EXPECT_EQ(TLiquidacaoCreditoCliente::creditoDisponivel(conexao(), 5).formatar(2), QStringLiteral("70,00"));
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select vlAmortizado from Parcela where dsDocumento = 'CR1-1/2'"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(0).asCurrency().formatar(2), QStringLiteral("30,00"));
}

// Two sales of the customer 5 paid with his credit, settled by the store
// (documents in order of due date): 001001 took 30,00, all of CR1 (paid),
// 001002 took 20,00 of CR2. A third document, RET, the back office paid
// out in cash (amortised 100,00, paid), the most amortised of all, which
// the devolution by the largest amortisation took first. Whichever sale is
// cancelled, its credit goes back to the document it used (a paid one
// reopened), RET stays paid, and the other sale's receipt lines stay.
TEST_P(CancelamentoNosRelatorios, CreditoVoltaSoAosDocumentosDaVendaCancelada) {
    struct Caso {
        int cancelada;   // 0: 001001, 1: 001002
        QStringList documentos;
        QStringList linhas;
        const char* disponivel;
    };
    const Caso casos[] = {
        {0,
         {QStringLiteral("CR1-1/1 0,00 aberto"), QStringLiteral("CR2-1/1 20,00 aberto"),
          QStringLiteral("RET-1/1 100,00 pago")},
         {QStringLiteral("CR2-1/1 20,00")},
         "80,00"},
        {1,
         {QStringLiteral("CR1-1/1 30,00 pago"), QStringLiteral("CR2-1/1 0,00 aberto"),
          QStringLiteral("RET-1/1 100,00 pago")},
         {QStringLiteral("CR1-1/1 30,00")},
         "70,00"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.cancelada);
        for (const char* sql : {"delete from IteRecibo", "delete from Recibo", "delete from Parcela",
                                "delete from Lancto", "delete from Caixa", "delete from IteLcto"})
            conexao().executar(QString::fromLatin1(sql));
        const struct {
            const char* lancamento;
            int valor;
            int vencimento;
            int amortizado;
        } documentos[] = {{"CR1", 30, -10, 0}, {"CR2", 70, -9, 0}, {"RET", 100, -20, 100}};
        for (const auto& d : documentos) {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, "
                                    "vlAcrescimo, vlDesconto) values (:L, 5, 'Y', :D, :V, 0, 0)"));
            q.param(QStringLiteral("L"), QString::fromLatin1(d.lancamento));
            q.param(QStringLiteral("D"), QDate::currentDate().addDays(-30));
            q.param(QStringLiteral("V"), Currency::deDouble(d.valor));
            q.execSQL();
            q.setSQL(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, "
                                    "vlValor, dtVencimento, vlAmortizado, vlAcrescimo, vlDesconto, dtPagamento) "
                                    "values (:L, 5, 'Y', 1, :DOC, :V, :D, :A, 0, 0, :PAGO)"));
            q.param(QStringLiteral("L"), QString::fromLatin1(d.lancamento));
            q.param(QStringLiteral("DOC"), QString::fromLatin1(d.lancamento) + QStringLiteral("-1/1"));
            q.param(QStringLiteral("V"), Currency::deDouble(d.valor));
            q.param(QStringLiteral("D"), QDate::currentDate().addDays(d.vencimento));
            q.param(QStringLiteral("A"), Currency::deDouble(d.amortizado));
            if (d.amortizado > 0)
                q.param(QStringLiteral("PAGO"), QDate::currentDate().addDays(-5));
            else
                q.paramNulo(QStringLiteral("PAGO"));
            q.execSQL();
        }
        QStringList numeros;
        for (const int credito : {30, 20}) {
            TDadosLiquidacaoCredito dados;
            dados.cdPessoa = 5;
            dados.vendedor = 7;
            dados.modo = QStringLiteral("S");
            TLiquidacaoCreditoCliente liquidacao(dados);
            numeros << vender(
                5, 1000 + numeros.size(),
                [credito](TPagamentoComposto& p) {
                    p.addPagamentoEmCredito(Currency::deDouble(credito));
                    p.addPagamentoEmDinheiro(Currency::deDouble(90 - credito), Currency::deDouble(90 - credito));
                },
                &liquidacao);
        }
        ASSERT_EQ(numeros, (QStringList{QStringLiteral("001001"), QStringLiteral("001002")}));
        const auto estado = [this] {
            QStringList documentos;
            QStringList linhas;
            db::Query q(conexao());
            q.setSQL(QStringLiteral("select dsDocumento, vlAmortizado, dtPagamento from Parcela where cdPessoa = 5 "
                                    "and dsStatus = 'Y' order by dsDocumento"));
            q.open();
            for (; !q.eof(); q.next())
                documentos << q.campo(0).asString().trimmed() + QLatin1Char(' ') + q.campo(1).asCurrency().formatar(2) +
                                  (q.campo(2).isNull() ? QStringLiteral(" aberto") : QStringLiteral(" pago"));
            q.close();
            q.setSQL(QStringLiteral("select I.dsDocumento, I.vlpagamento from IteRecibo I inner join Parcela P on "
                                    "P.dsLancamento = I.dsLancamento and P.dsDocumento = I.dsDocumento and "
                                    "P.dsStatus = 'Y' and P.cdPessoa = 5 order by I.dsDocumento"));
            q.open();
            for (; !q.eof(); q.next())
                linhas << q.campo(0).asString().trimmed() + QLatin1Char(' ') + q.campo(1).asCurrency().formatar(2);
            return std::make_pair(documentos, linhas);
        };
        ASSERT_EQ(estado().first, (QStringList{QStringLiteral("CR1-1/1 30,00 pago"),
                                               QStringLiteral("CR2-1/1 20,00 aberto"),
                                               QStringLiteral("RET-1/1 100,00 pago")}));
        cancelar(numeros.at(caso.cancelada));
        EXPECT_EQ(estado().first, caso.documentos);
        EXPECT_EQ(estado().second, caso.linhas);
        EXPECT_EQ(TLiquidacaoCreditoCliente::creditoDisponivel(conexao(), 5).formatar(2),
                  QString::fromLatin1(caso.disponivel));
    }
}

// A sale stored before its receipts named it (001001, 30,00 of credit, all
// of CR1) and a later one that names them (001002, 50,00 of CR2), both of
// the customer 5. The old sale's credit goes back by the largest
// amortisation, which was CR2, the later sale's: CR2 got 30,00 back, and
// the later sale's own cancellation then found only 20,00 amortised on it
// and gave back 20,00 of its 50,00 (70,00 free in the end instead of
// 100,00, 30,00 of the customer's credit lost). What the receipts naming a
// sale settled is that sale's: the old rule gives back only from the rest,
// in either order of cancelling.
TEST_P(CancelamentoNosRelatorios, CreditoDeVendaAntigaNaoVemDoDocumentoDeOutraVenda) {
    struct Caso {
        const char* nome;
        int primeira;   // index of the sale cancelled first (0: 001001, the old one)
        QStringList depoisDaPrimeira;
        const char* disponivelDepoisDaPrimeira;
    };
    const Caso casos[] = {
        {"antiga primeiro", 0, {QStringLiteral("CR1-1/1 0,00 aberto"), QStringLiteral("CR2-1/1 50,00 aberto")}, "50,00"},
        {"nova primeiro", 1, {QStringLiteral("CR1-1/1 30,00 pago"), QStringLiteral("CR2-1/1 0,00 aberto")}, "70,00"},
    };
    const auto documentos = [this] {
        QStringList r;
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select dsDocumento, vlAmortizado, dtPagamento from Parcela where cdPessoa = 5 "
                                "and dsStatus = 'Y' order by dsDocumento"));
        q.open();
        for (; !q.eof(); q.next())
            r << q.campo(0).asString().trimmed() + QLatin1Char(' ') + q.campo(1).asCurrency().formatar(2) +
                     (q.campo(2).isNull() ? QStringLiteral(" aberto") : QStringLiteral(" pago"));
        return r;
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const char* sql : {"delete from IteRecibo", "delete from Recibo", "delete from Parcela",
                                "delete from Lancto", "delete from Caixa", "delete from IteLcto"})
            conexao().executar(QString::fromLatin1(sql));
        for (const auto& [lancamento, valor, vencimento] : {std::tuple{"CR1", 30, -10}, std::tuple{"CR2", 70, -9}}) {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, "
                                    "vlAcrescimo, vlDesconto) values (:L, 5, 'Y', :D, :V, 0, 0)"));
            q.param(QStringLiteral("L"), QString::fromLatin1(lancamento));
            q.param(QStringLiteral("D"), QDate::currentDate().addDays(-30));
            q.param(QStringLiteral("V"), Currency::deDouble(valor));
            q.execSQL();
            q.setSQL(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, "
                                    "vlValor, dtVencimento, vlAmortizado, vlAcrescimo, vlDesconto) "
                                    "values (:L, 5, 'Y', 1, :DOC, :V, :D, 0, 0, 0)"));
            q.param(QStringLiteral("L"), QString::fromLatin1(lancamento));
            q.param(QStringLiteral("DOC"), QString::fromLatin1(lancamento) + QStringLiteral("-1/1"));
            q.param(QStringLiteral("V"), Currency::deDouble(valor));
            q.param(QStringLiteral("D"), QDate::currentDate().addDays(vencimento));
            q.execSQL();
        }
        QStringList numeros;
        for (const int credito : {30, 50}) {
            TDadosLiquidacaoCredito dados;
            dados.cdPessoa = 5;
            dados.vendedor = 7;
            dados.modo = QStringLiteral("S");
            TLiquidacaoCreditoCliente liquidacao(dados);
            numeros << vender(
                5, 1000 + numeros.size(),
                [credito](TPagamentoComposto& p) {
                    p.addPagamentoEmCredito(Currency::deDouble(credito));
                    p.addPagamentoEmDinheiro(Currency::deDouble(90 - credito), Currency::deDouble(90 - credito));
                },
                &liquidacao);
            if (numeros.size() == 1) {
                // As stored before the receipts named the sale.
                conexao().executar(QStringLiteral("update Recibo set dsLancamentoVenda = null, dsStatusVenda = null, "
                                                  "cdPessoaVenda = null"));
                conexao().executar(QStringLiteral("update Lancto set vlCreditoBaixado = null"));
            }
        }
        ASSERT_EQ(numeros, (QStringList{QStringLiteral("001001"), QStringLiteral("001002")}));
        ASSERT_EQ(documentos(), (QStringList{QStringLiteral("CR1-1/1 30,00 pago"), QStringLiteral("CR2-1/1 50,00 aberto")}));
        cancelar(numeros.at(caso.primeira));
        if (HasFatalFailure()) return;
        EXPECT_EQ(documentos(), caso.depoisDaPrimeira);
        EXPECT_EQ(TLiquidacaoCreditoCliente::creditoDisponivel(conexao(), 5).formatar(2),
                  QString::fromLatin1(caso.disponivelDepoisDaPrimeira));
        cancelar(numeros.at(1 - caso.primeira));
        if (HasFatalFailure()) return;
        EXPECT_EQ(documentos(), (QStringList{QStringLiteral("CR1-1/1 0,00 aberto"), QStringLiteral("CR2-1/1 0,00 aberto")}));
        EXPECT_EQ(TLiquidacaoCreditoCliente::creditoDisponivel(conexao(), 5).formatar(2), QStringLiteral("100,00"));
    }
}

// The loyalty prize paid part of a sale's credit (20,00 of 40,00): the
// sale spends the customer's points (250, from yesterday's purchase of
// 2 500,00), and its cancellation gives them back once: 250 again, as
// before the sale, on the figure the till shows and the store checks.
TEST_P(CancelamentoNosRelatorios, PontosDoPremioDaVendaCanceladaVoltamUmaVez) {
    TCliente cliente;
    cliente.setCodigo(5);
    cliente.setDtFidelizacao(QDateTime(QDate::currentDate().addDays(-20), QTime(8, 0)));
    auto fator = std::make_unique<TFator>();
    fator->setIdFator(1);
    fator->setVlFator(Currency::deDouble(0.1));
    fator->setDiasExpiracao(90);
    cliente.setFator(std::move(fator));
    TPremio vale;
    vale.setIdPremio(3);
    vale.setNrPontos(150);
    conexao().executar(QStringLiteral("insert into Premio (idPremio, dsPremio, nrPontos) values (3, 'VALE', 150)"));
    {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtDataHora, dtEmissao) "
                                "values ('H1', 5, 'F', 1, :q, :q)"));
        q.param(QStringLiteral("q"), QDateTime::currentDateTime().addDays(-1));
        q.execSQL();
        conexao().executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, vlValor, dsExtenso, "
                                          "dsCaixa) values ('H1', 5, 'F', 2500, 'DINHEIRO', 'VENDA DE PRODUTOS')"));
    }
    for (const char* sql :
         {"insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlAcrescimo, vlDesconto) "
          "values ('CR1', 5, 'Y', :D, 100, 0, 0)",
          "insert into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, dtVencimento, "
          "vlAmortizado, vlAcrescimo, vlDesconto) values ('CR1', 5, 'Y', 1, 'CR1-1/1', 100, :D, 0, 0, 0)"}) {
        db::Query q(conexao());
        q.setSQL(QString::fromLatin1(sql));
        q.param(QStringLiteral("D"), QDate::currentDate().addDays(-10));
        q.execSQL();
    }
    const auto pontos = [&] {
        return TNEGUsoPontos::GetTotalPontosClienteFidelidade(conexao(), &cliente, QDateTime::currentDateTime());
    };
    ASSERT_EQ(pontos(), 250);
    TDadosLiquidacaoCredito dados;
    dados.cdPessoa = 5;
    dados.vendedor = 7;
    dados.modo = QStringLiteral("S");
    dados.valorPremio = Currency::deDouble(20);
    TLiquidacaoCreditoCliente liquidacao(dados);
    const QString numero = vender(
        5, 1000,
        [](TPagamentoComposto& p) {
            p.addPagamentoEmCredito(Currency::deDouble(40));
            p.addPagamentoEmDinheiro(Currency::deDouble(50), Currency::deDouble(50));
        },
        &liquidacao,
        [&](TVendaParaGravar& v) {
            v.clienteSelecionado = &cliente;
            v.premioFidelidade = &vale;
        });
    ASSERT_EQ(numero, QStringLiteral("001001"));
    ASSERT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select dsLancamento from UsoPontos")),
              QStringList{numero});
    EXPECT_EQ(pontos(), 0);
    cancelar(numero);
    if (HasFatalFailure()) return;
    EXPECT_EQ(pontos(), 250);
    EXPECT_EQ(TLiquidacaoCreditoCliente::creditoDisponivel(conexao(), 5).formatar(2), QStringLiteral("100,00"));
}

// A credit launch of the back office under the number and document the
// next sale of the same customer takes: the sale's own receipt line (90,00
// in cash, named by its till row) is money received, counted in full.
TEST_P(CancelamentoNosRelatorios, RecebimentosContamAVendaDeNumeroIgualAoDeUmCredito) {
    const QString documento = TGravacaoVenda::documentoParcela(QStringLiteral("001001"), 1, 1);
    for (const char* sql :
         {"insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlAcrescimo, vlDesconto) "
          "values ('001001', 5, 'Y', :D, 100, 0, 0)",
          "insert into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, dtVencimento, "
          "vlAmortizado, vlAcrescimo, vlDesconto) values ('001001', 5, 'Y', 1, :DOC, 100, :D, 0, 0, 0)"}) {
        db::Query q(conexao());
        q.setSQL(QString::fromLatin1(sql));
        q.param(QStringLiteral("D"), QDate::currentDate().addDays(-10));
        if (QString::fromLatin1(sql).contains(QStringLiteral(":DOC"))) q.param(QStringLiteral("DOC"), documento);
        q.execSQL();
    }
    const QString numero = vender(5, 1000, [](TPagamentoComposto& p) {
        p.addPagamentoEmDinheiro(Currency::deDouble(90), Currency::deDouble(90));
    });
    ASSERT_EQ(numero, QStringLiteral("001001"));
    ASSERT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select dsDocumento from IteRecibo")),
              QStringList{documento});
    EXPECT_EQ(calcularTotaisPeriodo(conexao(), 5, 1, QDate::currentDate(), 0).recebimentos.formatar(2),
              QStringLiteral("90,00"));
}

// One day's sales of 90,00 by every kind of tender (cash with change, three
// cards of which two are card-company receivables, a down payment and a
// crediário, the customer's credit and cash, a cheque for 30 days), one of
// them cancelled: «Consultar Pedidos» (the orders' values, the cancelled one
// in red and out of the sum), «Meios de pagamento» and the partial closing's
// sales tell the same day's money, before and after the cancellation.
TEST_P(CancelamentoNosRelatorios, PedidosDoDiaSomamOQueOsResumosContam) {
    conexao().executar(QStringLiteral("delete from Cheque where cdPessoa = 5"));
    {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlAcrescimo, "
                                "vlDesconto) values ('CR1', 5, 'Y', :D, 100, 0, 0)"));
        q.param(QStringLiteral("D"), QDate::currentDate().addDays(-10));
        q.execSQL();
        q.setSQL(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, "
                                "dtVencimento, vlAmortizado, vlAcrescimo, vlDesconto) values ('CR1', 5, 'Y', 1, "
                                "'CR1-1/1', 100, :D, 0, 0, 0)"));
        q.param(QStringLiteral("D"), QDate::currentDate().addDays(-10));
        q.execSQL();
    }
    const auto figuras = [this] {
        TFiltroMeiosPagamento filtro;
        filtro.inicio = filtro.fim = QDate::currentDate();
        const TFigurasMeiosPagamento meios = lerMeiosPagamento(conexao(), filtro);
        TTurnoFechamento turno;
        turno.dataServidor = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        turno.turno = 1;
        turno.caixa = 1;
        turno.operador = 17;
        const TSomasFechamento f = lerSomasFechamento(conexao(), turno);
        Currency pedidos;
        int cancelados = 0;
        const QList<TPedidoEmitido> lista =
            consultarPedidosEmitidos(conexao(), QDate::currentDate(), QDate::currentDate(), false, QString());
        for (const TPedidoEmitido& p : lista) {
            if (p.cancelado)
                ++cancelados;
            else
                pedidos += p.valor;
        }
        const Currency vendas = f.vendaDinheiro + f.vendaChequeVista + f.vendaChequePrazo + f.vendaCartao +
                                f.vendaPrazo + f.vendaCredito + f.vendaDeposito;
        return QStringList{QStringLiteral("pedidos %1 (%2 cancelado) ").arg(lista.size()).arg(cancelados) +
                               pedidos.formatar(2),
                           QStringLiteral("meios ") + meios.total().formatar(2),
                           QStringLiteral("fechamento ") + vendas.formatar(2)};
    };
    TDadosLiquidacaoCredito dados;
    dados.cdPessoa = 5;
    dados.vendedor = 7;
    dados.modo = QStringLiteral("S");
    TLiquidacaoCreditoCliente liquidacao(dados);
    QStringList numeros;
    const auto venda = [&](int contador, const std::function<void(TPagamentoComposto&)>& pagar,
                           ILiquidacaoCredito* l = nullptr) {
        const QString n = vender(5, contador, pagar, l);
        EXPECT_FALSE(n.isEmpty()) << contador;
        numeros << n;
    };
    venda(1000, [](TPagamentoComposto& p) {
        p.addPagamentoEmDinheiro(Currency::deDouble(90), Currency::deDouble(100));
    });
    venda(1010, [](TPagamentoComposto& p) {
        for (int codigo : {40, 41, 42}) {
            auto c = std::make_unique<TCartao>();
            c->codigo = codigo;
            c->valor = Currency::deDouble(30);
            c->numeroParcelas = 1;
            c->tipoTransacao = QStringLiteral("10");
            auto parcela = std::make_unique<TParcela>();
            parcela->valor = c->valor;
            parcela->dataVencimento = QDate::currentDate().addDays(30);
            c->parcelas.Add(std::move(parcela));
            p.cartao->valor += c->valor;
            p.cartao->cartoes.Add(std::move(c));
        }
    });
    venda(1020, [](TPagamentoComposto& p) {
        p.addPagamentoEmDinheiro(Currency::deDouble(30), Currency::deDouble(30));
        p.crediario->valor = Currency::deDouble(60);
        p.crediario->codigoTipoCobranca = 4;
        for (int k = 1; k <= 2; ++k) {
            auto parcela = std::make_unique<TParcela>();
            parcela->valor = Currency::deDouble(30);
            parcela->dataVencimento = QDate::currentDate().addDays(30 * k);
            p.crediario->parcelas.Add(std::move(parcela));
        }
    });
    venda(
        1030,
        [](TPagamentoComposto& p) {
            p.addPagamentoEmCredito(Currency::deDouble(50));
            p.addPagamentoEmDinheiro(Currency::deDouble(40), Currency::deDouble(40));
        },
        &liquidacao);
    venda(1040, [](TPagamentoComposto& p) {
        p.addPagamentoEmCheque(Currency::deDouble(90));
        auto ch = std::make_unique<TCheque>();
        ch->numeroBanco = QStringLiteral("001");
        ch->numeroCheque = QStringLiteral("000778");
        ch->valor = Currency::deDouble(90);
        ch->data = QDate::currentDate().addDays(30);
        p.cheque->cheques.Add(std::move(ch));
    });
    ASSERT_EQ(numeros.size(), 5);
    EXPECT_EQ(figuras(), (QStringList{QStringLiteral("pedidos 5 (0 cancelado) 450,00"), QStringLiteral("meios 450,00"),
                                      QStringLiteral("fechamento 450,00")}));
    for (const QString& n : {numeros.at(1), numeros.at(3)}) {
        cancelar(n);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(figuras(), (QStringList{QStringLiteral("pedidos 5 (2 cancelado) 270,00"), QStringLiteral("meios 270,00"),
                                      QStringLiteral("fechamento 270,00")}));
}

// A sale of 90,00 paid by a cheque for 30 days, later cancelled: the
// drawer's figures dropped the cheque, but the cheque row stayed to clear,
// so the look-up still showed 90,00 «a compensar» and the credit check still
// counted it against the customer's limit. The sale's own cheques go with
// it; a cheque already cleared or returned stays. The returned mark is read
// as every reader of cheques reads it (core/ValorCheque.h): the 'N', '' or
// 'n ' another program writes on a cheque still to clear is "not returned",
// as NULL is.
TEST_P(CancelamentoNosRelatorios, ChequeDaVendaCanceladaSaiDoQueOClienteDeve) {
    struct Caso {
        const char* nome;
        const char* depoisDaVenda;   // what happened to the cheque before the cancellation
        QStringList depois;
        int restam;                  // cheques of the customer left
    };
    const QStringList zerados{QStringLiteral("consulta 0,00"), QStringLiteral("limite 0,00"),
                              QStringLiteral("conferência 0,00"), QStringLiteral("meios 0,00"),
                              QStringLiteral("venda 0,00")};
    const QList<Caso> casos{
        {"cheque a compensar", nullptr, zerados, 0},
        {"cheque já compensado", "update Cheque set dsStatus = 'P' where cdPessoa = 5", zerados, 1},
        {"cheque devolvido", "update Cheque set dsSitCheque = 'D' where cdPessoa = 5",
         {QStringLiteral("consulta 90,00"), QStringLiteral("limite 90,00"), QStringLiteral("conferência 0,00"),
          QStringLiteral("meios 0,00"), QStringLiteral("venda 0,00")},
         1},
        {"devolvido escrito 'd ' por outro programa", "update Cheque set dsSitCheque = 'd ' where cdPessoa = 5",
         {QStringLiteral("consulta 90,00"), QStringLiteral("limite 90,00"), QStringLiteral("conferência 0,00"),
          QStringLiteral("meios 0,00"), QStringLiteral("venda 0,00")},
         1},
        {"a compensar marcado 'N' por outro programa", "update Cheque set dsSitCheque = 'N' where cdPessoa = 5",
         zerados, 0},
        {"a compensar marcado 'n ' por outro programa", "update Cheque set dsSitCheque = 'n ' where cdPessoa = 5",
         zerados, 0},
        {"a compensar com marca vazia", "update Cheque set dsSitCheque = '' where cdPessoa = 5", zerados, 0},
    };
    auto figuras = [&] {
        TFiltroMeiosPagamento filtro;
        filtro.inicio = filtro.fim = QDate::currentDate();
        const TFigurasMeiosPagamento meios = lerMeiosPagamento(conexao(), filtro);
        TTurnoFechamento turno;
        turno.dataServidor = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        turno.turno = 1;
        turno.caixa = 1;
        turno.operador = 17;
        const TSomasFechamento fechamento = lerSomasFechamento(conexao(), turno);
        const TTotaisPeriodo consulta = calcularTotaisPeriodo(conexao(), 5, 1, QDate::currentDate(), 0);
        const TListaCredito limite =
            listarCredito(conexao(), 5, OpcaoCredito::LimiteCredito, QDate::currentDate(), 0);
        const TFigurasFinanceiras conferencia =
            TSituacaoFinanceira(conexao()).lerFiguras(5, QDate::currentDate(), 0);
        return QStringList{QStringLiteral("consulta ") + consulta.chequesACompensar.formatar(2),
                           QStringLiteral("limite ") + limite.chequesAClarear.formatar(2),
                           QStringLiteral("conferência ") + conferencia.chequesPre.formatar(2),
                           QStringLiteral("meios ") + meios.chequePrazo.formatar(2),
                           QStringLiteral("venda ") + fechamento.vendaChequePrazo.formatar(2)};
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const char* tabela : {"Caixa", "Parcela", "IteRecibo", "Recibo", "IteLcto", "IteLctoLote", "Lancto"})
            conexao().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        conexao().executar(QStringLiteral("delete from Cheque where cdPessoa = 5"));
        const QString numero = vender(5, 1000, [](TPagamentoComposto& p) {
            p.addPagamentoEmCheque(Currency::deDouble(90));
            auto ch = std::make_unique<TCheque>();
            ch->numeroBanco = QStringLiteral("001");
            ch->numeroCheque = QStringLiteral("000777");
            ch->valor = Currency::deDouble(90);
            ch->data = QDate::currentDate().addDays(30);
            p.cheque->cheques.Add(std::move(ch));
        });
        ASSERT_EQ(numero, QStringLiteral("001001"));
        ASSERT_EQ(figuras(), (QStringList{QStringLiteral("consulta 90,00"), QStringLiteral("limite 90,00"),
                                          QStringLiteral("conferência 90,00"), QStringLiteral("meios 90,00"),
                                          QStringLiteral("venda 90,00")}));
        if (caso.depoisDaVenda) conexao().executar(QString::fromLatin1(caso.depoisDaVenda));
        cancelar(numero);
        EXPECT_EQ(figuras(), caso.depois);
        EXPECT_EQ(cenario_gravacao::numero(conexao(), QStringLiteral("select count(*) from Cheque where cdPessoa = 5")),
                  caso.restam);
    }
}

} // namespace

INSTANCIAR_EM_CADA_BANCO(CancelamentoNosRelatorios);

} // namespace arquivo_CancelamentoNosRelatoriosTest
