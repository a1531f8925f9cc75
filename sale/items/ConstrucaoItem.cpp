/*
 * Builds one line of the sale in stages: the texts are read strictly or leniently, a loyalty prize
 * may lower the price, a merge may turn price and quantity into an average and a sum, and then the
 * record is filled and taxed. The work is done on a separate TItemNF, and the sale's list is
 * touched only at the placement step, where the record is appended or copied over the line it
 * merges into. Later steps act on the placed line through the same pointer. Local flags note what
 * has already been changed in the shared sale, and the catch block reads them to undo just that.
 * The order of the steps matters, because the CST, the prices and the taxes read fields set before
 * them.
 */
#include "sale/items/ConstrucaoItem.h"

#include "core/Funcoes.h"
#include "platform/db/Query.h"
#include "fiscal/item/TabelasFiscais.h"
#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"
#include "fiscal/item/CstItem.h"
#include "core/DOMPremio.h"
#include "fiscal/item/ImpostosItem.h"
#include "fiscal/item/RegrasItem.h"
#include "platform/money/TextoDecimal.h"

#include <cmath>
#include <optional>

namespace {

// A text read as a number with the decimal comma; an invalid text fails the line.
double numeroEstrito(const QString& texto) {
    // The flag is what separates a text that says zero from one that cannot be read, since the
    // returned number alone does not tell them apart.
    bool ok = false;
    const double v = textoParaFloat(texto, &ok);
    if (!ok) throw Excecao(QStringLiteral("'%1' não é um valor numérico válido").arg(texto));
    return v;
}

// A price text read as the exact decimal at the price columns' four places
// (more decimals round halves away from zero); an invalid text fails the line.
Currency precoEstrito(const QString& texto) {
    // An empty result has two causes, a text that is no number and a number beyond the range of
    // Currency. Reading the text again as a double tells them apart, so that each gets its own
    // message.
    if (const std::optional<Currency> c = decimal::moedaDigitada(texto)) return *c;
    numeroEstrito(texto);   // not a number: the line fails with its message
    throw Excecao(Currency::mensagemForaDoLimite());
}

// The lenient counterpart of numeroEstrito, for optional fields such as the commission or the
// import tax: an empty or unreadable text counts as zero and does not stop the line.
double numeroOuZero(const QString& texto) {
    bool ok = false;
    const double v = textoParaFloat(texto, &ok);
    return ok ? v : 0;
}

const QString DESCRICAO_HOMOLOGACAO =
    QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

} // namespace

// A field added to TItemNF must be copied below as well (x86-64 size of the
// fields copied plus the batch list).
static_assert(sizeof(TItemNF) == 2000, "copiarCamposItem: copy the new field of TItemNF");

