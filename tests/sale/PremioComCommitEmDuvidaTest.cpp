// A sale that spends loyalty points on a prize, and one of a loyalty member
// that earns points, whose COMMIT answer is lost (PostgreSQL, through the
// suite's proxy), on the real sale screen driven by keys: the answer lost
// after the COMMIT reached the server, lost before, and lost with the server
// out of reach until F2 is pressed again. The points are spent once (one
// UsoPontos row, one prize line stored), a retry never spends them twice, the
// receipt comes out once with the loyalty line, and what the operator reads
// is true.

#include <gtest/gtest.h>

#include "core/NEGCliente.h"
#include "payment/ClassesPagamento.h"
#include "platform/db/Query.h"
#include "sale/dialogs/FrmConsultaPremios.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "sale/store/ConfirmacaoLancamento.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "tests/sale/CenarioTela.h"

#include <QTableWidget>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PremioComCommitEmDuvidaTest {

namespace premio_commit_em_duvida {

// PAULA FIEL (person 8) of the demo data, a loyalty member.
const QString CPF_PAULA = QStringLiteral("71460238001");

// The receipt as the sale screen prints it: its number and loyalty line.
class ReciboContado : public IImpressaoPedidoVenda {
public:
    void imprimirPedido(TPrincipal& principal) override {
        linhas << principal.numeroDaNota + QLatin1Char('|') + principal.mensagemProgFidelizacao();
    }
    QStringList linhas;
};

class PremioComCommitEmDuvida : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        proxy = proxyNaFrente(banco().stringConexao());
        ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
        modulo().conexao().definirStringConexao(conexaoPeloProxy(banco().stringConexao(), *proxy));
        modulo().conexao().abrir();
        admin = banco().novaConexao(QStringLiteral("Admin"));
        anteriorImpressao = definirImpressaoPedidoVenda(&recibo);
        abrir(pasta.path(), [](TPrincipal& t) {
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
            t.isNFC = true;
        });
    }
    void TearDown() override {
        if (proxy) proxy->recusarConexoes(false);
        fechar();
        pagamentoComposto.reset();
        definirImpressaoPedidoVenda(anteriorImpressao);
        admin.reset();
        TesteEmModulo::TearDown();
        proxy.reset();
    }

    // Purchases of PAULA yesterday: one point per ten reais.
    void pontos(int quantos) {
        db::Query q(*admin);
        const QString lancamento = QStringLiteral("H%1").arg(++compras);
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtDataHora, dtEmissao) "
                                "values (:l, 8, 'E', 1, :q, :q)"));
        q.param(QStringLiteral("l"), lancamento);
        q.param(QStringLiteral("q"), QDateTime::currentDateTime().addDays(-1));
        q.execSQL();
        q.setSQL(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, vlValor, dsExtenso, dsCaixa) "
                                "values (:l, 8, 'E', :v, 'DINHEIRO', 'VENDA DE PRODUTOS')"));
        q.param(QStringLiteral("l"), lancamento);
        q.param(QStringLiteral("v"), quantos * 10.0);
        q.execSQL();
    }

    qint64 contar(const QString& sql) {
        db::Query q(*admin);
        q.setSQL(sql);
        q.open();
        return q.campo(0).asLargeInt();
    }

    // The prize form: the row of prize `idPremio` chosen by the arrow keys
    // and Enter (0: Esc).
    [[nodiscard]] Vigia escolher(int idPremio) {
        return Vigia::quandoAbrir<TFormConsultaPremios>([idPremio](TFormConsultaPremios& f) {
            f.SgDados->setFocus();
            if (idPremio == 0) {
                QTest::keyClick(f.SgDados, Qt::Key_Escape);
                return;
            }
            for (int i = 0; i < f.SgDados->rowCount(); ++i) {
                if (f.SgDados->item(f.SgDados->currentRow(), 5)->text() == QString::number(idPremio)) break;
                QTest::keyClick(f.SgDados, Qt::Key_Down);
            }
            QTest::keyClick(f.SgDados, Qt::Key_Return);
        });
    }

    bool pagar(const char* dinheiro) {
        return f2([dinheiro](TfrmPagamento& p) {
            pagarEmDinheiro(p, QString::fromLatin1(dinheiro));
            confirmarPagamento(p);
        });
    }

    QTemporaryDir pasta;
    std::unique_ptr<ProxyPostgres> proxy;
    std::unique_ptr<db::Conexao> admin;
    ReciboContado recibo;
    IImpressaoPedidoVenda* anteriorImpressao = nullptr;
    int compras = 0;
};

} // namespace premio_commit_em_duvida

