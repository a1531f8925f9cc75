#pragma once
// Banded reports on sheet paper: a small model of bands and controls, one
// layout pass that turns it into pages of drawn items, and one painter routine
// that puts those items on a PDF file or on a printer (see Saida.h).
//
// Writing a report
// ----------------
//   rel::Relatorio r;
//   r.papelMm = {210, 297};                       // paper and margins in mm
//   rel::Banda& cab = r.adicionarBanda(rel::TipoBanda::CabecalhoPagina, 60);
//   cab.rotulo("lblEmpresa", {10, 4, 300, 20}, "Nome da Empresa").fonte.negrito = true;
//   cab.sistema("lblPagina", {600, 4, 100, 16}, rel::InfoSistema::NumeroPagina, "Página: ");
//   rel::Banda& det = r.adicionarBanda(rel::TipoBanda::Detalhe, 17);
//   det.campo("edtQtd", {400, 0, 60, 16}, "NrQtd").alinhamento = rel::Alinhamento::Direita;
//   det.campo("edtTotal", {470, 0, 70, 16}, "NrQtd*vlUnitario", "#,##0.00");
//   rel::Banda& sum = r.adicionarBanda(rel::TipoBanda::Sumario, 40);
//   sum.campo("edtItens", {10, 4, 80, 16}, "Sum(NrQtd)", "0.00");
//   sum.antesDeImprimir = [&](rel::Banda& b, bool& imprimir) { ... r.valor("vlValor") ... };
//   r.dados = ...;                                 // rows: Currency, double, QDate, QString
//   rel::Documento d = r.gerar();                  // the pages; tests read them
//   rel::saidaRelatorio().visualizar(d);           // or imprimir / salvarPdf
//
// A reference to a band or control stays valid until another band or
// control is added beside it: set a control up right after adding it, and
// find it again by name later (Relatorio::controle, Relatorio::banda).
//
// Positions and sizes are pixels at 96 per inch, relative to their band; font
// sizes are points. A page header prints on every page, a title once at the
// top of the first page, the detail bands once per data row, the summary once
// after the last row (on a new page when it does not fit), the page footer at
// the bottom of every page. Controls and bands run their before-print hooks
// as they are laid out, so a hook sees the data row being printed (the last
// one for the summary) and may change texts, visibility and band heights.
//
// A data field shows a column or a formula: a column name, numbers, + - * /,
// brackets and Sum(x) (the sum of x over the rows printed so far; in the
// summary, over all rows; each row's x rounded to the places of the field's
// mask, so that the sum is the sum of the lines as printed). A formula is worked out on the exact decimal:
// money (Currency) as it is, a double as the decimal it shows with 15
// significant digits, so 3 x 0,335 gives 1,005. Numbers are written with the
// control's mask ("0", "0.00", "#,##0.00"-like: decimal comma, "." between
// thousands, halves away from zero on the decimal; empty mask: the general
// format); dates as dd/mm/yyyy.

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/money/Currency.h"

#include <functional>
#include <memory>

namespace rel {

enum class Alinhamento { Esquerda, Centro, Direita };
enum class TipoBanda { CabecalhoPagina, Titulo, Detalhe, Sumario, RodapePagina };
enum class TipoControle { Rotulo, Memo, Campo, Sistema, Imagem, Linha, Moldura, CodigoBarras };
enum class InfoSistema { DataImpressao, HoraImpressao, NumeroPagina };
// Code 128 with subset B only, or with subset C for its digit pairs.
enum class Simbologia { Code128B, Code128C };

struct Fonte {
    QString familia = QStringLiteral("Arial");
    double pontos = 10;
    bool negrito = false;
    bool italico = false;
    QColor cor = Qt::black;
};

// The sides of a control's frame drawn one by one (beside or instead of the
// whole frame of `moldura`); a fixed page joins them into open areas.
struct Lados {
    bool esquerda = false;
    bool superior = false;
    bool direita = false;
    bool inferior = false;
};

// A control of a band.
struct Controle {
    TipoControle tipo = TipoControle::Rotulo;
    QString nome;
    QRectF ret;                  // in the band, pixels
    Fonte fonte;
    Alinhamento alinhamento = Alinhamento::Esquerda;
    bool visivel = true;
    QString texto;               // caption; memo lines joined by "\n"; prefix of a system text; bar code data
    QString campo;               // data field: column name or formula
    QString mascara;             // data field: number mask ("#,##0.00", "0.00")
    bool cresce = false;         // memo: grows downwards with its text (and its band with it)
    bool ajustar = true;         // a text wider than the control shows whole; false: cut at its width
    bool moldura = false;        // frame around the control
    Lados bordas;                // single sides of the frame
    bool transparente = true;    // false: white background
    QImage imagem;               // image: drawn centred and scaled into ret, proportions kept
    InfoSistema info = InfoSistema::DataImpressao;
    Simbologia simbologia = Simbologia::Code128B;
    // Before the control prints: the text to print in and out; false skips it.
    std::function<void(QString& texto, bool& imprimir)> antesDeImprimir;
    // After it printed, with the text printed.
    std::function<void(const QString& texto)> depoisDeImprimir;
};

struct Banda {
    TipoBanda tipo = TipoBanda::Detalhe;
    QString nome;
    double altura = 0;           // pixels
    bool bordaSuperior = false;
    bool bordaInferior = false;
    bool visivel = true;
    QList<Controle> controles;
    // Before the band prints (hooks of its controls come after it).
    std::function<void(Banda& banda, bool& imprimir)> antesDeImprimir;

