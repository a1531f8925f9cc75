/*
 * Writes one sale to the database as a single transaction, then records it in the event log.
 * gravar draws the launch number, inserts the header and the items, lowers or raises stock, writes
 * instalments, till rows, cheques and receipts, updates pre-sales and tables, and settles customer
 * credit and card receivables before it commits. The routines share members set on the way:
 * cdPessoa_ and numeroDaNota come first and statusLancto is set with the header, so the order of
 * the calls matters. An exception in any step rolls the whole sale back. Two free functions at the
 * end read a list of issuers from an ini file.
 */
#include "sale/GravacaoVenda.h"

#include "core/Funcoes.h"
#include "core/FuncoesArquivo.h"
#include "core/LogEventos.h"
#include "core/NEGUsoPontos.h"
#include "core/NotaEletronica.h"
#include "core/PerfilInstalacao.h"
#include "payment/ClassesPagamento.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ui/Mensagem.h"
#include "sale/CaixaOperacoes.h"
#include "sale/FinalizacaoComanda.h"
#include "sale/LiquidacaoCredito.h"
#include "sale/NumeracaoMaxMaisUm.h"
#include "sale/RotinasVenda.h"

#include <QRegularExpression>
#include <QSet>

#include <QCoreApplication>
#include <QDate>

namespace {

// Empty is 0; any other text that is no integer stops the store.
int inteiroOuFalha(const QString& texto, const QString& oQue) {
    // Blanks around the number are accepted, so " 12 " gives 12, while "12a" throws. The message
    // quotes the text as it came, before trimming, so that stray characters stay visible to the
    // user. Within gravar the exception ends the sale and undoes the rows already written.
    const QString t = texto.trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok) throw Excecao(QStringLiteral("%1 '%2' não é um número inteiro válido").arg(oQue, texto));
    return n;
}

// A code that converts to a non-zero integer, else NULL.
QVariant codigoOuNulo(const QString& texto) {
    // The lenient counterpart of inteiroOuFalha, for optional codes: "15" binds 15, but "", "0"
    // and "15a" all bind a NULL and the sale goes on. The NULL carries the integer type, so that
    // the parameter still has a type without a value.
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok && n != 0 ? QVariant(n) : QVariant(QMetaType(QMetaType::Int));
}

// Strictly greater than zero: a payment means with a zero or negative amount is treated as not
// used, and its rows are not written.
bool positivo(Currency c) { return c > Currency(); }

// First digit of the CFOP: 1, 2 and 3 are entries.
bool cfopDeEntrada(const QString& cfop) {
    // The check comes before at(0) is read, which needs a non-empty text. Both stock routines
    // choose their direction from this answer, so a CFOP without a leading digit stops the sale
    // instead of moving stock the wrong way.
    if (cfop.isEmpty() || !cfop.at(0).isDigit())
        throw Excecao(QStringLiteral("'%1' não é um CFOP válido").arg(cfop));
    // Examples: "1202" is an entry and adds to stock, "5102" is not and takes from it. Only the
    // first character counts; the rest of the code is not checked.
    const QChar c = cfop.at(0);
    return c == QLatin1Char('1') || c == QLatin1Char('2') || c == QLatin1Char('3');
}

// A missing store credit counts as zero. Callers rely on this: once the result is positive, the
// pointer is known to be set and they use p->crediario without another test.
Currency valorPositivoOuZero(const std::unique_ptr<TPagamentoEmCrediario>& p) { return p ? p->valor : Currency(); }

} // namespace

// The event log may be null: salvarLogLancamento then returns without writing, and the sale itself
// is stored in the same way.
TGravacaoVenda::TGravacaoVenda(db::Conexao& conexao, TRegistroDeEventos* registro)
    : conexao_(conexao), registro_(registro) {}

// --- small routines ------------------------------------------------------------------

int TGravacaoVenda::getQtdParcelas(const TPagamentoComposto* p, bool semFinanceiro, bool temPedidos) {
    // Counts the instalments shown on the launch header. A card replaces the cash count instead of
    // adding to it, while store credit is added. Cash plus a card in 3 instalments gives 3; cash
    // plus store credit in 2 gives 1 + 2 = 3. Only the first card is looked at. This count is
    // separate from the total that salvarTabParcela uses to number its documents.
    int n = 0;
    if (p) {
        n = positivo(p->valorPagoAvista()) ? 1 : 0;
        if (p->cartao && !p->cartao->cartoes.isEmpty()) n = p->cartao->cartoes.Items(0)->numeroParcelas;
        if (p->crediario && positivo(p->crediario->valor)) n += p->crediario->parcelas.Count();
    }
    // A sale without any counted payment still shows one instalment, unless it has no financial
    // part. The next line overrides all of this: a sale made from orders is written with 0.
    if (n == 0 && !semFinanceiro) n = 1;
    return temPedidos ? 0 : n;
}

// Builds "number-n/total" and keeps the last ten characters, so that the n/total part survives and
// the leading digits of the launch go. "00012345-1/3" has twelve characters and becomes
// "012345-1/3". The receipt item must carry the same text as its instalment, so build it only
// here.
QString TGravacaoVenda::documentoParcela(const QString& lancamento, int n, int total) {
    const QString d = lancamento + QLatin1Char('-') + QString::number(n) + QLatin1Char('/') + QString::number(total);
    return d.size() > 10 ? d.right(10) : d;
}

// Gives the items consecutive numbers from 1 in list order, closing the gaps left by cancelled
// items: 1, 3, 4 become 1, 2, 3. It changes the caller's items, and has to run before
// salvarTabIteLcto, which stores the number twice in each row.
void TGravacaoVenda::renumerarItens(TLista<TItemNF>* itens) {
    if (!itens) return;
    for (int i = 0; i < itens->Count(); ++i) itens->Items(i)->_numeroItem = i + 1;
}

// --- the store ---------------------------------------------------------------------

bool TGravacaoVenda::salvarNotaFiscal_Fase2(TVendaParaGravar& venda, const QString& cancelado) {
    // A committed sale is never written a second time (a second F2, a retry).
    if (gravada) return true;
    // gravar reports failure only by throwing. Its transaction object is already destroyed when
    // the handler runs, so the message box does not hold the database transaction open while it
    // waits for the user.
    try {
        gravar(venda);
    } catch (const std::exception& e) {
        // The transaction was rolled back by its guard.
        ui::mostrar({QStringLiteral("Não foi possível salvar o lançamento de número: ") + numeroDaNota +
                         QStringLiteral(". Motivo: ") + mensagemDe(e),
                     QStringLiteral("Erro ao salvar este pedido."), ui::Icone::Erro, ui::Botoes::Ok,
                     ui::Resposta::Ok});
        // gravada stays false here, so the caller may try the same sale again; the next attempt
        // draws a number anew.
        return false;
    }
    // Set only after gravar has returned, that is after the commit, and before the log is written.
    // Setting it earlier would make a failed sale look stored; setting it after the log would let
    // a log failure lead to a second store.
    gravada = true;
    // The sale is committed: a failure of the log is reported as such and
    // never as an unsaved sale (which would invite a second store).
    try {
        salvarLogLancamento(venda, cancelado);
    } catch (const std::exception& e) {
        ui::aviso(QStringLiteral("O lançamento ") + numeroDaNota +
                      QStringLiteral(" foi salvo, mas o registro de eventos falhou. Motivo: ") + mensagemDe(e),
                  QStringLiteral("Aviso"));
    }
    // True means that the sale is in the database, even when the log failed and the user was
    // warned.
    return true;
}

