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
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/LogDoPrograma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ConexaoBancoTest {

namespace {

// The system's text, followed by the reason ("Motivo: ...").
const QString FALHA = QStringLiteral("Não foi possível conectar com o banco de dados.\rEntre em contato com o suporte do sistema");
bool falhaComMotivo(const QString& texto) {
    return texto.startsWith(FALHA + QStringLiteral("\rMotivo: ")) && texto.size() > FALHA.size() + 12;
}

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
    // The file is there (an empty file is an empty SQLite database).
    QFile banco(pasta.filePath(QStringLiteral("loja.db")));
    ASSERT_TRUE(banco.open(QIODevice::WriteOnly));
    banco.close();
    QString modeloRecebido;
    ASSERT_TRUE(conectarBancoDeDados(dm, nullptr, [&](const QString& modelo) {
        modeloRecebido = modelo;
        return std::optional<QString>(escolhida);
    }));
    EXPECT_TRUE(dm.Conexao.conectada());
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Configure a Conexão com o Banco de Dados."));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Conexão"));
    EXPECT_TRUE(modeloRecebido.startsWith(QStringLiteral("Provider=SQLOLEDB.1;")));
    const QString gravado = ArquivoIni::lerTexto(confSql(), QStringLiteral("BD"), QStringLiteral("Path"));
    EXPECT_FALSE(gravado.contains(QStringLiteral("loja.db")));
    EXPECT_EQ(embaralharTexto(QStringLiteral("D"), gravado), escolhida);
}

TEST_F(ConectarBancoDeDados, DialogoCanceladoNaoGravaNadaEFalha) {
    EXPECT_FALSE(conectarBancoDeDados(dm, nullptr, [](const QString&) { return std::optional<QString>(); }));
    EXPECT_FALSE(QFileInfo::exists(confSql()));
    ASSERT_EQ(textos().size(), 2);
    EXPECT_EQ(textos()[0], QStringLiteral("Configure a Conexão com o Banco de Dados."));
    EXPECT_TRUE(falhaComMotivo(textos()[1])) << textos()[1].toStdString();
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
        ASSERT_EQ(textos().size(), 1) << texto.toStdString();
        EXPECT_TRUE(falhaComMotivo(textos()[0])) << textos()[0].toStdString();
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

// The bounds on lock waits and on commands come from Instalacao.ini and land
// on the connection; a wrong value stops the start-up with a message naming
// the key.
TEST_F(ConectarBancoDeDados, EsperasDaInstalacao) {
    const QString instalacao = pasta.filePath(QStringLiteral("Instalacao.ini"));
    struct Caso {
        const char* conteudo;   // nullptr: no file
        int espera;             // EsperaPorBloqueio in seconds
        int comando;            // TempoDeComando in seconds
        const char* recusada;   // the key refused (the others are not read then)
    };
    const Caso casos[] = {
        {nullptr, 30, 90, nullptr},
        {"[Outra]\r\nchave=1\r\n", 30, 90, nullptr},
        {"[Banco]\r\nEsperaPorBloqueio=\r\nTempoDeComando=\r\n", 30, 90, nullptr},
        {"[Banco]\r\nEsperaPorBloqueio=5\r\n", 5, 90, nullptr},
        {"[Banco]\r\nEsperaPorBloqueio= 12 \r\nTempoDeComando=20\r\n", 12, 20, nullptr},
        {"[Banco]\r\nTempoDeComando=86400\r\n", 30, 86400, nullptr},
        {"[Banco]\r\nEsperaPorBloqueio=0\r\n", 0, 0, "EsperaPorBloqueio"},
        {"[Banco]\r\nEsperaPorBloqueio=-3\r\n", 0, 0, "EsperaPorBloqueio"},
        {"[Banco]\r\nEsperaPorBloqueio=dez\r\n", 0, 0, "EsperaPorBloqueio"},
        {"[Banco]\r\nEsperaPorBloqueio=1,5\r\n", 0, 0, "EsperaPorBloqueio"},
        {"[Banco]\r\nEsperaPorBloqueio=999999999999\r\n", 0, 0, "EsperaPorBloqueio"},
        {"[Banco]\r\nTempoDeComando=0\r\n", 30, 0, "TempoDeComando"},
        {"[Banco]\r\nTempoDeComando=noventa\r\n", 30, 0, "TempoDeComando"},
        {"[Banco]\r\nTempoDeComando=86401\r\n", 30, 0, "TempoDeComando"},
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
        dm.Conexao.definirTempoDeComando(-1);
        const bool conectou = conectarBancoDeDados(dm);
        if (!c.recusada) {
            EXPECT_EQ(lerEsperaPorBloqueio(instalacao), c.espera);
            EXPECT_EQ(lerTempoDeComando(instalacao), c.comando);
            EXPECT_TRUE(conectou);
            EXPECT_EQ(dm.Conexao.esperaPorBloqueio(), c.espera * 1000);
            EXPECT_EQ(dm.Conexao.tempoDeComando(), c.comando * 1000);
            EXPECT_TRUE(roteiro.mostradas().empty());
        } else {
            if (c.espera > 0)
                EXPECT_THROW(lerTempoDeComando(instalacao), Excecao);
            else
                EXPECT_THROW(lerEsperaPorBloqueio(instalacao), Excecao);
            EXPECT_FALSE(conectou);
            EXPECT_EQ(textos(), QStringList{QStringLiteral("O valor de [Banco] %1 em Instalacao.ini deve ser um número "
                                                           "inteiro de segundos entre 1 e 86400.")
                                                .arg(QLatin1String(c.recusada))});
        }
    }
}

// A ConfSQL.ini that cannot be read (here a folder of that name, which
// nobody reads, root included) is told with the file's name and the
// connection is asked for; what is chosen opens the database for this
// start and is not written over the unreadable file.
TEST_F(ConectarBancoDeDados, ArquivoIlegivelAvisaEPedeAConexao) {
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("ConfSQL.ini")));
    QFile banco(pasta.filePath(QStringLiteral("loja.db")));
    ASSERT_TRUE(banco.open(QIODevice::WriteOnly));
    banco.close();
    int pedidos = 0;
    ASSERT_TRUE(conectarBancoDeDados(dm, nullptr, [&](const QString&) {
        ++pedidos;
        return std::optional<QString>(QStringLiteral("Provider=SQLite;Data Source=loja.db"));
    }));
    EXPECT_EQ(pedidos, 1);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(QStringLiteral("Erro ao carregar o arquivo de Inicialização.")));
    EXPECT_TRUE(roteiro.mostradas()[0].texto.contains(QStringLiteral("Não foi possível ler o arquivo")));
    EXPECT_TRUE(roteiro.mostradas()[0].texto.contains(confSql()));
    EXPECT_TRUE(QFileInfo(confSql()).isDir());
}

