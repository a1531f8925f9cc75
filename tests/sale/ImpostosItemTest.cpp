// The item's prices and taxes, built through the whole construction chain
// from a product row, one table per situation; each row gives its expected
// values to the cent. The rates come from the test database (SQLite and
// PostgreSQL).

#include "tests/sale/CenarioItem.h"

#include "core/Funcoes.h"
#include "core/LogEventos.h"
#include "payment/ClassesPagamento.h"
#include "platform/db/Query.h"
#include "sale/store/GravacaoVenda.h"
#include "platform/ui/Mensagem.h"
#include "fiscal/item/ImpostosItem.h"
#include "fiscal/TotaisNF.h"
#include "platform/money/TextoDecimal.h"
#include "tests/fixtures/EmpatesDecimais.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ImpostosItemTest {

namespace {

// Gives a numeric field of the item by name, so a table row can pick what it checks with a string.
// Money fields go through paraDouble and plain rates are returned as they are, which is why
// conferir compares with a tolerance.
double valorDoItem(const TItemNF& i, const std::string& campo) {
    // Static, so the map is built on the first call and reused by the later rows. A field that a
    // new row wants to check needs its entry here first.
    static const std::map<std::string, std::function<double(const TItemNF&)>> campos = {
        {"precoUnitario", [](const TItemNF& i) { return i._precoUnitario.paraDouble(); }},
        {"precoTotal", [](const TItemNF& i) { return i._precoTotal.paraDouble(); }},
        {"PrecoRealTotal", [](const TItemNF& i) { return i._PrecoRealTotal.paraDouble(); }},
        {"vDesconto", [](const TItemNF& i) { return i._vDesconto.paraDouble(); }},
        {"modBC_ICMS", [](const TItemNF& i) { return i._modBC_ICMS; }},
        {"pRedBC_ICMS", [](const TItemNF& i) { return i._pRedBC_ICMS; }},
        {"pAliquota_ICMS", [](const TItemNF& i) { return i._pAliquota_ICMS; }},
        {"vBC_ICMS", [](const TItemNF& i) { return i._vBC_ICMS.paraDouble(); }},
        {"vICMS", [](const TItemNF& i) { return i._vICMS.paraDouble(); }},
        {"pMVAST", [](const TItemNF& i) { return i._pMVAST; }},
        {"pICMS_ST", [](const TItemNF& i) { return i._pICMS_ST; }},
        {"vBC_ST", [](const TItemNF& i) { return i._vBC_ST.paraDouble(); }},
        {"vICMS_ST", [](const TItemNF& i) { return i._vICMS_ST.paraDouble(); }},
        {"vBC_STRet", [](const TItemNF& i) { return i._vBC_STRet.paraDouble(); }},
        {"vICMS_STRet", [](const TItemNF& i) { return i._vICMS_STRet.paraDouble(); }},
        {"pCredSN", [](const TItemNF& i) { return i._pCredSN; }},
        {"vCredICMSSN", [](const TItemNF& i) { return i._vCredICMSSN.paraDouble(); }},
        {"vICMSDeson", [](const TItemNF& i) { return i._vICMSDeson.paraDouble(); }},
        {"motDesICMS", [](const TItemNF& i) { return i._motDesICMS; }},
        {"vBCUFDest", [](const TItemNF& i) { return i._vBCUFDest.paraDouble(); }},
        {"pICMSInter", [](const TItemNF& i) { return i._pICMSInter; }},
        {"pICMSUFDest", [](const TItemNF& i) { return i._pICMSUFDest; }},
        {"pICMSInterPart", [](const TItemNF& i) { return i._pICMSInterPart; }},
        {"pFCPUFDest", [](const TItemNF& i) { return i._pFCPUFDest; }},
        {"vFCPUFDest", [](const TItemNF& i) { return i._vFCPUFDest.paraDouble(); }},
        {"vICMSUFDest", [](const TItemNF& i) { return i._vICMSUFDest.paraDouble(); }},
        {"vICMSUFRemet", [](const TItemNF& i) { return i._vICMSUFRemet.paraDouble(); }},
        {"pIPI", [](const TItemNF& i) { return i._pIPI; }},
        {"vBC_IPI", [](const TItemNF& i) { return i._vBC_IPI.paraDouble(); }},
        {"vIPI", [](const TItemNF& i) { return i._vIPI.paraDouble(); }},
        {"vBC_II", [](const TItemNF& i) { return i._vBC_II.paraDouble(); }},
        {"vII", [](const TItemNF& i) { return i._vII.paraDouble(); }},
        {"vBC_PIS", [](const TItemNF& i) { return i._vBC_PIS.paraDouble(); }},
        {"pPIS", [](const TItemNF& i) { return i._pPIS; }},
        {"vPIS", [](const TItemNF& i) { return i._vPIS.paraDouble(); }},
        {"pCOFINS", [](const TItemNF& i) { return i._pCOFINS; }},
        {"vCOFINS", [](const TItemNF& i) { return i._vCOFINS.paraDouble(); }},
        {"vBC_ISSQN", [](const TItemNF& i) { return i._vBC_ISSQN.paraDouble(); }},
        {"vISSQN", [](const TItemNF& i) { return i._vISSQN.paraDouble(); }},
        {"pIR", [](const TItemNF& i) { return i._pIR; }},
    };
    auto it = campos.find(campo);
    // An unknown name throws instead of returning a default. With 0 as a fallback, a misspelled
    // field in a row expecting 0 would pass without checking anything.
    if (it == campos.end()) throw std::runtime_error("campo desconhecido: " + campo);
    return it->second(i);
}

// The text counterpart of valorDoItem, for codes whose leading zeros matter ("000", "040",
// "0102"). An unknown name throws here too.
QString textoDoItem(const TItemNF& i, const std::string& campo) {
    if (campo == "CST_ICMS") return i._CST_ICMS;
    if (campo == "CST_PIS") return i._CST_PIS;
    if (campo == "CST_COFINS") return i._CST_COFINS;
    if (campo == "CST_IPI") return i._CST_IPI;
    if (campo == "CEST") return i._CEST_Opc;
    if (campo == "cListServ") return i._cListServ_ISSQN;
    if (campo == "cMunFG") return i._cMunFG_ISSQN;
    throw std::runtime_error("campo desconhecido: " + campo);
}

// One expected number of a row. The campo must be a key of the map in valorDoItem, and the value
// is written as the final rounded amount, not as the product before rounding.
struct Valor {
    const char* campo;
    double valor;
};
// One expected code of a row, compared as a whole string. The campo must be one that textoDoItem
// knows. An empty valor is a real expectation: the row with MVA 0 uses it to require that no CEST
// was set.
struct Texto {
    const char* campo;
    const char* valor;
};

// One row of a table: how to prepare the sale and the product, what the operator types, and what
// the built item must hold. Fields left out of valores or textos are not checked, so a row passes
// whatever they contain.
struct Caso {
    const char* nome;
    // Receives the scenario and the product by reference and may change both. It runs before the
    // item is built, so what it sets takes part in the calculation.
    std::function<void(CenarioItem&, TLinhaProduto&)> preparar;
    // Quantity and price are texts with a decimal comma, as in "1,255", and not numbers. The
    // parsing is therefore part of what each row goes through.
    const char* quantidade;
    const char* preco;
    const char* cfop;
    std::vector<Valor> valores;
    // Empty by default, so rows that check only numbers can leave it out.
    std::vector<Texto> textos = {};
};

// Base for the tax tables: a test lists its rows and conferir builds and checks each one.
// TotaisNosEmpates derives from it to reuse the same scenario member.
class ImpostosDoItem : public TesteDeItem {
protected:
    // Builds each row's item on a fresh sale and checks its values.
    void conferir(const std::vector<Caso>& casos) {
        for (const Caso& caso : casos) {
            // Adds the row's name to any failure below. Without it the failures of all rows would
            // point at the same lines of this loop.
            SCOPED_TRACE(caso.nome);
            // The new scenario is created before the old one is destroyed by the assignment.
            // Options, recipient and items of the previous row go with it, so rows do not depend
            // on their order. References taken from c() earlier are dangling after this line.
            cenario = std::make_unique<CenarioItem>(modulo().conexao());
            ui::RoteiroAtivo roteiro;
            TLinhaProduto p = produtoDeTeste(1);
            // Must come between the creation of the product and construir: the item's taxes are
            // worked out during construction, so a later change of the product or the options
            // would not reach them.
            caso.preparar(c(), p);
            QString motivo;
            // An ASSERT leaves conferir at the first row that cannot be built, so the rows after
            // it do not run. The reason given by construir is printed with the failure.
            ASSERT_TRUE(c().construir(p, QString::fromUtf8(caso.quantidade), QString::fromUtf8(caso.preco),
                                      QString::fromUtf8(caso.cfop), &motivo))
                << motivo.toStdString();
            const TItemNF& item = c().ultimo();
            // EXPECT rather than ASSERT, so one wrong field does not hide the others of the same
            // row. The tolerance of 1e-9 only absorbs the conversion to double: a difference in
            // the fourth decimal still fails.
            for (const Valor& v : caso.valores)
                EXPECT_NEAR(valorDoItem(item, v.campo), v.valor, 1e-9) << v.campo;
            for (const Texto& t : caso.textos)
                EXPECT_EQ(textoDoItem(item, t.campo).toStdString(), t.valor) << t.campo;
        }
    }
};

// Sales inside SP at 18 %, PIS at 0,65 % and COFINS at 3 %. The first row shows the plain path: 2
// x 10,00 = 20,00, ICMS 3,60, PIS 0,13 and COFINS 0,60. The later rows each change one or a few
// inputs.
TEST_P(ImpostosDoItem, EmitenteNormalDentroDoEstado) {
    // Shared start of the rows. The rows capture it by reference, which holds because conferir
    // calls them before this test returns.
    auto venda = [](CenarioItem& c) {
        c.nfe();
        c.destinatario(QStringLiteral("SP"));
    };
    conferir({
        {"CST 000 a 18 %", [&](CenarioItem& c, TLinhaProduto&) { venda(c); }, "2", "10,00", "5102",
         {{"precoTotal", 20}, {"vBC_ICMS", 20}, {"pAliquota_ICMS", 18}, {"vICMS", 3.60}, {"modBC_ICMS", 3},
          {"vBC_PIS", 20}, {"vPIS", 0.13}, {"vCOFINS", 0.60}},
         {{"CST_ICMS", "000"}, {"CST_PIS", "01"}, {"CST_COFINS", "01"}}},
        {"redução de 10 % e IPI de 5 % agregado ao ICMS",
         [&](CenarioItem& c, TLinhaProduto& p) {
             // The IPI joins the base before the reduction is taken: (100,00 + 5,00) x 0,90 =
             // 94,50, and 18 % of that is 17,01. Reducing first and adding the IPI after would
             // give 95,00.
             venda(c);
             p.reducaoICMS = 10;
             p.dsStIPI = QStringLiteral("50");
             c.opcoes.EdtIpi = QStringLiteral("5,00");
             c.opcoes.ckbAgregarIpiIcms = true;
         },
         "1", "100,00", "5102", {{"vIPI", 5}, {"vBC_IPI", 100}, {"pRedBC_ICMS", 10}, {"vBC_ICMS", 94.50}, {"vICMS", 17.01}},
         {{"CST_IPI", "50"}}},
        {"IPI de 10 % sem CST do produto", [&](CenarioItem& c, TLinhaProduto&) {
             // The product has no IPI code here, yet the item comes out with CST_IPI "50" because
             // a rate was typed. The ICMS base stays at 45,00, without the 4,50 of IPI, since
             // ckbAgregarIpiIcms is not set.
             venda(c);
             c.opcoes.EdtIpi = QStringLiteral("10,00");
         },
         "3", "15,00", "5102", {{"vBC_IPI", 45}, {"pIPI", 10}, {"vIPI", 4.50}, {"vBC_ICMS", 45}}, {{"CST_IPI", "50"}}},
        {"CST 040: sem base, alíquota e valor",
         [&](CenarioItem& c, TLinhaProduto& p) {
             // The exempt code clears base, rate and value, but modBC_ICMS stays 3: the kind of
             // base is filled in even when there is no tax.
             venda(c);
             p.cstICMS = QStringLiteral("040");
         },
         "1", "50,00", "5102", {{"modBC_ICMS", 3}, {"vBC_ICMS", 0}, {"pAliquota_ICMS", 0}, {"vICMS", 0}},
         {{"CST_ICMS", "040"}}},
        {"CST 070 com redução de 40 %: ICMS desonerado",
         [&](CenarioItem& c, TLinhaProduto& p) {
             // The reduction takes 40 % off the base: 100,00 becomes 60,00, and 18 % of it is
             // 10,80.
             venda(c);
             p.cstICMS = QStringLiteral("070");
             p.reducaoICMS = 40;
         },
         "1", "100,00", "5102", {{"vBC_ICMS", 60}, {"vICMS", 10.80}, {"vICMSDeson", 40}, {"motDesICMS", 9}, {"vBC_ST", 0}}},
        // 7 % of 1,50 is 0,105 exactly: 0,11 (the extended product narrowed
        // to a double lay below the half and gave 0,10)
        {"empate exato: 7 % de 1,50",
         [&](CenarioItem& c, TLinhaProduto& p) {
             venda(c);
             p.aliquotaICMS_ISSQN = 7;
         },
         "1", "1,50", "5102", {{"vBC_ICMS", 1.50}, {"vICMS", 0.11}}},
        {"arredondamento de 2,675: 10 % de 26,75",
         [&](CenarioItem& c, TLinhaProduto& p) {
             // 10 % of 26,75 is exactly 2,675. The double nearest to 2.675 lies below the half, so
             // a calculation that rounded that double would give 2,67 instead of 2,68.
             venda(c);
             p.aliquotaICMS_ISSQN = 10;
         },
         "1", "26,75", "5102", {{"vICMS", 2.68}}},
        {"arredondamento de 0,125: 12,5 % de 1,00",
         [&](CenarioItem& c, TLinhaProduto& p) {
             // 0,125 has an exact double, so this row isn't about lost precision. It fixes the
             // direction of the tie: away from zero gives 0,13, where rounding to the even digit
             // would give 0,12.
             venda(c);
             p.aliquotaICMS_ISSQN = 12.5;
         },
         "1", "1,00", "5102", {{"vICMS", 0.13}}},
        {"arredondamento de 1,005: COFINS de 3 % sobre 33,50", [&](CenarioItem& c, TLinhaProduto&) { venda(c); }, "1",
         "33,50", "5102", {{"vCOFINS", 1.01}, {"vPIS", 0.22}}},
        {"PIS com CST 06 sobre mercadoria",
         [&](CenarioItem& c, TLinhaProduto& p) {
             // Only the PIS code is changed, and the row expects the COFINS value to be zero as
             // well.
             venda(c);
             p.cstPIS = QStringLiteral("06");
         },
         "1", "80,00", "5102", {{"vBC_PIS", 0}, {"pPIS", 0}, {"vPIS", 0}, {"vCOFINS", 0}}, {{"CST_PIS", "06"}}},
    });
}

// The rate depends on the recipient's state and on the origin of the goods: 7 % to BA, 12 % to RJ
// and 4 % for imported goods. The CFOP starts with 6, as for operations between states.
TEST_P(ImpostosDoItem, EmitenteNormalEntreEstados) {
    conferir({
        {"SP para BA (região norte/nordeste): 7 %",
         [](CenarioItem& c, TLinhaProduto&) {
             c.nfe();
             c.destinatario(QStringLiteral("BA"), 0, 2);
         },
         "1", "100,00", "6102", {{"pAliquota_ICMS", 7}, {"vICMS", 7}}},
        {"SP para RJ: 12 %",
         [](CenarioItem& c, TLinhaProduto&) {
             c.nfe();
             c.destinatario(QStringLiteral("RJ"), 0, 2);
         },
         "1", "100,00", "6102", {{"pAliquota_ICMS", 12}, {"vICMS", 12}}},
        {"mercadoria importada (origem 1): 4 %",
         [](CenarioItem& c, TLinhaProduto& p) {
             c.nfe();
             c.destinatario(QStringLiteral("BA"), 0, 2);
             // The first digit of the code is the origin. Origin 1 wins over the destination: BA
             // alone would give 7 %, but the 2 x 50,00 are taxed at 4 %, that is 4,00.
             p.cstICMS = QStringLiteral("100");
         },
         "2", "50,00", "6102", {{"pAliquota_ICMS", 4}, {"vICMS", 4}}, {{"CST_ICMS", "100"}}},
    });
}

// For an issuer in the Simples the code has four digits: the origin followed by the three of the
// CSOSN. The rows follow the credit passed to the buyer, which is separate from the ICMS value
// itself.
TEST_P(ImpostosDoItem, EmitenteDoSimplesNacional) {
    conferir({
        {"CSOSN 101 com crédito de 2,56 %",
         [](CenarioItem& c, TLinhaProduto& p) {
             c.simples();
             c.nfe();
             c.destinatario(QStringLiteral("SP"));
             // The credit is the product's AliqCredSN over the line: 2,56 % of 4 x 25,00 = 2,56.
             // The item's own vICMS stays at zero.
             p.cstICMS = QStringLiteral("0101");
             p.AliqCredSN = 2.56;
         },
         "4", "25,00", "5102", {{"vICMS", 0}, {"pCredSN", 2.56}, {"vCredICMSSN", 2.56}}, {{"CST_ICMS", "0101"}}},
        {"consumidor final: CSOSN 101 vira 102 e não há crédito",
         [](CenarioItem& c, TLinhaProduto& p) {
             c.simples();
             c.nfe();
             // A final consumer cannot use the credit. The product still carries code 0101 and its
             // 2,56 %, but the item must leave construction with 0102 and both credit fields at
             // zero.
             c.destinatario(QStringLiteral("SP"), 1, 1, QStringLiteral("9"), QStringLiteral("PFSEMIE"));
             p.cstICMS = QStringLiteral("0101");
             p.AliqCredSN = 2.56;
         },
         "1", "100,00", "5102", {{"pCredSN", 0}, {"vCredICMSSN", 0}}, {{"CST_ICMS", "0102"}}},
        {"CSOSN 900 digitado no painel: alíquota digitada e crédito do CODIGOST",
         [](CenarioItem& c, TLinhaProduto&) {
             c.simples();
             c.nfe();
             c.destinatario(QStringLiteral("SP"));
             // With the panel open, the code and the rate typed by the operator replace the
             // product's: 18 % of 200,00 = 36,00. The credit is 1,25 % of the same 200,00, that is
             // 2,50, although this row sets no AliqCredSN on the product.
             c.opcoes.painelImpostosAberto = true;
             c.opcoes.cbxCST = QStringLiteral("0900");
             c.opcoes.EdtIcmsDevolucao = QStringLiteral("18,00");
         },
         "2", "100,00", "5102", {{"pAliquota_ICMS", 18}, {"vICMS", 36}, {"pCredSN", 1.25}, {"vCredICMSSN", 2.50}},
         {{"CST_ICMS", "0900"}}},
        {"PIS 04 do Simples vira 99 sem base",
         [](CenarioItem& c, TLinhaProduto& p) {
             c.simples();
             c.nfe();
             c.destinatario(QStringLiteral("SP"));
             p.cstICMS = QStringLiteral("0102");
             // The code is replaced by 99, and base and value stay at zero. The row checks the
             // final code, so it would notice the product's 04 passing through untouched.
             p.cstPIS = QStringLiteral("04");
         },
         "1", "10,00", "5102", {{"vBC_PIS", 0}, {"vPIS", 0}}, {{"CST_PIS", "99"}}},
    });
}

// Sales to a final consumer in another state. The destination receives the difference between its
// internal rate and the interstate one: for RJ, 20 % - 12 % = 8 % of 100,00, that is 8,00. The FCP
// is a separate percentage on the same base and needs the product's flag.
TEST_P(ImpostosDoItem, ConsumidorFinalDeOutroEstadoComDifalEFcp) {
    // Only rows that call this can have FCP. The row on the 2017 sharing leaves it out and checks
    // just the split of the difference.
    auto fcp = [](TLinhaProduto& p) { p.dsICMSCombatePobreza = true; };
    conferir({
        {"SP para RJ, 20 % interna, 12 % interestadual, FCP 2 %",
         [&](CenarioItem& c, TLinhaProduto& p) {
             c.nfe();
             c.consumidorFinalInterestadual(QStringLiteral("RJ"));
             fcp(p);
         },
         "1", "100,00", "6108",
         {{"vICMS", 12}, {"vBCUFDest", 100}, {"pICMSInter", 12}, {"pICMSUFDest", 20}, {"pICMSInterPart", 100},
          {"vICMSUFDest", 8}, {"vICMSUFRemet", 0}, {"pFCPUFDest", 2}, {"vFCPUFDest", 2}}},
        {"Simples: sem parte do remetente e sem FCP",
         [&](CenarioItem& c, TLinhaProduto& p) {
             // The flag for the FCP is set on purpose: in the Simples both its rate and its value
             // must still come out as zero, while the 8,00 of the destination's difference stays.
             c.simples();
             c.nfe();
             c.consumidorFinalInterestadual(QStringLiteral("RJ"));
             p.cstICMS = QStringLiteral("0102");
             fcp(p);
         },
         "1", "100,00", "6108", {{"vICMSUFDest", 8}, {"vICMSUFRemet", 0}, {"pFCPUFDest", 0}, {"vFCPUFDest", 0}}},
        {"partilha de 2017: 60 % ao destino",
         [&](CenarioItem& c, TLinhaProduto&) {
             c.nfe();
             c.consumidorFinalInterestadual(QStringLiteral("RJ"));
             // The sharing follows the server date held in the context, not the clock of the
             // machine. In 2017 the destination gets 60 % of the 8,00, that is 4,80, and the
             // sender's state keeps 3,20.
             c.ctx->dataServidor = QStringLiteral("30/06/2017");
         },
         "1", "100,00", "6108", {{"pICMSInterPart", 60}, {"vICMSUFDest", 4.80}, {"vICMSUFRemet", 3.20}}},
        // FCP 1 % of 1,50: the simple rounding of the extended value gives
        // 0,02 (rounding the narrowed double would give 0,01)
        {"FCP com arredondamento simples: 1 % de 1,50 para AL",
         [&](CenarioItem& c, TLinhaProduto& p) {
             // For AL the difference is 19 % - 7 % = 12 % of 1,50 = 0,18. The FCP is 0,015 before
             // rounding, a tie, which is why so small a price is used.
             c.nfe();
             c.consumidorFinalInterestadual(QStringLiteral("AL"));
             fcp(p);
         },
         "1", "1,50", "6108",
         {{"pICMSInter", 7}, {"pICMSUFDest", 19}, {"vICMSUFDest", 0.18}, {"pFCPUFDest", 1}, {"vFCPUFDest", 0.02}}},
    });
}

// The ST value is the internal rate over the base raised by the MVA, less the issuer's own ICMS.
// In the first row the base is 100,00 x 1,40 = 140,00; 18 % of it is 25,20, and less the own 12,00
// that leaves 13,20.
TEST_P(ImpostosDoItem, SubstituicaoTributariaPeloEmitente) {
    // Sets code 010 and the margin for a sale to the given state. It overwrites cstICMS, so a row
    // that wants another code must set it after this call.
    auto st = [](CenarioItem& c, TLinhaProduto& p, const QString& uf, double mva) {
        c.nfe();
        c.destinatario(uf, 0, 2);
        p.cstICMS = QStringLiteral("010");
        p.MVAST = mva;
    };
    conferir({
        {"CST 010, MVA 40 %, interna de MG 18 %, ICMS próprio 12,00",
         [&](CenarioItem& c, TLinhaProduto& p) { st(c, p, QStringLiteral("MG"), 40); }, "1", "100,00", "6403",
         {{"vICMS", 12}, {"pMVAST", 40}, {"pICMS_ST", 18}, {"vBC_ST", 140}, {"vICMS_ST", 13.20}}, {{"CEST", "1709800"}}},
        {"MVA 0: sem ST e sem CEST", [&](CenarioItem& c, TLinhaProduto& p) { st(c, p, QStringLiteral("MG"), 0); }, "1",
         "100,00", "6403", {{"vBC_ST", 0}, {"vICMS_ST", 0}}, {{"CEST", ""}}},
        // 118,75 x 10 % - 12,00 = -0,125
        {"arredondamento de -0,125 no ICMS-ST",
         [&](CenarioItem& c, TLinhaProduto& p) { st(c, p, QStringLiteral("ZZ"), 18.75); }, "1", "100,00", "6403",
         {{"vBC_ST", 118.75}, {"pICMS_ST", 10}, {"vICMS_ST", -0.13}}},
        {"CST 090 sem \"Calcular ICMS Subst.\": sem ST",
         [&](CenarioItem& c, TLinhaProduto& p) {
             st(c, p, QStringLiteral("MG"), 40);
             // Code 090 alone does not trigger the ST: with the same MVA of 40 % as the first row,
             // base and value must be zero. The own ICMS of 12,00 is still charged.
             p.cstICMS = QStringLiteral("090");
         },
         "1", "100,00", "6102", {{"vICMS", 12}, {"vBC_ST", 0}, {"vICMS_ST", 0}}},
        {"CST 090 com \"Calcular ICMS Subst.\": MVA de retenção",
         [&](CenarioItem& c, TLinhaProduto& p) {
             st(c, p, QStringLiteral("MG"), 40);
             p.cstICMS = QStringLiteral("090");
             // With the option on, the margin comes from MVASTRET and not from the 40 % that st
             // put in MVAST: 100,00 x 1,30 = 130,00; 18 % is 23,40, less the own 12,00 leaves
             // 11,40. The two margins differ so that a mix-up shows.
             p.MVASTRET = 30;
             c.opcoes.chkCalcularST = true;
         },
         "1", "100,00", "6403", {{"pMVAST", 30}, {"vBC_ST", 130}, {"vICMS_ST", 11.40}}},
    });
}

// Tax withheld earlier in the chain is worked out from the purchase cost, not from the sale price
// of 80,00. The cost with IPI is 55,00, with a margin of 30 % it is 71,50, and 18 % of that is
// 12,87. Less the purchase ICMS, 7 % of 55,00 = 3,85, that leaves 9,02.
TEST_P(ImpostosDoItem, SubstituicaoTributariaCobradaAnteriormente) {
    // The purchase data the withheld tax needs: cost, IPI rate, margin and ICMS rate of the
    // purchase. IcmsDeCompra is a rate in percent although its type is Currency.
    auto retido = [](TLinhaProduto& p) {
        p.cstICMS = QStringLiteral("060");
        p.MVASTRET = 30;
        p.precoCompra = Currency::deDouble(50);
        p.nrIPI = 10;
        p.IcmsDeCompra = Currency::deDouble(7);
    };
    conferir({
        {"custo 50,00 com IPI de 10 %, compra a 7 %, interna 18 %",
         [&](CenarioItem&, TLinhaProduto& p) { retido(p); }, "1", "80,00", "5405",
         {{"vBC_STRet", 71.50}, {"vICMS_STRet", 9.02}, {"vICMS", 0}}, {{"CST_ICMS", "060"}, {"CEST", "1709800"}}},
        {"Simples: sem o ICMS da compra",
         [&](CenarioItem& c, TLinhaProduto& p) {
             retido(p);
             // The base is the same 71,50, but the 3,85 of the purchase is not taken off, so the
             // full 12,87 remains.
             c.simples();
         },
         "1", "80,00", "5405", {{"vBC_STRet", 71.50}, {"vICMS_STRet", 12.87}}},
        {"devolução ao fornecedor: alíquota da devolução e custo com o IPI do item",
         [&](CenarioItem& c, TLinhaProduto& p) {
             retido(p);
             c.nfe(2, 2);
             c.destinatario(QStringLiteral("SP"));
             // Here the IPI comes from the item, which has none, instead of the product's 10 %:
             // the base is 50,00 x 1,30 = 65,00. Then 18 % is 11,70, less 7 % of 50,00 = 3,50,
             // leaving 8,20. The return's rate equals that of the purchase, so the change against
             // 9,02 comes from the IPI alone.
             c.opcoes.EdtIcmsDevolucao = QStringLiteral("7,00");
         },
         "1", "80,00", "5202", {{"vBC_STRet", 65}, {"vICMS_STRet", 8.20}}},
    });
}

// The price already contains the import tax, so its base is taken back out: 110,00 / 1,10 =
// 100,00, with a tax of 10,00. The ICMS base adds the other taxes to the price: 110,00 + 11,00 of
// IPI + 0,72 of PIS + 3,30 of COFINS = 125,02, and 18 % of it is 22,50.
TEST_P(ImpostosDoItem, ImportacaoComIpiEImpostoDeImportacao) {
    conferir({
        {"II 10 % sobre 110,00, IPI 10 %, base do ICMS com IPI, PIS e COFINS",
         [](CenarioItem& c, TLinhaProduto& p) {
             c.nfe(2, 9);
             c.destinatario(QStringLiteral("EX"), 0, 3, QStringLiteral("9"));
             c.opcoes.chkImportacao = true;
             c.opcoes.EdtIpi = QStringLiteral("10,00");
             c.opcoes.edtImpostoImp = QStringLiteral("10,00");
             // Origin 1 does not lead to the 4 % of a sale between states here: the import entry
             // is expected at 18 %.
             p.cstICMS = QStringLiteral("100");
         },
         "1", "110,00", "3102",
         {{"vBC_II", 100}, {"vII", 10}, {"vIPI", 11}, {"vPIS", 0.72}, {"vCOFINS", 3.30}, {"pAliquota_ICMS", 18},
          {"vBC_ICMS", 125.02}, {"vICMS", 22.50}},
         {{"CST_IPI", "50"}, {"CST_PIS", "01"}}},
    });
}

TEST_P(ImpostosDoItem, ServicoComIssqn) {
    // For a service the product fields change their role: aliquotaICMS_ISSQN is the ISS rate, and
    // NCM holds the code that ends up in cListServ. The ICMS must stay at zero although the
    // product has an ICMS code.
    auto servico = [](CenarioItem& c, TLinhaProduto& p) {
        c.nfe(5, 10);
        c.destinatario(QStringLiteral("SP"));
        p.dsflag = QStringLiteral("S");
        p.aliquotaICMS_ISSQN = 5;
        p.NCM = QStringLiteral("26.01");
        p.cstICMS = QStringLiteral("090");
        c.opcoes.EdtAliqIR = QStringLiteral("1,50");
    };
    conferir({
        {"ISS 5 % com PIS e COFINS do regime N",
         servico, "1", "100,00", "5933",
         {{"vBC_ISSQN", 100}, {"vISSQN", 5}, {"pIR", 1.5}, {"vICMS", 0}, {"vBC_PIS", 100}, {"pPIS", 0.65}, {"vPIS", 0.65},
          {"pCOFINS", 3}, {"vCOFINS", 3}},
         {{"cListServ", "26.01"}, {"cMunFG", "3550308"}, {"CST_PIS", "99"}}},
        {"regime R: PIS 1,65 % e COFINS 7,6 %",
         [&](CenarioItem& c, TLinhaProduto& p) {
             servico(c, p);
             // The company's regime changes the rates of PIS and COFINS but not the ISS. On 2 x
             // 35,00 = 70,00, PIS at 1,65 % is 1,155, rounded to 1,16, COFINS at 7,6 % is 5,32 and
             // ISS at 5 % stays 3,50.
             c.config.vTipoEmpresa = QStringLiteral("R");
         },
         "2", "35,00", "5933", {{"vISSQN", 3.50}, {"vPIS", 1.16}, {"vCOFINS", 5.32}}},
    });
}

// The line's total keeps four decimals, 1,255 x 49,90 = 62,6245, while the taxes start from the
// base rounded to the cent: 18 % of 62,62 is 11,2716, so 11,27.
TEST_P(ImpostosDoItem, QuantidadePesadaComTresCasas) {
    conferir({
        {"1,255 kg a 49,90: total com quatro casas, base arredondada",
         [](CenarioItem&, TLinhaProduto& p) { p.dsUnidade = QStringLiteral("KG"); }, "1,255", "49,90", "5102",
         {{"precoTotal", 62.6245}, {"PrecoRealTotal", 62.6245}, {"vBC_ICMS", 62.62}, {"vICMS", 11.27},
          {"vPIS", 0.41}, {"vCOFINS", 1.88}}},
    });
    // The last scenario of conferir is still in place after it returns, so its item can be read
    // here. This check looks at the decimal's own text, with no conversion to double in between.
    EXPECT_EQ(c().ultimo()._precoTotal.formatar(4), QStringLiteral("62,6245"));
}

// The ICMS base of a CST 000 line is its value rounded once on the exact
// decimal, as the products total counts it (3,805 is 3,81 in both, where the
// double 3.805 lies below the half): every line of the table of ties.
TEST_P(ImpostosDoItem, BaseDoIcmsArredondaOEmpateComoOValorDaLinha) {
    // Each tie gets a sale with a single line. The document's totals are therefore the same figure
    // as the line, and any second rounding on the way to them would show as a difference.
    for (const empates::Linha& l : empates::LINHAS) {
        // Lines with a negative price are left out, as they are not built as a sale here. The
        // helper tests further down cover ties of negative amounts.
        if (QString::fromLatin1(l.preco).startsWith(QLatin1Char('-'))) continue;
        SCOPED_TRACE(std::string(l.quantidade) + " x " + l.preco);
        cenario = std::make_unique<CenarioItem>(modulo().conexao());
        ui::RoteiroAtivo roteiro;
        TLinhaProduto p = produtoDeTeste(1);
        // Sold by weight, because the table of ties has quantities with decimals.
        p.dsUnidade = QStringLiteral("KG");
        c().nfe();
        c().destinatario(QStringLiteral("SP"));
        QString motivo;
        ASSERT_TRUE(c().construir(p, QString::fromLatin1(l.quantidade), QString::fromLatin1(l.preco),
                                  QStringLiteral("5102"), &motivo))
            << motivo.toStdString();
        const TItemNF& item = c().ultimo();
        // The expected value comes from the table and not from a calculation here, so an error
        // shared by the item and the totals cannot confirm itself. The text must parse, since the
        // result is dereferenced unchecked.
        const Currency valor = *Currency::deTexto(QString::fromLatin1(l.valor));
        EXPECT_EQ(valorDaLinha(item), valor);
        EXPECT_EQ(item._vBC_ICMS, valor);
        // A new totals object is needed before the count, because calcularTotaisNF writes its
        // results into the one held by the sale.
        c().venda.totaisNF = TImpostosNF::Novo();
        ASSERT_TRUE(TTotaisNF(*c().ctx).calcularTotaisNF(0));
        EXPECT_EQ(c().venda.totaisNF->_vTotalProdutos, valor);
        EXPECT_EQ(c().venda.totaisNF->_vBcIcmsProdutos, valor);
    }
}

// An amount of the item as the store writes it to its MONEY column.
Currency comoGravado(Currency c) { return c; }

// The item is first built at its full price and only then recalculated with the document's
// percentage, the same order as when a discount is given at the end of a sale. A negative
// percentage is a surcharge.
TEST_P(ImpostosDoItem, PercentualNosEmpatesDeixaOPrecoDaColunaComoOTotalEABaseDaLinha) {
    // A percentage on every tie line: the unit price the item keeps is the
    // one its column stores, so the stored price times the quantity is the
    // item's total and, to the cent, its ICMS base.
    for (const double percentual : {5.0, 10.0, 12.5, -10.0}) {
        for (const empates::Linha& l : empates::LINHAS) {
            if (QString::fromLatin1(l.preco).startsWith(QLatin1Char('-'))) continue;
            SCOPED_TRACE(std::string(l.quantidade) + " x " + l.preco + " a " + std::to_string(percentual) + " %");
            cenario = std::make_unique<CenarioItem>(modulo().conexao());
            ui::RoteiroAtivo roteiro;
            TLinhaProduto p = produtoDeTeste(1);
            p.dsUnidade = QStringLiteral("KG");
            c().nfe();
            c().destinatario(QStringLiteral("SP"));
            QString motivo;
            ASSERT_TRUE(c().construir(p, QString::fromLatin1(l.quantidade), QString::fromLatin1(l.preco),
                                      QStringLiteral("5102"), &motivo))
                << motivo.toStdString();
            TItemNF& item = c().ultimo();
            // Without this flag the line would refuse the discount and keep its price, and the
            // percentages above would test nothing.
            item._temDesconto = true;
            c().venda.totaisNF = TImpostosNF::Novo();
            // Must be set before the recalculation below, which gets only the item and takes the
            // percentage from the sale's totals.
            c().venda.totaisNF->_pDesconto = percentual;
            TImpostosItem(*c().ctx).recalcularTodosTributos(item);
            const Currency unitario = comoGravado(item._precoUnitario);
            if (percentual > 0) {   // a surcharge keeps the line's total at the cent
                EXPECT_EQ(Currency::produtoArredondado(Currency::deDouble(item._quantidade), unitario, 1, 4),
                          item._precoTotal);
            }
            // Both sides are at the cent. This also holds for the surcharge, where the total is
            // already a whole number of cents and the product at four decimals may differ from it.
            EXPECT_EQ(decimal::valorDaLinha(item._quantidade, unitario), item._precoTotal.arredondada(2));
            EXPECT_EQ(decimal::valorDaLinha(item._quantidade, unitario), comoGravado(item._vBC_ICMS));
        }
    }
}

INSTANCIAR_EM_CADA_BANCO(ImpostosDoItem);

// --- ties through the document's totals and the store -------------------------------------------

// Sale lines whose taxes fall on a half cent (18 % of 3,25 is 0,585; 7 % of
// 1,50 is 0,105; 10 % of 26,75 is 2,675; 3 % of 33,50 is 1,005; 150 % of 0,67
// is 1,005), with prices of 2, 3 and 4 decimals and quantities of 3. Each
// value is the exact decimal rounded once to the cent, halves away from zero.
struct LinhaDaCesta {
    // Both texts use the decimal comma, and together they give the line's value: "2,5" x "1,30" is
    // 3,25, just as "0,125" x "26" is. The same tie is reached through different numbers of
    // decimals.
    const char* quantidade;
    const char* preco;
};
// A sale of several lines with the totals expected when there is no document discount. The
// discount test uses the same lines but not these totals, since the percentage changes them.
struct Cesta {
    const char* nome;
    std::vector<LinhaDaCesta> linhas;
    // Called once for each line, before it is built. What it does to the scenario is therefore
    // repeated on every line, so it should set values and not accumulate them.
    std::function<void(CenarioItem&, TLinhaProduto&)> preparar;
    const char* cfop;
    // The totals at two decimals: products, ICMS base and value, IPI, PIS,
    // COFINS, ICMS-ST base and value.
    const char *produtos, *baseIcms, *icms, *ipi, *pis, *cofins, *baseSt, *st;
};

// Takes whole sales through three stages: build and count them, compare the lines with the totals,
// then store them and read the columns back. The helpers work on the sale that montar left in c(),
// so montar has to come first.
class TotaisNosEmpates : public ImpostosDoItem {
protected:
    // Parses an expected amount. A text that is not a number would make the dereference invalid,
    // so the tables must hold plain decimals.
    static Currency moeda(const char* texto) { return *Currency::deTexto(QString::fromLatin1(texto)); }

