#include <gtest/gtest.h>

#include "platform/Excecao.h"
#include "platform/ini/ArquivoIni.h"
#include "tests/fixtures/LogDoPrograma.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ArquivoIniTest {

namespace {

class ArquivoIniTest : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    QString caminho = pasta.filePath(QStringLiteral("Teste.ini"));

    void escrever(const QByteArray& bytes) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray conteudo() {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
    }
};

// A file as people and older programs leave them: comments, blanks around
// "=", blank lines, a key-less line, CRLF.
const QByteArray kArquivoCrlf =
    "; Configuracao do caixa\r\n"
    "\r\n"
    "[Geral]\r\n"
    "Caixa = 001\r\n"
    "  Impressora=COM1   \r\n"
    "linha sem igual\r\n"
    "\r\n"
    "; banco\r\n"
    "[BD]\r\n"
    "Path=ABCDEF\r\n"
    "Timeout=30\r\n"
    "\r\n"
    "[Outra]\r\n"
    "x=1\r\n";

}  // namespace

TEST_F(ArquivoIniTest, SecaoEChaveSemDiferencaDeMaiusculas) {
    escrever(kArquivoCrlf);
    EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("bd"), QStringLiteral("PATH")), QStringLiteral("ABCDEF"));
    EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("GERAL"), QStringLiteral("impressora")),
              QStringLiteral("COM1"));
    EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("Geral"), QStringLiteral("Caixa")), QStringLiteral("001"));

    ArquivoIni::gravarTexto(caminho, QStringLiteral("bD"), QStringLiteral("tImEoUt"), QStringLiteral("45"));
    EXPECT_EQ(ArquivoIni::lerInteiro(caminho, QStringLiteral("BD"), QStringLiteral("Timeout"), 0), 45);
    EXPECT_EQ(conteudo().count("imeout"), 1);  // the key was replaced, not added again
}

TEST_F(ArquivoIniTest, ValoresLidosComoNoWindows) {
    escrever("[S]\n"
             "brancos =   abc  \t\n"
             "aspas=\"  a b \"\n"
             "apostrofos='x'\n"
             "misturadas=\"x'\n"
             "uma=\"\n"
             "vazia=\n"
             "pontoevirgula=a;b # c\n"
             ";comentada=1\n"
             "#tambem=1\n"
             "repetida=primeira\n"
             "repetida=segunda\n");
    struct Caso { const char* chave; const char* esperado; };
    const Caso casos[] = {
        {"brancos", "abc"}, {"aspas", "  a b "}, {"apostrofos", "x"}, {"misturadas", "\"x'"}, {"uma", "\""},
        {"vazia", ""}, {"pontoevirgula", "a;b # c"}, {"comentada", "<padrao>"}, {"tambem", "<padrao>"},
        {"repetida", "primeira"}, {"inexistente", "<padrao>"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("S"), QString::fromUtf8(c.chave),
                                       QStringLiteral("<padrao>")),
                  QString::fromUtf8(c.esperado))
            << c.chave;
    // Trailing blanks of the default are dropped, as Windows does.
    EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("S"), QStringLiteral("nada"), QStringLiteral(" p  ")),
              QStringLiteral(" p"));
    EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("Nenhuma"), QStringLiteral("brancos")), QString());
}

TEST_F(ArquivoIniTest, LeituraDeInteiros) {
    escrever("[N]\r\n"
             "a=12\r\nb= -7 \r\nc=12abc\r\nd=abc\r\ne=\r\nf=+5\r\ng=99999999999\r\n"
             "h=2147483647\r\ni=-2147483648\r\nj=0x1A\r\nk=-\r\nl='8'\r\n");
    struct Caso { const char* chave; int esperado; };
    const Caso casos[] = {
        {"a", 12}, {"b", -7}, {"c", 12}, {"d", -1}, {"e", -1}, {"f", 5}, {"g", -1},
        {"h", 2147483647}, {"i", -2147483647 - 1}, {"j", 0}, {"k", -1}, {"l", 8}, {"faltando", -1},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ArquivoIni::lerInteiro(caminho, QStringLiteral("n"), QString::fromUtf8(c.chave), -1), c.esperado)
            << c.chave;
}

