// The sale screen's totals and commissions, and the small routines of the
// closing road: the arithmetic lives in fiscal/TotaisNF.cpp and
// sale/store/RotinasVenda.cpp; here the screen hands them its sale and shows the
// results.

#include "core/DataModulo.h"
#include "core/InicioTurno.h"
#include "core/FuncoesConsulta.h"
#include "core/Funcoes.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/items/NumeroDigitado.h"
#include "sale/screen/FrmPrincipal.h"
#include "sale/store/RotinasVenda.h"
#include "fiscal/TotaisNF.h"

#include <QLineEdit>
#include <QTabWidget>

// --- totals ------------------------------------------------------------------------------------

void TPrincipal::calcularTotaisNF(double pDesconto) {
    // When the calculation answers false nothing is redrawn, so the fields go on showing the
    // totals of the last successful run.
    if (!TTotaisNF(contextoItem()).calcularTotaisNF(pDesconto)) return;
    if (pgcNFC->currentWidget() == tsNFE) {
        // Texts are made from totaisNF only after the calculation above has succeeded; turning the
        // order round would show the former totals.
        const TTextosTotais t = textosDosTotais(*totaisNF);
        // A field whose text stays is not drawn again.
        auto mostrar = [](QLineEdit* edit, const QString& texto) {
            if (edit->text() == texto) return;
            edit->setText(texto);
            // repaint draws at once, while setText alone waits for the event loop; a total changed
            // in the middle of a long handler is therefore seen straight away.
            edit->repaint();
        };
        // The two weights do not go through the lambda: their text is set on every run and drawn
        // at the next paint event.
        EdtPesoLiquido->setText(t.EdtPesoLiquido);
        EdtPesoBruto->setText(t.EdtPesoBruto);
        mostrar(EdtBaseCalculoICMS, t.EdtBaseCalculoICMS);
        mostrar(EdtValorIcms, t.EdtValorIcms);
        mostrar(EdtBaseCalcIcmsSub, t.EdtBaseCalcIcmsSub);
        mostrar(EdtIcmsSub, t.EdtIcmsSub);
        mostrar(EdtTotalIpi, t.EdtTotalIpi);
        mostrar(EdtvlPIS, t.EdtvlPIS);
        mostrar(EdtvlCOFINS, t.EdtvlCOFINS);
        mostrar(EdtBaseCalculoISSQN, t.EdtBaseCalculoISSQN);
        mostrar(EdtValorISSQN, t.EdtValorISSQN);
        mostrar(EdtValorIR, t.EdtValorIR);
        mostrar(edtValorCSLL, t.edtValorCSLL);
        mostrar(EdtValorINSS, t.EdtValorINSS);
        mostrar(edtVlII, t.edtVlII);
        mostrar(EdtSubTotal, t.EdtSubTotal);
        mostrar(EdtTotal, t.EdtTotal);
    } else {
        // The sale tab shows the subtotal only: the one text made.
        edtSubTotalC->setText(textoSubtotalVenda(*totaisNF));
    }
}