    // Builds the basket's lines on a fresh NF-e sale (with the document's
    // percentage when it has one) and counts its totals.
    void montar(const Cesta& cesta, double percentual) {
        // One scenario for the whole basket, unlike conferir, which makes one per row: the lines
        // must end up in the same sale to be totalled.
        cenario = std::make_unique<CenarioItem>(modulo().conexao());
        c().nfe();
        c().destinatario(QStringLiteral("SP"));
        for (const LinhaDaCesta& l : cesta.linhas) {
            // Goes through products 1, 2 and 3 in turn, so a basket of five lines uses 1, 2, 3, 1,
            // 2. The count is read before the line is added, so the first line gets product 1.
            TLinhaProduto p = produtoDeTeste(1 + c().quantidadeDeItens() % 3);
            p.dsUnidade = QStringLiteral("KG");
            cesta.preparar(c(), p);
            QString motivo;
            // The last argument lets the line take the document's discount, and it is given only
            // when there is a percentage. A failure here leaves montar alone, so callers check
            // HasFatalFailure before using the totals.
            ASSERT_TRUE(c().construir(p, QString::fromLatin1(l.quantidade), QString::fromLatin1(l.preco),
                                      QString::fromLatin1(cesta.cfop), &motivo, percentual != 0))
                << l.quantidade << " x " << l.preco << ": " << motivo.toStdString();
        }
        c().venda.totaisNF = TImpostosNF::Novo();
        TTotaisNF totais(*c().ctx);
        if (percentual != 0) {
            // The order matters: the percentage is stored first, the lines are recalculated from
            // it, and the totals are then counted from the new lines. Counting before the
            // recalculation would add up values at full price.
            c().venda.totaisNF->_pDesconto = percentual;
            TImpostosItem(*c().ctx).recalcularPrecoUnitarioItens();
            ASSERT_TRUE(totais.calcularTotaisNF(percentual));
            totais.fixarDescontoDoDocumento();
        } else {
            ASSERT_TRUE(totais.calcularTotaisNF(0));
        }
    }

