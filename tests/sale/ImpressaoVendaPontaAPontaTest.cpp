// A sale rung up and paid from the keyboard on the real sale screen, printed
// on an ESC/POS printer ("ELGINI9") that listens on a local TCP port. The
// shift is configured as the shift start does it: Quorvel.ini names the
// model and the port, row 1 of Configuracao gives the company and the drawer
// flag, and the login's printer step sets the component up. The printer
// runs in a thread of its own, answers the information queries of the login
// and keeps the bytes of every connection apart.
//
// The expected bytes are written out here, from the company, the items and
// the totals and the Epson command bytes, so that a fault of layout,
// code page or command shows as a difference of bytes.

#include <gtest/gtest.h>

#include "core/Configuracoes.h"
#include "core/PerfilInstalacao.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/db/Query.h"
#include "platform/ini/ArquivoIni.h"
#include "devices/ImpressaoComprovantes.h"
#include "devices/NEGPdvNFe.h"
#include "payment/CaixaOperacoes.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "sale/store/EspelhoVenda.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/FolgaDeCarga.h"
#include "tests/fixtures/LogDoPrograma.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QMutex>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ImpressaoVendaPontaAPontaTest {

namespace {

// A receipt printer on 127.0.0.1. Each connection keeps its own bytes and
// whether the sender closed it. The information queries of the Epson command
// set (GS I n) are answered as a printer with a cutter would.
class ImpressoraDeRede {
public:
    struct Conexao {
        QByteArray bytes;
        bool fechada = false;
    };

    ImpressoraDeRede() {
        contexto_ = new QObject;
        contexto_->moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            contexto_,
            [this] {
                servidor_ = new QTcpServer(contexto_);
                servidor_->listen(QHostAddress::LocalHost, 0);
                porta_ = servidor_->serverPort();
                QObject::connect(servidor_, &QTcpServer::newConnection, contexto_, [this] { aceitar(); });
            },
            Qt::BlockingQueuedConnection);
    }

    ~ImpressoraDeRede() {
        QMetaObject::invokeMethod(
            contexto_, [this] { qDeleteAll(contexto_->children()); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
        delete contexto_;
    }

    QString porta() const { return QStringLiteral("TCP:127.0.0.1:%1").arg(porta_); }

    QList<Conexao> conexoes() const {
        QMutexLocker trava(&mutex_);
        return conexoes_;
    }
    QList<QByteArray> bytesPorConexao() const {
        QList<QByteArray> r;
        for (const Conexao& c : conexoes()) r << c.bytes;
        return r;
    }
    void esquecer() {
        QMutexLocker trava(&mutex_);
        conexoes_.clear();
        base_ += indices_;
        indices_ = 0;
    }

    // Waits until at least `minimo` connections came and every one was
    // closed by the sender. False when that does not happen within 10 s.
    bool esperarFechadas(int minimo = 1) const {
        return QTest::qWaitFor(
            [this, minimo] {
                const QList<Conexao> c = conexoes();
                return c.size() >= minimo &&
                       std::all_of(c.begin(), c.end(), [](const Conexao& x) { return x.fechada; });
            },
            10000);
    }
    // Waits until the last connection holds exactly `bytes` and was closed:
    // the till connects in order, so every connection before it is in.
    bool esperarUltima(const QByteArray& bytes) const {
        return QTest::qWaitFor(
            [this, &bytes] {
                const QList<Conexao> c = conexoes();
                return !c.isEmpty() && c.last().fechada && c.last().bytes == bytes;
            },
            10000);
    }

private:
    // Runs in the printer's thread.
    void aceitar() {
        while (QTcpSocket* s = servidor_->nextPendingConnection()) {
            int n = 0;
            {
                QMutexLocker trava(&mutex_);
                conexoes_.append(Conexao{});
                n = base_ + indices_++;
            }
            QObject::connect(s, &QTcpSocket::readyRead, contexto_, [this, s, n] {
                const QByteArray resposta = receber(n, s->readAll(), false);
                if (!resposta.isEmpty()) s->write(resposta);
            });
            QObject::connect(s, &QTcpSocket::disconnected, contexto_, [this, s, n] { receber(n, s->readAll(), true); });
        }
    }

    QByteArray receber(int n, const QByteArray& dados, bool fechou) {
        QMutexLocker trava(&mutex_);
        const int i = n - base_;
        if (i < 0 || i >= conexoes_.size()) return {};   // forgotten
        Conexao& c = conexoes_[i];
        c.bytes += dados;
        c.fechada = c.fechada || fechou;
        if (fechou || dados.isEmpty()) return {};
        // GS I n: manufacturer, firmware, model and serial end in NUL; the
        // capability byte says "cutter".
        static const QList<std::pair<QByteArray, QByteArray>> respostas{
            {QByteArray("\x1d\x49\x42", 3), QByteArray("_KELV\0", 6)},
            {QByteArray("\x1d\x49\x41", 3), QByteArray("_1.00\0", 6)},
            {QByteArray("\x1d\x49\x43", 3), QByteArray("_I9\0", 4)},
            {QByteArray("\x1d\x49\x44", 3), QByteArray("_0001\0", 6)},
            {QByteArray("\x1d\x49\x32", 3), QByteArray("\x02", 1)},
        };
        for (const auto& [consulta, resposta] : respostas)
            if (c.bytes.endsWith(consulta)) return resposta;
        return {};
    }

    QThread thread_;
    QObject* contexto_ = nullptr;
    QTcpServer* servidor_ = nullptr;
    quint16 porta_ = 0;
    mutable QMutex mutex_;
    QList<Conexao> conexoes_;
    int base_ = 0;      // connection numbers forgotten so far
    int indices_ = 0;   // connections since the last esquecer()
};

// A port on 127.0.0.1 where nothing listens.
// A network printer that never answers: its listening socket's queue is
// full (a first connection waits there unaccepted), so the till's
// connection attempts get no answer at all and wait for their time-out.
class ImpressoraMuda {
public:
    ImpressoraMuda() {
        servidor_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in e{};
        e.sin_family = AF_INET;
        e.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof e;
        if (::bind(servidor_, reinterpret_cast<sockaddr*>(&e), sizeof e) != 0 || ::listen(servidor_, 0) != 0 ||
            ::getsockname(servidor_, reinterpret_cast<sockaddr*>(&e), &n) != 0)
            return;
        porta_ = ntohs(e.sin_port);
        for (int& c : ocupantes_) {
            c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&e), sizeof e);
        }
        QThread::msleep(100);
    }
    ~ImpressoraMuda() {
        for (int c : ocupantes_)
            if (c >= 0) ::close(c);
        if (servidor_ >= 0) ::close(servidor_);
    }
    QString porta() const { return QStringLiteral("TCP:127.0.0.1:%1").arg(porta_); }

private:
    int servidor_ = -1;
    int ocupantes_[2] = {-1, -1};
    quint16 porta_ = 0;
};

