#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "core/PassosDepoisDoCommit.h"
#include "payment/CaixaOperacoes.h"
#include "platform/db/OperacaoUnica.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/FilhoParaMatar.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTime>

#include <functional>
#include <mutex>
#include <thread>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CaixaOperacoesTest {

// Texts in the failure messages as text.

namespace {

const QString FALHA_ABERTURA = QStringLiteral(
    "Não foi possível salvar a abertua de caixa, lance um suprimento no mesmo valor para que o caixa fique correto!");
const QString FALHA_LANCAMENTO = QStringLiteral("Não foi possível salvar esse lançamento, tente novamente!");
const QString CONFIRMADO = QStringLiteral("Lançamento confirmado com sucesso!");

// The receipts the operations print.
class ImpressaoDeTeste : public IImpressaoCaixa {
public:
    struct Comprovante {
        QString titulo, rotulo, justificativa, lancamento;
        Currency valor;
    };
    void impressaoSuprimSangriaAbertura(const QString& titulo, const QString& rotulo, const QString& justificativa,
                                        const QString& lancamento, Currency valor) override {
        if (!falha.isEmpty()) throw Excecao(falha);
        impressos.push_back({titulo, rotulo, justificativa, lancamento, valor});
        if (depois) depois();
    }
    std::vector<Comprovante> impressos;
    QString falha;
    std::function<void()> depois;   // after it printed
};

// One text per row, the columns joined by "|", each read as its kind says:
// t text, i integer, m money (four decimals), d date.
QStringList linhas(db::Conexao& c, const QString& sql, const char* tipos) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    QStringList r;
    for (; !q.eof(); q.next()) {
        QStringList colunas;
        for (int i = 0; tipos[i]; ++i) {
            const db::Campo campo = q.campo(i);
            switch (tipos[i]) {
            case 'i': colunas << QString::number(campo.asInteger()); break;
            case 'm': colunas << campo.asCurrency().formatar(4); break;
            case 'd': colunas << campo.asDate().toString(QStringLiteral("dd/MM/yyyy")); break;
            default: colunas << campo.asString(); break;
            }
        }
        r << colunas.join(QLatin1Char('|'));
    }
    return r;
}

class CaixaOperacoesEmBanco : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        registro = std::make_unique<TRegistroDeEventos>(conexao());
        anterior = definirImpressaoCaixa(&impressora);
    }
    void TearDown() override {
        definirImpressaoCaixa(anterior);
        registro.reset();
        TesteEmBanco::TearDown();
    }

    // Operator 17 on till 03, shift 2, business day 10/05/2024.
    TCaixaOperacoes operacao() {
        TCaixaOperacoes op(conexao(), *registro);
        op.codigoOperador = QStringLiteral("17");
        op.dataServidor = QStringLiteral("10/05/2024");
        op.numeroDoCaixaECF = QStringLiteral("03");
        op.vTurno = QStringLiteral("2");
        op.textoBarraDeStatus = QStringLiteral("MARIA | Cx. 03 | Turno 2 | N");
        // The till's folder, its own (the write's file sits there while it runs).
        op.pastaDoCaixa = pastaDoCaixa.path();
        return op;
    }

    QStringList lancamentos() {
        return linhas(conexao(),
                      QStringLiteral("select dsLancamento, cdPessoa, dsStatus, cdTipo, dtEmissao, nrParcelas, vlValor, "
                                     "dsUf, vlDesconto, vlAcrescimo, dsOBS from Lancto order by dtDataHora, dsLancamento"),
                      "tititimtmmt");
    }
    QStringList movimentos() {
        return linhas(conexao(),
                      QStringLiteral("select cdPessoa, dtData, dsHistorico, vlValor, dsFlag, dsTipo from MovCaixa"),
                      "idtmtt");
    }
    QStringList aberturas() {
        return linhas(conexao(), QStringLiteral("select cd_Caixa, dtCaixa, dsStatus, cdPessoa, cdTurno from AbreCupom"),
                      "idtii");
    }
    QStringList caixas() {
        return linhas(conexao(),
                      QStringLiteral("select dsLancamento, cdPessoa, cdPessoa_1, dsStatus, dtData, vlValor, dsDeb_Cred, "
                                     "dsExtenso, dsCaixa, dsFlag, cdTurno, cd_Caixa from Caixa order by dsLancamento"),
                      "tiitdmttttii");
    }
    QStringList eventos() {
        return linhas(conexao(),
                      QStringLiteral("select dtEvento, dsEvento, dsLancamento, dsDocumento, vlValor, cdUsuario, cdOpcao "
                                     "from LogEventos order by cdLogEvento"),
                      "dtttmit");
    }
    int contador() {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select nrPedidos from Sequencial"));
        q.open();
        return q.campo(0).isNull() ? -1 : q.campo(0).asInteger();
    }
    QStringList textosMostrados() const {
        QStringList t;
        for (const auto& m : roteiro.mostradas()) t << m.texto;
        return t;
    }

    QTemporaryDir pastaDoCaixa;
    ui::RoteiroAtivo roteiro;
    ImpressaoDeTeste impressora;
    IImpressaoCaixa* anterior = nullptr;
    std::unique_ptr<TRegistroDeEventos> registro;
};

} // namespace

TEST_P(CaixaOperacoesEmBanco, AberturaGravaLancamentoMovimentoTurnoECaixaMesmoSemValor) {
    auto op = operacao();
    // Nothing in the till, or a negative amount taken as nothing: both stored.
    EXPECT_EQ(op.salvarSupSangAberturaCaixa(CAIXA_ABERTURA, Currency(), QString(), QString(), 0), QStringLiteral("1"));
    EXPECT_EQ(op.salvarSupSangAberturaCaixa(CAIXA_ABERTURA, Currency::deBruto(-100000), QString(), QString(), 0),
              QStringLiteral("2"));

    EXPECT_EQ(lancamentos(), (QStringList{QStringLiteral("1|17|N|13|10/05/2024|1|0,0000|SE|0,0000|0,0000|"),
                                          QStringLiteral("2|17|N|13|10/05/2024|1|0,0000|SE|0,0000|0,0000|")}));
    EXPECT_EQ(movimentos(), (QStringList{QStringLiteral("17|10/05/2024|Abertura KELV100|0,0000|Dinheiro|D"),
                                         QStringLiteral("17|10/05/2024|Abertura KELV100|0,0000|Dinheiro|D")}));
    EXPECT_EQ(aberturas(),
              (QStringList{QStringLiteral("3|10/05/2024|A|17|2"), QStringLiteral("3|10/05/2024|A|17|2")}));
    EXPECT_EQ(caixas(), (QStringList{QStringLiteral("1|17|17|N|10/05/2024|0,0000|C|Dinheiro|Abertura|F|2|3"),
                                     QStringLiteral("2|17|17|N|10/05/2024|0,0000|C|Dinheiro|Abertura|F|2|3")}));
    // The till row is stamped with the server's clock.
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dtEfetiva from Caixa where dsLancamento = '1'"), "d"),
              QStringList{QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))});
    EXPECT_EQ(contador(), 2);

    // An opening confirms nothing and prints nothing here.
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_TRUE(impressora.impressos.empty());
    EXPECT_EQ(eventos(), (QStringList{QStringLiteral("10/05/2024|Abertura Emissor MARIA |||0,0000|17|8"),
                                      QStringLiteral("10/05/2024|Abertura Emissor MARIA |||0,0000|17|8")}));
    const QStringList horas = linhas(conexao(), QStringLiteral("select hrEvento from LogEventos"), "t");
    ASSERT_EQ(horas.size(), 2);
    EXPECT_TRUE(QTime::fromString(horas[0], QStringLiteral("HH:mm:ss")).isValid()) << horas[0].toStdString();
}

