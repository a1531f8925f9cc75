// The order reprint against the first receipt of the same sale: the sale is
// stored by the real store (TGravacaoVenda) with each mix of tenders, the
// first 40-column receipt is composed from the payment the operator gave, and
// the copy is read back from the rows. Each tender's amount, the instalments
// and the TOTAL of the two must agree, on SQLite and on PostgreSQL. So must
// the payment receipt printed after the sale: its document lines against the
// amounts it says were paid.

#include <gtest/gtest.h>

#include "core/NotaEletronica.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"
#include "payment/ClassesPagamento.h"
#include "printing/ComprovantePagamento.h"
#include "printing/ComprovanteVenda.h"
#include "printing/DocumentosRecibo.h"
#include "printing/ReimpressaoPedido.h"
#include "printing/RelPedidos.h"
#include "printing/RelRecibo.h"
#include "sale/store/GravacaoVenda.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/printing/ComprovanteTeste.h"
#include "tests/sale/VendaDeCem.h"

#include <QDate>
#include <QMap>

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ReimpressaoContraComprovanteTest {

// Named: the test program is built in unity batches with other files' helpers.
namespace contra_comprovante {

Currency moeda(const QString& texto) { return Currency::deTexto(texto.trimmed()).value_or(Currency::deBruto(-1)); }

// The amount at the end of a receipt line ("Dinheiro  R$   150,00").
Currency valorNoFim(const QString& linha) { return moeda(linha.trimmed().section(QLatin1Char(' '), -1)); }

// One sale of 100,00 (one good) to customer 5, paid by each case its own way.
struct VendaDoCaso : VendaDeCem {
    explicit VendaDoCaso(db::Conexao& c) : VendaDeCem(c) {
        itens.Items(0)->_precoTotal = Currency::deDouble(100);
    }
};

// What a receipt says the sale was paid with: per tender its amount, the
// instalments of the store credit ("value due-date"), and the TOTAL.
struct Pago {
    QMap<QString, Currency> formas;
    QStringList parcelas;
    Currency total;
};

std::string texto(const Pago& p) {
    QStringList r;
    for (auto i = p.formas.constBegin(); i != p.formas.constEnd(); ++i)
        if (!i.value().eZero()) r << i.key() + QLatin1Char(' ') + i.value().formatar(2);
    QStringList parcelas = p.parcelas;
    parcelas.sort();
    r << QStringLiteral("parcelas [") + parcelas.join(QStringLiteral(", ")) + QLatin1Char(']');
    r << QStringLiteral("TOTAL ") + p.total.formatar(2);
    return r.join(QStringLiteral(" / ")).toStdString();
}

// The first receipt's lines: the cash is what was received less the change.
Pago doComprovante(const QStringList& linhas) {
    Pago p;
    for (const QString& l : linhas) {
        const Currency v = valorNoFim(l);
        if (l.startsWith(QLatin1String("TOTAL "))) p.total = v;
        else if (l.startsWith(QLatin1String("Dinheiro "))) p.formas[QStringLiteral("dinheiro")] += v;
        else if (l.startsWith(QLatin1String("Troco "))) p.formas[QStringLiteral("dinheiro")] -= v;
        else if (l.startsWith(QLatin1String("Credito "))) p.formas[QStringLiteral("credito")] += v;
        else if (l.startsWith(QLatin1String("Cheque "))) p.formas[QStringLiteral("cheque")] += v;
        else if (l.startsWith(QLatin1String("Cartao "))) p.formas[QStringLiteral("cartao")] += v;
        else if (l.startsWith(QLatin1String("Transferencia "))) p.formas[QStringLiteral("transferencia")] += v;
        else if (l.startsWith(QLatin1String("A prazo "))) p.formas[QStringLiteral("crediario")] += v;
        else if (l.startsWith(QLatin1String("  Parcela ")))
            p.parcelas << l.section(QStringLiteral(": R$ "), 1).replace(QStringLiteral(" Venc:"), QString());
    }
    return p;
}

Pago daCopia(const QStringList& linhas) {
    Pago p;
    for (const QString& l : linhas) {
        const Currency v = valorNoFim(l);
        if (l.startsWith(QLatin1String("TOTAL "))) p.total = v;
        else if (l.startsWith(QLatin1String("A vista: "))) p.formas[QStringLiteral("dinheiro")] += v;
        else if (l.startsWith(QLatin1String("Credito: "))) p.formas[QStringLiteral("credito")] += v;
        else if (l.startsWith(QLatin1String("Ch a Vista: ")) || l.startsWith(QLatin1String("Ch a Prazo: ")))
            p.formas[QStringLiteral("cheque")] += v;
        else if (l.startsWith(QLatin1String("Cartao: "))) p.formas[QStringLiteral("cartao")] += v;
        else if (l.startsWith(QStringLiteral("Depóst Bancário: "))) p.formas[QStringLiteral("transferencia")] += v;
        else if (l.startsWith(QLatin1String("Vend Prazo: "))) p.formas[QStringLiteral("crediario")] += v;
        else if (l.startsWith(QLatin1String("  Parcela ")))
            p.parcelas << l.section(QStringLiteral(": R$ "), 1).replace(QStringLiteral(" Venc:"), QString());
    }
    return p;
}

class ReimpressaoContraComprovante : public TesteEmBanco, public ComprovanteBase {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        preparar();
    }

    void preparar() {
        db::Conexao& c = conexao();
        c.executar(QStringLiteral("update Sequencial set nrPedidos = 123"));
        c.executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (5, 'CLIENTE', 'S')"));
        c.executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal) values (101, 'A', 10)"));
    }

    void novoBanco() {
        banco_ = std::make_unique<BancoDeTeste>(GetParam());
        preparar();
        roteiro.roteiro().mostradas.clear();
    }

    ui::RoteiroAtivo roteiro;
};

