#pragma once
// A list setting of an INI file: the items of "key=A,B;C" (commas or
// semicolons, blanks around items dropped, empty items skipped).

#include <QString>
#include <QStringList>

class ArquivoIni;

// The list under [secao] chave; `padrao` when the key is absent (a key
// present but empty is an empty list).
QStringList listaDoIni(const ArquivoIni& ini, const QString& secao, const QString& chave,
                       const QStringList& padrao = {});
