/*
 * Asks who the sale's recipient is, by name, CPF/CNPJ or the person search, together with the
 * seller and a note, and hands the answer to the sale screen. The constructor starts from the
 * default consumer; the key filters and the search then replace name, code and state, and
 * confirmar() checks them and passes them on through ITelaVendaClientes. documentoDoCliente_ holds
 * the digits of the customer now identified and is empty for the default consumer. The form
 * refuses to close until confirmation or cancellation sets fechaForm.
 */
#include "customers/FrmNotaCidada.h"

#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "core/TeclaEnter.h"
#include "customers/formCdPessoa.h"
#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"
#include "customers/TelaVendaClientes.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QValidator>

// The constructor does not set this pointer. The destructor clears it only if it points to the
// form being destroyed, so another instance may come and go without disturbing it.
TFrmNotaCidada* FrmNotaCidada = nullptr;

// Clears the global before the delete, so code that runs during the destruction already finds it
// null. With no form the delete acts on null and does nothing.
void liberarFrmNotaCidada() {
    TFrmNotaCidada* f = FrmNotaCidada;
    FrmNotaCidada = nullptr;
    delete f;
}

namespace {

const QString DICA_BUSCA = QStringLiteral("Digite ou pressione * para consultar o cadastro");
const QColor COR_JANELA(Qt::white);
const QColor COR_INFO(255, 255, 225);  // clInfoBk

// Upper case as it is typed (the edits' character case).
class Maiusculas : public QValidator {
public:
    using QValidator::QValidator;
    // It never refuses anything: the text is rewritten in place and accepted, so a validator does
    // the job of a character case. The length limit is left to the edit's setMaxLength.
    State validate(QString& texto, int&) const override {
        texto = texto.toUpper();
        return Acceptable;
    }
};

// The character a key press types, as the key filters see it: Enter 13,
// Backspace 8, Ctrl+letter its control code; null for keys that type nothing.
QChar caractereDaTecla(const QKeyEvent* k) {
    // Enter and Backspace are answered from the key code, before the test below that discards
    // control characters from the typed text. Ctrl+V, for example, gives 22, its place in the
    // alphabet.
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Backspace: return QChar(8);
    default: break;
    }
    if (k->modifiers() & Qt::AltModifier) return {};
    if ((k->modifiers() & Qt::ControlModifier) && k->key() >= Qt::Key_A && k->key() <= Qt::Key_Z)
        return QChar(k->key() - Qt::Key_A + 1);
    const QString t = k->text();
    // Tab, Esc and Delete may carry a control character as their text. They count as typing
    // nothing, so the filters let them through to the control.
    if (t.isEmpty() || t.at(0) < QLatin1Char(' ') || t.at(0) == QChar(0x7f)) return {};
    return t.at(0);
}

bool ehEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto, int x, int y) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->move(x, y);
    l->adjustSize();
    return l;
}

// A maximo of 0 leaves Qt's own length limit. The validator has the edit as its parent and is
// destroyed with it.
QLineEdit* edit(QWidget* pai, const char* nome, const QRect& r, int maximo, bool maiusculas) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setGeometry(r);
    if (maximo > 0) e->setMaxLength(maximo);
    if (maiusculas) e->setValidator(new Maiusculas(e));
    return e;
}

QPushButton* botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica, int y) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    b->setGeometry(16, y, 388, 30);
    // Enter is Tab on this form: no button is pressed by it.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// The form is opened from the sale screen; without one it reads the
// defaults and asks nothing.
PerfilDestinatario perfilAtual() {
    const ITelaVendaClientes* tela = telaVendaClientes();
    return tela ? tela->perfilDoTurno().destinatario : PerfilDestinatario{};
}

QString textoPrevenda() {
    const ITelaVendaClientes* tela = telaVendaClientes();
    return tela ? tela->prevendaDigitada() : QString();
}

} // namespace

