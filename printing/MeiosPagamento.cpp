/*
 * Reads what the stored sales of a period received in each payment means and lays the figures out
 * for one of several printers or for a text file. The data goes one way: the filter becomes a
 * statement, its rows are added into seven figures, and one text builder per model turns them into
 * tagged or plain text. The builders share the amount lines and the period and time texts, so a
 * change there reaches each layout. The last method runs the whole sequence and keeps the printer
 * port open only around the printing itself.
 */
#include "printing/MeiosPagamento.h"
#include "core/ComparacaoCodigos.h"

#include "core/Configuracoes.h"
#include "core/Funcoes.h"
#include "core/HistoricosCaixa.h"
#include "core/LancamentoNaNota.h"
#include "core/PartesLancamento.h"
#include "core/RecebivelCartao.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/text/Windows1252.h"
#include "platform/ui/Mensagem.h"
#include "devices/ImpressaoComprovantes.h"
#include "devices/InterfaceVendor.h"
#include "devices/uFuncoesECF.h"

namespace {

const QString LF = QStringLiteral("\n");
const QString TITULO = QStringLiteral("MEIOS DE PAGAMENTO (Pedidos)");
// As wide as the 48 columns that the Bematech and file layouts centre their lines on.
const QString TRACOS = QString(48, QLatin1Char('-'));
// Padded like the labels of linhasValor, so that the total starts in the same column as the
// amounts above it.
const QString TOTAL = QStringLiteral("TOTAL                ");

}  // namespace

// The operator part brings its own two leading spaces, which separate it from the till part and
// stay when it stands alone.
QString TFiltroMeiosPagamento::texto() const {
    QString t;
    if (somenteEsteCaixa) t += QStringLiteral("Caixa: ") + numeroDoCaixa;
    if (somenteOperador) t += QStringLiteral("  Operador: ") + codigoOperador;
    return t;
}

// The optional clauses name parameters that lerMeiosPagamento binds under the same conditions; a
// clause added on one side needs its binding on the other. Grouping is by the stored payment text,
// so one means can come back in several rows.
QString sqlMeiosPagamento(const TFiltroMeiosPagamento& f, int recebiveisFora) {
    // Every row a stored sale leaves in Caixa: its own ('F') and those of
    // its card receivables ('B': the second and later cards, every card of a
    // sale with crediário), as the partial closing counts them, their marks
    // in any spelling the shop's database matches (core/HistoricosCaixa.h).
    // An order turned into a note is left out (core/LancamentoNaNota.h),
    // and so are the card receivables of its sale, which keep no link to
    // the note: `recebiveisFora` of them, bound as :RFP<n>/:RFL<n>
    // (recebiveisCartaoDeVendasNaNota, core/RecebivelCartao.h, pairs them
    // with their sale as every other reader does).
    QString sql = QStringLiteral(
        "Select C.dsExtenso, C.dsDeb_Cred, Sum(C.vlValor) as Valor\n"
        "From Lancto L {NOLOCK} inner Join Caixa C {NOLOCK}\n"
        "ON C.cdPessoa = L.cdPessoa and C.dsstatus = L.dsstatus and C.dslancamento = L.dsLancamento\n"
        "Where C.dtData between :DATA3 and :DATA4 and ") + statusSql(QStringLiteral("C.dsStatus"), {"F", "B"}) + QStringLiteral("\n"
        "and ") + lancamento::semNota(QStringLiteral("L")) + QStringLiteral("\n"
        "and ") + lancamento::linhaNaoCancelada(QStringLiteral("L")) + QStringLiteral("\n"
        "and UPPER(RTRIM(C.dsFlag)) = 'F' and ") + caixaCreditoSql(QStringLiteral("C.dsDeb_Cred")) + QStringLiteral(" and ") +
        caixaDoTipoSql(QStringLiteral("C.dsCaixa"), caixaTipoSql(caixaVendaDeProdutos())) + QStringLiteral("\n");
    // With recebiveisFora = 2 this adds two clauses, on :RFP0/:RFL0 and :RFP1/:RFL1. The card
    // receivable test inside each keeps an ordinary launch with the same person and number in the
    // sum. The .arg(i) belongs to the last literal only, so the text built before it is not
    // searched for place markers.
    for (int i = 0; i < recebiveisFora; ++i)
        sql += QStringLiteral("and not (") + lancamento::recebivelDeCartao(QStringLiteral("L")) +
               QStringLiteral(" and L.cdPessoa = :RFP%1 and RTRIM(L.dsLancamento) = :RFL%1)\n").arg(i);
    if (f.somenteEsteCaixa) sql += QStringLiteral("and C.cd_caixa = :CAIXA2\n");
    if (f.somenteOperador) sql += QStringLiteral("and C.cdPessoa_1 = :OPERADOR\n");
    return sql + QStringLiteral("Group By C.dsExtenso, C.dsDeb_Cred\nOrder By C.dsExtenso");
}

