#include <gtest/gtest.h>

#include "core/Atualizacao.h"
#include "core/DataModulo.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/LogDoPrograma.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/fixtures/ProcessoCongelado.h"
#include "tests/fixtures/ServidorPostgresProprio.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_AtualizacaoTest {

namespace {

// A key pair made for the test run only: no installation ever trusts it.
class ChaveDeTeste {
public:
    explicit ChaveDeTeste(const char* tipo = "ED25519") {
        EVP_PKEY* k = nullptr;
        if (QByteArray(tipo) == "RSA")
            k = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048));
        else
            k = EVP_PKEY_Q_keygen(nullptr, nullptr, tipo);
        par_.reset(k, &EVP_PKEY_free);
    }
    QByteArray assinar(const QByteArray& mensagem) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, par_.get());
        size_t n = 0;
        EVP_DigestSign(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(mensagem.constData()),
                       static_cast<size_t>(mensagem.size()));
        QByteArray s(static_cast<qsizetype>(n), '\0');
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(s.data()), &n,
                       reinterpret_cast<const unsigned char*>(mensagem.constData()),
                       static_cast<size_t>(mensagem.size()));
        s.truncate(static_cast<qsizetype>(n));
        return s;
    }
    QByteArray assinarPrograma(const QString& versao, const QByteArray& binario) const {
        return assinar(mensagemAssinada(versao, binario));
    }
    QByteArray pemPublico() const {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
        PEM_write_bio_PUBKEY(bio.get(), par_.get());
        char* dados = nullptr;
        const long n = BIO_get_mem_data(bio.get(), &dados);
        return QByteArray(dados, n);
    }
    TChavePublica publica() const { return TChavePublica::dePem(pemPublico()); }

private:
    std::shared_ptr<EVP_PKEY> par_;
};

const ChaveDeTeste& chave() {
    static const ChaveDeTeste c;
    return c;
}

// Executables told apart by a letter: "binaries" with NUL bytes and all
// byte values, of different sizes.
QByteArray binario(char letra) {
    QByteArray b(3000 + 97 * (letra - 'A'), '\0');
    for (qsizetype i = 0; i < b.size(); ++i) b[i] = static_cast<char>((i * 31 + letra) & 0xFF);
    b.prepend(QByteArray("\x7F" "ELF ") + letra);
    return b;
}

QByteArray lerBytes(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void gravarBytes(const QString& caminho, const QByteArray& bytes, bool executavel = false) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    if (executavel)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup);
}

// Log lines of the self-update written while it lives.
class LogCapturado {
public:
    LogCapturado() {
        atual_ = this;
        anterior_ = qInstallMessageHandler(&LogCapturado::tratar);
    }
    ~LogCapturado() {
        qInstallMessageHandler(anterior_);
        atual_ = nullptr;
    }
    QStringList linhas() const {
        QMutexLocker l(&trava_);
        return linhas_;
    }
    int contendo(const QString& trecho) const {
        int n = 0;
        for (const QString& l : linhas())
            if (l.contains(trecho)) ++n;
        return n;
    }

private:
    static void tratar(QtMsgType, const QMessageLogContext&, const QString& texto) {
        if (!atual_ || !texto.startsWith(QStringLiteral("Atualização automática:"))) return;
        QMutexLocker l(&atual_->trava_);
        atual_->linhas_ << texto;
    }
    static inline LogCapturado* atual_ = nullptr;
    QtMessageHandler anterior_ = nullptr;
    mutable QMutex trava_;
    QStringList linhas_;
};

constexpr int CODIGO = 1005;
const QString VERSAO_LOCAL = QStringLiteral("1.0.0.5");

} // namespace

// --- versions ------------------------------------------------------------------------

TEST(VersaoAtualizacao, ComparaParteAParteComoInteiros) {
    using C = Comparacao;
    struct Caso {
        const char* armazenada;
        const char* corrente;
        std::optional<Comparacao> esperado;
    };
    const Caso casos[] = {
        {"1.2.3.10", "1.2.3.9", C::ArmazenadaMaisNova},   // not as text
        {"1.2.3.9", "1.2.3.10", C::ArmazenadaMaisAntiga},
        {"2.0.0.0", "1.9.9.9", C::ArmazenadaMaisNova},    // the first part decides
        {"1.9.9.9", "2.0.0.0", C::ArmazenadaMaisAntiga},
        {"1.10.0.0", "1.9.99.99", C::ArmazenadaMaisNova},
        {"1.0.0.1", "1.0.0.1", C::Iguais},
        {" 1 . 0. 0 .01", "1.0.0.1", C::Iguais},          // blanks and leading zeros
        {nullptr, "1.0.0.1", std::nullopt},                // NULL
        {"0", "1.0.0.1", std::nullopt},                    // how the other programs read NULL
        {"", "1.0.0.1", std::nullopt},
        {"1.0.10", "1.0.0.1", std::nullopt},               // three parts
        {"1.0.0.1.2", "1.0.0.1", std::nullopt},            // five parts
        {"1.0..1", "1.0.0.1", std::nullopt},
        {"1.0.a.1", "1.0.0.1", std::nullopt},
        {"1.0.-1.1", "1.0.0.1", std::nullopt},
        {"1.0.+1.1", "1.0.0.1", std::nullopt},
        {"1.0.99999999999.1", "1.0.0.1", std::nullopt},    // does not fit
        {"1.0.0.1", "1.0.0", std::nullopt},                // the running one is checked too
    };
    for (const Caso& c : casos) {
        const QString armazenada = c.armazenada ? QString::fromUtf8(c.armazenada) : QString();
        EXPECT_EQ(compararVersoes(armazenada, QString::fromUtf8(c.corrente)), c.esperado)
            << (c.armazenada ? c.armazenada : "NULL") << " x " << c.corrente;
    }
}

TEST(VersaoAtualizacao, VersaoDoProgramaTemQuatroPartes) {
    ASSERT_TRUE(lerVersao(QStringLiteral(KELV_VERSAO)).has_value()) << KELV_VERSAO;
}

// --- signatures ------------------------------------------------------------------------