TEST_P(CaixaOperacoesEmBanco, SuprimentoOuSangriaSemValorNaoGravaNada) {
    int perguntas = 0;
    roteiro.roteiro().responderTexto = [&](const QString&, const QString&, QString&) {
        ++perguntas;
        return true;
    };
    auto op = operacao();
    for (int tipo : {CAIXA_SUPRIMENTO, CAIXA_SANGRIA})
        for (qint64 bruto : {qint64(0), qint64(-1), qint64(-250000)})
            EXPECT_EQ(op.salvarSupSangAberturaCaixa(tipo, Currency::deBruto(bruto), QString(), QStringLiteral("x"),
                                                    SANGRIA_DINHEIRO),
                      QString())
                << tipo << " " << bruto;

    EXPECT_EQ(perguntas, 0);
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_TRUE(impressora.impressos.empty());
    EXPECT_TRUE(lancamentos().isEmpty());
    EXPECT_TRUE(movimentos().isEmpty());
    EXPECT_TRUE(caixas().isEmpty());
    EXPECT_TRUE(eventos().isEmpty());
    EXPECT_EQ(contador(), 0);
}

TEST_P(CaixaOperacoesEmBanco, SuprimentoPedeMotivoImprimeEAssinaLogComSupervisor) {
    QString titulo, rotulo, sugerido;
    roteiro.roteiro().responderTexto = [&](const QString& t, const QString& r, QString& valor) {
        titulo = t;
        rotulo = r;
        sugerido = valor;
        valor = QStringLiteral("Troco para moedas");
        return true;
    };
    auto op = operacao();
    op.vTurno = QStringLiteral("0");
    const Currency valor = Currency::deBruto(1502575);  // 150,2575

    EXPECT_EQ(op.salvarSupSangAberturaCaixa(CAIXA_SUPRIMENTO, valor, QStringLiteral("42"), QString(), 0),
              QStringLiteral("1"));

    EXPECT_EQ(titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(rotulo, QStringLiteral("Digite o motivo para este suprimento: "));
    EXPECT_EQ(sugerido, QStringLiteral("Passar Troco"));
    EXPECT_EQ(lancamentos(),
              QStringList{QStringLiteral("1|17|N|13|10/05/2024|1|150,2575|SE|0,0000|0,0000|Troco para moedas")});
    EXPECT_EQ(movimentos(), QStringList{QStringLiteral("17|10/05/2024|Suprimento KELB100|150,2575|Dinheiro|D")});
    EXPECT_TRUE(aberturas().isEmpty());
    // The rows carry the operator; shift "0" is stored as it is.
    EXPECT_EQ(caixas(), QStringList{QStringLiteral("1|17|17|N|10/05/2024|150,2575|C|Dinheiro|Suprimento|F|0|3")});

    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, CONFIRMADO);
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Informacao);

    ASSERT_EQ(impressora.impressos.size(), 1u);
    const auto& c = impressora.impressos[0];
    EXPECT_EQ(c.titulo, QStringLiteral("SUPRIMENTO DE CAIXA Turno: 1"));
    EXPECT_EQ(c.rotulo, QStringLiteral("Valor"));
    EXPECT_EQ(c.justificativa, QStringLiteral("Troco para moedas"));
    EXPECT_EQ(c.lancamento, QStringLiteral("1"));
    EXPECT_EQ(c.valor, Currency::deBruto(1502575));

    // The supervisor who released it signs the log entry.
    EXPECT_EQ(eventos(), QStringList{QStringLiteral("10/05/2024|Suprimento KELV100 MARIA |||150,2575|42|8")});
}

TEST_P(CaixaOperacoesEmBanco, SuprimentoComPerguntaCanceladaUsaPassarTroco) {
    roteiro.roteiro().responderTexto = [](const QString&, const QString&, QString& valor) {
        valor = QStringLiteral("digitado e cancelado");
        return false;
    };
    auto op = operacao();
    EXPECT_EQ(op.salvarSupSangAberturaCaixa(CAIXA_SUPRIMENTO, Currency::deBruto(100000), QString(), QString(), 0),
              QStringLiteral("1"));
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsOBS from Lancto"), "t"), QStringList{QStringLiteral("Passar Troco")});
    ASSERT_EQ(impressora.impressos.size(), 1u);
    EXPECT_EQ(impressora.impressos[0].justificativa, QStringLiteral("Passar Troco"));
    EXPECT_EQ(impressora.impressos[0].titulo, QStringLiteral("SUPRIMENTO DE CAIXA Turno: 2"));
    // Without a supervisor the operator signs.
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select cdUsuario from LogEventos"), "i"), QStringList{QStringLiteral("17")});
}

TEST_P(CaixaOperacoesEmBanco, SangriaPorEspecie) {
    struct Caso {
        int tipoSangria;
        QString especie, titulo, evento;
    } casos[] = {
        {SANGRIA_CHEQUE, QStringLiteral("Cheque"), QStringLiteral("SANGRIA DE CAIXA EM CHEQUE Turno: 2"),
         QStringLiteral("Sangria KELV100 em CHEQUE MARIA ")},
        {SANGRIA_DINHEIRO, QStringLiteral("Dinheiro"), QStringLiteral("SANGRIA DE CAIXA EM DINHEIRO Turno: 2"),
         QStringLiteral("Sangria KELV100 em DINHEIRO MARIA ")},
        {7, QString(), QStringLiteral("SANGRIA DE CAIXA EM  Turno: 2"), QStringLiteral("Sangria KELV100 em  MARIA ")},
    };
    auto op = operacao();
    int n = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tipoSangria);
        ++n;
        impressora.impressos.clear();
        const QString numero = QString::number(n);
        EXPECT_EQ(op.salvarSupSangAberturaCaixa(CAIXA_SANGRIA, Currency::deBruto(505000), QString(),
                                                QStringLiteral("Pagamento ao fornecedor"), caso.tipoSangria),
                  numero);
        EXPECT_EQ(linhas(conexao(),
                         QStringLiteral("select dsExtenso, dsDeb_Cred, dsCaixa, vlValor from Caixa where dsLancamento = '") +
                             numero + QStringLiteral("'"),
                         "tttm"),
                  QStringList{caso.especie + QStringLiteral("|D|Sangria|50,5000")});
        EXPECT_EQ(linhas(conexao(),
                         QStringLiteral("select dsOBS from Lancto where dsLancamento = '") + numero + QStringLiteral("'"),
                         "t"),
                  QStringList{QStringLiteral("Pagamento ao fornecedor")});
        ASSERT_EQ(impressora.impressos.size(), 1u);
        EXPECT_EQ(impressora.impressos[0].titulo, caso.titulo);
        EXPECT_EQ(impressora.impressos[0].justificativa, QStringLiteral("Pagamento ao fornecedor"));
        EXPECT_EQ(impressora.impressos[0].lancamento, numero);
        EXPECT_EQ(eventos().last(), QStringLiteral("10/05/2024|") + caso.evento + QStringLiteral("|||50,5000|17|8"));
    }
    EXPECT_EQ(movimentos(), QStringList(3, QStringLiteral("17|10/05/2024|Sangria KELV100|50,5000|Dinheiro|C")));
    EXPECT_EQ(textosMostrados(), QStringList(3, CONFIRMADO));
}

TEST_P(CaixaOperacoesEmBanco, NumeroVemDoContadorSemZerosAEsquerda) {
    conexao().executar(QStringLiteral("update Sequencial set nrPedidos = 41"));
    auto op = operacao();
    EXPECT_EQ(op.salvarSupSangAberturaCaixa(CAIXA_ABERTURA, Currency(), QString(), QString(), 0), QStringLiteral("42"));
    EXPECT_EQ(op.salvarSupSangAberturaCaixa(CAIXA_SANGRIA, Currency::deBruto(10000), QString(), QStringLiteral("j"),
                                            SANGRIA_DINHEIRO),
              QStringLiteral("43"));
    EXPECT_EQ(contador(), 43);

    // A counter never used starts at 1 and is moved on.
    conexao().executar(QStringLiteral("update Sequencial set nrPedidos = null"));
    EXPECT_EQ(op.salvarSupSangAberturaCaixa(CAIXA_ABERTURA, Currency(), QString(), QString(), 0), QStringLiteral("1"));
    EXPECT_EQ(contador(), 1);
    EXPECT_EQ(op.salvarSupSangAberturaCaixa(CAIXA_ABERTURA, Currency(), QString(), QString(), 0), QStringLiteral("2"));
}

