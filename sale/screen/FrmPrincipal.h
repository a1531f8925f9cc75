#pragma once
// The sale screen: the program's main window and the one place where the
// sale in progress lives. It has the sale tab, on which the operator rings up
// a sale from the keyboard, and the NF-e tab, whose header is hidden and which
// is shown only while a restored NF-e is on screen. Besides its controls it
// holds the settings of the shift (inherited from TConfiguracoesPrincipal and
// the shift object `turno`), the records of the current sale and the device
// components. Its own parts and dialogs (sale/screen, sale/dialogs,
// sale/nfe) and the start-up reach them through `Principal`; the folders below
// it, through the doors it installs (sale/screen/FrmPrincipalPortas.h).

#include "core/Configuracoes.h"
#include "core/DOMCliente.h"
#include "core/DOMPremio.h"
#include "core/LogEventos.h"
#include "core/ManutencaoInventario.h"
#include "core/NotaEletronica.h"
#include "core/Objetos.h"
#include "core/PerfilInstalacao.h"
#include "core/RestauracaoVenda.h"
#include "core/TurnoAberto.h"
#include "platform/money/Currency.h"
#include "devices/PdvBAL.h"
#include "devices/PdvPosPrinter.h"
#include "sale/store/ConfirmacaoLancamento.h"
#include "fiscal/item/ContextoItem.h"
#include "fiscal/TotaisNF.h"

#include <QColor>
#include <QDateTime>
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QSet>
#include <QStatusBar>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

struct TDonoDaMarca;

class IContextoLiberacao;
class TCaixaOperacoes;
class QAction;
class QCheckBox;
class QComboBox;
class TCampoData;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTextEdit;
struct TLoteEspelho;
struct TMarcaVendaGravada;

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

// Installs the maintenance (not owned; nullptr brings back the "not
// available" answer). Returns the one installed before.
IManutencaoInventario* definirManutencaoInventario(IManutencaoInventario* manutencao);

// --- colours ---------------------------------------------------------------------

inline QColor corFundoPrincipal() { return QColor(204, 218, 255); }
inline QColor corBotao() { return QColor(130, 164, 255); }
inline QColor corBotaoSobMouse() { return QColor(0, 124, 195); }

// --- the form -----------------------------------------------------------------------