// Runs the steps in a fixed order inside one transaction. Most take the same query object, so each
// has to finish with its result set before the next one sets new SQL. There is no return value:
// coming back normally means committed.
void TGravacaoVenda::gravar(TVendaParaGravar& v) {
    // The later routines use v.dest and v.totaisNF without testing them again, so this check
    // protects all of them. It stands before the transaction, so nothing needs undoing when it
    // fails.
    if (!v.dest || !v.totaisNF) throw Excecao(QStringLiteral("A venda não tem destinatário ou totais."));
    cdPessoa_ = inteiroOuFalha(v.dest->_CODIGO, QStringLiteral("O código do cliente"));

    // The query outlives the transaction: it is released after the rollback.
    db::Query q(conexao_);
    // From here to confirmar everything is one unit. Leaving by an exception destroys this object
    // without a confirmation, which rolls back; a new step that must stand or fall with the sale
    // belongs between the two.
    db::Transacao transacao(conexao_);

    // The business date, read again from the server.
    q.setSQL(conexao_.dialeto().sqlDataServidor());
    // Should the query give no row, the date the caller passed in v stays in use. Otherwise
    // v.dataServidor is overwritten, so that the header, instalments, till rows and cheques all
    // carry the same day even if the store runs across midnight.
    q.open();
    if (!q.eof()) v.dataServidor = q.campo(0).asString();
    q.close();
    dataServidor = v.dataServidor;
    converterDataServidor(dataServidor);   // an unreadable date stops the store

    // The number, under the write lock held to the commit; no number, no sale.
    numeroDaNota.clear();
    // The source of the number depends on whether there are pre-sales and on the panel flag.
    // salvarTabSequecial tests the same two conditions when it moves the counters on, so a change
    // to one has to be matched in the other.
    const TNumeroNotaFiscal numero = getNumeroNotaFiscal(conexao_, v.listaDePrevendas, v.painel, true);
    if (numero.numero.trimmed().isEmpty())
        throw Excecao(QStringLiteral("Não foi possível obter o número do lançamento."));
    // From this point the number is shared state: the header, items, instalments, receipts, till
    // rows and cheques are tied to the sale by it. It also stays set after a failure, for the
    // error message.
    numeroDaNota = numero.numero;
    if (v.painel && (!v.listaDePrevendas || v.listaDePrevendas->isEmpty())) sequenciaPainel = numero.sequenciaPainel;

    salvarTabSequecial(q, v);
    salvarTabLancto(q, v);
    // Renumbering has to come before the items are inserted, since the insert reads _numeroItem.
    // It is needed only when items were cancelled, as only then can numbers be missing.
    if (v.listaDeItensCancelados && !v.listaDeItensCancelados->isEmpty()) renumerarItens(v.listaDeItensNF);
    salvarTabIteLcto(q, v);
    if (v.listaDeItensNF) {
        for (const TItemNF* item : *v.listaDeItensNF) {
            if (!item->_isProduto) continue;
            // The stock type decides two things separately: any type above 0 moves the lots of the
            // item, but only type 1 changes the product's balance, a test made inside
            // salvarEstoqueProduto. Entries that are not products are skipped altogether.
            const int tipo = getTipoBaixaEstoque(item->_alterarEstoque);
            if (tipo > 0) salvarTabIteLote(q, *item);
            salvarEstoqueProduto(q, inteiroOuFalha(item->_codigo, QStringLiteral("O código do produto")), tipo,
                                 item->_CFOP, item->_quantidade);
        }
    }
    salvarTabParcela(q, v);
    salvarTabCheque(q, v);
    // Runs before the comandas are finalised, so its search for open comandas sees them as they
    // stood before this sale closes its own. Swapping the two calls would change which tables are
    // released here.
    atualizarPrevendasEMesas(true, q, v);
    finalizarComandasDasPrevendas(q, v);

    // Selling to an inactive customer makes the customer active again. The second condition avoids
    // rewriting a row that is already active.
    q.setSQL(QStringLiteral("Update Pessoa Set dsAtivo = 'S' Where cdPessoa = :CD_CLIENTE and dsAtivo <> 'S'"));
    q.param(QStringLiteral("CD_CLIENTE"), cdPessoa_);
    q.execSQL();

    // This step and the following ones can still refuse the sale, for example when credit cannot
    // be settled or there are too many cards. They stand before the commit so that a refusal also
    // takes back the items, stock and instalments.
    salvarTabIteComposicao(v);
    baixarComCreditoDoCliente(q, v);
    salvarRecebiveisCartao(q, v);
    // The use of the loyalty prize (nothing without a prize).
    TNEGUsoPontos::RegistraUsoPontosFidelidade(q, v.premioFidelidade, v.clienteSelecionado, numeroDaNota,
                                               statusLancto);

    // The only place where the sale becomes permanent. Whatever is added after it could no longer
    // be undone together with the sale.
    transacao.confirmar();
}

void TGravacaoVenda::salvarTabSequecial(db::Query& q, const TVendaParaGravar& v) {
    // A NULL counter counts as 0: the first sale takes 1 and the next 2. A
    // note restored from an XML takes its number like any sale, so the
    // counter moves on for it too (else the next sale would repeat it).
    if (!v.listaDePrevendas || v.listaDePrevendas->isEmpty()) {
        // Moves the order counter only for a sale without pre-sales. The panel counter below is
        // tested independently, so a panel sale without pre-sales moves both: nrPedidos 41 to 42
        // and nrNotaD1 7 to 8, for example.
        q.setSQL(QStringLiteral("Update Sequencial Set nrPedidos = COALESCE(nrPedidos, 0) + 1"));
        q.execSQL();
    }
    if (v.painel) {
        q.setSQL(QStringLiteral("Update Sequencial Set nrNotaD1 = COALESCE(nrNotaD1, 0) + 1"));
        q.execSQL();
    }
}

void TGravacaoVenda::salvarTabLancto(db::Query& q, const TVendaParaGravar& v) {
    // Fixes the status for the whole sale. Together with the number and the customer it keys the
    // item, instalment and till rows, so the header has to be written before them.
    statusLancto = getStatusLancamento();
    const TImpostosNF& t = *v.totaisNF;
    const TPagamentoComposto* p = v.pagamento;
    const Currency crediario = p ? valorPositivoOuZero(p->crediario) : Currency();
    const Currency cartao = p && p->cartao ? p->cartao->valor : Currency();
    const Currency dinheiro = p && p->dinheiro ? p->dinheiro->valor : Currency();

    // The discount the items took below their original prices, unless the
    // document discount is shown.
    Currency implicito;
    // The implicit discount is worked out only if three things hold: item discounts are not to be
    // shown, the document discount is zero, and this is a sales note. Otherwise it stays zero and
    // the document discount is used.
    if (!(v.mostrarDescontoItemPrevenda || !t._vDesconto.eZero() || !v.notaDeVenda) && v.listaDeItensNF) {
        // Adds up quantity times original price, with each line rounded to cents before it is
        // added. Two units at an original 10.00 give 20.00; if the products' total is 18.00, the
        // implicit discount is 2.00.
        double original = 0;
        for (const TItemNF* item : *v.listaDeItensNF)
            original += arredondarCasasDecimais(2, item->_quantidade * item->_precoOriginal);
        original = arredondarCasasDecimais(2, original);
        if (original > 0) implicito = Currency::deDouble(original) - t._vTotalProdutos;
        // Items sold above their original price would give a negative discount, which is cut to
        // zero. Without any original price the sum is 0 and no discount is derived.
        if (implicito < Currency()) implicito = Currency();
    }
    // Only one of the two can be non-zero, because the implicit discount is computed only when the
    // document discount is zero. For that reason the total further down may add both without
    // counting a discount twice.
    const Currency desconto = implicito.eZero() ? t._vDesconto : implicito;

    // With pre-sales, the note of the first one is appended to the recipient's note after a space;
    // the notes of the others are not stored on the header.
    QString obs = v.dest->_observacao;
    if (v.listaDePrevendas && !v.listaDePrevendas->isEmpty())
        obs = v.dest->_observacao + QLatin1Char(' ') + v.listaDePrevendas->Items(0)->_observacao;

    QVariant convenio(QMetaType(QMetaType::Int)), tipoCartao(QMetaType(QMetaType::Int));
    // The header names a card only when no store credit takes part, the same rule by which
    // salvarTabParcela writes the first card with the sale. A positive card amount already proves
    // that p and p->cartao are set. In other cases both columns stay NULL.
    if (positivo(cartao) && crediario.eZero() && !p->cartao->cartoes.isEmpty()) {
        const TCartao* c = p->cartao->cartoes.Items(0);
        if (c->codigo >= 1) {
            convenio = c->codigo;
            tipoCartao = c->getCodigoTipoCartao();
        }
    }
    // The tests run in order of priority: store credit gives "1" even beside cash, cash gives "0"
    // even beside a card, and what remains, including a sale without payment data, gives "2". With
    // 50.00 in cash and 50.00 on store credit the result is "1".
    const QString indPgto = positivo(crediario) ? QStringLiteral("1")
                            : positivo(dinheiro) ? QStringLiteral("0")
                                                 : QStringLiteral("2");

    // Names and placeholders are matched by position in the text, and the values are then bound by
    // name. A new column needs its entry at the same place in both lists as well as a binding
    // below.
    q.setSQL(QStringLiteral(
        "Insert Into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtMaterial, dtEmissao, Dt_Efefiva_E_S, "
        "nrParcelas, vlValor, dsUf, vlDesconto, vlAcrescimo, dsOBS, nrBaseCalculoIcms, nrValorIcms, nrBaseIcmsSub, "
        "nrIcmsSub, vlFrete, nrFrete, vlvalorProd, dsSerie, dsModelo, vlIpi_Nota, vlDesPAcessorias, vlSeguro, "
        "dsCancelado, cdComissao, vlComissao, AIDF, CDCOBRANCA, CDCONVENIO, cdTipoCartao, cdMedico, cdConvenio_H, "
        "cdPaciente, IND_PGTO, vlPIS, vlCOFINS, NRCHVACESSO, dsFlag, VL_FCP_UF_DEST, VL_ICMS_UF_DEST, VL_ICMS_UF_REM) "
        "Values (:N_NOTA, :COD_CLIENTE, :FL_STATUS, :FL_CENTRO_CUSTO, :DT_MATERIAL, :DT_EMISSAO, :DT_SAIDA, "
        ":QTD_PARCELAS, :VALOR_TOTAL, :ESTADO, :DESCONTO, :ACRESCIMO, :dsOBS, :BASE_C_ICMS, :VALOR_ICMS, "
        ":BASE_C_ICMSSUB, :ICMS_SUBSTITUTO, :VALOR_FRETE, 0, :VALOR_PRODUTOS, NULL, NULL, :VALOR_IPI, "
        ":VALOR_DESP_ACESSORIAS, :VLSEGURO, NULL, :COD_COMISSAO, :VALOR_COMISSAO, NULL, :CDCOBRANCA, :CDCONVENIO, "
        ":cdTipoCartao, :CDMEDICO, :CDCONVENIO_H, :CDPACIENTE, :IND_PGTO, :vlPIS, :vlCOFINS, NULL, '1', "
        ":VL_FCP_UF_DEST, :VL_ICMS_UF_DEST, :VL_ICMS_UF_REM)"));
    const QDate hoje = converterDataServidor(v.dataServidor).date();
    q.param(QStringLiteral("N_NOTA"), numeroDaNota);
    q.param(QStringLiteral("COD_CLIENTE"), cdPessoa_);
    q.param(QStringLiteral("FL_STATUS"), statusLancto);
    q.param(QStringLiteral("FL_CENTRO_CUSTO"), getTipoLancamento());
    if (v.hospitalar && v.hospitalar->_dataUsoMaterial.isValid())
        q.param(QStringLiteral("DT_MATERIAL"), v.hospitalar->_dataUsoMaterial);
    else
        q.paramNulo(QStringLiteral("DT_MATERIAL"));
    q.param(QStringLiteral("DT_EMISSAO"), hoje);
    q.param(QStringLiteral("DT_SAIDA"), hoje);
    q.param(QStringLiteral("QTD_PARCELAS"),
            getQtdParcelas(p, v.semFinanceiro, v.listaDePedidos && !v.listaDePedidos->isEmpty()));
    // Stores the gross amount: the discounts are added back to the net total and the surcharge is
    // taken out. A net total of 95.00 with a discount of 10.00 and a surcharge of 5.00 gives
    // 100.00. With an implicit discount of 2.00 on a net 18.00 it gives 20.00.
    q.param(QStringLiteral("VALOR_TOTAL"), t._vTotalNF + t._vDesconto + implicito - t._vAcrescimo);
    q.param(QStringLiteral("ESTADO"), v.dest->_UF);
    q.param(QStringLiteral("DESCONTO"), desconto);
    q.param(QStringLiteral("ACRESCIMO"), t._vAcrescimo);
    if (obs.isEmpty())
        q.paramNulo(QStringLiteral("dsOBS"));
    else
        q.param(QStringLiteral("dsOBS"), obs);
    q.param(QStringLiteral("BASE_C_ICMS"), t._vBcIcmsProdutos);
    q.param(QStringLiteral("VALOR_ICMS"), t._vIcmsProdutos);
    q.param(QStringLiteral("BASE_C_ICMSSUB"), t._vBcIcmsSTProdutos);
    q.param(QStringLiteral("ICMS_SUBSTITUTO"), t._vIcmsSTProdutos);
    q.param(QStringLiteral("VALOR_FRETE"), t._vFrete);
    q.param(QStringLiteral("VALOR_PRODUTOS"), t._vTotalProdutos);
    q.param(QStringLiteral("VALOR_IPI"), t._vIpiProdutos);
    q.param(QStringLiteral("VALOR_DESP_ACESSORIAS"), t._vOutrasDespAcessoria);
    q.param(QStringLiteral("VLSEGURO"), t._vSeg);
    q.param(QStringLiteral("COD_COMISSAO"), codigoOuNulo(v.dest->_codigoVendedor));
    q.param(QStringLiteral("VALOR_COMISSAO"), v.comissao);
    // The collection type exists only with store credit. The positive amount guarantees that
    // p->crediario can be read.
    if (positivo(crediario))
        q.param(QStringLiteral("CDCOBRANCA"), p->crediario->codigoTipoCobranca);
    else
        q.paramNulo(QStringLiteral("CDCOBRANCA"));
    q.param(QStringLiteral("CDCONVENIO"), convenio);
    q.param(QStringLiteral("cdTipoCartao"), tipoCartao);
    // Typed NULL for the three hospital columns. A sale without hospital data binds it directly;
    // one with data goes through codigoOuNulo, so an empty or unreadable code becomes NULL too.
    const QVariant nulo(QMetaType(QMetaType::Int));
    q.param(QStringLiteral("CDMEDICO"), v.hospitalar ? codigoOuNulo(v.hospitalar->_codigoMedico) : nulo);
    q.param(QStringLiteral("CDCONVENIO_H"), v.hospitalar ? codigoOuNulo(v.hospitalar->_codigoConvenio) : nulo);
    q.param(QStringLiteral("CDPACIENTE"), v.hospitalar ? codigoOuNulo(v.hospitalar->_codigoPaciente) : nulo);
    q.param(QStringLiteral("IND_PGTO"), indPgto);
    q.param(QStringLiteral("vlPIS"), t._vPisProdutos);
    q.param(QStringLiteral("vlCOFINS"), t._vCofinsProdutos);
    q.param(QStringLiteral("VL_FCP_UF_DEST"), t._vFCPUFDest_Opc);
    q.param(QStringLiteral("VL_ICMS_UF_DEST"), t._vICMSUFDest_Opc);
    q.param(QStringLiteral("VL_ICMS_UF_REM"), t._vICMSUFRemet_Opc);
    q.execSQL();
}

