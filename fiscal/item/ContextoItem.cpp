/*
 * Answers the questions about the sale in progress that the item rules share, reads typed amounts,
 * and loads the product row those rules work on. The context holds references to objects owned
 * elsewhere, so its answers follow the recipient, the lists and the options as they change.
 * Product rows come through one field-by-field builder, fed either by column name or by column
 * position; the positional way ties the builder's reading order to the SELECT list below. The
 * amount readers work on the typed digits first and go through floating point as a fallback.
 */
#include "fiscal/item/ContextoItem.h"

#include "core/ComparacaoCodigos.h"
#include "core/Funcoes.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"
#include "fiscal/item/FrmCFOP.h"

#include <optional>

// Defined here and not in the header, because destroying the `formCFOP` pointer needs the complete
// TFormCFOP, which the header only declares.
TDadosVenda::TDadosVenda() = default;
TDadosVenda::~TDadosVenda() = default;

// Copies none of its arguments: settings, sale, options, tables, connection and screen must
// outlive the context. `produto` starts as null, so a row has to be positioned before a rule asks
// for it.
TContextoItem::TContextoItem(const TConfiguracoesPrincipal& config_, const PerfilInstalacao& perfil_,
                             TDadosVenda& venda_, TOpcoesDocumento& opcoes_, TTabelasFiscais& tabelas_,
                             db::Conexao& conexao_, TTelaItem& tela_)
    : config(config_), perfil(perfil_), venda(venda_), opcoes(opcoes_), tabelas(tabelas_), conexao(conexao_),
      tela(tela_) {}

// Gives a reference to the row `produto` points at, not a copy, so it is valid only as long as
// that row is. The exception stops a rule from working on a null row.
const TLinhaProduto& TContextoItem::linhaProduto() const {
    if (!produto) throw Excecao(QStringLiteral("Nenhum produto selecionado."));
    return *produto;
}

bool TContextoItem::simples() const { return config.vTipoEmpresa == QLatin1String("S"); }

QString TContextoItem::ufDestinatario() const { return venda.dest ? venda.dest->_UF : QString(); }

// False without a recipient too, so rules that test for "not intrastate" treat a sale without a
// recipient like one to another state.
bool TContextoItem::intraestadual() const { return venda.dest && venda.dest->_UF == config.vEstado; }

// Tests the beginning of the type, so longer types starting with "PF" count as well; the
// comparison is case-sensitive.
bool TContextoItem::destinatarioPessoaFisica() const {
    return venda.dest && venda.dest->_tipoDestinatario.startsWith(QLatin1String("PF"));
}

bool TContextoItem::isNotaDeVenda() const {
    if (opcoes.isNFC) return true;
    if (!venda.dest) return false;
    // Launch type 4 with nature 0 is a sale; the same type with nature 1 is not. Type 6 is in this
    // list and in aNotaIsServico's, so one note can be both.
    const int t = opcoes.tipoLancamento;
    return (t == 2 || t == 4 || t == 6) && opcoes.natureza == 0;
}

bool TContextoItem::aNotaIsServico() const {
    if (opcoes.isNFC) return false;
    const int t = opcoes.tipoLancamento;
    return t == 3 || t == 5 || t == 6;
}

// The list may be missing or present but empty; both mean that nothing is loaded, and callers may
// take element 0 after a true answer.
bool TContextoItem::temPrevendaCarregada() const {
    return venda.listaDePrevendas && !venda.listaDePrevendas->isEmpty();
}

bool TContextoItem::temLancamentoCarregado() const {
    return temPrevendaCarregada() || (venda.listaDePedidos && !venda.listaDePedidos->isEmpty())
           || (venda.listaDeCupons && !venda.listaDeCupons->isEmpty());
}

// A loaded pre-sale decides the freight alone: even when its fee is zero, an amount typed in the
// freight field is not used.
Currency TContextoItem::freteDaNota() const {
    // The pre-sale's delivery fee at the cent (none when not above zero).
    if (temPrevendaCarregada()) return venda.listaDePrevendas->Items(0)->entrega();
    return despesaDoCampo(opcoes.EdtVlFrete);
}

