/*
 * Composes and prints the receipt of a cash movement whose title, label, justification, number and
 * value come from the caller. The entry point, impressaoSuprimSangriaAbertura, sends it down one
 * of two paths. The 40-column path opens the port and the drawer, builds the text in the form the
 * configured model takes, sends it and closes the port. The A4 path previews pieces padded to 48
 * columns and, for a withdrawal, also saves a text and runs the print command. The title decides
 * the extra work: one that begins with SANGRIA brings in the management copy.
 */
#include "printing/ComprovanteCaixa.h"

#include "core/Configuracoes.h"
#include "core/Funcoes.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ui/Mensagem.h"
#include "devices/vendor/BibliotecaVendor.h"

#include <QTextEdit>

namespace {

const QString LF = QStringLiteral("\n");
using vendor::TLinguagemTags;
const QString TRACOS48(48, QLatin1Char('-'));
const QString VIA_CAIXA = QStringLiteral("Via do caixa");
const QString VIA_GERENCIA = QStringLiteral("Via da gerencia");

// The title's prefix selects the behaviour, and the comparison is case-sensitive: "SANGRIA DE
// CAIXA" matches, "Sangria" does not. Changing the wording at a caller changes which copies are
// printed.
bool tituloDeSangria(const QString& titulo) { return titulo.left(7) == QLatin1String("SANGRIA"); }
bool tituloDeAbertura(const QString& titulo) { return titulo.left(8) == QLatin1String("ABERTURA"); }

QString valor00(Currency valor) { return decimal::formatarMoeda(valor); }

// Only an explicit Sim yields true; whatever else the box returns means no management copy.
bool perguntarViaGerencia() {
    return ui::mostrar({QStringLiteral("Deseja imprimir a via da gerencia?"), QStringLiteral("Atenção"),
                        ui::Icone::Informacao, ui::Botoes::SimNao, ui::Resposta::Sim}) == ui::Resposta::Sim;
}

// A piece of the A4 way as lines of exactly 48 columns: padded with blanks,
// and a longer piece carried on to further lines so that nothing after it
// moves out of place.
QStringList linhas48(const QString& peca) {
    QStringList r;
    QString resto = peca;
    // The body runs before the test, so an empty piece still yields one line and keeps its place
    // on the page. A piece of exactly 48 characters gives one line, one of 100 gives three (48, 48
    // and 4 padded to 48).
    do {
        r << completarComEspacos(resto.left(48), 48, 1);
        resto = resto.mid(48);
    } while (!resto.isEmpty());
    return r;
}

}  // namespace

TComprovanteCaixa::TComprovanteCaixa(TImpressaoComprovantes& impressao, QTextEdit* editor)
    : imp_(impressao), editor_(editor) {}

// Layout comes from the printer's inline tags, so no newline characters are added here. The
// justification and the operator's line pass through textoLiteral for this tag language, which
// keeps typed characters from being taken as tags.
QString TComprovanteCaixa::textoDaruma(const QString& titulo, const QString& via, const QString& rotulo,
                                       const QString& justificativa, const QString& lancamento, Currency valor) {
    QString t = imp_.montarCabecalhoComprovante() + QStringLiteral("<b><ce>") + titulo +
                QStringLiteral("</ce></b><sl>02</sl>") + QStringLiteral("<b><ce>") + via +
                QStringLiteral("</ce></b><sl>02</sl>") + QStringLiteral("<ce>Numero: ") + lancamento +
                QStringLiteral("   ") + imp_.linhaDataHora() + QStringLiteral("</ce><sl>02</sl> ") +
                montarLinhaComValor(47, rotulo + QStringLiteral(" R$"), valor00(valor));
    // The value line has no break of its own: with a justification, the <l></l> starts a new line
    // for it; without one, the spacing tag follows directly and the label is left out.
    t += justificativa.isEmpty()
             ? QStringLiteral("<sl>02</sl>")
             : QStringLiteral("<l></l>Justificativa: ") + vendor::textoLiteral(justificativa, TLinguagemTags::Daruma) +
                   QStringLiteral("<sl>02</sl>");
    return t + TRACOS48 + QStringLiteral("<l></l>") + QStringLiteral("<ce>") +
           vendor::textoLiteral(imp_.linhaOperador(), TLinguagemTags::Daruma) +
           QStringLiteral("</ce><l></l>") + QStringLiteral("<sl>4</sl><gui></gui>");
}

