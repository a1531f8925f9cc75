// Rows two tills share, written by one till after another till changed them
// since the first one read them: every write of the table below is refused
// with its message and leaves the other till's values as they were, on
// SQLite and PostgreSQL, each till on its own connection.

#include <gtest/gtest.h>

#include "customers/BaixaParcelas.h"
#include "customers/JurosParcelas.h"
#include "platform/Excecao.h"
#include "platform/db/EscritaNaLinhaLida.h"
#include "platform/db/Query.h"
#include "tests/customers/CenarioBaixa.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <functional>

using namespace cenario_baixa;

namespace {

// Customer 5 of the settlement tests, with the instalment numbers the
// interest form keys its rows by.
void prepararCliente(db::Conexao& c) {
    prepararClienteDevedor(c);
    c.executar(QStringLiteral("update Parcela set nrParcelas = 1"));
}

// Every column of customer 5's instalments that a write of the table sets.
QStringList parcelasInteiras(db::Conexao& c) {
    return linhas(c, QStringLiteral("select dsDocumento, vlValor, vlAmortizado, vlAcrescimo, vlAcrescimoBaixa, "
                                    "vlDesconto, dsObservacao, dtPagamento from Parcela where cdPessoa = 5 "
                                    "order by dsStatus, dsLancamento, dsDocumento"),
                  "tmmmmmtd");
}

// A write as a till makes it: `ler` reads on the till's connection what the
// write will rest on, `gravar` writes it there (throws when refused).
struct Escrita {
    std::function<void(db::Conexao&)> ler;
    std::function<void(db::Conexao&)> gravar;
    QString mensagem;
};

// The interest save of instalment 100-1/2 as listed (the discount and the
// observation the grid shows untouched).
Escrita juros() {
    auto lista = std::make_shared<QList<TParcelaJuros>>();
    return {[lista](db::Conexao& c) {
                *lista = carregarParcelasJuros(c, 5, DATA_BAIXA.addDays(-3650), DATA_BAIXA, DATA_BAIXA);
                calcularJurosDasParcelas(*lista, v("2"), Currency());
            },
            [lista](db::Conexao& c) { gravarAcrescimosJuros(c, 5, *lista, [](const TParcelaJuros&) { return true; }); },
            mensagemParcelaMudou(QStringLiteral("100-1/2"))};
}

// The settlement of 100-1/2 (60,00) in cash: `acrescimo` on top of it, or
// `valor` less than its balance (a partial payment).
Escrita baixa(const char* valor, const char* acrescimo) {
    auto dados = std::make_shared<TDadosBaixa>();
    return {[=](db::Conexao& c) {
                *dados = cenario_baixa::baixa(c, {QStringLiteral("100-1/2")}, valor);
                dados->acrescimo = v(acrescimo);
                dados->recebido.dinheiro = v(valor) + v(acrescimo);
            },
            [dados](db::Conexao& c) { TBaixaParcelas(c).gravar(*dados); }, TBaixaParcelas::mensagemConcorrencia()};
}

class LinhaCompartilhada : public TesteEmBanco {};

TEST_P(LinhaCompartilhada, EscritaSobreColunaMudadaPorOutroCaixaRecusadaEDita) {
    struct Caso {
        const char* nome;
        std::function<Escrita()> escrita;
        const char* mudanca;  // the other till's, on instalment 100-1/2
    };
    const Caso casos[] = {
        {"juros × desconto", juros, "vlDesconto = 5"},
        {"juros × observação", juros, "dsObservacao = 'PAGA DIA 20'"},
        {"juros × amortizado", juros, "vlAmortizado = 10"},
        {"juros × pagamento", juros, "dtPagamento = '2026-12-13'"},
        {"baixa com acréscimo × acréscimo da baixa", [] { return baixa("60", "3"); }, "vlAcrescimoBaixa = 2"},
        {"baixa com acréscimo × acréscimo", [] { return baixa("60", "3"); }, "vlAcrescimo = 2"},
        {"baixa × desconto", [] { return baixa("60", "0"); }, "vlDesconto = 5"},
        {"baixa × amortizado", [] { return baixa("60", "0"); }, "vlAmortizado = 10"},
        {"baixa × pagamento", [] { return baixa("60", "0"); }, "dtPagamento = '2026-12-13'"},
        {"baixa parcial × documento", [] { return baixa("30", "0"); }, "dsDocumento = '100-1/2P'"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        prepararCliente(conexao());
        std::unique_ptr<db::Conexao> outroCaixa = banco().novaConexao(QStringLiteral("OutroCaixa"));
        const Escrita escrita = caso.escrita();
        escrita.ler(conexao());
        outroCaixa->executar(QStringLiteral("update Parcela set ") + QString::fromUtf8(caso.mudanca) +
                             QStringLiteral(" where cdPessoa = 5 and dsDocumento = '100-1/2'"));
        const QStringList comOOutro = parcelasInteiras(*outroCaixa);
        const QStringList recibos = cenario_baixa::recibos(*outroCaixa);
        try {
            escrita.gravar(conexao());
            ADD_FAILURE() << "gravou sobre o que o outro caixa mudou";
        } catch (const Excecao& e) {
            EXPECT_EQ(e.mensagem(), escrita.mensagem);
        }
        EXPECT_EQ(parcelasInteiras(*outroCaixa), comOOutro);
        EXPECT_EQ(cenario_baixa::recibos(*outroCaixa), recibos);
    }
}

// The same writes with nobody in between go through: the guard names what
// was read, not more.
TEST_P(LinhaCompartilhada, SemOutroCaixaCadaEscritaGrava) {
    for (const auto& escrita : {juros(), baixa("60", "3"), baixa("30", "0")}) {
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        prepararCliente(conexao());
        const QStringList antes = parcelasInteiras(conexao());
        escrita.ler(conexao());
        EXPECT_NO_THROW(escrita.gravar(conexao()));
        EXPECT_NE(parcelasInteiras(conexao()), antes);
    }
}

INSTANCIAR_EM_CADA_BANCO(LinhaCompartilhada);

// A column set from an expression that does not start from its stored
// value, or set twice, is refused before anything is sent: every other set
// takes the value read.
TEST(EscritaNaLinhaLida, ColunaSemValorLidoRecusada) {
    EXPECT_THROW(db::EscritaNaLinhaLida(QStringLiteral("Parcela"), QStringLiteral("1 = 1"))
                     .calcular(QStringLiteral("vlDesconto"), QStringLiteral(":X")),
                 Excecao);
    EXPECT_THROW(db::EscritaNaLinhaLida(QStringLiteral("Parcela"), QStringLiteral("1 = 1"))
                     .somar(QStringLiteral("vlDesconto"), v("1"))
                     .definir(QStringLiteral("VLDESCONTO"), v("1"), v("0")),
                 Excecao);
}

} // namespace