TFigurasMeiosPagamento lerMeiosPagamento(db::Conexao& conexao, const TFiltroMeiosPagamento& f) {
    // Days typed the wrong way round hold no day at all: told as they are,
    // not as a period without sales.
    if (f.inicio.isValid() && f.fim.isValid() && f.inicio > f.fim)
        throw Excecao(QStringLiteral("A data inicial %1 é posterior à data final %2: nada foi impresso. Corrija o "
                                     "período.")
                          .arg(f.inicio.toString(QStringLiteral("dd/MM/yyyy")),
                               f.fim.toString(QStringLiteral("dd/MM/yyyy"))));
    // Read before the statement is built, because the length of this list decides how many pairs
    // of parameters the statement holds.
    const QList<TChaveRecebivel> fora = recebiveisCartaoDeVendasNaNota(conexao, f.inicio, f.fim);
    db::Query q(conexao);
    q.setSQL(sqlMeiosPagamento(f, int(fora.size())));
    for (int i = 0; i < fora.size(); ++i) {
        // The index runs from 0 as in sqlMeiosPagamento, so pair i of the statement receives
        // receivable i of the list.
        q.param(QStringLiteral("RFP%1").arg(i), fora.at(i).cdPessoa);
        q.param(QStringLiteral("RFL%1").arg(i), fora.at(i).dsLancamento);
    }
    // Days, as the till rows keep them (a day's midnight may not exist on the computer's clock).
    q.param(QStringLiteral("DATA3"), f.inicio);
    // "between" includes both ends: the same day in both parameters reads that one day.
    q.param(QStringLiteral("DATA4"), f.fim);
    if (f.somenteEsteCaixa) {
        bool ok = false;
        // The till number is kept as text and compared as a number: "01" is bound as 1, while an
        // empty text or "A1" throws before the query is opened.
        const int caixa = f.numeroDoCaixa.trimmed().toInt(&ok);
        if (!ok) throw Excecao(QStringLiteral("'%1' não é um número de caixa válido.").arg(f.numeroDoCaixa));
        q.param(QStringLiteral("CAIXA2"), caixa);
    }
    if (f.somenteOperador) q.param(QStringLiteral("OPERADOR"), f.codigoOperador.trimmed().toInt());
    q.open();
    TFigurasMeiosPagamento v;
    for (; !q.eof(); q.next()) {
        // Set by the first row of whatever kind, so a period whose rows are all Outro is not
        // reported as empty.
        v.vazio = false;
        // Groups of one means in other spellings add up.
        const Currency valor = q.campo(QStringLiteral("Valor")).asCurrency();
        // Adding rather than assigning matters here: two card rows of 10,00 and 5,00 under
        // different texts give cartao = 15,00.
        switch (meioDaLinhaCaixa(q.campo(QStringLiteral("dsExtenso")).asString())) {
        case MeioCaixa::Dinheiro: v.dinheiro += valor; break;
        case MeioCaixa::ChequeVista: v.chequeVista += valor; break;
        case MeioCaixa::ChequePrazo: v.chequePrazo += valor; break;
        case MeioCaixa::Cartao: v.cartao += valor; break;
        case MeioCaixa::Prazo: v.prazo += valor; break;
        case MeioCaixa::Credito: v.credito += valor; break;
        case MeioCaixa::Deposito: v.deposito += valor; break;
        // Enters no figure, and so does not enter total(), which sums the seven figures alone.
        case MeioCaixa::Outro: break;
        }
    }
    return v;
}