    // The lines add up to the document's totals.
    void conferirSomas() {
        const TImpostosNF& t = *c().venda.totaisNF;
        // Accumulators that start at zero and are added up as exact decimals, so the comparisons
        // below need no tolerance.
        Currency produtos, liquido, base, icms, ipi, pis, cofins, baseSt, st;
        for (const TItemNF* i : *c().venda.listaDeItensNF) {
            // Adds the line's value before the document's discount, while the next sum takes the
            // total after it. Each line is rounded to the cent before it is added: rounding only
            // the sum could give another cent.
            produtos += valorDaLinha(*i);
            liquido += i->_precoTotal.arredondada(2);
            base += comoGravado(i->_vBC_ICMS);
            icms += comoGravado(i->_vICMS);
            ipi += comoGravado(i->_vIPI);
            pis += comoGravado(i->_vPIS);
            cofins += comoGravado(i->_vCOFINS);
            baseSt += comoGravado(i->_vBC_ST);
            st += comoGravado(i->_vICMS_ST);
        }
        EXPECT_EQ(produtos, t._vTotalProdutos);
        // Ties the two sums together: what the lines lost must be the document's discount to the
        // cent, with no cent left over from spreading it.
        EXPECT_EQ(liquido, t._vTotalProdutos - t._vDesconto);
        EXPECT_EQ(base, t._vBcIcmsProdutos);
        EXPECT_EQ(icms, t._vIcmsProdutos);
        EXPECT_EQ(ipi, t._vIpiProdutos);
        EXPECT_EQ(pis, t._vPisProdutos);
        EXPECT_EQ(cofins, t._vCofinsProdutos);
        EXPECT_EQ(baseSt, t._vBcIcmsSTProdutos);
        EXPECT_EQ(st, t._vIcmsSTProdutos);
    }

