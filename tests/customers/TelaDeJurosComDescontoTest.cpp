#include <gtest/gtest.h>

#include "customers/CdRecJuros.h"
#include "platform/db/Query.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/Mensagem.h"
#include "tests/customers/ReceberFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>

#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_TelaDeJurosComDescontoTest {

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

// What the operator typed in the grid and then «Calcular taxas» pressed
// again (the same fine, or another one): the recompute redrew the grid from
// the rows as listed, so a typed discount and a typed observation vanished
// from the screen without a word, and Salvar then stored the instalment
// without them (000100-1/3 at 102,99 where the operator had given 10,00 off).
// Each row's discount and observation now stay what the operator typed
// across a recompute; the surcharge is what the button computes (a typed one
// is replaced, in sight). A discount cell that is no amount is told, the
// grid kept as typed, nothing computed.
TEST_P(TelaDeJurosComDesconto, DigitadoNaGradeFicaAoCalcularDeNovo) {
    struct Digitacao {
        int linha, coluna;   // 1: 000100-1/3, 2: 000100-2/3; 6 surcharge, 7 discount, 8 observation
        const char* texto;
    };
    const struct {
        const char* nome;
        std::vector<Digitacao> digitado;
        const char* novaMulta;   // typed in «Multa» before the second press
        QStringList acrescimosNaTela, descontosNaTela, saldosNaTela;
        const char* total;
        const char* aviso;       // the box the second press shows ("" none)
        QStringList gravados;
        const char* observacaoGravada;   // of 000100-1/3
        bool antesDoCalculo = false;     // typed before the first press too
    } casos[] = {
        {"desconto de 10,00, a mesma multa", {{1, 7, "10,00"}}, "2", {"2,99", "2,00"}, {"10,00", "0,00"},
         {"90,00", "100,00"}, "Total = 194,99", "", {"000100-1/3 92,99", "000100-2/3 102,00"}, ""},
        {"desconto e observação, multa mudada para 3", {{1, 7, "10,00"}, {1, 8, "acordo com o gerente"}}, "3",
         {"3,99", "3,00"}, {"10,00", "0,00"}, {"90,00", "100,00"}, "Total = 196,99", "",
         {"000100-1/3 93,99", "000100-2/3 103,00"}, "acordo com o gerente"},
        {"acréscimo digitado refeito pelo cálculo, o desconto fica", {{2, 6, "5,00"}, {2, 7, "0,50"}}, "2",
         {"2,99", "2,00"}, {"0,00", "0,50"}, {"100,00", "99,50"}, "Total = 204,49", "",
         {"000100-1/3 102,99", "000100-2/3 101,50"}, ""},
        {"desconto que não é valor: dito, a grade fica como digitada", {{1, 7, "1,2,3"}}, "3", {"2,99", "2,00"},
         {"1,2,3", "0,00"}, {"100,00", "100,00"}, "Total = 204,99", "Valor inválido na parcela 000100-1/3.",
         {"000100-1/3 100,00", "000100-2/3 100,00"}, ""},
        {"desconto digitado antes do primeiro cálculo", {{1, 7, "10,00"}}, "2", {"2,99", "2,00"}, {"10,00", "0,00"},
         {"90,00", "100,00"}, "Total = 194,99", "", {"000100-1/3 92,99", "000100-2/3 102,00"}, "", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("update Parcela set vlAcrescimo = 0, vlDesconto = 0, dsObservacao = NULL "
                                "where cdPessoa = 51"));
        ui::RoteiroAtivo roteiro;
        roteiro.roteiro().responder = [](const ui::Mensagem& m) {
            return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao;
        };
        auto f = std::make_unique<TFrmCdRecJuros>(modulo().conexao(), QStringLiteral("51"),
                                                  QStringLiteral("ANA RECEBE | 51"), receber::HOJE);
        f->show();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        if (c.antesDoCalculo) {
            for (const Digitacao& d : c.digitado) {
                editar(f->SgContas, d.linha, d.coluna, QString::fromUtf8(d.texto));
                if (HasFatalFailure()) return;
            }
        }
        digitar(f->EdtMulta, QStringLiteral("2"));
        f->BtnMdExcluir->setFocus();
        QTest::keyClick(f->BtnMdExcluir, Qt::Key_Space);
        ASSERT_EQ(f->SgContas->rowCount(), 3);
        ASSERT_EQ(f->SgContas->item(1, 6)->text(), QStringLiteral("2,99"));
        if (c.antesDoCalculo) {
            EXPECT_EQ(f->LblValorTotal->text(), QString::fromUtf8(c.total));
        }
        for (const Digitacao& d : c.digitado) {
            editar(f->SgContas, d.linha, d.coluna, QString::fromUtf8(d.texto));
            if (HasFatalFailure()) return;
        }
        digitar(f->EdtMulta, QString::fromUtf8(c.novaMulta));
        const size_t antes = roteiro.mostradas().size();
        f->BtnMdExcluir->setFocus();
        QTest::keyClick(f->BtnMdExcluir, Qt::Key_Space);
        QStringList avisos;
        for (size_t i = antes; i < roteiro.mostradas().size(); ++i) avisos << roteiro.mostradas()[i].texto;
        EXPECT_EQ(avisos, *c.aviso ? QStringList{QString::fromUtf8(c.aviso)} : QStringList{});

        auto coluna = [&](int col) {
            return QStringList{f->SgContas->item(1, col)->text(), f->SgContas->item(2, col)->text()};
        };
        EXPECT_EQ(coluna(6), c.acrescimosNaTela);
        EXPECT_EQ(coluna(7), c.descontosNaTela);
        EXPECT_EQ(coluna(4), c.saldosNaTela);
        EXPECT_EQ(f->LblValorTotal->text(), QString::fromUtf8(c.total));
        if (*c.observacaoGravada) {
            EXPECT_EQ(f->SgContas->item(1, 8)->text(), QString::fromUtf8(c.observacaoGravada));
        }

        if (f->BtnMdSalvar->isEnabled()) {
            f->BtnMdSalvar->setFocus();
            QTest::keyClick(f->BtnMdSalvar, Qt::Key_Space);
        }
        EXPECT_EQ(saldos(), c.gravados);
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select dsObservacao from Parcela where cdPessoa = 51 and dsLancamento = '000100' "
                                "and nrParcelas = 1"));
        q.open();
        EXPECT_EQ(q.campo(QStringLiteral("dsObservacao")).asString().trimmed(), QString::fromUtf8(c.observacaoGravada));
    }
}

