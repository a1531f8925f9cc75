// The program itself (the executable app/main.cpp builds) as a newcomer
// meets it: the demo installation, a bare X server without a window
// manager at 1024x768, and the start-up errors.

#include "tests/fixtures/CaminhosDeTeste.h"
#include <gtest/gtest.h>

#include "core/Embaralhador.h"
#include "platform/db/Query.h"
#include "platform/db/StringConexao.h"
#include "platform/ini/ArquivoIni.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/EsperaDoPrograma.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"
#include "tests/sale/ServidorXDeTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <unistd.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ProgramaDemoTest {

namespace {

const QString PROGRAMA = caminhos::programa();

// A till's folder of its own: caixa/ inside a temporary folder. The program
// keeps KELV100.ini and KELV100.lock beside its folder, so a till started
// straight in a temporary folder would share them, in /tmp, with every
// other test program that starts one at the same time.
class PastaDeCaixa {
public:
    PastaDeCaixa() { valida_ = raiz_.isValid() && QDir(raiz_.path()).mkpath(QStringLiteral("caixa")); }
    bool isValid() const { return valida_; }
    QString path() const { return raiz_.filePath(QStringLiteral("caixa")); }
    QString filePath(const QString& nome) const { return path() + QLatin1Char('/') + nome; }

private:
    QTemporaryDir raiz_;
    bool valida_ = false;
};

struct Execucao {
    int codigo = -1;
    QString saida;  // standard output and error together
};

QProcessEnvironment ambienteSemTela() {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return e;
}

// Runs the program to its end (bounded).
Execucao rodar(const QStringList& argumentos, const QString& pasta, int ms = 120000) {
    QProcess p;
    p.setProcessEnvironment(ambienteSemTela());
    p.setWorkingDirectory(pasta);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(PROGRAMA, argumentos);
    Execucao r;
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(5000);
        r.saida = QStringLiteral("(não terminou) ") + QString::fromLocal8Bit(p.readAll());
        return r;
    }
    r.codigo = p.exitCode();
    r.saida = QString::fromLocal8Bit(p.readAll());
    return r;
}

// The demo installation in `pasta`: into `banco` when given, else SQLite.
void criarDemo(const QString& pasta, const QString& banco = {}) {
    QStringList args{QStringLiteral("--pasta"), pasta, QStringLiteral("--criar-demo")};
    if (!banco.isEmpty()) args << QStringLiteral("--banco") << banco;
    const Execucao e = rodar(args, pasta);
    ASSERT_EQ(e.codigo, 0) << e.saida.toStdString();
}

// The program started on the X server as a till starts it.
class ProgramaNaTela {
public:
    ProgramaNaTela(const ServidorXDeTeste& x, const QString& pasta) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("DISPLAY"), x.tela());
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        e.remove(QStringLiteral("WAYLAND_DISPLAY"));
        e.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        p_.setProcessEnvironment(e);
        p_.setWorkingDirectory(pasta);
        p_.setProcessChannelMode(QProcess::MergedChannels);
        p_.start(PROGRAMA, {QStringLiteral("--pasta"), pasta});
        p_.waitForStarted(ESPERA_DO_PROGRAMA_MS);
    }
    ~ProgramaNaTela() {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished(5000);
        }
    }
    QString saida() {
        p_.waitForReadyRead(10);
        return QString::fromLocal8Bit(p_.readAll());
    }
    bool rodando() const { return p_.state() == QProcess::Running; }
    bool esperarFim(int ms) { return p_.waitForFinished(ms); }

private:
    QProcess p_;
};

const QString LOGIN = QStringLiteral("Login de Acesso (Emissor 1.0)");
const QString TELA_DE_VENDA = QStringLiteral("Versão: " KELV_VERSAO);

// --- a bare X server ---------------------------------------------------------------------------

class ProgramaSemGerenciador : public TesteEmBanco {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {false, false}; }
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        x = std::make_unique<ServidorXDeTeste>();
        if (!x->indisponivel().isEmpty()) GTEST_SKIP() << x->indisponivel().toStdString();
        ASSERT_TRUE(x->erro().isEmpty()) << x->erro().toStdString();
        ASSERT_TRUE(pasta.isValid());
    }
    void TearDown() override {
        programa.reset();
        x.reset();
        TesteEmBanco::TearDown();
    }
    // The window with that title, waited for, holding the keyboard.
    xcb_window_t naFrente(const QString& titulo, bool prefixo = false) {
        auto w = x->esperarJanela(titulo, 30000, prefixo);
        EXPECT_TRUE(w) << "a janela \"" << titulo.toStdString() << "\" não apareceu; na tela: "
                       << x->titulos().join(QStringLiteral(" | ")).toStdString() << "\n"
                       << programa->saida().toStdString();
        if (!w) return XCB_NONE;
        EXPECT_TRUE(x->esperarFoco(*w)) << "\"" << titulo.toStdString() << "\" não recebeu o teclado (janela " << *w
                                        << ", foco em " << x->foco() << ")\n" << programa->saida().toStdString();
        return *w;
    }

    // The demo created in the test's folder (on the test's PostgreSQL
    // database when `stringConexao` names it), the program started there and
    // CAIXA/123 logged in from the keyboard, the till question answered No:
    // the sale screen holding the keyboard, or XCB_NONE (the failure told).
    xcb_window_t entrarNaDemo(const QString& stringConexao) {
        criarDemo(pasta.path(), stringConexao);
        if (HasFatalFailure()) return XCB_NONE;
        programa = std::make_unique<ProgramaNaTela>(*x, pasta.path());
        if (naFrente(LOGIN) == XCB_NONE) return XCB_NONE;
        x->digitar(QStringLiteral("caixa"));
        x->tecla(ServidorXDeTeste::TAB);
        x->digitar(QStringLiteral("123"));
        x->tecla(ServidorXDeTeste::RETURN);
        // "Deseja digitar um valor para abertura de caixa?": Enter is No.
        if (naFrente(QStringLiteral("Informação")) == XCB_NONE) return XCB_NONE;
        x->tecla(ServidorXDeTeste::RETURN);
        EXPECT_TRUE(x->esperarSumir(LOGIN)) << x->titulos().join(QStringLiteral(" | ")).toStdString();
        return naFrente(TELA_DE_VENDA);
    }
    QString stringDoBanco() {
        return GetParam() == db::Motor::PostgreSQL ? banco().stringConexao() : QString();
    }
    // The type-ahead table (below), on this fixture's screen: the rows
    // typed as a window opens, or those typed as one closes.
    enum class Linhas { Abrindo, Fechando };
    void teclasAdiantadas(Linhas linhas);

    PastaDeCaixa pasta;
    std::unique_ptr<ServidorXDeTeste> x;
    std::unique_ptr<ProgramaNaTela> programa;
};