TFrmNotaCidada::TFrmNotaCidada(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("FrmNotaCidada"));
    setWindowTitle(QStringLiteral("Identificação do destinatário"));
    // No border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(420, 400);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setGeometry(8, 8, 404, 355);

    Label2 = rotulo(this, "Label2", QStringLiteral("Cliente   (Digite * para buscar do cadastro)"), 16, 16);
    EdtNome = edit(this, "EdtNome", QRect(16, 34, 300, 24), 40, true);
    EdtNome->setToolTip(DICA_BUSCA);
    Label6 = rotulo(this, "Label6", QStringLiteral("Código"), 324, 16);
    edtCodCliente = edit(this, "edtCodCliente", QRect(324, 34, 80, 24), 0, false);
    edtCodCliente->setReadOnly(true);
    edtCodCliente->setToolTip(QStringLiteral("Código do cliente"));
    Label1 = rotulo(this, "Label1", QStringLiteral("CPF / CNPJ    (Digite * para buscar do cadastro)"), 16, 64);
    EdtCpfCnpj = edit(this, "EdtCpfCnpj", QRect(16, 82, 180, 24), 14, true);
    EdtCpfCnpj->setToolTip(DICA_BUSCA);
    lblVendedor = rotulo(this, "lblVendedor", QStringLiteral("Vendedor"), 204, 64);
    cbbVendedor = new QComboBox(this);
    cbbVendedor->setObjectName(QStringLiteral("cbbVendedor"));
    cbbVendedor->setGeometry(204, 82, 200, 24);
    chkEmail = new QCheckBox(QStringLiteral("Enviar XML via email para o cliente"), this);
    chkEmail->setObjectName(QStringLiteral("chkEmail"));
    chkEmail->setToolTip(
        QStringLiteral("Quando selecionado, será enviado um email para o cliente com o XML da NFC-e."));
    chkEmail->setGeometry(16, 112, 388, 20);
    chkEmail->setEnabled(false);
    edtEmail = edit(this, "edtEmail", QRect(16, 134, 388, 24), 80, false);
    edtEmail->setToolTip(QStringLiteral("Digite um email válido para enviar o XML"));
    edtEmail->setEnabled(false);
    Label4 = rotulo(this, "Label4", QStringLiteral("Partida"), 16, 164);
    Edit3 = edit(this, "Edit3", QRect(16, 182, 120, 24), 14, true);
    Edit3->setToolTip(QStringLiteral("Entre com a Inscrição Estadual ou RG para esse cliente"));
    Label9 = rotulo(this, "Label9", QStringLiteral("Fabricação"), 144, 164);
    MaskEdit1 = edit(this, "MaskEdit1", QRect(144, 182, 80, 24), 0, false);
    MaskEdit1->setInputMask(QStringLiteral("99/9999;_"));
    Label10 = rotulo(this, "Label10", QStringLiteral("Validade"), 232, 164);
    MaskEdit2 = edit(this, "MaskEdit2", QRect(232, 182, 80, 24), 0, false);
    MaskEdit2->setInputMask(QStringLiteral("99/9999;_"));
    lblCaracteresRestantes = rotulo(this, "lblCaracteresRestantes", QStringLiteral("80"), 380, 164);
    memo1 = new QPlainTextEdit(this);
    memo1->setObjectName(QStringLiteral("memo1"));
    memo1->setToolTip(QStringLiteral("Campo opcional do endereço do cliente"));
    memo1->setTabChangesFocus(true);
    memo1->setGeometry(16, 182, 388, 60);
    BtnConfirmar = botao(this, "BtnConfirmar", QStringLiteral("[F2] Con&firmar"),
                         QStringLiteral("Confirmar o destinatario"), 250);
    btnEntregarDomicilio = botao(this, "btnEntregarDomicilio", QStringLiteral("[F3] NFC-e com entrega em domicílio..."),
                                 QStringLiteral("Caso a entrega seja em domicílio do cliente, será necessário "
                                                "informar o endereço completo e uma transportadora."),
                                 286);
    btnEntregarDomicilio->setEnabled(false);  // nothing enables it
    BtnCancelar = botao(this, "BtnCancelar", QStringLiteral("[F4] Cancelar"),
                        QStringLiteral("Cancelar e retornar para tela de venda."), 322);

    // The captions whole, none over the next: the seller's column starts
    // after the CPF caption (and the code's after the name caption) with
    // the screen's font, and the form widens by what they need.
    const int colunaCodigo = std::max(324, Label2->x() + Label2->sizeHint().width() + 10);
    const int colunaVendedor = std::max(204, Label1->x() + Label1->sizeHint().width() + 10);
    const int extra = std::max(colunaCodigo - 324, colunaVendedor - 204);
    // Kept because the layout for the lot fields, further down, sets the frame and form widths
    // again from their base values and must add the same excess.
    larguraExtra_ = extra;
    if (extra > 0) {
        for (QWidget* w : {static_cast<QWidget*>(Bevel1), static_cast<QWidget*>(chkEmail),
                           static_cast<QWidget*>(edtEmail), static_cast<QWidget*>(memo1),
                           static_cast<QWidget*>(BtnConfirmar), static_cast<QWidget*>(btnEntregarDomicilio),
                           static_cast<QWidget*>(BtnCancelar)})
            w->resize(w->width() + extra, w->height());
        EdtNome->resize(EdtNome->width() + extra, EdtNome->height());
        for (QWidget* w : {static_cast<QWidget*>(Label6), static_cast<QWidget*>(edtCodCliente),
                           static_cast<QWidget*>(lblVendedor), static_cast<QWidget*>(cbbVendedor),
                           static_cast<QWidget*>(lblCaracteresRestantes)})
            w->move(w->x() + extra, w->y());
        setFixedSize(420 + extra, 400);
    }
    // Every edit selects its text when it takes the focus from the keyboard
    // or the program (not from a click).
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->installEventFilter(this);

    setTabOrder(EdtNome, edtCodCliente);
    setTabOrder(edtCodCliente, EdtCpfCnpj);
    setTabOrder(EdtCpfCnpj, cbbVendedor);
    setTabOrder(cbbVendedor, chkEmail);
    setTabOrder(chkEmail, edtEmail);
    setTabOrder(edtEmail, Edit3);
    setTabOrder(Edit3, MaskEdit1);
    setTabOrder(MaskEdit1, MaskEdit2);
    setTabOrder(MaskEdit2, memo1);
    setTabOrder(memo1, BtnConfirmar);
    setTabOrder(BtnConfirmar, btnEntregarDomicilio);
    setTabOrder(btnEntregarDomicilio, BtnCancelar);

    // The popup menu of every control, with the form's two shortcuts.
    ppmClienteNFC = new QMenu(this);
    ppmClienteNFC->setObjectName(QStringLiteral("ppmClienteNFC"));
    Confirmar1 = ppmClienteNFC->addAction(QStringLiteral("Confirmar"));
    Confirmar1->setShortcut(Qt::Key_F2);
    Cancelar1 = ppmClienteNFC->addAction(QStringLiteral("Cancelar"));
    Cancelar1->setShortcut(Qt::Key_F4);
    for (QAction* a : {Confirmar1, Cancelar1}) {
        // The menu is normally hidden, so its actions are added to the form as well; that makes F2
        // and F4 work from whichever control has the focus. They go through click(), so the keys
        // and the mouse end in the same handler.
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(Confirmar1, &QAction::triggered, this, [this] {
        if (BtnConfirmar->isEnabled()) BtnConfirmar->click();
    });
    connect(Cancelar1, &QAction::triggered, this, [this] {
        if (BtnCancelar->isEnabled()) BtnCancelar->click();
    });
    // findChildren also reaches nested widgets, such as the viewport of the memo. The menu is
    // itself a child of the form and is left out, or it would open itself. Each lambda keeps w,
    // which is also the sender, so the connection ends when w is destroyed.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w == ppmClienteNFC) continue;
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& ponto) { ppmClienteNFC->popup(w->mapToGlobal(ponto)); });
    }

    connect(BtnConfirmar, &QPushButton::clicked, this, &TFrmNotaCidada::BtnConfirmarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFrmNotaCidada::BtnCancelarClick);
    connect(memo1, &QPlainTextEdit::textChanged, this, &TFrmNotaCidada::atualizarContador);
    // Only unchecking acts here. The creation below fills and enables the e-mail edit itself after
    // checking the box.
    connect(chkEmail, &QCheckBox::toggled, this, [this](bool marcado) {
        if (marcado) return;
        edtEmail->clear();
        edtEmail->setEnabled(false);
    });
    // Both edits already have this filter from the loop above. Qt keeps one entry per filter
    // object, so a key is still handled once. The memo is no QLineEdit and gets its filter only
    // here.
    EdtCpfCnpj->installEventFilter(this);
    EdtNome->installEventFilter(this);
    memo1->installEventFilter(this);

    // --- the creation -----------------------------------------------------------
    db::Conexao& conexao = DModulo->Conexao;
    ITelaVendaClientes* tela = telaVendaClientes();
    if (tela) tela->descartarDestinatario();

    // Must come before the e-mail and seller lookups below, since both read the code that it
    // writes into edtCodCliente.
    voltarAoConsumidorPadrao();

    const PerfilDestinatario perfil = perfilAtual();
    if (perfil.rotuloFuncionario) lblVendedor->setText(QStringLiteral("Funcionário"));

    // The lot fields sit at y 182, the same place as the memo. With them in use the memo goes down
    // 37 pixels, to 219, and the buttons 31, to 281, 317 and 353. Otherwise the fields are hidden
    // and their captions serve the memo: Label4 becomes its title and Label10 the caption of the
    // counter.
    if (perfil.observacaoDeLote) {
        Bevel1->setGeometry(8, 8, 404 + larguraExtra_, 391);
        memo1->move(memo1->x(), 219);
        BtnConfirmar->move(BtnConfirmar->x(), 281);
        btnEntregarDomicilio->move(btnEntregarDomicilio->x(), 317);
        BtnCancelar->move(BtnCancelar->x(), 353);
        setFixedSize(420 + larguraExtra_, 405);
    } else {
        Label4->setText(QStringLiteral("Observações"));
        Label4->adjustSize();
        Label10->move(255, Label10->y());
        Label10->setText(QStringLiteral("Caracteres Restantes:"));
        Label10->adjustSize();
        // The count right after its caption, both inside the frame, whatever
        // the width of the screen's font.
        const int direita = Bevel1->geometry().right() - 4;
        const int numero = lblCaracteresRestantes->fontMetrics().horizontalAdvance(QStringLiteral("80")) + 2;
        // Worked case without extra width: the frame's right edge is 411, so direita is 407. With
        // a caption of 150 and a count of 16, the caption starts at min(255, 407 - 16 - 4 - 150) =
        // 237, and the count at 391 ends exactly at 407.
        Label10->move(std::min(255, direita - numero - 4 - Label10->width()), Label10->y());
        lblCaracteresRestantes->move(Label10->geometry().right() + 5, Label10->y());
        Edit3->hide();
        MaskEdit1->hide();
        MaskEdit2->hide();
        Label9->hide();
    }
    // The form ends where its frame does, with the same margin as above it.
    setFixedSize(width(), Bevel1->geometry().bottom() + 1 + Bevel1->y());

    if (tela && tela->configuracoesDoTurno().tipoDanfNfc == 5) {
        chkEmail->setChecked(true);
        edtEmail->setEnabled(true);
        pintar(edtEmail, true);
        edtEmail->setText(retornarEmailNfe(conexao, edtCodCliente->text().toInt()));
    }

    preencherComboFuncionarios(conexao, cbbVendedor, textoPrevenda().isEmpty());
    // An upper-case combo shows its items upper-cased too.
    for (int i = 0; i < cbbVendedor->count(); ++i) cbbVendedor->setItemText(i, cbbVendedor->itemText(i).toUpper());
    if (!perfil.semVendedorDoCliente) inserirVendedorCombo(getCodigoVendedor(edtCodCliente->text()));
    // Nobody preselected (the operator is no seller, the consumer has none
    // of its own): the first seller, so Enter and F2 go on.
    if (cbbVendedor->currentIndex() < 0 && cbbVendedor->count() > 0 && cbbVendedor->isEnabled())
        cbbVendedor->setCurrentIndex(0);

    const QString memo = retornarMemoPrevenda(conexao, textoPrevenda());
    // textChanged is already connected at this point, so filling the memo also brings the counter
    // up to date.
    if (!memo.isEmpty()) memo1->setPlainText(memo);

    ProcessaMsg();
}