QString portaSemImpressora() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 porta = s.serverPort();
    s.close();
    return QStringLiteral("TCP:127.0.0.1:%1").arg(porta);
}

// --- the Epson command set, byte by byte --------------------------------------------------

const QByteArray NEGRITO("\x1b\x21\x08", 3);           // ESC ! 8
const QByteArray FONTE_NORMAL("\x1b\x21\x00", 3);      // ESC ! 0
const QByteArray CORTE_PARCIAL("\x1d\x56\x01", 3);     // GS V 1
const QByteArray ZERA("\x1b\x40", 2);                  // ESC @
const QByteArray INICIALIZA("\x1b\x32\x1b\x74\x02", 5);   // ESC 2 (line spacing), ESC t 2 (code page 850)
const QByteArray GAVETA_1("\x1b\x70\x00\x32\xc8", 5);  // ESC p 0, 50 ms on, 200 ms off
const QByteArray LF("\n");
const QByteArray TRACOS(48, '-');                      // </linha_simples> on 48 columns
const QByteArray MARCA = INICIALIZA + "FIM\n";          // the test's marker printout

// A <ce> block on 48 columns: half the room before, the rest after.
QByteArray centro(const QByteArray& conteudo) {
    QByteArray r(static_cast<int>((48 - conteudo.size()) / 2), ' ');
    r += conteudo;
    r += QByteArray(static_cast<int>(48 - r.size()), ' ');
    return r;
}

// The receipt of a sale as the printer gets it: the company header in bold
// and centred, the title, the body lines each followed by LF, four LF, the
// partial cut and the reset with the initialisation (whose presence spares
// the prefix), and the LF that ends the buffer's last line. Body lines are
// CP850 bytes; an empty entry stands for a dash line.
QByteArray reciboEsperado(const QList<QByteArray>& corpo) {
    QByteArray r;
    r += NEGRITO + centro("PADARIA S\xc7O JO\xc7O LTDA") + FONTE_NORMAL + LF;
    r += centro("CNPJ-12.345.678/0001-95") + LF;
    r += centro("I.E-110220333044     Insc. Municipal: 12345678") + LF;
    r += centro("PRA\x80" "A DA S\x90, 100, S\x90") + LF;
    r += centro("S\xc7O PAULO,-SP Fone: (11) 3333-4444") + LF;
    r += TRACOS + LF;
    r += LF;
    // "<n><ce>P E D I D O</n></ce>": bold off inside the centred block.
    r += NEGRITO + centro("P E D I D O" + FONTE_NORMAL) + LF;
    for (const QByteArray& linha : corpo) r += (linha.isEmpty() ? TRACOS : linha) + LF;
    r += QByteArray(4, '\n') + CORTE_PARCIAL + ZERA + INICIALIZA + LF;
    return r;
}

// The demo customer MARIA DA SILVA (person 2) and her CPF.
const QString CPF_MARIA = QStringLiteral("52998224725");

