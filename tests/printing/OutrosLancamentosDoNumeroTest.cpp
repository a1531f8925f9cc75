// The order reprint (40-column copy and A4 report) against the other launches
// a customer may hold under the same number: the launch key is number,
// person and status, so the same customer can hold 000123 as a sale and as
// a purchase from them (a customer who also supplies the shop), or as a
// repair another program cancelled leaving its till rows and instalments.
// Neither is the order: its copy and its report read the same before and
// after those rows exist. SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include "printing/ReimpressaoPedido.h"
#include "printing/RelPedidos.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/printing/PedidoReimpressaoDeTeste.h"

#include <QDate>
#include <QStringList>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_OutrosLancamentosDoNumeroTest {

namespace outros_lancamentos_do_numero {

const QDate HOJE(2026, 3, 9);

class OutrosLancamentosDoNumero : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        inserirPedidosReimpressao(modulo());
    }

    // Customer 2's launch 000123 under `status`, its collection kind
    // `cobranca` (2: BOLETO BANCARIO) and seller 6, its one item numbered
    // `item`, with a till row of 60,00 on credit, one of 5,00 in cash and an
    // unpaid instalment of 60,00 due before the order's own.
    void outroLancamento(const char* status, const QVariant& cancelado, const char* tipoCaixa, int cobranca = 2,
                         int item = 1) {
        const QDateTime dia(HOJE, QTime(0, 0));
        const QString s = QString::fromLatin1(status);
        executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, dtDataHora, vlValor, "
                                "vlDesconto, vlAcrescimo, cdComissao, CDCOBRANCA, dsOBS, dsCancelado) values "
                                "('000123', 2, :s, :dia, :dia, 65, 0, 0, 6, :cob, 'OUTRO LANCAMENTO', :c)"),
                 {{"s", s}, {"dia", dia}, {"c", cancelado}, {"cob", cobranca}});
        executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                "vlUnitario, vlUnitario_Bruto, dsCancelado) values "
                                "('000123', 2, :s, :i, 5, 1, 65, 65, :c)"),
                 {{"s", s}, {"c", cancelado}, {"i", item}});
        for (const auto& [valor, extenso] : {std::pair{60, "Vend Prazo"}, std::pair{5, "Dinheiro"}})
            executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, cdPessoa_1, dtData, vlValor, "
                                    "dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa) values "
                                    "('000123', 2, :s, 5, :dia, :v, 'C', :e, :t, 1, 1)"),
                     {{"s", s}, {"dia", dia}, {"v", valor}, {"e", QString::fromLatin1(extenso)},
                      {"t", QString::fromLatin1(tipoCaixa)}});
        executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, vlValor, "
                                "dtVencimento, vlAcrescimo, vlDesconto) values "
                                "('000123', 2, :s, '000123-1/1', 1, 60, :venc, 0, 0)"),
                 {{"s", s}, {"venc", QDateTime(QDate(2026, 3, 20), QTime(0, 0))}});
        // The order's own row rewritten afterwards (an edit in the back
        // office): in the table's order it now comes after the other one.
        executar(QStringLiteral("update Lancto set dsOBS = dsOBS where dsLancamento = '000123' and cdPessoa = 2 "
                                "and dsStatus = 'F'"));
    }

    QStringList copia(int cliente = 2) {
        const TPedidoReimpressao p = lerPedidoReimpressao(modulo().conexao(), QStringLiteral("000123"), cliente);
        return linhasReimpressaoPedido(p, TEmpresaReimpressao{QStringLiteral("LOJA"), QString(), false}, HOJE);
    }
    QStringList relatorio() {
        TfrmRelPedidos r(modulo().conexao());
        EXPECT_TRUE(prepararRelatorioReimpressao(r, modulo().conexao(), QStringLiteral("000123"), 2, {}, HOJE));
        QStringList l;
        QStringList controles{QStringLiteral("QRLblTitulo"), QStringLiteral("QrlObservacao"),
                              QStringLiteral("qrlTipoCobranca"), QStringLiteral("QrlVendedor"),
                              QStringLiteral("QrlDinheiro"), QStringLiteral("QrlCartao"), QStringLiteral("QrlChequeV"),
                              QStringLiteral("qrlCredito"), QStringLiteral("qrlTransf")};
        for (int i = 1; i <= 6; ++i)
            controles << QStringLiteral("QrLblDocumento%1").arg(i) << QStringLiteral("QrLblVencto%1").arg(i)
                      << QStringLiteral("QrLblValor%1").arg(i);
        for (const QString& c : controles) l << c + QStringLiteral(": ") + r.controle(c).texto;
        return l;
    }
};

