#pragma once
#include <optional>
// What the item chain (construction, rules, CFOP, CST, taxes) works with,
// handed in by the sale screen so the chain runs and is tested without a
// window:
//   - the settings of the shift (TConfiguracoesPrincipal) and the
//     installation switches (PerfilInstalacao);
//   - the sale in progress (TDadosVenda: the recipient, the lists, the totals
//     and the per-sale flags), which the sale screen owns;
//   - the document options: the NF-e tab's tax fields and check boxes and
//     the recipient form's launch type and nature (TOpcoesDocumento);
//   - the product row in use (TLinhaProduto), positioned by the product
//     look-up;
//   - the tax tables (TTabelasFiscais) and the database connection;
//   - the screen (TTelaItem): the product look-up, the grid rows, the
//     totals, the mirror file, focus moves and field texts. Its default
//     answers do nothing, so a test without a screen passes a TTelaItem.

#include "core/Configuracoes.h"
#include "core/NotaEletronica.h"
#include "core/Objetos.h"
#include "core/PerfilInstalacao.h"
#include "platform/money/Currency.h"
#include "core/DOMPremio.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class TFormCFOP;
class TTabelasFiscais;

namespace db {
class Conexao;
class Query;
}

// --- the product row ------------------------------------------------------------

// One row of the product look-up, under the look-up's column names (see
// lerLinhaProduto for the columns of the Produto table behind them).
struct TLinhaProduto {
    int cdProduto = 0;
    QString nmProduto;
    QString dsprodutonota;
    QString dsUnidade;
    QString cdFabricante;          // bar code printed on the DANFE
    bool dsICMSCombatePobreza = false;
    int cdGrupo = 0;
    QString nmGrupo;
    QString cdControleFCI;
    QString cdANP;
    Currency precoCompra;
    double pesoBruto = 0;
    double pesoLiquido = 0;
    Currency nrCustofinal_v;
    Currency nrCustoAquisicao;
    QString dsespecificacao;
    QString NCM;                   // NCM as stored (the service list item of a service)
    int codigoNCM = 0;             // ClFiscal.cdCodigo
    QString dsflag;                // "C" goods, "S" service
    QString memoadic;              // additional text of the product
    QString MEMONCM;               // additional text of the NCM
    QString dsReferencia;
    QString cdCodigoDic;
    QString cdSimpro;
    // tax situation and rates
    QString cstICMS;
    QString FlagMVAST;
    double aliquotaICMS_ISSQN = 0;
    double reducaoICMS = 0;
    double DistRed = 0;
    double MVAST = 0;
    double MVASTRET = 0;
    QString cstPIS;
    double aliquotaPis = 0;
    double aliquotaCofins = 0;
    double AliqCredSN = 0;
    double nrIPI = 0;
    Currency IcmsDeCompra;
    QString dsStIPI;
    QString cdIPI;
    int ModalidadeDeterminacaoST = 4;
    // CFOP
    QString dsCFOPD;
    QString dsCFOPF;
    QString Fabricacao;            // "T" bought from third parties, "P" own production
    // prices and stock
    Currency vlPreco;
    Currency vlAtacado;
    double nrQtdAtacarejo = 0;
    QString tipoComposicao;        // "2" composite product (kit)
    double nrQtdReal = 0;
    // The product's promotion flag (ItePromocao.dsPromocao, empty without a
    // row), when the look-up read it with the row (not through SQL Server's
    // procedure).
    std::optional<QString> dsPromocao;
    // The unit's `fracionado` flag (1: it may not be sold in fractions; a
    // unit without a row: false), when the look-up read it with the row.
    std::optional<bool> unidadeNaoFraciona;
    // The CEST of the product's NCM (empty: none), likewise.
    std::optional<QString> cestNCM;
};

// The product row of the look-up for one product code, read from Produto and
// the tables it refers to; false when the code has no product. Database
// errors go to the caller.
bool lerLinhaProduto(db::Conexao& conexao, int cdProduto, TLinhaProduto& linha);
// The current row of a query that has the look-up's column names.
TLinhaProduto lerLinhaProduto(const db::Query& q);
// The current row of a query whose columns are sqlLinhaProduto's, read by
// their position (no look-up of names).
TLinhaProduto lerLinhaProdutoPorIndice(const db::Query& q);
// The product row's SELECT up to its WHERE (Produto P and the tables it
// refers to), with the dialect's markers; the caller adds "WHERE ...".
QString sqlLinhaProduto();
// sqlLinhaProduto in its two halves: the columns ("SELECT ... "), to which a
// query may add its own, and the tables ("FROM Produto P ... ").
QString sqlColunasLinhaProduto();
QString sqlTabelasLinhaProduto();

