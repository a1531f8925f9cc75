#include <gtest/gtest.h>

#include "customers/RecebimentoCartao.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "tests/customers/ReceberFixture.h"
#include "tests/fixtures/CaixaPeloProxy.h"

#include <QApplication>
#include <QComboBox>
#include <QSet>
#include <QTableWidget>
#include <QtTest/QTest>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_RecebimentoCartaoTest {

// The card part of a settlement as a receivable of the card company: the
// instalments proposed, their checks, the store and the form driven by keys.

namespace {

Currency R(double v) { return Currency::deDouble(v); }

}  // namespace

// Cut to the column's ten characters, the documents of one launch never
// collide, whatever the launch's length and the count.
TEST(ParcelasCartao, DocumentosNuncaColidem) {
    for (const QString& lancamento : {QStringLiteral("123"), QStringLiteral("000123"), QStringLiteral("1234567"),
                                      QStringLiteral("000000000123")})
        for (int n = 1; n <= 12; ++n) {
            QSet<QString> vistos;
            for (int i = 1; i <= n; ++i) {
                const QString d = documentoParcelaCartao(lancamento, i, n);
                EXPECT_LE(d.size(), LARGURA_DOCUMENTO_CARTAO);
                EXPECT_TRUE(d.endsWith(QStringLiteral("-%1/%2").arg(i).arg(n))) << d.toStdString();
                vistos.insert(d);
            }
            EXPECT_EQ(vistos.size(), n) << lancamento.toStdString() << " " << n;
        }
    EXPECT_EQ(documentoParcelaCartao(QStringLiteral("1234567"), 10, 10), QStringLiteral("4567-10/10"));
    EXPECT_EQ(documentoParcelaCartao(QStringLiteral("000123"), 2, 3), QStringLiteral("000123-2/3"));
}

TEST(ParcelasCartao, PropostaSomaOValor) {
    const QDate hoje(2024, 3, 9);
    struct Caso {
        TipoCartaoReceber tipo;
        int quantidade;
        double valor;
        QList<double> valores;
        int intervalo;
    };
    const Caso casos[] = {
        {TipoCartaoReceber::ParcelaLoja, 3, 100, {33.33, 33.33, 33.34}, 30},
        {TipoCartaoReceber::ParcelaLoja, 2, 100, {50, 50}, 30},
        {TipoCartaoReceber::ParcelaLoja, 3, 0.05, {0.01, 0.01, 0.03}, 30},
        {TipoCartaoReceber::ParcelaLoja, 6, 100, {16.66, 16.66, 16.66, 16.66, 16.66, 16.70}, 30},
        {TipoCartaoReceber::ParcelaLoja, 0, 100, {}, 30},   // no count: nothing proposed
        {TipoCartaoReceber::Debito, 5, 100, {100}, 1},
        {TipoCartaoReceber::CreditoVencimento, 1, 80.1, {80.1}, 30},
        {TipoCartaoReceber::ParcelaAdm, 4, 80.1, {80.1}, 30},
    };
    for (const Caso& c : casos) {
        const QList<TParcelaCartao> p = proporParcelasCartao(QStringLiteral("000100"), R(c.valor), c.tipo, c.quantidade, hoje);
        ASSERT_EQ(p.size(), c.valores.size()) << c.quantidade;
        Currency soma;
        for (int i = 0; i < p.size(); ++i) {
            EXPECT_EQ(p[i].numero, i + 1);
            EXPECT_EQ(p[i].valor, R(c.valores[i])) << i;
            EXPECT_EQ(p[i].vencimento, hoje.addDays(c.intervalo * (i + 1)));
            EXPECT_EQ(p[i].documento, QStringLiteral("000100-%1/%2").arg(i + 1).arg(p.size()));
            soma += p[i].valor;
        }
        if (!p.isEmpty()) { EXPECT_EQ(soma, R(c.valor)); }
    }
}

