#include "sale/store/ConfirmacaoLancamento.h"
#include "sale/store/MarcaDaVenda.h"

#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/Excecao.h"

namespace {

// How long the look-up waits for the lost transaction's locks (PostgreSQL;
// SQLite waits its busy time, SQL Server its lock time-out).
const QString ESPERA_MAXIMA = QStringLiteral("10s");

} // namespace

QString mensagemConfirmacaoImpossivel(const QString& numero) {
    return QStringLiteral("Não foi possível confirmar se o lançamento ") + numero +
           QStringLiteral(" foi gravado. Verifique a conexão e tente novamente.");
}

QString motivoCommitNaoGravado() {
    return QStringLiteral("A conexão com o banco de dados caiu antes de a gravação ser confirmada, e o lançamento "
                          "não foi gravado. Pressione F2 para gravar a venda novamente.");
}

namespace {

TSituacaoLancamento procurarLancamento(db::Conexao& conexao, const TLancamentoReservado& l, bool formaAntiga) {
    // BEGIN opens the connection again when it was lost.
    db::Transacao transacao(conexao);
    if (conexao.motor() == db::Motor::PostgreSQL)
        conexao.executar(QStringLiteral("SET LOCAL lock_timeout = '") + ESPERA_MAXIMA + QLatin1Char('\''));
    db::Query q(conexao);
    // Every store of a launch inserts its header under the launch's key,
    // whatever gave it the number (the counter, a pre-sale, an order or a
    // coupon): inserting the same key waits for a store of it still in
    // progress, and goes in (to be rolled back with this transaction) only
    // when no committed header holds the key. Either way, afterwards no
    // store of that launch can still commit.
    q.setSQL(QStringLiteral("Insert Into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo) Values (:N, :P, :S, 0)"));
    q.param(QStringLiteral("N"), l.numero);
    q.param(QStringLiteral("P"), l.cdPessoa);
    q.param(QStringLiteral("S"), l.status);
    try {
        conexao.sobSavepoint([&q] { q.execSQL(); });
        // The key was free: no header of that launch was committed. (The row
        // just inserted would also answer the old form's look-up below.)
        return TSituacaoLancamento::NaoGravado;
    } catch (const db::ErroConexaoPerdida&) {
        throw;
    } catch (const db::ErroBanco& e) {
        // A wait that ran out (on the lock, or the command time-out while the
        // store holding the key does not answer) tells nothing; a key
        // already taken is read below.
        if (e.esperaPorBloqueio() || e.tempoEsgotado()) throw;
    }
    // The old three-field mark names no day nor value: the launch of that
    // number, customer and status that no other till's rows claim.
    q.setSQL(QStringLiteral(
        "Select count(*) From Lancto L {NOLOCK} Where L.dsLancamento = :N and L.cdPessoa = :P and L.dsStatus = :S ") +
             (formaAntiga ? QString() : QStringLiteral("and L.dtEmissao = :D and L.vlValor = :V ")) +
             QStringLiteral("and not exists (Select 1 From Caixa C {NOLOCK} Where "
        "C.dsLancamento = L.dsLancamento and C.cdPessoa = L.cdPessoa and C.dsStatus = L.dsStatus and "
        "C.cd_Caixa <> :CAIXA)"));
    q.param(QStringLiteral("N"), l.numero);
    q.param(QStringLiteral("P"), l.cdPessoa);
    q.param(QStringLiteral("S"), l.status);
    if (!formaAntiga) {
        q.param(QStringLiteral("D"), l.data);
        q.param(QStringLiteral("V"), l.valor);
    }
    q.param(QStringLiteral("CAIXA"), l.caixa);
    q.open();
    const bool gravado = !q.eof() && q.campo(0).asLargeInt() > 0;
    q.close();
    return gravado ? TSituacaoLancamento::Gravado : TSituacaoLancamento::NaoGravado;
}

} // namespace

TSituacaoLancamento confirmarLancamento(db::Conexao& conexao, const TLancamentoReservado& l) {
    return procurarLancamento(conexao, l, false);
}

TSituacaoLancamento confirmarVenda(db::Conexao& conexao, TMarcaVendaGravada& m) {
    return confirmarVenda(conexao, m, db::prazoDaConsulta(conexao));
}

TSituacaoLancamento confirmarVenda(db::Conexao& conexao, TMarcaVendaGravada& m, QDeadlineTimer prazo) {
    if (m.operacao.vazia()) return procurarLancamento(conexao, m, m.formaAntiga);
    // The look-up every write in doubt goes through: behind a connection
    // pooler it claims the key, and a sale found not stored so gets a new one.
    switch (consultarEscrita(conexao, m.operacao, prazo)) {
    case db::SituacaoOperacao::Gravada: return TSituacaoLancamento::Gravado;
    case db::SituacaoOperacao::NaoGravada: return TSituacaoLancamento::NaoGravado;
    case db::SituacaoOperacao::EmDuvida: break;
    }
    throw Excecao(QStringLiteral("A gravação do lançamento %1 ainda não pôde ser confirmada.").arg(m.numero));
}
