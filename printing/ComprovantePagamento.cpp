/*
 * Turns a recorded payment into a printed receipt, on 40-column paper or on A4. The receipt number
 * is settled first, since the number shown and the documents listed both depend on it; the
 * operator then picks the paper. The A4 path fills a structure and hands it to the A4 printing,
 * while the other path builds plain lines once and gives them a different ending for the component
 * or for the text file. Amounts, total and words come from the same five means of payment on both
 * papers.
 */
#include "printing/ComprovantePagamento.h"

#include "core/Configuracoes.h"
#include "core/Funcoes.h"
#include "platform/ui/Mensagem.h"
#include "platform/money/TextoDecimal.h"
#include "devices/vendor/BibliotecaVendor.h"
#include "printing/DocumentosRecibo.h"
#include "printing/RelPedidos.h"

namespace {

const QString LF = QStringLiteral("\n");

// The total written "0.00" and, when it fits the 12 characters the words
// routine reads, in words; empty otherwise (one thousand million or more).
QString totalPorExtenso(const QString& total) {
    // 999999999 with its mark and two decimals takes exactly 12 characters; one more digit makes
    // 13 and the words are given up. Shorter totals are padded to the fixed width of 12.
    if (total.size() > 12) return {};
    return valorPorExtenso(completarComEspacos(total, 12, 0));
}

// The receipt carries no total of its own: 50 in cash and 30 by card give 80 here, and both the
// figures and the words start from this sum.
Currency totalDe(const TDadosRecibo& d) { return d.dinheiro + d.cheque + d.transferencia + d.credito + d.cartao; }

QString v00(Currency valor) { return decimal::formatarMoeda(valor); }

// The receipt as printed: numbered after the receipt its documents are read
// from, the sale's own when the screen gives none (reciboDosDocumentos);
// as given when there is none to find.
TDadosRecibo numeradoPelosDocumentos(db::Conexao& conexao, const TDadosRecibo& dados) {
    bool ok = false;
    const int dado = dados.numeroRecibo.trimmed().toInt(&ok);
    TDadosRecibo d = dados;
    // Empty text, letters, "0" and negative numbers all fail this test and go on to the look-up by
    // customer, launch and status; a number from 1 up is kept without touching the database.
    if (ok && dado >= 1) return d;
    // A customer code that is not a number becomes 0 here without complaint; nomeDoCliente is the
    // one that refuses it later.
    const int achado = reciboDosDocumentos(conexao, 0, d.codigoCliente.trimmed().toInt(), d.numeroLancamento,
                                           d.statusLancamento);
    if (achado >= 1) d.numeroRecibo = QString::number(achado);
    return d;
}

}  // namespace

TComprovantePagamento::TComprovantePagamento(TImpressaoComprovantes& impressao, db::Conexao& conexao)
    : imp_(impressao), conexao_(conexao) {}

QString TComprovantePagamento::nomeDoCliente(const QString& codigoCliente) const {
    bool ok = false;
    const int codigo = codigoCliente.trimmed().toInt(&ok);
    // toInt gives 0 when it fails, so without this check a mistyped code would be looked up as
    // customer 0.
    if (!ok) throw Excecao(QStringLiteral("'") + codigoCliente + QStringLiteral("' não é um número inteiro válido"));
    // The name every printed document gives the person (a company's
    // corporate name by its flag), as the settlement's receipt and the order
    // copy print it.
    return lerNomeImpresso(conexao_, codigo);
}

QList<TDocumentoRecibo> TComprovantePagamento::lerDocumentos(const TDadosRecibo& d) const {
    bool ok = false;
    // Text that is not a number is passed on as receipt 0, the same value the numbering look-up
    // uses for "no receipt given".
    const int numero = d.numeroRecibo.trimmed().toInt(&ok);
    QList<TDocumentoRecibo> r;
    for (const TLinhaDocumentoRecibo& l : lerDocumentosDoRecibo(conexao_, ok ? numero : 0,
                                                                d.codigoCliente.trimmed().toInt(), d.numeroLancamento,
                                                                d.statusLancamento)) {
        TDocumentoRecibo doc;
        doc.lancamento = l.lancamento;
        // A row without a valid date keeps an empty text, which montarLinhas still pads to the
        // column's width, so the document and amount stay in place.
        doc.dataEmissao = l.emissao.isValid() ? l.emissao.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        doc.documento = l.documento;
        doc.valor = l.valor;
        r << doc;
    }
    return r;
}

