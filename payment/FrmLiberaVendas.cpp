/*
 * Runs the modal form in which a supervisor refuses or releases a restricted sale. The constructor
 * lays out the read-only figures with the user and password fields, mostrar fills the figures, and
 * the outcome is left in permissaoLiberada and cdPessoaLiberou. Enter in the password goes through
 * eventFilter to EdtSenhaEnter, which scrambles the text, asks autorizado, and then either logs
 * and accepts or counts a refusal. The log row is built from the widgets' own text, so mostrar has
 * to run before the form opens for the row to carry the real amount.
 */
#include "payment/FrmLiberaVendas.h"

#include "core/FrmVerificarPermissao.h"
#include "core/LogEventos.h"
#include "core/PerfilInstalacao.h"
#include "core/Permissoes.h"
#include "core/Senha.h"
#include "core/TeclaEnter.h"
#include "core/TurnoAberto.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ui/Mensagem.h"
#include "payment/CaixaOperacoes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolTip>
#include <QtDebug>

QString codigoLiberarVenda() {
    const QString codigo =
        ArquivoIni::lerTexto(caminhoNaInstalacao(QString::fromLatin1(ARQUIVO_INSTALACAO)), QStringLiteral("Liberacao"),
                             QStringLiteral("LiberarVenda"), QStringLiteral("618"))
            .trimmed();
    // A key that is present but blank, or holds only spaces, trims to empty and falls back to the
    // same 618 that is passed to the reader as default.
    return codigo.isEmpty() ? QStringLiteral("618") : codigo;
}

namespace {

// The tooltip's background marks the box as information, not input. The 0,00 is what shows until
// mostrar runs.
QLineEdit* campoDeFigura(QWidget* pai, const QString& nome) {
    auto* e = new QLineEdit(QStringLiteral("0,00"), pai);
    e->setObjectName(nome);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    QPalette paleta = e->palette();
    paleta.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
    e->setPalette(paleta);
    return e;
}

}  // namespace

TFrmLiberaVendas::TFrmLiberaVendas(QWidget* pai, db::Conexao& conexao, const QString& nomeUsuarioLogado,
                                   TRegistroDeEventos* registro, const QString& codigoLiberacao)
    : QDialog(pai), conexao_(conexao), registro_(registro), codigoLiberacao_(codigoLiberacao) {
    setObjectName(QStringLiteral("FrmLiberaVendas"));
    setWindowTitle(QStringLiteral("Restrições"));
    // CustomizeWindowHint with only the title hint leaves out the close button, so the operator
    // leaves through Esc or through a decided password.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    EdtCliente = new QLineEdit(this);
    EdtCliente->setObjectName(QStringLiteral("EdtCliente"));
    EdtCliente->setReadOnly(true);
    EdtLimiteCredito = campoDeFigura(this, QStringLiteral("EdtLimiteCredito"));
    EdtAVencer = campoDeFigura(this, QStringLiteral("EdtAVencer"));
    EdtChPre = campoDeFigura(this, QStringLiteral("EdtChPre"));
    EdtSaldoDevedor = campoDeFigura(this, QStringLiteral("EdtSaldoDevedor"));
    EdtChDevolvido = campoDeFigura(this, QStringLiteral("EdtChDevolvido"));
    EdtParcelaAtraso = campoDeFigura(this, QStringLiteral("EdtParcelaAtraso"));
    EdtAFaturar = campoDeFigura(this, QStringLiteral("EdtAFaturar"));
    cbbUsuario = new QComboBox(this);
    cbbUsuario->setObjectName(QStringLiteral("cbbUsuario"));
    EdtSenha = new QLineEdit(this);
    EdtSenha->setObjectName(QStringLiteral("EdtSenha"));
    prepararCamposDeSenha(cbbUsuario, EdtSenha, QString(), QString());
    LblValorFaturar = new QLabel(QStringLiteral("Valor a faturar:"), this);

    auto* grade = new QGridLayout(this);
    // linha advances with the second widget of a pair, which keeps a caption and its field on the
    // same row.
    int linha = 0;
    grade->addWidget(new QLabel(QStringLiteral("Destinatário"), this), linha, 0);
    grade->addWidget(EdtCliente, linha++, 1);
    const std::pair<const char*, QLineEdit*> figuras[] = {
        {"Limite de crédito:", EdtLimiteCredito},
        {"Parcela(s) a vencer:", EdtAVencer},
        {"Total em cheque(s) pré-datados:", EdtChPre},
        {"Saldo devedor + Ch. pré-datado(s):", EdtSaldoDevedor},
        {"Total em cheque(s) devolvido(s):", EdtChDevolvido},
        {"Parcela(s) em atraso: ", EdtParcelaAtraso},
    };
    for (const auto& [rotulo, campo] : figuras) {
        grade->addWidget(new QLabel(QString::fromUtf8(rotulo), this), linha, 0);
        grade->addWidget(campo, linha++, 1);
    }
    grade->addWidget(LblValorFaturar, linha, 0);
    grade->addWidget(EdtAFaturar, linha++, 1);
    grade->addWidget(new QLabel(QStringLiteral("Usuário"), this), linha, 0);
    grade->addWidget(cbbUsuario, linha++, 1);
    grade->addWidget(new QLabel(QStringLiteral("Senha"), this), linha, 0);
    grade->addWidget(EdtSenha, linha++, 1);
    grade->addWidget(new QLabel(QStringLiteral("Pressione ESC para sair"), this), linha, 0, 1, 2);
    setTabOrder(cbbUsuario, EdtSenha);
    for (QWidget* w : {EdtCliente, EdtLimiteCredito, EdtAVencer, EdtChPre, EdtSaldoDevedor, EdtChDevolvido,
                       EdtParcelaAtraso, EdtAFaturar})
        w->setFocusPolicy(Qt::NoFocus);

    for (QObject* o : objetosDeTeclado(cbbUsuario, EdtSenha)) o->installEventFilter(this);
    preencherComboUsuarios(conexao_, cbbUsuario, nomeUsuarioLogado);
}