    // The sale stored: each IteLcto column holds its line's figure and each
    // Lancto column the document's, at the column's four decimals.
    void gravarEConferir() {
        // Stores the sale through TGravacaoVenda and reads the columns back as money. The expected
        // texts come from the items and totals in memory, so the check is that storing changes no
        // figure. conferirSomas and the tables verify the figures themselves.
        const TImpostosNF& t = *c().venda.totaisNF;
        db::Conexao& banco = modulo().conexao();
        // The queries below have no filter by sale, so what an earlier basket stored must be gone.
        // Otherwise its rows would appear in both results.
        banco.executar(QStringLiteral("delete from IteLcto"));
        banco.executar(QStringLiteral("delete from Lancto"));
        TPagamentoComposto pagamento(&banco);
        pagamento.valor = t._vTotalNF;
        // Pays the whole total in cash, so the payment and the document's total agree when the
        // sale is stored.
        pagamento.addPagamentoEmDinheiro(t._vTotalNF, t._vTotalNF);
        TLista<TItemNF> cancelados;
        TVendaParaGravar v;
        // Plain pointers to objects that the scenario, or this function, goes on owning. They must
        // all stay alive until the call that stores the sale has returned.
        v.listaDeItensNF = c().venda.listaDeItensNF.get();
        v.listaDeItensCancelados = &cancelados;
        v.dest = c().venda.dest.get();
        v.totaisNF = &t;
        v.pagamento = &pagamento;
        v.dataServidor = QStringLiteral("01/01/2000");
        v.codigoOperador = QStringLiteral("1");
        v.vTurno = QStringLiteral("1");
        v.numeroDoCaixaECF = QStringLiteral("1");
        TRegistroDeEventos registro(banco);
        TGravacaoVenda g(banco, &registro);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(v));