TEST_F(ArquivoIniTest, ArquivoInexistenteLeOPadrao) {
    EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("BD"), QStringLiteral("Path"), QStringLiteral("x")),
              QStringLiteral("x"));
    EXPECT_EQ(ArquivoIni::lerInteiro(caminho, QStringLiteral("BD"), QStringLiteral("N"), 7), 7);
    ArquivoIni ini(caminho);
    ini.carregar();
    EXPECT_FALSE(ini.existeSecao(QStringLiteral("BD")));
    EXPECT_FALSE(QFile::exists(caminho));  // reading never creates it
}

TEST_F(ArquivoIniTest, GravarChaveExistenteMudaSoAquelaLinha) {
    escrever(kArquivoCrlf);
    ArquivoIni::gravarTexto(caminho, QStringLiteral("bd"), QStringLiteral("PATH"), QStringLiteral("novo valor"));
    QByteArray esperado = kArquivoCrlf;
    esperado.replace("Path=ABCDEF", "Path=novo valor");  // the file's spelling of the key stays
    EXPECT_EQ(conteudo(), esperado);

    // A key written with blanks around "=" comes back as "key=value".
    ArquivoIni::gravarTexto(caminho, QStringLiteral("Geral"), QStringLiteral("Impressora"), QStringLiteral("COM2"));
    esperado.replace("  Impressora=COM1   \r\n", "Impressora=COM2\r\n");
    EXPECT_EQ(conteudo(), esperado);
}

TEST_F(ArquivoIniTest, ChaveNovaEntraNoFimDaSuaSecao) {
    escrever(kArquivoCrlf);
    ArquivoIni::gravarTexto(caminho, QStringLiteral("GERAL"), QStringLiteral("Gaveta"), QStringLiteral("S"));
    QByteArray esperado = kArquivoCrlf;
    esperado.replace("  Impressora=COM1   \r\n", "  Impressora=COM1   \r\nGaveta=S\r\n");
    EXPECT_EQ(conteudo(), esperado);
    EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("Geral"), QStringLiteral("gaveta")), QStringLiteral("S"));
}

TEST_F(ArquivoIniTest, SecaoNovaNoFimEQuebraDeLinhaMantida) {
    struct Caso { QByteArray antes; QByteArray depois; };
    const Caso casos[] = {
        {"[A]\r\nx=1", "[A]\r\nx=1\r\n[Nova]\r\nk=v\r\n"},    // last line without a line end
        {"[A]\nx=1\n", "[A]\nx=1\n[Nova]\nk=v\n"},            // LF stays LF
        {"[A]\r\nx=1\r\n", "[A]\r\nx=1\r\n[Nova]\r\nk=v\r\n"},
        {"", "[Nova]\r\nk=v\r\n"},                           // empty file: CRLF
        {"[A]\n", "[A]\n[Nova]\nk=v\n"},
        {"[Nova]", "[Nova]\r\nk=v"},                         // section without keys: right after its header
    };
    for (const auto& c : casos) {
        escrever(c.antes);
        ArquivoIni::gravarTexto(caminho, QStringLiteral("Nova"), QStringLiteral("k"), QStringLiteral("v"));
        EXPECT_EQ(conteudo(), c.depois) << c.antes.constData();
        QFile::remove(caminho);
    }
}

