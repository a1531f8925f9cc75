#pragma once
// The sale screen: the program's main window and the one place where the
// sale in progress lives. It has the sale tab, on which the operator rings up
// a sale from the keyboard, and the NF-e tab, whose header is hidden and which
// is shown only while a restored NF-e is on screen. Besides its controls it
// holds the settings of the shift (inherited from TConfiguracoesPrincipal and
// the shift object `turno`), the records of the current sale and the device
// components; every part of the program reaches them through `Principal`.

#include "core/Configuracoes.h"
#include "core/DOMCliente.h"
#include "core/LogEventos.h"
#include "core/NotaEletronica.h"
#include "core/Objetos.h"
#include "core/PerfilInstalacao.h"
#include "platform/money/Currency.h"
#include "printing/PdvBAL.h"
#include "printing/PdvPosPrinter.h"
#include "sale/DOMPremio.h"

#include <QColor>
#include <QDateTime>
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QStatusBar>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTextEdit;

// --- pieces of the form ------------------------------------------------------------

// A filled rounded rectangle without border (the button shapes and the frame
// of the banner).
class TForma : public QWidget {
public:
    explicit TForma(const QColor& cor, QWidget* pai = nullptr);
    QColor cor() const { return cor_; }
    void setCor(const QColor& cor);

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QColor cor_;
};

// The bold caption that covers a button shape: under the mouse the shape takes
// the hover colour and the caption turns white; a click emits `clicado`.
class TRotuloBotao : public QLabel {
    Q_OBJECT
public:
    TRotuloBotao(const QString& legenda, TForma* forma);
    TForma* forma() const { return forma_; }

Q_SIGNALS:
    void clicado();

protected:
    void enterEvent(QEnterEvent* evento) override;
    void leaveEvent(QEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;

private:
    void pintar(bool sobMouse);
    TForma* forma_;
};

// The status bar with fixed-width text panels.
class TBarraDeStatus : public QStatusBar {
public:
    TBarraDeStatus(const QList<int>& larguras, QWidget* pai = nullptr);
    int quantidadeDePaineis() const { return static_cast<int>(paineis_.size()); }
    QLabel* painel(int indice) const { return paineis_.at(indice); }
    QString texto(int indice) const { return paineis_.at(indice)->text(); }
    void setTexto(int indice, const QString& texto) { paineis_.at(indice)->setText(texto); }

private:
    QList<QLabel*> paineis_;
};

// --- start-up steps built elsewhere ---------------------------------------------------

// The inventory maintenance of the form's creation: the monthly stock
// snapshot and the rewrite of its stored procedure. Until one is installed
// the form's creation skips both and says so in the program's log.
class IManutencaoInventario {
public:
    virtual ~IManutencaoInventario() = default;
    virtual void gerarInventarioMensal() = 0;
    virtual void atualizarProcedimentoInventario() = 0;
};

// Installs the maintenance (not owned; nullptr brings back the "not
// available" answer). Returns the one installed before.
IManutencaoInventario* definirManutencaoInventario(IManutencaoInventario* manutencao);

// --- colours ---------------------------------------------------------------------

inline QColor corFundoPrincipal() { return QColor(204, 218, 255); }
inline QColor corBotao() { return QColor(130, 164, 255); }
inline QColor corBotaoSobMouse() { return QColor(0, 124, 195); }

// --- the form -----------------------------------------------------------------------

class TPrincipal : public QMainWindow, public TConfiguracoesPrincipal {
    Q_OBJECT
public:
    // Builds the controls. The data module DModulo must exist (its connection
    // may still be closed); FormCreate does the rest of the creation.
    explicit TPrincipal(QWidget* pai = nullptr);
    ~TPrincipal() override;

    // ---- creation, closing, resizing ---------------------------------------------

    // The steps of the creation, in order: flags, Enter as Tab, the database
    // connection (false when it failed: start-up ends), rounded edits, grid
    // titles, the server date, the inventory maintenance, the caption, the
    // script runner, the grids' scroll bars, the accountant's CNPJ/CPF, the
    // federal-tax and fixed-cost percentages, the pre-sale focus. Another
    // failure is shown in an error box and ends the creation there (true).
    bool FormCreate();
    // Always refuses: the window's close box does nothing.
    void FormCloseQuery(bool& CanClose);
    // Re-applies the rounded outline to the banner and the sale grid.
    void FormResize();

    // Reads ConfSQL.ini and connects DModulo->Conexao (messages shown there).
    bool conectarBancoDeDados();

    // The event log (the entry is written at once or deferred in logEvento).
    void SalvarLogEventos(const QString& dsEvento, const QDateTime& dtEvento, const QString& hrEvento,
                          const QString& dsLancamento, const QString& dsDocumento, double vlvalor, int cdUsuario,
                          const QString& cdOpcao, bool salvarAgora, bool transacao);

