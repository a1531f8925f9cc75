#pragma once
// The product search "Consulta de Produtos" (TFrmConsultaProduto), opened by
// '*' in a code field of the sale screen: the operator finds a product by
// code, description, bar code, factory or internal reference, a word of the
// description or an additional code, browses prices, promotion, stock, maker,
// NCM and shelf, and Enter hands the product back to the code, description,
// price (and unit) fields of the active tab. The last search type is kept in
// Quorvel.ini.
//
// The rows come from TPesquisaProdutos: the shared database's procedure
// QZT_PRODUTOS_NOTA on SQL Server (called as it stands, never rewritten), an
// equivalent query on SQLite and PostgreSQL. The description and bar-code
// searches query the database with the typed text (at most
// TPesquisaProdutos::LIMITE_LINHAS rows) instead of loading the whole
// catalogue when the form opens.

#include "platform/money/Currency.h"
#include "sale/dialogs/FrmEspecificacao.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class QAction;
class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace db {
class Conexao;
enum class Motor;
}

// --- the rows ---------------------------------------------------------------------

// One row of the search (the fields of ADOSPConsulta).
struct TLinhaPesquisaProduto {
    int cdproduto = 0;
    QString cdfabricante;
    QString dsReferencia;
    QString cdCodigoDic;
    QString nmproduto;
    QString dsunidade;
    QString dsprodutonota;
    QString dsprateleira;
    QString dsEspecificacao;
    Currency precoUnitario;
    Currency precoPromocao;
    double FatorAtacarejo = 0;
    Currency PrecoAtacado;
    double Estoque = 0;
    QString NCM;
    QString Fabricante;
};

// The search types of the radio group "Pesquisar por".
enum TipoPesquisaProduto : int {
    pesquisaCodigo = 0,             // F2 Código
    pesquisaDescricao = 1,          // F3 Descrição
    pesquisaCodigoBarras = 2,       // F4 Código de Barras
    pesquisaRefFabrica = 3,         // F5 Ref. Fábrica
    pesquisaRefInterna = 4,         // F6 Ref. Interna
    pesquisaDescricaoContendo = 5,  // F7 Descrição Contendo
    pesquisaCodigoAdicional = 6,    // F8 Código adicional
};

// The search query (ADOSPConsulta).
class TPesquisaProdutos {
public:
    // Rows read at most by the description and bar-code searches.
    static constexpr int LIMITE_LINHAS = 500;
    // The longest search text (the search field's size); a longer one, or
    // one with a NUL character, is refused (Excecao) before any SQL.
    static constexpr int TAMANHO_TEXTO = 30;

    // The procedure's matching (@TIPO): 1 bar code equal, 2 factory
    // reference equal or beginning with, 3 product code equal, 4 description
    // beginning with, 5 internal reference equal or beginning with, 6
    // description containing, 7 additional code equal or containing; and
    // ours, 8: bar code beginning with (SQL Server: equal, through 1).
    enum Criterio : int {
        codigoBarras = 1,
        refFabrica = 2,
        codigo = 3,
        descricao = 4,
        refInterna = 5,
        descricaoContendo = 6,
        codigoAdicional = 7,
        codigoBarrasComecando = 8,
    };

    struct Parametros {
        QString texto;           // @CDPRODUTO
        int criterio = descricao;
        int preco = 1;           // @PRECO: 1 retail, 2 wholesale
        QString tiposItem;       // @TIPO_ITEM, "00,01,04,09,"
        QString icmsIssqn;       // @ICMS_ISSQN: "" goods and services
        int limite = 0;          // 0: every row
    };

    explicit TPesquisaProdutos(db::Conexao& conexao);
    db::Conexao& conexao() { return conexao_; }

    // Runs the search; database errors go to the caller.
    std::vector<TLinhaPesquisaProduto> pesquisar(const Parametros& p);

    // The statement on an engine (parameters :CDPRODUTO, :TIPO, :PRECO,
    // :TIPO_ITEM, :ICMS_ISSQN on SQL Server; :CDPRODUTO, :PRECO, :TIPO_ITEM,
    // :ICMS_ISSQN elsewhere).
    static QString sql(db::Motor motor, int criterio, int limite);
    // @TIPO of a search type of the radio group: 0 -> 3, 1 -> 4, 2 -> 1,
    // 3 -> 2, 4 -> 5, 5 -> 6, 6 -> 7.
    static int criterioDoTipo(int tipoPesquisa);

private:
    db::Conexao& conexao_;
};

// What the search shows of a product in the product-sheet viewer.
struct TEspecificacaoProduto {
    QStringList codigosAdicionais;
    QString especificacao;
    QString caminhoFoto;
    QString nmproduto;
    QString cdfabricante;
    QString dsReferencia;
    QString cdproduto;
};

// --- the form -----------------------------------------------------------------------

// What the search reads of the sale screen when it opens.
struct TContextoPesquisaProduto {
    bool abaVenda = true;                // the sale tab is active (else the NF-e tab)
    bool temDestinatario = false;        // Principal.dest
    bool precoDeVarejo = true;           // the recipient buys at retail prices
    bool formDestinatarioExiste = false; // TFrmDestinatario exists
    int natureza = 0;                    // its CbxNatureza index
    int vCasasPreco = 2;
    int vCasasQtd = 2;
    bool isAtacarejo = false;
    // The code field receives the factory reference (BREXU, QUILB, or
    // installations that look products up by internal reference).
    bool codigoPelaReferencia = false;
    // With a pre-sale loaded the price goes to the field unformatted.
    bool temPrevendaCarregada = false;
};