// Like the getters below, this builds a temporary TTotaisNF over the current item context for a
// single call. Nothing stored in the calculator object itself carries over from one getter to the
// next; what they share is the context.
Currency TPrincipal::getValorTotalProdutos() { return TTotaisNF(contextoItem()).getValorTotalProdutos(); }
Currency TPrincipal::getValorProdutosPodemTerDesconto() {
    return TTotaisNF(contextoItem()).getValorProdutosPodemTerDesconto();
}
Currency TPrincipal::getValorProdutosNaoPodemTerDesconto() {
    return TTotaisNF(contextoItem()).getValorProdutosNaoPodemTerDesconto();
}
Currency TPrincipal::getValorItensForaDaPrevenda() { return TTotaisNF(contextoItem()).getValorItensForaDaPrevenda(); }
// The exception among these getters: it is called on the class, without the screen's context, and
// works on the list the caller passes in, which need not be the list of the current sale.
Currency TPrincipal::getValorDescontoItens(const TLista<TItemNF>* itens) { return TTotaisNF::getValorDescontoItens(itens); }
Currency TPrincipal::getBcIcmsFrete() { return TTotaisNF(contextoItem()).getBcIcmsFrete(); }
Currency TPrincipal::getValorIcmsFrete() { return TTotaisNF(contextoItem()).getValorIcmsFrete(); }
Currency TPrincipal::getBcIcmsSeguro() { return TTotaisNF(contextoItem()).getBcIcmsSeguro(); }
Currency TPrincipal::getValorIcmsSeguro() { return TTotaisNF(contextoItem()).getValorIcmsSeguro(); }
Currency TPrincipal::getBcIcmsOutrasDespesas() { return TTotaisNF(contextoItem()).getBcIcmsOutrasDespesas(); }
Currency TPrincipal::getValorIcmsOutrasDespesas() { return TTotaisNF(contextoItem()).getValorIcmsOutrasDespesas(); }
Currency TPrincipal::getValorIcmsProdutos() { return TTotaisNF(contextoItem()).getValorIcmsProdutos(); }
Currency TPrincipal::getBcIcmsSTProdutos() { return TTotaisNF(contextoItem()).getBcIcmsSTProdutos(); }
Currency TPrincipal::getValorIcmsSTProdutos() { return TTotaisNF(contextoItem()).getValorIcmsSTProdutos(); }
Currency TPrincipal::getValorIpiProdutos() { return TTotaisNF(contextoItem()).getValorIpiProdutos(); }
Currency TPrincipal::getValorPisProdutos() { return TTotaisNF(contextoItem()).getValorPisProdutos(); }
Currency TPrincipal::getValorPisSTProdutos() { return TTotaisNF(contextoItem()).getValorPisSTProdutos(); }
Currency TPrincipal::getValorCofinsProdutos() { return TTotaisNF(contextoItem()).getValorCofinsProdutos(); }
Currency TPrincipal::getValorCofinsSTProdutos() { return TTotaisNF(contextoItem()).getValorCofinsSTProdutos(); }
Currency TPrincipal::getBcIssqnServicos() { return TTotaisNF(contextoItem()).getBcIssqnServicos(); }
Currency TPrincipal::getValorIssqnServicos() { return TTotaisNF(contextoItem()).getValorIssqnServicos(); }
Currency TPrincipal::getValorIR() { return TTotaisNF(contextoItem()).getValorIR(); }
Currency TPrincipal::getValorCSLL() { return TTotaisNF(contextoItem()).getValorCSLL(); }
Currency TPrincipal::getValorINSS() { return TTotaisNF(contextoItem()).getValorINSS(); }
Currency TPrincipal::getValorIcmsDesonerado() { return TTotaisNF(contextoItem()).getValorIcmsDesonerado(); }
double TPrincipal::calcularPesoBrutoTotal() { return TTotaisNF(contextoItem()).calcularPesoBrutoTotal(); }
double TPrincipal::calcularPesoLiquidoTotal() { return TTotaisNF(contextoItem()).calcularPesoLiquidoTotal(); }
Currency TPrincipal::getValorTotalNF() { return TTotaisNF(contextoItem()).getValorTotalNF(); }
void TPrincipal::calcularTotalTributos() { TTotaisNF(contextoItem()).calcularTotalTributos(); }

// --- commission --------------------------------------------------------------------------------

Currency TPrincipal::calcularComissaoItens() {
    TContextoItem& ctx = contextoItem();
    // The kind of operation comes from four facts: whether the context is an NFC, whether there
    // are orders, whether there are coupons, and the chosen natureza. A list that was never
    // created counts the same as an empty one, and the null test must stay first because isEmpty
    // is called through the pointer.
    const QString tipoOperacao =
        getTipoOperacao(ctx.isNFC(), listaDePedidos && !listaDePedidos->isEmpty(),
                        listaDeCupons && !listaDeCupons->isEmpty(), ctx.opcoes.natureza);
    // The same context serves both the choice of operation and the sum, so the two cannot describe
    // different sales.
    return TTotaisNF(ctx).calcularComissaoItens(lancamentoSemFinanceiro(), tipoOperacao);
}

