/*
 * Reads pre-sales, orders and other launches for a sale or a note, and guards them against being
 * sold twice or sold with contents that changed after the load. A load reads the rows, may put an
 * in-use mark on the pre-sale, and keeps a summary of its lines (a count and a digest). At the
 * store, functions that receive the caller's query run in its transaction: they lock the row,
 * check that it is still free, and compare the lines with the kept summary. A refusal is an
 * exception whose text is meant for the operator, and it relies on the caller rolling the whole
 * store back. The order of steps matters: lock first, look in a later statement, write last.
 */
#include "sale/imports/ImportacaoPrevenda.h"
#include "core/ComparacaoCodigos.h"

#include "core/LancamentoNaNota.h"
#include "core/PartesLancamento.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"

#include <QCryptographicHash>
#include <QDate>
#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace {

// Gives empty text for a column the result does not have. The rows of lerOrcamentoNfe come from a
// procedure on SQL Server and from a select elsewhere, so not every column can be taken for
// granted.
QString textoDe(const db::Query& q, const QString& nome) {
    return q.temCampo(nome) ? q.campo(nome).asString() : QString();
}

// Cuts blanks at the end only; blanks at the start belong to the number and stay, so " 12  "
// becomes " 12". PedidoVendido is written and searched with numbers passed through here, which is
// what makes the two match.
QString semBrancosAoFim(QString t) {
    while (t.endsWith(QLatin1Char(' '))) t.chop(1);
    return t;
}

// The text is shared by the claim, by the check that writes nothing and by
// conferirLancamentoDaPrevenda, so the operator reads the same refusal whichever of them finds the
// sale.
QString mensagemJaFaturada(const QString& numeroExibido) {
    return QStringLiteral("A pré-venda de número: ") + numeroExibido + QStringLiteral(", já fora faturada anteriormente.");
}

// A pre-sale that is gone was not invoiced (a sale keeps its pre-sale): it
// was deleted, or its merge undone with the comandas given back.
QString mensagemPrevendaInexistente(const QString& numeroExibido) {
    return QStringLiteral("A pré-venda de número: ") + numeroExibido +
           QStringLiteral(" não existe mais (foi excluída ou desfeita): não foi faturada.");
}

// A comanda's pre-sale merged into another (the comandas joined on a till):
// not invoiced, and sold only with the merge.
QString mensagemPrevendaJuntada(const QString& numeroExibido, int principal) {
    return QStringLiteral("A pré-venda de número: ") + numeroExibido +
           QStringLiteral(" foi juntada à pré-venda %1 (comandas juntadas): não pode ser vendida sozinha.").arg(principal);
}

// The pre-sale into which the comanda of `numero` is merged; 0 when none.
int prevendaPrincipal(db::Query& q, int numero) {
    // A comanda that points at its own pre-sale is not merged: for pre-sale 10, OrcamentoPrincipal
    // 12 gives 12, while 10 or null gives 0.
    q.setSQL(QStringLiteral("select OrcamentoPrincipal from Comanda where nrOrcamento = :ORCAMENTO and "
                            "OrcamentoPrincipal is not null and OrcamentoPrincipal <> nrOrcamento"));
    q.param(QStringLiteral("ORCAMENTO"), numero);
    q.open();
    // The first row is enough, as the number only goes into a message; 0 stands for "not merged",
    // so the caller can test the result directly.
    const int principal = q.eof() ? 0 : q.campo(0).asInteger();
    q.close();
    return principal;
}

// Runs on the caller's query, and so inside its transaction, after a claim that matched no row: it
// tells a pre-sale that is gone from one that is there but not free.
bool prevendaExiste(db::Query& q, int numero) {
    q.setSQL(QStringLiteral("select nrOrcamento from Orcamento where nrOrcamento = :ORCAMENTO"));
    q.param(QStringLiteral("ORCAMENTO"), numero);
    q.open();
    const bool existe = !q.eof();
    q.close();
    return existe;
}

// Invoiced: the condition of prevendaJaFoiTransformada (the row's own
// columns, unqualified).
#define PREVENDA_FATURADA "UPPER(RTRIM(COALESCE(dsImpresso, ''))) = 'S' and dsLancamento_1 is not null"

// Merged: a comanda of it points at another pre-sale.
const char* const CONDICAO_LIVRE_PARA_BAIXA =
    "not (" PREVENDA_FATURADA ") "
    "and not exists (select 1 from Comanda C where C.nrOrcamento = Orcamento.nrOrcamento "
    "and C.OrcamentoPrincipal is not null and C.OrcamentoPrincipal <> Orcamento.nrOrcamento)";

} // namespace

// --- the pre-sale rows -------------------------------------------------------------

QString itemDaPrevendaNaoCancelado(const QString& tabela) {
    // Without a table name the column stays bare, for statements that read the item table alone;
    // joins pass their alias. The COALESCE keeps lines with a null mark: null compared with 'C' is
    // neither true nor false, and the line would drop out of the sale and of its digest.
    const QString coluna = tabela.isEmpty() ? QStringLiteral("dsSituacao") : tabela + QStringLiteral(".dsSituacao");
    // The mark as the shared database compares it: 'c' and 'C ' are 'C'.
    return QStringLiteral("UPPER(RTRIM(COALESCE(%1, ''))) <> 'C'").arg(coluna);
}

// Both forms take :N_ORCAMENTO and :Ordenacao, but :listarTodas exists only in the SQL Server one.
// lerOrcamentoNfe repeats this test of the engine when it binds, so a parameter added to one form
// has to be bound in the matching branch there.
QString sqlOrcamentoNfe(db::Motor motor) {
    if (motor == db::Motor::SQLServer)
        return QStringLiteral("EXEC QZT_ORCAMENTO_NFE :N_ORCAMENTO, :listarTodas, :Ordenacao");
    // The memo and the delivery place are optional, hence the left joins, and the registered
    // place's description wins over the text on the line. The inner join to the items means a
    // pre-sale without live lines gives no row at all. When :Ordenacao is not 1 the CASE is the
    // same 0 on each row, so cdIteLcto alone sets the order.
    return QStringLiteral(
        "SELECT O.cdCliente, O.cdPessoa, O.dsFormatacao, M.dsMemo, O.tipoPedido, O.vlTaxaEntrega, O.nrDesconto, "
        "O.vlValor AS vlvalor, O.nrObjeto, O.cdMesa, I.cdProduto, I.nrQtd, I.vlPreco, I.vlDesconto, "
        "I.valorDesconto, I.descontoItem, I.nrOrcamento, I.id_Entrega, "
        "COALESCE(L.descricao, I.localEntrega) AS localEntrega, I.dsCFOP, I.nrLote, I.numeroItemPedido, "
        "I.dsServico, I.dsMetragem, I.nrFatorConversao "
        "FROM Orcamento O {NOLOCK} "
        "INNER JOIN IteOrcamento I {NOLOCK} ON I.nrOrcamento = O.nrOrcamento "
        "LEFT JOIN MemoOrcamento M {NOLOCK} ON M.nrOrcamento = O.nrOrcamento "
        "LEFT JOIN LocalEntrega L {NOLOCK} ON L.id_Entrega = I.id_Entrega "
        "WHERE O.nrOrcamento = :N_ORCAMENTO AND ") + itemDaPrevendaNaoCancelado(QStringLiteral("I")) + QStringLiteral(
        " ORDER BY CASE WHEN :Ordenacao = 1 THEN I.cdProduto ELSE 0 END, I.cdIteLcto");
}