    // The file version of the program, four numbers joined by ".".
    static QString retornarVersaoExecutavel();
    // numero + "-" + indice + "/" + quantidade, only its last 10 characters
    // when longer.
    static QString montarDocumentoParcela(const QString& numero, int quantidade, int indice);

    // ---- operations other screens call -----------------------------------------------

    // The business date: turno.dataServidor as a date (no database access).
    // Throws Excecao when it is not dd/mm/yyyy.
    QDateTime PegaDatabanco() const;
    // The database server's current time "hh:mm:ss" (errors go on).
    QString pegaHoraBanco() const;
    // Idle display (livre) or the item grid with the last item in the banner.
    void caixaLivre(bool livre);
    // Shows the company logo: the stored one, else Logo_Cupom.JPG of the
    // current folder, else the design picture. A logo that is neither JPEG
    // nor a bitmap throws Excecao.
    void atribuirLogoMarca();
    // Whether the product is on promotion (first ItePromocao row "S"); always
    // false for an issuer allowed to discount promotions; false on any failure.
    bool produtoEstaEmPromocao(const QString& codigo);
    // The items at their original prices: each quantity x price rounded to
    // two decimals (simple rounding), the sum rounded again with
    // arredondarCasasDecimais. 0 without items.
    double getValorProdutosPrecoOriginal() const;
    // Writes the CFOP (column 8) or the CST (column 9) into the row of the
    // active grid: the sale grid when isNFC, the NF-e grid otherwise.
    void atualizarCfopNaGrid(const QString& cfop, int linha);
    void atualizarCstNaGrid(const QString& cst, int linha);
    // The text without its first three characters (the "R$ " of an amount).
    static QString retirarSimboloMoeda(const QString& texto);
    // The ten column titles in row 0.
    static void montarTituloGrid(QTableWidget* grid);
    // Empties the target, gives it the source's size and copies every cell.
    static void copiarGrid(QTableWidget* origem, QTableWidget* destino);
    // Rounds the control's corners (15 x 15 ellipses); an edit's text keeps
    // 4 pixels off the border.
    static void arredondarBordas(QWidget* controle);
    void arredondarCamposDaVenda();
    // focoNoEditPreVenda := Quorvel.ini [FOCONAPREVENDA] flag is "S".
    void lerFocoNaPrevenda();

    // Till opening (tipo 1), supply (2) or withdrawal (3): the launch number
    // stored, or empty when nothing was stored (see TCaixaOperacoes).
    QString salvarSupSangAberturaCaixa(int tipo, Currency valor, const QString& codigoQuemAutorizou,
                                       const QString& justificativaSangria, int tipoSangria);

    // Percentages read at creation.
    Currency getImpostosFederais() const { return impostosFederais; }
    Currency getCustoFixoVariavel() const { return custoFixoVariavel; }

    // ---- the shift -------------------------------------------------------------------

    TTurno turno;
    // Per-installation switches, computed at login.
    PerfilInstalacao perfil;

    QString cnpj_cpf_CONTABILISTA;
    bool tipo_TEF = false;
    unsigned int vInicioTempo = 0;
    int vCasasPrecoECF = 0;
    int vCasasQtdECF = 0;
    bool bloqueioDulm = false;
    bool isECF = false;
    bool ecfBloqueado = false;
    QString aliquotasECF;
    int statusTruncamentoECF = 0;

    // ---- the note on screen -----------------------------------------------------------

    bool notaRestaurada = false;   // restored from an XML file
    bool notaDenegada = false;     // its status was "302" (use denied)
    QString chaveAcessoNota;
    QString protocoloNota;
    TextoCurto<10> cnaeNFSe;

    // ---- the current sale: records and lists -------------------------------------------
    // Absent until their first writer creates them; discarded by the reset.

    std::unique_ptr<TLista<TItemNF>> listaDeItensNF;
    std::unique_ptr<TLista<TItemNF>> listaDeItensCancelados;
    std::unique_ptr<TLista<TPrevenda>> listaDePrevendas;
    std::unique_ptr<TLista<TPedido>> listaDePedidos;
    std::unique_ptr<TLista<TCupomFiscal>> listaDeCupons;
    std::unique_ptr<TLista<TDevCliente>> listaDeDevCliente;
    std::unique_ptr<TLista<TNotaReferenciada>> listaDeReferenciamento;
    std::unique_ptr<TLista<TCFOPItem>> listaDeCFOP;
    std::unique_ptr<TLista<TMensagemNCM>> listaDeMensagemNCM;
    std::unique_ptr<TLista<TProdutoComposto>> listaDeProdutosCompostos;
    std::unique_ptr<QList<int>> listaDeMesas;
    std::unique_ptr<TLista<TIBPT>> listaIBPT;
    std::unique_ptr<TImpostosNF> totaisNF;
    std::unique_ptr<TDestinatario2G> dest;
    std::unique_ptr<TCliente> clienteSelecionado;
    std::unique_ptr<TPremio> premioFidelidade;
    std::unique_ptr<THospitalar> hospitalar;

