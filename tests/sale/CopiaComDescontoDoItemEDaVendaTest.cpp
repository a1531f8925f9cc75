// A pre-sale whose line was sold below its price (10,00 off a line of 100,00)
// loaded on the real sale screen, then 5,00 off the whole sale on the payment
// screen (Ctrl+F3, new total), paid in cash and stored by the store: what the
// store writes for such a sale, and its 40-column reprint and A4 reprint
// against what was paid.

#include <gtest/gtest.h>

#include "core/ConexaoBanco.h"
#include "core/Permissoes.h"
#include "devices/ImpressaoComprovantes.h"
#include "payment/FrmDesconto.h"
#include "platform/db/Query.h"
#include "printing/RelPedidos.h"
#include "printing/ReimpressaoPedido.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "tests/sale/CenarioTela.h"

#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CopiaComDescontoDoItemEDaVendaTest {

namespace {

// The order receipt of the sale is not this test's: it only keeps the number.
class SoONumero : public IImpressaoPedidoVenda {
public:
    void imprimirPedido(TPrincipal& principal) override { numeros << principal.numeroDaNota; }
    QStringList numeros;
};

// One text per row, the columns joined by "|", money at two places.
QStringList valores(db::Conexao& c, const QString& sql) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    QStringList r;
    for (; !q.eof(); q.next()) {
        QStringList colunas;
        for (int i = 0; i < q.quantidadeDeCampos(); ++i) colunas << q.campo(i).asCurrency().formatar(2);
        r << colunas.join(QLatin1Char('|'));
    }
    return r;
}

class CopiaComDescontoDoItemEDaVenda : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        anterior = definirImpressaoPedidoVenda(&impressao);
        abrir(pasta.path(), [](TPrincipal& t) {
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
            t.isNFC = true;
        });
        // A discount on the payment screen whatever the sale's origin, and
        // above the shop's limit (the line's 10 % and the sale's 5,00).
        tela->perfil.descontoQualquerOrigem = true;
        permitir({permissao::DESCONTO_ACIMA_DO_LIMITE});
    }

    void TearDown() override {
        fechar();
        pagamentoComposto.reset();
        definirImpressaoPedidoVenda(anterior);
        TesteEmModulo::TearDown();
    }

    // Pre-sale 7001 of the final consumer: product 3 sold at `preco` from
    // `original` (the pre-sale keeps the price before its discount), and,
    // when `outra`, product 5 at 20,00 with no discount; loaded with F5.
    void carregarPrevenda(const char* preco, const char* original, bool outra) {
        executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dsFlag, dtEmissao, nrDesconto, "
                                "vlValor, vlTaxaEntrega, dsFormatacao, tipoPedido, dsImpresso, dsEmUso, Conferido, "
                                "nrObjeto) values (7001, 4, 1, '', :d, 0, :v, 0, '0', 'P', 'N', 'N', 1, 0)"),
                 {{"d", QDateTime(QDate::currentDate(), QTime(9, 0))},
                  {"v", QString::fromLatin1(preco).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() + (outra ? 20 : 0)}});
        auto linha = [this](int n, int produto, const char* p, const char* o) {
            executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                    "vlDesconto, valorDesconto, descontoItem, dsSituacao) values (7001, :n, :p, 1, "
                                    ":preco, :original, 0, 1, 'A')"),
                     {{"n", n},
                      {"p", produto},
                      {"preco", QString::fromLatin1(p).replace(QLatin1Char(','), QLatin1Char('.')).toDouble()},
                      {"original", QString::fromLatin1(o).replace(QLatin1Char(','), QLatin1Char('.')).toDouble()}});
        };
        linha(1, 3, preco, original);
        if (outra) linha(2, 5, "20", "20");
        consumidorFinal();
        tecla(Qt::Key_F5);
        QTest::keyClicks(tela->edtPrevendaC, QStringLiteral("7001"));
        QTest::keyClick(tela->edtPrevendaC, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_TRUE(tela->listaDePrevendas && tela->listaDePrevendas->Count() == 1)
            << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    }

    // Ctrl+F3 of the payment screen: the new total typed in its dialog.
    static void novoTotal(TfrmPagamento& p, const char* total) {
        bool abriu = false;
        QTimer::singleShot(0, &p, [&] {
            QPointer<TfrmDescontoEmValor> d = p.findChild<TfrmDescontoEmValor*>();
            if (!d) return;
            abriu = true;
            ativar(d);
            d->edtValorLiquido->setFocus();
            d->edtValorLiquido->selectAll();
            QTest::keyClicks(d->edtValorLiquido, QString::fromLatin1(total));
            QTest::keyClick(d->edtValorLiquido, Qt::Key_F2);
            if (d && d->isVisible()) d->reject();
        });
        ativar(&p);
        QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : &p;
        QTest::keyClick(alvo, Qt::Key_F3, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_TRUE(abriu) << "o diálogo do novo total não abriu";
    }

    QTemporaryDir pasta;
    SoONumero impressao;
    IImpressaoPedidoVenda* anterior = nullptr;
};

} // namespace

