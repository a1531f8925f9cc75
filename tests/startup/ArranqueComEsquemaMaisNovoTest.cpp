#include <gtest/gtest.h>

#include "core/Atualizacao.h"
#include "core/Embaralhador.h"
#include "core/TeclaEnter.h"
#include "platform/db/Esquema.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ui/Mensagem.h"
#include "startup/Splash.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/CaminhosDeTeste.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

#include <openssl/evp.h>
#include <openssl/pem.h>

// The program started as app/main.cpp starts it (TPrograma::arrancar) on a
// database whose schema another till, already on a newer version of the
// program, brought past the last version this program knows: this till
// does not start, says why, and writes nothing there.

namespace arquivo_ArranqueComEsquemaMaisNovoTest {

// Holds what one start needs: an installation folder, the record of messages shown and the program
// object. The derived fixture below reuses all of it, so a change here affects both groups of
// tests.
class ArranqueComEsquemaMaisNovo : public TesteEmBanco {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }
    void SetUp() override {
        TesteEmBanco::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before banco() is used.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        definirPastaInstalacao(pasta.path());
        // The connection string is written scrambled with the key "C", the form in which
        // ConfSQL.ini holds it; the last test copies this same file into the folder of the child
        // process.
        ASSERT_TRUE(ArquivoIni::gravarTexto(pasta.filePath(QStringLiteral("ConfSQL.ini")), QStringLiteral("BD"),
                                            QStringLiteral("Path"),
                                            embaralharTexto(QStringLiteral("C"), banco().stringConexao())));
    }
    void TearDown() override {
        // The program object goes first, while its folder and database are still in place; the
        // base TearDown comes last for the same reason.
        programa.reset();
        definirPastaInstalacao(QString());
        NaoProcessaMsg();
        TesteEmBanco::TearDown();
    }

    // Every table's number of rows.
    QMap<QString, int> linhasPorTabela() {
        // Comparing two of these maps shows rows added or removed in any table, and also a table
        // created or dropped, since its name is then in one map and not in the other.
        QMap<QString, int> linhas;
        for (const QString& t : conexao().banco().tables(QSql::Tables)) {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("select count(*) as n from ") + t);
            q.open();
            // Names are put in lower case so that the keys do not depend on how an engine reports
            // them.
            linhas[t.toLower()] = q.campo(QStringLiteral("n")).asInteger();
        }
        return linhas;
    }

    // What another till of a newer program leaves: its migration's row.
    void esquemaDeOutroCaixa(int versao) {
        // The row stays for the rest of the test, so calls add up: after versions ultima + 1 and
        // ultima + 40 the table holds both, and the start-up is expected to name the higher one.
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into kelv_versao_esquema (versao, descricao) values (:v, :d)"));
        q.param(QStringLiteral("v"), versao).param(QStringLiteral("d"), QStringLiteral("de um caixa mais novo"));
        q.execSQL();
    }

    // Serves as the installation folder and is deleted with the fixture, after TearDown has
    // pointed the program elsewhere.
    QTemporaryDir pasta;
    // Collects the messages shown during the whole test, which is why each case clears the list
    // before its start.
    ui::RoteiroAtivo roteiro;
    // Optional so that each case can build a fresh program and destroy it at a chosen moment,
    // before the rows are counted again.
    std::optional<TPrograma> programa;
};