// Without the counter row no number can be taken: nothing is stored (rather
// than every operation receiving number 1).
TEST_P(CaixaOperacoesEmBanco, SemLinhaDoContadorNadaEGravado) {
    conexao().executar(QStringLiteral("delete from Sequencial"));
    auto op = operacao();
    EXPECT_EQ(op.salvarSupSangAberturaCaixa(CAIXA_ABERTURA, Currency(), QString(), QString(), 0), QString());
    EXPECT_EQ(textosMostrados(), QStringList{FALHA_ABERTURA});
    EXPECT_TRUE(lancamentos().isEmpty());
    EXPECT_TRUE(caixas().isEmpty());
    EXPECT_TRUE(aberturas().isEmpty());
    EXPECT_TRUE(eventos().isEmpty());
}

// The till's folder that cannot take the write's file (a full disk, a
// read-only share; here a folder under a regular file): nothing is stored,
// and the operator reads why, not only that it failed: trying again or
// launching a supply fails the same way until the folder takes files.
TEST_P(CaixaOperacoesEmBanco, PastaDoCaixaQueNaoGravaDizPorQue) {
    QFile arquivoComum(pastaDoCaixa.filePath(QStringLiteral("comum")));
    ASSERT_TRUE(arquivoComum.open(QIODevice::WriteOnly));
    arquivoComum.close();
    const struct {
        int tipo;
        QString mensagem;
    } casos[] = {{CAIXA_ABERTURA, FALHA_ABERTURA}, {CAIXA_SUPRIMENTO, FALHA_LANCAMENTO}, {CAIXA_SANGRIA, FALHA_LANCAMENTO}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tipo);
        roteiro.roteiro().mostradas.clear();
        auto op = operacao();
        op.pastaDoCaixa = arquivoComum.fileName() + QStringLiteral("/caixa");
        EXPECT_EQ(op.salvarSupSangAberturaCaixa(caso.tipo, Currency::deBruto(123400), QStringLiteral("9"),
                                                QStringLiteral("j"), SANGRIA_DINHEIRO),
                  QString());
        EXPECT_EQ(textosMostrados(),
                  QStringList{caso.mensagem + QStringLiteral("\rMotivo: Não foi possível gravar o arquivo "
                                                             "CaixaEmDuvida.txt na pasta do caixa; nada foi gravado.")});
        EXPECT_TRUE(lancamentos().isEmpty());
        EXPECT_TRUE(caixas().isEmpty());
        EXPECT_TRUE(aberturas().isEmpty());
        EXPECT_EQ(contador(), 0);
        EXPECT_TRUE(impressora.impressos.empty());
    }
}

TEST_P(CaixaOperacoesEmBanco, FalhaAntesDoCommitDesfazTudoENaoConsomeNumero) {
    struct Caso {
        const char* nome;
        int tipo;
        std::function<void(TCaixaOperacoes&)> estragar;
        QString mensagem;
    } casos[] = {
        // The launch number is already taken by a row of the same operator.
        {"lancamento repetido", CAIXA_ABERTURA,
         [this](TCaixaOperacoes&) {
             conexao().executar(QStringLiteral(
                 "insert into Lancto (dsLancamento, cdPessoa, dsStatus, dsOBS) values ('1', 17, 'N', 'anterior')"));
         },
         FALHA_ABERTURA},
        // The last statement fails: everything before it goes back.
        {"tabela Caixa ausente", CAIXA_SANGRIA,
         [this](TCaixaOperacoes&) { conexao().executar(QStringLiteral("drop table Caixa")); }, FALHA_LANCAMENTO},
        {"data do servidor ilegível", CAIXA_SUPRIMENTO,
         [](TCaixaOperacoes& op) { op.dataServidor = QStringLiteral("2024-05-10"); }, FALHA_LANCAMENTO},
        {"operador que não é número", CAIXA_ABERTURA,
         [](TCaixaOperacoes& op) { op.codigoOperador = QStringLiteral("ABC"); }, FALHA_ABERTURA},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        registro = std::make_unique<TRegistroDeEventos>(conexao());
        roteiro.roteiro().mostradas.clear();
        impressora.impressos.clear();
        auto op = operacao();
        caso.estragar(op);
        const QStringList lancamentosAntes = lancamentos();

        EXPECT_EQ(op.salvarSupSangAberturaCaixa(caso.tipo, Currency::deBruto(123400), QStringLiteral("9"),
                                                QStringLiteral("j"), SANGRIA_CHEQUE),
                  QString());

        EXPECT_FALSE(conexao().emTransacao());
        EXPECT_EQ(lancamentos(), lancamentosAntes);
        EXPECT_TRUE(movimentos().isEmpty());
        EXPECT_TRUE(aberturas().isEmpty());
        EXPECT_TRUE(eventos().isEmpty());
        EXPECT_EQ(contador(), 0);
        EXPECT_TRUE(impressora.impressos.empty());
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(roteiro.mostradas()[0].texto, caso.mensagem);
        EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Atenção"));
        EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Aviso);
    }

    // The connection is usable again and the number was not consumed.
    auto op = operacao();
    EXPECT_EQ(op.salvarSupSangAberturaCaixa(CAIXA_ABERTURA, Currency(), QString(), QString(), 0), QStringLiteral("1"));
}

TEST_P(CaixaOperacoesEmBanco, FalhaDoComprovanteOuDoLogDepoisDoCommitMantemOLancamento) {
    auto op = operacao();

    // No receipt printing installed yet: the operator is told, the launch stays.
    definirImpressaoCaixa(nullptr);
    EXPECT_EQ(op.salvarSupSangAberturaCaixa(CAIXA_SANGRIA, Currency::deBruto(200000), QString(), QStringLiteral("j"),
                                            SANGRIA_DINHEIRO),
              QStringLiteral("1"));
    EXPECT_EQ(textosMostrados(),
              (QStringList{CONFIRMADO, QStringLiteral("O lançamento 1 foi salvo, mas o comprovante não foi impresso.\r"
                                                      "Motivo: Impressão do comprovante de caixa não disponível nesta versão.")}));

    // A printer that fails.
    definirImpressaoCaixa(&impressora);
    impressora.falha = QStringLiteral("Impressora sem papel.");
    roteiro.roteiro().mostradas.clear();
    EXPECT_EQ(op.salvarSupSangAberturaCaixa(CAIXA_SANGRIA, Currency::deBruto(200000), QString(), QStringLiteral("j"),
                                            SANGRIA_DINHEIRO),
              QStringLiteral("2"));
    EXPECT_EQ(textosMostrados(),
              (QStringList{CONFIRMADO,
                           QStringLiteral("O lançamento 2 foi salvo, mas o comprovante não foi impresso.\rMotivo: Impressora sem papel.")}));
    // The log entry was still written.
    EXPECT_EQ(eventos().size(), 2);

    // An authoriser's code that is not a number: the log entry fails, the launch stays.
    impressora.falha.clear();
    roteiro.roteiro().mostradas.clear();
    EXPECT_EQ(op.salvarSupSangAberturaCaixa(CAIXA_SANGRIA, Currency::deBruto(200000), QStringLiteral("X9"),
                                            QStringLiteral("j"), SANGRIA_DINHEIRO),
              QStringLiteral("3"));
    ASSERT_EQ(roteiro.mostradas().size(), 2u);
    EXPECT_TRUE(roteiro.mostradas()[1].texto.startsWith(
        QStringLiteral("O lançamento 3 foi salvo, mas não foi registrado no log de eventos.\rMotivo: ")))
        << roteiro.mostradas()[1].texto.toStdString();
    EXPECT_EQ(eventos().size(), 2);

    // A log table that cannot be written: the entry is dropped silently.
    conexao().executar(QStringLiteral("drop table LogEventos"));
    roteiro.roteiro().mostradas.clear();
    EXPECT_EQ(op.salvarSupSangAberturaCaixa(CAIXA_ABERTURA, Currency(), QString(), QString(), 0), QStringLiteral("4"));
    EXPECT_TRUE(roteiro.mostradas().empty());

    EXPECT_EQ(caixas().size(), 4);
    EXPECT_EQ(contador(), 4);
}

