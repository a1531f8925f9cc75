#pragma once
#include <QString>
#include <QStringList>

// The installation folder holds ConfSQL.ini, Quorvel.ini, temp_NF.txt and the
// other files the program keeps "beside the executable". By default it is the
// executable's folder; the command-line option "--pasta <dir>" (or
// "--pasta=<dir>") or the environment variable KELV100_PASTA points it
// elsewhere, so each test and each copy of the program may have its own.
// Precedence: the command line (or definirPastaInstalacao), then the
// environment, then the executable's folder.

// Reads "--pasta" from the program's arguments. Throws Excecao when the option
// has no folder or the folder does not exist.
void definirPastaPelaLinhaDeComando(const QStringList& args);

// Sets the installation folder (an empty text returns to the environment or
// the executable's folder).
void definirPastaInstalacao(const QString& pasta);

// The installation folder, absolute, without a trailing "/".
QString pastaInstalacao();

// The file `nome` of the installation folder, its name found ignoring case.
QString caminhoNaInstalacao(const QString& nome);

// The current folder (it holds the mirror files).
QString pastaAtual();

// Windows folder texts kept in the shared database or in settings
// ("C:\Catraca\", "\\servidor\comandas\") map under one root: the environment
// variable KELV100_RAIZ_WINDOWS, else the installation folder. "C:\Catraca\"
// becomes <root>/C/Catraca/ and "\\servidor\x" <root>/servidor/x; any other
// text only has its backslashes turned into "/". A final separator is kept.
QString pastaLocalDoTextoWindows(const QString& texto);
// The file `nome` in the folder text (mapped as above), joined with a "/"
// when the folder lacks a final separator. An empty folder gives `nome`.
QString arquivoNaPastaWindows(const QString& pasta, const QString& nome);
