/*
 * Takes the customer-credit part of a sale from the customer's open credit instalments and records
 * it in receipts. A settlement runs in fixed steps: the amount due is worked out, the documents
 * are read under lock into documentos_, one of three planners turns them into linhas_, and gravar
 * writes those lines. Planning touches only memory, so a shortage is raised before the first
 * insert. The work may be done early through reservarCredito; feita_ then makes the later
 * baixarComCreditoDoCliente call a no-op. All statements run on the caller's query, whose
 * transaction must cover reading and writing alike.
 */
#include "payment/LiquidacaoCreditoCliente.h"

#include "core/PartesLancamento.h"
#include "core/PartesParcela.h"
#include "core/Objetos.h"
#include "payment/ClassesPagamento.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"

#include <algorithm>

namespace {

// The balance of an instalment; a NULL part counts as zero.
const QString SALDO = parcela::saldo(QStringLiteral("P"));

// The customer's credit documents: unpaid instalments of his uncancelled
// "Y" launches without agreement that still hold a cent (a paid one keeps
// whatever balance it had, and a fraction below half a cent is worth 0,00:
// neither is credit, listed or consumed).
QString sqlDocumentos(const QString& tabelaParcela, const QString& tabelaLancto, const QString& colunas,
                      const QString& fim) {
    // The caller chooses the table hints, the columns and the tail, while the conditions stay the
    // same for listing, summing and locking. The aliases P and L are fixed, because the shared
    // fragments are built for them. `fim` goes right after the last condition, so it must bring
    // its own leading space.
    return QStringLiteral("SELECT ") + colunas + QStringLiteral(" FROM ") + tabelaParcela +
           QStringLiteral(" INNER JOIN ") + tabelaLancto +
           QStringLiteral(" ON (P.dsLancamento = L.dsLancamento and P.cdPessoa = L.cdPessoa and P.dsStatus = "
                          "L.dsStatus) WHERE P.cdPessoa = :PESSOA and ") + lancamento::creditoDoCliente(QStringLiteral("P")) +
           QStringLiteral(" and P.dtPagamento is null "
                          "and L.cdConvenio is null and ") + lancamento::linhaNaoCancelada(QStringLiteral("L")) + QStringLiteral(" and ") +
           parcela::devidoAcimaDeZero(QStringLiteral("P")) + fim;
}

// lerDocumentos reads these columns by position (0 launch, 1 document, 2 due date, 3 balance), so
// their order may not change without it.
QString colunasDocumento() {
    return QStringLiteral("P.dsLancamento AS Lancamento, P.dsDocumento AS Documento, P.dtVencimento AS Vencimento, ") +
           SALDO + QStringLiteral(" AS Saldo");
}

// The order the credit is consumed in, and its rows locked in: by due date,
// launch, then a launch's documents by their instalment number (one with no
// number after them, then a shorter document first), as the cancellation that
// gives credit back and the settlement at the till lock them.
const QString ORDEM =
    QStringLiteral(" ORDER BY ") + parcela::ordemDoVencimento(QStringLiteral("P")) + QStringLiteral(", P.dsLancamento, ") +
    parcela::ordemDaParcela(QStringLiteral("P"));

// Text that is no amount counts as zero, which makes planejarPorDocumento skip that entry unless
// it is the last one, whose text is not read.
Currency moedaDoTexto(const QString& texto) { return Currency::deTexto(texto.trimmed()).value_or(Currency()); }

} // namespace

// The data is taken over by value, but listaDeCredito stays a plain pointer: the list must live
// until the settlement has run.
TLiquidacaoCreditoCliente::TLiquidacaoCreditoCliente(TDadosLiquidacaoCredito dados) : dados_(std::move(dados)) {}

// --- statements ----------------------------------------------------------------------------

