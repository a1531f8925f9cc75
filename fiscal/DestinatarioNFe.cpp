/*
 * Reads recipients, carriers, coupons and finished customer orders from the database and hands
 * them on as plain structs and lists. A recipient goes through two stages: lerPessoaNFe gathers
 * the person, documents, main address and state check into one PessoaNFe, and motivoDaUFDaPessoa
 * then judges that struct without touching the database. Stored texts are mostly trimmed on
 * reading, and state abbreviations pass through siglaEstado, so padded columns compare cleanly.
 * The order list works in a similar pair: sqlPedidosCliente writes the statement and
 * listarPedidosCliente binds its markers, so both must follow the same filter conditions.
 */
#include "fiscal/DestinatarioNFe.h"

#include "core/ComparacaoCodigos.h"
#include "core/DAOEndereco.h"
#include "core/DAOTelefone.h"
#include "core/LancamentoNaNota.h"
#include "core/PartesLancamento.h"
#include "fiscal/Referenciamento.h"
#include "fiscal/item/FuncoesFiscais.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/db/TextoLike.h"
#include "platform/money/TextoDecimal.h"

#include <QRegularExpression>

namespace {

// Returns the column's text untrimmed; callers trim or normalise it themselves. Column names must
// be plain Latin-1 and match the aliases of the statement that is open.
QString texto(const db::Query& q, const char* nome) { return q.campo(QString::fromLatin1(nome)).asString(); }

} // namespace

// Strips outer blanks and nothing else: " 3550308 " becomes "3550308", while a code with letters
// or too few digits passes through for motivoDaUFDaPessoa to refuse.
QString codigoMunicipioGravado(const QString& gravado) { return gravado.trimmed(); }

