// A scale that answered a request too late: its reply is still on the line
// when the next weight is asked (it comes after the input was purged for the
// new request), right before the reply to the new request.
#include "devices/NEGBalanca.h"
#include "devices/PdvBAL.h"
#include "tests/fixtures/EmuladorBalanca.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_BalancaRespostaAtrasadaTest {

namespace balanca_atrasada {

const QByteArray STX("\x02");
const QByteArray ETX("\x03");

struct CasoAtrasada {
    const char* marca;
    int posIni;
    int posFim;
    QByteArray atrasada;   // the reply to the request that timed out (1,250 kg)
    QByteArray atual;      // the reply to the new request (1,300 kg)
};


TEST(BalancaRespostaAtrasada, RespostaDoPedidoAnteriorNaoValeComoPeso) {
    EmuladorBalanca emulador;
    const CasoAtrasada casos[] = {
        {"FILIZOLA", 0, 0, STX + "01250" + ETX, STX + "01300" + ETX},
        {"TOLEDO", 0, 0, STX + "01250" + ETX, STX + "01300" + ETX},
        {"Toledo Prix", 0, 0, STX + " 1.250kg\r", STX + " 1.300kg\r"},
        {"URANO", 0, 0, "PESO: 1,250 kg\r\n", "PESO: 1,300 kg\r\n"},
        {"GENERICA", 1, 7, "  1,250\r\n", "  1,300\r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.marca);
        TPdvBAL balanca;
        TNEGBalanca::configurarBalanca(balanca, QString::fromLatin1(c.marca), emulador.porta(),
                                       QStringLiteral("9600"));
        balanca.setArqLOG({});
        balanca.setPosIni(c.posIni);
        balanca.setPosFim(c.posFim);
        // The first request gets nothing in time; its reply comes with the
        // reply to the second.
        emulador.responderAoEnq({QByteArray(), c.atrasada + c.atual});
        EXPECT_EQ(TNEGBalanca::lerPeso(balanca), QStringLiteral("0,000"));
        EXPECT_EQ(TNEGBalanca::lerPeso(balanca), QStringLiteral("1,300"));
    }
}

} // namespace balanca_atrasada

} // namespace arquivo_BalancaRespostaAtrasadaTest
