#include <gtest/gtest.h>

#include <tuple>

#include "core/Funcoes.h"
#include "core/InicioTurno.h"
#include "core/LogEventos.h"
#include "payment/CaixaOperacoes.h"
#include "payment/FechamentoParcialCaixa.h"
#include "platform/db/Query.h"
#include "printing/ComprovanteFechamentoParcial.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/printing/ComprovanteTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FechamentoParcialTest {

// The partial closing of the till over the Caixa rows of one shift: its
// sums, the AbreCupom row, the summary per printer model and the end of the
// program in every case.

namespace {

const QString FALHA = QStringLiteral("Ocorreu um problma ao fechar parcialmente o caixa!");

struct LinhaCaixa {
    const char* caixa;
    const char* debCred;
    const char* extenso;
    double valor;
    int cdCaixa = 1, turno = 1, operador = 7;
    const char* data = "2024-03-09";
};

// The shift closed here: till 01, shift 1, operator 7, 09/03/2024.
const QList<LinhaCaixa> TURNO = {
    {"Abertura", "C", "Dinheiro", 100},
    {"Suprimento", "C", "Dinheiro", 50},
    // Two groups of the cash withdrawal: both count.
    {"Sangria", "D", "Dinheiro", 30},
    {"Sangria", "D", "Din Troco", 20},
    {"Sangria", "D", "Cheque", 40},
    {"Venda de Produtos", "C", "Dinheiro", 150},
    {"Venda de Produtos", "C", "Dinheiro", 50},
    {"Venda de Produtos", "D", "Dinheiro", 10},   // change given: not a sale
    {"Venda de Produtos", "C", "Ch a Vista", 20},
    {"Venda de Produtos", "C", "Ch a Prazo", 30},
    {"Venda de Produtos", "C", "Cartão", 30},
    {"Venda de Produtos", "C", "Vend Prazo", 60},
    {"Venda de Produtos", "C", "Credito", 15},
    {"Venda de Produtos", "C", "Depóst Bancário", 25},
    {"Recebimento de Contas", "C", "Dinheiro", 40},
    {"Recebimento de Contas", "C", "Cartão", 20},
    {"Recebimento de Contas", "C", "Ch a Prazo", 10},
    {"Recebimento de Contas", "C", "Dupl Banco", 99},
    // Rows of other tills, shifts, operators and days.
    {"Venda de Produtos", "C", "Dinheiro", 1000, 2},
    {"Venda de Produtos", "C", "Dinheiro", 1000, 1, 2},
    {"Venda de Produtos", "C", "Dinheiro", 1000, 1, 1, 8},
    {"Abertura", "C", "Dinheiro", 1000, 1, 1, 7, "2024-03-08"},
};

QString v(const char* rotulo, const char* valor) {
    return QString::fromUtf8(rotulo).leftJustified(21, QLatin1Char(' ')) + QString::fromUtf8(valor);
}

// The body of the summary of TURNO, one entry per line.
QStringList corpoDoTurno(const QString& operador) {
    return {v("Abertura:", "100,00"), v("Suprimento:", "50,00"), v("Sangria:", "50,00"),
            QStringLiteral("TOTAL DAS VENDAS ---------"), v("Dinheiro:", "200,00"), v("Cheque:", "50,00"),
            v("Cartao:", "30,00"), v("A prazo:", "60,00"), v("Credito:", "15,00"), v("Deposito Bancario:", "25,00"),
            QStringLiteral("TOTAL BAIXA CONTAS -------"), v("Dinheiro:", "40,00"), v("Cheque:", "10,00"),
            v("Cartao:", "20,00"), v("Credito:", "0,00"), v("Deposito Bancario:", "0,00"),
            QStringLiteral("RESULTADO ---------------"), v("Dinheiro:", "340,00"), v("Cheque:", "20,00"),
            v("Cartao:", "50,00"), v("A prazo:", "60,00"), v("Credito:", "15,00"), v("Deposito Bancario:", "25,00"),
            QString(48, QLatin1Char('-')), QStringLiteral("OPERADOR: ") + operador + QStringLiteral("-JOANA  TURNO: 01")};
}

class FechamentoParcial : public TesteEmBanco, public ComprovanteBase {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        principal.numeroDoCaixaECF = QStringLiteral("01");
        principal.vTurno = QStringLiteral("1");
        turnoFechado.dataServidor = QStringLiteral("09/03/2024");
        turnoFechado.turno = 1;
        turnoFechado.caixa = 1;
        turnoFechado.operador = 7;
        passos.encerrar = [this] { ++encerramentos; };
        passos.reenviarNFCe = [this] { ++reenvios; };
    }

