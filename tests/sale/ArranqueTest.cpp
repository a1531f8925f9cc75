#include <gtest/gtest.h>

#include "core/DataModulo.h"
#include "core/Embaralhador.h"
#include "payment/TefBanese.h"
#include "core/ManutencaoInventario.h"
#include "customers/FrmTelasRecebimentoCaixa.h"
#include "startup/Splash.h"
#include "core/TeclaEnter.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ui/Mensagem.h"
#include "sale/screen/FrmPrincipal.h"
#include "sale/screen/PreVisualizacaoDanfeTela.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QPointer>

#include <optional>
#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ArranqueTest {

namespace {

bool splashNaTela() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmSobre*>(w)) return true;
    return false;
}

// --- the splash ----------------------------------------------------------------------------

TEST(Splash, FiguraComNomeEVersao) {
    QPointer<TfrmSobre> s = new TfrmSobre();
    EXPECT_EQ(s->size(), QSize(622, 363));
    EXPECT_TRUE(s->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(s->lblNome->text(), QStringLiteral("KELV100"));
    EXPECT_EQ(s->lblVersao->text(), QStringLiteral("Versão " KELV_VERSAO));
    EXPECT_FALSE(s->Image1->pixmap().isNull());
    EXPECT_EQ(s->Image1->geometry(), s->rect());
    s->Configura();
    EXPECT_TRUE(s->isVisible());
    EXPECT_FALSE(s->lblModulos->isVisible());
    // Closing frees it.
    s->BitBtn1Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(s.isNull());
}

// --- the start-up sequence ----------------------------------------------------------------------

class Arranque : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        definirPastaInstalacao(pasta.path());
    }
    void TearDown() override {
        programa.reset();
        definirPastaInstalacao(QString());
        NaoProcessaMsg();
        TesteEmBanco::TearDown();
    }
    void gravarConfSql(const QString& texto) {
        ArquivoIni::gravarTexto(pasta.filePath(QStringLiteral("ConfSQL.ini")), QStringLiteral("BD"),
                                QStringLiteral("Path"), texto);
    }

    QTemporaryDir pasta;
    ui::RoteiroAtivo roteiro;
    std::optional<TPrograma> programa;
};

TEST_P(Arranque, CriaModuloTelaELoginNestaOrdem) {
    gravarConfSql(embaralharTexto(QStringLiteral("C"), banco().stringConexao()));
    conexao().executar(QStringLiteral("insert into Aliquotas (dsCodTributacao, dsFlag) values ('T18', 'C')"));
    conexao().executar(QStringLiteral("insert into Produto (cdProduto, dsCodTributacao, nrQtdReal) values (1, 'T18', 4)"));
    QGuiApplication::setApplicationDisplayName(QString());

    programa.emplace();
    QDialog* criado = nullptr;
    int chamadas = 0;
    const bool iniciou = programa->arrancar([&]() -> QDialog* {
        ++chamadas;
        // By now: the title, the data module connected, the sale screen
        // created with its creation done, and the splash still on screen.
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("KELV_100"));
        EXPECT_NE(DModulo, nullptr);
        EXPECT_EQ(DModulo, programa->modulo());
        EXPECT_TRUE(DModulo->Conexao.conectada());
        EXPECT_EQ(Principal, programa->principal());
        EXPECT_EQ(Principal->windowTitle(), QStringLiteral("Versão: " KELV_VERSAO));
        EXPECT_FALSE(Principal->turno.dataServidor.isEmpty());
        EXPECT_TRUE(splashNaTela());
        criado = new QDialog();
        return criado;
    });

    ASSERT_TRUE(iniciou);
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(programa->login(), criado);
    EXPECT_FALSE(splashNaTela());
    EXPECT_TRUE(roteiro.mostradas().empty());

    // The inventory maintenance ran in the sale screen's creation: this
    // month's snapshot was taken.
    {
        const int chave = chaveInventarioMensal(Principal->turno.dataServidor);
        db::Query q(DModulo->Conexao);  // gone before the program's connection
        q.setSQL(QStringLiteral("select count(*) from Ite_Inventario where ANO = :ano and CDPRODUTO = 1"));
        q.param(QStringLiteral("ano"), chave);
        q.open();
        EXPECT_EQ(q.campo(0).asInteger(), 1);
    }

    // The Banese exchange reads the sale screen's number through the program.
    ASSERT_TRUE(notaTef().numeroDaNota);
    ASSERT_TRUE(notaTef().proximoNumero);
    Principal->numeroDaNota = QStringLiteral("004321");
    EXPECT_EQ(notaTef().numeroDaNota(), QStringLiteral("004321"));
    EXPECT_EQ(notaTef().proximoNumero(), Principal->getNumeroNotaFiscal());

    // The receivables screens of the "Outras opções" menu are the till's own.
    EXPECT_NE(dynamic_cast<TTelasRecebimentoCaixa*>(&telasRecebimento()), nullptr);
    // So is the DANFE preview of the additional data.
    EXPECT_NE(dynamic_cast<TPreVisualizacaoDanfeTela*>(&preVisualizacaoDanfe()), nullptr);

    // The end of the program takes everything down.
    programa.reset();
    EXPECT_FALSE(notaTef().numeroDaNota);
    EXPECT_EQ(DModulo, nullptr);
    EXPECT_EQ(Principal, nullptr);
    EXPECT_EQ(definirManutencaoInventario(nullptr), nullptr);
    EXPECT_EQ(definirTelasRecebimento(nullptr), nullptr);
    EXPECT_EQ(definirPreVisualizacaoDanfe(nullptr), nullptr);
}

