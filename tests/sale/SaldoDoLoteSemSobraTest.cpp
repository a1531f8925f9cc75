// The batch's free row moved by stored sales and returns (an entry CFOP)
// holds the decimal balance the moves add up to: an emptied batch reads 0,
// not a binary remainder of the subtractions (0,4 − 0,1 − 0,3 left
// 0,0000000000000000555…, still listed "with balance"), and a batch that
// holds 0,2 covers a line of 0,2 (0,3 − 0,1 read 0,19999…, and the operator
// was told the line was more than the batch has). Both engines.

#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/items/LoteValidade.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "tests/sale/CenarioGravacao.h"

#include <QDate>
#include <QStringList>

#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_SaldoDoLoteSemSobraTest {

namespace {

struct Movimento {
    double quantidade;
    bool devolucao;   // an entry CFOP: the batch gets the quantity back
};

struct CasoSaldo {
    const char* nome;
    double inicial;
    std::vector<Movimento> movimentos;
    double saldoFinal;
};

// The balance as the column holds it, every digit of the double.
QString comoGuardado(double v) { return QString::number(v, 'g', 17); }

class SaldoDoLoteSemSobra : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        conexao().executar(QStringLiteral("update Sequencial set nrPedidos = 100"));
        conexao().executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (5, 'CLIENTE', 'S')"));
    }

    void produtoComLote(int codigo, double inicial) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal, dsOcultarLote) "
                                "values (:C, 'QUEIJO', 10, 0)"));
        q.param(QStringLiteral("C"), codigo);
        q.execSQL();
        q.setSQL(QStringLiteral("insert into IteLote (cdProduto, nrLote, nrQtd, dsLancamento, cdPessoa, validade) "
                                "values (:C, 'L1', :Q, '', -1, :V)"));
        q.param(QStringLiteral("C"), codigo);
        q.param(QStringLiteral("Q"), inicial);
        q.param(QStringLiteral("V"), QDateTime(QDate(2030, 6, 1), QTime(0, 0)));
        q.execSQL();
    }

    double saldo(int codigo) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("select nrQtd from IteLote where cdProduto = :C and nrLote = 'L1'"));
        q.param(QStringLiteral("C"), codigo);
        q.open();
        return q.campo(0).asFloat();
    }

    // One stored sale (or return) of the batch's product, paid in cash.
    void gravar(int codigo, const Movimento& m) {
        cenario_gravacao::VendaEmBranco venda(conexao());
        TItemNF* item = venda.item(QString::number(codigo), m.quantidade, 10);
        if (m.devolucao) item->_CFOP = QStringLiteral("1202");
        auto lote = TLoteValidade::Novo();
        lote->_nLote = QStringLiteral("L1");
        lote->_qLote = m.quantidade;
        item->adicionarLote(std::move(lote));
        venda.pagamento.addPagamentoEmDinheiro(venda.totais._vTotalNF, venda.totais._vTotalNF);
        TGravacaoVenda g(conexao(), nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v))
            << (roteiro.mostradas().empty() ? std::string() : roteiro.mostradas()[0].texto.toStdString());
    }

    ui::RoteiroAtivo roteiro;
};

TEST_P(SaldoDoLoteSemSobra, MovimentosDeixamOSaldoDecimal) {
    const std::vector<CasoSaldo> casos = {
        {"vendas que esvaziam o lote, sobra abaixo de zero", 0.3, {{0.1, false}, {0.2, false}}, 0},
        {"vendas que esvaziam o lote, sobra acima de zero", 0.4, {{0.1, false}, {0.3, false}}, 0},
        {"devolução e depois a venda de tudo", 0.1, {{0.2, true}, {0.3, false}}, 0},
        {"devolução que soma abaixo do decimal, venda do resto", 0.1, {{0.7, true}, {0.8, false}}, 0},
        {"quatro casas", 1, {{0.1235, false}, {0.2765, false}, {0.0005, true}}, 0.6005},
    };
    int codigo = 300;
    for (const CasoSaldo& c : casos) {
        SCOPED_TRACE(c.nome);
        ++codigo;
        produtoComLote(codigo, c.inicial);
        double esperado = c.inicial;
        for (std::size_t k = 0; k < c.movimentos.size(); ++k) {
            const Movimento& m = c.movimentos[k];
            if (k + 1 == c.movimentos.size() && !m.devolucao) {
                // The batch typed for the last line, which it holds exactly:
                // attached without telling the operator it falls short.
                auto item = TItemNF::Novo();
                item->_codigo = QString::number(codigo);
                item->_descricao = QStringLiteral("QUEIJO");
                item->_quantidade = m.quantidade;
                item->_isProduto = true;
                roteiro.roteiro().mostradas.clear();
                lotes::adicionarLoteInformado(conexao(), item.get(), QStringLiteral("L1"));
                EXPECT_EQ(item->_listaDeLoteValidade.Count(), 1);
                EXPECT_TRUE(roteiro.mostradas().empty())
                    << "saldo " << comoGuardado(saldo(codigo)).toStdString() << ": "
                    << roteiro.mostradas()[0].texto.toStdString();
            }
            gravar(codigo, m);
            if (HasFatalFailure()) return;
            esperado = QString::number(esperado + (m.devolucao ? m.quantidade : -m.quantidade), 'f', 6).toDouble();
            EXPECT_EQ(comoGuardado(saldo(codigo)), comoGuardado(esperado)) << "depois do movimento " << k + 1;
        }
        EXPECT_EQ(comoGuardado(saldo(codigo)), comoGuardado(c.saldoFinal));
        // An emptied batch is no longer offered for a sale note.
        TContextoLote nota;
        nota.isNFC = false;
        nota.natureza = QStringLiteral("Nota de Venda");
        const auto comSaldo = lotes::lotesDoProduto(conexao(), QString::number(codigo), nota);
        EXPECT_EQ(comSaldo.size(), c.saldoFinal > 0 ? 1u : 0u);
    }
}

INSTANCIAR_EM_CADA_BANCO(SaldoDoLoteSemSobra);

} // namespace

} // namespace arquivo_SaldoDoLoteSemSobraTest