class ImpressaoVendaPontaAPonta : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        // The company as Configuracao holds it, with the drawer fitted, in
        // the production environment (items keep their descriptions), and
        // a receipt for a sale abandoned on screen.
        executar(QStringLiteral(
                     "update Configuracao set dsRazaoSocial = :RAZAO, nmEmpresa = :FANTASIA, dsCGC = :CNPJ, "
                     "dsInscricao = :IE, IEMunicipal = :IM, dsLogradouro = :RUA, dsNumero = :NUMERO, "
                     "dsBairro = :BAIRRO, dsCidade = :CIDADE, dsUf = :UF, dstelefone = :FONE, "
                     "dsMenPromocional = :MENSAGEM, dsGaveta = :GAVETA, Campo_17 = 1, Campo_39 = :CANCELAMENTO "
                     "where cdConfiguracao = 1"),
                 {{"RAZAO", QStringLiteral("PADARIA SÃO JOÃO LTDA")},
                  {"FANTASIA", QStringLiteral("PADARIA SÃO JOÃO")},
                  {"CNPJ", QStringLiteral("12345678000195")},
                  {"IE", QStringLiteral("110220333044")},
                  {"IM", QStringLiteral("12345678")},
                  {"RUA", QStringLiteral("PRAÇA DA SÉ")},
                  {"NUMERO", QStringLiteral("100")},
                  {"BAIRRO", QStringLiteral("SÉ")},
                  {"CIDADE", QStringLiteral("SÃO PAULO")},
                  {"UF", QStringLiteral("SP")},
                  {"FONE", QStringLiteral("(11) 3333-4444")},
                  {"MENSAGEM", QStringLiteral("OBRIGADO PELA PREFERÊNCIA!")},
                  {"GAVETA", QStringLiteral("S")},
                  {"CANCELAMENTO", QStringLiteral("0")}});
        // The 40-column receipt needs Texto.txt in the current folder.
        QFile texto(pasta.filePath(QStringLiteral("Texto.txt")));
        ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
        texto.close();
        c = std::make_unique<CenarioTela>(pasta.path());
    }

    void TearDown() override {
        definirImpressaoPedidoVenda(nullptr);
        definirImpressaoCaixa(nullptr);
        c.reset();
        pagamentoComposto.reset();
        TesteEmModulo::TearDown();
    }

    // The shift start's printer part: Quorvel.ini, Configuracao, the
    // login's printer step, the screen's receipts installed.
    void iniciarTurno(const QString& portaImpressora, const QString& maisImpressora = {}) {
        QFile ini(pasta.filePath(QStringLiteral("Quorvel.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[IMP_KELV]\r\nflag=elgini9\r\n%2[PORTAIMP_KELV]\r\nPorta=%1\r\n")
                      .arg(portaImpressora, maisImpressora)
                      .toLatin1());
        ini.close();
        TPrincipal& t = *c->tela;
        lerQuorvelIni(ArquivoIni(ini.fileName()), t, t.turno);
        lerConfiguracao(modulo().conexao(), t, t.turno);
        // The rest of the test shift.
        prepararTurnoDeTeste(t);
        t.destacarIcmsNotaDeCupom = QStringLiteral("S");
        t.vTurno = QStringLiteral("1");
        t.numeroDoCaixaECF = QStringLiteral("01");
        ASSERT_EQ(t.modeloImpressora, QStringLiteral("ELGINI9"));
        ASSERT_EQ(t.vGaveta, QStringLiteral("S"));
        TNEGPdvNFe::prepararImpressoraNoLogin(t, t.turno, *t.PdvPosPrinter, t.isECF, {});
        t.PdvPosPrinter->Dormir = [](int) {};
        t.instalarComprovantes();
        t.impressaoComprovantes().agora = [] { return QDateTime(QDate(2026, 3, 9), QTime(14, 5, 6)); };
    }

    // A marker printed through the screen's component after whatever was
    // sent before it; once it is in, every earlier connection is in too.
    // They are handed back (the marker last) and forgotten.
    void sincronizar(ImpressoraDeRede& impressora, QList<QByteArray>* recebido = nullptr) {
        TImpressaoComprovantes& imp = c->tela->impressaoComprovantes();
        imp.abrirPorta(true);
        imp.imprimirComponente(QStringLiteral("FIM"));
        imp.fecharPorta();
        ASSERT_TRUE(impressora.esperarUltima(MARCA));
        if (!impressora.esperarFechadas(static_cast<int>(impressora.conexoes().size()))) {
            for (const ImpressoraDeRede::Conexao& x : impressora.conexoes()) {
                EXPECT_TRUE(x.fechada) << "uma conexão ficou aberta: " << x.bytes.toHex(' ').toStdString();
            }
        }
        if (recebido) *recebido = impressora.bytesPorConexao();
        impressora.esquecer();
    }

    // The first item, water (code 2), read: the identification that opens
    // takes MARIA by her CPF.
    void primeiroItemParaMaria() {
        Vigia v = c->identificarPorCpf(CPF_MARIA);
        c->ler(QStringLiteral("2"));
        ASSERT_TRUE(v.rodou()) << "a identificação do destinatário não abriu";
    }

    // Water (2,50), rice (24,90) and sugar (4,99) for MARIA, 32,39; F2,
    // cash 50,00 (change 17,61), confirmed.
    void venderEPagar() {
        ASSERT_NO_FATAL_FAILURE(primeiroItemParaMaria());
        ASSERT_TRUE((*c)->dest);
        vendedor = (*c)->dest->_codigoVendedor;
        c->ler(QStringLiteral("3"));
        c->ler(QStringLiteral("5"));
        ASSERT_TRUE((*c)->totaisNF);
        ASSERT_EQ((*c)->totaisNF->_vTotalProdutos, Currency::deBruto(323900));
        ASSERT_TRUE(c->f2([](TfrmPagamento& p) {
            CenarioTela::pagarEmDinheiro(p, QStringLiteral("50"));
            ASSERT_TRUE(pagamentoComposto);
            ASSERT_EQ(pagamentoComposto->getTrocoEmDinheiro(), Currency::deBruto(176100));
            CenarioTela::confirmarPagamento(p);
        })) << "a tela de pagamento não abriu";
    }

    // The receipt of the sale above, with the seller the identification chose.
    QByteArray reciboDaVenda() const {
        const QByteArray nomeVendedor = vendedor == u"4"   ? QByteArray("JOAO VENDEDOR")
                                        : vendedor == u"5" ? QByteArray("ANA CAIXA")
                                                           : QByteArray("?");
        return reciboEsperado({
            {},
            "Cliente : 2-MARIA DA SILVA",
            "Endereco: RUA DAS FLORES, 200",
            "Bairro : VILA MARIANA",
            "Cid-Est: SAO PAULO - SP",
            "OBS: CLIENTE DESDE 2024",
            {},
            QByteArray("Funcion.: ") + nomeVendedor,
            "Operador: ANA CAIXA",
            {},
            "Pedido N.: 000001   09/03/2026 14:05:06",
            {},
            "Codigo Descricao    ",
            "Qtd     Preco    Preco Desc      Total",
            {},
            "2     AGUA MINERAL 500ML                ",
            "1,00   2,50     2,50         2,50     ",
            "3     ARROZ TIPO 1 5KG                  ",
            "1,00   24,90    24,90        24,90    ",
            "5     ACUCAR REFINADO 1KG               ",
            "1,00   4,99     4,99         4,99     ",
            {},
            "SUB TOTAL R$   32,39",
            "DESCONTO  R$   0,00",
            "DESCONTO  %    0,00",
            "TOTAL     R$   32,39",
            " ",
            "Assinatura:_____________________________",
            "Cliente : 2-MARIA DA SILVA",
            "Forma de Pagamento: ",
            "Dinheiro  R$   50,00",
            "Troco     R$   17,61",
            "OBRIGADO PELA PREFER\xd2NCIA!",
            "OBS: SEM VALOR FISCAL/SIMPLES CONFERENCIA",
            " ",
            // MARIA is a loyalty member without points yet.
            "Pontos acumulados: 0",
            " ",
        });
    }

    int contar(const QString& tabela) {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select count(*) as n from ") + tabela);
        q.open();
        return q.campo(QStringLiteral("n")).asInteger();
    }

    QTemporaryDir pasta;
    std::unique_ptr<CenarioTela> c;
    QString vendedor;
};

} // namespace

