// The payment receipt printed after a sale, against the rows of the sale the
// store wrote: each document it lists once, and the listed documents adding
// up to what the sale took, on SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include "core/ComparacaoCodigos.h"
#include "payment/ClassesPagamento.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "printing/ComprovantePagamento.h"
#include "printing/DocumentosRecibo.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "tests/printing/ComprovanteTeste.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDate>

#include <functional>
#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_DocumentosDoReciboDaVendaTest {

namespace {

class DocumentosDoReciboDaVenda : public TesteEmBanco, public ComprovanteBase {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario_gravacao::prepararBase(conexao());
    }

    static std::unique_ptr<TCartao> cartao(int codigo, const QList<int>& parcelas) {
        auto c = std::make_unique<TCartao>();
        c->codigo = codigo;
        c->numeroParcelas = static_cast<int>(parcelas.size());
        c->tipoTransacao = QStringLiteral("10");
        for (qsizetype k = 0; k < parcelas.size(); ++k) {
            auto p = std::make_unique<TParcela>();
            p->valor = Currency::deDouble(parcelas[k]);
            p->dataVencimento = QDate::currentDate().addDays(30 * static_cast<int>(k + 1));
            c->valor += p->valor;
            c->parcelas.Add(std::move(p));
        }
        return c;
    }

    // A sale of 90,00 stored by the store and paid by `pagar`; the receipt's
    // documents as the sale screen asks for them after it.
    QStringList documentosDaVenda(const std::function<void(TPagamentoComposto&)>& pagar) {
        cenario_gravacao::VendaEmBranco venda(conexao());
        venda.item(QStringLiteral("201"), 1, 90);
        venda.pagamento.valor = venda.totais._vTotalNF;
        pagar(venda.pagamento);
        {
            ui::RoteiroAtivo roteiro;
            TGravacaoVenda g(conexao(), nullptr);
            if (!g.salvarNotaFiscal_Fase2(venda.v)) return {QStringLiteral("venda não gravada")};
            dados_.numeroLancamento = g.numeroDaNota;
            // The day the sale was stored, as the sale screen gives it.
            dados_.dataEmissao = g.dataServidor;
        }
        const TPagamentoComposto& p = venda.pagamento;
        dados_.codigoCliente = QStringLiteral("5");
        dados_.numeroRecibo = p.dinheiro ? p.dinheiro->numeroRecibo : QString();
        dados_.dinheiro = p.dinheiro ? p.dinheiro->valor : Currency();
        dados_.cartao = p.cartao ? p.cartao->valor : Currency();
        dados_.statusLancamento = QStringLiteral("F");
        QStringList r;
        Currency soma;
        for (const TDocumentoRecibo& d : TComprovantePagamento(imp, conexao()).lerDocumentos(dados_)) {
            r << d.documento.trimmed() + QLatin1Char(' ') + d.valor.formatar(2);
            soma += d.valor;
        }
        r.sort();
        r << QStringLiteral("soma ") + soma.formatar(2);
        return r;
    }

    TDadosRecibo dados_;
};

