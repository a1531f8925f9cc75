/*
 * Prepares, edits and confirms the additional text of a note. inicializarTela runs before each
 * showing: it takes a signature of the note's data through entradaDaTela, and keeps the memo if
 * the signature is unchanged or has montarDadosAdicionais build it again. Typing passes through
 * eventFilter and MemoAddKeyPress, which apply the length limit and upper case, while
 * MemoAddChange updates the counter. Confirming appends the order number and sets
 * confirmouObservacao for the caller. The note's data is read from the global Principal, which
 * must exist before the dialog is created.
 */
#include "sale/dialogs/FrmObs.h"

#include "core/DataModulo.h"
#include "core/FuncoesConsulta.h"
#include "core/Funcoes.h"
#include "core/TeclaEnter.h"
#include "fiscal/DadosAdicionaisNFe.h"
#include "fiscal/PreVisualizacaoDanfe.h"
#include "fiscal/XmlDistribuicao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "fiscal/item/CstItem.h"
#include "sale/screen/FrmPrincipal.h"
#include "fiscal/item/RegrasItem.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The database look-ups plus the sale screen's item rules.
class ConsultasDaTela : public TConsultasDadosAdicionaisBanco {
public:
    ConsultasDaTela() : TConsultasDadosAdicionaisBanco(DModulo->Conexao) {}
    // These overrides answer from the item rules of the open sale instead of the database. The
    // rule object is built at each call, on the context that contextoItem() gives at that moment.
    QString ieSubstitutoTributario() override { return TCstItem(Principal->contextoItem()).getIESubstitutoTributario(); }
    bool regraX40Tilvem(const TItemNF& i) override { return TRegrasItem(Principal->contextoItem()).entrouNaRegraX40DaTilvem(i); }
    bool regraX20Tilvem(const TItemNF& i) override { return TRegrasItem(Principal->contextoItem()).entrouNaRegraX20DaTilvem(i); }
};

// Gathers what the text depends on from the sale screen. Both the signature and the text builder
// take their input from here, so a field added for the text is also available to the change check.
// The pointers are borrowed: Principal keeps ownership, and one may be null, such as dest while no
// recipient is chosen.
EntradaDadosAdicionais entradaDaTela() {
    TPrincipal& p = *Principal;
    TContextoItem& ctx = p.contextoItem();
    EntradaDadosAdicionais e;
    e.itens = p.listaDeItensNF.get();
    e.totais = p.totaisNF.get();
    e.dest = p.dest.get();
    e.hospitalar = p.hospitalar.get();
    e.mensagensNCM = p.listaDeMensagemNCM.get();
    e.cupons = p.listaDeCupons.get();
    e.prevendas = p.listaDePrevendas.get();
    e.pedidos = p.listaDePedidos.get();
    e.perfil = p.perfil;
    e.vEstado = p.vEstado;
    e.vTipoNF = p.vTipoNF;
    // Normalised here so that later comparisons do not depend on case or stray spaces.
    e.vTipoEmpresa = QString(p.vTipoEmpresa).trimmed().toUpper();
    e.tipoAtividade = QString(p.tipoAtividade).trimmed().toUpper();
    e.nomeFantasiaEmitente = p.nomeFantasiaEmitente;
    e.comprasNet = p.chkComprasNet->isChecked();
    e.natureza = ctx.opcoes.natureza;
    e.notaServico = ctx.aNotaIsServico();
    return e;
}

// True while the NF-e tab is the current one; the proposed text and the choice of nature depend on
// it.
bool abaNFe() { return Principal->pgcNFC->currentWidget() == Principal->tsNFE; }

}  // namespace

