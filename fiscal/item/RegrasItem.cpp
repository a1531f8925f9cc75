/*
 * Decides whether an item may enter the document and prepares the price and quantity it enters
 * with: refusals on figures, unit and stock, the expansion of a composite product into component
 * lines, the price-table switches and the gross-up of the ICMS agreement. The methods share ctx_,
 * which holds the current product row, the typed options, the sale's lists and the screen; the row
 * must be the item's own before the checks run. Prices travel as written digits or scaled integers
 * and are rounded at the end of each computation. The checks speak to the operator themselves, so
 * a false result needs no further message from the caller.
 */
#include "fiscal/item/RegrasItem.h"
#include "core/ComparacaoCodigos.h"
#include "platform/money/TextoDecimal.h"

#include "core/DAOProduto.h"
#include "core/Funcoes.h"
#include "core/PartesLancamento.h"
#include "fiscal/item/TabelasFiscais.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "fiscal/item/CfopItem.h"
#include "fiscal/item/CstItem.h"
#include "fiscal/item/ImpostosItem.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Goes to both the kit reading and the single product look-up, so that a component is searched
// under the same item types whichever way its row is obtained.
const QString TIPOS_ITEM_TODOS = QStringLiteral("00,01,02,03,04,05,06,07,08,09,10,99");

// The caller chooses what a text that is no number stands for: 1 for the quantity of a kit being
// added, 0 for a price or for the quantity of a stock check.
double lerNumero(const QString& texto, double padrao) {
    bool ok = false;
    const double v = textoParaFloat(texto, &ok);
    return ok ? v : padrao;
}

// A number as written (decimal comma, dots between thousands) as a whole
// count of units of 10^-casas with every digit it has; empty when it is not
// so written or has more than 24 digits.
struct Escrito {
    // 12,34 is held as 1234 with casas 2, so the value is unidades / 10^casas and no digit passes
    // through a double.
    __int128 unidades = 0;
    int casas = 0;
};
std::optional<Escrito> lerEscrito(const QString& texto) {
    const std::optional<QString> t = decimal::semMarcasBrasileiras(texto.trimmed());
    if (!t) return std::nullopt;
    Escrito e;
    bool negativo = false, ponto = false;
    int digitos = 0;
    // By now the decimal mark is a dot: "-12.5" ends as unidades -125 with casas 1. A sign is
    // accepted in the first position only and a second dot falls to the refusal at the end.
    for (qsizetype i = 0; i < t->size(); ++i) {
        const QChar c = t->at(i);
        if (i == 0 && (c == u'-' || c == u'+')) {
            negativo = c == u'-';
        } else if (c == u'.' && !ponto) {
            ponto = true;
        } else if (c >= u'0' && c <= u'9') {
            // Twenty-four digits stay far below the 38 a signed 128-bit integer holds, which is
            // why the accumulation below needs no overflow test and callers can still multiply the
            // result. Leading zeros count towards the limit.
            if (++digitos > 24) return std::nullopt;
            e.unidades = e.unidades * 10 + (c.unicode() - u'0');
            if (ponto) ++e.casas;
        } else {
            return std::nullopt;  // an exponent is not a price as typed
        }
    }
    // A lone sign, a lone dot or an empty text has no digit and is refused here instead of being
    // read as 0.
    if (digitos == 0) return std::nullopt;
    if (negativo) e.unidades = -e.unidades;
    return e;
}

// The exact a / b (b not 0) rounded once to `casas` places with halves away
// from zero, as a count of units of 10^-casas; empty when the figures are
// beyond what the computation holds (far beyond any price).
std::optional<__int128> quocienteExato(__int128 a, __int128 b, int casas) {
    // Keeps both operands clear of the 128-bit limit of 2^127, with room left for the rounding of
    // the quotient.
    constexpr __int128 LIMITE = static_cast<__int128>(1) << 120;
    // The dividend takes the places before the division, so the whole quotient already counts
    // units of 10^-casas: 1 / 8 at two places becomes 100 / 8 = 12,5 and rounds to 13, that is
    // 0,13.
    for (int k = 0; k < casas; ++k)
        if (__builtin_mul_overflow(a, 10, &a)) return std::nullopt;
    // A zero divisor gives an empty result as well, so callers may pass a divisor worked out from
    // stored data and test the result alone.
    if (a > LIMITE || a < -LIMITE || b > LIMITE || b < -LIMITE || b == 0) return std::nullopt;
    return decimal::quocienteArredondado(a, b, 0);
}

// x * y, empty on overflow.
std::optional<__int128> vezes(std::optional<__int128> x, __int128 y) {
    // Taking an optional lets products be chained: one overflow empties the rest of the chain and
    // the caller tests only the last result.
    __int128 r = 0;
    if (!x || __builtin_mul_overflow(*x, y, &r)) return std::nullopt;
    return r;
}

// n must not exceed 38 or the product overflows. The callers pass the places of an Escrito (24 at
// most) or the price places (7 at most).
__int128 potenciaDeDez(int n) {
    __int128 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

} // namespace

// A setting outside 0 to 7 falls back to two places, so code that takes its places from here can
// rely on that range when it scales by powers of ten.
int casasDoPreco(int casas) { return casas >= 0 && casas <= 7 ? casas : 2; }

QString mascaraPreco(int casas) { return montarMascaraDecimal(casasDoPreco(casas)); }

// The places a quantity is written with: the shift's, or two when it sets
// none of 0, 1, 3, 4 or 5.
int casasDaQuantidade(int casas) {
    return (casas == 0 || casas == 1 || casas == 3 || casas == 4 || casas == 5) ? casas : 2;
}

QString mascaraQuantidade(int casas) { return montarMascaraDecimal(casasDaQuantidade(casas)); }

void TRegrasItem::avisar(const QString& texto, const QString& titulo) {
    // The guard lives until the end of the method and so covers the whole time the message is
    // open.
    EnterComoTabDesligado gancho(ctx_.tela);
    ui::aviso(texto, titulo);
}

// --- work orders, quantity and price ---------------------------------------------------------

bool TRegrasItem::verificarLancamentoOS() {
    // Only a sale that came from a work order is refused. The entry fields are then emptied, so
    // the refused code does not stay there ready to be entered again.
    if (!ctx_.venda.lancamentoDeOS) return true;
    EnterComoTabDesligado gancho(ctx_.tela);
    ui::aviso(QStringLiteral("Não é permitido adicionar ou excluir um item de uma Ordem de Serviço, fora dos "
                             "sistema de O.S."),
              QStringLiteral("Atenção"));
    if (ctx_.isNFC()) {
        ctx_.tela.escreverCampo(CampoTela::edtCaixaLivreC, QString());
        ctx_.tela.escreverCampo(CampoTela::edtCodigoC, QString());
        ctx_.tela.focarCampo(CampoTela::edtCodigoC, false);
    } else {
        ctx_.tela.escreverCampo(CampoTela::EdtDescricao, QString());
        ctx_.tela.escreverCampo(CampoTela::EdtCodigo, QString());
        // The options hold their own copy of the typed code, which other rules read (the stock
        // check looks at it), so clearing the screen field alone would leave the old code in
        // force.
        ctx_.opcoes.EdtCodigo.clear();
        ctx_.tela.colocarFocoNoCodigoNFE(false);
    }
    return false;
}

