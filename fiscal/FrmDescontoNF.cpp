/*
 * Asks for the net value of the document and hands it to the aplicarValorLiquido_ callback.
 * lerValor turns the text into an amount for every step: leaving the field rewrites it with two
 * decimals, and confirming checks that it is above zero before the callback gets it. The dialog
 * closes as accepted only when the callback answers true; otherwise it stays open for another
 * value. Buttons, F2 and F4 end in the same two click methods.
 */
#include "fiscal/FrmDescontoNF.h"

#include "core/Funcoes.h"
#include "platform/Excecao.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ui/Mensagem.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TFormDescontoNF* FormDescontoNF = nullptr;

namespace {

// The typed amount at the cent, rounded on the typed digits with halves away
// from zero (10,005 is 10,01, never the 10,00 of the double nearest to it);
// an empty field is 0. The conversion error when the text is no number.
Currency lerValor(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return {};
    // Each stage may give nothing, and that carries through to the exception below. "10,005" is
    // rounded as text to "10,01", then read as "10.01" because the comma is replaced by a dot for
    // deTexto.
    const std::optional<QString> semMarcas = decimal::semMarcasBrasileiras(t);
    const std::optional<QString> centavos = semMarcas ? decimal::arredondarTexto(*semMarcas, 2) : std::nullopt;
    const std::optional<Currency> valor =
        centavos ? Currency::deTexto(QString(*centavos).replace(QLatin1Char(','), QLatin1Char('.'))) : std::nullopt;
    if (!valor) throw Excecao(QStringLiteral("'") + texto + QStringLiteral("' não é um valor de ponto flutuante válido"));
    return *valor;
}

}  // namespace

TFormDescontoNF::TFormDescontoNF(QWidget* AOwner, AplicarValorLiquido aplicarValorLiquido)
    : QDialog(AOwner), aplicarValorLiquido_(std::move(aplicarValorLiquido)) {
    setObjectName(QStringLiteral("FormDescontoNF"));
    setWindowTitle(QStringLiteral("Desconto no valor da NF-e"));
    // No border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    lblValorLiquido = new QLabel(QStringLiteral("Valor líquido"), this);
    edtValorLiquido = new QLineEdit(QStringLiteral("0,00"), this);
    edtValorLiquido->setObjectName(QStringLiteral("edtValorLiquido"));
    edtValorLiquido->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtValorLiquido->setToolTip(QStringLiteral(
        "Digite o valor do total da venda que o sistema vai fazer o cálculo do desconto para você."));
    btnConfirmar = new QPushButton(QStringLiteral("F2 Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnConfirmar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("F4 Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);

    ppmPagCredito = new QMenu(this);
    Confirmar1 = ppmPagCredito->addAction(QStringLiteral("Confirmar"));
    Confirmar1->setShortcut(Qt::Key_F2);
    Cancelar1 = ppmPagCredito->addAction(QStringLiteral("Cancelar"));
    Cancelar1->setShortcut(Qt::Key_F4);
    // Added to the dialog as well as to the menu, so F2 and F4 work without the menu being open.
    addActions({Confirmar1, Cancelar1});
    connect(Confirmar1, &QAction::triggered, this, &TFormDescontoNF::Confirmar1Click);
    connect(Cancelar1, &QAction::triggered, this, &TFormDescontoNF::Cancelar1Click);
    connect(btnConfirmar, &QPushButton::clicked, this, &TFormDescontoNF::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFormDescontoNF::btnCancelarClick);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(lblValorLiquido);
    principal->addWidget(edtValorLiquido);
    principal->addLayout(botoes);

    instalarFiltroTecla(edtValorLiquido, filtrarTeclaDecimal);
    edtValorLiquido->installEventFilter(this);
    FormDescontoNF = this;
}

TFormDescontoNF::~TFormDescontoNF() {
    // Cleared only while it still points here, so a dialog created later keeps its own entry.
    if (FormDescontoNF == this) FormDescontoNF = nullptr;
}

bool TFormDescontoNF::eventFilter(QObject* alvo, QEvent* evento) {
    // The event is passed on after the formatting, so the field still handles its loss of focus.
    if (alvo == edtValorLiquido && evento->type() == QEvent::FocusOut) edtValorLiquidoExit();
    return QDialog::eventFilter(alvo, evento);
}

void TFormDescontoNF::edtValorLiquidoKeyPress(QChar& Key) { filtrarTeclaDecimal(Key); }

void TFormDescontoNF::edtValorLiquidoExit() {
    // The amount the confirmation takes; a negative or unreadable one is 0,00.
    Currency valor;
    // The exception is swallowed on purpose: valor stays at zero and the field shows "0,00". So
    // "abc" becomes "0,00" once the field is left, while F2 pressed inside the field reads the raw
    // text and shows the conversion error.
    try {
        valor = lerValor(edtValorLiquido->text());
    } catch (const std::exception&) {
    }
    edtValorLiquido->setText(valor < Currency() ? QStringLiteral("0,00") : valor.formatar(2));
}

bool TFormDescontoNF::valorLiquidoMaiorQueZero() { return lerValor(edtValorLiquido->text()) > Currency(); }

bool TFormDescontoNF::validarValorLiquido() {
    if (valorLiquidoMaiorQueZero()) return true;
    ui::mostrar({QStringLiteral("O valor líquido deve ser maior que zero."), QStringLiteral("Valor inválido"),
                 ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok},
                this);
    edtValorLiquido->setFocus();
    return false;
}

void TFormDescontoNF::btnConfirmarClick() {
    try {
        // The check leaves a valid text unchanged, so the second reading gives the amount just
        // checked. An exception from the callback is also shown below and leaves the dialog open.
        if (!validarValorLiquido()) return;
        const Currency digitado = lerValor(edtValorLiquido->text());
        // Without a callback nothing is applied and the dialog stays open.
        if (aplicarValorLiquido_ && aplicarValorLiquido_(digitado)) accept();
    } catch (const std::exception& e) {
        ui::erro(mensagemDe(e));
    }
}

void TFormDescontoNF::btnCancelarClick() { reject(); }
// Goes through the button, so a disabled button also blocks the shortcut.
void TFormDescontoNF::Confirmar1Click() { btnConfirmar->click(); }
void TFormDescontoNF::Cancelar1Click() { btnCancelar->click(); }
