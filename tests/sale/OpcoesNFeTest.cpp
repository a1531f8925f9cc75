// The NF-e tab's rules without a window: the defaults of the option boxes by
// profile and settings, the installation switches, the CFOP proposed for a
// customer return and the CFOPs of an NFC-e, the digits-only input, the tax
// complement note and the spreading of a typed weight.

#include <gtest/gtest.h>

#include "core/Funcoes.h"
#include "core/Objetos.h"
#include "platform/ui/EntradaDeDigitos.h"
#include "platform/ui/Mensagem.h"
#include "fiscal/OpcoesNFe.h"
#include "fiscal/TotaisEditaveisNFe.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <optional>
#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_OpcoesNFeTest {

namespace {

using C = ControleNFe;
using P = PropriedadeNFe;

// The NF-e tab's switches of a profile under an installation file.
PerfilOpcoesNFe opcoesDoArquivo(const QString& empresa, const QString& ini) {
    // Reads the installation file, works out the whole profile for the company and keeps only its
    // NF-e part, so the tests go through the same reading and matching of names as a full profile
    // does.
    return calcularPerfilInstalacao(empresa, {}, lerConfiguracaoPerfil(ini)).opcoesNFe;
}

// No installation file: every switch takes its default list.
PerfilOpcoesNFe perfilPadrao(const char* empresa) {
    // The path must not exist: it is what makes the defaults apply, so a case depends only on the
    // name passed to it.
    return opcoesDoArquivo(QString::fromLatin1(empresa), QStringLiteral("/nao/existe/Instalacao.ini"));
}

// One expected property of one control. The value has three states, and "untouched" is checked as
// strictly as true or false, since an empty optional does not equal false.
struct Esperado {
    C controle;
    P propriedade;
    std::optional<bool> valor;  // empty: no step touches it
};

// One row of the defaults table: the inputs copied into TEntradaOpcoesNFe, then the expectations
// peculiar to that row. What holds for every row belongs in the list `sempre`, not here.
struct CasoPadrao {
    const char* nome;
    const char* empresa;
    const char* atividade;
    bool abaNFe;
    bool liberarPreco;
    bool lote;
    const char* concessionaria;
    bool comissaoPorItem;
    std::vector<Esperado> esperados;
};

// Looks up one property in the folded state. The answer is empty when the control has no entry at
// all, and also when it has one whose property was never set: CkbGNRE is expected unticked while
// its visibility stays untouched.
std::optional<bool> valorDe(const QMap<C, TEstadoControleNFe>& estado, C c, P p) {
    const auto it = estado.constFind(c);
    if (it == estado.constEnd()) return std::nullopt;
    switch (p) {
    case P::Habilitado: return it->habilitado;
    case P::Marcado: return it->marcado;
    case P::Visivel: return it->visivel;
    }
    // Reached only by a value outside the three enumerators; the switch returns for each of them.
    return std::nullopt;
}

// Words for the failure message, so that a property nobody touched is not mistaken there for one
// set to false.
const char* texto(std::optional<bool> v) { return !v ? "intocado" : (*v ? "sim" : "não"); }

// Runs each row through the step list and checks the state it ends in. The order of the steps is
// not seen here; the next test looks at it.
TEST(OpcoesPadraoNFe, PorPerfilEConfiguracao) {
    const std::optional<bool> sim = true, nao = false, intocado = std::nullopt;
    // The first four rows cross the active tab with the free price. EdtPreco is closed with tab
    // and no free price, open with both, closed with free price alone, and open with neither when
    // the profile itself frees the price. Some profile names and flags are written in lower case
    // or with a trailing space on purpose: they must match all the same.
    const CasoPadrao casos[] = {
        {"perfil comum na aba NF-e sem preço livre", "DEMO", "", true, false, false, "", false,
         {{C::EdtPreco, P::Habilitado, nao},
          {C::ckIsencaoICMS, P::Habilitado, nao},
          {C::chkComprasNet, P::Habilitado, sim},
          {C::chkMaterial, P::Habilitado, nao},
          {C::chkMaterial, P::Visivel, intocado},
          {C::CkbDuplicata, P::Marcado, sim},
          {C::Concatenartextoservio1, P::Habilitado, intocado},
          {C::ckbHabilitarCampoIPI, P::Marcado, nao},
          {C::LblAnvisa, P::Visivel, intocado},
          {C::EdtComissao, P::Visivel, intocado},
          {C::BtBTnCarro, P::Visivel, intocado},
          {C::chkLoteValidade, P::Marcado, intocado}}},
        {"preço livre só na aba NF-e", "DEMO", "", true, true, false, "", false, {{C::EdtPreco, P::Habilitado, sim}}},
        {"preço livre na aba de venda", "DEMO", "", false, true, false, "", false,
         {{C::EdtPreco, P::Habilitado, nao}}},
        {"nota sem financeiro e preço livre", "quorvel ", "", false, false, false, "", false,
         {{C::EdtPreco, P::Habilitado, sim},
          {C::CkbDuplicata, P::Marcado, nao},
          {C::CkbDuplicata, P::Habilitado, sim},
          {C::Concatenartextoservio1, P::Habilitado, sim}}},
        {"hospitalar", "DEMO", "H", true, false, false, "", false,
         {{C::LblAnvisa, P::Visivel, sim},
          {C::EdtANVISA, P::Visivel, sim},
          {C::lblCodigoNoDestinatario, P::Visivel, sim},
          {C::EdtCodigoNoDestinatario, P::Visivel, sim},
          {C::chkMaterial, P::Habilitado, sim},
          {C::chkMaterial, P::Marcado, nao}}},
        {"hospitalar sem data de uso do material", "PLUVANSKI", "h", true, false, false, "", false,
         {{C::chkMaterial, P::Habilitado, nao}, {C::EdtANVISA, P::Visivel, sim}}},
        {"distribuidora mostra a comissão", "DEMO", "D", true, false, false, "", false,
         {{C::EdtComissao, P::Visivel, sim}, {C::lblComissaoPorItem, P::Visivel, sim}, {C::LblAnvisa, P::Visivel, intocado}}},
        {"comissão por item do perfil", "KQ", "", true, false, false, "", true,
         {{C::EdtComissao, P::Visivel, sim}, {C::lblComissaoPorItem, P::Visivel, sim}}},
        {"isenção de ICMS", "OQY", "", true, false, false, "", false, {{C::ckIsencaoICMS, P::Habilitado, sim}}},
        {"isenção de ICMS, segundo perfil", "vordek", "", true, false, false, "", false,
         {{C::ckIsencaoICMS, P::Habilitado, sim}, {C::ckIsencaoICMS, P::Marcado, nao}}},
        {"sem ComprasNet", "TRIMBOZEN", "", true, false, false, "", false,
         {{C::chkComprasNet, P::Habilitado, nao}, {C::chkComprasNet, P::Marcado, nao}}},
        {"IPI habilitado", "QUIRDONGE", "", true, false, false, "", false,
         {{C::ckbHabilitarCampoIPI, P::Marcado, sim}, {C::ckbHabilitarCampoIPI, P::Habilitado, sim}}},
        {"lote e validade", "DEMO", "", true, false, true, "", false,
         {{C::chkLoteValidade, P::Habilitado, sim}, {C::chkLoteValidade, P::Marcado, sim}}},
        {"concessionária mostra o botão do veículo", "DEMO", "", true, false, false, "s", false,
         {{C::BtBTnCarro, P::Visivel, sim}}},
    };
    // What every profile ends with.
    const std::vector<Esperado> sempre{
        {C::CkbEspecificacao, P::Habilitado, sim}, {C::CkbEspecificacao, P::Marcado, nao},
        {C::CkbDtSaida, P::Habilitado, sim},       {C::chkImportacao, P::Habilitado, sim},
        {C::chkImportacao, P::Marcado, nao},       {C::CkbFatura, P::Habilitado, sim},
        {C::CkbEditar, P::Habilitado, nao},        {C::CkbEditar, P::Marcado, nao},
        {C::ckbHabilitarCampoIPI, P::Habilitado, sim},
        {C::chkAgregarSeguroBcICMS, P::Habilitado, sim}, {C::chkAgregarSeguroBcICMS, P::Marcado, nao},
        {C::chkIssRetido, P::Marcado, nao},        {C::chkCalcularST, P::Habilitado, nao},
        {C::chkCalcularST, P::Marcado, nao},       {C::chkBaixaEstoque, P::Habilitado, sim},
        {C::chkBaixaEstoque, P::Marcado, sim},     {C::ckbAgregarIpiIcms, P::Marcado, nao},
        {C::chkAgregarFreteAoIPI, P::Marcado, nao}, {C::CkbGNRE, P::Marcado, nao},
        {C::CkbGNRE, P::Visivel, intocado},        {C::CkbDuplicata, P::Habilitado, sim},
    };
    // The input is built afresh for each row, so no setting leaks from one row into the next.
    for (const CasoPadrao& c : casos) {
        SCOPED_TRACE(c.nome);
        TEntradaOpcoesNFe e;
        e.perfil = perfilPadrao(c.empresa);
        e.comissaoPorItem = c.comissaoPorItem;
        e.tipoAtividade = QString::fromLatin1(c.atividade);
        e.abaNFeAtiva = c.abaNFe;
        e.liberarPrecoVenda = c.liberarPreco;
        e.usarLoteValidade = c.lote;
        e.clienteConserssionaria = QString::fromLatin1(c.concessionaria);
        // The steps come as an ordered list and are folded here into one state per control, which
        // is what the user would find on the tab.
        const QMap<C, TEstadoControleNFe> estado = estadoDosPassos(passosOpcoesPadraoNFe(e));
        // The common expectations and the row's own are simply joined, and both are checked. A row
        // cannot override a common one: a contradicting entry would make the test fail, so a new
        // exception means taking the entry out of `sempre`.
        std::vector<Esperado> todos = sempre;
        todos.insert(todos.end(), c.esperados.begin(), c.esperados.end());
        for (const Esperado& x : todos) {
            const std::optional<bool> obtido = valorDe(estado, x.controle, x.propriedade);
            // Compares optional with optional, so a step added for a control expected to be
            // untouched fails too. The control and property are printed as their enum numbers, to
            // be looked up in ControleNFe and PropriedadeNFe.
            EXPECT_EQ(obtido, x.valor) << "controle " << static_cast<int>(x.controle) << " propriedade "
                                       << static_cast<int>(x.propriedade) << ": esperado " << texto(x.valor)
                                       << ", obtido " << texto(obtido);
        }
    }
}

TEST(OpcoesPadraoNFe, CaixasMarcadasDepoisDeHabilitadas) {
    // A box ticked by code runs its handler, which reads the other boxes:
    // "Habilitar IPI" is ticked after it is enabled, and "Agregar IPI ao
    // ICMS" (which its handler opens) is unticked after that.
    TEntradaOpcoesNFe e;
    // This profile has IPI enabled by default, so the box really is ticked and its handler
    // matters; for a common profile the step would only untick it.
    e.perfil = perfilPadrao("QUIRDONGE");
    const QList<TPassoOpcaoNFe> passos = passosOpcoesPadraoNFe(e);
    // Index of the first step that sets this property of this control, or -1 when there is none.
    auto posicao = [&](C c, P p) {
        for (int i = 0; i < passos.size(); ++i)
            if (passos[i].controle == c && passos[i].propriedade == p) return i;
        return -1;
    };
    const int habilitaIpi = posicao(C::ckbHabilitarCampoIPI, P::Habilitado);
    const int marcaIpi = posicao(C::ckbHabilitarCampoIPI, P::Marcado);
    const int desmarcaAgregar = posicao(C::ckbAgregarIpiIcms, P::Marcado);
    // Needed before the comparisons: a missing step gives -1, which is less than any index and
    // would let the next check pass. From here the chain also proves that the two later steps
    // exist, as each must lie beyond index 0.
    ASSERT_GE(habilitaIpi, 0);
    EXPECT_LT(habilitaIpi, marcaIpi);
    EXPECT_LT(marcaIpi, desmarcaAgregar);
    EXPECT_LT(posicao(C::CkbDuplicata, P::Habilitado), posicao(C::CkbDuplicata, P::Marcado));
}

// Shows the three ways a key can appear in the file: present but empty, present with names, and
// absent. Each has its own meaning, so an empty list must not be read as an absent key.
TEST(PerfilOpcoesNFe, ListasDoArquivoDeInstalacao) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString ini = pasta.filePath(QStringLiteral("Instalacao.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The separator is followed by a space and the names mix upper and lower case, so that the
    // matching of "beta" below depends on trimming and on ignoring case.
    f.write("[Perfis]\r\nSemComprasNet=\r\nIsencaoIcmsNaNFe=ALFA; beta\r\nIpiHabilitadoNaNFe=BETA\r\n");
    // Closed before any reading, so that the buffered text is on disk when the profile is
    // calculated.
    f.close();
    // An empty list: no profile.
    EXPECT_FALSE(opcoesDoArquivo(QStringLiteral("TRIMBOZEN"), ini).semComprasNet);
    // A list replaces the default.
    EXPECT_FALSE(opcoesDoArquivo(QStringLiteral("OQY"), ini).isencaoIcms);
    EXPECT_TRUE(opcoesDoArquivo(QStringLiteral("alfa"), ini).isencaoIcms);
    // The trailing space is in the name asked for, while the space before "beta" is in the list:
    // both sides are trimmed. The same name stands in two lists and must turn on both switches.
    const PerfilOpcoesNFe beta = opcoesDoArquivo(QStringLiteral("BETA "), ini);
    EXPECT_TRUE(beta.isencaoIcms);
    EXPECT_TRUE(beta.ipiHabilitado);
    // Keys absent keep their defaults.
    EXPECT_TRUE(opcoesDoArquivo(QStringLiteral("QUORVEL"), ini).notaSemFinanceiroPrecoLivre);
    EXPECT_TRUE(opcoesDoArquivo(QStringLiteral("PLUVANSKI"), ini).semDataUsoMaterial);
}

// --- CFOP ------------------------------------------------------------------------------------

TEST(CfopNFe, DevolucaoDeClientePorSituacaoEEstado) {
    // The situation code carries the origin in its first digit: "260" is origin 2 with situation
    // 60, and "0500" is origin 0 with CSOSN 500. The expected CFOP starts with 1 within the state
    // and 2 outside it, followed by 411 when ST was charged earlier and 202 otherwise. The last
    // two rows are too short to hold a situation and fall to 202.
    struct Caso {
        const char* cst;
        bool mesmaUF;
        const char* cfop;
    } casos[] = {
        {"060", true, "1411"},  {"060", false, "2411"}, {"260", true, "1411"},   // ST charged earlier, any origin
        {"0500", true, "1411"}, {"0500", false, "2411"},                          // CSOSN 500
        {"000", true, "1202"},  {"000", false, "2202"}, {"010", true, "1202"},
        {"0102", true, "1202"}, {"0101", false, "2202"}, {"0900", false, "2202"},
        {"", true, "1202"},     {"6", false, "2202"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.cst) + (c.mesmaUF ? " mesma UF" : " outra UF"));
        EXPECT_EQ(cfopDevolucaoClientePadrao(QString::fromLatin1(c.cst), c.mesmaUF), QString::fromLatin1(c.cfop));
    }
}

// The match is on the whole text, without trimming: "5102 " with a space, the shorter "510" and
// the longer "51020" are refused, unlike the profile names, where spaces do not count.
TEST(CfopNFe, CfopsPermitidosNaNFCe) {
    for (const char* cfop : {"5101", "5102", "5103", "5104", "5115", "5405", "5656", "5667", "5933"})
        EXPECT_TRUE(cfopPermitidoNaNFCe(QString::fromLatin1(cfop))) << cfop;
    for (const char* cfop : {"", "6102", "5106", "5949", "1202", "5102 ", "510", "51020"})
        EXPECT_FALSE(cfopPermitidoNaNFCe(QString::fromLatin1(cfop))) << cfop;
}

// A scripted answer has to meet the same filter as typed input, or a test could feed in a value
// the user could never enter. Non-digits are dropped before the cut to four: " 6 1 0 8" gives
// 6108, while cutting first would leave only 61.
TEST(EntradaDeDigitos, RespostaDoRoteiroPassaPeloFiltro) {
    struct Caso {
        const char* resposta;
        const char* valor;
    } casos[] = {{"5102", "5102"}, {"5.102", "5102"}, {"51a02", "5102"}, {"51025", "5102"}, {" 6 1 0 8", "6108"},
                 {"abc", ""},      {"", ""}};
    ui::RoteiroAtivo roteiro;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resposta);
        // Replaced on each turn because it holds a reference to the current case, which must not
        // be used once the loop has moved on.
        roteiro.roteiro().responderTexto = [&c](const QString&, const QString&, QString& v) {
            v = QString::fromLatin1(c.resposta);
            return true;
        };
        QString valor;
        // Confirming is a success even when nothing is left after the filter, as with "abc"; the
        // caller tells an empty answer from a cancelled one by the return value.
        ASSERT_TRUE(ui::pedirDigitos(QStringLiteral("t"), QStringLiteral("r"), valor, 4));
        EXPECT_EQ(valor, QString::fromLatin1(c.valor));
    }
    // The user cancels: the refusal must come back as false instead of being taken for an empty
    // answer.
    roteiro.roteiro().responderTexto = [](const QString&, const QString&, QString&) { return false; };
    QString valor = QStringLiteral("99");
    EXPECT_FALSE(ui::pedirDigitos(QStringLiteral("t"), QStringLiteral("r"), valor, 4));
}