void TFrmLiberaVendas::mostrar(const QString& cliente, const TFigurasFinanceiras& f, Currency valorAFaturar) {
    EdtCliente->setText(cliente.toUpper());
    EdtLimiteCredito->setText(f.limite.formatar(2));
    EdtAVencer->setText(f.aVencer.formatar(2));
    EdtChPre->setText(f.chequesPre.formatar(2));
    EdtSaldoDevedor->setText(f.saldoDevedor().formatar(2));
    EdtChDevolvido->setText(f.chequesDevolvidos.formatar(2));
    EdtParcelaAtraso->setText(f.emAtraso.formatar(2));
    // registrarLiberacao parses this text back, so the amount logged is the one shown here, at two
    // decimals.
    EdtAFaturar->setText(valorAFaturar.formatar(2));
}

void TFrmLiberaVendas::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // The form moves on Enter itself: the application's Enter-as-Tab stays
    // off while it is open and comes back as it was.
    hookLigado_ = processaMsgAtivo();
    NaoProcessaMsg();
    centralizarNaTela(this);
    // With the logged user already chosen only the password is left to type, so the focus starts
    // there.
    if (cbbUsuario->currentText().isEmpty())
        cbbUsuario->setFocus();
    else
        EdtSenha->setFocus();
}

// accept and reject both come through here, so the hook is restored on either way out. A form
// opened with the hook already off leaves it off.
void TFrmLiberaVendas::done(int resultado) {
    if (hookLigado_) ProcessaMsg();
    QDialog::done(resultado);
}

bool TFrmLiberaVendas::eventFilter(QObject* alvo, QEvent* evento) {
    // Returning true consumes the key, so QDialog does not act on the same Enter or Esc. Enter in
    // the user list only moves on to the password; in the password it starts the check.
    if (evento->type() != QEvent::KeyPress) return QDialog::eventFilter(alvo, evento);
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    if (tecla == Qt::Key_Escape) {
        permissaoLiberada = false;
        reject();
        return true;
    }
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        if (alvo == EdtSenha)
            EdtSenhaEnter();
        else
            EdtSenha->setFocus();
        return true;
    }
    return QDialog::eventFilter(alvo, evento);
}

