/*
 * Composes the 40-column order receipt of a sale as a list of plain lines and sends it to the
 * printer in the form its model takes. variantesDoComprovanteVenda turns the installation profile
 * into the switches that `variantes` holds. imprimir runs the questions and the text-file check,
 * then montarLinhas builds the list with the help of linhasDoItem, and imprimirPorModelo delivers
 * it. Composing and printing are tied by line positions: montarLinhas records the indexes of the
 * shop's own lines, and one print branch skips the first four lines, so a line added or moved at
 * the top affects both.
 */
#include "printing/ComprovanteVenda.h"

#include "core/Configuracoes.h"
#include "core/Funcoes.h"
#include "core/NotaEletronica.h"
#include "core/Objetos.h"
#include "payment/ClassesPagamento.h"
#include "platform/money/TextoDecimal.h"
#include "platform/text/Windows1252.h"
#include "platform/ui/Mensagem.h"
#include "devices/InterfaceVendor.h"
#include "devices/TextoNaBobina.h"
#include "devices/uFuncoesECF.h"
#include "devices/vendor/BibliotecaVendor.h"

#include <QFileInfo>
#include <QSet>

namespace {

const QString LF = QStringLiteral("\n");
using vendor::TLinguagemTags;

// Money only from a Currency; quantities and the percentage are numbers,
// rounded on the decimal they stand for (1,005 kg prints 1,01).
QString v00(Currency valor) { return decimal::formatarMoeda(valor); }
QString numero00(double valor) { return decimal::arredondarDouble(valor, 2); }

// The text in pieces of 40 characters; nothing for an empty text.
QStringList pedacos40(const QString& texto) {
    // Cuts fall at fixed positions, through words if need be: 85 characters give pieces of 40, 40
    // and 5.
    QStringList r;
    for (int i = 0; i < texto.size(); i += 40) r << texto.mid(i, 40);
    return r;
}

}  // namespace

// The A4 order report reads descricaoDoServico through this function too, so changing how that
// switch is derived changes both prints.
TVariantesComprovanteVenda variantesDoComprovanteVenda(const PerfilInstalacao& perfil) {
    TVariantesComprovanteVenda v;
    v.semComprovante40Colunas = perfil.comprovanteSem40Colunas;
    v.confirmarTroco = perfil.comprovanteConfirmarTroco;
    v.confirmarLancamento = perfil.comprovanteConfirmarLancamento;
    v.descricaoDoServico = perfil.comprovanteDescricaoDoServico;
    v.descricao60Colunas = perfil.comprovanteDescricao60Colunas;
    v.observacaoDaPrevenda = perfil.comprovanteObservacaoDaPrevenda;
    v.bibliotecaEpson = perfil.comprovanteBibliotecaEpson;
    v.bibliotecaBematech = perfil.comprovanteBibliotecaBematech;
    return v;
}

// The printer object is kept by reference and must outlive this one. The switches in `variantes`
// start false and the profile is not read here, so they have to be assigned before composing or
// printing.
TComprovanteVenda::TComprovanteVenda(TImpressaoComprovantes& impressao) : imp_(impressao) {}

// Gives one or two description lines, then a line with the figures under the headings Qtd, Preco,
// Preco Desc and Total. `servico` is read only under descricaoDoServico; an empty one is not
// replaced by the product's name.
QStringList TComprovanteVenda::linhasDoItem(const TItemNF& item, const QString& servico) const {
    const QString codigo = completarComEspacos(item._codigo, 5, 1);
    const QString impressa = textoComoImpresso(item._descricao);
    // The service text wins when both description switches are on. The limits of 32 and 31 keep
    // the item on one line: with a 5-character code, 5 + 31 is 36, and the loop below pads the
    // pair to 39, which makes 40 columns with the blank between them.
    QString descricao = variantes.descricaoDoServico   ? textoComoImpresso(servico).left(32)
                        : variantes.descricao60Colunas ? impressa.left(60)
                                                       : impressa.left(31);
    while (codigo.size() + descricao.size() <= 38) descricao += QLatin1Char(' ');
    QStringList r;
    // After the padding the pair has at least 39 characters, so only a longer one is split. With a
    // 5-character code, a description of 34 still fits on one line, 35 becomes 33 + 2, and the
    // full 60 becomes 33 + 27.
    if (variantes.descricao60Colunas && !variantes.descricaoDoServico && codigo.size() + descricao.size() > 39) {
        r << codigo + QLatin1Char(' ') + descricao.left(33) << descricao.mid(33, 30);
    } else {
        r << codigo + QLatin1Char(' ') + descricao;
    }
    // Prices (four decimals) and the line's net rounded on the exact decimal:
    // the nets printed add up to the total.
    r << completarComEspacos(numero00(item._quantidade), 6, 1) + QLatin1Char(' ') +
             completarComEspacos(v00(item._PrecoReal), 8, 1) + QLatin1Char(' ') +
             completarComEspacos(v00(item._precoUnitario), 8, 1) + QStringLiteral("     ") +
             completarComEspacos(v00(item._precoTotal), 8, 1) + QLatin1Char(' ');
    return r;
}

