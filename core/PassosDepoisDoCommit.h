#pragma once
// The steps that follow the COMMIT of a money write outside the sale (a
// settlement's cheques, card receivable and receipt; a cash operation's
// receipt and event-log row) are never lost to a stop between them, and none
// runs twice:
//  - before its COMMIT the write keeps, in its file of the till's folder
//    (core/EscritaEmDuvida.h), what its steps need and which steps it has;
//  - each step is marked in the file as it is done;
//  - a step that writes rows carries an operation key of its own, made
//    before the write's COMMIT and kept in the file: it is done exactly when
//    its key is stored (a stop between its COMMIT and its mark never runs it
//    again); a step that only prints is marked before it prints (at most once);
//  - the write's operation is then concluded (OperacaoCaixa.dtConcluida, with
//    the rows of a last step in the same transaction) and the file goes.
// The next start of the form (or of the till) finds the file: a write not
// known to be stored is looked up first; stored, what is not marked is done
// then, and the operator is told once. A concluded operation whose file
// stayed (a stop before its removal) only loses the file.

#include "core/EscritaEmDuvida.h"
#include "platform/Excecao.h"

#include <QStringList>

#include <functional>
#include <optional>

struct TPlanoDepoisDoCommit {
    QString arquivo;
    TEscritaPendente escrita;   // the operation and the values the form needs
    QStringList passos;         // in the order they run
    QStringList feitos;
    bool confirmada = false;    // its COMMIT was answered: stored for sure

    bool falta(const QString& passo) const { return passos.contains(passo) && !feitos.contains(passo); }
    QStringList faltam() const;
};

// The plan's file could not be written before the COMMIT: nothing was
// stored, and the cause is the till's folder, not the database.
class ErroPlanoNaoGuardado : public Excecao {
public:
    using Excecao::Excecao;
};

// Writes the plan, kept before the COMMIT (so the file says, until marked
// otherwise); throws ErroPlanoNaoGuardado (with the file's name) when it
// cannot be written: the write must then not go on.
void guardarPlano(TPlanoDepoisDoCommit& p);
// None when there is no file or it cannot be read.
std::optional<TPlanoDepoisDoCommit> lerPlano(const QString& arquivo);
// The step done (the file written again; a failure goes to the log: the
// step's key, or its claim, still tells).
void marcarPasso(TPlanoDepoisDoCommit& p, const QString& passo);
// A step's key (kept under `campo` of the write's values) replaced by
// `chave` before anything is stored under it (the first one claimed by the
// look-up of the step's own store in doubt); false (and the program's log)
// when the file cannot be written.
[[nodiscard]] bool guardarChaveDoPasso(TPlanoDepoisDoCommit& p, const QString& campo, const QString& chave);
// The COMMIT answered: the write is stored.
void marcarConfirmada(TPlanoDepoisDoCommit& p);
// The COMMIT's answer lost (the connection fell): a write found not stored
// later is told so, not as a stop of the program.
void marcarSemResposta(TPlanoDepoisDoCommit& p);

// Whether the operation of `chave` is stored (a step's own key). Throws
// db::ErroBanco.
bool chaveGravada(db::Conexao& conexao, const QString& chave);
// Whether the write's steps were concluded (OperacaoCaixa.dtConcluida).
bool operacaoConcluida(db::Conexao& conexao, const db::Operacao& op);
// The end: the operation concluded (with `passos`, rows of the last step,
// in the same transaction) and the file removed. False (nothing run) when it
// was concluded already. Throws db::ErroBanco (nothing concluded, the file
// stays).
bool concluirPlano(db::Conexao& conexao, TPlanoDepoisDoCommit& p, const std::function<void()>& passos = {});

// "A baixa de R$ 60,00 do cliente 5 (recibo 12) foi gravada, mas o programa
// parou antes de terminar o que vem depois; feito agora: o registro dos
// cheques e o recibo." (`oQueFalta` empty: the sentence ends before ";").
// A write whose COMMIT was never known answered (found stored by the
// look-up): "A baixa ..., que estava sem confirmação, foi gravada; feito
// agora: ...".
QString mensagemPassosRetomados(const QString& oQue, const QString& foiGravado, const QStringList& oQueFalta,
                                bool commitConfirmado = true);
