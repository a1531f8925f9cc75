// A shift opened yesterday and still open past midnight: what the sale
// screen records in the event log as it happens (a line's price changed
// with Ctrl+F10, a line cancelled with F3, a payment discount released by
// the supervisor, a sale abandoned with F4) is
// dated at the server's moment, the day the sale itself is stored on, never
// the shift's day with today's hour. On each engine, the real screen driven
// by keys.

#include "core/FrmVerificarPermissao.h"
#include "core/Permissoes.h"
#include "payment/FrmDesconto.h"
#include "platform/db/Query.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace arquivo_EventosNoDiaDoServidorTest {

namespace {

class NumerosGravados : public IImpressaoPedidoVenda {
public:
    void imprimirPedido(TPrincipal& principal) override { numeros << principal.numeroDaNota; }
    QStringList numeros;
};

class EventosNoDiaDoServidor : public TesteEmModulo, protected CenarioTela {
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
        permitir({permissao::CANCELAR_VENDA_OU_ITEM, permissao::ALTERAR_PRECO_ITEM});
        hoje = db::lerDataDoServidor(modulo().conexao());
        ASSERT_TRUE(hoje.isValid());
        // The shift was opened on the day before the server's.
        tela->turno.dataServidor = hoje.addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    }

    void TearDown() override {
        fechar();
        definirImpressaoPedidoVenda(anterior);
        TesteEmModulo::TearDown();
    }

    void vender(const QString& codigo) {
        if (tela->dest) {
            CenarioTela::ler(codigo);
            return;
        }
        Vigia v = identificarPorCpf(QString());
        CenarioTela::ler(codigo);
        ASSERT_TRUE(v.rodou()) << "a identificação do destinatário não abriu";
    }

    // F3 of the payment screen with the percentage typed in its dialog.
    static void descontoEmPercentual(TfrmPagamento& p, const char* percentual) {
        bool abriu = false;
        QTimer::singleShot(0, &p, [&] {
            QPointer<TfrmDescontoPercentual> d = p.findChild<TfrmDescontoPercentual*>();
            if (!d) return;
            abriu = true;
            ativar(d);
            d->edtDesconto->setFocus();
            d->edtDesconto->selectAll();
            QTest::keyClicks(d->edtDesconto, QString::fromLatin1(percentual));
            QTest::keyClick(d->edtDesconto, Qt::Key_F2);
            if (d && d->isVisible()) d->reject();
        });
        teclaEm(&p, Qt::Key_F3);
        QApplication::processEvents();
        EXPECT_TRUE(abriu) << "o diálogo de desconto não abriu";
    }

    // Each event's text and day, in the order written.
    QStringList eventos() {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select dsEvento, dtEvento from LogEventos order by cdLogEvento"));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next())
            r << q.campo(0).asString().trimmed() + QLatin1Char('|') +
                     q.campo(1).asDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
        return r;
    }

    QDate hoje;
    QTemporaryDir pasta;
    NumerosGravados impressao;
    IImpressaoPedidoVenda* anterior = nullptr;
};

} // namespace

TEST_P(EventosNoDiaDoServidor, EventosDaTelaNumTurnoQueCruzouAMeiaNoite) {
    const QString dia = hoje.toString(QStringLiteral("dd/MM/yyyy"));
    ASSERT_NO_FATAL_FAILURE(vender(QStringLiteral("2")));   // AGUA MINERAL 500ML
    ASSERT_NO_FATAL_FAILURE(vender(QStringLiteral("5")));   // ACUCAR REFINADO 1KG
    ASSERT_NO_FATAL_FAILURE(vender(QStringLiteral("8")));   // LEITE UHT INTEGRAL 1L (batches off)
    respostas << QStringLiteral("2") << QStringLiteral("4");
    tecla(Qt::Key_F10, Qt::ControlModifier);
    respostas << QStringLiteral("1");
    tecla(Qt::Key_F3);
    // 15 % on the payment screen, above the company's 10 %: GERENTE releases.
    responder = [](const ui::Mensagem& m) { return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao; };
    {
        Vigia vigia = Vigia::quandoAbrir<TfrmVerificarPermissao>([](TfrmVerificarPermissao& d) {
            d.cbbUsuario->setCurrentText(QStringLiteral("GERENTE"));
            d.EdtSenha->setFocus();
            QTest::keyClicks(d.EdtSenha, QStringLiteral("456"));
            QTest::keyClick(d.EdtSenha, Qt::Key_Return);
            if (d.isVisible()) d.reject();
        });
        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            descontoEmPercentual(p, "15");
            pagarEmDinheiro(p, QStringLiteral("20"));
            confirmarPagamento(p);
        }));
        EXPECT_TRUE(vigia.rodou()) << "a liberação não abriu";
    }
    ASSERT_EQ(impressao.numeros.size(), 1);
    {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select dtEmissao from Lancto where dsLancamento = :N"));
        q.param(QStringLiteral("N"), impressao.numeros.last());
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.campo(0).asDateTime().date(), hoje);
    }

    // A second sale abandoned with F4.
    ASSERT_NO_FATAL_FAILURE(vender(QStringLiteral("2")));
    responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
    tecla(Qt::Key_F4);
    ASSERT_TRUE(tela->listaDeItensEstaVazia());

    const QStringList lidos = eventos();
    const QStringList esperados{QStringLiteral("Alteração do preço do item 5-ACUCAR REFINADO 1KG|") + dia,
                                QStringLiteral("Cancelamento item 2-AGUA MINERAL 500ML|") + dia,
                                QString::fromUtf8("Autorizou desconto de 15,0000 %, (ACIMA do limite)|") + dia,
                                QStringLiteral("Cancelamento de Pedido (na tela), dest: 1|") + dia};
    for (const QString& e : esperados) EXPECT_TRUE(lidos.contains(e)) << e.toStdString() << "\n" << lidos.join(QLatin1Char('\n')).toStdString();
    for (const QString& e : lidos) EXPECT_TRUE(e.endsWith(dia)) << e.toStdString();
}

INSTANCIAR_EM_CADA_BANCO(EventosNoDiaDoServidor);

} // namespace arquivo_EventosNoDiaDoServidorTest