TEST(ParcelasCartao, ConferenciaDasParcelasEditadas) {
    auto parcela = [](const char* doc, double v, QDate d) {
        TParcelaCartao p;
        p.documento = QString::fromLatin1(doc);
        p.valor = R(v);
        p.vencimento = d;
        return p;
    };
    const QDate d1(2024, 4, 8), d2(2024, 5, 8), d3(2024, 6, 7);
    struct Caso {
        QList<TParcelaCartao> parcelas;
        const char* mensagem;
    };
    const QList<Caso> casos = {
        {{parcela("A-1/2", 50, d1), parcela("A-2/2", 50, d2)}, ""},
        {{parcela("A-1/2", 50, d1), parcela("", 50, d2)}, "Erro na digitação dos nº de documento!"},
        {{parcela("A-1/2", 50, d1), parcela("A-1/2", 50, d2)}, "Erro na digitação dos nº de documento!"},
        // the same document further down would collide in the table too
        {{parcela("A-1", 30, d1), parcela("A-2", 30, d2), parcela("A-1", 40, d3)}, "Erro na digitação dos nº de documento!"},
        // equal once the blanks go and the text is cut to ten characters
        {{parcela("12345678901", 50, d1), parcela("1234 5678902", 50, d2)}, "Erro na digitação dos nº de documento!"},
        {{parcela("A-1/2", 50, d2), parcela("A-2/2", 50, d2)}, "Erro nas datas!"},
        {{parcela("A-1/2", 50, d2), parcela("A-2/2", 50, d1)}, "Erro nas datas!"},
        {{parcela("A-1/2", 50, d1), parcela("A-2/2", 49.99, d2)},
         "A soma das parcelas (R$ 99,99) difere do valor em cartão (R$ 100,00)!"},
        {{parcela("A-1/2", 100, d1), parcela("A-2/2", 0, d2)}, "O valor de cada parcela tem que ser maior que zero!"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(validarParcelasCartao(c.parcelas, R(100)), QString::fromUtf8(c.mensagem)) << c.mensagem;
}

namespace {

class RecebimentoCartao : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        receber::criarCliente(modulo());
        executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, existir, dsAtivo) values "
                                "(40, 'Rede Adm', 'T', 'J', 'S')"));
        executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, existir, dsAtivo) values "
                                "(60, 'Visa Loja', 'T', 'J', 'S')"));
        executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, existir, dsAtivo) values "
                                "(61, 'Antigo Inativo', 'T', 'J', 'N')"));
        executar(QStringLiteral("insert into admCartao (cdPessoa, Prioridade) values (40, 1)"));
        executar(QStringLiteral("insert into Cartao (cdPessoa, nrTaxa, nrTaxa11, nrTaxa12, nrTaxa20, idADM) "
                                "values (60, 3, 4.5, 5, 2.5, 40)"));
        executar(QStringLiteral("insert into Cartao (cdPessoa, nrTaxa, nrTaxa11, nrTaxa12, nrTaxa20, idADM) "
                                "values (61, 3, 4.5, 5, 2.5, 40)"));
    }

    int contar(const QString& sql) {
        db::Query q(modulo().conexao());
        q.setSQL(sql);
        q.open();
        return q.campo(0).asInteger();
    }

    TRecebimentoCartao debito() {
        TRecebimentoCartao r;
        r.lancamento = QStringLiteral("000100");
        r.cdCartao = 60;
        r.tipo = TipoCartaoReceber::Debito;
        r.valor = R(100);
        r.taxa = lerTaxaCartao(modulo().conexao(), 60, r.tipo);
        r.codigoOperador = QStringLiteral("7");
        r.dataNegocio = receber::HOJE;
        r.parcelas = proporParcelasCartao(r.lancamento, r.valor, r.tipo, 1, r.dataNegocio);
        return r;
    }
};

}  // namespace

TEST_P(RecebimentoCartao, ListasETaxas) {
    const auto adms = lerAdministradorasCartao(modulo().conexao());
    ASSERT_EQ(adms.size(), 1);
    EXPECT_EQ(adms[0].first, QStringLiteral("REDE ADM"));
    const auto cartoes = lerCartoesDaAdministradora(modulo().conexao(), 40);
    ASSERT_EQ(cartoes.size(), 1);   // the inactive one coded 61 is left out
    EXPECT_EQ(cartoes[0], qMakePair(QStringLiteral("VISA LOJA"), 60));
    const double taxas[] = {3, 2.5, 4.5, 5};
    for (int t = 0; t < 4; ++t)
        EXPECT_DOUBLE_EQ(lerTaxaCartao(modulo().conexao(), 60, static_cast<TipoCartaoReceber>(t)), taxas[t]) << t;
    EXPECT_DOUBLE_EQ(lerTaxaCartao(modulo().conexao(), 999, TipoCartaoReceber::Debito), 0);
}

