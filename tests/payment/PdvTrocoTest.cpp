#include <gtest/gtest.h>

#include "payment/PdvTroco.h"
#include "platform/Excecao.h"

#include <QStringList>

namespace {

QString u(const char* texto) { return QString::fromUtf8(texto); }

QStringList linhas(const TPdvTroco& troco) {
    QStringList r;
    for (int i = 0; i < troco.TrocoList().Count(); ++i) r << troco.TrocoList().GetObject(i)->DescricaoCompleta();
    return r;
}

QString mensagemDaExcecao(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const Excecao& e) {
        return e.mensagem();
    }
    return QString();
}

struct CasoTroco {
    double troco;
    std::vector<const char*> esperado;
};

class TrocoDetalhado : public ::testing::TestWithParam<CasoTroco> {};

TEST_P(TrocoDetalhado, NotasEMoedasDaMaiorParaAMenor) {
    TPdvTroco troco;
    troco.SetTroco(GetParam().troco);
    QStringList esperado;
    for (const char* linha : GetParam().esperado) esperado << u(linha);
    EXPECT_EQ(linhas(troco).join(u(" | ")).toStdString(), esperado.join(u(" | ")).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    PdvTroco, TrocoDetalhado,
    ::testing::Values(
        CasoTroco{287.65,
                  {"1 Cédula de Duzentos Reais", "1 Cédula de Cinquenta Reais", "1 Cédula de Vinte Reais",
                   "1 Cédula de Dez Reais", "1 Cédula de Cinco Reais", "1 Cédula de Dois Reais",
                   "1 Moeda de Cinquenta Centavos", "1 Moeda de Dez Centavos", "1 Moeda de Cinco Centavos"}},
        CasoTroco{41, {"2 Cédulas de Vinte Reais", "1 Moeda de Um Real"}},
        CasoTroco{0.30, {"1 Moeda de Vinte e Cinco Centavos", "1 Moeda de Cinco Centavos"}},
        CasoTroco{400, {"2 Cédulas de Duzentos Reais"}},
        CasoTroco{1, {"1 Moeda de Um Real"}},
        CasoTroco{2, {"1 Cédula de Dois Reais"}},
        // Every coin of a centavo counts even after many subtractions in floating point.
        CasoTroco{0.99, {"1 Moeda de Cinquenta Centavos", "1 Moeda de Vinte e Cinco Centavos",
                         "2 Moedas de Dez Centavos", "4 Moedas de Um Centavo"}},
        CasoTroco{3.33, {"1 Cédula de Dois Reais", "1 Moeda de Um Real", "1 Moeda de Vinte e Cinco Centavos",
                         "1 Moeda de Cinco Centavos", "3 Moedas de Um Centavo"}},
        // Rounded to two decimals first, ties to the even cent.
        CasoTroco{0.125, {"1 Moeda de Dez Centavos", "2 Moedas de Um Centavo"}},
        CasoTroco{0, {}}, CasoTroco{-5, {}}));

TEST(PdvTroco, ArredondaODoTrocoComEmpateParaOPar) {
    EXPECT_DOUBLE_EQ(TPdvTroco::arredondarTroco(0.125), 0.12);
    EXPECT_DOUBLE_EQ(TPdvTroco::arredondarTroco(0.135), 0.14);
    EXPECT_DOUBLE_EQ(TPdvTroco::arredondarTroco(41.6549), 41.65);
    TPdvTroco troco;
    troco.SetTroco(10.005);
    EXPECT_DOUBLE_EQ(troco.Troco(), TPdvTroco::arredondarTroco(10.005));
}

TEST(PdvTroco, CadaTrocoSubstituiOAnterior) {
    TPdvTroco troco;
    troco.SetTroco(287.65);
    troco.SetTroco(5);
    EXPECT_EQ(linhas(troco), QStringList{u("1 Cédula de Cinco Reais")});
    troco.SetTroco(0);
    EXPECT_EQ(troco.TrocoList().Count(), 0);
}

TEST(PdvTroco, PalavrasDaPecaConfiguraveis) {
    TPdvTroco troco;
    troco.SetStrCedula(u("Nota"));
    troco.SetStrMoeda(u("Peça"));
    troco.SetTroco(10.5);
    EXPECT_EQ(linhas(troco), (QStringList{u("1 Nota de Dez Reais"), u("1 Peça de Cinquenta Centavos")}));
}

TEST(PdvTroco, InserirDinheiroOcupaSeuLugarNaOrdem) {
    TPdvTroco troco;
    ASSERT_EQ(troco.DinheiroList().Count(), 13);
    troco.InserirDinheiro(u("Três Reais   "), 3);
    ASSERT_EQ(troco.DinheiroList().Count(), 14);
    EXPECT_EQ(troco.DinheiroList().GetObject(5)->Descricao, u("Cinco Reais"));
    EXPECT_EQ(troco.DinheiroList().GetObject(6)->Descricao, u("Três Reais"));   // trailing blanks dropped
    EXPECT_EQ(troco.DinheiroList().GetObject(7)->Descricao, u("Dois Reais"));
    EXPECT_EQ(troco.AchaDinheiroValor(3), troco.DinheiroList().GetObject(6));
    EXPECT_EQ(troco.AchaDinheiroValor(7), nullptr);

    troco.SetTroco(3);
    EXPECT_EQ(linhas(troco), QStringList{u("1 Cédula de Três Reais")});
}

TEST(PdvTroco, InserirDinheiroRecusaEntradaInvalidaSemMudarALista) {
    TPdvTroco troco;
    EXPECT_EQ(mensagemDaExcecao([&] { troco.InserirDinheiro(u("Outra nota"), 100); }), u("Valor já adicionado"));
    EXPECT_EQ(mensagemDaExcecao([&] { troco.InserirDinheiro(u("   "), 7); }),
              u("Descrição vazia ou Valor inferior a Zero."));
    EXPECT_EQ(mensagemDaExcecao([&] { troco.InserirDinheiro(u("Nada"), 0); }),
              u("Descrição vazia ou Valor inferior a Zero."));
    EXPECT_EQ(mensagemDaExcecao([&] { troco.InserirDinheiro(u("Negativo"), -1); }),
              u("Descrição vazia ou Valor inferior a Zero."));
    EXPECT_EQ(troco.DinheiroList().Count(), 13);
}

TEST(PdvTroco, IndiceForaDaListaLancaExcecao) {
    TPdvTroco troco;
    EXPECT_THROW(troco.DinheiroList().GetObject(13), Excecao);
    EXPECT_THROW(troco.DinheiroList().GetObject(-1), Excecao);
    EXPECT_THROW(troco.TrocoList().GetObject(0), Excecao);
}

}  // namespace