// The demo as the README starts it, on SQLite and on PostgreSQL, with no
// window manager: every dialog that closes hands the keyboard back, so the
// login, the till question, the recipient, a message box and then F2 all
// answer to keys alone; the sale screen fills the 1024x768 screen.
TEST_P(ProgramaSemGerenciador, DepoisDeUmaMensagemF2AbreOPagamentoNaHora) {
    const xcb_window_t venda = entrarNaDemo(stringDoBanco());
    ASSERT_NE(venda, XCB_NONE);
    EXPECT_EQ(x->geometria(venda), QRect(0, 0, 1024, 768));

    // The first item opens the recipient identification: the default
    // consumer with the preselected seller, F2.
    x->digitar(QStringLiteral("7899999000022"));
    x->tecla(ServidorXDeTeste::RETURN);
    ASSERT_NE(naFrente(QStringLiteral("Identificação do destinatário")), XCB_NONE);
    x->tecla(ServidorXDeTeste::F2);
    ASSERT_TRUE(x->esperarSumir(QStringLiteral("Identificação do destinatário"))) << x->titulos().join(QStringLiteral(" | ")).toStdString() << "\n" << programa->saida().toStdString();
    ASSERT_TRUE(x->esperarFoco(venda)) << "a tela de venda não retomou o teclado depois da identificação";

    // A code that does not exist: "Produto não encontrado!"; Enter closes it.
    x->digitar(QStringLiteral("99999"));
    x->tecla(ServidorXDeTeste::RETURN);
    ASSERT_NE(naFrente(QStringLiteral("Atenção")), XCB_NONE);
    x->tecla(ServidorXDeTeste::RETURN);
    ASSERT_TRUE(x->esperarSumir(QStringLiteral("Atenção")));

    // Nobody clicks: the keyboard is back on the sale screen and F2 opens
    // the payment screen.
    ASSERT_TRUE(x->esperarFoco(venda)) << "a tela de venda não retomou o teclado depois da mensagem";
    x->tecla(ServidorXDeTeste::F2);
    ASSERT_NE(naFrente(QStringLiteral("Formas de Pagamento")), XCB_NONE);
    x->tecla(ServidorXDeTeste::F4);
    ASSERT_TRUE(x->esperarSumir(QStringLiteral("Formas de Pagamento")));
    ASSERT_TRUE(x->esperarFoco(venda));

    // F7: the demo's drawer pulse lands in the receipt printer's file.
    x->tecla(ServidorXDeTeste::F7);
    QFile impressos(pasta.filePath(QStringLiteral("impressos.txt")));
    QDeadlineTimer prazo(ESPERA_DO_PROGRAMA_MS);
    QByteArray bytes;
    do {
        QThread::msleep(50);
        if (impressos.open(QIODevice::ReadOnly)) {
            bytes = impressos.readAll();
            impressos.close();
        }
    } while (!bytes.contains("\x1b\x70") && !prazo.hasExpired());
    EXPECT_TRUE(bytes.contains("\x1b\x70")) << bytes.toHex(' ').toStdString();
}

