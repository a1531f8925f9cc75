#include <gtest/gtest.h>

#include "customers/BaixaParcelas.h"
#include "customers/ConsultaCredito.h"
#include "customers/JurosParcelas.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "tests/customers/ReceberFixture.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_LancamentoDigitadoTest {

// The launch number the operator types to narrow a customer's list (the
// interest screen, the settlement's "one launch only", the credit list of the
// credit enquiry) finds the launch however another program stored it.

namespace {

class LancamentoDigitado : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        receber::criarCenario(modulo());
    }
    Currency acrescimo(const QString& documento) {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select vlAcrescimo from Parcela where RTRIM(dsDocumento) = :d and cdPessoa = 51"));
        q.param(QStringLiteral("d"), documento);
        q.open();
        return q.campo(QStringLiteral("vlAcrescimo")).asCurrency();
    }
};

} // namespace

// Launches 000100 (sale) and 000102 (credit) stored with blanks after the
// number, in Lancto and Parcela alike, and typed as the number, with or
// without blanks around it: each filter lists the same rows the whole list
// holds for that launch, and the interest found through the filter is saved
// on the rows as they are stored.
TEST_P(LancamentoDigitado, GravadoComEspacosNoFimAchadoPeloNumero) {
    const struct {
        const char* gravado;   // what is put after the number
        const char* digitado;
    } casos[] = {
        {"", "000100"},          // as this program writes it
        {" ", "000100"},
        {"  ", "000100"},
        {" ", " 000100 "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string("gravado com '") + c.gravado + "', digitado '" + c.digitado + "'");
        for (const char* tabela : {"Lancto", "Parcela"})
            executar(QStringLiteral("update %1 set dsLancamento = RTRIM(dsLancamento) || :s where cdPessoa = 51 "
                                    "and RTRIM(dsLancamento) in ('000100', '000102')")
                         .arg(QLatin1String(tabela)),
                     {{"s", QString::fromLatin1(c.gravado)}});
        const QString digitado = QString::fromLatin1(c.digitado);
        const QString credito = QString(digitado).replace(QStringLiteral("000100"), QStringLiteral("000102"));

        // Settlement, one launch only (the screen passes the digits).
        std::vector<TParcelaAberta> todas = lerParcelasAbertas(modulo().conexao(), 51, QString(), false);
        QStringList esperadas;
        for (const TParcelaAberta& p : todas)
            if (p.lancamento == u"000100") esperadas << p.documento;
        ASSERT_EQ(esperadas.size(), 3);
        QStringList achadas;
        for (const TParcelaAberta& p :
             lerParcelasAbertas(modulo().conexao(), 51, digitado.trimmed(), false))
            achadas << p.documento;
        EXPECT_EQ(achadas, esperadas) << "baixa";

        // Credit enquiry, the credit list of one launch.
        const TListaCredito tudo = listarCredito(modulo().conexao(), 51, OpcaoCredito::Credito, receber::HOJE, 0);
        QList<QVariantList> doCredito;
        for (const QVariantList& l : tudo.linhas)
            if (l.value(0).toString() == u"000102") doCredito << l;
        ASSERT_EQ(doCredito.size(), 1);
        EXPECT_EQ(listarCredito(modulo().conexao(), 51, OpcaoCredito::Credito, receber::HOJE, 0, credito).linhas,
                  doCredito)
            << "consulta de crédito";

        // Interest screen: listed, computed (2 %) and saved.
        QList<TParcelaJuros> juros = carregarParcelasJuros(modulo().conexao(), 51, receber::HOJE.addDays(-3650),
                                                           receber::HOJE, receber::HOJE, digitado);
        ASSERT_EQ(juros.size(), 2) << "juros";
        EXPECT_EQ(juros[0].documento, QStringLiteral("000100-1/3"));
        EXPECT_EQ(juros[0].lancamento, QStringLiteral("000100"));
        calcularJurosDasParcelas(juros, Currency::deDouble(2), Currency());
        try {
            EXPECT_EQ(gravarAcrescimosJuros(modulo().conexao(), 51, juros, {}), 2);
        } catch (const Excecao& e) {
            ADD_FAILURE() << e.mensagem().toStdString();
        }
        EXPECT_EQ(acrescimo(QStringLiteral("000100-1/3")), Currency::deDouble(2));
        EXPECT_EQ(acrescimo(QStringLiteral("000100-2/3")), Currency::deDouble(2));
        executar(QStringLiteral("update Parcela set vlAcrescimo = 0 where cdPessoa = 51"));

        // Another launch is still not found.
        EXPECT_TRUE(lerParcelasAbertas(modulo().conexao(), 51, QStringLiteral("00010"), false).empty());
        EXPECT_TRUE(listarCredito(modulo().conexao(), 51, OpcaoCredito::Credito, receber::HOJE, 0,
                                  QStringLiteral("00010"))
                        .linhas.isEmpty());
        EXPECT_TRUE(carregarParcelasJuros(modulo().conexao(), 51, receber::HOJE.addDays(-3650), receber::HOJE,
                                          receber::HOJE, QStringLiteral("00010"))
                        .isEmpty());
    }
}

INSTANCIAR_EM_CADA_BANCO(LancamentoDigitado);

} // namespace arquivo_LancamentoDigitadoTest
