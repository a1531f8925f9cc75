// calcularTotaisNF gathers the per-item sums in one walk over the items: each
// total it writes must be exactly what the sum's own getter gives, on
// documents whose lines mix goods and services, spread expenses, ICMS-ST
// rewritten on the way, DIFAL, retentions, weights and Simples credits.

#include <gtest/gtest.h>

#include "core/Funcoes.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "fiscal/item/TabelasFiscais.h"
#include "platform/db/Conexao.h"
#include "fiscal/item/ImpostosItem.h"
#include "fiscal/TotaisNF.h"
#include "tests/sale/CenarioItem.h"

#include <functional>
#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_TotaisNFSomasTest {

namespace {

// A document without a database (its connection is never opened).
struct Documento {
    Documento() { config.vTipoEmpresa = QStringLiteral("N"); }

    TItemNF& linha(double quantidade, double preco) {
        auto item = TItemNF::Novo();
        item->_numeroItem = ++numero;
        item->_codigo = QString::number(numero);
        item->_isProduto = true;
        item->_CST_ICMS = QStringLiteral("000");
        item->_quantidade = quantidade;
        item->_PrecoReal = Currency::deDouble(preco);
        item->_precoUnitario = Currency::deDouble(preco);
        item->_PrecoRealTotal = Currency::deExtended(static_cast<long double>(quantidade) * preco);
        item->_precoTotal = item->_PrecoRealTotal;
        return *garantirLista(venda.listaDeItensNF).Add(std::move(item));
    }

    TConfiguracoesPrincipal config;
    PerfilInstalacao perfil;
    TDadosVenda venda;
    TOpcoesDocumento opcoes;
    db::Conexao conexao{QStringLiteral("SemBanco")};
    TTabelasFiscais tabelas{conexao};
    TelaItemDeTeste tela;
    TContextoItem ctx{config, perfil, venda, opcoes, tabelas, conexao, tela};
    int numero = 0;
};

// Lines whose values end in half cents and thousandths, so that a sum
// rounded per line, or a field taken for another, shows in the cents.
void linhasComImpostos(Documento& d, int quantas) {
    for (int n = 0; n < quantas; ++n) {
        TItemNF& i = d.linha(1 + n % 3, 3.335 + n);
        i._vBC_ICMS = Currency::deDouble(3.335 + n);
        i._vICMS = Currency::deDouble(0.605 + n * 0.013);
        i._vIPI = Currency::deDouble(0.125 + n * 0.001);
        i._vPIS = Currency::deDouble(0.0215 * (n + 1));
        i._vPIS_ST = Currency::deDouble(0.0105 * n);
        i._vCOFINS = Currency::deDouble(0.1005 * (n + 1));
        i._vCOFINS_ST = Currency::deDouble(0.0505 * n);
        i._vII = Currency::deDouble(0.015 * n);
        i._vICMSDeson = Currency::deDouble(n % 4 == 0 ? 0.125 : 0);
        i._vDesconto = Currency::deDouble(0.0125 * n);
        i._pesoBruto = 1.2345;
        i._pesoLiquido = 1.0005;
        i._vICMSUFDest = Currency::deDouble(0.00015 * n);
        i._vICMSUFRemet = Currency::deDouble(0.00025 * n);
        i._vFCPUFDest = Currency::deDouble(0.00035 * n);
        i._vCredICMSSN = Currency::deDouble(n % 2 == 0 ? 0.0375 : -0.5);
    }
}

// A service line with ISSQN and retentions rounded per line.
void servico(Documento& d, double valor) {
    TItemNF& s = d.linha(1, valor);
    s._isProduto = false;
    s._CST_ICMS.clear();
    s._vBC_ISSQN = Currency::deDouble(valor);
    s._vISSQN = Currency::deDouble(valor * 0.05);
    s._pIR = 1.5;
    s._pCSLL = 1;
    s._pINSS = 11;
    s._pesoBruto = 7;   // a service weighs nothing in the document
    s._vCredICMSSN = Currency::deDouble(3); // nor has Simples credit
}

// A line with ICMS-ST to be computed again (CST 30 also takes the spread
// expenses into its base on the NF-e tab).
void linhaST(Documento& d, const char* cst, double preco) {
    TItemNF& i = d.linha(2, preco);
    i._CST_ICMS = QString::fromLatin1(cst);
    i._pAliquota_ICMS = 18;
    i._vBC_ICMS = Currency::deDouble(2 * preco);
    i._vICMS = Currency::deDouble(0.18 * 2 * preco);
    i._pMVAST = 35.5;
    i._pICMS_ST = 18;
    i._vBC_ST = Currency::deDouble(1);
    i._vICMS_ST = Currency::deDouble(1);
}

void nfe(Documento& d) {
    d.opcoes.isNFC = false;
    d.opcoes.tipoLancamento = 2;
    d.opcoes.EdtVlFrete = QStringLiteral("17,33");
    d.opcoes.edtvlSeguro = QStringLiteral("4,01");
    d.opcoes.EdtOutrasDesp = QStringLiteral("2,99");
}

struct Caso {
    const char* nome;
    std::function<void(Documento&)> montar;
};

const std::vector<Caso>& casos() {
    static const std::vector<Caso> c{
        {"aba de venda", [](Documento& d) { linhasComImpostos(d, 12); }},
        {"aba de venda, Simples Nacional",
         [](Documento& d) {
             d.config.vTipoEmpresa = QStringLiteral("S");
             linhasComImpostos(d, 7);
             linhaST(d, "010", 9.99);
         }},
        {"NF-e com despesas rateadas, ST e serviços",
         [](Documento& d) {
             nfe(d);
             linhasComImpostos(d, 9);
             linhaST(d, "010", 12.34);
             linhaST(d, "030", 5.55);
             servico(d, 101.01);
             servico(d, 33.33);
         }},
        {"NF-e, Simples Nacional, ST com base zerada",
         [](Documento& d) {
             nfe(d);
             d.config.vTipoEmpresa = QStringLiteral("S");
             linhasComImpostos(d, 5);
             linhaST(d, "010", 7.77);
             TItemNF& semMargem = d.linha(1, 8.88);
             semMargem._CST_ICMS = QStringLiteral("010");
             semMargem._vBC_ST = Currency::deDouble(5);   // no margin: its base becomes 0
             semMargem._vICMS_ST = Currency::deDouble(2); // and its value is computed on a zero base
         }},
    };
    return c;
}

} // namespace

