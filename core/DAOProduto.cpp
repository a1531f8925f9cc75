/*
 * Builds a full product object from one database row plus the records that row refers to, and
 * works out how many kits of a composite product the stock allows. BuscarProduto reuses a single
 * query object for the product, then its unit's fraction flag, then its formula, so each result is
 * closed before the next statement is set. The codes needed later are copied out of the product
 * row before it is closed. The kit count is a separate path: the database answers it on SQL
 * Server, and elsewhere the component rows go through the integer arithmetic at the end.
 */
#include "core/DAOProduto.h"

#include "core/ComparacaoCodigos.h"
#include "core/DAOFornecedor.h"
#include "core/DataModulo.h"
#include "core/NEGAliquota.h"
#include "core/NEGFabricante.h"
#include "core/NEGFornecedor.h"
#include "core/NEGGrupo.h"
#include "core/NEGNcm.h"
#include "core/NEGSubGrupo.h"
#include "platform/money/Currency.h"
#include "core/NEGUnidade.h"

#include <algorithm>
#include <cmath>
#include <optional>

// Produto and ItePromocao both have vlPreco and vlAtacado, so the promotion's columns are renamed
// PrecoPromocao and AtacadoPromocao to keep them apart when read by name. IcmVenda is the rate
// after its reduction: a vlValor of 18 with an nrReducao of 10 gives 18 - 180/100 = 16,2. The
// blanks that end each piece matter, because the pieces are joined into one statement.
QString TDAOProduto::sqlProduto() {
    return QStringLiteral(
        "SELECT P.nrQtdReal, P.nrQtdContab, P.dsAtivo, P.dsTIPO_ITEM, P.tipoComposicao, I.dsPromocao, "
        "I.dsPromocaoAtacado, P.vlPreco, P.vlPrecoNovo, P.vlAtacado, P.vlAtacadoNovo, P.nrCustoFinal_a_antes, "
        "P.nmProduto, P.dsProdutoNota, P.dsReferencia, P.nrMarkup_A, P.nrCustoFinal_V_Antes, P.nrMarkup_V, "
        "P.vlCompra, P.nrCustoFinal_a, P.nrCustoFinal_v, P.vlCustoAvulso, P.cdCodigoDic, P.dsEspecificacao, "
        "P.margTeorica, P.cdSubGrupo, P.cEAN, P.cdGrupo, P.nrCustoAquisicao, P.NrCustoFixo, P.nrIcms, "
        "P.nrMarkup_A_Antes, P.nrQtdAtacarejo, P.NrOutrosImpostos, P.cdClassificacaoFiscal, "
        "P.dsSituacaoTributaria, P.cdIPI, P.nrMargem_V_Antes, P.nrMargem_A_Antes, P.vlCompra_Antes, "
        "P.nrMarkup_V_Antes, P.nrMargem, P.nrMargemAtacado, P.dsCodTributacao, P.FlagMVAST, P.MVASTRET, P.MVAST, "
        "A.vlValor - ((A.vlValor * A.nrReducao) / 100) as IcmVenda, P.nrRedIcmsCompra, P.dtCadastro, P.nrIPI, "
        "P.dtCompra, P.nrIcmsSub, P.dsCFOPD, P.dsCFOPF, P.dsCFOPEntD, P.dsCFOPEntF, P.nrFrete, P.nrQtdMinima, "
        "P.nrQtdMaxima, P.nrPeso, P.nrPesoBruto, P.dsEmbalagem, P.vlCustoMedio, P.DISTRED, P.cdPessoa_1, "
        "P.cdPessoa, I.vlPreco as PrecoPromocao, I.vlAtacado as AtacadoPromocao, P.dsOcultarLote, P.dsUnidade, "
        "I.dtInicio, I.dtInicioAtacado, I.dtFim, I.dtFimAtacado, P.cdFabricante, P.dsPrateleira, "
        "P.impressoraComanda, P.codPedidoOnLine, P.nrDiasValidade, P.PesoVariado, P.dsCaminho "
        "FROM produto P {NOLOCK} ") +
           sqlAliquotaEPromocao() + QStringLiteral("WHERE P.cdProduto = :cdproduto");
}

