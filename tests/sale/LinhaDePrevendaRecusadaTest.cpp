// Pre-sale rows as another program may write them (a quantity of 0 or
// below, a negative price, no product or a product that is not registered,
// prices of four places with a tie in the last one), loaded into the real
// sale screen from the keyboard (F5, the number, Enter), on both engines:
// a row that cannot be sold as written refuses the whole pre-sale with a
// message naming the pre-sale and the row; nothing is loaded and the
// in-use mark is given back. A row that can be sold loads as written.

#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QTableWidget>
#include <QTemporaryDir>

#include <functional>
#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_LinhaDePrevendaRecusadaTest {

namespace linha_de_prevenda_recusada {

class LinhaDePrevendaRecusada : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        abrir(pasta.path(), [](TPrincipal& t) { t.isNFC = true; });
    }

    void TearDown() override {
        fechar();
        TesteEmModulo::TearDown();
    }

    // Pre-sale 123 of customer 2 (seller 4), in use mark 'N': the water (2)
    // twice at 2,50, then row 2 (product, quantity, price) as the other
    // program wrote it.
    void gravarPrevenda(const QVariant& produto, const QVariant& quantidade, const QVariant& preco, double valor) {
        executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dsFlag, dtEmissao, nrDesconto, "
                                "vlValor, vlTaxaEntrega, dsFormatacao, tipoPedido, dsImpresso, dsEmUso, Conferido, "
                                "nrObjeto) values (123, 4, 2, '', :d, 0, :valor, 0, '0', 'P', 'N', 'N', 1, 0)"),
                 {{"d", QDateTime(QDate::currentDate(), QTime(9, 0))}, {"valor", valor}});
        const auto item = [this](int k, const QVariant& p, const QVariant& q, const QVariant& v) {
            executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                    "vlDesconto, valorDesconto, descontoItem, dsSituacao) values (123, :k, :p, :q, "
                                    ":preco, :cheio, 0, 0, 'A')"),
                     {{"k", k}, {"p", p}, {"q", q}, {"preco", v}, {"cheio", v}});
        };
        item(1, 2, 2, 2.5);
        item(2, produto, quantidade, preco);
    }

    // The recipient already chosen: customer 2 in SP.
    void destinatario() {
        DadosDestinatario d;
        d.codigo = QStringLiteral("2");
        d.UF = QStringLiteral("SP");
        d.indFinal = 1;
        d.idDest = 1;
        d.indIEDest = QStringLiteral("9");
        d.tipoDestinatario = QStringLiteral("PFSEMIE");
        tela->dest = TDestinatario2G::NovoDestinatario(d);
    }

    QString emUso() {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select dsEmUso from Orcamento where nrOrcamento = 123"));
        q.open();
        return q.eof() ? QStringLiteral("?") : q.campo(QStringLiteral("dsEmUso")).asString().trimmed();
    }

    void digitarPrevenda() {
        focarCodigo();
        QTest::keyClick(tela->edtCodigoC, Qt::Key_F5);
        QApplication::processEvents();
        QTest::keyClicks(tela->edtPrevendaC, QStringLiteral("123"));
        QTest::keyClick(tela->edtPrevendaC, Qt::Key_Return);
        QApplication::processEvents();
    }

    QStringList linhasDaGrade() const {
        QStringList linhas;
        for (int l = 1; l < tela->sgProdutosC->rowCount(); ++l)
            if (!celula(l, 1).isEmpty())
                linhas << celula(l, 1) + QLatin1Char('|') + celula(l, 4) + QLatin1Char('|') + celula(l, 5);
        return linhas;
    }

    QTemporaryDir pasta;
};

struct CasoLinha {
    const char* nome;
    QVariant produto;
    QVariant quantidade;
    QVariant preco;
    double valor;               // the pre-sale's total as the other program wrote it
    QString mensagem;           // the last message ("" none)
    QStringList grade;          // code|quantity|price of the rows loaded ({} nothing)
};

TEST_P(LinhaDePrevendaRecusada, LinhaQueNaoSeVendeComoEscritaRecusaAPrevendaInteira) {
    const QString inicio = QStringLiteral("A pré-venda 000123 não pode ser carregada: a linha 2 ");
    const std::vector<CasoLinha> casos{
        {"quantidade zero", 3, 0.0, 24.9, 5.0,
         inicio + QStringLiteral("(produto 3) tem a quantidade 0. Corrija a pré-venda e carregue de novo."), {}},
        {"quantidade negativa", 3, -1.0, 24.9, -19.9,
         inicio + QStringLiteral("(produto 3) tem a quantidade -1. Corrija a pré-venda e carregue de novo."), {}},
        {"preço negativo", 3, 1.0, -24.9, -19.9,
         inicio + QStringLiteral("(produto 3) tem o preço -24,90. Corrija a pré-venda e carregue de novo."), {}},
        {"preço negativo de quatro casas com empate", 3, 1.0, -2.4995, 2.5,
         inicio + QStringLiteral("(produto 3) tem o preço -2,4995. Corrija a pré-venda e carregue de novo."), {}},
        {"produto nulo", QVariant(), 1.0, 24.9, 29.9,
         inicio + QStringLiteral("não tem produto. Corrija a pré-venda e carregue de novo."), {}},
        {"produto que não está cadastrado", 999, 1.0, 24.9, 29.9,
         inicio + QStringLiteral("(produto 999) tem um produto que não está cadastrado. Corrija a pré-venda e carregue "
                                 "de novo."),
         {}},
        // A price of four places loads: the grid shows it at two, the tie
        // away from zero.
        {"preço de quatro casas com empate", 3, 1.0, 2.4995, 7.5, QString(),
         {QStringLiteral("2|2,000|2,50"), QStringLiteral("3|1,000|2,50")}},
    };
    for (const CasoLinha& c : casos) {
        SCOPED_TRACE(c.nome);
        gravarPrevenda(c.produto, c.quantidade, c.preco, c.valor);
        destinatario();
        const auto antes = roteiro.mostradas().size();
        digitarPrevenda();
        const auto& mostradas = roteiro.mostradas();
        EXPECT_EQ(mostradas.size() > antes ? mostradas.back().texto : QString(), c.mensagem);
        EXPECT_EQ(linhasDaGrade(), c.grade);
        EXPECT_EQ(tela->listaDeItensNF ? tela->listaDeItensNF->Count() : 0, c.grade.size());
        EXPECT_EQ(tela->listaDePrevendas ? tela->listaDePrevendas->Count() : 0, c.grade.isEmpty() ? 0 : 1);
        EXPECT_EQ(emUso(), c.grade.isEmpty() ? QStringLiteral("N") : QStringLiteral("S"));
        tela->cancelarTela(1, false, false);
        respostas.clear();
        executar(QStringLiteral("delete from IteOrcamento where nrOrcamento = 123"));
        executar(QStringLiteral("delete from Orcamento where nrOrcamento = 123"));
    }
}

INSTANCIAR_EM_CADA_BANCO(LinhaDePrevendaRecusada);

} // namespace linha_de_prevenda_recusada

} // namespace arquivo_LinhaDePrevendaRecusadaTest