// Stops at the first refusal, going from the plain figures to the checks that may read the
// database or ask the operator. ctx_ must already hold the row of codigoProduto, because the unit
// and the available stock come from that row and not from the parameters.
bool TRegrasItem::validarQuantidadePrecoItem(const QString& codigoProduto, const QString& /*descricao*/,
                                             const QString& /*codigoTributacao*/, double quantidade,
                                             Currency precoUnitario) {
    const TOpcoesDocumento& o = ctx_.opcoes;
    // On an NF-e, natureza 8 lifts the two value checks, so a zero quantity or price passes them.
    // The maximum, the unit and the stock are still checked, and an NFC-e has no such exemption.
    const bool conferirValores = o.isNFC || o.natureza != 8;
    // Returns false so that a refusal can be written as one return statement; on an NF-e it also
    // sends the operator back to the code.
    auto recusar = [&](const QString& texto) {
        avisar(texto, QStringLiteral("Atenção"));
        if (!o.isNFC) ctx_.tela.colocarFocoNoCodigoNFE(true);
        return false;
    };
    if (conferirValores && (quantidade <= 0 || precoUnitario <= Currency()))
        return recusar(QStringLiteral("A quantidade e ou preço digitado não é (são) válido (s)!"));
    // The exact product, in units of 10^-8, against one cent: 0,0001 x 100
    // is a cent, where the doubles' product may fall just below it. A
    // quantity past what an amount holds is worth far more than a cent.
    const std::optional<Currency> qtd = Currency::deExtendedSeCouber(quantidade);
    // Both factors count ten-thousandths, so one cent is 1 000 000 units of 10^-8. A quantity of
    // 0,001 at 5,00 gives 10 x 50 000 = 500 000 and is below it; 0,002 at 5,00 gives exactly 1 000
    // 000 and passes.
    const bool abaixoDeUmCentavo =
        qtd && static_cast<__int128>(qtd->bruto()) * precoUnitario.bruto()
                   < static_cast<__int128>(Currency::ESCALA) * Currency::ESCALA / 100;
    // Codes of seven characters and codes that begin with 2 are exempt from the one-cent minimum
    // only; the checks that follow still apply to them.
    if (conferirValores && abaixoDeUmCentavo && codigoProduto.size() != 7
        && !codigoProduto.startsWith(QLatin1Char('2')))
        return recusar(
            QStringLiteral("O produto do valor pela quantidade deste item é menor que R$ 0,01 (um centavo)"));
    if (quantidade > ctx_.config.vMaxQtd)
        return recusar(QStringLiteral("Está definido nas configurações do sistema que a quantidade máxima de venda de "
                                      "cada item é de: ")
                       + floatParaTexto(ctx_.config.vMaxQtd));
    // Only a quantity with a fractional part raises the question of the unit: 2 skips it, 2,5
    // asks.
    if (quantidade != std::trunc(quantidade)) {
        const TLinhaProduto& produto = ctx_.linhaProduto();
        // The unit's flag goes along when the row was read with it, which spares the query; an
        // absent flag makes the method read the unit itself.
        if (!verificarUnidadeFracionada(produto.dsUnidade, produto.unidadeNaoFraciona)) return false;
    }
    if (!verificarEstoqueDisponivel(codigoProduto, quantidade)) return false;

    // A customer return: the quantities of the referenced notes.
    const TDadosVenda& v = ctx_.venda;
    // The comparison needs referenced notes and no lines in listaDeDevCliente. For both lists, a
    // list that does not exist counts as an empty one.
    if (!o.isNFC && o.natureza == 1 && v.listaDeReferenciamento && !v.listaDeReferenciamento->isEmpty()
        && (!v.listaDeDevCliente || v.listaDeDevCliente->isEmpty())) {
        bool okCliente = false;
        // A customer or product code that is no whole number is searched as 0 instead of stopping
        // the check.
        const int cliente = v.dest ? v.dest->_CODIGO.trimmed().toInt(&okCliente) : 0;
        bool okProduto = false;
        const int produto = o.EdtCodigo.trimmed().toInt(&okProduto);
        const QuantidadeReferenciada ref =
            quantidadeReferenciada(*v.listaDeReferenciamento, okCliente ? cliente : 0, okProduto ? produto : 0);
        // A referenced sale cancelled since the form found it: no return of
        // it, and the operator told which (not that the product is not in it).
        if (!ref.canceladas.isEmpty())
            return recusar(QStringLiteral("A nota referenciada %1 foi cancelada depois de referenciada: retire-a do "
                                          "referenciamento; nada do item foi lançado.")
                               .arg(ref.canceladas.join(QStringLiteral(", "))));
        // What the return takes of the product: this line and the lines of it
        // already in the note (each alone may be within what was sold).
        Currency devolvido = Currency::deDouble(quantidade);
        if (v.listaDeItensNF)
            for (const TItemNF* i : *v.listaDeItensNF)
                if (i->_codigo.trimmed() == codigoProduto.trimmed()) devolvido += Currency::deDouble(i->_quantidade);
        QString pergunta;
        if (!ref.quantidade.eZero()) {
            // With 10 in the referenced notes, 6 already on lines of this note and 5 typed,
            // devolvido is 11 and the question is asked; with 4 typed it is 10 and nothing is
            // said.
            if (ref.quantidade < devolvido)
                pergunta = QStringLiteral("Quantidade digitada maior que a soma das quantidade(s) da(s) nota(s) "
                                          "referenciada(s). Deseja continuar mesmo assim?");
        } else {
            pergunta = QStringLiteral("Este produto não consta na(s) nota(s) referenciada(s). Deseja continuar mesmo assim?");
        }
        // Returning too much, or a product the notes do not have, is left to the operator: a yes
        // goes on to the final true. Only a cancelled note refuses outright.
        if (!pergunta.isEmpty() && !ui::pergunta(pergunta, QStringLiteral("Aviso"), ui::Resposta::Nao)) return false;
    }
    return true;
}

