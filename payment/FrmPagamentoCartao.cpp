/*
 * Takes card payments into the current payment (pagamentoComposto), undoes them at the terminal
 * and shows or edits their instalment due dates. The dialog fills its lists from the database,
 * then F2 books a card charged on a stand-alone terminal, while F3 and F7 run an exchange with a
 * TEF client. Those two share one course: validarTef checks the fields and locks the buttons, the
 * card tender does the exchange, and then either fecharAprovado closes the dialog or
 * habilitarBotoes unlocks it. The card tender holds the result, and the number of cards in it
 * before and after an exchange decides whether a card was taken. The free functions at the end
 * open the dialogs, cancel charged cards and run the same dialog outside a sale with a temporary
 * payment of its own.
 */
#include "payment/FrmPagamentoCartao.h"

#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "core/EscritaEmDuvida.h"
#include "core/TeclaEnter.h"
#include "payment/AdmTef.h"
#include "payment/ClassesPagamento.h"
#include "payment/EsperaTef.h"
#include "payment/FrmPagamento.h"
#include "payment/FrmPagamentoDinheiro.h"
#include "payment/TefArquivos.h"
#include "payment/TransacaoCartao.h"
#include "payment/VendaSemCartaoCobrado.h"
#include "platform/Excecao.h"
#include "platform/money/TextoDecimal.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "payment/ComprovanteTef.h"

#include <QAction>
#include <QCoreApplication>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

// Each constructor stores its own dialog here and the destructor clears the pointer, so both are
// null while no such dialog exists. Neither pointer owns its dialog.
TfrmPagamentoCartao* frmPagamentoCartao = nullptr;
TfrmComprovanteCartao* frmComprovanteCartao = nullptr;

// Defined in payment/FrmTefTela.cpp: the context of the open sale screen.
TContextoCartaoTela contextoCartaoDaTela();

namespace {

// A static inside a function is built on its first use, so a source can be installed whatever the
// order in which other globals are initialised. It starts empty, and while it is empty
// contextoCartao falls back to the context of the open sale screen.
TFonteContextoCartao& fonteInstalada() {
    static TFonteContextoCartao fonte;
    return fonte;
}

// Message boxes with the application's Enter-as-Tab off around them.
void caixa(const QString& texto, const QString& titulo, ui::Icone icone) {
    // The state found on entry is what gets restored. If a caller had already turned Enter-as-Tab
    // off, it stays off after the box instead of being switched on behind that caller's back.
    const bool ligado = processaMsgAtivo();
    NaoProcessaMsg();
    ui::mostrar({texto, titulo, icone, ui::Botoes::Ok, ui::Resposta::Ok});
    if (ligado) ProcessaMsg();
}
void atencao(const QString& texto) { caixa(texto, QStringLiteral("Atenção"), ui::Icone::Aviso); }

// Shown when the client refused without a message of its own.
const QString TRANSACAO_NAO_EFETUADA = QStringLiteral("Transação não efetuada!");

// The order matters: the list index chosen in cbxTipoPagamento also indexes CODIGOS_TIPO, so both
// must change together. Index 2, for example, is "Parc. Loja" and takes the code "11". The
// constructor also compares the text "Parc. Loja" literally to unlock the number of instalments.
const QStringList TIPOS_PAGAMENTO{QStringLiteral("Crédito Vencimento"), QStringLiteral("Débito"),
                                  QStringLiteral("Parc. Loja"), QStringLiteral("Parc. ADM")};
const char* const CODIGOS_TIPO[] = {"10", "20", "11", "12"};

// The amount field takes digits, the two separators and Backspace only.
void filtrarTeclaValorCartao(QChar& tecla) {
    // This looks at one key at a time and not at the shape of the number, so "60,0,0" can still be
    // typed. Such text is refused later, when lerValorNoCentavo finds no amount in it.
    if (tecla.isDigit() || tecla == QLatin1Char(',') || tecla == QLatin1Char('.') || tecla == QChar(8)) return;
    tecla = QChar();
}

// Fields count from 1. Administrators are listed as "name | code" and cards as "name | code |
// administrator", so field 2 is the code in both lists. A change in how the items are joined has
// to be matched here and in the callers.
QString campo(const QComboBox* combo, int n) { return pegaCampoDelimitado(combo->currentText(), QStringLiteral("|"), n); }

// The cards of the query (name, code, administrator) in the order the list
// shows them: the name in capitals, A to Z, compared here rather than by
// the engine's collation (SQLite's puts every capital before any small
// letter); the code decides a tie.
void preencherCartoesNaOrdemMostrada(db::Query& q, QComboBox* combo) {
    // `nome` is only the sort key, trimmed and in capitals. `texto` is what the list shows and
    // what campo() later takes apart, and it keeps the name as the query returned it.
    struct Linha {
        QString nome;
        int codigo;
        QString texto;
    };
    QList<Linha> linhas;
    q.open();
    for (; !q.eof(); q.next()) {
        const QString nome = q.campo(0).asString();
        linhas << Linha{nome.trimmed().toUpper(), q.campo(1).asInteger(),
                        QStringList{nome, q.campo(1).asString(), q.campo(2).asString()}.join(QStringLiteral(" | "))};
    }
    q.close();
    // Rows equal in both name and code keep the order in which the query delivered them, because
    // the sort is stable.
    std::stable_sort(linhas.begin(), linhas.end(), [](const Linha& a, const Linha& b) {
        if (const int c = QString::compare(a.nome, b.nome); c != 0) return c < 0;
        return a.codigo < b.codigo;
    });
    // The old items go only after the rows have been read and sorted. If the query throws, the
    // list still holds what it had before.
    combo->clear();
    for (const Linha& l : linhas) combo->addItem(l.texto);
}

QPushButton* botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setToolTip(dica);
    b->setFocusPolicy(Qt::NoFocus);   // out of the tab order
    // A push button inside a QDialog is auto-default unless told otherwise, and Enter could then
    // press it. In this dialog Enter moves between the fields.
    b->setAutoDefault(false);
    // Buttons start disabled. The constructor enables Cancel at once, while the others wait for
    // preencherCartoes or habilitarBotoes.
    b->setEnabled(false);
    return b;
}

}  // namespace

// The caller gets the previous source back and can reinstall it when done. Installing an empty
// source returns to the sale screen's context.
TFonteContextoCartao definirContextoCartao(TFonteContextoCartao fonte) {
    return std::exchange(fonteInstalada(), std::move(fonte));
}

