/*
 * Lets the user enter the part of a sale paid by cheque and records it in the global
 * pagamentoComposto. Mouse and shortcut end in the same place: the menu actions click the buttons,
 * and the confirm button leads to btnConfirmarClick. That method reads the text, compares it with
 * what the cheque may take, and only then writes the amount and closes. A refused or cancelled
 * entry leaves the payment as it was.
 */
#include "payment/FrmPagamentoCheque.h"

#include "core/Funcoes.h"
#include "payment/ClassesPagamento.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPagamentoCheque* frmPagamentoCheque = nullptr;

TfrmPagamentoCheque::TfrmPagamentoCheque(QWidget* AOwner) : TDialogoTender(AOwner, true) {
    setObjectName(QStringLiteral("frmPagamentoCheque"));
    setWindowTitle(QStringLiteral("Pagamento com Cheque"));

    lblValor = new QLabel(QStringLiteral("Valor"), this);
    edtValor = new QLineEdit(QStringLiteral("0,00"), this);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    btnConfirmar = new QPushButton(QStringLiteral("F2 Confirmar"), this);
    // An auto-default button in a Qt dialog is clicked by Enter, which here moves on instead.
    btnConfirmar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("F4 Cancelar"), this);
    btnCancelar->setAutoDefault(false);

    auto* principal = new QVBoxLayout(this);
    principal->addWidget(lblValor);
    principal->addWidget(edtValor);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    principal->addLayout(botoes);
    setTabOrder(edtValor, btnConfirmar);
    setTabOrder(btnConfirmar, btnCancelar);

    // F2 and F4 work here as in the other tender dialogs.
    ppmCheque = new QMenu(this);
    Confirmar1 = ppmCheque->addAction(QStringLiteral("Confirmar"));
    Confirmar1->setShortcut(Qt::Key_F2);
    Cancelar1 = ppmCheque->addAction(QStringLiteral("Cancelar"));
    Cancelar1->setShortcut(Qt::Key_F4);
    // Shortcuts of a menu that is not on screen do not fire; adding the actions to the dialog
    // itself makes F2 and F4 work.
    addActions({Confirmar1, Cancelar1});
    connect(Confirmar1, &QAction::triggered, btnConfirmar, &QPushButton::click);
    connect(Cancelar1, &QAction::triggered, btnCancelar, &QPushButton::click);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { protegido([this] { btnConfirmarClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmPagamentoCheque::btnCancelarClick);

    instalarFiltroTecla(edtValor, filtrarTeclaDecimal);
    acompanhar(edtValor, [this] { edtValor->setText(duasCasas(edtValor->text())); });
    acompanhar(btnConfirmar);
    acompanhar(btnCancelar);
    edtValor->setFocus();
}

TfrmPagamentoCheque::~TfrmPagamentoCheque() {
    // Compared first, so destroying one dialog does not wipe a pointer to another.
    if (frmPagamentoCheque == this) frmPagamentoCheque = nullptr;
}

void TfrmPagamentoCheque::btnConfirmarClick() {
    TPagamentoComposto* pagamento = pagamentoComposto.get();
    if (!pagamento) {
        reject();
        return;
    }
    const std::optional<Currency> lido = lerValorNoCentavo(edtValor->text());
    if (!lido) return recusar(QStringLiteral("Valor inválido!"), edtValor);
    // The remainder as shown (to the cent) pays the remainder.
    const std::optional<Currency> valor = pagamento->valorDaForma(*lido, pagamento->cheque->valor);
    // What the cheque may take: its own part counts as free, and a refusal
    // suggests exactly that amount.
    const Currency restante = pagamento->restanteParaForma(pagamento->cheque->valor);
    // With 70,00 open and 30,00 already held by the cheque the limit is 100,00: 100,00 passes,
    // 120,00 is refused and the field gets 100.
    if (*valor > restante) {
        edtValor->setText(textoSemZeros(restante));
        return recusar(QStringLiteral("O valor é maior que o que resta a pagar!"), edtValor);
    }
    // 0 passes both comparisons and is recorded like any other amount.
    if (*valor < Currency()) {
        edtValor->setText(textoSemZeros(restante));
        return recusar(QStringLiteral("O valor deve ser maior ou igual a zero"), edtValor);
    }
    pagamento->addPagamentoEmCheque(*valor);
    accept();
}

void TfrmPagamentoCheque::btnCancelarClick() { reject(); }
