// The order cancellation's rows of the table of faults
// (tests/fixtures/FalhasDeEscrita.h): the rich order of PedidoDeTeste.h
// (stock, a batch, customer credit, card receivables with their instalments,
// the order's instalments, a bank row, a pre-sale) and a cheque it took,
// cancelled through every fault point, straight and behind a pooler. Each
// time the table counts, the database holds either everything as before or
// everything given back once: never half, never twice. The restart is the
// form's start (resolverEscritaPendente); a cancellation found not stored
// is searched (F3) and confirmed again.

#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "fiscal/CancelamentoPedido.h"
#include "platform/db/Query.h"
#include "tests/fiscal/PedidoDeTeste.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/FalhasDeEscrita.h"
#include "tests/fixtures/FilhoParaMatar.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FalhasDoCancelamentoTest {

using namespace pedido_de_teste;

namespace {

qint64 contar(db::Conexao& c, const QString& sql) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    return q.campo(0).asLargeInt();
}

class CancelamentoEmTeste : public EscritaEmTeste {
public:
    QString nome() const override { return QStringLiteral("cancelamento do pedido"); }
    void preparar(db::Conexao& admin) override {
        prepararPedido(admin);
        // A cheque the order took, to clear; and one of another order.
        exec(admin, QStringLiteral("insert into Cheque (nrCodigo, cdPessoa, dsCheque, vlCheque, dtcadastro, dsstatus, "
                                   "dsNota) values (1, 10, '000123', 25, :D, 'A', '000012'), "
                                   "(2, 10, '000124', 25, :D, 'A', '000013')"),
             {{"D", EMISSAO}});
        antes_ = retrato(admin);
        depois_ = esperadoSemReaproveitar(antes_);
        depois_[QStringLiteral("Cheque")] = QStringList{QStringLiteral("2")};
        depois_.remove(QStringLiteral("LogEventos"));
        antes_.remove(QStringLiteral("LogEventos"));
        feito_ = false;
        pasta_ = std::make_unique<QTemporaryDir>();
    }
    void abrir(db::Conexao& caixa) override {
        registro_ = std::make_unique<TRegistroDeEventos>(caixa);
        regras_ = std::make_unique<TCancelamentoPedido>(caixa, registro_.get(), TAmbienteCancelamento{5, false});
        regras_->pastaDoCaixa = pasta_->path();
        // The last moment before its COMMIT.
        regras_->aposPasso = [this](char p) {
            if (p == 'i') antesDoCommit();
        };
        pedido_ = {};
    }
    bool confirmar() override {
        if (feito_) return true;
        // The operator searches (F3) when the form shows nothing, then confirms (F2).
        if (pedido_.vazio() && !regras_->localizarLancamento(0, QStringLiteral("000012"), pedido_)) return false;
        const bool ok = regras_->cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, pedido_);
        if (ok || regras_->gravado()) {
            feito_ = true;
            pedido_ = {};
        }
        return feito_;
    }
    void reiniciar(db::Conexao& caixa) override {
        abrir(caixa);
        // The form's start settles the one left in doubt.
        if (regras_->resolverEscritaPendente() || regras_->gravado()) feito_ = true;
    }
    qint64 gravadas(db::Conexao& admin) override {
        const qint64 n = contar(admin, QStringLiteral("select count(*) from Lancto where dsLancamento = '000012' and "
                                                      "cdPessoa = 10 and dsStatus = 'F' and dsCancelado = 'S'"));
        // All or nothing, and given back once.
        auto agora = retrato(admin);
        agora.remove(QStringLiteral("LogEventos"));
        EXPECT_EQ(agora, n == 1 ? depois_ : antes_) << (n == 1 ? "cancelado" : "não cancelado");
        return n;
    }
    qint64 passosDepoisDoCommit(db::Conexao& admin) override {
        return contar(admin, QStringLiteral("select count(*) from LogEventos where cdOpcao = '9' and "
                                            "dsLancamento = '000012'"));
    }
    // Its last statement before the COMMIT: the stock given back.
    QString tabelaDoMeio() const override { return QStringLiteral("Produto"); }
    QString comandoDoMeio() const override { return QStringLiteral("UPDATE"); }

