// The turnstile's command files: the packet as the controller reads it, the
// file's name and folder, the rename over an earlier file, the failures; and
// the folder the login reads from the database.

#include <gtest/gtest.h>

#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "devices/CatracaHenry.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <thread>

#include <pugixml.hpp>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CatracaTest {

namespace {

QStringList arquivosDa(const QString& pasta) {
    return QDir(pasta).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// Comanda 57 gives 0000000057.xml, a data packet with the two string fields
// and one row of RowState 4.
TEST(Catraca, LiberacaoGravaOPacoteDaComanda) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    CatracaHenrry catraca;
    EXPECT_TRUE(catraca.liberarComanda(57, pasta.path() + QLatin1Char('/')));
    ASSERT_EQ(arquivosDa(pasta.path()), QStringList{QStringLiteral("0000000057.xml")});

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(QFile::encodeName(pasta.filePath(QStringLiteral("0000000057.xml"))).constData(),
                              pugi::parse_default | pugi::parse_declaration));
    const pugi::xml_node declaracao = doc.first_child();
    EXPECT_EQ(declaracao.type(), pugi::node_declaration);
    EXPECT_STREQ(declaracao.attribute("version").value(), "1.0");
    EXPECT_STREQ(declaracao.attribute("standalone").value(), "yes");
    const pugi::xml_node pacote = doc.child("DATAPACKET");
    EXPECT_STREQ(pacote.attribute("Version").value(), "2.0");
    const pugi::xml_node campos = pacote.child("METADATA").child("FIELDS");
    std::vector<std::string> definicoes;
    for (const pugi::xml_node campo : campos.children("FIELD"))
        definicoes.push_back(std::string(campo.attribute("attrname").value()) + "|" + campo.attribute("fieldtype").value() +
                             "|" + campo.attribute("WIDTH").value());
    EXPECT_EQ(definicoes, (std::vector<std::string>{"ID_COMANDA|string|20", "EVENTO|string|1"}));
    EXPECT_TRUE(pacote.child("METADATA").child("PARAMS"));
    const pugi::xml_node linha = pacote.child("ROWDATA").child("ROW");
    EXPECT_STREQ(linha.attribute("RowState").value(), "4");
    EXPECT_STREQ(linha.attribute("ID_COMANDA").value(), "0000000057");
    EXPECT_STREQ(linha.attribute("EVENTO").value(), "L");
    EXPECT_FALSE(linha.next_sibling("ROW"));
}

// The packet's text is the one the format fixes, element by element.
TEST(Catraca, TextoDoPacote) {
    EXPECT_EQ(CatracaHenrry::montarPacote(7, QLatin1Char('C')),
              QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                             "<FIELD attrname=\"ID_COMANDA\" fieldtype=\"string\" WIDTH=\"20\" /><FIELD "
                             "attrname=\"EVENTO\" fieldtype=\"string\" WIDTH=\"1\" /></FIELDS><PARAMS /></METADATA>"
                             "<ROWDATA><ROW RowState=\"4\" ID_COMANDA=\"0000000007\" EVENTO=\"C\" /></ROWDATA>"
                             "</DATAPACKET>"));
}

// The folder text with or without its final separator, a Windows folder
// under the root, a second command over the first; never a temporary file
// left behind.
TEST(Catraca, PastaENomeDoArquivo) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    qputenv("KELV100_RAIZ_WINDOWS", QFile::encodeName(raiz.path()));
    ASSERT_TRUE(QDir(raiz.path()).mkpath(QStringLiteral("C/Catraca")));
    ASSERT_TRUE(QDir(raiz.path()).mkpath(QStringLiteral("semBarra")));
    CatracaHenrry catraca;

    catraca.liberarComanda(123, QStringLiteral("C:\\Catraca\\"));
    EXPECT_EQ(arquivosDa(raiz.filePath(QStringLiteral("C/Catraca"))), QStringList{QStringLiteral("0000000123.xml")});
    EXPECT_EQ(CatracaHenrry::caminhoDoArquivo(123, QStringLiteral("C:\\Catraca")),
              raiz.filePath(QStringLiteral("C/Catraca/0000000123.xml")));

    const QString semBarra = raiz.filePath(QStringLiteral("semBarra"));
    catraca.liberarComanda(5, semBarra);
    catraca.bloquearComanda(5, semBarra);
    EXPECT_EQ(arquivosDa(semBarra), QStringList{QStringLiteral("0000000005.xml")});
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(QFile::encodeName(semBarra + QStringLiteral("/0000000005.xml")).constData()));
    EXPECT_STREQ(doc.child("DATAPACKET").child("ROWDATA").child("ROW").attribute("EVENTO").value(), "C");
    qunsetenv("KELV100_RAIZ_WINDOWS");
}

