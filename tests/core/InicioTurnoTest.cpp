#include "tests/core/FrmPedeSenhaTeste.h"
#include "tests/fixtures/GatilhoDeFalha.h"
#include "tests/fixtures/DiscoCheio.h"
#include "tests/fixtures/FusoDoComputador.h"
#include "tests/fixtures/LogDoPrograma.h"
#include "tests/fixtures/ServidorPostgresProprio.h"

#include "core/Configuracoes.h"
#include "core/InicioTurno.h"
#include "core/RestauracaoVenda.h"
#include "payment/FechamentoParcialCaixa.h"
#include "platform/Excecao.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QCheckBox>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_InicioTurnoTest {

// --- rules without a database --------------------------------------------------------------

TEST(InicioTurnoRegras, VelocidadePadraoDaBalanca) {
    EXPECT_EQ(velocidadePadraoBalanca(QStringLiteral("toledo")), QStringLiteral("9600"));
    EXPECT_EQ(velocidadePadraoBalanca(QStringLiteral("TOLEDOPRIXIII")), QStringLiteral("4800"));
    EXPECT_EQ(velocidadePadraoBalanca(QStringLiteral("Toledo2400")), QStringLiteral("2400"));
    // Only the whole text counts.
    EXPECT_EQ(velocidadePadraoBalanca(QStringLiteral("TOLEDO2090")), QString());
    EXPECT_EQ(velocidadePadraoBalanca(QStringLiteral("FILIZOLA")), QString());
}

TEST(InicioTurnoRegras, ValorDigitadoParaAbertura) {
    const struct {
        const char* texto;
        qint64 dezMilesimos;
    } casos[] = {{"1.234,56", 12345600}, {" 50", 500000}, {"-5", -50000},      {"0,00", 0},
                 {"R$ 12,5", 125000},    {"10,", 100000}, {"1 000", 10000000}, {"R$ -1,50", -15000},
                 // the till's fund is kept at the cent, rounded once on the typed digits
                 {"12,345", 123500},     {"0,005", 100},  {"-0,005", -100},    {"0,00495", 0},
                 {"10,9949", 109900},    {"1.234,565", 12345700}, {"-2,675", -26800}};
    for (const auto& c : casos)
        EXPECT_EQ(valorDaAberturaDigitado(QString::fromUtf8(c.texto)), Currency::deBruto(c.dezMilesimos)) << c.texto;

    for (const char* invalido : {"", "abc", "1,2,3", ","}) {
        try {
            valorDaAberturaDigitado(QString::fromUtf8(invalido));
            ADD_FAILURE() << "aceitou " << invalido;
        } catch (const Excecao& e) {
            EXPECT_TRUE(e.mensagem().endsWith(QStringLiteral("não é um valor numérico válido"))) << invalido;
        }
    }
}

// --- the shift start on the database --------------------------------------------------------

namespace {

class ImpressaoDeTeste : public IImpressaoCaixa {
public:
    struct Comprovante {
        QString titulo, rotulo, justificativa, lancamento;
        Currency valor;
    };
    void impressaoSuprimSangriaAbertura(const QString& titulo, const QString& rotulo, const QString& justificativa,
                                        const QString& lancamento, Currency valor) override {
        impressos.push_back({titulo, rotulo, justificativa, lancamento, valor});
    }
    std::vector<Comprovante> impressos;
};

class RestauracaoDeTeste : public IRestauracaoVenda {
public:
    bool restaurarVendaInacabada() override {
        ++chamadas;
        if (!falha.isEmpty()) throw Excecao(falha);
        return true;
    }
    int chamadas = 0;
    QString falha;
};

class ComponenteNFeDeTeste : public IComponenteNFe {
public:
    void configurarCSC(const QString& id, const QString& csc) override {
        idCSC = id;
        this->csc = csc;
    }
    QString idCSC, csc;
};

} // namespace

class InicioTurno : public TesteDeLogin {
protected:
    void SetUp() override {
        TesteDeLogin::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        impressoraAnterior = definirImpressaoCaixa(&impressora);
        restauracaoAnterior = definirRestauracaoVenda(&restauracao);
        ganchosInstalados = true;
        // Nothing before this test left a hook of its own (its fixture is
        // gone, the hook would point at nothing).
        EXPECT_EQ(impressoraAnterior, nullptr) << "a test before left its printing hook installed";
        EXPECT_EQ(restauracaoAnterior, nullptr) << "a test before left its restore hook installed";
        data = QDate::fromString(hoje(), QStringLiteral("dd/MM/yyyy"));
    }
    // The hooks come back whenever this SetUp installed them, also after a
    // test that skipped in its body.
    void TearDown() override {
        if (ganchosInstalados) {
            definirImpressaoCaixa(impressoraAnterior);
            definirRestauracaoVenda(restauracaoAnterior);
            ganchosInstalados = false;
        }
        TesteDeLogin::TearDown();
    }

    // A shift of the operator (5, CAIXA) on a till, today.
    void turnoDoOperador(int caixa, int turno, const char* status, int operador = 5) {
        executar(QStringLiteral("INSERT INTO AbreCupom (cd_Caixa, dtCaixa, cdPessoa, cdTurno, dsStatus) "
                                "VALUES (:c, :d, :p, :t, :s)"),
                 {{"c", caixa}, {"d", data}, {"p", operador}, {"t", turno}, {"s", QString::fromLatin1(status)}});
    }
    // Answers the opening question and the value dialog.
    void responderAbertura(bool sim, std::optional<QString> valor) {
        roteiro.roteiro().responder = [sim](const ui::Mensagem& m) {
            if (m.texto == u"Deseja digitar um valor para abertura de caixa?")
                return sim ? ui::Resposta::Sim : ui::Resposta::Nao;
            return m.padrao;
        };
        roteiro.roteiro().responderTexto = [this, valor](const QString& titulo, const QString& rotulo,
                                                         QString& texto) {
            pedidos << titulo + QStringLiteral(" | ") + rotulo + QStringLiteral(" | ") + texto;
            if (!valor) return false;
            texto = *valor;
            return true;
        };
    }

    ImpressaoDeTeste impressora;
    IImpressaoCaixa* impressoraAnterior = nullptr;
    RestauracaoDeTeste restauracao;
    IRestauracaoVenda* restauracaoAnterior = nullptr;
    bool ganchosInstalados = false;
    QStringList pedidos;
    QDate data;
};

