#pragma once
// The finish of the comandas of an orcamento, called by the sale store for
// each loaded pre-sale (with UsaDulmDelivery on) inside its transaction, and
// by the comanda merge.
//
// IFinalizacaoComanda is what the store calls; a failure raises and fails the
// whole store. TFinalizacaoComandaBanco is the database part: comandas
// finished, order progress closed, tables freed; the turnstile release files
// are written only through the hook it is given (without one, none: they
// belong to the turnstile writer of the printing subsystem), and a failure
// of that hook is ignored, as the release must not stop a sale.

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace db {
class Query;
}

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
    // table); may be null. liberarNaCatraca: writes the release file of one
    // comanda number; empty when no turnstile is configured.
    // agora: the machine's clock (dtFinalizacao, hrChegada).
    explicit TFinalizacaoComandaBanco(const QList<int>* listaDeMesas,
                                      std::function<void(int nrComanda)> liberarNaCatraca = {},
                                      std::function<QDateTime()> agora = {});

    void finalizaComanda_e_AbreMesa(int nrOrcamento, db::Query& qry, bool abrirMesa) override;

private:
    const QList<int>* listaDeMesas_;
    std::function<void(int)> liberarNaCatraca_;
    std::function<QDateTime()> agora_;
};
