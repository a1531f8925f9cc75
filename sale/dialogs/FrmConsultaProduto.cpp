/*
 * Finds products by one of seven kinds of text search and hands the chosen one to the fields of
 * the screen that opened the dialog. A text change leads to pesquisarProdutos, which turns the
 * search kind, the text and the context into parameters, has TPesquisaProdutos run the statement,
 * and keeps the rows in linhas_. The grid is filled from linhas_ in the same order, so a grid row
 * number is also an index into it, and linhaAtual, produtoAtual and irPara depend on that. Enter
 * copies the current product to the caller's fields, Esc resets them, and both close the dialog,
 * whose closing saves the search kind for the next opening.
 */
#include "sale/dialogs/FrmConsultaProduto.h"

#include "core/ComparacaoCodigos.h"
#include "core/DAOProduto.h"
#include "core/Funcoes.h"
#include "core/FuncoesArquivo.h"
#include "core/FuncoesConsulta.h"
#include "core/TeclaEnter.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/db/TextoLike.h"
#include "platform/fs/Pastas.h"
#include "platform/ui/Mensagem.h"
#include "sale/items/ConsultaProduto.h"
#include "fiscal/item/RegrasItem.h"
#include "platform/money/TextoDecimal.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// --- the search query -------------------------------------------------------------------

namespace {

// The typed text as the engines compare it (PostgreSQL needs its type; an
// empty text may arrive as NULL), and as a LIKE takes it: "%", "_" and "["
// typed stand for themselves.
const QString TEXTO = QStringLiteral("COALESCE(CAST(:CDPRODUTO AS VARCHAR(60)), '')");
// Twice the width of TEXTO, because escaping can put one more character before each typed one: 60
// typed wildcards need 120 places.
const QString TEXTO_LIKE = QStringLiteral("COALESCE(CAST(:CDPRODUTO_LIKE AS VARCHAR(120)), '')");

// Returns the last condition of the WHERE clause. The typed text enters only through the two
// parameters, so quotes in it cannot change the statement. The two-argument arg() fills %1 and %2
// in one pass, and a '%' followed by a quote is no placeholder, so the LIKE wildcards survive it.
// An unknown criterion searches descriptions that begin with the text.
QString criterioSql(int criterio) {
    switch (criterio) {
    case TPesquisaProdutos::codigoBarras: return QStringLiteral("P.cdFabricante = ") + TEXTO;
    case TPesquisaProdutos::refFabrica:
        return QStringLiteral("(UPPER(P.dsReferencia) = UPPER(%1) OR "
                              "UPPER(P.dsReferencia) LIKE (UPPER(%2) {CONCAT} '%') {ESCAPE})")
            .arg(TEXTO, TEXTO_LIKE);
    // The number is compared as text, so letters typed here find nothing instead of failing a
    // conversion. Leading zeros count: "007" does not find product 7.
    case TPesquisaProdutos::codigo: return QStringLiteral("CAST(P.cdProduto AS VARCHAR(20)) = ") + TEXTO;
    case TPesquisaProdutos::refInterna:
        return QStringLiteral("(UPPER(P.cdCodigoDic) = UPPER(%1) OR "
                              "UPPER(P.cdCodigoDic) LIKE (UPPER(%2) {CONCAT} '%') {ESCAPE})")
            .arg(TEXTO, TEXTO_LIKE);
    case TPesquisaProdutos::descricaoContendo:
        return QStringLiteral("UPPER(P.nmProduto) LIKE ('%' {CONCAT} UPPER(%1) {CONCAT} '%') {ESCAPE}").arg(TEXTO_LIKE);
    // CA is the joined table of additional codes. A product with several matching codes comes out
    // once per code from the join, and the DISTINCT of the statement brings it back to one row.
    case TPesquisaProdutos::codigoAdicional:
        return QStringLiteral("(UPPER(CA.cdAdicional) = UPPER(%1) "
                              "OR UPPER(CA.cdAdicional) LIKE ('%' {CONCAT} UPPER(%2) {CONCAT} '%') {ESCAPE})")
            .arg(TEXTO, TEXTO_LIKE);
    case TPesquisaProdutos::codigoBarrasComecando:
        return QStringLiteral("P.cdFabricante LIKE (%1 {CONCAT} '%') {ESCAPE}").arg(TEXTO_LIKE);
    case TPesquisaProdutos::descricao:
    default: return QStringLiteral("UPPER(P.nmProduto) LIKE (UPPER(%1) {CONCAT} '%') {ESCAPE}").arg(TEXTO_LIKE);
    }
}

// Orders by the names of the selected columns, since a SELECT DISTINCT may only be sorted by what
// it selects. The product code comes last as a tie-breaker, so equal descriptions or bar codes
// keep a steady order, which also settles which rows a limit keeps.
QString ordemSql(int criterio) {
    switch (criterio) {
    case TPesquisaProdutos::descricao:
    case TPesquisaProdutos::descricaoContendo: return QStringLiteral("nmproduto, cdproduto");
    case TPesquisaProdutos::codigoBarras:
    case TPesquisaProdutos::codigoBarrasComecando: return QStringLiteral("cdfabricante, cdproduto");
    default: return QStringLiteral("cdproduto");
    }
}

Currency dinheiro(const db::Query& q, const char* nome) {
    return q.campo(QString::fromLatin1(nome)).asCurrency();
}

} // namespace

TPesquisaProdutos::TPesquisaProdutos(db::Conexao& conexao) : conexao_(conexao) {}

// Maps the index of a search radio button to the criterion of the query. The array must keep the
// order of the buttons made in montarTela: index 3 is the factory reference in both. Any index
// outside 0 to 6, such as the -1 of a group with nothing checked, gives the description.
int TPesquisaProdutos::criterioDoTipo(int tipoPesquisa) {
    static const int criterios[] = {codigo, descricao, codigoBarras, refFabrica, refInterna, descricaoContendo,
                                    codigoAdicional};
    return tipoPesquisa >= 0 && tipoPesquisa <= 6 ? criterios[tipoPesquisa] : descricao;
}

