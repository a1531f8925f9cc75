// The real login of a till whose last partial closing was stored but whose
// summary never came out (the program stopped between the COMMIT and the
// print): the login prints that shift's summary on the till's printer and
// says so, before the next shift.

#include <gtest/gtest.h>

#include "core/Embaralhador.h"
#include "core/InstanciaPrograma.h"
#include "core/Senha.h"
#include "core/TeclaEnter.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ui/Mensagem.h"
#include "printing/ComprovanteFechamentoParcial.h"
#include "sale/screen/FrmPrincipal.h"
#include "startup/FrmPedeSenha.h"
#include "startup/Splash.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/TextoNasFalhas.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_VoltaDoResumoNoLoginTest {

namespace resumo_no_login {

// The printer's port: a file in the folder (the program's folder is the
// current one; the port name is read upper-cased).
const QString PORTA_DO_RESUMO = QStringLiteral("RESUMO.TXT");

class ResumoPorImprimirNoLogin : public TesteEmBanco {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        definirConfiguracaoSenha(TConfiguracaoSenha{});
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(raiz.isValid());
        pasta = raiz.path() + QStringLiteral("/kelv");
        ASSERT_TRUE(QDir().mkpath(pasta));
        definirPastaInstalacao(pasta);
        pastaAnterior = QDir::currentPath();
        QDir::setCurrent(pasta);
        QFile quorvel(pasta + QStringLiteral("/Quorvel.ini"));
        ASSERT_TRUE(quorvel.open(QIODevice::WriteOnly));
        quorvel.write(QStringLiteral("[CAIXA]\r\nnumero=7\r\n[IMP_FISCAL]\r\nflag=n\r\n[IMP_KELV]\r\nflag=elgini9\r\n"
                                     "[PORTAIMP_KELV]\r\nPorta=%1\r\n")
                          .arg(PORTA_DO_RESUMO)
                          .toLatin1());
        quorvel.close();
        ASSERT_TRUE(ArquivoIni::gravarTexto(pasta + QStringLiteral("/ConfSQL.ini"), QStringLiteral("BD"),
                                            QStringLiteral("Path"),
                                            embaralharTexto(QStringLiteral("C"), banco().stringConexao())));
        encerramentoAnterior = definirEncerramentoPrograma([] {});
    }

    void TearDown() override {
        encerrarPrograma();
        if (encerramentoAnterior) definirEncerramentoPrograma(std::move(encerramentoAnterior));
        definirPastaInstalacao(QString());
        if (!pastaAnterior.isEmpty()) QDir::setCurrent(pastaAnterior);
        NaoProcessaMsg();
        TesteEmBanco::TearDown();
        redefinirConfiguracaoSenha();
    }

    void encerrarPrograma() {
        delete login.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        programa.reset();
        registro.reset();
        NaoProcessaMsg();
    }

    // The real start: data module, sale screen and login; CAIXA logs in.
    void iniciarPrograma() {
        programa.emplace();
        registro = std::make_unique<TInstanciaPrograma>(pasta);
        ASSERT_TRUE(programa->arrancar([this]() -> QDialog* {
            login = new TFrmPedeSenha(registro.get(), nullptr);
            return login;
        }));
        programa->principal()->show();
        ASSERT_TRUE(login);
        login->show();
        login->editUsuario->lineEdit()->clear();
        QTest::keyClicks(login->editUsuario->lineEdit(), QStringLiteral("CAIXA"));
        login->EditSenha->clear();
        QTest::keyClicks(login->EditSenha, QStringLiteral("123"));
        QTest::keyClick(login->EditSenha, Qt::Key_Return);
        ASSERT_TRUE(login && login->turnoIniciado()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    }

    QStringList textosMostrados() const {
        QStringList t;
        for (const auto& m : roteiro.mostradas()) t << m.texto;
        return t;
    }
    // Every byte the printer's file holds.
    QByteArray impresso() const {
        for (const QFileInfo& f : QDir(pasta).entryInfoList(QDir::Files)) {
            if (f.fileName().compare(PORTA_DO_RESUMO, Qt::CaseInsensitive) != 0) continue;
            QFile arquivo(f.filePath());
            if (arquivo.open(QIODevice::ReadOnly)) return arquivo.readAll();
        }
        return {};
    }

    QTemporaryDir raiz;
    QString pasta;
    QString pastaAnterior;
    ui::RoteiroAtivo roteiro;
    std::optional<TPrograma> programa;
    std::unique_ptr<TInstanciaPrograma> registro;
    QPointer<TFrmPedeSenha> login;
    TEncerramentoPrograma encerramentoAnterior;
};

} // namespace resumo_no_login

using namespace resumo_no_login;

// Shift 2 of till 07, operator 5 (ANA CAIXA), 09/03/2024, closed with 43,21
// of cash sales, its summary owed: the login prints it (that shift, that day,
// those sums) and says so; the mark goes.
TEST_P(ResumoPorImprimirNoLogin, LoginImprimeOResumoDoTurnoFechado) {
    db::Query q(conexao());
    q.setSQL(QStringLiteral("insert into AbreCupom (cd_Caixa, dtCaixa, cdPessoa, cdTurno, dsStatus) "
                            "values (7, :data, 5, 2, 'F')"));
    q.param(QStringLiteral("data"), QDateTime(QDate(2024, 3, 9), QTime()));
    q.execSQL();
    q.setSQL(QStringLiteral(
        "insert into Caixa (dsLancamento, cdPessoa, cdPessoa_1, dsStatus, dtData, vlValor, dsDeb_Cred, dsExtenso, "
        "dsCaixa, dsFlag, cdTurno, cd_Caixa) values ('1', 5, 5, 'F', :data, :valor, 'C', 'Dinheiro', "
        "'Venda de Produtos', 'F', 2, 7)"));
    q.param(QStringLiteral("data"), QDateTime(QDate(2024, 3, 9), QTime()));
    q.param(QStringLiteral("valor"), *Currency::deTexto(QStringLiteral("43.21")));
    q.execSQL();
    {
        QFile marca(arquivoFechamentoPorImprimir(QDir::currentPath()));
        ASSERT_TRUE(marca.open(QIODevice::WriteOnly));
        marca.write(R"({"caixa":7,"data":"09/03/2024","turno":2,"operador":5})");
    }

    ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
    const QByteArray bytes = impresso();
    for (const char* trecho : {"FECHAMENTO PARCIAL DE CAIXA", "Caixa: 07 Data: 09/03/2024",
                               "OPERADOR: 0005-ANA CAIXA  TURNO: 02", "Dinheiro:            43,21"})
        EXPECT_TRUE(bytes.contains(trecho)) << trecho << " em " << bytes.toStdString();
    EXPECT_TRUE(textosMostrados().contains(QStringLiteral(
        "O resumo do fechamento parcial do caixa 07 (turno 2 de 09/03/2024) não tinha sido impresso: ele foi "
        "impresso agora.")))
        << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_FALSE(QFile::exists(arquivoFechamentoPorImprimir(QDir::currentPath())));
}

INSTANCIAR_EM_CADA_BANCO(ResumoPorImprimirNoLogin);

} // namespace arquivo_VoltaDoResumoNoLoginTest
