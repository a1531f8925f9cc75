// Two tills and one order number: till 2 found order 000012; meanwhile till
// 1 cancelled it reusing its pre-sale, and the pre-sale was sold again under
// the same number (a sale keeps its pre-sale's number). Till 2's confirmation
// must not cancel the new sale with the figures of the one it found.

#include "core/DOMCliente.h"
#include "core/DOMFator.h"
#include "core/NEGUsoPontos.h"
#include "fiscal/CancelamentoPedido.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fiscal/PedidoDeTeste.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CancelamentoDoPedidoVendidoDeNovoTest {

namespace {

using namespace pedido_de_teste;

struct NovaVenda {
    const char* nome;
    // The new sale's lines: product, quantity, CFOP, stock mark, batch.
    const char* itens;
    double valor;
};

class CancelamentoDoPedidoVendidoDeNovo : public TesteEmBanco {};

TEST_P(CancelamentoDoPedidoVendidoDeNovo, OutroCaixaNaoCancelaAVendaNovaComAsFigurasDaAntiga) {
    const NovaVenda casos[] = {
        // Another sale of the edited pre-sale: one pen.
        {"outros itens", "(1, 501, 1, '5102', 1, null)", 30},
        // The pre-sale sold again as it was: the same lines and value,
        // another moment.
        {"os mesmos itens",
         "(1, 501, 2, '5102', 1, 'L1'), (2, 501, 1.5, '5102', 1, 'L1'), (3, 502, 1, '5933', 0, null)", 100},
    };
    for (const NovaVenda& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TearDown();
        SetUp();
        prepararPedido(conexao());
        exec(conexao(), QStringLiteral("update Lancto set dtDataHora = :D where dsLancamento = '000012' and dsStatus = 'F'"),
             {{"D", EMISSAO}});
        auto caixa1 = banco().novaConexao(QStringLiteral("Caixa1"));
        TRegistroDeEventos registro1(*caixa1), registro2(conexao());

        // Till 2 finds the order.
        TCancelamentoPedido doCaixa2(conexao(), &registro2, TAmbienteCancelamento{5, false});
        TPedidoEncontrado achado;
        {
            ui::RoteiroAtivo roteiro;
            ASSERT_TRUE(doCaixa2.localizarLancamento(0, QStringLiteral("000012"), achado));
        }
        // Till 1 cancels it, reusing its pre-sale.
        {
            ui::RoteiroAtivo roteiro;
            roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
            TCancelamentoPedido doCaixa1(*caixa1, &registro1, TAmbienteCancelamento{6, false});
            TPedidoEncontrado p;
            ASSERT_TRUE(doCaixa1.localizarLancamento(0, QStringLiteral("000012"), p));
            ASSERT_TRUE(doCaixa1.cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
        }
        // The pre-sale sold again, under its number, a minute later.
        exec(*caixa1,
             QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, dtDataHora, vlValor, "
                            "vlDesconto, vlAcrescimo, dsModelo) values ('000012', 10, 'F', :E, :H, :V, 0, 0, '65')"),
             {{"E", EMISSAO}, {"H", EMISSAO.addSecs(60)}, {"V", caso.valor}});
        exec(*caixa1, QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                     "dsCFOP, fl_Estoque, nrLote) values ") +
                          QString::fromLatin1(caso.itens).replace(QStringLiteral("(1, "),
                                                                   QStringLiteral("('000012', 10, 'F', 1, "))
                              .replace(QStringLiteral("(2, "), QStringLiteral("('000012', 10, 'F', 2, "))
                              .replace(QStringLiteral("(3, "), QStringLiteral("('000012', 10, 'F', 3, ")));
        exec(*caixa1, QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, dsExtenso, vlValor, dtData, "
                                     "dsCaixa) values ('000012', 10, 'F', 'Dinheiro', :V, :D, 'Venda de Produtos')"),
             {{"V", caso.valor}, {"D", EMISSAO}});
        exec(*caixa1, QStringLiteral("update Orcamento set dsImpresso = 'S', dsEmUso = 'S', dsLancamento_1 = '000012' "
                                     "where nrOrcamento = 77"));
        const auto antes = estado(conexao());