void TGravacaoVenda::salvarTabIteLcto(db::Query& q, TVendaParaGravar& v) {
    if (!v.listaDeItensNF) return;
    const QString empresa = v.vEmpresa.toUpper();
    // Decides whether the rows also carry the item's description in dsServico. It holds for some
    // companies by name, for an issuer whose document is in the configured list, or for a type 5
    // note that is not an NFC. The flag controls the column, the placeholder and the binding, and
    // these three must agree.
    const bool comServico = empresa == u"VARGOSLUN" || empresa == u"QUPA" || empresa == u"WUMBRIKO" ||
                            empresa == u"KOLVERU" || documentoNaLista(v.CNPJ_Emitente, v.emissoresTextoDeServico) ||
                            (!v.isNFC && v.tipoLancamentoNFe == 5);
    // Only this combination stores the item's own conversion quantity; all other sales write 1.0
    // in conv_qtd.
    const bool qupaComPrevenda = empresa == u"QUPA" && v.listaDePrevendas && !v.listaDePrevendas->isEmpty();
    const double custoFixo = v.custoFixoVariavel.paraDouble();

    for (TItemNF* item : *v.listaDeItensNF) {
        // Unit cost of the sale: a percentage of the selling price on top of the acquisition cost.
        // With 10 percent, a price of 50.00 and an acquisition cost of 20.00 it is 10 / 100 * 50 +
        // 20 = 25.00. Without a percentage the acquisition cost is taken as it is, unrounded. The
        // result is also left in the caller's item.
        item->_nrCustoVenda =
            custoFixo > 0
                ? arredondarCasasDecimais(2, custoFixo / 100 * item->_precoUnitario + item->_nrCustoAquisicao)
                : item->_nrCustoAquisicao;

        // The text is put together anew for each item, with the optional service column at the
        // same position in both lists. Both dsCfop and dsCancelado are written as NULL.
        q.setSQL(QStringLiteral(
                     "Insert Into IteLcto (cdIteLcto, cdProduto, dsLancamento, cdPessoa, dsStatus, vlUnitario_Desc, "
                     "vlUnitario, nrQtd, dsCfop, fl_Estoque, dsCancelado, nrNumeroItem, nrValorDesconto, "
                     "nrBaseCalculoIcms, bcFrete, nrBaseIcmsSub, nrValorIpi, nrAliquotaIcms, nrAliquotaIpi, "
                     "vlUnitario_Bruto, vlIcms_St, nrAliq_Pis, NRALIQ_COFINS, dsPis_CST, DSCOFINS_CST, VLPIS, "
                     "VLCOFINS, BCPIS, BCCOFINS, Red_BC, dsCST, vlDespAcessorias, conv_qtd, vlFrete, vlSeguro, "
                     "nrLote, dsValidade, id_Entrega") +
                 (comServico ? QStringLiteral(", dsServico") : QString()) +
                 QStringLiteral(
                     ", vlCompra, nrCustoAquisicao, nrCustoVenda) Values (:CD_ITELCTO, :CD_PRODUTO, :N_LANCAMENTO, "
                     ":CD_PESSOA, :FL_STATUS, :VL_UNITDESC, :VL_UNIT, :QTD_REAL, NULL, :FL_ESTOQUE, NULL, :N_ITEM, "
                     ":VALOR_DESCONTO, :BASE_C_ICMS, :bcFrete, :BASE_C_ICMSSUB, :VALOR_IPI, :ALIQ_ICMS, :ALIQ_IPI, "
                     ":VL_UNITARIOBRUTO, :VLICMS_ST, :NRALIQ_PIS, :NRALIQ_COFINS, :DSPIS_CST, :DSCOFINS_CST, :VLPIS, "
                     ":VLCOFINS, :BCPIS, :BCCOFINS, :Red_BC, :dsCST, :vlDespAcessorias, :conv_qtd, :vlFrete, "
                     ":vlSeguro, :nrLote, :dsValidade, :id_Entrega") +
                 (comServico ? QStringLiteral(", :dsServico") : QString()) +
                 QStringLiteral(", :vlCompra, :nrCustoAquisicao, :nrCustoVenda)"));
        q.param(QStringLiteral("CD_ITELCTO"), item->_numeroItem);
        q.param(QStringLiteral("CD_PRODUTO"), inteiroOuFalha(item->_codigo, QStringLiteral("O código do produto")));
        q.param(QStringLiteral("N_LANCAMENTO"), numeroDaNota);
        q.param(QStringLiteral("CD_PESSOA"), cdPessoa_);
        q.param(QStringLiteral("FL_STATUS"), statusLancto);
        q.param(QStringLiteral("VL_UNITDESC"), item->_precoUnitario);
        q.param(QStringLiteral("VL_UNIT"), item->_precoUnitario);
        q.param(QStringLiteral("QTD_REAL"), item->_quantidade);
        q.param(QStringLiteral("FL_ESTOQUE"), item->_alterarEstoque ? 1 : 0);
        q.param(QStringLiteral("N_ITEM"), item->_numeroItem);
        q.param(QStringLiteral("VALOR_DESCONTO"), v.totaisNF->_pDesconto);
        q.param(QStringLiteral("BASE_C_ICMS"), item->_vBC_ICMS);
        q.param(QStringLiteral("bcFrete"), item->_vBC_ICMS_Frete);
        q.param(QStringLiteral("BASE_C_ICMSSUB"), item->_vBC_ST);
        q.param(QStringLiteral("VALOR_IPI"), item->_vIPI);
        q.param(QStringLiteral("ALIQ_ICMS"), item->_pAliquota_ICMS);
        q.param(QStringLiteral("ALIQ_IPI"), item->_pIPI);
        // The gross price is the original one when it is known and item discounts are hidden,
        // which matches the implicit discount on the header. When the discount is shown, or no
        // original price exists, _PrecoReal is stored instead.
        q.param(QStringLiteral("VL_UNITARIOBRUTO"), item->_precoOriginal > 0 && !v.mostrarDescontoItemPrevenda
                                                         ? item->_precoOriginal
                                                         : item->_PrecoReal);
        q.param(QStringLiteral("VLICMS_ST"), item->_vICMS_ST);
        q.param(QStringLiteral("NRALIQ_PIS"), item->_pPIS);
        q.param(QStringLiteral("NRALIQ_COFINS"), item->_pCOFINS);
        q.param(QStringLiteral("DSPIS_CST"), item->_CST_PIS);
        q.param(QStringLiteral("DSCOFINS_CST"), item->_CST_COFINS);
        q.param(QStringLiteral("VLPIS"), item->_vPIS);
        q.param(QStringLiteral("VLCOFINS"), item->_vCOFINS);
        q.param(QStringLiteral("BCPIS"), item->_vBC_PIS);
        q.param(QStringLiteral("BCCOFINS"), item->_vBC_COFINS);
        q.param(QStringLiteral("Red_BC"), item->_pRedBC_ICMS);
        q.param(QStringLiteral("dsCST"), item->_CST_ICMS);
        q.param(QStringLiteral("vlDespAcessorias"), item->_vBC_ICMS_Outro);
        q.param(QStringLiteral("conv_qtd"), qupaComPrevenda ? item->_quantidadeQUPA : 1.0);
        q.param(QStringLiteral("vlFrete"), item->_vBC_ICMS_Frete);
        q.param(QStringLiteral("vlSeguro"), item->_vBC_ICMS_Seg);
        // The item row has room for one lot, so it names the first. The quantities of all the lots
        // are handled one by one in salvarTabIteLote. An expiry date that is not valid becomes
        // NULL, and an item without lots has NULL in both columns.
        if (!item->_listaDeLoteValidade.isEmpty()) {
            const TLoteValidade* lote = item->_listaDeLoteValidade.Items(0);
            q.param(QStringLiteral("nrLote"), lote->_nLote);
            if (lote->_dVal.isValid())
                q.param(QStringLiteral("dsValidade"), lote->_dVal.date());
            else
                q.paramNulo(QStringLiteral("dsValidade"));
        } else {
            q.paramNulo(QStringLiteral("nrLote"));
            q.paramNulo(QStringLiteral("dsValidade"));
        }
        // The delivery place comes as text with fields separated by "|", and one of them is the
        // identifier. No text or an empty field stores NULL; a field that is filled but not an
        // integer stops the sale.
        const QString entrega =
            item->_localEntrega.isEmpty() ? QString() : pegaCampoDelimitado(item->_localEntrega, QStringLiteral("|"), 1);
        if (entrega.isEmpty())
            q.paramNulo(QStringLiteral("id_Entrega"));
        else
            q.param(QStringLiteral("id_Entrega"), inteiroOuFalha(entrega, QStringLiteral("O local de entrega")));
        // Must follow the same flag as the SQL text, since the placeholder exists only when the
        // column was added.
        if (comServico) q.param(QStringLiteral("dsServico"), item->_descricao);
        q.param(QStringLiteral("vlCompra"), item->_vlCompra);
        q.param(QStringLiteral("nrCustoAquisicao"), item->_nrCustoAquisicao);
        // Unlike the acquisition cost above, which is bound per unit, this column holds the cost
        // of the whole line: a unit cost of 25.00 and a quantity of 3 store 75.00. The item itself
        // keeps the unit value.
        q.param(QStringLiteral("nrCustoVenda"), Currency::deDouble(item->_nrCustoVenda * item->_quantidade));
        q.execSQL();
    }
}