TEST(AssinaturaAtualizacao, SoConfereAMesmaVersaoOsMesmosBytesEAMesmaChave) {
    const QByteArray a = binario('A');
    const QByteArray assinatura = chave().assinarPrograma(VERSAO_LOCAL, a);
    ASSERT_EQ(assinatura.size(), 64);
    QByteArray alterado = a;
    alterado[1500] = static_cast<char>(alterado[1500] ^ 1);
    const ChaveDeTeste outra;
    struct Caso {
        const char* nome;
        TChavePublica chave;
        QString versao;
        QByteArray bytes;
        QByteArray assinatura;
        bool confere;
    };
    const Caso casos[] = {
        {"a assinada", chave().publica(), VERSAO_LOCAL, a, assinatura, true},
        {"um byte trocado", chave().publica(), VERSAO_LOCAL, alterado, assinatura, false},
        {"outra versao", chave().publica(), QStringLiteral("1.0.0.6"), a, assinatura, false},
        {"outra chave", outra.publica(), VERSAO_LOCAL, a, assinatura, false},
        {"assinatura cortada", chave().publica(), VERSAO_LOCAL, a, assinatura.left(63), false},
        {"sem assinatura", chave().publica(), VERSAO_LOCAL, a, QByteArray(), false},
        {"sem chave", TChavePublica(), VERSAO_LOCAL, a, assinatura, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(c.chave.confere(mensagemAssinada(c.versao, c.bytes), c.assinatura), c.confere) << c.nome;
}

TEST(AssinaturaAtualizacao, SoAceitaChavePublicaEd25519EmPem) {
    EXPECT_FALSE(chave().publica().vazia());
    const ChaveDeTeste rsa("RSA");
    for (const QByteArray& pem : {QByteArray(), QByteArray("-----BEGIN PUBLIC KEY-----\nxyz\n-----END PUBLIC KEY-----\n"),
                                  rsa.pemPublico()})
        EXPECT_THROW(TChavePublica::dePem(pem), Excecao) << pem.constData();
    try {
        TChavePublica::doArquivo(QStringLiteral("/nao/existe/ChaveAtualizacao.pem"));
        ADD_FAILURE();
    } catch (const Excecao& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("ChaveAtualizacao.pem"))) << e.mensagem().toStdString();
    }
}

// --- settings and start-up -----------------------------------------------------------------

TEST(ConfiguracaoAtualizacao, DesligadaPorPadraoComCodigoProprio) {
    QTemporaryDir pasta;
    struct Caso {
        const char* ini;
        bool ligada;
        int codigo;
        QString chave;
    };
    const QString padrao = pasta.filePath(QStringLiteral("ChaveAtualizacao.pem"));
    const Caso casos[] = {
        {"", false, 1005, padrao},
        {"[ATUALIZACAO_KELV]\r\nLigada=N\r\n", false, 1005, padrao},
        {"[atualizacao_kelv]\r\nLigada=s\r\n", true, 1005, padrao},
        {"[ATUALIZACAO_KELV]\r\nLigada=S\r\nCodigoSistema=1010\r\nChavePublica=chaves/loja.pem\r\n", true, 1010,
         pasta.filePath(QStringLiteral("chaves/loja.pem"))},
        {"[ATUALIZACAO_KELV]\r\nLigada=S\r\nChavePublica=/etc/kelv/loja.pem\r\n", true, 1005,
         QStringLiteral("/etc/kelv/loja.pem")},
    };
    for (const Caso& c : casos) {
        const QString arquivo = pasta.filePath(QStringLiteral("Quorvel.ini"));
        gravarBytes(arquivo, c.ini);
        ArquivoIni ini(arquivo);
        const TConfiguracaoAtualizacao cfg = lerConfiguracaoAtualizacao(ini, pasta.path());
        EXPECT_EQ(cfg.ligada, c.ligada) << c.ini;
        EXPECT_EQ(cfg.codigoSistema, c.codigo) << c.ini;
        EXPECT_EQ(cfg.arquivoChavePublica, c.chave) << c.ini;
    }
    EXPECT_GT(CODIGO_SISTEMA_PADRAO, 1000);

    // A code that is not a positive whole number took its leading digits
    // («10O5» with a letter O was code 10, another program's published copy,
    // read and published over). With the update on it is refused, naming the
    // file and the key; with it off it is not used.
    for (const char* codigo : {"10O5", "1005a", "0x10", "-5", "0", "1,5"}) {
        SCOPED_TRACE(codigo);
        const QString arquivo = pasta.filePath(QStringLiteral("Quorvel.ini"));
        gravarBytes(arquivo, QByteArray("[ATUALIZACAO_KELV]\r\nLigada=S\r\nCodigoSistema=") + codigo + "\r\n");
        try {
            const TConfiguracaoAtualizacao cfg = lerConfiguracaoAtualizacao(ArquivoIni(arquivo), pasta.path());
            ADD_FAILURE() << "aceito como " << cfg.codigoSistema;
        } catch (const Excecao& e) {
            EXPECT_EQ(e.mensagem(),
                      QStringLiteral("O código do sistema no Quorvel.ini ([ATUALIZACAO_KELV] CodigoSistema) é \"%1\", "
                                     "que não é um número inteiro positivo; a atualização automática fica desligada "
                                     "até que ele seja corrigido.")
                          .arg(QString::fromLatin1(codigo)));
        }
        gravarBytes(arquivo, QByteArray("[ATUALIZACAO_KELV]\r\nLigada=N\r\nCodigoSistema=") + codigo + "\r\n");
        EXPECT_FALSE(lerConfiguracaoAtualizacao(ArquivoIni(arquivo), pasta.path()).ligada);
    }
}

TEST(ConfiguracaoAtualizacao, DesligadaNoSqlServerESemATabelaDeAssinaturas) {
    EXPECT_FALSE(motivoAtualizacaoDesligada(db::Motor::SQLServer, true).isEmpty());
    EXPECT_FALSE(motivoAtualizacaoDesligada(db::Motor::SQLite, false).isEmpty());
    EXPECT_FALSE(motivoAtualizacaoDesligada(db::Motor::PostgreSQL, false).isEmpty());
    EXPECT_TRUE(motivoAtualizacaoDesligada(db::Motor::SQLite, true).isEmpty());
    EXPECT_TRUE(motivoAtualizacaoDesligada(db::Motor::PostgreSQL, true).isEmpty());
}

// --- the check on the database ------------------------------------------------------------