QString TLiquidacaoCreditoCliente::sqlDocumentosBloqueados(db::Motor motor) {
    // Only the instalment rows are locked, not the launches joined to them. SQL Server takes the
    // lock through a table hint, PostgreSQL through a clause that has to follow the ORDER BY. Both
    // locks last until the transaction ends, which is what keeps the balances true until gravar
    // updates them.
    switch (motor) {
    case db::Motor::SQLServer:
        return sqlDocumentos(QStringLiteral("Parcela P WITH (UPDLOCK, ROWLOCK)"), QStringLiteral("Lancto L WITH (NOLOCK)"),
                             colunasDocumento(), ORDEM);
    case db::Motor::PostgreSQL:
        return sqlDocumentos(QStringLiteral("Parcela P"), QStringLiteral("Lancto L"), colunasDocumento(),
                             ORDEM + QStringLiteral(" FOR UPDATE OF P"));
    case db::Motor::SQLite:
        break;
    }
    // The write lock of BEGIN IMMEDIATE is held already.
    return sqlDocumentos(QStringLiteral("Parcela P"), QStringLiteral("Lancto L"), colunasDocumento(), ORDEM);
}

// Outside SQL Server the option picks the statement and is not a parameter of it, so only :PESSOA
// may be bound there. Option C yields one row, zero when there is no credit; any other option
// yields the list.
QString TLiquidacaoCreditoCliente::sqlConsultaCredito(db::Motor motor, QChar opcao) {
    if (motor == db::Motor::SQLServer) return QStringLiteral("EXEC SP_CONSULTA_CREDITO @OPCAO = :OPCAO, @PESSOA = :PESSOA");
    if (opcao.toUpper() == QLatin1Char('C'))
        return sqlDocumentos(QStringLiteral("Parcela P {NOLOCK}"), QStringLiteral("Lancto L {NOLOCK}"),
                             QStringLiteral("COALESCE(SUM(") + SALDO + QStringLiteral("), 0) AS SALDO"), QString());
    return sqlDocumentos(QStringLiteral("Parcela P {NOLOCK}"), QStringLiteral("Lancto L {NOLOCK}"),
                         colunasDocumento(), ORDEM);
}

// Filters and sorts one launch the way the locked read does, so its first row is the instalment
// primeiroAberto would pick if nothing changed in between. It takes no lock, so its balances may
// be out of date by the time of the settlement.
QString TLiquidacaoCreditoCliente::sqlParcelasDoCredito() {
    return QStringLiteral("SELECT P.dsDocumento, P.dtVencimento, ") + SALDO +
           QStringLiteral(" AS Saldo FROM Parcela P {NOLOCK} INNER JOIN Lancto L {NOLOCK} ON (P.dsLancamento = "
                          "L.dsLancamento and P.cdPessoa = L.cdPessoa and P.dsStatus = L.dsStatus) WHERE "
                          "P.dtPagamento is null and L.cdConvenio is null and ") + lancamento::linhaNaoCancelada(QStringLiteral("L")) +
           QStringLiteral(" and ") +
           parcela::devidoAcimaDeZero(QStringLiteral("P")) +
           QStringLiteral(" and ") + lancamento::creditoDoCliente(QStringLiteral("L")) +
           QStringLiteral(" and L.dsLancamento = :dslancamento and L.cdPessoa = :cdpessoa ORDER BY ") +
           parcela::ordemDoVencimento(QStringLiteral("P")) + QStringLiteral(", ") + parcela::ordemDaParcela(QStringLiteral("P"));
}

db::EscritaNaLinhaLida TLiquidacaoCreditoCliente::amortizacao(const QString& lancamento, const QString& documento,
                                                              int cdPessoa, Currency valor, bool quita,
                                                              const QDate& data, Currency saldoGravado) {
    // The shared balance expression names its columns through the alias P. This update addresses
    // Parcela without an alias, so the prefix has to go.
    QString saldo = SALDO;
    saldo.remove(QStringLiteral("P."));
    db::EscritaNaLinhaLida e(QStringLiteral("Parcela"),
                             QStringLiteral("dsLancamento = :LANCAMENTO and cdPessoa = :COD_PESSOA and dsDocumento = "
                                            ":DOCUMENTO and ") + lancamento::creditoDoCliente());
    e.definir(QStringLiteral("dtPagamento"), quita ? data : QDate(), QDate())
        .somar(QStringLiteral("vlAmortizado"), valor)
        .exigir(db::condicaoValorLido(saldo, QStringLiteral("SALDO_LIDO")));
    e.param(QStringLiteral("LANCAMENTO"), lancamento)
        .param(QStringLiteral("COD_PESSOA"), cdPessoa)
        .param(QStringLiteral("DOCUMENTO"), documento)
        .param(QStringLiteral("SALDO_LIDO"), saldoGravado);
    return e;
}