// Runs one query for each referenced note, adding up what its live documents hold of the product.
// A note goes into `canceladas` when documents were found for it and all of them are cancelled; a
// note with no document found adds nothing and is not reported.
TRegrasItem::QuantidadeReferenciada TRegrasItem::quantidadeReferenciada(const TLista<TNotaReferenciada>& notas,
                                                                        int cliente, int produto) {
    QuantidadeReferenciada r;
    db::Query q(ctx_.conexao);
    for (const TNotaReferenciada* n : notas) {
        // The document referenced, and no other of its number: an NF-e and an
        // NFC-e (or a coupon) of the customer may share it. By its model and
        // its key when the reference has them (another program's blanks and
        // case left out); a stored launch that keeps no model or no key is
        // not set apart by it.
        const QString modelo = n->_modelo.trimmed().toUpper();
        const QString chave = n->_chaveAcesso.trimmed();
        // One row comes back for each matching document, with the product's quantity as a
        // subselect. A join on the item lines would drop a document without the product, and a
        // cancelled note could then no longer be told from one that does not have the product.
        QString sql = QStringLiteral(
            "Select case when ") + lancamento::linhaNaoCancelada(QStringLiteral("L")) + QStringLiteral(
            " then 1 else 0 end as vivo, (Select SUM(I.nrqtd) From IteLcto I {NOLOCK} "
            "Where I.cdPessoa = L.cdPessoa and I.dslancamento = L.dslancamento and I.dsstatus = L.dsstatus "
            "and I.cdProduto = :PRODUTO and ") + lancamento::linhaNaoCancelada(QStringLiteral("I")) + QStringLiteral(
            ") as quantidade From Lancto L {NOLOCK} Inner Join TpLancto T {NOLOCK} ON L.cdTipo = T.cdTipo "
            "Where L.dslancamento = :LANCTO and L.cdPessoa = :CLIENTE and ") +
            statusSql(QStringLiteral("T.dsstatus"), {"C"});
        if (!modelo.isEmpty())
            sql += QStringLiteral(" and (COALESCE({LEN}(RTRIM(L.dsModelo)), 0) = 0 or ") +
                   codigoIgualAoParametroSql(QStringLiteral("L.dsModelo"), QStringLiteral("MODELO")) +
                   QStringLiteral(")");
        if (!chave.isEmpty())
            sql += QStringLiteral(" and (COALESCE({LEN}(RTRIM(L.nrChvAcesso)), 0) = 0 or RTRIM(L.nrChvAcesso) = :CHAVE)");
        q.setSQL(sql);
        q.param(QStringLiteral("LANCTO"), n->_numero);
        q.param(QStringLiteral("CLIENTE"), cliente);
        q.param(QStringLiteral("PRODUTO"), produto);
        // These tests must stay the same as the ones that added the conditions to the SQL, so that
        // a parameter is bound exactly when its placeholder is in the text.
        if (!modelo.isEmpty()) q.param(QStringLiteral("MODELO"), codigoParaComparar(modelo));
        if (!chave.isEmpty()) q.param(QStringLiteral("CHAVE"), chave);
        q.open();
        bool vivo = false, cancelado = false;
        for (; !q.eof(); q.next()) {
            // A cancelled document adds nothing to the sum; it is only remembered for the decision
            // after the loop.
            if (q.campo(QStringLiteral("vivo")).asInteger() == 1) {
                vivo = true;
                // Each document's sum at the quantity's four places: the
                // lines' doubles add up below the decimal they hold.
                r.quantidade += Currency::deDouble(q.campo(QStringLiteral("quantidade")).asFloat());
            } else {
                cancelado = true;
            }
        }
        q.close();
        // One live document under the reference is enough to accept it, so a cancelled launch
        // beside a valid one does not block the return.
        if (cancelado && !vivo)
            r.canceladas << (modelo.isEmpty() ? n->_numero.trimmed()
                                              : QStringLiteral("%1 (modelo %2)").arg(n->_numero.trimmed(), modelo));
    }
    return r;
}

// A true flag means that the unit can NOT be sold in fractions, also for the column `fracionado`,
// whatever its name suggests. A unit that the table does not have reads as false, and the fraction
// is accepted.
bool TRegrasItem::verificarUnidadeFracionada(const QString& unidade, std::optional<bool> naoFraciona) {
    bool fracionado = naoFraciona.value_or(false);
    try {
        if (!naoFraciona) {
            db::Query q(ctx_.conexao);
            q.setSQL(QStringLiteral("Select fracionado From UNIDADE {NOLOCK} Where dsUnidade = :UNIDADE"));
            q.param(QStringLiteral("UNIDADE"), unidade);
            q.open();
            fracionado = !q.eof() && q.campo(QStringLiteral("fracionado")).asBoolean();
        }
    } catch (const std::exception& e) {
        // Without the unit's flag the fraction is not accepted.
        EnterComoTabDesligado gancho(ctx_.tela);
        ui::erro(QStringLiteral("Não foi possível verificar se a unidade %1 pode ser vendida fracionada. Motivo: %2")
                     .arg(unidade, mensagemDe(e)),
                 QStringLiteral("Atenção"));
        return false;
    }
    if (!fracionado) return true;
    {
        EnterComoTabDesligado gancho(ctx_.tela);
        ui::informacao(QStringLiteral("Incompatibilidade na quantidade digitada.  Este item não pode ser vendido "
                                      "fracionado!"),
                       QStringLiteral("Aviso"));
        if (ctx_.isNFC())
            ctx_.tela.focarCampo(CampoTela::edtCodigoC, true);
        else
            ctx_.tela.focarCampo(CampoTela::EdtQtd, true);
    }
    return false;
}

