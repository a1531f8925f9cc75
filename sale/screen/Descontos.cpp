/*
 * Works out a sale document's discount or surcharge and puts it on the items to the cent. The free
 * functions turn amounts into percentages and spread what rounding leaves over the lines.
 * TDescontoDocumento applies them to the document held in ctx_: the percentage goes into the
 * totals, the items are recounted, then the screen sums the totals, in that order.
 * TPermissoesDescontoNF answers for permissions, supervisor release and event rows. A negative
 * percentage is a surcharge: it raises the prices instead of filling _vDesconto.
 * valoresDosItensDaPrevenda does the same arithmetic on scratch items, with no document or screen.
 */
#include "sale/screen/Descontos.h"

#include "core/FrmVerificarPermissao.h"
#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "core/LogEventos.h"
#include "core/Permissoes.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "payment/CaixaOperacoes.h"
#include "fiscal/item/ImpostosItem.h"
#include "fiscal/TotaisNF.h"
#include "platform/money/TextoDecimal.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

using LD = long double;

// The raw unit is a ten-thousandth, so 100 of them make 0,01.
constexpr Currency UM_CENTAVO = Currency::deBruto(100);
constexpr int MAXIMO_PASSOS = 20000;   // 100 % in steps of 0,005

}  // namespace

// Negative when the net value exceeds the products: 200,00 down to 150,00 gives 25, up to 210,00
// gives -5. With no products there is nothing to divide by, and the answer is 0.
double percentualDoValorLiquido(Currency totalProdutos, Currency valorLiquido) {
    if (totalProdutos.eZero()) return 0;
    return static_cast<double>((totalProdutos - valorLiquido).paraExtended() / totalProdutos.paraExtended() * 100.0L);
}

// Takes the charges out of the document total to leave what the products alone cost. The agreement
// discount is subtracted inside the brackets, so it is added back to the net value. _vIIProdutos
// is not among the charges here, as it is in valorLiquidoDigitado.
Currency valorLiquidoDoTotal(Currency totalNF, const TImpostosNF& t, Currency descontoConvenio) {
    return totalNF
           - (t._vIpiProdutos + t._vIcmsSTProdutos + t._vFrete + t._vSeg + t._vOutrasDespAcessoria - descontoConvenio);
}

Currency valorLiquidoDigitado(Currency digitado, const TImpostosNF& t, Currency descontoConvenio) {
    return digitado - (t._vIpiProdutos + t._vFrete + t._vSeg + t._vOutrasDespAcessoria + t._vIIProdutos
                       + t._vIcmsSTProdutos - descontoConvenio);
}

// The percentage that brings the lines open to a discount down to what the pre-sales leave for
// them. With pre-sales of 90,00, other items of 10,00, 20,00 closed to discount and 100,00 open to
// it, the target is 80,00 and the answer 20. A target above the open lines gives a negative
// percentage, a surcharge.
double percentualDaPrevenda(Currency valorPrevendas, Currency itensForaDaPrevenda, Currency naoPodemTerDesconto,
                            Currency podemTerDesconto) {
    const Currency alvo = valorPrevendas + itensForaDaPrevenda - naoPodemTerDesconto;
    // A target used up by the closed lines, or no open line, has no percentage that reaches it: 0
    // leaves the prices alone.
    if (alvo <= Currency() || podemTerDesconto <= Currency()) return 0;
    const LD p = (podemTerDesconto - alvo).paraExtended() / podemTerDesconto.paraExtended() * 100.0L;
    return std::isfinite(static_cast<double>(p)) ? static_cast<double>(p) : 0;
}