// Every dialog the sale screen opens gives the keyboard back when it
// closes, parented or not, with no window manager: after each one F9 opens
// "Outras opções" at once (and Esc closes it). The walk: the identification,
// the quantity, the product search, the payment screen, the comanda
// selection, the supervisor's release of F4 (a tool window without a
// parent), and from "Outras opções" the crediário settlement and the
// customer register.
TEST_P(ProgramaSemGerenciador, DepoisDeCadaDialogoF9AbreOutrasOpcoes) {
    const xcb_window_t venda = entrarNaDemo(stringDoBanco());
    ASSERT_NE(venda, XCB_NONE);

    const QString OUTRAS = QStringLiteral("Outras opções");
    const auto voltouAVenda = [&](const char* depois) {
        return ::testing::AssertionResult(x->esperarFoco(venda))
               << "a tela de venda não retomou o teclado depois de " << depois << " (na tela: "
               << x->titulos().join(QStringLiteral(" | ")).toStdString() << ")\n" << programa->saida().toStdString();
    };
    // F9 opens the menu, Esc closes it, and the sale screen has the keys.
    const auto f9 = [&](const char* depois) {
        ASSERT_TRUE(voltouAVenda(depois));
        x->tecla(ServidorXDeTeste::F9);
        ASSERT_NE(naFrente(OUTRAS), XCB_NONE) << "F9 depois de " << depois;
        x->tecla(ServidorXDeTeste::ESCAPE);
        ASSERT_TRUE(x->esperarSumir(OUTRAS)) << depois;
        ASSERT_TRUE(voltouAVenda("Outras opções"));
    };
    // A window opened by a key, then closed by another.
    const auto abrirEFechar = [&](quint32 abre, uint16_t mod, const QString& titulo, quint32 fecha, const char* nome) {
        x->tecla(abre, mod);
        ASSERT_NE(naFrente(titulo), XCB_NONE) << nome;
        x->tecla(fecha);
        ASSERT_TRUE(x->esperarSumir(titulo)) << nome << ": " << x->titulos().join(QStringLiteral(" | ")).toStdString();
    };

    f9("o início");
    x->digitar(QStringLiteral("7899999000022"));
    x->tecla(ServidorXDeTeste::RETURN);
    ASSERT_NE(naFrente(QStringLiteral("Identificação do destinatário")), XCB_NONE);
    x->tecla(ServidorXDeTeste::F2);
    ASSERT_TRUE(x->esperarSumir(QStringLiteral("Identificação do destinatário")));
    f9("a identificação");

    abrirEFechar('+', 0, QStringLiteral("Multiplicar a quantidade  por:"), ServidorXDeTeste::ESCAPE, "quantidade");
    f9("a quantidade");
    abrirEFechar('*', 0, QStringLiteral("Consulta de Produtos"), ServidorXDeTeste::ESCAPE, "consulta de produtos");
    f9("a consulta de produtos");
    abrirEFechar(ServidorXDeTeste::F2, 0, QStringLiteral("Formas de Pagamento"), ServidorXDeTeste::F4, "pagamento");
    f9("o pagamento");
    abrirEFechar(ServidorXDeTeste::F6, 0, QStringLiteral("Seleção de comandas"), ServidorXDeTeste::F4, "comandas");
    f9("a seleção de comandas");

    // From the menu, each enabled entry in its tab order: the windows it
    // opens, in order (each waited for until it holds the keyboard, then
    // left with Esc, or with Alt+R, "Sai&r", on the customers' credit look-up,
    // whose Esc is its hidden cancel button's), the menu has the keyboard
    // again, Esc closes it, F9 answers. Suprimento asks for the value; Esc
    // there leaves nothing to add, which a box tells once the question has
    // gone.
    const auto outrasJanelas = [&] {
        QStringList r;
        for (const QString& t : x->titulos())
            if (!t.startsWith(OUTRAS) && !t.startsWith(TELA_DE_VENDA)) r << t;
        return r;
    };
    struct Janela {
        QString titulo;  // or its beginning
        quint32 fecha = ServidorXDeTeste::ESCAPE;
        uint16_t modificadores = 0;
    };
    struct Entrada {
        const char* nome;
        std::vector<Janela> janelas;  // the windows it opens, in order
    };
    const std::vector<Entrada> entradas = {
        {"Suprimento", {{QStringLiteral("Suprimento de caixa")}, {QStringLiteral("Atenção")}}},
        {"Baixar Crediário", {{QStringLiteral("Baixa de documentos")}}},
        {"Reimprimir Pedido", {{QStringLiteral("Aviso")}}},
        {"Consultar Pedidos", {{QStringLiteral("Pedidos emitidos no período selecionado")}}},
        {"Sangria", {{QStringLiteral("Sangria do caixa")}}},
        {"Cancelar Pedido", {{QStringLiteral("Cancelamento de Nota Fiscal emitida")}}},
        {"Consultar Financeiro", {{QStringLiteral("Consulta crédito de clientes"), 'r', ServidorXDeTeste::ALT}}},
        {"Resumo do Cx.", {{QStringLiteral("Meios de Pagamento")}}},
        {"Cadastro de Cliente", {{QStringLiteral("Cadastro de Clientes")}}},
    };
    for (size_t i = 0; i < entradas.size(); ++i) {
        const Entrada& e = entradas[i];
        SCOPED_TRACE(e.nome);
        ASSERT_TRUE(voltouAVenda(e.nome));
        x->tecla(ServidorXDeTeste::F9);
        ASSERT_NE(naFrente(OUTRAS), XCB_NONE);
        for (size_t t = 0; t < i; ++t) x->tecla(ServidorXDeTeste::TAB);
        x->tecla(ServidorXDeTeste::SPACE);
        for (const Janela& j : e.janelas) {
            ASSERT_NE(naFrente(j.titulo, true), XCB_NONE)
                << "na tela: " << outrasJanelas().join(QStringLiteral(" | ")).toStdString();
            x->tecla(j.fecha, j.modificadores);
            ASSERT_TRUE(x->esperarSumir(j.titulo, 20000, true))
                << j.titulo.toStdString() << "; na tela: " << outrasJanelas().join(QStringLiteral(" | ")).toStdString();
        }
        ASSERT_NE(naFrente(OUTRAS), XCB_NONE) << "o menu não retomou o teclado";
        EXPECT_TRUE(outrasJanelas().isEmpty()) << outrasJanelas().join(QStringLiteral(" | ")).toStdString();
        x->tecla(ServidorXDeTeste::ESCAPE);
        ASSERT_TRUE(x->esperarSumir(OUTRAS));
        f9(e.nome);
    }

    // The supervisor's release of F3 (an item) and of Ctrl+F10 (a price),
    // left with Esc.
    struct Liberacao {
        quint32 tecla;
        uint16_t modificadores;
        const char* titulo;
    };
    for (const Liberacao& l : {Liberacao{ServidorXDeTeste::F3, 0, "Liberação para Cancelamento de item"},
                               Liberacao{ServidorXDeTeste::F10, ServidorXDeTeste::CTRL,
                                         "Alteração do preço de venda do produto"}}) {
        abrirEFechar(l.tecla, l.modificadores, QString::fromUtf8(l.titulo), ServidorXDeTeste::ESCAPE, l.titulo);
        f9(l.titulo);
    }

    // F4 with the sale: the supervisor releases it (GERENTE, 456); the sale
    // is cleared and the keys are the sale screen's.
    x->tecla(ServidorXDeTeste::F4);
    ASSERT_NE(naFrente(QStringLiteral("Liberação para Cancelamento da NFC-e")), XCB_NONE);
    x->digitar(QStringLiteral("GERENTE"));
    x->tecla(ServidorXDeTeste::TAB);
    x->digitar(QStringLiteral("456"));
    x->tecla(ServidorXDeTeste::RETURN);
    ASSERT_TRUE(x->esperarSumir(QStringLiteral("Liberação para Cancelamento da NFC-e")))
        << x->titulos().join(QStringLiteral(" | ")).toStdString();
    f9("a liberação do supervisor");
}