// A merge uses this copy in three roles: to back up the existing line, to fill the working record,
// and to write the result back. The catch block uses it once more to restore the backup. The batch
// list of the target stays as it is in all of them, so a merge does not lose the batches of the
// line.
void copiarCamposItem(const TItemNF& de, TItemNF& para) {
    para._numeroItem = de._numeroItem;
    para._codigo = de._codigo;
    para._codigoBarras = de._codigoBarras;
    para._descricao = de._descricao;
    para._unidade = de._unidade;
    para._quantidade = de._quantidade;
    para._quantidadeQUPA = de._quantidadeQUPA;
    para._precoUnitario = de._precoUnitario;
    para._precoOriginal = de._precoOriginal;
    para._PrecoReal = de._PrecoReal;
    para._precoAntesDoAcrescimo = de._precoAntesDoAcrescimo;
    para._precoTotal = de._precoTotal;
    para._PrecoRealTotal = de._PrecoRealTotal;
    para._vDesconto = de._vDesconto;
    para._vDescontoConvenioICMS = de._vDescontoConvenioICMS;
    para._valorComissao = de._valorComissao;
    para._aliqComissaoDistribuidora = de._aliqComissaoDistribuidora;
    para._NCM = de._NCM;
    para._codigo_NCM = de._codigo_NCM;
    para._CFOP = de._CFOP;
    para._codigoFCI = de._codigoFCI;
    para._codigoGrupo = de._codigoGrupo;
    para._nomeGrupo = de._nomeGrupo;
    para._precoCompra = de._precoCompra;
    para._pesoBruto = de._pesoBruto;
    para._pesoLiquido = de._pesoLiquido;
    para._isProduto = de._isProduto;
    para._alterarEstoque = de._alterarEstoque;
    para._vlCompra = de._vlCompra;
    para._nrCustoAquisicao = de._nrCustoAquisicao;
    para._nrCustoVenda = de._nrCustoVenda;
    para._codigoTotalizadorECF = de._codigoTotalizadorECF;
    para._Orig_ICMS = de._Orig_ICMS;
    para._CST_ICMS = de._CST_ICMS;
    para._modBC_ICMS = de._modBC_ICMS;
    para._pRedBC_ICMS = de._pRedBC_ICMS;
    para._vBC_ICMS = de._vBC_ICMS;
    para._pAliquota_ICMS = de._pAliquota_ICMS;
    para._vICMS = de._vICMS;
    para._modBC_ST = de._modBC_ST;
    para._pMVAST = de._pMVAST;
    para._pRedBC_ST = de._pRedBC_ST;
    para._vBC_ST = de._vBC_ST;
    para._pICMS_ST = de._pICMS_ST;
    para._vICMS_ST = de._vICMS_ST;
    para._vBC_STRet = de._vBC_STRet;
    para._vICMS_STRet = de._vICMS_STRet;
    para._vBCSTDest = de._vBCSTDest;
    para._vICMS_STDest = de._vICMS_STDest;
    para._motDesICMS = de._motDesICMS;
    para._pBCOp = de._pBCOp;
    para._UF_ST = de._UF_ST;
    para._pCredSN = de._pCredSN;
    para._vCredICMSSN = de._vCredICMSSN;
    para._vICMSDeson = de._vICMSDeson;
    para._vICMSOp = de._vICMSOp;
    para._pDif = de._pDif;
    para._vICMSDif = de._vICMSDif;
    para._vFrete = de._vFrete;
    para._vBC_ICMS_Frete = de._vBC_ICMS_Frete;
    para._pICMS_Frete = de._pICMS_Frete;
    para._vICMS_Frete = de._vICMS_Frete;
    para._vSeg = de._vSeg;
    para._vBC_ICMS_Seg = de._vBC_ICMS_Seg;
    para._pICMS_Seg = de._pICMS_Seg;
    para._vICMS_Seg = de._vICMS_Seg;
    para._vOutro = de._vOutro;
    para._vBC_ICMS_Outro = de._vBC_ICMS_Outro;
    para._pICMS_Outro = de._pICMS_Outro;
    para._vICMS_Outro = de._vICMS_Outro;
    para._vBC_II = de._vBC_II;
    para._vDespAdu_II = de._vDespAdu_II;
    para._vII = de._vII;
    para._vIOF_II = de._vIOF_II;
    para._CST_PIS = de._CST_PIS;
    para._vBC_PIS = de._vBC_PIS;
    para._pPIS = de._pPIS;
    para._vPIS = de._vPIS;
    para._qBCProd_PIS = de._qBCProd_PIS;
    para._vAliqProd_PIS = de._vAliqProd_PIS;
    para._vBC_PIS_ST = de._vBC_PIS_ST;
    para._pPIS_ST = de._pPIS_ST;
    para._vPIS_ST = de._vPIS_ST;
    para._qBCProd_PIS_ST = de._qBCProd_PIS_ST;
    para._vAliqProd_PIS_ST = de._vAliqProd_PIS_ST;
    para._CST_COFINS = de._CST_COFINS;
    para._vBC_COFINS = de._vBC_COFINS;
    para._pCOFINS = de._pCOFINS;
    para._vCOFINS = de._vCOFINS;
    para._qBCProd_COFINS = de._qBCProd_COFINS;
    para._vAliqProd_COFINS = de._vAliqProd_COFINS;
    para._vBC_COFINS_ST = de._vBC_COFINS_ST;
    para._pCOFINS_ST = de._pCOFINS_ST;
    para._vCOFINS_ST = de._vCOFINS_ST;
    para._qBCProd_COFINS_ST = de._qBCProd_COFINS_ST;
    para._vAliqProd_COFINS_ST = de._vAliqProd_COFINS_ST;
    para._clEnq_IPI = de._clEnq_IPI;
    para._CNPJProd_IPI = de._CNPJProd_IPI;
    para._cSelo_IPI = de._cSelo_IPI;
    para._qSelo_IPI = de._qSelo_IPI;
    para._cEnq_IPI = de._cEnq_IPI;
    para._CST_IPI = de._CST_IPI;
    para._vBC_IPI = de._vBC_IPI;
    para._pIPI = de._pIPI;
    para._vIPI = de._vIPI;
    para._qUnid_IPI = de._qUnid_IPI;
    para._vUnid_IPI = de._vUnid_IPI;
    para._pDevol_Opc = de._pDevol_Opc;
    para._vIPIDevol_Opc = de._vIPIDevol_Opc;
    para._vBC_ISSQN = de._vBC_ISSQN;
    para._vAliq_ISSQN = de._vAliq_ISSQN;
    para._vISSQN = de._vISSQN;
    para._cMunFG_ISSQN = de._cMunFG_ISSQN;
    para._cListServ_ISSQN = de._cListServ_ISSQN;
    para._vDeducao_Opc_ISSQN = de._vDeducao_Opc_ISSQN;
    para._vOutro_Opc_ISSQN = de._vOutro_Opc_ISSQN;
    para._vDescIncond_Opc_ISSQN = de._vDescIncond_Opc_ISSQN;
    para._vDescCond_Opc_ISSQN = de._vDescCond_Opc_ISSQN;
    para._vISSRet_Opc = de._vISSRet_Opc;
    para._indISS = de._indISS;
    para._cServico_Opc_ISSQN = de._cServico_Opc_ISSQN;
    para._cMun_Opc_ISSQN = de._cMun_Opc_ISSQN;
    para._cPais_Opc_ISSQN = de._cPais_Opc_ISSQN;
    para._nProcesso_Opc_ISSQN = de._nProcesso_Opc_ISSQN;
    para._indIncentivo_ISSQN = de._indIncentivo_ISSQN;
    para._calcularFundoCombPobreza = de._calcularFundoCombPobreza;
    para._vBCUFDest = de._vBCUFDest;
    para._vBCFCPUFDest = de._vBCFCPUFDest;
    para._pFCPUFDest = de._pFCPUFDest;
    para._pICMSUFDest = de._pICMSUFDest;
    para._pICMSInter = de._pICMSInter;
    para._pICMSInterPart = de._pICMSInterPart;
    para._vFCPUFDest = de._vFCPUFDest;
    para._vICMSUFDest = de._vICMSUFDest;
    para._vICMSUFRemet = de._vICMSUFRemet;
    para._vBCFCP = de._vBCFCP;
    para._pFCP = de._pFCP;
    para._vFCP = de._vFCP;
    para._vBCFCPST = de._vBCFCPST;
    para._pFCPST = de._pFCPST;
    para._vFCPST = de._vFCPST;
    para._vBCFCPSTRet = de._vBCFCPSTRet;
    para._pFCPSTRet = de._pFCPSTRet;
    para._vFCPSTRet = de._vFCPSTRet;
    para._pST = de._pST;
    para._especificacao = de._especificacao;
    para._dadosDevolucaoFornecedor = de._dadosDevolucaoFornecedor;
    para._codigoANVISA = de._codigoANVISA;
    para._codigoSIMPRO = de._codigoSIMPRO;
    para._codigoProdutoNoDestinatario = de._codigoProdutoNoDestinatario;
    para._referenciaFabrica = de._referenciaFabrica;
    para._referenciaInterna = de._referenciaInterna;
    para._dataUsoMaterial = de._dataUsoMaterial;
    para._observacao_CST_ICMS = de._observacao_CST_ICMS;
    para._codigoANP = de._codigoANP;
    para._pIR = de._pIR;
    para._pCSLL = de._pCSLL;
    para._pINSS = de._pINSS;
    para._nItemPed = de._nItemPed;
    para._CEST_Opc = de._CEST_Opc;
    para._itemDePrevenda = de._itemDePrevenda;
    para._itemFidelidade = de._itemFidelidade;
    para._itemDePedido = de._itemDePedido;
    para._isComprasNET = de._isComprasNET;
    para._temDesconto = de._temDesconto;
    para._precoAtacado = de._precoAtacado;
    para._precoVarejo = de._precoVarejo;
    para._imprimeCupomTroca = de._imprimeCupomTroca;
    para._localEntrega = de._localEntrega;
}

