#include <gtest/gtest.h>

#include "customers/CdRecJuros.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"
#include "platform/report/Saida.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/Mensagem.h"
#include "tests/customers/ReceberFixture.h"
#include "tests/fixtures/CaixaPeloProxy.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest/QTest>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmCdRecJurosTest {

// The interest form on its window, driven by keys: compute, save, reopen,
// save again (asked before adding), a refused computation, the printed
// simulation.

namespace {

class FrmCdRecJuros : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        receber::criarCenario(modulo());
        executar(QStringLiteral("delete from Configuracao"));
        executar(QStringLiteral("insert into Configuracao (cdConfiguracao, nmEmpresa, nrJurosDia) values "
                                "(1, 'KELV COMERCIO', 0.033)"));
    }
    std::unique_ptr<TFrmCdRecJuros> abrir() {
        auto f = std::make_unique<TFrmCdRecJuros>(modulo().conexao(), QStringLiteral("51"),
                                                  QStringLiteral("ANA RECEBE | 51"), receber::HOJE);
        f->aoSair = [this] { ++recargas; };
        f->show();
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        return f;
    }
    static void apertar(QPushButton* b) {
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
    }
    static void digitar(QLineEdit* e, const QString& texto) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Tab);
    }
    Currency acrescimo(const char* documento) {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select vlAcrescimo from Parcela where cdPessoa = 51 and dsDocumento = :d"));
        q.param(QStringLiteral("d"), QString::fromLatin1(documento));
        q.open();
        return q.campo(QStringLiteral("vlAcrescimo")).asCurrency();
    }
    int recargas = 0;
};

}  // namespace

TEST_P(FrmCdRecJuros, CalcularSalvarReabrirPerguntaAntesDeSomar) {
    ui::RoteiroAtivo roteiro;
    QStringList perguntas;
    ui::Resposta somar = ui::Resposta::Sim;
    roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
        perguntas << m.texto;
        if (m.texto.startsWith(QStringLiteral("Esta parcela"))) return somar;
        return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao;
    };
    {
        auto f = abrir();
        EXPECT_EQ(f->EdtJuros->text(), QStringLiteral("0,033"));   // the configured rate, whole
        EXPECT_EQ(f->dtDataBase->date(), receber::HOJE);
        EXPECT_EQ(f->dtFinal->date(), receber::HOJE);
        ASSERT_EQ(f->SgContas->rowCount(), 3);
        EXPECT_EQ(f->EdtTotal->text(), QStringLiteral("200,00"));
        EXPECT_EQ(f->SgContas->item(1, 9)->text(), QStringLiteral("30"));
        // The key columns cannot be edited.
        for (int c : {0, 1, 2, 3, 4, 5, 9, 10, 11})
            EXPECT_FALSE(f->SgContas->item(1, c)->flags() & Qt::ItemIsEditable) << c;
        EXPECT_TRUE(f->SgContas->item(1, 6)->flags() & Qt::ItemIsEditable);
        EXPECT_FALSE(f->BtnMdSalvar->isEnabled());

        digitar(f->EdtMulta, QStringLiteral("2"));
        apertar(f->BtnMdExcluir);
        EXPECT_EQ(f->SgContas->item(1, 6)->text(), QStringLiteral("2,99"));
        EXPECT_EQ(f->SgContas->item(2, 6)->text(), QStringLiteral("2,00"));
        EXPECT_EQ(f->LblTotal->text(), QStringLiteral("Juros + Multa = 4,99"));
        EXPECT_EQ(f->LblValorTotal->text(), QStringLiteral("Total = 204,99"));
        ASSERT_TRUE(f->BtnMdSalvar->isEnabled());
        apertar(f->BtnMdSalvar);
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(recargas, 1);
    }
    EXPECT_EQ(acrescimo("000100-1/3"), Currency::deDouble(2.99));
    EXPECT_EQ(acrescimo("000100-2/3"), Currency::deDouble(2.00));
    EXPECT_FALSE(perguntas.join(QLatin1Char('|')).contains(QStringLiteral("Esta parcela")));

    // Reopened: the stored surcharge shows until computed again; saving asks
    // per instalment before adding; No keeps that one as it was.
    perguntas.clear();
    auto f = abrir();
    EXPECT_EQ(f->SgContas->item(1, 6)->text(), QStringLiteral("2,99"));
    EXPECT_EQ(f->SgContas->item(1, 4)->text(), QStringLiteral("102,99"));
    digitar(f->EdtMulta, QStringLiteral("0"));
    apertar(f->BtnMdExcluir);
    EXPECT_EQ(f->SgContas->item(1, 6)->text(), QStringLiteral("1,02"));   // 102,99 × 0,033 % × 30
    EXPECT_EQ(f->SgContas->item(2, 6)->text(), QStringLiteral("0,00"));
    somar = ui::Resposta::Nao;
    apertar(f->BtnMdSalvar);
    EXPECT_TRUE(perguntas.contains(QStringLiteral("Esta parcela já tem acréscimo de R$ 2,99; somar o novo acréscimo?")));
    EXPECT_EQ(acrescimo("000100-1/3"), Currency::deDouble(2.99));
    EXPECT_EQ(acrescimo("000100-2/3"), Currency::deDouble(2.00));   // computed 0: untouched

    f = abrir();
    apertar(f->BtnMdExcluir);
    somar = ui::Resposta::Sim;
    apertar(f->BtnMdSalvar);
    EXPECT_EQ(acrescimo("000100-1/3"), Currency::deDouble(2.99 + 1.02));
}