// A folder that cannot hold the file: the failure goes to the caller, with
// nothing left in the way.
TEST(Catraca, PastaInexistenteFalha) {
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    CatracaHenrry catraca;
    EXPECT_THROW(catraca.liberarComanda(57, raiz.filePath(QStringLiteral("naoExiste/"))), Excecao);
    QFile arquivo(raiz.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    EXPECT_THROW(catraca.liberarComanda(57, arquivo.fileName()), Excecao);
    EXPECT_EQ(arquivosDa(raiz.path()), QStringList{QStringLiteral("arquivo")});
}

// Two tills releasing the same comanda at once (one closing its sale, the
// other the "Desbloquear Comanda" of the menu), while the controller reads
// the folder: each till's command is written whole and told as written, the
// controller never finds half a packet, and no temporary file stays.
TEST(Catraca, DoisCaixasNaMesmaComandaGravamCadaUmSeuPacoteInteiro) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString destino = pasta.filePath(QStringLiteral("0000000013.xml"));
    std::atomic<bool> gravando{true};
    QStringList falhas;
    std::mutex trava;
    auto caixa = [&](QChar evento) {
        CatracaHenrry catraca;
        for (int i = 0; i < 300; ++i) {
            try {
                if (evento == QLatin1Char('L'))
                    catraca.liberarComanda(13, pasta.path());
                else
                    catraca.bloquearComanda(13, pasta.path());
            } catch (const std::exception& e) {
                const std::lock_guard<std::mutex> g(trava);
                falhas << QString(evento) + QStringLiteral(": ") + QString::fromUtf8(e.what());
            }
        }
    };
    QList<QByteArray> lidosPelaCatraca;
    std::thread controlador([&] {
        while (gravando) {
            QFile f(destino);
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QByteArray lido = f.readAll();
            pugi::xml_document pacote;
            const std::string evento =
                pacote.load_buffer(lido.constData(), static_cast<size_t>(lido.size()))
                    ? pacote.child("DATAPACKET").child("ROWDATA").child("ROW").attribute("EVENTO").value()
                    : "";
            if (evento != "L" && evento != "C") lidosPelaCatraca << lido;
        }
    });
    std::thread caixa1(caixa, QLatin1Char('L'));
    std::thread caixa2(caixa, QLatin1Char('C'));
    caixa1.join();
    caixa2.join();
    gravando = false;
    controlador.join();
    EXPECT_EQ(falhas.mid(0, 3), QStringList()) << falhas.size() << " falhas";
    EXPECT_EQ(lidosPelaCatraca.mid(0, 3), QList<QByteArray>()) << lidosPelaCatraca.size() << " leituras partidas";
    EXPECT_EQ(arquivosDa(pasta.path()), QStringList{QStringLiteral("0000000013.xml")});
}

class CaminhoCatraca : public TesteEmBanco {};

// The login's folder: the column of the settings row, empty for a null.
TEST_P(CaminhoCatraca, LidoDaConfiguracao) {
    TNEGCatracaHenry neg(conexao());
    EXPECT_EQ(neg.getCaminhoXML(), QString());
    conexao().executar(QStringLiteral("insert into Configuracao (cdConfiguracao) values (1)"));
    EXPECT_EQ(neg.getCaminhoXML(), QString());
    conexao().executar(QStringLiteral("update Configuracao set dsCaminhoCatraca = 'C:\\Catraca\\'"));
    EXPECT_EQ(neg.getCaminhoXML(), QStringLiteral("C:\\Catraca\\"));
}

INSTANCIAR_EM_CADA_BANCO(CaminhoCatraca);

} // namespace arquivo_CatracaTest
