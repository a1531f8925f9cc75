// One batch written by three tills at once, through the real store and the
// real cancellation: a cancelled sale gives its part back to the batch's free
// row while two other sales take from it. Each write moves the batch by its
// own part from what the row holds when the write gets it (never from what a
// till read before), so none is lost and none is refused.

#include "core/LogEventos.h"
#include "fiscal/CancelamentoPedido.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/SessoesEmBloqueio.h"
#include "tests/sale/CenarioGravacao.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_LoteEmDoisCaixasTest {

using cenario_gravacao::linhas;
using cenario_gravacao::VendaEmBranco;

namespace lote_em_dois_caixas {

// A cash sale of `quantidade` of product 201 from its batch LC; the
// customer's pre-sale `prevenda` when given (else the counter's number).
QString venderDoLote(db::Conexao& c, int caixa, int cliente, double quantidade, const QString& prevenda) {
    VendaEmBranco venda(c, caixa);
    venda.dest._CODIGO = QString::number(cliente);
    TItemNF* item = venda.item(QStringLiteral("201"), quantidade, 10);
    auto lote = TLoteValidade::Novo();
    lote->_nLote = QStringLiteral("LC");
    lote->_qLote = quantidade;
    lote->_dVal = QDateTime(QDate(2030, 1, 1), QTime(0, 0));
    item->adicionarLote(std::move(lote));
    venda.pagamento.valor = venda.totais._vTotalNF;
    venda.pagamento.addPagamentoEmDinheiro(venda.totais._vTotalNF, venda.totais._vTotalNF);
    TLista<TPrevenda> prevendas;
    if (!prevenda.isEmpty()) {
        auto p = TPrevenda::Novo();
        p->_numero = prevenda;
        p->_codigoCliente = cliente;
        prevendas.Add(std::move(p));
        venda.v.listaDePrevendas = &prevendas;
    }
    TGravacaoVenda g(c, nullptr);
    return g.salvarNotaFiscal_Fase2(venda.v) ? g.numeroDaNota : QString();
}

class LoteEmDoisCaixas : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario_gravacao::prepararBase(conexao());
        conexao().executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (6, 'OUTRO', 'N')"));
        conexao().executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdCliente, dsImpresso) values "
                                          "(3001, 6, 'N')"));
    }
    QString um(const QString& sql) { return linhas(conexao(), sql).value(0); }
    ui::RoteiroAtivo roteiro;
};

// Sale X took 4 of LC. Then at once: X cancelled on till 1, 3 sold from the
// counter on till 2, 2 sold of pre-sale 3001 on till 3 (on PostgreSQL each
// held at its first write of the batch or the product, the others queued on
// the rows). All three are stored, and the batch and the product end at
// what they held before X less 3 and 2.
TEST_P(LoteEmDoisCaixas, CancelamentoEDuasVendasNoMesmoLoteAoMesmoTempo) {
    const bool pg = GetParam() == db::Motor::PostgreSQL;
    const QString x = venderDoLote(conexao(), 1, 5, 4, {});
    ASSERT_EQ(x, QStringLiteral("001001"));
    const QString lotePorLinha = QStringLiteral("select CAST(nrQtd AS NUMERIC(18,3)) from IteLote where nrLote = 'LC' "
                                                "and cdProduto = 201 and dsLancamento = '' and cdPessoa = -1");
    const QString produto = QStringLiteral("select CAST(nrQtdReal AS NUMERIC(18,3)) from Produto where cdProduto = 201");
    const double inicial = cenario_gravacao::ESTOQUE_INICIAL;
    ASSERT_EQ(um(lotePorLinha).toDouble(), inicial - 4);

    // The cash sale's paid instalment is asked about: Yes.
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
    std::unique_ptr<EsperaNoGatilho> espera;
    if (pg)
        espera = std::make_unique<EsperaNoGatilho>(conexao(), QStringLiteral("espera_lote"),
                                                   QStringLiteral("BEFORE UPDATE ON IteLote FOR EACH ROW"), 4761);
    const QString stringConexao = banco().stringConexao();
    bool cancelou = false;
    QString erroCancelamento, vendaContador, erroContador, vendaPrevenda, erroPrevenda;
    std::atomic<int> terminados = 0;
    std::thread cancelar([&] {
        try {
            db::Conexao c(QStringLiteral("Cancelamento"));
            c.definirStringConexao(stringConexao);
            c.abrir();
            TRegistroDeEventos registro(c);
            TCancelamentoPedido cancelamento(c, &registro, TAmbienteCancelamento{5, false});
            TPedidoEncontrado pedido;
            if (cancelamento.localizarLancamento(0, x, pedido)) {
                cancelou =
                    cancelamento.cancelarLancamento(0, x, QStringLiteral("Cliente desistiu da compra"), pedido);
            }
        } catch (const std::exception& e) {
            erroCancelamento = mensagemDe(e);
        }
        ++terminados;
    });
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(conexao(), 1, [&] { return terminados.load() > 0; }), 1);
    }
    const auto vender = [&](const QString& nome, int caixa, int cliente, double quantidade, const QString& prevenda,
                            QString& numero, QString& erro) {
        return std::thread([&, nome, caixa, cliente, quantidade, prevenda] {
            try {
                db::Conexao c(nome);
                c.definirStringConexao(stringConexao);
                c.abrir();
                numero = venderDoLote(c, caixa, cliente, quantidade, prevenda);
            } catch (const std::exception& e) {
                erro = mensagemDe(e);
            }
            ++terminados;
        });
    };
    std::thread contador = vender(QStringLiteral("Contador"), 2, 5, 3, {}, vendaContador, erroContador);
    std::thread prevenda =
        vender(QStringLiteral("Prevenda"), 3, 6, 2, QStringLiteral("003001"), vendaPrevenda, erroPrevenda);
    if (pg) {
        EXPECT_GE(esperarSessoesEmBloqueio(conexao(), 3, [&] { return terminados.load() > 0; }), 3);
        espera->soltar();
    }
    cancelar.join();
    contador.join();
    prevenda.join();
    QStringList mostradas;
    for (const auto& m : roteiro.mostradas()) mostradas << m.texto;
    const std::string tudo = QString(erroCancelamento + QStringLiteral(" / ") + erroContador + QStringLiteral(" / ") +
                                     erroPrevenda + QStringLiteral(" / ") + mostradas.join(QStringLiteral(" | ")))
                                 .toStdString();
    EXPECT_TRUE(cancelou) << tudo;
    EXPECT_EQ(vendaContador, QStringLiteral("001002")) << tudo;
    EXPECT_EQ(vendaPrevenda, QStringLiteral("003001")) << tudo;
    EXPECT_EQ(um(lotePorLinha).toDouble(), inicial - 5) << tudo;
    EXPECT_EQ(um(produto).toDouble(), inicial - 5) << tudo;
    // Each stored sale records what it took from the batch; the cancelled one keeps its record.
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select dsLancamento, CAST(nrQtd AS NUMERIC(18,3)) from IteLctoLote "
                                               "where nrLote = 'LC' order by dsLancamento"))
                  .join(QLatin1Char(' '))
                  .remove(QStringLiteral(".000"))
                  .toStdString(),
              "001001|4 001002|3 003001|2");
}

INSTANCIAR_EM_CADA_BANCO(LoteEmDoisCaixas);

} // namespace lote_em_dois_caixas

} // namespace arquivo_LoteEmDoisCaixasTest