QString TComprovanteMeiosPagamento::emitidos(const TFiltroMeiosPagamento& f) const {
    return QStringLiteral("Emitidos entre ") + f.inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" e ") +
           f.fim.toString(QStringLiteral("dd/MM/yyyy"));
}

// The day comes from the shift and only the time of day from agora(), so the two need not belong
// to the same calendar day.
QString TComprovanteMeiosPagamento::data() const {
    return QStringLiteral("Data: ") + imp_.turno.dataServidor + QStringLiteral(" Hora: ") +
           imp_.agora().toString(QStringLiteral("hh:mm:ss"));
}

// With 100,00 in cheques at sight and 50,00 post-dated, the Daruma layout prints 100,00 and then
// 50,00 on the extra line; the others print a single 150,00. Either way the lines add up to
// total().
QStringList TComprovanteMeiosPagamento::linhasValor(const TFigurasMeiosPagamento& v, bool daruma) const {
    // The Daruma layout's cheque line holds the cheques at sight only; the
    // post-dated ones, when there are any, follow on a line of their own, so
    // that the printed lines add up to the TOTAL.
    const Currency cheque = daruma ? v.chequeVista : v.chequeVista + v.chequePrazo;
    // The labels are padded to one width, which lines up the amounts in the layouts that do not
    // centre them.
    QStringList linhas{QStringLiteral("Dinheiro:            ") + v.dinheiro.formatar(2),
                       QStringLiteral("Cheque:              ") + cheque.formatar(2)};
    if (daruma && v.chequePrazo != Currency()) linhas << QStringLiteral("Cheque pré:          ") + v.chequePrazo.formatar(2);
    linhas << QStringLiteral("Cartao:              ") + v.cartao.formatar(2)
           << QStringLiteral("A prazo:             ") + v.prazo.formatar(2)
           << QStringLiteral("Credito:             ") + v.credito.formatar(2)
           << QStringLiteral("Deposito Bancario:   ") + v.deposito.formatar(2);
    return linhas;
}

// Line breaks are written as tags here, not as line feeds, so each piece added to this text has to
// bring its own.
QString TComprovanteMeiosPagamento::textoDaruma(const TFiltroMeiosPagamento& f, const TFigurasMeiosPagamento& v) {
    QString t = imp_.montarCabecalhoComprovante() + QStringLiteral("<l></l>") + QStringLiteral("<b><ce>") + TITULO +
                QStringLiteral("</ce></b><sl>2</sl>") + QStringLiteral("<b><ce>") + emitidos(f) +
                QStringLiteral("</ce></b><sl>02</sl>") + QStringLiteral("<b><ce>") + data() +
                QStringLiteral("</ce></b><sl>2</sl>") + QStringLiteral("<b><ce>") + f.texto() +
                QStringLiteral("</ce></b><sl>2</sl>");
    for (const QString& l : linhasValor(v, true)) t += l + QStringLiteral("<l></l>");
    return t + TRACOS + QStringLiteral("<l></l>") + TOTAL + v.total().formatar(2) + QStringLiteral("<l></l>") +
           QStringLiteral("<ce><c>") + rodape_ + QStringLiteral("</ce></c>");
}