// Returns one element for each item line, with the pre-sale's own columns (customer, discount,
// table, total) repeated in each of them. An empty list therefore does not tell a missing pre-sale
// from one with no line to sell.
QList<TLinhaOrcamento> lerOrcamentoNfe(db::Conexao& conexao, int numero, int ordenacao) {
    db::Query q(conexao);
    q.setSQL(sqlOrcamentoNfe(conexao.motor()));
    if (conexao.motor() == db::Motor::SQLServer) {
        q.param(QStringLiteral("N_ORCAMENTO"), QString::number(numero).left(7));
        q.param(QStringLiteral("listarTodas"), QStringLiteral("A"));
    } else {
        q.param(QStringLiteral("N_ORCAMENTO"), numero);
    }
    q.param(QStringLiteral("Ordenacao"), ordenacao);
    q.open();
    QList<TLinhaOrcamento> linhas;
    // Asked once before the loop, since the columns are the same for each row. When the column is
    // missing, descontoItem keeps the default that TLinhaOrcamento gives it.
    const bool temDescontoItem = q.temCampo(QStringLiteral("descontoItem"));
    for (; !q.eof(); q.next()) {
        TLinhaOrcamento l;
        l.cdCliente = q.campo(QStringLiteral("cdCliente")).asInteger();
        l.cdPessoa = q.campo(QStringLiteral("cdPessoa")).asInteger();
        // The format is stored as text: " 2 " is read as 2, and blank or non-numeric text becomes
        // 0, which is what toInt returns on failure.
        l.dsFormatacao = q.campo(QStringLiteral("dsFormatacao")).asString().trimmed().toInt();
        l.dsMemo = textoDe(q, QStringLiteral("dsMemo"));
        l.tipoPedido = textoDe(q, QStringLiteral("tipoPedido"));
        l.vlTaxaEntrega = q.campo(QStringLiteral("vlTaxaEntrega")).asCurrency();
        l.nrDesconto = q.campo(QStringLiteral("nrDesconto")).asCurrency();
        l.vlvalor = q.campo(QStringLiteral("vlvalor")).asCurrency();
        l.nrObjeto = q.campo(QStringLiteral("nrObjeto")).asInteger();
        // A null table becomes a null text instead of a number, so that "no table recorded" stays
        // apart from a table recorded as 0.
        l.cdMesa = q.campo(QStringLiteral("cdMesa")).isNull() ? QString() : q.campo(QStringLiteral("cdMesa")).asString();
        l.cdProduto = q.campo(QStringLiteral("cdProduto")).asString();
        l.nrQtd = q.campo(QStringLiteral("nrQtd")).asFloat();
        l.vlPreco = q.campo(QStringLiteral("vlPreco")).asCurrency();
        l.vlDesconto = q.campo(QStringLiteral("vlDesconto")).asCurrency();
        l.valorDesconto = q.campo(QStringLiteral("valorDesconto")).asCurrency();
        // The column is read as a number, and any value other than 0 turns the flag on.
        if (temDescontoItem) l.descontoItem = q.campo(QStringLiteral("descontoItem")).asFloat() != 0;
        l.nrOrcamento = q.campo(QStringLiteral("nrOrcamento")).asInteger();
        l.id_Entrega = textoDe(q, QStringLiteral("id_Entrega"));
        l.localEntrega = textoDe(q, QStringLiteral("localEntrega"));
        l.dsCFOP = textoDe(q, QStringLiteral("dsCFOP"));
        l.nrLote = textoDe(q, QStringLiteral("nrLote"));
        l.numeroItemPedido = textoDe(q, QStringLiteral("numeroItemPedido"));
        l.dsServico = textoDe(q, QStringLiteral("dsServico"));
        l.dsMetragem = textoDe(q, QStringLiteral("dsMetragem"));
        l.nrFatorConversao = q.temCampo(QStringLiteral("nrFatorConversao"))
                                 ? q.campo(QStringLiteral("nrFatorConversao")).asFloat()
                                 : 0;
        linhas << l;
    }
    return linhas;
}

// --- guards and the in-use mark ------------------------------------------------------

std::optional<TSituacaoPrevenda> lerSituacaoPrevenda(db::Conexao& conexao, int numero) {
    db::Query q(conexao);
    // This is a look without a claim: another till may mark the pre-sale right after it. The
    // conditional update behind reservarPrevenda is what decides who gets it; the answer here
    // serves to explain or to refuse early.
    q.setSQL(QStringLiteral("select dsEmUso, Conferido, dsImpresso from orcamento {NOLOCK} where nrOrcamento = "
                            ":nrOrcamento "));
    q.param(QStringLiteral("nrOrcamento"), numero);
    q.open();
    // No value means there is no such pre-sale, which the caller can tell from a pre-sale with the
    // three flags off.
    if (q.eof()) return std::nullopt;
    TSituacaoPrevenda s;
    s.emUso = q.campo(QStringLiteral("dsEmUso")).asString().trimmed().toUpper() == u"S";
    s.conferido = q.campo(QStringLiteral("Conferido")).asBoolean();
    s.impresso = q.campo(QStringLiteral("dsImpresso")).asString().trimmed().toUpper() == u"S";
    return s;
}

// False both for a pre-sale that has no comanda and for one whose comandas are all finished; true
// needs a comanda row with finalizada 0.
bool existeComandaAberta(db::Conexao& conexao, int numero) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select 1 as aberta From Comanda {NOLOCK} Where nrOrcamento = :NRORCAMENTO and "
                            "finalizada = 0"));
    q.param(QStringLiteral("NRORCAMENTO"), numero);
    q.open();
    return !q.eof();
}

// Two conditions make an unfinished service order: an object number above 0 and a flag other than
// "5". Object 8 with flag "3" gives true; object 0 gives false whatever the flag; a number without
// a row gives false too.
bool ordemServicoNaoFinalizada(db::Conexao& conexao, int numero) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select nrobjeto,dsflag From orcamento {NOLOCK} where nrorcamento = :num_os "));
    q.param(QStringLiteral("num_os"), numero);
    q.open();
    if (q.eof()) return false;
    return q.campo(QStringLiteral("nrobjeto")).asInteger() > 0 &&
           q.campo(QStringLiteral("dsflag")).asString().trimmed() != u"5";
}

// Chooses between the two ways of marking. On SQL Server a row says only that it is in use; on the
// other engines cdCaixaEmUso and idEmUso also say by which till. Each statement that names those
// two columns has to stay behind this test.
bool marcasComDonoNoBanco(const db::Conexao& conexao) { return conexao.motor() != db::Motor::SQLServer; }

namespace {

// The null test has to be written out: for a null mark the comparison with 'S' yields unknown, not
// true, and a pre-sale that was never marked could not be claimed.
const char* const CONDICAO_LIVRE_PARA_MARCA = "(dsEmUso is null or UPPER(RTRIM(dsEmUso)) <> 'S')";
// Till number and id must both match. A mark with null owner columns matches no till, so it is
// neither resumed nor released as somebody's own.
const char* const CONDICAO_MARCA_DO_CAIXA =
    "UPPER(RTRIM(dsEmUso)) = 'S' and cdCaixaEmUso = :CAIXA and idEmUso = :ID";

// Binds the names that CONDICAO_MARCA_DO_CAIXA and the claim use; call it only for a statement
// that contains both :CAIXA and :ID.
void vincularDono(db::Query& q, const TDonoDaMarca& dono) {
    q.param(QStringLiteral("CAIXA"), dono.caixa);
    q.param(QStringLiteral("ID"), dono.id);
}

// The claim's statement alone, inside the caller's transaction.
int reservarNaTransacao(db::Conexao& conexao, int numero, const TDonoDaMarca& dono) {
    // The test and the write are one update, so when two tills claim the same pre-sale at once
    // only one gets a row count of 1. The other waits for the row, finds 'S' and gets 0. A number
    // without a row gives 0 as well.
    db::Query q(conexao);
    if (marcasComDonoNoBanco(conexao)) {
        q.setSQL(QStringLiteral("update orcamento set dsEmUso = 'S', cdCaixaEmUso = :CAIXA, idEmUso = :ID where "
                                "nrOrcamento = :nrOrcamento and ") +
                 QLatin1String(CONDICAO_LIVRE_PARA_MARCA));
        vincularDono(q, dono);
    } else {
        q.setSQL(QStringLiteral("update orcamento set dsEmUso = 'S' where nrOrcamento = :nrOrcamento and ") +
                 QLatin1String(CONDICAO_LIVRE_PARA_MARCA));
    }
    q.param(QStringLiteral("nrOrcamento"), numero);
    return q.execSQL();
}

// The row records this till as its mark's owner (never where rows record
// no owner).
bool marcaDoCaixaNaLinha(db::Conexao& conexao, int numero, const TDonoDaMarca& dono) {
    if (!marcasComDonoNoBanco(conexao)) return false;
    db::Query q(conexao);
    q.setSQL(QStringLiteral("select nrOrcamento from orcamento where nrOrcamento = :nrOrcamento and ") +
             QLatin1String(CONDICAO_MARCA_DO_CAIXA));
    q.param(QStringLiteral("nrOrcamento"), numero);
    vincularDono(q, dono);
    q.open();
    return !q.eof();
}

} // namespace