// On SQL Server the procedure's sum is brought to the cent once. Elsewhere option P is read and
// each document is brought to the cent before adding, because that is how the planners spend them:
// two balances of 10,004 are worth 10,00 each, so 20,00, while their raw sum of 20,008 would show
// 20,01. No lock is taken, so the result is a reading for the moment and not a reservation.
Currency TLiquidacaoCreditoCliente::creditoDisponivel(db::Conexao& conexao, int cdPessoa) {
    db::Query q(conexao);
    const bool procedimento = conexao.motor() == db::Motor::SQLServer;
    q.setSQL(sqlConsultaCredito(conexao.motor(), procedimento ? QLatin1Char('C') : QLatin1Char('P')));
    if (procedimento) q.param(QStringLiteral("OPCAO"), QStringLiteral("C"));
    q.param(QStringLiteral("PESSOA"), cdPessoa);
    q.open();
    if (procedimento) return q.eof() ? Currency() : parcela::lerSaldo(q.campo(QStringLiteral("SALDO"))).devido;
    Currency soma;
    for (; !q.eof(); q.next()) soma += parcela::lerSaldo(q.campo(QStringLiteral("Saldo"))).devido;
    return soma;
}

// --- reading the documents -------------------------------------------------------------------

void TLiquidacaoCreditoCliente::reservarCredito(db::Query& qry, Currency valor, const QDate& hoje) {
    // An invalid date keeps the one given at construction. The date goes into the receipts, their
    // lines and the payment date of settled instalments.
    if (hoje.isValid()) dados_.hoje = hoje;
    // Nothing the settlement writes carries the sale's number: all of it is
    // done here, before the counter's lock.
    liquidar(qry, valor);
    // Set only once liquidar has returned, and also when there was nothing to settle. If liquidar
    // raises, the flag is left as it was.
    feita_ = true;
}

void TLiquidacaoCreditoCliente::lerDocumentos(db::Query& qry) {
    documentos_.clear();
    const db::Motor motor = qry.conexao().motor();
    // On SQL Server the database's procedure gives the documents and their
    // order; their balances are read again under the lock.
    std::vector<TDocumento> ordemDoProcedimento;
    const bool geral = !dados_.porCreditoReferenciado;
    // Only the general variant consumes documents in list order, so only it asks the procedure for
    // that order. The referenced variants look documents up by launch or by launch and document,
    // and the order of the locked read serves them.
    if (motor == db::Motor::SQLServer && geral) {
        qry.setSQL(sqlConsultaCredito(motor, QLatin1Char('P')));
        qry.param(QStringLiteral("OPCAO"), QStringLiteral("P"));
        qry.param(QStringLiteral("PESSOA"), dados_.cdPessoa);
        qry.open();
        for (; !qry.eof(); qry.next())
            ordemDoProcedimento.push_back({qry.campo(0).asString().trimmed(), qry.campo(1).asString().trimmed(),
                                           qry.campo(2).asDate(), Currency(), Currency()});
        qry.close();
    }
    qry.setSQL(sqlDocumentosBloqueados(motor));
    qry.param(QStringLiteral("PESSOA"), dados_.cdPessoa);
    qry.open();
    for (; !qry.eof(); qry.next()) {
        // Both forms of the balance are kept: `devido`, at the cent, is what the planners spend,
        // and `gravado`, as stored, is what the conditional update compares with.
        const parcela::SaldoLido saldo = parcela::lerSaldo(qry.campo(3));
        documentos_.push_back({qry.campo(0).asString().trimmed(), qry.campo(1).asString().trimmed(),
                               qry.campo(2).asDate(), saldo.devido, saldo.gravado});
    }
    qry.close();
    if (motor == db::Motor::SQLServer && geral) {
        std::vector<TDocumento> emOrdem;
        // Keeps the procedure's order with the locked balances. A document found in only one of
        // the two readings is dropped: if the procedure lists A, B, C and the locked read returns
        // B, A, the result is A, B. The copies must be complete before documentos_ is replaced,
        // since documento() returns pointers into it.
        for (const TDocumento& d : ordemDoProcedimento)
            if (const TDocumento* bloqueado = documento(d.lancamento, d.documento)) emOrdem.push_back(*bloqueado);
        documentos_ = std::move(emOrdem);
    }
}