// Raises the percentage step by step until the total is no longer above the target, because
// rounded lines may miss it with the exact rate. The caller must have applied `percentual` already
// and pass the total it gave: when that total is low enough, `aplicar` is not called. Otherwise
// the value returned is the last one applied, so the items and the answer agree.
double aproximarPercentualDoAlvo(double percentual, Currency alvo, Currency totalAtual,
                                 const std::function<Currency(double)>& aplicar) {
    // Written as a negation so that NaN leaves here too, along with zero and surcharges.
    if (!(percentual > 0)) return percentual;
    double p = percentual;
    Currency total = totalAtual;
    for (int passo = 0; passo < MAXIMO_PASSOS && alvo < total && p < 100; ++passo) {
        p += PASSO_PERCENTUAL_PREVENDA;
        if (p > 100.0 - 1e-9) p = 100.0;   // 99,995 + 0,005 lands a hair below 100 in binary
        total = aplicar(p);
    }
    return p;
}

// Adds the difference to the lines' discounts, or takes it off when negative, in list order, and
// returns what found no place. Only _vDesconto changes: prices and line totals are the caller's
// concern.
Currency distribuirDiferencaDesconto(TLista<TItemNF>& itens, Currency diferenca, bool notaDeServico) {
    Currency d = diferenca;
    for (TItemNF* item : itens) {
        if (d.eZero()) break;
        if (notaDeServico == item->_isProduto) continue;   // goods on a goods note, services on a service note
        if (d < Currency()) {
            const Currency novo = item->_vDesconto + d;
            // A negative result is the part this line could not give back. With a discount of 0,03
            // and -0,05 to place, the line drops to 0,00 and -0,02 goes to the next.
            if (novo < Currency()) {
                // The item's discount goes to 0; the rest goes on.
                d = novo;
                item->_vDesconto = Currency();
                continue;
            }
            item->_vDesconto = novo;
            d = Currency();
            break;
        }
        const Currency restante = item->_precoTotal - item->_vDesconto;
        // Strictly less, so that a line is not discounted down to nothing. With 5,00 left on the
        // line and 7,00 to place, it takes 4,99 and 2,01 goes on.
        if (d < restante) {
            item->_vDesconto += d;
            d = Currency();
            break;
        }
        // The item takes all it can but one cent; the rest goes on.
        const Currency parte = restante - UM_CENTAVO;
        // A line with one cent or less left has nothing to give.
        if (parte <= Currency()) continue;
        item->_vDesconto += parte;
        d -= parte;
    }
    return d;
}

namespace {

// The four-decimal unit price nearest to valor / quantidade whose line value
// (valorDaLinha) is exactly `valor`; empty when no price near it gives it (a
// quantity so large that one step of the price moves the line by more than
// a cent).
std::optional<Currency> precoDoValorDaLinha(double quantidade, Currency valor) {
    const Currency q = Currency::deDouble(quantidade);
    if (q <= Currency() || valor <= Currency()) return std::nullopt;
    // One unit's share of the value, rounded to four decimals; the line's own rounding may still
    // miss `valor`, hence the search around it.
    const Currency perto = Currency::proporcaoArredondada(valor, Currency::deBruto(Currency::ESCALA), q, 4);
    // Tries the price itself, then 0,0001 up and down, out to 0,0004 each way, so the closest
    // price that fits is found first and a tie goes to the higher one.
    for (std::int64_t passo = 0; passo <= 4; ++passo)
        for (const std::int64_t sinal : {1, -1}) {
            const Currency preco = perto + Currency::deBruto(sinal * passo);
            if (preco > Currency() && decimal::valorDaLinha(quantidade, preco) == valor) return preco;
            // At distance zero both signs give the same price; one try is enough.
            if (passo == 0) break;
        }
    return std::nullopt;
}

}  // namespace

