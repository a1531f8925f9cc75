#pragma once
// The partial closing of the till: the summary "FECHAMENTO PARCIAL DE CAIXA"
// per printer model and the whole operation after the operator confirmed it
// (pending NFC-e resent, sums read, shift closed, summary printed, program
// ended).

#include "payment/FechamentoParcialCaixa.h"

#include <QString>
#include <QStringList>

#include <functional>

class TImpressaoComprovantes;

class TComprovanteFechamentoParcial {
public:
    explicit TComprovanteFechamentoParcial(TImpressaoComprovantes& impressao) : imp_(impressao) {}

    // "Abertura:" padded to 21 columns and the amount as 0,00.
    static QString linhaValor(const QString& rotulo, Currency valor);
    // "OPERADOR: " + (code as 0000, or 000 on Daruma, "-" name) cut at 27 +
    // "  TURNO: " + shift as 00.
    QString linhaOperador(bool daruma) const;
    // "Caixa: 01 Data: dd/mm/yyyy Hora: hh:mm:ss" (the machine's time).
    QString linhaCaixa() const;
    // The body lines after the till line, in order (titles included; the
    // receipts section only when there are receipts). Each entry is one line.
    QStringList linhasCorpo(const TSomasFechamento& s, bool daruma) const;

    QString textoDaruma(const TSomasFechamento& s);
    QString textoEpson(const TSomasFechamento& s);
    QString textoComponente(const TSomasFechamento& s);
    // The four FormataTX texts of the Bematech printer.
    QStringList textosBematech(const TSomasFechamento& s);

    // Whether the model prints the summary (the four below).
    static bool modeloImprime(const QString& modelo);
    // Prints the summary for the model in use ("DARUMA", "EPSON", "BEMATECH",
    // "ELGINI9"; nothing for any other). Component exceptions go on; a
    // library that answers it did not print (after its own box) raises
    // Excecao, so that the summary stays owed.
    void imprimir(const TSomasFechamento& s);

private:
    TImpressaoComprovantes& imp_;
};

// What the closing needs besides the connection and the printing.
struct TPassosFechamento {
    // Settles the till's cash operation (opening, supply, withdrawal) left
    // in doubt or unfinished, before anything else: false when the closing
    // must not go on — found not stored (the operator, told so, types it
    // again into this shift first). Unset: nothing to settle.
    std::function<bool()> terminarOperacaoDeCaixa;
    // The silent resend of pending NFC-e (run only when a CSC is set).
    std::function<void()> reenviarNFCe;
    // The end of the program (called at the end of every closing that began).
    std::function<void()> encerrar;
    // The folder of the summary's mark (empty: the program's folder, beside
    // the sale's mark).
    QString pastaDaMarca;
};

// Steps 4 to 10 of the closing: resend, sums, AbreCupom "F", summary, end.
// First the till's pending cash operation is settled: one that keeps the
// closing waiting is told, nothing is closed and the program goes on.
// A failure of the sums (before anything is written) goes on to the caller
// and the program goes on. Inside the closing: a failure of the AbreCupom
// update (no row, database error) leaves the shift open and shows
// "Ocorreu um problma ao fechar parcialmente o caixa!"; a print failure after
// the commit says that the closing is stored and the summary was not
// printed. A COMMIT whose answer was lost is looked up by the closing's
// key: stored, the summary is printed; not stored, the failure message;
// not known, mensagemFechamentoEmDuvida. The port is closed and the program
// ends in every case.
// The summary still owed. Before the closing's COMMIT a small mark naming
// the till, date, shift and operator is written in the program's folder,
// beside the sale's mark (whole or not at all); it goes once the summary is
// printed, or when the shift was not closed. A stop between the COMMIT and the print (a kill, a power cut),
// a printer failure or a COMMIT left in doubt keep it: the next login of the
// till prints that shift's summary from its rows. A mark that cannot be
// written stops the closing before anything is stored. A printer model that
// prints no summary owes none: no mark.
QString arquivoFechamentoPorImprimir(const QString& pasta = QString());

// At the login of till `caixa`: a mark of this till whose shift is closed
// ("F") prints that shift's summary (its date, shift and operator; the same
// sums as the closing), tells the operator and goes; one whose shift was not
// closed goes without printing or a word. A printer failure keeps the mark
// and says so (printed at the next login); so does a database failure. A
// mark of another till is left alone; one that names no shift is told and
// goes; on a model that prints no summary it goes without a word. The printer's port is closed at the end.
void imprimirFechamentoPendente(db::Conexao& conexao, TImpressaoComprovantes& impressao, int caixa,
                                const QString& pasta = QString());

// What the operator reads when the closing's COMMIT lost its answer and the
// look-up could not tell whether the shift was closed.
QString mensagemFechamentoEmDuvida(const TTurnoFechamento& turno);

void executarFechamentoParcial(db::Conexao& conexao, TImpressaoComprovantes& impressao, const TTurnoFechamento& turno,
                               const TPassosFechamento& passos);
