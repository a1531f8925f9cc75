// A scale behind an adapter (or a cable) that sends back what the till
// writes, and that takes its time to answer: the echoed request arrives at
// once, the weight a while later, well inside the reading's time-out. The
// echo alone is not the scale's answer, so the reading goes on waiting for
// the weight, and stays bounded when the scale never answers.
#include "devices/NEGBalanca.h"
#include "devices/PdvBAL.h"
#include "tests/fixtures/EmuladorBalanca.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_BalancaEcoComRespostaLentaTest {

namespace balanca_eco_resposta_lenta {

const QByteArray STX("\x02");
const QByteArray ETX("\x03");

// The scale answers this long after the request: more than the pause after
// the request and one quiet slice of the reading, well under its 2 s.
constexpr int ATRASO_DA_BALANCA_MS = 700;

QByteArray quadroToledo2090(const QByteArray& peso) {
    QByteArray q = STX + "Ax " + peso;
    return q + QByteArray(16 - q.size(), ' ');
}

TEST(BalancaEcoComRespostaLenta, OEcoNaoEncerraAEsperaPeloPeso) {
    const struct {
        const char* marca;
        int posIni;
        int posFim;
        bool eco;
        QByteArray resposta;   // "" : the scale stays silent
        const char* peso;
    } casos[] = {
        // Echo, then the weight late: every family reads the weight.
        {"TOLEDO", 0, 0, true, STX + "01250" + ETX, "1,250"},
        {"FILIZOLA", 0, 0, true, STX + "00735" + ETX, "0,735"},
        {"Toledo Prix", 0, 0, true, STX + " 0.755kg\r", "0,755"},
        {"URANO", 0, 0, true, "PESO: 1,250 kg\r\n", "1,250"},
        {"GENERICA", 2, 7, true, "+0012345\r\n", "12,345"},
        {"TOLEDO2090", 0, 0, true, "\r\n" + quadroToledo2090("0001250") + "\r\n", "1,250"},
        {"TOLEDO2180", 0, 0, true, "`001.50\r`001.50\r`001.50\r`001.50\r`001.50\r", "1,500"},
        // The same late scale without the echo, for contrast.
        {"TOLEDO", 0, 0, false, STX + "01250" + ETX, "1,250"},
        {"GENERICA", 2, 7, false, "+0012345\r\n", "12,345"},
        // Echo and a silent scale: no weight, and the wait ends.
        {"TOLEDO", 0, 0, true, "", "0,000"},
        {"URANO", 0, 0, true, "", "0,000"},
        {"GENERICA", 2, 7, true, "", "0,000"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.marca) + (c.eco ? " com eco " : " sem eco ") +
                     TPdvBALClass::Traduzir(c.resposta).toStdString());
        EmuladorBalanca emulador;
        emulador.ecoar(c.eco);
        emulador.atrasarRespostas(ATRASO_DA_BALANCA_MS);
        if (!c.resposta.isEmpty()) emulador.responderAoEnq({c.resposta});
        TPdvBAL balanca;
        TNEGBalanca::configurarBalanca(balanca, QString::fromLatin1(c.marca), emulador.porta(),
                                       QStringLiteral("9600"));
        balanca.setArqLOG({});
        balanca.setPosIni(c.posIni);
        balanca.setPosFim(c.posFim);
        QElapsedTimer relogio;
        relogio.start();
        EXPECT_EQ(TNEGBalanca::lerPeso(balanca).toStdString(), c.peso);
        // The reading's own bound (2 s, the generic scale one more second of
        // its last attempt): a loose ceiling that only a wait without end passes.
        EXPECT_LT(relogio.elapsed(), ESPERA_DO_PROGRAMA_MS / 4);
    }
}

} // namespace balanca_eco_resposta_lenta

} // namespace arquivo_BalancaEcoComRespostaLentaTest
