#pragma once
// The administrative functions of the card terminals: the TEF Dial client's
// own menu (request ADM) with the printing and confirmation of its voucher
// and the recording of a phone top-up sold through it.

#include "platform/money/Currency.h"

#include <QDate>
#include <QString>

#include <functional>

namespace db {
class Conexao;
}
class TCartao;

// What the functions take of the shift and of the voucher printing.
struct TContextoAdmTef {
    db::Conexao* conexao = nullptr;
    int operador = 0;        // codigoOperador
    QDate dataNegocio;       // dataServidor
    int turno = 0;           // vTurno
    int caixa = 0;           // numeroDoCaixaECF
    // Prints the voucher of a response file (imprimirComprovanteTEF, not a
    // payment voucher, not linked to a coupon, first and last).
    std::function<void(const QString& arquivo, const QString& nsu, const QString& rede,
                       const QString& identificacao, const QString& tipoTransacao, const QString& finalizacao)>
        imprimir;
    // The folder that keeps a top-up stored and not yet confirmed to the TEF
    // client (empty: the till's folder).
    QString pastaDoCaixa;
    // Called as a top-up reaches "antes:commit" (its file written, its COMMIT
    // not sent), "antes:comprovante" and "antes:cnf"; nothing in the program.
    std::function<void(const QString& passo)> antesDoPasso;
};

// The TEF Dial administrative function with the given folders.
void funcoesAdmTef(const QString& vPathReq, const QString& vPathResp, const TContextoAdmTef& ctx);

// The Banese card module's cancellation (true) or administrative menu
// (false), its voucher printed when asked; true when the module answered
// "00" and the voucher file was written.
bool funcoesAdmTefBanese(bool cancelamento, bool imprimirComprovante, const TContextoAdmTef& ctx);

// A phone top-up is recorded as a cash sale (Lancto and Caixa with the next
// launch number of Sequencial.nrPedidos, taken under the counter's lock) in
// one transaction, and confirmed to the TEF client (CNF) only once stored.
// From before its COMMIT until the client takes its CNF it is kept
// in this file of the till's folder: a run that stops in between leaves it
// there, and the client would undo a top-up the till counts.
QString nomeArquivoRecargaPendente();

// The top-up a stopped run left in that file: its record looked up (when its
// COMMIT was not known answered); stored, its voucher printed when it was not
// and the CNF sent; not stored, the NCN sent; the operator told once. The
// file stays until the client takes the CNF (a CNF left in the request
// folder would be lost to the next request, and the client would undo the
// top-up). True when nothing is left; false (the file kept) while it cannot
// be settled, and then no new request goes: why is told to the operator, or
// put in `motivoDaEspera` when given.
bool retomarRecargaPendente(const QString& vPathReq, const QString& vPathResp, const TContextoAdmTef& ctx,
                            QString* motivoDaEspera = nullptr);

// At the shift's start: a card payment or cancellation the client approved
// and the last run never confirmed (it stopped between the reply and the
// CNF, or the reply came after its wait) is undone at the client now (NCN),
// not at some later request, and the operator is told what was undone. False
// when the client did not take the NCN (told too; the reply stays and goes
// before the next request), or while a top-up left by the last run still
// waits (retomarRecargaPendente, run just before it, has told that).
bool desfazerAprovacaoDeixada(const QString& vPathReq, const QString& vPathResp, const TContextoAdmTef& ctx);

// A card of the TEF module confirmed to the client (its CNF handed over) and
// its voucher not yet printed: kept in this file of the till's folder, one
// entry per card, written whole or not at all, and removed once the module
// prints the vouchers. A stop between the CNF and the print leaves it for
// the next start (desfazerAprovacaoDeixada), which prints each voucher from
// the reply's copy and tells the operator.
QString nomeArquivoComprovantesTefPorImprimir();
void guardarComprovantePorImprimir(const QString& arquivo, const TCartao& cartao);
// The vouchers such a file keeps, printed now (ctx.imprimir) and told; the
// file is removed. True when there was none.
bool imprimirComprovantesDeixados(const TContextoAdmTef& ctx);
