/*
 * Exercises the address DAO against each database engine and checks the record it builds for a
 * person's main address and the delivery fee it reads for a neighbourhood. The fixture adds a
 * store configuration row and two neighbourhoods to what its base sets up; a test then writes
 * address rows through one helper, calls the static DAO methods and compares fields. Tests rely on
 * those rows by number: neighbourhood 5 has a name and a fee, 6 a fee but no name. The last test
 * needs no database and pins the SQL text expanded for SQL Server.
 */
#include <gtest/gtest.h>

#include "core/DAOEndereco.h"
#include "platform/db/Dialeto.h"
#include "platform/db/Query.h"
#include "tests/core/PessoasEmBanco.h"

#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_DAOEnderecoTest {

namespace {

// The parsed result is dereferenced without a check, so the text must be a valid amount with a
// decimal point, such as "7.5".
Currency reais(const char* texto) { return *Currency::deTexto(QString::fromLatin1(texto)); }

} // namespace

class EnderecoEmBanco : public PessoasEmBanco {
protected:
    void SetUp() override {
        PessoasEmBanco::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // tested again here; otherwise the inserts below would still run.
        if (IsSkipped() || HasFatalFailure()) return;
        // The address query reads the store's municipality from the row with cdConfiguracao = 1,
        // so the key matters: 4209102 is what an address with a NULL municipality is expected to
        // get.
        executar(QStringLiteral("insert into Configuracao (cdConfiguracao, Codigo_Municipio) values (1, '4209102')"));
        executar(QStringLiteral("insert into Bairro (cdBairro, dsBairro, vlTaxa) values (5, 'Centro', 7.5)"));
        // The missing name is deliberate: this row can supply a fee while the name has to come
        // from the address.
        executar(QStringLiteral("insert into Bairro (cdBairro, dsBairro, vlTaxa) values (6, NULL, 3.25)"));
    }

    // QVariant members let a test write NULL with {} and give a code either as a number or as text
    // that is not one ("BNU", "42A"). The tests fill the struct by position, so reordering the
    // members would silently shift their values into other columns.
    struct Endereco {
        QVariant logradouro, numero, complemento, bairro, cdBairro, cidade, cdCidade, cdMunicipio, uf, cep;
    };
    // Each call adds a row and replaces none, so two calls for one person give that person two
    // addresses.
    void inserirEndereco(int cdPessoa, const Endereco& e) {
        executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsComplemento, dsBairro, "
                                "cdBairro, dsCidade, cdCidade, cdMunicipio, dsUF, dsCEP) values (:cd, :logradouro, "
                                ":numero, :complemento, :bairro, :cdBairro, :cidade, :cdCidade, :cdMunicipio, :uf, "
                                ":cep)"),
                 {{"cd", cdPessoa},
                  {"logradouro", e.logradouro},
                  {"numero", e.numero},
                  {"complemento", e.complemento},
                  {"bairro", e.bairro},
                  {"cdBairro", e.cdBairro},
                  {"cidade", e.cidade},
                  {"cdCidade", e.cdCidade},
                  {"cdMunicipio", e.cdMunicipio},
                  {"uf", e.uf},
                  {"cep", e.cep}});
    }
};

TEST_P(EnderecoEmBanco, EnderecoCompletoComBairroCadastradoETaxa) {
    // The address says "Centrinho" while code 5 joins to "Centro", so the assertion on the name
    // shows which source was used.
    inserirEndereco(20, {"Rua XV de Novembro", "1200", "Sala 3", "Centrinho", 5, "Blumenau", "4202404", "4202404",
                         "SC", "89010-000"});
    const auto e = TDAOEndereco::GetEnderecoPrincipal(20);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->cdPessoa(), 20);
    EXPECT_EQ(e->nmLogradouro(), QStringLiteral("Rua XV de Novembro"));
    EXPECT_EQ(e->nrNumero(), QStringLiteral("1200"));
    EXPECT_EQ(e->dsComplemento(), QStringLiteral("Sala 3"));
    EXPECT_EQ(e->dsBairro(), QStringLiteral("Centro"));  // the neighbourhood table's name wins
    EXPECT_EQ(e->cdBairro(), 5);
    EXPECT_EQ(e->dsCidade(), QStringLiteral("Blumenau"));
    EXPECT_EQ(e->cdCidade(), 4202404);
    EXPECT_EQ(e->cdMunicipio(), 4202404);
    EXPECT_EQ(e->dsUF(), QStringLiteral("SC"));
    EXPECT_EQ(e->dsCep(), QStringLiteral("89010-000"));
    EXPECT_EQ(e->taxaEntrega(), reais("7.5"));
}

