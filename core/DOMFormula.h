#pragma once
#include <QString>

#include <vector>

// One component of a manufactured or composite product; an entry not filled
// has code 0.
struct TIngredientes {
    int cdproduto = 0;     // the component's product code
    QString nmProduto;
    QString dsReferencia;
    double quantidade = 0;  // of the component per unit of the product
};

// The components of a product: 99 entries, the filled ones first.
class TFormula {
public:
    static constexpr int ENTRADAS = 99;

    TFormula() : listaIngredientes(ENTRADAS) {}

    // Grows past 99 entries only for a product with more components than
    // that (see TDAOProduto::BuscarProduto).
    std::vector<TIngredientes> listaIngredientes;
};