        QStringList esperadas;
        // One text per line, with the amounts in the same order as the columns of the query below.
        // A column added to one side must be added in the same place on the other, and the count
        // of 8 adjusted.
        for (const TItemNF* i : *c().venda.listaDeItensNF)
            esperadas << QStringList{comoGravado(i->_vBC_ICMS).formatar(4), comoGravado(i->_vIPI).formatar(4),
                                     comoGravado(i->_vBC_ST).formatar(4), comoGravado(i->_vICMS_ST).formatar(4),
                                     comoGravado(i->_vPIS).formatar(4), comoGravado(i->_vCOFINS).formatar(4),
                                     comoGravado(i->_vBC_PIS).formatar(4), comoGravado(i->_vBC_COFINS).formatar(4)}
                             .join(QLatin1Char('|'));
        // Ordered by item number so the rows come in the order of the sale's list. Without it the
        // database could return them in another order and the lists would not match.
        EXPECT_EQ(dinheiro(QStringLiteral("select nrBaseCalculoIcms, nrValorIpi, nrBaseIcmsSub, vlIcms_St, VLPIS, "
                                          "VLCOFINS, BCPIS, BCCOFINS from IteLcto order by nrNumeroItem"),
                           8),
                  esperadas);
        const QString cabecalho =
            QStringList{t._vTotalProdutos.formatar(4), t._vBcIcmsProdutos.formatar(4), t._vIcmsProdutos.formatar(4),
                        t._vIpiProdutos.formatar(4), t._vBcIcmsSTProdutos.formatar(4), t._vIcmsSTProdutos.formatar(4),
                        t._vPisProdutos.formatar(4), t._vCofinsProdutos.formatar(4)}
                .join(QLatin1Char('|'));
        // The expected list has a single entry, so this also checks that exactly one row was
        // stored in Lancto.
        EXPECT_EQ(dinheiro(QStringLiteral("select vlvalorProd, nrBaseCalculoIcms, nrValorIcms, vlIpi_Nota, "
                                          "nrBaseIcmsSub, nrIcmsSub, vlPIS, vlCOFINS from Lancto"),
                           8),
                  QStringList{cabecalho});
    }

    // Each row's first `colunas` columns as money at four decimals, joined by "|".
    QStringList dinheiro(const QString& sql, int colunas) {
        // Reads the columns as Currency and formats them here, so the texts compared do not depend
        // on how each database writes a number. The value of colunas must not exceed the columns
        // in the query.
        db::Query q(modulo().conexao());
        q.setSQL(sql);
        q.open();
        QStringList r;
        for (; !q.eof(); q.next()) {
            QStringList l;
            for (int k = 0; k < colunas; ++k) l << q.campo(k).asCurrency().formatar(4);
            r << l.join(QLatin1Char('|'));
        }
        return r;
    }