TFrmNotaCidada::~TFrmNotaCidada() {
    if (FrmNotaCidada == this) FrmNotaCidada = nullptr;
}

// Only the background changes: white for a field open to editing, the hint colour for a locked
// one. Callers set the enabled or read-only state separately, so the two have to be kept in step.
void TFrmNotaCidada::pintar(QWidget* w, bool editavel) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, editavel ? COR_JANELA : COR_INFO);
    w->setPalette(p);
}

// --- services other screens call -------------------------------------------------

bool TFrmNotaCidada::getTipoPreco(int codigoCliente) { return ::getTipoPreco(DModulo->Conexao, codigoCliente); }

int TFrmNotaCidada::getCodigoVendedor(const QString& parametro) {
    // The :: picks the free function of the same name; without it the lookup would stop at this
    // method, whose parameters differ. The typed pre-sale goes along with the customer's code.
    return ::getCodigoVendedor(DModulo->Conexao, parametro, textoPrevenda());
}

// Selects a seller in the combo by code; the constructor and receberPessoa use it for that effect
// and ignore the result. Code 1 stands for the operator of the current shift. If the operator's
// code is not a number, or there is no sale screen, it becomes 0 and the combo stays as it was.
bool TFrmNotaCidada::inserirVendedorCombo(int codigoVendedor) {
    if (codigoVendedor == 1) {
        bool ok = false;
        const ITelaVendaClientes* tela = telaVendaClientes();
        codigoVendedor = tela ? tela->turnoDoCaixa().codigoOperador.trimmed().toInt(&ok) : 0;
        if (!ok) codigoVendedor = 0;
    }
    if (codigoVendedor <= 0) return false;
    QString nome;
    if (!retornarNomeVendedor(DModulo->Conexao, codigoVendedor, nome)) {
        cbbVendedor->setEnabled(true);
        pintar(cbbVendedor, true);
        return false;
    }
    // The items have the form "NOME | 12", so the text is rebuilt the same way from name and code.
    // confirmar() later takes the code from the second field, which ties the three places to this
    // format.
    const int indice = cbbVendedor->findText(nome % QStringLiteral(" | ") % QString::number(codigoVendedor));
    if (indice >= 0) {
        cbbVendedor->setCurrentIndex(indice);
        // The pre-sale's seller stays.
        if (!textoPrevenda().isEmpty()) {
            cbbVendedor->setEnabled(false);
            pintar(cbbVendedor, false);
        }
    }
    return false;
}

