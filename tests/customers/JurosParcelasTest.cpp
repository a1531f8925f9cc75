#include <gtest/gtest.h>

#include "customers/BaixaParcelas.h"
#include "customers/JurosParcelas.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "tests/customers/ReceberFixture.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_JurosParcelasTest {

// The surcharge of an overdue instalment (fine once, simple daily interest)
// and its writing into Parcela.

namespace {
Currency m(const char* texto) { return *Currency::deTexto(QString::fromLatin1(texto)); }
} // namespace

// Amounts and rates as typed; the surcharge is the exact decimal sum
// rounded once, halves away from zero (a tie taken down on a double before).
TEST(CalculoJurosParcela, TabelaDeCasos) {
    struct Caso {
        const char *saldo, *multa, *taxa;
        int dias;
        const char* esperado;
    };
    const Caso casos[] = {
        {"100", "2", "0,033", 30, "2,99"},   // 2,00 + 0,99
        {"100", "2", "0,033", 0, "2,00"},    // due today: only the fine
        {"100", "0", "0,033", 30, "0,99"},
        {"100", "0", "1", 45, "45,00"},      // simple, never compounded
        {"250,55", "0", "0,1", 10, "2,51"},  // 2,5055 up
        {"33,33", "1", "0", 5, "0,33"},      // 0,3333 down
        {"10", "0,5", "0", 0, "0,05"},
        {"0", "2", "0,033", 30, "0"},        // no balance, nothing
        {"100", "-2", "0,033", 30, "0,99"},  // a negative fine counts as none
        // Half-cent ties of the fine, of the interest and of their sum.
        {"50,25", "2", "0", 0, "1,01"},      // 1,005
        {"100,50", "1", "0", 0, "1,01"},     // 1,005
        {"10,05", "10", "0", 0, "1,01"},     // 1,005
        {"0,45", "1", "0", 0, "0,00"},       // 0,0045: below the half
        {"1,50", "0", "0,033", 10, "0,00"},  // 0,00495
        {"50,25", "0", "0,1", 20, "1,01"},   // 1,005 of interest
        {"20,10", "2", "0,05", 5, "0,45"},   // 0,402 + 0,05025 = 0,45225
        {"30,30", "1", "0,05", 1, "0,32"},   // 0,303 + 0,01515 = 0,31815
        {"10,10", "2,5", "0", 0, "0,25"},    // 0,2525
        {"1,70", "1,5", "0", 0, "0,03"},     // 0,0255
        {"0,30", "0,5", "0,1", 30, "0,01"},  // 0,0015 + 0,009 = 0,0105
    };
    for (const Caso& c : casos)
        EXPECT_EQ(calcularAcrescimoJuros(m(c.saldo), m(c.multa), m(c.taxa), c.dias).formatar(2),
                  m(c.esperado).formatar(2))
            << c.saldo << " " << c.multa << " " << c.taxa << " " << c.dias;
}

TEST(CalculoJurosParcela, DiasDeAtraso) {
    const QDate base(2024, 3, 9);
    EXPECT_EQ(diasEmAtraso(QDate(2024, 2, 8), base), 30);
    EXPECT_EQ(diasEmAtraso(base, base), 0);
    EXPECT_EQ(diasEmAtraso(QDate(2024, 3, 10), base), 0);
    EXPECT_EQ(diasEmAtraso(QDate(2023, 3, 9), base), 366);
}

TEST(CalculoJurosParcela, SemTaxaNemMultaRecusa) {
    QList<TParcelaJuros> l(1);
    l[0].saldo = Currency::deDouble(10);
    try {
        calcularJurosDasParcelas(l, Currency(), Currency());
        FAIL() << "aceitou taxa e multa zeradas";
    } catch (const Excecao& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Você precisa definir uma taxa de juros ou multa maior que zero!"));
    }
    EXPECT_FALSE(l[0].calculado);
}