double numeroDoCampo(const QString& texto) {
    bool ok = false;
    const double v = textoParaFloat(texto, &ok);
    return ok ? v : 0;
}

Currency moedaDoCampo(const QString& texto) {
    // The exact reading comes first, because a double cannot hold most decimal fractions and a
    // typed amount could shift in its last place.
    if (const std::optional<QString> t = decimal::semMarcasBrasileiras(texto.trimmed()))
        if (const std::optional<Currency> c = Currency::deTexto(*t)) return *c;
    // Reached when the text is no plain decimal or its digits do not fit; what the number reader
    // cannot read, or what is too large, ends as zero.
    return Currency::deExtendedSeCouber(numeroDoCampo(texto)).value_or(Currency());
}

Currency despesaDoCampo(const QString& texto) {
    // Rounds once, straight from the typed digits. "1,00499" gives 1,00; cutting it to four
    // decimals first would make 1,0050 and then 1,01. A binary 2.675 lies slightly below its
    // decimal value, so "2,675" could also lose its cent that way.
    const Currency valor = [&] {
        if (const std::optional<QString> t = decimal::semMarcasBrasileiras(texto.trimmed()))
            if (const std::optional<QString> centavos = decimal::arredondarTexto(*t, 2))
                if (const std::optional<Currency> c = Currency::deTexto(*centavos)) return *c;
        // Fallback for text the exact path refuses; the amount is read first and then rounded to
        // the cent.
        return moedaDoCampo(texto).arredondada(2);
    }();
    // Below zero is no expense (leaving the field turns it into 0,00).
    return valor > Currency() ? valor : Currency();
}

// --- the product row -----------------------------------------------------------------

namespace {

// The row's fields in the order of sqlLinhaProduto's columns; `ler(indice,
// nome)` gives the field (null when the result has no such column).
template <class Ler>
TLinhaProduto montarLinhaProduto(Ler&& ler) {
    // Advances by one with each field read, so the statements below must keep the order of the
    // SELECT list: cdProduto is 0, nmProduto 1, cdANP 9. A field added, removed or moved on one
    // side only would shift the positional reading of those after it.
    int indice = 0;
    auto campo = [&](const char* nome) { return ler(indice++, nome); };
    auto texto = [&](const char* nome) {
        const std::optional<db::Campo> c = campo(nome);
        return c ? c->asString() : QString();
    };
    auto numero = [&](const char* nome) {
        const std::optional<db::Campo> c = campo(nome);
        return c ? c->asFloat() : 0.0;
    };
    auto moeda = [&](const char* nome) {
        const std::optional<db::Campo> c = campo(nome);
        return c ? c->asCurrency() : Currency();
    };
    auto inteiro = [&](const char* nome) {
        const std::optional<db::Campo> c = campo(nome);
        return c ? c->asInteger() : 0;
    };
    TLinhaProduto p;
    p.cdProduto = inteiro("cdProduto");
    p.nmProduto = texto("nmProduto");
    p.dsprodutonota = texto("dsprodutonota");
    p.dsUnidade = texto("dsUnidade");
    p.cdFabricante = texto("cdFabricante");
    // Only "S", in either case and with spaces around it, turns the flag on; empty or other text
    // is false.
    p.dsICMSCombatePobreza = texto("dsICMSCombatePobreza").trimmed().toUpper() == QLatin1String("S");
    p.cdGrupo = inteiro("cdGrupo");
    p.nmGrupo = texto("nmGrupo");
    p.cdControleFCI = texto("cdControleFCI");
    p.cdANP = texto("cdANP");
    p.precoCompra = moeda("precoCompra");
    p.pesoBruto = numero("pesoBruto");
    p.pesoLiquido = numero("pesoLiquido");
    p.nrCustofinal_v = moeda("nrCustofinal_v");
    p.nrCustoAquisicao = moeda("nrCustoAquisicao");
    p.dsespecificacao = texto("dsespecificacao");
    p.NCM = texto("NCM");
    p.codigoNCM = inteiro("codigoNCM");
    // As the shop's database compares flags: another program's 's' is a service.
    p.dsflag = codigoParaComparar(texto("dsflag").trimmed());
    p.memoadic = texto("memoadic");
    p.MEMONCM = texto("MEMONCM");
    p.dsReferencia = texto("dsReferencia");
    p.cdCodigoDic = texto("cdCodigoDic");
    p.cdSimpro = texto("cdSimpro");
    // The trim matters because the CST rules go by length: "060 " would count as a four-character
    // code and make codigoCst throw.
    p.cstICMS = texto("cstICMS").trimmed();
    p.FlagMVAST = codigoParaComparar(texto("FlagMVAST").trimmed());
    p.aliquotaICMS_ISSQN = numero("aliquotaICMS_ISSQN");
    p.reducaoICMS = numero("reducaoICMS");
    p.DistRed = numero("DistRed");
    p.MVAST = numero("MVAST");
    p.MVASTRET = numero("MVASTRET");
    p.cstPIS = texto("cstPIS").trimmed();
    p.aliquotaPis = numero("aliquotaPis");
    p.aliquotaCofins = numero("aliquotaCofins");
    p.AliqCredSN = numero("AliqCredSN");
    p.nrIPI = numero("nrIPI");
    if (const std::optional<db::Campo> c = campo("IcmsDeCompra")) p.IcmsDeCompra = c->asCurrency();
    p.dsStIPI = texto("dsStIPI").trimmed();
    p.cdIPI = texto("cdIPI").trimmed();
    // A result without this column leaves the struct's default of 4 in place, where `inteiro`
    // would store 0.
    if (const std::optional<db::Campo> c = campo("ModalidadeDeterminacaoST")) p.ModalidadeDeterminacaoST = c->asInteger();
    p.dsCFOPD = texto("dsCFOPD").trimmed();
    p.dsCFOPF = texto("dsCFOPF").trimmed();
    p.Fabricacao = texto("Fabricacao").trimmed();
    p.vlPreco = moeda("vlPreco");
    p.vlAtacado = moeda("vlAtacado");
    p.nrQtdAtacarejo = numero("nrQtdAtacarejo");
    p.tipoComposicao = texto("tipoComposicao").trimmed();
    p.nrQtdReal = numero("nrQtdReal");
    // These last fields stay without a value when the result lacks the column, so a reader can
    // tell "not read" from "read and empty".
    if (const std::optional<db::Campo> c = campo("dsPromocao")) p.dsPromocao = c->asString();
    if (const std::optional<db::Campo> c = campo("unidadeNaoFraciona")) p.unidadeNaoFraciona = c->asBoolean();
    if (const std::optional<db::Campo> c = campo("cestNCM")) p.cestNCM = c->asString();
    return p;
}

} // namespace

