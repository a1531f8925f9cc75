// The join of a table's comandas into one pre-sale, on each engine: what it
// writes, what it refuses, that a failure at any writer leaves the database
// and the counter as they were, and that two tills never take the same
// comanda.

#include <gtest/gtest.h>

#include "platform/Excecao.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/db/Query.h"
#include "sale/imports/ImportacaoPrevenda.h"
#include "sale/imports/RegrasItemPrevenda.h"
#include "sale/imports/FinalizacaoComanda.h"
#include "sale/store/ComandaJuncao.h"
#include "sale/store/LiberacaoComanda.h"
#include "sale/store/MarcasPrevenda.h"
#include "platform/db/OperacaoUnica.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/FolgaDeCarga.h"
#include "tests/fixtures/ProcessoCongelado.h"
#include "tests/fixtures/ServidorPostgresProprio.h"
#include "tests/fixtures/SessoesEmBloqueio.h"
#include "tests/sale/CaixasAoMesmoTempo.h"

#include <QDate>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <thread>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ComandaJuncaoTest {


namespace {

// One text per row, the columns joined by "|": t text, i integer, m money
// (two decimals), f float, n "null" or "set".
QStringList linhas(db::Conexao& c, const QString& sql, const char* tipos) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    QStringList r;
    for (; !q.eof(); q.next()) {
        QStringList colunas;
        for (int i = 0; tipos[i]; ++i) {
            const db::Campo campo = q.campo(i);
            if (tipos[i] == 'n') {
                colunas << (campo.isNull() ? QStringLiteral("null") : QStringLiteral("set"));
                continue;
            }
            if (campo.isNull()) {
                colunas << QStringLiteral("null");
                continue;
            }
            switch (tipos[i]) {
            case 'i': colunas << QString::number(campo.asInteger()); break;
            case 'm': colunas << campo.asCurrency().formatar(2); break;
            case 'f': colunas << QString::number(campo.asFloat()); break;
            default: colunas << campo.asString().trimmed(); break;
            }
        }
        r << colunas.join(QLatin1Char('|'));
    }
    return r;
}

class JuncaoComandas : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db::Conexao& c = conexao();
        // Table 3: comanda 57 (30,00, discount 2,00; two items) and comanda
        // 58 (20,00; one item). Table 4: comanda 59 (10,00). Consumers 8 and
        // 6 (6 the lowest).
        c.executar(QStringLiteral("update Sequencial set nrPedidos = 124"));
        c.executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, dsAtivo) values "
                                  "(8, 'CONSUMIDOR BALCAO', 'C', 'S'), (6, 'Consumidor Final', 'C', 'S'), "
                                  "(2, 'CONSUMIDOR INATIVO', 'C', 'N')"));
        c.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, vlValor, nrDesconto, "
                                  "vlServico, cdMesa, dsImpresso, dsEmUso) values "
                                  "(500, 7, 5, 30, 2, 3, 3, 'N', 'N'), (501, 9, 5, 20, 0, 2, 3, 'N', 'N'), "
                                  "(502, 7, 5, 10, 0, 1, 4, 'N', null)"));
        c.executar(QStringLiteral("insert into comanda (nrComanda, nrOrcamento, finalizada) values "
                                  "(57, 500, 0), (58, 501, 0), (59, 502, 0)"));
        c.executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                  "vlDesconto, cdTipoEmbalagem) values "
                                  "(500, 1, 1, 2, 8.99, 1, null), (500, 2, 3, 1, 12.02, 1, 2), "
                                  "(501, 1, 2, 8, 2.5, 0, null), (502, 1, 4, 1, 10, 0, null)"));
        c.executar(QStringLiteral("insert into Mesa (cdMesa, emUso) values (3, 0), (4, 0)"));
        c.executar(QStringLiteral("insert into AndamentoPedido (nrOrcamento, dsStatus) values (500, 'P'), "
                                  "(501, 'P'), (502, 'P')"));
    }

    static TComandaListada comanda(const char* numero, int mesa, int orcamento) {
        return TComandaListada{QString::fromLatin1(numero), mesa, orcamento};
    }

    // Everything the join may write.
    QStringList retrato() {
        db::Conexao& c = conexao();
        QStringList r;
        r << linhas(c, QStringLiteral("select nrPedidos from Sequencial"), "i");
        r << linhas(c, QStringLiteral("select nrOrcamento, cdPessoa, cdCliente, vlValor, nrDesconto, vlServico, cdMesa, "
                                      "dsImpresso, dsFlag from Orcamento order by nrOrcamento"),
                    "iiimmmitt");
        r << linhas(c, QStringLiteral("select nrComanda, nrOrcamento, finalizada, OrcamentoPrincipal from comanda "
                                      "order by nrComanda"),
                    "iiii");
        r << linhas(c, QStringLiteral("select nrOrcamento, cdIteLcto, cdProduto from IteOrcamento "
                                      "order by nrOrcamento, cdIteLcto"),
                    "iii");
        r << linhas(c, QStringLiteral("select nrOrcamento from memoOrcamento"), "i");
        r << linhas(c, QStringLiteral("select nrOrcamento, dsStatus, dtFinalizacao from AndamentoPedido "
                                      "order by nrOrcamento"),
                    "itn");
        r << linhas(c, QStringLiteral("select cdMesa, emUso from Mesa order by cdMesa"), "ii");
        return r;
    }

    // A statement on the table fails from now on (insert or update).
    void falharEm(const QString& tabela, const QString& operacao) {
        db::Conexao& c = conexao();
        if (c.motor() == db::Motor::SQLite) {
            c.executar(QStringLiteral("create trigger falha_%1 before %2 on %1 begin "
                                      "select raise(abort, 'falha provocada em %1'); end")
                           .arg(tabela, operacao));
        } else {
            c.executar(QStringLiteral("create or replace function falha_provocada() returns trigger as $$ "
                                      "begin raise exception 'falha provocada em %', TG_TABLE_NAME; end $$ "
                                      "language plpgsql"));
            c.executar(QStringLiteral("create trigger falha_%1 before %2 on %1 for each row execute "
                                      "function falha_provocada()")
                           .arg(tabela, operacao));
        }
    }
    void tirarFalha(const QString& tabela) {
        conexao().executar(conexao().motor() == db::Motor::SQLite
                               ? QStringLiteral("drop trigger falha_%1").arg(tabela)
                               : QStringLiteral("drop trigger falha_%1 on %1").arg(tabela));
    }
};

} // namespace

