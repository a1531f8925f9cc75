// Stored orders and coupons brought into the sale: the statement's
// fragments by tab, launch type and nature as a table, and the import on the
// real sale screen on both engines (the first order, the same twice, a
// second one of the recipient, the refusals that must leave nothing behind,
// and a customer return on the NF-e tab through the recipient form's
// interface).

#include <gtest/gtest.h>

#include "core/Funcoes.h"
#include "platform/db/Query.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "sale/imports/ImportacaoPrevenda.h"
#include "sale/imports/ImportacaoPrevendaTela.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"
#include "sale/dialogs/FrmEditarItem.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ImportacaoPedidoTest {

TEST(FragmentosDoLancamentoImportado, PorAbaTipoENatureza) {
    struct Caso {
        bool abaVenda;
        int tipo;
        int natureza;
        std::string fragmento;
    };
    // A launch is live unless its mark says 'S' (any case, trailing blanks).
    const std::string vivo = "and UPPER(RTRIM(COALESCE(L.dsCancelado, 'N'))) <> 'S' and ";
    // Not turned into a note: no link, or an empty or blank one.
    const std::string semNota = "and (L.dsLancamento_1 is null or RTRIM(L.dsLancamento_1) = '') ";
    const std::string pedido = vivo + "UPPER(RTRIM(L.dsStatus)) = 'F' " + semNota;
    const std::vector<Caso> casos{
        {true, 0, 0, pedido},
        {true, 2, 1, pedido},
        {false, 0, 0, vivo + "UPPER(RTRIM(L.dsStatus)) = 'E' and UPPER(RTRIM(L.dsModelo)) IN ('2D','65') "},
        {false, 1, 0, pedido},
        {false, 2, 2, vivo + "UPPER(RTRIM(L.dsStatus)) IN ('K','M') " + semNota},
        {false, 2, 7, vivo + "UPPER(RTRIM(L.dsStatus)) IN ('Q','G','K') " + semNota},
        {false, 2, 1, vivo + "UPPER(RTRIM(L.dsStatus)) = 'G' " + semNota},
        {false, 2, 0, ""},
        {false, 2, 5, ""},
        {false, 3, 0, vivo + "UPPER(RTRIM(L.dsStatus)) IN ('F','E') "},
        {false, 4, 0, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.abaVenda << "/" << c.tipo << "/" << c.natureza);
        TFiltroLancamentoImportado f;
        f.abaVenda = c.abaVenda;
        f.tipoLancamento = c.tipo;
        f.natureza = c.natureza;
        EXPECT_EQ(fragmentoStatusLancamento(f), QString::fromStdString(c.fragmento));
        const QString sql = sqlLancamentoImportado(f);
        EXPECT_TRUE(sql.contains(QString::fromStdString(c.fragmento)));
        EXPECT_FALSE(sql.contains(QStringLiteral(":PESSOA")));
        EXPECT_FALSE(sql.contains(QStringLiteral(":DATA")));
        f.comPessoa = f.comData = true;
        EXPECT_TRUE(sqlLancamentoImportado(f).contains(QStringLiteral("and L.cdPessoa = :PESSOA ")));
        EXPECT_TRUE(sqlLancamentoImportado(f).endsWith(QStringLiteral("and L.dtEmissao = :DATA ")));
    }
}

namespace {

// The NF-e tab's recipient form as the test sets it.
class FormularioDeTeste : public IDestinatarioImportacao {
public:
    int tipo = 1;
    int nat = 0;
    QString codigo;
    QStringList chamadas;
    int tipoLancamento() const override { return tipo; }
    int natureza() const override { return nat; }
    QString codigoDestinatario() const override { return codigo; }
    void receberLancamento(const QString& n) override { chamadas << QStringLiteral("lancamento ") + n; }
    void limparLancamento() override { chamadas << QStringLiteral("limpar"); }
    void subirTelaReferenciamento(int pessoa, const QString& texto, const QString& n) override {
        chamadas << QStringLiteral("referenciar %1 %2 %3").arg(pessoa).arg(texto, n);
    }
};

class ImportacaoPedido : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        abrir(pasta.path(), [](TPrincipal& t) { t.isNFC = true; });
    }

    void TearDown() override {
        if (tela) tela->destinatarioImportacao = nullptr;
        fechar();
        TesteEmModulo::TearDown();
    }