// 30,00 in cash and the rest in cards. The cash part is a document of the
// receipt (its line) and an instalment of the sale (paid at sight); the first
// card goes with the sale (its instalments under the sale, the launch under
// the card company's agreement); from the third card on each is a receivable
// (the second one under the customer, the next ones under their companies,
// numbered from the sale's number). Every document once; together they are
// the sale's 90,00, the receipt's total.
TEST_P(DocumentosDoReciboDaVenda, ParcelaAVistaSaiUmaVezAoLadoDasParcelasDoCartao) {
    const struct {
        const char* nome;
        QList<QList<int>> cartoes;   // the instalments of each card
        QStringList esperado;
    } casos[] = {
        {"cartão em uma", {{60}}, {"001001-1/2 30,00", "001001-2/2 60,00", "soma 90,00"}},
        {"cartão em duas", {{30, 30}},
         {"001001-1/3 30,00", "001001-2/3 30,00", "001001-3/3 30,00", "soma 90,00"}},
        {"três cartões", {{20}, {20}, {20}},
         {"001001-1/1 20,00", "001001-1/2 30,00", "001001-2/2 20,00", "01001-1/1 20,00", "soma 90,00"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        conexao().executar(QStringLiteral("delete from Caixa"));
        conexao().executar(QStringLiteral("delete from Parcela"));
        conexao().executar(QStringLiteral("delete from IteRecibo"));
        conexao().executar(QStringLiteral("delete from Recibo"));
        conexao().executar(QStringLiteral("delete from IteLcto"));
        conexao().executar(QStringLiteral("delete from Lancto"));
        conexao().executar(QStringLiteral("update Sequencial set nrPedidos = %1").arg(cenario_gravacao::CONTADOR_INICIAL));
        const QStringList documentos = documentosDaVenda([&](TPagamentoComposto& p) {
            p.addPagamentoEmDinheiro(Currency::deDouble(30), Currency::deDouble(30));
            for (qsizetype k = 0; k < caso.cartoes.size(); ++k) {
                auto c = cartao(40 + static_cast<int>(k), caso.cartoes[k]);
                p.cartao->valor += c->valor;
                p.cartao->cartoes.Add(std::move(c));
            }
        });
        ASSERT_FALSE(dados_.numeroRecibo.isEmpty());
        EXPECT_EQ(documentos, caso.esperado) << S(documentos.join(QStringLiteral(" | ")));
    }
}

// The receivable of the second card (under the customer, "01001") in three
// instalments, the last one left without its number by another program:
// the receipt lists the receivable's instalments in their order, the one
// without a number after the numbered ones, on every engine.
TEST_P(DocumentosDoReciboDaVenda, ParcelasDoRecebivelEmOrdemComUmaSemNumero) {
    conexao().executar(QStringLiteral("update Sequencial set nrPedidos = %1").arg(cenario_gravacao::CONTADOR_INICIAL));
    documentosDaVenda([&](TPagamentoComposto& p) {
        p.addPagamentoEmDinheiro(Currency::deDouble(30), Currency::deDouble(30));
        for (const QList<int>& parcelas : {QList<int>{20}, QList<int>{10, 5, 5}, QList<int>{20}}) {
            auto c = cartao(40 + static_cast<int>(p.cartao->cartoes.Count()), parcelas);
            p.cartao->valor += c->valor;
            p.cartao->cartoes.Add(std::move(c));
        }
    });
    ASSERT_FALSE(dados_.numeroRecibo.isEmpty());
    conexao().executar(QStringLiteral("update Parcela set nrParcelas = null where dsDocumento = '01001-3/3'"));
    QStringList recebivel;
    for (const TLinhaDocumentoRecibo& l :
         lerDocumentosDoRecibo(conexao(), dados_.numeroRecibo.toInt(), 5, dados_.numeroLancamento, QStringLiteral("F")))
        if (l.documento.startsWith(QLatin1String("01001-")) && l.documento.endsWith(QLatin1String("/3")))
            recebivel << l.documento + QLatin1Char(' ') + l.valor.formatar(2);
    EXPECT_EQ(recebivel, (QStringList{QStringLiteral("01001-1/3 10,00"), QStringLiteral("01001-2/3 5,00"),
                                      QStringLiteral("01001-3/3 5,00")}));
}

// The card that goes with the sale leaves a launch of status "B" under the
// sale's number and customer (the card company's receivable). Asked for by
// that launch, also as another program writes its status ('b', 'b '), the
// receipt lists what it lists for "B": not the sale's other receivables, and
// no receipt of the sale is taken for its own.
TEST_P(DocumentosDoReciboDaVenda, RecebivelComStatusDeOutroProgramaListaSoOSeu) {
    for (const char* status : {"B", "b", "b "}) {
        SCOPED_TRACE(std::string("'") + status + "'");
        for (const char* tabela : {"Caixa", "Parcela", "IteRecibo", "Recibo", "IteLcto", "Lancto"})
            conexao().executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        conexao().executar(QStringLiteral("update Sequencial set nrPedidos = %1").arg(cenario_gravacao::CONTADOR_INICIAL));
        documentosDaVenda([&](TPagamentoComposto& p) {
            p.addPagamentoEmDinheiro(Currency::deDouble(30), Currency::deDouble(30));
            for (const QList<int>& parcelas : {QList<int>{20}, QList<int>{20}, QList<int>{20}}) {
                auto c = cartao(40 + static_cast<int>(p.cartao->cartoes.Count()), parcelas);
                p.cartao->valor += c->valor;
                p.cartao->cartoes.Add(std::move(c));
            }
        });
        ASSERT_FALSE(dados_.numeroLancamento.isEmpty());
        for (const char* tabela : {"Lancto", "Parcela", "Caixa"}) {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("update %1 set dsStatus = :S where dsLancamento = :N and cdPessoa = 5 and "
                                    "dsStatus = 'B'").arg(QLatin1String(tabela)));
            q.param(QStringLiteral("S"), QString::fromLatin1(status));
            q.param(QStringLiteral("N"), dados_.numeroLancamento);
            q.execSQL();
        }
        // The status as read from the receivable's row (PostgreSQL keeps 'b '
        // as 'b').
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select dsStatus from Lancto where dsLancamento = :N and cdPessoa = 5 and ") +
                 statusSql(QStringLiteral("dsStatus"), {"B"}));
        q.param(QStringLiteral("N"), dados_.numeroLancamento);
        q.open();
        ASSERT_FALSE(q.eof());
        const QString lido = q.campo(0).asString();
        q.close();
        QStringList listados;
        for (const TLinhaDocumentoRecibo& l : lerDocumentosDoRecibo(conexao(), 0, 5, dados_.numeroLancamento, lido))
            listados << l.lancamento + QLatin1Char(' ') + l.documento + QLatin1Char(' ') + l.valor.formatar(2);
        // The receivable's own instalment, once.
        EXPECT_EQ(S(listados.join(QStringLiteral(" | "))), "001001 01001-1/1 20,00");
        EXPECT_EQ(reciboDaVenda(conexao(), 5, dados_.numeroLancamento, lido), 0);
    }
}

}  // namespace

INSTANCIAR_EM_CADA_BANCO(DocumentosDoReciboDaVenda);

} // namespace arquivo_DocumentosDoReciboDaVendaTest