// Changes the unit prices so that the lines add up to `valorLiquido`, and returns what could not
// be placed, 0 when it closed. All lines count in the sum, but only those with _temDesconto and a
// positive value are changed, each in proportion to its value.
Currency fecharAcrescimoNoValorLiquido(TLista<TItemNF>& itens, Currency valorLiquido) {
    std::vector<TItemNF*> linhas;
    std::vector<Currency> valores;
    Currency produtos, soma;
    for (TItemNF* i : itens) {
        const Currency v = valorDaLinha(*i);
        produtos += v;
        if (!i->_temDesconto || v <= Currency()) continue;
        linhas.push_back(i);
        valores.push_back(v);
        soma += v;
    }
    const Currency diferenca = valorLiquido - produtos;
    // With no line able to take it, the whole difference goes back to the caller.
    if (diferenca.eZero() || linhas.empty()) return diferenca;
    Currency acumulado, colocado;
    for (std::size_t k = 0; k < linhas.size(); ++k) {
        acumulado += valores[k];
        // Shares come from the running sum, not line by line, so rounding does not pile up. For
        // 0,10 over three lines of 10,00 the running targets are 0,03, 0,07 and 0,10, and the
        // shares 0,03, 0,04 and 0,03. The last line aims at the exact difference.
        const Currency alvo = k + 1 == linhas.size() ? diferenca
                                                      : Currency::proporcaoArredondada(acumulado, diferenca, soma, 2);
        const Currency parte = alvo - colocado;
        if (parte.eZero()) continue;
        TItemNF& i = *linhas[k];
        const std::optional<Currency> preco = precoDoValorDaLinha(i._quantidade, valores[k] + parte);
        // `colocado` stays as it was, so the next line's share includes this one.
        if (!preco) continue;   // the share passes on
        i._PrecoReal = *preco;
        i._precoUnitario = *preco;
        // The line total is the value sought, which precoDoValorDaLinha has confirmed for this
        // price.
        i._PrecoRealTotal = valores[k] + parte;
        i._precoTotal = i._PrecoRealTotal;
        colocado += parte;
    }
    return diferenca - colocado;
}