// A surcharge or a discount typed in the grid with places beyond the cent is
// stored rounded once, on the typed digits: 2,00495 is 2,00 and 1,0049999 is
// 1,00 (never 2,0050 and 1,0050 first, then a cent more).
TEST_P(FrmCdRecJuros, ValorDaGradeAlemDoCentavoArredondadoUmaVez) {
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem& m) {
        return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao;
    };
    auto f = abrir();
    digitar(f->EdtMulta, QStringLiteral("2"));
    apertar(f->BtnMdExcluir);
    ASSERT_TRUE(f->BtnMdSalvar->isEnabled());
    // The cells as the operator leaves them typed.
    const auto editar = [&](int linha, int coluna, const QString& texto) {
        f->SgContas->setCurrentCell(linha, coluna);
        f->SgContas->editItem(f->SgContas->item(linha, coluna));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, texto);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(f->SgContas->item(linha, coluna)->text(), texto);
    };
    editar(1, 6, QStringLiteral("2,00495"));
    editar(1, 7, QStringLiteral("1,0049999"));
    apertar(f->BtnMdSalvar);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(acrescimo("000100-1/3").formatar(4), QStringLiteral("2,0000"));
    db::Query q(modulo().conexao());
    q.setSQL(QStringLiteral("select vlDesconto from Parcela where cdPessoa = 51 and dsDocumento = '000100-1/3'"));
    q.open();
    EXPECT_EQ(q.campo(0).asCurrency().formatar(4), QStringLiteral("1,0000"));
}

// Neither rate nor fine: the computation is refused with its message and
// "&Salvar" stays disabled.
TEST_P(FrmCdRecJuros, CalculoRecusadoDeixaSalvarDesabilitado) {
    ui::RoteiroAtivo roteiro;
    auto f = abrir();
    digitar(f->EdtJuros, QStringLiteral("0"));
    apertar(f->BtnMdExcluir);
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_EQ(roteiro.mostradas().back().texto,
              QStringLiteral("Você precisa definir uma taxa de juros ou multa maior que zero!"));
    EXPECT_FALSE(f->BtnMdSalvar->isEnabled());
    EXPECT_TRUE(f->isVisible());
    // On leaving a box the rate and the fine show three decimals, rounded on
    // the typed digits; a negative value becomes 0.
    const std::pair<const char*, const char*> casos[] = {
        {"-1", "0,000"}, {"2", "2,000"},   {"0,2", "0,200"},  {"0,0335", "0,034"},
        {"0,0334", "0,033"}, {"10,5", "10,500"},
    };
    for (QLineEdit* e : {f->EdtJuros, f->EdtMulta})
        for (const auto& [digitado, mostrado] : casos) {
            digitar(e, QString::fromUtf8(digitado));
            EXPECT_EQ(e->text(), QString::fromUtf8(mostrado)) << e->objectName().toStdString() << " " << digitado;
        }
}

