// An order whose customer another program deleted (the tables keep no
// foreign keys): the reprint still finds it and prints its items, payments
// and note, the name left blank, on the 40-column copy and on the A4 report,
// on SQLite and on PostgreSQL.

#include <gtest/gtest.h>

#include "printing/ReimpressaoPedido.h"
#include "printing/RelPedidos.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/printing/PedidoReimpressaoDeTeste.h"

#include <QDate>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PedidoDePessoaRemovidaTest {

namespace {

const QDate HOJE_DA_COPIA(2026, 3, 9);

TEmpresaReimpressao empresaDaCopia() {
    TEmpresaReimpressao e;
    e.nome = QStringLiteral("MERCADO KELV");
    return e;
}

class PedidoDePessoaRemovida : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        inserirPedidosReimpressao(modulo());
        // Customer 2's register taken out by the back office; its orders stay.
        executar(QStringLiteral("delete from Pessoa where cdPessoa = 2"));
    }
};

TEST_P(PedidoDePessoaRemovida, BuscaAchaOPedidoComOCodigoDoLancamento) {
    for (const char* digitado : {"000123", "123"}) {
        SCOPED_TRACE(digitado);
        const TPedidoAchadoReimpressao p = buscarPedidoReimpressao(modulo().conexao(), QString::fromLatin1(digitado));
        ASSERT_TRUE(p.encontrado);
        EXPECT_EQ(p.cdPessoa, 2);
        EXPECT_EQ(p.valor, Currency::deDouble(90));
        EXPECT_EQ(p.desconto, Currency::deDouble(10));
        EXPECT_EQ(p.emissao, HOJE_DA_COPIA);
        EXPECT_TRUE(p.destinatario.isEmpty()) << p.destinatario.toStdString();
    }
    // The cancelled one stays out, as with the register in place.
    EXPECT_FALSE(buscarPedidoReimpressao(modulo().conexao(), QStringLiteral("000124")).encontrado);
}

TEST_P(PedidoDePessoaRemovida, CopiaDeQuarentaColunasTemAsLinhas) {
    // Asked with the customer (as the search hands it) and without one.
    for (const int cliente : {2, 0}) {
        SCOPED_TRACE(cliente);
        const TPedidoReimpressao p = lerPedidoReimpressao(modulo().conexao(), QStringLiteral("000123"), cliente);
        EXPECT_EQ(p.cdPessoa, 2);
        ASSERT_EQ(p.itens.size(), 2);
        EXPECT_EQ(p.itens.at(0).codigo, QStringLiteral("3"));
        EXPECT_EQ(p.itens.at(1).codigo, QStringLiteral("5"));
        EXPECT_TRUE(p.nomeCliente.isEmpty());
        EXPECT_EQ(p.nomeVendedor, QStringLiteral("JOAO VENDEDOR"));
        const QStringList l = linhasReimpressaoPedido(p, empresaDaCopia(), HOJE_DA_COPIA);
        for (const QString& linha : {QStringLiteral("2,00   25,00    22,50        45,00    "),
                                     QStringLiteral("1,00   45,00    45,00        45,00    "),
                                     QStringLiteral("SUB TOTAL ==>   95,00"), QStringLiteral("TOTAL ======>   90,00"),
                                     QStringLiteral("Pedido N.: 000123   09/03/2026 10:11:12")})
            EXPECT_TRUE(l.contains(linha)) << linha.toStdString() << "\n" << l.join(QLatin1Char('\n')).toStdString();
    }
}

// The window always hands the report the customer code the search found.
TEST_P(PedidoDePessoaRemovida, RelatorioA4TemOTituloEAObservacao) {
    TfrmRelPedidos r(modulo().conexao());
    ASSERT_TRUE(prepararRelatorioReimpressao(r, modulo().conexao(), QStringLiteral("000123"), 2, {}, HOJE_DA_COPIA));
    EXPECT_EQ(r.controle(QStringLiteral("QRLblTitulo")).texto, QStringLiteral("Pedido"));
    EXPECT_EQ(r.controle(QStringLiteral("QrlObservacao")).texto, QStringLiteral("ENTREGAR A TARDE"));
    EXPECT_EQ(r.controle(QStringLiteral("QrlDinheiro")).texto, QStringLiteral("40,00"));
    EXPECT_EQ(r.controle(QStringLiteral("QrlCliente")).texto, QStringLiteral("2 - "));
    EXPECT_EQ(r.QrMdRel.dados.linhas.size(), 2);
}

INSTANCIAR_EM_CADA_BANCO(PedidoDePessoaRemovida);

}  // namespace

}  // namespace arquivo_PedidoDePessoaRemovidaTest
