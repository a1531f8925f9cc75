#pragma once
#include <QByteArray>
#include <QString>
#include <span>

#include "devices/vendor/BibliotecaVendor.h"

class TPdvPosPrinter;

// Our InterfaceEpsonNF.dll: an Epson receipt printer through the Epson
// command set of our driver, for the "EPSON" model and for the Epson port
// hook.
//
// Texts are ANSI (Windows-1252) and end at the first NUL. Results: 1 success,
// 0 failure (the message in ultimoErro()), except for the status functions.
//
// The port opened by IniciaPorta stays open until FechaPorta; a function
// called while it is closed opens the port last given to IniciaPorta for that
// call alone (the receipt routines open the drawer before they open the
// port), and fails when IniciaPorta was never called.
namespace InterfaceEpsonNF {

// Opens a port of our port layer ("USB", "COM1", "TCP:host:port" ...); a
// serial port at the speed of ConfiguraTaxaSerial. The same port already open
// stays as it is; another one is closed first. 1 opened.
int IniciaPorta(const QByteArray& porta);
// Closes the port opened by IniciaPorta; always 1. It takes no argument: the
// library has one port, the one IniciaPorta opened.
int FechaPorta();
// The serial speed for the next IniciaPorta; 1 for a speed above 0.
int ConfiguraTaxaSerial(int velocidade);

// Prints `texto`, written in the Epson tags: <b></b> bold, <ce></ce> centred,
// <c></c> condensed, <gui></gui> feed and cut, <g></g> open the drawer; lines
// end with LF. 1 printed.
int ImprimeTextoTag(const QByteArray& texto);
// The Epson tags ImprimeTextoTag reads.
std::span<const vendor::TTagDaBiblioteca> tags();
// Sends the first `tamanho` bytes of `comando` to the printer as they are
// (nothing added); a count below 0 or beyond the bytes given answers 0.
int ComandoTX(const QByteArray& comando, int tamanho);

// Paper and cover: 1 ready; 0 no answer or printer in error; 5 paper near
// its end; 9 cover open; 32 out of paper.
int Le_Status();
// The drawer sensor: 2 when its signal is high, 1 when low, 0 no answer.
int Le_Status_Gaveta();
// The slip station: its first three characters become "1" or "0": waiting
// for a slip, a slip at the top sensor, a slip at the bottom sensor. 1 read;
// 0 no answer (the buffer is left as given).
int Le_Status_Slip(QByteArray& status);
// The model name and the serial number, written over the start of the
// buffer (cut to its size; an empty buffer receives the whole text). 1 read;
// 0 no answer (the buffer is left as given).
int LeModelo(QByteArray& modelo);
int LeNumeroSerie(QByteArray& numeroSerie);
// Cheque (MICR) reading is not offered: 0, the buffer left as given.
int LeMICR(QByteArray& micr);

// The printer the library prints on, null before its first use.
TPdvPosPrinter* impressora();
QString ultimoErro();
// Closes and forgets everything (the printer, the port, the speed).
void reiniciar();

std::span<const vendor::TFuncaoExportada> exportacoes();

}  // namespace InterfaceEpsonNF
