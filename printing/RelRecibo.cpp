/*
 * Lays out and fills the half-sheet receipt held in QrMdRel. The constructor sets the paper, has
 * montar create the controls, then writes the company's data and the logo into them by name;
 * abrirDados later attaches the documents as rows. The title band carries the amount and the
 * texts, the detail band repeats once per document and the summary band holds the signature.
 * Control names and column names are the only link between these steps, so a renamed one must be
 * changed in each place that uses it.
 */
#include "printing/RelRecibo.h"

#include "core/Funcoes.h"
#include "platform/db/Query.h"
#include "platform/fs/Arquivos.h"
#include "platform/fs/Pastas.h"
#include "printing/DocumentosRecibo.h"
#include "platform/db/LinhaConfiguracao.h"

#include <QDebug>
#include <QFileInfo>
#include <QImageReader>

namespace {

rel::Fonte fonte(double pontos, bool negrito = false, bool italico = false) {
    rel::Fonte f;
    f.pontos = pontos;
    f.negrito = negrito;
    f.italico = italico;
    return f;
}

}  // namespace

// A null image stands for "print without a logo" in each case. A disabled or absent logo returns
// silently, while a file that exists but can't be decoded also leaves a warning, so a damaged
// picture can be told from a missing one.
QImage carregarLogoRecibo(const QString& pasta, bool semLogo) {
    if (semLogo) return {};
    const QString arquivo = acharArquivo(pasta, QStringLiteral("Logo_Cupom.JPG"));
    if (!QFileInfo(arquivo).isFile()) return {};
    QImageReader leitor(arquivo);
    // The format is taken from the file's bytes, not from its extension: a PNG saved under the
    // name Logo_Cupom.JPG still loads.
    leitor.setDecideFormatFromContent(true);
    const QImage logo = leitor.read();
    if (logo.isNull())
        qWarning().noquote() << "Logo do recibo ignorado:" << arquivo << "-" << leitor.errorString();
    return logo;
}

TFrmRel_Recibo::TFrmRel_Recibo(db::Conexao& conexao, bool semLogo, const QString& pasta)
    : conexao_(conexao) {
    QrMdRel.titulo = QStringLiteral("Recibo");
    // With the margins below, 196 mm of width remain (210 - 7 - 7). At 96 units to the inch that
    // is 741, the width montar gives its full-width controls; a change of side margins or paper
    // width calls for new control widths too.
    QrMdRel.papelMm = {210, 140};
    QrMdRel.margemEsquerdaMm = QrMdRel.margemSuperiorMm = QrMdRel.margemDireitaMm = 7;
    QrMdRel.margemInferiorMm = 6;
    // Must come before the captions are filled below, because legenda and controle look up
    // controls that montar creates.
    montar();

    db::Query q(conexao_);
    q.setSQL(db::sqlConfiguracao(QStringLiteral("dsMenPromocional,nmEmpresa,dsEndereco,"
                                                "dsCgc,dsInscricao,dsCidade,dsUf")));
    q.open();
    // Without a configuration row the captions stay as montar left them: "Nome da Empresa" in the
    // header and blanks elsewhere.
    if (!q.eof()) {
        const QString empresa = q.campo(QStringLiteral("nmEmpresa")).asString();
        // Built once and used twice, in the header and under the signature line. The words "CNPJ:"
        // and "I.E.:" are printed even when the fields are empty.
        const QString cgc = QStringLiteral("CNPJ: ") + q.campo(QStringLiteral("dsCgc")).asString() +
                            QStringLiteral(" I.E.: ") + q.campo(QStringLiteral("dsInscricao")).asString();
        const QString endereco = q.campo(QStringLiteral("dsEndereco")).asString();
        legenda(QStringLiteral("QRLblEmpresa"), empresa);
        legenda(QStringLiteral("QRLblCGC"), cgc);
        legenda(QStringLiteral("QRLblEndereco"), endereco);
        // QRLabel13 belongs to the summary band, not to the header: it prints city and state to
        // the left of the date label QRlblData.
        legenda(QStringLiteral("QRLabel13"), q.campo(QStringLiteral("dsCidade")).asString() + QStringLiteral(" - ") +
                                                 q.campo(QStringLiteral("dsUf")).asString());
        legenda(QStringLiteral("QRLblAssinante"), empresa);
        legenda(QStringLiteral("QRLblCGCAssinante"), cgc);
        legenda(QStringLiteral("QRLblEndAssinante"), endereco);
    }
    q.close();

    // An empty pasta is resolved to the current folder here, at construction, so a later change of
    // folder doesn't affect this report.
    const QImage logo = carregarLogoRecibo(pasta.isEmpty() ? pastaAtual() : pasta, semLogo);
    temLogo_ = !logo.isNull();
    if (temLogo_) {
        controle(QStringLiteral("RLImage1")).imagem = logo;
    } else {
        // Without a logo the header takes its place at the left edge.
        for (const char* nome : {"QRLblEmpresa", "QRLblCGC", "QRLblEndereco", "QRLabel13"})
            controle(QString::fromLatin1(nome)).ret.moveLeft(10);
    }
}

