// The panel ticket's number taken by two tills at once: every sale that
// commits holds a number of its own, the numbers run with no gap (a sale
// rolled back gives its number back to the next one) and the counter ends
// on the last number given.

#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "sale/store/RotinasVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/CaixasAoMesmoTempo.h"

#include <QSet>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_SenhaPainelDoisCaixasTest {

namespace {

class SenhaPainelDoisCaixas : public TesteEmBanco {};

QString lido(db::Conexao& c, const QString& sql) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    return q.eof() ? QString() : q.campo(0).asString();
}

} // namespace

// Till 1 takes its number in one statement; till 2, on PostgreSQL, in the
// writes' flight (the answer read before the COMMIT), as the store does.
// Every third sale of each till is rolled back after taking its number.
TEST_P(SenhaPainelDoisCaixas, CadaVendaGravadaComSenhaPropriaESemBuraco) {
    conexao().executar(QStringLiteral("update Sequencial set nrPedidos = 0, nrNotaD1 = 0"));
    const bool noServidor = GetParam() == db::Motor::PostgreSQL;
    constexpr int VEZES = 30;
    const auto [gravados, erros] = emCaixasAoMesmoTempo(
        banco().stringConexao(), QStringLiteral("Painel"), 2, VEZES, [noServidor](db::Conexao& c, int caixa, int vez) -> QString {
            db::Transacao t(c);
            TNumeroNotaFiscal n;
            if (caixa == 2 && noServidor) {
                const auto resposta = enfileirarNumeroNotaFiscal(c, true);
                c.aguardarEscritas();
                n = numeroDaResposta(resposta.get(), true);
            } else {
                n = reservarNumeroNotaFiscal(c, nullptr, true);
            }
            if (vez % 3 == 2) return QString();   // rolled back by the guard
            t.confirmar();
            return n.numero + QLatin1Char('|') + n.sequenciaPainel;
        });
    ASSERT_TRUE(erros.isEmpty()) << erros.join(QStringLiteral("; ")).toStdString();
    QSet<QString> senhas;
    QSet<QString> numeros;
    for (const QString& g : gravados) {
        if (g.isEmpty()) continue;
        numeros << g.section(QLatin1Char('|'), 0, 0);
        senhas << g.section(QLatin1Char('|'), 1, 1);
    }
    const int confirmadas = 2 * VEZES * 2 / 3;
    QSet<QString> esperadas;
    for (int k = 1; k <= confirmadas; ++k) esperadas << QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(numeros.size(), confirmadas);
    EXPECT_EQ(senhas, esperadas);
    EXPECT_EQ(lido(conexao(), QStringLiteral("select nrNotaD1 from Sequencial where cdCodigo = 1")),
              QString::number(confirmadas));
    EXPECT_EQ(lido(conexao(), QStringLiteral("select nrPedidos from Sequencial where cdCodigo = 1")),
              QString::number(confirmadas));
}

INSTANCIAR_EM_CADA_BANCO(SenhaPainelDoisCaixas);

} // namespace arquivo_SenhaPainelDoisCaixasTest