// Same lines, without recording which of them are the shop's own.
QStringList TComprovanteVenda::montarLinhas(const TVendaComprovante& venda) const { return montarLinhas(venda, nullptr); }

// Builds the receipt from top to bottom. `daLoja`, when given, receives indexes into the returned
// list, so the list must not be reordered afterwards. Null pointers in `venda` give empty texts,
// zero amounts or skipped parts.
QStringList TComprovanteVenda::montarLinhas(const TVendaComprovante& venda, QSet<qsizetype>* daLoja) const {
    const TConfiguracoesPrincipal& p = imp_.principal;
    // Only ELGINI9 gets the component's rule tag; SPOOLER is also printed through the component
    // but keeps the dashes.
    const bool elgin = imp_.modelo() == QLatin1String("ELGINI9");
    const QString separador = elgin ? QStringLiteral("</linha_simples>") : QString(39, QLatin1Char('-'));
    const TDestinatario2G* dest = venda.dest;
    // Takes the member to read, so a single null check covers the customer fields printed below.
    const auto campoDest = [dest](QString TDestinatario2G::*campo) { return dest ? dest->*campo : QString(); };
    // Just the first pre-sale counts: it decides on the delivery line and supplies the optional
    // note.
    const TPrevenda* prevenda =
        venda.prevendas && venda.prevendas->Count() > 0 ? (*venda.prevendas)[0] : nullptr;

    QStringList l;
    // The rules between the parts and the shop's configured message: the
    // lines that may hold the component's tags; every other line is the
    // sale's text.
    const auto daLojaAqui = [&l, daLoja](const QString& linha) -> QStringList& {
        // The size before the append is the index the new line will take. The list itself is
        // returned, so texts chained after the call with << are added unmarked, and only the first
        // line counts as the shop's.
        if (daLoja) daLoja->insert(l.size());
        return l << linha;
    };
    const auto regua = daLojaAqui;
    // These two entries and the two lines after them are what the component branch of
    // imprimirPorModelo leaves out, because its own header replaces them. One more line up here
    // would push an address line into that print.
    l << QStringLiteral("                  PEDIDO               ") << p.nomeFantasiaEmitente;
    l << imp_.linhasDoEnderecoDaLoja();
    regua(separador) << QStringLiteral("Cliente : ") + campoDest(&TDestinatario2G::_xNome);
    if (!venda.placa.isEmpty()) l << QStringLiteral("Placa   : ") + venda.placa;
    l << QStringLiteral("Endereco: ") + campoDest(&TDestinatario2G::_xLgr) + QStringLiteral(", ") +
             campoDest(&TDestinatario2G::_nro)
      << QStringLiteral("Bairro : ") + campoDest(&TDestinatario2G::_xBairro)
      << QStringLiteral("Cid-Est: ") + campoDest(&TDestinatario2G::_xMun) + QStringLiteral(" - ") +
             campoDest(&TDestinatario2G::_UF)
      << QStringLiteral("OBS: ") + venda.observacaoCliente;
    regua(separador) << QStringLiteral("Funcion.: ") + venda.nomeVendedor
                     << QStringLiteral("Operador: ") + venda.nomeOperador;
    regua(separador);
    // Read once, so that date and time belong to the same instant, even around midnight.
    const QDateTime agora = imp_.agora();
    l << QStringLiteral("Pedido N.: ") + venda.numeroDaNota + QStringLiteral("   ") +
             agora.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
             agora.toString(QStringLiteral("hh:mm:ss"));
    regua(separador) << QStringLiteral("Codigo Descricao    ") << QStringLiteral("Qtd     Preco    Preco Desc      Total");
    regua(separador);
    // The service look-up needs both the switch and the callback; otherwise linhasDoItem gets an
    // empty service text.
    if (venda.itens)
        for (const TItemNF* item : *venda.itens)
            l << linhasDoItem(*item, variantes.descricaoDoServico && venda.servicoDoItem
                                         ? venda.servicoDoItem(item->_codigo)
                                         : QString());
    regua(elgin ? QStringLiteral("</linha_simples>") : QString(40, QLatin1Char('-')));

    const TImpostosNF* t = venda.totais;
    l << QStringLiteral("SUB TOTAL R$   ") + v00(t ? t->_vTotalProdutos : Currency());
    // The pre-sale decides whether the delivery line appears, but the amount printed is the
    // freight of the totals.
    if (prevenda && prevenda->entrega() > Currency())
        l << QStringLiteral("ENTREGA   R$   ") + v00(t ? t->_vFrete : Currency());
    l << QStringLiteral("DESCONTO  R$   ") + v00(t ? t->_vDesconto : Currency())
      << QStringLiteral("DESCONTO  %    ") + numero00(t ? t->_pDesconto : 0.0)
      << QStringLiteral("TOTAL     R$   ") + v00(t ? t->_vTotalNF : Currency()) << QStringLiteral(" ")
      << QStringLiteral("Assinatura:_____________________________")
      << QStringLiteral("Cliente : ") + campoDest(&TDestinatario2G::_xNome) << QStringLiteral("Forma de Pagamento: ");

    if (const TPagamentoComposto* pg = venda.pagamento) {
        const Currency zero;
        // The change is added back: a cash value of 80,00 with 20,00 of change prints 100,00 here
        // and 20,00 on the Troco line further down.
        if (pg->dinheiro && pg->dinheiro->valor > zero)
            l << QStringLiteral("Dinheiro  R$   ") + v00(pg->dinheiro->valor + pg->getTrocoEmDinheiro());
        if (pg->credito && pg->credito->valor > zero) l << QStringLiteral("Credito   R$   ") + v00(pg->credito->valor);
        if (pg->cheque && pg->cheque->valor > zero) l << QStringLiteral("Cheque    R$   ") + v00(pg->cheque->valor);
        if (pg->cartao && pg->cartao->valor > zero) {
            // Without individual cards one line carries the whole amount. Otherwise each card
            // prints its own value and the total is not repeated; type 2 is labelled debit, every
            // other code credit.
            if (pg->cartao->cartoes.Count() == 0) {
                l << QStringLiteral("Cartao    R$   ") + v00(pg->cartao->valor);
            } else {
                for (const TCartao* cartao : pg->cartao->cartoes)
                    l << (cartao->getCodigoTipoCartao() == 2 ? QStringLiteral("Cartao Debito R$  ")
                                                             : QStringLiteral("Cartao Credito R$ ")) +
                             v00(cartao->valor);
            }
        }
        if (pg->transferencia && pg->transferencia->valor > zero)
            l << QStringLiteral("Transferencia    R$   ") + v00(pg->transferencia->valor);
        if (pg->crediario && pg->crediario->valor > zero) {
            l << QStringLiteral("A prazo   R$   ") + v00(pg->crediario->valor);
            // Numbered from 1 in the order of the list; nothing here sorts the instalments by due
            // date.
            int n = 1;
            for (const TParcela* parcela : pg->crediario->parcelas)
                l << QStringLiteral("  Parcela ") + QString::number(n++) + QStringLiteral(": R$ ") +
                         v00(parcela->valor) + QStringLiteral(" Venc: ") +
                         parcela->dataVencimento.toString(QStringLiteral("dd/MM/yyyy"));
        }
        if (pg->dinheiro && pg->getTrocoEmDinheiro() > zero) l << QStringLiteral("Troco     R$   ") + v00(pg->getTrocoEmDinheiro());
    }
    // Marked as a shop line so that its tags reach the printer; the OBS text chained after it is
    // not marked. An empty message still takes up a line.
    daLojaAqui(p.vMensagemPromocional) << QStringLiteral("OBS: SEM VALOR FISCAL/SIMPLES CONFERENCIA");
    if (prevenda && variantes.observacaoDaPrevenda) l << pedacos40(prevenda->_observacao);
    if (dest && !dest->_observacao.isEmpty()) l << pedacos40(dest->_observacao);
    l << QStringLiteral(" ");
    if (!venda.mensagemFidelidade.isEmpty()) l << venda.mensagemFidelidade << QStringLiteral(" ");
    if (!venda.sequenciaPainel.isEmpty())
        l << QStringLiteral("SENHA: ") + venda.sequenciaPainel + QStringLiteral(" Aguarde seu numero no PAINEL");
    // ELGINI9 gets its feed and cut from the tail that imprimirPorModelo adds. SPOOLER takes that
    // same branch and so receives these seven blank lines as well.
    if (!elgin)
        for (int i = 0; i < 7; ++i) l << QStringLiteral(" ");
    return l;
}