// The source is asked anew on every call. A card dialog calls this once, when it is created, and
// keeps the answer in ctx_, so a source installed later does not affect a dialog already open.
TContextoCartaoTela contextoCartao() { return fonteInstalada() ? fonteInstalada()() : contextoCartaoDaTela(); }

// --- the dialog ---------------------------------------------------------------------------

TfrmPagamentoCartao::TfrmPagamentoCartao(QWidget* AOwner, bool abertoPeloMenu)
    : QDialog(AOwner), ctx_(contextoCartao()), abertoPeloMenu_(abertoPeloMenu) {
    frmPagamentoCartao = this;
    setObjectName(QStringLiteral("frmPagamentoCartao"));
    setWindowTitle(QStringLiteral("Pagamento com Cartão"));
    // With these flags the title bar has no close button. The dialog is left through its own
    // buttons and keys, which matters while a TEF client is being waited for and Cancel is
    // disabled.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The dialog frees itself once it has been closed, so whoever opens it must hold it in a
    // QPointer and not in a plain pointer.
    setAttribute(Qt::WA_DeleteOnClose);

    edtValor = new QLineEdit(QStringLiteral("0,00"), this);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cbxAdm = new QComboBox(this);
    cbxAdm->setObjectName(QStringLiteral("cbxAdm"));
    cbxAdm->setToolTip(QStringLiteral("Nome da administradora do cartão"));
    cbxCartao = new QComboBox(this);
    cbxCartao->setObjectName(QStringLiteral("cbxCartao"));
    cbxCartao->setToolTip(QStringLiteral("Nome da bandeira, código e Administradora."));
    cbxTipoPagamento = new QComboBox(this);
    cbxTipoPagamento->setObjectName(QStringLiteral("cbxTipoPagamento"));
    cbxTipoPagamento->addItems(TIPOS_PAGAMENTO);
    // No type is preselected, so the operator has to choose one. btnPOSClick refuses index -1,
    // which also keeps that value from indexing CODIGOS_TIPO.
    cbxTipoPagamento->setCurrentIndex(-1);
    cbxNumParcelas = new QComboBox(this);
    cbxNumParcelas->setObjectName(QStringLiteral("cbxNumParcelas"));
    for (int i = 1; i <= 20; ++i) cbxNumParcelas->addItem(QString::number(i));
    cbxNumParcelas->setCurrentIndex(0);
    // The count stays locked at 1 until "Parc. Loja" is chosen.
    cbxNumParcelas->setEnabled(false);
    lblMensagem = new QLabel(this);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));

    btnPOS = botao(this, "btnPOS", QStringLiteral("F2 POS"), QStringLiteral("Efetivar a venda com cartão atravéz de POS"));
    btnTEF = botao(this, "btnTEF", QStringLiteral("F3 TEF..."),
                   QStringLiteral("Efetivar o pagamento com cartão atravéz de TEF"));
    btnTefBanese = botao(this, "btnTefBanese", QStringLiteral("F7 TEF Banse"),
                         QStringLiteral("Apeas para quem tem o módulo TEF do Banese instalado separadamente."));
    btnCancelar = botao(this, "btnCancelar", QStringLiteral("F4 Cancelar"), QString());
    btnCancelar->setEnabled(true);

    auto* grade = new QGridLayout;
    grade->addWidget(new QLabel(QStringLiteral("Valor"), this), 0, 0);
    grade->addWidget(edtValor, 1, 0);
    grade->addWidget(new QLabel(QStringLiteral("Administradora|Cód."), this), 0, 1);
    grade->addWidget(cbxAdm, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("Bandeira|Cód.|Adm."), this), 2, 0, 1, 2);
    grade->addWidget(cbxCartao, 3, 0, 1, 2);
    grade->addWidget(new QLabel(QStringLiteral("Tipo de pagamento"), this), 4, 0);
    grade->addWidget(cbxTipoPagamento, 5, 0);
    grade->addWidget(new QLabel(QStringLiteral("Nº de parcelas"), this), 4, 1);
    grade->addWidget(cbxNumParcelas, 5, 1);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnPOS, btnTEF, btnTefBanese, btnCancelar}) botoes->addWidget(b);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(grade);
    principal->addWidget(lblMensagem);
    principal->addLayout(botoes);
    setTabOrder(edtValor, cbxAdm);
    setTabOrder(cbxAdm, cbxCartao);
    setTabOrder(cbxCartao, cbxTipoPagamento);
    setTabOrder(cbxTipoPagamento, cbxNumParcelas);

    ppmCartao = new QMenu(this);
    ConfirmarPOS1 = ppmCartao->addAction(QStringLiteral("Confirmar com POS"));
    ConfirmarPOS1->setShortcut(Qt::Key_F2);
    ConfirmarTEF1 = ppmCartao->addAction(QStringLiteral("Confirmar com TEF"));
    ConfirmarTEF1->setShortcut(Qt::Key_F3);
    ConfirmarBanese1 = ppmCartao->addAction(QStringLiteral("Confirmar com TEF Banese"));
    ConfirmarBanese1->setShortcut(Qt::Key_F7);
    Cancelar1 = ppmCartao->addAction(QStringLiteral("Cancelar"));
    Cancelar1->setShortcut(Qt::Key_F4);
    // A shortcut works only when its action belongs to a widget of the window. Adding the actions
    // to the dialog itself keeps F2, F3, F4 and F7 working while the context menu is closed.
    addActions({ConfirmarPOS1, ConfirmarTEF1, ConfirmarBanese1, Cancelar1});
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ppmCartao->popup(mapToGlobal(p)); });
    // A key presses its button only while the button is enabled.
    const auto ligar = [this](QAction* a, QPushButton* b) {
        connect(a, &QAction::triggered, this, [b] {
            if (b->isEnabled()) b->click();
        });
    };
    ligar(ConfirmarPOS1, btnPOS);
    ligar(ConfirmarTEF1, btnTEF);
    ligar(ConfirmarBanese1, btnTefBanese);
    ligar(Cancelar1, btnCancelar);
    connect(btnPOS, &QPushButton::clicked, this, &TfrmPagamentoCartao::btnPOSClick);
    connect(btnTEF, &QPushButton::clicked, this, &TfrmPagamentoCartao::btnTEFClick);
    connect(btnTefBanese, &QPushButton::clicked, this, &TfrmPagamentoCartao::btnTefBaneseClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // The key filter covers just the amount. The event filter installed on the five fields below
    // handles Enter in each of them and the moment the amount loses focus.
    instalarFiltroTecla(edtValor, filtrarTeclaValorCartao);
    for (QWidget* w : {static_cast<QWidget*>(edtValor), static_cast<QWidget*>(cbxAdm),
                       static_cast<QWidget*>(cbxCartao), static_cast<QWidget*>(cbxTipoPagamento),
                       static_cast<QWidget*>(cbxNumParcelas)})
        w->installEventFilter(this);

    // Administrators, first selected; then its cards.
    if (ctx_.conexao) {
        try {
            cbxAdm->clear();
            for (const TAdministradoraCartao& a : administradorasDoCartao(*ctx_.conexao))
                cbxAdm->addItem(a.nome + QStringLiteral(" | ") + QString::number(a.codigo));
            if (cbxAdm->count() > 0) cbxAdm->setCurrentIndex(0);
            // Selecting the first administrator in code does not emit `activated`, which fires
            // only on a choice by the user. The cards of that administrator therefore have to be
            // loaded explicitly.
            preencherCartoes();
        } catch (const std::exception& e) {
            caixa(QStringLiteral("Não foi possível ler as administradoras de cartão. Motivo: ") + mensagemDe(e),
                  QStringLiteral("Atenção"), ui::Icone::Erro);
        }
    }
    btnTefBanese->setEnabled(false);
    // Must come after the first preencherCartoes, which turns TEF on outside a sale. The button is
    // off when the dialog opens, and there it comes on when the operator picks an administrator,
    // because that loads the cards again.
    btnTEF->setEnabled(false);

    connect(cbxAdm, qOverload<int>(&QComboBox::activated), this, [this](int) {
        // The selection is dropped before reading. If the query fails, the previous
        // administrator's cards are still listed but none is selected, so F2 asks for a card
        // instead of booking one of the wrong administrator.
        cbxCartao->setCurrentIndex(-1);
        try {
            preencherCartoes();
        } catch (const std::exception& e) {
            caixa(QStringLiteral("Não foi possível ler os cartões. Motivo: ") + mensagemDe(e),
                  QStringLiteral("Atenção"), ui::Icone::Erro);
        }
    });
    connect(cbxTipoPagamento, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        // An index of -1 means that nothing is selected and has no text to compare.
        if (i < 0) return;
        if (cbxTipoPagamento->itemText(i) == QLatin1String("Parc. Loja")) {
            cbxNumParcelas->setEnabled(true);
            // Clearing the count forces a deliberate choice, since F2 refuses an empty one. Each
            // other type goes back to 1 and is locked, so a count chosen earlier, say 6, does not
            // survive a change of type.
            cbxNumParcelas->setCurrentIndex(-1);
        } else {
            cbxNumParcelas->setCurrentIndex(0);
            cbxNumParcelas->setEnabled(false);
        }
    });
    edtValor->setFocus();
}