// 30,00 (discount 2,00) + 20,00 make one pre-sale of 50,00 with the items
// numbered 1, 2, 3 in the order listed, the next order number, the lowest
// consumer; the comandas finished and linked, their pre-sales printed, the
// table in use.
TEST_P(JuncaoComandas, DuasComandasViramUmaPrevenda) {
    db::Conexao& c = conexao();
    TJuncaoComandas juncao(c, true, [] { return QDateTime(QDate(2026, 3, 14), QTime(20, 15)); });
    const TResultadoJuncao r = juncao.juntar({comanda("57", 3, 500), comanda("58", 3, 501)}, QDate(2026, 3, 14));
    EXPECT_EQ(r.nrOrcamento, 125);
    EXPECT_EQ(r.mesas, (QList<int>{3, 3}));

    EXPECT_EQ(linhas(c, QStringLiteral("select nrPedidos from Sequencial"), "i"), QStringList{QStringLiteral("125")});
    EXPECT_EQ(linhas(c, QStringLiteral("select cdPessoa, cdCliente, vlValor, nrDesconto, vlServico, cdMesa, dsImpresso, "
                                       "dsFlag, dsFormatacao, vlTaxaEntrega from Orcamento where nrOrcamento = 125"),
                     "iimmmittmm"),
              QStringList{QStringLiteral("7|6|50,00|2,00|5,00|3|N|C|0,00|0,00")});
    EXPECT_EQ(linhas(c, QStringLiteral("select cdIteLcto, cdProduto, nrQtd, vlPreco, vlDesconto, dsSituacao, "
                                       "cdTipoEmbalagem from IteOrcamento where nrOrcamento = 125 order by cdIteLcto"),
                     "iifmmti"),
              (QStringList{QStringLiteral("1|1|2|8,99|1,00||null"), QStringLiteral("2|3|1|12,02|1,00||2"),
                           QStringLiteral("3|2|8|2,50|0,00||null")}));
    EXPECT_EQ(linhas(c, QStringLiteral("select nrComanda, finalizada, OrcamentoPrincipal from comanda order by nrComanda"),
                     "iii"),
              (QStringList{QStringLiteral("57|1|125"), QStringLiteral("58|1|125"), QStringLiteral("59|0|null")}));
    EXPECT_EQ(linhas(c, QStringLiteral("select nrOrcamento, dsImpresso from Orcamento where nrOrcamento between 500 "
                                       "and 502 order by nrOrcamento"),
                     "it"),
              (QStringList{QStringLiteral("500|S"), QStringLiteral("501|S"), QStringLiteral("502|N")}));
    EXPECT_EQ(linhas(c, QStringLiteral("select cdMesa, emUso from Mesa order by cdMesa"), "ii"),
              (QStringList{QStringLiteral("3|1"), QStringLiteral("4|0")}));
    EXPECT_EQ(linhas(c, QStringLiteral("select nrOrcamento, dsMemo from memoOrcamento"), "it"),
              QStringList{QStringLiteral("125|")});
    // The new pre-sale's progress starts; the comandas' own is closed once
    // no open comanda is left on the table.
    EXPECT_EQ(linhas(c, QStringLiteral("select nrOrcamento, dsStatus, dsEntregaResidencia, dtFinalizacao from "
                                       "AndamentoPedido order by nrOrcamento"),
                     "ittn"),
              (QStringList{QStringLiteral("125|E|N|null"), QStringLiteral("500|P|null|null"),
                           QStringLiteral("501|P|null|set"), QStringLiteral("502|P|null|null")}));
}

// The order progress other tills and the kitchen read (the day's orders, a
// comanda's progress) stamped with the server's moment while this computer's
// clock is days and hours apart: the merged pre-sale's order and last change,
// its table's comandas closed, and a counter comanda finished by the sale
// (its finish and arrival hour). They were the computer's 2020-01-01 03:00:
// the merge listed years before its comandas, the finish before the order.
TEST_P(JuncaoComandas, AndamentoComOMomentoDoServidorEOutroRelogioNoComputador) {
    db::Conexao& c = conexao();
    const auto relogioDoComputador = [] { return QDateTime(QDate(2020, 1, 1), QTime(3, 0)); };
    const auto momentoDoServidor = [&] {
        db::Query q(c);
        q.setSQL(c.dialeto().sqlDataHoraServidor());
        q.open();
        return q.campo(QStringLiteral("datahora")).asDateTime();
    };
    const QDateTime antes = momentoDoServidor().addSecs(-1);
    const TResultadoJuncao r = TJuncaoComandas(c, true, relogioDoComputador)
                                   .juntar({comanda("57", 3, 500), comanda("58", 3, 501)}, QDate(2026, 3, 14));
    {
        const QList<int> balcao{0};
        TFinalizacaoComandaBanco finalizacao(&balcao, nullptr, relogioDoComputador);
        db::Transacao t(c);
        db::Query q(c);
        finalizacao.finalizaComanda_e_AbreMesa(502, q, true);
        t.confirmar();
    }
    const QDateTime depois = momentoDoServidor().addSecs(1);
    const struct {
        const char* nome;
        int nrOrcamento;
        const char* coluna;
    } casos[] = {{"pedido da junção", r.nrOrcamento, "dtDataPedido"},
                 {"última alteração da junção", r.nrOrcamento, "dtUltimaAlteracao"},
                 {"mesa fechada pela junção", 501, "dtFinalizacao"},
                 {"comanda de balcão finalizada", 502, "dtFinalizacao"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        db::Query q(c);
        q.setSQL(QStringLiteral("select %1, hrChegada from AndamentoPedido where nrOrcamento = :n")
                     .arg(QLatin1String(caso.coluna)));
        q.param(QStringLiteral("n"), caso.nrOrcamento);
        q.open();
        ASSERT_FALSE(q.eof());
        const QDateTime gravado = q.campo(0).asDateTime();
        EXPECT_TRUE(gravado >= antes && gravado <= depois)
            << gravado.toString(Qt::ISODate).toStdString() << " fora de " << antes.toString(Qt::ISODate).toStdString()
            << " .. " << depois.toString(Qt::ISODate).toStdString();
        if (caso.nrOrcamento == 502) {
            EXPECT_EQ(q.campo(1).asString().trimmed(), gravado.toString(QStringLiteral("HH:mm:ss")));
        }
    }
}

// The merged pre-sale, read as the sale screen loads a pre-sale, charges what
// the comandas' own pre-sales charge: an item another program cancelled on a
// comanda (dsSituacao 'C', left out when the comanda is loaded alone) is not
// sold with the merge; an item with its discount (price 8,99 of 9,99, its
// discount 1,00 and flag recorded) comes out at the same price and discount
// under every way the installation shows item discounts.
TEST_P(JuncaoComandas, PrevendaJuntadaCobraOQueAsComandasCobram) {
    db::Conexao& c = conexao();
    c.executar(QStringLiteral("update IteOrcamento set vlDesconto = 9.99, valorDesconto = 1, descontoItem = 1 where "
                              "nrOrcamento = 500 and cdIteLcto = 1"));
    c.executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, vlDesconto, "
                              "dsSituacao) values (500, 3, 4, 1, 10, 10, 'C')"));
    const auto cobradas = [](const QList<TLinhaOrcamento>& linhas) {
        QStringList r;
        for (const TLinhaOrcamento& l : linhas) {
            QStringList modos;
            for (const auto& [dado, item] : {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}}) {
                TLinhaItemPrevenda i;
                i.nrQtd = l.nrQtd;
                i.vlPreco = l.vlPreco;
                i.vlDesconto = l.vlDesconto;
                i.valorDesconto = l.valorDesconto;
                i.descontoItem = l.descontoItem;
                const TPrecoItemPrevenda p = precoDoItemDaPrevenda(i, l.nrObjeto > 0, false, dado, item, {});
                modos << p.preco.formatar(2) + QLatin1Char('/') + p.valorDesconto.formatar(2);
            }
            r << l.cdProduto.trimmed() + QLatin1Char('x') + QString::number(l.nrQtd) + QLatin1Char(' ') +
                     modos.join(QLatin1Char(' '));
        }
        return r;
    };
    const QStringList comandas = cobradas(lerOrcamentoNfe(c, 500, 0)) + cobradas(lerOrcamentoNfe(c, 501, 0));
    ASSERT_EQ(comandas.size(), 3) << comandas.join(QStringLiteral(" ; ")).toStdString();
    const TResultadoJuncao r = TJuncaoComandas(c, true).juntar({comanda("57", 3, 500), comanda("58", 3, 501)},
                                                               QDate(2026, 3, 14));
    EXPECT_EQ(cobradas(lerOrcamentoNfe(c, r.nrOrcamento, 0)), comandas);
}

// The counter's next numbers held already by pre-sales made elsewhere (125
// and 126, numbered apart from the counter): the merge failed on the
// pre-sale's key with the engine's text and the counter stayed, so every
// merge failed the same way. It passes them over and takes 127; the two
// pre-sales stay as they were.
TEST_P(JuncaoComandas, NumeroDoContadorJaDeUmaPrevendaEPulado) {
    db::Conexao& c = conexao();
    c.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, vlValor, dsImpresso) values "
                              "(125, 7, 9, 1, 'N'), (126, 7, 9, 2, 'N')"));
    TJuncaoComandas juncao(c, true, [] { return QDateTime(QDate(2026, 3, 14), QTime(20, 15)); });
    const TResultadoJuncao r = juncao.juntar({comanda("57", 3, 500), comanda("58", 3, 501)}, QDate(2026, 3, 14));
    EXPECT_EQ(r.nrOrcamento, 127);
    EXPECT_EQ(linhas(c, QStringLiteral("select nrPedidos from Sequencial"), "i"), QStringList{QStringLiteral("127")});
    EXPECT_EQ(linhas(c, QStringLiteral("select nrOrcamento, cdCliente, vlValor from Orcamento where nrOrcamento "
                                       "between 125 and 127 order by nrOrcamento"),
                     "iim"),
              (QStringList{QStringLiteral("125|9|1,00"), QStringLiteral("126|9|2,00"), QStringLiteral("127|6|50,00")}));
    EXPECT_EQ(linhas(c, QStringLiteral("select nrComanda, OrcamentoPrincipal from comanda order by nrComanda"), "ii"),
              (QStringList{QStringLiteral("57|127"), QStringLiteral("58|127"), QStringLiteral("59|null")}));
}