namespace {

class JurosParcelas : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        receber::criarCenario(modulo());
    }
    QList<TParcelaJuros> carregar(const QString& lancamento = {}, QDate fim = receber::HOJE) {
        return carregarParcelasJuros(modulo().conexao(), 51, receber::HOJE.addDays(-3650), fim, receber::HOJE,
                                     lancamento);
    }
    Currency acrescimoGravado(const QString& documento) {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select vlAcrescimo from Parcela where dsDocumento = :d and cdPessoa = 51"));
        q.param(QStringLiteral("d"), documento);
        q.open();
        return q.campo(QStringLiteral("vlAcrescimo")).asCurrency();
    }
};

} // namespace

// The list: open instalments of the customer due up to the business date
// (an end after it is cut there), neither credit nor agreement ones.
TEST_P(JurosParcelas, ListaAteADataDoNegocio) {
    const QList<TParcelaJuros> l = carregar(QString(), receber::HOJE.addDays(60));
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].documento, QStringLiteral("000100-1/3"));
    EXPECT_EQ(l[0].diasAtraso, 30);
    EXPECT_EQ(l[0].saldo, Currency::deDouble(100));
    EXPECT_EQ(l[0].status, QStringLiteral("F"));
    EXPECT_EQ(l[1].documento, QStringLiteral("000100-2/3"));
    EXPECT_EQ(l[1].diasAtraso, 0);
    EXPECT_EQ(l[1].vencimento, receber::HOJE);
    EXPECT_EQ(carregar(QStringLiteral("000999")).size(), 0);
    EXPECT_EQ(carregar(QStringLiteral("000100")).size(), 2);
}

// A part of an instalment left NULL (by another program) counts as zero: the
// instalment is listed with its balance, gets its surcharge, and the save
// finds it as listed.
TEST_P(JurosParcelas, ParteNulaDeUmaParcelaContaComoZero) {
    executar(QStringLiteral("update Parcela set vlAcrescimo = NULL, vlDesconto = NULL where dsDocumento = '000100-1/3'"));
    executar(QStringLiteral("update Parcela set vlAmortizado = NULL where dsDocumento = '000100-2/3'"));
    QList<TParcelaJuros> l = carregar();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].documento, QStringLiteral("000100-1/3"));
    EXPECT_EQ(l[0].saldo, Currency::deDouble(100));
    EXPECT_EQ(l[1].documento, QStringLiteral("000100-2/3"));
    EXPECT_EQ(l[1].saldo, Currency::deDouble(100));
    calcularJurosDasParcelas(l, m("2"), Currency());
    EXPECT_EQ(gravarAcrescimosJuros(modulo().conexao(), 51, l, {}), 2);
    EXPECT_EQ(acrescimoGravado(QStringLiteral("000100-1/3")), m("2"));
    EXPECT_EQ(acrescimoGravado(QStringLiteral("000100-2/3")), m("2"));
}

// An instalment another program wrote without its number (nrParcelas NULL)
// is found by its key at the save like any other: it takes its surcharge,
// and the save is not refused as if the row had gone.
TEST_P(JurosParcelas, ParcelaSemNumeroRecebeJuros) {
    executar(QStringLiteral("update Parcela set nrParcelas = NULL where dsDocumento = '000100-1/3'"));
    QList<TParcelaJuros> l = carregar();
    ASSERT_EQ(l.size(), 2);
    calcularJurosDasParcelas(l, m("2"), Currency());
    try {
        EXPECT_EQ(gravarAcrescimosJuros(modulo().conexao(), 51, l, {}), 2);
    } catch (const Excecao& e) {
        ADD_FAILURE() << e.mensagem().toStdString();
    }
    EXPECT_EQ(acrescimoGravado(QStringLiteral("000100-1/3")), m("2"));
    EXPECT_EQ(acrescimoGravado(QStringLiteral("000100-2/3")), m("2"));
}

