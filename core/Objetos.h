#pragma once
// The records of the sale in progress: its items with their batches, the
// document totals, the launches loaded into it (pre-sales, orders, coupons,
// customer returns), the referenced documents, the CFOP chosen per tax
// situation, the components of composite products, hospital data, the NCM
// messages, the approximate-tax rows and (from LogEventos.h) the deferred
// event-log entry. The records are plain data with public fields; the only
// behaviour here are the look-ups that find a record in a list.
//
// Ownership:
// - Every list of records is a TLista<T>, which owns its records: Delete,
//   Remove, Clear and the list's destruction free them; Extract hands one back
//   to the caller as a std::unique_ptr.
// - The sale screen keeps each list as a std::unique_ptr<TLista<T>>: absent
//   (null) until its first writer creates it (garantirLista), discarded with
//   its records by the screen reset.
// - A TItemNF owns its batches (_listaDeLoteValidade) and its supplier-return
//   data (_dadosDevolucaoFornecedor) by value: both exist for the whole life of
//   the item.
// - Records hold no pointers to other records. The raw pointers the look-ups
//   and TLista::Items return are views, valid while the record stays in its
//   list.
//
// The look-ups take the list they search as their last argument; a null list
// counts as absent.

#include "core/LogEventos.h"
#include "platform/Excecao.h"
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------
// Owning list of records with the operations the screens use.

template <typename T>
class TLista {
public:
    TLista() = default;
    TLista(const TLista&) = delete;
    TLista& operator=(const TLista&) = delete;
    TLista(TLista&&) noexcept = default;
    TLista& operator=(TLista&&) noexcept = default;

    // Appends the record (never null); the list owns it from now on. Returns it.
    T* Add(std::unique_ptr<T> registro) {
        Q_ASSERT(registro);
        T* r = registro.get();
        itens_.push_back(std::move(registro));
        return r;
    }
    // Inserts the record at indice (0..Count()); the ones from there move down.
    T* Insert(int indice, std::unique_ptr<T> registro) {
        Q_ASSERT(registro);
        if (indice < 0 || indice > Count()) foraDosLimites(indice);
        T* r = registro.get();
        itens_.insert(itens_.begin() + indice, std::move(registro));
        return r;
    }
    int Count() const { return static_cast<int>(itens_.size()); }
    bool isEmpty() const { return itens_.empty(); }

    // The record at indice; an index outside the list throws Excecao.
    T* Items(int indice) const {
        if (indice < 0 || indice >= Count()) foraDosLimites(indice);
        return itens_[static_cast<std::size_t>(indice)].get();
    }
    T* operator[](int indice) const { return Items(indice); }

    // Position of the record, -1 when it is not in the list.
    int IndexOf(const T* registro) const {
        for (int i = 0; i < Count(); ++i)
            if (itens_[static_cast<std::size_t>(i)].get() == registro) return i;
        return -1;
    }

    // Removes and frees the record at indice; the ones behind move up.
    void Delete(int indice) { (void)Extract(indice); }
    // Removes and frees the record when it is in the list; its former index, or -1.
    int Remove(const T* registro) {
        const int i = IndexOf(registro);
        if (i >= 0) Delete(i);
        return i;
    }
    // Removes the record at indice and hands it to the caller.
    std::unique_ptr<T> Extract(int indice) {
        if (indice < 0 || indice >= Count()) foraDosLimites(indice);
        std::unique_ptr<T> r = std::move(itens_[static_cast<std::size_t>(indice)]);
        itens_.erase(itens_.begin() + indice);
        return r;
    }
    // Frees every record.
    void Clear() { itens_.clear(); }

    // Walks the records in order, as pointers: for (TItemNF* item : lista).
    class const_iterator {
    public:
        using Base = typename std::vector<std::unique_ptr<T>>::const_iterator;
        explicit const_iterator(Base b) : b_(b) {}
        T* operator*() const { return b_->get(); }
        const_iterator& operator++() {
            ++b_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return b_ == o.b_; }
        bool operator!=(const const_iterator& o) const { return b_ != o.b_; }