// Checks the boundary from both sides: a schema at the last known version starts normally and
// reaches the login, one version more is refused. The exact message is compared, so a change to
// its wording has to be made here too.
TEST_P(ArranqueComEsquemaMaisNovo, RecusadoComAMensagemESemGravarNada) {
    // Relies on the list of migrations ending with the highest version.
    const int ultima = db::migracoes().back().versao;
    struct Caso {
        int versao;
        bool recusado;
    };
    // The accepted case must come first, because the rows inserted for the later ones are not
    // removed. If the last known version were 12, the cases would be 12, 13 and 52, and the third
    // message would read version 52, known up to 12.
    for (const Caso caso : {Caso{ultima, false}, Caso{ultima + 1, true}, Caso{ultima + 40, true}}) {
        SCOPED_TRACE(caso.versao);
        if (caso.versao != ultima) esquemaDeOutroCaixa(caso.versao);
        const QMap<QString, int> antes = linhasPorTabela();
        roteiro.roteiro().mostradas.clear();
        int logins = 0;
        programa.emplace();
        // The function passed in supplies the login form, so counting its calls tells whether the
        // start-up got that far: once when accepted, not at all when refused.
        const bool chegou = programa->arrancar([&]() -> QDialog* {
            ++logins;
            return new QDialog();
        });
        QStringList textos;
        for (const auto& m : roteiro.mostradas()) textos << m.texto;
        if (!caso.recusado) {
            EXPECT_TRUE(chegou) << textos.join(QStringLiteral(" / ")).toStdString();
            EXPECT_EQ(logins, 1);
            programa.reset();
            continue;
        }
        EXPECT_FALSE(chegou);
        EXPECT_EQ(logins, 0);
        ASSERT_EQ(textos.size(), 1) << textos.join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(textos[0],
                  QStringLiteral("O banco de dados está na versão %1, de uma versão mais nova do programa (esta "
                                 "conhece até a %2): outro caixa já foi atualizado. Atualize o programa deste caixa "
                                 "antes de usá-lo; nada foi gravado.")
                      .arg(caso.versao)
                      .arg(ultima));
        // Destroyed before the count, so that anything written while the program closes would show
        // up as well.
        programa.reset();
        EXPECT_EQ(linhasPorTabela(), antes);
    }
}

// The same refusal in a shop whose Quorvel.ini turns the self-update on: the
// check that runs after the login never comes, so the refused start itself
// installs the newer copy published for this program (checked as every
// check does, never publishing) and tells the operator to start again.
// The executable is a file of the test's folder, named as main() names the
// program's own.

// An Ed25519 key pair of the test run only.
class ChaveDaRecusa {
public:
    // The shared pointer carries EVP_PKEY_free as its deleter, so copies of this object share one
    // key, released with the last of them.
    ChaveDaRecusa() : par_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free) {}
    QByteArray assinar(const QString& versao, const QByteArray& binario) const {
        const QByteArray m = mensagemAssinada(versao, binario);
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        // No digest is named because Ed25519 does its own hashing; OpenSSL refuses the
        // initialisation when one is given.
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, par_.get());
        // On entry the capacity of the buffer, on return the length written; an Ed25519 signature
        // is 64 bytes.
        size_t n = 64;
        QByteArray s(64, '\0');
        // The one-shot call is required: OpenSSL does not offer Ed25519 through the update and
        // final steps.
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(s.data()), &n,
                       reinterpret_cast<const unsigned char*>(m.constData()), static_cast<size_t>(m.size()));
        return s;
    }
    QByteArray pemPublico() const {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
        PEM_write_bio_PUBKEY(bio.get(), par_.get());
        char* dados = nullptr;
        const long n = BIO_get_mem_data(bio.get(), &dados);
        // The pointer leads into the BIO's own memory, so the bytes are copied here before the BIO
        // is released on return.
        return QByteArray(dados, n);
    }

private:
    std::shared_ptr<EVP_PKEY> par_;
};

// A file that cannot be opened gives an empty array, so a comparison with expected contents fails
// instead of stopping the test.
QByteArray bytesDoArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Adds what the self-update works on: an executable it may replace, the public key to check
// signatures with, and a way to publish copies in the database. The private half of the key stays
// in this object, so the tests can make both fitting and unfitting signatures.
class ArranqueRecusadoComAtualizacao : public ArranqueComEsquemaMaisNovo {
protected:
    void SetUp() override {
        ArranqueComEsquemaMaisNovo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        executavel = pasta.filePath(QStringLiteral("KELV100"));
        // The literal is split after \x7F because the E and F that follow are hexadecimal digits
        // and would be read as part of the escape.
        gravar(executavel, QByteArray("\x7F" "ELF programa em uso"));
        // The installed copy is later expected to be executable, so the one it replaces has to be
        // so too.
        QFile(executavel).setPermissions(QFile::permissions(executavel) | QFileDevice::ExeOwner);
        gravar(pasta.filePath(QStringLiteral("ChaveAtualizacao.pem")), chave.pemPublico());
        // Redirects the self-update to the file in the temporary folder; without it the running
        // test binary would be the one named.
        definirExecutavelDoPrograma(executavel);
    }
    void TearDown() override {
        definirExecutavelDoPrograma(QString());
        ArranqueComEsquemaMaisNovo::TearDown();
    }
    // The assertions return only from this function: the caller carries on after a failure, though
    // the test is marked as failed. The file is closed on return, so its contents can be read
    // right after the call.
    static void gravar(const QString& caminho, const QByteArray& bytes) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Writes a copy and its signature as two rows joined by the same code. The first insert names
    // no columns, which lets it go on working after one of the cases has renamed Flag.
    void publicar(int codigo, const QString& versao, const QByteArray& bytes, const QByteArray& assinatura) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("INSERT INTO ProgramasQuorvel VALUES(:c,:v,:b,1)"));
        q.param(QStringLiteral("c"), codigo).param(QStringLiteral("v"), versao).param(QStringLiteral("b"), QVariant(bytes));
        q.execSQL();
        q.setSQL(QStringLiteral("insert into kelv_assinatura_programa (cdSistema, dsAssinatura) values (:c, :a)"));
        q.param(QStringLiteral("c"), codigo).param(QStringLiteral("a"), QVariant(assinatura));
        q.execSQL();
    }

    ChaveDaRecusa chave;
    QString executavel;
};

