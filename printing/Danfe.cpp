/*
 * Builds the fixed DANFE page as named controls on one report band and leaves its variable texts
 * blank for the filling code. The constructor calls montar first, because the later steps look
 * controls up by name, then shifts the issuer lines, loads the logo and applies the two optional
 * layouts. Constant tables of row tops, column separators and control names drive the item grid,
 * so creation and filling reach a cell through the same nomeCelula. Positions are absolute pixels,
 * which makes the order of the relative shift and the portrait layout matter.
 */
#include "printing/Danfe.h"

#include "platform/Excecao.h"
#include "platform/fs/Pastas.h"
#include "printing/RelRecibo.h"

#include <QImage>

#include <array>

namespace {

using rel::Alinhamento;

// Sizes of the page are in pixels; the report's fonts are in points.
rel::Fonte fonte(double px, bool negrito = false, const char* familia = "Arial") {
    rel::Fonte f;
    f.familia = QString::fromLatin1(familia);
    // Pixels at 96 dpi become points at 72 per inch: 8 px gives 6 points and 12 px gives 9.
    // legendaEm and the cell helper in montar apply the inverse to get a height in pixels back.
    f.pontos = px * 72.0 / 96.0;
    f.negrito = negrito;
    return f;
}

// One letter per item row, indexed by row minus one. With k left out, row 10 is j and row 11 is l;
// the length must stay equal to LINHAS_ITENS.
const QString LETRAS = QStringLiteral("abcdefghijlmnop");
// Tops of the cell text, not of the row boxes, which start 3 px higher. The step varies between 18
// and 20 px, so a row's top has to be read from here and cannot be computed from the first one.
constexpr std::array<double, 15> TOPOS_LINHAS{625, 644, 663, 682, 701, 721, 740, 758, 777, 796, 815, 834, 854, 874, 893};
// Listed by row, not by number: row 3 is RLDraw59 and row 5 is RLDraw57. Sorting the names would
// make layoutUmItem and the grid address the wrong boxes.
const std::array<const char*, 15> CAIXAS_LINHAS{"RLDraw55", "RLDraw56", "RLDraw59", "RLDraw58", "RLDraw57",
                                                "RLDraw60", "RLDraw61", "RLDraw62", "RLDraw63", "RLDraw64",
                                                "RLDraw65", "RLDraw72", "RLDraw73", "RLDraw74", "RLDraw75"};
// Column separators, from the left edge of the grid to its right edge.
constexpr std::array<double, 16> SEPARADORES{23, 63, 128, 344, 388, 415, 440, 465, 511, 557, 605, 648, 690, 719, 745, 775};
// One name for each inner separator, so entry i belongs to SEPARADORES[i + 1]. The two outer
// edges, 23 and 775, have no line here because the row boxes draw them.
const std::array<const char*, 14> LINHAS_COLUNAS{"RLDraw78", "RLDraw32", "RLDraw34", "RLDraw66", "RLDraw36",
                                                 "RLDraw39", "RLDraw40", "RLDraw41", "RLDraw42", "RLDraw46",
                                                 "RLDraw67", "RLDraw68", "RLDraw69", "RLDraw48"};
constexpr double TOPO_GRADE = 602;
constexpr double FUNDO_GRADE = 910;   // bottom of the last row box

// The item columns: cell number, index of its column between the separators
// (0 = code ... 14), header caption and its label.
struct Coluna {
    // The number used in the cell's name, which is what the filling code writes to. It is
    // independent of where the column stands on the page.
    int celula;
    // Cell 15 stands second on the page, between code and description, so this cannot be derived
    // from the cell number.
    int posicao;
    const char* titulo;
    const char* rotulo;
};
// Cell 16 is absent on purpose: it has no column or header of its own, being the second line under
// the description, and montar creates it apart.
const Coluna COLUNAS[] = {
    {1, 0, "COD.", "RLLabel55"},        {15, 1, "REF.", "RLLabel83"},      {2, 2, "DESCRIÇÃO DO PRODUTO", "RLLabel56"},
    {3, 3, "NCM/SH", "RLLabel24"},      {4, 4, "CST", "RLLabel58"},        {5, 5, "CFOP", "RLLabel59"},
    {6, 6, "UNID.", "RLLabel60"},       {7, 7, "QTD.", "RLLabel61"},       {8, 8, "VLR.UNIT.", "RLLabel70"},
    {9, 9, "VLR.TOTAL", "RLLabel62"},   {10, 10, "BC.ICMS", "RLLabel76"},  {11, 11, "VL.ICMS", "RLLabel77"},
    {12, 12, "VL.IPI", "RLLabel79"},    {13, 13, "ALIQ.", "RLLabel66"},    {14, 14, "ALIQ.IPI", "RLLabel71"},
};

// The emitter lines: name, top, shift to the right at creation.
struct LinhaEmitente {
    // The first top goes with the wide logo, whose area ends at 87 + 50 = 137, so the lines start
    // below it at 140. The portrait top is used when the logo stands at the left and the lines sit
    // beside it.
    const char* nome;
    double topo;
    double deslocamento;
    double topoRetrato;
};
const LinhaEmitente EMITENTE[] = {{"QrlbEMpresa", 140, 125, 108},
                                  {"QrlbEndereco", 152, 135, 120},
                                  {"QrlbBairro", 164, 125, 132},
                                  {"QrlbTelefone", 176, 125, 144}};
constexpr double LARGURA_EMITENTE = 180;
constexpr double LARGURA_EMITENTE_RETRATO = 128;   // up to the issuer box's right edge

}  // namespace