void TGravacaoVenda::salvarTabIteLote(db::Query& q, const TItemNF& item) {
    // One update per lot, so an item split over two lots lowers each by its own quantity. An item
    // without lots does nothing here.
    for (const TLoteValidade* lote : item._listaDeLoteValidade) {
        q.setSQL(QStringLiteral("UPDATE ITELOTE SET NRQTD = NRQTD - :QTD WHERE NRLOTE = :LOTE AND CDPRODUTO = :CD "
                                "AND dsLancamento = '' AND cdPessoa = -1"));
        // The statement always subtracts, so an entry passes a negative quantity: 5 units on CFOP
        // "1202" become NRQTD - (-5), which adds 5. Sales pass the quantity as it is.
        q.param(QStringLiteral("QTD"), cfopDeEntrada(item._CFOP) ? -lote->_qLote : lote->_qLote);
        q.param(QStringLiteral("LOTE"), lote->_nLote);
        q.param(QStringLiteral("CD"), inteiroOuFalha(item._codigo, QStringLiteral("O código do produto")));
        q.execSQL();
    }
}

void TGravacaoVenda::salvarEstoqueProduto(db::Query& q, int codigo, int tipoBaixa, const QString& cfop,
                                          double quantidade) {
    // For the other types the product's balance stays untouched, even when gravar has already
    // moved the lots of the item.
    if (tipoBaixa != 1) return;
    // Rounded to three decimals in SQL (through NUMERIC, which every engine rounds).
    q.setSQL(cfopDeEntrada(cfop)
                 ? QStringLiteral("Update Produto Set nrQtdReal = ROUND(CAST(nrQtdReal + :QTDREAL AS NUMERIC(18,6)), 3), "
                                  "dsAtivo = 'S' Where cdProduto = :COD_PRODUTO")
                 : QStringLiteral("Update Produto Set nrQtdReal = ROUND(CAST(nrQtdReal - :QTDREAL AS NUMERIC(18,6)), 3), "
                                  "dsAtivo = 'S' Where cdProduto = :COD_PRODUTO"));
    // The direction is in the SQL text here, not in the sign as with the lots, so the quantity is
    // bound unchanged. A balance of 10 less 1.2344 gives 8.7656 and is stored as 8.766. Either
    // direction also marks the product as active. The arithmetic runs in the database on the
    // current balance, so no value read earlier can be written back.
    q.param(QStringLiteral("QTDREAL"), quantidade);
    q.param(QStringLiteral("COD_PRODUTO"), codigo);
    q.execSQL();
}

// --- payment rows ------------------------------------------------------------------