// Comandas of two tables: both tables in use, the header takes the first
// comanda's table and seller.
TEST_P(JuncaoComandas, ComandasDeDuasMesasOcupamAsDuas) {
    db::Conexao& c = conexao();
    c.executar(QStringLiteral("update Sequencial set nrPedidos = null"));
    TJuncaoComandas juncao(c, false);
    const TResultadoJuncao r = juncao.juntar({comanda("59", 4, 502), comanda("58", 3, 501)}, QDate(2026, 3, 14));
    // A NULL counter starts at 1.
    EXPECT_EQ(r.nrOrcamento, 1);
    EXPECT_EQ(linhas(c, QStringLiteral("select nrPedidos from Sequencial"), "i"), QStringList{QStringLiteral("1")});
    EXPECT_EQ(linhas(c, QStringLiteral("select cdPessoa, cdMesa, vlValor from Orcamento where nrOrcamento = 1"), "iim"),
              QStringList{QStringLiteral("7|4|30,00")});
    EXPECT_EQ(linhas(c, QStringLiteral("select cdMesa, emUso from Mesa order by cdMesa"), "ii"),
              (QStringList{QStringLiteral("3|1"), QStringLiteral("4|1")}));
}

// A comanda no longer free is refused with the reason and nothing is written.
TEST_P(JuncaoComandas, ComandaQueNaoEstaLivreNaoJunta) {
    struct Caso {
        const char* nome;
        const char* preparo;
        bool verificarEmUso;
        const char* motivo;
    } casos[] = {
        {"pré-venda já faturada", "update Orcamento set dsImpresso = 'S' where nrOrcamento = 501", true,
         "A comanda 58 da mesa 3 já foi faturada, juntada a outra ou está em uso em outro caixa."},
        {"pré-venda em uso noutro caixa", "update Orcamento set dsEmUso = 'S' where nrOrcamento = 501", true,
         "A comanda 58 da mesa 3 já foi faturada, juntada a outra ou está em uso em outro caixa."},
        // The marks of another program, as the import reads them.
        {"pré-venda em uso noutro programa ('s')", "update Orcamento set dsEmUso = 's' where nrOrcamento = 501", true,
         "A comanda 58 da mesa 3 já foi faturada, juntada a outra ou está em uso em outro caixa."},
        {"pré-venda faturada por outro programa ('s')", "update Orcamento set dsImpresso = 's' where nrOrcamento = 501",
         true, "A comanda 58 da mesa 3 já foi faturada, juntada a outra ou está em uso em outro caixa."},
        {"comanda fechada", "update comanda set finalizada = 1 where nrComanda = 58", false,
         "A comanda 58 da mesa 3 já foi fechada ou juntada a outra."},
        {"comanda já juntada", "update comanda set OrcamentoPrincipal = 90 where nrComanda = 58", false,
         "A comanda 58 da mesa 3 já foi fechada ou juntada a outra."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TearDown();
        SetUp();
        conexao().executar(QString::fromLatin1(caso.preparo));
        const QStringList antes = retrato();
        TJuncaoComandas juncao(conexao(), caso.verificarEmUso);
        try {
            juncao.juntar({comanda("57", 3, 500), comanda("58", 3, 501)}, QDate(2026, 3, 14));
            ADD_FAILURE() << "juntou";
        } catch (const Excecao& e) {
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(caso.motivo));
        }
        EXPECT_EQ(retrato(), antes);
    }
}

// Where loaded pre-sales are not marked, a pre-sale marked by someone else
// does not stop the join.
TEST_P(JuncaoComandas, SemMarcaDeUsoAMarcaNaoImpede) {
    conexao().executar(QStringLiteral("update Orcamento set dsEmUso = 'S' where nrOrcamento = 501"));
    TJuncaoComandas juncao(conexao(), false);
    EXPECT_EQ(juncao.juntar({comanda("57", 3, 500), comanda("58", 3, 501)}, QDate(2026, 3, 14)).nrOrcamento, 125);
}

// The comanda program's pre-sales marked 'n' (not printed, not in use) join
// as 'N' do.
TEST_P(JuncaoComandas, PrevendasMarcadasEmMinusculasJuntam) {
    conexao().executar(QStringLiteral("update Orcamento set dsImpresso = 'n', dsEmUso = 'n' where nrOrcamento in (500, 501)"));
    EXPECT_EQ(TJuncaoComandas::buscarOrcamentoComanda(conexao(), 3, QStringLiteral("58")), 501);
    TJuncaoComandas juncao(conexao(), true);
    EXPECT_EQ(juncao.juntar({comanda("57", 3, 500), comanda("58", 3, 501)}, QDate(2026, 3, 14)).nrOrcamento, 125);
}

// The merged pre-sale held by another program ('s') is not taken by undoing
// the merge.
TEST_P(JuncaoComandas, DesfazerNaoApagaAPrevendaEmUsoNoutroPrograma) {
    TJuncaoComandas juncao(conexao(), true);
    const int n = juncao.juntar({comanda("57", 3, 500), comanda("58", 3, 501)}, QDate(2026, 3, 14)).nrOrcamento;
    conexao().executar(QStringLiteral("update Orcamento set dsEmUso = 's' where nrOrcamento = %1").arg(n));
    EXPECT_THROW(TJuncaoComandas::desfazer(conexao(), n), Excecao);
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select count(*) from Orcamento where nrOrcamento = %1").arg(n), "i"),
              QStringList{QStringLiteral("1")});
}

