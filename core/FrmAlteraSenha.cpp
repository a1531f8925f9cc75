/*
 * Lets a user replace a stored password after giving the current one. The constructor builds the
 * controls, fills the user list from the Senha table and connects the signals; typing a new
 * password redraws the strength bars. Saving checks the fields, encodes the three passwords, looks
 * the user up without a lock, and then again under a lock in the transaction that updates the row.
 * The commit goes through confirmarEscrita, so a lost answer is settled by the operation's key. On
 * closing, the form hands the user name back to the edit it was given.
 */
#include "core/FrmAlteraSenha.h"

#include "core/ComparacaoCodigos.h"
#include "core/DataModulo.h"
#include "core/EscritaEmDuvida.h"
#include "core/FuncoesConsulta.h"
#include "core/Permissoes.h"
#include "core/Senha.h"
#include "platform/Excecao.h"
#include "platform/db/OperacaoUnica.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kLarguraBarra = 60;
constexpr int kAlturaBarra = 8;

QPixmap barra(const QColor& cor, int partes) {
    QPixmap p(kLarguraBarra, kAlturaBarra);
    // A new pixmap has undefined content, so it is cleared even when no bar is drawn on it.
    p.fill(Qt::transparent);
    if (partes > 0) {
        QPainter pintor(&p);
        // partes counts thirds: 1 fills 20 of the 60 pixels, 2 fills 40 and 3 fills all 60.
        // Multiplying before dividing keeps the integer result exact.
        pintor.fillRect(0, 0, kLarguraBarra * partes / 3, kAlturaBarra, cor);
    }
    return p;
}

QPixmap fundo() {
    // Drawn at one fixed size; Image1 scales it to whatever size the form takes.
    QPixmap p(480, 360);
    QPainter pintor(&p);
    QLinearGradient g(0, 0, 0, p.height());
    g.setColorAt(0, QColor(0x1F, 0x4E, 0x79));
    g.setColorAt(1, QColor(0x9D, 0xC3, 0xE6));
    pintor.fillRect(p.rect(), g);
    return p;
}

// The rounded panel over the picture (painted: a style sheet on it would
// reach the password edits and undo their "*" mask).
class PainelArredondado : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter pintor(this);
        pintor.setRenderHint(QPainter::Antialiasing);
        pintor.setPen(QPen(QColor(0x1F, 0x4E, 0x79), 1));
        pintor.setBrush(QColor(0xF4, 0xF7, 0xFB));
        // Moving each edge in by half a pixel centres the one-pixel outline on the pixels; on the
        // bare rectangle, half of the line would fall outside the widget.
        pintor.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
};

// A label that is never shown and only holds a pixmap, which EdtNovaChange copies to a visible
// one. The parent widget owns it.
QLabel* figuraOculta(QWidget* pai, const QPixmap& p) {
    auto* l = new QLabel(pai);
    l->setPixmap(p);
    l->hide();
    return l;
}

QLineEdit* campoDeSenha(QWidget* pai, const QString& nome, const QString& dica) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setEchoMode(QLineEdit::Password);
    // Character 42 is the asterisk.
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    e->setMaxLength(TAMANHO_SENHA_CODIFICADA);
    e->setToolTip(dica);
    return e;
}

// The user's row for the typed current password: the name and the password
// exactly as stored, so the update finds that row on every engine.
struct UsuarioGravado {
    bool encontrado = false;
    QString dsNome;
    QString dsSenha;
};