TEST_P(InicioTurno, AberturaDeCaixaComValorDigitado) {
    responderAbertura(true, QStringLiteral("1.234,56"));
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    ASSERT_TRUE(f->turnoIniciado());

    EXPECT_EQ(pedidos, QStringList{QStringLiteral(
                           "Abertura de caixa | Digite um valor maior ou igual a 0 (zero), para fundo de caixa R$ | 0,00")});
    // The question: caption "Informação", Yes/No, No by default, no icon.
    const ui::Mensagem& pergunta = roteiro.mostradas().at(0);
    EXPECT_EQ(pergunta.titulo, QStringLiteral("Informação"));
    EXPECT_EQ(pergunta.botoes, ui::Botoes::SimNao);
    EXPECT_EQ(pergunta.padrao, ui::Resposta::Nao);
    EXPECT_EQ(pergunta.icone, ui::Icone::Nenhum);

    // The open shift of till 7 for the operator, and its cash row.
    EXPECT_EQ(texto(QStringLiteral("select COUNT(*) from AbreCupom where cd_Caixa = 7 and cdPessoa = 5 and "
                                   "cdTurno = 1 and dsStatus = 'A'")),
              QStringLiteral("1"));
    db::Query q(modulo().conexao());
    q.setSQL(QStringLiteral("select dsLancamento, vlValor, dsCaixa from Caixa"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(QStringLiteral("vlValor")).asCurrency(), Currency::deBruto(12345600));
    EXPECT_EQ(q.campo(QStringLiteral("dsCaixa")).asString(), QStringLiteral("Abertura"));
    const QString lancamento = q.campo(QStringLiteral("dsLancamento")).asString().trimmed();

    ASSERT_EQ(impressora.impressos.size(), 1u);
    EXPECT_EQ(impressora.impressos[0].titulo, QStringLiteral("ABERTURA DE CAIXA Turno: 1"));
    EXPECT_EQ(impressora.impressos[0].rotulo, QStringLiteral("Valor"));
    EXPECT_EQ(impressora.impressos[0].justificativa, QString());
    EXPECT_EQ(impressora.impressos[0].lancamento, lancamento);
    EXPECT_EQ(impressora.impressos[0].valor, Currency::deBruto(12345600));
}

// An amount typed with more places than a cent: the stored row and the
// receipt carry the same amount at the cent.
TEST_P(InicioTurno, AberturaComMaisCasasGuardadaEImpressaNoCentavo) {
    responderAbertura(true, QStringLiteral("12,345"));
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    ASSERT_TRUE(f->turnoIniciado());
    db::Query q(modulo().conexao());
    q.setSQL(QStringLiteral("select vlValor from Caixa where dsCaixa = 'Abertura'"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(QStringLiteral("vlValor")).asCurrency().formatar(4), QStringLiteral("12,3500"));
    ASSERT_EQ(impressora.impressos.size(), 1u);
    EXPECT_EQ(impressora.impressos[0].valor.formatar(4), QStringLiteral("12,3500"));
}

TEST_P(InicioTurno, AberturaComValorCanceladoAbreComZero) {
    responderAbertura(true, std::nullopt);
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    ASSERT_TRUE(f->turnoIniciado());
    EXPECT_EQ(texto(QStringLiteral("select COUNT(*) from AbreCupom where dsStatus = 'A'")), QStringLiteral("1"));
    ASSERT_EQ(impressora.impressos.size(), 1u);
    EXPECT_EQ(impressora.impressos[0].valor, Currency());
}

TEST_P(InicioTurno, AberturaSemNumeroDeixaOLoginAbertoParaOutraTentativa) {
    responderAbertura(true, QStringLiteral("abc"));
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    EXPECT_FALSE(f->turnoIniciado());
    EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("'' não é um valor numérico válido"));
    EXPECT_EQ(texto(QStringLiteral("select COUNT(*) from AbreCupom")), QStringLiteral("0"));

    // Enter again starts over; this time the opening is declined.
    responderAbertura(false, std::nullopt);
    QTest::keyClick(f->EditSenha, Qt::Key_Return);
    EXPECT_TRUE(f->turnoIniciado());
    EXPECT_TRUE(impressora.impressos.empty());
}

TEST_P(InicioTurno, TurnoAbertoDoOperadorNesteCaixaNaoOfereceAbertura) {
    turnoDoOperador(7, 1, "F");
    turnoDoOperador(7, 2, "A");
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    ASSERT_TRUE(f->turnoIniciado());
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_EQ(Principal->vTurno, QStringLiteral("2"));
    EXPECT_EQ(Principal->statStbPrincipal->texto(0), QStringLiteral("CAIXA | Cx. 07 | Turno 2 | N"));
}

// A shift opened yesterday on this till and never closed crossed midnight:
// the login goes on with it (its number, its date, no opening offered);
// closed, older, of another till, or with a shift of today already, the
// day's own shift starts. A shift begun without the till opening has no
// AbreCupom row until it is closed: the operator's till rows of yesterday on
// this till keep it going.
TEST_P(InicioTurno, TurnoDaVesperaAbertoContinuaDepoisDaMeiaNoite) {
    struct Caso {
        const char* nome;
        std::vector<std::tuple<int, int, const char*, int>> turnos;  // till, shift, status, days before today
        std::vector<std::tuple<int, int, int, int>> vendas;          // till, operator, shift, days before today
        bool continua;
    };
    const Caso casos[] = {
        {"aberto ontem neste caixa", {{7, 2, "A", 1}}, {}, true},
        {"fechado ontem", {{7, 2, "F", 1}}, {}, false},
        {"aberto anteontem", {{7, 2, "A", 2}}, {}, false},
        {"aberto ontem em outro caixa", {{3, 2, "A", 1}}, {}, false},
        {"já abriu um turno hoje", {{7, 2, "A", 1}, {7, 1, "A", 0}}, {}, false},
        {"sem abertura, vendas ontem neste caixa", {}, {{7, 5, 1, 1}}, true},
        {"sem abertura, vendas ontem e turno fechado ('F')", {{7, 1, "F", 1}}, {{7, 5, 1, 1}}, false},
        {"sem abertura, vendas ontem em outro caixa", {}, {{3, 5, 1, 1}}, false},
        {"sem abertura, vendas ontem de outro operador", {}, {{7, 9, 1, 1}}, false},
        {"sem abertura, vendas anteontem", {}, {{7, 5, 1, 2}}, false},
        {"sem abertura, vendas ontem e turno de hoje já aberto", {{7, 1, "A", 0}}, {{7, 5, 1, 1}}, false},
        {"turno 1 fechado, turno 2 sem abertura com vendas ontem", {{7, 1, "F", 1}}, {{7, 5, 1, 1}, {7, 5, 2, 1}},
         true},
        // The marks as another program may write them, read as the day's
        // shift reads them (mesmoCodigo): small letters, a trailing blank.
        {"aberto ontem, marca 'a'", {{7, 2, "a", 1}}, {}, true},
        {"fechado ontem, marca 'f'", {{7, 2, "f", 1}}, {}, false},
        {"sem abertura, vendas ontem e turno fechado ('f')", {{7, 1, "f", 1}}, {{7, 5, 1, 1}}, false},
        {"sem abertura, vendas ontem e turno fechado ('F ')", {{7, 1, "F ", 1}}, {{7, 5, 1, 1}}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("DELETE FROM AbreCupom"));
        executar(QStringLiteral("DELETE FROM Caixa"));
        for (const auto& [caixa, turno, status, dias] : c.turnos)
            executar(QStringLiteral("INSERT INTO AbreCupom (cd_Caixa, dtCaixa, cdPessoa, cdTurno, dsStatus) "
                                    "VALUES (:c, :d, 5, :t, :s)"),
                     {{"c", caixa}, {"d", data.addDays(-dias)}, {"t", turno}, {"s", QString::fromLatin1(status)}});
        for (const auto& [caixa, operador, turno, dias] : c.vendas)
            executar(QStringLiteral("INSERT INTO Caixa (dsLancamento, cdPessoa, dsStatus, cdPessoa_1, dtData, vlValor, "
                                    "dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa, dsFlag) "
                                    "VALUES ('000001', 1, 'F', :o, :d, 10, 'C', 'Dinheiro', 'Venda de Produtos', :t, :c, 'F')"),
                     {{"o", operador}, {"d", data.addDays(-dias)}, {"t", turno}, {"c", caixa}});
        const std::optional<QDate> vespera =
            dataDoTurnoDaVespera(modulo().conexao(), QStringLiteral("07"), data, QStringLiteral("5"));
        EXPECT_EQ(vespera.has_value(), c.continua);
        if (vespera) {
            EXPECT_EQ(*vespera, data.addDays(-1));
        }
    }
    executar(QStringLiteral("DELETE FROM Caixa"));

    // Through the login: the shift of yesterday, and no opening question.
    executar(QStringLiteral("DELETE FROM AbreCupom"));
    executar(QStringLiteral("INSERT INTO AbreCupom (cd_Caixa, dtCaixa, cdPessoa, cdTurno, dsStatus) "
                            "VALUES (7, :d, 5, 2, 'A')"),
             {{"d", data.addDays(-1)}});
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    ASSERT_TRUE(f->turnoIniciado());
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_EQ(Principal->vTurno, QStringLiteral("2"));
    EXPECT_EQ(Principal->turno.dataServidor, data.addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
}

// Through the login, a shift begun yesterday without the till opening, after
// shift 1 was closed: its number and its date go on.
TEST_P(InicioTurno, TurnoDaVesperaSemAberturaContinuaNoLogin) {
    executar(QStringLiteral("DELETE FROM AbreCupom"));
    executar(QStringLiteral("DELETE FROM Caixa"));
    executar(QStringLiteral("INSERT INTO AbreCupom (cd_Caixa, dtCaixa, cdPessoa, cdTurno, dsStatus) "
                            "VALUES (7, :d, 5, 1, 'F')"),
             {{"d", data.addDays(-1)}});
    executar(QStringLiteral("INSERT INTO Caixa (dsLancamento, cdPessoa, dsStatus, cdPessoa_1, dtData, vlValor, "
                            "dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa, dsFlag) "
                            "VALUES ('000001', 1, 'F', 5, :d, 10, 'C', 'Dinheiro', 'Venda de Produtos', 2, 7, 'F')"),
             {{"d", data.addDays(-1)}});
    responderAbertura(false, std::nullopt);
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    ASSERT_TRUE(f->turnoIniciado());
    EXPECT_EQ(Principal->vTurno, QStringLiteral("2"));
    EXPECT_EQ(Principal->turno.dataServidor, data.addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
    executar(QStringLiteral("DELETE FROM Caixa"));
}

// After midnight, the shift begun yesterday without the till opening goes
// on and the opening is typed now: the shift's row and the till's row carry
// the shift's date (yesterday), not the server's today, so the closing of
// that shift finds them.
TEST_P(InicioTurno, AberturaDigitadaDepoisDaMeiaNoiteNoTurnoDaVespera) {
    executar(QStringLiteral("DELETE FROM AbreCupom"));
    executar(QStringLiteral("DELETE FROM Caixa"));
    executar(QStringLiteral("INSERT INTO AbreCupom (cd_Caixa, dtCaixa, cdPessoa, cdTurno, dsStatus) "
                            "VALUES (7, :d, 5, 1, 'F')"),
             {{"d", data.addDays(-1)}});
    executar(QStringLiteral("INSERT INTO Caixa (dsLancamento, cdPessoa, dsStatus, cdPessoa_1, dtData, vlValor, "
                            "dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa, dsFlag) "
                            "VALUES ('000001', 1, 'F', 5, :d, 10, 'C', 'Dinheiro', 'Venda de Produtos', 2, 7, 'F')"),
             {{"d", data.addDays(-1)}});
    responderAbertura(true, QStringLiteral("10,00"));
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    ASSERT_TRUE(f->turnoIniciado());
    EXPECT_EQ(Principal->vTurno, QStringLiteral("2"));
    const QString ontem = data.addDays(-1).toString(Qt::ISODate);
    db::Query q(modulo().conexao());
    q.setSQL(QStringLiteral("select dtCaixa, cdTurno, dsStatus from AbreCupom where cd_Caixa = 7 and cdTurno = 2"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(QStringLiteral("dtCaixa")).asDateTime().date().toString(Qt::ISODate), ontem);
    q.close();
    q.setSQL(QStringLiteral("select dtData, cdTurno from Caixa where dsCaixa = 'Abertura'"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(QStringLiteral("dtData")).asDateTime().date().toString(Qt::ISODate), ontem);
    EXPECT_EQ(q.campo(QStringLiteral("cdTurno")).asInteger(), 2);
    executar(QStringLiteral("DELETE FROM Caixa"));
}

// The computer's clock a day apart from the server's (its zone fourteen
// hours ahead or twelve behind, whichever gives another day now): the login,
// the shift's row, the opening's till row and any log row it writes carry the
// server's date.
TEST_P(InicioTurno, LoginComORelogioDoComputadorNoutroDiaUsaADataDoServidor) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "no SQLite o servidor é o relógio do computador";
    std::optional<FusoDoComputador> fuso;
    for (const char* z : {"KELV-14", "KELV+12"}) {
        fuso.emplace(z);
        if (QDate::currentDate() != data) break;
        fuso.reset();
    }
    ASSERT_TRUE(fuso.has_value()) << "nenhum fuso dá outro dia agora";
    executar(QStringLiteral("DELETE FROM AbreCupom"));
    executar(QStringLiteral("DELETE FROM Caixa"));
    executar(QStringLiteral("DELETE FROM LogEventos"));
    responderAbertura(true, QStringLiteral("10,00"));
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    ASSERT_TRUE(f->turnoIniciado());
    EXPECT_EQ(Principal->turno.dataServidor, data.toString(QStringLiteral("dd/MM/yyyy")));
    const struct {
        const char* sql;
    } colunas[] = {
        {"select dtCaixa from AbreCupom where cd_Caixa = 7"},
        {"select dtData from Caixa where dsCaixa = 'Abertura'"},
        {"select dtEvento from LogEventos"},
    };
    for (const auto& c : colunas) {
        SCOPED_TRACE(c.sql);
        db::Query q(modulo().conexao());
        q.setSQL(QString::fromLatin1(c.sql));
        q.open();
        for (; !q.eof(); q.next())
            EXPECT_EQ(q.campo(0).asDateTime().date(), data) << q.campo(0).asString().toStdString();
    }
    EXPECT_EQ(texto(QStringLiteral("select COUNT(*) from Caixa where dsCaixa = 'Abertura'")), QStringLiteral("1"));
    executar(QStringLiteral("DELETE FROM Caixa"));
}

TEST_P(InicioTurno, SituacaoDoTurnoDoDia) {
    struct Caso {
        const char* nome;
        std::vector<std::tuple<int, int, const char*, int>> turnos;  // till, shift, status, operator
        bool abertura;
        bool fechado;
        const char* vTurno;
        bool oferece;
    };
    const Caso casos[] = {
        {"sem turno", {}, false, true, "1", true},
        {"turno aberto neste caixa", {{7, 1, "A", 5}}, true, false, "1", false},
        {"turno fechado neste caixa", {{7, 2, "F", 5}}, true, true, "3", true},
        {"turno aberto em outro caixa", {{3, 1, "A", 5}}, false, false, "1", true},
        {"outro operador abriu este caixa", {{7, 1, "A", 9}}, false, true, "1", true},
        {"quarto turno fechado", {{7, 4, "F", 5}}, true, true, "5", false},
        {"nono turno fechado: o décimo não cabe", {{7, 9, "F", 5}}, true, true, "10", false},
        {"ordem pelo turno", {{7, 3, "F", 5}, {7, 1, "A", 5}}, true, true, "4", true},
        // The same shift on two tills. Closed here (the partial closing of
        // this till): this till starts the next one, whatever order the
        // engine returns the two rows in. Closed on the other till only: it
        // goes on here.
        {"mesmo turno fechado aqui e aberto em outro caixa", {{7, 2, "F", 5}, {3, 2, "A", 5}}, true, true, "3", true},
        {"mesmo turno aberto em outro caixa e fechado aqui", {{3, 2, "A", 5}, {7, 2, "F", 5}}, true, true, "3", true},
        {"mesmo turno fechado em outro caixa e aberto aqui", {{3, 2, "F", 5}, {7, 2, "A", 5}}, true, false, "2", false},
        {"mesmo turno aberto aqui e fechado em outro caixa", {{7, 2, "A", 5}, {3, 2, "F", 5}}, true, false, "2", false},
        // This till's own open shift goes on when the other till has moved
        // to a later one after its partial closing.
        {"turno aberto aqui e o seguinte aberto em outro caixa", {{7, 2, "A", 5}, {3, 2, "F", 5}, {3, 3, "A", 5}},
         true, false, "2", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("DELETE FROM AbreCupom"));
        for (const auto& [caixa, turno, status, operador] : c.turnos) turnoDoOperador(caixa, turno, status, operador);
        const TSituacaoTurno s = lerSituacaoTurno(modulo().conexao(), QStringLiteral("07"), data, QStringLiteral("5"));
        EXPECT_EQ(s.aberturaNesteCaixa, c.abertura);
        EXPECT_EQ(s.ultimoTurnoFechado, c.fechado);
        EXPECT_EQ(s.vTurno, QString::fromLatin1(c.vTurno));
        EXPECT_EQ(s.limiteDeTurnosAtingido(), s.vTurno.size() > 1);
        EXPECT_EQ(ofereceAberturaCaixa(s), c.oferece);
    }
}

// The same operator on two tills: the partial closing of till 07 closes the
// shift there while till 03 goes on in it. The next login on 07 starts the
// next shift (the opening offered), so its next partial closing sums only
// what came after the first; till 03 goes on in its own shift.
TEST_P(InicioTurno, FechamentoParcialNumCaixaComOTurnoAbertoNoutroComecaOSeguinteSoNeste) {
    executar(QStringLiteral("DELETE FROM AbreCupom"));
    executar(QStringLiteral("DELETE FROM Caixa"));
    const auto venda = [this](int caixa, int turno, double valor) {
        executar(QStringLiteral("INSERT INTO Caixa (dsLancamento, cdPessoa, dsStatus, cdPessoa_1, dtData, vlValor, "
                                "dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa, dsFlag) "
                                "VALUES ('000001', 1, 'F', 5, :d, :v, 'C', 'Dinheiro', 'Venda de Produtos', :t, :c, 'F')"),
                 {{"d", data.startOfDay()}, {"v", valor}, {"t", turno}, {"c", caixa}});
    };
    turnoDoOperador(7, 1, "A");
    turnoDoOperador(3, 1, "A");
    venda(7, 1, 10);
    venda(3, 1, 1000);
    TTurnoFechamento primeiro{data.toString(QStringLiteral("dd/MM/yyyy")), 1, 7, 5};
    EXPECT_EQ(lerSomasFechamento(modulo().conexao(), primeiro).vendaDinheiro.formatar(2), QStringLiteral("10,00"));
    fecharTurnoAbreCupom(modulo().conexao(), primeiro);

    const TSituacaoTurno aqui = lerSituacaoTurno(modulo().conexao(), QStringLiteral("07"), data, QStringLiteral("5"));
    EXPECT_EQ(aqui.vTurno, QStringLiteral("2"));
    EXPECT_TRUE(ofereceAberturaCaixa(aqui));
    venda(7, aqui.vTurno.toInt(), 5);
    TTurnoFechamento segundo{primeiro.dataServidor, aqui.vTurno.toInt(), 7, 5};
    EXPECT_EQ(lerSomasFechamento(modulo().conexao(), segundo).vendaDinheiro.formatar(2), QStringLiteral("5,00"));

    const TSituacaoTurno outro = lerSituacaoTurno(modulo().conexao(), QStringLiteral("03"), data, QStringLiteral("5"));
    EXPECT_EQ(outro.vTurno, QStringLiteral("1"));
    EXPECT_FALSE(ofereceAberturaCaixa(outro));
    executar(QStringLiteral("DELETE FROM Caixa"));
}

// A till number below 1 in Quorvel.ini ("-3", kept as "-03" as the number's
// two-digit format gives it): the opening and every till row are written
// under it (-3), and the login reads this till's shift under the same
// number, so it finds its own opening and does not offer another one (a
// second opening of the day would be counted in the till's cash twice).
TEST_P(InicioTurno, CaixaComNumeroNegativoAchaAPropriaAbertura) {
    const struct {
        const char* nome;
        std::vector<std::tuple<int, int, const char*, int>> turnos;
        bool abertura;
        const char* vTurno;
        bool oferece;
    } casos[] = {
        {"aberto neste caixa", {{-3, 1, "A", 5}}, true, "1", false},
        {"aberto neste caixa e fechado no caixa 00", {{0, 1, "F", 5}, {-3, 1, "A", 5}}, true, "1", false},
        {"fechado neste caixa: o turno seguinte", {{-3, 1, "F", 5}}, true, "2", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("DELETE FROM AbreCupom"));
        for (const auto& [caixa, turno, status, operador] : c.turnos) turnoDoOperador(caixa, turno, status, operador);
        const TSituacaoTurno s = lerSituacaoTurno(modulo().conexao(), formatarNumeroCaixa(QStringLiteral("-3")), data,
                                                  QStringLiteral("5"));
        EXPECT_EQ(s.aberturaNesteCaixa, c.abertura);
        EXPECT_EQ(s.vTurno, QString::fromLatin1(c.vTurno));
        EXPECT_EQ(ofereceAberturaCaixa(s), c.oferece);
    }
    executar(QStringLiteral("DELETE FROM AbreCupom"));
}

TEST_P(InicioTurno, PromocoesAtivadasEVencidasNoLogin) {
    const QDate ontem = data.addDays(-1);
    const QDate amanha = data.addDays(1);
    executar(QStringLiteral("DELETE FROM ItePromocao"));
    const auto promocao = [this](int produto, const char* status, double preco, const QVariant& inicio,
                                 const QVariant& fim) {
        executar(QStringLiteral("INSERT INTO ItePromocao (cdProduto, dsPromocao, vlPreco, dtInicio, dtFim) "
                                "VALUES (:p, :s, :v, :i, :f)"),
                 {{"p", produto}, {"s", QString::fromLatin1(status)}, {"v", preco}, {"i", inicio}, {"f", fim}});
    };
    promocao(1, "N", 5, data.startOfDay(), amanha.startOfDay());    // begins today: on
    promocao(2, "N", 5, amanha.startOfDay(), amanha.startOfDay());  // begins tomorrow: stays off
    promocao(3, "N", 0, ontem.startOfDay(), amanha.startOfDay());   // no price: stays off
    promocao(4, "S", 5, ontem.addDays(-5).startOfDay(), ontem.startOfDay());  // ended yesterday: off, cleared
    promocao(5, "S", 5, ontem.startOfDay(), data.startOfDay());     // ends today: stays on

    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    ASSERT_TRUE(f->turnoIniciado());

    db::Query q(modulo().conexao());
    q.setSQL(QStringLiteral("select cdProduto, dsPromocao, vlPreco, dtInicio, dtFim from ItePromocao order by cdProduto"));
    q.open();
    QStringList r;
    for (; !q.eof(); q.next())
        r << QStringLiteral("%1 %2 %3 %4").arg(q.campo(0).asString(), q.campo(1).asString(),
                                               q.campo(2).asCurrency().formatar(2),
                                               q.campo(3).isNull() ? QStringLiteral("sem datas") : QStringLiteral("com datas"));
    EXPECT_EQ(r, (QStringList{QStringLiteral("1 S 5,00 com datas"), QStringLiteral("2 N 5,00 com datas"),
                              QStringLiteral("3 N 0,00 com datas"), QStringLiteral("4 N 0,00 sem datas"),
                              QStringLiteral("5 S 5,00 com datas")}));
}

// The marks another program may write ('n', NULL, 's') start and end as 'N'
// and 'S' do.
TEST_P(InicioTurno, PromocoesComMarcasDeOutroPrograma) {
    const QDate ontem = data.addDays(-1);
    const QDate amanha = data.addDays(1);
    struct Caso {
        const char* marca;  // null: NULL
        QDate inicio, fim;
        const char* depois;  // mark, price and dates after the start
    };
    const Caso casos[] = {
        {"n", ontem, amanha, "S 5,00 com datas"},
        {nullptr, ontem, amanha, "S 5,00 com datas"},
        {"n", amanha, amanha.addDays(1), "n 5,00 com datas"},
        {"s", ontem.addDays(-5), ontem, "N 0,00 sem datas"},
        {"n", ontem.addDays(-5), ontem, "N 0,00 sem datas"},
        {"s", ontem, amanha, "s 5,00 com datas"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.marca ? c.marca : "NULL");
        executar(QStringLiteral("DELETE FROM ItePromocao"));
        executar(QStringLiteral("INSERT INTO ItePromocao (cdProduto, dsPromocao, vlPreco, dtInicio, dtFim) "
                                "VALUES (1, :s, 5, :i, :f)"),
                 {{"s", c.marca ? QVariant(QString::fromLatin1(c.marca)) : QVariant()},
                  {"i", c.inicio.startOfDay()},
                  {"f", c.fim.startOfDay()}});
        ASSERT_EQ(atualizarPromocoes(modulo().conexao(), data), QString());
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select dsPromocao, vlPreco, dtInicio from ItePromocao"));
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(QStringLiteral("%1 %2 %3").arg(q.campo(0).asString(), q.campo(1).asCurrency().formatar(2),
                                                 q.campo(2).isNull() ? QStringLiteral("sem datas")
                                                                     : QStringLiteral("com datas")),
                  QString::fromLatin1(c.depois));
    }
}

TEST_P(InicioTurno, PromocoesNumaTransacaoSo) {
    executar(QStringLiteral("DELETE FROM ItePromocao"));
    executar(QStringLiteral("INSERT INTO ItePromocao (cdProduto, dsPromocao, vlPreco, dtInicio) VALUES (1, 'N', 5, :i)"),
             {{"i", data.addDays(-1).startOfDay()}});
    // The second statement cannot run: the first must not stay done.
    modulo().conexao().executar(QStringLiteral("ALTER TABLE ItePromocao DROP COLUMN dtFim"));
    EXPECT_FALSE(atualizarPromocoes(modulo().conexao(), data).isEmpty());
    EXPECT_FALSE(modulo().conexao().emTransacao());
    EXPECT_EQ(texto(QStringLiteral("select dsPromocao from ItePromocao")), QStringLiteral("N"));
}

// The decisions of the shift start, each on a login through the real form.
TEST_P(InicioTurno, DecisoesDoInicioDoTurno) {
    db::Conexao& conexao = modulo().conexao();
    struct Caso {
        const char* nome;
        std::function<void()> preparar;
        QStringList valores;          // typed in the opening value dialog, in turn
        bool entra;
        QStringList textos;           // the boxes shown
        int pedidosDeValor;
        const char* caixaAbertura;    // the Caixa row's value, "" when none
        const char* promocao1;        // product 1's flag after the attempt
        const char* aviso;            // the start of the status bar's middle panel
        int eventos;                  // LogEventos rows about the promotions
    };
    const QString pergunta = QStringLiteral("Deseja digitar um valor para abertura de caixa?");
    const Caso casos[] = {
        {"velocidade da balança vazia: avisa e o login segue sem testar a balança",
         [this] { escreverQuorvel("[CAIXA]\nnumero=7\n[MARCA_BALANCA]\ntipo=FILIZOLA\n[Porta_Balanca]\nporta=/dev/null\n"
                                  "[VELOCIDADE_PORTA_BALANCA]\nvelocidade=\n"); },
         {},
         true,
         {QStringLiteral("Tag VELOCIDADE_PORTA_BALANCA ausente ou em branco no quorvel.ini"), pergunta},
         0, "", "S", "", 0},
        {"sem a chave da velocidade: o mesmo",
         [this] { escreverQuorvel("[CAIXA]\nnumero=7\n[MARCA_BALANCA]\ntipo=URANO\n[Porta_Balanca]\nporta=/dev/null\n"); },
         {},
         true,
         {QStringLiteral("Tag VELOCIDADE_PORTA_BALANCA ausente ou em branco no quorvel.ini"), pergunta},
         0, "", "S", "", 0},
        {"abertura negativa é pedida de novo", [] {}, {QStringLiteral("-5"), QStringLiteral("5,00")}, true,
         {pergunta}, 2, "5,00", "S", "", 0},
        {"abertura negativa e depois cancelada abre com zero", [] {}, {QStringLiteral("-0,01")}, true,
         {pergunta}, 2, "0,00", "S", "", 0},
        {"décimo turno do dia: o login para e nada é gravado", [this] { turnoDoOperador(3, 9, "F"); },
         {QStringLiteral("5,00")}, false, {QStringLiteral("Limite de turnos do dia atingido para este operador.")}, 0,
         "", "N", "", 0},
        {"promoções que falham: desfeitas, avisadas e o login segue",
         [&conexao] {
             criarGatilhoDeFalha(conexao, QStringLiteral("promocao_bloqueada"), QStringLiteral("ItePromocao"),
                                 QStringLiteral("NEW.dsPromocao = 'N'"), QStringLiteral("promoção bloqueada"));
         },
         {},
         true,
         {pergunta},
         0, "", "N", "Promoções não atualizadas: ", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* tabela : {"AbreCupom", "Caixa", "MovCaixa", "Lancto", "LogEventos", "ItePromocao"})
            executar(QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabela));
        escreverQuorvel("[CAIXA]\nnumero=7\n[IMP_FISCAL]\nflag=n\n");
        // Product 1 begins yesterday (turned on), product 2 ended yesterday (turned off).
        executar(QStringLiteral("INSERT INTO ItePromocao (cdProduto, dsPromocao, vlPreco, dtInicio, dtFim) "
                                "VALUES (1, 'N', 5, :i, :f)"),
                 {{"i", data.addDays(-1).startOfDay()}, {"f", data.addDays(3).startOfDay()}});
        executar(QStringLiteral("INSERT INTO ItePromocao (cdProduto, dsPromocao, vlPreco, dtInicio, dtFim) "
                                "VALUES (2, 'S', 5, :i, :f)"),
                 {{"i", data.addDays(-9).startOfDay()}, {"f", data.addDays(-1).startOfDay()}});
        c.preparar();
        const int turnosAntes = texto(QStringLiteral("select COUNT(*) from AbreCupom")).toInt();
        roteiro.roteiro().mostradas.clear();
        pedidos.clear();
        QStringList valores = c.valores;
        roteiro.roteiro().responder = [&valores](const ui::Mensagem& m) {
            if (m.texto == u"Deseja digitar um valor para abertura de caixa?")
                return valores.isEmpty() ? ui::Resposta::Nao : ui::Resposta::Sim;
            return m.padrao;
        };
        roteiro.roteiro().responderTexto = [this, &valores](const QString& titulo, const QString&, QString& t) {
            pedidos << titulo;
            if (valores.isEmpty()) return false;
            t = valores.takeFirst();
            return true;
        };
        Principal->statStbPrincipal->setTexto(1, QString());

        TFrmPedeSenha* f = abrirLogin();
        entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));

        EXPECT_EQ(f->turnoIniciado(), c.entra);
        EXPECT_EQ(textos(), c.textos);
        EXPECT_EQ(pedidos.size(), c.pedidosDeValor);
        QStringList caixa;
        {
            db::Query q(conexao);
            q.setSQL(QStringLiteral("select vlValor from Caixa"));
            q.open();
            for (; !q.eof(); q.next()) caixa << q.campo(0).asCurrency().formatar(2);
        }
        EXPECT_EQ(caixa.join(QLatin1Char(' ')), QString::fromLatin1(c.caixaAbertura));
        if (!*c.caixaAbertura) {
            EXPECT_EQ(texto(QStringLiteral("select COUNT(*) from AbreCupom")).toInt(), turnosAntes);
        }
        EXPECT_EQ(texto(QStringLiteral("select dsPromocao from ItePromocao where cdProduto = 1")),
                  QString::fromLatin1(c.promocao1));
        const QString aviso = Principal->statStbPrincipal->texto(1);
        if (*c.aviso)
            EXPECT_TRUE(aviso.startsWith(QString::fromUtf8(c.aviso))) << aviso.toStdString();
        else
            EXPECT_TRUE(aviso.isEmpty()) << aviso.toStdString();
        EXPECT_EQ(texto(QStringLiteral("select COUNT(*) from LogEventos where dsEvento like 'Promoções%'")).toInt(),
                  c.eventos);
        EXPECT_FALSE(conexao.emTransacao());
    }
}

// The row that tells the promotions were not updated is a row of the
// shift's log: the server's hour with the server's date, not the computer's
// clock (here fourteen hours ahead of the server's zone).
TEST_P(InicioTurno, PromocoesNaoAtualizadasNoLogComAHoraDoServidor) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "SQLite's hour is the computer's own";
    db::Conexao& conexao = modulo().conexao();
    executar(QStringLiteral("DELETE FROM ItePromocao"));
    executar(QStringLiteral("INSERT INTO ItePromocao (cdProduto, dsPromocao, vlPreco, dtInicio, dtFim) "
                            "VALUES (1, 'N', 5, :i, :f)"),
             {{"i", data.addDays(-1).startOfDay()}, {"f", data.addDays(3).startOfDay()}});
    executar(QStringLiteral("INSERT INTO ItePromocao (cdProduto, dsPromocao, vlPreco, dtInicio, dtFim) "
                            "VALUES (2, 'S', 5, :i, :f)"),
             {{"i", data.addDays(-9).startOfDay()}, {"f", data.addDays(-1).startOfDay()}});
    criarGatilhoDeFalha(conexao, QStringLiteral("promocao_bloqueada"), QStringLiteral("ItePromocao"),
                        QStringLiteral("NEW.dsPromocao = 'N'"), QStringLiteral("promoção bloqueada"));
    roteiro.roteiro().responder = [](const ui::Mensagem& m) {
        return m.texto == u"Deseja digitar um valor para abertura de caixa?" ? ui::Resposta::Nao : m.padrao;
    };
    {
        FusoDoComputador fuso("KELV-14");
        TFrmPedeSenha* f = abrirLogin();
        entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
        ASSERT_TRUE(f->turnoIniciado());
    }
    const QTime doServidor = QTime::fromString(db::lerHoraDoServidor(conexao), QStringLiteral("HH:mm:ss"));
    ASSERT_TRUE(doServidor.isValid());
    const QString hr = texto(QStringLiteral("select hrEvento from LogEventos where dsEvento like 'Promoções%'"));
    const QTime noLog = QTime::fromString(hr, QStringLiteral("HH:mm:ss"));
    ASSERT_TRUE(noLog.isValid()) << hr.toStdString();
    const int distancia = std::abs(noLog.secsTo(doServidor));
    EXPECT_LE(std::min(distancia, 86400 - distancia), 60)
        << "no log: " << hr.toStdString() << ", no servidor: " << doServidor.toString().toStdString();
}

