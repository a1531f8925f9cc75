#include <gtest/gtest.h>

#include "core/TeclaEnter.h"
#include "payment/ClassesPagamento.h"
#include "payment/FrmDesconto.h"
#include "payment/FrmPagamento.h"
#include "payment/RegraDesconto.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "tests/payment/ContextoPagamentoAberto.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_VendaComDescontoETendersTest {

// The payment screen driven by keys with a card charged, cash, a cheque and
// a crediário taken, and then a percentage discount: the discount empties
// every tender but the card, and the screen must show what is left.

namespace descontoComTenders {

QString texto(const char* t) { return QString::fromUtf8(t); }
Currency reais(const char* t) { return *Currency::deTexto(QString::fromUtf8(t)); }

class ContextoComDesconto : public ContextoPagamentoAberto {
public:
    Currency valorProdutosPodemTerDesconto() override { return reais("200"); }
};

class PermissoesAbertas : public IContextoDesconto {
public:
    double limiteDesconto() override { return 100; }
    bool possuiPermissao(const QString&) override { return true; }
    bool liberarPorSupervisor(const QString&, const QString&, int&) override { return false; }
    int codigoOperador() override { return 5; }
    void registrarEvento(const QString&, int) override {}
};

class DescontoComTenders : public ::testing::Test {
protected:
    void SetUp() override {
        pagamentoComposto.reset();
        anteriorContexto = definirContextoPagamento(&ctx);
        anteriorDesconto = definirContextoDesconto(&permissoes);
        // The real percentage dialog; the cheque and the crediário as their
        // dialogs leave the payment.
        anteriores = definirDialogosPagamento({});
        TDialogosPagamento d = anteriores;
        d.cheque = [](TfrmPagamento&, Currency) {
            auto c = std::make_unique<TCheque>();
            c->numeroBanco = texto("001");
            c->numeroCheque = texto("000900");
            c->valor = reais("30");
            c->data = QDate(2026, 3, 2);
            pagamentoComposto->cheque->cheques.Add(std::move(c));
            pagamentoComposto->cheque->valor = reais("30");
        };
        d.crediario = [](TfrmPagamento&, Currency) {
            TPagamentoEmCrediario& c = *pagamentoComposto->crediario;
            c.valor = reais("100");
            for (int k = 0; k < 2; ++k) {
                auto p = std::make_unique<TParcela>();
                p->valor = reais("50");
                p->dataVencimento = QDate(2026, 4, 1 + k);
                c.parcelas.Add(std::move(p));
            }
            c.numeroParcelas = 2;
            c.descricaoTipoCobranca = texto("CARNÊ");
        };
        d.cartao = [](TfrmPagamento&, Currency) {
            auto c = std::make_unique<TCartao>();
            c->nomeCartaoSistema = texto("VISA");
            c->valor = reais("50");
            c->numeroParcelas = 1;
            pagamentoComposto->cartao->cartoes.Add(std::move(c));
            pagamentoComposto->cartao->valor = reais("50");
        };
        d.transferencia = [](TfrmPagamento&, Currency) {
            pagamentoComposto->addPagamentoEmTransferencia(reais("20"), texto("1234-5"), texto("17"), QString());
        };
        definirDialogosPagamento(d);
        roteiro.roteiro().responder = [](const ui::Mensagem& m) {
            return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : ui::Resposta::Ok;
        };
        ProcessaMsg();
    }
    void TearDown() override {
        tela.reset();
        pagamentoComposto.reset();
        definirDialogosPagamento(std::move(anteriores));
        definirContextoDesconto(anteriorDesconto);
        definirContextoPagamento(anteriorContexto);
        NaoProcessaMsg();
    }

