/*
 * Picks the CFOP of a document item from the product's row, the document options, the item's CST
 * and whether the operation stays within the state, all read through the shared ctx_. The
 * automatic choice is a chain of early returns, so the first case that applies decides, and a
 * customer's return goes to its own method. The result comes back in the cfop reference, which
 * some cases leave as the caller passed it. Asking the operator is a separate path: a code
 * remembered for the CST is tried first, and the form opens only without one.
 */
#include "fiscal/item/CfopItem.h"

#include "fiscal/item/CstItem.h"
#include "fiscal/item/FrmCFOP.h"
#include "fiscal/item/RegrasItem.h"

// Only an exact "T" counts; an empty or other value falls into the own-production branches.
bool TCfopItem::mercadoriaDeTerceiros() const { return ctx_.linhaProduto().Fabricacao == QLatin1String("T"); }

void TCfopItem::definirCfopItem(const QString& cst, QString& cfop) {
    const TLinhaProduto& p = ctx_.linhaProduto();
    const TOpcoesDocumento& o = ctx_.opcoes;
    const bool intra = ctx_.intraestadual();

    // 1. the sale tab never gives an interstate CFOP
    if (o.isNFC) {
        if (!p.dsCFOPD.isEmpty()) {
            cfop = p.dsCFOPD;
            if (ctx_.simples()
                && (cfop == QLatin1String("5401") || cfop == QLatin1String("5402") || cfop == QLatin1String("5403")))
                cfop = QStringLiteral("5405");
        } else if (mercadoriaDeTerceiros()) {
            cfop = isCstSTCobradoAnteriormente(cst) ? QStringLiteral("5405") : QStringLiteral("5102");
        } else {
            cfop = QStringLiteral("5101");
        }
        return;
    }
    const int tipo = o.tipoLancamento;
    // 2. service notes
    if (tipo == 3 || tipo == 5 || tipo == 6) {
        // Copied even when empty: these types have no fallback code.
        cfop = intra ? p.dsCFOPD : p.dsCFOPF;
        return;
    }
    // 3. note of a fiscal coupon
    if (tipo == 0) {
        cfop = intra ? QStringLiteral("5929") : QStringLiteral("6929");
        return;
    }
    // 4. and 5. launch by nature
    if (tipo == 2 && o.natureza == 1) {
        // Judged by the CST of the product's row, not by the cst argument.
        definirCfopDevolucaoCliente(p.cstICMS, cfop);
        return;
    }
    // Past this line type 2 means nature 0; other natures keep the caller's cfop.
    if (tipo == 2 && o.natureza != 0) return;
    if (tipo != 1 && tipo != 4 && tipo != 2) return;

    const bool stAnterior = isCstSTCobradoAnteriormente(cst);
    const bool stEmitente = isCstSubstitutoTributario(cst, o.isNFC, o.chkCalcularST);
    if (intra) {
        // 6.
        if (TRegrasItem(ctx_).entrouNaRegraSTProducaoPropria())
            cfop = QStringLiteral("5401");
        else if (!p.dsCFOPD.isEmpty())
            cfop = p.dsCFOPD;
        else if (mercadoriaDeTerceiros())
            cfop = stAnterior                     ? QStringLiteral("5405")
                   : stEmitente                   ? QStringLiteral("5403")
                   : ctx_.venda.alterarCfopQuandise ? QStringLiteral("5106")
                                                    : QStringLiteral("5102");
        else
            cfop = stEmitente ? QStringLiteral("5401") : QStringLiteral("5101");
        return;
    }
    // 7.
    const TDestinatario2G* dest = ctx_.venda.dest.get();
    // Tested before both ST flags: third-party goods with ST already collected and no dsCFOPF get
    // 6108 here, not 6404. Without a recipient it is false.
    const bool consumidorFinalNaoContribuinte =
        dest && dest->_indFinal == 1 && dest->_idDest == 2 && dest->_indIEDest == QLatin1String("9");
    if (!p.dsCFOPF.isEmpty())
        cfop = p.dsCFOPF;
    else if (mercadoriaDeTerceiros())
        cfop = consumidorFinalNaoContribuinte     ? QStringLiteral("6108")
               : stAnterior                       ? QStringLiteral("6404")
               : stEmitente                       ? QStringLiteral("6403")
               : ctx_.venda.alterarCfopQuandise   ? QStringLiteral("6106")
                                                  : QStringLiteral("6102");
    else
        cfop = consumidorFinalNaoContribuinte ? QStringLiteral("6107")
               : stEmitente                   ? QStringLiteral("6401")
                                              : QStringLiteral("6101");
}

void TCfopItem::definirCfopDevolucaoCliente(const QString& cst, QString& cfop) {
    const bool intra = ctx_.intraestadual();
    if (isCstSTCobradoAnteriormente(cst))
        cfop = intra ? QStringLiteral("1411") : QStringLiteral("2411");
    else
        cfop = intra ? QStringLiteral("1202") : QStringLiteral("2202");
}

void TCfopItem::solicitarCfopItem(const QString& codigo, const QString& descricao, const QString& cst, QString& cfop) {
    TDadosVenda& v = ctx_.venda;
    // A missing list, an empty one and a CST with no remembered code all lead to the form.
    if (v.listaDeCFOP && !v.listaDeCFOP->isEmpty()) {
        const QString lembrado = TCFOPItem::retornarCFOP(cst, v.listaDeCFOP.get());
        if (!lembrado.isEmpty()) {
            cfop = lembrado;
            return;
        }
    }
    // Built once and kept in the sale, so later items reuse it.
    if (!v.formCFOP) v.formCFOP = std::make_unique<TFormCFOP>();
    TFormCFOP& form = *v.formCFOP;
    QString lido;
    try {
        form.preparar(ctx_, codigo, descricao, cst);
        form.exec();
        lido = form.cfopDigitado();
    } catch (...) {
        // Dropped after a failure, so the next request builds a new form; lido is still empty
        // here, and so cfop is cleared.
        v.formCFOP.reset();
        cfop = lido;
        return;
    }
    cfop = lido;
}
