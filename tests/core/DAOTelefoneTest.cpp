/*
 * Writes telephone rows and reads them back through both the DAO and the NEG class, expecting the
 * same content from each, an empty list for a person without rows, and the database's own error
 * once the table is gone.
 */
#include <gtest/gtest.h>

#include "core/DAOTelefone.h"
#include "core/NEGTelefone.h"
#include "tests/core/PessoasEmBanco.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_DAOTelefoneTest {

class TelefonesEmBanco : public PessoasEmBanco {};

TEST_P(TelefonesEmBanco, TodosOsTelefonesDaPessoaComNumeroTipoEDDD) {
    const char* insert = "insert into Telefone (cdPessoa, nrDDD, nmTelefone, dsTelefone) values (:cd, :ddd, :n, :t)";
    executar(QString::fromUtf8(insert), {{"cd", 7}, {"ddd", "47"}, {"n", "33334444"}, {"t", "Comercial"}});
    // A row of another person, written between the two of person 7, shows that the read filters by
    // person.
    executar(QString::fromUtf8(insert), {{"cd", 8}, {"ddd", "11"}, {"n", "55556666"}, {"t", "Outra pessoa"}});
    executar(QString::fromUtf8(insert), {{"cd", 7}, {"ddd", QVariant()}, {"n", "999887766"}, {"t", QVariant()}});

    for (const auto& lista : {TDaoTelefone::GetTelefones(7), TNegTelefone::GetTelefones(7)}) {
        ASSERT_EQ(lista.size(), 2);
        // No row order is assumed: the row with an empty type is picked out first, wherever it
        // came.
        const TTelefone& comercial = lista[0].tipo().isEmpty() ? lista[1] : lista[0];
        const TTelefone& semTipo = lista[0].tipo().isEmpty() ? lista[0] : lista[1];
        EXPECT_EQ(comercial.ddd(), QStringLiteral("47"));
        EXPECT_EQ(comercial.numero(), QStringLiteral("33334444"));
        EXPECT_EQ(comercial.tipo(), QStringLiteral("Comercial"));
        EXPECT_EQ(semTipo.numero(), QStringLiteral("999887766"));
        EXPECT_TRUE(semTipo.ddd().isEmpty());  // NULL reads as empty text
        EXPECT_TRUE(semTipo.tipo().isEmpty());
    }
}

TEST_P(TelefonesEmBanco, PessoaSemTelefoneDaListaVazia) {
    EXPECT_TRUE(TDaoTelefone::GetTelefones(99).isEmpty());
    EXPECT_TRUE(TNegTelefone::GetTelefones(0).isEmpty());
}

TEST_P(TelefonesEmBanco, ErroDoBancoPassaSemMudar) {
    modulo().conexao().executar(QStringLiteral("drop table Telefone"));
    // The error leaves the NEG class with its database type, unlike TNegFator::getFator, which
    // raises a plain Excecao.
    EXPECT_THROW(TNegTelefone::GetTelefones(7), db::ErroBanco);
}

INSTANCIAR_EM_CADA_BANCO(TelefonesEmBanco);

} // namespace arquivo_DAOTelefoneTest
