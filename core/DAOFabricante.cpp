/*
 * Finds a maker by person code and builds it with its tax document and main address. One query
 * checks the supplier registration and picks the document; the address comes from a second one
 * through TDAOEndereco.
 */
#include "core/DAOFabricante.h"

#include "core/ComparacaoCodigos.h"
#include "core/DAOEndereco.h"
#include "core/DataModulo.h"

// Existir "J" takes the CGC from P_Juridica, and every other value, null included, takes the CPF
// from P_Fisica. Because these are subselects, a maker without a detail row is still found, with a
// null document.
QString TDAOFabricante::sqlFabricante() {
    return QStringLiteral(
        "SELECT P.cdPessoa, P.nmPessoa, P.Existir, "
        "CASE UPPER(RTRIM(P.Existir)) WHEN 'J' THEN (SELECT CGC FROM P_Juridica WHERE cdPessoa = P.cdPessoa) "
        "ELSE (SELECT dsCPF FROM P_Fisica WHERE cdPessoa = P.cdPessoa) END AS CNPJ_CPF "
        "FROM Pessoa P {NOLOCK} INNER JOIN Fornecedor F {NOLOCK} ON F.cdPessoa = P.cdPessoa "
        "WHERE P.cdPessoa = :CODIGO AND UPPER(RTRIM(F.dsFlag)) = 'S'");
}

std::unique_ptr<TFabricante> TDAOFabricante::buscarFabricante(int cdPessoa) {
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlFabricante());
    q.param(QStringLiteral("CODIGO"), cdPessoa);
    q.open();
    if (q.eof()) return nullptr;
    auto fabricante = std::make_unique<TFabricante>();
    fabricante->setIsPessoaFisica(mesmoCodigo(q.campo(QStringLiteral("Existir")).asString(), QStringLiteral("F")));
    fabricante->setCPF_CNPJ(q.campo(QStringLiteral("CNPJ_CPF")).asString());
    fabricante->setCodigo(q.campo(QStringLiteral("cdPessoa")).asInteger());
    fabricante->setNome(q.campo(QStringLiteral("nmPessoa")).asString());
    q.close();
    fabricante->setEndereco(TDAOEndereco::GetEnderecoPrincipal(fabricante->codigo()));
    return fabricante;
}