// Everything but Pessoa is joined from the left, so a person without address, document or customer
// row is still returned with those fields empty. Several addresses give several rows; the final
// ordering puts the main one first and only that first row is read.
std::optional<PessoaNFe> lerPessoaNFe(db::Conexao& conexao, int codigo) {
    db::Query q(conexao);
    // Of several address and telephone rows (another program may write
    // them), the main ones: those the sale's recipient and the printed
    // copies take, whatever their state holds (the state is checked apart,
    // so no other row stands in for the main one).
    q.setSQL(QStringLiteral(
        "Select P.nmPessoa, P.cdPessoa, P.dsEmail, P.Ser, P.Existir, P.dsAtivo, E.cdPessoa as endereco, "
        "E.dsBairro, E.dsCidade, E.nmLogradouro, E.dsCep, E.dsUf, E.nrNumero, E.cdMunicipio, "
        "(Select {TOP 1} T.nmTelefone From Telefone T {NOLOCK} Where T.cdPessoa = P.cdPessoa Order By ") +
        TDaoTelefone::ordemTelefonePrincipal(QStringLiteral("T")) + QStringLiteral(" {LIMIT 1}) as nmTelefone, "
        "PF.dsCPF, PJ.CGC, PF.dsInscricaoEstadual as IEF, PJ.dsInscricaoEstadual as IEJ, PJ.nmRazao, "
        "C.cdPessoa as cliente, C.dsInscricaoMunicipal, C.dsAtacado, C.dsIsento, C.cdPessoa_1, TC.nmTipo "
        "From Pessoa P "
        "Left Join Endereco E {NOLOCK} on E.cdPessoa = P.cdPessoa "
        "Left Join P_Fisica PF {NOLOCK} on PF.cdPessoa = P.cdPessoa "
        "Left Join P_Juridica PJ {NOLOCK} on PJ.cdPessoa = P.cdPessoa "
        "Left Join Cliente C {NOLOCK} on C.cdPessoa = P.cdPessoa "
        "Left Join TpCliente TC {NOLOCK} on TC.cdCodigo = C.cdCodigo "
        "Where P.cdPessoa = :codigoPessoa Order By ") +
             TDAOEndereco::ordemEnderecoPrincipal(QStringLiteral("E")));
    q.param(QStringLiteral("codigoPessoa"), codigo);
    q.open();
    // With the left joins, an empty result means there is no Pessoa row, not that some detail is
    // absent.
    if (q.eof()) return std::nullopt;
    PessoaNFe p;
    p.codigo = q.campo(QStringLiteral("cdPessoa")).asInteger();
    p.nome = texto(q, "nmPessoa").trimmed();
    p.email = texto(q, "dsEmail").trimmed();
    p.ser = texto(q, "Ser").trimmed().toUpper();
    p.existir = texto(q, "Existir").trimmed().toUpper();
    // Active as every other reader of the flag takes it: 'S' in any case;
    // NULL, blank and any other mark are not active.
    p.ativo = mesmoCodigo(texto(q, "dsAtivo").trimmed(), QStringLiteral("S")) ? QStringLiteral("S")
                                                                              : QStringLiteral("N");
    p.bairro = texto(q, "dsBairro").trimmed();
    p.cidade = texto(q, "dsCidade").trimmed();
    p.logradouro = texto(q, "nmLogradouro").trimmed();
    p.cep = texto(q, "dsCep").trimmed();
    // Judged by the joined key, not by the address texts: an address row whose columns are all
    // blank still counts as an address, and motivoDaUFDaPessoa then reports the lacking state
    // instead of a lacking address.
    p.temEndereco = !q.campo(QStringLiteral("endereco")).isNull();
    p.uf = siglaEstado(texto(q, "dsUf"));
    p.numero = texto(q, "nrNumero").trimmed();
    p.municipio = codigoMunicipioGravado(texto(q, "cdMunicipio"));
    p.telefone = texto(q, "nmTelefone").trimmed();
    // Anything other than "F", a blank included, takes the company's columns for document, state
    // registration and legal name.
    const bool fisica = p.existir == QLatin1String("F");
    p.cnpj = (fisica ? texto(q, "dsCPF") : texto(q, "CGC")).trimmed();
    p.ie = (fisica ? texto(q, "IEF") : texto(q, "IEJ")).trimmed();
    // An individual has no separate legal name, so the person's own name fills the field.
    p.razao = fisica ? p.nome : texto(q, "nmRazao").trimmed();
    // Both conditions are needed: a Cliente row left on a person with another role is ignored, and
    // a customer without that row keeps the empty defaults.
    if (p.ser == QLatin1String("C") && !q.campo(QStringLiteral("cliente")).isNull()) {
        p.inscricaoMunicipal = texto(q, "dsInscricaoMunicipal").trimmed();
        p.atacado = texto(q, "dsAtacado").trimmed();
        p.isento = texto(q, "dsIsento").trimmed();
        // A NULL leaves the optional unset, which keeps "no seller" apart from a stored code 0.
        if (!q.campo(QStringLiteral("cdPessoa_1")).isNull())
            p.codigoVendedor = q.campo(QStringLiteral("cdPessoa_1")).asInteger();
        p.tipoCliente = texto(q, "nmTipo").trimmed().left(40);
    }
    // The row has been copied into p by now, so the same query object can take the next statement.
    q.close();
    // Without a state there is nothing to look up, and ufCadastrada stays false. The stored
    // abbreviation is trimmed and capitalised in the statement so that a padded or lower-case row
    // still matches p.uf.
    if (!p.uf.isEmpty()) {
        q.setSQL(QStringLiteral("Select COUNT(*) as n From Estado {NOLOCK} Where UPPER(RTRIM(dsUF)) = :uf"));
        q.param(QStringLiteral("uf"), p.uf);
        q.open();
        p.ufCadastrada = !q.eof() && q.campo(QStringLiteral("n")).asInteger() > 0;
    }
    return p;
}

// The tests run from the most basic to the most specific and the first failure is the one
// reported, so later tests can rely on the earlier ones. It trusts temEndereco and ufCadastrada as
// lerPessoaNFe filled them; a PessoaNFe built by hand must set both or it is refused.
QString motivoDaUFDaPessoa(const PessoaNFe& p) {
    const QString corrija = QStringLiteral("; corrija o cadastro da pessoa.");
    if (!p.temEndereco) return QStringLiteral("o destinatário não tem endereço cadastrado") + corrija;
    if (p.uf.isEmpty()) return QStringLiteral("o endereço principal do destinatário não tem UF") + corrija;
    if (!p.ufCadastrada)
        return QStringLiteral("a UF %1 do endereço principal do destinatário não está cadastrada").arg(p.uf) + corrija;
    // The note carries the main address's municipality code as stored (an
    // address abroad, "EX", takes 9999999): seven digits, the first two the
    // state's IBGE code, or the authoriser refuses the note after it took
    // its number.
    if (p.uf == QLatin1String("EX")) return {};
    if (p.municipio.isEmpty())
        return QStringLiteral("o endereço principal do destinatário não tem o código do município (IBGE)") + corrija;
    // Static, so the pattern is compiled once and not on every call.
    static const QRegularExpression seteDigitos(QStringLiteral("^[0-9]{7}$"));
    if (!seteDigitos.match(p.municipio).hasMatch())
        return QStringLiteral("o código do município %1 do endereço principal do destinatário não tem 7 dígitos")
                   .arg(p.municipio) +
               corrija;
    // The prefix is compared only when the state yields a positive code; otherwise this test is
    // skipped. For SP the code is 35, so 3550308 passes and 3304557, which begins with 33, is
    // refused.
    const int codigoUF = retornarCodigoIBGEUF(p.uf);
    if (codigoUF > 0 && p.municipio.left(2).toInt() != codigoUF)
        return QStringLiteral("o código do município %1 do endereço principal do destinatário não é de %2")
                   .arg(p.municipio, p.uf) +
               corrija;
    return {};
}