// --- the complement note ---------------------------------------------------------------------

// The totals edits as typed: ICMS, ICMS-ST, its base, IPI, other costs,
// insurance, freight.
TCamposComplemento campos(std::initializer_list<const char*> textos) {
    TCamposComplemento c;
    // Ties each position of the list to a field, so the order here must follow the order given
    // above. No more than seven texts may be passed, as the copy below does not check the count;
    // with fewer, the remaining fields keep their initial value.
    Currency* destino[] = {&c.valorIcms, &c.icmsSub, &c.baseIcmsSub, &c.totalIpi, &c.outrasDesp, &c.seguro, &c.frete};
    int i = 0;
    // The text uses a point for decimals and must be a valid amount, since the result is
    // dereferenced at once.
    for (const char* t : textos) *destino[i++] = *Currency::deTexto(QString::fromLatin1(t));
    return c;
}

// A row holds the typed amounts and the item's state before, then the item expected after, then
// the texts expected in the edits.
struct CasoComplemento {
    const char* nome;
    TCamposComplemento campos;
    bool simples;
    const char* cstAntes;
    double outroAntes;
    // the item
    const char* cst;
    double vICMS;
    double vBC_ST;
    double vICMS_ST;
    double pICMS_ST;
    double vIPI;
    double pIPI;
    const char* cstIpi;
    double vOutro;
    double vSeg;
    // the edits
    const char* baseIcms;
    const char* baseIcmsSub;  // null: left as typed
    const char* total;
};

