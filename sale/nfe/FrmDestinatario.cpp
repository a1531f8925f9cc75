/*
 * Lets the operator choose the launch type, the nature of the operation, the recipient, the
 * seller, the freight and the carrier of a note, and writes the outcome into Principal, which
 * holds the recipient, the document lists and the totals. Choosing a type or a nature resets what
 * depended on the previous one; leaving the code or launch field loads a person or a document. F2
 * runs its checks in a fixed order and then accepts; F4 leaves and reports through telaAResetar.
 * FrmDestinatario and Principal->destinatarioImportacao point at the living form and must be
 * cleared with it.
 */
#include "sale/nfe/FrmDestinatario.h"

#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "core/FuncoesFormulario.h"
#include "core/TeclaEnter.h"
#include "customers/formCdPessoa.h"
#include "fiscal/item/ContextoItem.h"
#include "platform/ui/CampoData.h"
#include "sale/nfe/FrmListaPedidos.h"
#include "sale/nfe/FrmReferenciamento.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/dialogs/FrmConsultaPrevenda.h"
#include "sale/screen/FrmPrincipal.h"
#include "sale/items/LoteValidade.h"
#include "sale/items/NumeroDigitado.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QValidator>

using namespace regras_destinatario;

// The form in use, or null. The destructor clears it when it still points at the form being
// destroyed.
TFrmDestinatario* FrmDestinatario = nullptr;

// Both shared pointers are cleared before the form is released, so that code running meanwhile
// finds no form instead of one being taken down. With no form it does nothing.
void liberarFrmDestinatario() {
    TFrmDestinatario* f = FrmDestinatario;
    FrmDestinatario = nullptr;
    if (!f) return;
    if (Principal && Principal->destinatarioImportacao == f) Principal->destinatarioImportacao = nullptr;
    liberarFormulario(f);
}

namespace {

const QColor COR_JANELA(Qt::white);
const QColor COR_INFO(255, 255, 225);  // clInfoBk

// Upper case by way of the validator: validate receives the text by reference and may rewrite it,
// and by answering Acceptable it refuses no key.
class Maiusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& texto, int&) const override {
        texto = texto.toUpper();
        return Acceptable;
    }
};

// These widgets are placed by coordinates with no layout to size them, hence the adjustSize.
QLabel* rotulo(QWidget* pai, const QString& texto, int x, int y) {
    auto* l = new QLabel(texto, pai);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// Puts the caption at y and the field 16 pixels lower, so a row given at 46 has its field at 62. A
// maximo of 0 leaves Qt's own length limit. The validator is a child of the field and is deleted
// with it.
QLineEdit* edit(QWidget* pai, const char* nome, const QString& legenda, int x, int y, int largura, int maximo,
                bool maiusculas = false) {
    rotulo(pai, legenda, x, y);
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setGeometry(x, y + 16, largura, 22);
    if (maximo > 0) e->setMaxLength(maximo);
    if (maiusculas) e->setValidator(new Maiusculas(e));
    return e;
}

// Same 16-pixel step as edit, so that captions and fields of one row line up.
QComboBox* combo(QWidget* pai, const char* nome, const QString& legenda, int x, int y, int largura) {
    rotulo(pai, legenda, x, y);
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setGeometry(x, y + 16, largura, 22);
    return c;
}

QPushButton* botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica, const QRect& r) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    b->setGeometry(r);
    // Neither default nor auto-default: Enter in a field must not press a button of the dialog.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

void avisoAtencao(const QString& texto) {
    // Held for as long as the message is open; its destructor ends the effect on return.
    SemEnterComoTab sem;
    ui::aviso(texto, QStringLiteral("Atenção"));
}

// Text that is not a whole number, or that does not fit an int, gives 0 with no message. What the
// operator types is read by lerNumeroDigitado first, which does tell.
int inteiroOuZero(const QString& texto) {
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The recipient's code as the field holds it (typed, pasted or picked), read
// by the screen's one rule for typed numbers: "12a", "-2", "0" or ten digits
// are no person's code and are refused with their reason, never read as 0.
TNumeroDigitado codigoDoCampo(const QLineEdit* campo) {
    return lerNumeroDigitado(campo->text(), QStringLiteral("um código de destinatário"));
}

// With no main form the answer is that there are no items, so nobody is asked about losing them.
bool temItensNaNFe() { return Principal && !Principal->listaDeItensEstaVazia(); }

} // namespace

// --- creation ---------------------------------------------------------------------------

TFrmDestinatario::TFrmDestinatario(QWidget* pai) : QDialog(pai) {
    // Principal is read here without a test, so the main form must exist first. The widgets are
    // built before the numbered steps, which work on them.
    setObjectName(QStringLiteral("FrmDestinatario"));
    setWindowTitle(QStringLiteral("Seleção de Destinatário (obrigatório) e Transportador (opicional)"));
    // CustomizeWindowHint with a title and no close hint gives a title bar without a close button,
    // in keeping with closeEvent.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(760, 600);
    perfilForm = Principal->perfil.formDestinatario;
    montarControles();
    montarMenu();

    // 1. The seller's label.
    if (perfilForm.rotuloFuncionario) lbl28->setText(QStringLiteral("Funcionário / Responsável | Código"));
    // 2. The first launch type names the NFC-e in Sergipe.
    if (!Principal->existeVendaPendente && Principal->vEstado == QLatin1String("SE"))
        grupoTipo->button(0)->setText(itensTipoLancamento(true).first());
    // 3.
    DtSaida->setDate(QDate::currentDate());
    DtLancto->setDate(QDate::currentDate());
    // 4.
    const bool importacao = Principal->chkImportacao && Principal->chkImportacao->isChecked();
    // A foreign recipient may have no CNPJ/CPF and no Brazilian CEP, so with the import box ticked
    // neither is demanded on confirming.
    marcarObrigatorio(EdtCnpjCpf, !importacao);
    marcarObrigatorio(MskCep, !importacao);
    pintar(MskCep, true);
    // 5.
    preencherComboFuncionarios(DModulo->Conexao, CbxVendedor, true);
    // A combo selects its first entry as it is filled; -1 puts it back to no choice, so that a
    // seller, a carrier or a plate's state is not taken without being picked.
    CbxVendedor->setCurrentIndex(-1);
    CbxTransp->addItems(listarTransportadoras(DModulo->Conexao));
    CbxTransp->setCurrentIndex(-1);
    CbxPlaca->addItems(listarUFsCadastradas(DModulo->Conexao));
    CbxPlaca->setCurrentIndex(-1);

    // The loaders reach the form through this door; one already installed
    // (another form being replaced has cleared its own) is left in place.
    if (!Principal->destinatarioImportacao) Principal->destinatarioImportacao = this;
    // The batch rules read the nature from whichever form stands now.
    definirLeitorNaturezaOperacao(
        [] { return FrmDestinatario ? FrmDestinatario->CbxNatureza->currentText() : QString(); });
}

// Each pointer is cleared only if it is this form's, as a replacement may already have taken it
// over. The nature reader installed by the constructor goes through FrmDestinatario and not
// through this, so it answers an empty text once no form stands.
TFrmDestinatario::~TFrmDestinatario() {
    if (FrmDestinatario == this) FrmDestinatario = nullptr;
    if (Principal && Principal->destinatarioImportacao == this) Principal->destinatarioImportacao = nullptr;
}