    private:
        Base b_;
    };
    const_iterator begin() const { return const_iterator(itens_.begin()); }
    const_iterator end() const { return const_iterator(itens_.end()); }

private:
    [[noreturn]] static void foraDosLimites(int indice) {
        throw Excecao(QStringLiteral("Índice da lista fora dos limites (%1)").arg(indice));
    }

    std::vector<std::unique_ptr<T>> itens_;
};

// Creates the list when it is absent and returns it.
template <typename T>
TLista<T>& garantirLista(std::unique_ptr<TLista<T>>& lista) {
    if (!lista) lista = std::make_unique<TLista<T>>();
    return *lista;
}

// Text of at most N characters: a longer text assigned to it keeps its first N.
template <qsizetype N>
class TextoCurto {
public:
    TextoCurto() = default;
    TextoCurto(const QString& texto) : texto_(texto.left(N)) {}
    TextoCurto(const char* utf8) : TextoCurto(QString::fromUtf8(utf8)) {}
    operator const QString&() const { return texto_; }
    const QString& texto() const { return texto_; }
    friend bool operator==(const TextoCurto& a, const QString& b) { return a.texto_ == b; }

private:
    QString texto_;
};

// ---------------------------------------------------------------------------
// Item of the sale

// Data of the supplier's note that a returned line refers to.
class TDadosNotaDevolucaoFornecedor {
public:
    static std::unique_ptr<TDadosNotaDevolucaoFornecedor> Novo();

    QString _codigoItem;
    QString _numeroItem;
    QString _numeroNota;
    QString _serieNota;
};

// One batch of an item.
class TLoteValidade {
public:
    static std::unique_ptr<TLoteValidade> Novo();

    QString _nLote;
    double _qLote = 0;
    QDateTime _dFab;   // null: no date
    QDateTime _dVal;
    Currency _vPMC;
};

// One line of the sale (or of the NF-e). Prices, costs, the commission, the
// agreement discount and every tax base and value are Currency at their
// columns' four decimals (the taxes rounded to the cent on the exact
// decimal); quantities, rates and percentages are numbers.
class TItemNF {
public:
    // An empty line with its empty batch list and empty supplier-return data.
    static std::unique_ptr<TItemNF> Novo();

    // First line of the list whose _numeroItem is numeroItem; null when the
    // list is absent or has no such line (cancelled lines have left it).
    static TItemNF* retonrarItemNF(int numeroItem, const TLista<TItemNF>* lista);
    // LAST line numbered numeroItem, looked for from the end of the list: the
    // line just added is found at once however long the sale. The sale
    // gives each line a number of its own, so it is the line above.
    static TItemNF* ultimoComNumero(int numeroItem, const TLista<TItemNF>* lista);
    // LAST line of the list whose _codigo is codigo (exact comparison); null
    // when the list is absent or has none.
    static TItemNF* retonrarItemNFPeloCodigo(const QString& codigo, const TLista<TItemNF>* lista);
    // Cancels the first line numbered numeroItem: its totaliser becomes "Can-T"
    // (goods) or "Can-S" (service) and the line moves, with its number, from
    // listaDeItensNF to the end of listaDeItensCancelados (created when
    // absent); the lines behind it move up, unrenumbered. Always false.
    static bool excluirItemNF(int numeroItem, TLista<TItemNF>* listaDeItensNF,
                              std::unique_ptr<TLista<TItemNF>>& listaDeItensCancelados);

    // Appends the batch; the item owns it from then on.
    void adicionarLote(std::unique_ptr<TLoteValidade> lote);

