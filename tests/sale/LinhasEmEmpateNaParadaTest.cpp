// Item lines whose value falls on a half cent (x,xx5): quantities of three
// places and prices of two, three and four places, a line cancelled with F3,
// then the till stops before the payment. The restored sale must show the
// same lines and totals to the last place, and the stored rows must carry
// the quantities and prices the screen sold. On each engine, the real screen
// driven by keys.

#include "core/Permissoes.h"
#include "platform/db/Query.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "sale/store/EspelhoVenda.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace arquivo_LinhasEmEmpateNaParadaTest {

namespace {

class NumerosDasVendas : public IImpressaoPedidoVenda {
public:
    void imprimirPedido(TPrincipal& principal) override { numeros << principal.numeroDaNota; }
    QStringList numeros;
};

class LinhasEmEmpateNaParada : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        anterior = definirImpressaoPedidoVenda(&impressao);
        abrirCaixa();
    }

    void TearDown() override {
        fechar();
        definirImpressaoPedidoVenda(anterior);
        TesteEmModulo::TearDown();
    }

    void abrirCaixa() {
        abrir(pasta.path(), [](TPrincipal& t) {
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
            t.isNFC = true;
        });
        tela->vCasasPreco = casasDoPreco;
        permitir({permissao::CANCELAR_VENDA_OU_ITEM});
    }

    void vender(const QString& codigo, const QString& quantidade) {
        tela->edtQtdC->setText(quantidade);
        if (tela->dest) {
            CenarioTela::ler(codigo);
            return;
        }
        // The first item asks for the recipient: none typed, the final consumer.
        Vigia v = identificarPorCpf(QString());
        CenarioTela::ler(codigo);
        ASSERT_TRUE(v.rodou()) << "a identificação do destinatário não abriu";
    }

    // Code, quantity, unit price and the line's value (the grid's column 6)
    // of every row of the grid, cancelled ones included.
    QStringList linhas() const {
        QStringList r;
        const QStringList g = grade();
        for (const QString& l : g)
            if (!l.startsWith(QLatin1Char('|'))) r << l;
        return r;
    }

    QStringList linhasDoBanco(const QString& sql, const char* tipos) {
        db::Query q(modulo().conexao());
        q.setSQL(sql);
        q.open();
        QStringList r;
        for (; !q.eof(); q.next()) {
            QStringList colunas;
            for (int i = 0; tipos[i]; ++i) {
                const db::Campo campo = q.campo(i);
                if (campo.isNull())
                    colunas << QStringLiteral("null");
                else if (tipos[i] == 'm')
                    colunas << campo.asCurrency().formatar(4);
                else if (tipos[i] == 'q')
                    colunas << QString::number(campo.asFloat(), 'f', 3);
                else
                    colunas << campo.asString().trimmed();
            }
            r << colunas.join(QLatin1Char('|'));
        }
        return r;
    }

    int casasDoPreco = 2;
    QTemporaryDir pasta;
    NumerosDasVendas impressao;
    IImpressaoPedidoVenda* anterior = nullptr;
};

} // namespace

