/*
 * Takes the entries for money or cheques removed from the till, without storing anything itself.
 * btnConfirmarClick checks the kind, the amount and the justification, then asks an
 * IContextoSangria for the permission, for a supervisor's release when it is lacking, and for the
 * storing. That context is the one installed by definirContextoSangria, else the sale screen's,
 * else one that refuses every question. The fields are cleared after a stored withdrawal and kept
 * after a refusal, and the form stays open in both cases.
 */
#include "payment/FrmSangria.h"

#include "core/Funcoes.h"
#include "core/TeclaEnter.h"
#include "payment/FrmPagamentoDinheiro.h"
#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"
#include "payment/CaixaOperacoes.h"
#include "payment/TelaVendaPagamento.h"

#include <QAction>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFormSangria* FormSangria = nullptr;

namespace {

const QString PERMISSAO_SANGRIA = QStringLiteral("834");

// The context while no sale screen is open: every question refused.
class ContextoSangriaSemTela : public IContextoSangria {
public:
    // None of these overrides has a return after the call, so they rely on recusarSemTelaDeVenda
    // not coming back.
    bool possuiPermissao(const QString&, const QString&) override { recusarSemTelaDeVenda(); }
    bool liberarPorSupervisor(const QString&, const QString&, int&) override { recusarSemTelaDeVenda(); }
    QString codigoOperador() override { recusarSemTelaDeVenda(); }
    QString salvarSupSangAberturaCaixa(int, Currency, const QString&, const QString&, int) override {
        recusarSemTelaDeVenda();
    }
};

// Not owned: whoever installs a context keeps it alive until another call replaces it.
IContextoSangria* contextoSangriaInstalado = nullptr;

// Looked up at each confirmation rather than kept, so a sale screen opened or closed while the
// form is up is taken into account.
IContextoSangria& contextoSangria() {
    if (contextoSangriaInstalado) return *contextoSangriaInstalado;
    if (ITelaVendaPagamento* tela = telaVendaPagamento()) return tela->contextoSangria();
    static ContextoSangriaSemTela semTela;
    return semTela;
}

} // namespace

IContextoSangria* definirContextoSangria(IContextoSangria* contexto) {
    IContextoSangria* anterior = contextoSangriaInstalado;
    contextoSangriaInstalado = contexto;
    return anterior;
}

TFormSangria::TFormSangria(QWidget* AOwner) : TDialogoTender(AOwner, true) {
    // setWindowFlags replaces the flags set by the base class and hides a visible window, so it
    // belongs here, before the form is shown.
    setWindowFlags(Qt::Dialog);   // this one keeps its close box
    setObjectName(QStringLiteral("FormSangria"));
    setWindowTitle(QStringLiteral("Sangria do caixa"));

    rgSangria = new QGroupBox(QStringLiteral("Tipo da Sangria"), this);
    rbDinheiro = new QRadioButton(QStringLiteral("Dinheiro"), rgSangria);
    rbCheque = new QRadioButton(QStringLiteral("Cheque"), rgSangria);
    // The explicit group is what limpar needs to lift the exclusivity. Neither button starts
    // checked, so the operator has to choose.
    auto* grupo = new QButtonGroup(rgSangria);
    grupo->addButton(rbDinheiro, 0);
    grupo->addButton(rbCheque, 1);
    auto* tipos = new QHBoxLayout(rgSangria);
    tipos->addWidget(rbDinheiro);
    tipos->addWidget(rbCheque);
    EdtValor = new QLineEdit(QStringLiteral("0,00"), this);
    EdtValor->setObjectName(QStringLiteral("EdtValor"));
    // Ten characters hold amounts up to 9999999,99 written without thousands separators.
    EdtValor->setMaxLength(10);
    EdtValor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtJustificativa = new QLineEdit(this);
    edtJustificativa->setObjectName(QStringLiteral("edtJustificativa"));
    edtJustificativa->setMaxLength(50);
    // textEdited reports typing and not setText, so the handler does not call itself. setText
    // moves the cursor to the end; without restoring it, a letter inserted in the middle would
    // send the next one to the end.
    connect(edtJustificativa, &QLineEdit::textEdited, edtJustificativa, [this](const QString& t) {
        const int pos = edtJustificativa->cursorPosition();
        edtJustificativa->setText(t.toUpper());
        edtJustificativa->setCursorPosition(pos);
    });
    btnConfirmar = new QPushButton(QStringLiteral("[F2] Confirmar"), this);
    btnConfirmar->setToolTip(QStringLiteral("Confirmar a sangria"));
    btnConfirmar->setAutoDefault(false);
    btnSair = new QPushButton(QStringLiteral("[F4] Sair"), this);
    btnSair->setAutoDefault(false);

    auto* grade = new QGridLayout;
    grade->addWidget(rgSangria, 0, 0, 1, 2);
    grade->addWidget(new QLabel(QStringLiteral("Valor"), this), 1, 0);
    grade->addWidget(EdtValor, 2, 0);
    grade->addWidget(new QLabel(QStringLiteral("Justificativa"), this), 1, 1);
    grade->addWidget(edtJustificativa, 2, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnSair);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(grade);
    principal->addLayout(botoes);
    setTabOrder(rbDinheiro, rbCheque);
    setTabOrder(rbCheque, EdtValor);
    setTabOrder(EdtValor, edtJustificativa);
    setTabOrder(edtJustificativa, btnConfirmar);
    setTabOrder(btnConfirmar, btnSair);

    PopupMenu1 = new QMenu(this);
    c1 = PopupMenu1->addAction(QStringLiteral("Confirmar"));
    c1->setShortcut(Qt::Key_F2);
    Sair1 = PopupMenu1->addAction(QStringLiteral("Sair"));
    Sair1->setShortcut(Qt::Key_F4);
    addActions({c1, Sair1});
    connect(c1, &QAction::triggered, btnConfirmar, &QPushButton::click);
    connect(Sair1, &QAction::triggered, btnSair, &QPushButton::click);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { protegido([this] { btnConfirmarClick(); }); });
    connect(btnSair, &QPushButton::clicked, this, &TFormSangria::btnSairClick);

    instalarFiltroTecla(EdtValor, filtrarTeclaDecimal);
    acompanhar(EdtValor, [this] { EdtValor->setText(duasCasas(EdtValor->text())); });
    for (QWidget* w : {static_cast<QWidget*>(rbDinheiro), static_cast<QWidget*>(rbCheque),
                       static_cast<QWidget*>(edtJustificativa), static_cast<QWidget*>(btnConfirmar),
                       static_cast<QWidget*>(btnSair)})
        acompanhar(w);
    rbDinheiro->setAutoExclusive(true);
    EdtValor->setFocus();
}