// Builds the two panels by fixed coordinates. Starting values are set before the signals that
// watch them are connected, so that building the form runs no handler.
void TFrmDestinatario::montarControles() {
    pnlOpcoesNFe = new QWidget(this);
    pnlOpcoesNFe->setObjectName(QStringLiteral("pnlOpcoesNFe"));
    pnlOpcoesNFe->setGeometry(0, 0, 760, 170);
    pnlDestinatario = new QWidget(this);
    pnlDestinatario->setObjectName(QStringLiteral("pnlDestinatario"));
    pnlDestinatario->setGeometry(0, 170, 760, 430);

    // Upper panel.
    RgTipo = new QGroupBox(QStringLiteral("Selecione um tipo de lançamento"), pnlOpcoesNFe);
    RgTipo->setObjectName(QStringLiteral("RgTipo"));
    RgTipo->setToolTip(QStringLiteral("Seleciona uma destas opções"));
    RgTipo->setGeometry(8, 4, 380, 120);
    grupoTipo = new QButtonGroup(this);
    const QStringList tipos = itensTipoLancamento(false);
    // The button's id is its position in itensTipoLancamento, and that number is the launch type
    // tested throughout the form. There are two columns: type 5 goes to x 8 + 186 = 194 and y 18 +
    // 2 * 24 = 66.
    for (int i = 0; i < tipos.size(); ++i) {
        auto* r = new QRadioButton(tipos.at(i), RgTipo);
        r->setGeometry(8 + (i % 2) * 186, 18 + (i / 2) * 24, 180, 22);
        grupoTipo->addButton(r, i);
    }
    // idClicked answers the operator's clicks and not setChecked, so definirIndiceTipo can move
    // the mark without starting a change of type. Exceptions are shown here because they must not
    // pass through Qt's event loop.
    connect(grupoTipo, &QButtonGroup::idClicked, this, [this](int id) {
        try {
            escolherTipoLancamento(id, true);
        } catch (const std::exception& e) {
            ui::erro(mensagemDe(e));
        }
    });

    EdtLancto = edit(pnlOpcoesNFe, "EdtLancto", QStringLiteral("Lançamento"), 396, 4, 110, 10);
    EdtLancto->setToolTip(QStringLiteral("Digite o número do cupom, pedido ou venda."));
    EdtLancto->setEnabled(false);
    rotulo(pnlOpcoesNFe, QStringLiteral("Data Emissão"), 512, 4);
    DtLancto = new TCampoData(pnlOpcoesNFe);
    DtLancto->setObjectName(QStringLiteral("DtLancto"));
    DtLancto->setGeometry(512, 20, 110, 22);
    DtLancto->setEnabled(false);
    rotulo(pnlOpcoesNFe, QStringLiteral("Data Saída"), 628, 4);
    DtSaida = new TCampoData(pnlOpcoesNFe);
    DtSaida->setObjectName(QStringLiteral("DtSaida"));
    DtSaida->setGeometry(628, 20, 110, 22);

    CbxNatureza = combo(pnlOpcoesNFe, "CbxNatureza", QStringLiteral("Natureza da Operação"), 396, 46, 226);
    CbxNatureza->addItems(itensNatureza());
    CbxNatureza->setMaxVisibleItems(12);
    CbxNatureza->setToolTip(QStringLiteral("Escolha a natureza fiscal da operação"));
    CbxNatureza->setEnabled(false);
    CbxNatureza->setCurrentIndex(-1);
    marcarObrigatorio(CbxNatureza);
    // activated comes from a choice made by the operator, even of the same entry, and not from
    // setCurrentIndex. escolherTipoLancamento relies on this when it sets the nature itself.
    connect(CbxNatureza, &QComboBox::activated, this, [this](int i) {
        try {
            escolherNatureza(i);
        } catch (const std::exception& e) {
            ui::erro(mensagemDe(e));
        }
    });
    CbxNatureza->installEventFilter(this);

    edtNotaFiscal = edit(pnlOpcoesNFe, "edtNotaFiscal", QStringLiteral("Nº Nota Fiscal"), 628, 46, 110, 10);
    edtNotaFiscal->setReadOnly(true);
    edtNotaFiscal->setToolTip(QStringLiteral("Nº do cupom ou pedido de venda"));

    cbxIndPresenca = combo(pnlOpcoesNFe, "cbxIndPresenca", QStringLiteral("Indicador de presença"), 396, 88, 342);
    cbxIndPresenca->addItems(itensIndicadorPresenca());
    cbxIndPresenca->setCurrentIndex(1);
    marcarObrigatorio(cbxIndPresenca);
    // Unlike activated, currentIndexChanged also follows setCurrentIndex: when
    // limparTelaDestinatario puts the index back to 1, the change reaches Principal->indPres
    // through here.
    connect(cbxIndPresenca, &QComboBox::currentIndexChanged, this, [this](int) { cbxIndPresencaChange(); });

    BtnReferenciamento = botao(pnlOpcoesNFe, "BtnReferenciamento", QStringLiteral("&Referenciar"),
                               QStringLiteral("Faz o referenciamento das notas, necessária para devolução..."),
                               QRect(8, 132, 120, 28));
    BtnReferenciamento->setEnabled(false);
    connect(BtnReferenciamento, &QPushButton::clicked, this, [this] { BtnReferenciamentoClick(); });

    // Lower panel.
    QWidget* d = pnlDestinatario;
    EdtCdDestinatario = edit(d, "EdtCdDestinatario", QStringLiteral("Código"), 8, 4, 90, 10);
    EdtCdDestinatario->setToolTip(QStringLiteral("Pressione * para selecionar um destinatário"));
    EdtCdDestinatario->setEnabled(false);
    marcarObrigatorio(EdtCdDestinatario);
    EdtFantasia = edit(d, "EdtFantasia", QStringLiteral("Destinatário / Remetente"), 104, 4, 300, 0);
    EdtFantasia->setReadOnly(true);
    EdtFantasia->setEnabled(false);
    marcarObrigatorio(EdtFantasia);
    edtRazaoSocial = edit(d, "edtRazaoSocial", QStringLiteral("Razão Social"), 410, 4, 340, 0, true);
    edtRazaoSocial->setToolTip(QStringLiteral("Razao social do Remetente ou Destinatário da nota fiscal"));
    edtRazaoSocial->setReadOnly(true);
    edtRazaoSocial->setEnabled(false);

    lbl28 = rotulo(d, QStringLiteral("Vendedor / Responsável | Código"), 8, 46);
    CbxVendedor = new QComboBox(d);
    CbxVendedor->setObjectName(QStringLiteral("CbxVendedor"));
    CbxVendedor->setGeometry(8, 62, 396, 22);
    CbxVendedor->setToolTip(QStringLiteral("Funcionário vinculado a nota"));
    marcarObrigatorio(CbxVendedor);
    EdtCadastradoComo = edit(d, "EdtCadastradoComo", QStringLiteral("Cadastrado como:"), 410, 46, 340, 0, true);
    EdtCadastradoComo->setReadOnly(true);
    EdtCadastradoComo->setEnabled(false);

    EdtEndereco = edit(d, "EdtEndereco", QStringLiteral("Endereço"), 8, 88, 396, 0, true);
    EdtNumero = edit(d, "EdtNumero", QStringLiteral("Número"), 410, 88, 80, 0, true);
    MskCep = edit(d, "MskCep", QStringLiteral("CEP"), 496, 88, 100, 0);
    // The mask supplies the point and the dash, so the field is filled with digits alone: 12345678
    // shows as 12.345-678.
    MskCep->setInputMask(QStringLiteral("00.000-999;_"));
    CbxEstado = new QLabel(d);
    rotulo(d, QStringLiteral("UF"), 602, 88);
    CbxEstado->setObjectName(QStringLiteral("CbxEstado"));
    CbxEstado->setGeometry(602, 104, 40, 22);
    EdtBairro = edit(d, "EdtBairro", QStringLiteral("Bairro / Distrito"), 8, 130, 240, 0, true);
    Edtcidade = edit(d, "Edtcidade", QStringLiteral("Município"), 254, 130, 240, 0, true);
    edtCdMunicipio = edit(d, "edtCdMunicipio", QStringLiteral("Cód. Município"), 500, 130, 110, 15);
    edtCdMunicipio->setToolTip(QStringLiteral("Código do município no IBGE"));
    EdtTelefone = edit(d, "EdtTelefone", QStringLiteral("Fone / Fax"), 616, 130, 134, 0);
    EdtCnpjCpf = edit(d, "EdtCnpjCpf", QStringLiteral("CNPJ / CPF"), 8, 172, 180, 18);
    EdtIERG = edit(d, "EdtIERG", QStringLiteral("Inscrição Estadual"), 194, 172, 180, 20);
    EdtIERG->setToolTip(QStringLiteral("Inscrição Estadual ou Carteira de Identidade do destinatário da nota fiscal"));
    // These show the person's record and are not typed here; atribuiCamposEdits fills them.
    for (QLineEdit* e : {EdtEndereco, EdtNumero, MskCep, EdtBairro, Edtcidade, edtCdMunicipio, EdtTelefone, EdtCnpjCpf,
                         EdtIERG})
        e->setReadOnly(true);
    // Marked here and tested on F2 by verificarCamposObrigatoriosNota. The CNPJ/CPF and the CEP
    // are left out, as their mark changes with the import box, the nature and the state.
    for (QWidget* w : {static_cast<QWidget*>(EdtEndereco), static_cast<QWidget*>(EdtNumero),
                       static_cast<QWidget*>(EdtBairro), static_cast<QWidget*>(Edtcidade),
                       static_cast<QWidget*>(edtCdMunicipio)})
        marcarObrigatorio(w);

    RGFrete = new QGroupBox(QStringLiteral("Tipo de Frete"), d);
    RGFrete->setObjectName(QStringLiteral("RGFrete"));
    RGFrete->setGeometry(8, 214, 400, 44);
    grupoFrete = new QButtonGroup(this);
    const QStringList fretes = itensFrete();
    // The id is the position in itensFrete: 0 to 2 open the freight amount in RGFreteClick, and 3,
    // with the amount closed, is where the form starts.
    for (int i = 0; i < fretes.size(); ++i) {
        auto* r = new QRadioButton(fretes.at(i), RGFrete);
        r->setGeometry(8 + i * 98, 18, 96, 22);
        grupoFrete->addButton(r, i);
    }
    definirIndiceFrete(3);
    connect(grupoFrete, &QButtonGroup::idClicked, this, [this](int) { RGFreteClick(); });
    EdtVlFrete = edit(d, "EdtVlFrete", QStringLiteral("Valor Frete"), 414, 218, 80, 0);
    EdtVlFrete->setText(QStringLiteral("0,00"));
    EdtVlFrete->setReadOnly(true);
    EdtVlFrete->installEventFilter(this);

    rotulo(d, QStringLiteral("Transportador | Código"), 8, 262);
    CbxTransp = new QComboBox(d);
    CbxTransp->setObjectName(QStringLiteral("CbxTransp"));
    CbxTransp->setGeometry(8, 278, 396, 22);
    CbxTransp->setToolTip(QStringLiteral("Nome ou razão social do transportador"));
    // Closed until a launch type is set: escolherTipoLancamento opens it.
    CbxTransp->setEnabled(false);
    connect(CbxTransp, &QComboBox::activated, this, [this](int) { preencheDadosTransportadora(); });
    CbxTransp->installEventFilter(this);
    EdtEndTransp = edit(d, "EdtEndTransp", QStringLiteral("Endereço"), 8, 304, 300, 40);
    EdtCidTransp = edit(d, "EdtCidTransp", QStringLiteral("Município"), 314, 304, 200, 25);
    rotulo(d, QStringLiteral("UF"), 520, 304);
    CbxUFTransp = new QLabel(d);
    CbxUFTransp->setObjectName(QStringLiteral("CbxUFTransp"));
    CbxUFTransp->setGeometry(520, 320, 40, 22);
    EdtCpf = edit(d, "EdtCpf", QStringLiteral("CNPJ/CPF"), 8, 346, 160, 20);
    EdtRg = edit(d, "EdtRg", QStringLiteral("I.E. / R.G."), 174, 346, 160, 20);
    for (QLineEdit* e : {EdtEndTransp, EdtCidTransp, EdtCpf, EdtRg}) e->setReadOnly(true);
    MskPlaca = edit(d, "MskPlaca", QStringLiteral("Placa"), 340, 346, 90, 8, true);
    MskPlaca->setInputMask(QStringLiteral(">AAA-0000;_"));
    CbxPlaca = combo(d, "CbxPlaca", QStringLiteral("UF Placa"), 436, 346, 60);
    // Not shown: it keeps the value that preencheDadosTransportadora reads with the carrier's
    // other data, and is cleared along with them.
    EdtRNTC = new QLineEdit(d);
    EdtRNTC->setObjectName(QStringLiteral("EdtRNTC"));
    EdtRNTC->hide();

    btnConfirmarC = botao(d, "btnConfirmarC", QStringLiteral("[F2] Con&firmar"), QStringLiteral("Confirmar e sair"),
                          QRect(420, 392, 110, 30));
    btnListarPedidos = botao(d, "btnListarPedidos", QStringLiteral("[F3] L. Pedidos"),
                             QStringLiteral("Adicionar vários pedidos a uma Nota Fiscal"), QRect(536, 392, 104, 30));
    btnListarPedidos->setEnabled(false);
    btnSairC = botao(d, "btnSairC", QStringLiteral("[F4] Sair"), QStringLiteral("Fechar a tela"),
                     QRect(646, 392, 104, 30));
    connect(btnConfirmarC, &QPushButton::clicked, this, [this] { btnConfirmarCClick(); });
    connect(btnListarPedidos, &QPushButton::clicked, this, [this] { btnListarPedidosClick(); });
    connect(btnSairC, &QPushButton::clicked, this, [this] { btnSairCClick(); });

    // The keys of these two fields and the loads made on leaving them go through eventFilter,
    // which is why they have no signal connected.
    EdtCdDestinatario->installEventFilter(this);
    EdtLancto->installEventFilter(this);
}