public:
    using TesteEmModulo::executar;

    void pedido(const QString& n, int pessoa, double valor, double desconto, const QString& status = QStringLiteral("F"),
                int vendedor = 4, const QList<int>& produtos = {2, 3}) {
        executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, "
                                "vlDesconto, cdComissao, dsModelo) values (:n, :s, :p, :d, :v, 0, :desc, :vend, '55')"),
                 {{"n", n}, {"s", status}, {"p", pessoa}, {"d", QDateTime(QDate::currentDate(), QTime(9, 0))},
                  {"v", valor}, {"desc", desconto}, {"vend", vendedor}});
        int k = 0;
        for (int produto : produtos)
            executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                    "vlUnitario, vlUnitario_Bruto, dsCFOP) values (:n, :p, :s, :k, :prod, 1, 5, 5, "
                                    "'5102')"),
                     {{"n", n}, {"p", pessoa}, {"s", status}, {"k", ++k}, {"prod", produto}});
    }

    void destinatario(int codigo) {
        DadosDestinatario d;
        d.codigo = QString::number(codigo);
        d.UF = QStringLiteral("SP");
        d.indFinal = 1;
        d.idDest = 1;
        d.indIEDest = QStringLiteral("9");
        d.tipoDestinatario = QStringLiteral("PFSEMIE");
        tela->dest = TDestinatario2G::NovoDestinatario(d);
    }

protected:
    int pedidos() const { return tela->listaDePedidos ? tela->listaDePedidos->Count() : 0; }
    int itens() const { return tela->listaDeItensNF ? tela->listaDeItensNF->Count() : 0; }
    QString ultimaMensagem() const {
        return roteiro.mostradas().empty() ? QString() : roteiro.mostradas().back().texto;
    }

    QTemporaryDir pasta;
};

} // namespace

TEST_P(ImportacaoPedido, PrimeiroPedidoMesmoDuasVezesESegundoDoDestinatario) {
    pedido(QStringLiteral("P1"), 2, 10, 0);
    pedido(QStringLiteral("P2"), 2, 10, 0);
    pedido(QStringLiteral("P3"), 3, 10, 0);
    destinatario(2);
    // The search passes the person 0: the first order needs no person.
    EXPECT_TRUE(tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("P1"), 1, QString(), 0));
    EXPECT_EQ(pedidos(), 1);
    EXPECT_EQ(itens(), 2);
    EXPECT_FALSE(tela->lblExcluirItemC->isEnabled());
    EXPECT_FALSE(tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("P1"), 1, QString(), 0));
    EXPECT_EQ(pedidos(), 1);
    EXPECT_EQ(itens(), 2);
    // A second order is matched against the recipient.
    EXPECT_TRUE(tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("P2"), 1, QString(), 0));
    EXPECT_EQ(pedidos(), 2);
    EXPECT_EQ(itens(), 4);
    // Another person's order is not found for this sale.
    EXPECT_FALSE(tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("P3"), 1, QString(), 0));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pedido não encontrado"));
    EXPECT_EQ(pedidos(), 2);
    EXPECT_EQ(itens(), 4);
}

// An order another program wrote with its status as 'f' or 'F ' is an
// order: it is brought into the sale with its items, as one spelled 'F'.
TEST_P(ImportacaoPedido, PedidoComStatusDeOutroProgramaEntra) {
    pedido(QStringLiteral("P1"), 2, 10, 0, QStringLiteral("f"));
    pedido(QStringLiteral("P2"), 2, 10, 0, QStringLiteral("F "));
    destinatario(2);
    EXPECT_TRUE(tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("P1"), 1, QString(), 0)) << ultimaMensagem().toStdString();
    EXPECT_EQ(pedidos(), 1);
    EXPECT_EQ(itens(), 2);
    EXPECT_TRUE(tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("P2"), 1, QString(), 0)) << ultimaMensagem().toStdString();
    EXPECT_EQ(pedidos(), 2);
    EXPECT_EQ(itens(), 4);
}