// Claims the pre-sale for a load. EmUso also covers a number that does not exist, since the update
// touches 0 rows in both cases. Where marks have no owner, a second claim by the same till is
// refused like anyone else's; retomarPrevenda is the way back in there.
ResultadoReserva reservarPrevenda(db::Conexao& conexao, int numero, const TDonoDaMarca& dono) {
    // The claim and the look at the mark's owner share one transaction. If either raises,
    // confirmar is not reached and the guard undoes the claim.
    db::Transacao transacao(conexao);
    int linhas = reservarNaTransacao(conexao, numero, dono);
    // The row holding this till's own mark: an earlier claim of this till
    // whose answer was lost (the load was refused, nothing is on screen; a
    // pre-sale loaded in the sale is never claimed again), so this load's.
    if (linhas == 0 && marcaDoCaixaNaLinha(conexao, numero, dono)) linhas = 1;
    transacao.confirmar();
    return linhas == 1 ? ResultadoReserva::Reservada : ResultadoReserva::EmUso;
}

// Takes up again a pre-sale this till may already hold, and tells a new claim (Reservada) from a
// mark that was its own before (Propria). `nomeada` is the caller's word that the mark is this
// till's; it counts only where the rows cannot say so, and the recorded owner wins where they can.
ResultadoReserva retomarPrevenda(db::Conexao& conexao, int numero, const TDonoDaMarca& dono, bool nomeada) {
    db::Transacao transacao(conexao);
    ResultadoReserva r = ResultadoReserva::EmUso;
    if (reservarNaTransacao(conexao, numero, dono) == 1) {
        r = ResultadoReserva::Reservada;
    } else if (marcasComDonoNoBanco(conexao)) {
        if (marcaDoCaixaNaLinha(conexao, numero, dono)) r = ResultadoReserva::Propria;
    } else if (nomeada) {
        // Nothing more is read here: with no owner columns, the row cannot confirm or deny what
        // the caller says.
        r = ResultadoReserva::Propria;
    }
    transacao.confirmar();
    return r;
}

// The form for callers that only need yes or no. A database error and a mark held by another till
// both come back as false, so a caller that has to tell them apart should use reservarPrevenda.
bool marcarPrevendaEmUso(db::Conexao& conexao, int numero, const TDonoDaMarca& dono) {
    try {
        return reservarPrevenda(conexao, numero, dono) == ResultadoReserva::Reservada;
    } catch (const std::exception&) {
        // Rolled back by the guard: the pre-sale stays usable by other tills.
        return false;
    }
}

QList<int> marcasDoCaixaNoBanco(db::Conexao& conexao, const TDonoDaMarca& dono) {
    QList<int> r;
    // Without owner columns, or for a till that has no id, no mark can be put down to this till:
    // the list is empty and the database is not asked.
    if (!marcasComDonoNoBanco(conexao) || dono.id.isEmpty()) return r;
    db::Query q(conexao);
    q.setSQL(QStringLiteral("select nrOrcamento from orcamento where ") + QLatin1String(CONDICAO_MARCA_DO_CAIXA) +
             QStringLiteral(" order by nrOrcamento"));
    vincularDono(q, dono);
    q.open();
    for (; !q.eof(); q.next()) r << q.campo(0).asInteger();
    return r;
}

// Takes this till's mark off so that others can load the pre-sale. False means nothing was
// released, which is no error; only a failure of the database raises, with a text that names the
// pre-sale.
bool liberarPrevendaPropria(db::Conexao& conexao, int numero, const TDonoDaMarca& dono, bool nomeada) {
    if (numero <= 0) return false;
    const bool comDono = marcasComDonoNoBanco(conexao);
    // Proof of ownership, by engine: where rows record the owner, the till needs an id to be
    // matched against it; elsewhere only the caller's word (`nomeada`) counts. Without this test
    // the plain update below could free a pre-sale another till has on screen.
    if (comDono ? dono.id.isEmpty() : !nomeada) return false;
    try {
        db::Transacao transacao(conexao);
        db::Query q(conexao);
        if (comDono) {
            // The owner columns are cleared together with the mark, so that a free row does not go
            // on naming a till. The condition on printing leaves a printed pre-sale untouched.
            q.setSQL(QStringLiteral("update orcamento set dsEmUso = 'N', cdCaixaEmUso = null, idEmUso = null where "
                                    "nrOrcamento = :nrOrcamento and ") +
                     QLatin1String(CONDICAO_MARCA_DO_CAIXA) + QStringLiteral(" and ") +
                     condicaoPrevendaNaoImpressa());
            vincularDono(q, dono);
        } else {
            q.setSQL(QStringLiteral("update orcamento set dsEmUso = 'N' where nrOrcamento = :nrOrcamento and "
                                    "dsEmUso = 'S' and ") +
                     condicaoPrevendaNaoImpressa());
        }
        q.param(QStringLiteral("nrOrcamento"), numero);
        // 0 rows means the mark was already off, belongs to another till, or the pre-sale has been
        // printed or is gone; the caller gets false for any of them.
        const int linhas = q.execSQL();
        transacao.confirmar();
        return linhas > 0;
    } catch (const std::exception& e) {
        // Rolled back by the guard; the caller tells it.
        throw Excecao(QStringLiteral("Não foi possível liberar a pré-venda %1 para as outras estações. Motivo: %2")
                          .arg(numero)
                          .arg(mensagemDe(e)));
    }
}

// The same text that goes into CONDICAO_LIVRE_PARA_BAIXA, so other statements judge "invoiced" by
// one rule. Both halves count: a pre-sale printed 'S' but with a null dsLancamento_1 is not
// invoiced.
QString condicaoPrevendaFaturada() { return QStringLiteral(PREVENDA_FATURADA); }

// Looks at dsImpresso alone, so it is narrower than the test for invoiced, which also wants the
// launch number. With an alias it fits joins, as in liberarMesaSemComandaAberta, where "P" is the
// merged pre-sale.
QString condicaoPrevendaNaoImpressa(const QString& tabela) {
    const QString coluna = tabela.isEmpty() ? QStringLiteral("dsImpresso") : tabela + QStringLiteral(".dsImpresso");
    return marcaDesligadaSql(coluna);
}

bool reterPrevendaLivre(db::Query& q, int numero) {
    // A write that changes nothing: it takes the row's lock (a store of it
    // waits) and its row count tells whether the row was still free.
    q.setSQL(QStringLiteral("Update Orcamento Set dsEmUso = dsEmUso Where nrOrcamento = :ORCAMENTO and ") +
             QLatin1String(CONDICAO_LIVRE_PARA_BAIXA));
    // False covers a missing, an invoiced and a merged pre-sale alike. On true, the row stays
    // locked until the caller's transaction ends, so what the caller does next with the pre-sale
    // has to happen in that same transaction.
    q.param(QStringLiteral("ORCAMENTO"), numero);
    return q.execSQL() == 1;
}

// --- the store's claim ---------------------------------------------------------------