void TFrmDestinatario::montarMenu() {
    menuPopUpDestinatario = new QMenu(this);
    menuPopUpDestinatario->setObjectName(QStringLiteral("menuPopUpDestinatario"));
    // Each entry goes into the menu and onto the form; the second makes its key work while the
    // menu is closed. The action is copied into the connected lambda, which outlives this
    // function, and its exceptions are shown instead of reaching Qt.
    auto item = [this](const QString& texto, const QKeySequence& tecla, std::function<void()> acao) {
        QAction* a = menuPopUpDestinatario->addAction(texto);
        a->setShortcut(tecla);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, [acao] {
            try {
                acao();
            } catch (const std::exception& e) {
                ui::erro(mensagemDe(e));
            }
        });
    };
    // F2, F3 and F4 go through their buttons, so a closed button closes its key too. F3 therefore
    // answers only where escolherTipoLancamento opened the order list, which is type 1.
    auto clicar = [](QPushButton* b) {
        if (b->isEnabled()) b->click();
    };
    item(QStringLiteral("Confirmar"), QKeySequence(Qt::Key_F2), [this, clicar] { clicar(btnConfirmarC); });
    item(QStringLiteral("Listar os Pedidos do Cliente"), QKeySequence(Qt::Key_F3),
         [this, clicar] { clicar(btnListarPedidos); });
    item(QStringLiteral("Cancelar"), QKeySequence(Qt::Key_F4), [this, clicar] { clicar(btnSairC); });
    // The number given to teclaTipo is the position in the type group, which does not follow the
    // order of the keys: F10 leads to type 2, as F7 does.
    item(QStringLiteral("Emitir uma NF-e a partir de um Cupom Fiscal"), QKeySequence(Qt::Key_F5), [this] { teclaTipo(0); });
    item(QStringLiteral("Transformar um Pedido em uma NF-e"), QKeySequence(Qt::Key_F6), [this] { teclaTipo(1); });
    item(QStringLiteral("Selecionar uma Natureza de Operação para emitir uma NF-e"), QKeySequence(Qt::Key_F7),
         [this] { teclaTipo(2); });
    item(QStringLiteral("Emitir uma NFS-e a partir de um Pedido"), QKeySequence(Qt::Key_F8), [this] { teclaTipo(3); });
    item(QStringLiteral("Emitir uma NF-e a partir de uma Pré-venda ou Ordem de Serviço"), QKeySequence(Qt::Key_F9),
         [this] { teclaTipo(4); });
    item(QStringLiteral("Lançar uma Nota Fiscal Manual"), QKeySequence(Qt::Key_F10), [this] { teclaTipo(2); });
    item(QStringLiteral("Emitir uma NFS-e"), QKeySequence(Qt::Key_F11), [this] { teclaTipo(5); });
    item(QStringLiteral("Emitir uma NFS-e a partir de uma Ordem de Serviço"), QKeySequence(Qt::Key_F12),
         [this] { teclaTipo(6); });
    item(QStringLiteral("Limpar campos do transportador"), QKeySequence(Qt::CTRL | Qt::Key_F12),
         [this] { limparTelaTransportadora(); });
    item(QStringLiteral("Referenciar Nota Fiscal para Devolução..."), QKeySequence(Qt::CTRL | Qt::Key_F6),
         [this] { BtnReferenciamentoClick(); });
    item(QStringLiteral("Lançamentos selecionados..."), QKeySequence(Qt::CTRL | Qt::Key_F11),
         [] { Principal->mostrarConteudoListas(); });
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

// configurarTela closes the group for an NFC-e or when a recipient already exists. The keys do not
// pass through the radio buttons, so they have to obey it here.
void TFrmDestinatario::teclaTipo(int tipo) {
    if (!RgTipo->isEnabled()) return;
    escolherTipoLancamento(tipo, true);
}

void TFrmDestinatario::pintar(QWidget* w, bool editavel) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, editavel ? COR_JANELA : COR_INFO);
    w->setPalette(p);
}

// checkedId gives -1 while no type is marked; callers test for a negative value.
int TFrmDestinatario::indiceTipo() const { return grupoTipo->checkedId(); }

// An exclusive group does not let its checked button be unchecked, so exclusivity is lifted while
// the marks are cleared. A negative type means none, and a number with no button changes nothing.
void TFrmDestinatario::definirIndiceTipo(int tipo) {
    if (tipo < 0) {
        grupoTipo->setExclusive(false);
        for (QAbstractButton* b : grupoTipo->buttons()) b->setChecked(false);
        grupoTipo->setExclusive(true);
    } else if (QAbstractButton* b = grupoTipo->button(tipo)) {
        b->setChecked(true);
    }
}

int TFrmDestinatario::indiceFrete() const { return grupoFrete->checkedId(); }

void TFrmDestinatario::definirIndiceFrete(int tipo) {
    if (QAbstractButton* b = grupoFrete->button(tipo)) b->setChecked(true);
}

// --- the import's interface -------------------------------------------------------------

int TFrmDestinatario::tipoLancamento() const { return indiceTipo(); }
// -1 while no nature is chosen, as for every type but 2 until naturezaDoTipo gives one.
int TFrmDestinatario::natureza() const { return CbxNatureza->currentIndex(); }
// The text as the field holds it, unchecked; codigoDoCampo is the checked reading.
QString TFrmDestinatario::codigoDestinatario() const { return EdtCdDestinatario->text(); }

// Puts the number in the field without loading it: the load comes when the focus leaves
// (EdtLanctoExit). A closed field gets the text but not the focus.
void TFrmDestinatario::receberLancamento(const QString& numero) {
    EdtLancto->setText(numero);
    EdtLancto->selectAll();
    if (EdtLancto->isEnabled()) EdtLancto->setFocus();
}

void TFrmDestinatario::limparLancamento() {
    EdtLancto->clear();
    if (EdtLancto->isEnabled()) EdtLancto->setFocus();
}

// For callers that hold the code as a number. The other overload's result is dropped, so a failure
// is known only by the message it shows.
void TFrmDestinatario::subirTelaReferenciamento(int codigoPessoa, const QString& texto, const QString& numero) {
    subirTelaReferenciamento(QString::number(codigoPessoa), texto, numero);
}

// --- opening, activation, closing ----------------------------------------------------------------

void TFrmDestinatario::configurarTela() {
    // Shown again first, since an earlier NFC-e may have hidden it. After that there are three
    // cases: an NFC-e has its type and nature fixed, an existing recipient locks type, code and
    // nature, and otherwise the form starts with no type, for showEvent to choose one.
    pnlOpcoesNFe->show();
    if (!Principal->isNFC) {
        setWindowTitle(QStringLiteral("Seleção de Destinatário e transportador NF-e"));
    } else {
        setWindowTitle(QStringLiteral("Seleção de Destinatário e transportador NFC-e"));
        // Moved while isNFC is true, so cbxIndPresencaChange leaves Principal->indPres alone.
        cbxIndPresenca->setCurrentIndex(4);
        cbxIndPresenca->setEnabled(false);
        CbxNatureza->setCurrentIndex(0);
        CbxNatureza->setEnabled(false);
        definirIndiceTipo(2);
        // Kept in step with the type set by hand, or the next change would be compared with a type
        // no longer in force.
        tipoAnterior_ = 2;
        RgTipo->setEnabled(false);
        pnlOpcoesNFe->hide();
        // Comes after the type and nature are set, because the role check reads the nature.
        // eventoExitCodigoDestinatario loads a person into a hidden form here only because isNFC
        // is true.
        if (!EdtCdDestinatario->text().trimmed().isEmpty()) eventoExitCodigoDestinatario();
        EdtCdDestinatario->setEnabled(false);
        marcarObrigatorio(EdtEndTransp);
        marcarObrigatorio(EdtCidTransp);
        marcarObrigatorio(EdtCpf);
    }
    if (Principal->dest) {
        RgTipo->setEnabled(false);
        EdtCdDestinatario->setEnabled(false);
        CbxNatureza->setEnabled(false);
    } else if (!Principal->isNFC) {
        definirIndiceTipo(-1);
        tipoAnterior_ = -1;
        RgTipo->setEnabled(true);
        // Reads the type from the group, so it has to follow definirIndiceTipo.
        habilitarCampoLancamento();
        CbxNatureza->setCurrentIndex(0);
        cbxIndPresenca->setCurrentIndex(1);
    }
}

void TFrmDestinatario::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // done left this true; a form shown again must react to focus changes and refuse a plain close
    // once more.
    fechando_ = false;
    // Activation.
    if (EdtLancto->isEnabled()) {
        EdtLancto->setFocus();
        EdtLancto->selectAll();
    } else if (EdtCdDestinatario->isEnabled()) {
        EdtCdDestinatario->setFocus();
        EdtCdDestinatario->selectAll();
    }
    // Type 2 is the starting choice, made with porOperador false and so without the question about
    // losing items. It is skipped when a recipient exists, because changing the type would drop
    // that recipient.
    if (indiceTipo() < 0 && !Principal->dest) escolherTipoLancamento(2, false);
}

void TFrmDestinatario::closeEvent(QCloseEvent* evento) {
    // It closes only through F2 and F4.
    if (!fechando_) {
        // fechando_ is raised only by done, so a close request that reaches the window without
        // passing through accept or reject is ignored.
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}

void TFrmDestinatario::done(int resultado) {
    // Raised before anything else: focus leaving a field while the form closes must not load a
    // person or a document, and closeEvent must let the close through. aoFechar then runs with the
    // form's type and nature still in place.
    fechando_ = true;
    aoFechar();
    QDialog::done(resultado);
}

void TFrmDestinatario::aoFechar() {
    TPrincipal& p = *Principal;
    // What follows adjusts the main form to the outcome: the discount field, the caption of F5,
    // the note panel and the focus. An NFC-e leaves it all as it is.
    if (p.isNFC) return;
    habilitarCampoDesconto();
    if (p.dest && tipoDeServico(indiceTipo())) {
        p.lblIniciarNF->setText(QStringLiteral("[F5] Tomador"));
        p.lblIniciarNF->setToolTip(QStringLiteral("Consultar o tomador da NFS-e..."));
    } else if (p.dest) {
        p.lblIniciarNF->setText(QStringLiteral("[F5] Destinatário"));
        p.lblIniciarNF->setToolTip(QStringLiteral("Consultar o destinatário da NF-e..."));
    } else {
        p.lblIniciarNF->setText(QStringLiteral("[F5] NF-e, NFS-e"));
        p.lblIniciarNF->setToolTip(QStringLiteral("Iniciar uma NF-e ou NFS-e..."));
    }
    p.habilitaPainel(p.dest != nullptr);
    if (p.EdtCodigo->isEnabled()) p.EdtCodigo->setFocus();
}

// --- keys and focus ---------------------------------------------------------------------------

bool TFrmDestinatario::eventFilter(QObject* alvo, QEvent* evento) {
    // Leaving a field runs its exit routine, except when the window merely lost activation or a
    // popup opened: the operator has not finished with the field then, and a message box raised by
    // a routine would start that routine again.
    if (evento->type() == QEvent::FocusOut) {
        const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
        if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason || fechando_) return false;
        try {
            if (alvo == EdtCdDestinatario && EdtCdDestinatario->isEnabled())
                eventoExitCodigoDestinatario();
            else if (alvo == EdtLancto && EdtLancto->isEnabled())
                EdtLanctoExit();
            else if (alvo == EdtVlFrete)
                EdtVlFreteExit();
            else if (alvo == CbxNatureza)
                CbxNaturezaExit();
            else if (alvo == CbxTransp)
                CbxTranspExit();
        } catch (const std::exception& e) {
            ui::erro(mensagemDe(e));
        }
        // False lets the field handle its own loss of focus as well.
        return false;
    }
    if (evento->type() != QEvent::KeyPress) return false;
    if (alvo != EdtCdDestinatario && alvo != EdtLancto && alvo != EdtVlFrete) return false;
    const auto* k = static_cast<QKeyEvent*>(evento);
    // The handlers take the key by reference and answer through it: null means swallowed, another
    // character means insert that one instead, and the same character goes on to the field. Keys
    // with no character, and Enter (13), are not offered to them.
    QChar tecla = caractereDigitado(*k);
    if (tecla.isNull() || tecla == QChar(13)) return false;
    const QChar digitada = tecla;
    try {
        if (alvo == EdtCdDestinatario)
            EdtCdDestinatarioKeyPress(tecla);
        else if (alvo == EdtLancto)
            EdtLanctoKeyPress(tecla);
        else
            filtrarTeclaDecimal(tecla);
    } catch (const std::exception& e) {
        ui::erro(mensagemDe(e));
        // After an error the key is consumed, so that it does not land in a field whose handler
        // did not finish.
        return true;
    }
    if (tecla.isNull()) return true;
    if (tecla != digitada) {
        auto* e = static_cast<QLineEdit*>(alvo);
        // insert behaves like typing: it replaces the selection and respects the field's maximum
        // length.
        e->insert(QString(tecla));
        return true;
    }
    return false;
}

