#include <gtest/gtest.h>

#include "core/DAOCliente.h"
#include "core/DAOPremio.h"
#include "core/DAOUsoPontos.h"
#include "core/NEGCliente.h"
#include "core/NEGUsoPontos.h"
#include "platform/db/Dialeto.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/fixtures/TurnoAbertoDeTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_UsoPontosTest {

namespace {

const QDateTime AGORA(QDate(2024, 5, 20), QTime(14, 30));

QDateTime em(int mes, int dia, int hora = 0, int minuto = 0) {
    return QDateTime(QDate(2024, mes, dia), QTime(hora, minuto));
}

std::unique_ptr<TCliente> clienteFidelizado(const QDateTime& fidelizacao, int diasExpiracao,
                                            qint64 fatorEmDezMilesimos = 1000) {
    auto c = std::make_unique<TCliente>();
    c->setCodigo(2);
    c->setDtFidelizacao(fidelizacao);
    auto f = std::make_unique<TFator>();
    f->setIdFator(1);
    f->setVlFator(Currency::deBruto(fatorEmDezMilesimos));
    f->setDiasExpiracao(diasExpiracao);
    c->setFator(std::move(f));
    return c;
}

// Customer 2 with the prizes 1 (a discount), 2 (the points reset), 3 (the
// reset's name in other case with a trailing blank) and 4 (a look-alike name).
class UsoPontosEmBanco : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        executar(QStringLiteral("insert into Premio (idPremio, dsPremio, nrPontos) values "
                                "(1, 'DESCONTO 10%', 50), (2, 'ZERAR PONTUAÇÃO', 0), "
                                "(3, 'Zerar Pontuação ', 0), (4, 'ZERAR PONTUACAO', 0)"));
    }

    void lancamento(const QString& numero, const QDateTime& quando, int cdPessoa = 2,
                    const QVariant& cancelado = QVariant()) {
        executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtDataHora, dtEmissao, "
                                "dsCancelado) values (:n, :p, 'F', 6, :q, :q, :c)"),
                 {{"n", numero}, {"p", cdPessoa}, {"q", quando}, {"c", cancelado}});
    }
    // A sale of the customer paid in cash.
    void venda(const QString& numero, const QDateTime& quando, double valor) {
        lancamento(numero, quando);
        executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, vlValor, dsExtenso, dsCaixa) "
                                "values (:n, 2, 'F', :v, 'Dinheiro', 'Venda de Produtos')"),
                 {{"n", numero}, {"v", valor}});
    }
    // A use of the prize; `pessoaLancamento` the person the launch was stored
    // for (none: a use recorded before it was kept).
    void uso(int idPremio, const QString& numero, const QDateTime& dtUso, int cdPessoa = 2,
             const QVariant& pessoaLancamento = QVariant()) {
        executar(QStringLiteral("insert into UsoPontos (idPremio, cdPessoa, dsLancamento, dsStatus, dtUso, "
                                "cdPessoaLancto) values (:i, :p, :n, 'F', :d, :pl)"),
                 {{"i", idPremio}, {"p", cdPessoa}, {"n", numero}, {"d", dtUso}, {"pl", pessoaLancamento}});
    }
    int usosGravados() {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select count(*) as n from UsoPontos"));
        q.open();
        return q.campo(QStringLiteral("n")).asInteger();
    }
};

} // namespace

TEST_P(UsoPontosEmBanco, InicioDoPeriodoSemUsoNemZerada) {
    struct Caso {
        QDateTime fidelizacao;
        int janela;
        QDateTime inicio;
    };
    const Caso casos[] = {
        {em(5, 10), 30, em(5, 10)},          // enrolled 10 days ago: the enrolment day
        {em(2, 10), 30, em(4, 20)},          // 100 days ago: 30 days back
        {em(5, 10, 15), 30, em(5, 11)},      // with a time of day: one whole day fewer
        {em(4, 20), 30, em(4, 20)},          // exactly the window
        {em(4, 19, 23, 59), 30, em(4, 20)},  // 30 whole days and a bit
        {QDateTime(), 30, em(4, 20)},        // no enrolment date
    };
    for (const auto& caso : casos) {
        auto c = clienteFidelizado(caso.fidelizacao, caso.janela);
        EXPECT_EQ(TNEGUsoPontos::GetUltimaDataDeUsoDePontos(*c, AGORA), caso.inicio)
            << caso.fidelizacao.toString(Qt::ISODate).toStdString();
    }
}