// Rewrites the price text in place and marks the item when the sale's prize is for this product.
// It must run before the price is read as a number. With textoSimples the product keeps every
// digit and takes a decimal comma, as the averaging of a merge needs; without it the text is
// rounded to six places.
void TConstrucaoItem::aplicarPremioFidelidade(TItemNF& item, const QString& codigoProduto, QString& preco,
                                             bool textoSimples) {
    const TPremio* premio = ctx_.venda.premioFidelidade.get();
    // The codes are compared as text, so a code written with leading zeros does not match: product
    // 7 gives "7", not "007". Without a match both the price and the mark stay as they were.
    if (!premio || !premio->produto() || QString::number(premio->produto()->cdProduto()) != codigoProduto) return;
    if (premio->tipo() && premio->tipo()->dsTipo() == QLatin1String("%")) {
        // p x (100 - v) / 100 on the exact decimal of the written price: with
        // every digit, or at six places (halves away from zero).
        const std::optional<QString> escrito = decimal::semMarcasBrasileiras(preco.trimmed());
        // The share of the price still to be paid, built from the raw scaled integer so that no
        // double is involved. A prize of 15 leaves 85, and a price of 20,00 becomes 20 x 85 / 100
        // = 17.
        const Currency resto = Currency::deBruto(100 * Currency::ESCALA) - premio->vlValor();
        const std::optional<QString> exato =
            escrito ? decimal::produtoExato(*escrito, resto.paraTextoSql(), 2) : std::nullopt;
        // Reached both when the price text could not be cleaned and when the exact product could
        // not be formed; the message shows the price as it came in.
        if (!exato) throw Excecao(QStringLiteral("'%1' não é um valor numérico válido").arg(preco));
        const QString texto = textoSimples ? QString(*exato).replace(QLatin1Char('.'), QLatin1Char(','))
                                           : decimal::arredondarTexto(*exato, 6).value_or(QString());
        preco = TRegrasItem(ctx_).retornarPrecoFormatado(texto);
    }
    // Set for any type of prize on this product. A prize that is not a percentage marks the line
    // but leaves its price alone.
    item._itemFidelidade = true;
}