// The text relies on the surrounding statement naming Produto as P, and ends in a blank so that a
// WHERE can follow directly. It adds no limit on rows: BuscarProduto reads only the first one it
// gets.
QString TDAOProduto::sqlAliquotaEPromocao() {
    // The rate is required: without it the product has no tax to be sold
    // with. The promotion row is not: item entry sells a product another
    // program registered without one at its own price, so the product read
    // and the search take it as a product with no promotion.
    return QStringLiteral(
        "INNER JOIN Aliquotas A {NOLOCK} ON UPPER(RTRIM(A.dsCodTributacao)) = UPPER(RTRIM(P.dsCodTributacao)) "
        "LEFT JOIN ItePromocao I {NOLOCK} ON I.cdProduto = P.cdProduto ");
}

// Only the column is upper-cased and trimmed here, so the caller must pass UNIDADE already
// normalised, as BuscarProduto does with codigoParaComparar.
QString TDAOProduto::sqlFracionado() {
    return QStringLiteral("Select fracionado From unidade U {NOLOCK} where UPPER(RTRIM(U.dsUnidade)) = :UNIDADE");
}

// The inner join leaves out a component whose code has no Produto row. There is no ORDER BY, so
// the order of the ingredients is up to the database.
QString TDAOProduto::sqlFormula() {
    return QStringLiteral("Select F.cdProdFormula, F.nrQtd, P.nmProduto, P.dsReferencia From Formula F {NOLOCK} "
                          "INNER JOIN Produto P {NOLOCK} on P.cdProduto = F.cdProdFormula "
                          "where F.cdProduto = :cdProduto");
}

// The alias estoquePossivel is the name getEstoquePossivelProdutoComposto reads the answer by.
QString TDAOProduto::sqlEstoqueComposto() {
    return QStringLiteral("SELECT dbo.getEstoqueProdutoComposto(:codigoProduto, :comReservas) estoquePossivel");
}

// Gives one row per component: its quantity in one kit and its stock. A component without a
// Produto row yields no row and so does not limit the count.
QString TDAOProduto::sqlComponentesComposto() {
    return QStringLiteral("SELECT F.nrQtd, P.nrQtdReal FROM Formula F {NOLOCK} "
                          "INNER JOIN Produto P {NOLOCK} ON P.cdProduto = F.cdProdFormula "
                          "WHERE F.cdProduto = :codigoProduto");
}

