#pragma once
#include <QByteArray>
#include <QString>

// Text files the program shares with Windows installations (INI files, mirror
// files, logs) are in the Windows ANSI code page, Windows-1252.

// Decodes Windows-1252 bytes. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same
// value, as Windows does, so they survive a round trip.
QString fromWindows1252(const QByteArray& bytes);

// Encodes to Windows-1252; a character the code page cannot hold becomes '?'
// (one '?' for a character outside the basic plane).
QByteArray toWindows1252(const QString& texto);

// Whether a text file's bytes are UTF-8: with the UTF-8 mark, or without it
// (as this system's editors write them) when it has characters beyond ASCII
// and all of them are valid UTF-8. Windows-1252 text with accents is never
// valid UTF-8 (an «ã» alone, byte E3, is not followed by the two bytes UTF-8
// would need); a file of ASCII only is Windows-1252, as a new file is.
bool textoEmUtf8(const QByteArray& bytes);

// A text file's bytes decoded by that rule: UTF-8 without its mark, or
// Windows-1252.
QString textoDoArquivo(const QByteArray& bytes);
