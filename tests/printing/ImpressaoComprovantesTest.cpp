/*
 * Checks the receipt printing class against exact strings, down to spaces and line ends, since the
 * printers receive them as they are. The fixture base supplies the company data, the object under
 * test and the lists where waits and commands are recorded in place of being carried out. Vendor
 * library calls are answered and logged by a VendorComprovante, and message boxes by a
 * RoteiroAtivo, so both must be alive before the call they watch. The last two tests build an
 * object of their own, which starts real processes.
 */
#include <gtest/gtest.h>

#include "platform/Excecao.h"
#include "tests/fixtures/EsperaDoPrograma.h"
#include "tests/printing/ComprovanteTeste.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ImpressaoComprovantesTest {

// The printer-model ladder: the company document mask, the two receipt
// headers per model, the Daruma status and result boxes, and the text-file
// printing with its command.

namespace {

// Joins the test life cycle to the shared receipt data, so every TEST_F below starts from a fresh
// company, folder and set of records.
class ImpressaoComprovantes : public ::testing::Test, public ComprovanteBase {};

// The separator that closes the Daruma, Epson and plain-text headers, with no line break after it.
// The Elgin header ends in a tag instead.
const QString D48(48, QLatin1Char('-'));

}  // namespace

// The length alone picks the mask: 14 characters give a CNPJ, anything else is cut as a CPF in
// pieces of 3, 3, 3 and 2. With «12345» the pieces are 123, 45 and two empty ones, and the
// punctuation is still written: «123.45.-».
TEST(MascaraDocumento, CnpjSomenteCom14CaracteresOuCpf) {
    const struct {
        const char* documento;
        const char* mostrado;
    } casos[] = {
        {"12345678000195", "12.345.678/0001-95"},
        {"12345678909", "123.456.789-09"},
        {"1234567800019", "123.456.780-00"},   // 13 digits: the first eleven as a CPF
        {"12345", "123.45.-"},                  // shorter: shorter pieces
        {"", "..-"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(mascararDocumentoEmitente(QString::fromLatin1(c.documento)), QString::fromLatin1(c.mostrado))
            << c.documento;
}

TEST_F(ImpressaoComprovantes, CabecalhoPorModelo) {
    const QString daruma = QStringLiteral(
        "<b><ce>KELV COMERCIO DE ALIMENTOS LTDA</ce></b><l></l><ce>CNPJ-12.345.678/0001-95</ce><l></l>"
        "<ce>I.E-0321456     Insc. Municipal: 998877</ce><l></l><ce>Rua da Aurora, 120, Boa Vista</ce><l></l>"
        "<ce>Recife,-PE Fone: 8134561234</ce><l></l>") + D48;
    const QString elgin = QStringLiteral(
        "<N><ce>KELV COMERCIO DE ALIMENTOS LTDA</ce></N>\n<ce>CNPJ-12.345.678/0001-95</ce>\n"
        "<ce>I.E-0321456     Insc. Municipal: 998877</ce>\n<ce>Rua da Aurora, 120, Boa Vista</ce>\n"
        "<ce>Recife,-PE Fone: 8134561234</ce>\n</linha_simples>\n");
    // The indents centre the lines in 48 columns, rounding down: the CNPJ line has 23 characters,
    // so (48 - 23) / 2 gives 12 spaces. The name is left out because the Bematech model prints it
    // separately; the empty model puts it in front of this same block.
    const QString linhas = QStringLiteral(
        "            CNPJ-12.345.678/0001-95\n"
        "    I.E-0321456     Insc. Municipal: 998877\n"
        "         Rua da Aurora, 120, Boa Vista\n"
        "          Recife,-PE Fone: 8134561234\n") + D48;
    // DARUMA is the EPSON header with one prefix, and SPOOLER shares the ELGINI9 one. The last two
    // models get an empty header.
    const struct {
        const char* modelo;
        QString cabecalho;
    } casos[] = {
        {"DARUMA", QStringLiteral("<sn>1</sn>") + daruma},
        {"EPSON", daruma},
        {"ELGINI9", elgin},
        {"SPOOLER", elgin},
        {"BEMATECH", linhas},
        {"", QStringLiteral("        KELV COMERCIO DE ALIMENTOS LTDA\n") + linhas},
        {"ELGINVOX", QString()},
        {"ECFDARUMA", QString()},
    };
    for (const auto& c : casos) {
        // A new recorder each round, so that the calls of one model are not counted for the next.
        VendorComprovante vendor;
        principal.modeloImpressora = QString::fromLatin1(c.modelo);
        // Building the header is not free of side effects: for BEMATECH the name goes to the
        // printer during this call, so calling it twice would print the name twice.
        EXPECT_EQ(imp.montarCabecalhoComprovante(), c.cabecalho) << c.modelo;
        // Only the Bematech header prints at once: the name, in bold.
        if (principal.modeloImpressora == QLatin1String("BEMATECH"))
            EXPECT_EQ(vendor.chamadas(), QStringList{QStringLiteral(
                                             "FormataTX(        KELV COMERCIO DE ALIMENTOS LTDA\n\r, 2, 0, 0, 0, 1)")});
        else
            EXPECT_TRUE(vendor.chamadas().isEmpty()) << c.modelo;
    }
}

TEST_F(ImpressaoComprovantes, Cabecalho40ColunasIgualParaTodoModeloECidadeSemVirgula) {
    // Here the width is 40, so the 31-character name gets (40 - 31) / 2 = 4 spaces. The address
    // starts at the margin, and the city has no comma before the state, unlike in the header per
    // model.
    const QString esperado = QStringLiteral(
        "    KELV COMERCIO DE ALIMENTOS LTDA\n"
        "        CNPJ-12.345.678/0001-95\n"
        "I.E-0321456     Insc. Municipal: 998877\n"
        "Rua da Aurora, 120, Boa Vista\n"
        "      Recife-PE Fone: 8134561234\n");
    for (const char* modelo : {"", "ELGINI9", "DARUMA"}) {
        principal.modeloImpressora = QString::fromLatin1(modelo);
        EXPECT_EQ(imp.montarCabecalho40Colunas(), esperado) << modelo;
    }
    // A CPF issuer.
    principal.CNPJ_Emitente = QStringLiteral("12345678909");
    EXPECT_TRUE(imp.montarCabecalho40Colunas().contains(QStringLiteral("CNPJ-123.456.789-09\n")));
}

TEST_F(ImpressaoComprovantes, StatusDaDaruma) {
    // Only 1 means ready, and it shows no message. The known codes are informative; a code outside
    // the table, such as -3, falls to the error icon and a text without the number.
    const struct {
        int status;
        bool pronta;
        const char* mensagem;
        ui::Icone icone;
    } casos[] = {
        {1, true, nullptr, ui::Icone::Nenhum},
        {0, false, "[0] - Impressora desligada", ui::Icone::Informacao},
        {-27, false, "[-27] - Erro generico", ui::Icone::Informacao},
        {-50, false, "[-50] - Impressora OFFLINE", ui::Icone::Informacao},
        {-51, false, "[-51] - Impressora sem papel!", ui::Icone::Informacao},
        {-52, false, "[-52] - Impressora inicializando", ui::Icone::Informacao},
        {-3, false, "Retorno não esperado", ui::Icone::Erro},
    };
    principal.modeloImpressora = QStringLiteral("DARUMA");
    for (const auto& c : casos) {
        VendorComprovante vendor;
        // Scripts what the vendor function returns, so no printer is needed. It must be set before
        // the status is asked for.
        vendor.registro.respostas[QStringLiteral("rStatusImpressora_DUAL_DarumaFramework")] = c.status;
        ui::RoteiroAtivo roteiro;
        EXPECT_EQ(imp.verificarStatusImpressoraDaruma(), c.pronta) << c.status;
        if (!c.mensagem) {
            EXPECT_TRUE(roteiro.mostradas().empty());
            continue;
        }
        ASSERT_EQ(roteiro.mostradas().size(), 1u) << c.status;
        EXPECT_EQ(roteiro.mostradas()[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Impressora Daruma"));
        EXPECT_EQ(roteiro.mostradas()[0].icone, c.icone);
    }
    // Any other model calls nothing and answers false.
    VendorComprovante vendor;
    principal.modeloImpressora = QStringLiteral("EPSON");
    EXPECT_FALSE(imp.verificarStatusImpressoraDaruma());
    EXPECT_TRUE(vendor.chamadas().isEmpty());
}

TEST(RetornoDaruma, MensagensDoResultado) {
    // These codes come from printing a file, and their meanings differ from the status ones,
    // though 0 is the same in both. No fixture is needed, as the function is static and takes the
    // code itself.
    const struct {
        int resultado;
        const char* mensagem;
        ui::Icone icone;
    } casos[] = {
        {0, "[0] - Impressora desligada", ui::Icone::Informacao},
        {-1, "[-1] - Arquivo de formato inválido", ui::Icone::Informacao},
        {-2, "[-2] - Arquivo Corrompido/ Erro de Estrutura", ui::Icone::Informacao},
        {-8, "[-8] - Não foi possível localizar o arquivo", ui::Icone::Informacao},
        {-11, "[-11] - Impressora matricial, não permite esta impressão", ui::Icone::Informacao},
        {-5, "Retorno não esperado", ui::Icone::Erro},
    };
    for (const auto& c : casos) {
        ui::RoteiroAtivo roteiro;
        TImpressaoComprovantes::mostrarRetornoDaruma(c.resultado);
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(roteiro.mostradas()[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Impressora Daruma"));
        EXPECT_EQ(roteiro.mostradas()[0].icone, c.icone);
    }
    ui::RoteiroAtivo roteiro;
    // The success code shows nothing, so the caller can pass on any result without testing it
    // first.
    TImpressaoComprovantes::mostrarRetornoDaruma(1);
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_F(ImpressaoComprovantes, ArquivoTextoRecriadoEmAnsiEComandoComOCaminho) {
    // The text has no line break at its end and one is added in the file. Accented letters become
    // single bytes, ç as E7 and ã as E3, not the two bytes each would take in UTF-8.
    imp.imprimirArquivoTexto(QStringLiteral("Ação\r\nlinha 2"), 3000);
    EXPECT_EQ(esperas, QList<int>{3000});
    const QByteArray esperado = QByteArray("A\xe7\xe3o\r\nlinha 2\r\n");
    EXPECT_EQ(X(lerTexto()), X(esperado));
    // The size must be right before the next check. Even so, value(0) yields an empty array rather
    // than failing if the list is empty.
    ASSERT_EQ(comandos, QStringList{comandoEsperado()});
    EXPECT_EQ(X(textosNoComando.value(0)), X(esperado));   // written and closed before the command starts
}

TEST_F(ImpressaoComprovantes, TextoAusenteFalhaSemImprimir) {
    // The text file has to exist beforehand: it is rewritten, never created. When it is missing
    // the print fails before any command is started, and no file is left behind.
    QFile::remove(pasta.filePath(QStringLiteral("Texto.txt")));
    EXPECT_THROW(imp.imprimirArquivoTexto(QStringLiteral("x")), Excecao);
    EXPECT_TRUE(comandos.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("Texto.txt"))));
}

TEST_F(ImpressaoComprovantes, TextoAchadoSemDiferencaDeMaiusculas) {
    // The file is rewritten under the name it already has. Had a second file been created as
    // Texto.txt, this one would still hold its old content.
    QFile::rename(pasta.filePath(QStringLiteral("Texto.txt")), pasta.filePath(QStringLiteral("TEXTO.TXT")));
    imp.imprimirArquivoTexto(QStringLiteral("x"));
    QFile f(pasta.filePath(QStringLiteral("TEXTO.TXT")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("x\r\n"));
}

// A print command that cannot run fails the print like any other failure
// (the caller reports it); Texto.txt is written all the same.
TEST_F(ImpressaoComprovantes, ComandoQueNaoRodaEFalhaDeImpressao) {
    struct Caso {
        const char* nome;
        const char* arquivo;        // written in the folder (nullptr: none)
        QFile::Permissions permissoes;
        const char* mensagem;
    };
    const QFile::Permissions rw = QFile::ReadOwner | QFile::WriteOwner;
    // Three ways for a start to fail: no file, a valid script without execute permission, and an
    // executable file whose content the system cannot load. The first has a message of its own.
    const Caso casos[] = {
        {"ausente", nullptr, rw, "não existe"},
        {"sem permissão de execução", "#!/bin/sh\nexit 0\n", rw, "não pôde ser executado"},
        {"não é um programa", "isto não é um programa", rw | QFile::ExeOwner, "não pôde ser executado"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The real starter: a process that cannot start says so.
        TImpressaoComprovantes real(principal, turno, impressora);
        real.pastaTexto = pasta.path();
        // The subtraction gives the index of the case, 0 to 2, so each round has its own script
        // name. It works because caso is a reference into the array; a copy would have an
        // unrelated address.
        const QString comando = pasta.filePath(QStringLiteral("cmd_%1.sh").arg(&caso - casos));
        if (caso.arquivo) {
            escrever(QFileInfo(comando).fileName(), caso.arquivo);
            QFile::setPermissions(comando, caso.permissoes);
        }
        real.comandoImpressao = comando;
        ui::RoteiroAtivo roteiro;
        // A plain EXPECT_THROW would not let the message be examined. It must name both the reason
        // and the command, so that whoever reports it can say which command failed.
        try {
            real.imprimirArquivoTexto(QStringLiteral("x"));
            ADD_FAILURE() << "a impressão não falhou";
        } catch (const Excecao& e) {
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(caso.mensagem))) << e.mensagem().toStdString();
            EXPECT_TRUE(e.mensagem().contains(comando)) << e.mensagem().toStdString();
        }
        // The exception is the whole report: the class shows no box itself, otherwise the user
        // would be told twice.
        EXPECT_TRUE(roteiro.mostradas().empty());
        EXPECT_EQ(lerTexto(), QByteArray("x\r\n"));
    }
}

TEST_F(ImpressaoComprovantes, ComandoDeVerdadeRecebeOCaminhoDoTexto) {
    // The default starter: a real process, not awaited.
    TImpressaoComprovantes real(principal, turno, impressora);
    real.pastaTexto = pasta.path();
    const QString script = pasta.filePath(QStringLiteral("imprime.sh"));
    // The script writes to args.tmp and then renames it, so args.txt appears complete and the
    // waiting loop cannot read half of it. A bar follows every argument and then the working
    // folder, so an extra argument or a path split at a space would show up as one more piece.
    escrever(QStringLiteral("imprime.sh"), "#!/bin/sh\nprintf '%s|' \"$@\" \"$(pwd)\" > \"$(dirname \"$0\")/args.tmp\"\n"
                                           "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    real.comandoImpressao = script;
    real.imprimirArquivoTexto(QStringLiteral("x"));
    const QString saida = pasta.filePath(QStringLiteral("args.txt"));
    // The command is not awaited, so its result is polled for with a time limit. If the time runs
    // out, opening the file below fails the test.
    QElapsedTimer relogio;
    relogio.start();
    while (!QFileInfo::exists(saida) && relogio.elapsed() < ESPERA_DO_PROGRAMA_MS) QTest::qWait(20);
    QFile f(saida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The command receives the full path of the text as its single argument and runs in the text
    // folder. That folder is compared in canonical form, since pwd can report it with symbolic
    // links resolved.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              pasta.filePath(QStringLiteral("Texto.txt")) + QLatin1Char('|') + QDir(pasta.path()).canonicalPath() +
                  QLatin1Char('|'));
}

} // namespace arquivo_ImpressaoComprovantesTest
