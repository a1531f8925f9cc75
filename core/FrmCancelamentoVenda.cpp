/*
 * Gates an action of the sale screen behind a user name and password, then performs that action
 * through IContextoLiberacao. Enter in the password field goes from eventFilter to EdtSenhaEnter,
 * which maps the purpose to a permission code, has verificarSenha check it and runs the matching
 * branch; Esc goes to sair instead. The purpose is read from the sale screen when the key is
 * pressed, so vflagSenha must be set by then and must still hold. NaoProcessaMsg and ProcessaMsg
 * switch Enter-as-Tab off and on for the application, so each path that turns it off needs one
 * that restores it.
 */
#include "core/FrmCancelamentoVenda.h"

#include "core/DataModulo.h"
#include "core/FrmVerificarPermissao.h"
#include "core/Funcoes.h"
#include "core/LogEventos.h"
#include "core/Permissoes.h"
#include "core/Senha.h"
#include "core/TeclaEnter.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

TFrmCancelamentoVenda* FrmCancelamentoVenda = nullptr;

namespace {

// The server's time, "hh:mm:ss".
QString horaDoServidor(db::Conexao& conexao) {
    // The dialect supplies the SQL text, and whatever it returns must name its result column
    // "hora", because the value is read by that name.
    db::Query q(conexao);
    q.setSQL(conexao.dialeto().sqlHoraServidor());
    q.open();
    return q.campo(QStringLiteral("hora")).asString().trimmed();
}

// Expects a two-digit day and month and a four-digit year. Text in another form gives an invalid
// QDateTime rather than an exception. startOfDay yields midnight, or the first moment that exists
// on a day when a clock change skips midnight.
QDateTime dataDoTurno(const QString& dataServidor) {
    return QDate::fromString(dataServidor.trimmed(), QStringLiteral("dd/MM/yyyy")).startOfDay();
}

}  // namespace

// Keeps only a reference to principal, which must therefore outlive the dialog.
TFrmCancelamentoVenda::TFrmCancelamentoVenda(IContextoLiberacao& principal, QWidget* AOwner)
    : QDialog(AOwner), principal_(principal) {
    setObjectName(QStringLiteral("FrmCancelamentoVenda"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Senha"));
    // Tool-window border, no border icons.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    lblProposito = new QLabel(this);
    lblProposito->setObjectName(QStringLiteral("lblProposito"));
    QFont negrito = lblProposito->font();
    negrito.setBold(true);
    lblProposito->setFont(negrito);
    lblProposito->hide();
    lblUsuario = new QLabel(QStringLiteral("Usuário"), this);
    lblSenha = new QLabel(QStringLiteral("Senha"), this);
    cbbUsuario = new QComboBox(this);
    cbbUsuario->setObjectName(QStringLiteral("cbbUsuario"));
    EdtSenha = new QLineEdit(this);
    EdtSenha->setObjectName(QStringLiteral("EdtSenha"));
    prepararCamposDeSenha(cbbUsuario, EdtSenha, QStringLiteral("Selecione um usuário cadastrado no sistema"),
                          QStringLiteral("Digite a senha e press. ENTER, ou press. ESC para retornar"));
    instalarFiltroTecla(cbbUsuario, bloquearTeclaNumero);

    auto* grade = new QGridLayout(this);
    grade->addWidget(lblProposito, 0, 0);
    grade->addWidget(lblUsuario, 1, 0);
    grade->addWidget(cbbUsuario, 2, 0);
    grade->addWidget(lblSenha, 3, 0);
    grade->addWidget(EdtSenha, 4, 0);
    setTabOrder(cbbUsuario, EdtSenha);

    PopupMenu1 = new QMenu(this);
    Ajuda1 = PopupMenu1->addAction(QStringLiteral("Ajuda..."));
    Ajuda1->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(Ajuda1);
    connect(Ajuda1, &QAction::triggered, this, [] {
        // There is no help file on this platform.
        ui::mostrar({QStringLiteral("Rotina não disponível nesta versão."), QStringLiteral("Aviso"),
                     ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});
    });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });

    // Qt calls the most recently installed filter first, so this one sees events ahead of filters
    // placed earlier on the same objects.
    for (QObject* o : objetosDeTeclado(cbbUsuario, EdtSenha)) o->installEventFilter(this);

    preencherComboUsuarios(DModulo->Conexao, cbbUsuario, principal_.nomeUsuarioLogado());
    ProcessaMsg();
    // Published last: if filling the combo throws, the destructor does not run, and the global
    // must not be left pointing at a half-built dialog.
    FrmCancelamentoVenda = this;
}

TFrmCancelamentoVenda::~TFrmCancelamentoVenda() {
    // Deletion after a close can be deferred, so a newer dialog may already have registered
    // itself; its pointer must survive this destructor.
    if (FrmCancelamentoVenda == this) FrmCancelamentoVenda = nullptr;
}

