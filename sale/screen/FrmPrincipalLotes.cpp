// The sale screen's quantity dialog, batches and unit-price calculator.

#include "core/DataModulo.h"
#include "core/PerfilInstalacao.h"
#include "core/TeclaEnter.h"
#include "devices/InterfaceBalanca.h"
#include "sale/dialogs/FrmCalculaPrecoPetrobas.h"
#include "sale/screen/FrmPrincipal.h"
#include "sale/screen/FrmPrincipalInterno.h"
#include "sale/dialogs/FrmQuantidade.h"
#include "sale/dialogs/FrmSelecionarLote.h"
#include "sale/items/LoteValidade.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

#include <memory>

namespace {

// Lets the sale screen ask for a quantity, check, add or choose lots for an item, and work out a
// unit price. The lot methods find the item by its number in the sale's list and pass it on to the
// lotes functions or the lot form; the context built here gives them the kind of document and the
// lot settings. Each dialog is modal and belongs to the method that opens it, so it is gone when
// that method returns.
TContextoLote contextoLote(const TPrincipal& principal) {
    TContextoLote contexto;
    contexto.isNFC = principal.isNFC;
    contexto.natureza = naturezaOperacaoAtual();
    contexto.validarLotesEmToda = principal.perfil.validarLotesEmToda;
    return contexto;
}

} // namespace

void TPrincipal::abrirTelaQuantidade() {
    if (recusarComLancamentoEmDuvida()) return;
    // Enter stops acting as Tab while the dialog is up; a return added between here and
    // ProcessaMsg would leave it off.
    NaoProcessaMsg();
    InterfaceBalanca& escala = balanca();
    {
        // Freed when the modal show returns, also after a failure.
        std::unique_ptr<TFrmQuantidade> dialogo;
        try {
            dialogo = std::make_unique<TFrmQuantidade>(this);
            // FrmQuantidade only borrows the dialog; it is set back to null before the block ends
            // and frees it, so it never points at a dead dialog.
            FrmQuantidade = dialogo.get();
            escala.abrirPorta();
            dialogo->exec();
        } catch (const std::exception&) {
            principal_interno::avisarFalhaNaTela(QStringLiteral("A tela de quantidade não pôde ser aberta."));
            escala.fecharPorta();
        }
        FrmQuantidade = nullptr;
    }
    // Runs after a normal close and after a caught failure alike, so neither path leaves the
    // scale's port open.
    escala.fecharPorta();
    if (pgcNFC->currentIndex() == 0) {
        edtCodigoC->clear();
        edtCodigoC->repaint();
        edtCodigoC->selectAll();
    }
    ProcessaMsg();
}

bool TPrincipal::existeLoteParaEsteProduto(const QString& codigoProduto, int indiceDoItemNaGrid) {
    // Without lot control no line has lots: the sale's list is not searched.
    if (!chkLoteValidade->isChecked()) return false;
    const TItemNF* item = TItemNF::ultimoComNumero(indiceDoItemNaGrid, listaDeItensNF.get());
    return lotes::existeLoteParaEsteProduto(DModulo->Conexao, contextoLote(*this), chkLoteValidade->isChecked(),
                                            item, codigoProduto);
}

bool TPrincipal::adicionarLoteInformado(int indiceDoItemNaGrid, const QString& nrLote) {
    TItemNF* item = TItemNF::ultimoComNumero(indiceDoItemNaGrid, listaDeItensNF.get());
    return lotes::adicionarLoteInformado(DModulo->Conexao, item, nrLote);
}

void TPrincipal::subirTelaLoteValidade(const QString& codigoProduto, const QString& descricao,
                                       const QString& unidade, const QString& quantidade,
                                       const QString& precoUnitario, const QString& indiceDoItemNaGrid) {
    if (pgcNFC->currentIndex() != 0) return;
    const TContextoLote contexto = contextoLote(*this);
    // The number arrives as grid text: " 3 " finds item 3, while text that is no number becomes 0.
    TItemNF* item = TItemNF::ultimoComNumero(indiceDoItemNaGrid.trimmed().toInt(), listaDeItensNF.get());
    auto formulario = std::make_unique<TFrmSelecionarLote>(item, contexto, this);
    formulario->preencherItem(indiceDoItemNaGrid, codigoProduto, descricao, unidade, quantidade, precoUnitario);
    formulario->montarGridLotes(DModulo->Conexao, codigoProduto, contexto);
    formulario->exec();
}

void TPrincipal::abrirCalculoPrecoUnitario() {
    auto calculadora = std::make_unique<TFrmCalculaPrecoPetrobas>(this);
    calculadora->exec();
    // Either button leaves the price field focused and selected; the focus
    // coming back to this window must not undo it.
    EdtPreco->setFocus();
    EdtPreco->selectAll();
}
