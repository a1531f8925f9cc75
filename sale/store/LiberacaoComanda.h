#pragma once
// The pre-sale of a comanda sale given up, released in one transaction on
// the shop's connection: a comanda's own pre-sale goes back to unprinted
// (and, while the comanda selection is showing, its comanda is open again);
// a joined pre-sale, while no till has stored it, goes with its items, memo,
// accompaniments and order progress, and the comandas joined into it are open
// again with their own pre-sales unprinted and their tables in use.
//
// The release is a write of its own key: a COMMIT whose answer is lost is
// settled by the key, never told as a failure when it took.

namespace db {
class Conexao;
}

enum class SituacaoLiberacao {
    Liberada,   // committed (or nothing to release: a joined pre-sale a till has stored)
    EmDuvida,   // the COMMIT's answer lost and the look-up could not reach the server
};

// Throws (rolled back, nothing released) on any failure, and Excecao when a
// COMMIT whose answer was lost is found not stored.
SituacaoLiberacao liberarPrevendaDaComanda(db::Conexao& conexao, int nrOrcamento, bool reabrirComanda);
