// The weight text of a scale that answers with more decimals than the
// quantity field shows (three): the text is rounded on the decimal the scale
// wrote, halves away from zero on both signs, never on the binary double
// nearest to it (1,2345 kg is 1,235 kg, where the double 1.23449999… gave
// 1,234 and the weighed item was priced on one gram less).
#include "devices/NEGBalanca.h"
#include "devices/PdvBAL.h"
#include "tests/fixtures/EmuladorBalanca.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_BalancaEmpatesTest {

namespace balanca_empates {

const QByteArray STX("\x02");
const QByteArray ETX("\x03");

// A Toledo 2090 weight frame between line breaks: STX, a byte, the status
// byte, a byte, the seven weight characters and blanks up to 16 bytes.
QByteArray quadro2090(char status, const QByteArray& peso) {
    QByteArray q = STX + "A" + QByteArray(1, status) + " " + peso;
    return "\r\n" + q + QByteArray(16 - int(q.size()), ' ') + "\r\n";
}

struct CasoEmpate {
    const char* marca;   // a brand no family takes gives the generic protocol
    int posIni;
    int posFim;
    QByteArray resposta;   // what the scale answers to every ENQ
    const char* texto;     // the weight text the quantity dialog gets
};


TEST(BalancaEmpates, PesoComMaisCasasArredondaNoDecimalEscrito) {
    EmuladorBalanca emulador;
    const CasoEmpate casos[] = {
        {"Toledo Prix", 0, 0, STX + " 1.2345kg\r", "1,235"},
        {"TOLEDO", 0, 0, STX + "1.2345" + ETX, "1,235"},
        {"FILIZOLA", 0, 0, STX + "1,0005" + ETX, "1,001"},
        {"FILIZOLA", 0, 0, STX + "-1,0005" + ETX, "-1,001"},
        {"URANO", 0, 0, "PESO: 0,0045 kg\r\n", "0,005"},
        {"TOLEDO2090", 0, 0, quadro2090('x', "12.3455"), "12,346"},
        {"TOLEDO2090", 0, 0, quadro2090('R', "01.2345"), "-1,235"},
        {"TOLEDO2180", 0, 0, QByteArray("`1.0045\r").repeated(5), "1,005"},
        {"GENERICA", 1, 8, " -1.2345\r\n", "-1,235"},
        // Not a tie: the digits after the third decide as written.
        {"FILIZOLA", 0, 0, STX + "1,2344" + ETX, "1,234"},
        {"Toledo Prix", 0, 0, STX + " 2.0005kg\r", "2,001"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QString::fromLatin1(c.marca + QByteArray(" ") + c.resposta).toStdString());
        TPdvBAL balanca;
        TNEGBalanca::configurarBalanca(balanca, QString::fromLatin1(c.marca), emulador.porta(),
                                       QStringLiteral("9600"));
        balanca.setArqLOG({});
        balanca.setPosIni(c.posIni);
        balanca.setPosFim(c.posFim);
        emulador.responderAoEnq({c.resposta});
        EXPECT_EQ(TNEGBalanca::lerPeso(balanca), QString::fromLatin1(c.texto));
    }
}

} // namespace balanca_empates

} // namespace arquivo_BalancaEmpatesTest