QString TComprovanteMeiosPagamento::textoEpson(const TFiltroMeiosPagamento& f, const TFigurasMeiosPagamento& v) {
    QString t = imp_.montarCabecalhoComprovante() + LF;
    for (const QString& l : {TITULO, emitidos(f), data(), f.texto()})
        t += QStringLiteral("<b><ce>") + l + QStringLiteral("</ce></b>") + LF + LF;
    for (const QString& l : linhasValor(v, false)) t += l + LF;
    return t + TRACOS + LF + TOTAL + v.total().formatar(2) + LF + QStringLiteral("<ce>") + rodape_ +
           QStringLiteral("</ce>") + LF + QStringLiteral("<gui></gui><g></g>");
}

// The five line feeds stand between the footer and the cut tag, so the paper advances before it is
// cut.
QString TComprovanteMeiosPagamento::textoComponente(const TFiltroMeiosPagamento& f, const TFigurasMeiosPagamento& v) {
    QString t = imp_.montarCabecalhoComprovante() + LF;
    for (const QString& l : {TITULO, emitidos(f), data(), f.texto()})
        t += QStringLiteral("<n><ce>") + l + QStringLiteral("</ce></n>") + LF + LF;
    for (const QString& l : linhasValor(v, false)) t += l + LF;
    return t + TRACOS + LF + TOTAL + v.total().formatar(2) + LF + QStringLiteral("<ce>") + rodape_ +
           QStringLiteral("</ce>") + QString(5, QLatin1Char('\n')) + QStringLiteral("</corte_parcial></zera>");
}

// Returns six parts in a fixed order: the header, four title lines, then the body with the
// amounts, total and footer. imprimirMeiosPagamento picks the style of each part by its position,
// so a part added or moved here changes which ones print as titles.
QStringList TComprovanteMeiosPagamento::textosBematech(const TFiltroMeiosPagamento& f,
                                                       const TFigurasMeiosPagamento& v) {
    QStringList r{imp_.montarCabecalhoComprovante() + LF + LF};
    for (const QString& l : {TITULO, emitidos(f), data(), f.texto()}) r << centralizarTexto(48, l) + LF + LF;
    QString corpo;
    for (const QString& l : linhasValor(v, false)) corpo += centralizarTexto(48, l) + LF;
    corpo += centralizarTexto(48, TRACOS) + LF + centralizarTexto(48, TOTAL + v.total().formatar(2)) + LF +
             centralizarTexto(48, rodape_) + LF;
    return r << corpo;
}

QString TComprovanteMeiosPagamento::textoArquivo(const TFiltroMeiosPagamento& f,
                                                 const TFigurasMeiosPagamento& v) const {
    const TConfiguracoesPrincipal& p = imp_.principal;
    // Most lines end in CR CR LF. The text must close with this same ending, because the caller
    // chops its last two characters before writing.
    const QString fim = QStringLiteral("\r\r\n");
    auto c = [](const QString& l) { return centralizarTexto(48, l); };
    QString t = c(TITULO) + fim + QStringLiteral("\r\n") + c(p.razaoSocialEmitente) + QStringLiteral("\r\n");
    t += c(QStringLiteral("CNPJ-") + mascararDocumentoEmitente(p.CNPJ_Emitente)) + fim;
    t += c(QStringLiteral("I.E-") + p.IE_Emitente + QStringLiteral("     Insc. Municipal: ") + p.IM_Emitente) + fim;
    t += c(p.enderecoEmitente + QStringLiteral(", ") + p.numeroLogradouroEmitente + QStringLiteral(", ") +
           p.bairroEmitente) +
         fim;
    t += c(p.cidadeEmitente + QLatin1Char('-') + p.vEstado + QStringLiteral(" Fone: ") + p.foneEmitente) + fim;
    t += TRACOS + fim + c(emitidos(f)) + fim + c(data()) + fim + c(f.texto()) + fim;
    for (const QString& l : linhasValor(v, false)) t += c(l) + fim;
    // Has its own label with a colon instead of TOTAL, padded so that it is as long as the labels
    // of the amount lines.
    t += c(TRACOS) + fim + c(QStringLiteral("TOTAL:               ") + v.total().formatar(2)) + fim + c(rodape_) + fim;
    return t;
}