    // In the first basket three lines of 3,25 give 0,59 each and two of 0,25 give 0,05 each: 1,87.
    // Taking 18 % of the total of 10,25 would give 1,85, so the table shows that totals add
    // rounded lines.
    const std::vector<Cesta>& cestas() {
        static const std::vector<Cesta> todas = {
            {"18 % de 3,25 e de 0,25",
             {{"2,5", "1,30"}, {"1", "3,2495"}, {"0,125", "26"}, {"1", "0,25"}, {"4", "0,0625"}},
             [](CenarioItem&, TLinhaProduto&) {}, "5102",
             "10,25", "10,25", "1,87", "0,00", "0,06", "0,32", "0,00", "0,00"},
            {"7 % de 1,50", {{"1,5", "1"}, {"3", "0,5"}, {"0,750", "2"}, {"1", "1,4995"}},
             [](CenarioItem&, TLinhaProduto& p) { p.aliquotaICMS_ISSQN = 7; }, "5102",
             "6,00", "6,00", "0,44", "0,00", "0,04", "0,19", "0,00", "0,00"},
            {"10 % de 26,75", {{"1,250", "21,40"}, {"1", "26,75"}},
             [](CenarioItem&, TLinhaProduto& p) { p.aliquotaICMS_ISSQN = 10; }, "5102",
             "53,50", "53,50", "5,36", "0,00", "0,34", "1,60", "0,00", "0,00"},
            {"COFINS de 3 % de 33,50", {{"0,335", "100"}, {"1", "33,495"}, {"1", "10"}},
             [](CenarioItem&, TLinhaProduto&) {}, "5102",
             "77,00", "77,00", "13,86", "0,00", "0,51", "2,31", "0,00", "0,00"},
            {"IPI de 10 % de 10,05 agregado ao ICMS", {{"1", "10,05"}, {"3", "3,35"}},
             [](CenarioItem& c, TLinhaProduto& p) {
                 // Each line is worth 10,05, so its IPI is 1,005, rounded to 1,01. The ICMS base
                 // becomes 11,06 and its 18 % is 1,99; the two lines give 22,12, 3,98 and 2,02.
                 p.dsStIPI = QStringLiteral("50");
                 c.opcoes.EdtIpi = QStringLiteral("10,00");
                 c.opcoes.ckbAgregarIpiIcms = true;
             },
             "5102", "20,10", "22,12", "3,98", "2,02", "0,14", "0,60", "0,00", "0,00"},
            {"ICMS-ST com MVA de 50 % sobre 0,67", {{"1", "0,67"}, {"2", "0,335"}, {"1,5", "0,4467"}},
             [](CenarioItem& c, TLinhaProduto& p) {
                 // Replaces the SP recipient set by montar, so the own rate is 12 %. Each line of
                 // 0,67 has an own ICMS of 0,08 and an ST base of 1,005, rounded to 1,01; 18 % of
                 // that less 0,08 is 0,10. Three lines give 3,03 and 0,30.
                 c.destinatario(QStringLiteral("MG"), 0, 2);
                 p.cstICMS = QStringLiteral("010");
                 p.MVAST = 50;
             },
             "6403", "2,01", "2,01", "0,24", "0,00", "0,00", "0,06", "3,03", "0,30"},
        };
        return todas;
    }
};

TEST_P(TotaisNosEmpates, ImpostosDasLinhasNoDecimalExatoSomamOsTotaisEOGravado) {
    ui::RoteiroAtivo roteiro;
    for (const Cesta& cesta : cestas()) {
        SCOPED_TRACE(cesta.nome);
        montar(cesta, 0);
        // An ASSERT inside montar ends only montar. Without this return the test would go on with
        // a sale that is incomplete or has no totals.
        if (HasFatalFailure()) return;
        // Taken after montar, which replaces the whole scenario. A reference kept from the
        // previous basket would point to a destroyed object.
        const TImpostosNF& t = *c().venda.totaisNF;
        // The totals are first compared with figures worked out by hand. conferirSomas alone could
        // not notice an error that hits the lines and the totals alike.
        EXPECT_EQ(t._vTotalProdutos, moeda(cesta.produtos));
        EXPECT_EQ(t._vBcIcmsProdutos, moeda(cesta.baseIcms));
        EXPECT_EQ(t._vIcmsProdutos, moeda(cesta.icms));
        EXPECT_EQ(t._vIpiProdutos, moeda(cesta.ipi));
        EXPECT_EQ(t._vPisProdutos, moeda(cesta.pis));
        EXPECT_EQ(t._vCofinsProdutos, moeda(cesta.cofins));
        EXPECT_EQ(t._vBcIcmsSTProdutos, moeda(cesta.baseSt));
        EXPECT_EQ(t._vIcmsSTProdutos, moeda(cesta.st));
        conferirSomas();
        gravarEConferir();
    }
}

// With a document discount the lines' net values, bases and taxes still add
// up to the totals, and the base of a plain CST 000 sale is its net.
TEST_P(TotaisNosEmpates, ComDescontoDoDocumentoAsLinhasSomamOsTotais) {
    ui::RoteiroAtivo roteiro;
    for (const double percentual : {5.0, 12.5}) {
        for (const Cesta& cesta : cestas()) {
            SCOPED_TRACE(std::string(cesta.nome) + " a " + std::to_string(percentual) + " %");
            montar(cesta, percentual);
            if (HasFatalFailure()) return;
            const TImpostosNF& t = *c().venda.totaisNF;
            // Makes sure that the discount really took effect. With a discount of zero the sums
            // below would agree just as they do in the test without one.
            EXPECT_GT(t._vDesconto, Currency());
            conferirSomas();
            // Where the IPI is part of the ICMS base, the base is larger than the net of the
            // products, so the equality does not apply to that basket.
            if (!c().opcoes.ckbAgregarIpiIcms) {
                EXPECT_EQ(t._vBcIcmsProdutos, t._vTotalProdutos - t._vDesconto);
            }
            gravarEConferir();
        }
    }
}

// A derived suite needs its own instantiation: the one made for ImpostosDoItem does not run the
// tests declared on this class.
INSTANCIAR_EM_CADA_BANCO(TotaisNosEmpates);

// The percentage helpers on ties of both signs: the exact rate x base
// rounded once to the cent, halves away from zero (18 % of 3,25 is 0,585:
// 0,59, where the double nearest 0,585 lies below the half).
Currency q(const char* texto) { return *Currency::deTexto(QString::fromLatin1(texto)); }

// Calls the percentage helpers directly, with no sale and no database. The pairs with opposite
// signs check that the tie moves away from zero on both sides: 0,585 gives 0,59 and -0,585 gives
// -0,59.
TEST(ArredondamentosDoItem, PercentuaisNosEmpatesDeAmbosOsSinais) {
    struct Caso {
        const char* nome;
        Currency obtido;
        const char* esperado;
    };
    // Some rows depend on what is not rounded early. COFINS on 33,4950 is 1,00485, so 1,00, while
    // a base first rounded to 33,50 would give 1,01. The import base divides: 1,1055 / 1,10 =
    // 1,005, so 1,01. The withheld ST is 0,585 - 0,07 = 0,515, so 0,52.
    const Caso casos[] = {
        {"ICMS 18 % de 3,25", comoGravado(getValorICMS(q("3.25"), 18)), "0.59"},
        {"ICMS 18 % de -3,25", comoGravado(getValorICMS(q("-3.25"), 18)), "-0.59"},
        {"ICMS 7 % de 1,50", comoGravado(getValorICMS(q("1.50"), 7)), "0.11"},
        {"ICMS 7 % de -1,50", comoGravado(getValorICMS(q("-1.50"), 7)), "-0.11"},
        {"ICMS 10 % de 26,75", comoGravado(getValorICMS(q("26.75"), 10)), "2.68"},
        {"ICMS 18 % de 1234,25", comoGravado(getValorICMS(q("1234.25"), 18)), "222.17"},
        {"ICMS 12,5 % de 1,00", comoGravado(getValorICMS(q("1"), 12.5)), "0.13"},
        {"ICMS 18 % de 0,25", comoGravado(getValorICMS(q("0.25"), 18)), "0.05"},
        {"IPI 10 % de 10,05", comoGravado(calcularValorIPI(10, q("10.05"))), "1.01"},
        {"IPI 10 % de -10,05", comoGravado(calcularValorIPI(10, q("-10.05"))), "-1.01"},
        {"PIS 1,65 % de 10,00", comoGravado(calcularValorPIS(1.65, q("10"))), "0.17"},
        {"PIS 1,65 % de -10,00", comoGravado(calcularValorPIS(1.65, q("-10"))), "-0.17"},
        {"COFINS 3 % de 33,50", comoGravado(calcularValorCOFINS(3, q("33.50"))), "1.01"},
        {"COFINS 7,6 % de 11,25", comoGravado(calcularValorCOFINS(7.6, q("11.25"))), "0.86"},
        {"COFINS 3 % de 33,4950 (base de quatro casas)", comoGravado(calcularValorCOFINS(3, q("33.495"))), "1.00"},
        {"II 10 % de 10,05", comoGravado(calcularValorII(10, q("10.05"))), "1.01"},
        {"ISSQN 5 % de 20,10", comoGravado(calcularValorISSQN(5, q("20.10"))), "1.01"},
        {"ISSQN 5 % de -0,70", comoGravado(calcularValorISSQN(5, q("-0.70"))), "-0.04"},
        {"crédito do Simples 2,5 % de 0,42", comoGravado(calcularValorCreditoSN(2.5, q("0.42"))), "0.01"},
        {"base do II de 1,1055 a 10 %", comoGravado(calcularBaseII(q("1.1055"), 10)), "1.01"},
        {"base do II de -1,1055 a 10 %", comoGravado(calcularBaseII(q("-1.1055"), 10)), "-1.01"},
        {"base do ST retido, MVA 50 % de 0,67", comoGravado(calcularBcIcmsSTRetido(50, q("0.67"))), "1.01"},
        {"base do ST retido, MVA 30 % de 0,35", comoGravado(calcularBcIcmsSTRetido(30, q("0.35"))), "0.46"},
        {"ST retido 18 % de 3,25 menos 7 % de 1,00",
         comoGravado(calcularValorIcmsSTRetido(7, 18, q("1"), q("3.25"))), "0.52"},
        {"ST retido 18 % de 3,25", comoGravado(calcularValorIcmsSTRetido(0, 18, q("1"), q("3.25"))), "0.59"},
    };
    for (const Caso& c : casos) EXPECT_EQ(c.obtido, *Currency::deTexto(QString::fromLatin1(c.esperado))) << c.nome;
}