// Keys typed ahead. Each case: keys typed at once (nobody waits for a
// window), or the first ones typed and the window they open waited for, then
// the rest at once. The windows the keys open come in the order listed, each
// closed by the keys typed after it: none lost, none taken by the window
// behind it or by the one closing (F4's release only with GERENTE, Tab and
// 456 in that order; a code typed as a box closes reaches the sale screen's
// field whole), nothing else opens, and the sale screen has the keyboard
// again. On a bare X server and under a window manager.
void ProgramaSemGerenciador::teclasAdiantadas(Linhas linhas) {
    const xcb_window_t venda = entrarNaDemo(stringDoBanco());
    ASSERT_NE(venda, XCB_NONE);

    using S = ServidorXDeTeste;
    // A key (with its modifiers), or a text when `texto` is given.
    struct Passo {
        quint32 tecla = 0;
        uint16_t modificadores = 0;
        QString texto;
    };
    const auto t = [](const char* texto) { return Passo{0, 0, QString::fromUtf8(texto)}; };
    struct Caso {
        const char* nome;
        std::vector<Passo> abre;      // what opens the first window
        bool esperar;                 // that window waited for before the rest
        std::vector<Passo> aFrente;   // typed at once after it
        QStringList janelas;          // the windows the keys open, in order
        bool fechando = false;        // typed as a window closes
    };
    const QString IDENTIFICACAO = QStringLiteral("Identificação do destinatário"),
                  QUANTIDADE = QStringLiteral("Multiplicar a quantidade  por:"),
                  CONSULTA = QStringLiteral("Consulta de Produtos"), PAGAMENTO = QStringLiteral("Formas de Pagamento"),
                  COMANDAS = QStringLiteral("Seleção de comandas"), OUTRAS = QStringLiteral("Outras opções"),
                  ITEM = QStringLiteral("Liberação para Cancelamento de item"),
                  PRECO = QStringLiteral("Alteração do preço de venda do produto"),
                  CANCELAMENTO = QStringLiteral("Liberação para Cancelamento da NFC-e"),
                  ATENCAO = QStringLiteral("Atenção");
    const std::vector<Caso> casos = {
        // Typed while the window opens.
        {"Enter do primeiro item: a identificação", {t("7899999000022"), {S::RETURN}}, false, {{S::F2}},
         {IDENTIFICACAO}},
        {"+: a quantidade", {{'+'}}, false, {t("2"), {S::RETURN}}, {QUANTIDADE}},
        {"*: a consulta de produtos", {{'*'}}, false, {{S::ESCAPE}}, {CONSULTA}},
        {"F2: o pagamento", {{S::F2}}, false, {{S::F4}}, {PAGAMENTO}},
        {"F6: as comandas", {{S::F6}}, false, {{S::F4}}, {COMANDAS}},
        {"F9: outras opções", {{S::F9}}, false, {{S::ESCAPE}}, {OUTRAS}},
        {"F3: liberação do item", {{S::F3}}, false, {{S::ESCAPE}}, {ITEM}},
        {"Ctrl+F10: liberação do preço", {{S::F10, S::CTRL}}, false, {{S::ESCAPE}}, {PRECO}},
        // Typed while the window closes, meant for the sale screen.
        {"Esc fecha a consulta, F9 na venda", {{'*'}}, true, {{S::ESCAPE}, {S::F9}, {S::ESCAPE}}, {CONSULTA, OUTRAS}, true},
        {"Enter fecha a quantidade, * na venda", {{'+'}}, true, {t("1"), {S::RETURN}, {'*'}, {S::ESCAPE}},
         {QUANTIDADE, CONSULTA}, true},
        {"F4 fecha o pagamento, F9 na venda", {{S::F2}}, true, {{S::F4}, {S::F9}, {S::ESCAPE}}, {PAGAMENTO, OUTRAS}, true},
        {"Esc fecha outras opções, F6 na venda", {{S::F9}}, true, {{S::ESCAPE}, {S::F6}, {S::F4}}, {OUTRAS, COMANDAS}, true},
        {"Esc fecha a liberação do item, + na venda", {{S::F3}}, true,
         {{S::ESCAPE}, {'+'}, t("1"), {S::RETURN}}, {ITEM, QUANTIDADE}, true},
        // The field keeps the code not found: Esc clears it.
        {"Enter fecha a mensagem, um código inteiro e F9 na venda", {t("99999"), {S::RETURN}}, true,
         {{S::RETURN}, {S::ESCAPE}, t("7899999000022"), {S::RETURN}, {S::F9}, {S::ESCAPE}}, {ATENCAO, OUTRAS}, true},
        // One window after the other, all typed at once.
        {"F9 Esc * Esc F2 F4 de uma vez", {{S::F9}}, false,
         {{S::ESCAPE}, {'*'}, {S::ESCAPE}, {S::F2}, {S::F4}}, {OUTRAS, CONSULTA, PAGAMENTO}, true},
        // Last: it clears the sale.
        {"F4: liberação do cancelamento", {{S::F4}}, false, {t("GERENTE"), {S::TAB}, t("456"), {S::RETURN}},
         {CANCELAMENTO}},
    };
    const auto digitar = [&](const std::vector<Passo>& passos) {
        for (const Passo& p : passos)
            if (!p.texto.isEmpty())
                x->digitar(p.texto);
            else
                x->tecla(p.tecla, p.modificadores);
    };
    const auto outras = [&] {
        QStringList r;
        for (const QString& t : x->titulos())
            if (!t.startsWith(TELA_DE_VENDA)) r << t;
        return r;
    };
    // From here on every window put on the screen is seen.
    x->aparecidas();
    for (const Caso& c : casos) {
        // The first (it starts the sale) and the last run in every choice.
        const bool ponta = &c == &casos.front() || &c == &casos.back();
        if (!ponta && (linhas == Linhas::Fechando) != c.fechando) continue;
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(x->esperarFoco(venda, 60000)) << x->titulos().join(QStringLiteral(" | ")).toStdString();
        const qsizetype antes = x->aparecidas().size();
        const auto vistas = [&] {
            QStringList r = x->aparecidas().mid(antes);
            r.removeIf([](const QString& w) { return w.startsWith(TELA_DE_VENDA); });
            return r;
        };
        digitar(c.abre);
        if (c.esperar) {
            ASSERT_NE(naFrente(c.janelas.first()), XCB_NONE);
        }
        digitar(c.aFrente);
        // Every window came (each may have come and gone already) and the
        // keys typed ahead closed them all (bounded).
        const auto todasVieram = [&] {
            const QStringList v = vistas();
            qsizetype i = 0;
            for (const QString& w : v)
                if (i < c.janelas.size() && (w == c.janelas[i] || w == QLatin1String(ServidorXDeTeste::ILEGIVEL))) ++i;
            return i == c.janelas.size();
        };
        QDeadlineTimer prazo(60000);
        while (!prazo.hasExpired() && !(todasVieram() && outras().isEmpty() && x->foco() == venda))
            QThread::msleep(5);
        // A window gone before its title could be read stands for the one
        // expected there.
        QStringList vistasLidas = vistas();
        for (qsizetype i = 0; i < vistasLidas.size() && i < c.janelas.size(); ++i)
            if (vistasLidas[i] == QLatin1String(ServidorXDeTeste::ILEGIVEL)) vistasLidas[i] = c.janelas[i];
        EXPECT_EQ(vistasLidas, c.janelas) << vistas().join(QStringLiteral(" | ")).toStdString() << "\n"
                                          << programa->saida().toStdString();
        EXPECT_TRUE(outras().isEmpty()) << "as teclas não chegaram à janela; na tela: "
                                        << outras().join(QStringLiteral(" | ")).toStdString() << "\n"
                                        << programa->saida().toStdString();
        ASSERT_TRUE(x->esperarFoco(venda, 60000)) << x->titulos().join(QStringLiteral(" | ")).toStdString();
        if (HasFailure()) return;
    }
}