// Returns true, after telling the operator, only when all the conditions hold; any one failing
// lets the sale go on. An empty UF counts as different from a filled vEstado, which is why the
// default consumer and a customer without an address are given the issuer's state.
bool TFrmNotaCidada::clienteDeOutroEstado(const QString& UF) {
    const ITelaVendaClientes* tela = telaVendaClientes();
    if (!tela || UF == tela->configuracoesDoTurno().vEstado || tela->vendaEmEcf() || tela->indicadorDePresenca() != 4)
        return false;
    SemEnterComoTab semEnter;
    ui::aviso(QStringLiteral("A legislação não permite emitir um NFC-e para um destinatário de outro estado. "
                             "Favor emitir uma NF-e."));
    return true;
}

// --- the person search ---------------------------------------------------------------

void TFrmNotaCidada::abrirPesquisaPessoa() {
    NaoProcessaMsg();
    auto* pesquisa = new TfrmCdPessoa(this);
    // The chosen person comes back through this callback and not through the result of exec(),
    // which is ignored. When nobody is chosen the callback does not run and the fields keep what
    // they had.
    pesquisa->aoEscolher = [this](const PessoaPesquisada& p) { receberPessoa(p); };
    try {
        pesquisa->executaAdoDestinatario({QStringLiteral("C")});
        pesquisa->exec();
    } catch (...) {
        ProcessaMsg();
    }
    delete pesquisa;
    // The focus goes to the document even when the search was opened from the name.
    EdtCpfCnpj->setFocus();
    EdtCpfCnpj->selectAll();
}