// The program started as app/main.cpp starts it, its window shown with the
// focus in its fields, then destroyed as at the end of the program: nothing
// that reads the window (a field's filter or connection) runs while QWidget
// takes the fields down (the sanitizer run catches a read of a window that
// is no longer a TPrincipal).
TEST_P(Arranque, JanelaMostradaEDestruidaSemNadaQueALeiaDepois) {
    gravarConfSql(embaralharTexto(QStringLiteral("C"), banco().stringConexao()));
    programa.emplace();
    ASSERT_TRUE(programa->arrancar([]() -> QDialog* { return new QDialog(); }));
    TPrincipal* janela = programa->principal();
    ASSERT_NE(janela, nullptr);
    janela->show();
    janela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    // Each field with a filter of the window takes the focus once.
    for (QWidget* campo : {static_cast<QWidget*>(janela->edtPrevendaC), static_cast<QWidget*>(janela->edtCodigoC)}) {
        if (!campo->isEnabled()) continue;
        campo->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    QPointer<TPrincipal> vigia(janela);
    programa.reset();
    EXPECT_TRUE(vigia.isNull());
    EXPECT_EQ(Principal, nullptr);
    EXPECT_TRUE(roteiro.mostradas().empty()) << roteiro.mostradas()[0].texto.toStdString();
}

TEST_P(Arranque, SemBancoParaAntesDoLogin) {
    gravarConfSql(QStringLiteral("ZZ"));

    programa.emplace();
    int chamadas = 0;
    EXPECT_FALSE(programa->arrancar([&]() -> QDialog* {
        ++chamadas;
        return new QDialog();
    }));

    EXPECT_EQ(chamadas, 0);
    EXPECT_EQ(programa->login(), nullptr);
    EXPECT_FALSE(splashNaTela());
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(
        QStringLiteral("Não foi possível conectar com o banco de dados.\rEntre em contato com o suporte do sistema\r"
                       "Motivo: ")))
        << roteiro.mostradas()[0].texto.toStdString();
    EXPECT_TRUE(Principal->turno.dataServidor.isEmpty());
}

TEST_P(Arranque, FalhaNaCriacaoDaTelaSegueParaOLogin) {
    gravarConfSql(embaralharTexto(QStringLiteral("C"), banco().stringConexao()));
    conexao().executar(QStringLiteral("drop table Contabilista"));

    programa.emplace();
    int chamadas = 0;
    EXPECT_TRUE(programa->arrancar([&]() -> QDialog* {
        ++chamadas;
        return new QDialog();
    }));
    // The failure was shown in an error box; the login form still came.
    EXPECT_EQ(chamadas, 1);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Erro);
    EXPECT_FALSE(splashNaTela());
}

INSTANCIAR_EM_CADA_BANCO(Arranque);

// --- the exit -------------------------------------------------------------------------------------

std::vector<int> fins;
void registrarFim(int codigo) { fins.push_back(codigo); }