TEST_P(UsoPontosEmBanco, InicioDoPeriodoPeloUltimoUsoEPelaZerada) {
    auto c = clienteFidelizado(em(1, 1), 30);
    lancamento(QStringLiteral("000001"), em(5, 15, 11));
    uso(1, QStringLiteral("000001"), em(5, 15, 11, 5));
    EXPECT_EQ(TDAOUsoPontos::GetUltimaDataDeUsoDePontos(*c), em(5, 15, 11));
    EXPECT_EQ(TNEGUsoPontos::GetUltimaDataDeUsoDePontos(*c, AGORA), em(5, 15, 11));  // the launch's moment

    // a later use on a cancelled launch, and uses of another customer, do not count
    lancamento(QStringLiteral("000002"), em(5, 18), 2, QStringLiteral("S"));
    uso(1, QStringLiteral("000002"), em(5, 18));
    lancamento(QStringLiteral("000003"), em(5, 19), 3);
    uso(2, QStringLiteral("000003"), em(5, 19), 3);
    EXPECT_EQ(TNEGUsoPontos::GetUltimaDataDeUsoDePontos(*c, AGORA), em(5, 15, 11));
    EXPECT_FALSE(TDAOUsoPontos::GetUltimaDataZerouPontos(*c).isValid());

    // a reset after the last use moves the start to its stamp
    lancamento(QStringLiteral("000004"), em(5, 17, 9));
    uso(2, QStringLiteral("000004"), em(5, 17, 9, 30));
    EXPECT_EQ(TDAOUsoPontos::GetUltimaDataZerouPontos(*c), em(5, 17, 9, 30));
    EXPECT_EQ(TNEGUsoPontos::GetUltimaDataDeUsoDePontos(*c, AGORA), em(5, 17, 9, 30));
}

// Launch numbers repeat across persons. The customer's prize sale 000777 was
// cancelled, and another customer has a sale 000777 of her own: that sale
// never counts as the use (the balance is not left spent), and a use is
// matched to the launch of the person it was stored for, also when that is
// another recipient.
TEST_P(UsoPontosEmBanco, UsoCasadoComOLancamentoDaSuaPessoa) {
    auto c = clienteFidelizado(em(1, 1), 30);
    lancamento(QStringLiteral("000777"), em(5, 10), 2, QStringLiteral("S"));
    lancamento(QStringLiteral("000777"), em(5, 15), 3);
    uso(1, QStringLiteral("000777"), em(5, 10), 2, 2);
    EXPECT_EQ(TNEGUsoPontos::GetUltimaDataDeUsoDePontos(*c, AGORA), em(4, 20));

    // A use of an older version (no person kept): read as the customer's own launch.
    executar(QStringLiteral("update UsoPontos set cdPessoaLancto = null"));
    EXPECT_EQ(TNEGUsoPontos::GetUltimaDataDeUsoDePontos(*c, AGORA), em(4, 20));

    // A prize taken in a sale stored for the consumer (person 9), whose number
    // the customer's own cancelled sale also has.
    lancamento(QStringLiteral("000778"), em(5, 12), 9);
    lancamento(QStringLiteral("000778"), em(5, 11), 2, QStringLiteral("S"));
    uso(1, QStringLiteral("000778"), em(5, 12), 2, 9);
    EXPECT_EQ(TNEGUsoPontos::GetUltimaDataDeUsoDePontos(*c, AGORA), em(5, 12));
}

TEST_P(UsoPontosEmBanco, UsoAntigoDaJanela) {
    auto c = clienteFidelizado(em(1, 1), 30);
    lancamento(QStringLiteral("000001"), em(4, 10, 16));
    uso(1, QStringLiteral("000001"), em(4, 10, 16));
    EXPECT_EQ(TNEGUsoPontos::GetUltimaDataDeUsoDePontos(*c, AGORA), em(4, 20));
}