    // The event log with the deferred entry and the restored NF-e date.
    TRegistroDeEventos registroDeEventos;
    std::unique_ptr<TLogEvento>& logEvento;
    QString& dataXmlRestaruado;

    // ---- the current sale: values and flags --------------------------------------------

    QString numeroDaNota;
    QString sequenciaPainel;
    QString statusLancto;
    QString observacaoNFCe;
    int cdOperadorCancelamento = 0;
    bool isNFC = false;
    int indPres = 0;
    bool vendaComCamanda = false;
    bool existeVendaPendente = false;
    bool alterarCfopQuandise = false;
    bool agruparPedidos = false;
    bool vCalcSub = false;
    bool lancamentoDeOS = false;
    bool isPrecoVenda = false;
    bool precoBrexuAtacado = false;
    bool precoDeVarejo = false;
    bool isRevenda = false;
    bool podeAlterarVendedor = false;
    TextoCurto<40> vTpCLIENTE;
    TextoCurto<1> vTpVencimento;
    int vNrDias = 0;
    int vnrdias2 = 0;
    bool usuarioAlterouDesconto = false;
    int vflagSenha = 0;

    // ---- device components ---------------------------------------------------------

    std::unique_ptr<TPdvPosPrinter> PdvPosPrinter;
    std::unique_ptr<TPdvBAL> PdvBAL;

    // ---- controls --------------------------------------------------------------------

    QTabWidget* pgcNFC = nullptr;
    QWidget* tsNFC = nullptr;
    QWidget* tsNFE = nullptr;
    TBarraDeStatus* statStbPrincipal = nullptr;

    // Sale tab.
    QWidget* pnl1 = nullptr;
    TForma* shpEdtDescricao = nullptr;
    QLineEdit* edtCaixaLivreC = nullptr;
    QLabel* img2 = nullptr;
    QLabel* imgLogoClienteC = nullptr;
    QLineEdit* edtCodigoC = nullptr;
    QLabel* lbl3 = nullptr;
    QLineEdit* edtQtdC = nullptr;
    QLabel* lbl4 = nullptr;
    QLineEdit* edtPrecoC = nullptr;
    QLabel* lbl5 = nullptr;
    QLineEdit* edtPrevendaC = nullptr;
    QLabel* lbl1 = nullptr;
    QLineEdit* edtSubTotalC = nullptr;
    QTableWidget* sgProdutosC = nullptr;
    QLabel* imgLivre = nullptr;
    QLabel* lblHint = nullptr;
    QWidget* pnlButonsC = nullptr;
    QLabel* lblLinkSite = nullptr;
    QTextEdit* Editor = nullptr;

    TForma* shpConfirmarC = nullptr;
    TRotuloBotao* LblConfirmarC = nullptr;
    TForma* shpExcluirItemC = nullptr;
    TRotuloBotao* lblExcluirItemC = nullptr;
    TForma* shpCancelarC = nullptr;
    TRotuloBotao* lblCancelarC = nullptr;
    TForma* shpPrevendaC = nullptr;
    TRotuloBotao* lblPrevendaC = nullptr;
    TForma* shpComandaC = nullptr;
    TRotuloBotao* lblComandaC = nullptr;
    TForma* shpGavetaC = nullptr;
    TRotuloBotao* lblGavetaC = nullptr;
    TForma* shpCPF = nullptr;
    TRotuloBotao* lblPedidoC = nullptr;
    TForma* shpMenuC = nullptr;
    TRotuloBotao* lblMenuC = nullptr;
    TForma* shpSairC = nullptr;
    TRotuloBotao* lblSairC = nullptr;

