/*
 * Carries a product in memory as fields with plain getters and setters: a setter stores what it is
 * given, and nothing is calculated, checked or kept in step with another field. Whoever fills a
 * product must therefore set related fields itself and keep them consistent. Texts, amounts, dates
 * and flags are held by value; linked records are handed over to the product through unique_ptr
 * setters and lent out as raw pointers. The smaller delivery class holds values only, so it can be
 * copied, which the full product cannot.
 */
#pragma once
#include "core/Aliquota.h"
#include "core/DOMFabricante.h"
#include "core/DOMFormula.h"
#include "core/DOMFornecedor.h"
#include "core/DOMNcm.h"
#include "core/DOMUnidade.h"
#include "core/Grupo.h"
#include "core/Subgrupo.h"
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>
#include <memory>

// The numbers are written out, so reordering the names does not shift them. A cast from an integer
// other than 0, 1 or 2 compiles and gives a value without a name, so a switch over this type needs
// to cope with that.
enum class TTipoComposicaoProduto { simples = 0, fabricado = 1, composto = 2 };

// A product with the records it refers to (unit, classification, group,
// subgroup, maker, supplier, rates and formula), as TDAOProduto::BuscarProduto
// builds it. The product owns those records: a reference is null when there
// is none, and goes with the product. Dates are invalid when there is none.
class TDOMProduto {
public:
    // An empty product (every text empty, every number 0, no references).
    static std::unique_ptr<TDOMProduto> novo() { return std::make_unique<TDOMProduto>(); }

    // Must stay public: make_unique in novo() calls it from outside the class.
    TDOMProduto() = default;
    virtual ~TDOMProduto() = default;
    // Deleting the copy operations also leaves the class without move operations. A product
    // therefore cannot be returned from a named local or kept by value in a growing std::vector;
    // pass it by reference or hold it in the unique_ptr that novo() returns.
    TDOMProduto(const TDOMProduto&) = delete;
    TDOMProduto& operator=(const TDOMProduto&) = delete;