TEST_P(UsoPontosEmBanco, ZeradaReconhecidaPeloNome) {
    auto c = clienteFidelizado(em(1, 1), 30);
    uso(3, QStringLiteral("000001"), em(5, 12, 8));   // "Zerar Pontuação "
    uso(4, QStringLiteral("000002"), em(5, 14, 8));   // "ZERAR PONTUACAO": no reset
    uso(1, QStringLiteral("000003"), em(5, 16, 8));
    EXPECT_EQ(TDAOUsoPontos::GetUltimaDataZerouPontos(*c), em(5, 12, 8));
    // without launches the uses give no last-use date: the reset alone sets the start
    EXPECT_EQ(TNEGUsoPontos::GetUltimaDataDeUsoDePontos(*c, AGORA), em(5, 12, 8));
}

TEST(UsoPontos, PontosDoValor) {
    struct Caso {
        qint64 valor;  // ten-thousandths
        qint64 fator;
        int pontos;
    };
    const Caso casos[] = {
        {1500000, 1000, 15}, {1549000, 1000, 15}, {1550000, 1000, 16}, {0, 1000, 0},
        {10001, 5000, 1},   // 0,50005
        {9999, 5000, 0},    // 0,49995
        {12345678, 12345, 1524},  // 1234,5678 × 1,2345 = 1524,0989...
        {-1550000, 1000, -16},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TNEGUsoPontos::pontosDoValor(Currency::deBruto(c.valor), Currency::deBruto(c.fator)), c.pontos)
            << c.valor << " x " << c.fator;
}

TEST(UsoPontos, ClienteFidelizado) {
    EXPECT_FALSE(TNEGCliente::isClienteFidelizado(nullptr));
    EXPECT_EQ(TNEGCliente::GetTotalPontosClienteFidelidade(nullptr), 0);
    auto c = clienteFidelizado(em(5, 1), 30);
    EXPECT_TRUE(TNEGCliente::isClienteFidelizado(c.get()));
    c->setDtFidelizacao(QDateTime());
    EXPECT_FALSE(TNEGCliente::isClienteFidelizado(c.get()));
    EXPECT_EQ(TNEGUsoPontos::GetTotalPontosClienteFidelidade(c.get(), AGORA), 0);
    auto semFator = std::make_unique<TCliente>();
    semFator->setDtFidelizacao(em(5, 1));
    EXPECT_FALSE(TNEGCliente::isClienteFidelizado(semFator.get()));
}

TEST_P(UsoPontosEmBanco, TotalDePontos) {
    auto c = clienteFidelizado(em(5, 1), 30);  // 0,1 point per real
    venda(QStringLiteral("000001"), em(4, 25), 500);          // before enrolment
    venda(QStringLiteral("000002"), em(5, 10, 9), 100);
    venda(QStringLiteral("000003"), em(5, 19, 23, 59), 55);   // yesterday: counts
    venda(QStringLiteral("000004"), em(5, 20, 8), 1000);      // today: never counts
    // 30,00 of a product kept out of the programme, in sale 000002
    executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, excluirProdutoFidelidade) values (50, 'CIGARRO', 1)"));
    executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, vlUnitario) "
                            "values ('000002', 2, 'F', 1, 50, 2, 15)"));
    EXPECT_EQ(TNEGUsoPontos::GetTotalPontosClienteFidelidade(c.get(), AGORA), 13);  // 125,00 × 0,1 = 12,5

    // A prize used in a sale at 12:00 on the 10th starts the period that day:
    // the purchase of 09:00 the same day counts again.
    venda(QStringLiteral("000005"), em(5, 10, 12), 10);
    uso(1, QStringLiteral("000005"), em(5, 10, 12));
    EXPECT_EQ(TNEGUsoPontos::GetUltimaDataDeUsoDePontos(*c, AGORA), em(5, 10, 12));
    EXPECT_EQ(TNEGUsoPontos::GetTotalPontosClienteFidelidade(c.get(), AGORA), 14);  // 135,00 × 0,1

    // only today bought: nothing
    auto novo = clienteFidelizado(em(5, 20), 30);
    novo->setCodigo(3);
    lancamento(QStringLiteral("000006"), em(5, 20, 9), 3);
    EXPECT_EQ(TNEGUsoPontos::GetTotalPontosClienteFidelidade(novo.get(), AGORA), 0);
}

