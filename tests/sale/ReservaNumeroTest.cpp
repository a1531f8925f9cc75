// The store's numbers taken in one step: the launch number with its counter
// (reservarNumeroNotaFiscal) and a MAX + 1 row inserted with its number
// (inserirComMaxMaisUm).

#include <gtest/gtest.h>

#include "platform/Excecao.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/db/Query.h"
#include "core/NumeracaoMaxMaisUm.h"
#include "sale/store/RotinasVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/CaixasAoMesmoTempo.h"

#include <QSet>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ReservaNumeroTest {

namespace {

QString valor(db::Conexao& c, const QString& sql) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    return q.eof() || q.campo(0).isNull() ? QStringLiteral("null") : q.campo(0).asString();
}

std::unique_ptr<TLista<TPrevenda>> prevendas(std::initializer_list<const char*> numeros) {
    auto lista = std::make_unique<TLista<TPrevenda>>();
    for (const char* n : numeros) {
        auto p = TPrevenda::Novo();
        p->_numero = QString::fromUtf8(n);
        lista->Add(std::move(p));
    }
    return lista;
}

} // namespace

class ReservaNumero : public TesteEmBanco {
protected:
    QString contadores() {
        return valor(conexao(), QStringLiteral("select nrPedidos from Sequencial")) + QLatin1Char('|') +
               valor(conexao(), QStringLiteral("select nrNotaD1 from Sequencial"));
    }
};

// The number is the counter's new value; a NULL counter gives 1; pre-sales
// keep their number and leave nrPedidos alone; the panel counts every note.
// A rollback gives everything back.
TEST_P(ReservaNumero, NumeroEContadoresDeCadaCaso) {
    struct Caso {
        const char* nome;
        const char* inicio;   // nrPedidos, nrNotaD1 (SQL values)
        bool comPrevendas;
        bool painel;
        QString numero;
        QString sequenciaPainel;
        QString contadoresDepois;
    } casos[] = {
        {"venda comum", "122, 7", false, false, QStringLiteral("000123"), QString(), QStringLiteral("123|7")},
        {"emissor de painel", "122, 7", false, true, QStringLiteral("000123"), QStringLiteral("008"),
         QStringLiteral("123|8")},
        {"contadores nulos", "NULL, NULL", false, true, QStringLiteral("000001"), QStringLiteral("001"),
         QStringLiteral("1|1")},
        {"pré-venda", "122, 7", true, false, QStringLiteral("004567"), QString(), QStringLiteral("122|7")},
        {"pré-venda no painel", "122, NULL", true, true, QStringLiteral("004567"), QString(),
         QStringLiteral("122|1")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        conexao().executar(QStringLiteral("update Sequencial set nrPedidos = %1, nrNotaD1 = %2")
                               .arg(QString::fromLatin1(caso.inicio).section(QLatin1Char(','), 0, 0),
                                    QString::fromLatin1(caso.inicio).section(QLatin1Char(','), 1, 1)));
        const QString antes = contadores();
        const auto lista = prevendas({"004567", "004568"});
        for (bool confirmar : {false, true}) {
            db::Transacao t(conexao());
            const TNumeroNotaFiscal n =
                reservarNumeroNotaFiscal(conexao(), caso.comPrevendas ? lista.get() : nullptr, caso.painel);
            EXPECT_EQ(n.numero, caso.numero);
            EXPECT_EQ(n.sequenciaPainel, caso.sequenciaPainel);
            EXPECT_EQ(contadores(), caso.contadoresDepois);   // seen inside the transaction
            if (confirmar) t.confirmar();
        }
        // Undone once, confirmed once: advanced once.
        EXPECT_EQ(contadores(), caso.contadoresDepois) << "antes: " << antes.toStdString();
    }
}

TEST_P(ReservaNumero, SemTransacaoOuSemContadorNaoHaNumero) {
    try {
        reservarNumeroNotaFiscal(conexao(), nullptr, false);
        ADD_FAILURE() << "a number taken outside a transaction";
    } catch (const Excecao& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("A numeração do lançamento exige uma transação aberta."));
    }
    conexao().executar(QStringLiteral("delete from Sequencial"));
    db::Transacao t(conexao());
    for (bool painel : {false, true}) {
        try {
            reservarNumeroNotaFiscal(conexao(), nullptr, painel);
            ADD_FAILURE() << "a number without the counter row";
        } catch (const Excecao& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("A tabela Sequencial não tem o registro do contador."));
        }
    }
}

