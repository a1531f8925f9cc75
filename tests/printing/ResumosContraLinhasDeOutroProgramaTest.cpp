#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "fiscal/CancelamentoPedido.h"
#include "payment/ClassesPagamento.h"
#include "payment/FechamentoParcialCaixa.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "printing/MeiosPagamento.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/CenarioGravacao.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ResumosContraLinhasDeOutroProgramaTest {

// The two till summaries (the partial closing and «Meios de pagamento»)
// against till rows another program wrote: its marks in other spellings.
// Both count a row wherever the shop's database would match it.

namespace {

struct Linha {
    const char* caixa;
    const char* debCred;
    const char* extenso;
    const char* valor;
    const char* lancamento = "000001";
    const char* flag = "F";
};

class ResumosContraLinhasDeOutroPrograma : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        turno.dataServidor = QStringLiteral("09/03/2024");
        turno.turno = 1;
        turno.caixa = 1;
        turno.operador = 12;
        filtro.inicio = filtro.fim = QDate(2024, 3, 9);
        filtro.somenteEsteCaixa = true;
        filtro.numeroDoCaixa = QStringLiteral("01");
        filtro.somenteOperador = true;
        filtro.codigoOperador = QStringLiteral("12");
    }
    void lancamento(const char* numero, const QVariant& cancelado = {}) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dsCancelado) "
                                "values (:n, 1, 'F', :c)"));
        q.param(QStringLiteral("n"), QString::fromLatin1(numero));
        if (cancelado.isNull()) q.paramNulo(QStringLiteral("c"));
        else q.param(QStringLiteral("c"), cancelado.toString());
        q.execSQL();
    }
    void inserir(const QList<Linha>& linhas) {
        db::Query q(conexao());
        for (const Linha& l : linhas) {
            q.setSQL(QStringLiteral(
                "insert into Caixa (dsLancamento, cdPessoa, cdPessoa_1, dsStatus, dtData, vlValor, dsDeb_Cred, "
                "dsExtenso, dsCaixa, dsFlag, cdTurno, cd_Caixa) values (:n, 1, 12, 'F', :d, :v, :dc, :m, :c, :f, 1, 1)"));
            q.param(QStringLiteral("n"), QString::fromLatin1(l.lancamento));
            q.param(QStringLiteral("d"), QDateTime(QDate(2024, 3, 9), QTime()));
            q.param(QStringLiteral("v"), *Currency::deTexto(QString::fromLatin1(l.valor)));
            q.param(QStringLiteral("dc"), QString::fromUtf8(l.debCred));
            q.param(QStringLiteral("m"), QString::fromUtf8(l.extenso));
            q.param(QStringLiteral("c"), QString::fromUtf8(l.caixa));
            q.param(QStringLiteral("f"), QString::fromLatin1(l.flag));
            q.execSQL();
        }
    }
    // cash|at sight|post-dated|card|store|credit|transfer of each summary.
    QString meios() {
        const TFigurasMeiosPagamento v = lerMeiosPagamento(conexao(), filtro);
        return QStringList{v.dinheiro.formatar(2), v.chequeVista.formatar(2), v.chequePrazo.formatar(2),
                           v.cartao.formatar(2),   v.prazo.formatar(2),       v.credito.formatar(2),
                           v.deposito.formatar(2)}
            .join(QLatin1Char('|'));
    }
    QString vendasDoFechamento(const TSomasFechamento& s) {
        return QStringList{s.vendaDinheiro.formatar(2), s.vendaChequeVista.formatar(2), s.vendaChequePrazo.formatar(2),
                           s.vendaCartao.formatar(2),   s.vendaPrazo.formatar(2),       s.vendaCredito.formatar(2),
                           s.vendaDeposito.formatar(2)}
            .join(QLatin1Char('|'));
    }

    TTurnoFechamento turno;
    TFiltroMeiosPagamento filtro;
};