TEST_P(OutrosLancamentosDoNumero, CopiaERelatorioSoDoPedido) {
    const QStringList copiaAntes = copia();
    const QStringList relatorioAntes = relatorio();
    ASSERT_TRUE(relatorioAntes.contains(QStringLiteral("qrlTipoCobranca: Cobrança: CARNE")));
    ASSERT_TRUE(relatorioAntes.contains(QStringLiteral("QrlDinheiro: 40,00")));
    ASSERT_TRUE(copiaAntes.contains(QStringLiteral("Vend Prazo: 50,00")));

    const struct Caso {
        const char* nome;
        const char* status;
        QVariant cancelado;
        const char* tipoCaixa;
    } casos[] = {
        // A purchase from the customer under the same number.
        {"compra do cliente (E)", "E", QVariant(QMetaType(QMetaType::QString)), "Compra de Mercadorias"},
        // A repair another program cancelled, its rows left behind.
        {"conserto cancelado (I, S)", "I", QStringLiteral("S"), "Venda de Produtos"},
        {"conserto cancelado (I, 's ')", "I", QStringLiteral("s "), "Venda de Produtos"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("delete from Parcela where dsStatus <> 'F'"));
        executar(QStringLiteral("delete from Caixa where dsStatus <> 'F'"));
        executar(QStringLiteral("delete from IteLcto where dsStatus <> 'F'"));
        executar(QStringLiteral("delete from Lancto where dsStatus <> 'F'"));
        outroLancamento(c.status, c.cancelado, c.tipoCaixa);
        EXPECT_EQ(copia().join(QLatin1Char('\n')).toStdString(), copiaAntes.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(relatorio().join(QLatin1Char('\n')).toStdString(),
                  relatorioAntes.join(QLatin1Char('\n')).toStdString());
    }
}

// A live launch of another kind under the order's number and customer (a
// repair, a demonstration, another output another program wrote, its status
// in any case), with its item 1, its note, collection kind and seller, its
// till rows of the day and an unpaid instalment: the till numbers a sale past
// the launches of its own status only, so both stand. The reprint is the
// sale's in every read: the 40-column copy (its items, tenders, instalments;
// asked with the customer and without), and each of the A4's controls
// (title, note, collection, seller, tenders, instalments). The other
// launch's item numbered 0 (another program's numbering) or 1 (a tie with
// the order's first), and its collection kind the first one, the order's the
// second: no read may take the other's by the rows' order.
TEST_P(OutrosLancamentosDoNumero, OutroLancamentoVivoForaDeCadaLeitura) {
    executar(QStringLiteral("update Lancto set CDCOBRANCA = 2 where dsLancamento = '000123' and dsStatus = 'F'"));
    const QStringList copiaAntes = copia();
    const QStringList relatorioAntes = relatorio();
    ASSERT_TRUE(relatorioAntes.contains(QStringLiteral("QRLblTitulo: Pedido")));
    ASSERT_TRUE(relatorioAntes.contains(QStringLiteral("QrLblValor2: 25,00")));
    ASSERT_TRUE(relatorioAntes.contains(QStringLiteral("qrlTipoCobranca: Cobrança: BOLETO BANCARIO")));
    const struct Caso {
        const char* status;
        int item;
    } casos[] = {{"I", 0}, {"I", 1}, {"h", 0}, {"J ", 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.status) + " item " + std::to_string(c.item));
        executar(QStringLiteral("delete from Parcela where dsStatus <> 'F'"));
        executar(QStringLiteral("delete from Caixa where dsStatus <> 'F'"));
        executar(QStringLiteral("delete from IteLcto where dsStatus <> 'F'"));
        executar(QStringLiteral("delete from Lancto where dsStatus <> 'F'"));
        outroLancamento(c.status, QVariant(QMetaType(QMetaType::QString)), "Venda de Produtos", 1, c.item);
        for (const int cliente : {2, 0}) {
            SCOPED_TRACE(cliente == 2 ? "cópia do cliente 2" : "cópia sem o cliente");
            EXPECT_EQ(copia(cliente).join(QLatin1Char('\n')).toStdString(),
                      copiaAntes.join(QLatin1Char('\n')).toStdString());
        }
        // Control by control: each read of the A4 apart.
        const QStringList depois = relatorio();
        ASSERT_EQ(depois.size(), relatorioAntes.size());
        for (qsizetype i = 0; i < depois.size(); ++i)
            EXPECT_EQ(depois.at(i).toStdString(), relatorioAntes.at(i).toStdString());
    }
}

INSTANCIAR_EM_CADA_BANCO(OutrosLancamentosDoNumero);

}  // namespace outros_lancamentos_do_numero

} // namespace arquivo_OutrosLancamentosDoNumeroTest