// --- launch type and nature -------------------------------------------------------------------

void TFrmDestinatario::escolherTipoLancamento(int tipo, bool porOperador) {
    // The steps below move widgets and clear data, which could lead back here; a change that
    // starts inside another is dropped.
    if (mudandoTipo_) return;
    if (porOperador && !isVisible()) return;
    TPrincipal& p = *Principal;
    // Changing the type discards the items already on the NF-e tab: the
    // operator says so first (a restore drives it without asking).
    if (porOperador && tipo != tipoAnterior_ && temItensNaNFe()) {
        SemEnterComoTab sem;
        const bool sim = ui::mostrar({QStringLiteral("Ao mudar o tipo de lançamento os itens já lançados na NF-e "
                                                     "serão descartados. Deseja continuar?"),
                                      QStringLiteral("Confirmação"), ui::Icone::Pergunta, ui::Botoes::SimNao,
                                      ui::Resposta::Nao}) == ui::Resposta::Sim;
        if (!sim) {
            // A click has already moved the mark to the new type, so a No puts it back on the one
            // in force.
            definirIndiceTipo(tipoAnterior_);
            return;
        }
    }
    mudandoTipo_ = true;
    // Lowers the flag however the function ends, an exception from one of the calls included. A
    // flag left up would block every later change of type.
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{mudandoTipo_};
    tipoAnterior_ = tipo;
    // The group must show the new type before step 2, as habilitarCampoLancamento reads it from
    // there and not from the parameter.
    definirIndiceTipo(tipo);

    // 1.
    CbxNatureza->setEnabled(true);
    pintar(CbxNatureza, true);
    CbxTransp->setEnabled(true);
    pintar(CbxTransp, true);
    edtNotaFiscal->setReadOnly(true);
    pintar(edtNotaFiscal, false);
    // 2.
    habilitarCampoLancamento();
    btnListarPedidos->setEnabled(tipo == 1);
    // 3.
    if (tipo != 2) {
        // Only type 2 leaves the nature to the operator. For the others it is closed and cleared
        // here, and step 6 fills it with what naturezaDoTipo gives.
        CbxNatureza->setEnabled(false);
        CbxNatureza->setCurrentIndex(-1);
    }
    // 4.
    btnSairC->setText(legendaSaida(tipo));
    btnSairC->setToolTip(dicaSaida(tipo));
    // For type 1 with no order gathered yet the customer is named first, so the code field opens
    // and F3 can list that customer's orders; once there are orders, the next branch closes it.
    // Types 0, 3, 4 and 6 start from the launch number, and 2 and 5 from the recipient's code.
    if (tipo == 1 && p.listaDePedidosEstaVazia()) {
        // Has to come after step 2, where habilitarCampoLancamento sets the same button by its own
        // rule and would undo this.
        if (perfilForm.referenciaNoPedidoAL && p.vEstado == QLatin1String("AL")) BtnReferenciamento->setEnabled(true);
        EdtCdDestinatario->setEnabled(true);
        pintar(EdtCdDestinatario, true);
        EdtCdDestinatario->selectAll();
        EdtCdDestinatario->setFocus();
    } else if (tipo == 0 || tipo == 1 || tipo == 3 || tipo == 4 || tipo == 6) {
        EdtCdDestinatario->setEnabled(false);
        pintar(EdtCdDestinatario, false);
        EdtLancto->selectAll();
        EdtLancto->setFocus();
    } else {
        EdtCdDestinatario->setEnabled(true);
        pintar(EdtCdDestinatario, true);
        if (tipo == 5) EdtCdDestinatario->selectAll();
        EdtCdDestinatario->setFocus();
        if (tipo == 2) CbxNatureza->setEnabled(true);
    }
    // 5.
    p.podeAlterarVendedor = podeAlterarVendedor(tipo, perfilForm);
    // Opened for the time being: when the form closes, aoFechar has habilitarCampoDesconto judge
    // the discount again by type, nature and profile.
    if ((tipo == 2 || tipo == 5) && !p.isNFC) {
        p.EdtDesconto->setEnabled(true);
        QPalette pal = p.EdtDescricao->palette();
        pal.setColor(QPalette::Base, COR_JANELA);
        p.EdtDescricao->setPalette(pal);
    }
    // 6.
    CbxNatureza->setCurrentIndex(naturezaDoTipo(tipo));
    // 7.
    habilitarOuNaoFinanceiro();
    // Nothing of the previous type may stay: first the shared recipient goes, then what the form
    // shows of it, then the items, lists and totals of the main form. For an NFC-e
    // cancelarDadosAnteriores returns at once, so those last ones are kept.
    p.dest.reset();
    limparTelaDestinatario(true);
    cancelarDadosAnteriores();
}

void TFrmDestinatario::escolherNatureza(int natureza) {
    TPrincipal& p = *Principal;
    // The combo is brought to the nature first, because the calls below read it through natureza()
    // and not from the parameter. When the combo itself called, it is already there.
    if (CbxNatureza->currentIndex() != natureza) CbxNatureza->setCurrentIndex(natureza);
    habilitarCampoLancamento();
    if (stHabilitado(natureza)) {
        p.chkCalcularST->setEnabled(true);
    } else {
        // Unticked as well as disabled: a closed box keeps its mark, and code that reads only the
        // mark would still take it as chosen.
        p.chkCalcularST->setChecked(false);
        p.chkCalcularST->setEnabled(false);
    }
    habilitarCamposImposto(camposImpostoHabilitados(natureza));
    // Placed after habilitarCamposImposto, which ticks CkbEditar for nature 8, so this test has
    // the last word on that box.
    if (editarHabilitado(natureza)) {
        p.CkbEditar->setEnabled(true);
    } else {
        p.CkbEditar->setChecked(false);
        p.CkbEditar->setEnabled(false);
    }
    habilitarOuNaoFinanceiro();
    // Data that came from an imported XML stay on the screen when the nature changes. The
    // recipient object is dropped in both cases, and F2 has to obtain it again.
    if (!p.notaImportadaDoXml) limparTelaDestinatario(true);
    p.dest.reset();
}

void TFrmDestinatario::CbxNaturezaExit() {
    // Nature 1 is a customer's return. The advice is given while the note has no items, when an
    // earlier return can still be loaded instead of typed.
    if (natureza() == 1 && !temItensNaNFe()) {
        SemEnterComoTab sem;
        ui::mostrar({QStringLiteral("Caso você já tenha digitado esta devolução de cliente anteriormente no módulo de "
                                    "devolução e garantia, digite o numero desta devolução no campo Lançamento,  que o "
                                    "sistema vai trazer todos os dados para você, evitando assim, duplicidade de "
                                    "lançamento.\r\rCaso contrário, digite normalmente os dados para a devolução, e se "
                                    "atente na opção de gerar ou não o crédito para o cliente."),
                     QStringLiteral("Aviso"), ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});
        EdtLancto->setToolTip(
            QStringLiteral("Digite o número do lançamento da devolução, digitado anteriormente no respectivo módulo."));
    } else {
        EdtLancto->setToolTip(QStringLiteral("Digite o número do cupom, pedido ou venda."));
    }
}

void TFrmDestinatario::habilitarCamposImposto(bool habilitar) {
    TPrincipal& p = *Principal;
    QList<QWidget*> campos{p.cbxCST, p.EdtIcmsDevolucao, p.edtReducaoICMS, p.edtImpostoImp, p.EdtIpi, p.EdtPreco};
    if (habilitar) {
        p.pnlCamposImposto->setEnabled(true);
        for (QWidget* w : campos) {
            w->setEnabled(true);
            pintar(w, true);
        }
        if (natureza() == 8) p.CkbEditar->setChecked(true);
    } else {
        // The panel leaves the tab order; it stays enabled.
        p.pnlCamposImposto->setFocusPolicy(Qt::NoFocus);
        for (QWidget* w : campos) {
            // The price is opened along with the tax fields but not closed with them: here it
            // keeps the state it had.
            if (w == p.EdtPreco) continue;
            w->setEnabled(false);
            pintar(w, false);
        }
    }
}

void TFrmDestinatario::habilitarCampoLancamento() {
    const int tipo = indiceTipo();
    // The rule looks at both type and nature, so callers set those first. A closed field is also
    // emptied, so that a number typed for another type does not stay in it.
    if (lancamentoHabilitado(tipo, natureza())) {
        EdtLancto->setEnabled(true);
        pintar(EdtLancto, true);
    } else {
        EdtLancto->clear();
        EdtLancto->setEnabled(false);
        pintar(EdtLancto, false);
    }
    BtnReferenciamento->setEnabled(referenciaHabilitada(tipo, natureza(), Principal->notaImportadaDoXml));
}

void TFrmDestinatario::habilitarOuNaoFinanceiro() {
    TPrincipal& p = *Principal;
    Financeiro antes;
    antes.duplicata = {p.CkbDuplicata->isEnabled(), p.CkbDuplicata->isChecked()};
    antes.fatura = {p.CkbFatura->isEnabled(), p.CkbFatura->isChecked()};
    // The qualified name is required: inside the class the plain name finds this method, which
    // takes no arguments. The rule receives the present state of both boxes and returns the new
    // one, which is then applied whole.
    const Financeiro f = regras_destinatario::habilitarOuNaoFinanceiro(indiceTipo(), natureza(), perfilForm, antes);
    p.CkbDuplicata->setEnabled(f.duplicata.habilitada);
    p.CkbDuplicata->setChecked(f.duplicata.marcada);
    p.CkbFatura->setEnabled(f.fatura.habilitada);
    p.CkbFatura->setChecked(f.fatura.marcada);
}