void TFrmNotaCidada::receberPessoa(const PessoaPesquisada& pessoa) {
    edtCodCliente->setText(pessoa.Codigo.trimmed());
    EdtCpfCnpj->setText(pessoa.CPF_CNPJ.trimmed());
    // The digits come from the person's record and not from the edit, which holds at most 14
    // characters. identificarPeloDocumento compares digits only, so punctuation makes no
    // difference.
    documentoDoCliente_ = retornarSomenteNumeros(pessoa.CPF_CNPJ);
    EdtNome->setText(pessoa.Nome.trimmed());
    ufDestinatario = pessoa.UF.trimmed();
    if (!perfilAtual().semVendedorDoCliente) inserirVendedorCombo(getCodigoVendedor(edtCodCliente->text()));
}

// --- keys ----------------------------------------------------------------------------

bool TFrmNotaCidada::prevendaDigitada() const { return !textoPrevenda().isEmpty(); }

// A typed pre-sale already brings its customer, so a document does not replace him. The exception
// is a sale by comanda with UsaDulmDelivery on.
bool TFrmNotaCidada::podeBuscarPorDocumento() const {
    const ITelaVendaClientes* tela = telaVendaClientes();
    return !prevendaDigitada() || (tela && tela->vendaComComanda() && tela->configuracoesDoTurno().UsaDulmDelivery);
}

