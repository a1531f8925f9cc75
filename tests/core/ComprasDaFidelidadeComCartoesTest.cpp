// The customer's net purchases that the loyalty points come from, against
// the sales the store wrote, whatever cards paid them: from the third card on
// (the second with store credit) a card is a receivable of its card company,
// its till rows under the company. On SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include "core/DAOCliente.h"
#include "core/DOMCliente.h"
#include "payment/ClassesPagamento.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/GravacaoVenda.h"
#include "platform/db/Dialeto.h"
#include "platform/db/Query.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/EsperaDoPrograma.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QSqlDriver>
#include <QThread>

#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ComprasDaFidelidadeComCartoesTest {

namespace {

// A till held up inside its sale's transaction (a busy processor, a lock
// waited for): on SQLite a function of the connection that returns 200 ms
// after it is called, on PostgreSQL pg_sleep. The hold-up is the case itself,
// not a wait for something.
constexpr int DEMORA_MS = 200;

void caixaDemorado(sqlite3_context* contexto, int, sqlite3_value**) {
    const qint64 fim = QDateTime::currentMSecsSinceEpoch() + DEMORA_MS;
    while (QDateTime::currentMSecsSinceEpoch() < fim) QThread::msleep(1);
    sqlite3_result_null(contexto);
}

class ComprasDaFidelidadeComCartoes : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario_gravacao::prepararBase(conexao());
        conexao().executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (6, 'OUTRO', 'S')"));
    }

    // A sale of 90,00 of `cliente` with the number the counter gives after
    // `contador`, paid by cards of `valores` (companies 40, 41, ...) and, with
    // `crediario`, 30,00 of it in one instalment.
    void vender(int cliente, int contador, const QList<int>& valores, bool crediario = false) {
        conexao().executar(QStringLiteral("update Sequencial set nrPedidos = %1").arg(contador));
        cenario_gravacao::VendaEmBranco venda(conexao());
        venda.dest._CODIGO = QString::number(cliente);
        venda.item(QStringLiteral("201"), 1, 90);
        venda.pagamento.valor = venda.totais._vTotalNF;
        TPagamentoComposto& p = venda.pagamento;
        for (qsizetype k = 0; k < valores.size(); ++k) {
            auto c = std::make_unique<TCartao>();
            c->codigo = 40 + static_cast<int>(k);
            c->valor = Currency::deDouble(valores[k]);
            c->numeroParcelas = 1;
            c->tipoTransacao = QStringLiteral("10");
            auto parcela = std::make_unique<TParcela>();
            parcela->valor = c->valor;
            parcela->dataVencimento = QDate::currentDate().addDays(30);
            c->parcelas.Add(std::move(parcela));
            p.cartao->valor += c->valor;
            p.cartao->cartoes.Add(std::move(c));
        }
        if (crediario) {
            p.crediario->valor = Currency::deDouble(30);
            p.crediario->codigoTipoCobranca = 4;
            auto parcela = std::make_unique<TParcela>();
            parcela->valor = p.crediario->valor;
            parcela->dataVencimento = QDate::currentDate().addDays(30);
            p.crediario->parcelas.Add(std::move(parcela));
        }
        ui::RoteiroAtivo roteiro;
        TGravacaoVenda g(conexao(), nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v));
    }

    Currency compras(int cliente) {
        TCliente c;
        c.setCodigo(cliente);
        const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
        return TDAOCliente::GetValorLiquidoComprasCliente(conexao(), hoje, hoje, c);
    }

    // The till held up right before it writes the card-company receivable
    // `numero` of `empresa`, after the sale's own till rows.
    void demorarAntesDoRecebivel(int empresa, const QString& numero) {
        const QString quando = QStringLiteral("NEW.dsStatus = 'B' AND NEW.cdPessoa = %1 AND NEW.dsLancamento = '%2'")
                                   .arg(empresa)
                                   .arg(numero);
        if (conexao().motor() == db::Motor::PostgreSQL) {
            conexao().executar(QStringLiteral("CREATE FUNCTION caixa_demorado() RETURNS trigger AS $$ BEGIN "
                                              "PERFORM pg_sleep(%1); RETURN NEW; END $$ LANGUAGE plpgsql")
                                   .arg(DEMORA_MS / 1000.0));
            conexao().executar(QStringLiteral("CREATE TRIGGER caixa_demorado BEFORE INSERT ON Lancto FOR EACH ROW "
                                              "WHEN (%1) EXECUTE FUNCTION caixa_demorado()")
                                   .arg(quando));
            return;
        }
        const QVariant h = conexao().banco().driver()->handle();
        ASSERT_TRUE(h.isValid() && h.typeName() && std::strcmp(h.typeName(), "sqlite3*") == 0);
        sqlite3* banco = *static_cast<sqlite3* const*>(h.constData());
        ASSERT_EQ(sqlite3_create_function_v2(banco, "caixa_demorado", 0, SQLITE_UTF8, nullptr, caixaDemorado, nullptr,
                                             nullptr, nullptr),
                  SQLITE_OK);
        conexao().executar(QStringLiteral("CREATE TRIGGER caixa_demorado BEFORE INSERT ON Lancto WHEN %1 "
                                          "BEGIN SELECT caixa_demorado(); END")
                               .arg(quando));
    }

    // Until the server's clock is past the moment of `cliente`'s till rows:
    // a till's next sale comes later than its last one, never within the same
    // millisecond, which would leave the two sales' rows as near to a
    // receivable of either (a tie, that gives it to neither).
    void esperarORelogioPassarDaVendaDe(int cliente) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select MAX(dtEfetiva) from Caixa where cdPessoa = :P and dsStatus = 'F'"));
        q.param(QStringLiteral("P"), cliente);
        q.open();
        const QDateTime venda = q.campo(0).asDateTime();
        q.close();
        ASSERT_TRUE(venda.isValid());
        const QDeadlineTimer prazo(ESPERA_DO_PROGRAMA_MS);
        for (;;) {
            q.setSQL(conexao().dialeto().sqlDataHoraServidor());
            q.open();
            const QDateTime agora = q.campo(QStringLiteral("datahora")).asDateTime();
            q.close();
            if (agora > venda) return;
            ASSERT_FALSE(prazo.hasExpired()) << "o relógio do servidor não passou de "
                                             << venda.toString(Qt::ISODateWithMs).toStdString();
            QThread::yieldCurrentThread();
        }
    }

    void limpar() {
        for (const char* t : {"Caixa", "Parcela", "IteRecibo", "Recibo", "IteLctoLote", "IteLcto", "Lancto"})
            conexao().executar(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    }
};

