// New tills configured at the same time: two processes (this test program
// run again, selecting the child case by its environment) each take till
// numbers for fresh installations, interleaved; no number is given twice.

#include <gtest/gtest.h>

#include "core/InicioTurno.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>

#include <cstdio>
#include <memory>
#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_NumeroCaixaConcorrenciaTest {

namespace {

const char* const FILHO_BANCO = "KELV_FILHO_NUMERO_CAIXA_BANCO";
const char* const FILHO_VEZES = "KELV_FILHO_NUMERO_CAIXA_VEZES";

std::unique_ptr<QProcess> iniciarConfiguracao(const QString& stringConexao, int vezes) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(FILHO_BANCO), stringConexao);
    env.insert(QLatin1String(FILHO_VEZES), QString::number(vezes));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=NumeroCaixaFilho.ConfiguraCaixas"), QStringLiteral("--gtest_color=no")});
    return p;
}

class NumeroCaixaConcorrencia : public TesteEmBanco {};

} // namespace

// One station configuring new tills, run only as a child process.
TEST(NumeroCaixaFilho, ConfiguraCaixas) {
    const QString stringConexao = qEnvironmentVariable(FILHO_BANCO);
    if (stringConexao.isEmpty()) GTEST_SKIP() << "Só roda como processo filho do teste de números de caixa.";
    db::Conexao c(QStringLiteral("NovoCaixa"));
    c.definirStringConexao(stringConexao);
    c.definirTempoLimite(10);
    c.abrir();
    const int vezes = qEnvironmentVariableIntValue(FILHO_VEZES);
    for (int i = 0; i < vezes; ++i) {
        std::printf("CAIXA %d\n", reservarNumeroCaixa(c));
        std::fflush(stdout);
    }
}

TEST_P(NumeroCaixaConcorrencia, DoisProcessosNuncaRecebemOMesmoNumero) {
    const int vezes = 30;
    std::vector<std::unique_ptr<QProcess>> filhos;
    for (int k = 0; k < 2; ++k) filhos.push_back(iniciarConfiguracao(banco().stringConexao(), vezes));
    QList<int> numeros;
    for (std::size_t k = 0; k < filhos.size(); ++k) {
        QProcess& p = *filhos[k];
        const bool terminou = p.waitForFinished(120000);
        if (!terminou) p.kill();
        p.waitForFinished();
        const QString saida = QString::fromLocal8Bit(p.readAll());
        EXPECT_TRUE(terminou && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            << "processo " << k + 1 << ":\n" << saida.toStdString();
        for (const QString& l : saida.split(QLatin1Char('\n')))
            if (l.startsWith(QStringLiteral("CAIXA "))) numeros << l.mid(6).trimmed().toInt();
    }
    ASSERT_EQ(numeros.size(), 2 * vezes);
    const QSet<int> distintos(numeros.cbegin(), numeros.cend());
    EXPECT_EQ(distintos.size(), 2 * vezes) << "números de caixa repetidos";
    // Every number from 1 on, each kept by its own reservation row.
    for (int n = 1; n <= 2 * vezes; ++n) EXPECT_TRUE(distintos.contains(n)) << n;
    db::Query q(banco().conexao());
    q.setSQL(QStringLiteral("select COUNT(*), COUNT(distinct cd_Caixa) from AbreCupom where dsStatus = 'R'"));
    q.open();
    EXPECT_EQ(q.campo(0).asInteger(), 2 * vezes);
    EXPECT_EQ(q.campo(1).asInteger(), 2 * vezes);
}

INSTANCIAR_EM_CADA_BANCO(NumeroCaixaConcorrencia);

} // namespace arquivo_NumeroCaixaConcorrenciaTest