// Same content as textoDaruma, but lines end in LF and tags serve for bold, centring and the final
// cut. Literal text is escaped for Epson's tag language, so the two builders cannot share the
// escaped strings.
QString TComprovanteCaixa::textoEpson(const QString& titulo, const QString& via, const QString& rotulo,
                                      const QString& justificativa, const QString& lancamento, Currency valor) {
    QString t = imp_.montarCabecalhoComprovante() + LF + QStringLiteral("<b><ce>") + titulo +
                QStringLiteral("</ce></b>") + LF + QStringLiteral("<b><ce>") + via + QStringLiteral("</ce></b>") + LF +
                LF + QStringLiteral("<ce>Numero: ") + lancamento + QStringLiteral("   ") + imp_.linhaDataHora() +
                QStringLiteral("</ce>") + LF + LF + montarLinhaComValor(47, rotulo + QStringLiteral(" R$"), valor00(valor)) +
                LF;
    if (!justificativa.isEmpty()) t += QStringLiteral("Justificativa: ") + vendor::textoLiteral(justificativa, TLinguagemTags::Epson) + LF;
    return t + LF + TRACOS48 + LF + QStringLiteral("<ce>") + vendor::textoLiteral(imp_.linhaOperador(), TLinguagemTags::Epson) +
           QStringLiteral("</ce>") + LF +
           QStringLiteral("<gui></gui>");
}

// What is added here carries no tags: centring is done by centralizarTexto over 48 columns. That
// is why the justification and the operator's line go in without textoLiteral, unlike in the
// tagged builders.
QString TComprovanteCaixa::textoBematech(const QString& titulo, const QString& via, const QString& rotulo,
                                         const QString& justificativa, const QString& lancamento, Currency valor) {
    QString t = imp_.montarCabecalhoComprovante() + LF + centralizarTexto(48, titulo) + LF + LF +
                centralizarTexto(48, via) + LF + LF +
                centralizarTexto(48, QStringLiteral("Numero: ") + lancamento + QStringLiteral("   ") +
                                         imp_.linhaDataHora()) +
                LF + LF + montarLinhaComValor(47, rotulo + QStringLiteral(" R$"), valor00(valor)) + LF;
    if (!justificativa.isEmpty())
        t += centralizarTexto(48, QStringLiteral("Justificativa: ") + justificativa) + LF;
    // imprimirBematech adds the final CR.
    return t + LF + TRACOS48 + LF + centralizarTexto(48, imp_.linhaOperador()) + LF;
}

// Takes a flag instead of the copy's name because the two copies differ in more than their
// heading: blank lines, the justification rule and the closing commands all depend on it.
QString TComprovanteCaixa::textoComponente(const QString& titulo, bool gerencia, const QString& rotulo,
                                           const QString& justificativa, const QString& lancamento, Currency valor) {
    const QString cabecalho = imp_.montarCabecalhoComprovante() + LF + QStringLiteral("<CE> ") + titulo +
                              QStringLiteral(" </CE>") + LF;
    const QString numero = QStringLiteral("<CE> Numero: ") + lancamento + QStringLiteral("   ") + imp_.linhaDataHora() +
                           QStringLiteral(" </CE>") + LF;
    const QString V = montarLinhaComValor(47, rotulo + QStringLiteral(" R$"), valor00(valor));
    // The typed justification and the operator's name go as written, never
    // read as the component's tags.
    const QString J = QStringLiteral("Justificativa: ") + vendor::textoLiteral(justificativa, TLinguagemTags::Componente) + LF;
    const QString fim = QStringLiteral("</linha_simples>") + vendor::textoLiteral(imp_.linhaOperador(), TLinguagemTags::Componente) +
                        QString(5, QLatin1Char('\n'));
    // The management copy ends with a partial cut and then the reset, while the cashier's copy
    // below resets first and ends with a full cut. The justification line is present here whatever
    // the title.
    if (gerencia)
        return cabecalho + QStringLiteral("<CE> Via da gerencia </CE>") + LF + numero + V + LF + J + fim +
               QStringLiteral(" </corte_parcial>") + QStringLiteral("</zera>");
    // An opening leaves out the justification line altogether; for other titles the label is
    // printed even when the justification is empty.
    return cabecalho + QStringLiteral("<CE> Via do caixa </CE>") + LF + numero + LF + V + LF + LF +
           (tituloDeAbertura(titulo) ? QString() : J) + fim + QStringLiteral("</zera>") +
           QStringLiteral(" </corte_total>");
}