// The prize is not stored credit, so it is taken off first, and the result never goes below zero.
// A credit part of 50,00 with a prize of 20,00 settles 30,00; with a prize of 60,00 it settles
// nothing.
Currency TLiquidacaoCreditoCliente::valorALiquidar(Currency valor) const {
    const Currency c = valor - dados_.valorPremio;
    return c > Currency() ? c : Currency();
}

// Both sides are trimmed, as the stored codes were on reading, so padding does not prevent a
// match. The pointer refers into documentos_ and is valid only until that list is refilled.
TLiquidacaoCreditoCliente::TDocumento* TLiquidacaoCreditoCliente::documento(const QString& lancamento,
                                                                            const QString& documento) {
    for (TDocumento& d : documentos_)
        if (d.lancamento == lancamento.trimmed() && d.documento == documento.trimmed()) return &d;
    return nullptr;
}

// Because `usar` lowers the balance in memory, a launch referenced twice moves on to its next
// instalment once the first one is used up.
TLiquidacaoCreditoCliente::TDocumento* TLiquidacaoCreditoCliente::primeiroAberto(const QString& lancamento) {
    // The documents are in order of due date, launch and document: within a
    // launch, by due date and document, as the credit dialog takes them.
    for (TDocumento& d : documentos_)
        if (d.lancamento == lancamento.trimmed() && d.saldo > Currency()) return &d;
    return nullptr;
}

// --- the settlement --------------------------------------------------------------------------

void TLiquidacaoCreditoCliente::baixarComCreditoDoCliente(db::Query& qry, Currency valor) {
    // Already done for this store before its number was taken.
    if (feita_) {
        // The flag serves one call only. A further call without a new reservation settles again by
        // itself.
        feita_ = false;
        return;
    }
    liquidar(qry, valor);
}

// The results of the previous settlement are cleared before the early return, so the accessors
// report no receipts and a zero amount when nothing is due. Mode D selects the per-credit planner;
// any other mode with referenced credit goes to the per-document one.
void TLiquidacaoCreditoCliente::liquidar(db::Query& qry, Currency valor) {
    linhas_.clear();
    recibos_.clear();
    baixado_ = Currency();
    const Currency c = valorALiquidar(valor);
    if (c <= Currency()) return;
    lerDocumentos(qry);
    if (!dados_.porCreditoReferenciado)
        planejarGeral(c);
    else if (dados_.modo.trimmed().toUpper() == QStringLiteral("D"))
        planejarPorCredito(c);
    else
        planejarPorDocumento(c);
    gravar(qry);
}

void TLiquidacaoCreditoCliente::usar(TDocumento& d, TLinha linha) {
    // The expected balance is noted before it is lowered, so several lines may draw on one
    // document. With 100,00 stored and lines of 30,00 and 20,00, the first update expects 100,00
    // and the second 70,00. A line that settles the document sets its spendable balance to zero
    // whatever fraction remains stored, and the planners then pass it by.
    linha.saldoGravado = d.gravado;
    d.gravado -= linha.valor;
    d.saldo = linha.quita ? Currency() : parcela::saldoLido(d.gravado).devido;
    linhas_.push_back(std::move(linha));
}

// An empty result means that `valor` does not settle the document, and the caller takes it as a
// partial use.
std::optional<Currency> TLiquidacaoCreditoCliente::quitacao(const TDocumento& d, Currency valor) {
    return parcela::SaldoLido{d.gravado, d.saldo}.quitadoPor(valor);
}

// Walks the documents in order and puts every line on one receipt. For 60,00 against balances of
// 30,00 and 50,00, the first is settled with 30,00 and the second gives 30,00 and keeps 20,00. The
// instalment value on each line is the balance before that use, here 30,00 and 50,00.
void TLiquidacaoCreditoCliente::planejarGeral(Currency valor) {
    Currency resta = valor;
    for (TDocumento& d : documentos_) {
        if (resta <= Currency()) break;
        if (d.saldo <= Currency()) continue;
        const std::optional<Currency> quitado = quitacao(d, resta);
        const Currency usado = quitado ? *quitado : resta;
        usar(d, {0, d.lancamento, d.documento, d.vencimento, usado, d.saldo, quitado.has_value(), Currency()});
        resta -= usado;
    }
    // Another till consumed the credit since the payment screen compared it;
    // where the dialog compares nothing, what the balances hold is settled.
    if (resta > Currency() && !dados_.creditoSemConferencia) throw Excecao(mensagemCreditoInsuficiente());
}