// The CST_ICMS argument is not read, as the CST is decided again from the group, the CFOP and the
// product. The texts handed in stay untouched, and posicao is the one argument besides motivo that
// can change.
bool TConstrucaoItem::instanciarItem(const QString& codigoProduto, const QString& descricao, const QString& unidade,
                                     const QString& quantidade, const QString& precoUnitario, const QString& NCM,
                                     const QString& CFOP, const QString& /*CST_ICMS*/, int& posicao,
                                     const QString& quantidadeQUPA, bool itemDePrevenda,
                                     const QString& numeroItemPedido, bool itemComDesconto,
                                     Currency valorDescontoItem, QString* motivo) {
    TDadosVenda& v = ctx_.venda;
    TOpcoesDocumento& o = ctx_.opcoes;
    TLista<TItemNF>& itens = garantirLista(v.listaDeItensNF);
    garantirLista(v.listaDeItensCancelados);
    TRegrasItem regras(ctx_);
    TImpostosItem impostos(ctx_);

    // Working copies of the texts: the prize, the merge and the agreement step rewrite the price,
    // and the merge also replaces the quantity with the sum of both.
    QString q = quantidade;
    QString p = precoUnitario;

    // 2. grouping: the line of the same product takes the new quantity
    TItemNF* existente = nullptr;
    // The first line with the same code is taken. When grouping is off or no line matches,
    // existente stays null, and that null selects the append path further down.
    if (v.agruparPedidos)
        for (TItemNF* i : itens)
            if (i->_codigo == codigoProduto) {
                existente = i;
                break;
            }
    auto novo = TItemNF::Novo();
    TItemNF antigo;
    if (existente) {
        // Two copies with different jobs: antigo keeps the line as it was for the rollback, while
        // novo takes the changes. A failure before the placement step therefore leaves the
        // existing line untouched.
        copiarCamposItem(*existente, antigo);
        copiarCamposItem(*existente, *novo);
        // Must come before the record is numbered, because the step that sets _numeroItem reads
        // posicao.
        posicao = existente->_numeroItem;
        // The copy brought the mark of the earlier entry along, so it is cleared here and set
        // again only if the prize applies to this entry.
        novo->_itemFidelidade = false;
        aplicarPremioFidelidade(*novo, codigoProduto, p, true);
        const auto qn = Currency::deTexto(q);
        const auto pn = decimal::moedaDoTexto(p);   // a prize's price may carry six places
        if (!qn || !pn) throw Excecao(QStringLiteral("Quantidade ou preço inválido: %1 x %2").arg(q, p));
        // (T + q x p) / (Q + q) on the exact decimal, at ten places (halves
        // away from zero): T and the product in ten-thousandths squared.
        const Currency somaQtd = Currency::deDouble(existente->_quantidade) + *qn;
        // The sum is the divisor of the average below. Quantities that cancel out, such as 2 and
        // -2, would divide by zero.
        if (somaQtd.eZero()) throw Excecao(QStringLiteral("Quantidade inválida: %1").arg(q));
        // The product of two raw amounts can pass 64 bits: a million times a million is already
        // 10^10 x 10^10 = 10^20. The old total is multiplied by ESCALA to bring it to the same
        // squared scale as the product.
        const __int128 total = static_cast<__int128>(existente->_PrecoRealTotal.bruto()) * Currency::ESCALA +
                               static_cast<__int128>(qn->bruto()) * pn->bruto();
        // The 6 extra digits on top of the four of the raw scale give the ten places. With 2 units
        // totalling 20,00 and 3 more at 15,00, the result is (20 + 45) / 5 = 13,0000000000. The
        // comma makes it read like a typed price in the steps that follow.
        p = decimal::escalado(decimal::quocienteArredondado(total, somaQtd.bruto(), 6), 10)
                .replace(QLatin1Char('.'), QLatin1Char(','));
        // From here on the line is built as if the whole quantity, old plus new, had been entered
        // at the average price.
        q = decimal::textoSemZeros(somaQtd);
    } else {
        novo->_itemFidelidade = false;
        aplicarPremioFidelidade(*novo, codigoProduto, p, false);
    }

    // Points to the working record at first and to the line in the list after placement, so the
    // later steps change the sale itself.
    TItemNF* item = novo.get();
    bool anexado = false;          // the new line is in the list
    bool gravadoNoExistente = false;
    // Kept apart from anexado because an error may come between adding the line and summing its
    // volumes; subtracting then would take away a quantity that was never added.
    bool volumesSomados = false;
    // Set just before the totals are calculated, not after, so that a calculation that fails
    // halfway is also repeated once the line has been taken back.
    bool totaisCalculados = false;
    bool mensagemNcmNova = false;
    try {
        const TLinhaProduto& prod = ctx_.linhaProduto();
        if (prod.cestNCM) ctx_.tabelas.conhecerCest(prod.codigoNCM, *prod.cestNCM);
        // 4. to 8.
        item->_numeroItem = posicao;
        item->_codigo = codigoProduto;
        item->_codigoBarras = impostos.retornarCodigoBarrasDanfe(prod.cdFabricante);
        item->_itemDePrevenda = itemDePrevenda;
        item->_descricao = (ctx_.ambienteNFe == 2 && posicao == 1 && o.isNFC) ? DESCRICAO_HOMOLOGACAO
                                                                              : RetiraAcento(descricao);
        item->_unidade = RetiraAcento(unidade);
        // Strict, because prices and taxes depend on the quantity. The QUPA quantity on the next
        // line is optional and falls back to zero.
        item->_quantidade = numeroEstrito(q);
        item->_quantidadeQUPA = numeroOuZero(quantidadeQUPA);
        item->_calcularFundoCombPobreza = prod.dsICMSCombatePobreza;
        item->_codigoGrupo = prod.cdGrupo;
        item->_nomeGrupo = prod.nmGrupo.toUpper();
        item->_CFOP = CFOP;

        // 9. the CST, decided anew
        const QString cst = TCstItem(ctx_).definirCstIcmsItem(
            item->_nomeGrupo, item->_CFOP, *item, getModalidadeBcIcmsST(ctx_.config.tipoAtividade, ctx_.produto),
            item->_codigoGrupo);
        // Checked before the text is stored and split, since the next steps take its first
        // character as the origin of the goods.
        if (!cstBemFormado(cst)) throw Excecao(QStringLiteral("CST/CSOSN do ICMS inválido: \"%1\".").arg(cst));
        item->_CST_ICMS = cst;
        // The origin is the first character of the full CST, which itself keeps that character:
        // "500" gives origin "5", and that origin leads to the FCI check below.
        item->_Orig_ICMS = cst.left(1);
        ctx_.tela.atualizarCstNaGrid(posicao, cst);

        // 10. FCI of imported content
        if (item->_Orig_ICMS == QLatin1String("3") || item->_Orig_ICMS == QLatin1String("5")
            || item->_Orig_ICMS == QLatin1String("8")) {
            // Only the digits are counted, while the code is stored as written. A code with fewer
            // than ten digits is reported to the user but does not fail the line.
            if (retornarSomenteNumeros(prod.cdControleFCI).size() >= 10)
                item->_codigoFCI = prod.cdControleFCI;
            else
                ui::erro(QStringLiteral("Código FCI inválido"), QStringLiteral("Atenção"));
        }

        // 11. to 15.
        p = regras.aplicarDescontoConvenioICMS(*item, p);
        // The price is cut to four places only here, after the agreement step, so an average of
        // 13,3333333333 enters the record as 13,3333.
        item->_PrecoReal = precoEstrito(p);
        item->_codigoANP = prod.cdANP;
        item->_vDesconto = Currency();
        item->_temDesconto = itemComDesconto;
        const Currency compraUnitaria = prod.precoCompra;
        // The cost of the whole line, while _vlCompra below holds the unit cost. Outside an NFC
        // the unit cost is first reduced by the document's discount, and that text is read
        // strictly: an invalid discount fails the line here, although the totals would take it as
        // zero.
        item->_precoCompra = decimal::valorDaLinha(
            item->_quantidade,
            o.isNFC ? compraUnitaria : retornarPrecoComDesconto(o, numeroEstrito(o.EdtDesconto), compraUnitaria));
        item->_pesoBruto = prod.pesoBruto;
        item->_pesoLiquido = prod.pesoLiquido;
        item->_vlCompra = compraUnitaria;
        item->_nrCustoVenda = prod.nrCustofinal_v;
        item->_nrCustoAquisicao = prod.nrCustoAquisicao;
        if (!o.isNFC && o.CkbEspecificacao && !prod.dsespecificacao.isEmpty()) item->_especificacao = prod.dsespecificacao;
        item->_NCM = NCM;
        item->_codigo_NCM = prod.codigoNCM;
        // A merged record starts as a copy, so the CEST of the earlier entry would otherwise
        // remain.
        item->_CEST_Opc.clear();
        // Only a row flagged "C" counts as a product and may move stock, and for it the CFOP has
        // the last word. Any other row is built with both marks off.
        if (prod.dsflag == QLatin1String("C")) {
            item->_isProduto = true;
            item->_alterarEstoque = ctx_.tabelas.cfopAlteraEstoque(item->_CFOP);
            item->_observacao_CST_ICMS = prod.memoadic;
        } else {
            item->_isProduto = false;
            item->_alterarEstoque = false;
        }

        // 16. prices and discount
        impostos.calcularPrecosItem(*item, itemDePrevenda && valorDescontoItem > Currency() ? valorDescontoItem : Currency(),
                                    0);
        // 17. commission
        item->_valorComissao = Currency();
        // When the condition does not hold the rate is not reset, so a merged line keeps the one
        // it already had.
        if (!o.isNFC && (ctx_.config.tipoAtividade == QLatin1String("D") || ctx_.perfil.comissaoPorItem))
            item->_aliqComissaoDistribuidora = numeroOuZero(o.EdtComissao);

        // 18. taxes, in this order
        impostos.calcularIpiItem(*item);
        // On an import this is a first pass; the base is calculated again after the placement,
        // when PIS and COFINS are known.
        impostos.calcularIcmsItem(*item);
        // Cleared before the ST steps, because a merged record carries the state from the earlier
        // calculation.
        item->_UF_ST.clear();
        impostos.calcularIcmsSTItem(*item);
        impostos.calcularIcmsSTRetidoItem(*item);
        impostos.calcularCreditoSNItem(*item);
        impostos.calcularIcmsDesoneradoItem(*item);
        impostos.calcularIcmsDiferidoItem(*item);
        impostos.calcularDifalItem(*item);
        if (!o.isNFC) impostos.calcularImpostoImportacaoItem(*item, numeroOuZero(o.edtImpostoImp));
        impostos.calcularPisItem(*item);
        impostos.calcularCofinsItem(*item);
        impostos.calcularIssqnItem(*item, true);

        // 19. placement
        if (existente) {
            // The merge reaches the sale here, in one copy after all the taxes have been computed.
            // The working record is not used again and is released when the method ends.
            copiarCamposItem(*item, *existente);
            item = existente;
            gravadoNoExistente = true;
            // The row's total is the line's value, as the totals take it.
            ctx_.tela.atualizarLinhaGridNFe(posicao, regras.retornarQuantidadeFormatada(q),
                                            regras.retornarPrecoFormatado(p),
                                            decimal::formatarMoeda(decimal::valorDaLinha(item->_quantidade,
                                                                                         item->_PrecoReal)));
        } else {
            // The list takes ownership and novo is empty afterwards, so item has to be taken again
            // from what Add returns.
            item = itens.Add(std::move(novo));
            anexado = true;
            regras.somarQuantidadeVolumes(true, item->_quantidade);
            volumesSomados = true;
        }

        // 20. an import's base takes the PIS and COFINS just computed
        if (o.chkImportacao && ctx_.ufDestinatario() == QLatin1String("EX")) impostos.calcularIcmsItem(*item);

        // 21. NCM message
        TLista<TMensagemNCM>& mensagens = garantirLista(v.listaDeMensagemNCM);
        // One message per NCM: a second product with the same NCM adds nothing, and
        // mensagemNcmNova then stays false, so a rollback will not remove the message of another
        // line.
        if (!prod.MEMONCM.isEmpty() && !TMensagemNCM::retornarNCM(item->_codigo_NCM, &mensagens)) {
            auto m = TMensagemNCM::Novo();
            m->codigo = item->_codigo_NCM;
            m->ncm = item->_NCM;
            m->observacao_NCM = prod.MEMONCM;
            mensagens.Add(std::move(m));
            mensagemNcmNova = true;
        }

        // 22. totals
        if (!ctx_.temLancamentoCarregado()) {
            totaisCalculados = true;
            // With no loaded entry the totals use the discount of the document, or zero for an
            // NFC. With a loaded entry that has totals they are recalculated with a zero discount,
            // and without totals an empty record is created.
            ctx_.tela.calcularTotaisNF(o.isNFC ? 0 : numeroOuZero(o.EdtDesconto));
        } else if (v.totaisNF) {
            totaisCalculados = true;
            ctx_.tela.calcularTotaisNF(0);
        } else {
            v.totaisNF = TImpostosNF::Novo();
        }

        // 23. order item number
        if (!o.isNFC && ctx_.config.forcarNumeroPedido) {
            // The line just placed is already counted, so 1 means that it is the only line of the
            // sale.
            const int linhas = itens.Count();
            const bool aplica =
                linhas == 1 || (linhas >= 2 && itens.Items(0)->_nItemPed != QLatin1String("00000"));
            // The first line decides for the rest: if it holds "00000", as after a cancelled
            // question, later lines neither take a number nor ask for one.
            if (aplica) {
                // A number handed in wins over asking. The question is left out for presale items
                // and service notes, so that these do not stop at a dialog.
                if (!numeroItemPedido.isEmpty())
                    item->_nItemPed = numeroItemPedido;
                else if (!itemDePrevenda && !ctx_.aNotaIsServico())
                    item->_nItemPed = solicitarNumeroItemPedido();
            }
        }

        // 24. references
        item->_referenciaFabrica = prod.dsReferencia;
        item->_referenciaInterna = prod.cdCodigoDic;

        // 25. 30 whole units of group 1 switch the sale tab to wholesale
        if (o.isNFC && ctx_.perfil.atacadoPorQuantidadeGrupo && !v.precoBrexuAtacado && item->_codigoGrupo == 1
            && v.precoDeVarejo && numeroOuZero(regras.somarQuantidadeItensGrupo(1)) > 29) {
            // The condition above requires precoDeVarejo, so clearing it makes the change happen
            // once: the next line of the group does not apply the price table again.
            v.precoDeVarejo = false;
            regras.aplicarTabelaPrecoItens();
        }

        // 26. hospital data
        if (ctx_.config.tipoAtividade == QLatin1String("H") && !o.isNFC) {
            item->_codigoProdutoNoDestinatario = o.EdtCodigoNoDestinatario;
            item->_codigoANVISA = o.EdtANVISA;
            item->_codigoSIMPRO = prod.cdSimpro;
            // Filled only while the date field is visible, with the time fixed at midnight because
            // the field gives just a day.
            if (o.dtUsoMaterialVisivel) item->_dataUsoMaterial = db::dataHoraLocal(o.dtUsoMaterial.date(), QTime(0, 0));
        }

        // 27.
        ctx_.tela.gravarEspelhoVenda(*item);
        // A reason left from an earlier failed call must not remain next to a successful result.
        if (motivo) motivo->clear();
        return true;
    } catch (const std::exception& e) {
        // Nothing of a failed line stays in the sale.
        if (anexado) {
            // Both values are read while the line is still in the list, which owns it; item is not
            // used after Remove.
            const double qtd = item->_quantidade;
            const int codigoNcm = item->_codigo_NCM;
            itens.Remove(item);
            if (volumesSomados) regras.somarQuantidadeVolumes(false, qtd);
            // The message goes only if this call added it and no other line has the same NCM. The
            // failed line has already left the list, so the loop sees just the remaining ones.
            if (mensagemNcmNova && v.listaDeMensagemNCM) {
                bool outra = false;
                for (const TItemNF* i : itens) outra = outra || i->_codigo_NCM == codigoNcm;
                if (!outra)
                    if (TMensagemNCM* m = TMensagemNCM::retornarNCM(codigoNcm, v.listaDeMensagemNCM.get()))
                        v.listaDeMensagemNCM->Remove(m);
            }
        } else if (gravadoNoExistente) {
            // Puts back the values from before the merge. The batches were never copied, so they
            // need no restoring.
            copiarCamposItem(antigo, *existente);
        }
        // The totals may already include the failed line, so they are calculated again from the
        // restored list, with the discount percentage the totals hold or zero if there are none.
        if (totaisCalculados) {
            try {
                // An error in this second calculation is swallowed, so that motivo still tells the
                // first failure, the one that stopped the line.
                ctx_.tela.calcularTotaisNF(v.totaisNF ? v.totaisNF->_pDesconto : 0);
            } catch (...) {
            }
        }
        if (motivo) *motivo = mensagemDe(e);
        return false;
    }
}