TEST_F(ArquivoIniTest, CriaArquivoNovoComCrlf) {
    const QString novo = pasta.filePath(QStringLiteral("ConfSQL.ini"));
    ArquivoIni::gravarTexto(novo, QStringLiteral("BD"), QStringLiteral("Path"), QStringLiteral("0A1B"));
    ArquivoIni::gravarTexto(novo, QStringLiteral("BD"), QStringLiteral("Outra"), QStringLiteral("2"));
    QFile f(novo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[BD]\r\nPath=0A1B\r\nOutra=2\r\n"));
}

TEST_F(ArquivoIniTest, SecaoRepetidaLeEGravaAMesmaChave) {
    // The reader joins a repeated section; the writer changes the key where
    // the reader finds it and adds new keys to the first block.
    escrever("[A]\r\nx=1\r\n[B]\r\ny=2\r\n[a]\r\nz=3\r\n");
    ArquivoIni::gravarTexto(caminho, QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("9"));
    ArquivoIni::gravarTexto(caminho, QStringLiteral("A"), QStringLiteral("w"), QStringLiteral("5"));
    EXPECT_EQ(conteudo(), QByteArray("[A]\r\nx=1\r\nw=5\r\n[B]\r\ny=2\r\n[a]\r\nz=9\r\n"));
    EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("a"), QStringLiteral("Z")), QStringLiteral("9"));
}

TEST_F(ArquivoIniTest, Windows1252IdaEVolta) {
    const QString valor = QStringLiteral("Ação “Padrão” 5 € Ç");
    ArquivoIni::gravarTexto(caminho, QStringLiteral("Loja"), QStringLiteral("Nome"), valor);
    EXPECT_EQ(conteudo(), QByteArray("[Loja]\r\nNome=A\xE7\xE3o \x93Padr\xE3o\x94 5 \x80 \xC7\r\n"));
    EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("loja"), QStringLiteral("nome")), valor);

    // What Windows-1252 cannot hold is written as '?'.
    ArquivoIni::gravarTexto(caminho, QStringLiteral("Loja"), QStringLiteral("Nome"), QStringLiteral("a\u0151b"));
    EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("Loja"), QStringLiteral("Nome")), QStringLiteral("a?b"));
}

TEST_F(ArquivoIniTest, ArquivoComMarcaUtf8FicaEmUtf8) {
    escrever("\xEF\xBB\xBF[Loja]\r\nNome=Pe\xC3\xA7" "a\r\n");
    EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("Loja"), QStringLiteral("Nome")), QStringLiteral("Peça"));
    ArquivoIni::gravarTexto(caminho, QStringLiteral("LOJA"), QStringLiteral("Cidade"), QStringLiteral("São"));
    EXPECT_EQ(conteudo(), QByteArray("\xEF\xBB\xBF[Loja]\r\nNome=Pe\xC3\xA7" "a\r\nCidade=S\xC3\xA3o\r\n"));
}

// The same values as Windows-1252 (as Windows programs write them) and as
// UTF-8 without the mark (as this system's editors write them): each reads as
// it was meant, and a key written keeps the file in its own encoding, so the
// value read before reads the same after. UTF-8 was read as Windows-1252:
// «Padaria SÃ£o JoÃ£o», and a key written then mixed the two in one file.
TEST_F(ArquivoIniTest, AcentosEmWindows1252OuUtf8SemMarca) {
    const struct {
        const char* nome;
        QByteArray arquivo;
        QString lido;
        QByteArray gravado;  // after Cidade=Pêssego is written
    } casos[] = {
        {"Windows-1252", "[Loja]\r\nNome=Padaria S\xE3o Jo\xE3o\r\nFone=1\r\n", QStringLiteral("Padaria São João"),
         "[Loja]\r\nNome=Padaria S\xE3o Jo\xE3o\r\nFone=1\r\nCidade=P\xEAssego\r\n"},
        {"UTF-8 sem marca", "[Loja]\r\nNome=Padaria S\xC3\xA3o Jo\xC3\xA3o\r\nFone=1\r\n",
         QStringLiteral("Padaria São João"), "[Loja]\r\nNome=Padaria S\xC3\xA3o Jo\xC3\xA3o\r\nFone=1\r\nCidade=P\xC3\xAAssego\r\n"},
        {"UTF-8 com marca", "\xEF\xBB\xBF[Loja]\r\nNome=Padaria S\xC3\xA3o Jo\xC3\xA3o\r\nFone=1\r\n",
         QStringLiteral("Padaria São João"), "\xEF\xBB\xBF[Loja]\r\nNome=Padaria S\xC3\xA3o Jo\xC3\xA3o\r\nFone=1\r\nCidade=P\xC3\xAAssego\r\n"},
        // Only ASCII: Windows-1252, as a new file.
        {"só ASCII", "[Loja]\r\nNome=Padaria\r\nFone=1\r\n", QStringLiteral("Padaria"),
         "[Loja]\r\nNome=Padaria\r\nFone=1\r\nCidade=P\xEAssego\r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        escrever(c.arquivo);
        EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("Loja"), QStringLiteral("Nome")), c.lido);
        ArquivoIni::gravarTexto(caminho, QStringLiteral("Loja"), QStringLiteral("Cidade"), QStringLiteral("Pêssego"));
        EXPECT_EQ(conteudo(), c.gravado);
        EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("Loja"), QStringLiteral("Nome")), c.lido);
        EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("Loja"), QStringLiteral("Cidade")),
                  QStringLiteral("Pêssego"));
    }
}

