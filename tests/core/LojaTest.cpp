/*
 * Checks how the store's settings are read from Configuracao, then two things that need no
 * database: cutting text into lines and the SQL Server form of the queries. The fixture writes two
 * rows before a database test, and the test then reads them through static functions that take no
 * connection, so the base fixture's SetUp has to come first. The data layer is expected to return
 * text as stored, while the business layer puts the flag and address texts in upper case and turns
 * empty or missing values into defaults.
 */
#include <gtest/gtest.h>

#include "core/DAOLoja.h"
#include "core/NEGLoja.h"
#include "platform/db/Dialeto.h"
#include "tests/fixtures/ModuloDeTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_LojaTest {

namespace {

// Row 1 is the store's settings; row 2 differs in every column read, so that a
// read of the wrong row shows.
class LojaEmBanco : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so
        // without this check the inserts would still run.
        if (IsSkipped() || HasFatalFailure()) return;
        // Row 2 goes in ahead of row 1: a query that took the first row inserted would return
        // 'OUTRA' and 99.
        executar(QStringLiteral(
            "insert into Configuracao (cdConfiguracao, Campo_19, ordemImpressaoPreVenda, dsLogradouro, dsComplemto, "
            "dsCEP, dsBairro, dsCidade, dsUF, Codigo_Municipio, dsNumero, dsCGC, NrOutrosImpostos, NrCustoFixo) "
            "values (2, 'OUTRA', 9, 'x', 'x', 'x', 'x', 'x', 'x', '1', 'x', 'x', 99, 99)"));
        executar(QStringLiteral(
            "insert into Configuracao (cdConfiguracao, Campo_19, ordemImpressaoPreVenda, dsLogradouro, dsComplemto, "
            "dsCEP, dsBairro, dsCidade, dsUF, Codigo_Municipio, dsNumero, dsCGC, NrOutrosImpostos, NrCustoFixo) "
            "values (1, 'queskil', 2, 'rua são joão', 'sala 2', '01001-000', 'centro', 'são paulo', 'sp', "
            "'3550308', '100a', '12.345.678/0001-95', 13.4567, 3.5)"));
    }
};

} // namespace

TEST_P(LojaEmBanco, ConfiguracoesDaLinha1) {
    EXPECT_EQ(TDAOLoja::getFlagEmpresaConfiguracao(), QStringLiteral("queskil"));  // as stored
    EXPECT_EQ(TNEGLoja::getFlagEmpresaConfiguracao(), QStringLiteral("QUESKIL"));
    EXPECT_EQ(TNEGLoja::getConfiguracaoOrdemImpressaoPreVenda(), 2);
    EXPECT_EQ(TNEGLoja::getCongiguracaoCNPJ(), QStringLiteral("12.345.678/0001-95"));
    // deBruto takes ten-thousandths: the stored 13.4567 is 134567, and 3.5 below is 35000.
    EXPECT_EQ(TNEGLoja::getConfiguracaoImpostosFederais(), Currency::deBruto(134567));
    EXPECT_EQ(TNEGLoja::getConfiguracaoCustoFixo(), Currency::deBruto(35000));

    auto e = TNEGLoja::getConfiguracaoEndereco();
    ASSERT_TRUE(e);
    // The accents matter: an upper case limited to ASCII would leave the "ã" of "são joão" small.
    EXPECT_EQ(e->nmLogradouro(), QStringLiteral("RUA SÃO JOÃO"));
    EXPECT_EQ(e->dsComplemento(), QStringLiteral("SALA 2"));
    EXPECT_EQ(e->dsBairro(), QStringLiteral("CENTRO"));
    EXPECT_EQ(e->dsCidade(), QStringLiteral("SÃO PAULO"));
    EXPECT_EQ(e->dsUF(), QStringLiteral("SP"));
    EXPECT_EQ(e->dsCep(), QStringLiteral("01001-000"));
    EXPECT_EQ(e->nrNumero(), QStringLiteral("100a"));  // as stored
    // One text column, Codigo_Municipio, feeds both cdMunicipio and cdCidade as a number.
    EXPECT_EQ(e->cdMunicipio(), 3550308);
    EXPECT_EQ(e->cdCidade(), 3550308);
    EXPECT_EQ(e->cdPessoa(), 0);
}