// Each sale of 90,00 is 90,00 of purchases, however many cards paid it.
TEST_P(ComprasDaFidelidadeComCartoes, CadaCartaoDaVendaContaUmaVez) {
    const struct {
        const char* nome;
        QList<int> cartoes;
        bool crediario;
    } casos[] = {
        {"um cartão", {90}, false},
        {"três cartões", {30, 30, 30}, false},
        {"cinco cartões", {10, 20, 20, 20, 20}, false},
        {"crediário e dois cartões", {30, 30}, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        limpar();
        vender(5, 1000, caso.cartoes, caso.crediario);
        if (HasFatalFailure()) return;
        EXPECT_EQ(compras(5).formatar(2), QStringLiteral("90,00"));
    }
}

// Two sales of one number and day under two customers (a pre-sale keeps its
// number), both with card receivables numbered from it: each customer's
// purchases are his sale's. The second sale comes right after the first, on
// the same till, shift and day; and so it does when the first was held up
// between its own till rows and its card-company receivable (then, where each
// statement takes its own moment, that receivable's row was nearer in time
// to the second sale's rows than to its own sale's, and went to the second
// sale: 60,00 and 120,00; or, as near to both, to neither: 60,00 and 90,00).
TEST_P(ComprasDaFidelidadeComCartoes, RecebiveisDeOutraVendaDoMesmoNumeroNaoContam) {
    const struct {
        const char* nome;
        bool primeiraDemorada;
    } casos[] = {
        {"uma venda logo após a outra", false},
        {"a primeira demorada antes do recebível da administradora", true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        limpar();
        if (caso.primeiraDemorada) {
            demorarAntesDoRecebivel(42, QStringLiteral("001001"));
            if (HasFatalFailure()) return;
        }
        vender(5, 1000, {30, 30, 30});
        if (HasFatalFailure()) return;
        esperarORelogioPassarDaVendaDe(5);
        if (HasFatalFailure()) return;
        vender(6, 1000, {45, 15, 15, 15});
        if (HasFatalFailure()) return;
        EXPECT_EQ(compras(5).formatar(2), QStringLiteral("90,00"));
        EXPECT_EQ(compras(6).formatar(2), QStringLiteral("90,00"));
    }
}

// A sale of three cards of 30,00, the third a receivable of its card
// company, whose till rows another program marked as credit in lower case
// or padded: still 90,00 of purchases, the company's 30,00 among them.
TEST_P(ComprasDaFidelidadeComCartoes, MarcaDeCreditoDeOutroProgramaNaoTiraOCartaoDaAdministradora) {
    const struct {
        const char* nome;
        const char* linhas;   // which till rows get the mark
        const char* marca;
    } casos[] = {
        {"as da venda com 'c'", "dsStatus <> 'B'", "c"},
        {"as da administradora com 'c'", "dsStatus = 'B'", "c"},
        {"todas com 'c '", "1 = 1", "c "},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        limpar();
        vender(5, 1000, {30, 30, 30});
        if (HasFatalFailure()) return;
        conexao().executar(QStringLiteral("update Caixa set dsDeb_Cred = '%1' where %2")
                               .arg(QLatin1String(caso.marca), QLatin1String(caso.linhas)));
        EXPECT_EQ(compras(5).formatar(2), QStringLiteral("90,00"));
    }
}

// A sale of three cards of 30,00, the third a receivable of its card
// company, whose status another program rewrote in lower case
// (the sale's rows "F", the company's "B"), compared as the shop's database
// compares marks: still 90,00 of purchases, the company's 30,00 among them
// (60,00 before: the sale or its receivable was not found).
TEST_P(ComprasDaFidelidadeComCartoes, StatusDeOutroProgramaNaoTiraOCartaoDaAdministradora) {
    const struct {
        const char* nome;
        const char* de;
        const char* para;
    } casos[] = {
        {"venda com 'f'", "F", "f"},
        {"recebível com 'b'", "B", "b"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        limpar();
        vender(5, 1000, {30, 30, 30});
        if (HasFatalFailure()) return;
        for (const char* t : {"Lancto", "Caixa", "Parcela", "IteLcto"})
            conexao().executar(QStringLiteral("update %1 set dsStatus = '%2' where dsStatus = '%3'")
                                   .arg(QLatin1String(t), QLatin1String(caso.para), QLatin1String(caso.de)));
        EXPECT_EQ(compras(5).formatar(2), QStringLiteral("90,00"));
    }
}

// A receivable of the card company that another program rewrote 'b' still
// holds its number: a second sale of the same number (a pre-sale keeps its
// number) gives its own receivable the next number of the series, not the
// same one a second time (two receivables of one number and company, that
// the reprint and the cancellation cannot tell apart).
TEST_P(ComprasDaFidelidadeComCartoes, RecebivelDeOutroProgramaGuardaSeuNumero) {
    vender(5, 1000, {30, 30, 30});
    if (HasFatalFailure()) return;
    conexao().executar(QStringLiteral("update Lancto set dsStatus = 'b' where dsStatus = 'B'"));
    conexao().executar(QStringLiteral("update Caixa set dsStatus = 'b' where dsStatus = 'B'"));
    conexao().executar(QStringLiteral("update Parcela set dsStatus = 'b' where dsStatus = 'B'"));
    esperarORelogioPassarDaVendaDe(5);
    if (HasFatalFailure()) return;
    vender(6, 1000, {30, 30, 30});
    if (HasFatalFailure()) return;
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select dsLancamento, dsStatus from Lancto where cdPessoa = 42 "
                            "order by dsLancamento, dsStatus"));
    q.open();
    QStringList recebiveis;
    for (; !q.eof(); q.next())
        recebiveis << q.campo(0).asString().trimmed() + QLatin1Char('/') + q.campo(1).asString();
    EXPECT_EQ(recebiveis.join(u' ').toStdString(), "0001001/B 001001/b");
    EXPECT_EQ(compras(5).formatar(2), QStringLiteral("90,00"));
    EXPECT_EQ(compras(6).formatar(2), QStringLiteral("90,00"));
}

}  // namespace

INSTANCIAR_EM_CADA_BANCO(ComprasDaFidelidadeComCartoes);

} // namespace arquivo_ComprasDaFidelidadeComCartoesTest