// The rate or the fine still being typed when "Calcular &taxas" is pressed
// from the keyboard (Alt+T): the box is not left, so it was never rounded to
// its three places nor checked. A rate of 0,0335 computed 1,01 on the first
// instalment (100,00 × 0,0335 % × 30 days) where leaving the box makes it
// 0,034 and 1,02; a fine of "1,2,3" was taken for none without a word
// (0,99, Salvar enabled, the simulation printing "1,2,3"). Now the boxes are
// read as leaving them reads them, and a text that is no number is refused
// with a message, Salvar still disabled.
TEST_P(FrmCdRecJuros, TaxaDigitadaCalculadaPeloTecladoSemSairDaCaixa) {
    struct Caso {
        bool multa;            // the box typed in: the fine, else the rate
        const char* texto;
        const char* mostrado;  // the box after the computation
        const char* primeira;  // the first instalment's surcharge; null: refused
    };
    const Caso casos[] = {
        {false, "0,0335", "0,034", "1,02"},
        {false, "0,0334", "0,033", "0,99"},
        {true, "2,0005", "2,001", "2,99"},   // 2,001 % + 0,99 %: 2,991 is 2,99
        {true, "1,2,3", nullptr, nullptr},
        {false, ",", nullptr, nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.texto);
        ui::RoteiroAtivo roteiro;
        auto f = abrir();
        QLineEdit* caixa = caso.multa ? f->EdtMulta : f->EdtJuros;
        caixa->setFocus();
        caixa->selectAll();
        QTest::keyClicks(caixa, QString::fromUtf8(caso.texto));
        QTest::keyClick(caixa, Qt::Key_T, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f->BtnMdSalvar->isEnabled() || !roteiro.mostradas().empty(); },
                                    5000));
        if (caso.primeira) {
            EXPECT_TRUE(roteiro.mostradas().empty());
            EXPECT_EQ(caixa->text(), QString::fromUtf8(caso.mostrado));
            EXPECT_EQ(f->SgContas->item(1, 6)->text(), QString::fromUtf8(caso.primeira));
        } else {
            ASSERT_EQ(roteiro.mostradas().size(), 1u);
            EXPECT_EQ(roteiro.mostradas().back().texto,
                      caso.multa ? QStringLiteral("Multa inválida: digite um número, com a vírgula para as casas.")
                                 : QStringLiteral("Taxa de juros inválida: digite um número, com a vírgula para as casas."));
            EXPECT_FALSE(f->BtnMdSalvar->isEnabled());
            EXPECT_TRUE(caixa->hasFocus());
        }
    }
}

// Esc prints the simulation from the rows on screen.
TEST_P(FrmCdRecJuros, SimulacaoImpressaDaTela) {
    ui::RoteiroAtivo roteiro;
    QTemporaryDir pasta;
    rel::SaidaEmPdf saida(pasta.path());
    rel::Saida* anterior = rel::definirSaida(&saida);
    auto f = abrir();
    digitar(f->EdtMulta, QStringLiteral("2"));
    apertar(f->BtnMdExcluir);
    QTest::keyClick(f->SgContas, Qt::Key_Escape);
    rel::definirSaida(anterior);
    ASSERT_EQ(saida.documentos.size(), 1);
    const rel::Documento& d = saida.documentos.first();
    EXPECT_EQ(d.textos(QStringLiteral("QRLblTitulo")).value(0), QStringLiteral("Simulação de pagamento saldo devedor"));
    EXPECT_EQ(d.textos(QStringLiteral("QRLblCliente")).value(0), QStringLiteral("Cliente: ANA RECEBE | 51"));
    EXPECT_EQ(d.textos(QStringLiteral("QRDBDocumento")),
              (QStringList{QStringLiteral("000100-1/3"), QStringLiteral("000100-2/3")}));
    EXPECT_EQ(d.textos(QStringLiteral("QRExprTotal")), (QStringList{QStringLiteral("102,99"), QStringLiteral("102,00")}));
    EXPECT_EQ(d.textos(QStringLiteral("QRExprGeral")), QStringList{QStringLiteral("204,99")});
    EXPECT_TRUE(f->isVisible());
}

