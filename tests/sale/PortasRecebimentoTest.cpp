#include <gtest/gtest.h>

#include "customers/CreditoCliente.h"
#include "customers/FrmReceberParcial.h"
#include "customers/FrmTelasRecebimentoCaixa.h"
#include "customers/RecebimentoCartao.h"
#include "platform/db/Query.h"
#include "devices/ImpressaoComprovantes.h"
#include "sale/dialogs/FrmOutrasOpcoes.h"
#include "tests/customers/CenarioBaixa.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PortasRecebimentoTest {

// The receivables doors of the "Outras opções" menu on the real sale screen,
// with the screens the program installs at start-up: "Baixar Crediário..."
// runs a settlement to its card form and its receipt on the till's printer,
// "Consultar Financeiro..." opens the credit enquiry. The customer is the
// settlement tests' customer 5, who owes 60,00, 70,00 and 20,00.

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

class PortasRecebimento : public TesteEmModulo, protected CenarioTela {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        cenario_baixa::prepararClienteDevedor(modulo().conexao());
        executar(QStringLiteral("insert into Configuracao (cdConfiguracao, ControleBancario, Campo_4) values (1, 0, 'N')"));
        executar(QStringLiteral("insert into Cliente (cdPessoa, dsAtacado, dsLimCredito) values (5, 'N', 1000)"));
        QFile comando(pasta.filePath(QStringLiteral("print.sh")));
        ASSERT_TRUE(comando.open(QIODevice::WriteOnly));
        comando.write("#!/bin/sh\n");
        comando.close();
        abrir(pasta.path(), [](TPrincipal& t) {
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
            t.modeloImpressora = QStringLiteral("EPSON");
        });
        TImpressaoComprovantes& imp = tela->impressaoComprovantes();
        imp.pastaTexto = pasta.path();
        imp.comandoImpressao = pasta.filePath(QStringLiteral("print.sh"));
        imp.iniciarComando = [this](const QString& programa, const QStringList&, const QString&) {
            comandos << QFileInfo(programa).fileName();
            return true;
        };
        anteriores = definirTelasRecebimento(&telas);
    }
    void TearDown() override {
        definirTelasRecebimento(anteriores);
        fechar();
        TesteEmModulo::TearDown();
    }

    // F9, one button of the menu, the steps on the screen it opens (watched
    // by `vigia`), then the menu left with Alt+R.
    void pelaPorta(QPushButton* TFrmOutrasOpcoes::*botao) {
        bool menu = false;
        Vigia v = Vigia::quandoAbrir<TFrmOutrasOpcoes>([&](TFrmOutrasOpcoes& m) {
            menu = true;
            QTest::mouseClick(m.*botao, Qt::LeftButton);
            if (!FrmOutrasOpcoes || !m.isVisible()) return;
            // The screen that closed left no active window behind.
            QApplication::setActiveWindow(&m);
            QTest::keyClick(&m, Qt::Key_R, Qt::AltModifier);
            if (m.isVisible()) m.done(QDialog::Rejected);
        });
        tecla(Qt::Key_F9);
        EXPECT_TRUE(menu);
    }
    QStringList textos() const {
        QStringList r;
        for (const auto& m : roteiro.mostradas()) r << m.texto;
        return r;
    }
    QStringList linhas(const QString& sql, const char* tipos) {
        return cenario_baixa::linhas(modulo().conexao(), sql, tipos);
    }
    QByteArray texto() const {
        QFile f(pasta.filePath(QStringLiteral("Texto.txt")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir pasta;
    TTelasRecebimentoCaixa telas;
    ITelasRecebimento* anteriores = nullptr;
    QStringList comandos;
};

// "Baixar Crediário...": permission 26 at "B", the settlement by keys, F2;
// the card part opens the card form (left pending here), the receipt comes
// out in 40 columns through Texto.txt and the print command.
TEST_P(PortasRecebimento, BaixarCrediarioVaiDaBaixaAoCartaoEAoRecibo) {
    tela->turno.permissoes.carregar({{QStringLiteral("26"), {}, {}, {}, {}, {}, QStringLiteral("X")}});
    // The partial question: Yes; leave the card form: Yes; print: Yes; 40 columns: Yes.
    QList<ui::Resposta> respostasSimNao{ui::Resposta::Sim, ui::Resposta::Sim, ui::Resposta::Sim, ui::Resposta::Sim};
    responder = [&](const ui::Mensagem& m) {
        if (m.botoes == ui::Botoes::Ok || respostasSimNao.isEmpty()) return m.padrao;
        return respostasSimNao.takeFirst();
    };
    bool baixa = false, cartao = false;
    Vigia vCartao = Vigia::quandoAbrir<TFrmRecebimentoCartao>([&](TFrmRecebimentoCartao& c) {
        cartao = true;
        EXPECT_EQ(c.lblValor->text(), QStringLiteral("20,00"));
        QTest::keyClick(c.CbxPessoa, Qt::Key_Escape);
        if (c.isVisible()) c.done(QDialog::Rejected);
    });
    Vigia vBaixa = Vigia::quandoAbrir<TFrmReceberParcial>([&](TFrmReceberParcial& f) {
        baixa = true;
        EXPECT_EQ(FrmReceberParcial, &f);
        auto digitar = [](QLineEdit* e, const QString& t) {
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, t);
            QTest::keyClick(e, Qt::Key_Tab);
        };
        digitar(f.EdtCdCliente, QStringLiteral("5"));
        EXPECT_EQ(f.CbxCliente->currentText(), QStringLiteral("MARIA DEVEDORA | 5"));
        digitar(f.EdtBaixa, QStringLiteral("100"));
        digitar(f.EdtDinheiro, QStringLiteral("80"));
        digitar(f.edtCartao, QStringLiteral("20"));
        QTest::keyClick(f.EdtObs, Qt::Key_F2);
        if (f.isVisible()) {
            ADD_FAILURE() << "a baixa não fechou: " << textos().join(QLatin1Char('\n')).toStdString();
            f.reject();
        }
    });
    pelaPorta(&TFrmOutrasOpcoes::BitBtn2);
    EXPECT_TRUE(baixa);
    EXPECT_TRUE(cartao);
    EXPECT_EQ(FrmReceberParcial, nullptr);

    EXPECT_EQ(linhas(QStringLiteral("select idRecibo, cdPessoa, vlValor from Recibo"), "ttm"),
              QStringList{QStringLiteral("1|5|100,00")});
    EXPECT_EQ(linhas(QStringLiteral("select dsExtenso, vlValor, cdTurno, cd_Caixa, cdPessoa_1 from Caixa order by dsExtenso"),
                     "tmttt"),
              (QStringList{u("Cartão|20,00|1|1|5"), u("Dinheiro|80,00|1|1|5")}));
    EXPECT_TRUE(linhas(QStringLiteral("select dsLancamento from Lancto where dsStatus = 'B'"), "t").isEmpty());
    // The receipt of receipt row 1 on the till's model, then the command.
    const QString recibo = QString::fromLatin1(texto());
    EXPECT_TRUE(recibo.contains(QStringLiteral("RECIBO      n:  1      Emissao: ") + tela->turno.dataServidor)) << recibo.toStdString();
    EXPECT_TRUE(recibo.contains(QStringLiteral("Recebi(emos) de(a) MARIA DEVEDORA")));
    EXPECT_TRUE(recibo.contains(QStringLiteral("100         01/10/2026 100-2/2      40,00")));
    EXPECT_EQ(comandos, QStringList{QStringLiteral("print.sh")});
}

// Without code 26 at "B" the settlement is denied and does not open.
TEST_P(PortasRecebimento, BaixarCrediarioSemPermissaoNaoAbre) {
    tela->turno.permissoes.carregar({{QStringLiteral("26"), {}, {}, {}, QStringLiteral("X"), {}, {}}});
    bool abriu = false;
    Vigia v = Vigia::quandoAbrir<TFrmReceberParcial>([&](TFrmReceberParcial& f) {
        abriu = true;
        f.reject();
    });
    pelaPorta(&TFrmOutrasOpcoes::BitBtn2);
    EXPECT_FALSE(abriu);
    EXPECT_EQ(textos(), QStringList{u("Acesso Negado!")});
}

// "Consultar Financeiro...": the enquiry opens modally, with no permission
// asked, finds the customer by code and writes nothing; the menu is back
// when it closes.
TEST_P(PortasRecebimento, ConsultarFinanceiroAbreAConsultaDeCredito) {
    bool abriu = false;
    Vigia v = Vigia::quandoAbrir<TFrmCreditoCliente>([&](TFrmCreditoCliente& f) {
        abriu = true;
        EXPECT_EQ(f.windowTitle(), u("Consulta crédito de clientes"));
        f.EdtCdCliente->setFocus();
        QTest::keyClicks(f.EdtCdCliente, QStringLiteral("5"));
        QTest::keyClick(f.EdtCdCliente, Qt::Key_Return);
        EXPECT_EQ(f.CmbConsulta->currentText(), QStringLiteral("MARIA DEVEDORA | 5"));
        EXPECT_EQ(f.EdtConsulta->text(), QStringLiteral("1.000,00"));
        QTest::mouseClick(f.BtnMdSair, Qt::LeftButton);
        if (f.isVisible()) {
            ADD_FAILURE() << "a consulta não fechou";
            f.reject();
        }
    });
    pelaPorta(&TFrmOutrasOpcoes::btnInulizar);
    EXPECT_TRUE(abriu);
    EXPECT_FALSE(textos().contains(u("Rotina não disponível nesta versão.")));
    EXPECT_TRUE(linhas(QStringLiteral("select idRecibo from Recibo"), "t").isEmpty());
}

INSTANCIAR_EM_CADA_BANCO(PortasRecebimento);

}  // namespace

} // namespace arquivo_PortasRecebimentoTest