class AtualizacaoEmBanco : public TesteEmBanco {
public:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        programa.caminho = pasta.filePath(QStringLiteral("KELV100"));
        programa.versao = VERSAO_LOCAL;
        gravarBytes(programa.caminho, binario('A'), true);
        assinarLocal(true);
    }

    void assinarLocal(bool assinado) {
        if (assinado)
            gravarBytes(programa.caminhoAssinatura(), chave().assinarPrograma(VERSAO_LOCAL, binario('A')));
        else
            QFile::remove(programa.caminhoAssinatura());
    }

    TAmbienteAtualizacao ambiente() {
        TAmbienteAtualizacao a;
        a.stringConexao = banco().stringConexao();
        a.pastaBase = banco().pasta();
        a.codigoSistema = CODIGO;
        a.chave = chave().publica();
        a.programa = programa;
        a.memoria = memoria;
        if (substituicao) a.substituicao = substituicao;
        return a;
    }

    TResultadoAtualizacao verificar() {
        return verificarAtualizacao(conexao(), ambiente(), [this](const ui::Mensagem& m) { avisos.push_back(m); });
    }

    // A row of ProgramasQuorvel (and of our signature table when `assinatura`
    // is not null).
    void publicada(int codigo, const QVariant& versao, const QByteArray& bytes, const QVariant& flag,
                   const QByteArray& assinatura = {}) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("INSERT INTO ProgramasQuorvel VALUES(:cdSistema,:nrVersao,:dsBinary,:Flag)"));
        q.param(QStringLiteral("cdSistema"), codigo).param(QStringLiteral("dsBinary"), QVariant(bytes));
        if (versao.isNull()) q.paramNulo(QStringLiteral("nrVersao"));
        else q.param(QStringLiteral("nrVersao"), versao);
        if (flag.isNull()) q.paramNulo(QStringLiteral("Flag"));
        else q.param(QStringLiteral("Flag"), flag);
        q.execSQL();
        if (assinatura.isNull()) return;
        q.setSQL(QStringLiteral("insert into kelv_assinatura_programa (cdSistema, dsAssinatura) values (:c, :a)"));
        q.param(QStringLiteral("c"), codigo).param(QStringLiteral("a"), QVariant(assinatura));
        q.execSQL();
    }
    void publicadaAssinada(const QString& versao, char letra, const QVariant& flag = 1) {
        publicada(CODIGO, versao, binario(letra), flag, chave().assinarPrograma(versao, binario(letra)));
    }

    // The rows as "code|version|executable|Flag|signature": the executable by
    // its letter, the signature as "assinada" when it verifies for that
    // version and those bytes.
    QStringList linhas() {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select P.cdSistema, P.nrVersao, P.dsBinary, P.Flag, A.dsAssinatura from "
                                "ProgramasQuorvel P left join kelv_assinatura_programa A on A.cdSistema = "
                                "P.cdSistema order by P.cdSistema"));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next()) {
            const db::Campo versao = q.campo(QStringLiteral("nrVersao"));
            const QByteArray bytes = q.campo(QStringLiteral("dsBinary")).asBytes();
            QString letra = QStringLiteral("?");
            for (char l : {'A', 'B', 'C', 'W'})
                if (bytes == binario(l)) letra = QString(QLatin1Char(l));
            const db::Campo flag = q.campo(QStringLiteral("Flag"));
            const db::Campo assinatura = q.campo(QStringLiteral("dsAssinatura"));
            QString sit = QStringLiteral("-");
            if (!assinatura.isNull())
                sit = chave().publica().confere(mensagemAssinada(versao.asString(), bytes), assinatura.asBytes())
                          ? QStringLiteral("assinada")
                          : QStringLiteral("invalida");
            r << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(q.campo(QStringLiteral("cdSistema")).asInteger())
                     .arg(versao.isNull() ? QStringLiteral("NULL") : versao.asString(), letra,
                          flag.isNull() ? QStringLiteral("NULL") : QString::number(flag.asInteger()), sit);
        }
        return r;
    }

    // The executable's letter.
    QString executavel() {
        const QByteArray bytes = lerBytes(programa.caminho);
        for (char l : {'A', 'B', 'C'})
            if (bytes == binario(l)) return QString(QLatin1Char(l));
        return QStringLiteral("?");
    }
    // What else lies in the folder besides the executable and its signature.
    QStringList sobras() {
        QStringList r = QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden);
        r.removeAll(QStringLiteral("KELV100"));
        r.removeAll(QStringLiteral("KELV100.sig"));
        return r;
    }

    QTemporaryDir pasta;
    TProgramaLocal programa;
    std::shared_ptr<TMemoriaAtualizacao> memoria = std::make_shared<TMemoriaAtualizacao>();
    std::shared_ptr<TSubstituicaoExecutavel> substituicao;
    std::vector<ui::Mensagem> avisos;
};

// The decision on the row of this program's code, with the rows after it. A
// row of the Windows build (code 5, newer) stands beside ours in every case
// and is never touched.
TEST_P(AtualizacaoEmBanco, DecisaoPelaLinhaDoPrograma) {
    using D = Decisao;
    struct Caso {
        const char* nome;
        std::function<void(AtualizacaoEmBanco&)> preparar;
        bool localAssinado;
        Decisao decisao;
        bool feito;
        const char* linhaDepois;  // of code 1005; nullptr: no row
        const char* executavelDepois;
    };
    const Caso casos[] = {
        {"sem linha", [](auto&) {}, true, D::PublicarNovo, true, "1005|1.0.0.5|A|1|assinada", "A"},
        {"sem linha, executavel sem assinatura", [](auto&) {}, false, D::PublicarNovo, false, nullptr, "A"},
        {"Flag 0", [](auto& t) { t.publicadaAssinada(QStringLiteral("1.0.0.1"), 'B', 0); }, true, D::Nada, false,
         "1005|1.0.0.1|B|0|assinada", "A"},
        {"Flag NULL", [](auto& t) { t.publicadaAssinada(QStringLiteral("1.0.0.9"), 'C', QVariant()); }, true, D::Nada,
         false, "1005|1.0.0.9|C|NULL|assinada", "A"},
        {"Flag negativo", [](auto& t) { t.publicadaAssinada(QStringLiteral("1.0.0.9"), 'C', -1); }, true, D::Nada,
         false, "1005|1.0.0.9|C|-1|assinada", "A"},
        {"armazenada mais antiga", [](auto& t) { t.publicadaAssinada(QStringLiteral("1.0.0.4"), 'B'); }, true,
         D::PublicarSobre, true, "1005|1.0.0.5|A|1|assinada", "A"},
        {"armazenada mais antiga, executavel sem assinatura",
         [](auto& t) { t.publicadaAssinada(QStringLiteral("1.0.0.4"), 'B'); }, false, D::PublicarSobre, false,
         "1005|1.0.0.4|B|1|assinada", "A"},
        {"armazenada mais antiga sem assinatura, executavel assinado",
         [](auto& t) { t.publicada(CODIGO, QStringLiteral("0.9.0.0"), binario('B'), 3); }, true, D::PublicarSobre,
         true, "1005|1.0.0.5|A|3|assinada", "A"},
        {"armazenada mais nova", [](auto& t) { t.publicadaAssinada(QStringLiteral("1.0.0.10"), 'C', 2); }, true,
         D::Substituir, true, "1005|1.0.0.10|C|2|assinada", "C"},
        {"armazenada mais nova sem assinatura",
         [](auto& t) { t.publicada(CODIGO, QStringLiteral("1.0.0.10"), binario('C'), 1); }, true, D::Substituir,
         false, "1005|1.0.0.10|C|1|-", "A"},
        {"iguais", [](auto& t) { t.publicadaAssinada(QStringLiteral("1.0.0.5"), 'B'); }, true, D::Nada, false,
         "1005|1.0.0.5|B|1|assinada", "A"},
        {"versao NULL", [](auto& t) { t.publicada(CODIGO, QVariant(), binario('C'), 1); }, true, D::Nada, false,
         "1005|NULL|C|1|-", "A"},
        {"versao de tres partes", [](auto& t) { t.publicadaAssinada(QStringLiteral("1.0.10"), 'C'); }, true, D::Nada,
         false, "1005|1.0.10|C|1|assinada", "A"},
    };
    const QString windows = QStringLiteral("5|9.9.9.9|W|1|-");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conexao().executar(QStringLiteral("delete from ProgramasQuorvel"));
        conexao().executar(QStringLiteral("delete from kelv_assinatura_programa"));
        gravarBytes(programa.caminho, binario('A'), true);
        QFile::remove(programa.caminhoBackup());
        assinarLocal(c.localAssinado);
        memoria = std::make_shared<TMemoriaAtualizacao>();
        publicada(5, QStringLiteral("9.9.9.9"), binario('W'), 1);
        c.preparar(*this);

        const TResultadoAtualizacao r = verificar();
        EXPECT_EQ(r.decisao, c.decisao);
        EXPECT_EQ(r.feito, c.feito);
        QStringList esperadas{windows};
        if (c.linhaDepois) esperadas << QString::fromUtf8(c.linhaDepois);
        EXPECT_EQ(linhas(), esperadas);
        EXPECT_EQ(executavel(), QString::fromUtf8(c.executavelDepois));
        EXPECT_FALSE(conexao().emTransacao());
    }
}