// The simulation printed before any computation (Esc at once), for a
// customer whose instalment took a surcharge earlier (2,99 stored, so its
// balance is 102,99) and one left with a surcharge as another program
// writes it (NULL). The balance already holds the stored surcharge: the
// simulation printed it again as the row's surcharge, a total of 105,98 for
// a balance of 102,99 and «Totais» 205,98 for the 202,99 the screen shows
// and the customer owes. Nothing computed is nothing to add: each row's
// total is its balance, as Salvar would leave it.
TEST_P(FrmCdRecJuros, SimulacaoSemCalculoNaoSomaDeNovoOAcrescimoGravado) {
    executar(QStringLiteral("update Parcela set vlAcrescimo = 2.99 where cdPessoa = 51 and dsDocumento = '000100-1/3'"));
    executar(QStringLiteral("update Parcela set vlAcrescimo = null where cdPessoa = 51 and dsDocumento = '000100-2/3'"));
    ui::RoteiroAtivo roteiro;
    QTemporaryDir pasta;
    rel::SaidaEmPdf saida(pasta.path());
    rel::Saida* anterior = rel::definirSaida(&saida);
    auto f = abrir();
    ASSERT_EQ(f->SgContas->rowCount(), 3);
    EXPECT_EQ(f->SgContas->item(1, 4)->text(), QStringLiteral("102,99"));
    EXPECT_EQ(f->EdtTotal->text(), QStringLiteral("202,99"));
    QTest::keyClick(f->SgContas, Qt::Key_Escape);
    rel::definirSaida(anterior);
    ASSERT_EQ(saida.documentos.size(), 1);
    const rel::Documento& d = saida.documentos.first();
    EXPECT_EQ(d.textos(QStringLiteral("QRDBValor")), (QStringList{QStringLiteral("102,99"), QStringLiteral("100,00")}));
    EXPECT_EQ(d.textos(QStringLiteral("QRDBAcrescimo")), (QStringList{QStringLiteral("0,00"), QStringLiteral("0,00")}));
    EXPECT_EQ(d.textos(QStringLiteral("QRExprTotal")), (QStringList{QStringLiteral("102,99"), QStringLiteral("100,00")}));
    EXPECT_EQ(d.textos(QStringLiteral("QRExprGeral")), QStringList{f->EdtTotal->text()});
    // Computed afterwards, the rows take the new surcharge on that balance.
    digitar(f->EdtMulta, QStringLiteral("2"));
    apertar(f->BtnMdExcluir);
    rel::definirSaida(&saida);
    QTest::keyClick(f->SgContas, Qt::Key_Escape);
    rel::definirSaida(anterior);
    ASSERT_EQ(saida.documentos.size(), 2);
    EXPECT_EQ(saida.documentos.last().textos(QStringLiteral("QRExprTotal")),
              (QStringList{QStringLiteral("106,07"), QStringLiteral("102,00")}));
}

