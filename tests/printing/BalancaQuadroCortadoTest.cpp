// A scale that stops in the middle of a frame (unplugged, switched off, the
// cable pulled): the frame begun with STX never gets its ETX or CR, and the
// reading ends at its time-out with half a weight on the line. Every frame
// of the named families ends with ETX or CR, so an open one is no weight:
// the reading gives none (the quantity dialog keeps its own quantity and
// says the scale did not answer) instead of the digits that came.
#include "devices/NEGBalanca.h"
#include "devices/PdvBAL.h"
#include "tests/fixtures/EmuladorBalanca.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_BalancaQuadroCortadoTest {

namespace balanca_quadro_cortado {

const QByteArray STX("\x02");
const QByteArray ETX("\x03");

TEST(BalancaQuadroCortado, QuadroSemFimNaoEPeso) {
    EmuladorBalanca emulador;
    const struct {
        const char* marca;
        QByteArray resposta;   // what came before the scale went silent
        const char* texto;     // the reading
    } casos[] = {
        // 1,250 kg cut after three or four characters.
        {"FILIZOLA", STX + "012", "0,000"},
        {"TOLEDO", STX + "01.2", "0,000"},
        {"Toledo Prix", STX + " 1.2", "0,000"},
        {"TOLEDO2090", "\r\n" + STX + "Ax 00012", "-9,000"},
        // An echoed request before the cut frame: still no weight.
        {"TOLEDO", "\x05" + STX + "01.2", "0,000"},
        // A whole frame before the cut one is the answer, as before.
        {"TOLEDO", STX + "01250" + ETX + STX + "01.2", "1,250"},
        {"FILIZOLA", STX + "01250" + ETX + STX + "0", "1,250"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.marca) + " " + TPdvBALClass::Traduzir(c.resposta).toStdString());
        TPdvBAL balanca;
        TNEGBalanca::configurarBalanca(balanca, QString::fromLatin1(c.marca), emulador.porta(), QStringLiteral("9600"));
        balanca.setArqLOG({});
        emulador.responderAoEnq({c.resposta});
        EXPECT_EQ(TNEGBalanca::lerPeso(balanca).toStdString(), c.texto);
    }
}

} // namespace balanca_quadro_cortado

} // namespace arquivo_BalancaQuadroCortadoTest
