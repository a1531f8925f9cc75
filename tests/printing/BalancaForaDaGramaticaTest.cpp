// A weight field out of the weight's grammar is no weight. The scale writes
// digits with at most one decimal separator (and a sign where the family
// shows one); anything else on the line (noise, a frame of another device, a
// field the scale garbled) must not be taken for a weight the operator
// confirms with Enter. It reads as a silent scale or a cut frame does: no
// weight (the Toledo 2090 its own "no frame", -9), never the number the
// decimal conversion would make of it ("1,5E3" is not 1500 kg).
#include "devices/NEGBalanca.h"
#include "devices/PdvBAL.h"
#include "tests/fixtures/EmuladorBalanca.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_BalancaForaDaGramaticaTest {

namespace balanca_fora_da_gramatica {

const QByteArray STX("\x02");
const QByteArray ETX("\x03");

// A Toledo 2090 weight frame between line breaks: STX, a byte, the status
// byte, a byte, the seven weight characters and blanks up to 16 bytes.
QByteArray quadro2090(const QByteArray& peso) {
    QByteArray q = STX + "Ax " + peso;
    return "\r\n" + q + QByteArray(16 - int(q.size()), ' ') + "\r\n";
}

TEST(BalancaForaDaGramatica, CampoQueNaoEPesoNaoViraPeso) {
    EmuladorBalanca emulador;
    const struct {
        const char* marca;   // a brand no family takes gives the generic protocol
        int posIni;
        int posFim;
        QByteArray resposta;   // what the scale answers to every ENQ
        const char* texto;     // the weight text the quantity dialog gets
    } casos[] = {
        // An exponent: the decimal conversion takes it, the scale never writes it.
        {"TOLEDO", 0, 0, STX + "1,5E3" + ETX, "0,000"},
        {"TOLEDO", 0, 0, STX + "1.5e-1" + ETX, "0,000"},
        {"Toledo Prix", 0, 0, STX + " 1.5E3kg\r", "0,000"},
        {"FILIZOLA", 0, 0, STX + "1,5E3" + ETX, "0,000"},
        {"FILIZOLA", 0, 0, STX + "1.2E+2" + ETX, "0,000"},
        {"FILIZOLA", 0, 0, STX + "0015E3000000" + ETX, "0,000"},   // long frame, grams in the first six
        {"URANO", 0, 0, "PESO: 1,5E3 kg\r\n", "0,000"},
        {"TOLEDO2090", 0, 0, quadro2090("1.25E+1"), "-9,000"},
        {"TOLEDO2180", 0, 0, QByteArray("`1.5E3 \r").repeated(5), "0,000"},
        {"GENERICA", 1, 8, " 1.5E3\r\n", "0,000"},
        // Other shapes out of the grammar.
        {"TOLEDO", 0, 0, STX + "1,2,5" + ETX, "0,000"},
        {"FILIZOLA", 0, 0, STX + "1 250" + ETX, "0,000"},
        {"TOLEDO", 0, 0, STX + "inf" + ETX, "0,000"},
        {"FILIZOLA", 0, 0, STX + "nan" + ETX, "0,000"},
        {"FILIZOLA", 0, 0, STX + "+-1,25" + ETX, "0,000"},
        {"TOLEDO2090", 0, 0, quadro2090("0x01250"), "-9,000"},
        // Inside the grammar, for contrast: read as always.
        {"TOLEDO", 0, 0, STX + "1,500" + ETX, "1,500"},
        {"FILIZOLA", 0, 0, STX + "001250000000" + ETX, "1,250"},
        {"URANO", 0, 0, "PESO: 1,500 kg\r\n", "1,500"},
        {"TOLEDO2180", 0, 0, QByteArray("`1.500 \r").repeated(5), "1,500"},
        {"GENERICA", 1, 8, " 1.500\r\n", "1,500"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.marca) + " " + TPdvBALClass::Traduzir(c.resposta).toStdString());
        TPdvBAL balanca;
        TNEGBalanca::configurarBalanca(balanca, QString::fromLatin1(c.marca), emulador.porta(), QStringLiteral("9600"));
        balanca.setArqLOG({});
        balanca.setPosIni(c.posIni);
        balanca.setPosFim(c.posFim);
        emulador.responderAoEnq({c.resposta});
        EXPECT_EQ(TNEGBalanca::lerPeso(balanca).toStdString(), c.texto);
    }
}

} // namespace balanca_fora_da_gramatica

} // namespace arquivo_BalancaForaDaGramaticaTest