// The simulation printed after the operator changed what was computed: a
// surcharge typed in the grid (5,00 for the first instalment's 2,99) and a
// fine typed in its box after computing (5 for the 2 the rows were computed
// with). The simulation printed the computed 102,99 (total 204,99) under
// «Multa (%): 5,000», while Salvar stores the grid's 5,00: the customer got a
// paper that matched neither. Now it prints what Salvar would store and the
// rate and fine the rows were computed with; a cell that is no amount is
// said, as Salvar says it, and nothing is printed.
TEST_P(FrmCdRecJuros, SimulacaoImprimeOQueOSalvarGrava) {
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [](const ui::Mensagem& m) {
        return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao;
    };
    QTemporaryDir pasta;
    rel::SaidaEmPdf saida(pasta.path());
    rel::Saida* anterior = rel::definirSaida(&saida);
    auto f = abrir();
    digitar(f->EdtMulta, QStringLiteral("2"));
    apertar(f->BtnMdExcluir);
    ASSERT_EQ(f->SgContas->item(1, 6)->text(), QStringLiteral("2,99"));
    const auto editar = [&](const QString& texto) {
        f->SgContas->setCurrentCell(1, 6);
        f->SgContas->editItem(f->SgContas->item(1, 6));
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, texto);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    };
    editar(QStringLiteral("5,00"));
    digitar(f->EdtMulta, QStringLiteral("5"));
    QTest::keyClick(f->SgContas, Qt::Key_Escape);
    ASSERT_EQ(saida.documentos.size(), 1);
    const rel::Documento& d = saida.documentos.first();
    EXPECT_EQ(d.textos(QStringLiteral("QRLblMulta")).value(0), QStringLiteral("Multa (%): 2,000"));
    EXPECT_EQ(d.textos(QStringLiteral("QRLblTaxa")).value(0), QStringLiteral("Taxa de Juros diária (%): 0,033"));
    EXPECT_EQ(d.textos(QStringLiteral("QRExprTotal")), (QStringList{QStringLiteral("105,00"), QStringLiteral("102,00")}));
    EXPECT_EQ(d.textos(QStringLiteral("QRExprGeral")), QStringList{QStringLiteral("207,00")});

    editar(QStringLiteral("5,0x"));
    QTest::keyClick(f->SgContas, Qt::Key_Escape);
    EXPECT_EQ(saida.documentos.size(), 1);
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Valor inválido na parcela 000100-1/3."));
    rel::definirSaida(anterior);

    editar(QStringLiteral("5,00"));
    apertar(f->BtnMdSalvar);
    EXPECT_EQ(acrescimo("000100-1/3"), Currency::deDouble(5));
}