void baixarPrevendaNaGravacao(db::Query& q, const QString& numeroExibido, int numero, int cdCliente,
                              const QString& impresso, const QDate& data, const QString& numeroDaNota,
                              const QString& linhasLidas) {
    // The row's lock first: the claim below then starts after a merge of
    // the comanda that held it has committed, and its look at the comandas
    // sees that merge (PostgreSQL re-checks only the waited row, not the
    // other tables, in a statement that waited).
    q.setSQL(QStringLiteral("select nrOrcamento from Orcamento {UPDLOCK} where nrOrcamento = :ORCAMENTO {FOR_UPDATE}"));
    // The rows are not looked at: a pre-sale that is gone locks nothing here and is found by the
    // claim below, which then matches no row.
    q.param(QStringLiteral("ORCAMENTO"), numero);
    q.open();
    q.close();
    q.setSQL(QStringLiteral("Update Orcamento Set dsImpresso = :IMPRESSO, dtEntrega = :DATE, dsLancamento_1 = "
                            ":N_LANCAMENTO Where nrOrcamento = :ORCAMENTO and COALESCE(cdCliente, 0) = :CLIENTE "
                            "and ") +
             QLatin1String(CONDICAO_LIVRE_PARA_BAIXA));
    // The customer loaded is part of the claim's condition, with a null customer counted as 0. A
    // pre-sale loaded for customer 7 and since rewritten for customer 9 matches no row, and the
    // lookups in the catch below find out why.
    q.param(QStringLiteral("IMPRESSO"), impresso);
    q.param(QStringLiteral("DATE"), data);
    q.param(QStringLiteral("N_LANCAMENTO"), numeroDaNota);
    q.param(QStringLiteral("ORCAMENTO"), numero);
    q.param(QStringLiteral("CLIENTE"), cdCliente);
    try {
        db::executarNaLinhaLida(q, mensagemJaFaturada(numeroExibido));
    } catch (const db::ErroBanco&) {
        // A database error goes on as it came. After a failed statement PostgreSQL refuses further
        // ones in the transaction, so the lookups below would fail too and hide the real cause.
        throw;
    } catch (const Excecao&) {
        // No row claimed: told as invoiced only while the pre-sale is there.
        if (!prevendaExiste(q, numero)) throw Excecao(mensagemPrevendaInexistente(numeroExibido));
        // Asked before the customer: a merged pre-sale is not free, so the next query would find
        // no row and the refusal would end up saying that it was invoiced.
        if (const int principal = prevendaPrincipal(q, numero))
            throw Excecao(mensagemPrevendaJuntada(numeroExibido, principal));
        // Still free, so another customer's now: rewritten elsewhere since
        // the load.
        q.setSQL(QStringLiteral("select cdCliente from Orcamento where nrOrcamento = :ORCAMENTO and ") +
                 QLatin1String(CONDICAO_LIVRE_PARA_BAIXA));
        // The claim's condition again, this time without the customer. A row here means that only
        // the customer differed; no row leaves "already invoiced" as the answer.
        q.param(QStringLiteral("ORCAMENTO"), numero);
        q.open();
        if (!q.eof()) {
            // Null and 0 both mean no customer, as in the claim's COALESCE, so both are told the
            // same way instead of naming a customer 0.
            const db::Campo agora = q.campo(0);
            const QString quem = agora.isNull() || agora.asInteger() == 0
                                     ? QStringLiteral("agora não tem cliente")
                                     : QStringLiteral("agora é do cliente %1").arg(agora.asInteger());
            q.close();
            throw Excecao(QStringLiteral("A pré-venda de número: %1 mudou de cliente em outra estação (era do cliente "
                                         "%2, %3): nada foi gravado. Carregue-a de novo.")
                              .arg(numeroExibido)
                              .arg(cdCliente)
                              .arg(quem));
        }
        q.close();
        // Neither gone, merged nor moved to another customer: the exception already under way,
        // which says the pre-sale was invoiced, goes on unchanged.
        throw;
    }
    // Claimed (so neither invoiced nor merged), still under the row's lock:
    // the lines sold are the lines loaded. A refusal rolls the claim back
    // with the store.
    conferirLinhasDaPrevenda(q, numeroExibido, numero, linhasLidas);
}

// The check without the claim: it locks the row and compares the lines as baixarPrevendaNaGravacao
// does, but writes nothing to the pre-sale and does not look at the customer. The lock, held to
// the end of the caller's transaction, is what keeps the answer true until the commit.
void conferirPrevendaNaGravacao(db::Query& q, const QString& numeroExibido, int numero,
                                const QString& linhasLidas) {
    q.setSQL(QStringLiteral("select nrOrcamento from Orcamento {UPDLOCK} where nrOrcamento = :ORCAMENTO {FOR_UPDATE}"));
    q.param(QStringLiteral("ORCAMENTO"), numero);
    q.open();
    // Existence is kept apart from being free, so that a deleted pre-sale is not reported as
    // invoiced.
    const bool existe = !q.eof();
    q.close();
    if (!existe) throw Excecao(mensagemPrevendaInexistente(numeroExibido));
    // A separate statement on purpose: it begins after the lock was obtained and so sees a merge
    // committed while this till waited. Folded into the locking select, the look at the comandas
    // could be older than the lock.
    q.setSQL(QStringLiteral("select nrOrcamento from Orcamento where nrOrcamento = :ORCAMENTO and ") +
             QLatin1String(CONDICAO_LIVRE_PARA_BAIXA));
    q.param(QStringLiteral("ORCAMENTO"), numero);
    q.open();
    const bool livre = !q.eof();
    q.close();
    if (!livre) throw Excecao(mensagemJaFaturada(numeroExibido));
    conferirLinhasDaPrevenda(q, numeroExibido, numero, linhasLidas);
}

// --- the lines loaded ----------------------------------------------------------------

namespace {

// Two digests from a single reading: `todas` answers "are the lines the same?", and `primeiras`
// tells lines added at the end from lines that were changed or removed.
struct LinhasLidas {
    int quantidade = 0;
    QByteArray todas;     // digest of every line
    QByteArray primeiras; // digest of the first `ate` lines (all, when fewer)
};

// Reads the lines not cancelled in the order of their numbers, which the digests depend on: the
// same lines in another order would give another digest. With `ate` 3 and five lines now, `todas`
// covers the five and `primeiras` the first three, so it equals the digest kept at the load if
// lines were only added after them.
LinhasLidas lerLinhas(db::Query& q, int numero, int ate) {
    q.setSQL(QStringLiteral("select cdIteLcto, cdProduto, nrQtd, vlPreco, vlDesconto, valorDesconto, descontoItem, "
                            "nrLote, dsServico, dsMetragem, nrFatorConversao, cdTipoEmbalagem from IteOrcamento "
                            "where nrOrcamento = :ORCAMENTO and ") +
             itemDaPrevendaNaoCancelado(QString()) + QStringLiteral(" order by cdIteLcto"));
    q.param(QStringLiteral("ORCAMENTO"), numero);
    q.open();
    QCryptographicHash todas(QCryptographicHash::Sha1);
    QCryptographicHash primeiras(QCryptographicHash::Sha1);
    LinhasLidas r;
    for (; !q.eof(); q.next()) {
        QByteArray linha;
        for (int i = 0; i < q.quantidadeDeCampos(); ++i) {
            const db::Campo c = q.campo(i);
            // A null gets a byte of its own so that it differs from an empty text, and the blanks
            // around a value are dropped so that column padding does not count as a change.
            linha += c.isNull() ? QByteArray("\x01") : c.asString().trimmed().toUtf8();
            // Ends each field. Without it "1" followed by "23" would give the same bytes as "12"
            // followed by "3", and a change that moves a digit from one field to the next would
            // pass unseen.
            linha += '\x1f';
        }
        linha += '\x1e';
        todas.addData(linha);
        // `quantidade` still counts the lines before this one, so `ate` 3 takes the lines at 0, 1
        // and 2. With `ate` 0 this digest covers nothing and is of no use to the caller.
        if (r.quantidade < ate) primeiras.addData(linha);
        ++r.quantidade;
    }
    q.close();
    r.todas = todas.result().toHex();
    r.primeiras = primeiras.result().toHex();
    return r;
}

// Who the refusal names: a comanda by its own number, as the waiter knows
// it; the pre-sale a join made of several comandas by those comandas (its
// own number was never typed nor shown to anyone); a pre-sale without a
// comanda by its number.
struct NomeDaPrevenda {
    QString texto;
    // Makes the verb and the participle of the refusal agree with the name: "recebeu" or
    // "receberam", "carregada" or "carregadas".
    bool plural = false;
};

// Looks for the comandas that belong to the pre-sale or were merged into it and builds the subject
// of the sentence from them. Comandas 4, 7 and 9 give "As comandas juntadas 4, 7 e 9"; one alone
// gives "A comanda 4".
NomeDaPrevenda nomeDaPrevenda(db::Query& q, const QString& numeroExibido, int numero) {
    q.setSQL(QStringLiteral("select nrComanda from Comanda where nrOrcamento = :ORCAMENTO or OrcamentoPrincipal = "
                            ":PRINCIPAL order by nrComanda"));
    q.param(QStringLiteral("ORCAMENTO"), numero);
    q.param(QStringLiteral("PRINCIPAL"), numero);
    q.open();
    QStringList comandas;
    // Skips null numbers and numbers already in the list, so a comanda with more than one row is
    // named once and does not turn the sentence plural.
    for (; !q.eof(); q.next())
        if (!q.campo(0).isNull() && !comandas.contains(QString::number(q.campo(0).asInteger())))
            comandas << QString::number(q.campo(0).asInteger());
    q.close();
    if (comandas.isEmpty()) return {QStringLiteral("A pré-venda de número: ") + numeroExibido, false};
    if (comandas.size() == 1) return {QStringLiteral("A comanda ") + comandas.first(), false};
    // takeLast also removes the number from the list, so the join on the next line covers just the
    // ones before the "e".
    const QString ultima = comandas.takeLast();
    return {QStringLiteral("As comandas juntadas %1 e %2").arg(comandas.join(QStringLiteral(", ")), ultima), true};
}

// A pre-sale a join made copied the lines of its comandas' own pre-sales
// then: a line the waiter's terminal writes on one of them afterwards is in
// no pre-sale this sale charges, and the comanda, finished by the join, is
// never charged for it. More lines on the comandas' own pre-sales than the
// joined one had at the load: refused, naming the comanda.
void conferirComandasDaJuncao(db::Query& q, const QString& numeroExibido, int numero, int lidas) {
    // Gives one row for each comanda merged into this pre-sale, with the count of live lines on
    // the comanda's own pre-sale. A comanda that points at the pre-sale it already belongs to is
    // left out, because its lines are the ones sold here.
    q.setSQL(QStringLiteral("select C.nrComanda, (select count(*) from IteOrcamento I where I.nrOrcamento = "
                            "C.nrOrcamento and ") +
             itemDaPrevendaNaoCancelado(QStringLiteral("I")) +
             QStringLiteral(") from Comanda C where C.OrcamentoPrincipal = :PRINCIPAL and C.nrOrcamento <> :PROPRIA "
                            "order by C.nrComanda"));
    q.param(QStringLiteral("PRINCIPAL"), numero);
    q.param(QStringLiteral("PROPRIA"), numero);
    q.open();
    // Two comandas with 3 and 4 lines joined into a pre-sale loaded with 7 lines give 7, which
    // passes. One more line on either gives 8, more than the 7 loaded, and the store is refused.
    int soma = 0;
    bool juntada = false;
    for (; !q.eof(); q.next()) {
        soma += q.campo(1).asInteger();
        juntada = true;
    }
    q.close();
    // With no comanda merged into it the pre-sale is not a join, and there is nothing to compare
    // here; a sum equal to or below the lines loaded passes too.
    if (!juntada || soma <= lidas) return;
    const NomeDaPrevenda nome = nomeDaPrevenda(q, numeroExibido, numero);
    throw Excecao(nome.texto +
                  QStringLiteral(" %1 itens depois de juntada%2 neste caixa (%3 na pré-venda carregada, %4 nas comandas "
                                 "agora): nada foi gravado e a venda continua na tela. Cancele esta venda e carregue "
                                 "as comandas de novo para vender o que elas têm agora.")
                      .arg(nome.plural ? QStringLiteral("receberam") : QStringLiteral("recebeu"),
                           nome.plural ? QStringLiteral("s") : QString())
                      .arg(lidas)
                      .arg(soma));
}

} // namespace

