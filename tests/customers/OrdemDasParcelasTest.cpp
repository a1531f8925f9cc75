// Instalments of one launch due on the same day, listed and settled in the
// order of their numbers: "000300-2/12" before "000300-10/12", which the
// document's text alone puts the other way round. Every list of the
// customer's instalments (the settlement, the credit look-up, the interest
// screen) and what a partial settlement pays first, on SQLite and
// PostgreSQL.

#include <gtest/gtest.h>

#include "customers/BaixaParcelas.h"
#include "customers/ConsultaCredito.h"
#include "customers/JurosParcelas.h"
#include "platform/db/Query.h"
#include "tests/customers/CenarioBaixa.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_OrdemDasParcelasTest {

using namespace cenario_baixa;

namespace {

// Customer 5 (CenarioBaixa.h) plus launch 000300 with three instalments of
// 30,00 due on 01/11/2026, before any other, written in the text's order
// and with no instalment number (another program's rows).
class OrdemDasParcelas : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        prepararClienteDevedor(conexao());
        conexao().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtEmissao, "
                                          "cdComissao, vlDesconto) values ('000300', 5, 'F', 1, '2026-10-01', 7, 0)"));
        for (const char* doc : {"000300-1/12", "000300-10/12", "000300-2/12"}) {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, "
                                    "dtVencimento, vlAmortizado, vlAcrescimo, vlDesconto, dsObservacao) values "
                                    "('000300', 5, 'F', :D, 30, :VENC, 0, 0, 0, '')"));
            q.param(QStringLiteral("D"), QString::fromLatin1(doc));
            q.param(QStringLiteral("VENC"), QDate(2026, 11, 1));
            q.execSQL();
        }
    }
};

const QStringList ORDEM = {QStringLiteral("000300-1/12"), QStringLiteral("000300-2/12"), QStringLiteral("000300-10/12"),
                           QStringLiteral("100-1/2"), QStringLiteral("100-2/2"), QStringLiteral("101-1/1")};

} // namespace

TEST_P(OrdemDasParcelas, CadaListaDoClienteNaOrdemDosNumeros) {
    struct Leitor {
        const char* nome;
        std::function<QStringList(db::Conexao&)> documentos;
        QStringList esperado = ORDEM;
    };
    const Leitor leitores[] = {
        {"lista da baixa",
         [](db::Conexao& c) {
             QStringList r;
             for (const TParcelaAberta& p : lerParcelasAbertas(c, 5, QString(), false)) r << p.documento;
             return r;
         }},
        {"lista da baixa pelo valor bruto",
         [](db::Conexao& c) {
             QStringList r;
             for (const TParcelaAberta& p : lerParcelasAbertas(c, 5, QString(), true)) r << p.documento;
             return r;
         }},
        {"consulta de crédito",
         [](db::Conexao& c) {
             QStringList r;
             for (const QVariantList& l : listarCredito(c, 5, OpcaoCredito::LimiteCredito, DATA_BAIXA, 0).linhas)
                 r << l.at(1).toString();
             return r;
         }},
        {"tela de juros",
         [](db::Conexao& c) {
             QStringList r;
             for (const TParcelaJuros& p :
                  carregarParcelasJuros(c, 5, QDate(2026, 1, 1), QDate(2027, 12, 31), DATA_BAIXA, QString()))
                 r << p.documento;
             return r;
         },
         // Due up to the business date only: 101-1/1 is not yet.
         ORDEM.mid(0, 5)},
    };
    for (const Leitor& l : leitores) {
        SCOPED_TRACE(l.nome);
        EXPECT_EQ(l.documentos(conexao()), l.esperado);
    }
    // With the instalment numbers written the interest screen lists the same.
    conexao().executar(QStringLiteral("update Parcela set nrParcelas = 1 where dsLancamento = '000300'"));
    EXPECT_EQ(leitores[3].documentos(conexao()), leitores[3].esperado);
}

