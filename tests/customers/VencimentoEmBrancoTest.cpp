// An instalment another program left without a due date: every list of the
// customer's instalments puts it after the dated ones, and a partial
// settlement pays the dated ones first, on SQLite as on PostgreSQL (SQLite
// sorts a NULL date first, PostgreSQL last: the same settlement paid a
// different instalment by server).

#include <gtest/gtest.h>

#include "customers/BaixaParcelas.h"
#include "customers/ConsultaCredito.h"
#include "platform/db/Query.h"
#include "tests/customers/CenarioBaixa.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_VencimentoEmBrancoTest {

using namespace cenario_baixa;

namespace {

// Customer 5 (CenarioBaixa.h: 100-1/2 of 60,00 due 10/11/2026, 100-2/2 of
// 70,00 due 10/12/2026, 101-1/1 of 20,00 due 10/01/2027) plus launch 102
// with one instalment of 15,00 and no due date.
class VencimentoEmBranco : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        prepararClienteDevedor(conexao());
        conexao().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtEmissao, "
                                          "cdComissao, vlDesconto) values ('102', 5, 'F', 1, '2026-10-07', 7, 0)"));
        conexao().executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, "
                                          "dtVencimento, vlAmortizado, vlAcrescimo, vlDesconto, dsObservacao) values "
                                          "('102', 5, 'F', '102-1/1', 15, NULL, 0, 0, 0, '')"));
    }
};

const QStringList ORDEM = {QStringLiteral("100-1/2"), QStringLiteral("100-2/2"), QStringLiteral("101-1/1"),
                           QStringLiteral("102-1/1")};

} // namespace

TEST_P(VencimentoEmBranco, ListasDoClienteComASemDataPorUltimo) {
    struct Leitor {
        const char* nome;
        std::function<QStringList(db::Conexao&)> documentos;
    };
    const Leitor leitores[] = {
        {"lista da baixa",
         [](db::Conexao& c) {
             QStringList r;
             for (const TParcelaAberta& p : lerParcelasAbertas(c, 5, QString(), false)) r << p.documento;
             return r;
         }},
        {"lista da baixa pelo valor bruto",
         [](db::Conexao& c) {
             QStringList r;
             for (const TParcelaAberta& p : lerParcelasAbertas(c, 5, QString(), true)) r << p.documento;
             return r;
         }},
        {"consulta de crédito",
         [](db::Conexao& c) {
             QStringList r;
             for (const QVariantList& l : listarCredito(c, 5, OpcaoCredito::LimiteCredito, DATA_BAIXA, 0).linhas)
                 r << l.at(1).toString();
             return r;
         }},
    };
    for (const Leitor& l : leitores) {
        SCOPED_TRACE(l.nome);
        EXPECT_EQ(l.documentos(conexao()), ORDEM);
    }
}

// What a settlement pays beyond the ticked instalments goes to the unticked
// ones in list order: the dated ones first, the undated one last.
TEST_P(VencimentoEmBranco, BaixaParcialPagaAsDatadasPrimeiro) {
    struct Caso {
        const char* nome;
        QStringList marcadas;
        const char* valor;
        QStringList esperado;   // document|amortised|paid on
    };
    const QString hoje = DATA_BAIXA.toString(QStringLiteral("dd/MM/yyyy"));
    const Caso casos[] = {
        {"só a 100-1/2 marcada, 70,00: o resto vai à 100-2/2",
         {QStringLiteral("100-1/2")},
         "70",
         {QStringLiteral("100-1/2|60,00|") + hoje, QStringLiteral("100-2/2|10,00|null"),
          QStringLiteral("101-1/1|0,00|null"), QStringLiteral("102-1/1|0,00|null")}},
        {"todas marcadas, 80,00: a sem data fica aberta",
         ORDEM,
         "80",
         {QStringLiteral("100-1/2|60,00|") + hoje, QStringLiteral("100-2/2|20,00|null"),
          QStringLiteral("101-1/1|0,00|null"), QStringLiteral("102-1/1|0,00|null")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conexao().executar(QStringLiteral("update Parcela set vlAmortizado = 0, dtPagamento = NULL "
                                          "where cdPessoa = 5 and dsStatus = 'F'"));
        TDadosBaixa d = baixa(conexao(), c.marcadas, c.valor);
        d.recebido.dinheiro = d.valorBaixa;
        TBaixaParcelas store(conexao());
        ASSERT_NO_THROW(store.gravar(d));
        EXPECT_EQ(linhas(conexao(),
                         QStringLiteral("select dsDocumento, vlAmortizado, dtPagamento from Parcela "
                                        "where cdPessoa = 5 and dsLancamento in ('100', '101', '102') "
                                        "order by dsDocumento"),
                         "tmd"),
                  c.esperado);
    }
}

INSTANCIAR_EM_CADA_BANCO(VencimentoEmBranco);

} // namespace arquivo_VencimentoEmBrancoTest