// Purposes 1 and 3 share one permission. An empty result makes EdtSenhaEnter ignore Enter, so a
// new purpose needs an entry here as well as a branch there.
QString TFrmCancelamentoVenda::codigoDoProposito(int proposito) {
    switch (proposito) {
    case 0: return permissao::DESCONTO_DENTRO_DO_LIMITE;
    case 1:
    case 3: return permissao::CANCELAR_VENDA_OU_ITEM;
    case 5: return permissao::DESCONTO_ACIMA_DO_LIMITE;
    case 7: return permissao::PAGAMENTO_TRANSFERENCIA;
    case 11: return permissao::ALTERAR_PRECO_ITEM;
    case 12: return permissao::DESBLOQUEAR_COMANDA_CATRACA;
    default: return {};
    }
}

QString TFrmCancelamentoVenda::tituloDoProposito(int proposito, bool isNFC) {
    switch (proposito) {
    case 0: return QStringLiteral("Liberação de desconto DENTRO do limite permitido");
    case 1:
        return isNFC ? QStringLiteral("Liberação para Cancelamento da NFC-e")
                     : QStringLiteral("Liberação para Cancelamento da NF-e ou NFS-e");
    case 3: return QStringLiteral("Liberação para Cancelamento de item");
    case 5: return QStringLiteral("Liberação de desconto ACIMA do limite permitido");
    case 7: return QStringLiteral("Liberação para pagamento via transferência bancária");
    case 11: return QStringLiteral("Alteração do preço de venda do produto");
    case 12: return QStringLiteral("Liberar saída pela catraca");
    default: return QStringLiteral("Senha");
    }
}

void TFrmCancelamentoVenda::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Done at show time because a caption set after construction makes changeEvent resize the
    // dialog.
    centralizarNaTela(this);
}

void TFrmCancelamentoVenda::changeEvent(QEvent* evento) {
    QDialog::changeEvent(evento);
    // The constructor sets the title before it creates the label, and that already sends this
    // event; the null test covers that first call.
    if (evento->type() != QEvent::WindowTitleChange || !lblProposito) return;
    // The plain "Senha" says nothing the fields do not.
    const QString titulo = windowTitle();
    lblProposito->setText(titulo);
    lblProposito->setVisible(!titulo.isEmpty() && titulo != QLatin1String("Senha"));
    adjustSize();
}

// Closing the visible dialog, by close() or by reject(), passes through here, which makes this the
// one place that restores Enter-as-Tab for all of those exits.
void TFrmCancelamentoVenda::done(int resultado) {
    ProcessaMsg();
    QDialog::done(resultado);
}

bool TFrmCancelamentoVenda::eventFilter(QObject* alvo, QEvent* evento) {
    const bool naSenha = alvo == EdtSenha;
    switch (evento->type()) {
    case QEvent::FocusIn:
        if (naSenha) NaoProcessaMsg();
        // The user's name is selected on entry: a name typed replaces it.
        // The line edit settles its own selection after this event, so the
        // selection is shown a moment later, unless a key came first: then
        // that key selects it, and the name typed fast is never cut.
        if ((alvo == cbbUsuario || alvo == cbbUsuario->lineEdit()) &&
            static_cast<QFocusEvent*>(evento)->reason() != Qt::MouseFocusReason) {
            nomeASelecionar_ = true;
            // Queued with the dialog as context, so Qt drops the call if the dialog is destroyed
            // first.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!nomeASelecionar_) return;
                    nomeASelecionar_ = false;
                    cbbUsuario->lineEdit()->selectAll();
                },
                Qt::QueuedConnection);
        }
        break;
    case QEvent::FocusOut: {
        // Moving to another control brings Enter-as-Tab back; a message box
        // or a popup over the screen does not.
        const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
        if (naSenha && motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) ProcessaMsg();
        break;
    }
    case QEvent::KeyPress: {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (naSenha) NaoProcessaMsg();
        if (nomeASelecionar_ && (alvo == cbbUsuario || alvo == cbbUsuario->lineEdit())) {
            nomeASelecionar_ = false;
            // Say "Ma" is typed at once: "M" clears the flag and replaces the selected name, the
            // queued call then finds the flag clear, and "a" is appended. Keys without text, such
            // as the arrows, only cancel the pending selection.
            if (!static_cast<QKeyEvent*>(evento)->text().isEmpty()) cbbUsuario->lineEdit()->selectAll();
        }
        if (tecla == Qt::Key_Escape) {
            // Qt does not support exceptions leaving an event handler, and sair calls into the
            // sale screen, so errors are shown here.
            try {
                sair();
            } catch (const std::exception& e) {
                ui::erro(mensagemDe(e));
            }
            // Consumed so that QDialog's own Esc handling does not also reject the dialog.
            return true;
        }
        if (naSenha && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
            EdtSenhaEnter();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) return true;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(alvo, evento);
}

void TFrmCancelamentoVenda::focarSenha() {
    EdtSenha->selectAll();
    EdtSenha->setFocus();
    // The password field holds the focus: Enter must reach it.
    NaoProcessaMsg();
}