// Builds the text of the search without running it. On SQL Server the work is left to a stored
// procedure, so neither the criterion nor the limit appears in the text, and pesquisar applies
// both in its own way. Elsewhere the statement is assembled here, with the specification cut to
// 500 characters so that DISTINCT can compare it. PRECO 1 takes the retail price columns and any
// other value the wholesale ones.
QString TPesquisaProdutos::sql(db::Motor motor, int criterio, int limite) {
    if (motor == db::Motor::SQLServer)
        return QStringLiteral("EXEC QZT_PRODUTOS_NOTA :CDPRODUTO, :TIPO, :PRECO, :TIPO_ITEM, :ICMS_ISSQN");

    // The procedure's rows: active products of the listed item types with
    // their rate, joined as the product read joins it (core/DAOProduto); a
    // product without a promotion row shows its own price. The supplier is only shown: a product another program
    // registered without one, or with a person since removed, is still found.
    // Nor does a tax situation missing from CodigoST hide a product.
    QString sql = QStringLiteral(
        "SELECT DISTINCT P.cdProduto AS cdproduto, P.cdFabricante AS cdfabricante, P.dsReferencia AS dsreferencia, "
        "P.cdCodigoDic AS cdCodigoDic, P.nmProduto AS nmproduto, P.dsUnidade AS dsunidade, "
        "CAST(P.dsEspecificacao AS VARCHAR(500)) AS dsespecificacao, P.dsProdutoNota AS dsprodutonota, "
        "P.dsPrateleira AS dsprateleira, "
        "CASE WHEN :PRECO = 1 THEN P.vlPreco ELSE P.vlAtacado END AS precoUnitario, "
        "CASE WHEN :PRECO = 1 THEN (CASE WHEN {PROMOCAO} THEN I.vlPreco ELSE P.vlPreco END) "
        "ELSE (CASE WHEN {PROMOCAO} THEN I.vlAtacado ELSE P.vlAtacado END) END AS precoPromocao, "
        "P.nrQtdReal AS Estoque, P.nrQtdAtacarejo AS FatorAtacarejo, P.vlAtacado AS PrecoAtacado, "
        "F.nmPessoa AS Fabricante, "
        "CASE WHEN {SERVICO} THEN (SELECT S.cdClassificacao FROM ClServico S {NOLOCK} "
        "WHERE S.cdAtividade = P.cdClassificacaoFiscal) ELSE C.cdClassificacao END AS NCM "
        "FROM Produto P {NOLOCK} "
        "LEFT JOIN Pessoa F {NOLOCK} ON F.cdPessoa = P.cdPessoa_1 "
        "{ALIQUOTA_E_PROMOCAO}"
        "LEFT JOIN ClFiscal C {NOLOCK} ON C.cdCodigo = P.cdClassificacaoFiscal "
        "LEFT JOIN CodAdicional CA {NOLOCK} ON CA.cdProduto = P.cdProduto "
        "WHERE UPPER(RTRIM(P.dsAtivo)) = 'S' "
        "AND (',' {CONCAT} CAST(:TIPO_ITEM AS VARCHAR(60)) {CONCAT} ',') "
        "LIKE ('%,' {CONCAT} RTRIM(P.dsTIPO_ITEM) {CONCAT} ',%') "
        "AND (A.dsFlag = CAST(:ICMS_ISSQN AS VARCHAR(1)) OR COALESCE(CAST(:ICMS_ISSQN AS VARCHAR(1)), '') = '') "
        "AND ");
    // The shared join must go in before the condition and the order are appended, because the
    // WHERE part already refers to its alias A and the price columns to its alias I.
    sql.replace(QStringLiteral("{ALIQUOTA_E_PROMOCAO}"), TDAOProduto::sqlAliquotaEPromocao());
    sql.replace(QStringLiteral("{PROMOCAO}"), marcaLigadaSql(QStringLiteral("I.dsPromocao")));
    sql.replace(QStringLiteral("{SERVICO}"), marcaLigadaSql(QStringLiteral("A.dsFlag")));
    sql += criterioSql(criterio);
    sql += QStringLiteral(" ORDER BY ") + ordemSql(criterio);
    // A limit of zero or less leaves the statement unlimited.
    if (limite > 0) sql += QStringLiteral(" {LIMIT %1}").arg(limite);
    return sql;
}

// Runs one search and returns its rows in the order of the query. It throws Excecao when the text
// is refused, before anything is sent to the database; pesquisarProdutos makes the same test first
// so that the user gets a warning instead.
std::vector<TLinhaPesquisaProduto> TPesquisaProdutos::pesquisar(const Parametros& p) {
    if (const QString recusa = recusaTextoDePesquisa(p.texto, TAMANHO_TEXTO); !recusa.isEmpty()) throw Excecao(recusa);
    const bool sqlServer = conexao_.motor() == db::Motor::SQLServer;
    db::Query q(conexao_);
    q.setSQL(sql(conexao_.motor(), p.criterio, p.limite));
    q.param(QStringLiteral("CDPRODUTO"), p.texto);
    q.param(QStringLiteral("CDPRODUTO_LIKE"), db::escaparLike(p.texto));
    // The procedure is given the plain bar-code criterion in place of the "beginning with" one,
    // which exists for the statement built in sql(). The other engines have no TIPO in their text,
    // so it is bound for SQL Server alone.
    if (sqlServer) q.param(QStringLiteral("TIPO"), p.criterio == codigoBarrasComecando ? int(codigoBarras) : p.criterio);
    q.param(QStringLiteral("PRECO"), p.preco);
    q.param(QStringLiteral("TIPO_ITEM"), p.tiposItem);
    // The statement compares a single character; an empty value accepts products of either flag.
    q.param(QStringLiteral("ICMS_ISSQN"), p.icmsIssqn.left(1));
    q.open();

    std::vector<TLinhaPesquisaProduto> linhas;
    for (; !q.eof(); q.next()) {
        // This is what enforces the limit on SQL Server, where the text of the statement carries
        // none. With a limit of 100, the 101st row ends the loop before it is read.
        if (p.limite > 0 && static_cast<int>(linhas.size()) >= p.limite) break;
        TLinhaPesquisaProduto l;
        l.cdproduto = q.campo(QStringLiteral("cdproduto")).asInteger();
        l.cdfabricante = q.campo(QStringLiteral("cdfabricante")).asString();
        l.dsReferencia = q.campo(QStringLiteral("dsReferencia")).asString();
        l.cdCodigoDic = q.campo(QStringLiteral("cdCodigoDic")).asString();
        l.nmproduto = q.campo(QStringLiteral("nmproduto")).asString();
        l.dsunidade = q.campo(QStringLiteral("dsunidade")).asString();
        l.dsprodutonota = q.campo(QStringLiteral("dsprodutonota")).asString();
        l.dsprateleira = q.campo(QStringLiteral("dsprateleira")).asString();
        l.dsEspecificacao = q.campo(QStringLiteral("dsEspecificacao")).asString();
        l.precoUnitario = dinheiro(q, "precoUnitario");
        l.precoPromocao = dinheiro(q, "precoPromocao");
        l.FatorAtacarejo = q.campo(QStringLiteral("FatorAtacarejo")).asFloat();
        l.PrecoAtacado = dinheiro(q, "PrecoAtacado");
        l.Estoque = q.campo(QStringLiteral("Estoque")).asFloat();
        l.NCM = q.campo(QStringLiteral("NCM")).asString();
        l.Fabricante = q.campo(QStringLiteral("Fabricante")).asString();
        linhas.push_back(std::move(l));
    }
    return linhas;
}