// The summary kept at the load and handed back at the store, in the form "3:" followed by the
// digest in hexadecimal. conferirLinhasDaPrevenda takes it apart again, so the two must change
// together. No prefix digest is needed for it, hence `ate` 0.
QString linhasDaPrevenda(db::Query& q, int numero) {
    const LinhasLidas l = lerLinhas(q, numero, 0);
    return QString::number(l.quantidade) + QLatin1Char(':') + QString::fromLatin1(l.todas);
}

// For a caller with a connection and no query of its own. It must give the same text as the other
// form, because the store compares a summary made by either.
QString linhasDaPrevenda(db::Conexao& conexao, int numero) {
    db::Query q(conexao);
    return linhasDaPrevenda(q, numero);
}

void conferirLinhasDaPrevenda(db::Query& q, const QString& numeroExibido, int numero, const QString& linhasLidas) {
    // An empty summary means the caller kept nothing at the load, so there is nothing to compare
    // and the store goes on.
    if (linhasLidas.isEmpty()) return;
    const qsizetype dois = linhasLidas.indexOf(QLatin1Char(':'));
    // Stays false unless there is a whole number before the colon. A text that cannot be taken
    // apart therefore does not pass as "unchanged": it skips the early return and ends in the last
    // refusal below.
    bool ok = false;
    const int lidas = dois > 0 ? linhasLidas.left(dois).toInt(&ok) : 0;
    const QByteArray digestoLido = linhasLidas.mid(dois + 1).toLatin1();
    // Comes before the digest comparison, which reads only this pre-sale's lines. An item written
    // on a joined comanda's own pre-sale leaves them as they were, so the comparison alone would
    // let the sale go through.
    if (ok) conferirComandasDaJuncao(q, numeroExibido, numero, lidas);
    // The count kept at the load is the length of the prefix, so `primeiras` covers as many lines
    // as the kept digest did and the two can be compared.
    const LinhasLidas agora = lerLinhas(q, numero, ok ? lidas : 0);
    if (ok && agora.todas == digestoLido) return;
    const NomeDaPrevenda nome = nomeDaPrevenda(q, numeroExibido, numero);
    const QString& quem = nome.texto;
    const QString carregada = nome.plural ? QStringLiteral("carregadas") : QStringLiteral("carregada");
    const QString fim = QStringLiteral(": nada foi gravado e a venda continua na tela. Cancele esta venda e carregue-a "
                                       "de novo para vender o que ela tem agora.");
    // Lines were only added: 3 loaded and 5 now, with the first three giving the kept digest. If
    // one of those three changed as well, the prefix differs and the more general refusal below is
    // the one given.
    if (ok && agora.quantidade > lidas && agora.primeiras == digestoLido)
        throw Excecao(quem + QStringLiteral(" %1 itens depois de %2 neste caixa (%3 carregados, %4 agora)")
                                 .arg(nome.plural ? QStringLiteral("receberam") : QStringLiteral("recebeu"), carregada)
                                 .arg(lidas)
                                 .arg(agora.quantidade) +
                      fim);
    // What is left: fewer lines than were loaded, a line changed in any field of the digest, or a
    // summary that could not be read. No counts are given, since they may well be equal.
    throw Excecao(quem + QStringLiteral(" %1 itens tirados ou mudados depois de %2 neste caixa")
                             .arg(nome.plural ? QStringLiteral("tiveram") : QStringLiteral("teve"), carregada) +
                  fim);
}

namespace {

// Looks for the number, the person and the status together; the same number under another person
// does not count. A cancelled launch does count, as the statement has no condition on
// cancellation.
bool lancamentoExiste(db::Query& q, const QString& numeroDaNota, int cdPessoa, const QString& status) {
    // The status as every reader of launches compares it: another program's
    // 'f' launch of the number is the buyer's "F" launch.
    q.setSQL(QStringLiteral("select dsLancamento from Lancto where dsLancamento = :N_LANCAMENTO and cdPessoa = "
                            ":CDPESSOA and ") +
             codigoIgualAoParametroSql(QStringLiteral("dsStatus"), QStringLiteral("STATUS")));
    q.param(QStringLiteral("N_LANCAMENTO"), numeroDaNota);
    q.param(QStringLiteral("CDPESSOA"), cdPessoa);
    q.param(QStringLiteral("STATUS"), codigoParaComparar(status));
    q.open();
    const bool existe = !q.eof();
    q.close();
    return existe;
}

} // namespace

// Refuses with words for a caller that knows the pre-sale itself is not sold: the number is taken
// by another sale to the same customer. conferirLancamentoDaPrevenda makes the same look but reads
// its answer as this pre-sale's own sale, so the caller has to pick the one that fits.
void conferirNumeroLivreParaAPrevenda(db::Query& q, const QString& numeroExibido, const QString& numeroDaNota,
                                      int cdPessoa, const QString& status) {
    if (!lancamentoExiste(q, numeroDaNota, cdPessoa, status)) return;
    throw Excecao(QStringLiteral("O cliente %1 já tem o lançamento %2, de outra venda: a pré-venda de número: %3 não "
                                 "foi faturada e não pode ser vendida a ele com este número.")
                      .arg(cdPessoa)
                      .arg(numeroDaNota.trimmed(), numeroExibido));
}

