#pragma once
// The real sale screen (TPrincipal) standing as Principal on the data module
// DModulo, in a folder of its own (the current folder and the installation
// folder: the mirror files land there), with the shift settings of a
// normal-regime issuer in SP, the operator CAIXA (person 5) logged in, the
// message boxes scripted, and helpers that drive it with key events only:
// codes typed into the code field, command keys, and the dialogs the keys
// open (answered from a watcher that runs inside the dialog's own loop).

#include "core/DataModulo.h"
#include "core/FrmCancelamentoVenda.h"
#include "core/Permissoes.h"
#include "core/TeclaEnter.h"
#include "customers/FrmNotaCidada.h"
#include "payment/ClassesPagamento.h"
#include "payment/FrmPagamento.h"
#include "payment/FrmPagamentoDinheiro.h"
#include "platform/fs/Pastas.h"
#include "platform/text/Windows1252.h"
#include "platform/ui/Mensagem.h"
#include "sale/FrmPrincipal.h"
#include "tests/sale/TurnoDeTeste.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTableWidget>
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

class CenarioTela {
public:
    // DModulo must be open; `pasta` exists.
    explicit CenarioTela(const QString& pasta) : pasta_(pasta) {
        pastaAnterior_ = QDir::currentPath();
        QDir::setCurrent(pasta_);
        definirPastaInstalacao(pasta_);

        roteiro.roteiro().responder = [this](const ui::Mensagem& m) { return responder ? responder(m) : m.padrao; };
        roteiro.roteiro().responderTexto = [this](const QString& titulo, const QString&, QString& valor) {
            perguntas << titulo;
            if (respostas.isEmpty()) return false;
            valor = respostas.takeFirst();
            return true;
        };

        tela_ = std::make_unique<TPrincipal>();
        anterior_ = Principal;
        Principal = tela_.get();
        TPrincipal& t = *tela_;
        prepararTurnoDeTeste(t);
        t.destacarIcmsNotaDeCupom = QStringLiteral("S");
        t.nomeUsuarioLogado = QStringLiteral("CAIXA");
        t.cdOperadorCancelamento = 5;
        permitir({});

        t.show();
        QApplication::setActiveWindow(&t);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&t));
        ProcessaMsg();
        focarCodigo();
    }

    ~CenarioTela() {
        tela_->hide();
        liberarFrmNotaCidada();
        Principal = anterior_;
        tela_.reset();
        NaoProcessaMsg();
        definirPastaInstalacao(QString());
        QDir::setCurrent(pastaAnterior_);
    }

    CenarioTela(const CenarioTela&) = delete;
    CenarioTela& operator=(const CenarioTela&) = delete;

    TPrincipal& tela() { return *tela_; }
    TPrincipal* operator->() { return tela_.get(); }

    // The operator's permission table: CAIXA's own codes plus the ones given.
    void permitir(const QStringList& codigos) {
        std::vector<TLinhaPermissao> linhas{{QStringLiteral("22"), {}, {}, {}, QStringLiteral("X"), {}, {}},
                                            {QStringLiteral("613"), {}, {}, {}, QStringLiteral("X"), {}, {}}};
        for (const QString& c : codigos) linhas.push_back({c, {}, {}, {}, QStringLiteral("X"), {}, {}});
        tela_->turno.permissoes.carregar(linhas);
    }

    void focarCodigo() {
        // A window manager gives the activation back when a dialog closes;
        // the offscreen platform does not.
        if (QApplication::activeWindow() != tela_.get()) {
            tela_->activateWindow();
            QApplication::setActiveWindow(tela_.get());
        }
        tela_->edtCodigoC->setFocus();
        QApplication::processEvents();
    }

    // A code typed (or scanned) into the code field, then Enter.
    void ler(const QString& codigo) {
        focarCodigo();
        QTest::keyClicks(tela_->edtCodigoC, codigo);
        QTest::keyClick(tela_->edtCodigoC, Qt::Key_Return);
        QApplication::processEvents();
    }

    // A key pressed in the code field (command keys reach the menus' shortcuts).
    void tecla(int key, Qt::KeyboardModifiers modificadores = Qt::NoModifier) {
        focarCodigo();
        QTest::keyClick(tela_->edtCodigoC, static_cast<Qt::Key>(key), modificadores);
        QApplication::processEvents();
    }
    void caractere(char c) {
        focarCodigo();
        QTest::keyClick(tela_->edtCodigoC, c);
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

    // F2 on the sale tab with the payment screen driven by `passos` while it
    // is open; a screen left open is cancelled. True when it showed.
    bool f2(const std::function<void(TfrmPagamento&)>& passos = {}) {
        // Focus first: its event processing must not consume the timer below.
        focarCodigo();
        bool abriu = false;
        QTimer::singleShot(0, tela_.get(), [&] {
            QPointer<TfrmPagamento> p = frmPagamento;
            if (!p || !p->isVisible()) return;
            abriu = true;
            ativar(p);
            if (passos) passos(*p);
            if (p && p->isVisible()) p->btnCancelar->click();
        });
        QTest::keyClick(tela_->edtCodigoC, Qt::Key_F2);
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

    static void ativar(QWidget* janela) {
        if (QApplication::activeWindow() != janela) {
            janela->activateWindow();
            QApplication::setActiveWindow(janela);
        }
    }

    // A file of the folder, whole (empty when it does not exist).
    QByteArray bytes(const QString& nome) const {
        QFile f(QDir(pasta_).filePath(nome));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }
    bool existe(const QString& nome) const { return QFile::exists(QDir(pasta_).filePath(nome)); }

    // Lines ended by CR LF, in Windows-1252, as the mirror files are written.
    static QByteArray linhasWindows(const QStringList& linhas) {
        QByteArray r;
        for (const QString& l : linhas) r += toWindows1252(l) + "\r\n";
        return r;
    }

    QString celula(int linha, int coluna) const {
        const QTableWidgetItem* item = tela_->sgProdutosC->item(linha, coluna);
        return item ? item->text() : QString();
    }
    // Columns 0 to 7 of a grid row joined by "|" (code, description, unit,
    // quantity, price, total, status).
    QString linhaDaGrade(int linha) const {
        QStringList c;
        for (int k = 0; k <= 7; ++k) c << celula(linha, k);
        return c.join(QLatin1Char('|'));
    }
    QStringList grade() const {
        QStringList r;
        for (int l = 1; l < tela_->sgProdutosC->rowCount(); ++l) r << linhaDaGrade(l);
        return r;
    }

    QStringList textosMostrados() const {
        QStringList t;
        for (const auto& m : roteiro.mostradas()) t << m.texto;
        return t;
    }

    ui::RoteiroAtivo roteiro;
    std::function<ui::Resposta(const ui::Mensagem&)> responder;
    QStringList respostas;
    QStringList perguntas;
    QString tituloLiberacao;

private:
    QString pasta_;
    QString pastaAnterior_;
    std::unique_ptr<TPrincipal> tela_;
    TPrincipal* anterior_ = nullptr;
};
