#include <gtest/gtest.h>

#include "customers/CdRecJuros.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "tests/customers/ReceberFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>

// The interest screen against what Salvar then stores, when the operator
// types a discount or a surcharge in the grid: the «Saldo» column and the
// «Juros + Multa =» and «Total =» labels are what the instalments owe after
// the save.

namespace tela_de_juros_com_desconto {

class TelaDeJurosComDesconto : public TesteEmModulo {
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
        grade->setFocus();
        grade->setCurrentCell(linha, coluna);
        QTest::keyClick(grade, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, texto);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    // The balance of each listed instalment of 000100 as the database holds it.
    QStringList saldos() {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select dsDocumento, (vlValor + COALESCE(vlAcrescimo, 0)) - (COALESCE(vlDesconto, 0) + "
                                "COALESCE(vlAmortizado, 0)) as saldo from Parcela where cdPessoa = 51 and "
                                "dsLancamento = '000100' and nrParcelas < 3 order by nrParcelas"));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next())
            r << q.campo(QStringLiteral("dsDocumento")).asString().trimmed() + QLatin1Char(' ') +
                     q.campo(QStringLiteral("saldo")).asCurrency().formatar(2);
        return r;
    }
};

// Fine of 2 % computed: 000100-1/3 (100,00, a month late) gets 2,99 and
// 000100-2/3 (100,00, due today) 2,00; «Total = 204,99». Then the operator
// types in the grid. The screen showed the listed balance and 204,99
// whatever was typed, while Salvar stored the typed discount (and surcharge):
// it now shows, row by row and in the labels, what the instalments owe after
// the save — the labels' total is the sum of the stored balances.
TEST_P(TelaDeJurosComDesconto, SaldoETotalDaTelaSaoOQueOSalvarGrava) {
    const struct {
        const char* nome;
        int linha, coluna;    // the cell typed (1: 000100-1/3; 6 surcharge, 7 discount)
        const char* digitado;
        int outraLinha = 0, outraColuna = 0;
        const char* outroDigitado = "";
        QStringList saldosNaTela;   // «Saldo» of the two rows
        const char* juros;
        const char* total;
        QStringList gravados;
    } casos[] = {
        {"desconto de 10,00 na primeira", 1, 7, "10,00", 0, 0, "", {"90,00", "100,00"}, "Juros + Multa = 4,99",
         "Total = 194,99", {"000100-1/3 92,99", "000100-2/3 102,00"}},
        {"desconto com meio centavo (lido ao centavo, como o Salvar lê)", 1, 7, "10,005", 0, 0, "",
         {"89,99", "100,00"}, "Juros + Multa = 4,99", "Total = 194,98", {"000100-1/3 92,98", "000100-2/3 102,00"}},
        {"acréscimo e desconto digitados na segunda", 2, 6, "5,00", 2, 7, "0,50", {"100,00", "99,50"},
         "Juros + Multa = 7,99", "Total = 207,49", {"000100-1/3 102,99", "000100-2/3 104,50"}},
        {"desconto digitado e desfeito", 1, 7, "10,00", 1, 7, "0,00", {"100,00", "100,00"}, "Juros + Multa = 4,99",
         "Total = 204,99", {"000100-1/3 102,99", "000100-2/3 102,00"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("update Parcela set vlAcrescimo = 0, vlDesconto = 0 where cdPessoa = 51"));
        ui::RoteiroAtivo roteiro;
        roteiro.roteiro().responder = [](const ui::Mensagem& m) {
            return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao;
        };
        auto f = std::make_unique<TFrmCdRecJuros>(modulo().conexao(), QStringLiteral("51"),
                                                  QStringLiteral("ANA RECEBE | 51"), receber::HOJE);
        f->show();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        digitar(f->EdtMulta, QStringLiteral("2"));
        f->BtnMdExcluir->setFocus();
        QTest::keyClick(f->BtnMdExcluir, Qt::Key_Space);
        ASSERT_EQ(f->SgContas->rowCount(), 3);
        ASSERT_EQ(f->SgContas->item(1, 6)->text(), QStringLiteral("2,99"));
        EXPECT_EQ(f->LblValorTotal->text(), QStringLiteral("Total = 204,99"));

        editar(f->SgContas, c.linha, c.coluna, QString::fromUtf8(c.digitado));
        if (HasFatalFailure()) return;
        if (c.outraLinha) {
            editar(f->SgContas, c.outraLinha, c.outraColuna, QString::fromUtf8(c.outroDigitado));
            if (HasFatalFailure()) return;
        }
        EXPECT_EQ((QStringList{f->SgContas->item(1, 4)->text(), f->SgContas->item(2, 4)->text()}), c.saldosNaTela);
        EXPECT_EQ(f->LblTotal->text(), QString::fromUtf8(c.juros));
        EXPECT_EQ(f->LblValorTotal->text(), QString::fromUtf8(c.total));

        f->BtnMdSalvar->setFocus();
        QTest::keyClick(f->BtnMdSalvar, Qt::Key_Space);
        EXPECT_EQ(saldos(), c.gravados);
    }
}

INSTANCIAR_EM_CADA_BANCO(TelaDeJurosComDesconto);

}  // namespace tela_de_juros_com_desconto