class Saida : public ::testing::Test {
protected:
    void SetUp() override {
        anterior = DModulo;
        DModulo = &dm;
        tela = std::make_unique<TPrincipal>();
        fins.clear();
        fimAnterior = TPrincipal::definirFimDoPrograma(&registrarFim);
        pastaAnterior = QDir::currentPath();
        QDir::setCurrent(pasta.path());
        for (const char* nome : {"EspelhoKE.txt", "EspelhoKEDest.txt"}) {
            QFile f(pasta.filePath(QString::fromLatin1(nome)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("1|10|1|2,5\r\n");
        }
        ProcessaMsg();
    }
    void TearDown() override {
        QDir::setCurrent(pastaAnterior);
        TPrincipal::definirFimDoPrograma(fimAnterior);
        tela.reset();
        DModulo = anterior;
        NaoProcessaMsg();
    }
    bool espelhosExistem(const char* nome) const { return QFile::exists(pasta.filePath(QString::fromLatin1(nome))); }
    void responder(ui::Resposta r) {
        roteiro.roteiro().responder = [r](const ui::Mensagem&) { return r; };
    }

    QTemporaryDir pasta;
    QString pastaAnterior;
    ui::RoteiroAtivo roteiro;
    TDModulo dm;
    TDModulo* anterior = nullptr;
    std::unique_ptr<TPrincipal> tela;
    TPrincipal::FimDoPrograma fimAnterior = nullptr;
};

TEST_F(Saida, ComItensNaTelaRecusa) {
    tela->listaDeItensNF = std::make_unique<TLista<TItemNF>>();
    tela->listaDeItensNF->Add(TItemNF::Novo());
    responder(ui::Resposta::Sim);

    tela->sairDoSistema();

    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    const ui::Mensagem& m = roteiro.mostradas()[0];
    EXPECT_EQ(m.texto, QStringLiteral("Existe uma nota ou cupom fiscal em andamento, para sair, será necessário "
                                      "confirmar ou cancelar a mesma!"));
    EXPECT_EQ(m.titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(m.icone, ui::Icone::Erro);
    EXPECT_EQ(m.botoes, ui::Botoes::Ok);
    EXPECT_TRUE(fins.empty());
    EXPECT_TRUE(processaMsgAtivo());
    EXPECT_TRUE(espelhosExistem("EspelhoKE.txt"));
    EXPECT_TRUE(espelhosExistem("EspelhoKEDest.txt"));
}

TEST_F(Saida, PerguntaENaoContinua) {
    // An empty list counts as no sale, as an absent one does.
    tela->listaDeItensNF = std::make_unique<TLista<TItemNF>>();
    responder(ui::Resposta::Nao);

    tela->sairDoSistema();

    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    const ui::Mensagem& m = roteiro.mostradas()[0];
    EXPECT_EQ(m.texto, QStringLiteral("Deseja realmente sair do sistema?"));
    EXPECT_EQ(m.titulo, QStringLiteral("Confirmação"));
    EXPECT_EQ(m.icone, ui::Icone::Pergunta);
    EXPECT_EQ(m.botoes, ui::Botoes::SimNao);
    EXPECT_EQ(m.padrao, ui::Resposta::Nao);
    EXPECT_TRUE(fins.empty());
    EXPECT_TRUE(processaMsgAtivo());
    EXPECT_TRUE(espelhosExistem("EspelhoKE.txt"));
    EXPECT_TRUE(tela->isEnabled());
}

TEST_F(Saida, SimApagaOsEspelhosEEncerraComZero) {
    responder(ui::Resposta::Sim);

    tela->sairDoSistema();

    EXPECT_EQ(fins, std::vector<int>{0});
    EXPECT_FALSE(espelhosExistem("EspelhoKE.txt"));
    EXPECT_FALSE(espelhosExistem("EspelhoKEDest.txt"));
    // Enter as Tab stays off to the end.
    EXPECT_FALSE(processaMsgAtivo());
}

TEST_F(Saida, TratamentoSaidaSoResponde) {
    responder(ui::Resposta::Sim);
    EXPECT_TRUE(tela->tratamentoSaida());
    EXPECT_TRUE(fins.empty());
    EXPECT_TRUE(espelhosExistem("EspelhoKE.txt"));
    EXPECT_FALSE(processaMsgAtivo());
}

} // namespace

} // namespace arquivo_ArranqueTest
