// The limit of the TEF exchanges' unbounded waits, read from the
// installation file ([TEF] EsperaMaximaResposta, in seconds).

#include <gtest/gtest.h>

#include "payment/EsperaTef.h"
#include "platform/fs/Pastas.h"
#include "platform/ui/Mensagem.h"

#include <QFile>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_EsperaTefTest {

namespace {

// A value the file holds that is not a whole number of seconds («2a» read
// the Windows way is 2) must not make the till give up a card payment
// after 2 seconds while the customer types the PIN: the wait keeps its
// default and the operator is told which key to mend.
TEST(LimiteDaEsperaTef, ValorDoArquivoLidoComoNumeroInteiro) {
    const struct {
        const char* linha;   // the line under [TEF]; null: no key
        qint64 ms;
        bool avisado;
    } casos[] = {
        {nullptr, 180000, false},
        {"EsperaMaximaResposta=", 180000, false},
        {"EsperaMaximaResposta= 45 ", 45000, false},
        {"EsperaMaximaResposta=+60", 60000, false},
        {"EsperaMaximaResposta=86400", 86400000, false},
        {"EsperaMaximaResposta=2a", 180000, true},
        {"EsperaMaximaResposta=1,5", 180000, true},
        {"EsperaMaximaResposta=0x10", 180000, true},
        {"EsperaMaximaResposta=0", 180000, true},
        {"EsperaMaximaResposta=-5", 180000, true},
        {"EsperaMaximaResposta=90000", 180000, true},
        {"EsperaMaximaResposta=99999999999", 180000, true},
    };
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    definirPastaInstalacao(pasta.path());
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.linha ? caso.linha : "sem a chave");
        QFile arquivo(pasta.filePath(QStringLiteral("Instalacao.ini")));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
        arquivo.write("[TEF]\r\n");
        if (caso.linha) arquivo.write(QByteArray(caso.linha) + "\r\n");
        arquivo.close();
        ui::RoteiroAtivo roteiro;
        TEsperaTefTela espera;
        EXPECT_EQ(espera.limiteRespostaMs(), caso.ms);
        ASSERT_EQ(roteiro.mostradas().size(), caso.avisado ? 1u : 0u);
        if (caso.avisado) {
            const QString texto = roteiro.mostradas()[0].texto;
            EXPECT_TRUE(texto.contains(QStringLiteral("[TEF] EsperaMaximaResposta"))) << texto.toStdString();
            EXPECT_TRUE(texto.contains(QStringLiteral("180 segundos"))) << texto.toStdString();
        }
    }
    definirPastaInstalacao(QString());
}

} // namespace

} // namespace arquivo_EsperaTefTest