TEST_P(InicioTurno, SequenciaDoPainelRecomecaDepoisDe100) {
    QFile ini(pastaInstalacao + QStringLiteral("/Instalacao.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Emissores]\r\nSequenciaPainel=11.111.111/0001-11; 12.345.678/0001-95\r\n");
    ini.close();
    executar(QStringLiteral("UPDATE Sequencial SET nrNotaD1 = 100"));
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    ASSERT_TRUE(f->turnoIniciado());
    EXPECT_EQ(texto(QStringLiteral("select nrNotaD1 from Sequencial")), QStringLiteral("0"));

    executar(QStringLiteral("UPDATE Sequencial SET nrNotaD1 = 99"));
    EXPECT_FALSE(reiniciarSequenciaPainelSeNecessario(modulo().conexao()));
    EXPECT_EQ(texto(QStringLiteral("select nrNotaD1 from Sequencial")), QStringLiteral("99"));
}

// Only row 1 is the counter: another row past 100 (found first by the engine
// after row 1 was last written) never resets it, and row 1 past 100 is reset
// whatever the other row holds.
TEST_P(InicioTurno, SequenciaDoPainelLidaDaLinha1) {
    executar(QStringLiteral("INSERT INTO Sequencial (cdCodigo, nrPedidos, nrTef, nrNotaD1) VALUES (2, 0, 0, 500)"));
    executar(QStringLiteral("UPDATE Sequencial SET nrNotaD1 = 7 WHERE cdCodigo = 1"));
    EXPECT_FALSE(reiniciarSequenciaPainelSeNecessario(modulo().conexao()));
    EXPECT_EQ(texto(QStringLiteral("select nrNotaD1 from Sequencial where cdCodigo = 1")), QStringLiteral("7"));

    executar(QStringLiteral("UPDATE Sequencial SET nrNotaD1 = 3 WHERE cdCodigo = 2"));
    executar(QStringLiteral("UPDATE Sequencial SET nrNotaD1 = 100 WHERE cdCodigo = 1"));
    EXPECT_TRUE(reiniciarSequenciaPainelSeNecessario(modulo().conexao()));
    EXPECT_EQ(texto(QStringLiteral("select nrNotaD1 from Sequencial where cdCodigo = 1")), QStringLiteral("0"));
    EXPECT_EQ(texto(QStringLiteral("select nrNotaD1 from Sequencial where cdCodigo = 2")), QStringLiteral("3"));
}

TEST_P(InicioTurno, LoteValidadeCscEAVendaInacabada) {
    executar(QStringLiteral("UPDATE Configuracao SET habilitaLoteValidade = 1, dsCSC = 'SEGREDO', tipoEnvioNFC = 3"));
    escreverQuorvel("[CAIXA]\nnumero=7\n[numeroTokenCertificado]\nnumeroToken=000002\n");
    ComponenteNFeDeTeste nfe;
    IComponenteNFe* anterior = definirComponenteNFe(&nfe);
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    definirComponenteNFe(anterior);
    ASSERT_TRUE(f->turnoIniciado());

    EXPECT_EQ(nfe.idCSC, QStringLiteral("000002"));
    EXPECT_EQ(nfe.csc, QStringLiteral("SEGREDO"));
    EXPECT_EQ(Principal->tipoDanfNfc, 4);
    // Enabled by the login (its options panel opens with a recipient).
    EXPECT_TRUE(Principal->chkLoteValidade->isEnabledTo(Principal->pnlOpcao));
    EXPECT_TRUE(Principal->chkLoteValidade->isChecked());
    EXPECT_EQ(restauracao.chamadas, 1);
}

TEST_P(InicioTurno, FalhaNaRestauracaoNaoImpedeOFechamento) {
    restauracao.falha = QStringLiteral("Arquivo espelho ilegível.");
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    EXPECT_EQ(restauracao.chamadas, 1);
    EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Arquivo espelho ilegível."));
    EXPECT_TRUE(f->turnoIniciado());
}

TEST_P(InicioTurno, ToledoComPortaDeUmCaractereEVelocidadePadrao) {
    escreverQuorvel("[CAIXA]\nnumero=7\n[MARCA_BALANCA]\ntipo=toledo\n[Porta_Balanca]\nporta=9\n");
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    EXPECT_EQ(Principal->marcaBalanca, QStringLiteral("TOLEDO"));
    EXPECT_EQ(Principal->portaBalanca, QStringLiteral("COM9"));
    EXPECT_EQ(Principal->velocidadePortaBalanca, QStringLiteral("9600"));
    // The port does not exist: the scale reports it, and the login goes on.
    EXPECT_EQ(roteiro.mostradas().at(0).texto, QStringLiteral("Erro ao abrir a porta da balança."));
    EXPECT_TRUE(f->turnoIniciado());
}

// The start-up timing file that is there but cannot be written (a file on a
// read-only share, one another program holds): the printer test of the
// login times itself into it. The file only times the start: the login goes
// on, the printer's port ends closed and the program's log says why. Root
// writes any file of its own folders, so the file stands on one of the
// kernel's read-only files: one that does not open for writing, one that
// opens and takes no byte.
TEST_P(InicioTurno, ArquivoDeTempoQueNaoSeGravaNaoParaOLogin) {
    for (const char* destino : {"/sys/kernel/address_bits", "/proc/version"}) {
        SCOPED_TRACE(destino);
        if (!QFileInfo(QString::fromLatin1(destino)).isFile()) GTEST_SKIP() << destino << " não existe aqui";
        executar(QStringLiteral("UPDATE Configuracao SET dsGaveta = 'S'"));
        escreverQuorvel("[CAIXA]\nnumero=7\n[IMP_KELV]\nflag=ELGINI9\n[PORTAIMP_KELV]\nPorta=FILE:impressora.prn\n");
        const QString tempo = pastaInstalacao + QStringLiteral("/Inicializacao_Emissor.txt");
        QFile::remove(tempo);
        ASSERT_TRUE(QFile::link(QString::fromLatin1(destino), tempo));
        roteiro.roteiro().mostradas.clear();

        LogDoPrograma log;
        TFrmPedeSenha* f = abrirLogin();
        entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));

        EXPECT_TRUE(f->turnoIniciado()) << textos().join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(Principal->PdvPosPrinter->Ativo()) << "the printer test ends with its port closed";
        EXPECT_TRUE(QFileInfo(pastaInstalacao + QStringLiteral("/IMPRESSORA.PRN")).isFile()) << "the port was opened";
        for (const QString& t : textos())
            EXPECT_FALSE(t.contains(QStringLiteral("Inicializacao_Emissor"))) << t.toStdString();
        const QString registrado = LogDoPrograma::texto();
        EXPECT_TRUE(registrado.contains(QStringLiteral("Tempo da inicialização não registrado")) &&
                    registrado.contains(tempo))
            << registrado.toStdString();
        QFile::remove(tempo);
    }
}