TEST(TotaisNFSomas, CadaTotalIgualASuaSomaPropria) {
    for (const Caso& caso : casos()) {
        SCOPED_TRACE(caso.nome);
        Documento d;
        caso.montar(d);
        ASSERT_TRUE(TTotaisNF(d.ctx).calcularTotaisNF(0));
        const TImpostosNF t = *d.venda.totaisNF;

        // The getters walk the items after the computation, on the spread
        // and rewritten values it left.
        TTotaisNF somas(d.ctx);
        TImpostosItem impostos(d.ctx);
        auto m = [](Currency v) { return v; };
        auto peso = [](double v) { return Currency::deDouble(v); };
        EXPECT_EQ(t._vTotalProdutos, somas.getValorTotalProdutos()) << "produtos";
        EXPECT_EQ(t._vBcIcmsFreteProdutos, m(somas.getBcIcmsFrete())) << "base do frete";
        EXPECT_EQ(t._vIcmsFreteProdutos, m(somas.getValorIcmsFrete())) << "ICMS do frete";
        if (!d.opcoes.isNFC) {
            EXPECT_NE(t._vBcIcmsFreteProdutos, Currency()) << "o frete foi rateado";
            EXPECT_EQ(t._vBcIcmsSeg, m(somas.getBcIcmsSeguro())) << "base do seguro";
            EXPECT_EQ(t._vIcmsSeg, m(somas.getValorIcmsSeguro())) << "ICMS do seguro";
            EXPECT_EQ(t._vBcIcmsOutrasDespAcessorias, m(somas.getBcIcmsOutrasDespesas())) << "base das outras";
            EXPECT_EQ(t._vIcmsOutrasDespAcessorias, m(somas.getValorIcmsOutrasDespesas())) << "ICMS das outras";
        }
        EXPECT_EQ(t._vBcIcmsProdutos, m(impostos.getBcIcmsProdutos())) << "base do ICMS";
        EXPECT_EQ(t._vIcmsProdutos, m(somas.getValorIcmsProdutos())) << "ICMS";
        // Computing ST again on the values it left changes nothing.
        EXPECT_EQ(t._vBcIcmsSTProdutos, m(somas.getBcIcmsSTProdutos())) << "base do ICMS-ST";
        EXPECT_EQ(t._vIcmsSTProdutos, somas.getValorIcmsSTProdutos()) << "ICMS-ST";
        EXPECT_EQ(t._vIpiProdutos, m(somas.getValorIpiProdutos())) << "IPI";
        EXPECT_EQ(t._vPisProdutos, m(somas.getValorPisProdutos())) << "PIS";
        EXPECT_EQ(t._vPisSTProdutos, m(somas.getValorPisSTProdutos())) << "PIS-ST";
        EXPECT_EQ(t._vCofinsProdutos, m(somas.getValorCofinsProdutos())) << "COFINS";
        EXPECT_EQ(t._vCofinsSTProdutos, m(somas.getValorCofinsSTProdutos())) << "COFINS-ST";
        EXPECT_EQ(t._vBcIssqnServicos, m(somas.getBcIssqnServicos())) << "base do ISSQN";
        EXPECT_EQ(t._vIssqnServicos, m(somas.getValorIssqnServicos())) << "ISSQN";
        EXPECT_EQ(t._vIIProdutos, m(impostos.getValorIIProdutos())) << "II";
        EXPECT_EQ(t._vTotalIR, m(somas.getValorIR())) << "IR";
        EXPECT_EQ(t._vTotalCSL, m(somas.getValorCSLL())) << "CSLL";
        EXPECT_EQ(t._vTotalINSS, m(somas.getValorINSS())) << "INSS";
        EXPECT_EQ(t._vIcmsDesonerado, m(somas.getValorIcmsDesonerado())) << "ICMS desonerado";
        EXPECT_EQ(t._vDesconto, TTotaisNF::getValorDescontoItens(d.venda.listaDeItensNF.get())) << "desconto";
        EXPECT_EQ(t._vPesoBruto, peso(somas.calcularPesoBrutoTotal())) << "peso bruto";
        EXPECT_EQ(t._vPesoLiquido, peso(somas.calcularPesoLiquidoTotal())) << "peso líquido";
        EXPECT_EQ(t._vICMSUFDest_Opc, impostos.getICMSUFDest_Opc()) << "DIFAL do destino";
        EXPECT_EQ(t._vICMSUFRemet_Opc, impostos.getICMSUFRemet_Opc()) << "DIFAL do remetente";
        EXPECT_EQ(t._vFCPUFDest_Opc, impostos.getFCPUFDest_opc()) << "FCP do destino";
        EXPECT_EQ(t._vTotalNF, somas.getValorTotalNF()) << "total da nota";

        somas.calcularTotalTributos();
        EXPECT_EQ(t._vTotalTributos, d.venda.totaisNF->_vTotalTributos) << "tributos";
        EXPECT_NE(t._vTotalTributos, Currency());
    }
}

} // namespace arquivo_TotaisNFSomasTest