// A product kept out of the programme is taken off by its lines' values, each
// at the cent as the sale holds it (3 × 0,335 is a line of 1,01), never by the
// exact products summed: at a factor of 100 half a cent is half a point.
TEST_P(UsoPontosEmBanco, ProdutoForaDoProgramaTiradoPeloValorDeCadaLinha) {
    auto c = clienteFidelizado(em(5, 1), 30, 1000000);  // 100 points per real
    venda(QStringLiteral("000001"), em(5, 10, 9), 20);
    executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, excluirProdutoFidelidade) values "
                            "(50, 'CIGARRO', 1), (51, 'ARROZ', 0)"));
    struct Linha {
        int produto;
        double qtd;
        double unitario;
    };
    const struct {
        const char* caso;
        QList<Linha> linhas;
        qint64 liquido;  // in ten-thousandths
        int pontos;
    } casos[] = {
        {"3 x 0,335: a line of 1,01", {{50, 3, 0.335}}, 189900, 1899},
        {"two lines of 0,004: nothing at the cent", {{50, 1, 0.004}, {50, 1, 0.004}}, 200000, 2000},
        {"two lines of 0,006: 0,01 each", {{50, 1, 0.006}, {50, 1, 0.006}}, 199800, 1998},
        {"1,5 x 0,333: 0,4995 is a line of 0,50", {{50, 1.5, 0.333}}, 195000, 1950},
        {"a line of a product in the programme: not taken", {{51, 3, 0.335}, {50, 2, 1.25}}, 175000, 1750},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        executar(QStringLiteral("delete from IteLcto"));
        int n = 0;
        for (const Linha& l : k.linhas)
            executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, "
                                    "nrQtd, vlUnitario) values ('000001', 2, 'F', :n, :p, :q, :u)"),
                     {{"n", ++n}, {"p", l.produto}, {"q", l.qtd}, {"u", l.unitario}});
        EXPECT_EQ(TDAOCliente::GetValorLiquidoComprasCliente(em(5, 1), em(5, 19), *c).bruto(), k.liquido);
        EXPECT_EQ(TNEGUsoPontos::GetTotalPontosClienteFidelidade(c.get(), AGORA), k.pontos);
    }
}

// A prize sale of the shift of the 18th stored before or after the server's
// midnight (stamp 23:00 on the 18th or 00:30 on the 19th, business day the
// 18th either way), with 300,00 more bought in the same shift after it and
// 200,00 on the 19th. Purchases are counted by their business day, so the
// period starts on the use's business day: 100,00 of the prize sale's cash
// part, the 300,00 and the 200,00 are 60 points in both. Before, the stamp
// after midnight started the period on the 19th: the whole business day of
// the 18th was lost (20 points).
TEST_P(UsoPontosEmBanco, UsoDoTurnoQueCruzouAMeiaNoiteComecaNoDiaDoMovimento) {
    const struct {
        const char* nome;
        QDateTime carimboDoPremio, carimboDepois;
    } casos[] = {
        {"antes da meia-noite", em(5, 18, 23), em(5, 18, 23, 15)},
        {"depois da meia-noite", em(5, 19, 0, 30), em(5, 19, 0, 45)},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("delete from UsoPontos"));
        executar(QStringLiteral("delete from Caixa"));
        executar(QStringLiteral("delete from Lancto"));
        auto c = clienteFidelizado(em(1, 1), 30);   // 0,1 point per real
        venda(QStringLiteral("000001"), em(5, 10, 9), 500);   // spent by the prize
        auto vendaDoTurno = [&](const QString& numero, const QDateTime& carimbo, double valor) {
            venda(numero, carimbo, valor);
            executar(QStringLiteral("update Lancto set dtEmissao = :d where dsLancamento = :n"),
                     {{"d", em(5, 18)}, {"n", numero}});
        };
        vendaDoTurno(QStringLiteral("000002"), caso.carimboDoPremio, 100);
        uso(1, QStringLiteral("000002"), QDateTime(QDate(2024, 5, 18), caso.carimboDoPremio.time()), 2, 2);
        vendaDoTurno(QStringLiteral("000003"), caso.carimboDepois, 300);
        venda(QStringLiteral("000004"), em(5, 19, 10), 200);

        EXPECT_EQ(TNEGUsoPontos::GetUltimaDataDeUsoDePontos(*c, AGORA).date(), QDate(2024, 5, 18));
        EXPECT_EQ(TNEGUsoPontos::GetTotalPontosClienteFidelidade(c.get(), AGORA), 60);
    }
}

