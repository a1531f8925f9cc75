/*
 * Two dialogs set the discount of a sale, or a surcharge when it is negative: one takes a
 * percentage, the other the new total. Both read the typed text as an exact Currency, check it
 * against what was received by card, ask before a surcharge, and then ask
 * verificarPermissaoDesconto. The result goes back through the valorDesconto reference given at
 * construction. The percentage dialog also changes the current payment, while the value dialog
 * only reads it. Permission questions go to the context that contextoDesconto() picks at the time
 * of the call.
 */
#include "payment/FrmDesconto.h"

#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "core/Permissoes.h"
#include "core/TeclaEnter.h"
#include "payment/ClassesPagamento.h"
#include "payment/FrmPagamento.h"
#include "payment/FrmPagamentoDinheiro.h"
#include "payment/TelaVendaPagamento.h"
#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The discount context while no sale screen is open: the company's limit
// from the data module, no supervisor release, every other question refused.
class ContextoDescontoSemTela : public IContextoDesconto {
public:
    double limiteDesconto() override { return retornarPorcentagemDesconto(DModulo->Conexao); }
    // possuiPermissao and codigoOperador have no value to return, so they rely on
    // recusarSemTelaDeVenda not coming back to them.
    bool possuiPermissao(const QString&) override { recusarSemTelaDeVenda(); }
    bool liberarPorSupervisor(const QString&, const QString&, int&) override { return false; }
    int codigoOperador() override { recusarSemTelaDeVenda(); }
    void registrarEvento(const QString&, int) override { recusarSemTelaDeVenda(); }
};

// Not owned: nothing here deletes it, so whoever installs a context must keep it alive until
// another one, or nullptr, takes its place.
IContextoDesconto* contextoDescontoInstalado = nullptr;

// Enter moves on (when the application's switch is off), Esc closes on release.
bool teclaDosDialogos(QDialog& dialogo, QEvent* evento) {
    // The result tells the event filters whether the key was used up; on false they hand the event
    // to QDialog.
    if (evento->type() != QEvent::KeyPress && evento->type() != QEvent::KeyRelease) return false;
    auto* tecla = static_cast<QKeyEvent*>(evento);
    if (evento->type() == QEvent::KeyPress) {
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        // Enter with a modifier, or while the switch is on, is left alone here.
        if (!enter || tecla->modifiers() != Qt::NoModifier || processaMsgAtivo()) return false;
        // A Tab key press moves the focus on.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // The Tab is delivered at once and, when the field has the focus, passes through this same
        // function again. It is not Enter, so it comes out as false and there is no loop.
        QCoreApplication::sendEvent(dialogo.focusWidget() ? dialogo.focusWidget() : &dialogo, &tab);
        return true;
    }
    // Closing on the press would send the release to the window that gets the focus next. Releases
    // made by auto-repeat while the key is held are ignored.
    if (tecla->key() != Qt::Key_Escape || tecla->isAutoRepeat()) return false;
    dialogo.reject();
    return true;
}

bool perguntaAcrescimo() {
    // The Enter switch is turned off while the question is shown and turned on again only if it
    // was on before. recusarValor does the same.
    const bool ligado = processaMsgAtivo();
    NaoProcessaMsg();
    const bool sim =
        ui::mostrar({QStringLiteral("Confirma a venda com acrescimo? Caso seja confirmado, os preços dos produtos "
                                    "deste lançamento serão aumentados.\n\nNão será possível o retorno aos preços "
                                    "originais de cada item."),
                     QStringLiteral("Aviso"), ui::Icone::Nenhum, ui::Botoes::SimNao, ui::Resposta::Nao}) ==
        ui::Resposta::Sim;
    if (ligado) ProcessaMsg();
    return sim;
}

