// A sale a till already stored and charged (its own till rows) is a launch
// "F" with no note, as an order of goods is. On the sale tab an order is
// brought in to be charged at the till: a sale already paid must not be, or
// the customer pays twice for the same goods. The real sale screen with F2
// and the real payment screen, and the real store, on both engines.

#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "sale/dialogs/FrmConsultaPrevenda.h"
#include "sale/imports/ImportacaoPrevenda.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "tests/sale/CenarioGravacao.h"
#include "tests/sale/CenarioTela.h"

#include <QTemporaryDir>
#include <QTest>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_VendaPagaComoPedidoTest {

namespace {

using cenario_gravacao::VendaEmBranco;

// No printer: the store is what the tests look at.
class SemImpressao : public IImpressaoPedidoVenda {
public:
    void imprimirPedido(TPrincipal&) override {}
};

class VendaPagaComoPedido : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        anterior = definirImpressaoPedidoVenda(&impressao);
        abrir(pasta.path(), [](TPrincipal& t) {
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
            t.isNFC = true;
        });
    }

    void TearDown() override {
        fechar();
        pagamentoComposto.reset();
        definirImpressaoPedidoVenda(anterior);
        TesteEmModulo::TearDown();
    }

    qint64 contar(const QString& sql) {
        db::Query q(modulo().conexao());
        q.setSQL(sql);
        q.open();
        return q.eof() ? 0 : q.campo(0).asLargeInt();
    }

    QStringList numeros() {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select dsLancamento from Lancto order by dsLancamento"));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next()) r << q.campo(0).asString().trimmed();
        return r;
    }

    // F2 on what the screen holds, paid in cash (100,00 handed over) and
    // confirmed: the number of the launch it stored, "" when none.
    QString pagarNaTela() {
        const QStringList antes = numeros();
        EXPECT_TRUE(f2([&](TfrmPagamento& p) {
            pagarEmDinheiro(p, QStringLiteral("100"));
            confirmarPagamento(p);
        }));
        for (const QString& n : numeros())
            if (!antes.contains(n)) return n;
        return {};
    }

    // Order P7001 of the final consumer as the back office leaves it (no
    // till rows): two lines of 10,00.
    void pedidoDoEscritorio() {
        executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, "
                                "vlDesconto, cdComissao, dsModelo) values ('P7001', 'F', 1, :d, 20, 0, 0, 4, '55')"),
                 {{"d", QDateTime(QDate::currentDate(), QTime(9, 0))}});
        for (int item : {1, 2})
            executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                    "vlUnitario, vlUnitario_Bruto, dsCFOP) values ('P7001', 1, 'F', %1, %2, 1, 10, 10, "
                                    "'5102')")
                         .arg(item)
                         .arg(item == 1 ? 3 : 5));
    }

    QTemporaryDir pasta;
    SemImpressao impressao;
    IImpressaoPedidoVenda* anterior = nullptr;
};

