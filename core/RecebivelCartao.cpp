#include "core/RecebivelCartao.h"

#include "core/NumeracaoMaxMaisUm.h"
#include "platform/db/Conexao.h"
#include "platform/db/Dialeto.h"

#include <QMap>
#include <cstdlib>
#include <limits>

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

bool recebivelCartaoDaVenda(const TLinhaCaixaDeVenda& recebivel, int cliente, const QList<TLinhaCaixaDeVenda>& daVendas) {
    constexpr qint64 semHora = std::numeric_limits<qint64>::max();
    QMap<int, qint64> maisPerto;   // per sale's customer: its nearest row's distance in time
    for (const TLinhaCaixaDeVenda& v : daVendas) {
        if (v.emissao != recebivel.emissao || v.dia != recebivel.dia || v.caixa != recebivel.caixa ||
            v.turno != recebivel.turno)
            continue;
        const qint64 distancia = v.hora.isValid() && recebivel.hora.isValid()
                                     ? std::abs(v.hora.msecsTo(recebivel.hora))
                                     : semHora;
        const auto i = maisPerto.find(v.cdPessoa);
        if (i == maisPerto.end())
            maisPerto.insert(v.cdPessoa, distancia);
        else if (distancia < *i)
            *i = distancia;
    }
    const auto propria = maisPerto.constFind(cliente);
    if (propria == maisPerto.constEnd()) return false;
    if (maisPerto.size() == 1) return true;
    if (*propria == semHora) return false;
    for (auto i = maisPerto.constBegin(); i != maisPerto.constEnd(); ++i)
        if (i.key() != cliente && *i <= *propria) return false;
    return true;
}
