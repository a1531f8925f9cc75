#include <gtest/gtest.h>

#include "customers/CdRecJuros.h"
#include "platform/db/Query.h"
#include "platform/report/Saida.h"
#include "platform/ui/Mensagem.h"
#include "tests/customers/ReceberFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_SimulacaoDeJurosComDescontoTest {

// The interest simulation against what Salvar then stores, when the
// operator typed a discount in the grid: the printed balance and totals are
// the instalments' balances after the save.

namespace {

class SimulacaoDeJurosComDesconto : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        receber::criarCenario(modulo());
        executar(QStringLiteral("delete from Configuracao"));
        executar(QStringLiteral("insert into Configuracao (cdConfiguracao, nmEmpresa, nrJurosDia) values "
                                "(1, 'KELV COMERCIO', 0.033)"));
    }
    static void digitar(QLineEdit* e, const QString& texto) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Tab);
    }
    static void editar(QTableWidget* grade, int linha, int coluna, const QString& texto) {
        grade->setCurrentCell(linha, coluna);
        grade->editItem(grade->item(linha, coluna));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, texto);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    // The balance of each instalment of 000100 as the database holds it.
    QStringList saldos() {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select dsDocumento, (vlValor + COALESCE(vlAcrescimo, 0)) - (COALESCE(vlDesconto, 0) + "
                                "COALESCE(vlAmortizado, 0)) as saldo from Parcela where cdPessoa = 51 and "
                                "dsLancamento = '000100' order by nrParcelas"));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next())
            r << q.campo(QStringLiteral("dsDocumento")).asString().trimmed() + QLatin1Char(' ') +
                     q.campo(QStringLiteral("saldo")).asCurrency().formatar(2);
        return r;
    }
};

}  // namespace

// Fine of 2 % computed (2,99 and 2,00 on the two instalments of 100,00 due),
// and a discount of 10,00 typed for the first. Salvar stores that discount
// with the surcharge: the first instalment then owes 92,99. The simulation
// printed 100,00 + 2,99 = 102,99 for it and «Totais» 204,99, the discount
// nowhere; now its balance is the one the save leaves before the new
// surcharge (90,00), 92,99 and 194,99, what the instalments owe after the save.
TEST_P(SimulacaoDeJurosComDesconto, SimulacaoContaODescontoDigitadoComoOSalvarGrava) {
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem& m) {
        return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao;
    };
    QTemporaryDir pasta;
    rel::SaidaEmPdf saida(pasta.path());
    rel::Saida* anterior = rel::definirSaida(&saida);
    auto f = std::make_unique<TFrmCdRecJuros>(modulo().conexao(), QStringLiteral("51"),
                                              QStringLiteral("ANA RECEBE | 51"), receber::HOJE);
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    digitar(f->EdtMulta, QStringLiteral("2"));
    f->BtnMdExcluir->setFocus();
    QTest::keyClick(f->BtnMdExcluir, Qt::Key_Space);
    ASSERT_EQ(f->SgContas->item(1, 6)->text(), QStringLiteral("2,99"));
    editar(f->SgContas, 1, 7, QStringLiteral("10,00"));
    if (HasFatalFailure()) return;
    QTest::keyClick(f->SgContas, Qt::Key_Escape);
    rel::definirSaida(anterior);
    ASSERT_EQ(saida.documentos.size(), 1);
    const rel::Documento& d = saida.documentos.first();
    EXPECT_EQ(d.textos(QStringLiteral("QRDBValor")), (QStringList{QStringLiteral("90,00"), QStringLiteral("100,00")}));
    EXPECT_EQ(d.textos(QStringLiteral("QRDBAcrescimo")), (QStringList{QStringLiteral("2,99"), QStringLiteral("2,00")}));
    EXPECT_EQ(d.textos(QStringLiteral("QRExprTotal")), (QStringList{QStringLiteral("92,99"), QStringLiteral("102,00")}));
    EXPECT_EQ(d.textos(QStringLiteral("QRExprGeral")), QStringList{QStringLiteral("194,99")});

    f->BtnMdSalvar->setFocus();
    QTest::keyClick(f->BtnMdSalvar, Qt::Key_Space);
    EXPECT_EQ(saldos(), (QStringList{QStringLiteral("000100-1/3 92,99"), QStringLiteral("000100-2/3 102,00"),
                                     QStringLiteral("000100-3/3 100,00")}));
}

INSTANCIAR_EM_CADA_BANCO(SimulacaoDeJurosComDesconto);

} // namespace arquivo_SimulacaoDeJurosComDescontoTest