// The printed simulation over a range that ends at a month's end (29/02
// of a leap year) and at the year's end (31/12, and 31/12 to 01/01): the
// report lists the open instalments due in the range, the one due late on
// its last day in and the one due at midnight of the next day out, and its
// totals are the sums of those rows as the database holds them.
TEST_P(FrmCdRecJuros, SimulacaoComPeriodoNoFimDoMesEDoAno) {
    receber::criarLancamento(modulo(), QStringLiteral("000200"), QStringLiteral("F"), receber::dia(2023, 12, 1));
    const struct {
        const char* documento;
        double valor;
        QDateTime vencimento;
    } parcelas[] = {
        {"000200-1/4", 10.05, QDateTime(QDate(2024, 2, 29), QTime(23, 30))},
        {"000200-2/4", 20.15, receber::dia(2024, 3, 1)},
        {"000200-3/4", 30.25, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))},
        {"000200-4/4", 40.35, receber::dia(2025, 1, 1)},
    };
    int n = 0;
    for (const auto& p : parcelas)
        receber::criarParcela(modulo(), QStringLiteral("000200"), QStringLiteral("F"), ++n,
                              QString::fromLatin1(p.documento), p.valor, p.vencimento);
    struct Caso {
        const char* nome;
        QDate inicio, fim;
        QStringList documentos;
    };
    const Caso casos[] = {
        {"fevereiro de ano bissexto", QDate(2024, 2, 1), QDate(2024, 2, 29),
         {QStringLiteral("000100-1/3"), QStringLiteral("000200-1/4")}},
        {"dezembro até 31/12", QDate(2024, 12, 1), QDate(2024, 12, 31), {QStringLiteral("000200-3/4")}},
        {"de 31/12 a 01/01", QDate(2024, 12, 31), QDate(2025, 1, 1),
         {QStringLiteral("000200-3/4"), QStringLiteral("000200-4/4")}},
    };
    const QDate negocio(2025, 1, 2);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ui::RoteiroAtivo roteiro;
        QTemporaryDir pasta;
        rel::SaidaEmPdf saida(pasta.path());
        rel::Saida* anterior = rel::definirSaida(&saida);
        auto f = std::make_unique<TFrmCdRecJuros>(modulo().conexao(), QStringLiteral("51"),
                                                  QStringLiteral("ANA RECEBE | 51"), negocio);
        f->show();
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        // The range given to the date boxes (each change lists again).
        f->dtInicial->setDate(caso.inicio);
        f->dtFinal->setDate(caso.fim);
        digitar(f->EdtMulta, QStringLiteral("2"));
        apertar(f->BtnMdExcluir);
        QTest::keyClick(f->SgContas, Qt::Key_Escape);
        rel::definirSaida(anterior);
        ASSERT_EQ(saida.documentos.size(), 1);
        const rel::Documento& d = saida.documentos.first();
        EXPECT_EQ(d.textos(QStringLiteral("QRDBDocumento")), caso.documentos);
        // The printed lines and sums.
        auto moeda = [](const QString& t) {
            return Currency::deTexto(QString(t).remove(QLatin1Char('.'))).value_or(Currency::deBruto(-1));
        };
        Currency valores, acrescimos, totais;
        const QStringList v = d.textos(QStringLiteral("QRDBValor"));
        const QStringList a = d.textos(QStringLiteral("QRDBAcrescimo"));
        const QStringList t = d.textos(QStringLiteral("QRExprTotal"));
        for (qsizetype i = 0; i < v.size(); ++i) {
            EXPECT_EQ(moeda(v.at(i)) + moeda(a.value(i)), moeda(t.value(i))) << v.at(i).toStdString();
            valores += moeda(v.at(i));
            acrescimos += moeda(a.value(i));
            totais += moeda(t.value(i));
        }
        EXPECT_EQ(d.textos(QStringLiteral("QRExprValor")), QStringList{decimal::formatarMoeda(valores, true)});
        EXPECT_EQ(d.textos(QStringLiteral("QRExprAcrescimo")), QStringList{decimal::formatarMoeda(acrescimos, true)});
        EXPECT_EQ(d.textos(QStringLiteral("QRExprGeral")), QStringList{decimal::formatarMoeda(totais, true)});
        // The rows summarised, as stored.
        Currency saldos;
        for (const QString& documento : caso.documentos) {
            db::Query q(modulo().conexao());
            q.setSQL(QStringLiteral("select vlValor + vlAcrescimo - vlAmortizado - vlDesconto as saldo from Parcela "
                                    "where cdPessoa = 51 and dsDocumento = :d"));
            q.param(QStringLiteral("d"), documento);
            q.open();
            saldos += q.campo(QStringLiteral("saldo")).asCurrency();
        }
        EXPECT_EQ(valores, saldos);
        f.reset();
    }
}