TEST_P(ProgramaSemGerenciador, TeclasDigitadasEnquantoAJanelaAbreChegamAEla) {
    if (GetParam() == db::Motor::SQLite) GTEST_SKIP() << "um caso só: as teclas não dependem do banco";
    teclasAdiantadas(Linhas::Abrindo);
}

// A key typed as a dialog closes, meant for the sale screen (F9 or * right
// after the Esc or Enter that closes the window), opens the next window: it
// is neither taken by the closing dialog nor typed while the keyboard is on
// the screen's root.
TEST_P(ProgramaSemGerenciador, TeclasDigitadasEnquantoAJanelaFechaChegamATelaDeVenda) {
    if (GetParam() == db::Motor::SQLite) GTEST_SKIP() << "um caso só: as teclas não dependem do banco";
    teclasAdiantadas(Linhas::Fechando);
}

// Without ConfSQL.ini the program asks for a connection. One that does not
// open (a port where nothing listens) is refused in the dialog with the
// reason, the dialog stays open and nothing is written; Esc then gives up
// and the program ends without the file. The box with the reason closes
// over the dialog and the keyboard goes back to the dialog.
TEST_P(ProgramaSemGerenciador, ConexaoRecusadaNoDialogoNaoEGravada) {
    if (GetParam() == db::Motor::SQLite) GTEST_SKIP() << "um caso só: o diálogo não depende do banco";
    programa = std::make_unique<ProgramaNaTela>(*x, pasta.path());

    // "Configure a Conexão com o Banco de Dados."
    ASSERT_NE(naFrente(QStringLiteral("Conexão")), XCB_NONE);
    x->tecla(ServidorXDeTeste::RETURN);
    ASSERT_NE(naFrente(QStringLiteral("Propriedades da conexão")), XCB_NONE);
    // Engine: the second entry, PostgreSQL; then server, port, database, user.
    x->tecla(ServidorXDeTeste::DOWN);
    x->tecla(ServidorXDeTeste::TAB);
    x->digitar(QStringLiteral("127.0.0.1"));
    x->tecla(ServidorXDeTeste::TAB);
    x->digitar(QStringLiteral("1"));
    x->tecla(ServidorXDeTeste::TAB);
    x->digitar(QStringLiteral("loja"));
    x->tecla(ServidorXDeTeste::TAB);
    x->digitar(QStringLiteral("caixa"));
    x->tecla(ServidorXDeTeste::RETURN);

    // Told why, in a box of its own; the dialog is still there afterwards.
    ASSERT_NE(naFrente(QStringLiteral("Conexão")), XCB_NONE);
    x->tecla(ServidorXDeTeste::RETURN);
    ASSERT_NE(naFrente(QStringLiteral("Propriedades da conexão")), XCB_NONE);
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("ConfSQL.ini"))));

    x->tecla(ServidorXDeTeste::ESCAPE);
    // "Não foi possível conectar com o banco de dados."
    ASSERT_NE(naFrente(QStringLiteral("Atenção")), XCB_NONE);
    x->tecla(ServidorXDeTeste::RETURN);
    EXPECT_TRUE(programa->esperarFim(20000));
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("ConfSQL.ini"))));
}