using namespace premio_commit_em_duvida;

// For each way the answer is lost, and for a sale with the prize (points
// spent) and one without it (Esc in the form: points earned): exactly one
// sale, one use of points when a prize was taken and none otherwise, one
// receipt with the loyalty line the sale earned, the screen cleared, and the
// operator told only what is true (the doubt while the server is out of
// reach, then nothing when F2 finds it stored: the sale ends as it would
// have, with its receipt; that it was not stored when the COMMIT never
// arrived; nothing when it was found at once).
TEST_P(PremioComCommitEmDuvida, PontosGastosUmaVezEReciboUmaVez) {
    struct Caso {
        CorteDoCommit corte;
        int premio;   // 0: no prize taken
    };
    const Caso casos[] = {
        {COMMIT_CHEGOU, 2},           {COMMIT_NAO_CHEGOU, 2}, {COMMIT_CHEGOU_FORA_DO_AR, 2},
        {COMMIT_CHEGOU, 0},           {COMMIT_NAO_CHEGOU, 0}, {COMMIT_CHEGOU_FORA_DO_AR, 0},
    };
    pontos(250);
    int vendidas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.corte.nome) + (c.premio ? " / com prêmio" : " / sem prêmio"));
        roteiro.roteiro().mostradas.clear();
        recibo.linhas.clear();
        const qint64 usosAntes = contar(QStringLiteral("select count(*) from UsoPontos where cdPessoa = 8"));
        {
            Vigia premio = escolher(c.premio);
            Vigia v = identificarPorCpf(CPF_PAULA);
            ler(QStringLiteral("3"));
            ASSERT_TRUE(v.rodou());
            ASSERT_TRUE(premio.rodou()) << "o formulário de prêmios não abriu";
        }
        ASSERT_EQ(static_cast<bool>(tela->premioFidelidade), c.premio != 0);
        const QString numero = QStringLiteral("%1").arg(vendidas + 1, 6, 10, QLatin1Char('0'));
        const QString linhaDoRecibo =
            numero + QLatin1Char('|') +
            (c.premio ? QStringLiteral("Bonificação da fidelização de R$ 17,90") : QString());

        proxy->cortarNo("COMMIT", c.corte.corte);
        if (c.corte.foraDoAr) proxy->recusarConexoes(true);
        ASSERT_TRUE(pagar("30")) << "a tela de pagamento não abriu";
        EXPECT_EQ(proxy->cortesFeitos(), vendidas + 1);
        const QStringList ditas = textosMostrados();

        if (c.corte.corte == ProxyPostgres::Corte::AntesDeChegar) {
            EXPECT_EQ(ditas, QStringList{QStringLiteral("Não foi possível salvar o lançamento de número: %1. Motivo: ")
                                                 .arg(numero) +
                                         motivoCommitNaoGravado()});
            EXPECT_EQ(contar(QStringLiteral("select count(*) from UsoPontos where cdPessoa = 8")), usosAntes);
            EXPECT_TRUE(recibo.linhas.isEmpty());
            ASSERT_EQ(static_cast<bool>(tela->premioFidelidade), c.premio != 0);
            // The retry stores it once, spending the points once.
            roteiro.roteiro().mostradas.clear();
            ASSERT_TRUE(pagar("30"));
            EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        } else if (c.corte.foraDoAr) {
            EXPECT_EQ(ditas, QStringList{mensagemConfirmacaoImpossivel(numero)});
            ASSERT_TRUE(proxy->esperarRespostasPendentes()) << "o COMMIT cortado ficou sem resposta";
            EXPECT_TRUE(recibo.linhas.isEmpty());
            proxy->recusarConexoes(false);
            roteiro.roteiro().mostradas.clear();
            // F2 settles it without the payment screen (nothing can be paid
            // twice): found stored, the sale ends as it would have, the
            // receipt is its word; never stored or spent again.
            EXPECT_FALSE(pagar("30")) << "a tela de pagamento abriu para uma venda já gravada";
            EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        } else {
            EXPECT_TRUE(ditas.isEmpty()) << ditas.join(QStringLiteral(" / ")).toStdString();
        }
        ++vendidas;
        EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F' and cdPessoa = 8")), vendidas);
        EXPECT_EQ(contar(QStringLiteral("select count(*) from UsoPontos where cdPessoa = 8")),
                  usosAntes + (c.premio ? 1 : 0));
        if (c.premio) {
            EXPECT_EQ(contar(QStringLiteral("select count(*) from UsoPontos where cdPessoa = 8 and idPremio = 2 and "
                                            "dsLancamento = '%1'")
                                 .arg(numero)),
                      1);
        }
        EXPECT_EQ(contar(QStringLiteral("select count(*) from IteLcto where dsLancamento = '%1' and cdProduto = 6")
                             .arg(numero)),
                  c.premio ? 1 : 0);
        EXPECT_EQ(recibo.linhas.size(), 1) << recibo.linhas.join(QStringLiteral(" / ")).toStdString();
        if (c.premio && !recibo.linhas.isEmpty()) { EXPECT_EQ(recibo.linhas.first(), linhaDoRecibo); }
        if (!c.premio && !recibo.linhas.isEmpty()) {
            EXPECT_TRUE(recibo.linhas.first().startsWith(numero + QStringLiteral("|Pontos acumulados: ")))
                << recibo.linhas.first().toStdString();
        }
        EXPECT_TRUE(tela->listaDeItensEstaVazia());
        EXPECT_FALSE(tela->premioFidelidade);
        EXPECT_FALSE(tela->clienteSelecionado);
        // The next case counts the points again from the purchases of
        // yesterday (a use of points starts the count afresh).
        admin->executar(QStringLiteral("delete from UsoPontos"));
    }
}