TEST_P(ImpressaoVendaPontaAPonta, ReciboSaiByteAByteNaImpressoraDeRedeEAConexaoFecha) {
    ImpressoraDeRede impressora;
    ASSERT_NO_FATAL_FAILURE(iniciarTurno(impressora.porta()));
    // The login asked the printer who it is, and hung up.
    EXPECT_TRUE(c->textosMostrados().isEmpty()) << c->textosMostrados().join(QStringLiteral(" / ")).toStdString();
    ASSERT_NO_FATAL_FAILURE(sincronizar(impressora));

    ASSERT_NO_FATAL_FAILURE(venderEPagar());
    EXPECT_TRUE(c->textosMostrados().isEmpty()) << c->textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(contar(QStringLiteral("Lancto")), 1);
    EXPECT_EQ(contar(QStringLiteral("IteLcto")), 3);

    // The receipt comes first, whole, on a connection the till closed.
    QList<QByteArray> recebido;
    ASSERT_NO_FATAL_FAILURE(sincronizar(impressora, &recebido));
    ASSERT_GE(recebido.size(), 2) << "nada chegou à impressora";
    const QByteArray recibo = reciboDaVenda();
    EXPECT_EQ(recebido[0], recibo) << "recebido:\n"
                                   << recebido[0].toHex(' ').toStdString() << "\nesperado:\n"
                                   << recibo.toHex(' ').toStdString();

    // The screen is idle again.
    EXPECT_TRUE((*c)->listaDeItensEstaVazia());
    EXPECT_FALSE((*c)->dest);
    EXPECT_EQ((*c)->edtCaixaLivreC->text(), QStringLiteral("Caixa Livre"));
}

TEST_P(ImpressaoVendaPontaAPonta, GavetaAbreUmaVezNaLimpezaDepoisDoRecibo) {
    ImpressoraDeRede impressora;
    ASSERT_NO_FATAL_FAILURE(iniciarTurno(impressora.porta()));
    ASSERT_NO_FATAL_FAILURE(sincronizar(impressora));

    ASSERT_NO_FATAL_FAILURE(venderEPagar());
    QList<QByteArray> recebido;
    ASSERT_NO_FATAL_FAILURE(sincronizar(impressora, &recebido));
    // After the receipt, the drawer of the paid sale opens in the screen
    // reset, on the port opened again: the initialisation goes first.
    EXPECT_EQ(recebido, (QList<QByteArray>{reciboDaVenda(), INICIALIZA + GAVETA_1, MARCA}));
}

// The drawer step of the reset on its own: only on the sale tab, after a
// paid sale, with the drawer flag and a printer model. Each case is
// followed by a marker printout, so a case that must pulse nothing leaves
// the marker alone and a case that pulses leaves the pulse before it.
TEST_P(ImpressaoVendaPontaAPonta, PassoDaGavetaNaLimpezaDaTela) {
    ImpressoraDeRede impressora;
    ASSERT_NO_FATAL_FAILURE(iniciarTurno(impressora.porta()));
    ASSERT_NO_FATAL_FAILURE(sincronizar(impressora));
    TPrincipal& t = *c->tela;
    QWidget* abaNFe = nullptr;
    for (int i = 0; i < t.pgcNFC->count(); ++i)
        if (t.pgcNFC->widget(i) != t.tsNFC) abaNFe = t.pgcNFC->widget(i);
    ASSERT_NE(abaNFe, nullptr);

    struct Caso {
        const char* nome;
        QString gaveta;
        QString modelo;
        bool abaVenda;
        qint64 valor;       // ten-thousandths; -1: no payment
        bool abre;
    };
    const Caso casos[] = {
        {"venda paga", QStringLiteral("S"), QStringLiteral("ELGINI9"), true, 100000, true},
        {"sem gaveta", QStringLiteral("N"), QStringLiteral("ELGINI9"), true, 100000, false},
        {"sem modelo", QStringLiteral("S"), QString(), true, 100000, false},
        {"aba da NF-e", QStringLiteral("S"), QStringLiteral("ELGINI9"), false, 100000, false},
        {"pagamento zero", QStringLiteral("S"), QStringLiteral("ELGINI9"), true, 0, false},
        {"sem pagamento", QStringLiteral("S"), QStringLiteral("ELGINI9"), true, -1, false},
    };
    const QByteArray pulso = INICIALIZA + GAVETA_1;
    auto preparar = [&](const Caso& k) {
        t.vGaveta = k.gaveta;
        t.modeloImpressora = k.modelo;
        t.pgcNFC->setCurrentWidget(k.abaVenda ? t.tsNFC : abaNFe);
        pagamentoComposto.reset();
        if (k.valor >= 0) {
            pagamentoComposto = std::make_unique<TPagamentoComposto>(&modulo().conexao());
            pagamentoComposto->valor = Currency::deBruto(k.valor);
        }
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        preparar(k);
        t.abrirGavetaVendaPaga();
        preparar(casos[0]);
        const QList<QByteArray> esperado = k.abre ? QList<QByteArray>{pulso, MARCA} : QList<QByteArray>{MARCA};
        QList<QByteArray> recebido;
        ASSERT_NO_FATAL_FAILURE(sincronizar(impressora, &recebido));
        EXPECT_EQ(recebido, esperado);
    }
    EXPECT_TRUE(c->textosMostrados().isEmpty()) << c->textosMostrados().join(QStringLiteral(" / ")).toStdString();
}

