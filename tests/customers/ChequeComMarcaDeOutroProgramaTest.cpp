// Cheques whose marks another program sharing the database wrote in another
// case (status 'a', 'p', 'd'; the returned mark 'd'), and every figure that
// picks cheques by a mark: the financial look-up's tabs, its «Limite de
// crédito» and «Cheques devolvidos» lists and the period's totals, and the
// sale's credit check, on SQLite and PostgreSQL. The shop's database
// compares flags case aside, so each figure is the sum of the rows whose mark,
// upper-cased, is the figure's. A cheque still to clear and marked returned
// is returned (cheque::devolvido) in the look-up's returned lists and tab as
// in the release form, and not in its tab of cheques to clear.

#include <gtest/gtest.h>

#include "customers/ConsultaCredito.h"
#include "payment/SituacaoFinanceira.h"
#include "platform/money/TextoDecimal.h"
#include "tests/customers/ReceberFixture.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ChequeComMarcaDeOutroProgramaTest {

namespace {

class ChequeComMarcaDeOutroPrograma : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        receber::criarCliente(modulo());
    }
};

TEST_P(ChequeComMarcaDeOutroPrograma, CadaFiguraSomaAsLinhasDaSuaMarca) {
    struct Linha {
        const char* status;
        const char* situacao;  // nullptr: NULL
        int valor;
    };
    // Good for after the day of the look-up, inside its period.
    const Linha linhas[] = {
        {"A", nullptr, 10}, {"a", nullptr, 20}, {"P", nullptr, 1},  {"p", nullptr, 80},
        {"D", nullptr, 2},  {"d", nullptr, 160}, {"A", "D", 320},   {"A", "d", 640},
    };
    Currency aCompensar, preDatados, compensados, devolvidos, marcadosDevolvidos;
    int n = 0;
    for (const Linha& l : linhas) {
        executar(QStringLiteral("insert into Cheque (nrCodigo, cdPessoa, cdBanco, dsCheque, vlCheque, dtBompara, "
                                "DtCompensacao, dsstatus, dsSitCheque, CpfCnpj) values (:n, 51, '1', :c, :v, :b, :b, "
                                ":s, :t, '11144477735')"),
                 {{"n", ++n},
                  {"c", QStringLiteral("CH%1").arg(n)},
                  {"v", l.valor},
                  {"b", receber::dia(2024, 3, 20)},
                  {"s", QString::fromLatin1(l.status)},
                  {"t", l.situacao ? QVariant(QString::fromLatin1(l.situacao)) : QVariant(QMetaType(QMetaType::QString))}});
        const Currency v = Currency::deBruto(std::int64_t{l.valor} * 10000);
        const QString status = QString::fromLatin1(l.status).toUpper();
        const bool marcado = l.situacao && QString::fromLatin1(l.situacao).toUpper() == QLatin1String("D");
        if (status == QLatin1String("A")) aCompensar += v;
        if (status == QLatin1String("A") && !marcado) preDatados += v;
        if (status == QLatin1String("A") && marcado) marcadosDevolvidos += v;
        if (status == QLatin1String("P")) compensados += v;
        if (status == QLatin1String("D")) devolvidos += v;
    }
    db::Conexao& c = modulo().conexao();
    auto m = [](const Currency& v) { return decimal::formatarMoeda(v); };
    const TTotaisPeriodo periodo = calcularTotaisPeriodo(c, 51, 3, receber::HOJE, 0);
    TSituacaoFinanceira situacao(c);
    const TFigurasFinanceiras restricoes = situacao.lerFiguras(51, receber::HOJE, 0);
    const QStringList figuras{
        QStringLiteral("aba a compensar ") + m(listarCheques(c, StatusCheque::ACompensar, 51, {}).total),
        QStringLiteral("aba a compensar pelo CPF ") +
            m(listarCheques(c, StatusCheque::ACompensar, std::nullopt, QStringLiteral("11144477735")).total),
        QStringLiteral("aba compensados ") + m(listarCheques(c, StatusCheque::Compensado, 51, {}).total),
        QStringLiteral("aba devolvidos ") + m(listarCheques(c, StatusCheque::Devolvido, 51, {}).total),
        QStringLiteral("lista devolvidos ") + m(listarCredito(c, 51, OpcaoCredito::ChequesDevolvidos, receber::HOJE, 0).total),
        QStringLiteral("limite a clarear ") +
            m(listarCredito(c, 51, OpcaoCredito::LimiteCredito, receber::HOJE, 0).chequesAClarear),
        QStringLiteral("período a compensar ") + m(periodo.chequesACompensar),
        QStringLiteral("período compensados ") + m(periodo.chequesCompensados),
        QStringLiteral("liberação pré-datados ") + m(restricoes.chequesPre),
        QStringLiteral("liberação devolvidos ") + m(restricoes.chequesDevolvidos),
    };
    const QStringList esperado{
        QStringLiteral("aba a compensar ") + m(preDatados),
        QStringLiteral("aba a compensar pelo CPF ") + m(preDatados),
        QStringLiteral("aba compensados ") + m(compensados),
        QStringLiteral("aba devolvidos ") + m(devolvidos + marcadosDevolvidos),
        QStringLiteral("lista devolvidos ") + m(devolvidos + marcadosDevolvidos),
        QStringLiteral("limite a clarear ") + m(aCompensar),
        QStringLiteral("período a compensar ") + m(aCompensar),
        QStringLiteral("período compensados ") + m(compensados),
        QStringLiteral("liberação pré-datados ") + m(preDatados),
        QStringLiteral("liberação devolvidos ") + m(devolvidos + marcadosDevolvidos),
    };
    EXPECT_EQ(figuras, esperado) << figuras.join(QStringLiteral(" | ")).toStdString();
}

} // namespace

INSTANCIAR_EM_CADA_BANCO(ChequeComMarcaDeOutroPrograma);

} // namespace arquivo_ChequeComMarcaDeOutroProgramaTest
