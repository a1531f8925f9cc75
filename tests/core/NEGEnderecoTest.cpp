/*
 * Checks how address text is cleaned, first by calling three free routines on literal strings and
 * then by reading an address back from a database. The routine cases fix the exact output,
 * including what must be left alone: one routine keeps apostrophes and another keeps accents. The
 * parameterised database cases insert a district and an address, load them through
 * GetEnderecoPrincipal and show which fields come back cleaned and which stay as stored.
 */
#include <gtest/gtest.h>

#include "core/NEGEndereco.h"
#include "tests/core/PessoasEmBanco.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_NEGEnderecoTest {

TEST(NEGEnderecoRotinas, RemoverAcentosESimbolos) {
    // The symbols &, < and > turn into one space each, so "A&B <C> D" keeps its nine characters,
    // while a double quote grows into the six characters of its entity.
    const struct {
        const char* entrada;
        const char* saida;
    } casos[] = {
        {"ÀÁÂÃÄ àáâãä", "AAAAA aaaaa"},
        {"Ç ç Ñ ñ", "C c N n"},
        {"ÈÉÊË ÌÍÎÏ ÒÓÔÕÖ ÙÚÛÜ", "EEEE IIII OOOOO UUUU"},
        {"èéêë ìíîï òóôõö ùúûü", "eeee iiii ooooo uuuu"},
        {"Å Æ Ø Ý ß å æ ø ý ÿ", "Å Æ Ø Ý ß å æ ø ý ÿ"},  // outside the table: kept
        {"A&B <C> D", "A B  C  D"},
        {"Rua \"Nova\"", "Rua &quot;Nova&quot;"},
        {"D'Ávila", "D'Avila"},  // the apostrophe is another routine's
        {"", ""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(removerAcentosESimbolos(QString::fromUtf8(caso.entrada)), QString::fromUtf8(caso.saida))
            << caso.entrada;
}

TEST(NEGEnderecoRotinas, CodificarEntidadesXMLCodificaCadaCaractereUmaVez) {
    EXPECT_EQ(codificarEntidadesXML(QStringLiteral("a>b")), QStringLiteral("a&gt;b"));
    EXPECT_EQ(codificarEntidadesXML(QStringLiteral("a<b")), QStringLiteral("a&lt;b"));
    EXPECT_EQ(codificarEntidadesXML(QStringLiteral("P&G")), QStringLiteral("P&amp;G"));
    EXPECT_EQ(codificarEntidadesXML(QStringLiteral("\"x\"")), QStringLiteral("&quot;x&quot;"));
    // Guards against encoding twice: if & were replaced after <, the new "&lt;" would turn into
    // "&amp;lt;".
    EXPECT_EQ(codificarEntidadesXML(QStringLiteral("<a & \"b\">")),
              QStringLiteral("&lt;a &amp; &quot;b&quot;&gt;"));
    EXPECT_EQ(codificarEntidadesXML(QStringLiteral("Rua 'X'")), QStringLiteral("Rua 'X'"));
}

TEST(NEGEnderecoRotinas, TrocarApostrofoPorEspacoMantemOTamanho) {
    const QString entrada = QStringLiteral("D'Ávila''s");
    const QString saida = trocarApostrofoPorEspaco(entrada);
    EXPECT_EQ(saida, QStringLiteral("D Ávila  s"));
    EXPECT_EQ(saida.size(), entrada.size());
    EXPECT_EQ(trocarApostrofoPorEspaco(QString()), QString());
}

class NEGEnderecoEmBanco : public PessoasEmBanco {};

TEST_P(NEGEnderecoEmBanco, TextosDoEnderecoSaemLimposParaOsDocumentos) {
    // The district row supplies two values of the loaded address: its name wins over the 'x'
    // stored in the address row, and its fee of 4 comes back as the raw amount 40000, in
    // ten-thousandths.
    executar(QStringLiteral("insert into Bairro (cdBairro, dsBairro, vlTaxa) values (5, 'São Cristóvão', 4)"));
    executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsComplemento, dsBairro, "
                            "cdBairro, dsCidade, cdCidade, cdMunicipio, dsUF, dsCEP) values (40, :logradouro, "
                            ":numero, :complemento, 'x', 5, :cidade, '4202404', '4202404', 'SC', :cep)"),
             {{"logradouro", QStringLiteral("Rua D'Ávila & Filhos")},
              {"numero", QStringLiteral("1'A")},
              {"complemento", QStringLiteral("Bloco \"B\"")},
              {"cidade", QStringLiteral("Jaraguá do Sul")},
              {"cep", QStringLiteral("89'250")}});

    const auto e = TNEGEndereco::GetEnderecoPrincipal(40);
    ASSERT_NE(e, nullptr);
    // The street goes through both clean-ups: the apostrophe and the & become one space each and Á
    // becomes A, so the 20 characters stay 20 and " & " shows as three spaces.
    const QString logradouro = QStringLiteral("Rua D Avila   Filhos");
    EXPECT_EQ(e->nmLogradouro(), logradouro);
    EXPECT_EQ(e->nmLogradouro().size(), QStringLiteral("Rua D'Ávila & Filhos").size());
    EXPECT_EQ(e->dsComplemento(), QStringLiteral("Bloco &quot;B&quot;"));
    EXPECT_EQ(e->dsBairro(), QStringLiteral("Sao Cristovao"));
    EXPECT_EQ(e->dsCidade(), QStringLiteral("Jaragua do Sul"));
    // The other fields stay as read.
    EXPECT_EQ(e->nrNumero(), QStringLiteral("1'A"));
    EXPECT_EQ(e->dsCep(), QStringLiteral("89'250"));
    EXPECT_EQ(e->cdPessoa(), 40);
    EXPECT_EQ(e->cdBairro(), 5);
    EXPECT_EQ(e->taxaEntrega(), Currency::deBruto(40000));
}

TEST_P(NEGEnderecoEmBanco, PessoaSemEnderecoDaRegistroVazio) {
    const auto e = TNEGEndereco::GetEnderecoPrincipal(41);
    // A missing address is told by a zero cdPessoa, not by a null pointer, and the code that was
    // asked for is not copied into the record.
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->nmLogradouro().isEmpty());
    EXPECT_TRUE(e->dsComplemento().isEmpty());
    EXPECT_EQ(e->cdPessoa(), 0);
    EXPECT_EQ(e->cdCidade(), 0);
    EXPECT_EQ(e->cdBairro(), 0);
    EXPECT_EQ(e->cdMunicipio(), 0);
    EXPECT_EQ(e->taxaEntrega(), Currency());
}

INSTANCIAR_EM_CADA_BANCO(NEGEnderecoEmBanco);

} // namespace arquivo_NEGEnderecoTest