TEST_P(EnderecoEmBanco, BairroSemCadastroFicaComONomeDoEnderecoESemTaxa) {
    // Code 77 has no row in Bairro. The query's left join still returns the address, with the
    // joined name and fee NULL, and the address keeps its own code.
    inserirEndereco(21, {"Rua A", "1", {}, "Vila Nova", 77, "Blumenau", "4202404", "4202404", "SC", {}});
    auto e = TDAOEndereco::GetEnderecoPrincipal(21);
    EXPECT_EQ(e->dsBairro(), QStringLiteral("Vila Nova"));
    EXPECT_EQ(e->cdBairro(), 77);
    EXPECT_EQ(e->taxaEntrega(), Currency());

    // A neighbourhood row without a name also falls back to the address's text.
    inserirEndereco(22, {"Rua B", "2", {}, "Garcia", 6, "Blumenau", "4202404", "4202404", "SC", {}});
    e = TDAOEndereco::GetEnderecoPrincipal(22);
    EXPECT_EQ(e->dsBairro(), QStringLiteral("Garcia"));
    // Name and fee fall back separately: the name came from the address, yet the fee is still that
    // of row 6.
    EXPECT_EQ(e->taxaEntrega(), reais("3.25"));
}

TEST_P(EnderecoEmBanco, CodigosFaltandoOuNaoNumericos) {
    // No municipality: the store's; city code not a number: -1; no
    // neighbourhood code: -1 and no fee.
    inserirEndereco(23, {"Rua C", "3", {}, "Itoupava", {}, "Blumenau", "BNU", {}, "SC", {}});
    auto e = TDAOEndereco::GetEnderecoPrincipal(23);
    EXPECT_EQ(e->cdMunicipio(), 4209102);
    EXPECT_EQ(e->cdCidade(), -1);
    EXPECT_EQ(e->cdBairro(), -1);
    EXPECT_EQ(e->taxaEntrega(), Currency());

    // Municipality not a number: 0; no city code: -1.
    inserirEndereco(24, {"Rua D", "4", {}, {}, 5, "Blumenau", {}, "42A", "SC", {}});
    e = TDAOEndereco::GetEnderecoPrincipal(24);
    // COALESCE replaces only NULL, so "42A" is not swapped for the store's municipality and ends
    // as 0. A city code that is not a number gives -1 instead; the two fields have different
    // defaults.
    EXPECT_EQ(e->cdMunicipio(), 0);
    EXPECT_EQ(e->cdCidade(), -1);
    EXPECT_EQ(e->dsBairro(), QStringLiteral("Centro"));
}

TEST_P(EnderecoEmBanco, PessoaSemEnderecoDaRegistroVazio) {
    // Person 30 gets no address in this test. The result is an empty record and not a null
    // pointer, with its codes at 0, whereas an address row that lacks a city or neighbourhood code
    // gives -1.
    const auto e = TDAOEndereco::GetEnderecoPrincipal(30);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->cdPessoa(), 0);
    EXPECT_TRUE(e->nmLogradouro().isEmpty());
    EXPECT_TRUE(e->dsBairro().isEmpty());
    EXPECT_TRUE(e->dsCidade().isEmpty());
    EXPECT_EQ(e->cdCidade(), 0);
    EXPECT_EQ(e->cdBairro(), 0);
    EXPECT_EQ(e->cdMunicipio(), 0);
    EXPECT_EQ(e->taxaEntrega(), Currency());
}