    int _numeroItem = 0;
    QString _codigo;
    QString _codigoBarras;
    QString _descricao;
    QString _unidade;
    double _quantidade = 0;
    double _quantidadeQUPA = 0;
    Currency _precoUnitario;
    Currency _precoOriginal;
    Currency _PrecoReal;
    // The unit price the payment screen's surcharge raised (the raise, with
    // the cents put on the line, does not divide back to it exactly).
    std::optional<Currency> _precoAntesDoAcrescimo;
    Currency _precoTotal;
    Currency _PrecoRealTotal;
    Currency _vDesconto;
    Currency _vDescontoConvenioICMS;
    Currency _valorComissao;
    double _aliqComissaoDistribuidora = 0;
    QString _NCM;
    int _codigo_NCM = 0;
    QString _CFOP;
    QString _codigoFCI;
    int _codigoGrupo = 0;
    QString _nomeGrupo;
    Currency _precoCompra;
    double _pesoBruto = 0;
    double _pesoLiquido = 0;
    bool _isProduto = false;
    bool _alterarEstoque = false;
    Currency _vlCompra;
    Currency _nrCustoAquisicao;
    Currency _nrCustoVenda;
    QString _codigoTotalizadorECF;
    QString _Orig_ICMS;
    QString _CST_ICMS;

    // ICMS
    int _modBC_ICMS = 0;
    double _pRedBC_ICMS = 0;
    Currency _vBC_ICMS;
    double _pAliquota_ICMS = 0;
    Currency _vICMS;
    // ICMS tax substitution
    int _modBC_ST = 0;
    double _pMVAST = 0;
    double _pRedBC_ST = 0;
    Currency _vBC_ST;
    double _pICMS_ST = 0;
    Currency _vICMS_ST;
    Currency _vBC_STRet;
    Currency _vICMS_STRet;
    Currency _vBCSTDest;
    Currency _vICMS_STDest;
    int _motDesICMS = 0;
    double _pBCOp = 0;
    QString _UF_ST;
    double _pCredSN = 0;
    Currency _vCredICMSSN;
    Currency _vICMSDeson;
    Currency _vICMSOp;
    double _pDif = 0;
    Currency _vICMSDif;

    // Freight, insurance and other expenses, with their ICMS
    Currency _vFrete;
    Currency _vBC_ICMS_Frete;
    double _pICMS_Frete = 0;
    Currency _vICMS_Frete;
    Currency _vSeg;
    Currency _vBC_ICMS_Seg;
    double _pICMS_Seg = 0;
    Currency _vICMS_Seg;
    Currency _vOutro;
    Currency _vBC_ICMS_Outro;
    double _pICMS_Outro = 0;
    Currency _vICMS_Outro;

    // Import tax
    Currency _vBC_II;
    Currency _vDespAdu_II;
    Currency _vII;
    Currency _vIOF_II;

    // PIS
    QString _CST_PIS;
    Currency _vBC_PIS;
    double _pPIS = 0;
    Currency _vPIS;
    double _qBCProd_PIS = 0;
    double _vAliqProd_PIS = 0;
    Currency _vBC_PIS_ST;
    double _pPIS_ST = 0;
    Currency _vPIS_ST;
    double _qBCProd_PIS_ST = 0;
    double _vAliqProd_PIS_ST = 0;

    // COFINS
    QString _CST_COFINS;
    Currency _vBC_COFINS;
    double _pCOFINS = 0;
    Currency _vCOFINS;
    double _qBCProd_COFINS = 0;
    double _vAliqProd_COFINS = 0;
    Currency _vBC_COFINS_ST;
    double _pCOFINS_ST = 0;
    Currency _vCOFINS_ST;
    double _qBCProd_COFINS_ST = 0;
    double _vAliqProd_COFINS_ST = 0;

    // IPI
    QString _clEnq_IPI;
    QString _CNPJProd_IPI;
    QString _cSelo_IPI;
    double _qSelo_IPI = 0;
    QString _cEnq_IPI;
    QString _CST_IPI;
    Currency _vBC_IPI;
    double _pIPI = 0;
    Currency _vIPI;
    double _qUnid_IPI = 0;
    Currency _vUnid_IPI;
    double _pDevol_Opc = 0;
    Currency _vIPIDevol_Opc;

