/*
 * Checks the records of a sale and the owning list that holds them. The first cases fix the list's
 * contract: order, index errors and who frees a record, watched through a counter of live
 * instances. The later ones build small lists with the helpers below and run the static look-ups
 * on them, where the expected result is often a particular pointer, so that the choice between
 * duplicates is tested and not just that something was found. Cancelling moves a line from one
 * list to another, and the last case runs a whole sale through these operations and then drops the
 * lists.
 */
#include "core/Objetos.h"

#include "platform/Excecao.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ObjetosTest {

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Runs f and returns the message of the Excecao it throws (empty when none).
template <typename F>
QString mensagemLancada(F f) {
    // Only Excecao is caught; an exception of another type goes on to the test framework and fails
    // the case.
    try {
        f();
    } catch (const Excecao& e) {
        return e.mensagem();
    }
    return QString();
}

// A record that counts its live instances, to see what the list frees.
struct Contado {
    // The counter is shared by the whole program, so a test that relies on it must set it to zero
    // before building its records.
    static inline int vivos = 0;
    // An implicit copy would skip this increment but still run the decrement below, so the count
    // holds only while records are built here and passed by pointer.
    explicit Contado(int v = 0) : valor(v) { ++vivos; }
    ~Contado() { --vivos; }
    int valor;
};

// Lists the values in list order, so one comparison checks content and order together.
std::vector<int> valores(const TLista<Contado>& lista) {
    std::vector<int> r;
    for (Contado* c : lista) r.push_back(c->valor);
    return r;
}

// --- builders of lists -------------------------------------------------------------

struct Linha {
    int numero;
    const char* codigo;
    // Goods unless told otherwise; cases that need a service line pass false.
    bool produto = true;
};

std::unique_ptr<TLista<TItemNF>> itens(std::initializer_list<Linha> linhas) {
    auto lista = std::make_unique<TLista<TItemNF>>();
    for (const Linha& l : linhas) {
        // Add takes the ownership and returns a plain pointer to the same record, so the fields
        // can be filled after the record is already in the list.
        TItemNF* item = lista->Add(TItemNF::Novo());
        item->_numeroItem = l.numero;
        item->_codigo = u(l.codigo);
        item->_isProduto = l.produto;
    }
    return lista;
}

std::vector<int> numeros(const TLista<TItemNF>* lista) {
    std::vector<int> r;
    // An absent list gives the same empty result as an empty one.
    if (lista)
        for (TItemNF* i : *lista) r.push_back(i->_numeroItem);
    return r;
}

// Works for any record type with Novo() and a text field _numero, which lets the pre-sale, order,
// coupon, return and reference cases share it.
template <typename T>
std::unique_ptr<TLista<T>> comNumeros(std::initializer_list<const char*> numeros) {
    auto lista = std::make_unique<TLista<T>>();
    for (const char* n : numeros) lista->Add(T::Novo())->_numero = u(n);
    return lista;
}

} // namespace

// =====================================================================================
// The owning list