// Two orders of one number under two people (a sale from a pre-sale keeps
// the pre-sale's number; another till's sale takes the counter's). The
// first order is looked up by its number alone: it is the recipient's order,
// never the items of both under one order, nor a refusal because the other
// person's row came first.
TEST_P(ImportacaoPedido, PedidoDoMesmoNumeroDeOutraPessoaNaoEntra) {
    pedido(QStringLiteral("P5"), 2, 10, 0, QStringLiteral("F"), 4, {2, 3});
    pedido(QStringLiteral("P5"), 3, 7, 0, QStringLiteral("F"), 4, {3});
    const struct {
        int destinatario;
        int itens;
    } casos[] = {{2, 2}, {3, 1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.destinatario);
        destinatario(c.destinatario);
        EXPECT_TRUE(tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("P5"), 1, QString(), 0))
            << ultimaMensagem().toStdString();
        EXPECT_EQ(pedidos(), 1);
        EXPECT_EQ(itens(), c.itens);
        if (pedidos() == 1) {
            EXPECT_EQ(tela->listaDePedidos->Items(0)->_codigoPessoa, c.destinatario);
        }
        tela->cancelarTela(1, false, false);
    }
    // No recipient yet: the number names no one order; nothing is loaded.
    ASSERT_FALSE(tela->dest);
    EXPECT_FALSE(tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("P5"), 1, QString(), 0));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Há lançamentos de número P5 de mais de um cliente (códigos 2, 3). "
                                               "Selecione o cliente antes de importar o lançamento."));
    EXPECT_EQ(pedidos(), 0);
    EXPECT_EQ(itens(), 0);
}

// Another program's marks: 'N' (not cancelled) on an order and on its item,
// 'S' on an item cancelled in the order, in any case with trailing blanks:
// the order comes with its live items only; an order marked 'S' is none.
TEST_P(ImportacaoPedido, MarcasDeCanceladoDeOutroPrograma) {
    pedido(QStringLiteral("P1"), 2, 15, 0);
    executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                            "vlUnitario, vlUnitario_Bruto, dsCFOP, dsCancelado) values ('P1', 2, 'F', 3, 2, 1, 5, 5, "
                            "'5102', 's ')"));
    executar(QStringLiteral("update Lancto set dsCancelado = 'N' where dsLancamento = 'P1'"));
    executar(QStringLiteral("update IteLcto set dsCancelado = 'n ' where dsLancamento = 'P1' and cdIteLcto = 2"));
    pedido(QStringLiteral("P2"), 2, 10, 0);
    executar(QStringLiteral("update Lancto set dsCancelado = 'S ' where dsLancamento = 'P2'"));
    destinatario(2);
    EXPECT_TRUE(tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("P1"), 1, QString(), 0))
        << ultimaMensagem().toStdString();
    EXPECT_EQ(pedidos(), 1);
    EXPECT_EQ(itens(), 2);
    EXPECT_FALSE(tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("P2"), 1, QString(), 0));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pedido não encontrado"));
    EXPECT_EQ(pedidos(), 1);
    EXPECT_EQ(itens(), 2);
}

