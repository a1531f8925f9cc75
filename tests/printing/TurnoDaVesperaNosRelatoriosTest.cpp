// The shift's reports against its rows, on SQLite and on PostgreSQL: a shift
// opened on the eve that ran past midnight (its sales stored at 23:50 and at
// 00:10 carry the shift's day on their till rows and the server's day on
// their launches), another till's withdrawal and sale at 00:05, and the
// sale's rows as another program writes the status ('f', 'F ') beside this
// program's 'F', with a purchase ('c') of the same customer under the sale's
// number. The payment means summary, the partial closing, the 40-column copy
// and the A4 order report each take the shift's rows and only them.

#include <gtest/gtest.h>

#include "payment/FechamentoParcialCaixa.h"
#include "platform/db/Query.h"
#include "printing/MeiosPagamento.h"
#include "printing/ReimpressaoPedido.h"
#include "printing/RelPedidos.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QDateTime>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_TurnoDaVesperaNosRelatoriosTest {

namespace {

const QDate VESPERA(2024, 3, 9);   // the shift's day
const QDate DIA(2024, 3, 10);      // the calendar's after midnight

class TurnoDaVesperaNosRelatorios : public TesteEmBanco {
protected:
    void exec(const QString& sql, const QList<std::pair<QString, QVariant>>& parametros) {
        db::Query q(conexao());
        q.setSQL(sql);
        for (const auto& [nome, valor] : parametros) {
            // Days and moments through their own binding, as the writers bind them.
            if (valor.typeId() == QMetaType::QDate)
                q.param(nome, valor.toDate());
            else if (valor.typeId() == QMetaType::QDateTime)
                q.param(nome, valor.toDateTime());
            else
                q.param(nome, valor);
        }
        q.execSQL();
    }
    // A launch with one item of its value, as the store leaves it.
    void lancamento(const char* numero, int cliente, const QString& status, const QDateTime& momento, int valor) {
        exec(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, dtDataHora, vlValor, "
                            "vlDesconto, vlAcrescimo) values (:N, :P, :S, :DIA, :HORA, :V, 0, 0)"),
             {{QStringLiteral("N"), QString::fromLatin1(numero)},
              {QStringLiteral("P"), cliente},
              {QStringLiteral("S"), status},
              {QStringLiteral("DIA"), QDateTime(momento.date(), QTime(0, 0))},
              {QStringLiteral("HORA"), momento},
              {QStringLiteral("V"), valor}});
        exec(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                            "vlUnitario, vlUnitario_Bruto) values (:N, :P, :S, 1, 5, 1, :V, :V2)"),
             {{QStringLiteral("N"), QString::fromLatin1(numero)},
              {QStringLiteral("P"), cliente},
              {QStringLiteral("S"), status},
              {QStringLiteral("V"), valor},
              {QStringLiteral("V2"), valor}});
    }
    // A till row: the shift's day, the moment it was written.
    void caixa(const char* numero, int cliente, const QString& status, const char* extenso, int valor, int cdCaixa,
               int operador, const QDateTime& momento, const QDate& diaDoTurno,
               const char* tipo = "Venda de Produtos", const char* debCred = "C") {
        exec(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, cdPessoa_1, dsStatus, dtData, dtEfetiva, "
                            "vlValor, dsDeb_Cred, dsExtenso, dsCaixa, dsFlag, cdTurno, cd_Caixa) values (:N, :P, :OP, "
                            ":S, :DIA, :HORA, :V, :DC, :E, :T, 'F', 1, :CX)"),
             {{QStringLiteral("N"), QString::fromLatin1(numero)},
              {QStringLiteral("P"), cliente},
              {QStringLiteral("OP"), operador},
              {QStringLiteral("S"), status},
              {QStringLiteral("DIA"), diaDoTurno},
              {QStringLiteral("HORA"), momento},
              {QStringLiteral("V"), valor},
              {QStringLiteral("DC"), QString::fromLatin1(debCred)},
              {QStringLiteral("E"), QString::fromUtf8(extenso)},
              {QStringLiteral("T"), QString::fromUtf8(tipo)},
              {QStringLiteral("CX"), cdCaixa}});
    }
    void parcela(const char* numero, int cliente, const QString& status, const char* documento, int valor) {
        exec(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, vlValor, "
                            "dtVencimento, vlAcrescimo, vlDesconto) values (:N, :P, :S, :D, 1, :V, :VENC, 0, 0)"),
             {{QStringLiteral("N"), QString::fromLatin1(numero)},
              {QStringLiteral("P"), cliente},
              {QStringLiteral("S"), status},
              {QStringLiteral("D"), QString::fromLatin1(documento)},
              {QStringLiteral("V"), valor},
              {QStringLiteral("VENC"), QDateTime(QDate(2024, 4, 10), QTime(0, 0))}});
    }

    // The rows of one night: till 1 (operator 12) opened its shift 1 on the
    // eve; the sales' rows under `status`.
    void noite(const QString& status) {
        for (const char* tabela : {"Lancto", "IteLcto", "Caixa", "Parcela"})
            conexao().executar(QStringLiteral("delete from ") + QString::fromLatin1(tabela));
        const QDateTime as2350(VESPERA, QTime(23, 50)), as0005(DIA, QTime(0, 5)), as0010(DIA, QTime(0, 10));
        // 23:50, customer 5: 30,00 in cash.
        lancamento("000201", 5, status, as2350, 30);
        caixa("000201", 5, status, "Dinheiro", 30, 1, 12, as2350, VESPERA);
        // 00:10, customer 6: 45,00 in card 20,00, cash 5,00 and one instalment of 20,00.
        lancamento("000202", 6, status, as0010, 45);
        caixa("000202", 6, status, "Cartão", 20, 1, 12, as0010, VESPERA);
        caixa("000202", 6, status, "Dinheiro", 5, 1, 12, as0010, VESPERA);
        caixa("000202", 6, status, "Vend Prazo", 20, 1, 12, as0010, VESPERA);
        parcela("000202", 6, status, "000202-1/1", 20);
        // The same customer's purchase under the sale's number: another launch.
        lancamento("000202", 6, QStringLiteral("c"), as0010, 900);
        caixa("000202", 6, QStringLiteral("c"), "Dinheiro", 900, 1, 12, as0010, VESPERA, "Compra", "D");
        parcela("000202", 6, QStringLiteral("c"), "000202-1/1", 900);
        // Till 2 (operator 13), whose shift began after midnight: a
        // withdrawal and a sale at 00:05.
        caixa("S00001", 13, QStringLiteral("F"), "Dinheiro", 50, 2, 13, as0005, DIA, "Sangria", "D");
        lancamento("000203", 7, status, as0005, 7);
        caixa("000203", 7, status, "Dinheiro", 7, 2, 13, as0005, DIA);
    }

    TFiltroMeiosPagamento filtro(const QDate& inicio, const QDate& fim, bool esteCaixa) {
        TFiltroMeiosPagamento f;
        f.inicio = inicio;
        f.fim = fim;
        f.somenteEsteCaixa = esteCaixa;
        f.numeroDoCaixa = QStringLiteral("01");
        f.codigoOperador = QStringLiteral("12");
        return f;
    }
    static std::string meios(const TFigurasMeiosPagamento& v) {
        if (v.vazio) return "vazio";
        return QStringList{v.dinheiro.formatar(2), v.cartao.formatar(2), v.prazo.formatar(2), v.total().formatar(2)}
            .join(QLatin1Char('|'))
            .toStdString();
    }
    static std::string pagamentos(const QList<TPagamentoReimpressao>& l) {
        QStringList r;
        for (const TPagamentoReimpressao& p : l) r << p.extenso + QLatin1Char('=') + p.valor.formatar(2);
        return r.join(QLatin1Char('|')).toStdString();
    }
    static std::string parcelas(const QList<TParcelaReimpressao>& l) {
        QStringList r;
        for (const TParcelaReimpressao& p : l) r << p.numero + QLatin1Char('=') + p.valor.formatar(2);
        return r.join(QLatin1Char('|')).toStdString();
    }
};

