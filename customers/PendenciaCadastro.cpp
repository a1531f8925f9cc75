/*
 * Keeps a write in doubt as a small JSON file and reads it back or removes it. The kind of write
 * and, optionally, the customer form the file name, so reading and deleting must use the same pair
 * the write was stored under.
 */
#include "customers/PendenciaCadastro.h"

#include "core/EscritaEmDuvida.h"

#include <QJsonObject>

QString TPendenciasCadastro::arquivo(const QString& tipo, int cdPessoa) const {
    // Kind X for customer 42 gives CadastroEmDuvida-X-42.json; customer 0 gives
    // CadastroEmDuvida-X.json.
    const QString nome = cdPessoa > 0 ? QStringLiteral("CadastroEmDuvida-%1-%2.json").arg(tipo).arg(cdPessoa)
                                      : QStringLiteral("CadastroEmDuvida-%1.json").arg(tipo);
    return arquivoDePendencia(pasta_, nome);
}

std::optional<TPendenciaCadastro> TPendenciasCadastro::ler(const QString& tipo, int cdPessoa) const {
    const std::optional<TEscritaPendente> e = lerPendencia(arquivo(tipo, cdPessoa));
    // A file holding another kind's operation counts as no pending write.
    if (!e || e->operacao.tipo != tipo) return std::nullopt;
    TPendenciaCadastro p;
    p.operacao = e->operacao;
    p.oQue = e->dados.value(QStringLiteral("oQue")).toString();
    p.nome = e->dados.value(QStringLiteral("nome")).toString();
    p.cdPessoa = e->dados.value(QStringLiteral("cdPessoa")).toInt();
    return p;
}

bool TPendenciasCadastro::guardar(const TPendenciaCadastro& p, bool porCliente) const {
    QJsonObject dados;
    dados.insert(QStringLiteral("oQue"), p.oQue);
    dados.insert(QStringLiteral("nome"), p.nome);
    dados.insert(QStringLiteral("cdPessoa"), p.cdPessoa);
    // Without `porCliente` the name omits the customer, though the number is still stored inside.
    return guardarEmDuvida(arquivo(p.operacao.tipo, porCliente ? p.cdPessoa : 0), {p.operacao, dados});
}

void TPendenciasCadastro::apagar(const QString& tipo, int cdPessoa) const {
    apagarPendencia(arquivo(tipo, cdPessoa));
}
