// The settlement's receipt of instalments another program stored with four
// places (halves of a cent on both signs), on SQLite and PostgreSQL: the
// settlement stored as the form stores it, then each document line of the
// 40-column receipt and of the sheet, and the amount they print, against
// what the settlement took from each instalment.

#include <gtest/gtest.h>

#include "customers/BaixaParcelas.h"
#include "platform/db/Query.h"
#include "platform/report/Relatorio.h"
#include "printing/ReciboBaixa.h"
#include "tests/customers/ReceberFixture.h"
#include "tests/printing/ComprovanteTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ReciboDaBaixaEmQuatroCasasTest {

namespace {

class ReciboDaBaixaEmQuatroCasas : public TesteEmModulo, public ComprovanteBase {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        receber::criarCliente(modulo());
        receber::criarLancamento(modulo(), QStringLiteral("000300"), QStringLiteral("F"), receber::dia(2024, 1, 8));
    }
    // The open instalments: each balance exact and at the cent
    // (value + surcharge - discount).
    void parcelas() {
        executar(QStringLiteral("delete from Parcela"));
        executar(QStringLiteral("delete from IteRecibo"));
        const struct {
            int n;
            const char* valor;
            const char* acrescimo;
            const char* desconto;
        } linhas[] = {
            {1, "10.005", "0", "0"},        // 10,005 → 10,01
            {2, "20", "0", "0.005"},        // 19,995 → 20,00
            {3, "30.0049", "0", "0"},       // 30,0049 → 30,00
            {4, "5", "-0.005", "0"},        // 4,995 → 5,00
            {5, "0", "0", "0.004"},         // -0,004 → 0,00: owed by nobody
        };
        for (const auto& l : linhas) {
            db::Query q(modulo().conexao());
            q.setSQL(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, "
                                    "vlValor, dtVencimento, vlAmortizado, vlAcrescimo, vlDesconto) values ('000300', "
                                    "51, 'F', :d, :n, :v, :dt, 0, :a, :ds)"));
            q.param(QStringLiteral("d"), QStringLiteral("000300-%1/5").arg(l.n));
            q.param(QStringLiteral("n"), l.n);
            q.param(QStringLiteral("v"), *Currency::deTexto(QString::fromLatin1(l.valor)));
            q.param(QStringLiteral("dt"), QDateTime(QDate(2024, 2, l.n), QTime(0, 0)));
            q.param(QStringLiteral("a"), *Currency::deTexto(QString::fromLatin1(l.acrescimo)));
            q.param(QStringLiteral("ds"), *Currency::deTexto(QString::fromLatin1(l.desconto)));
            q.execSQL();
        }
    }
};

// Everything owed (65,01), a part (15,00: the first settled, 4,99 of the
// second) and the four at 65,00 with a discount of 0,01 (the receipt shows
// the discount on its first line): each line prints what the settlement
// took from its instalment, and the lines add up to the printed amount.
TEST_P(ReciboDaBaixaEmQuatroCasas, CadaLinhaETotalIguaisAoQueABaixaTirou) {
    const struct {
        const char* nome;
        const char* valor;
        bool desconto;        // the four ticked, the selection 65,00
        QStringList linhas;   // document=value, as printed
    } casos[] = {
        {"tudo", "65.01", false,
         {"000300-1/5=10,01", "000300-2/5=20,00", "000300-3/5=30,00", "000300-4/5=5,00"}},
        {"parte", "15", false, {"000300-1/5=10,01", "000300-2/5=4,99"}},
        {"desconto de um centavo", "65", true,
         {"000300-1/5=10,00", "000300-2/5=20,00", "000300-3/5=30,00", "000300-4/5=5,00"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        parcelas();
        TDadosBaixa d;
        d.cdPessoa = 51;
        d.dataBaixa = d.dataNegocio = receber::HOJE;
        d.parcelas = lerParcelasAbertas(modulo().conexao(), 51, QString(), false);
        d.valorBaixa = d.recebido.dinheiro = *Currency::deTexto(QString::fromLatin1(caso.valor));
        if (caso.desconto) {
            d.modoDesconto = true;
            for (TParcelaAberta& p : d.parcelas) p.marcada = p.saldo > Currency();
            d.selecao = d.valorBaixa;
        }
        d.operador = 5;
        d.turno = 1;
        d.caixa = 1;
        TResultadoBaixa r;
        TBaixaParcelas baixa(modulo().conexao());
        ASSERT_NO_THROW(r = baixa.gravar(d));

        TDadosReciboBaixa dados;
        dados.numeroRecibo = r.numeroDoRecibo;
        dados.codigoCliente = QStringLiteral("51");
        dados.textoCliente = QStringLiteral("ANA RECEBE | 51");
        dados.valorBaixa = d.valorBaixa;
        dados.acrescimoAplicado = r.auxiliarAcrescimo;
        dados.dinheiro = d.valorBaixa;
        dados.imprimeRestante = false;
        dados.modoDesconto = caso.desconto;
        dados.dataBaixa = dados.dataNegocio = receber::HOJE;
        TReciboBaixa recibo(imp, modulo().conexao());

        QStringList lidas;
        Currency soma;
        for (const TDocumentoReciboBaixa& doc : recibo.lerDocumentos(dados.numeroRecibo)) {
            lidas << doc.documento + QLatin1Char('=') + doc.pagamento.formatar(2);
            soma += doc.pagamento;
        }
        EXPECT_EQ(lidas, caso.linhas) << lidas.join(QStringLiteral(" | ")).toStdString();
        const QString total = TReciboBaixa::valorDoRecibo(dados).formatar(2);
        EXPECT_EQ(soma.formatar(2), total);

        // The 40 columns: one line per document, then the amount in words.
        const QStringList l40 = recibo.montarLinhas40(dados);
        for (const QString& l : caso.linhas) {
            const QString documento = l.section(QLatin1Char('='), 0, 0), valor = l.section(QLatin1Char('='), 1);
            EXPECT_TRUE(l40.contains(QStringLiteral("000300      08/01/2024 ") +
                                     documento.leftJustified(13, QLatin1Char(' ')) + valor))
                << documento.toStdString() << "\n" << l40.join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_TRUE(l40.contains(valorPorExtenso(total.rightJustified(12, QLatin1Char(' ')))))
            << l40.join(QLatin1Char('\n')).toStdString();

        // The sheet: the same values, the same amount.
        const rel::Documento a4 = recibo.montarReciboA4(dados, false);
        QStringList noA4;
        const QStringList documentos = a4.textos(QStringLiteral("QREdsDocumento"));
        const QStringList valores = a4.textos(QStringLiteral("QREvlPagamento"));
        for (qsizetype i = 0; i < valores.size(); ++i) noA4 << documentos.value(i) + QLatin1Char('=') + valores.at(i);
        EXPECT_EQ(noA4, caso.linhas) << noA4.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(a4.textos(QStringLiteral("QRLblValor")), QStringList{total});
    }
}

} // namespace

INSTANCIAR_EM_CADA_BANCO(ReciboDaBaixaEmQuatroCasas);

} // namespace arquivo_ReciboDaBaixaEmQuatroCasasTest
