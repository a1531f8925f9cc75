#pragma once
#include <QString>

// Prepares a demo installation in `pasta`: the schema and the demo data in a
// database, Quorvel.ini with working defaults (a receipt printer writing to
// impressos.txt, with the cash drawer), Texto.txt and the print commands
// print.sh and printsenha.sh.
// The database: `stringConexao` when given (written to ConfSQL.ini when that
// is missing), else the one ConfSQL.ini names, else a SQLite file demo.db
// (and ConfSQL.ini pointing at it). The demo data go into a database that
// has no company yet; files that already exist are kept (the database is
// only brought up to date). `numeroCaixa` above 0 sets the till's number
// ([CAIXA] numero of Quorvel.ini, also in a file already there); otherwise a
// new Quorvel.ini gets till 1. Throws Excecao on failure.
void criarInstalacaoDemo(const QString& pasta, const QString& stringConexao = {}, int numeroCaixa = 0);