// --- the form ---------------------------------------------------------------------------

namespace {

// The places of the search's price columns: the shift's price places when
// 0, 1, 3, 4 or 5; any other number (6 and 7 too) gives 2.
int casasDaConsulta(int casasPreco) {
    return casasPreco == 0 || casasPreco == 1 || (casasPreco >= 3 && casasPreco <= 5) ? casasPreco : 2;
}

// The number beside it is the same colour with blue in the highest byte: 255 x 65536 + 164 x 256 +
// 130.
const QColor COR_FUNDO(130, 164, 255);        // 16753794
const QColor COR_INFO(255, 255, 225);         // clInfoBk
const QColor COR_SELECAO(166, 202, 240);      // clSkyBlue
const QColor COR_PROMOCAO(192, 220, 192);     // clMoneyGreen

// Both lerPesquisa and gravarPesquisa use this section name; changing it would make the dialog
// forget the kind saved under the old one.
const char* const SECAO_INI = "FrmConsultaProduto";

// Selected rows in bold on sky blue, keeping the row's text colour.
class DelegateGrade : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base class fills the option first, and only selected rows are changed afterwards. Qt
    // paints selected text in HighlightedText, so the item's own colour is copied there; without
    // this the red of a product without stock would vanish as soon as its row was selected.
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override {
        QStyledItemDelegate::initStyleOption(opcao, indice);
        if (opcao->state & QStyle::State_Selected) {
            opcao->font.setBold(true);
            opcao->palette.setColor(QPalette::Highlight, COR_SELECAO);
            opcao->palette.setColor(QPalette::HighlightedText, opcao->palette.color(QPalette::Text));
            const QVariant cor = indice.data(Qt::ForegroundRole);
            if (cor.isValid()) opcao->palette.setColor(QPalette::HighlightedText, cor.value<QBrush>().color());
        }
    }
};