QString TConstrucaoItem::solicitarNumeroItemPedido() {
    QString resposta;
    QString digitos;
    {
        // The extra block limits the life of this object to the dialogs; it is released before the
        // answer is formatted, also when an exception leaves the loop.
        EnterComoTabDesligado gancho(ctx_.tela);
        for (;;) {
            // The answer variable lives outside the loop, so a refused text is still in it when
            // the dialog opens again. Cancelling leaves digitos empty.
            if (!ui::pedirTexto(QStringLiteral("Solicitação da Tag <nItemPed>"),
                                QStringLiteral("Código do produto presente no pedido de compra:"), resposta))
                break;
            // The item's number in the buyer's order: digits only. Nothing
            // else is dropped silently ("A12" is not item 12); the answer is
            // proposed again to be corrected, and cancelling gives "00000".
            const QString texto = resposta.trimmed();
            // Starts as true, so an empty answer passes the check and ends the loop like a
            // cancelled one. The comparison accepts only the characters 0 to 9, not the digits of
            // other scripts.
            bool soAlgarismos = true;
            for (const QChar c : texto)
                if (c < QLatin1Char('0') || c > QLatin1Char('9')) soAlgarismos = false;
            if (soAlgarismos) {
                digitos = texto;
                break;
            }
            ui::aviso(QStringLiteral("O número do item no pedido de compra tem só algarismos (digitado: «%1»). "
                                     "Corrija-o, ou cancele para não informar.")
                          .arg(texto));
        }
    }
    while (digitos.size() > 1 && digitos.startsWith(QLatin1Char('0'))) digitos.remove(0, 1);
    // Zeros in front are dropped before padding, so "0000012" becomes "12" and then "00012". An
    // empty text turns into "0" and then "00000", while a number longer than five digits is kept
    // whole, as padding does not cut it.
    if (digitos.isEmpty()) digitos = QStringLiteral("0");
    return digitos.rightJustified(5, QLatin1Char('0'));
}
