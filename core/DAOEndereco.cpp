/*
 * Loads a person's main address and the delivery fee of its neighbourhood. The SQL sorts the
 * person's rows by a fixed list and the reader keeps the first one, so the choice does not depend
 * on storage order. Codes stored as text become integers through one helper with a default for
 * unusable values. The neighbourhood code found this way then drives a second query for the fee.
 */
#include "core/DAOEndereco.h"

#include "core/DataModulo.h"
#include "platform/db/LinhaConfiguracao.h"

#include <QStringList>

namespace {

// A code kept as text, read as an integer; `padrao` when null or not a number.
int inteiroOuPadrao(const db::Campo& campo, int padrao) {
    // Blanks around the number are accepted: " 12 " gives 12, while an empty text or "12a" gives
    // `padrao`.
    if (campo.isNull()) return padrao;
    bool ok = false;
    const int valor = campo.asString().trimmed().toInt(&ok);
    return ok ? valor : padrao;
}

} // namespace

// The left join keeps an address whose cdBairro matches no Bairro row. Both district names are
// selected, the joined one and the address's own, so that GetEnderecoPrincipal can choose between
// them.
QString TDAOEndereco::sqlEnderecoPrincipal() {
    // The address's municipality, else the store's.
    return QStringLiteral(
        "Select E.cdPessoa, E.nmLogradouro, E.dsComplemento, E.dsCEP, B.dsBairro, E.dsBairro as bairroEndereco, "
        "E.dsCidade, E.dsUF, E.nrNumero, E.cdCidade, E.cdBairro, "
        "COALESCE(E.cdMunicipio, (") + db::sqlConfiguracao(QStringLiteral("Codigo_Municipio")) + QStringLiteral(")) as cdMunicipio "
        "From Endereco E {NOLOCK} left join Bairro B on E.cdBairro = B.cdBairro "
        "Where cdPessoa = :cdPessoa ORDER BY ") + ordemEnderecoPrincipal(QStringLiteral("E"));
}

QString TDAOEndereco::ordemEnderecoPrincipal(const QString& alias) {
    // With alias "E" the list starts "case when COALESCE(RTRIM(E.nmLogradouro), '') = '' then 1
    // else 0 end, COALESCE(E.nmLogradouro, '')", so rows with a street get 0 and come first.
    const QString a = alias + QLatin1Char('.');
    QStringList partes{QStringLiteral("case when COALESCE(RTRIM(%1nmLogradouro), '') = '' then 1 else 0 end").arg(a)};
    // The sequence of these names is the sort priority; changing it can change which address
    // becomes the main one.
    for (const char* texto : {"nmLogradouro", "nrNumero", "dsComplemento", "dsBairro", "dsCidade", "dsUF", "dsCEP"})
        partes << QStringLiteral("COALESCE(%1%2, '')").arg(a, QLatin1String(texto));
    // The codes last, a null after any value on every engine.
    partes << QStringLiteral("case when %1cdBairro is null then 1 else 0 end, %1cdBairro").arg(a);
    for (const char* codigo : {"cdCidade", "cdMunicipio"})
        partes << QStringLiteral("COALESCE(%1%2, '')").arg(a, QLatin1String(codigo));
    return partes.join(QStringLiteral(", "));
}

QString TDAOEndereco::sqlTaxaEntrega() {
    return QStringLiteral("select vlTaxa from bairro {NOLOCK} where cdBairro = :cdBairro");
}

std::unique_ptr<TEndereco> TDAOEndereco::GetEnderecoPrincipal(int cdPessoa) {
    auto endereco = std::make_unique<TEndereco>();
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlEnderecoPrincipal());
    q.param(QStringLiteral("cdPessoa"), cdPessoa);
    q.open();
    // The caller gets the object as constructed: neither the -1 defaults nor the fee query apply.
    if (q.eof()) return endereco;

    endereco->setCdPessoa(cdPessoa);
    endereco->setNmLogradouro(q.campo(QStringLiteral("nmLogradouro")).asString());
    endereco->setDsComplemento(q.campo(QStringLiteral("dsComplemento")).asString());
    endereco->setDsCep(q.campo(QStringLiteral("dsCEP")).asString());
    // The name from the Bairro table wins; the text typed in the address is used only when that
    // one is empty.
    QString bairro = q.campo(QStringLiteral("dsBairro")).asString();
    if (bairro.isEmpty()) bairro = q.campo(QStringLiteral("bairroEndereco")).asString();
    endereco->setDsBairro(bairro);
    endereco->setDsCidade(q.campo(QStringLiteral("dsCidade")).asString());
    endereco->setDsUF(q.campo(QStringLiteral("dsUF")).asString());
    endereco->setNrNumero(q.campo(QStringLiteral("nrNumero")).asString());
    endereco->setCdMunicipio(inteiroOuPadrao(q.campo(QStringLiteral("cdMunicipio")), 0));
    // Only a db::ErroBanco while reading cdCidade brings in the municipality. A null or
    // non-numeric cdCidade raises nothing and gives -1.
    try {
        endereco->setCdCidade(inteiroOuPadrao(q.campo(QStringLiteral("cdCidade")), -1));
    } catch (const db::ErroBanco&) {
        endereco->setCdCidade(inteiroOuPadrao(q.campo(QStringLiteral("cdMunicipio")), -1));
    }
    endereco->setCdBairro(inteiroOuPadrao(q.campo(QStringLiteral("cdBairro")), -1));
    // The first query is finished before GetTaxaEntrega opens another on the same connection.
    q.close();

    // A missing neighbourhood arrives here as -1; if no bairro row has that code, the fee is 0.
    endereco->setTaxaEntrega(GetTaxaEntrega(endereco->cdBairro()));
    return endereco;
}

Currency TDAOEndereco::GetTaxaEntrega(int cdBairro) {
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlTaxaEntrega());
    q.param(QStringLiteral("cdBairro"), cdBairro);
    q.open();
    if (q.eof()) return Currency();
    return q.campo(QStringLiteral("vlTaxa")).asCurrency();
}