// A file the Windows profile functions keep in UTF-16 (saved as «Unicode»,
// with its mark): its keys read as written and a key written keeps it in
// UTF-16. Its bytes were read as Windows-1252 and every line ended at its
// first NUL byte: every key read as missing (the till's number empty, so the
// shift start would take a new one), and a key written went in as
// Windows-1252 among the UTF-16.
TEST_F(ArquivoIniTest, ArquivoEmUtf16ComMarca) {
    const QString texto = QStringLiteral("[CAIXA]\r\nnumero=3\r\n[Loja]\r\nNome=Padaria São João\r\n");
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "UTF-16BE" : "UTF-16LE");
        QStringEncoder codificador(bigEndian ? QStringEncoder::Utf16BE : QStringEncoder::Utf16LE,
                                   QStringEncoder::Flag::WriteBom);
        const QByteArray bytes = codificador.encode(texto);
        escrever(bytes);
        EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("CAIXA"), QStringLiteral("numero")), QStringLiteral("3"));
        EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("loja"), QStringLiteral("nome")),
                  QStringLiteral("Padaria São João"));
        ArquivoIni::gravarTexto(caminho, QStringLiteral("Loja"), QStringLiteral("Cidade"), QStringLiteral("Pêssego"));
        QStringEncoder denovo(bigEndian ? QStringEncoder::Utf16BE : QStringEncoder::Utf16LE,
                              QStringEncoder::Flag::WriteBom);
        EXPECT_EQ(conteudo(), QByteArray(denovo.encode(texto + QStringLiteral("Cidade=Pêssego\r\n"))));
        EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("CAIXA"), QStringLiteral("numero")), QStringLiteral("3"));
    }
}

TEST_F(ArquivoIniTest, FormaDeObjetoGravaSoAoSalvar) {
    escrever(kArquivoCrlf);
    ArquivoIni ini(caminho);
    ini.carregar();
    EXPECT_EQ(ini.texto(QStringLiteral("BD"), QStringLiteral("Path")), QStringLiteral("ABCDEF"));
    EXPECT_EQ(ini.inteiro(QStringLiteral("BD"), QStringLiteral("Timeout"), 0), 30);
    EXPECT_TRUE(ini.existeChave(QStringLiteral("geral"), QStringLiteral("caixa")));
    EXPECT_FALSE(ini.existeChave(QStringLiteral("geral"), QStringLiteral("path")));

    ini.gravar(QStringLiteral("BD"), QStringLiteral("Path"), QStringLiteral("1"));
    ini.gravar(QStringLiteral("Nova"), QStringLiteral("k"), QStringLiteral("2"));
    EXPECT_EQ(ini.texto(QStringLiteral("bd"), QStringLiteral("path")), QStringLiteral("1"));
    EXPECT_EQ(conteudo(), kArquivoCrlf);  // nothing on disk yet

    ini.salvar();
    EXPECT_EQ(conteudo(), ini.conteudo());
    EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("Nova"), QStringLiteral("K")), QStringLiteral("2"));
}