// Both arguments count from 1, and linha must be 1 to 15, since QString::at does not throw on a
// bad index. Row 1, column 1 gives "a1"; row 11, column 11 gives "L11", while its neighbour is
// "l12". Creation and filling both call this, so the capital letter has to stay the same for both.
QString TFormDanfe::nomeCelula(int linha, int coluna) {
    const QChar letra = LETRAS.at(linha - 1);
    if (letra == QLatin1Char('l') && coluna == 11) return QStringLiteral("L11");
    return letra + QString::number(coluna);
}

// A row outside 1 to 15 throws std::out_of_range from the array's at, unlike nomeCelula.
QString TFormDanfe::nomeCaixaLinha(int linha) { return QString::fromLatin1(CAIXAS_LINHAS.at(linha - 1)); }

// Gives the top of the text: row 2 answers 644 while its box begins at 641. Throws
// std::out_of_range outside 1 to 15.
double TFormDanfe::topoLinha(int linha) { return TOPOS_LINHAS.at(linha - 1); }

// Leaves a page that can be filled at once, or throws when logo bytes are given that no picture
// reader accepts. One form serves one page, because the filling code moves controls relative to
// where they stand.
TFormDanfe::TFormDanfe(const QByteArray& vLogoMarca, const QString& vLogoFormato, bool especificacao,
                       const QString& pastaLogo) {
    RLReport1.titulo = QStringLiteral("Visualização DANF NF-e");
    RLReport1.papelMm = {210, 297};
    // With no margins, the pixel positions in montar count from the edge of the sheet itself.
    RLReport1.margemEsquerdaMm = RLReport1.margemSuperiorMm = RLReport1.margemDireitaMm = RLReport1.margemInferiorMm = 0;
    // Has to run before anything else here: the steps below fetch controls by name, and those
    // names exist only after this call.
    montar();

    // The issuer lines, centred and moved right of the logo.
    for (const LinhaEmitente& l : EMITENTE) {
        rel::Controle& c = controle(QString::fromLatin1(l.nome));
        c.alinhamento = Alinhamento::Centro;
        // moveLeft keeps the width. All four lines are created at left 25, so the address line
        // goes to 160 and the other three to 150.
        c.ret.moveLeft(c.ret.left() + l.deslocamento);
    }
    carregarLogo(vLogoMarca, pastaLogo);
    // Changes only the borders of the row boxes, so it does not depend on the logo or on the
    // portrait layout.
    if (especificacao) layoutUmItem();
    // Must follow the shift above. Logo_Retrato sets absolute rectangles; run before the loop, its
    // lines would be pushed another 125 or 135 px to the right of 210.
    if (vLogoFormato == QLatin1String("R")) Logo_Retrato();
}