// Another till publishes a newer copy between this check's read of the row
// and its write: the older build does not overwrite it.
TEST_P(AtualizacaoEmBanco, PublicacaoNaoPassaPorCimaDeOutraMaisNova) {
    publicadaAssinada(QStringLiteral("1.0.0.4"), 'B');
    // The executable is a pipe: the check, having read the row, waits on it
    // until this test has published the newer copy.
    QFile::remove(programa.caminho);
    const QByteArray caminho = QFile::encodeName(programa.caminho);
    ASSERT_EQ(::mkfifo(caminho.constData(), 0700), 0);
    TAtualizacao verificacao(ambiente());
    verificacao.start();
    int fd = -1;
    for (int i = 0; i < 6000 && fd < 0; ++i) {
        fd = ::open(caminho.constData(), O_WRONLY | O_NONBLOCK);  // only once the check opened it
        if (fd < 0) QThread::msleep(10);
    }
    ASSERT_GE(fd, 0);
    ::fcntl(fd, F_SETFL, 0);

    conexao().executar(QStringLiteral("delete from ProgramasQuorvel"));
    conexao().executar(QStringLiteral("delete from kelv_assinatura_programa"));
    publicadaAssinada(QStringLiteral("1.0.0.9"), 'C');
    const QByteArray a = binario('A');
    EXPECT_EQ(::write(fd, a.constData(), static_cast<size_t>(a.size())), a.size());
    ::close(fd);

    ASSERT_TRUE(verificacao.wait(QDeadlineTimer(60000)));
    EXPECT_TRUE(verificacao.resultado().erro.isEmpty()) << verificacao.resultado().erro.toStdString();
    EXPECT_EQ(verificacao.resultado().decisao, Decisao::PublicarSobre);
    EXPECT_FALSE(verificacao.resultado().feito);
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("1005|1.0.0.9|C|1|assinada")});
}

// Two tills publishing the first copy at once: the one whose insert meets
// the other's row (the same code) has published nothing and failed at
// nothing; the other's copy stands, and the next check decides by it.
TEST_P(AtualizacaoEmBanco, PrimeiraPublicacaoDeOutroCaixaAntesNaoEhFalha) {
    // The executable is a pipe: the check, having found no row, waits on it
    // until this test has published the other till's copy.
    QFile::remove(programa.caminho);
    const QByteArray caminho = QFile::encodeName(programa.caminho);
    ASSERT_EQ(::mkfifo(caminho.constData(), 0700), 0);
    TAtualizacao verificacao(ambiente());
    verificacao.start();
    int fd = -1;
    for (int i = 0; i < 6000 && fd < 0; ++i) {
        fd = ::open(caminho.constData(), O_WRONLY | O_NONBLOCK);  // only once the check opened it
        if (fd < 0) QThread::msleep(10);
    }
    ASSERT_GE(fd, 0);
    ::fcntl(fd, F_SETFL, 0);

    publicadaAssinada(QStringLiteral("1.0.0.9"), 'C');
    const QByteArray a = binario('A');
    EXPECT_EQ(::write(fd, a.constData(), static_cast<size_t>(a.size())), a.size());
    ::close(fd);

    ASSERT_TRUE(verificacao.wait(QDeadlineTimer(60000)));
    EXPECT_TRUE(verificacao.resultado().erro.isEmpty()) << verificacao.resultado().erro.toStdString();
    EXPECT_EQ(verificacao.resultado().decisao, Decisao::PublicarNovo);
    EXPECT_FALSE(verificacao.resultado().feito);
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("1005|1.0.0.9|C|1|assinada")});
}

// The publication's COMMIT reached the server and its answer was lost: the
// copy is this till's own, stored; the check says it was published, not
// that it failed, and the next check finds it equal and does nothing. Both
// the first copy of the code and the one over an older copy.
TEST_P(AtualizacaoEmBanco, RespostaDoCommitPerdidaNaPublicacaoDitaPublicada) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "a resposta do COMMIT é cortada pelo proxy do PostgreSQL";
    for (const bool sobreAntiga : {false, true}) {
        SCOPED_TRACE(sobreAntiga ? "sobre a 1.0.0.1" : "primeira cópia");
        conexao().executar(QStringLiteral("delete from ProgramasQuorvel"));
        conexao().executar(QStringLiteral("delete from kelv_assinatura_programa"));
        if (sobreAntiga) publicadaAssinada(QStringLiteral("1.0.0.1"), 'C');
        CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
        ASSERT_TRUE(caixa.conexao);
        TResultadoAtualizacao r;
        QString erro;
        LogDoPrograma log;
        caixa.cortando(COMMIT_CHEGOU, [&] {
            try {
                r = verificarAtualizacao(*caixa.conexao, ambiente(), [this](const ui::Mensagem& m) { avisos.push_back(m); });
            } catch (const std::exception& e) {
                erro = QString::fromUtf8(e.what());
            }
        });
        EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
        EXPECT_EQ(r.decisao, sobreAntiga ? Decisao::PublicarSobre : Decisao::PublicarNovo);
        EXPECT_TRUE(r.feito);
        EXPECT_TRUE(log.texto().contains(QStringLiteral("versão 1.0.0.5 publicada para o código 1005."))) << log.texto().toStdString();
        EXPECT_FALSE(log.texto().contains(QStringLiteral("outro caixa"))) << log.texto().toStdString();
        EXPECT_EQ(linhas(), QStringList{QStringLiteral("1005|1.0.0.5|A|1|assinada")});
        EXPECT_TRUE(avisos.empty());
        const TResultadoAtualizacao depois = verificar();
        EXPECT_EQ(depois.decisao, Decisao::Nada);
        EXPECT_FALSE(depois.feito);
        EXPECT_EQ(linhas(), QStringList{QStringLiteral("1005|1.0.0.5|A|1|assinada")});
    }
}