    Controle& adicionar(TipoControle tipo, const QString& nome, const QRectF& ret);
    Controle& rotulo(const QString& nome, const QRectF& ret, const QString& texto);
    Controle& memo(const QString& nome, const QRectF& ret, const QString& texto, bool cresce = true);
    Controle& campo(const QString& nome, const QRectF& ret, const QString& campo, const QString& mascara = {});
    Controle& sistema(const QString& nome, const QRectF& ret, InfoSistema info, const QString& prefixo = {});
    Controle& imagem(const QString& nome, const QRectF& ret, const QImage& imagem = {});
    Controle& linha(const QString& nome, const QRectF& ret);
    Controle& moldura(const QString& nome, const QRectF& ret);
    Controle& codigoBarras(const QString& nome, const QRectF& ret, Simbologia s, const QString& dados);
};

// The rows of a report. Values: Currency for money (QVariant::fromValue),
// double or a whole number for quantities and counts, QDate or QDateTime for
// dates, QString for texts; a null QVariant prints empty.
struct Dados {
    QStringList campos;
    QList<QVariantList> linhas;
    // Column index, names compared case-insensitively; -1 when absent.
    int indice(const QString& campo) const;
};

// What the layout pass drew: one item per printed control, band border or
// frame, in page coordinates (pixels from the top-left corner of the sheet).
struct Item {
    TipoControle tipo = TipoControle::Rotulo;
    QString nome;                // the control's name; "" for band borders
    QString banda;               // the band's name
    QRectF ret;
    QString texto;
    Fonte fonte;
    Alinhamento alinhamento = Alinhamento::Esquerda;
    bool quebraLinhas = false;   // memo: words wrapped inside ret
    bool moldura = false;
    Lados bordas;
    bool transparente = true;
    QImage imagem;
    QList<QRectF> barras;        // bar code: the bars, page coordinates
};

struct Pagina {
    QList<Item> itens;
    // The items of one control (several for a detail control).
    QList<const Item*> de(const QString& nome) const;
    // Its texts, in drawing order.
    QStringList textos() const;
};

struct Documento {
    QString titulo;
    QSizeF papelMm{210, 140};
    QList<Pagina> paginas;
    // The first item of a control on any page; nullptr when never printed.
    const Item* item(const QString& nome) const;
    // The texts of a control on every page, in order.
    QStringList textos(const QString& nome) const;
};

// Millimetres to the report's pixels (96 per inch) and back.
double mmParaPixels(double mm);

class Relatorio {
public:
    Relatorio();
    virtual ~Relatorio();
    Relatorio(const Relatorio&) = delete;
    Relatorio& operator=(const Relatorio&) = delete;

    QString titulo;
    QSizeF papelMm{210, 140};
    // left, top, right, bottom
    double margemEsquerdaMm = 10, margemSuperiorMm = 10, margemDireitaMm = 10, margemInferiorMm = 10;
    Dados dados;
    // The print date and time (system texts); set when gerar() starts when null.
    QDateTime dataImpressao;
    QList<Banda> bandas;
    Banda& adicionarBanda(TipoBanda tipo, double altura, const QString& nome = {});
    // The band or control of that name (the first one); throws when absent.
    Banda& banda(const QString& nome);
    Controle& controle(const QString& nome);
    bool temControle(const QString& nome) const;

    // During gerar(): the data row being printed (the last one in the summary),
    // -1 before the first; the value of a column in it (null when absent).
    int linhaAtual() const { return linha_; }
    QVariant valor(const QString& campo) const;
    // The value of a formula at the current row, as exact decimal text
    // ("-1234.005"; see formatarDecimal). With casasDaSoma >= 0 a Sum adds
    // each row's value rounded to that many places (halves away from zero),
    // as a line with that mask prints it: a field's printed lines add up to
    // the printed sum of the same formula.
    QString avaliar(const QString& formula, int casasDaSoma = -1) const;

    // The layout pass. Hooks run here. Throws Excecao from a failing hook.
    Documento gerar();

    // Text of a value as a data field prints it.
    QString textoDoValor(const QVariant& v, const QString& mascara) const;

private:
    struct Estado;
    void imprimirBanda(Estado& e, Banda& b);
    void novaPagina(Estado& e);
    void fecharPagina(Estado& e);
    QString textoDoControle(const Controle& c) const;

    int linha_ = -1;
};

// The number writers of the data fields. formatarDecimal takes an exact
// decimal text ("-1234.005", '.' or ',' as the point), formatarValor an
// amount, formatarNumeroPadrao a quantity or count held as a double (read as
// the decimal it shows with 15 significant digits).
QString formatarDecimal(QStringView exato, const QString& mascara);
QString formatarValor(Currency valor, const QString& mascara);
QString formatarNumeroPadrao(double valor, const QString& mascara);

} // namespace rel