// Sets the typed quantity, plus what the document's lines already take of the same code, against
// the row's nrQtdReal. An NFC-e goes through the comparison whenever the early exit does not
// apply; an NF-e only when the document really moves stock.
bool TRegrasItem::verificarEstoqueDisponivel(const QString& codigoProduto, double quantidade) {
    const TLinhaProduto& p = ctx_.linhaProduto();
    // A composite product (type 2) leaves here because its stock is that of its components, which
    // verificarEstoqueProdutoComposto works out.
    if (ctx_.config.vEstqNegativo == QLatin1String("S") || p.dsflag == QLatin1String("S")
        || p.tipoComposicao == QLatin1String("2"))
        return true;
    // With 3 typed and two lines of 4 already entered the total is 11, and it is the 11 that must
    // fit in the stock. Exactly the stock still passes.
    double total = quantidade;
    if (ctx_.venda.listaDeItensNF)
        for (const TItemNF* i : *ctx_.venda.listaDeItensNF)
            if (i->_codigo == codigoProduto) total += i->_quantidade;

    const TOpcoesDocumento& o = ctx_.opcoes;
    if (o.isNFC) {
        if (total <= p.nrQtdReal) return true;
        QString texto = QStringLiteral("O produto código: ") + QString::number(p.cdProduto) + QStringLiteral(" - ")
                        + p.nmProduto + QStringLiteral(", não tem a quantidade ")
                        + formatarFloat(total, QStringLiteral("0.000"));
        texto += o.edtPrevendaC.isEmpty()
                     ? QStringLiteral(" disponível em estoque.")
                     : QStringLiteral(" disponível em estoque. Por favor contact o vendedor para refazer essa pré-venda.");
        avisar(texto, QStringLiteral("Atenção"));
        return false;
    }
    const int n = o.natureza;
    // Any one of these lets the NF-e item through. The natureza test leaves only 0 and 2 to 7 to
    // be checked, so a customer return (1) is not held back by the stock.
    if (!ctx_.tabelas.cfopAlteraEstoque(o.EdtCFOP) || !o.chkBaixaEstoque || (n != 0 && (n < 2 || n > 7))
        || total <= p.nrQtdReal || ctx_.config.baixarSomenteNrQtdContab == QLatin1String("S"))
        return true;
    avisar(QStringLiteral("Quantidade não disponível em estoque."), QStringLiteral("Atenção"));
    // With pre-sales, orders and coupons all loaded, the message is shown but the focus stays
    // where it is.
    const bool tudoCarregado = ctx_.venda.listaDePrevendas && !ctx_.venda.listaDePrevendas->isEmpty()
                               && ctx_.venda.listaDePedidos && !ctx_.venda.listaDePedidos->isEmpty()
                               && ctx_.venda.listaDeCupons && !ctx_.venda.listaDeCupons->isEmpty();
    if (!o.EdtCodigo.isEmpty() && !tudoCarregado) ctx_.tela.focarCampo(CampoTela::EdtQtd, true);
    return false;
}

// --- composite products ---------------------------------------------------------------------------

bool TRegrasItem::tratarProdutoComposto(const QString& codigoProduto, const QString& quantidade,
                                        const QString& precoUnitario, bool itemDePrevenda, bool itemFidelidade,
                                        const QString& localEntrega, bool* recusado) {
    // False means that the product is no kit and the caller goes on with it as a plain item. The
    // flag is cleared first, so a value from an earlier call cannot be taken for a refusal of this
    // one.
    if (recusado) *recusado = false;
    if (ctx_.linhaProduto().tipoComposicao != QLatin1String("2")) return false;
    return adicionarComponentesProdutoComposto(codigoProduto, quantidade, precoUnitario, itemDePrevenda, itemFidelidade,
                                               localEntrega, recusado);
}

// Remembers the components of one kit, the last one read, so that the stock check and the
// expansion of the same code share one reading. The pointer is into that memory and holds only
// until another code is read. Null means that the screen gave no reading, and each caller then
// uses its own query.
const std::vector<TComponenteKit>* TRegrasItem::componentesDaConsulta(const QString& codigoProduto) {
    if (componentesLidos_ && componentesLidos_->first == codigoProduto) return &componentesLidos_->second;
    bool okCodigo = false;
    const int codigo = codigoProduto.trimmed().toInt(&okCodigo);
    std::optional<std::vector<TComponenteKit>> lidos = ctx_.tela.componentesDoKit(okCodigo ? codigo : 0, TIPOS_ITEM_TODOS);
    // A missing reading is not remembered, so the next call asks the screen again.
    if (!lidos) return nullptr;
    componentesLidos_.emplace(codigoProduto, std::move(*lidos));
    return &componentesLidos_->second;
}

QString TRegrasItem::sqlComponentesDoKit() {
    return QStringLiteral("SELECT * FROM viewMontagemProdutos {NOLOCK} WHERE cdProduto = :CODIGO");
}

