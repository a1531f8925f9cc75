#pragma once
#include <QString>
#include <span>

#include "platform/ports/PdvDevice.h"
#include "devices/vendor/BibliotecaVendor.h"

// Our HprtPrinter.dll, as the Elgin port hook uses it: a printer object on a
// port of our port layer that passes bytes through unchanged both ways.
//
// Results: kSucesso (0) or a negative code below.
namespace HprtPrinter {

// A printer object. The library owns it; it lives until reiniciar (the
// port hook never releases it).
struct TImpressoraHprt {
    QString modelo;
    TPdvDevice porta;
};

inline constexpr int kSucesso = 0;
inline constexpr int kParametroInvalido = -1;   // no object, unknown object, empty model, missing buffer
inline constexpr int kErroAoAbrirPorta = -2;
inline constexpr int kPortaFechada = -3;
inline constexpr int kErroDeComunicacao = -4;

// How long a read waits for the printer's first byte (ms); the read ends when
// the line then goes quiet.
inline constexpr int kEsperaLeituraMs = 500;

// Creates a printer object for a model name ("i7"; any name that is not
// empty) into *impressora.
int PrtPrinterCreatorW(TImpressoraHprt** impressora, const QString& modelo);
// Opens a port of our port layer ("USB" is the first USB printer); the same
// port already open stays as it is, another one is closed first.
int PrtPortOpenW(TImpressoraHprt* impressora, const QString& porta);
// Closes the port (a closed port closes again without complaint).
int PrtPortClose(TImpressoraHprt* impressora);
// Sends `tamanhoEscrita` bytes of `escrita` when the count is above 0; then,
// when `leitura` is given with a size above 0, reads what the printer answers
// into it (at most `tamanhoLeitura` bytes; more is dropped) and sets *lidos.
int PrtDirectIO(TImpressoraHprt* impressora, const char* escrita, int tamanhoEscrita, char* leitura,
                int tamanhoLeitura, int* lidos);

// Closes every port and frees every printer object (no hook may hold one).
void reiniciar();

std::span<const vendor::TFuncaoExportada> exportacoes();

}  // namespace HprtPrinter