class TPrincipal : public QMainWindow, public TConfiguracoesPrincipal, public ITurnoAberto {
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
                          const QString& dsLancamento, const QString& dsDocumento, Currency vlvalor, int cdUsuario,
                          const QString& cdOpcao, bool salvarAgora, bool transacao);
    // An event logged as it happens, at the server's moment (momentoDoEvento,
    // sale/screen/Descontos.h), not the shift's day.
    void SalvarLogEventoAgora(const QString& dsEvento, const QString& dsLancamento, const QString& dsDocumento,
                              Currency vlvalor, int cdUsuario, const QString& cdOpcao, bool salvarAgora,
                              bool transacao);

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
    // Whether a line of the product's row is kept out of the document
    // discount: the flag the row brought (no statement), else the look-up
    // above. The keyed entry, a kit's components and the restore after a
    // stop all ask here.
    bool linhaEstaEmPromocao(const TLinhaProduto& linha);
    // The items at their original prices: each quantity x price rounded to
    // two decimals (simple rounding), the sum rounded again with
    // arredondarCasasDecimais. 0 without items.
    Currency getValorProdutosPrecoOriginal() const;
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
    // The shift as the units without a window read it (see core/TurnoAberto.h).
    const TConfiguracoesPrincipal& configuracoesDoTurno() const override { return *this; }
    const TTurno& turnoDoCaixa() const override { return turno; }
    const PerfilInstalacao& perfilDoTurno() const override { return perfil; }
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
    // The sale the item chain works on (TContextoItem) is `venda`; the fields
    // below of the same names are that sale's, under the form's names.
    TDadosVenda venda;

    std::unique_ptr<TLista<TItemNF>>& listaDeItensNF;
    std::unique_ptr<TLista<TItemNF>>& listaDeItensCancelados;
    std::unique_ptr<TLista<TPrevenda>>& listaDePrevendas;
    std::unique_ptr<TLista<TPedido>>& listaDePedidos;
    std::unique_ptr<TLista<TCupomFiscal>>& listaDeCupons;
    std::unique_ptr<TLista<TDevCliente>>& listaDeDevCliente;
    std::unique_ptr<TLista<TNotaReferenciada>>& listaDeReferenciamento;
    std::unique_ptr<TLista<TCFOPItem>>& listaDeCFOP;
    std::unique_ptr<TLista<TMensagemNCM>>& listaDeMensagemNCM;
    std::unique_ptr<TLista<TProdutoComposto>>& listaDeProdutosCompostos;
    std::unique_ptr<QList<int>> listaDeMesas;
    std::unique_ptr<TLista<TIBPT>> listaIBPT;
    std::unique_ptr<TImpostosNF>& totaisNF;
    std::unique_ptr<TDestinatario2G>& dest;
    std::unique_ptr<TCliente> clienteSelecionado;
    std::unique_ptr<TPremio>& premioFidelidade;
    // The percentage the payment screen puts on the items (a discount, or a
    // surcharge when negative; 0: none), and the one it left on them when it
    // closed without a sale, which the sale's copy on disk keeps (a discount:
    // a surcharge is taken back when it closes).
    Currency percentualDoPagamentoNosItens;
    Currency percentualDoPagamento;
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
    bool& existeVendaPendente;
    bool& alterarCfopQuandise;
    bool& agruparPedidos;
    bool& vCalcSub;
    bool& lancamentoDeOS;
    bool& isPrecoVenda;
    bool& precoBrexuAtacado;
    bool& precoDeVarejo;
    bool isRevenda = false;
    bool podeAlterarVendedor = false;
    TextoCurto<40>& vTpCLIENTE;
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
    TCampoData* dtUsoMaterial = nullptr;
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

    // ==== BEGIN START-UP AND STOP (app/ and sale/screen/FrmPrincipalArranque.cpp) ====
    // The exit test of F12 and "Sair": with items on screen it refuses with a
    // message (Enter as Tab back on) and answers false; otherwise it asks
    // "Deseja realmente sair do sistema?": Yes answers true and leaves Enter
    // as Tab off, No turns it back on and answers false.
    bool tratamentoSaida();
    // F12 and "Sair" of both tabs: when tratamentoSaida agrees, deletes the
    // mirror files and ends the program with exit code 0 (no close query).
    void sairDoSistema();
    // How the program ends (the exit and a stopped start-up). By default the
    // application's message loops end with the code; tests install their own.
    // Returns the routine installed before.
    using FimDoPrograma = void (*)(int codigo);
    static FimDoPrograma definirFimDoPrograma(FimDoPrograma fim);
    static void encerrarPrograma(int codigo);
    // ==== END START-UP AND STOP ====

    // ==== BEGIN COMANDAS AND TURNSTILE (sale/screen/FrmPrincipalComanda.cpp) ====
    // F6 (Comanda1, lblComandaC): the comanda selection; the pre-sale it
    // hands back (one comanda's own, or the one the comandas were joined
    // into) goes through the pre-sale import and is flagged as a comanda. A
    // failure of that step resets the screen.
    void abrirVendaComanda();
    // Shows TFrmVendaComanda modally (FrmVendaComanda meanwhile) and frees
    // it; the number it handed back as text ("0": nothing).
    QString mostrarSelecaoComandas();
    // The dialog's hand-over: the number in edtPrevendaC and the pre-sale
    // import (0: the focus goes to the product code).
    void carregarPrevendaDaComanda(int nrOrcamento);
    // Ctrl+F12 after the permission check: asks a comanda number and writes
    // its release file ("Saída liberada."); without a folder it only says
    // there is no turnstile. 0, a non-number or Cancel release nothing.
    void desbloquearcomanda();
    // After a stored sale: the release files of the comandas the store
    // finished. A failure is told and never undoes the sale.
    void liberarComandasDaVendaNaCatraca();
    // Ctrl+F11 of both tabs: the loaded-launches view (TFrmConsultaListas).
    void mostrarConteudoListas();
    // "Número do próximo pedido..." / "Número da próxima nota...": the next
    // launch number (Sequencial.nrPedidos + 1, 1 when empty), seven digits.
    void mostrarProximoPedido();
    // The customer's nickname (company contact or person's birthplace field).
    QString getApelidoCliente(const QString& codigo);
    // ==== END COMANDAS AND TURNSTILE ====

    // ==== BEGIN MIRROR FILES (sale/screen/FrmPrincipalEspelho.cpp) ====
    // The mirror files of the sale in progress, EspelhoKE.txt (one line per
    // item) and EspelhoKEDest.txt (the recipient, then one line per loaded
    // pre-sale), kept in the current folder so that an unfinished sale
    // survives a crash; and temp_NF.txt, the NF-e saved on this computer, in
    // the installation folder. Line format: sale/store/EspelhoVenda.h.

    // With an item: appends its line to EspelhoKE.txt (creating the file).
    // Without one (after a cancellation or change): rewrites the file from
    // listaDeItensNF, numbered 1, 2, ... Nothing while the mirror is being
    // replayed or for a launch without financial effect. Failures are thrown.
    void gravarEspelhoVenda(const TItemNF* item = nullptr);
    // The item editor wrote to the line (at once or on [F2]): the line is
    // mirrored with what the editor writes from now on, and the item file
    // rewritten now. A failure is told; the sale goes on.
    void espelharItemEditado(int numeroItem);
    // A line re-entered from the mirror takes what the editor had written
    // (and stays a line the editor changed); its row shows the CFOP.
    void restaurarEdicaoDoItem(TItemNF& item, const struct TEdicaoItemEspelho& edicao);
    // Rewrites EspelhoKEDest.txt: the recipient line, then the loaded
    // pre-sales. Nothing while replaying, for a launch without financial
    // effect, or for a service note on the NF-e tab. Failures are thrown.
    void preencherEspelhoNFDestinatario();
    // The payment screen's percentage on the items (a surcharge when
    // negative, closed to `acrescimo`): TDescontoDocumento::
    // aplicarDoPagamento; kept in percentualDoPagamentoNosItens.
    void aplicarPercentualDoPagamento(Currency percentual, Currency acrescimo = Currency());
    // The payment screen closed without a sale: the percentage it left on
    // the items goes to the sale's copy on disk (a failure to write it is
    // told; the sale goes on).
    void guardarPercentualDoPagamento();
    // Login: replays the mirror files when both exist (see the .cpp). An
    // item line whose numbers cannot be read is left out; a failing step
    // stops the replay after the lines already restored; either way the files
    // are set aside (separarEspelhoDaRestauracao). A sale the mark says was
    // stored is discarded instead (descartarEspelhoDeVendaGravada).
    void restaurarVendaPendente();
    // Deletes EspelhoKE.txt, then EspelhoKEDest.txt, then the mark
    // EspelhoKEGravado.txt, when they exist: a stop half-way leaves the mark.
    void apagarEspelhos();
    // Right before the store commits: writes the mark EspelhoKEGravado.txt
    // naming the launch (number, status, customer, till, business date,
    // value). Throws on failure (the store then rolls back and the sale
    // stays restorable). The mark stays while the COMMIT is in doubt.
    void marcarEspelhoComoGravado(const TLancamentoReservado& lancamento);
    void gravarMarcaDaVenda(const TMarcaVendaGravada& marca);
    // The login's look at the mark, settled as a COMMIT left unanswered is
    // (confirmarLancamento, which waits for a store of that launch still in
    // progress): stored → the program stopped before its mirror files went;
    // they are discarded with a line in the event log, answer True. Not
    // stored (or a mark that cannot be read) → the mark goes, the operator is
    // told, answer False (the sale is restored). The database cannot tell →
    // the launch stays in doubt (lancamentoEmDuvidaDoLogin), the files stay,
    // the operator is told, answer True (nothing restored).
    bool descartarEspelhoDeVendaGravada();
    // The launch the login found in doubt; settled by F2.
    std::optional<TLancamentoReservado> lancamentoEmDuvidaDoLogin;
    // The restore could not set the old mirror files aside: why. While set,
    // no new item enters (two sales would mix in the files); each attempt
    // tries to set them aside again.
    QString espelhoPorSeparar;
    // Before a new item: false (told) while the mirror files of an earlier
    // sale cannot be set aside or a launch is in doubt.
    bool espelhoAceitaNovoItem();
    // A restore that did not bring everything back (a line left out, a step
    // that stopped it, a mirror of the NF-e tab): the files are set aside
    // under a dated name, written again from what is on screen, and the
    // operator is told which item lines came back and which did not.
    void separarEspelhoDaRestauracao(const struct TResultadoReplay& resultado);
    // "Salvar NF-e" of the NF-e tab: writes temp_NF.txt through a temporary
    // file renamed over the old one, so a failure keeps the previous note.
    void salvarNFeLocal();

    // The full paths of the files.
    static QString caminhoEspelhoItens();
    static QString caminhoEspelhoDestinatario();
    static QString caminhoEspelhoGravado();
    static QString caminhoNFeLocal();

    // True only while restaurarVendaPendente replays the mirror: the items it
    // re-enters are already in the file. (existeVendaPendente stays True until
    // the reset, but items added after the restore are mirrored.)
    bool replayDoEspelhoEmCurso = false;
    // True while an order being imported brings its lines: the mirror takes
    // the order and its lines, marked, only once the import is done (a stop
    // in the middle leaves the sale as before the import).
    bool pedidoEmImportacao = false;
    // While the replay re-enters an item: the batches its mirror line held,
    // attached by setDadosItem in place of the batch form (null, or empty
    // for a line written without batches: the form as at entry).
    const QList<TLoteEspelho>* lotesDoItemRestaurado = nullptr;
    // The recipient form and the replay's steps (sale/store/EspelhoVenda.h). Not
    // owned; null: the screen's own steps (item entry, recipient look-up).
    class ITelaEspelho* telaEspelho = nullptr;
    // EspelhoKE.txt kept open between the lines of a sale.
    std::shared_ptr<class TArquivoDeLinhas> espelhoDosItens_;
    // The item numbers of the lines the item editor changed (their mirror
    // lines carry its fields); emptied with the sale's lists.
    QSet<int> itensEditados_;
    // The sale's mark as this screen last wrote it (before the counter, so
    // that the commit seldom writes it again).
    std::shared_ptr<class TMarcaNoDisco> marcaNoDisco_;
    // The kit and wholesale lines (linhasEspelhoKitsETabela) as the recipient
    // file last got them: an item line written with others rewrites it.
    QStringList kitsETabelaNoEspelho_;
    // The recipient's own table as a restore takes it without a table line
    // (code, retail): read again with each whole recipient file.
    std::optional<std::pair<QString, bool>> tabelaDoClienteNoEspelho_;
    // The payment discount's line (the percentage and the release waiting
    // for the sale's number) as the recipient file last got it; empty: none.
    QString descontoNoEspelho_;
    QString linhaDoDescontoDoEspelho() const;
    QStringList linhasKitsETabelaDoEspelho(bool lerCliente);
    // ==== END MIRROR FILES ====

    // ==== BEGIN RECIPIENT (customers/ and sale/screen/FrmPrincipalDestinatario.cpp) ====
    // The recipient of the current document (Principal.dest). On the sale tab
    // (isNFC) it is asked for by the NFC-e identification TFrmNotaCidada.

    // Builds the recipient from the person: nullptr when one already exists
    // or the person is missing. The caller stores it in `dest`. On the NF-e
    // tab a customer exempt from ICMS ticks "Isentar de ICMS".
    std::unique_ptr<TDestinatario2G> getDestinatario(int codigoDestinatario, const QString& cpfCnpj,
                                                     const QString& destinatario, const QString& codigoVendedor,
                                                     const QString& observacao);
    // Loads a person into the NF-e tab's recipient form (created when
    // missing): false when a person is already shown, when the person is
    // missing or an inactive supplier on a return to suppliers (each told),
    // or when a field could not be read. With the form filled whole and no
    // recipient yet, the recipient is built; the mirror is rewritten.
    bool getDadosPessoaNFE(int codigoPessoa, int codigoVendedor);
    // Opens the recipient identification of the tab in front: on the sale tab
    // the NFC-e form, blank (codigoCliente -1: the default consumer) or filled
    // with the customer. True only when it was filled with a customer that
    // exists and shown; false when that customer was not found (the caller
    // then drops the load) and in every other case.
    bool subirTelaDestinatario(int codigoCliente, int codigoVendedor, Currency taxaEntrega);
    // The NF-e tab's recipient form (TFrmDestinatario), configured and shown
    // modally: true when it still exists after it closed (a recipient was
    // chosen). The seller and a delivery fee are put on it first.
    bool selecionarDestinatario(int codigoDestinatario, const QString& nome, const QString& CPF_CNPJ,
                                int codigoVendedor, Currency taxaEntrega);
    // Shows the recipient form (configured first when asked), then: the
    // reset its exit asked for, the form discarded without a recipient, the
    // CST list rebuilt for a return to suppliers. True when it stays.
    bool abrirFormularioDestinatario(bool configurar = true);
    void IniciarNFe1Click();
    // Whether a recipient is already chosen. On the sale tab only while the
    // subtotal is zero, with the warning "Já existe um cliente selecionado
    // para NFC-e !..."; on the NF-e tab whenever `dest` exists.
    bool jaExistenciaDestinatarioSelecionado();
    // The typed CPF (11 digits) or CNPJ (14 digits) with valid check digits.
    static bool ValidaCpfCnpj(const QString& texto);
    // The customer's name, CPF/CNPJ and address line for the NFC-e form;
    // false when the person is not a customer or the out-of-state rule
    // refuses it. Sets precoDeVarejo from the customer's wholesale flag.
    bool buscarDadosClienteNFCe(int codigoCliente, QString& nome, QString& cpfCnpj, QString& endereco);
    // Cliente.cdPessoa_1 (the customer's default seller), 0 without a row.
    int retornarVendedorDoCliente(int codigoCliente);
    // The name of the customer's type (TpCliente.nmTipo), empty without one.
    QString retornarTipoCliente(int codigoCliente);

    // The NF-e tab holds a note restored from a distribution XML: the
    // recipient's name gets no code prefix and the mirror file is kept.
    bool notaImportadaDoXml = false;

    // The NF-e tab's small routines the recipient form calls
    // (sale/screen/FrmPrincipalDestinatarioNFe.cpp).
    // Enables the options panel and its boxes (CkbDtSaida, CkbDuplicata,
    // ckbHabilitarCampoIPI, CkbFatura) exactly when `habilitar`.
    void habilitaPainel(bool habilitar);
    // The price and unit fields for the nature: 1 and 9 open the price, 2
    // the unit; others open the price only under liberarPrecoVenda.
    void configurarTelaDevolucao(int tipo);
    // The CST (3 characters) or CSOSN (4, Simples Nacional) list of cbxCST.
    void montarComboCST_CSOSN();
    // "0,00" in the document totals and "Tipo de Frete" on the freight label.
    void limpaTotaisNFE();
    // Which total edits "Editar" opens (the nature read from the form).
    void liberarEdicaoTotaisNFE();
    // The label of the NF-e tab's freight value.
    QLabel* lbl30() const;
    // ==== END RECIPIENT ====

    // ==== BEGIN PRODUCT LOOK-UP AND SEARCH (sale/screen/FrmPrincipalConsulta.cpp) ====
    // The product look-up of item entry (QZT_Consultar_Produto_Emissor) on
    // DModulo->Conexao, created on first use; its current row is the product
    // of the entry in progress (sale/items/ConsultaProduto.h).
    class TConsultaProduto& ADOSPQryProduto();
    // The look-up: the product code found, or '' after "Produto não encontrado!".
    QString selecionarProduto(const QString& codigoProcura, const QString& tipoItem, int pesquisarPor,
                              const QString& ativos);
    // '*' in a code field: the product search (TFrmConsultaProduto), modal,
    // Enter as Tab off around it; a failure to create or show it is swallowed.
    void abrirConsultaProduto();
    std::shared_ptr<class TConsultaProduto> consultaProduto_;
    // ==== END PRODUCT LOOK-UP AND SEARCH ====

    // ==== BEGIN QUANTITY, SCALE AND BATCHES (sale/screen/FrmPrincipalLotes.cpp) ====
    // The quantity and scale dialog for the next line ('+' in the sale tab's
    // code field, 'x', 'X' or '+' in the NF-e tab's quantity field): opens
    // the scale port when a scale is configured, shows TFrmQuantidade
    // modally (held in the global FrmQuantidade meanwhile), frees it and
    // closes the port (also when showing it failed: the failure is dropped);
    // on the sale tab the code field is then emptied and selected. Enter as
    // Tab is off while the dialog is open and on again afterwards. The
    // caller only swallows the key.
    void abrirTelaQuantidade();

    // Whether the item's batches are chosen: not on the NF-e tab with the
    // nature "Complementar" or "Nota de Serviços"; not when chkLoteValidade
    // is unticked or the item (by its number) is not goods; otherwise when
    // the product has IteLote rows and does not hide its batches.
    bool existeLoteParaEsteProduto(const QString& codigoProduto, int indiceDoItemNaGrid);
    // Attaches the batch handed in with the item (see TLotesDoItem::
    // adicionarLoteInformado). Always false.
    bool adicionarLoteInformado(int indiceDoItemNaGrid, const QString& nrLote);
    // The batch selection form for the item, on the sale tab only (the NF-e
    // tab: nothing). The texts are shown as given; quantity and unit price
    // are read with the decimal comma.
    void subirTelaLoteValidade(const QString& codigoProduto, const QString& descricao, const QString& unidade,
                               const QString& quantidade, const QString& precoUnitario,
                               const QString& indiceDoItemNaGrid);
    // The unit-price calculator of the NF-e tab's price field ('*' on
    // installation TRIMBOZEN): shown modally and freed.
    void abrirCalculoPrecoUnitario();
    // ==== END QUANTITY, SCALE AND BATCHES ====

    // ==== BEGIN TOTALS AND COMMISSIONS (sale/screen/FrmPrincipalTotais.cpp) ====
    // The document totals of the sale (totaisNF), rebuilt from listaDeItensNF
    // by TTotaisNF (fiscal/TotaisNF.h, where each sum is described) on the
    // item chain's context. No database access, linear in the items.

    // Rebuilds totaisNF (a negative percentage counts as 0) and shows it: the
    // NF-e tab's total fields when that tab is the active page, otherwise
    // edtSubTotalC ("R$ " and the total). Nothing without an item list, nor
    // on an NF-e of nature "Complementar" that is no value complement.
    void calcularTotaisNF(double pDesconto);
    // The per-item sums.
    Currency getValorTotalProdutos();
    Currency getValorProdutosPodemTerDesconto();
    Currency getValorProdutosNaoPodemTerDesconto();
    Currency getValorItensForaDaPrevenda();
    Currency getValorDescontoItens(const TLista<TItemNF>* itens);
    Currency getBcIcmsFrete();
    Currency getValorIcmsFrete();
    Currency getBcIcmsSeguro();
    Currency getValorIcmsSeguro();
    Currency getBcIcmsOutrasDespesas();
    Currency getValorIcmsOutrasDespesas();
    Currency getValorIcmsProdutos();
    // These two recompute each item's ICMS-ST base and value first.
    Currency getBcIcmsSTProdutos();
    Currency getValorIcmsSTProdutos();
    Currency getValorIpiProdutos();
    Currency getValorPisProdutos();
    Currency getValorPisSTProdutos();
    Currency getValorCofinsProdutos();
    Currency getValorCofinsSTProdutos();
    Currency getBcIssqnServicos();
    Currency getValorIssqnServicos();
    Currency getValorIR();
    Currency getValorCSLL();
    Currency getValorINSS();
    Currency getValorIcmsDesonerado();
    double calcularPesoBrutoTotal();
    double calcularPesoLiquidoTotal();
    // The document total from totaisNF; also writes totaisNF._vDesconto.
    // 0 without totals.
    Currency getValorTotalNF();
    // totaisNF._vTotalTributos.
    void calcularTotalTributos();

    // The commission of the sale, setting each item's _valorComissao (see
    // TTotaisNF::calcularComissaoItens). Reads the group rates.
    Currency calcularComissaoItens();
    // Grupo.vlComissao of the group; 0 without the group.
    double getComissaoGrupo(int codigoGrupo);
    // Asks the operator for a commission rate ("Solicitação da alíquota de
    // comissão", "Produto: " + produto, aliquota proposed): the answer
    // formatted "0.00" (0 when it is no number); "0,00" on any failure.
    QString solicitarAliquotaComissao(const QString& aliquota, const QString& produto);

    // ---- small routines of the closing road (sale/store/RotinasVenda.h) ------------------

    // The number the next stored sale will take (and, for a panel issuer of
    // emissoresSequenciaPainel, sequenciaPainel): with pre-sales loaded the
    // first one's number. Without
    // a query it only reads Sequencial: no lock, nothing advanced, and a
    // failure gives an empty text. With the store's query inside its
    // transaction the counters are read under the write lock held to the
    // commit, and a failure goes on to the store.
    QString getNumeroNotaFiscal();
    QString getNumeroNotaFiscal(db::Query& qry);
    // The customer's due-day settings: vNrDias, vnrdias2, vTpVencimento.
    void PegaVencimento(int cdPessoa);
    // The numbers of the loaded orders ("pedido", "os") or pre-sales
    // ("prevenda", "prevendaOS"), right-trimmed, for the caller to bind one
    // by one; empty for any other kind.
    QStringList retornarListaDeNumeros(const QString& tipo) const;

    // ---- loyalty programme (sale/screen/Fidelidade.h) -----------------------------------
    // The loyalty step after the recipient is confirmed, the value text of a
    // prize product and the receipt's loyalty line.
    void fidelidadeCliente();
    QString getValorProdutoFidelizado();
    QString mensagemProgFidelizacao();
    // ==== END TOTALS AND COMMISSIONS ====

    // ==== BEGIN ITEM ENTRY, CHANGES, KEYS, RESET, CANCELLATION (sale/screen/FrmPrincipal*.cpp) ====
    // ---- keys: the two popup menus (sale/screen/FrmPrincipalTeclas.cpp) -------------------------
    // The function keys are the shortcuts of the menus' items. The sale tab's
    // controls answer with PopupMenuNFC; the NF-e tab and the form with
    // PopupMenuNFe, whose keys that the sale menu lacks (F10, F11, Ctrl+F3)
    // also reach it from the sale tab.
    QMenu* PopupMenuNFC = nullptr;
    QAction* Confirmar1 = nullptr;                   // F2
    QAction* ExcluirItem1 = nullptr;                 // F3
    QAction* Cancelar1 = nullptr;                    // F4
    QAction* Prvenda1 = nullptr;                     // F5
    QAction* Comanda1 = nullptr;                     // F6
    QAction* Abrirgavetadodinheiro2 = nullptr;       // F7
    QAction* Menu1 = nullptr;                        // F9
    QAction* DesbloquearComandacatraca1 = nullptr;   // Ctrl+F12
    QAction* Alterarovalorunitriodoitem1 = nullptr;  // Ctrl+F10
    QAction* Consultartipodeartigogrupo1 = nullptr;  // Ctrl+T
    QAction* Lanamentosselecionados1 = nullptr;      // Ctrl+F11
    QAction* MiOcultarDescontoPrevenda = nullptr;
    QAction* a1 = nullptr;
    QAction* Sair1 = nullptr;                        // F12

    QMenu* PopupMenuNFe = nullptr;
    QAction* Confirmar2 = nullptr;                   // F2
    QAction* ExcluirItem2 = nullptr;                 // F3
    QAction* Cancelar2 = nullptr;                    // F4
    QAction* IniciarNFe1 = nullptr;                  // F5
    QAction* Abrirgavetadodinheiro1 = nullptr;       // F7
    QAction* Menu2 = nullptr;                        // F9
    QAction* NFe1 = nullptr;                         // F10: swallowed
    QAction* Concatenartextoservio1 = nullptr;       // F11, disabled
    QAction* Descontoemvalor1 = nullptr;             // Ctrl+F3
    QAction* Lanamentosselecionados2 = nullptr;      // Ctrl+F11
    QAction* HabilitarfunocomprasNet1 = nullptr;
    QAction* GerenciardescontoICMSCSTx201 = nullptr;
    QAction* SalvarNFe1 = nullptr;
    QAction* AlterartodososCFOPdositensdaNFCe2 = nullptr;
    QAction* Nmerodaprximanota1 = nullptr;
    QAction* Sair2 = nullptr;                        // F12

    void Confirmar1Click();
    void ExcluirItem1Click();
    void Cancelar1Click();
    void Prvenda1Click();
    void Comanda1Click();
    void Abrirgavetadodinheiro2Click();
    void Menu1Click();
    void DesbloquearComandacatraca1Click();
    void Alterarovalorunitriodoitem1Click();
    void Consultartipodeartigogrupo1Click();
    void Lanamentosselecionados1Click();
    void MiOcultarDescontoPrevendaClick();
    void a1Click();
    void Sair1Click();
    void Confirmar2Click();
    void ExcluirItem2Click();
    void Cancelar2Click();
    void Abrirgavetadodinheiro1Click();
    void Menu2Click();
    void Concatenartextoservio1Click();
    void Descontoemvalor1Click();
    void Lanamentosselecionados2Click();
    void HabilitarfunocomprasNet1Click();
    void GerenciardescontoICMSCSTx201Click();
    void SalvarNFe1Click();
    void AlterartodososCFOPdositensdaNFCe2Click();
    void Nmerodaprximanota1Click();
    void Sair2Click();

    // F9 of the sale tab: abrirOutrasOpcoes.
    void abrirMenuVenda();
    // "Outras opções" (not in this version: the notice; always false).
    bool abrirOutrasOpcoes();
    // The group totals of the items ("Consulta grupo dos produtos vendidos").
    void abrirConsultaGrupo();
    // Before the first item: the pre-sale import shows the discounts given
    // in the pre-sale; after it, the warning and nothing changes.
    void exibirDescontoPrevenda();
    // The tab guard (the page control's change): a document in progress
    // keeps its tab.
    void pgcNFCChange(int indice);
    // The label buttons' clicks (the mouse twins of the keys).
    void lblCancelarCClick();
    void lblCancelarEClick();
    void lblExcluirItemEClick();

    // ---- item entry (sale/screen/FrmPrincipalItens.cpp) -----------------------------------------
    // The code fields' handlers. Key is the typed character (Enter 13, Esc
    // 27); a key the field must not take comes back as QChar().
    void edtCodigoCEnter();
    void edtCodigoCExit();
    void edtCodigoCKeyPress(QChar& Key);
    void EdtCodigoKeyPress(QChar& Key);
    // Adds (sale tab) or prepares (NF-e tab) the item for a typed or scanned
    // code: bar code, product code, internal reference or scale label. False
    // when refused (the operator was told).
    bool adicionarItemPeloCodigo(const QString& codigo, const QString& tiposItem, bool itemFidelidade);
    // Adds a line: grid row, TItemNF, batch, delivery place and display.
    // False when a check or the item construction refused it; a refused
    // construction leaves no grid row behind, totals and mirror as they were,
    // and tells the operator why.
    bool setDadosItem(const QString& codigoProduto, const QString& descricao, const QString& unidade,
                      const QString& quantidade, const QString& precoUnitario, const QString& cstIcms,
                      const QString& NCM, const QString& CFOP, const QString& lote, const QString& quantidadeQUPA,
                      bool itemDePrevenda, const QString& numeroItemPedido, bool itemComDesconto,
                      Currency valorDescontoItem, const QString& localEntrega);
    // Writes a row into the items grid of the active document and returns
    // its index (the item number). On the sale tab with a printer model
    // "ECF..." the total shown is truncated to two decimals.
    int preencherGridDosProdutos(const QString& codigoProduto, const QString& descricao, const QString& unidade,
                                 const QString& quantidade, const QString& precoUnitario, const QString& CFOP);
    // Clears the NF-e tab's item fields after a line was added there.
    void limparCamposItemNFe();
    // The line total the grid shows for a quantity and a price text.
    QString textoTotalDaLinha(const QString& quantidade, const QString& preco) const;
    // The grid's text of a line's value (valorDaLinha; the fiscal printer's
    // cut to two decimals on a till that prints on one).
    QString textoValorDaLinha(const TItemNF& item) const;
    // Only while the NF-e tab is the active page and its code field is
    // enabled: selects its text when asked and gives it the focus.
    void colocarFocoNoCodigoNFE(bool comSelectAll);

    // The item chain's view of this sale: settings, the sale, the NF-e tab's
    // options (read from the screen at each call), tax tables and screen.
    TContextoItem& contextoItem();

    // ---- item changes and deletion ----------------------------------------------------
    // Lowers the unit price of a sale-tab line (Ctrl+F10 after the guards).
    // A zero or unreadable price, or one not below the current, is ignored;
    // a negative one is refused with a message.
    bool alterarPrecoUnitarioNFCe();
    void excluirItemNFCe();
    void excluirItemNFe();
    // Asks the item number and cancels the line.
    void perguntarQualItemExcluir();
    // Cancels the sale-tab line numbered n (grid marks, totals, mirror, log).
    bool cancelarItem(int numeroItem);
    // Takes the live line numbered n out of the sale-tab sale: the list, the
    // grid marks and the totals (no question, no mirror, no log: also the
    // restore's, for a line cancelled before the stop).
    void retirarLinhaDaVenda(int numeroItem);
    void perguntarUsoPrecoCusto();
    void perguntarAtualizarCustoProduto();
    bool isFornecedor(const QString& codigoPessoa);

    // ---- screen reset (sale/screen/FrmPrincipalCancelamento.cpp) --------------------------------
    // tela 1 the sale tab, 2 the NF-e tab. After the question every step
    // runs; a failing step is reported and the reset goes on, so the screen
    // always ends idle.
    void cancelarTela(int tela, bool fazerPergunta, bool NfcCanceladaNaTela);
    void limparListas();
    bool listaDeItensEstaVazia() const;
    bool listaDePrevendaEstaVazia() const;
    bool listaDePedidosEstaVazia() const;
    bool listaDeCuponsEstaVazia() const;

    // ---- sale cancellation ----------------------------------------------------------
    // F4.
    void cancelarVenda();
    // Opens the liberation-password screen for a purpose (0, 1, 3, 5, 7, 11;
    // see TFrmCancelamentoVenda); with no items the screen is reset instead.
    void subirTelaSenhaParaLibercao(int proposito);
    // Returns the comandas of an abandoned comanda sale to their open state
    // (own transaction; failures rolled back silently).
    void CancelaVendaCartaoComanda(int nrOrcamento);
    // The launch creates no receivables.
    bool lancamentoSemFinanceiro() const;
    // The sale is left out of the mirror files (vendaForaDoEspelho).
    bool vendaForaDoEspelho() const;
    // What decides both.
    struct TSituacaoFinanceiro situacaoFinanceiro() const;
    // Frees a pre-sale for the other stations (n > 0; not when it was
    // printed; only where the row holds this till's mark); own transaction. A failure is rolled back and thrown
    // (Excecao naming the pre-sale) for the caller to tell.
    void DesbloqueiaAlteracaoPreVenda(int nrOrcamento);
    // The marks this till set: the row records this till as their owner
    // (donoDasMarcas, ImportacaoPrevenda), and a file beside the mirror
    // (MarcasPrevenda) names them, a hint of where to look. Only a mark the
    // row holds as this till's is freed (liberarMarcaPropria: a failure keeps
    // the name and throws like DesbloqueiaAlteracaoPreVenda; any other mark is
    // left alone, whoever set it, and its name goes from the file).
    static QString caminhoMarcasPrevenda();
    // `criar`: the folder's id is made when it has none (to set a mark).
    TDonoDaMarca donoDasMarcas(bool criar = true) const;
    // The marks the file names and those the database holds as this till's.
    QList<int> marcasDesteCaixa();
    void registrarMarcaPropria(int nrOrcamento);
    void liberarMarcaPropria(int nrOrcamento);
    // A comanda merge this till committed, named in the same file until its
    // pre-sale is sold or the merge undone.
    void registrarJuncaoPropria(int nrOrcamento);
    QString juncaoEmCurso_;   // the key line of the merge on its way (registry)
    void esquecerJuncaoPropria(int nrOrcamento);
    // At the login, after the replay: every named mark no pre-sale on screen
    // holds (a stop before the identification, a replay refused) is freed,
    // and every named merge whose pre-sale is not on screen and never reached
    // a sale is undone (its comandas open again on their tables).
    void liberarMarcasDeixadas();
    // What the liberation-password screen reads and does on this screen.
    IContextoLiberacao& contextoLiberacao();
    // ==== END ITEM ENTRY, CHANGES, KEYS, RESET, CANCELLATION ====

    // ==== BEGIN CLOSING ROAD (sale/screen/FrmPrincipalFechamento.cpp) ====
    // F2 of the sale tab (Confirmar1, LblConfirmarC): seller confirmation on
    // some installations, the loyalty prize, the customer's discounts, the
    // payment screen and, once the payment is confirmed, the finalisation.
    // Nothing without items or recipient. A sale already stored is not
    // stored again: the screen is reset instead.
    void confirmarVendaNFCe();
    // F2 of the NF-e tab (Confirmar2, lblConfirmarE): the complementary-note
    // check, the document discount over the items, then the payment screen,
    // or the finalisation at once for a launch without receivables.
    void confirmarNFe();
    // Checks the recipient, the loaded pre-sales and the totals, stores the
    // sale (once), prints the order receipt, offers the duplicatas and resets
    // the screen. A failure after the commit is reported as such and never
    // undoes nor repeats the store. The argument has no effect; the result is
    // false only when a check refused the sale.
    bool iniciarfinalizacaoNFE(bool enviarDanfPorEmail);
    // The customer's own discount percentage (installations whose person
    // e-mail holds it), when no document discount is in force.
    void aplicarDescontoCadastroCliente();
    // The customer's cash discount (Cliente.vldescVista) when vDescontoCliente
    // is on and no document discount is in force.
    void aplicarDescontoAVistaCliente();
    // The store of the sale on screen: created by its first store, dropped by
    // the screen reset; its `gravada` says the sale is already committed.
    std::shared_ptr<class TGravacaoVenda> gravacaoVenda;
    bool vendaJaGravada() const;
    // A sale already stored is not stored again: tells the operator, resets
    // the screen and answers true.
    bool limparVendaJaGravada();
    // Before a sale that is not stored leaves the screen: the cards of its
    // payment charged at a terminal are undone there and the operator is told
    // how it went; false while one of them is still charged (the sale stays).
    bool desfazerCartoesDaVenda();
    // F2 while the last store's COMMIT is unanswered: settles that store
    // (finishing the sale when it was stored) and answers true.
    bool concluirGravacaoPendente();
    // The number of the launch whose COMMIT is in doubt (this program's last
    // store, or the login's mark); empty when none.
    QString numeroEmDuvida() const;
    // F4, the reset and new items while a launch is in doubt: the operator
    // is told «Não foi possível confirmar se o lançamento N foi gravado…»
    // and the answer is true (nothing happens).
    bool recusarComLancamentoEmDuvida();
    // While a launch is in doubt no input reaches the screen or the windows
    // it opens (platform/ui/PortaoDeEntrada.h), save F2 (the look-up), the
    // exit (F12, which keeps the mark) and message boxes.
    void instalarPortaoDeEntrada();
    // F2 while the login's launch is in doubt: settles it (stored → the
    // files go and the operator is told; not stored → the sale is restored;
    // still unknown → told again) and answers true.
    bool concluirDuvidaDoLogin();
    // Shows the payment screen for `valor` (re-used while the payment still
    // fits it) and finalises the sale once the payment is confirmed.
    void pagarEFinalizar(Currency valor);
    // The screen's records and shift values as the store reads them.
    void montarVendaParaGravar(struct TVendaParaGravar& venda);
    // ==== END CLOSING ROAD ====

    // ==== BEGIN DISCOUNTS (sale/screen/FrmPrincipalDescontos.cpp) ====
    // The document discount: a percentage (totaisNF._pDesconto) that lowers
    // the unit price of every item that may take a discount, checked against
    // the company's limit and permissions 613 / 615 (payment/RegraDesconto.h).
    // The arithmetic lives in sale/screen/Descontos.h.

    // The decimal filter of "Desconto %"; a digit marks the field as changed.
    void EdtDescontoKeyPress(QChar& Key);
    // Leaving "Desconto %": applies the typed percentage when it changed
    // (checked on a sale note, applied straight away otherwise).
    void EdtDescontoExit();
    // Checks and applies the percentage typed in EdtDesconto (the argument is
    // not used: the field is read).
    void verificarPossibilidadeDesconto(double valor = 0);
    // The check of a percentage (the value dialog's): granted or not, with
    // its event-log row written at once. Supervisor release when needed.
    bool verificarLimiteDesconto(double percentual);
    // The discount that makes the products total come to the net value N:
    // p := (P - N) / P x 100 applied to the items and the totals; when N is
    // below P, totaisNF._vDesconto := P - N.
    void aplicarDescontoPeloValorLiquido(Currency valorLiquido);
    // N for the typed percentage's path: EdtTotal less IPI, ICMS-ST, freight,
    // insurance and other expenses, plus the ICMS-agreement discount.
    Currency valorLiquidoDoTotalNF();
    // Ctrl+F3 of the NF-e tab ("Desconto em valor (alterar o total da
    // NF-e)..."): the guards, then the dialog TFormDescontoNF.
    void abrirDescontoEmValor();
    // The discount of the imported pre-sales: the percentage that makes the
    // document add up to what the pre-sales were worth.
    void calcularDescontoPrevendaPedido();
    // Puts the remainder between the document discount and the sum of the
    // item discounts onto the items (pre-sale import and the NF-e tab's F2).
    void ajustarDiferencaDescontoItens();
    // The unit price after the percentage off, on this screen's document.
    Currency retornarPrecoComDesconto(double percentual, Currency precoUnitario);
    // Whether the pre-sale's live items carry a discount.
    bool prevendaTemDescontoItens(int numeroPrevenda);
    // Connects EdtDesconto (decimal filter, typed digits, exit) and gives it
    // its length and hint. Called once when the form is built.
    void ligarEventosDesconto();
    // The events of EdtDesconto (owned by the form, see the destructor).
    QObject* eventosDesconto_ = nullptr;
    // ==== END DISCOUNTS ====

    // ==== BEGIN NF-E TAB ITEMS (sale/screen/FrmPrincipalNFe.cpp) ====
    // On the NF-e tab a code + Enter only fills the line's fields; the line
    // is added when its price field is left, or its quantity field when the
    // price is not typed (EdtPreco disabled), through adicionarItemNFe.

    // The CFOP gate of the NF-e tab: the work-order restriction, a CFOP typed
    // ("Selecione um CFOP válido para este item!" and the focus on EdtCFOP
    // otherwise), the quantity and price check, validarCFOP for the note's
    // direction and the recipient's state, then the kit handling or
    // setDadosItem with the line's fields (EdtDescricao, cbxCST, EdtCFOP and
    // the product's NCM). A line added clears the line's fields. False when
    // refused (the operator was told). Database errors go to the caller.
    bool adicionarItemNFe(const QString& codigoProduto, const QString& unidade, const QString& quantidade,
                          const QString& precoUnitario, bool itemFidelidade);

    // The events of EdtPreco and EdtQtd. Leaving the price field formats it
    // and offers the line to adicionarItemNFe; leaving the quantity field
    // formats it, applies the quantity price rule and, with the price field
    // disabled, offers the line as well. When the offer fails the field
    // becomes "0,000" and EdtCodigo takes the focus.
    void EdtPrecoExit();
    void EdtQtdExit();
    // Esc: back to EdtCodigo with its text selected. Price: '*' opens the
    // unit-price calculator on installation TRIMBOZEN. Quantity: 'x', 'X'
    // and '+' open the quantity and scale dialog. Other keys: decimal filter
    // (a key the field must not take comes back as QChar()).
    void EdtPrecoKeyPress(QChar& Key);
    void EdtQtdKeyPress(QChar& Key);
    // Connects the four handlers to EdtPreco and EdtQtd. Runs once; later
    // calls do nothing.
    void montarEventosAbaNFe();

    // Records a loaded pre-sale in listaDePrevendas: False (nothing changes)
    // when a pre-sale of that number is already loaded. The number is kept
    // with six digits (as typed under perfil.numeroPrevendaComoDigitado); the
    // value kept is valor - taxaEntrega. Under perfil.perguntarCfop5106
    // (FRUNGLEVOS and QUANDISE by default) the operator is asked whether CST 00 resale items
    // take 5106 (6106 to another state): alterarCfopQuandise follows the
    // answer, cleared otherwise. The recipient mirror is rewritten. A number
    // that is no integer throws Excecao before anything changes.
    bool registrarPrevendaCarregada(const QString& numeroPrevenda, int codigoCliente, const QString& codigoMesa,
                                    Currency taxaEntrega, const QString& tipoPrevenda, const QString& observacao,
                                    int formaDePagamento, Currency valor, int codigoVendedor);

    // The item's CFOP decisions on this screen's sale (fiscal/item/CfopItem.h).
    void definirCfopItem(const QString& cst, QString& cfop);
    void definirCfopDevolucaoCliente(const QString& cst, QString& cfop);
    void solicitarCfopItem(const QString& codigo, const QString& descricao, const QString& cst, QString& cfop);

    // The key and focus events of EdtPreco and EdtQtd (owned by the form).
    QObject* eventosAbaNFe_ = nullptr;
    // ==== END NF-E TAB ITEMS ====

    // ==== BEGIN NF-E TAB OPTIONS, CFOP AND TYPED TOTALS (sale/screen/FrmPrincipalOpcoesNFe.cpp) ====
    // The option boxes of pnlOpcao and their defaults (fiscal/OpcoesNFe.h),
    // the CFOP edit and the CST box of the item line, the change of every
    // item's CFOP, and the exits of the totals and weight edits with the
    // complement note and the weight spreading (fiscal/TotaisEditaveisNFe.h).

    // The boxes back to the installation's defaults; setting a box runs its
    // click handler when its state changes. Ends with the panel collapsed.
    void defaltCheckBox();
    // btnExpandir: collapses the options panel to 45 pixels or opens it.
    void btnExpandirClick();
    // True on the sale tab; on the NF-e tab with a recipient when the
    // recipient form's launch type is 2, 4 or 6 and its nature 0.
    bool isNotaDeVenda();
    // False on the sale tab and while the recipient form does not exist;
    // else True for the launch types 3, 5 and 6.
    bool aNotaIsServico();
    // The emission type the correction letter records: always 1 (normal
    // emission), by fiscal/ContingenciaNFCe.h.
    int getTpEmis() const;
    bool notaEletronicaFlexDocs() const { return true; }

    // The boxes' click handlers (connected to their state changes).
    void CkbDuplicataClick();
    void CkbEditarClick();
    void CkbGNREClick();
    void chkIssRetidoClick();
    void ckbHabilitarCampoIPIClick();
    void chkComprasNetClick();
    void ckbAgregarIpiIcmsClick();
    void CkbDtSaidaClick();
    void CkbEspecificacaoClick();
    void CkbFaturaClick();
    void ckIsencaoICMSClick();
    void chkLoteValidadeClick();
    void chkMaterialClick();

    // The CFOP edit: a customer return's default on entering, the warning
    // without a recipient on leaving, Esc and the digit filter.
    void EdtCFOPEnter();
    void EdtCFOPExit();
    void EdtCFOPKeyPress(QChar& Key);
    void cbxCSTEnter();
    // With a product code typed, a CST/CSOSN shorter than 3 characters is
    // refused and the box keeps the focus; mvaSTTemp goes back to 0.
    void cbxCSTExit();
    // "Alterar todos os CFOP dos itens da NF-e": asks a CFOP (digits only),
    // checks it, writes it into every item and grid row, and recomputes the
    // items' taxes and the totals (not while "Editar" is ticked).
    void alterarCfopDosItens();
    void gravarCfopNosItens(const QString& cfop);

    // Leaving a totals, rate or weight edit (see the .cpp).
    void sairCampoTotalNFe(QLineEdit* campo);
    // The complement note's single item and totals from the typed values.
    void calcularNotaComplementarImposto();
    // A typed gross (bruto) or net weight spread over the goods items.
    void distribuirPesoNosItens(bool bruto, Currency peso);
    // Captions, hints, first states and events of the tab's options and
    // edits. Runs once; later calls do nothing.
    void montarEventosOpcoesNFe();
    QObject* eventosOpcoesNFe_ = nullptr;
    // The items' taxes and the totals again (nothing without items).
    void recalcularItensETotaisNFe();
    // ==== END NF-E TAB OPTIONS, CFOP AND TYPED TOTALS ====

    // ==== BEGIN PRE-SALE, ORDER AND COUPON IMPORT (sale/screen/FrmPrincipalPrevenda.cpp) ====
    // F5 "Pré-venda": a number typed in edtPrevendaC (or "*" and the search
    // TConsulta_prevenca) turns a stored pre-sale or service order into the
    // sale; the search also hands orders and coupons to
    // carregarPedidoCupomFiscalSelecionado. The database side lives in
    // sale/imports/ImportacaoPrevenda.h.

    // F5: selects and focuses edtPrevendaC when it is enabled.
    void selecionarCampoPrevenda();
    // The pre-sale field's events: entering installs Enter as Tab and shows
    // the field's hint in lblHint; "*" opens the search, Enter loads, Esc
    // clears (but for the issuers of emissoresConsultaPrevendaEmTodas); every
    // key then passes the integer filter.
    void edtPrevendaCEnter();
    void edtPrevendaCKeyPress(QChar& Key);
    // Loads the number in edtPrevendaC (blanks removed); nothing or 0 sends
    // the focus to the code field; a text that is no number (lerNumeroDigitado)
    // is told with what was typed and stays in the field. False on any refusal
    // or failure.
    bool exitPrevenda();
    // The load of one pre-sale or service order (see the .cpp for its
    // steps). Where another till may hold the pre-sale (vPreVendaEmUso or
    // vConferencia) it is claimed once, atomically; elsewhere the plain mark
    // is set. Whatever mark this load set is released again by any later
    // refusal of the same load. `retomada`: the sale is taken up again after
    // a stop (the mirror), so the pre-sale is claimed again as this till's
    // own, never freed first.
    bool carregarPrevendaSelecionada(int numero, bool retomada = false);
    // The items of the loaded rows through the item road; false when the
    // pre-sale record does not stay (an item refused, a value of 0).
    bool carregarItensPrevenda(QTableWidget* grade, const QList<struct TLinhaOrcamento>& linhas, bool ordemServico);
    // A pre-sale row's price and discount flag as the load takes it, under
    // this screen's settings (precoDoItemDaPrevenda of sale/imports).
    struct TPrecoItemPrevenda precoDoItemDaPrevenda(const struct TLinhaOrcamento& l, bool ordemServico);
    // Guards of the load (each tells the operator when it answers True/False
    // as described in the .cpp).
    bool prevendaBloqueada(int numero);
    bool isComandaAberta(int numero);
    bool isOSnaoFinalizada(int numero);
    bool verificarEstoqueItensPrevenda(const QList<struct TLinhaOrcamento>& linhas);
    // The plain in-use mark (nothing on installations whose store leaves the
    // pre-sales as they were); a failure is swallowed. True when this call set
    // it (it was not set already).
    bool bloquearPrevendaEmUso(int numero);

    // An order, coupon, service order or other launch brought into the
    // document (kinds 0 coupon, 1 order, 2 launch of the nature, 3 service
    // order); on the sale tab a second order is matched against the
    // recipient's code. True when the launch was added.
    bool carregarPedidoCupomFiscalSelecionado(const QString& numero, int tipo, const QString& dataEmissao,
                                              int codigoPessoa);
    bool carregarItensPedidoCupom(QTableWidget* grade, const QList<struct TLinhaLancamento>& linhas, int tipo);

    // What the import reads from the NF-e tab's recipient form and hands back
    // to it; null until that form exists (sale/imports/ImportacaoPrevendaTela.h).
    class IDestinatarioImportacao* destinatarioImportacao = nullptr;
    // "*" in the pre-sale field: the search TConsulta_prevenca of kind
    // prevenda, modal (on all periods for consultaPrevendaEmTodas); the focus
    // comes back to edtPrevendaC when focoNoEditPreVenda asks for it.
    void abrirConsultaPrevenda();
    // The search form while it shows (null otherwise).
    class TConsulta_prevenca* consultaPrevendaAberta() const;
    // Set by the comanda selection while it shows: a comanda's pre-sale may
    // then be loaded.
    bool selecaoDeComandasAberta = false;

    // The pre-sale field's events (owned by the form).
    QObject* eventosPrevenda_ = nullptr;
    void montarEventosPrevenda();
    // ==== END PRE-SALE, ORDER AND COUPON IMPORT ====

    // ==== BEGIN SALE RECEIPTS (printing/ and sale/screen/FrmPrincipalRecibos.cpp) ====
    // The receipts of a stored sale (closing road): the 40-column order
    // receipt when the print command exists or the model is "ELGINI9"
    // (never for the profile BLARNUVEKS), then its exchange vouchers and
    // panel ticket; the order report when vImprimePedido is "S"; the payment
    // receipt when the payment asks for one. Never throws: the sale is
    // stored, so a failure is told as a receipt not printed.
    void imprimirPedido();
    // The day the sale on screen was stored, as the store read it from the
    // server (its launch's date): what its printouts say. A shift opened
    // the day before goes on past midnight, so the shift's date is only the
    // answer when no store has said it.
    QString diaDaVendaGravada() const;
    // The 40-column receipt and then the exchange vouchers and the panel
    // ticket; their printing failures are swallowed.
    void imprimirComprovante40Colunas();
    // The same, each failure handed to `falhou` (what did not print, why).
    void imprimirComprovante40Colunas(const std::function<void(const QString&, const std::exception&)>& falhou);
    // dsServico of the pre-sale item of this launch for the product code.
    QString buscarServicoOrcamento(const QString& codigoItem);
    // Sum of the items' quantities, each rounded to currency, "0.00".
    QString somarQuantidadeItens() const;
    QString montarCabecalhoComprovante();
    QString montarCabecalho40Colunas();
    bool verificarStatusImpressoraDaruma();
    // The cancellation receipt of the screen reset, with its port opening
    // and closing; failures swallowed.
    void imprimirCancelamentoTela();
    // The receipt printing of this screen (created on first use).
    class TImpressaoComprovantes& impressaoComprovantes();
    // Installs this screen's receipts as the cash-operation receipts
    // (IImpressaoCaixa) and the order receipt of a stored sale
    // (IImpressaoPedidoVenda); start-up calls it once the screen exists.
    void instalarComprovantes();
    std::shared_ptr<class TImpressaoComprovantes> impressaoComprovantes_;
    std::shared_ptr<class TComprovanteCaixa> comprovanteCaixa_;
    // The drawer step of the screen reset: on the sale tab, after a paid sale
    // (payment total above 0), with vGaveta "S" and a printer model set, the
    // drawer is pulsed ("DARUMA": status read first; any other model: port
    // opened, drawer, port closed). Failures swallowed.
    void abrirGavetaVendaPaga();
    // F7 of both tabs: the port opened, the drawer pulsed (nothing unless
    // vGaveta is "S"), the port closed. No question, no permission, no log;
    // a failure is shown in the default error box.
    void abrirGavetaDinheiro();
    // ==== END SALE RECEIPTS ====

    // ==== BEGIN CUSTOMER CREDIT (sale/screen/FrmPrincipalCredito.cpp) ====
    // The credit launches the customer-credit tender referenced (launch,
    // balance as text); an empty launch ends the list. Emptied by the reset.
    std::array<TCreditoReferenciado, MAXIMO_CREDITOS_REFERENCIADOS> creditosReferenciados{};
    // The amount to invoice the last check compared with the credit limit
    // and let through without a release; the store of a term sale compares
    // it again under the customer's lock. Emptied by the reset.
    std::optional<Currency> limiteDeCreditoConferido;
    // The limit and the open balance that check read (the store tells a
    // limit changed since on another till as such).
    Currency limiteDeCreditoVisto;
    Currency saldoDevedorVisto;
    // The customer's credit check of a term tender: true when the sale may go
    // on (free customer, or released by an authorised user in
    // TFrmLiberaVendas). A failure of the reads is told and answers false.
    bool usuarioSemRestrincoesFinanceiras(Currency valorAFaturar);
    // The payment screen's store-credit and cheque tenders: the check runs
    // when vTeste_do_Financeiro is "0", or "1" without pre-sales, with the
    // amount to invoice (_vTotalNF less what is paid at sight).
    bool verificarFinanceiro(Currency valorPagoAvista);
    // The settlement of the sale being stored (its values taken now).
    std::shared_ptr<class ILiquidacaoCredito> novaLiquidacaoCredito();
    std::shared_ptr<class ILiquidacaoCredito> liquidacaoCredito;
    // ==== END CUSTOMER CREDIT ====

    // ==== BEGIN NF-E ITEM EDITOR AND NOTE DIALOGS (sale/screen/FrmPrincipalDadosNFe.cpp) ====
    // A double click on an item row of sgProdutosC or sgProdutosE opens the
    // item editor (TfrmEditarItem) for that row's item; nothing on the title
    // row, the empty last row or a cancelled row. Saving is allowed only on
    // sgProdutosE for a return to suppliers, an import note or
    // perfil.editarItemNFe. The editor lives while it shows.
    void subirTelaEditarItem(QTableWidget* grid);
    void preencherFormEditarItemComItemSelecionado(QTableWidget* grid);
    // After the editor saved: the totals again (the tab's discount) and the
    // item's row redrawn; the item's taxes stay as they were typed.
    void aposSalvarItemEditado(int numeroItem);
    // "Importação" ticked: the tax fields open, unit prices take 7 decimals
    // and the import form shows; unticked: all back and the form freed.
    void chkImportacaoClick();
    // Shows the import form again while "Importação" is ticked.
    void btnExibirIIClick();
    // The new-vehicle form (kept for the sale).
    void BtBTnCarroClick();
    // F2 of the NF-e tab, hospital installations: the patient, doctor, health
    // plan and material date into `hospitalar` (see the .cpp for the kinds).
    void abrirDadosHospitalares();
    // F2 of the NF-e tab: the additional-data dialog; true when confirmed.
    // A failure is told to the operator and answers false.
    bool abrirDadosAdicionais();
    // The screen reset: frees the item editor and the import, vehicle and
    // additional-data forms.
    void liberarFormulariosDadosNFe();
    // Connects the grids' double clicks, "Importação", "Exibir II" and the
    // vehicle button. Runs once.
    void montarEventosDadosNFe();
    class TfrmEditarItem* frmEditarItem = nullptr;
    class TfrmDeclaracaoImportacao* frmDeclaracaoImportacao = nullptr;
    class TFormInfoCarro* FormInfoCarro = nullptr;
    class TFrmObs* FrmObs = nullptr;
    QObject* eventosDadosNFe_ = nullptr;
    // True from the ticking of "Importação" that saved vCasasPreco in
    // vCasasPreco_old to the unticking that gives it back.
    bool casasPrecoDaImportacaoSalvas_ = false;
    // ==== END NF-E ITEM EDITOR AND NOTE DIALOGS ====