// Push buttons in a QDialog are auto-default by nature, so Enter in the search text could press
// one of them. Turning that off leaves Enter to EdtConsultaKeyDown.
QPushButton* botao(const QString& texto, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The widgets must exist before FormCreate, which runs a first search through them. That search
// has an empty text and the description kind, so it queries nothing: it sets the decimal places
// and leaves an empty list.
TFrmConsultaProduto::TFrmConsultaProduto(db::Conexao& conexao, const TContextoPesquisaProduto& contexto,
                                         const TCamposProdutoEscolhido& campos, QWidget* pai)
    : QDialog(pai), pesquisa_(conexao), contexto_(contexto), campos_(campos) {
    montarTela();
    FormCreate();
}

TFrmConsultaProduto::~TFrmConsultaProduto() = default;

// Builds the widgets, the connections and the shortcuts. The signals of the radio buttons and of
// the text field are connected after their initial state is set, so nothing searches while the
// grid does not exist yet.
void TFrmConsultaProduto::montarTela() {
    setObjectName(QStringLiteral("FrmConsultaProduto"));
    setWindowTitle(QStringLiteral("Consulta de Produtos"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, COR_FUNDO);
    setPalette(fundo);
    resize(980, 560);

    auto* principal = new QVBoxLayout(this);

    // "Pesquisar por" in two columns.
    rgPesquisa = new QGroupBox(QStringLiteral("Pesquisar por"), this);
    rgPesquisa->setObjectName(QStringLiteral("rgPesquisa"));
    auto* grade = new QGridLayout(rgPesquisa);
    botoesPesquisa_ = new QButtonGroup(this);
    const QStringList itens{QStringLiteral("F2 Código"),          QStringLiteral("F3 Descrição"),
                            QStringLiteral("F4 Código de Barras"), QStringLiteral("F5 Ref. Fábrica"),
                            QStringLiteral("F6 Ref. Interna"),     QStringLiteral("F7 Descrição Contendo"),
                            QStringLiteral("F8 Código adicional")};
    for (int i = 0; i < itens.size(); ++i) {
        auto* r = new QRadioButton(itens[i], rgPesquisa);
        // The radio buttons never take the focus by mouse or Tab, so the user can change the kind
        // and go on typing.
        r->setFocusPolicy(Qt::NoFocus);
        // The position in the list becomes the button's id, which tipoPesquisa returns and the
        // settings file stores. Inserting an entry in the middle would shift the meaning of saved
        // values and of criterioDoTipo.
        botoesPesquisa_->addButton(r, i);
        // Two buttons per row, filled left to right: entry 5 goes to row 2, column 1.
        grade->addWidget(r, i / 2, i % 2);
    }
    botoesPesquisa_->button(pesquisaDescricao)->setChecked(true);
    // idClicked comes from user clicks only, not from setChecked, which is why setTipoPesquisa
    // calls rgPesquisaClick itself.
    connect(botoesPesquisa_, &QButtonGroup::idClicked, this, [this](int) { rgPesquisaClick(); });

    auto* linhaTexto = new QHBoxLayout;
    auto* rotulo = new QLabel(QStringLiteral("Texto Para Pesquisa"), this);
    EdtConsulta = new QLineEdit(this);
    EdtConsulta->setObjectName(QStringLiteral("EdtConsulta"));
    EdtConsulta->setMaxLength(30);
    // The filter sees the keys before the line edit does, which lets the arrows, Enter and Esc
    // drive the list while the cursor stays in the text.
    EdtConsulta->installEventFilter(this);
    // textChanged also fires when the code changes the text, so clearing the field in
    // rgPesquisaClick starts a search too.
    connect(EdtConsulta, &QLineEdit::textChanged, this, [this] { EdtConsultaChange(); });
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFixedSize(14, 14);
    Shape1->setAutoFillBackground(true);
    QPalette vermelho = Shape1->palette();
    vermelho.setColor(QPalette::Window, Qt::red);
    Shape1->setPalette(vermelho);
    Shape1->hide();
    LblListados = new QLabel(QStringLiteral("Encontrados--> 0"), this);
    LblListados->setObjectName(QStringLiteral("LblListados"));
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("..."));
    SpeedButton2->setToolTip(QStringLiteral("Acesso ao menu rápido"));
    SpeedButton2->setFocusPolicy(Qt::NoFocus);
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    linhaTexto->addWidget(rotulo);
    linhaTexto->addWidget(EdtConsulta, 1);
    linhaTexto->addWidget(Shape1);
    linhaTexto->addWidget(LblListados);
    linhaTexto->addWidget(SpeedButton2);

    DBGrid1 = new QTableWidget(0, totalColunas, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The labels follow the order of the col... constants; preencherGrid fills its array of texts
    // in the same order, so a new column has to be added in all three places.
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Código de Barras"),
                                        QStringLiteral("Ref. Fábrica"), QStringLiteral("Ref. Interna"),
                                        QStringLiteral("Descrição"), QStringLiteral("Unidade"), QStringLiteral("Preço"),
                                        QStringLiteral("Promoção"), QStringLiteral("Fator Atacarejo"),
                                        QStringLiteral("Preco Atacado"), QStringLiteral("Estoque"),
                                        QStringLiteral("Fabricante"), QStringLiteral("NCM"),
                                        QStringLiteral("Prateleira")});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be highlighted, but produtoAtual looks at the current row alone, so one
    // product at most is chosen.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    // A view does not take ownership of its delegate; the grid as parent is what frees it.
    DBGrid1->setItemDelegate(new DelegateGrade(DBGrid1));
    QPalette info = DBGrid1->palette();
    info.setColor(QPalette::Base, COR_INFO);
    DBGrid1->setPalette(info);
    // The internal reference takes the place of the factory reference when its search kind is
    // chosen, in rgPesquisaClick. The wholesale factor appears only for an isAtacarejo context, in
    // FormCreate.
    DBGrid1->setColumnHidden(colRefInterna, true);
    DBGrid1->setColumnHidden(colFatorAtacarejo, true);
    DBGrid1->setColumnHidden(colPrecoAtacado, true);
    DBGrid1->setColumnWidth(colDescricao, 260);
    connect(DBGrid1, &QTableWidget::cellClicked, this, [this](int, int) { DBGrid1CellClick(); });

    auto* botoes = new QHBoxLayout;
    BtnMdPrimeiro = botao(QStringLiteral("&Primeiro"), this);
    BtnMdAnterior = botao(QStringLiteral("An&terior"), this);
    BtnMdProximo = botao(QStringLiteral("Pró&ximo"), this);
    BtnMdUltimo = botao(QStringLiteral("Úti&mo"), this);
    BtnMdSair = botao(QStringLiteral("Sai&r"), this);
    // The four navigation buttons leave the focus in the search text. The exit button is kept out
    // of the loop because it goes at the other end of the row and may take the focus.
    for (QPushButton* b : {BtnMdPrimeiro, BtnMdAnterior, BtnMdProximo, BtnMdUltimo}) {
        b->setFocusPolicy(Qt::NoFocus);
        botoes->addWidget(b);
    }
    botoes->addStretch(1);
    botoes->addWidget(BtnMdSair);
    connect(BtnMdPrimeiro, &QPushButton::clicked, this, [this] { BtnMdPrimeiroClick(); });
    connect(BtnMdAnterior, &QPushButton::clicked, this, [this] { BtnMdAnteriorClick(); });
    connect(BtnMdProximo, &QPushButton::clicked, this, [this] { BtnMdProximoClick(); });
    connect(BtnMdUltimo, &QPushButton::clicked, this, [this] { BtnMdUltimoClick(); });
    connect(BtnMdSair, &QPushButton::clicked, this, [this] { BtnMdSairClick(); });

    principal->addWidget(rgPesquisa);
    principal->addLayout(linhaTexto);
    principal->addWidget(DBGrid1, 1);
    principal->addLayout(botoes);

    // The popup menu; its shortcuts work in the whole form, the hidden
    // entries' too.
    ppMenuConsultaEstoque = new QMenu(this);
    ppMenuConsultaEstoque->setObjectName(QStringLiteral("ppMenuConsultaEstoque"));
    // Makes one action with its shortcut and puts it in the menu only when visivel is true.
    auto entrada = [this](const QString& texto, const QKeySequence& atalho, bool visivel, auto acao) {
        auto* a = new QAction(texto, this);
        a->setShortcut(atalho);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, acao);
        // Adding the action to the dialog is what keeps its shortcut alive while the menu is
        // closed, and what gives one to the entries that are not in the menu.
        addAction(a);
        if (visivel) ppMenuConsultaEstoque->addAction(a);
        return a;
    };
    entrada(QStringLiteral("Pesquisar por Código"), QKeySequence(Qt::Key_F2), true, [this] { Banese1Click(); });
    entrada(QStringLiteral("Pesquisar por Descrição"), QKeySequence(Qt::Key_F3), true, [this] { HiperCard1Click(); });
    entrada(QStringLiteral("Pesquisar por Código de Barras"), QKeySequence(Qt::Key_F4), true,
            [this] { RedeCard1Click(); });
    entrada(QStringLiteral("Pesquisar por Referência"), QKeySequence(Qt::Key_F5), true, [this] { VisaNet1Click(); });
    entrada(QStringLiteral("Referência Interna"), QKeySequence(Qt::Key_F6), true, [this] { RefInterna1Click(); });
    entrada(QStringLiteral("Pesquisar qualquer descrição que contenha uma determinada palavra"),
            QKeySequence(Qt::Key_F7), true,
            [this] { Pesquisarqualquerdescrioquecontenhaumadeterminadapalavra1Click(); });
    entrada(QStringLiteral("Consultar Produtos Similares"), QKeySequence(Qt::Key_F8), false, [] {});
    entrada(QStringLiteral("Registra Perda de Venda por Estoque Insuficiente"), QKeySequence(Qt::Key_F10), false,
            [] {});
    entrada(QStringLiteral("Consulta Especificação"), QKeySequence(Qt::Key_F12), false,
            [this] { ConsultaEspecificacao1Click(); });
    entrada(QStringLiteral("Limpa Texto Para Pesquisa"), QKeySequence(Qt::ALT | Qt::Key_Backspace), false, [] {});
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ppMenuConsultaEstoque->popup(mapToGlobal(p)); });
}

