/*
 * Collects the documents a note refers to and hands them over as
 * Principal->listaDeReferenciamento. Stored launches and typed documents take the same path:
 * podeAdicionarReferencia allows the attempt, duplicates are looked for in the grid and in the
 * list, and acrescentarLinha writes the cells. StringGrid1 is the working copy and ends in one
 * empty row that receives the next document. The list is rebuilt from the grid only in
 * gravarReferenciamentos, whereas chkCreditoClick changes both at once. Messages suspend
 * ProcessaMsg while they are open and put back the state they found.
 */
#include "sale/nfe/FrmReferenciamento.h"

#include "core/FuncoesFormulario.h"
#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/TeclaEnter.h"
#include "sale/items/NumeroDigitado.h"
#include "sale/nfe/FrmDestinatario.h"
#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"
#include "sale/screen/FrmPrincipal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QValidator>

using namespace referencias;

TFormReferenciamento* FormReferenciamento = nullptr;

// The global is emptied before the form is released, so code that runs during the release does not
// find a form that is going away.
void liberarFormReferenciamento() {
    TFormReferenciamento* f = FormReferenciamento;
    FormReferenciamento = nullptr;
    liberarFormulario(f);
}

namespace {

const QColor COR_JANELA(Qt::white);
const QColor COR_INFO(255, 255, 225);

// Changes only the Base colour of the widget's own palette: white for a field in use, pale yellow
// for one that is not. Enabling is a separate step, so callers that do both must keep the two in
// agreement.
void pintar(QWidget* w, bool editavel) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, editavel ? COR_JANELA : COR_INFO);
    w->setPalette(p);
}

// The state is read before NaoProcessaMsg and ProcessaMsg is called again only if it was active. A
// caller that had already switched it off therefore still finds it off after the message.
void caixa(const QString& texto, const QString& titulo, ui::Icone icone) {
    const bool ativo = processaMsgAtivo();
    NaoProcessaMsg();
    ui::mostrar({texto, titulo, icone, ui::Botoes::Ok, ui::Resposta::Ok});
    if (ativo) ProcessaMsg();
}

// Places the label in column 0 and the field in column 1 of the given row. The field belongs to
// pai, so nobody frees the returned pointer. A maximo of 0 or less would leave Qt's own length
// limit.
QLineEdit* campo(QGridLayout* g, QWidget* pai, int linha, const QString& rotulo, const char* nome, int maximo) {
    g->addWidget(new QLabel(rotulo, pai), linha, 0);
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    if (maximo > 0) e->setMaxLength(maximo);
    g->addWidget(e, linha, 1);
    return e;
}

// Rewrites the text in place and accepts whatever comes, so it converts without refusing: "ab"
// becomes "AB" as it is typed.
class Maiusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& texto, int&) const override {
        texto = texto.toUpper();
        return Acceptable;
    }
};

// A launch referenced is compared as the reference keeps it (notaDaLinha):
// its text without the blanks around, never its digits only («12A» is not
// launch 12).
QString lancamentoReferenciado(const QString& texto) { return texto.trimmed(); }

} // namespace

