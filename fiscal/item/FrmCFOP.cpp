/*
 * Asks the operator for an item's CFOP in a modal-style selector and records the accepted answer
 * in the sale's CFOP list. Each use starts with preparar, which supplies the sale context; done
 * drops it again, and without it validation and confirmation do nothing. The typed code is checked
 * both when the edit loses focus and on confirming, through the same validation, with one shared
 * flag stopping the two from overlapping. A code passes only if the fiscal rules accept it and the
 * CFOP table holds it.
 */
#include "fiscal/item/FrmCFOP.h"

#include "core/Funcoes.h"
#include "fiscal/item/FuncoesFiscais.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "fiscal/item/ContextoItem.h"

#include <QAction>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormCFOP::TFormCFOP(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("FormCFOP"));
    setWindowTitle(QStringLiteral("Selecione um CFOP para este item"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont fonte(QStringLiteral("Tahoma"), 8);
    fonte.setBold(true);
    setFont(fonte);

    auto novoEdit = [this](const char* nome, bool leitura) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(leitura);
        // Display fields are skipped by Tab and by clicks, so focus stays with the CFOP edit, the
        // check box and the button.
        if (leitura) e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    EdtCodigo = novoEdit("EdtCodigo", true);
    edtDescricao = novoEdit("edtDescricao", true);
    edtCstIcms = novoEdit("edtCstIcms", true);
    edtCfop = novoEdit("edtCfop", false);
    edtCfop->setMaxLength(4);
    edtCfop->setToolTip(QStringLiteral("Digite um CFOP válido para este produto."));
    instalarFiltroTecla(edtCfop, filtrarTeclaNumero);
    edtCfop->installEventFilter(this);

    CheckBox1 = new QCheckBox(QStringLiteral("Repetir o CFOP para os demais itens do mesmo CST"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    CheckBox1->setToolTip(
        QStringLiteral("Quando selecionado, repetirá este CFOP para os demais produtos com o mesmo CST/CSOSN de Icms"));

    btnConfirmarC = new QPushButton(QStringLiteral("[F2] Confirmar"), this);
    btnConfirmarC->setObjectName(QStringLiteral("btnConfirmarC"));
    // QDialog would otherwise make this button the default, and Enter in the CFOP edit would press
    // it.
    btnConfirmarC->setAutoDefault(false);
    connect(btnConfirmarC, &QPushButton::clicked, this, &TFormCFOP::btnConfirmarCClick);

    Confirmar1 = new QAction(QStringLiteral("Confirmar"), this);
    Confirmar1->setShortcut(QKeySequence(Qt::Key_F2));
    Confirmar1->setShortcutContext(Qt::WindowShortcut);
    connect(Confirmar1, &QAction::triggered, this, &TFormCFOP::Confirmar1Click);
    addAction(Confirmar1);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* grade = new QGridLayout(this);
    grade->addWidget(new QLabel(QStringLiteral("Código"), this), 0, 0);
    grade->addWidget(EdtCodigo, 1, 0);
    grade->addWidget(new QLabel(QStringLiteral("Descrição"), this), 0, 1);
    grade->addWidget(edtDescricao, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("CST/CSOSN ICMS"), this), 2, 0);
    grade->addWidget(edtCstIcms, 3, 0);
    grade->addWidget(new QLabel(QStringLiteral("CFOP"), this), 2, 1);
    grade->addWidget(edtCfop, 3, 1);
    grade->addWidget(CheckBox1, 4, 0, 1, 2);
    grade->addWidget(btnConfirmarC, 5, 1, Qt::AlignRight);
}

// Leaves edtCfop and CheckBox1 as they were, so the previous answer is offered again. Call it
// before each opening, because done clears ctx_.
void TFormCFOP::preparar(TContextoItem& ctx, const QString& codigo, const QString& descricao, const QString& cst) {
    ctx_ = &ctx;
    EdtCodigo->setText(codigo);
    edtDescricao->setText(descricao);
    edtCstIcms->setText(cst);
    confirmado_ = false;
    edtCfop->setFocus();
}

QString TFormCFOP::cfopDigitado() const { return edtCfop->text(); }

bool TFormCFOP::validarCfopDigitado() {
    if (!ctx_) return false;
    TContextoItem& ctx = *ctx_;
    const QString cfop = edtCfop->text();
    const TOpcoesDocumento& o = ctx.opcoes;
    // With isNFC set this is false whatever the natureza: natureza 9 gives true for a non-NFC
    // document and false for an NFC one.
    const bool notaDeEntrada = !o.isNFC && (o.natureza == 1 || o.natureza == 9);
    GanchosValidacaoCFOP ganchos;
    ganchos.desligarEnterComoTab = [&ctx] { ctx.tela.desligarEnterComoTab(); };
    ganchos.ligarEnterComoTab = [&ctx] { ctx.tela.ligarEnterComoTab(); };
    QString mensagem;
    if (validarCFOP(cfop, notaDeEntrada, ctx.ufDestinatario(), mensagem, ctx.conexao, false,
                    ganchos)) {
        db::Query q(ctx.conexao);
        q.setSQL(QStringLiteral("Select cdCFOP,cdSubCFOP,dsCFOP,dsCFOP_Sai_na_Nota,CFP_flGeraDebitoCredito_ICMS "
                                "From CFOP {NOLOCK} Where cdCFOP = :CONSULTA"));
        q.param(QStringLiteral("CONSULTA"), cfop);
        q.open();
        if (!q.eof()) return true;
        {
            // The guard lives only in this inner block, so it ends once the message is closed and
            // before the edit is given focus.
            EnterComoTabDesligado gancho(ctx.tela);
            ui::mostrar({QStringLiteral("CFOP não existe!"), ctx.config.nomeDoAplicativo, ui::Icone::Nenhum,
                         ui::Botoes::Ok, ui::Resposta::Ok});
        }
        // An unregistered code stays selected for correction, whereas one refused by validarCFOP
        // is cleared below.
        edtCfop->selectAll();
        edtCfop->setFocus();
        return false;
    }
    {
        EnterComoTabDesligado gancho(ctx.tela);
        ui::aviso(mensagem, QStringLiteral("Aviso"));
    }
    edtCfop->clear();
    edtCfop->setFocus();
    return false;
}

// The result can be ignored because a failed validation has already told the operator and
// refocused the edit. An empty edit may be left freely.
void TFormCFOP::edtCfopExit() {
    if (validando_ || edtCfop->text().trimmed().isEmpty()) return;
    validando_ = true;
    try {
        validarCfopDigitado();
    } catch (...) {
        // If the flag stayed set after an exception, later exits and confirmations would return at
        // their first line.
        validando_ = false;
        throw;
    }
    validando_ = false;
}

void TFormCFOP::btnConfirmarCClick() {
    if (edtCfop->text().isEmpty() || validando_ || !ctx_) return;
    // Confirming with F2 does not leave the edit: the CFOP is checked here too.
    validando_ = true;
    bool valido = false;
    try {
        valido = validarCfopDigitado();
    } catch (...) {
        validando_ = false;
        throw;
    }
    validando_ = false;
    if (!valido) return;
    auto item = TCFOPItem::Novo();
    item->_CstIcms = edtCstIcms->text();
    item->_CFOP = edtCfop->text();
    item->_repetir = CheckBox1->isChecked();
    // The list takes ownership of the entry, so item must not be used after this call.
    garantirLista(ctx_->venda.listaDeCFOP).Add(std::move(item));
    confirmado_ = true;
    accept();
}

// Going through click() means F2 does nothing while the button is disabled.
void TFormCFOP::Confirmar1Click() { btnConfirmarC->click(); }

bool TFormCFOP::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == edtCfop && evento->type() == QEvent::FocusOut) {
        // A message box taking the window's focus is not the operator leaving the field.
        const auto razao = static_cast<QFocusEvent*>(evento)->reason();
        if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason) edtCfopExit();
    }
    // The event is passed on, so the edit still handles its own focus loss.
    return QDialog::eventFilter(alvo, evento);
}

void TFormCFOP::keyPressEvent(QKeyEvent* evento) {
    // The selector is left with F2 or its button only.
    if (evento->key() == Qt::Key_Escape) {
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

// Also reached when the window is asked to close; without a confirmation the call is swallowed and
// the selector stays open.
void TFormCFOP::reject() {
    if (confirmado_) QDialog::reject();
}

void TFormCFOP::done(int resultado) {
    // The base call comes first because it hides the dialog and emits its result signals, which
    // can still run handlers that need ctx_.
    QDialog::done(resultado);
    ctx_ = nullptr;  // the sale is only known while the selector is open
}