bool TComprovanteVenda::textoExiste() const { return QFileInfo(imp_.caminhoTexto()).isFile(); }

// On a false answer `linhasImpressas` is left untouched. True means that printing was attempted,
// not that it worked: a failure is reported through `aoFalhar` alone.
bool TComprovanteVenda::imprimir(const TVendaComprovante& venda, QStringList* linhasImpressas) {
    // Three cases after trimming: "S" asks the operator, any other text refuses without asking,
    // and an empty setting goes on without a question.
    const QString pergunta = imp_.principal.vPergKELV100.trimmed();
    if (pergunta == QLatin1String("S")) {
        if (!ui::pergunta(QStringLiteral("Deseja imprimir o comprovante na impresora de 40 colunas?"),
                          QStringLiteral("Confirmação"), ui::Resposta::Sim))
            return false;
    } else if (!pergunta.isEmpty()) {
        return false;
    }
    // The file must exist for every model, including those printed through a library or the
    // component, whose branches do not write it.
    if (!textoExiste()) return false;
    // The question shows the amount received and the change, so it needs a payment; without one
    // the print goes ahead unasked.
    if (variantes.confirmarLancamento && venda.pagamento) {
        const QString texto = QStringLiteral("Imprimir este lançamento n° ") + venda.numeroDaNota +
                              QStringLiteral(" ?\n \nRecebido --> ") + v00(venda.pagamento->montante()) +
                              QStringLiteral("\nTroco ------> ") + v00(venda.pagamento->getTrocoEmDinheiro());
        if (!ui::pergunta(texto, QStringLiteral("Confirmação"), ui::Resposta::Sim)) return false;
    }
    QSet<qsizetype> daLoja;
    const QStringList linhas = montarLinhas(venda, &daLoja);
    // Handed over before printing, so the caller has the lines even if the printer fails.
    if (linhasImpressas) *linhasImpressas = linhas;
    try {
        imprimirPorModelo(linhas, daLoja);
    } catch (const std::exception& e) {
        // The sale is stored; the rest of the closing road goes on.
        if (aoFalhar) aoFalhar(e);
    }
    return true;
}

