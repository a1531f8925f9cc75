#pragma once
// The start of a shift (the login form's Enter in the password field): the
// rules that need no screen, and the services of other parts that the shift
// start calls through small interfaces until they are built.

#include "platform/money/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace db {
class Conexao;
}

// --- services of other parts -----------------------------------------------------

// The NF-e component receives the NFC-e CSC and its identifier at each shift
// start. Until one is installed the CSC stays only in the shift (turno).
class IComponenteNFe {
public:
    virtual ~IComponenteNFe() = default;
    virtual void configurarCSC(const QString& idCSC, const QString& csc) = 0;
};
// Installs the component (not owned; nullptr: none). Returns the one before.
IComponenteNFe* definirComponenteNFe(IComponenteNFe* componente);
// Hands the CSC to the installed component; without one does nothing.
void configurarCSCNoComponenteNFe(const QString& idCSC, const QString& csc);

// The folder of the turnstile command files, from the turnstile's data
// access. Until one is installed the answer is empty (no turnstile).
class ICaminhoCatraca {
public:
    virtual ~ICaminhoCatraca() = default;
    virtual QString getCaminhoXML() = 0;
};
ICaminhoCatraca* definirCaminhoCatraca(ICaminhoCatraca* caminho);
QString caminhoXMLDaCatraca();

// --- rules of the shift start ---------------------------------------------------------

// The scale speed for a brand configured without one (upper-cased, whole
// text): "TOLEDO" 9600, "TOLEDOPRIXIII" 4800, "TOLEDO2400" 2400; empty for
// any other brand.
QString velocidadePadraoBalanca(const QString& marca);

// The opening value typed for the till: blanks and "." removed, then every
// character other than digits and commas; the rest read as currency with
// the decimal comma ("1.234,56" 1234,56; " 50" 50). A minus sign anywhere
// in the text keeps the value negative ("-5" -5): the caller asks again
// rather than store it without its sign. A text left without a number
// throws Excecao "'x' não é um valor numérico válido".
Currency valorDaAberturaDigitado(const QString& texto);

// The promotions of the business date, in one transaction on `conexao`:
// those that have begun ("N" with a price and dtInicio <= data) are turned
// on; those whose end has passed (dtFim < data, not "N", with a price) are
// turned off with their dates and price cleared. Any failure rolls both back;
// the answer is then the reason (empty when both were done).
QString atualizarPromocoes(db::Conexao& conexao, const QDate& data);

// The till number of a till configured for the first time: MAX(cd_Caixa) + 1
// of AbreCupom (1 when empty), taken under the engine's numbering lock and
// kept by a row of that till with status "R" (reserved) and nothing else, in
// one transaction: two tills configured at once never get the same number.
int reservarNumeroCaixa(db::Conexao& conexao);

// This till's number: [CAIXA] numero of the installation's Quorvel.ini
// (`quorvel`), formatted. A till without one reserves the next number
// (reservarNumeroCaixa) and writes it there; the file is first made sure to
// take the write, so a file that cannot be read or written stops the login
// with its error and costs no number, however often it is tried.
QString numeroCaixaDaInstalacao(db::Conexao& conexao, const QString& quorvel);

// The operator's shift of the day on this till.
struct TSituacaoTurno {
    bool aberturaNesteCaixa = false;   // an AbreCupom row of this till, date and operator
    bool ultimoTurnoFechado = true;    // the operator's last shift of the day is "F" (true when none)
    QString vTurno;                    // the shift to use
    // The shift is held in one character: a tenth shift of the day has no
    // place (the login attempt ends, nothing written).
    bool limiteDeTurnosAtingido() const { return vTurno.size() > 1; }
};
// Reads AbreCupom: the till's row for the operator and date, and the
// operator's shifts of the day on any till in shift order. Without a shift
// vTurno is "1"; otherwise the last one's number, plus one when it is
// closed ("F").
TSituacaoTurno lerSituacaoTurno(db::Conexao& conexao, const QString& numeroCaixa, const QDate& data,
                                const QString& codigoOperador);

// The date of the operator's shift on this till that was opened the day
// before `hoje` and never closed ("A"), when the operator has no shift of
// `hoje` yet: a shift that crossed midnight goes on after a restart under its
// own date (its rows, its closing). A shift begun without the till opening
// has no AbreCupom row until it is closed: the operator's Caixa rows of
// yesterday on this till, of a shift with no "F" row, count as that shift
// still open. Nothing for an older shift. The marks read as the day's shift
// reads them: in any case and with trailing blanks («a», «F »).
std::optional<QDate> dataDoTurnoDaVespera(db::Conexao& conexao, const QString& numeroCaixa, const QDate& hoje,
                                          const QString& codigoOperador);

// Whether the till opening is offered: no opening of this till for the
// operator today, or the operator's last shift is closed; and the shift is
// at most 4.
bool ofereceAberturaCaixa(const TSituacaoTurno& situacao);

// The panel issuers: Instalacao.ini of the installation folder, [Emissores]
// SequenciaPainel (CNPJs separated by "," or ";"; none by default).
QStringList emissoresSequenciaPainel();

// The panel sequence of an issuer that numbers its panel tickets: when the
// next number (Sequencial.nrNotaD1 + 1 of row 1) would pass 100, the counter
// goes back to 0, written only while it still holds the value read. True
// when it was reset; a counter changed meanwhile is left alone and told in
// the program's log.
bool reiniciarSequenciaPainelSeNecessario(db::Conexao& conexao);