// Each referenced launch that is used gets its own receipt and draws on one instalment, its first
// open one. The last entry ignores its own text: for 100,00 with entries of 30,00 and 50,00, the
// first takes 30,00 and the last 70,00. A skipped entry takes no receipt number, so the numbers
// stay consecutive.
void TLiquidacaoCreditoCliente::planejarPorDocumento(Currency valor) {
    std::vector<const TCreditoReferenciado*> entradas;
    for (const TCreditoReferenciado& r : dados_.creditosReferenciados) {
        if (r.lancamento.isEmpty() || static_cast<int>(entradas.size()) >= MAXIMO_CREDITOS_REFERENCIADOS) break;
        entradas.push_back(&r);
    }
    Currency resta = valor;
    int recibo = 0;
    for (std::size_t k = 0; k < entradas.size() && resta > Currency(); ++k) {
        // The last launch takes what is left; none takes more than is left.
        const bool ultima = k + 1 == entradas.size();
        const Currency pedido = ultima ? resta : std::min(moedaDoTexto(entradas[k]->valor), resta);
        if (pedido <= Currency()) continue;
        TDocumento* d = primeiroAberto(entradas[k]->lancamento);
        const std::optional<Currency> quitado = d ? quitacao(*d, pedido) : std::nullopt;
        // When the instalment owes less than is asked, the amount that settles it differs from
        // `pedido`, as with 70,00 asked of a balance of 50,00. The excess is not carried to the
        // launch's next instalment; the settlement raises.
        if (!d || (quitado && *quitado != pedido)) throw Excecao(mensagemCreditoInsuficiente());
        usar(*d, {recibo++, d->lancamento, d->documento, d->vencimento, pedido, pedido, quitado.has_value(),
                  Currency()});
        resta -= pedido;
    }
    if (resta > Currency()) throw Excecao(mensagemCreditoInsuficiente());
}

// Takes the payment's own entries, each tied to one exact document, on a single receipt. Each
// amount is cut to what is left: entries of 40,00 and 40,00 for 60,00 use 40,00 and 20,00. Entries
// of 20,00 and 30,00 leave 10,00 uncovered and raise, as does a missing or empty list.
void TLiquidacaoCreditoCliente::planejarPorCredito(Currency valor) {
    const TLista<TCredito>* creditos = dados_.listaDeCredito;
    const int n = creditos ? creditos->Count() : 0;
    Currency resta = valor;
    for (int k = 0; k < n && resta > Currency(); ++k) {
        const TCredito& cr = *creditos->Items(k);
        // A single entry that carries no amount stands for the whole credit part.
        Currency pedido = cr.valor > Currency() ? std::min(cr.valor, resta) : (n == 1 ? resta : Currency());
        if (pedido <= Currency()) continue;
        TDocumento* d = documento(cr.lancamento, cr.documento);
        const std::optional<Currency> quitado = d ? quitacao(*d, pedido) : std::nullopt;
        if (!d || (quitado && *quitado != pedido)) throw Excecao(mensagemCreditoInsuficiente());
        // The due date on the receipt line comes from the payment's entry, not from the document
        // just read.
        usar(*d, {0, d->lancamento, d->documento, cr.vencimento.date(), pedido, pedido, quitado.has_value(),
                  Currency()});
        resta -= pedido;
    }
    if (resta > Currency()) throw Excecao(mensagemCreditoInsuficiente());
}

