// A launch whose surcharge or discount another program left NULL, in the
// figures that add a launch's value, surcharge and discount: the customer's
// purchases of the period («Consultar Financeiro», «Calcular») and the value
// of each order in «Consultar Pedidos», on SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include "customers/ConsultaCredito.h"
#include "fiscal/ConsultaNFe.h"
#include "platform/db/Query.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/TextoNasFalhas.h"

#include <QDate>
#include <QVariant>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ParteNulaDoLancamentoTest {

namespace {

class ParteNulaDoLancamento : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        conexao().executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (5, 'CLIENTE', 'S')"));
    }

    void lancamento(const QString& numero, const QString& status, const QVariant& valor, const QVariant& acrescimo,
                    const QVariant& desconto) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlAcrescimo, "
                                "vlDesconto) values (:N, 5, :S, :D, :V, :A, :DESC)"));
        q.param(QStringLiteral("N"), numero);
        q.param(QStringLiteral("S"), status);
        q.param(QStringLiteral("D"), QDateTime(QDate::currentDate(), QTime(10, 0)));
        auto parte = [&q](const char* nome, const QVariant& v) {
            if (v.isValid()) q.param(QString::fromLatin1(nome), Currency::deDouble(v.toDouble()));
            else q.paramNulo(QString::fromLatin1(nome));
        };
        parte("V", valor);
        parte("A", acrescimo);
        parte("DESC", desconto);
        q.execSQL();
    }
};

// Three orders of the customer today, one with every part, one without the
// surcharge and one without the discount (NULL, as another program may write
// them): each counts in «Qtd de Compras» and its value, surcharge and
// discount in «Valor das Compras» (a part NULL counting as zero, as an
// instalment's part does); «Consultar Pedidos» shows each order's value.
TEST_P(ParteNulaDoLancamento, ParteNulaContaComoZeroNasComprasENosPedidos) {
    lancamento(QStringLiteral("000301"), QStringLiteral("F"), 30.0, 5.0, 2.0);
    lancamento(QStringLiteral("000302"), QStringLiteral("F"), 100.0, QVariant(), 10.0);
    lancamento(QStringLiteral("000303"), QStringLiteral("E"), 50.0, 4.5, QVariant());
    lancamento(QStringLiteral("000304"), QStringLiteral("F"), 20.0, QVariant(), QVariant());

    const TTotaisPeriodo t = calcularTotaisPeriodo(conexao(), 5, 3, QDate::currentDate(), 0);
    EXPECT_EQ(t.quantidadeCompras, 4);
    EXPECT_EQ(t.valorCompras.formatar(2), QStringLiteral("197,50"));   // 33 + 90 + 54,50 + 20
    EXPECT_EQ(t.ticketMedio.formatar(2), QStringLiteral("49,38"));

    QStringList pedidos;
    for (const TPedidoEmitido& p : consultarPedidosEmitidos(conexao(), QDate::currentDate(), QDate::currentDate(), false, {}))
        pedidos << p.numero.trimmed() + QLatin1Char(' ') + p.valor.formatar(2);
    EXPECT_EQ(pedidos, (QStringList{QStringLiteral("000301 33,00"), QStringLiteral("000302 90,00"),
                                    QStringLiteral("000304 20,00")}));
}

}  // namespace

INSTANCIAR_EM_CADA_BANCO(ParteNulaDoLancamento);

} // namespace arquivo_ParteNulaDoLancamentoTest