TEST(ObjetosLista, AddCountItemsEIndexOf) {
    TLista<Contado> lista;
    EXPECT_TRUE(lista.isEmpty());
    Contado* a = lista.Add(std::make_unique<Contado>(1));
    Contado* b = lista.Add(std::make_unique<Contado>(2));
    // Insert puts the new record before the one at that index: inserting 3 at index 1 of {1, 2}
    // gives {1, 3, 2}.
    Contado* c = lista.Insert(1, std::make_unique<Contado>(3));
    EXPECT_EQ(lista.Count(), 3);
    EXPECT_EQ(valores(lista), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(lista.Items(0), a);
    EXPECT_EQ(lista[1], c);
    EXPECT_EQ(lista.IndexOf(b), 2);
    // Has a valid value but was never added, so IndexOf must report -1 for it just as for null.
    Contado fora;
    EXPECT_EQ(lista.IndexOf(&fora), -1);
    EXPECT_EQ(lista.IndexOf(nullptr), -1);
}

TEST(ObjetosLista, IndiceForaDaListaDaErroEmVezDeLerMemoriaAlheia) {
    TLista<Contado> lista;
    lista.Add(std::make_unique<Contado>(1));
    // The message carries the refused index, so each check also proves that the error came from
    // the call it wraps and not from another one.
    const QString esperado = u("Índice da lista fora dos limites (%1)");
    EXPECT_EQ(mensagemLancada([&] { lista.Items(1); }), esperado.arg(1));
    EXPECT_EQ(mensagemLancada([&] { lista.Items(-1); }), esperado.arg(-1));
    EXPECT_EQ(mensagemLancada([&] { lista.Delete(5); }), esperado.arg(5));
    EXPECT_EQ(mensagemLancada([&] { lista.Extract(1); }), esperado.arg(1));
    // The list holds one record, so index 2 would leave a gap after it and is refused.
    EXPECT_EQ(mensagemLancada([&] { lista.Insert(2, std::make_unique<Contado>(9)); }), esperado.arg(2));
    EXPECT_EQ(lista.Count(), 1);
}

TEST(ObjetosLista, ALiberaOQueRetiraEEntregaOQueExtrai) {
    // Other tests also create these records; starting from zero makes the counts below absolute.
    Contado::vivos = 0;
    {
        TLista<Contado> lista;
        for (int v : {1, 2, 3, 4, 5}) lista.Add(std::make_unique<Contado>(v));
        EXPECT_EQ(Contado::vivos, 5);

        lista.Delete(0);
        EXPECT_EQ(Contado::vivos, 4);
        EXPECT_EQ(valores(lista), (std::vector<int>{2, 3, 4, 5}));

        // The list is {2, 3, 4, 5} here, so Items(1) is the record 3. Remove frees it and returns
        // the index it had.
        EXPECT_EQ(lista.Remove(lista.Items(1)), 1);
        EXPECT_EQ(Contado::vivos, 3);
        // This one lives on the stack and raises the count from 3 to 4. If Remove freed a record
        // it does not hold, the object would be destroyed twice.
        Contado fora(99);
        EXPECT_EQ(lista.Remove(&fora), -1);
        EXPECT_EQ(Contado::vivos, 4);  // the list did not touch it

        // Extract hands the ownership over: the list shrinks but the count stays at 4 until the
        // caller lets go of the record.
        std::unique_ptr<Contado> extraido = lista.Extract(0);
        EXPECT_EQ(extraido->valor, 2);
        EXPECT_EQ(valores(lista), (std::vector<int>{4, 5}));
        EXPECT_EQ(Contado::vivos, 4);  // still alive, now the caller's
        extraido.reset();
        EXPECT_EQ(Contado::vivos, 3);

        lista.Clear();
        EXPECT_EQ(lista.Count(), 0);
        EXPECT_EQ(Contado::vivos, 1);  // only `fora`

        // Clear leaves the list usable. This record is left inside on purpose, to show that the
        // list's destructor frees what it still holds.
        lista.Add(std::make_unique<Contado>(6));
        EXPECT_EQ(Contado::vivos, 2);
    }
    EXPECT_EQ(Contado::vivos, 0);  // the list's own record went with it
}

TEST(ObjetosLista, GarantirListaCriaSoQuandoAusente) {
    std::unique_ptr<TLista<Contado>> lista;
    // The helper takes the pointer by reference, creates the list when it is null and returns the
    // list itself, so a record can be added in the same statement.
    garantirLista(lista).Add(std::make_unique<Contado>(1));
    ASSERT_TRUE(lista);
    TLista<Contado>* antes = lista.get();
    garantirLista(lista).Add(std::make_unique<Contado>(2));
    // The same address shows that the second call kept the existing list; a new one would have
    // lost the first record.
    EXPECT_EQ(lista.get(), antes);
    EXPECT_EQ(valores(*lista), (std::vector<int>{1, 2}));
}

TEST(ObjetosTextoCurto, UmCaractereGuardaSoOPrimeiro) {
    TPrevenda p;
    EXPECT_EQ(p._tipo_prevenda.texto(), QString());
    p._tipo_prevenda = u("Delivery");
    EXPECT_EQ(p._tipo_prevenda, u("D"));
    // Assigned from a plain literal here and from a QString above, so both kinds of assignment are
    // covered.
    p._tipo_prevenda = "B";
    EXPECT_EQ(p._tipo_prevenda.texto(), u("B"));
    // Assigning an empty text must clear the "B" stored before, not leave it in place.
    p._tipo_prevenda = QString();
    EXPECT_TRUE(p._tipo_prevenda.texto().isEmpty());
}

// =====================================================================================
// Novo

TEST(ObjetosNovo, ItemNasceZeradoComListaDeLotesEDadosDeDevolucao) {
    // Looks at a sample of numbers, amounts, flags, dates and texts, since a field left without an
    // initial value would hold whatever was in memory.
    auto item = TItemNF::Novo();
    EXPECT_EQ(item->_numeroItem, 0);
    EXPECT_TRUE(item->_codigo.isEmpty());
    EXPECT_EQ(item->_quantidade, 0.0);
    EXPECT_TRUE(item->_precoTotal.eZero());
    EXPECT_TRUE(item->_PrecoRealTotal.eZero());
    EXPECT_TRUE(item->_vFCPSTRet.eZero());
    EXPECT_FALSE(item->_isProduto);
    EXPECT_FALSE(item->_alterarEstoque);
    EXPECT_TRUE(item->_dataUsoMaterial.isNull());
    EXPECT_TRUE(item->_codigoTotalizadorECF.isEmpty());
    EXPECT_EQ(item->_listaDeLoteValidade.Count(), 0);
    EXPECT_TRUE(item->_dadosDevolucaoFornecedor._codigoItem.isEmpty());
    EXPECT_TRUE(item->_dadosDevolucaoFornecedor._numeroNota.isEmpty());

    auto totais = TImpostosNF::Novo();
    EXPECT_TRUE(totais->_vTotalNF.eZero());
    EXPECT_EQ(totais->_pDesconto, 0.0);
    EXPECT_TRUE(totais->_vFCP.eZero());

    auto lote = TLoteValidade::Novo();
    EXPECT_TRUE(lote->_dVal.isNull());
    EXPECT_EQ(lote->_qLote, 0.0);
}

TEST(ObjetosNovo, ItemGuardaOsLotesNaOrdemEOsLevaConsigo) {
    auto item = TItemNF::Novo();
    for (const char* n : {"L1", "L2"}) {
        auto lote = TLoteValidade::Novo();
        lote->_nLote = u(n);
        // The move gives the batch to the item; after it the local pointer is empty and must not
        // be used.
        item->adicionarLote(std::move(lote));
    }
    ASSERT_EQ(item->_listaDeLoteValidade.Count(), 2);
    EXPECT_EQ(item->_listaDeLoteValidade.Items(0)->_nLote, u("L1"));
    EXPECT_EQ(item->_listaDeLoteValidade.Items(1)->_nLote, u("L2"));
    // Freeing the item frees its batches (checked by the leak run).
}

// =====================================================================================
// Pre-sales: numbers compared as six-digit texts

TEST(ObjetosPrevenda, NumeroComparadoComoInteiroDeSeisDigitos) {
    // indice is the position of the expected record, with -1 for no match. An index, and not just
    // a yes or no, is needed to tell the first of several matches from a later one.
    struct Caso { const char* procurado; std::initializer_list<const char*> lista; int indice; };
    const Caso casos[] = {
        {"12", {"000012"}, 0},
        {"000012", {"12"}, 0},
        {"12", {"000011", "000012", "12"}, 1},   // first match
        {"  12", {"000012"}, 0},                 // leading blanks are read
        {"+12", {"000012"}, 0},
        {"0", {"000000"}, 0},
        {"1234567", {"1234567"}, 0},            // more than six digits
        {"13", {"000012"}, -1},
        {"120", {"000012"}, -1},
    };
    for (const Caso& c : casos) {
        auto lista = comNumeros<TPrevenda>(c.lista);
        // Both sides are read as integers, so "12", "+12" and "000012" all meet as 12. Six digits
        // is a minimum width and not a limit: "1234567" is not cut and still finds itself.
        TPrevenda* achada = TPrevenda::retornarPrevenda(u(c.procurado), lista.get());
        TPrevenda* esperada = c.indice < 0 ? nullptr : lista->Items(c.indice);
        EXPECT_EQ(achada, esperada) << c.procurado;
    }
}

TEST(ObjetosPrevenda, ListaAusenteOuVaziaNaoAchaNada) {
    // The list is looked at before the number is converted, so no conversion error can arise when
    // there is nothing to compare with.
    EXPECT_EQ(TPrevenda::retornarPrevenda(u("12"), nullptr), nullptr);
    TLista<TPrevenda> vazia;
    EXPECT_EQ(TPrevenda::retornarPrevenda(u("12"), &vazia), nullptr);
    // Nothing is read, so a bad number goes unnoticed.
    EXPECT_EQ(TPrevenda::retornarPrevenda(u("abc"), nullptr), nullptr);
    EXPECT_EQ(TPrevenda::retornarPrevenda(u("abc"), &vazia), nullptr);
}

TEST(ObjetosPrevenda, NumeroQueNaoEInteiroDaErroDeConversao) {
    struct Caso { const char* procurado; std::initializer_list<const char*> lista; const char* erro; };
    const Caso casos[] = {
        {"abc", {"000012"}, "abc"},
        {"", {"000012"}, ""},
        {"12 ", {"000012"}, "12 "},            // trailing blanks are not read
        {"1.2", {"000012"}, "1.2"},
        {"2147483648", {"000012"}, "2147483648"},  // beyond 32 bits
        {"12", {"000011", "x1", "000012"}, "x1"},   // a stored number met on the walk
    };
    // Stored numbers are converted one by one during the walk. Looking for "12" in {"000011",
    // "x1", "000012"} passes the first, fails on "x1" and never reaches the match behind it.
    for (const Caso& c : casos) {
        auto lista = comNumeros<TPrevenda>(c.lista);
        EXPECT_EQ(mensagemLancada([&] { TPrevenda::retornarPrevenda(u(c.procurado), lista.get()); }),
                  u("'%1' não é um valor inteiro válido").arg(u(c.erro)))
            << c.procurado;
    }
    // A bad stored number behind the match is never read.
    auto lista = comNumeros<TPrevenda>({"000012", "x1"});
    EXPECT_EQ(TPrevenda::retornarPrevenda(u("12"), lista.get()), lista->Items(0));
    // Limits of the 32-bit integer are still numbers.
    lista = comNumeros<TPrevenda>({"2147483647", "-2147483648"});
    // The smallest 32-bit value is found at index 1, after the largest one has been read and
    // passed over, so both ends of the range convert without error.
    EXPECT_EQ(TPrevenda::retornarPrevenda(u("-2147483648"), lista.get()), lista->Items(1));
}

// =====================================================================================
// Orders, coupons, customer returns and referenced documents: exact numbers

template <typename T>
class ObjetosNumeroExato : public ::testing::Test {
protected:
    // Declared without a general body. Each type in the list of types needs its own specialisation
    // below; a type added without one compiles but fails to link.
    static T* procurar(const QString& numero, const TLista<T>* lista);
};
template <>
TPedido* ObjetosNumeroExato<TPedido>::procurar(const QString& n, const TLista<TPedido>* l) {
    return TPedido::retornarPedido(n, l);
}
template <>
TCupomFiscal* ObjetosNumeroExato<TCupomFiscal>::procurar(const QString& n, const TLista<TCupomFiscal>* l) {
    return TCupomFiscal::retornarCupomFiscal(n, l);
}
template <>
TDevCliente* ObjetosNumeroExato<TDevCliente>::procurar(const QString& n, const TLista<TDevCliente>* l) {
    return TDevCliente::retornarDevCliente(n, l);
}
template <>
TNotaReferenciada* ObjetosNumeroExato<TNotaReferenciada>::procurar(const QString& n,
                                                                 const TLista<TNotaReferenciada>* l) {
    // The referenced-document look-up answers yes or no; "yes" is shown by the
    // record of that number, so the cases can check it.
    if (!TNotaReferenciada::notaJaReferenciada(n, l)) return nullptr;
    // Reached only after a "yes", which implies that the list is present and not empty; that makes
    // the loop and the Items(0) below valid.
    for (TNotaReferenciada* r : *l)
        if (r->_numero == n) return r;
    return l->Items(0);  // a "yes" without such a record: the check below fails
}

using ComNumeroExato = ::testing::Types<TPedido, TCupomFiscal, TDevCliente, TNotaReferenciada>;
// Runs the typed cases once per record type, so the four look-ups are held to the same rule of
// exact text.
TYPED_TEST_SUITE(ObjetosNumeroExato, ComNumeroExato);

TYPED_TEST(ObjetosNumeroExato, NumeroIgualComoTextoSemAjuste) {
    // Only found or not found is recorded here, because the typed cases cannot tell which
    // duplicate was returned; the order case further down checks that.
    struct Caso { const char* procurado; std::initializer_list<const char*> lista; bool acha; };
    const Caso casos[] = {
        {"12", {"12"}, true},
        {"12", {"000012"}, false},  // no padding here
        {"000012", {"12"}, false},
        {"12", {"12 "}, false},     // no trimming
        {"A1", {"a1"}, false},      // case counts
        {"", {""}, true},
        {"12", {"7", "12", "12"}, true},
    };
    for (const Caso& c : casos) {
        auto lista = comNumeros<TypeParam>(c.lista);
        TypeParam* achado = TestFixture::procurar(u(c.procurado), lista.get());
        // The number sought is printed on failure. With several rows sharing "12", the row is told
        // apart by its list and expected result.
        EXPECT_EQ(achado != nullptr, c.acha) << c.procurado;
        if (achado) {
            EXPECT_EQ(achado->_numero, u(c.procurado));
        }
    }
    EXPECT_EQ(TestFixture::procurar(u("12"), nullptr), nullptr);
    TLista<TypeParam> vazia;
    EXPECT_EQ(TestFixture::procurar(u("12"), &vazia), nullptr);
}

TEST(ObjetosPedido, DevolveOPrimeiroDeNumerosRepetidos) {
    // The duplicates hold the same number, so only comparing the pointers shows which one came
    // back: index 1, the first "12" after the "5".
    auto lista = comNumeros<TPedido>({"5", "12", "12"});
    EXPECT_EQ(TPedido::retornarPedido(u("12"), lista.get()), lista->Items(1));
    auto cupons = comNumeros<TCupomFiscal>({"12", "12"});
    EXPECT_EQ(TCupomFiscal::retornarCupomFiscal(u("12"), cupons.get()), cupons->Items(0));
    auto devolucoes = comNumeros<TDevCliente>({"3", "12", "12"});
    EXPECT_EQ(TDevCliente::retornarDevCliente(u("12"), devolucoes.get()), devolucoes->Items(1));
}

// =====================================================================================
// Items

TEST(ObjetosItem, RetonrarItemNFAchaOPrimeiroDoNumero) {
    // Numbers and positions differ on purpose: number 4 sits at index 3 and number 3 does not
    // exist, so a look-up by position would fail.
    auto lista = itens({{1, "A"}, {2, "B"}, {2, "C"}, {4, "D"}});
    EXPECT_EQ(TItemNF::retonrarItemNF(1, lista.get()), lista->Items(0));
    EXPECT_EQ(TItemNF::retonrarItemNF(2, lista.get()), lista->Items(1));
    EXPECT_EQ(TItemNF::retonrarItemNF(4, lista.get()), lista->Items(3));
    EXPECT_EQ(TItemNF::retonrarItemNF(3, lista.get()), nullptr);
    EXPECT_EQ(TItemNF::retonrarItemNF(0, lista.get()), nullptr);
    EXPECT_EQ(TItemNF::retonrarItemNF(1, nullptr), nullptr);
}

TEST(ObjetosItem, UltimoComNumeroProcuraDoFim) {
    auto lista = itens({{1, "A"}, {2, "B"}, {2, "C"}, {4, "D"}});
    struct Caso { int numero; int indice; };
    // The same four lines as in the case above, but number 2 now gives index 2, the line "C",
    // where the search from the front gives index 1.
    for (const Caso& c : {Caso{1, 0}, Caso{2, 2}, Caso{4, 3}, Caso{3, -1}, Caso{0, -1}}) {
        TItemNF* esperado = c.indice < 0 ? nullptr : lista->Items(c.indice);
        EXPECT_EQ(TItemNF::ultimoComNumero(c.numero, lista.get()), esperado) << c.numero;
    }
    EXPECT_EQ(TItemNF::ultimoComNumero(1, nullptr), nullptr);
    TLista<TItemNF> vazia;
    EXPECT_EQ(TItemNF::ultimoComNumero(1, &vazia), nullptr);
}

// Searches from the end, unlike the look-up by line number: when a product was entered twice, the
// later line is the one returned.
TEST(ObjetosItem, RetonrarItemNFPeloCodigoAchaOUltimo) {
    struct Caso { const char* codigo; int indice; };
    const Caso casos[] = {
        {"789", 2},    // two lines of the same product: the later one
        {"100", 1},
        {"1", -1},     // no partial match
        {"789 ", -1},  // no trimming
        {"abc", -1},   // case counts ("ABC" is in the list)
        {"ABC", 3},
    };
    auto lista = itens({{1, "789"}, {2, "100"}, {3, "789"}, {4, "ABC"}});
    for (const Caso& c : casos) {
        TItemNF* esperado = c.indice < 0 ? nullptr : lista->Items(c.indice);
        EXPECT_EQ(TItemNF::retonrarItemNFPeloCodigo(u(c.codigo), lista.get()), esperado) << c.codigo;
    }
    EXPECT_EQ(TItemNF::retonrarItemNFPeloCodigo(u("789"), nullptr), nullptr);
    TLista<TItemNF> vazia;
    EXPECT_EQ(TItemNF::retonrarItemNFPeloCodigo(u("789"), &vazia), nullptr);
}

// The two lists of the sale screen: live lines and cancelled ones.
class ObjetosExclusao : public ::testing::Test {
protected:
    // Three goods lines and one service line, so both totaliser marks can be reached. The list of
    // cancelled lines starts present but empty.
    void SetUp() override {
        vivos = itens({{1, "A", true}, {2, "S", false}, {3, "B", true}, {4, "B", true}});
        cancelados = std::make_unique<TLista<TItemNF>>();
    }
    std::unique_ptr<TLista<TItemNF>> vivos;
    std::unique_ptr<TLista<TItemNF>> cancelados;
};

TEST_F(ObjetosExclusao, CancelaMoveALinhaEMarcaOTotalizador) {
    struct Caso { int numero; const char* totalizador; std::vector<int> restam; };
    const Caso casos[] = {
        {1, "Can-T", {2, 3, 4}},  // goods
        {2, "Can-S", {1, 3, 4}},  // service
        {4, "Can-T", {1, 2, 3}},  // last line
    };
    for (const Caso& c : casos) {
        // The previous round moved a line out, so the lists are built afresh; otherwise the later
        // rows would start with fewer than four lines.
        SetUp();
        // Keep the pointer before cancelling: afterwards the number is no longer found among the
        // live lines, and the pointer is needed to prove that the record was moved and not copied.
        TItemNF* linha = TItemNF::retonrarItemNF(c.numero, vivos.get());
        ASSERT_NE(linha, nullptr);
        // The result is false although the line was cancelled, and also when nothing is found, so
        // callers must look at the lists to learn what happened.
        EXPECT_FALSE(TItemNF::excluirItemNF(c.numero, vivos.get(), cancelados));
        // The lines behind move up but keep their numbers.
        EXPECT_EQ(numeros(vivos.get()), c.restam) << c.numero;
        ASSERT_EQ(cancelados->Count(), 1);
        EXPECT_EQ(cancelados->Items(0), linha);  // the same record, now owned by the other list
        EXPECT_EQ(linha->_numeroItem, c.numero);
        EXPECT_EQ(linha->_codigoTotalizadorECF, u(c.totalizador));
        EXPECT_EQ(TItemNF::retonrarItemNF(c.numero, vivos.get()), nullptr);
    }
}

TEST_F(ObjetosExclusao, CanceladosVaoParaOFimNaOrdemDoCancelamento) {
    // Cancelling 3 before 1 makes the order of cancelling differ from the order of the lines; a
    // sorted result would be {1, 3}.
    EXPECT_FALSE(TItemNF::excluirItemNF(3, vivos.get(), cancelados));
    EXPECT_FALSE(TItemNF::excluirItemNF(1, vivos.get(), cancelados));
    EXPECT_EQ(numeros(cancelados.get()), (std::vector<int>{3, 1}));
    EXPECT_EQ(numeros(vivos.get()), (std::vector<int>{2, 4}));
    // Cancelling the same number again finds nothing.
    EXPECT_FALSE(TItemNF::excluirItemNF(3, vivos.get(), cancelados));
    EXPECT_EQ(cancelados->Count(), 2);
}

TEST_F(ObjetosExclusao, NumeroAusenteNaoMudaNada) {
    // Values just outside the range 1 to 4 and a negative one. If the number were taken for an
    // index, 0 would wrongly hit the first line.
    for (int numero : {0, 5, -1}) {
        EXPECT_FALSE(TItemNF::excluirItemNF(numero, vivos.get(), cancelados));
        EXPECT_EQ(numeros(vivos.get()), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(cancelados->Count(), 0);
        for (TItemNF* i : *vivos) EXPECT_TRUE(i->_codigoTotalizadorECF.isEmpty());
    }
}

TEST_F(ObjetosExclusao, SoOPrimeiroDeNumerosRepetidosSai) {
    vivos = itens({{7, "A"}, {7, "B"}});
    EXPECT_FALSE(TItemNF::excluirItemNF(7, vivos.get(), cancelados));
    ASSERT_EQ(vivos->Count(), 1);
    EXPECT_EQ(vivos->Items(0)->_codigo, u("B"));
    // The line that stays must not carry the cancelled mark, which shows that only the moved
    // record was changed.
    EXPECT_TRUE(vivos->Items(0)->_codigoTotalizadorECF.isEmpty());
}

TEST_F(ObjetosExclusao, ListaDeItensAusenteOuVaziaNaoMudaNada) {
    std::unique_ptr<TLista<TItemNF>> semCancelados;
    EXPECT_FALSE(TItemNF::excluirItemNF(1, nullptr, semCancelados));
    TLista<TItemNF> vazia;
    EXPECT_FALSE(TItemNF::excluirItemNF(1, &vazia, semCancelados));
    // The list of cancelled lines is created only when a line has to go into it, so a call that
    // finds nothing leaves it null.
    EXPECT_FALSE(semCancelados);
}

TEST_F(ObjetosExclusao, ListaDeCanceladosAusenteECriadaEmVezDePerderALinha) {
    cancelados.reset();
    EXPECT_FALSE(TItemNF::excluirItemNF(2, vivos.get(), cancelados));
    ASSERT_TRUE(cancelados);
    EXPECT_EQ(numeros(cancelados.get()), (std::vector<int>{2}));
    EXPECT_EQ(cancelados->Items(0)->_codigoTotalizadorECF, u("Can-S"));
    EXPECT_EQ(numeros(vivos.get()), (std::vector<int>{1, 3, 4}));
}

// =====================================================================================
// CFOP per tax situation

TEST(ObjetosCFOP, SoLinhasComRepetirContam) {
    // A local type that hides the Linha used by the item builder above; it pairs a tax situation
    // with its CFOP and the flag that makes the row count.
    struct Linha { const char* cst; const char* cfop; bool repetir; };
    struct Caso { std::initializer_list<Linha> linhas; const char* cst; const char* esperado; };
    // In the first row "5102" comes earlier and has the right situation, but its flag is false, so
    // the search goes on to "5405". With both flags true the earlier one wins.
    const Caso casos[] = {
        {{{"000", "5102", false}, {"000", "5405", true}}, "000", "5405"},  // the one with _repetir
        {{{"000", "5102", false}}, "000", ""},
        {{{"000", "5102", true}, {"000", "5405", true}}, "000", "5102"},   // first qualifying
        {{{"060", "5405", true}, {"000", "5102", true}}, "000", "5102"},
        {{{"000", "5102", true}}, "00", ""},                                // exact comparison
        {{{"000", "5102", true}}, "000 ", ""},
        {{}, "000", ""},
    };
    for (const Caso& c : casos) {
        TLista<TCFOPItem> lista;
        for (const Linha& l : c.linhas) {
            TCFOPItem* item = lista.Add(TCFOPItem::Novo());
            item->_CstIcms = u(l.cst);
            item->_CFOP = u(l.cfop);
            item->_repetir = l.repetir;
        }
        EXPECT_EQ(TCFOPItem::retornarCFOP(u(c.cst), &lista), u(c.esperado)) << c.cst;
    }
    EXPECT_EQ(TCFOPItem::retornarCFOP(u("000"), nullptr), QString());
}

// =====================================================================================
// Approximate-tax rate

TEST(ObjetosIBPT, PrimeiraLinhaDoPrefixoEAliquotaPelaOrigem) {
    struct Linha { const char* ncm; double nacional; double importada; };
    // Builds a fresh table from short rows; the caller owns it and must keep it alive while the
    // look-up reads it.
    auto tabela = [](std::initializer_list<Linha> linhas) {
        auto lista = std::make_unique<TLista<TIBPT>>();
        for (const Linha& l : linhas) {
            TIBPT* t = lista->Add(TIBPT::Novo());
            t->_NCM = u(l.ncm);
            t->_aliquotaNacionalFederal = l.nacional;
            t->_aliquotaImportadaFederal = l.importada;
        }
        return lista;
    };
    // The table holds percentages and the look-up returns fractions: 13.45 becomes 0.1345 and 20.0
    // becomes 0.20.
    const auto quatroDigitos = tabela({{"2202", 13.45, 20.0}});
    struct Caso { const char* ncm; int origem; double esperado; };
    // Origins 0, 3, 4 and 5 take the national rate; the others tried here, even the negative one,
    // take the imported rate. The code sold must begin with the row's code and not the reverse, so
    // "220" does not match "2202".
    const Caso casos[] = {
        {"22021000", 0, 0.1345}, {"22021000", 3, 0.1345}, {"22021000", 4, 0.1345}, {"22021000", 5, 0.1345},
        {"22021000", 1, 0.20},   {"22021000", 2, 0.20},   {"22021000", 6, 0.20},   {"22021000", 8, 0.20},
        {"22021000", -1, 0.20},
        {"22031000", 0, 0.0},    // first four digits differ
        {"220", 0, 0.0},         // a code shorter than the row's prefix
        {"", 0, 0.0},
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(TIBPT::retornarAliquotaIBPT(u(c.ncm), c.origem, quatroDigitos.get()), c.esperado)
            << c.ncm << " origem " << c.origem;

    // The first matching row wins, even a shorter one; an empty prefix matches any code.
    const auto varias = tabela({{"9999", 1, 1}, {"22", 5, 6}, {"2202", 13.45, 20}, {"", 30, 40}});
    // The walk passes "9999" and stops at "22", giving 5 / 100 = 0.05, although the closer "2202"
    // comes next. More specific rows must therefore stand before shorter ones to have effect.
    EXPECT_DOUBLE_EQ(TIBPT::retornarAliquotaIBPT(u("22021000"), 0, varias.get()), 0.05);
    EXPECT_DOUBLE_EQ(TIBPT::retornarAliquotaIBPT(u("84713012"), 1, varias.get()), 0.40);

    EXPECT_EQ(TIBPT::retornarAliquotaIBPT(u("22021000"), 0, nullptr), 0.0);
    TLista<TIBPT> vazia;
    EXPECT_EQ(TIBPT::retornarAliquotaIBPT(u("22021000"), 0, &vazia), 0.0);
}

// =====================================================================================
// NCM messages

namespace {

std::unique_ptr<TLista<TMensagemNCM>> mensagens(std::initializer_list<int> codigos) {
    auto lista = std::make_unique<TLista<TMensagemNCM>>();
    for (int c : codigos) {
        TMensagemNCM* m = lista->Add(TMensagemNCM::Novo());
        m->codigo = c;
        // The text is made from the code, so each message differs from those of other codes.
        m->observacao_NCM = QStringLiteral("msg %1").arg(c);
    }
    return lista;
}

std::vector<int> codigos(const TLista<TMensagemNCM>& lista) {
    std::vector<int> r;
    for (TMensagemNCM* m : lista) r.push_back(m->codigo);
    return r;
}

std::unique_ptr<TLista<TItemNF>> itensDeNCM(std::initializer_list<int> ncms) {
    auto lista = std::make_unique<TLista<TItemNF>>();
    int n = 0;
    for (int c : ncms) {
        TItemNF* i = lista->Add(TItemNF::Novo());
        // Lines are numbered from 1 in the order given; only the NCM code matters to the clean-up
        // of messages.
        i->_numeroItem = ++n;
        i->_codigo_NCM = c;
    }
    return lista;
}

} // namespace

TEST(ObjetosMensagemNCM, RetornarNCMAchaOPrimeiroDoCodigo) {
    auto lista = mensagens({10, 20, 20});
    EXPECT_EQ(TMensagemNCM::retornarNCM(20, lista.get()), lista->Items(1));
    EXPECT_EQ(TMensagemNCM::retornarNCM(10, lista.get()), lista->Items(0));
    EXPECT_EQ(TMensagemNCM::retornarNCM(30, lista.get()), nullptr);
    EXPECT_EQ(TMensagemNCM::retornarNCM(10, nullptr), nullptr);
    // Also callable through any message, as the item construction does.
    TMensagemNCM qualquer;
    // Called through an instance, the look-up still searches the list it is given, not the message
    // it is called on.
    EXPECT_EQ(qualquer.retornarNCM(20, lista.get()), lista->Items(1));
}

TEST(ObjetosMensagemNCM, OrganizarDeixaSoAsMensagensDeItensDaVenda) {
    // The first row catches a loop that deletes while moving forward: after message 1 is removed,
    // 2 slides into its place and would be skipped. With only code 4 sold, all three before it
    // must go.
    struct Caso { std::initializer_list<int> mensagens; std::initializer_list<int> itens; std::vector<int> restam; };
    const Caso casos[] = {
        {{1, 2, 3, 4}, {4}, {4}},                // neighbours without items all go
        {{1, 2, 3, 4}, {1, 4}, {1, 4}},
        {{1, 2, 3, 4}, {2, 3, 2}, {2, 3}},
        {{4, 3, 2, 1}, {1, 2, 3, 4}, {4, 3, 2, 1}},  // order kept
        {{5, 5, 6}, {5}, {5, 5}},
        {{1, 2}, {}, {}},
        {{}, {1, 2}, {}},
    };
    for (const Caso& c : casos) {
        auto lista = mensagens(c.mensagens);
        auto vendidos = itensDeNCM(c.itens);
        TMensagemNCM::organizarListaMensagens(lista.get(), vendidos.get());
        // Codes are compared in sequence, so the messages that stay must also keep their order, as
        // {4, 3, 2, 1} shows.
        EXPECT_EQ(codigos(*lista), c.restam);
    }
}

TEST(ObjetosMensagemNCM, OrganizarComListasAusentes) {
    auto lista = mensagens({1, 2});
    TMensagemNCM::organizarListaMensagens(lista.get(), nullptr);  // no lines: every message goes
    EXPECT_EQ(lista->Count(), 0);
    auto vendidos = itensDeNCM({1});
    // Has no result to check; the case passes if the call returns without reading the absent list.
    TMensagemNCM::organizarListaMensagens(nullptr, vendidos.get());  // nothing to do
}

// =====================================================================================
// Ownership through a whole sale: every record reachable from the lists is
// freed with them (checked under the leak detector).

TEST(ObjetosPosse, VendaInteiraSeDesfazComAsListas) {
    // The lists start null and are created on first use, so the look-ups and the cancelling below
    // also meet absent lists.
    std::unique_ptr<TLista<TItemNF>> listaDeItensNF;
    std::unique_ptr<TLista<TItemNF>> listaDeItensCancelados;
    std::unique_ptr<TLista<TMensagemNCM>> listaDeMensagemNCM;
    std::unique_ptr<TImpostosNF> totaisNF = TImpostosNF::Novo();

    for (int n = 1; n <= 5; ++n) {
        TItemNF* item = garantirLista(listaDeItensNF).Add(TItemNF::Novo());
        item->_numeroItem = n;
        // Odd lines get code 1 and even lines code 0, so five items share two messages, added in
        // the order 1, 0.
        item->_codigo_NCM = n % 2;
        item->_isProduto = n != 3;
        item->_precoTotal = Currency::deDouble(1.5 * n);
        auto lote = TLoteValidade::Novo();
        lote->_nLote = QStringLiteral("L%1").arg(n);
        item->adicionarLote(std::move(lote));
        // On the first pass the message list is still null, which the look-up answers with null; a
        // message is added once per code, however many lines share it.
        if (!TMensagemNCM::retornarNCM(item->_codigo_NCM, listaDeMensagemNCM.get())) {
            TMensagemNCM* m = garantirLista(listaDeMensagemNCM).Add(TMensagemNCM::Novo());
            m->codigo = item->_codigo_NCM;
        }
        totaisNF->_vTotalProdutos += item->_precoTotal;
    }
    // 1.5 times the sum of 1 to 5, that is 1.5 x 15 = 22.5.
    EXPECT_EQ(totaisNF->_vTotalProdutos, Currency::deDouble(22.5));

    TItemNF::excluirItemNF(3, listaDeItensNF.get(), listaDeItensCancelados);
    TItemNF::excluirItemNF(1, listaDeItensNF.get(), listaDeItensCancelados);
    TItemNF::excluirItemNF(5, listaDeItensNF.get(), listaDeItensCancelados);
    TMensagemNCM::organizarListaMensagens(listaDeMensagemNCM.get(), listaDeItensNF.get());
    EXPECT_EQ(codigos(*listaDeMensagemNCM), (std::vector<int>{0}));
    EXPECT_EQ(numeros(listaDeItensCancelados.get()), (std::vector<int>{3, 1, 5}));
    // The batch went along inside item 1 when the item changed lists, so it still belongs to that
    // item and is freed with it.
    EXPECT_EQ(listaDeItensCancelados->Items(1)->_listaDeLoteValidade.Items(0)->_nLote, u("L1"));

    // The screen reset discards every list with its records.
    listaDeItensNF.reset();
    listaDeItensCancelados.reset();
    listaDeMensagemNCM.reset();
    totaisNF.reset();
}

} // namespace arquivo_ObjetosTest