// The login on a full disk with Quorvel.ini naming no till yet: the file
// keeps every setting it had (printer, port ...), and the login does not go
// on under a number it could not keep. (SQLite: its database is on the same
// disk, the login stops at its first write.)
TEST_P(InicioTurno, DiscoCheioNoLoginNaoEsvaziaOQuorvel) {
    const QByteArray quorvel = "[CAIXA]\r\n[IMP_KELV]\r\nflag=ELGINI9\r\n[PORTAIMP_KELV]\r\nPorta=FILE:impressora.prn\r\n";
    escreverQuorvel(QByteArray(quorvel).replace("\r\n", "\n"));
    TFrmPedeSenha* f = abrirLogin();
    {
        DiscoCheio cheio;
        entrar(f, QStringLiteral("CAIXA"), QStringLiteral("123"));
    }
    QFile arquivo(pastaInstalacao + QStringLiteral("/Quorvel.ini"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), quorvel);
    EXPECT_FALSE(f->turnoIniciado()) << textos().join(QStringLiteral(" | ")).toStdString();
    ASSERT_FALSE(textos().isEmpty());
    if (GetParam() == db::Motor::PostgreSQL) {
        EXPECT_TRUE(textos().back().startsWith(QStringLiteral("Não foi possível gravar o arquivo \"") + pastaInstalacao))
            << textos().back().toStdString();
    }
}

