// The NF-e tab's item editor and its note dialogs: the item editor of a
// double-clicked row, the import form behind "Importação", the new-vehicle
// form, the hospital data and the additional data of F2, and their release
// when the screen resets.

#include "sale/screen/FrmPrincipal.h"

#include "core/Funcoes.h"
#include "core/TeclaEnter.h"
#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"
#include "sale/dialogs/FrmDadosClienteBaixa.h"
#include "sale/nfe/FrmDeclaracaoImportacao.h"
#include "sale/nfe/FrmDestinatario.h"
#include "sale/dialogs/FrmEditarItem.h"
#include "sale/dialogs/FrmInfoCarro.h"
#include "sale/dialogs/FrmObs.h"
#include "sale/screen/FrmPrincipalInterno.h"
#include "fiscal/item/RegrasItem.h"
#include "platform/money/TextoDecimal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using principal_interno::celula;
using principal_interno::escreverCelula;
using principal_interno::habilitarCampo;
using principal_interno::pintarCampo;

namespace {

// Enter as Tab off around a box, back as it was.
void avisarOperador(const QString& texto, const QString& titulo) {
    const bool ligado = processaMsgAtivo();
    NaoProcessaMsg();
    ui::mostrar({texto, titulo, ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok});
    if (ligado) ProcessaMsg();
}

}  // namespace

void TPrincipal::montarEventosDadosNFe() {
    if (eventosDadosNFe_) return;
    eventosDadosNFe_ = new QObject(this);
    connect(sgProdutosC, &QTableWidget::cellDoubleClicked, eventosDadosNFe_,
            [this](int, int) { subirTelaEditarItem(sgProdutosC); });
    connect(sgProdutosE, &QTableWidget::cellDoubleClicked, eventosDadosNFe_,
            [this](int, int) { subirTelaEditarItem(sgProdutosE); });
    connect(chkImportacao, &QCheckBox::toggled, eventosDadosNFe_, [this](bool) { chkImportacaoClick(); });
    connect(btnExibirII, &QPushButton::clicked, eventosDadosNFe_, [this] { btnExibirIIClick(); });
    connect(BtBTnCarro, &QPushButton::clicked, eventosDadosNFe_, [this] { BtBTnCarroClick(); });
}

// --- item editor ----------------------------------------------------------------------------

void TPrincipal::preencherFormEditarItemComItemSelecionado(QTableWidget* grid) {
    if (!frmEditarItem) return;
    bool ok = false;
    const int numero = celula(grid, grid->currentRow(), 0).trimmed().toInt(&ok);
    if (!ok) return;
    if (const TItemNF* item = TItemNF::retonrarItemNF(numero, listaDeItensNF.get())) frmEditarItem->preencher(*item);
}

void TPrincipal::subirTelaEditarItem(QTableWidget* grid) {
    // 1.
    if (listaDeItensEstaVazia()) return;
    const int linha = grid->currentRow();
    if (linha <= 0) return;
    if (celula(grid, linha, 0).trimmed().isEmpty()) return;
    if (celula(grid, linha, 7) == QLatin1String("Cancelado")) return;
    bool ok = false;
    const int numero = celula(grid, linha, 0).trimmed().toInt(&ok);
    if (!ok || !TItemNF::retonrarItemNF(numero, listaDeItensNF.get())) return;

    // 2.
    QPointer<TfrmEditarItem> editor = frmEditarItem ? frmEditarItem : new TfrmEditarItem(this);
    frmEditarItem = editor;
    preencherFormEditarItemComItemSelecionado(grid);
    editor->atualizarBotoesDeNavegacao(grid);
    editor->pgcImpostos->setCurrentIndex(0);

    // 3. Save permission.
    bool salvar = false;
    if (grid == sgProdutosE) {
        const int natureza = contextoItem().opcoes.natureza;
        salvar = natureza == 2 || chkImportacao->isChecked() || perfil.editarItemNFe;
        if (salvar && perfil.editarItemNFe) {
            CkbEditar->setEnabled(true);
            CkbEditar->setChecked(true);
        }
    }
    editor->BitMdSalvar->setEnabled(salvar);

    // 4.
    editor->exec();
    if (editor) delete editor.data();
    frmEditarItem = nullptr;
    // Closing: the keys back to the code field of the tab on screen.
    QLineEdit* codigo = pgcNFC->currentWidget() == tsNFC ? edtCodigoC : EdtCodigo;
    if (codigo->isEnabled()) codigo->setFocus();
}

void TPrincipal::aposSalvarItemEditado(int numeroItem) {
    const TItemNF* item = TItemNF::retonrarItemNF(numeroItem, listaDeItensNF.get());
    if (!item) return;
    // The totals from the items as they are now; the item's own taxes stay
    // as the operator typed them.
    calcularTotaisNF(numeroDoCampo(EdtDesconto->text()));
    QTableWidget* grid = pgcNFC->currentWidget() == tsNFE ? sgProdutosE : sgProdutosC;
    if (numeroItem <= 0 || numeroItem >= grid->rowCount()) return;
    escreverCelula(grid, numeroItem, 5, TRegrasItem(contextoItem()).retornarPrecoFormatado(item->_precoUnitario));
    escreverCelula(grid, numeroItem, 6, decimal::formatarMoeda(item->_precoTotal));
    escreverCelula(grid, numeroItem, 8, item->_CFOP);
    if (!celula(grid, numeroItem, 9).isEmpty() || !item->_CST_ICMS.isEmpty())
        escreverCelula(grid, numeroItem, 9, item->_CST_ICMS);
}

