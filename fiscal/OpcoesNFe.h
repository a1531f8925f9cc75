#pragma once
// The NF-e tab's document options without a window: the installation
// switches they follow, the defaults the tab returns to (as an ordered list
// of steps, so that a box set by code runs its click handler in the same
// order as on the screen), and the small CFOP rules of the item line and of
// the change of every item's CFOP.

#include "core/PerfilInstalacao.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The installation switches the defaults follow are PerfilInstalacao::opcoesNFe.

// --- the defaults -------------------------------------------------------------------

// The controls the defaults touch.
enum class ControleNFe {
    EdtPreco,
    LblAnvisa,
    EdtANVISA,
    lblCodigoNoDestinatario,
    EdtCodigoNoDestinatario,
    chkLoteValidade,
    EdtComissao,
    lblComissaoPorItem,
    ckIsencaoICMS,
    CkbEspecificacao,
    chkComprasNet,
    chkMaterial,
    CkbDtSaida,
    chkImportacao,
    CkbDuplicata,
    Concatenartextoservio1,
    CkbFatura,
    CkbEditar,
    ckbHabilitarCampoIPI,
    BtBTnCarro,
    chkAgregarSeguroBcICMS,
    chkIssRetido,
    chkCalcularST,
    chkBaixaEstoque,
    ckbAgregarIpiIcms,
    chkAgregarFreteAoIPI,
    CkbGNRE,
};

enum class PropriedadeNFe { Habilitado, Marcado, Visivel };

struct TPassoOpcaoNFe {
    ControleNFe controle;
    PropriedadeNFe propriedade;
    bool valor;
};

// What the defaults read of the shift.
struct TEntradaOpcoesNFe {
    PerfilOpcoesNFe perfil;
    bool comissaoPorItem = false;       // PerfilInstalacao::comissaoPorItem
    QString tipoAtividade;              // "H" hospital supplies, "D" distributor
    bool abaNFeAtiva = false;
    bool liberarPrecoVenda = false;
    bool usarLoteValidade = false;
    QString clienteConserssionaria;     // "S": the company sells new vehicles
};

// The steps of the defaults, in the order the screen applies them (the
// collapse of the options panel comes after them and is the screen's).
QList<TPassoOpcaoNFe> passosOpcoesPadraoNFe(const TEntradaOpcoesNFe& entrada);

// What the steps leave on each control (a property no step touched stays
// empty).
struct TEstadoControleNFe {
    std::optional<bool> habilitado;
    std::optional<bool> marcado;
    std::optional<bool> visivel;
};
QMap<ControleNFe, TEstadoControleNFe> estadoDosPassos(const QList<TPassoOpcaoNFe>& passos);

// --- CFOP --------------------------------------------------------------------------

// The CFOP proposed for an item a customer returns: goods under tax
// substitution (characters 2 and 3 of the ICMS code "60", or 2 to 4 "500")
// take 1411 inside the state and 2411 outside; any other code 1202 / 2202.
QString cfopDevolucaoClientePadrao(const QString& cstIcms, bool mesmaUF);

// The CFOPs an NFC-e may carry.
bool cfopPermitidoNaNFCe(const QString& cfop);