    void inserir(const QList<LinhaCaixa>& linhas) {
        db::Query q(conexao());
        for (const LinhaCaixa& l : linhas) {
            q.setSQL(QStringLiteral(
                "insert into Caixa (dsLancamento, cdPessoa, cdPessoa_1, dsStatus, dtData, vlValor, dsDeb_Cred, "
                "dsExtenso, dsCaixa, dsFlag, cdTurno, cd_Caixa) values ('1', :op, :op, 'F', :data, :valor, :dc, "
                ":extenso, :caixa, 'F', :turno, :cdcaixa)"));
            q.param(QStringLiteral("op"), l.operador);
            q.param(QStringLiteral("data"), QDateTime(QDate::fromString(QString::fromLatin1(l.data), Qt::ISODate), QTime()));
            q.param(QStringLiteral("valor"), Currency::deDouble(l.valor));
            q.param(QStringLiteral("dc"), QString::fromLatin1(l.debCred));
            q.param(QStringLiteral("extenso"), QString::fromUtf8(l.extenso));
            q.param(QStringLiteral("caixa"), QString::fromUtf8(l.caixa));
            q.param(QStringLiteral("turno"), l.turno);
            q.param(QStringLiteral("cdcaixa"), l.cdCaixa);
            q.execSQL();
        }
    }
    void abrirTurno(int operador = 7) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into AbreCupom (cd_Caixa, dtCaixa, cdPessoa, cdTurno, dsStatus) "
                                "values (1, :data, :op, 1, 'A')"));
        q.param(QStringLiteral("data"), QDateTime(QDate(2024, 3, 9), QTime()));
        q.param(QStringLiteral("op"), operador);
        q.execSQL();
    }
    QString statusDoTurno() {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select dsStatus from AbreCupom where cdPessoa = 7"));
        q.open();
        return q.eof() ? QString() : q.campo(0).asString();
    }
    void fechar() { executarFechamentoParcial(conexao(), imp, turnoFechado, passos); }

    TTurnoFechamento turnoFechado;
    TPassosFechamento passos;
    int encerramentos = 0;
    int reenvios = 0;
};

TEST_P(FechamentoParcial, SomaCadaGrupoDoTurnoEDesteCaixaSo) {
    inserir(TURNO);
    const TSomasFechamento s = lerSomasFechamento(conexao(), turnoFechado);
    EXPECT_EQ(s.abertura.formatar(2), QStringLiteral("100,00"));
    EXPECT_EQ(s.suprimento.formatar(2), QStringLiteral("50,00"));
    EXPECT_EQ(s.sangriaDinheiro.formatar(2), QStringLiteral("50,00"));   // 30 + 20, not the last group
    EXPECT_EQ(s.sangriaCheque.formatar(2), QStringLiteral("40,00"));
    EXPECT_EQ(s.vendaDinheiro.formatar(2), QStringLiteral("200,00"));
    EXPECT_EQ(s.baixaChequePrazo.formatar(2), QStringLiteral("10,00"));
    EXPECT_TRUE(s.temBaixa);
    EXPECT_EQ(s.dinheiro().formatar(2), QStringLiteral("340,00"));
    EXPECT_EQ(s.cheque().formatar(2), QStringLiteral("20,00"));
    EXPECT_EQ(s.cartao().formatar(2), QStringLiteral("50,00"));
}

