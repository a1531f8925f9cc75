#include "sale/ConfirmacaoLancamento.h"

#include "platform/db/Conexao.h"
#include "platform/db/Query.h"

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

TSituacaoLancamento confirmarLancamento(db::Conexao& conexao, const TLancamentoReservado& l) {
    // BEGIN opens the connection again when it was lost.
    db::Transacao transacao(conexao);
    if (conexao.motor() == db::Motor::PostgreSQL)
        conexao.executar(QStringLiteral("SET LOCAL lock_timeout = '") + ESPERA_MAXIMA + QLatin1Char('\''));
    db::Query q(conexao);
    // The lost transaction held this row until it ended: once it is ours,
    // that transaction is committed or gone.
    q.setSQL(QStringLiteral("Select nrPedidos From Sequencial {UPDLOCK} {FOR_UPDATE}"));
    q.open();
    q.close();
    q.setSQL(QStringLiteral(
        "Select count(*) From Lancto L {NOLOCK} Where L.dsLancamento = :N and L.cdPessoa = :P and L.dsStatus = :S "
        "and L.dtEmissao = :D and L.vlValor = :V and not exists (Select 1 From Caixa C {NOLOCK} Where "
        "C.dsLancamento = L.dsLancamento and C.cdPessoa = L.cdPessoa and C.dsStatus = L.dsStatus and "
        "C.cd_Caixa <> :CAIXA)"));
    q.param(QStringLiteral("N"), l.numero);
    q.param(QStringLiteral("P"), l.cdPessoa);
    q.param(QStringLiteral("S"), l.status);
    q.param(QStringLiteral("D"), l.data);
    q.param(QStringLiteral("V"), l.valor);
    q.param(QStringLiteral("CAIXA"), l.caixa);
    q.open();
    const bool gravado = !q.eof() && q.campo(0).asLargeInt() > 0;
    q.close();
    return gravado ? TSituacaoLancamento::Gravado : TSituacaoLancamento::NaoGravado;
}