// For the case where a launch with this number, customer and status means the pre-sale was already
// sold; the refusal is the same text as that of the claim.
void conferirLancamentoDaPrevenda(db::Query& q, const QString& numeroExibido, const QString& numeroDaNota,
                                  int cdPessoa, const QString& status) {
    if (lancamentoExiste(q, numeroDaNota, cdPessoa, status)) throw Excecao(mensagemJaFaturada(numeroExibido));
}

// --- orders of goods sold once -------------------------------------------------------

QString vendaDoPedido(db::Conexao& conexao, const QString& numero, int cdPessoa) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("select dsLancamentoVenda from PedidoVendido where dsLancamento = :PEDIDO and "
                            "cdPessoa = :PESSOA"));
    // The number is cut in the same way gravarPedidosVendidos cuts it when writing; otherwise a
    // number typed with blanks at the end might not find its sale.
    q.param(QStringLiteral("PEDIDO"), semBrancosAoFim(numero));
    q.param(QStringLiteral("PESSOA"), cdPessoa);
    q.open();
    // Empty means not sold so far. This is an early answer given outside the store;
    // reservarPedidosNaGravacao asks again once it holds the order's row, and that second answer
    // is the one that counts.
    return q.eof() ? QString() : q.campo(0).asString().trimmed();
}

QString mensagemPedidoJaVendido(const QString& numero, const QString& venda) {
    return QStringLiteral("O pedido %1 já foi vendido no lançamento %2: não pode ser vendido de novo.")
        .arg(semBrancosAoFim(numero), venda);
}

// `lancto` is the name the outer statement uses for its launch row: "L" in the import, "Lancto" in
// the store. The single arg fills both places of %1, tying the till's rows to that launch by
// number and person.
QString vendaJaCobradaSql(const QString& lancto) {
    // A till's sale writes its till rows (cash, card, cheque, transfer, the
    // customer's credit) in the same transaction as its launch, under the
    // launch's number, person and status: the launch was charged.
    return QStringLiteral("exists (select 1 from Caixa CX where CX.dsLancamento = %1.dsLancamento and "
                          "CX.cdPessoa = %1.cdPessoa and ")
               .arg(lancto) +
           statusSql(QStringLiteral("CX.dsStatus"), {"F"}) + QLatin1Char(')');
}

namespace {

// The lines of the order's "F" launch, person by person, each person's in the
// order of their numbers; `cdPessoa` 0: every person of the number.
QMap<int, QString> lerLinhasDoPedido(db::Query& q, const QString& numero, int cdPessoa) {
    // Builds for each person the same kind of summary as linhasDaPrevenda, a count and a digest,
    // from the lines of the launch. The line's number is among the fields, so a line deleted and
    // typed again under another number counts as a change.
    q.setSQL(QStringLiteral("select I.cdPessoa, I.cdIteLcto, I.cdProduto, I.nrQtd, I.vlUnitario, I.vlUnitario_Bruto, "
                            "I.dsCFOP, I.dsServico from IteLcto I inner join Lancto L on L.dsLancamento = "
                            "I.dsLancamento and L.cdPessoa = I.cdPessoa and L.dsStatus = I.dsStatus "
                            "where I.dsLancamento = :PEDIDO and ") +
             statusSql(QStringLiteral("L.dsStatus"), {"F"}) + QStringLiteral(" and ") +
             lancamento::linhaNaoCancelada(QStringLiteral("I")) +
             (cdPessoa ? QStringLiteral(" and I.cdPessoa = :PESSOA") : QString()) +
             QStringLiteral(" order by I.cdPessoa, I.cdIteLcto"));
    q.param(QStringLiteral("PEDIDO"), semBrancosAoFim(numero));
    // Bound only when the condition was added to the text above; with person 0 the statement has
    // no :PESSOA.
    if (cdPessoa) q.param(QStringLiteral("PESSOA"), cdPessoa);
    q.open();
    struct Soma {
        int quantidade = 0;
        // Held by pointer because QCryptographicHash has no default constructor, while
        // porPessoa[...] creates a Soma without arguments. The digest is made at the person's
        // first line.
        std::unique_ptr<QCryptographicHash> digesto;
    };
    std::map<int, Soma> porPessoa;
    for (; !q.eof(); q.next()) {
        Soma& s = porPessoa[q.campo(0).asInteger()];
        if (!s.digesto) s.digesto = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha1);
        QByteArray linha;
        // Starts at 1 because column 0 is the person, which chooses the entry in the map and is
        // not part of the line's contents.
        for (int i = 1; i < q.quantidadeDeCampos(); ++i) {
            const db::Campo c = q.campo(i);
            linha += c.isNull() ? QByteArray("\x01") : c.asString().trimmed().toUtf8();
            linha += '\x1f';
        }
        linha += '\x1e';
        s.digesto->addData(linha);
        ++s.quantidade;
    }
    q.close();
    QMap<int, QString> r;
    for (auto& [pessoa, s] : porPessoa)
        r.insert(pessoa, QString::number(s.quantidade) + QLatin1Char(':') + QString::fromLatin1(s.digesto->result().toHex()));
    return r;
}

} // namespace

// Made for the load, when one number may belong to orders of several persons: all of them come
// back, keyed by person. A person whose order has no live line is simply not in the map.
QMap<int, QString> linhasDosPedidos(db::Conexao& conexao, const QString& numero) {
    db::Query q(conexao);
    return lerLinhasDoPedido(q, numero, 0);
}

// The counterpart at the store, for one person and on the caller's query. Both go through
// lerLinhasDoPedido because reservarPedidosNaGravacao compares the two texts directly: a field
// added for one must be added for the other.
QString linhasDoPedido(db::Query& q, const QString& numero, int cdPessoa) {
    // No lines at all (every one taken): "0:" never equals a kept summary.
    return lerLinhasDoPedido(q, numero, cdPessoa).value(cdPessoa, QStringLiteral("0:"));
}

QString mensagemVendaJaPaga(const QString& numero) {
    return QStringLiteral("O lançamento %1 é uma venda já paga no caixa: não pode ser vendido de novo como pedido.")
        .arg(semBrancosAoFim(numero));
}

QString mensagemPedidoCancelado(const QString& numero) {
    return QStringLiteral("O pedido %1 foi cancelado e não pode ser vendido: retire-o da venda.")
        .arg(semBrancosAoFim(numero));
}

// This and mensagemLancamentoCancelado are the wording for launches taken to a note, beside the
// texts for orders taken to a sale; TPedidoAVender::pedido() picks between them at the store.
QString mensagemLancamentoJaNaNota(const QString& numero, const QString& nota) {
    return QStringLiteral("O lançamento %1 já foi levado à nota do lançamento %2: não pode ser levado a outra nota.")
        .arg(semBrancosAoFim(numero), nota.trimmed());
}

QString mensagemLancamentoCancelado(const QString& numero) {
    return QStringLiteral("O lançamento %1 foi cancelado e não pode ser levado à nota: retire-o da nota.")
        .arg(semBrancosAoFim(numero));
}