// Chooses the picture by whether the configuration holds bytes: none means the logo of a folder,
// some means these bytes or an exception. Bad bytes do not fall back to the folder's logo.
void TFormDanfe::carregarLogo(const QByteArray& vLogoMarca, const QString& pastaLogo) {
    rel::Controle& logo = controle(QStringLiteral("RLI_logo"));
    if (vLogoMarca.isEmpty()) {
        // The result goes to the control unchecked, so a page without a logo raises nothing here;
        // temLogo tells the two cases apart.
        logo.imagem = carregarLogoRecibo(pastaLogo.isEmpty() ? pastaAtual() : pastaLogo, false);
        return;
    }
    // Naming the format restricts Qt to its JPEG reader; the retry below names none, so Qt detects
    // the format from the content.
    QImage imagem = QImage::fromData(vLogoMarca, "JPEG");
    // Not a JPEG: the same stream, from its start, as any other picture.
    if (imagem.isNull()) imagem = QImage::fromData(vLogoMarca);
    // Raised out of the constructor, so no form exists afterwards. For a page being generated,
    // gerarDanfeXml catches it and shows the text.
    if (imagem.isNull())
        throw Excecao(QStringLiteral("O logotipo da empresa não pôde ser lido: a imagem gravada na configuração "
                                     "não é JPEG nem bitmap."));
    logo.imagem = imagem;
}

// Sets whole rectangles instead of moving them, so a second call changes nothing. The issuer lines
// keep the centred alignment given by the constructor.
void TFormDanfe::Logo_Retrato() {
    controle(QStringLiteral("RLI_logo")).ret = QRectF(30, 87, 105, 98);
    for (const LinhaEmitente& l : EMITENTE) {
        rel::Controle& c = controle(QString::fromLatin1(l.nome));
        // Only the height survives from the old rectangle. The text area runs from 210 to 338,
        // inside the issuer box that ends at 21 + 321 = 342, and clear of the logo, which ends at
        // 30 + 105 = 135.
        c.ret = QRectF(210, l.topoRetrato, LARGURA_EMITENTE_RETRATO, c.ret.height());
    }
}

// Works by switching borders, not by moving boxes, and may be called again without effect. The
// constructor calls it for the specification layout, and preencherItemDanfe calls it whenever a
// row leaves visible text in RLMemo1.
void TFormDanfe::layoutUmItem() {
    for (int linha = 1; linha <= LINHAS_ITENS; ++linha) {
        rel::Controle& c = controle(nomeCaixaLinha(linha));
        c.moldura = false;
        c.bordas.esquerda = c.bordas.direita = true;
        // Row 1 needs no top border of its own: the header box ends at 602 + 20 = 622, which is
        // also where the first row box starts (625 - 3).
        c.bordas.superior = false;
        // Closes the joined frame at the foot of row 15; the other rows stay open so the memo text
        // is not crossed by lines.
        c.bordas.inferior = linha == LINHAS_ITENS;
    }
}

