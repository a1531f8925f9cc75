/*
 * Prints the receipt of a settlement of instalments, either on 40 columns or as an A4 report. Both
 * layouts start from the same settlement data and read the receipt's documents, and on request the
 * customer's remaining balance, from the database while they are being composed. The 40-column
 * lines are built once and then either written as plain text or wrapped in tags for the component
 * printer. The entry function at the end chooses the paper and uses a short-lived object that
 * holds only references to the printing object and the connection.
 */
#include "printing/ReciboBaixa.h"

#include "core/PartesLancamento.h"
#include "core/PartesParcela.h"
#include "core/Configuracoes.h"
#include "core/Funcoes.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/report/Saida.h"
#include "platform/ui/Mensagem.h"
#include "devices/ImpressaoComprovantes.h"
#include "printing/RelPedidos.h"
#include "printing/RelRecibo.h"
#include "printing/DocumentosRecibo.h"
#include "platform/money/TextoDecimal.h"
#include "devices/vendor/BibliotecaVendor.h"

#include <QFile>

namespace {

const QString LF = QStringLiteral("\n");
const QString BRANCO = QStringLiteral(" ");

QString v00(Currency v) { return decimal::formatarMoeda(v); }
QString vMil(Currency v) { return decimal::formatarMoeda(v, true); }

// The amount in words, for amount texts of 3 to 12 characters; empty beyond.
QString extensoDe(const QString& valor) {
    // "999999999,99" has exactly 12 characters and is still put into words; one digit more gives
    // an empty text. The 40-column receipt then leaves the line out, and the A4 one shows an empty
    // caption.
    if (valor.size() < 3 || valor.size() > 12) return {};
    return valorPorExtenso(completarComEspacos(valor, 12, 0));
}

// A settlement finished on a later day (its receipt printed when the till
// starts again) keeps the day it was settled.
QString titulo(const TDadosReciboBaixa& d, const QString& dataServidor) {
    // A valid business date in the settlement data wins; otherwise the shift's date text is used
    // just as it stands.
    const QString emissao =
        d.dataNegocio.isValid() ? d.dataNegocio.toString(QStringLiteral("dd/MM/yyyy")) : dataServidor;
    // textoComponente searches the finished lines for this exact text to find where the header
    // ends, so both calls must be given the same arguments.
    return QStringLiteral("RECIBO      n:  ") + d.numeroRecibo + QStringLiteral("      Emissao: ") + emissao;
}

// Spaces around the number are accepted (" 123 " gives 123); an empty text or one with other
// characters throws instead of becoming 0.
int numeroDoRecibo(const QString& texto) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok) throw Excecao(QStringLiteral("'") + texto + QStringLiteral("' não é um número de recibo válido"));
    return n;
}

int codigoDoCliente(const QString& texto) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok) throw Excecao(QStringLiteral("'") + texto + QStringLiteral("' não é um número inteiro válido"));
    return n;
}

}  // namespace

TReciboBaixa::TReciboBaixa(TImpressaoComprovantes& impressao, db::Conexao& conexao)
    : imp_(impressao), conexao_(conexao) {}

// The amount received, surcharge included: 100,00 settled with 2,50 of surcharge gives 102,50.
// Both layouts take their figure and their words from it.
Currency TReciboBaixa::valorDoRecibo(const TDadosReciboBaixa& d) { return d.valorBaixa + d.acrescimoAplicado; }

Currency TReciboBaixa::saldoDevedor(const QString& codigoCliente) const {
    db::Query q(conexao_);
    // The instalments the settlement lists as owed by the customer
    // (lancamento::devidaPeloCliente: not of a launch type the customer does
    // not owe, such as what the shop owes the same person as a supplier). A
    // NULL part (written by another program) counts as zero, and each
    // instalment counts with what it is owed at the cent, as the settlement
    // reads, shows and charges it.
    q.setSQL(QStringLiteral("Select ") + parcela::saldo(QStringLiteral("P")) + QStringLiteral(" as Saldo "
        "From Parcela P {NOLOCK} Inner join Lancto L {NOLOCK} "
        "ON (P.dsLancamento = L.dsLancamento and P.cdPessoa = L.cdPessoa and P.dsStatus = L.dsStatus) "
        "Where P.cdPessoa = :CODIGO and P.dtPagamento is null and ") +
        lancamento::devidaPeloCliente(QStringLiteral("L")));
    // A customer code that is not an integer throws here, before the query is opened.
    q.param(QStringLiteral("CODIGO"), codigoDoCliente(codigoCliente));
    q.open();
    Currency saldo;
    // Each row is read at the cent before it is added, so the sum equals the sum of the
    // instalments as shown. No open instalment leaves the balance at zero.
    for (; !q.eof(); q.next()) saldo += parcela::lerSaldo(q.campo(QStringLiteral("Saldo"))).devido;
    q.close();
    return saldo;
}

