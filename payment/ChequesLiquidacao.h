#pragma once
// The cheques received by a settlement of instalments, written to `Cheque`
// when they are registered (a sale's cheques are written by the sale store).
// Every cheque is written in one transaction: the codes are MAX + 1 of
// Cheque.nrCodigo under the numbering lock held to the commit, so two tills
// never take one code, and a failure writes none of them.

#include "payment/ClassesPagamento.h"
#include "platform/db/OperacaoUnica.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

// What the settlement knows of the cheques it receives.
struct TDadosLiquidacaoCheques {
    int cdPessoa = 0;              // the customer settling
    QString dsVendedor;            // the settlement form's customer text
    QString codigoOperador;        // the logged operator's person code
    QString textoBarraDeStatus;    // the first panel of the sale screen's status bar
    QString dataServidor;          // the business date, "dd/mm/yyyy"
    QDate hoje;                    // the registration day (dtcadastro); invalid: the business date
    // The operation the cheques are stored under (made by the settlement
    // before its COMMIT): stored once, a second store fails on its key.
    // Empty: none.
    db::Operacao operacao;
    // Whoever keeps that key (the settlement's file) is handed a key taken in
    // its place before anything is stored under it; false: not kept, and
    // nothing is stored under it.
    std::function<bool(const db::Operacao&)> guardarChave;
};

// Writes the cheques in the given order and returns their codes. Nothing is
// written when anything fails: the dates are checked first, and a database
// failure rolls the whole transaction back. Throws Excecao (or
// db::ErroBanco) with the reason; a COMMIT whose answer was lost throws
// ErroCommitEmDuvida (core/EscritaEmDuvida.h), and `registrada` (when given)
// then has the operation as this attempt registered it, for its look-up.
QList<int> gravarChequesLiquidacao(db::Conexao& conexao, const QList<TCheque>& cheques,
                                   const TDadosLiquidacaoCheques& dados, db::Operacao* registrada = nullptr);