// Reads by name, so the column order is free and missing columns fall back to defaults; the
// position is ignored.
TLinhaProduto lerLinhaProduto(const db::Query& q) {
    return montarLinhaProduto([&q](int, const char* nome) -> std::optional<db::Campo> {
        const QString n = QString::fromLatin1(nome);
        if (!q.temCampo(n)) return std::nullopt;
        return q.campo(n);
    });
}

// Does not check that a column exists, so the query must begin with the columns of
// sqlColunasLinhaProduto in their order; extra columns have to come after them.
TLinhaProduto lerLinhaProdutoPorIndice(const db::Query& q) {
    return montarLinhaProduto([&q](int indice, const char*) -> std::optional<db::Campo> { return q.campo(indice); });
}

// Both halves end in a space, so a WHERE can be appended directly.
QString sqlLinhaProduto() { return sqlColunasLinhaProduto() + sqlTabelasLinhaProduto(); }

// Retail and wholesale promotion prices are decided separately: a promotion with vlPreco 8 and
// vlAtacado 0 sells retail at 8 and keeps the product's own wholesale price.
QString sqlColunasLinhaProduto() {
    // The columns of the product look-up, under its names. A service's "NCM"
    // is its service-list item. A product on promotion (its ItePromocao row
    // "S", in any case, with a price) sells at the promotion's price, the price the
    // product search shows for it; its flag comes with the row, and so do
    // the unit's fraction flag and the NCM's CEST, so that item entry needs
    // no second statement.
    return QStringLiteral(
        "SELECT P.cdProduto, P.nmProduto, P.dsProdutoNota AS dsprodutonota, P.dsUnidade, P.cdFabricante, "
        "P.dsICMSCombatePobreza, P.cdGrupo, G.nmGrupo, P.cdControleFCI, P.cdANP, P.vlCompra AS precoCompra, "
        "P.nrPesoBruto AS pesoBruto, P.nrPeso AS pesoLiquido, P.nrCustoFinal_v AS nrCustofinal_v, "
        "P.nrCustoAquisicao, P.dsEspecificacao AS dsespecificacao, "
        "CASE WHEN UPPER(RTRIM(A.dsFlag)) = 'S' THEN S.cdClassificacao ELSE C.cdClassificacao END AS NCM, "
        "P.cdClassificacaoFiscal AS codigoNCM, A.dsFlag AS dsflag, P.MemoAdic AS memoadic, C.MemoAdic AS MEMONCM, "
        "P.dsReferencia, P.cdCodigoDic, P.cdSimpro, P.dsSituacaoTributaria AS cstICMS, P.FlagMVAST, "
        "A.vlValor AS aliquotaICMS_ISSQN, A.nrReducao AS reducaoICMS, P.DISTRED AS DistRed, P.MVAST, P.MVASTRET, "
        "C.CSTPIS AS cstPIS, C.nrPIS AS aliquotaPis, C.nrCOFINS AS aliquotaCofins, P.AliqCredSN, P.nrIPI, "
        "P.nrIcms AS IcmsDeCompra, P.dsStIPI, P.cdIPI, P.ModalidadeDeterminacaoST, P.dsCFOPD, P.dsCFOPF, "
        "P.Fabricacao, "
        "CASE WHEN UPPER(RTRIM(I.dsPromocao)) = 'S' AND I.vlPreco > 0 THEN I.vlPreco ELSE P.vlPreco END AS vlPreco, "
        "CASE WHEN UPPER(RTRIM(I.dsPromocao)) = 'S' AND I.vlAtacado > 0 THEN I.vlAtacado ELSE P.vlAtacado END AS vlAtacado, "
        "P.nrQtdAtacarejo, P.tipoComposicao, P.nrQtdReal, I.dsPromocao AS dsPromocao, "
        "U.fracionado AS unidadeNaoFraciona, T.CEST AS cestNCM ");
}

