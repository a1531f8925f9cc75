#pragma once
// The real sale screen of tests/sale/TelaDeTeste.h with helpers that drive
// it with key events only: codes typed into the code field, command keys,
// and the dialogs the keys open (answered from a watcher that runs inside
// the dialog's own loop). A gtest fixture may own one or inherit it (abrir in
// SetUp, fechar in TearDown).

#include "core/FrmCancelamentoVenda.h"
#include "customers/FrmNotaCidada.h"
#include "payment/ClassesPagamento.h"
#include "payment/FrmPagamento.h"
#include "payment/FrmPagamentoDinheiro.h"
#include "sale/dialogs/FrmVendaComanda.h"
#include "tests/sale/TelaDeTeste.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Watches for a modal dialog of type T and runs the steps on it once, inside
// the dialog's own event loop. The watcher stops when it goes out of scope.
class Vigia {
public:
    Vigia() = default;
    Vigia(Vigia&&) = default;
    Vigia& operator=(Vigia&&) = default;
    ~Vigia() { delete timer_.data(); }

    template <class T>
    static Vigia quandoAbrir(std::function<void(T&)> passos) {
        Vigia v;
        v.rodou_ = std::make_shared<bool>(false);
        auto* timer = new QTimer();
        timer->setInterval(10);
        auto rodou = v.rodou_;
        QObject::connect(timer, &QTimer::timeout, timer, [timer, rodou, passos] {
            T* dialogo = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialogo || !dialogo->isVisible()) return;
            timer->stop();
            *rodou = true;
            // A window manager gives the new dialog the activation; the
            // offscreen platform needs it asked for (shortcuts need it).
            QApplication::setActiveWindow(dialogo);
            dialogo->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialogo, 2000));
            passos(*dialogo);
        });
        timer->start();
        v.timer_ = timer;
        return v;
    }

    bool rodou() const { return rodou_ && *rodou_; }

private:
    QPointer<QTimer> timer_;
    std::shared_ptr<bool> rodou_;
};

class CenarioTela : public TelaDeTeste {
public:
    CenarioTela() = default;
    // DModulo must be open; `pasta` exists.
    explicit CenarioTela(const QString& pasta, const Ajuste& ajustar = {}) { abrir(pasta, ajustar); }

    // The screen shown and made active, the code field focused.
    void abrir(const QString& pasta, const Ajuste& ajustar = {}) {
        TelaDeTeste::abrir(pasta, ajustar);
        EXPECT_TRUE(QTest::qWaitForWindowActive(tela.get()));
        focarCodigo();
    }

    // A code typed (or scanned) into the code field, then Enter.
    void ler(const QString& codigo) {
        focarCodigo();
        QTest::keyClicks(tela->edtCodigoC, codigo);
        QTest::keyClick(tela->edtCodigoC, Qt::Key_Return);
        QApplication::processEvents();
    }

    // A key pressed in the code field (command keys reach the menus' shortcuts).
    void tecla(int key, Qt::KeyboardModifiers modificadores = Qt::NoModifier) {
        focarCodigo();
        QTest::keyClick(tela->edtCodigoC, static_cast<Qt::Key>(key), modificadores);
        QApplication::processEvents();
    }
    void caractere(char c) {
        focarCodigo();
        QTest::keyClick(tela->edtCodigoC, c);
        QApplication::processEvents();
    }

    // Answers the recipient identification that the first item opens: the
    // CPF typed and Enter (the customer is looked up), the first seller of
    // the combo chosen with the arrow key, F2. The watcher is returned so the
    // caller can check it ran.
    [[nodiscard]] Vigia identificarPorCpf(const QString& cpf) {
        return Vigia::quandoAbrir<TFrmNotaCidada>([cpf](TFrmNotaCidada& f) {
            f.EdtCpfCnpj->setFocus();
            QTest::keyClicks(f.EdtCpfCnpj, cpf);
            QTest::keyClick(f.EdtCpfCnpj, Qt::Key_Return);
            f.cbbVendedor->setFocus();
            if (f.cbbVendedor->currentIndex() < 0) QTest::keyClick(f.cbbVendedor, Qt::Key_Down);
            QTest::keyClick(f.cbbVendedor, Qt::Key_F2);
            if (f.isVisible()) {
                ADD_FAILURE() << "a identificação não fechou: " << f.EdtNome->text().toStdString();
                QTest::keyClick(f.cbbVendedor, Qt::Key_F4);
            }
        });
    }

