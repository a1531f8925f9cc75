// The till's two summaries (the partial closing and «Meios de pagamento»)
// in a day where other tills and the back office write too: each summary
// counts the rows of its till, shift and operator only, and a summary read
// while another till is storing a sale sees that sale whole or not at all.
// SQLite and PostgreSQL; the rows by the store and the cash operations
// themselves.

#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "payment/CaixaOperacoes.h"
#include "payment/ClassesPagamento.h"
#include "payment/FechamentoParcialCaixa.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "printing/MeiosPagamento.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDate>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ResumosComOutrosCaixasTest {

namespace resumos_com_outros_caixas {

const int OPERADOR = 17;   // the scenario's operator (cenario_gravacao)

struct ComprovantesDeCaixa : IImpressaoCaixa {
    void impressaoSuprimSangriaAbertura(const QString&, const QString&, const QString&, const QString&,
                                        Currency) override {}
};

class ResumosComOutrosCaixas : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario_gravacao::prepararBase(conexao());
        anterior_ = definirImpressaoCaixa(&comprovantes_);
    }
    void TearDown() override {
        definirImpressaoCaixa(anterior_);
        TesteEmBanco::TearDown();
    }

    static QDate hoje() { return QDate::currentDate(); }

    // A sale of 90,00 at `caixa`, shift 1, stored on `c`: `dinheiro` in cash,
    // the rest by one card.
    static QString vender(db::Conexao& c, int caixa, double dinheiro,
                          const std::function<void(const TLancamentoReservado&)>& antesDoCommit = {}) {
        cenario_gravacao::VendaEmBranco venda(c, caixa);
        venda.item(QStringLiteral("201"), 1, 90);
        venda.pagamento.valor = venda.totais._vTotalNF;
        venda.pagamento.addPagamentoEmDinheiro(Currency::deDouble(dinheiro), Currency::deDouble(dinheiro));
        if (dinheiro < 90) {
            auto cartao = std::make_unique<TCartao>();
            cartao->codigo = 40;
            cartao->valor = Currency::deDouble(90 - dinheiro);
            cartao->numeroParcelas = 1;
            cartao->tipoTransacao = QStringLiteral("10");
            auto parcela = std::make_unique<TParcela>();
            parcela->valor = cartao->valor;
            parcela->dataVencimento = hoje().addDays(30);
            cartao->parcelas.Add(std::move(parcela));
            venda.pagamento.cartao->valor = cartao->valor;
            venda.pagamento.cartao->cartoes.Add(std::move(cartao));
        }
        ui::RoteiroAtivo roteiro;
        TGravacaoVenda g(c, nullptr);
        g.antesDaConfirmacao = antesDoCommit;
        return g.salvarNotaFiscal_Fase2(venda.v) ? g.numeroDaNota : QString();
    }

    // An opening or a withdrawal in cash at `caixa`, shift 1, through the
    // till's own routine.
    QString operacaoDeCaixa(int caixa, int tipo, double valor) {
        TRegistroDeEventos registro(conexao());
        TCaixaOperacoes op(conexao(), registro);
        op.codigoOperador = QString::number(OPERADOR);
        op.dataServidor = hoje().toString(QStringLiteral("dd/MM/yyyy"));
        op.numeroDoCaixaECF = QStringLiteral("%1").arg(caixa, 2, 10, QLatin1Char('0'));
        op.vTurno = QStringLiteral("1");
        op.textoBarraDeStatus = QStringLiteral("JOANA | Cx. %1 | Turno 1 | N").arg(op.numeroDoCaixaECF);
        op.pastaDoCaixa = pastaDoCaixa_.path();
        ui::RoteiroAtivo roteiro;
        return op.salvarSupSangAberturaCaixa(tipo, Currency::deDouble(valor), QString(), QStringLiteral("BANCO"),
                                             SANGRIA_DINHEIRO);
    }

    // abertura|sangria|sales in cash|sales by card|drawer's cash, of the
    // closing of `caixa`, shift 1, of the operator.
    QString fechamento(int caixa) {
        TTurnoFechamento t;
        t.dataServidor = hoje().toString(QStringLiteral("dd/MM/yyyy"));
        t.turno = 1;
        t.caixa = caixa;
        t.operador = OPERADOR;
        const TSomasFechamento s = lerSomasFechamento(conexao(), t);
        return QStringList{s.abertura.formatar(2), s.sangriaDinheiro.formatar(2), s.vendaDinheiro.formatar(2),
                           s.vendaCartao.formatar(2), s.dinheiro().formatar(2)}
            .join(QLatin1Char('|'));
    }

    // cash|card|TOTAL of «Meios de pagamento» of the day, of till `caixa`
    // (0: every till), of the operator.
    QString meios(int caixa) {
        TFiltroMeiosPagamento f;
        f.inicio = f.fim = hoje();
        f.somenteEsteCaixa = caixa > 0;
        f.numeroDoCaixa = QStringLiteral("%1").arg(caixa, 2, 10, QLatin1Char('0'));
        f.somenteOperador = true;
        f.codigoOperador = QString::number(OPERADOR);
        const TFigurasMeiosPagamento v = lerMeiosPagamento(conexao(), f);
        if (v.vazio) return QStringLiteral("vazio");
        return QStringList{v.dinheiro.formatar(2), v.cartao.formatar(2), v.total().formatar(2)}.join(
            QLatin1Char('|'));
    }

    QTemporaryDir pastaDoCaixa_;
    ComprovantesDeCaixa comprovantes_;
    IImpressaoCaixa* anterior_ = nullptr;
};