// --- import and vehicle ---------------------------------------------------------------------

void TPrincipal::chkImportacaoClick() {
    const bool importacao = chkImportacao->isChecked();
    if (importacao) {
        // 1.
        pnlCamposImposto->setEnabled(true);
        pintarCampo(cbxCST, true);
        habilitarCampo(edtImpostoImp, true);
        habilitarCampo(EdtIpi, true);
        // Saved once: a second ticking would save the 7 decimals themselves.
        if (!casasPrecoDaImportacaoSalvas_) {
            vCasasPreco_old = vCasasPreco;
            casasPrecoDaImportacaoSalvas_ = true;
        }
        vCasasPreco = 7;
        if (!frmDeclaracaoImportacao) frmDeclaracaoImportacao = new TfrmDeclaracaoImportacao(this);
        frmDeclaracaoImportacao->exec();
    } else {
        // 2. The IPI field and the panel it sits in belong to "Habilitar
        // IPI" as well: while that box is ticked they stay open.
        const bool ipi = ckbHabilitarCampoIPI->isChecked();
        pnlCamposImposto->setEnabled(ipi);
        pintarCampo(cbxCST, false);
        habilitarCampo(edtImpostoImp, false);
        habilitarCampo(EdtIpi, ipi);
        edtVlII->setText(QStringLiteral("0,00"));
        // Only what a ticking saved comes back (never a value no ticking
        // saved, such as the 0 of a screen whose settings were not read).
        if (casasPrecoDaImportacaoSalvas_) {
            vCasasPreco = vCasasPreco_old;
            casasPrecoDaImportacaoSalvas_ = false;
        }
        // The next ticking starts an empty form; this one goes now.
        delete frmDeclaracaoImportacao;
        frmDeclaracaoImportacao = nullptr;
    }
    // 3.
    ckbAgregarIpiIcms->setChecked(importacao);
    if (pgcNFC->currentWidget() == tsNFE && EdtCodigo->isEnabled()) EdtCodigo->setFocus();
}

void TPrincipal::btnExibirIIClick() {
    if (!chkImportacao->isChecked()) return;
    if (!frmDeclaracaoImportacao) frmDeclaracaoImportacao = new TfrmDeclaracaoImportacao(this);
    frmDeclaracaoImportacao->exec();
}

void TPrincipal::BtBTnCarroClick() {
    if (!FormInfoCarro) FormInfoCarro = new TFormInfoCarro(this);
    FormInfoCarro->exec();
    ProcessaMsg();
}

// --- F2: hospital and additional data -------------------------------------------------------

void TPrincipal::abrirDadosHospitalares() {
    if (pgcNFC->currentWidget() != tsNFE) return;
    if (QString(tipoAtividade).trimmed().toUpper() != QLatin1String("H")) return;
    TContextoItem& ctx = contextoItem();
    const int tipo = ctx.opcoes.tipoLancamento;
    const bool abre = tipo == 0 || tipo == 1 || tipo == 3 || tipo == 4 || (tipo == 2 && ctx.opcoes.natureza == 0);
    if (!abre) return;
    QPointer<TFrmDadosCliente_Baixa> f;
    try {
        f = new TFrmDadosCliente_Baixa(this);
        if (!perfil.hospitalarEscolherPessoas)
            for (QComboBox* c : {f->CbxPaciente, f->CbxMedico, f->CbxConvenio}) c->setEnabled(false);
        f->exec();
    } catch (const std::exception& e) {
        avisarOperador(QStringLiteral("Não foi possível abrir as informações complementares da nota.\rMotivo: ") +
                           mensagemDe(e),
                       QStringLiteral("Erro"));
    }
    delete f.data();
    ProcessaMsg();
}

bool TPrincipal::abrirDadosAdicionais() {
    try {
        if (!FrmObs) FrmObs = new TFrmObs(this);
        FrmObs->confirmouObservacao = false;
        FrmObs->inicializarTela();
        FrmObs->exec();
        ProcessaMsg();
        return FrmObs && FrmObs->confirmouObservacao;
    } catch (const std::exception& e) {
        delete FrmObs;
        FrmObs = nullptr;
        ProcessaMsg();
        avisarOperador(QStringLiteral("Não foi possível montar os dados adicionais da NF-e; a nota não foi "
                                      "confirmada.\rMotivo: ") +
                           mensagemDe(e),
                       QStringLiteral("Erro"));
        return false;
    }
}

void TPrincipal::liberarFormulariosDadosNFe() {
    if (frmEditarItem) {
        if (frmEditarItem->isVisible())
            frmEditarItem->reject();
        else
            delete frmEditarItem;
        frmEditarItem = nullptr;
    }
    delete frmDeclaracaoImportacao;
    frmDeclaracaoImportacao = nullptr;
    delete FormInfoCarro;
    FormInfoCarro = nullptr;
    delete FrmObs;
    FrmObs = nullptr;
}