bool TRegrasItem::adicionarComponentesProdutoComposto(const QString& codigoProduto, const QString& quantidade,
                                                      const QString& precoUnitario, bool itemDePrevenda,
                                                      bool itemFidelidade, const QString& localEntrega,
                                                      bool* recusado) {
    // Goes in passes: read the components, check them and find their rows, work out every share,
    // and only then add the kit and enter the lines. A refusal in any pass before the last leaves
    // the sale as it was. False is returned when the product has no components.
    if (recusado) *recusado = false;
    struct Componente {
        int codigo = 0;
        double nrQtd = 0;
        Currency valor;  // list value in one kit (retail or wholesale)
        std::optional<TLinhaProduto> linha;  // absent: looked up below
    };
    std::vector<Componente> componentes;
    // The reading may bring each component's row along with it; the query in the other branch
    // never does, so its components are all looked up one by one further down.
    if (const std::vector<TComponenteKit>* lidos = componentesDaConsulta(codigoProduto)) {
        for (const TComponenteKit& k : *lidos)
            componentes.push_back({k.codigo, k.nrQtd, ctx_.venda.precoDeVarejo ? k.vlItemVarejo : k.vlItemAtacado,
                                   k.linha});
    } else {
        bool okCodigo = false;
        const int codigo = codigoProduto.trimmed().toInt(&okCodigo);
        db::Query q(ctx_.conexao);
        q.setSQL(sqlComponentesDoKit());
        q.param(QStringLiteral("CODIGO"), okCodigo ? codigo : 0);
        q.open();
        const QString coluna = ctx_.venda.precoDeVarejo ? QStringLiteral("vlItemVarejo") : QStringLiteral("vlItemAtacado");
        for (; !q.eof(); q.next()) {
            Componente c;
            c.codigo = q.campo(QStringLiteral("cdProdFormula")).asInteger();
            c.nrQtd = q.campo(QStringLiteral("nrQtd")).asFloat();
            c.valor = q.campo(coluna).asCurrency();
            componentes.push_back(c);
        }
    }
    if (componentes.empty()) return false;

    // The kit is checked whole before anything is added: a share needs a
    // sum above 0, each component a quantity above 0, and every component
    // must exist.
    auto recusar = [&](const QString& motivo) {
        avisar(QStringLiteral("O produto composto %1 não pode ser vendido: %2").arg(codigoProduto, motivo),
               QStringLiteral("Atenção"));
        if (recusado) *recusado = true;
        // True although refused: the product was a kit and has been dealt with. With false the
        // caller would go on and enter it as a plain item; the refusal itself travels in
        // *recusado.
        return true;
    };
    Currency soma;
    for (const Componente& c : componentes) soma += c.valor;
    if (soma.eZero()) return recusar(QStringLiteral("a soma dos valores dos componentes é zero."));
    for (Componente& c : componentes) {
        if (c.nrQtd <= 0)
            return recusar(QStringLiteral("a quantidade do componente %1 na composição é zero.").arg(c.codigo));
        if (c.linha) continue;
        // Not found with the composition (or not read with it): the look-up
        // tells the operator, as for a code typed.
        const TLinhaProduto* linha =
            ctx_.tela.selecionarProduto(QString::number(c.codigo), TIPOS_ITEM_TODOS, 3, QStringLiteral("S"));
        if (!linha) return recusar(QStringLiteral("o componente %1 não foi encontrado.").arg(c.codigo));
        // Copied into the component, so that it does not depend on what the next look-up does with
        // the row the screen returned.
        c.linha = *linha;
    }

    const double qtdKit = lerNumero(quantidade, 1);
    // Built here but handed to the sale only after the shares are worked out, so a refusal in
    // between simply discards it.
    auto kit = TProdutoComposto::Novo();
    kit->_codigo = codigoProduto;
    kit->_quantidade = qtdKit;
    kit->_precoTotal = decimal::totalDaLinha(qtdKit, decimal::moedaDoTexto(precoUnitario).value_or(Currency()));

    // Each component carries its share of the kit's price: its list value x
    // the kit's price / the components' sum, over its quantity in the kit,
    // the exact quotient rounded once (four places for the line, the shift's
    // price places for the price field). The price as typed, every digit.
    const Escrito precoKit = lerEscrito(precoUnitario).value_or(Escrito{});
    const int casasCampo = casasDoPreco(ctx_.config.vCasasPreco);
    struct Repartido {
        Currency precoLinha;
        QString textoCampo;
    };
    std::vector<Repartido> repartidos;
    for (const Componente& c : componentes) {
        // V x P x 10^4 / (S x Q x 10^d): V, S and Q in ten-thousandths, P in
        // units of 10^-d.
        const __int128 qtd = Currency::deDouble(c.nrQtd).bruto();
        // A kit at "50" with components worth 20 (two in the kit) and 60 (one): the first gives
        // 200 000 x 50 x 10 000 over 800 000 x 20 000, which is 6,25. The second gives 37,50, and
        // 2 x 6,25 + 37,50 is the 50 again.
        const std::optional<__int128> numerador =
            vezes(vezes(static_cast<__int128>(c.valor.bruto()), precoKit.unidades), Currency::ESCALA);
        const std::optional<__int128> denominador =
            vezes(vezes(static_cast<__int128>(soma.bruto()), qtd), potenciaDeDez(precoKit.casas));
        const std::optional<__int128> linha4 =
            numerador && denominador ? quocienteExato(*numerador, *denominador, 4) : std::nullopt;
        // Taken from the exact quotient and not from linha4, so nothing is rounded twice: 1,23445
        // at three places is 1,234, while going through 1,2345 would give 1,235.
        const std::optional<__int128> campo =
            numerador && denominador ? quocienteExato(*numerador, *denominador, casasCampo) : std::nullopt;
        // The line price must fit the 64-bit count of a Currency. A component quantity so small
        // that it is 0 at four places also ends here, since its zero divisor leaves the quotient
        // empty.
        if (!linha4 || !campo || *linha4 > INT64_MAX || *linha4 < -INT64_MAX)
            return recusar(Currency::mensagemForaDoLimite());
        const Currency precoLinha = Currency::deBruto(static_cast<std::int64_t>(*linha4));
        // With a pre-sale loaded the field shows the same four-place price as the line. Otherwise
        // the text is built from the quotient itself, which may have more places than a Currency
        // holds, with a decimal comma because the formatter reads Brazilian notation.
        repartidos.push_back({precoLinha, ctx_.temPrevendaCarregada()
                                              ? retornarPrecoFormatado(precoLinha)
                                              : retornarPrecoFormatado(decimal::escalado(*campo, casasCampo).replace(u'.', u','))});
    }
    // Reached only when every share was found within range; the list takes over ownership of the
    // kit.
    garantirLista(ctx_.venda.listaDeProdutosCompostos).Add(std::move(kit));

    const TLinhaProduto& linhaKit = ctx_.linhaProduto();
    // The kit's own promotion decides for all of its lines, not that of each component. It has to
    // be settled before the loop, which replaces the current product. The row in hand is used when
    // it is the kit's; otherwise the product is looked up by code.
    const bool comDesconto = QString::number(linhaKit.cdProduto) == codigoProduto.trimmed()
                                 ? !ctx_.tela.linhaEstaEmPromocao(linhaKit)
                                 : !ctx_.tela.produtoEstaEmPromocao(codigoProduto);
    TCfopItem cfops(ctx_);
    // The destructor closes the group of lines on the screen even if entering one of them throws,
    // so the opening call is not left without its end.
    struct LinhasDeUmaLeitura {
        TTelaItem& tela;
        explicit LinhasDeUmaLeitura(TTelaItem& t) : tela(t) { tela.comecarLinhasDeUmaLeitura(); }
        ~LinhasDeUmaLeitura() { tela.terminarLinhasDeUmaLeitura(); }
    } linhas(ctx_.tela);
    for (std::size_t i = 0; i < componentes.size(); ++i) {
        const Componente& c = componentes[i];
        const TLinhaProduto& linha = *c.linha;
        // The rules called for this line read the current product from the context, so it must be
        // the component's row and no longer the kit's.
        ctx_.produto = &linha;
        const QString codigo = QString::number(c.codigo);
        const QString cst = converterCstParaNFCe(linha.cstICMS, ctx_.isNFC());
        // An NFC-e works the CFOP out from the CST. An NF-e takes the document's CFOP when it has
        // four characters and works it out otherwise. If the result still does not have four
        // characters, it is requested for this component.
        QString cfop;
        if (ctx_.isNFC()) {
            cfops.definirCfopItem(cst, cfop);
            ctx_.tela.escreverCampo(CampoTela::edtCaixaLivreC, linha.dsprodutonota);
            ctx_.tela.escreverCampo(CampoTela::edtPrecoC, repartidos[i].textoCampo);
        } else if (ctx_.opcoes.EdtCFOP.trimmed().size() == 4) {
            cfop = ctx_.opcoes.EdtCFOP;
        } else {
            cfops.definirCfopItem(cst, cfop);
        }
        if (cfop.trimmed().size() != 4) cfops.solicitarCfopItem(codigo, linha.dsprodutonota, cst, cfop);

        TDadosItemTela dados;
        dados.codigo = codigo;
        dados.descricao = linha.dsprodutonota;
        dados.unidade = linha.dsUnidade;
        // The quantity in the kit times the number of kits: 2 kits with 3 of the component enter
        // 6.
        dados.quantidade = retornarQuantidadeFormatada(floatParaTexto(qtdKit * c.nrQtd));
        dados.precoUnitario = decimal::textoSemZeros(retornarPrecoComDesconto(ctx_.opcoes, 0, repartidos[i].precoLinha));
        dados.CST = cst;
        dados.NCM = linha.NCM;
        dados.CFOP = cfop;
        dados.itemDePrevenda = itemDePrevenda;
        dados.itemComDesconto = comDesconto;
        dados.localEntrega = localEntrega;
        // Counting before and after tells whether setDadosItem really added a line. Without this,
        // a line that did not get in would have its loyalty flag written on the item before it.
        const int antes = ctx_.venda.listaDeItensNF ? ctx_.venda.listaDeItensNF->Count() : 0;
        ctx_.tela.setDadosItem(dados);
        TLista<TItemNF>* itens = ctx_.venda.listaDeItensNF.get();
        if (itens && itens->Count() > antes) itens->Items(itens->Count() - 1)->_itemFidelidade = itemFidelidade;
    }
    // The rows belong to the local `componentes`, so the context must not keep pointing at one of
    // them after the return.
    ctx_.produto = nullptr;
    return true;
}