// An order's link to the note it was turned into (Lancto.dsLancamento_1)
// as another program leaves it when it unlinks the order: NULL, empty or
// blank is an order not turned, offered by the order list, and the import
// takes it; a note's number refuses it as one already turned.
TEST_P(ImportacaoPedido, PedidoDesligadoDaNotaComTextoVazioEntra) {
    const struct {
        const char* numero;
        QVariant nota;
        bool entra;
    } casos[] = {{"P1", QVariant(), true},
                 {"P2", QStringLiteral(""), true},
                 {"P3", QStringLiteral("   "), true},
                 {"P4", QStringLiteral("000555"), false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        destinatario(2);
        pedido(QString::fromLatin1(c.numero), 2, 10, 0);
        executar(QStringLiteral("update Lancto set dsLancamento_1 = :nota where dsLancamento = :n"),
                 {{"nota", c.nota}, {"n", QString::fromLatin1(c.numero)}});
        EXPECT_EQ(tela->carregarPedidoCupomFiscalSelecionado(QString::fromLatin1(c.numero), 1, QString(), 0), c.entra)
            << ultimaMensagem().toStdString();
        if (!c.entra) { EXPECT_EQ(ultimaMensagem(), QStringLiteral("Pedido não encontrado")); }
        EXPECT_EQ(pedidos(), c.entra ? 1 : 0);
        EXPECT_EQ(itens(), c.entra ? 2 : 0);
        tela->cancelarTela(1, false, false);
    }
}

// An order's quantity (a FLOAT column) comes rounded on the digits it holds
// at the shift's places: 1,2345 kg stays 1,2345 at four places, not the
// 1,234 of the double nearest to it.
TEST_P(ImportacaoPedido, QuantidadeDoPedidoNasCasasDoTurno) {
    pedido(QStringLiteral("P1"), 2, 123.45, 0, QStringLiteral("F"), 4, {});
    executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                            "vlUnitario, vlUnitario_Bruto, dsCFOP) values ('P1', 2, 'F', 1, 13, 1.2345, 100, 100, "
                            "'5102')"));
    destinatario(2);
    tela->vCasasQtd = 4;
    EXPECT_TRUE(tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("P1"), 1, QString(), 0))
        << ultimaMensagem().toStdString();
    ASSERT_EQ(itens(), 1);
    EXPECT_DOUBLE_EQ(tela->listaDeItensNF->Items(0)->_quantidade, 1.2345);
}

TEST_P(ImportacaoPedido, RecusasNaoDeixamNada) {
    struct Caso {
        const char* nome;
        std::function<void(ImportacaoPedido&)> preparar;
        QString mensagem;
    };
    const std::vector<Caso> casos{
        {"valor zero com desconto", [](ImportacaoPedido& t) { t.pedido(QStringLiteral("Z1"), 2, 5, 5); }, QString()},
        {"valor mais desconto zero", [](ImportacaoPedido& t) { t.pedido(QStringLiteral("Z1"), 2, 0, 0); },
         QStringLiteral("O lançamento Z1 não tem valor: não pode ser importado.")},
        {"pessoa que não existe",
         [](ImportacaoPedido& t) { t.pedido(QStringLiteral("Z1"), 77, 10, 0, QStringLiteral("F"), 0); },
         QStringLiteral("A pessoa 77 deste lançamento não está cadastrada.")},
        {"produto que não existe",
         [](ImportacaoPedido& t) {
             t.pedido(QStringLiteral("Z1"), 2, 10, 0, QStringLiteral("F"), 4, {2, 9999});
         },
         QStringLiteral("Não foi possível importar o lançamento Z1. Motivo: O lançamento Z1 não pode ser importado: "
                        "produto 9999 não cadastrado.")},
        {"grupo de tributação que não existe",
         [](ImportacaoPedido& t) {
             t.executar(QStringLiteral("update Produto set dsCodTributacao = 'XX' where cdProduto = 3"));
             t.pedido(QStringLiteral("Z1"), 2, 10, 0);
         },
         QStringLiteral("Não foi possível importar o lançamento Z1. Motivo: O lançamento Z1 não pode ser importado: "
                        "produto 3 sem grupo de tributação cadastrado.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        destinatario(2);
        c.preparar(*this);
        const auto antes = roteiro.mostradas().size();
        EXPECT_FALSE(tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("Z1"), 1, QString(), 0));
        EXPECT_EQ(pedidos(), 0);
        EXPECT_EQ(itens(), 0);
        EXPECT_TRUE(tela->edtPrevendaC->text().isEmpty());
        if (!c.mensagem.isEmpty()) {
            ASSERT_GT(roteiro.mostradas().size(), antes);
            EXPECT_EQ(ultimaMensagem(), c.mensagem);
        }
        tela->cancelarTela(1, false, false);
        executar(QStringLiteral("delete from IteLcto"));
        executar(QStringLiteral("delete from Lancto"));
        executar(QStringLiteral("update Produto set dsCodTributacao = 'T07' where cdProduto = 3"));
    }
}

// On the NF-e tab a customer return of the nature "Entrada Devolução de
// Clientes" opens the automatic reference first and records the return.
TEST_P(ImportacaoPedido, DevolucaoDeClienteNaAbaNFe) {
    pedido(QStringLiteral("G1"), 2, 10, 0, QStringLiteral("G"));
    FormularioDeTeste formulario;
    formulario.tipo = 2;
    formulario.nat = 1;
    tela->destinatarioImportacao = &formulario;
    destinatario(2);
    tela->isNFC = false;
    // The NF-e tab with the recipient already there (its tab guard is not
    // what is tried here).
    const QSignalBlocker bloqueio(tela->pgcNFC);
    tela->pgcNFC->setCurrentWidget(tela->tsNFE);
    tela->EdtCFOP->setText(QStringLiteral("1202"));
    tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("G1"), 2, QString(), 2);
    ASSERT_FALSE(formulario.chamadas.isEmpty());
    EXPECT_EQ(formulario.chamadas.first(), QStringLiteral("referenciar 2 Referenciamento automatico G1"));
    ASSERT_TRUE(tela->listaDeDevCliente);
    ASSERT_EQ(tela->listaDeDevCliente->Count(), 1);
    EXPECT_EQ(tela->listaDeDevCliente->Items(0)->_numero, QStringLiteral("G1"));
    EXPECT_FALSE(tela->lblExcluirItemE->isEnabled());
    tela->pgcNFC->setCurrentWidget(tela->tsNFC);

    // A coupon of type 0 that is not there is told with the tab's text, and
    // the form's launch field is cleared.
    formulario.tipo = 0;
    formulario.chamadas.clear();
    tela->pgcNFC->setCurrentWidget(tela->tsNFE);
    EXPECT_FALSE(tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("C9"), 0, QString(), 2));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Cupom Fiscal / NFC-e não encontrado."));
    EXPECT_EQ(formulario.chamadas, QStringList{QStringLiteral("limpar")});
    tela->pgcNFC->setCurrentWidget(tela->tsNFC);
}