// The merged pre-sale's mark as another program may leave it (the back
// office writes pre-sales): 'n', none, or 'N ' (SQLite keeps the space).
// Still to be sold, it holds its tables as 'N' does. Comanda 58 of table 3
// merged with 59 (table 4) into a pre-sale so marked: the sale of comandas 57
// and 60, the table's other ones, leaves table 3 in use (it was freed, the bill of 58
// still open); the merge is undone (refused as «já foi faturada ou está em
// uso»); and a second merge of table 3 (57 + 60), undone after the first,
// gives the table back as it was before both, free (it stayed in use, held
// by no comanda).
TEST_P(JuncaoComandas, PrevendaJuntadaComAMarcaDeOutroProgramaSegueAberta) {
    db::Conexao& c = conexao();
    c.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, vlValor, nrDesconto, "
                              "vlServico, cdMesa, dsImpresso, dsEmUso) values (503, 7, 5, 15, 0, 0, 3, 'N', 'N')"));
    c.executar(QStringLiteral("insert into comanda (nrComanda, nrOrcamento, finalizada) values (60, 503, 0)"));
    c.executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                              "vlDesconto) values (503, 1, 1, 1, 15, 0)"));
    c.executar(QStringLiteral("insert into AndamentoPedido (nrOrcamento, dsStatus) values (503, 'P')"));
    const auto emUso = [&c] {
        return linhas(c, QStringLiteral("select cdMesa, emUso from Mesa order by cdMesa"), "ii");
    };
    const struct {
        const char* marca;
        bool soSQLite;
    } casos[] = {{"'n'", false}, {"null", false}, {"'N '", true}};
    for (const auto& caso : casos) {
        if (caso.soSQLite && c.motor() != db::Motor::SQLite) continue;
        SCOPED_TRACE(caso.marca);
        TJuncaoComandas juncao(c, true);
        const int primeira = juncao.juntar({comanda("58", 3, 501), comanda("59", 4, 502)}, QDate(2026, 3, 14)).nrOrcamento;
        c.executar(QStringLiteral("update Orcamento set dsImpresso = %1 where nrOrcamento = %2")
                       .arg(QLatin1String(caso.marca))
                       .arg(primeira));
        ASSERT_EQ(emUso(), (QStringList{QStringLiteral("3|1"), QStringLiteral("4|1")}));
        {
            // The sale of comandas 57 and 60 finishes them and frees what it
            // can; left uncommitted.
            const QList<int> mesas{3};
            db::Transacao venda(c);
            db::Query q(c);
            TFinalizacaoComandaBanco(&mesas).finalizaComanda_e_AbreMesa(503, q, true);
            TFinalizacaoComandaBanco(&mesas).finalizaComanda_e_AbreMesa(500, q, true);
            EXPECT_EQ(emUso(), (QStringList{QStringLiteral("3|1"), QStringLiteral("4|1")}));
        }
        const int segunda = juncao.juntar({comanda("57", 3, 500), comanda("60", 3, 503)}, QDate(2026, 3, 14)).nrOrcamento;
        QString erro;
        try {
            EXPECT_EQ(TJuncaoComandas::desfazer(c, primeira).size(), 2);
        } catch (const Excecao& e) {
            erro = e.mensagem();
        }
        ASSERT_EQ(erro, QString());
        EXPECT_EQ(TJuncaoComandas::desfazer(c, segunda).size(), 2);
        EXPECT_EQ(emUso(), (QStringList{QStringLiteral("3|0"), QStringLiteral("4|0")}));
        EXPECT_EQ(linhas(c, QStringLiteral("select count(*) from comanda where finalizada = 0 and "
                                           "OrcamentoPrincipal is null"), "i"),
                  QStringList{QStringLiteral("4")});
    }
}

// A failure at any writer rolls everything back, the counter included.
TEST_P(JuncaoComandas, FalhaEmCadaEscritorNaoDeixaNada) {
    const std::pair<const char*, const char*> escritores[] = {
        {"Sequencial", "update"},   {"Orcamento", "update"},      {"comanda", "update"},
        {"IteOrcamento", "insert"}, {"Orcamento", "insert"},      {"memoOrcamento", "insert"},
        {"AndamentoPedido", "insert"}, {"AndamentoPedido", "update"}, {"Mesa", "update"},
    };
    for (const auto& [tabela, operacao] : escritores) {
        SCOPED_TRACE(std::string(tabela) + " " + operacao);
        const QStringList antes = retrato();
        falharEm(QString::fromLatin1(tabela), QString::fromLatin1(operacao));
        TJuncaoComandas juncao(conexao(), true);
        EXPECT_THROW(juncao.juntar({comanda("57", 3, 500), comanda("58", 3, 501)}, QDate(2026, 3, 14)), std::exception);
        tirarFalha(QString::fromLatin1(tabela));
        EXPECT_EQ(retrato(), antes);
    }
    // The connection is still good for the next join.
    TJuncaoComandas juncao(conexao(), true);
    EXPECT_EQ(juncao.juntar({comanda("57", 3, 500), comanda("58", 3, 501)}, QDate(2026, 3, 14)).nrOrcamento, 125);
}

// Fewer than two comandas: nothing to join, nothing written.
TEST_P(JuncaoComandas, UmaComandaSoNaoJunta) {
    const QStringList antes = retrato();
    TJuncaoComandas juncao(conexao(), true);
    EXPECT_THROW(juncao.juntar({comanda("57", 3, 500)}, QDate(2026, 3, 14)), Excecao);
    EXPECT_EQ(retrato(), antes);
}

// The look-ups of the dialog.
TEST_P(JuncaoComandas, ComandaDaMesaEConsumidor) {
    db::Conexao& c = conexao();
    EXPECT_EQ(TJuncaoComandas::buscarOrcamentoComanda(c, 3, QStringLiteral("57")), 500);
    EXPECT_EQ(TJuncaoComandas::buscarOrcamentoComanda(c, 3, QStringLiteral("0057")), 500);
    EXPECT_EQ(TJuncaoComandas::buscarOrcamentoComanda(c, 4, QStringLiteral("57")), 0);   // another table
    EXPECT_EQ(TJuncaoComandas::buscarOrcamentoComanda(c, 3, QString()), 0);
    EXPECT_EQ(TJuncaoComandas::buscarOrcamentoComanda(c, 3, QStringLiteral("5x")), 0);
    c.executar(QStringLiteral("update comanda set finalizada = 1 where nrComanda = 58"));
    EXPECT_EQ(TJuncaoComandas::buscarOrcamentoComanda(c, 3, QStringLiteral("58")), 0);
    c.executar(QStringLiteral("update Orcamento set dsImpresso = 'S' where nrOrcamento = 502"));
    EXPECT_EQ(TJuncaoComandas::buscarOrcamentoComanda(c, 4, QStringLiteral("59")), 0);

    EXPECT_EQ(TJuncaoComandas::getCodigoConsumidor(c), 6);
    // The marks as another program may write them, as the sale's default
    // consumer reads them.
    c.executar(QStringLiteral("update Pessoa set dsAtivo = 's', Ser = 'c' where cdPessoa = 6"));
    EXPECT_EQ(TJuncaoComandas::getCodigoConsumidor(c), 6);
    c.executar(QStringLiteral("update Pessoa set dsAtivo = 'n' where cdPessoa = 6"));
    EXPECT_EQ(TJuncaoComandas::getCodigoConsumidor(c), 8);
    c.executar(QStringLiteral("delete from Pessoa"));
    EXPECT_EQ(TJuncaoComandas::getCodigoConsumidor(c), 1);
}

// Two tills join comanda 57 at the same time, each with another comanda of
// its own: one join commits, the other is refused and writes nothing; the
// counter moved once.
TEST_P(JuncaoComandas, DuasCaixasJuntandoAMesmaComanda) {
    conexao().executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, vlValor, cdMesa, dsImpresso) "
                                      "values (503, 7, 5, 3, 'N')"));
    conexao().executar(QStringLiteral("insert into comanda (nrComanda, nrOrcamento, finalizada) values (60, 503, 0)"));
    for (int rodada = 0; rodada < 5; ++rodada) {
        SCOPED_TRACE(rodada);
        if (rodada > 0) {
            TearDown();
            SetUp();
            conexao().executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, vlValor, cdMesa, "
                                              "dsImpresso) values (503, 7, 5, 3, 'N')"));
            conexao().executar(
                QStringLiteral("insert into comanda (nrComanda, nrOrcamento, finalizada) values (60, 503, 0)"));
        }
        const auto [numeros, erros] = emCaixasAoMesmoTempo(
            banco().stringConexao(), QStringLiteral("Juncao"), 2, 1, [](db::Conexao& c, int caixa, int) {
                TJuncaoComandas juncao(c, true);
                const TComandaListada outra = caixa == 1 ? TComandaListada{QStringLiteral("58"), 3, 501}
                                                         : TComandaListada{QStringLiteral("60"), 3, 503};
                return QString::number(
                    juncao.juntar({TComandaListada{QStringLiteral("57"), 3, 500}, outra}, QDate(2026, 3, 14))
                        .nrOrcamento);
            });
        ASSERT_EQ(numeros.size(), 1) << erros.join(QStringLiteral(" / ")).toStdString();
        ASSERT_EQ(erros.size(), 1);
        EXPECT_EQ(numeros.front(), QStringLiteral("125"));
        EXPECT_TRUE(erros.front().contains(QStringLiteral("A comanda 57 da mesa 3"))) << erros.front().toStdString();
        db::Conexao& c = conexao();
        EXPECT_EQ(linhas(c, QStringLiteral("select nrPedidos from Sequencial"), "i"), QStringList{QStringLiteral("125")});
        EXPECT_EQ(linhas(c, QStringLiteral("select count(*) from Orcamento where nrOrcamento < 500"), "i"),
                  QStringList{QStringLiteral("1")});
        EXPECT_EQ(linhas(c, QStringLiteral("select count(*) from comanda where OrcamentoPrincipal = 125"), "i"),
                  QStringList{QStringLiteral("2")});
        // The loser's own comanda stays open and free.
        EXPECT_EQ(linhas(c, QStringLiteral("select count(*) from comanda where OrcamentoPrincipal is null and "
                                           "finalizada = 0 and nrComanda in (58, 60)"),
                         "i"),
                  QStringList{QStringLiteral("1")});
    }
}