// A stop of the program between a withdrawal's COMMIT and each step after
// it (before the receipt, after it was printed, before the log entry), then
// the shift's start: what was not done is done then, the receipt printed
// once, the log entry written once with the operation's conclusion, the
// operator told once; a start after that does nothing. The stop is an
// exception no handler catches. (Before, a stop there lost the receipt and
// the log entry, and the operation was never concluded.)
TEST_P(CaixaOperacoesEmBanco, ParadaEntreOsPassosDepoisDoCommitRetomadaUmaVez) {
    struct ParadaSimulada {};
    const struct {
        const char* nome;
        const char* passo;   // the hook before it; "impresso": after the receipt printed
    } casos[] = {{"antes do comprovante", "comprovante"},
                 {"depois do comprovante impresso", "impresso"},
                 {"antes do registro", "registro"}};
    const auto contar = [this](const QString& sql) {
        db::Query q(conexao());
        q.setSQL(sql);
        q.open();
        return q.campo(0).asInteger();
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir pasta;
        const QString arquivo = QDir(pasta.path()).filePath(TCaixaOperacoes::nomeArquivoEmDuvida());
        const QString passo = QString::fromLatin1(caso.passo);
        auto op = operacao();
        op.pastaDoCaixa = pasta.path();
        op.antesDoPasso = [&](const QString& p) {
            if (p == passo) throw ParadaSimulada{};
        };
        impressora.depois = [&] {
            if (passo == QLatin1String("impresso")) throw ParadaSimulada{};
        };
        const std::size_t impressosAntes = impressora.impressos.size();
        const int eventosAntes = contar(QStringLiteral("select count(*) from LogEventos where cdOpcao = '8'"));
        const int sangriasAntes = contar(QStringLiteral("select count(*) from Caixa where dsCaixa = 'Sangria'"));
        EXPECT_THROW(op.salvarSupSangAberturaCaixa(CAIXA_SANGRIA, Currency::deBruto(300000), QString(),
                                                   QStringLiteral("TROCO"), SANGRIA_DINHEIRO),
                     ParadaSimulada);
        impressora.depois = nullptr;
        ASSERT_TRUE(QFile::exists(arquivo));
        const QString numero = QString::number(contador());

        // The shift starts again.
        roteiro.roteiro().mostradas.clear();
        auto inicio = operacao();
        inicio.pastaDoCaixa = pasta.path();
        EXPECT_EQ(inicio.resolverEscritaPendente(), numero);
        ASSERT_EQ(textosMostrados().size(), 1) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(textosMostrados()[0].startsWith(QStringLiteral("A sangria de R$ 30,00 (lançamento ") + numero +
                                                     QStringLiteral(") foi gravada, mas o programa parou antes de "
                                                                    "terminar o que vem depois; feito agora: ")))
            << textosMostrados()[0].toStdString();
        EXPECT_EQ(contar(QStringLiteral("select count(*) from Caixa where dsCaixa = 'Sangria'")), sangriasAntes + 1);
        EXPECT_EQ(impressora.impressos.size(), impressosAntes + 1);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from LogEventos where cdOpcao = '8'")), eventosAntes + 1);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from OperacaoCaixa where dsTipo = 'SANGRIA' and "
                                        "dtConcluida is null")),
                  0);
        EXPECT_FALSE(QFile::exists(arquivo));

        // And again: nothing left, nothing said.
        roteiro.roteiro().mostradas.clear();
        auto outro = operacao();
        outro.pastaDoCaixa = pasta.path();
        EXPECT_TRUE(outro.resolverEscritaPendente().isEmpty());
        EXPECT_TRUE(textosMostrados().isEmpty());
        EXPECT_EQ(impressora.impressos.size(), impressosAntes + 1);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from LogEventos where cdOpcao = '8'")), eventosAntes + 1);
    }
    EXPECT_EQ(contar(QStringLiteral("select count(*) from OperacaoCaixa where dtConcluida is not null")), 3);
}

// Two tills store at once on their own connections: every number is used
// once, and the counter ends at the number of operations.
TEST_P(CaixaOperacoesEmBanco, DoisCaixasAoMesmoTempoNuncaRepetemNumero) {
    const int porCaixa = 20;
    const QString sc = banco().stringConexao();
    std::mutex m;
    QStringList numeros, erros;
    auto caixa = [&](int k) {
        try {
            db::Conexao c(QStringLiteral("Caixa%1").arg(k));
            c.definirStringConexao(sc);
            c.abrir();
            TRegistroDeEventos registroDoCaixa(c);
            TCaixaOperacoes op(c, registroDoCaixa);
            op.codigoOperador = QString::number(10 + k);
            op.dataServidor = QStringLiteral("10/05/2024");
            op.numeroDoCaixaECF = QString::number(k);
            op.vTurno = QStringLiteral("1");
            op.textoBarraDeStatus = QStringLiteral("CAIXA%1 | Cx. 0%1").arg(k);
            // Each till in its own folder, as two tills are.
            QTemporaryDir pasta;
            op.pastaDoCaixa = pasta.path();
            for (int i = 0; i < porCaixa; ++i) {
                const QString n = op.salvarSupSangAberturaCaixa(CAIXA_ABERTURA, Currency::deBruto(i * 10000),
                                                                QString(), QString(), 0);
                std::lock_guard g(m);
                numeros << n;
            }
        } catch (const std::exception& e) {
            std::lock_guard g(m);
            erros << mensagemDe(e);
        }
    };
    std::thread a(caixa, 1), b(caixa, 2);
    a.join();
    b.join();

    ASSERT_TRUE(erros.isEmpty()) << erros.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(roteiro.mostradas().empty());
    ASSERT_EQ(numeros.size(), 2 * porCaixa);
    QSet<int> distintos;
    for (const QString& n : numeros) distintos.insert(n.toInt());
    EXPECT_EQ(distintos.size(), 2 * porCaixa);
    EXPECT_EQ(*std::min_element(distintos.begin(), distintos.end()), 1);
    EXPECT_EQ(*std::max_element(distintos.begin(), distintos.end()), 2 * porCaixa);
    EXPECT_EQ(contador(), 2 * porCaixa);
    EXPECT_EQ(caixas().size(), 2 * porCaixa);
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select count(distinct dsLancamento) from Lancto"), "i"),
              QStringList{QString::number(2 * porCaixa)});
}

namespace {

// The receipts of a process that may be killed: one line each in a file.
class ImpressaoEmArquivo : public IImpressaoCaixa {
public:
    QString arquivo;
    std::function<void(const QString&)> ponto = [](const QString&) {};
    void impressaoSuprimSangriaAbertura(const QString& titulo, const QString&, const QString&,
                                        const QString& lancamento, Currency) override {
        ponto(QStringLiteral("impressao"));
        QFile f(arquivo);
        if (f.open(QIODevice::Append)) f.write((titulo + QLatin1Char(' ') + lancamento).toUtf8() + '\n');
        f.close();
        ponto(QStringLiteral("depois:comprovante"));
    }
    int impressos() const {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? static_cast<int>(f.readAll().count('\n')) : 0;
    }
};

const char* const FILHO_CAIXA_BANCO = "KELV_TESTE_CAIXA_BANCO";
const char* const FILHO_CAIXA_PASTA = "KELV_TESTE_CAIXA_PASTA";
const char* const FILHO_CAIXA_PONTO = "KELV_TESTE_CAIXA_PONTO";
const QByteArray SINAL_CAIXA_PAROU("KELV_CAIXA_PAROU_EM ");

} // namespace