// Gives the value each item ends up with once the pre-sale is brought to its agreed total, in the
// order of `entrada`. Nothing outside the local list is changed.
QList<Currency> valoresDosItensDaPrevenda(const QList<TItemValorPrevenda>& entrada, Currency valorDaPrevenda) {
    // The items as the load holds them (a goods note of the sale tab).
    TLista<TItemNF> itens;
    Currency podem, naoPodem;
    for (const TItemValorPrevenda& e : entrada) {
        auto item = TItemNF::Novo();
        item->_isProduto = true;
        item->_itemDePrevenda = true;
        item->_temDesconto = e.comDesconto;
        item->_quantidade = e.quantidade;
        item->_PrecoReal = e.preco;
        item->_precoUnitario = e.preco;
        item->_PrecoRealTotal = decimal::totalDaLinha(e.quantidade, e.preco);
        item->_precoTotal = item->_PrecoRealTotal;
        if (e.comDesconto && e.descontoPorUnidade > Currency()) {
            item->_precoUnitario = e.preco - e.descontoPorUnidade;
            item->_precoTotal = decimal::totalDaLinha(e.quantidade, item->_precoUnitario);
            item->_vDesconto = item->_PrecoRealTotal - item->_precoTotal;
        }
        (e.comDesconto ? podem : naoPodem) += valorDaLinha(*item);
        // The line's value is summed before this, since the item is handed over to the list here.
        itens.Add(std::move(item));
    }
    const auto valores = [&itens] {
        QList<Currency> v;
        for (const TItemNF* i : itens)
            v << (i->_vDesconto > Currency() ? i->_precoTotal : valorDaLinha(*i));
        return v;
    };
    const auto somas = [&itens] {
        Currency produtos, desconto;
        for (const TItemNF* i : itens) {
            produtos += valorDaLinha(*i);
            desconto += i->_vDesconto;
        }
        return std::pair{produtos, desconto};
    };
    // No items from outside the pre-sale exist here, so the second amount is zero.
    const double p = percentualDaPrevenda(valorDaPrevenda, Currency(), naoPodem, podem);
    const TOpcoesDocumento opcoes;
    // Every flagged item priced with the percentage (a surcharge raises the
    // price itself), as the recalculation of the item's taxes does; returns
    // the document total.
    const auto total = [&](double percentual) {
        for (TItemNF* i : itens) {
            if (!i->_temDesconto) continue;
            if (percentual < 0) {
                // This overwrites the base price, so a second call with a negative percentage
                // would compound the surcharge. It runs once: the approximation below is only for
                // positive ones.
                i->_PrecoReal = retornarPrecoComDesconto(opcoes, percentual, i->_PrecoReal);
                i->_PrecoRealTotal = decimal::valorDaLinha(i->_quantidade, i->_PrecoReal);
                i->_precoUnitario = i->_PrecoReal;
                i->_precoTotal = i->_PrecoRealTotal;
                i->_vDesconto = Currency();
                continue;
            }
            // Starts again from _PrecoReal, which this branch leaves alone, so the approximation
            // can call it with one percentage after another.
            i->_precoUnitario = retornarPrecoComDesconto(opcoes, percentual, i->_PrecoReal);
            i->_precoTotal = decimal::totalDaLinha(i->_quantidade, i->_precoUnitario);
            i->_PrecoRealTotal = decimal::totalDaLinha(i->_quantidade, i->_PrecoReal);
            i->_vDesconto = percentual > 0 ? i->_PrecoRealTotal - i->_precoTotal : Currency();
        }
        const auto [produtos, desconto] = somas();
        return (produtos - desconto).arredondada(2);
    };
    // The last percentage applied is the one the items keep.
    if (p != 0) {
        // What aproximarPercentualDoAlvo returns is not needed: its calls to `total` have already
        // repriced the items.
        const Currency primeiro = total(p);
        if (p > 0) aproximarPercentualDoAlvo(p, valorDaPrevenda, primeiro, total);
    }
    const auto [produtos, desconto] = somas();
    // After a surcharge, or with no discount at all, the lines already hold their final values.
    if (!(desconto > Currency())) return valores();
    // ajustarDiferencaDescontoItens, then the closing's spread to the cent.
    const Currency totalDaNota = (produtos - desconto).arredondada(2);
    // Moves the fraction of a cent that rounding the total leaves. Products of 10,00 with
    // discounts of 1,2345 give 8,7655, rounded to 8,77; the discount must be 1,23, so -0,0045 is
    // spread. `false` because the items are goods: with `true` each would be skipped.
    distribuirDiferencaDesconto(itens, (produtos - totalDaNota) - TTotaisNF::getValorDescontoItens(&itens), false);
    const Currency liquido = (produtos - TTotaisNF::getValorDescontoItens(&itens)).arredondada(2);
    TTotaisNF::repartirDescontoNosItens(itens, produtos - liquido);
    return valores();
}

// --- permissions and event log ---------------------------------------------------------

TMomentoDoEvento momentoDoEvento(db::Conexao& conexao, const QString& dataDoTurno) {
    // Day and hour come from one reading, so an event near midnight cannot pair one day with the
    // other's hour.
    const QDateTime agora = db::lerMomentoDoServidor(conexao);
    if (agora.isValid())
        return {db::dataHoraLocal(agora.date(), QTime(0, 0)), agora.time().toString(QStringLiteral("HH:mm:ss"))};
    // Without a valid server moment the day is the shift's, and the hour is read separately.
    return {converterDataServidor(dataDoTurno), lerHoraServidor(conexao)};
}

TPermissoesDescontoNF::TPermissoesDescontoNF(db::Conexao& conexao, const TTabelaPermissoes& permissoes,
                                             TRegistroDeEventos& registro, int codigoOperador,
                                             const QString& nomeUsuarioLogado, const QString& dataServidor,
                                             QWidget* pai)
    : conexao_(conexao),
      permissoes_(permissoes),
      registro_(registro),
      codigoOperador_(codigoOperador),
      nomeUsuarioLogado_(nomeUsuarioLogado),
      dataServidor_(dataServidor),
      pai_(pai) {}

double TPermissoesDescontoNF::limiteDesconto() { return retornarPorcentagemDesconto(conexao_); }