    // The supervisor answers the liberation-password screen when it shows.
    [[nodiscard]] Vigia supervisorLibera(const QString& usuario = QStringLiteral("GERENTE"),
                                         const QString& senha = QStringLiteral("456")) {
        return Vigia::quandoAbrir<TFrmCancelamentoVenda>([this, usuario, senha](TFrmCancelamentoVenda& d) {
            tituloLiberacao = d.windowTitle();
            d.cbbUsuario->setFocus();
            if (QLineEdit* texto = d.cbbUsuario->lineEdit()) {
                texto->clear();
                QTest::keyClicks(texto, usuario);
            } else {
                d.cbbUsuario->setCurrentText(usuario);
            }
            d.EdtSenha->setFocus();
            QTest::keyClicks(d.EdtSenha, senha);
            QTest::keyClick(d.EdtSenha, Qt::Key_Return);
            // A refused password leaves the screen up: leave it with Esc.
            if (FrmCancelamentoVenda && FrmCancelamentoVenda->isVisible())
                QTest::keyClick(FrmCancelamentoVenda->EdtSenha, Qt::Key_Escape);
        });
    }

    // A comanda and its table typed in the dialog, Enter after each, and
    // Enter on "+".
    static void digitarComanda(TFrmVendaComanda& d, const char* comanda, const char* mesa) {
        d.EdtComanda->setFocus();
        QApplication::processEvents();
        d.EdtComanda->selectAll();
        QTest::keyClicks(d.EdtComanda, QString::fromLatin1(comanda));
        QTest::keyClick(d.EdtComanda, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), d.EdtCdMesa);
        d.EdtCdMesa->selectAll();
        QTest::keyClicks(d.EdtCdMesa, QString::fromLatin1(mesa));
        QTest::keyClick(d.EdtCdMesa, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), d.BtnAdd);
        QTest::keyClick(d.BtnAdd, Qt::Key_Return);
        QApplication::processEvents();
    }

    static QStringList gradeDe(const TFrmVendaComanda& d) {
        QStringList r;
        for (int l = 0; l < d.SGComandas->rowCount(); ++l)
            r << celula(d.SGComandas, l, 0) + QLatin1Char('|') + celula(d.SGComandas, l, 1) + QLatin1Char('|') +
                     celula(d.SGComandas, l, 2);
        return r;
    }

    // F6 with the dialog driven by `passos`; a dialog left open is cancelled.
    bool f6(const std::function<void(TFrmVendaComanda&)>& passos) {
        Vigia vigia = Vigia::quandoAbrir<TFrmVendaComanda>([&](TFrmVendaComanda& d) {
            passos(d);
            if (FrmVendaComanda && FrmVendaComanda->isVisible()) QTest::keyClick(FrmVendaComanda, Qt::Key_F4);
        });
        tecla(Qt::Key_F6);
        return vigia.rodou();
    }

    // F2 on the sale tab with the payment screen driven by `passos` while it
    // is open; a screen left open is cancelled. True when it showed.
    bool f2(const std::function<void(TfrmPagamento&)>& passos = {}) {
        // Focus first: its event processing must not consume the timer below.
        focarCodigo();
        bool abriu = false;
        QTimer::singleShot(0, tela.get(), [&] {
            QPointer<TfrmPagamento> p = frmPagamento;
            if (!p || !p->isVisible()) return;
            abriu = true;
            ativar(p);
            telasDePagamento << p.data();
            if (passos) passos(*p);
            if (p && p->isVisible()) p->btnCancelar->click();
        });
        QTest::keyClick(tela->edtCodigoC, Qt::Key_F2);
        QApplication::processEvents();
        return abriu;
    }

    // F5 of the payment screen: the amount due paid in cash, `recebido`
    // typed as received, F2 in the cash dialog.
    static void pagarEmDinheiro(TfrmPagamento& p, const QString& recebido) {
        bool abriu = false;
        QTimer::singleShot(0, &p, [&] {
            QPointer<TfrmPagamentoDinheiro> d = frmPagamentoDinheiro;
            if (!d) return;
            abriu = true;
            ativar(d);
            d->edtRecebido->setFocus();
            d->edtRecebido->selectAll();
            QTest::keyClicks(d->edtRecebido, recebido);
            QTest::keyClick(d->edtRecebido, Qt::Key_F2);
            if (d && d->isVisible()) d->reject();
        });
        teclaEm(&p, Qt::Key_F5);
        QApplication::processEvents();
        EXPECT_TRUE(abriu) << "o diálogo de dinheiro não abriu";
    }

    // F2 of the payment screen (confirm).
    static void confirmarPagamento(TfrmPagamento& p) {
        ASSERT_TRUE(p.btnConfirmar->isEnabled());
        teclaEm(&p, Qt::Key_F2);
    }

    // A key sent to the focused widget of a window made active first.
    static void teclaEm(QWidget* janela, Qt::Key k) {
        ativar(janela);
        QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : janela;
        QTest::keyClick(alvo, k);
    }

    // Pages of the payment screen that F2 opened, in order.
    QList<TfrmPagamento*> telasDePagamento;
    QString tituloLiberacao;
};
