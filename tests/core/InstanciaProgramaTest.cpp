#include <gtest/gtest.h>

#include "core/InstanciaPrograma.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "tests/fixtures/DiscoCheio.h"
#include "platform/ini/ArquivoIni.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <iostream>
#include <memory>
#include <string>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_InstanciaProgramaTest {

// Texts in the failure messages as text.

namespace {

// Each TInstanciaPrograma stands for one running copy: the locks belong to
// the open file, so two registers in one process compete as two processes do.
class RegistroDeInstancias : public ::testing::Test {
protected:
    void SetUp() override {
        instalacao = raiz.path() + QStringLiteral("/pai/kelv");
        ASSERT_TRUE(QDir().mkpath(instalacao));
    }
    std::unique_ptr<TInstanciaPrograma> copia() { return std::make_unique<TInstanciaPrograma>(instalacao); }
    QString ini() const { return raiz.path() + QStringLiteral("/pai/KELV100.ini"); }
    QString banco(int slot) const {
        return ArquivoIni::lerTexto(ini(), QStringLiteral("BANCO_EM_USO_%1").arg(slot), QStringLiteral("nome"));
    }

    QTemporaryDir raiz;
    QString instalacao;
};

} // namespace

TEST_F(RegistroDeInstancias, ArquivosFicamNaPastaPaiDaInstalacao) {
    auto a = copia();
    EXPECT_EQ(a->caminhoIni(), ini());
    EXPECT_EQ(a->caminhoTrava(), raiz.path() + QStringLiteral("/pai/KELV100.lock"));
}

TEST_F(RegistroDeInstancias, PrimeiraSegundaETerceiraCopia) {
    ArquivoIni::gravarTexto(ini(), QStringLiteral("BANCO_EM_USO_2"), QStringLiteral("nome"), QStringLiteral("VELHO"));

    // First copy: slot 1 gets its database, slot 2 is emptied.
    auto a = copia();
    EXPECT_EQ(a->contarInstanciasAbertas(), 0);
    EXPECT_EQ(a->slot(), 1);
    a->registrarBancoEmUso(0, QStringLiteral("LOJA_A"));
    EXPECT_EQ(banco(1), QStringLiteral("LOJA_A"));
    EXPECT_EQ(banco(2), QString());

    // Second copy: sees the first one's database (case and trailing blanks
    // aside), not its own.
    auto b = copia();
    EXPECT_EQ(b->contarInstanciasAbertas(), 1);
    EXPECT_EQ(b->slot(), 2);
    EXPECT_TRUE(b->bancoJaEmUso(QStringLiteral("loja_a  ")));
    EXPECT_FALSE(b->bancoJaEmUso(QStringLiteral("LOJA_B")));
    b->registrarBancoEmUso(1, QStringLiteral("LOJA_B"));
    EXPECT_EQ(banco(1), QStringLiteral("LOJA_A"));
    EXPECT_EQ(banco(2), QStringLiteral("LOJA_B"));
    EXPECT_FALSE(a->bancoJaEmUso(QStringLiteral("LOJA_A")));
    EXPECT_TRUE(a->bancoJaEmUso(QStringLiteral("LOJA_B")));

    // A third copy holds nothing and writes nothing.
    auto c = copia();
    EXPECT_EQ(c->contarInstanciasAbertas(), 2);
    EXPECT_EQ(c->slot(), 0);
    c->registrarBancoEmUso(1, QStringLiteral("LOJA_C"));
    c->registrarBancoEmUso(0, QStringLiteral("LOJA_C"));
    EXPECT_EQ(banco(1), QStringLiteral("LOJA_A"));
    EXPECT_EQ(banco(2), QStringLiteral("LOJA_B"));

    // Asking again does not take a second slot.
    EXPECT_EQ(a->contarInstanciasAbertas(), 1);
    EXPECT_EQ(a->slot(), 1);
}

TEST_F(RegistroDeInstancias, CopiaEncerradaLiberaOSeuLugar) {
    auto a = copia();
    ASSERT_EQ(a->contarInstanciasAbertas(), 0);
    a->registrarBancoEmUso(0, QStringLiteral("LOJA_A"));
    auto b = copia();
    ASSERT_EQ(b->contarInstanciasAbertas(), 1);
    b->registrarBancoEmUso(1, QStringLiteral("LOJA_B"));

    // The first copy ends; the second still runs. A new copy is the second
    // copy running, not a third: it takes the freed slot, and the name the
    // ended copy left is not in use any more.
    a.reset();
    auto c = copia();
    EXPECT_EQ(c->contarInstanciasAbertas(), 1);
    EXPECT_EQ(c->slot(), 1);
    EXPECT_FALSE(c->bancoJaEmUso(QStringLiteral("LOJA_A")));
    EXPECT_TRUE(c->bancoJaEmUso(QStringLiteral("LOJA_B")));
    c->registrarBancoEmUso(1, QStringLiteral("LOJA_A"));
    EXPECT_EQ(banco(1), QStringLiteral("LOJA_A"));
    EXPECT_EQ(banco(2), QStringLiteral("LOJA_B"));

    // All copies end: the next start is a first copy again.
    b.reset();
    c.reset();
    auto d = copia();
    EXPECT_EQ(d->contarInstanciasAbertas(), 0);
    d->registrarBancoEmUso(0, QStringLiteral("LOJA_D"));
    EXPECT_EQ(banco(1), QStringLiteral("LOJA_D"));
    EXPECT_EQ(banco(2), QString());
}

