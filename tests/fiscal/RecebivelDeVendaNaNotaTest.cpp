// «Meios de pagamento» leaves out a sale whose note the issuing program made
// afterwards, with the card company's receivable of that sale (the second
// card: a launch "B" numbered in the sale's series, with a till row of its
// own and no link to the note). The receivable goes by its sale as the other
// readers pair them (core/RecebivelCartao, recebivelCartaoDaVenda): same
// till, shift, day and emission, and, when two sales hold the number, the
// sale whose rows are nearest in time. Today's store writes the receivable's
// row at the sale's moment; an older store's rows carry their own moment.
// SQLite and PostgreSQL; the sales by the store, the note as the issuing
// program writes it, the older store's moments written over the rows.

#include <gtest/gtest.h>

#include "payment/ClassesPagamento.h"
#include "payment/FechamentoParcialCaixa.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "printing/MeiosPagamento.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <functional>

namespace arquivo_RecebivelDeVendaNaNotaTest {

namespace {

const int OPERADOR = 17;   // the scenario's operator (cenario_gravacao)

class RecebivelDeVendaNaNota : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario_gravacao::prepararBase(conexao());
        conexao().executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (6, 'OUTRO', 'N')"));
    }

    static QDate hoje() { return QDate::currentDate(); }

    // A sale of 90,00 of `cliente` at till 1, shift 1, paid with two cards
    // of 45,00 (the second the card company's receivable).
    QString venderEmDoisCartoes(int cliente) {
        cenario_gravacao::VendaEmBranco venda(conexao());
        venda.dest._CODIGO = QString::number(cliente);
        venda.item(QStringLiteral("201"), 1, 90);
        venda.pagamento.valor = venda.totais._vTotalNF;
        for (int codigo : {40, 41}) {
            auto c = std::make_unique<TCartao>();
            c->codigo = codigo;
            c->valor = Currency::deDouble(45);
            c->numeroParcelas = 1;
            c->tipoTransacao = QStringLiteral("10");
            auto parcela = std::make_unique<TParcela>();
            parcela->valor = c->valor;
            parcela->dataVencimento = hoje().addDays(30);
            c->parcelas.Add(std::move(parcela));
            venda.pagamento.cartao->valor += c->valor;
            venda.pagamento.cartao->cartoes.Add(std::move(c));
        }
        ui::RoteiroAtivo roteiro;
        TGravacaoVenda g(conexao(), nullptr);
        if (!g.salvarNotaFiscal_Fase2(venda.v)) return {};
        return g.numeroDaNota;
    }

    void executar(const QString& sql, const QDateTime& momento = {}) {
        db::Query q(conexao());
        q.setSQL(sql);
        if (momento.isValid()) q.param(QStringLiteral("T"), momento);
        q.execSQL();
    }

    // Every till row of the launches of `numero` with status `status`
    // (and customer `cliente` when not 0) at `momento` (NULL when invalid).
    void momento(const QString& numero, const char* status, int cliente, const QDateTime& momento) {
        const QString onde = QStringLiteral(" where dsLancamento = '%1' and dsStatus = '%2'%3")
                                 .arg(numero, QLatin1String(status),
                                      cliente ? QStringLiteral(" and cdPessoa = %1").arg(cliente) : QString());
        if (momento.isValid())
            executar(QStringLiteral("update Caixa set dtEfetiva = :T") + onde, momento);
        else
            executar(QStringLiteral("update Caixa set dtEfetiva = null") + onde);
    }

    // The issuing program's note of the sale `numero` of `cliente`.
    void fazerNota(const QString& numero, int cliente, const QString& nota) {
        executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlAcrescimo, "
                                "vlDesconto, dsModelo) values ('%1', %2, 'E', '%3', 90, 0, 0, '55')")
                     .arg(nota)
                     .arg(cliente)
                     .arg(hoje().toString(QStringLiteral("yyyy-MM-dd"))));
        executar(QStringLiteral("update Lancto set dsLancamento_1 = '%1' where dsLancamento = '%2' and cdPessoa = %3 "
                                "and dsStatus = 'F'")
                     .arg(nota, numero)
                     .arg(cliente));
    }

    QString meiosCartao() {
        TFiltroMeiosPagamento f;
        f.inicio = f.fim = hoje();
        return lerMeiosPagamento(conexao(), f).cartao.formatar(2);
    }

    QString fechamentoCartao() {
        TTurnoFechamento t;
        t.dataServidor = hoje().toString(QStringLiteral("dd/MM/yyyy"));
        t.turno = 1;
        t.caixa = 1;
        t.operador = OPERADOR;
        return lerSomasFechamento(conexao(), t).vendaCartao.formatar(2);
    }
};

QDateTime as(int hora, int segundo) { return QDateTime(QDate::currentDate(), QTime(hora, 0, segundo)); }

