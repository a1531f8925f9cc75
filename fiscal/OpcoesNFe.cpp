/*
 * Works out the starting state of the NF-e tab's controls as an ordered list of steps, without
 * touching any widget, and holds two CFOP rules. passosOpcoesPadraoNFe writes the steps;
 * estadoDosPassos reduces them to one final state per control. The order is part of the result,
 * since a later step on the same property replaces an earlier one.
 */
#include "fiscal/OpcoesNFe.h"

#include "core/PerfilInstalacao.h"

QList<TPassoOpcaoNFe> passosOpcoesPadraoNFe(const TEntradaOpcoesNFe& e) {
    using C = ControleNFe;
    QList<TPassoOpcaoNFe> passos;
    auto habilitar = [&](C c, bool v) { passos.append({c, PropriedadeNFe::Habilitado, v}); };
    auto marcar = [&](C c, bool v) { passos.append({c, PropriedadeNFe::Marcado, v}); };
    auto mostrar = [&](C c) { passos.append({c, PropriedadeNFe::Visivel, true}); };
    const bool hospitalar = e.tipoAtividade.trimmed().compare(QLatin1String("H"), Qt::CaseInsensitive) == 0;
    const bool distribuidor = e.tipoAtividade.trimmed().compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;

    // 1. The price is typed on the NF-e tab when the shift allows it.
    habilitar(C::EdtPreco, e.abaNFeAtiva && e.liberarPrecoVenda);
    // 2. Hospital supplies show the ANVISA code and the recipient's code
    // (never hidden again here).
    if (hospitalar)
        for (C c : {C::LblAnvisa, C::EdtANVISA, C::lblCodigoNoDestinatario, C::EdtCodigoNoDestinatario}) mostrar(c);
    // 3.
    if (e.usarLoteValidade) {
        // Without the option no step is written, so the control is left as it was.
        habilitar(C::chkLoteValidade, true);
        marcar(C::chkLoteValidade, true);
    }
    // 4.
    if (distribuidor || e.comissaoPorItem) {
        mostrar(C::EdtComissao);
        mostrar(C::lblComissaoPorItem);
    }
    // 5. - 9.
    habilitar(C::ckIsencaoICMS, e.perfil.isencaoIcms);
    habilitar(C::CkbEspecificacao, true);
    habilitar(C::chkComprasNet, !e.perfil.semComprasNet);
    marcar(C::chkMaterial, false);
    habilitar(C::chkMaterial, hospitalar && !e.perfil.semDataUsoMaterial);
    habilitar(C::CkbDtSaida, true);
    habilitar(C::chkImportacao, true);
    habilitar(C::CkbDuplicata, true);
    // 10.
    if (e.perfil.notaSemFinanceiroPrecoLivre) {
        // Overrides the earlier steps: EdtPreco ends enabled even when step 1 disabled it. In the
        // other branch the result of step 1 stands.
        marcar(C::CkbDuplicata, false);
        habilitar(C::EdtPreco, true);
        habilitar(C::Concatenartextoservio1, true);
    } else {
        marcar(C::CkbDuplicata, true);
    }
    // 11.
    habilitar(C::CkbFatura, true);
    habilitar(C::CkbEditar, false);
    habilitar(C::ckbHabilitarCampoIPI, true);
    marcar(C::ckbHabilitarCampoIPI, e.perfil.ipiHabilitado);
    // 12.
    if (e.clienteConserssionaria.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0)
        mostrar(C::BtBTnCarro);
    // 13.
    habilitar(C::chkAgregarSeguroBcICMS, true);
    marcar(C::chkAgregarSeguroBcICMS, false);
    marcar(C::chkIssRetido, false);
    marcar(C::chkCalcularST, false);
    habilitar(C::chkCalcularST, false);
    habilitar(C::chkBaixaEstoque, true);
    marcar(C::chkBaixaEstoque, true);
    // These end unticked whatever the profile says; whether they are enabled was decided above and
    // is not changed here.
    for (C c : {C::CkbEditar, C::CkbEspecificacao, C::chkMaterial, C::chkImportacao, C::ckbAgregarIpiIcms,
                C::chkAgregarFreteAoIPI, C::ckIsencaoICMS, C::chkComprasNet, C::CkbGNRE})
        marcar(c, false);
    return passos;
}

QMap<ControleNFe, TEstadoControleNFe> estadoDosPassos(const QList<TPassoOpcaoNFe>& passos) {
    QMap<ControleNFe, TEstadoControleNFe> estado;
    for (const TPassoOpcaoNFe& p : passos) {
        // The first step on a control creates its entry, and a control without steps has none. A
        // property that no step names keeps its initial value.
        TEstadoControleNFe& e = estado[p.controle];
        switch (p.propriedade) {
        case PropriedadeNFe::Habilitado: e.habilitado = p.valor; break;
        case PropriedadeNFe::Marcado: e.marcado = p.valor; break;
        case PropriedadeNFe::Visivel: e.visivel = p.valor; break;
        }
    }
    return estado;
}

QString cfopDevolucaoClientePadrao(const QString& cstIcms, bool mesmaUF) {
    // The first character is skipped: "060" gives "60" and "0500" gives "500", so both take 1411
    // within the state and 2411 outside it. "000" takes 1202 or 2202.
    const bool st = cstIcms.mid(1, 2) == QLatin1String("60") || cstIcms.mid(1, 3) == QLatin1String("500");
    if (st) return mesmaUF ? QStringLiteral("1411") : QStringLiteral("2411");
    return mesmaUF ? QStringLiteral("1202") : QStringLiteral("2202");
}

bool cfopPermitidoNaNFCe(const QString& cfop) {
    static const QStringList permitidos{QStringLiteral("5101"), QStringLiteral("5102"), QStringLiteral("5103"),
                                        QStringLiteral("5104"), QStringLiteral("5115"), QStringLiteral("5405"),
                                        QStringLiteral("5656"), QStringLiteral("5667"), QStringLiteral("5933")};
    // The match is exact: "5102" is accepted, "5.102" or a code with spaces is not.
    return permitidos.contains(cfop);
}
