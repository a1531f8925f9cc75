#pragma once
// The partial closing of the till: the sums of the operator's shift read
// from Caixa and the closing of the shift in AbreCupom. The summary printed
// afterwards is printing/ComprovanteFechamentoParcial.h; the screen that
// runs it all is the "Outras opções" menu.

#include "platform/money/Currency.h"

#include <QString>

namespace db {
class Conexao;
struct Operacao;
}

// The shift being closed, as the login left it.
struct TTurnoFechamento {
    QString dataServidor;   // business date, dd/mm/yyyy
    int turno = 0;          // vTurno
    int caixa = 0;          // numeroDoCaixaECF
    int operador = 0;       // codigoOperador
};

// The shift's figures. Every group of Caixa that belongs to a figure is added
// to it (the cash texts of a withdrawal may differ: "Dinheiro", "Din ...").
struct TSomasFechamento {
    Currency abertura, suprimento, sangriaDinheiro, sangriaCheque;
    Currency vendaDinheiro, vendaChequeVista, vendaChequePrazo, vendaCartao, vendaPrazo, vendaCredito, vendaDeposito;
    Currency baixaDinheiro, baixaChequeVista, baixaChequePrazo, baixaCartao, baixaCredito, baixaDeposito;
    bool temBaixa = false;   // at least one receipt group

    Currency dinheiro() const { return vendaDinheiro + baixaDinheiro + abertura + suprimento - sangriaDinheiro; }
    Currency cheque() const {
        return vendaChequeVista + vendaChequePrazo + baixaChequeVista + baixaChequePrazo - sangriaCheque;
    }
    Currency cartao() const { return vendaCartao + baixaCartao; }
    Currency aPrazo() const { return vendaPrazo; }
    Currency credito() const { return vendaCredito + baixaCredito; }
    Currency deposito() const { return vendaDeposito + baixaDeposito; }
};

// Reads the three sums of the shift (cash operations, sales, receipts of
// accounts) with the business date bound as a date. Database errors and a
// business date that is not dd/mm/yyyy go on to the caller.
TSomasFechamento lerSomasFechamento(db::Conexao& conexao, const TTurnoFechamento& turno);

// The two statements behind it: the cash operations of the shift (:DATA,
// :TURNO, :CAIXA, :OPERADOR), and the credits of one kind of row by payment
// text (:DATA, :DSCAIXA, :CAIXA, :TURNO, :OPERADOR), run for the sales and
// for the receipts of accounts. A sale's own rows whose launch is marked
// cancelled (by another program, which may leave them) are not counted: the
// cancellation here takes them out. A settlement's rows stay.
QString sqlSomasOperacoesCaixa();
QString sqlSomasPorMeio();

// Marks the shift's AbreCupom row closed ("F") in its own transaction. A
// shift whose opening was declined at the login has no row: its closed row
// is written then, so that the next login starts the next shift. Database
// errors roll the transaction back and go on to the caller.
void fecharTurnoAbreCupom(db::Conexao& conexao, const TTurnoFechamento& turno);
// The same with the closing's operation key committed with it
// (platform/db/OperacaoUnica.h): a COMMIT whose answer is lost throws
// ErroCommitEmDuvida, and the look-up of the key tells whether it is stored.
void fecharTurnoAbreCupom(db::Conexao& conexao, const TTurnoFechamento& turno, db::Operacao& operacao);