// A newer signed copy is installed for the next start: the new file holds the
// stored bytes and runs, the old one is kept as OLD_KELV100, and the
// operator is told once.
TEST_P(AtualizacaoEmBanco, NovaAssinadaInstaladaParaOProximoInicio) {
    publicadaAssinada(QStringLiteral("1.0.0.10"), 'C');
    const TResultadoAtualizacao r = verificar();
    EXPECT_TRUE(r.feito);
    EXPECT_EQ(lerBytes(programa.caminho), binario('C'));
    EXPECT_TRUE(QFileInfo(programa.caminho).isExecutable());
    EXPECT_EQ(lerBytes(pasta.filePath(QStringLiteral("OLD_KELV100"))), binario('A'));
    EXPECT_EQ(sobras(), QStringList{QStringLiteral("OLD_KELV100")});
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].texto,
              QStringLiteral("KELV100 foi atualizado(a).\rAs alterações terão efeito após sua reinicialização."));
    EXPECT_EQ(avisos[0].icone, ui::Icone::Informacao);

    // The running program still has the old version: the same copy is not
    // installed again every minute; a newer one is.
    EXPECT_FALSE(verificar().feito);
    EXPECT_EQ(avisos.size(), 1u);
    conexao().executar(QStringLiteral("delete from ProgramasQuorvel"));
    conexao().executar(QStringLiteral("delete from kelv_assinatura_programa"));
    publicadaAssinada(QStringLiteral("1.0.1.0"), 'B');
    EXPECT_TRUE(verificar().feito);
    EXPECT_EQ(lerBytes(programa.caminho), binario('B'));
    EXPECT_EQ(lerBytes(pasta.filePath(QStringLiteral("OLD_KELV100"))), binario('C'));
}

// The installed build's signature lies beside it: once it runs (the next
// start) it publishes itself over an older copy like any signed build.
TEST_P(AtualizacaoEmBanco, InstaladaLevaSuaAssinaturaEPublicaDepoisDoReinicio) {
    publicadaAssinada(QStringLiteral("1.0.0.10"), 'C');
    ASSERT_TRUE(verificar().feito);
    EXPECT_TRUE(chave().publica().confere(mensagemAssinada(QStringLiteral("1.0.0.10"), lerBytes(programa.caminho)),
                                          lerBytes(programa.caminhoAssinatura())));
    EXPECT_EQ(sobras(), QStringList{QStringLiteral("OLD_KELV100")});

    // The next start: the new version runs; meanwhile the row went back to
    // an older copy.
    programa.versao = QStringLiteral("1.0.0.10");
    memoria = std::make_shared<TMemoriaAtualizacao>();
    conexao().executar(QStringLiteral("delete from ProgramasQuorvel"));
    conexao().executar(QStringLiteral("delete from kelv_assinatura_programa"));
    publicadaAssinada(QStringLiteral("1.0.0.4"), 'B');
    const TResultadoAtualizacao r = verificar();
    EXPECT_EQ(r.decisao, Decisao::PublicarSobre);
    EXPECT_TRUE(r.feito);
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("1005|1.0.0.10|C|1|assinada")});
}

// A stop between the installation's two renames (the new executable in
// place, its signature still under the pending name, the old signature
// beside it) does not leave the build without its signature: the next check
// completes the pair and the build publishes itself.
TEST_P(AtualizacaoEmBanco, ParadaEntreAsDuasTrocasNaoDeixaABuildSemAssinatura) {
    const QByteArray assinaturaAntiga = lerBytes(programa.caminhoAssinatura());
    // Where the installation keeps the new signature until its rename.
    const QString pendente = pasta.filePath(QStringLiteral(".KELV100.sig.novo"));
    publicadaAssinada(QStringLiteral("1.0.0.10"), 'C');
    ASSERT_TRUE(verificar().feito);
    // The state such a stop leaves.
    const QByteArray assinaturaNova = lerBytes(programa.caminhoAssinatura());
    ASSERT_TRUE(QFile::rename(programa.caminhoAssinatura(), pendente));
    if (!assinaturaAntiga.isEmpty()) {
        QFile f(programa.caminhoAssinatura());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(assinaturaAntiga);
    }

    programa.versao = QStringLiteral("1.0.0.10");
    memoria = std::make_shared<TMemoriaAtualizacao>();
    conexao().executar(QStringLiteral("delete from ProgramasQuorvel"));
    conexao().executar(QStringLiteral("delete from kelv_assinatura_programa"));
    publicadaAssinada(QStringLiteral("1.0.0.4"), 'B');
    const TResultadoAtualizacao r = verificar();
    EXPECT_EQ(r.decisao, Decisao::PublicarSobre);
    EXPECT_TRUE(r.feito);
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("1005|1.0.0.10|C|1|assinada")});
    EXPECT_EQ(lerBytes(programa.caminhoAssinatura()), assinaturaNova) << "the pair completed";
    EXPECT_FALSE(QFileInfo::exists(pendente));
}