// Every mark in another case or with trailing blanks counts as this
// program's own spelling; a means spelt without its accent, a debit in any
// case and a kind of row no summary knows stay out.
TEST_P(ResumosContraLinhasDeOutroPrograma, MarcasEmOutraCaixaContamComoAsProprias) {
    lancamento("000001");
    inserir({
        {"Venda de Produtos", "C", "Dinheiro", "1"},
        {"VENDA DE PRODUTOS", "C", "Dinheiro", "2"},
        {"venda de produtos  ", "c", "DINHEIRO", "4"},
        {"Venda de Produtos", "C", "dinheiro ", "4", "000001", "f"},   // its flag in lower case
        {"Venda de Produtos", "C", "Dinheiro", "4"},
        {"Venda de Produtos", "C", "CARTÃO", "16"},
        {"Venda de Produtos", "c", "cartão", "32"},
        {"Venda de Produtos", "C", "Cartao", "64"},           // another text: no means
        {"VENDA DE PRODUTOS", "d", "DINHEIRO", "128"},        // change given: a debit
        {"Vendas de Produtos", "C", "Dinheiro", "256"},       // another kind
        {"Venda de Produtos", "C", "CH A VISTA", "0,5"},
        {"Venda de Produtos ", "C", "ch a prazo ", "0,25"},
        {"VENDA DE PRODUTOS", "C", "VEND PRAZO", "3"},
        {"Venda de Produtos", "C", "CREDITO   ", "5"},
        {"Venda de Produtos", "C", "DEPÓST BANCÁRIO", "7"},
        {"RECEBIMENTO DE CONTAS", "c", "DINHEIRO", "10"},
        {"recebimento de contas ", "C", "Cartão", "20"},
        {"Recebimento de Contas", "C", "credito", "0,75"},
        {"ABERTURA", "C", "Dinheiro", "100"},
        {"suprimento ", "C", "DINHEIRO", "50"},
        {"SANGRIA", "D", "DINHEIRO", "30"},
        {"sangria", "d", "din troco", "0,01"},
        {"Sangria ", "D", "CHEQUE", "40"},
    });
    const char* vendas = "15,00|0,50|0,25|48,00|3,00|5,00|7,00";
    EXPECT_EQ(meios(), QString::fromLatin1(vendas));
    const TSomasFechamento s = lerSomasFechamento(conexao(), turno);
    EXPECT_EQ(vendasDoFechamento(s), QString::fromLatin1(vendas));
    EXPECT_EQ(s.baixaDinheiro.formatar(2), QStringLiteral("10,00"));
    EXPECT_EQ(s.baixaCartao.formatar(2), QStringLiteral("20,00"));
    EXPECT_EQ(s.baixaCredito.formatar(2), QStringLiteral("0,75"));
    EXPECT_TRUE(s.temBaixa);
    EXPECT_EQ(s.abertura.formatar(2), QStringLiteral("100,00"));
    EXPECT_EQ(s.suprimento.formatar(2), QStringLiteral("50,00"));
    EXPECT_EQ(s.sangriaDinheiro.formatar(2), QStringLiteral("30,01"));
    EXPECT_EQ(s.sangriaCheque.formatar(2), QStringLiteral("40,00"));
}

// A sale another program cancelled and whose till rows it left: the
// cancellation here takes a sale's own rows out of both summaries, so a
// launch marked cancelled, in any spelling, has none counted; a settlement
// of its instalments keeps its row (the money was taken), and a NULL or 'N'
// mark is a live sale.
TEST_P(ResumosContraLinhasDeOutroPrograma, VendaCanceladaPorOutroProgramaForaDosDois) {
    struct Caso {
        const char* numero;
        QVariant marca;
        const char* valor;
    } casos[] = {{"000001", QVariant(), "1"},
                 {"000002", QStringLiteral("N"), "2"},
                 {"000003", QStringLiteral("n"), "4"},
                 {"000004", QStringLiteral("S"), "8"},
                 {"000005", QStringLiteral("s"), "16"},
                 {"000006", QStringLiteral("S "), "32"}};
    for (const Caso& c : casos) {
        lancamento(c.numero, c.marca);
        inserir({{"Venda de Produtos", "C", "Dinheiro", c.valor, c.numero},
                 {"Venda de Produtos", "C", "Cartão", "0,005", c.numero}});
    }
    inserir({{"Recebimento de Contas", "C", "Dinheiro", "64", "000005"}});
    // The live sales: 1 + 2 + 4 in cash and three halves of a cent by card.
    EXPECT_EQ(meios(), QStringLiteral("7,00|0,00|0,00|0,02|0,00|0,00|0,00"));
    const TSomasFechamento s = lerSomasFechamento(conexao(), turno);
    EXPECT_EQ(vendasDoFechamento(s), QStringLiteral("7,00|0,00|0,00|0,02|0,00|0,00|0,00"));
    EXPECT_EQ(s.baixaDinheiro.formatar(2), QStringLiteral("64,00"));
    EXPECT_EQ(s.dinheiro().formatar(2), QStringLiteral("71,00"));
}

// An order's link to the note it was turned into (Lancto.dsLancamento_1) as
// another program leaves it when it unlinks the order: empty or blank, not
// NULL. The order list offers such an order as not turned (it is live), and
// the partial closing counts its rows; «Meios de pagamento» took any
// non-NULL text for a note and left the order out (1,00 against the
// closing's 7,00 for the same shift). An order really turned into a note
// stays out of «Meios de pagamento» only.
TEST_P(ResumosContraLinhasDeOutroPrograma, PedidoDesligadoDaNotaComTextoVazioContaNosDois) {
    struct Caso {
        const char* numero;
        QVariant nota;
        const char* valor;
    } casos[] = {{"000001", QVariant(), "1"},
                 {"000002", QStringLiteral(""), "2"},
                 {"000003", QStringLiteral("   "), "4"},
                 {"000004", QStringLiteral("000555"), "8"}};
    for (const Caso& c : casos) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dsLancamento_1) "
                                "values (:n, 1, 'F', :nota)"));
        q.param(QStringLiteral("n"), QString::fromLatin1(c.numero));
        if (c.nota.isNull()) q.paramNulo(QStringLiteral("nota"));
        else q.param(QStringLiteral("nota"), c.nota.toString());
        q.execSQL();
        inserir({{"Venda de Produtos", "C", "Dinheiro", c.valor, c.numero}});
    }
    EXPECT_EQ(meios(), QStringLiteral("7,00|0,00|0,00|0,00|0,00|0,00|0,00"));
    EXPECT_EQ(lerSomasFechamento(conexao(), turno).vendaDinheiro.formatar(2), QStringLiteral("15,00"));
}

