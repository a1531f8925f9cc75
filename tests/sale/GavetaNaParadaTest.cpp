// The cash drawer of a stored sale when the till stops among the steps after
// the COMMIT. A child (this program run on one case) sells on store credit
// on the real screen, with the drawer fitted on an "ELGINI9" printer whose
// port is a file in the folder (every pulse it gets stays there), and is
// killed with SIGKILL at a moment of the closing road; the parent then starts
// the program on the same folder and database as it starts for real. Over
// the child and the login together the drawer opens once, or the operator is
// told it did not.
//
// The steps' mark: the drawer is a step the sale's mark keeps (due, or being
// pulsed); the login opens a drawer still due and tells one that was being
// pulsed as possibly not opened; a mark without the field (older versions,
// a sale that opens no drawer) reads and settles as before.

#include <gtest/gtest.h>

#include "core/Embaralhador.h"
#include "core/FuncoesConsulta.h"
#include "core/InstanciaPrograma.h"
#include "core/Senha.h"
#include "devices/NEGPdvNFe.h"
#include "devices/PdvPosPrinter.h"
#include "payment/ClassesPagamento.h"
#include "payment/FrmPagamento.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "sale/store/EspelhoVenda.h"
#include "sale/store/VendaGravadaNoLogin.h"
#include "startup/FrmPedeSenha.h"
#include "startup/Splash.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/FilhoParaMatar.h"
#include "tests/fixtures/ProgramaNaPasta.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "tests/sale/CenarioTela.h"
#include "tests/sale/CrediarioEmDuasParcelas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <optional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_GavetaNaParadaTest {

namespace {

const char* const AMBIENTE_PASTA = "KELV_TESTE_GAVETA_PARADA_PASTA";
const char* const AMBIENTE_BANCO = "KELV_TESTE_GAVETA_PARADA_BANCO";
const char* const AMBIENTE_PONTO = "KELV_TESTE_GAVETA_PARADA_PONTO";
const QByteArray SINAL("KELV_GAVETA_PAROU_EM ");
const QString CPF_MARIA = QStringLiteral("52998224725");
const QString MARCA = QStringLiteral("EspelhoKEGravado.txt");
// The printer's port: a file in the folder (the program's folder is the
// current one; the port name is read upper-cased).
const QString PORTA = QStringLiteral("GAVETA.TXT");
const QByteArray GAVETA_1("\x1b\x70\x00\x32\xc8", 5);   // ESC p 0, 50 ms on, 200 ms off

// The pulses the printer's file holds.
int pulsosNaPasta(const QString& pasta) {
    int n = 0;
    for (const QFileInfo& f : QDir(pasta).entryInfoList(QDir::Files)) {
        if (f.fileName().compare(PORTA, Qt::CaseInsensitive) != 0) continue;
        QFile arquivo(f.filePath());
        if (arquivo.open(QIODevice::ReadOnly)) n += static_cast<int>(arquivo.readAll().count(GAVETA_1));
    }
    return n;
}

// What the child stops in: the order receipt and the duplicata report.
class ParadaDoFilho : public IImpressaoPedidoVenda, public IRelatorioDuplicatas {
public:
    explicit ParadaDoFilho(std::function<void(const char*)> parar) : parar_(std::move(parar)) {}
    void imprimirPedido(TPrincipal&) override { parar_("pedido"); }
    void mostrar(int, const QString&, const QString&) override { parar_("relatorio"); }

private:
    std::function<void(const char*)> parar_;
};

class GavetaNaParada : public TesteDoProgramaNaPasta {
protected:
    // The till, the receipt printer with its port, the drawer fitted.
    QByteArray quorvelIni() const override {
        return QStringLiteral("[CAIXA]\r\nnumero=7\r\n[IMP_FISCAL]\r\nflag=n\r\n[IMP_KELV]\r\nflag=elgini9\r\n"
                              "[PORTAIMP_KELV]\r\nPorta=%1\r\n")
            .arg(PORTA)
            .toLatin1();
    }

    void SetUp() override {
        TesteDoProgramaNaPasta::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        conexao().executar(QStringLiteral("update Configuracao set dsGaveta = 'S' where cdConfiguracao = 1"));
    }
};

} // namespace