void recusarValor(const QString& mensagem, QLineEdit* campo) {
    const bool ligado = processaMsgAtivo();
    NaoProcessaMsg();
    ui::mostrar({mensagem, QStringLiteral("Valor inválido"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok});
    if (ligado) ProcessaMsg();
    // The focus goes back to the field for a new try; the callers return right after this, so the
    // dialog stays open.
    campo->setFocus();
}

// The platform's conversion error of an unreadable number.
void erroDeConversao(const QString& texto) {
    ui::erro(QStringLiteral("'") + texto + QStringLiteral("' não é um valor de ponto flutuante válido"));
}

// F2 and F4 of a dialog as its popup menu's shortcuts.
void montarBotoes(QDialog* d, QMenu*& menu, QAction*& confirmar, QAction*& cancelar, QPushButton*& btnConfirmar,
                  QPushButton*& btnCancelar) {
    btnConfirmar = new QPushButton(QStringLiteral("F2 Confirmar"), d);
    // Neither button may be auto-default, because Enter serves to move the focus in these dialogs
    // and must not confirm a discount.
    btnConfirmar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("F4 Cancelar"), d);
    btnCancelar->setAutoDefault(false);
    menu = new QMenu(d);
    confirmar = menu->addAction(QStringLiteral("Confirmar"));
    confirmar->setShortcut(Qt::Key_F2);
    cancelar = menu->addAction(QStringLiteral("Cancelar"));
    cancelar->setShortcut(Qt::Key_F4);
    // The shortcuts work with the menu closed because the actions belong to the dialog too. They
    // click the buttons, so F2 and F4 run the same code as the mouse.
    d->addActions({confirmar, cancelar});
    QObject::connect(confirmar, &QAction::triggered, btnConfirmar, &QPushButton::click);
    QObject::connect(cancelar, &QAction::triggered, btnCancelar, &QPushButton::click);
}

}  // namespace

// Returns the previous context so that the caller can put it back afterwards; nullptr removes the
// installed one.
IContextoDesconto* definirContextoDesconto(IContextoDesconto* contexto) {
    IContextoDesconto* anterior = contextoDescontoInstalado;
    contextoDescontoInstalado = contexto;
    return anterior;
}

// An installed context wins over the open sale screen, and the fallback serves when there is
// neither. The choice is made again on each call, so a sale screen opened later is picked up.
IContextoDesconto& contextoDesconto() {
    if (contextoDescontoInstalado) return *contextoDescontoInstalado;
    if (ITelaVendaPagamento* tela = telaVendaPagamento()) return tela->contextoDesconto();
    static ContextoDescontoSemTela semTela;
    return semTela;
}

bool verificarPermissaoDesconto(double p, const QString& texto, TDialogoDesconto dialogo) {
    return verificarPermissaoDesconto(contextoDesconto(), p, texto, dialogo);
}

// --- the percentage dialog --------------------------------------------------------------

TfrmDescontoPercentual::TfrmDescontoPercentual(QWidget* AOwner, Currency valor, Currency& valorDesconto)
    : QDialog(AOwner), valor_(valor), valorDesconto_(valorDesconto) {
    setObjectName(QStringLiteral("frmDescontoPercentual"));
    setWindowTitle(QStringLiteral("DESCONTO EM %"));
    // There is no close button in this title bar, so the dialog is left through its buttons, their
    // shortcuts or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    lblDesconto = new QLabel(QStringLiteral("Desconto %"), this);
    edtDesconto = new QLineEdit(QStringLiteral("0,00"), this);
    edtDesconto->setObjectName(QStringLiteral("edtDesconto"));
    edtDesconto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    montarBotoes(this, ppmPagCredito, Confirmar1, Cancelar1, btnConfirmar, btnCancelar);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(lblDesconto);
    principal->addWidget(edtDesconto);
    principal->addLayout(botoes);

    connect(btnConfirmar, &QPushButton::clicked, this, &TfrmDescontoPercentual::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmDescontoPercentual::btnCancelarClick);

    instalarFiltroTecla(edtDesconto, filtrarTeclaDecimal);
    // Qt runs the filter installed last first, so the dialog sees Enter and Esc before any filter
    // put on the field earlier.
    edtDesconto->installEventFilter(this);
    // 10,05 of 1000,00 is 1,005 %, shown 1,01 (the double nearest 1,005
    // lies below the half).
    edtDesconto->setText(percentualDe(valorDesconto, valor).formatar(2));
    edtDesconto->selectAll();
}