// The child of the test below (this program run again): a withdrawal of
// 30,00 on till 03; at the moment named in its environment it says so and
// waits to be killed. Without that environment it is skipped.
TEST(CaixaOperacoesFilho, SangriaAteOPontoEEsperaSerMorta) {
    const QString banco = qEnvironmentVariable(FILHO_CAIXA_BANCO);
    if (banco.isEmpty()) GTEST_SKIP() << "só como processo filho";
    const QString ponto = qEnvironmentVariable(FILHO_CAIXA_PONTO);
    const QString pasta = qEnvironmentVariable(FILHO_CAIXA_PASTA);
    db::Conexao c(QStringLiteral("Filho"));
    c.definirStringConexao(banco);
    c.abrir();
    ui::RoteiroAtivo roteiro;
    const auto parar = [&](const QString& aqui) {
        if (aqui == ponto) esperarSerMorto(SINAL_CAIXA_PAROU, aqui);
    };
    ImpressaoEmArquivo impressora;
    impressora.arquivo = QDir(pasta).filePath(QStringLiteral("impressos.txt"));
    impressora.ponto = parar;
    definirImpressaoCaixa(&impressora);
    TRegistroDeEventos registro(c);
    TCaixaOperacoes op(c, registro);
    op.codigoOperador = QStringLiteral("17");
    op.dataServidor = QStringLiteral("10/05/2024");
    op.numeroDoCaixaECF = QStringLiteral("03");
    op.vTurno = QStringLiteral("2");
    op.textoBarraDeStatus = QStringLiteral("MARIA | Cx. 03 | Turno 2 | N");
    op.pastaDoCaixa = pasta;
    op.antesDoPasso = [&](const QString& p) { parar(p == QLatin1String("confirmacao") ? p : QStringLiteral("antes:") + p); };
    op.salvarSupSangAberturaCaixa(CAIXA_SANGRIA, Currency::deBruto(300000), QString(), QStringLiteral("TROCO"),
                                  SANGRIA_DINHEIRO);
    ADD_FAILURE() << "a sangria terminou sem chegar a " << ponto.toStdString();
}

// The program killed (SIGKILL) between a withdrawal's COMMIT and each step
// after it, then the shift's start on the same folder: the withdrawal stored
// once, its receipt printed at most once (once when the kill came before it
// was marked), the log entry written once with the operation's conclusion,
// the file gone; the start says once what it finished; a start after that
// does nothing.
TEST_P(CaixaOperacoesEmBanco, ProcessoMortoEntreOsPassosDepoisDoCommitRetomadoUmaVez) {
    const struct {
        const char* ponto;
        int impressos;
        const char* mensagem;   // after "A sangria de R$ 30,00 (lançamento N)"
    } casos[] = {
        {"confirmacao", 1, ", que estava sem confirmação, foi gravada; feito agora: o comprovante e o registro no log "
                           "de eventos."},
        {"antes:comprovante", 1, " foi gravada, mas o programa parou antes de terminar o que vem depois; feito agora: "
                                 "o comprovante e o registro no log de eventos."},
        {"impressao", 0, " foi gravada, mas o programa parou antes de terminar o que vem depois; feito agora: o "
                         "registro no log de eventos."},
        {"depois:comprovante", 1, " foi gravada, mas o programa parou antes de terminar o que vem depois; feito "
                                  "agora: o registro no log de eventos."},
        {"antes:registro", 1, " foi gravada, mas o programa parou antes de terminar o que vem depois; feito agora: o "
                              "registro no log de eventos."},
    };
    const auto contar = [this](const QString& sql) {
        db::Query q(conexao());
        q.setSQL(sql);
        q.open();
        return q.campo(0).asInteger();
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.ponto);
        QTemporaryDir pasta;
        const QString arquivo = QDir(pasta.path()).filePath(TCaixaOperacoes::nomeArquivoEmDuvida());
        const int eventosAntes = contar(QStringLiteral("select count(*) from LogEventos where cdOpcao = '8'"));
        const int sangriasAntes = contar(QStringLiteral("select count(*) from Caixa where dsCaixa = 'Sangria'"));

        FilhoParaMatar filho;
        ASSERT_NO_FATAL_FAILURE(
            filho.matarNoPonto(QStringLiteral("CaixaOperacoesFilho.SangriaAteOPontoEEsperaSerMorta"),
                               {{FILHO_CAIXA_BANCO, banco().stringConexao()},
                                {FILHO_CAIXA_PASTA, pasta.path()},
                                {FILHO_CAIXA_PONTO, QString::fromLatin1(caso.ponto)}},
                               SINAL_CAIXA_PAROU, QString::fromLatin1(caso.ponto)));
        ASSERT_TRUE(QFile::exists(arquivo));
        const QString numero = QString::number(contador());

        // The shift starts again on the same folder.
        ImpressaoEmArquivo impressoraDoInicio;
        impressoraDoInicio.arquivo = QDir(pasta.path()).filePath(QStringLiteral("impressos.txt"));
        definirImpressaoCaixa(&impressoraDoInicio);
        roteiro.roteiro().mostradas.clear();
        auto inicio = operacao();
        inicio.pastaDoCaixa = pasta.path();
        EXPECT_EQ(inicio.resolverEscritaPendente(), numero);
        EXPECT_EQ(textosMostrados(), QStringList{QStringLiteral("A sangria de R$ 30,00 (lançamento ") + numero +
                                                 QLatin1Char(')') + QString::fromUtf8(caso.mensagem)});
        EXPECT_EQ(contar(QStringLiteral("select count(*) from Caixa where dsCaixa = 'Sangria'")), sangriasAntes + 1);
        EXPECT_EQ(impressoraDoInicio.impressos(), caso.impressos);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from LogEventos where cdOpcao = '8'")), eventosAntes + 1);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from OperacaoCaixa where dtConcluida is null")), 0);
        EXPECT_FALSE(QFile::exists(arquivo));

        // And again: nothing left, nothing said.
        roteiro.roteiro().mostradas.clear();
        auto outro = operacao();
        outro.pastaDoCaixa = pasta.path();
        EXPECT_TRUE(outro.resolverEscritaPendente().isEmpty());
        EXPECT_TRUE(textosMostrados().isEmpty());
        EXPECT_EQ(impressoraDoInicio.impressos(), caso.impressos);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from LogEventos where cdOpcao = '8'")), eventosAntes + 1);
        definirImpressaoCaixa(&impressora);
    }
}