TEST_P(UsoPontosEmBanco, RegistraUsoNaTransacaoDoChamador) {
    auto c = clienteFidelizado(em(5, 1), 30);
    TPremio premio;
    premio.setIdPremio(1);
    const QDateTime quando(QDate(2024, 5, 20), QTime(14, 31, 7));

    db::Query q(DModulo->Conexao);
    {
        db::Transacao t(DModulo->Conexao);
        TNEGUsoPontos::RegistraUsoPontosFidelidade(q, nullptr, c.get(), QStringLiteral("000123"), QStringLiteral("F"), 2,
                                                   quando);
        TNEGUsoPontos::RegistraUsoPontosFidelidade(q, &premio, c.get(), QStringLiteral("000123"), QStringLiteral("F"), 2,
                                                   quando);
        t.confirmar();
    }
    {
        db::Transacao t(DModulo->Conexao);  // undone: nothing stays
        TNEGUsoPontos::RegistraUsoPontosFidelidade(q, &premio, c.get(), QStringLiteral("000124"), QStringLiteral("F"), 2,
                                                   quando);
    }
    ASSERT_EQ(usosGravados(), 1);
    db::Query l(modulo().conexao());
    l.setSQL(QStringLiteral("select idPremio, cdPessoa, dsLancamento, dsStatus, dtUso, cdPessoaLancto from UsoPontos"));
    l.open();
    EXPECT_EQ(l.campo(QStringLiteral("idPremio")).asInteger(), 1);
    EXPECT_EQ(l.campo(QStringLiteral("cdPessoa")).asInteger(), 2);
    EXPECT_EQ(l.campo(QStringLiteral("dsLancamento")).asString(), QStringLiteral("000123"));
    EXPECT_EQ(l.campo(QStringLiteral("dsStatus")).asString(), QStringLiteral("F"));
    EXPECT_EQ(l.campo(QStringLiteral("dtUso")).asDateTime(), quando);
    EXPECT_EQ(l.campo(QStringLiteral("cdPessoaLancto")).asInteger(), 2);
}

// A shift opened yesterday and still running past midnight: "today" for the
// points (the period, "up to yesterday", the use's stamp) is its business
// date at the server's hour, not the computer's day. On the computer's day
// the 1000,00 bought on the business day itself would count and the window's
// first day would not: 100 points where there are 20, and the prize of 50
// given.
TEST_P(UsoPontosEmBanco, PontosNoDiaDoMovimentoNaoNoDiaDoComputador) {
    const QDate dia = QDate::currentDate().addDays(-1);
    TurnoAbertoDeTeste aberto;
    aberto.turno.dataServidor = dia.toString(QStringLiteral("dd/MM/yyyy"));
    struct Devolve {
        OrigemTurnoAberto anterior;
        ~Devolve() { definirOrigemTurnoAberto(anterior); }
    } devolve{definirOrigemTurnoAberto([&aberto]() -> const ITurnoAberto* { return &aberto; })};

    auto c = clienteFidelizado(dia.addDays(-100).startOfDay(), 30);  // 0,1 point per real
    venda(QStringLiteral("000001"), QDateTime(dia.addDays(-30), QTime(12, 0)), 200);  // the window's first day
    venda(QStringLiteral("000002"), QDateTime(dia, QTime(10, 0)), 1000);              // the business day: never
    EXPECT_EQ(TNEGUsoPontos::GetUltimaDataDeUsoDePontos(*c), dia.addDays(-30).startOfDay());
    EXPECT_EQ(TNEGUsoPontos::GetTotalPontosClienteFidelidade(c.get()), 20);
    EXPECT_EQ(TNEGCliente::GetTotalPontosClienteFidelidade(c.get()), 20);

    // The prize of 50 points, in force on the business day: out of reach.
    executar(QStringLiteral("update Premio set dtInicio = :a, dtFinal = :b"),
             {{"a", dia.addDays(-5).startOfDay()}, {"b", dia.addDays(5).startOfDay()}});
    EXPECT_FALSE(TNegPremio::VerificaSeClienteFoiContempladoFidelidade(*c, dia));
    TPremio premio;
    premio.setIdPremio(1);
    premio.setNrPontos(50);
    db::Query q(DModulo->Conexao);
    {
        db::Transacao t(DModulo->Conexao);
        EXPECT_THROW(TNEGUsoPontos::RegistraUsoPontosFidelidade(q, &premio, c.get(), QStringLiteral("000003"),
                                                                QStringLiteral("F"), 2),
                     ErroSaldoDePontos);
    }
    EXPECT_EQ(usosGravados(), 0);

    // A use that its points reach (the reset, of 0) is stamped on the business day.
    premio.setIdPremio(2);
    premio.setNrPontos(0);
    {
        db::Transacao t(DModulo->Conexao);
        TNEGUsoPontos::RegistraUsoPontosFidelidade(q, &premio, c.get(), QStringLiteral("000003"), QStringLiteral("F"), 2);
        t.confirmar();
    }
    db::Query l(modulo().conexao());
    l.setSQL(QStringLiteral("select dtUso from UsoPontos"));
    l.open();
    ASSERT_FALSE(l.eof());
    EXPECT_EQ(l.campo(QStringLiteral("dtUso")).asDateTime().date(), dia);
}

