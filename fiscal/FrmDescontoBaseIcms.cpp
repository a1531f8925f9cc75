/*
 * Lists the CST x20 goods of the current document and recomputes an item's ICMS whenever its tick
 * changes. The entry function checks the issuer's regime, the items and the discount before it
 * builds the dialog; the constructor fills the list, and the dialog is run only if a line was
 * added. A tick leads from the text of the line back to the item in ctx_, then to the document
 * totals, then to two fields of the sale screen. The changes are made at once in the shared
 * context, so closing the dialog does not undo them.
 */
#include "fiscal/FrmDescontoBaseIcms.h"

#include "core/Funcoes.h"
#include "platform/ui/Mensagem.h"
#include "fiscal/item/ContextoItem.h"
#include "fiscal/item/CstItem.h"
#include "fiscal/item/ImpostosItem.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGerenciarDescontoICMS::TfrmGerenciarDescontoICMS(TContextoItem& ctx, QWidget* pai) : QDialog(pai), ctx_(ctx) {
    setObjectName(QStringLiteral("frmGerenciarDescontoICMS"));
    setWindowTitle(QStringLiteral("Desconto na BC ICMS"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setStyleSheet(QStringLiteral("QDialog { background-color: #CCDAFF; }"));  // colour 16767692

    auto* rotulo =
        new QLabel(QStringLiteral("Selecione os itens (CST x20) em que o desconto da NF-e não incide na BC ICMS."), this);
    chklstbxProdutos = new QListWidget(this);
    chklstbxProdutos->setObjectName(QStringLiteral("chklstbxProdutos"));
    chklstbxProdutos->setFrameShape(QFrame::NoFrame);
    btnFechar = new QPushButton(QStringLiteral("[F12] Sair"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->setAutoDefault(false);
    connect(btnFechar, &QPushButton::clicked, this, &TfrmGerenciarDescontoICMS::btnFecharClick);
    auto* sair = new QAction(this);
    sair->setShortcut(QKeySequence(Qt::Key_F12));
    connect(sair, &QAction::triggered, btnFechar, &QPushButton::click);
    addAction(sair);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rotulo);
    layout->addWidget(chklstbxProdutos);
    layout->addWidget(btnFechar, 0, Qt::AlignRight);

    // Filled before itemChanged is connected, so building the lines recomputes nothing;
    // preenchendo_ gives the same protection inside FormCreate.
    FormCreate();
    connect(chklstbxProdutos, &QListWidget::itemChanged, this, &TfrmGerenciarDescontoICMS::chklstbxProdutosClickCheck);
}

bool TfrmGerenciarDescontoICMS::temItens() const { return chklstbxProdutos->count() > 0; }

void TfrmGerenciarDescontoICMS::FormCreate() {
    preenchendo_ = true;
    chklstbxProdutos->clear();
    if (ctx_.venda.listaDeItensNF) {
        for (const TItemNF* item : *ctx_.venda.listaDeItensNF) {
            // The first character is skipped: "020" and "120" both give "20" and are listed, "060"
            // gives "60" and is left out.
            if (!item->_isProduto || item->_CST_ICMS.mid(1, 2) != QLatin1String("20")) continue;
            // Item 7 becomes "007 | code | description". chklstbxProdutosClickCheck reads the
            // number back from the first field, so that field and the "|" must stay as they are.
            auto* linha = new QListWidgetItem(QStringLiteral("%1 | %2 | %3")
                                                  .arg(item->_numeroItem, 3, 10, QLatin1Char('0'))
                                                  .arg(item->_codigo, item->_descricao),
                                              chklstbxProdutos);
            linha->setFlags(linha->flags() | Qt::ItemIsUserCheckable);
            linha->setCheckState(Qt::Unchecked);
        }
    }
    preenchendo_ = false;
    if (chklstbxProdutos->count() == 0)
        ui::aviso(QStringLiteral("Não existem itens com CST de icms x20 nesta nota fiscal."), QStringLiteral("Aviso"));
}

void TfrmGerenciarDescontoICMS::chklstbxProdutosClickCheck(QListWidgetItem* linha) {
    if (preenchendo_ || !linha) return;
    const int numero = pegaCampoDelimitado(linha->text(), QStringLiteral("|"), 1).toInt();
    TItemNF* item = TItemNF::retonrarItemNF(numero, ctx_.venda.listaDeItensNF.get());
    if (!item) return;
    TImpostosItem impostos(ctx_);
    // Ticked: the document discount does not reduce this item's base.
    item->_vBC_ICMS = impostos.getBaseCalculoICMS(*item, linha->checkState() != Qt::Checked);
    // The order matters: the tax is worked out from the base just stored, and the totals below are
    // asked for after the item holds both new values.
    item->_vICMS = getValorICMS(item->_vBC_ICMS, item->_pAliquota_ICMS);

    // A document without totals yet gets an empty set here, before its fields are written.
    if (!ctx_.venda.totaisNF) ctx_.venda.totaisNF = TImpostosNF::Novo();
    TImpostosNF& t = *ctx_.venda.totaisNF;
    t._vBcIcmsProdutos = impostos.getBcIcmsProdutos();
    t._vIcmsProdutos = impostos.getValorIcmsProdutos();
    // The total is added up again from its eight parts; only the ICMS part was refreshed above,
    // the other seven enter as already held.
    t._vTotalTributos = t._vIcmsProdutos + t._vIcmsSTProdutos + t._vIpiProdutos + t._vPisProdutos
                        + t._vPisSTProdutos + t._vCofinsProdutos + t._vCofinsSTProdutos + t._vIIProdutos;
    ctx_.tela.escreverCampo(CampoTela::EdtBaseCalculoICMS, t._vBcIcmsProdutos.formatar(2));
    ctx_.tela.escreverCampo(CampoTela::EdtValorIcms, t._vIcmsProdutos.formatar(2));
}

void TfrmGerenciarDescontoICMS::btnFecharClick() { close(); }

void GerenciardescontoICMSCSTx201Click(TContextoItem& ctx, QWidget* pai) {
    if (ctx.simples()) {
        ui::aviso(QStringLiteral("Este procedimento só está disponível para empresas com regime digerente do Simples."),
                  QStringLiteral("Aviso"));
        return;
    }
    const bool temItens = ctx.venda.listaDeItensNF && !ctx.venda.listaDeItensNF->isEmpty();
    if (!temItens || numeroDoCampo(ctx.opcoes.EdtDesconto) <= 0) {
        ui::aviso(QStringLiteral("Não existem itens com CST de icms x20 nesta nota fiscal, ou desconto desta nota é "
                                 "igual a 0 (zero)."),
                  QStringLiteral("Aviso"));
        return;
    }
    // With items but none of CST x20, the constructor has already told the operator and exec is
    // skipped.
    TfrmGerenciarDescontoICMS dialogo(ctx, pai);
    if (dialogo.temItens()) dialogo.exec();
}