// Each mix of tenders the payment screen can give: the copy printed later
// tells the same amounts per tender, the same instalments and the same TOTAL
// as the receipt printed at the sale.
TEST_P(ReimpressaoContraComprovante, CadaMisturaDePagamentoDaACopiaOQueOComprovanteDisse) {
    const struct {
        const char* nome;
        std::function<void(VendaDoCaso&)> pagar;
    } casos[] = {
        {"dinheiro com troco", [](VendaDoCaso& v) { v.dinheiro(100, 150); }},
        {"cheque à vista e cheque a prazo", [](VendaDoCaso& v) {
             v.cheque("000777", 60, 0);
             v.cheque("000778", 40, 30);
         }},
        {"um cartão de crédito em três parcelas", [](VendaDoCaso& v) { v.cartao(40, "10", {33.34, 33.33, 33.33}); }},
        {"dois cartões", [](VendaDoCaso& v) {
             v.cartao(40, "10", {70});
             v.cartao(41, "20", {30});
         }},
        {"cinco cartões", [](VendaDoCaso& v) {
             v.cartao(40, "10", {20});
             for (int k = 0; k < 4; ++k) v.cartao(41 + k, "20", {20});
         }},
        {"crediário em três parcelas", [](VendaDoCaso& v) { v.crediario({33.34, 33.33, 33.33}); }},
        {"crediário e dinheiro", [](VendaDoCaso& v) {
             v.dinheiro(40, 50);
             v.crediario({30, 30});
         }},
        {"crediário e dois cartões", [](VendaDoCaso& v) {
             v.crediario({25, 25});
             v.cartao(40, "10", {25});
             v.cartao(41, "20", {25});
         }},
        {"crédito do cliente", [](VendaDoCaso& v) { v.pagamento.addPagamentoEmCredito(Currency::deDouble(100)); }},
        {"depósito e PIX com dinheiro", [](VendaDoCaso& v) {
             v.transferencia("16", 30);
             v.transferencia("17", 20);
             v.dinheiro(50, 50);
         }},
        {"PIX e um cartão", [](VendaDoCaso& v) {
             v.transferencia("17", 40);
             v.cartao(40, "10", {60});
         }},
        {"misto: dinheiro, cheque a prazo, crediário e um cartão", [](VendaDoCaso& v) {
             v.dinheiro(10, 20);
             v.cheque("000900", 20, 15);
             v.crediario({20, 20});
             v.cartao(40, "10", {30});
         }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoBanco();
        VendaDoCaso venda(conexao());
        caso.pagar(venda);
        TGravacaoVenda g(conexao(), nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v))
            << (roteiro.mostradas().empty() ? std::string() : roteiro.mostradas()[0].texto.toStdString());

        TVendaComprovante doCaixa;
        doCaixa.itens = &venda.itens;
        doCaixa.totais = &venda.totais;
        doCaixa.dest = &venda.dest;
        doCaixa.pagamento = &venda.pagamento;
        doCaixa.numeroDaNota = g.numeroDaNota;
        const QStringList comprovante = TComprovanteVenda(imp).montarLinhas(doCaixa);
        const QStringList copia = linhasReimpressaoPedido(lerPedidoReimpressao(conexao(), g.numeroDaNota, 5),
                                                          {QStringLiteral("MERCADO KELV"), QString(), false},
                                                          QDate::currentDate());
        const Pago noComprovante = doComprovante(comprovante);
        EXPECT_EQ(noComprovante.total, Currency::deDouble(100)) << comprovante.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(texto(daCopia(copia)), texto(noComprovante)) << copia.join(QLatin1Char('\n')).toStdString();
    }
}