    // ISSQN
    Currency _vBC_ISSQN;
    double _vAliq_ISSQN = 0;
    Currency _vISSQN;
    QString _cMunFG_ISSQN;
    QString _cListServ_ISSQN;
    Currency _vDeducao_Opc_ISSQN;
    Currency _vOutro_Opc_ISSQN;
    Currency _vDescIncond_Opc_ISSQN;
    Currency _vDescCond_Opc_ISSQN;
    Currency _vISSRet_Opc;
    int _indISS = 0;
    QString _cServico_Opc_ISSQN;
    QString _cMun_Opc_ISSQN;
    QString _cPais_Opc_ISSQN;
    QString _nProcesso_Opc_ISSQN;
    int _indIncentivo_ISSQN = 0;

    // Interstate sale to a final consumer (DIFAL) and the poverty fund (FCP)
    bool _calcularFundoCombPobreza = false;
    Currency _vBCUFDest;
    Currency _vBCFCPUFDest;
    double _pFCPUFDest = 0;
    double _pICMSUFDest = 0;
    double _pICMSInter = 0;
    double _pICMSInterPart = 0;
    Currency _vFCPUFDest;
    Currency _vICMSUFDest;
    Currency _vICMSUFRemet;
    Currency _vBCFCP;
    Currency _pFCP;
    Currency _vFCP;
    Currency _vBCFCPST;
    Currency _pFCPST;
    Currency _vFCPST;
    Currency _vBCFCPSTRet;
    Currency _pFCPSTRet;
    Currency _vFCPSTRet;
    double _pST = 0;

    QString _especificacao;
    TDadosNotaDevolucaoFornecedor _dadosDevolucaoFornecedor;  // owned, always present
    TLista<TLoteValidade> _listaDeLoteValidade;               // owned, always present
    QString _codigoANVISA;
    QString _codigoSIMPRO;
    QString _codigoProdutoNoDestinatario;
    QString _referenciaFabrica;
    QString _referenciaInterna;
    QDateTime _dataUsoMaterial;
    QString _observacao_CST_ICMS;
    QString _codigoANP;
    double _pIR = 0;
    double _pCSLL = 0;
    double _pINSS = 0;
    QString _nItemPed;
    QString _CEST_Opc;
    bool _itemDePrevenda = false;
    bool _itemFidelidade = false;
    bool _itemDePedido = false;   // a line an imported order brought
    bool _isComprasNET = false;
    bool _temDesconto = false;
    Currency _precoAtacado;
    Currency _precoVarejo;
    bool _imprimeCupomTroca = false;
    QString _localEntrega;
};

// The line's value: its quantity times its effective price (`_PrecoReal`),
// the exact product rounded once to the cent (decimal::valorDaLinha). The
// grid, the products total, the spread of the document discount and the
// receipts take a line's value from here.
Currency valorDaLinha(const TItemNF& item);

// ---------------------------------------------------------------------------
// Document totals (one per sale)

class TImpostosNF {
public:
    static std::unique_ptr<TImpostosNF> Novo();

