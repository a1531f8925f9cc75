// The flows the README offers a newcomer, on the database --criar-demo
// makes (schema, demo data and what the creation adds: the loyalty
// purchase and PAULA FIEL's open instalment), driven as the operator drives
// them: the pre-sale 1001 loaded with F5, comandas 11 and 12 of table 2
// merged with F6 and sold, and PAULA FIEL's instalment settled in
// "Baixar Crediário...".

#include <gtest/gtest.h>

#include "core/InstalacaoDemo.h"
#include "core/Permissoes.h"
#include "customers/FrmReceberParcial.h"
#include "platform/db/Query.h"
#include "platform/money/Currency.h"
#include "sale/dialogs/FrmVendaComanda.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioGravacao.h"
#include "tests/sale/CenarioTela.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QListWidget>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FluxosDaDemoTest {

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

class FluxosDaDemo : public TesteEmBanco, protected CenarioTela {
protected:
    // An empty database: the demo installation fills it.
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {false, false}; }

    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(instalacao.isValid() && pasta.isValid());
        criarInstalacaoDemo(instalacao.path(), banco().stringConexao());
        modulo = std::make_unique<ModuloDeTeste>(banco());
        anteriorImpressao = definirImpressaoPedidoVenda(nullptr);
        abrir(pasta.path(), [](TPrincipal& t) {
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
            t.isNFC = true;
        });
    }
    void TearDown() override {
        fechar();
        definirImpressaoPedidoVenda(anteriorImpressao);
        pagamentoComposto.reset();
        modulo.reset();
        TesteEmBanco::TearDown();
    }

    QStringList q(const QString& sql) { return cenario_gravacao::linhas(modulo->conexao(), sql); }
    Currency dinheiro(const QString& sql) {
        db::Query c(modulo->conexao());
        c.setSQL(sql);
        c.open();
        return c.eof() ? Currency::deBruto(-1) : c.campo(0).asCurrency();
    }

    // The identification the load opens, taken as it comes: F2.
    static Vigia identificacaoConfirmada(QString* cliente = nullptr) {
        return Vigia::quandoAbrir<TFrmNotaCidada>([cliente](TFrmNotaCidada& f) {
            if (cliente) *cliente = f.edtCodCliente->text() + QLatin1Char('|') + f.EdtNome->text();
            QTest::keyClick(f.EdtNome, Qt::Key_F2);
            if (f.isVisible()) {
                ADD_FAILURE() << "a identificação não fechou";
                QTest::keyClick(f.EdtNome, Qt::Key_F4);
            }
        });
    }

    // The grid's lines: code|quantity|unit price.
    QStringList gradeDaVenda() const {
        QStringList r;
        for (int l = 1; l < tela->sgProdutosC->rowCount(); ++l)
            if (!celula(l, 1).isEmpty())
                r << celula(l, 1) + QLatin1Char('|') + celula(l, 4) + QLatin1Char('|') + celula(l, 5);
        return r;
    }

    void pagarEmDinheiroEGravar(const char* recebido) {
        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            pagarEmDinheiro(p, QString::fromLatin1(recebido));
            confirmarPagamento(p);
        }));
    }

    QTemporaryDir instalacao;
    QTemporaryDir pasta;
    std::unique_ptr<ModuloDeTeste> modulo;
    IImpressaoPedidoVenda* anteriorImpressao = nullptr;
};

} // namespace

