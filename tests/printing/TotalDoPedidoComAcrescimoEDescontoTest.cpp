// An order launched by another program with both a surcharge and a discount
// (this program's sale never stores the two, the back office may): the A4
// order report against the launch it prints and against the duplicatas of
// the same launch. SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "platform/money/Currency.h"
#include "printing/RelDuplicatas.h"
#include "printing/RelPedidos.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QStringList>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_TotalDoPedidoComAcrescimoEDescontoTest {

namespace {

class TotalDoPedidoComAcrescimoEDesconto : public TesteEmBanco {
protected:
    // The order 000778 of customer 5: one item of 100,00, the launch's
    // surcharge and discount, and its instalments, which add up to what the
    // customer owes (100,00 + surcharge - discount).
    void pedido(const char* acrescimo, const char* desconto, const QStringList& parcelas) {
        conexao().executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser) values (5, 'CLIENTE', 'C')"));
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, vlValor, vlDesconto, vlAcrescimo, "
                                "nrParcelas) values ('000778', 5, 'F', 100, :D, :A, :N)"));
        q.param(QStringLiteral("D"), *Currency::deTexto(QString::fromLatin1(desconto)));
        q.param(QStringLiteral("A"), *Currency::deTexto(QString::fromLatin1(acrescimo)));
        q.param(QStringLiteral("N"), static_cast<int>(parcelas.size()));
        q.execSQL();
        q.setSQL(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                "vlUnitario, vlUnitario_Bruto) values ('000778', 5, 'F', 1, 201, 1, 100, 100)"));
        q.execSQL();
        for (int i = 0; i < parcelas.size(); ++i) {
            q.setSQL(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, "
                                    "vlValor, dtVencimento, vlAmortizado, vlAcrescimo, vlDesconto) values ('000778', 5, "
                                    "'F', :DOC, :NR, :V, :VENC, 0, 0, 0)"));
            q.param(QStringLiteral("DOC"), QStringLiteral("000778-%1/%2").arg(i + 1).arg(parcelas.size()));
            q.param(QStringLiteral("NR"), i + 1);
            q.param(QStringLiteral("V"), *Currency::deTexto(parcelas[i]));
            q.param(QStringLiteral("VENC"), QDate(2025, 1 + i, 10));
            q.execSQL();
        }
    }
};

// Subtotal 100,00 with a surcharge and a discount stored together: the A4
// printed the discount alone (Desconto R$ 10,00, Total 90,00) while the
// launch's instalments add up to 95,00 and its duplicatas say «Fatura R$
// 95,00». The page's Total is the launch's, and the figure beside it is what
// the two come to, so that subtotal and adjustment make the total: a net
// discount as the discount (with its %), a net surcharge as the surcharge,
// none when they cancel out.
TEST_P(TotalDoPedidoComAcrescimoEDesconto, TotalDoA4EODaFaturaEDasParcelas) {
    const struct {
        const char *acrescimo, *desconto;
        QStringList parcelas;
        const char *porcento, *ajuste, *total;   // «Desconto %», «Desconto R$», «Total R$»
    } casos[] = {
        {"5,00", "10,00", {"47,50", "47,50"}, "5,00", "5,00", "95,00"},
        {"12,00", "2,00", {"55,00", "55,00"}, "0,00", "10,00", "110,00"},
        {"3,33", "3,33", {"100,00"}, "0,00", "0,00", "100,00"},
        {"0,00", "10,00", {"90,00"}, "10,00", "10,00", "90,00"},   // one of them alone, as before
        {"5,00", "0,00", {"105,00"}, "0,00", "5,00", "105,00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string("acréscimo ") + c.acrescimo + ", desconto " + c.desconto);
        conexao().executar(QStringLiteral("delete from Parcela"));
        conexao().executar(QStringLiteral("delete from IteLcto"));
        conexao().executar(QStringLiteral("delete from Lancto"));
        conexao().executar(QStringLiteral("delete from Pessoa"));
        pedido(c.acrescimo, c.desconto, c.parcelas);
        Currency somaDasParcelas;
        for (const QString& p : c.parcelas) somaDasParcelas += *Currency::deTexto(p);

        TfrmRelPedidos a4(conexao());
        a4.vCasasPreco = 2;
        a4.vCasasQtd = 3;
        ASSERT_TRUE(a4.abrirDados(QStringLiteral("000778"), 5, QStringLiteral("F"), 1, 4));
        const rel::Documento pagina = a4.gerar();
        EXPECT_EQ(pagina.textos(QStringLiteral("QreSubTotal")).join(QLatin1Char('|')).toStdString(), "100,00");
        EXPECT_EQ(pagina.textos(QStringLiteral("QrlDescPorc")).join(QLatin1Char('|')).toStdString(), c.porcento);
        EXPECT_EQ(pagina.textos(QStringLiteral("QrlAcreDesc")).join(QLatin1Char('|')).toStdString(), c.ajuste);
        EXPECT_EQ(pagina.textos(QStringLiteral("QrlTotalG")).join(QLatin1Char('|')).toStdString(), c.total);
        EXPECT_EQ(pagina.textos(QStringLiteral("QrlTotalG")), QStringList{somaDasParcelas.formatar(2)});

        TFormRelDuplicatas duplicatas(conexao());
        duplicatas.abrirDados(5, QStringLiteral("000778"), QStringLiteral("F"));
        const QStringList faturas = duplicatas.gerar().textos(QStringLiteral("QREtotal"));
        ASSERT_EQ(faturas.size(), c.parcelas.size());
        for (const QString& f : faturas)
            EXPECT_EQ(Currency::deTexto(f).value_or(Currency()).formatar(2).toStdString(), c.total) << "Fatura R$ " << f.toStdString();
    }
}

INSTANCIAR_EM_CADA_BANCO(TotalDoPedidoComAcrescimoEDesconto);

}  // namespace

} // namespace arquivo_TotalDoPedidoComAcrescimoEDescontoTest