// A save left in doubt by an earlier run of the form, which the look-up at
// the next opening could not settle (the server out of reach), and settled
// by "Salvar" once the server is back, with other surcharges computed on
// the screen meanwhile: the operator reads that the pending save was stored
// and the form stays with what it shows, to be saved (asked before adding);
// never «Alteração Ok!» and the form closed over surcharges never written.
// PostgreSQL only (the proxy cuts the answers).
TEST_P(FrmCdRecJuros, PendenteDeOutraAberturaResolvidaNoSalvarNaoFechaOQueEstaNaTela) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "a resposta só se perde no PostgreSQL";
    QStringList mostradas;
    ui::RoteiroAtivo roteiro;
    roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
        mostradas << m.texto;
        return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao;
    };
    QTemporaryDir pasta;
    CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
    ASSERT_TRUE(caixa.conexao);
    const auto abrirNoCaixa = [&] {
        auto f = std::make_unique<TFrmCdRecJuros>(*caixa.conexao, QStringLiteral("51"),
                                                  QStringLiteral("ANA RECEBE | 51"), receber::HOJE, nullptr,
                                                  pasta.path());
        f->show();
        return f;
    };
    const auto calcular = [&](TFrmCdRecJuros& f, const char* multa) {
        digitar(f.EdtJuros, QStringLiteral("0"));
        digitar(f.EdtMulta, QString::fromLatin1(multa));
        apertar(f.BtnMdExcluir);
    };
    // 2 % saved; the COMMIT reaches the server, its answer is lost and the
    // server is out of reach; the program stops there.
    {
        auto f = abrirNoCaixa();
        calcular(*f, "2");
        caixa.cortando(COMMIT_CHEGOU_FORA_DO_AR, [&] { apertar(f->BtnMdSalvar); });
        ASSERT_TRUE(f->isVisible());
    }
    const Currency depoisDoPrimeiro = acrescimo("000100-1/3");
    // Opened again on the till's connection (open again) while the server
    // takes no new connection, so the look-up on a connection of its own
    // cannot settle it: still in doubt.
    {
        db::Query q(*caixa.conexao);
        q.setSQL(QStringLiteral("select 1"));
        q.open();
    }
    caixa.proxy->recusarConexoes(true);
    mostradas.clear();
    auto f = abrirNoCaixa();
    caixa.proxy->recusarConexoes(false);
    ASSERT_FALSE(mostradas.isEmpty());
    EXPECT_TRUE(mostradas.first().startsWith(QStringLiteral("Não foi possível confirmar"))) << mostradas.first().toStdString();
    // The server back: the list read again, 1 % computed, "Salvar".
    f->dtFinal->setDate(receber::HOJE.addDays(-1));
    f->dtFinal->setDate(receber::HOJE);
    calcular(*f, "1");
    ASSERT_TRUE(f->BtnMdSalvar->isEnabled());
    mostradas.clear();
    apertar(f->BtnMdSalvar);
    EXPECT_EQ(mostradas, QStringList{QStringLiteral("Os acréscimos de juros e multa das parcelas do cliente "
                                                           "51, que estavam sem confirmação, foram gravados.")});
    ASSERT_TRUE(f->isVisible());
    EXPECT_EQ(acrescimo("000100-1/3"), depoisDoPrimeiro);
    // Saved now, asked before adding to the surcharge stored.
    const Currency calculado = *Currency::deTexto(QString(f->SgContas->item(1, 6)->text()).replace(u',', u'.'));
    mostradas.clear();
    apertar(f->BtnMdSalvar);
    EXPECT_TRUE(mostradas.contains(QStringLiteral("Esta parcela já tem acréscimo de R$ ") +
                                   decimal::formatarMoeda(depoisDoPrimeiro, true) +
                                   QStringLiteral("; somar o novo acréscimo?")))
        << mostradas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(mostradas.last(), QStringLiteral("Alteração Ok!"));
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(acrescimo("000100-1/3"), depoisDoPrimeiro + calculado);
}