// An empty result stands for a missing person and for a blank role alike; callers cannot tell the
// two apart.
QString papelDaPessoa(db::Conexao& conexao, int codigo) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select Ser From Pessoa {NOLOCK} Where cdPessoa = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), codigo);
    q.open();
    return q.eof() ? QString() : texto(q, "Ser").trimmed().toUpper();
}

// Text that is not a whole number within int range gives 0 before any statement is run.
int retornarVendedorCliente(db::Conexao& conexao, const QString& codigoCliente) {
    bool ok = false;
    const int codigo = codigoCliente.trimmed().toInt(&ok);
    if (!ok) return 0;
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select cdPessoa_1 From Cliente {NOLOCK} Where cdPessoa = :codigoCliente"));
    q.param(QStringLiteral("codigoCliente"), codigo);
    q.open();
    if (q.eof() || q.campo(QStringLiteral("cdPessoa_1")).isNull()) return 0;
    // The column is read as text and parsed, so a stored value that is no number ends as 0 through
    // the reused ok flag.
    const int vendedor = texto(q, "cdPessoa_1").trimmed().toInt(&ok);
    return ok ? vendedor : 0;
}

// The inner join drops people of role "P" without a TRANSPORTADORA row, and inactive carriers are
// filtered out as well.
QStringList listarTransportadoras(db::Conexao& conexao) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select P.cdPessoa, P.nmPessoa From Pessoa P {NOLOCK} "
                            "Inner Join TRANSPORTADORA T {NOLOCK} on T.cdPessoa = P.cdPessoa "
                            "Where UPPER(RTRIM(P.Ser)) = 'P' and UPPER(RTRIM(P.dsAtivo)) = 'S' Order by P.nmPessoa"));
    q.open();
    QStringList l;
    // The code goes last, after " | ", so that carriers with equal names stay distinguishable:
    // name TRANSPORTES with code 57 reads "TRANSPORTES | 57".
    for (; !q.eof(); q.next())
        l << texto(q, "nmPessoa").trimmed() + QStringLiteral(" | ") + QString::number(q.campo(QStringLiteral("cdPessoa")).asInteger());
    return l;
}

// Applies the same role, activity and TRANSPORTADORA conditions as listarTransportadoras, so a
// carrier deactivated after the list was filled gives no result here.
std::optional<DadosTransportadora> lerTransportadora(db::Conexao& conexao, int codigo) {
    db::Query q(conexao);
    // The document rows from the left: a carrier whose P_Fisica or
    // P_Juridica row another program deleted (or never wrote) is still the
    // carrier picked, with its own address and RNTC and no document, never
    // left with the fields of the carrier picked before. Of both rows, the
    // individual's.
    q.setSQL(QStringLiteral(
        "Select F.cdPessoa as fisica, F.dsCPF, F.dsIdentidade, J.cdPessoa as juridica, J.CGC, "
        "J.dsInscricaoEstadual, T.dsRNTC "
        "From Pessoa P {NOLOCK} Inner Join TRANSPORTADORA T {NOLOCK} on T.cdPessoa = P.cdPessoa "
        "Left Join P_Fisica F {NOLOCK} on F.cdPessoa = P.cdPessoa "
        "Left Join P_Juridica J {NOLOCK} on J.cdPessoa = P.cdPessoa "
        "Where P.cdPessoa = :codigo and UPPER(RTRIM(P.Ser)) = 'P' and UPPER(RTRIM(P.dsAtivo)) = 'S'"));
    q.param(QStringLiteral("codigo"), codigo);
    q.open();
    if (q.eof()) return std::nullopt;
    DadosTransportadora d;
    // The row's key decides, not its contents: an individual's row with a blank CPF is still used
    // and the company's document is not tried.
    if (!q.campo(QStringLiteral("fisica")).isNull()) {
        d.documento = texto(q, "dsCPF").trimmed();
        d.registro = texto(q, "dsIdentidade").trimmed();
    } else if (!q.campo(QStringLiteral("juridica")).isNull()) {
        d.documento = texto(q, "CGC").trimmed();
        d.registro = texto(q, "dsInscricaoEstadual").trimmed();
    }
    d.rntc = texto(q, "dsRNTC").trimmed();
    q.close();
    // The carrier's main address, of several rows the one every other
    // reader takes; none leaves the fields empty.
    q.setSQL(QStringLiteral("Select {TOP 1} E.dsUf, E.nmLogradouro, E.dsCidade From Endereco E {NOLOCK} "
                            "Where E.cdPessoa = :codigo Order By ") +
             TDAOEndereco::ordemEnderecoPrincipal(QStringLiteral("E")) + QStringLiteral(" {LIMIT 1}"));
    q.param(QStringLiteral("codigo"), codigo);
    q.open();
    if (!q.eof()) {
        d.uf = siglaEstado(texto(q, "dsUf"));
        d.endereco = texto(q, "nmLogradouro").trimmed();
        d.cidade = texto(q, "dsCidade").trimmed();
    }
    return d;
}