// Copies the receipt's own lines one for one and keeps their order; a number that is not valid
// throws before anything is read.
QList<TDocumentoReciboBaixa> TReciboBaixa::lerDocumentos(const QString& numeroRecibo) const {
    // In the payment receipt's order, on every engine (lerLinhasDoRecibo).
    QList<TDocumentoReciboBaixa> r;
    for (const TLinhaDocumentoRecibo& l : lerLinhasDoRecibo(conexao_, numeroDoRecibo(numeroRecibo))) {
        TDocumentoReciboBaixa doc;
        doc.lancamento = l.lancamento;
        doc.documento = l.documento;
        // The line's valor is what this receipt shows as paid.
        doc.pagamento = l.valor;
        doc.emissao = l.emissao;
        doc.vencimento = l.vencimento;
        doc.acrescimo = l.acrescimo;
        doc.desconto = l.desconto;
        r << doc;
    }
    return r;
}

QStringList TReciboBaixa::montarLinhas40(const TDadosReciboBaixa& d) const {
    const QString valor = v00(valorDoRecibo(d));
    // Empty lines at the end of the header are dropped, so that the spacing before the title is
    // the single BRANCO added next, whatever the header ended with.
    QStringList l = imp_.montarCabecalho40Colunas().split(LF);
    while (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    // The blank line right after the title is counted by textoComponente, which skips the title
    // and one line more. Adding or removing a line here means changing that offset.
    l << BRANCO << titulo(d, imp_.turno.dataServidor) << BRANCO;
    const QString extenso = extensoDe(valor);
    if (!extenso.isEmpty()) l << extenso;
    // Only one field of the customer text, cut at "|", is printed here; the A4 receipt uses the
    // whole text, and only when it finds no name.
    l << BRANCO << BRANCO << QStringLiteral("Recebi(emos) de(a) ") + pegaCampoDelimitado(d.textoCliente, QStringLiteral("|"), 1)
      << QStringLiteral(" , a importancia liquida acima discriminada.")
      << QStringLiteral("Correspondente ao Recebimento de Titulo(s), para") << QStringLiteral("clareza firmo o presente.")
      << BRANCO << centralizarTexto(40, QStringLiteral("FORMA DE PAGAMENTO: "));
    const std::pair<const char*, Currency> formas[] = {
        {"Dinheiro.........: ", d.dinheiro},    {"Cheque a prazo...: ", d.chequePrazo},
        {"Credito..........: ", d.credito},     {"Cartao...........: ", d.cartao},
        {"Cheque a vista...: ", d.chequeVista}, {"Deposito bancario: ", d.deposito},
        {"Transf. bancaria: ", d.transferencia}, {"PIX: ", d.pix},
        {"Boleto bancario..: ", d.boleto}};
    // A payment form at zero or below gets no line, so the list shows only what was really used.
    for (const auto& [rotulo, v] : formas)
        if (v > Currency()) l << centralizarTexto(40, QString::fromUtf8(rotulo) + v00(v));
    l << BRANCO;
    // The balance is queried only when it is to be printed, and shows what is open at that moment,
    // not what was open when the settlement data was filled in.
    if (d.imprimeRestante)
        l << centralizarTexto(40, QStringLiteral("SALDO DEVEDOR  R$  ") + vMil(saldoDevedor(d.codigoCliente))) << BRANCO;
    l << QStringLiteral("LANCAMENTO  EMISSAO    DOCUMENTO    VALOR");
    // The columns are 12, 11 and 13 wide, as in the heading above, so the amount starts after 36
    // characters. A missing issue date is padded as an empty text, which keeps the document number
    // in its column.
    for (const TDocumentoReciboBaixa& doc : lerDocumentos(d.numeroRecibo))
        l << completarComEspacos(doc.lancamento, 12, 1) +
                 completarComEspacos(doc.emissao.isValid() ? doc.emissao.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                                     11, 1) +
                 completarComEspacos(doc.documento, 13, 1) + vMil(doc.pagamento);
    l << BRANCO << centralizarTexto(40, QStringLiteral("Documento sem valor fiscal")) << BRANCO << BRANCO
      << centralizarTexto(40, QString(36, QLatin1Char('-'))) << QStringLiteral("                RESPONSAVEL") << BRANCO;
    return l;
}

QString TReciboBaixa::textoComponente(const TDadosReciboBaixa& d) const {
    // The plain lines are reused from the first one after the title and its blank line. With a
    // header of 6 lines, the blank is at index 6, the title at 7 and the next blank at 8, so
    // copying starts at 7 + 2 = 9, with the amount in words or what follows it.
    const QStringList linhas = montarLinhas40(d);
    // The tagged header and title stand in for the plain ones: the receipt
    // shows its header once.
    const int cabecalho = linhas.indexOf(titulo(d, imp_.turno.dataServidor)) + 2;
    QString t = imp_.montarCabecalhoComprovante() + LF;
    t += QStringLiteral("<n><ce>") + titulo(d, imp_.turno.dataServidor) + QStringLiteral("</ce></n>") + LF + LF;
    t += QStringLiteral("<ce>") + imp_.linhaDataHora() + QStringLiteral("</ce>") + LF + LF;
    t += montarLinhaComValor(47, QStringLiteral("VALOR  R$"), v00(valorDoRecibo(d))) + LF + LF;
    // The plain lines (the customer's name, the documents) and the
    // operator's name go as written, never read as the component's tags.
    for (int i = cabecalho; i < linhas.size(); ++i) t += vendor::textoLiteral(linhas.at(i), vendor::TLinguagemTags::Componente) + LF;
    t += QStringLiteral("</linha_simples>") + LF;
    // The line feeds move the operator's line up before the cut tag that follows.
    t += vendor::textoLiteral(centralizarTexto(48, imp_.linhaOperador()), vendor::TLinguagemTags::Componente) + QString(5, QLatin1Char('\n'));
    t += QStringLiteral("</corte_parcial>") + QStringLiteral("</zera>");
    return t;
}

void TReciboBaixa::imprimirRecibo40Colunas(const TDadosReciboBaixa& d) {
    // The drawer is opened before the receipt is composed, on both routes below.
    imp_.abrirGaveta();
    if (imp_.modelo() == QLatin1String("ELGINI9")) {
        // Composed once and kept, so the second copy is identical to the first and reads nothing
        // again from the database.
        const QString texto = textoComponente(d);
        imp_.imprimirComponenteNaPorta(texto);
        if (d.perguntarSegundaVia && ui::pergunta(QStringLiteral("Deseja imprimir a segunda via do recibo?")))
            imp_.imprimirComponenteNaPorta(texto);
        // The component printer has its whole receipt by now; going on would print it again
        // through the text file.
        return;
    }
    QStringList linhas = montarLinhas40(d);
    linhas << QString(41, QLatin1Char('-')) << centralizarTexto(40, imp_.linhaOperador());
    for (int i = 0; i < 5; ++i) linhas << BRANCO;
    // A missing Texto.txt is made here: the receipt is not lost for it.
    QFile arquivo(imp_.caminhoTexto());
    // Opening for writing empties a file, so this is done only when it does not exist yet.
    if (!arquivo.exists() && arquivo.open(QIODevice::WriteOnly)) arquivo.close();
    imp_.imprimirArquivoTexto(linhas.join(QStringLiteral("\r\n")));
    // The question is put only when the settlement asks for it. The second copy just runs the
    // print command again, without composing or writing the text anew.
    if (d.perguntarSegundaVia && ui::pergunta(QStringLiteral("Deseja imprimir a segunda via do recibo?")))
        imp_.executarComando(imp_.caminhoComandoImpressao());
}

rel::Documento TReciboBaixa::montarReciboA4(const TDadosReciboBaixa& d, bool meiaFolha) const {
    TFrmRel_Recibo r(conexao_, semLogo, pastaLogo);
    // 297 is the height of an A4 sheet in millimetres; 140 stays a little under its half, 148.5.
    r.definirAlturaPagina(meiaFolha ? 140 : 297);
    r.QrMdRel.titulo = QStringLiteral("Recibo ") + d.numeroRecibo;

    // No text is drawn over another: long texts wrap or are cut at their box.
    for (const char* nome : {"QRLblEmpresa", "QRLblCGC", "QRLblEndereco"})
        r.controle(QString::fromLatin1(nome)).ajustar = false;
    rel::Banda& sumario = r.QrMdRel.banda(QStringLiteral("RLBand3"));
    // Has to hold the lowest control placed below: QRLabel12 starts at 166 and is 14 high, ending
    // at 180.
    sumario.altura = 184;
    // Gives a control a fixed box. A memo wraps inside it but may not grow, because the rows
    // beneath have fixed positions: QRLBLObs ends at 4 + 28 = 32 and QrlForma starts at 34.
    auto colocar = [&](const char* nome, QRectF ret, bool memo = false) {
        rel::Controle& c = r.controle(QString::fromLatin1(nome));
        c.ret = ret;
        c.ajustar = false;
        if (memo) {
            c.tipo = rel::TipoControle::Memo;
            c.cresce = false;
        }
    };
    colocar("QRLBLObs", {0, 4, 741, 28}, true);
    colocar("QrlForma", {0, 34, 741, 28}, true);
    colocar("QrlRestante", {0, 64, 741, 14});
    colocar("RlRestanteParcial", {0, 80, 741, 14});
    colocar("QRLabel13", {0, 100, 190, 14});
    colocar("QRlblData", {200, 100, 100, 14});
    r.controle(QStringLiteral("QRShape1")).ret = {400, 128, 300, 1};
    colocar("QRLblAssinante", {400, 132, 300, 14});
    colocar("QRLblCGCAssinante", {400, 146, 300, 14});
    colocar("QRLabel12", {0, 166, 741, 14});

    const Currency valor = valorDoRecibo(d);
    // One text serves both the figure and the words, so the two cannot disagree.
    const QString textoValor = v00(valor);
    r.legenda(QStringLiteral("QRLabel13"), imp_.principal.cidadeEmitente);
    r.legenda(QStringLiteral("QRLblValor"), textoValor);
    r.legenda(QStringLiteral("QRlblData"), d.dataBaixa.toString(QStringLiteral("dd/MM/yyyy")));
    r.legenda(QStringLiteral("QRLBLObs"), d.observacao);

    QString forma = QStringLiteral("Forma de pagamento: ");
    const std::pair<const char*, Currency> formas[] = {
        {" Dinheiro: R$ ", d.dinheiro},     {" Boleto: R$ ", d.boleto},       {" Cheque a Vista: R$ ", d.chequeVista},
        {" Cheque a Prazo: R$ ", d.chequePrazo}, {" Depósito: R$ ", d.deposito}, {" Transf: R$ ", d.transferencia},
        {" PIX: R$ ", d.pix},               {" Crédito: R$ ", d.credito},     {" Cartão: R$ ", d.cartao}};
    for (const auto& [rotulo, v] : formas)
        if (v > Currency()) forma += QString::fromUtf8(rotulo) + v00(v);
    r.legenda(QStringLiteral("QrlForma"), forma);
    r.legenda(QStringLiteral("QREExtenso"), extensoDe(textoValor));

    const QString nome = lerNomeImpresso(conexao_, codigoDoCliente(d.codigoCliente));
    // With a name found, the code and name are joined as in "12 - NAME"; with none, the customer
    // text of the settlement is used.
    const QString quem = nome.isEmpty() ? d.textoCliente : d.codigoCliente.trimmed() + QStringLiteral(" - ") + nome;
    r.legenda(QStringLiteral("QRETexto"),
              QStringLiteral("Recebi(emos) de(a) ") + quem +
                  QStringLiteral(" , a importância líquida acima discriminada. Correspondente à Recebimento     "
                                 "de Título(s), para clareza firmo o presente."));

    rel::Controle& restante = r.controle(QStringLiteral("QrlRestante"));
    restante.visivel = true;
    restante.transparente = false;
    restante.texto.clear();
    // Emptied first, so that nothing is left in this caption when no balance is to be printed.
    r.legenda(QStringLiteral("RlRestanteParcial"), QString());
    // What the selected instalments added up to less what was accepted for them: 100,00 and 90,00
    // give a discount of 10,00. It is shown only in discount mode.
    const Currency desconto = d.totalSelecao - d.valorSelecao;
    const QString textoAcrescimo = QStringLiteral("Acréscimo de  R$ ") + v00(d.acrescimoAplicado);
    // The assignments from here on replace one another, so their order is the precedence: the
    // discount comes first, and a surcharge above zero has the last word on this line in both
    // branches.
    if (d.modoDesconto) restante.texto = QStringLiteral("Desconto de  R$ ") + v00(desconto);
    if (d.acrescimoAplicado > Currency()) restante.texto = textoAcrescimo;
    if (d.imprimeRestante) {
        restante.texto = QStringLiteral("Saldo devedor total de: R$ ") + vMil(saldoDevedor(d.codigoCliente));
        r.legenda(QStringLiteral("RlRestanteParcial"), d.mensagemRestante);
        if (d.modoDesconto) restante.texto += QStringLiteral(" Desconto na baixa de R$ ") + v00(desconto);
        if (d.acrescimoAplicado > Currency()) restante.texto = textoAcrescimo;
    }
    r.legenda(QStringLiteral("QRLblNr"), QStringLiteral("Nº ") + d.numeroRecibo);

    rel::Dados dados;
    // The values of each row below follow this order of names; a column added or moved here has to
    // be added or moved there as well.
    dados.campos = {QStringLiteral("dsLancamento"),  QStringLiteral("dsDocumento"),      QStringLiteral("vlPagamento"),
                    QStringLiteral("dtEmissao_Doc"), QStringLiteral("dtVencimento_Doc"), QStringLiteral("vlAcrescimo"),
                    QStringLiteral("vlDesconto")};
    // A date the row does not hold goes in as an empty QVariant rather than as an invalid QDate.
    for (const TDocumentoReciboBaixa& doc : lerDocumentos(d.numeroRecibo))
        dados.linhas << QVariantList{doc.lancamento,
                                     doc.documento,
                                     QVariant::fromValue(doc.pagamento),
                                     doc.emissao.isValid() ? QVariant(doc.emissao) : QVariant(),
                                     doc.vencimento.isValid() ? QVariant(doc.vencimento) : QVariant(),
                                     QVariant::fromValue(doc.acrescimo),
                                     QVariant::fromValue(doc.desconto)};
    // The captions, boxes and rows must all be set before gerar() builds the document from them.
    r.QrMdRel.dados = dados;
    return r.gerar();
}

void TReciboBaixa::imprimirReciboA4(const TDadosReciboBaixa& d) {
    // Asked before the report is built, because the page height is part of its layout.
    const bool meia = ui::pergunta(QStringLiteral("Imprimir em meia folha?"));
    rel::saidaRelatorio().visualizar(montarReciboA4(d, meia));
}

void imprimirReciboDaBaixa(TImpressaoComprovantes& impressao, db::Conexao& conexao, const TDadosReciboBaixa& dados) {
    TReciboBaixa recibo(impressao, conexao);
    // A model starting with "ECF" goes to A4 without the question, since the second half of the
    // condition is not evaluated. For the others, Não gives A4 and Sim falls through to the 40
    // columns.
    if (impressao.modelo().startsWith(QLatin1String("ECF")) ||
        !ui::pergunta(QStringLiteral("Selecione Sim para imprimir no papel 40 colunas ou Não impressora papel A4."),
                      QStringLiteral("Confirmação"), ui::Resposta::Sim)) {
        recibo.imprimirReciboA4(dados);
        return;
    }
    recibo.imprimirRecibo40Colunas(dados);
}