TEST_P(FechamentoParcial, ElginPelaRedeByteAByteTurnoFechadoEProgramaEncerrado) {
    inserir(TURNO);
    abrirTurno();
    abrirTurno(8);   // another operator's shift stays open
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    turno.tokenCSC = QStringLiteral("CSC123");   // the port is opened when NFC-e is configured
    ImpressoraTcp tcp;
    naImpressoraTcp(tcp);
    ui::RoteiroAtivo roteiro;
    fechar();
    const QString esperado = cabecalhoElginTeste() +
                             QStringLiteral("\n<n><ce>FECHAMENTO PARCIAL DE CAIXA</ce></n>\n\n"
                                            "<n><ce>Caixa: 01 Data: 09/03/2024 Hora: 14:05:06</ce></n>\n\n") +
                             corpoDoTurno(QStringLiteral("0007")).join(QLatin1Char('\n')) +
                             QStringLiteral("\n\n\n\n\n</corte_parcial></zera>");
    EXPECT_EQ(X(tcp.recebido()), X(bytesDoComponente({esperado})));
    EXPECT_FALSE(impressora.Ativo());   // the port is closed after the commit and the print
    EXPECT_EQ(statusDoTurno(), QStringLiteral("F"));
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select dsStatus from AbreCupom where cdPessoa = 8"));
    q.open();
    EXPECT_EQ(q.campo(0).asString(), QStringLiteral("A"));
    EXPECT_EQ(encerramentos, 1);
    EXPECT_TRUE(roteiro.mostradas().empty()) << S(roteiro.mostradas().empty() ? QString() : roteiro.mostradas()[0].texto);
}

TEST_P(FechamentoParcial, TextoDeCadaBibliotecaComOperadorEmQuatroOuTresDigitos) {
    inserir(TURNO);
    const QString caixa = QStringLiteral("Caixa: 01 Data: 09/03/2024 Hora: 14:05:06");
    const TSomasFechamento s = lerSomasFechamento(conexao(), turnoFechado);

    principal.modeloImpressora = QStringLiteral("EPSON");
    TComprovanteFechamentoParcial c(imp);
    EXPECT_EQ(c.textoEpson(s), cabecalhoDarumaTeste() + QStringLiteral("\n<b><ce>FECHAMENTO PARCIAL DE CAIXA</ce></b>\n\n<b><ce>") +
                                   caixa + QStringLiteral("</ce></b>\n\n") +
                                   corpoDoTurno(QStringLiteral("0007")).join(QLatin1Char('\n')) +
                                   QStringLiteral("\n<gui></gui><g></g>"));

    principal.modeloImpressora = QStringLiteral("DARUMA");
    QString corpo;
    for (const QString& l : corpoDoTurno(QStringLiteral("007")))
        corpo += l + ((l.startsWith(QLatin1String("Sangria:")) || l.startsWith(QLatin1String("Deposito")))
                          ? QStringLiteral("<l><l>")
                          : QStringLiteral("<l></l>"));
    EXPECT_EQ(c.textoDaruma(s), QStringLiteral("<sn>1</sn>") + cabecalhoDarumaTeste() +
                                    QStringLiteral("<l></l><b><ce>FECHAMENTO PARCIAL DE CAIXA</ce></b><sl>02</sl><b><ce>") +
                                    caixa + QStringLiteral("</ce></b><sl>2</sl>") + corpo +
                                    QStringLiteral("<sl>4</sl><gui></gui><g></g>"));
    EXPECT_TRUE(corpo.contains(QStringLiteral("Deposito Bancario:   25,00<l><l>TOTAL BAIXA")));

    // Bematech: four texts; the receipts title is the one line not centred.
    principal.modeloImpressora = QStringLiteral("BEMATECH");
    VendorComprovante vendor;
    abrirTurno();
    fechar();
    const QStringList formata = vendor.de(QStringLiteral("FormataTX"));
    ASSERT_EQ(formata.size(), 5);   // the header's company name first
    EXPECT_EQ(formata[2], QStringLiteral("FormataTX(") + centralizarTexto(48, QStringLiteral("FECHAMENTO PARCIAL DE CAIXA")) +
                              QStringLiteral("\n\n, 2, 0, 0, 0, 1)"));
    QString corpoBematech;
    for (const QString& l : corpoDoTurno(QStringLiteral("0007")))
        corpoBematech += (l.startsWith(QLatin1String("TOTAL BAIXA")) ? l : centralizarTexto(48, l)) + QLatin1Char('\n');
    EXPECT_EQ(formata[4], QStringLiteral("FormataTX(") + corpoBematech + QStringLiteral(", 2, 0, 0, 0, 0)"));
    EXPECT_EQ(vendor.de(QStringLiteral("AcionaGuilhotina")), QStringList{QStringLiteral("AcionaGuilhotina(1)")});
    EXPECT_EQ(encerramentos, 1);
}