// Checks each launch of the sale under its row's lock and raises at the first one that cannot be
// sold, leaving the rollback to the caller. It writes nothing: gravarPedidosVendidos records the
// sale, and must do so in the same transaction, while these locks are still held.
void reservarPedidosNaGravacao(db::Query& q, QList<TPedidoAVender> pedidos) {
    // Locks are taken in one order whatever the order on the screen. A till selling A then B and
    // another selling B then A would otherwise each hold one row and wait for the other's. The
    // list is a copy, so the caller's order is kept.
    std::sort(pedidos.begin(), pedidos.end(), [](const TPedidoAVender& a, const TPedidoAVender& b) {
        return std::make_tuple(a.numero, a.cdPessoa, codigoParaComparar(a.status)) <
               std::make_tuple(b.numero, b.cdPessoa, codigoParaComparar(b.status));
    });
    for (const TPedidoAVender& p : pedidos) {
        const QString numero = semBrancosAoFim(p.numero);
        // The order's row held: another till's store of it waits here for
        // this commit, and then finds the claim below; so does a
        // cancellation of it under way, and then the order is read as that
        // left it. Cancelled by the one rule of a cancelled launch (any till,
        // any program), or gone (cancelled reusing its pre-sale): not sold.
        q.setSQL(QStringLiteral("select case when ") + lancamento::linhaNaoCancelada() +
                 QStringLiteral(" then 0 else 1 end as cancelado, case when ") + vendaJaCobradaSql(QStringLiteral("Lancto")) +
                 QStringLiteral(" then 1 else 0 end as cobrado, (vlvalor + COALESCE(vlAcrescimo, 0) - "
                                "COALESCE(vlDesconto, 0)) as valor, vlDesconto, dsLancamento_1 from Lancto {UPDLOCK} where "
                                "dsLancamento = :PEDIDO and cdPessoa = :PESSOA and ") +
                 codigoIgualAoParametroSql(QStringLiteral("dsStatus"), QStringLiteral("STATUS")) +
                 QStringLiteral(" {FOR_UPDATE}"));
        // Bound with the number already cut and the status already normalised, as the condition on
        // dsStatus expects; the person completes the key, since a number may repeat among persons.
        q.param(QStringLiteral("PEDIDO"), numero);
        q.param(QStringLiteral("PESSOA"), p.cdPessoa);
        q.param(QStringLiteral("STATUS"), codigoParaComparar(p.status));
        q.open();
        const bool cancelado = q.eof() || q.campo(0).asInteger() != 0;
        const bool cobrado = !q.eof() && q.campo(1).asInteger() != 0;
        // Read as the import reads them (sqlLancamentoImportado).
        const Currency valor = q.eof() ? Currency() : q.campo(2).asCurrency();
        // The default amounts for a missing row are not compared with anything, because a missing
        // row counts as cancelled and raises first.
        const Currency desconto = q.eof() ? Currency() : q.campo(3).asCurrency();
        // Turned into a note by another program since the import (which
        // leaves such a launch out, core/LancamentoNaNota.h): blank is none.
        const QString naNota = q.eof() || q.campo(4).isNull() ? QString() : q.campo(4).asString().trimmed();
        // All that is needed has been copied out by now: the same query object goes on to read the
        // order's lines and the PedidoVendido table.
        q.close();
        if (cancelado)
            throw Excecao(p.pedido() ? mensagemPedidoCancelado(numero) : mensagemLancamentoCancelado(numero));
        if (!naNota.isEmpty())
            throw Excecao(p.pedido() ? mensagemPedidoJaVendido(numero, naNota)
                                     : mensagemLancamentoJaNaNota(numero, naNota));
        // Changed by another program since the till loaded it: the sale holds
        // the lines as they were, and the order would be marked sold with
        // what it has now never charged.
        if (p.lido) {
            const QString fim = QStringLiteral(": nada foi gravado e a venda continua na tela. Cancele esta venda e "
                                               "carregue o pedido de novo para vender o que ele tem agora.");
            // The value is the launch's total with the surcharge added and the discount taken off:
            // 100 with a surcharge of 5 and a discount of 10 gives 95. It has to be computed as
            // sqlLancamentoImportado does, or unchanged orders would be refused.
            if (valor != p.lido->valor)
                throw Excecao(QStringLiteral("O pedido %1 foi alterado depois de carregado neste caixa (valor %2 "
                                             "carregado, %3 agora)")
                                  .arg(numero, p.lido->valor.formatar(2), valor.formatar(2)) +
                              fim);
            // Compared on its own because the total can hide it: 100 + 5 - 10 and 100 + 0 - 5 both
            // give 95, with discounts of 10 and 5.
            if (desconto != p.lido->desconto)
                throw Excecao(QStringLiteral("O pedido %1 foi alterado depois de carregado neste caixa (desconto %2 "
                                             "carregado, %3 agora)")
                                  .arg(numero, p.lido->desconto.formatar(2), desconto.formatar(2)) +
                              fim);
            // A line swapped or traded with the order's value and discount
            // the same (a product for another of its price, two quantities
            // traded).
            if (!p.lido->linhas.isEmpty() && linhasDoPedido(q, numero, p.cdPessoa) != p.lido->linhas)
                throw Excecao(
                    QStringLiteral("O pedido %1 teve itens trocados ou mudados depois de carregado neste caixa").arg(numero) +
                    fim);
        }
        // A sale already paid, brought in where the sale charges again.
        if (cobrado && p.cobradoNaVenda) throw Excecao(mensagemVendaJaPaga(numero));
        // Read after the row's lock was obtained, in a statement of its own, so a sale that
        // another till committed while this one waited is seen here.
        q.setSQL(QStringLiteral("select dsLancamentoVenda from PedidoVendido where dsLancamento = :PEDIDO and "
                                "cdPessoa = :PESSOA"));
        q.param(QStringLiteral("PEDIDO"), numero);
        q.param(QStringLiteral("PESSOA"), p.cdPessoa);
        q.open();
        // A row whose sale number is blank is treated like no row at all: the launch still counts
        // as unsold.
        const QString venda = q.eof() ? QString() : q.campo(0).asString().trimmed();
        q.close();
        if (!venda.isEmpty())
            throw Excecao(p.pedido() ? mensagemPedidoJaVendido(numero, venda) : mensagemLancamentoJaNaNota(numero, venda));
    }
}

// Records each launch as taken by this sale. It belongs after reservarPedidosNaGravacao in the
// same transaction: another till that waits on the launch's row finds these rows after the commit,
// and a rollback takes them away with the sale.
void gravarPedidosVendidos(db::Query& q, const QList<TPedidoAVender>& pedidos, const QString& numeroDaNota,
                           int cdPessoaVenda, const QString& statusVenda) {
    for (const TPedidoAVender& p : pedidos) {
        q.setSQL(QStringLiteral("Insert Into PedidoVendido (dsLancamento, cdPessoa, dsLancamentoVenda, cdPessoaVenda, "
                                "dsStatusVenda) Values (:PEDIDO, :PESSOA, :VENDA, :PESSOA_VENDA, :STATUS_VENDA)"));
        // Written without the blanks at the end, the form in which vendaDoPedido and the check at
        // the store search for it.
        q.param(QStringLiteral("PEDIDO"), semBrancosAoFim(p.numero));
        q.param(QStringLiteral("PESSOA"), p.cdPessoa);
        q.param(QStringLiteral("VENDA"), numeroDaNota);
        q.param(QStringLiteral("PESSOA_VENDA"), cdPessoaVenda);
        q.param(QStringLiteral("STATUS_VENDA"), statusVenda);
        q.execSQL();
    }
}

// --- orders and coupons --------------------------------------------------------------

namespace {

// "and <a live launch> and <the rest>": live by the one rule of a cancelled
// launch (core/PartesLancamento.h), so the 'N' another program writes is live.
QString vivoE(const QString& status) {
    // Begins with "and" and ends with a blank so that pieces can be strung one after another; the
    // text before it must already hold a condition.
    return QStringLiteral("and ") + lancamento::linhaNaoCancelada(QStringLiteral("L")) + QStringLiteral(" and ") + status +
           QLatin1Char(' ');
}

} // namespace

// Turns what the operator is importing into conditions on the launch "L", ready to go at the end
// of the where clause of sqlLancamentoImportado.
QString fragmentoStatusLancamento(const TFiltroLancamentoImportado& f) {
    // Orders and returns not turned into a note (core/LancamentoNaNota.h).
    const QString semNota = QStringLiteral("and ") + lancamento::semNota(QStringLiteral("L")) + QStringLiteral(" ");
    const QString pedido = vivoE(statusSql(QStringLiteral("L.dsStatus"), {"F"})) + semNota;
    // On the sale tab only orders come in; the type and the nature chosen in the filter are not
    // looked at.
    if (f.abaVenda) return pedido;
    switch (f.tipoLancamento) {
    // Unlike orders and returns, these launches come in even when they were already turned into a
    // note: semNota is not added. Type 3 below leaves it out as well.
    case 0: return vivoE(statusSql(QStringLiteral("L.dsStatus"), {"E"}) + QStringLiteral(" and ") + codigoSql(QStringLiteral("L.dsModelo"), {"2D", "65"}));
    case 1: return pedido;
    case 2:
        switch (f.natureza) {
        case 2:  // Saída Devolução p/ Fornecedores
            return vivoE(statusSql(QStringLiteral("L.dsStatus"), {"K", "M"})) + semNota;
        case 7:  // Saída p/ Transferência
            return vivoE(statusSql(QStringLiteral("L.dsStatus"), {"Q", "G", "K"})) + semNota;
        case 1:  // Entrada Devolução de Clientes
            return vivoE(statusSql(QStringLiteral("L.dsStatus"), {"G"})) + semNota;
        // An unlisted nature adds no condition, not even the one on cancelled launches; the
        // number, the person and date when asked for, and the item's own mark are then all that
        // filters the rows. An unlisted type ends the same way.
        default: return QString();
        }
    case 3: return vivoE(statusSql(QStringLiteral("L.dsStatus"), {"F", "E"}));
    default: return QString();
    }
}

