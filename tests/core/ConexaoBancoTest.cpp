#include <gtest/gtest.h>

#include "core/ConexaoBanco.h"
#include "core/DataModulo.h"
#include "core/Embaralhador.h"
#include "core/InstalacaoDemo.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ui/Mensagem.h"

#include <QTemporaryDir>

namespace {

const QString FALHA = QStringLiteral("Não foi possível conectar com o banco de dados.\rEntre em contato com o suporte do sistema");

class ConectarBancoDeDados : public ::testing::Test {
protected:
    void SetUp() override { definirPastaInstalacao(pasta.path()); }
    void TearDown() override { definirPastaInstalacao(QString()); }
    QString confSql() const { return pasta.filePath(QStringLiteral("ConfSQL.ini")); }
    QStringList textos() const {
        QStringList t;
        for (const auto& m : roteiro.mostradas()) t << m.texto;
        return t;
    }
    QTemporaryDir pasta;
    ui::RoteiroAtivo roteiro;
    TDModulo dm;
};

} // namespace

TEST_F(ConectarBancoDeDados, SemArquivoPedeConexaoGravaEmbaralhadoEConecta) {
    const QString escolhida = QStringLiteral("Provider=SQLite;Data Source=loja.db");
    QString modeloRecebido;
    ASSERT_TRUE(conectarBancoDeDados(dm, nullptr, [&](const QString& modelo) {
        modeloRecebido = modelo;
        return std::optional<QString>(escolhida);
    }));
    EXPECT_TRUE(dm.Conexao.conectada());
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Configure a Conexão com o Banco SQL Server"));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Conexão"));
    EXPECT_TRUE(modeloRecebido.startsWith(QStringLiteral("Provider=SQLOLEDB.1;")));
    const QString gravado = ArquivoIni::lerTexto(confSql(), QStringLiteral("BD"), QStringLiteral("Path"));
    EXPECT_FALSE(gravado.contains(QStringLiteral("loja.db")));
    EXPECT_EQ(embaralharTexto(QStringLiteral("D"), gravado), escolhida);
    EXPECT_TRUE(QFileInfo::exists(pasta.filePath(QStringLiteral("loja.db"))));  // relative to the installation folder
}

TEST_F(ConectarBancoDeDados, DialogoCanceladoNaoGravaNadaEFalha) {
    EXPECT_FALSE(conectarBancoDeDados(dm, nullptr, [](const QString&) { return std::optional<QString>(); }));
    EXPECT_FALSE(QFileInfo::exists(confSql()));
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Configure a Conexão com o Banco SQL Server"), FALHA}));
    EXPECT_EQ(roteiro.mostradas().back().titulo, QStringLiteral("Atenção"));
}

TEST_F(ConectarBancoDeDados, TextoInvalidoNoArquivoEFalhaDeConexao) {
    const QString casos[] = {QStringLiteral("ZZ"), QStringLiteral("4A"), QString(),
                             embaralharTexto(QStringLiteral("C"), QStringLiteral("Provider=Jet;Data Source=x"))};
    for (const QString& texto : casos) {
        roteiro.roteiro().mostradas.clear();
        ArquivoIni::gravarTexto(confSql(), QStringLiteral("BD"), QStringLiteral("Path"), texto);
        EXPECT_FALSE(conectarBancoDeDados(dm, nullptr, [](const QString&) -> std::optional<QString> {
            ADD_FAILURE() << "não deve pedir conexão com o arquivo presente";
            return std::nullopt;
        })) << texto.toStdString();
        EXPECT_EQ(textos(), QStringList{FALHA}) << texto.toStdString();
    }
}

TEST_F(ConectarBancoDeDados, InstalacaoDemoConectaSemPerguntar) {
    criarInstalacaoDemo(pasta.path());
    ASSERT_TRUE(conectarBancoDeDados(dm));
    EXPECT_TRUE(roteiro.mostradas().empty());
    db::Query q(dm.Conexao);
    q.setSQL(QStringLiteral("select nmEmpresa from Configuracao {NOLOCK} where cdConfiguracao = 1"));
    q.open();
    EXPECT_FALSE(q.eof());
    // a second run keeps what is there
    criarInstalacaoDemo(pasta.path());
    EXPECT_TRUE(QFileInfo::exists(pasta.filePath(QStringLiteral("print.sh"))));
    EXPECT_EQ(ArquivoIni::lerTexto(pasta.filePath(QStringLiteral("Quorvel.ini")), QStringLiteral("CAIXA"),
                                   QStringLiteral("numero")),
              QStringLiteral("1"));
}

namespace {

// The program's log while it lives.
class LogCapturado {
public:
    LogCapturado() { anterior_ = qInstallMessageHandler(&LogCapturado::guardar); }
    ~LogCapturado() { qInstallMessageHandler(anterior_); }
    static QString texto() { return linhas().join(QLatin1Char('\n')); }
    static QStringList& linhas() {
        static QStringList l;
        return l;
    }

private:
    static void guardar(QtMsgType, const QMessageLogContext&, const QString& m) { linhas() << m; }
    QtMessageHandler anterior_ = nullptr;
};

} // namespace

// A connection that fails at start-up: the operator sees the one message,
// the program's log has the cause, and never the password; a database that is
// not a file (":memory:") is refused as the installation's.
TEST_F(ConectarBancoDeDados, CausaDaFalhaVaiParaOLogSemASenha) {
    struct Caso {
        const char* nome;
        QString conexao;
        QString causa;   // part of the logged cause
    };
    const QString senha = QStringLiteral("S3nh4-Sup3r-S3cr3t4");
    const Caso casos[] = {
        {"porta fechada",
         QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1;Initial Catalog=loja;User ID=caixa;Password=") + senha,
         QStringLiteral("127.0.0.1")},
        {"banco em memória", QStringLiteral("Provider=SQLite;Data Source=:memory:"), QStringLiteral(":memory:")},
        {"provedor desconhecido", QStringLiteral("Provider=Jet;Password=") + senha,
         QStringLiteral("Provedor de banco de dados não suportado")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        roteiro.roteiro().mostradas.clear();
        ASSERT_TRUE(ArquivoIni::gravarTexto(confSql(), QStringLiteral("BD"), QStringLiteral("Path"),
                                            embaralharTexto(QStringLiteral("C"), c.conexao)));
        LogCapturado::linhas().clear();
        {
            LogCapturado log;
            EXPECT_FALSE(conectarBancoDeDados(dm));
        }
        EXPECT_EQ(textos(), QStringList{FALHA});
        EXPECT_FALSE(dm.Conexao.conectada());
        const QString log = LogCapturado::texto();
        EXPECT_TRUE(log.contains(QStringLiteral("Falha ao conectar com o banco de dados: "))) << log.toStdString();
        EXPECT_TRUE(log.contains(c.causa)) << log.toStdString();
        EXPECT_FALSE(log.contains(senha)) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Password"), Qt::CaseInsensitive)) << log.toStdString();
    }
}