bool TfrmDescontoPercentual::eventFilter(QObject* alvo, QEvent* evento) {
    return teclaDosDialogos(*this, evento) || QDialog::eventFilter(alvo, evento);
}

// Takes the presses that did not go through the field's filter, such as those made on a button.
// QDialog itself would reject on the press of Esc, while here the release does it.
void TfrmDescontoPercentual::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape || evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void TfrmDescontoPercentual::keyReleaseEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape && !evento->isAutoRepeat()) {
        reject();
        return;
    }
    QDialog::keyReleaseEvent(evento);
}

void TfrmDescontoPercentual::recusar(const QString& mensagem) { recusarValor(mensagem, edtDesconto); }

// Nothing is changed until the last check has passed. A refused value returns with the dialog
// still open and the payment as it was.
void TfrmDescontoPercentual::btnConfirmarClick() {
    TPagamentoComposto* pagamento = pagamentoComposto.get();
    if (!pagamento) return reject();
    const QString texto = edtDesconto->text();
    bool ok = false;
    // Only ok is used from this call. A text has to be accepted here and by lerValor as well.
    textoParaFloat(texto, &ok);
    // The percentage at four places on the typed digits, a tie away from
    // zero (3,33335 is 3,3334), never on the double nearest to them: it
    // prices the items, gives the discount and is what the limit and the
    // event read.
    const std::optional<Currency> lido = ok ? TfrmPagamentoDinheiro::lerValor(texto) : std::nullopt;
    if (!lido) return erroDeConversao(texto);
    const Currency digitado = *lido;
    // Compared after rounding to four places: 99,9999 passes, while 99,99995 has become 100,0000
    // and is refused.
    if (digitado >= Currency::deBruto(100 * Currency::ESCALA)) return recusar(QStringLiteral("O desconto deve ser menor que 100"));
    const double percentual = textoParaFloat(digitado.formatar(4));
    const bool soDinheiro = frmPagamento && frmPagamento->descontoSoDinheiro;
    // What was received by card cannot be discounted. With a total and a value of 100,00 and 60,00
    // on the card, the maximum is 40 %: 40 passes and 40,0001 is refused. A zero value is left out
    // because it would be the divisor, and a discount for cash only skips the check.
    if (pagamento->cartao->valor > Currency() && !soDinheiro && !pagamento->valor.eZero()) {
        const Currency maximo = percentualDe(pagamento->montante() - pagamento->cartao->valor, pagamento->valor);
        if (digitado > maximo)
            return recusar(QStringLiteral("Para desconto acima de ") + maximo.formatar(2) +
                           QStringLiteral("% será necessario cancelar o recebimento em cartão"));
    }
    // A negative percentage is a surcharge. Answering No leaves the dialog open with the typed
    // text, unlike the value dialog, which then closes without a discount.
    if (digitado < Currency() && !perguntaAcrescimo()) return;
    if (!verificarPermissaoDesconto(percentual, texto)) return;
    // From here on the payment changes, so a new check belongs above this line.
    pagamento->excluirFormasDePagamento(false);
    // Halves away from zero on the exact amount: 50 % of 2,01 is 1,01.
    valorDesconto_ = Currency::produtoArredondado(valor_, digitado, 100, 2);
    // Kept besides the amount because the rounded amount does not give it back: 1,01 of 2,01 is
    // 50,2488 %, not the 50 typed.
    pagamento->percentualDigitado = digitado;
    accept();
}