double TPrincipal::getComissaoGrupo(int codigoGrupo) { return TTotaisNF(contextoItem()).getComissaoGrupo(codigoGrupo); }

// Asks for the commission rate of one product and returns it as text. The loop has three ways out:
// a readable rate returns at once, while a cancelled dialog and a blank answer break to the line
// that formats the proposed rate.
QString TPrincipal::solicitarAliquotaComissao(const QString& aliquota, const QString& produto) {
    try {
        // Cancel or a blank answer keep the proposed rate; an answer that is
        // not a rate (a letter, a sign, a second mark) is told and asked
        // again, never taken as zero.
        QString resposta = aliquota;
        for (;;) {
            if (!ui::pedirTexto(QStringLiteral("Solicitação da alíquota de comissão"), QStringLiteral("Produto: ") + produto,
                                resposta, this))
                break;
            const TPercentualDigitado lido =
                lerPercentualDigitado(resposta, QStringLiteral("uma alíquota de comissão"));
            // The order of the tests matters: a value wins, then blank is accepted, and only what
            // is neither reaches the warning and another round.
            if (lido.valor) return lido.valor->formatar(2);
            if (lido.vazio) break;
            // The refused text stays in resposta and opens the next question, so " 5x " comes back
            // as "5x" to be corrected instead of typed anew.
            resposta = resposta.trimmed();
            ui::aviso(lido.recusa);
        }
        // Formats aliquota and not resposta, so refused typing is dropped: with 5 proposed, "5x"
        // refused and the next dialog cancelled, the result is still 5 with two decimals.
        return formatarFloat(numeroDoCampo(aliquota), QStringLiteral("0.00"));
    } catch (const std::exception&) {
        // A standard exception from the dialog, the reading or the formatting ends here as a zero
        // rate and does not reach the caller.
        return QStringLiteral("0,00");
    }
}

// --- closing road ------------------------------------------------------------------------------

QString TPrincipal::getNumeroNotaFiscal() {
    const bool painel = usaSequenciaPainel(CNPJ_Emitente, emissoresSequenciaPainel());
    // The leading :: is needed, since the member of the same name hides the free function. This
    // overload works on the main connection and passes a fixed false where the other passes the
    // connection's transaction state.
    const TNumeroNotaFiscal n = ::getNumeroNotaFiscal(DModulo->Conexao, listaDePrevendas.get(), painel, false);
    // The panel sequence is replaced only when a new one was really given; otherwise the field
    // keeps its earlier value.
    if (painel && !n.sequenciaPainel.isEmpty()) sequenciaPainel = n.sequenciaPainel;
    return n.numero;
}

QString TPrincipal::getNumeroNotaFiscal(db::Query& qry) {
    // The number is taken on the query's own connection, so it belongs to whatever transaction the
    // caller has open there.
    db::Conexao& conexao = qry.conexao();
    const bool painel = usaSequenciaPainel(CNPJ_Emitente, emissoresSequenciaPainel());
    const TNumeroNotaFiscal n =
        ::getNumeroNotaFiscal(conexao, listaDePrevendas.get(), painel, conexao.emTransacao());
    if (painel && !n.sequenciaPainel.isEmpty()) sequenciaPainel = n.sequenciaPainel;
    return n.numero;
}

void TPrincipal::PegaVencimento(int cdPessoa) {
    // All three due-date fields are overwritten together on each call, so they describe the last
    // person asked for and never a mix of two.
    const TVencimentoCliente v = ::PegaVencimento(DModulo->Conexao, cdPessoa);
    vNrDias = v.nrDiaVenc;
    vnrdias2 = v.nrDiaVenc2;
    vTpVencimento = v.tipoVencimento;
}

QStringList TPrincipal::retornarListaDeNumeros(const QString& tipo) const {
    // Both lists are only lent through get(); the screen keeps ownership, and a list not yet
    // created is passed on as null.
    return ::retornarListaDeNumeros(tipo, listaDePedidos.get(), listaDePrevendas.get());
}
