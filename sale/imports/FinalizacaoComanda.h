#pragma once
// The finish of the comandas of an orcamento, called by the sale store for
// each loaded pre-sale (with UsaDulmDelivery on) inside its transaction, and
// by the comanda merge.
//
// IFinalizacaoComanda is what the store calls; a failure raises and fails the
// whole store. TFinalizacaoComandaBanco is the database part: comandas
// finished, order progress closed, tables freed. It writes no turnstile
// file: inside the transaction it only collects the numbers of the comandas
// to release (those of the orcamento and those merged into it), and the
// closing road writes their files once the sale is committed, so a store
// that rolls back lets nobody out.

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace db {
class Conexao;
class Query;
}

// The moment an order progress row is stamped with (order, last change,
// finish, arrival hour): the server's date and hour, read in one statement,
// as other tills and the kitchen compare them to theirs. The computer's
// clock (`relogioDoComputador`, or the system's when empty) is read first
// and kept only for when the server's cannot be read; it may be days apart.
QDateTime momentoDoAndamento(db::Conexao& conexao, const std::function<QDateTime()>& relogioDoComputador = {});

// True while a comanda of the table `cdMesa` is open (not finished): the
// table stays in use. Runs on `qry`, inside the caller's transaction.
bool mesaComComandaAberta(db::Query& qry, int cdMesa);
// The table freed (emUso 0) only while no comanda of it is open nor merged
// into a pre-sale still to be sold, checked in
// the same statement, taken after the table's row lock: a comanda another
// till opens on it after any look of the caller, or while writing the table,
// keeps it in use. True when it was freed.
bool liberarMesaSemComandaAberta(db::Query& qry, int cdMesa);
// The row locks of every table in `mesas` (counter and delivery, below 1,
// have none), held to the commit and taken in the order of the table's
// number: two tills whose operations touch the same tables in other orders
// (two merges crossed over tables 2 and 3, sold at once) wait for each other
// instead of each holding one and waiting for the other's.
void travarMesasEmOrdem(db::Query& qry, QList<int> mesas);

// The comandas the finish of pre-sale `nrOrcamento` lets out at the
// turnstile: its own and those merged into it, in their numbers' order.
// Database errors go on to the caller.
QList<int> comandasDaPrevenda(db::Query& qry, int nrOrcamento);

class IFinalizacaoComanda {
public:
    virtual ~IFinalizacaoComanda() = default;
    // Runs on `qry` (inside the caller's transaction). abrirMesa: free the
    // tables left without open comandas (the store passes True).
    virtual void finalizaComanda_e_AbreMesa(int nrOrcamento, db::Query& qry, bool abrirMesa) = 0;
};

class TFinalizacaoComandaBanco : public IFinalizacaoComanda {
public:
    // listaDeMesas: the table numbers of the loaded comandas (0 or less: no
    // table); may be null. comandasParaLiberar: receives the comanda numbers
    // to release at the turnstile after the commit; null collects nothing (the
    // comanda merge). agora: the computer's clock, the fallback of the server's
    // moment that stamps dtFinalizacao and hrChegada (momentoDoAndamento).
    explicit TFinalizacaoComandaBanco(const QList<int>* listaDeMesas, QList<int>* comandasParaLiberar = nullptr,
                                      std::function<QDateTime()> agora = {});

    void finalizaComanda_e_AbreMesa(int nrOrcamento, db::Query& qry, bool abrirMesa) override;

private:
    const QList<int>* listaDeMesas_;
    QList<int>* comandasParaLiberar_;
    std::function<QDateTime()> agora_;
};
