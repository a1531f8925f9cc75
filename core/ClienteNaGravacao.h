#pragma once
// The customer a store writes its rows under, looked at again inside the
// store's own transaction, before any of its writes: another till may have
// deleted the customer after this one chose it. The customer's row (Pessoa)
// is held to the commit with a lock the deletion waits for (PostgreSQL: FOR
// KEY SHARE, so that other stores of the same customer and the writes of the
// row's other columns never wait; SQL Server: a shared lock held to the end;
// SQLite: the write lock of BEGIN IMMEDIATE already holds the database), and
// the deletion takes that row first. So either the deletion finished before,
// and the store is refused here having written nothing, or the deletion waits
// for the store to commit and then finds its rows.
//
// Every store that writes a customer's code into a launch, an instalment, a
// pre-sale, a call or a telephone goes through exigirClienteNaGravacao (or
// its form sent without waiting, enfileirarClienteNaGravacao); the
// sites that write a customer code without it are listed, each with why, in
// tests/customers/ClienteNaGravacaoTest.cpp, whose check fails on a new one.

#include "platform/Excecao.h"

#include <QString>

#include <memory>

namespace db {
class Conexao;
struct RespostaAdiada;
}

// The customer was not found by the store (deleted by another till).
class ErroClienteExcluido : public Excecao {
public:
    using Excecao::Excecao;
};

// What the operator reads: what happened, that nothing was written and what
// to do. `nome` may be empty.
QString mensagemClienteExcluido(int cdPessoa, const QString& nome);

// Inside the store's transaction: holds the customer's row to the commit, or
// throws ErroClienteExcluido when there is none.
void exigirClienteNaGravacao(db::Conexao& conexao, int cdPessoa, const QString& nome = {});

// The same look for a store that sends its statements without waiting for
// each answer (PostgreSQL: it travels with the store's next statements, which
// the server runs after it; SQLite answers at once). The store calls
// conferirClienteNaGravacao with the answer once it has come, and at the
// latest before its commit: throws ErroClienteExcluido when it names no row;
// an answer not come yet throws nothing.
std::shared_ptr<const db::RespostaAdiada> enfileirarClienteNaGravacao(db::Conexao& conexao, int cdPessoa);
void conferirClienteNaGravacao(const db::RespostaAdiada* resposta, int cdPessoa, const QString& nome = {});

// Inside a deletion's transaction, as its first statement: the customer's
// row held for the deletion (the stores under way end first, the new ones
// wait for the deletion). False when the row is not there.
bool travarClienteParaExclusao(db::Conexao& conexao, int cdPessoa);