QStringList listarUFsCadastradas(db::Conexao& conexao) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select dsUf From Estado {NOLOCK} Order by dsUf"));
    q.open();
    QStringList l;
    // Duplicates are judged after siglaEstado, so rows that differ in the table but normalise
    // alike give one entry, and rows that normalise to nothing are dropped. The order remains that
    // of the stored column.
    for (; !q.eof(); q.next()) {
        const QString uf = siglaEstado(texto(q, "dsUf"));
        if (!uf.isEmpty() && !l.contains(uf)) l << uf;
    }
    return l;
}

// Looks for an emitted row of model 2D or 65 with this number that also meets the
// lancamento::naNota condition. The number is bound as given, so the caller must pass it already
// trimmed.
bool cupomJaUtilizado(db::Conexao& conexao, const QString& numero) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("SELECT COUNT(*) AS cont FROM Lancto {NOLOCK} WHERE dsLancamento = :CUPOM AND ") +
             lancamento::naNota() + QStringLiteral(" AND ") + codigoSql(QStringLiteral("dsModelo"), {"2D", "65"}) + QStringLiteral(" and ") + statusSql(QStringLiteral("dsStatus"), {"E"}));
    q.param(QStringLiteral("CUPOM"), numero);
    q.open();
    return !q.eof() && q.campo(QStringLiteral("cont")).asInteger() > 0;
}

// Counts the matching rows by walking them, so a caller can tell none, one and several apart.
// Unlike cupomJaUtilizado, it asks for rows that are not cancelled and does not look at naNota.
int cuponsComNumero(db::Conexao& conexao, const QString& numero) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select L.dtEmissao From Lancto L {NOLOCK} Where L.dsLancamento = :CUPOM "
                            "and ") + lancamento::linhaNaoCancelada(QStringLiteral("L")) +
             QStringLiteral(" and ") + statusSql(QStringLiteral("L.dsStatus"), {"E"}) + QStringLiteral(" and ") + codigoSql(QStringLiteral("L.dsModelo"), {"2D", "65"}));
    q.param(QStringLiteral("CUPOM"), numero);
    q.open();
    int n = 0;
    for (; !q.eof(); q.next()) ++n;
    return n;
}

// Produces text only; no value is written into it. A marker added here under some condition needs
// its binding in listarPedidosCliente under the same condition.
QString sqlPedidosCliente(const FiltroPedidosCliente& f) {
    QString sql = QStringLiteral(
        "Select L.dsLancamento as PEDIDO, L.vlValor as Valor From Lancto L {NOLOCK} "
        "Where ") + statusSql(QStringLiteral("L.dsStatus"), {"F"}) + QStringLiteral(" and L.cdPessoa = :CLIENTE and L.dtEmissao >= :DTINICIAL and L.dtEmissao < :DTFINAL "
        "and ") + lancamento::linhaNaoCancelada(QStringLiteral("L")) + QStringLiteral(" and ") +
        lancamento::semNota(QStringLiteral("L")) + QStringLiteral(" ");
    if (!f.prefixo.isEmpty()) sql += QStringLiteral("and L.dsLancamento like :LANCAMENTO {ESCAPE} ");
    // The clause is left out for an empty list because "not in ()" is not valid SQL. Two excluded
    // numbers give ":EXCLUIDO0,:EXCLUIDO1".
    if (!f.excluidos.isEmpty()) {
        QStringList marcas;
        for (int i = 0; i < f.excluidos.size(); ++i) marcas << QStringLiteral(":EXCLUIDO%1").arg(i);
        sql += QStringLiteral("and L.dsLancamento not in (") + marcas.join(QLatin1Char(',')) + QStringLiteral(") ");
    }
    // The number breaks ties between orders with the same date, which keeps the list stable from
    // one run to the next.
    sql += f.porData ? QStringLiteral("Order by L.dtEmissao, L.dsLancamento") : QStringLiteral("Order by L.dsLancamento");
    return sql;
}