    int cdProduto() const { return FcdProduto; }
    void setCdProduto(int v) { FcdProduto = v; }
    // This and the other text and date getters return a reference to the member. Take a copy if
    // the value must survive the product or the next call to the matching setter.
    const QString& descricao() const { return Fdescricao; }
    void setDescricao(const QString& v) { Fdescricao = v; }
    const QString& descricaoNota() const { return FdescricaoNota; }
    void setDescricaoNota(const QString& v) { FdescricaoNota = v; }
    // Independent of nrQtdContab: changing one quantity leaves the other as it was. Both are
    // binary doubles, so a sum such as 0.1 + 0.2 is not exactly 0.3 and should not be tested with
    // ==.
    double nrQtdReal() const { return FnrQtdReal; }
    void setNrQtdReal(double v) { FnrQtdReal = v; }
    // False until set, so a product fresh from novo() reads as inactive.
    bool dsAtivo() const { return FdsAtivo; }
    void setDsAtivo(bool v) { FdsAtivo = v; }
    double nrQtdContab() const { return FnrQtdContab; }
    void setNrQtdContab(double v) { FnrQtdContab = v; }
    // Not tied to formula(): choosing fabricado or composto creates no formula, and setting a
    // formula does not change the type. Test the pointer, not the type, before using the formula.
    TTipoComposicaoProduto tipoComposicao() const { return FtipoComposicao; }
    void setTipoComposicao(TTipoComposicaoProduto v) { FtipoComposicao = v; }
    // Lends the record without giving it away: do not delete it, and do not keep the pointer past
    // the next setFormula or the end of the product. The method is const but the pointer is not,
    // so even a const product lets its formula be changed. The other record getters work the same
    // way.
    TFormula* formula() const { return Fformula.get(); }
    // Takes ownership, so the caller must std::move its pointer in and is left with null. The
    // record held before is destroyed at once, which invalidates pointers obtained earlier;
    // passing nullptr just removes it. This holds for each setter that takes a unique_ptr.
    void setFormula(std::unique_ptr<TFormula> v) { Fformula = std::move(v); }
    const QString& referenciaFabrica() const { return FreferenciaFabrica; }
    void setReferenciaFabrica(const QString& v) { FreferenciaFabrica = v; }
    const QString& referenciaInterna() const { return FreferenciaInterna; }
    void setReferenciaInterna(const QString& v) { FreferenciaInterna = v; }
    // The bar code (column cdFabricante).
    const QString& codigoBarras() const { return FcodigoBarras; }
    // Kept as text, so leading zeros survive. It does not fill cEAN, which is a separate field.
    void setCodigoBarras(const QString& v) { FcodigoBarras = v; }
    TUnidade* unidade() const { return Funidade.get(); }
    // Leaves isFracionado untouched: code that replaces the unit must set that flag again itself.
    void setUnidade(std::unique_ptr<TUnidade> v) { Funidade = std::move(v); }
    const QString& prateleira() const { return Fprateleira; }
    void setPrateleira(const QString& v) { Fprateleira = v; }
    // Returns the stored price as it is. No promotion price, date or quantity is taken into
    // account, so the caller has to choose between this, the wholesale price and the promotional
    // ones.
    Currency vlPreco() const { return FvlPreco; }
    void setVlPreco(Currency v) { FvlPreco = v; }
    Currency vlPrecoNovo() const { return FvlPrecoNovo; }
    // Does not move into vlPreco: with a price of 10 and a new one of 12 set here, vlPreco() goes
    // on answering 10 until setVlPreco is called.
    void setVlPrecoNovo(Currency v) { FvlPrecoNovo = v; }
    Currency vlAtacado() const { return FvlAtacado; }
    void setVlAtacado(Currency v) { FvlAtacado = v; }
    Currency vlAtacadoNovo() const { return FvlAtacadoNovo; }
    void setVlAtacadoNovo(Currency v) { FvlAtacadoNovo = v; }
    double ValorMarkupA() const { return FValorMarkupA; }
    void setValorMarkupA(double v) { FValorMarkupA = v; }
    double ValorMarkupV() const { return FValorMarkupV; }
    void setValorMarkupV(double v) { FValorMarkupV = v; }
    // Not the same field as vlCompra further down: each has its own member, and setting one does
    // not change the other.
    Currency ValorCompra() const { return FValorCompra; }
    void setValorCompra(Currency v) { FValorCompra = v; }
    Currency nrCustoFinal_a() const { return FnrCustoFinal_a; }
    void setNrCustoFinal_a(Currency v) { FnrCustoFinal_a = v; }
    Currency nrCustoFinal_v() const { return FnrCustoFinal_v; }
    // The old value is not carried to nrCustoFinal_V_Antes. Code that wants it there must copy it
    // before this call, otherwise it is overwritten and lost. The same goes for the other fields
    // paired with an _Antes one.
    void setNrCustoFinal_v(Currency v) { FnrCustoFinal_v = v; }
    // The case of the suffix differs from nrCustoFinal_v, and C++ names are case-sensitive, so
    // code that builds or searches for these names has to keep the difference.
    Currency nrCustoFinal_V_Antes() const { return FnrCustoFinal_V_Antes; }
    void setNrCustoFinal_V_Antes(Currency v) { FnrCustoFinal_V_Antes = v; }
    Currency nrCustoFinal_A_Antes() const { return FnrCustoFinal_A_Antes; }
    void setNrCustoFinal_A_Antes(Currency v) { FnrCustoFinal_A_Antes = v; }
    double margTeorica() const { return FmargTeorica; }
    void setMargTeorica(double v) { FmargTeorica = v; }
    Currency vlCompra() const { return FvlCompra; }
    void setVlCompra(Currency v) { FvlCompra = v; }
    // Set by the product look-up to NOT the unit's `fracionado` column, on
    // purpose: that column means "may not be sold in fractions", so True here
    // means the product may be sold in fractions.
    bool isFracionado() const { return FisFracionado; }
    // Stores v as given: the inversion is the caller's work. A unit whose column is true must
    // arrive here as false.
    void setIsFracionado(bool v) { FisFracionado = v; }
    const QString& especificacao() const { return Fespecificacao; }
    void setEspecificacao(const QString& v) { Fespecificacao = v; }
    Currency nrCustoAquisicao() const { return FnrCustoAquisicao; }
    void setNrCustoAquisicao(Currency v) { FnrCustoAquisicao = v; }
    double nrCustoFixo() const { return FnrCustoFixo; }
    void setNrCustoFixo(double v) { FnrCustoFixo = v; }
    double nrIcms() const { return FnrIcms; }
    void setNrIcms(double v) { FnrIcms = v; }
    // The tax code's ICMS rate less its base reduction.
    double nrIcmsVenda() const { return FnrIcmsVenda; }
    // Expects the rate with the reduction already taken off. Neither setNrIcms nor setAliquota
    // recalculates it, so it keeps its old value when they change.
    void setNrIcmsVenda(double v) { FnrIcmsVenda = v; }
    double nrOutrosImpostos() const { return FnrOutrosImpostos; }
    void setNrOutrosImpostos(double v) { FnrOutrosImpostos = v; }
    TNcm* ncm() const { return Fncm.get(); }
    void setNcm(std::unique_ptr<TNcm> v) { Fncm = std::move(v); }
    const QString& cst() const { return Fcst; }
    // A text rather than a number, so that a code such as "060" keeps its leading zero.
    void setCst(const QString& v) { Fcst = v; }
    const QString& dsSituacaoTributaria() const { return FdsSituacaoTributaria; }
    void setDsSituacaoTributaria(const QString& v) { FdsSituacaoTributaria = v; }
    // A Currency, while nrMargem_V_Antes and nrMargem_A_Antes are doubles: copying between them
    // needs a conversion.
    Currency nrMargem() const { return FnrMargem; }
    void setNrMargem(Currency v) { FnrMargem = v; }
    Currency nrMargemAtacado() const { return FnrMargemAtacado; }
    void setNrMargemAtacado(Currency v) { FnrMargemAtacado = v; }
    double MVAST() const { return FMVAST; }
    void setMVAST(double v) { FMVAST = v; }
    double MVASTRET() const { return FMVASTRET; }
    void setMVASTRET(double v) { FMVASTRET = v; }
    // A text, not a bool, and empty until set; compare its content rather than treating it as a
    // yes or no.
    const QString& FlagMVAST() const { return FFlagMVAST; }
    void setFlagMVAST(const QString& v) { FFlagMVAST = v; }
    double nrRedIcmsCompra() const { return FnrRedIcmsCompra; }
    void setNrRedIcmsCompra(double v) { FnrRedIcmsCompra = v; }
    // Check isValid() before formatting or comparing, since an unset date is an invalid QDateTime
    // and not some early day.
    const QDateTime& dtCompra() const { return FdtCompra; }
    void setDtCompra(const QDateTime& v) { FdtCompra = v; }
    const QDateTime& dtCadastro() const { return FdtCadastro; }
    void setDtCadastro(const QDateTime& v) { FdtCadastro = v; }
    double nrIPI() const { return FnrIPI; }
    void setNrIPI(double v) { FnrIPI = v; }
    double nrIcmsSub() const { return FnrIcmsSub; }
    void setNrIcmsSub(double v) { FnrIcmsSub = v; }
    // The four CFOP texts are filled one by one; an empty one stays empty and does not fall back
    // to another.
    const QString& dsCFOPD() const { return FdsCFOPD; }
    void setDsCFOPD(const QString& v) { FdsCFOPD = v; }
    const QString& dsCFOPF() const { return FdsCFOPF; }
    void setDsCFOPF(const QString& v) { FdsCFOPF = v; }
    const QString& dsCFOPEntD() const { return FdsCFOPEntD; }
    void setDsCFOPEntD(const QString& v) { FdsCFOPEntD = v; }
    const QString& dsCFOPEntF() const { return FdsCFOPEntF; }
    void setDsCFOPEntF(const QString& v) { FdsCFOPEntF = v; }
    const QString& dsIPPT() const { return FdsIPPT; }
    void setDsIPPT(const QString& v) { FdsIPPT = v; }
    double nrFrete() const { return FnrFrete; }
    void setNrFrete(double v) { FnrFrete = v; }
    // Nothing checks that the minimum is not above the maximum. Both start at 0, so an unset limit
    // looks the same as a stored 0.
    double nrQtdMinima() const { return FnrQtdMinima; }
    void setNrQtdMinima(double v) { FnrQtdMinima = v; }
    double nrQtdMaxima() const { return FnrQtdMaxima; }
    void setNrQtdMaxima(double v) { FnrQtdMaxima = v; }
    double nrPeso() const { return FnrPeso; }
    void setNrPeso(double v) { FnrPeso = v; }
    double nrPesoBruto() const { return FnrPesoBruto; }
    void setNrPesoBruto(double v) { FnrPesoBruto = v; }
    const QString& dsEmbalagem() const { return FdsEmbalagem; }
    void setDsEmbalagem(const QString& v) { FdsEmbalagem = v; }
    Currency vlCustoMedio() const { return FvlCustoMedio; }
    void setVlCustoMedio(Currency v) { FvlCustoMedio = v; }
    // A number of its own beside the record in ncm(); replacing that record does not update it.
    int cdClassificacaoFiscal() const { return FcdClassificacaoFiscal; }
    void setCdClassificacaoFiscal(int v) { FcdClassificacaoFiscal = v; }
    double DISTRED() const { return FDISTRED; }
    void setDISTRED(double v) { FDISTRED = v; }
    TGrupo* Grupo() const { return FGrupo.get(); }
    void setGrupo(std::unique_ptr<TGrupo> v) { FGrupo = std::move(v); }
    TSubgrupo* Subgrupo() const { return FSubgrupo.get(); }
    // Does not check that the subgroup belongs to the group in Grupo(), so replace both together
    // when a product changes group.
    void setSubgrupo(std::unique_ptr<TSubgrupo> v) { FSubgrupo = std::move(v); }
    TFabricante* Fabricante() const { return FFabricante.get(); }
    void setFabricante(std::unique_ptr<TFabricante> v) { FFabricante = std::move(v); }
    TFornecedor* Fornecedor() const { return FFornecedor.get(); }
    void setFornecedor(std::unique_ptr<TFornecedor> v) { FFornecedor = std::move(v); }
    Currency vlCustoAvulso() const { return FvlCustoAvulso; }
    void setVlCustoAvulso(Currency v) { FvlCustoAvulso = v; }
    double nrMargem_V_Antes() const { return FnrMargem_V_Antes; }
    void setNrMargem_V_Antes(double v) { FnrMargem_V_Antes = v; }
    double nrMargem_A_Antes() const { return FnrMargem_A_Antes; }
    void setNrMargem_A_Antes(double v) { FnrMargem_A_Antes = v; }
    Currency vlCompra_Antes() const { return FvlCompra_Antes; }
    void setVlCompra_Antes(Currency v) { FvlCompra_Antes = v; }
    double nrMarkup_V_Antes() const { return FnrMarkup_V_Antes; }
    void setNrMarkup_V_Antes(double v) { FnrMarkup_V_Antes = v; }
    double nrMarkup_A_Antes() const { return FnrMarkup_A_Antes; }
    void setNrMarkup_A_Antes(double v) { FnrMarkup_A_Antes = v; }
    // The promotion is spread over a text, two dates and a price that do not act on each other:
    // setting PrecoPromocao neither fills this text nor opens a period. The reader has to combine
    // them.
    const QString& dsPromocao() const { return FdsPromocao; }
    void setDsPromocao(const QString& v) { FdsPromocao = v; }
    const QString& dsPromocaoAtacado() const { return FdsPromocaoAtacado; }
    void setDsPromocaoAtacado(const QString& v) { FdsPromocaoAtacado = v; }
    const QDateTime& dtInicioPromocao() const { return FdtInicioPromocao; }
    void setDtInicioPromocao(const QDateTime& v) { FdtInicioPromocao = v; }
    const QDateTime& dtFimPromocao() const { return FdtFimPromocao; }
    void setDtFimPromocao(const QDateTime& v) { FdtFimPromocao = v; }
    // The wholesale promotion has its own text, dates and price; the retail period does not stand
    // in for it when these dates are invalid.
    const QDateTime& dtInicioPromocaoAtacado() const { return FdtInicioPromocaoAtacado; }
    void setDtInicioPromocaoAtacado(const QDateTime& v) { FdtInicioPromocaoAtacado = v; }
    const QDateTime& dtFimPromocaoAtacado() const { return FdtFimPromocaoAtacado; }
    void setDtFimPromocaoAtacado(const QDateTime& v) { FdtFimPromocaoAtacado = v; }
    Currency PrecoPromocao() const { return FPrecoPromocao; }
    void setPrecoPromocao(Currency v) { FPrecoPromocao = v; }
    Currency AtacadoPromocao() const { return FAtacadoPromocao; }
    void setAtacadoPromocao(Currency v) { FAtacadoPromocao = v; }
    const QString& dsOcultarLote() const { return FdsOcultarLote; }
    void setDsOcultarLote(const QString& v) { FdsOcultarLote = v; }
    TAliquota* aliquota() const { return Faliquota.get(); }
    void setAliquota(std::unique_ptr<TAliquota> v) { Faliquota = std::move(v); }
    TAliquota* aliquotaIPI() const { return FaliquotaIPI.get(); }
    // Needs a TAliquota of its own: handing the object already owned by aliquota() to this member
    // as well would delete it twice.
    void setAliquotaIPI(std::unique_ptr<TAliquota> v) { FaliquotaIPI = std::move(v); }
    const QString& impressoraComanda() const { return FimpressoraComanda; }
    void setImpressoraComanda(const QString& v) { FimpressoraComanda = v; }
    int codPedidoOnline() const { return FcodPedidoOnline; }
    void setCodPedidoOnline(int v) { FcodPedidoOnline = v; }
    const QString& flag() const { return Fflag; }
    void setFlag(const QString& v) { Fflag = v; }
    int cdImportacao() const { return FcdImportacao; }
    void setCdImportacao(int v) { FcdImportacao = v; }
    double nrQtdAtacarejo() const { return FnrQtdAtacarejo; }
    void setNrQtdAtacarejo(double v) { FnrQtdAtacarejo = v; }
    // 0 is both the starting value and a value that can be stored, so it cannot show by itself
    // whether a validity was given.
    int nrDiasValidade() const { return FnrDiasValidade; }
    void setNrDiasValidade(int v) { FnrDiasValidade = v; }
    const QString& cEAN() const { return FcEAN; }
    void setCEAN(const QString& v) { FcEAN = v; }
    const QString& dsTIPO_ITEM() const { return FdsTIPO_ITEM; }
    void setDsTIPO_ITEM(const QString& v) { FdsTIPO_ITEM = v; }
    // Separate from isFracionado(): neither flag implies or sets the other.
    bool PesoVariado() const { return FPesoVariado; }
    void setPesoVariado(bool v) { FPesoVariado = v; }
    bool descontoItemOS() const { return FdescontoItemOS; }
    void setDescontoItemOS(bool v) { FdescontoItemOS = v; }
    const QString& dsCaminho() const { return FdsCaminho; }
    void setDsCaminho(const QString& v) { FdsCaminho = v; }
    const QString& codANP() const { return FcodANP; }
    void setCodANP(const QString& v) { FcodANP = v; }

private:
    // The plain numbers, flags and the enum need their initialisers here: without one, the member
    // of a product declared as a local variable would hold an indeterminate value. Texts, dates
    // and smart pointers start empty through their own constructors.
    int FcdProduto = 0;
    QString Fdescricao;
    QString FdescricaoNota;
    double FnrQtdReal = 0;
    bool FdsAtivo = false;
    double FnrQtdContab = 0;
    TTipoComposicaoProduto FtipoComposicao = TTipoComposicaoProduto::simples;
    // The inline destructor deletes the record, which needs its complete type. That is why the
    // record headers are included above and cannot be swapped for forward declarations while the
    // destructor stays in this header.
    std::unique_ptr<TFormula> Fformula;
    QString FreferenciaFabrica;
    QString FreferenciaInterna;
    QString FcodigoBarras;
    std::unique_ptr<TUnidade> Funidade;
    QString Fprateleira;
    Currency FvlPreco;
    Currency FvlPrecoNovo;
    Currency FvlAtacado;
    Currency FvlAtacadoNovo;
    double FValorMarkupA = 0;
    double FValorMarkupV = 0;
    Currency FValorCompra;
    Currency FnrCustoFinal_a;
    Currency FnrCustoFinal_v;
    Currency FnrCustoFinal_V_Antes;
    Currency FnrCustoFinal_A_Antes;
    double FmargTeorica = 0;
    Currency FvlCompra;
    bool FisFracionado = false;
    QString Fespecificacao;
    Currency FnrCustoAquisicao;
    double FnrCustoFixo = 0;
    double FnrIcms = 0;
    double FnrIcmsVenda = 0;
    double FnrOutrosImpostos = 0;
    std::unique_ptr<TNcm> Fncm;
    QString Fcst;
    QString FdsSituacaoTributaria;
    Currency FnrMargem;
    Currency FnrMargemAtacado;
    double FMVAST = 0;
    double FMVASTRET = 0;
    QString FFlagMVAST;
    double FnrRedIcmsCompra = 0;
    QDateTime FdtCompra;
    QDateTime FdtCadastro;
    double FnrIPI = 0;
    double FnrIcmsSub = 0;
    QString FdsCFOPD;
    QString FdsCFOPF;
    QString FdsCFOPEntD;
    QString FdsCFOPEntF;
    QString FdsIPPT;
    double FnrFrete = 0;
    double FnrQtdMinima = 0;
    double FnrQtdMaxima = 0;
    double FnrPeso = 0;
    double FnrPesoBruto = 0;
    QString FdsEmbalagem;
    Currency FvlCustoMedio;
    int FcdClassificacaoFiscal = 0;
    double FDISTRED = 0;
    std::unique_ptr<TGrupo> FGrupo;
    std::unique_ptr<TSubgrupo> FSubgrupo;
    std::unique_ptr<TFabricante> FFabricante;
    std::unique_ptr<TFornecedor> FFornecedor;
    Currency FvlCustoAvulso;
    double FnrMargem_V_Antes = 0;
    double FnrMargem_A_Antes = 0;
    Currency FvlCompra_Antes;
    double FnrMarkup_V_Antes = 0;
    double FnrMarkup_A_Antes = 0;
    QString FdsPromocao;
    QString FdsPromocaoAtacado;
    QDateTime FdtInicioPromocao;
    QDateTime FdtFimPromocao;
    QDateTime FdtInicioPromocaoAtacado;
    QDateTime FdtFimPromocaoAtacado;
    Currency FPrecoPromocao;
    Currency FAtacadoPromocao;
    QString FdsOcultarLote;
    std::unique_ptr<TAliquota> Faliquota;
    std::unique_ptr<TAliquota> FaliquotaIPI;
    QString FimpressoraComanda;
    int FcodPedidoOnline = 0;
    QString Fflag;
    int FcdImportacao = 0;
    double FnrQtdAtacarejo = 0;
    int FnrDiasValidade = 0;
    QString FcEAN;
    QString FdsTIPO_ITEM;
    bool FPesoVariado = false;
    bool FdescontoItemOS = false;
    QString FdsCaminho;
    QString FcodANP;
};