TFormReferenciamento::TFormReferenciamento(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("FormReferenciamento"));
    setWindowTitle(QStringLiteral("Referenciamento de notas para devolução ou complemento"));
    // With these hints the window has a title bar but no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    resize(820, 460);
    auto* raiz = new QGridLayout(this);

    raiz->addWidget(new QLabel(QStringLiteral("Código"), this), 0, 0);
    EdtCodigo = new QLineEdit(this);
    EdtCodigo->setObjectName(QStringLiteral("EdtCodigo"));
    EdtCodigo->setReadOnly(true);
    raiz->addWidget(EdtCodigo, 0, 1);
    raiz->addWidget(new QLabel(QStringLiteral("Destinatário"), this), 0, 2);
    EdtRazao = new QLineEdit(this);
    EdtRazao->setObjectName(QStringLiteral("EdtRazao"));
    EdtRazao->setReadOnly(true);
    raiz->addWidget(EdtRazao, 0, 3);

    pgcReferenciamento = new QTabWidget(this);
    pgcReferenciamento->setObjectName(QStringLiteral("pgcReferenciamento"));
    raiz->addWidget(pgcReferenciamento, 1, 0, 1, 4);

    tsDados = new QWidget;
    // The grid starts with one row because acrescentarLinha writes into the last row and then adds
    // another; with no rows there would be nowhere to write.
    StringGrid1 = new QTableWidget(1, TotalColunas, tsDados);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setToolTip(QStringLiteral("Duplo clique para excluir a linha."));
    StringGrid1->setHorizontalHeaderLabels(titulosDaGrade());
    // Hidden from the user only: the cell is still read by linhasDaGrade and reaches the record
    // made from the row.
    StringGrid1->setColumnHidden(ColPessoa, true);
    // The records are built from the text of these cells, so only code may change them.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    (new QGridLayout(tsDados))->addWidget(StringGrid1, 0, 0);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) { excluirLinha(linha); });
    pgcReferenciamento->addTab(tsDados, QStringLiteral("[F4] Documentos Selecionados"));

    tsBuscar = new QWidget;
    auto* gb = new QGridLayout(tsBuscar);
    EdtLancto = campo(gb, tsBuscar, 0, QStringLiteral("Lançamento"), "EdtLancto", 10);
    EdtLancto->setToolTip(QStringLiteral("Digite o número do lançameto e clique no botão Buscar"));
    edtDestinatario = campo(gb, tsBuscar, 1, QStringLiteral("Destinatário"), "edtDestinatario", 10);
    edtDestinatario->setToolTip(QStringLiteral("Código do destinatário do lançamento a cima"));
    BtnAdicionar = new QPushButton(QStringLiteral("[F7] Buscar"), tsBuscar);
    BtnAdicionar->setObjectName(QStringLiteral("BtnAdicionar"));
    // Without this, Enter in a field of the dialog could press the button.
    BtnAdicionar->setAutoDefault(false);
    gb->addWidget(BtnAdicionar, 2, 1);
    connect(BtnAdicionar, &QPushButton::clicked, this, [this] {
        if (!podeAdicionarReferencia()) return;
        // The field's keys take digits only; a paste is read by the same
        // grammar (the screen's rule for typed numbers): "5a00", "-500" or
        // "50 0" are told, never searched as the launch their digits name.
        const TNumeroDigitado lido = lerNumeroDigitado(EdtLancto->text(), QStringLiteral("um número de lançamento"));
        // An empty field goes on to referenciarNotaDevolucao, which has its own message for it.
        // The text is passed on rather than the number read, so leading zeros survive: "000123" is
        // searched as "000123".
        if (!lido.vazio && !lido.numero) {
            caixa(lido.recusa, QStringLiteral("Atenção"), ui::Icone::Aviso);
        } else {
            referenciarNotaDevolucao(EdtLancto->text().trimmed());
        }
        // After a complementary note the field has been disabled and the focus moved to
        // btnConfirmarC; this test leaves it there.
        if (EdtLancto->isEnabled()) {
            EdtLancto->setFocus();
            EdtLancto->selectAll();
        }
    });
    pgcReferenciamento->addTab(tsBuscar, QStringLiteral("[F5] Buscar na Base de Dados"));

    tsNF = new QWidget;
    auto* gn = new QGridLayout(tsNF);
    gn->addWidget(new QLabel(QStringLiteral("Tipo de documento"), tsNF), 0, 0);
    cbbTipo = new QComboBox(tsNF);
    cbbTipo->setObjectName(QStringLiteral("cbbTipo"));
    // The position in this list is the document kind used everywhere else: 0 asks for an access
    // key, 1 for a coupon, 2 for a paper note. habilitarCamposPorTipo and
    // adicionarDocumentoDigitado must change with it if the order changes.
    cbbTipo->addItems({QStringLiteral("NF-e ou NFC-e"), QStringLiteral("Cupom Fiscal"),
                       QStringLiteral("NF Formulário Contínuo")});
    gn->addWidget(cbbTipo, 0, 1);
    edtChaveAcesso = campo(gn, tsNF, 1, QStringLiteral("Chave de acesso"), "edtChaveAcesso", 44);
    edtChaveAcesso->setToolTip(QStringLiteral("Número da chave de acesso"));
    edtCupomFiscal = campo(gn, tsNF, 2, QStringLiteral("Cupom fiscal"), "edtCupomFiscal", 8);
    edtCupomFiscal->setToolTip(QStringLiteral("Digite o número do cupom fiscal"));
    gn->addWidget(new QLabel(QStringLiteral("Modelo"), tsNF), 3, 0);
    cbbModelo = new QComboBox(tsNF);
    cbbModelo->setObjectName(QStringLiteral("cbbModelo"));
    gn->addWidget(cbbModelo, 3, 1);
    edtSerie = campo(gn, tsNF, 4, QStringLiteral("Série"), "edtSerie", 2);
    edtSerie->setValidator(new Maiusculas(edtSerie));
    gn->addWidget(new QLabel(QStringLiteral("UF"), tsNF), 5, 0);
    cbbUF = new QComboBox(tsNF);
    cbbUF->setObjectName(QStringLiteral("cbbUF"));
    cbbUF->addItems(ufsDoBrasil());
    // Filling an empty combo box selects its first entry, so the selection is removed to make the
    // user choose a UF.
    cbbUF->setCurrentIndex(-1);
    gn->addWidget(cbbUF, 5, 1);
    edtCodigoMunicipio = campo(gn, tsNF, 6, QStringLiteral("Código UF"), "edtCodigoMunicipio", 2);
    // Filled by the handler of cbbUF and read back as codigoUF when the document is added.
    edtCodigoMunicipio->setReadOnly(true);
    edtNumeroNota = campo(gn, tsNF, 7, QStringLiteral("Número da Nota"), "edtNumeroNota", 8);
    EdtEmissao = campo(gn, tsNF, 8, QStringLiteral("Emissão"), "EdtEmissao", 4);
    // This is real text and not Qt placeholder text, so text() returns "AAMM" until the user types
    // over it.
    EdtEmissao->setText(QStringLiteral("AAMM"));
    EdtEmissao->setToolTip(QStringLiteral("Digite a data de emissão da seguinte forma AAMM. (Somente o ano e o mês "
                                          "com dois caracteres cada)"));
    edtCNPJ = campo(gn, tsNF, 9, QStringLiteral("CPF ou CNPJ"), "edtCNPJ", 14);
    btnChaveAcesso = new QPushButton(QStringLiteral("[F8] Adicionar"), tsNF);
    btnChaveAcesso->setObjectName(QStringLiteral("btnChaveAcesso"));
    btnChaveAcesso->setAutoDefault(false);
    gn->addWidget(btnChaveAcesso, 10, 1);
    connect(btnChaveAcesso, &QPushButton::clicked, this, [this] {
        if (!podeAdicionarReferencia()) return;
        adicionarDocumentoDigitado(cbbTipo->currentIndex());
    });
    connect(cbbTipo, &QComboBox::currentIndexChanged, this, [this](int i) { habilitarCamposPorTipo(i); });
    // Connected after edtCodigoMunicipio exists, since the handler writes to it. Taking the
    // selection away (index -1) gives an empty text, and a code that is not positive empties the
    // field.
    connect(cbbUF, &QComboBox::currentIndexChanged, this, [this](int) {
        const int codigo = retornarCodigoIBGEUF(cbbUF->currentText());
        edtCodigoMunicipio->setText(codigo > 0 ? QString::number(codigo) : QString());
    });
    pgcReferenciamento->addTab(tsNF, QStringLiteral("[F6] Digitar as Informações"));

    btnConfirmarC = new QPushButton(QStringLiteral("[F2] Confirmar"), this);
    btnConfirmarC->setObjectName(QStringLiteral("btnConfirmarC"));
    btnConfirmarC->setAutoDefault(false);
    raiz->addWidget(btnConfirmarC, 2, 3);
    connect(btnConfirmarC, &QPushButton::clicked, this, [this] { gravarReferenciamentos(); });
    chkCredito = new QCheckBox(QStringLiteral("&Gerar crédito"), this);
    chkCredito->setObjectName(QStringLiteral("chkCredito"));
    chkCredito->setChecked(true);
    chkCredito->setToolTip(QStringLiteral("Quando selecionado, gera um crédito para o cliente"));
    raiz->addWidget(chkCredito, 2, 0);
    // clicked comes from the user's action and not from setChecked, so setting the box by code
    // does not rewrite the rows already in the grid.
    connect(chkCredito, &QCheckBox::clicked, this, [this] { chkCreditoClick(); });

    // Each key becomes an action of the dialog, so it works whichever tab is in front. The
    // exception is caught inside the slot because Qt does not support one passing through its
    // signal delivery.
    auto tecla = [this](const QKeySequence& k, std::function<void()> f) {
        auto* a = new QAction(this);
        a->setShortcut(k);
        addAction(a);
        connect(a, &QAction::triggered, this, [f] {
            try {
                f();
            } catch (const std::exception& e) {
                ui::erro(mensagemDe(e));
            }
        });
    };
    tecla(QKeySequence(Qt::Key_F2), [this] { btnConfirmarC->click(); });
    tecla(QKeySequence(Qt::Key_F4), [this] { pgcReferenciamento->setCurrentWidget(tsDados); });
    // The tab is brought forward first, because a field on a hidden page cannot take the focus at
    // once.
    tecla(QKeySequence(Qt::Key_F5), [this] {
        pgcReferenciamento->setCurrentWidget(tsBuscar);
        EdtLancto->setFocus();
    });
    tecla(QKeySequence(Qt::Key_F6), [this] { pgcReferenciamento->setCurrentWidget(tsNF); });
    tecla(QKeySequence(Qt::Key_F7), [this] {
        if (BtnAdicionar->isEnabled()) BtnAdicionar->click();
    });
    tecla(QKeySequence(Qt::Key_F8), [this] {
        if (btnChaveAcesso->isEnabled()) btnChaveAcesso->click();
    });

    // These six fields share the key filter. edtSerie and EdtEmissao are left out and take other
    // characters, as a series may have letters.
    for (QLineEdit* e : {EdtLancto, edtDestinatario, edtChaveAcesso, edtCupomFiscal, edtNumeroNota, edtCNPJ})
        e->installEventFilter(this);

    // Creation.
    if (Principal && Principal->dest) edtDestinatario->setText(Principal->dest->_CODIGO.trimmed());
    // The models are loaded first, because habilitarCamposPorTipo then takes away the selection of
    // cbbModelo. That call is needed here: cbbTipo got its index 0 before its signal was
    // connected, so nothing has yet enabled the key field and disabled the others.
    preencherModelosDocumento(cbbModelo);
    habilitarCamposPorTipo(0);
    pgcReferenciamento->setCurrentWidget(tsDados);
}