void TfrmDescontoPercentual::btnCancelarClick() {
    TPagamentoComposto* pagamento = pagamentoComposto.get();
    if (pagamento) {
        // The surcharge the items carry (the percentage typed), not the one
        // the rounded amount gives back (-5,49 of 109,72 is -5,0036 %).
        const Currency emVigor =
            frmPagamento ? frmPagamento->percentualNosItens()
                         : pagamento->getDescontoPorcentagem(contextoPagamento().valorProdutosNaoPodemTerDesconto());
        // Only a surcharge is undone by cancelling; a discount already in force stays as it is.
        if (emVigor < Currency()) {
            // voltarPrecos gets the rate without its sign: -5 % goes in as 5.
            if (frmPagamento) frmPagamento->voltarPrecos(-emVigor.paraDouble());
            // Written although the dialog ends rejected, so the caller's amount can change on a
            // cancel too.
            valorDesconto_ = Currency();
        }
    }
    reject();
}

// --- the value dialog ---------------------------------------------------------------------

TfrmDescontoEmValor::TfrmDescontoEmValor(QWidget* AOwner, Currency valor, Currency& valorDesconto, Currency valorItens)
    : QDialog(AOwner), valor_(valor), valorDesconto_(valorDesconto), valorTotalItens_(valorItens) {
    setObjectName(QStringLiteral("frmDescontoEmValor"));
    setWindowTitle(QStringLiteral("Alterar o total da venda em R$"));
    // Unlike the percentage dialog, this one has a close button, which ends in reject as QDialog
    // does by default.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    lblValorBruto = new QLabel(QStringLiteral("SubTotal"), this);
    edtValorBruto = new QLineEdit(valor.formatar(2), this);
    edtValorBruto->setObjectName(QStringLiteral("edtValorBruto"));
    edtValorBruto->setToolTip(QStringLiteral("Sub Total da venda"));
    edtValorBruto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Display only, but btnConfirmarClick reads the subtotal back from this text, so it must
    // remain a number that lerValor accepts.
    edtValorBruto->setEnabled(false);
    lblValorLiquido = new QLabel(QStringLiteral("Valor líquido"), this);
    // Starts from the total with the present discount taken off: 100,00 less 5,00 shows 95,00.
    edtValorLiquido = new QLineEdit((valor - valorDesconto).formatar(2), this);
    edtValorLiquido->setObjectName(QStringLiteral("edtValorLiquido"));
    edtValorLiquido->setToolTip(QStringLiteral(
        "Digite o valor do total da venda que o sistema vai fazer o cálculo do desconto para você."));
    edtValorLiquido->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    montarBotoes(this, ppmPagCredito, Confirmar1, Cancelar1, btnConfirmar, btnCancelar);
    connect(btnConfirmar, &QPushButton::clicked, this, &TfrmDescontoEmValor::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmDescontoEmValor::btnCancelarClick);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(lblValorBruto);
    principal->addWidget(edtValorBruto);
    principal->addWidget(lblValorLiquido);
    principal->addWidget(edtValorLiquido);
    principal->addLayout(botoes);

    instalarFiltroTecla(edtValorLiquido, filtrarTeclaDecimal);
    edtValorLiquido->installEventFilter(this);
    edtValorLiquido->setFocus();
    edtValorLiquido->selectAll();
}

bool TfrmDescontoEmValor::eventFilter(QObject* alvo, QEvent* evento) {
    return teclaDosDialogos(*this, evento) || QDialog::eventFilter(alvo, evento);
}

void TfrmDescontoEmValor::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape || evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void TfrmDescontoEmValor::keyReleaseEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape && !evento->isAutoRepeat()) {
        reject();
        return;
    }
    QDialog::keyReleaseEvent(evento);
}

void TfrmDescontoEmValor::recusar(const QString& mensagem) { recusarValor(mensagem, edtValorLiquido); }

