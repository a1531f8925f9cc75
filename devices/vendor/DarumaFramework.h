#pragma once
#include <QByteArray>
#include <QString>
#include <span>

#include "devices/vendor/BibliotecaVendor.h"

class TPdvPosPrinter;

// Our DarumaFramework.dll: the Daruma non-fiscal printer (functions
// "..._DUAL_DarumaFramework") through the Daruma command set of our driver,
// and the functions of the Daruma fiscal printer ("..._ECF_Daruma"), which
// this till does not drive.
//
// Texts are ANSI (Windows-1252) and end at the first NUL. Results: 1 success;
// 0 the printer did not answer or its port could not be used (the message in
// ultimoErro()).
//
// The library has no port-opening function: every call opens the port for
// itself and closes it afterwards. The port is the one given to definirPorta,
// or else the till's printer port of Quorvel.ini ([PORTAIMP_KELV] Porta),
// read when the library is first used.
namespace DarumaFramework {

// Prints `texto`, written in the Daruma tags: <b></b> bold, <ce></ce> centred,
// <c></c> condensed, <l></l> end of line, <sl>N</sl> N line feeds, <sn>N</sn>
// N beeps, <gui></gui> feed and cut, <g></g> open the drawer; line breaks in
// the text print as they stand. `tamanho` above 0 prints only that many
// characters of the text; 0 prints it all. 1 printed, 0 not printed.
int iImprimirTexto_DUAL_DarumaFramework(const QByteArray& texto, int tamanho);
// The Daruma tags iImprimirTexto_DUAL_DarumaFramework reads.
std::span<const vendor::TTagDaBiblioteca> tags();

// The printer's state: 1 ready (also on a port that cannot be read, such as a
// parallel port or a print queue); 0 off or not answering; -27 in error; -50
// offline or cover open; -51 out of paper. (-52, starting up, is never
// reported: the printer does not tell it apart.)
int rStatusImpressora_DUAL_DarumaFramework();

// Fiscal-printer functions. This till has no fiscal printer: each of them
// answers kSemImpressoraFiscal, prints nothing and leaves its buffer as given.
inline constexpr int kSemImpressoraFiscal = 0;
int eAbrirGaveta_ECF_Daruma();
int iCCDAbrirSimplificado_ECF_Daruma(const QByteArray& formaPagamento, const QByteArray& parcelas,
                                     const QByteArray& documento, const QByteArray& valor);
int iCCDImprimirTexto_ECF_Daruma(const QByteArray& texto);
int iTEF_Fechar_ECF_Daruma();
int iRGAbrir_ECF_Daruma(const QByteArray& indice);
int iRGImprimirTexto_ECF_Daruma(const QByteArray& texto);
int iRGFechar_ECF_Daruma();
int iLeituraX_ECF_Daruma();
int iReducaoZ_ECF_Daruma(const QByteArray& data, const QByteArray& hora);
int rRetornarVendaBruta_ECF_Daruma(QByteArray& vendaBruta);
int rRetornarInformacao_ECF_Daruma(const QByteArray& indice, QByteArray& informacao);
int iCFCancelar_ECF_Daruma();
int rLerAliquotas_ECF_Daruma(QByteArray& aliquotas);

// Our settings, not the maker's: the port (a name of our port layer) and the
// serial speed (115200 by default). An empty port returns to Quorvel.ini's.
void definirPorta(const QString& porta, int velocidade = 115200);
// The printer the library prints on, null before its first use.
TPdvPosPrinter* impressora();
QString ultimoErro();
// Closes and forgets everything (the printer, the port, the speed).
void reiniciar();

std::span<const vendor::TFuncaoExportada> exportacoes();

}  // namespace DarumaFramework
