/*
 * Describes a command set purely as data: the constructor fills the Cmd sequences and the list of
 * unsupported tags. It overrides no method, so TPdvPosPrinterClass works from these values.
 */
#include "devices/PdvEscEpsonP2.h"

TPdvEscEpsonP2::TPdvEscEpsonP2(TPdvPosPrinter* AOwner) : TPdvPosPrinterClass(AOwner) {
    ModeloStr = QStringLiteral("EscEpsonP2");
    Cmd.Zera = bytes({0x1B, 0x40, 0x0F});
    Cmd.EspacoEntreLinhasPadrao = bytes({0x1B, 0x32});
    Cmd.EspacoEntreLinhas = bytes({0x1B, 0x30});
    Cmd.LigaNegrito = bytes({0x1B, 0x47});
    Cmd.DesligaNegrito = bytes({0x1B, 0x48});
    Cmd.LigaExpandido = bytes({0x1B, 0x57, 0x31});
    Cmd.DesligaExpandido = bytes({0x1B, 0x57, 0x30});
    Cmd.LigaSublinhado = bytes({0x1B, 0x2D, 0x01});
    Cmd.DesligaSublinhado = bytes({0x1B, 0x2D, 0x00});
    Cmd.LigaItalico = bytes({0x1B, 0x34});
    Cmd.DesligaItalico = bytes({0x1B, 0x35});
    Cmd.LigaCondensado = bytes({0x0F});
    Cmd.DesligaCondensado = bytes({0x12});
    // Both condensed commands must be set before these three lines copy them: FonteNormal and
    // FonteB become 0x0F, FonteA becomes 0x12.
    Cmd.FonteNormal = Cmd.LigaCondensado;
    Cmd.FonteA = Cmd.DesligaCondensado;
    Cmd.FonteB = Cmd.LigaCondensado;
    // Appended with <<, so whatever the base constructor put in the list stays.
    for (const char* tag : {"<ean8>", "<ean13>", "<std>", "<inter>", "<code11>", "<code39>", "<code93>", "<code128>",
                            "<upca>", "<upce>", "<codabar>", "<msi>", "<code128a>", "<code128b>", "<code128c>",
                            "<qrcode>", "<ad>", "<ae>", "<ce>", "<in>", "</in>", "</corte_parcial>", "</corte_total>",
                            "<logo_imprimir>", "</abre_gaveta>", "<abre_gaveta>", "</beep>", "<mp>"})
        TagsNaoSuportadas << QString::fromLatin1(tag);
}
