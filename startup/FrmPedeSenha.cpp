/*
 * Builds the login window, checks for other running copies and turns Enter in the password field
 * into the start of the shift. The constructor creates the controls and then runs FormCreate,
 * which loads the company name and the user list, may run the instance guard and disables the sale
 * screen. After that, events drive the form: eventFilter catches Enter, EditSenhaKeyPress checks
 * both fields, and BitBtn1Click does the login. A cancel leaves through reject(), a refused copy
 * through encerrarPrograma and the replaceable end routine. DModulo is dereferenced without a
 * check, so it has to exist before the form does.
 */
#include "startup/FrmPedeSenha.h"

#include "core/InicioTurno.h"

#include "core/DataModulo.h"
#include "core/EtapasDaPartida.h"
#include "core/FrmAlteraSenha.h"
#include "core/ComparacaoCodigos.h"
#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "core/InicioTurno.h"
#include "core/InstanciaPrograma.h"
#include "core/TeclaEnter.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/ui/Mensagem.h"
#include "devices/FrmConfImpresNFCe.h"
#include "sale/screen/FrmPrincipal.h"
#include "platform/db/LinhaConfiguracao.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

#include <cstdlib>

TFrmPedeSenha* FrmPedeSenha = nullptr;

namespace {

// Holds the one end routine shared by definirEncerramentoPrograma and encerrarPrograma. Being a
// local static, it is built on first use, so it can be installed at any point of the start-up.
// Empty means that the process exits.
TEncerramentoPrograma& encerramentoInstalado() {
    static TEncerramentoPrograma encerrar;
    return encerrar;
}

// The background: a dark blue gradient with a lighter band behind the fields.
QPixmap fundo(QSize tamanho) {
    QPixmap figura(tamanho);
    QPainter p(&figura);
    QLinearGradient g(0, 0, 0, tamanho.height());
    g.setColorAt(0, QColor(10, 40, 110));
    g.setColorAt(1, QColor(0, 15, 50));
    p.fillRect(figura.rect(), g);
    // Alpha 25 of 255 keeps the gradient visible through the band. It covers y from 150 to 300,
    // which holds the field rows (178 and 218) and the buttons (260).
    p.fillRect(QRect(0, 150, tamanho.width(), 150), QColor(255, 255, 255, 25));
    return figura;
}

// The parent owns the label, so callers keep only a plain pointer. The colour goes in through the
// palette's WindowText role, the one a QLabel draws its text with.
QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto, const QRect& onde, const QColor& cor, int pontos,
               bool negrito = true) {
    auto* r = new QLabel(texto, pai);
    r->setObjectName(QString::fromLatin1(nome));
    r->setGeometry(onde);
    QFont f(QStringLiteral("Arial"), pontos);
    f.setBold(negrito);
    r->setFont(f);
    QPalette pal = r->palette();
    pal.setColor(QPalette::WindowText, cor);
    r->setPalette(pal);
    return r;
}

} // namespace

TEncerramentoPrograma definirEncerramentoPrograma(TEncerramentoPrograma encerrar) {
    // The move leaves the shared slot in an unspecified state, so the assignment that follows must
    // come before anything can call it.
    TEncerramentoPrograma anterior = std::move(encerramentoInstalado());
    encerramentoInstalado() = std::move(encerrar);
    return anterior;
}

TFrmPedeSenha::TFrmPedeSenha(QWidget* pai) : TFrmPedeSenha(nullptr, pai) {}

// A null register falls back to the program's own; a given one is only borrowed and must outlive
// the form.
TFrmPedeSenha::TFrmPedeSenha(TInstanciaPrograma* instancia, QWidget* pai)
    : QDialog(pai), instancia_(instancia ? instancia : &instanciaDoPrograma()) {
    FrmPedeSenha = this;
    montarTela();
    try {
        // An exception leaving the constructor would skip the destructor, and the global
        // FrmPedeSenha would keep pointing at a destroyed form. It is therefore caught here, which
        // also lets the login open after an error.
        FormCreate();
    } catch (const std::exception& e) {
        // As an error escaping a creation handler: shown, the form goes on.
        ui::mostrar({mensagemDe(e), QGuiApplication::applicationDisplayName(), ui::Icone::Erro, ui::Botoes::Ok,
                     ui::Resposta::Ok},
                    this);
    }
}