// Sets the kits of this code already in the sale, plus those asked for, against the number of kits
// the components' stock can make up. `pagina` says where the quantity comes from: "0" the
// parameter, "1" the typed EdtQtd; any other value passes without a check.
bool TRegrasItem::verificarEstoqueProdutoComposto(const QString& vEstqNegativo, const QString& codigoProduto,
                                                  const QString& descricao, const QString& quantidade,
                                                  const QString& tipoComposicao, const QString& pagina) {
    if (vEstqNegativo == QLatin1String("S") || tipoComposicao != QLatin1String("2")) return true;
    Currency jaVendidos;
    if (ctx_.venda.listaDeProdutosCompostos)
        for (const TProdutoComposto* k : *ctx_.venda.listaDeProdutosCompostos)
            if (k->_codigo == codigoProduto) jaVendidos += Currency::deDouble(k->_quantidade);
    // A lambda, so that the components are read only once a quantity above 0 makes the answer
    // necessary.
    auto possiveis = [&] {
        if (const std::vector<TComponenteKit>* lidos = componentesDaConsulta(codigoProduto)) {
            std::vector<std::pair<double, double>> componentes;
            for (const TComponenteKit& k : *lidos) componentes.emplace_back(k.nrQtd, k.nrQtdReal);
            return Currency::deDouble(TDAOProduto::estoquePossivelDosComponentes(componentes));
        }
        bool ok = false;
        const int codigo = codigoProduto.trimmed().toInt(&ok);
        return Currency::deDouble(TDAOProduto::getEstoquePossivelProdutoComposto(ok ? codigo : 0, 0));
    };
    const QString mensagem = QStringLiteral("A quantidade solicitada do produto composto ") + descricao
                             + QStringLiteral(", é maior que a quantidade disponível em estoque.");
    if (pagina == QLatin1String("0")) {
        // A text that is no number counts as 0 and passes here, since this method judges the stock
        // and not the figure.
        const Currency q = Currency::deDouble(lerNumero(quantidade, 0));
        if (q > Currency() && jaVendidos + q > possiveis()) {
            avisar(mensagem, QStringLiteral("Atenção"));
            return false;
        }
    } else if (pagina == QLatin1String("1")) {
        const Currency q = Currency::deDouble(lerNumero(ctx_.opcoes.EdtQtd, 0));
        // With 2 kits already in the sale, 3 asked for and stock for 4, the 5 is refused; asking
        // for 2 is accepted.
        if (q > Currency() && jaVendidos + q > possiveis()) {
            {
                // The inner block ends the guard as soon as the message closes, before the focus
                // is moved.
                EnterComoTabDesligado gancho(ctx_.tela);
                ui::informacao(mensagem, QStringLiteral("Atenção"));
            }
            ctx_.tela.focarCampo(CampoTela::EdtCodigo, false);
            return false;
        }
    }
    return true;
}

// --- prices -------------------------------------------------------------------------------------

QString TRegrasItem::retornarPrecoPorQuantidade(Currency quantidade) {
    // Starts from the price of the sale's current table and changes to the wholesale price when
    // the quantity reaches the product's own minimum: with nrQtdAtacarejo 12, a quantity of 12
    // gets vlAtacado and 11 does not. A minimum of 0 turns the change off, and a quantity of 0
    // asks for the table price alone.
    const TLinhaProduto& p = ctx_.linhaProduto();
    const Currency preco = ctx_.venda.precoDeVarejo ? p.vlPreco : p.vlAtacado;
    const bool atacarejo = ctx_.config.isAtacarejo && quantidade > Currency() && p.nrQtdAtacarejo > 0
                           && quantidade.paraDouble() >= p.nrQtdAtacarejo;
    QString texto;
    if (ctx_.isNFC()) {
        texto = retornarPrecoFormatado(atacarejo ? p.vlAtacado : preco);
        ctx_.opcoes.edtPrecoC = texto;
        ctx_.tela.escreverCampo(CampoTela::edtPrecoC, texto);
    } else {
        // An NF-e that does not work with the sale price takes the purchase price, whatever the
        // quantity.
        if (ctx_.venda.isPrecoVenda)
            texto = retornarPrecoFormatado(atacarejo ? p.vlAtacado : preco);
        else
            texto = retornarPrecoFormatado(p.precoCompra);
        ctx_.tela.escreverCampo(CampoTela::EdtPreco, texto);
    }
    return texto;
}

// A quantity up to 9 selects retail and anything above, 9,5 included, wholesale. The choice is
// stored for the whole sale and not for the item, so it stays in force until something sets it
// again. The 0 passed on keeps the product's own minimum out of the decision.
void TRegrasItem::ajustarTabelaPrecoPorQuantidade(double quantidade) {
    if (!ctx_.perfil.atacadoPorQuantidadeItem || !ctx_.isNotaDeVenda()) return;
    ctx_.venda.precoDeVarejo = quantidade <= 9;
    retornarPrecoPorQuantidade(Currency());
}

void TRegrasItem::somarQuantidadeVolumes(bool somar, double quantidade) {
    if (!ctx_.perfil.somarVolumesNaNota || ctx_.isNFC() || !ctx_.isNotaDeVenda()) return;
    // The field itself is the running count. It is written back without decimals, so the next call
    // starts from the figure shown and not from an exact sum of the quantities.
    const double atual = numeroDoCampo(ctx_.opcoes.EdtQtdNota);
    ctx_.opcoes.EdtQtdNota = formatarValorComCasas(0, somar ? atual + quantidade : atual - quantidade);
    ctx_.tela.escreverCampo(CampoTela::EdtQtdNota, ctx_.opcoes.EdtQtdNota);
}

// Each quantity loses its fraction before it is added: 2,7 and 1,5 give 3, not 4. A group of 0 or
// less takes the items of every group.
QString TRegrasItem::somarQuantidadeItensGrupo(int grupo) {
    double soma = 0;
    if (ctx_.venda.listaDeItensNF)
        for (const TItemNF* i : *ctx_.venda.listaDeItensNF)
            if (grupo <= 0 || i->_codigoGrupo == grupo) soma += std::trunc(i->_quantidade);
    return floatParaTexto(soma);
}