// A copy whose signature does not verify is never installed; the operator is
// told once per start, and later checks go on.
TEST_P(AtualizacaoEmBanco, AssinaturaErradaNaoMudaNada) {
    const ChaveDeTeste outra;
    const QString versao = QStringLiteral("1.0.0.10");
    QByteArray alterado = binario('C');
    alterado[100] = 'X';
    struct Caso {
        const char* nome;
        QByteArray bytes;
        QByteArray assinatura;
    };
    const Caso casos[] = {
        {"outra chave", binario('C'), outra.assinarPrograma(versao, binario('C'))},
        {"assinatura de outra versao", binario('C'), chave().assinarPrograma(QStringLiteral("1.0.0.6"), binario('C'))},
        {"bytes trocados depois de assinados", alterado, chave().assinarPrograma(versao, binario('C'))},
        {"assinatura de outro programa", binario('C'), chave().assinarPrograma(versao, binario('W'))},
        {"sem assinatura", binario('C'), QByteArray()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conexao().executar(QStringLiteral("delete from ProgramasQuorvel"));
        conexao().executar(QStringLiteral("delete from kelv_assinatura_programa"));
        memoria = std::make_shared<TMemoriaAtualizacao>();
        avisos.clear();
        publicada(CODIGO, versao, c.bytes, 1, c.assinatura);

        // Fetched once; while the row stays the same the copy is not
        // fetched again.
        const TResultadoAtualizacao primeira = verificar();
        EXPECT_FALSE(primeira.feito);
        EXPECT_TRUE(primeira.copiaLida);
        for (int i = 0; i < 2; ++i) {
            const TResultadoAtualizacao outra = verificar();
            EXPECT_EQ(outra.decisao, Decisao::Substituir);
            EXPECT_FALSE(outra.feito);
            EXPECT_FALSE(outra.copiaLida);
        }
        EXPECT_EQ(lerBytes(programa.caminho), binario('A'));
        EXPECT_TRUE(sobras().isEmpty()) << sobras().join(u',').toStdString();
        ASSERT_EQ(avisos.size(), 1u);
        EXPECT_EQ(avisos[0].texto, QStringLiteral("A versão 1.0.0.10 publicada no banco de dados não tem assinatura "
                                                  "válida. O sistema não foi atualizado."));
        EXPECT_EQ(avisos[0].icone, ui::Icone::Erro);
    }
    // A valid signature later (the same version and bytes, the row
    // changed) is fetched and installed.
    conexao().executar(QStringLiteral("delete from ProgramasQuorvel"));
    conexao().executar(QStringLiteral("delete from kelv_assinatura_programa"));
    publicadaAssinada(versao, 'C');
    const TResultadoAtualizacao r = verificar();
    EXPECT_TRUE(r.copiaLida);
    EXPECT_TRUE(r.feito);
    EXPECT_EQ(lerBytes(programa.caminho), binario('C'));
}

namespace {

// Writes half the bytes and fails, as a full disk does.
class GravacaoQueFalha : public TSubstituicaoExecutavel {
protected:
    bool gravar(QFile& arquivo, const QByteArray& bytes) override {
        arquivo.write(bytes.left(bytes.size() / 2));
        return false;
    }
};

} // namespace

TEST_P(AtualizacaoEmBanco, FalhaAoGravarDeixaOExecutavelNoLugar) {
    substituicao = std::make_shared<GravacaoQueFalha>();
    gravarBytes(programa.caminhoBackup(), binario('B'));  // a backup from an earlier update
    const QFileDevice::Permissions antes = QFileInfo(programa.caminho).permissions();
    publicadaAssinada(QStringLiteral("1.0.0.10"), 'C');

    const TResultadoAtualizacao r = verificar();
    EXPECT_EQ(r.decisao, Decisao::Substituir);
    EXPECT_FALSE(r.feito);
    EXPECT_EQ(lerBytes(programa.caminho), binario('A'));
    EXPECT_EQ(QFileInfo(programa.caminho).permissions(), antes);
    EXPECT_EQ(lerBytes(programa.caminhoBackup()), binario('B'));
    EXPECT_EQ(sobras(), QStringList{QStringLiteral("OLD_KELV100")});
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].texto, QStringLiteral("Ocorreu um problema durante a atualização. O sistema não foi atualizado"));
    EXPECT_EQ(avisos[0].titulo, QStringLiteral("Erro"));
    EXPECT_EQ(avisos[0].icone, ui::Icone::Erro);

    // Once the disk takes it, the next check installs it.
    substituicao.reset();
    EXPECT_TRUE(verificar().feito);
    EXPECT_EQ(lerBytes(programa.caminho), binario('C'));
    EXPECT_EQ(lerBytes(programa.caminhoBackup()), binario('A'));
}

// A NULL or malformed stored version is logged once per start, shown to no
// one, and the checks go on.
TEST_P(AtualizacaoEmBanco, VersaoMalFormadaRegistradaUmaVez) {
    LogCapturado log;
    publicada(CODIGO, QVariant(), binario('C'), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(verificar().decisao, Decisao::Nada);
    EXPECT_EQ(log.contendo(QStringLiteral("(NULL)")), 1) << log.linhas().join(u'\n').toStdString();
    conexao().executar(QStringLiteral("update ProgramasQuorvel set nrVersao = '1.0.x.10'"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(verificar().decisao, Decisao::Nada);
    EXPECT_EQ(log.contendo(QStringLiteral("\"1.0.x.10\"")), 1) << log.linhas().join(u'\n').toStdString();
    EXPECT_TRUE(avisos.empty());

    conexao().executar(QStringLiteral("delete from ProgramasQuorvel"));
    publicadaAssinada(QStringLiteral("1.0.0.10"), 'C');
    EXPECT_TRUE(verificar().feito);
}

// --- the thread and the timer ------------------------------------------------------------

namespace {

// Holds the check inside the write until the test lets it go.
class GravacaoPresa : public TSubstituicaoExecutavel {
public:
    QSemaphore entrou, liberar;
    std::atomic<int> vezes{0};

protected:
    bool gravar(QFile& arquivo, const QByteArray& bytes) override {
        ++vezes;
        entrou.release();
        if (!liberar.tryAcquire(1, 60000)) return false;
        return TSubstituicaoExecutavel::gravar(arquivo, bytes);
    }
};

} // namespace

TEST_P(AtualizacaoEmBanco, DuasVerificacoesNuncaAoMesmoTempo) {
    ui::RoteiroAtivo roteiro;
    auto presa = std::make_shared<GravacaoPresa>();
    substituicao = presa;
    publicadaAssinada(QStringLiteral("1.0.0.10"), 'C');
    ModuloDeTeste modulo(banco());
    TDModulo& dm = modulo.modulo();
    dm.ligarAtualizacao(ambiente());
    EXPECT_TRUE(dm.tmrAtualizacao.isActive());
    EXPECT_EQ(dm.tmrAtualizacao.interval(), 60000);
    QSignalSpy verificada(&dm, &TDModulo::atualizacaoVerificada);

    dm.tmrAtualizacaoTimer();
    ASSERT_TRUE(presa->entrou.tryAcquire(1, 60000));
    EXPECT_TRUE(dm.atualizacaoEmAndamento());
    EXPECT_FALSE(dm.tmrAtualizacao.isActive());  // stopped while the check runs

    // A second tick starts nothing; a second thread started by hand ends
    // at once without reading anything.
    dm.tmrAtualizacaoTimer();
    TAtualizacao outra(ambiente());
    outra.start();
    ASSERT_TRUE(outra.wait(QDeadlineTimer(60000)));
    EXPECT_TRUE(outra.resultado().ocupado);

    presa->liberar.release();
    ASSERT_TRUE(verificada.wait(60000));
    EXPECT_EQ(presa->vezes.load(), 1);
    EXPECT_TRUE(dm.ultimaAtualizacao().feito);
    EXPECT_FALSE(dm.atualizacaoEmAndamento());
    EXPECT_TRUE(dm.tmrAtualizacao.isActive());  // armed again
    EXPECT_EQ(lerBytes(programa.caminho), binario('C'));
    // The message reached the operator on the main thread.
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Informacao);
}

TEST_P(AtualizacaoEmBanco, TimerVoltaDepoisDeUmErro) {
    LogCapturado log;
    ModuloDeTeste modulo(banco());
    TDModulo& dm = modulo.modulo();
    dm.ligarAtualizacao(ambiente());
    QSignalSpy verificada(&dm, &TDModulo::atualizacaoVerificada);
    // The publication fails half-way: the signature table is gone.
    modulo.executar(QStringLiteral("DROP TABLE kelv_assinatura_programa"));

    dm.tmrAtualizacaoTimer();
    ASSERT_TRUE(verificada.wait(60000));
    EXPECT_FALSE(dm.ultimaAtualizacao().erro.isEmpty());
    EXPECT_TRUE(dm.tmrAtualizacao.isActive());
    EXPECT_EQ(log.contendo(QStringLiteral("a verificação falhou")), 1);
    db::Query q(conexao());  // nothing half-published
    q.setSQL(QStringLiteral("select count(*) as n from ProgramasQuorvel"));
    q.open();
    EXPECT_EQ(q.campo(QStringLiteral("n")).asInteger(), 0);
    q.close();

    // The next tick works again.
    modulo.executar(QStringLiteral("CREATE TABLE kelv_assinatura_programa (cdSistema INTEGER NOT NULL PRIMARY KEY, "
                                   "dsAssinatura %1 NOT NULL)")
                        .arg(banco().conexao().motor() == db::Motor::PostgreSQL ? QStringLiteral("BYTEA")
                                                                                : QStringLiteral("BLOB")));
    dm.tmrAtualizacaoTimer();
    ASSERT_TRUE(verificada.wait(60000));
    EXPECT_TRUE(dm.ultimaAtualizacao().erro.isEmpty()) << dm.ultimaAtualizacao().erro.toStdString();
    EXPECT_TRUE(dm.ultimaAtualizacao().feito);
    EXPECT_TRUE(dm.tmrAtualizacao.isActive());
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("1005|1.0.0.5|A|1|assinada")});
}