protected:
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    // Removes every filter and connection that reads this window (the
    // destructor's first step).
    void desligarDaJanela();

private:
    void montarAbaVenda();
    void montarAbaNFe();
    void lerContabilista();

    // Private fields of the form.
    Currency impostosFederais;
    Currency& custoFixoVariavel;
    bool mostrarDescontoDadoNaPrevenda = false;
    bool notaComplementarDeValor = false;
    bool jaUsouDescontoFidelidade = false;
    bool salvarPrecoCustoNotaDeEntrada = false;
    double& mvaSTTemp;
    QString concatenaQuorvel;

    // The item chain and the liberation screen's view of the form, built on
    // first use (sale/screen/FrmPrincipalItens.cpp, sale/screen/FrmPrincipalCancelamento.cpp).
    class TelaItem;
    class ContextoLiberacao;
    void montarMenus();
    // The code fields' focus and key events (true: the key was consumed).
    bool tratarEventoDoCodigo(QObject* objeto, QEvent* evento);
    void montarContextoItem();
    TOpcoesDocumento opcoesDocumento_;
    std::unique_ptr<TTabelasFiscais> tabelasFiscais_;
    std::unique_ptr<TelaItem> telaItem_;
    std::unique_ptr<TContextoItem> contextoItem_;
    std::unique_ptr<ContextoLiberacao> contextoLiberacao_;
    // Reads the NF-e tab's fields and options into opcoesDocumento_.
    void lerOpcoesDocumento();
    // The lines of one read of a code (a kit's components) laid out in the
    // grid together, at the end, when the grid already shows its end.
    void comecarLinhasDeUmaLeitura();
    void terminarLinhasDeUmaLeitura() noexcept;
};

// The sale screen, created at start-up right after the data module.
extern TPrincipal* Principal;

// The till's cash operations as this shift makes them (the operator, the
// business date, the till, the shift and the status bar's user).
std::unique_ptr<TCaixaOperacoes> operacoesDoCaixa(TPrincipal& p);

// Runs the screen's restaurarVendaPendente for the shift start; answers
// whether a sale is pending afterwards. The start-up installs it with
// definirRestauracaoVenda.
class TRestauracaoVendaPrincipal : public IRestauracaoVenda {
public:
    explicit TRestauracaoVendaPrincipal(TPrincipal& principal) : principal_(principal) {}
    bool restaurarVendaInacabada() override;
    void terminarOperacaoDeCaixaPendente() override;

private:
    TPrincipal& principal_;
};