// The result is one text such as "NOME|57", whose field 1 is the name and field 2 the code. When
// nothing is found it returns false before touching any field. The document edit is left to the
// caller, as the document may have been typed in the name.
bool TFrmNotaCidada::buscarPorDocumento(const QString& documento) {
    const QString achado = buscarClientePeloCpfCnpj(DModulo->Conexao, documento);
    if (achado.isEmpty()) return false;
    EdtNome->setText(pegaCampoDelimitado(achado, QStringLiteral("|"), 1));
    edtCodCliente->setText(pegaCampoDelimitado(achado, QStringLiteral("|"), 2));
    documentoDoCliente_ = retornarSomenteNumeros(documento);
    // The state is the customer's, as when he comes from the search (the
    // one the law's check reads); without an address, the issuer's.
    const QString uf = buscarDadosClienteNFCe(DModulo->Conexao, edtCodCliente->text().trimmed().toInt()).uf;
    const ITelaVendaClientes* tela = telaVendaClientes();
    ufDestinatario = !uf.isEmpty() || !tela ? uf : tela->configuracoesDoTurno().vEstado;
    return true;
}

void TFrmNotaCidada::identificarPeloDocumento(const QString& documento) {
    if (buscarPorDocumento(documento)) return;
    // Reached when the document is not in the register. With nobody identified, a name typed by
    // hand stays. With a customer identified by 11111111111 and 22222222222 typed over it, name
    // and code return to the default consumer, so the new document is not sold under the old
    // customer. If the digits are still his own, he stays.
    if (documentoDoCliente_.isEmpty() || retornarSomenteNumeros(documento) == documentoDoCliente_) return;
    voltarAoConsumidorPadrao();
}

// EdtCpfCnpj is not touched, so an unregistered document remains on the sale under the default
// consumer. Clearing documentoDoCliente_ marks that nobody is identified.
void TFrmNotaCidada::voltarAoConsumidorPadrao() {
    const ConsumidorPadrao consumidor = buscarConsumidorPadrao(DModulo->Conexao);
    edtCodCliente->setText(QString::number(consumidor.codigo));
    EdtNome->setText(consumidor.nome);
    documentoDoCliente_.clear();
    if (const ITelaVendaClientes* tela = telaVendaClientes()) ufDestinatario = tela->configuracoesDoTurno().vEstado;
}

bool TFrmNotaCidada::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::FocusIn) {
        auto* e = qobject_cast<QLineEdit*>(alvo);
        // A click is left out because the mouse sets the cursor and the selection itself. The
        // event then continues to the base class, so the edit still receives its focus.
        if (e && static_cast<QFocusEvent*>(evento)->reason() != Qt::MouseFocusReason) e->selectAll();
    }
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // The searches behind these keys read the database and may throw, and an exception must
        // not travel through Qt's event delivery. After the message the key is consumed, so it has
        // no further effect on the edit.
        try {
            if (alvo == EdtCpfCnpj) return teclaCpfCnpj(k);
            if (alvo == EdtNome) return teclaNome(k);
        } catch (const std::exception& e) {
            dizerFalha(e);
            return true;
        }
        if (alvo == memo1) return teclaMemo(k);
    }
    return QDialog::eventFilter(alvo, evento);
}

