// Store-credit instalments due on one day (due dates typed in the payment
// screen's grid), stored by the real store: the order copy and the order
// report list them in the order they were stored, whatever their documents
// sort as text.

#include <gtest/gtest.h>

#include "core/NotaEletronica.h"
#include "platform/db/Query.h"
#include "printing/ReimpressaoPedido.h"
#include "printing/RelPedidos.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/VendaDeCem.h"
#include "platform/ui/Mensagem.h"

#include <QDate>

#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ParcelasDoMesmoDiaTest {

namespace parcelas_do_mesmo_dia {

class ParcelasDoMesmoDia : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db::Conexao& c = conexao();
        c.executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (5, 'CLIENTE', 'S')"));
        c.executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal) values (101, 'A', 10)"));
    }
    ui::RoteiroAtivo roteiro;
};

TEST_P(ParcelasDoMesmoDia, ListadasNaOrdemDaGravacao) {
    const struct {
        const char* nome;
        int ultimoPedido;   // the sale takes the next number
        bool dinheiro;
    } casos[] = {
        {"número com zeros à esquerda, só crediário", 123, false},
        {"número de seis algarismos, só crediário", 654320, false},
        {"número de seis algarismos, dinheiro e crediário", 654320, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (&caso != casos) SetUp();   // a new store for each case
        db::Query s(conexao());
        s.setSQL(QStringLiteral("update Sequencial set nrPedidos = :n"));
        s.param(QStringLiteral("n"), caso.ultimoPedido);
        s.execSQL();

        VendaDeCem venda(conexao());
        if (caso.dinheiro) venda.dinheiro(10, 10);
        // Eleven (or nine) instalments, all due on one day.
        venda.crediario(caso.dinheiro ? std::initializer_list<double>{10, 10, 10, 10, 10, 10, 10, 10, 10}
                                      : std::initializer_list<double>{10, 10, 10, 10, 10, 10, 10, 10, 10, 5, 5});
        const QDate dia = QDate::currentDate().addDays(30);
        for (TParcela* p : venda.pagamento.crediario->parcelas) p->dataVencimento = dia;
        TGravacaoVenda g(conexao(), nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v))
            << (roteiro.mostradas().empty() ? std::string() : roteiro.mostradas()[0].texto.toStdString());

        // The stored order.
        QStringList gravadas;
        QStringList numeros;
        {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("select dsDocumento, nrParcelas from Parcela where dsLancamento = :n and "
                                    "dtPagamento is null order by nrParcelas"));
            q.param(QStringLiteral("n"), g.numeroDaNota);
            q.open();
            for (; !q.eof(); q.next()) {
                gravadas << q.campo(0).asString().trimmed();
                numeros << q.campo(1).asString().trimmed();
            }
        }
        ASSERT_EQ(gravadas.size(), venda.pagamento.crediario->parcelas.Count());

        // The report: the first six.
        TfrmRelPedidos r(conexao());
        ASSERT_TRUE(prepararRelatorioReimpressao(r, conexao(), g.numeroDaNota, 5, TOpcoesRelReimpressao{}, dia));
        const rel::Documento d = r.gerar();
        QStringList noRelatorio;
        for (int i = 1; i <= 6; ++i)
            noRelatorio << d.textos(QStringLiteral("QrLblDocumento%1").arg(i)).join(QString()).trimmed();
        EXPECT_EQ(noRelatorio, gravadas.mid(0, 6));

        // The copy: every one, by its number.
        QStringList naCopia;
        for (const TParcelaReimpressao& p : lerPedidoReimpressao(conexao(), g.numeroDaNota, 5).parcelas)
            naCopia << p.numero;
        EXPECT_EQ(naCopia, numeros);
    }
}

// Another program's instalments due on one day: written in the text's
// order and without their number, or one of them without it among the
// numbered ones. The order report lists them by number, a row without one
// after the numbered ones and those by their documents' number (a shorter
// document first), on every engine.
TEST_P(ParcelasDoMesmoDia, DeOutroProgramaPeloNumeroEPeloDocumento) {
    const QVariant semNumero(QMetaType::fromType<int>());
    const struct {
        const char* nome;
        std::vector<std::pair<const char*, QVariant>> parcelas;   // document, nrParcelas, in writing order
        QStringList esperado;
    } casos[] = {
        {"todas sem número",
         {{"000300-1/12", semNumero}, {"000300-10/12", semNumero}, {"000300-2/12", semNumero}},
         {QStringLiteral("000300-1/12"), QStringLiteral("000300-2/12"), QStringLiteral("000300-10/12")}},
        {"a última sem número",
         {{"000300-3/3", semNumero}, {"000300-2/3", QVariant(2)}, {"000300-1/3", QVariant(1)}},
         {QStringLiteral("000300-1/3"), QStringLiteral("000300-2/3"), QStringLiteral("000300-3/3")}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        db::Conexao& c = conexao();
        c.executar(QStringLiteral("delete from Parcela"));
        c.executar(QStringLiteral("delete from Lancto"));
        c.executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtEmissao, vlDesconto) "
                                  "values ('000300', 5, 'F', 1, '2026-10-01', 0)"));
        for (const auto& [documento, numero] : caso.parcelas) {
            db::Query q(c);
            q.setSQL(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, "
                                    "vlValor, dtVencimento, vlAmortizado, vlAcrescimo, vlDesconto) values "
                                    "('000300', 5, 'F', :N, :D, 30, :VENC, 0, 0, 0)"));
            q.param(QStringLiteral("N"), numero);
            q.param(QStringLiteral("D"), QString::fromLatin1(documento));
            q.param(QStringLiteral("VENC"), QDate(2026, 11, 1));
            q.execSQL();
        }
        QStringList listadas;
        for (const TParcelaReimpressao& p : lerParcelasRelatorioPedido(c, QStringLiteral("000300"), 5, QStringLiteral("F")))
            listadas << p.numero;
        EXPECT_EQ(listadas, caso.esperado);
    }
}

INSTANCIAR_EM_CADA_BANCO(ParcelasDoMesmoDia);

}  // namespace parcelas_do_mesmo_dia

} // namespace arquivo_ParcelasDoMesmoDiaTest