// The key of the instalments as another program leaves it, with a space
// after the text: the sale's status 'F ' (the SQLite file keeps it,
// PostgreSQL's column drops it) or the document '000100-1/3 ' (kept by
// both): the instalments are listed, and the save finds them as listed and
// writes the surcharge (never refused as gone).
TEST_P(JurosParcelas, StatusComEspacoDeOutroProgramaRecebeJuros) {
    const struct {
        const char* nome;
        const char* mudanca[2];
    } casos[] = {
        {"status 'F '",
         {"update Lancto set dsStatus = 'F ' where dsLancamento = '000100'",
          "update Parcela set dsStatus = 'F ' where dsLancamento = '000100'"}},
        {"documento com espaço no fim",
         {"update Parcela set dsDocumento = dsDocumento || ' ' where dsLancamento = '000100'", "select 1"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const char* sql : caso.mudanca) executar(QString::fromLatin1(sql));
        QList<TParcelaJuros> l = carregar();
        ASSERT_EQ(l.size(), 2);
        EXPECT_EQ(l[0].documento, QStringLiteral("000100-1/3"));
        EXPECT_EQ(l[0].status, QStringLiteral("F").leftJustified(l[0].status.size()));
        calcularJurosDasParcelas(l, m("2"), Currency());
        try {
            EXPECT_EQ(gravarAcrescimosJuros(modulo().conexao(), 51, l, {}), 2);
        } catch (const Excecao& e) {
            ADD_FAILURE() << e.mensagem().toStdString();
        }
        executar(QStringLiteral("update Parcela set dsDocumento = RTRIM(dsDocumento) where cdPessoa = 51"));
        EXPECT_EQ(acrescimoGravado(QStringLiteral("000100-1/3")), m("2"));
        EXPECT_EQ(acrescimoGravado(QStringLiteral("000100-2/3")), m("2"));
        // As they were, for the next case.
        executar(QStringLiteral("update Parcela set vlAcrescimo = 0 where cdPessoa = 51"));
        executar(QStringLiteral("update Lancto set dsStatus = 'F' where dsLancamento = '000100'"));
        executar(QStringLiteral("update Parcela set dsStatus = 'F' where dsLancamento = '000100'"));
    }
}

// A balance another program left with more than two decimals is listed,
// and takes its fine, at the cent the till charges: 100,005 is 100,01 and
// 10 % of it is 10,00 (10,001), not the 10,0005 of the stored value.
TEST_P(JurosParcelas, SaldoAlemDoCentavoNoCentavoQueOCaixaCobra) {
    struct Caso {
        const char* gravado;
        const char* saldo;
        const char* multa;
        const char* acrescimo;
    };
    const Caso casos[] = {
        {"100,005", "100,01", "0,5", "0,50"},   // 0,500025 and 0,50005: both 0,50
        {"10,005", "10,01", "50", "5,01"},      // 5,0025 would be 5,00
        {"10,004", "10,00", "50", "5,00"},      // 5,002 would be 5,00 as well
        {"9,995", "10,00", "50", "5,00"},       // 4,9975 would be 5,00 as well
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.gravado);
        db::Query u(modulo().conexao());
        u.setSQL(QStringLiteral("update Parcela set vlValor = :v where dsDocumento = '000100-1/3' and cdPessoa = 51"));
        u.param(QStringLiteral("v"), m(c.gravado));
        u.execSQL();
        QList<TParcelaJuros> l = carregar();
        ASSERT_EQ(l.size(), 2);
        EXPECT_EQ(l[0].saldo, m(c.saldo));
        calcularJurosDasParcelas(l, m(c.multa), Currency());
        EXPECT_EQ(l[0].acrescimo, m(c.acrescimo));
    }
}