// The return brought into the note reaches the store from the screen: one
// another program has since put in a note of its own is refused there, and
// nothing is stored. The document's kind and its receivables are set as the
// NF-e form sets them; the return comes from the screen's own gathering.
TEST_P(ImportacaoPedido, DevolucaoDaTelaChegaAGravacaoQueARecusaJaNaNota) {
    pedido(QStringLiteral("G1"), 2, 10, 0, QStringLiteral("G"));
    FormularioDeTeste formulario;
    formulario.tipo = 2;
    formulario.nat = 1;
    tela->destinatarioImportacao = &formulario;
    destinatario(2);
    tela->isNFC = false;
    const QSignalBlocker bloqueio(tela->pgcNFC);
    tela->pgcNFC->setCurrentWidget(tela->tsNFE);
    tela->EdtCFOP->setText(QStringLiteral("1202"));
    tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("G1"), 2, QString(), 2);
    ASSERT_TRUE(tela->listaDeDevCliente);
    ASSERT_EQ(tela->listaDeDevCliente->Count(), 1);

    executar(QStringLiteral("update Lancto set dsLancamento_1 = '009999' where dsLancamento = 'G1'"));
    const auto notas = [this] {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select count(*) from Lancto"));
        q.open();
        return q.campo(0).asLargeInt();
    };
    const qint64 antes = notas();
    TVendaParaGravar v;
    tela->montarVendaParaGravar(v);
    v.tipoLancamentoNFe = 2;
    v.semFinanceiro = true;
    v.pagamento = nullptr;
    TGravacaoVenda g(modulo().conexao(), nullptr);
    EXPECT_FALSE(g.salvarNotaFiscal_Fase2(v));
    EXPECT_TRUE(ultimaMensagem().endsWith(
        QStringLiteral("O lançamento G1 já foi levado à nota do lançamento 009999: não pode ser levado a outra nota.")))
        << ultimaMensagem().toStdString();
    EXPECT_EQ(notas(), antes);
    tela->pgcNFC->setCurrentWidget(tela->tsNFC);
}

