#pragma once
// The comandas of one or more tables joined into one new pre-sale, in one
// transaction on the shop's connection: the next order number from
// Sequencial.nrPedidos (read and advanced under the counter's write lock, a
// NULL counter giving 1), a new Orcamento with the sum of their values,
// discounts and service, a copy of all their items numbered 1, 2, 3 ... in
// the order listed, an empty memo, the order progress, and every merged table
// in use. Each merged comanda's pre-sale becomes printed ('N' to 'S') and
// each comanda is finished and linked to the new pre-sale (OrcamentoPrincipal).
//
// Those two marks are taken by statements that only touch a row still free
// (its pre-sale unprinted and, when the installation marks loaded pre-sales,
// not held by a till; the comanda open and not yet merged), and each must
// touch exactly one row: two tills merging the same comanda, or a till that
// loaded it alone while another merges it, end with one of them refused and
// nothing written by it. Any failure rolls everything back, the counter
// included, and is thrown (Excecao with the reason).
//
// The merge writes no turnstile file: the customers leave once the merged
// pre-sale's sale is stored and paid.
//
// Windowless: the comanda selection (TFrmVendaComanda) lists the comandas
// and calls it.

#include "platform/Excecao.h"
#include "sale/imports/ImportacaoPrevenda.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace db {
class Conexao;
class Query;
struct Operacao;
}

// The COMMIT of a merge (or of its undo) had no answer and the look-up of
// its key could not reach the server: whether it took is not known (the
// message says what to check). Every other failure of either is a rollback.
class ErroJuncaoEmDuvida : public Excecao {
public:
    using Excecao::Excecao;
};

// The undo met the merge while another till's undo of it was under way, and
// that one took it: nothing is left to undo here (the comandas are open). The
// till forgets the merge and says so.
class ErroJuncaoJaDesfeita : public Excecao {
public:
    using Excecao::Excecao;
};

// One row of the selection: the comanda as typed, its table and its pre-sale.
struct TComandaListada {
    QString comanda;
    int mesa = 0;
    int nrOrcamento = 0;
};

struct TResultadoJuncao {
    int nrOrcamento = 0;   // the new pre-sale
    QList<int> mesas;      // the table of each merged comanda, in the order listed
};

// What became of a merged pre-sale: sold (printed, or gone, or no longer a
// merge), held by a till, or still open with nothing sold.
enum class SituacaoJuncao { Aberta, EmUso, Vendida };
SituacaoJuncao situacaoDaJuncao(db::Conexao& conexao, int nrOrcamento);

// The order progress of each comanda merged into `principal`, put back as
// the merge found it (kept on the comanda's row), or, for a merge of an older
// version, opened again. Runs on `q` inside the caller's transaction, before
// the comandas leave the merge: the undo and the release of an abandoned
// sale of the merged pre-sale give a merge up the same way.
void devolverAndamentosDaJuncao(db::Query& q, int principal);

// The comandas merged into `principal` open again and out of the merge, with
// nothing the merge kept for an undo left on them (kept, it would belong to
// no merge and be read as a later merge's). Runs on `q` inside the caller's
// transaction, after devolverAndamentosDaJuncao: the undo and the release of
// an abandoned sale of the merged pre-sale both end a merge with it.
void soltarComandasDaJuncao(db::Conexao& conexao, db::Query& q, int principal);

// The merges the till's registry `caminho` has on their way (a stop between
// a merge's COMMIT and the record of its number), settled by their keys:
// stored, the merge's number takes the key's place; not stored, the key
// goes; not known, it stays for the next login. Throws Excecao when the
// registry cannot be written.
void assentarJuncoesEmCurso(db::Conexao& conexao, const QString& caminho);

class TJuncaoComandas {
public:
    // verificarEmUso: the installation marks loaded pre-sales in use
    // (vPreVendaEmUso or vConferencia): a comanda whose pre-sale a till holds
    // (dsEmUso 'S') is not merged. agora: the computer's clock, the
    // fallback of the server's moment that stamps the order progress. dono: this till, recorded on the tables the merge holds in
    // use (Mesa.cdCaixaEmUso, idEmUso) where the database keeps owners.
    TJuncaoComandas(db::Conexao& conexao, bool verificarEmUso, std::function<QDateTime()> agora = {},
                    TDonoDaMarca dono = {});

    // The open, unprinted pre-sale of the comanda on the table: its number,
    // or 0 (also for an empty comanda text).
    static int buscarOrcamentoComanda(db::Conexao& conexao, int mesa, const QString& comanda);
    // The default consumer: the active customer named like "CONSUMIDOR" with
    // the lowest code; 1 when there is none.
    static int getCodigoConsumidor(db::Conexao& conexao);

    // Joins two or more comandas (see above) on the business date
    // `dataEmissao`. Throws Excecao (nothing written) when fewer than two are
    // given, when a comanda is no longer free, or on any database failure.
    // A COMMIT whose answer is lost is looked up by the merge's key: stored,
    // the merge is answered as done; not stored, Excecao; unknown,
    // ErroJuncaoEmDuvida.
    TResultadoJuncao juntar(const QList<TComandaListada>& comandas, const QDate& dataEmissao);
    // Called right before the merge's COMMIT with its operation (its key
    // and session): the till records it (a throw rolls the merge back).
    std::function<void(const db::Operacao&)> antesDoCommit;

    // Undoes a merge whose pre-sale could not be loaded into a sale: the
    // merged pre-sale `nrOrcamento` (still unprinted and held by no till)
    // and its items, memo and order progress go; each comanda merged into it
    // is open again (not finished, not merged) with its own pre-sale
    // unprinted, its order progress and its table as the merge found them
    // (kept on the comanda's row by the merge; a merge of an older version
    // reopens the progress: 'F' back to 'E', no finish time). One transaction; returns
    // the comandas given back, in order (empty when `nrOrcamento` is no
    // merge). Throws Excecao (nothing written) when the merged pre-sale is
    // gone, printed or in use, or on any database failure; ErroJuncaoJaDesfeita
    // when another till's undo, under way when this one read the merge, took
    // it (nothing left to undo); a COMMIT whose
    // answer is lost is looked up by the undo's key (stored: answered as
    // done; unknown: ErroJuncaoEmDuvida).
    // `dono`: the till undoing it; a table is put back only where its row
    // still holds this till's mark from the merge (a table freed elsewhere
    // or taken by another till since stays as it is). Without owners in the
    // database (SQL Server) or without an id, as the merge found it.
    static QList<int> desfazer(db::Conexao& conexao, int nrOrcamento, const TDonoDaMarca& dono = {});

private:
    db::Conexao& conexao_;
    bool verificarEmUso_;
    std::function<QDateTime()> agora_;
    TDonoDaMarca dono_;
};
