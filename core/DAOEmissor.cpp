/*
 * Answers two questions from stored rows: how much of a sale was paid with customer credit, and
 * whether a pre-sale has already become a sale. Each query pairs with a function giving its SQL
 * text, so the parameter names in both must stay equal. The credit look-up works on a connection
 * the caller passes; the wrapper for it supplies the shared one and turns any standard exception
 * into a plain Excecao.
 */
#include "core/DAOEmissor.h"

#include "core/ComparacaoCodigos.h"
#include "core/DataModulo.h"
#include "core/HistoricosCaixa.h"

// The kind condition from caixaDoTipoSql is glued on after the closing "and", so that text must
// stay last. It brings in :daVenda, which valorPagoCredito has to bind.
QString TDAOEmissor::sqlValorPagoCredito() {
    return QStringLiteral("Select vlValor From Caixa {NOLOCK} Where dslancamento = :numeroLancamento "
                          "and cdPessoa = :cdpessoa and UPPER(RTRIM(dsstatus)) = :dsstatus "
                          "and UPPER(RTRIM(dsExtenso)) = 'CREDITO' and ") +
           caixaDoTipoSql(QStringLiteral("dsCaixa"), QStringLiteral(":daVenda"));
}

QString TDAOEmissor::sqlPrevendaTransformada() {
    return QStringLiteral("Select 1 as encontrado From Orcamento {NOLOCK} Where nrOrcamento = :numeroPrevenda "
                          "and UPPER(RTRIM(dsImpresso)) = 'S' and dsLancamento_1 is not null");
}

// Exceptions leave here with their own type; only getValorPagoCredito converts them.
Currency TDAOEmissor::valorPagoCredito(db::Conexao& conexao, const QString& numeroLancamento, const QString& dsstatus,
                                       int cdpessoa) {
    db::Query q(conexao);
    q.setSQL(sqlValorPagoCredito());
    q.param(QStringLiteral("numeroLancamento"), numeroLancamento);
    q.param(QStringLiteral("cdpessoa"), cdpessoa);
    // The column is upper-cased and right-trimmed in the SQL, so the bound status goes through
    // codigoParaComparar to be comparable with it.
    q.param(QStringLiteral("dsstatus"), codigoParaComparar(dsstatus));
    q.param(QStringLiteral("daVenda"), caixaVendaDeProdutos());
    q.open();
    // Only the first row counts; several matching rows are not added up.
    return q.eof() ? Currency() : q.campo(QStringLiteral("vlValor")).asCurrency();
}

Currency TDAOEmissor::getValorPagoCredito(const QString& numeroLancamento, const QString& dsstatus, int cdpessoa) {
    try {
        return valorPagoCredito(DModulo->Conexao, numeroLancamento, dsstatus, cdpessoa);
    } catch (const std::exception& e) {
        throw Excecao(mensagemDe(e));
    }
}

bool TDAOEmissor::prevendaJaFoiTransformada(const QString& numeroPrevenda) {
    try {
        db::Query q(DModulo->Conexao);
        q.setSQL(sqlPrevendaTransformada());
        q.param(QStringLiteral("numeroPrevenda"), numeroPrevenda);
        q.open();
        // The statement selects a constant, so the existence of a row is the whole answer.
        return !q.eof();
    } catch (const std::exception& e) {
        throw Excecao(mensagemDe(e));
    }
}
