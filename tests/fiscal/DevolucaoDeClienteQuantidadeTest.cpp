// A customer return's lines against what the referenced documents sold: the
// document referenced and no other of its number, every line of the product
// already in the return, and a referenced sale cancelled after it was
// referenced. Both engines, through the item rules the NF-e tab runs.

#include "tests/sale/CenarioItem.h"

#include "fiscal/Referenciamento.h"
#include "fiscal/item/RegrasItem.h"
#include "platform/ui/Mensagem.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_DevolucaoDeClienteQuantidadeTest {

namespace {

const QString MAIOR = QStringLiteral("Quantidade digitada maior que a soma das quantidade(s) da(s) nota(s) "
                                     "referenciada(s). Deseja continuar mesmo assim?");
const QString NAO_CONSTA =
    QStringLiteral("Este produto não consta na(s) nota(s) referenciada(s). Deseja continuar mesmo assim?");

const QString CHAVE_NFE = QStringLiteral("35240312345678000195550010000001301000001301");
const QString CHAVE_NFCE = QStringLiteral("35240312345678000195650010000001301000001309");

// The NF-e tab with the nature «Entrada Devolução de Clientes», customer 3,
// and product 1 on the line.
class DevolucaoDeCliente : public TesteDeItem {
protected:
    void SetUp() override {
        TesteDeItem::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        executar(QStringLiteral("INSERT INTO TpLancto (cdTipo, dsModelo, dsStatus) VALUES (20, '55', 'C'), "
                                "(21, '65', 'C')"));
        c().nfe(2, 1);
        c().destinatario(QStringLiteral("SP"));
        c().opcoes.EdtCodigo = QStringLiteral("1");
        // Sold in fractions: the fractions of the cases pass that rule.
        c().produtoAtual = produtoDeTeste(1);
        c().produtoAtual.dsUnidade = QStringLiteral("KG");
        c().produtoAtual.unidadeNaoFraciona = false;
        c().ctx->produto = &c().produtoAtual;
    }

    // A stored document of customer 3 with `quantidade` of product 1.
    void documento(const QString& numero, const QString& status, int tipo, const QString& modelo,
                   const QString& chave, double quantidade) {
        executar(QStringLiteral("INSERT INTO Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dsModelo, dsSerie, "
                                "nrChvAcesso) VALUES (:n, 3, :s, :t, :m, '1', :k)"),
                 {{"n", numero}, {"s", status}, {"t", tipo}, {"m", modelo}, {"k", chave}});
        executar(QStringLiteral("INSERT INTO IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd) "
                                "VALUES (:n, 3, :s, 1, 1, :q)"),
                 {{"n", numero}, {"s", status}, {"q", quantidade}});
    }

    // The document referenced as the form's grid hands it to the sale.
    void referenciar(const QString& numero, const QString& modelo, const QString& chave) {
        QStringList linha(referencias::TotalColunas);
        linha[referencias::ColLancamento] = numero;
        linha[referencias::ColModelo] = modelo;
        linha[referencias::ColSerie] = QStringLiteral("1");
        linha[referencias::ColChave] = chave;
        garantirLista(c().venda.listaDeReferenciamento).Add(referencias::notaDaLinha(linha));
    }

    // A line of product 1 already in the return.
    void linhaNaNota(double quantidade) {
        auto i = TItemNF::Novo();
        i->_codigo = QStringLiteral("1");
        i->_quantidade = quantidade;
        garantirLista(c().venda.listaDeItensNF).Add(std::move(i));
    }