// The customer register from "Outras opções", with no window manager: the
// data tab (Ctrl+Tab), "Novo" from the keyboard (Alt+N) and a name typed
// right after. The name lands in the name field: saving from the keyboard
// (Alt+S; each message closed with Enter, then the field it points at given
// its first choice with the arrow key and "SP" typed, which picks the state)
// stores the new customer under that name. Typed anywhere else, the name
// field stays empty and no customer of that name is ever stored.
TEST_P(ProgramaSemGerenciador, CadastroDeClienteNovoPeloTecladoRecebeONome) {
    if (GetParam() == db::Motor::SQLite) GTEST_SKIP() << "um caso só: o foco não depende do banco";
    ASSERT_NE(entrarNaDemo(banco().stringConexao()), XCB_NONE);

    const QString OUTRAS = QStringLiteral("Outras opções");
    const QString CADASTRO = QStringLiteral("Cadastro de Clientes");
    x->tecla(ServidorXDeTeste::F9);
    ASSERT_NE(naFrente(OUTRAS), XCB_NONE);
    for (int t = 0; t < 8; ++t) x->tecla(ServidorXDeTeste::TAB);
    x->tecla(ServidorXDeTeste::SPACE);
    const xcb_window_t cadastro = naFrente(CADASTRO);
    ASSERT_NE(cadastro, XCB_NONE);
    x->tecla(ServidorXDeTeste::TAB, ServidorXDeTeste::CTRL);
    // Alt+N clicks "Novo" a moment later (Qt shows the button pressed
    // first); the name is typed at once.
    x->tecla('n', ServidorXDeTeste::ALT);
    const QString NOME = QStringLiteral("ZE DO TESTE");
    x->digitar(NOME);

    auto conexao = banco().novaConexao(QStringLiteral("Conferencia"));
    const auto gravados = [&] {
        db::Query q(*conexao);
        q.setSQL(QStringLiteral("select count(*) from Pessoa where nmPessoa = :n"));
        q.param(QStringLiteral("n"), NOME);
        q.open();
        return q.campo(0).asInteger();
    };
    const auto mensagens = [&] {
        QStringList r;
        for (const QString& t : x->titulos())
            if (!t.startsWith(OUTRAS) && !t.startsWith(TELA_DE_VENDA) && !t.startsWith(CADASTRO))
                r << t.left(t.lastIndexOf(QStringLiteral(" \u2014 ")));
        return r;
    };
    QStringList vistas;
    for (int rodada = 0; rodada < 8 && gravados() == 0; ++rodada) {
        ASSERT_TRUE(x->esperarFoco(cadastro)) << vistas.join(QStringLiteral(" | ")).toStdString();
        x->tecla('s', ServidorXDeTeste::ALT);
        // A message, or the customer stored (bounded).
        QDeadlineTimer abre(30000);
        while (mensagens().isEmpty() && gravados() == 0 && !abre.hasExpired()) QThread::msleep(50);
        const QStringList agora = mensagens();
        if (agora.isEmpty()) break;
        vistas << agora;
        const auto caixa = x->janela(agora.first());
        ASSERT_TRUE(caixa && x->esperarFoco(*caixa))
            << "\"" << agora.first().toStdString() << "\" sem o teclado; antes: "
            << vistas.join(QStringLiteral(" | ")).toStdString();
        x->tecla(ServidorXDeTeste::RETURN);
        QDeadlineTimer fecha(ESPERA_DO_PROGRAMA_MS);
        while (!mensagens().isEmpty() && !fecha.hasExpired()) QThread::msleep(50);
        ASSERT_TRUE(mensagens().isEmpty()) << mensagens().join(QStringLiteral(" | ")).toStdString();
        ASSERT_TRUE(x->esperarFoco(cadastro, 30000)) << "o cadastro não retomou o teclado";
        x->tecla(ServidorXDeTeste::DOWN);
        x->digitar(QStringLiteral("SP"));
    }
    EXPECT_EQ(gravados(), 1) << "o nome digitado depois de Novo não chegou ao campo do nome; mensagens: "
                             << vistas.join(QStringLiteral(" | ")).toStdString() << "\n"
                             << programa->saida().toStdString();
}

INSTANCIAR_EM_CADA_BANCO(ProgramaSemGerenciador);

// --- the same X server with a window manager ------------------------------------------------------

class ProgramaComGerenciador : public ProgramaSemGerenciador {
protected:
    void SetUp() override {
        ProgramaSemGerenciador::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const QString erro = x->iniciarGerenciador();
        if (x->gerenciadorIndisponivel()) GTEST_SKIP() << erro.toStdString();
        ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    }
};