// Two tills undo one merge at the same time (the second's statements start
// while the first's undo is still open). One gives the comandas back; the
// other was told «A pré-venda 125 das comandas juntadas já foi faturada ou
// está em uso.» (PostgreSQL), untrue: nobody sold or holds it, the first till
// undid it. Now it is told so, and nothing is written twice. SQLite takes
// the database's write lock at BEGIN: the second reads after the first's
// COMMIT and finds no merge left (an empty answer, as any later undo).
TEST_P(JuncaoComandas, DoisCaixasDesfazendoAMesmaJuncao) {
    const TDonoDaMarca dono{1, QStringLiteral("caixa-1")};
    const int n = TJuncaoComandas(conexao(), true, {}, dono)
                      .juntar({comanda("57", 3, 500), comanda("58", 3, 501)}, QDate(2026, 3, 14))
                      .nrOrcamento;
    ASSERT_EQ(n, 125);
    const bool pg = conexao().motor() == db::Motor::PostgreSQL;
    if (pg) {
        // The first undo, once it has deleted the merged pre-sale (its row
        // held to the COMMIT), waits on a lock the test holds: the second
        // till then meets the row while the first is still open.
        conexao().executar(QStringLiteral("CREATE FUNCTION kelv_espera() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                          "BEGIN PERFORM pg_advisory_xact_lock(4748); RETURN OLD; END $$"));
        conexao().executar(QStringLiteral("CREATE TRIGGER espera AFTER DELETE ON Orcamento FOR EACH ROW "
                                          "EXECUTE FUNCTION kelv_espera()"));
        conexao().executar(QStringLiteral("select pg_advisory_lock(4748)"));
    }
    struct Caixa {
        QList<int> devolvidas;
        QString erro;
        bool jaDesfeita = false;
    } caixas[2];
    const QString stringConexao = banco().stringConexao();
    const auto desfazer = [&](int k) {
        try {
            db::Conexao c(QStringLiteral("Desfaz%1").arg(k));
            c.definirStringConexao(stringConexao);
            c.abrir();
            caixas[k].devolvidas = TJuncaoComandas::desfazer(c, n, dono);
        } catch (const ErroJuncaoJaDesfeita& e) {
            caixas[k].jaDesfeita = true;
            caixas[k].erro = mensagemDe(e);
        } catch (const std::exception& e) {
            caixas[k].erro = mensagemDe(e);
        }
    };
    std::thread primeiro(desfazer, 0);
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(conexao(), 1), 1);
    }
    std::thread segundo(desfazer, 1);
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(conexao(), 2), 2);
        conexao().executar(QStringLiteral("select pg_advisory_unlock(4748)"));
    }
    primeiro.join();
    segundo.join();
    if (pg) {
        conexao().executar(QStringLiteral("DROP TRIGGER espera ON Orcamento"));
    }

    const int quem = caixas[0].devolvidas.isEmpty() ? 1 : 0;
    EXPECT_EQ(caixas[quem].devolvidas, (QList<int>{57, 58})) << caixas[quem].erro.toStdString();
    EXPECT_TRUE(caixas[quem].erro.isEmpty()) << caixas[quem].erro.toStdString();
    const Caixa& outro = caixas[1 - quem];
    EXPECT_TRUE(outro.devolvidas.isEmpty());
    if (pg) {
        EXPECT_TRUE(outro.jaDesfeita) << outro.erro.toStdString();
        EXPECT_EQ(outro.erro, QStringLiteral("A junção das comandas 57, 58 (pré-venda 125) já foi desfeita em outro "
                                             "caixa."));
    } else {
        EXPECT_TRUE(outro.erro.isEmpty()) << outro.erro.toStdString();
    }
    db::Conexao& c = conexao();
    EXPECT_EQ(linhas(c, QStringLiteral("select nrComanda, finalizada, OrcamentoPrincipal from comanda where "
                                       "nrComanda < 59 order by nrComanda"),
                     "iii"),
              (QStringList{QStringLiteral("57|0|null"), QStringLiteral("58|0|null")}));
    EXPECT_EQ(linhas(c, QStringLiteral("select nrOrcamento, dsImpresso from Orcamento order by nrOrcamento"), "it"),
              (QStringList{QStringLiteral("500|N"), QStringLiteral("501|N"), QStringLiteral("502|N")}));
    EXPECT_EQ(linhas(c, QStringLiteral("select cdMesa, emUso from Mesa order by cdMesa"), "ii"),
              (QStringList{QStringLiteral("3|0"), QStringLiteral("4|0")}));
}

// A merge given up, either way: undone (a login, the selection's F4) or its
// sale abandoned on the sale screen (F4 there releases the merged
// pre-sale). Each comanda is open again with its order's progress as the
// merge found it: the merge closed the progress of the counter comanda 59
// ("F", finished now) and of 58, the last of table 3; left so, the kitchen
// and delivery would show open comandas as finished.
TEST_P(JuncaoComandas, JuncaoLargadaDevolveOAndamentoComoEstava) {
    db::Conexao& c = conexao();
    c.executar(QStringLiteral("update Orcamento set cdMesa = 0 where nrOrcamento = 502"));
    const QString andamento = QStringLiteral("select nrOrcamento, dsStatus, dtFinalizacao, hrChegada from "
                                             "AndamentoPedido where nrOrcamento in (500, 501, 502) order by nrOrcamento");
    const QString comandas = QStringLiteral("select nrComanda, finalizada, OrcamentoPrincipal from comanda where "
                                            "nrComanda in (57, 58, 59) order by nrComanda");
    const QStringList antes = linhas(c, andamento, "itnn");
    const QStringList comandasAntes = linhas(c, comandas, "iii");
    const struct {
        const char* como;
        std::function<void(int)> largar;
    } modos[] = {
        {"desfeita", [&](int n) { TJuncaoComandas::desfazer(c, n); }},
        {"venda abandonada", [&](int n) {
             EXPECT_EQ(liberarPrevendaDaComanda(c, n, false), SituacaoLiberacao::Liberada);
         }},
    };
    for (const auto& m : modos) {
        SCOPED_TRACE(m.como);
        const int n = TJuncaoComandas(c, false)
                          .juntar({comanda("57", 3, 500), comanda("58", 3, 501), comanda("59", 0, 502)},
                                  QDate(2024, 5, 10))
                          .nrOrcamento;
        ASSERT_GT(n, 0);
        // What the merge closed.
        ASSERT_EQ(linhas(c, andamento, "itnn"),
                  (QStringList{QStringLiteral("500|P|null|null"), QStringLiteral("501|P|set|null"),
                               QStringLiteral("502|F|set|set")}));
        m.largar(n);
        EXPECT_EQ(linhas(c, andamento, "itnn"), antes);
        EXPECT_EQ(linhas(c, comandas, "iii"), comandasAntes);
    }
}

