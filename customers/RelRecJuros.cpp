/*
 * Lays out a printed simulation of interest on a customer's instalments and fills it from rows the
 * caller hands in. The constructor builds the title, column heading, detail and summary bands
 * once, with no data in them. preencher then writes the heading labels and swaps in a new data
 * set, so it has to run before the report is printed. The detail and summary fields are formulas
 * over the column names of that data set, which ties the two methods together: a column renamed in
 * one must be renamed in the other.
 */
#include "customers/RelRecJuros.h"

#include "core/Funcoes.h"

namespace {

rel::Fonte fonteJuros(double pontos, bool negrito) {
    rel::Fonte f;
    f.pontos = pontos;
    f.negrito = negrito;
    return f;
}

}  // namespace

TFrmRelRecJuros::TFrmRelRecJuros(db::Conexao& conexao) : TFrmMdRel(conexao) {
    QRMdRel.titulo = QStringLiteral("Simulação de cálculo de juros");
    definirTitulo(QStringLiteral("Simulação de pagamento saldo devedor"));
    using rel::Alinhamento;
    const rel::Fonte normal = fonteJuros(8, false);
    const rel::Fonte negrito = fonteJuros(8, true);

    rel::Banda& titulo = QRMdRel.adicionarBanda(rel::TipoBanda::Titulo, 40, QStringLiteral("QRBTitulo"));
    // These four labels start empty and are found again by name in preencher, so a name changed
    // here has to change there too.
    titulo.rotulo(QStringLiteral("QRLblCliente"), {0, 2, 440, 16}, QString()).fonte = normal;
    titulo.rotulo(QStringLiteral("QRLblDataBase"), {450, 2, 290, 16}, QString()).fonte = normal;
    titulo.rotulo(QStringLiteral("QRLblTaxa"), {0, 20, 300, 16}, QString()).fonte = normal;
    titulo.rotulo(QStringLiteral("QRLblMulta"), {310, 20, 200, 16}, QString()).fonte = normal;

    rel::Banda& colunas = QRMdRel.adicionarBanda(rel::TipoBanda::CabecalhoPagina, 20, QStringLiteral("QRBColunas"));
    struct Coluna {
        const char* nome;
        const char* texto;
        QRectF ret;
        Alinhamento a;
    };
    // Each heading has the same x and width as its detail field, and as its sum where the column
    // has one: "Valor" sits at 130, 100 wide, in all three bands. Moving a column means changing
    // every band that holds it.
    const Coluna cols[] = {{"QRLabel1", "Documento", {0, 2, 120, 16}, Alinhamento::Esquerda},
                           {"QRLabel2", "Valor", {130, 2, 100, 16}, Alinhamento::Direita},
                           {"QRLabel3", "Vencimento", {250, 2, 100, 16}, Alinhamento::Esquerda},
                           {"QRLabel4", "Acréscimo", {360, 2, 100, 16}, Alinhamento::Direita},
                           {"QRLabel5", "Dias Atraso", {470, 2, 90, 16}, Alinhamento::Direita},
                           {"QRLabel6", "Total", {580, 2, 120, 16}, Alinhamento::Direita}};
    for (const Coluna& c : cols) {
        // The headings carry accents and are read as UTF-8; the control names are plain ASCII, for
        // which Latin-1 is enough.
        rel::Controle& r = colunas.rotulo(QString::fromLatin1(c.nome), c.ret, QString::fromUtf8(c.texto));
        r.fonte = negrito;
        r.alinhamento = c.a;
    }

    rel::Banda& det = QRMdRel.adicionarBanda(rel::TipoBanda::Detalhe, 16, QStringLiteral("QRBDetalhe"));
    const QString moeda = QStringLiteral("#,##0.00");
    auto campo = [&](rel::Banda& b, const char* nome, QRectF r, const char* formula, const QString& mascara,
                     Alinhamento a) {
        rel::Controle& c = b.campo(QString::fromLatin1(nome), r, QString::fromLatin1(formula), mascara);
        c.fonte = normal;
        c.alinhamento = a;
        c.ajustar = false;
    };
    campo(det, "QRDBDocumento", {0, 0, 120, 16}, "DOCUMENTO", {}, Alinhamento::Esquerda);
    campo(det, "QRDBValor", {130, 0, 100, 16}, "VALOR", moeda, Alinhamento::Direita);
    campo(det, "QRDBVencimento", {250, 0, 100, 16}, "VENCIMENTO", {}, Alinhamento::Esquerda);
    campo(det, "QRDBAcrescimo", {360, 0, 100, 16}, "ACRESCIMO", moeda, Alinhamento::Direita);
    campo(det, "QRDBAtraso", {470, 0, 90, 16}, "ATRASO", QStringLiteral("0"), Alinhamento::Direita);
    // The row total is not a column of the data set but a formula over two of them: a VALOR of
    // 100.00 with an ACRESCIMO of 5.00 gives 105.00, and a row not computed, whose ACRESCIMO is
    // zero, gives its balance alone.
    campo(det, "QRExprTotal", {580, 0, 120, 16}, "ACRESCIMO+VALOR", moeda, Alinhamento::Direita);

    rel::Banda& sum = QRMdRel.adicionarBanda(rel::TipoBanda::Sumario, 22, QStringLiteral("QRBSumario"));
    sum.rotulo(QStringLiteral("QRLblTotais"), {0, 4, 120, 16}, QStringLiteral("Totais --->")).fonte = negrito;
    campo(sum, "QRExprValor", {130, 4, 100, 16}, "Sum(VALOR)", moeda, Alinhamento::Direita);
    campo(sum, "QRExprAcrescimo", {360, 4, 100, 16}, "Sum(ACRESCIMO)", moeda, Alinhamento::Direita);
    // Sums the same expression as the row total, so it agrees with the two sums beside it: rows of
    // 100.00 + 5.00 and 50.00 + 0.00 give 150.00, 5.00 and 155.00.
    campo(sum, "QRExprGeral", {580, 4, 120, 16}, "Sum(ACRESCIMO+VALOR)", moeda, Alinhamento::Direita);
}

