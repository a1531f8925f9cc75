#pragma once
// The stock rows a write is about to move, held first in the one order every
// writer of stock takes: the products by code, then the free batch rows by
// product and batch. Two tills moving the same products in other orders (a
// sale's items, a cancellation's) then wait for each other instead of each
// holding a row the other needs, which the engine ends with its deadlock
// error. Only PostgreSQL needs it (SQLite holds the whole database from
// BEGIN IMMEDIATE); elsewhere it does nothing.
#include <QString>
#include <set>
#include <utility>

namespace db {
class Query;
}

struct TEstoqueAMover {
    std::set<int> produtos;
    std::set<std::pair<int, QString>> lotes;   // product, batch: the free row (no launch, person -1)
    bool vazio() const { return produtos.empty() && lotes.empty(); }
};

// Sent on `q` without waiting where the connection queues its writes.
void travarEstoqueEmOrdem(db::Query& q, const TEstoqueAMover& estoque);