// Save, reopen, compute again: the second save asks before adding; Yes adds,
// No keeps the stored surcharge. Rows computed to zero are not written.
TEST_P(JurosParcelas, SegundaGravacaoPerguntaAntesDeSomar) {
    QList<TParcelaJuros> l = carregar();
    calcularJurosDasParcelas(l, Currency(), m("0,033"));   // the one due today gets 0
    QStringList perguntas;
    auto responder = [&](bool resposta) {
        return [&perguntas, resposta](const TParcelaJuros& p) {
            perguntas << perguntaAcrescimoExistente(p);
            return resposta;
        };
    };
    EXPECT_EQ(gravarAcrescimosJuros(modulo().conexao(), 51, l, responder(true)), 1);
    EXPECT_TRUE(perguntas.isEmpty());
    EXPECT_EQ(acrescimoGravado(QStringLiteral("000100-1/3")), Currency::deDouble(0.99));
    EXPECT_EQ(acrescimoGravado(QStringLiteral("000100-2/3")), Currency());

    l = carregar();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].acrescimoGravado, Currency::deDouble(0.99));
    EXPECT_EQ(l[0].saldo, Currency::deDouble(100.99));
    calcularJurosDasParcelas(l, Currency(), m("0,033"));
    EXPECT_EQ(gravarAcrescimosJuros(modulo().conexao(), 51, l, responder(false)), 0);
    EXPECT_EQ(perguntas, QStringList{QStringLiteral("Esta parcela já tem acréscimo de R$ 0,99; somar o novo acréscimo?")});
    EXPECT_EQ(acrescimoGravado(QStringLiteral("000100-1/3")), Currency::deDouble(0.99));

    perguntas.clear();
    EXPECT_EQ(gravarAcrescimosJuros(modulo().conexao(), 51, l, responder(true)), 1);
    EXPECT_EQ(perguntas.size(), 1);
    EXPECT_EQ(acrescimoGravado(QStringLiteral("000100-1/3")), Currency::deDouble(0.99 + 1.00));
}

// An instalment paid by another till between listing and saving: nothing is
// written, not even the other rows.
TEST_P(JurosParcelas, ParcelaQuitadaNoMeioDesfazTudo) {
    QList<TParcelaJuros> l = carregar();
    calcularJurosDasParcelas(l, m("2"), m("0,033"));
    executar(QStringLiteral("update Parcela set dtPagamento = :d where dsDocumento = '000100-2/3'"),
             {{"d", receber::dia(2024, 3, 9)}});
    EXPECT_THROW(gravarAcrescimosJuros(modulo().conexao(), 51, l, {}), Excecao);
    EXPECT_EQ(acrescimoGravado(QStringLiteral("000100-1/3")), Currency());
}

// The observation is stored whole up to the column's 200 characters (not cut
// to its first 20); a longer one is refused with a message and nothing is
// written, so the operator's text is never cut without a word.
TEST_P(JurosParcelas, ObservacaoInteiraOuRecusada) {
    QList<TParcelaJuros> l = carregar();
    calcularJurosDasParcelas(l, m("2"), Currency());
    const QString longa = QStringLiteral("PAGARA NO DIA 10 COM O ACRESCIMO COMBINADO ").repeated(5).left(200);
    l[0].observacao = longa;
    l[1].observacao = longa + QLatin1Char('X');
    try {
        gravarAcrescimosJuros(modulo().conexao(), 51, l, {});
        ADD_FAILURE() << "cortou ou gravou a observação longa";
    } catch (const Excecao& e) {
        EXPECT_EQ(e.mensagem(), mensagemObservacaoLonga(QStringLiteral("000100-2/3")));
    }
    EXPECT_EQ(acrescimoGravado(QStringLiteral("000100-1/3")), Currency());

    l[1].observacao = QStringLiteral("CURTA");
    EXPECT_EQ(gravarAcrescimosJuros(modulo().conexao(), 51, l, {}), 2);
    db::Query q(modulo().conexao());
    q.setSQL(QStringLiteral("select dsObservacao from Parcela where cdPessoa = 51 and dsDocumento = '000100-1/3'"));
    q.open();
    EXPECT_EQ(q.campo(QStringLiteral("dsObservacao")).asString(), longa);
}