// The comparison keeps the deletion of one form from clearing the global when it points to
// another.
TFormReferenciamento::~TFormReferenciamento() {
    if (FormReferenciamento == this) FormReferenciamento = nullptr;
}

// Does two jobs: the key field is checked against the base when the user leaves it, and the number
// fields have their typed characters filtered. Returning true swallows the event, false lets Qt go
// on with it.
bool TFormReferenciamento::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::FocusOut && alvo == edtChaveAcesso) {
        const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
        // Switching to another window or opening a popup is not leaving the field. The other two
        // tests skip the focus lost when the form is hidden or when habilitarCamposPorTipo
        // disables the field.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && isVisible() &&
            edtChaveAcesso->isEnabled())
            verificarChaveNaBase();
        return false;
    }
    if (evento->type() != QEvent::KeyPress) return false;
    QChar tecla = caractereDigitado(*static_cast<QKeyEvent*>(evento));
    // Keys without a character and Enter pass untouched. Any other character goes to
    // filtrarTeclaNumero by reference, and if it comes back null the key press is swallowed.
    if (tecla.isNull() || tecla == QChar(13)) return false;
    filtrarTeclaNumero(tecla);
    return tecla.isNull();
}

// Without a recipient form the result is -1, which is not the 8 tested for complementary notes, so
// this form's own limit of one document does not apply.
int TFormReferenciamento::naturezaDoFormulario() const { return FrmDestinatario ? FrmDestinatario->natureza() : -1; }