TEST_P(EnderecoEmBanco, TaxaDeEntregaDoBairro) {
    EXPECT_EQ(TDAOEndereco::GetTaxaEntrega(5), reais("7.5"));
    EXPECT_EQ(TDAOEndereco::GetTaxaEntrega(99), Currency());
    // -1 is the code an address carries when it has no neighbourhood, so passing it straight on
    // gives a zero fee and no error.
    EXPECT_EQ(TDAOEndereco::GetTaxaEntrega(-1), Currency());
}

// The fee is read as the exact decimal the column holds, to the fourth place,
// however large: through a double 12345678901234,5678 came back as
// 12345678901234,5684. SQLite keeps NUMERIC as REAL, so there the column
// itself holds only what a double holds and the large amounts are left out.
TEST_P(EnderecoEmBanco, TaxaDeEntregaNoDecimalExatoDaColuna) {
    const struct {
        int cdBairro;
        const char* taxa;
        bool cabeNoDouble;
    } casos[] = {
        {10, "0.0001", true},
        {11, "2.0005", true},
        {12, "1234.5678", true},
        {13, "12345678901234.5678", false},
        {14, "99999999999999.9999", false},
    };
    for (const auto& c : casos) {
        if (!c.cabeNoDouble && GetParam() != db::Motor::PostgreSQL) continue;
        SCOPED_TRACE(c.taxa);
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("insert into Bairro (cdBairro, dsBairro, vlTaxa) values (:cd, 'B', :taxa)"));
        q.param(QStringLiteral("cd"), c.cdBairro);
        // The fee is bound as a Currency, not as a double, so that the write does not round the
        // digits the test is about.
        q.param(QStringLiteral("taxa"), reais(c.taxa));
        q.execSQL();
        EXPECT_EQ(TDAOEndereco::GetTaxaEntrega(c.cdBairro), reais(c.taxa));
        // The person code is derived from the case (neighbourhood 10 gives person 110), so each
        // person has a single address. The fee is checked on both routes: the direct read above
        // and the join here.
        inserirEndereco(100 + c.cdBairro, {"Rua F", "6", {}, {}, c.cdBairro, "Blumenau", "1", "1", "SC", {}});
        EXPECT_EQ(TDAOEndereco::GetEnderecoPrincipal(100 + c.cdBairro)->taxaEntrega(), reais(c.taxa));
    }
}

TEST_P(EnderecoEmBanco, ErroDoBancoPassaSemMudar) {
    inserirEndereco(25, {"Rua E", "5", {}, "Centro", 5, "Blumenau", "1", "1", "SC", {}});
    // Dropping Bairro alone breaks both reads, because the address query joins to it. The address
    // row written first shows that the failure is not turned into an address without a
    // neighbourhood.
    modulo().conexao().executar(QStringLiteral("drop table Bairro"));
    EXPECT_THROW(TDAOEndereco::GetEnderecoPrincipal(25), db::ErroBanco);
    EXPECT_THROW(TDAOEndereco::GetTaxaEntrega(5), db::ErroBanco);
}