// An operator whose name holds tag words (of the component, of the Epson
// and Daruma libraries): the summary prints it as written in each language.
TEST_P(FechamentoParcial, OperadorComPalavrasDeTagSaiComoEscrito) {
    inserir(TURNO);
    const TSomasFechamento s = lerSomasFechamento(conexao(), turnoFechado);
    TComprovanteFechamentoParcial c(imp);
    using vendor::TLinguagemTags;
    struct Caso {
        const char* modelo;
        QString operador;
        std::function<QByteArray()> bytes;
    };
    const QList<Caso> casos{
        {"EPSON", QStringLiteral("ANA </gui><b>"), [&] { return bytesNaBiblioteca(TLinguagemTags::Epson, c.textoEpson(s)); }},
        {"DARUMA", QStringLiteral("ANA <sl>9</sl></g>"),
         [&] { return bytesNaBiblioteca(TLinguagemTags::Daruma, c.textoDaruma(s)); }},
        {"ELGINI9", QStringLiteral("ANA </corte_total><e>"), [&] { return bytesDoComponente({c.textoComponente(s)}); }},
    };
    for (const Caso& caso : casos) {
        principal.modeloImpressora = QString::fromLatin1(caso.modelo);
        const auto impresso = [this, &caso](const QStringList& t) {
            imp.nomePessoa = [operador = t[0]](const QString&) { return operador; };
            return caso.bytes();
        };
        EXPECT_TRUE(saemComoEscritos(impresso, {caso.operador})) << caso.modelo;
    }
}

TEST_P(FechamentoParcial, TurnoSemLinhasImprimeZerosSemBaixasEFechaAssimMesmo) {
    abrirTurno();
    principal.modeloImpressora = QStringLiteral("EPSON");
    VendorComprovante vendor;
    ui::RoteiroAtivo roteiro;
    fechar();
    const QStringList impressos = vendor.de(QStringLiteral("ImprimeTextoTag"));
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_FALSE(impressos[0].contains(QStringLiteral("TOTAL BAIXA CONTAS")));
    EXPECT_TRUE(impressos[0].contains(QStringLiteral("\nAbertura:            0,00\n")));
    EXPECT_TRUE(impressos[0].contains(QStringLiteral("RESULTADO ---------------\nDinheiro:            0,00\n")));
    EXPECT_EQ(statusDoTurno(), QStringLiteral("F"));
    EXPECT_EQ(encerramentos, 1);
}

// The shift's row cannot be written: nothing is closed nor printed, the
// operator is told, and the program ends all the same.
TEST_P(FechamentoParcial, FalhaAoFecharOTurnoNadaFechadoNemImpressoMasOProgramaTermina) {
    inserir(TURNO);
    abrirTurno();
    conexao().executar(QStringLiteral("ALTER TABLE AbreCupom RENAME TO AbreCupomGuardado"));
    principal.modeloImpressora = QStringLiteral("EPSON");
    VendorComprovante vendor;
    ui::RoteiroAtivo roteiro;
    fechar();
    conexao().executar(QStringLiteral("ALTER TABLE AbreCupomGuardado RENAME TO AbreCupom"));
    EXPECT_TRUE(vendor.de(QStringLiteral("ImprimeTextoTag")).isEmpty());
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, FALHA);
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(statusDoTurno(), QStringLiteral("A"));
    EXPECT_EQ(encerramentos, 1);
}

