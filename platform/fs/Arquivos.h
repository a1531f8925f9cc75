#pragma once
#include <QString>

// File names are looked up case-insensitively, as on Windows: the program and
// its installations spell them freely ("Quorvel.Ini", "CONFSQL.INI").

// The existing entry of `pasta` whose name equals `nome` ignoring case (an
// exact match wins); when none exists, pasta + "/" + nome. A `nome` with
// folders ("NFe/Envio.xml") is looked up one part at a time.
QString acharArquivo(const QString& pasta, const QString& nome);

// Renames `de` to `para` only when `para` does not exist (never replaces it).
// False when the target exists or the rename fails.
bool moverSemSubstituir(const QString& de, const QString& para);

class QSaveFile;

// Puts the new file written through `novo` in the old one's place only when
// every byte reached it. Qt's commit() alone puts a short or empty file there
// when the bytes it still buffers fail to write as it closes (a full disk),
// and says it succeeded. False (the old file untouched, the reason in
// novo.errorString()) otherwise.
bool confirmarArquivoNovo(QSaveFile& novo);
