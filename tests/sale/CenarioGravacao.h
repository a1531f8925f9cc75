#pragma once
// The sale that the load, crash and fault tests of the store (and its
// benchmark) store over and over: two goods (one with a batch) and a
// service, paid in cash with change, by a bank transfer to an account (a
// MovConta row, numbered MAX + 1) and by a cheque (a Cheque row, numbered
// MAX + 1). Header-only: bench/ uses it without the test fixtures.

#include "core/NotaEletronica.h"
#include "core/Objetos.h"
#include "payment/ClassesPagamento.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/money/Currency.h"
#include "platform/money/TextoDecimal.h"
#include "sale/store/GravacaoVenda.h"

#include <QDate>
#include <QMap>
#include <QStringList>

#include <memory>

namespace cenario_gravacao {

// The counter before the first sale: the first number is 001001.
inline constexpr int CONTADOR_INICIAL = 1000;
// Numbers already in MovConta and Cheque: the store's go on from there.
inline constexpr int ULTIMO_MOVCONTA = 50;
inline constexpr int ULTIMO_CHEQUE = 70;
// Stock of each good, and of the batch, before the first sale.
inline constexpr double ESTOQUE_INICIAL = 1000000;
// What one sale takes from stock: good 201 (and its batch LC), good 202.
inline constexpr double QTD_201 = 1;
inline constexpr double QTD_202 = 2;

inline const QString& contaDaTransferencia() {
    static const QString conta = QStringLiteral("0001-9");
    return conta;
}

// The customer, the goods, the batch balance and the numbers the sales
// continue from.
inline void prepararBase(db::Conexao& c) {
    c.executar(QStringLiteral("update Sequencial set nrPedidos = %1").arg(CONTADOR_INICIAL));
    c.executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, dsAtivo) values (5, 'CLIENTE', 'N')"));
    for (const char* p : {"201", "202", "900"})
        c.executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, nrQtdReal) values (%1, 'P%1', %2)")
                       .arg(QLatin1String(p))
                       .arg(ESTOQUE_INICIAL, 0, 'f', 0));
    c.executar(QStringLiteral("insert into IteLote (cdProduto, nrLote, nrQtd, dsLancamento, cdPessoa) "
                              "values (201, 'LC', %1, '', -1)")
                   .arg(ESTOQUE_INICIAL, 0, 'f', 0));
    c.executar(QStringLiteral("insert into MovConta (cdlancto, nrConta) values (%1, 'X')").arg(ULTIMO_MOVCONTA));
    c.executar(QStringLiteral("insert into Cheque (nrCodigo, cdPessoa, vlCheque) values (%1, 9, 1)").arg(ULTIMO_CHEQUE));
}

// A sale of the till with no lines and no payment yet: the customer 5, the
// seller 7, the operator 17 and the till's shift values; `item` adds a line
// (its totals go into the sale's and its payment's).
struct VendaEmBranco {
    explicit VendaEmBranco(db::Conexao& c, int caixa = 1, int turno = 1) : pagamento(&c) {
        dest._CODIGO = QStringLiteral("5");
        dest._UF = QStringLiteral("SE");
        dest._codigoVendedor = QStringLiteral("7");
        v.listaDeItensNF = &itens;
        v.listaDeItensCancelados = &cancelados;
        v.dest = &dest;
        v.totaisNF = &totais;
        v.pagamento = &pagamento;
        v.dataServidor = QStringLiteral("01/01/2000");   // re-read by the store
        v.codigoOperador = QStringLiteral("17");
        v.vTurno = QString::number(turno);
        v.numeroDoCaixaECF = QString::number(caixa);
    }
    VendaEmBranco(const VendaEmBranco&) = delete;
    VendaEmBranco& operator=(const VendaEmBranco&) = delete;

    TItemNF* item(const QString& codigo, double quantidade, double preco, bool produto = true) {
        auto i = TItemNF::Novo();
        i->_numeroItem = itens.Count() + 1;
        i->_codigo = codigo;
        i->_descricao = QStringLiteral("Item ") + codigo;
        i->_quantidade = quantidade;
        i->_precoUnitario = Currency::deDouble(preco);
        i->_precoOriginal = Currency::deDouble(preco);
        i->_PrecoReal = Currency::deDouble(preco);
        i->_CFOP = QStringLiteral("5102");
        i->_CST_ICMS = QStringLiteral("0102");
        i->_isProduto = produto;
        i->_alterarEstoque = produto;
        // The line's value as the sale screen makes it: the exact product,
        // once to the cent.
        const Currency valor = decimal::valorDaLinha(quantidade, i->_precoUnitario);
        totais._vTotalProdutos += valor;
        totais._vTotalNF += valor;
        // The payment is for the sale's total (the store refuses tenders
        // that do not add up to it).
        pagamento.valor = totais._vTotalNF;
        return itens.Add(std::move(i));
    }