void TGravacaoVenda::salvarTabParcela(db::Query& q, TVendaParaGravar& v) {
    // Turns the payment into instalments and till rows: first the part paid at once, then store
    // credit, then the first card. Transfers to a named account also get a bank movement. Without
    // payment data nothing is written.
    TPagamentoComposto* p = v.pagamento;
    if (!p) return;
    const QDate hoje = converterDataServidor(v.dataServidor).date();
    const Currency aVista = p->valorPagoAvista();
    const Currency crediario = valorPositivoOuZero(p->crediario);
    // The first card belongs to the sale's own launch only when there is no store credit. Further
    // cards, or the first one beside store credit, are left to salvarRecebiveisCartao, so both
    // routines must keep to the same rule.
    const bool cartaoComAVenda = p->cartao && positivo(p->cartao->valor) && !positivo(crediario) &&
                                 !p->cartao->cartoes.isEmpty();

    // The documents are numbered over the instalments this sale writes, so
    // "n/N" always ends at N.
    const int total = (positivo(aVista) ? 1 : 0) + (positivo(crediario) ? p->crediario->parcelas.Count() : 0) +
                      (cartaoComAVenda ? p->cartao->cartoes.Items(0)->parcelas.Count() : 0);
    // Running instalment number, carried on across the blocks below. Cash plus store credit in 3
    // instalments makes a total of 4: cash takes 1/4 and the credit goes from 2/4 to 4/4. Without
    // cash it starts at 0 and the first credit instalment becomes 1.
    int n = 0;
    int recibo = 0;

    // Everything paid at once becomes a single instalment, settled on the day: the amortised value
    // equals the amount, and due date and payment date are both the business date.
    if (positivo(aVista)) {
        n = 1;
        const QString documento = documentoParcela(numeroDaNota, n, total);
        q.setSQL(QStringLiteral(
            "Insert Into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, dtVencimento, "
            "vlAmortizado, dtPagamento, vlAcrescimo, vlDesconto, dsObservacao) Values (:N_LANCAMENTO, :CD_PESSOA, "
            ":FL_STATUS, :N_PARCELA, :N_DOCUMENTO, :VALOR, :DT_VENCIMENTO, :VL_AMORTIZADO, :DT_PAGAMENTO, "
            ":VL_ACRESCIMO, :VL_DESCONTO, :DSOBSERVACAO)"));
        q.param(QStringLiteral("N_LANCAMENTO"), numeroDaNota);
        q.param(QStringLiteral("CD_PESSOA"), cdPessoa_);
        q.param(QStringLiteral("FL_STATUS"), statusLancto);
        q.param(QStringLiteral("N_PARCELA"), 1);
        q.param(QStringLiteral("N_DOCUMENTO"), documento);
        q.param(QStringLiteral("VALOR"), aVista);
        q.param(QStringLiteral("DT_VENCIMENTO"), hoje);
        q.param(QStringLiteral("VL_AMORTIZADO"), aVista);
        q.param(QStringLiteral("DT_PAGAMENTO"), hoje);
        q.param(QStringLiteral("VL_ACRESCIMO"), Currency());
        q.param(QStringLiteral("VL_DESCONTO"), Currency());
        q.paramNulo(QStringLiteral("DSOBSERVACAO"));
        q.execSQL();

        // One receipt covers the whole amount paid at once, and the till rows below all refer to
        // it. It takes the same document text as the instalment just written, which ties the two
        // together.
        recibo = salvarTabRecibo(q, v, documento, aVista);
        const QString C = QStringLiteral("C");
        const QString venda = QStringLiteral("Venda de Produtos");
        // The till gets one row per means of payment, where the instalment has only the sum. The
        // receipt number is handed back to the cash payment object for the caller to use.
        if (p->dinheiro && positivo(p->dinheiro->valor)) {
            salvarTabCaixa(q, v, recibo, C, QString(), QString(), venda, QStringLiteral("Dinheiro"),
                           p->dinheiro->valor);
            p->dinheiro->numeroRecibo = QString::number(recibo);
        }
        if (p->credito && positivo(p->credito->valor))
            salvarTabCaixa(q, v, recibo, C, QString(), QString(), venda, QStringLiteral("Credito"), p->credito->valor);
        if (p->transferencia && positivo(p->transferencia->valor))
            for (const TTransferencia* tr : p->transferencia->listaTransferencias)
                salvarTabCaixa(q, v, recibo, C, tr->participante, tr->tPag, venda, QStringLiteral("Depóst Bancário"),
                               tr->valor);
        // A cheque amount without individual cheques is booked in one row as payable at sight.
        // With a list, each cheque gets its own row, and its date compared with the business date
        // decides between sight and term.
        if (p->cheque && positivo(p->cheque->valor)) {
            if (p->cheque->cheques.isEmpty())
                salvarTabCaixa(q, v, recibo, C, QString(), QString(), venda, QStringLiteral("Ch a Vista"),
                               p->cheque->valor);
            else
                for (const TCheque* ch : p->cheque->cheques)
                    salvarTabCaixa(q, v, recibo, C, QString(), QString(), venda,
                                   ch->isAVista(hoje) ? QStringLiteral("Ch a Vista") : QStringLiteral("Ch a Prazo"),
                                   ch->valor);
        }
    }

    if (positivo(crediario)) {
        // Store credit enters the till as one row for the full amount. The 0 means that there is
        // no receipt, as nothing has been received yet.
        salvarTabCaixa(q, v, 0, QStringLiteral("C"), QString(), QString(), QStringLiteral("Venda de Produtos"),
                       QStringLiteral("Vend Prazo"), crediario);
        for (const TParcela* parcela : p->crediario->parcelas)
            salvarParcelaAPrazo(q, ++n, total, *parcela, Currency(), parcela->observacao);
    }

    if (cartaoComAVenda) {
        // Only the first card is written, with its own amount and not the sum of all cards. The
        // instalments keep the discount of the card plan but carry no remark.
        const TCartao* cartao = p->cartao->cartoes.Items(0);
        salvarTabCaixa(q, v, 0, QStringLiteral("C"), QString(), QString(), QStringLiteral("Venda de Produtos"),
                       QStringLiteral("Cartão"), cartao->valor);
        for (const TParcela* parcela : cartao->parcelas)
            salvarParcelaAPrazo(q, ++n, total, *parcela, parcela->desconto, QVariant());
    }

    // Bank movements of the transfers that name an account.
    if (p->transferencia && positivo(p->transferencia->valor)) {
        for (const TTransferencia* tr : p->transferencia->listaTransferencias) {
            // A transfer without an account has its till row but no bank movement.
            if (tr->_conta.isEmpty()) continue;
            // The number is asked for inside the loop, directly before its insert. Taking it once
            // before the loop would give two transfers the same key.
            const int lancto = proximoMaxMaisUm(q, QStringLiteral("MovConta"), QStringLiteral("cdlancto"));
            q.setSQL(QStringLiteral("Insert Into MovConta (cdlancto, nrConta, dtdata, dstipo, vlValor, dsCheque, "
                                    "dsHistorico, nrRecibo) Values (:LANCTO, :NRCONTA, :DTDATA, :DSTIPO, :VALOR, "
                                    ":CHEQUE, :HIST, :RECIBO)"));
            q.param(QStringLiteral("LANCTO"), lancto);
            q.param(QStringLiteral("NRCONTA"), tr->_conta);
            q.param(QStringLiteral("DTDATA"), hoje);
            q.param(QStringLiteral("DSTIPO"), QStringLiteral("C"));
            q.param(QStringLiteral("VALOR"), tr->valor);
            q.param(QStringLiteral("CHEQUE"), numeroDaNota);
            q.param(QStringLiteral("HIST"), QStringLiteral("Transferencia/PIX no ato da venda"));
            // The movement refers to the receipt only if one was written in the block for payments
            // made at once; 0 means none, and NULL is stored.
            if (recibo >= 1)
                q.param(QStringLiteral("RECIBO"), recibo);
            else
                q.paramNulo(QStringLiteral("RECIBO"));
            q.execSQL();
        }
    }
}

// One open instalment of the launch, numbered n of total.
void TGravacaoVenda::salvarParcelaAPrazo(db::Query& q, int n, int total, const TParcela& parcela, Currency desconto,
                                         const QVariant& observacao) {
    // Compared with the instalment paid at once, this one has no payment date and an amortised
    // value of zero, which is what leaves it open. Number and total come from the caller, which
    // must increase n from one call to the next.
    q.setSQL(QStringLiteral(
        "Insert Into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, "
        "dtVencimento, vlAmortizado, vlAcrescimo, vlDesconto, DSOBSERVACAO) Values (:N_LANCAMENTO, "
        ":CD_PESSOA, :FL_STATUS, :N_PARCELA, :N_DOCUMENTO, :VALOR, :DT_VENCIMENTO, :VL_AMORTIZADO, "
        ":VL_ACRESCIMO, :VL_DESCONTO, :DSOBSERVACAO)"));
    q.param(QStringLiteral("N_LANCAMENTO"), numeroDaNota);
    q.param(QStringLiteral("CD_PESSOA"), cdPessoa_);
    q.param(QStringLiteral("FL_STATUS"), statusLancto);
    q.param(QStringLiteral("N_PARCELA"), n);
    q.param(QStringLiteral("N_DOCUMENTO"), documentoParcela(numeroDaNota, n, total));
    q.param(QStringLiteral("VALOR"), parcela.valor);
    q.param(QStringLiteral("DT_VENCIMENTO"), parcela.dataVencimento);
    q.param(QStringLiteral("VL_AMORTIZADO"), Currency());
    q.param(QStringLiteral("VL_ACRESCIMO"), Currency());
    q.param(QStringLiteral("VL_DESCONTO"), desconto);
    q.param(QStringLiteral("DSOBSERVACAO"), observacao);
    q.execSQL();
}