TEST_P(ImpressaoVendaPontaAPonta, VendaAbandonadaComF4ImprimeOCancelamentoDepoisDaGaveta) {
    ImpressoraDeRede impressora;
    ASSERT_NO_FATAL_FAILURE(iniciarTurno(impressora.porta()));
    ASSERT_NO_FATAL_FAILURE(sincronizar(impressora));
    ASSERT_NO_FATAL_FAILURE(primeiroItemParaMaria());
    c->ler(QStringLiteral("2"));
    c->permitir({permissao::CANCELAR_VENDA_OU_ITEM});
    c->responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
    c->tecla(Qt::Key_F4);
    EXPECT_EQ(c->textosMostrados(), QStringList{QStringLiteral("Deseja cancelar este lançamento?")});
    EXPECT_TRUE((*c)->listaDeItensEstaVazia());

    QList<QByteArray> recebido;
    ASSERT_NO_FATAL_FAILURE(sincronizar(impressora, &recebido));
    // The drawer opens first; then the receipt: each product with its code
    // (the sale tab keeps no bar code), quantity, unit and price, the total
    // at column 57, the operator.
    QByteArray cancelamento;
    cancelamento += NEGRITO + centro("PADARIA S\xc7O JO\xc7O LTDA") + FONTE_NORMAL + LF;
    cancelamento += centro("CNPJ-12.345.678/0001-95") + LF;
    cancelamento += centro("I.E-110220333044     Insc. Municipal: 12345678") + LF;
    cancelamento += centro("PRA\x80" "A DA S\x90, 100, S\x90") + LF;
    cancelamento += centro("S\xc7O PAULO,-SP Fone: (11) 3333-4444") + LF;
    cancelamento += TRACOS + LF;
    cancelamento += NEGRITO + centro("Cancelamento total dos itens da NFC-e") + FONTE_NORMAL + LF;
    cancelamento += TRACOS + LF;
    cancelamento += "1 2 AGUA MINERAL 500ML       1UNx2,50                2,50\n";
    cancelamento += "2 2 AGUA MINERAL 500ML       1UNx2,50                2,50\n";
    cancelamento += "Total da NFC-e R$                          5,00\n";   // 47 columns
    cancelamento += LF;
    cancelamento += centro(QByteArray(41, '-')) + LF;
    cancelamento += NEGRITO + centro("Responsavel pelo cancelamento") + FONTE_NORMAL + LF;
    cancelamento += centro("09/03/2026 14:05:06") + LF;
    cancelamento += LF;
    cancelamento += centro("Usuario: 5-ANA CAIXA") + LF;
    cancelamento += QByteArray(4, '\n') + CORTE_PARCIAL + ZERA + INICIALIZA + LF;
    EXPECT_EQ(recebido, (QList<QByteArray>{INICIALIZA + GAVETA_1, cancelamento, MARCA}))
        << "recebido:\n" << recebido.value(1).toHex(' ').toStdString() << "\nesperado:\n"
        << cancelamento.toHex(' ').toStdString();
}

// A printer whose connection is refused at once: one message at the login
// and one after the sale, each naming the port and its reason first (no
// generic box before them); the sale's says it is stored and where to print
// it again.
TEST_P(ImpressaoVendaPontaAPonta, ImpressoraForaDoArGravaAVendaEAvisaQueOReciboNaoSaiu) {
    const QString porta = portaSemImpressora();
    const QString conectar = QStringLiteral("Não foi possível conectar à porta %1").arg(porta);
    ASSERT_NO_FATAL_FAILURE(iniciarTurno(porta));
    QStringList noLogin = c->textosMostrados();
    ASSERT_EQ(noLogin.size(), 1) << noLogin.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(noLogin[0].startsWith(conectar)) << noLogin[0].toStdString();
    EXPECT_TRUE(noLogin[0].endsWith(QStringLiteral("O caixa segue sem ela; verifique a impressora antes de imprimir.")))
        << noLogin[0].toStdString();
    c->roteiro.roteiro().mostradas.clear();

    ASSERT_NO_FATAL_FAILURE(venderEPagar());
    // The sale is stored once, and the screen is reset.
    EXPECT_EQ(contar(QStringLiteral("Lancto")), 1);
    EXPECT_EQ(contar(QStringLiteral("IteLcto")), 3);
    EXPECT_EQ(contar(QStringLiteral("Caixa")), 1);
    EXPECT_TRUE((*c)->listaDeItensEstaVazia());
    EXPECT_FALSE(pagamentoComposto);

    // The operator hears once that the sale is stored and did not print,
    // why (the port), and where to print it again.
    const QStringList textos = c->textosMostrados();
    ASSERT_EQ(textos.size(), 1) << textos.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(textos[0].startsWith(QStringLiteral("O lançamento 000001 foi gravado, mas não foi impresso: ") + conectar))
        << textos[0].toStdString();
    EXPECT_TRUE(textos[0].contains(QStringLiteral("Reimprimir Pedido..."))) << textos[0].toStdString();

    // F2 again has nothing to store.
    c->roteiro.roteiro().mostradas.clear();
    EXPECT_FALSE(c->f2());
    EXPECT_EQ(contar(QStringLiteral("Lancto")), 1);
    EXPECT_EQ(contar(QStringLiteral("IteLcto")), 3);
    EXPECT_EQ(contar(QStringLiteral("Caixa")), 1);
}