// Runs one refused start for each state of the published copy. Whatever the outcome, there must be
// no login, one message, unchanged row counts and the same published version as before.
TEST_P(ArranqueRecusadoComAtualizacao, InstalaAPublicadaMaisNovaSemPublicarNemGravar) {
    const int ultima = db::migracoes().back().versao;
    const QString recusa = QStringLiteral("O banco de dados está na versão %1, de uma versão mais nova do programa "
                                          "(esta conhece até a %2): outro caixa já foi atualizado. Atualize o "
                                          "programa deste caixa antes de usá-lo; nada foi gravado.")
                               .arg(ultima + 1)
                               .arg(ultima);
    const QByteArray emUso = bytesDoArquivo(executavel);
    // The size is explicit because there is a zero byte inside: taken as a plain string, the array
    // would end after 18 bytes. The 22 are 1 + 17 + 3 and the literal's closing zero, so the
    // comparison after installing also proves that binary contents survive the database.
    const QByteArray nova = QByteArray("\x7F" "ELF programa novo\0\x01\xFF", 22);
    const QString maisNova = QStringLiteral("99.0.0.0");
    struct Caso {
        const char* nome;
        const char* quorvel;  // [ATUALIZACAO_KELV] Ligada
        const char* publicada;  // the version published for code 1005 ("" none)
        bool assinadaCerta;
        bool instalada;
        QString motivo;  // what follows the refusal when not installed ("" refused as now)
        const char* esquemaNovo = nullptr;  // what the newer schema changed in the self-update's tables
    };
    // The order matters: the last two cases change tables and nothing restores them within the
    // loop. The dropped table must come last, since each pass begins by deleting from it. Flag is
    // still renamed by then, yet the message expected is the one about the missing table.
    const Caso casos[] = {
        {"publicada mais nova", "S", "99.0.0.0", true, true, {}},
        {"nenhuma publicada", "S", "", true, false,
         QStringLiteral("nenhuma versão está publicada no banco de dados para o código 1005")},
        {"publicada mais antiga", "S", "0.0.0.1", true, false,
         QStringLiteral("a versão publicada no banco de dados (0.0.0.1) é mais antiga que esta (" KELV_VERSAO ")")},
        {"assinatura de outra versão", "S", "99.0.0.0", false, false,
         QStringLiteral("a versão 99.0.0.0 publicada no banco de dados não tem assinatura válida")},
        {"atualização desligada", "N", "99.0.0.0", true, false, {}},
        // The self-update's own tables are taken to stay as the programs
        // sharing them read them; a newer schema that changed them is told.
        {"coluna Flag renomeada pelo esquema novo", "S", "99.0.0.0", true, false,
         QStringLiteral("a versão publicada não pôde ser lida no banco de dados ("),
         "ALTER TABLE ProgramasQuorvel RENAME COLUMN Flag TO nrLiberacao"},
        {"tabela de assinaturas removida pelo esquema novo", "S", "99.0.0.0", true, false,
         QStringLiteral("o banco de dados não tem a tabela kelv_assinatura_programa (não foi criado por este "
                        "programa); a atualização fica desligada"),
         "DROP TABLE kelv_assinatura_programa"},
    };
    esquemaDeOutroCaixa(ultima + 1);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        conexao().executar(QStringLiteral("delete from ProgramasQuorvel"));
        conexao().executar(QStringLiteral("delete from kelv_assinatura_programa"));
        // The Windows build's newer copy beside ours: never taken.
        publicar(5, maisNova, QByteArray("windows"), chave.assinar(maisNova, QByteArray("windows")));
        // With an empty version only the row of code 5 exists, and the expected reason still says
        // that nothing is published for 1005.
        if (*caso.publicada)
            publicar(CODIGO_SISTEMA_PADRAO, QString::fromLatin1(caso.publicada), nova,
                     chave.assinar(caso.assinadaCerta ? QString::fromLatin1(caso.publicada) : QStringLiteral("98.0.0.0"),
                                   nova));
        // Applied after publishing, because the signature insert needs the table that the last
        // case drops.
        if (caso.esquemaNovo) conexao().executar(QString::fromLatin1(caso.esquemaNovo));
        // An earlier case may have replaced the executable and left its old copy, so both are put
        // back to the starting state; otherwise the checks below could pass on leftovers.
        gravar(executavel, emUso);
        QFile::remove(pasta.filePath(QStringLiteral("OLD_KELV100")));
        ASSERT_TRUE(ArquivoIni::gravarTexto(pasta.filePath(QStringLiteral("Quorvel.ini")),
                                            QStringLiteral("ATUALIZACAO_KELV"), QStringLiteral("Ligada"),
                                            QString::fromLatin1(caso.quorvel)));
        // Taken after the publishing and the schema change, so these count as the starting state.
        const QMap<QString, int> antes = linhasPorTabela();
        roteiro.roteiro().mostradas.clear();
        int logins = 0;
        programa.emplace();
        EXPECT_FALSE(programa->arrancar([&]() -> QDialog* {
            ++logins;
            return new QDialog();
        }));
        EXPECT_EQ(logins, 0);
        QStringList textos;
        for (const auto& m : roteiro.mostradas()) textos << m.texto;
        ASSERT_EQ(textos.size(), 1) << textos.join(QStringLiteral(" / ")).toStdString();
        if (caso.instalada) {
            EXPECT_EQ(textos[0], QStringLiteral("O banco de dados é de uma versão mais nova do programa (outro caixa "
                                                "já foi atualizado) e a versão 99.0.0.0 publicada no banco de dados "
                                                "foi instalada neste caixa; nada foi gravado. O programa foi "
                                                "atualizado: inicie-o de novo."));
            EXPECT_EQ(bytesDoArquivo(executavel), nova);
            EXPECT_TRUE(QFileInfo(executavel).isExecutable());
            // The replaced executable is kept beside the new one under this name, with its bytes
            // unchanged.
            EXPECT_EQ(bytesDoArquivo(pasta.filePath(QStringLiteral("OLD_KELV100"))), emUso);
        } else if (caso.motivo.endsWith(u'(')) {
            // The engine's own words follow.
            EXPECT_TRUE(textos[0].startsWith(recusa + QStringLiteral("\rA atualização automática não instalou uma "
                                                                     "versão nova: ") +
                                             caso.motivo))
                << textos[0].toStdString();
            EXPECT_TRUE(textos[0].endsWith(QStringLiteral(").")) && !textos[0].endsWith(QStringLiteral("..")))
                << textos[0].toStdString();
            EXPECT_EQ(bytesDoArquivo(executavel), emUso);
        } else {
            // An empty reason belongs to the case with the self-update off: the message is then
            // the bare refusal, with no second paragraph about the update.
            EXPECT_EQ(textos[0], caso.motivo.isEmpty()
                                     ? recusa
                                     : recusa + QStringLiteral("\rA atualização automática não instalou uma versão "
                                                               "nova: ") +
                                           caso.motivo + QStringLiteral("."));
            EXPECT_EQ(bytesDoArquivo(executavel), emUso);
        }
        programa.reset();
        // Nothing published over the older copy, no row anywhere.
        EXPECT_EQ(linhasPorTabela(), antes);
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select nrVersao from ProgramasQuorvel where cdSistema = :c"));
        q.param(QStringLiteral("c"), CODIGO_SISTEMA_PADRAO);
        q.open();
        // With no row the result is a null string, which Qt treats as equal to the empty version
        // of that case.
        EXPECT_EQ(q.eof() ? QString() : q.campo(QStringLiteral("nrVersao")).asString(),
                  QString::fromLatin1(caso.publicada));
    }
}