bool TFrmLiberaVendas::autorizado(const QString& usuario, const QString& senhaCodificada, int& cdPessoa) {
    // On the other engines name, scrambled password and release code are checked together. On SQL
    // Server the procedure decides from name and password alone, so codigoLiberacao_ plays no part
    // there.
    if (conexao_.motor() != db::Motor::SQLServer) {
        const TLiberacaoSupervisor r = verificarLiberacaoSupervisor(conexao_, usuario, senhaCodificada, codigoLiberacao_);
        cdPessoa = r.cdPessoa;
        return r.concedida;
    }
    db::Query q(conexao_);
    q.setSQL(QStringLiteral("EXEC Qzt_PermissaoLiberarVenda @DSNOME = :DSNOME, @DSSENHA = :DSSENHA"));
    q.param(QStringLiteral("DSNOME"), usuario.left(50));
    q.param(QStringLiteral("DSSENHA"), senhaCodificada.left(50));
    q.open();
    // No row at all is a refusal, the same as a permissao of zero.
    const bool liberada = !q.eof() && q.campo(QStringLiteral("permissao")).asInteger() != 0;
    q.close();
    if (!liberada) return false;
    // The procedure's answer is read only for the permission, so the person code needs its own
    // query. Case and trailing spaces are ignored because the list shows the names in upper case.
    q.setSQL(QStringLiteral("Select cdPessoa From Senha {NOLOCK} Where UPPER(RTRIM(dsNome)) = UPPER(RTRIM(:DSNOME))"));
    q.param(QStringLiteral("DSNOME"), usuario);
    q.open();
    cdPessoa = q.eof() ? 0 : q.campo(0).asInteger();
    return true;
}

void TFrmLiberaVendas::EdtSenhaEnter() {
    const QString senha = codificarSenha(EdtSenha->text(), QStringLiteral("C")).left(TAMANHO_SENHA_CODIFICADA);
    bool liberada = false;
    int cdPessoa = 0;
    // A failing check is not a wrong password: it returns before erros_ is raised, and the
    // operator may try again.
    try {
        liberada = autorizado(cbbUsuario->currentText(), senha, cdPessoa);
    } catch (const std::exception& e) {
        ui::erro(mensagemDe(e));
        EdtSenha->selectAll();
        EdtSenha->setFocus();
        return;
    }
    if (liberada) {
        // Both results are set before the log is written, since registrarLiberacao records
        // cdPessoaLiberou.
        permissaoLiberada = true;
        cdPessoaLiberou = cdPessoa;
        registrarLiberacao();
        accept();
        return;
    }
    // With TENTATIVAS at 3, the first two refusals leave erros_ at 1 and 2 and give the focus
    // back; the third rejects.
    ui::mostrar({QStringLiteral("Acesso Negado!"), QStringLiteral("Informação"), ui::Icone::Informacao,
                 ui::Botoes::Ok, ui::Resposta::Ok});
    // As at the login: the third wrong password ends the attempt.
    if (++erros_ >= TENTATIVAS) {
        permissaoLiberada = false;
        reject();
        return;
    }
    EdtSenha->selectAll();
    EdtSenha->setFocus();
}

// Lets no std::exception out: one would stop EdtSenhaEnter before its accept() and leave a
// released sale waiting.
void TFrmLiberaVendas::registrarLiberacao() {
    if (!registro_) return;
    try {
        // The shift's date, as the sale's rows and its other log rows.
        const QDate dia = dataDoMovimento(conexao_);
        if (!dia.isValid()) throw Excecao(QStringLiteral("a data do servidor não pôde ser lida"));
        // The date goes in at midnight because the time is a separate argument. The label is cut
        // to 12 characters, so "Valor a faturar:" is stored as "Valor a fatu"; an amount that
        // cannot be read is logged as zero.
        registro_->SalvarLogEventos(QStringLiteral("Liberação de Vendas"), db::dataHoraLocal(dia, QTime(0, 0)),
                                    lerHoraServidor(conexao_),
                                    LblValorFaturar->text().left(12), QString(),
                                    Currency::deTexto(EdtAFaturar->text()).value_or(Currency()),
                                    cdPessoaLiberou, QStringLiteral("18"), true, true);
    } catch (const std::exception& e) {
        // A release is not undone by its log; the failure goes to the program's log.
        qWarning().noquote() << QStringLiteral("Liberação de vendas não registrada no log de eventos: %1")
                                    .arg(mensagemDe(e));
    }
}
