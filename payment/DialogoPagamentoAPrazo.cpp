#include "payment/DialogoPagamentoAPrazo.h"

#include "core/Funcoes.h"
#include "core/TeclaEnter.h"
#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

TBaseDialogoPagamentoAPrazo::TBaseDialogoPagamentoAPrazo(QWidget* AOwner) : QDialog(AOwner) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    btnConfirmar = new QPushButton(QStringLiteral("F2 Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnConfirmar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("F4 Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);

    menu = new QMenu(this);
    Confirmar1 = menu->addAction(QStringLiteral("Confirmar"));
    Confirmar1->setShortcut(Qt::Key_F2);
    Cancelar1 = menu->addAction(QStringLiteral("Cancelar"));
    Cancelar1->setShortcut(Qt::Key_F4);
    addActions({Confirmar1, Cancelar1});
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { menu->popup(mapToGlobal(p)); });
    connect(Confirmar1, &QAction::triggered, btnConfirmar, &QPushButton::click);
    connect(Cancelar1, &QAction::triggered, btnCancelar, &QPushButton::click);
    connect(btnConfirmar, &QPushButton::clicked, this, &TBaseDialogoPagamentoAPrazo::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TBaseDialogoPagamentoAPrazo::btnCancelarClick);
    acompanhar(btnConfirmar);
    acompanhar(btnCancelar);
}

QString TBaseDialogoPagamentoAPrazo::textoSemZeros(Currency valor) { return floatParaTexto(valor.paraDouble()); }

void TBaseDialogoPagamentoAPrazo::btnConfirmarClick() {
    try {
        confirmar();
    } catch (const std::exception& e) {
        semEnterComoTab([&] { ui::erro(acaoDaFalha() + QStringLiteral(" Motivo: ") + mensagemDe(e)); });
    }
}

void TBaseDialogoPagamentoAPrazo::acompanhar(QWidget* campo, std::function<void()> aoSair) {
    campo->installEventFilter(this);
    if (aoSair) aoSair_.append({campo, std::move(aoSair)});
}

void TBaseDialogoPagamentoAPrazo::semEnterComoTab(const std::function<void()>& acao) {
    const bool estavaLigado = processaMsgAtivo();
    NaoProcessaMsg();
    try {
        acao();
    } catch (...) {
        if (estavaLigado) ProcessaMsg();
        throw;
    }
    if (estavaLigado) ProcessaMsg();
}

void TBaseDialogoPagamentoAPrazo::recusar(const QString& mensagem, QWidget* campo) {
    semEnterComoTab([&] { ui::aviso(mensagem); });
    if (!campo) return;
    campo->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(campo)) edit->selectAll();
}

bool TBaseDialogoPagamentoAPrazo::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        // With the application's switch on, that switch sends the Tab.
        if (enter && tecla->modifiers() == Qt::NoModifier && !processaMsgAtivo()) {
            focusNextChild();
            return true;
        }
    } else if (evento->type() == QEvent::KeyRelease) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_Escape && !tecla->isAutoRepeat()) {
            reject();
            return true;
        }
    } else if (evento->type() == QEvent::FocusOut) {
        // Only a move to another control of the dialog is leaving the field.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
            for (const auto& [campo, acao] : aoSair_)
                if (campo == alvo) acao();
    }
    return QDialog::eventFilter(alvo, evento);
}

void TBaseDialogoPagamentoAPrazo::keyPressEvent(QKeyEvent* evento) {
    // Esc acts on release; Enter never presses a button here.
    if (evento->key() == Qt::Key_Escape || evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void TBaseDialogoPagamentoAPrazo::keyReleaseEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape && !evento->isAutoRepeat()) {
        reject();
        return;
    }
    QDialog::keyReleaseEvent(evento);
}