// The order of work is: read the row, copy its columns, keep the reference codes, close the query,
// load the referenced records, then reuse the query for the unit flag and the formula. A new
// column must be added to sqlProduto and read before the close.
std::unique_ptr<TDOMProduto> TDAOProduto::BuscarProduto(int cdProduto, bool buscarNaNuvem,
                                                        const PerfilInstalacao& perfil) {
    db::Conexao& conexao = buscarNaNuvem ? DModulo->ConexaoWEB : DModulo->Conexao;
    // Only the web connection is opened on demand; the local one is used in the state it is found.
    if (buscarNaNuvem && !conexao.conectada()) conexao.abrir();

    db::Query q(conexao);
    q.setSQL(sqlProduto());
    q.param(QStringLiteral("cdproduto"), cdProduto);
    q.open();
    if (q.eof()) return nullptr;

    // These helpers hold the query by reference and read whatever row it is on, so they serve only
    // until the close below. What is needed after that has to be in a local variable first.
    auto texto = [&q](const char* nome) { return q.campo(QString::fromLatin1(nome)).asString(); };
    auto real = [&q](const char* nome) { return q.campo(QString::fromLatin1(nome)).asFloat(); };
    auto inteiro = [&q](const char* nome) { return q.campo(QString::fromLatin1(nome)).asInteger(); };
    auto moeda = [&q](const char* nome) { return q.campo(QString::fromLatin1(nome)).asCurrency(); };
    auto dataHora = [&q](const char* nome) { return q.campo(QString::fromLatin1(nome)).asDateTime(); };

    auto p = TDOMProduto::novo();
    p->setCdProduto(cdProduto);
    p->setDescricao(texto("nmProduto"));
    p->setDescricaoNota(texto("dsProdutoNota"));
    p->setNrQtdReal(real("nrQtdReal"));
    p->setNrQtdContab(real("nrQtdContab"));
    p->setDsAtivo(mesmoCodigo(texto("dsAtivo"), QStringLiteral("S")));
    p->setVlPreco(moeda("vlPreco"));
    p->setVlPrecoNovo(moeda("vlPrecoNovo"));
    p->setDsCaminho(texto("dsCaminho"));
    // Only the regular and the new wholesale price follow the retail ones. The promotional
    // wholesale price further down still comes from its own column.
    if (perfil.atacadoIgualVarejo) {
        p->setVlAtacado(moeda("vlPreco"));
        p->setVlAtacadoNovo(moeda("vlPrecoNovo"));
    } else {
        p->setVlAtacado(moeda("vlAtacado"));
        p->setVlAtacadoNovo(moeda("vlAtacadoNovo"));
    }
    // Despite its name, column cdFabricante fills the bar code. The manufacturer is looked up
    // further down by cdPessoa_1.
    p->setCodigoBarras(texto("cdFabricante"));
    p->setCEAN(texto("cEAN"));
    p->setTipoComposicao(static_cast<TTipoComposicaoProduto>(inteiro("tipoComposicao")));
    p->setReferenciaFabrica(texto("dsReferencia"));
    p->setReferenciaInterna(texto("cdCodigoDic"));
    p->setEspecificacao(texto("dsEspecificacao"));
    p->setValorMarkupA(real("nrMarkup_A"));
    p->setPrateleira(texto("dsPrateleira"));
    p->setValorMarkupV(real("nrMarkup_V"));
    p->setValorCompra(moeda("vlCompra"));
    p->setNrCustoFinal_a(moeda("nrCustoFinal_a"));
    p->setNrCustoFinal_v(moeda("nrCustoFinal_v"));
    p->setNrCustoFinal_A_Antes(moeda("nrCustoFinal_a_antes"));
    p->setNrCustoFinal_V_Antes(moeda("nrCustoFinal_V_Antes"));
    p->setMargTeorica(real("margTeorica"));
    p->setDsTIPO_ITEM(texto("dsTIPO_ITEM"));
    // Same column as setValorCompra above: the product carries the purchase price in two
    // properties, and both must be filled.
    p->setVlCompra(moeda("vlCompra"));
    p->setNrCustoAquisicao(moeda("nrCustoAquisicao"));
    p->setNrCustoFixo(real("NrCustoFixo"));
    p->setNrIcms(real("nrIcms"));
    p->setNrIcmsVenda(real("IcmVenda"));
    // The names cross here: this property takes the dsCodTributacao column, the key of the
    // Aliquotas join, while the dsSituacaoTributaria column goes to setCst.
    p->setDsSituacaoTributaria(texto("dsCodTributacao"));
    p->setNrOutrosImpostos(real("NrOutrosImpostos"));
    p->setCst(texto("dsSituacaoTributaria"));
    p->setNrMargem(moeda("nrMargem"));
    p->setNrMargemAtacado(moeda("nrMargemAtacado"));
    p->setFlagMVAST(texto("FlagMVAST"));
    p->setMVASTRET(real("MVASTRET"));
    p->setMVAST(real("MVAST"));
    p->setNrRedIcmsCompra(real("nrRedIcmsCompra"));
    p->setDtCompra(dataHora("dtCompra"));
    p->setDtCadastro(dataHora("dtCadastro"));
    p->setNrIPI(real("nrIPI"));
    p->setNrIcmsSub(real("nrIcmsSub"));
    p->setDsCFOPD(texto("dsCFOPD"));
    p->setDsCFOPF(texto("dsCFOPF"));
    p->setDsCFOPEntD(texto("dsCFOPEntD"));
    p->setDsCFOPEntF(texto("dsCFOPEntF"));
    p->setNrFrete(real("nrFrete"));
    p->setNrQtdMinima(real("nrQtdMinima"));
    p->setNrQtdMaxima(real("nrQtdMaxima"));
    p->setNrPeso(real("nrPeso"));
    p->setNrPesoBruto(real("nrPesoBruto"));
    p->setDsEmbalagem(texto("dsEmbalagem"));
    p->setVlCustoMedio(moeda("vlCustoMedio"));
    p->setCdClassificacaoFiscal(inteiro("cdClassificacaoFiscal"));
    p->setDISTRED(real("DISTRED"));
    p->setVlCustoAvulso(moeda("vlCustoAvulso"));
    p->setNrMargem_V_Antes(real("nrMargem_V_Antes"));
    p->setNrMargem_A_Antes(real("nrMargem_A_Antes"));
    p->setVlCompra_Antes(moeda("vlCompra_Antes"));
    p->setNrMarkup_V_Antes(real("nrMarkup_V_Antes"));
    p->setNrMarkup_A_Antes(real("nrMarkup_A_Antes"));
    p->setDsPromocao(texto("dsPromocao"));
    p->setDsPromocaoAtacado(texto("dsPromocaoAtacado"));
    bool ok = false;
    // The column is read as text and must be a whole number once trimmed: " 30 " gives 30, while
    // an empty text or "30 dias" gives 0.
    const int diasValidade = texto("nrDiasValidade").trimmed().toInt(&ok);
    p->setNrDiasValidade(ok ? diasValidade : 0);
    p->setPrecoPromocao(moeda("PrecoPromocao"));
    p->setAtacadoPromocao(moeda("AtacadoPromocao"));
    p->setDsOcultarLote(texto("dsOcultarLote"));
    p->setDtInicioPromocao(dataHora("dtInicio"));
    p->setDtInicioPromocaoAtacado(dataHora("dtInicioAtacado"));
    p->setDtFimPromocao(dataHora("dtFim"));
    p->setDtFimPromocaoAtacado(dataHora("dtFimAtacado"));
    p->setImpressoraComanda(texto("impressoraComanda"));
    p->setCodPedidoOnline(inteiro("codPedidoOnLine"));
    p->setNrQtdAtacarejo(real("nrQtdAtacarejo"));
    p->setPesoVariado(q.campo(QStringLiteral("PesoVariado")).asBoolean());

    // The codes of the records the product refers to; the row is left before
    // they are read, each on a query of its own.
    const QString dsUnidade = texto("dsUnidade");
    const int cdClassificacaoFiscal = inteiro("cdClassificacaoFiscal");
    const int cdGrupo = inteiro("cdGrupo");
    const int cdSubGrupo = inteiro("cdSubGrupo");
    const int cdFabricante = inteiro("cdPessoa_1");
    const int cdFornecedor = inteiro("cdPessoa");
    const QString dsCodTributacao = texto("dsCodTributacao");
    const QString cdIPI = texto("cdIPI");
    q.close();

    p->setUnidade(TNEGUnidade::getUnidade(dsUnidade));
    p->setNcm(TNegNcm::GetNCM(cdClassificacaoFiscal));
    p->setGrupo(TNEGGrupo::getGrupo(cdGrupo));
    p->setSubgrupo(TNEGSubGrupo::buscarSubGrupo(cdSubGrupo));
    p->setFabricante(TNEGFabricante::buscarFabricante(cdFabricante));
    // Only the missing supplier is absorbed. Any other exception leaves the method, and the
    // half-filled product is released with it.
    try {
        p->setFornecedor(TNEGFornecedor::getFornecedorPorCodigo(cdFornecedor));
    } catch (const FornecedorNaoEncontrado&) {
        // A product whose supplier is not registered keeps no supplier.
    }
    p->setAliquota(TNEGAliquota::buscarAliquota(dsCodTributacao));
    p->setAliquotaIPI(TNEGAliquota::buscarAliquotaIPI(cdIPI));

    // The unit's column means "may NOT be sold in fractions": isFracionado is
    // its negation on purpose. A unit without a row reads False here.
    q.setSQL(sqlFracionado());
    // Uses the code of the unit record when one was found, otherwise the text stored in the
    // product, normalised in both cases to match the column side of sqlFracionado.
    q.param(QStringLiteral("UNIDADE"), codigoParaComparar(p->unidade() ? p->unidade()->unidade() : dsUnidade));
    q.open();
    p->setIsFracionado(!q.campo(QStringLiteral("fracionado")).asBoolean());
    q.close();

    // A simple product never queries the formula. Another kind with no formula rows leaves the
    // formula unset rather than giving it an empty one.
    if (p->tipoComposicao() != TTipoComposicaoProduto::simples) {
        q.setSQL(sqlFormula());
        q.param(QStringLiteral("cdProduto"), cdProduto);
        q.open();
        if (!q.eof()) {
            auto formula = std::make_unique<TFormula>();
            std::size_t i = 0;
            for (; !q.eof(); q.next(), ++i) {
                // Entries a new TFormula may already hold are filled first, and the list grows
                // only past them. Its size can therefore exceed the number of components read.
                if (i >= formula->listaIngredientes.size()) formula->listaIngredientes.emplace_back();
                TIngredientes& ingrediente = formula->listaIngredientes[i];
                ingrediente.cdproduto = q.campo(QStringLiteral("cdProdFormula")).asInteger();
                ingrediente.quantidade = q.campo(QStringLiteral("nrQtd")).asFloat();
                ingrediente.dsReferencia = q.campo(QStringLiteral("dsReferencia")).asString();
                ingrediente.nmProduto = q.campo(QStringLiteral("nmProduto")).asString();
            }
            p->setFormula(std::move(formula));
        }
        q.close();
    }
    return p;
}

