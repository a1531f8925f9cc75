/*
 * Checks how an amount of change is split into notes and coins. SetTroco rounds the amount to the
 * cent and fills TrocoList from the denominations in DinheiroList, largest first, and the tests
 * read the result back as lines of text through linhas. The remaining tests cover replacing one
 * change with another, configuring the words for note and coin, adding a denomination, and the
 * exceptions for bad entries and indexes.
 */
#include <gtest/gtest.h>

#include "payment/PdvTroco.h"
#include "platform/Excecao.h"

#include <QStringList>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PdvTrocoTest {

namespace {

QString u(const char* texto) { return QString::fromUtf8(texto); }
// The result of deTexto is dereferenced without a check, so pass valid amounts only, written here
// with a decimal point.
Currency R(const char* texto) { return *Currency::deTexto(QString::fromUtf8(texto)); }

QStringList linhas(const TPdvTroco& troco) {
    QStringList r;
    for (int i = 0; i < troco.TrocoList().Count(); ++i) r << troco.TrocoList().GetObject(i)->DescricaoCompleta();
    return r;
}

// Returns an empty string when nothing is thrown, so a missing exception fails the comparison with
// the expected text. Exceptions of other types pass through and fail the test.
QString mensagemDaExcecao(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const Excecao& e) {
        return e.mensagem();
    }
    return QString();
}

struct CasoTroco {
    const char* troco;
    std::vector<const char*> esperado;
};

class TrocoDetalhado : public ::testing::TestWithParam<CasoTroco> {};

TEST_P(TrocoDetalhado, NotasEMoedasDaMaiorParaAMenor) {
    TPdvTroco troco;
    troco.SetTroco(R(GetParam().troco));
    QStringList esperado;
    for (const char* linha : GetParam().esperado) esperado << u(linha);
    // Joined into one string so that a failure prints the whole breakdown; no pieces at all gives
    // an empty string on both sides.
    EXPECT_EQ(linhas(troco).join(u(" | ")).toStdString(), esperado.join(u(" | ")).toStdString());
}

// Example: 0.99 takes 0.50 and 0.25, leaving 0.24; two coins of 0.10 leave 0.04, too little for
// 0.05, so four of 0.01 finish it. The cases also cover plurals, the step from the coin of 1 to
// the note of 2, and zero or negative amounts, which give no pieces.
INSTANTIATE_TEST_SUITE_P(
    PdvTroco, TrocoDetalhado,
    ::testing::Values(
        CasoTroco{"287.65",
                  {"1 Cédula de Duzentos Reais", "1 Cédula de Cinquenta Reais", "1 Cédula de Vinte Reais",
                   "1 Cédula de Dez Reais", "1 Cédula de Cinco Reais", "1 Cédula de Dois Reais",
                   "1 Moeda de Cinquenta Centavos", "1 Moeda de Dez Centavos", "1 Moeda de Cinco Centavos"}},
        CasoTroco{"41", {"2 Cédulas de Vinte Reais", "1 Moeda de Um Real"}},
        CasoTroco{"0.30", {"1 Moeda de Vinte e Cinco Centavos", "1 Moeda de Cinco Centavos"}},
        CasoTroco{"400", {"2 Cédulas de Duzentos Reais"}},
        CasoTroco{"1", {"1 Moeda de Um Real"}},
        CasoTroco{"2", {"1 Cédula de Dois Reais"}},
        // Every coin of a centavo counts.
        CasoTroco{"0.99", {"1 Moeda de Cinquenta Centavos", "1 Moeda de Vinte e Cinco Centavos",
                         "2 Moedas de Dez Centavos", "4 Moedas de Um Centavo"}},
        CasoTroco{"3.33", {"1 Cédula de Dois Reais", "1 Moeda de Um Real", "1 Moeda de Vinte e Cinco Centavos",
                         "1 Moeda de Cinco Centavos", "3 Moedas de Um Centavo"}},
        // Rounded to the cent first, halves away from zero as the change label
        // shows it (0,125 is 0,13; 0,145 is 0,15).
        CasoTroco{"0.125", {"1 Moeda de Dez Centavos", "3 Moedas de Um Centavo"}},
        CasoTroco{"0.145", {"1 Moeda de Dez Centavos", "1 Moeda de Cinco Centavos"}},
        CasoTroco{"2.675", {"1 Cédula de Dois Reais", "1 Moeda de Cinquenta Centavos", "1 Moeda de Dez Centavos",
                            "1 Moeda de Cinco Centavos", "3 Moedas de Um Centavo"}},
        CasoTroco{"0.0049", {}},
        // Beyond what a double holds to the cent: the cent still counts.
        CasoTroco{"79999999999980.01", {"399999999999 Cédulas de Duzentos Reais", "1 Cédula de Cem Reais",
                                        "1 Cédula de Cinquenta Reais", "1 Cédula de Vinte Reais",
                                        "1 Cédula de Dez Reais", "1 Moeda de Um Centavo"}},
        CasoTroco{"0", {}}, CasoTroco{"-5", {}}));