// A paid sale, typed by its number as an order on the sale tab: this till's
// cash sale, another till's sale (stored by the real store on another till
// number) and the sale that sold a back-office order. It used to be loaded
// and, with F2 and cash, stored again: a second launch of the same goods with
// its own till rows, the customer charged twice. Now the import is refused
// with a message that says why and nothing is added; the back-office order
// itself still loads and sells once.
TEST_P(VendaPagaComoPedido, VendaJaPagaNaoEVendidaDeNovoNaAbaDeVenda) {
    enum class Origem { DinheiroNesteCaixa, OutroCaixa, VendaDoPedido };
    struct Caso {
        const char* nome;
        Origem origem;
    };
    const Caso casos[] = {
        {"venda em dinheiro deste caixa", Origem::DinheiroNesteCaixa},
        {"venda de outro caixa", Origem::OutroCaixa},
        {"venda que vendeu um pedido do escritório", Origem::VendaDoPedido},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        tela->cancelarTela(1, false, false);
        roteiro.roteiro().mostradas.clear();
        QString paga;
        switch (caso.origem) {
        case Origem::DinheiroNesteCaixa:
            consumidorFinal();
            ler(QStringLiteral("3"));
            paga = pagarNaTela();
            break;
        case Origem::OutroCaixa: {
            VendaEmBranco venda(modulo().conexao(), 7);
            venda.dest._CODIGO = QStringLiteral("1");
            venda.item(QStringLiteral("2"), 1, 10, false);
            venda.pagamento.addPagamentoEmDinheiro(Currency::deDouble(10), Currency::deDouble(10));
            TGravacaoVenda g(modulo().conexao(), nullptr);
            ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
            paga = g.numeroDaNota;
            break;
        }
        case Origem::VendaDoPedido:
            pedidoDoEscritorio();
            consumidorFinal();
            ASSERT_TRUE(tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("P7001"), 1, QString(), 0))
                << textosMostrados().join(QStringLiteral(" / ")).toStdString();
            paga = pagarNaTela();
            break;
        }
        ASSERT_FALSE(paga.isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        ASSERT_GT(contar(QStringLiteral("select count(*) from Caixa where dsLancamento = '%1'").arg(paga)), 0);
        tela->cancelarTela(1, false, false);
        roteiro.roteiro().mostradas.clear();

        const qint64 lancamentos = contar(QStringLiteral("select count(*) from Lancto"));
        const qint64 linhasDeCaixa = contar(QStringLiteral("select count(*) from Caixa"));
        consumidorFinal();
        const bool carregou = tela->carregarPedidoCupomFiscalSelecionado(paga, 1, QString(), 0);
        EXPECT_FALSE(carregou) << "a venda paga " << paga.toStdString() << " foi carregada como pedido";
        if (carregou) {
            // What the operator would do next: F2 and cash.
            const QString deNovo = pagarNaTela();
            EXPECT_TRUE(deNovo.isEmpty()) << "vendida de novo como " << deNovo.toStdString();
        } else {
            EXPECT_EQ(textosMostrados().value(0),
                      QStringLiteral("Não foi possível importar o lançamento %1. Motivo: O lançamento %1 é uma venda "
                                     "já paga no caixa: não pode ser vendido de novo como pedido.")
                          .arg(paga));
        }
        EXPECT_TRUE(tela->listaDePedidosEstaVazia());
        EXPECT_TRUE(tela->listaDeItensEstaVazia());
        EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto")), lancamentos);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from Caixa")), linhasDeCaixa);
    }
}