// One operator, one day, shift 1 on two tills: till 1 sells 90,00 in cash
// and withdraws 5,00; till 2 opens with 100,00, sells 50,00 in cash and
// 40,00 by card and withdraws 15,00; the back office launches a sale of
// 70,00 in cash under the same operator with no till nor shift. Each till's
// closing tells its own drawer; «Meios de pagamento» of one till tells that
// till's sales, of every till the three sales.
TEST_P(ResumosComOutrosCaixas, CadaResumoContaSoOSeuCaixaETurno) {
    ASSERT_FALSE(vender(conexao(), 1, 90).isEmpty());
    ASSERT_FALSE(vender(conexao(), 2, 50).isEmpty());
    ASSERT_FALSE(operacaoDeCaixa(1, CAIXA_SANGRIA, 5).isEmpty());
    ASSERT_FALSE(operacaoDeCaixa(2, CAIXA_ABERTURA, 100).isEmpty());
    ASSERT_FALSE(operacaoDeCaixa(2, CAIXA_SANGRIA, 15).isEmpty());
    {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor) "
                                "values ('900001', 5, 'F', :d, 70)"));
        q.param(QStringLiteral("d"), hoje());
        q.execSQL();
        q.setSQL(QStringLiteral(
            "insert into Caixa (dsLancamento, cdPessoa, cdPessoa_1, dsStatus, dtData, vlValor, dsDeb_Cred, "
            "dsExtenso, dsCaixa, dsFlag) values ('900001', 5, :op, 'F', :d, 70, 'C', 'Dinheiro', "
            "'Venda de Produtos', 'F')"));
        q.param(QStringLiteral("op"), OPERADOR);
        q.param(QStringLiteral("d"), hoje());
        q.execSQL();
    }

    const struct {
        int caixa;
        const char* fechamento;   // abertura|sangria|cash|card|drawer's cash
        const char* meios;        // cash|card|TOTAL
    } casos[] = {
        {1, "0,00|5,00|90,00|0,00|85,00", "90,00|0,00|90,00"},
        {2, "100,00|15,00|50,00|40,00|135,00", "50,00|40,00|90,00"},
        {3, "0,00|0,00|0,00|0,00|0,00", "vazio"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caixa);
        EXPECT_EQ(fechamento(c.caixa).toStdString(), c.fechamento);
        EXPECT_EQ(meios(c.caixa).toStdString(), c.meios);
    }
    EXPECT_EQ(meios(0).toStdString(), "210,00|40,00|250,00");
}

// Till 2 stores a sale of 50,00 in cash and 40,00 by card on its own
// connection; right before its COMMIT this till reads both summaries, and
// again afterwards: before, nothing of that sale (not its cash row without
// its card row, nor the other way round); after, all of it. The read does not
// wait for the other till's transaction.
TEST_P(ResumosComOutrosCaixas, ResumoLidoDuranteAGravacaoDeOutroCaixaNaoVeMeiaVenda) {
    std::unique_ptr<db::Conexao> outroCaixa = banco().conexaoDeCaixa(5000, 2000);
    ASSERT_TRUE(outroCaixa);
    ASSERT_FALSE(vender(conexao(), 1, 90).isEmpty());
    QString fechamentoDurante, meiosDurante, todosDurante;
    ASSERT_FALSE(vender(*outroCaixa, 2, 50, [&](const TLancamentoReservado&) {
                     fechamentoDurante = fechamento(2);
                     meiosDurante = meios(2);
                     todosDurante = meios(0);
                 }).isEmpty());
    EXPECT_EQ(fechamentoDurante.toStdString(), "0,00|0,00|0,00|0,00|0,00");
    EXPECT_EQ(meiosDurante.toStdString(), "vazio");
    EXPECT_EQ(todosDurante.toStdString(), "90,00|0,00|90,00");
    EXPECT_EQ(fechamento(2).toStdString(), "0,00|0,00|50,00|40,00|50,00");
    EXPECT_EQ(meios(2).toStdString(), "50,00|40,00|90,00");
    EXPECT_EQ(meios(0).toStdString(), "140,00|40,00|180,00");
}

INSTANCIAR_EM_CADA_BANCO(ResumosComOutrosCaixas);

}  // namespace resumos_com_outros_caixas

} // namespace arquivo_ResumosComOutrosCaixasTest