// A sale abandoned with F4 while the printer's connection is refused: the
// screen is reset, and the cancellation receipt that did not print is told
// once, with the port and its reason (not once more by the drawer).
TEST_P(ImpressaoVendaPontaAPonta, VendaAbandonadaComImpressoraForaDoArAvisaUmaVez) {
    const QString porta = portaSemImpressora();
    ASSERT_NO_FATAL_FAILURE(iniciarTurno(porta));
    c->roteiro.roteiro().mostradas.clear();
    ASSERT_NO_FATAL_FAILURE(primeiroItemParaMaria());
    c->permitir({permissao::CANCELAR_VENDA_OU_ITEM});
    c->responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
    LogDoPrograma log;
    c->tecla(Qt::Key_F4);
    EXPECT_TRUE((*c)->listaDeItensEstaVazia());
    const QStringList textos = c->textosMostrados();
    ASSERT_EQ(textos.size(), 2) << textos.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(textos[0], QStringLiteral("Deseja cancelar este lançamento?"));
    EXPECT_TRUE(textos[1].startsWith(QStringLiteral("O comprovante da venda cancelada não foi impresso.\rMotivo: "
                                                    "Não foi possível conectar à porta %1")
                                         .arg(porta)))
        << textos[1].toStdString();
    EXPECT_TRUE(log.texto().contains(QStringLiteral("O comprovante da venda cancelada não foi impresso.")))
        << log.texto().toStdString();
}

// A printer that never answers holds the till no longer than the
// printer's time limit ([IMP_KELV] TempoLimite, here 1 second) at each
// printing: the login's check tells it and goes on; the sale is stored, its
// printing gives up once with one message that says the sale is stored and
// where to print it again, and the screen is ready for the next sale. (The
// printer takes no connection: without the limit the kernel would try to
// connect for about two minutes.)
TEST_P(ImpressaoVendaPontaAPonta, ImpressoraQueNaoRespondeNaoPrendeOCaixa) {
    ImpressoraMuda impressora;
    constexpr int LIMITE_MS = 1000;
    QElapsedTimer relogio;
    relogio.start();
    ASSERT_NO_FATAL_FAILURE(iniciarTurno(impressora.porta(), QStringLiteral("TempoLimite=1\r\n")));
    EXPECT_EQ(c->tela->tempoLimiteImpressora, 1);
    EXPECT_LT(relogio.elapsed(), LIMITE_MS + FOLGA_DE_CARGA_MS);
    QStringList textos = c->textosMostrados();
    ASSERT_EQ(textos.size(), 1) << textos.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(textos[0].startsWith(QStringLiteral("A impressora não respondeu em 1 segundo (porta %1).")
                                         .arg(impressora.porta())))
        << textos[0].toStdString();
    c->roteiro.roteiro().mostradas.clear();

    relogio.restart();
    ASSERT_NO_FATAL_FAILURE(venderEPagar());
    // The sale's printing and the drawer's pulse at the reset: a limit each.
    EXPECT_LT(relogio.elapsed(), 2 * LIMITE_MS + FOLGA_DE_CARGA_MS);
    EXPECT_EQ(contar(QStringLiteral("Lancto")), 1);
    EXPECT_EQ(contar(QStringLiteral("IteLcto")), 3);
    EXPECT_TRUE((*c)->listaDeItensEstaVazia());
    textos = c->textosMostrados();
    ASSERT_EQ(textos.size(), 1) << textos.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(textos[0].startsWith(QStringLiteral("O lançamento 000001 foi gravado, mas não foi impresso: A impressora "
                                                    "não respondeu em 1 segundo")))
        << textos[0].toStdString();
    EXPECT_TRUE(textos[0].contains(QStringLiteral("Reimprimir Pedido..."))) << textos[0].toStdString();
}

// The printer's time limit counts only the printer: with a printer that
// answers, the boxes of the printing path (the change confirmation, the
// payment receipt's question) each answered after the limit leave the
// receipt whole, the payment receipt printed, the drawer pulsed at the
// reset and no message but the two boxes.
TEST_P(ImpressaoVendaPontaAPonta, CaixasRespondidasDepoisDoLimiteNaoCalamAImpressora) {
    ImpressoraDeRede impressora;
    ASSERT_NO_FATAL_FAILURE(iniciarTurno(impressora.porta(), QStringLiteral("TempoLimite=1\r\n")));
    ASSERT_NO_FATAL_FAILURE(sincronizar(impressora));
    c->roteiro.roteiro().mostradas.clear();
    (*c)->perfil.comprovanteConfirmarTroco = true;

    ASSERT_NO_FATAL_FAILURE(primeiroItemParaMaria());
    vendedor = (*c)->dest->_codigoVendedor;
    c->ler(QStringLiteral("3"));
    c->ler(QStringLiteral("5"));
    // From here every box is read for longer than the printer's limit.
    c->roteiro.roteiro().responder = [](const ui::Mensagem& m) {
        QThread::msleep(1300);
        return m.padrao;
    };
    ASSERT_TRUE(c->f2([](TfrmPagamento& p) {
        CenarioTela::pagarEmDinheiro(p, QStringLiteral("50"));
        p.chkRecibo->setChecked(true);
        CenarioTela::confirmarPagamento(p);
    })) << "a tela de pagamento não abriu";
    c->roteiro.roteiro().responder = nullptr;
    EXPECT_EQ(contar(QStringLiteral("Lancto")), 1);

    const QStringList textos = c->textosMostrados();
    ASSERT_EQ(textos.size(), 2) << textos.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(textos[0].startsWith(QStringLiteral("Lançamento de n° 000001 ?"))) << textos[0].toStdString();
    EXPECT_TRUE(textos[1].startsWith(QStringLiteral("Selecione Sim para imprimir o recibo no papel 40 colunas")))
        << textos[1].toStdString();

    QList<QByteArray> recebido;
    ASSERT_NO_FATAL_FAILURE(sincronizar(impressora, &recebido));
    ASSERT_GE(recebido.size(), 4) << "nada chegou à impressora";
    EXPECT_EQ(recebido[0], reciboDaVenda());
    EXPECT_TRUE(recebido.join().contains("RECIBO      n:")) << "the payment receipt";
    EXPECT_EQ(recebido[recebido.size() - 2], INICIALIZA + GAVETA_1) << "the drawer pulsed at the reset";
    EXPECT_EQ(recebido.last(), MARCA);
}