// The counter row stays locked until the store ends: another till cannot
// take it meanwhile (PostgreSQL's row lock; SQLite holds the whole database
// since BEGIN IMMEDIATE).
TEST_P(ReservaNumero, ContadorFicaPresoAteOFimDaTransacao) {
    auto outra = banco().novaConexao();
    auto outraTentaBloquear = [&] {
        db::Query q(*outra);
        if (outra->motor() == db::Motor::PostgreSQL) {
            q.setSQL(QStringLiteral("select nrPedidos from Sequencial for update nowait"));
            q.open();
        } else {
            db::Transacao t(*outra);
        }
    };
    if (GetParam() == db::Motor::SQLite) {
        // A zero busy timeout, so the attempt fails at once.
        outra->definirTempoLimite(0);
        outra->abrir();
    }
    {
        db::Transacao t(conexao());
        reservarNumeroNotaFiscal(conexao(), nullptr, false);
        EXPECT_THROW(outraTentaBloquear(), db::ErroBanco);
    }
    EXPECT_NO_THROW(outraTentaBloquear());
}

// Two tills taking numbers at once: each number once, the counter at the end
// advanced once per number.
TEST_P(ReservaNumero, DoisCaixasNuncaRepetemNumero) {
    conexao().executar(QStringLiteral("update Sequencial set nrPedidos = 0"));
    const auto [numeros, erros] =
        emCaixasAoMesmoTempo(banco().stringConexao(), QStringLiteral("Reserva"), 2, 20, [](db::Conexao& c, int, int) {
            db::Transacao t(c);
            const QString n = reservarNumeroNotaFiscal(c, nullptr, false).numero;
            t.confirmar();
            return n;
        });
    ASSERT_TRUE(erros.isEmpty()) << erros.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(QSet<QString>(numeros.begin(), numeros.end()).size(), 40);
    EXPECT_EQ(valor(conexao(), QStringLiteral("select nrPedidos from Sequencial")), QStringLiteral("40"));
}

// PostgreSQL: the number taken in the writes' flight is written by the
// server in the text the till reads from the answer, past six digits too;
// an answer that does not hold it is refused.
TEST_P(ReservaNumero, NumeroNoServidorIgualAoDoCaixa) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "only PostgreSQL numbers in the writes' flight";
    struct Caso {
        const char* inicio;   // nrPedidos, nrNotaD1 (SQL values)
        bool painel;
        QString numero;
        QString sequenciaPainel;
    } casos[] = {
        {"122, 7", false, QStringLiteral("000123"), QString()},
        {"122, 7", true, QStringLiteral("000123"), QStringLiteral("008")},
        {"NULL, NULL", true, QStringLiteral("000001"), QStringLiteral("001")},
        {"99998, 998", true, QStringLiteral("099999"), QStringLiteral("999")},
        {"999999, 999", true, QStringLiteral("1000000"), QStringLiteral("1000")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.inicio);
        conexao().executar(QStringLiteral("update Sequencial set nrPedidos = %1, nrNotaD1 = %2")
                               .arg(QString::fromLatin1(caso.inicio).section(QLatin1Char(','), 0, 0),
                                    QString::fromLatin1(caso.inicio).section(QLatin1Char(','), 1, 1)));
        db::Transacao t(conexao());
        const auto resposta = enfileirarNumeroNotaFiscal(conexao(), caso.painel);
        // A statement after it in the same transaction reads the number the server keeps.
        const QString noServidor = valor(conexao(), QStringLiteral("select ") + numeroDoContadorNoServidor());
        const TNumeroNotaFiscal n = numeroDaResposta(resposta.get(), caso.painel);
        EXPECT_EQ(n.numero, caso.numero);
        EXPECT_EQ(n.sequenciaPainel, caso.sequenciaPainel);
        EXPECT_EQ(noServidor, caso.numero);
    }

    const auto recusa = [](const db::RespostaAdiada* resposta) -> QString {
        try {
            numeroDaResposta(resposta, false);
        } catch (const Excecao& e) {
            return e.mensagem();
        }
        return QStringLiteral("aceita");
    };
    db::RespostaAdiada semResposta;
    EXPECT_EQ(recusa(nullptr), QStringLiteral("O número do lançamento não foi devolvido pelo banco de dados."));
    EXPECT_EQ(recusa(&semResposta), QStringLiteral("O número do lançamento não foi devolvido pelo banco de dados."));
    db::RespostaAdiada outroTexto{true, false, 124, {QStringLiteral("124"), QStringLiteral("0"), QStringLiteral("124")}};
    EXPECT_EQ(recusa(&outroTexto), QStringLiteral("O banco de dados numerou o lançamento como \"124\", e não como "
                                                  "\"000124\"."));
    conexao().executar(QStringLiteral("delete from Sequencial"));
    db::Transacao t(conexao());
    const auto semContador = enfileirarNumeroNotaFiscal(conexao(), false);
    conexao().aguardarEscritas();
    EXPECT_EQ(recusa(semContador.get()), QStringLiteral("A tabela Sequencial não tem o registro do contador."));
}

