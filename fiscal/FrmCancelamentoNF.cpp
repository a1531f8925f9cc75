/*
 * Builds the order cancellation dialog and passes its input to regras_, which does the lookup and
 * the cancellation. A search fills qryBuscar_ and the fields shown; a confirmation needs that
 * found order and hands it back to regras_ with the typed justification. Changing the number or
 * the kind empties the found order, so the one confirmed belongs to the number still on the
 * screen. Messages from regras_ come back through aoMudarMensagem into lblMensagem.
 */
#include "fiscal/FrmCancelamentoNF.h"

#include "core/Funcoes.h"
#include "platform/ui/Mensagem.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFrmCancelamentoNF::TFrmCancelamentoNF(db::Conexao& conexao, TRegistroDeEventos* registro,
                                       TAmbienteCancelamento ambiente, QWidget* pai)
    : QDialog(pai), regras_(conexao, registro, ambiente) {
    setObjectName(QStringLiteral("FrmCancelamentoNF"));
    setWindowTitle(QStringLiteral("Cancelamento de pedidos emitidos pelo sistema"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);

    auto novoEdit = [this](const char* nome, int tamanho, bool leitura) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(tamanho);
        e->setReadOnly(leitura);
        return e;
    };
    cbbTipo = new QComboBox(this);
    cbbTipo->setObjectName(QStringLiteral("cbbTipo"));
    cbbTipo->addItem(QStringLiteral("Pedido"));
    cbbTipo->setCurrentIndex(0);
    cbbTipo->setToolTip(QStringLiteral("Selecione o tipo da nota fiscal que deseja cancelar"));
    edtNumeroNota = novoEdit("edtNumeroNota", 10, false);
    edtNumeroNota->setToolTip(QStringLiteral("Digite o numero do pedido, que você deseja cancelar."));
    instalarFiltroTecla(edtNumeroNota, filtrarTeclaNumero);
    edtEmissao = novoEdit("edtEmissao", 32767, true);
    edtValor = novoEdit("edtValor", 32767, true);
    edtValor->setText(QStringLiteral("0,00"));
    edtChaveAcesso = novoEdit("edtChaveAcesso", 44, false);
    edtProtocolo = novoEdit("edtProtocolo", 44, false);
    edtModelo = novoEdit("edtModelo", 44, true);
    edtDestinatario = novoEdit("edtDestinatario", 44, true);
    edtJustificativa = novoEdit("edtJustificativa", 150, false);
    edtJustificativa->setToolTip(QStringLiteral(
        "Digite uma justificativa de pelo menos 15 caracteres para o cancelamento desta nota fiscal"));
    // textEdited fires for the operator's typing and not for setText, so rewriting the text here
    // does not call this slot again. setText moves the cursor to the end; the saved position puts
    // it back, which matters when a letter is typed in the middle of the text.
    connect(edtJustificativa, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = edtJustificativa->cursorPosition();
        if (t != t.toUpper()) {
            edtJustificativa->setText(t.toUpper());
            edtJustificativa->setCursorPosition(pos);
        }
    });
    lblMensagem = new QLabel(QStringLiteral("Mensagem:"), this);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));

    // The shortcut's action clicks the button instead of calling the method, so key and mouse
    // share one path and a disabled button also stops its key. Without setAutoDefault(false),
    // Enter in a text field could press one of the buttons.
    auto novoBotao = [this](const char* nome, const QString& texto, const QString& dica, Qt::Key tecla,
                            const QString& acao, void (TFrmCancelamentoNF::*metodo)()) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, metodo);
        auto* a = new QAction(acao, this);
        a->setShortcut(QKeySequence(tecla));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, b, &QPushButton::click);
        addAction(a);
        return b;
    };
    btnBuscar = novoBotao("btnBuscar", QStringLiteral("[F3] Buscar"), QStringLiteral("Buscar dados do pedido"),
                          Qt::Key_F3, QStringLiteral("Buscar"), &TFrmCancelamentoNF::btnBuscarClick);
    btnConfirmar = novoBotao("btnConfirmar", QStringLiteral("[F2] Confirmar"), QStringLiteral("Confirmar o cancelamento"),
                             Qt::Key_F2, QStringLiteral("Confirmar"), &TFrmCancelamentoNF::btnConfirmarClick);
    btnCancelar = novoBotao("btnCancelar", QStringLiteral("[F4] Limpar a Tela"), QStringLiteral("Limpar a tela"),
                            Qt::Key_F4, QStringLiteral("Limpar Tela"), &TFrmCancelamentoNF::btnCancelarClick);
    btnSair = novoBotao("btnSair", QStringLiteral("[F12] Sai&r"), QStringLiteral("Fecha este formulário"), Qt::Key_F12,
                        QStringLiteral("Sair"), &TFrmCancelamentoNF::reject);
    // The actions added by novoBotao also form the right-click menu of the dialog.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* g = new QGridLayout(this);
    int l = 0;
    // Label in column 0, field across columns 1 to 3. The row counter l is shared with the code
    // below, which places the conditions, the message and the buttons under the last field.
    auto linha = [&](const QString& rotulo, QWidget* w) {
        g->addWidget(new QLabel(rotulo, this), l, 0);
        g->addWidget(w, l++, 1, 1, 3);
    };
    linha(QStringLiteral("Tipo"), cbbTipo);
    linha(QStringLiteral("Núm. do Pedido"), edtNumeroNota);
    linha(QStringLiteral("Data Emissão"), edtEmissao);
    linha(QStringLiteral("Valor"), edtValor);
    linha(QStringLiteral("Código | Destinatário"), edtDestinatario);
    linha(QStringLiteral("Chave de Acesso"), edtChaveAcesso);
    linha(QStringLiteral("Número do protocolo"), edtProtocolo);
    linha(QStringLiteral("Modelo"), edtModelo);
    linha(QStringLiteral("Justificativa do cancelamento"), edtJustificativa);
    g->addWidget(new QLabel(QStringLiteral("Condições para Cancelamento\n"
                                           "*  O pedido não ter sido cancelado anteriormente;\n"
                                           "*  O pedido não ter sido transformado em Nota Fiscal;"),
                            this),
                 l++, 0, 1, 4);
    g->addWidget(lblMensagem, l++, 0, 1, 4);
    g->addWidget(btnBuscar, l, 0);
    g->addWidget(btnConfirmar, l, 1);
    g->addWidget(btnCancelar, l, 2);
    g->addWidget(btnSair, l, 3);

    // A change of the number or of the kind asks for a new search.
    connect(edtNumeroNota, &QLineEdit::textChanged, this, [this] { limparCampos(); });
    connect(cbbTipo, &QComboBox::currentIndexChanged, this, [this] { limparCampos(); });
    // Set before resolverEscritaPendente, so that a message raised there can already reach the
    // label. repaint draws at once, without waiting for the event loop, which does not run while a
    // rule is working on this thread.
    regras_.aoMudarMensagem = [this](const QString& t) {
        lblMensagem->setText(t);
        lblMensagem->repaint();
    };
    // A cancellation left in doubt by an earlier run is settled first.
    regras_.resolverEscritaPendente();
}

