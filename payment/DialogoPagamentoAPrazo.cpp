/*
 * Builds the buttons, menu and keys of the credit dialogs so that the key, the menu entry and the
 * button all end in the same button click. Confirming then runs the derived class's confirmar()
 * inside protegido, which shows an exception and leaves the dialog open.
 */
#include "payment/DialogoPagamentoAPrazo.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

TBaseDialogoPagamentoAPrazo::TBaseDialogoPagamentoAPrazo(QWidget* AOwner) : TDialogoTender(AOwner, true) {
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
    // The actions belong to the dialog as well as the menu, so F2 and F4 work while the menu is
    // closed.
    addActions({Confirmar1, Cancelar1});
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { menu->popup(mapToGlobal(p)); });
    // Going through click() means a disabled button also blocks its key and menu entry.
    connect(Confirmar1, &QAction::triggered, btnConfirmar, &QPushButton::click);
    connect(Cancelar1, &QAction::triggered, btnCancelar, &QPushButton::click);
    connect(btnConfirmar, &QPushButton::clicked, this, &TBaseDialogoPagamentoAPrazo::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TBaseDialogoPagamentoAPrazo::btnCancelarClick);
    acompanhar(btnConfirmar);
    acompanhar(btnCancelar);
}

void TBaseDialogoPagamentoAPrazo::btnConfirmarClick() {
    protegido([this] { confirmar(); }, acaoDaFalha());
}
