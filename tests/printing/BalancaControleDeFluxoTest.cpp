// XON and XOFF (11, 13) are never weight: the port runs without handshake,
// so a scale or adapter that pauses its sending puts them among the bytes of
// the answer, before, after or inside a frame.
#include "devices/NEGBalanca.h"
#include "devices/PdvBAL.h"
#include "tests/fixtures/EmuladorBalanca.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_BalancaControleDeFluxoTest {

namespace balanca_fluxo {

const QByteArray STX("\x02");
const QByteArray ETX("\x03");
const QByteArray XON("\x11");
const QByteArray XOFF("\x13");

TEST(BalancaControleDeFluxo, XonEXoffNaoSaoPeso) {
    EmuladorBalanca emulador;
    // A Toledo 2090 frame of 16 bytes (weight in grams).
    const QByteArray quadro2090 = STX + "Ax 0001250" + QByteArray(5, ' ');
    const struct {
        const char* marca;
        QByteArray resposta;
    } casos[] = {
        // 17 bytes on the line would be read as a frame in tens of grams: 12,500.
        {"TOLEDO2090", "\r\n" + quadro2090 + XON + "\r\n"},
        {"TOLEDO2090", "\r\n" + XOFF + quadro2090 + "\r\n"},
        {"FILIZOLA", STX + "012" + XOFF + XON + "50" + ETX},
        {"TOLEDO", STX + "01" + XOFF + XON + "250" + ETX},
        {"URANO", XOFF + "PESO: 1,2" + XON + "50 kg\r\n"},
        {"TOLEDO2180", QByteArray("`001.2" + XOFF + XON + "50\r").repeated(5)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.marca);
        TPdvBAL balanca;
        TNEGBalanca::configurarBalanca(balanca, QString::fromLatin1(c.marca), emulador.porta(),
                                       QStringLiteral("9600"));
        balanca.setArqLOG({});
        emulador.responderAoEnq({c.resposta});
        EXPECT_EQ(TNEGBalanca::lerPeso(balanca), QStringLiteral("1,250"));
    }
}

} // namespace balanca_fluxo

} // namespace arquivo_BalancaControleDeFluxoTest