// The sale's cancelled mark as another program leaves it: 'N' (or NULL, as
// this program writes) is a live sale whose overdue instalments are listed
// and take their surcharge; 'S' in any case, with the instalments left open
// by the program that cancelled it, is a cancelled sale: nothing listed,
// nothing written, as the settlement does not offer it either.
TEST_P(JurosParcelas, VendaCanceladaPorOutroProgramaSemJuros) {
    const struct {
        const char* marca;  // null: NULL
        int listadas;
        const char* acrescimo;
    } casos[] = {
        {nullptr, 2, "2,00"}, {"N", 2, "2,00"}, {"n ", 2, "2,00"},
        {"S", 0, "0,00"},     {"s", 0, "0,00"}, {"S ", 0, "0,00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.marca ? c.marca : "NULL");
        executar(QStringLiteral("update Parcela set vlAcrescimo = 0 where cdPessoa = 51"));
        executar(QStringLiteral("update Lancto set dsCancelado = :c where dsLancamento = '000100'"),
                 {{"c", c.marca ? QVariant(QString::fromLatin1(c.marca)) : QVariant()}});
        QList<TParcelaJuros> l = carregar();
        EXPECT_EQ(l.size(), c.listadas);
        if (!l.isEmpty()) {
            calcularJurosDasParcelas(l, m("2"), Currency());
            gravarAcrescimosJuros(modulo().conexao(), 51, l, {});
        }
        EXPECT_EQ(acrescimoGravado(QStringLiteral("000100-1/3")), m(c.acrescimo));
        EXPECT_EQ(carregar(QStringLiteral("000100")).size(), c.listadas);
    }
}

// The discount and the observation typed in the grid. On the instalment due
// today (its surcharge computed 0,00) they were dropped while the save said
// it had altered the instalments; now they are written (no surcharge added,
// no question asked). A discount above what the instalment owes with its
// new surcharge (150,00 on 100,00 + 2,00) made its balance negative: neither
// paid nor owed, it left the list. Refused with a message, nothing written.
TEST_P(JurosParcelas, DescontoDaGradeGravadoOuRecusado) {
    const auto gravado = [this](const char* documento) -> QString {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select vlAcrescimo, vlDesconto, dsObservacao from Parcela where cdPessoa = 51 and "
                                "dsDocumento = :d"));
        q.param(QStringLiteral("d"), QString::fromLatin1(documento));
        q.open();
        return q.campo(0).asCurrency().formatar(2) + QLatin1Char(' ') + q.campo(1).asCurrency().formatar(2) +
               QLatin1Char(' ') + q.campo(2).asString().trimmed();
    };
    QList<TParcelaJuros> l = carregar();
    ASSERT_EQ(l.size(), 2);
    calcularJurosDasParcelas(l, m("2"), Currency());
    ASSERT_EQ(l[1].diasAtraso, 0);
    l[0].desconto = m("150");
    try {
        gravarAcrescimosJuros(modulo().conexao(), 51, l, {});
        ADD_FAILURE() << "gravou um desconto maior que a parcela";
    } catch (const Excecao& e) {
        EXPECT_EQ(e.mensagem(), mensagemDescontoAlemDoDevido(QStringLiteral("000100-1/3"), m("150"), m("102")));
    }
    EXPECT_EQ(gravado("000100-1/3"), QStringLiteral("0,00 0,00 obs"));
    EXPECT_EQ(carregar().size(), 2);

    l[0].desconto = m("102");   // all it owes: allowed
    l[1].acrescimo = Currency();
    l[1].desconto = m("10");
    l[1].observacao = QStringLiteral("DESCONTO COMBINADO");
    int perguntas = 0;
    EXPECT_EQ(gravarAcrescimosJuros(modulo().conexao(), 51, l, [&](const TParcelaJuros&) { return ++perguntas, true; }),
              2);
    EXPECT_EQ(perguntas, 0);
    EXPECT_EQ(gravado("000100-1/3"), QStringLiteral("2,00 102,00 obs"));
    EXPECT_EQ(gravado("000100-2/3"), QStringLiteral("0,00 10,00 DESCONTO COMBINADO"));

    // A value another program left beyond the cent owes at the cent the till
    // charges: 100,005 + 2,00 is 102,01, and a discount of all of it is taken.
    executar(QStringLiteral("update Parcela set vlValor = 100.005, vlDesconto = 0 where cdPessoa = 51 and "
                            "dsDocumento = '000100-2/3'"));
    l = carregar();
    ASSERT_EQ(l.size(), 1);   // 000100-1/3 owes nothing now
    ASSERT_EQ(l[0].documento, QStringLiteral("000100-2/3"));
    l[0].calculado = true;
    l[0].acrescimo = m("2");
    l[0].desconto = m("102,01");
    EXPECT_EQ(gravarAcrescimosJuros(modulo().conexao(), 51, l, {}), 1);
}