private:
    static QMap<QString, QStringList> retrato(db::Conexao& c) {
        auto e = estado(c);
        e[QStringLiteral("Cheque")] = linhas(c, QStringLiteral("select nrCodigo from Cheque order by nrCodigo"));
        return e;
    }
    QMap<QString, QStringList> antes_, depois_;
    std::unique_ptr<QTemporaryDir> pasta_;
    std::unique_ptr<TRegistroDeEventos> registro_;
    std::unique_ptr<TCancelamentoPedido> regras_;
    TPedidoEncontrado pedido_;
    bool feito_ = false;
};

class FalhasDoCancelamento : public TabelaDeFalhas {};

TEST_F(FalhasDoCancelamento, CadaPontoDeFalhaDevolveUmaVez) {
    CancelamentoEmTeste c;
    for (PontoDeFalha ponto : todosOsPontos()) rodar(c, ponto);
}

TEST_F(FalhasDoCancelamento, NoIntermediarioDevolveUmaVez) {
    CancelamentoEmTeste c;
    for (PontoDeFalha ponto : todosOsPontos()) rodar(c, ponto, Caminho::Intermediario);
}

const char* const FILHO_BANCO = "KELV_TESTE_CANCELAMENTO_BANCO";
const char* const FILHO_PASTA = "KELV_TESTE_CANCELAMENTO_PASTA";
const char* const FILHO_PONTO = "KELV_TESTE_CANCELAMENTO_PONTO";
const QByteArray SINAL_PAROU("KELV_CANCELAMENTO_PAROU_EM ");

class CancelamentoInterrompido : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped()) return;
        prepararPedido(conexao());
    }
};

} // namespace

// The child of the test below (this program run again): cancels order
// 000012; at the moment named in its environment it says so and waits to be
// killed. Without that environment it is skipped.
TEST(CancelamentoFilho, AteOPontoEEsperaSerMorto) {
    const QString banco = qEnvironmentVariable(FILHO_BANCO);
    if (banco.isEmpty()) GTEST_SKIP() << "só como processo filho";
    const QString ponto = qEnvironmentVariable(FILHO_PONTO);
    db::Conexao c(QStringLiteral("Filho"));
    c.definirStringConexao(banco);
    c.abrir();
    ui::RoteiroAtivo roteiro;
    TRegistroDeEventos registro(c);
    TCancelamentoPedido cancelamento(c, &registro, TAmbienteCancelamento{5, false});
    cancelamento.pastaDoCaixa = qEnvironmentVariable(FILHO_PASTA);
    cancelamento.antesDoPasso = [&](const QString& aqui) {
        if (aqui == ponto) esperarSerMorto(SINAL_PAROU, aqui);
    };
    TPedidoEncontrado p;
    ASSERT_TRUE(cancelamento.localizarLancamento(0, QStringLiteral("000012"), p));
    cancelamento.cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p);
    ADD_FAILURE() << "o cancelamento terminou sem chegar a " << ponto.toStdString();
}

