#include "core/DAOCliente.h"

#include "core/DataModulo.h"
#include "core/HistoricosCaixa.h"
#include "core/NEGFator.h"
#include "core/PartesLancamento.h"
#include "core/RecebivelCartao.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"

namespace {

// Flags compare as the shop's database does: case and trailing blanks aside.
bool flagIgual(const QString& valor, const char* flag) {
    QString t = valor;
    while (!t.isEmpty() && t.back() == QLatin1Char(' ')) t.chop(1);
    return t.compare(QLatin1String(flag), Qt::CaseInsensitive) == 0;
}

QDate diaDe(const QDateTime& d) { return d.isValid() ? d.date() : QDate(1899, 12, 30); }

// A sale belongs to the period by the business day it is stored under
// (dtEmissao), not by its stamp (dtDataHora): one stored after midnight in a
// shift opened the day before is the day before's, its value and its
// excluded products alike.
QString vendaNoPeriodo(const QString& lancto) {
    return QStringLiteral("(%1.dtEmissao >= :dtInicial and %1.dtEmissao < :dtFinalSeguinte)").arg(lancto);
}

// The cards of the customer's sales of the period that the store wrote as
// receivables of their card companies (from the third card on, the second
// with store credit): their till rows are under the company, so the sum of
// the customer's own rows leaves them out. Only a sale whose own rows do not
// cover its value can have them; each is found by the rule the reprint and
// the cancellation use (core/RecebivelCartao), and one whose rows cannot tell
// which sale it is counts for none.
Currency cartoesDeAdministradoras(db::Conexao& conexao, int cdPessoa, const QDate& inicio,
                                  const QDate& diaSeguinteAoFim) {
    struct Venda {
        QString numero;
        QDate emissao;
    };
    QList<Venda> vendas;
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select L.dsLancamento, L.dtEmissao, ") + lancamento::valorComAcrescimoEDesconto(QStringLiteral("L")) +
             QStringLiteral(" as total, SUM(C.vlValor) as proprias From Lancto L {NOLOCK} "
                            "inner join Caixa C {NOLOCK} on L.dsLancamento = C.dslancamento and L.cdPessoa = C.cdPessoa "
                            "and L.dsstatus = C.dsstatus "
                            "where L.cdPessoa = :cdPessoa and UPPER(RTRIM(L.dsStatus)) = 'F' "
                            "and ((L.dsCancelado is null) or (UPPER(RTRIM(L.dsCancelado)) <> 'S')) "
                            "and ") + caixaDoTipoSql(QStringLiteral("C.dsCaixa"), QStringLiteral(":DA_VENDA")) +
             QStringLiteral(" and ") + caixaCreditoSql(QStringLiteral("C.dsDeb_Cred")) + QStringLiteral(" and ") +
             vendaNoPeriodo(QStringLiteral("L")) + QStringLiteral(" "
                            "group by L.dsLancamento, L.dtEmissao, L.vlValor, L.vlAcrescimo, L.vlDesconto"));
    q.param(QStringLiteral("cdPessoa"), cdPessoa);
    q.param(QStringLiteral("DA_VENDA"), caixaVendaDeProdutos());
    q.param(QStringLiteral("dtInicial"), inicio);
    q.param(QStringLiteral("dtFinalSeguinte"), diaSeguinteAoFim);
    q.open();
    for (; !q.eof(); q.next())
        if (q.campo(QStringLiteral("proprias")).asCurrency() < q.campo(QStringLiteral("total")).asCurrency())
            vendas << Venda{q.campo(QStringLiteral("dsLancamento")).asString(),
                            q.campo(QStringLiteral("dtEmissao")).asDate()};
    q.close();
    Currency soma;
    for (const Venda& v : vendas)
        for (const TChaveRecebivel& r : recebiveisCartaoDaVenda(conexao, v.numero, cdPessoa, v.emissao).daVenda) {
            // One under the customer is among his own rows already.
            if (r.cdPessoa == cdPessoa) continue;
            q.setSQL(QStringLiteral("select SUM(vlValor) as valor from Caixa {NOLOCK} where cdPessoa = :PESSOA "
                                    "and dsLancamento = :N and ") + lancamento::recebivelDeCartao() + QStringLiteral(" and ") +
                     caixaDoTipoSql(QStringLiteral("dsCaixa"), QStringLiteral(":DA_VENDA")) + QStringLiteral(" and ") +
                     caixaCreditoSql(QStringLiteral("dsDeb_Cred")));
            q.param(QStringLiteral("PESSOA"), r.cdPessoa);
            q.param(QStringLiteral("DA_VENDA"), caixaVendaDeProdutos());
            q.param(QStringLiteral("N"), r.dsLancamento);
            q.open();
            soma += q.campo(QStringLiteral("valor")).asCurrency();
            q.close();
        }
    return soma;
}

} // namespace

