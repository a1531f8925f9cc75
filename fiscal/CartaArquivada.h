#pragma once
// The correction letters as the authoriser registered them, filed as event
// XML (procEventoNFe) in the letters' month folders before their row is
// stored. A program stopped between the two leaves a letter registered and
// not stored: the next opening of the letter's form stores it from its file
// (the file holds the note's key, the letter's number and its protocol), and
// a letter whose number is stored for the note is never sent again (the
// authoriser would refuse the duplicate, and the operator would read that
// nothing was done).

#include "platform/db/Conexao.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct TCartaArquivada {
    QString chave;        // the note's access key (44 digits)
    int sequencia = 0;    // the letter's number, 1 to 20
    QString protocolo;    // the registration's protocol
    QString correcao;     // the correction text (xCorrecao)
    QString dataHora;     // the event's time as written (dhEvento)
    QString registro;     // the authoriser's registration time as written (dhRegEvento); may be empty
    int ambiente = 1;     // where it was registered (tpAmb): 1 production, 2 homologation
};

// The letter a filed event XML holds: a correction letter (110110)
// registered (135 or 136), the event and its answer about the same key and
// number, each once, each naming its environment (whether these are the
// shop's is cartaDeOutroAmbiente's). Nothing (and `porque`) for anything else.
std::optional<TCartaArquivada> lerCartaArquivada(const QByteArray& xml, QString* porque = nullptr);

// A letter is the note's only in the environment the shop issues in
// (`ambiente`, 1 production, 2 homologation): a letter registered in the
// other (a test letter, or an answer of the other service) is no letter of
// the note, and its number stays free. Why an event XML is of another
// environment, in the operator's words ("foi registrada no ambiente de
// homologação, e a loja emite em produção"); empty when neither its event
// nor its answer names another environment. The opening's filed letters and
// the answer of a letter just sent both pass here.
QString cartaDeOutroAmbiente(const QByteArray& xml, int ambiente);
// "produção" or "homologação".
QString nomeDoAmbiente(int ambiente);

// The letter's row among the events of xml_emitidos, for the note `lancamento`
// of person `cdPessoa` (status `dsStatus`): stored once, a row with its
// protocol on the note's key counting as stored already (an earlier try whose
// COMMIT's answer was lost). False (and `motivo`) when it could not be stored.
struct TLinhaDaCarta {
    QString lancamento;
    int cdPessoa = 0;
    QString dsStatus;
    QString chave;
    QString protocolo;
    QString xml;
    QDate emissao;   // the business date the row is dated with
};
bool gravarLinhaDaCarta(db::Conexao& conexao, const TLinhaDaCarta& linha, QString* motivo = nullptr);

// What the opening did with a filed letter not stored.
struct TCartaAssentada {
    TCartaArquivada carta;
    QString lancamento;   // the note's number; empty when no note has the key
    int cdPessoa = 0;     // the note's person
    bool gravada = false;
    QString motivo;       // why not, when not
    // Registered in the other environment than the shop's (`motivo` says
    // which): not the note's letter, not stored, its file left where it is.
    bool outroAmbiente = false;
    QString arquivo;      // the file the letter is filed in
    // Not stored: its folder is named in the record of letters waiting, so
    // the next opening reads it whatever month that is.
    bool aEspera = false;
};

// The letters filed under `pastaCCe` (the letters' folder, one folder per
// month "MM-yyyy") registered and not stored: each stored from its file
// under the note its key names. The opening on `hoje` reads this month's
// folder, the one before, and every month the record of letters waiting
// (a file beside the months' folders) names; afterwards the record names
// the months where a letter is still not stored. Letters stored already,
// and files that hold no registered letter, are left alone; a letter of
// another environment than the shop's (`ambiente`) is said and not stored.
QList<TCartaAssentada> assentarCartasArquivadas(db::Conexao& conexao, const QString& pastaCCe, const QDate& hoje,
                                                int ambiente);

// Files a registered letter's event XML `xml` at `arquivo` (the note's
// number in the month's folder). A letter filed there before and not stored
// yet (a file is all that brings it to the database at the next opening) is
// first kept aside in the same folder, under its key and number, never
// written over; a letter stored already is written over as before. The
// month's folder is named in the record of letters waiting before the file
// is written (a stop before the row is stored leaves it named). False when
// the file could not be written.
bool arquivarCarta(db::Conexao& conexao, const QString& arquivo, const QByteArray& xml);

// The printed letter's PDF in the person's folder `pasta`: the letter's own
// file, "CC - <nota> - <chave> - <nn>.pdf" (`nota` the note's digits, nn the
// letter's number, as a letter's XML is kept aside), written by `salvar`;
// then "CC - <nota>.pdf", the name read outside, becomes a copy of it (the
// note's latest letter). A file at the note's name that is no letter's own
// copy (printed before each letter had its file) is first kept aside as
// "CC - <nota> - anterior.pdf", never written over. Returns the letter's own
// file, empty when it could not be written.
QString arquivarPdfDaCarta(const QString& pasta, const QString& nota, const QString& chave, int sequencia,
                           const std::function<bool(const QString&)>& salvar);

// The stored letter of the note `chave` with the number `sequencia` (read
// from the stored rows' event XML) registered in the environment `ambiente`,
// or nothing (a letter of the other environment holds no number of the note).
std::optional<TCartaArquivada> cartaGravadaComNumero(db::Conexao& conexao, const QString& chave, int sequencia,
                                                     int ambiente);