// The change kept is the amount at the cent, halves away from zero on both
// signs, as the change label shows it.
TEST(PdvTroco, TrocoNoCentavoComEmpateLongeDoZero) {
    // 41.6549 must be rounded once, from all its digits: going through 41.655 first would give
    // 41.66 instead of 41.65.
    const struct {
        const char* valor;
        const char* troco;
    } casos[] = {{"0.125", "0.13"}, {"0.135", "0.14"}, {"41.6549", "41.65"}, {"10.005", "10.01"},
                 {"2.675", "2.68"},  {"-0.145", "-0.15"}, {"1.0049", "1.00"}, {"0", "0"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        TPdvTroco troco;
        troco.SetTroco(R(c.valor));
        EXPECT_EQ(troco.Troco(), R(c.troco));
    }
}

TEST(PdvTroco, CadaTrocoSubstituiOAnterior) {
    TPdvTroco troco;
    // This first change leaves nine lines, so lines not cleared by the next SetTroco would show up
    // in the comparison.
    troco.SetTroco(R("287.65"));
    troco.SetTroco(R("5"));
    EXPECT_EQ(linhas(troco), QStringList{u("1 Cédula de Cinco Reais")});
    troco.SetTroco(Currency());
    EXPECT_EQ(troco.TrocoList().Count(), 0);
}

TEST(PdvTroco, PalavrasDaPecaConfiguraveis) {
    TPdvTroco troco;
    troco.SetStrCedula(u("Nota"));
    troco.SetStrMoeda(u("Peça"));
    // 10.5 needs one note and one coin, so both configured words appear.
    troco.SetTroco(R("10.5"));
    EXPECT_EQ(linhas(troco), (QStringList{u("1 Nota de Dez Reais"), u("1 Peça de Cinquenta Centavos")}));
}

TEST(PdvTroco, InserirDinheiroOcupaSeuLugarNaOrdem) {
    TPdvTroco troco;
    // Seven notes from 200 down to 2 and six coins from 1 down to 0.01. The new value 3 belongs
    // between 5, at index 5, and 2, which moves from index 6 to 7.
    ASSERT_EQ(troco.DinheiroList().Count(), 13);
    troco.InserirDinheiro(u("Três Reais   "), R("3"));
    ASSERT_EQ(troco.DinheiroList().Count(), 14);
    EXPECT_EQ(troco.DinheiroList().GetObject(5)->Descricao, u("Cinco Reais"));
    EXPECT_EQ(troco.DinheiroList().GetObject(6)->Descricao, u("Três Reais"));   // trailing blanks dropped
    EXPECT_EQ(troco.DinheiroList().GetObject(7)->Descricao, u("Dois Reais"));
    // The search returns the very object held in the list, or null when no denomination has that
    // value.
    EXPECT_EQ(troco.AchaDinheiroValor(R("3")), troco.DinheiroList().GetObject(6));
    EXPECT_EQ(troco.AchaDinheiroValor(R("7")), nullptr);

    // Before the insertion 3 would have been a note of 2 and a coin of 1; the new piece is now
    // used in their place.
    troco.SetTroco(R("3"));
    EXPECT_EQ(linhas(troco), QStringList{u("1 Cédula de Três Reais")});
}

TEST(PdvTroco, InserirDinheiroRecusaEntradaInvalidaSemMudarALista) {
    TPdvTroco troco;
    // The value decides what is a duplicate: 100 is already in the list, so a new description does
    // not help.
    EXPECT_EQ(mensagemDaExcecao([&] { troco.InserirDinheiro(u("Outra nota"), R("100")); }), u("Valor já adicionado"));
    // A description made of blanks counts as empty, even with a value that is free.
    EXPECT_EQ(mensagemDaExcecao([&] { troco.InserirDinheiro(u("   "), R("7")); }),
              u("Descrição vazia ou Valor inferior a Zero."));
    EXPECT_EQ(mensagemDaExcecao([&] { troco.InserirDinheiro(u("Nada"), Currency()); }),
              u("Descrição vazia ou Valor inferior a Zero."));
    EXPECT_EQ(mensagemDaExcecao([&] { troco.InserirDinheiro(u("Negativo"), R("-1")); }),
              u("Descrição vazia ou Valor inferior a Zero."));
    EXPECT_EQ(troco.DinheiroList().Count(), 13);
}

TEST(PdvTroco, IndiceForaDaListaLancaExcecao) {
    TPdvTroco troco;
    // With 13 entries the last valid index is 12, so 13 is the first one past the end. TrocoList
    // is still empty before SetTroco, which makes even 0 out of range.
    EXPECT_THROW(troco.DinheiroList().GetObject(13), Excecao);
    EXPECT_THROW(troco.DinheiroList().GetObject(-1), Excecao);
    EXPECT_THROW(troco.TrocoList().GetObject(0), Excecao);
}

}  // namespace

} // namespace arquivo_PdvTrocoTest
