// The till killed while the stored sale is printed, after the order and
// before the panel ticket. The sale's mark (written before the COMMIT, with
// the ticket's number) stays until the order, the ticket and the turnstile
// are done, so the next login finds the stored sale and tells the operator
// the ticket's number (the panel calls it), saying the order and the ticket
// may have come out already, as for a second login: nothing is printed or
// stored again. The killed till is a child process (this program run on one
// case), killed with SIGKILL at that moment; the login is the real start-up
// sequence on the same folder and database.

#include <gtest/gtest.h>

#include "core/Embaralhador.h"
#include "core/FuncoesConsulta.h"
#include "core/InstanciaPrograma.h"
#include "core/Permissoes.h"
#include "core/PerfilInstalacao.h"
#include "core/Senha.h"
#include "payment/ClassesPagamento.h"
#include "payment/FrmPagamento.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "startup/FrmPedeSenha.h"
#include "startup/Splash.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/FilhoParaMatar.h"
#include "tests/fixtures/ProgramaNaPasta.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "tests/sale/CenarioTela.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <optional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_SenhaPainelMortaNaImpressaoTest {

namespace {

const char* const AMBIENTE_PASTA = "KELV_TESTE_SENHA_MORTA_PASTA";
const char* const AMBIENTE_BANCO = "KELV_TESTE_SENHA_MORTA_BANCO";
const QByteArray SINAL("KELV_SENHA_MORTA_PAROU ");
const QString CPF_MARIA = QStringLiteral("52998224725");
const QString CNPJ = QStringLiteral("11222333000181");
const QString MARCA = QStringLiteral("EspelhoKEGravado.txt");

// Three items for Maria on the panel issuer, paid in cash, stored by F2 on
// the real screen, on the database `banco` in the folder `pasta`.
void venderComSenha(const QString& pasta, const QString& banco) {
    ModuloDaTelaNoLugar modulo(banco);
    CenarioTela c(pasta, [](TPrincipal& t) {
        t.vTurno = QStringLiteral("1");
        t.numeroDoCaixaECF = QStringLiteral("01");
        t.isNFC = true;
        t.CNPJ_Emitente = CNPJ;
    });
    {
        Vigia v = c.identificarPorCpf(CPF_MARIA);
        c.ler(QStringLiteral("2"));
        ASSERT_TRUE(v.rodou());
    }
    c.ler(QStringLiteral("3"));
    c.ler(QStringLiteral("5"));
    ASSERT_TRUE(c->listaDeItensNF);
    ASSERT_EQ(c->listaDeItensNF->Count(), 3) << c.textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(c.f2([](TfrmPagamento& p) {
        CenarioTela::pagarEmDinheiro(p, QStringLiteral("500"));
        CenarioTela::confirmarPagamento(p);
    }));
    EXPECT_TRUE(c->listaDeItensEstaVazia()) << c.textosMostrados().join(QStringLiteral(" / ")).toStdString();
}

// The sale's printing as the closing road calls it: the order comes out
// (written down in the folder), then the child stops where the panel
// ticket would print and waits to be killed.
class ParaAntesDoBilhete : public IImpressaoPedidoVenda {
public:
    explicit ParaAntesDoBilhete(QString pasta) : pasta_(std::move(pasta)) {}
    void imprimirPedido(TPrincipal& p) override {
        QFile pedido(pasta_ + QStringLiteral("/pedido-impresso.txt"));
        if (pedido.open(QIODevice::WriteOnly)) pedido.write(p.numeroDaNota.toUtf8());
        pedido.close();
        esperarSerMorto(SINAL, p.numeroDaNota + QLatin1Char('|') + p.sequenciaPainel,
                        EsperaDoFilho::AtendendoEventos);
    }

private:
    QString pasta_;
};

// The same printing, not stopped: what the folder holds while it prints.
class MarcaNaImpressao : public IImpressaoPedidoVenda {
public:
    explicit MarcaNaImpressao(QString pasta) : pasta_(std::move(pasta)) {}
    void imprimirPedido(TPrincipal& p) override {
        senha = p.sequenciaPainel;
        marca = QFile::exists(pasta_ + QLatin1Char('/') + MARCA);
        espelho = QFile::exists(pasta_ + QStringLiteral("/EspelhoKE.txt")) ||
                  QFile::exists(pasta_ + QStringLiteral("/EspelhoKEDest.txt"));
    }
    QString senha;
    std::optional<bool> marca;
    bool espelho = true;

private:
    QString pasta_;
};

class SenhaPainelMortaNaImpressao : public TesteDoProgramaNaPasta {
protected:
    void SetUp() override {
        TesteDoProgramaNaPasta::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The shop issues panel tickets; the counter stands at 41.
        ASSERT_TRUE(ArquivoIni::gravarTexto(pasta + QLatin1Char('/') + QString::fromLatin1(ARQUIVO_INSTALACAO),
                                            QStringLiteral("Emissores"), QStringLiteral("SequenciaPainel"), CNPJ));
        conexao().executar(QStringLiteral("update Sequencial set nrNotaD1 = 41"));
    }

    qint64 contar(const QString& sql) {
        db::Query q(conexao());
        q.setSQL(sql);
        q.open();
        return q.campo(0).asInteger();
    }
};

} // namespace