void TFrmRelRecJuros::preencher(const QString& cliente, const QString& taxa, const QString& multa,
                                const QDate& dataBase, const QList<TParcelaJuros>& parcelas) {
    controle(QStringLiteral("QRLblCliente")).texto = QStringLiteral("Cliente: ") + cliente;
    controle(QStringLiteral("QRLblTaxa")).texto = QStringLiteral("Taxa de Juros diária (%): ") + taxa;
    controle(QStringLiteral("QRLblMulta")).texto = QStringLiteral("Multa (%): ") + multa;
    // An invalid date formats as an empty string, which leaves the label with its caption only.
    controle(QStringLiteral("QRLblDataBase")).texto =
        QStringLiteral("Data base para vencimento: ") + dataBase.toString(QStringLiteral("dd/MM/yyyy"));
    rel::Dados d;
    // The values of each row below are listed in this same order, so a column added or moved here
    // must be added or moved there. LANCTO is carried in the data, but no band built by the
    // constructor uses it.
    d.campos = {QStringLiteral("DOCUMENTO"), QStringLiteral("LANCTO"),    QStringLiteral("VENCIMENTO"),
                QStringLiteral("VALOR"),     QStringLiteral("ACRESCIMO"), QStringLiteral("ATRASO")};
    // VALOR is the balance, which already holds the surcharge stored on the
    // instalment; ACRESCIMO is what the computation adds to it (Salvar adds
    // nothing to a row not computed), so that VALOR + ACRESCIMO is what the
    // customer would owe. On a computed row Salvar also writes the grid's
    // discount over the one listed: the balance is then the one it leaves.
    for (const TParcelaJuros& p : parcelas) {
        const Currency saldo = saldoQueOSalvarDeixa(p);
        d.linhas << QVariantList{p.documento,
                                 p.lancamento,
                                 p.vencimento,
                                 QVariant::fromValue(saldo),
                                 QVariant::fromValue(p.calculado ? p.acrescimo : Currency()),
                                 p.diasAtraso};
    }
    // The whole set is replaced, so a second call does not add to the rows of the first, and an
    // empty list leaves none.
    QRMdRel.dados = d;
}