// What the store writes: the line at the price sold with its price before
// the pre-sale's discount as the gross one, the launch's value the lines'
// sum and the whole sale's discount on the launch; the gross value and the
// line's discount on the launch when the sale had no discount of its own.
// The 40-column reprint prints every discount and, as its total, what was
// paid, as the A4 reprint of the same sale does.
TEST_P(CopiaComDescontoDoItemEDaVenda, CopiaDe40ColunasComOsDoisDescontos) {
    const struct {
        const char* nome;
        bool mostrarDesconto;       // «Exibir o desconto atribuido na pré-venda.» (the line takes discounts)
        const char* total;          // typed in Ctrl+F3, or null
        const char* pago;           // paid in cash
        QStringList lancamento;     // Lancto: vlValor|vlDesconto|vlAcrescimo
        QStringList itens;          // IteLcto: vlUnitario|vlUnitario_Bruto
        QStringList totais;         // the copy's lines from the subtotal to the total
    } casos[] = {
        {"só o desconto no item", false, nullptr, "90,00", {"100,00|10,00|0,00"}, {"90,00|100,00"},
         {"SUB TOTAL ==>   100,00", "DESCONTO ( R$ ) 10,00", "DESCONTO (  % ) 10,00", "TOTAL ======>   90,00"}},
        {"desconto no item e 5,00 da venda", true, "85", "85,00", {"100,00|15,00|0,00"}, {"85,00|100,00"},
         {"SUB TOTAL ==>   100,00", "DESCONTO ( R$ ) 15,00", "DESCONTO (  % ) 15,00", "TOTAL ======>   85,00"}},
    };
    db::Conexao& c = modulo().conexao();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const char* tabela : {"Caixa", "Parcela", "IteLcto", "Lancto", "PedidoVendido"})
            executar(QStringLiteral("delete from %1").arg(QLatin1String(tabela)));
        for (const char* tabela : {"IteOrcamento", "Orcamento"})
            executar(QStringLiteral("delete from %1 where nrOrcamento = 7001").arg(QLatin1String(tabela)));
        impressao.numeros.clear();
        roteiro.roteiro().mostradas.clear();
        tela->perfil.descontoQualquerOrigem = true;
        // The menu's option, before the pre-sale is loaded.
        if (caso.mostrarDesconto)
            tela->MiOcultarDescontoPrevenda->trigger();
        ASSERT_NO_FATAL_FAILURE(carregarPrevenda("90", "100", false));
        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            if (caso.total) novoTotal(p, caso.total);
            pagarEmDinheiro(p, QString::fromLatin1(caso.pago));
            confirmarPagamento(p);
        }));
        EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        ASSERT_EQ(impressao.numeros.size(), 1);
        const QString numero = impressao.numeros.first();

        // What the store wrote.
        EXPECT_EQ(valores(c, QStringLiteral("select vlValor, vlDesconto, vlAcrescimo from Lancto")), caso.lancamento);
        EXPECT_EQ(valores(c, QStringLiteral("select vlUnitario, vlUnitario_Bruto from IteLcto order by cdIteLcto")),
                  caso.itens);
        EXPECT_EQ(valores(c, QStringLiteral("select sum(vlValor) from Caixa where dsLancamento = '%1'").arg(numero)),
                  QStringList{QString::fromLatin1(caso.pago)});

        // The 40-column reprint.
        const QStringList copia = linhasReimpressaoPedido(lerPedidoReimpressao(c, numero, 1),
                                                          {QStringLiteral("LOJA"), QString(), false}, QDate::currentDate());
        const qsizetype sub = copia.indexOf(caso.totais.first());
        ASSERT_GE(sub, 0) << copia.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(copia.mid(sub, caso.totais.size()).join(QLatin1Char('\n')).toStdString(),
                  caso.totais.join(QLatin1Char('\n')).toStdString());
        EXPECT_TRUE(copia.contains(QStringLiteral("A vista: ") + QString::fromLatin1(caso.pago)))
            << copia.join(QLatin1Char('\n')).toStdString();

        // The A4 reprint of the same sale.
        TfrmRelPedidos a4(c);
        ASSERT_TRUE(prepararRelatorioReimpressao(a4, c, numero, 1, {}, QDate::currentDate()));
        EXPECT_EQ(a4.gerar().textos(QStringLiteral("QrlTotalG")), QStringList{QString::fromLatin1(caso.pago)});
    }
}

INSTANCIAR_EM_CADA_BANCO(CopiaComDescontoDoItemEDaVenda);

} // namespace arquivo_CopiaComDescontoDoItemEDaVendaTest