TEST_P(JurosParcelas, TaxaConfiguradaComSuasCasas) {
    EXPECT_DOUBLE_EQ(lerTaxaJurosDia(modulo().conexao()), 0.0);   // no configuration row
    executar(QStringLiteral("delete from Configuracao"));
    executar(QStringLiteral("insert into Configuracao (cdConfiguracao, nrJurosDia) values (1, 0.033)"));
    EXPECT_DOUBLE_EQ(lerTaxaJurosDia(modulo().conexao()), 0.033);
}

INSTANCIAR_EM_CADA_BANCO(JurosParcelas);

namespace {

class JurosDoisCaixas : public JurosParcelas {
protected:
    QList<TParcelaJuros> listar(db::Conexao& c) {
        QList<TParcelaJuros> l =
            carregarParcelasJuros(c, 51, receber::HOJE.addDays(-3650), receber::HOJE, receber::HOJE, QString());
        calcularJurosDasParcelas(l, Currency(), m("0,033"));   // 0,99 on the overdue one, 0 on the other
        return l;
    }
};

} // namespace

// Two tills list the same overdue instalment with no surcharge and each
// computes 0,99. The first stores it; the second is asked from the row as
// it is at its save (0,99 already there) and, told no, stores nothing: the
// instalment never ends with 1,98 that nobody agreed to.
TEST_P(JurosDoisCaixas, SegundoCaixaPerguntadoPeloQueEstaGravado) {
    auto outro = banco().novaConexao(QStringLiteral("OutroCaixa"));
    QList<TParcelaJuros> primeiro = listar(modulo().conexao());
    QList<TParcelaJuros> segundo = listar(*outro);
    ASSERT_EQ(segundo[0].acrescimoGravado, Currency());
    QStringList perguntas;
    const auto nao = [&perguntas](const TParcelaJuros& p) {
        perguntas << perguntaAcrescimoExistente(p);
        return false;
    };
    EXPECT_EQ(gravarAcrescimosJuros(modulo().conexao(), 51, primeiro, nao), 1);
    EXPECT_EQ(gravarAcrescimosJuros(*outro, 51, segundo, nao), 0);
    EXPECT_EQ(perguntas, QStringList{QStringLiteral("Esta parcela já tem acréscimo de R$ 0,99; somar o novo acréscimo?")});
    EXPECT_EQ(acrescimoGravado(QStringLiteral("000100-1/3")), m("0,99"));
}

