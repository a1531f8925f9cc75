/*
 * Checks the two Windows-1252 converters against each other and against fixed bytes: known pairs,
 * a whole sentence, all 256 byte values, and characters the code page lacks, which can only be
 * tested towards bytes because '?' does not lead back.
 */
#include <gtest/gtest.h>

#include "platform/text/Windows1252.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_Windows1252Test {

TEST(Windows1252, TabelaDeCaracteres) {
    struct Caso { char16_t caractere; unsigned char byte; };
    // The last two pairs hold bytes 0x81 and 0x9D to the control characters of the same number;
    // the round trip of every byte below needs such a character for each.
    const Caso casos[] = {
        {u'A', 0x41},    {u'\u20AC', 0x80}, {u'\u201C', 0x93}, {u'\u201D', 0x94}, {u'\u2018', 0x91},
        {u'\u2019', 0x92}, {u'\u2013', 0x96}, {u'\u2014', 0x97}, {u'\u0160', 0x8A}, {u'\u0178', 0x9F},
        {u'\u2122', 0x99}, {u'\u00A0', 0xA0}, {u'\u00C7', 0xC7}, {u'\u00E3', 0xE3}, {u'\u00E9', 0xE9},
        {u'\u00FF', 0xFF}, {u'\u0081', 0x81}, {u'\u009D', 0x9D},
    };
    for (const auto& c : casos) {
        const QString texto(QChar(c.caractere));
        EXPECT_EQ(toWindows1252(texto), QByteArray(1, char(c.byte))) << int(c.caractere);
        EXPECT_EQ(fromWindows1252(QByteArray(1, char(c.byte))), texto) << int(c.byte);
    }
}

TEST(Windows1252, FraseComAcentosIdaEVolta) {
    const QString frase = QStringLiteral("Ação “Promoção” de 10 € — CAMARÃO");
    const QByteArray bytes = toWindows1252(frase);
    // A hex escape takes in every hex digit after it, so each one here must be followed by another
    // kind of character, as the 'o' after \xE3.
    EXPECT_EQ(bytes, QByteArray("A\xE7\xE3o \x93Promo\xE7\xE3o\x94 de 10 \x80 \x97 CAMAR\xC3O"));
    EXPECT_EQ(fromWindows1252(bytes), frase);
}

TEST(Windows1252, TodoByteVoltaIgual) {
    QByteArray todos;
    for (int b = 0; b < 256; ++b) todos.append(char(b));
    const QString texto = fromWindows1252(todos);
    // One UTF-16 unit per byte: none is dropped or widened.
    EXPECT_EQ(texto.size(), 256);
    EXPECT_EQ(toWindows1252(texto), todos);
}

TEST(Windows1252, ForaDaPaginaViraInterrogacao) {
    // A character outside the basic plane (two UTF-16 units) gives one '?'.
    EXPECT_EQ(toWindows1252(QStringLiteral("a\u0151b\u4E2Dc")), QByteArray("a?b?c"));
    EXPECT_EQ(toWindows1252(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));
    EXPECT_EQ(toWindows1252(QString()), QByteArray());
}

} // namespace arquivo_Windows1252Test