    Currency _vBcIcmsProdutos;
    Currency _vIcmsProdutos;
    Currency _vBcIcmsFreteProdutos;
    Currency _vIcmsFreteProdutos;
    Currency _vBcIcmsSeg;
    Currency _vIcmsSeg;
    Currency _vBcIcmsOutrasDespAcessorias;
    Currency _vIcmsOutrasDespAcessorias;
    Currency _vBcIcmsSTProdutos;
    Currency _vIcmsSTProdutos;
    Currency _vIpiProdutos;
    Currency _vPisProdutos;
    Currency _vPisSTProdutos;
    Currency _vCofinsProdutos;
    Currency _vCofinsSTProdutos;
    Currency _vBcIssqnServicos;
    Currency _vIIProdutos;
    Currency _vIssqnServicos;
    Currency _vTotalProdutos;
    Currency _vTotalNF;
    double _pDesconto = 0;
    Currency _vDesconto;
    // A discount granted as an amount (Ctrl+F3 of the NF-e tab): the reais the
    // lines that take it keep through later recounts, while the percentage in
    // force is still _pDescontoEmValor, the one it was granted with. 0 when
    // the discount is a percentage.
    Currency _vDescontoEmValor;
    double _pDescontoEmValor = 0;
    Currency _vDesconto2Casas;
    Currency _vAcrescimo;
    Currency _vFrete;
    Currency _vSeg;
    Currency _vOutrasDespAcessoria;
    Currency _vIcmsDesonerado;
    Currency _vTotalTributos;
    Currency _vTotalIR;
    Currency _vTotalCSL;
    Currency _vTotalINSS;
    Currency _vPesoBruto;
    Currency _vPesoLiquido;
    Currency _vICMSUFDest_Opc;
    Currency _vICMSUFRemet_Opc;
    Currency _vFCPUFDest_Opc;
    Currency _vFCP;
    Currency _vFCPST;
    Currency _vFCPSTRet;
    Currency _vIPIDevol;
};

// ---------------------------------------------------------------------------
// Launches loaded into the sale

// A pre-sale, service order or comanda.
class TPrevenda {
public:
    static std::unique_ptr<TPrevenda> Novo();

    // First pre-sale of the list whose _numero and numeroPrevenda, both read as
    // integers, are the same number ("12" finds "000012" and the reverse);
    // null when the list is absent or nothing matches. A text that is no
    // integer, met on the walk, throws Excecao with the conversion message.
    static TPrevenda* retornarPrevenda(const QString& numeroPrevenda, const TLista<TPrevenda>* lista);

    // A delivery fee (kept at four places) as the sale takes it: at the cent,
    // halves away from zero; a fee not above zero is none. The note's
    // freight, the receipt's «ENTREGA» and the reprint's all read it here.
    static Currency entregaNoCentavo(const Currency& taxa);
    Currency entrega() const { return entregaNoCentavo(_txEntrega); }

    QString _numero;
    int _codigoVendedor = 0;
    int _codigoCliente = 0;
    Currency _valor;
    int _formaDePagamento = 0;
    bool _isComanda = false;
    TextoCurto<1> _tipo_prevenda;
    Currency _txEntrega;
    bool _isOrcamento = false;
    QString _observacao;
    QString _cdMesa;
    // The pre-sale's lines as the load read them (linhasDaPrevenda): the
    // store refuses the sale when the lines changed since. Empty: not read
    // (a mirror written before it was kept), nothing compared.
    QString _linhasLidas;
};

// A finished order loaded to be invoiced.
class TPedido {
public:
    static std::unique_ptr<TPedido> Novo();
    // First order whose _numero is numeroPedido (exact text); null when none.
    static TPedido* retornarPedido(const QString& numeroPedido, const TLista<TPedido>* lista);

    QString _numero;
    int _codigoPessoa = 0;
    QString _status;
    Currency _valor;
    Currency _vDesconto;
    Currency _pDesconto;
    Currency _vSomaItens;
    QString _observacao;
    // The pre-sales the sale held when the order was imported: its lines'
    // prices depend on whether one was there.
    int _prevendasAntes = 0;
    // The order's lines as the import read them (linhasDoPedido): the store
    // refuses the sale when they changed since, even with the same value.
    // Empty: not read, nothing compared.
    QString _linhasLidas;
};

// An earlier coupon or NFC-e loaded as a source document.
class TCupomFiscal {
public:
    static std::unique_ptr<TCupomFiscal> Novo();
    // First coupon whose _numero is numeroCupom (exact text); null when none.
    static TCupomFiscal* retornarCupomFiscal(const QString& numeroCupom, const TLista<TCupomFiscal>* lista);