// The operator declined the till opening at the login, so the shift has no
// row (another operator's shift is open on this till): the closing closes
// it all the same and prints its summary, and the next login of the
// operator starts the next shift and offers an opening.
TEST_P(FechamentoParcial, TurnoSemAberturaFechaImprimeEOProximoLoginComecaOSeguinte) {
    inserir(TURNO);
    abrirTurno(8);
    principal.modeloImpressora = QStringLiteral("EPSON");
    VendorComprovante vendor;
    ui::RoteiroAtivo roteiro;
    fechar();
    EXPECT_TRUE(roteiro.mostradas().empty()) << S(roteiro.mostradas().empty() ? QString() : roteiro.mostradas()[0].texto);
    const QStringList impressos = vendor.de(QStringLiteral("ImprimeTextoTag"));
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_TRUE(impressos[0].contains(QStringLiteral("\nAbertura:            100,00\n")));
    EXPECT_EQ(statusDoTurno(), QStringLiteral("F"));
    EXPECT_EQ(encerramentos, 1);
    const TSituacaoTurno seguinte =
        lerSituacaoTurno(conexao(), QStringLiteral("01"), QDate(2024, 3, 9), QStringLiteral("7"));
    EXPECT_EQ(seguinte.vTurno, QStringLiteral("2"));
    EXPECT_TRUE(ofereceAberturaCaixa(seguinte));
    // The other operator's shift stays open.
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select dsStatus from AbreCupom where cdPessoa = 8"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(0).asString(), QStringLiteral("A"));
}

// The closing's COMMIT whose answer is lost (PostgreSQL through the suite's
// proxy: SQLite cannot lose one): what the operator reads is what happened.
// Stored: the summary is printed and nothing is said; not stored: the
// failure message with the shift open; the server out of reach for the
// look-up: it is said that it is not known. The program ends every time.
TEST_P(FechamentoParcial, CommitSemRespostaDitoComoFoi) {
    if (conexao().motor() != db::Motor::PostgreSQL) GTEST_SKIP() << "só o PostgreSQL perde a resposta";
    using C = ProxyPostgres::Corte;
    const struct {
        const char* nome;
        C corte;
        bool foraDoAr;
        const char* status;
        bool impresso;
        QString mensagem;   // empty: none
    } casos[] = {
        {"chegou", C::DepoisDeChegar, false, "F", true, QString()},
        {"não chegou", C::AntesDeChegar, false, "A", false, FALHA},
        {"chegou, servidor fora do ar", C::DepoisDeChegar, true, "F", false,
         QStringLiteral("Não foi possível confirmar se o fechamento parcial do caixa 01 (turno 1) foi gravado: a "
                        "conexão com o banco de dados caiu antes da resposta. O resumo não foi impresso. O programa "
                        "será encerrado; no próximo acesso, se o turno 1 tiver sido fechado, o resumo é "
                        "impresso, o caixa começa o turno seguinte e oferece a abertura.")},
    };
    inserir(TURNO);
    principal.modeloImpressora = QStringLiteral("EPSON");
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        conexao().executar(QStringLiteral("delete from AbreCupom"));
        abrirTurno();
        auto proxy = proxyNaFrente(banco().stringConexao());
        ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
        auto caixa = caixaPeloProxy(banco().stringConexao(), *proxy);
        caixa->abrir();
        proxy->cortarNo("COMMIT", caso.corte);
        proxy->recusarConexoes(caso.foraDoAr);
        VendorComprovante vendor;
        ui::RoteiroAtivo roteiro;
        encerramentos = 0;
        executarFechamentoParcial(*caixa, imp, turnoFechado, passos);
        EXPECT_EQ(proxy->cortesFeitos(), 1);
        // Out of reach, nothing of the till waited for the server to finish
        // the COMMIT it got: its end is awaited here (bounded).
        EXPECT_TRUE(proxy->esperarRespostasPendentes()) << "o COMMIT cortado ficou sem resposta";
        proxy->recusarConexoes(false);
        EXPECT_EQ(statusDoTurno(), QString::fromLatin1(caso.status));
        EXPECT_EQ(vendor.de(QStringLiteral("ImprimeTextoTag")).size(), caso.impresso ? 1 : 0);
        if (caso.mensagem.isEmpty()) {
            EXPECT_TRUE(roteiro.mostradas().empty()) << S(roteiro.mostradas().empty() ? QString()
                                                                                         : roteiro.mostradas()[0].texto);
        } else {
            ASSERT_EQ(roteiro.mostradas().size(), 1u);
            EXPECT_EQ(roteiro.mostradas()[0].texto, caso.mensagem);
            EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Aviso"));
        }
        EXPECT_FALSE(impressora.Ativo());
        EXPECT_EQ(encerramentos, 1);
    }
}