// A merge's sale abandoned (F4) leaves nothing of the merge on its comandas:
// what it kept for an undo goes with it, as an undo takes it. Kept, it
// belonged to no merge, and the undo of a later merge of the same comandas by
// a version that keeps nothing (its progress closed, the table in use) put
// back the abandoned merge's state: table 3 freed with its comandas 57 and 58
// open, the progress of 500 back at "P" instead of the older version's rule.
TEST_P(JuncaoComandas, VendaAbandonadaNaoDeixaOQueAJuncaoGuardou) {
    db::Conexao& c = conexao();
    const TDonoDaMarca dono{1, QStringLiteral("caixa-1")};
    const int n = TJuncaoComandas(c, false, {}, dono)
                      .juntar({comanda("57", 3, 500), comanda("58", 3, 501)}, QDate(2026, 3, 14))
                      .nrOrcamento;
    ASSERT_GT(n, 0);
    ASSERT_EQ(liberarPrevendaDaComanda(c, n, false), SituacaoLiberacao::Liberada);
    EXPECT_EQ(linhas(c, QStringLiteral("select nrComanda, finalizada, OrcamentoPrincipal, juncaoGuardada, "
                                       "dsStatusAntesJuncao, mesaEmUsoAntesJuncao, cdCaixaJuncao, idJuncao from "
                                       "comanda where nrComanda in (57, 58) order by nrComanda"),
                     "iiiitiit"),
              (QStringList{QStringLiteral("57|0|null|null|null|null|null|null"),
                           QStringLiteral("58|0|null|null|null|null|null|null")}));

    // The same comandas merged again into 900 by a version that keeps nothing.
    c.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, vlValor, nrDesconto, "
                              "vlServico, cdMesa, dsImpresso) values (900, 7, 8, 50, 2, 5, 3, 'N')"));
    c.executar(QStringLiteral("update Orcamento set dsImpresso = 'S' where nrOrcamento in (500, 501)"));
    c.executar(QStringLiteral("update comanda set finalizada = 1, OrcamentoPrincipal = 900 where nrComanda in (57, 58)"));
    c.executar(QStringLiteral("update AndamentoPedido set dsStatus = 'F', dtFinalizacao = '2026-03-14 20:00:00' "
                              "where nrOrcamento in (500, 501)"));
    c.executar(QStringLiteral("update Mesa set emUso = 1 where cdMesa = 3"));

    EXPECT_EQ(TJuncaoComandas::desfazer(c, 900, dono), (QList<int>{57, 58}));
    EXPECT_EQ(linhas(c, QStringLiteral("select cdMesa, emUso from Mesa where cdMesa = 3"), "ii"),
              QStringList{QStringLiteral("3|1")});
    EXPECT_EQ(linhas(c, QStringLiteral("select nrOrcamento, dsStatus, dtFinalizacao from AndamentoPedido where "
                                       "nrOrcamento in (500, 501) order by nrOrcamento"),
                     "itn"),
              (QStringList{QStringLiteral("500|E|null"), QStringLiteral("501|E|null")}));
}

INSTANCIAR_EM_CADA_BANCO(JuncaoComandas);

// Table 3's mark set by this till's merge, the till stopped, and the merge
// undone at its next login (another connection): put back as the merge found
// it only while the row still holds this till's mark; a table freed
// elsewhere and taken again, or taken by another till, stays as it is.
TEST_P(JuncaoComandas, MarcaDaMesaAtravesDeParadaLiberacaoEOutroCaixa) {
    const TDonoDaMarca dono{1, QStringLiteral("caixa-1")};
    const struct {
        const char* nome;
        QStringList retaguarda;   // written elsewhere while the till is stopped
        QString mesa;             // emUso|cdCaixaEmUso|idEmUso after the undo
    } casos[] = {
        {"nada mudou", {}, QStringLiteral("0|null|null")},
        {"liberada fora e ocupada de novo",
         {QStringLiteral("update Mesa set emUso = 0 where cdMesa = 3"),
          QStringLiteral("update Mesa set emUso = 1 where cdMesa = 3")},
         QStringLiteral("1|null|null")},
        {"liberada fora e tomada por outro caixa",
         {QStringLiteral("update Mesa set emUso = 0 where cdMesa = 3"),
          QStringLiteral("update Mesa set emUso = 1, cdCaixaEmUso = 2, idEmUso = 'outro-caixa' where cdMesa = 3")},
         QStringLiteral("1|2|outro-caixa")},
    };
    const auto mesa3 = [](db::Conexao& c) {
        return linhas(c, QStringLiteral("select emUso, cdCaixaEmUso, idEmUso from Mesa where cdMesa = 3"), "iit")
            .value(0);
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        conexao().executar(QStringLiteral("update Mesa set emUso = 0, cdCaixaEmUso = null, idEmUso = null"));
        TJuncaoComandas juncao(conexao(), true, {}, dono);
        const TResultadoJuncao r = juncao.juntar({comanda("57", 3, 500), comanda("58", 3, 501)}, QDate(2026, 3, 14));
        ASSERT_EQ(mesa3(conexao()), QStringLiteral("1|1|caixa-1"));
        std::unique_ptr<db::Conexao> retaguarda = banco().novaConexao(QStringLiteral("Retaguarda"));
        for (const QString& sql : caso.retaguarda) retaguarda->executar(sql);
        std::unique_ptr<db::Conexao> depoisDaParada = banco().novaConexao(QStringLiteral("CaixaDepoisDaParada"));
        EXPECT_EQ(TJuncaoComandas::desfazer(*depoisDaParada, r.nrOrcamento, dono), (QList<int>{57, 58}));
        EXPECT_EQ(mesa3(*retaguarda), caso.mesa);
    }
}

// One till merges two sets of comandas of table 3 (57 + 58, then 60 + 61),
// then undoes them one at a time, in either order, with and without owners
// recorded on the table: while one merge is still open the table stays in
// use (and this till's), and once both are undone it is as the first merge
// found it (free), never held by nothing.
TEST_P(JuncaoComandas, DuasJuncoesNaMesmaMesaDesfeitasEmQualquerOrdem) {
    db::Conexao& c = conexao();
    c.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, vlValor, nrDesconto, "
                              "vlServico, cdMesa, dsImpresso, dsEmUso) values "
                              "(503, 7, 5, 15, 0, 0, 3, 'N', 'N'), (504, 7, 5, 5, 0, 0, 3, 'N', 'N')"));
    c.executar(QStringLiteral("insert into comanda (nrComanda, nrOrcamento, finalizada) values (60, 503, 0), "
                              "(61, 504, 0)"));
    c.executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                              "vlDesconto) values (503, 1, 1, 1, 15, 0), (504, 1, 2, 2, 2.5, 0)"));
    c.executar(QStringLiteral("insert into AndamentoPedido (nrOrcamento, dsStatus) values (503, 'P'), (504, 'P')"));
    const auto mesa3 = [&c] {
        return linhas(c, QStringLiteral("select emUso, cdCaixaEmUso, idEmUso from Mesa where cdMesa = 3"), "iit")
            .value(0);
    };
    const struct {
        const char* nome;
        TDonoDaMarca dono;
        bool primeiroAntes;      // the first merge undone first
        QString entreAsDuas;     // the table while one merge is still open
    } casos[] = {
        {"com dono, a primeira antes", {1, QStringLiteral("caixa-1")}, true, QStringLiteral("1|1|caixa-1")},
        {"com dono, a segunda antes", {1, QStringLiteral("caixa-1")}, false, QStringLiteral("1|1|caixa-1")},
        {"sem dono, a primeira antes", {}, true, QStringLiteral("1|null|null")},
        {"sem dono, a segunda antes", {}, false, QStringLiteral("1|null|null")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        c.executar(QStringLiteral("update Mesa set emUso = 0, cdCaixaEmUso = null, idEmUso = null"));
        TJuncaoComandas juncao(c, true, {}, caso.dono);
        const int primeira = juncao.juntar({comanda("57", 3, 500), comanda("58", 3, 501)}, QDate(2026, 3, 14)).nrOrcamento;
        const int segunda = juncao.juntar({comanda("60", 3, 503), comanda("61", 3, 504)}, QDate(2026, 3, 14)).nrOrcamento;
        ASSERT_EQ(mesa3(), caso.entreAsDuas);
        std::unique_ptr<db::Conexao> depois = banco().novaConexao(QStringLiteral("CaixaDepoisDaParada"));
        EXPECT_EQ(TJuncaoComandas::desfazer(*depois, caso.primeiroAntes ? primeira : segunda, caso.dono).size(), 2);
        EXPECT_EQ(mesa3(), caso.entreAsDuas);
        EXPECT_EQ(TJuncaoComandas::desfazer(*depois, caso.primeiroAntes ? segunda : primeira, caso.dono).size(), 2);
        EXPECT_EQ(mesa3(), QStringLiteral("0|null|null"));
        EXPECT_EQ(linhas(c, QStringLiteral("select count(*) from comanda where finalizada = 0 and "
                                           "OrcamentoPrincipal is null"), "i"),
                  QStringList{QStringLiteral("5")});
    }
}

