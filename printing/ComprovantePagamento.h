#pragma once
// The payment receipt "RECIBO" of a stored sale: the customer, the receipt
// number, the total in figures and in words, each means of payment and the
// documents it settles. On 40 columns (the component for "ELGINI9", Texto.txt
// and the print command for every other model) or on A4.

#include "platform/money/Currency.h"
#include "devices/ImpressaoComprovantes.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Conexao;
}

// One row of the documents a receipt settles.
struct TDocumentoRecibo {
    QString lancamento;
    QString dataEmissao;   // dd/mm/yyyy
    QString documento;
    Currency valor;
};

struct TDadosRecibo {
    QString codigoCliente;
    QString numeroRecibo;    // empty is taken as "0"
    QString dataEmissao;     // dd/mm/yyyy
    Currency dinheiro, cheque, transferencia, credito, cartao;
    QString numeroLancamento;
    QString statusLancamento;   // "F" for a stored sale
};

class TComprovantePagamento {
public:
    // `conexao` runs the documents query and finds the customer.
    TComprovantePagamento(TImpressaoComprovantes& impressao, db::Conexao& conexao);

    // Asks 40 columns (Yes) or A4 (No) and prints. A customer code that is not
    // a number or a failed query raises Excecao; on "ELGINI9" the component's
    // failures go on to the caller after the port is closed, and so does a
    // Texto.txt failure.
    void impressaoRecibo(const TDadosRecibo& dados);

    // The lines of the 40-column receipt, before the model's ending.
    QStringList montarLinhas(const TDadosRecibo& dados, const QString& nomeCliente,
                             const QList<TDocumentoRecibo>& documentos) const;
    // The receipt's documents (lerDocumentosDoRecibo, the A4's reader too).
    QList<TDocumentoRecibo> lerDocumentos(const TDadosRecibo& dados) const;
    // The person's printed name (lerNomeImpresso: a company's razão social by
    // its flag, else the name); empty for an unknown code.
    QString nomeDoCliente(const QString& codigoCliente) const;

private:
    TImpressaoComprovantes& imp_;
    db::Conexao& conexao_;
};

// Entry of the sale screen's receipt interface.
void impressaoRecibo(TImpressaoComprovantes& impressao, db::Conexao& conexao, const TDadosRecibo& dados);