// Sale A (customer 5, 001001) and, in some cases, sale B of the same number
// (customer 6: a pre-sale that kept its number), each in two cards of 45,00;
// then the note of one of them. The receivable of each is "B" under the
// sale's customer numbered as the sale, as the store writes it, or, as an
// older store wrote it, under the card company (person 30: A's 001001, B's
// the next of the series, 0001001). «Meios» counts the other sale whole and
// nothing of the one in the note; the closing keeps every card of the shift.
TEST_P(RecebivelDeVendaNaNota, MeiosDeixaForaORecebivelDaVendaNaNota) {
    struct Caso {
        const char* nome;
        bool duasVendas;
        bool administradora;   // the receivables under the card company
        int clienteDaNota;
        // The moments of the sales' rows and of their receivables' rows
        // (invalid: NULL), written over what the store wrote when `reescrever`.
        bool reescrever;
        QDateTime vendaA, recebivelA, vendaB, recebivelB;
        const char* meios;
    };
    const QDateTime nulo;
    const Caso casos[] = {
        {"uma venda, como a gravação de hoje a escreve", false, false, 5, false, {}, {}, {}, {}, "0,00"},
        {"uma venda, recebível 2 s depois da venda", false, false, 5, true, as(10, 0), as(10, 2), {}, {}, "0,00"},
        {"uma venda, recebível sem momento", false, false, 5, true, as(10, 0), nulo, {}, {}, "0,00"},
        {"uma venda, recebível da administradora 2 s depois", false, true, 5, true, as(10, 0), as(10, 2), {}, {},
         "0,00"},
        {"uma venda, recebível da administradora sem momento", false, true, 5, true, as(10, 0), nulo, {}, {}, "0,00"},
        {"duas vendas do número, cada recebível no momento da sua venda, nota da primeira", true, false, 5, true,
         as(10, 0), as(10, 0), as(11, 0), as(11, 0), "90,00"},
        {"duas vendas do número, cada recebível no momento da sua venda, nota da segunda", true, false, 6, true,
         as(10, 0), as(10, 0), as(11, 0), as(11, 0), "90,00"},
        {"duas vendas do número, recebíveis 2 s depois, nota da primeira", true, false, 5, true, as(10, 0),
         as(10, 2), as(11, 0), as(11, 2), "90,00"},
        {"duas vendas do número, recebíveis 2 s depois, nota da segunda", true, false, 6, true, as(10, 0), as(10, 2),
         as(11, 0), as(11, 2), "90,00"},
        {"duas vendas do número, administradora, no momento da venda, nota da primeira", true, true, 5, true,
         as(10, 0), as(10, 0), as(11, 0), as(11, 0), "90,00"},
        {"duas vendas do número, administradora, 2 s depois, nota da primeira", true, true, 5, true, as(10, 0),
         as(10, 2), as(11, 0), as(11, 2), "90,00"},
        {"duas vendas do número, administradora, 2 s depois, nota da segunda", true, true, 6, true, as(10, 0),
         as(10, 2), as(11, 0), as(11, 2), "90,00"},
        {"duas vendas do número, administradora, a segunda antes, nota da primeira", true, true, 5, true, as(11, 0),
         as(11, 2), as(10, 0), as(10, 2), "90,00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TearDown();
        SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(venderEmDoisCartoes(5), QStringLiteral("001001"));
        if (c.duasVendas) {
            ASSERT_EQ(venderEmDoisCartoes(6), QStringLiteral("001002"));
            // B keeps the number of A (a pre-sale's); so does its
            // receivable under its customer.
            for (const char* tabela : {"Lancto", "Caixa", "IteLcto", "Parcela"})
                executar(QStringLiteral("update %1 set dsLancamento = '001001' where dsLancamento = '001002' and "
                                        "cdPessoa = 6")
                             .arg(QLatin1String(tabela)));
        }
        const QString recebivelB = c.administradora ? QStringLiteral("0001001") : QStringLiteral("001001");
        const int donoA = c.administradora ? 30 : 5, donoB = c.administradora ? 30 : 6;
        if (c.administradora)
            for (const char* tabela : {"Lancto", "Caixa", "Parcela"}) {
                executar(QStringLiteral("update %1 set cdPessoa = 30 where dsStatus = 'B' and cdPessoa = 5")
                             .arg(QLatin1String(tabela)));
                executar(QStringLiteral("update %1 set cdPessoa = 30, dsLancamento = '0001001' where dsStatus = 'B' "
                                        "and cdPessoa = 6")
                             .arg(QLatin1String(tabela)));
            }
        ASSERT_EQ(cenario_gravacao::linhas(conexao(), QStringLiteral("select count(*) from Caixa where dsStatus = 'B'")),
                  QStringList{c.duasVendas ? QStringLiteral("2") : QStringLiteral("1")});
        if (c.reescrever) {
            momento(QStringLiteral("001001"), "F", 5, c.vendaA);
            momento(QStringLiteral("001001"), "B", donoA, c.recebivelA);
            if (c.duasVendas) {
                momento(QStringLiteral("001001"), "F", 6, c.vendaB);
                momento(recebivelB, "B", donoB, c.recebivelB);
            }
        }
        EXPECT_EQ(meiosCartao(), c.duasVendas ? QStringLiteral("180,00") : QStringLiteral("90,00")) << "antes da nota";
        fazerNota(QStringLiteral("001001"), c.clienteDaNota, QStringLiteral("000556"));
        EXPECT_EQ(meiosCartao().toStdString(), c.meios);
        EXPECT_EQ(fechamentoCartao(), c.duasVendas ? QStringLiteral("180,00") : QStringLiteral("90,00"));
    }
}

}  // namespace

INSTANCIAR_EM_CADA_BANCO(RecebivelDeVendaNaNota);

}  // namespace arquivo_RecebivelDeVendaNaNotaTest