TEST(NotaComplementar, ItemTotaisETextos) {
    // ICMS alone turns the situation into 90, or 900 under Simples, and keeps the origin digit:
    // "200" becomes "290". Without ICMS the code stays. In the ST row the total is 10 + 5 + 2 + 3
    // = 20,00; the freight of 7 is left out. In the negative row the ST base of 0.5 is dropped
    // too, as there is no ST to go with it.
    const CasoComplemento casos[] = {
        {"só ICMS", campos({"50", "0", "0", "0", "0", "0", "0"}), false, "000", 0,
         "090", 50, 0, 0, 0, 0, 0, "", 0, 0, "0,00", "0,00", "0,00"},
        {"só ICMS no Simples", campos({"50", "0", "0", "0", "0", "0", "0"}), true, "0102", 0,
         "0900", 50, 0, 0, 0, 0, 0, "", 0, 0, "0,00", "0,00", "0,00"},
        {"origem importada", campos({"12.34", "0", "0", "0", "0", "0", "0"}), false, "200", 0,
         "290", 12.34, 0, 0, 0, 0, 0, "", 0, 0, "0,00", "0,00", "0,00"},
        {"ST, IPI, despesas, seguro e frete", campos({"0", "10", "100", "5", "2", "3", "7"}), false, "000", 0,
         "000", 0, 100, 10, 100, 5, 100, "50", 2, 3, "0,00", nullptr, "20,00"},
        {"despesa zerada zera a do item", campos({"0", "0", "0", "0", "0", "0", "0"}), false, "000", 4,
         "000", 0, 0, 0, 0, 0, 0, "", 0, 0, "0,00", "0,00", "0,00"},
        {"valores negativos contam como nada", campos({"-5", "-1", "0.5", "-2", "0", "0", "0"}), false, "000", 0,
         "000", 0, 0, 0, 0, 0, 0, "", 0, 0, "0,00", "0,00", "0,00"},
    };
    for (const CasoComplemento& c : casos) {
        SCOPED_TRACE(c.nome);
        TItemNF item;
        item._CST_ICMS = QString::fromLatin1(c.cstAntes);
        // Leftovers of an ordinary sale: base, rate, reduction and IPI base start out non-zero, so
        // the checks for zero below prove they were cleared and not merely never filled.
        item._vBC_ICMS = Currency::deDouble(123);
        item._pAliquota_ICMS = 18;
        item._pRedBC_ICMS = 10;
        item._vOutro = Currency::deDouble(c.outroAntes);
        item._vBC_IPI = Currency::deDouble(9);
        // The totals get leftovers as well, for the same purpose: discount, PIS, taxes, weight and
        // products must all be gone from a note that only complements a tax.
        auto totais = TImpostosNF::Novo();
        totais->_pDesconto = 5;
        totais->_vPisProdutos = Currency::deDouble(9);
        totais->_vTotalTributos = Currency::deDouble(3);
        totais->_vPesoBruto = Currency::deDouble(1);
        totais->_vTotalProdutos = Currency::deDouble(100);

        // Changes the item and the totals in place and returns only the texts for the edits, so
        // all three results have to be checked together.
        const TTextosComplemento t = calcularComplementoImposto(item, c.campos, c.simples, *totais);
        EXPECT_EQ(item._CST_ICMS, QString::fromLatin1(c.cst));
        // The same for every row, as is the ST mode below, even when all the amounts are zero.
        EXPECT_EQ(item._modBC_ICMS, 3);
        EXPECT_EQ(item._vBC_ICMS, Currency());
        EXPECT_EQ(item._pAliquota_ICMS, 0);
        EXPECT_EQ(item._pRedBC_ICMS, 0);
        EXPECT_DOUBLE_EQ(item._vICMS.paraDouble(), c.vICMS);
        EXPECT_EQ(item._modBC_ST, 4);
        EXPECT_DOUBLE_EQ(item._vBC_ST.paraDouble(), c.vBC_ST);
        EXPECT_DOUBLE_EQ(item._vICMS_ST.paraDouble(), c.vICMS_ST);
        EXPECT_DOUBLE_EQ(item._pICMS_ST, c.pICMS_ST);
        EXPECT_DOUBLE_EQ(item._vIPI.paraDouble(), c.vIPI);
        EXPECT_DOUBLE_EQ(item._pIPI, c.pIPI);
        EXPECT_EQ(item._CST_IPI, QString::fromLatin1(c.cstIpi));
        EXPECT_EQ(item._vBC_IPI, Currency());
        EXPECT_DOUBLE_EQ(item._vOutro.paraDouble(), c.vOutro);
        EXPECT_DOUBLE_EQ(item._vSeg.paraDouble(), c.vSeg);

        // The base edit shows what the totals keep.
        EXPECT_EQ(t.baseIcms, QString::fromLatin1(c.baseIcms));
        EXPECT_EQ(Currency::deDouble(0), totais->_vBcIcmsProdutos);
        // An empty optional tells the form not to rewrite the edit, which is different from
        // writing "0,00" in it: with ST present the typed base has to survive.
        if (c.baseIcmsSub)
            EXPECT_EQ(t.baseIcmsSub, std::optional<QString>(QString::fromLatin1(c.baseIcmsSub)));
        else
            EXPECT_FALSE(t.baseIcmsSub.has_value());
        EXPECT_EQ(t.total, QString::fromLatin1(c.total));

        EXPECT_EQ(totais->_vIcmsProdutos, Currency::deDouble(c.vICMS));
        EXPECT_EQ(totais->_vBcIcmsSTProdutos, Currency::deDouble(c.vBC_ST));
        EXPECT_EQ(totais->_vIcmsSTProdutos, Currency::deDouble(c.vICMS_ST));
        EXPECT_EQ(totais->_vIpiProdutos, Currency::deDouble(c.vIPI));
        // The freight is recorded in the totals although it does not enter the note's total: 7
        // here, 20,00 there.
        EXPECT_EQ(totais->_vFrete, c.campos.frete);
        EXPECT_EQ(totais->_vSeg, std::max(c.campos.seguro, Currency()));
        EXPECT_EQ(totais->_vOutrasDespAcessoria, std::max(c.campos.outrasDesp, Currency()));
        // The total is read back from the displayed text, so the edit and the stored total cannot
        // drift apart in these rows.
        EXPECT_EQ(totais->_vTotalNF, Currency::deDouble(textoParaFloat(t.total)));
        EXPECT_EQ(totais->_pDesconto, 0);
        EXPECT_TRUE(totais->_vTotalProdutos.eZero());
        EXPECT_TRUE(totais->_vPisProdutos.eZero());
        EXPECT_TRUE(totais->_vTotalTributos.eZero());
        EXPECT_TRUE(totais->_vPesoBruto.eZero());
    }
}