TFrmObs::TFrmObs(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("FrmObs"));
    setWindowTitle(QStringLiteral("Dados Adicionais da NF-e"));

    MemoAdd = new QPlainTextEdit(this);
    MemoAdd->setObjectName(QStringLiteral("MemoAdd"));
    MemoAdd->setFrameShape(QFrame::NoFrame);
    MemoAdd->setTabChangesFocus(true);
    Label2 = new QLabel(QStringLiteral("Caracteres Restantes: "), this);
    LblCaracteresRestantes = new QLabel(QString::number(MAXIMO_CARACTERES), this);
    chkTributos = new QCheckBox(
        QStringLiteral("Imprimir valor dos tributos nos dados adicionais ( Lei da Transparência Fiscal – Nº 12.741/2012 )"),
        this);
    edtTributos = new QLineEdit(this);
    edtTributos->setReadOnly(true);
    lblNumeroPedido = new QLabel(QStringLiteral("Número do pedido:"), this);
    edtNumeroPedido = new QLineEdit(this);
    edtNumeroPedido->setObjectName(QStringLiteral("edtNumeroPedido"));
    edtNumeroPedido->setMaxLength(20);
    edtNumeroPedido->setToolTip(
        QStringLiteral("Digite o número do pedido de compra para ser adicionado ao XML da NF-e. Campo opcional para "
                       "NF-e, e não disponível para NFC-e e NFS-e. \n (Este campo preenche a tag <xPed> do XML)"));
    // Hidden until inicializarTela decides; the order number is shown for notes that are not
    // service notes.
    lblNumeroPedido->setVisible(false);
    edtNumeroPedido->setVisible(false);
    lblNatureza = new QLabel(QStringLiteral("Natureza operação impressa no DANFE (opcional)"), this);
    cbbNaturezaDanfe = new QComboBox(this);
    cbbNaturezaDanfe->setToolTip(QStringLiteral("Escolha a natureza fiscal da operação para ser impressa na NF ou NF-e."));
    lblNatureza->setVisible(false);
    cbbNaturezaDanfe->setVisible(false);

    btnConfirmar = new QPushButton(QStringLiteral("[F2] Con&firmar"), this);
    btnConfirmar->setToolTip(QStringLiteral("Confirmar e imprimir a NF."));
    btnSair = new QPushButton(QStringLiteral("[F4] &Cancelar"), this);
    btnSair->setToolTip(QStringLiteral("Retornar a tela anterior."));
    btnVisualizar = new QPushButton(QStringLiteral("[F5] Pré-Visualizar DANFE"), this);
    btnVisualizar->setToolTip(QStringLiteral("Visualizar o DANFE antes da emissão da NF-e."));
    for (QPushButton* b : {btnConfirmar, btnSair, btnVisualizar}) b->setAutoDefault(false);

    ppmObservacao = new QMenu(this);
    Confirmar1 = ppmObservacao->addAction(QStringLiteral("Confirmar"));
    Confirmar1->setShortcut(Qt::Key_F2);
    Cancelar1 = ppmObservacao->addAction(QStringLiteral("Cancelar"));
    Cancelar1->setShortcut(Qt::Key_F4);
    Prvisualizao1 = ppmObservacao->addAction(QStringLiteral("Pré visualização do DANF"));
    Prvisualizao1->setShortcut(Qt::Key_F5);
    addActions({Confirmar1, Cancelar1, Prvisualizao1});
    // The shortcuts press the buttons instead of calling the handlers, so keyboard and mouse
    // follow one path and a disabled button also disables its key.
    connect(Confirmar1, &QAction::triggered, this, [this] { btnConfirmar->click(); });
    connect(Cancelar1, &QAction::triggered, this, [this] { btnSair->click(); });
    connect(Prvisualizao1, &QAction::triggered, this, [this] {
        if (btnVisualizar->isEnabled()) btnVisualizar->click();
    });
    connect(btnConfirmar, &QPushButton::clicked, this, &TFrmObs::btnConfirmarClick);
    connect(btnSair, &QPushButton::clicked, this, &TFrmObs::btnSairClick);
    connect(btnVisualizar, &QPushButton::clicked, this, &TFrmObs::btnVisualizarClick);
    connect(chkTributos, &QCheckBox::toggled, this, &TFrmObs::chkTributosClick);
    connect(MemoAdd, &QPlainTextEdit::textChanged, this, &TFrmObs::MemoAddChange);
    // The key rules need to see a key before the editor inserts it, which only an event filter on
    // the memo allows without subclassing it.
    MemoAdd->installEventFilter(this);

    auto* restantes = new QHBoxLayout;
    restantes->addWidget(Label2);
    restantes->addWidget(LblCaracteresRestantes);
    restantes->addStretch();
    auto* pedido = new QHBoxLayout;
    pedido->addWidget(lblNumeroPedido);
    pedido->addWidget(edtNumeroPedido);
    pedido->addWidget(lblNatureza);
    pedido->addWidget(cbbNaturezaDanfe);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnSair);
    botoes->addWidget(btnVisualizar);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(MemoAdd, 1);
    principal->addLayout(restantes);
    principal->addWidget(chkTributos);
    principal->addWidget(edtTributos);
    principal->addLayout(pedido);
    principal->addLayout(botoes);
    resize(760, 480);

    // Creation.
    TContextoItem& ctx = Principal->contextoItem();
    // Neither case gets the DANFE preview. Disabling the button is enough to stop F5 as well,
    // because its action checks isEnabled().
    if (Principal->vTipoNF == QLatin1String("0") || ctx.aNotaIsServico()) {
        setWindowTitle(QStringLiteral("Dados Adicionais da Nota Fiscal"));
        btnVisualizar->setEnabled(false);
    }
    if (abaNFe() && Principal->perfil.obsNaturezaDanfe) {
        lblNatureza->setVisible(true);
        cbbNaturezaDanfe->setVisible(true);
        // The combo box has to be made visible first, since carregarNaturezasDanfe returns at once
        // for a hidden one.
        carregarNaturezasDanfe(ctx.opcoes.natureza);
    }
}

