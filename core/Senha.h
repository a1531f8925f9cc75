#pragma once
// Users' passwords. Senha.dsSenha holds the password scrambled by
// codificarSenha: at most six characters, so only the first six typed
// characters count. The login, both release screens, the sale release and the
// password change scramble the typed password the same way before comparing
// it with, or storing it in, Senha.dsSenha.
//
// The scrambler moves each character's code by an offset: `inicio` for the
// first character, growing by `passo` for each following one. Its two values
// are installation settings, shared with every other program that reads or
// writes the same Senha table. They live in "Instalacao.ini" of the
// installation folder:
//
//   [Senha]
//   Inicio=128
//   Passo=1
//
// A missing file or key (or an empty value) takes the default shown. The
// defaults move the printable ASCII characters into 0xA0..0xFF, where
// Windows-1252 keeps every one apart (only "{|}~" late in a long password
// fall outside it and read as '?'). A value that is not a whole number
// throws Excecao naming the key: a typing error there would otherwise lock
// every user out without a word.

#include <QString>

struct TConfiguracaoSenha {
    int inicio = 128;
    int passo = 1;
};

inline constexpr int TAMANHO_SENHA_CODIFICADA = 6;

// Reads [Senha] of the given file; a missing file gives the defaults.
TConfiguracaoSenha lerConfiguracaoSenha(const QString& caminhoIni);

// The settings in use: read from "Instalacao.ini" of the installation folder
// on first use and kept.
TConfiguracaoSenha configuracaoSenha();
// Replaces the settings in use (start-up, tests).
void definirConfiguracaoSenha(const TConfiguracaoSenha& configuracao);
// Forgets the settings in use: the next use reads the file again.
void redefinirConfiguracaoSenha();

// The password scrambler. Mode "C" (exactly) adds the offsets; any other mode
// subtracts them (the reverse, for a text of plain Windows-1252 letters).
// Each moved code is one 16-bit character, passed through Windows-1252 (a
// character the code page cannot hold becomes '?'); the result keeps the
// first six. An empty password gives an empty text.
QString codificarSenha(const QString& senha, const QString& modo);
QString codificarSenha(const QString& senha, const QString& modo, const TConfiguracaoSenha& configuracao);

// Whether a stored password (Senha.dsSenha) is the scrambled one typed: case
// counts, trailing blanks of both sides do not. A NULL column never matches:
// pass its null flag. An empty typed password never matches either, also a
// stored password left empty or blank (the login refuses it before looking;
// the release screens must not take it).
bool senhaConfere(const QString& senhaGravada, const QString& senhaCodificada, bool gravadaNula = false);