int TGravacaoVenda::salvarTabRecibo(db::Query& q, const TVendaParaGravar& v, const QString& documento,
                                    Currency valor) {
    // Returning 0 means "no receipt", the same value that salvarTabCaixa takes as a reason to
    // leave the receipt column out.
    if (!positivo(valor)) return 0;
    // The receipt's number is the identity the engine gives this very insert.
    const QString colunas = QStringLiteral("Insert Into Recibo (cdPessoa, dtEmissao, cdPessoa_1, vlValor) ");
    // The two parts are kept apart because the clause that returns the identity stands in
    // different places: SQL Server wants OUTPUT between the columns and VALUES, the other branch
    // puts RETURNING at the end.
    const QString valores = QStringLiteral("Values (:COD_PESSOA, :DT_EMISSAO, :CD_VENDEDOR, :VALOR)");
    q.setSQL(conexao_.motor() == db::Motor::SQLServer
                 ? colunas + QStringLiteral("OUTPUT INSERTED.idRecibo ") + valores
                 : colunas + valores + QStringLiteral(" RETURNING idRecibo"));
    q.param(QStringLiteral("COD_PESSOA"), cdPessoa_);
    q.param(QStringLiteral("DT_EMISSAO"), converterDataServidor(v.dataServidor).date());
    q.param(QStringLiteral("CD_VENDEDOR"), codigoOuNulo(v.dest->_codigoVendedor));
    q.param(QStringLiteral("VALOR"), valor);
    // Opened as a query although it inserts, since the statement returns a row with the new
    // number. The result has to be read and closed before q is used for the receipt item.
    q.open();
    const int recibo = q.eof() ? 0 : q.campo(0).asInteger();
    q.close();
    // The receipt item and the till rows would otherwise point to no receipt, so a missing number
    // undoes the sale.
    if (recibo < 1) throw Excecao(QStringLiteral("O número do recibo não foi devolvido pelo banco de dados."));

    q.setSQL(QStringLiteral("Insert Into IteRecibo (nrRecibo, dsLancamento, dsDocumento, vlpagamento) "
                            "VALUES (:N_RECIBO, :N_LANCAMENTO, :N_DOCUMENTO, :VALOR)"));
    q.param(QStringLiteral("N_RECIBO"), recibo);
    q.param(QStringLiteral("N_LANCAMENTO"), numeroDaNota);
    q.param(QStringLiteral("N_DOCUMENTO"), documento);
    q.param(QStringLiteral("VALOR"), valor);
    q.execSQL();
    return recibo;
}

void TGravacaoVenda::salvarTabCaixa(db::Query& q, const TVendaParaGravar& v, int nrRecibo,
                                    const QString& debitoCredito, const QString& participante, const QString& tPag,
                                    const QString& dsCaixa, const QString& dsExtenso, Currency valor) {
    // Fills the status if no header has set it yet; during a normal store it is already there from
    // salvarTabLancto.
    if (statusLancto.isEmpty()) statusLancto = getStatusLancamento();
    // Controls the column name, the placeholder and the binding together. Without a receipt the
    // column is left out of the insert entirely instead of being bound as NULL.
    const bool comRecibo = nrRecibo >= 1;
    q.setSQL(QStringLiteral("Insert Into Caixa (dsLancamento, cdPessoa, dtEfetiva, dsStatus, cdPessoa_1, dtData, ") +
             (comRecibo ? QStringLiteral("nrRecibo, ") : QString()) +
             QStringLiteral("vlValor, dsDeb_Cred, dsExtenso, dsCaixa, cdTurno, cd_Caixa, dsFlag, dstPag, "
                            "cdParticipante) Values (:N_LANCAMENTO, :CD_PESSOA, {GETDATE}, :FL_STATUS, :OPERADOR, "
                            ":DT_DATA, ") +
             (comRecibo ? QStringLiteral(":N_RECIBO, ") : QString()) +
             QStringLiteral(":VALOR, :DEB_CRED, :EXTENSO, :CAIXA, :TURNO, :CD_CAIXA, 'F', :TPAG, :PARTICIPANTE)"));
    q.param(QStringLiteral("N_LANCAMENTO"), numeroDaNota);
    q.param(QStringLiteral("CD_PESSOA"), cdPessoa_);
    q.param(QStringLiteral("FL_STATUS"), statusLancto);
    // Operator, shift and till number are required to be integers if filled in: an empty text is
    // stored as 0, while any other text that does not convert stops the sale.
    q.param(QStringLiteral("OPERADOR"), inteiroOuFalha(v.codigoOperador, QStringLiteral("O código do operador")));
    q.param(QStringLiteral("DT_DATA"), converterDataServidor(v.dataServidor).date());
    if (comRecibo) q.param(QStringLiteral("N_RECIBO"), nrRecibo);
    q.param(QStringLiteral("VALOR"), valor);
    q.param(QStringLiteral("DEB_CRED"), debitoCredito);
    q.param(QStringLiteral("EXTENSO"), dsExtenso);
    q.param(QStringLiteral("CAIXA"), dsCaixa);
    q.param(QStringLiteral("TURNO"), inteiroOuFalha(v.vTurno, QStringLiteral("O turno")));
    q.param(QStringLiteral("CD_CAIXA"), inteiroOuFalha(v.numeroDoCaixaECF, QStringLiteral("O número do caixa")));
    if (tPag.isEmpty())
        q.paramNulo(QStringLiteral("TPAG"));
    else
        q.param(QStringLiteral("TPAG"), tPag);
    if (participante.isEmpty())
        q.paramNulo(QStringLiteral("PARTICIPANTE"));
    else
        q.param(QStringLiteral("PARTICIPANTE"), participante);
    q.execSQL();
}

// --- cheques, pre-sales, comandas, components ---------------------------------------