// Start-up as the program runs it: off unless Quorvel.ini turns it on with a
// readable key; on, the first tick publishes this executable under the
// configured code and the compiled-in version.
TEST_P(AtualizacaoEmBanco, LigadaNaPartidaSoComConfiguracaoEChave) {
    ModuloDeTeste modulo(banco());
    TDModulo& dm = modulo.modulo();
    const QString versao = QStringLiteral(KELV_VERSAO);
    gravarBytes(programa.caminhoAssinatura(), chave().assinarPrograma(versao, binario('A')));
    const QString quorvel = pasta.filePath(QStringLiteral("Quorvel.ini"));
    struct Caso {
        const char* ini;
        QByteArray pem;
        bool ligada;
    };
    const Caso casos[] = {
        {nullptr, chave().pemPublico(), false},
        {"[ATUALIZACAO_KELV]\r\nLigada=N\r\n", chave().pemPublico(), false},
        {"[ATUALIZACAO_KELV]\r\nLigada=S\r\n", QByteArray(), false},
        {"[ATUALIZACAO_KELV]\r\nLigada=S\r\n", QByteArray("not a key"), false},
        // A letter O for a zero: code 10 is another program's row.
        {"[ATUALIZACAO_KELV]\r\nLigada=S\r\nCodigoSistema=10O5\r\n", chave().pemPublico(), false},
        {"[ATUALIZACAO_KELV]\r\nLigada=S\r\nCodigoSistema=1010\r\n", chave().pemPublico(), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ini ? c.ini : "sem Quorvel.ini");
        QFile::remove(quorvel);
        if (c.ini) gravarBytes(quorvel, c.ini);
        QFile::remove(pasta.filePath(QStringLiteral("ChaveAtualizacao.pem")));
        if (!c.pem.isNull()) gravarBytes(pasta.filePath(QStringLiteral("ChaveAtualizacao.pem")), c.pem);
        EXPECT_EQ(ligarAtualizacaoConfigurada(dm, pasta.path(), programa.caminho), c.ligada);
        EXPECT_EQ(dm.tmrAtualizacao.isActive(), c.ligada);
    }
    QSignalSpy verificada(&dm, &TDModulo::atualizacaoVerificada);
    dm.tmrAtualizacaoTimer();
    ASSERT_TRUE(verificada.wait(60000));
    EXPECT_TRUE(dm.ultimaAtualizacao().feito) << dm.ultimaAtualizacao().erro.toStdString();
    EXPECT_EQ(linhas(), QStringList{QStringLiteral("1010|%1|A|1|assinada").arg(versao)});
}

// --- two copies of the program installing in one folder -------------------------------

namespace {

// Lets the test go on once it is told that another copy is installing.
class EsperaOutraCopia : public TSubstituicaoExecutavel {
public:
    explicit EsperaOutraCopia(std::function<void()> aviso) : aviso_(std::move(aviso)) {}
    std::atomic<int> avisada{0};

protected:
    void outraCopiaInstalando() override {
        ++avisada;
        aviso_();
    }

private:
    std::function<void()> aviso_;
};

// A copy stopped in the middle of its write (killed, or a slow disk): half
// the bytes are in its file when the test lets it stop.
class GravacaoCortada : public TSubstituicaoExecutavel {
public:
    QSemaphore parou, liberar;

protected:
    bool gravar(QFile& arquivo, const QByteArray& bytes) override {
        arquivo.write(bytes.left(bytes.size() / 2));
        arquivo.flush();
        parou.release();
        liberar.tryAcquire(1, 60000);
        return false;
    }
    void outraCopiaInstalando() override { parou.release(); }
};

} // namespace

// Two copies of the program in one folder (a second database, a folder the
// tills share) install the same published version at one moment. One puts
// it in place; the other, held on the way, is not told a failure that is
// not true, does not install it again later (the backup keeps the version
// that ran before) and leaves nothing behind.
TEST_P(AtualizacaoEmBanco, DuasCopiasNaMesmaPastaInstalamUmaVez) {
    ui::RoteiroAtivo roteiro;
    LogCapturado log;
    publicadaAssinada(QStringLiteral("1.0.0.10"), 'C');

    // The first copy, on a thread of its own, is held inside its write.
    auto presa = std::make_shared<GravacaoPresa>();
    TAmbienteAtualizacao primeira = ambiente();
    primeira.substituicao = presa;
    primeira.memoria = std::make_shared<TMemoriaAtualizacao>();
    TAtualizacao verificacao(primeira);
    verificacao.start();
    ASSERT_TRUE(presa->entrou.tryAcquire(1, 60000));

    // The second copy checks meanwhile; the first goes on as soon as the
    // second finds it installing.
    std::atomic<bool> solta{false};
    auto soltar = [&] {
        if (!solta.exchange(true)) presa->liberar.release();
    };
    auto segunda = std::make_shared<EsperaOutraCopia>(soltar);
    substituicao = segunda;
    const TResultadoAtualizacao r2 = verificar();
    soltar();
    ASSERT_TRUE(verificacao.wait(QDeadlineTimer(60000)));
    QCoreApplication::processEvents();  // its message, posted to this thread
    const TResultadoAtualizacao r1 = verificacao.resultado();
    EXPECT_TRUE(r1.erro.isEmpty()) << r1.erro.toStdString();

    EXPECT_EQ(lerBytes(programa.caminho), binario('C'));
    EXPECT_TRUE(QFileInfo(programa.caminho).isExecutable());
    EXPECT_EQ(lerBytes(programa.caminhoBackup()), binario('A'));
    EXPECT_TRUE(r1.feito) << log.linhas().join(u'\n').toStdString();
    EXPECT_TRUE(r2.feito) << log.linhas().join(u'\n').toStdString();
    // Each operator is told the truth: the next start runs 1.0.0.10.
    const QString atualizado =
        QStringLiteral("KELV100 foi atualizado(a).\rAs alterações terão efeito após sua reinicialização.");
    QStringList textos;
    for (const ui::Mensagem& m : roteiro.mostradas()) textos << m.texto;
    for (const ui::Mensagem& m : avisos) textos << m.texto;
    EXPECT_EQ(textos, (QStringList{atualizado, atualizado}));
    EXPECT_EQ(log.contendo(QStringLiteral("não foi instalada")), 0) << log.linhas().join(u'\n').toStdString();

    // The later checks of either copy install nothing again: the backup
    // still holds the version that ran before.
    for (auto m : {primeira.memoria, memoria}) {
        memoria = m;
        substituicao.reset();
        verificar();
    }
    EXPECT_EQ(lerBytes(programa.caminho), binario('C'));
    EXPECT_EQ(lerBytes(programa.caminhoBackup()), binario('A'));
    EXPECT_EQ(sobras(), QStringList{QStringLiteral("OLD_KELV100")});
}

