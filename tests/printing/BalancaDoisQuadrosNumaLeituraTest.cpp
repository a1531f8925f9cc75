// Two weight frames in one reading: a scale that sends on its own (or repeats
// its answer) while the product settles puts the older weight and the newer
// one in the same read. The newer one is the weight, with or without the STX
// that opens each frame. Through the pseudo-terminal scale.
#include "devices/NEGBalanca.h"
#include "devices/PdvBAL.h"
#include "tests/fixtures/EmuladorBalanca.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_BalancaDoisQuadrosNumaLeituraTest {

const QByteArray STX("\x02");
const QByteArray ETX("\x03");

TEST(BalancaDoisQuadrosNumaLeitura, OMaisNovoEOPeso) {
    EmuladorBalanca emulador;
    const struct {
        const char* marca;
        QByteArray resposta;
    } casos[] = {
        // Without STX: the frame ends with CR (with or without the unit) or ETX.
        {"TOLEDO", "0,800kg\r1,250kg\r"},
        {"TOLEDO", " 0.800 kg\r\n 1.250 kg\r\n"},
        {"TOLEDO", "00800" + ETX + "01250" + ETX},
        {"Toledo Prix", "0,800kg\r1,250kg\r"},
        {"TOLEDO", "\r1,250kg\r"},   // a blank frame before the weight
        // With STX each frame: already the last.
        {"TOLEDO", STX + "0,800kg\r" + STX + "1,250kg\r"},
        {"TOLEDO", STX + "00800" + ETX + STX + "01250" + ETX},
        // The other families read the last frame too.
        {"FILIZOLA", "00800\r01250\r"},
        {"FILIZOLA", STX + "00800" + ETX + STX + "01250" + ETX},
        {"URANO", "PESO: 0,800 kg\r\nPESO: 1,250 kg\r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.marca) + " «" + c.resposta.toStdString() + "»");
        TPdvBAL balanca;
        TNEGBalanca::configurarBalanca(balanca, QString::fromLatin1(c.marca), emulador.porta(),
                                       QStringLiteral("9600"));
        balanca.setArqLOG({});
        emulador.responderAoEnq({c.resposta});
        EXPECT_EQ(TNEGBalanca::lerPeso(balanca), QStringLiteral("1,250"));
    }
}

} // namespace arquivo_BalancaDoisQuadrosNumaLeituraTest
