#pragma once
#include <QByteArray>
#include <QString>
#include <span>

#include "devices/vendor/BibliotecaVendor.h"

class TPdvPosPrinter;

// Our MP2032.DLL: a Bematech receipt printer through the Bematech command set
// of our driver, for the "BEMATECH" model.
//
// Texts are ANSI (Windows-1252) and end at the first NUL. Results: 1 success,
// 0 the port could not be used or the printer failed (the message in
// ultimoErro()), kParametroInvalido for an argument outside the values below.
//
// The port opened by IniciaPorta stays open until FechaPorta; a function
// called while it is closed opens the port last given to IniciaPorta for that
// call alone (the receipt routines open the drawer before they open the
// port), and fails when IniciaPorta was never called.
namespace MP2032 {

inline constexpr int kParametroInvalido = -2;

// The printer model number (this system passes 7). Any number from 0 is taken
// and answers 1; the command set stays the Bematech one.
int ConfiguraModeloImpressora(int modelo);
// Opens a port of our port layer ("USB", "COM1", "TCP:host:port" ...). The same
// port already open stays as it is; another one is closed first. 1 opened.
int IniciaPorta(const QByteArray& porta);
// Closes the port; always 1.
int FechaPorta();

// Prints `texto` as it stands: LF, CR LF, LF CR or a lone CR end a line.
// `tipoLetra` 1 condensed, 2 normal; `italico`, `sublinhado`, `expandido` and
// `enfatizado` (bold) 0 off, 1 on, for this text only. 1 printed.
int FormataTX(const QByteArray& texto, int tipoLetra, int italico, int sublinhado, int expandido, int enfatizado);
// Feeds the paper past the cutter and cuts it: 1 full cut, 0 partial cut.
int AcionaGuilhotina(int modo);
// Sends the first `tamanho` bytes of `comando` to the printer as they are
// (nothing added); a count below 0 or beyond the bytes given is invalid.
int ComandoTX(const QByteArray& comando, int tamanho);

// The printer the library prints on, null before its first use.
TPdvPosPrinter* impressora();
QString ultimoErro();
// Closes and forgets everything (the printer, the port, the model number).
void reiniciar();

std::span<const vendor::TFuncaoExportada> exportacoes();

}  // namespace MP2032