int TDAOProduto::getEstoquePossivelProdutoComposto(int codigoProdutoComposto, int comReservas) {
    db::Query q(DModulo->Conexao);
    if (DModulo->Conexao.motor() == db::Motor::SQLServer) {
        q.setSQL(sqlEstoqueComposto());
        q.param(QStringLiteral("codigoProduto"), codigoProdutoComposto);
        q.param(QStringLiteral("comReservas"), comReservas);
        q.open();
        // No end-of-result test is needed: a SELECT of a scalar function without a FROM returns
        // exactly one row.
        return q.campo(QStringLiteral("estoquePossivel")).asInteger();
    }

    q.setSQL(sqlComponentesComposto());
    q.param(QStringLiteral("codigoProduto"), codigoProdutoComposto);
    q.open();
    // Each pair is quantity first, stock second, the order estoquePossivelDosComponentes unpacks.
    std::vector<std::pair<double, double>> componentes;
    for (; !q.eof(); q.next())
        componentes.emplace_back(q.campo(QStringLiteral("nrQtd")).asFloat(),
                                 q.campo(QStringLiteral("nrQtdReal")).asFloat());
    return estoquePossivelDosComponentes(componentes);
}

// The scarcest component decides. With pairs (2, 10) and (0,5, 1,5) the components allow 5 and 3
// kits, so the result is 3. The optional tells "no component counted yet" from a real minimum of
// 0.
int TDAOProduto::estoquePossivelDosComponentes(const std::vector<std::pair<double, double>>& quantidadeEEstoque) {
    std::optional<std::int64_t> possivel;
    for (const auto& [quantidade, estoque] : quantidadeEEstoque) {
        // On the exact decimal at four places: 0,3 / 0,1 is 3.
        const std::int64_t porKit = Currency::deDouble(quantidade).bruto();
        // Also prevents a division by zero, since a tiny quantity such as 0,00001 becomes 0 at
        // four places.
        if (porKit <= 0) continue;
        // Both sides carry the same scale, so it cancels out, and the integer division drops the
        // incomplete kit: stock 10,5 with 2 per kit is 105000 / 20000 = 5.
        const std::int64_t vezes = Currency::deDouble(estoque).bruto() / porKit;
        possivel = possivel ? std::min(*possivel, vezes) : vezes;
    }
    // A negative stock can make the minimum negative, and that too is answered as 0.
    if (!possivel || *possivel <= 0) return 0;
    // The count is held in 64 bits and capped before narrowing: a stock of 3000000000 at 1 per kit
    // returns 2147483647 instead of overflowing the int.
    return *possivel >= 2147483647 ? 2147483647 : static_cast<int>(*possivel);
}