// The active mark of a card company or a card written by another program
// in another case or with trailing blanks ('s', 'S '): the settlement's
// lists compared it as typed and the company and its card were missing (no
// card receipt for them), while 'n' still leaves a card out.
TEST_P(RecebimentoCartao, MarcaDeAtivoDeOutroPrograma) {
    const struct {
        const char* adm;
        const char* cartao;
        const char* inativo;
    } casos[] = {{"s", "S ", "n"}, {"S ", "s", "N "}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.adm) + "|" + c.cartao + "|" + c.inativo);
        executar(QStringLiteral("update Pessoa set dsAtivo = :a where cdPessoa = 40"), {{"a", QString::fromLatin1(c.adm)}});
        executar(QStringLiteral("update Pessoa set dsAtivo = :a where cdPessoa = 60"),
                 {{"a", QString::fromLatin1(c.cartao)}});
        executar(QStringLiteral("update Pessoa set dsAtivo = :a where cdPessoa = 61"),
                 {{"a", QString::fromLatin1(c.inativo)}});
        const auto adms = lerAdministradorasCartao(modulo().conexao());
        ASSERT_EQ(adms.size(), 1);
        EXPECT_EQ(adms[0].second, 40);
        const auto cartoes = lerCartoesDaAdministradora(modulo().conexao(), 40);
        ASSERT_EQ(cartoes.size(), 1);
        EXPECT_EQ(cartoes[0], qMakePair(QStringLiteral("VISA LOJA"), 60));
    }
}

// The active mark as another program may write it: 's' is active as 'S',
// 'n' and NULL are not; for the administrator and for its cards alike.
TEST_P(RecebimentoCartao, ListasComMarcasDeOutroPrograma) {
    struct Caso {
        const char* marca;  // null: NULL
        bool listado;
    };
    const Caso casos[] = {{"S", true}, {"s", true}, {"N", false}, {"n", false}, {nullptr, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.marca ? c.marca : "NULL");
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("update Pessoa set dsAtivo = :m where cdPessoa in (40, 61)"));
        q.param(QStringLiteral("m"), c.marca ? QVariant(QString::fromLatin1(c.marca)) : QVariant());
        q.execSQL();
        EXPECT_EQ(lerAdministradorasCartao(modulo().conexao()).size(), c.listado ? 1 : 0);
        EXPECT_EQ(lerCartoesDaAdministradora(modulo().conexao(), 40).size(), c.listado ? 2 : 1);
    }
}

// The card list of the settlement screen shows names with letters beyond
// ASCII in capitals on every engine (SQLite's UPPER folds only ASCII).
TEST_P(RecebimentoCartao, NomeDoCartaoComAcentoEmMaiusculas) {
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, existir, dsAtivo) values "
                            "(62, 'Elo Débito Ção', 'T', 'J', 'S')"));
    executar(QStringLiteral("insert into Cartao (cdPessoa, nrTaxa, nrTaxa11, nrTaxa12, nrTaxa20, idADM) "
                            "values (62, 3, 4.5, 5, 2.5, 40)"));
    const auto cartoes = lerCartoesDaAdministradora(modulo().conexao(), 40);
    ASSERT_EQ(cartoes.size(), 2);
    EXPECT_EQ(cartoes[0], qMakePair(QStringLiteral("ELO DÉBITO ÇÃO"), 62));
    EXPECT_EQ(cartoes[1], qMakePair(QStringLiteral("VISA LOJA"), 60));
}