QList<PedidoCliente> listarPedidosCliente(db::Conexao& conexao, const FiltroPedidosCliente& f) {
    db::Query q(conexao);
    q.setSQL(sqlPedidosCliente(f));
    q.param(QStringLiteral("CLIENTE"), f.cliente);
    // The end day counts whole: up to the start of the next one. Days, not
    // midnights: a day's midnight may not exist on the computer's clock.
    q.param(QStringLiteral("DTINICIAL"), f.inicio);
    // With fim on 31 March the bound limit is 1 April, exclusive, so an order issued late on the
    // 31st is still listed.
    q.param(QStringLiteral("DTFINAL"), f.fim.addDays(1));
    // The optional parameters repeat the conditions of sqlPedidosCliente, and the index in each
    // EXCLUIDO name must count from 0 as it does there.
    if (!f.prefixo.isEmpty()) q.param(QStringLiteral("LANCAMENTO"), db::likeComecaCom(f.prefixo));
    for (int i = 0; i < f.excluidos.size(); ++i) q.param(QStringLiteral("EXCLUIDO%1").arg(i), f.excluidos.at(i));
    q.open();
    QList<PedidoCliente> l;
    for (; !q.eof(); q.next())
        l.append({texto(q, "PEDIDO").trimmed(), q.campo(QStringLiteral("Valor")).asCurrency()});
    return l;
}

// Items are tied to their order by number, person and status together, since the number alone may
// recur. The item key in the distinct list keeps two lines of the same product apart, while an
// item repeated by the join is shown once; it also has to be selected for the ordering to be
// allowed with distinct.
QList<ItemPedidoCliente> itensPedidoCliente(db::Conexao& conexao, int cliente, const QString& numero) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral(
        "Select distinct I.cdIteLcto, I.cdProduto as Codigo, P.nmProduto as Descricao, I.nrQtd as Quant, "
        "I.vlUnitario as Valor, P.cdProduto as produtoCadastrado From IteLcto I {NOLOCK} "
        "Inner Join Lancto L {NOLOCK} on L.dsLancamento = I.dsLancamento and L.cdPessoa = I.cdPessoa "
        "and L.dsStatus = I.dsStatus "
        // From the left: an item whose product another program deleted is
        // shown, as the note's import lists it (and refuses it by name).
        "Left Join Produto P {NOLOCK} on P.cdProduto = I.cdProduto "
        "Where L.dsLancamento = :LANCAMENTO and ") + statusSql(QStringLiteral("L.dsStatus"), {"F"}) + QStringLiteral(" and L.cdPessoa = :CLIENTE "
        "and ") + lancamento::linhaNaoCancelada(QStringLiteral("L")) + QStringLiteral(" and ") +
             lancamento::linhaNaoCancelada(QStringLiteral("I")) + QStringLiteral(" Order by I.cdIteLcto"));
    q.param(QStringLiteral("LANCAMENTO"), numero);
    q.param(QStringLiteral("CLIENTE"), cliente);
    q.open();
    QList<ItemPedidoCliente> l;
    for (; !q.eof(); q.next()) {
        ItemPedidoCliente i;
        i.codigo = texto(q, "Codigo").trimmed();
        // Tests the product's own key, NULL when the left join found no product, so a registered
        // product with a blank description is not mistaken for a deleted one.
        i.descricao = q.campo(QStringLiteral("produtoCadastrado")).isNull() ? QStringLiteral("(produto não cadastrado)")
                                                                           : texto(q, "Descricao").trimmed();
        // The quantity keeps its fraction and the price stays a Currency until the line total
        // below: 1.234 at 9.99 is 12.32766, which becomes 12.33.
        i.quantidade = q.campo(QStringLiteral("Quant")).asFloat();
        i.valor = q.campo(QStringLiteral("Valor")).asCurrency();
        // The line's value as the sale keeps it: one rounding, to the cent.
        i.total = decimal::valorDaLinha(i.quantidade, i.valor);
        l.append(i);
    }
    return l;
}