// A product as the delivery module lists it (declared for the back office's
// records; this program does not build it).
class TDOMProdutoDelivery {
public:
    // An independent copy of the code: this class has no pointer back to a TDOMProduto, so later
    // changes to a full product do not reach it.
    int cdProduto() const { return FcdProduto; }
    void setCdProduto(int v) { FcdProduto = v; }
    const QString& descricao() const { return Fdescricao; }
    void setDescricao(const QString& v) { Fdescricao = v; }
    Currency vlPreco() const { return FvlPreco; }
    void setVlPreco(Currency v) { FvlPreco = v; }
    Currency vlAtacado() const { return FvlAtacado; }
    void setVlAtacado(Currency v) { FvlAtacado = v; }
    // The three flags are stored separately and all start false; setting one does not affect the
    // others.
    bool composto() const { return Fcomposto; }
    void setComposto(bool v) { Fcomposto = v; }
    bool usaIngredientes() const { return FusaIngredientes; }
    void setUsaIngredientes(bool v) { FusaIngredientes = v; }
    bool usaTamanho() const { return FusaTamanho; }
    void setUsaTamanho(bool v) { FusaTamanho = v; }

private:
    // Holds no owning pointers, so the implicit copy operations duplicate the whole object and the
    // class can be kept by value in a container.
    int FcdProduto = 0;
    QString Fdescricao;
    Currency FvlPreco;
    Currency FvlAtacado;
    bool Fcomposto = false;
    bool FusaIngredientes = false;
    bool FusaTamanho = false;
};