// Returns the page as lines of 48 columns, whatever widths are passed: with larguraTraco 42 the
// rule is 42 dashes followed by 6 blanks. Callers may therefore join the lines with or without
// line breaks.
QStringList TComprovanteCaixa::pecasA4(const QString& titulo, const QString& via, const QString& rotulo,
                                       const QString& justificativa, const QString& lancamento, Currency valor,
                                       int larguraTraco, int larguraValor) {
    const TConfiguracoesPrincipal& p = imp_.principal;
    const QString tracos(larguraTraco, QLatin1Char('-'));
    // The list order is the order on the page, and the single-blank pieces become blank lines. A
    // long piece only pushes the rest down: a justification of 60 characters plus its 15-character
    // label makes 75, so two lines (48 and 27).
    const QStringList pecas{
        p.razaoSocialEmitente,
        mascararDocumentoEmitente(p.CNPJ_Emitente),
        p.IE_Emitente + QStringLiteral("     Insc. Municipal: ") + p.IM_Emitente,
        p.enderecoEmitente + QStringLiteral(", ") + p.numeroLogradouroEmitente + QStringLiteral(", ") + p.bairroEmitente,
        p.cidadeEmitente + QLatin1Char('-') + p.vEstado + QStringLiteral(" Fone: ") + p.foneEmitente,
        tracos,
        QStringLiteral(" "),
        titulo,
        via,
        QStringLiteral("Numero: ") + lancamento + QStringLiteral("   ") + imp_.linhaDataHora(),
        QStringLiteral(" "),
        QStringLiteral(" "),
        montarLinhaComValor(larguraValor, rotulo + QStringLiteral(" R$"), valor00(valor)),
        QStringLiteral(" "),
        QStringLiteral("Justificativa: ") + justificativa,
        tracos,
        imp_.turno.codigoOperador + QLatin1Char('-') + imp_.nomeOperador(),
    };
    QStringList r;
    for (const QString& peca : pecas) r << linhas48(peca);
    return r;
}

void TComprovanteCaixa::impressaoSuprimSangriaAbertura(const QString& titulo, const QString& rotulo,
                                                       const QString& justificativa, const QString& lancamento,
                                                       Currency valor) {
    // With no printer model configured the test stops here: the question is not shown and the
    // receipt goes to A4.
    if (!imp_.modelo().isEmpty() &&
        ui::mostrar({QStringLiteral("Selecione Sim para impressão na impressora de 40 colunas, e Não para impressora "
                                    "papel A4."),
                     QStringLiteral("Confirmação"), ui::Icone::Pergunta, ui::Botoes::SimNao, ui::Resposta::Sim}) ==
            ui::Resposta::Sim)
        imprimir40Colunas(titulo, rotulo, justificativa, lancamento, valor);
    else
        imprimirA4(titulo, rotulo, justificativa, lancamento, valor);
}