// A kit's component as the look-up brings it with the kit's composition: its
// quantity and value in one kit (retail and wholesale prices), and its
// product row, absent when the look-up would not find the component (not
// active, or of an item type not asked for). The row's nrQtdReal is the
// component's stock either way.
struct TComponenteKit {
    int codigo = 0;
    double nrQtd = 0;
    Currency vlItemVarejo;
    Currency vlItemAtacado;
    double nrQtdReal = 0;
    std::optional<TLinhaProduto> linha;
};

// --- the document ---------------------------------------------------------------

// The NF-e tab's fields and the recipient form's choices, as the screen holds
// them. Numeric fields keep the typed text (decimal comma): a text that is no
// number counts as 0 unless a rule says otherwise.
struct TOpcoesDocumento {
    bool isNFC = true;                  // sale tab (True) or NF-e tab
    // recipient form
    int tipoLancamento = 1;             // RgTipo: 0 F5 Cupom, 1 F6 Pedido, 2 F7 Natureza, 3 F8 Pedido (Serviços),
                                        // 4 F9 Pré-Venda/OS, 5 F11 Serviço, 6 F12 OS (Serviços)
    int natureza = 0;                   // CbxNatureza: 0 venda, 1 devolução de cliente, 2 devolução a fornecedor,
                                        // ... 7 transferência, 8 complementar, 9 entrada, 10 serviços, 11 ajuste
    int tipoFrete = 0;                  // RGFrete: 0 emitente, 1 destinatário, 2 terceiros, 3 sem frete
    // tax-field panel (EdtIcmsDevolucao enabled means open)
    bool painelImpostosAberto = false;
    QString cbxCST;                     // the text of the CST box
    bool cbxCSTHabilitado = false;
    bool cbxCSTSelecionado = false;     // an item of the list is selected
    QString EdtIcmsDevolucao = QStringLiteral("0,00");
    QString edtReducaoICMS = QStringLiteral("0,00");
    QString EdtIpi = QStringLiteral("0,00");
    QString edtImpostoImp = QStringLiteral("0,00");
    QString EdtVlFrete = QStringLiteral("0,00");
    QString edtvlSeguro = QStringLiteral("0,00");
    QString EdtOutrasDesp = QStringLiteral("0,00");
    QString EdtAliqIR = QStringLiteral("0,00");
    QString edtAliqCSLL = QStringLiteral("0,00");
    QString edtAliqINSS = QStringLiteral("0,00");
    QString EdtDesconto = QStringLiteral("0,00");
    QString EdtComissao = QStringLiteral("0,00");
    QString EdtCFOP;
    QString EdtQtd = QStringLiteral("0,00");
    QString EdtQtdNota = QStringLiteral("0");
    QString EdtCodigo;
    QString EdtCodigoNoDestinatario;
    QString EdtANVISA;
    QDateTime dtUsoMaterial;
    bool dtUsoMaterialVisivel = false;
    bool chkImportacao = false;
    bool chkComprasNet = false;
    bool chkCalcularST = false;
    bool chkAgregarFreteAoIPI = false;
    bool chkAgregarSeguroBcICMS = false;  // "Bc ICMS só itens"
    bool ckbAgregarIpiIcms = false;       // "Agregar IPI ao ICMS"
    bool CkbEditar = false;
    bool CkbGNREHabilitado = false;
    bool ckIsencaoICMS = false;
    bool CkbEspecificacao = false;
    bool chkBaixaEstoque = false;         // "Alterar Estoque"
    bool notaComplementarDeValor = false;
    // sale tab
    QString edtPrevendaC;
    QString edtPrecoC;
};

// The sale in progress: what the sale screen keeps per sale and the item
// chain reads and writes. The lists are absent until their first writer
// creates them (garantirLista) and are discarded by the screen reset.
struct TDadosVenda {
    TDadosVenda();
    ~TDadosVenda();
    TDadosVenda(const TDadosVenda&) = delete;
    TDadosVenda& operator=(const TDadosVenda&) = delete;