TEST_P(ProgramaComGerenciador, TeclasDigitadasEnquantoAJanelaAbreChegamAEla) {
    if (GetParam() == db::Motor::SQLite) GTEST_SKIP() << "um caso só: as teclas não dependem do banco";
    teclasAdiantadas(Linhas::Abrindo);
}

// The same under the window manager, which would give the keyboard to the
// sale screen only after the dialog has left the screen (meanwhile the keys
// would go to the manager's own window).
TEST_P(ProgramaComGerenciador, TeclasDigitadasEnquantoAJanelaFechaChegamATelaDeVenda) {
    if (GetParam() == db::Motor::SQLite) GTEST_SKIP() << "um caso só: as teclas não dependem do banco";
    teclasAdiantadas(Linhas::Fechando);
}

INSTANCIAR_EM_CADA_BANCO(ProgramaComGerenciador);

// --- start-up errors, as the program reports them without a screen --------------------------

// Each case: the program started as a till starts it (its check of the
// start-up, --verificar, ends with 1 when it could not start), what it says
// and what it leaves.
TEST(ErrosDeArranque, CadaFalhaDizOQueAconteceuENadaECriado) {
    struct Caso {
        const char* nome;
        std::function<void(const QString& pasta)> preparar;
        QString mensagem;
    };
    const QString confSql = QStringLiteral("ConfSQL.ini");
    const std::vector<Caso> casos = {
        {"ConfSQL.ini ilegível",
         [&](const QString& pasta) { ASSERT_TRUE(QDir(pasta).mkdir(confSql)); },
         QStringLiteral("Não foi possível ler o arquivo")},
        {"arquivo SQLite inexistente",
         [&](const QString& pasta) {
             ArquivoIni::gravarTexto(QDir(pasta).filePath(confSql), QStringLiteral("BD"), QStringLiteral("Path"),
                                     embaralharTexto(QStringLiteral("C"),
                                                     QStringLiteral("Provider=SQLite;Data Source=loja.db")));
         },
         QStringLiteral("O arquivo do banco de dados indicado no ConfSQL.ini não existe:\n")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        PastaDeCaixa pasta;
        c.preparar(pasta.path());
        const Execucao e = rodar({QStringLiteral("--pasta"), pasta.path(), QStringLiteral("--verificar")}, pasta.path());
        EXPECT_EQ(e.codigo, 1) << e.saida.toStdString();
        EXPECT_TRUE(e.saida.contains(c.mensagem)) << e.saida.toStdString();
        // Nothing created in place of what was missing.
        EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("loja.db"))));
        EXPECT_FALSE(e.saida.contains(QStringLiteral("Traduções do Qt"))) << e.saida.toStdString();
    }
}

// A server that cannot be reached is told on screen with the reason after
// the system's text: server, port and cause, in Portuguese (a closed port;
// on the real server, a database that does not exist).
TEST(ErrosDeArranque, ConexaoQueFalhaMostraOMotivo) {
    struct Caso {
        const char* nome;
        QString conexao;
        QString motivo;
    };
    std::vector<Caso> casos = {
        {"porta fechada",
         QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1;Initial Catalog=loja;User ID=u;Password=segredo1"),
         QStringLiteral("Não foi possível conectar ao banco de dados (127.0.0.1, 1): conexão recusada.")},
    };
    const QString pg = qEnvironmentVariable("KELV_TEST_PG");
    if (!pg.isEmpty()) {
        db::StringConexao s = db::StringConexao::ler(pg);
        s.banco = QStringLiteral("kelv_banco_que_nao_existe");
        casos.push_back({"banco inexistente", s.texto(),
                         QStringLiteral("Não foi possível conectar ao banco de dados (%1, %2): o banco de dados não "
                                        "existe no servidor.")
                             .arg(s.servidor)
                             .arg(s.porta > 0 ? s.porta : 5432)});
    } else if (BancoDeTeste::postgresExigido()) {
        FAIL() << "KELV_TEST_PG não definido";
    }
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        PastaDeCaixa pasta;
        ArquivoIni::gravarTexto(pasta.filePath(QStringLiteral("ConfSQL.ini")), QStringLiteral("BD"),
                                QStringLiteral("Path"), embaralharTexto(QStringLiteral("C"), c.conexao));
        const Execucao e = rodar({QStringLiteral("--pasta"), pasta.path(), QStringLiteral("--verificar")}, pasta.path());
        EXPECT_EQ(e.codigo, 1) << e.saida.toStdString();
        // The box itself: the system's text, then the reason.
        EXPECT_TRUE(e.saida.contains(QStringLiteral("Atenção: Não foi possível conectar com o banco de dados.\nEntre em "
                                                    "contato com o suporte do sistema\nMotivo: ") +
                                     c.motivo))
            << e.saida.toStdString();
        EXPECT_FALSE(e.saida.contains(QStringLiteral("segredo1"))) << e.saida.toStdString();
    }
}

// --criar-demo against a database that cannot be reached writes nothing (no
// ConfSQL.ini pointing at it, not even the folder) and prints why.
TEST(ErrosDeArranque, CriarDemoSemBancoNaoGravaNadaEDizPorque) {
    QTemporaryDir raiz;
    const QString pasta = raiz.filePath(QStringLiteral("demo"));
    const Execucao e = rodar({QStringLiteral("--pasta"), pasta, QStringLiteral("--criar-demo"), QStringLiteral("--banco"),
                              QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1;Initial Catalog=loja;"
                                             "User ID=u;Password=segredo1")},
                             raiz.path());
    EXPECT_EQ(e.codigo, 1) << e.saida.toStdString();
    EXPECT_TRUE(e.saida.contains(QStringLiteral("A instalação de demonstração não foi criada; nada foi gravado. Motivo: "
                                                "Não foi possível conectar ao banco de dados (127.0.0.1, 1): conexão "
                                                "recusada.")))
        << e.saida.toStdString();
    EXPECT_FALSE(e.saida.contains(QStringLiteral("Exceção no"))) << e.saida.toStdString();
    EXPECT_FALSE(e.saida.contains(QStringLiteral("segredo1"))) << e.saida.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pasta)) << "nothing written";
}