void TComprovanteMeiosPagamento::imprimirMeiosPagamento(db::Conexao& conexao, const TFiltroMeiosPagamento& filtro,
                                                        QString modelo, bool isECF) {
    if (modelo.isEmpty()) modelo = QStringLiteral("TXT");
    // The figures are read before the port is opened: a wrong period, a database error or an empty
    // result leaves the printer untouched.
    const TFigurasMeiosPagamento v = lerMeiosPagamento(conexao, filtro);
    if (v.vazio) {
        ui::aviso(QStringLiteral("Não existem dados para este período!"), QStringLiteral("Atenção"));
        return;
    }
    // Runs for the file route too, and each path below must reach fecharPorta once.
    imp_.abrirPorta(!isECF && imp_.requisitoCSC());
    try {
        // The model text is compared exactly, capitals included. The three texts sit in a braced
        // list, which C++ evaluates from left to right, so the report goes out before the feed and
        // the cut.
        if (modelo == QLatin1String("DARUMA")) {
            // Every text counts: the report that did not print is told even
            // when the feed and the cut after it go through.
            TImpressaoComprovantes::mostrarRetornoDaruma(
                TImpressaoComprovantes::primeiraFalha({imp_.imprimirDaruma(textoDaruma(filtro, v)),
                                                       imp_.imprimirDaruma(QStringLiteral("<l></l>")),
                                                       imp_.imprimirDaruma(QStringLiteral("<sl>2</sl><gui></gui>"))}),
                QStringLiteral("Daruma DLL Framework"), true);
        } else if (modelo == QLatin1String("EPSON")) {
            imp_.imprimirEpson(textoEpson(filtro, v));
        } else if (modelo == QLatin1String("BEMATECH")) {
            // Every part counts, the header's name too: the first one that
            // fails is the answer (the title lines in bold).
            const QStringList textos = textosBematech(filtro, v);
            TInterfaceBematech& bematech = interfaceBematech();
            QList<TImpressaoComprovantes::TParteBematech> partes;
            // Of the six parts, i = 0 and i = 5 (header and body) get the last value 0, and the
            // four titles between them get 1.
            for (int i = 0; i < textos.size(); ++i)
                partes.append({textos[i], 2, (i == 0 || i == textos.size() - 1) ? 0 : 1});
            const int r = imp_.imprimirPartesBematech(partes);
            verificarRetornoImpressora(r, modelo, QStringLiteral("ImprimeTextoTag"), true);
            // Comes after the result of the parts has been checked, so that the printing failure
            // is reported ahead of one from the cutter.
            verificarRetornoImpressora(bematech.AcionaGuilhotina(1), modelo, QStringLiteral("acionaGuilhotina"), true);
            acionarGaveta(QStringLiteral("BEMATECH"), imp_.principal, imp_.turno, imp_.impressora);
        } else if (modelo == QLatin1String("ELGINI9")) {
            imp_.imprimirComponente(textoComponente(filtro, v));
            imp_.abrirGaveta();
        }
    } catch (...) {
        // Closes the port on failure as well, then passes the same exception on for the dialog to
        // show.
        imp_.fecharPorta();
        throw;
    }
    imp_.fecharPorta();
    // The file is written once the port is closed, since the print command runs on its own.
    if (modelo == QLatin1String("TXT")) {
        // gravarTexto ends the text with CR LF: the last line's CR CR LF.
        QString t = textoArquivo(filtro, v);
        // The text ends in CR CR LF: chopping two characters leaves one CR, and the CR LF that
        // gravarTexto adds restores the ending. Without the chop there would be an extra line end.
        t.chop(2);
        imp_.gravarTexto(t);
        // Reached only when the file was written; a failure in gravarTexto goes to the caller
        // first.
        imp_.executarComando(imp_.caminhoComandoImpressao());
    }
}