// There are three results: empty while the box is disabled, otherwise "Sim" or "Não". The empty
// one matters later, as chkCreditoClick leaves empty cells alone.
QString TFormReferenciamento::textoCredito() const {
    if (!chkCredito->isEnabled()) return {};
    return chkCredito->isChecked() ? QStringLiteral("Sim") : QStringLiteral("Não");
}

// A cell never set has no item and is read as empty text, so each row returned has exactly
// TotalColunas strings and can be indexed by column. The empty row at the end drops out through
// its item cell.
QList<QStringList> TFormReferenciamento::linhasDaGrade() const {
    QList<QStringList> l;
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        QStringList c;
        for (int k = 0; k < TotalColunas; ++k) {
            const QTableWidgetItem* i = StringGrid1->item(r, k);
            c << (i ? i->text() : QString());
        }
        if (!c.at(ColItem).isEmpty()) l << c;
    }
    return l;
}

// With only the empty row present, rowCount is 1: the cells go to row 0 and the grid grows to 2
// rows. Cells beyond TotalColunas are ignored, and missing ones stay unset. The table owns the
// items.
void TFormReferenciamento::acrescentarLinha(const QStringList& celulas) {
    const int r = StringGrid1->rowCount() - 1;
    for (int k = 0; k < TotalColunas && k < celulas.size(); ++k)
        StringGrid1->setItem(r, k, new QTableWidgetItem(celulas.at(k)));
    StringGrid1->setRowCount(r + 2);
}

