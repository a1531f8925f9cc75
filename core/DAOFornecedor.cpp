/*
 * Loads a supplier by person code, with its discount limits, payment and freight data, personal or
 * company details and main address. A single joined query fills everything but the address, which
 * TDAOEndereco reads afterwards. An unknown code ends in a dedicated exception instead of a null
 * result, so callers can tell it from a database failure by its type.
 */
#include "core/DAOFornecedor.h"

#include "core/ComparacaoCodigos.h"
#include "core/DAOEndereco.h"
#include "core/DataModulo.h"

FornecedorNaoEncontrado::FornecedorNaoEncontrado() : Excecao(QStringLiteral("Fornecedor não encontrado!")) {}

// The left joins keep a supplier that lacks a company or individual row. PJ.CGC and PF.dsCPF are
// returned side by side whatever Existir says, while CPF_CNPJ and DSINSCRICAOESTADUAL follow it:
// "J" reads P_Juridica, anything else P_Fisica.
QString TDAOFornecedor::sqlFornecedor() {
    return QStringLiteral(
        "SELECT P.CDPESSOA, P.NMPESSOA, F.DESCONTOMAXPFISICA, F.DESCONTOMAXPJURIDICA, F.DSFORMAPAGAMENTO, "
        "F.TIPOFRETEFORNECEDOR, F.DSFLAG, P.EXISTIR, PJ.CGC, PJ.NMRAZAO, PF.dsCPF, "
        "CASE UPPER(RTRIM(P.Existir)) WHEN 'J' THEN (SELECT DSINSCRICAOESTADUAL FROM P_Juridica WHERE cdPessoa = P.cdPessoa) "
        "ELSE (SELECT DSINSCRICAOESTADUAL FROM P_Fisica WHERE cdPessoa = P.cdPessoa) END AS DSINSCRICAOESTADUAL, "
        "CASE UPPER(RTRIM(P.Existir)) WHEN 'J' THEN (SELECT CGC FROM P_Juridica WHERE cdPessoa = P.cdPessoa) "
        "ELSE (SELECT dsCPF FROM P_Fisica WHERE cdPessoa = P.cdPessoa) END AS CPF_CNPJ "
        "FROM PESSOA P {NOLOCK} INNER JOIN FORNECEDOR F ON P.CDPESSOA = F.CDPESSOA "
        "LEFT JOIN P_JURIDICA PJ ON PJ.CDPESSOA = P.CDPESSOA LEFT JOIN P_FISICA PF ON PF.CDPESSOA = P.CDPESSOA "
        "WHERE UPPER(RTRIM(P.SER)) = 'F' AND P.CDPESSOA = :cdPessoa");
}

std::unique_ptr<TFornecedor> TDAOFornecedor::getFornecedorPorCodigo(int codigoFornecedor) {
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlFornecedor());
    q.param(QStringLiteral("cdPessoa"), codigoFornecedor);
    q.open();
    // Thrown before any object is built, so a returned supplier is never null or half filled.
    if (q.eof()) throw FornecedorNaoEncontrado();
    auto fornecedor = std::make_unique<TFornecedor>();
    fornecedor->setCodigo(q.campo(QStringLiteral("cdPessoa")).asInteger());
    fornecedor->setNome(q.campo(QStringLiteral("nmPessoa")).asString());
    fornecedor->setFormaPagamento(q.campo(QStringLiteral("dsFormaPagamento")).asString());
    fornecedor->setTipoFreteFornecedor(q.campo(QStringLiteral("TipoFreteFornecedor")).asString());
    fornecedor->setDescontoMaximoPessoaFisica(q.campo(QStringLiteral("DescontoMaxPFisica")).asCurrency());
    fornecedor->setDescontoMaximoPessoaJuridica(q.campo(QStringLiteral("DescontoMaxPJuridica")).asCurrency());
    fornecedor->setDsFlag(q.campo(QStringLiteral("dsFlag")).asString());
    fornecedor->setIsPessoaFisica(mesmoCodigo(q.campo(QStringLiteral("Existir")).asString(), QStringLiteral("F")));
    fornecedor->setCPF_CNPJ(q.campo(QStringLiteral("CPF_CNPJ")).asString());
    // The details are written into the object the supplier already holds; nothing is handed over
    // or deleted here.
    TPessoaFisicaJuridica* detalhes = fornecedor->pessoaFisicaJuridica();
    detalhes->setDsCPF(q.campo(QStringLiteral("dsCPF")).asString());
    detalhes->setCGC(q.campo(QStringLiteral("CGC")).asString());
    detalhes->setNmRazao(q.campo(QStringLiteral("NMRAZAO")).asString());
    detalhes->setDsInscricaoEstadual(q.campo(QStringLiteral("DSINSCRICAOESTADUAL")).asString());
    // Closed first, because the address look-up runs its own queries on the same connection.
    q.close();
    fornecedor->setEndereco(TDAOEndereco::GetEnderecoPrincipal(fornecedor->codigo()));
    return fornecedor;
}