// The fields of the active tab that receive the product: sale tab
// edtCodigoC, edtCaixaLivreC, edtPrecoC; NF-e tab EdtCodigo, EdtDescricao,
// EdtPreco and EdtUnd.
struct TCamposProdutoEscolhido {
    QLineEdit* codigo = nullptr;
    QLineEdit* descricao = nullptr;
    QLineEdit* preco = nullptr;
    QLineEdit* unidade = nullptr;  // NF-e tab only
};

class TFrmConsultaProduto : public QDialog, public IResultadoEspecificacao {
    Q_OBJECT
public:
    // FormCreate: runs the (empty) first search. The Enter-as-Tab hook is
    // expected off while the search is open; Enter and Esc turn it back on.
    TFrmConsultaProduto(db::Conexao& conexao, const TContextoPesquisaProduto& contexto,
                        const TCamposProdutoEscolhido& campos, QWidget* pai = nullptr);
    ~TFrmConsultaProduto() override;

    // ---- controls ----
    QGroupBox* rgPesquisa = nullptr;
    QLineEdit* EdtConsulta = nullptr;
    QFrame* Shape1 = nullptr;
    QLabel* LblListados = nullptr;
    QTableWidget* DBGrid1 = nullptr;
    QPushButton* BtnMdPrimeiro = nullptr;
    QPushButton* BtnMdAnterior = nullptr;
    QPushButton* BtnMdProximo = nullptr;
    QPushButton* BtnMdUltimo = nullptr;
    QPushButton* BtnMdSair = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QMenu* ppMenuConsultaEstoque = nullptr;

    // Grid columns, in order.
    enum Coluna : int {
        colCodigo, colCodigoBarras, colRefFabrica, colRefInterna, colDescricao, colUnidade, colPreco,
        colPromocao, colFatorAtacarejo, colPrecoAtacado, colEstoque, colFabricante, colNCM, colPrateleira,
        totalColunas
    };

    // ---- state ----
    int tipoPesquisa() const;
    void setTipoPesquisa(int tipo);   // as a click on the radio group
    const std::vector<TLinhaPesquisaProduto>& linhas() const { return linhas_; }
    int linhaAtual() const;           // -1 without rows
    const TLinhaPesquisaProduto* produtoAtual() const;
    // The parameters of the last search run (tests and the viewer read them).
    const TPesquisaProdutos::Parametros& ultimaPesquisa() const { return ultima_; }
    int pesquisasFeitas() const { return pesquisas_; }

    // The viewer's previous / next: move the current row (staying at either
    // end) and answer whether it moved.
    bool irParaAnterior();
    bool irParaProximo();
    // The data of the product-sheet viewer for the current row (additional
    // codes and the product's technical sheet and picture path).
    TEspecificacaoProduto consultarEspecificacao();
    // Fills the viewer for the current row; a picture that cannot be loaded
    // gives "Erro ao buscar a foto!" and the viewer still opens.
    void consultarEspecificacao(TFrmEspecificacao& visualizador) override;
    void proximo() override { irParaProximo(); }
    void anterior() override { irParaAnterior(); }

    // ---- handlers ----
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();
    void EdtConsultaChange();
    // Keys of EdtConsulta; true when the key was handled.
    bool EdtConsultaKeyDown(int tecla);
    void rgPesquisaClick();
    void DBGrid1CellClick();
    void BtnMdPrimeiroClick();
    void BtnMdAnteriorClick();
    void BtnMdProximoClick();
    void BtnMdUltimoClick();
    void BtnMdSairClick();
    void SpeedButton2Click();
    void Banese1Click();      // F2 "Pesquisar por Código"
    void HiperCard1Click();   // F3 "Pesquisar por Descrição"
    void RedeCard1Click();    // F4 "Pesquisar por Código de Barras"
    void VisaNet1Click();     // F5 "Pesquisar por Referência"
    void RefInterna1Click();  // F6 "Referência Interna"
    void Pesquisarqualquerdescrioquecontenhaumadeterminadapalavra1Click();  // F7
    void ConsultaEspecificacao1Click();  // F12 (hidden entry)

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void montarTela();
    void pesquisarProdutos();
    void definirMascarasConsulta();
    void mostrarProdutoNoCaixaLivre();
    void mostrarIndicadorTexto();
    void gravarPesquisa();
    void lerPesquisa();
    void preencherGrid();
    void irPara(int linha);
    void escolherProduto();
    void cancelarConsulta();
    QString precoFormatado(Currency preco) const;
    // A price column's text: the exact decimal at the search's price places.
    QString precoNaGrade(Currency preco) const;

    TPesquisaProdutos pesquisa_;
    TContextoPesquisaProduto contexto_;
    TCamposProdutoEscolhido campos_;
    QButtonGroup* botoesPesquisa_ = nullptr;
    std::vector<TLinhaPesquisaProduto> linhas_;
    TPesquisaProdutos::Parametros ultima_;
    int pesquisas_ = 0;
    int casasPreco_ = 2;
    QString mascaraEstoque_;
    bool fechada_ = false;
    bool mostrada_ = false;
};