// An empty argument switches its comparison off, so two rows without a key are not taken as equal.
// Launches are compared without the blanks around them: " 123" matches "123", but "0123" does not.
// Keys must be identical.
bool TFormReferenciamento::linhaNaGrade(const QString& coluna1, const QString& chave) const {
    for (const QStringList& c : linhasDaGrade()) {
        if (!coluna1.isEmpty() && lancamentoReferenciado(c.at(ColLancamento)) == lancamentoReferenciado(coluna1))
            return true;
        if (!chave.isEmpty() && c.at(ColChave) == chave) return true;
    }
    return false;
}

// Both adding buttons call this before reading any field. An empty motivo means allowed. The list
// pointer passed on is null until a confirmation has created the list.
bool TFormReferenciamento::podeAdicionarReferencia() {
    // The grid counts too: a second document of a complementary note is
    // refused before its first confirmation as well.
    QString motivo = recusaDeReferencia(Principal->listaDeReferenciamento.get(), naturezaDoFormulario());
    if (motivo.isEmpty() && naturezaDoFormulario() == 8 && !linhasDaGrade().isEmpty())
        motivo = QStringLiteral("Nota complementar só poderá haver um referenciamento!");
    if (motivo.isEmpty()) return true;
    caixa(motivo, QStringLiteral("Aviso"), ui::Icone::Informacao);
    return false;
}

