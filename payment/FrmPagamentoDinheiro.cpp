/*
 * Collects two amounts for the cash part of a sale, what is paid and what the customer hands over,
 * and writes them to the shared pagamentoComposto on confirmation. Leaving the first field copies
 * its amount to the second, so an exact payment needs no second entry. Buttons, context menu and
 * shortcuts lead to the same two click handlers. confirmar reads both texts again, adjusts them to
 * the remainder and returns at the first check that fails, before the cash is recorded; the dialog
 * is accepted after the recording.
 */
#include "payment/FrmPagamentoDinheiro.h"

#include "core/Funcoes.h"
#include "payment/ClassesPagamento.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPagamentoDinheiro* frmPagamentoDinheiro = nullptr;

namespace {

QLineEdit* campoValor(QWidget* pai, const QString& nome, const QString& dica) {
    auto* edit = new QLineEdit(QStringLiteral("0,00"), pai);
    edit->setObjectName(nome);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setToolTip(dica);
    return edit;
}

}  // namespace

TfrmPagamentoDinheiro::TfrmPagamentoDinheiro(QWidget* AOwner) : TDialogoTender(AOwner, true) {
    setObjectName(QStringLiteral("frmPagamentoDinheiro"));
    setWindowTitle(QStringLiteral("Pagamento com Dinheiro"));

    lblValor = new QLabel(QStringLiteral("Valor a pagar"), this);
    edtValor = campoValor(this, QStringLiteral("edtValor"), QStringLiteral("Valor a ser pago em dinheiro"));
    lblRecebido = new QLabel(QStringLiteral("Valor recebido"), this);
    edtRecebido = campoValor(this, QStringLiteral("edtRecebido"),
                             QStringLiteral("Digite o valor entregue em dinhero pelo cliente para que o sistema "
                                            "calcule o troco"));
    btnConfirmar = new QPushButton(QStringLiteral("F2 Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    // A button in a QDialog is auto-default, so Enter would press it instead of moving to the next
    // control.
    btnConfirmar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("F4 Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);

    auto* grade = new QGridLayout;
    grade->addWidget(lblValor, 0, 0);
    grade->addWidget(edtValor, 1, 0);
    grade->addWidget(lblRecebido, 0, 1);
    grade->addWidget(edtRecebido, 1, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(grade);
    principal->addLayout(botoes);
    setTabOrder(edtValor, edtRecebido);
    setTabOrder(edtRecebido, btnConfirmar);
    setTabOrder(btnConfirmar, btnCancelar);
    setFixedHeight(sizeHint().height());

    ppmDinheiro = new QMenu(this);
    Confirmar1 = ppmDinheiro->addAction(QStringLiteral("Confirmar"));
    Confirmar1->setShortcut(Qt::Key_F2);
    Cancelar1 = ppmDinheiro->addAction(QStringLiteral("Cancelar"));
    Cancelar1->setShortcut(Qt::Key_F4);
    // The actions belong to the dialog as well, so that their shortcuts work while the popup menu
    // is closed.
    addActions({Confirmar1, Cancelar1});
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ppmDinheiro->popup(mapToGlobal(p)); });

    connect(Confirmar1, &QAction::triggered, btnConfirmar, &QPushButton::click);
    connect(Cancelar1, &QAction::triggered, btnCancelar, &QPushButton::click);
    connect(btnConfirmar, &QPushButton::clicked, this, &TfrmPagamentoDinheiro::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmPagamentoDinheiro::btnCancelarClick);

    instalarFiltroTecla(edtValor, filtrarTeclaDecimal);
    acompanhar(edtValor, [this] { edtValorExit(); });
    acompanhar(edtRecebido, [this] { edtRecebidoExit(); });
    acompanhar(btnConfirmar);
    acompanhar(btnCancelar);
    edtValor->setFocus();
}

TfrmPagamentoDinheiro::~TfrmPagamentoDinheiro() {
    // The comparison keeps a dialog destroyed late from clearing a pointer that already names a
    // newer one.
    if (frmPagamentoDinheiro == this) frmPagamentoDinheiro = nullptr;
}

// An exit with a readable amount overwrites the received one: 35,50 here puts 35,50 there, and a
// 50,00 typed there earlier is lost if the operator returns to this field.
void TfrmPagamentoDinheiro::edtValorExit() {
    const QString texto = duasCasas(edtValor->text());
    edtValor->setText(texto);
    // A typo is not copied over the amount received.
    if (lerValorNoCentavo(texto)) edtRecebido->setText(texto);
}

void TfrmPagamentoDinheiro::edtRecebidoExit() {
    edtRecebido->setText(duasCasas(edtRecebido->text()));
}

void TfrmPagamentoDinheiro::btnConfirmarClick() {
    protegido([this] { confirmar(); });
}

void TfrmPagamentoDinheiro::confirmar() {
    TPagamentoComposto* pagamento = pagamentoComposto.get();
    if (!pagamento) {
        reject();
        return;
    }
    const std::optional<Currency> digitado = lerValorNoCentavo(edtValor->text());
    if (!digitado) return recusar(QStringLiteral("Valor inválido!"), edtValor);
    // The money handed over is counted in centavos, as the change given back.
    Currency recebido;
    // An empty field leaves recebido at zero. With 20,00 to pay, the last check then refuses and
    // fills in 20,00; with 0,00 to pay it passes.
    if (!edtRecebido->text().trimmed().isEmpty()) {
        const std::optional<Currency> lido = lerValorNoCentavo(edtRecebido->text());
        if (!lido) return recusar(QStringLiteral("Valor inválido!"), edtRecebido);
        recebido = *lido;
    }

    // The cash already recorded will be replaced, so it counts as still open: with 30,00 in cash
    // recorded on an otherwise unpaid sale of 100,00, the new amount may go up to 100,00.
    const Currency dinheiroAtual = pagamento->dinheiro ? pagamento->dinheiro->valor : Currency();
    // The remainder as shown pays the remainder; the received amount left as
    // leaving the value copied it is that same amount (no change).
    const std::optional<Currency> valor = pagamento->valorDaForma(*digitado, dinheiroAtual);
    // With a remainder of 10,004 shown as 10,00, valor becomes 10,004 while the copied recebido is
    // 10,00, and the last check would refuse an exact payment without this line.
    if (*valor != *digitado && recebido == *digitado) recebido = *valor;
    const Currency restante = pagamento->restanteParaForma(dinheiroAtual);
    if (*valor > restante) {
        edtValor->setText(textoSemZeros(restante));
        return recusar(QStringLiteral("O valor é maior que o que resta a pagar!"), edtValor);
    }
    // Zero passes, so cash recorded earlier can be replaced by 0,00.
    if (*valor < Currency()) {
        edtValor->setText(textoSemZeros(restante));
        return recusar(QStringLiteral("O pagamento em dinheiro deve ser maior ou igual a zero"), edtValor);
    }
    // Equal amounts pass and mean no change; 50,00 received for 35,50 leaves 14,50 to give back.
    if (recebido < *valor) {
        edtRecebido->setText(textoSemZeros(*valor));
        return recusar(QStringLiteral("O valor recebido deve ser maior ou igual ao pagamento em dinheiro para que "
                                      "o troco seja calculado corretamente"),
                       edtRecebido);
    }
    pagamento->addPagamentoEmDinheiro(*valor, recebido);
    accept();
}

void TfrmPagamentoDinheiro::btnCancelarClick() { reject(); }
