#pragma once
#include <QString>

// Prepares a demo installation in `pasta`: ConfSQL.ini pointing at a SQLite
// database demo.db with the schema and the demo data, Quorvel.ini with working
// defaults, Texto.txt and the print commands print.sh and printsenha.sh.
// Files that already exist are kept (the database is only brought up to
// date). Throws Excecao on failure.
void criarInstalacaoDemo(const QString& pasta);