// The typed password is compared here, as the login compares it: no
// password is sent to the server to be compared (the server may log the
// statements it runs, and the stored form is reversible). `bloquear` reads
// the row under a lock held to the end of the caller's transaction.
UsuarioGravado procurarUsuario(db::Conexao& conexao, const QString& usuario, const QString& senhaCodificada,
                               bool bloquear = false) {
    UsuarioGravado u;
    // The typed name can match more than one stored name; all of them go into the query and the
    // password decides which row is meant.
    const QStringList nomes = nomesGravadosDoUsuario(conexao, QStringLiteral("Senha"), usuario);
    // With no name there is nothing to put in the condition, so the query is not run.
    if (nomes.isEmpty()) return u;
    const QString onde = emNomesGravados(QStringLiteral("S.dsNome"), QStringLiteral("DSNOME"), nomes);
    db::Query q(conexao);
    q.setSQL(bloquear ? QString(QStringLiteral("SELECT S.dsNome, S.dsSenha FROM Senha S {UPDLOCK} WHERE ") + onde +
                                QStringLiteral(" {FOR_UPDATE}"))
                      : QString(QStringLiteral("SELECT S.dsNome, S.dsSenha FROM Senha S {NOLOCK} WHERE ") + onde));
    vincularNomesGravados(q, QStringLiteral("DSNOME"), nomes);
    q.open();
    for (; !q.eof(); q.next()) {
        // The NULL flag travels beside the text, because the text alone may not tell a missing
        // password from an empty one.
        const db::Campo senha = q.campo(QStringLiteral("dsSenha"));
        if (!senhaConfere(senha.asString(), senhaCodificada, senha.isNull())) continue;
        u.encontrado = true;
        u.dsNome = q.campo(QStringLiteral("dsNome")).asString();
        u.dsSenha = senha.asString();
        break;
    }
    q.close();
    return u;
}

}  // namespace

// Up to 4 characters is Fraca whatever they are. From 5 on, "abcde" and "12345" are Media, and
// "abcd1" is Forte because it mixes digits with something else; letters, blanks and signs all
// count as something else.
TForcaSenha forcaDaSenha(const QString& senha) {
    if (senha.isEmpty()) return TForcaSenha::Vazia;
    if (senha.size() <= 4) return TForcaSenha::Fraca;
    bool digito = false, outro = false;
    for (const QChar c : senha) {
        if (c >= u'0' && c <= u'9')
            digito = true;
        else
            outro = true;
    }
    return digito && outro ? TForcaSenha::Forte : TForcaSenha::Media;
}

QString textoDaForca(TForcaSenha forca) {
    switch (forca) {
    case TForcaSenha::Fraca: return QStringLiteral("Fraca");
    case TForcaSenha::Media: return QStringLiteral("Média");
    case TForcaSenha::Forte: return QStringLiteral("Forte");
    // An empty password shows no word at all, so it leaves the switch for the empty text below.
    case TForcaSenha::Vazia: break;
    }
    return {};
}