TEST_P(LojaEmBanco, NulosEMunicipioNaoNumerico) {
    // '35A' starts with digits, so a conversion that stopped at the letter would give 35; the
    // expected result is -1. The null numbers must read as 0.
    executar(QStringLiteral("update Configuracao set ordemImpressaoPreVenda = null, NrOutrosImpostos = null, "
                            "NrCustoFixo = null, Codigo_Municipio = '35A' where cdConfiguracao = 1"));
    EXPECT_EQ(TNEGLoja::getConfiguracaoOrdemImpressaoPreVenda(), 0);
    EXPECT_EQ(TNEGLoja::getConfiguracaoImpostosFederais(), Currency());
    EXPECT_EQ(TNEGLoja::getConfiguracaoCustoFixo(), Currency());
    auto e = TNEGLoja::getConfiguracaoEndereco();
    EXPECT_EQ(e->cdMunicipio(), -1);
    EXPECT_EQ(e->cdCidade(), -1);
}

TEST_P(LojaEmBanco, SemALinhaDaLoja) {
    executar(QStringLiteral("delete from Configuracao where cdConfiguracao = 1"));
    EXPECT_TRUE(TNEGLoja::getFlagEmpresaConfiguracao().isEmpty());
    EXPECT_EQ(TNEGLoja::getConfiguracaoOrdemImpressaoPreVenda(), 0);
    EXPECT_TRUE(TNEGLoja::getCongiguracaoCNPJ().isEmpty());
    EXPECT_EQ(TNEGLoja::getConfiguracaoImpostosFederais(), Currency());
    auto e = TNEGLoja::getConfiguracaoEndereco();
    ASSERT_TRUE(e);  // never null
    EXPECT_TRUE(e->nmLogradouro().isEmpty() && e->dsCidade().isEmpty());
    // A missing row leaves the codes at 0, unlike the -1 of a code that is present but not
    // numeric.
    EXPECT_EQ(e->cdMunicipio(), 0);
    EXPECT_EQ(e->cdCidade(), 0);
}

INSTANCIAR_EM_CADA_BANCO(LojaEmBanco);

TEST(Loja, ConverterTextoEmLinhas) {
    // Ninety characters at width 40 give pieces of 40, 40 and 10; the change of letter at each cut
    // exposes a shifted boundary.
    const QString noventa = QString(40, u'a') + QString(40, u'b') + QString(10, u'c');
    EXPECT_EQ(TNEGLoja::converterStringToList(noventa, 40),
              (QStringList{QString(40, u'a'), QString(40, u'b'), QString(10, u'c')}));
    // An exact multiple of the width must not add an empty last line.
    EXPECT_EQ(TNEGLoja::converterStringToList(noventa.left(80), 40),
              (QStringList{QString(40, u'a'), QString(40, u'b')}));
    EXPECT_TRUE(TNEGLoja::converterStringToList(QString(), 40).isEmpty());
    EXPECT_EQ(TNEGLoja::converterStringToList(QStringLiteral("abc"), 40), QStringList{QStringLiteral("abc")});
    // With width 0 no piece would ever use up text, so the call must throw instead of looping.
    EXPECT_THROW(TNEGLoja::converterStringToList(noventa, 0), Excecao);
}

TEST(Loja, TextoParaSqlServer) {
    const auto d = db::criarDialeto(db::Motor::SQLServer);
    EXPECT_EQ(d->expandir(TDAOLoja::sqlFlagEmpresa()),
              QStringLiteral("select campo_19 from Configuracao WITH (NOLOCK) where cdConfiguracao = 1"));
    EXPECT_EQ(d->expandir(TDAOLoja::sqlImpostosFederais()),
              QStringLiteral("select COALESCE(NrOutrosImpostos, 0) retorno from Configuracao WITH (NOLOCK) "
                             "where cdConfiguracao = 1"));
    // These four are checked by shape only: no brace of a marker is left after expansion, and the
    // text ends with the lock hint and the filter on row 1.
    for (const QString& sql : {TDAOLoja::sqlOrdemImpressaoPreVenda(), TDAOLoja::sqlEndereco(), TDAOLoja::sqlCNPJ(),
                               TDAOLoja::sqlCustoFixo()}) {
        const QString t = d->expandir(sql);
        EXPECT_FALSE(t.contains(u'{')) << t.toStdString();
        EXPECT_TRUE(t.endsWith(QStringLiteral("WITH (NOLOCK) where cdConfiguracao = 1"))) << t.toStdString();
    }
}

} // namespace arquivo_LojaTest