// The store's own gate, for a paid sale that reaches it as an order (a
// screen that loaded it before its till rows were written by another
// program, or any caller): on the sale tab, where the sale is charged again,
// it is refused with nothing written; as the launch of an NF-e (type 1, no
// payment) the same sale is still invoiced.
TEST_P(VendaPagaComoPedido, GravacaoRecusaVendaPagaCobradaDeNovo) {
    db::Conexao& c = modulo().conexao();
    VendaEmBranco primeira(c, 7);
    primeira.dest._CODIGO = QStringLiteral("1");
    primeira.item(QStringLiteral("2"), 1, 10, false);
    primeira.pagamento.addPagamentoEmDinheiro(Currency::deDouble(10), Currency::deDouble(10));
    TGravacaoVenda g(c, nullptr);
    ASSERT_TRUE(g.salvarNotaFiscal_Fase2(primeira.v)) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    const QString paga = g.numeroDaNota;

    struct Caso {
        const char* nome;
        bool abaDeVenda;
        bool grava;
    };
    const Caso casos[] = {
        {"aba de venda: cobrada de novo", true, false},
        {"NF-e do lançamento (sem cobrança)", false, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        roteiro.roteiro().mostradas.clear();
        TLista<TPedido> pedidos;
        auto p = TPedido::Novo();
        p->_numero = paga;
        p->_codigoPessoa = 1;
        p->_status = QStringLiteral("F");
        p->_valor = Currency::deDouble(10);
        pedidos.Add(std::move(p));
        VendaEmBranco venda(c, 7);
        venda.dest._CODIGO = QStringLiteral("1");
        venda.item(QStringLiteral("2"), 1, 10, false);
        venda.v.listaDePedidos = &pedidos;
        if (caso.abaDeVenda) {
            venda.pagamento.addPagamentoEmDinheiro(Currency::deDouble(10), Currency::deDouble(10));
        } else {
            venda.v.isNFC = false;
            venda.v.tipoLancamentoNFe = 1;
            venda.v.semFinanceiro = true;
            venda.v.pagamento = nullptr;
        }
        const qint64 lancamentos = contar(QStringLiteral("select count(*) from Lancto"));
        const qint64 linhasDeCaixa = contar(QStringLiteral("select count(*) from Caixa"));
        TGravacaoVenda outra(c, nullptr);
        const bool gravou = outra.salvarNotaFiscal_Fase2(venda.v);
        EXPECT_EQ(gravou, caso.grava) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        if (caso.grava) {
            EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto")), lancamentos + 1);
            EXPECT_EQ(contar(QStringLiteral("select count(*) from Caixa")), linhasDeCaixa);
        } else {
            EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto")), lancamentos);
            EXPECT_EQ(contar(QStringLiteral("select count(*) from Caixa")), linhasDeCaixa);
            EXPECT_TRUE(textosMostrados().value(0).endsWith(
                QStringLiteral("Motivo: O lançamento %1 é uma venda já paga no caixa: não pode ser vendido de novo "
                               "como pedido.")
                    .arg(paga)))
                << textosMostrados().join(QStringLiteral(" / ")).toStdString();
            EXPECT_EQ(contar(QStringLiteral("select count(*) from PedidoVendido")), 0);
        }
    }
}

// The search form's list of orders, as the operator sees it: on the sale tab
// (orders and service orders alike) a sale already paid at a till is not
// offered, as the import refuses it; the back-office order is. It used to be
// listed, to be refused once chosen. On the NF-e tab the paid sale is still
// listed, to be invoiced.
TEST_P(VendaPagaComoPedido, ListaDePedidosDaAbaDeVendaSemVendaPaga) {
    pedidoDoEscritorio();
    VendaEmBranco venda(modulo().conexao(), 7);
    venda.dest._CODIGO = QStringLiteral("1");
    venda.item(QStringLiteral("2"), 1, 10, false);
    venda.pagamento.addPagamentoEmDinheiro(Currency::deDouble(10), Currency::deDouble(10));
    TGravacaoVenda g(modulo().conexao(), nullptr);
    ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v)) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    const QString paga = g.numeroDaNota.trimmed();

    struct Caso {
        const char* nome;
        bool abaNFe;
        TTipoConsulta tipo;
        bool vendaPagaListada;
    };
    const Caso casos[] = {
        {"aba de venda, pedidos", false, TTipoConsulta::pedido, false},
        {"aba de venda, O.S.", false, TTipoConsulta::os, false},
        {"aba NF-e, pedidos", true, TTipoConsulta::pedido, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (caso.abaNFe) tela->pgcNFC->setTabVisible(1, true);
        tela->pgcNFC->setCurrentWidget(caso.abaNFe ? tela->tsNFE : tela->tsNFC);
        TConsulta_prevenca f(*tela);
        f.tipoConsulta = caso.tipo;
        f.rgData->setItemIndex(2);
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        QStringList listados;
        for (const TLinhaConsulta& l : f.linhas()) listados << l.lancamento.trimmed();
        f.reject();
        EXPECT_TRUE(listados.contains(QStringLiteral("P7001"))) << listados.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(listados.contains(paga), caso.vendaPagaListada)
            << paga.toStdString() << " em " << listados.join(QLatin1Char(',')).toStdString();
    }
    tela->pgcNFC->setCurrentWidget(tela->tsNFC);
}