// The other till stores its surcharge while this one's question is open:
// the write states the surcharge the question showed, hits no row, is told
// and changes nothing (not even the other rows of the save).
TEST_P(JurosDoisCaixas, AcrescimoGravadoDuranteAPerguntaNaoSomaDuasVezes) {
    executar(QStringLiteral("update Parcela set vlAcrescimo = 0.5 where cdPessoa = 51 and dsDocumento = '000100-1/3'"));
    auto outro = banco().novaConexao(QStringLiteral("OutroCaixa"));
    QList<TParcelaJuros> primeiro = listar(modulo().conexao());
    QList<TParcelaJuros> segundo = listar(*outro);
    segundo[1].acrescimo = m("3");   // a row without a question, written in the same save
    ASSERT_EQ(primeiro[0].acrescimoGravado, m("0,5"));
    bool outroGravou = false;
    try {
        gravarAcrescimosJuros(*outro, 51, segundo, [&](const TParcelaJuros& p) {
            EXPECT_EQ(p.acrescimoGravado, m("0,5"));
            outroGravou = gravarAcrescimosJuros(modulo().conexao(), 51, primeiro,
                                                [](const TParcelaJuros&) { return true; }) == 1;
            return true;
        });
        ADD_FAILURE() << "somou sobre o acréscimo que o outro caixa acabara de gravar";
    } catch (const Excecao& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("A parcela 000100-1/3 mudou desde que foi listada (o acréscimo passou "
                                               "de R$ 0,50 para R$ 1,49); nada foi gravado. Liste as parcelas de novo."));
    }
    EXPECT_TRUE(outroGravou);
    EXPECT_EQ(acrescimoGravado(QStringLiteral("000100-1/3")), m("1,49"));
    EXPECT_EQ(acrescimoGravado(QStringLiteral("000100-2/3")), Currency());
}

// A partial settlement by another till since the list: the surcharge was
// computed on a balance that is gone; nothing is written.
TEST_P(JurosDoisCaixas, ParcelaAmortizadaDepoisDaListaNaoRecebeJuros) {
    QList<TParcelaJuros> l = listar(modulo().conexao());
    executar(QStringLiteral("update Parcela set vlAmortizado = 40 where cdPessoa = 51 and dsDocumento = '000100-1/3'"));
    try {
        gravarAcrescimosJuros(modulo().conexao(), 51, l, {});
        ADD_FAILURE() << "gravou juros sobre o saldo listado de uma parcela amortizada";
    } catch (const Excecao& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("A parcela 000100-1/3 mudou desde que foi listada (o valor pago passou "
                                               "de R$ 0,00 para R$ 40,00); nada foi gravado. Liste as parcelas de novo."));
    }
    EXPECT_EQ(acrescimoGravado(QStringLiteral("000100-1/3")), Currency());
}

// The value or the due date of the instalment changed by another program
// since the list (a renegotiation, a new due date): the surcharge was
// computed on a balance or on days that are no longer the instalment's;
// nothing is written, and the message says what changed (not a surcharge
// nor a payment).
TEST_P(JurosDoisCaixas, ValorOuVencimentoMudadosDepoisDaListaNaoRecebemJuros) {
    struct Caso {
        const char* mudanca;
        const char* oQueMudou;
    };
    const Caso casos[] = {
        {"update Parcela set vlValor = 150 where cdPessoa = 51 and dsDocumento = '000100-1/3'",
         "o valor passou de R$ 100,00 para R$ 150,00"},
        {"update Parcela set dtVencimento = '2024-03-01 00:00:00' where cdPessoa = 51 and dsDocumento = '000100-1/3'",
         "o vencimento passou de 08/02/2024 para 01/03/2024"},
    };
    for (const Caso& caso : casos) {
        const char* const mudanca = caso.mudanca;
        SCOPED_TRACE(mudanca);
        QList<TParcelaJuros> l = listar(modulo().conexao());
        ASSERT_EQ(l[0].acrescimo, m("0,99"));
        executar(QString::fromLatin1(mudanca));
        try {
            gravarAcrescimosJuros(modulo().conexao(), 51, l, {});
            ADD_FAILURE() << "gravou juros calculados sobre o valor ou os dias listados";
        } catch (const Excecao& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("A parcela 000100-1/3 mudou desde que foi listada (") +
                                        QString::fromUtf8(caso.oQueMudou) +
                                        QStringLiteral("); nada foi gravado. Liste as parcelas de novo."));
        }
        EXPECT_EQ(acrescimoGravado(QStringLiteral("000100-1/3")), Currency());
        executar(QStringLiteral("update Parcela set vlValor = 100, vlAcrescimo = 0, dtVencimento = '2024-02-08 00:00:00' "
                                "where cdPessoa = 51 and dsDocumento = '000100-1/3'"));
    }
}

