/*
 * Reads a customer's credit position from the database and hands it back as values and ready-made
 * grid texts. A caller loads the customers first, then asks for the list of one option, the totals
 * of a period or the cheques of a status. The queries on open instalments grow from one shared
 * text, PARCELAS_ABERTAS, so lists and totals select the same debts. One query object serves
 * several statements in turn, each closed before the next is set.
 */
#include "customers/ConsultaCredito.h"
#include "customers/LancamentoDigitado.h"
#include "core/ComparacaoCodigos.h"

#include "core/DAOEndereco.h"
#include "core/PartesLancamento.h"
#include "core/PartesParcela.h"
#include "core/ValorCheque.h"
#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"

#include <functional>

namespace {

QString rs(Currency v) { return QStringLiteral("R$ ") + decimal::formatarMoeda(v); }
QString data(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// The sum over the rows of `sql` of column 0, each row read by `valor`: a
// server's single sum, or lines each counted at the cent as their lists show
// them (cheques, instalments' balances).
Currency somaDasLinhas(db::Query& q, const QString& sql, const std::function<void(db::Query&)>& parametros,
                       Currency (*valor)(const db::Campo&)) {
    // The text is set before `parametros` binds to it, and the query is closed at the end so that
    // the caller can reuse the same object. With no rows the result is zero.
    q.setSQL(sql);
    parametros(q);
    q.open();
    Currency r;
    for (; !q.eof(); q.next()) r += valor(q.campo(0));
    q.close();
    return r;
}

// For a sum made by the server: SUM over no rows still gives one row, whose null counts here as
// zero.
Currency valorOuZero(const db::Campo& c) { return c.isNull() ? Currency() : c.asCurrency(); }
Currency saldoDevido(const db::Campo& c) { return parcela::lerSaldo(c).devido; }

// Open instalments of launches neither cancelled nor of an agreement: those
// that still owe a cent, as the settlement charges and the credit check
// counts them (a fraction of a cent left by a settlement at the cent, or by
// the binary sum of parts on SQLite, is not owed).
const QString PARCELAS_ABERTAS =
    QStringLiteral("From Parcela P {NOLOCK} Inner Join Lancto L {NOLOCK} "
                   "ON (P.dsLancamento = L.dsLancamento and P.cdPessoa = L.cdPessoa and P.dsStatus = L.dsStatus) "
                   "Where P.cdPessoa = :CODIGO and ") +
    parcela::devidoAcimaDeZero(QStringLiteral("P")) +
    QStringLiteral(" and ") + lancamento::linhaNaoCancelada(QStringLiteral("L")) + QStringLiteral(" and L.cdConvenio is null ");

}  // namespace

QList<TClienteCredito> lerClientesCredito(db::Conexao& conexao) {
    db::Query q(conexao);
    // The left joins keep a customer who has no address, or no individual or company record.
    // `Razao` is a company's corporate name but an individual's identity. Ordering by code after
    // name keeps one customer's rows together even when two customers share a name; the address
    // order comes last, so it only decides among the rows of one customer.
    q.setSQL(QStringLiteral(
        "Select P.nmPessoa as Devedor, P.cdPessoa, P.existir as Existir, E.nmLogradouro as Logradouro, "
        "E.dsBairro as Bairro, C.dsLimCredito as Credito, "
        "case when UPPER(RTRIM(P.existir)) = 'J' then J.nmRazao else F.dsIdentidade end as Razao, "
        "case when UPPER(RTRIM(P.existir)) = 'J' then J.CGC else F.dsCPF end as CPF, J.dsInscricaoEstadual as RG "
        "From Pessoa P {NOLOCK} Inner Join Cliente C {NOLOCK} ON C.cdPessoa = P.cdPessoa "
        "Left Join P_Fisica F {NOLOCK} ON F.cdPessoa = P.cdPessoa "
        "Left Join P_Juridica J {NOLOCK} ON J.cdPessoa = P.cdPessoa "
        "Left Join Endereco E {NOLOCK} ON E.cdPessoa = P.cdPessoa "
        "Where UPPER(RTRIM(P.Ser)) in ('C', 'U') Order By P.nmPessoa, P.cdPessoa, ") +
             TDAOEndereco::ordemEnderecoPrincipal(QStringLiteral("E")));
    q.open();
    QList<TClienteCredito> r;
    for (; !q.eof(); q.next()) {
        TClienteCredito c;
        // Compared with the last entry kept, which is enough to spot a repeated customer only
        // while the query keeps his rows adjacent.
        c.codigo = q.campo(QStringLiteral("cdPessoa")).asInteger();
        // Another address row of the customer: the first, the main one, stays.
        if (!r.isEmpty() && r.last().codigo == c.codigo) continue;
        c.nome = q.campo(QStringLiteral("Devedor")).asString().trimmed();
        c.existir = q.campo(QStringLiteral("Existir")).asString().trimmed();
        c.logradouro = q.campo(QStringLiteral("Logradouro")).asString().trimmed();
        c.bairro = q.campo(QStringLiteral("Bairro")).asString().trimmed();
        // The limit at the cent, as the field shows it and as the sale's
        // credit check compares it (TSituacaoFinanceira): one another program
        // left at 1000,005 is the 1000,01 the operator reads, and «Limite -
        // Saldo» is counted from it.
        c.limite = q.campo(QStringLiteral("Credito")).asCurrency().arredondada(2);
        c.razao = q.campo(QStringLiteral("Razao")).asString().trimmed();
        c.cpf = q.campo(QStringLiteral("CPF")).asString().trimmed();
        c.rg = q.campo(QStringLiteral("RG")).asString().trimmed();
        r << c;
    }
    q.close();
    return r;
}

// Returned cheques have a query of their own and leave early. The other three options share one
// query on the open instalments, narrowed by conditions added to its text, and two of them add the
// cheques to clear to the total at the end.
TListaCredito listarCredito(db::Conexao& conexao, int cdPessoa, OpcaoCredito opcao, const QDate& hoje,
                            int toleranciaDias, const QString& lancamento) {
    TListaCredito r;
    db::Query q(conexao);
    auto codigo = [cdPessoa](db::Query& x) { x.param(QStringLiteral("CODIGO"), cdPessoa); };
    if (opcao == OpcaoCredito::ChequesDevolvidos) {
        r.colunas = {QStringLiteral("Banco"), QStringLiteral("Cheque"), QStringLiteral("Data"), QStringLiteral("Saldo")};
        // `nrCodigo` is not shown, but it keeps DISTINCT from merging two cheques alike in bank,
        // number, date and value. SQL Server also wants the ORDER BY columns of a DISTINCT query
        // in its select list.
        q.setSQL(QStringLiteral("Select distinct B.nmBanco, C.dsCheque, C.DtCompensacao, C.vlCheque, C.nrCodigo "
                                "From Cheque C {NOLOCK} Left Join Banco B {NOLOCK} "
                                "ON CAST(B.cdBanco AS VARCHAR(10)) = C.cdBanco "
                                "Where C.cdPessoa = :CODIGO and ") + cheque::devolvido(QStringLiteral("C")) +
                 QStringLiteral(" Order By C.DtCompensacao, C.nrCodigo"));
        codigo(q);
        q.open();
        for (; !q.eof(); q.next()) {
            const Currency v = cheque::lerValor(q.campo(QStringLiteral("vlCheque")));
            r.linhas << QVariantList{q.campo(QStringLiteral("nmBanco")).asString().trimmed(),
                                     q.campo(QStringLiteral("dsCheque")).asString().trimmed(),
                                     data(q.campo(QStringLiteral("DtCompensacao")).asDate()),
                                     decimal::formatarMoeda(v, true)};
            r.total += v;
        }
        q.close();
        return r;
    }
    // PARCELAS_ABERTAS ends inside its WHERE clause with a blank, so each further condition starts
    // with `and` and ends with a blank too. Its aliases P and L are the ones the helpers must be
    // given.
    QString sql = QStringLiteral("Select P.dsLancamento, P.dsDocumento, P.dtVencimento, P.dsObservacao, ") +
                  parcela::saldo(QStringLiteral("P")) + QStringLiteral(" as Saldo ") + PARCELAS_ABERTAS;
    // Only the customer credit option takes credit launches. Overdue and credit limit take the
    // others, so a credit of the customer is not summed as a debt.
    sql += QStringLiteral("and ") +
           (opcao == OpcaoCredito::Credito ? lancamento::creditoDoCliente(QStringLiteral("L"))
                                           : lancamento::naoCreditoDoCliente(QStringLiteral("L"))) +
           QStringLiteral(" ");
    if (opcao == OpcaoCredito::EmAtraso) sql += QStringLiteral("and P.dtVencimento < :LIMITE ");
    // Decides both the condition in the text and the parameter bound further down, which must go
    // together. The other options ignore `lancamento`.
    const bool umLancamento = opcao == OpcaoCredito::Credito && lancamento_digitado::informado(lancamento);
    if (umLancamento)
        sql += QStringLiteral("and ") + lancamento_digitado::condicaoSql(QStringLiteral("P.dsLancamento"), QStringLiteral("LANCTO")) +
               QStringLiteral(" ");
    sql += QStringLiteral("Order By ") + parcela::ordemDoVencimento(QStringLiteral("P")) +
           QStringLiteral(", P.dsLancamento, ") + parcela::ordemDaParcela(QStringLiteral("P"));
    q.setSQL(sql);
    codigo(q);
    // An instalment is listed from `toleranciaDias` days late on. With a business date of 15 May
    // and a tolerance of 3 the limit is 13 May: one due on the 12th is listed, one due on the 13th
    // is not.
    if (opcao == OpcaoCredito::EmAtraso) q.param(QStringLiteral("LIMITE"), hoje.addDays(1 - toleranciaDias));
    if (umLancamento) q.param(QStringLiteral("LANCTO"), lancamento_digitado::paraComparar(lancamento));
    q.open();
    r.colunas = {QStringLiteral("Lançamento"), QStringLiteral("Documento"), QStringLiteral("Vencimento"),
                 QStringLiteral("Saldo"), opcao == OpcaoCredito::EmAtraso ? QStringLiteral("Dias_Atraso")
                                                                         : QStringLiteral("Observação")};
    for (; !q.eof(); q.next()) {
        const Currency saldo = parcela::lerSaldo(q.campo(QStringLiteral("Saldo"))).devido;
        const QDate venc = q.campo(QStringLiteral("dtVencimento")).asDate();
        // Days late run from the due date, with no tolerance taken off: due on 12 May and seen on
        // 15 May shows 3. A null due date does not pass the `<` of the overdue query, so that
        // count has a date to start from.
        r.linhas << QVariantList{q.campo(QStringLiteral("dsLancamento")).asString().trimmed(),
                                 q.campo(QStringLiteral("dsDocumento")).asString().trimmed(), data(venc), rs(saldo),
                                 opcao == OpcaoCredito::EmAtraso
                                     ? QVariant(QString::number(venc.daysTo(hoje)))
                                     : QVariant(q.campo(QStringLiteral("dsObservacao")).asString().trimmed())};
        r.total += saldo;
    }
    q.close();
    // Reuses the query object, hence after its close. Open instalments of 300,00 and cheques of
    // 200,00 give a total of 500,00, and `chequesAClarear` keeps the 200,00 apart.
    if (opcao == OpcaoCredito::LimiteCredito || opcao == OpcaoCredito::Credito) {
        r.chequesAClarear = somaDasLinhas(q, QStringLiteral("Select vlCheque From Cheque {NOLOCK} "
                                                            "Where cdPessoa = :CODIGO and ") +
                                                 cheque::status() + QStringLiteral(" = 'A'"),
                                          codigo, cheque::lerValor);
        r.total += r.chequesAClarear;
    }
    return r;
}

QDate inicioDoPeriodo(const QDate& hoje, int meses) {
    // Qt shortens the day when the target month has fewer: 31 May less 3 months is the last day of
    // February, then 1 February. A long month therefore never shifts the start.
    const QDate inicio = hoje.addMonths(-meses);
    return QDate(inicio.year(), inicio.month(), 1);
}

TTotaisPeriodo calcularTotaisPeriodo(db::Conexao& conexao, int cdPessoa, int meses, const QDate& hoje,
                                     int toleranciaDias) {
    // Purchases, cleared cheques and receipts are limited to the period. Cheques to clear,
    // receivables and overdue are the position as it stands, whatever their age.
    TTotaisPeriodo t;
    const QDate de = inicioDoPeriodo(hoje, meses);
    // The first day after the period, compared with `<` so that a row with a time of day on the
    // last day still counts. For 15 December it is 1 January of the next year.
    const QDate ate = QDate(hoje.year(), hoje.month(), 1).addMonths(1);
    auto periodo = [&](db::Query& q) {
        q.param(QStringLiteral("CODIGO"), cdPessoa);
        q.param(QStringLiteral("DE"), de);
        q.param(QStringLiteral("ATE"), ate);
    };
    auto codigo = [&](db::Query& q) { q.param(QStringLiteral("CODIGO"), cdPessoa); };
    db::Query q(conexao);
    // COUNT and SUM without GROUP BY give exactly one row, so the fields are read below without
    // testing for the end. With no launch the count is 0 and the sum is null.
    q.setSQL(QStringLiteral("Select count(*) as qtd, sum(") + lancamento::valorComAcrescimoEDesconto() +
             QStringLiteral(") as total From Lancto {NOLOCK} "
                            "Where cdPessoa = :CODIGO and ") + statusSql(QStringLiteral("dsStatus"), {"E", "X", "F"}) + QStringLiteral(" and ") +
             lancamento::linhaNaoCancelada() + QStringLiteral(" "
                            "and dtEmissao >= :DE and dtEmissao < :ATE"));
    periodo(q);
    q.open();
    t.quantidadeCompras = q.campo(QStringLiteral("qtd")).asInteger();
    t.valorCompras = q.campo(QStringLiteral("total")).isNull() ? Currency() : q.campo(QStringLiteral("total")).asCurrency();
    q.close();
    // With no purchases the average stays zero and nothing is divided by zero. 100,00 in 3
    // purchases gives 33,33.
    if (t.quantidadeCompras > 0) t.ticketMedio = t.valorCompras.divididaArredondada(t.quantidadeCompras, 2);
    t.chequesACompensar = somaDasLinhas(
        q, QStringLiteral("Select vlCheque From Cheque {NOLOCK} Where cdPessoa = :CODIGO and ") + cheque::status() +
               QStringLiteral(" = 'A'"),
        codigo,
        cheque::lerValor);
    t.chequesCompensados =
        somaDasLinhas(q, QStringLiteral("Select vlCheque From Cheque {NOLOCK} Where cdPessoa = :CODIGO and ") +
                             cheque::status() + QStringLiteral(" = 'P' and dtBompara >= :DE and dtBompara < :ATE"),
                      periodo, cheque::lerValor);
    // The same conditions as the credit limit list in listarCredito, so on the same data this
    // figure plus the cheques to clear equals that list's total.
    const QString receber = QStringLiteral("Select ") + parcela::saldo(QStringLiteral("P")) + QStringLiteral(" ") +
                            PARCELAS_ABERTAS + QStringLiteral("and ") + lancamento::naoCreditoDoCliente(QStringLiteral("L")) +
                            QStringLiteral(" ");
    t.receber = somaDasLinhas(q, receber, codigo, saldoDevido);
    // A part of `receber`, not an amount to add to it. The limit date is worked out as in
    // listarCredito, and `codigo` is still called because the shared text names :CODIGO.
    t.atraso = somaDasLinhas(q, receber + QStringLiteral("and P.dtVencimento < :LIMITE"), [&](db::Query& x) {
        codigo(x);
        x.param(QStringLiteral("LIMITE"), hoje.addDays(1 - toleranciaDias));
    }, saldoDevido);
    // A line that settles one of the customer's credit documents, in a
    // receipt no till row names, records the credit a sale used, which the
    // sale's own receipt counts already (its cash part includes the credit):
    // money received is counted once. A till row names the sale's receipt
    // under the line's own launch, whatever number the credit launches take.
    t.recebimentos = somaDasLinhas(q,
                          QStringLiteral("Select sum(I.vlpagamento) From Recibo R {NOLOCK} Inner Join IteRecibo I {NOLOCK} "
                                         "ON R.idRecibo = I.nrRecibo Where R.cdPessoa = :CODIGO "
                                         "and R.dtEmissao >= :DE and R.dtEmissao < :ATE and not (exists (Select 1 From "
                                         "Parcela Y {NOLOCK} Where Y.cdPessoa = R.cdPessoa and ") +
                              lancamento::creditoDoCliente(QStringLiteral("Y")) + QStringLiteral(" "
                                         "and Y.dsLancamento = I.dsLancamento and Y.dsDocumento = I.dsDocumento) "
                                         "and not exists (Select 1 From Caixa C {NOLOCK} Where C.dsLancamento = "
                                         "I.dsLancamento and C.cdPessoa = R.cdPessoa and C.nrRecibo = R.idRecibo))"),
                          periodo, valorOuZero);
    return t;
}

TListaCredito listarCheques(db::Conexao& conexao, StatusCheque status, std::optional<int> cdPessoa, const QString& cpfCnpj) {
    // A cheque still to clear and marked returned is returned, as in the
    // release form (cheque::devolvido), and not one to clear.
    QString pelaMarca;
    // Each status becomes a condition on alias C, which the query below must keep. A value outside
    // the enum would leave the condition empty and break the SQL, so a caller that casts an index
    // has to bound it first.
    switch (status) {
    case StatusCheque::Devolvido: pelaMarca = cheque::devolvido(QStringLiteral("C")); break;
    case StatusCheque::Compensado: pelaMarca = cheque::status(QStringLiteral("C")) + QStringLiteral(" = 'P'"); break;
    case StatusCheque::ACompensar:
        pelaMarca = cheque::status(QStringLiteral("C")) + QStringLiteral(" = 'A' and ") +
                    cheque::situacao(QStringLiteral("C")) + QStringLiteral(" <> 'D'");
        break;
    }
    TListaCredito r;
    r.colunas = {QStringLiteral("Banco"), QStringLiteral("Cheque"), QStringLiteral("Data"), QStringLiteral("Saldo"),
                 QStringLiteral("Código")};
    db::Query q(conexao);
    // Unlike the returned cheques of listarCredito, the date shown and sorted by is `dtBompara`,
    // and `nrCodigo` is a visible column besides telling alike cheques apart.
    QString sql = QStringLiteral("Select distinct B.nmBanco, C.dsCheque, C.dtBompara, C.vlCheque, C.nrCodigo "
                                 "From Cheque C {NOLOCK} Left Join Banco B {NOLOCK} "
                                 "ON CAST(B.cdBanco AS VARCHAR(10)) = C.cdBanco Where ") +
                  pelaMarca + QLatin1Char(' ');
    // The issuer's document by its digits, however another program wrote it.
    sql += cdPessoa ? QStringLiteral("and C.cdPessoa = :CODIGO ")
                        : QStringLiteral("and ") + digitosDaColuna(QStringLiteral("C.CpfCnpj")) + QStringLiteral(" = :CPF ");
    sql += QStringLiteral("Order By C.dtBompara, C.nrCodigo");
    q.setSQL(sql);
    // Binds only the parameter the text names. `cpfCnpj` is compared with the digits of the
    // column, so the caller hands it over without punctuation.
    if (cdPessoa) q.param(QStringLiteral("CODIGO"), *cdPessoa);
    else q.param(QStringLiteral("CPF"), cpfCnpj);
    q.open();
    for (; !q.eof(); q.next()) {
        const Currency v = cheque::lerValor(q.campo(QStringLiteral("vlCheque")));
        r.linhas << QVariantList{q.campo(QStringLiteral("nmBanco")).asString().trimmed(),
                                 q.campo(QStringLiteral("dsCheque")).asString().trimmed(),
                                 data(q.campo(QStringLiteral("dtBompara")).asDate()),
                                 decimal::formatarMoeda(v),
                                 q.campo(QStringLiteral("nrCodigo")).asInteger()};
        r.total += v;
    }
    q.close();
    return r;
}