void TFrmObs::carregarNaturezasDanfe(int natureza) {
    // Before the dialog is shown isVisible() is false even for a control that will appear, so
    // isHidden() is what tells a deliberately hidden combo box from one that is merely not on
    // screen yet.
    if (!cbbNaturezaDanfe->isVisible() && cbbNaturezaDanfe->isHidden()) return;
    // Chooses which group of natures is listed: 1 and 9 select type 1, 8 and 11 select type -1,
    // and any other value, such as 3, stays at type 0.
    int tipo = 0;
    if (natureza == 1 || natureza == 9) tipo = 1;
    else if (natureza == 8 || natureza == 11) tipo = -1;
    db::Query q(DModulo->Conexao);
    q.setSQL(QStringLiteral("Select dsNatOperacao From TB_NaturezaOperacao {NOLOCK} Where itTipo = :TIPO"));
    q.param(QStringLiteral("TIPO"), tipo);
    cbbNaturezaDanfe->clear();
    preencherListaComConsulta(q, cbbNaturezaDanfe);
    // A blank entry after the query's rows lets the operator choose no nature at all.
    cbbNaturezaDanfe->addItem(QString());
}

// Call this before each showing. On the NF-e tab, except for a complementary note, the memo is
// built at the first opening and afterwards only when the signature differs. In the other cases
// the memo starts empty each time.
void TFrmObs::inicializarTela() {
    TContextoItem& ctx = Principal->contextoItem();
    const int natureza = ctx.opcoes.natureza;
    const bool servico = ctx.aNotaIsServico();

    // 1. The click runs only when the box changes.
    chkTributos->setChecked(natureza == NATUREZA_OBS_VENDA || natureza == NATUREZA_OBS_SIMPLES_REMESSA || servico);
    // 2.
    lblNumeroPedido->setVisible(!servico);
    edtNumeroPedido->setVisible(!servico);
    // 3. The operator's text stays while what it was built from is unchanged.
    textoRemontado = false;
    if (abaNFe() && natureza != NATUREZA_OBS_COMPLEMENTAR) {
        const QString assinatura = assinaturaDadosAdicionais(entradaDaTela());
        // Same data as at the last build, so the operator's edits stay and nothing below runs.
        if (montado_ && assinatura == assinatura_) return;
        // Remembered before the rebuild so that the notice appears only when an earlier text was
        // replaced; the first build is silent.
        const bool haviaTexto = montado_;
        MemoAdd->clear();
        montarDadosAdicionais();
        // Taken again after the build: the input holds pointers to the note's objects, and if
        // building changes one of them the stored signature already includes it. Otherwise the
        // next opening would take that change for an edit of the note.
        assinatura_ = assinaturaDadosAdicionais(entradaDaTela());
        // Set only once the build has succeeded. If a database error leaves the first build,
        // montado_ is still false and the next opening tries again.
        montado_ = true;
        if (haviaTexto) {
            textoRemontado = true;
            // Enter must close the message box and not act as Tab, so the switch is turned off for
            // it and put back only if it was on.
            const bool ligado = processaMsgAtivo();
            NaoProcessaMsg();
            ui::informacao(QStringLiteral("Os itens ou os totais da nota mudaram desde a última abertura: o texto dos "
                                          "dados adicionais foi montado de novo."));
            if (ligado) ProcessaMsg();
        }
    } else {
        MemoAdd->clear();
        // Forgets the earlier build, so a later return to an ordinary NF-e builds the text without
        // the notice.
        montado_ = false;
    }
}