    QString _numero;
    int _codigoCliente = 0;
    Currency _valor;
    Currency _vDesconto;
    Currency _pDesconto;
    Currency _vSomaItens;
    QString _chaveAcessoNFCe;
};

// A customer return loaded into an NF-e.
class TDevCliente {
public:
    static std::unique_ptr<TDevCliente> Novo();
    // First return whose _numero is numeroDevolucao (exact text); null when none.
    static TDevCliente* retornarDevCliente(const QString& numeroDevolucao, const TLista<TDevCliente>* lista);

    QString _numero;
    int _codigoPessoa = 0;
    QString _status;
    Currency _valor;
};

// ---------------------------------------------------------------------------
// Other records of the sale

// A document referenced by the NF-e.
class TNotaReferenciada {
public:
    static std::unique_ptr<TNotaReferenciada> Novo();
    // Whether some document of the list has _numero equal to numeroLancamento.
    static bool notaJaReferenciada(const QString& numeroLancamento, const TLista<TNotaReferenciada>* lista);

    QString _numero;
    Currency _valor;
    QString _emissao;
    QString _modelo;
    QString _serie;
    QString _chaveAcesso;
    QString _numeroECF;
    QString _coo;
    int _cUF = 0;
    QString _CNPJ;
    QString _CPF;
    QString _IE;
    bool _gerarCredito = false;
    QString _tipoEmisao;
    int _tipoEmitente = 0;
    int _tipoOperacao = 0;
    int _codigoPessoa = 0;
};

// The CFOP chosen for an ICMS tax situation.
class TCFOPItem {
public:
    static std::unique_ptr<TCFOPItem> Novo();
    // _CFOP of the first row of the tax situation CST_ICMS that has _repetir
    // set (rows without it are passed over); empty when none.
    static QString retornarCFOP(const QString& CST_ICMS, const TLista<TCFOPItem>* lista);

    QString _CstIcms;
    QString _CFOP;
    bool _repetir = false;
};

// One component of a composite product sold.
class TProdutoComposto {
public:
    static std::unique_ptr<TProdutoComposto> Novo();

    QString _codigo;
    double _quantidade = 0;
    // The kit's quantity times its price, exact at four decimals.
    Currency _precoTotal;
};

// Hospital data of a note (one per sale).
class THospitalar {
public:
    static std::unique_ptr<THospitalar> Novo();

    QString _codigoPaciente;
    QString _nomePaciente;
    QString _codigoConvenio;
    QString _codigoMedico;
    QDateTime _dataUsoMaterial;
};

// One row of the approximate-tax table.
class TIBPT {
public:
    static std::unique_ptr<TIBPT> Novo();
    // Rate (a fraction) of the first row whose _NCM is the start of NCM (a row
    // with an empty _NCM matches any code): the national federal rate / 100
    // for the origins 0, 3, 4 and 5, the imported federal rate / 100 for any
    // other. 0 when no row matches or the list is absent.
    static double retornarAliquotaIBPT(const QString& NCM, int CST_ICMS, const TLista<TIBPT>* lista);

    QString _NCM;
    QString _tabela;
    double _aliquotaNacionalFederal = 0;
    double _aliquotaImportadaFederal = 0;
    double _aliquotaEstadual = 0;
    double _aliquotaMunicipal = 0;
};

// One additional-information message of an NCM.
class TMensagemNCM {
public:
    static std::unique_ptr<TMensagemNCM> Novo();
    // First message of the list whose codigo is codigo; null when none.
    static TMensagemNCM* retornarNCM(int codigo, const TLista<TMensagemNCM>* lista);
    // Removes (and frees) every message whose codigo is the _codigo_NCM of no
    // line of listaItens (an absent item list has no lines); the others keep
    // their order.
    static void organizarListaMensagens(TLista<TMensagemNCM>* listaMensagen, const TLista<TItemNF>* listaItens);

    int codigo = 0;
    QString ncm;
    QString observacao_NCM;
};
