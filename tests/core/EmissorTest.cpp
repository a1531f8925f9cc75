/*
 * Checks, against a database, how much of a sale was paid with the customer's credit and whether a
 * pre-sale has already become a sale. The fixture's helpers insert rows into Caixa and Orcamento;
 * the tests then call TNEGEmissor and compare its answer with those rows. Another test drops both
 * tables first, to see in what form a database failure reaches the caller. The last one runs no
 * query: it expands the SQL of TDAOEmissor for SQL Server and compares the text word for word.
 */
#include <gtest/gtest.h>

#include "core/DAOEmissor.h"
#include "core/HistoricosCaixa.h"
#include "core/NEGEmissor.h"
#include "platform/db/Dialeto.h"
#include "tests/fixtures/ModuloDeTeste.h"

#include <functional>
#include <typeinfo>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_EmissorTest {

namespace {

class EmissorEmBanco : public TesteEmModulo {
protected:
    // The customer is fixed at 5, so a look-up for customer 6 has to find nothing. The type
    // defaults to a product sale, the one getValorPagoCredito counts; pass another type for a row
    // it must leave out.
    void caixa(const QString& lancamento, const QString& status, const QString& extenso, double valor,
               const QString& tipo = caixaVendaDeProdutos()) {
        executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, dsExtenso, vlValor, dsCaixa) "
                                "values (:l, 5, :s, :e, :v, :t)"),
                 {{"l", lancamento}, {"s", status}, {"e", extenso}, {"v", valor}, {"t", tipo}});
    }
    // The launch is a QVariant so that a null one is stored as SQL NULL, which the query's "is not
    // null" test depends on.
    void orcamento(int numero, const QString& impresso, const QVariant& lancamento) {
        executar(QStringLiteral("insert into Orcamento (nrOrcamento, dsImpresso, dsLancamento_1) values (:n, :i, :l)"),
                 {{"n", numero}, {"i", impresso}, {"l", lancamento}});
    }
};

} // namespace

TEST_P(EmissorEmBanco, ValorPagoComCredito) {
    caixa(QStringLiteral("000010"), QStringLiteral("F"), QStringLiteral("Dinheiro"), 74.5);
    caixa(QStringLiteral("000010"), QStringLiteral("F"), QStringLiteral("Credito"), 25.55);
    caixa(QStringLiteral("000011"), QStringLiteral("F"), QStringLiteral("Dinheiro"), 10);
    // Upper case with a trailing blank still counts, because the query compares
    // UPPER(RTRIM(dsExtenso)) with 'CREDITO'.
    caixa(QStringLiteral("000012"), QStringLiteral("F"), QStringLiteral("CREDITO "), 3);

    // deBruto takes ten-thousandths, so 25.55 is 255500. The 74.5 in cash under the same launch
    // stays out.
    EXPECT_EQ(TNEGEmissor::getValorPagoCredito(QStringLiteral("000010"), QStringLiteral("F"), 5),
              Currency::deBruto(255500));
    // A lower-case status must match too; the SQL text upper-cases the column but not the
    // :dsstatus parameter.
    EXPECT_EQ(TNEGEmissor::getValorPagoCredito(QStringLiteral("000010"), QStringLiteral("f"), 5),
              Currency::deBruto(255500));
    EXPECT_EQ(TNEGEmissor::getValorPagoCredito(QStringLiteral("000011"), QStringLiteral("F"), 5), Currency());
    EXPECT_EQ(TNEGEmissor::getValorPagoCredito(QStringLiteral("000010"), QStringLiteral("B"), 5), Currency());
    EXPECT_EQ(TNEGEmissor::getValorPagoCredito(QStringLiteral("000010"), QStringLiteral("F"), 6), Currency());
    EXPECT_EQ(TNEGEmissor::getValorPagoCredito(QStringLiteral("000012"), QStringLiteral("F"), 5),
              Currency::deBruto(30000));
}