    std::unique_ptr<TDestinatario2G> dest;
    std::unique_ptr<TLista<TItemNF>> listaDeItensNF;
    std::unique_ptr<TLista<TItemNF>> listaDeItensCancelados;
    std::unique_ptr<TLista<TMensagemNCM>> listaDeMensagemNCM;
    std::unique_ptr<TLista<TCFOPItem>> listaDeCFOP;
    std::unique_ptr<TLista<TProdutoComposto>> listaDeProdutosCompostos;
    std::unique_ptr<TLista<TPrevenda>> listaDePrevendas;
    std::unique_ptr<TLista<TPedido>> listaDePedidos;
    std::unique_ptr<TLista<TCupomFiscal>> listaDeCupons;
    std::unique_ptr<TLista<TNotaReferenciada>> listaDeReferenciamento;
    std::unique_ptr<TLista<TDevCliente>> listaDeDevCliente;
    std::unique_ptr<TImpostosNF> totaisNF;
    // The per-item sums behind totaisNF, kept so that a line appended to the
    // sale adds itself to them instead of a walk over every line
    // (fiscal/TotaisNF.h).
    std::shared_ptr<struct TSomasMantidas> somasMantidas;
    // The CFOP selector, created on first use and kept until the screen reset.
    std::unique_ptr<TFormCFOP> formCFOP;

    std::unique_ptr<TPremio> premioFidelidade;  // the customer's loyalty prize
    bool agruparPedidos = false;
    bool precoDeVarejo = true;
    bool precoBrexuAtacado = false;
    bool isPrecoVenda = true;
    bool lancamentoDeOS = false;
    bool existeVendaPendente = false;
    // True only while the restore re-enters one line of the sale's mirror:
    // that line comes at the price it had (with the ICMS agreement, the
    // gross price already raised), not at a price of the catalogue.
    bool reentradaDoEspelho = false;
    bool alterarCfopQuandise = false;
    bool vCalcSub = false;          // the operator chose to charge ICMS-ST on this document
    double mvaSTTemp = 0;           // MVA typed for an AL customer with "Gerar a GNRE"
    TextoCurto<40> vTpCLIENTE;      // customer type of the recipient
    Currency custoFixoVariavel;
};

// --- the screen -------------------------------------------------------------------

// Fields of the sale screen the chain writes or focuses.
enum class CampoTela {
    edtPrecoC,
    edtCaixaLivreC,
    edtCodigoC,
    EdtPreco,
    EdtQtd,
    EdtQtdNota,
    EdtCodigo,
    EdtDescricao,
    EdtCFOP,
    EdtBaseCalculoICMS,
    EdtValorIcms,
    EdtBaseCalcIcmsSub,
    EdtIcmsSub,
};

// The arguments of setDadosItem (the item entry of the sale screen) for a
// component of a kit.
struct TDadosItemTela {
    QString codigo;
    QString descricao;
    QString unidade;
    QString quantidade;
    QString precoUnitario;
    QString CST;
    QString NCM;
    QString CFOP;
    QString quantidadeQUPA = QStringLiteral("0,00");
    bool itemDePrevenda = false;
    QString numeroItemPedido;
    bool itemComDesconto = false;
    Currency valorDescontoItem;
    QString localEntrega;
};

// The sale screen as the chain sees it. Every call has a do-nothing default.
class TTelaItem {
public:
    virtual ~TTelaItem() = default;

    // The product look-up (item types, search mode, active flag): the row,
    // or null when the product was not found (the look-up tells the operator).
    virtual const TLinhaProduto* selecionarProduto(const QString& codigo, const QString& tiposItem, int modo,
                                                   const QString& somenteAtivos) {
        return nullptr;
    }
    virtual bool setDadosItem(const TDadosItemTela& dados) { return false; }
    virtual bool produtoEstaEmPromocao(const QString& codigo) { return false; }
    // The same for a product whose look-up row is at hand: its promotion
    // flag when the row brought it.
    virtual bool linhaEstaEmPromocao(const TLinhaProduto& linha) {
        return produtoEstaEmPromocao(QString::number(linha.cdProduto));
    }
    // A kit's components with their rows in one statement, in the order of
    // their codes; nullopt when the look-up cannot bring them so (the item
    // rules then read the composition and look each component up).
    virtual std::optional<std::vector<TComponenteKit>> componentesDoKit(int codigoKit, const QString& tiposItem) {
        return std::nullopt;
    }
    virtual void calcularTotaisNF(double pDesconto) {}
    virtual void gravarEspelhoVenda(const TItemNF& item) {}
    // Column "CST ICMS" of the item grid's row.
    virtual void atualizarCstNaGrid(int posicao, const QString& cst) {}
    // The NF-e grid's row of a merged line: quantity, price and total.
    virtual void atualizarLinhaGridNFe(int posicao, const QString& quantidade, const QString& preco,
                                       const QString& total) {}
    virtual void limparGridVenda() {}
    virtual void preencherGridDosProdutos(const QString& codigo, const QString& descricao, const QString& unidade,
                                          const QString& quantidade, const QString& preco, const QString& cfop) {}
    // The document's ICMS-ST totals after a spreading (the totals' sums
    // recompute the items' ST).
    virtual void mostrarTotaisIcmsST() {}
    virtual void escreverCampo(CampoTela campo, const QString& texto) {}
    virtual void focarCampo(CampoTela campo, bool selecionar) {}
    virtual void colocarFocoNoCodigoNFE(bool selecionar) {}
    // The application's Enter-as-Tab hook (NaoProcessaMsg / ProcessaMsg).
    virtual void desligarEnterComoTab() {}
    virtual void ligarEnterComoTab() {}
    // A kit's component lines come from one read of a code: between these
    // two calls the screen may show them together, at the end.
    virtual void comecarLinhasDeUmaLeitura() {}
    virtual void terminarLinhasDeUmaLeitura() noexcept {}
};