// The payment receipt printed after a sale paid with cards: the documents it
// lists (40 columns and A4 read the same rows) are the sale's own, each once,
// and they add up to what the receipt says was paid (cash, cheque, deposit,
// credit and every card). The cards past the first are stored as receivables
// (under the customer, then under each card company, numbered in the series
// of the sale's number); two sales holding one number on one day each list
// their own.
TEST_P(ReimpressaoContraComprovante, ReciboDaVendaComCartoesListaCadaDocumentoDelaUmaVez) {
    struct Venda {
        int cliente;
        const char* caixa;
        std::function<void(VendaDoCaso&)> pagar;
        QList<double> documentos;   // the values of the lines it must list
        double semVendaCerta = 0;   // its receivables' part the till rows cannot give to one sale
    };
    const struct {
        const char* nome;
        QList<Venda> vendas;
        bool linhasSemHora = false;   // the till rows' moments wiped, as another program writes them
    } casos[] = {
        // Without cash the screen has no receipt number to give: the part
        // paid at sight is still the receipt's line, found by the sale.
        {"PIX sem dinheiro", {{5, "3", [](VendaDoCaso& v) { v.transferencia("17", 100); }, {100}}}},
        {"cheques sem dinheiro", {{5, "3", [](VendaDoCaso& v) {
                                       v.cheque("000777", 60, 0);
                                       v.cheque("000778", 40, 30);
                                   }, {100}}}},
        {"PIX e um cartão", {{5, "3", [](VendaDoCaso& v) {
                                  v.transferencia("17", 40);
                                  v.cartao(40, "10", {60});
                              }, {40, 60}}}},
        {"dinheiro e um cartão", {{5, "3", [](VendaDoCaso& v) {
                                       v.dinheiro(40, 50);
                                       v.cartao(40, "10", {60});
                                   }, {40, 60}}}},
        {"dinheiro e dois cartões", {{5, "3", [](VendaDoCaso& v) {
                                          v.dinheiro(40, 40);
                                          v.cartao(40, "10", {35});
                                          v.cartao(41, "20", {25});
                                      }, {40, 35, 25}}}},
        {"dois cartões", {{5, "3", [](VendaDoCaso& v) {
                               v.cartao(40, "10", {70});
                               v.cartao(41, "20", {30});
                           }, {70, 30}}}},
        {"três cartões, o primeiro em duas parcelas", {{5, "3", [](VendaDoCaso& v) {
                                                            v.cartao(40, "10", {30, 20});
                                                            v.cartao(41, "20", {30});
                                                            v.cartao(42, "20", {20});
                                                        }, {30, 20, 30, 20}}}},
        {"crediário e dois cartões", {{5, "3", [](VendaDoCaso& v) {
                                           v.crediario({25, 25});
                                           v.cartao(40, "10", {25});
                                           v.cartao(41, "20", {25});
                                       }, {25, 25}}}},
        {"duas vendas do número no dia, em caixas diferentes",
         {{5, "3", [](VendaDoCaso& v) {
               v.cartao(40, "10", {50});
               v.cartao(41, "20", {30});
               v.cartao(42, "20", {20});
           }, {50, 30, 20}},
          {6, "4", [](VendaDoCaso& v) {
               v.cartao(40, "10", {45});
               v.cartao(41, "20", {35});
               v.cartao(42, "20", {20});
           }, {45, 35, 20}}}},
        // The company receivables (20,00 under 42 as 000124, and 25,00 as
        // 0000124) are one sale's each, but nothing in the rows says whose:
        // on neither receipt rather than on the other sale's.
        {"duas vendas do número no dia, no mesmo caixa e turno, linhas sem hora",
         {{5, "3", [](VendaDoCaso& v) {
               v.cartao(40, "10", {50});
               v.cartao(41, "20", {30});
               v.cartao(42, "20", {20});
           }, {50, 30}, 20},
          {6, "3", [](VendaDoCaso& v) {
               v.cartao(40, "10", {40});
               v.cartao(41, "20", {35});
               v.cartao(42, "20", {25});
           }, {40, 35}, 25}},
         true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoBanco();
        conexao().executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (6, 'OUTRO', 'S')"));
        QList<TDadosRecibo> recibos;
        for (const Venda& venda : caso.vendas) {
            // Every sale of the case takes the same number.
            conexao().executar(QStringLiteral("update Sequencial set nrPedidos = 123"));
            VendaDoCaso v(conexao());
            v.dest._CODIGO = QString::number(venda.cliente);
            v.v.numeroDoCaixaECF = QLatin1String(venda.caixa);
            venda.pagar(v);
            TGravacaoVenda g(conexao(), nullptr);
            ASSERT_TRUE(g.salvarNotaFiscal_Fase2(v.v))
                << (roteiro.mostradas().empty() ? std::string() : roteiro.mostradas()[0].texto.toStdString());
            ASSERT_EQ(g.numeroDaNota, QStringLiteral("000124"));
            // As the sale screen fills it after the store.
            TDadosRecibo d;
            d.codigoCliente = v.dest._CODIGO;
            d.numeroRecibo = v.pagamento.dinheiro ? v.pagamento.dinheiro->numeroRecibo : QString();
            d.dataEmissao = v.v.dataServidor;
            d.dinheiro = v.pagamento.dinheiro ? v.pagamento.dinheiro->valor : Currency();
            d.cheque = v.pagamento.cheque ? v.pagamento.cheque->valor : Currency();
            d.transferencia = v.pagamento.transferencia ? v.pagamento.transferencia->valor : Currency();
            d.credito = v.pagamento.credito ? v.pagamento.credito->valor : Currency();
            d.cartao = v.pagamento.cartao ? v.pagamento.cartao->valor : Currency();
            d.numeroLancamento = g.numeroDaNota;
            d.statusLancamento = QStringLiteral("F");
            recibos << d;
        }
        if (caso.linhasSemHora) conexao().executar(QStringLiteral("update Caixa set dtEfetiva = NULL"));
        for (qsizetype k = 0; k < caso.vendas.size(); ++k) {
            const TDadosRecibo& d = recibos.at(k);
            SCOPED_TRACE("cliente " + d.codigoCliente.toStdString());
            TComprovantePagamento recibo(imp, conexao());
            const QList<TDocumentoRecibo> documentos = recibo.lerDocumentos(d);
            QStringList linhas, valores;
            Currency soma;
            for (const TDocumentoRecibo& doc : documentos) {
                linhas << doc.lancamento.trimmed() + QLatin1Char(' ') + doc.documento.trimmed() + QLatin1Char(' ') +
                              doc.valor.formatar(2);
                valores << doc.valor.formatar(2);
                soma += doc.valor;
            }
            QStringList esperados;
            for (double valor : caso.vendas.at(k).documentos) esperados << Currency::deDouble(valor).formatar(2);
            valores.sort();
            esperados.sort();
            const std::string impressas = linhas.join(QStringLiteral(" / ")).toStdString();
            EXPECT_EQ(valores, esperados) << impressas;
            EXPECT_EQ((soma + Currency::deDouble(caso.vendas.at(k).semVendaCerta)).formatar(2),
                      (d.dinheiro + d.cheque + d.transferencia + d.credito + d.cartao).formatar(2))
                << impressas;
            for (const TDocumentoRecibo& doc : documentos)
                EXPECT_TRUE(doc.lancamento.trimmed().endsWith(QLatin1String("000124"))) << impressas;
            EXPECT_EQ(QSet<QString>(linhas.begin(), linhas.end()).size(), linhas.size()) << impressas;

            // The A4 lists the same rows.
            TFrmRel_Recibo a4(conexao(), true);
            bool ok = false;
            const int numero = d.numeroRecibo.toInt(&ok);
            a4.abrirDados(ok ? numero : 0, d.codigoCliente.toInt(), d.numeroLancamento, d.statusLancamento);
            QStringList linhasA4;
            for (const QVariantList& l : a4.QrMdRel.dados.linhas)
                linhasA4 << l.at(0).toString() + QLatin1Char(' ') + l.at(1).toString() + QLatin1Char(' ') +
                                l.at(2).value<Currency>().formatar(2);
            QStringList ordenadas = linhas;
            ordenadas.sort();
            linhasA4.sort();
            EXPECT_EQ(linhasA4, ordenadas);
        }
    }
}

// A receipt whose lines another program wrote, with spaces around the
// launch and the document and without the amount of one line: the 40-column
// receipt and the A4 list the same rows with the same texts (the A4 prints
// them trimmed, and so must the 40 columns, whose columns are fixed).
TEST_P(ReimpressaoContraComprovante, ReciboDeOutroProgramaListaOsMesmosTextosNosDoisLeiautes) {
    db::Conexao& c = conexao();
    const QDateTime dia(QDate(2024, 3, 8), QTime(0, 0));
    db::Query q(c);
    q.setSQL(QStringLiteral("insert into Recibo (idRecibo, cdPessoa, dtEmissao, vlValor) values (77, 5, :DIA, 60)"));
    q.param(QStringLiteral("DIA"), dia);
    q.execSQL();
    q.setSQL(QStringLiteral("insert into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento, dtEmissao_Doc) "
                            "values (77, ' 000300', '000300-1/2 ', 60, :DIA), (77, '000301 ', ' 000301-1/1', NULL, "
                            ":DIA)"));
    q.param(QStringLiteral("DIA"), dia);
    q.execSQL();
    TDadosRecibo d;
    d.codigoCliente = QStringLiteral("5");
    d.numeroRecibo = QStringLiteral("77");
    d.dataEmissao = QStringLiteral("08/03/2024");
    d.dinheiro = Currency::deDouble(60);
    d.numeroLancamento = QStringLiteral("000300");
    d.statusLancamento = QStringLiteral("B");
    TComprovantePagamento recibo(imp, c);
    QStringList quarenta;
    for (const TDocumentoRecibo& doc : recibo.lerDocumentos(d))
        quarenta << doc.lancamento + QLatin1Char('|') + doc.documento + QLatin1Char('|') + doc.dataEmissao;
    TFrmRel_Recibo a4(c, true);
    a4.abrirDados(77, 5, d.numeroLancamento, d.statusLancamento);
    QStringList folha;
    for (const QVariantList& l : a4.QrMdRel.dados.linhas)
        folha << l.at(0).toString() + QLatin1Char('|') + l.at(1).toString() + QLatin1Char('|') +
                     l.at(3).toDate().toString(QStringLiteral("dd/MM/yyyy"));
    quarenta.sort();
    folha.sort();
    EXPECT_EQ(quarenta.join(QStringLiteral(" / ")).toStdString(), folha.join(QStringLiteral(" / ")).toStdString());
    EXPECT_EQ(folha.join(QStringLiteral(" / ")).toStdString(),
              "000300|000300-1/2|08/03/2024 / 000301|000301-1/1|08/03/2024");
    // The printed line keeps its columns.
    const QStringList linhas = recibo.montarLinhas(d, QStringLiteral("CLIENTE"), recibo.lerDocumentos(d));
    EXPECT_TRUE(linhas.contains(QStringLiteral("000300      08/03/2024 000300-1/2   60,00")))
        << linhas.join(QLatin1Char('\n')).toStdString();
}

// Each document of a sale's payment receipt prints the same issue date,
// amount, surcharge and discount on the 40-column receipt and on the A4. A
// sale's part paid at sight is a line of its receipt, stored without the
// document's issue date: it is the sale's day, as its card instalments under
// an agreement print it. A line another program wrote without an amount,
// surcharge or discount holds none of them: 0,00 on both, as the settlement
// receipt reads the same columns.
TEST_P(ReimpressaoContraComprovante, CadaDocumentoDoReciboSaiIgualNosDoisLeiautes) {
    const struct {
        const char* nome;
        std::function<TDadosRecibo(db::Conexao&)> preparar;
        QStringList esperadas;   // launch|issue|document|value|surcharge|discount, sorted
    } casos[] = {
        {"venda em dinheiro e um cartão",
         [](db::Conexao& c) {
             c.executar(QStringLiteral("update Sequencial set nrPedidos = 123"));
             VendaDoCaso v(c);
             v.dinheiro(40, 50);
             v.cartao(40, "10", {35, 25});
             TGravacaoVenda g(c, nullptr);
             EXPECT_TRUE(g.salvarNotaFiscal_Fase2(v.v));
             // The sale's day, written over the store's own so a test run
             // at midnight still knows it.
             db::Query q(c);
             q.setSQL(QStringLiteral("update Lancto set dtEmissao = :DIA where dsLancamento = '000124'"));
             q.param(QStringLiteral("DIA"), QDateTime(QDate(2024, 3, 8), QTime(0, 0)));
             q.execSQL();
             TDadosRecibo d;
             d.codigoCliente = QStringLiteral("5");
             d.numeroRecibo = v.pagamento.dinheiro->numeroRecibo;
             d.dataEmissao = QStringLiteral("08/03/2024");
             d.dinheiro = v.pagamento.dinheiro->valor;
             d.cartao = v.pagamento.cartao->valor;
             d.numeroLancamento = g.numeroDaNota;
             d.statusLancamento = QStringLiteral("F");
             return d;
         },
         {"000124|08/03/2024|000124-1/3|40,00|0,00|0,00", "000124|08/03/2024|000124-2/3|35,00|0,00|0,00",
          "000124|08/03/2024|000124-3/3|25,00|0,00|0,00"}},
        {"linha de outro programa sem valor, acréscimo nem desconto",
         [](db::Conexao& c) {
             db::Query q(c);
             q.setSQL(QStringLiteral("insert into Recibo (idRecibo, cdPessoa, dtEmissao, vlValor) values (77, 5, "
                                     ":DIA, 60)"));
             q.param(QStringLiteral("DIA"), QDateTime(QDate(2024, 3, 8), QTime(0, 0)));
             q.execSQL();
             q.setSQL(QStringLiteral("insert into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento, "
                                     "dtEmissao_Doc, vlAcrescimo, vlDesconto) values (77, '000300', '000300-1/2', 60, "
                                     ":DIA, 1.5, -2.25), (77, '000301', '000301-1/1', NULL, :DIA, NULL, NULL)"));
             q.param(QStringLiteral("DIA"), QDateTime(QDate(2024, 3, 8), QTime(0, 0)));
             q.execSQL();
             TDadosRecibo d;
             d.codigoCliente = QStringLiteral("5");
             d.numeroRecibo = QStringLiteral("77");
             d.dataEmissao = QStringLiteral("08/03/2024");
             d.dinheiro = Currency::deDouble(60);
             d.numeroLancamento = QStringLiteral("000300");
             d.statusLancamento = QStringLiteral("B");
             return d;
         },
         {"000300|08/03/2024|000300-1/2|60,00|1,50|-2,25", "000301|08/03/2024|000301-1/1|0,00|0,00|0,00"}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoBanco();
        const TDadosRecibo d = caso.preparar(conexao());
        ASSERT_FALSE(HasFatalFailure());

        // 40 columns: the printed lines under the column heading.
        TComprovantePagamento recibo(imp, conexao());
        const QStringList linhas = recibo.montarLinhas(d, QStringLiteral("CLIENTE"), recibo.lerDocumentos(d));
        const qsizetype titulo = linhas.indexOf(QStringLiteral("LANCAMENTO  EMISSAO    DOCUMENTO    VALOR"));
        ASSERT_GE(titulo, 0);
        QStringList quarenta;
        for (qsizetype k = titulo + 1; k < linhas.size() && linhas.at(k) != QLatin1String(" "); ++k) {
            const QString& l = linhas.at(k);
            quarenta << l.left(12).trimmed() + QLatin1Char('|') + l.mid(12, 11).trimmed() + QLatin1Char('|') +
                            l.mid(23, 13).trimmed() + QLatin1Char('|') + l.mid(36).trimmed();
        }
        // The A4 as printed.
        TFrmRel_Recibo a4(conexao(), true);
        a4.abrirDados(d.numeroRecibo.toInt(), d.codigoCliente.toInt(), d.numeroLancamento, d.statusLancamento);
        const rel::Documento folha = a4.gerar();
        const QStringList lanc = folha.textos(QStringLiteral("QREdsLancamento"));
        const QStringList emissao = folha.textos(QStringLiteral("QREdtEmissao"));
        const QStringList doc = folha.textos(QStringLiteral("QREdsDocumento"));
        const QStringList valor = folha.textos(QStringLiteral("QREvlPagamento"));
        const QStringList acrescimo = folha.textos(QStringLiteral("QREvlAcrescimo"));
        const QStringList desconto = folha.textos(QStringLiteral("QREvlDesconto"));
        ASSERT_EQ(quarenta.size(), lanc.size());
        QStringList noA4;
        for (qsizetype k = 0; k < lanc.size(); ++k) {
            noA4 << lanc.at(k) + QLatin1Char('|') + emissao.value(k) + QLatin1Char('|') + doc.value(k) +
                        QLatin1Char('|') + valor.value(k) + QLatin1Char('|') + acrescimo.value(k) + QLatin1Char('|') +
                        desconto.value(k);
            // The 40 columns print no surcharge nor discount.
            quarenta[k] += QLatin1Char('|') + acrescimo.value(k) + QLatin1Char('|') + desconto.value(k);
        }
        noA4.sort();
        quarenta.sort();
        EXPECT_EQ(noA4.join(QStringLiteral(" / ")).toStdString(), caso.esperadas.join(QStringLiteral(" / ")).toStdString());
        EXPECT_EQ(quarenta.join(QStringLiteral(" / ")).toStdString(),
                  caso.esperadas.join(QStringLiteral(" / ")).toStdString());
    }
}

// The copy of an order stored days ago against the bytes of the receipt
// printed when it was sold: every item line (quantity, prices, the line's
// net), the totals and each tender print alike, with lines whose net is a
// half cent (0,525; 1,005; 2,675), an item cancelled before the payment and
// several tenders; also with an item whose product the customer itself
// supplies to the store.
TEST_P(ReimpressaoContraComprovante, CopiaDeVendaAntigaRepeteAsLinhasDoComprovante) {
    const struct {
        const char* nome;
        std::function<void(VendaDoCaso&)> pagar;
        bool fornecidoPeloCliente = false;   // product 102's supplier is the customer
    } casos[] = {
        {"dinheiro, cartão e crediário", [](VendaDoCaso& v) {
             v.dinheiro(1.22, 5);
             v.cartao(40, "10", {2});
             v.crediario({1, 1.01});
         }},
        {"cheque e PIX", [](VendaDoCaso& v) {
             v.cheque("000777", 2.61, 0);
             v.transferencia("17", 2.62);
         }},
        {"dinheiro, um item do produto que o próprio cliente fornece", [](VendaDoCaso& v) { v.dinheiro(5.23, 10); },
         true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoBanco();
        for (int p : {102, 103, 104, 105})
            conexao().executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal) values (%1, 'P%1', 10)")
                                   .arg(p));
        if (caso.fornecidoPeloCliente)
            conexao().executar(QStringLiteral("update Produto set cdPessoa = 5 where cdProduto = 102"));
        VendaDoCaso venda(conexao());
        venda.itens.Clear();
        TLista<TItemNF> cancelados;
        const struct {
            int codigo;
            double quantidade;
            std::int64_t preco;   // ten-thousandths
        } itens[] = {{102, 1.5, 3500}, {103, 3, 3350}, {101, 2, 99900}, {104, 0.5, 20100}, {105, 1, 26750}};
        Currency produtos;
        int n = 0;
        for (const auto& it : itens) {
            auto i = TItemNF::Novo();
            i->_numeroItem = ++n;
            i->_codigo = QString::number(it.codigo);
            i->_descricao = QStringLiteral("P%1").arg(it.codigo);
            i->_quantidade = it.quantidade;
            i->_precoUnitario = Currency::deBruto(it.preco);
            i->_precoOriginal = Currency::deBruto(it.preco);
            i->_PrecoReal = Currency::deBruto(it.preco);
            i->_precoTotal = decimal::totalDaLinha(it.quantidade, i->_precoUnitario);
            i->_PrecoRealTotal = i->_precoTotal;
            i->_CFOP = QStringLiteral("5102");
            i->_CST_ICMS = QStringLiteral("0102");
            i->_isProduto = true;
            i->_alterarEstoque = true;
            // The third item (two of 99,90) is cancelled before the payment.
            if (it.codigo == 101) {
                cancelados.Add(std::move(i));
                continue;
            }
            produtos += valorDaLinha(*i);
            venda.itens.Add(std::move(i));
        }
        venda.v.listaDeItensCancelados = &cancelados;
        venda.totais._vTotalProdutos = produtos;
        venda.totais._vTotalNF = produtos;
        venda.pagamento.valor = produtos;
        ASSERT_EQ(produtos.formatar(2), QStringLiteral("5,23"));
        caso.pagar(venda);
        TGravacaoVenda g(conexao(), nullptr);
        ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v))
            << (roteiro.mostradas().empty() ? std::string() : roteiro.mostradas()[0].texto.toStdString());
        TVendaComprovante doCaixa;
        doCaixa.itens = &venda.itens;
        doCaixa.totais = &venda.totais;
        doCaixa.dest = &venda.dest;
        doCaixa.pagamento = &venda.pagamento;
        doCaixa.numeroDaNota = g.numeroDaNota;
        const QStringList comprovante = TComprovanteVenda(imp).montarLinhas(doCaixa);
        const QStringList copia = linhasReimpressaoPedido(lerPedidoReimpressao(conexao(), g.numeroDaNota, 5),
                                                          {QStringLiteral("MERCADO KELV"), QString(), false},
                                                          QDate::currentDate().addDays(40));
        // The item lines: from the one after the column heading to the rule.
        const auto itensDe = [](const QStringList& l) {
            QStringList r;
            qsizetype k = l.indexOf(QStringLiteral("Qtd     Preco    Preco Desc      Total")) + 2;
            for (; k > 1 && k < l.size() && !l.at(k).startsWith(QLatin1String("-----")); ++k) r << l.at(k).trimmed();
            return r;
        };
        const QStringList noComprovante = itensDe(comprovante), naCopia = itensDe(copia);
        EXPECT_EQ(naCopia.join(QLatin1Char('\n')).toStdString(), noComprovante.join(QLatin1Char('\n')).toStdString());
        const auto valorDe = [](const QStringList& l, const char* inicio) {
            for (const QString& x : l)
                if (x.startsWith(QLatin1String(inicio))) return valorNoFim(x).formatar(2);
            return QStringLiteral("?");
        };
        EXPECT_EQ(valorDe(copia, "SUB TOTAL"), valorDe(comprovante, "SUB TOTAL"));
        EXPECT_EQ(valorDe(copia, "TOTAL"), valorDe(comprovante, "TOTAL"));
        EXPECT_EQ(valorDe(copia, "TOTAL"), QStringLiteral("5,23"));
        EXPECT_EQ(texto(daCopia(copia)), texto(doComprovante(comprovante))) << copia.join(QLatin1Char('\n')).toStdString();
        // The A4 of the same order lists the same four items.
        TfrmRelPedidos a4(conexao());
        ASSERT_TRUE(prepararRelatorioReimpressao(a4, conexao(), g.numeroDaNota, 5, {}, QDate::currentDate()));
        QStringList noA4;
        const int codigo = a4.QrMdRel.dados.indice(QStringLiteral("cdProduto"));
        for (const QVariantList& linha : a4.QrMdRel.dados.linhas) noA4 << linha.value(codigo).toString();
        EXPECT_EQ(noA4.join(QLatin1Char(',')).toStdString(), "102,103,104,105");
    }
}