// The program itself, as a till starts it (its check of the start-up,
// --verificar, ends with 1 when it could not start), copied into a till's
// folder: the executable main() names is the one the refused start
// replaces; with the self-update off it stays.
TEST_P(ArranqueRecusadoComAtualizacao, ProgramaRecusadoSeAtualizaPelaPropriaPasta) {
    const int ultima = db::migracoes().back().versao;
    esquemaDeOutroCaixa(ultima + 1);
    // These bytes are installed but not run: the child process is started from the copy of the
    // real program.
    const QByteArray nova = QByteArray("\x7F" "ELF a versão publicada");
    const QString versao = QStringLiteral("99.0.0.0");
    // Published once for both passes, since a refused start leaves the published rows as they
    // were.
    publicar(CODIGO_SISTEMA_PADRAO, versao, nova, chave.assinar(versao, nova));
    const QByteArray original = bytesDoArquivo(caminhos::programa());
    // An empty original would make the comparisons at the end pass without proving anything.
    ASSERT_FALSE(original.isEmpty()) << caminhos::programa().toStdString();
    for (const bool ligada : {true, false}) {
        SCOPED_TRACE(ligada ? "atualização ligada" : "atualização desligada");
        // The till's folder inside a folder of its own: the program keeps
        // files beside its folder.
        QTemporaryDir raiz;
        ASSERT_TRUE(raiz.isValid() && QDir(raiz.path()).mkdir(QStringLiteral("caixa")));
        const QString caixa = raiz.filePath(QStringLiteral("caixa"));
        const QString programaNaPasta = caixa + QStringLiteral("/KELV100");
        ASSERT_TRUE(QFile::copy(caminhos::programa(), programaNaPasta));
        // Taken from the fixture's folder, so the child process opens the same database and checks
        // the signature with the key of this test.
        for (const QString& nome : {QStringLiteral("ConfSQL.ini"), QStringLiteral("ChaveAtualizacao.pem")})
            ASSERT_TRUE(QFile::copy(pasta.filePath(nome), caixa + QLatin1Char('/') + nome));
        ASSERT_TRUE(ArquivoIni::gravarTexto(caixa + QStringLiteral("/Quorvel.ini"), QStringLiteral("ATUALIZACAO_KELV"),
                                            QStringLiteral("Ligada"), ligada ? QStringLiteral("S") : QStringLiteral("N")));
        const QMap<QString, int> antes = linhasPorTabela();

        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // Lets the program run on a machine without a display.
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(caixa);
        // Standard output and error are read as one text, so the message is found whichever of the
        // two it is written to.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(programaNaPasta, {QStringLiteral("--pasta"), caixa, QStringLiteral("--verificar")});
        // Waits up to two minutes; false also when the program could not be started. A process
        // still running is killed before its output is read, so the failure below can show what it
        // had printed.
        const bool terminou = p.waitForFinished(120000);
        if (!terminou) {
            p.kill();
            p.waitForFinished(5000);
        }
        const QString saida = QString::fromLocal8Bit(p.readAll());
        ASSERT_TRUE(terminou) << saida.toStdString();
        // The code is 1 in both passes: installing the newer copy does not turn the refused start
        // into a successful one.
        EXPECT_EQ(p.exitCode(), 1) << saida.toStdString();
        if (ligada) {
            EXPECT_TRUE(saida.contains(QStringLiteral("a versão 99.0.0.0 publicada no banco de dados foi instalada "
                                                      "neste caixa; nada foi gravado. O programa foi atualizado: "
                                                      "inicie-o de novo.")))
                << saida.toStdString();
            EXPECT_EQ(bytesDoArquivo(programaNaPasta), nova);
            EXPECT_EQ(bytesDoArquivo(caixa + QStringLiteral("/OLD_KELV100")), original);
        } else {
            EXPECT_TRUE(saida.contains(QStringLiteral("Atualize o programa deste caixa antes de usá-lo; nada foi "
                                                      "gravado.")))
                << saida.toStdString();
            // With the self-update off, the message must not mention it at all.
            EXPECT_FALSE(saida.contains(QStringLiteral("atualização automática"))) << saida.toStdString();
            EXPECT_EQ(bytesDoArquivo(programaNaPasta), original);
        }
        // Counted through the test's own connection, so it covers what a separate process may have
        // committed.
        EXPECT_EQ(linhasPorTabela(), antes);
    }
}

// Tests written with TEST_P run only for the fixtures instantiated here. The derived fixture needs
// its own line and does not run its parent's tests again.
INSTANCIAR_EM_CADA_BANCO(ArranqueComEsquemaMaisNovo);
INSTANCIAR_EM_CADA_BANCO(ArranqueRecusadoComAtualizacao);

}  // namespace arquivo_ArranqueComEsquemaMaisNovoTest
