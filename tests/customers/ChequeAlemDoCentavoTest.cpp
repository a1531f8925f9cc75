// Cheques to clear whose value another program wrote with more than two
// places (10,005), and every figure that tells them: the financial look-up
// («Consultar Financeiro»: «Limite de crédito» with what is left of the
// limit, the cheques tab, the period's «a compensar») and the sale's credit
// check, on SQLite and PostgreSQL. A cheque is worth its value at the cent
// (halves away from zero), each line as shown; a total is the sum of the
// lines, so the look-up's «what is left» is what the credit check lets
// through.

#include <gtest/gtest.h>

#include "customers/ConsultaCredito.h"
#include "payment/SituacaoFinanceira.h"
#include "platform/money/TextoDecimal.h"
#include "tests/customers/ReceberFixture.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ChequeAlemDoCentavoTest {

namespace {

class ChequeAlemDoCentavo : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        receber::criarCliente(modulo());
        // Only the limit is checked at the sale.
        executar(QStringLiteral("delete from Configuracao"));
        executar(QStringLiteral("insert into Configuracao (cdConfiguracao, dsbloqatrazo, dsbloqlimite, dschequedev, "
                                "CAMPO_16) values (1, 'N', 'S', 'N', 0)"));
    }

    // Three post-dated cheques of `valor` to clear, good for after today.
    void cheques(const char* valor) {
        executar(QStringLiteral("delete from Cheque"));
        for (int n = 1; n <= 3; ++n)
            executar(QStringLiteral("insert into Cheque (nrCodigo, cdPessoa, cdBanco, dsCheque, vlCheque, dtBompara, "
                                    "DtCompensacao, dsstatus, CpfCnpj) values (:n, 51, '1', :c, :v, :b, :b, 'A', "
                                    "'11144477735')"),
                     {{"n", n},
                      {"c", QStringLiteral("CH%1").arg(n)},
                      {"v", Currency::deTexto(QString::fromLatin1(valor))->paraTextoSql()},
                      {"b", receber::dia(2024, 4, 1)}});
    }

    bool liberada(const char* valor) {
        TSituacaoFinanceira situacao(modulo().conexao());
        TVerificacaoFinanceira v;
        v.valorAFaturar = *Currency::deTexto(QString::fromLatin1(valor));
        v.cdPessoa = 51;
        v.dataServidor = receber::HOJE;
        v.diasBloqueio = 0;
        return situacao.semRestricoes(v);
    }

    // The figures as the look-up's screen shows them (at the cent, as its
    // fields format them) and the credit check's answer for a sale of
    // `cabe` and of `naoCabe`.
    QStringList figuras(const char* cabe, const char* naoCabe) {
        db::Conexao& c = modulo().conexao();
        const TListaCredito limite = listarCredito(c, 51, OpcaoCredito::LimiteCredito, receber::HOJE, 0);
        const TListaCredito aba = listarCheques(c, StatusCheque::ACompensar, 51, QString());
        const TTotaisPeriodo t = calcularTotaisPeriodo(c, 51, 3, receber::HOJE, 0);
        QStringList linhas;
        for (const QVariantList& l : aba.linhas) linhas << l[3].toString();
        const Currency limiteDoCliente = lerClientesCredito(c).value(0).limite;
        return {QStringLiteral("a clarear ") + decimal::formatarMoeda(limite.chequesAClarear),
                QStringLiteral("saldo + cheques ") + decimal::formatarMoeda(limite.total),
                QStringLiteral("livre ") + decimal::formatarMoeda(limiteDoCliente - limite.total),
                QStringLiteral("aba ") + linhas.join(QLatin1Char(' ')) + QStringLiteral(" = ") +
                    decimal::formatarMoeda(aba.total),
                QStringLiteral("a compensar ") + decimal::formatarMoeda(t.chequesACompensar),
                QString::fromLatin1(cabe) + (liberada(cabe) ? QStringLiteral(" liberada") : QStringLiteral(" recusada")),
                QString::fromLatin1(naoCabe) +
                    (liberada(naoCabe) ? QStringLiteral(" liberada") : QStringLiteral(" recusada"))};
    }
};

// Limit 100,00. Three cheques of 10,005 are 30,03 (10,01 each), leaving
// 69,97: a sale of 69,97 goes through, 69,98 does not. Of 10,004 they are
// 30,00 and leave 70,00. Three of 40,005 pass the limit by 20,03.
TEST_P(ChequeAlemDoCentavo, CadaChequeNoCentavoNaConsultaENaLiberacao) {
    const struct {
        const char* valor;
        const char* cabe;
        const char* naoCabe;
        QStringList esperado;
    } casos[] = {
        {"10,005", "69,97", "69,98",
         {"a clarear 30,03", "saldo + cheques 30,03", "livre 69,97", "aba 10,01 10,01 10,01 = 30,03",
          "a compensar 30,03", "69,97 liberada", "69,98 recusada"}},
        {"10,004", "70,00", "70,01",
         {"a clarear 30,00", "saldo + cheques 30,00", "livre 70,00", "aba 10,00 10,00 10,00 = 30,00",
          "a compensar 30,00", "70,00 liberada", "70,01 recusada"}},
        {"40,005", "0,01", "0,02",
         {"a clarear 120,03", "saldo + cheques 120,03", "livre -20,03", "aba 40,01 40,01 40,01 = 120,03",
          "a compensar 120,03", "0,01 recusada", "0,02 recusada"}},
    };
    executar(QStringLiteral("update Cliente set dsLimCredito = 100 where cdPessoa = 51"));
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.valor);
        cheques(caso.valor);
        const QStringList f = figuras(caso.cabe, caso.naoCabe);
        EXPECT_EQ(f, caso.esperado) << f.join(QStringLiteral(" | ")).toStdString();
    }
}

} // namespace

INSTANCIAR_EM_CADA_BANCO(ChequeAlemDoCentavo);

} // namespace arquivo_ChequeAlemDoCentavoTest