// ---- state -----------------------------------------------------------------------------------

int TFrmConsultaProduto::tipoPesquisa() const { return botoesPesquisa_->checkedId(); }

// Changes the kind from code, as the shortcuts and the saved settings do. A number out of range is
// ignored, and so is the kind already active: pressing its shortcut again keeps the typed text,
// while clicking its radio button clears it.
void TFrmConsultaProduto::setTipoPesquisa(int tipo) {
    if (tipo < pesquisaCodigo || tipo > pesquisaCodigoAdicional) return;
    if (tipo == tipoPesquisa()) return;
    // The button is checked before rgPesquisaClick, because clearing the text there starts a
    // search that reads the kind.
    botoesPesquisa_->button(tipo)->setChecked(true);
    rgPesquisaClick();
}

// Gives the current grid row as an index into linhas_. It is -1 for an empty list, and 0 when the
// grid has no valid current row, so a list with rows always has a current product.
int TFrmConsultaProduto::linhaAtual() const {
    if (linhas_.empty()) return -1;
    const int r = DBGrid1->currentRow();
    return r >= 0 && r < static_cast<int>(linhas_.size()) ? r : 0;
}

// The pointer goes into linhas_, which the next search replaces; it must be used at once and not
// stored.
const TLinhaPesquisaProduto* TFrmConsultaProduto::produtoAtual() const {
    const int r = linhaAtual();
    return r < 0 ? nullptr : &linhas_[static_cast<size_t>(r)];
}

// Moves to a row, holding the number within the list: with 10 rows, 25 goes to row 9 and -3 to row
// 0. The current column is kept, or set to 0 when there is none, and the sale screen's description
// follows the move. The test for an empty list must come first, since clamp needs an upper bound
// that is not below the lower one.
void TFrmConsultaProduto::irPara(int linha) {
    if (linhas_.empty()) return;
    linha = std::clamp(linha, 0, static_cast<int>(linhas_.size()) - 1);
    DBGrid1->setCurrentCell(linha, DBGrid1->currentColumn() < 0 ? 0 : DBGrid1->currentColumn());
    DBGrid1->selectRow(linha);
    mostrarProdutoNoCaixaLivre();
}

// Returns whether it moved; on the first row or with an empty list it does nothing.
bool TFrmConsultaProduto::irParaAnterior() {
    const int r = linhaAtual();
    if (r <= 0) return false;
    irPara(r - 1);
    return true;
}

// The counterpart downwards: the last row is not passed, and there is no return to the top.
bool TFrmConsultaProduto::irParaProximo() {
    const int r = linhaAtual();
    if (r < 0 || r + 1 >= static_cast<int>(linhas_.size())) return false;
    irPara(r + 1);
    return true;
}

// The text of the price for the caller's field; the grid has its own rounding in precoNaGrade. A
// negative price becomes zero first. With a pre-sale loaded the value keeps its decimals instead
// of being rounded to the price places.
QString TFrmConsultaProduto::precoFormatado(Currency preco) const {
    // retornarPrecoFormatado: with a pre-sale loaded the value goes as it is.
    if (preco < Currency()) preco = Currency();
    if (contexto_.temPrevendaCarregada) return decimal::textoSemZeros(preco);
    // Rounded on the exact decimal (1,005 at two places is 1,01).
    return decimal::arredondarTexto(preco.paraTextoSql(), casasDoPreco(contexto_.vCasasPreco)).value_or(QString());
}

// Depends on casasPreco_, which definirMascarasConsulta sets, so that method has to run before the
// grid is filled.
QString TFrmConsultaProduto::precoNaGrade(Currency preco) const {
    return decimal::arredondarTexto(preco.paraTextoSql(), casasPreco_).value_or(QString());
}

// ---- creation, showing, closing ---------------------------------------------------------

void TFrmConsultaProduto::FormCreate() {
    // The shared database's procedure is used as it stands: no rewrite here.
    pesquisarProdutos();
    // The settings of an isAtacarejo context add the factor column, so that the user sees the
    // quantity beside the prices.
    if (contexto_.isAtacarejo) {
        DBGrid1->setColumnHidden(colPromocao, false);
        DBGrid1->setColumnHidden(colFatorAtacarejo, false);
    }
}

// A dialog gets this event each time it is shown. The flag makes the saved kind load only the
// first time, so a kind chosen since then is kept; the focus goes to the search text every time,
// and after FormShow.
void TFrmConsultaProduto::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!mostrada_) {
        mostrada_ = true;
        FormShow();
    }
    FormActivate();
}

void TFrmConsultaProduto::FormShow() { lerPesquisa(); }

