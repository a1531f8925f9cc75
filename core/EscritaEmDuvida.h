#pragma once
// A money write of the till whose COMMIT went out and whose answer was lost
// (the settlement, its card receivable, the interest save, a supply or
// withdrawal, an order cancellation). Its transaction carries an operation
// (platform/db/OperacaoUnica.h); the look-up settles it. While it cannot be
// settled the write waits in a small file of the till's folder, with what
// the steps after its commit need, so that the next start of its form (or of
// the till) settles it before anything else and runs those steps once.

#include "platform/Excecao.h"
#include "platform/db/OperacaoUnica.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <utility>

// The COMMIT's answer was lost: the write may or may not be stored.
class ErroCommitEmDuvida : public Excecao {
public:
    using Excecao::Excecao;
};

// Commits the write's transaction; a connection lost at the COMMIT (its
// fate unknown) becomes ErroCommitEmDuvida, any other failure goes on.
void confirmarEscrita(db::Transacao& t);
void confirmarEscrita(db::Conexao& conexao);

// The look-up of `op` bounded by `prazo` (why it is still in doubt goes to
// the program's log). A write whose old session this till cannot end (behind
// a connection pooler: SESSAO_SEM_CONFIRMACAO) would stay in doubt for good;
// its key is claimed instead (db::anularOperacaoEmDuvida), within the same
// bound. Found not stored that way, its key is spent (a retry under it would
// read as stored): `op` gets a new one, so that the write tried again is
// stored once, under a key nothing else holds.
db::SituacaoOperacao consultarEscrita(db::Conexao& conexao, db::Operacao& op, QDeadlineTimer prazo);

// The small file that keeps a write in doubt beside the till until it is
// settled, whatever the write (the sale's mark beside its mirror files, a
// settlement, a cash operation): written whole or not at all (a stop half-way
// leaves the one before it), read back, removed once settled.
class TArquivoEmDuvida {
public:
    explicit TArquivoEmDuvida(QString caminho) : caminho_(std::move(caminho)) {}
    const QString& caminho() const { return caminho_; }
    bool existe() const;
    // Throws Excecao (the file's name and why) when it cannot be written.
    void gravar(const QByteArray& conteudo) const;
    // None when there is no file; throws Excecao when it cannot be read.
    std::optional<QByteArray> ler() const;
    // False (and the program's log) when it is there and cannot be removed.
    bool apagar() const;

private:
    QString caminho_;
};

// What a write's file knows of its COMMIT, and so what a write found not
// stored went through: kept before the COMMIT and never marked after it (the
// program stopped, or the machine lost power, in between), or marked when the
// COMMIT's answer was lost (the connection fell). A file from before this
// mark knows neither.
enum class MomentoDaEscrita { Desconhecido, AntesDoCommit, CommitSemResposta };

// A write in doubt kept in `arquivo` (a name in the till's folder): its
// operation, the values its form needs to finish it, and what it knows of
// its COMMIT.
struct TEscritaPendente {
    db::Operacao operacao;
    QJsonObject dados;
    MomentoDaEscrita momento = MomentoDaEscrita::Desconhecido;
};
// The file's path in `pasta` (empty: the till's folder, the installation
// folder that holds its Quorvel.ini, whatever the program's current folder).
QString arquivoDePendencia(const QString& pasta, const QString& nome);
// Writes it; false (and the program's log) when the file cannot be written.
[[nodiscard]] bool guardarPendencia(const QString& arquivo, const TEscritaPendente& p);
// Keeps a write whose COMMIT answer was lost (so marked, whatever `p` says). The till remembers it only by
// this file once closed: one that cannot be written is told to the operator
// (which file, why, and to check the database before repeating the write
// should the program be closed before it is settled). True when kept.
bool guardarEmDuvida(const QString& arquivo, const TEscritaPendente& p);
// None when there is no file. A file there that cannot be read, or whose
// content is not a write in doubt, is none too, and the operator is told
// (a content that is not one is put aside under another name first, so no
// later write in doubt takes its place).
std::optional<TEscritaPendente> lerPendencia(const QString& arquivo);
void apagarPendencia(const QString& arquivo);

// What the operator reads: `oQue` names the write with its article ("a
// baixa de R$ 60,00 do cliente 5"), `foiGravado` agrees with it ("foi
// gravada", "foram gravados").
QString mensagemEscritaEmDuvida(const QString& oQue, const QString& foiGravado);
// A write found not stored, told by what its file records (`momento`): "A
// conexão com o banco de dados caiu antes ..." only when its COMMIT's answer
// was lost; "O programa parou antes ..." when the file was kept before the
// COMMIT and never marked; both named for a file that cannot tell.
QString mensagemEscritaNaoGravada(const QString& oQue, const QString& foiGravado, const QString& comoRepetir,
                                  MomentoDaEscrita momento);
QString mensagemPendenteGravada(const QString& oQue, const QString& foiGravado);
