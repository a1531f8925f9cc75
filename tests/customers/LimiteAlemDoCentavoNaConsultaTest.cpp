// A credit limit another program wrote beyond the cent (1000,005), in the
// financial look-up («Consultar Financeiro», option «Limite de crédito»):
// the limit shown, the «Limite - Saldo» left and its colour, against the
// sale's credit check, which compares the limit at the cent as its release
// screen shows it. What the look-up says is left is what the check lets
// through, on SQLite and PostgreSQL, the form driven by keys.

#include <gtest/gtest.h>

#include "customers/CreditoCliente.h"
#include "payment/SituacaoFinanceira.h"
#include "platform/ui/GrupoOpcoes.h"
#include "platform/ui/Mensagem.h"
#include "tests/customers/ReceberFixture.h"

#include <QLineEdit>
#include <QtTest/QTest>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_LimiteAlemDoCentavoNaConsultaTest {

namespace {

class LimiteAlemDoCentavoNaConsulta : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        receber::criarCenario(modulo());   // 300,00 open of 000100 (the agreement and the credit stay out)
        executar(QStringLiteral("delete from Configuracao"));
        executar(QStringLiteral("insert into Configuracao (cdConfiguracao, dsbloqatrazo, dsbloqlimite, dschequedev, "
                                "CAMPO_16) values (1, 'N', 'S', 'N', 0)"));
    }

    bool liberada(const QString& valor) {
        TSituacaoFinanceira situacao(modulo().conexao());
        TVerificacaoFinanceira v;
        v.valorAFaturar = *Currency::deTexto(valor);
        v.cdPessoa = 51;
        v.dataServidor = receber::HOJE;
        return situacao.semRestricoes(v);
    }
};

// Open 300,00 plus one post-dated cheque: «Saldo + Cheques P» is 1000,00,
// 1000,01 or 1000,02. A limit of 1000,005 is the 1.000,01 the field shows
// and the check compares; of 999,995, the 1.000,00. Before, the left was
// the exact difference, formatted: 1.000,01 − 1.000,01 read «-0,01» in red
// (the check lets 0,00 more through: nothing, but not over the limit), and
// 1.000,01 − 1.000,02 read «-0,02».
TEST_P(LimiteAlemDoCentavoNaConsulta, LimiteMenosSaldoNoCentavoComoALiberacaoCompara) {
    const struct {
        const char* limite;
        const char* cheque;
        const char* valor;        // EdtValor
        const char* mostrado;     // EdtConsulta
        const char* sobra;        // Edit1
        bool vermelho;
        const char* cabe;         // the largest sale the check lets through (none: "")
    } casos[] = {
        {"1000,005", "700,00", "1.000,00", "1.000,01", "0,01", false, "0,01"},
        {"1000,005", "700,01", "1.000,01", "1.000,01", "0,00", false, ""},
        {"1000,005", "700,02", "1.000,02", "1.000,01", "-0,01", true, ""},
        {"999,995", "700,00", "1.000,00", "1.000,00", "0,00", false, ""},
        {"999,995", "699,99", "999,99", "1.000,00", "0,01", false, "0,01"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.limite) + " / " + caso.cheque);
        executar(QStringLiteral("update Cliente set dsLimCredito = :l where cdPessoa = 51"),
                 {{"l", Currency::deTexto(QString::fromLatin1(caso.limite))->paraTextoSql()}});
        executar(QStringLiteral("delete from Cheque"));
        executar(QStringLiteral("insert into Cheque (nrCodigo, cdPessoa, cdBanco, dsCheque, vlCheque, dtBompara, "
                                "DtCompensacao, dsstatus, CpfCnpj) values (1, 51, '1', 'CH1', :v, :b, :b, 'A', "
                                "'11144477735')"),
                 {{"v", Currency::deTexto(QString::fromLatin1(caso.cheque))->paraTextoSql()},
                  {"b", receber::dia(2024, 4, 1)}});

        ui::RoteiroAtivo roteiro;
        TFrmCreditoCliente f(modulo().conexao(), receber::HOJE, 0);
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.RgConsulta->setItemIndex(static_cast<int>(OpcaoCredito::LimiteCredito));
        f.EdtCdCliente->setFocus();
        QTest::keyClicks(f.EdtCdCliente, QStringLiteral("51"));
        QTest::keyClick(f.EdtCdCliente, Qt::Key_Tab);
        EXPECT_EQ(f.EdtValor->text(), QString::fromLatin1(caso.valor));
        EXPECT_EQ(f.EdtConsulta->text(), QString::fromLatin1(caso.mostrado));
        EXPECT_EQ(f.Edit1->text(), QString::fromLatin1(caso.sobra));
        EXPECT_EQ(f.Edit1->palette().color(QPalette::Text), QColor(caso.vermelho ? Qt::red : Qt::black));

        // The sale's check agrees: what is left goes through, a cent more does not.
        const QString cabe = QString::fromLatin1(caso.cabe);
        if (!cabe.isEmpty()) {
            EXPECT_TRUE(liberada(cabe));
        }
        const Currency umCentoAMais = (cabe.isEmpty() ? Currency() : *Currency::deTexto(cabe)) +
                                      *Currency::deTexto(QStringLiteral("0,01"));
        EXPECT_FALSE(liberada(umCentoAMais.formatar(2)));
    }
}

} // namespace

INSTANCIAR_EM_CADA_BANCO(LimiteAlemDoCentavoNaConsulta);

} // namespace arquivo_LimiteAlemDoCentavoNaConsultaTest
