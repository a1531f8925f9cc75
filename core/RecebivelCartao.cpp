#include "core/RecebivelCartao.h"

#include "core/NumeracaoMaxMaisUm.h"
#include "platform/db/Conexao.h"
#include "platform/db/Dialeto.h"

QStringList numerosDeRecebivelCartao(const QString& numero, int prefixos, int largura, bool cortar) {
    const QString base = numero.trimmed();
    QStringList r;
    for (int zeros = 0; zeros <= prefixos; ++zeros) {
        if (!cortar && zeros > 0 && base.size() + zeros > largura) break;
        const QString n = QString(QString(zeros, QLatin1Char('0')) + base).left(largura);
        if (!n.isEmpty() && !r.contains(n)) r << n;
    }
    return r;
}

QString primeiroNumeroLivreDeRecebivel(db::Query& q, int cdPessoa, const QStringList& candidatos,
                                       const QSet<QString>& reservados) {
    if (candidatos.isEmpty()) return {};
    bloquearNumeracoes(q, {QStringLiteral("RecebivelCartao")});
    QStringList marcas;
    for (int i = 0; i < candidatos.size(); ++i) marcas << QStringLiteral(":N%1").arg(i);
    // Under the engine's range lock where it has one (SQL Server), so that
    // the number stays free until the commit.
    q.setSQL(QStringLiteral("Select dsLancamento From Lancto {HOLDLOCK} Where cdPessoa = :PESSOA and dsStatus = 'B' "
                            "and dsLancamento in (%1)")
                 .arg(marcas.join(QStringLiteral(", "))));
    q.param(QStringLiteral("PESSOA"), cdPessoa);
    for (int i = 0; i < candidatos.size(); ++i) q.param(QStringLiteral("N%1").arg(i), candidatos.at(i));
    q.open();
    QSet<QString> ocupados = reservados;
    for (; !q.eof(); q.next()) ocupados.insert(q.campo(0).asString().trimmed());
    q.close();
    for (const QString& n : candidatos)
        if (!ocupados.contains(n)) return n;
    return {};
}
