// A paid sale whose till stopped right after its COMMIT, found stored by the
// next login, which runs its steps: the drawer its mark names as due is
// opened whether or not the order can be read back for its receipt (the
// drawer needs nothing of the order), and the operator's message says what
// happened to each.

#include <gtest/gtest.h>

#include "core/LogEventos.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/MarcaDaVenda.h"
#include "sale/store/VendaGravadaNoLogin.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/VendaDeCem.h"

#include <QTemporaryDir>

#include <optional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_GavetaComPedidoIlegivelTest {

namespace gaveta_com_pedido_ilegivel {

// The till's printer: the orders printed, the pulses given (or the failure
// of the port), the marks written again before a pulse.
class PassosContados : public IPassosVendaGravada {
public:
    bool imprimirPedido(const TPedidoReimpressao& pedido) override {
        pedidos << pedido.numero;
        return true;
    }
    bool abrirGaveta() override {
        if (!falhaDaGaveta.isEmpty()) throw Excecao(falhaDaGaveta);
        ++pulsos;
        return true;
    }
    void imprimirSenhaPainel(const QString&, const TPedidoReimpressao&) override {}
    bool liberarNaCatraca(const QList<int>&) override { return true; }
    QStringList pedidos;
    int pulsos = 0;
    QString falhaDaGaveta;
};

class GavetaComPedidoIlegivel : public TesteEmBanco {
protected:
    void preparar() {
        db::Conexao& c = conexao();
        c.executar(QStringLiteral("update Sequencial set nrPedidos = 123, nrNotaD1 = 41"));
        c.executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (5, 'CLIENTE', 'S')"));
        c.executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal) values (101, 'A', 10)"));
    }
    ui::RoteiroAtivo roteiro;
};

} // namespace gaveta_com_pedido_ilegivel

using namespace gaveta_com_pedido_ilegivel;

// The sale of 100,00 paid in cash with the drawer due (its mark says so),
// stored, the till stopped before any step. The login claims the steps: the
// order printed and the drawer opened once; with the order unreadable (the
// read of the customer's row fails) the receipt is told not printed and the
// drawer is still opened once, the mark first written as being pulsed; a
// drawer whose port fails is told not opened, with where to open it. Before,
// an unreadable order ended the steps there: no pulse and no word of the
// drawer, while the steps were claimed, so no later login opened it either.
// The sale's own till having claimed the steps and stopped before the pulse,
// the login opens the drawer due, also writing the mark as being pulsed
// first: before, it pulsed without writing it, and a stop of that login
// before the mark went had the next login pulse again (two openings).
TEST_P(GavetaComPedidoIlegivel, GavetaDevidaAbertaMesmoSemOPedido) {
    struct Caso {
        const char* nome;
        bool pedidoIlegivel;
        bool passosDoCaixa;   // the sale's own till claimed the steps and stopped before the pulse
        const char* falhaDaGaveta;
        int pulsos;
        const char* fim;
    };
    const char* const podeNaoTer = " O pedido pode não ter sido impresso: se preciso, reimprima-o em Outras opções "
                                   "(F9), \"Reimprimir Pedido...\".";
    const Caso casos[] = {
        {"pedido legível", false, false, "", 1, " O pedido foi impresso. A gaveta foi aberta."},
        {"pedido legível, impressora fora", false, false, "porta fechada", 0,
         " O pedido foi impresso. A gaveta não foi aberta (porta fechada): abra-a por F7 (Abrir gaveta do "
         "dinheiro)."},
        {"pedido ilegível", true, false, "", 1, " A gaveta foi aberta."},
        {"pedido ilegível, impressora fora", true, false, "porta fechada", 0,
         " A gaveta não foi aberta (porta fechada): abra-a por F7 (Abrir gaveta do dinheiro)."},
        {"passos do caixa da venda", false, true, "", 1, " A gaveta foi aberta."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (&caso != casos) banco_ = std::make_unique<BancoDeTeste>(GetParam());
        preparar();
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("EspelhoKEGravado.txt"));

        VendaDeCem venda(conexao());
        venda.dinheiro(100, 100);
        venda.v.abreGaveta = true;
        TGravacaoVenda g(conexao(), nullptr);
        g.antesDaConfirmacao = [&](const TLancamentoReservado&) {
            ASSERT_TRUE(g.marcaReservada());
            guardarMarcaVendaGravada(caminho, *g.marcaReservada());
        };
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v))
            << (roteiro.mostradas().empty() ? std::string() : roteiro.mostradas()[0].texto.toStdString());
        const std::optional<TMarcaVendaGravada> marca = lerArquivoMarcaVendaGravada(caminho);
        ASSERT_TRUE(marca);
        ASSERT_EQ(marca->gaveta, TMarcaVendaGravada::Gaveta::PorAbrir);

        if (caso.pedidoIlegivel) conexao().executar(QStringLiteral("alter table Cliente drop column dsPreVenda"));
        TRegistroDeEventos registro(conexao());
        if (caso.passosDoCaixa) { ASSERT_TRUE(TGravacaoVenda::registrarVendaGravada(conexao(), registro, *marca)); }
        PassosContados passos;
        passos.falhaDaGaveta = QString::fromUtf8(caso.falhaDaGaveta);
        // The mark's file as the login leaves it: written again before a pulse.
        TMarcaVendaGravada noDisco = *marca;
        QList<TMarcaVendaGravada::Gaveta> regravadas;
        const auto regravar = [&](const TMarcaVendaGravada& m) {
            regravadas << m.gaveta;
            noDisco = m;
        };
        const QString texto = concluirVendaAchadaGravada(conexao(), registro, *marca, passos, regravar);
        EXPECT_TRUE(texto.startsWith(QStringLiteral("O lançamento 000124 foi gravado."))) << texto.toStdString();
        EXPECT_TRUE(texto.endsWith(QString::fromUtf8(caso.fim))) << texto.toStdString();
        EXPECT_EQ(texto.contains(QStringLiteral(" O pedido não foi impresso (")), caso.pedidoIlegivel)
            << texto.toStdString();
        EXPECT_EQ(passos.pulsos, caso.pulsos);
        if (caso.passosDoCaixa) { EXPECT_TRUE(texto.contains(QString::fromUtf8(podeNaoTer))) << texto.toStdString(); }
        EXPECT_EQ(passos.pedidos, caso.pedidoIlegivel || caso.passosDoCaixa ? QStringList()
                                                                             : QStringList{QStringLiteral("000124")});
        EXPECT_EQ(regravadas, QList<TMarcaVendaGravada::Gaveta>{TMarcaVendaGravada::Gaveta::Pulsando});

        // A second login on the mark as this one left it (it stopped before
        // the mark went) opens nothing again.
        PassosContados outra;
        const QString segunda = concluirVendaAchadaGravada(conexao(), registro, noDisco, outra, regravar);
        EXPECT_EQ(outra.pulsos, 0) << segunda.toStdString();
    }
}

INSTANCIAR_EM_CADA_BANCO(GavetaComPedidoIlegivel);

} // namespace arquivo_GavetaComPedidoIlegivelTest