// A withdrawal found not stored at the next start is told by what stopped
// it: the program killed (SIGKILL) after its file was written and before its
// COMMIT; the same file as a till from before the mark left it (it cannot
// tell which); its COMMIT lost on the way with the server out of reach
// afterwards (PostgreSQL only: SQLite loses no answer), settled at the start.
TEST_P(CaixaOperacoesEmBanco, SangriaNaoGravadaDitaPeloQueAInterrompeu) {
    enum class Como { Morto, MortoArquivoAntigo, RespostaPerdida };
    const struct {
        const char* nome;
        Como como;
        const char* inicio;   // of the message, before "a sangria de R$ 30,00 (lançamento N)"
    } casos[] = {
        {"morto antes do COMMIT", Como::Morto, "O programa parou antes de a gravação ser confirmada, e "},
        {"arquivo sem a marca", Como::MortoArquivoAntigo,
         "O programa parou ou a conexão com o banco de dados caiu antes de a gravação ser confirmada, e "},
        {"resposta do COMMIT perdida", Como::RespostaPerdida,
         "A conexão com o banco de dados caiu antes de a gravação ser confirmada, e "},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (caso.como == Como::RespostaPerdida && GetParam() != db::Motor::PostgreSQL) continue;
        conexao().executar(QStringLiteral("delete from Caixa"));
        QTemporaryDir pasta;
        const QString arquivo = QDir(pasta.path()).filePath(TCaixaOperacoes::nomeArquivoEmDuvida());
        if (caso.como == Como::RespostaPerdida) {
            CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
            ASSERT_TRUE(caixa.conexao);
            TRegistroDeEventos registroDoCaixa(*caixa.conexao);
            TCaixaOperacoes op(*caixa.conexao, registroDoCaixa);
            op.codigoOperador = QStringLiteral("17");
            op.dataServidor = QStringLiteral("10/05/2024");
            op.numeroDoCaixaECF = QStringLiteral("03");
            op.vTurno = QStringLiteral("2");
            op.textoBarraDeStatus = QStringLiteral("MARIA | Cx. 03 | Turno 2 | N");
            op.pastaDoCaixa = pasta.path();
            const CorteDoCommit naoChegouForaDoAr{"não chegou, servidor fora do ar",
                                                  ProxyPostgres::Corte::AntesDeChegar, true};
            caixa.cortando(naoChegouForaDoAr, [&] {
                EXPECT_TRUE(op.salvarSupSangAberturaCaixa(CAIXA_SANGRIA, Currency::deBruto(300000), QString(),
                                                          QStringLiteral("TROCO"), SANGRIA_DINHEIRO)
                                .isEmpty());
            });
        } else {
            FilhoParaMatar filho;
            ASSERT_NO_FATAL_FAILURE(
                filho.matarNoPonto(QStringLiteral("CaixaOperacoesFilho.SangriaAteOPontoEEsperaSerMorta"),
                                   {{FILHO_CAIXA_BANCO, banco().stringConexao()},
                                    {FILHO_CAIXA_PASTA, pasta.path()},
                                    {FILHO_CAIXA_PONTO, QStringLiteral("antes:commit")}},
                                   SINAL_CAIXA_PAROU, QStringLiteral("antes:commit")));
        }
        ASSERT_TRUE(QFile::exists(arquivo));
        if (caso.como == Como::MortoArquivoAntigo) {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
            f.close();
            o.remove(QStringLiteral("momentoDoCommit"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QJsonDocument(o).toJson());
        }
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsLancamento from Caixa"), "t"), QStringList());

        // The shift starts again on the same folder.
        roteiro.roteiro().mostradas.clear();
        auto inicio = operacao();
        inicio.pastaDoCaixa = pasta.path();
        EXPECT_TRUE(inicio.resolverEscritaPendente().isEmpty());
        const QStringList textos = textosMostrados();
        ASSERT_EQ(textos.size(), 1) << textos.join(QStringLiteral(" / ")).toStdString();
        const QString esperado = QString::fromUtf8(caso.inicio) + QStringLiteral("a sangria de R$ 30,00 (lançamento ");
        EXPECT_TRUE(textos[0].startsWith(esperado)) << textos[0].toStdString();
        EXPECT_TRUE(textos[0].endsWith(QStringLiteral(") não foi gravada. Faça o lançamento de novo.")))
            << textos[0].toStdString();
        EXPECT_FALSE(QFile::exists(arquivo));
    }
}

// A withdrawal of shift 2 killed before its receipt, finished at the start
// of shift 3 (the partial closing came between): the receipt still names the
// withdrawal's own shift, as its row does.
TEST_P(CaixaOperacoesEmBanco, ComprovanteRetomadoNoutroTurnoLevaOTurnoDaSangria) {
    QTemporaryDir pasta;
    FilhoParaMatar filho;
    ASSERT_NO_FATAL_FAILURE(filho.matarNoPonto(QStringLiteral("CaixaOperacoesFilho.SangriaAteOPontoEEsperaSerMorta"),
                                               {{FILHO_CAIXA_BANCO, banco().stringConexao()},
                                                {FILHO_CAIXA_PASTA, pasta.path()},
                                                {FILHO_CAIXA_PONTO, QStringLiteral("antes:comprovante")}},
                                               SINAL_CAIXA_PAROU, QStringLiteral("antes:comprovante")));
    const QString numero = QString::number(contador());
    ImpressaoEmArquivo impressoraDoInicio;
    impressoraDoInicio.arquivo = QDir(pasta.path()).filePath(QStringLiteral("impressos.txt"));
    definirImpressaoCaixa(&impressoraDoInicio);
    auto inicio = operacao();
    inicio.pastaDoCaixa = pasta.path();
    inicio.vTurno = QStringLiteral("3");
    EXPECT_EQ(inicio.resolverEscritaPendente(), numero);
    definirImpressaoCaixa(&impressora);
    QFile f(impressoraDoInicio.arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QString(QStringLiteral("SANGRIA DE CAIXA EM DINHEIRO Turno: 2 ") + numero + u'\n'));
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select cdTurno from Caixa where dsCaixa = 'Sangria'"), "i"),
              QStringList{QStringLiteral("2")});
}

// A withdrawal of 10/05 killed before its log entry, finished at the next
// day's login (before the login has put the operator on the status bar):
// the entry carries the withdrawal's day and the name of the operator who
// made it, as an entry written at once does.
TEST_P(CaixaOperacoesEmBanco, RegistroRetomadoNoutroDiaLevaODiaEOOperadorDaSangria) {
    QTemporaryDir pasta;
    FilhoParaMatar filho;
    ASSERT_NO_FATAL_FAILURE(filho.matarNoPonto(QStringLiteral("CaixaOperacoesFilho.SangriaAteOPontoEEsperaSerMorta"),
                                               {{FILHO_CAIXA_BANCO, banco().stringConexao()},
                                                {FILHO_CAIXA_PASTA, pasta.path()},
                                                {FILHO_CAIXA_PONTO, QStringLiteral("antes:registro")}},
                                               SINAL_CAIXA_PAROU, QStringLiteral("antes:registro")));
    ImpressaoEmArquivo impressoraDoInicio;
    impressoraDoInicio.arquivo = QDir(pasta.path()).filePath(QStringLiteral("impressos.txt"));
    definirImpressaoCaixa(&impressoraDoInicio);
    auto inicio = operacao();
    inicio.pastaDoCaixa = pasta.path();
    inicio.dataServidor = QStringLiteral("11/05/2024");
    inicio.textoBarraDeStatus.clear();
    EXPECT_EQ(inicio.resolverEscritaPendente(), QString::number(contador()));
    definirImpressaoCaixa(&impressora);
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dtEvento, dsEvento, cdOpcao from LogEventos"), "dtt"),
              QStringList{QStringLiteral("10/05/2024|Sangria KELV100 em DINHEIRO MARIA |8")});
}