TEST_F(ArquivoIniTest, FalhaDeGravacaoLancaExcecao) {
    const QString semPasta = pasta.filePath(QStringLiteral("nao/existe/ConfSQL.ini"));
    try {
        ArquivoIni::gravarTexto(semPasta, QStringLiteral("BD"), QStringLiteral("Path"), QStringLiteral("x"));
        FAIL() << "deveria lançar";
    } catch (const Excecao& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Não foi possível gravar o arquivo"))) << e.what();
    }
}

TEST_F(ArquivoIniTest, ArquivoIlegivelNaoESobrescrito) {
    // A folder where the file should be: it cannot be read.
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("Teste.ini")));
    EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("BD"), QStringLiteral("Path"), QStringLiteral("p")),
              QStringLiteral("p"));
    EXPECT_THROW(ArquivoIni::gravarTexto(caminho, QStringLiteral("BD"), QStringLiteral("Path"), QStringLiteral("x")),
                 Excecao);

    ArquivoIni ini(caminho);
    EXPECT_THROW(ini.carregar(), Excecao);
    ini.gravar(QStringLiteral("BD"), QStringLiteral("Path"), QStringLiteral("x"));
    EXPECT_THROW(ini.salvar(), Excecao);
    EXPECT_TRUE(QFileInfo(caminho).isDir());
}

TEST_F(ArquivoIniTest, NomesQueQuebrariamOArquivoSaoRecusados) {
    escrever(kArquivoCrlf);
    struct Caso { const char* secao; const char* chave; const char* valor; };
    const Caso casos[] = {
        {"", "k", "v"}, {"S", "", "v"}, {"S", " ", "v"}, {"S", "a=b", "v"}, {"S]", "k", "v"},
        {"S", "k", "linha1\r\nlinha2"}, {"S", "k\n", "v"}, {"S\r", "k", "v"}, {"S", ";k", "v"},
        {"S", "#k", "v"}, {"S", "[k", "v"}, {"S", " k", "v"}, {" S", "k", "v"}, {";S", "k", "v"},
    };
    for (const auto& c : casos)
        EXPECT_THROW(ArquivoIni::gravarTexto(caminho, QString::fromUtf8(c.secao), QString::fromUtf8(c.chave),
                                             QString::fromUtf8(c.valor)),
                     Excecao)
            << c.secao << "/" << c.chave;
    EXPECT_EQ(conteudo(), kArquivoCrlf);
}