// The documents of a payment receipt in one order on every engine and both
// layouts: by launch, then by instalment ("-2/12" before "-10/12"), however
// the rows were written and whichever part of the reading gives them (the
// receipt's lines or the sale's card instalments).
TEST_P(ReimpressaoContraComprovante, DocumentosDoReciboNaOrdemDasParcelasNosDoisLeiautes) {
    const struct {
        const char* nome;
        std::function<TDadosRecibo(db::Conexao&)> preparar;
        QStringList documentos;
    } casos[] = {
        {"recibo de outro programa, linhas escritas fora de ordem",
         [](db::Conexao& c) {
             db::Query q(c);
             q.setSQL(QStringLiteral("insert into Recibo (idRecibo, cdPessoa, dtEmissao, vlValor) values (77, 5, "
                                     ":DIA, 130)"));
             q.param(QStringLiteral("DIA"), QDateTime(QDate(2024, 3, 8), QTime(0, 0)));
             q.execSQL();
             const QStringList escritos{QStringLiteral("000300-7/12"),  QStringLiteral("000300-12/12"),
                                        QStringLiteral("000300-1/12"),  QStringLiteral("000300-10/12"),
                                        QStringLiteral("000300-3/12"),  QStringLiteral("000300-2/12"),
                                        QStringLiteral("000299-1/1"),   QStringLiteral("000300-11/12"),
                                        QStringLiteral("000300-5/12"),  QStringLiteral("000300-9/12"),
                                        QStringLiteral("000300-4/12"),  QStringLiteral("000300-8/12"),
                                        QStringLiteral("000300-6/12")};
             for (const QString& doc : escritos) {
                 q.setSQL(QStringLiteral("insert into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento, "
                                         "dtEmissao_Doc) values (77, :L, :D, 10, :DIA)"));
                 q.param(QStringLiteral("L"), doc.left(6));
                 q.param(QStringLiteral("D"), doc);
                 q.param(QStringLiteral("DIA"), QDateTime(QDate(2024, 3, 8), QTime(0, 0)));
                 q.execSQL();
             }
             TDadosRecibo d;
             d.codigoCliente = QStringLiteral("5");
             d.numeroRecibo = QStringLiteral("77");
             d.dataEmissao = QStringLiteral("08/03/2024");
             d.dinheiro = Currency::deDouble(130);
             d.numeroLancamento = QStringLiteral("000300");
             d.statusLancamento = QStringLiteral("B");
             return d;
         },
         {QStringLiteral("000299-1/1"), QStringLiteral("000300-1/12"), QStringLiteral("000300-2/12"),
          QStringLiteral("000300-3/12"), QStringLiteral("000300-4/12"), QStringLiteral("000300-5/12"),
          QStringLiteral("000300-6/12"), QStringLiteral("000300-7/12"), QStringLiteral("000300-8/12"),
          QStringLiteral("000300-9/12"), QStringLiteral("000300-10/12"), QStringLiteral("000300-11/12"),
          QStringLiteral("000300-12/12")}},
        {"venda em dinheiro e um cartão em nove parcelas",
         [](db::Conexao& c) {
             c.executar(QStringLiteral("update Sequencial set nrPedidos = 123"));
             VendaDoCaso v(c);
             v.dinheiro(10, 10);
             v.cartao(40, "10", {10, 10, 10, 10, 10, 10, 10, 10, 10});
             TGravacaoVenda g(c, nullptr);
             EXPECT_TRUE(g.salvarNotaFiscal_Fase2(v.v));
             TDadosRecibo d;
             d.codigoCliente = QStringLiteral("5");
             d.numeroRecibo = v.pagamento.dinheiro->numeroRecibo;
             d.dataEmissao = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
             d.dinheiro = v.pagamento.dinheiro->valor;
             d.cartao = v.pagamento.cartao->valor;
             d.numeroLancamento = g.numeroDaNota;
             d.statusLancamento = QStringLiteral("F");
             return d;
         },
         // The store keeps a document's last ten characters.
         {QStringLiteral("00124-1/10"), QStringLiteral("00124-2/10"), QStringLiteral("00124-3/10"),
          QStringLiteral("00124-4/10"), QStringLiteral("00124-5/10"), QStringLiteral("00124-6/10"),
          QStringLiteral("00124-7/10"), QStringLiteral("00124-8/10"), QStringLiteral("00124-9/10"),
          QStringLiteral("0124-10/10")}},
        {"a mesma venda com um número de seis algarismos",
         [](db::Conexao& c) {
             c.executar(QStringLiteral("update Sequencial set nrPedidos = 654320"));
             VendaDoCaso v(c);
             v.dinheiro(10, 10);
             v.cartao(40, "10", {10, 10, 10, 10, 10, 10, 10, 10, 10});
             TGravacaoVenda g(c, nullptr);
             EXPECT_TRUE(g.salvarNotaFiscal_Fase2(v.v));
             TDadosRecibo d;
             d.codigoCliente = QStringLiteral("5");
             d.numeroRecibo = v.pagamento.dinheiro->numeroRecibo;
             d.dataEmissao = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
             d.dinheiro = v.pagamento.dinheiro->valor;
             d.cartao = v.pagamento.cartao->valor;
             d.numeroLancamento = g.numeroDaNota;
             d.statusLancamento = QStringLiteral("F");
             return d;
         },
         // Cut to ten characters every document is as long as the others:
         // the tenth sorts before the first as text.
         {QStringLiteral("54321-1/10"), QStringLiteral("54321-2/10"), QStringLiteral("54321-3/10"),
          QStringLiteral("54321-4/10"), QStringLiteral("54321-5/10"), QStringLiteral("54321-6/10"),
          QStringLiteral("54321-7/10"), QStringLiteral("54321-8/10"), QStringLiteral("54321-9/10"),
          QStringLiteral("4321-10/10")}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        novoBanco();
        const TDadosRecibo d = caso.preparar(conexao());
        ASSERT_FALSE(HasFatalFailure());
        TComprovantePagamento recibo(imp, conexao());
        const QStringList linhas = recibo.montarLinhas(d, QStringLiteral("CLIENTE"), recibo.lerDocumentos(d));
        const qsizetype titulo = linhas.indexOf(QStringLiteral("LANCAMENTO  EMISSAO    DOCUMENTO    VALOR"));
        ASSERT_GE(titulo, 0);
        QStringList quarenta;
        for (qsizetype k = titulo + 1; k < linhas.size() && linhas.at(k) != QLatin1String(" "); ++k)
            quarenta << linhas.at(k).mid(23, 13).trimmed();
        TFrmRel_Recibo a4(conexao(), true);
        a4.abrirDados(d.numeroRecibo.toInt(), d.codigoCliente.toInt(), d.numeroLancamento, d.statusLancamento);
        const QStringList noA4 = a4.gerar().textos(QStringLiteral("QREdsDocumento"));
        EXPECT_EQ(quarenta.join(QStringLiteral(", ")).toStdString(), caso.documentos.join(QStringLiteral(", ")).toStdString());
        EXPECT_EQ(noA4.join(QStringLiteral(", ")).toStdString(), caso.documentos.join(QStringLiteral(", ")).toStdString());
    }
}

// The documents as "launch|document|value|issue".
QStringList linhasDosDocumentos(const QList<TLinhaDocumentoRecibo>& linhas) {
    QStringList r;
    for (const TLinhaDocumentoRecibo& l : linhas)
        r << l.lancamento + QLatin1Char('|') + l.documento + QLatin1Char('|') + l.valor.formatar(2) + QLatin1Char('|') +
                 l.emissao.toString(QStringLiteral("dd/MM/yyyy"));
    return r;
}

// A sale another program stored, its status as that program writes it ('F ',
// kept so by SQLite; 'f'), and its receipt asked for by the status as read
// from the launch's row: the receipt its till rows name is found under that
// key (not under the key cut of its blanks, which is no row's on SQLite),
// and the part paid at sight takes the sale's day.
TEST_P(ReimpressaoContraComprovante, ReciboDaVendaPeloStatusComoLidoDaLinha) {
    const QDateTime dia(QDate(2024, 3, 8), QTime(0, 0));
    for (const char* status : {"F", "F ", "f"}) {
        SCOPED_TRACE(std::string("'") + status + "'");
        novoBanco();
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, vlValor, vlDesconto, "
                                "vlAcrescimo) values ('000300', 5, :S, :DIA, 30, 0, 0)"));
        q.param(QStringLiteral("S"), QString::fromLatin1(status));
        q.param(QStringLiteral("DIA"), dia);
        q.execSQL();
        q.setSQL(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, cdPessoa_1, dtData, vlValor, "
                                "dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa, nrRecibo) values ('000300', 5, :S, "
                                "5, :DIA, 30, 'C', 'Dinheiro', 'Venda de Produtos', 1, 1, 41)"));
        q.param(QStringLiteral("S"), QString::fromLatin1(status));
        q.param(QStringLiteral("DIA"), dia);
        q.execSQL();
        q.setSQL(QStringLiteral("insert into Recibo (idRecibo, cdPessoa, dtEmissao, vlValor) values (41, 5, :DIA, 30)"));
        q.param(QStringLiteral("DIA"), dia);
        q.execSQL();
        conexao().executar(QStringLiteral("insert into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento) "
                                          "values (41, '000300', '000300-0/1', 30)"));
        q.setSQL(QStringLiteral("select dsStatus from Lancto where dsLancamento = '000300'"));
        q.open();
        ASSERT_FALSE(q.eof());
        const QString lido = q.campo(0).asString();
        q.close();
        EXPECT_EQ(reciboDaVenda(conexao(), 5, QStringLiteral("000300"), lido), 41);
        EXPECT_EQ(linhasDosDocumentos(lerDocumentosDoRecibo(conexao(), 0, 5, QStringLiteral("000300"), lido))
                      .join(QStringLiteral(" / "))
                      .toStdString(),
                  "000300|000300-0/1|30,00|08/03/2024");
    }
}

INSTANCIAR_EM_CADA_BANCO(ReimpressaoContraComprovante);

}  // namespace contra_comprovante

} // namespace arquivo_ReimpressaoContraComprovanteTest