// A withdrawal of 30,00 of the shift whose COMMIT answer was lost with the
// server out of reach stays in doubt in the till's folder; with the server
// back the operator closes the shift before trying it again. The closing
// settles it first: stored, its receipt is printed and the summary counts
// it; not stored, the operator is told and the shift stays open for it to be
// typed again (the summary would leave out money that left the drawer).
// PostgreSQL only (through the suite's proxy: SQLite loses no answer).
TEST_P(FechamentoParcial, SangriaSemConfirmacaoResolvidaAntesDoFechamento) {
    if (conexao().motor() != db::Motor::PostgreSQL) GTEST_SKIP() << "só o PostgreSQL perde a resposta";
    struct ComprovantesDeCaixa : IImpressaoCaixa {
        QStringList impressos;
        void impressaoSuprimSangriaAbertura(const QString& titulo, const QString&, const QString&,
                                            const QString& lancamento, Currency valor) override {
            impressos << titulo + QLatin1Char(' ') + lancamento + QLatin1Char(' ') + valor.formatar(2);
        }
    };
    const CorteDoCommit naoChegouForaDoAr{"não chegou, servidor fora do ar", ProxyPostgres::Corte::AntesDeChegar, true};
    const struct {
        const CorteDoCommit& corte;
        const char* status;      // of the shift afterwards
        const char* sangria;     // on the summary; empty: no summary
        const char* ultima;      // the end of the last message; empty: none
    } casos[] = {
        {COMMIT_CHEGOU_FORA_DO_AR, "F", "30,00", ""},
        {naoChegouForaDoAr, "A", "",
         "O caixa não foi fechado parcialmente: faça antes o lançamento de caixa que ficou pendente e feche de novo."},
    };
    principal.modeloImpressora = QStringLiteral("EPSON");
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.corte.nome);
        conexao().executar(QStringLiteral("delete from AbreCupom"));
        conexao().executar(QStringLiteral("delete from Caixa"));
        abrirTurno();
        QTemporaryDir pastaDoCaixa;
        CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
        ASSERT_TRUE(caixa.conexao);
        TRegistroDeEventos registro(*caixa.conexao);
        ComprovantesDeCaixa comprovantes;
        IImpressaoCaixa* anterior = definirImpressaoCaixa(&comprovantes);
        const auto operacoes = [&] {
            auto op = std::make_unique<TCaixaOperacoes>(*caixa.conexao, registro);
            op->codigoOperador = QStringLiteral("7");
            op->dataServidor = QStringLiteral("09/03/2024");
            op->numeroDoCaixaECF = QStringLiteral("01");
            op->vTurno = QStringLiteral("1");
            op->textoBarraDeStatus = QStringLiteral("JOANA | Cx. 01 | Turno 1 | N");
            op->pastaDoCaixa = pastaDoCaixa.path();
            return op;
        };
        ui::RoteiroAtivo roteiro;
        caixa.cortando(caso.corte, [&] {
            EXPECT_TRUE(operacoes()
                            ->salvarSupSangAberturaCaixa(CAIXA_SANGRIA, Currency::deBruto(300000), QString(),
                                                         QStringLiteral("BANCO"), SANGRIA_DINHEIRO)
                            .isEmpty());
        });
        roteiro.roteiro().mostradas.clear();
        passos.terminarOperacaoDeCaixa = [&] { return operacoes()->resolverAntesDoFechamento(); };
        VendorComprovante vendor;
        encerramentos = 0;
        executarFechamentoParcial(*caixa.conexao, imp, turnoFechado, passos);
        definirImpressaoCaixa(anterior);

        QStringList textos;
        for (const auto& m : roteiro.mostradas()) textos << m.texto;
        EXPECT_EQ(statusDoTurno(), QString::fromLatin1(caso.status)) << S(textos.join(QStringLiteral(" / ")));
        const QStringList resumo = vendor.de(QStringLiteral("ImprimeTextoTag"));
        if (*caso.sangria) {
            ASSERT_EQ(resumo.size(), 1);
            EXPECT_TRUE(resumo[0].contains(v("Sangria:", caso.sangria))) << S(resumo[0]);
            EXPECT_EQ(comprovantes.impressos.size(), 1) << S(comprovantes.impressos.join(QStringLiteral(" / ")));
            EXPECT_EQ(encerramentos, 1);
        } else {
            EXPECT_TRUE(resumo.isEmpty());
            EXPECT_TRUE(comprovantes.impressos.isEmpty());
            EXPECT_EQ(encerramentos, 0);
        }
        if (*caso.ultima) {
            ASSERT_FALSE(textos.isEmpty());
            EXPECT_EQ(textos.last(), QString::fromUtf8(caso.ultima)) << S(textos.join(QStringLiteral(" / ")));
        }
        passos.terminarOperacaoDeCaixa = {};
    }
}