    TLista<TItemNF> itens;
    TLista<TItemNF> cancelados;
    TDestinatario2G dest;
    TImpostosNF totais;
    TPagamentoComposto pagamento;
    TVendaParaGravar v;
};

// The scenario's sale of the till (shift 1) with its lines and its payment.
struct Venda : VendaEmBranco {
    explicit Venda(db::Conexao& c, int caixa = 1) : VendaEmBranco(c, caixa) {
        TItemNF* comLote = item(QStringLiteral("201"), QTD_201, 4);
        auto lote = TLoteValidade::Novo();
        lote->_nLote = QStringLiteral("LC");
        lote->_qLote = QTD_201;
        lote->_dVal = QDateTime(QDate(2030, 6, 1), QTime(0, 0));
        comLote->adicionarLote(std::move(lote));
        item(QStringLiteral("202"), QTD_202, 1.5);
        item(QStringLiteral("900"), 1, 1, false);   // a service: no stock

        // 8,00: 4,00 in cash (5,00 handed over), 3,00 by transfer, 1,00 by cheque.
        pagamento.valor = totais._vTotalNF;
        pagamento.addPagamentoEmDinheiro(Currency::deDouble(4), Currency::deDouble(5));
        pagamento.addPagamentoEmTransferencia(Currency::deDouble(3), contaDaTransferencia(), QStringLiteral("17"),
                                              QStringLiteral("12345678000199"));
        pagamento.addPagamentoEmCheque(Currency::deDouble(1));
        auto ch = std::make_unique<TCheque>();
        ch->numeroBanco = QStringLiteral("001");
        ch->agencia = QStringLiteral("1234");
        ch->numeroConta = QStringLiteral("55");
        ch->numeroCheque = QStringLiteral("000123");
        ch->nomeTitular = QStringLiteral("TITULAR");
        ch->valor = Currency::deDouble(1);
        ch->data = QDate::currentDate().addDays(30);
        pagamento.cheque->cheques.Add(std::move(ch));
    }
};

// --- reading the database back ------------------------------------------------

// Every row of a query, its columns as text joined by "|" (NULL as "null").
inline QStringList linhas(db::Conexao& c, const QString& sql) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    QStringList r;
    for (; !q.eof(); q.next()) {
        QStringList colunas;
        for (int i = 0; i < q.quantidadeDeCampos(); ++i) {
            const db::Campo campo = q.campo(i);
            colunas << (campo.isNull() ? QStringLiteral("null") : campo.valor().toString());
        }
        r << colunas.join(QLatin1Char('|'));
    }
    return r;
}

inline qint64 numero(db::Conexao& c, const QString& sql) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    return q.eof() || q.campo(0).isNull() ? 0 : q.campo(0).asLargeInt();
}

inline double real(db::Conexao& c, const QString& sql) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    return q.eof() ? 0 : q.campo(0).asFloat();
}

// The tables a sale may touch, before or after the commit.
inline const QStringList& tabelasDaVenda() {
    static const QStringList t{QStringLiteral("Sequencial"), QStringLiteral("Lancto"),     QStringLiteral("IteLcto"),
                               QStringLiteral("IteLote"),    QStringLiteral("Produto"),    QStringLiteral("Parcela"),
                               QStringLiteral("Recibo"),     QStringLiteral("IteRecibo"),  QStringLiteral("Caixa"),
                               QStringLiteral("MovConta"),   QStringLiteral("Cheque"),     QStringLiteral("Pessoa"),
                               QStringLiteral("Orcamento"),  QStringLiteral("Comanda"),    QStringLiteral("Mesa"),
                               QStringLiteral("IteComposicao"), QStringLiteral("UsoPontos"), QStringLiteral("LogEventos"),
                               QStringLiteral("IteLctoLote")};
    return t;
}

// The whole content of those tables, each table's rows sorted: two equal
// snapshots mean the database is exactly as it was.
inline QStringList instantaneo(db::Conexao& c) {
    QStringList r;
    for (const QString& t : tabelasDaVenda()) {
        QStringList l = linhas(c, QStringLiteral("select * from ") + t);
        l.sort();
        r << QStringLiteral("== ") + t;
        r << l;
    }
    return r;
}

// Rows per table.
inline QMap<QString, qint64> contagens(db::Conexao& c) {
    QMap<QString, qint64> r;
    for (const QString& t : tabelasDaVenda()) r[t] = numero(c, QStringLiteral("select count(*) from ") + t);
    return r;
}

} // namespace cenario_gravacao
