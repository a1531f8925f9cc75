#pragma once
#include <QString>

// Helpers shared by the port layer's files; not for use elsewhere.
namespace pdvdevice {

// The existing path a (possibly upper-cased) device or file name stands for;
// the name itself when nothing matches.
QString resolverCaminho(const QString& caminho);

// The installed print queue named `fila` ignoring case; `fila` when none.
QString filaReal(const QString& fila);

}  // namespace pdvdevice