INSTANCIAR_EM_CADA_BANCO(InicioTurno);

// A test of the fixture that skips in its body (the promotions' test on
// SQLite) gives the hooks back: run twice in one process, the second run
// finds none left by the first.
TEST(GanchosDoInicioTurno, UmPuloNoCorpoDevolveOsGanchos) {
    QProcess filho;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_OUTPUT", "GTEST_FILTER"})
        env.remove(QString::fromLatin1(v));
    filho.setProcessEnvironment(env);
    filho.setProcessChannelMode(QProcess::MergedChannels);
    filho.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=Bancos/InicioTurno.PromocoesNaoAtualizadasNoLogComAHoraDoServidor/SQLite"),
                 QStringLiteral("--gtest_repeat=2"), QStringLiteral("--gtest_color=no")});
    ASSERT_TRUE(filho.waitForStarted(30000));
    const bool terminou = filho.waitForFinished(240000);
    if (!terminou) filho.kill();
    ASSERT_TRUE(terminou);
    const QString saida = QString::fromUtf8(filho.readAll());
    EXPECT_EQ(saida.count(QStringLiteral("[ RUN      ] Bancos/InicioTurno.PromocoesNaoAtualizadasNoLogComAHoraDoServidor/SQLite")), 2)
        << saida.toStdString();
    EXPECT_EQ(filho.exitCode(), 0) << saida.toStdString();
}