TFrmPedeSenha::~TFrmPedeSenha() {
    // Cleared only when it still points here: a form created later has already put itself in the
    // global.
    if (FrmPedeSenha == this) FrmPedeSenha = nullptr;
}

void TFrmPedeSenha::montarTela() {
    setObjectName(QStringLiteral("FrmPedeSenha"));
    setWindowTitle(QStringLiteral("Login de Acesso (Emissor 1.0)"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Needs a form created with new. exec() holds this attribute back while it runs and deletes
    // the form before returning the result, so the caller must not touch the pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(622, 363);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(rect());
    Image2->setScaledContents(true);
    Image2->setPixmap(fundo(size()));

    Label2 = rotulo(this, "Label2", QStringLiteral("KELV100"), QRect(0, 40, 622, 60), Qt::white, 36);
    Label2->setAlignment(Qt::AlignCenter);
    Label16 = rotulo(this, "Label16", QStringLiteral("Versão " KELV_VERSAO), QRect(460, 100, 140, 20), Qt::red, 10);
    LblNomeCliente = rotulo(this, "LblNomeCliente", QStringLiteral("Configuração"), QRect(20, 120, 440, 22),
                            Qt::white, 11);
    Label4 = rotulo(this, "Label4", QStringLiteral("Usuário:"), QRect(140, 180, 90, 22), Qt::white, 11);
    Label5 = rotulo(this, "Label5", QStringLiteral("Senha:"), QRect(140, 220, 90, 22), Qt::white, 11);

    editUsuario = new QComboBox(this);
    editUsuario->setObjectName(QStringLiteral("editUsuario"));
    editUsuario->setEditable(true);
    // The list holds only what the user query returned; a name typed and confirmed with Enter is
    // not added to it.
    editUsuario->setInsertPolicy(QComboBox::NoInsert);
    editUsuario->setMaxVisibleItems(10);
    editUsuario->setGeometry(235, 178, 220, 26);
    // Typed names in upper case.
    connect(editUsuario->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& texto) {
        const QString maiusculo = texto.toUpper();
        if (maiusculo == texto) return;
        QLineEdit* linha = editUsuario->lineEdit();
        // setText moves the cursor to the end, so its place is kept and put back; otherwise a
        // letter typed in the middle of a name would throw the cursor to the end.
        const int cursor = linha->cursorPosition();
        // Does not call this lambda again: textEdited is emitted for the user's typing, not for
        // setText.
        linha->setText(maiusculo);
        linha->setCursorPosition(cursor);
    });

    EditSenha = new QLineEdit(this);
    EditSenha->setObjectName(QStringLiteral("EditSenha"));
    EditSenha->setMaxLength(6);
    EditSenha->setEchoMode(QLineEdit::Password);
    EditSenha->setToolTip(QStringLiteral("Digite a senha de acesso e tecle Enter"));
    EditSenha->setGeometry(235, 218, 120, 26);
    // Enter and focus in this field are handled in eventFilter; without this call Enter would not
    // reach EditSenhaKeyPress.
    EditSenha->installEventFilter(this);

    EdtMensagem = rotulo(this, "EdtMensagem", QString(), QRect(20, 320, 582, 22), Qt::yellow, 10);
    EdtMensagem->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    LblAlterar = rotulo(this, "LblAlterar", QStringLiteral("Alterar Senha"), QRect(365, 222, 120, 20), Qt::white, 9,
                        false);
    QFont sublinhado = LblAlterar->font();
    sublinhado.setUnderline(true);
    LblAlterar->setFont(sublinhado);
    LblAlterar->setCursor(Qt::PointingHandCursor);
    LblAlterar->installEventFilter(this);

    BitBtn1 = new QPushButton(QStringLiteral("&Ok"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setToolTip(QStringLiteral("Confirma o usuário e a senha digitados"));
    BitBtn1->setGeometry(235, 260, 90, 28);
    // Keeps QDialog from picking this button for Enter by itself. The default mark is set when the
    // password field gets the focus and removed in FormActivate.
    BitBtn1->setAutoDefault(false);
    BitBtn1->setVisible(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

    BitBtn2 = new QPushButton(QStringLiteral("&Cancelar"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setToolTip(QStringLiteral("Retorna ao sistema operacional"));
    BitBtn2->setGeometry(335, 260, 90, 28);
    BitBtn2->setAutoDefault(false);
    BitBtn2->setFocusPolicy(Qt::NoFocus);
    BitBtn2->setVisible(false);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

    EdtMensagemX = new QLineEdit(this);
    EdtMensagemX->setObjectName(QStringLiteral("EdtMensagemX"));
    EdtMensagemX->setToolTip(QStringLiteral("Mensagem para o usuário"));
    EdtMensagemX->setFocusPolicy(Qt::NoFocus);
    EdtMensagemX->setVisible(false);
    EdtMensagemX->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    DefinirImpressora1 = PopupMenu1->addAction(QStringLiteral("Definir impressora 40 colunas..."));
    DefinirImpressora1->setObjectName(QStringLiteral("DefinirImpressora1"));
    connect(DefinirImpressora1, &QAction::triggered, this, [this] { DefinirImpressora1Click(); });
    Cancelar1 = PopupMenu1->addAction(QStringLiteral("Cancelar"));
    Cancelar1->setObjectName(QStringLiteral("Cancelar1"));
    Cancelar1->setShortcut(QKeySequence(Qt::Key_Escape));
    Cancelar1->setShortcutContext(Qt::WindowShortcut);
    // The action is added to the form as well, because one that lives only in a closed popup menu
    // does not answer its shortcut.
    addAction(Cancelar1);
    connect(Cancelar1, &QAction::triggered, this, [this] { Cancelar1Click(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the point in the form's coordinates, while popup() expects screen
    // coordinates.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& ponto) { PopupMenu1->popup(mapToGlobal(ponto)); });

    setTabOrder(editUsuario, EditSenha);
}

// --- handlers ------------------------------------------------------------------------------

void TFrmPedeSenha::FormCreate() {
    // What the form shows is read step by step: one that fails is told, and
    // never keeps the guard of running copies below from running.
    const QStringList falhas = executarEtapasDaPartida({
        {QStringLiteral("ler o nome da empresa"),
         [this] {
             db::Query q(DModulo->Conexao);
             q.setSQL(db::sqlConfiguracao(QStringLiteral("nmEmpresa")));
             q.open();
             LblNomeCliente->setText(q.campo(QStringLiteral("nmEmpresa")).asString());
             q.close();
         }},
        {QStringLiteral("ler a lista de usuários"),
         [this] {
             db::Query q(DModulo->Conexao);
             q.setSQL(QStringLiteral("select dsnome from senha {NOLOCK} order by dsnome "));
             preencherListaComConsulta(q, editUsuario);
         }},
    });
    // All failed steps are told in a single message, after both have been tried.
    if (!falhas.isEmpty())
        ui::mostrar({mensagemDasEtapasQueFalharam(falhas), QGuiApplication::applicationDisplayName(),
                     ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok},
                    this);

    // With a sale screen present, the guard runs only when its bloqueioDulm is set; without a sale
    // screen it always runs.
    if (!Principal || Principal->bloqueioDulm) guardaDeInstancias();
    // Reached with the flag set only when the installed end routine returned. The sale screen is
    // then left as it was.
    if (programaEncerrado_) return;

    // Stays disabled until concluirInicioTurno enables it, once the shift has been read and the
    // limit of shifts checked.
    if (Principal) Principal->setEnabled(false);
}

namespace {
const QString BANCO_DA_OUTRA_COPIA_DESCONHECIDO =
    QStringLiteral("Não foi possível identificar a base de dados do KELV100 que já está em execução. "
                   "Feche todas as instâncias do aplicativo e tente novamente.");
} // namespace

// Refuses this copy or records its database in the register. With 0 other copies it goes straight
// to the recording; with 1 the register must name that copy's database and it must differ from
// this one; with 2 this copy would be the third and is refused whatever its database.
void TFrmPedeSenha::guardaDeInstancias() {
    const int instancias = instancia_->contarInstanciasAbertas();
    if (instancias > 0) {
        // Every use is followed by a return, because encerrarPrograma comes back when an installed
        // routine returns, and the later checks must not run for a refused copy.
        const auto recusar = [this](const QString& texto) {
            ui::aviso(texto, QStringLiteral("Aviso"));
            encerrarPrograma();
        };
        // A missing register, or one whose other copy could not write its
        // name in it, does not say which database that copy uses.
        if (!QFileInfo(instancia_->caminhoIni()).isFile() || instancia_->bancoDeOutraCopiaDesconhecido()) {
            recusar(BANCO_DA_OUTRA_COPIA_DESCONHECIDO);
            return;
        }
        if (instancias == 2) {
            recusar(QStringLiteral("Não é possível abrir mais de dois KELV100 na mesma máquina."));
            return;
        }
        if (instancia_->bancoJaEmUso(
                pegaNomeBancoDados(DModulo->Conexao.stringConexao(), pastaInstalacao(), DModulo->Conexao.tempoDeComando()))) {
            recusar(QStringLiteral("Já existe um KELV100 aberto nessa maquina para esta base de dados."));
            return;
        }
    }
    // Starts as true so that an exception while recording counts as accepted: a register that
    // cannot be written does not block the login. Only an explicit false from registrarBancoEmUso
    // refuses the copy.
    bool registrado = true;
    try {
        registrado = instancia_->registrarBancoEmUso(
            instancias, pegaNomeBancoDados(DModulo->Conexao.stringConexao(), pastaInstalacao(), DModulo->Conexao.tempoDeComando()));
    } catch (...) {
        // Errors writing the register are ignored.
    }
    // A copy started at the same moment on this database registered first,
    // or could not write which database it uses.
    if (!registrado) {
        // The register is asked again to tell the two refusals apart: the other copy's database is
        // unknown, or it is the same as this one.
        ui::aviso(instancia_->bancoDeOutraCopiaDesconhecido()
                      ? BANCO_DA_OUTRA_COPIA_DESCONHECIDO
                      : QStringLiteral("Já existe um KELV100 aberto nessa maquina para esta base de dados."),
                  QStringLiteral("Aviso"));
        encerrarPrograma();
    }
}

void TFrmPedeSenha::encerrarPrograma() {
    // Set before the end routine is called, so that code which gets control back, such as
    // FormCreate, can see that the program has ended.
    programaEncerrado_ = true;
    // The refused copy gives its slot back at once.
    instancia_->liberar();
    // std::exit does not unwind the stack, so neither this form nor the callers' local objects are
    // destroyed. Whatever must be given back has to be released before this point, as the register
    // is.
    if (encerramentoInstalado())
        encerramentoInstalado()();
    else
        std::exit(0);
    // Only a replaced routine comes back here.
    done(QDialog::Rejected);
}

void TFrmPedeSenha::FormActivate() {
    editUsuario->setFocus();
    editUsuario->lineEdit()->selectAll();
    // BitBtn1Click counts the attempts and ends the program at the third refusal; a new showing of
    // the form starts again from zero.
    tentativas_ = 0;
    BitBtn1->setDefault(false);
}

void TFrmPedeSenha::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. It must not reset the attempt count or take the focus from the password.
    if (!evento->spontaneous()) FormActivate();
}

void TFrmPedeSenha::closeEvent(QCloseEvent* evento) { QDialog::closeEvent(evento); }

void TFrmPedeSenha::keyPressEvent(QKeyEvent* evento) {
    // Handles an Esc that arrives as a plain key press instead of through the shortcut of
    // Cancelar1, with the same result.
    if (evento->key() == Qt::Key_Escape) {
        Cancelar1Click();
        return;
    }
    QDialog::keyPressEvent(evento);
}

// Receives the events of EditSenha, EdtMensagemX and LblAlterar before those controls do.
// Returning true consumes the event; the rest goes on to the control.
bool TFrmPedeSenha::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == EditSenha) {
        if (evento->type() == QEvent::FocusIn) BitBtn1->setDefault(true);  // EditSenhaEnter
        if (evento->type() == QEvent::KeyPress) {
            const auto* tecla = static_cast<QKeyEvent*>(evento);
            if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
                // Exceptions must not travel through Qt's event dispatch, so whatever BitBtn1Click
                // lets out stops here. The form stays open for another try.
                try {
                    EditSenhaKeyPress(QChar(13));
                } catch (const std::exception& e) {
                    // An exception that escapes the handler: shown in the
                    // default error box, and the form stays as it is.
                    ui::mostrar({mensagemDe(e), QGuiApplication::applicationDisplayName(), ui::Icone::Erro,
                                 ui::Botoes::Ok, ui::Resposta::Ok},
                                this);
                }
                manterFocoAposEnter();
                // Consumed, so that the line edit and the dialog behind it do not handle the same
                // Enter a second time.
                return true;
            }
        }
    } else if (objeto == EdtMensagemX) {
        if (evento->type() == QEvent::FocusIn) EdtMensagem->setEnabled(false);
        if (evento->type() == QEvent::FocusOut) EdtMensagem->setEnabled(true);
    } else if (objeto == LblAlterar && evento->type() == QEvent::MouseButtonRelease) {
        // A QLabel has no click signal, so the release of a mouse button over it serves as the
        // click.
        LblAlterarClick();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFrmPedeSenha::manterFocoAposEnter() {
    // With Enter as Tab on, the Tab of this Enter is still waiting in the
    // queue and would move the focus the handler has just set (the password
    // after a refusal, the code field of the sale screen after the login).
    // The focus is set again after that Tab.
    if (!processaMsgAtivo()) return;
    // A guarded pointer, because the widget may be destroyed before the queued call runs; it then
    // reads as null.
    QPointer<QWidget> foco = QApplication::focusWidget();
    if (!foco) return;
    // A line edit drops its selection when Tab takes the focus away. The full selection made by
    // focarSenha after a refusal is therefore noted now and made again later.
    const bool tudoSelecionado = foco == EditSenha && !EditSenha->text().isEmpty() &&
                                 EditSenha->selectedText() == EditSenha->text();
    // Queued, so it runs after the events already waiting, that Tab among them; a direct
    // setFocus() here would be undone by it. The widget is also the call's context, so the call is
    // dropped if the widget is gone.
    QMetaObject::invokeMethod(
        foco.data(),
        [foco, tudoSelecionado] {
            if (!foco) return;
            foco->setFocus();
            if (auto* edit = qobject_cast<QLineEdit*>(foco.data()); edit && tudoSelecionado) edit->selectAll();
        },
        Qt::QueuedConnection);
}

void TFrmPedeSenha::EditSenhaKeyPress(QChar Key) {
    if (Key != QChar(13)) return;
    // The user is checked before the password, so with both empty only the user is asked for. The
    // text is not trimmed: a name made of blanks passes on to BitBtn1Click.
    if (editUsuario->currentText().isEmpty()) {
        // NaoProcessaMsg and ProcessaMsg enclose the message and must stay paired; a return
        // between them would leave the mode changed.
        NaoProcessaMsg();
        ui::aviso(QStringLiteral("Selecione o usuário!"));
        ProcessaMsg();
        editUsuario->setFocus();
        return;
    }
    if (EditSenha->text().isEmpty()) {
        NaoProcessaMsg();
        ui::aviso(QStringLiteral("Digite a senha!"));
        ProcessaMsg();
        EditSenha->setFocus();
        return;
    }
    BitBtn1Click();
}

void TFrmPedeSenha::Cancelar1Click() {
    // The program ends: the caller of exec() ends it on Rejected.
    reject();
}

void TFrmPedeSenha::LblAlterarClick() {
    // The dialog receives the two live controls, not copies of their texts. As a child of this
    // form it is freed with it at the latest.
    auto* forma = new TFormAlteraSenha(editUsuario->lineEdit(), EditSenha, this);
    forma->exec();
}

void TFrmPedeSenha::DefinirImpressora1Click() {
    // The printer and its settings belong to the sale screen, so without one there is nothing to
    // configure. PdvPosPrinter is dereferenced below and must be set.
    if (!Principal) return;
    TFormConfImpresNFCe::definirImpressora(this, *Principal->PdvPosPrinter, Principal->modeloImpressora,
                                           Principal->turno.portaDaImpressora, Principal->driveSpooler,
                                           QStringLiteral("KELV100"));
}

void TFrmPedeSenha::mostrarStatus(const QString& texto) {
    EdtMensagem->setText(texto);
    // The shift start runs inside one event handler, so a normal update would wait until it ends.
    // repaint() draws the text at once, before the slow step it announces.
    EdtMensagem->repaint();
}

void TFrmPedeSenha::focarSenha() {
    if (!EditSenha->isEnabled()) return;
    // With the refused password selected, the next character typed replaces it.
    EditSenha->selectAll();
    EditSenha->setFocus();
}

// --- methods the shift start uses ------------------------------------------------------------

QString TFrmPedeSenha::obterNumeroCaixa() {
    return numeroCaixaDaInstalacao(DModulo->Conexao, caminhoNaInstalacao(QStringLiteral("Quorvel.ini")));
}

void TFrmPedeSenha::carregarAliquotasInternas() {
    db::Query q(DModulo->Conexao);
    q.setSQL(QStringLiteral("Select dsUf, nrIcms, nrISS, Icms_Revenda From Estado {NOLOCK} "
                            "Where UPPER(RTRIM(dsUf)) = :ESTADO"));
    // The query trims and upper-cases the column, so the value must come in that same form or a
    // state written differently would find no row.
    q.param(QStringLiteral("ESTADO"), codigoParaComparar(Principal->vEstado));
    q.open();
    // eof() is tested before the field is read. Writing 0 when there is no row also clears a rate
    // left by an earlier login attempt.
    Principal->aliquotaInterna_ICMS = q.eof() ? 0 : q.campo(QStringLiteral("nrICMS")).asFloat();
    Principal->aliquotaInterna_ISS = q.eof() ? 0 : q.campo(QStringLiteral("nrISS")).asFloat();
    q.close();
}

QString TFrmPedeSenha::retornarAutorizadorNFe(const QString& codigoUF) {
    // BitBtn1Click passes p.cUF, filled by lerConfiguracao just before. "35" becomes 35 and gives
    // "SP"; "99" matches no case and gives an empty text. A text that is not a number throws, and
    // as concluirInicioTurno comes later, the shift does not start.
    switch (textoParaInteiro(codigoUF)) {
    case 11: case 12: case 14: case 16: case 17: case 25: case 27: case 28: case 33: case 42: case 53:
        return QStringLiteral("SVRS");
    case 15: case 21: case 22: case 24: case 32: return QStringLiteral("SVAN");
    case 13: return QStringLiteral("AM");
    case 23: return QStringLiteral("CE");
    case 26: return QStringLiteral("PE");
    case 29: return QStringLiteral("BA3");
    case 31: return QStringLiteral("MG");
    case 35: return QStringLiteral("SP");
    case 41: return QStringLiteral("PR");
    case 43: return QStringLiteral("RS");
    case 50: return QStringLiteral("MS");
    case 51: return QStringLiteral("MT");
    case 52: return QStringLiteral("GO");
    default: return {};
    }
}