// The steps go from cheap to costly: empty text, launch already referenced, search in the base,
// choice among several, key length, and only then the grid. Nothing is written to the grid before
// all of them pass, and true is returned only once the row is in.
bool TFormReferenciamento::referenciarNotaDevolucao(const QString& lancamento) {
    const auto focarLancamento = [this] {
        EdtLancto->setFocus();
        EdtLancto->selectAll();
    };
    if (lancamento.trimmed().isEmpty()) {
        caixa(QStringLiteral("Número do lançamento está inválido!"), QStringLiteral("Atenção"), ui::Icone::Aviso);
        focarLancamento();
        return false;
    }
    // The launch as named (the button's text is already a number; a return
    // imported may carry another program's letters): never its digits only,
    // in the search and in the check of a launch already referenced.
    const QString numero = lancamentoReferenciado(lancamento);
    if (TNotaReferenciada::notaJaReferenciada(numero, Principal->listaDeReferenciamento.get()) ||
        linhaNaGrade(numero, QString())) {
        caixa(QStringLiteral("Número do lançamento encontra-se referenciado!"), QStringLiteral("Atenção"),
              ui::Icone::Aviso);
        focarLancamento();
        return false;
    }
    bool ok = false;
    // toInt takes the whole text or nothing: "12A" gives ok false, and 0 is passed to the search
    // instead of 12.
    const int pessoa = edtDestinatario->text().trimmed().toInt(&ok);
    QList<LancamentoReferenciavel> achados;
    try {
        achados = buscarLancamentosReferenciaveis(DModulo->Conexao, ok ? pessoa : 0, numero);
    } catch (const std::exception& e) {
        // The button calls this: told here, nothing thrown on.
        caixa(QStringLiteral("Não foi possível buscar o lançamento. Motivo: ") + mensagemDe(e), QStringLiteral("Atenção"),
              ui::Icone::Erro);
        return false;
    }
    if (achados.isEmpty()) {
        caixa(QStringLiteral("Lançamento não encontrado para este destinatário!"), QStringLiteral("Atenção"),
              ui::Icone::Aviso);
        return false;
    }
    // Several documents of the number: never the latest without a word.
    std::optional<LancamentoReferenciavel> l;
    // A single document is taken without a question. With several, each is offered in the order
    // found until one is accepted: if the second of three is, l is set and the third is never
    // asked about.
    if (achados.size() == 1) l = achados.first();
    for (int i = 0; !l && i < achados.size(); ++i) {
        // ui::pergunta is called directly here and not through caixa, so the suspension has to be
        // repeated around it.
        const bool ativo = processaMsgAtivo();
        NaoProcessaMsg();
        const bool este = ui::pergunta(perguntaDoDocumento(achados.at(i), achados.size()), QStringLiteral("Atenção"));
        if (ativo) ProcessaMsg();
        if (este) l = achados.at(i);
    }
    if (!l) {
        caixa(QStringLiteral("Nenhum documento de número %1 foi referenciado.").arg(achados.first().numero),
              QStringLiteral("Atenção"), ui::Icone::Informacao);
        return false;
    }
    // Only the length is tested, and only for models 55 and 65; a launch of another model goes on
    // without a 44-character key.
    if ((l->modelo == QLatin1String("55") || l->modelo == QLatin1String("65")) && l->chave.size() != 44) {
        caixa(QStringLiteral("Chave de acesso inconpatível com o modelo (") + l->modelo +
                  QStringLiteral(") desta nota fiscal. Melhor referenciar digitando as informações (aba ao lado)."),
              QStringLiteral("Atenção"), ui::Icone::Aviso);
        return false;
    }
    bool adicionado = false;
    try {
        // The number passed is the new row's position counted from 1. The empty last row is
        // already in rowCount, so with two documents in the grid it is 3. It is read before
        // acrescentarLinha makes the grid longer.
        acrescentarLinha(linhaDoLancamento(*l, StringGrid1->rowCount(), textoCredito()));
        caixa(QStringLiteral("Lançamento adicionado para referenciamento com sucesso!"), QStringLiteral("Atenção"),
              ui::Icone::Informacao);
        EdtLancto->clear();
        adicionado = true;
    } catch (const std::exception&) {
        caixa(QStringLiteral("Este lançamento NÃO foi adicionado para o referenciamento!"), QStringLiteral("Atenção"),
              ui::Icone::Erro);
    }
    if (naturezaDoFormulario() == 8) {
        BtnAdicionar->setEnabled(false);
        EdtLancto->clear();
        pintar(EdtLancto, false);
        EdtLancto->setEnabled(false);
        caixa(QStringLiteral("Nota complementar só poderá haver um referenciamento!"), QStringLiteral("Aviso"),
              ui::Icone::Informacao);
        btnConfirmarC->setFocus();
    }
    return adicionado;
}