// The :: reaches the free function; without it the name would find this method, which takes one
// argument.
bool TPermissoesDescontoNF::possuiPermissao(const QString& codigo) {
    return ::possuiPermissao(permissoes_, codigo, QStringLiteral("V"));
}

bool TPermissoesDescontoNF::liberarPorSupervisor(const QString& codigo, const QString& titulo, int& cdPessoa) {
    try {
        return TfrmVerificarPermissao::liberar(pai_, codigo, QStringLiteral("V"), titulo, nomeUsuarioLogado_,
                                               cdPessoa);
    } catch (const std::exception&) {
        // A dialog that fails counts as a refusal.
        return false;
    }
}

// The amount is not a parameter: valorDoEvento must be set before the call, or the row carries the
// one left from an earlier event.
void TPermissoesDescontoNF::registrarEvento(const QString& evento, int cdUsuario) {
    const TMomentoDoEvento agora = momentoDoEvento(conexao_, dataServidor_);
    registro_.SalvarLogEventos(evento, agora.dia, agora.hora, QString(), QString(), valorDoEvento, cdUsuario,
                               QStringLiteral("18"), true, true);
}

// --- the document discount -------------------------------------------------------------

TDescontoDocumento::TDescontoDocumento(TContextoItem& ctx, ITelaDesconto& tela, TPermissoesDescontoNF& permissoes)
    : ctx_(ctx), tela_(tela), permissoes_(permissoes) {}

// Creates the totals on first use, so callers get an object to write to. Code that must not create
// them reads ctx_.venda.totaisNF itself and tests for null.
TImpostosNF& TDescontoDocumento::totais() {
    if (!ctx_.venda.totaisNF) ctx_.venda.totaisNF = TImpostosNF::Novo();
    return *ctx_.venda.totaisNF;
}

// Takes no percentage: callers write _pDesconto into the totals first. The screen's totals are not
// refreshed here, so calcularTotaisNF has to follow.
void TDescontoDocumento::recalcularItens() {
    TImpostosItem impostos(ctx_);
    impostos.recalcularPrecoUnitarioItens();
    impostos.recalcularDifal();
}

void TDescontoDocumento::aplicarPercentual(double p) {
    // A percentage of its own replaces a discount granted as an amount.
    totais()._vDescontoEmValor = Currency();
    totais()._pDescontoEmValor = 0;
    totais()._pDesconto = p;
    recalcularItens();
    tela_.calcularTotaisNF(p);
}

void TDescontoDocumento::aplicarValorLiquido(Currency valorLiquido) {
    // Copied before aplicarPercentual, whose recount may change the total; the comparisons below
    // need the value the percentage was worked out from.
    const Currency produtos = totais()._vTotalProdutos;
    aplicarPercentual(percentualDoValorLiquido(produtos, valorLiquido));
    if (valorLiquido < produtos) {
        // With products of 100,00, 40,00 of them closed to discount, and a net value of 90,00, the
        // 10 % takes only 6,00 off the open lines. Setting 10,00 here makes up the other 4,00.
        totais()._vDesconto = produtos - valorLiquido;
        // The percentage is of all the products, but a line that takes no
        // document discount keeps its value: the discount granted goes on the
        // lines that take it, to the cent, and the total is N.
        if (!ctx_.venda.listaDeItensNF) return;
        TTotaisNF(ctx_).fixarDescontoDoDocumento();
        // What was agreed is the amount: a later recount of the lines keeps
        // it in reais (TTotaisNF::manterDescontoEmValor).
        totais()._vDescontoEmValor = produtos - valorLiquido;
        // Both fields are set only now because aplicarPercentual clears them.
        totais()._pDescontoEmValor = totais()._pDesconto;
        tela_.calcularTotaisNF(totais()._pDesconto);
    } else if (valorLiquido > produtos && ctx_.venda.listaDeItensNF) {
        // The raised prices stay the lines' own (the totals keep no negative
        // percentage): the cents they leave go on them, then taxes and totals.
        fecharAcrescimoNoValorLiquido(*ctx_.venda.listaDeItensNF, valorLiquido);
        // The closing wrote prices straight into the lines, so their taxes must be worked out
        // again before the totals are summed.
        recalcularItens();
        tela_.calcularTotaisNF(totais()._pDesconto);
    }
}