// The companies of another program's rows: a priority left NULL counts as
// the column's default (0) on every engine, where SQLite put it first and
// PostgreSQL last, so the form chose another company on each; names written
// in another case are ordered as the list shows them, in capitals (the
// engine ordered "getnet" above "STONE" and the card "elo debito" after
// "Visa Loja"). The form starts on the first company.
TEST_P(RecebimentoCartao, ListasNaOrdemDoQueMostram) {
    for (const char* sql : {
             "insert into Pessoa (cdPessoa, nmPessoa, Ser, existir, dsAtivo) values (41, 'cielo', 'T', 'J', 'S')",
             "insert into Pessoa (cdPessoa, nmPessoa, Ser, existir, dsAtivo) values (42, 'STONE', 'T', 'J', 'S')",
             "insert into Pessoa (cdPessoa, nmPessoa, Ser, existir, dsAtivo) values (43, 'getnet', 'T', 'J', 'S')",
             "insert into admCartao (cdPessoa, Prioridade) values (41, NULL)",
             "insert into admCartao (cdPessoa, Prioridade) values (42, 1)",
             "insert into admCartao (cdPessoa, Prioridade) values (43, 1)",
             "insert into Pessoa (cdPessoa, nmPessoa, Ser, existir, dsAtivo) values (63, 'elo debito', 'T', 'J', 'S')",
             "insert into Cartao (cdPessoa, nrTaxa, nrTaxa11, nrTaxa12, nrTaxa20, idADM) values (63, 3, 4.5, 5, 2.5, 40)",
         })
        executar(QString::fromLatin1(sql));
    const auto adms = lerAdministradorasCartao(modulo().conexao());
    QStringList lidas;
    for (const auto& [nome, codigo] : adms) lidas << nome + QStringLiteral(" | ") + QString::number(codigo);
    EXPECT_EQ(lidas, (QStringList{QStringLiteral("CIELO | 41"), QStringLiteral("STONE | 42"),
                                  QStringLiteral("REDE ADM | 40"), QStringLiteral("GETNET | 43")}));
    const auto cartoes = lerCartoesDaAdministradora(modulo().conexao(), 40);
    ASSERT_EQ(cartoes.size(), 2);
    EXPECT_EQ(cartoes[0], qMakePair(QStringLiteral("ELO DEBITO"), 63));
    EXPECT_EQ(cartoes[1], qMakePair(QStringLiteral("VISA LOJA"), 60));

    ui::RoteiroAtivo roteiro;
    TFrmRecebimentoCartao f(modulo().conexao(), R(100), QStringLiteral("000100"), receber::HOJE, QStringLiteral("7"));
    EXPECT_EQ(f.cbxAdm->currentText(), QStringLiteral("CIELO | 41"));
}

// A debit card of 100,00 at 2,5 %: one instalment due the next day, 2,50 as
// the discount on both rows, type 2.
TEST_P(RecebimentoCartao, DebitoGravaLancamentoEParcela) {
    gravarRecebimentoCartao(modulo().conexao(), debito());
    db::Query q(modulo().conexao());
    q.setSQL(QStringLiteral("select cdComissao, dtEmissao, nrParcelas, vlValor, dsUf, cdTipo, vlDesconto, vlAcrescimo, "
                            "CDCONVENIO, dsFlag, cdTipoCartao from Lancto where dsLancamento = '000100' and "
                            "cdPessoa = 60 and dsStatus = 'B'"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(QStringLiteral("cdComissao")).asInteger(), 7);
    EXPECT_EQ(q.campo(QStringLiteral("dtEmissao")).asDate(), receber::HOJE);
    EXPECT_EQ(q.campo(QStringLiteral("nrParcelas")).asInteger(), 1);
    EXPECT_EQ(q.campo(QStringLiteral("vlValor")).asCurrency(), R(100));
    EXPECT_EQ(q.campo(QStringLiteral("dsUf")).asString(), QStringLiteral("SE"));
    EXPECT_EQ(q.campo(QStringLiteral("cdTipo")).asInteger(), 22);
    EXPECT_EQ(q.campo(QStringLiteral("vlDesconto")).asCurrency(), R(2.5));
    EXPECT_EQ(q.campo(QStringLiteral("CDCONVENIO")).asInteger(), 60);
    EXPECT_EQ(q.campo(QStringLiteral("dsFlag")).asString(), QStringLiteral("1"));
    EXPECT_EQ(q.campo(QStringLiteral("cdTipoCartao")).asInteger(), 2);
    q.close();
    q.setSQL(QStringLiteral("select nrParcelas, dsDocumento, vlValor, dtVencimento, vlDesconto, vlAmortizado, "
                            "dsObservacao from Parcela where cdPessoa = 60 and dsStatus = 'B'"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(QStringLiteral("dsDocumento")).asString(), QStringLiteral("000100-1/1"));
    EXPECT_EQ(q.campo(QStringLiteral("vlValor")).asCurrency(), R(100));
    EXPECT_EQ(q.campo(QStringLiteral("dtVencimento")).asDate(), QDate(2024, 3, 10));
    EXPECT_EQ(q.campo(QStringLiteral("vlDesconto")).asCurrency(), R(2.5));
    EXPECT_EQ(q.campo(QStringLiteral("vlAmortizado")).asCurrency(), Currency());
    EXPECT_EQ(q.campo(QStringLiteral("dsObservacao")).asString(), QStringLiteral("Recebimento de contas"));
    q.next();
    EXPECT_TRUE(q.eof());
}

// The fee exact on its half cent (2,5 % of 40,20 is 1,005: 1,01), and the
// store instalments cut to the cent on the exact amount, the rest on the last.
// A second attempt of the same receivable (the same operation: an answer
// that was lost after the first one took) fails on the operation's key and
// stores nothing: never the same card payment again under "0" + the number.
TEST_P(RecebimentoCartao, MesmaOperacaoGravaUmaVez) {
    db::Operacao op = db::novaOperacao(QStringLiteral("RECEBIVEL"), 0, QStringLiteral("000100"));
    EXPECT_EQ(gravarRecebimentoCartao(modulo().conexao(), debito(), &op), QStringLiteral("000100"));
    try {
        gravarRecebimentoCartao(modulo().conexao(), debito(), &op);
        ADD_FAILURE() << "gravou de novo";
    } catch (const std::exception& e) {
        EXPECT_TRUE(db::operacaoJaGravada(e)) << e.what();
    }
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'B'")), 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Parcela where dsStatus = 'B'")), 1);
    // Another receivable of the launch is another operation.
    EXPECT_EQ(gravarRecebimentoCartao(modulo().conexao(), debito()), QStringLiteral("0000100"));
}