void TFormReferenciamento::adicionarDocumentoDigitado(int tipo) {
    // The fields are read whatever the kind, because habilitarCamposPorTipo has emptied those of
    // the other kinds. edtCodigoMunicipio follows through cbbUF, whose handler clears it.
    DocumentoDigitado d;
    d.tipo = tipo;
    d.chave = edtChaveAcesso->text();
    d.cupom = edtCupomFiscal->text();
    d.modelo = cbbModelo->currentText();
    d.serie = edtSerie->text();
    d.codigoUF = edtCodigoMunicipio->text();
    d.numero = edtNumeroNota->text();
    d.emissao = EdtEmissao->text();
    d.cnpjCpf = edtCNPJ->text();
    if (!camposObrigatoriosPreenchidos(d)) {
        caixa(QStringLiteral("Um ou mais campos obrigatórios, não foi preenchido!"), QStringLiteral("Informação"),
              ui::Icone::Erro);
        return;
    }
    // An access key is compared only as a key, a coupon or a paper note only by its number; the
    // one that does not apply stays empty and switches its comparison off.
    const QString numero = tipo == 0 ? QString() : tipo == 1 ? d.cupom : d.numero;
    const QString chave = tipo == 0 ? d.chave : QString();
    if (linhaNaGrade(numero, chave) ||
        (!numero.isEmpty() && TNotaReferenciada::notaJaReferenciada(lancamentoReferenciado(numero),
                                                                    Principal->listaDeReferenciamento.get()))) {
        caixa(QStringLiteral("Número do lançamento encontra-se referenciado!"), QStringLiteral("Atenção"),
              ui::Icone::Aviso);
        return;
    }
    // notaJaReferenciada is asked by number, so keys in the confirmed list need their own pass.
    // The list is null before the first confirmation.
    if (!chave.isEmpty() && Principal->listaDeReferenciamento)
        for (const TNotaReferenciada* n : *Principal->listaDeReferenciamento)
            if (n->_chaveAcesso == chave) {
                caixa(QStringLiteral("Número do lançamento encontra-se referenciado!"), QStringLiteral("Atenção"),
                      ui::Icone::Aviso);
                return;
            }
    try {
        // The cells are built before the grid is touched and the fields are cleared only after the
        // row is in, so a failure in building them leaves both the grid and the typed text as they
        // were.
        acrescentarLinha(linhaDigitada(d, StringGrid1->rowCount(), textoCredito(), naturezaDoFormulario()));
        // edtCNPJ is not in this list and keeps its text for the next document.
        for (QLineEdit* e : {edtChaveAcesso, edtCupomFiscal, edtNumeroNota, edtCodigoMunicipio, edtSerie}) e->clear();
        cbbModelo->setCurrentIndex(-1);
        cbbUF->setCurrentIndex(-1);
        EdtEmissao->setText(QStringLiteral("AAMM"));
        // The line above took the model away, but the coupon kind is still selected and needs the
        // preset that habilitarCamposPorTipo gives it.
        if (tipo == 1) cbbModelo->setCurrentIndex(2);
        caixa(QStringLiteral("Lançamento adicionado para referenciamento com sucesso!"), QStringLiteral("Atenção"),
              ui::Icone::Informacao);
    } catch (const std::exception&) {
        caixa(QStringLiteral("Este lançamento NÃO foi adicionado para o referenciamento!"), QStringLiteral("Atenção"),
              ui::Icone::Erro);
    }
}

// Called once per grid row, in grid order. The result is always true.
bool TFormReferenciamento::adicionarReferenciamentoNaLista(const QStringList& celulas) {
    garantirLista(Principal->listaDeReferenciamento).Add(notaDaLinha(celulas));
    return true;
}

// Dropping the old list first makes a second confirmation replace the first: three rows confirmed,
// one deleted and F2 again leaves two records, not five. With no documents in the grid the list
// stays null instead of empty.
void TFormReferenciamento::gravarReferenciamentos() {
    Principal->listaDeReferenciamento.reset();
    const QList<QStringList> linhas = linhasDaGrade();
    for (const QStringList& c : linhas) adicionarReferenciamentoNaLista(c);
    accept();
}