INSTANCIAR_EM_CADA_BANCO(ResumosContraLinhasDeOutroPrograma);

// The same sale stored by the store, its till rows then respelt as another
// program writes them, and cancelled here: both summaries count it before
// and drop it after, as they do the rows in this program's own spelling.
class CancelamentoDeLinhasDeOutroPrograma : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario_gravacao::prepararBase(conexao());
    }
    QString vender() {
        conexao().executar(QStringLiteral("update Sequencial set nrPedidos = 1000"));
        cenario_gravacao::VendaEmBranco venda(conexao());
        venda.dest._CODIGO = QStringLiteral("5");
        venda.item(QStringLiteral("201"), 1, 90);
        venda.pagamento.valor = venda.totais._vTotalNF;
        venda.pagamento.addPagamentoEmDinheiro(*Currency::deTexto(u"60"), *Currency::deTexto(u"60"));
        auto c = std::make_unique<TCartao>();   // one card: a row of the sale itself
        c->codigo = 40;
        c->valor = *Currency::deTexto(u"30");
        c->numeroParcelas = 1;
        c->tipoTransacao = QStringLiteral("10");
        auto parcela = std::make_unique<TParcela>();
        parcela->valor = c->valor;
        parcela->dataVencimento = QDate::currentDate().addDays(30);
        c->parcelas.Add(std::move(parcela));
        venda.pagamento.cartao->valor += c->valor;
        venda.pagamento.cartao->cartoes.Add(std::move(c));
        ui::RoteiroAtivo roteiro;
        TGravacaoVenda g(conexao(), nullptr);
        if (!g.salvarNotaFiscal_Fase2(venda.v)) return {};
        return g.numeroDaNota;
    }
    // Cash and card of the day in «Meios de pagamento» and the partial closing.
    QString figuras() {
        TFiltroMeiosPagamento filtro;
        filtro.inicio = filtro.fim = QDate::currentDate();
        const TFigurasMeiosPagamento meios = lerMeiosPagamento(conexao(), filtro);
        TTurnoFechamento turno;
        turno.dataServidor = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        turno.turno = 1;
        turno.caixa = 1;
        turno.operador = 17;
        const TSomasFechamento f = lerSomasFechamento(conexao(), turno);
        return QStringList{meios.dinheiro.formatar(2), meios.cartao.formatar(2), f.vendaDinheiro.formatar(2),
                           f.vendaCartao.formatar(2)}
            .join(QLatin1Char('|'));
    }
};

TEST_P(CancelamentoDeLinhasDeOutroPrograma, OsDoisResumosContamEDescontamComoAsProprias) {
    struct Caso {
        const char* nome;
        const char* respelar;   // the update of the sale's till rows, or none
    } casos[] = {
        {"grafia deste programa", nullptr},
        {"tipo, débito/crédito e meio em maiúsculas",
         "update Caixa set dsCaixa = 'VENDA DE PRODUTOS', dsDeb_Cred = 'c', dsExtenso = UPPER(dsExtenso)"},
        {"tipo e meio com espaços à direita",
         "update Caixa set dsCaixa = 'venda de produtos  ', dsExtenso = dsExtenso || ' '"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* tabela : {"Caixa", "Parcela", "IteRecibo", "Recibo", "IteLcto", "IteLctoLote", "Lancto"})
            conexao().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        const QString numero = vender();
        ASSERT_EQ(numero, QStringLiteral("001001"));
        if (c.respelar) conexao().executar(QString::fromUtf8(c.respelar));
        EXPECT_EQ(figuras(), QStringLiteral("60,00|30,00|60,00|30,00"));
        {
            ui::RoteiroAtivo roteiro;
            roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
            TRegistroDeEventos registro(conexao());
            TCancelamentoPedido cancelamento(conexao(), &registro, TAmbienteCancelamento{5, false});
            TPedidoEncontrado pedido;
            ASSERT_TRUE(cancelamento.localizarLancamento(0, numero, pedido));
            ASSERT_TRUE(cancelamento.cancelarLancamento(0, numero, QStringLiteral("Cliente desistiu"), pedido));
        }
        EXPECT_EQ(figuras(), QStringLiteral("0,00|0,00|0,00|0,00"));
    }
}

INSTANCIAR_EM_CADA_BANCO(CancelamentoDeLinhasDeOutroPrograma);

}  // namespace

} // namespace arquivo_ResumosContraLinhasDeOutroProgramaTest