// A settlement of the sale's instalments paid with the customer's credit
// writes its "Credito" row under the sale's customer, status and number; it
// is not the part of the sale paid with credit, whichever row comes first.
TEST_P(EmissorEmBanco, ValorPagoComCreditoSoDaPropriaVenda) {
    struct Caso {
        const char* lancamento;
        double daBaixa;
        QVariant daVenda;  // null: the sale took no credit
        Currency esperado;
    };
    const Caso casos[] = {
        {"000020", 30, QVariant(), Currency()},
        {"000021", 30, 25.55, Currency::deBruto(255500)},
    };
    for (const Caso& c : casos) {
        const QString lancamento = QString::fromLatin1(c.lancamento);
        // The settlement's row goes in first, so taking the first credit row would give 30, and
        // adding up both would give 55.55, instead of the expected 25.55.
        caixa(lancamento, QStringLiteral("F"), QStringLiteral("Credito"), c.daBaixa, caixaRecebimentoDeContas());
        if (!c.daVenda.isNull()) caixa(lancamento, QStringLiteral("F"), QStringLiteral("Credito"), c.daVenda.toDouble());
        EXPECT_EQ(TNEGEmissor::getValorPagoCredito(lancamento, QStringLiteral("F"), 5), c.esperado) << c.lancamento;
    }
}

// Both conditions are needed: printed and with a launch. Orders 13 and 14 each miss one of them.
TEST_P(EmissorEmBanco, PrevendaJaTransformada) {
    orcamento(12, QStringLiteral("S"), QStringLiteral("000031"));
    orcamento(13, QStringLiteral("S"), QVariant());                    // printed, no launch
    orcamento(14, QStringLiteral("N"), QStringLiteral("000032"));      // launch, not printed
    orcamento(15, QStringLiteral("s"), QStringLiteral("000033"));
    EXPECT_TRUE(TNEGEmissor::prevendaJaFoiTransformada(QStringLiteral("12")));
    // nrOrcamento holds the number 12, so leading zeros in the typed text make no difference.
    EXPECT_TRUE(TNEGEmissor::prevendaJaFoiTransformada(QStringLiteral("000012")));
    EXPECT_FALSE(TNEGEmissor::prevendaJaFoiTransformada(QStringLiteral("13")));
    EXPECT_FALSE(TNEGEmissor::prevendaJaFoiTransformada(QStringLiteral("14")));
    EXPECT_TRUE(TNEGEmissor::prevendaJaFoiTransformada(QStringLiteral("15")));
    // An order that does not exist answers false and raises nothing.
    EXPECT_FALSE(TNEGEmissor::prevendaJaFoiTransformada(QStringLiteral("99")));
}

TEST_P(EmissorEmBanco, FalhaDoBancoVoltaComoExcecaoSimplesComAMesmaMensagem) {
    modulo().conexao().executar(QStringLiteral("drop table Caixa"));
    modulo().conexao().executar(QStringLiteral("drop table Orcamento"));
    const std::function<void()> chamadas[] = {
        [] { TNEGEmissor::getValorPagoCredito(QStringLiteral("1"), QStringLiteral("F"), 1); },
        [] { TNEGEmissor::prevendaJaFoiTransformada(QStringLiteral("1")); },
    };
    for (const auto& chamada : chamadas) {
        try {
            chamada();
            ADD_FAILURE() << "sem exceção";
        } catch (const Excecao& e) {
            // typeid on the reference gives the thrown object's real class, so a class derived
            // from Excecao, though caught here, would fail the comparison.
            EXPECT_EQ(typeid(e), typeid(Excecao));
            EXPECT_FALSE(e.mensagem().isEmpty());
        }
    }
}

INSTANCIAR_EM_CADA_BANCO(EmissorEmBanco);

// The dialect is built from the engine's name alone, so SQL Server's text, with its NOLOCK hints,
// is checked without a server.
TEST(Emissor, TextoParaSqlServer) {
    const auto d = db::criarDialeto(db::Motor::SQLServer);
    EXPECT_EQ(d->expandir(TDAOEmissor::sqlValorPagoCredito()),
              QStringLiteral("Select vlValor From Caixa WITH (NOLOCK) Where dslancamento = :numeroLancamento "
                             "and cdPessoa = :cdpessoa and UPPER(RTRIM(dsstatus)) = :dsstatus "
                             "and UPPER(RTRIM(dsExtenso)) = 'CREDITO' and UPPER(RTRIM(dsCaixa)) = UPPER(:daVenda)"));
    EXPECT_EQ(d->expandir(TDAOEmissor::sqlPrevendaTransformada()),
              QStringLiteral("Select 1 as encontrado From Orcamento WITH (NOLOCK) Where nrOrcamento = :numeroPrevenda "
                             "and UPPER(RTRIM(dsImpresso)) = 'S' and dsLancamento_1 is not null"));
}

} // namespace arquivo_EmissorTest
