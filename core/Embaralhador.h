#pragma once
#include <QString>

// The program's reversible scrambler, which keeps the connection string of
// ConfSQL.ini unreadable. Mode "C" scrambles, "D" unscrambles; any other mode
// (the mode is compared exactly: "c" is another mode) and an empty text give
// an empty text.
//
// Scrambled text: two hexadecimal digits of a random start value, then two
// digits for each character. Characters with codes 1 to 255 come back
// unchanged. A character above 255 is folded into that range (code mod 255,
// 255 for a multiple of 255) and comes back as that other character.
//
// Unscrambling a text that is not hexadecimal, has an odd number of digits or
// only two throws Excecao("Texto embaralhado inválido.").
//
// The key (94 characters) is an installation setting: by default the one the
// existing ConfSQL.ini files were scrambled with; the environment variable
// KELV100_CHAVE_EMBARALHADOR, or else the first line of the file
// ChaveEmbaralhador.txt in the installation folder, replaces it. It is read on
// first use; a key that is not 94 characters long throws Excecao.
QString embaralharTexto(const QString& modo, const QString& texto);

// The same routine under the name of the shared utility unit (same key).
QString embaralharTextoPadrao(const QString& modo, const QString& texto);

// The characters of `texto` that the scrambler cannot bring back (code 0 or
// above 255), each once, in the order they first appear; empty when the
// whole text comes back as it is.
QString caracteresQueNaoVoltam(const QString& texto);

// Forgets the key read, so the next call reads the environment and the file
// again.
void redefinirChaveEmbaralhador();

namespace detail {
// Scrambles with the given start value (0..255) in place of a random one.
QString embaralharComInicio(const QString& texto, int inicio);
}  // namespace detail