// Six lines sold by weight on ties (a price of 2,345 or 0,0125, a quantity
// of 1,005 or 2,675 whose doubles lie below the half cent), line 3
// cancelled with F3, the till stopped before the payment: at two and at
// four places of price, the restored screen shows the same lines and totals,
// and the sale is stored with the quantities and prices sold. A quantity
// with a sign is refused with its message and adds nothing.
TEST_P(LinhasEmEmpateNaParada, LinhasNoMeioCentavoVoltamEGravamComoVendidas) {
    struct Caso {
        int casas;
        const char* arroz;          // line 2's price as shown and stored
        qint64 produtos;            // products total, in ten-thousandths
        const char* subtotal;
    };
    const Caso casos[] = {
        {2, "2,3500", 49600, "R$ 4,96"},
        {4, "2,3450", 49500, "R$ 4,95"},
    };
    executar(QStringLiteral("update Produto set vlPreco = 0.05, vlPrecoNovo = 0.05, dsUnidade = 'KG' where cdProduto = 2"));
    executar(QStringLiteral("update Produto set vlPreco = 2.345, vlPrecoNovo = 2.345, dsUnidade = 'KG' where cdProduto = 3"));
    executar(QStringLiteral("update Produto set vlPreco = 0.0125, vlPrecoNovo = 0.0125, dsUnidade = 'KG' where cdProduto = 5"));
    executar(QStringLiteral("update Produto set vlPreco = 1, vlPrecoNovo = 1, dsUnidade = 'KG' where cdProduto = 1"));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.casas);
        casasDoPreco = caso.casas;
        fechar();
        abrirCaixa();
        ASSERT_NO_FATAL_FAILURE(vender(QStringLiteral("2"), QStringLiteral("1,5")));     // 0,075 -> 0,08
        ASSERT_NO_FATAL_FAILURE(vender(QStringLiteral("3"), QStringLiteral("0,5")));     // 1,1725 or 1,175
        ASSERT_NO_FATAL_FAILURE(vender(QStringLiteral("5"), QStringLiteral("2")));       // cancelled below
        ASSERT_NO_FATAL_FAILURE(vender(QStringLiteral("1"), QStringLiteral("1,005")));   // 1,005 -> 1,01
        ASSERT_NO_FATAL_FAILURE(vender(QStringLiteral("2"), QStringLiteral("0,125")));   // 0,00625 -> 0,01
        ASSERT_NO_FATAL_FAILURE(vender(QStringLiteral("1"), QStringLiteral("2,675")));   // 2,675 -> 2,68
        roteiro.roteiro().mostradas.clear();
        ASSERT_NO_FATAL_FAILURE(vender(QStringLiteral("3"), QStringLiteral("-0,5")));
        EXPECT_EQ(textosMostrados(), QStringList{QString::fromUtf8("A quantidade e ou preço digitado não é (são) válido (s)!")});
        respostas << QStringLiteral("3");
        tecla(Qt::Key_F3);
        ASSERT_TRUE(tela->totaisNF);
        const QStringList antes = linhas();
        ASSERT_EQ(antes.size(), 6) << antes.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(antes[2].endsWith(QStringLiteral("Cancelado"))) << antes[2].toStdString();
        EXPECT_EQ(antes[3], QStringLiteral("004|1|REFRIGERANTE COLA 2L|KG|1,005|") +
                                (caso.casas == 2 ? QStringLiteral("1,00") : QStringLiteral("1,0000")) +
                                QStringLiteral("|1,01|"));
        EXPECT_TRUE(antes[5].endsWith(QStringLiteral("|2,675|") +
                                      (caso.casas == 2 ? QStringLiteral("1,00") : QStringLiteral("1,0000")) +
                                      QStringLiteral("|2,68|")))
            << antes[5].toStdString();
        EXPECT_EQ(tela->totaisNF->_vTotalProdutos, Currency::deBruto(caso.produtos));
        EXPECT_EQ(tela->edtSubTotalC->text(), QString::fromLatin1(caso.subtotal));
        const Currency totalAntes = tela->totaisNF->_vTotalNF;

        ASSERT_TRUE(existe(nomeEspelhoItens()));
        ASSERT_TRUE(existe(nomeEspelhoDestinatario()));
        fechar();   // the till stops: the mirror stays
        abrirCaixa();
        roteiro.roteiro().mostradas.clear();
        tela->restaurarVendaPendente();
        ASSERT_TRUE(tela->totaisNF) << textosMostrados().join(QLatin1Char('\n')).toStdString();
        // The cancelled line is not in the mirror: the grid numbers again.
        QStringList esperadas;
        for (const QString& l : antes)
            if (!l.endsWith(QStringLiteral("Cancelado"))) esperadas << l.mid(3);
        QStringList depois;
        for (const QString& l : linhas()) depois << l.mid(3);
        EXPECT_EQ(depois, esperadas);
        EXPECT_EQ(tela->totaisNF->_vTotalProdutos, Currency::deBruto(caso.produtos));
        EXPECT_EQ(tela->totaisNF->_vTotalNF, totalAntes);
        EXPECT_EQ(tela->edtSubTotalC->text(), QString::fromLatin1(caso.subtotal));

        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            pagarEmDinheiro(p, QStringLiteral("10"));
            confirmarPagamento(p);
        }));
        ASSERT_FALSE(impressao.numeros.isEmpty());
        const QString numero = impressao.numeros.last();
        const QString arroz = QString::fromLatin1(caso.arroz);
        EXPECT_EQ(linhasDoBanco(QStringLiteral("select cdProduto, nrQtd, vlUnitario, vlUnitario_Bruto from IteLcto "
                                               "where dsLancamento = '%1' order by nrNumeroItem")
                                    .arg(numero),
                                "tqmm"),
                  (QStringList{QStringLiteral("2|1.500|0,0500|0,0500"), QStringLiteral("3|0.500|") + arroz +
                                                                            QLatin1Char('|') + arroz,
                               QStringLiteral("1|1.005|1,0000|1,0000"), QStringLiteral("2|0.125|0,0500|0,0500"),
                               QStringLiteral("1|2.675|1,0000|1,0000")}));
        const QString total = Currency::deBruto(caso.produtos).formatar(4);
        EXPECT_EQ(linhasDoBanco(
                      QStringLiteral("select vlvalorProd, vlValor from Lancto where dsLancamento = '%1'").arg(numero), "mm"),
                  QStringList{total + QLatin1Char('|') + total});
    }
}

INSTANCIAR_EM_CADA_BANCO(LinhasEmEmpateNaParada);

} // namespace arquivo_LinhasEmEmpateNaParadaTest