    void abrir(const char* total) {
        tela = std::make_unique<TfrmPagamento>(nullptr, TValorVenda(reais(total)), TDescontoNF(Currency()), TTipoNF::NFCe);
        tela->open();
        tela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    }
    void tecla(Qt::Key k) {
        if (QApplication::activeWindow() != tela.get()) {
            tela->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == tela.get(); }));
        }
        QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : tela.get();
        QTest::keyClick(alvo, k);
    }
    // F3 with the percentage typed and confirmed with F2 in the real dialog
    // (nullptr: F4, the dialog's Cancel, with nothing typed).
    void desconto(const char* percentual) {
        bool abriu = false;
        QTimer::singleShot(0, [&] {
            QPointer<TfrmDescontoPercentual> d = tela->findChild<TfrmDescontoPercentual*>();
            if (!d) return;
            abriu = true;
            d->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == d; }));
            if (!percentual) {
                QTest::keyClick(d->edtDesconto, Qt::Key_F4);
            } else {
                d->edtDesconto->selectAll();
                QTest::keyClicks(d->edtDesconto, texto(percentual));
                QTest::keyClick(d->edtDesconto, Qt::Key_F2);
            }
            if (d && d->isVisible()) d->reject();
        });
        tecla(Qt::Key_F3);
        ASSERT_TRUE(abriu);
    }
    static QString celula(QTableWidget* g, int linha, int coluna) {
        const QTableWidgetItem* i = g->item(linha, coluna);
        return i ? i->text() : QString();
    }
    // What the panels and grids show against what the payment holds.
    void telaMostraOPagamento() {
        const TPagamentoComposto& p = *pagamentoComposto;
        EXPECT_EQ(tela->lblTransf->text(), p.transferencia->valor.formatar(2));
        EXPECT_EQ(tela->lblCheque->text(), p.cheque->valor.formatar(2));
        EXPECT_EQ(tela->lblCrediario->text(), p.crediario->valor.formatar(2));
        EXPECT_EQ(tela->lblCartao->text(), p.cartao->valor.formatar(2));
        EXPECT_EQ(tela->lblTrocoDinheiro->text(), p.getTrocoEmDinheiro().formatar(2));
        EXPECT_EQ(celula(tela->sgCheque, 1, 4).isEmpty(), p.cheque->cheques.isEmpty()) << celula(tela->sgCheque, 1, 4).toStdString();
        EXPECT_EQ(celula(tela->sgTransferencia, 1, 1).isEmpty(), p.transferencia->listaTransferencias.isEmpty())
            << celula(tela->sgTransferencia, 1, 1).toStdString();
        EXPECT_EQ(celula(tela->sgCrediario, 1, 1).isEmpty(), p.crediario->parcelas.isEmpty())
            << celula(tela->sgCrediario, 1, 1).toStdString();
    }

    ui::RoteiroAtivo roteiro;
    ContextoComDesconto ctx;
    PermissoesAbertas permissoes;
    IContextoPagamento* anteriorContexto = nullptr;
    IContextoDesconto* anteriorDesconto = nullptr;
    TDialogosPagamento anteriores;
    std::unique_ptr<TfrmPagamento> tela;
};

// Sale of 200,00: cheque 30,00, crediário 100,00, card 50,00 charged and a
// transfer of 20,00. The discount (5 %, then the same 5 % again after the
// others are taken anew) leaves only the card:
// every panel and grid says so, and Confirm waits for the rest.
TEST_F(DescontoComTenders, DescontoQueEsvaziaOsTendersMostraSoOCartao) {
    abrir("200");
    tecla(Qt::Key_F8);
    tecla(Qt::Key_F7);
    tecla(Qt::Key_F6);
    tecla(Qt::Key_F10);
    ASSERT_TRUE(tela->btnConfirmar->isEnabled());
    ASSERT_EQ(tela->lblCartao->text(), texto("50,00"));
    ASSERT_EQ(tela->lblTransf->text(), texto("20,00"));
    ASSERT_EQ(tela->lblCheque->text(), texto("30,00"));
    ASSERT_EQ(tela->lblCrediario->text(), texto("100,00"));
    ASSERT_EQ(celula(tela->sgCrediario, 1, 1), texto("50,00"));

    for (const char* vez : {"primeira", "a mesma de novo"}) {
        SCOPED_TRACE(vez);
        desconto("5");
        EXPECT_EQ(pagamentoComposto->valorDesconto, reais("10"));
        EXPECT_EQ(pagamentoComposto->montante(), reais("50"));
        EXPECT_EQ(tela->lblTotal->text(), texto("190,00"));
        EXPECT_EQ(tela->lblRecebido->text(), texto("50,00"));
        telaMostraOPagamento();
        EXPECT_FALSE(tela->btnConfirmar->isEnabled());
        tecla(Qt::Key_F8);
        tecla(Qt::Key_F7);
        tecla(Qt::Key_F10);
        ASSERT_EQ(tela->lblCheque->text(), texto("30,00"));
    }
}