// Creates the three bands with placeholder or empty captions. Positions are relative to the band,
// and each band is just tall enough for its last control: in the title the headings end at 212 +
// 14 = 226 of 232.
void TFrmRel_Recibo::montar() {
    using rel::Alinhamento;
    const rel::Fonte normal = fonte(8);
    // Returns the new label by reference so that a call can go on to change it, as the hidden
    // address under the signature does.
    auto rotulo = [&](rel::Banda& b, const char* nome, QRectF r, const QString& texto, const rel::Fonte& f,
                      Alinhamento a = Alinhamento::Esquerda) -> rel::Controle& {
        rel::Controle& c = b.rotulo(QString::fromLatin1(nome), r, texto);
        c.fonte = f;
        c.alinhamento = a;
        return c;
    };

    rel::Banda& b1 = QrMdRel.adicionarBanda(rel::TipoBanda::Titulo, 232, QStringLiteral("RLBand1"));
    // The picture is 143 units wide and the company's captions start at 150, so the two don't
    // overlap. The constructor moves the captions left when there is no picture.
    b1.imagem(QStringLiteral("RLImage1"), {0, 0, 143, 72});
    rotulo(b1, "QRLblEmpresa", {150, 2, 400, 22}, QStringLiteral("Nome da Empresa"), fonte(14, true, true));
    rotulo(b1, "QRLblCGC", {150, 28, 400, 14}, QString(), fonte(9, true));
    rotulo(b1, "QRLblEndereco", {150, 44, 400, 14}, QString(), fonte(9, true));
    rotulo(b1, "QRLabel1", {560, 6, 22, 20}, QStringLiteral("R$"), fonte(12, true));
    rotulo(b1, "QRLblValor", {585, 2, 156, 22}, QString(), fonte(14, true));
    rotulo(b1, "QRLabel2", {560, 34, 70, 18}, QStringLiteral("RECIBO"), fonte(12, true));
    rotulo(b1, "QRLblNr", {635, 36, 106, 16}, QString(), fonte(10));
    rotulo(b1, "QRLabel4", {0, 80, 150, 14}, QStringLiteral("Valor por Extenso:"), fonte(8, true));
    rel::Controle& extenso = b1.memo(QStringLiteral("QREExtenso"), {0, 96, 741, 36}, QString(), false);
    extenso.fonte = fonte(9);
    extenso.moldura = true;
    rel::Controle& texto = b1.memo(QStringLiteral("QRETexto"), {0, 138, 741, 54}, QString(), false);
    texto.fonte = fonte(9);
    texto.moldura = true;
    // Headings of the detail columns. Each has the same left edge, width and alignment as its
    // field in RLBand2 (Valor: 410 and 90 in both), so a column must be moved or resized in both
    // bands.
    rotulo(b1, "QRLabel5", {0, 212, 100, 14}, QStringLiteral("Lançamento"), fonte(8, true));
    rotulo(b1, "QRLabel6", {110, 212, 110, 14}, QStringLiteral("Documento"), fonte(8, true));
    rotulo(b1, "QRLabel7", {230, 212, 80, 14}, QStringLiteral("Acréscimo"), fonte(8, true), Alinhamento::Direita);
    rotulo(b1, "QRLabel8", {320, 212, 80, 14}, QStringLiteral("Desconto"), fonte(8, true), Alinhamento::Direita);
    rotulo(b1, "QRLabel9", {410, 212, 90, 14}, QStringLiteral("Valor"), fonte(8, true), Alinhamento::Direita);
    rotulo(b1, "QRLabel10", {520, 212, 90, 14}, QStringLiteral("Emissão"), fonte(8, true));
    rotulo(b1, "QRLabel11", {620, 212, 90, 14}, QStringLiteral("Vencimento"), fonte(8, true));

    rel::Banda& b2 = QrMdRel.adicionarBanda(rel::TipoBanda::Detalhe, 16, QStringLiteral("RLBand2"));
    // Binds a control to a column by name; the name must be one of those abrirDados lists in
    // d.campos.
    auto campo = [&](const char* nome, QRectF r, const char* coluna, const QString& mascara = {},
                     Alinhamento a = Alinhamento::Esquerda) {
        rel::Controle& c = b2.campo(QString::fromLatin1(nome), r, QString::fromLatin1(coluna), mascara);
        c.fonte = normal;
        c.alinhamento = a;
    };
    const QString moeda = QStringLiteral("#,##0.00");
    campo("QREdsLancamento", {0, 1, 100, 14}, "dsLancamento");
    campo("QREdsDocumento", {110, 1, 110, 14}, "dsDocumento");
    campo("QREvlAcrescimo", {230, 1, 80, 14}, "vlAcrescimo", moeda, Alinhamento::Direita);
    campo("QREvlDesconto", {320, 1, 80, 14}, "vlDesconto", moeda, Alinhamento::Direita);
    campo("QREvlPagamento", {410, 1, 90, 14}, "vlPagamento", moeda, Alinhamento::Direita);
    campo("QREdtEmissao", {520, 1, 90, 14}, "dtEmissao_Doc");
    campo("QREdtVencimento", {620, 1, 90, 14}, "dtVencimento_Doc");

    rel::Banda& b3 = QrMdRel.adicionarBanda(rel::TipoBanda::Sumario, 149, QStringLiteral("RLBand3"));
    rotulo(b3, "QRLBLObs", {0, 4, 741, 14}, QString(), normal);
    rotulo(b3, "QrlForma", {0, 20, 741, 14}, QStringLiteral("Forma"), normal);
    rotulo(b3, "QrlRestante", {0, 36, 190, 14}, QStringLiteral("Restante"), normal);
    rotulo(b3, "RlRestanteParcial", {200, 36, 200, 14}, QString(), normal);
    rotulo(b3, "QRLabel13", {0, 58, 190, 14}, QString(), normal);
    rotulo(b3, "QRlblData", {200, 58, 100, 14}, QString(), normal);
    // The signature line and the three captions below it share the left edge 400 and the width
    // 300, which keeps the centred texts under the line.
    b3.linha(QStringLiteral("QRShape1"), {400, 86, 300, 1});
    rotulo(b3, "QRLblAssinante", {400, 90, 300, 14}, QString(), normal, Alinhamento::Centro);
    rotulo(b3, "QRLblCGCAssinante", {400, 104, 300, 14}, QString(), normal, Alinhamento::Centro);
    // Created hidden, yet the constructor still fills it, so making it visible is enough to print
    // the address.
    rotulo(b3, "QRLblEndAssinante", {400, 118, 300, 14}, QString(), normal, Alinhamento::Centro).visivel = false;
    rotulo(b3, "QRLabel12", {0, 132, 741, 14}, QStringLiteral("## DOCUMENTO SEM VALOR FISCAL##"), fonte(9, true),
           Alinhamento::Centro);
}