int TLiquidacaoCreditoCliente::inserirRecibo(db::Query& qry, Currency valor, bool comObs) {
    const db::Motor motor = qry.conexao().motor();
    const QString colunas = comObs ? QStringLiteral("Insert Into Recibo (cdPessoa, dtEmissao, cdPessoa_1, vlValor, dsObs) ")
                                   : QStringLiteral("Insert Into Recibo (cdPessoa, dtEmissao, cdPessoa_1, vlValor) ");
    const QString valores = comObs ? QStringLiteral("Values (:COD_PESSOA, :DATA, :COD_FUNCIONARIO, :VALOR, :OBS)")
                                   : QStringLiteral("Values (:COD_PESSOA, :DATA, :COD_FUNCIONARIO, :VALOR)");
    // The insert itself returns the new number, so no second query has to look for it. SQL Server
    // wants OUTPUT before the values, the other engines RETURNING at the end. Since a row comes
    // back, the statement is opened rather than executed.
    qry.setSQL(motor == db::Motor::SQLServer ? colunas + QStringLiteral("OUTPUT INSERTED.idRecibo ") + valores
                                             : colunas + valores + QStringLiteral(" RETURNING idRecibo"));
    qry.param(QStringLiteral("COD_PESSOA"), dados_.cdPessoa);
    qry.param(QStringLiteral("DATA"), dados_.hoje);
    if (dados_.vendedor.isNull())
        qry.paramNulo(QStringLiteral("COD_FUNCIONARIO"));
    else
        qry.param(QStringLiteral("COD_FUNCIONARIO"), dados_.vendedor);
    qry.param(QStringLiteral("VALOR"), valor);
    if (comObs) qry.param(QStringLiteral("OBS"), QString(QLatin1String("")));
    qry.open();
    const int recibo = qry.eof() ? 0 : qry.campo(0).asInteger();
    qry.close();
    // Without a number the lines could not be tied to their receipt, so the sale must fail here.
    if (recibo < 1) throw Excecao(QStringLiteral("O número do recibo não foi devolvido pelo banco de dados."));
    return recibo;
}

// Expects the lines of one receipt to stand next to each other, as the planners leave them. A
// receipt is inserted at its first line, with its total summed ahead, because the lines need its
// number. Lines of 30,00 and 30,00 on receipt 0 give one receipt of 60,00; lines of 30,00 on
// receipt 0 and 70,00 on receipt 1 give two.
void TLiquidacaoCreditoCliente::gravar(db::Query& qry) {
    if (linhas_.empty()) return;
    const bool porCredito = dados_.porCreditoReferenciado && dados_.modo.trimmed().toUpper() == QStringLiteral("D");
    // The receipts in order: each one's value is what its lines consume.
    int ultimo = -1;
    int recibo = 0;
    for (std::size_t i = 0; i < linhas_.size(); ++i) {
        const TLinha& l = linhas_[i];
        if (l.recibo != ultimo) {
            Currency soma;
            for (std::size_t j = i; j < linhas_.size() && linhas_[j].recibo == l.recibo; ++j) soma += linhas_[j].valor;
            recibo = inserirRecibo(qry, soma, !porCredito);
            recibos_.push_back(recibo);
            ultimo = l.recibo;
        }
        qry.setSQL(QStringLiteral(
            "Insert Into IteRecibo(nrRecibo, dsLancamento, dsDocumento, vlpagamento, dtEmissao_Doc, dtVencimento_Doc, "
            "vlAcrescimo, vlDesconto, vlValorParcela) Values (:N_RECIBO, :LANCAMENTO, :DOCUMENTO, :VALOR, "
            ":dtEmissao_Doc, :dtVencimento_Doc, :vlAcrescimo, :vlDesconto, :vlValorParcela)"));
        qry.param(QStringLiteral("N_RECIBO"), recibo);
        qry.param(QStringLiteral("LANCAMENTO"), l.lancamento);
        qry.param(QStringLiteral("DOCUMENTO"), l.documento);
        qry.param(QStringLiteral("VALOR"), l.valor);
        qry.param(QStringLiteral("dtEmissao_Doc"), dados_.hoje);
        // A document without a valid due date stores NULL on its line.
        if (l.vencimento.isValid())
            qry.param(QStringLiteral("dtVencimento_Doc"), l.vencimento);
        else
            qry.paramNulo(QStringLiteral("dtVencimento_Doc"));
        qry.param(QStringLiteral("vlAcrescimo"), Currency());
        qry.param(QStringLiteral("vlDesconto"), Currency());
        qry.param(QStringLiteral("vlValorParcela"), l.valorParcela);
        qry.execSQL();

        // The balance read under the lock is the balance updated: anything
        // else means the lock did not hold, and nothing may be written.
        amortizacao(l.lancamento, l.documento, dados_.cdPessoa, l.valor, l.quita, dados_.hoje, l.saldoGravado)
            .executar(qry, mensagemCreditoInsuficiente());
        baixado_ += l.valor;
    }
}