// Chooses the route by exact model name. The two library branches also need their switch; with it
// off, EPSON and BEMATECH fall through to the text file and the print command.
void TComprovanteVenda::imprimirPorModelo(const QStringList& linhas, const QSet<qsizetype>& daLoja) {
    const QString& m = imp_.modelo();
    QString texto;
    // The sale's texts (names, descriptions, notes) go as written, never read
    // as the printer's tags; the rules and the shop's message as they are.
    const auto escrita = [&daLoja, &linhas](qsizetype i, TLinguagemTags linguagem) {
        return daLoja.contains(i) ? linhas[i] : vendor::textoLiteral(linhas[i], linguagem);
    };
    if (variantes.bibliotecaEpson && m == QLatin1String("EPSON")) {
        for (qsizetype i = 0; i < linhas.size(); ++i) texto += escrita(i, TLinguagemTags::Epson) + LF;
        imp_.abrirPorta(true);
        const int r = interfaceEpson().ImprimeTextoTag(windows1252ComoImpresso(texto + QStringLiteral("<gui></gui>")));
        // The port is closed before the return code is checked, so a check that throws does not
        // leave it open. The Bematech branch keeps the same order.
        imp_.fecharPorta();
        verificarRetornoImpressora(r, m, QStringLiteral("ImprimeTextoTag"), true);
    } else if (variantes.bibliotecaBematech && m == QLatin1String("BEMATECH")) {
        for (const QString& linha : linhas) texto += linha + LF;
        imp_.abrirPorta(true);
        const int r = interfaceBematech().FormataTX(windows1252ComoImpresso(texto + QLatin1Char('\r')), 2, 0, 0, 0, 0);
        imp_.fecharPorta();
        verificarRetornoImpressora(r, m, QStringLiteral("FormataTX"), true);
    } else if (m == QLatin1String("ELGINI9") || m == QLatin1String("SPOOLER")) {
        // The header of the receipt takes the place of the title, the company
        // and the first two address lines.
        texto = imp_.montarCabecalhoComprovante() + LF + QStringLiteral("<n><ce>P E D I D O</n></ce>") + LF;
        // Skips the four replaced lines but keeps counting in the full list, because `daLoja`
        // holds indexes of that list.
        for (qsizetype i = 4; i < linhas.size(); ++i) texto += escrita(i, TLinguagemTags::Componente) + LF;
        texto += QString(4, QLatin1Char('\n')) + QStringLiteral("</corte_parcial>") + QStringLiteral("</zera>");
        imp_.abrirPorta(true);
        try {
            imp_.imprimirComponente(texto);
        } catch (...) {
            // Closes the port on a failure too, then passes the exception on to imprimir, which
            // reports it.
            imp_.fecharPorta();
            throw;
        }
        imp_.fecharPorta();
    } else {
        // The cut mark is added to a copy as the last line. The file has to be written before the
        // command runs, since the command is handed no text here.
        QStringList comCorte = linhas;
        comCorte << CORTE_TEXTO;
        imp_.gravarTexto(comCorte.join(QStringLiteral("\r\n")));
        imp_.executarComando(imp_.caminhoComandoImpressao());
    }
}