// F7 on the idle sale tab: the port opened, the drawer pulsed, the port
// closed; with the drawer flag off the port is opened and closed and
// nothing else goes out.
TEST_P(ImpressaoVendaPontaAPonta, F7AbreAGavetaComAPortaAbertaEFechada) {
    ImpressoraDeRede impressora;
    ASSERT_NO_FATAL_FAILURE(iniciarTurno(impressora.porta()));
    ASSERT_NO_FATAL_FAILURE(sincronizar(impressora));
    c->tecla(Qt::Key_F7);
    QList<QByteArray> recebido;
    ASSERT_NO_FATAL_FAILURE(sincronizar(impressora, &recebido));
    EXPECT_EQ(recebido, (QList<QByteArray>{INICIALIZA + GAVETA_1, MARCA}));

    (*c)->vGaveta = QStringLiteral("N");
    c->tecla(Qt::Key_F7);
    ASSERT_NO_FATAL_FAILURE(sincronizar(impressora, &recebido));
    EXPECT_EQ(recebido.value(recebido.size() - 1), MARCA);
    EXPECT_FALSE(recebido.join().contains(GAVETA_1));
    EXPECT_TRUE(c->textosMostrados().isEmpty()) << c->textosMostrados().join(QStringLiteral(" / ")).toStdString();
}

