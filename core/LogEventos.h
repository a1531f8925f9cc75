#pragma once
// The event log: relevant operations (sales stored, cancellations, price
// changes, discounts, cash operations, customer changes, receipts) leave a row
// in LogEventos. Rows are written at once, or, for the discounts given while a
// sale is rung up, held in one deferred entry until the sale is stored (and
// dropped when the sale is cancelled).

#include "platform/db/Conexao.h"
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <QStringList>

// The deferred entry of the sale screen.
class TLogEvento {
public:
    QDateTime dtEvento;
    QString hrEvento;
    QString dsEvento;
    QString dsLancamento;
    QString dsDocumento;
    Currency vlValor;
    int cdUsuario = 0;
    QString cdOpcao;
};

// What the sale screen's log method works with: the shop's connection, the
// restored NF-e date, the current document discount and the deferred entry.
class TRegistroDeEventos {
public:
    using DescontoAtual = std::function<Currency()>;

    // `descontoAtual` gives the document discount of the sale on screen
    // (totaisNF._vDesconto); without it the discount is 0.
    explicit TRegistroDeEventos(db::Conexao& conexao, DescontoAtual descontoAtual = {});

    // Date of a restored NF-e, "dd/mm/yyyy"; when set, rows carry it instead of
    // the date given. A text that is no such date is ignored.
    QString dataXmlRestaruado;

    // The deferred entry: created by the first deferred call, overwritten by
    // the next ones, freed by descartarEventoAdiado.
    std::unique_ptr<TLogEvento> logEvento;

    // salvarAgora: the row is inserted at once; with `transacao` in a
    // transaction of its own (the caller holds none), without it inside the
    // caller's transaction, under a savepoint. A failure never stops the
    // caller: nothing is shown, the caller's transaction stays usable, the
    // failure goes to the program's log and the result is false (its reason
    // in ultimaFalha, for callers that tell the operator).
    // Not salvarAgora: nothing is written; the deferred entry takes the
    // arguments, with the current document discount as its value (vlvalor is
    // not used); `transacao` is ignored.
    bool SalvarLogEventos(const QString& dsEvento, const QDateTime& dtEvento, const QString& hrEvento,
                          const QString& dsLancamento, const QString& dsDocumento, Currency vlvalor, int cdUsuario,
                          const QString& cdOpcao, bool salvarAgora, bool transacao);
    // Why the last write failed (empty after one that succeeded).
    const QString& ultimaFalha() const { return ultimaFalha_; }

    // For the sale store, after its commit: the deferred entry, when there is
    // one, takes the sale number and the discount of this moment and is
    // written at once in a transaction of its own, with an empty document.
    // The entry stays until descartarEventoAdiado. False when it was not
    // written (see SalvarLogEventos).
    bool gravarEventoAdiado(const QString& numeroDaNota);

    // For the screen reset: drops the deferred entry unwritten.
    void descartarEventoAdiado();

    // For a sale restored after a stop: the deferred entry it had, as
    // eventoAdiadoDosCampos read it back (its value is taken when written).
    void restaurarEventoAdiado(const TLogEvento& evento);

private:
    void inserir(const QString& dsEvento, const QDateTime& dtEvento, const QString& hrEvento,
                 const QString& dsLancamento, const QString& dsDocumento, Currency vlvalor, int cdUsuario,
                 const QString& cdOpcao);
    Currency descontoAtual() const;

    db::Conexao& conexao_;
    DescontoAtual descontoAtual_;
    QString ultimaFalha_;
};

// The deferred entry as the text fields a file keeps beside the sale (the
// sale's mirror, so a stop before the sale is stored does not lose who
// released its discount), and back: the event, its day (yyyy-MM-dd), its
// hour, the user and the option. The value is not kept: it is the discount
// stored with the sale. Fields that are not such an entry read as none.
QStringList camposDoEventoAdiado(const TLogEvento& evento);
std::optional<TLogEvento> eventoAdiadoDosCampos(const QStringList& campos);

// The text of the event-log row written when a connection found broken is
// opened again by itself.
inline const QString& textoConexaoReaberta() {
    static const QString texto = QStringLiteral("Conexão com o banco de dados reaberta");
    return texto;
}

// Makes the connection write that row (machine date and time, no user) each
// time it opens again after a drop; a row that could not be written is told
// in the program's log.
void registrarReaberturasNoLog(db::Conexao& conexao);
