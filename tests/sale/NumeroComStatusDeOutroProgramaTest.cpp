// The sale's number against the customer's launches that another program
// wrote with the status in another spelling ('f' for "F"): every reader of
// launches takes 'f' for "F" (statusSql), so the number such a launch holds
// is the customer's already. The counter passed it over only when written
// "F" exactly, and the sale stored a second launch "F" of the same number
// and customer beside the 'f' one; a pre-sale sold with that number the
// same. A launch of another status ('C') holds nothing of the sale's. Both
// engines.

#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/CenarioGravacao.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_NumeroComStatusDeOutroProgramaTest {

namespace {

class NumeroComStatusDeOutroPrograma : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario_gravacao::prepararBase(conexao());
    }

    void limpar() {
        conexao().executar(QStringLiteral("delete from Orcamento"));
        for (const char* t : {"Caixa", "Parcela", "IteLcto", "IteLctoLote", "Lancto", "Recibo", "IteRecibo"})
            conexao().executar(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        conexao().executar(QStringLiteral("update Sequencial set nrPedidos = 1000, nrNotaD1 = 0"));
    }

    // Launches of customer 5 numbered from `de` to `ate`, with `status`, as
    // another program writes them.
    void lancamentosDeOutroPrograma(int de, int ate, const QString& status) {
        db::Transacao t(conexao());
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo) values (:N, 5, :S, 0)"));
        for (int n = de; n <= ate; ++n) {
            q.param(QStringLiteral("N"), QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')));
            q.param(QStringLiteral("S"), status);
            q.execSQL();
        }
        t.confirmar();
    }

    // A cash sale of customer 5, from the pre-sale `prevenda` when given:
    // the number stored, or the messages shown.
    QString vender(const QString& prevenda, bool painel) {
        cenario_gravacao::VendaEmBranco venda(conexao());
        venda.item(QStringLiteral("201"), 1, 50);
        venda.pagamento.addPagamentoEmDinheiro(Currency::deDouble(50), Currency::deDouble(50));
        venda.v.painel = painel;
        TLista<TPrevenda> prevendas;
        if (!prevenda.isEmpty()) {
            auto p = TPrevenda::Novo();
            p->_numero = prevenda;
            p->_codigoCliente = 5;
            prevendas.Add(std::move(p));
            venda.v.listaDePrevendas = &prevendas;
        }
        ui::RoteiroAtivo roteiro;
        TGravacaoVenda g(conexao(), nullptr);
        if (g.salvarNotaFiscal_Fase2(venda.v)) return g.numeroDaNota;
        QStringList textos;
        for (const ui::Mensagem& m : roteiro.mostradas()) textos << m.texto;
        return textos.join(QLatin1Char('\n'));
    }
};

TEST_P(NumeroComStatusDeOutroPrograma, NumeroDoClienteEmOutraGrafiaNaoSeRepete) {
    struct Caso {
        const char* nome;
        int ate;              // 'f' launches of customer 5 from 001001 to this number
        const char* prevenda; // sold from this pre-sale (its number), or from the counter
        bool painel;
        const char* esperado; // the number stored, or the refusal
    };
    const Caso casos[] = {
        {"contador", 1001, "", false, "001003"},
        {"contador com o painel", 1001, "", true, "001003"},
        // Past the first thousand numbers walked (the look by value).
        {"contador muito atrás", 2001, "", false, "002002"},
        {"pré-venda com o número do cliente", 1001, "001001", false,
         "Não foi possível salvar o lançamento de número: 001001. Motivo: O cliente 5 já tem o lançamento 001001, de outra venda: a pré-venda de número: 001001 não foi faturada e "
         "não pode ser vendida a ele com este número."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        limpar();
        lancamentosDeOutroPrograma(1001, c.ate, QStringLiteral("f"));
        // Another status of the number after them (a purchase): not the sale's.
        lancamentosDeOutroPrograma(1002, 1002, QStringLiteral("C"));
        if (c.ate == 1001) lancamentosDeOutroPrograma(1002, 1002, QStringLiteral("F"));
        const QString prevenda = QString::fromUtf8(c.prevenda);
        if (!prevenda.isEmpty())
            conexao().executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente) values (%1, 5)")
                                   .arg(prevenda.toInt()));
        EXPECT_EQ(vender(prevenda, c.painel), QString::fromUtf8(c.esperado));
        // One launch "F" of the customer for each number, in any spelling.
        EXPECT_EQ(cenario_gravacao::linhas(conexao(),
                                           QStringLiteral("select dsLancamento from Lancto where cdPessoa = 5 and "
                                                          "UPPER(RTRIM(dsStatus)) = 'F' group by dsLancamento "
                                                          "having count(*) > 1")),
                  QStringList{});
    }
}

INSTANCIAR_EM_CADA_BANCO(NumeroComStatusDeOutroPrograma);

} // namespace

} // namespace arquivo_NumeroComStatusDeOutroProgramaTest