TEST_P(UsoPontosEmBanco, FalhaAoRegistrarUso) {
    TPremio premio;
    premio.setIdPremio(1);
    auto c = clienteFidelizado(em(5, 1), 30);
    db::Query q(DModulo->Conexao);
    const QString prefixo = QStringLiteral("Erro ao registrar uso de pontos. Motivo: ");
    try {
        TNEGUsoPontos::RegistraUsoPontosFidelidade(q, &premio, nullptr, QStringLiteral("1"), QStringLiteral("F"), 2);
        ADD_FAILURE() << "sem cliente";
    } catch (const Excecao& e) {
        EXPECT_TRUE(e.mensagem().startsWith(prefixo)) << e.mensagem().toStdString();
    }
    modulo().conexao().executar(QStringLiteral("drop table UsoPontos"));
    try {
        db::Transacao t(DModulo->Conexao);
        TNEGUsoPontos::RegistraUsoPontosFidelidade(q, &premio, c.get(), QStringLiteral("1"), QStringLiteral("F"), 2);
        ADD_FAILURE() << "sem tabela";
    } catch (const Excecao& e) {
        EXPECT_TRUE(e.mensagem().startsWith(prefixo)) << e.mensagem().toStdString();
        EXPECT_GT(e.mensagem().size(), prefixo.size());
    }
}

INSTANCIAR_EM_CADA_BANCO(UsoPontosEmBanco);

TEST(UsoPontos, TextoParaCadaMotor) {
    const QString ultimoUso = TDAOUsoPontos::sqlUltimoUso();
    const QString sqlServer = db::criarDialeto(db::Motor::SQLServer)->expandir(ultimoUso);
    EXPECT_TRUE(sqlServer.startsWith(QStringLiteral("SELECT TOP 1 L.dtDataHora as dtemissao, L.dtEmissao as diaDoMovimento FROM Lancto L WITH (NOLOCK) "
                                                    "INNER JOIN Usopontos U WITH (NOLOCK) ON")))
        << sqlServer.toStdString();
    EXPECT_TRUE(sqlServer.trimmed().endsWith(QStringLiteral("ORDER BY U.iduso DESC"))) << sqlServer.toStdString();
    const QString postgres = db::criarDialeto(db::Motor::PostgreSQL)->expandir(ultimoUso);
    EXPECT_FALSE(postgres.contains(QStringLiteral("TOP")));
    EXPECT_TRUE(postgres.endsWith(QStringLiteral("ORDER BY U.iduso DESC LIMIT 1")));
    EXPECT_TRUE(db::criarDialeto(db::Motor::SQLServer)
                    ->expandir(TDAOUsoPontos::sqlUltimaZerada())
                    .contains(QStringLiteral("FROM Usopontos U WITH (NOLOCK) inner join PREMIO P WITH (NOLOCK) on")));
}

} // namespace arquivo_UsoPontosTest