// DModulo is used only when no connection is passed, and must exist by then. Either edit may be
// null, as both are tested before use.
TFormAlteraSenha::TFormAlteraSenha(QLineEdit* editUsuario, QLineEdit* EditSenha, QWidget* AOwner,
                                   db::Conexao* conexao)
    : QDialog(AOwner), conexao_(conexao ? *conexao : DModulo->Conexao), editUsuario_(editUsuario),
      EditSenha_(EditSenha) {
    setObjectName(QStringLiteral("FormAlteraSenha"));
    // close() also deletes the form, so it has to be created with new and not on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Alterar Senha"));
    // A frameless window has no close button, so the Sair action below, by ESC or the context
    // menu, offers the way out.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    // The picture fills the form; the rounded panel stands over it.
    Image1 = new QLabel(this);
    Image1->setPixmap(fundo());
    Image1->setScaledContents(true);
    auto* camadas = new QGridLayout(this);
    camadas->setContentsMargins(0, 0, 0, 0);
    camadas->addWidget(Image1, 0, 0);
    pnlFundo = new PainelArredondado(this);
    pnlFundo->setObjectName(QStringLiteral("pnlFundo"));
    // The panel goes into the same cell as the picture, so the layout lays one over the other
    // instead of side by side.
    camadas->addWidget(pnlFundo, 0, 0);
    camadas->setAlignment(pnlFundo, Qt::AlignCenter);
    pnlFundo->raise();

    lblTitulo = new QLabel(QStringLiteral("Troca de Senha"), pnlFundo);
    QFont fonteTitulo = lblTitulo->font();
    fonteTitulo.setBold(true);
    fonteTitulo.setPointSize(fonteTitulo.pointSize() + 4);
    lblTitulo->setFont(fonteTitulo);
    lblNomeEmpresa = new QLabel(pnlFundo);
    lblUsuario = new QLabel(QStringLiteral("Usuário"), pnlFundo);
    lblAtual = new QLabel(QStringLiteral("Senha Atual"), pnlFundo);
    lblNova = new QLabel(QStringLiteral("Nova Senha"), pnlFundo);
    lblConfirma = new QLabel(QStringLiteral("Confirmar Senha"), pnlFundo);
    lblSair = new QLabel(QStringLiteral("Pressione ESC para Sair."), pnlFundo);

    CbxFun = new QComboBox(pnlFundo);
    CbxFun->setObjectName(QStringLiteral("CbxFun"));
    CbxFun->setEditable(true);
    // A typed name is used as it stands; without this, pressing Enter would add it to the list.
    CbxFun->setInsertPolicy(QComboBox::NoInsert);
    EdtAtual = campoDeSenha(pnlFundo, QStringLiteral("EdtAtual"), QStringLiteral("Digite a senha atual a ser alterada"));
    EdtNova = campoDeSenha(pnlFundo, QStringLiteral("EdtNova"),
                           QStringLiteral("Para uma maior segurança, mesclar letras e números."));
    EdtConfirma = campoDeSenha(pnlFundo, QStringLiteral("EdtConfirma"), QStringLiteral("Confirme a nova senha"));

    // Strength: the label and three bars on a white panel.
    pnlForca = new QFrame(pnlFundo);
    pnlForca->setStyleSheet(QStringLiteral("background: white;"));
    lblSenha = new QLabel(pnlForca);
    lblSenha->setObjectName(QStringLiteral("lblSenha"));
    // Keeps room for a word from the start, so the bars do not shift when the label goes from
    // empty to "Média".
    lblSenha->setMinimumWidth(lblSenha->fontMetrics().horizontalAdvance(QStringLiteral("Média")) + 8);
    imgBaixa = figuraOculta(this, barra(QColor(0xD9, 0x30, 0x25), 1));
    imgNormal = figuraOculta(this, barra(QColor(0xF2, 0xA9, 0x00), 2));
    imgAlta = figuraOculta(this, barra(QColor(0x2E, 0x9E, 0x44), 3));
    // A blank of the same size as the bars, which keeps each slot's place while its bar is off.
    imgTransparente = figuraOculta(this, barra(Qt::transparent, 0));
    Image2 = new QLabel(pnlForca);
    Image3 = new QLabel(pnlForca);
    Image4 = new QLabel(pnlForca);
    auto* linhaForca = new QHBoxLayout(pnlForca);
    linhaForca->addWidget(lblSenha);
    linhaForca->addWidget(Image2);
    linhaForca->addWidget(Image3);
    linhaForca->addWidget(Image4);

    BtnMdImprimir = new QPushButton(QStringLiteral("&Salvar"), pnlFundo);
    BtnMdImprimir->setObjectName(QStringLiteral("BtnMdImprimir"));
    // Otherwise Enter in one of the edits would press this button, as QDialog does with
    // auto-default buttons.
    BtnMdImprimir->setAutoDefault(false);

    auto* grade = new QGridLayout(pnlFundo);
    grade->setContentsMargins(24, 18, 24, 18);
    grade->addWidget(lblTitulo, 0, 0, 1, 2, Qt::AlignHCenter);
    grade->addWidget(lblNomeEmpresa, 1, 0, 1, 2, Qt::AlignHCenter);
    grade->addWidget(lblUsuario, 2, 0);
    grade->addWidget(CbxFun, 2, 1);
    grade->addWidget(lblAtual, 3, 0);
    grade->addWidget(EdtAtual, 3, 1);
    grade->addWidget(lblNova, 4, 0);
    grade->addWidget(EdtNova, 4, 1);
    grade->addWidget(lblConfirma, 5, 0);
    grade->addWidget(EdtConfirma, 5, 1);
    grade->addWidget(pnlForca, 6, 1);
    grade->addWidget(BtnMdImprimir, 7, 1, Qt::AlignRight);
    grade->addWidget(lblSair, 8, 0, 1, 2);
    setTabOrder(CbxFun, EdtAtual);
    setTabOrder(EdtAtual, EdtNova);
    setTabOrder(EdtNova, EdtConfirma);
    setTabOrder(EdtConfirma, BtnMdImprimir);

    PopupMenu1 = new QMenu(this);
    Sair1 = PopupMenu1->addAction(QStringLiteral("Sair"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    // The action must belong to the form as well as to the menu for ESC to work while the menu is
    // closed.
    addAction(Sair1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
    connect(Sair1, &QAction::triggered, this, &TFormAlteraSenha::BtnMdSairClick);
    connect(BtnMdImprimir, &QPushButton::clicked, this, &TFormAlteraSenha::BtnMdImprimirClick);
    connect(EdtNova, &QLineEdit::textChanged, this, &TFormAlteraSenha::EdtNovaChange);

    db::Query q(conexao_);
    q.setSQL(QStringLiteral("SELECT dsNome FROM Senha {NOLOCK} ORDER BY dsNome"));
    preencherListaComConsulta(q, CbxFun);
    lblNomeEmpresa->setText(retornarNomeEmpresa(conexao_));
    // An edit that starts empty sends no textChanged, so the bars get their first pixmaps from
    // this direct call.
    EdtNovaChange();
    CbxFun->setFocus();
}

// At most one bar shows at a time, each strength in its own slot: Fraca in the first, Media in the
// second, Forte in the third. Vazia leaves all three blank.
void TFormAlteraSenha::EdtNovaChange() {
    const TForcaSenha forca = forcaDaSenha(EdtNova->text());
    lblSenha->setText(textoDaForca(forca));
    const QPixmap& transparente = imgTransparente->pixmap();
    Image2->setPixmap(forca == TForcaSenha::Fraca ? imgBaixa->pixmap() : transparente);
    Image3->setPixmap(forca == TForcaSenha::Media ? imgNormal->pixmap() : transparente);
    Image4->setPixmap(forca == TForcaSenha::Forte ? imgAlta->pixmap() : transparente);
}

// Returns nothing, so the caller can write "return recusar(...)" to warn, move the focus and stop
// in one line, with the form still open.
void TFormAlteraSenha::recusar(const QString& mensagem, QWidget* foco) {
    ui::aviso(mensagem, QStringLiteral("Atenção"));
    foco->setFocus();
}

// The checks follow the order of the fields on screen and stop at the first that fails. Nothing is
// written until all of them pass and the current password has matched a stored row.
void TFormAlteraSenha::BtnMdImprimirClick() {
    const QString usuario = CbxFun->currentText();
    if (usuario.trimmed().isEmpty()) return recusar(QStringLiteral("Selecione um usuário!"), CbxFun);
    // Trimming serves the test alone: a password made only of blanks is refused, but blanks around
    // other characters are kept when it is encoded.
    if (EdtAtual->text().trimmed().isEmpty()) return recusar(QStringLiteral("Digite a senha atual!"), EdtAtual);
    if (EdtNova->text().trimmed().isEmpty()) return recusar(QStringLiteral("Digite a nova senha!"), EdtNova);
    if (EdtConfirma->text().trimmed().isEmpty())
        return recusar(QStringLiteral("Digite novamente a nova senha!"), EdtConfirma);

    const QString modo = QStringLiteral("C");
    QString nova, confirmacao, atual;
    UsuarioGravado gravado;
    try {
        nova = codificarSenha(EdtNova->text(), modo);
        confirmacao = codificarSenha(EdtConfirma->text(), modo);
        atual = codificarSenha(EdtAtual->text(), modo);
        // This first look-up takes no lock and is skipped when the two new passwords differ, which
        // leaves gravado empty.
        if (nova == confirmacao) gravado = procurarUsuario(conexao_, usuario, atual);
    } catch (const std::exception& e) {
        // The form stays open.
        ui::erro(mensagemDe(e));
        return;
    }
    // This test has to come before the next one: encontrado is also false when the look-up was
    // skipped, and the user would be told of a wrong current password instead.
    if (nova != confirmacao)
        return recusar(QStringLiteral("A nova senha difere da confirmação da senha ou não é uma senha válida!"), EdtNova);
    if (!gravado.encontrado) return recusar(QStringLiteral("A senha atual está incorreta!"), EdtAtual);

    // Stays empty when the password was changed; otherwise it holds the text shown after the form
    // closes.
    QString falha;
    db::Conexao& conexao = conexao_;
    // The change carries a key of its own: a COMMIT whose answer is lost is
    // looked up, never told as failed while the new password is stored.
    db::Operacao operacao = db::novaOperacao(QStringLiteral("SENHA"), 0);
    // The deadline is set before the write begins, so the time the write takes comes off what is
    // left for a look-up.
    const QDeadlineTimer prazo = db::prazoDaConsulta(conexao);
    try {
        // The row is read again under its lock and the current password
        // compared here once more (someone may have changed it meanwhile);
        // only the new password travels, for the update by the user's key.
        db::prepararOperacao(conexao);
        db::Transacao transacao(conexao);
        // The key is registered in the transaction that changes the password, so both are stored
        // or neither is, and finding the key later proves the change.
        db::registrarOperacao(conexao, operacao);
        const UsuarioGravado travado = procurarUsuario(conexao, usuario, atual, true);
        // The refusals inside this block return before confirmarEscrita, so the change is not
        // committed and the form stays open for another try.
        if (!travado.encontrado) return recusar(QStringLiteral("A senha atual está incorreta!"), EdtAtual);
        db::Query q(conexao);
        if (conexao.motor() == db::Motor::PostgreSQL) {
            // A server that logs its statements logs their parameters too: the
            // new password goes as data beside the statements instead.
            conexao.executar(QStringLiteral("CREATE TEMP TABLE kelv_senha_nova (dsSenha VARCHAR(40)) ON COMMIT DROP"));
            // Puts in the single row that the subquery below reads. The table goes away with the
            // transaction, so a later change on the same connection can create it again.
            conexao.copiarSemRegistro(QStringLiteral("kelv_senha_nova"), {{nova}});
            q.setSQL(QStringLiteral("UPDATE Senha SET dsSenha = (SELECT dsSenha FROM kelv_senha_nova) WHERE dsNome = :dsNome"));
        } else {
            q.setSQL(QStringLiteral("UPDATE Senha SET dsSenha = :dsNovaSenha WHERE dsNome = :dsNome"));
            q.param(QStringLiteral("dsNovaSenha"), nova);
        }
        // Uses the name read under the lock, as stored, because the typed one may be spelled
        // differently.
        q.param(QStringLiteral("dsNome"), travado.dsNome);
        // No row updated means no password was changed, so it is refused here and not committed as
        // a success.
        if (q.execSQL() == 0) return recusar(QStringLiteral("A senha atual está incorreta!"), EdtAtual);
        // Confirming the transaction directly would report a connection lost here as an ordinary
        // failure, without the look-up below.
        confirmarEscrita(transacao);
    } catch (const ErroCommitEmDuvida& e) {
        // The transaction object was destroyed when the exception left the block above, so the
        // look-up does not run inside it.
        switch (consultarEscrita(conexao, operacao, prazo)) {
        // The change is stored after all, so falha stays empty and the form closes as after a
        // normal commit.
        case db::SituacaoOperacao::Gravada: break;
        case db::SituacaoOperacao::NaoGravada: falha = mensagemDe(e); break;
        case db::SituacaoOperacao::EmDuvida:
            falha = QStringLiteral("Não foi possível confirmar se a senha foi alterada: a conexão com o banco de dados "
                                   "caiu. Entre com a senha nova; se ela não for aceita, a senha continua a atual.");
            break;
        }
    } catch (const std::exception& e) {
        falha = mensagemDe(e);
    }

    // Reached after success and after a failed write alike; only the refusals and an error in the
    // first look-up keep the form open.
    if (editUsuario_) editUsuario_->setText(usuario);
    if (EditSenha_) EditSenha_->setFocus();
    close();
    // After close() only the local text is used, since the form may be deleted once the message
    // box lets events run.
    if (!falha.isEmpty()) ui::erro(falha);
}

void TFormAlteraSenha::BtnMdSairClick() { close(); }