QString sqlLancamentoImportado(const TFiltroLancamentoImportado& f) {
    // Products and tax groups are joined from the left: an item whose product
    // or group is missing shows up and refuses the import.
    QString sql = QStringLiteral(
        "Select L.cdPessoa, L.dsLancamento, L.dsStatus, L.dsObs, I.cdProduto, I.nrQtd, I.vlUnitario, "
        "I.vlUnitario_Bruto, I.dsCFOP, A.dsFlag, (L.vlvalor + COALESCE(L.vlAcrescimo, 0) - COALESCE(L.vlDesconto, 0)) "
        "as valor, L.vlDesconto, L.cdComissao as cdVendedor, L.nrChvAcesso, I.dsServico, "
        "P.cdProduto as produtoCadastrado, A.dsCodTributacao as grupoCadastrado, case when ") +
                  vendaJaCobradaSql(QStringLiteral("L")) + QStringLiteral(" then 1 else 0 end as vendaCobrada "
        "From Lancto L {NOLOCK} INNER JOIN IteLcto I {NOLOCK} ON L.cdPessoa = I.cdPessoa and L.dsstatus = I.dsstatus "
        "and L.dslancamento = I.dsLancamento "
        "LEFT JOIN Produto P {NOLOCK} ON P.cdProduto = I.cdProduto "
        "LEFT JOIN Aliquotas A {NOLOCK} ON A.dsCodtributacao = P.dsCodtributacao "
        "Where L.dsLancamento = :N_LANCAMENTO and ") + lancamento::linhaNaoCancelada(QStringLiteral("I")) +
                  QStringLiteral(" ");
    // :PESSOA and :DATA are in the text only when their flags are on. lerLancamentoImportado tests
    // the same flags before it binds, so a new optional condition needs its test in both places.
    if (f.comPessoa) sql += QStringLiteral("and L.cdPessoa = :PESSOA ");
    sql += fragmentoStatusLancamento(f);
    if (f.comData) sql += QStringLiteral("and L.dtEmissao = :DATA ");
    return sql;
}

// Returns one element for each item line, which may belong to several persons when no person was
// asked for; linhasDeUmaPessoa sorts that out afterwards. An empty list means nothing matched,
// while a paid sale or a missing registration raises.
QList<TLinhaLancamento> lerLancamentoImportado(db::Conexao& conexao, const TFiltroLancamentoImportado& filtro,
                                               const QString& numero, int pessoa, const QString& data) {
    db::Query q(conexao);
    q.setSQL(sqlLancamentoImportado(filtro));
    q.param(QStringLiteral("N_LANCAMENTO"), semBrancosAoFim(numero));
    if (filtro.comPessoa) q.param(QStringLiteral("PESSOA"), pessoa);
    if (filtro.comData) {
        // The date is accepted only in full and only if it exists: "31/02/2024" is refused with
        // what was typed, rather than searched for or left out of the search.
        const QDate d = QDate::fromString(data.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid()) throw Excecao(QStringLiteral("Data de emissão inválida: ") + data);
        q.param(QStringLiteral("DATA"), d);
    }
    q.open();
    QList<TLinhaLancamento> linhas;
    // Problems are gathered over all the lines and told together at the end, so the operator can
    // correct the registrations in one go.
    QStringList semCadastro;
    bool vendaPaga = false;
    for (; !q.eof(); q.next()) {
        // On the sale tab an order is charged at the till: a launch already
        // charged there is a paid sale, not an order (the customer would pay
        // twice). Elsewhere (a note for it) it is brought in as before.
        if (filtro.abaVenda && q.campo(QStringLiteral("vendaCobrada")).asInteger() != 0) {
            // Skips the whole line, including the checks of its product: what is not going to be
            // imported cannot refuse the import.
            vendaPaga = true;
            continue;
        }
        TLinhaLancamento l;
        l.cdPessoa = q.campo(QStringLiteral("cdPessoa")).asInteger();
        l.dsLancamento = q.campo(QStringLiteral("dsLancamento")).asString();
        l.dsStatus = q.campo(QStringLiteral("dsStatus")).asString();
        l.dsObs = q.campo(QStringLiteral("dsObs")).asString();
        l.cdProduto = q.campo(QStringLiteral("cdProduto")).asString();
        l.nrQtd = q.campo(QStringLiteral("nrQtd")).asFloat();
        l.vlUnitario = q.campo(QStringLiteral("vlUnitario")).asCurrency();
        l.vlUnitario_Bruto = q.campo(QStringLiteral("vlUnitario_Bruto")).asCurrency();
        l.dsCFOP = q.campo(QStringLiteral("dsCFOP")).asString();
        l.dsFlag = q.campo(QStringLiteral("dsFlag")).asString().trimmed();
        l.valor = q.campo(QStringLiteral("valor")).asCurrency();
        l.vlDesconto = q.campo(QStringLiteral("vlDesconto")).asCurrency();
        l.cdVendedor = q.campo(QStringLiteral("cdVendedor")).asInteger();
        l.nrChvAcesso = q.campo(QStringLiteral("nrChvAcesso")).asString();
        l.dsServico = q.campo(QStringLiteral("dsServico")).asString();
        // The product is tested first because a missing product leaves the group null too; in the
        // other order it would be reported as a product without a tax group.
        if (q.campo(QStringLiteral("produtoCadastrado")).isNull())
            semCadastro << QStringLiteral("produto %1 não cadastrado").arg(l.cdProduto);
        else if (q.campo(QStringLiteral("grupoCadastrado")).isNull())
            semCadastro << QStringLiteral("produto %1 sem grupo de tributação cadastrado").arg(l.cdProduto);
        linhas << l;
    }
    // Raised only when nothing else is left. If customers 5 and 8 both have the number and only
    // the one of 5 was paid, the lines of 8 are imported and the paid sale is passed over in
    // silence.
    if (linhas.isEmpty() && vendaPaga) throw Excecao(mensagemVendaJaPaga(numero));
    if (!semCadastro.isEmpty())
        throw Excecao(QStringLiteral("O lançamento %1 não pode ser importado: %2.")
                          .arg(semBrancosAoFim(numero), semCadastro.join(QStringLiteral("; "))));
    return linhas;
}

// Narrows the imported lines to one person when a number belongs to several. The answer is in two
// parts: `recusa` is filled only when the operator has to choose, so an empty list with an empty
// `recusa` just means there were no lines.
QList<TLinhaLancamento> linhasDeUmaPessoa(const QList<TLinhaLancamento>& linhas, int pessoaDoDestinatario,
                                          const QString& numero, QString& recusa) {
    recusa.clear();
    QList<int> pessoas;
    for (const TLinhaLancamento& l : linhas)
        if (!pessoas.contains(l.cdPessoa)) pessoas << l.cdPessoa;
    // With one person or none there is nothing to choose: the lines go back as they are, even if
    // that person is not the one selected as recipient.
    if (pessoas.size() <= 1) return linhas;
    if (pessoaDoDestinatario > 0) {
        // The selected recipient has no launch with this number: the lines go back unfiltered with
        // `recusa` empty, so the caller still receives lines of more than one person.
        if (!pessoas.contains(pessoaDoDestinatario)) return linhas;
        QList<TLinhaLancamento> doDestinatario;
        for (const TLinhaLancamento& l : linhas)
            if (l.cdPessoa == pessoaDoDestinatario) doDestinatario << l;
        return doDestinatario;
    }
    // Sorted by number, so the message does not depend on the order of the rows: persons found as
    // 12 and then 5 are listed as "5, 12".
    std::sort(pessoas.begin(), pessoas.end());
    QStringList codigos;
    for (int p : pessoas) codigos << QString::number(p);
    recusa = QStringLiteral("Há lançamentos de número %1 de mais de um cliente (códigos %2). Selecione o cliente "
                            "antes de importar o lançamento.")
                 .arg(semBrancosAoFim(numero), codigos.join(QStringLiteral(", ")));
    return {};
}