// A withdrawal of 30,00 in cash whose COMMIT answer is lost with the server
// out of reach stays in doubt in the till's folder; with the server back the
// operator confirms a withdrawal of 30,00 again, in cash (the retry the
// message asks for: only the look-up) or in cheques (another withdrawal: the
// drawer loses cheques, not cash). The one in cheques is stored whatever
// became of the first, and the first is told as it is.
// PostgreSQL only (through the suite's proxy: SQLite loses no answer).
TEST_P(CaixaOperacoesEmBanco, SangriaEmDuvidaNaoTomaAOutraEspecieComoRepeticao) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "o SQLite não perde a resposta do COMMIT";
    const CorteDoCommit naoChegouForaDoAr{"não chegou, servidor fora do ar", ProxyPostgres::Corte::AntesDeChegar, true};
    const struct {
        const CorteDoCommit& corte;
        int tipoSangria;       // of the second confirmation
        const char* gravadas;  // the withdrawals stored afterwards (dsExtenso, order of the launch)
        const char* ultima;    // the last message (after "A sangria de R$ 30,00 (lançamento N)" when it starts with ",")
    } casos[] = {
        {COMMIT_CHEGOU_FORA_DO_AR, SANGRIA_DINHEIRO, "Dinheiro",
         ", que estava sem confirmação, foi gravada; feito agora: o comprovante e o registro no log de eventos."},
        {COMMIT_CHEGOU_FORA_DO_AR, SANGRIA_CHEQUE, "Dinheiro Cheque", "Lançamento confirmado com sucesso!"},
        {naoChegouForaDoAr, SANGRIA_DINHEIRO, "", "não foi gravada. Faça o lançamento de novo."},
        {naoChegouForaDoAr, SANGRIA_CHEQUE, "Cheque", "Lançamento confirmado com sucesso!"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.corte.nome) + (caso.tipoSangria == SANGRIA_CHEQUE ? " / cheque" : " / dinheiro"));
        conexao().executar(QStringLiteral("delete from Caixa"));
        QTemporaryDir pasta;
        CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
        ASSERT_TRUE(caixa.conexao);
        TRegistroDeEventos registroDoCaixa(*caixa.conexao);
        TCaixaOperacoes op(*caixa.conexao, registroDoCaixa);
        op.codigoOperador = QStringLiteral("17");
        op.dataServidor = QStringLiteral("10/05/2024");
        op.numeroDoCaixaECF = QStringLiteral("03");
        op.vTurno = QStringLiteral("2");
        op.textoBarraDeStatus = QStringLiteral("MARIA | Cx. 03 | Turno 2 | N");
        op.pastaDoCaixa = pasta.path();
        const Currency trinta = Currency::deBruto(300000);
        caixa.cortando(caso.corte, [&] {
            EXPECT_TRUE(op.salvarSupSangAberturaCaixa(CAIXA_SANGRIA, trinta, QString(), QStringLiteral("BANCO"),
                                                      SANGRIA_DINHEIRO)
                            .isEmpty());
        });
        ASSERT_TRUE(QFile::exists(QDir(pasta.path()).filePath(TCaixaOperacoes::nomeArquivoEmDuvida())));
        const QString primeiro = QString::number(contador());

        roteiro.roteiro().mostradas.clear();
        const QString segundo =
            op.salvarSupSangAberturaCaixa(CAIXA_SANGRIA, trinta, QString(), QStringLiteral("BANCO"), caso.tipoSangria);
        const QStringList textos = textosMostrados();
        QStringList extensos;
        for (const QString& linha :
             linhas(conexao(), QStringLiteral("select dsExtenso from Caixa where dsCaixa = 'Sangria' order by dsLancamento"), "t"))
            extensos << linha;
        EXPECT_EQ(extensos.join(QLatin1Char(' ')), QString::fromUtf8(caso.gravadas)) << textos.join(QStringLiteral(" / ")).toStdString();
        ASSERT_FALSE(textos.isEmpty());
        const QString ultima = QString::fromUtf8(caso.ultima);
        if (ultima.startsWith(QLatin1Char(','))) {
            EXPECT_EQ(textos.last(), QStringLiteral("A sangria de R$ 30,00 (lançamento ") + primeiro + QLatin1Char(')') + ultima);
        } else {
            EXPECT_TRUE(textos.last().endsWith(ultima)) << textos.join(QStringLiteral(" / ")).toStdString();
        }
        // The number handed back is the one the form's withdrawal stored, if any.
        if (caso.tipoSangria == SANGRIA_CHEQUE) {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("select dsExtenso from Caixa where dsLancamento = :N"));
            q.param(QStringLiteral("N"), segundo);
            q.open();
            EXPECT_FALSE(q.eof()) << segundo.toStdString();
            if (!q.eof()) {
                EXPECT_EQ(q.campo(0).asString().trimmed(), QStringLiteral("Cheque"));
            }
        }
        EXPECT_FALSE(QFile::exists(QDir(pasta.path()).filePath(TCaixaOperacoes::nomeArquivoEmDuvida())));
    }
}

// A withdrawal of 30,00 (launch 7) left in doubt whose look-up cannot
// settle it while the server answers (its session could not be ended by
// this till: behind a connection pooler), and then another cash operation:
// nothing else is stored while it is unsettled, and the operator is told
// that the one typed was not stored (the opening at the login is asked only
// once). The partial closing is not kept waiting by it for ever.
TEST_P(CaixaOperacoesEmBanco, OutraOperacaoComAAnteriorSemConfirmacaoDitaComoNaoGravada) {
    const struct {
        int tipo;
        int valor;   // in cents
        const char* mensagem;
    } casos[] = {
        {CAIXA_ABERTURA, 10000,
         "A abertura do caixa de R$ 100,00 não foi gravada: a sangria de R$ 30,00 (lançamento 7), feita antes, ainda "
         "está sem confirmação. Quando ela for confirmada, lance um suprimento no mesmo valor."},
        {CAIXA_SUPRIMENTO, 5000,
         "O suprimento de R$ 50,00 não foi gravado: a sangria de R$ 30,00 (lançamento 7), feita antes, ainda está "
         "sem confirmação. Faça o lançamento de novo quando ela for confirmada."},
        {CAIXA_SANGRIA, 3000,   // in cheques: another withdrawal
         "A sangria de R$ 30,00 não foi gravada: a sangria de R$ 30,00 (lançamento 7), feita antes, ainda está sem "
         "confirmação. Faça o lançamento de novo quando ela for confirmada."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tipo);
        QTemporaryDir pasta;
        TPlanoDepoisDoCommit plano;
        plano.arquivo = QDir(pasta.path()).filePath(TCaixaOperacoes::nomeArquivoEmDuvida());
        plano.escrita.operacao = db::novaOperacao(QStringLiteral("SANGRIA"), 3);
        plano.escrita.operacao.processo = db::SESSAO_SEM_CONFIRMACAO;
        plano.escrita.dados.insert(QStringLiteral("tipoCaixa"), CAIXA_SANGRIA);
        plano.escrita.dados.insert(QStringLiteral("valor"), QStringLiteral("30.0000"));
        plano.escrita.dados.insert(QStringLiteral("especie"), QStringLiteral("Dinheiro"));
        plano.escrita.dados.insert(QStringLiteral("numero"), QStringLiteral("7"));
        plano.passos = QStringList{QStringLiteral("comprovante"), QStringLiteral("registro")};
        guardarPlano(plano);
        // Its old session still runs: the key inserted, not committed. The
        // till's claim of the key waits for it, bounded by its short time.
        const std::unique_ptr<db::Conexao> antiga = banco().novaConexao(QStringLiteral("Antiga"));
        db::Transacao aberta(*antiga);
        antiga->executar(QStringLiteral("insert into OperacaoCaixa (cdOperacao, dsTipo, cdCaixa) values ('%1', "
                                        "'SANGRIA', 3)")
                             .arg(plano.escrita.operacao.chave));
        const std::unique_ptr<db::Conexao> curta = banco().conexaoDeCaixa(1000, 1000);

        roteiro.roteiro().mostradas.clear();
        TCaixaOperacoes op(*curta, *registro);
        op.codigoOperador = QStringLiteral("17");
        op.dataServidor = QStringLiteral("10/05/2024");
        op.numeroDoCaixaECF = QStringLiteral("03");
        op.vTurno = QStringLiteral("2");
        op.pastaDoCaixa = pasta.path();
        op.imprimeAbertura = true;
        EXPECT_TRUE(op.salvarSupSangAberturaCaixa(caso.tipo, Currency::deBruto(qint64(caso.valor) * 100), QString(),
                                                  QStringLiteral("BANCO"), SANGRIA_CHEQUE)
                        .isEmpty());
        const QStringList textos = textosMostrados();
        ASSERT_FALSE(textos.isEmpty());
        EXPECT_EQ(textos.last(), QString::fromUtf8(caso.mensagem)) << textos.join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(caixas().isEmpty());
        EXPECT_TRUE(impressora.impressos.empty());
        EXPECT_TRUE(QFile::exists(plano.arquivo));
        // The closing goes on with it told (it may never be settled here).
        EXPECT_TRUE(op.resolverAntesDoFechamento());
        EXPECT_TRUE(QFile::exists(plano.arquivo));
    }
}