TfrmPagamentoCartao::~TfrmPagamentoCartao() {
    // The pointer is cleared only if it still refers to this dialog. A dialog opened later may
    // have taken it over, and its entry must stay.
    if (frmPagamentoCartao == this) frmPagamentoCartao = nullptr;
}

// Reloads the cards for the administrator selected in cbxAdm and leaves none of them selected. It
// also enables the button that fits the context: POS in a sale, TEF outside one. A database error
// passes to the caller, which tells the operator.
void TfrmPagamentoCartao::preencherCartoes() {
    if (!ctx_.conexao) return;
    db::Conexao& c = *ctx_.conexao;
    const int adm = campo(cbxAdm, 2).toInt();
    db::Query q(c);
    if (ctx_.emVenda) {
        q.setSQL(QStringLiteral("Select cdPessoa From Cartao {NOLOCK}"));
        q.open();
        // This asks whether any card is registered at all, whatever its administrator. If there is
        // none, the method leaves before POS is enabled and before the list is touched.
        const bool vazio = q.eof();
        q.close();
        if (vazio) {
            caixa(QStringLiteral("Não existem cartões de crédito cadastrado no sistema"), QStringLiteral("Atenção"),
                  ui::Icone::Erro);
            return;
        }
        btnPOS->setEnabled(true);
        const QString filtro = btnTEF->isEnabled()
                                   ? QStringLiteral("Where (UPPER(RTRIM(COALESCE(P.dsAtivo, 'N'))) = 'S' or P.cdPessoa < 10) and A.cdPessoa = :ADM ")
                                   : QStringLiteral("Where UPPER(RTRIM(COALESCE(P.dsAtivo, 'N'))) = 'S' and A.cdPessoa = :ADM ");
        // The administrators come through a left join, but the filter appended at the end demands
        // A.cdPessoa = :ADM. Cards without an administrator, or with another one, therefore drop
        // out.
        q.setSQL(QStringLiteral("Select {MAIUSCULAS}(P.nmPessoa), P.cdPessoa, A.nmPessoa From Pessoa P {NOLOCK} "
                                "INNER JOIN Cartao C {NOLOCK} ON P.cdPessoa = C.cdPessoa "
                                "Left Join (Select W.cdPessoa, W.nmPessoa From Pessoa W {NOLOCK} Inner join admCartao "
                                "ADM ON W.cdPessoa = ADM.cdPessoa) A ON C.idADM = A.cdPessoa ") +
                 filtro);
    } else {
        // Here :ADM is part of the join condition and not of the Where, so it does not remove
        // cards. A card of another administrator stays in the list with the administrator part of
        // its text empty. The Where keeps the cards whose C.cdRede is above zero.
        q.setSQL(QStringLiteral(
            "Select {MAIUSCULAS}(P.nmPessoa), P.cdPessoa, A.nmPessoa From Pessoa P {NOLOCK} "
            "INNER JOIN Cartao C {NOLOCK} ON P.cdPessoa = C.cdPessoa "
            "Left Join (Select W.cdPessoa, W.nmPessoa From Pessoa W {NOLOCK} Inner join admCartao ADM "
            "ON W.cdPessoa = ADM.cdPessoa) A ON C.idADM = A.cdPessoa and A.cdPessoa = :ADM "
            "Where C.cdRede > 0 and (UPPER(RTRIM(COALESCE(P.dsAtivo, 'N'))) = 'S' or P.cdPessoa < 10)"));
        btnTEF->setEnabled(true);
    }
    // Both queries name the parameter ADM, so it is bound once for either branch.
    q.param(QStringLiteral("ADM"), adm);
    preencherCartoesNaOrdemMostrada(q, cbxCartao);
    cbxCartao->setCurrentIndex(-1);
}

