// One shift of the till and its two summaries (the partial closing and
// «Meios de pagamento»), compared with the till rows they summarise: a sale,
// an order of the back office sold by a sale of the till (the till's way of
// turning an order into a note: the order's row untouched, the claim in
// PedidoVendido), a sale of the till whose note the issuing program made
// afterwards (the order's dsLancamento_1 filled, a launch "E"), a cancelled
// sale, the customer's credit used and another till's withdrawal. SQLite and
// PostgreSQL; every row by the program's own routines, but the issuing
// program's, written as it writes them.

#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "fiscal/CancelamentoPedido.h"
#include "payment/CaixaOperacoes.h"
#include "payment/ClassesPagamento.h"
#include "payment/FechamentoParcialCaixa.h"
#include "payment/LiquidacaoCreditoCliente.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "printing/MeiosPagamento.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDate>
#include <QTemporaryDir>

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PedidoNaNotaNosResumosTest {

namespace {

const int OPERADOR = 17;   // the scenario's operator (cenario_gravacao)

struct ComprovantesDeCaixa : IImpressaoCaixa {
    void impressaoSuprimSangriaAbertura(const QString&, const QString&, const QString&, const QString&,
                                        Currency) override {}
};

class PedidoNaNotaNosResumos : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario_gravacao::prepararBase(conexao());
        anterior_ = definirImpressaoCaixa(&comprovantes_);
    }
    void TearDown() override {
        definirImpressaoCaixa(anterior_);
        TesteEmBanco::TearDown();
    }

    static QDate hoje() { return QDate::currentDate(); }

    void executar(const QString& sql) {
        db::Query q(conexao());
        q.setSQL(sql);
        if (sql.contains(QLatin1String(":D"))) q.param(QStringLiteral("D"), hoje());
        q.execSQL();
    }

    // A sale of 90,00 of the customer 5 at till 1, shift 1, stored by the
    // store; `pagar` gives its tenders, `ajustar` what else it carries.
    QString vender(const std::function<void(TPagamentoComposto&)>& pagar,
                   const std::function<void(TVendaParaGravar&)>& ajustar = nullptr) {
        cenario_gravacao::VendaEmBranco venda(conexao());
        venda.item(QStringLiteral("201"), 1, 90);
        venda.pagamento.valor = venda.totais._vTotalNF;
        pagar(venda.pagamento);
        if (ajustar) ajustar(venda.v);
        ui::RoteiroAtivo roteiro;
        TGravacaoVenda g(conexao(), nullptr);
        if (!g.salvarNotaFiscal_Fase2(venda.v)) return {};
        return g.numeroDaNota;
    }

    static void emDinheiro(TPagamentoComposto& p) {
        p.addPagamentoEmDinheiro(Currency::deDouble(90), Currency::deDouble(90));
    }

    void sangria(int caixa, double valor) {
        TRegistroDeEventos registro(conexao());
        TCaixaOperacoes op(conexao(), registro);
        op.codigoOperador = QString::number(OPERADOR);
        op.dataServidor = hoje().toString(QStringLiteral("dd/MM/yyyy"));
        op.numeroDoCaixaECF = QStringLiteral("%1").arg(caixa, 2, 10, QLatin1Char('0'));
        op.vTurno = QStringLiteral("1");
        op.textoBarraDeStatus = QStringLiteral("JOANA | Cx. %1 | Turno 1 | N").arg(op.numeroDoCaixaECF);
        op.pastaDoCaixa = pastaDoCaixa_.path();
        ui::RoteiroAtivo roteiro;
        ASSERT_FALSE(op.salvarSupSangAberturaCaixa(CAIXA_SANGRIA, Currency::deDouble(valor), QString(),
                                                   QStringLiteral("BANCO"), SANGRIA_DINHEIRO)
                         .isEmpty());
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

    // The sum of the till rows of sales in `extenso` of live launches of
    // till 1, shift 1, of the operator; `semNota` leaves out the launches the
    // issuing program turned into a note.
    QString somaDasLinhas(const QString& extenso, bool semNota) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select coalesce(sum(C.vlValor), 0) from Caixa C inner join Lancto L on L.cdPessoa = "
                                "C.cdPessoa and L.dsStatus = C.dsStatus and L.dsLancamento = C.dsLancamento where "
                                "C.dsCaixa = 'Venda de Produtos' and C.dsDeb_Cred = 'C' and C.cd_caixa = 1 and "
                                "C.cdTurno = 1 and C.cdPessoa_1 = :OP and L.dsCancelado is null and C.dsExtenso = "
                                ":EXTENSO") +
                 (semNota ? QStringLiteral(" and L.dsLancamento_1 is null") : QString()));
        q.param(QStringLiteral("OP"), OPERADOR);
        q.param(QStringLiteral("EXTENSO"), extenso);
        q.open();
        return q.campo(0).asCurrency().formatar(2);
    }

    // cash|credit|withdrawn|card of the closing of `caixa`, shift 1.
    QString fechamento(int caixa) {
        TTurnoFechamento t;
        t.dataServidor = hoje().toString(QStringLiteral("dd/MM/yyyy"));
        t.turno = 1;
        t.caixa = caixa;
        t.operador = OPERADOR;
        const TSomasFechamento s = lerSomasFechamento(conexao(), t);
        return QStringList{s.vendaDinheiro.formatar(2), s.vendaCredito.formatar(2), s.sangriaDinheiro.formatar(2),
                           s.vendaCartao.formatar(2)}
            .join(QLatin1Char('|'));
    }

    // cash|credit|TOTAL|card of «Meios de pagamento» of the day, of till 1
    // and the operator.
    QString meios() {
        TFiltroMeiosPagamento f;
        f.inicio = f.fim = hoje();
        f.somenteEsteCaixa = true;
        f.numeroDoCaixa = QStringLiteral("01");
        f.somenteOperador = true;
        f.codigoOperador = QString::number(OPERADOR);
        const TFigurasMeiosPagamento v = lerMeiosPagamento(conexao(), f);
        return QStringList{v.dinheiro.formatar(2), v.credito.formatar(2), v.total().formatar(2),
                           v.cartao.formatar(2)}
            .join(QLatin1Char('|'));
    }

    QTemporaryDir pastaDoCaixa_;
    ComprovantesDeCaixa comprovantes_;
    IImpressaoCaixa* anterior_ = nullptr;
};

