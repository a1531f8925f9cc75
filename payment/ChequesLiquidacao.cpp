/*
 * Turns a list of cheques into rows of Cheque and hands their codes back in list order. The dates
 * and the user text are worked out before the transaction opens; inside it the operation's key
 * goes first, then the numbering lock, then one insert per cheque through a single query. An
 * exception on the way undoes the transaction and goes on to the caller, so a returned list
 * belongs to a confirmed write.
 */
#include "payment/ChequesLiquidacao.h"

#include "core/EscritaEmDuvida.h"
#include "core/NumeracaoMaxMaisUm.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"

namespace {

// Texts are cut to the capacity of their columns.
QString cortarA(const QString& texto, int n) { return texto.size() > n ? texto.left(n) : texto; }

// An invalid QDate stands for "no date" and is bound as NULL.
void dataOuNulo(db::Query& q, const QString& nome, const QDate& data) {
    if (data.isValid())
        q.param(nome, data);
    else
        q.paramNulo(nome);
}

} // namespace

QList<int> gravarChequesLiquidacao(db::Conexao& conexao, const QList<TCheque>& cheques,
                                   const TDadosLiquidacaoCheques& dados, db::Operacao* registrada) {
    const QDate alteracao = QDate::fromString(dados.dataServidor.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!alteracao.isValid())
        throw Excecao(QStringLiteral("'%1' não é uma data válida").arg(dados.dataServidor));
    // Registered on the shift's business date, as the sale store registers a
    // sale's cheques.
    const QDate cadastro = dados.hoje.isValid() ? dados.hoje : alteracao;
    // The code gets at most 10 characters and the whole text 20, so a 10-character code and the
    // blank leave 9 for the status bar text.
    const QString usuario =
        cortarA(cortarA(dados.codigoOperador, 10) + QLatin1Char(' ') + dados.textoBarraDeStatus, 20);

    QList<int> codigos;
    // A working copy, because dados is const; what registrarOperacao leaves in it reaches the
    // caller through registrada.
    db::Operacao operacao = dados.operacao;
    // Runs ahead of the transaction, so the rollback below does not cover it. An operation without
    // a key skips this and the registration.
    if (!operacao.vazia()) db::prepararOperacao(conexao);
    conexao.iniciarTransacao();
    try {
        if (!operacao.vazia()) {
            db::registrarOperacao(conexao, operacao);
            // Filled before the inserts and the commit, so the caller has it even when this
            // function leaves by an exception.
            if (registrada) *registrada = operacao;
        }
        db::Query q(conexao);
        // One lock serves the whole list: the inserts below take their codes on the footing that
        // it is already held.
        bloquearNumeracoes(q, {QStringLiteral("Cheque")});
        for (const TCheque& ch : cheques) {
            codigos << inserirComMaxMaisUmJaBloqueada(
                q, QStringLiteral("Cheque"), QStringLiteral("nrCodigo"),
                QStringLiteral("DtCompensacao, vlCheque, dtcadastro, dsstatus, dsDeb_Cred, dsCheque, nrConta, dsMemo, "
                               "dtBompara, cdBanco, cdPessoa, dscomp, dsAgencia, CpfCnpj, dtAlteracao, dsUsuario, "
                               "dsVendedor, dsCorrentista, dsNota, dsTel, dsSitCheque"),
                QStringLiteral(":DTCOMP, :VLCHEQUE, :DTCADASTRO, :DSSTATUS, :DEB_CRED, :DSCHEQUE, :NRCONTA, :DSMEMO, "
                               ":BOMPARA, :CDBANCO, :CDPESSOA, :DSCOMP, :DSAGENCIA, :CPFCNPJ, :DTALTERA, :DSUSUARIO, "
                               ":dsVendedor, :dsCorrentista, NULL, :dsTel, NULL"),
                [&](db::Query& q) {
                    // The cheque's own date goes to both DTCOMP and BOMPARA; without a valid one
                    // both columns are NULL.
                    dataOuNulo(q, QStringLiteral("DTCOMP"), ch.data);
                    q.param(QStringLiteral("VLCHEQUE"), ch.valor);
                    q.param(QStringLiteral("DTCADASTRO"), cadastro);
                    q.param(QStringLiteral("DSSTATUS"), QStringLiteral("A"));
                    q.param(QStringLiteral("DEB_CRED"), QStringLiteral("C"));
                    q.param(QStringLiteral("DSCHEQUE"), cortarA(ch.numeroCheque, 20));
                    q.param(QStringLiteral("NRCONTA"), cortarA(ch.numeroConta, 20));
                    q.param(QStringLiteral("DSMEMO"), cortarA(ch.observacao, 200));
                    dataOuNulo(q, QStringLiteral("BOMPARA"), ch.data);
                    q.param(QStringLiteral("CDBANCO"), ch.numeroBanco);
                    q.param(QStringLiteral("CDPESSOA"), dados.cdPessoa);
                    q.param(QStringLiteral("DSCOMP"), cortarA(ch.compensacao, 5));
                    q.param(QStringLiteral("DSAGENCIA"), cortarA(ch.agencia, 10));
                    q.param(QStringLiteral("CPFCNPJ"), cortarA(ch.CnpjTitular, 20));
                    q.param(QStringLiteral("DTALTERA"), alteracao);
                    q.param(QStringLiteral("DSUSUARIO"), usuario);
                    q.param(QStringLiteral("dsVendedor"), cortarA(dados.dsVendedor, 10));
                    q.param(QStringLiteral("dsCorrentista"), cortarA(ch.nomeTitular, 60));
                    q.param(QStringLiteral("dsTel"), cortarA(ch.foneTitular, 20));
                });
        }
        confirmarEscrita(conexao);
    } catch (...) {
        // The connection may no longer be in a transaction when the commit itself failed. An error
        // of the rollback is swallowed so that the first one, which tells the reason, is what the
        // caller gets.
        if (conexao.emTransacao()) {
            try {
                conexao.desfazerTransacao();
            } catch (...) {
            }
        }
        throw;
    }
    return codigos;
}