// A person with several address rows (written by another program) has one
// main address, the same on both engines and whatever order the rows were
// written in: a filled street first, then the first by street, number,
// complement, district, city, state, postcode and codes.
TEST_P(EnderecoEmBanco, VariasLinhasDaoUmEnderecoPelaRegra) {
    // In each case the expected row is written last, so taking the first row written would fail.
    // The rows of a case also differ in neighbourhood, which lets the code and the fee tell which
    // one was chosen. Each case has its own person because the rows stay in the table while the
    // loop runs.
    const struct {
        const char* caso;
        int cdPessoa;
        std::vector<Endereco> linhas;  // in the order written
        const char* logradouro;
        int cdBairro;
        const char* taxa;
    } casos[] = {
        {"linha sem rua escrita antes", 40,
         {{{}, "9", {}, "Garcia", 6, "Blumenau", "1", "1", "SC", {}},
          {"RUA DAS FLORES", "10", {}, "Centro", 5, "Blumenau", "1", "1", "SC", {}}},
         "RUA DAS FLORES", 5, "7.5"},
        {"rua em branco escrita antes", 41,
         {{"   ", "9", {}, "Garcia", 6, "Blumenau", "1", "1", "SC", {}},
          {"RUA DAS FLORES", "10", {}, "Centro", 5, "Blumenau", "1", "1", "SC", {}}},
         "RUA DAS FLORES", 5, "7.5"},
        {"a primeira pela rua, não a escrita antes", 42,
         {{"RUA DAS FLORES", "10", {}, "Centro", 5, "Blumenau", "1", "1", "SC", {}},
          {"ALAMEDA SANTOS", "20", {}, "Garcia", 6, "Blumenau", "1", "1", "SC", {}}},
         "ALAMEDA SANTOS", 6, "3.25"},
        {"mesma rua, o número decide", 43,
         {{"RUA DAS FLORES", "20", {}, "Garcia", 6, "Blumenau", "1", "1", "SC", {}},
          {"RUA DAS FLORES", {}, {}, "Centro", 5, "Blumenau", "1", "1", "SC", {}}},
         "RUA DAS FLORES", 5, "7.5"},
        {"textos iguais, o código do bairro decide", 44,
         {{"RUA DAS FLORES", "10", {}, "Centro", {}, "Blumenau", "1", "1", "SC", {}},
          {"RUA DAS FLORES", "10", {}, "Centro", 6, "Blumenau", "1", "1", "SC", {}},
          {"RUA DAS FLORES", "10", {}, "Centro", 5, "Blumenau", "1", "1", "SC", {}}},
         "RUA DAS FLORES", 5, "7.5"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        for (const Endereco& e : c.linhas) inserirEndereco(c.cdPessoa, e);
        // In case 43 the streets tie and the NULL number counts as '', which sorts before "20", so
        // the row with neighbourhood 5 wins. In case 44 all the texts tie: the NULL neighbourhood
        // goes last and 5 comes before 6.
        const auto e = TDAOEndereco::GetEnderecoPrincipal(c.cdPessoa);
        EXPECT_EQ(e->nmLogradouro(), QString::fromUtf8(c.logradouro));
        EXPECT_EQ(e->cdBairro(), c.cdBairro);
        EXPECT_EQ(e->taxaEntrega(), reais(c.taxa));
    }
}

// GoogleTest runs TEST_P bodies only for the parameters of an instantiation, so a new engine has
// to come in through this macro.
INSTANCIAR_EM_CADA_BANCO(EnderecoEmBanco);

TEST(TDAOEnderecoSqlServer, LeiturasSemBloqueio) {
    const auto d = db::criarDialeto(db::Motor::SQLServer);
    // The whole text is compared, so any change to the columns, the ordering or the spacing must
    // be repeated here. The "is null" term before E.cdBairro fixes where NULL codes sort, since
    // engines differ on that by default.
    EXPECT_EQ(d->expandir(TDAOEndereco::sqlEnderecoPrincipal()),
              QStringLiteral("Select E.cdPessoa, E.nmLogradouro, E.dsComplemento, E.dsCEP, B.dsBairro, "
                             "E.dsBairro as bairroEndereco, E.dsCidade, E.dsUF, E.nrNumero, E.cdCidade, E.cdBairro, "
                             "COALESCE(E.cdMunicipio, (select Codigo_Municipio from Configuracao WITH (NOLOCK) where "
                             "cdConfiguracao = 1)) "
                             "as cdMunicipio From Endereco E WITH (NOLOCK) left join Bairro B on E.cdBairro = "
                             "B.cdBairro Where cdPessoa = :cdPessoa ORDER BY case when "
                             "COALESCE(RTRIM(E.nmLogradouro), '') = '' then 1 else 0 end, COALESCE(E.nmLogradouro, "
                             "''), COALESCE(E.nrNumero, ''), COALESCE(E.dsComplemento, ''), COALESCE(E.dsBairro, ''), "
                             "COALESCE(E.dsCidade, ''), COALESCE(E.dsUF, ''), COALESCE(E.dsCEP, ''), case when "
                             "E.cdBairro is null then 1 else 0 end, E.cdBairro, COALESCE(E.cdCidade, ''), "
                             "COALESCE(E.cdMunicipio, '')"));
    EXPECT_EQ(d->expandir(TDAOEndereco::sqlTaxaEntrega()),
              QStringLiteral("select vlTaxa from bairro WITH (NOLOCK) where cdBairro = :cdBairro"));
}

} // namespace arquivo_DAOEnderecoTest