// A value with a NUL byte, or a line that opens a section and never closes
// it, does not swallow the keys after it: each line is read on its own.
TEST_F(ArquivoIniTest, NuloEColcheteSoltoNaoEngolemAsChavesSeguintes) {
    struct Caso {
        const char* nome;
        QByteArray bytes;
        QString secao, chave, esperado;
    };
    static const char comNulo[] = "[A]\r\nx=ab\0cd\r\ny=2\r\n[B]\r\nz=3\r\n";
    const QByteArray nulo(comNulo, sizeof comNulo - 1);
    const Caso casos[] = {
        {"valor com NUL: o texto até o NUL", nulo, QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("ab")},
        {"chave depois do NUL", nulo, QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("2")},
        {"seção depois do NUL", nulo, QStringLiteral("B"), QStringLiteral("z"), QStringLiteral("3")},
        {"chave depois de '[' solto", "[A]\r\n[quebrado\r\ny=2\r\n[B]\r\nz=3\r\n", QStringLiteral("A"),
         QStringLiteral("y"), QStringLiteral("2")},
        {"seção depois de '[' solto", "[A]\r\n[quebrado\r\ny=2\r\n[B]\r\nz=3\r\n", QStringLiteral("B"),
         QStringLiteral("z"), QStringLiteral("3")},
        {"'[' solto com LF e brancos", "[A]\n   [\nk=v\n", QStringLiteral("A"), QStringLiteral("k"),
         QStringLiteral("v")},
        {"'[' solto no fim do arquivo", "[A]\nk=v\n[", QStringLiteral("A"), QStringLiteral("k"),
         QStringLiteral("v")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        escrever(c.bytes);
        EXPECT_EQ(ArquivoIni::lerTexto(caminho, c.secao, c.chave, QStringLiteral("<padrão>")), c.esperado);
    }

    // Writing a key keeps the odd lines byte for byte.
    escrever(nulo);
    ArquivoIni::gravarTexto(caminho, QStringLiteral("B"), QStringLiteral("z"), QStringLiteral("4"));
    static const char gravado[] = "[A]\r\nx=ab\0cd\r\ny=2\r\n[B]\r\nz=4\r\n";
    EXPECT_EQ(conteudo(), QByteArray(gravado, sizeof gravado - 1));
    EXPECT_EQ(ArquivoIni::lerTexto(caminho, QStringLiteral("A"), QStringLiteral("y")), QStringLiteral("2"));
}

// A whole number with a safe default: each way of reading a key that is no
// number. inteiroDaChave refuses it, naming the file, the key and the value;
// inteiroDaChaveOuPadrao keeps the default and says the same in one log
// line. Neither writes another key's value: the connection string and the
// password beside it in the same section stay out of the message and the log.
TEST_F(ArquivoIniTest, InteiroDaChaveRecusadoOuPadraoComAChaveNoLog) {
    escrever("[BD]\r\nPath=Server=loja;Password=SegredoDoBanco9\r\nSenha=OutroSegredo4\r\n"
             "Espera=1,5\r\nModelo=1O\r\nVazia=\r\nBoa= 12 \r\n");
    ArquivoIni ini(caminho);
    ini.carregar();
    const struct {
        const char* chave;
        const char* valorNaMensagem;  // nullptr: a number or empty, taken with no word
        int lido;
    } casos[] = {
        {"Espera", "1,5", 7}, {"Modelo", "1O", 7}, {"Vazia", nullptr, 7}, {"Faltando", nullptr, 7}, {"Boa", nullptr, 12},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.chave);
        const QString chave = QString::fromLatin1(c.chave);
        int lido = 0;
        {
            LogDoPrograma log;
            lido = ini.inteiroDaChaveOuPadrao(QStringLiteral("BD"), chave, 7);
        }
        EXPECT_EQ(lido, c.lido);
        const QString linhas = LogDoPrograma::texto();
        QString recusa;
        try {
            EXPECT_EQ(ini.inteiroDaChave(QStringLiteral("BD"), chave, 7), c.lido);
        } catch (const Excecao& e) {
            recusa = e.mensagem();
        }
        if (c.valorNaMensagem) {
            const QString nomes = QStringLiteral("[BD] %1 no Teste.ini é \"%2\"").arg(chave, QString::fromLatin1(c.valorNaMensagem));
            EXPECT_TRUE(linhas.contains(nomes)) << linhas.toStdString();
            EXPECT_TRUE(linhas.contains(QStringLiteral("padrão, 7"))) << linhas.toStdString();
            EXPECT_TRUE(recusa.contains(nomes)) << recusa.toStdString();
        } else {
            EXPECT_TRUE(linhas.isEmpty()) << linhas.toStdString();
            EXPECT_TRUE(recusa.isEmpty()) << recusa.toStdString();
        }
        for (const QString& segredo : {QStringLiteral("SegredoDoBanco9"), QStringLiteral("Server=loja"),
                                       QStringLiteral("OutroSegredo4")}) {
            EXPECT_FALSE(linhas.contains(segredo)) << linhas.toStdString();
            EXPECT_FALSE(recusa.contains(segredo)) << recusa.toStdString();
        }
    }
}

} // namespace arquivo_ArquivoIniTest