void TFrmConsultaProduto::FormActivate() { EdtConsulta->setFocus(); }

// The flag lets the settings be written once, even if more than one close event arrives.
void TFrmConsultaProduto::closeEvent(QCloseEvent* evento) {
    if (!fechada_) {
        fechada_ = true;
        FormClose();
    }
    QDialog::closeEvent(evento);
}

void TFrmConsultaProduto::FormClose() { gravarPesquisa(); }

// Restores the kind of the last search. A missing value counts as "1", and text that is no number
// or a number out of range, such as "9", falls back to the description. The ok test is needed
// because a failed toInt gives 0, which is the index of a real kind.
void TFrmConsultaProduto::lerPesquisa() {
    bool ok = false;
    int tipo = lerValorIni(QString::fromLatin1(SECAO_INI), QStringLiteral("RadioGroup1.ItemIndex"), QStringLiteral("1"))
                   .trimmed()
                   .toInt(&ok);
    if (!ok || tipo < pesquisaCodigo || tipo > pesquisaCodigoAdicional) tipo = pesquisaDescricao;
    setTipoPesquisa(tipo);
}

// Both values share one try block: if the first write throws, the second is skipped, and the
// dialog still closes.
void TFrmConsultaProduto::gravarPesquisa() {
    const QString caminho = caminhoNaInstalacao(QStringLiteral("Quorvel.ini"));
    try {
        gravarValorIni(QString::fromLatin1(SECAO_INI), QStringLiteral("RadioGroup1.ItemIndex"),
                       QString::number(tipoPesquisa()), caminho);
        gravarValorIni(QString::fromLatin1(SECAO_INI), QStringLiteral("EdtConsulta.Text"), EdtConsulta->text(), caminho);
    } catch (const Excecao& e) {
        // The search closes anyway; only its last settings are lost.
        qWarning("Consulta de produtos: %s", qUtf8Printable(e.mensagem()));
    }
}