    // What the rules said of `quantidade` more of product 1: empty when the
    // line passed without a word.
    QString conferir(double quantidade) {
        ui::RoteiroAtivo roteiro;
        const bool aceito = TRegrasItem(*c().ctx).validarQuantidadePrecoItem(QStringLiteral("1"), QString(), QString(),
                                                                            quantidade, Currency::deBruto(100000));
        if (roteiro.mostradas().empty()) return aceito ? QString() : QStringLiteral("recusado sem mensagem");
        EXPECT_FALSE(aceito);
        return roteiro.mostradas().back().texto;
    }
};

// NF-e 130 (2 units) and NFC-e 130 (3 units) of the same customer: the return
// referencing the NF-e returns at most its 2, never the 5 of both numbers
// (the NFC-e is another sale). Referencing the NFC-e, its 3.
TEST_P(DevolucaoDeCliente, SoODocumentoReferenciadoDoNumero) {
    documento(QStringLiteral("130"), QStringLiteral("F"), 20, QStringLiteral("55"), CHAVE_NFE, 2);
    documento(QStringLiteral("130"), QStringLiteral("E"), 21, QStringLiteral("65"), CHAVE_NFCE, 3);
    const struct {
        const char* modelo;
        QString chave;
        double quantidade;
        QString dito;
    } casos[] = {
        {"55", CHAVE_NFE, 2, QString()},
        {"55", CHAVE_NFE, 3, MAIOR},
        {"55", CHAVE_NFE, 5, MAIOR},
        {"65", CHAVE_NFCE, 3, QString()},
        {"65", CHAVE_NFCE, 4, MAIOR},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << "modelo " << caso.modelo << ", " << caso.quantidade);
        c().venda.listaDeReferenciamento.reset();
        referenciar(QStringLiteral("130"), QString::fromLatin1(caso.modelo), caso.chave);
        EXPECT_EQ(conferir(caso.quantidade).toStdString(), caso.dito.toStdString());
    }
}

// The sale sold 2: a return of 2 already on one line leaves nothing for a
// second line of the same product (each line alone is within the 2).
TEST_P(DevolucaoDeCliente, ContaAsLinhasDoProdutoJaNaDevolucao) {
    documento(QStringLiteral("131"), QStringLiteral("F"), 20, QStringLiteral("55"), CHAVE_NFE, 2);
    referenciar(QStringLiteral("131"), QStringLiteral("55"), CHAVE_NFE);
    const struct {
        QList<double> naNota;
        double quantidade;
        QString dito;
    } casos[] = {
        {{}, 2, QString()},
        {{1.5}, 0.5, QString()},
        {{2}, 1, MAIOR},
        {{1, 1}, 0.001, MAIOR},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.naNota.size() << " linhas, " << caso.quantidade);
        c().venda.listaDeItensNF.reset();
        for (double q : caso.naNota) linhaNaNota(q);
        EXPECT_EQ(conferir(caso.quantidade).toStdString(), caso.dito.toStdString());
    }
}

// The referenced sale cancelled after the form found it (another till,
// another program's 's '): the operator is told that sale is cancelled, not
// that the product is not in it; a live one of the same number still counts.
TEST_P(DevolucaoDeCliente, VendaReferenciadaCanceladaDepoisDita) {
    documento(QStringLiteral("132"), QStringLiteral("F"), 20, QStringLiteral("55"), CHAVE_NFE, 2);
    referenciar(QStringLiteral("132"), QStringLiteral("55"), CHAVE_NFE);
    EXPECT_EQ(conferir(1).toStdString(), std::string());
    const QString cancelada =
        QStringLiteral("A nota referenciada 132 (modelo 55) foi cancelada depois de referenciada: retire-a do "
                       "referenciamento; nada do item foi lançado.");
    for (const char* marca : {"S", "s"}) {
        SCOPED_TRACE(marca);
        executar(QStringLiteral("UPDATE Lancto SET dsCancelado = :c WHERE dsLancamento = '132'"),
                 {{"c", QString::fromLatin1(marca)}});
        EXPECT_EQ(conferir(1).toStdString(), cancelada.toStdString());
    }
    // Not cancelled ('N' of another program): counted as before.
    executar(QStringLiteral("UPDATE Lancto SET dsCancelado = 'N' WHERE dsLancamento = '132'"));
    EXPECT_EQ(conferir(2).toStdString(), std::string());
    EXPECT_EQ(conferir(3).toStdString(), MAIOR.toStdString());
    // A product the live sale did not sell: as before.
    c().opcoes.EdtCodigo = QStringLiteral("2");
    c().produtoAtual = produtoDeTeste(2);
    ui::RoteiroAtivo roteiro;
    EXPECT_FALSE(TRegrasItem(*c().ctx).validarQuantidadePrecoItem(QStringLiteral("2"), QString(), QString(), 1,
                                                                  Currency::deBruto(100000)));
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_EQ(roteiro.mostradas().back().texto.toStdString(), NAO_CONSTA.toStdString());
}

INSTANCIAR_EM_CADA_BANCO(DevolucaoDeCliente);

} // namespace

} // namespace arquivo_DevolucaoDeClienteQuantidadeTest
