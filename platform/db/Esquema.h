#pragma once
#include "platform/db/Conexao.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace db {

// One step of the schema of the databases this program creates (SQLite and
// PostgreSQL). The SQL uses the dialect's markers ({MONEY}, {DATETIME},
// {FLOAT}, {BLOB}, {AUTOINC}); statements end with ";" at the end of a line.
struct Migracao {
    int versao;
    const char* descricao;
    const char* sql;
    // Run after `sql` on that engine only (what the engines write apart,
    // such as triggers); null: nothing.
    const char* sqlSQLite = nullptr;
    const char* sqlPostgreSQL = nullptr;
};

// Every migration, in order of version.
const std::vector<Migracao>& migracoes();

// The version table that marks a database as created by this program.
inline constexpr const char* TABELA_VERSAO = "kelv_versao_esquema";

enum class SituacaoEsquema { Criado, Atualizado, EmDia, Compartilhado };

// Brings a database this program created up to the last version (creating it
// when empty), each migration in a transaction of its own. A database whose
// version is past the last migration this program knows (another till was
// updated first) throws the text of esquemaMaisNovo before anything is written. A database with
// tables but without the version table (the shared database of other
// programs) and every SQL Server database are left alone: then only the
// presence of the tables in `tabelasExigidas` is checked.
// Throws Excecao naming the first missing table.
SituacaoEsquema prepararEsquema(Conexao& c, const QStringList& tabelasExigidas = {});

// One migration in a transaction of its own; false (nothing done) when the
// database already holds its version, though it did not when the caller
// read it (another till applied it meanwhile).
bool aplicarMigracao(Conexao& c, const Migracao& m);

// Version of a database this program created; 0 when it has none.
int versaoDoEsquema(Conexao& c);

// Empty when this program knows the database's schema; otherwise what the
// operator reads: the database is at a version of a newer program, whose
// tables this one would write the old way. Every start of a database checks
// it before its first write (the connection at the start, prepararEsquema).
QString esquemaMaisNovo(Conexao& c);

bool tabelaExiste(Conexao& c, const QString& tabela);

// Demo data a person can sell with (store, operator, products...).
void carregarDadosDemo(Conexao& c);

// Splits a script into statements (";" at the end of a line).
QStringList dividirScript(const QString& script);

} // namespace db
