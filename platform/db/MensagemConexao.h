#pragma once
#include "platform/db/StringConexao.h"

#include <QString>

namespace db {

// What the operator reads when a connection does not open, in Portuguese:
// "Não foi possível conectar ao banco de dados (servidor, porta): conexão
// recusada." with the cause the engine's driver gave, put in words of our
// own (the driver's own text is for the program's log). A SQLite file names
// the file instead of a server. Never carries the password.
QString mensagemFalhaDeConexao(const StringConexao& conexao, const QString& textoDoDriver);

// The text with the password masked ("***") whatever its length: anywhere
// when it has three characters or more, and as a word of its own (not
// inside another word or number) when it is shorter, so that the rest of
// the text stays readable.
QString semSenha(const QString& texto, const QString& senha);

} // namespace db
