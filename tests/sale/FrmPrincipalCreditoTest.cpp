// The sale screen's part in the customer's credit: the credit check the
// payment screen's term tenders call, with its release form, and the
// referenced credits the screen reset empties.

#include <gtest/gtest.h>

#include "core/TeclaEnter.h"
#include "payment/FrmLiberaVendas.h"
#include "platform/fs/Pastas.h"
#include "platform/ui/Mensagem.h"
#include "sale/screen/FrmPrincipal.h"
#include "tests/fixtures/ModuloDeTeste.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmPrincipalCreditoTest {

namespace {

class CreditoNaTela : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        definirPastaInstalacao(pasta.path());
        tela = std::make_unique<TPrincipal>();
        tela->turno.dataServidor = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        tela->dest = std::make_unique<TDestinatario2G>();
        tela->dest->_CODIGO = QStringLiteral("5");
        tela->dest->_xNome = QStringLiteral("Cliente");
        tela->totaisNF = std::make_unique<TImpostosNF>();
        tela->totaisNF->_vTotalNF = Currency::deDouble(500);
        executar(QStringLiteral("insert into Cliente (cdPessoa, dsLimCredito) values (5, 100)"));
    }
    void TearDown() override {
        tela.reset();
        definirPastaInstalacao(QString());
        NaoProcessaMsg();
        TesteEmModulo::TearDown();
    }
    void configurar(const char* limite) {
        executar(QStringLiteral("delete from Configuracao"));
        executar(QStringLiteral("insert into Configuracao (cdConfiguracao, dsbloqatrazo, dsbloqlimite, dschequedev, "
                                "CAMPO_16) values (1, 'N', :l, 'N', 0)"),
                 {{"l", QString::fromUtf8(limite)}});
    }

    QTemporaryDir pasta;
    ui::RoteiroAtivo roteiro;
    std::unique_ptr<TPrincipal> tela;
};

TEST_P(CreditoNaTela, VerificacaoDasFormasAPrazo) {
    // Free customer: no form.
    configurar("N");
    tela->vTeste_do_Financeiro = QStringLiteral("0");
    EXPECT_TRUE(tela->verificarFinanceiro(Currency()));

    // Restricted (limit 100 < 500 to invoice): the release form opens; Esc refuses.
    configurar("S");
    QString cliente, aFaturar;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TFrmLiberaVendas*>(QApplication::activeModalWidget());
        if (!form) return;
        cliente = form->EdtCliente->text();
        aFaturar = form->EdtAFaturar->text();
        QTest::keyClick(form->EdtSenha, Qt::Key_Escape);
    });
    EXPECT_FALSE(tela->verificarFinanceiro(Currency::deDouble(150)));
    EXPECT_EQ(cliente, QStringLiteral("5 | CLIENTE"));
    EXPECT_EQ(aFaturar, QStringLiteral("350,00")) << "the total less what is paid at sight";

    // Paid at sight in full: nothing to invoice, nothing asked.
    EXPECT_TRUE(tela->verificarFinanceiro(Currency::deDouble(500)));
    // vTeste_do_Financeiro other than "0" and "1": never checked.
    tela->vTeste_do_Financeiro = QStringLiteral("2");
    EXPECT_TRUE(tela->verificarFinanceiro(Currency()));
    EXPECT_TRUE(roteiro.mostradas().empty());

    // A failure of the reads is told and the tender stays closed.
    tela->vTeste_do_Financeiro = QStringLiteral("1");
    modulo().conexao().executar(QStringLiteral("drop table Configuracao"));
    EXPECT_FALSE(tela->verificarFinanceiro(Currency()));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(
        QStringLiteral("Não foi possível verificar a situação financeira do cliente. Motivo: ")))
        << roteiro.mostradas()[0].texto.toStdString();
}

// What the store compares again: the amount a check let through on the
// credit limit without a release; nothing when the limit was not compared
// or the screen was reset.
TEST_P(CreditoNaTela, LimiteConferidoSemLiberacaoGuardadoParaAGravacao) {
    tela->vTeste_do_Financeiro = QStringLiteral("0");
    configurar("S");
    EXPECT_TRUE(tela->verificarFinanceiro(Currency::deDouble(450)));
    ASSERT_TRUE(tela->limiteDeCreditoConferido.has_value());
    EXPECT_EQ(tela->limiteDeCreditoConferido->formatar(2), QStringLiteral("50,00"));
    configurar("N");
    EXPECT_TRUE(tela->verificarFinanceiro(Currency::deDouble(450)));
    EXPECT_FALSE(tela->limiteDeCreditoConferido.has_value());
    configurar("S");
    EXPECT_TRUE(tela->verificarFinanceiro(Currency::deDouble(450)));
    tela->cancelarTela(1, false, false);
    EXPECT_FALSE(tela->limiteDeCreditoConferido.has_value());
}

// With it, the limit and the open balance that check read: the store tells
// a limit changed since on another till as such.
TEST_P(CreditoNaTela, LimiteESaldoLidosGuardadosParaAGravacao) {
    tela->vTeste_do_Financeiro = QStringLiteral("0");
    configurar("S");
    executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus) values ('L1', 5, 'F')"));
    executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, dtVencimento, "
                            "vlAmortizado) values ('L1', 5, 'F', 'L1-1/1', 20, :d, 0)"),
             {{"d", QDate::currentDate().addDays(30)}});
    EXPECT_TRUE(tela->verificarFinanceiro(Currency::deDouble(450)));
    ASSERT_TRUE(tela->limiteDeCreditoConferido.has_value());
    EXPECT_EQ(tela->limiteDeCreditoVisto.formatar(2), QStringLiteral("100,00"));
    EXPECT_EQ(tela->saldoDevedorVisto.formatar(2), QStringLiteral("20,00"));
}

TEST_P(CreditoNaTela, ResetEsvaziaOsCreditosReferenciados) {
    tela->creditosReferenciados[0] = {QStringLiteral("000123"), QStringLiteral("40,00")};
    tela->creditosReferenciados[1] = {QStringLiteral("000124"), QStringLiteral("10,00")};
    EXPECT_EQ(getQuantidadeCreditosReferenciados(tela->creditosReferenciados), 2);
    tela->cancelarTela(1, false, false);
    EXPECT_EQ(getQuantidadeCreditosReferenciados(tela->creditosReferenciados), 0);
    EXPECT_TRUE(tela->creditosReferenciados[1].lancamento.isEmpty());
}

INSTANCIAR_EM_CADA_BANCO(CreditoNaTela);

} // namespace

} // namespace arquivo_FrmPrincipalCreditoTest