namespace {

void paramDataOuNulo(db::Query& q, const QString& nome, const QDate& data) {
    if (data.isValid())
        q.param(nome, data);
    else
        q.paramNulo(nome);
}

// A pre-sale's number as an integer: 0 when it is no number.
int numeroOuZero(const QString& texto) {
    // Does not throw, unlike inteiroOuFalha: a pre-sale whose number cannot be read is passed on
    // as 0 and the store continues.
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

void TGravacaoVenda::salvarTabCheque(db::Query& q, const TVendaParaGravar& v) {
    const TPagamentoComposto* p = v.pagamento;
    // Individual cheques are needed here. An amount without a list of cheques appears only in the
    // till row written by salvarTabParcela.
    if (!p || !p->cheque || !positivo(p->cheque->valor) || p->cheque->cheques.isEmpty()) return;
    const QDate hoje = converterDataServidor(v.dataServidor).date();
    // Operator code and status bar text, cut to ten characters: "12" with "Terminal 3" is stored
    // as "12 Termina".
    const QString usuario = QString(v.codigoOperador + QLatin1Char(' ') + v.textoBarraDeStatus).left(10);
    for (const TCheque* ch : p->cheque->cheques) {
        // Drawn anew for each cheque, right before the insert, so that a sale paid with several
        // cheques gets separate codes.
        const int codigo = proximoMaxMaisUm(q, QStringLiteral("Cheque"), QStringLiteral("nrCodigo"));
        q.setSQL(QStringLiteral(
            "Insert Into Cheque (nrCodigo, DtCompensacao, vlCheque, dtcadastro, dsstatus, dsDeb_Cred, dsCheque, "
            "nrConta, dsMemo, dtBompara, cdBanco, cdPessoa, dscomp, dsAgencia, CpfCnpj, dtAlteracao, dsUsuario, "
            "dsVendedor, dsCorrentista, dsNota, dsTel, dsSitCheque) Values (:CODIGO, :DTCOMPENSACAO, :VALOR, "
            ":DTCADASTRO, 'A', 'C', :CHEQUE, :CONTA, :MEMO, :BOMPARA, :BANCO, :CDPESSOA, :COMP, :AGENCIA, :CPFCNPJ, "
            ":DTALTERACAO, :USUARIO, :VENDEDOR, :CORRENTISTA, :NOTA, :TEL, NULL)"));
        q.param(QStringLiteral("CODIGO"), codigo);
        // The cheque has one date, which is used both for clearing and for "good for"; if it is
        // not valid, both columns are NULL.
        paramDataOuNulo(q, QStringLiteral("DTCOMPENSACAO"), ch->data);
        q.param(QStringLiteral("VALOR"), ch->valor);
        q.param(QStringLiteral("DTCADASTRO"), hoje);
        q.param(QStringLiteral("CHEQUE"), ch->numeroCheque);
        q.param(QStringLiteral("CONTA"), ch->numeroConta);
        q.param(QStringLiteral("MEMO"), ch->observacao);
        paramDataOuNulo(q, QStringLiteral("BOMPARA"), ch->data);
        q.param(QStringLiteral("BANCO"), ch->numeroBanco);
        q.param(QStringLiteral("CDPESSOA"), cdPessoa_);
        q.param(QStringLiteral("COMP"), ch->compensacao);
        q.param(QStringLiteral("AGENCIA"), ch->agencia);
        q.param(QStringLiteral("CPFCNPJ"), ch->CnpjTitular);
        q.param(QStringLiteral("DTALTERACAO"), hoje);
        q.param(QStringLiteral("USUARIO"), usuario);
        q.param(QStringLiteral("VENDEDOR"), v.dest->_codigoVendedor);
        q.param(QStringLiteral("CORRENTISTA"), ch->nomeTitular);
        q.param(QStringLiteral("NOTA"), numeroDaNota);
        q.param(QStringLiteral("TEL"), ch->foneTitular);
        q.execSQL();
    }
}

void TGravacaoVenda::atualizarPrevendasEMesas(bool faturado, db::Query& q, const TVendaParaGravar& v) {
    if (!v.listaDePrevendas || v.listaDePrevendas->isEmpty()) return;
    if (v.vEmpresa.trimmed().toUpper() == u"BRUQ") return;
    // More tolerant than converterDataServidor: a text that does not match dd/MM/yyyy exactly,
    // such as one with a time behind it, falls back to the local clock instead of stopping the
    // sale.
    QDate data = QDate::fromString(v.dataServidor.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid()) data = QDate::currentDate();
    for (const TPrevenda* prevenda : *v.listaDePrevendas) {
        const QString mesa = prevenda->_cdMesa.trimmed();
        // An empty table or "0" means that the pre-sale has no table; its order is still updated
        // below.
        if (!mesa.isEmpty() && mesa != u"0") {
            const int cdMesa = inteiroOuFalha(mesa, QStringLiteral("A mesa"));
            // A table may hold several orders. It is released only when no order on it has an
            // unfinished comanda, so a sale that bills one of two open comandas leaves the table
            // in use.
            q.setSQL(QStringLiteral("select C.nrOrcamento from comanda C {NOLOCK} inner join Orcamento O {NOLOCK} "
                                    "on C.nrOrcamento = O.nrOrcamento Where O.cdMesa = :cdMesa and C.finalizada = 0"));
            q.param(QStringLiteral("cdMesa"), cdMesa);
            q.open();
            const bool comandaAberta = !q.eof();
            q.close();
            if (!comandaAberta) {
                q.setSQL(QStringLiteral("Update Mesa Set EmUso = 0 where cdMesa = :Mesa"));
                q.param(QStringLiteral("Mesa"), cdMesa);
                q.execSQL();
            }
        }
        // Marks the order as billed and ties it to this launch. Number and customer must both
        // match, so an order filed under another customer is left alone.
        q.setSQL(QStringLiteral("Update Orcamento Set dsImpresso = :IMPRESSO, dtEntrega = :DATE, dsLancamento_1 = "
                                ":N_LANCAMENTO Where nrOrcamento = :ORCAMENTO and cdCliente = :CLIENTE"));
        q.param(QStringLiteral("IMPRESSO"), faturado ? QStringLiteral("S") : QStringLiteral("N"));
        q.param(QStringLiteral("DATE"), data);
        q.param(QStringLiteral("N_LANCAMENTO"), numeroDaNota);
        q.param(QStringLiteral("ORCAMENTO"), numeroOuZero(prevenda->_numero));
        q.param(QStringLiteral("CLIENTE"), prevenda->_codigoCliente);
        q.execSQL();
    }
}

void TGravacaoVenda::finalizarComandasDasPrevendas(db::Query& q, const TVendaParaGravar& v) {
    if (!v.UsaDulmDelivery || !v.listaDePrevendas || v.listaDePrevendas->isEmpty()) return;
    // The local object is the fallback for callers that supply no finalisation of their own. It is
    // declared outside the loop because the pointer refers to it until the last pre-sale is done.
    // Either one receives q, whose connection carries the open transaction.
    TFinalizacaoComandaBanco somenteBanco(v.listaDeMesas);
    IFinalizacaoComanda* finalizacao = v.finalizacaoComanda ? v.finalizacaoComanda : &somenteBanco;
    for (const TPrevenda* prevenda : *v.listaDePrevendas)
        finalizacao->finalizaComanda_e_AbreMesa(numeroOuZero(prevenda->_numero), q, true);
}

void TGravacaoVenda::salvarTabIteComposicao(const TVendaParaGravar& v) {
    if (!v.listaDeProdutosCompostos || v.listaDeProdutosCompostos->isEmpty()) return;
    // A query of its own on the same connection: still inside the transaction.
    db::Query q(conexao_);
    // Percentage of the document discount, applied to each component on its own. At 10 percent a
    // component of 33.33 gives 0.9 * 33.33 = 29.997, stored as 30.00. Because each share is
    // rounded separately, their sum can differ by cents from a discount on the total.
    const double pDesconto = v.totaisNF->_pDesconto;
    for (const TProdutoComposto* componente : *v.listaDeProdutosCompostos) {
        q.setSQL(QStringLiteral("Insert into iteComposicao (dsLancamento, dsStatus, cdPessoa, cdProduto, nrQtd, "
                                "vlTotal) Values (:LANCTO, :STATUS, :CDPESSOA, :CDPRODUTO, :QUANTD, :VALOR)"));
        q.param(QStringLiteral("LANCTO"), numeroDaNota);
        q.param(QStringLiteral("STATUS"), statusLancto);
        q.param(QStringLiteral("CDPESSOA"), cdPessoa_);
        q.param(QStringLiteral("CDPRODUTO"), inteiroOuFalha(componente->_codigo, QStringLiteral("O código do produto")));
        q.param(QStringLiteral("QUANTD"), componente->_quantidade);
        // The component's share after the document discount, in cents (bound
        // as an amount, never as text).
        q.param(QStringLiteral("VALOR"), Currency::deDouble(arredondarCasasDecimais(
                                             2, (100 - pDesconto) / 100 * componente->_precoTotal)));
        q.execSQL();
    }
}

// --- settlement with customer credit, card receivables --------------------------------

void TGravacaoVenda::baixarComCreditoDoCliente(db::Query& q, const TVendaParaGravar& v) {
    const QString modo = v.vBaixaAutomatica_Credito.trimmed();
    // Automatic settlement happens only for the modes "S" and "D", written in capitals; with any
    // other setting the credit paid stays unsettled at this point.
    if (modo != u"S" && modo != u"D") return;
    const TPagamentoComposto* p = v.pagamento;
    if (!p || !p->credito || !positivo(p->credito->valor)) return;
    // Without the component that settles credit, the sale is refused and rolled back instead of
    // being stored with the customer's credit still untouched.
    if (!v.liquidacaoCredito)
        throw Excecao(QStringLiteral("A baixa automática do crédito do cliente não está disponível nesta versão."));
    v.liquidacaoCredito->baixarComCreditoDoCliente(q, p->credito->valor.paraDouble());
}

void TGravacaoVenda::salvarRecebiveisCartao(db::Query& q, const TVendaParaGravar& v) {
    const TPagamentoComposto* p = v.pagamento;
    if (!p || !p->cartao || !positivo(p->cartao->valor)) return;
    const TLista<TCartao>& cartoes = p->cartao->cartoes;
    const Currency crediario = valorPositivoOuZero(p->crediario);
    const Currency transferencia = p->transferencia ? p->transferencia->valor : Currency();
    // A single card without store credit or transfer was already written in full by
    // salvarTabParcela. One card beside a transfer passes this test too, but then f is 1 and the
    // plan below stays empty. One card beside store credit gives f = 0 and is planned.
    if (!(cartoes.Count() >= 2 || (cartoes.Count() == 1 && positivo(crediario + transferencia)))) return;

    // With store credit no card went with the sale; otherwise the first did.
    const int f = positivo(crediario) ? 0 : 1;

    // Every receivable launch is planned before any is written. The launch
    // numbers run out after the seventh card, and two cards of the same
    // company could fall on the same launch: then the sale is refused rather
    // than stored without some of its receivables.
    struct Recebivel {
        // Position in the card list, kept because the document text of the first two cards is
        // shortened differently.
        int indice;
        // Holder of the launch: the customer for the first planned card, the card's own code for
        // the others.
        int pessoa;
        QString lancamento;
    };
    QList<Recebivel> plano;
    // Pairs of launch number and holder already used in this plan. The status is the same for all
    // of these rows, so these two parts are what tells the launches apart.
    QSet<QString> chaves;
    // Counts all the cards of the payment, including a first card that went with the sale.
    if (cartoes.Count() > 7) throw Excecao(mensagemCartoesDemais());
    int j = f + 1;
    QString prefixo;
    // Trace without store credit, for launch 004512: card index 1 keeps the number under the
    // customer, index 2 keeps it under the card's code, index 3 becomes 0004512 and index 4
    // becomes 00004512. With store credit, indexes 0 to 2 keep the number and the zeros again
    // start at index 3.
    for (int i = f; i < cartoes.Count(); ++i) {
        const TCartao* cartao = cartoes.Items(i);
        Recebivel r{i, cartao->codigo, numeroDaNota};
        if (i == f) {
            r.pessoa = cdPessoa_;
        } else if (i > f + 1) {
            switch (j) {
            case 2: prefixo = QStringLiteral("0"); break;
            case 3: prefixo = QStringLiteral("00"); break;
            case 4: prefixo = QStringLiteral("000"); break;
            case 5: prefixo = QStringLiteral("0000"); break;
            default: break;
            }
            ++j;
            // The prefixed number is cut on the right at ten characters, so with long launch
            // numbers the last digits go, not the zeros that make it different.
            r.lancamento = QString(prefixo + numeroDaNota).left(10);
        }
        const QString chave = r.lancamento + QLatin1Char('|') + QString::number(r.pessoa);
        // With store credit, indexes 1 and 2 share the launch number and differ only by the card's
        // code, so two cards of the same code there end in this refusal. It is thrown before the
        // first receivable is inserted.
        if (chaves.contains(chave)) throw Excecao(mensagemCartoesDemais());
        chaves.insert(chave);
        plano << r;
    }

    const QDate hoje = converterDataServidor(v.dataServidor).date();
    // Converted once before the loop, so that a bad operator, shift or till number is noticed
    // before any receivable row is written.
    const int operador = inteiroOuFalha(v.codigoOperador, QStringLiteral("O código do operador"));
    const int turno = inteiroOuFalha(v.vTurno, QStringLiteral("O turno"));
    const int caixa = inteiroOuFalha(v.numeroDoCaixaECF, QStringLiteral("O número do caixa"));
    for (const Recebivel& r : plano) {
        const TCartao* cartao = cartoes.Items(r.indice);
        const int nParcelas = cartao->parcelas.Count();

        // The header of a receivable has status 'B' and zero in its value columns. The money is in
        // the till row and the instalments below, so the sale's value is not repeated on a second
        // header.
        q.setSQL(QStringLiteral(
            "Insert Into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dtMaterial, dtEmissao, Dt_Efefiva_E_S, "
            "nrParcelas, vlValor, dsUf, vlDesconto, vlAcrescimo, nrBaseCalculoIcms, nrValorIcms, nrBaseIcmsSub, "
            "nrIcmsSub, vlFrete, nrFrete, vlvalorProd, dsCFOP, Codigo_Municipio, dsSerie, dsModelo, vlIpi_Nota, "
            "vlDesPAcessorias, vlSeguro, dsCancelado, cdComissao, vlComissao, AIDF, dsEmitente, CDCOBRANCA, "
            "CDCONVENIO, cdTipoCartao, cdMedico, cdConvenio_H, cdPaciente, IND_PGTO, vlPIS, vlCOFINS, NRCHVACESSO) "
            "Values (:LANCAMENTO, :PESSOA, 'B', :TIPO, NULL, :DT_EMISSAO, :DT_SAIDA, :QTD_PARCELAS, 0, :ESTADO, 0, 0, "
            "0, 0, 0, 0, 0, 9, 0, NULL, NULL, NULL, NULL, 0, 0, 0, NULL, :COD_COMISSAO, 0, NULL, NULL, NULL, "
            ":CDCONVENIO, :cdTipoCartao, NULL, NULL, NULL, '2', 0, 0, NULL)"));
        q.param(QStringLiteral("LANCAMENTO"), r.lancamento);
        q.param(QStringLiteral("PESSOA"), r.pessoa);
        q.param(QStringLiteral("TIPO"), getTipoLancamento());
        q.param(QStringLiteral("DT_EMISSAO"), hoje);
        q.param(QStringLiteral("DT_SAIDA"), hoje);
        q.param(QStringLiteral("QTD_PARCELAS"), nParcelas);
        q.param(QStringLiteral("ESTADO"), v.dest->_UF);
        q.param(QStringLiteral("COD_COMISSAO"), codigoOuNulo(v.dest->_codigoVendedor));
        // The card's code is stored here for every receivable, which keeps the card known on the
        // first launch too, where the holder is the customer.
        q.param(QStringLiteral("CDCONVENIO"), cartao->codigo);
        q.param(QStringLiteral("cdTipoCartao"), cartao->getCodigoTipoCartao());
        q.execSQL();

        // Written directly and not through salvarTabCaixa, because that routine takes the launch
        // number, holder and status of the sale itself from the members, while this row needs
        // those of the receivable.
        q.setSQL(QStringLiteral(
            "Insert Into Caixa (dsLancamento, cdPessoa, dtEfetiva, dsStatus, cdPessoa_1, dtData, vlValor, dsDeb_Cred, "
            "dsExtenso, dsCaixa, cdTurno, cd_Caixa, dsFlag) Values (:LANCAMENTO, :PESSOA, {GETDATE}, 'B', :OPERADOR, "
            ":DT_DATA, :VALOR, 'C', :EXTENSO, :CAIXA, :TURNO, :CD_CAIXA, 'F')"));
        q.param(QStringLiteral("LANCAMENTO"), r.lancamento);
        q.param(QStringLiteral("PESSOA"), r.pessoa);
        q.param(QStringLiteral("OPERADOR"), operador);
        q.param(QStringLiteral("DT_DATA"), hoje);
        q.param(QStringLiteral("VALOR"), cartao->valor);
        q.param(QStringLiteral("EXTENSO"), QStringLiteral("Cartão"));
        q.param(QStringLiteral("CAIXA"), QStringLiteral("Venda de Produtos"));
        q.param(QStringLiteral("TURNO"), turno);
        q.param(QStringLiteral("CD_CAIXA"), caixa);
        q.execSQL();

        // Instalments are numbered from 1 within each card, the list is read from 0. The numbering
        // starts again for the next card, and the total is that card's own count.
        for (int k = 1; k <= nParcelas; ++k) {
            const TParcela* parcela = cartao->parcelas.Items(k - 1);
            // For launch 004512 and instalment 1 of 3 the text is "004512-1/3". Card index 0
            // stores "004512-1/" and index 1 stores "04512-1/3"; later cards keep it whole, as do
            // texts of six characters or fewer.
            QString documento = documentoParcela(r.lancamento, k, nParcelas);
            // The first two cards' documents lose a character (the first
            // card its last, the second its first).
            if (r.indice <= 1 && documento.size() > 6) documento = documento.mid(r.indice, documento.size() - 1);
            q.setSQL(QStringLiteral(
                "Insert Into Parcela (dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, "
                "dtVencimento, vlDesconto, vlAcrescimo, vlAmortizado) Values (:LANCAMENTO, :PESSOA, 'B', :N_PARCELA, "
                ":N_DOCUMENTO, :VALOR, :DT_VENCIMENTO, :VL_DESCONTO, 0, 0)"));
            q.param(QStringLiteral("LANCAMENTO"), r.lancamento);
            q.param(QStringLiteral("PESSOA"), r.pessoa);
            q.param(QStringLiteral("N_PARCELA"), k);
            q.param(QStringLiteral("N_DOCUMENTO"), documento);
            q.param(QStringLiteral("VALOR"), parcela->valor);
            paramDataOuNulo(q, QStringLiteral("DT_VENCIMENTO"), parcela->dataVencimento);
            q.param(QStringLiteral("VL_DESCONTO"), parcela->desconto);
            q.execSQL();
        }
    }
}

// --- event log ---------------------------------------------------------------------

void TGravacaoVenda::salvarLogLancamento(const TVendaParaGravar& v, const QString& cancelado) {
    // Runs after the commit and outside the transaction. An exception from here reaches the second
    // handler in salvarNotaFiscal_Fase2, which only warns.
    if (!registro_) return;
    const bool comPrevendas = v.listaDePrevendas && !v.listaDePrevendas->isEmpty();
    // The file date of the running program is put into the log text, so an entry shows which build
    // stored the sale.
    const QDateTime dataExe = pegaDataArquivo(QCoreApplication::applicationFilePath());
    const QString documento = QStringLiteral("Pedido KE ") +
                              (comPrevendas ? QStringLiteral("c/ Pré-Venda(s) (") : QStringLiteral("(")) +
                              dataExe.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QLatin1Char(')');
    const QString hora = lerHoraServidor(conexao_);
    // Only "N" is logged as a sale; any other value takes the cancellation branch, with its own
    // event code, operator and amount.
    if (cancelado == u"N") {
        registro_->SalvarLogEventos(documento, converterDataServidor(v.dataServidor), hora, numeroDaNota,
                                    QStringLiteral("Pedido KE "), v.totaisNF->_vTotalNF.paraDouble(),
                                    inteiroOuFalha(v.codigoOperador, QStringLiteral("O código do operador")),
                                    QStringLiteral("8"), true, true);
    } else {
        // The amount is taken from the text on screen. "R$ 1.234,50" loses the currency sign, then
        // the dots, giving "1234,50", and the comma becomes a point: 1234.5. The dots have to go
        // first, or the decimal point would be removed with them. A text that does not convert is
        // logged as 0.
        QString subTotal = v.textoSubTotal.trimmed();
        if (subTotal.startsWith(QStringLiteral("R$ "))) subTotal = subTotal.mid(3);
        subTotal.remove(QLatin1Char('.'));
        registro_->SalvarLogEventos(QStringLiteral("Cancelamento de Pedido, dest: ") + v.dest->_CODIGO,
                                    converterDataServidor(v.dataServidor), hora, numeroDaNota,
                                    QStringLiteral("Pedido KE "), subTotal.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(),
                                    inteiroOuFalha(v.cdOperadorCancelamento, QStringLiteral("O código do operador")),
                                    QStringLiteral("9"), true, true);
    }
    // A discount or release that waited for the number.
    if (registro_->logEvento) registro_->gravarEventoAdiado(numeroDaNota);
}

// --- settings ----------------------------------------------------------------------

QStringList lerEmissoresTextoDeServico(const QString& caminhoIni) {
    // The path is a parameter, so the list can be read from a file other than the installation's
    // own.
    ArquivoIni ini(caminhoIni);
    ini.carregar();
    // Commas and semicolons both separate entries. The expression is static, so it is built only
    // on the first call.
    static const QRegularExpression separador(QStringLiteral("[,;]"));
    QStringList emissores;
    for (const QString& parte :
         ini.texto(QStringLiteral("Emissores"), QStringLiteral("TextoDeServico")).split(separador)) {
        // Blanks around an entry are dropped and empty entries skipped: "A; B,,C" gives A, B and
        // C. An empty setting yields an empty list, and then no issuer matches in
        // salvarTabIteLcto.
        const QString emissor = parte.trimmed();
        if (!emissor.isEmpty()) emissores << emissor;
    }
    return emissores;
}

// Reads the same setting from the installation file, for callers that have no path of their own.
QStringList lerEmissoresTextoDeServico() {
    return lerEmissoresTextoDeServico(caminhoNaInstalacao(QString::fromLatin1(ARQUIVO_INSTALACAO)));
}