// A database that takes no writes is told before any sale: a PostgreSQL
// database whose transactions are read-only, and, where the tests do not
// run as root (root writes any file), a SQLite file without write access.
class BancoSomenteLeitura : public TesteEmBanco {};

TEST_P(BancoSomenteLeitura, ProgramaAvisaEParaAntesDoLogin) {
    PastaDeCaixa pasta;
    QString stringConexao = banco().stringConexao();
    if (GetParam() == db::Motor::PostgreSQL) {
        const QString nome = db::StringConexao::ler(stringConexao).banco;
        // The database's name comes from the fixture, not from input.
        conexao().executar(QStringLiteral("ALTER DATABASE \"%1\" SET default_transaction_read_only = on").arg(nome));
    } else {
        if (::geteuid() == 0) GTEST_SKIP() << "como root todo arquivo SQLite pode ser gravado";
        const QString arquivo = db::StringConexao::ler(stringConexao).servidor;
        conexao().fechar();
        QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        QFile::setPermissions(QFileInfo(arquivo).absolutePath(),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    ArquivoIni::gravarTexto(pasta.filePath(QStringLiteral("ConfSQL.ini")), QStringLiteral("BD"),
                            QStringLiteral("Path"), embaralharTexto(QStringLiteral("C"), stringConexao));
    const Execucao e = rodar({QStringLiteral("--pasta"), pasta.path(), QStringLiteral("--verificar")}, pasta.path());
    if (GetParam() == db::Motor::SQLite)
        QFile::setPermissions(QFileInfo(db::StringConexao::ler(stringConexao).servidor).absolutePath(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(e.codigo, 1) << e.saida.toStdString();
    EXPECT_TRUE(e.saida.contains(QStringLiteral("O banco de dados está somente para leitura."))) << e.saida.toStdString();
}

INSTANCIAR_EM_CADA_BANCO(BancoSomenteLeitura);

// --- the demo in a PostgreSQL database -----------------------------------------------------------

// --criar-demo with --banco loads the schema and the demo data into an empty
// PostgreSQL database and writes ConfSQL.ini for it; a till on that database
// logs CAIXA in and rings up and stores a sale there.
TEST(DemoEmPostgreSQL, CriarDemoComBancoDeixaUmCaixaQueVendeEGrava) {
    BancoDeTeste banco(db::Motor::PostgreSQL, {false, false});
    if (!banco.indisponivel().isEmpty()) {
        if (BancoDeTeste::postgresExigido()) FAIL() << banco.indisponivel().toStdString();
        GTEST_SKIP() << banco.indisponivel().toStdString();
    }
    PastaDeCaixa pasta;
    criarDemo(pasta.path(), banco.stringConexao());
    if (HasFatalFailure()) return;
    EXPECT_EQ(embaralharTexto(QStringLiteral("D"), ArquivoIni::lerTexto(pasta.filePath(QStringLiteral("ConfSQL.ini")),
                                                                        QStringLiteral("BD"), QStringLiteral("Path"))),
              banco.stringConexao());
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("demo.db"))));
    // The program starts on it up to the login.
    const Execucao e = rodar({QStringLiteral("--pasta"), pasta.path(), QStringLiteral("--verificar")}, pasta.path());
    ASSERT_EQ(e.codigo, 0) << e.saida.toStdString();
    EXPECT_TRUE(e.saida.contains(QStringLiteral("Empresa: KELV DEMONSTRACAO LTDA"))) << e.saida.toStdString();
    // A second run keeps the data (no second company, no error).
    criarDemo(pasta.path());
    if (HasFatalFailure()) return;

    ModuloDeTeste modulo(banco);
    auto contar = [&](const char* tabela) {
        db::Query q(modulo.conexao());
        q.setSQL(QStringLiteral("select count(*) as n from ") + QString::fromLatin1(tabela));
        q.open();
        return q.campo(QStringLiteral("n")).asInteger();
    };
    EXPECT_EQ(contar("Configuracao"), 1);
    EXPECT_EQ(contar("Senha"), 2);

    QTemporaryDir caixa;
    CenarioTela c(caixa.path());
    {
        Vigia v = c.identificarPorCpf(QStringLiteral("52998224725"));
        c.ler(QStringLiteral("7899999000022"));
        ASSERT_TRUE(v.rodou()) << "a identificação do destinatário não abriu";
    }
    c.ler(QStringLiteral("3"));
    ASSERT_TRUE(c.f2([](TfrmPagamento& p) {
        CenarioTela::pagarEmDinheiro(p, QStringLiteral("30"));
        CenarioTela::confirmarPagamento(p);
    })) << "a tela de pagamento não abriu";
    // The demo's earlier launches: the loyalty member's purchase and her
    // sale on credit with its open instalment.
    EXPECT_EQ(contar("Lancto"), 3);
    EXPECT_EQ(contar("IteLcto"), 2);
    db::Query q(modulo.conexao());
    q.setSQL(QStringLiteral("select vlValor from Lancto where cdPessoa = 2"));
    q.open();
    EXPECT_EQ(q.campo(QStringLiteral("vlValor")).asCurrency(), Currency::deBruto(274000));  // 2,50 + 24,90
    c.fechar();
}

} // namespace

} // namespace arquivo_ProgramaDemoTest