// --- the login on a server that logs every statement ----------------------------------------

namespace {

// The login on a PostgreSQL cluster of the test's own with every statement
// in the server's log (log_statement = all; a failing statement is logged with
// its text too). Qt's PostgreSQL driver sends bound values inside the
// statement's text, so a password bound in a statement would be there.
class LoginComLogDoServidor : public ComServidorPostgresProprio<InicioTurno> {
protected:
    QByteArray logDoServidor(qint64 desde) {
        QFile f(servidor().arquivoDeLog());
        if (!f.open(QIODevice::ReadOnly)) return {};
        f.seek(desde);
        return f.readAll();
    }
};

} // namespace

TEST_P(LoginComLogDoServidor, NenhumaSenhaNoTextoDasInstrucoes) {
    const QString certa = QStringLiteral("Kq7Zw9");
    const QString errada = QStringLiteral("Wr0ngX");
    // The operator's password, set before the log is on.
    executar(QStringLiteral("UPDATE Senha SET dsSenha = :s WHERE UPPER(dsNome) = 'CAIXA'"),
             {{"s", codificarSenha(certa, QStringLiteral("C"))}});
    executar(QStringLiteral("ALTER SYSTEM SET log_statement = 'all'"));
    executar(QStringLiteral("SELECT pg_reload_conf()"));
    QString ligado;
    // The server takes the new setting on its own time (bounded).
    for (QDeadlineTimer prazo(30000); ligado != u"all" && !prazo.hasExpired();) {
        QThread::msleep(10);
        ligado = texto(QStringLiteral("SELECT current_setting('log_statement')"));
    }
    ASSERT_EQ(ligado, QStringLiteral("all"));
    const qint64 inicio = QFileInfo(servidor().arquivoDeLog()).size();

    responderAbertura(false, std::nullopt);
    TFrmPedeSenha* f = abrirLogin();
    entrar(f, QStringLiteral("CAIXA"), errada);
    EXPECT_FALSE(f->turnoIniciado());
    entrar(f, QStringLiteral("CAIXA"), certa);
    ASSERT_TRUE(f->turnoIniciado()) << textos().join(QLatin1Char('|')).toStdString();

    const QByteArray log = logDoServidor(inicio);
    // The log is on: the login's statements are there, the user's name bound in them.
    EXPECT_TRUE(log.contains("statement: ")) << log.left(2000).toStdString();
    EXPECT_TRUE(log.toUpper().contains("'CAIXA'")) << log.left(4000).toStdString();
    for (const QString& senha : {certa, errada}) {
        SCOPED_TRACE(senha.toStdString());
        EXPECT_FALSE(log.contains(senha.toUtf8()));
        EXPECT_FALSE(log.contains(codificarSenha(senha, QStringLiteral("C")).toUtf8()));
    }
}

INSTANTIATE_TEST_SUITE_P(Bancos, LoginComLogDoServidor, ::testing::Values(db::Motor::PostgreSQL), nomeDoMotorNoTeste);

} // namespace arquivo_InicioTurnoTest
