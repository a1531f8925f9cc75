#pragma once
// The A4 DANFE page: one fixed A4 sheet (a single title band, no margins)
// with the receipt stub, the issuer, the DANFE and key boxes, the recipient,
// the invoice lines, the taxes, the carrier, fifteen item rows and the
// additional data. The form holds no data: gerarDanfeXml (DanfeXml.h) fills
// one instance per page.
//
// Positions are pixels at 96 dpi on the 794 x 1123 px sheet; font sizes are
// given in pixels, as the page was drawn.

#include "platform/report/Relatorio.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TFormDanfe {
public:
    // The form's creation: places the header labels, loads the logo and
    // applies the layout switches. The logo is `vLogoMarca` read as a JPEG,
    // else as any other picture (bitmap) read from its start; when
    // `vLogoMarca` is empty, Logo_Cupom.JPG of `pastaLogo` (the current
    // folder when empty). A logo stream that is no picture raises Excecao.
    // `especificacao`: the sale's "Especificação" box is ticked (one item with
    // its "Especificação" text: the single-item layout). `vLogoFormato` "R": portrait
    // logo.
    TFormDanfe(const QByteArray& vLogoMarca, const QString& vLogoFormato, bool especificacao,
               const QString& pastaLogo = QString());

    rel::Relatorio RLReport1;
    // The lines of RLMemo1 added by the item rows (its text is them joined).
    QStringList linhasMemo1;

    rel::Controle& controle(const QString& nome) { return RLReport1.controle(nome); }
    QString texto(const QString& nome) { return controle(nome).texto; }
    void definirTexto(const QString& nome, const QString& texto) { controle(nome).texto = texto; }
    void mostrar(const QString& nome, bool visivel = true) { controle(nome).visivel = visivel; }

    // The portrait logo: 105 x 98 at (30, 87), the issuer lines at left 210.
    void Logo_Retrato();
    // The fifteen row boxes become one frame open inside (column lines stay).
    void layoutUmItem();

    bool temLogo() { return !controle(QStringLiteral("RLI_logo")).imagem.isNull(); }

    // The page, laid out.
    rel::Documento gerar() { return RLReport1.gerar(); }

    // Row letters of the item grid (no k) and the name of a cell: row 1-15,
    // column 1-16 ("a1" ... "p16"; row l's eleventh cell is "L11").
    static constexpr int LINHAS_ITENS = 15;
    static QString nomeCelula(int linha, int coluna);
    // The row box of row 1-15.
    static QString nomeCaixaLinha(int linha);
    // Top of the code cell of row 1-15.
    static double topoLinha(int linha);

private:
    void montar();
    void carregarLogo(const QByteArray& vLogoMarca, const QString& pastaLogo);
};
