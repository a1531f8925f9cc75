/*
 * Decides whether a discount may be given, and under whose code it is logged. The percentage is
 * first placed within or above the limit; that one result then picks the permission code, the
 * caption and the event text, so the three agree.
 */
#include "payment/RegraDesconto.h"

#include "core/Funcoes.h"
#include "core/Permissoes.h"

namespace {

QString faixa(bool dentroDoLimite) { return dentroDoLimite ? QStringLiteral("DENTRO") : QStringLiteral("ACIMA"); }

}  // namespace

QString textoEventoDesconto(bool autorizado, double percentual, bool dentroDoLimite) {
    const QString inicio = autorizado ? QStringLiteral("Autorizou desconto de ") : QStringLiteral("Deu um desconto de ");
    return inicio + formatarValorComCasas(4, percentual) + QStringLiteral(" %, (") + faixa(dentroDoLimite) +
           QStringLiteral(" do limite)");
}

QString tituloLiberacaoDesconto(const QString& inicio, const QString& texto, bool dentroDoLimite) {
    return inicio + texto + QStringLiteral(" %, está ") + faixa(dentroDoLimite) + QStringLiteral(" do limite permitido.");
}

bool verificarPermissaoDesconto(IContextoDesconto& ctx, double p, const QString& texto, TDialogoDesconto dialogo) {
    if (p <= 0) return true;
    // A percentage equal to the limit is still within it: with a limit of 10, p = 10 asks for the
    // inside code and p = 10.01 for the other.
    const bool dentro = p <= ctx.limiteDesconto();
    const QString codigo = dentro ? permissao::DESCONTO_DENTRO_DO_LIMITE : permissao::DESCONTO_ACIMA_DO_LIMITE;
    if (ctx.possuiPermissao(codigo)) {
        ctx.registrarEvento(textoEventoDesconto(false, p, dentro), ctx.codigoOperador());
        return true;
    }
    const QString inicio = dentro && dialogo == TDialogoDesconto::EmValor ? QStringLiteral("Autorizou desconto de ")
                                                                          : QStringLiteral("O desconto de ");
    int supervisor = 0;
    // The call fills in supervisor, so it has to come before the event logged under that code.
    if (!ctx.liberarPorSupervisor(codigo, tituloLiberacaoDesconto(inicio, texto, dentro), supervisor)) return false;
    ctx.registrarEvento(textoEventoDesconto(true, p, dentro), supervisor);
    return true;
}