void TRegrasItem::aplicarTabelaPrecoItens() {
    TDadosVenda& v = ctx_.venda;
    // Cleared before anything else, even when there are no items, because the rows are written
    // again from the recomputed lines at the end.
    ctx_.tela.limparGridVenda();
    if (!v.listaDeItensNF) return;
    for (TItemNF* item : *v.listaDeItensNF) {
        // Without this profile option the lines keep their prices, but they are still recomputed
        // and shown again below.
        if (!ctx_.perfil.precosAoReprecificar) continue;
        // A wholesale price of 0 is taken as table prices not yet loaded, so a product that really
        // has none is queried at each change of table. When the product is not found, both prices
        // stay as they were.
        if (item->_precoAtacado == Currency()) {
            db::Query q(ctx_.conexao);
            q.setSQL(QStringLiteral("Select vlPreco, vlAtacado From produto {NOLOCK} Where cdproduto = :codigo"));
            bool ok = false;
            const int codigo = item->_codigo.trimmed().toInt(&ok);
            q.param(QStringLiteral("codigo"), ok ? codigo : 0);
            q.open();
            if (!q.eof()) {
                item->_precoVarejo = q.campo(QStringLiteral("vlPreco")).asCurrency();
                item->_precoAtacado = q.campo(QStringLiteral("vlAtacado")).asCurrency();
            }
        }
        item->_PrecoReal = v.precoDeVarejo ? item->_precoVarejo : item->_precoAtacado;
    }
    // Every line's prices and taxes at the new table (recomputing after each
    // line, as the rows are filled, gives the same values).
    TImpostosItem(ctx_).recalcularPrecoUnitarioItens();
    for (const TItemNF* item : *v.listaDeItensNF)
        ctx_.tela.preencherGridDosProdutos(item->_codigo, item->_descricao, item->_unidade,
                                           retornarQuantidadeFormatada(floatParaTexto(item->_quantidade)),
                                           retornarPrecoFormatado(item->_precoUnitario), item->_CFOP);
    // Last, when every line has its new price, and with the document's discount percentage carried
    // over.
    ctx_.tela.calcularTotaisNF(v.totaisNF ? v.totaisNF->_pDesconto : 0);
}

// Raises the price so that 18 % off gives the original one back, returns the raised price and
// leaves the discount in the item. 82 becomes 82 x 100 / 82 = 100 with 18 off per unit; for a
// quantity of 2 that is 200 less 36, again 2 x 82. When the agreement does not apply, the price
// comes back untouched.
QString TRegrasItem::aplicarDescontoConvenioICMS(TItemNF& item, const QString& precoUnitario) {
    if (!ctx_.intraestadual()) return precoUnitario;
    // Skips the first digit of the CST: "040" is compared as "40".
    const QString codigo = item._CST_ICMS.mid(1, 2);
    const bool venda = ctx_.isNotaDeVenda();
    // Any one of four grounds is enough. The first depends only on the item's own flag on an NF-e;
    // the other three need a sale and an option of the profile.
    const bool aplica =
        (!ctx_.isNFC() && item._isComprasNET)
        || (venda && ctx_.perfil.convenioIcmsPessoaFisica && (codigo == QLatin1String("20") || codigo == QLatin1String("40"))
            && ctx_.destinatarioPessoaFisica())
        || (venda && ctx_.perfil.convenioIcmsCst40 && codigo == QLatin1String("40")
            && item._nomeGrupo.toUpper() != QLatin1String("EQUIP. AGRICOLA"))
        || (venda && ctx_.perfil.convenioIcmsComprasNet && !ctx_.isNFC() && ctx_.opcoes.chkComprasNet);
    if (!aplica) return precoUnitario;
    // p / 0,82 = p x 100 / 82, exact, rounded once to the price places (the
    // price columns' four with a pre-sale loaded); 18 % of that gross price,
    // exact, at the price places (four at most); the line's discount is that
    // per unit times the quantity. A line the restore re-enters from the
    // mirror comes at the gross price the agreement gave it (the mirror keeps
    // every digit): that price stays and only its discount is taken again,
    // so the line equals the one before the stop and nothing is raised twice.
    const Escrito preco = lerEscrito(precoUnitario).value_or(Escrito{});
    const bool reentrada = ctx_.venda.reentradaDoEspelho;
    const bool prevenda = ctx_.temPrevendaCarregada();
    // A re-entered price is not divided, so it keeps the places it was written with; the division
    // needs the number of places fixed beforehand.
    const int casasBruto = reentrada ? preco.casas : prevenda ? 4 : casasDoPreco(ctx_.config.vCasasPreco);
    // Four at most, because the discount is turned into a Currency right below.
    const int casasDesconto = std::clamp(ctx_.config.vCasasPreco, 0, 4);
    // An Escrito has 24 digits at most, so the multiplications here stay within 128 bits without a
    // test of their own.
    std::optional<__int128> unidadesBruto =
        reentrada ? std::optional<__int128>(preco.unidades)
                  : quocienteExato(preco.unidades * 100, 82 * potenciaDeDez(preco.casas), casasBruto);
    if (unidadesBruto && *unidadesBruto < 0) unidadesBruto = 0;  // a price below 0 is 0
    const std::optional<__int128> unidadesDesconto =
        unidadesBruto ? quocienteExato(*unidadesBruto * 18, 100 * potenciaDeDez(casasBruto), casasDesconto)
                      : std::nullopt;
    const std::optional<Currency> desconto =
        unidadesDesconto ? decimal::moedaDoTexto(decimal::escalado(*unidadesDesconto, casasDesconto)) : std::nullopt;
    if (reentrada) {
        if (!desconto) throw Excecao(Currency::mensagemForaDoLimite());
        item._vDescontoConvenioICMS = decimal::totalDaLinha(item._quantidade, *desconto);
        return precoUnitario;
    }
    // Only the pre-sale path turns the gross price into a Currency. On the other path it stays as
    // text, since the price places may go up to seven.
    const std::optional<Currency> brutoNaColuna =
        prevenda && unidadesBruto ? decimal::moedaDoTexto(decimal::escalado(*unidadesBruto, 4)) : std::nullopt;
    // Thrown before the item is touched, so a price beyond the limit leaves no discount behind.
    if (!desconto || (prevenda && !brutoNaColuna)) throw Excecao(Currency::mensagemForaDoLimite());
    const QString bruto = prevenda ? retornarPrecoFormatado(*brutoNaColuna)
                                   : retornarPrecoFormatado(decimal::escalado(*unidadesBruto, casasBruto).replace(u'.', u','));
    item._vDescontoConvenioICMS = decimal::totalDaLinha(item._quantidade, *desconto);
    return bruto;
}

// --- installation rules the CST decision asks -------------------------------------------------

