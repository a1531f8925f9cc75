// The Toledo 2090 tells a negative weight by its status byte ('r'); its
// weight field holds digits only. A sign inside the field is out of the
// frame's grammar (noise, another device's frame): it is no weight, as any
// other field the frame does not hold ("-9,000", no frame). Before, the
// status negated the signed field: "-01250" under 'r' came out as a weight
// of 1,250 kg the operator would confirm with Enter.
#include "devices/NEGBalanca.h"
#include "devices/PdvBAL.h"
#include "tests/fixtures/EmuladorBalanca.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace arquivo_Balanca2090SinalNoCampoTest {

// A 2090 weight frame between line breaks: STX, a byte, the status byte, a
// byte, the seven weight characters and blanks up to 16 bytes.
QByteArray quadro(char status, const QByteArray& peso) {
    QByteArray q = QByteArray("\x02" "A") + status + ' ' + peso;
    return "\r\n" + q + QByteArray(16 - int(q.size()), ' ') + "\r\n";
}

TEST(Balanca2090SinalNoCampo, OSinalEDoStatusNaoDoCampo) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString anterior = QDir::currentPath();
    QDir::setCurrent(pasta.path());
    EmuladorBalanca emulador;
    const struct {
        char status;
        QByteArray campo;
        const char* texto;   // what the quantity dialog gets
    } casos[] = {
        {'r', "-01250", "-9,000"},   // was 1,250: a negative weight read as positive
        {'R', "-1,250", "-9,000"},
        {'x', "-01250", "-9,000"},
        {'x', "+01250", "-9,000"},
        {'r', "+01250", "-9,000"},
        // In the grammar, for contrast.
        {'x', "001250", "1,250"},
        {'r', "001250", "-1,250"},   // negative by the status, as always
        {'x', "1,250", "1,250"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(1, c.status) + " " + c.campo.toStdString());
        TPdvBAL balanca;
        TNEGBalanca::configurarBalanca(balanca, QStringLiteral("TOLEDO2090"), emulador.porta(), QStringLiteral("9600"));
        balanca.setArqLOG({});
        emulador.responderAoEnq({quadro(c.status, c.campo)});
        EXPECT_EQ(TNEGBalanca::lerPeso(balanca).toStdString(), c.texto);
    }
    QDir::setCurrent(anterior);
}

} // namespace arquivo_Balanca2090SinalNoCampoTest