// A surcharge of 5 % in force (210,00), then a cheque of 30,00 and a
// crediário of 100,00 taken, then F3 and the dialog's Cancel: the surcharge
// is undone (200,00) and no tender is emptied, so the grids keep the cheque
// and the instalments the payment still holds (Confirm reads the grid).
TEST_F(DescontoComTenders, CancelarODescontoComAcrescimoNaoApagaAsGrades) {
    abrir("200");
    desconto("-5");
    ASSERT_EQ(pagamentoComposto->valorDesconto, reais("-10"));
    ASSERT_EQ(tela->lblTotal->text(), texto("210,00"));
    tecla(Qt::Key_F8);
    tecla(Qt::Key_F7);
    ASSERT_EQ(celula(tela->sgCrediario, 2, 1), texto("50,00"));

    desconto(nullptr);
    EXPECT_EQ(pagamentoComposto->valorDesconto, Currency());
    EXPECT_EQ(tela->lblTotal->text(), texto("200,00"));
    EXPECT_EQ(pagamentoComposto->montante(), reais("130"));
    telaMostraOPagamento();
    EXPECT_EQ(celula(tela->sgCrediario, 2, 1), texto("50,00"));
    EXPECT_EQ(tela->lblTipoCobranca->text(), texto("CARNÊ"));
}

// A payment confirmed (cheque 30,00, crediário 100,00, card 50,00, transfer
// 20,00 on 200,00) whose store then failed: the sale screen shows the same
// screen again and finalises the sale when it comes back confirmed. The
// transfer removed there (double click, Yes) and the window closed: the
// payment, 180,00 of 200,00, must not come back as confirmed (it would be
// stored as it is). Taking the transfer again confirms it with F2 as ever.
// Without a card the window closes and hands back an unconfirmed payment;
// with one it stays, telling to cancel the card.
TEST_F(DescontoComTenders, TenderRemovidoDepoisDeConfirmadoNaoVoltaConfirmado) {
    for (const bool comCartao : {true, false}) {
        SCOPED_TRACE(comCartao ? "com cartão" : "sem cartão");
        tela.reset();
        pagamentoComposto.reset();
        abrir(comCartao ? "200" : "150");
        tecla(Qt::Key_F8);
        tecla(Qt::Key_F7);
        if (comCartao) tecla(Qt::Key_F6);
        tecla(Qt::Key_F10);
        ASSERT_TRUE(tela->btnConfirmar->isEnabled());
        tecla(Qt::Key_F2);
        ASSERT_TRUE(pagamentoComposto->confirmado);
        ASSERT_FALSE(tela->isVisible());

        // The store failed; the screen is shown again.
        tela->open();
        tela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
        tela->pg->setCurrentWidget(tela->TabTransferencia);
        QTableWidget* grade = tela->sgTransferencia;
        ASSERT_TRUE(QTest::qWaitFor([&] { return grade->isVisible(); }));
        const QRect celulaNaTela = grade->visualItemRect(grade->item(1, 1));
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, Qt::NoModifier, celulaNaTela.center());
        QTest::mouseDClick(grade->viewport(), Qt::LeftButton, Qt::NoModifier, celulaNaTela.center());
        ASSERT_EQ(pagamentoComposto->transferencia->valor, Currency());
        EXPECT_EQ(pagamentoComposto->montante(), comCartao ? reais("180") : reais("130"));
        EXPECT_FALSE(tela->btnConfirmar->isEnabled());

        const std::size_t antes = roteiro.mostradas().size();
        tela->close();
        EXPECT_FALSE(pagamentoComposto->confirmado);
        if (comCartao) {
            // With the card charged and nothing confirmed the screen stays
            // and says so (before, it closed confirmed).
            EXPECT_TRUE(tela->isVisible());
            ASSERT_EQ(roteiro.mostradas().size(), antes + 1);
            EXPECT_EQ(roteiro.mostradas().back().texto, texto("Cancele o pagamento em cartão."));
        } else {
            EXPECT_FALSE(tela->isVisible());
            tela->open();
            tela->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
        }

        tecla(Qt::Key_F10);
        ASSERT_TRUE(tela->btnConfirmar->isEnabled());
        tecla(Qt::Key_F2);
        EXPECT_TRUE(pagamentoComposto->confirmado);
        EXPECT_FALSE(tela->isVisible());
    }
}

} // namespace descontoComTenders

} // namespace arquivo_VendaComDescontoETendersTest
