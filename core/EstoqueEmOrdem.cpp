/*
 * Locks the products and then the free batch rows that a write will move, each group with one
 * SELECT whose ORDER BY fixes the locking order. PostgreSQL holds row locks until the transaction
 * ends, so this has to run inside the transaction that moves the stock, before its updates.
 */
#include "core/EstoqueEmOrdem.h"

#include "platform/db/Conexao.h"
#include "platform/db/Query.h"

#include <QStringList>

void travarEstoqueEmOrdem(db::Query& q, const TEstoqueAMover& estoque) {
    if (q.conexao().motor() != db::Motor::PostgreSQL) return;
    // An IN list with no values is not valid SQL, so an empty set sends nothing.
    if (!estoque.produtos.empty()) {
        QStringList marcas;
        // Products 7 and 12 give ":P1, :P2", bound below to 7 and 12 in the set's ascending order.
        for (std::size_t k = 1; k <= estoque.produtos.size(); ++k) marcas << QStringLiteral(":P%1").arg(k);
        q.setSQL(QStringLiteral("Select cdProduto From Produto Where cdProduto in (%1) Order By cdProduto For Update")
                     .arg(marcas.join(QStringLiteral(", "))));
        int k = 0;
        for (const int codigo : estoque.produtos) q.param(QStringLiteral("P%1").arg(++k), codigo);
        q.enfileirar();
    }
    if (!estoque.lotes.empty()) {
        QStringList condicoes;
        for (std::size_t n = 1; n <= estoque.lotes.size(); ++n)
            condicoes << QStringLiteral("(CDPRODUTO = :C%1 AND NRLOTE = :L%1)").arg(n);
        q.setSQL(QStringLiteral("Select CDPRODUTO From ITELOTE Where dsLancamento = '' AND cdPessoa = -1 AND (%1) "
                                "Order By CDPRODUTO, NRLOTE For Update")
                     .arg(condicoes.join(QStringLiteral(" OR "))));
        int k = 0;
        for (const auto& [codigo, lote] : estoque.lotes) {
            ++k;
            q.param(QStringLiteral("C%1").arg(k), codigo);
            q.param(QStringLiteral("L%1").arg(k), lote);
        }
        q.enfileirar();
    }
}