        // Till 2 confirms what it found.
        ui::RoteiroAtivo roteiro;
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
        EXPECT_FALSE(doCaixa2.cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, achado));
        ASSERT_FALSE(roteiro.mostradas().empty());
        EXPECT_EQ(roteiro.mostradas().back().texto, TCancelamentoPedido::mensagemPedidoMudou(QStringLiteral("000012")));
        // The new sale stands: not cancelled, its stock and rows as they were.
        EXPECT_EQ(estado(conexao()), antes);

        // Searched again, the new sale is the one found, and it cancels.
        ui::RoteiroAtivo deNovo;
        deNovo.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
        TPedidoEncontrado novo;
        if (!doCaixa2.localizarLancamento(0, QStringLiteral("000012"), novo)) {
            ADD_FAILURE() << "the new sale was not found to cancel";
            continue;
        }
        EXPECT_EQ(novo.valor, Currency::deTexto(QString::number(caso.valor)).value());
        EXPECT_TRUE(doCaixa2.cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, novo));
        EXPECT_EQ(linhas(conexao(), QStringLiteral("select UPPER(COALESCE(dsCancelado, 'N')) from Lancto "
                                                   "where dsLancamento = '000012' and dsStatus = 'F'")),
                  QStringList{QStringLiteral("S")});
    }
}

// The order spent the customer's points on a prize; cancelled reusing its
// pre-sale, the points come back, and they stay back when the pre-sale is
// sold again (without a prize) under the same number: the new sale only
// adds its own.
TEST_P(CancelamentoDoPedidoVendidoDeNovo, PontosDoPremioNaoSeGastamDeNovoNaVendaNovaDoMesmoNumero) {
    prepararPedido(conexao());
    const QDate hoje = QDate::currentDate();
    TCliente cliente;
    cliente.setCodigo(10);
    cliente.setDtFidelizacao(QDateTime(hoje.addDays(-20), QTime(8, 0)));
    auto fator = std::make_unique<TFator>();
    fator->setIdFator(1);
    fator->setVlFator(Currency::deDouble(0.1));
    fator->setDiasExpiracao(90);
    cliente.setFator(std::move(fator));
    const auto pontos = [&] {
        return TNEGUsoPontos::GetTotalPontosClienteFidelidade(conexao(), &cliente, QDateTime::currentDateTime());
    };
    // 2 500,00 bought five days ago (250 points); order 000012 three days
    // ago paid a 150-point prize with them.
    exec(conexao(), QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtDataHora, dtEmissao, "
                                   "vlValor, vlDesconto, vlAcrescimo) values ('H0', 10, 'F', 1, :H, :E, 2500, 0, 0)"),
         {{"H", QDateTime(hoje.addDays(-5), QTime(9, 0))}, {"E", QDateTime(hoje.addDays(-5), QTime(0, 0))}});
    exec(conexao(), QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, vlValor, dsExtenso, dsCaixa) "
                                   "values ('H0', 10, 'F', 2500, 'Dinheiro', 'Venda de Produtos')"));
    exec(conexao(), QStringLiteral("update Lancto set dtDataHora = :H, dtEmissao = :E where dsLancamento = '000012' "
                                   "and dsStatus = 'F'"),
         {{"H", QDateTime(hoje.addDays(-3), QTime(10, 0))}, {"E", QDateTime(hoje.addDays(-3), QTime(0, 0))}});
    exec(conexao(), QStringLiteral("insert into Premio (idPremio, dsPremio, nrPontos) values (3, 'VALE', 150)"));
    exec(conexao(), QStringLiteral("insert into UsoPontos (idPremio, cdPessoa, dsLancamento, dsStatus, dtUso, "
                                   "cdPessoaLancto) values (3, 10, '000012', 'F', :U, 10)"),
         {{"U", QDateTime(hoje.addDays(-3), QTime(10, 0))}});

    {
        ui::RoteiroAtivo roteiro;
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
        TRegistroDeEventos registro(conexao());
        TCancelamentoPedido cancelamento(conexao(), &registro, TAmbienteCancelamento{5, false});
        TPedidoEncontrado p;
        ASSERT_TRUE(cancelamento.localizarLancamento(0, QStringLiteral("000012"), p));
        ASSERT_TRUE(cancelamento.cancelarLancamento(0, QStringLiteral("000012"), JUSTIFICATIVA, p));
    }
    // The points of every purchase since the enrolment: 2 500,00 and order
    // 000013's 50,00.
    ASSERT_EQ(pontos(), 255);

    // The pre-sale sold again yesterday, 100,00 in cash, no prize.
    exec(conexao(), QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtDataHora, dtEmissao, "
                                   "vlValor, vlDesconto, vlAcrescimo) values ('000012', 10, 'F', 1, :H, :E, 100, 0, 0)"),
         {{"H", QDateTime(hoje.addDays(-1), QTime(11, 0))}, {"E", QDateTime(hoje.addDays(-1), QTime(0, 0))}});
    exec(conexao(), QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, vlValor, dsExtenso, dsCaixa) "
                                   "values ('000012', 10, 'F', 100, 'Dinheiro', 'Venda de Produtos')"));
    EXPECT_EQ(pontos(), 265);
}

INSTANCIAR_EM_CADA_BANCO(CancelamentoDoPedidoVendidoDeNovo);

} // namespace

} // namespace arquivo_CancelamentoDoPedidoVendidoDeNovoTest
