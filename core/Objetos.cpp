/*
 * Creates the sale's records, finds them in their lists and works out a few values from them. The
 * look-ups walk a TLista and hand back a pointer into it, or a null, empty or zero result when the
 * list is absent or nothing matches. Two methods take records out of a list: excluirItemNF moves a
 * line to the cancelled list, and organizarListaMensagens frees messages, so pointers to the
 * latter must not be kept across the call.
 */
#include "core/Objetos.h"

#include "core/Funcoes.h"
#include "platform/money/TextoDecimal.h"


namespace {

// First record of the list whose _numero is numero (exact text).
template <typename T>
T* primeiroComNumero(const QString& numero, const TLista<T>* lista) {
    if (!lista) return nullptr;
    for (T* r : *lista)
        if (r->_numero == numero) return r;
    return nullptr;
}

} // namespace

// --- Novo ----------------------------------------------------------------------

std::unique_ptr<TDadosNotaDevolucaoFornecedor> TDadosNotaDevolucaoFornecedor::Novo() {
    // As with the other Novo methods, the caller owns the record until TLista::Add takes it over.
    return std::make_unique<TDadosNotaDevolucaoFornecedor>();
}
std::unique_ptr<TLoteValidade> TLoteValidade::Novo() { return std::make_unique<TLoteValidade>(); }
// The batch list and the supplier-return data are members of the item, so
// every item has them from its construction.
std::unique_ptr<TItemNF> TItemNF::Novo() { return std::make_unique<TItemNF>(); }
std::unique_ptr<TImpostosNF> TImpostosNF::Novo() { return std::make_unique<TImpostosNF>(); }
std::unique_ptr<TPrevenda> TPrevenda::Novo() { return std::make_unique<TPrevenda>(); }
std::unique_ptr<TPedido> TPedido::Novo() { return std::make_unique<TPedido>(); }
std::unique_ptr<TCupomFiscal> TCupomFiscal::Novo() { return std::make_unique<TCupomFiscal>(); }
std::unique_ptr<TDevCliente> TDevCliente::Novo() { return std::make_unique<TDevCliente>(); }
std::unique_ptr<TNotaReferenciada> TNotaReferenciada::Novo() { return std::make_unique<TNotaReferenciada>(); }
std::unique_ptr<TCFOPItem> TCFOPItem::Novo() { return std::make_unique<TCFOPItem>(); }
std::unique_ptr<TProdutoComposto> TProdutoComposto::Novo() { return std::make_unique<TProdutoComposto>(); }
std::unique_ptr<THospitalar> THospitalar::Novo() { return std::make_unique<THospitalar>(); }
std::unique_ptr<TIBPT> TIBPT::Novo() { return std::make_unique<TIBPT>(); }
std::unique_ptr<TMensagemNCM> TMensagemNCM::Novo() { return std::make_unique<TMensagemNCM>(); }

// --- TItemNF ---------------------------------------------------------------------

TItemNF* TItemNF::retonrarItemNF(int numeroItem, const TLista<TItemNF>* lista) {
    if (!lista) return nullptr;
    for (TItemNF* item : *lista)
        if (item->_numeroItem == numeroItem) return item;
    return nullptr;
}

TItemNF* TItemNF::ultimoComNumero(int numeroItem, const TLista<TItemNF>* lista) {
    if (!lista) return nullptr;
    for (int i = lista->Count() - 1; i >= 0; --i)
        if (TItemNF* item = lista->Items(i); item->_numeroItem == numeroItem) return item;
    return nullptr;
}

TItemNF* TItemNF::retonrarItemNFPeloCodigo(const QString& codigo, const TLista<TItemNF>* lista) {
    if (!lista) return nullptr;
    TItemNF* achado = nullptr;
    for (TItemNF* item : *lista)
        if (item->_codigo == codigo) achado = item;
    return achado;
}

// The result does not tell whether a line was found. When none has the number,
// listaDeItensCancelados is left as it was, even absent.
bool TItemNF::excluirItemNF(int numeroItem, TLista<TItemNF>* listaDeItensNF,
                            std::unique_ptr<TLista<TItemNF>>& listaDeItensCancelados) {
    if (!listaDeItensNF) return false;
    for (int i = 0; i < listaDeItensNF->Count(); ++i) {
        TItemNF* item = listaDeItensNF->Items(i);
        if (item->_numeroItem != numeroItem) continue;
        item->_codigoTotalizadorECF = item->_isProduto ? QStringLiteral("Can-T") : QStringLiteral("Can-S");
        // Extract passes ownership without copying the line, so pointers to it stay valid in the
        // other list. It also shortens the list being walked, hence the break right after.
        garantirLista(listaDeItensCancelados).Add(listaDeItensNF->Extract(i));
        break;
    }
    return false;
}

