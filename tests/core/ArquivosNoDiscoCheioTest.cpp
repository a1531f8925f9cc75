// Every file the program keeps by replacing it whole (the INI files, the
// file of a write in doubt, the sale's mirror, an archived correction letter,
// a TEF exchange file), written
// again on a full disk: the write is told as failed and the file keeps what
// it had, never a short or empty file in its place.

#include <gtest/gtest.h>

#include "core/EscritaEmDuvida.h"
#include "fiscal/CartaArquivada.h"
#include "payment/TefArquivos.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/ini/ArquivoIni.h"
#include "sale/store/EspelhoVenda.h"
#include "tests/fixtures/DiscoCheio.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ArquivosNoDiscoCheioTest {

TEST(ArquivosNoDiscoCheio, ArquivoSubstituidoInteiroOuNada) {
    const struct {
        const char* nome;
        // Writes the new content; whether it said it was written.
        std::function<bool(const QString& caminho)> gravar;
    } casos[] = {
        {"Quorvel.ini",
         [](const QString& c) {
             ArquivoIni ini(c);
             ini.carregar();
             ini.gravar(QStringLiteral("CAIXA"), QStringLiteral("numero"), QStringLiteral("05"));
             ini.salvar();
             return true;
         }},
        {"CaixaEmDuvida.txt",
         [](const QString& c) {
             TEscritaPendente p;
             p.dados.insert(QStringLiteral("valor"), QStringLiteral("30,0000"));
             return guardarPendencia(c, p);
         }},
        {"Itens.txt",
         [](const QString& c) {
             gravarLinhasSubstituindo(c, {QStringLiteral("1|7891234567895|ARROZ"), QStringLiteral("2|789|FEIJAO")});
             return true;
         }},
        {"CC-e 123.xml",
         [](const QString& c) {
             db::Conexao semBanco(QStringLiteral("DiscoCheio"));
             return arquivarCarta(semBanco, c, QByteArrayLiteral("<procEventoNFe versao=\"1.00\"/>"));
         }},
        {"IntPos.001",
         [](const QString& c) {
             tef::gravar(c, {QStringLiteral("000-000 = CRT"), QStringLiteral("999-999 = 0")});
             return true;
         }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QString::fromLatin1(caso.nome));
        const QByteArray antes = "[CAIXA]\r\nimpressora=ELGINI9\r\n; o que ja estava guardado\r\n";
        {
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(antes), antes.size());
        }
        bool gravado = false;
        QString erro;
        {
            DiscoCheio cheio;
            try {
                gravado = caso.gravar(caminho);
            } catch (const Excecao& e) {
                erro = e.mensagem();
            }
        }
        EXPECT_FALSE(gravado) << "told as written on a full disk";
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), antes) << erro.toStdString();
    }
}

} // namespace arquivo_ArquivosNoDiscoCheioTest