// Each model pairs one text builder with one send call, so a new model needs both. The cashier's
// copy is sent before the management question is asked, so the operator answers with that copy
// already sent.
void TComprovanteCaixa::imprimir40Colunas(const QString& titulo, const QString& rotulo, const QString& justificativa,
                                          const QString& lancamento, Currency valor) {
    const QString& m = imp_.modelo();
    const bool sangria = tituloDeSangria(titulo);
    // Opened outside the try: if opening throws, this method does not call fecharPorta. Once it is
    // open, both the normal end and the catch close it.
    imp_.abrirPorta(true);
    try {
        imp_.abrirGaveta();
        if (m == QLatin1String("DARUMA")) {
            int r = imp_.imprimirDaruma(textoDaruma(titulo, VIA_CAIXA, rotulo, justificativa, lancamento, valor));
            // The withdrawal form always gives a reason: then no question.
            // A copy that failed is told even when the next one prints.
            if (sangria && (!justificativa.isEmpty() || perguntarViaGerencia())) {
                const int gerencia =
                    imp_.imprimirDaruma(textoDaruma(titulo, VIA_GERENCIA, rotulo, justificativa, lancamento, valor));
                // Code 1 counts as success, so the first failure is the one kept: 1 then -4
                // reports -4, while -4 then 1 still reports -4.
                if (r == 1) r = gerencia;
            }
            // Called once, after both copies, with the single code kept above.
            TImpressaoComprovantes::mostrarRetornoDaruma(
                r, QStringLiteral("impressaoSuprimSangriaAbertura - Impressora Daruma"));
        } else if (m == QLatin1String("EPSON")) {
            imp_.imprimirEpson(textoEpson(titulo, VIA_CAIXA, rotulo, justificativa, lancamento, valor));
            // Here, as for the remaining models, a withdrawal asks even when a justification was
            // given; only the Daruma branch skips the question.
            if (sangria && perguntarViaGerencia())
                imp_.imprimirEpson(textoEpson(titulo, VIA_GERENCIA, rotulo, justificativa, lancamento, valor));
        } else if (m == QLatin1String("BEMATECH")) {
            imp_.imprimirBematech(textoBematech(titulo, VIA_CAIXA, rotulo, justificativa, lancamento, valor));
            if (sangria && perguntarViaGerencia())
                imp_.imprimirBematech(textoBematech(titulo, VIA_GERENCIA, rotulo, justificativa, lancamento, valor));
        } else if (m == QLatin1String("ELGINI9") || m == QLatin1String("SPOOLER")) {
            imp_.imprimirComponente(textoComponente(titulo, false, rotulo, justificativa, lancamento, valor));
            if (sangria && perguntarViaGerencia())
                imp_.imprimirComponente(textoComponente(titulo, true, rotulo, justificativa, lancamento, valor));
        }
    } catch (...) {
        imp_.fecharPorta();
        throw;
    }
    // The port is closed after the receipt (it used to stay open).
    imp_.fecharPorta();
}

// A title other than a withdrawal ends after one preview. A withdrawal previews both copies
// without asking, then builds the text for the print command, where the question decides whether
// the management copy is included.
void TComprovanteCaixa::imprimirA4(const QString& titulo, const QString& rotulo, const QString& justificativa,
                                   const QString& lancamento, Currency valor) {
    IComprovantesA4& a4 = comprovantesA4();
    // Joined with no separator, so the rows are held only by each line being exactly 48
    // characters; a shorter line would shift everything after it.
    a4.visualizarComprovanteTEF(pecasA4(titulo, VIA_CAIXA, rotulo, justificativa, lancamento, valor).join(QString()));
    if (!tituloDeSangria(titulo)) return;
    // Kept in a variable because the same lines serve the preview and, if the operator agrees, the
    // text below.
    const QStringList gerencia = pecasA4(titulo, VIA_GERENCIA, rotulo, justificativa, lancamento, valor);
    a4.visualizarComprovanteTEF(gerencia.join(QString()));

    const QString brancos(48, QLatin1Char(' '));
    // Built again with a rule and a value line of 42 columns for the text; the lines themselves
    // are still padded to 48.
    QStringList linhas = pecasA4(titulo, VIA_CAIXA, rotulo, justificativa, lancamento, valor, 42, 42);
    linhas << brancos << brancos << brancos << brancos;
    if (perguntarViaGerencia()) linhas << gerencia << brancos << brancos << brancos << brancos;
    // The cut mark goes in once, after the last copy, so both copies come out on one strip with
    // four blank lines between them.
    linhas << CORTE_TEXTO;
    const QString texto = linhas.join(QStringLiteral("\r\n"));
    // The editor is optional. It is filled before the file is written, so it shows the receipt
    // even when gravarTexto throws.
    if (editor_) editor_->setPlainText(texto);
    // A Texto.txt that cannot be written (a full disk, the file missing, the
    // command before still reading it) goes on to the caller like any print
    // failure: the operation is stored, and the operator is told its receipt
    // was not printed (it used to end here without a word).
    imp_.gravarTexto(texto);
    // Must follow gravarTexto: if the write throws, the command is not run and cannot print the
    // text of an earlier receipt.
    imp_.executarComando(imp_.caminhoComandoImpressao());
}