// The same withdrawal in doubt (its old session not endable from this till:
// behind a connection pooler), its old session gone. Before, it stayed in
// doubt for good: every later supply of the till was refused («… ainda está
// sem confirmação. Faça o lançamento de novo quando ela for confirmada.»),
// an instruction that could never come true, until the file was removed by
// hand. Now the till claims its key: not committed, the withdrawal is told
// not stored (and never can be); committed, stored and finished. Either way
// the supply typed is stored.
TEST_P(CaixaOperacoesEmBanco, OperacaoSemSessaoEncerravelResolvidaPelaChave) {
    const struct {
        const char* nome;
        bool gravada;
        const char* primeira;
    } casos[] = {
        {"não gravada", false,
         "A conexão com o banco de dados caiu antes de a gravação ser confirmada, e a sangria de R$ 30,00 (lançamento "
         "7) não foi gravada. Faça o lançamento de novo."},
        {"gravada", true,
         "A sangria de R$ 30,00 (lançamento 7), que estava sem confirmação, foi gravada; feito agora: o comprovante"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir pasta;
        TPlanoDepoisDoCommit plano;
        plano.arquivo = QDir(pasta.path()).filePath(TCaixaOperacoes::nomeArquivoEmDuvida());
        plano.escrita.operacao = db::novaOperacao(QStringLiteral("SANGRIA"), 3);
        plano.escrita.operacao.processo = db::SESSAO_SEM_CONFIRMACAO;
        plano.escrita.dados.insert(QStringLiteral("tipoCaixa"), CAIXA_SANGRIA);
        plano.escrita.dados.insert(QStringLiteral("valor"), QStringLiteral("30.0000"));
        plano.escrita.dados.insert(QStringLiteral("especie"), QStringLiteral("Dinheiro"));
        plano.escrita.dados.insert(QStringLiteral("numero"), QStringLiteral("7"));
        plano.passos = QStringList{QStringLiteral("comprovante"), QStringLiteral("registro")};
        guardarPlano(plano);
        marcarSemResposta(plano);
        if (caso.gravada)
            conexao().executar(QStringLiteral("insert into OperacaoCaixa (cdOperacao, dsTipo, cdCaixa) values ('%1', "
                                              "'SANGRIA', 3)")
                                   .arg(plano.escrita.operacao.chave));

        roteiro.roteiro().mostradas.clear();
        impressora.impressos.clear();
        auto op = operacao();
        op.pastaDoCaixa = pasta.path();
        const QString numero = op.salvarSupSangAberturaCaixa(CAIXA_SUPRIMENTO, Currency::deBruto(500000), QString(),
                                                             QString(), 0);
        EXPECT_FALSE(numero.isEmpty());
        const QStringList textos = textosMostrados();
        ASSERT_EQ(textos.size(), 2) << textos.join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(textos[0].startsWith(QString::fromUtf8(caso.primeira))) << textos[0].toStdString();
        EXPECT_EQ(textos[1], QStringLiteral("Lançamento confirmado com sucesso!"));
        EXPECT_FALSE(QFile::exists(plano.arquivo));
        EXPECT_EQ(impressora.impressos.size(), caso.gravada ? 2u : 1u);
        // A second look at the same key tells the same (the claim stays).
        db::Operacao mesma = plano.escrita.operacao;
        EXPECT_EQ(db::anularOperacaoEmDuvida(conexao(), mesma, db::prazoDaConsulta(conexao())),
                  caso.gravada ? db::SituacaoOperacao::Gravada : db::SituacaoOperacao::NaoGravada);
        EXPECT_EQ(chaveGravada(conexao(), mesma.chave), caso.gravada);
        conexao().executar(QStringLiteral("delete from Caixa"));
    }
}

TEST(CaixaOperacoes, TitulosDoComprovante) {
    struct Caso {
        int tipo;
        const char* especie;
        const char* turno;
        const char* titulo;
    } casos[] = {
        {CAIXA_SUPRIMENTO, "", "3", "SUPRIMENTO DE CAIXA Turno: 3"},
        {CAIXA_SUPRIMENTO, "", "0", "SUPRIMENTO DE CAIXA Turno: 1"},
        {CAIXA_SANGRIA, "Cheque", "2", "SANGRIA DE CAIXA EM CHEQUE Turno: 2"},
        {CAIXA_SANGRIA, "Dinheiro", "0", "SANGRIA DE CAIXA EM DINHEIRO Turno: 1"},
        {CAIXA_ABERTURA, "", "1", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TCaixaOperacoes::tituloDoComprovante(c.tipo, QString::fromUtf8(c.especie), QString::fromUtf8(c.turno)),
                  QString::fromUtf8(c.titulo));
}

TEST(CaixaOperacoes, DataDoServidor) {
    EXPECT_EQ(converterDataServidor(QStringLiteral("15/01/2024")), QDate(2024, 1, 15).startOfDay());
    EXPECT_EQ(converterDataServidor(QStringLiteral("29/02/2024 ")), QDate(2024, 2, 29).startOfDay());
    for (const char* texto : {"", "2024-01-15", "31/02/2024", "15/1/24x"}) {
        try {
            converterDataServidor(QString::fromUtf8(texto));
            ADD_FAILURE() << texto;
        } catch (const Excecao& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("'%1' não é uma data válida").arg(QString::fromUtf8(texto)));
        }
    }
}

// The file that keeps an operation in doubt found at the shift's start and
// not readable as one (corrupted, another format, no operation key): the
// operator is told which file and what to check, the file is put aside (no
// later operation in doubt takes its place) and the till goes on. Before,
// it was taken silently for no operation at all, and the next operation in
// doubt wrote over it.
TEST_P(CaixaOperacoesEmBanco, ArquivoEmDuvidaIlegivelDitoEGuardadoAoLado) {
    const struct {
        const char* nome;
        QByteArray conteudo;
        const char* motivo;
    } casos[] = {
        {"cortado", R"({"operacao": "SANGRIA|7|)", "conteúdo corrompido"},
        {"outra forma", R"(["SANGRIA", 30])", "conteúdo fora do formato"},
        {"sem chave", R"({"tipoCaixa": 2, "valor": "30,00"})", "sem a chave da operação"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir pasta;
        const QString arquivo = QDir(pasta.path()).filePath(TCaixaOperacoes::nomeArquivoEmDuvida());
        {
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(caso.conteudo);
        }
        roteiro.roteiro().mostradas.clear();
        auto inicio = operacao();
        inicio.pastaDoCaixa = pasta.path();
        EXPECT_TRUE(inicio.resolverEscritaPendente().isEmpty());
        const QStringList guardados =
            QDir(pasta.path()).entryList({TCaixaOperacoes::nomeArquivoEmDuvida() + QStringLiteral(".ilegivel-*")});
        ASSERT_EQ(guardados.size(), 1) << QDir(pasta.path()).entryList().join(QStringLiteral(" ")).toStdString();
        EXPECT_EQ(textosMostrados(),
                  QStringList{QStringLiteral("O arquivo %1, que guardava uma gravação deste caixa sem confirmação, "
                                             "não pôde ser lido (%2). Ele foi guardado como %3. Confira no banco de "
                                             "dados se essa gravação foi feita antes de repeti-la.")
                                  .arg(TCaixaOperacoes::nomeArquivoEmDuvida(), QString::fromUtf8(caso.motivo),
                                       guardados.first())});
        QFile guardado(QDir(pasta.path()).filePath(guardados.first()));
        ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
        EXPECT_EQ(guardado.readAll(), caso.conteudo);
        EXPECT_FALSE(QFile::exists(arquivo));

        // The till goes on: the next withdrawal is stored and nothing more is said of the file.
        roteiro.roteiro().mostradas.clear();
        const QString numero = inicio.salvarSupSangAberturaCaixa(CAIXA_SANGRIA, Currency::deBruto(300000), QString(),
                                                                 QStringLiteral("TROCO"), SANGRIA_DINHEIRO);
        EXPECT_EQ(numero, QString::number(contador()));
        EXPECT_EQ(textosMostrados().size(), 1) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    }
}

INSTANCIAR_EM_CADA_BANCO(CaixaOperacoesEmBanco);

} // namespace arquivo_CaixaOperacoesTest