void TFrmObs::montarDadosAdicionais() {
    // Declared before dados so that it is still alive for as long as dados may use it.
    ConsultasDaTela consultas;
    TDadosAdicionaisNFe dados(entradaDaTela(), consultas);
    const QStringList linhas = dados.montarDadosAdicionais();
    // Read after the text is built, from the same object, so that the matrix and the text come
    // from one run.
    matriz_totais_CST = dados.matrizTotaisCST();
    // Replacing the text emits textChanged, which refreshes the counter through MemoAddChange.
    MemoAdd->setPlainText(linhas.join(QLatin1Char('\n')));
}

void TFrmObs::chkTributosClick() {
    if (chkTributos->isChecked())
        edtTributos->setText(retornarTextoTributosAproximados(Principal->totaisNF.get(), Principal->listaDeItensNF.get(),
                                                              Principal->listaIBPT.get())
                                 .toUpper());
    else
        edtTributos->clear();
}

// Can be negative, because the limit is applied to typed keys and not to text set by the program:
// a proposed text of 1040 characters gives -40. MemoAddKeyPress therefore tests for zero or less.
int TFrmObs::caracteresRestantes() const { return MAXIMO_CARACTERES - MemoAdd->toPlainText().size(); }

void TFrmObs::MemoAddChange() { LblCaracteresRestantes->setText(QString::number(caracteresRestantes())); }

// Answers through Key: a null character tells eventFilter to drop the key, and a changed one tells
// it to insert the replacement. Only a to z are raised, so 'a' becomes 'A' while 'ç' stays as
// typed.
void TFrmObs::MemoAddKeyPress(QChar& Key) {
    if (caracteresRestantes() <= 0) {
        Key = QChar();
        return;
    }
    if (Key >= QLatin1Char('a') && Key <= QLatin1Char('z')) Key = Key.toUpper();
}

bool TFrmObs::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == MemoAdd) {
        if (evento->type() == QEvent::FocusIn) {
            // Enter breaks lines in the memo.
            NaoProcessaMsg();
        } else if (evento->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(evento);
            QChar c = caractereDigitado(*k);
            // Keys that yield no character, and control codes other than 8 and 13, skip the rules
            // and go on to the editor.
            if (c.isNull() || (c.unicode() < 32 && c.unicode() != 8 && c.unicode() != 13)) return QDialog::eventFilter(alvo, evento);
            const QChar original = c;
            MemoAddKeyPress(c);
            if (c.isNull()) return true;
            if (c != original) {
                // The replacement is inserted by hand and the original event is consumed; letting
                // it through would add the lower-case letter as well. An unchanged character falls
                // through and the editor inserts it normally.
                MemoAdd->insertPlainText(QString(c));
                return true;
            }
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void TFrmObs::btnConfirmarClick() {
    const QString numero = edtNumeroPedido->text();
    if (!numero.isEmpty()) {
        const QString linha = QStringLiteral("Pedido número: ") + numero;
        // Confirmed again after a reopening, the line is there already.
        const QString texto = MemoAdd->toPlainText();
        // An empty memo gets the line without a leading line break. Otherwise only the last line
        // is compared: with number 123, a text that already ends in "Pedido número: 123" is left
        // as it is.
        if (texto.isEmpty())
            MemoAdd->setPlainText(linha);
        else if (texto.split(QLatin1Char('\n')).last() != linha)
            MemoAdd->setPlainText(texto + QLatin1Char('\n') + linha);
    }
    // Set before accept(), which ends the modal loop, so the caller finds the answer ready when
    // exec returns.
    confirmouObservacao = true;
    accept();
}

void TFrmObs::btnSairClick() {
    // Reset explicitly, since the instance may be reopened after an earlier confirmation in the
    // same sale.
    confirmouObservacao = false;
    reject();
}

void TFrmObs::btnVisualizarClick() {
    // Stays 0 when there is no recipient or its code is not a number: " 152 " gives 152 and "ABC"
    // gives 0.
    int pasta = 0;
    if (Principal->dest) {
        bool ok = false;
        pasta = Principal->dest->_CODIGO.trimmed().toInt(&ok);
        if (!ok) pasta = 0;
    }
    // The note of this sale (restored from its XML); none yet: the preview
    // comes after the emission.
    preVisualizacaoDanfe().preVisualizar(pasta, xmlNota);
}
