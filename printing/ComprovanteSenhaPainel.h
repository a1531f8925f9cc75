#pragma once
// The panel ticket: the sale's panel number, the business date and server
// time and the items, always through Texto.txt and the panel print command
// (printsenha.sh of the installation folder by default).

#include "devices/ImpressaoComprovantes.h"

#include <QStringList>

class TItemNF;
template <typename T> class TLista;

QStringList linhasSenhaPainel(const QString& senha, const QString& data, const QString& hora,
                              const TLista<TItemNF>* itens, const QString& observacao);

// Waits 2 s, writes Texto.txt, warns when the panel command is missing
// ("Para imprimir a senha é necessário o arquivo PrintSenha.bat") and starts
// it. Texto.txt failures go on to the caller.
void imprimirSenhaPainel(TImpressaoComprovantes& impressao, const QString& senha, const QString& data,
                         const QString& hora, const TLista<TItemNF>* itens, const QString& observacao);