// --- prices and spreading ---------------------------------------------------------------

class PrecosERateio : public TesteDeItem {};

// Uses an item filled by hand, so only the price calculation is at work. With 10 % off, the unit
// price goes from 10 to 9, the total is 18, _PrecoRealTotal keeps the 20 from before the discount,
// and _vDesconto is the 2 between them.
TEST_P(PrecosERateio, DescontoPercentualEAcrescimo) {
    TItemNF item;
    item._quantidade = 2;
    item._PrecoReal = Currency::deDouble(10);
    item._temDesconto = true;
    TImpostosItem impostos(*c().ctx);
    impostos.calcularPrecosItem(item, Currency(), 10);
    EXPECT_EQ(item._precoUnitario, Currency::deDouble(9.00));
    EXPECT_EQ(item._precoTotal.formatar(4), QStringLiteral("18,0000"));
    EXPECT_EQ(item._PrecoRealTotal.formatar(4), QStringLiteral("20,0000"));
    EXPECT_DOUBLE_EQ(item._vDesconto.paraDouble(), 2.00);

    // A line that may not take a discount keeps its price.
    item._temDesconto = false;
    impostos.calcularPrecosItem(item, Currency(), 10);
    EXPECT_EQ(item._precoUnitario, Currency::deDouble(10));
    EXPECT_DOUBLE_EQ(item._vDesconto.paraDouble(), 0);

    // A negative percentage raises the price itself.
    item._temDesconto = true;
    // Unlike a discount, a surcharge changes _PrecoReal itself, from 10 to 11, and records no
    // discount. The item no longer holds its first price after this call, so a case added below
    // would have to set it again.
    impostos.calcularPrecosItem(item, Currency(), -10);
    EXPECT_EQ(item._PrecoReal, Currency::deDouble(11));
    EXPECT_EQ(item._precoTotal.formatar(4), QStringLiteral("22,0000"));
    EXPECT_DOUBLE_EQ(item._vDesconto.paraDouble(), 0);
}

TEST_P(PrecosERateio, DescontoPorUnidadeDaPrevenda) {
    TItemNF item;
    item._quantidade = 3;
    item._PrecoReal = Currency::deDouble(5);
    item._temDesconto = true;
    item._itemDePrevenda = true;
    // The second argument is an amount per unit, used here with a percentage of zero: 5 - 0,50 =
    // 4,50 each. _vDesconto holds the line's whole discount, 3 x 0,50 = 1,50, and not the amount
    // per unit.
    TImpostosItem(*c().ctx).calcularPrecosItem(item, Currency::deDouble(0.5), 0);
    EXPECT_EQ(item._precoUnitario, Currency::deDouble(4.5));
    EXPECT_EQ(item._precoTotal.formatar(2), QStringLiteral("13,50"));
    EXPECT_DOUBLE_EQ(item._vDesconto.paraDouble(), 1.5);
}

// Three equal shares of 3,33 add up to only 9,99. The missing cent goes to the first line, so the
// items' freight adds up to the 10,00 typed.
TEST_P(PrecosERateio, FreteDe10EmTresItensIguaisComSobraNoPrimeiro) {
    c().nfe();
    c().destinatario(QStringLiteral("SP"));
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(c().construir(produtoDeTeste(i), QStringLiteral("1"), QStringLiteral("10,00")));
    c().opcoes.EdtVlFrete = QStringLiteral("10,00");
    TImpostosItem impostos(*c().ctx);
    // The argument is the total of the products, against which each line's share is measured:
    // 10,00 of 30,00 is a third of the freight.
    impostos.ratearFrete(Currency::deDouble(30));
    const TLista<TItemNF>& itens = *c().venda.listaDeItensNF;
    EXPECT_DOUBLE_EQ(itens[0]->_vFrete.paraDouble(), 3.34);
    EXPECT_DOUBLE_EQ(itens[1]->_vFrete.paraDouble(), 3.33);
    EXPECT_DOUBLE_EQ(itens[2]->_vFrete.paraDouble(), 3.33);
    // The remainder in the first line's share is in its ICMS base too.
    EXPECT_DOUBLE_EQ(itens[0]->_vBC_ICMS_Frete.paraDouble(), 3.34);
    EXPECT_DOUBLE_EQ(itens[1]->_vBC_ICMS_Frete.paraDouble(), 3.33);
    EXPECT_DOUBLE_EQ(itens[2]->_vBC_ICMS_Frete.paraDouble(), 3.33);
    for (const TItemNF* i : itens) {
        EXPECT_DOUBLE_EQ(i->_pICMS_Frete, 18);
        // The same 0,60 in all lines, in spite of the extra cent: 18 % of 3,34 is 0,6012 and 18 %
        // of 3,33 is 0,5994.
        EXPECT_DOUBLE_EQ(i->_vICMS_Frete.paraDouble(), 0.60);
    }
    // The screen shows products and freight together: a base of 30,00 + 10,00 = 40,00, and ICMS of
    // three times 1,80 plus three times 0,60 = 7,20.
    EXPECT_EQ(c().tela.campos.value(CampoTela::EdtBaseCalculoICMS), QStringLiteral("40,00"));
    EXPECT_EQ(c().tela.campos.value(CampoTela::EdtValorIcms), QStringLiteral("7,20"));
}

TEST_P(PrecosERateio, SeguroComBaseSoDosItensNaoMexeNaBase) {
    c().nfe();
    c().destinatario(QStringLiteral("SP"));
    ASSERT_TRUE(c().construir(produtoDeTeste(1), QStringLiteral("1"), QStringLiteral("20,00")));
    ASSERT_TRUE(c().construir(produtoDeTeste(2), QStringLiteral("1"), QStringLiteral("10,00")));
    c().opcoes.edtvlSeguro = QStringLiteral("1,00");
    TImpostosItem impostos(*c().ctx);
    impostos.ratearSeguro(Currency::deDouble(30));
    const TLista<TItemNF>& itens = *c().venda.listaDeItensNF;
    // The shares follow the value of each line: 20/30 of 1,00 rounds to 0,67 and 10/30 to 0,33,
    // which adds up with no remainder to place.
    EXPECT_DOUBLE_EQ(itens[0]->_vSeg.paraDouble(), 0.67);
    EXPECT_DOUBLE_EQ(itens[1]->_vSeg.paraDouble(), 0.33);
    EXPECT_DOUBLE_EQ(itens[0]->_vBC_ICMS_Seg.paraDouble(), 0.67);
    EXPECT_DOUBLE_EQ(itens[0]->_vICMS_Seg.paraDouble(), 0.12);

    // The same items are spread a second time with the option on. The share is worked out again,
    // 20/30 of 3,00 = 2,00, but the insurance base of the item keeps the 0,67 of the first call.
    c().opcoes.chkAgregarSeguroBcICMS = true;
    c().opcoes.edtvlSeguro = QStringLiteral("3,00");
    impostos.ratearSeguro(Currency::deDouble(30));
    EXPECT_DOUBLE_EQ(itens[0]->_vSeg.paraDouble(), 2.00);
    EXPECT_DOUBLE_EQ(itens[0]->_vBC_ICMS_Seg.paraDouble(), 0.67);  // left as it was
}

// The sale is left as a coupon, since nfe() is not called. The typed freight must then be ignored
// and the item's share stay at zero.
TEST_P(PrecosERateio, NoCupomNadaERateado) {
    ASSERT_TRUE(c().construir(produtoDeTeste(1), QStringLiteral("1"), QStringLiteral("10,00")));
    c().opcoes.EdtVlFrete = QStringLiteral("10,00");
    TImpostosItem(*c().ctx).ratearFrete(Currency::deDouble(10));
    EXPECT_DOUBLE_EQ(c().ultimo()._vFrete.paraDouble(), 0);
}

// Only the first product has the FCP flag, so the FCP is 2 % of 100,00 and not of 150,00. The
// other sums cover both lines: a difference of 8,00 + 4,00 = 12,00, a base of 150,00 and ICMS of
// 12,00 + 6,00 = 18,00.
TEST_P(PrecosERateio, SomasDosItens) {
    c().nfe();
    c().consumidorFinalInterestadual(QStringLiteral("RJ"));
    TLinhaProduto p = produtoDeTeste(1);
    p.dsICMSCombatePobreza = true;
    ASSERT_TRUE(c().construir(p, QStringLiteral("1"), QStringLiteral("100,00"), QStringLiteral("6108")));
    ASSERT_TRUE(c().construir(produtoDeTeste(2), QStringLiteral("1"), QStringLiteral("50,00"), QStringLiteral("6108")));
    TImpostosItem impostos(*c().ctx);
    EXPECT_EQ(impostos.getICMSUFDest_Opc().formatar(2), QStringLiteral("12,00"));
    EXPECT_EQ(impostos.getFCPUFDest_opc().formatar(2), QStringLiteral("2,00"));
    EXPECT_EQ(impostos.getBcIcmsProdutos(), Currency::deDouble(150));
    EXPECT_EQ(impostos.getValorIcmsProdutos(), Currency::deDouble(18));
}

// The surcharge of a negative document discount is the surcharge alone, not
// the total plus the surcharge.
TEST_P(PrecosERateio, AcrescimoEOPercentualSobreOTotal) {
    TImpostosItem impostos(*c().ctx);
    // Asked before this test has created the totals: the answer is zero, so the method can be
    // called on a sale not yet counted.
    EXPECT_EQ(impostos.getValorAcrescimo(), Currency());
    c().venda.totaisNF = TImpostosNF::Novo();
    c().venda.totaisNF->_vTotalNF = Currency::deDouble(200);
    c().venda.totaisNF->_pDesconto = -10;
    EXPECT_EQ(impostos.getValorAcrescimo(), Currency::deDouble(20));
    c().venda.totaisNF->_pDesconto = 5;
    // A positive percentage is a discount, and the surcharge is then zero rather than a negative
    // amount.
    EXPECT_EQ(impostos.getValorAcrescimo(), Currency());
}