// Two tills merge comandas of table 3 (till 1: 57 + 58, then till 2: 60 +
// 61), each on its own connection, and each undoes its own merge, in either
// order: while one merge is open the table stays in use, its mark with a till
// whose merge is still open; once both are undone the table is as the first
// merge found it (free). A table freed elsewhere and taken again while both
// were open is nobody's mark and stays as it is.
TEST_P(JuncaoComandas, JuncoesDeDoisCaixasNaMesmaMesaDesfeitasEmQualquerOrdem) {
    db::Conexao& c = conexao();
    c.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, vlValor, nrDesconto, "
                              "vlServico, cdMesa, dsImpresso, dsEmUso) values "
                              "(503, 7, 5, 15, 0, 0, 3, 'N', 'N'), (504, 7, 5, 5, 0, 0, 3, 'N', 'N')"));
    c.executar(QStringLiteral("insert into comanda (nrComanda, nrOrcamento, finalizada) values (60, 503, 0), "
                              "(61, 504, 0)"));
    c.executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                              "vlDesconto) values (503, 1, 1, 1, 15, 0), (504, 1, 2, 2, 2.5, 0)"));
    c.executar(QStringLiteral("insert into AndamentoPedido (nrOrcamento, dsStatus) values (503, 'P'), (504, 'P')"));
    const auto mesa3 = [&c] {
        return linhas(c, QStringLiteral("select emUso, cdCaixaEmUso, idEmUso from Mesa where cdMesa = 3"), "iit")
            .value(0);
    };
    const TDonoDaMarca caixa1{1, QStringLiteral("caixa-1")};
    const TDonoDaMarca caixa2{2, QStringLiteral("caixa-2")};
    const struct {
        const char* nome;
        bool primeiroAntes;      // till 1's merge undone first
        QStringList retaguarda;  // written elsewhere while both are open
        QString entreAsDuas;     // the table once the first undo is done
        QString fim;             // the table once both are undone
    } casos[] = {
        {"a do caixa 1 desfeita antes", true, {}, QStringLiteral("1|2|caixa-2"), QStringLiteral("0|null|null")},
        {"a do caixa 2 desfeita antes", false, {}, QStringLiteral("1|1|caixa-1"), QStringLiteral("0|null|null")},
        {"liberada fora e ocupada de novo, a do caixa 2 antes", false,
         {QStringLiteral("update Mesa set emUso = 0 where cdMesa = 3"),
          QStringLiteral("update Mesa set emUso = 1 where cdMesa = 3")},
         QStringLiteral("1|null|null"), QStringLiteral("1|null|null")},
        {"liberada fora e ocupada de novo, a do caixa 1 antes", true,
         {QStringLiteral("update Mesa set emUso = 0 where cdMesa = 3"),
          QStringLiteral("update Mesa set emUso = 1 where cdMesa = 3")},
         QStringLiteral("1|null|null"), QStringLiteral("1|null|null")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        c.executar(QStringLiteral("update Mesa set emUso = 0, cdCaixaEmUso = null, idEmUso = null"));
        std::unique_ptr<db::Conexao> primeiroCaixa = banco().novaConexao(QStringLiteral("Caixa1"));
        std::unique_ptr<db::Conexao> segundoCaixa = banco().novaConexao(QStringLiteral("Caixa2"));
        const int primeira = TJuncaoComandas(*primeiroCaixa, true, {}, caixa1)
                                 .juntar({comanda("57", 3, 500), comanda("58", 3, 501)}, QDate(2026, 3, 14))
                                 .nrOrcamento;
        ASSERT_EQ(mesa3(), QStringLiteral("1|1|caixa-1"));
        const int segunda = TJuncaoComandas(*segundoCaixa, true, {}, caixa2)
                                .juntar({comanda("60", 3, 503), comanda("61", 3, 504)}, QDate(2026, 3, 14))
                                .nrOrcamento;
        ASSERT_EQ(mesa3(), QStringLiteral("1|2|caixa-2"));
        for (const QString& sql : caso.retaguarda) c.executar(sql);
        if (caso.primeiroAntes)
            EXPECT_EQ(TJuncaoComandas::desfazer(*primeiroCaixa, primeira, caixa1).size(), 2);
        else
            EXPECT_EQ(TJuncaoComandas::desfazer(*segundoCaixa, segunda, caixa2).size(), 2);
        EXPECT_EQ(mesa3(), caso.entreAsDuas);
        if (caso.primeiroAntes)
            EXPECT_EQ(TJuncaoComandas::desfazer(*segundoCaixa, segunda, caixa2).size(), 2);
        else
            EXPECT_EQ(TJuncaoComandas::desfazer(*primeiroCaixa, primeira, caixa1).size(), 2);
        EXPECT_EQ(mesa3(), caso.fim);
        EXPECT_EQ(linhas(c, QStringLiteral("select count(*) from comanda where finalizada = 0 and "
                                           "OrcamentoPrincipal is null"), "i"),
                  QStringList{QStringLiteral("5")});
    }
}