void TFrmConsultaProduto::keyPressEvent(QKeyEvent* evento) {
    // Esc and Enter act only in the search text (no default button here).
    if (evento->key() == Qt::Key_Escape || evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        // QDialog would close itself on Esc, for instance with the focus in the grid, and the
        // caller's fields would not be reset by cancelarConsulta. Accepting the key here stops
        // that.
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

bool TFrmConsultaProduto::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == EdtConsulta && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // Combinations with Ctrl or Alt go on to the line edit and the shortcuts. Shift is not
        // held back, nor is the keypad flag, so the Enter of the keypad works as the main one.
        if (tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        // Returning true ends the key here, so the line edit never sees it.
        if (EdtConsultaKeyDown(tecla->key())) return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

// ---- searching ---------------------------------------------------------------------------

void TFrmConsultaProduto::pesquisarProdutos() {
    // Each search goes through the same steps: parameters from the context, adjustments for the
    // kind, a check of the text, the query, the grid, the counter and the sale screen's
    // description. The kinds not adjusted below query even with an empty text and with the limit
    // that Parametros starts with.
    const int tipo = tipoPesquisa();
    TPesquisaProdutos::Parametros p;
    // Price 1 is retail, 2 wholesale. No recipient gives 1, a recipient with precoDeVarejo gives
    // 1, and only a recipient without it gives 2.
    p.preco = (!contexto_.temDestinatario || contexto_.precoDeVarejo) ? 1 : 2;
    p.criterio = TPesquisaProdutos::criterioDoTipo(tipo);
    // Left empty so that the statement does not filter by the tax flag.
    p.icmsIssqn = QString();
    // The item types allowed depend on where the search was opened: the sale tab has the shortest
    // list, and a recipient form with natureza 0 adds type 99 to it. The query wraps the list and
    // the type in commas, so "01" is found as ",01," and never as a part of another code.
    if (contexto_.abaVenda)
        p.tiposItem = QStringLiteral("00,01,04,09,");
    else if (contexto_.formDestinatarioExiste && contexto_.natureza == 0)
        p.tiposItem = QStringLiteral("00,01,04,09,99,");
    else
        p.tiposItem = QStringLiteral("00,01,02,03,04,05,06,07,08,09,10,99,");
    // Taken after the other parameters and before the adjustments below, which may shorten it.
    p.texto = EdtConsulta->text();

    bool consultar = true;
    if (tipo == pesquisaDescricao) {
        // Queried with the text typed, at most LIMITE_LINHAS rows; an empty
        // text lists nothing (no whole-catalogue load).
        p.limite = TPesquisaProdutos::LIMITE_LINHAS;
        consultar = !p.texto.isEmpty();
    } else if (tipo == pesquisaCodigoBarras) {
        // The digits typed; a scale label by its product part.
        p.texto = retornarSomenteNumeros(p.texto);
        // The label test needs the digits alone, so it comes after the stripping. If 2000123004567
        // is recognised as a scale label, 2000123 is searched, whatever weight or price follows.
        if (isEtiquetaBalanca(p.texto)) p.texto = p.texto.left(7);
        // The list is refreshed at each digit, so an exact comparison would stay empty until the
        // whole code was typed.
        p.criterio = TPesquisaProdutos::codigoBarrasComecando;
        p.limite = TPesquisaProdutos::LIMITE_LINHAS;
        // Text without a single digit is empty by now and lists nothing.
        consultar = !p.texto.isEmpty();
    }

    // Must come before preencherGrid, which formats prices and stock with what it sets.
    definirMascarasConsulta();
    if (consultar) {
        // Checked here as well as in pesquisar, which would throw: a refused text shows its
        // warning and empties the list.
        if (const QString recusa = recusaTextoDePesquisa(p.texto, TPesquisaProdutos::TAMANHO_TEXTO); !recusa.isEmpty()) {
            consultar = false;
            ui::aviso(recusa);
        }
    }
    if (consultar) {
        // If the query throws, the assignment does not happen: linhas_ still holds the earlier
        // rows, and ultima_ and the counter still describe the last search that succeeded.
        linhas_ = pesquisa_.pesquisar(p);
        ultima_ = p;
        ++pesquisas_;
    } else {
        // Without this the rows of the previous text would stay listed under a text that was not
        // searched.
        linhas_.clear();
    }
    preencherGrid();
    LblListados->setText(QStringLiteral("Encontrados--> ") + QString::number(linhas_.size()));
    // Comes after the grid has its current row, since the product shown is read from there.
    mostrarProdutoNoCaixaLivre();
}

void TFrmConsultaProduto::definirMascarasConsulta() {
    // The price columns take 0, 1, 3, 4 or 5 decimals from the price places
    // (any other number, 6 and 7 too, 2); the stock the quantity's mask.
    casasPreco_ = casasDaConsulta(contexto_.vCasasPreco);
    mascaraEstoque_ = mascaraQuantidade(contexto_.vCasasQtd);
}

// Rewrites the whole grid from linhas_, one row for each element, and makes the first one current.
// The grid must not be sorted or have rows removed on its own, as the row number would then point
// to another product.
void TFrmConsultaProduto::preencherGrid() {
    DBGrid1->clearContents();
    DBGrid1->setRowCount(static_cast<int>(linhas_.size()));
    for (int r = 0; r < static_cast<int>(linhas_.size()); ++r) {
        const TLinhaPesquisaProduto& l = linhas_[static_cast<size_t>(r)];
        // The size is tied to totalColunas, but a text in the wrong place would not be noticed by
        // the compiler.
        const QString textos[totalColunas] = {
            QString::number(l.cdproduto), l.cdfabricante, l.dsReferencia, l.cdCodigoDic, l.nmproduto, l.dsunidade,
            precoNaGrade(l.precoUnitario), precoNaGrade(l.precoPromocao),
            floatParaTexto(l.FatorAtacarejo), precoNaGrade(l.PrecoAtacado),
            formatarFloat(l.Estoque, mascaraEstoque_), l.Fabricante, l.NCM, l.dsprateleira};
        // Without stock the row is written in red.
        const QColor texto = l.Estoque <= 0 ? QColor(Qt::red) : QColor(Qt::black);
        for (int c = 0; c < totalColunas; ++c) {
            auto* item = new QTableWidgetItem(textos[c]);
            item->setForeground(texto);
            // The price cell turns green whenever the promotion price differs from the normal one;
            // a product without a promotion has both equal and keeps the plain background.
            if (c == colPromocao && l.precoPromocao != l.precoUnitario) item->setBackground(COR_PROMOCAO);
            // Numbers are aligned to the right. The range test relies on the price, promotion,
            // factor, wholesale and stock columns being next to each other.
            if (c == colCodigo || (c >= colPreco && c <= colEstoque))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item and deletes it when its contents are cleared.
            DBGrid1->setItem(r, c, item);
        }
    }
    if (!linhas_.empty()) {
        DBGrid1->setCurrentCell(0, colCodigo);
        DBGrid1->selectRow(0);
    }
}

// While the search is open from the sale tab, the caller's description field follows the current
// product, at each search and each move. An empty list clears it, and elsewhere the field is left
// alone until a product is chosen or the search cancelled.
void TFrmConsultaProduto::mostrarProdutoNoCaixaLivre() {
    if (!contexto_.abaVenda || !campos_.descricao) return;
    const TLinhaPesquisaProduto* p = produtoAtual();
    if (!p) {
        campos_.descricao->clear();
        return;
    }
    // The promotion price is shown when it is above zero, otherwise the normal one.
    const Currency preco = p->precoPromocao > Currency() ? p->precoPromocao : p->precoUnitario;
    // Rounded at three places, whatever the price places of the context.
    campos_.descricao->setText(p->dsprodutonota + QStringLiteral("   R$  ")
                               + decimal::arredondarTexto(preco.paraTextoSql(), 3).value_or(QString()));
}

void TFrmConsultaProduto::mostrarIndicadorTexto() { Shape1->setVisible(!EdtConsulta->text().isEmpty()); }

// ---- typing and keys ------------------------------------------------------------------------

void TFrmConsultaProduto::EdtConsultaChange() {
    // The red mark follows the text only for the kinds other than description and bar code.
    const int tipo = tipoPesquisa();
    if (tipo != pesquisaDescricao && tipo != pesquisaCodigoBarras) mostrarIndicadorTexto();
    pesquisarProdutos();
    QPalette info = DBGrid1->palette();
    info.setColor(QPalette::Base, COR_INFO);
    DBGrid1->setPalette(info);
}

// Handles the keys of the search text and tells whether the key was used. The arrows count as used
// even with an empty list, and Enter even in the bar-code search, where it chooses nothing, so
// none of them reaches the line edit.
bool TFrmConsultaProduto::EdtConsultaKeyDown(int tecla) {
    switch (tecla) {
    case Qt::Key_Down:
        if (!linhas_.empty()) irParaProximo();
        return true;
    case Qt::Key_Up:
        if (!linhas_.empty()) irParaAnterior();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The bar-code search takes no Enter.
        if (tipoPesquisa() != pesquisaCodigoBarras) escolherProduto();
        return true;
    case Qt::Key_Escape: cancelarConsulta(); return true;
    default: return false;
    }
}

// Copies the current product to the caller's fields and closes. Each field may be null, as not
// every caller has all of them. With an empty list the fields stay as they are, and the dialog
// closes all the same.
void TFrmConsultaProduto::escolherProduto() {
    if (const TLinhaPesquisaProduto* p = produtoAtual()) {
        if (campos_.codigo)
            campos_.codigo->setText(contexto_.codigoPelaReferencia ? p->dsReferencia : QString::number(p->cdproduto));
        if (campos_.descricao) campos_.descricao->setText(p->nmproduto);
        // The normal price goes to the field, even when the grid shows a promotion price for the
        // product.
        if (campos_.preco) campos_.preco->setText(precoFormatado(p->precoUnitario));
        if (!contexto_.abaVenda && campos_.unidade) campos_.unidade->setText(p->dsunidade);
        // Selected so that the next thing typed in the field replaces the code.
        if (campos_.codigo) campos_.codigo->selectAll();
    }
    ProcessaMsg();
    close();
}

// Closes without a product: code and description are emptied and the price goes back to zero. The
// unit field is not touched.
void TFrmConsultaProduto::cancelarConsulta() {
    if (campos_.codigo) campos_.codigo->clear();
    if (campos_.descricao) campos_.descricao->clear();
    if (campos_.preco) campos_.preco->setText(QStringLiteral("0,00"));
    if (campos_.codigo) campos_.codigo->selectAll();
    ProcessaMsg();
    close();
}

// Starts a new kind with an empty text. Clearing runs the search again through textChanged, but
// only if there was text; with the field already empty no signal comes, and the rows listed stay.
void TFrmConsultaProduto::rgPesquisaClick() {
    EdtConsulta->clear();
    EdtConsulta->setFocus();
    const bool refInterna = tipoPesquisa() == pesquisaRefInterna;
    // One of the two reference columns is visible at a time, the internal one only for its own
    // kind.
    DBGrid1->setColumnHidden(colRefFabrica, refInterna);
    DBGrid1->setColumnHidden(colRefInterna, !refInterna);
    if (refInterna) DBGrid1->setColumnWidth(colRefInterna, 70);
}

void TFrmConsultaProduto::DBGrid1CellClick() {
    // A click in the grid has moved the focus there; it returns to the text, which is selected so
    // that typing replaces it while the clicked row stays current.
    EdtConsulta->setFocus();
    EdtConsulta->selectAll();
}

void TFrmConsultaProduto::BtnMdPrimeiroClick() { irPara(0); }
void TFrmConsultaProduto::BtnMdAnteriorClick() { irParaAnterior(); }
void TFrmConsultaProduto::BtnMdProximoClick() { irParaProximo(); }
// With an empty list this asks for row -1, which irPara ignores.
void TFrmConsultaProduto::BtnMdUltimoClick() { irPara(static_cast<int>(linhas_.size()) - 1); }
// Leaves the caller's fields as they stand, unlike Esc, which resets them.
void TFrmConsultaProduto::BtnMdSairClick() { close(); }

void TFrmConsultaProduto::SpeedButton2Click() {
    ppMenuConsultaEstoque->popup(SpeedButton2->mapToGlobal(QPoint(0, SpeedButton2->height())));
}

// The six handlers from here on differ only in the kind they set; the shortcuts F2 to F7 made in
// montarTela lead to them in this order.
void TFrmConsultaProduto::Banese1Click() { setTipoPesquisa(pesquisaCodigo); }
void TFrmConsultaProduto::HiperCard1Click() { setTipoPesquisa(pesquisaDescricao); }
void TFrmConsultaProduto::RedeCard1Click() { setTipoPesquisa(pesquisaCodigoBarras); }
void TFrmConsultaProduto::VisaNet1Click() { setTipoPesquisa(pesquisaRefFabrica); }
void TFrmConsultaProduto::RefInterna1Click() { setTipoPesquisa(pesquisaRefInterna); }
void TFrmConsultaProduto::Pesquisarqualquerdescrioquecontenhaumadeterminadapalavra1Click() {
    setTipoPesquisa(pesquisaDescricaoContendo);
}

// ---- product-sheet viewer ---------------------------------------------------------------------

TEspecificacaoProduto TFrmConsultaProduto::consultarEspecificacao() {
    // Gathers the data of the current product's sheet: what the list already holds, then its
    // additional codes and its full record from the database. With no current product it returns
    // the structure empty.
    TEspecificacaoProduto e;
    const TLinhaPesquisaProduto* p = produtoAtual();
    if (!p) return e;
    e.nmproduto = p->nmproduto;
    e.cdfabricante = p->cdfabricante;
    e.dsReferencia = p->dsReferencia;
    e.cdproduto = QString::number(p->cdproduto);

    db::Query q(pesquisa_.conexao());
    q.setSQL(QStringLiteral("Select cdAdicional From CodAdicional {NOLOCK} Where cdproduto = :CDPRODUTO"));
    q.param(QStringLiteral("CDPRODUTO"), p->cdproduto);
    for (q.open(); !q.eof(); q.next()) e.codigosAdicionais << q.campo(QStringLiteral("cdAdicional")).asString();
    // Read again because the statement built in sql() cuts the specification to 500 characters and
    // the list has no photo path. The same query object is used anew once the codes have been read
    // to the end.
    q.setSQL(QStringLiteral("Select dsEspecificacao, dscaminho From Produto {NOLOCK} Where cdProduto = :CDPRODUTO"));
    q.param(QStringLiteral("CDPRODUTO"), p->cdproduto);
    q.open();
    // A product removed since the search gives no row; its specification and photo path then stay
    // empty.
    if (!q.eof()) {
        e.especificacao = q.campo(QStringLiteral("dsEspecificacao")).asString();
        e.caminhoFoto = q.campo(QStringLiteral("dscaminho")).asString();
    }
    return e;
}

void TFrmConsultaProduto::consultarEspecificacao(TFrmEspecificacao& visualizador) {
    const TEspecificacaoProduto e = consultarEspecificacao();
    // Emptied first so that nothing of a product shown before remains.
    visualizador.limpar();
    visualizador.mostrarCodigosAdicionais(e.codigosAdicionais);
    visualizador.Memo1->setPlainText(e.especificacao);
    visualizador.LblProduto->setText(e.nmproduto);
    visualizador.LblFab->setText(e.cdfabricante);
    visualizador.LblRefer->setText(e.dsReferencia);
    visualizador.LblCod->setText(e.cdproduto);
    // A photo that cannot be loaded only brings a message; the texts are already in place by then.
    if (!visualizador.carregarFoto(e.caminhoFoto)) ui::informacao(QStringLiteral("Erro ao buscar a foto!"));
}

void TFrmConsultaProduto::ConsultaEspecificacao1Click() {
    if (linhas_.empty()) return;
    // Lives on the stack for this one viewing, and is gone when the method returns.
    TFrmEspecificacao visualizador(this, this);
    NaoProcessaMsg();
    // The viewer is filled before exec, which returns only once it is closed; a message about the
    // photo therefore comes before the viewer appears.
    consultarEspecificacao(visualizador);
    visualizador.exec();
}