QStringList TComprovantePagamento::montarLinhas(const TDadosRecibo& d, const QString& nomeCliente,
                                                const QList<TDocumentoRecibo>& documentos) const {
    // Still empty here means that no receipt was found for the sale either; this paper then shows
    // "0", whereas the A4 one leaves the number out.
    const QString numero = d.numeroRecibo.isEmpty() ? QStringLiteral("0") : d.numeroRecibo;
    const QString total = v00(totalDe(d));
    QStringList l = imp_.montarCabecalho40Colunas().split(LF);   // five lines and the empty one after them
    l << QStringLiteral(" ")
      << QStringLiteral("RECIBO      n:  ") + numero + QStringLiteral("      Emissao: ") + d.dataEmissao
      << QStringLiteral(" ");
    // The same limit as in totalPorExtenso: a longer total drops the line altogether instead of
    // leaving an empty one.
    if (total.size() <= 12) l << totalPorExtenso(total);
    l << QStringLiteral(" ") << QStringLiteral(" ") << QStringLiteral("Recebi(emos) de(a) ") + nomeCliente
      << QStringLiteral(", a importância líquida acima discriminada.")
      << QStringLiteral("Correspondente à Recebimento de Título(s), ")
      << QStringLiteral("para clareza firmo o presente.             ") << QStringLiteral(" ")
      << centralizarTexto(40, QStringLiteral("FORMA DE PAGAMENTO: "));
    // The labels are all 19 characters long, so centred lines with amounts of equal length line up
    // under each other.
    const std::pair<const char*, Currency> formas[] = {
        {"Dinheiro.........: ", d.dinheiro}, {"Cheque ..........: ", d.cheque}, {"Credito..........: ", d.credito},
        {"Cartao...........: ", d.cartao},   {"Deposito/Pix.....: ", d.transferencia}};
    for (const auto& [rotulo, valor] : formas)
        if (valor > Currency()) l << centralizarTexto(40, QString::fromUtf8(rotulo) + v00(valor));
    // The titles follow the widths used for the rows below: 12 for the launch, 11 for the date (10
    // characters and a space) and 13 for the document. Change both together.
    l << QStringLiteral(" ") << QStringLiteral("LANCAMENTO  EMISSAO    DOCUMENTO    VALOR");
    for (const TDocumentoRecibo& doc : documentos)
        l << completarComEspacos(doc.lancamento, 12, 1) + completarComEspacos(doc.dataEmissao, 11, 1) +
                 completarComEspacos(doc.documento, 13, 1) + decimal::formatarMoeda(doc.valor, true);
    l << QStringLiteral(" ") << centralizarTexto(40, QStringLiteral("Documento sem valor fiscal")) << QStringLiteral(" ")
      << QStringLiteral(" ") << centralizarTexto(40, QString(35, QLatin1Char('-')))
      << QStringLiteral("                RESPONSAVEL") << QStringLiteral(" ");
    return l;
}

void TComprovantePagamento::impressaoRecibo(const TDadosRecibo& dados) {
    // From here on only the numbered copy is used, so both papers show the number their documents
    // are read by.
    const TDadosRecibo d = numeradoPelosDocumentos(conexao_, dados);
    const bool quarentaColunas =
        ui::mostrar({QStringLiteral("Selecione Sim para imprimir o recibo no papel 40 colunas ou Não impressora papel "
                                    "A4."),
                     QStringLiteral("Confirmação"), ui::Icone::Pergunta, ui::Botoes::SimNao, ui::Resposta::Sim}) ==
        ui::Resposta::Sim;
    // Any answer other than Sim leads to A4, which returns before the drawer is opened.
    if (!quarentaColunas) {
        TDadosReciboA4 a4;
        a4.codigoCliente = d.codigoCliente;
        a4.nomeCliente = nomeDoCliente(d.codigoCliente);
        // No receipt number is made up: "0" and empty print none.
        a4.numeroRecibo = d.numeroRecibo == QLatin1String("0") ? QString() : d.numeroRecibo;
        a4.dataEmissao = d.dataEmissao;
        a4.total = v00(totalDe(d));
        a4.extenso = totalPorExtenso(a4.total);
        a4.formaPagamento = QStringLiteral("Forma de pagamento: ");
        const std::pair<const char*, Currency> formas[] = {{" Dinheiro: ", d.dinheiro},
                                                           {" Cheque: ", d.cheque},
                                                           {" Deposito/Transferencia/Pix: ", d.transferencia},
                                                           {" Crédito: ", d.credito},
                                                           {" Cartão: ", d.cartao}};
        for (const auto& [rotulo, valor] : formas)
            if (valor != Currency()) a4.formaPagamento += QString::fromUtf8(rotulo) + v00(valor);
        // The documents are not read on this path; launch and status go along to identify the
        // sale.
        a4.numeroLancamento = d.numeroLancamento;
        a4.statusLancamento = d.statusLancamento;
        comprovantesA4().imprimirReciboA4(a4);
        return;
    }

    imp_.abrirGaveta();
    QStringList linhas = montarLinhas(d, nomeDoCliente(d.codigoCliente), lerDocumentos(d));
    if (imp_.modelo() == QLatin1String("ELGINI9")) {
        // The whole 40-column header is printed, the company name included.
        // Every line is the receipt's own text (the customer's name among
        // them): none is read as the component's tags.
        QString texto;
        for (const QString& linha : linhas) texto += vendor::textoLiteral(linha, vendor::TLinguagemTags::Componente) + LF;
        // These tags are added after the lines were made literal, so the component still obeys
        // them. The four line feeds come before the cut.
        texto += QString(4, QLatin1Char('\n')) + QStringLiteral("</corte_parcial>") + QStringLiteral("</zera>");
        // A receipt that did not print is the caller's to tell; the port is
        // closed first.
        imp_.imprimirComponenteNaPorta(texto);
        return;
    }
    // Only the text-file models get the operator line, five blank lines and the cut mark, which
    // must stay last.
    linhas << QString(41, QLatin1Char('-')) << centralizarTexto(40, imp_.linhaOperador());
    for (int i = 0; i < 5; ++i) linhas << QStringLiteral(" ");
    linhas << CORTE_TEXTO;
    imp_.imprimirArquivoTexto(linhas.join(QStringLiteral("\r\n")));
}

void impressaoRecibo(TImpressaoComprovantes& impressao, db::Conexao& conexao, const TDadosRecibo& dados) {
    TComprovantePagamento(impressao, conexao).impressaoRecibo(dados);
}