// The back office changes order P7001 (20,00) after this till loaded it:
// a line joined (the order's total 27,50), a line taken (10,00), a quantity
// changed (30,00), a discount given (header 18,00). The store used to sell
// the lines as loaded (20,00) and mark the order sold: what the order has
// now was never charged. It is refused now, nothing written, with the figures;
// the order left alone sells.
TEST_P(VendaPagaComoPedido, PedidoMudadoDepoisDeCarregadoNaoEVendidoComoFoiCarregado) {
    struct Caso {
        const char* nome;
        const char* mudanca;   // on P7001, by the other program; empty: none
        const char* agora;     // the order's value now; null: the same
        bool vende;
    };
    const Caso casos[] = {
        {"linha juntada", "insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                          "vlUnitario, vlUnitario_Bruto, dsCFOP) values ('P7001', 1, 'F', 3, 2, 3, 2.5, 2.5, '5102'); "
                          "update Lancto set vlValor = 27.5 where dsLancamento = 'P7001'",
         "27,50", false},
        {"linha tirada", "delete from IteLcto where dsLancamento = 'P7001' and cdIteLcto = 2; "
                         "update Lancto set vlValor = 10 where dsLancamento = 'P7001'",
         "10,00", false},
        {"quantidade mudada", "update IteLcto set nrQtd = 2 where dsLancamento = 'P7001' and cdIteLcto = 1; "
                              "update Lancto set vlValor = 30 where dsLancamento = 'P7001'",
         "30,00", false},
        {"desconto dado", "update Lancto set vlDesconto = 2 where dsLancamento = 'P7001'", "18,00", false},
        // The value and the discount stay: only the lines tell.
        {"produto trocado por outro de mesmo preço",
         "update IteLcto set cdProduto = 2 where dsLancamento = 'P7001' and cdIteLcto = 2", nullptr, false},
        {"quantidade e preço trocados no mesmo total",
         "update IteLcto set nrQtd = 4, vlUnitario = 2.5, vlUnitario_Bruto = 2.5 where dsLancamento = 'P7001' and "
         "cdIteLcto = 1",
         nullptr, false},
        {"linha cancelada e outra de mesmo valor juntada",
         "update IteLcto set dsCancelado = 'S' where dsLancamento = 'P7001' and cdIteLcto = 2; "
         "insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, vlUnitario, "
         "vlUnitario_Bruto, dsCFOP) values ('P7001', 1, 'F', 3, 5, 1, 10, 10, '5102')",
         nullptr, false},
        {"sem mudança", "", nullptr, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        tela->cancelarTela(1, false, false);
        for (const char* tabela : {"PedidoVendido", "Caixa", "IteLcto", "Lancto"})
            executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        roteiro.roteiro().mostradas.clear();
        pedidoDoEscritorio();
        consumidorFinal();
        ASSERT_TRUE(tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("P7001"), 1, QString(), 0))
            << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        for (const QString& sql : QString::fromUtf8(caso.mudanca).split(QStringLiteral("; "), Qt::SkipEmptyParts))
            executar(sql);
        const QString vendida = pagarNaTela();
        if (caso.vende) {
            EXPECT_FALSE(vendida.isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
            EXPECT_EQ(contar(QStringLiteral("select count(*) from PedidoVendido")), 1);
            continue;
        }
        EXPECT_TRUE(vendida.isEmpty()) << "vendido como carregado: " << vendida.toStdString();
        EXPECT_EQ(contar(QStringLiteral("select count(*) from PedidoVendido")), 0);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from Caixa")), 0);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto")), 1);
        const QString motivo = caso.agora ? QStringLiteral("foi alterado depois de carregado neste caixa (valor 20,00 "
                                                           "carregado, %1 agora)")
                                                .arg(QString::fromUtf8(caso.agora))
                                          : QStringLiteral("teve itens trocados ou mudados depois de carregado neste "
                                                           "caixa");
        const QString esperado = QStringLiteral("Motivo: O pedido P7001 ") + motivo +
                                 QStringLiteral(": nada foi gravado e a venda continua na tela. Cancele esta venda e "
                                                "carregue o pedido de novo para vender o que ele tem agora.");
        EXPECT_TRUE(textosMostrados().join(QStringLiteral(" / ")).contains(esperado))
            << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        // The sale stays on screen.
        EXPECT_FALSE(tela->listaDePedidosEstaVazia());
    }
}

} // namespace

INSTANCIAR_EM_CADA_BANCO(VendaPagaComoPedido);

} // namespace arquivo_VendaPagaComoPedidoTest
