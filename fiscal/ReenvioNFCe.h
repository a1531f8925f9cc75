#pragma once
// NFC-e issued off-line wait in xml_emitidos without a protocol. The resend
// sends each one to the authoriser's web service, keeps the authorised XML
// as a distribution file, writes the protocol back into Lancto and
// xml_emitidos and leaves a marker file per note. The NFC-e number skip
// moves a series' counter one step on.

#include "platform/db/Conexao.h"
#include "platform/nfe/EnvioNFCe.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

// Moves the next NFC-e number of the series one step on; a series without a
// row is a failure. Messages when asked.
bool pularNumeroNFCe(db::Conexao& conexao, const QString& serie, bool mostrarMensagens);

// Situation codes of the tax bookkeeping written with the protocol.
inline constexpr int SIT_REGULAR = 0;
inline constexpr int SIT_CANCELADO = 2;
inline constexpr int SIT_DENEGADO = 4;

// The situation code of an authoriser status that settles a note (100 and
// 150 authorised, 101, 151 and 155 cancelled, 110, 301 and 302 denied); -1
// for any other.
int situacaoDoStatus(int cStat);

// Writes the protocol of one note back, in one transaction: its Lancto row
// (status 'E', model 65: exactly one) and its waiting xml_emitidos row(s)
// (status 'E', no protocol yet, the note's key `chave`: at least one; a row
// of another note under the launch is never touched), the authorised XML there when
// `xml` is not empty (its declaration removed). Any other count, or any
// failure, rolls both back and answers False, with why in `motivo`; False
// also when not `enviado`. A note no longer waiting whose rows already hold
// this very protocol (another till wrote it back meanwhile) is left as it is
// and answers True with `jaGravado` set. The write carries an operation key
// (platform/db/OperacaoUnica.h): a COMMIT whose answer was lost is settled by
// it, once the session it ran on can no longer commit: stored, True; not
// stored, False (or True with `jaGravado` when another till's rows hold the
// protocol); not known (the server out of reach, or its session not ended in
// time), False with `emDuvida` set and `motivo` saying so.
bool gravarProtocoloNFCe(db::Conexao& conexao, const QString& xml, const QString& protocolo, bool enviado,
                         const QString& lancamento, int cdPessoa, const QString& chave, int nrCodSit,
                         QString* motivo = nullptr,
                         bool* jaGravado = nullptr, bool* emDuvida = nullptr);

// What the resend needs of the shift.
struct TAmbienteReenvio {
    QString pastaBase;          // the folder that holds "Nota Fiscal Eletrônica"
    QDate dataServidor;         // business date: the month folders
    QString autorizadorNFCe;    // empty: "SVRS"
    int ambienteNFe = 1;        // 2 homologation, 3 the "SVC-AN" endpoints of production, other production
    int tentativasDeGravacao = 5;   // the distribution file's save
    // The bounds of the program's connection (ms; 0 none), given to the
    // run's own connection: a server that stops answering is given up
    // within them and the note settled by its key, never waited on for ever.
    int tempoDeComando = 0;
    int esperaPorBloqueio = 0;
};

// The environment of the service and the authoriser code for a configured
// ambienteNFe.
int tpAmbDoAmbiente(int ambienteNFe);
// Why an answer is not about the note of key `chave` in environment `tpAmb`
// (another key, no key at all, another environment, another issuer's CNPJ);
// empty when it is.
QString respostaDeOutraNota(const nfe::RespostaSefaz& resposta, const QString& chave, int tpAmb);
QString autorizadorDoEnvio(const TAmbienteReenvio& a);

struct TRelatorioReenvio {
    int encontradas = 0;
    int autorizadas = 0;
    int denegadas = 0;
    int canceladas = 0;
    int falhas = 0;
    bool interrompido = false;
    QStringList falhasDetalhadas;   // "chave: motivo"
    // Waiting NFC-e whose xml_emitidos or Lancto row is not issued ('E'):
    // never sent, since their protocol could not be recorded.
    int foraDoStatus = 0;
    QStringList foraDetalhadas;
    // Launches with waiting notes of different access keys: neither is sent,
    // since the write-back of one answer would land on the other's row and
    // the launch holds one protocol ("lançamento …: chaves …").
    int comDuasNotas = 0;
    QStringList comDuasNotasDetalhadas;
    // Notes (access keys) waiting under more than one launch: not sent,
    // since one authorisation would be recorded on two sales ("nota …:
    // à espera nos lançamentos …").
    int emDoisLancamentos = 0;
    QStringList emDoisLancamentosDetalhadas;
    // Notes counted above whose protocol another till had already written
    // back ("chave: protocolo ... já gravado por outro caixa").
    QStringList gravadasPorOutroCaixa;
    // Notes authorised whose write-back's COMMIT lost its answer and could
    // not be settled: stored or not is not known (no marker; the next run
    // sends again only a note still waiting). Not counted above.
    int semConfirmacao = 0;
    QStringList semConfirmacaoDetalhadas;   // "chave: motivo"
    // The last note tried, for the shift's note values (set by the caller,
    // on its own thread).
    QString ultimaChave;
    QString ultimoProtocolo;
    QString ultimoXmlEnviado;
    QString ultimoXmlAutorizado;
    QString texto() const;
};

// One run over the waiting notes, on the connection it is given (in the
// thread that opened it). `limite` 0: every note; otherwise at most that
// many. `cancelado` is looked at between notes.
class TReenvioNFCe {
public:
    TReenvioNFCe(db::Conexao& conexao, nfe::IEnvioNFCe& envio, TAmbienteReenvio ambiente);
    TRelatorioReenvio executar(int limite, const std::atomic_bool* cancelado = nullptr);
    std::function<void(int feitas, int total)> aoProgredir;

    QString pastaDoMes(const QString& subpasta) const;

private:
    bool transmitirNFCe(const QString& lancamento, const QString& chave, const QByteArray& xml, int cdPessoa,
                        TRelatorioReenvio& r);
    // The authorised XML in the month's distribution folder, named by the
    // launch number. Another note of that number filed there before (two
    // notes can share a launch number) is kept aside under its key, never
    // written over; the note's own file is.
    void salvarDistribuicao(const QString& lancamento, const QString& chave, const QByteArray& xml);

    db::Conexao& conexao_;
    nfe::IEnvioNFCe& envio_;
    TAmbienteReenvio ambiente_;
};

// The menu's run (mostrarMensagens 1, no limit) or the partial closing's
// (0, silent, at most 75): on a worker thread with its own connection
// (opened from `stringConexao`) and sender (made there by `criarEnvio`),
// while this thread keeps its window painted; `aoProgredir` is called on
// this thread. `cancelado` stops it between notes. With messages a progress
// window shows the count and its "Cancelar" stops the run after the note in
// hand.
TRelatorioReenvio enviarNFCeOffLine(int mostrarMensagens, const QString& stringConexao,
                                    std::function<std::unique_ptr<nfe::IEnvioNFCe>()> criarEnvio,
                                    const TAmbienteReenvio& ambiente, std::atomic_bool* cancelado = nullptr,
                                    std::function<void(int, int)> aoProgredir = {});
