#include <gtest/gtest.h>

#include "core/Embaralhador.h"
#include "core/TeclaEnter.h"
#include "platform/db/Esquema.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ui/Mensagem.h"
#include "startup/Splash.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QDialog>
#include <QMap>
#include <QTemporaryDir>

#include <optional>

// The program started as app/main.cpp starts it (TPrograma::arrancar) on a
// database whose schema another till, already on a newer version of the
// program, brought past the last version this program knows: this till
// does not start, says why, and writes nothing there.

namespace arquivo_arranque_com_esquema_mais_novo {

class ArranqueComEsquemaMaisNovo : public TesteEmBanco {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        definirPastaInstalacao(pasta.path());
        ASSERT_TRUE(ArquivoIni::gravarTexto(pasta.filePath(QStringLiteral("ConfSQL.ini")), QStringLiteral("BD"),
                                            QStringLiteral("Path"),
                                            embaralharTexto(QStringLiteral("C"), banco().stringConexao())));
    }
    void TearDown() override {
        programa.reset();
        definirPastaInstalacao(QString());
        NaoProcessaMsg();
        TesteEmBanco::TearDown();
    }

    // Every table's number of rows.
    QMap<QString, int> linhasPorTabela() {
        QMap<QString, int> linhas;
        for (const QString& t : conexao().banco().tables(QSql::Tables)) {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("select count(*) as n from ") + t);
            q.open();
            linhas[t.toLower()] = q.campo(QStringLiteral("n")).asInteger();
        }
        return linhas;
    }

    // What another till of a newer program leaves: its migration's row.
    void esquemaDeOutroCaixa(int versao) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into kelv_versao_esquema (versao, descricao) values (:v, :d)"));
        q.param(QStringLiteral("v"), versao).param(QStringLiteral("d"), QStringLiteral("de um caixa mais novo"));
        q.execSQL();
    }

    QTemporaryDir pasta;
    ui::RoteiroAtivo roteiro;
    std::optional<TPrograma> programa;
};

TEST_P(ArranqueComEsquemaMaisNovo, RecusadoComAMensagemESemGravarNada) {
    const int ultima = db::migracoes().back().versao;
    struct Caso {
        int versao;
        bool recusado;
    };
    for (const Caso caso : {Caso{ultima, false}, Caso{ultima + 1, true}, Caso{ultima + 40, true}}) {
        SCOPED_TRACE(caso.versao);
        if (caso.versao != ultima) esquemaDeOutroCaixa(caso.versao);
        const QMap<QString, int> antes = linhasPorTabela();
        roteiro.roteiro().mostradas.clear();
        int logins = 0;
        programa.emplace();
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
        programa.reset();
        EXPECT_EQ(linhasPorTabela(), antes);
    }
}

INSTANCIAR_EM_CADA_BANCO(ArranqueComEsquemaMaisNovo);

}  // namespace arquivo_arranque_com_esquema_mais_novo