// The shift, step by step, each summary read after each step against the
// rows: (1) a sale of 90,00 in cash; (2) the back office's order P77 of
// 90,00 (no till rows: not paid yet) sold by a sale of the till, 50,00 of
// the customer's credit and 40,00 in cash — the order's row untouched, so
// the money is the sale's rows only, counted once by both; (3) a sale of
// 90,00 in cash cancelled: out of both; (4) till 2 withdraws 15,00: in till
// 2's closing only; (5) a sale of 90,00 in cash whose note the issuing
// program made afterwards (the sale's dsLancamento_1 = 000555 and its launch
// "E" without till rows): the closing still counts its cash (it is in the
// drawer of the shift), «Meios de pagamento» leaves it out — the summary of
// orders (its title «MEIOS DE PAGAMENTO (Pedidos)»), of days and of every
// till when asked, counts only launches not turned into a note, by design.
// Neither counts anything twice: the note's launch has no rows, and the
// order sold by the till has none. (6) A sale of 90,00 paid with two cards
// of 45,00 — the first on the sale's own row, the second the card
// company's receivable ("B", numbered in the sale's series) with a row of
// its own — whose note the issuing program made afterwards: «Meios» leaves
// the whole sale out, the receivable's row with the sale's (it counted
// 45,00, the receivable's half); the closing keeps its 90,00 in cards.
TEST_P(PedidoNaNotaNosResumos, CadaResumoContraAsLinhasDoTurno) {
    for (const char* sql :
         {"insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlAcrescimo, vlDesconto) "
          "values ('CR1', 5, 'Y', :D, 100, 0, 0)",
          "insert into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, dtVencimento, "
          "vlAmortizado, vlAcrescimo, vlDesconto) values ('CR1', 5, 'Y', 1, 'CR1-1/1', 100, :D, 0, 0, 0)",
          "insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, vlDesconto, "
          "cdComissao) values ('P77', 'F', 5, :D, 90, 0, 0, 7)",
          "insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, vlUnitario, "
          "vlUnitario_Bruto, dsCFOP) values ('P77', 5, 'F', 1, 201, 1, 90, 90, '5102')"})
        executar(QString::fromLatin1(sql));

    struct Passo {
        const char* nome;
        std::function<void()> fazer;
        const char* fechamento1;   // cash|credit|withdrawn|card, till 1
        const char* fechamento2;   // the same, till 2
        const char* meios;         // cash|credit|TOTAL|card, till 1
    };
    TDadosLiquidacaoCredito dados;
    dados.cdPessoa = 5;
    dados.vendedor = 7;
    dados.modo = QStringLiteral("S");
    TLiquidacaoCreditoCliente liquidacao(dados);
    TLista<TPedido> pedidos;
    QString cancelada;
    QString paraANota;
    const Passo passos[] = {
        {"venda em dinheiro", [&] { ASSERT_EQ(vender(emDinheiro), QStringLiteral("001001")); },
         "90,00|0,00|0,00|0,00", "0,00|0,00|0,00|0,00", "90,00|0,00|90,00|0,00"},
        {"pedido P77 vendido pelo caixa, crédito e dinheiro",
         [&] {
             auto p = TPedido::Novo();
             p->_numero = QStringLiteral("P77");
             p->_codigoPessoa = 5;
             p->_status = QStringLiteral("F");
             p->_valor = Currency::deDouble(90);
             pedidos.Add(std::move(p));
             const QString venda = vender(
                 [](TPagamentoComposto& p) {
                     p.addPagamentoEmCredito(Currency::deDouble(50));
                     p.addPagamentoEmDinheiro(Currency::deDouble(40), Currency::deDouble(40));
                 },
                 [&](TVendaParaGravar& v) {
                     v.isNFC = true;
                     v.listaDePedidos = &pedidos;
                     v.vBaixaAutomatica_Credito = QStringLiteral("S");
                     v.liquidacaoCredito = &liquidacao;
                 });
             ASSERT_EQ(venda, QStringLiteral("001002"));
             ASSERT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select dsLancamentoVenda from "
                                                                          "PedidoVendido where dsLancamento = 'P77'")),
                       QStringList{venda});
         },
         "130,00|50,00|0,00|0,00", "0,00|0,00|0,00|0,00", "130,00|50,00|180,00|0,00"},
        {"venda cancelada",
         [&] {
             cancelada = vender(emDinheiro);
             ASSERT_EQ(cancelada, QStringLiteral("001003"));
             cancelar(cancelada);
         },
         "130,00|50,00|0,00|0,00", "0,00|0,00|0,00|0,00", "130,00|50,00|180,00|0,00"},
        {"sangria do caixa 2", [&] { sangria(2, 15); }, "130,00|50,00|0,00|0,00", "0,00|0,00|15,00|0,00",
         "130,00|50,00|180,00|0,00"},
        {"venda do caixa que o emissor fez nota depois",
         [&] {
             paraANota = vender(emDinheiro);
             ASSERT_FALSE(paraANota.isEmpty());
             executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, "
                                     "vlAcrescimo, vlDesconto, dsModelo) values ('000555', 5, 'E', :D, 90, 0, 0, "
                                     "'55')"));
             executar(QStringLiteral("update Lancto set dsLancamento_1 = '000555' where dsLancamento = '%1' and "
                                     "cdPessoa = 5 and dsStatus = 'F'")
                          .arg(paraANota));
         },
         "220,00|50,00|0,00|0,00", "0,00|0,00|15,00|0,00", "130,00|50,00|180,00|0,00"},
        {"venda em dois cartões, o segundo recebível da administradora, que o emissor fez nota depois",
         [&] {
             const QString venda = vender([](TPagamentoComposto& p) {
                 for (int codigo : {40, 41}) {
                     auto c = std::make_unique<TCartao>();
                     c->codigo = codigo;
                     c->valor = Currency::deDouble(45);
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
             ASSERT_FALSE(venda.isEmpty());
             // The second card is the card company's receivable, with a till
             // row of its own.
             ASSERT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select count(*) from Caixa where "
                                                                          "dsStatus = 'B'")),
                       QStringList{QStringLiteral("1")});
             EXPECT_EQ(meios().section(QLatin1Char('|'), 3, 3), QStringLiteral("90,00")) << "antes da nota";
             executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, "
                                     "vlAcrescimo, vlDesconto, dsModelo) values ('000556', 5, 'E', :D, 90, 0, 0, "
                                     "'55')"));
             executar(QStringLiteral("update Lancto set dsLancamento_1 = '000556' where dsLancamento = '%1' and "
                                     "cdPessoa = 5 and dsStatus = 'F'")
                          .arg(venda));
         },
         "220,00|50,00|0,00|90,00", "0,00|0,00|15,00|0,00", "130,00|50,00|180,00|0,00"},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        p.fazer();
        if (HasFatalFailure()) return;
        EXPECT_EQ(fechamento(1).toStdString(), p.fechamento1);
        EXPECT_EQ(fechamento(2).toStdString(), p.fechamento2);
        EXPECT_EQ(meios().toStdString(), p.meios);
        // Each summary against the rows it summarises: the closing all the
        // shift's rows, «Meios» those of launches not turned into a note.
        for (const QString& extenso : {QStringLiteral("Dinheiro"), QStringLiteral("Credito")}) {
            const int campo = extenso == QLatin1String("Dinheiro") ? 0 : 1;
            EXPECT_EQ(fechamento(1).section(QLatin1Char('|'), campo, campo), somaDasLinhas(extenso, false))
                << extenso.toStdString();
            EXPECT_EQ(meios().section(QLatin1Char('|'), campo, campo), somaDasLinhas(extenso, true))
                << extenso.toStdString();
        }
    }
}

}  // namespace

INSTANCIAR_EM_CADA_BANCO(PedidoNaNotaNosResumos);

}  // namespace arquivo_PedidoNaNotaNosResumosTest