// A settlement that does not cover all three pays them from the first
// number on: the ticked ones in list order, the amount left over to the
// unticked ones in list order.
TEST_P(OrdemDasParcelas, BaixaParcialPagaPrimeiroONumeroMenor) {
    struct Caso {
        const char* nome;
        QStringList marcadas;
        const char* valor;
        QStringList esperado;   // document|amortised|paid on, of launch 000300
    };
    const QString hoje = DATA_BAIXA.toString(QStringLiteral("dd/MM/yyyy"));
    const Caso casos[] = {
        {"as três marcadas, 70,00",
         {QStringLiteral("000300-1/12"), QStringLiteral("000300-2/12"), QStringLiteral("000300-10/12")},
         "70",
         {QStringLiteral("000300-1/12|30,00|") + hoje, QStringLiteral("000300-2/12|30,00|") + hoje,
          QStringLiteral("000300-10/12|10,00|null")}},
        {"só a 1/12 marcada, 40,00: o resto vai à 2/12",
         {QStringLiteral("000300-1/12")},
         "40",
         {QStringLiteral("000300-1/12|30,00|") + hoje, QStringLiteral("000300-2/12|10,00|null"),
          QStringLiteral("000300-10/12|0,00|null")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conexao().executar(QStringLiteral("update Parcela set vlAmortizado = 0, dtPagamento = NULL "
                                          "where dsLancamento = '000300'"));
        TDadosBaixa d = baixa(conexao(), c.marcadas, c.valor);
        d.recebido.dinheiro = d.valorBaixa;
        TBaixaParcelas store(conexao());
        ASSERT_NO_THROW(store.gravar(d));
        QStringList lidas;
        for (const QString& doc : {QStringLiteral("000300-1/12"), QStringLiteral("000300-2/12"),
                                   QStringLiteral("000300-10/12")}) {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("select dsDocumento, vlAmortizado, dtPagamento from Parcela "
                                    "where dsLancamento = '000300' and dsDocumento = :D"));
            q.param(QStringLiteral("D"), doc);
            q.open();
            lidas << q.campo(0).asString().trimmed() + QLatin1Char('|') + q.campo(1).asCurrency().formatar(2) +
                         QLatin1Char('|') +
                         (q.campo(2).isNull() ? QStringLiteral("null")
                                              : q.campo(2).asDate().toString(QStringLiteral("dd/MM/yyyy")));
            q.close();
        }
        EXPECT_EQ(lidas, c.esperado);
    }
}

INSTANCIAR_EM_CADA_BANCO(OrdemDasParcelas);

namespace {

// This program's own instalments of a six-digit launch with eleven of them:
// the document keeps the last ten characters, so "654321-10/11" is stored as
// "4321-10/11", as long as "54321-2/11". Written with their numbers, out of
// order, all due on 01/11/2026.
class OrdemPeloNumeroDaParcela : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        prepararClienteDevedor(conexao());
        conexao().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtEmissao, "
                                          "cdComissao, vlDesconto) values ('654321', 5, 'F', 1, '2026-10-01', 7, 0)"));
        const std::pair<const char*, int> parcelas[] = {{"4321-10/11", 10}, {"54321-2/11", 2}, {"54321-1/11", 1}};
        for (const auto& [doc, numero] : parcelas) {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, "
                                    "vlValor, dtVencimento, vlAmortizado, vlAcrescimo, vlDesconto, dsObservacao) "
                                    "values ('654321', 5, 'F', :D, :N, 30, :VENC, 0, 0, 0, '')"));
            q.param(QStringLiteral("D"), QString::fromLatin1(doc));
            q.param(QStringLiteral("N"), numero);
            q.param(QStringLiteral("VENC"), QDate(2026, 11, 1));
            q.execSQL();
        }
    }
};

const QStringList DO_LANCAMENTO = {QStringLiteral("54321-1/11"), QStringLiteral("54321-2/11"),
                                   QStringLiteral("4321-10/11")};

} // namespace

TEST_P(OrdemPeloNumeroDaParcela, ListasDoClienteNaOrdemDosNumeros) {
    struct Leitor {
        const char* nome;
        std::function<QStringList(db::Conexao&)> documentos;
    };
    const Leitor leitores[] = {
        {"lista da baixa do lançamento",
         [](db::Conexao& c) {
             QStringList r;
             for (const TParcelaAberta& p : lerParcelasAbertas(c, 5, QStringLiteral("654321"), false)) r << p.documento;
             return r;
         }},
        {"lista da baixa pelo valor bruto",
         [](db::Conexao& c) {
             QStringList r;
             for (const TParcelaAberta& p : lerParcelasAbertas(c, 5, QString(), true)) r << p.documento;
             return r.mid(0, 3);
         }},
        {"consulta de crédito",
         [](db::Conexao& c) {
             QStringList r;
             for (const QVariantList& l : listarCredito(c, 5, OpcaoCredito::LimiteCredito, DATA_BAIXA, 0).linhas)
                 r << l.at(1).toString();
             return r.mid(0, 3);
         }},
        {"tela de juros",
         [](db::Conexao& c) {
             QStringList r;
             for (const TParcelaJuros& p :
                  carregarParcelasJuros(c, 5, QDate(2026, 1, 1), QDate(2027, 12, 31), DATA_BAIXA, QString()))
                 r << p.documento;
             return r.mid(0, 3);
         }},
    };
    for (const Leitor& l : leitores) {
        SCOPED_TRACE(l.nome);
        EXPECT_EQ(l.documentos(conexao()), DO_LANCAMENTO);
    }
}

// Only the first one ticked and 40,00: the 10,00 left over goes to 2/11.
TEST_P(OrdemPeloNumeroDaParcela, BaixaParcialPagaA2AntesDa10) {
    const QString hoje = DATA_BAIXA.toString(QStringLiteral("dd/MM/yyyy"));
    TDadosBaixa d = baixa(conexao(), {QStringLiteral("54321-1/11")}, "40");
    d.recebido.dinheiro = d.valorBaixa;
    TBaixaParcelas store(conexao());
    ASSERT_NO_THROW(store.gravar(d));
    QStringList lidas;
    for (const QString& doc : DO_LANCAMENTO) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select vlAmortizado, dtPagamento from Parcela "
                                "where dsLancamento = '654321' and dsDocumento = :D"));
        q.param(QStringLiteral("D"), doc);
        q.open();
        lidas << doc + QLatin1Char('|') + q.campo(0).asCurrency().formatar(2) + QLatin1Char('|') +
                     (q.campo(1).isNull() ? QStringLiteral("null")
                                          : q.campo(1).asDate().toString(QStringLiteral("dd/MM/yyyy")));
        q.close();
    }
    EXPECT_EQ(lidas, (QStringList{QStringLiteral("54321-1/11|30,00|") + hoje, QStringLiteral("54321-2/11|10,00|null"),
                                  QStringLiteral("4321-10/11|0,00|null")}));
}

INSTANCIAR_EM_CADA_BANCO(OrdemPeloNumeroDaParcela);

} // namespace arquivo_OrdemDasParcelasTest