// The SQLite file ConfSQL.ini names must exist: a missing one is an error
// naming it, and no empty database is created in its place.
TEST_F(ConectarBancoDeDados, ArquivoSqliteInexistenteNaoECriado) {
    ArquivoIni::gravarTexto(confSql(), QStringLiteral("BD"), QStringLiteral("Path"),
                            embaralharTexto(QStringLiteral("C"), QStringLiteral("Provider=SQLite;Data Source=loja.db")));
    EXPECT_FALSE(conectarBancoDeDados(dm));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("O arquivo do banco de dados indicado no ConfSQL.ini não existe:\r") +
                                                QDir::cleanPath(pasta.filePath(QStringLiteral("loja.db"))));
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("loja.db"))));
    EXPECT_FALSE(dm.Conexao.conectada());
}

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
        // A value whose quote another writer never closed takes the pairs
        // after it: the provider, the server or the database would carry
        // the password into the message and the log.
        {"provedor com aspas sem fechamento",
         QStringLiteral("Provider=\"PostgreSQL;Data Source=127.0.0.1:1;User ID=caixa;Password=") + senha,
         QStringLiteral("tem aspas sem fechamento")},
        {"servidor com aspas sem fechamento",
         QStringLiteral("Provider=PostgreSQL;Data Source='127.0.0.1:1;Initial Catalog=loja;User ID=caixa;Password=") +
             senha,
         QStringLiteral("tem aspas sem fechamento")},
        {"banco com aspas sem fechamento",
         QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1;Initial Catalog=\"loja;User ID=caixa;Password=") +
             senha,
         QStringLiteral("tem aspas sem fechamento")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        roteiro.roteiro().mostradas.clear();
        ASSERT_TRUE(ArquivoIni::gravarTexto(confSql(), QStringLiteral("BD"), QStringLiteral("Path"),
                                            embaralharTexto(QStringLiteral("C"), c.conexao)));
        {
            LogDoPrograma log;
            EXPECT_FALSE(conectarBancoDeDados(dm));
        }
        ASSERT_EQ(textos().size(), 1);
        EXPECT_TRUE(falhaComMotivo(textos()[0])) << textos()[0].toStdString();
        EXPECT_TRUE(textos()[0].contains(c.causa)) << textos()[0].toStdString();
        EXPECT_FALSE(textos()[0].contains(senha)) << textos()[0].toStdString();
        EXPECT_FALSE(dm.Conexao.conectada());
        const QString log = LogDoPrograma::texto();
        EXPECT_TRUE(log.contains(QStringLiteral("Falha ao conectar com o banco de dados: "))) << log.toStdString();
        EXPECT_TRUE(log.contains(c.causa)) << log.toStdString();
        EXPECT_FALSE(log.contains(senha)) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Password"), Qt::CaseInsensitive)) << log.toStdString();
    }
}