void TDescontoDocumento::aplicarDoPagamento(Currency percentualDoPagamento, Currency acrescimo) {
    // The items' totals keep the rate as a number.
    const double percentual = percentualDoPagamento.paraDouble();
    TLista<TItemNF>* itens = ctx_.venda.listaDeItensNF.get();
    Currency antes;
    if (itens)
        for (TItemNF* i : *itens) {
            // Summed before the recount raises the prices: it is the base the surcharge is added
            // to further down.
            antes += valorDaLinha(*i);
            // Kept only the first time, so a second surcharge does not take an already raised
            // price for the original.
            if (percentual < 0 && i->_temDesconto && !i->_precoAntesDoAcrescimo)
                i->_precoAntesDoAcrescimo = i->_PrecoReal;
        }
    if (ctx_.venda.totaisNF) ctx_.venda.totaisNF->_pDesconto = percentual;
    recalcularItens();
    tela_.calcularTotaisNF(percentual);
    // The payment screen's discount is exact on the lines at once.
    TTotaisNF(ctx_).fixarDescontoDoDocumento();
    // The rate alone can miss the agreed amount by cents. With lines of 100,00 and a surcharge of
    // 3,33, they are closed on 103,33 whatever the rate gave.
    if (percentual < 0 && acrescimo > Currency() && itens) {
        fecharAcrescimoNoValorLiquido(*itens, antes + acrescimo);
        recalcularItens();
        tela_.calcularTotaisNF(totais()._pDesconto);
    }
}

Currency TDescontoDocumento::valorLiquidoDoTotal() const {
    const TImpostosNF* t = ctx_.venda.totaisNF.get();
    // Const, so it does not create the totals; without them the net value is 0.
    if (!t) return Currency();
    return ::valorLiquidoDoTotal(t->_vTotalNF, *t, TImpostosItem(ctx_).getValorDescontoConvenioICMS());
}

void TDescontoDocumento::EdtDescontoExit(bool& usuarioAlterouDesconto) {
    // A list not yet created and an empty one count alike.
    const bool semItens = !ctx_.venda.listaDeItensNF || ctx_.venda.listaDeItensNF->isEmpty();
    if (semItens) {
        tela_.desligarEnterComoTab();
        ui::aviso(QStringLiteral("O desconto deverá ser digitado após o primeiro item da nota fiscal."));
        tela_.setTextoDesconto(QStringLiteral("0,00"));
        tela_.focarCodigoNFe();
        tela_.ligarEnterComoTab();
    }
    // Leaving the field untouched only moves the focus. Otherwise each pass through it would
    // recount the items and, on a sale, might log another event.
    if (!usuarioAlterouDesconto) {
        tela_.colocarFocoNoCodigoNFE(false);
        return;
    }
    if (ctx_.isNotaDeVenda()) {
        verificarPossibilidadeDesconto(usuarioAlterouDesconto);
        return;
    }
    // Any other note: no limit, no permission, no event.
    const QString texto = tela_.textoDesconto();
    bool ok = false;
    const double p = textoParaFloat(texto, &ok);
    if (!ok) {
        // Cleared before the throw, so leaving the field again does not raise the same error over
        // an unchanged text.
        usuarioAlterouDesconto = false;
        throw Excecao(QStringLiteral("'") + texto + QStringLiteral("' não é um valor de ponto flutuante válido"));
    }
    usuarioAlterouDesconto = false;
    if (recusarAcimaDeCem(p)) return;
    aplicarPercentual(p);
    tela_.colocarFocoNoCodigoNFE(false);
}

