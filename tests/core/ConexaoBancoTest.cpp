#include <gtest/gtest.h>

#include "core/ConexaoBanco.h"
#include "core/DataModulo.h"
#include "core/Embaralhador.h"
#include "core/InstalacaoDemo.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ui/Mensagem.h"

#include <QFile>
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

// The bound on lock waits comes from Instalacao.ini and lands on the
// connection; a wrong value stops the start-up with a message naming the key.
TEST_F(ConectarBancoDeDados, EsperaPorBloqueioDaInstalacao) {
    const QString instalacao = pasta.filePath(QStringLiteral("Instalacao.ini"));
    struct Caso {
        const char* conteudo;   // nullptr: no file
        int segundos;           // 0: refused
    };
    const Caso casos[] = {
        {nullptr, 30},
        {"[Outra]\r\nchave=1\r\n", 30},
        {"[Banco]\r\nEsperaPorBloqueio=\r\n", 30},
        {"[Banco]\r\nEsperaPorBloqueio=5\r\n", 5},
        {"[Banco]\r\nEsperaPorBloqueio= 12 \r\n", 12},
        {"[Banco]\r\nEsperaPorBloqueio=0\r\n", 0},
        {"[Banco]\r\nEsperaPorBloqueio=-3\r\n", 0},
        {"[Banco]\r\nEsperaPorBloqueio=dez\r\n", 0},
        {"[Banco]\r\nEsperaPorBloqueio=1,5\r\n", 0},
        {"[Banco]\r\nEsperaPorBloqueio=999999999999\r\n", 0},
    };
    criarInstalacaoDemo(pasta.path());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.conteudo ? c.conteudo : "sem arquivo");
        QFile::remove(instalacao);
        if (c.conteudo) {
            QFile f(instalacao);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.conteudo);
        }
        roteiro.roteiro().mostradas.clear();
        dm.Conexao.definirEsperaPorBloqueio(-1);
        const bool conectou = conectarBancoDeDados(dm);
        if (c.segundos > 0) {
            EXPECT_EQ(lerEsperaPorBloqueio(instalacao), c.segundos);
            EXPECT_TRUE(conectou);
            EXPECT_EQ(dm.Conexao.esperaPorBloqueio(), c.segundos * 1000);
            EXPECT_TRUE(roteiro.mostradas().empty());
        } else {
            EXPECT_THROW(lerEsperaPorBloqueio(instalacao), Excecao);
            EXPECT_FALSE(conectou);
            EXPECT_EQ(textos(), QStringList{QStringLiteral("O valor de [Banco] EsperaPorBloqueio em Instalacao.ini deve "
                                                           "ser um número inteiro de segundos entre 1 e 86400.")});
        }
    }
}
