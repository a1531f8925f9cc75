#include "payment/FrmPagamentoDinheiro.h"

#include "core/Funcoes.h"
#include "core/TeclaEnter.h"
#include "payment/ClassesPagamento.h"
#include "platform/ui/Mensagem.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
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

// A currency amount written as a decimal text without trailing zeros ("12,5").
QString textoSemZeros(Currency valor) { return floatParaTexto(valor.paraDouble()); }

}  // namespace

TfrmPagamentoDinheiro::TfrmPagamentoDinheiro(QWidget* AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("frmPagamentoDinheiro"));
    setWindowTitle(QStringLiteral("Pagamento com Dinheiro"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    lblValor = new QLabel(QStringLiteral("Valor a pagar"), this);
    edtValor = campoValor(this, QStringLiteral("edtValor"), QStringLiteral("Valor a ser pago em dinheiro"));
    lblRecebido = new QLabel(QStringLiteral("Valor recebido"), this);
    edtRecebido = campoValor(this, QStringLiteral("edtRecebido"),
                             QStringLiteral("Digite o valor entregue em dinhero pelo cliente para que o sistema "
                                            "calcule o troco"));
    btnConfirmar = new QPushButton(QStringLiteral("F2 Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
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
    addActions({Confirmar1, Cancelar1});
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ppmDinheiro->popup(mapToGlobal(p)); });

    connect(Confirmar1, &QAction::triggered, btnConfirmar, &QPushButton::click);
    connect(Cancelar1, &QAction::triggered, btnCancelar, &QPushButton::click);
    connect(btnConfirmar, &QPushButton::clicked, this, &TfrmPagamentoDinheiro::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmPagamentoDinheiro::btnCancelarClick);

    instalarFiltroTecla(edtValor, filtrarTeclaDecimal);
    for (QWidget* w : {static_cast<QWidget*>(edtValor), static_cast<QWidget*>(edtRecebido),
                       static_cast<QWidget*>(btnConfirmar), static_cast<QWidget*>(btnCancelar)})
        w->installEventFilter(this);
    edtValor->setFocus();
}

TfrmPagamentoDinheiro::~TfrmPagamentoDinheiro() {
    if (frmPagamentoDinheiro == this) frmPagamentoDinheiro = nullptr;
}

std::optional<Currency> TfrmPagamentoDinheiro::lerValor(const QString& texto) {
    bool ok = false;
    const double valor = textoParaFloat(texto, &ok);
    if (!ok) return std::nullopt;
    const QString limpo = texto.trimmed();
    // Plain "12,5" / "-3.25" texts are read exactly; grouped or scientific
    // ones through the floating value.
    if (auto exato = Currency::deTexto(limpo)) return exato;
    // Beyond what the amount holds (or not finite): refused, never wrapped.
    return Currency::deExtendedSeCouber(valor);
}

bool TfrmPagamentoDinheiro::eventFilter(QObject* alvo, QEvent* evento) {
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
        // Only a move to another control of the dialog is leaving the field
        // (not a message box or another window taking the focus).
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
        const bool saiuDoCampo = motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason;
        if (saiuDoCampo && alvo == edtValor) edtValorExit();
        if (saiuDoCampo && alvo == edtRecebido) edtRecebidoExit();
    }
    return QDialog::eventFilter(alvo, evento);
}

void TfrmPagamentoDinheiro::keyPressEvent(QKeyEvent* evento) {
    // Esc acts on release; Enter never presses a button here.
    if (evento->key() == Qt::Key_Escape || evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void TfrmPagamentoDinheiro::keyReleaseEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape && !evento->isAutoRepeat()) {
        reject();
        return;
    }
    QDialog::keyReleaseEvent(evento);
}

void TfrmPagamentoDinheiro::edtValorExit() {
    const QString texto = formatarValorComCasas(2, textoParaFloat(edtValor->text()));
    edtValor->setText(texto);
    edtRecebido->setText(texto);
}

void TfrmPagamentoDinheiro::edtRecebidoExit() {
    edtRecebido->setText(formatarValorComCasas(2, textoParaFloat(edtRecebido->text())));
}

void TfrmPagamentoDinheiro::recusar(const QString& mensagem, QLineEdit* campo) {
    const bool estavaLigado = processaMsgAtivo();
    NaoProcessaMsg();
    ui::aviso(mensagem);
    if (estavaLigado) ProcessaMsg();
    campo->setFocus();
    campo->selectAll();
}

void TfrmPagamentoDinheiro::btnConfirmarClick() {
    TPagamentoComposto* pagamento = pagamentoComposto.get();
    if (!pagamento) {
        reject();
        return;
    }
    const std::optional<Currency> valor = lerValor(edtValor->text());
    if (!valor) return recusar(QStringLiteral("Valor inválido!"), edtValor);
    Currency recebido;
    if (!edtRecebido->text().trimmed().isEmpty()) {
        const std::optional<Currency> lido = lerValor(edtRecebido->text());
        if (!lido) return recusar(QStringLiteral("Valor inválido!"), edtRecebido);
        recebido = *lido;
    }

    const Currency dinheiroAtual = pagamento->dinheiro ? pagamento->dinheiro->valor : Currency();
    const Currency restante = pagamento->restanteParaForma(dinheiroAtual);
    if (*valor > restante) {
        edtValor->setText(textoSemZeros(restante));
        return recusar(QStringLiteral("O valor é maior que o que resta a pagar!"), edtValor);
    }
    if (*valor < Currency()) {
        edtValor->setText(textoSemZeros(restante));
        return recusar(QStringLiteral("O pagamento em dinheiro deve ser maior ou igual a zero"), edtValor);
    }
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
