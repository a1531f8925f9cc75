// NFCe.ini's request time limit that is no whole number: the resend runs
// unattended, so the default is kept, and the program's log names the file,
// the key and the value that was not taken, never the certificate's or the
// proxy's password.
#include "core/Embaralhador.h"
#include "fiscal/ConfiguracaoNFCe.h"
#include "tests/fixtures/LogDoPrograma.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace arquivo_TempoLimiteDoNFCeIniNoLogTest {

// Every case rewrites the same file and reads it with the log captured, then checks the limit
// obtained, what was logged, and that no password appears there.
TEST(ConfiguracaoNFCe, TempoLimiteQueNaoEhNumeroDitoNoLogSemASenha) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString caminho = pasta.filePath(QStringLiteral("NFCe.ini"));
    const QString senhaDoCertificado = QStringLiteral("SenhaDoCertificado77");
    // The file holds the password scrambled, the form the reader undoes. This stored form is kept
    // so that the log can be searched for it too.
    const QByteArray senhaGuardada = embaralharTexto(QStringLiteral("C"), senhaDoCertificado).toLatin1();
    const QString senhaDoProxy = QStringLiteral("SenhaDoProxy55");
    const struct {
        const char* valor;
        // Seconds in the file become milliseconds: 45 gives 45000. An empty value gives the
        // default and 600 is held at 300000, both without a log entry, while 99999999999 counts as
        // no number and is logged.
        int ms;
        bool registrado;
    } casos[] = {
        {"1,5", 30000, true}, {"2a", 30000, true},  {"0x10", 30000, true}, {"3O", 30000, true},
        {"dez", 30000, true}, {"99999999999", 30000, true},
        {"45", 45000, false}, {" 45 ", 45000, false}, {"", 30000, false},  {"600", 300000, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.valor);
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Certificado]\r\nArquivo=cert.pfx\r\nSenha=" + senhaGuardada + "\r\nTempoLimite=" + caso.valor +
                "\r\n");
        f.close();

        nfe::ConfiguracaoEnvio c;
        {
            // The log object lives only during the read, and its text is fetched afterwards, so
            // the configuration is declared outside these braces.
            LogDoPrograma log;
            c = lerConfiguracaoNFCe(caminho, pasta.path(), QStringLiteral("proxy.loja:3128"),
                                    QStringLiteral("usuario"), senhaDoProxy);
        }
        EXPECT_EQ(c.tempoLimiteMs, caso.ms);
        const QString texto = LogDoPrograma::texto();
        if (caso.registrado) {
            EXPECT_TRUE(texto.contains(QStringLiteral("NFCe.ini"))) << texto.toStdString();
            EXPECT_TRUE(texto.contains(QStringLiteral("[Certificado] TempoLimite"))) << texto.toStdString();
            EXPECT_TRUE(texto.contains(QStringLiteral("\"%1\"").arg(QString::fromLatin1(caso.valor))))
                << texto.toStdString();
            EXPECT_TRUE(texto.contains(QStringLiteral("padrão, 30"))) << texto.toStdString();
        } else {
            EXPECT_TRUE(texto.isEmpty()) << texto.toStdString();
        }
        EXPECT_FALSE(texto.contains(QString::fromLatin1(senhaGuardada))) << texto.toStdString();
        // Proves the password was really read and unscrambled, so its absence from the log means
        // something.
        EXPECT_EQ(c.senhaPkcs12, senhaDoCertificado);
        EXPECT_FALSE(texto.contains(senhaDoCertificado)) << texto.toStdString();
        EXPECT_FALSE(texto.contains(senhaDoProxy)) << texto.toStdString();
    }
}

}  // namespace arquivo_TempoLimiteDoNFCeIniNoLogTest