// Killed with the order printed and the ticket 042 not: the next login finds
// the sale stored through its mark and names the ticket, the order and the
// ticket told as possibly printed (nothing printed again, the event-log row
// once), the sale not restored, the mark gone. (Before, the screen dropped
// the mark right after the COMMIT: the login found nothing, said nothing, and
// the ticket the panel was about to call was in no row and on no paper.)
TEST_P(SenhaPainelMortaNaImpressao, MortoEntreOPedidoEASenhaOLoginDizASenha) {
    const qint64 vendasAntes = contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'"));
    iniciarFilho(QStringLiteral("SenhaPainelMortaNaImpressaoFilho.VendeComSenhaEParaAntesDoBilhete"), AMBIENTE_PASTA,
                 AMBIENTE_BANCO);
    const QString parada = filho.esperarSinal(SINAL);
    ASSERT_FALSE(parada.isEmpty());
    ASSERT_NO_FATAL_FAILURE(filho.matar());
    // The child's screen had the sale stored under 042: "numero|senha".
    const QStringList naTela = parada.split(QLatin1Char('|'));
    ASSERT_EQ(naTela.size(), 2) << parada.toStdString();
    const QString numero = naTela[0];
    EXPECT_EQ(naTela[1], QStringLiteral("042"));
    EXPECT_TRUE(QFile::exists(pasta + QStringLiteral("/pedido-impresso.txt")));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")), vendasAntes + 1);
    // The mark of the stored sale is what the next login settles.
    EXPECT_TRUE(QFile::exists(pasta + QLatin1Char('/') + MARCA));

    ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
    const QString esperado =
        QStringLiteral("O lançamento %1 foi gravado. O pedido pode não ter sido impresso: se preciso, reimprima-o em "
                       "Outras opções (F9), \"Reimprimir Pedido...\". A senha do painel desta venda é 042 e pode não "
                       "ter sido impressa: informe-a ao cliente.")
            .arg(numero);
    EXPECT_EQ(textosMostrados(),
              (QStringList{QStringLiteral("Deseja digitar um valor para abertura de caixa?"), esperado}));
    EXPECT_TRUE(programa->principal()->listaDeItensEstaVazia());
    EXPECT_FALSE(programa->principal()->existeVendaPendente);
    EXPECT_FALSE(QFile::exists(pasta + QLatin1Char('/') + MARCA));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")), vendasAntes + 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from LogEventos where cdOpcao = '8' and dsDocumento = "
                                    "'Pedido KE ' and dsLancamento = '%1'")
                         .arg(numero)),
              1);
}

// Not killed: the mark is on disk while the order and the ticket print
// (the mirror files already gone: the sale would not come back) and gone
// once they are done, so the next login finds nothing to settle. When the
// store could not claim those steps (the completion of its operation
// refused after the COMMIT), a login finding the mark would print the order
// and the ticket a second time: the mark goes before the printing then.
TEST_P(SenhaPainelMortaNaImpressao, MarcaDuranteAImpressaoSoComOsPassosReservados) {
    struct Caso {
        const char* nome;
        bool conclusaoRecusada;
    };
    for (const Caso caso : {Caso{"passos reservados", false}, Caso{"conclusão recusada", true}}) {
        SCOPED_TRACE(caso.nome);
        conexao().executar(QStringLiteral("update Sequencial set nrNotaD1 = 41"));
        if (caso.conclusaoRecusada) {
            if (GetParam() == db::Motor::PostgreSQL) {
                conexao().executar(QStringLiteral(
                    "CREATE FUNCTION recusar_conclusao() RETURNS trigger AS $$ BEGIN "
                    "IF NEW.dtConcluida IS NOT NULL THEN RAISE EXCEPTION 'conclusão recusada'; END IF; "
                    "RETURN NEW; END $$ LANGUAGE plpgsql"));
                conexao().executar(QStringLiteral("CREATE TRIGGER recusar_conclusao BEFORE UPDATE ON OperacaoCaixa "
                                                  "FOR EACH ROW EXECUTE FUNCTION recusar_conclusao()"));
            } else {
                conexao().executar(QStringLiteral(
                    "CREATE TRIGGER recusar_conclusao BEFORE UPDATE ON OperacaoCaixa WHEN NEW.dtConcluida IS NOT NULL "
                    "BEGIN SELECT RAISE(ABORT, 'conclusão recusada'); END"));
            }
        }
        MarcaNaImpressao impressao(pasta);
        IImpressaoPedidoVenda* anterior = definirImpressaoPedidoVenda(&impressao);
        venderComSenha(pasta, banco().stringConexao());
        definirImpressaoPedidoVenda(anterior);
        EXPECT_EQ(impressao.senha, QStringLiteral("042"));
        EXPECT_EQ(impressao.marca, std::optional<bool>(!caso.conclusaoRecusada));
        EXPECT_FALSE(impressao.espelho);
        EXPECT_FALSE(QFile::exists(pasta + QLatin1Char('/') + MARCA));
        EXPECT_EQ(contar(QStringLiteral("select count(*) from OperacaoCaixa where dtConcluida is null")),
                  caso.conclusaoRecusada ? 1 : 0);
    }
}

INSTANCIAR_EM_CADA_BANCO(SenhaPainelMortaNaImpressao);

// The child: killed in the sale's printing.
TEST(SenhaPainelMortaNaImpressaoFilho, VendeComSenhaEParaAntesDoBilhete) {
    const QString pasta = qEnvironmentVariable(AMBIENTE_PASTA);
    const QString banco = qEnvironmentVariable(AMBIENTE_BANCO);
    if (pasta.isEmpty() || banco.isEmpty()) GTEST_SKIP() << "só roda como processo filho";

    ParaAntesDoBilhete parada(pasta);
    IImpressaoPedidoVenda* anterior = definirImpressaoPedidoVenda(&parada);
    venderComSenha(pasta, banco);
    ADD_FAILURE() << "o filho passou da impressão sem parar";
    definirImpressaoPedidoVenda(anterior);
}

} // namespace arquivo_SenhaPainelMortaNaImpressaoTest
