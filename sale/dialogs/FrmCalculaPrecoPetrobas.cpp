/*
 * Modal dialog that turns a typed total price with IPI into a unit price without it and, on
 * confirmation, puts that price in the main screen's price field. Quantity and IPI rate are copied
 * from the main screen at construction and are read-only here, so the total is the one input.
 * Leaving the total field and confirming run the same calculation, a free function that works on
 * the texts of the fields and throws on bad input; the dialog turns the exception into a message.
 */
#include "sale/dialogs/FrmCalculaPrecoPetrobas.h"

#include "core/Funcoes.h"
#include "platform/Excecao.h"
#include "platform/money/Currency.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ui/Mensagem.h"
#include "sale/screen/FrmPrincipal.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// A typed number read on its own digits (to the ten-thousandth); a text the
// exact reader does not take but that is still a number goes through the
// number reader. Empty when it is not a number.
std::optional<Currency> lerExato(const QString& texto) {
    // Tried first because a double cannot hold most decimal fractions exactly.
    if (const std::optional<QString> t = decimal::semMarcasBrasileiras(texto.trimmed()))
        if (const std::optional<Currency> c = Currency::deTexto(*t)) return c;
    bool ok = false;
    const double lido = textoParaFloat(texto, &ok);
    if (!ok) return std::nullopt;
    return Currency::deExtendedSeCouber(lido);
}

Currency lerNumeroObrigatorio(const QString& texto) {
    if (const std::optional<Currency> c = lerExato(texto)) return *c;
    throw Excecao(QStringLiteral("'%1' não é um valor numérico válido").arg(texto));
}

QLineEdit* campoInformativo(const QString& texto, const char* nome, QWidget* pai) {
    auto* edit = new QLineEdit(texto, pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    QPalette info = edit->palette();
    info.setColor(QPalette::Base, QColor(255, 255, 225));   // clInfoBk
    edit->setPalette(info);
    return edit;
}

} // namespace

QString calcularPrecoUnitarioSemIpi(const QString& quantidade, const QString& ipi, const QString& precoTotal) {
    // An unreadable rate counts as 0%, while an unreadable total or quantity throws. The total is
    // read first, so its message wins when both are bad.
    const Currency aliquota = lerExato(ipi).value_or(Currency());
    const Currency total = lerNumeroObrigatorio(precoTotal);
    const Currency q = lerNumeroObrigatorio(quantidade);
    // total / (1 + IPI / 100) / quantity = total x 100 / ((100 + IPI) x
    // quantity), on the exact decimal, rounded once to four places with
    // halves away from zero.
    const __int128 escala = Currency::ESCALA;
    // Both factors carry the scale, so the divisor carries it twice. The dividend carries it three
    // times, which leaves the quotient as a raw Currency value. With a scale of 10 000, a total of
    // 110,00, IPI 10 and quantity 2 give 1 100 000 x 10^10 / (1 100 000 x 20 000) = 500 000, that
    // is 50,0000.
    const __int128 divisor = (100 * escala + aliquota.bruto()) * static_cast<__int128>(q.bruto());
    // Zero when the quantity is 0 or the rate is -100.
    if (divisor == 0) throw Excecao(QStringLiteral("Divisão de ponto flutuante por zero"));
    // Needs 128 bits: multiplied by 10^10, a raw total overflows 64 bits from about 92 233,72
    // upwards.
    const __int128 dividendo = static_cast<__int128>(total.bruto()) * 100 * escala * escala;
    __int128 preco = dividendo / divisor;
    const __int128 resto = dividendo % divisor;
    // Integer division cuts towards zero and the remainder takes the dividend's sign, hence the
    // absolute values here and the step away from zero below. A total of 20 for quantity 3 without
    // IPI cuts to 6,6666 with two thirds left over, and becomes 6,6667.
    if ((resto < 0 ? -resto : resto) * 2 >= (divisor < 0 ? -divisor : divisor))
        preco += (dividendo < 0) != (divisor < 0) ? -1 : 1;
    // A small quantity under a large total: a price no amount holds.
    if (preco > static_cast<__int128>(INT64_MAX) || preco < -static_cast<__int128>(INT64_MAX))
        throw Excecao(Currency::mensagemForaDoLimite());
    return Currency::deBruto(static_cast<std::int64_t>(preco)).formatar(4);
}