// Each report, for each spelling of the sales' status, against the rows
// above (cash|card|store|TOTAL): the shift's day holds both sales of till 1
// and the 00:05 sale of till 2 only when that till's shift is of that day;
// the day after midnight holds till 2's sale alone; the closing of till 1's
// shift equals the summary of till 1 on the shift's day; the copy and the A4
// report of the 00:10 sale show its own payments and instalment, not the
// purchase's.
TEST_P(TurnoDaVesperaNosRelatorios, CadaRelatorioIgualAsLinhasDoTurno) {
    for (const QString& status : {QStringLiteral("F"), QStringLiteral("f"), QStringLiteral("F ")}) {
        SCOPED_TRACE("status '" + status.toStdString() + "'");
        noite(status);

        const struct {
            QDate inicio, fim;
            bool esteCaixa;
            const char* figuras;
        } casos[] = {
            {VESPERA, VESPERA, true, "35,00|20,00|20,00|75,00"},
            {VESPERA, VESPERA, false, "35,00|20,00|20,00|75,00"},
            {DIA, DIA, true, "vazio"},
            {DIA, DIA, false, "7,00|0,00|0,00|7,00"},
            {VESPERA, DIA, false, "42,00|20,00|20,00|82,00"},
        };
        for (const auto& c : casos)
            EXPECT_EQ(meios(lerMeiosPagamento(conexao(), filtro(c.inicio, c.fim, c.esteCaixa))), c.figuras)
                << c.inicio.toString(Qt::ISODate).toStdString() << ".." << c.fim.toString(Qt::ISODate).toStdString()
                << (c.esteCaixa ? " caixa 01" : "");

        TTurnoFechamento t;
        t.dataServidor = VESPERA.toString(QStringLiteral("dd/MM/yyyy"));
        t.turno = 1;
        t.caixa = 1;
        t.operador = 12;
        const TSomasFechamento s = lerSomasFechamento(conexao(), t);
        EXPECT_EQ(QStringList({s.vendaDinheiro.formatar(2), s.vendaCartao.formatar(2), s.vendaPrazo.formatar(2),
                               (s.vendaDinheiro + s.vendaCartao + s.vendaPrazo).formatar(2)})
                      .join(QLatin1Char('|'))
                      .toStdString(),
                  meios(lerMeiosPagamento(conexao(), filtro(VESPERA, VESPERA, true))));
        EXPECT_EQ(s.sangriaDinheiro.formatar(2).toStdString(), "0,00");
        EXPECT_EQ(s.dinheiro().formatar(2).toStdString(), "35,00");

        const struct {
            const char* numero;
            const char* pagamentos;
            const char* parcelas;
        } vendas[] = {
            {"000201", "Dinheiro=30,00", ""},
            {"000202", "Cartão=20,00|Dinheiro=5,00|Vend Prazo=20,00", "1=20,00"},
        };
        for (const auto& v : vendas) {
            SCOPED_TRACE(v.numero);
            const TPedidoReimpressao p = lerPedidoReimpressao(conexao(), QString::fromLatin1(v.numero));
            EXPECT_EQ(pagamentos(p.pagamentos), v.pagamentos);
            EXPECT_EQ(parcelas(p.parcelas), v.parcelas);
            ASSERT_EQ(p.itens.size(), 1);
            EXPECT_EQ(p.valorLancamento.formatar(2), p.itens.first().unitario.formatar(2));
        }
        EXPECT_EQ(parcelas(lerParcelasRelatorioPedido(conexao(), QStringLiteral("000202"), 6, status)),
                  "000202-1/1=20,00");

        TfrmRelPedidos r(conexao());
        ASSERT_TRUE(prepararRelatorioReimpressao(r, conexao(), QStringLiteral("000202"), 6, {}, DIA));
        const std::pair<const char*, const char*> caixas[] = {
            {"QrlDinheiro", "5,00"}, {"QrlCartao", "20,00"}, {"QrLblDocumento1", "000202-1/1"},
            {"QrLblValor1", "20,00"}, {"QRLblTitulo", "Pedido"}};
        for (const auto& [nome, texto] : caixas)
            EXPECT_EQ(r.controle(QString::fromLatin1(nome)).texto.toStdString(), texto) << nome;
    }
}

INSTANCIAR_EM_CADA_BANCO(TurnoDaVesperaNosRelatorios);

}  // namespace

} // namespace arquivo_TurnoDaVesperaNosRelatoriosTest
