/*
 * Cleans the free-text fields of a person's main address before handing it out. Each one passes
 * through accent removal, entity encoding and apostrophe replacement, and is written back into the
 * object the DAO returned.
 */
#include "core/NEGEndereco.h"

#include "core/DAOEndereco.h"
#include "core/Funcoes.h"

std::unique_ptr<TEndereco> TNEGEndereco::GetEnderecoPrincipal(int cdPessoa) {
    auto endereco = TDAOEndereco::GetEnderecoPrincipal(cdPessoa);
    auto limpar = [](const QString& t) { return trocarApostrofoPorEspaco(removerAcentosESimbolos(t)); };
    endereco->setNmLogradouro(limpar(endereco->nmLogradouro()));
    endereco->setDsComplemento(limpar(endereco->dsComplemento()));
    endereco->setDsBairro(limpar(endereco->dsBairro()));
    endereco->setDsCidade(limpar(endereco->dsCidade()));
    return endereco;
}

// Encoding runs last, so the letter table never meets the "&" that starts each entity.
QString removerAcentosESimbolos(const QString& texto) {
    // The same letter table as RetiraAcento.
    return codificarEntidadesXML(RetiraAcento(texto));
}

QString codificarEntidadesXML(const QString& texto) {
    // "&" goes first, so that the entities written below are not encoded again.
    QString r = texto;
    // Were "&" replaced after "<", a "<" would become "&lt;" and then "&amp;lt;".
    r.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    r.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    r.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    r.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return r;
}

QString trocarApostrofoPorEspaco(const QString& texto) {
    QString r = texto;
    r.replace(QLatin1Char('\''), QLatin1Char(' '));
    return r;
}