// A sale with an order of goods comes back after a stop as it was on screen:
// the lines read before the order and the order imported again (its lines
// and the sale without receivables). An order taken back out of the sale
// (refused after its lines came in) does not come back; one another till sold
// while this one was stopped is named, and the rest of the sale comes back.
TEST_P(ImportacaoPedido, RetomadaDevolveOPedido) {
    struct Caso {
        const char* nome;
        QStringList passos;      // an order number imports it; a code is read
        bool vendidoNaParada;    // P77 sold by another till while this one stopped
        QStringList itens;       // code|quantity|price after the restore
        QStringList pedidos;     // the orders in the sale after the restore
        QString total;
    } casos[] = {
        {"só o pedido",
         {QStringLiteral("P77")},
         false,
         {QStringLiteral("2|1|5,0000"), QStringLiteral("3|1|5,0000")},
         {QStringLiteral("P77")},
         QStringLiteral("10,00")},
        {"linha e depois o pedido",
         {QStringLiteral("5"), QStringLiteral("P77")},
         false,
         {QStringLiteral("5|1|4,9900"), QStringLiteral("2|1|5,0000"), QStringLiteral("3|1|5,0000")},
         {QStringLiteral("P77")},
         QStringLiteral("14,99")},
        {"linha e dois pedidos",
         {QStringLiteral("5"), QStringLiteral("P77"), QStringLiteral("P78")},
         false,
         {QStringLiteral("5|1|4,9900"), QStringLiteral("2|1|5,0000"), QStringLiteral("3|1|5,0000"),
          QStringLiteral("4|1|5,0000")},
         {QStringLiteral("P77"), QStringLiteral("P78")},
         QStringLiteral("19,99")},
        {"pedido retirado da venda antes da parada",
         {QStringLiteral("5"), QStringLiteral("Z1")},
         false,
         {QStringLiteral("5|1|4,9900")},
         {},
         QStringLiteral("4,99")},
        {"pedido vendido por outro caixa enquanto este estava parado",
         {QStringLiteral("5"), QStringLiteral("P77")},
         true,
         {QStringLiteral("5|1|4,9900")},
         {},
         QStringLiteral("4,99")},
    };
    const auto itensNaTela = [this] {
        QStringList r;
        if (tela->listaDeItensNF)
            for (const TItemNF* i : *tela->listaDeItensNF)
                r << i->_codigo + QLatin1Char('|') + floatParaTexto(i->_quantidade) + QLatin1Char('|') +
                         i->_PrecoReal.formatar(4);
        return r;
    };
    const auto pedidosNaTela = [this] {
        QStringList r;
        if (tela->listaDePedidos)
            for (const TPedido* p : *tela->listaDePedidos) r << p->_numero;
        return r;
    };
    const auto total = [this] { return tela->totaisNF ? tela->totaisNF->_vTotalNF.formatar(2) : QString(); };
    const QString aviso = QStringLiteral("Existe uma venda em aberto. Pressione enter para recuperar as informações!");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        pedido(QStringLiteral("P77"), 2, 10, 0);
        pedido(QStringLiteral("P78"), 2, 5, 0, QStringLiteral("F"), 4, {4});
        // Worth nothing once its lines are in: refused after them.
        pedido(QStringLiteral("Z1"), 2, 0, 10);
        destinatario(2);
        tela->preencherEspelhoNFDestinatario();   // as the identification writes it
        for (const QString& passo : c.passos) {
            if (passo.front().isDigit())
                ler(passo);
            else
                tela->carregarPedidoCupomFiscalSelecionado(passo, 1, QString(), 0);
        }
        const QStringList antes = itensNaTela();
        const QStringList pedidosAntes = pedidosNaTela();
        const QString totalAntes = total();
        const bool semFinanceiro = tela->lancamentoSemFinanceiro();

        fechar();   // the till stops
        if (c.vendidoNaParada)
            executar(QStringLiteral("insert into PedidoVendido (dsLancamento, cdPessoa, dsLancamentoVenda, cdPessoaVenda, "
                                    "dsStatusVenda) values ('P77', 2, '000901', 2, 'F')"));
        abrir(pasta.path(), [](TPrincipal& t) { t.isNFC = true; });
        roteiro.roteiro().mostradas.clear();
        tela->restaurarVendaPendente();
        EXPECT_EQ(itensNaTela(), c.itens) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(pedidosNaTela(), c.pedidos);
        EXPECT_EQ(total(), c.total);
        if (c.vendidoNaParada) {
            // The operator is told which order stayed out, and why.
            ASSERT_GE(textosMostrados().size(), 2);
            EXPECT_EQ(textosMostrados().first(), aviso);
            EXPECT_TRUE(textosMostrados().join(QLatin1Char('\n')).contains(
                QStringLiteral("O pedido P77 já foi vendido no lançamento 000901")))
                << textosMostrados().join(QStringLiteral(" / ")).toStdString();
            EXPECT_TRUE(textosMostrados().last().startsWith(QStringLiteral("A venda em aberto voltou só em parte.")));
            EXPECT_TRUE(textosMostrados().last().contains(QStringLiteral("Ficaram de fora:\rpedido P77: ")))
                << textosMostrados().last().toStdString();
        } else {
            // The restore equals the sale before the stop.
            EXPECT_EQ(textosMostrados(), QStringList{aviso});
            EXPECT_EQ(itensNaTela(), antes);
            EXPECT_EQ(pedidosNaTela(), pedidosAntes);
            EXPECT_EQ(total(), totalAntes);
            EXPECT_EQ(tela->lancamentoSemFinanceiro(), semFinanceiro);
        }

        tela->cancelarTela(1, false, false);
        executar(QStringLiteral("delete from PedidoVendido"));
        executar(QStringLiteral("delete from IteLcto"));
        executar(QStringLiteral("delete from Lancto"));
    }
}

