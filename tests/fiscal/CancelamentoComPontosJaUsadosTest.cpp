// The order gave the customer loyalty points, and another till has since
// spent them on a prize. The cancellation cannot take the prize back: it goes,
// the customer's balance stays at what it is (never below zero), the prize's
// use stays, and the operator is told that the order's points were already
// used, naming the prize and the sale that took it.

#include "core/DOMCliente.h"
#include "core/DOMFator.h"
#include "core/NEGUsoPontos.h"
#include "fiscal/CancelamentoPedido.h"
#include "platform/ui/Mensagem.h"
#include "tests/fiscal/PedidoDeTeste.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <gtest/gtest.h>

namespace arquivo_CancelamentoComPontosJaUsadosTest {

namespace {

using namespace pedido_de_teste;

class CancelamentoComPontosJaUsados : public TesteEmBanco {};

struct UsoNoOutroCaixa {
    const char* nome;
    QDate dia;          // the prize sale's business day (the order is of 10/12/2026)
    bool vendaCancelada; // the prize sale was itself cancelled
    bool avisado;       // the operator is told the points were used
};

TEST_P(CancelamentoComPontosJaUsados, OperadorAvisadoESaldoNaoFicaNegativo) {
    const UsoNoOutroCaixa casos[] = {
        {"prêmio depois do pedido, em outro caixa", QDate(2026, 12, 15), false, true},
        {"prêmio no dia seguinte ao pedido", QDate(2026, 12, 11), false, true},
        // The order's points were not yet counted on its own day, nor before.
        {"prêmio no mesmo dia do pedido", QDate(2026, 12, 10), false, false},
        {"prêmio antes do pedido", QDate(2026, 12, 5), false, false},
        // A cancelled prize sale gave its points back already.
        {"prêmio de venda cancelada", QDate(2026, 12, 15), true, false},
    };
    for (const UsoNoOutroCaixa& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TearDown();
        SetUp();
        prepararPedido(conexao());
        TCliente cliente;
        cliente.setCodigo(10);
        cliente.setDtFidelizacao(QDateTime(QDate(2026, 11, 1), QTime(8, 0)));
        auto fator = std::make_unique<TFator>();
        fator->setIdFator(1);
        fator->setVlFator(Currency::deDouble(1));
        fator->setDiasExpiracao(365);
        cliente.setFator(std::move(fator));
        const auto pontos = [&] {
            return TNEGUsoPontos::GetTotalPontosClienteFidelidade(conexao(), &cliente,
                                                                 QDateTime(QDate(2026, 12, 18), QTime(13, 0)));
        };

        // Another till: sale 000020 of the customer, a prize of 100 points
        // (the order's 100,00 in cash and credit gave them), nothing paid.
        auto caixa1 = banco().novaConexao(QStringLiteral("Caixa1"));
        exec(*caixa1, QStringLiteral("insert into Premio (idPremio, dsPremio, nrPontos) values (3, 'VALE CAFETEIRA', 100)"));
        exec(*caixa1,
             QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, dtDataHora, vlValor, "
                            "vlDesconto, vlAcrescimo, dsModelo, dsCancelado) values ('000020', 10, 'F', :E, :H, 0, 0, 0, "
                            "'65', :C)"),
             {{"E", QDateTime(caso.dia, QTime(0, 0))},
              {"H", QDateTime(caso.dia, QTime(10, 0))},
              {"C", caso.vendaCancelada ? QVariant(QStringLiteral("S")) : QVariant(QStringLiteral("N"))}});
        exec(*caixa1, QStringLiteral("insert into UsoPontos (idPremio, cdPessoa, dsLancamento, dsStatus, dtUso, "
                                     "cdPessoaLancto) values (3, 10, '000020', 'F', :U, 10)"),
             {{"U", QDateTime(caso.dia, QTime(10, 0))}});
        const int pontosAntes = pontos();
        const QStringList usos = linhas(conexao(), QStringLiteral("select idPremio, cdPessoa, dsLancamento from UsoPontos"));

        ui::RoteiroAtivo roteiro;
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
        TRegistroDeEventos registro(conexao());
        TCancelamentoPedido cancelamento(conexao(), &registro, TAmbienteCancelamento{5, false});
        TPedidoEncontrado p;
        ASSERT_TRUE(cancelamento.localizarLancamento(0, QStringLiteral("000012"), p));
        ASSERT_TRUE(cancelamento.cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
        ASSERT_FALSE(roteiro.mostradas().empty());
        const QString texto = roteiro.mostradas().back().texto;
        EXPECT_TRUE(texto.startsWith(QStringLiteral("Pedido cancelado com sucesso!"))) << texto.toStdString();
        const QString aviso = QStringLiteral(
                                  "Os pontos de fidelidade deste pedido já foram usados no prêmio VALE CAFETEIRA "
                                  "(lançamento 000020, em %1): o prêmio não volta com o cancelamento, e o saldo de "
                                  "pontos do cliente não fica negativo. Confira com o cliente.")
                                  .arg(caso.dia.toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(texto.contains(aviso), caso.avisado) << texto.toStdString();
        EXPECT_EQ(texto.contains(QStringLiteral("pontos de fidelidade")), caso.avisado) << texto.toStdString();

        // The order is cancelled; the prize's use and its sale stay as the
        // other till wrote them; the balance never goes below zero.
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select UPPER(COALESCE(dsCancelado, 'N')) from Lancto "
                                                   "where dsLancamento = '000012' and dsStatus = 'F'")),
                  QStringList{QStringLiteral("S")});
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select idPremio, cdPessoa, dsLancamento from UsoPontos")), usos);
        const int pontosDepois = pontos();
        EXPECT_GE(pontosDepois, 0);
        EXPECT_LE(pontosDepois, pontosAntes);
    }
}

INSTANCIAR_EM_CADA_BANCO(CancelamentoComPontosJaUsados);

} // namespace

} // namespace arquivo_CancelamentoComPontosJaUsadosTest