// The program killed (SIGKILL) right before the COMMIT, right after it, and
// right before the event-log row; then the form starts again on the same
// folder. Before the COMMIT: nothing given back, the operator told so. After
// it: everything given back once, the log row written once by the start,
// which says so once; a start after that does nothing and says nothing.
TEST_P(CancelamentoInterrompido, ProcessoMortoEntreOsPassosRetomadoUmaVez) {
    const struct {
        const char* ponto;
        bool gravado;
        QString mensagem;
    } casos[] = {
        {"commit", false,
         QStringLiteral("O programa parou antes de a gravação ser confirmada, e o cancelamento do pedido 000012 não "
                        "foi gravado. Confirme o cancelamento novamente.")},
        {"confirmacao", true,
         QStringLiteral("O cancelamento do pedido 000012, que estava sem confirmação, foi gravado; feito agora: o "
                        "registro no log de eventos.")},
        {"registro", true,
         QStringLiteral("O cancelamento do pedido 000012 foi gravado, mas o programa parou antes de terminar o que "
                        "vem depois; feito agora: o registro no log de eventos.")},
    };
    const auto antes = estado(conexao());
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.ponto);
        TearDown();
        SetUp();
        QTemporaryDir pasta;
        const QString arquivo = QDir(pasta.path()).filePath(TCancelamentoPedido::nomeArquivoEmDuvida());
        FilhoParaMatar filho;
        ASSERT_NO_FATAL_FAILURE(filho.matarNoPonto(QStringLiteral("CancelamentoFilho.AteOPontoEEsperaSerMorto"),
                                                   {{FILHO_BANCO, banco().stringConexao()},
                                                    {FILHO_PASTA, pasta.path()},
                                                    {FILHO_PONTO, QString::fromLatin1(caso.ponto)}},
                                                   SINAL_PAROU, QString::fromLatin1(caso.ponto)));
        EXPECT_TRUE(QFile::exists(arquivo)) << "nada guardado na pasta do caixa";

        // The form starts again on the same folder.
        ui::RoteiroAtivo roteiro;
        TRegistroDeEventos registro(conexao());
        {
            TCancelamentoPedido inicio(conexao(), &registro, TAmbienteCancelamento{5, false});
            inicio.pastaDoCaixa = pasta.path();
            EXPECT_EQ(inicio.resolverEscritaPendente(), caso.gravado);
        }
        QStringList ditas;
        for (const auto& m : roteiro.mostradas()) ditas << m.texto;
        EXPECT_EQ(ditas, QStringList{caso.mensagem});
        EXPECT_EQ(estado(conexao()), caso.gravado ? esperadoSemReaproveitar(antes) : antes);
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select count(*) from OperacaoCaixa where dtConcluida is null")),
                  QStringList{QStringLiteral("0")});
        EXPECT_FALSE(QFile::exists(arquivo));

        // And again: nothing left, nothing said.
        roteiro.roteiro().mostradas.clear();
        TCancelamentoPedido outro(conexao(), &registro, TAmbienteCancelamento{5, false});
        outro.pastaDoCaixa = pasta.path();
        EXPECT_FALSE(outro.resolverEscritaPendente());
        EXPECT_TRUE(roteiro.mostradas().empty());
        EXPECT_EQ(estado(conexao()), caso.gravado ? esperadoSemReaproveitar(antes) : antes);
    }
}

// What the operator is to check after a cancellation (a batch that got
// nothing back: its line was stored without the quantity taken from it) is
// told by the start that finishes a cancellation whose program was killed
// after its COMMIT, as the success message would have told it.
TEST_P(CancelamentoInterrompido, ProcessoMortoDepoisDoCommitDizNoInicioOQueConferir) {
    exec(conexao(), QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                   "dsCFOP, fl_Estoque, nrLote) values ('000012', 10, 'F', 4, 501, 1, '5102', 1, 'L2')"));
    const QString aviso = QStringLiteral("Este pedido foi gravado sem a quantidade tirada de cada lote: o estoque dos "
                                         "produtos foi devolvido, mas nada foi devolvido a estes lotes; confira-os:\r"
                                         "produto 501, lote L2 (item 4, quantidade 1)");
    for (const char* ponto : {"confirmacao", "registro"}) {
        SCOPED_TRACE(ponto);
        if (QString::fromLatin1(ponto) == QLatin1String("registro")) {
            TearDown();
            SetUp();
            exec(conexao(), QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, "
                                           "nrQtd, dsCFOP, fl_Estoque, nrLote) values ('000012', 10, 'F', 4, 501, 1, "
                                           "'5102', 1, 'L2')"));
        }
        QTemporaryDir pasta;
        FilhoParaMatar filho;
        ASSERT_NO_FATAL_FAILURE(filho.matarNoPonto(QStringLiteral("CancelamentoFilho.AteOPontoEEsperaSerMorto"),
                                                   {{FILHO_BANCO, banco().stringConexao()},
                                                    {FILHO_PASTA, pasta.path()},
                                                    {FILHO_PONTO, QString::fromLatin1(ponto)}},
                                                   SINAL_PAROU, QString::fromLatin1(ponto)));
        ui::RoteiroAtivo roteiro;
        TRegistroDeEventos registro(conexao());
        TCancelamentoPedido inicio(conexao(), &registro, TAmbienteCancelamento{5, false});
        inicio.pastaDoCaixa = pasta.path();
        EXPECT_TRUE(inicio.resolverEscritaPendente());
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_TRUE(roteiro.mostradas().front().texto.endsWith(QStringLiteral("\r\r") + aviso))
            << roteiro.mostradas().front().texto.toStdString();
    }
}

INSTANCIAR_EM_CADA_BANCO(CancelamentoInterrompido);

} // namespace arquivo_FalhasDoCancelamentoTest