// Copies the documents into memory rows and hands them to the report in one assignment at the end.
// A second call replaces the earlier rows, and if the reading throws, the report keeps what it
// had. With no documents the columns are still defined, with no rows.
void TFrmRel_Recibo::abrirDados(int numeroRecibo, int cdPessoa, const QString& lancamento, const QString& status) {
    rel::Dados d;
    // The order here must match the values of each row built below, as rows are plain lists: the
    // third name, vlPagamento, receives l.valor. It needn't follow the printed order of the
    // columns.
    d.campos = {QStringLiteral("dsLancamento"), QStringLiteral("dsDocumento"),   QStringLiteral("vlPagamento"),
                QStringLiteral("dtEmissao_Doc"), QStringLiteral("dtVencimento_Doc"), QStringLiteral("vlAcrescimo"),
                QStringLiteral("vlDesconto")};
    const auto moeda = [](Currency v) { return QVariant::fromValue(v); };
    // An invalid date becomes an empty variant, so the field has no value instead of a meaningless
    // date.
    const auto data = [](const QDate& v) { return v.isValid() ? QVariant(v) : QVariant(); };
    for (const TLinhaDocumentoRecibo& l : lerDocumentosDoRecibo(conexao_, numeroRecibo, cdPessoa, lancamento, status))
        d.linhas << QVariantList{l.lancamento, l.documento,   moeda(l.valor),   data(l.emissao),
                                 data(l.vencimento), moeda(l.acrescimo), moeda(l.desconto)};
    QrMdRel.dados = d;
}
