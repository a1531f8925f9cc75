/*
 * Keeps a write's follow-up steps in its pending-write file and closes them at the end. The plan's
 * own fields travel inside the JSON values of TEscritaPendente: gravar adds them and lerPlano
 * takes them out again. Each change is made in memory first and then the whole plan is written
 * anew. guardarPlano throws when that fails, because it runs before the COMMIT and can still stop
 * the write; the later marks log the failure and go on. concluirPlano comes last, when the steps
 * are done.
 */
#include "core/PassosDepoisDoCommit.h"

#include "platform/db/Query.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(logPassos, "kelv.passos")

const QString PASSOS = QStringLiteral("passosDepoisDoCommit");
const QString FEITOS = QStringLiteral("passosFeitos");
const QString CONFIRMADA = QStringLiteral("commitConfirmado");

QJsonArray emJson(const QStringList& l) {
    QJsonArray a;
    for (const QString& s : l) a.append(s);
    return a;
}

QStringList deJson(const QJsonValue& v) {
    QStringList l;
    for (const QJsonValue& s : v.toArray()) l << s.toString();
    return l;
}

bool gravar(const TPlanoDepoisDoCommit& p) {
    // Works on a copy so the plan's three keys never enter p.escrita.dados. A form value under one
    // of those names would be overwritten here.
    TEscritaPendente e = p.escrita;
    e.dados.insert(PASSOS, emJson(p.passos));
    e.dados.insert(FEITOS, emJson(p.feitos));
    e.dados.insert(CONFIRMADA, p.confirmada);
    return guardarPendencia(p.arquivo, e);
}

} // namespace

QStringList TPlanoDepoisDoCommit::faltam() const {
    // Follows the order of `passos`, not the order in which steps were marked.
    QStringList r;
    for (const QString& passo : passos)
        if (!feitos.contains(passo)) r << passo;
    return r;
}

void guardarPlano(TPlanoDepoisDoCommit& p) {
    // Call this before the COMMIT: the error text tells the operator that nothing was stored,
    // which holds only then.
    p.escrita.momento = MomentoDaEscrita::AntesDoCommit;
    if (!gravar(p))
        throw ErroPlanoNaoGuardado(
            QStringLiteral("Não foi possível gravar o arquivo %1 na pasta do caixa; nada foi gravado.")
                .arg(QFileInfo(p.arquivo).fileName()));
}

std::optional<TPlanoDepoisDoCommit> lerPlano(const QString& arquivo) {
    std::optional<TEscritaPendente> e = lerPendencia(arquivo);
    if (!e) return std::nullopt;
    TPlanoDepoisDoCommit p;
    p.arquivo = arquivo;
    p.passos = deJson(e->dados.value(PASSOS));
    p.feitos = deJson(e->dados.value(FEITOS));
    // A file without these keys reads as a plan with no steps and not confirmed.
    p.confirmada = e->dados.value(CONFIRMADA).toBool();
    e->dados.remove(PASSOS);
    e->dados.remove(FEITOS);
    e->dados.remove(CONFIRMADA);
    p.escrita = std::move(*e);
    return p;
}

void marcarPasso(TPlanoDepoisDoCommit& p, const QString& passo) {
    // The step counts as done in memory even if the file cannot be written, so this run does not
    // list it again, and the next successful write of the plan records it too.
    if (!p.feitos.contains(passo)) p.feitos << passo;
    if (!gravar(p)) qCWarning(logPassos).noquote() << "Passo" << passo << "feito, mas não marcado em" << p.arquivo;
}

bool guardarChaveDoPasso(TPlanoDepoisDoCommit& p, const QString& campo, const QString& chave) {
    // The new key stays in memory even when false is returned. The caller must then store nothing
    // under it, since a restart could not learn it from the file.
    p.escrita.dados.insert(campo, chave);
    if (gravar(p)) return true;
    qCWarning(logPassos).noquote() << "Nova chave de" << campo << "não guardada em" << p.arquivo;
    return false;
}

void marcarConfirmada(TPlanoDepoisDoCommit& p) {
    p.confirmada = true;
    if (!gravar(p)) qCWarning(logPassos).noquote() << "COMMIT confirmado, mas não marcado em" << p.arquivo;
}

void marcarSemResposta(TPlanoDepoisDoCommit& p) {
    p.escrita.momento = MomentoDaEscrita::CommitSemResposta;
    if (!gravar(p)) qCWarning(logPassos).noquote() << "COMMIT sem resposta, mas não marcado em" << p.arquivo;
}

bool chaveGravada(db::Conexao& conexao, const QString& chave) {
    // An empty key names no operation, so the answer is no without a query.
    if (chave.isEmpty()) return false;
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select count(*) From OperacaoCaixa Where ") + db::condicaoDaChaveGravada());
    q.param(QStringLiteral("CHAVE"), chave);
    q.open();
    return !q.eof() && q.campo(0).asInteger() > 0;
}

bool operacaoConcluida(db::Conexao& conexao, const db::Operacao& op) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select count(*) From OperacaoCaixa Where ") + db::condicaoDaChaveGravada() +
             QStringLiteral(" and dtConcluida is not null"));
    q.param(QStringLiteral("CHAVE"), op.chave);
    q.open();
    return !q.eof() && q.campo(0).asInteger() > 0;
}

bool concluirPlano(db::Conexao& conexao, TPlanoDepoisDoCommit& p, const std::function<void()>& passos) {
    // Conclude first, remove the file after: if the database throws, the file is still there for
    // the next start to resume from. The removal also happens when the operation was already
    // concluded, which clears a file left behind.
    const bool agora = db::concluirOperacao(conexao, p.escrita.operacao, passos);
    apagarPendencia(p.arquivo);
    return agora;
}

QString mensagemPassosRetomados(const QString& oQue, const QString& foiGravado, const QStringList& oQueFalta,
                                bool commitConfirmado) {
    QString texto;
    if (commitConfirmado) {
        texto = oQue;
        // Indexing an empty string is not allowed, hence the test.
        if (!texto.isEmpty()) texto[0] = texto[0].toUpper();
        texto += QLatin1Char(' ') + foiGravado + QStringLiteral(", mas o programa parou antes de terminar o que vem depois");
    } else {
        texto = mensagemPendenteGravada(oQue, foiGravado);
        texto.chop(1);   // its full stop: what was done now follows
    }
    if (oQueFalta.isEmpty()) return texto + QLatin1Char('.');
    // The list is not empty past the return above, so first() is valid. Two items give "a e b",
    // three give "a, b e c".
    QString lista = oQueFalta.first();
    for (int i = 1; i < oQueFalta.size(); ++i)
        lista += (i + 1 == oQueFalta.size() ? QStringLiteral(" e ") : QStringLiteral(", ")) + oQueFalta[i];
    return texto + QStringLiteral("; feito agora: ") + lista + QLatin1Char('.');
}
