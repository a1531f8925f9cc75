// Store-credit instalments of one order, one of them left without a due
// date by another program sharing the database (an old row, a hand edit).
// The order copy and the order report list the instalments by due date; a
// row without one comes after the dated ones on every engine (SQLite puts a
// NULL first, PostgreSQL last), so the report's six boxes show the same
// instalments whatever the server.

#include <gtest/gtest.h>

#include "core/NotaEletronica.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "printing/ReimpressaoPedido.h"
#include "printing/RelPedidos.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/sale/VendaDeCem.h"

#include <QDate>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ParcelasSemVencimentoTest {

namespace parcelas_sem_vencimento {

class ParcelasSemVencimento : public TesteEmBanco {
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

TEST_P(ParcelasSemVencimento, DepoisDasDatadasNaCopiaENoRelatorio) {
    const struct {
        const char* nome;
        int semVencimento;   // the instalment's number whose due date another program cleared
    } casos[] = {
        {"a primeira sem vencimento", 1},
        {"uma do meio sem vencimento", 4},
        {"a última sem vencimento", 7},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (&caso != casos) SetUp();   // a new store for each case

        // Seven instalments, a month apart, stored by the real store.
        VendaDeCem venda(conexao());
        venda.crediario({10, 10, 10, 10, 20, 20, 20});
        const QDate primeiro = QDate::currentDate().addDays(30);
        int mes = 0;
        for (TParcela* p : venda.pagamento.crediario->parcelas) p->dataVencimento = primeiro.addMonths(mes++);
        TGravacaoVenda g(conexao(), nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v))
            << (roteiro.mostradas().empty() ? std::string() : roteiro.mostradas()[0].texto.toStdString());

        {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("update Parcela set dtVencimento = NULL where dsLancamento = :n and nrParcelas = :p"));
            q.param(QStringLiteral("n"), g.numeroDaNota);
            q.param(QStringLiteral("p"), caso.semVencimento);
            ASSERT_EQ(q.execSQL(), 1);
        }

        // The stored documents by number, the undated one moved to the end.
        QStringList documentos;
        QStringList numeros;
        QString documentoSemVencimento;
        {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("select dsDocumento, nrParcelas from Parcela where dsLancamento = :n "
                                    "order by nrParcelas"));
            q.param(QStringLiteral("n"), g.numeroDaNota);
            q.open();
            for (; !q.eof(); q.next()) {
                if (q.campo(1).asInteger() == caso.semVencimento) {
                    documentoSemVencimento = q.campo(0).asString().trimmed();
                    continue;
                }
                documentos << q.campo(0).asString().trimmed();
                numeros << q.campo(1).asString().trimmed();
            }
        }
        ASSERT_EQ(documentos.size(), 6);
        documentos << documentoSemVencimento;
        numeros << QString::number(caso.semVencimento);

        // The copy: every instalment, the undated one last, without a date.
        const TPedidoReimpressao p = lerPedidoReimpressao(conexao(), g.numeroDaNota, 5);
        QStringList naCopia;
        for (const TParcelaReimpressao& pc : p.parcelas) naCopia << pc.numero;
        EXPECT_EQ(naCopia, numeros);
        ASSERT_FALSE(p.parcelas.isEmpty());
        EXPECT_FALSE(p.parcelas.last().vencimento.isValid());

        // The report has six boxes: the six dated instalments, in order.
        TfrmRelPedidos r(conexao());
        ASSERT_TRUE(prepararRelatorioReimpressao(r, conexao(), g.numeroDaNota, 5, TOpcoesRelReimpressao{},
                                                 QDate::currentDate()));
        const rel::Documento d = r.gerar();
        QStringList noRelatorio;
        for (int i = 1; i <= 6; ++i)
            noRelatorio << d.textos(QStringLiteral("QrLblDocumento%1").arg(i)).join(QString()).trimmed();
        EXPECT_EQ(noRelatorio, documentos.mid(0, 6));
    }
}

INSTANCIAR_EM_CADA_BANCO(ParcelasSemVencimento);

}  // namespace parcelas_sem_vencimento

} // namespace arquivo_ParcelasSemVencimentoTest
