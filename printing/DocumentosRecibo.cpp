#include "printing/DocumentosRecibo.h"
#include "core/ComparacaoCodigos.h"

#include "core/PartesParcela.h"
#include "core/ReciboDaVenda.h"
#include "core/RecebivelCartao.h"
#include "platform/db/Query.h"

#include <algorithm>

namespace {

QDate dataOuNada(const db::Campo& c) { return c.isNull() ? QDate() : c.asDate(); }

// A launch of status "B" (a settlement, a card company's receivable) is no
// sale: it has no sale receipt nor receivables of a sale. The status is the
// launch's as given, which another program may have written 'b' or 'B '; as
// a key in the queries below it is kept as given (its row holds it so).
bool naoEVenda(const QString& status) { return mesmoCodigo(status, QStringLiteral("B")); }

// A column in order with its NULLs after every value, on every engine (SQLite
// puts them first, PostgreSQL last).
QString porUltimoONulo(const QString& coluna) {
    return QStringLiteral("CASE WHEN ") + coluna + QStringLiteral(" IS NULL THEN 1 ELSE 0 END, ") + coluna;
}

// The order of a receipt's lines (alias `D`) on every engine: by launch, then
// by instalment, a shorter document first ("-2/12" before "-10/12"); the
// instalment's number decides last (porNumeroDaParcela). A line another
// program left without launch or document comes after the others (of the
// receipt, of its launch), and lines of the same document by their due date
// and values, so that no two engines print them apart.
QString ordemDasLinhas() {
    return porUltimoONulo(QStringLiteral("D.dsLancamento")) +
           QStringLiteral(", CASE WHEN D.dsDocumento IS NULL THEN 1 ELSE 0 END, ") +
           parcela::ordemDoDocumento(QStringLiteral("D")) + QStringLiteral(", ") +
           porUltimoONulo(QStringLiteral("D.dtVencimento_Doc")) + QStringLiteral(", ") +
           porUltimoONulo(QStringLiteral("D.vlPagamento")) + QStringLiteral(", ") +
           porUltimoONulo(QStringLiteral("D.vlAcrescimo")) + QStringLiteral(", ") +
           porUltimoONulo(QStringLiteral("D.vlDesconto")) + QStringLiteral(", ") +
           porUltimoONulo(QStringLiteral("D.dtEmissao_Doc"));
}

const char* const COLUNAS_DO_RECIBO = "I.dsLancamento, I.dsDocumento, I.vlPagamento, I.dtEmissao_Doc, "
                                      "I.dtVencimento_Doc, I.vlAcrescimo, I.vlDesconto";

// The receipt's own key is idRecibo (IteRecibo.nrRecibo points at it). The
// instalments of a sale under an agreement (the card that goes with it)
// follow the receipt's lines; the part paid at sight is both a line of the
// receipt and an instalment of the sale, and is listed once (the instalment
// is left out). Every line of the receipt is listed, two equal ones too (a
// document paid in two equal parts): the receipt's amount counts both.
QString sqlDocumentosRecibo() {
    return QStringLiteral("SELECT D.* FROM (SELECT ") + QLatin1String(COLUNAS_DO_RECIBO) + QStringLiteral(
        " FROM Recibo R {NOLOCK} INNER JOIN IteRecibo I {NOLOCK} ON R.idRecibo = I.nrRecibo "
        "Where R.idRecibo = :N_RECIBO "
        "union all "
        "SELECT P.dsLancamento, P.dsDocumento, P.vlvalor vlPagamento, L.dtEmissao dtEmissao_Doc, "
        "L.dtEmissao dtVencimento_Doc, 0 vlAcrescimo, 0 vlDesconto "
        "FROM Parcela P {NOLOCK} Inner Join Lancto L {NOLOCK} "
        "On P.cdPessoa = L.cdPessoa and P.dsstatus = L.dsstatus and P.dslancamento = L.dslancamento "
        "Where P.dslancamento = :lancamento and P.cdPessoa = :cdPessoa and P.dsstatus = :status "
        "and L.cdConvenio is not null "
        "and not exists (Select 1 From IteRecibo J {NOLOCK} Where J.nrRecibo = :N_RECIBO "
        "and J.dsLancamento = P.dsLancamento and J.dsDocumento = P.dsDocumento)"
        ") D ORDER BY ") + ordemDasLinhas();
}

// Only the receipt's own lines, in the same order.
QString sqlLinhasDoRecibo() {
    return QStringLiteral("SELECT D.* FROM (SELECT ") + QLatin1String(COLUNAS_DO_RECIBO) +
           QStringLiteral(" FROM Recibo R {NOLOCK} INNER JOIN IteRecibo I {NOLOCK} ON R.idRecibo = I.nrRecibo "
                          "Where R.idRecibo = :N_RECIBO) D ORDER BY ") +
           ordemDasLinhas();
}

TLinhaDocumentoRecibo linhaLida(const db::Query& q) {
    TLinhaDocumentoRecibo l;
    l.lancamento = q.campo(QStringLiteral("dsLancamento")).asString().trimmed();
    l.documento = q.campo(QStringLiteral("dsDocumento")).asString().trimmed();
    l.valor = q.campo(QStringLiteral("vlPagamento")).asCurrency();
    l.acrescimo = q.campo(QStringLiteral("vlAcrescimo")).asCurrency();
    l.desconto = q.campo(QStringLiteral("vlDesconto")).asCurrency();
    l.emissao = dataOuNada(q.campo(QStringLiteral("dtEmissao_Doc")));
    l.vencimento = dataOuNada(q.campo(QStringLiteral("dtVencimento_Doc")));
    return l;
}

// The day the launch was stored, from its own row (the receipt's printed
// date is the day it is printed, which a reprint makes another); invalid when
// there is no such launch.
QDate diaDoLancamento(db::Conexao& conexao, const QString& numeroLancamento, int cdPessoa, const QString& status) {
    if (numeroLancamento.trimmed().isEmpty()) return {};
    db::Query q(conexao);
    q.setSQL(QStringLiteral("SELECT dtEmissao FROM Lancto {NOLOCK} WHERE dsLancamento = :N and cdPessoa = :PESSOA "
                            "and dsStatus = :STATUS"));
    q.param(QStringLiteral("N"), numeroLancamento.trimmed());
    q.param(QStringLiteral("PESSOA"), cdPessoa);
    q.param(QStringLiteral("STATUS"), status);
    q.open();
    const QDate dia = q.eof() ? QDate() : dataOuNada(q.campo(QStringLiteral("dtEmissao")));
    q.close();
    return dia;
}

// The instalments of the sale's card receivables (issued on `dia`, the
// sale's), after the rows above.
void lerParcelasDosRecebiveis(db::Conexao& conexao, const QString& numeroLancamento, int cdPessoa,
                              const QString& status, const QDate& dia, QList<TLinhaDocumentoRecibo>& r) {
    if (numeroLancamento.trimmed().isEmpty() || naoEVenda(status)) return;
    if (!dia.isValid()) return;
    db::Query q(conexao);
    for (const TChaveRecebivel& k : recebiveisCartaoDaVenda(conexao, numeroLancamento.trimmed(), cdPessoa, dia).daVenda) {
        // By instalment number, as the printed order lists them.
        q.setSQL(QStringLiteral("SELECT P.dsLancamento, P.dsDocumento, P.vlValor, L.dtEmissao, P.dtVencimento "
                                "FROM Parcela P {NOLOCK} Inner Join Lancto L {NOLOCK} On P.cdPessoa = L.cdPessoa "
                                "and P.dsStatus = L.dsStatus and P.dsLancamento = L.dsLancamento "
                                "Where P.dsLancamento = :N and P.cdPessoa = :PESSOA and ") + statusSql(QStringLiteral("P.dsStatus"), {"B"}) + QStringLiteral(" "
                                "Order By ") + parcela::ordemDaParcela(QStringLiteral("P")));
        q.param(QStringLiteral("N"), k.dsLancamento);
        q.param(QStringLiteral("PESSOA"), k.cdPessoa);
        q.open();
        for (; !q.eof(); q.next()) {
            TLinhaDocumentoRecibo l;
            l.lancamento = q.campo(QStringLiteral("dsLancamento")).asString().trimmed();
            l.documento = q.campo(QStringLiteral("dsDocumento")).asString().trimmed();
            // A receivable's instalment is listed at its value, without
            // surcharge or discount of its own.
            l.valor = q.campo(QStringLiteral("vlValor")).asCurrency();
            l.emissao = q.campo(QStringLiteral("dtEmissao")).asDate();
            l.vencimento = q.campo(QStringLiteral("dtVencimento")).asDate();
            r << l;
        }
        q.close();
    }
}

// The instalment's number in its document ("54321-9/10" is 9), -1 when it
// has none.
int numeroDaParcela(const QString& documento) {
    const qsizetype barra = documento.lastIndexOf(QLatin1Char('/'));
    const qsizetype traco = barra < 0 ? -1 : documento.lastIndexOf(QLatin1Char('-'), barra);
    bool ok = false;
    const int n = traco < 0 ? 0 : documento.mid(traco + 1, barra - traco - 1).toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

// Within each launch, the documents with an instalment number by that number:
// a document keeps its last ten characters, so with a launch number of six
// digits or more every one is as long as the others and "4321-10/10" sorts
// before "54321-1/10" as text. The rest keep the query's order.
void porNumeroDaParcela(QList<TLinhaDocumentoRecibo>& linhas) {
    for (qsizetype inicio = 0; inicio < linhas.size();) {
        qsizetype fim = inicio + 1;
        while (fim < linhas.size() && linhas.at(fim).lancamento == linhas.at(inicio).lancamento) ++fim;
        std::stable_sort(linhas.begin() + inicio, linhas.begin() + fim,
                         [](const TLinhaDocumentoRecibo& a, const TLinhaDocumentoRecibo& b) {
                             const int na = numeroDaParcela(a.documento);
                             const int nb = numeroDaParcela(b.documento);
                             if ((na < 0) != (nb < 0)) return na >= 0;
                             return na < nb;
                         });
        inicio = fim;
    }
}

}  // namespace

int reciboDaVenda(db::Conexao& conexao, int cdPessoa, const QString& lancamento, const QString& status) {
    if (lancamento.trimmed().isEmpty() || naoEVenda(status)) return 0;
    db::Query q(conexao);
    q.setSQL(sqlRecibosDaVenda(true));
    ligarRecibosDaVenda(q, cdPessoa, status, lancamento.trimmed());
    q.open();
    QList<int> recibos;
    for (; !q.eof(); q.next()) recibos << q.campo(0).asInteger();
    q.close();
    return recibos.size() == 1 && recibos.first() >= 1 ? recibos.first() : 0;
}

int reciboDosDocumentos(db::Conexao& conexao, int numeroRecibo, int cdPessoa, const QString& lancamento,
                        const QString& status) {
    return numeroRecibo >= 1 ? numeroRecibo : reciboDaVenda(conexao, cdPessoa, lancamento, status);
}

QList<TLinhaDocumentoRecibo> lerDocumentosDoRecibo(db::Conexao& conexao, int numeroRecibo, int cdPessoa,
                                                   const QString& lancamento, const QString& status) {
    QList<TLinhaDocumentoRecibo> r;
    numeroRecibo = reciboDosDocumentos(conexao, numeroRecibo, cdPessoa, lancamento, status);
    const QDate dia = diaDoLancamento(conexao, lancamento, cdPessoa, status);
    db::Query q(conexao);
    q.setSQL(sqlDocumentosRecibo());
    q.param(QStringLiteral("N_RECIBO"), numeroRecibo);
    q.param(QStringLiteral("lancamento"), lancamento);
    q.param(QStringLiteral("cdPessoa"), cdPessoa);
    q.param(QStringLiteral("status"), status);
    q.open();
    for (; !q.eof(); q.next()) {
        TLinhaDocumentoRecibo l = linhaLida(q);
        // The store writes the sale's part paid at sight as a line of its
        // receipt without the document's issue date: that document is the
        // sale's, issued the day it was stored, as the query gives its card
        // instalments under an agreement (L.dtEmissao). Lines of other
        // launches keep what they hold.
        if (!l.emissao.isValid() && l.lancamento == lancamento.trimmed()) l.emissao = dia;
        r << l;
    }
    q.close();
    porNumeroDaParcela(r);
    lerParcelasDosRecebiveis(conexao, lancamento, cdPessoa, status, dia, r);
    return r;
}

QList<TLinhaDocumentoRecibo> lerLinhasDoRecibo(db::Conexao& conexao, int numeroRecibo) {
    QList<TLinhaDocumentoRecibo> r;
    db::Query q(conexao);
    q.setSQL(sqlLinhasDoRecibo());
    q.param(QStringLiteral("N_RECIBO"), numeroRecibo);
    q.open();
    for (; !q.eof(); q.next()) r << linhaLida(q);
    q.close();
    porNumeroDaParcela(r);
    return r;
}