TEST_P(FechamentoParcial, ImpressoraDesligadaDepoisDoCommitDizQueNaoImprimiu) {
    inserir(TURNO);
    abrirTurno();
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    quint16 portaLivre = 0;
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        portaLivre = s.serverPort();
    }
    turno.portaDaImpressora = QStringLiteral("TCP:127.0.0.1:%1").arg(portaLivre);
    ui::RoteiroAtivo roteiro;
    fechar();
    EXPECT_EQ(statusDoTurno(), QStringLiteral("F"));   // the closing stays stored
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(
        QStringLiteral("O caixa foi fechado parcialmente, mas o resumo não foi impresso. Motivo: ")))
        << S(roteiro.mostradas()[0].texto);
    EXPECT_FALSE(impressora.Ativo());
    EXPECT_EQ(encerramentos, 1);
}

TEST_P(FechamentoParcial, ModelosSemRamoNaoImprimemEOReenvioSoComCSC) {
    for (const char* modelo : {"SPOOLER", "", "ELGINVOX"}) {
        abrirTurno();
        principal.modeloImpressora = QString::fromLatin1(modelo);
        VendorComprovante vendor;
        ui::RoteiroAtivo roteiro;
        encerramentos = 0;
        fechar();
        EXPECT_TRUE(vendor.de(QStringLiteral("ImprimeTextoTag")).isEmpty()) << modelo;
        EXPECT_TRUE(roteiro.mostradas().empty()) << modelo;
        EXPECT_EQ(statusDoTurno(), QStringLiteral("F")) << modelo;
        EXPECT_EQ(encerramentos, 1) << modelo;
        db::Query q(conexao());
        q.setSQL(QStringLiteral("delete from AbreCupom"));
        q.execSQL();
    }
    EXPECT_EQ(reenvios, 0);
    turno.tokenCSC = QStringLiteral("CSC123");
    abrirTurno();
    fechar();
    EXPECT_EQ(reenvios, 1);
}

// The framework's box first; then, as for every printer that did not print
// it, the summary is said to be owed and its mark stays for the next login.
TEST_P(FechamentoParcial, DarumaDesligadaAvisaNaLegendaDoFrameworkETermina) {
    QTemporaryDir pastaDaMarca;
    passos.pastaDaMarca = pastaDaMarca.path();
    abrirTurno();
    principal.modeloImpressora = QStringLiteral("DARUMA");
    VendorComprovante vendor;
    vendor.registro.respostas[QStringLiteral("iImprimirTexto_DUAL_DarumaFramework")] = 0;
    ui::RoteiroAtivo roteiro;
    fechar();
    ASSERT_EQ(roteiro.mostradas().size(), 2u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("[0] - Impressora desligada"));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Daruma DLL Framework"));
    EXPECT_TRUE(roteiro.mostradas()[1].texto.startsWith(
        QStringLiteral("O caixa foi fechado parcialmente, mas o resumo não foi impresso. Motivo: ")))
        << S(roteiro.mostradas()[1].texto);
    EXPECT_TRUE(QFile::exists(arquivoFechamentoPorImprimir(pastaDaMarca.path())));
    EXPECT_EQ(statusDoTurno(), QStringLiteral("F"));
    EXPECT_EQ(encerramentos, 1);
}