void TFormReferenciamento::habilitarCamposPorTipo(int tipo) {
    // A field switched off is also emptied, so text typed for one kind cannot go along with
    // another. A field switched on keeps what it has.
    auto ligar = [](QWidget* w, bool sim) {
        w->setEnabled(sim);
        pintar(w, sim);
        if (!sim) {
            if (auto* e = qobject_cast<QLineEdit*>(w)) e->clear();
            if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentIndex(-1);
        }
    };
    const bool chave = tipo == 0;
    const bool cupom = tipo == 1;
    const bool papel = tipo == 2;
    ligar(edtChaveAcesso, chave);
    ligar(edtCupomFiscal, cupom);
    ligar(edtNumeroNota, papel);
    ligar(cbbUF, papel);
    ligar(edtSerie, papel);
    ligar(EdtEmissao, papel);
    ligar(edtCNPJ, papel);
    ligar(cbbModelo, papel);
    // The text is written again because ligar cleared it while another kind was selected.
    if (papel) {
        EdtEmissao->setText(QStringLiteral("AAMM"));
        cbbModelo->setFocus();
    }
    // Must come after the ligar calls, which set the disabled cbbModelo to -1. The box stays
    // disabled, yet its text is still read when the coupon is added, so index 2 depends on the
    // order in which preencherModelosDocumento fills it.
    if (cupom) {
        cbbModelo->setCurrentIndex(2);
        edtCupomFiscal->setFocus();
    }
    if (chave) edtChaveAcesso->setFocus();
}

// Only informs: it neither clears the field nor blocks the adding, which
// adicionarDocumentoDigitado decides on its own.
void TFormReferenciamento::verificarChaveNaBase() {
    bool naBase = false;
    try {
        naBase = chaveNaBase(DModulo->Conexao, edtChaveAcesso->text());
    } catch (const std::exception& e) {
        // Leaving the field calls this: told here, nothing thrown on (the
        // key may still be referenced, as one not found).
        caixa(QStringLiteral("Não foi possível conferir a chave de acesso na base. Motivo: ") + mensagemDe(e),
              QStringLiteral("Aviso"), ui::Icone::Aviso);
        return;
    }
    if (!naBase)
        caixa(QStringLiteral("Chave de acesso não encontrada, porém você poderá referenciá-la mesmo assim"),
              QStringLiteral("Aviso"), ui::Icone::Informacao);
}

void TFormReferenciamento::excluirLinha(int linha) {
    const bool ativo = processaMsgAtivo();
    NaoProcessaMsg();
    const bool sim = ui::pergunta(QStringLiteral("Deseja excluir esta linha?"));
    if (ativo) ProcessaMsg();
    if (!sim) {
        EdtCodigo->setFocus();
        return;
    }
    const int ultima = StringGrid1->rowCount() - 1;
    // The texts are copied one row up. Deleting row 1 of A, B, C and the empty row gives A, C,
    // empty and the old last row, which is cleared next. setItem frees the item it replaces.
    for (int r = linha; r < ultima; ++r)
        for (int k = 0; k < TotalColunas; ++k) {
            const QTableWidgetItem* abaixo = StringGrid1->item(r + 1, k);
            StringGrid1->setItem(r, k, new QTableWidgetItem(abaixo ? abaixo->text() : QString()));
        }
    // takeItem hands the item over to the caller, so it must be deleted here; a cell without an
    // item gives null, which delete accepts.
    for (int k = 0; k < TotalColunas; ++k) delete StringGrid1->takeItem(ultima, k);
    // One empty row stays at the end.
    while (StringGrid1->rowCount() > 1) {
        // Looks at the row before the last. While that one is empty too, the last is superfluous
        // and is cut; the loop stops at a document or when a single row is left.
        const QTableWidgetItem* antes = StringGrid1->item(StringGrid1->rowCount() - 2, ColItem);
        if (antes && !antes->text().isEmpty()) break;
        StringGrid1->setRowCount(StringGrid1->rowCount() - 1);
    }
    // Leaves the selection on the row that will receive the next document.
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        const QTableWidgetItem* i = StringGrid1->item(r, ColItem);
        if (!i || i->text().isEmpty()) {
            StringGrid1->setCurrentCell(r, 0);
            break;
        }
    }
}

// Empty credit cells are skipped, so the last row and rows added while the box was disabled stay
// without a value. Records already confirmed change at once, without waiting for another F2.
void TFormReferenciamento::chkCreditoClick() {
    const QString texto = chkCredito->isChecked() ? QStringLiteral("Sim") : QStringLiteral("Não");
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        QTableWidgetItem* i = StringGrid1->item(r, ColCredito);
        if (i && !i->text().isEmpty()) i->setText(texto);
    }
    if (Principal->listaDeReferenciamento)
        for (TNotaReferenciada* n : *Principal->listaDeReferenciamento) n->_gerarCredito = chkCredito->isChecked();
}