// Killed while the order prints (the drawer not yet pulsed, the mark there)
// and at the duplicata question (after the order): the drawer opens once over
// the child and the login, and the login's message says so when it is the
// one that opens it. (Before, the drawer was pulsed only in the screen's
// reset, after the mark was gone and after the question: killed at either
// moment, it never opened and the login said nothing of it.)
TEST_P(GavetaNaParada, ParadaDepoisDaGravacaoAbreAGavetaUmaVez) {
    struct Caso {
        const char* ponto;
        bool marcaNaParada;     // the sale's mark on disk when killed
        int pulsosNoFilho;      // the drawer's pulses before the kill
        bool loginAbre;         // the login opens it and says so
    };
    const Caso casos[] = {
        {"pedido", true, 0, true},
        {"pergunta", false, 1, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.ponto);
        iniciarFilho(QStringLiteral("GavetaNaParadaFilho.VendeACrediarioEParaNoPonto"), AMBIENTE_PASTA, AMBIENTE_BANCO,
                     {{AMBIENTE_PONTO, QString::fromLatin1(caso.ponto)}});
        const QString parada = filho.esperarSinal(SINAL);
        ASSERT_FALSE(parada.isEmpty());
        ASSERT_NO_FATAL_FAILURE(filho.matar());
        const QStringList naTela = parada.split(QLatin1Char('|'));
        ASSERT_EQ(naTela.size(), 2) << parada.toStdString();
        EXPECT_EQ(naTela[0], QString::fromLatin1(caso.ponto));
        const QString numero = naTela[1];
        EXPECT_EQ(QFile::exists(pasta + QLatin1Char('/') + MARCA), caso.marcaNaParada);
        EXPECT_EQ(pulsosNaPasta(pasta), caso.pulsosNoFilho);

        ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
        const QStringList textos = textosMostrados();
        QStringList daVenda;
        for (const QString& t : textos)
            if (t.startsWith(QStringLiteral("O lançamento "))) daVenda << t;
        if (caso.loginAbre) {
            ASSERT_EQ(daVenda.size(), 1) << textos.join(QStringLiteral(" / ")).toStdString();
            EXPECT_TRUE(daVenda[0].startsWith(QStringLiteral("O lançamento %1 foi gravado.").arg(numero)))
                << daVenda[0].toStdString();
            EXPECT_TRUE(daVenda[0].endsWith(QStringLiteral(" A gaveta foi aberta."))) << daVenda[0].toStdString();
        } else {
            EXPECT_TRUE(daVenda.isEmpty()) << textos.join(QStringLiteral(" / ")).toStdString();
        }
        EXPECT_EQ(pulsosNaPasta(pasta), 1) << textos.join(QStringLiteral(" / ")).toStdString();
        EXPECT_FALSE(QFile::exists(pasta + QLatin1Char('/') + MARCA));
        EXPECT_FALSE(programa->principal()->existeVendaPendente);

        // The next case from a clean folder and printer.
        encerrarPrograma();
        roteiro.roteiro().mostradas.clear();
        for (const QFileInfo& f : QDir(pasta).entryInfoList(QDir::Files))
            if (f.fileName().compare(PORTA, Qt::CaseInsensitive) == 0) QFile::remove(f.filePath());
    }
}

INSTANCIAR_EM_CADA_BANCO(GavetaNaParada);