// The till records a merge's key before its COMMIT and its number after; a
// stop in between (the number never recorded) leaves the key line. The next
// login settles it by the key: committed, the merge's number takes its place
// (and the merge is undone like any other left behind); rolled back, the
// line goes and nothing else is named.
TEST_P(JuncaoComandas, ParadaEntreOCommitEORegistroAssentadaPelaChave) {
    const struct {
        const char* nome;
        bool falha;
        QList<int> juncoes;
    } casos[] = {
        {"gravada", false, {125}},
        {"desfeita", true, {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
        QTemporaryDir pasta;
        const QString registro = pasta.filePath(nomeEspelhoMarcasPrevenda());
        acrescentarMarcaPrevenda(registro, 77);   // another line of the file stays
        if (caso.falha) falharEm(QStringLiteral("Mesa"), QStringLiteral("update"));
        TJuncaoComandas juncao(conexao(), true, {}, TDonoDaMarca{1, QStringLiteral("caixa-1")});
        juncao.antesDoCommit = [&](const db::Operacao& op) { acrescentarJuncaoEmCurso(registro, op.texto()); };
        try {
            juncao.juntar({comanda("57", 3, 500), comanda("58", 3, 501)}, QDate(2026, 3, 14));
        } catch (const std::exception&) {
        }
        // The stop: the number is never recorded.
        if (!caso.falha) {
            EXPECT_EQ(lerJuncoesEmCurso(registro).size(), 1);
        }
        assentarJuncoesEmCurso(conexao(), registro);
        EXPECT_EQ(lerJuncoesPrevenda(registro), caso.juncoes);
        EXPECT_TRUE(lerJuncoesEmCurso(registro).isEmpty());
        EXPECT_EQ(lerMarcasPrevenda(registro), QList<int>{77});
        if (!caso.juncoes.isEmpty()) {
            EXPECT_EQ(TJuncaoComandas::desfazer(conexao(), caso.juncoes.front()), (QList<int>{57, 58}));
        }
        if (caso.falha) tirarFalha(QStringLiteral("Mesa"));
        TearDown();
    }
}

// The merge's COMMIT cut on its way (PostgreSQL through a proxy: SQLite has
// no answer to lose). Reached the server: the merge is stored and the till
// goes on with it (its number, its tables), never told it failed. Did not
// reach it: nothing stored, told so, the comandas free for another try.
// Server out of reach for the look-up: told that it is not known, with the
// comandas and the number to check.
TEST_P(JuncaoComandas, CommitSemRespostaDitoComoFoi) {
    if (conexao().motor() != db::Motor::PostgreSQL) GTEST_SKIP() << "só o PostgreSQL perde a resposta";
    using C = ProxyPostgres::Corte;
    const struct {
        const char* nome;
        C corte;
        bool foraDoAr;
        bool gravada;
        const char* mensagem;   // the start of what is thrown; null: nothing
        int atraso = 0;         // ms the server takes the COMMIT after the till's side closed
    } casos[] = {
        {"chegou", C::DepoisDeChegar, false, true, nullptr},
        {"não chegou", C::AntesDeChegar, false, false, "A conexão com o banco de dados caiu antes"},
        {"chegou, servidor fora do ar", C::DepoisDeChegar, true, true,
         "Não foi possível confirmar se a junção das comandas 57, 58 (pré-venda 125) foi gravada"},
        // A loaded server: the till has told its doubt long before the COMMIT runs.
        {"chegou tarde, servidor fora do ar", C::DepoisDeChegar, true, true,
         "Não foi possível confirmar se a junção das comandas 57, 58 (pré-venda 125) foi gravada", 1500},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
        auto proxy = proxyNaFrente(banco().stringConexao());
        ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
        auto caixa = caixaPeloProxy(banco().stringConexao(), *proxy);
        caixa->abrir();
        proxy->cortarNo("COMMIT", caso.corte);
        proxy->recusarConexoes(caso.foraDoAr);
        proxy->atrasarComandoCortado(caso.atraso);
        TJuncaoComandas juncao(*caixa, true, {}, TDonoDaMarca{1, QStringLiteral("caixa-1")});
        QString erro;
        TResultadoJuncao r;
        try {
            r = juncao.juntar({comanda("57", 3, 500), comanda("58", 3, 501)}, QDate(2026, 3, 14));
        } catch (const std::exception& e) {
            erro = mensagemDe(e);
        }
        EXPECT_EQ(proxy->cortesFeitos(), 1);
        if (caso.mensagem)
            EXPECT_TRUE(erro.startsWith(QString::fromUtf8(caso.mensagem))) << erro.toStdString();
        else
            EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
        if (!caso.foraDoAr) {
            EXPECT_EQ(r.nrOrcamento, caso.gravada ? 125 : 0);
            EXPECT_EQ(r.mesas, caso.gravada ? (QList<int>{3, 3}) : QList<int>{});
        }
        // Out of reach, nothing of the till waited for the server to finish
        // the COMMIT it got.
        ASSERT_TRUE(proxy->esperarRespostasPendentes()) << "o COMMIT cortado ficou sem resposta";
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select nrComanda, finalizada, OrcamentoPrincipal from comanda "
                                                   "where nrComanda < 59 order by nrComanda"),
                         "iii"),
                  caso.gravada ? (QStringList{QStringLiteral("57|1|125"), QStringLiteral("58|1|125")})
                               : (QStringList{QStringLiteral("57|0|null"), QStringLiteral("58|0|null")}));
        TearDown();
    }
}

namespace {

// The till's backend on a cluster of the test's own: its process is
// stopped from the test.
class JuncaoCongelada : public ComServidorPostgresProprio<JuncaoComandas> {};

} // namespace

// The till's backend process stops (SIGSTOP) in the middle of the merge and
// of its undo: at a statement (a write waits on a lock the test holds), and
// at the COMMIT (a deferred trigger waits on it). The server's own time-outs
// run inside the stopped process and never fire; the till gives up within
// its command time-out and a margin. What it says is true once the backend
// resumes and finishes: a statement cut means nothing was written; a COMMIT
// cut is not known (the resumed backend may run it or be ended) and is said
// so, never as a failure; either way the merge is whole or not there.
TEST_P(JuncaoCongelada, ServidorParadoNaJuncaoENoDesfazer) {
    const struct {
        const char* nome;
        bool desfazer;
        bool noCommit;
        const char* mensagem;   // the start of what is thrown
        int juntadaNoFim;       // 1 merged, 0 not, -1 either (whole)
    } casos[] = {
        {"junção, num comando", false, false, "O banco de dados não respondeu a tempo", 0},
        {"junção, no COMMIT", false, true,
         "Não foi possível confirmar se a junção das comandas 57, 58 (pré-venda 125) foi gravada", -1},
        {"desfazer, num comando", true, false, "O banco de dados não respondeu a tempo", 1},
        {"desfazer, no COMMIT", true, true,
         "Não foi possível confirmar se a junção das comandas (pré-venda 125) foi desfeita", -1},
    };
    const int tempoDeComando = 2000;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        JuncaoComandas::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        const TDonoDaMarca dono{1, QStringLiteral("caixa-1")};
        const QList<TComandaListada> comandas{comanda("57", 3, 500), comanda("58", 3, 501)};
        if (caso.desfazer) TJuncaoComandas(conexao(), true, {}, dono).juntar(comandas, QDate(2026, 3, 14));
        conexao().executar(QStringLiteral("CREATE FUNCTION kelv_espera() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                          "BEGIN PERFORM pg_advisory_xact_lock(4747); RETURN NEW; END $$"));
        conexao().executar(
            QStringLiteral("CREATE CONSTRAINT TRIGGER espera AFTER UPDATE ON comanda %1 FOR EACH ROW "
                           "EXECUTE FUNCTION kelv_espera()")
                .arg(caso.noCommit ? QStringLiteral("DEFERRABLE INITIALLY DEFERRED") : QString()));
        auto caixa = banco().conexaoDeCaixa(tempoDeComando, 30000);
        db::Query pid(*caixa);
        pid.setSQL(QStringLiteral("select pg_backend_pid()"));
        pid.open();
        const pid_t processo = pid.campo(0).asInteger();
        pid.close();
        conexao().executar(QStringLiteral("select pg_advisory_lock(4747)"));

        QString erro;
        QElapsedTimer relogio;
        {
            // Stopped once it waits on the lock (well before the time-out).
            ProcessoCongelado congelado(processo, 800, 30000);
            relogio.start();
            try {
                if (caso.desfazer)
                    TJuncaoComandas::desfazer(*caixa, 125, dono);
                else
                    TJuncaoComandas(*caixa, true, {}, dono).juntar(comandas, QDate(2026, 3, 14));
            } catch (const std::exception& e) {
                erro = mensagemDe(e);
            }
            const qint64 passou = relogio.elapsed();
            EXPECT_TRUE(congelado.foiParado());
            EXPECT_LT(passou, 2 * tempoDeComando + 3000);
            conexao().executar(QStringLiteral("select pg_advisory_unlock(4747)"));
        }
        EXPECT_TRUE(erro.startsWith(QString::fromUtf8(caso.mensagem))) << erro.toStdString();
        // The resumed backend ends its work (a COMMIT it had read runs).
        QDeadlineTimer prazo(60000);
        while (linhas(conexao(), QStringLiteral("select count(*) from pg_stat_activity where pid = %1").arg(processo),
                      "i") != QStringList{QStringLiteral("0")} &&
               !prazo.hasExpired())
            QThread::msleep(20);
        const QStringList comandasNoFim = linhas(conexao(), QStringLiteral("select nrComanda, finalizada, "
                                                                           "OrcamentoPrincipal from comanda where "
                                                                           "nrComanda < 59 order by nrComanda"),
                                                 "iii");
        const QStringList juntadas{QStringLiteral("57|1|125"), QStringLiteral("58|1|125")};
        const QStringList abertas{QStringLiteral("57|0|null"), QStringLiteral("58|0|null")};
        const bool juntada = comandasNoFim == juntadas;
        if (caso.juntadaNoFim >= 0) {
            EXPECT_EQ(juntada, caso.juntadaNoFim == 1);
        }
        EXPECT_TRUE(juntada || comandasNoFim == abertas) << comandasNoFim.join(u' ').toStdString();
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select count(*) from Orcamento where nrOrcamento = 125"), "i"),
                  QStringList{juntada ? QStringLiteral("1") : QStringLiteral("0")});
        JuncaoComandas::TearDown();
    }
}

INSTANTIATE_TEST_SUITE_P(Bancos, JuncaoCongelada, ::testing::Values(db::Motor::PostgreSQL), nomeDoMotorNoTeste);

} // namespace arquivo_ComandaJuncaoTest
