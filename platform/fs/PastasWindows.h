#pragma once
#include <QString>

// The outside programs the till talks to through files (the TEF clients, the
// Banese card module) use fixed Windows folders such as "C:\TEF_DIAL\Req\".
// Here those folders live under one root folder: the drive is left out and
// every part below it is looked up ignoring case, so "C:\TEF_DIAL\Req\" is
// <raiz>/TEF_DIAL/Req (or an existing <raiz>/tef_dial/req).
//
// The root: definirRaizWindows, else the environment variable
// KELV100_RAIZ_WINDOWS, else the folder "C" of the installation folder.

void definirRaizWindows(const QString& raiz);   // empty: back to the default
QString raizWindows();

// The local folder of a Windows folder, absolute, without a trailing "/".
QString pastaWindows(const QString& caminhoWindows);
// The file `nome` of that folder, its name found ignoring case.
QString arquivoWindows(const QString& caminhoWindows, const QString& nome);