// F5, 1001, Enter: MARIA DA SILVA's pre-sale comes with its identification
// and is sold in cash.
TEST_P(FluxosDaDemo, PreVenda1001PeloF5) {
    QString cliente;
    {
        Vigia v = identificacaoConfirmada(&cliente);
        tecla(Qt::Key_F5);
        ASSERT_EQ(QApplication::focusWidget(), tela->edtPrevendaC);
        QTest::keyClicks(tela->edtPrevendaC, QStringLiteral("1001"));
        QTest::keyClick(tela->edtPrevendaC, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_TRUE(v.rodou()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    }
    EXPECT_EQ(cliente, QStringLiteral("2|MARIA DA SILVA"));
    EXPECT_EQ(gradeDaVenda(), (QStringList{QStringLiteral("2|2,000|2,50"), QStringLiteral("3|1,000|24,90")}));
    pagarEmDinheiroEGravar("30");
    EXPECT_EQ(q(QStringLiteral("select cdPessoa from Lancto where dsStatus = 'F' and dsLancamento <> 'DEMO000002'")),
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(dinheiro(QStringLiteral("select vlValor from Lancto where dsStatus = 'F' and cdPessoa = 2")),
              Currency::deBruto(299000));
    EXPECT_EQ(q(QStringLiteral("select dsImpresso from Orcamento where nrOrcamento = 1001")), QStringList{u("S")});
}

// F6, comandas 11 and 12 of table 2, F2 and "Sim": merged into one pre-sale
// of the final consumer, identified with F2, sold; both comandas finished.
TEST_P(FluxosDaDemo, Comandas11E12DaMesa2) {
    responder = [](const ui::Mensagem& m) {
        return m.texto == u("Confirma o lançamento da(s) comanda(s) listada(s)?") ? ui::Resposta::Sim : m.padrao;
    };
    QString cliente;
    Vigia identificacao = identificacaoConfirmada(&cliente);
    Vigia selecao = Vigia::quandoAbrir<TFrmVendaComanda>([](TFrmVendaComanda& d) {
        for (const char* comanda : {"11", "12"}) {
            d.EdtComanda->setFocus();
            d.EdtComanda->selectAll();
            QTest::keyClicks(d.EdtComanda, QString::fromLatin1(comanda));
            QTest::keyClick(d.EdtComanda, Qt::Key_Return);
            d.EdtCdMesa->selectAll();
            QTest::keyClicks(d.EdtCdMesa, QStringLiteral("2"));
            QTest::keyClick(d.EdtCdMesa, Qt::Key_Return);
            QTest::keyClick(d.BtnAdd, Qt::Key_Return);
        }
        QTest::keyClick(d.EdtComanda, Qt::Key_F2);
        if (FrmVendaComanda && FrmVendaComanda->isVisible()) QTest::keyClick(FrmVendaComanda, Qt::Key_F4);
    });
    tecla(Qt::Key_F6);
    ASSERT_TRUE(selecao.rodou());
    ASSERT_TRUE(identificacao.rodou()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(cliente, QStringLiteral("1|CONSUMIDOR FINAL"));
    EXPECT_EQ(gradeDaVenda(), (QStringList{QStringLiteral("1|2,000|8,99"), QStringLiteral("2|1,000|2,50"),
                                           QStringLiteral("6|1,000|17,90")}));
    pagarEmDinheiroEGravar("50");
    EXPECT_EQ(q(QStringLiteral("select nrComanda, finalizada from Comanda order by nrComanda")),
              (QStringList{QStringLiteral("11|1"), QStringLiteral("12|1")}));
    EXPECT_EQ(q(QStringLiteral("select count(*) from Lancto where cdPessoa = 1 and dsStatus = 'F'")),
              QStringList{QStringLiteral("1")});
}

// "Baixar Crediário...": PAULA FIEL is offered with her open instalment of
// 35,80; settled in cash, it is paid.
TEST_P(FluxosDaDemo, CrediarioDaPaulaFielBaixado) {
    TTabelaPermissoes permissoes;
    TContextoBaixa c;
    c.conexao = &modulo->conexao();
    c.permissoes = &permissoes;
    c.codigoOperador = QStringLiteral("5");
    c.turno = 1;
    c.caixa = 1;
    c.dataNegocio = QDate::currentDate();
    TFrmReceberParcial f(std::move(c));
    f.show();
    QApplication::setActiveWindow(&f);
    QStringList clientes;
    for (int i = 0; i < f.CbxCliente->count(); ++i) clientes << f.CbxCliente->itemText(i);
    EXPECT_EQ(clientes, QStringList{QStringLiteral("PAULA FIEL | 8")});

    // Typed, then left (its real focus-out, or the event alone when the
    // window is not the active one).
    const auto digitar = [](QLineEdit* e, const QString& texto) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
        if (e->hasFocus()) {
            e->clearFocus();
        } else {
            QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(e, &saida);
        }
        QApplication::processEvents();
    };
    digitar(f.EdtCdCliente, QStringLiteral("8"));
    ASSERT_EQ(f.CheckListBox1->count(), 1);
    EXPECT_EQ(f.parcelaDaLinha(0).documento, QStringLiteral("DEMO2-1/1"));
    EXPECT_EQ(f.EdtTotal->text(), QStringLiteral("35,80"));

    digitar(f.EdtBaixa, QStringLiteral("35,80"));
    digitar(f.EdtDinheiro, QStringLiteral("35,80"));
    f.CbImprime->setChecked(false);
    QApplication::setActiveWindow(&f);
    QTest::keyClick(&f, Qt::Key_F2);
    EXPECT_EQ(q(QStringLiteral("select case when dtPagamento is null then 'aberta' else 'paga' end "
                               "from Parcela where cdPessoa = 8")),
              QStringList{QStringLiteral("paga")})
        << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(dinheiro(QStringLiteral("select vlAmortizado from Parcela where cdPessoa = 8")), Currency::deBruto(358000));
}

INSTANCIAR_EM_CADA_BANCO(FluxosDaDemo);

} // namespace arquivo_FluxosDaDemoTest