// The joins are LEFT joins so that a product without a promotion, group, NCM or rate row is still
// found. A second match in a joined table would repeat the product's row.
QString sqlTabelasLinhaProduto() {
    return QStringLiteral(
        "FROM Produto P {NOLOCK} "
        "LEFT JOIN ItePromocao I {NOLOCK} ON I.cdProduto = P.cdProduto "
        "LEFT JOIN Unidade U {NOLOCK} ON U.dsUnidade = P.dsUnidade "
        // The rate code as the product read joins it (TDAOProduto::sqlAliquotaEPromocao):
        // another program's "t18" or "T18  " is the rate "T18", not a line
        // without flag and rate (read as a service, 0 %, no stock moved).
        "LEFT JOIN Aliquotas A {NOLOCK} ON UPPER(RTRIM(A.dsCodTributacao)) = UPPER(RTRIM(P.dsCodTributacao)) "
        "LEFT JOIN ClFiscal C {NOLOCK} ON C.cdCodigo = P.cdClassificacaoFiscal "
        "LEFT JOIN TB_CEST T {NOLOCK} ON T.IdCEST = C.IdCEST "
        "LEFT JOIN ClServico S {NOLOCK} ON S.cdAtividade = P.cdClassificacaoFiscal "
        "LEFT JOIN Grupo G {NOLOCK} ON G.cdGrupo = P.cdGrupo ");
}

// Takes the first row, and writes `linha` only when there is one; on false it keeps its earlier
// content.
bool lerLinhaProduto(db::Conexao& conexao, int cdProduto, TLinhaProduto& linha) {
    db::Query q(conexao);
    q.setSQL(sqlLinhaProduto() + QStringLiteral("WHERE P.cdProduto = :CDPRODUTO"));
    q.param(QStringLiteral("CDPRODUTO"), cdProduto);
    q.open();
    if (q.eof()) return false;
    linha = lerLinhaProdutoPorIndice(q);
    return true;
}