// Two copies started at the same moment on one database, in the order two
// processes can take: each counts, the second checks before the first wrote
// its name and registers. The first, which counted itself alone, must not
// empty the second one's name nor register the same database: it is
// refused; a different database goes through and keeps both names.
TEST_F(RegistroDeInstancias, DuasCopiasAoMesmoTempoNuncaNoMesmoBanco) {
    const struct {
        const char* nome;
        const char* bancoDaPrimeira;
        bool aceita;
    } casos[] = {{"mesmo banco", "LOJA", false}, {"outro banco", "OUTRA", true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QFile::remove(ini());
        auto a = copia();
        ASSERT_EQ(a->contarInstanciasAbertas(), 0);
        auto b = copia();
        ASSERT_EQ(b->contarInstanciasAbertas(), 1);
        EXPECT_FALSE(b->bancoJaEmUso(QStringLiteral("LOJA")));
        EXPECT_TRUE(b->registrarBancoEmUso(1, QStringLiteral("LOJA")));
        EXPECT_EQ(a->registrarBancoEmUso(0, QString::fromLatin1(caso.bancoDaPrimeira)), caso.aceita);
        // The copy that runs keeps its name; the refused one wrote nothing.
        EXPECT_EQ(banco(2), QStringLiteral("LOJA"));
        EXPECT_EQ(banco(1), caso.aceita ? QString::fromLatin1(caso.bancoDaPrimeira) : QString());
    }
}

TEST_F(RegistroDeInstancias, OutraPastaPaiEOutroRegistro) {
    auto a = copia();
    ASSERT_EQ(a->contarInstanciasAbertas(), 0);
    auto b = copia();
    ASSERT_EQ(b->contarInstanciasAbertas(), 1);
    const QString outra = raiz.path() + QStringLiteral("/outro/kelv");
    ASSERT_TRUE(QDir().mkpath(outra));
    TInstanciaPrograma longe(outra);
    EXPECT_EQ(longe.contarInstanciasAbertas(), 0);
}

TEST_F(RegistroDeInstancias, Kelv100IniSomenteLeituraEGravadoAssimMesmo) {
    ArquivoIni::gravarTexto(ini(), QStringLiteral("BANCO_EM_USO_1"), QStringLiteral("nome"), QStringLiteral("X"));
    QFile::setPermissions(ini(), QFile::ReadOwner);
    auto a = copia();
    ASSERT_EQ(a->contarInstanciasAbertas(), 0);
    a->registrarBancoEmUso(0, QStringLiteral("LOJA_A"));
    EXPECT_EQ(banco(1), QStringLiteral("LOJA_A"));
}

// Two copies started at the same moment, the register not writable (the disk
// full): the second checks while the first has not yet registered (the old
// name in the first slot is another database's), then the first fails to
// write its name. The second, registering after it, is refused: the first
// copy's database is unknown. Once the first ends, the mark goes with it.
TEST_F(RegistroDeInstancias, NomeNaoGravadoRecusaQuemRegistraDepois) {
    ArquivoIni::gravarTexto(ini(), QStringLiteral("BANCO_EM_USO_1"), QStringLiteral("nome"), QStringLiteral("VELHO"));
    auto a = copia();
    ASSERT_EQ(a->contarInstanciasAbertas(), 0);
    auto b = copia();
    ASSERT_EQ(b->contarInstanciasAbertas(), 1);
    EXPECT_FALSE(b->bancoJaEmUso(QStringLiteral("LOJA")));
    EXPECT_FALSE(b->bancoDeOutraCopiaDesconhecido());
    {
        DiscoCheio cheio;
        EXPECT_TRUE(a->registrarBancoEmUso(0, QStringLiteral("LOJA")));
    }
    EXPECT_EQ(banco(1), QStringLiteral("VELHO"));
    EXPECT_FALSE(a->bancoDeOutraCopiaDesconhecido());
    EXPECT_TRUE(b->bancoDeOutraCopiaDesconhecido());
    EXPECT_FALSE(b->registrarBancoEmUso(1, QStringLiteral("LOJA")));
    EXPECT_EQ(banco(2), QString());

    a->liberar();
    EXPECT_FALSE(b->bancoDeOutraCopiaDesconhecido());
    EXPECT_TRUE(b->registrarBancoEmUso(0, QStringLiteral("LOJA")));
    EXPECT_EQ(banco(2), QStringLiteral("LOJA"));
}

TEST_F(RegistroDeInstancias, PastaPaiInacessivelContaComoNenhumaCopia) {
    TInstanciaPrograma a(raiz.path() + QStringLiteral("/sumiu/kelv"));
    EXPECT_EQ(a.contarInstanciasAbertas(), 0);
    EXPECT_EQ(a.slot(), 0);
    a.registrarBancoEmUso(0, QStringLiteral("LOJA_A"));  // swallowed
    EXPECT_FALSE(a.bancoJaEmUso(QStringLiteral("LOJA_A")));
}

// --- other processes ------------------------------------------------------------------------

namespace {

const char* const VARIAVEL_PASTA = "KELV_TESTE_INSTANCIA_PASTA";

// Runs this test program as another copy holding a slot until it is killed
// or its input closes.
class OutroProcesso {
public:
    explicit OutroProcesso(const QString& instalacao) {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QString::fromLatin1(VARIAVEL_PASTA), instalacao);
        processo.setProcessEnvironment(ambiente);
        processo.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=RegistroEmOutroProcesso.DISABLED_SeguraUmLugar")});
    }
    ~OutroProcesso() {
        if (processo.state() != QProcess::NotRunning) {
            processo.kill();
            processo.waitForFinished(30000);
        }
    }
    // Waits for the line "slot N" and answers N (-1 when it never came).
    // The copy is this whole test program starting: on a loaded machine
    // that takes seconds, so only a copy that never answers waits this long.
    int slot() {
        QDeadlineTimer prazo(ESPERA_DA_COPIA_MS);
        while (!prazo.hasExpired() && processo.state() != QProcess::NotRunning) {
            while (processo.canReadLine()) {
                const QByteArray linha = processo.readLine().trimmed();
                if (linha.startsWith("slot ")) return linha.mid(5).toInt();
            }
            processo.waitForReadyRead(int(qMax<qint64>(1, prazo.remainingTime())));
        }
        while (processo.canReadLine()) {
            const QByteArray linha = processo.readLine().trimmed();
            if (linha.startsWith("slot ")) return linha.mid(5).toInt();
        }
        return -1;
    }
    static constexpr int ESPERA_DA_COPIA_MS = 120000;
    QProcess processo;
};

} // namespace

