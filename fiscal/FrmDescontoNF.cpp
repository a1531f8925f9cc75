#include "fiscal/FrmDescontoNF.h"

#include "core/Funcoes.h"
#include "platform/Excecao.h"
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

// The typed value; the conversion error when the text is no number.
double lerNumero(const QString& texto) {
    bool ok = false;
    const double valor = textoParaFloat(texto, &ok);
    if (!ok) throw Excecao(QStringLiteral("'") + texto + QStringLiteral("' não é um valor de ponto flutuante válido"));
    return valor;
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
    if (FormDescontoNF == this) FormDescontoNF = nullptr;
}

bool TFormDescontoNF::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == edtValorLiquido && evento->type() == QEvent::FocusOut) edtValorLiquidoExit();
    return QDialog::eventFilter(alvo, evento);
}

void TFormDescontoNF::edtValorLiquidoKeyPress(QChar& Key) { filtrarTeclaDecimal(Key); }

void TFormDescontoNF::edtValorLiquidoExit() {
    edtValorLiquido->setText(formatarCampoNumerico(edtValorLiquido, 2, true));
}

bool TFormDescontoNF::valorLiquidoMaiorQueZero() { return lerNumero(edtValorLiquido->text()) > 0; }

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
        if (!validarValorLiquido()) return;
        const Currency digitado = Currency::deDouble(lerNumero(edtValorLiquido->text()));
        if (aplicarValorLiquido_ && aplicarValorLiquido_(digitado)) accept();
    } catch (const std::exception& e) {
        ui::erro(mensagemDe(e));
    }
}

void TFormDescontoNF::btnCancelarClick() { reject(); }
void TFormDescontoNF::Confirmar1Click() { btnConfirmar->click(); }
void TFormDescontoNF::Cancelar1Click() { btnCancelar->click(); }
