#pragma once
#include "core/PerfilInstalacao.h"
#include "core/Produto.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

// Products, on DModulo->Conexao.
class TDAOProduto {
public:
    // The full product record with the records it refers to; null when the
    // code has no product, or its tax code no Aliquotas row (compared without
    // case or trailing blanks). A product without an ItePromocao row is read
    // as one with no promotion. With buscarNaNuvem the product row, its unit fraction
    // and its formula are read from DModulo->ConexaoWEB (connected first when
    // closed); the records it refers to always come from DModulo->Conexao.
    //
    // A supplier or a unit that is not registered leaves that reference null
    // and every other property filled (isFracionado then reads the missing
    // unit's flag as False, so it is True). Database errors go to the caller.
    // With perfil.atacadoIgualVarejo the wholesale prices are the retail ones.
    // A formula of more than 99 components keeps them all (the list grows).
    static std::unique_ptr<TDOMProduto> BuscarProduto(int cdProduto, bool buscarNaNuvem,
                                                      const PerfilInstalacao& perfil);

    // How many units of the composite product its components' stock
    // (Produto.nrQtdReal) allows. SQL Server asks the shop's function
    // dbo.getEstoqueProdutoComposto; on SQLite and PostgreSQL, which lack
    // it, the answer is computed here: the least, over the components with a
    // positive quantity, of the whole number of times the component's stock
    // holds its quantity; 0 for a product without such components or when a
    // component's stock is short or negative. comReservas goes to the shop's
    // function; the computation here counts the stock only (this system
    // always passes 0).
    static int getEstoquePossivelProdutoComposto(int codigoProdutoComposto, int comReservas);
    // How many kits the components' stock allows: each pair is a
    // component's quantity in one kit and its stock (components of
    // quantity 0 do not count); 0 without components.
    static int estoquePossivelDosComponentes(const std::vector<std::pair<double, double>>& quantidadeEEstoque);

    static QString sqlProduto();
    // The joins of the product P to its rate A and its promotion row I, one
    // rule for the product read and the product search.
    static QString sqlAliquotaEPromocao();
    static QString sqlFracionado();
    static QString sqlFormula();
    static QString sqlEstoqueComposto();      // SQL Server
    static QString sqlComponentesComposto();  // SQLite and PostgreSQL
};