// The item editor on an imported order's line: the exchange voucher mark
// and the CFOP it writes at once come back on that line when the order is
// imported again after a stop.
TEST_P(ImportacaoPedido, RetomadaDevolveOQueOEditorEscreveuNaLinhaDoPedido) {
    pedido(QStringLiteral("P77"), 2, 10, 0);
    destinatario(2);
    tela->preencherEspelhoNFDestinatario();   // as the identification writes it
    ler(QStringLiteral("5"));
    tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("P77"), 1, QString(), 0);
    ASSERT_TRUE(tela->listaDeItensNF);
    ASSERT_EQ(tela->listaDeItensNF->Count(), 3);
    auto v = Vigia::quandoAbrir<TfrmEditarItem>([](TfrmEditarItem& f) {
        f.chkCupomTroca->click();
        f.edtCFOPItem->setFocus();
        f.edtCFOPItem->selectAll();
        QTest::keyClicks(f.edtCFOPItem, QStringLiteral("5405"));
        f.chkCupomTroca->setFocus();
        QApplication::processEvents();
        f.reject();
    });
    QTableWidget* g = tela->sgProdutosC;
    const QPoint p = g->visualItemRect(g->item(3, 0)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
    QApplication::processEvents();
    ASSERT_TRUE(v.rodou());
    const auto itens = [this] {
        QStringList r;
        if (tela->listaDeItensNF)
            for (const TItemNF* i : *tela->listaDeItensNF)
                r << QStringList{i->_codigo, i->_CFOP, i->_imprimeCupomTroca ? QStringLiteral("troca") : QString(),
                                 i->_itemDePedido ? QStringLiteral("P") : QStringLiteral("-")}
                         .join(QLatin1Char('|'));
        return r;
    };
    const QStringList antes = itens();
    ASSERT_EQ(antes.size(), 3);
    EXPECT_EQ(antes[2], QStringLiteral("3|5405|troca|P"));
    fechar();   // the till stops
    abrir(pasta.path(), [](TPrincipal& t) { t.isNFC = true; });
    tela->restaurarVendaPendente();
    EXPECT_EQ(itens(), antes) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    tela->cancelarTela(1, false, false);
    executar(QStringLiteral("delete from PedidoVendido"));
    executar(QStringLiteral("delete from IteLcto"));
    executar(QStringLiteral("delete from Lancto"));
}

INSTANCIAR_EM_CADA_BANCO(ImportacaoPedido);

} // namespace arquivo_ImportacaoPedidoTest