bool TRegrasItem::entrouNaRegraSTProducaoPropria() {
    // More than a question: when the rule holds, the recipient is changed, and with it the whole
    // document and not just this item. The conditions are therefore all tested before the first
    // write.
    TDestinatario2G* dest = ctx_.venda.dest.get();
    if (ctx_.isNFC() || !dest || !ctx_.intraestadual() || !ctx_.perfil.regraSTProducaoPropria) return false;
    if (!ctx_.destinatarioPessoaFisica()) return false;
    if (!ctx_.isNotaDeVenda() && ctx_.opcoes.tipoLancamento != 1) return false;
    // The pointer is read directly because there may be no current product, as after a kit was
    // entered; the rule then does not hold.
    if (!ctx_.produto || ctx_.produto->Fabricacao != QLatin1String("P")) return false;
    dest->_indIEDest = QStringLiteral("2");
    dest->_indFinal = 0;
    return true;
}

// The part both rules below share. The NCM is compared by its beginning, so any code under 1507 or
// 1201 qualifies, such as 12019000.
bool TRegrasItem::regraOleaginosas(const TItemNF& item) {
    return ctx_.perfil.regrasOleaginosasAlagoas && ctx_.config.vEstado == QLatin1String("AL") && !ctx_.simples()
           && (item._NCM.startsWith(QLatin1String("1507")) || item._NCM.startsWith(QLatin1String("1201")));
}

// The in-state half. The rule below takes the other half through the opposite test, so the two do
// not hold for the same item.
bool TRegrasItem::entrouNaRegraX40DaTilvem(const TItemNF& item) {
    return regraOleaginosas(item) && ctx_.intraestadual();
}

// The out-of-state half, which also needs an NF-e and a recipient already present.
bool TRegrasItem::entrouNaRegraX20DaTilvem(const TItemNF& item) {
    return regraOleaginosas(item) && !ctx_.isNFC() && ctx_.venda.dest && !ctx_.intraestadual();
}

// --- texts ------------------------------------------------------------------------------------

void TRegrasItem::solicitarPrecoItem() {
    // Offers the list price and takes what the operator types. A cancelled box, an empty answer or
    // an exception falls back to the list price, so the sale goes on with a price in the field.
    const Currency vlPreco = ctx_.linhaProduto().vlPreco;
    // A number written "0.00000" on its exact decimal, then as a price text.
    auto comoPreco = [&](const QString& escrito) {
        return retornarPrecoFormatado(
            decimal::arredondarTexto(escrito, 5).value_or(QStringLiteral("0")).replace(u'.', u','));
    };
    QString texto;
    try {
        QString resposta = decimal::arredondarTexto(vlPreco.paraTextoSql(), 2).value_or(QStringLiteral("0,00"));
        bool respondeu = false;
        {
            EnterComoTabDesligado gancho(ctx_.tela);
            respondeu = ui::pedirTexto(QStringLiteral("Preço do produto"),
                                       QStringLiteral("Entre com o valor deste produto para venda!"), resposta);
        }
        if (respondeu && !resposta.isEmpty()) {
            // Signs are dropped and not calculated with, so a typed "-5" is read as 5.
            for (const char* s : {"+", "*", "-", "/", "\\"}) resposta = removerTexto(resposta, QString::fromLatin1(s));
            // Read as a number (0 when it is not one), every digit typed.
            resposta = trocarPontoPorVirgula(resposta);
            bool numero = false;
            // Only the flag matters here and the double is thrown away; the price is taken from
            // the digits, so 1,005 does not become 1,00499.
            textoParaFloat(resposta, &numero);
            // An answer that is no number gives a price of 0, unlike a cancelled box, which keeps
            // the list price.
            const std::optional<QString> escrito = numero ? decimal::semMarcasBrasileiras(resposta) : std::nullopt;
            texto = comoPreco(escrito.value_or(QStringLiteral("0")));
        } else {
            texto = comoPreco(vlPreco.paraTextoSql());
        }
    } catch (...) {
        texto = comoPreco(vlPreco.paraTextoSql());
    }
    ctx_.opcoes.edtPrecoC = texto;
    ctx_.tela.escreverCampo(CampoTela::edtPrecoC, texto);
}

QString TRegrasItem::retornarPrecoFormatado(const QString& preco) {
    QString t = preco.trimmed();
    const double valor = lerNumero(t, 0);
    // Only empty and negative texts are replaced here. One that is no number reads as 0, passes
    // this test and is settled by the last line of the method.
    if (t.isEmpty() || valor < 0) t = QStringLiteral("0");
    // With a pre-sale loaded the price keeps the digits it came with: 1,2345 stays so even when
    // the shift works with two places.
    if (ctx_.temPrevendaCarregada()) return t;
    // Rounded on the digits written (1,005 at two places is 1,01), never on
    // the double nearest to them (1,00499…).
    const int casas = casasDoPreco(ctx_.config.vCasasPreco);
    if (const std::optional<QString> escrito = decimal::semMarcasBrasileiras(t))
        if (const std::optional<QString> r = decimal::arredondarTexto(*escrito, casas)) return *r;
    // For a text that cannot be read as a written number: a zero with the places of the shift.
    return decimal::arredondarTexto(u"0", casas).value_or(QStringLiteral("0"));
}

// Follows the same rules as the text version, but starts from the exact amount: a negative price
// becomes 0, and a loaded pre-sale keeps up to four decimals without trailing zeros.
QString TRegrasItem::retornarPrecoFormatado(Currency preco) {
    if (preco < Currency()) preco = Currency();
    if (ctx_.temPrevendaCarregada()) return decimal::textoSemZeros(preco);
    return decimal::arredondarTexto(preco.paraTextoSql(), casasDoPreco(ctx_.config.vCasasPreco))
        .value_or(QStringLiteral("0"));
}

QString TRegrasItem::retornarQuantidadeFormatada(const QString& quantidade) {
    // An empty or negative quantity becomes 0, as prices do, but a loaded pre-sale makes no
    // difference here: the shift's places apply in every case.
    QString t = quantidade.trimmed();
    if (t.isEmpty() || lerNumero(t, 0) < 0) t = QStringLiteral("0");
    // Rounded on the digits written (1,2345 at three places is 1,235), never
    // on the double nearest to them (1,23449…), as the quantity box rounds it.
    if (const std::optional<QString> escrito = decimal::semMarcasBrasileiras(t))
        if (const std::optional<QString> r = decimal::arredondarTexto(*escrito, casasDaQuantidade(ctx_.config.vCasasQtd)))
            return *r;
    // Reached when the digits could not be taken as written; the value then goes through the
    // double, with the same number of places.
    return formatarFloat(lerNumero(t, 0), mascaraQuantidade(ctx_.config.vCasasQtd));
}