    // NF-e tab: the product line.
    QWidget* pnl2 = nullptr;
    QLineEdit* EdtCodigo = nullptr;
    QLineEdit* EdtDescricao = nullptr;
    QLineEdit* EdtUnd = nullptr;
    QLineEdit* EdtQtd = nullptr;
    QLineEdit* EdtPreco = nullptr;
    QLineEdit* EdtCFOP = nullptr;
    QLineEdit* EdtComissao = nullptr;
    QLineEdit* EdtANVISA = nullptr;
    QLineEdit* EdtCodigoNoDestinatario = nullptr;
    QDateEdit* dtUsoMaterial = nullptr;
    // The tax fields of the line.
    QWidget* pnlCamposImposto = nullptr;
    QComboBox* cbxCST = nullptr;
    QLineEdit* EdtIcmsDevolucao = nullptr;
    QLineEdit* edtReducaoICMS = nullptr;
    QLineEdit* edtImpostoImp = nullptr;
    QLineEdit* EdtIpi = nullptr;
    QWidget* pnlAliqAdicionaisISSQN = nullptr;
    QLineEdit* EdtAliqIR = nullptr;
    QLineEdit* edtAliqCSLL = nullptr;
    QLineEdit* edtAliqINSS = nullptr;
    // The items.
    QTableWidget* sgProdutosE = nullptr;
    // Options.
    QWidget* pnlOpcao = nullptr;
    QPushButton* btnExpandir = nullptr;
    QPushButton* btnExibirII = nullptr;
    QCheckBox* CkbDtSaida = nullptr;
    QCheckBox* CkbDuplicata = nullptr;
    QCheckBox* ckbHabilitarCampoIPI = nullptr;
    QCheckBox* CkbFatura = nullptr;
    QCheckBox* CkbEditar = nullptr;
    QCheckBox* ckbAgregarIpiIcms = nullptr;
    QCheckBox* CkbEspecificacao = nullptr;
    QCheckBox* chkAgregarFreteAoIPI = nullptr;
    QCheckBox* ckIsencaoICMS = nullptr;
    QCheckBox* chkLoteValidade = nullptr;
    QCheckBox* chkComprasNet = nullptr;
    QCheckBox* chkReferenciarProduto = nullptr;
    QCheckBox* chkBaixaEstoque = nullptr;
    QCheckBox* chkImportacao = nullptr;
    QCheckBox* chkIssRetido = nullptr;
    QCheckBox* chkCalcularST = nullptr;
    QCheckBox* chkAgregarSeguroBcICMS = nullptr;
    QCheckBox* chkMaterial = nullptr;
    QCheckBox* CkbGNRE = nullptr;
    // Totals of the document.
    QWidget* pnlTributos = nullptr;
    QLineEdit* EdtBaseCalculoICMS = nullptr;
    QLineEdit* EdtValorIcms = nullptr;
    QLineEdit* EdtBaseCalcIcmsSub = nullptr;
    QLineEdit* EdtIcmsSub = nullptr;
    QLineEdit* EdtTotalIpi = nullptr;
    QLineEdit* edtVlII = nullptr;
    QLineEdit* EdtvlPIS = nullptr;
    QLineEdit* EdtvlCOFINS = nullptr;
    QLineEdit* EdtBaseCalculoISSQN = nullptr;
    QLineEdit* EdtValorISSQN = nullptr;
    QLineEdit* EdtValorIR = nullptr;
    QLineEdit* edtValorCSLL = nullptr;
    QLineEdit* EdtValorINSS = nullptr;
    QLineEdit* edtvlSeguro = nullptr;
    QLineEdit* EdtOutrasDesp = nullptr;
    QLineEdit* EdtVlFrete = nullptr;
    QWidget* pnl3 = nullptr;
    QLineEdit* EdtDesconto = nullptr;
    QLineEdit* EdtSubTotal = nullptr;
    QLineEdit* EdtTotal = nullptr;
    QGroupBox* grp1 = nullptr;
    QLabel* lbl17 = nullptr;
    // Volumes.
    QWidget* Panel1 = nullptr;
    QLineEdit* EdtEspecieNota = nullptr;
    QLineEdit* EdtMarcaNota = nullptr;
    QLineEdit* EdtQtdNota = nullptr;
    QLineEdit* EdtNumeroNota = nullptr;
    QLineEdit* EdtPesoLiquido = nullptr;
    QLineEdit* EdtPesoBruto = nullptr;
    QLabel* img3 = nullptr;
    QPushButton* BtBTnCarro = nullptr;
    QWidget* pnlButonsE = nullptr;
    TForma* shpConfirmarE = nullptr;
    TRotuloBotao* lblConfirmarE = nullptr;
    TForma* shpExcluirItemE = nullptr;
    TRotuloBotao* lblExcluirItemE = nullptr;
    TForma* shpCancelarE = nullptr;
    TRotuloBotao* lblCancelarE = nullptr;
    TForma* shpIniciarNFe = nullptr;
    TRotuloBotao* lblIniciarNF = nullptr;
    TForma* shpMenuE = nullptr;
    TRotuloBotao* lblMenuE = nullptr;
    TForma* shpSairE = nullptr;
    TRotuloBotao* lblSairE = nullptr;

protected:
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montarAbaVenda();
    void montarAbaNFe();
    void lerContabilista();

    // Private fields of the form.
    Currency impostosFederais;
    Currency custoFixoVariavel;
    bool mostrarDescontoDadoNaPrevenda = false;
    bool notaComplementarDeValor = false;
    bool jaUsouDescontoFidelidade = false;
    bool salvarPrecoCustoNotaDeEntrada = false;
    double mvaSTTemp = 0;
    QString concatenaQuorvel;
};

// The sale screen, created at start-up right after the data module.
extern TPrincipal* Principal;