// A sale paid in cash whose store committed while the till stopped before
// anything after it (the mark beside the mirror files, no event-log row, no
// receipt, no drawer). The next login finds it stored and runs those steps
// there, once: the order printed from the database, the drawer pulsed after
// it, its "Pedido KE" row, one message that says so. A stop before the files
// went (they are put back) runs nothing again and says the order may not have
// printed; a third login finds nothing. (Before, the login printed nothing,
// opened no drawer and said nothing.)
TEST_P(ImpressaoVendaPontaAPonta, VendaAchadaGravadaNoLoginImprimeEAbreAGavetaUmaVez) {
    ImpressoraDeRede impressora;
    ASSERT_NO_FATAL_FAILURE(iniciarTurno(impressora.porta()));
    ASSERT_NO_FATAL_FAILURE(sincronizar(impressora));
    ASSERT_NO_FATAL_FAILURE(primeiroItemParaMaria());
    c->ler(QStringLiteral("3"));
    c->ler(QStringLiteral("5"));
    TPrincipal& t = *c->tela;
    ASSERT_EQ(t.totaisNF->_vTotalNF, Currency::deBruto(323900));
    pagamentoComposto = std::make_unique<TPagamentoComposto>(&modulo().conexao());
    pagamentoComposto->valor = t.totaisNF->_vTotalNF;
    pagamentoComposto->addPagamentoEmDinheiro(t.totaisNF->_vTotalNF, Currency::deBruto(500000));
    pagamentoComposto->confirmado = true;
    TVendaParaGravar venda;
    t.montarVendaParaGravar(venda);
    // The store commits with its mark written, and the till stops there:
    // without the event log (no registro) and without the road's steps.
    {
        TGravacaoVenda parada(modulo().conexao(), nullptr);
        parada.antesDaConfirmacao = [&](const TLancamentoReservado&) {
            ASSERT_TRUE(parada.marcaReservada());
            guardarMarcaVendaGravada(t.caminhoEspelhoGravado(), *parada.marcaReservada());
        };
        ASSERT_TRUE(parada.salvarNotaFiscal_Fase2(venda));
    }
    pagamentoComposto.reset();
    const QDir dir(pasta.path());
    QMap<QString, QByteArray> arquivos;
    for (const QString& nome : {nomeEspelhoGravado(), nomeEspelhoItens(), nomeEspelhoDestinatario()}) {
        QFile f(dir.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        arquivos[nome] = f.readAll();
    }
    const auto pedidosKE = [this] {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select count(*) from LogEventos where dsEvento like 'Pedido KE%' and "
                                "dsLancamento = '000001'"));
        q.open();
        return q.campo(0).asInteger();
    };
    EXPECT_EQ(pedidosKE(), 0);

    // The program starts again on the same folder: the login's printer step, then the restore.
    const auto reiniciar = [&] {
        c.reset();
        c = std::make_unique<CenarioTela>(pasta.path());
        ASSERT_NO_FATAL_FAILURE(iniciarTurno(impressora.porta()));
        ASSERT_NO_FATAL_FAILURE(sincronizar(impressora));
        c->roteiro.roteiro().mostradas.clear();
        c->tela->restaurarVendaPendente();
    };
    ASSERT_NO_FATAL_FAILURE(reiniciar());
    QStringList textos = c->textosMostrados();
    ASSERT_EQ(textos.size(), 1) << textos.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(textos[0], QStringLiteral("O lançamento 000001 foi gravado. O pedido foi impresso. A gaveta foi aberta."));
    QList<QByteArray> recebido;
    ASSERT_NO_FATAL_FAILURE(sincronizar(impressora, &recebido));
    ASSERT_EQ(recebido.size(), 3) << "o pedido, a gaveta e a marca do teste";
    for (const QByteArray& parte : {QByteArray("REIMPRESSAO DE PEDIDO"), QByteArray("Pedido N.: 000001"),
                                    QByteArray("AGUA MINERAL SEM GAS 500ML"), QByteArray("ARROZ BRANCO TIPO 1 5KG"),
                                    QByteArray("ACUCAR REFINADO 1KG"), QByteArray("TOTAL ======>   32,39"),
                                    QByteArray("A vista: ")})
        EXPECT_TRUE(recebido[0].contains(parte)) << parte.toStdString() << " em " << recebido[0].toStdString();
    EXPECT_EQ(recebido[0].count("Pedido N.: "), 1);
    EXPECT_EQ(recebido[1], INICIALIZA + GAVETA_1);
    EXPECT_EQ(pedidosKE(), 1);
    EXPECT_TRUE((*c)->listaDeItensEstaVazia());
    EXPECT_FALSE((*c)->existeVendaPendente);
    for (const QString& nome : arquivos.keys()) EXPECT_FALSE(QFile::exists(dir.filePath(nome))) << nome.toStdString();

    // Stopped before the files went: they are there again at the next login,
    // the mark as that login left it (its drawer marked as being pulsed
    // right before the pulse).
    for (auto it = arquivos.cbegin(); it != arquivos.cend(); ++it) {
        QFile f(dir.filePath(it.key()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(it.value());
    }
    {
        std::optional<TMarcaVendaGravada> marca = lerArquivoMarcaVendaGravada(dir.filePath(nomeEspelhoGravado()));
        ASSERT_TRUE(marca);
        EXPECT_EQ(marca->gaveta, TMarcaVendaGravada::Gaveta::PorAbrir);
        marca->gaveta = TMarcaVendaGravada::Gaveta::Pulsando;
        guardarMarcaVendaGravada(dir.filePath(nomeEspelhoGravado()), *marca);
    }
    ASSERT_NO_FATAL_FAILURE(reiniciar());
    textos = c->textosMostrados();
    ASSERT_EQ(textos.size(), 1) << textos.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(textos[0].startsWith(QStringLiteral("O lançamento 000001 foi gravado. O pedido pode não ter sido impresso")))
        << textos[0].toStdString();
    ASSERT_NO_FATAL_FAILURE(sincronizar(impressora, &recebido));
    EXPECT_EQ(recebido, QList<QByteArray>{MARCA}) << "nada sai de novo";
    EXPECT_EQ(pedidosKE(), 1);
    EXPECT_TRUE((*c)->listaDeItensEstaVazia());
    for (const QString& nome : arquivos.keys()) EXPECT_FALSE(QFile::exists(dir.filePath(nome))) << nome.toStdString();

    // Nothing left to settle.
    ASSERT_NO_FATAL_FAILURE(reiniciar());
    EXPECT_TRUE(c->textosMostrados().isEmpty()) << c->textosMostrados().join(QStringLiteral(" / ")).toStdString();
    ASSERT_NO_FATAL_FAILURE(sincronizar(impressora, &recebido));
    EXPECT_EQ(recebido, QList<QByteArray>{MARCA});
    EXPECT_EQ(contar(QStringLiteral("Lancto")), 1);
    EXPECT_EQ(contar(QStringLiteral("Caixa")), 1);
}

// A panel issuer whose shift was opened yesterday and goes on past
// midnight: the sale is stored on the server's day (its launch and the
// login's ticket say that day), and the ticket printed after the receipt
// says it too, not the shift's day with the hour of now.
TEST_P(ImpressaoVendaPontaAPonta, SenhaDoPainelNoDiaDaVendaNumTurnoQueCruzouAMeiaNoite) {
    ASSERT_TRUE(ArquivoIni::gravarTexto(pasta.filePath(QString::fromLatin1(ARQUIVO_INSTALACAO)),
                                        QStringLiteral("Emissores"), QStringLiteral("SequenciaPainel"),
                                        QStringLiteral("12345678000195")));
    executar(QStringLiteral("update Sequencial set nrNotaD1 = 41"));
    ImpressoraDeRede impressora;
    ASSERT_NO_FATAL_FAILURE(iniciarTurno(impressora.porta()));
    ASSERT_EQ((*c)->CNPJ_Emitente.trimmed(), QStringLiteral("12345678000195"));
    const QString diaDoTurno = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    (*c)->turno.dataServidor = diaDoTurno;
    ASSERT_NO_FATAL_FAILURE(venderEPagar());
    EXPECT_EQ(contar(QStringLiteral("Lancto")), 1);

    db::Query q(modulo().conexao());
    q.setSQL(QStringLiteral("select dtEmissao from Lancto"));
    q.open();
    ASSERT_FALSE(q.eof());
    const QString diaDaVenda = q.campo(0).asDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    q.close();
    ASSERT_NE(diaDaVenda, diaDoTurno);

    // The ticket is the last text the till wrote for its print command.
    QFile texto(pasta.filePath(QStringLiteral("Texto.txt")));
    ASSERT_TRUE(texto.open(QIODevice::ReadOnly));
    const QString primeira = QString::fromLatin1(texto.readLine()).trimmed();
    EXPECT_TRUE(primeira.startsWith(QStringLiteral("SENHA: 042    ") + diaDaVenda + QStringLiteral("  ")))
        << primeira.toStdString();
}

INSTANCIAR_EM_CADA_BANCO(ImpressaoVendaPontaAPonta);

} // namespace arquivo_ImpressaoVendaPontaAPontaTest