// The grid's edges at Salvar, by keys: a discount up to what the
// instalment owes with its new surcharge is stored (the balance goes to
// nothing, not below); beyond it, or a negative amount with a half cent
// (-10,005 is never read as 10,01), Salvar says which instalment and
// stores nothing at all.
TEST_P(TelaDeJurosComDesconto, DescontoAlemDoDevidoENegativosNaGrade) {
    const struct {
        const char* nome;
        int coluna;   // on 000100-1/3: 6 surcharge, 7 discount
        const char* digitado;
        QString aviso;   // what Salvar says ("" when it stores)
        QStringList gravados;
    } casos[] = {
        {"desconto igual ao devido com o acréscimo", 7, "102,99", QString(),
         {"000100-1/3 0,00", "000100-2/3 102,00"}},
        {"desconto além do devido", 7, "150,00",
         mensagemDescontoAlemDoDevido(QStringLiteral("000100-1/3"), *Currency::deTexto(QStringLiteral("150")),
                                      *Currency::deTexto(QStringLiteral("102.99"))),
         {"000100-1/3 100,00", "000100-2/3 100,00"}},
        {"desconto além do devido por meio centavo (102,995 é 103,00)", 7, "102,995",
         mensagemDescontoAlemDoDevido(QStringLiteral("000100-1/3"), *Currency::deTexto(QStringLiteral("103")),
                                      *Currency::deTexto(QStringLiteral("102.99"))),
         {"000100-1/3 100,00", "000100-2/3 100,00"}},
        {"desconto negativo com meio centavo", 7, "-10,005",
         QStringLiteral("Valor inválido na parcela 000100-1/3."), {"000100-1/3 100,00", "000100-2/3 100,00"}},
        {"acréscimo negativo com meio centavo", 6, "-10,005",
         QStringLiteral("Valor inválido na parcela 000100-1/3."), {"000100-1/3 100,00", "000100-2/3 100,00"}},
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
        editar(f->SgContas, 1, c.coluna, QString::fromUtf8(c.digitado));
        if (HasFatalFailure()) return;
        const size_t antes = roteiro.mostradas().size();
        f->BtnMdSalvar->setFocus();
        QTest::keyClick(f->BtnMdSalvar, Qt::Key_Space);
        QStringList erros;
        for (size_t i = antes; i < roteiro.mostradas().size(); ++i)
            if (roteiro.mostradas()[i].botoes != ui::Botoes::SimNao &&
                roteiro.mostradas()[i].texto != QStringLiteral("Alteração Ok!"))
                erros << roteiro.mostradas()[i].texto;
        const QString ditos = erros.join(QLatin1Char('|'));
        if (c.aviso.isEmpty()) {
            EXPECT_TRUE(erros.isEmpty()) << ditos.toStdString();
        } else {
            EXPECT_EQ(erros.size(), 1) << ditos.toStdString();
            EXPECT_TRUE(ditos.contains(c.aviso)) << ditos.toStdString();
        }
        EXPECT_EQ(saldos(), c.gravados);
    }
}

