#pragma once
// The documents a sale's payment receipt settles, read once for the 40-column
// receipt and for the A4 one: the receipt's own lines (IteRecibo), the
// instalments of a sale under an agreement (the card that goes with it) that
// are not lines of the receipt already, then the instalments of the sale's
// card receivables (launches "B" numbered from the sale's number, under the
// customer or the card company; core/RecebivelCartao tells which are this
// sale's). A line of the sale's own launch stored without its issue date is
// dated the day the sale was stored.

#include "platform/money/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

namespace db {
class Conexao;
}

// One document as every layout prints it. An amount the row holds none of
// (a line another program wrote) is zero, as the settlement's receipt reads
// the same columns: 0,00 on both layouts.
struct TLinhaDocumentoRecibo {
    QString lancamento;   // trimmed
    QString documento;    // trimmed
    Currency valor, acrescimo, desconto;
    QDate emissao, vencimento;   // invalid where the row holds none
};

// The receipt of a stored sale (launch not "B"): the one its own till rows
// name ("Venda de Produtos" rows of the launch carry it); 0 when they name
// none, or more than one.
int reciboDaVenda(db::Conexao& conexao, int cdPessoa, const QString& lancamento, const QString& status);

// The receipt whose documents are listed for `numeroRecibo` (its idRecibo):
// that one, or for none (below 1) the sale's own (reciboDaVenda), since the
// screen knows the number only when cash was paid; 0 when there is none.
// Every layout prints this number over the documents it lists.
int reciboDosDocumentos(db::Conexao& conexao, int numeroRecibo, int cdPessoa, const QString& lancamento,
                        const QString& status);

// The documents of the receipt reciboDosDocumentos gives for `numeroRecibo`
// and of the launch (`lancamento`, `cdPessoa`, `status`), whose stored day the
// receivables were issued on. A settlement's receipt (status "B") or a launch
// not found has no receivables.
QList<TLinhaDocumentoRecibo> lerDocumentosDoRecibo(db::Conexao& conexao, int numeroRecibo, int cdPessoa,
                                                   const QString& lancamento, const QString& status);

// The lines of the receipt `numeroRecibo` (its idRecibo) alone, every one
// (two equal lines too), in the order lerDocumentosDoRecibo lists them: the
// settlement's receipt.
QList<TLinhaDocumentoRecibo> lerLinhasDoRecibo(db::Conexao& conexao, int numeroRecibo);