// Creates the controls from the top of the sheet to the bottom, in absolute coordinates. The local
// helpers below only shorten the calls. Control names are the contract with gerarPagina and
// preencherItemDanfe, so renaming one here means renaming it there.
void TFormDanfe::montar() {
    rel::Banda& b = RLReport1.adicionarBanda(rel::TipoBanda::Titulo, 1086, QStringLiteral("RLBand1"));
    const rel::Fonte legenda = fonte(7);
    const rel::Fonte valor = fonte(11);
    const rel::Fonte tituloSecao = fonte(9, true);
    int proximaLegenda = 1;
    // Captions the page does not name take the free RLLabel numbers.
    auto nomeLegenda = [&] {
        // The numbers written out by hand elsewhere in this method and in COLUNAS. The automatic
        // count steps over them, so after 23 comes 25 and after 37 comes 40. A new label with a
        // fixed RLLabel number must be added here, or a caption could receive the same name.
        static const QList<int> usados{24, 38, 39, 55, 56, 58, 59, 60, 61, 62, 64, 65, 66, 70, 71, 74, 76, 77, 78, 79, 83, 84};
        while (usados.contains(proximaLegenda)) ++proximaLegenda;
        return QStringLiteral("RLLabel%1").arg(proximaLegenda++);
    };
    // Returns the control itself, so a caller can go on to set what the helper does not cover,
    // such as colour, visibility or fixed size.
    auto rotulo = [&](const QString& nome, QRectF r, const QString& texto, const rel::Fonte& f,
                      Alinhamento a = Alinhamento::Esquerda) -> rel::Controle& {
        rel::Controle& c = b.rotulo(nome, r, texto);
        c.fonte = f;
        c.alinhamento = a;
        return c;
    };
    // Only the corner is given; the width is passed as 0. The height is the font's pixel size plus
    // 2, so a 7 px caption (5.25 points) gets 9 px.
    auto legendaEm = [&](double x, double y, const QString& texto, const rel::Fonte& f = fonte(7)) {
        rotulo(nomeLegenda(), {x, y, 0, f.pontos * 96 / 72 + 2}, texto, f);
    };
    auto caixa = [&](const QString& nome, QRectF r) { b.moldura(nome, r); };
    int proximaCaixa = 5;   // free RLDraw numbers for the cells of the recipient, taxes and carrier
    // A cell: frame, caption at its top, value below it.
    auto celula = [&](QRectF r, const QString& titulo, const QString& nomeValor, const rel::Fonte& fv,
                      Alinhamento a = Alinhamento::Esquerda, const rel::Fonte& fl = fonte(7)) {
        caixa(QStringLiteral("RLDraw%1").arg(proximaCaixa++), r);
        legendaEm(r.left() + 2, r.top() + 1, titulo, fl);
        // The value is placed from the bottom of the cell, ending 2 px above it. In a 24 px cell
        // with the 11 px font it starts 24 - 11 - 4 = 9 px down and is 13 px high. An empty name
        // gives a cell with frame and caption alone.
        if (!nomeValor.isEmpty())
            rotulo(nomeValor, {r.left() + 3, r.top() + r.height() - fv.pontos * 96 / 72 - 4, r.width() - 6,
                               fv.pontos * 96 / 72 + 2},
                   QString(), fv, a);
    };

    // --- receipt stub ---
    caixa(QStringLiteral("RLDraw49"), {21, 19, 605, 21});
    caixa(QStringLiteral("RLDraw50"), {21, 39, 133, 34});
    caixa(QStringLiteral("RLDraw51"), {139, 39, 487, 34});
    caixa(QStringLiteral("RLDraw52"), {624, 19, 150, 54});
    rotulo(QStringLiteral("QrlReceboProduto"), {23, 21, 601, 9}, QString(), fonte(7), Alinhamento::Centro);
    rotulo(QStringLiteral("rlInfo"), {23, 30, 601, 9}, QString(), fonte(7), Alinhamento::Centro);
    legendaEm(24, 41, QStringLiteral("DATA DE RECEBIMENTO"));
    legendaEm(142, 41, QStringLiteral("IDENTIFICAÇÃO E ASSINATURA DO RECEBEDOR"), fonte(11));
    rotulo(QStringLiteral("RLLabel64"), {624, 22, 150, 16}, QStringLiteral("NF-e"), fonte(13, true), Alinhamento::Centro);
    rotulo(QStringLiteral("QRLBLNFE"), {624, 38, 150, 16}, QString(), fonte(13, true), Alinhamento::Centro);
    rotulo(QStringLiteral("RLLabel65"), {624, 54, 150, 16}, QStringLiteral("SÉRIE: 1"), fonte(13, true), Alinhamento::Centro);
    b.linha(QStringLiteral("RLDraw53"), {24, 77, 751, 1});
    rel::Controle& aviso = rotulo(QStringLiteral("rlblPrevisualizao"), {26, 82, 740, 32},
                                  QStringLiteral("Pré visualização do DANFE documento sem valor fiscal"), fonte(27, true));
    aviso.fonte.cor = Qt::red;
    // Hidden when created; gerarPagina turns it on for the page it draws.
    aviso.visivel = false;

    // --- issuer ---
    caixa(QStringLiteral("RLDraw44"), {21, 84, 321, 106});
    b.imagem(QStringLiteral("RLI_logo"), {76, 87, 209, 50});
    // The names differ by a single b from the recipient's: QrlbEndereco and QrlbBairro are the
    // issuer's, QrlEndereco and QrlBairro the recipient's. They start at left 25 here, and the
    // constructor moves them.
    for (const LinhaEmitente& l : EMITENTE)
        rotulo(QString::fromLatin1(l.nome), {25, l.topo, LARGURA_EMITENTE, 12}, QString(), fonte(9));

    // --- DANFE box ---
    legendaEm(343, 86, QStringLiteral("DANFE"), fonte(19, true));
    legendaEm(343, 108, QStringLiteral("DOCUMENTO AUXILIAR DA"), fonte(9));
    legendaEm(343, 119, QStringLiteral("NOTA FISCAL ELETRÔNICA"), fonte(9));
    // This printed key says entry is 2, whereas the XML writes 0 for it; gerarPagina translates
    // the digit so that the box beside it agrees with these lines.
    legendaEm(347, 137, QStringLiteral("Entrada: 2"), fonte(9));
    legendaEm(347, 149, QStringLiteral("Saída: 1"), fonte(9));
    caixa(QStringLiteral("RLDraw54"), {425, 136, 30, 25});
    rotulo(QStringLiteral("QrlTipoNota"), {425, 140, 30, 16}, QString(), fonte(12), Alinhamento::Centro);
    rotulo(QStringLiteral("QRLNFE2"), {345, 163, 125, 13}, QString(), fonte(11, true));
    rotulo(QStringLiteral("RLLabel74"), {345, 177, 55, 12}, QStringLiteral("Série: 1"), fonte(9));
    rotulo(QStringLiteral("rlPagina"), {400, 175, 72, 15}, QStringLiteral("Folha 1 de 1"), fonte(12));

    // --- access key ---
    caixa(QStringLiteral("RLDraw45"), {472, 82, 302, 108});
    legendaEm(476, 84, QStringLiteral("Controle do Fisco"));
    b.codigoBarras(QStringLiteral("RLBarcode1"), {444, 98, 354, 55}, rel::Simbologia::Code128C, QString());
    caixa(QStringLiteral("RLDraw4"), {472, 164, 302, 26});
    legendaEm(476, 165, QStringLiteral("CHAVE DE ACESSO - Consulta no portal nacional da NF-e www.nfe.fazenda.gov.br/portal"));
    rotulo(QStringLiteral("QrlChave"), {476, 175, 294, 13}, QString(), valor, Alinhamento::Centro);

    // --- nature and issuer ids ---
    caixa(QStringLiteral("RLDraw1"), {21, 189, 360, 25});
    legendaEm(23, 190, QStringLiteral("NATUREZA  DE  OPERAÇÃO"));
    rotulo(QStringLiteral("QrlNatureza"), {24, 199, 354, 13}, QString(), fonte(11, true));
    caixa(QStringLiteral("RLDraw2"), {21, 213, 180, 26});
    legendaEm(23, 214, QStringLiteral("INSCRIÇÃO  ESTADUAL"));
    rotulo(QStringLiteral("QrlIE"), {24, 224, 174, 13}, QString(), valor);
    caixa(QStringLiteral("RLDraw3"), {201, 213, 180, 26});
    legendaEm(203, 214, QStringLiteral("INSCRIÇÃO  ESTADUAL  DO  SUBST. TRIBUTÁRIO"));
    rotulo(QStringLiteral("QrlIEST"), {204, 224, 174, 13}, QString(), valor);
    caixa(QStringLiteral("RLDraw70"), {21, 238, 360, 26});
    legendaEm(23, 239, QStringLiteral("CNPJ"));
    rotulo(QStringLiteral("QrlCNPJ"), {24, 249, 354, 13}, QString(), valor);
    caixa(QStringLiteral("RLDraw71"), {21, 263, 360, 26});

    // --- authenticity and protocol ---
    caixa(QStringLiteral("RLDraw76"), {381, 189, 393, 26});
    legendaEm(384, 190, QStringLiteral("CONSULTA  DE  AUTENTICIDADE  NO  PORTAL  NACIONAL  DA NF-E"));
    legendaEm(384, 200, QStringLiteral("www.nfe.fazenda.gov.br/portal ou no site da Sefaz Autorizadora"));
    caixa(QStringLiteral("RLDraw77"), {381, 213, 393, 26});
    legendaEm(384, 214, QStringLiteral("PROTOCOLO  DE  AUTORIZAÇÃO  DE  USO"));
    rotulo(QStringLiteral("QRLabelPROTOCOLO"), {384, 224, 386, 13}, QStringLiteral("PROTOCOLO"), valor, Alinhamento::Centro);

    // --- contingency block ---
    caixa(QStringLiteral("RLDraw33"), {381, 189, 393, 100});
    // The contingency controls lie over the area of the authenticity and protocol boxes. They are
    // created visible, and gerarPagina hides them by name unless the environment is 4.
    b.codigoBarras(QStringLiteral("RLBarcode2"), {385, 200, 382, 47}, rel::Simbologia::Code128C, QString());
    rotulo(QStringLiteral("RLLabel38"), {385, 240, 385, 12}, QStringLiteral("DANFE EM CONTINGÊNCIA - IMPRESSO EM DECORRÊNCIA DE"),
           fonte(11, false, "Tahoma"), Alinhamento::Centro);
    rotulo(QStringLiteral("RLLabel84"), {385, 251, 385, 12}, QStringLiteral("PROBLEMAS TÉCNICOS"), fonte(11, false, "Tahoma"),
           Alinhamento::Centro);
    caixa(QStringLiteral("RLDraw79"), {381, 263, 393, 26});
    rotulo(QStringLiteral("RLLabel39"), {384, 264, 100, 9}, QStringLiteral("DADOS DA NF-E"), legenda);
    rotulo(QStringLiteral("QrlContingencia"), {384, 274, 386, 13}, QString(), valor, Alinhamento::Centro);

    // --- recipient ---
    legendaEm(23, 293, QStringLiteral("DESTINATÁRIO/REMETENTE"), tituloSecao);
    celula({23, 305, 480, 24}, QStringLiteral("NOME/RAZÃO  SOCIAL"), QStringLiteral("QrlDestRemt"), fonte(11, true));
    celula({503, 305, 150, 24}, QStringLiteral("CNPJ/CPF"), QStringLiteral("QrlCGC"), valor);
    // Starting text that remains on the page when the recipient has neither CNPJ nor CPF, because
    // gerarPagina then writes nothing here.
    controle(QStringLiteral("QrlCGC")).texto = QStringLiteral("CGC/CNPJ");
    celula({653, 305, 122, 24}, QStringLiteral("DATA  DE  EMISSÃO"), QStringLiteral("QrlEmissao"), valor);
    celula({23, 329, 330, 24}, QStringLiteral("ENDEREÇO"), QStringLiteral("QrlEndereco"), valor);
    celula({353, 329, 150, 24}, QStringLiteral("BAIRRO/DISTRITO"), QStringLiteral("QrlBairro"), valor);
    celula({503, 329, 150, 24}, QStringLiteral("CEP"), QStringLiteral("QRLCep"), valor);
    celula({653, 329, 122, 24}, QStringLiteral("DATA  DE SAÍDA/ENTRADA"), QStringLiteral("QrlDtSaida"), valor);
    celula({23, 353, 260, 24}, QStringLiteral("MUNICÍPIO"), QStringLiteral("QRLCidade"), valor);
    celula({283, 353, 150, 24}, QStringLiteral("FONE/FAX"), QStringLiteral("QRLfONE"), valor);
    celula({433, 353, 70, 24}, QStringLiteral("UF"), QStringLiteral("QRLUf"), valor);
    celula({503, 353, 150, 24}, QStringLiteral("INSCRIÇÃO ESTADUAL"), QStringLiteral("QRLInscricao"), valor);
    celula({653, 353, 122, 24}, QStringLiteral("HORA DE SAÍDA/ENTRADA"), QStringLiteral("QrlHoraSaida"), valor);

    // --- invoice ---
    legendaEm(23, 383, QStringLiteral("FATURA"), tituloSecao);
    caixa(QStringLiteral("RLDraw%1").arg(proximaCaixa++), {23, 396, 752, 28});
    const rel::Fonte fatura = fonte(8, false, "Small Fonts");
    const double colunasNumero[] = {42, 295, 565}, colunasData[] = {118, 378, 637}, colunasValor[] = {209, 481, 725};
    // Six instalments fill three columns, downwards first: odd numbers take the upper line and
    // even ones the lower. Number 4 gives column (4 - 1) / 2 = 1 at top 410, so it stands under
    // number 3.
    for (int i = 1; i <= 6; ++i) {
        const int coluna = (i - 1) / 2;
        const double topo = (i % 2 == 1) ? 398 : 410;
        rotulo(QStringLiteral("QRLN_Fatura%1").arg(i), {colunasNumero[coluna], topo, 70, 11}, QString(), fatura);
        rotulo(QStringLiteral("QRLVenc_%1").arg(i), {colunasData[coluna], topo, 70, 11}, QString(), fatura);
        rotulo(QStringLiteral("QRLValor_%1").arg(i), {colunasValor[coluna], topo, 48, 11}, QString(), fatura,
               Alinhamento::Direita);
    }

    // --- taxes ---
    legendaEm(23, 426, QStringLiteral("CÁLCULO DO IMPOSTO"), tituloSecao);
    const rel::Fonte total = fonte(13, true);
    struct Imposto {
        const char* titulo;
        const char* nome;
    };
    const Imposto linha1[] = {{"BASE  DE CALCULO  DE  ICMS", "QrlBCICMS"},
                              {"VALOR  DO  ICMS", "QrlvICMS"},
                              {"BASE  DE  CALCULO  DE  ICMS  SUB.", "QrlBCICMSST"},
                              {"VALOR  DO  ICMS  SUBSTITUIÇÃO", "QrlvICMSST"},
                              {"VALOR  TOTAL  DOS  PRODUTOS", "QrlvProd"}};
    const Imposto linha2[] = {{"VALOR  DO  FRETE", "QrlvFrete"}, {"VALOR  DO  SEGURO", "QrlSeguro"},
                              {"DESCONTO", "QrlDesc"},           {"OUTRAS  DESPESAS  ACESSÓRIAS", "QrlOutrasDesp"},
                              {"VALOR  DO  IPI", "QrlIPI"},      {"VALOR  TOTAL  DA  NOTA", "QrlTotal"}};
    // Five cells of 150.4 px add up to the 752 px of the grid.
    for (int i = 0; i < 5; ++i)
        celula({23 + i * 150.4, 438, 150.4, 28}, QString::fromUtf8(linha1[i].titulo), QString::fromLatin1(linha1[i].nome),
               total, Alinhamento::Direita, fonte(8));
    // Six cells share the same 752 px, about 125.33 each, so their borders do not line up with
    // those of the row above.
    for (int i = 0; i < 6; ++i)
        celula({23 + i * 752.0 / 6, 466, 752.0 / 6, 28}, QString::fromUtf8(linha2[i].titulo),
               QString::fromLatin1(linha2[i].nome), total, Alinhamento::Direita, fonte(8));

    // --- carrier and volumes ---
    legendaEm(23, 501, QStringLiteral("TRANSPORTADOR/VOLUMES TRANSPORTADOS"), tituloSecao);
    celula({23, 513, 250, 24}, QStringLiteral("RAZÃO  SOCIAL"), QStringLiteral("QrlTransp"), valor);
    celula({273, 513, 170, 24}, QStringLiteral("FRETE  POR  CONTA"), QStringLiteral("QrlFrete"), valor);
    // Remains when textoFrete does not know the freight code and gives no text.
    controle(QStringLiteral("QrlFrete")).texto = QStringLiteral("0");
    celula({443, 513, 80, 24}, QStringLiteral("CÓDIGO  RNTC"), QStringLiteral("QrlcdRNTC"), valor);
    celula({523, 513, 80, 24}, QStringLiteral("PLACA  DO  CARRO"), QStringLiteral("QrlPlaca"), valor);
    celula({603, 513, 30, 24}, QStringLiteral("UF"), QStringLiteral("QrlUFPlaca"), valor);
    celula({633, 513, 142, 24}, QStringLiteral("CNPJ/CPF"), QStringLiteral("QrlCNPJTransp"), valor);
    celula({23, 537, 300, 24}, QStringLiteral("ENDEREÇO"), QStringLiteral("QrlEnderecoTransp"), valor);
    celula({323, 537, 280, 24}, QStringLiteral("MUNICÍPIO"), QStringLiteral("QrlMunicipio"), valor);
    celula({603, 537, 30, 24}, QStringLiteral("UF"), QStringLiteral("QrlUFTransp"), valor);
    celula({633, 537, 142, 24}, QStringLiteral("INSCRIÇÃO  ESTADUAL"), QStringLiteral("QrlIETransp"), valor);
    celula({23, 561, 100, 24}, QStringLiteral("QUANTIDADE"), QStringLiteral("QrlQuantidade"), valor);
    celula({123, 561, 150, 24}, QStringLiteral("ESPÉCIE"), QStringLiteral("QrlEspecie"), valor);
    celula({273, 561, 150, 24}, QStringLiteral("MARCA"), QStringLiteral("QrlMarca"), valor);
    celula({423, 561, 100, 24}, QStringLiteral("Número"), QStringLiteral("QrlNumeracao"), valor);
    celula({523, 561, 126, 24}, QStringLiteral("PESO  BRUTO"), QStringLiteral("QrlPesoBruto"), valor);
    celula({649, 561, 126, 24}, QStringLiteral("PESO  LÍQUIDO"), QStringLiteral("QrlPesoLiquido"), valor);

    // --- products ---
    legendaEm(23, 590, QStringLiteral("DADOS DO PRODUTO/SERVIÇO"), tituloSecao);
    caixa(QStringLiteral("RLDraw47"), {23, TOPO_GRADE, 752, 20});
    for (const Coluna& c : COLUNAS) {
        // A column spans from its own separator to the next, hence 15 columns need 16 separators.
        // The label is kept 1 px away from each: code runs from 24 to 62.
        const double esquerda = SEPARADORES.at(c.posicao), direita = SEPARADORES.at(c.posicao + 1);
        rotulo(QString::fromLatin1(c.rotulo), {esquerda + 1, 605, direita - esquerda - 2, 9}, QString::fromUtf8(c.titulo),
               legenda, Alinhamento::Centro);
    }
    // Second header line of cell 13, whose caption above reads "ALIQ."; it uses that column's
    // separators, 719 and 745.
    rotulo(QStringLiteral("RLLabel78"), {SEPARADORES[13] + 1, 613, SEPARADORES[14] - SEPARADORES[13] - 2, 9},
           QStringLiteral("ICMS"), legenda, Alinhamento::Centro);
    for (int linha = 1; linha <= LINHAS_ITENS; ++linha) {
        const double topo = TOPOS_LINHAS.at(linha - 1);
        // A box ends where the next one begins, so the uneven row steps leave no gaps: row 1 runs
        // from 622 to 641. Row 15 has no next row and ends at FUNDO_GRADE.
        const double fundo = linha < LINHAS_ITENS ? TOPOS_LINHAS.at(linha) - 3 : FUNDO_GRADE;
        caixa(nomeCaixaLinha(linha), {23, topo - 3, 752, fundo - (topo - 3)});
        const rel::Fonte celulaFonte = fonte(8, false, "Tahoma");
        for (const Coluna& c : COLUNAS) {
            const double esquerda = SEPARADORES.at(c.posicao), direita = SEPARADORES.at(c.posicao + 1);
            QRectF r(esquerda + 1, topo, direita - esquerda - 2, 11);
            Alinhamento a = Alinhamento::Centro;
            // The description starts 3 px higher and is left aligned, which makes room for cell 16
            // below it. In row 1 the first line starts at 622 and the second at 631, within a box
            // that ends at 641.
            if (c.celula == 2) {
                r = QRectF(130, topo - 3, 213, 11);
                a = Alinhamento::Esquerda;
            }
            rel::Controle& ct = rotulo(nomeCelula(linha, c.celula), r, QString(), celulaFonte, a);
            if (c.celula == 2 || c.celula == 15) ct.ajustar = false;   // fixed size
        }
        rel::Controle& segunda = rotulo(nomeCelula(linha, 16), {130, topo + 6, 213, 10}, QString(), fonte(7, false, "Tahoma"));
        // preencherItemDanfe turns this back on for the long line with the ANVISA code, the lot
        // and the expiry.
        segunda.ajustar = false;
    }
    // The lines go from the top of the header to the foot of row 15, 308 px, and are separate from
    // the row boxes; that is why they remain when layoutUmItem opens the frame.
    for (size_t i = 0; i < LINHAS_COLUNAS.size(); ++i)
        b.linha(QString::fromLatin1(LINHAS_COLUNAS.at(i)), {SEPARADORES.at(i + 1), TOPO_GRADE, 1, FUNDO_GRADE - TOPO_GRADE});
    // Lies over rows 2 to 15, starting at 642, just below the box of row 1, so a single item stays
    // readable above it. It is hidden until preencherItemDanfe has text for it.
    rel::Controle& memo1 = b.memo(QStringLiteral("RLMemo1"), {134, 642, 634, 259}, QString(), false);
    memo1.fonte = fonte(9, false, "Tahoma");
    memo1.visivel = false;

    // --- additional data ---
    legendaEm(23, 917, QStringLiteral("DADOS ADICIONAIS"), tituloSecao);
    legendaEm(421, 917, QStringLiteral("RESERVADO AO FISCO"), tituloSecao);
    caixa(QStringLiteral("RLDraw35"), {23, 930, 752, 121});
    caixa(QStringLiteral("RLDraw43"), {23, 930, 391, 121});
    // Hidden until gerarPagina finds infAdic in the note.
    rel::Controle& memo2 = b.memo(QStringLiteral("RLMemo2"), {27, 935, 382, 111}, QString(), false);
    memo2.fonte = fonte(7);
    memo2.visivel = false;
    // The twelve lines occupy the same area as RLMemo2, from 935 down to 935 + 11 * 9 = 1034 for
    // the last one, so text in both would print over itself.
    for (int i = 1; i <= 12; ++i) rotulo(QStringLiteral("Qrlobs%1").arg(i), {27, 935 + (i - 1) * 9.0, 382, 9}, QString(), legenda);
    rotulo(QStringLiteral("QrlLei"), {421, 935, 350, 9}, QString(), legenda);
}
