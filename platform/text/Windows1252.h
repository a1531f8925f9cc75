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