void TItemNF::adicionarLote(std::unique_ptr<TLoteValidade> lote) {
    // TLista::Add must not get a null record, so a null batch is dropped here.
    if (lote) _listaDeLoteValidade.Add(std::move(lote));
}

// --- launches ---------------------------------------------------------------------

Currency TPrevenda::entregaNoCentavo(const Currency& taxa) {
    // Rounding comes before the test, so a fee of 0.004 becomes 0.00 and counts as none, while
    // 0.005 becomes 0.01. A negative fee gives zero.
    const Currency centavos = taxa.arredondada(2);
    return centavos > Currency() ? centavos : Currency();
}

TPrevenda* TPrevenda::retornarPrevenda(const QString& numeroPrevenda, const TLista<TPrevenda>* lista) {
    // Leaving early on an empty list means a numeroPrevenda that is no integer throws only when
    // there is something to search. A match ends the walk, so a bad _numero behind it is not read.
    if (!lista || lista->isEmpty()) return nullptr;
    // Both numbers are compared written with six digits; two integers give the
    // same six-digit text exactly when they are equal.
    const int procurado = textoParaInteiro(numeroPrevenda);
    for (TPrevenda* p : *lista)
        if (textoParaInteiro(p->_numero) == procurado) return p;
    return nullptr;
}

TPedido* TPedido::retornarPedido(const QString& numeroPedido, const TLista<TPedido>* lista) {
    // Unlike retornarPrevenda, this compares text: "12" does not find "000012".
    return primeiroComNumero(numeroPedido, lista);
}

TCupomFiscal* TCupomFiscal::retornarCupomFiscal(const QString& numeroCupom, const TLista<TCupomFiscal>* lista) {
    return primeiroComNumero(numeroCupom, lista);
}

TDevCliente* TDevCliente::retornarDevCliente(const QString& numeroDevolucao, const TLista<TDevCliente>* lista) {
    return primeiroComNumero(numeroDevolucao, lista);
}

// --- other records -------------------------------------------------------------------

bool TNotaReferenciada::notaJaReferenciada(const QString& numeroLancamento,
                                           const TLista<TNotaReferenciada>* lista) {
    return primeiroComNumero(numeroLancamento, lista) != nullptr;
}

QString TCFOPItem::retornarCFOP(const QString& CST_ICMS, const TLista<TCFOPItem>* lista) {
    if (!lista) return QString();
    for (TCFOPItem* c : *lista)
        if (c->_CstIcms == CST_ICMS && c->_repetir) return c->_CFOP;
    return QString();
}

double TIBPT::retornarAliquotaIBPT(const QString& NCM, int CST_ICMS, const TLista<TIBPT>* lista) {
    if (!lista) return 0;
    for (TIBPT* linha : *lista) {
        // The first matching row wins, not the longest, so the list's order matters: with "22"
        // ahead of "2203", the code "22030000" takes the rate of "22". A code shorter than the
        // row's _NCM does not match it.
        if (NCM.left(linha->_NCM.size()) != linha->_NCM) continue;
        const bool nacional = CST_ICMS == 0 || CST_ICMS == 3 || CST_ICMS == 4 || CST_ICMS == 5;
        // The rows hold percentages: 13.45 comes back as 0.1345.
        return (nacional ? linha->_aliquotaNacionalFederal : linha->_aliquotaImportadaFederal) / 100;
    }
    return 0;
}

TMensagemNCM* TMensagemNCM::retornarNCM(int codigo, const TLista<TMensagemNCM>* lista) {
    if (!lista) return nullptr;
    for (TMensagemNCM* m : *lista)
        if (m->codigo == codigo) return m;
    return nullptr;
}

void TMensagemNCM::organizarListaMensagens(TLista<TMensagemNCM>* listaMensagen, const TLista<TItemNF>* listaItens) {
    if (!listaMensagen) return;
    // Runs once per message and walks the lines up to the first that has the code.
    const auto temItem = [listaItens](int codigo) {
        if (!listaItens) return false;
        for (TItemNF* item : *listaItens)
            if (item->_codigo_NCM == codigo) return true;
        return false;
    };
    // Walk from the end, so that a removal never skips the message behind it.
    for (int i = listaMensagen->Count() - 1; i >= 0; --i)
        if (!temItem(listaMensagen->Items(i)->codigo)) listaMensagen->Delete(i);
}

Currency valorDaLinha(const TItemNF& item) {
    // Rounding only the product matters: 3 x 3.3333 is 9.9999 and gives 10.00, while a price cut
    // to 3.33 first would give 9.99.
    return decimal::valorDaLinha(item._quantidade, item._PrecoReal);
}
