#pragma once
// The self-update: once a minute a worker thread compares this executable's
// version with the copy published for this program in ProgramasQuorvel, the
// table the retail system's programs share. A newer published copy replaces
// the executable for the next start; an older one (or none) is replaced by
// this executable. Nothing is installed or published without an Ed25519
// signature that verifies against the public key configured on this till.
//
// The signature covers mensagemAssinada(version, bytes): the program's name,
// the version and the executable's bytes, so a signed copy cannot be
// published under another version. It travels beside the executable as
// "<executable>.sig" (64 bytes) and, once published, in
// kelv_assinatura_programa, a table of ours beside ProgramasQuorvel (whose
// four columns stay as the other programs expect them).

#include "platform/db/Conexao.h"
#include "platform/ui/Mensagem.h"

#include <QMutex>
#include <QSet>
#include <QString>
#include <QThread>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class ArquivoIni;
class QFile;
class TDModulo;
struct evp_pkey_st;

// This Linux build's code in ProgramasQuorvel. The Windows programs that
// share the table use small codes (the Windows KELV100 uses 5); this one is
// far from them, so neither build ever installs or publishes over the other.
inline constexpr int CODIGO_SISTEMA_PADRAO = 1005;

// --- versions ----------------------------------------------------------------

// The four parts of a version "a.b.c.d" (blanks around a part allowed).
// Anything else (NULL, empty, three or five parts, a part that is not a
// non-negative integer) is refused.
using PartesVersao = std::array<int, 4>;
std::optional<PartesVersao> lerVersao(const QString& texto);

enum class Comparacao { ArmazenadaMaisNova, ArmazenadaMaisAntiga, Iguais };

// The stored version against the running one, part by part as integers;
// nothing when either is not a four-part version.
std::optional<Comparacao> compararVersoes(const QString& armazenada, const QString& corrente);

// --- settings ----------------------------------------------------------------

// Quorvel.ini, section [ATUALIZACAO_KELV]:
//   Ligada=S          turns the self-update on (off by default)
//   CodigoSistema=N   this program's code in ProgramasQuorvel (1005 when
//                     missing or empty; with the update on, a value that is
//                     not a positive whole number throws Excecao)
//   ChavePublica=F    the public key file (PEM, Ed25519); relative names
//                     are taken from the installation folder
//                     (default ChaveAtualizacao.pem)
struct TConfiguracaoAtualizacao {
    bool ligada = false;
    int codigoSistema = CODIGO_SISTEMA_PADRAO;
    QString arquivoChavePublica;
};
TConfiguracaoAtualizacao lerConfiguracaoAtualizacao(const ArquivoIni& quorvel, const QString& pastaInstalacao);

// --- signatures ----------------------------------------------------------------

// An Ed25519 public key. An empty one verifies nothing.
class TChavePublica {
public:
    TChavePublica() = default;
    // Throws Excecao for a text that is not an Ed25519 public key in PEM.
    static TChavePublica dePem(const QByteArray& pem);
    // Throws Excecao naming the file when it is missing or unreadable.
    static TChavePublica doArquivo(const QString& caminho);

    bool vazia() const { return !chave_; }
    bool confere(const QByteArray& mensagem, const QByteArray& assinatura) const;

private:
    std::shared_ptr<evp_pkey_st> chave_;
};

// What a signature covers: "KELV100 <version>\n" followed by the bytes.
QByteArray mensagemAssinada(const QString& versao, const QByteArray& binario);

// --- the executable on disk -------------------------------------------------------

struct TProgramaLocal {
    QString caminho;  // the executable, absolute
    QString versao;   // its four-part version
    QString nome() const;               // the file name, no folder
    QString caminhoAssinatura() const;  // "<executable>.sig"
    QString caminhoBackup() const;      // "OLD_<name>" in the same folder
};

// Puts a new copy of the executable in place: it is written beside the
// running file with its signature, flushed to disk, checked (size, signature
// of the bytes read back, executable bit) and renamed over it; the old file
// is kept as the backup, and the signature takes the place of the old
// "<executable>.sig", so the new build can publish itself once it runs. On
// any failure before the executable's rename the running file and its
// signature stay as they were and the partial copies are removed.
//
// One installation at a time in a folder: another copy of the program may
// run from it (on another database, or from a folder the tills share). The
// installation holds a lock on the folder from its first write to its last
// rename; another copy waits for it (at most ESPERA_OUTRA_INSTALACAO
// seconds) and, finding the same bytes already in place, moves nothing: the
// backup keeps the version that ran before, and it reports success.
class TSubstituicaoExecutavel {
public:
    static constexpr int ESPERA_OUTRA_INSTALACAO = 120;

    virtual ~TSubstituicaoExecutavel() = default;
    // `confere` checks the signature of the bytes written. False with the
    // reason in `motivo` when nothing was replaced; true with a `motivo` when
    // the executable was replaced but its signature could not be put beside
    // it.
    bool instalar(const TProgramaLocal& programa, const QByteArray& binario, const QByteArray& assinatura,
                  const std::function<bool(const QByteArray&)>& confere, QString& motivo);

protected:
    // Writes the bytes to the open file; false when the write failed.
    virtual bool gravar(QFile& arquivo, const QByteArray& bytes);
    // Called once when another copy of the program is installing in the
    // same folder, before this one waits for it.
    virtual void outraCopiaInstalando() {}
};

// --- one check ------------------------------------------------------------------

enum class Decisao { Nada, PublicarNovo, PublicarSobre, Substituir };

// The digest of a published copy as its row tells it without its bytes:
// SHA-256 of the size of dsBinary (-1 when NULL) and the signature.
QByteArray resumoDaCopiaPublicada(qint64 tamanho, const QByteArray& assinatura);