// The amount still open in the payment, or zero when there is no current payment, so callers may
// compare with it without checking first.
Currency TfrmPagamentoCartao::restante() const {
    return pagamentoComposto ? pagamentoComposto->valorAPagar() : Currency();
}

bool TfrmPagamentoCartao::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        // Enter is handled here only while the application's own Enter-as-Tab is off. With both
        // active, one key press could move the focus twice.
        if (enter && tecla->modifiers() == Qt::NoModifier && !processaMsgAtivo()) {
            focusNextChild();
            return true;
        }
    } else if (evento->type() == QEvent::FocusOut && alvo == edtValor) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
        // Switching to another window or opening a popup does not count as leaving the field.
        // Without this test the message box that edtValorExit itself shows would take the focus
        // and trigger the same check again.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) edtValorExit();
    }
    return QDialog::eventFilter(alvo, evento);
}

void TfrmPagamentoCartao::keyPressEvent(QKeyEvent* evento) {
    // QDialog would close on Escape and press a default button on Enter, so both are swallowed
    // here. Escape gets its effect in keyReleaseEvent instead.
    if (evento->key() == Qt::Key_Escape || evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void TfrmPagamentoCartao::keyReleaseEvent(QKeyEvent* evento) {
    // Auto-repeat releases are ignored, so a held Escape counts once, when it is really let go.
    // Testing the Cancel button keeps Escape from closing the dialog during an exchange, when
    // validarTef has disabled that button.
    if (evento->key() == Qt::Key_Escape && !evento->isAutoRepeat() && btnCancelar->isEnabled()) {
        reject();
        return;
    }
    QDialog::keyReleaseEvent(evento);
}

void TfrmPagamentoCartao::edtValorExit() {
    // At the cent on the typed digits, once: what F2 POS, F3 and F7 then take.
    // A typo ("60,0,0") stays as typed, for F2, F3 and F7 to refuse.
    const QString texto = TfrmPagamentoDinheiro::duasCasas(edtValor->text());
    const std::optional<Currency> lido = TfrmPagamentoDinheiro::lerValorNoCentavo(texto);
    if (!lido) {
        edtValor->setText(texto);
        return;
    }
    const Currency valor = *lido;
    // The limit applies when the dialog was opened from the payment screen. With 50.00 left to pay
    // and 60.00 typed, the operator is told, the field becomes 50,00 and takes the focus back.
    // Opened from the menu, the dialog has no sale amount to compare with.
    if (!abertoPeloMenu_ && valor > restante()) {
        caixa(QStringLiteral("O valor do pagamento em cartão está maior que o montante a receber do cliente."),
              QStringLiteral("Atenção"), ui::Icone::Informacao);
        edtValor->setText(restante().formatar(2));
        edtValor->setFocus();
        return;
    }
    edtValor->setText(valor.formatar(2));
}

// Tells the operator what is wrong and puts the cursor where it can be corrected. A text field
// also has its content selected, so typing replaces it. It returns nothing, which lets the void
// click handlers end with `return recusar(...)`.
void TfrmPagamentoCartao::recusar(const QString& texto, QWidget* controle) {
    atencao(texto);
    controle->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(controle)) e->selectAll();
}

// Books a card without talking to any TEF client. The checks run in the order of the decisions
// they protect: first a payment must exist, then each list needs a selection, then the amount is
// checked, and only after that is a card built and added to the tender.
void TfrmPagamentoCartao::btnPOSClick() {
    if (!pagamentoComposto) return reject();
    if (cbxAdm->currentIndex() < 0) return recusar(QStringLiteral("Informe a administradora do cartão"), cbxAdm);
    if (cbxCartao->currentIndex() < 0) return recusar(QStringLiteral("Informe o cartão"), cbxCartao);
    if (cbxTipoPagamento->currentIndex() < 0)
        return recusar(QStringLiteral("Informe o tipo de pagamento"), cbxTipoPagamento);
    if (cbxNumParcelas->currentIndex() < 0)
        return recusar(QStringLiteral("Informe o número de parcelas"), cbxNumParcelas);
    // The amount keyed on the terminal apart from the till, which charges
    // centavos: at the cent on the typed digits, as leaving the field shows
    // it (F2 does not leave it).
    const std::optional<Currency> lido = TfrmPagamentoDinheiro::lerValorNoCentavo(edtValor->text());
    if (!lido) return recusar(QStringLiteral("Valor inválido!"), edtValor);
    const Currency valor = *lido;
    // Repeats the limit of edtValorExit, because F2 can be pressed while the cursor is still in
    // the amount and that check has not run.
    if (ctx_.emVenda && valor > restante()) {
        edtValor->setText(decimal::textoSemZeros(restante()));
        return recusar(QStringLiteral("O valor é maior que o que resta a pagar!"), edtValor);
    }
    if (valor < Currency()) {
        edtValor->setText(decimal::textoSemZeros(restante()));
        return recusar(QStringLiteral("O valor deve ser maior ou igual a zero"), edtValor);
    }
    // A zero amount closes the dialog as a cancel does, and no card is added. For other amounts
    // the check that follows refuses a split that cannot give each instalment a centavo, such as
    // 0.02 in 3 instalments.
    if (valor.eZero()) return reject();
    // Every receivable is at least a centavo, as every crediário instalment.
    if (const QString motivo = TPagamentoEmCrediario::motivoSemDivisao(valor, cbxNumParcelas->currentText().toInt());
        !motivo.isEmpty())
        return recusar(motivo, edtValor);

    // A card is selected by now, and preencherCartoes fills the card list only when there is a
    // connection, so the pointer is set at this point.
    db::Conexao& c = *ctx_.conexao;
    try {
        auto cartao = std::make_unique<TCartao>();
        // One reading of the clock serves both the transaction time and the base date of the
        // instalments, so the two cannot fall on different days around midnight.
        const QDateTime agora = pegaDataHoraBanco(c);
        const int tipo = cbxTipoPagamento->currentIndex();
        cartao->dataTransacao = agora;
        cartao->nomeCartaoSistema = campo(cbxCartao, 1);
        cartao->codigo = campo(cbxCartao, 2).toInt();
        cartao->valor = valor;
        cartao->TipoPagamentoSistema = cbxTipoPagamento->currentText();
        cartao->tipoTransacao = QLatin1String(CODIGOS_TIPO[tipo]);
        cartao->numeroParcelas = cbxNumParcelas->currentText().toInt();
        // Needs codigo and tipoTransacao, assigned above. The rate below needs the code, the type
        // text and the number of instalments, so these assignments must not be moved after the
        // look-ups.
        cartao->prazoCadastro = TCartao::getQtdDiasCadastro(c, cartao->codigo, cartao->tipoTransacao.toInt());
        cartao->taxaAdiministracao =
            TCartao::getTaxaAdministracao(c, cartao->codigo, cartao->TipoPagamentoSistema, cartao->numeroParcelas);
        cartao->gerarParcelas(cartao->numeroParcelas, agora.date());
        cartao->tpIntegra = 2;
        // Counted when it joins the list, never before.
        TPagamentoEmCartao& tender = *pagamentoComposto->cartao;
        // The database reads are behind us here, so a failure in them leaves the tender as it was.
        // The total and the list change together, since the payment screen shows both.
        tender.valor += cartao->valor;
        tender.cartoes.Add(std::move(cartao));
    } catch (const std::exception& e) {
        caixa(QStringLiteral("Não foi possível registrar o cartão. Motivo: ") + mensagemDe(e),
              QStringLiteral("Atenção"), ui::Icone::Erro);
        // The dialog stays open with its fields as they were, so the operator can try again or
        // cancel.
        return;
    }
    accept();
}

// Releases the buttons that validarTef locked, after an exchange that ended without a card. The
// constructor leaves F7 off and every call here passes true, so the Banese button becomes
// available after a first failed attempt.
void TfrmPagamentoCartao::habilitarBotoes(bool tefFalhou) {
    // POS stays for a sale; outside one a card keyed in after a stand-alone
    // terminal would be printed nowhere and kept nowhere.
    btnPOS->setEnabled(ctx_.emVenda);
    btnTEF->setEnabled(!ctx_.emVenda);
    btnTefBanese->setEnabled(tefFalhou);
    btnCancelar->setEnabled(true);
}

void TfrmPagamentoCartao::mostrarAoOperador(const QString& texto) {
    // Lets pending repaints and events run before the modal box opens, since the exchange may have
    // kept the event loop waiting.
    QCoreApplication::processEvents();
    atencao(texto);
}

void TfrmPagamentoCartao::dizerAprovacoesDesfeitas(TPagamentoEmCartao& tender) {
    // Taking the list out and leaving an empty one behind means that each notice is told once,
    // even if a later attempt uses the same tender.
    const QStringList desfeitas = std::exchange(tender.aprovacoesDesfeitas, {});
    if (!desfeitas.isEmpty()) mostrarAoOperador(desfeitas.join(QLatin1Char('\r')));
}

// Shows the approved card's instalments and type in the fields, taken from the last card of the
// tender, and closes. An exception in that display is swallowed on purpose: the card is already
// approved, and the dialog must still end as accepted.
void TfrmPagamentoCartao::fecharAprovado() {
    try {
        const TPagamentoEmCartao& tender = *pagamentoComposto->cartao;
        if (!tender.cartoes.isEmpty()) {
            const TCartao& novo = *tender.cartoes[tender.cartoes.Count() - 1];
            cbxNumParcelas->setCurrentText(QString::number(novo.parcelas.Count()));
            cbxTipoPagamento->setCurrentText(novo.TipoPagamentoSistema);
        }
    } catch (const std::exception&) {
    }
    accept();
}

// Returns the amount to charge, or nothing after telling the operator why. On success the four
// buttons are left disabled, so the caller must end in fecharAprovado or habilitarBotoes on every
// path; otherwise the dialog could not be used or left.
std::optional<Currency> TfrmPagamentoCartao::validarTef(bool exigirAdministradora) {
    if (!pagamentoComposto) {
        reject();
        return std::nullopt;
    }
    // Checked before anything is sent, because an approval without a printer would leave a charged
    // card with no way to print its voucher.
    if (ctx_.modeloImpressora.isEmpty()) {
        caixa(QStringLiteral("Não existe uma impressora de 48 colunas para impressão do comprovante TEF nesta máquina!"),
              QStringLiteral("Atenção"), ui::Icone::Erro);
        edtValor->setFocus();
        edtValor->selectAll();
        return std::nullopt;
    }
    // The terminal charges centavos: the card is asked, and booked, at the
    // cent on the typed digits, as leaving the field shows it (F3 and F7 do
    // not leave it).
    const std::optional<Currency> valor = TfrmPagamentoDinheiro::lerValorNoCentavo(edtValor->text());
    if (!valor) {
        recusar(QStringLiteral("Valor inválido!"), edtValor);
        return std::nullopt;
    }
    // Zero is refused here, whereas F2 treats it as a cancel.
    if (*valor <= Currency()) {
        edtValor->setText(decimal::textoSemZeros(restante()));
        recusar(QStringLiteral("O valor deve ser maior que zero"), edtValor);
        return std::nullopt;
    }
    // F3 asks for an administrator and F7 does not, which is what the two callers pass.
    if (exigirAdministradora && cbxAdm->currentIndex() < 0) {
        recusar(QStringLiteral("Informe a administradora do cartão"), cbxAdm);
        return std::nullopt;
    }
    // Nothing else may start while the client is waited for.
    for (QPushButton* b : {btnPOS, btnTEF, btnTefBanese, btnCancelar}) b->setEnabled(false);
    return valor;
}

// The steps are request, authorisation, confirmation and a last look at the number of cards. Each
// step that fails shows the client's message, or a general one when it is blank, and unlocks the
// buttons.
void TfrmPagamentoCartao::btnTEFClick() {
    const std::optional<Currency> valor = validarTef(true);
    if (!valor) return;
    TPagamentoEmCartao& tender = *pagamentoComposto->cartao;
    // Taken before the request so that both the check after confirmation and falhaNaTroca can tell
    // a new card from those already in the tender.
    const int antes = tender.cartoes.Count();
    try {
        QString id;
        const bool enviada = tender.requisitarTEF(ctx_.numeroDaNota, *valor, id);
        dizerAprovacoesDesfeitas(tender);
        if (!enviada) {
            mostrarAoOperador(tender.mensagemTef.isEmpty() ? tef::MENSAGEM_MODULO_INATIVO : tender.mensagemTef);
            habilitarBotoes(true);
            return;
        }
        QString op, cli;
        int linhas = 0;
        if (!tender.pagamentoAutorizado(id, op, cli, linhas, cbxNumParcelas->currentText().toInt())) {
            mostrarAoOperador(op.trimmed().isEmpty() ? TRANSACAO_NAO_EFETUADA : op);
            habilitarBotoes(true);
            return;
        }
        QString motivo;
        // A failed confirmation is only reported here and does not decide the outcome, since the
        // count below does. With 1 card before, a count of 2 closes the dialog as approved, and a
        // count back at 1 keeps it open.
        if (!tender.confirmarPagamento(&motivo) && !motivo.isEmpty()) mostrarAoOperador(motivo);
        // A card whose confirmation never reached the client left the
        // tender: nothing was paid, and the dialog stays.
        if (tender.cartoes.Count() == antes) {
            habilitarBotoes(true);
            return;
        }
        fecharAprovado();
    } catch (const std::exception& e) {
        falhaNaTroca(antes, mensagemDe(e));
    } catch (...) {
        falhaNaTroca(antes, QStringLiteral("erro desconhecido"));
    }
}

// Follows the course of btnTEFClick with two differences: the wait for the answer is a step of its
// own, and no separate confirmation follows. The selected card, its code and the payment type are
// handed over with the amount.
void TfrmPagamentoCartao::btnTefBaneseClick() {
    const std::optional<Currency> valor = validarTef(false);
    if (!valor) return;
    TPagamentoEmCartao& tender = *pagamentoComposto->cartao;
    const int antes = tender.cartoes.Count();
    try {
        QString id;
        const bool enviada = tender.requisitarTEFBanese(ctx_.numeroDaNota, *valor, id);
        dizerAprovacoesDesfeitas(tender);
        if (!enviada) {
            mostrarAoOperador(tender.mensagemTef.isEmpty() ? tef::MENSAGEM_MODULO_INATIVO : tender.mensagemTef);
            habilitarBotoes(true);
            return;
        }
        lblMensagem->setText(QStringLiteral("Aguarde, a resposta do TEF Banese..."));
        QString op, cli;
        int linhas = 0;
        const bool chegou = tender.chegouRespostaTEFBamese();
        // When no answer arrived the authorisation is not even asked for, as the `||` stops at the
        // first test. The message below keeps the cases apart: no answer, a refusal with a text of
        // its own, or a refusal without one.
        if (!chegou || !tender.pagamentoAutorizadoBanese(id, op, cli, linhas, cbxNumParcelas->currentText().toInt(),
                                                         campo(cbxCartao, 1), campo(cbxCartao, 2).toInt(),
                                                         cbxTipoPagamento->currentText(), *valor)) {
            lblMensagem->clear();
            mostrarAoOperador(!chegou ? MENSAGEM_TEF_SEM_RESPOSTA
                                      : op.trimmed().isEmpty() ? TRANSACAO_NAO_EFETUADA : op);
            habilitarBotoes(true);
            return;
        }
        fecharAprovado();
    } catch (const std::exception& e) {
        falhaNaTroca(antes, mensagemDe(e));
    } catch (...) {
        falhaNaTroca(antes, QStringLiteral("erro desconhecido"));
    }
}

// Decides by the card count how an interrupted exchange ends. If there were no cards before and
// there is one now, the failure came after the approval. Closing as approved keeps that card in
// the payment, while staying open would invite a second charge for the same amount.
void TfrmPagamentoCartao::falhaNaTroca(int cartoesAntes, const QString& motivo) {
    lblMensagem->clear();
    mostrarAoOperador(QStringLiteral("A operação com o TEF não foi concluída. Motivo: ") + motivo);
    // A card already in the tender was approved: the dialog closes, as after
    // any approval; otherwise the operator may try again or cancel.
    if (pagamentoComposto && pagamentoComposto->cartao->cartoes.Count() > cartoesAntes) {
        fecharAprovado();
        return;
    }
    habilitarBotoes(true);
}

// --- the voucher preview -----------------------------------------------------------------

TfrmComprovanteCartao::TfrmComprovanteCartao(QWidget* AOwner, const QString& nomeArquivoTexto) : QDialog(AOwner) {
    frmComprovanteCartao = this;
    setObjectName(QStringLiteral("frmComprovanteCartao"));
    setWindowTitle(QStringLiteral("Comprovante do pagamento"));
    mmComprovante = new QPlainTextEdit(this);
    mmComprovante->setObjectName(QStringLiteral("mmComprovante"));
    mmComprovante->setReadOnly(true);
    QFont fonte(QStringLiteral("Courier New"));
    fonte.setStyleHint(QFont::Monospace);
    mmComprovante->setFont(fonte);
    btnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    // Enter closes the preview, unlike in the card dialog, where Enter moves between fields.
    btnFechar->setDefault(true);
    auto* l = new QVBoxLayout(this);
    l->addWidget(mmComprovante);
    l->addWidget(btnFechar);
    // The preview can be opened without a parent, so closing has to free it as well. deleteLater
    // waits for the event loop, because the button being clicked belongs to the window that is
    // going away.
    connect(btnFechar, &QPushButton::clicked, this, [this] {
        close();
        deleteLater();
    });

    QStringList mantidas;
    // A file that cannot be read leaves the preview empty and raises nothing, so the cancellation
    // it accompanies goes on.
    if (!nomeArquivoTexto.isEmpty()) try {
        for (const QString& linha : tef::lerLinhas(tef::caminhoLocal(nomeArquivoTexto))) {
            // The first three characters of a line are its record code. Lines with other codes are
            // not shown.
            const QString campo = linha.left(3);
            if (campo != QLatin1String("029") && campo != QLatin1String("713") && campo != QLatin1String("715"))
                continue;
            // The text inside the quotes: the 40 characters after the opening one.
            QString texto = linha.mid(11, 40);
            // A full text of 40 characters ends before its closing quote, and the line is then at
            // least 52 long. In a shorter line the cut includes that quote: 029-001 = "ABC" has 15
            // characters, yields ABC" and loses the last one.
            if (linha.size() < 52 && texto.endsWith(QLatin1Char('"'))) texto.chop(1);
            mantidas << texto;
        }
    } catch (const std::exception&) {
    }
    mmComprovante->setPlainText(mantidas.join(QLatin1Char('\n')));
}

TfrmComprovanteCartao::~TfrmComprovanteCartao() {
    if (frmComprovanteCartao == this) frmComprovanteCartao = nullptr;
}

// --- the instalment due dates ---------------------------------------------------------------

TFrmAlteraVencCartao::TFrmAlteraVencCartao(QWidget* AOwner, int indiceCartao) : QDialog(AOwner), posicao(indiceCartao) {
    setObjectName(QStringLiteral("FrmAlteraVencCartao"));
    setWindowTitle(QStringLiteral("Consulta parcela(s) do cartão crédito."));
    // Read once, when the dialog opens. It governs both whether the dates can be edited and
    // whether btnAlterarClick writes them back.
    podeAlterar_ = contextoCartao().alteraVencimento;
    // The caller must have a payment open and pass the position of a card in its list.
    const TCartao& cartao = *pagamentoComposto->cartao->cartoes.Items(posicao);
    lblBandeira = new QLabel(QStringLiteral("Bandeira: ") + cartao.nomeRede, this);
    lblBandeira->setObjectName(QStringLiteral("lblBandeira"));
    sgParcelas = new QTableWidget(cartao.parcelas.Count(), 2, this);
    sgParcelas->setObjectName(QStringLiteral("sgParcelas"));
    sgParcelas->setHorizontalHeaderLabels({QStringLiteral("Parcela"), QStringLiteral("Vencimento")});
    sgParcelas->verticalHeader()->hide();
    // Row i shows instalment i, numbered from 1 for the operator. btnAlterarClick relies on that
    // match when it writes the dates back, so the table must not be sorted.
    for (int i = 0; i < cartao.parcelas.Count(); ++i) {
        auto* numero = new QTableWidgetItem(QString::number(i + 1));
        // Enabled but neither selectable nor editable: the number only labels the row.
        numero->setFlags(Qt::ItemIsEnabled);
        sgParcelas->setItem(i, 0, numero);
        auto* data = new QTableWidgetItem(cartao.parcelas[i]->dataVencimento.toString(QStringLiteral("dd/MM/yyyy")));
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (podeAlterar_) flags |= Qt::ItemIsEditable;
        data->setFlags(flags);
        sgParcelas->setItem(i, 1, data);
    }
    sgParcelas->setEditTriggers(podeAlterar_ ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    btnAlterar = new QPushButton(QStringLiteral("F2 &Alterar"), this);
    btnAlterar->setObjectName(QStringLiteral("btnAlterar"));
    btnAlterar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("F4 Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnAlterar);
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lblBandeira);
    l->addWidget(sgParcelas);
    l->addLayout(botoes);

    auto* menu = new QMenu(this);
    QAction* alterar = menu->addAction(QStringLiteral("Alterar"));
    alterar->setShortcut(Qt::Key_F2);
    QAction* cancelar = menu->addAction(QStringLiteral("Cancelar"));
    cancelar->setShortcut(Qt::Key_F4);
    addActions({alterar, cancelar});
    connect(alterar, &QAction::triggered, btnAlterar, &QPushButton::click);
    connect(cancelar, &QAction::triggered, btnCancelar, &QPushButton::click);
    connect(btnAlterar, &QPushButton::clicked, this, &TFrmAlteraVencCartao::btnAlterarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmAlteraVencCartao::btnAlterarClick() {
    // Without permission to change dates, F2 skips the writing and simply closes the dialog.
    if (podeAlterar_ && pagamentoComposto) {
        TCartao& cartao = *pagamentoComposto->cartao->cartoes.Items(posicao);
        // Bounded by both the rows and the instalments, in case the card has fewer instalments now
        // than when the table was filled.
        for (int i = 0; i < sgParcelas->rowCount() && i < cartao.parcelas.Count(); ++i) {
            const QTableWidgetItem* item = sgParcelas->item(i, 1);
            const QDate data = QDate::fromString(item ? item->text().trimmed() : QString(), QStringLiteral("dd/MM/yyyy"));
            // An empty cell, another format or an impossible day such as 31/02 all give an invalid
            // date. The dialog then stays open for the correction.
            if (!data.isValid()) {
                caixa(QStringLiteral("Você digitou uma data inválida para o vencimento do cartão"),
                      QStringLiteral("Erro"), ui::Icone::Erro);
                return;
            }
            cartao.parcelas[i]->dataVencimento = data;
        }
    }
    accept();
}

// --- the payment screen's card routines -------------------------------------------------------

void abrirPagamentoCartao(TfrmPagamento& tela, Currency valorInicial) {
    // exec() frees the dialog when it ends, because of WA_DeleteOnClose. The QPointer turns null
    // then, so the delete below acts only if the dialog still exists.
    QPointer<TfrmPagamentoCartao> dialogo = new TfrmPagamentoCartao(&tela);
    dialogo->edtValor->setText(valorInicial.formatar(2));
    // The suggested amount is selected, so typing replaces it and Enter accepts it. The result of
    // exec() is not read, because the outcome is whatever the tender holds afterwards.
    dialogo->edtValor->selectAll();
    dialogo->exec();
    if (dialogo) delete dialogo.data();
}

namespace {

// The operator and customer messages of an undo, then the preview is freed.
// The approvals of earlier requests the cancellation undid at the client
// before it went are told first.
void mostrarMensagensDesfazimento(TPagamentoEmCartao& tender, QString op, const QString& cli,
                                  QPointer<TfrmComprovanteCartao>& previa) {
    // The notices are taken out of the tender, as dizerAprovacoesDesfeitas does, so they do not
    // appear again. They are placed ahead of the message of this cancellation, in the same box.
    const QStringList desfeitas = std::exchange(tender.aprovacoesDesfeitas, {});
    if (!desfeitas.isEmpty())
        op = desfeitas.join(QLatin1Char('\r')) + (op.isEmpty() ? QString() : QLatin1Char('\r') + op);
    QCoreApplication::processEvents();
    const bool ligado = processaMsgAtivo();
    // Off for both boxes together and then back to the state found, as in caixa.
    NaoProcessaMsg();
    if (!op.isEmpty()) ui::mostrar({op, QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok});
    if (!cli.isEmpty()) ui::mostrar({cli, QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok});
    if (ligado) ProcessaMsg();
    // If the operator has already closed the preview and it is gone, the pointer is null and
    // deleting it does nothing.
    delete previa.data();
}

QPointer<TfrmComprovanteCartao> mostrarPrevia(const QString& arquivo) {
    QPointer<TfrmComprovanteCartao> previa = new TfrmComprovanteCartao(nullptr, arquivo);
    previa->show();
    // Draws the window right away instead of waiting for the event loop, as the caller goes
    // straight on to the terminal with the preview on screen.
    previa->repaint();
    return previa;
}

}  // namespace

// Shows the card's voucher, asks the right client to cancel, tells its messages and answers
// whether the card was cancelled. Without a payment, or with an index outside the list, it answers
// false and shows nothing.
bool desfazerCartaoNoTerminal(int indiceCartao, const TContextoAdmTef& adm, QString* motivo) {
    if (!pagamentoComposto) return false;
    TPagamentoEmCartao& tender = *pagamentoComposto->cartao;
    if (indiceCartao < 0 || indiceCartao >= tender.cartoes.Count()) return false;
    const TCartao& cartao = *tender.cartoes[indiceCartao];
    // The identification, amount and kind are copied because `cartao` refers to an entry of the
    // tender's list. Should the cancellation remove that entry, the copies stay valid and the
    // reference does not.
    const QString id = cartao.identificacao;
    const Currency valor = cartao.valor;
    const bool banese = cartao.cobradoNoModuloBanese();
    QPointer<TfrmComprovanteCartao> previa = mostrarPrevia(cartao.nomeArquivoRetorno);
    QString op, cli;
    bool cancelado = false;
    // A failure is told here, as the terminal's own messages are.
    try {
        // A card charged in the Banese module needs two steps: its administrative function must
        // succeed before the cancellation is looked up by identification and amount. If the first
        // step answers false, the card counts as not cancelled.
        if (!banese) {
            cancelado = tender.cancelarCartao(id, op, cli);
        } else if (funcoesAdmTefBanese(true, false, adm)) {
            cancelado = tender.cancelamentoAutorizadoBanese(id, valor);
        }
    } catch (const std::exception& e) {
        op = QStringLiteral("O cartão não foi cancelado. Motivo: ") + mensagemDe(e);
        cli.clear();
    }
    // Copied before the messages are shown. The caller gets the text of this cancellation alone,
    // without the notices of earlier approvals that mostrarMensagensDesfazimento puts in front of
    // its own copy.
    if (motivo) *motivo = op;
    mostrarMensagensDesfazimento(tender, op, cli, previa);
    return cancelado;
}

bool cancelarCartaoTef(TfrmPagamento& tela, int indiceCartao, const TContextoAdmTef& adm) {
    // The payment screen is not refreshed here, so that is left to the caller.
    Q_UNUSED(tela);
    return desfazerCartaoNoTerminal(indiceCartao, adm, nullptr);
}

void consultarParcelasCartao(TfrmPagamento& tela, int indiceCartao) {
    try {
        TFrmAlteraVencCartao dialogo(&tela, indiceCartao);
        dialogo.exec();
    } catch (const std::exception& e) {
        caixa(mensagemDe(e), QStringLiteral("Atenção"), ui::Icone::Erro);
    }
}

void cancelarCartoesTEF(const TContextoAdmTef& adm) {
    // The cards of the payment, wherever it is open: the sale's payment
    // screen, or the TEF module of the menu, which shows no screen. Each card
    // charged at a terminal is undone there (the TEF Dial client, or the
    // Banese module for a Banese card), as the sale's cancellation does.
    if (!pagamentoComposto) return;
    TPagamentoComposto& pagamento = *pagamentoComposto;
    // The lambda supplies the actual undo of one card and passes its reason back, so the result
    // can name the cards that stay charged.
    const TDesfazimentoCartoes r = desfazerCartoesCobrados(*pagamento.cartao, [&adm](int indice, QString& motivo) {
        return desfazerCartaoNoTerminal(indice, adm, &motivo);
    });
    // What was confirmed no longer adds up: the payment is confirmed again.
    if (!r.desfeitos.isEmpty()) pagamento.confirmado = false;
    // The screen is refreshed only when it exists and is visible. The cards come first, because
    // the Confirm button depends on the received amount they change.
    if (TfrmPagamento* tela = frmPagamento; tela && tela->isVisible()) {
        tela->mostrarCartoes();
        tela->tratarBotoes();
    }
    // Each card's own messages were shown on the way; a card still charged
    // is named once more, with what to do.
    if (!r.liberado())
        caixa(r.mensagem(QStringLiteral("O(s) cartão(ões) continua(m) cobrado(s): cancele-o(s) pela função "
                                        "administrativa do TEF.")),
              QStringLiteral("Atenção"), ui::Icone::Erro);
}

void executarModuloTef(QWidget* dono, db::Conexao* conexao, const TContextoComprovanteTef& comprovante) {
    // Replaces whatever payment was current, so this must not be called while a sale is being
    // paid.
    pagamentoComposto = std::make_unique<TPagamentoComposto>(conexao);
    // The module's payment never outlives it, whatever happens inside: a
    // payment left behind would refuse every later use as a sale in progress.
    struct Liberar {
        // Declared outside the try, so it runs after the catch block as well: the payment still
        // exists while the error box is shown and is gone when the function returns.
        ~Liberar() { pagamentoComposto.reset(); }
    } liberar;
    try {
        // A card confirmed here is kept beside the till until its voucher
        // prints: a stop between leaves it to the next start.
        const QString porImprimir = arquivoDePendencia(QString(), nomeArquivoComprovantesTefPorImprimir());
        // Set before the dialog opens, since the confirmation happens inside it and the tender
        // must know the file by then.
        pagamentoComposto->cartao->arquivoComprovantesPorImprimir = porImprimir;
        // The true marks the dialog as opened from the menu, so leaving the amount field does not
        // compare it with a remaining amount that this empty payment does not have.
        QPointer<TfrmPagamentoCartao> dialogo = new TfrmPagamentoCartao(dono, true);
        dialogo->exec();
        if (dialogo) delete dialogo.data();
        // An amount above zero means that a card was taken, while after a cancelled dialog there
        // is nothing to print.
        if (pagamentoComposto && pagamentoComposto->cartao->valor > Currency())
            imprimirComprovantesTEF(comprovante, *pagamentoComposto->cartao, false);
        // Reached only when printing raised no exception. If it did, the catch below skips this
        // line and the pending file remains.
        apagarPendencia(porImprimir);
    } catch (const std::exception& e) {
        caixa(mensagemDe(e), QStringLiteral("Atenção"), ui::Icone::Erro);
    }
}
