/*
 * Stores one sale of 200,00 over and over, each time with a different change to its tenders, and
 * checks whether the store accepts or refuses it. Each case builds a fresh sale, applies its
 * change, takes a snapshot of the database and then calls the store. An accepted case needs only a
 * true result. A refused one must also leave the snapshot unchanged, no transaction open and
 * exactly one message shown. The database and the message script are shared by the cases of a run,
 * so rows stored by an earlier case are still there for the next.
 */
#include <gtest/gtest.h>

#include "core/NotaEletronica.h"
#include "payment/ClassesPagamento.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/CenarioGravacao.h"

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PagamentoQueNaoFechaTest {

// The store is the last guard of the sale's tenders: a payment that does not
// add up to the amount due (a tender taken off a payment screen that had
// confirmed it, a part whose rows disagree with it) is refused before any
// row is written, and the operator is told both figures.

namespace {

class PagamentoQueNaoFecha : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so without
        // this check the preparation would go on without a usable database.
        if (IsSkipped() || HasFatalFailure()) return;
        cenario_gravacao::prepararBase(conexao());
    }
    ui::RoteiroAtivo roteiro;
};

// A sale of 200,00 (one good): cheque 30,00, crediário 100,00 in two, card
// 50,00 and transfer 20,00, as the payment screen confirmed it.
struct VendaDeDuzentos : cenario_gravacao::VendaEmBranco {
    explicit VendaDeDuzentos(db::Conexao& c) : VendaEmBranco(c) {
        item(QStringLiteral("201"), 1, 200);
        pagamento.addPagamentoEmCheque(Currency::deDouble(30));
        // The instalments are added straight to the list, due in 30 and 60 days, so the crediário
        // total must be set by hand below to match 2 x 50,00.
        for (int k = 1; k <= 2; ++k) {
            auto p = std::make_unique<TParcela>();
            p->valor = Currency::deDouble(50);
            p->dataVencimento = QDate::currentDate().addDays(30 * k);
            pagamento.crediario->parcelas.Add(std::move(p));
        }
        pagamento.crediario->valor = Currency::deDouble(100);
        pagamento.crediario->codigoTipoCobranca = 4;
        auto c1 = std::make_unique<TCartao>();
        c1->codigo = 40;
        c1->tipoTransacao = QStringLiteral("10");
        c1->valor = Currency::deDouble(50);
        // The value is copied before the move, because c1 is null once the list owns the card.
        pagamento.cartao->valor = c1->valor;
        pagamento.cartao->cartoes.Add(std::move(c1));
        pagamento.addPagamentoEmTransferencia(Currency::deDouble(20), QString(), QStringLiteral("17"), QString());
    }
};

} // namespace

TEST_P(PagamentoQueNaoFecha, TendersQueNaoSomamOTotalNadaGravam) {
    struct Caso {
        const char* nome;
        std::function<void(VendaDeDuzentos&)> mudar;
        // Only the part after the fixed prefix, which the check on the shown text puts in front.
        QString motivo;   // empty: stored
    } casos[] = {
        {"o pagamento confirmado", [](VendaDeDuzentos&) {}, QString()},
        {"a transferência retirada depois de confirmado: 180,00 de 200,00",
         [](VendaDeDuzentos& v) { v.pagamento.transferencia = std::make_unique<TPagamentoEmTransferencia>(); },
         QStringLiteral("Os pagamentos somam R$ 180,00 e a venda é de R$ 200,00: nada foi gravado. "
                        "Confira os pagamentos.")},
        {"dinheiro além do total sem ser troco: 210,00 de 200,00",
         [](VendaDeDuzentos& v) { v.pagamento.addPagamentoEmDinheiro(Currency::deDouble(10), Currency::deDouble(10)); },
         QStringLiteral("Os pagamentos somam R$ 210,00 e a venda é de R$ 200,00: nada foi gravado. "
                        "Confira os pagamentos.")},
        {"troco dado em dinheiro não conta: 200,00 de 200,00",
         [](VendaDeDuzentos& v) {
             // The empty cheque takes away 30,00 and the cash counts for its first amount, 30,00,
             // not the 50,00 of the second: 30 + 100 + 50 + 20 = 200.
             v.pagamento.cheque = std::make_unique<TPagamentoEmCheque>();
             v.pagamento.addPagamentoEmDinheiro(Currency::deDouble(30), Currency::deDouble(50));
         },
         QString()},
        {"acréscimo pago: 210,00 devidos",
         [](VendaDeDuzentos& v) {
             // A negative discount raises the amount due: 200 - (-10) = 210, met by the original
             // 200,00 plus 10,00 in cash.
             v.pagamento.valorDesconto = Currency::deDouble(-10);
             v.pagamento.addPagamentoEmDinheiro(Currency::deDouble(10), Currency::deDouble(10));
         },
         QString()},
        {"uma forma negativa que a gravação pularia",
         [](VendaDeDuzentos& v) {
             // A plain sum would balance, 200 - 10 + 10 = 200, but the expected total is 210,00:
             // the negative tender must not offset the credit.
             v.pagamento.addPagamentoEmDinheiro(Currency::deDouble(-10), Currency());
             v.pagamento.addPagamentoEmCredito(Currency::deDouble(10));
         },
         QStringLiteral("Os pagamentos somam R$ 210,00 e a venda é de R$ 200,00: nada foi gravado. "
                        "Confira os pagamentos.")},
        {"parcela do crediário a menos que o crediário",
         [](VendaDeDuzentos& v) { v.pagamento.crediario->parcelas.Delete(1); },
         QStringLiteral("As parcelas do crediário somam R$ 50,00 e o crediário é de R$ 100,00: nada foi gravado. "
                        "Confira os pagamentos.")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        roteiro.roteiro().mostradas.clear();
        VendaDeDuzentos venda(conexao());
        caso.mudar(venda);
        // Taken after the change and just before the store, so the comparison covers the store
        // call alone.
        const QStringList antes = cenario_gravacao::instantaneo(conexao());
        TGravacaoVenda g(conexao(), nullptr);
        const bool gravou = g.salvarNotaFiscal_Fase2(venda.v);
        if (caso.motivo.isEmpty()) {
            EXPECT_TRUE(gravou) << (roteiro.mostradas().empty() ? std::string()
                                                                 : roteiro.mostradas()[0].texto.toStdString());
            continue;
        }
        EXPECT_FALSE(gravou);
        EXPECT_FALSE(conexao().emTransacao());
        EXPECT_EQ(cenario_gravacao::instantaneo(conexao()), antes);
        // Fatal, since the lines below index the first message; a failure here also ends the
        // remaining cases.
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(roteiro.mostradas()[0].texto,
                  QStringLiteral("Não foi possível salvar o lançamento. Motivo: ") + caso.motivo);
        EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Erro ao salvar este pedido."));
    }
}

INSTANCIAR_EM_CADA_BANCO(PagamentoQueNaoFecha);

} // namespace arquivo_PagamentoQueNaoFechaTest