// A connection with a character the scrambler cannot bring back (one above
// code 255: «€», «—», «Œ») opens as typed, but ConfSQL.ini would keep
// another text (U+20AC comes back as «Ì»): that start and every start after
// it would fail on a database or a file that is not the one chosen. Both
// writers of the file refuse it before anything is written, saying which
// character: the start that asks for the connection (the next start asks
// again) and the demo installation (no database is prepared either). Both
// engines: a SQLite file and a PostgreSQL database whose names carry it.
TEST_F(ConectarBancoDeDados, ConexaoQueOArquivoNaoGuardaERecusadaSemGravar) {
    const QString recusa = QStringLiteral(
        "A conexão informada tem o caractere «€», que o ConfSQL.ini não guarda (voltaria como outro); nada foi "
        "gravado. Troque-o na senha ou no nome do banco ou do arquivo e configure a conexão de novo.");
    for (const db::Motor motor : {db::Motor::SQLite, db::Motor::PostgreSQL}) {
        for (const bool demo : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, %2")
                             .arg(motor == db::Motor::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"),
                                  demo ? QStringLiteral("instalação de demonstração") : QStringLiteral("partida"))
                             .toStdString());
            roteiro.roteiro().mostradas.clear();
            QString escolhida;
            std::unique_ptr<BancoDeTeste> banco;
            QString nomeDoBanco;
            if (motor == db::Motor::SQLite) {
                QFile arquivo(pasta.filePath(QStringLiteral("loja€.db")));
                ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
                arquivo.close();
                escolhida = QStringLiteral("Provider=SQLite;Data Source=loja€.db");
            } else {
                banco = std::make_unique<BancoDeTeste>(db::Motor::PostgreSQL);
                if (!banco->indisponivel().isEmpty()) {
                    if (BancoDeTeste::postgresExigido()) FAIL() << banco->indisponivel().toStdString();
                    continue;
                }
                const QRegularExpression catalogo(QStringLiteral("Initial Catalog=([^;]*)"));
                const QString atual = catalogo.match(banco->stringConexao()).captured(1);
                ASSERT_FALSE(atual.isEmpty());
                nomeDoBanco = atual + QStringLiteral("_€");
                banco->conexao().executar(QStringLiteral("CREATE DATABASE \"%1\"").arg(nomeDoBanco));
                escolhida =
                    QString(banco->stringConexao()).replace(catalogo, QStringLiteral("Initial Catalog=") + nomeDoBanco);
            }
            {
                // As typed, it opens.
                db::Conexao direta(QStringLiteral("ComoDigitada"));
                direta.definirPastaBase(pasta.path());
                direta.definirStringConexao(escolhida);
                EXPECT_NO_THROW(direta.abrir());
                // Nothing prepared in it by the refused demo.
                if (demo) {
                    EXPECT_NO_THROW({
                        try {
                            criarInstalacaoDemo(pasta.path(), escolhida);
                            ADD_FAILURE() << "a instalação de demonstração aceitou a conexão";
                        } catch (const Excecao& e) {
                            EXPECT_EQ(e.mensagem(), recusa);
                        }
                    });
                    EXPECT_TRUE(direta.banco().tables(QSql::Tables).isEmpty());
                }
            }
            if (!demo) {
                TDModulo modulo;
                int pedidos = 0;
                EXPECT_FALSE(conectarBancoDeDados(modulo, nullptr, [&](const QString&) {
                    ++pedidos;
                    return std::optional<QString>(escolhida);
                }));
                EXPECT_EQ(pedidos, 1);
                ASSERT_FALSE(textos().isEmpty());
                EXPECT_EQ(textos().last(), recusa) << textos().join(QStringLiteral(" || ")).toStdString();
                modulo.Conexao.fechar();
            }
            EXPECT_FALSE(QFileInfo::exists(confSql()))
                << ArquivoIni::lerTexto(confSql(), QStringLiteral("BD"), QStringLiteral("Path")).toStdString();
            // The next start has no file: it asks again.
            QFile::remove(confSql());
            if (banco) banco->conexao().executar(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(nomeDoBanco));
        }
    }
}

} // namespace arquivo_ConexaoBancoTest