// A discount typed beyond what the instalment owes with its new surcharge
// (000100-1/3: 100,00 + 2,99). Salvar refuses it, but until then the screen
// showed its balance below nothing («Saldo» -50,00, «Total = 54,99»), a sum
// of something never to be stored, with no word. It is now said as it is
// typed (also when a lowered surcharge leaves an earlier discount beyond the
// debt), and the row shows the balance it keeps, as for a cell Salvar
// cannot read; the discount stays typed, for the operator to correct.
TEST_P(TelaDeJurosComDesconto, DescontoAlemDoDevidoDitoAoDigitar) {
    struct Digitacao {
        int coluna;   // on 000100-1/3: 6 surcharge, 7 discount
        const char* texto;
    };
    const struct {
        const char* nome;
        std::vector<Digitacao> digitado;
        QString aviso;   // said while typing ("" none)
        const char* saldo;   // «Saldo» of 000100-1/3
        const char* total;
    } casos[] = {
        {"150,00 sobre 102,99", {{7, "150,00"}},
         QStringLiteral("O desconto da parcela 000100-1/3 (R$ 150,00) passa do que ela deve com o acréscimo "
                        "(R$ 102,99) e não será gravado; o saldo mostrado é o de antes dele. Corrija o desconto."),
         "100,00", "Total = 204,99"},
        {"102,995 é 103,00, meio centavo além", {{7, "102,995"}},
         QStringLiteral("O desconto da parcela 000100-1/3 (R$ 103,00) passa do que ela deve com o acréscimo "
                        "(R$ 102,99) e não será gravado; o saldo mostrado é o de antes dele. Corrija o desconto."),
         "100,00", "Total = 204,99"},
        {"igual ao devido (o saldo antes do acréscimo): nada dito", {{7, "102,99"}}, QString(), "-2,99",
         "Total = 102,00"},
        {"acréscimo baixado depois do desconto", {{7, "102,99"}, {6, "0,00"}},
         QStringLiteral("O desconto da parcela 000100-1/3 (R$ 102,99) passa do que ela deve com o acréscimo "
                        "(R$ 100,00) e não será gravado; o saldo mostrado é o de antes dele. Corrija o desconto."),
         "100,00", "Total = 202,00"},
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
        const size_t antes = roteiro.mostradas().size();
        for (const Digitacao& d : c.digitado) {
            editar(f->SgContas, 1, d.coluna, QString::fromUtf8(d.texto));
            if (HasFatalFailure()) return;
        }
        QStringList ditos;
        for (size_t i = antes; i < roteiro.mostradas().size(); ++i) ditos << roteiro.mostradas()[i].texto;
        EXPECT_EQ(ditos, c.aviso.isEmpty() ? QStringList{} : QStringList{c.aviso});
        EXPECT_EQ(f->SgContas->item(1, 4)->text(), QString::fromUtf8(c.saldo));
        EXPECT_EQ(f->LblValorTotal->text(), QString::fromUtf8(c.total));
        EXPECT_EQ(f->SgContas->item(1, 7)->text(), QString::fromUtf8(c.digitado.front().texto));
    }
}

