// The scale's speed is a text of Quorvel.ini (VELOCIDADE_PORTA_BALANCA):
// digits, blanks before them. Anything else ("9600a", "9.600", "1e4", a sign) is
// no speed: the login's scale test says which key and which text, and the
// login goes on without the scale, as it does when the key is blank. Before,
// the conversion error left the login button's handler through the event
// loop (the program did not start), and "-9600" or "0" reached the port and
// were told as a port that does not open.
#include "tests/core/FrmPedeSenhaTeste.h"
#include "core/Configuracoes.h"
#include "devices/NEGBalanca.h"
#include "devices/PdvBAL.h"
#include "platform/ports/PdvDevice.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/EmuladorBalanca.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace arquivo_VelocidadeDaBalancaTest {

QString mensagemDaVelocidade(const char* texto) {
    return QStringLiteral("A velocidade da balança «%1» (VELOCIDADE_PORTA_BALANCA no quorvel.ini) não é um número: "
                          "a balança não foi testada.")
        .arg(QString::fromUtf8(texto));
}

const char* const foraDaGramatica[] = {"9600a", "9.600", "1e4", "-9600", "+9600", "0", "96 00", "99999999999"};

TEST(VelocidadeDaBalanca, SoDigitosSaoVelocidade) {
    const struct {
        const char* texto;
        std::optional<int> velocidade;
    } casos[] = {{"9600", 9600}, {"  4800", 4800}, {"2400", 2400}, {"115200", 115200},
                 {"", std::nullopt}, {"  ", std::nullopt}, {"9600 ", std::nullopt}};
    for (const auto& c : casos)
        EXPECT_EQ(TNEGBalanca::lerVelocidade(QString::fromLatin1(c.texto)), c.velocidade) << c.texto;
    for (const char* t : foraDaGramatica)
        EXPECT_EQ(TNEGBalanca::lerVelocidade(QString::fromLatin1(t)), std::nullopt) << t;
}

// The login's test itself: the text named, the port untouched, nothing raised.
TEST(VelocidadeDaBalanca, TesteDoLoginDizAVelocidadeRecusada) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString anterior = QDir::currentPath();
    QDir::setCurrent(pasta.path());   // the trace file goes to the current folder
    EmuladorBalanca emulador;
    TPdvBAL componente;
    TConfiguracoesPrincipal principal;
    principal.marcaBalanca = QStringLiteral("FILIZOLA");
    principal.portaBalanca = emulador.porta();
    TBalancaPdv balanca(componente, principal);
    for (const char* t : foraDaGramatica) {
        SCOPED_TRACE(t);
        ui::RoteiroAtivo roteiro;
        principal.velocidadePortaBalanca = QString::fromLatin1(t);
        EXPECT_NO_THROW(balanca.configurarETestar());
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(roteiro.mostradas().front().texto, mensagemDaVelocidade(t));
        EXPECT_FALSE(componente.Device().Ativo());
        EXPECT_NE(componente.Porta(), emulador.porta());   // not configured with it
    }
    // A speed in the grammar, for contrast: configured, tested, nothing said.
    ui::RoteiroAtivo roteiro;
    principal.velocidadePortaBalanca = QStringLiteral(" 4800");
    EXPECT_NO_THROW(balanca.configurarETestar());
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_EQ(componente.Device().Baud, 4800);
    EXPECT_EQ(componente.Porta(), emulador.porta());
    QDir::setCurrent(anterior);
}

class LoginComVelocidadeDaBalanca : public TesteDeLogin {};

TEST_P(LoginComVelocidadeDaBalanca, VelocidadeForaDaGramaticaAvisaEOLoginSegue) {
    escreverQuorvel("[CAIXA]\nnumero=7\n[IMP_FISCAL]\nflag=n\n[MARCA_BALANCA]\ntipo=FILIZOLA\n"
                    "[Porta_Balanca]\nporta=/dev/null\n[VELOCIDADE_PORTA_BALANCA]\nvelocidade=9600a\n");
    TFrmPedeSenha* f = abrirLogin();
    try {
        entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "o login deixou sair: " << e.what();
    }
    EXPECT_TRUE(f->turnoIniciado());
    EXPECT_EQ(encerramentos, 0);
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_EQ(roteiro.mostradas().front().texto, mensagemDaVelocidade("9600a"));
}

INSTANCIAR_EM_CADA_BANCO(LoginComVelocidadeDaBalanca);

} // namespace arquivo_VelocidadeDaBalancaTest