TEST_P(RecebimentoCartao, TaxaEParcelasExatasNoCentavo) {
    TRecebimentoCartao r = debito();
    r.valor = *Currency::deTexto(QStringLiteral("40,20"));
    r.parcelas = proporParcelasCartao(r.lancamento, r.valor, r.tipo, 1, r.dataNegocio);
    gravarRecebimentoCartao(modulo().conexao(), r);
    db::Query q(modulo().conexao());
    q.setSQL(QStringLiteral("select L.vlDesconto, P.vlDesconto as descontoParcela from Lancto L inner join Parcela P "
                            "on P.dsLancamento = L.dsLancamento and P.cdPessoa = L.cdPessoa and P.dsStatus = L.dsStatus "
                            "where L.cdPessoa = 60 and L.dsStatus = 'B'"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(QStringLiteral("vlDesconto")).asCurrency().formatar(4), QStringLiteral("1,0100"));
    EXPECT_EQ(q.campo(QStringLiteral("descontoParcela")).asCurrency().formatar(4), QStringLiteral("1,0100"));
    q.close();

    QStringList partes;
    for (const TParcelaCartao& p : proporParcelasCartao(QStringLiteral("1"), *Currency::deTexto(QStringLiteral("0,29")),
                                                        TipoCartaoReceber::ParcelaLoja, 3, receber::HOJE))
        partes << p.valor.formatar(4);
    EXPECT_EQ(partes, (QStringList{QStringLiteral("0,0900"), QStringLiteral("0,0900"), QStringLiteral("0,1100")}));
}

// The company's fee on a receivable of several instalments: the launch
// carries the fee on the whole amount, at the cent with halves away from
// zero, and its instalments carry that same fee between them, each within a
// cent of the fee on its own value and none negative (12 instalments of
// 1,00 at 4,5 % owe 0,045 each: 0,54 in all, not 12 x 0,05 = 0,60).
TEST_P(RecebimentoCartao, TaxaDasParcelasSomaATaxaDoLancamento) {
    struct Caso {
        const char* valor;
        int parcelas;
        const char* taxaDoLancamento;
    } casos[] = {
        {"12,00", 12, "0,54"},   // 0,045 per instalment: a tie each
        {"10,10", 2, "0,45"},    // 0,4545 in all; 0,22725 per instalment
        {"100,00", 3, "4,50"},   // 33,33 + 33,33 + 33,34
        {"0,29", 3, "0,01"},     // 0,09 + 0,09 + 0,11: the first two owe nothing at the cent
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        executar(QStringLiteral("delete from Parcela where dsStatus = 'B'"));
        executar(QStringLiteral("delete from Lancto where dsStatus = 'B'"));
        TRecebimentoCartao r = debito();
        r.tipo = TipoCartaoReceber::ParcelaLoja;
        r.taxa = lerTaxaCartao(modulo().conexao(), 60, r.tipo);
        ASSERT_DOUBLE_EQ(r.taxa, 4.5);
        r.valor = *Currency::deTexto(QString::fromLatin1(c.valor));
        r.parcelas = proporParcelasCartao(r.lancamento, r.valor, r.tipo, c.parcelas, r.dataNegocio);
        gravarRecebimentoCartao(modulo().conexao(), r);

        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select vlDesconto from Lancto where cdPessoa = 60 and dsStatus = 'B'"));
        q.open();
        ASSERT_FALSE(q.eof());
        const Currency doLancamento = q.campo(0).asCurrency();
        q.close();
        EXPECT_EQ(doLancamento, *Currency::deTexto(QString::fromLatin1(c.taxaDoLancamento)));
        q.setSQL(QStringLiteral("select vlValor, vlDesconto from Parcela where cdPessoa = 60 and dsStatus = 'B' "
                                "order by nrParcelas"));
        q.open();
        Currency soma;
        int linhas = 0;
        for (; !q.eof(); q.next(), ++linhas) {
            const Currency valor = q.campo(0).asCurrency();
            const Currency taxa = q.campo(1).asCurrency();
            soma += taxa;
            const Currency propria = Currency::produtoArredondado(valor, Currency::deDouble(4.5), 100, 4);
            EXPECT_GE(taxa, Currency()) << linhas;
            EXPECT_LT(taxa - propria, *Currency::deTexto(u"0,01")) << linhas;
            EXPECT_GT(taxa - propria, *Currency::deTexto(u"-0,01")) << linhas;
        }
        EXPECT_EQ(linhas, c.parcelas);
        EXPECT_EQ(soma, doLancamento);
    }
}

TEST_P(RecebimentoCartao, RecusasNaoGravamNada) {
    TRecebimentoCartao semQuantidade = debito();
    semQuantidade.tipo = TipoCartaoReceber::ParcelaLoja;
    semQuantidade.parcelas.clear();
    try {
        gravarRecebimentoCartao(modulo().conexao(), semQuantidade);
        ADD_FAILURE() << "Parc. Loja sem quantidade aceito";
    } catch (const Excecao& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Informe a quantidade de parcelas!"));
    }
    TRecebimentoCartao semCartao = debito();
    semCartao.cdCartao = 0;
    EXPECT_THROW(gravarRecebimentoCartao(modulo().conexao(), semCartao), Excecao);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'B'")), 0);

    // A second settlement of the same launch by the same card is a
    // receivable of its own, under the next number of the launch's series.
    EXPECT_EQ(gravarRecebimentoCartao(modulo().conexao(), debito()), QStringLiteral("000100"));
    TRecebimentoCartao outra = debito();
    outra.tipo = TipoCartaoReceber::ParcelaLoja;
    outra.parcelas = proporParcelasCartao(outra.lancamento, outra.valor, outra.tipo, 3, outra.dataNegocio);
    EXPECT_EQ(gravarRecebimentoCartao(modulo().conexao(), outra), QStringLiteral("0000100"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Parcela where dsStatus = 'B'")), 4);
}

// On the form: "Parc. Loja" in two instalments chosen by keys, F2 stores
// them with the store-instalment fee.
TEST_P(RecebimentoCartao, FormularioDuasParcelasDaLoja) {
    ui::RoteiroAtivo roteiro;
    TFrmRecebimentoCartao f(modulo().conexao(), R(100), QStringLiteral("000100"), receber::HOJE, QStringLiteral("7"));
    f.show();
    f.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    ASSERT_EQ(f.cbxAdm->currentText(), QStringLiteral("REDE ADM | 40"));
    f.CbxPessoa->setFocus();
    QTest::keyClicks(f.CbxPessoa, QStringLiteral("V"));
    EXPECT_EQ(f.CbxPessoa->currentText(), QStringLiteral("VISA LOJA | 60"));
    f.CbxTipo->setFocus();
    QTest::keyClicks(f.CbxTipo, QStringLiteral("P"));   // the first type beginning with P
    ASSERT_EQ(f.CbxTipo->currentText(), QStringLiteral("Parc. Loja"));
    EXPECT_TRUE(f.CbxParcelas->isEnabled());
    EXPECT_EQ(f.SgParcelas->rowCount(), 1);   // no count yet: no instalment

    // F2 without a count is refused.
    QTest::keyClick(f.CbxTipo, Qt::Key_F2);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Informe a quantidade de parcelas!"));

    f.CbxParcelas->setFocus();
    QTest::keyClicks(f.CbxParcelas, QStringLiteral("2"));
    ASSERT_EQ(f.SgParcelas->rowCount(), 3);
    EXPECT_EQ(f.SgParcelas->item(1, 1)->text(), QStringLiteral("000100-1/2"));
    EXPECT_EQ(f.SgParcelas->item(2, 2)->text(), QStringLiteral("50,00"));
    EXPECT_EQ(f.SgParcelas->item(2, 3)->text(), QStringLiteral("08/05/2024"));
    EXPECT_DOUBLE_EQ(f.vtx_Cartao, 4.5);

    // Back to a single-instalment type and forward again: the count is "1",
    // then chosen anew.
    f.CbxTipo->setFocus();
    QTest::keyClick(f.CbxTipo, Qt::Key_Up);   // "Débito"
    EXPECT_EQ(f.CbxParcelas->currentText(), QStringLiteral("1"));
    EXPECT_FALSE(f.CbxParcelas->isEnabled());
    EXPECT_EQ(f.SgParcelas->rowCount(), 2);
    EXPECT_EQ(f.SgParcelas->item(1, 3)->text(), QStringLiteral("10/03/2024"));
    EXPECT_DOUBLE_EQ(f.vtx_Cartao, 2.5);
    QTest::keyClick(f.CbxTipo, Qt::Key_Down);   // "Parc. Loja"
    EXPECT_EQ(f.CbxParcelas->currentIndex(), -1);
    f.CbxParcelas->setFocus();
    QTest::keyClick(f.CbxParcelas, Qt::Key_Down);
    QTest::keyClick(f.CbxParcelas, Qt::Key_Down);
    ASSERT_EQ(f.CbxParcelas->currentText(), QStringLiteral("2"));
    ASSERT_EQ(f.SgParcelas->rowCount(), 3);

    QTest::keyClick(f.CbxParcelas, Qt::Key_F2);
    EXPECT_TRUE(f.lancado());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Lançamento realizado com sucesso!"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Parcela where cdPessoa = 60 and dsStatus = 'B' "
                                    "and vlValor = 50 and vlDesconto = 2.25")),
              2);
    EXPECT_EQ(contar(QStringLiteral("select cdTipoCartao from Lancto where cdPessoa = 60 and dsStatus = 'B'")), 3);
}