INSTANCIAR_EM_CADA_BANCO(JurosDoisCaixas);

// The interest list holds the instalments the settlement offers, by one
// rule: a launch of a type whose status is not "C" (a launch type of what
// the shop owes, one of no type, or a type that does not exist) got a
// surcharge the settlement never charges. The type's mark as the shop's
// database compares flags (any case, trailing blanks ignored).
TEST_P(JurosParcelas, SoParcelasQueABaixaOferece) {
    executar(QStringLiteral("insert into TpLancto (cdTipo, dsModelo, dsStatus) values (61, '55', 'D')"));
    executar(QStringLiteral("insert into TpLancto (cdTipo, dsModelo, dsStatus) values (62, '55', 'c ')"));
    const struct {
        const char* nome;
        QVariant tipo;
        int juros, baixa;
        const char* acrescimo;
    } casos[] = {
        {"tipo C", receber::TIPO_VENDA, 2, 3, "2,00"}, {"tipo c com espaço", 62, 2, 3, "2,00"},
        {"tipo D", 61, 0, 0, "0,00"},                  {"sem tipo", QVariant(), 0, 0, "0,00"},
        {"tipo que não existe", 99, 0, 0, "0,00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("update Parcela set vlAcrescimo = 0 where cdPessoa = 51"));
        executar(QStringLiteral("update Lancto set cdTipo = :t where dsLancamento = '000100'"), {{"t", c.tipo}});
        EXPECT_EQ(static_cast<int>(lerParcelasAbertas(modulo().conexao(), 51, QString(), false).size()), c.baixa);
        QList<TParcelaJuros> l = carregar();
        EXPECT_EQ(l.size(), c.juros);
        if (!l.isEmpty()) {
            calcularJurosDasParcelas(l, m("2"), Currency());
            gravarAcrescimosJuros(modulo().conexao(), 51, l, {});
        }
        EXPECT_EQ(acrescimoGravado(QStringLiteral("000100-1/3")), m(c.acrescimo));
    }
}

// A customer's credit (launch status "Y") that another program wrote in lower
// case is still what the shop owes him, compared as the shop's
// database compares marks: neither the settlement nor the interest list
// offers it as an instalment he owes, and no surcharge is written on it.
TEST_P(JurosParcelas, CreditoDoClienteGravadoPorOutroProgramaNaoEDevido) {
    const char* marcas[] = {"Y", "y"};
    for (const char* marca : marcas) {
        SCOPED_TRACE(marca);
        executar(QStringLiteral("update Parcela set vlAcrescimo = 0 where cdPessoa = 51"));
        for (const char* t : {"Lancto", "Parcela"})
            executar(QStringLiteral("update %1 set dsStatus = :s where dsLancamento = '000102'").arg(QLatin1String(t)),
                     {{"s", QString::fromLatin1(marca)}});
        QStringList baixa;
        for (const TParcelaAberta& p : lerParcelasAbertas(modulo().conexao(), 51, QString(), false))
            baixa << p.documento;
        EXPECT_FALSE(baixa.contains(QStringLiteral("000102-1/1"))) << baixa.join(u' ').toStdString();
        QList<TParcelaJuros> l = carregar();
        QStringList juros;
        for (const TParcelaJuros& p : l) juros << p.documento;
        EXPECT_FALSE(juros.contains(QStringLiteral("000102-1/1"))) << juros.join(u' ').toStdString();
        if (!l.isEmpty()) {
            calcularJurosDasParcelas(l, m("2"), Currency());
            gravarAcrescimosJuros(modulo().conexao(), 51, l, {});
        }
        EXPECT_EQ(acrescimoGravado(QStringLiteral("000102-1/1")), Currency());
    }
}

} // namespace arquivo_JurosParcelasTest