// Not a test of its own: the body of the other process above.
TEST(RegistroEmOutroProcesso, DISABLED_SeguraUmLugar) {
    const QString instalacao = qEnvironmentVariable(VARIAVEL_PASTA);
    if (instalacao.isEmpty()) GTEST_SKIP();
    TInstanciaPrograma registro(instalacao);
    const int outras = registro.contarInstanciasAbertas();
    // Each process on a database of its own (two on one are refused).
    registro.registrarBancoEmUso(outras, QStringLiteral("FILHO%1").arg(registro.slot()));
    std::cout << "slot " << registro.slot() << std::endl;
    std::string resto;
    std::getline(std::cin, resto);
}

TEST_F(RegistroDeInstancias, OutrosProcessosContamEUmProcessoMortoNaoPrendeOLugar) {
    OutroProcesso primeiro(instalacao);
    ASSERT_EQ(primeiro.slot(), 1);
    OutroProcesso segundo(instalacao);
    ASSERT_EQ(segundo.slot(), 2);
    EXPECT_EQ(banco(1), QStringLiteral("FILHO1"));
    EXPECT_EQ(banco(2), QStringLiteral("FILHO2"));

    auto terceira = copia();
    EXPECT_EQ(terceira->contarInstanciasAbertas(), 2);

    // The first process is killed: no chance to clean up, yet its slot is free.
    primeiro.processo.kill();
    ASSERT_TRUE(primeiro.processo.waitForFinished(30000));
    auto nova = copia();
    EXPECT_EQ(nova->contarInstanciasAbertas(), 1);
    EXPECT_EQ(nova->slot(), 1);
    EXPECT_FALSE(nova->bancoJaEmUso(QStringLiteral("FILHO1")));
    EXPECT_TRUE(nova->bancoJaEmUso(QStringLiteral("FILHO2")));

    segundo.processo.kill();
    ASSERT_TRUE(segundo.processo.waitForFinished(30000));
    EXPECT_FALSE(nova->bancoJaEmUso(QStringLiteral("FILHO2")));
    EXPECT_EQ(nova->contarInstanciasAbertas(), 0);
}

} // namespace arquivo_InstanciaProgramaTest