// --- the context ------------------------------------------------------------------

class TContextoItem {
public:
    TContextoItem(const TConfiguracoesPrincipal& config, const PerfilInstalacao& perfil, TDadosVenda& venda,
                  TOpcoesDocumento& opcoes, TTabelasFiscais& tabelas, db::Conexao& conexao, TTelaItem& tela);

    const TConfiguracoesPrincipal& config;
    const PerfilInstalacao& perfil;
    TDadosVenda& venda;
    TOpcoesDocumento& opcoes;
    TTabelasFiscais& tabelas;
    db::Conexao& conexao;
    TTelaItem& tela;

    QString dataServidor;            // business date "dd/mm/yyyy"
    int ambienteNFe = 0;             // 2: homologation
    const TLinhaProduto* produto = nullptr;  // the row of the product look-up in use

    // The product row; throws Excecao when none is positioned.
    const TLinhaProduto& linhaProduto() const;
    bool isNFC() const { return opcoes.isNFC; }
    bool simples() const;                     // vTipoEmpresa "S"
    QString ufDestinatario() const;           // empty without a recipient
    bool intraestadual() const;               // recipient's state = issuer's state
    bool destinatarioPessoaFisica() const;    // recipient type beginning "PF"
    // The document is a sale: always on the sale tab; on the NF-e tab with a
    // recipient, launch type 2, 4 or 6 and nature 0.
    bool isNotaDeVenda() const;
    // The NF-e is a service note (launch type 3, 5 or 6).
    bool aNotaIsServico() const;
    // Pre-sales, orders or coupons are loaded.
    bool temPrevendaCarregada() const;
    bool temLancamentoCarregado() const;
    // The note's freight, the amount its total carries and its items share:
    // the delivery fee of the first loaded pre-sale at the cent (halves away
    // from zero; none below zero), else the freight field (despesaDoCampo).
    Currency freteDaNota() const;
};

// A typed number field (a rate, a percentage, a quantity, a weight) as a
// number; 0 when the text is not a number. Money fields are read by
// moedaDoCampo.
double numeroDoCampo(const QString& texto);
// The same as an amount, read exactly from its digits ("10,005" is 10,0050);
// 0 when the text is not a number or does not fit.
Currency moedaDoCampo(const QString& texto);
// A typed freight, insurance or other cost as the note carries it: at the
// cent, rounded on the typed digits with halves away from zero ("10,005" is
// 10,01, "2,675" is 2,68), whether or not the field was left; 0 when it is
// below zero (as leaving the field makes it), when the text is not a number
// or when it does not fit.
Currency despesaDoCampo(const QString& texto);

// Turns the Enter-as-Tab hook off for its lifetime (NaoProcessaMsg ...
// ProcessaMsg).
class EnterComoTabDesligado {
public:
    explicit EnterComoTabDesligado(TTelaItem& tela) : tela_(tela) { tela_.desligarEnterComoTab(); }
    ~EnterComoTabDesligado() { tela_.ligarEnterComoTab(); }
    EnterComoTabDesligado(const EnterComoTabDesligado&) = delete;
    EnterComoTabDesligado& operator=(const EnterComoTabDesligado&) = delete;

private:
    TTelaItem& tela_;
};