// The installation's write and its move into place belong to one copy: a
// copy whose write stops half-way while another puts the same version in
// place never puts its half file under the executable's name.
TEST(SubstituicaoExecutavel, CopiaParadaNoMeioDaEscritaNaoEntraNoLugar) {
    QTemporaryDir pasta;
    const TProgramaLocal programa{pasta.filePath(QStringLiteral("KELV100")), VERSAO_LOCAL};
    gravarBytes(programa.caminho, binario('A'), true);
    const QString versao = QStringLiteral("1.0.0.10");
    const QByteArray c = binario('C');
    const QByteArray assinatura = chave().assinarPrograma(versao, c);
    const TChavePublica publica = chave().publica();

    // The first copy is held right after it checked what it wrote; the
    // second starts then and stops in the middle of its own write.
    QSemaphore conferiu, segue;
    std::atomic<int> conferencias{0};
    auto confereEPara = [&](const QByteArray& bytes) {
        const bool ok = publica.confere(mensagemAssinada(versao, bytes), assinatura);
        if (conferencias++ == 0) {
            conferiu.release();
            segue.tryAcquire(1, 60000);
        }
        return ok;
    };
    bool ok1 = false;
    QString motivo1;
    std::unique_ptr<QThread> primeira(QThread::create([&] {
        TSubstituicaoExecutavel s;
        ok1 = s.instalar(programa, c, assinatura, confereEPara, motivo1);
    }));
    primeira->start();
    ASSERT_TRUE(conferiu.tryAcquire(1, 60000));

    GravacaoCortada cortada;
    bool ok2 = true;
    QString motivo2;
    std::unique_ptr<QThread> segunda(QThread::create([&] {
        ok2 = cortada.instalar(programa, c, assinatura,
                               [&](const QByteArray& b) { return publica.confere(mensagemAssinada(versao, b), assinatura); },
                               motivo2);
    }));
    segunda->start();
    ASSERT_TRUE(cortada.parou.tryAcquire(1, 60000));
    segue.release();
    ASSERT_TRUE(primeira->wait(QDeadlineTimer(60000)));
    cortada.liberar.release();
    ASSERT_TRUE(segunda->wait(QDeadlineTimer(60000)));

    EXPECT_TRUE(ok1) << motivo1.toStdString();
    const QByteArray noLugar = lerBytes(programa.caminho);
    EXPECT_EQ(noLugar.size(), c.size());
    EXPECT_EQ(noLugar, c);
    EXPECT_TRUE(publica.confere(mensagemAssinada(versao, noLugar), lerBytes(programa.caminhoAssinatura())));
    EXPECT_EQ(lerBytes(programa.caminhoBackup()), binario('A'));
    QStringList sobras = QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden);
    sobras.sort();
    EXPECT_EQ(sobras, (QStringList{QStringLiteral("KELV100"), QStringLiteral("KELV100.sig"),
                                   QStringLiteral("OLD_KELV100")}));
}

INSTANCIAR_EM_CADA_BANCO(AtualizacaoEmBanco);

// The check's backend on a cluster of the test's own: its process is stopped
// from the test.
class AtualizacaoComBackendCongelado : public ComServidorPostgresProprio<AtualizacaoEmBanco> {};

// The check runs on a connection of its own thread. A server that stops
// answering in the middle of it (its backend process stopped) held that
// thread for as long as the process stayed stopped: the connection had no
// command time-out, the timer stayed off meanwhile and the till never
// checked again. The thread's connection takes the main connection's waits
// ([Banco] TempoDeComando and EsperaPorBloqueio): the check ends with the
// time-out and the timer is armed again.
TEST_P(AtualizacaoComBackendCongelado, ServidorSemRespostaNaoPrendeAVerificacao) {
    LogCapturado log;
    ModuloDeTeste modulo(banco());
    TDModulo& dm = modulo.modulo();
    dm.Conexao.definirTempoDeComando(1500);
    dm.Conexao.definirEsperaPorBloqueio(30000);

    // The check's first read waits behind a lock the test keeps; its backend
    // is stopped there and the lock let go.
    db::Conexao trava(QStringLiteral("TravaDaAtualizacao"));
    trava.definirStringConexao(banco().stringConexao());
    trava.abrir();
    trava.iniciarTransacao();
    trava.executar(QStringLiteral("LOCK TABLE ProgramasQuorvel IN ACCESS EXCLUSIVE MODE"));
    QSignalSpy verificada(&dm, &TDModulo::atualizacaoVerificada);
    dm.ligarAtualizacao(ambiente());
    dm.tmrAtualizacaoTimer();
    int processo = 0;
    const QDeadlineTimer ate(30000);
    while (processo == 0 && !ate.hasExpired()) {
        // Out of the lock's transaction: inside one the view is a snapshot.
        db::Query q(dm.Conexao);
        q.setSQL(QStringLiteral("select pid from pg_stat_activity where wait_event_type = 'Lock'"));
        q.open();
        if (!q.isEmpty()) processo = q.campo(QStringLiteral("pid")).asInteger();
        else QThread::yieldCurrentThread();
    }
    ASSERT_NE(processo, 0) << "a verificação não chegou à leitura";
    ProcessoCongelado congelado(processo, ProcessoCongelado::AO_ESPERAR_TRAVA, 20000);
    ASSERT_TRUE(congelado.esperarParada());
    trava.desfazerTransacao();

    ASSERT_TRUE(verificada.wait(15000)) << "a verificação ficou presa no servidor sem resposta";
    EXPECT_FALSE(dm.ultimaAtualizacao().feito);
    EXPECT_EQ(dm.ultimaAtualizacao().erro, QStringLiteral("O banco de dados não respondeu a tempo. Tente novamente."));
    EXPECT_FALSE(dm.atualizacaoEmAndamento());
    EXPECT_TRUE(dm.tmrAtualizacao.isActive());
    EXPECT_EQ(lerBytes(programa.caminho), binario('A'));
}

INSTANTIATE_TEST_SUITE_P(Bancos, AtualizacaoComBackendCongelado, ::testing::Values(db::Motor::PostgreSQL),
                         nomeDoMotorNoTeste);

} // namespace arquivo_AtualizacaoTest