QString TDAOCliente::sqlCliente(bool somenteAtivo) {
    QString sql = QStringLiteral(
        "SELECT P.nmPessoa, C.vlDescVista desconto, C.dsAtacado atacado, P.existir, C.idFator, C.dsIsento, "
        "C.dtFidelizacao, P.dtCadastro, P.dsAtivo, COALESCE(C.cdTabelaPreco,0) cdTabelaPreco, "
        "case UPPER(RTRIM(P.existir)) when 'F' then PF.dsNaturalidade WHEN 'J' THEN PJ.nmContato END Apelido, "
        "case UPPER(RTRIM(P.existir)) when 'F' then PF.dsCPF WHEN 'J' THEN PJ.CGC END CPF_CNPJ, "
        "PJ.nmRazao, C.dsPreVenda as observacaoPrevenda "
        "FROM Pessoa P {NOLOCK} "
        "LEFT JOIN Cliente C {NOLOCK} ON C.cdPessoa = P.cdPessoa "
        "LEFT JOIN P_fisica PF {NOLOCK} ON P.cdPessoa = PF.cdpessoa "
        "LEFT JOIN P_Juridica PJ {NOLOCK} ON P.cdpessoa = PJ.cdpessoa "
        "WHERE P.cdPessoa = :codigoCliente and UPPER(RTRIM(P.Ser)) = 'C'");
    if (somenteAtivo) sql += QStringLiteral("\nAND UPPER(RTRIM(P.dsAtivo)) = 'S' ");
    return sql;
}

std::unique_ptr<TCliente> TDAOCliente::getCliente(int codigoCliente, bool somenteAtivo) {
    db::Query q(DModulo->Conexao);
    q.setSQL(sqlCliente(somenteAtivo));
    q.param(QStringLiteral("codigoCliente"), codigoCliente);
    q.open();
    if (q.eof()) return nullptr;

    auto cliente = std::make_unique<TCliente>();
    cliente->setCodigo(codigoCliente);
    cliente->setNome(q.campo(QStringLiteral("nmPessoa")).asString());
    cliente->setDescontoPercentual(q.campo(QStringLiteral("desconto")).asFloat());
    cliente->setIsAtacado(flagIgual(q.campo(QStringLiteral("atacado")).asString(), "S"));
    cliente->setApelido(q.campo(QStringLiteral("apelido")).asString());
    cliente->setObservacaoPrevenda(q.campo(QStringLiteral("observacaoPrevenda")).asString());
    cliente->setIsPessoaFisica(flagIgual(q.campo(QStringLiteral("existir")).asString(), "F"));
    cliente->setCPF_CNPJ(q.campo(QStringLiteral("CPF_CNPJ")).asString());
    cliente->setRazaoSocial(q.campo(QStringLiteral("nmRazao")).asString());
    cliente->setDsIsento(q.campo(QStringLiteral("dsIsento")).asString());
    cliente->setCdTabelaPreco(q.campo(QStringLiteral("cdTabelaPreco")).asInteger());
    cliente->setDtCadastro(q.campo(QStringLiteral("dtCadastro")).asDateTime());
    cliente->setAtivo(flagIgual(q.campo(QStringLiteral("dsAtivo")).asString(), "S"));
    const int idFator = q.campo(QStringLiteral("idFator")).asInteger();
    cliente->setDtFidelizacao(q.campo(QStringLiteral("dtFidelizacao")).asDateTime());
    q.close();

    cliente->setFator(TNegFator::getFator(idFator));
    return cliente;
}

