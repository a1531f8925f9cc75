#pragma once
#include "core/DOMEndereco.h"

#include <QString>
#include <memory>

class TNEGEndereco {
public:
    // The main address with the street, complement, neighbourhood and city
    // cleaned for documents (removerAcentosESimbolos, then
    // trocarApostrofoPorEspaco); the other fields as read.
    static std::unique_ptr<TEndereco> GetEnderecoPrincipal(int cdPessoa);
};

// Accented Latin-1 letters to plain ones and "&", "<", ">" to blanks (the
// length is kept), then codificarEntidadesXML of the result.
QString removerAcentosESimbolos(const QString& texto);
// "&" to "&amp;", ">" to "&gt;", "<" to "&lt;" and the double quote to
// "&quot;"; each character is encoded once.
QString codificarEntidadesXML(const QString& texto);
// Every apostrophe to one blank.
QString trocarApostrofoPorEspaco(const QString& texto);