TFrmCalculaPrecoPetrobas::TFrmCalculaPrecoPetrobas(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FrmCalculaPrecoPetrobas"));
    setWindowTitle(QStringLiteral("Calcula preço unitário"));
    setToolTip(QStringLiteral("Calcula preço unitário a partir do preço total com  IPI"));
    setModal(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, corFundoPrincipal());
    setPalette(fundo);
    setAutoFillBackground(true);

    EdtQtd = campoInformativo(QStringLiteral("1"), "EdtQtd", this);
    EdtQtd->setToolTip(QStringLiteral("Quantidade"));
    EdtIpi = campoInformativo(QStringLiteral("0,00"), "EdtIpi", this);
    EdtIpi->setToolTip(QStringLiteral("Alíquota do IPI"));
    EdtPrecoTotal = new QLineEdit(QStringLiteral("0,00"), this);
    EdtPrecoTotal->setObjectName(QStringLiteral("EdtPrecoTotal"));
    EdtPrecoTotal->setToolTip(QStringLiteral("Preço total com IPI"));
    // The field receives its own focus events, so the dialog sees the exit only through this
    // filter.
    EdtPrecoTotal->installEventFilter(this);
    EdtUnitario = campoInformativo(QStringLiteral("0,00"), "EdtUnitario", this);
    EdtUnitario->setToolTip(QStringLiteral("Preço unitário sem IPI"));

    BitBtn1 = new QPushButton(QStringLiteral("Con&firmar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Confirma os dados acima e retorna para tela anterior"));
    BitBtn2 = new QPushButton(QStringLiteral("&Cancelar"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setToolTip(QStringLiteral("Cancela os dados acima e retorna a tela anterior"));
    // Buttons in a QDialog are auto-default by nature, and Enter in the total field would
    // otherwise click one of them.
    for (QPushButton* botao : {BitBtn1, BitBtn2}) botao->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmCalculaPrecoPetrobas::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmCalculaPrecoPetrobas::BitBtn2Click);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Quantidade"), EdtQtd);
    campos->addRow(QStringLiteral("IPI ( % )"), EdtIpi);
    campos->addRow(QStringLiteral("Preço total"), EdtPrecoTotal);
    campos->addRow(QStringLiteral("Preço unitário"), EdtUnitario);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    auto* coluna = new QVBoxLayout(this);
    coluna->addLayout(campos);
    coluna->addLayout(botoes);
    setTabOrder(EdtPrecoTotal, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    // Giving focus to the dialog puts the cursor in the total, the one field that can be edited.
    setFocusProxy(EdtPrecoTotal);

    // Has to follow the creation of the fields, since it writes into them.
    FormCreate();
}

TFrmCalculaPrecoPetrobas::~TFrmCalculaPrecoPetrobas() = default;

void TFrmCalculaPrecoPetrobas::FormCreate() {
    // Without a main screen the starting texts stay: quantity 1 and IPI 0,00.
    if (!Principal) return;
    EdtQtd->setText(Principal->EdtQtd->text());
    EdtIpi->setText(Principal->EdtIpi->text());
}

// On failure the exception leaves before setText, so the unit price field keeps its previous text.
bool TFrmCalculaPrecoPetrobas::calcularPrecoUnitario() {
    try {
        EdtUnitario->setText(calcularPrecoUnitarioSemIpi(EdtQtd->text(), EdtIpi->text(), EdtPrecoTotal->text()));
        return true;
    } catch (const std::exception& e) {
        ui::erro(mensagemDe(e));
        return false;
    }
}

void TFrmCalculaPrecoPetrobas::EdtPrecoTotalExit() { calcularPrecoUnitario(); }

// Calculates again so that the price handed over matches the total as it now stands. If that
// fails, the dialog stays open and the text of the main screen's price field is unchanged.
void TFrmCalculaPrecoPetrobas::BitBtn1Click() {
    if (Principal) {
        Principal->EdtPreco->setFocus();
        Principal->EdtPreco->selectAll();
    }
    if (!calcularPrecoUnitario()) return;
    if (Principal) Principal->EdtPreco->setText(EdtUnitario->text());
    accept();
}

void TFrmCalculaPrecoPetrobas::BitBtn2Click() {
    // Cancelling also leaves the main screen's price field focused and selected, ready for typing,
    // but does not touch its text.
    if (Principal) {
        Principal->EdtPreco->setFocus();
        Principal->EdtPreco->selectAll();
    }
    reject();
}

bool TFrmCalculaPrecoPetrobas::eventFilter(QObject* objeto, QEvent* evento) {
    // Leaving the field for another control of the form (a message box or
    // another window taking the focus is no exit).
    if (objeto == EdtPrecoTotal && evento->type() == QEvent::FocusOut) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) EdtPrecoTotalExit();
    }
    // The event is passed on even after the calculation, so the line edit still does its own focus
    // handling.
    return QDialog::eventFilter(objeto, evento);
}