// Instalment values edited in the grid count at the cent, as a typed amount
// does, on the typed digits: a split with half cents that sums to the card
// amount only past the cent is refused by its sum at the cent, and one that
// rounds to it is stored at the cent (the old form stored 50,005 and 49,995,
// or 50,004 and 49,996, as receivables).
TEST_P(RecebimentoCartao, ParcelasEditadasContadasNoCentavo) {
    ui::RoteiroAtivo roteiro;
    TFrmRecebimentoCartao f(modulo().conexao(), R(100), QStringLiteral("000100"), receber::HOJE, QStringLiteral("7"));
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.CbxPessoa->setFocus();
    QTest::keyClicks(f.CbxPessoa, QStringLiteral("V"));
    f.CbxTipo->setFocus();
    QTest::keyClicks(f.CbxTipo, QStringLiteral("P"));
    f.CbxParcelas->setFocus();
    QTest::keyClicks(f.CbxParcelas, QStringLiteral("2"));
    ASSERT_EQ(f.SgParcelas->rowCount(), 3);
    const struct {
        const char* primeira;
        const char* segunda;
        const char* mensagem;   // null: stored
    } casos[] = {
        {"50,005", "49,995", "A soma das parcelas (R$ 100,01) difere do valor em cartão (R$ 100,00)!"},
        {"-0,004", "100,004", "O valor de cada parcela tem que ser maior que zero!"},
        {"50,004", "49,996", nullptr},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.primeira);
        roteiro.roteiro().mostradas.clear();
        f.SgParcelas->item(1, 2)->setText(QString::fromLatin1(caso.primeira));
        f.SgParcelas->item(2, 2)->setText(QString::fromLatin1(caso.segunda));
        QTest::keyClick(f.CbxParcelas, Qt::Key_F2);
        ASSERT_FALSE(roteiro.mostradas().empty());
        if (caso.mensagem) {
            EXPECT_EQ(roteiro.mostradas().back().texto, QString::fromUtf8(caso.mensagem));
            EXPECT_FALSE(f.lancado());
            EXPECT_EQ(contar(QStringLiteral("select count(*) from Parcela where cdPessoa = 60")), 0);
        } else {
            EXPECT_EQ(roteiro.mostradas().back().texto, QStringLiteral("Lançamento realizado com sucesso!"));
            EXPECT_TRUE(f.lancado());
            EXPECT_EQ(contar(QStringLiteral("select count(*) from Parcela where cdPessoa = 60 and dsStatus = 'B' "
                                            "and vlValor = 50")),
                      2);
        }
    }
}

