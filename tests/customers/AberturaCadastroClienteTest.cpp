/*
 * Checks what the customer register receives when it is opened from the sale screen, and how
 * installation profiles turn its switches on. The first test fills a sale screen, publishes it
 * through the global Principal and compares the context built from it field by field; the second
 * loads profiles directly, without and then with an installation file. Both point the installation
 * folder at a temporary directory first and set it back to an empty path at the end, because that
 * folder is shared state.
 */
#include <gtest/gtest.h>

#include "core/PerfilInstalacao.h"
#include "customers/CdCliente.h"
#include "platform/fs/Pastas.h"
#include "sale/screen/FrmPrincipal.h"
#include "tests/fixtures/ModuloDeTeste.h"

#include <QFile>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_AberturaCadastroClienteTest {

namespace {

class AberturaDoCadastro : public TesteEmModulo {};

} // namespace

// The door of the register takes the shift's values and the installation's
// switches from the sale screen.
TEST_P(AberturaDoCadastro, ContextoDoCaixa) {
    QTemporaryDir pasta;
    definirPastaInstalacao(pasta.path());
    auto tela = std::make_unique<TPrincipal>();
    // contextoCadastroClienteDoCaixa takes no arguments, so the screen it reads has to be
    // published here before the call.
    Principal = tela.get();
    tela->turno.codigoOperador = QStringLiteral("51");
    tela->turno.dataServidor = QStringLiteral("02/05/2024");
    tela->turno.proxyNFe = QStringLiteral("proxy.loja");
    tela->perfil.contratosDeClientes = true;
    tela->perfil.matrizDoCliente = true;
    tela->vLimiteCredito = Currency::deBruto(250 * Currency::ESCALA);
    tela->vTipoEmpresa = QStringLiteral("S");
    tela->vDescontoCliente = true;

    const TContextoCadastroCliente c = contextoCadastroClienteDoCaixa();
    EXPECT_EQ(c.conexao, &DModulo->Conexao);
    EXPECT_EQ(c.permissoes, &tela->turno.permissoes);
    EXPECT_EQ(c.codigoOperador, QStringLiteral("51"));
    EXPECT_EQ(c.dataNegocio, QDate(2024, 5, 2));
    EXPECT_TRUE(c.contratos);
    EXPECT_TRUE(c.matrizDoCliente);
    EXPECT_FALSE(c.descontoContasAReceber);
    EXPECT_TRUE(c.simplesNacional);
    EXPECT_TRUE(c.descontoCliente);
    EXPECT_EQ(c.limiteCredito, Currency::deBruto(250 * Currency::ESCALA));
    EXPECT_EQ(c.cep.proxyHost, QStringLiteral("proxy.loja"));

    // The global is cleared before the screen it points to is destroyed, so it doesn't dangle for
    // later tests.
    Principal = nullptr;
    tela.reset();
    definirPastaInstalacao(QString());
}

INSTANCIAR_EM_CADA_BANCO(AberturaDoCadastro);

// The register's three installation switches: their default profiles, and
// the installation file's own list in place of the default.
TEST(PerfisDoCadastroDeClientes, PadroesEArquivo) {
    QTemporaryDir pasta;
    definirPastaInstalacao(pasta.path());
    struct Caso {
        const char* perfil;
        bool contratos, desconto, matriz;
    };
    // The first name is in lower case with a trailing blank and still gets its switch, so names
    // match without regard to either.
    const Caso casos[] = {{"vargoslun ", true, false, false},
                          {"ZIMBELA", false, true, false},
                          {"QUORVEL", false, false, true},
                          {"BREXU", false, false, false}};
    for (const Caso& c : casos) {
        const PerfilInstalacao p = carregarPerfilInstalacao(QString::fromLatin1(c.perfil), QString());
        EXPECT_EQ(p.contratosDeClientes, c.contratos) << c.perfil;
        EXPECT_EQ(p.descontoContasAReceber, c.desconto) << c.perfil;
        EXPECT_EQ(p.matrizDoCliente, c.matriz) << c.perfil;
    }
    QFile ini(pasta.filePath(QStringLiteral("Instalacao.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Perfis]\r\nContratosDeClientes=DEMO\r\n");
    ini.close();
    EXPECT_TRUE(carregarPerfilInstalacao(QStringLiteral("DEMO"), QString()).contratosDeClientes);
    // The file's list replaces the default for that switch alone: this profile had contracts above
    // and loses them, while the next check shows a switch absent from the file keeping its
    // default.
    EXPECT_FALSE(carregarPerfilInstalacao(QStringLiteral("VARGOSLUN"), QString()).contratosDeClientes);
    EXPECT_TRUE(carregarPerfilInstalacao(QStringLiteral("ZIMBELA"), QString()).descontoContasAReceber);
    definirPastaInstalacao(QString());
}

} // namespace arquivo_AberturaCadastroClienteTest