// The same ranges typed digit after digit, each box reached with Tab, while
// they show a day of November of a common year: the list is the one of the
// range typed, and a day that does not exist is refused with the box's
// message when the interest is computed, nothing computed.
TEST_P(FrmCdRecJuros, PeriodoDigitadoNoFimDoMesEDoAno) {
    receber::criarLancamento(modulo(), QStringLiteral("000200"), QStringLiteral("F"), receber::dia(2023, 12, 1));
    const struct {
        const char* documento;
        QDateTime vencimento;
    } parcelas[] = {
        {"000200-1/4", QDateTime(QDate(2024, 2, 29), QTime(23, 30))},
        {"000200-2/4", receber::dia(2024, 3, 1)},
        {"000200-3/4", QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))},
        {"000200-4/4", receber::dia(2025, 1, 1)},
    };
    int n = 0;
    for (const auto& p : parcelas) {
        ++n;
        receber::criarParcela(modulo(), QStringLiteral("000200"), QStringLiteral("F"), n,
                              QString::fromLatin1(p.documento), 10.05 * n, p.vencimento);
    }
    const struct {
        const char* inicial;
        const char* final;
        QStringList documentos;   // empty: refused
        const char* mensagem;
    } casos[] = {
        {"01122024", "31122024", {QStringLiteral("000200-3/4")}, ""},
        {"31122024", "01012025", {QStringLiteral("000200-3/4"), QStringLiteral("000200-4/4")}, ""},
        {"01022024", "29022024", {QStringLiteral("000100-1/3"), QStringLiteral("000200-1/4")}, ""},
        {"01112024", "31022025", {}, "A data final '31/02/2025' não é uma data válida."},
        {"29022025", "01012026", {}, "A data inicial '29/02/2025' não é uma data válida."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.inicial) + " " + c.final);
        ui::RoteiroAtivo roteiro;
        auto f = std::make_unique<TFrmCdRecJuros>(modulo().conexao(), QStringLiteral("51"),
                                                  QStringLiteral("ANA RECEBE | 51"), QDate(2025, 11, 10));
        f->show();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        for (const auto& [nome, digitado] : {std::pair{"dtInicial", c.inicial}, std::pair{"dtFinal", c.final}}) {
            auto* campo = f->findChild<QWidget*>(QString::fromLatin1(nome));
            ASSERT_NE(campo, nullptr);
            f->EdtMulta->setFocus();
            campo->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(campo, QString::fromLatin1(digitado));
            QTest::keyClick(campo, Qt::Key_Tab);
        }
        digitar(f->EdtMulta, QStringLiteral("2"));
        apertar(f->BtnMdExcluir);
        if (!c.documentos.isEmpty()) {
            QStringList listados;
            for (int l = 1; l < f->SgContas->rowCount(); ++l) listados << f->SgContas->item(l, 1)->text();
            EXPECT_EQ(listados, c.documentos);
            EXPECT_TRUE(roteiro.mostradas().empty()) << roteiro.mostradas()[0].texto.toStdString();
        } else {
            ASSERT_FALSE(roteiro.mostradas().empty());
            EXPECT_EQ(roteiro.mostradas().back().texto, QString::fromUtf8(c.mensagem));
            EXPECT_FALSE(f->BtnMdSalvar->isEnabled()) << "nothing computed";
        }
    }
}

INSTANCIAR_EM_CADA_BANCO(FrmCdRecJuros);

// A save that writes nothing says so: every add-surcharge question answered
// No, or every row computed to nothing and left as listed. The operator
// reads «Nenhuma parcela foi alterada.», never «Alteração Ok!», and the form
// stays with what it shows; answering Yes then writes.
TEST_P(FrmCdRecJuros, SalvarSemNadaGravadoNaoDizAlteracaoOk) {
    const struct {
        const char* nome;
        const char* multa;
        bool soAsDeHoje;   // the range from today: only the instalment due today, 0 days late
    } casos[] = {
        {"todas as perguntas respondidas Não", "2", false},
        {"calculado nada em todas as parcelas", "0", true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("update Parcela set vlAcrescimo = 1 where cdPessoa = 51 and dsDocumento in "
                                "('000100-1/3', '000100-2/3')"));
        QStringList mostradas;
        ui::Resposta somar = ui::Resposta::Nao;
        ui::RoteiroAtivo roteiro;
        roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
            mostradas << m.texto;
            if (m.texto.startsWith(QStringLiteral("Esta parcela"))) return somar;
            return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao;
        };
        auto f = abrir();
        if (caso.soAsDeHoje) f->dtInicial->setDate(receber::HOJE);
        digitar(f->EdtMulta, QString::fromLatin1(caso.multa));
        apertar(f->BtnMdExcluir);
        ASSERT_TRUE(f->BtnMdSalvar->isEnabled());
        mostradas.clear();
        apertar(f->BtnMdSalvar);
        ASSERT_FALSE(mostradas.isEmpty());
        EXPECT_EQ(mostradas.last(), QStringLiteral("Nenhuma parcela foi alterada."));
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(acrescimo("000100-1/3"), Currency::deDouble(1.00));
        EXPECT_EQ(acrescimo("000100-2/3"), Currency::deDouble(1.00));
        if (!caso.soAsDeHoje) {
            somar = ui::Resposta::Sim;
            mostradas.clear();
            apertar(f->BtnMdSalvar);
            EXPECT_EQ(mostradas.last(), QStringLiteral("Alteração Ok!"));
            EXPECT_FALSE(f->isVisible());
            EXPECT_GT(acrescimo("000100-1/3"), Currency::deDouble(1.00));
        }
        f.reset();
    }
}

} // namespace arquivo_FrmCdRecJurosTest