// The child: three items for Maria on store credit, two instalments, the
// drawer fitted; stopped at the moment its environment names.
TEST(GavetaNaParadaFilho, VendeACrediarioEParaNoPonto) {
    const QString pasta = qEnvironmentVariable(AMBIENTE_PASTA);
    const QString banco = qEnvironmentVariable(AMBIENTE_BANCO);
    const QString ponto = qEnvironmentVariable(AMBIENTE_PONTO);
    if (pasta.isEmpty() || banco.isEmpty() || ponto.isEmpty()) GTEST_SKIP() << "só roda como processo filho";

    QString numero;
    const auto parar = [&ponto, &numero](const char* aqui) {
        if (ponto == QLatin1String(aqui))
            esperarSerMorto(SINAL, QString::fromLatin1(aqui) + QLatin1Char('|') + numero,
                            EsperaDoFilho::AtendendoEventos);
    };
    TDialogosPagamento dialogos;
    dialogos.crediario = crediarioEmDuasParcelas;
    const TDialogosPagamento dialogosAnteriores = definirDialogosPagamento(dialogos);

    ModuloDaTelaNoLugar modulo(banco);
    {
        CenarioTela c(pasta, [](TPrincipal& t) {
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
            t.isNFC = true;
            t.imprimirPromissoria = QStringLiteral("S");
            t.vGaveta = QStringLiteral("S");
            t.modeloImpressora = QStringLiteral("ELGINI9");
            t.turno.portaDaImpressora = PORTA;
        });
        TPrincipal& t = *c.tela;
        TNEGPdvNFe::prepararImpressoraNoLogin(t, t.turno, *t.PdvPosPrinter, t.isECF, {});
        t.PdvPosPrinter->Dormir = [](int) {};
        t.instalarComprovantes();
        ParadaDoFilho parada([&](const char* aqui) {
            numero = t.numeroDaNota;
            parar(aqui);
        });
        IImpressaoPedidoVenda* impressaoAnterior = definirImpressaoPedidoVenda(&parada);
        IRelatorioDuplicatas* relatorioAnterior = definirRelatorioDuplicatas(&parada);
        c.responder = [&](const ui::Mensagem& m) {
            if (m.texto.startsWith(QStringLiteral("Deseja imprimir a(s) duplicata(s)"))) {
                numero = t.numeroDaNota;
                parar("pergunta");
                return ui::Resposta::Sim;
            }
            return m.padrao;
        };
        {
            Vigia v = c.identificarPorCpf(CPF_MARIA);
            c.ler(QStringLiteral("2"));
            ASSERT_TRUE(v.rodou());
        }
        c.ler(QStringLiteral("3"));
        c.ler(QStringLiteral("5"));
        EXPECT_TRUE(c.f2([&](TfrmPagamento& p) {
            CenarioTela::teclaEm(&p, Qt::Key_F7);
            CenarioTela::confirmarPagamento(p);
        }));
        ADD_FAILURE() << "o filho passou do ponto " << ponto.toStdString() << " sem parar: "
                      << c.textosMostrados().join(QStringLiteral(" / ")).toStdString();
        definirRelatorioDuplicatas(relatorioAnterior);
        definirImpressaoPedidoVenda(impressaoAnterior);
    }
    definirDialogosPagamento(dialogosAnteriores);
}

namespace {

// The till's printer as the login drives it: the drawer counted, or failing.
class PassosDaGaveta : public IPassosVendaGravada {
public:
    bool imprimirPedido(const TPedidoReimpressao&) override { return true; }
    bool abrirGaveta() override {
        if (!falha.isEmpty()) throw Excecao(falha);
        ++pulsos;
        return true;
    }
    void imprimirSenhaPainel(const QString&, const TPedidoReimpressao&) override {}
    bool liberarNaCatraca(const QList<int>&) override { return true; }
    int pulsos = 0;
    QString falha;
};

} // namespace