// Dates are days: the period runs from the first day at 00:00 up to, not
// including, the day after the last.
QString TDAOCliente::sqlVendasCliente() {
    return QStringLiteral(
        "select sum(C.vlvalor) as valorLiquido from Lancto L {NOLOCK} "
        "inner join Caixa C {NOLOCK} on L.dsLancamento = C.dslancamento and L.cdPessoa = C.cdPessoa "
        "and L.dsstatus = C.dsstatus "
        "where (L.cdPessoa = :cdPessoa and UPPER(RTRIM(L.dsstatus)) IN ('E','F','B') "
        "and ((L.dsCancelado is null) or (UPPER(RTRIM(L.dsCancelado)) <> 'S')) "
        "and UPPER(RTRIM(C.dsExtenso)) <> 'CREDITO' and UPPER(RTRIM(C.dsCaixa)) = 'VENDA DE PRODUTOS') "
        "and ") + vendaNoPeriodo(QStringLiteral("L"));
}

// The lines themselves: each is worth its value at the cent
// (decimal::valorDaLinha), as the sale holds it, and the sum is theirs. A line
// cancelled in the sale was not bought.
QString TDAOCliente::sqlProdutosExcluidosFidelidade() {
    return QStringLiteral(
        "SELECT I.nrQtd, I.vlUnitario FROM Lancto L {NOLOCK} "
        "INNER JOIN IteLcto I {NOLOCK} ON L.dslancamento = I.dslancamento AND L.cdPessoa = I.cdPessoa "
        "AND L.dsstatus = I.dsstatus "
        "INNER JOIN Produto P {NOLOCK} ON I.cdProduto = P.cdProduto "
        "WHERE L.cdPessoa = :cdPessoa AND UPPER(RTRIM(L.dsstatus)) IN ('E','F','B') "
        "AND ") + lancamento::linhaNaoCancelada(QStringLiteral("L")) + QStringLiteral(" AND ") +
           lancamento::linhaNaoCancelada(QStringLiteral("I")) + QStringLiteral(" AND ") +
           vendaNoPeriodo(QStringLiteral("L")) + QStringLiteral(
        " AND COALESCE(P.excluirProdutoFidelidade,0) = 1");
}

Currency TDAOCliente::GetValorLiquidoComprasCliente(const QDateTime& dtInicial, const QDateTime& dtFinal,
                                                    const TCliente& cliente) {
    return GetValorLiquidoComprasCliente(DModulo->Conexao, dtInicial, dtFinal, cliente);
}

Currency TDAOCliente::GetValorLiquidoComprasCliente(db::Conexao& conexao, const QDateTime& dtInicial,
                                                    const QDateTime& dtFinal, const TCliente& cliente) {
    const QDate inicio = diaDe(dtInicial);
    const QDate diaSeguinteAoFim = diaDe(dtFinal).addDays(1);
    db::Query q(conexao);

    q.setSQL(sqlVendasCliente());
    q.param(QStringLiteral("cdPessoa"), cliente.codigo());
    q.param(QStringLiteral("dtInicial"), inicio);
    q.param(QStringLiteral("dtFinalSeguinte"), diaSeguinteAoFim);
    q.open();
    const Currency vendas = q.campo(QStringLiteral("valorLiquido")).asCurrency() +
                            cartoesDeAdministradoras(conexao, cliente.codigo(), inicio, diaSeguinteAoFim);

    // Items of products kept out of the loyalty programme.
    q.setSQL(sqlProdutosExcluidosFidelidade());
    q.param(QStringLiteral("cdPessoa"), cliente.codigo());
    q.param(QStringLiteral("dtInicial"), inicio);
    q.param(QStringLiteral("dtFinalSeguinte"), diaSeguinteAoFim);
    q.open();
    Currency excluidos;
    for (; !q.eof(); q.next())
        excluidos += decimal::valorDaLinha(q.campo(QStringLiteral("nrQtd")).asFloat(),
                                           q.campo(QStringLiteral("vlUnitario")).asCurrency());

    const Currency liquido = vendas - excluidos;
    return liquido < Currency() ? Currency() : liquido;
}