// The typed password is encoded before it is compared. On a grant the person code is stored before
// any action runs, because the log entries read it back through cdOperadorCancelamento. A denial
// leaves the dialog open for another try.
bool TFrmCancelamentoVenda::verificarSenha(const QString& codigo) {
    const TLiberacaoSupervisor r =
        verificarLiberacaoSupervisor(DModulo->Conexao, cbbUsuario->currentText(),
                                     codificarSenha(EdtSenha->text(), QStringLiteral("C")), codigo);
    if (r.concedida) {
        principal_.setCdOperadorCancelamento(r.cdPessoa);
        return true;
    }
    NaoProcessaMsg();
    ui::aviso(QStringLiteral("Acesso Negado"), QStringLiteral("Restrição de Acesso"));
    ProcessaMsg();
    focarSenha();
    return false;
}

void TFrmCancelamentoVenda::EdtSenhaEnter() {
    const int proposito = principal_.vflagSenha();
    const QString codigo = codigoDoProposito(proposito);
    // With purpose 4, for example, the code is empty and the method returns before the password is
    // checked, leaving the dialog open.
    if (codigo.isEmpty()) return;  // nothing to release
    try {
        if (!verificarSenha(codigo)) return;
        switch (proposito) {
        case 0:
        case 5:
            liberarDesconto(proposito);
            break;
        case 1:
            liberarCancelamento();
            break;
        case 3:
            close();
            principal_.perguntarQualItemExcluir();
            devolverFoco();
            break;
        case 7:
            // The one released action that does not finish with devolverFoco.
            close();
            principal_.pagarEmTransferencia();
            break;
        case 11:
            close();
            principal_.alterarPrecoUnitarioNFCe();
            devolverFoco();
            break;
        case 12:
            close();
            principal_.desbloquearcomanda();
            devolverFoco();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        // A failure during the check leaves the dialog open for a retry; one raised by an action
        // appears after the dialog has closed.
        ui::erro(mensagemDe(e));
    }
}

void TFrmCancelamentoVenda::liberarDesconto(int proposito) {
    // Closing hides the window but does not destroy the object at once, so principal_ is still
    // usable below.
    close();
    double percentual = 0;
    if (!principal_.isNFC()) {
        bool ok = false;
        percentual = textoParaFloat(principal_.textoDesconto(), &ok);
        // Thrown before anything is applied or logged; EdtSenhaEnter catches it and shows the
        // message.
        if (!ok) throw Excecao(QStringLiteral("'%1' não é um valor válido.").arg(principal_.textoDesconto()));
    }
    // Must precede the log entry, which records valorDesconto as it stands after the new
    // percentage.
    principal_.aplicarPercentualDesconto(percentual);
    // Held until the sale is stored.
    const QString limite = proposito == 0 ? QStringLiteral(" %, (DENTRO do limite)") : QStringLiteral(" %, (ACIMA do limite)");
    principal_.registroDeEventos().SalvarLogEventos(
        QStringLiteral("Deu um desconto de ") + formatarFloat(percentual, QStringLiteral("0.0000")) + limite,
        dataDoTurno(principal_.dataServidor()), horaDoServidor(DModulo->Conexao), QString(), QString(),
        principal_.valorDesconto(), principal_.cdOperadorCancelamento(), QStringLiteral("18"), false, true);
    devolverFoco();
}

void TFrmCancelamentoVenda::liberarCancelamento() {
    principal_.setLancamentoDeOS(false);
    close();
    if (!principal_.isNFC()) {
        // Logged before cancelarTela because the recipient and the product total are read from the
        // document still on screen.
        principal_.registroDeEventos().SalvarLogEventos(
            QStringLiteral("Cancelamento de NF-e (na tela), dest: ") + principal_.codigoDestinatario(),
            dataDoTurno(principal_.dataServidor()), horaDoServidor(DModulo->Conexao), QString(), QString(),
            principal_.valorTotalProdutos(), principal_.cdOperadorCancelamento(), QStringLiteral("9"), true, true);
        principal_.cancelarTela(2, false, false);
    } else {
        // The reset of the sale releases its comandas' pre-sales, once, after its cards are undone.
        principal_.cancelarTela(1, false, true);
    }
    devolverFoco();
}

void TFrmCancelamentoVenda::devolverFoco() {
    if (principal_.isNFC() && principal_.codigoVendaHabilitado()) {
        // Callers have already closed the dialog, so this repeat finds it hidden.
        close();
        principal_.focarCodigoVenda();
    } else {
        // Also reached on the NFC tab when its sale code field is disabled.
        principal_.focarCodigoNFe();
    }
}

// Giving up a discount resets it to zero and recalculates, except on the NFC tab with its code
// field enabled, where only the focus moves. Purposes 1 and 3 just return the focus, and the
// remaining ones do nothing beyond closing.
void TFrmCancelamentoVenda::sair() {
    const int proposito = principal_.vflagSenha();
    close();
    switch (proposito) {
    case 0:
    case 5:
        if (principal_.isNFC() && principal_.codigoVendaHabilitado()) {
            principal_.focarCodigoVenda();
        } else {
            principal_.setTextoDesconto(QStringLiteral("0,00"));
            principal_.aplicarPercentualDesconto(0);
            principal_.focarCodigoNFe();
        }
        break;
    case 1:
    case 3:
        devolverFoco();
        break;
    default:
        break;
    }
}