// Exactly 100 is accepted. Above it the field goes back to the percentage the document still has,
// 0 when there are no totals, and `true` tells the caller to stop before applying anything.
bool TDescontoDocumento::recusarAcimaDeCem(double p) {
    if (!(p > 100)) return false;
    ui::aviso(QStringLiteral("O desconto da nota fiscal não pode passar de 100%."));
    const TImpostosNF* t = ctx_.venda.totaisNF.get();
    tela_.setTextoDesconto(floatParaTexto(t ? t->_pDesconto : 0));
    return true;
}

// With both permissions the percentage is applied and logged. Otherwise, with a limit of 10, 12 %
// asks for the password, 8 % asks for it only when the user lacks the up-to-limit permission in
// ctx_.config, and 8 % with that permission is applied with no event. Where the password is asked,
// nothing is applied here.
void TDescontoDocumento::verificarPossibilidadeDesconto(bool& usuarioAlterouDesconto) {
    // Must come before the number is read from the same text.
    if (!ctx_.isNFC()) tela_.normalizarTextoDesconto();
    const double p = numeroDoCampo(tela_.textoDesconto());
    const bool ateOLimite = permissoes_.possuiPermissao(permissao::DESCONTO_DENTRO_DO_LIMITE);
    const bool acimaDoLimite = permissoes_.possuiPermissao(permissao::DESCONTO_ACIMA_DO_LIMITE);
    const double limite = ctx_.config.descontoPermitido;
    usuarioAlterouDesconto = false;
    if (recusarAcimaDeCem(p)) return;
    if (ateOLimite && acimaDoLimite) {
        aplicarPercentual(p);
        // The row names the band the percentage is in and the discount granted.
        permissoes_.valorDoEvento = totais()._vDesconto;
        permissoes_.registrarEvento(textoEventoDesconto(false, p, p <= limite), permissoes_.codigoOperador());
        return;
    }
    if (!ctx_.config.usuarioPossuiPermissaoDescontoAteOLimite && p <= limite)
        tela_.subirTelaSenhaParaLibercao(0);
    else if (p > limite)
        tela_.subirTelaSenhaParaLibercao(5);
    else
        aplicarPercentual(p);
}

// Surcharges, zero and notes that are not sales pass without a question. The amount is stored
// first because the permission check is given only the percentage.
bool TDescontoDocumento::verificarLimiteDesconto(double p, Currency valorDoDesconto) {
    if (p <= 0 || !ctx_.isNotaDeVenda()) return true;
    permissoes_.valorDoEvento = valorDoDesconto;
    return verificarPermissaoDesconto(permissoes_, p, formatarValorComCasas(4, p));
}

// Turns a typed document total into a net value for the products and applies it if allowed. Typed
// 100,00 with freight of 20,00 and products of 100,00 leaves 80,00: 20 % and 20,00 granted. On
// `false` no discount has been applied.
bool TDescontoDocumento::confirmarValorLiquido(Currency valorDigitado) {
    TImpostosNF& t = totais();
    const Currency liquido =
        valorLiquidoDigitado(valorDigitado, t, TImpostosItem(ctx_).getValorDescontoConvenioICMS());
    if (liquido <= Currency()) {
        // Nothing would be left for the products: no percentage gives it.
        ui::aviso(QStringLiteral("O valor digitado não cobre o frete, o seguro, as outras despesas e os impostos da "
                                 "nota (R$ %1): digite um valor maior.")
                      .arg(decimal::formatarMoeda(valorDigitado - liquido)));
        return false;
    }
    const Currency produtos = t._vTotalProdutos;
    const double p = percentualDoValorLiquido(produtos, liquido);
    // A net value above the products grants nothing; its percentage is negative, so
    // verificarLimiteDesconto lets it through.
    const Currency concedido = liquido < produtos ? produtos - liquido : Currency();
    if (!verificarLimiteDesconto(p, concedido)) return false;
    tela_.setTextoDesconto(floatParaTexto(p));
    aplicarValorLiquido(liquido);
    return true;
}

