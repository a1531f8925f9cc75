#include "customers/PendenciaCadastro.h"

#include "core/EscritaEmDuvida.h"

#include <QJsonObject>

QString TPendenciasCadastro::arquivo(const QString& tipo) const {
    return arquivoDePendencia(pasta_, QStringLiteral("CadastroEmDuvida-%1.json").arg(tipo));
}

std::optional<TPendenciaCadastro> TPendenciasCadastro::ler(const QString& tipo) const {
    const std::optional<TEscritaPendente> e = lerPendencia(arquivo(tipo));
    if (!e || e->operacao.tipo != tipo) return std::nullopt;
    TPendenciaCadastro p;
    p.operacao = e->operacao;
    p.oQue = e->dados.value(QStringLiteral("oQue")).toString();
    p.nome = e->dados.value(QStringLiteral("nome")).toString();
    p.cdPessoa = e->dados.value(QStringLiteral("cdPessoa")).toInt();
    return p;
}

bool TPendenciasCadastro::guardar(const TPendenciaCadastro& p) const {
    QJsonObject dados;
    dados.insert(QStringLiteral("oQue"), p.oQue);
    dados.insert(QStringLiteral("nome"), p.nome);
    dados.insert(QStringLiteral("cdPessoa"), p.cdPessoa);
    return guardarPendencia(arquivo(p.operacao.tipo), {p.operacao, dados});
}

void TPendenciasCadastro::apagar(const QString& tipo) const { apagarPendencia(arquivo(tipo)); }