void TFrmDestinatario::habilitarCampoDesconto() {
    TPrincipal& p = *Principal;
    // True for a loyalty prize that has no product or whose type is described as "%"; without a
    // prize it stays false. It is one of the inputs of descontoHabilitado, which decides.
    bool premioSemDesconto = false;
    if (p.premioFidelidade)
        premioSemDesconto = !p.premioFidelidade->produto() ||
                            (p.premioFidelidade->tipo() && p.premioFidelidade->tipo()->dsTipo().trimmed() == QLatin1String("%"));
    const bool habilitado =
        descontoHabilitado(indiceTipo(), natureza(), p.tipoAtividade, perfilForm, premioSemDesconto);
    p.EdtDesconto->setEnabled(habilitado);
    if (!habilitado) pintar(p.EdtDesconto, false);
}

void TFrmDestinatario::cbxIndPresencaChange() {
    // For an NFC-e the combo must not reach indPres: btnConfirmarCClick compares it with 4, and
    // limparTelaDestinatario moves the combo to 1 whenever a person is loaded.
    if (!Principal->isNFC) Principal->indPres = cbxIndPresenca->currentIndex();
}

// --- the recipient -------------------------------------------------------------------------------

void TFrmDestinatario::EdtCdDestinatarioKeyPress(QChar& Key) {
    if (Key == QLatin1Char('*')) {
        // The star asks for the search and must not land in the field; a null key makes
        // eventFilter consume it.
        Key = QChar();
        // Each way out of this branch has to be matched by ProcessaMsg: the two refusals call it
        // themselves, and abrirPesquisaPessoa does so after the search.
        NaoProcessaMsg();
        if (indiceTipo() < 0) {
            ui::aviso(QStringLiteral("É necessário selecionar um tipo de lançamento."), QStringLiteral("Atenção"));
            ProcessaMsg();
            return;
        }
        // The search is limited to the roles of the nature (papeisDaNatureza), so for type 2 the
        // nature has to be chosen first.
        if (indiceTipo() == 2 && natureza() < 0) {
            ui::aviso(QStringLiteral("Selecione uma natureza de operação."), QStringLiteral("Atenção"));
            ProcessaMsg();
            return;
        }
        abrirPesquisaPessoa();
    } else {
        filtrarTeclaNumero(Key);
    }
    // The key is null after the star or after a character the filter swallowed. If the field is
    // empty at that point nobody is chosen, and the former person's data are cleared as well.
    if (EdtCdDestinatario->text().isEmpty() && Key.isNull()) limparTelaDestinatario(true);
}

void TFrmDestinatario::abrirPesquisaPessoa() {
    // The callback writes into a local variable, which works because exec is modal and the window
    // is deleted before escolhido goes out of scope. An empty escolhido afterwards means the
    // operator chose nobody.
    auto* pesquisa = new TfrmCdPessoa(this);
    QString escolhido;
    pesquisa->aoEscolher = [&escolhido](const PessoaPesquisada& p) { escolhido = p.Codigo.trimmed(); };
    try {
        pesquisa->executaAdoDestinatario(papeisDaNatureza(natureza()));
        pesquisa->exec();
    } catch (const std::exception& e) {
        ui::erro(mensagemDe(e));
    }
    delete pesquisa;
    ProcessaMsg();
    if (!escolhido.isEmpty()) {
        EdtCdDestinatario->setText(escolhido);
        // Started here and not left to the loss of focus, as the focus goes back to the field.
        // Leaving it later with the same person loads nothing again.
        eventoExitCodigoDestinatario();
    }
    EdtCdDestinatario->setFocus();
    EdtCdDestinatario->selectAll();
}

int TFrmDestinatario::retornarVendedor(const QString& codigoCliente) {
    return retornarVendedorCliente(DModulo->Conexao, codigoCliente);
}

bool TFrmDestinatario::carregarPessoa(int codigo) {
    // The form is cleared first, so that nothing of the former person survives a load that fails.
    // The argument false keeps the code, which names the person being loaded.
    limparTelaDestinatario(false);
    return Principal->getDadosPessoaNFE(codigo, retornarVendedor(QString::number(codigo)));
}

void TFrmDestinatario::eventoExitCodigoDestinatario() {
    TPrincipal& p = *Principal;
    const TNumeroDigitado lido = codigoDoCampo(EdtCdDestinatario);
    if (!lido.vazio && !lido.numero) {
        // Told, and nothing of the person on the form is cleared: the text
        // stays in the field to be corrected.
        avisoAtencao(lido.recusa);
        // Put off until the present change of focus has ended; a setFocus made now would be
        // overridden by the field that is taking the focus. The field is the timer's context, so
        // the call is dropped if the form is destroyed first.
        QTimer::singleShot(0, EdtCdDestinatario, [campo = EdtCdDestinatario] {
            if (!campo->isEnabled() || !campo->isVisible()) return;
            campo->setFocus();
            campo->selectAll();
        });
        return;
    }
    // A blank counts as 0, which stands for nobody, since an accepted number starts at 1.
    const int codigo = lido.numero.value_or(0);
    // Leaving the field again with the person it already shows changes
    // nothing (the orders and coupons loaded for that person stay).
    if (isVisible() && codigo > 0 && p.dest && p.dest->_CODIGO.trimmed() == QString::number(codigo) &&
        !EdtCadastradoComo->text().trimmed().isEmpty())
        return;
    // On a visible form the field decides: the shared recipient is dropped and the person loaded
    // again. On a hidden one, as when a sale is being restored, an existing recipient is kept if
    // its code matches the field.
    if (isVisible()) p.dest.reset();
    if (codigo > 0 && !p.dest) {
        const QString ser = papelDaPessoa(DModulo->Conexao, codigo);
        // An empty role passes this test and is left for the load to deal with. On a refusal the
        // field is emptied, and on a visible form the former recipient is already gone.
        if (!ser.isEmpty() && !papelAceito(natureza(), ser)) {
            avisoAtencao(QStringLiteral("Esta nota fiscal não poderá ser emitida para este tipo destinatário"));
            EdtCdDestinatario->clear();
            return;
        }
        // Orders and coupons gathered for the former person must not go into the new person's
        // note. The line below loads into a hidden form only for an NFC-e, the case in which
        // configurarTela calls here.
        if (isVisible()) p.limparListas();
        if (isVisible() || p.isNFC) carregarPessoa(codigo);
    } else if (!p.dest) {
        limparTelaDestinatario(true);
    } else if (p.dest->_CODIGO.trimmed() != EdtCdDestinatario->text().trimmed()) {
        // Reached only by a hidden form, since a visible one dropped its recipient above. The
        // field names someone else, so the recipient and the lists are replaced together.
        p.dest.reset();
        p.limparListas();
        carregarPessoa(codigo);
    }
    // Read after the load, which writes the state. Nature 9 with the state EX demands no CNPJ/CPF
    // and no CEP; any other combination demands both, replacing the marks set by the constructor.
    const bool exterior = CbxEstado->text() == QLatin1String("EX");
    const bool obrigatorio = natureza() == 9 ? !exterior : true;
    marcarObrigatorio(EdtCnpjCpf, obrigatorio);
    marcarObrigatorio(MskCep, obrigatorio);
}