// The last argument of construir decides whether a line takes the discount. The first goes from
// 100,00 to 90,00, with ICMS of 16,20; the second refuses it and keeps its base of 50,00 under the
// same recalculation.
TEST_P(PrecosERateio, RecalculoUsaODescontoDoDocumento) {
    c().nfe();
    c().destinatario(QStringLiteral("SP"));
    ASSERT_TRUE(c().construir(produtoDeTeste(1), QStringLiteral("2"), QStringLiteral("50,00"), QStringLiteral("5102"),
                              nullptr, true));
    ASSERT_TRUE(c().construir(produtoDeTeste(2), QStringLiteral("1"), QStringLiteral("50,00"), QStringLiteral("5102"),
                              nullptr, false));
    c().venda.totaisNF = TImpostosNF::Novo();
    c().venda.totaisNF->_pDesconto = 10;
    TImpostosItem(*c().ctx).recalcularPrecoUnitarioItens();
    const TLista<TItemNF>& itens = *c().venda.listaDeItensNF;
    EXPECT_DOUBLE_EQ(itens[0]->_vBC_ICMS.paraDouble(), 90);
    EXPECT_DOUBLE_EQ(itens[0]->_vICMS.paraDouble(), 16.20);
    EXPECT_DOUBLE_EQ(itens[0]->_vDesconto.paraDouble(), 10);
    EXPECT_DOUBLE_EQ(itens[1]->_vBC_ICMS.paraDouble(), 50);

    // "Editar" keeps the operator's values.
    c().opcoes.CkbEditar = true;
    c().venda.totaisNF->_pDesconto = 20;
    TImpostosItem(*c().ctx).recalcularPrecoUnitarioItens();
    EXPECT_DOUBLE_EQ(itens[0]->_vBC_ICMS.paraDouble(), 90);
}

INSTANCIAR_EM_CADA_BANCO(PrecosERateio);

// --- the pure helpers ------------------------------------------------------------------------------

TEST(ArredondamentosDoItem, RegrasNomeadas) {
    // arredondarCasasDecimais of the narrowed value
    EXPECT_DOUBLE_EQ(round2(2.675L), 2.67);
    // 0.125 is exact in binary, so these two show the tie itself moving away from zero on both
    // sides. For 2.675 and 1.005 the nearest double lies below the half, which is why round2 gives
    // 2.67 and 1.00.
    EXPECT_DOUBLE_EQ(round2(0.125L), 0.13);
    EXPECT_DOUBLE_EQ(round2(-0.125L), -0.13);
    EXPECT_DOUBLE_EQ(round2(1.005L), 1.00);
    // the simple rounding works on the extended value itself
    EXPECT_DOUBLE_EQ(arredondarSimples(1.0L / 100.0L * 1.5L), 0.02);
    // The same expression as in the line above, one cent lower: round2 narrows the value to a
    // double first and arredondarSimples does not. The two cannot be swapped for one another.
    EXPECT_DOUBLE_EQ(round2(1.0L / 100.0L * 1.5L), 0.01);
    EXPECT_DOUBLE_EQ(arredondarSimples(-0.125L), -0.13);
}

// The same figures as in the tables above, on the helpers alone. With a purchase rate of 0 nothing
// is taken off and the withheld tax is the full 12,87; with 7 % it loses 3,85 and gives 9,02.
TEST(ArredondamentosDoItem, AjudantesDePercentual) {
    EXPECT_EQ(getValorICMS(Currency::deDouble(100), 18), Currency::deDouble(18));
    EXPECT_EQ(calcularBaseII(Currency::deDouble(110), 10), Currency::deDouble(100));
    EXPECT_EQ(calcularBcIcmsSTRetido(30, Currency::deDouble(55)), Currency::deDouble(71.50));
    EXPECT_EQ(calcularValorIcmsSTRetido(7, 18, Currency::deDouble(55), Currency::deDouble(71.5)), Currency::deDouble(9.02));
    EXPECT_EQ(calcularValorIcmsSTRetido(0, 18, Currency::deDouble(55), Currency::deDouble(71.5)), Currency::deDouble(12.87));
    EXPECT_EQ(getModalidadeBcIcms(), 3);
    TLinhaProduto p;
    p.ModalidadeDeterminacaoST = 2;
    // With "H" the product's own mode is returned; with "V" the result is 4 whatever the product
    // says.
    EXPECT_EQ(getModalidadeBcIcmsST(QStringLiteral("H"), &p), 2);
    EXPECT_EQ(getModalidadeBcIcmsST(QStringLiteral("V"), &p), 4);
}

TEST(ArredondamentosDoItem, PrecoComDescontoComAsQuatroCasasDoPreco) {
    // The price after a percentage keeps the price columns' four decimals,
    // rounded once on the exact decimal with halves away from zero, on the
    // sale tab and on a return to a supplier alike.
    TOpcoesDocumento cupom;
    TOpcoesDocumento devolucao;
    // Turns the default options, which stand for the sale tab, into those of a return. The rows
    // with the same inputs in both must give the same price.
    devolucao.isNFC = false;
    devolucao.natureza = 2;
    struct Caso {
        const char* nome;
        // A reference, not a copy: the two option objects are declared above the table and live
        // until the end of the test.
        const TOpcoesDocumento& opcoes;
        double percentual;
        const char* preco;
        const char* esperado;
    };
    // The result keeps four decimals, so the ties sit in the fifth: 0,335 x 0,95 = 0,31825,
    // rounded to 0,3183. The negative price gives -0,3183, away from zero as well.
    const Caso casos[] = {
        {"sem percentual", cupom, 0, "12.3457", "12.3457"},
        {"10 %", cupom, 10, "20", "18"},
        {"acrescimo de 10 %", cupom, -10, "20", "22"},
        {"empate 5 % de 0,335", cupom, 5, "0.335", "0.3183"},
        {"empate negativo", cupom, 5, "-0.335", "-0.3183"},
        {"empate 5 % de 1,005", cupom, 5, "1.005", "0.9548"},   // 0,95475
        {"empate de preco de 4 casas", cupom, 50, "0.0001", "0.0001"},   // 0,00005
        {"percentual de mais casas", cupom, 5.00362, "10", "9.4996"},   // 9,499638
        {"devolucao sem percentual", devolucao, 0, "12.3457", "12.3457"},
        {"devolucao 10 %", devolucao, 10, "10", "9"},
        {"devolucao empate", devolucao, 5, "0.335", "0.3183"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(retornarPrecoComDesconto(c.opcoes, c.percentual, *Currency::deTexto(QString::fromLatin1(c.preco))),
                  *Currency::deTexto(QString::fromLatin1(c.esperado)))
            << c.nome;
}

TEST(ArredondamentosDoItem, PrecosVoltamDoAcrescimoExatos) {
    // A surcharge raises each price (four decimals) and makes the line's value
    // at the cent; undoing it gives back the price as it was and the line's
    // total from that price, not the surcharged total divided back.
    TOpcoesDocumento cupom;
    struct Caso {
        const char* quantidade;
        const char* preco;
        double acrescimo;
        const char* total;   // the line's total of the price, four decimals
    };
    const Caso casos[] = {
        {"1", "2", 0.25, "2"},            // 2,005 -> 2,01; 2,01 / 1,0025 = 2,00499
        {"1", "1.0049", 10, "1.0049"},    // 1,1054 -> 1,11; / 1,1 = 1,00909
        {"3", "0.335", 10, "1.005"},      // 0,3685 x 3 = 1,1055 -> 1,11
        {"7", "0.145", 5, "1.015"},       // 0,1523 x 7 = 1,0661 -> 1,07
        {"1", "-1.005", 10, "-1.005"},
        {"1.005", "2", 0.25, "2.01"},     // 2,005 x 1,005 = 2,015025 -> 2,02
        {"1", "10", 3.33, "10"},          // 10,333 -> 10,33; / 1,0333 = 9,99709
        {"2.5", "0.201", 12.5, "0.5025"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.quantidade) + " x " + c.preco + " + " + std::to_string(c.acrescimo) + " %");
        const Currency preco = *Currency::deTexto(QString::fromLatin1(c.preco));
        TItemNF item;
        item._quantidade = QString::fromLatin1(c.quantidade).toDouble();
        // The sign is reversed because retornarPrecoComDesconto takes a discount: a surcharge of
        // 10 is passed as -10. voltarPrecosDoAcrescimo further down gets the same percentage as a
        // positive number.
        item._PrecoReal = retornarPrecoComDesconto(cupom, -c.acrescimo, preco);
        item._precoUnitario = item._PrecoReal;
        item._PrecoRealTotal = decimal::valorDaLinha(item._quantidade, item._PrecoReal);
        item._precoTotal = item._PrecoRealTotal;
        // A discount different from zero is put in on purpose, so that the last check shows the
        // function clearing the field and not just finding it empty.
        item._vDesconto = Currency::deBruto(1);
        voltarPrecosDoAcrescimo(item, c.acrescimo);
        const Currency total = *Currency::deTexto(QString::fromLatin1(c.total));
        // Compared as the text that goes into SQL, so the prices must match digit for digit and
        // not only within a tolerance.
        EXPECT_EQ(item._PrecoReal.paraTextoSql(), preco.paraTextoSql());
        EXPECT_EQ(item._precoUnitario.paraTextoSql(), preco.paraTextoSql());
        EXPECT_EQ(item._PrecoRealTotal.paraTextoSql(), total.paraTextoSql());
        EXPECT_EQ(item._precoTotal.paraTextoSql(), total.paraTextoSql());
        EXPECT_TRUE(item._vDesconto.eZero());
    }
}

} // namespace

} // namespace arquivo_ImpostosItemTest
