#pragma once
// Cash operations of the till: the opening at the start of a shift, supplies
// of change and withdrawals of cash or cheques. Each one stores, in a single
// transaction, a launch number from Sequencial, a Lancto row (status "N",
// cdTipo 13), a MovCaixa row, for an opening the open-shift row of AbreCupom,
// and a Caixa row ("Abertura", "Suprimento" or "Sangria"); then it prints the
// receipt of a supply or withdrawal and writes the event-log entry (option
// "8").

#include "platform/db/OperacaoUnica.h"
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>

#include <functional>

class TRegistroDeEventos;

namespace db {
class Conexao;
}

// The kinds of cash operation (`tipo`).
inline constexpr int CAIXA_ABERTURA = 1;
inline constexpr int CAIXA_SUPRIMENTO = 2;
inline constexpr int CAIXA_SANGRIA = 3;

// What a withdrawal takes out (`tipoSangria`).
inline constexpr int SANGRIA_DINHEIRO = 0;
inline constexpr int SANGRIA_CHEQUE = 1;

// --- the reason of a supply or withdrawal ---------------------------------------

// Blanks are no reason for money put into or taken out of the drawer, and
// the launch's note holds 500 characters: what the operator is told ("Digite
// uma justificativa.", or the limit) when `texto` will not do; empty when it
// will.
QString recusaDaJustificativa(const QString& texto);

// --- receipt of a supply or withdrawal ------------------------------------------

// The receipt is printed by the receipt printing, installed at start-up. Until
// one is installed the routine prints nothing and says so (it throws).
class IImpressaoCaixa {
public:
    virtual ~IImpressaoCaixa() = default;
    // Prints the receipt: its title, the label of the amount, the
    // justification, the launch number and the amount. Throws on failure.
    virtual void impressaoSuprimSangriaAbertura(const QString& titulo, const QString& rotulo,
                                                const QString& justificativa, const QString& lancamento,
                                                Currency valor) = 0;
};

// Installs the receipt printing (not owned; nullptr brings back the "not
// available" answer). Returns the one installed before.
IImpressaoCaixa* definirImpressaoCaixa(IImpressaoCaixa* impressao);

// Prints through the installed receipt printing; without one throws
// Excecao("Impressão do comprovante de caixa não disponível nesta versão.").
void impressaoSuprimSangriaAbertura(const QString& titulo, const QString& rotulo, const QString& justificativa,
                                    const QString& lancamento, Currency valor);

// --- server date and time ----------------------------------------------------------

// The business date (the "dd/mm/yyyy" text read from the server) as a date at
// 00:00. Throws Excecao("'texto' não é uma data válida") for any other text.
QDateTime converterDataServidor(const QString& dataServidor);

// The server's current time, "hh:mm:ss". Database errors go on to the caller.
QString lerHoraServidor(db::Conexao& conexao);

// --- the operation -------------------------------------------------------------

class TCaixaOperacoes {
public:
    // The rows go to `conexao`; the log entry through `registro`.
    TCaixaOperacoes(db::Conexao& conexao, TRegistroDeEventos& registro);

    // The shift, as the sale screen holds it.
    QString codigoOperador;      // person code of the operator: user of the rows
    QString dataServidor;        // business date, dd/mm/yyyy
    QString numeroDoCaixaECF;    // till number
    QString vTurno;              // shift of the open till, "0" when none is recorded
    QString textoBarraDeStatus;  // the first panel of the status bar ("USUARIO | Cx. 01 | ...")
    // The till's folder: an operation whose COMMIT had no answer waits there
    // (CaixaEmDuvida.txt) until the look-up settles it (empty: the installation folder).
    QString pastaDoCaixa;
    // The opening's receipt ("ABERTURA DE CAIXA Turno: " + vTurno) is one of
    // its steps after the commit, like a supply's: a stop before it prints
    // is finished, and told, at the next start. Off: the caller prints it.
    bool imprimeAbertura = false;

    // Stores an opening (tipo 1), supply (2) or withdrawal (3) of `valor`
    // (negative counts as 0; 0 stores nothing unless it is an opening) and
    // returns the launch number, or an empty text when nothing was stored.
    // A supply asks for its reason (default "Passar Troco"); a withdrawal
    // stores `justificativaSangria` and the kind of `tipoSangria`.
    // `codigoQuemAutorizou` (a supervisor's person code, or empty) is only the
    // user of the log entry of a supply or withdrawal.
    // A failure before the commit rolls everything back, shows why in
    // Portuguese and returns an empty text. A failure of the receipt or of the
    // log entry after the commit keeps the rows and the number, and tells the
    // operator that the launch was saved.
    // The transaction's first write is the key of an operation of its own.
    // When the COMMIT's answer is lost the look-up settles it: stored, it
    // goes on as stored; not stored, the operator is told so; unsettled, it
    // is kept in the till's folder and every later call settles it first
    // (a retry of the same operation is only that look-up).
    QString salvarSupSangAberturaCaixa(int tipo, Currency valor, const QString& codigoQuemAutorizou,
                                       const QString& justificativaSangria, int tipoSangria);
    // Settles an operation left in doubt, or whose steps after the commit a
    // stop interrupted (at the shift's start): its number when it was stored
    // (what it had not done is done then, once, and told), empty otherwise.
    // False in `resolvida` while still in doubt.
    QString resolverEscritaPendente(bool* resolvida = nullptr);
    // Before the shift is closed: settles the operation left in doubt or
    // unfinished (as above, told as above). False when the closing must wait:
    // found not stored (to be typed again into this shift), or its file could
    // not be read. One still in doubt is told and does not keep it waiting.
    bool resolverAntesDoFechamento();
    static QString nomeArquivoEmDuvida() { return QStringLiteral("CaixaEmDuvida.txt"); }

    // The kind of a withdrawal: "Dinheiro", "Cheque", or empty for any other value.
    static QString especieDaSangria(int tipoSangria);
    // The receipt's title of a supply or withdrawal (shift "0" prints as "1").
    static QString tituloDoComprovante(int tipo, const QString& especie, const QString& vTurno);

    // For tests: runs once the file is written, before the COMMIT ("commit"),
    // once the COMMIT is answered, before the file says so ("confirmacao"),
    // and before each step that follows it ("comprovante",
    // "registro"); what it throws stops the steps there, as a stop of the
    // program would.
    std::function<void(const QString& passo)> antesDoPasso;

private:
    // Writes its plan (core/PassosDepoisDoCommit.h) before the COMMIT.
    QString gravar(int tipo, Currency valor, const QString& justificativa, const QString& especie, db::Operacao& op,
                   struct TPlanoDepoisDoCommit& plano);
    // What follows a stored operation, each step once: the message, the
    // receipt (marked before it prints), the log entry with the operation's
    // conclusion; then the file goes.
    void terminar(struct TPlanoDepoisDoCommit& plano);
    QString arquivoEmDuvida() const;
    QString resolverEscritaPendente(QDeadlineTimer prazo, bool* resolvida);
    bool retomando_ = false;
    // `usuario` (the name the entry ends with) and `data` (dd/mm/yyyy) are the operation's.
    void registrarEvento(int tipo, Currency valor, const QString& codigoQuemAutorizou, const QString& especie,
                         const QString& usuario, const QString& data);

    db::Conexao& conexao_;
    TRegistroDeEventos& registro_;
};