// Leaves the number alone: this runs from the number's own textChanged, while the operator is
// still typing it.
void TFrmCancelamentoNF::limparCampos() {
    limparPedido();
    edtJustificativa->clear();
}

// qryBuscar_ is emptied together with the fields; an order left in it would still be accepted by
// btnConfirmarClick with nothing shown on the screen.
void TFrmCancelamentoNF::limparPedido() {
    qryBuscar_ = {};
    edtEmissao->clear();
    edtValor->clear();
    edtChaveAcesso->clear();
    edtProtocolo->clear();
    edtDestinatario->clear();
    edtModelo->clear();
}

// Clearing a filled number already triggers limparCampos through textChanged. The explicit call
// covers a number that is already empty, when no signal is sent.
void TFrmCancelamentoNF::limparEFocarNumero() {
    edtNumeroNota->clear();
    limparCampos();
    edtNumeroNota->setFocus();
}

// The lookup writes to a local, and qryBuscar_ takes it only on success. Without a result there
// are three outcomes: a failed read clears the order shown, a number not found clears the whole
// screen and returns the focus to it, and a blank number changes nothing here.
bool TFrmCancelamentoNF::localizarLancamento(int tipoLancamento, const QString& numeroLancamento) {
    TPedidoEncontrado p;
    const bool achou = regras_.localizarLancamento(tipoLancamento, numeroLancamento, p);
    if (!achou) {
        // A failed read keeps what was typed; only the order shown goes.
        if (regras_.buscaFalhou())
            limparPedido();
        else if (!numeroLancamento.trimmed().isEmpty())
            limparEFocarNumero();
        return false;
    }
    qryBuscar_ = p;
    // Only the date, the total and the recipient come from the search; access key, protocol and
    // model are not filled here. Code 12 shows as "12 | " followed by the name.
    edtEmissao->setText(p.dtEmissao.date().toString(QStringLiteral("dd/MM/yyyy")));
    edtValor->setText(p.valor.formatar(2));
    edtDestinatario->setText(QString::number(p.cdPessoa) + QStringLiteral(" | ") + p.nmPessoa);
    return true;
}

bool TFrmCancelamentoNF::cancelarLancamento(int tipoLancamento, const QString& numeroLancamento,
                                            const QString& justificativa) {
    // The screen is cleared after the call because clearing also empties qryBuscar_, which the
    // call still needs. ok and gravado() are separate answers: ok goes to the caller, gravado()
    // decides on the clearing.
    const bool ok = regras_.cancelarLancamento(tipoLancamento, numeroLancamento, justificativa, qryBuscar_);
    // A failed log row alone leaves the order cancelled: the screen is cleared.
    if (regras_.gravado()) limparEFocarNumero();
    return ok;
}

// The position in the combo is the type number given to the rules, 0 for "Pedido", so the order of
// the items matters.
void TFrmCancelamentoNF::btnBuscarClick() { localizarLancamento(cbbTipo->currentIndex(), edtNumeroNota->text()); }

void TFrmCancelamentoNF::btnConfirmarClick() {
    // A found order is cancelled whatever its total (0,00 included).
    if (qryBuscar_.vazio()) {
        ui::aviso(QStringLiteral("Pedido não encontrado, ou clique no botão ([F3] Buscar) antes do botão ([F2] "
                                 "Confirmar)."));
        return;
    }
    cancelarLancamento(cbbTipo->currentIndex(), edtNumeroNota->text(), edtJustificativa->text());
}

void TFrmCancelamentoNF::btnCancelarClick() { limparEFocarNumero(); }