// What the checks of one run of the program share: the troubles already
// logged (each is logged, and shown, once per start), the version already
// installed for the next start and the published copy whose signature
// failed, which is not fetched again while its row stays the same.
class TMemoriaAtualizacao {
public:
    // True the first time `chave` is seen.
    bool primeiraVez(const QString& chave);
    QString versaoInstalada() const;
    void instalou(const QString& versao);
    // The copy of `versao` with the digest `resumo` failed its check.
    void recusou(const QString& versao, const QByteArray& resumo);
    bool recusada(const QString& versao, const QByteArray& resumo) const;

private:
    mutable QMutex trava_;
    QSet<QString> vistas_;
    QString instalada_;
    QString versaoRecusada_;
    QByteArray resumoRecusado_;
};

// Everything a check needs, as values: it runs on a thread of its own.
struct TAmbienteAtualizacao {
    QString stringConexao;  // of the shop's database (never logged)
    QString pastaBase;      // for relative SQLite file names
    // The bounds of the check's own connection (db::Conexao's
    // definirEsperaPorBloqueio and definirTempoDeComando, in milliseconds):
    // the main connection's, [Banco] of Quorvel.ini, so that a server that
    // stops answering ends the check instead of holding its thread.
    int esperaPorBloqueio = 30000;
    int tempoDeComando = 0;
    int codigoSistema = CODIGO_SISTEMA_PADRAO;
    TChavePublica chave;
    TProgramaLocal programa;
    std::shared_ptr<TSubstituicaoExecutavel> substituicao = std::make_shared<TSubstituicaoExecutavel>();
    std::shared_ptr<TMemoriaAtualizacao> memoria = std::make_shared<TMemoriaAtualizacao>();
};

struct TResultadoAtualizacao {
    Decisao decisao = Decisao::Nada;  // what the rows asked for
    bool feito = false;               // and it was done
    bool ocupado = false;             // another check was running: nothing read
    bool copiaLida = false;           // the published executable's bytes were fetched
    QString erro;                     // a database or file failure ended the check
    QString motivo;                   // why a newer copy was not installed (the operator's words)
};

// What one check may do: everything, or only install a newer published copy
// (a start refused on a newer schema: this old build never publishes there).
enum class AlcanceVerificacao { Completo, SoInstalar };

// Where a check tells the operator something; the thread sends it to the
// main thread.
using AvisarOperador = std::function<void(const ui::Mensagem&)>;

// One check on an open connection: reads the row of this program's code and
// does what it asks (see the decision in Atualizacao.cpp). Database errors
// pass to the caller.
TResultadoAtualizacao verificarAtualizacao(db::Conexao& conexao, const TAmbienteAtualizacao& ambiente,
                                           const AvisarOperador& avisar,
                                           AlcanceVerificacao alcance = AlcanceVerificacao::Completo);

// The worker thread of one check: it opens its own connection `ConexaoThread`
// (a Qt SQL connection belongs to the thread that opened it), runs the check
// and closes it. Only one check runs at a time in the process; a second one
// ends at once as `ocupado`. Messages reach the operator through the main
// thread; the worker does not wait for them.
class TAtualizacao : public QThread {
    Q_OBJECT
public:
    explicit TAtualizacao(TAmbienteAtualizacao ambiente, QObject* pai = nullptr);
    // Read after the thread finished.
    const TResultadoAtualizacao& resultado() const { return resultado_; }

    // How long the connection waits for a busy SQLite database, in seconds.
    static constexpr int ESPERA_BANCO_OCUPADO = 30;

protected:
    void run() override;

private:
    TAmbienteAtualizacao ambiente_;
    TResultadoAtualizacao resultado_;
};

// The statements that publish an executable: the first copy of a program
// (an insert naming no columns, as the other systems sharing the table do)
// and a newer copy over the version read (:lida).
QString sqlPrimeiraPublicacao();
QString sqlNovaPublicacao();

// Why the self-update cannot run on this installation; empty when it can.
// On SQL Server (a schema this program never changes) and on a database
// without our signature table it stays off.
QString motivoAtualizacaoDesligada(db::Motor motor, bool temTabelaDeAssinaturas);

// Start-up: reads the settings from Quorvel.ini and, when the update is on and
// can run (engine, signature table, public key), turns it on in the data
// module for the executable `caminhoExecutavel`. Returns whether it did; the
// reason it did not is logged.
bool ligarAtualizacaoConfigurada(TDModulo& dm, const QString& pastaInstalacao, const QString& caminhoExecutavel);

// The executable the self-update replaces, as main() names it before the
// start-up (empty until then: nothing is replaced).
void definirExecutavelDoPrograma(const QString& caminho);
QString executavelDoPrograma();

// A start refused because another till's newer program already changed the
// schema: when Quorvel.ini turns the self-update on, one check on the open
// connection `conexao` that only installs a newer published copy (the checks
// of verificarAtualizacao: flag, version, signature, the copy on disk) and
// never publishes nor writes a row. It reads only ProgramasQuorvel (cdSistema,
// nrVersao, Flag, dsBinary) and kelv_assinatura_programa (cdSistema,
// dsAssinatura), which a newer schema is taken to keep as they are (the
// other programs sharing the table read them so); a read that fails is told
// as the reason. Nothing when the update is off; else the version installed,
// or empty with the reason it was not.
struct TAtualizacaoNaRecusa {
    QString instalada;
    QString motivo;
};
std::optional<TAtualizacaoNaRecusa> atualizarNaRecusa(db::Conexao& conexao, const QString& pastaInstalacao,
                                                       const QString& caminhoExecutavel);