// Rows of four places (another program's) at half a cent, on both signs:
// each printed figure is its rows' exact sum rounded once to the cent, halves
// away from zero, on both engines; a result line is the exact sum of its
// figures rounded once (as «Meios de pagamento» rounds its total).
TEST_P(FechamentoParcial, EmpatesDasLinhasNoResumoSaoOsDasSomasExatas) {
    const struct {
        const char* caso;
        QList<LinhaCaixa> linhas;
        QList<std::tuple<const char*, const char*, const char*>> esperadas;   // section, label, figure
    } casos[] = {
        {"venda em dinheiro 10,005", {{"Venda de Produtos", "C", "Dinheiro", 10.005}}, {{"TOTAL DAS VENDAS", "Dinheiro:", "10,01"}, {"RESULTADO", "Dinheiro:", "10,01"}}},
        {"venda em dinheiro -10,005", {{"Venda de Produtos", "C", "Dinheiro", -10.005}}, {{"TOTAL DAS VENDAS", "Dinheiro:", "-10,01"}, {"RESULTADO", "Dinheiro:", "-10,01"}}},
        {"cartão 0,0025 duas vezes",
         {{"Venda de Produtos", "C", "Cartão", 0.0025}, {"Venda de Produtos", "C", "Cartão", 0.0025}},
         {{"TOTAL DAS VENDAS", "Cartao:", "0,01"}, {"RESULTADO", "Cartao:", "0,01"}}},
        {"cartão 0,0025 e -0,0075",
         {{"Venda de Produtos", "C", "Cartão", 0.0025}, {"Venda de Produtos", "C", "Cartão", -0.0075}},
         {{"TOTAL DAS VENDAS", "Cartao:", "-0,01"}, {"RESULTADO", "Cartao:", "-0,01"}}},
        {"cheques 1,125 a vista e 2,0 a prazo; sangria em cheque 0,12",
         {{"Venda de Produtos", "C", "Ch a Vista", 1.125}, {"Venda de Produtos", "C", "Ch a Prazo", 2.0},
          {"Sangria", "D", "Cheque", 0.12}},
         {{"TOTAL DAS VENDAS", "Cheque:", "3,13"}, {"RESULTADO", "Cheque:", "3,01"}}},
        {"abertura 0,005, suprimento 0,005, sangria 0,015, venda 1,005",
         {{"Abertura", "C", "Dinheiro", 0.005}, {"Suprimento", "C", "Dinheiro", 0.005},
          {"Sangria", "D", "Dinheiro", 0.015}, {"Venda de Produtos", "C", "Dinheiro", 1.005}},
         {{"", "Abertura:", "0,01"}, {"", "Suprimento:", "0,01"}, {"", "Sangria:", "0,02"}, {"TOTAL DAS VENDAS", "Dinheiro:", "1,01"},
          {"RESULTADO", "Dinheiro:", "1,00"}}},
        {"baixa em cartão 2,345 e venda 0,0049",
         {{"Recebimento de Contas", "C", "Cartão", 2.345}, {"Venda de Produtos", "C", "Cartão", 0.0049}},
         {{"TOTAL DAS VENDAS", "Cartao:", "0,00"}, {"TOTAL BAIXA", "Cartao:", "2,35"}, {"RESULTADO", "Cartao:", "2,35"}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        db::Query q(conexao());
        q.setSQL(QStringLiteral("delete from Caixa"));
        q.execSQL();
        inserir(c.linhas);
        const TSomasFechamento s = lerSomasFechamento(conexao(), turnoFechado);
        TComprovanteFechamentoParcial comprovante(imp);
        const QStringList corpo = comprovante.linhasCorpo(s, false);
        for (const auto& [secao, rotulo, figura] : c.esperadas) {
            // The label's line after its section's title ("" for the lines before the sales).
            qsizetype i = 0;
            if (*secao)
                while (i < corpo.size() && !corpo.at(i).startsWith(QLatin1String(secao))) ++i;
            while (i < corpo.size() && !corpo.at(i).startsWith(QLatin1String(rotulo))) ++i;
            ASSERT_LT(i, corpo.size()) << secao << " " << rotulo;
            EXPECT_EQ(corpo.at(i).mid(21).toStdString(), figura) << secao << " " << corpo.at(i).toStdString();
        }
    }
}

INSTANCIAR_EM_CADA_BANCO(FechamentoParcial);

}  // namespace

} // namespace arquivo_FechamentoParcialTest
