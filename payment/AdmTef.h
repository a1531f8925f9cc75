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
};

// The TEF Dial administrative function with the given folders.
void funcoesAdmTef(const QString& vPathReq, const QString& vPathResp, const TContextoAdmTef& ctx);

// The Banese card module's cancellation (true) or administrative menu
// (false), its voucher printed when asked; true when the module answered
// "00" and the voucher file was written.
bool funcoesAdmTefBanese(bool cancelamento, bool imprimirComprovante, const TContextoAdmTef& ctx);

// Records a phone top-up as a cash sale (Lancto and Caixa with the next
// launch number of Sequencial.nrPedidos, taken under the counter's lock) in
// one transaction; false, with "Motivo: ..." under "Erro ao salvar a
// Recarga", when it could not be written.
bool registrarRecarga(Currency valor, const TContextoAdmTef& ctx);