bool TFrmNotaCidada::teclaCpfCnpj(QKeyEvent* k) {
    QChar c = caractereDaTecla(k);
    if (c.isNull()) return false;
    // With the name locked the document keeps only the number filter: neither * nor Enter
    // searches.
    if (EdtNome->isReadOnly()) {
        filtrarTeclaNumero(c);
        return c.isNull();
    }
    // Tested before the number filter, so that the filter has no say over the search key.
    if (c == QLatin1Char('*')) {
        abrirPesquisaPessoa();
        return true;
    }
    if (ehEnter(k)) {
        // Only complete lengths are looked up: 11 digits for a CPF and 14 for a CNPJ. A partial
        // document costs no query and leaves the identified customer in place.
        const int n = static_cast<int>(EdtCpfCnpj->text().size());
        if ((n == 11 || n == 14) && podeBuscarPorDocumento()) identificarPeloDocumento(EdtCpfCnpj->text());
    }
    // The filter receives the character by reference and sets it to null when it refuses it;
    // returning true then keeps the key from the edit.
    filtrarTeclaNumero(c);
    return c.isNull();
}

bool TFrmNotaCidada::teclaNome(QKeyEvent* k) {
    if (EdtNome->isReadOnly()) return false;
    const QChar c = caractereDaTecla(k);
    if (c == QLatin1Char('*')) {
        abrirPesquisaPessoa();
        return true;
    }
    if (ehEnter(k)) {
        // The text is copied first because a successful search overwrites EdtNome with the
        // customer's name, and the copy is what goes to the document edit. It calls
        // buscarPorDocumento directly: a name may also have 11 characters, such as "LOJA CENTRO",
        // and must stay when no customer is found.
        const QString texto = EdtNome->text();
        const int n = static_cast<int>(texto.size());
        if ((n == 11 || n == 14) && podeBuscarPorDocumento() && buscarPorDocumento(texto)) EdtCpfCnpj->setText(texto);
    }
    return false;
}

// Enter is swallowed, so typing cannot start a new line. The limit is read from the counter's own
// text, which atualizarContador keeps current. Letters from a to z are inserted here in upper case
// and the key is consumed, or the memo would insert the letter a second time.
bool TFrmNotaCidada::teclaMemo(QKeyEvent* k) {
    if (ehEnter(k)) return true;
    const QChar c = caractereDaTecla(k);
    if (c.isNull()) return false;  // Delete, arrows: never counted
    if (lblCaracteresRestantes->text() == QLatin1String("0")) return true;
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
        memo1->insertPlainText(QString(c.toUpper()));
        return true;
    }
    return false;
}

void TFrmNotaCidada::atualizarContador() {
    // Line breaks count as characters too: a text of 12 leaves 68. teclaMemo compares this label
    // with "0", so it must hold the bare number.
    lblCaracteresRestantes->setText(QString::number(80 - memo1->toPlainText().size()));
    lblCaracteresRestantes->adjustSize();
}

// --- activation and closing ------------------------------------------------------------

void TFrmNotaCidada::FormActivate() {
    const ITelaVendaClientes* tela = telaVendaClientes();
    if (tela && tela->vendaComComanda() && tela->configuracoesDoTurno().UsaDulmDelivery &&
        EdtNome->text().toUpper().contains(QLatin1String("CONSUMIDOR")))
        EdtNome->setReadOnly(false);
}

void TFrmNotaCidada::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormActivate();
}

void TFrmNotaCidada::closeEvent(QCloseEvent* evento) {
    if (fechaForm)
        evento->accept();
    else
        evento->ignore();
}

void TFrmNotaCidada::reject() {
    // Esc and the window's close request do nothing: F2 or F4 close it.
    if (fechaForm) QDialog::reject();
}

// --- confirmation and cancellation -------------------------------------------------------

QString TFrmNotaCidada::montarObservacao() const {
    QString observacao;
    if (perfilAtual().observacaoDeLote)
        observacao = QStringLiteral("Partida: ") % Edit3->text() % QStringLiteral(" Fabric.: ") % MaskEdit1->text() %
                     QStringLiteral(" Validade: ") % MaskEdit2->text() % QLatin1Char(' ');
    // Lines are joined with nothing between them and empty ones are dropped: "AB", "" and "CD"
    // become "ABCD".
    for (const QString& linha : memo1->toPlainText().split(QLatin1Char('\n')))
        if (!linha.isEmpty()) observacao += linha;
    return observacao;
}

void TFrmNotaCidada::dizerFalha(const std::exception& e) {
    SemEnterComoTab semEnter;
    ui::erro(mensagemDe(e));
}

void TFrmNotaCidada::BtnConfirmarClick() {
    // A failure in confirmar() leaves the form open for another try, since fechaForm is set only
    // after its last call to the sale screen.
    try {
        confirmar();
    } catch (const std::exception& e) {
        dizerFalha(e);
    }
}