// The prize sale's COMMIT never reached the server, the server out of reach
// until after the program started again on the same folder: nothing is
// restored while in doubt; once the server answers, F2 finds it not stored
// and the sale comes back from its mirror with the prize as the prize (the
// line, the prize chosen, the customer), so the store then spends the points
// once, as it would have before the stop; never the prize's product sold
// without its points, nor the points spent twice.
TEST_P(PremioComCommitEmDuvida, PremioVoltaComoPremioQuandoOCommitNaoChegouEOProgramaReabre) {
    pontos(250);
    {
        Vigia premio = escolher(2);
        Vigia v = identificarPorCpf(CPF_PAULA);
        ler(QStringLiteral("3"));
        ASSERT_TRUE(v.rodou());
        ASSERT_TRUE(premio.rodou()) << "o formulário de prêmios não abriu";
    }
    ASSERT_TRUE(tela->premioFidelidade);
    const QString duvida = mensagemConfirmacaoImpossivel(QStringLiteral("000001"));
    proxy->cortarNo("COMMIT", ProxyPostgres::Corte::AntesDeChegar);
    proxy->recusarConexoes(true);
    ASSERT_TRUE(pagar("30"));
    EXPECT_EQ(textosMostrados(), QStringList{duvida});
    EXPECT_EQ(contar(QStringLiteral("select count(*) from UsoPontos")), 0);

    // The program stops and starts again, the server still out of reach.
    fechar();
    pagamentoComposto.reset();
    roteiro.roteiro().mostradas.clear();
    abrir(pasta.path(), [](TPrincipal& t) {
        t.vTurno = QStringLiteral("1");
        t.numeroDoCaixaECF = QStringLiteral("01");
        t.isNFC = true;
    });
    tela->restaurarVendaPendente();
    EXPECT_EQ(textosMostrados(), QStringList{duvida});
    EXPECT_TRUE(tela->listaDeItensEstaVazia());

    proxy->recusarConexoes(false);
    roteiro.roteiro().mostradas.clear();
    EXPECT_FALSE(f2());
    ASSERT_FALSE(tela->listaDeItensEstaVazia()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    QStringList linhas;
    for (const TItemNF* i : *tela->listaDeItensNF)
        linhas << i->_codigo + QLatin1Char('|') + i->_precoTotal.formatar(2) +
                      (i->_itemFidelidade ? QStringLiteral("|premio") : QString());
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("6|17,90|premio"), QStringLiteral("3|24,90")}));
    ASSERT_TRUE(tela->premioFidelidade) << "o prêmio não voltou com a venda";
    EXPECT_EQ(tela->premioFidelidade->idPremio(), 2);
    ASSERT_TRUE(tela->clienteSelecionado);

    roteiro.roteiro().mostradas.clear();
    recibo.linhas.clear();
    ASSERT_TRUE(pagar("30"));
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'F' and cdPessoa = 8")), 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from UsoPontos where cdPessoa = 8 and idPremio = 2 and "
                                    "dsLancamento = '000001'")),
              1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from UsoPontos")), 1);
    EXPECT_EQ(recibo.linhas,
              QStringList{QStringLiteral("000001|Bonificação da fidelização de R$ 17,90")});
}

INSTANTIATE_TEST_SUITE_P(Bancos, PremioComCommitEmDuvida, ::testing::Values(db::Motor::PostgreSQL),
                         nomeDoMotorNoTeste);

} // namespace arquivo_PremioComCommitEmDuvidaTest