// The drawer field of the mark: written only when the sale opens a drawer,
// read back as written, and absent (none) in every older mark; the fields
// before it stay where they were.
TEST(MarcaVendaGravadaGaveta, EscritaSoComGavetaELidaComoEscrita) {
    TMarcaVendaGravada m;
    m.numero = QStringLiteral("000123");
    m.status = QStringLiteral("F");
    m.cdPessoa = 2;
    m.caixa = 1;
    m.data = QDate(2026, 3, 9);
    m.valor = Currency::deBruto(323900);
    struct Caso {
        const char* nome;
        TMarcaVendaGravada::Gaveta gaveta;
        QString senha;
        QList<int> comandas;
    };
    const Caso casos[] = {
        {"sem gaveta", TMarcaVendaGravada::Gaveta::Nenhuma, QString(), {}},
        {"por abrir", TMarcaVendaGravada::Gaveta::PorAbrir, QString(), {}},
        {"pulsando", TMarcaVendaGravada::Gaveta::Pulsando, QString(), {}},
        {"por abrir com senha e comandas", TMarcaVendaGravada::Gaveta::PorAbrir, QStringLiteral("042"), {11, 12}},
        {"sem gaveta com senha", TMarcaVendaGravada::Gaveta::Nenhuma, QStringLiteral("042"), {}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        TMarcaVendaGravada e = m;
        e.gaveta = k.gaveta;
        e.senhaPainel = k.senha;
        e.comandasParaLiberar = k.comandas;
        const QString linha = linhaMarcaVendaGravada(e);
        const TMarcaVendaGravada l = lerMarcaVendaGravada(linha);
        EXPECT_EQ(l.gaveta, k.gaveta) << linha.toStdString();
        EXPECT_EQ(l.senhaPainel, k.senha);
        EXPECT_EQ(l.comandasParaLiberar, k.comandas);
        EXPECT_EQ(l.numero, m.numero);
        EXPECT_EQ(l.valor, m.valor);
        // The fields before the drawer's stay where they were.
        TMarcaVendaGravada semGaveta = e;
        semGaveta.gaveta = TMarcaVendaGravada::Gaveta::Nenhuma;
        const QString antes = linhaMarcaVendaGravada(semGaveta);
        for (int campo = 1; campo <= 13; ++campo)
            EXPECT_EQ(campoEspelho(linha, campo), campoEspelho(antes, campo)) << campo;
    }
    // The three-field form and a mark of eleven fields know no drawer.
    EXPECT_EQ(lerMarcaVendaGravada(QStringLiteral("000123|F|2|")).gaveta, TMarcaVendaGravada::Gaveta::Nenhuma);
    EXPECT_EQ(lerMarcaVendaGravada(linhaMarcaVendaGravada(m)).gaveta, TMarcaVendaGravada::Gaveta::Nenhuma);
}

// The sale's rule for the drawer after its commit: on the sale tab, paid,
// with the flag and a printer model; what the mark keeps as due.
TEST(MarcaVendaGravadaGaveta, GavetaDaVendaPaga) {
    struct Caso {
        const char* nome;
        bool aba;
        qint64 pago;
        const char* flag;
        const char* modelo;
        bool abre;
    };
    const Caso casos[] = {
        {"venda paga", true, 100000, "S", "ELGINI9", true},
        {"sem gaveta", true, 100000, "N", "ELGINI9", false},
        {"flag minúscula (como a tela compara)", true, 100000, "s", "ELGINI9", false},
        {"sem modelo", true, 100000, "S", "", false},
        {"aba da NF-e", false, 100000, "S", "ELGINI9", false},
        {"nada pago", true, 0, "S", "ELGINI9", false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        EXPECT_EQ(gavetaDaVendaPaga(k.aba, Currency::deBruto(k.pago), QString::fromLatin1(k.flag),
                                    QString::fromLatin1(k.modelo)),
                  k.abre);
    }
}

// The login's message for a sale whose steps its own till had claimed
// (nothing else is run again): the drawer still due is opened and said
// opened, or said not opened with the reason; one being pulsed when the till
// stopped is not pulsed again and is told as possibly not opened; a mark
// without the field says nothing of a drawer (as before).
class GavetaNoLogin : public TesteEmBanco {};

TEST_P(GavetaNoLogin, PassosJaReservadosAbremSoAGavetaDevida) {
    struct Caso {
        const char* nome;
        TMarcaVendaGravada::Gaveta gaveta;
        QString falha;
        int pulsos;
        QString fim;
    };
    const QString pedido = QStringLiteral(" O pedido pode não ter sido impresso: se preciso, reimprima-o em Outras opções "
                                          "(F9), \"Reimprimir Pedido...\".");
    const Caso casos[] = {
        {"por abrir", TMarcaVendaGravada::Gaveta::PorAbrir, QString(), 1, pedido + QStringLiteral(" A gaveta foi aberta.")},
        {"por abrir, impressora fora", TMarcaVendaGravada::Gaveta::PorAbrir, QStringLiteral("porta fechada"), 0,
         pedido + QStringLiteral(" A gaveta não foi aberta (porta fechada): abra-a por F7 (Abrir gaveta do dinheiro).")},
        {"pulsando", TMarcaVendaGravada::Gaveta::Pulsando, QString(), 0,
         pedido + QStringLiteral(" A gaveta pode não ter sido aberta: se preciso, abra-a por F7 (Abrir gaveta do "
                                 "dinheiro).")},
        {"sem gaveta", TMarcaVendaGravada::Gaveta::Nenhuma, QString(), 0, pedido},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        TMarcaVendaGravada marca;
        marca.numero = QStringLiteral("000777");
        marca.status = QStringLiteral("F");
        marca.cdPessoa = 2;
        marca.caixa = 1;
        marca.data = QDate(2026, 3, 9);
        marca.gaveta = k.gaveta;
        // An operation with no open row: its steps were claimed already (by
        // the sale's own till at its commit).
        marca.operacao = db::novaOperacao(QStringLiteral("VENDA"), 1);
        TRegistroDeEventos registro(conexao());
        PassosDaGaveta passos;
        passos.falha = k.falha;
        const QString texto = concluirVendaAchadaGravada(conexao(), registro, marca, passos);
        EXPECT_EQ(texto, QStringLiteral("O lançamento 000777 foi gravado.") + k.fim);
        EXPECT_EQ(passos.pulsos, k.pulsos);
    }
}

INSTANCIAR_EM_CADA_BANCO(GavetaNoLogin);

} // namespace arquivo_GavetaNaParadaTest