// The form never traps the operator: Esc asks, No stays, Yes leaves the
// card part pending with nothing stored.
// The card chosen while the server is out of reach (the till's connection
// lost, no new one taken): the failure of reading its fee is told in
// Portuguese, nothing is thrown through Qt's event loop, and once the
// server is back the receivable is stored. PostgreSQL only (the proxy cuts).
TEST_P(RecebimentoCartao, CartaoEscolhidoComOServidorForaDoAlcanceDitoEGravadoDepois) {
    if (GetParam() != db::Motor::PostgreSQL) GTEST_SKIP() << "o corte da conexão é feito no PostgreSQL";
    ui::RoteiroAtivo roteiro;
    CaixaComCorte caixa = abrirCaixaComCorte(banco().stringConexao());
    ASSERT_TRUE(caixa.conexao);
    TFrmRecebimentoCartao f(*caixa.conexao, R(100), QStringLiteral("000100"), receber::HOJE, QStringLiteral("7"));
    f.show();
    f.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    f.CbxPessoa->setFocus();
    QTest::keyClicks(f.CbxPessoa, QStringLiteral("V"));
    ASSERT_EQ(f.CbxPessoa->currentText(), QStringLiteral("VISA LOJA | 60"));
    caixa.proxy->cortarNo("SELECT C.nrTaxa", ProxyPostgres::Corte::AntesDeChegar);
    caixa.proxy->recusarConexoes(true);
    f.CbxTipo->setFocus();
    EXPECT_NO_THROW(QTest::keyClicks(f.CbxTipo, QStringLiteral("D")));
    caixa.proxy->recusarConexoes(false);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas().back().texto.startsWith(
        QStringLiteral("Não foi possível reabrir a conexão com o banco de dados.")))
        << roteiro.mostradas().back().texto.toStdString();
    EXPECT_TRUE(f.isVisible());
    // No type stays chosen with a fee unread.
    EXPECT_EQ(f.CbxTipo->currentIndex(), -1);
    EXPECT_DOUBLE_EQ(f.vtx_Cartao, 0);
    // The server back: the type chosen again (from the list) reads the fee;
    // F2 stores.
    f.CbxTipo->setCurrentIndex(f.CbxTipo->findText(QStringLiteral("Débito")));
    ASSERT_EQ(f.CbxTipo->currentText(), QStringLiteral("Débito"));
    EXPECT_DOUBLE_EQ(f.vtx_Cartao, 2.5);
    QTest::keyClick(f.CbxTipo, Qt::Key_F2);
    EXPECT_TRUE(f.lancado()) << roteiro.mostradas().back().texto.toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'B' and cdPessoa = 60")), 1);
}

TEST_P(RecebimentoCartao, FormularioPodeSerCanceladoComAviso) {
    ui::RoteiroAtivo roteiro;
    bool sair = false;
    roteiro.roteiro().responder = [&](const ui::Mensagem&) { return sair ? ui::Resposta::Sim : ui::Resposta::Nao; };
    TFrmRecebimentoCartao f(modulo().conexao(), R(20), QStringLiteral("000100"), receber::HOJE, QStringLiteral("7"));
    f.show();
    f.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(f.CbxPessoa, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto,
              QStringLiteral("O recebimento em cartão de R$ 20,00 do lançamento 000100 não foi lançado e ficará "
                             "pendente.\rDeseja sair assim mesmo?"));
    sair = true;
    QTest::keyClick(f.CbxPessoa, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_FALSE(f.lancado());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto where dsStatus = 'B'")), 0);
}

INSTANCIAR_EM_CADA_BANCO(RecebimentoCartao);

} // namespace arquivo_RecebimentoCartaoTest