TFormSangria::~TFormSangria() {
    if (FormSangria == this) FormSangria = nullptr;
}

// Reads the buttons, not the group ids; -1 covers the state at opening and after limpar.
int TFormSangria::tipoEscolhido() const {
    if (rbDinheiro->isChecked()) return SANGRIA_DINHEIRO;
    if (rbCheque->isChecked()) return SANGRIA_CHEQUE;
    return -1;
}

void TFormSangria::limpar() {
    // Radio buttons of one group cannot all be unchecked while exclusive.
    auto* grupo = rbDinheiro->group();
    if (grupo) grupo->setExclusive(false);
    rbDinheiro->setChecked(false);
    rbCheque->setChecked(false);
    // Exclusivity comes back after both are unchecked, or money and cheque could be chosen
    // together.
    if (grupo) grupo->setExclusive(true);
    EdtValor->setText(QStringLiteral("0,00"));
    edtJustificativa->clear();
}

void TFormSangria::btnConfirmarClick() {
    const int tipo = tipoEscolhido();
    // Money taken out of the drawer: at the cent, as the field shows it.
    const std::optional<Currency> lido = lerValorNoCentavo(EdtValor->text());
    if (tipo < 0) return atencao(QStringLiteral("Selecione o tipo da sangria, Dinheiro ou Cheque."));
    // A typo ("10,0,0") is no amount, not an amount of zero.
    if (!lido && !EdtValor->text().trimmed().isEmpty()) return atencao(QStringLiteral("Valor inválido!"));
    // An empty field gets here without a value, counts as zero and is refused by the next line.
    const Currency valor = lido.value_or(Currency());
    if (valor <= Currency()) return atencao(QStringLiteral("O valor da sangria deve ser maior que zero."));
    // An empty text means the justification is accepted; otherwise it is the message shown.
    if (const QString recusa = recusaDaJustificativa(edtJustificativa->text()); !recusa.isEmpty())
        return atencao(recusa);

    // Fetched after the field checks, so incomplete entries are reported first even without a sale
    // screen.
    IContextoSangria& ctx = contextoSangria();
    int quem = 0;
    bool liberado = true;
    // A supervisor is asked when the operator lacks the permission; with it, liberado stays true
    // and quem stays 0.
    if (!ctx.possuiPermissao(PERMISSAO_SANGRIA, QStringLiteral("V"))) {
        const QString titulo = tipo == SANGRIA_DINHEIRO ? QStringLiteral("Realizar sangria em dinheiro no caixa.")
                                                        : QStringLiteral("Realizar sangria em cheque no caixa.");
        liberado = ctx.liberarPorSupervisor(PERMISSAO_SANGRIA, titulo, quem);
    }
    if (!liberado) return;
    // A release by supervisor 27 passes on "27"; with quem at 0 the operator's own code is passed.
    const QString autorizou = quem != 0 ? QString::number(quem) : ctx.codigoOperador();
    const QString lancamento =
        ctx.salvarSupSangAberturaCaixa(CAIXA_SANGRIA, valor, autorizou, edtJustificativa->text(), tipo);
    if (!lancamento.isEmpty()) limpar();
}

// close() takes the same way out as the close box.
void TFormSangria::btnSairClick() { close(); }