// The typed figure is the total wanted and the discount is what is missing to reach it. Nothing in
// the payment is changed here; only the amount is handed back.
void TfrmDescontoEmValor::btnConfirmarClick() {
    const QString texto = edtValorLiquido->text();
    // The new total is the amount due, read once by the tenders' grammar:
    // what it refuses is no number, what it reads is the figure, rounded
    // once at the cent on the typed digits with halves away from zero
    // (31,995 is 32,00, 31,99495 is 31,99), never at four places first.
    // Every check below reads that figure; one that does not reach a centavo
    // (0,004) is no total.
    const std::optional<Currency> lido = TfrmPagamentoDinheiro::lerValorNoCentavo(texto);
    if (!lido) return erroDeConversao(texto);
    const Currency N = *lido;
    if (N <= Currency()) return recusar(QStringLiteral("O valor líquido deve ser maior que zero."));
    // The lines that take no discount (a promotion's) and the note's
    // expenses keep their value: only a total above them is reached by the
    // others.
    IContextoPagamento& ctx = contextoPagamento();
    // A part of the note the payment does not charge (the issuer's
    // freight) is not in the new total either.
    const Currency foraDoPagamento = pagamentoComposto ? pagamentoComposto->foraDoPagamento : Currency();
    // Floored at zero, since the part not charged may exceed the expenses: 10,00 less 15,00 counts
    // as 0,00. With a current payment this figure only chooses the wording of the refusal; without
    // one it also enters the minimum.
    const Currency acessorios = std::max(ctx.acessoriosDocumento() - foraDoPagamento, Currency());
    const Currency produtosSemDesconto = ctx.valorProdutosNaoPodemTerDesconto();
    const Currency semDesconto = pagamentoComposto
                                     ? pagamentoComposto->semDescontoNoPagamento(ctx.acessoriosDocumento(),
                                                                                 produtosSemDesconto)
                                     : produtosSemDesconto + acessorios;
    // The minimum itself is refused, as it would leave nothing for the other items: with 30,00
    // that takes no discount, 30,00 is refused and 30,01 goes on.
    if (semDesconto > Currency() && N <= semDesconto)
        return recusar(QStringLiteral("O valor líquido deve ser maior que R$ ") + semDesconto.formatar(2) +
                       (acessorios.eZero() ? QStringLiteral(", o valor dos produtos que não podem ter desconto.")
                                           : QStringLiteral(", o valor dos produtos que não podem ter desconto e "
                                                            "das despesas da nota.")));
    const Currency cartao = pagamentoComposto ? pagamentoComposto->cartao->valor : Currency();
    // A total equal to the card amount is accepted: with 50,00 on the card, 50,00 passes and 49,99
    // does not.
    if (cartao > Currency() && N < cartao)
        return recusar(QStringLiteral("Para valores abaixo de R$ ") + cartao.formatar(2) +
                       QStringLiteral(". Será necessário o cancelamento do recebimento em cartão."));

    // The base of the percentage is the subtotal as shown, at two places. A text that could not be
    // read would count as zero.
    const Currency B = TfrmPagamentoDinheiro::lerValor(edtValorBruto->text()).value_or(Currency());
    // The percentage checked against the limit is the one the release and
    // the event name.
    const Currency p = percentualDe(B - N, B);
    // The question depends on the total of the items, not on the subtotal shown. Answering No
    // closes the dialog as accepted with a discount of zero, so the caller sees a valid answer,
    // not a cancel.
    if (valorTotalItens_ < N && !perguntaAcrescimo()) {
        valorDesconto_ = Currency();
        accept();
        return;
    }
    // A subtotal of 200,00 brought to 190,00 is checked as 5 % and named "5,0000". A refusal
    // leaves the dialog open.
    if (!verificarPermissaoDesconto(p.paraDouble(), p.formatar(4), TDialogoDesconto::EmValor)) return;
    // Becomes negative when the new total is above the subtotal: 100,00 raised to 105,00 gives
    // -5,00, a surcharge.
    valorDesconto_ = valor_ - N;
    accept();
}

// Leaves valorDesconto_ untouched, so the discount that was in force before the dialog stays.
void TfrmDescontoEmValor::btnCancelarClick() { reject(); }