// Another list of the same customer's instalments (the due dates changed,
// a launch typed or cleared) was drawn from the rows as stored: a discount
// and an observation typed in the grid vanished without a word, and leaving
// the launch field as it was listed everything again (the computed surcharges
// gone, Salvar off). What was typed now stays with its instalment while it is
// listed, and comes back when a list shows it again; a cell Salvar cannot read
// stays as typed (Salvar tells it). Leaving the launch field unchanged keeps
// the computed rows.
TEST_P(TelaDeJurosComDesconto, DigitadoNaGradeFicaAoListarDeNovo) {
    enum class Passo { DataFinalOntem, DataFinalHoje, LancamentoDigitado, LancamentoApagado, LancamentoComoEstava };
    const struct {
        const char* nome;
        std::vector<Passo> passos;
        const char* desconto;      // typed on 000100-1/3 before the steps
        bool calculaDeNovo;        // «Calcular taxas» after the steps
        QStringList gravados;
        const char* observacao;    // stored on 000100-1/3
        const char* aviso = "";    // Salvar's refusal ("" stored)
    } casos[] = {
        {"data final antes da segunda parcela e de volta", {Passo::DataFinalOntem, Passo::DataFinalHoje}, "10,00",
         true, {"000100-1/3 92,99", "000100-2/3 102,00"}, "acordo com o cliente"},
        {"só a data final mudada", {Passo::DataFinalOntem}, "10,00", true, {"000100-1/3 92,99", "000100-2/3 100,00"},
         "acordo com o cliente"},
        {"lançamento digitado e apagado", {Passo::LancamentoDigitado, Passo::LancamentoApagado}, "10,00", true,
         {"000100-1/3 92,99", "000100-2/3 102,00"}, "acordo com o cliente"},
        {"campo do lançamento deixado como estava: nada relistado", {Passo::LancamentoComoEstava}, "10,00", false,
         {"000100-1/3 92,99", "000100-2/3 102,00"}, "acordo com o cliente"},
        {"desconto que não é valor fica como digitado", {Passo::DataFinalOntem, Passo::DataFinalHoje}, "1,2,3", true,
         {"000100-1/3 100,00", "000100-2/3 100,00"}, "obs", "Valor inválido na parcela 000100-1/3."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("update Parcela set vlAcrescimo = 0, vlDesconto = 0, dsObservacao = 'obs' "
                                "where cdPessoa = 51"));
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
        editar(f->SgContas, 1, 7, QString::fromUtf8(c.desconto));
        if (HasFatalFailure()) return;
        editar(f->SgContas, 1, 8, QStringLiteral("acordo com o cliente"));
        if (HasFatalFailure()) return;
        for (Passo p : c.passos) {
            switch (p) {
            case Passo::DataFinalOntem:
                digitar(f->dtFinal, QStringLiteral("08032024"));
                ASSERT_EQ(f->dtFinal->date(), QDate(2024, 3, 8));
                ASSERT_EQ(f->SgContas->rowCount(), 2);
                break;
            case Passo::DataFinalHoje:
                digitar(f->dtFinal, QStringLiteral("09032024"));
                ASSERT_EQ(f->dtFinal->date(), receber::HOJE);
                ASSERT_EQ(f->SgContas->rowCount(), 3);
                break;
            case Passo::LancamentoDigitado:
                digitar(f->edtLancto, QStringLiteral("000100"));
                ASSERT_EQ(f->SgContas->rowCount(), 3);
                break;
            case Passo::LancamentoApagado:
                f->edtLancto->setFocus();
                f->edtLancto->selectAll();
                QTest::keyClick(f->edtLancto, Qt::Key_Backspace);
                QTest::keyClick(f->edtLancto, Qt::Key_Tab);
                ASSERT_EQ(f->edtLancto->text(), QString());
                ASSERT_EQ(f->SgContas->rowCount(), 3);
                break;
            case Passo::LancamentoComoEstava:
                f->edtLancto->setFocus();
                QTest::keyClick(f->edtLancto, Qt::Key_Return);
                EXPECT_TRUE(f->BtnMdSalvar->isEnabled());
                EXPECT_EQ(f->SgContas->item(1, 6)->text(), QStringLiteral("2,99"));
                break;
            }
            EXPECT_EQ(f->SgContas->item(1, 7)->text(), QString::fromUtf8(c.desconto));
            EXPECT_EQ(f->SgContas->item(1, 8)->text(), QStringLiteral("acordo com o cliente"));
        }
        const size_t antes = roteiro.mostradas().size();
        if (c.calculaDeNovo) {
            f->BtnMdExcluir->setFocus();
            QTest::keyClick(f->BtnMdExcluir, Qt::Key_Space);
        }
        if (f->BtnMdSalvar->isEnabled()) {
            f->BtnMdSalvar->setFocus();
            QTest::keyClick(f->BtnMdSalvar, Qt::Key_Space);
        }
        QStringList erros;
        for (size_t i = antes; i < roteiro.mostradas().size(); ++i)
            if (roteiro.mostradas()[i].botoes != ui::Botoes::SimNao &&
                roteiro.mostradas()[i].texto != QStringLiteral("Alteração Ok!"))
                erros << roteiro.mostradas()[i].texto;
        EXPECT_EQ(erros.join(QLatin1Char('|')), QString::fromUtf8(c.aviso));
        EXPECT_EQ(saldos(), c.gravados);
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select dsObservacao from Parcela where cdPessoa = 51 and dsLancamento = '000100' "
                                "and nrParcelas = 1"));
        q.open();
        EXPECT_EQ(q.campo(QStringLiteral("dsObservacao")).asString().trimmed(), QString::fromUtf8(c.observacao));
    }
}

INSTANCIAR_EM_CADA_BANCO(TelaDeJurosComDesconto);

}  // namespace tela_de_juros_com_desconto

} // namespace arquivo_TelaDeJurosComDescontoTest