INSTANCIAR_EM_CADA_BANCO(ReservaNumero);

// --- a row inserted with its MAX + 1 number ----------------------------------------

class InsercaoMaxMaisUm : public TesteEmBanco {
protected:
    // A cheque of the person `pessoa` and value `vlCheque`, numbered by the insert.
    int inserirCheque(db::Query& q, int pessoa, double vlCheque) {
        return inserirComMaxMaisUm(q, QStringLiteral("Cheque"), QStringLiteral("nrCodigo"),
                                   QStringLiteral("cdPessoa, vlCheque, dsstatus"), QStringLiteral(":P, :V, 'A'"),
                                   [&](db::Query& i) {
                                       i.param(QStringLiteral("P"), pessoa);
                                       i.param(QStringLiteral("V"), Currency::deDouble(vlCheque));
                                   });
    }
    QStringList cheques() {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select nrCodigo, cdPessoa, vlCheque, dsstatus from Cheque order by nrCodigo"));
        q.open();
        QStringList r;
        for (; !q.eof(); q.next())
            r << QStringLiteral("%1|%2|%3|%4")
                     .arg(q.campo(0).asInteger())
                     .arg(q.campo(1).asInteger())
                     .arg(q.campo(2).asCurrency().formatar(2), q.campo(3).asString());
        return r;
    }
};

// An empty table starts at 1; then the row gets MAX + 1 with its values.
TEST_P(InsercaoMaxMaisUm, NumeraAPartirDoMaiorEGravaOsValores) {
    db::Query q(conexao());
    {
        db::Transacao t(conexao());
        EXPECT_EQ(inserirCheque(q, 9, 1.5), 1);
        t.confirmar();
    }
    conexao().executar(QStringLiteral("insert into Cheque (nrCodigo, cdPessoa) values (41, 8)"));
    db::Transacao t(conexao());
    EXPECT_EQ(inserirCheque(q, 7, 2.25), 42);
    EXPECT_EQ(inserirCheque(q, 6, 3), 43);
    t.confirmar();
    EXPECT_EQ(cheques(), (QStringList{QStringLiteral("1|9|1,50|A"), QStringLiteral("41|8|0,00|"),
                                      QStringLiteral("42|7|2,25|A"), QStringLiteral("43|6|3,00|A")}));
}

TEST_P(InsercaoMaxMaisUm, SoDentroDeTransacaoENomesEscritosNoCodigo) {
    db::Query q(conexao());
    try {
        inserirCheque(q, 9, 1);
        ADD_FAILURE() << "numbered outside a transaction";
    } catch (const Excecao& e) {
        EXPECT_EQ(mensagemDe(e), QStringLiteral("A numeração de Cheque exige uma transação aberta."));
    }
    db::Transacao t(conexao());
    EXPECT_THROW(inserirComMaxMaisUm(q, QStringLiteral("Cheque; drop table Cheque"), QStringLiteral("nrCodigo"),
                                     QStringLiteral("cdPessoa"), QStringLiteral("1"), [](db::Query&) {}),
                 Excecao);
    t.confirmar();
    EXPECT_TRUE(cheques().isEmpty());
}

// The number is read after the lock is granted: two tills inserting at once
// never repeat one (a read made before the lock would).
TEST_P(InsercaoMaxMaisUm, DoisCaixasNuncaRepetemNumero) {
    const auto [numeros, erros] = emCaixasAoMesmoTempo(
        banco().stringConexao(), QStringLiteral("Insercao"), 2, 20, [this](db::Conexao& c, int k, int i) {
            db::Query q(c);
            db::Transacao t(c);
            const int n = inserirCheque(q, k, i);
            t.confirmar();
            return QString::number(n);
        });
    ASSERT_TRUE(erros.isEmpty()) << erros.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(QSet<QString>(numeros.begin(), numeros.end()).size(), 40);
    EXPECT_EQ(valor(conexao(), QStringLiteral("select max(nrCodigo) from Cheque")), QStringLiteral("40"));
}

TEST(InsercaoMaxMaisUmTexto, InsercaoLeOMaiorNaPropriaInstrucao) {
    EXPECT_EQ(sqlInsercaoMaxMaisUm(QStringLiteral("MovConta"), QStringLiteral("cdlancto"),
                                   QStringLiteral("nrConta, vlValor"), QStringLiteral(":C, :V")),
              QStringLiteral("Insert Into MovConta (cdlancto, nrConta, vlValor) Select COALESCE(Max(cdlancto), 0) + 1, "
                             ":C, :V From MovConta Returning cdlancto"));
}

INSTANCIAR_EM_CADA_BANCO(InsercaoMaxMaisUm);

} // namespace arquivo_ReservaNumeroTest