void TFrmNotaCidada::confirmar() {
    ITelaVendaClientes* tela = telaVendaClientes();
    if (!tela) return;
    ITelaVendaClientes& p = *tela;
    if (clienteDeOutroEstado(ufDestinatario)) {
        EdtCpfCnpj->setFocus();
        return;
    }
    if (cbbVendedor->currentText().isEmpty() || cbbVendedor->currentIndex() < 0) {
        SemEnterComoTab semEnter;
        ui::aviso(QStringLiteral("Para prosseguir com a venda, você precisa selecionar um vendedor."));
        return;
    }

    const int n = static_cast<int>(EdtCpfCnpj->text().size());
    // True when the document came with the pre-sale and the name is locked; it is then taken as it
    // is. Otherwise the document is identified here as well, since F2 can be pressed without an
    // Enter in the field, and the code and name read below must belong to the document shown.
    const bool documentoDaPrevenda =
        prevendaDigitada() && EdtNome->isReadOnly() &&
        !(p.vendaComComanda() && p.configuracoesDoTurno().UsaDulmDelivery);
    if ((n == 11 || n == 14) && !documentoDaPrevenda) identificarPeloDocumento(EdtCpfCnpj->text());

    p.venderNfcePresencial();

    const QString documento = EdtCpfCnpj->text().trimmed();
    // A blank document is accepted and leaves the sale without one. The inner block ends the Enter
    // guard before the focus returns to the edit.
    if (!documento.isEmpty() && !::ValidaCpfCnpj(EdtCpfCnpj->text())) {
        {
            SemEnterComoTab semEnter;
            ui::mostrar({QStringLiteral("Digite novamente ou deixe em branco!!"), QStringLiteral("CPF ou CNPJ inválido."),
                         ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok});
        }
        EdtCpfCnpj->setFocus();
        return;
    }

    const QString observacao = montarObservacao();
    // Read after the identification above, which may have changed the code. The due date and the
    // retail price both depend on it.
    const int codigoCliente = edtCodCliente->text().trimmed().toInt();
    p.lerVencimentoDoCliente(codigoCliente);
    if (!perfilAtual().precoSemTipoDoCliente) p.definirPrecoDeVarejo(getTipoPreco(codigoCliente));

    const QString vendedor = pegaCampoDelimitado(cbbVendedor->currentText(), QStringLiteral("|"), 2);
    // A recipient that the sale screen already has only gets the seller; name, document and note
    // are passed just when one is created.
    if (p.temDestinatario())
        p.definirVendedorDoDestinatario(vendedor);
    else
        p.criarDestinatario(codigoCliente, documento, EdtNome->text().trimmed(), vendedor, observacao);

    p.aplicarFidelidadeDoCliente();
    // Set before accept(), because closeEvent refuses to close while it is false.
    fechaForm = true;
    accept();
}

void TFrmNotaCidada::BtnCancelarClick() {
    ITelaVendaClientes* tela = telaVendaClientes();
    if (!tela) {
        fechaForm = true;
        QDialog::reject();
        return;
    }
    ITelaVendaClientes& p = *tela;
    const QString prevenda = textoPrevenda();
    // Pre-sales come first, and orders are forgotten only when there are none. The unlocking needs
    // a number: an empty text fails toInt, so pre-sales that were not typed here are just
    // forgotten.
    if (p.temPrevendas() || !prevenda.isEmpty()) {
        bool numero = false;
        const int nrOrcamento = prevenda.toInt(&numero);
        if (numero) {
            // The typed pre-sale goes back to the other stations; a failure
            // is told and the identification closes all the same.
            try {
                p.desbloquearPrevenda(nrOrcamento);
            } catch (const std::exception& e) {
                ui::erro(mensagemDe(e));
            }
            if (p.abaDeVendaNaTela() && p.configuracoesDoTurno().UsaDulmDelivery)
                p.cancelarVendaComanda(nrOrcamento);
        }
        p.esquecerPrevendas();
    } else if (p.temPedidos()) {
        p.esquecerPedidos();
    }
    fechaForm = true;
    QDialog::reject();
    // This works on the sale screen and not on the form, so it can follow the closing.
    p.limparCamposDoItem();
}