bool TFrmDestinatario::atribuiCamposEdits(const PessoaNFe& pessoa, int& codigoVendedor) {
    TPrincipal& p = *Principal;
    // The outcome is kept in these two members besides the return value: F2 reads them later to
    // learn that the load failed and why. They are reset first, so that an old failure is not told
    // about a new person.
    leituraCompleta = true;
    motivoLeitura.clear();
    try {
        EdtTelefone->setText(pessoa.telefone);
        EdtCdDestinatario->setText(QString::number(pessoa.codigo));
        EdtFantasia->setText(pessoa.nome);
        EdtEndereco->setText(pessoa.logradouro.toUpper());
        EdtNumero->setText(pessoa.numero.toUpper());
        edtCdMunicipio->setText(pessoa.municipio);
        EdtBairro->setText(pessoa.bairro.toUpper());
        Edtcidade->setText(pessoa.cidade.toUpper());
        MskCep->setText(retornarSomenteNumeros(pessoa.cep));
        EdtCnpjCpf->setText(formatarCnpjCpf(pessoa.cnpj));
        if (indiceTipo() == 6)
            EdtIERG->setText(pessoa.inscricaoMunicipal);
        else
            EdtIERG->setText(pessoa.ie);
        CbxEstado->setText(pessoa.uf);
        if (p.ckIsencaoICMS) p.ckIsencaoICMS->setChecked(false);
        EdtCadastradoComo->setText(cadastradoComo(pessoa.ser));
        // Only a customer (role C) brings a type, the exemption, the price kind and a seller of
        // their own. For the other roles the seller combo is touched just when the caller passed a
        // code.
        if (pessoa.ser == QLatin1String("C")) {
            p.vTpCLIENTE = pessoa.tipoCliente.left(40);
            // dsIsento holds "S" or 1 in the shared database: both mean exempt.
            if (p.ckIsencaoICMS)
                p.ckIsencaoICMS->setChecked(pessoa.isento == QLatin1String("1") ||
                                            pessoa.isento.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0);
            // Retail unless atacado is "S" in either case, so an empty value means retail.
            p.precoDeVarejo = pessoa.atacado.compare(QLatin1String("S"), Qt::CaseInsensitive) != 0;
            // The seller passed in comes first; failing that, the customer's own, which is also
            // handed back through codigoVendedor, a reference the caller reads afterwards. With
            // neither, the combo opens with nothing chosen.
            if (codigoVendedor > 0) {
                atribuirVendedorNaCombo(codigoVendedor);
            } else if (pessoa.codigoVendedor) {
                codigoVendedor = *pessoa.codigoVendedor;
                atribuirVendedorNaCombo(codigoVendedor);
            } else {
                CbxVendedor->setEnabled(true);
                CbxVendedor->setCurrentIndex(-1);
            }
            // Comes after the choice because both atribuirVendedorNaCombo and the last branch
            // above can open the combo; the permission set by escolherTipoLancamento decides in
            // the end.
            if (!p.podeAlterarVendedor) CbxVendedor->setEnabled(false);
        } else if (codigoVendedor > 0) {
            atribuirVendedorNaCombo(codigoVendedor);
        }
        edtRazaoSocial->setText(pessoa.razao.toUpper());
        for (QLineEdit* e : {EdtFantasia, edtRazaoSocial, EdtBairro, Edtcidade, MskCep, EdtTelefone, EdtIERG, EdtCnpjCpf})
            e->setReadOnly(true);
        const bool importacao = p.chkImportacao && p.chkImportacao->isChecked();
        // An import overrides what the record gave, so it follows the filling of the fields: fixed
        // city and municipality, no CEP, and the state EX, which eventoExitCodigoDestinatario
        // reads after the load.
        if (importacao) {
            Edtcidade->setText(QStringLiteral("EXTERIOR"));
            edtCdMunicipio->setText(QStringLiteral("9999999"));
            MskCep->clear();
            CbxEstado->setText(QStringLiteral("EX"));
        }
        // Twelve digits or more can only be a CNPJ, which has 14, and not a CPF, which has 11; the
        // corporate name is demanded in that case alone.
        marcarObrigatorio(edtRazaoSocial, retornarSomenteNumeros(EdtCnpjCpf->text()).size() >= 12);
        // The NF-e carries the state shown here with the main address's
        // municipality: a main address without a known state is told when
        // confirming, and no recipient is built (an NFC-e carries the
        // issuer's state, an import the foreign one).
        if (!p.isNFC && !importacao) {
            const QString motivo = motivoDaUFDaPessoa(pessoa);
            if (!motivo.isEmpty()) {
                // The fields filled above are not cleared here. The reason waits in motivoLeitura
                // until F2 passes it to recusaDepoisDaPessoa.
                leituraCompleta = false;
                motivoLeitura = motivo;
                return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        leituraCompleta = false;
        motivoLeitura = mensagemDe(e);
        return false;
    }
}

void TFrmDestinatario::atribuirVendedorNaCombo(int codigoVendedor) {
    const int tipo = indiceTipo();
    // Types 2 and 5 ask for a list of sellers alone, as the constructor does. For the other types
    // the combo is filled again with the wider list, but just while nothing is chosen, which keeps
    // a choice already made.
    const bool soVendedores = tipo == 2 || tipo == 5;
    if (CbxVendedor->count() == 0) {
        preencherComboFuncionarios(DModulo->Conexao, CbxVendedor, soVendedores);
        CbxVendedor->setCurrentIndex(-1);
    } else if (CbxVendedor->currentIndex() < 0 && !soVendedores) {
        CbxVendedor->clear();
        preencherComboFuncionarios(DModulo->Conexao, CbxVendedor, false);
        CbxVendedor->setCurrentIndex(-1);
    }
    if (codigoVendedor > 0) {
        // Matched by the code that codigoDoVendedor reads from the entry's text; the first match
        // ends the search.
        for (int i = 0; i < CbxVendedor->count(); ++i)
            if (codigoDoVendedor(CbxVendedor->itemText(i)) == codigoVendedor) {
                CbxVendedor->setCurrentIndex(i);
                break;
            }
        // The code is not in the list and nothing was chosen before, so the combo is opened for
        // the operator to pick someone.
        if (CbxVendedor->currentIndex() < 0) CbxVendedor->setEnabled(true);
    }
}

void TFrmDestinatario::limparTelaDestinatario(bool limparEditDestinatario) {
    TPrincipal& p = *Principal;
    // Serves both to empty the form and to prepare a load; limparEditDestinatario false keeps the
    // code for the second use. The launch number goes either way, so a caller that still needs it
    // has to hold its own copy.
    EdtLancto->clear();
    cbxIndPresenca->setCurrentIndex(1);
    if (limparEditDestinatario) {
        EdtCdDestinatario->setReadOnly(false);
        pintar(EdtCdDestinatario, true);
        EdtCdDestinatario->clear();
    }
    for (QWidget* w : {static_cast<QWidget*>(EdtFantasia), static_cast<QWidget*>(edtRazaoSocial),
                       static_cast<QWidget*>(EdtEndereco), static_cast<QWidget*>(EdtNumero),
                       static_cast<QWidget*>(MskCep), static_cast<QWidget*>(EdtBairro),
                       static_cast<QWidget*>(Edtcidade), static_cast<QWidget*>(edtCdMunicipio),
                       static_cast<QWidget*>(EdtCnpjCpf), static_cast<QWidget*>(EdtEndTransp),
                       static_cast<QWidget*>(EdtCidTransp)})
        pintar(w, false);
    pintar(CbxVendedor, true);
    for (QLineEdit* e : {EdtFantasia, edtRazaoSocial, EdtCadastradoComo, EdtEndereco, EdtNumero, MskCep, EdtBairro,
                         EdtTelefone, Edtcidade, edtCdMunicipio, EdtCnpjCpf, EdtIERG})
        e->clear();
    CbxVendedor->setCurrentIndex(-1);
    CbxEstado->clear();
    // Moving the mark by code does not run RGFreteClick, so the amount has to be zeroed here as
    // well.
    definirIndiceFrete(3);
    EdtVlFrete->setText(QStringLiteral("0,00"));
    limparTelaTransportadora();
    // These two live in the main form but describe the person being cleared, so they go together.
    p.vTpCLIENTE = QString();
    p.precoDeVarejo = false;
}

// --- carrier ------------------------------------------------------------------------------------

void TFrmDestinatario::preencheDadosTransportadora() {
    if (CbxTransp->currentIndex() < 0) return;
    // A carrier's entry is read by the same function as a seller's, so both lists must write the
    // code in the entry in the same way.
    const int codigo = codigoDoVendedor(CbxTransp->currentText());
    const std::optional<DadosTransportadora> t = lerTransportadora(DModulo->Conexao, codigo);
    if (!t) {
        // The list was built before: another program may have deactivated or
        // removed the carrier since. The previous carrier's document and
        // address must not stay under this name and reach the note.
        const QString nome = CbxTransp->currentText();
        limparTelaTransportadora();
        ui::aviso(QStringLiteral("A transportadora %1 não está mais ativa no cadastro: os dados dela não foram "
                                 "carregados. Escolha outra transportadora.")
                      .arg(nome),
                  QStringLiteral("Atenção"));
        return;
    }
    CbxUFTransp->setText(t->uf);
    EdtEndTransp->setText(t->endereco);
    EdtCidTransp->setText(t->cidade);
    EdtCpf->setText(t->documento);
    EdtRg->setText(t->registro);
    EdtRNTC->setText(t->rntc);
}

void TFrmDestinatario::setarItenIndexComboTransportadora() {
    // findText gives -1 when no entry equals the text, which leaves the combo with no choice
    // instead of with a wrong one.
    CbxTransp->setCurrentIndex(CbxTransp->findText(CbxTransp->currentText(), Qt::MatchExactly));
}

void TFrmDestinatario::limparTelaTransportadora() {
    // The choice goes together with the document, address and plate, so that no part of one
    // carrier stays beside the name of another.
    CbxTransp->setCurrentIndex(-1);
    CbxTransp->setEditText(QString());
    CbxPlaca->setCurrentIndex(-1);
    CbxUFTransp->clear();
    EdtEndTransp->clear();
    EdtCidTransp->clear();
    EdtCpf->clear();
    EdtRg->clear();
    MskPlaca->clear();
    EdtRNTC->clear();
}

void TFrmDestinatario::CbxTranspExit() {
    const bool escolhido = CbxTransp->currentIndex() >= 0;
    // The carrier's address, city and document are demanded for an NFC-e, and otherwise when a
    // carrier was chosen, the type is not 5 and vTipoNF is "1". The marks are set again on each
    // exit, because a carrier removed must not leave its fields demanded on F2.
    const bool obrigatorio =
        Principal->isNFC || (Principal->vTipoNF.trimmed() == QLatin1String("1") && indiceTipo() != 5 && escolhido);
    marcarObrigatorio(EdtEndTransp, obrigatorio);
    marcarObrigatorio(EdtCidTransp, obrigatorio);
    marcarObrigatorio(EdtCpf, obrigatorio);
    if (!escolhido) limparTelaTransportadora();
}

// --- source document ------------------------------------------------------------------------------

void TFrmDestinatario::EdtLanctoKeyPress(QChar& Key) {
    const int tipo = indiceTipo();
    if (Key == QLatin1Char('*')) {
        Key = QChar();
        const int n = natureza();
        if (tipo == 2 && (n == 0 || n == 3 || n == 4 || n == 5 || n == 8) && EdtLancto->text().size() > 1) {
            avisoAtencao(QStringLiteral("Opção não disponível para esta natureza de operação!"));
            EdtCdDestinatario->setFocus();
            EdtLancto->clear();
            return;
        }
        TTipoConsulta tipoConsulta;
        // Each type with a source document has its own search. Types 2 and 5, or no type at all,
        // have none, and the star is then just swallowed.
        switch (tipo) {
        case 0: tipoConsulta = TTipoConsulta::cupom; break;
        case 1: tipoConsulta = TTipoConsulta::pedido; break;
        case 3: tipoConsulta = TTipoConsulta::os; break;
        case 4: tipoConsulta = TTipoConsulta::prevenda; break;
        case 6: tipoConsulta = TTipoConsulta::prevendaOS; break;
        default: return;
        }
        auto* consulta = new TConsulta_prevenca(*Principal, this);
        consulta->tipoConsulta = tipoConsulta;
        try {
            consulta->exec();
        } catch (const std::exception& e) {
            ui::erro(mensagemDe(e));
        }
        // Deleted here because the form is its parent: without this, each search would stay in
        // memory until the form itself goes.
        delete consulta;
        return;
    }
    if (natureza() != 1) filtrarTeclaNumero(Key);
}

void TFrmDestinatario::EdtLanctoExit() {
    // A customer's return (nature 1) takes every key: its launch goes as
    // typed once it has digits, as another program may have numbered it.
    const int tipo = indiceTipo();
    if (natureza() == 1 && tipo != 4 && tipo != 6) {
        bool ok = false;
        // The digits only prove that there is a positive number; what is sent is the text.
        // "DV-120" gives 120 and goes as "DV-120", while "DV" gives nothing and is left without a
        // message. The nine-digit limit of lerNumeroDigitado does not apply on this path.
        const qint64 numero = retornarSomenteNumeros(EdtLancto->text()).toLongLong(&ok);
        if (!ok || numero <= 0) return;
        carregarLancamentoDigitado(EdtLancto->text().trimmed());
        ProcessaMsg();
        return;
    }
    const TNumeroDigitado lido = lerNumeroDigitado(EdtLancto->text(), QStringLiteral("um número de lançamento"));
    if (lido.vazio) return;
    if (!lido.numero) {
        // Told with what was typed (a pasted text passes no key filter), and
        // nothing is looked up: the text stays in the field to be corrected.
        avisoAtencao(lido.recusa);
        // Same delayed return to the field as in eventoExitCodigoDestinatario: the focus change
        // under way has to end first.
        QTimer::singleShot(0, EdtLancto, [campo = EdtLancto] {
            if (!campo->isEnabled() || !campo->isVisible()) return;
            campo->setFocus();
            campo->selectAll();
        });
        return;
    }
    // The launch goes as typed (its leading zeros are part of the stored number).
    carregarLancamentoDigitado(EdtLancto->text().trimmed());
    ProcessaMsg();
}

void TFrmDestinatario::carregarLancamentoDigitado(const QString& numero) {
    TPrincipal& p = *Principal;
    const int tipo = indiceTipo();
    QString data;
    // Coupons get two questions before the load. If one was already used in another note, the
    // default answer is No, and then nothing is loaded and the form stays as it is.
    if (tipo == 0) {
        if (cupomJaUtilizado(DModulo->Conexao, numero)) {
            SemEnterComoTab sem;
            if (ui::mostrar({QStringLiteral("Esse cupom fiscal ou NFC-e, já foi utilizado anteriormente para emissão "
                                            "de uma outra nota fiscal. Deseja usa-lo novamente?"),
                             QStringLiteral("Aviso"), ui::Icone::Pergunta, ui::Botoes::SimNao, ui::Resposta::Nao}) !=
                ui::Resposta::Sim)
                return;
        }
        try {
            // With two or more coupons of the same number, the emission date tells them apart;
            // with one, data stays empty and no question is asked.
            if (cuponsComNumero(DModulo->Conexao, numero) >= 2) {
                SemEnterComoTab sem;
                QString resposta;
                if (ui::pedirTexto(QStringLiteral("Foi encontrado mais de um cupon fiscal ou NFC-e com este número."),
                                   QStringLiteral("Entre com a data de emissão do cupom fiscal ou NFC-e que você deseja "
                                                  "localizar! (use o formato dd/mm/aaaa)"),
                                   resposta)) {
                    const QString d = retornarSomenteNumeros(resposta);
                    // Only the digits count, so the separators are free, but day and month need
                    // two digits each: eight in all, forming a day that exists. A cancelled or
                    // invalid answer leaves data empty, and the load below goes on without a date.
                    if (d.size() == 8 && QDate::fromString(d, QStringLiteral("ddMMyyyy")).isValid())
                        data = d.left(2) + QLatin1Char('/') + d.mid(2, 2) + QLatin1Char('/') + d.mid(4, 4);
                    else
                        ui::erro(QStringLiteral("A data digitada está inválida!"), QStringLiteral("Atenção"));
                }
            }
        } catch (const std::exception&) {
            // An error while counting or asking costs just the date; the load still runs.
            data.clear();
        }
    }
    bool carregado = false;
    // 0 stands for no person. A blank or refused code is not told here, since what the operator is
    // entering is the launch.
    const int pessoa = codigoDoCampo(EdtCdDestinatario).numero.value_or(0);
    // Types 0, 1 and 3 go to the loader under their own number, and a customer's return goes as 2.
    // Types 4 and 6 start from a pre-sale, whose number is passed as an int, so "0123" becomes
    // 123. Other combinations load nothing and leave carregado false.
    if (tipo == 0 || tipo == 1 || tipo == 3)
        carregado = p.carregarPedidoCupomFiscalSelecionado(numero, tipo, tipo == 0 ? data : QString(), pessoa);
    else if (tipo == 2 && natureza() == 1)
        carregado = p.carregarPedidoCupomFiscalSelecionado(numero, 2, QString(), pessoa);
    else if (tipo == 4 || tipo == 6)
        carregado = p.carregarPrevendaSelecionada(inteiroOuZero(numero));
    // The recipient now belongs to the loaded document, so the code is closed against a change
    // that would separate the two. After a failed load it stays as it was.
    if (carregado) {
        EdtCdDestinatario->setEnabled(false);
        pintar(EdtCdDestinatario, false);
    }
}

// --- references, orders, previous data -----------------------------------------------------------

void TFrmDestinatario::BtnReferenciamentoClick() {
    TPrincipal& p = *Principal;
    // References are made for a person, so a recipient has to exist before the window opens.
    if (!p.dest) {
        avisoAtencao(QStringLiteral("Primeiro você deverá selecionar o destinatário!"));
        if (EdtCdDestinatario->isEnabled()) EdtCdDestinatario->setFocus();
        return;
    }
    if (p.notaImportadaDoXml) {
        SemEnterComoTab sem;
        ui::informacao(QStringLiteral("O referenciamento já fora feito na hora da importação do Xml!"));
        return;
    }
    subirTelaReferenciamento(EdtCdDestinatario->text(), edtRazaoSocial->text(), QString());
}

bool TFrmDestinatario::subirTelaReferenciamento(const QString& codigoPessoa, const QString& nome,
                                                const QString& lancamento) {
    // True with the button closed: the present type and nature call for no references, which is
    // not a failure. False comes from an exception or from referenciarNotaDevolucao.
    if (!BtnReferenciamento->isEnabled()) return true;
    bool resultado = true;
    try {
        // Created on first use and kept between calls, so it opens again with what it held, apart
        // from the fields set below. An error releases it, and the next call makes a new one.
        if (!FormReferenciamento) FormReferenciamento = new TFormReferenciamento(Principal);
        TFormReferenciamento* f = FormReferenciamento;
        f->EdtCodigo->setText(codigoPessoa);
        f->EdtRazao->setText(nome);
        const bool devolucaoCliente = natureza() == 1;
        f->chkCredito->setVisible(devolucaoCliente);
        // Unticked as well as hidden, since a hidden box keeps its mark and the credit belongs to
        // a customer's return.
        if (!devolucaoCliente) f->chkCredito->setChecked(false);
        if (lancamento.isEmpty()) {
            f->EdtLancto->clear();
        } else {
            f->chkCredito->setChecked(false);
            f->chkCredito->setEnabled(false);
            f->EdtLancto->setText(lancamento);
            // The window opens whatever this answers; the caller gets the result once it is
            // closed.
            resultado = f->referenciarNotaDevolucao(lancamento);
        }
        f->exec();
    } catch (const std::exception& e) {
        liberarFormReferenciamento();
        ProcessaMsg();
        ui::erro(mensagemDe(e));
        return false;
    }
    return resultado;
}

void TFrmDestinatario::btnListarPedidosClick() {
    TPrincipal& p = *Principal;
    if (indiceTipo() != 1 || EdtCdDestinatario->text().trimmed().isEmpty()) {
        avisoAtencao(QStringLiteral("Selecione um cliente, e tente novamente."));
        return;
    }
    auto* lista = new TFrmListaPedidos(this);
    // The global points at the window while it is open, and it is set to null before the delete
    // below so that it does not outlive the window.
    FrmListaPedidos = lista;
    try {
        // Must come before ListBox1 is filled, because it clears the lists: with agruparPedidos
        // on, the selection starts over from none.
        if (p.agruparPedidos) cancelarDadosAnteriores();
        lista->LblCliente->setText(EdtCdDestinatario->text().trimmed() + QStringLiteral(" - ") + EdtFantasia->text());
        lista->codigoCliente = EdtCdDestinatario->text().trimmed();
        // Up to the server's day, the one the orders are stored under (the
        // computer's clock may be a day behind); the computer's when it
        // cannot be read.
        QDate hoje = db::lerDataDoServidor(DModulo->Conexao);
        if (!hoje.isValid()) hoje = QDate::currentDate();
        // The period proposed is the last 60 days. Code, dates and the orders already chosen are
        // in place before AtualizaLancto runs.
        lista->DtInicial->setDate(hoje.addDays(-60));
        lista->Dt_Final->setDate(hoje);
        if (p.listaDePedidos)
            for (const TPedido* pedido : *p.listaDePedidos) lista->ListBox1->addItem(pedido->_numero);
        lista->AtualizaLancto();
        lista->exec();
    } catch (const std::exception& e) {
        ui::erro(mensagemDe(e));
    }
    FrmListaPedidos = nullptr;
    delete lista;
    // The merged orders fix the recipient: the code can no longer change.
    if (!p.listaDePedidosEstaVazia()) {
        EdtCdDestinatario->setEnabled(false);
        pintar(EdtCdDestinatario, false);
    }
}

void TFrmDestinatario::cancelarDadosAnteriores() {
    TPrincipal& p = *Principal;
    // Takes the main form back to a note without items: grid, totals, lists and entry fields with
    // their starting values. An NFC-e returns here and keeps them all.
    if (p.isNFC) return;
    QTableWidget* g = p.sgProdutosE;
    // takeItem hands the cell over to the caller, hence the delete, which does nothing for an
    // empty cell. Row 0 is left alone, and the grid is then cut to two rows at most, so a blank
    // row can stay below it.
    for (int l = 1; l < g->rowCount(); ++l)
        for (int c = 0; c < g->columnCount(); ++c) delete g->takeItem(l, c);
    g->setRowCount(std::min(g->rowCount(), 2));
    p.limpaTotaisNFE();
    p.limparListas();
    p.totaisNF.reset();
    for (QLineEdit* e : {p.EdtCodigo, p.EdtDescricao, p.EdtCFOP, p.EdtUnd, p.EdtANVISA, p.EdtCodigoNoDestinatario})
        e->clear();
    p.cbxCST->setCurrentIndex(-1);
    for (QLineEdit* e : {p.EdtComissao, p.EdtIcmsDevolucao, p.edtReducaoICMS, p.edtImpostoImp, p.EdtIpi, p.EdtDesconto,
                         p.EdtSubTotal, p.EdtTotal})
        e->setText(QStringLiteral("0,00"));
    // The zero is written with the sale's own decimals: a vCasasPreco of 4 builds the mask
    // "0.0000", while 0 falls back to "0.00". The quantity below follows vCasasQtd in the same
    // way.
    p.EdtPreco->setText(formatarFloat(0, p.vCasasPreco > 0 ? QStringLiteral("0.") + QString(p.vCasasPreco, QLatin1Char('0'))
                                                             : QStringLiteral("0.00")));
    p.EdtQtd->setText(formatarFloat(0, p.vCasasQtd > 0 ? QStringLiteral("0.") + QString(p.vCasasQtd, QLatin1Char('0'))
                                                         : QStringLiteral("0.00")));
    p.EdtEspecieNota->setText(QStringLiteral("VOL"));
    p.EdtQtdNota->setText(QStringLiteral("0"));
    p.EdtMarcaNota->clear();
    p.EdtNumeroNota->setText(QStringLiteral("0"));
    p.EdtPesoBruto->setText(QStringLiteral("0,000"));
    p.EdtPesoLiquido->setText(QStringLiteral("0,000"));
}

// --- freight ----------------------------------------------------------------------------------------

void TFrmDestinatario::RGFreteClick() {
    if (!isVisible()) return;
    TPrincipal& p = *Principal;
    // Freight types 0 to 2 carry an amount, so the field opens here and on the main form together;
    // any other type closes both. Only this form's amount is zeroed at this point, as aplicarFrete
    // carries it over on F2.
    if (indiceFrete() >= 0 && indiceFrete() <= 2) {
        EdtVlFrete->setReadOnly(false);
        pintar(EdtVlFrete, true);
        p.EdtVlFrete->setReadOnly(false);
        pintar(p.EdtVlFrete, true);
        EdtVlFrete->setFocus();
        EdtVlFrete->selectAll();
    } else {
        EdtVlFrete->setText(QStringLiteral("0,00"));
        EdtVlFrete->setReadOnly(true);
        pintar(EdtVlFrete, false);
        p.EdtVlFrete->setReadOnly(true);
        pintar(p.EdtVlFrete, false);
        CbxTransp->setEditText(QString());
    }
}

// Rewrites the amount with two decimals, the form in which aplicarFrete compares it as text with
// the main form's field.
void TFrmDestinatario::EdtVlFreteExit() { EdtVlFrete->setText(freteDoCampo(EdtVlFrete->text()).formatar(2)); }

void TFrmDestinatario::aplicarFrete() {
    TPrincipal& p = *Principal;
    // Nature 8 goes without freight, whatever was marked or typed, so both are put back before
    // they are copied.
    if (natureza() == 8) {
        definirIndiceFrete(3);
        EdtVlFrete->setText(QStringLiteral("0,00"));
    }
    if (QLabel* rotulo = p.lbl30()) rotulo->setText(rotuloFrete(indiceFrete()));
    if (!p.listaDeItensEstaVazia()) {
        // With items on the note a new freight changes the totals, so the main field is written
        // first and the totals are worked out after it. An unchanged text skips that work. A
        // discount that cannot be read counts as 0.
        if (p.EdtVlFrete->text() != EdtVlFrete->text()) {
            p.EdtVlFrete->setText(EdtVlFrete->text());
            bool ok = false;
            const double desconto = textoParaFloat(p.EdtDesconto->text(), &ok);
            p.calcularTotaisNF(ok ? desconto : 0);
        }
    } else {
        p.EdtVlFrete->setText(EdtVlFrete->text());
    }
}

// --- F2 and F4 --------------------------------------------------------------------------------------

void TFrmDestinatario::btnConfirmarCClick() {
    TPrincipal& p = *Principal;
    // 1.
    if (!verificarCamposObrigatoriosNota(pnlDestinatario)) return;
    // The upper panel is hidden for an NFC-e; the operator could not fill in what it lacks, so it
    // is checked only when visible.
    if (pnlOpcoesNFe->isVisible() && !verificarCamposObrigatoriosNota(pnlOpcoesNFe)) return;

    // The rules work on this copy of the answers and not on the widgets. It is filled in stages:
    // first what the form holds, then what the load, the lists and the freight add.
    EntradaConfirmacao e;
    e.tipo = indiceTipo();
    e.natureza = natureza();
    e.codigoDestinatario = EdtCdDestinatario->text();
    e.vendedor = CbxVendedor->currentText();
    e.vendedorSelecionado = CbxVendedor->currentIndex() >= 0;
    // 2. to 4.
    RecusaConfirmacao r = recusaAntesDaPessoa(e);
    // A refusal here ends the confirmation and sends the focus to what has to be corrected: the
    // type, the code if it is open, or the seller.
    if (r.passo != PassoRecusado::Nenhum) {
        ui::aviso(r.mensagem, r.titulo);
        if (r.passo == PassoRecusado::TipoLancamento) RgTipo->setFocus();
        if (r.passo == PassoRecusado::Destinatario && EdtCdDestinatario->isEnabled()) EdtCdDestinatario->setFocus();
        if (r.passo == PassoRecusado::Vendedor) CbxVendedor->setFocus();
        return;
    }
    // A field that holds no person's code is told before anything is read
    // from it (it would name no one, and the person on the form is not it).
    const TNumeroDigitado lido = codigoDoCampo(EdtCdDestinatario);
    if (!lido.numero) {
        avisoAtencao(lido.recusa);
        if (EdtCdDestinatario->isEnabled()) {
            EdtCdDestinatario->setFocus();
            EdtCdDestinatario->selectAll();
        }
        return;
    }
    // 5. The person the field names ([F2] in the field after retyping the
    //    code leaves the person loaded before).
    if (destinatarioPorCarregar(p.dest ? p.dest->_CODIGO : std::optional<QString>(), EdtCdDestinatario->text()))
        eventoExitCodigoDestinatario();
    // Taken after the possible load above, which rewrites both members.
    e.destinatarioLido = leituraCompleta;
    e.motivoLeitura = motivoLeitura;
    // Both fields blank mean that no person reached the form even though no failure was noted, so
    // one is recorded here for the rules to refuse.
    if (e.destinatarioLido && EdtCadastradoComo->text().trimmed().isEmpty() && EdtFantasia->text().isEmpty()) {
        e.destinatarioLido = false;
        e.motivoLeitura = QStringLiteral("a pessoa do código informado não foi carregada.");
    }
    // 6. and 7.
    e.cupons = p.listaDeCupons ? p.listaDeCupons->Count() : 0;
    // A list that was not created yet counts as empty, so the rules receive plain numbers.
    e.pedidos = p.listaDePedidos ? p.listaDePedidos->Count() : 0;
    e.prevendas = p.listaDePrevendas ? p.listaDePrevendas->Count() : 0;
    e.referencias = p.listaDeReferenciamento ? p.listaDeReferenciamento->Count() : 0;
    r = recusaDepoisDaPessoa(e);
    if (r.passo != PassoRecusado::Nenhum) {
        if (r.informacao)
            ui::informacao(r.mensagem, r.titulo);
        else
            ui::aviso(r.mensagem, r.titulo);
        // The missing references can be entered at once, but the confirmation ends either way: F2
        // has to be pressed again and goes through all the checks from the start.
        if (r.passo == PassoRecusado::Referencias)
            subirTelaReferenciamento(EdtCdDestinatario->text(), edtRazaoSocial->text(), QString());
        return;
    }
    // 8.
    e.tipoFrete = indiceFrete();
    // The freight at the cent, as the note carries it, whether the field was
    // left or [F2] was pressed in it: the field shows it and the note's
    // totals read it from there.
    e.valorFrete = freteDoCampo(EdtVlFrete->text());
    EdtVlFrete->setText(e.valorFrete.formatar(2));
    // Asked before aplicarFrete, so a No leaves the freight and the totals of the main form as
    // they were.
    if (perguntarFreteZero(e) &&
        ui::mostrar({QStringLiteral("Tem certeza que o valor do frete é 0,00 (zero)?"), QStringLiteral("Aviso"),
                     ui::Icone::Aviso, ui::Botoes::SimNao, ui::Resposta::Nao}) != ui::Resposta::Sim)
        return;
    // 9.
    aplicarFrete();
    // 10.
    if (!(p.isNFC && p.indPres == 4)) {
        // Unless the sale is an NFC-e marked with 4, it goes on as an NF-e. The 1 is provisional:
        // it holds during configurarTelaDevolucao and gives way to the combo's index in step 14.
        p.isNFC = false;
        p.indPres = 1;
        p.configurarTelaDevolucao(natureza());
    }
    // 11.
    const int codigo = *lido.numero;
    p.PegaVencimento(codigo);
    // 12.
    const int vendedor = codigoDoVendedor(CbxVendedor->currentText());
    // A recipient already loaded just receives the seller chosen now, who may differ from the one
    // it was loaded with. Otherwise it is built here from the code and the document and name on
    // the screen. Past this step dest exists, and steps 16 and 17 count on that.
    if (p.dest) {
        p.dest->_codigoVendedor = QString::number(vendedor);
    } else {
        p.dest = p.getDestinatario(codigo, EdtCnpjCpf->text().trimmed(), edtRazaoSocial->text().trimmed(),
                                   QString::number(vendedor), QString());
        if (!p.dest) {
            ui::aviso(QStringLiteral("O destinatário não pôde ser montado: a pessoa não foi encontrada no cadastro."),
                      QStringLiteral("Atenção"));
            return;
        }
    }
    // 13.
    p.preencherEspelhoNFDestinatario();
    // 14.
    p.indPres = p.isNFC ? 4 : cbxIndPresenca->currentIndex();
    // 15.
    if (perfilForm.impostosLivresNaConfirmacao) {
        // Overrides what habilitarCamposImposto decided by the nature: with this profile setting
        // the panel and its CST, ICMS and reduction fields open on every confirmation that gets
        // this far.
        for (QWidget* w : {static_cast<QWidget*>(p.pnlCamposImposto), static_cast<QWidget*>(p.cbxCST),
                           static_cast<QWidget*>(p.EdtIcmsDevolucao), static_cast<QWidget*>(p.edtReducaoICMS)}) {
            w->setEnabled(true);
            pintar(w, true);
        }
    }
    // 16.
    p.alterarCfopQuandise = false;
    const int n = natureza();
    // Asked while the note has no items, for type 2 with nature 0 or 3 to 7. The two states only
    // choose the wording, 5106 when they are equal and 6106 when not; what is kept is the yes or
    // no.
    if (p.perfil.perguntarCfop5106 && p.listaDeItensEstaVazia() && indiceTipo() == 2 && (n == 0 || (n >= 3 && n <= 7))) {
        const bool mesmoEstado = p.dest->_UF == p.vEstado;
        p.alterarCfopQuandise = ui::mostrar({mesmoEstado ? QStringLiteral("Deseja alterar o CFOP dos itens com CST de "
                                                                          "ICMS = 00 para 5106?")
                                                         : QStringLiteral("Deseja alterar o CFOP dos itens com CST de "
                                                                          "ICMS = 00 para 6106?"),
                                             QStringLiteral("Confirmação"), ui::Icone::Pergunta, ui::Botoes::SimNao,
                                             ui::Resposta::Nao}) == ui::Resposta::Sim;
    }
    // 17.
    if (p.dest->_UF != p.vEstado) {
        // Closed when the recipient is of another state than the sale, and unticked too, because a
        // disabled box keeps its mark.
        p.chkComprasNet->setChecked(false);
        p.chkComprasNet->setEnabled(false);
    }
    // 18.
    p.fidelidadeCliente();
    // accept goes through done, so aoFechar adjusts the main form after all the steps above have
    // taken effect.
    accept();
}

void TFrmDestinatario::btnSairCClick() {
    TPrincipal& p = *Principal;
    try {
        if (p.isNFC) {
            // Giving up an NFC-e passes each pre-sale gathered for it to liberarMarcaPropria, or
            // else the one whose number is still in the main form. telaAResetar tells the caller
            // how the form was left: 1 on this path, 2 for a cancel or an error.
            if (!p.listaDePrevendaEstaVazia()) {
                for (const TPrevenda* pv : *p.listaDePrevendas) {
                    p.liberarMarcaPropria(inteiroOuZero(pv->_numero));
                    if (p.UsaDulmDelivery) p.CancelaVendaCartaoComanda(inteiroOuZero(pv->_numero));
                }
            } else if (!p.edtPrevendaC->text().trimmed().isEmpty()) {
                // A pre-sale being loaded: only a mark this till set goes
                // (the load frees its own too, once this form is gone).
                p.liberarMarcaPropria(inteiroOuZero(p.edtPrevendaC->text()));
            }
            telaAResetar = 1;
            p.dest.reset();
            reject();
            return;
        }
        // The caption set by legendaSaida decides between cancelling and merely closing, so that
        // text and this comparison have to change together.
        if (btnSairC->text() == QLatin1String("[F4] Cancelar")) {
            telaAResetar = 2;
            reject();
            return;
        }
        // A recipient with no items is dropped before reject, because aoFechar looks at p.dest to
        // choose the caption of F5 and to open or close the note panel.
        if (p.dest && p.listaDeItensEstaVazia()) p.dest.reset();
        reject();
    } catch (const std::exception&) {
        // Whatever failed, the form still closes, and it reports the same value as a cancel.
        telaAResetar = 2;
        reject();
    }
}