// Finds the discount that makes the document close on the value of the loaded pre-sales plus the
// items added outside them, and leaves it applied. With no pre-sale loaded the totals are summed
// with 0.
void TDescontoDocumento::calcularDescontoPrevendaPedido() {
    TImpostosItem impostos(ctx_);
    TTotaisNF somas(ctx_);
    double p = 0;
    Currency alvo;
    if (ctx_.temPrevendaCarregada()) {
        Currency prevendas;
        for (const TPrevenda* prevenda : *ctx_.venda.listaDePrevendas) prevendas += prevenda->_valor;
        const Currency foraDaPrevenda = somas.getValorItensForaDaPrevenda();
        Currency base = somas.getValorProdutosPodemTerDesconto();
        if (!ctx_.isNFC() && ctx_.opcoes.chkComprasNet) base -= impostos.getValorDescontoConvenioICMS();
        p = percentualDaPrevenda(prevendas, foraDaPrevenda, somas.getValorProdutosNaoPodemTerDesconto(), base);
        const TImpostosNF& t = totais();
        // This target is compared with the whole document total, so it includes freight and
        // _vIpiProdutos, which percentualDaPrevenda leaves out because it deals with products
        // only.
        alvo = foraDaPrevenda + prevendas + t._vFrete + t._vIpiProdutos;
    }
    if (p != 0) {
        totais()._pDesconto = p;
        recalcularItens();
    }
    tela_.calcularTotaisNF(p);
    if (p > 0)
        p = aproximarPercentualDoAlvo(p, alvo, totais()._vTotalNF, [this](double q) {
            // Each step repeats the full recount, so when the search stops, items, totals and
            // screen all stand at the percentage it returns.
            totais()._pDesconto = q;
            recalcularItens();
            tela_.calcularTotaisNF(q);
            return totais()._vTotalNF;
        });

    const TImpostosNF& t = totais();
    if (!ctx_.isNFC()) {
        tela_.mostrarTotalNF(decimal::formatarMoeda(t._vTotalNF));
        tela_.setTextoDesconto(floatParaTexto(p));
    } else {
        const Currency subtotal = t._vTotalNF - impostos.getValorDescontoConvenioICMS();
        tela_.mostrarSubTotalVenda(QStringLiteral("R$ ") + decimal::formatarMoeda(subtotal));
    }
    // Comes last because it works on the discounts left by the final percentage.
    ajustarDiferencaDescontoItens();
}

// Makes the lines' discounts add up to the one worked out from the totals. Surcharges and
// documents with no discount leave at the first test.
void TDescontoDocumento::ajustarDiferencaDescontoItens() {
    TImpostosNF* t = ctx_.venda.totaisNF.get();
    TLista<TItemNF>* itens = ctx_.venda.listaDeItensNF.get();
    if (!t || !itens || t->_vDesconto <= Currency()) return;
    const Currency diferenca =
        TImpostosItem(ctx_).getValorDescontoPelosTotais() - TTotaisNF::getValorDescontoItens(itens);
    if (diferenca.eZero()) return;
    distribuirDiferencaDesconto(*itens, diferenca, ctx_.aNotaIsServico());
    // Taken back from the lines, since distribuirDiferencaDesconto may not have placed everything:
    // the document's discount is then exactly their sum.
    t->_vDesconto = TTotaisNF::getValorDescontoItens(itens);
    if (ctx_.isNFC()) return;
    const Currency acrescimos = t->_vIcmsSTProdutos + t->_vFrete + t->_vSeg + t->_vOutrasDespAcessoria
                                + t->_vIpiProdutos + t->_vIIProdutos;
    // Products of 100,00, a discount of 10,00 and charges of 5,00 give 95,00. With no charges the
    // total is left as calcularTotaisNF set it.
    if (acrescimos > Currency()) {
        t->_vTotalNF = t->_vTotalProdutos - t->_vDesconto + acrescimos;
        tela_.mostrarTotalNF(decimal::formatarMoeda(t->_vTotalNF));
    }
}