// The typed amounts go into the item and the totals as typed, every digit
// and decimal of them (the double held fifteen digits: 123456789012,3456
// became 123456789012,346), and the note's total is their exact sum.
TEST(NotaComplementar, ValoresDigitadosExatosNoItemENosTotais) {
    // The third row shows why the parts are summed before rounding: 0.0025 + 0.0025 = 0.0050 shows
    // as 0,01, while rounding each part first would give 0,00. In the second, 99999999999.9999 +
    // 123456789012.3449 = 223456789012.3448, shown with ,34. The ICMS of the first row never
    // reaches the total.
    const struct {
        const char* nome;
        TCamposComplemento campos;
        const char* total;
    } casos[] = {
        {"ICMS grande", campos({"123456789012.3456", "0", "0", "0", "0", "0", "0"}), "0,00"},
        {"ST e IPI grandes", campos({"0", "99999999999.9999", "1", "123456789012.3449", "0", "0", "0"}),
         "223456789012,34"},
        {"décimos de milésimo somam o centavo", campos({"0", "0.0025", "1", "0.0025", "0", "0", "0"}), "0,01"},
        {"seguro e despesas", campos({"0", "0", "0", "0", "1234567890123.4567", "0.0001", "9.99"}),
         "1234567890123,46"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TItemNF item;
        item._CST_ICMS = QStringLiteral("000");
        auto totais = TImpostosNF::Novo();
        const TTextosComplemento t = calcularComplementoImposto(item, c.campos, false, *totais);
        // Compared as Currency on both sides; going through a double, as the test above does with
        // its small amounts, could hide a lost last digit.
        EXPECT_EQ(item._vICMS, c.campos.valorIcms);
        EXPECT_EQ(totais->_vIcmsProdutos, c.campos.valorIcms);
        EXPECT_EQ(item._vICMS_ST, c.campos.icmsSub);
        EXPECT_EQ(item._vIPI, c.campos.totalIpi);
        EXPECT_EQ(item._vOutro, c.campos.outrasDesp);
        EXPECT_EQ(item._vSeg, c.campos.seguro);
        EXPECT_EQ(totais->_vFrete, c.campos.frete);
        // The stored total keeps all four decimals; only the text beside it is rounded to cents.
        EXPECT_EQ(totais->_vTotalNF, c.campos.icmsSub + c.campos.totalIpi + c.campos.outrasDesp + c.campos.seguro);
        EXPECT_EQ(t.total, QString::fromUtf8(c.total));
    }
}

// --- weights ---------------------------------------------------------------------------------

struct ItemPeso {
    bool produto;
    double quantidade;
    double peso;
};

// `muda` is both the expected return value and the sign that the weights may differ from the ones
// given.
struct CasoPeso {
    const char* nome;
    std::vector<ItemPeso> itens;
    double digitado;
    bool muda;
};

TEST(DistribuicaoDePeso, SomaDosItensChegaAoDigitado) {
    // The rows aim at rounding. With three items of 3 units and 10 typed, 1.1111 each gives
    // 9.9999, and one step more would pass 10. With 1000 units and 1 unit sharing 0.06, a single
    // step on the first item already weighs 0.1, so it must get zero and the last one takes it
    // all. The final three rows leave nothing to do: the sum already matches (2 × 0.5 + 1 × 1 =
    // 2), nothing was typed, or there is no product.
    const CasoPeso casos[] = {
        {"pesos escalados", {{true, 3, 0.5}, {true, 2, 1.0}}, 10, true},
        {"itens sem peso", {{true, 3, 0}, {true, 7, 0}}, 1, true},
        {"serviço fica de fora", {{true, 3, 0.3333}, {false, 1, 2}, {true, 7, 0.1}}, 12.345, true},
        {"quantidades fracionadas", {{true, 0.333, 1.2}, {true, 1.5, 0.7}, {true, 2.25, 0.01}}, 7.777, true},
        {"dízima", {{true, 3, 1}, {true, 3, 1}, {true, 3, 1}}, 10, true},
        {"último sem quantidade", {{true, 2, 1}, {true, 0, 3}}, 5, true},
        {"peso menor", {{true, 1000, 0.5}, {true, 1, 0.5}}, 0.001, true},
        {"parte de cada um abaixo do passo", {{true, 1000, 0.5}, {true, 1, 0.5}}, 0.06, true},
        {"último com quantidade grande", {{true, 1, 0.3}, {true, 7, 0.2}}, 1.0001, true},
        {"sobra menor que o passo do último", {{true, 3, 1}, {true, 3, 1}}, 1.0001, true},
        {"já somam o digitado", {{true, 2, 0.5}, {true, 1, 1}}, 2, false},
        {"digitado zero", {{true, 2, 0.5}}, 0, false},
        {"só serviços", {{false, 2, 0.5}}, 3, false},
    };
    // Gross and net go through the same rows; the weight not asked for is set to 77 as a marker
    // and must come out unchanged.
    for (bool bruto : {true, false}) {
        for (const CasoPeso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + (bruto ? " (bruto)" : " (líquido)"));
            TLista<TItemNF> itens;
            for (const ItemPeso& i : c.itens) {
                auto item = std::make_unique<TItemNF>();
                item->_isProduto = i.produto;
                item->_quantidade = i.quantidade;
                (bruto ? item->_pesoBruto : item->_pesoLiquido) = i.peso;
                (bruto ? item->_pesoLiquido : item->_pesoBruto) = 77;  // the other weight stays
                itens.Add(std::move(item));
            }
            const Currency digitado = Currency::deDouble(c.digitado);
            // Rewrites the unit weights in the list itself; false means that it left them as they
            // were.
            EXPECT_EQ(distribuirPeso(&itens, bruto, digitado), c.muda);
            // Exact: weights and quantities in ten-thousandths.
            auto dezMil = [](double v) -> __int128 { return Currency::deDouble(v).bruto(); };
            // A unit weight times a quantity, both whole numbers of ten-thousandths, is counted in
            // hundred-millionths. Whole numbers of 128 bits keep the sum exact, so the limits
            // below need no tolerance.
            __int128 soma = 0;
            __int128 quantidadeDoUltimo = 0;
            for (int k = 0; k < itens.Count(); ++k) {
                const TItemNF& i = *itens.Items(k);
                const double peso = bruto ? i._pesoBruto : i._pesoLiquido;
                EXPECT_EQ(bruto ? i._pesoLiquido : i._pesoBruto, 77);
                // Services, and every item of a row without change, must keep exactly the weight
                // they came with; they also stay out of the sum.
                if (!i._isProduto || !c.muda) {
                    EXPECT_EQ(peso, c.itens[static_cast<std::size_t>(k)].peso) << "item " << k;
                    continue;
                }
                EXPECT_GE(peso, 0) << "item " << k;
                // A weight has to fit in four decimals. The small tolerance is only for the
                // double, which cannot hold most decimal fractions exactly.
                EXPECT_NEAR(peso * 10000, std::round(peso * 10000), 1e-6) << "quatro casas, item " << k;
                soma += dezMil(peso) * dezMil(i._quantidade);
                // An item without quantity adds nothing to the sum whatever its weight, so the
                // item that settles the remainder is the last one with a quantity.
                if (i._quantidade > 0) quantidadeDoUltimo = dezMil(i._quantidade);
            }
            // Never above the typed weight, short of it by less than one
            // ten-thousandth of a kilo per unit of the last item.
            if (c.muda) {
                // The typed weight is multiplied by the scale once more to reach the unit of the
                // sum. For 10 typed over three items of 3 at 1.1111: 1000000000 - 999990000 =
                // 10000, below the 30000 of the last item's quantity.
                const __int128 falta = dezMil(c.digitado) * Currency::ESCALA - soma;
                EXPECT_GE(static_cast<double>(falta), 0.0) << "passou do digitado";
                // One step more on the last item's unit weight adds exactly its quantity in this
                // unit, so a smaller shortage means that no further step would fit.
                EXPECT_LT(falta, quantidadeDoUltimo) << "ficou aquém do passo do último";
            }
        }
    }
}

// A missing list counts as nothing to spread: the answer is false, as for a list without products.
TEST(DistribuicaoDePeso, SemLista) { EXPECT_FALSE(distribuirPeso(nullptr, true, Currency::deDouble(5))); }

} // namespace

} // namespace arquivo_OpcoesNFeTest
