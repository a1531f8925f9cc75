/*
 * Edits one item of the sale and moves between items by following the rows of the product grid on
 * the sale screen. preencher copies the item into the fields and remembers each text as shown; the
 * save compares against those texts and writes back what differs, after reading and working out
 * the amounts, so a bad number changes nothing. Some fields do not wait for the save: they are
 * written when they lose focus, and the exchange-coupon box when it is clicked. The item is looked
 * up again by the number on display each time it is written, and Principal is told of the change
 * afterwards.
 */
#include "sale/dialogs/FrmEditarItem.h"
#include "platform/money/TextoDecimal.h"

#include "core/Funcoes.h"
#include "core/Objetos.h"
#include "core/TeclaEnter.h"
#include "platform/ui/Mensagem.h"
#include "sale/screen/FrmPrincipal.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <QSet>

#include <optional>
#include <type_traits>

namespace {

QString texto(double v) { return floatParaTexto(v); }
QString texto(Currency v) { return decimal::textoSemZeros(v); }

// An amount typed in an edit (already accepted as a number by lerValor), read
// as the exact decimal at the item's four places, halves away from zero on
// the digits typed: "0,335" is 0,3350 and "1,00005" is 1,0001, not the
// double nearest to them nor the even neighbour. A number with an exponent
// ("1,5E3") is rounded the same way on its digits. Empty when the amount
// does not fit an amount (beyond 922.337.203.685.477,5807).
std::optional<Currency> moedaDoTexto(const QString& t) {
    // The text is tried as typed first, then rounded to four places as text and tried again, so
    // that the digits never pass through a double. The conversion through a double is the last
    // resort.
    if (const std::optional<QString> semMarcas = decimal::semMarcasBrasileiras(t.trimmed())) {
        if (const std::optional<Currency> c = decimal::moedaDoTexto(*semMarcas)) return *c;
        if (const std::optional<QString> quatro = decimal::arredondarTexto(*semMarcas, 4))
            if (const std::optional<Currency> c = decimal::moedaDoTexto(*quatro)) return *c;
    }
    return Currency::deExtendedSeCouber(textoParaFloat(t));
}

// Places label + edit pairs on a grid, `colunas` pairs per row.
class Grade {
public:
    // The layout is installed on the page, which owns it from then on, so a Grade can be a local
    // variable that ends with montar while the layout lives on.
    Grade(QWidget* pagina, int colunas) : layout_(new QGridLayout(pagina)), colunas_(colunas) {}
    void add(const QString& rotulo, QWidget* w) {
        auto* l = new QLabel(rotulo);
        l->setBuddy(w);
        // Each pair takes two grid columns: in a grid of 4 pairs per row, the third pair sits in
        // columns 4 and 5, and the fifth starts again at column 0 of the next row.
        layout_->addWidget(l, linha_, coluna_ * 2);
        layout_->addWidget(w, linha_, coluna_ * 2 + 1);
        if (++coluna_ == colunas_) {
            coluna_ = 0;
            ++linha_;
        }
    }
    // Gives the spare height to an empty row below the fields, which keeps them together at the
    // top. linha_ + 1 is empty whether the last row was left part filled or was just completed.
    // Call it after the last add.
    void fim() { layout_->setRowStretch(linha_ + 1, 1); }

private:
    QGridLayout* layout_;
    int colunas_;
    int linha_ = 0;
    int coluna_ = 0;
};

const QString DICA_DEVOLUCAO =
    QStringLiteral("Usado somente em notas de devolução para fornecedor. Não é obrigatório essa informação.");

}  // namespace

TfrmEditarItem::TfrmEditarItem(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmEditarItem"));
    setWindowTitle(QStringLiteral("Edição de item"));
    // montar creates the controls, the tab widget included, so it has to run before any of them is
    // used.
    montar();
    // FormCreate.
    pgcImpostos->setCurrentIndex(0);
}

// A maximum of 0 leaves Qt's own limit in place. The limit also cuts text set by the program, not
// just typed text, which is why mostrar reads the text back from the edit.
QLineEdit* TfrmEditarItem::novoEdit(QWidget* pai, const QString& nome, int maximo) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (maximo > 0) e->setMaxLength(maximo);
    return e;
}

// Reaches edits that have no member of their own, by object name. It gives null for an unknown
// name, and finds an edit only once its page hangs under the dialog, so montar calls it after the
// tabs are built.
QLineEdit* TfrmEditarItem::campo(const QString& nome) const { return findChild<QLineEdit*>(nome); }

// The order matters: the tab pages fill valores_ and textos_, and the key filters near the end run
// over valores_ and look edits up by name.
void TfrmEditarItem::montar() {
    // --- identification ---
    auto* grupo = new QGroupBox(QStringLiteral("DADOS DO ITEM"), this);
    Grade id(grupo, 4);
    edtNumeroItem = novoEdit(grupo, QStringLiteral("edtNumeroItem"));
    edtCodigoItem = novoEdit(grupo, QStringLiteral("edtCodigoItem"));
    edtDescricaoItem = novoEdit(grupo, QStringLiteral("edtDescricaoItem"));
    edtUnidadeItem = novoEdit(grupo, QStringLiteral("edtUnidadeItem"), 3);
    edtQuantidadeItem = novoEdit(grupo, QStringLiteral("edtQuantidadeItem"));
    edtPrecoItem = novoEdit(grupo, QStringLiteral("edtPrecoItem"));
    edtPrecoTotalItem = novoEdit(grupo, QStringLiteral("edtPrecoTotalItem"));
    edtDescontoItem = novoEdit(grupo, QStringLiteral("edtDescontoItem"));
    edtNCMItem = novoEdit(grupo, QStringLiteral("edtNCMItem"), 8);
    edtCest = novoEdit(grupo, QStringLiteral("edtCest"), 7);
    edtCFOPItem = novoEdit(grupo, QStringLiteral("edtCFOPItem"), 4);
    edtCodigoFCIItem = novoEdit(grupo, QStringLiteral("edtCodigoFCIItem"), 36);
    edtNumeroItemPedido = novoEdit(grupo, QStringLiteral("edtNumeroItemPedido"));
    // Read-only, like the delivery place below: both are filled from the item, and the save does
    // not write them back.
    edtNumeroItemPedido->setReadOnly(true);
    edtLocalEntrega = novoEdit(grupo, QStringLiteral("edtLocalEntrega"), 36);
    edtLocalEntrega->setReadOnly(true);
    // edtNumeroItem is more than a label: itemMostrado reads the item's number back from it, so
    // its text must stay that of the item on display.
    for (QLineEdit* e : {edtNumeroItem, edtCodigoItem, edtDescricaoItem, edtQuantidadeItem}) e->setEnabled(false);
    id.add(QStringLiteral("Número do item"), edtNumeroItem);
    id.add(QStringLiteral("Código"), edtCodigoItem);
    id.add(QStringLiteral("Descrição"), edtDescricaoItem);
    id.add(QStringLiteral("Unidade"), edtUnidadeItem);
    id.add(QStringLiteral("Quantidade"), edtQuantidadeItem);
    id.add(QStringLiteral("Preço unitário"), edtPrecoItem);
    id.add(QStringLiteral("Preço total"), edtPrecoTotalItem);
    id.add(QStringLiteral("Desconto"), edtDescontoItem);
    id.add(QStringLiteral("NCM"), edtNCMItem);
    id.add(QStringLiteral("CEST"), edtCest);
    id.add(QStringLiteral("CFOP"), edtCFOPItem);
    id.add(QStringLiteral("Código FCI"), edtCodigoFCIItem);
    id.add(QStringLiteral("Tag <nItemPed>"), edtNumeroItemPedido);
    id.add(QStringLiteral("Entregar"), edtLocalEntrega);
    chkPromocao = new QCheckBox(QStringLiteral("Item em promoção"), grupo);
    chkPrevenda = new QCheckBox(QStringLiteral("Item de pré-venda"), grupo);
    chkFidelidade = new QCheckBox(QStringLiteral("Item de fidelidade"), grupo);
    for (QCheckBox* c : {chkPromocao, chkPrevenda, chkFidelidade}) c->setEnabled(false);
    chkCupomTroca = new QCheckBox(QStringLiteral("Imprimir Cupom de Troca"), grupo);
    id.add(QString(), chkPromocao);
    id.add(QString(), chkPrevenda);
    id.add(QString(), chkFidelidade);
    id.add(QString(), chkCupomTroca);
    // Labels used by the refusal messages. These three amounts are outside the tabs; valor inserts
    // the labels of the others, so this assignment has to come before the first call of valor or
    // it would wipe them.
    rotulos_ = {{edtPrecoItem, QStringLiteral("Preço unitário")},
                {edtPrecoTotalItem, QStringLiteral("Preço total")},
                {edtDescontoItem, QStringLiteral("Desconto")}};

    pgcImpostos = new QTabWidget(this);
    const auto pagina = [this](const QString& titulo) {
        auto* w = new QWidget;
        pgcImpostos->addTab(w, titulo);
        return w;
    };
    // Creates the edit of an amount and ties it to a field of TItemNF, so that preencher and the
    // save can work through valores_ without naming each field. To add an amount, one more call
    // here is enough. With salva false the field is shown but the save neither reads nor writes
    // it.
    const auto valor = [this](QWidget* p, Grade& g, const char* nome, const QString& rotulo, auto TItemNF::*f,
                              bool salva = true) {
        QLineEdit* e = novoEdit(p, QString::fromLatin1(nome));
        g.add(rotulo, e);
        // A field is either Currency or a plain number, and its pointer goes to the matching slot
        // while the other stays null. The later loops test that null to choose the type. The
        // choice is made at compile time because each pointer type fits just one of the slots.
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(std::declval<TItemNF>().*f)>, Currency>)
            valores_.append({e, rotulo, nullptr, f, salva});
        else
            valores_.append({e, rotulo, f, nullptr, salva});
        rotulos_.insert(e, rotulo);
        return e;
    };
    // The same idea for text fields: the pair kept in textos_ is enough for preencher to show the
    // field and for the save to write it when changed.
    const auto textoCampo = [this](QWidget* p, Grade& g, const char* nome, const QString& rotulo,
                                   QString TItemNF::*f, int maximo) {
        QLineEdit* e = novoEdit(p, QString::fromLatin1(nome), maximo);
        g.add(rotulo, e);
        textos_.append({e, f});
        return e;
    };

    // --- ICMS ---
    QWidget* icms = pagina(QStringLiteral("ICMS"));
    Grade gi(icms, 3);
    edtOrigemICMS = novoEdit(icms, QStringLiteral("edtOrigemICMS"), 1);
    gi.add(QStringLiteral("Origem do ICMS"), edtOrigemICMS);
    edtCSTICMS = novoEdit(icms, QStringLiteral("edtCSTICMS"), 3);
    gi.add(QStringLiteral("CST do ICMS"), edtCSTICMS);
    valor(icms, gi, "edtReducaoBaseICMS", QStringLiteral("Redução da base do ICMS"), &TItemNF::_pRedBC_ICMS);
    valor(icms, gi, "edtBaseICMS", QStringLiteral("Base do ICMS"), &TItemNF::_vBC_ICMS);
    valor(icms, gi, "edtAliquotaICMS", QStringLiteral("Alíquota do ICMS"), &TItemNF::_pAliquota_ICMS);
    valor(icms, gi, "edtValorICMS", QStringLiteral("Valor do ICMS"), &TItemNF::_vICMS);
    valor(icms, gi, "edtMVAST", QStringLiteral("MVA ST"), &TItemNF::_pMVAST);
    // Hidden but still registered: it is filled with each item, and since the operator cannot type
    // in it, mudou stays false and the save leaves the item's value alone.
    valor(icms, gi, "edtReducaoBaseSubstituto", QStringLiteral("Redução da base ST"), &TItemNF::_pRedBC_ST)
        ->setVisible(false);
    valor(icms, gi, "edtBaseSubstituto", QStringLiteral("Base do ICMS ST"), &TItemNF::_vBC_ST);
    valor(icms, gi, "edtValorSubstituto", QStringLiteral("Valor do ICMS ST"), &TItemNF::_vICMS_ST);
    valor(icms, gi, "EdtValorFrete", QStringLiteral("Valor do Frete"), &TItemNF::_vFrete, false);
    valor(icms, gi, "edtBaseICMSFrete", QStringLiteral("Base do ICMS do frete"), &TItemNF::_vBC_ICMS_Frete);
    valor(icms, gi, "edtAliquotaICMSFrete", QStringLiteral("Alíquota do ICMS do frete"), &TItemNF::_pICMS_Frete);
    valor(icms, gi, "edtValorICMSFrete", QStringLiteral("Valor do ICMS do frete"), &TItemNF::_vICMS_Frete);
    valor(icms, gi, "EdtValorDespAces", QStringLiteral("Valor da Desp. A."), &TItemNF::_vSeg, false);
    valor(icms, gi, "edtBaseICMSAcessoria", QStringLiteral("Base do ICMS da desp. acessória"), &TItemNF::_vBC_ICMS_Seg);
    valor(icms, gi, "edtAliquotaICMSAcessoria", QStringLiteral("Alíquota do ICMS da desp. acessória"),
          &TItemNF::_pICMS_Seg);
    valor(icms, gi, "edtValorICMSAcessoria", QStringLiteral("Valor do ICMS da desp. acessória"), &TItemNF::_vICMS_Seg);
    valor(icms, gi, "EdtValorOutrasDesp", QStringLiteral("Valor de outras despesas"), &TItemNF::_vOutro);
    valor(icms, gi, "EdtBaseICMSOutrasDesp", QStringLiteral("Base do ICMS de outras despesas"),
          &TItemNF::_vBC_ICMS_Outro);
    valor(icms, gi, "EdtAliquotaICMSOutrasDesp", QStringLiteral("Alíquota do ICMS de outras despesas"),
          &TItemNF::_pICMS_Outro);
    valor(icms, gi, "EdtValorICMSOutrasDesp", QStringLiteral("Valor do ICMS de outras despesas"),
          &TItemNF::_vICMS_Outro);
    // The one amount of the tabs kept in a member, because the save needs it by name: it is a part
    // of the item's total discount.
    edtDescontoConvenioICMS = valor(icms, gi, "edtDescontoConvenioICMS", QStringLiteral("Desconto convênio ICMS"),
                                    &TItemNF::_vDescontoConvenioICMS);
    valor(icms, gi, "edtAliquotaCreditoSimples", QStringLiteral("Alíquota de crédito do Simples"), &TItemNF::_pCredSN);
    valor(icms, gi, "edtCreditoSimplesNacional", QStringLiteral("Crédito do Simples Nacional"),
          &TItemNF::_vCredICMSSN);
    valor(icms, gi, "edtFcp", QStringLiteral("ICMS Fundo de Combate a Pobreza"), &TItemNF::_vFCPUFDest);
    valor(icms, gi, "edtDifalOrigem", QStringLiteral("DIFAL da UF de origem"), &TItemNF::_vICMSUFRemet);
    valor(icms, gi, "edtDifalDestino", QStringLiteral("DIFAL da UF de destino"), &TItemNF::_vICMSUFDest);
    gi.fim();

    // --- ICMS ST Retido ---
    QWidget* st = pagina(QStringLiteral("ICMS ST Retido"));
    Grade gs(st, 3);
    valor(st, gs, "edtAliquotaSubstituto", QStringLiteral("ICMS ST (%)"), &TItemNF::_pICMS_ST);
    valor(st, gs, "edtBaseSubstitutoRetido", QStringLiteral("Base do ICMS ST retido"), &TItemNF::_vBC_STRet);
    valor(st, gs, "edtICMSSubstitutoRetido", QStringLiteral("ICMS ST retido"), &TItemNF::_vICMS_STRet);
    valor(st, gs, "edtBaseSubstitutoDestinatario", QStringLiteral("Base do ICMS ST do destinatário"),
          &TItemNF::_vBCSTDest);
    valor(st, gs, "edtICMSSTDestinatario", QStringLiteral("ICMS ST do destinatário"), &TItemNF::_vICMS_STDest);
    textoCampo(st, gs, "edtUFSubstituto", QStringLiteral("UF ST"), &TItemNF::_UF_ST, 2);
    gs.fim();

    // --- PIS / COFINS ---
    QWidget* pc = pagina(QStringLiteral("PIS / COFINS"));
    Grade gp(pc, 4);
    textoCampo(pc, gp, "edtCSTPIS", QStringLiteral("CST do PIS"), &TItemNF::_CST_PIS, 2);
    valor(pc, gp, "edtBasePIS", QStringLiteral("Base do PIS"), &TItemNF::_vBC_PIS);
    valor(pc, gp, "edtAliquotaPIS", QStringLiteral("Alíquota do PIS"), &TItemNF::_pPIS);
    valor(pc, gp, "edtValorPIS", QStringLiteral("Valor do PIS"), &TItemNF::_vPIS);
    textoCampo(pc, gp, "edtCSTCOFINS", QStringLiteral("CST do COFINS"), &TItemNF::_CST_COFINS, 2);
    valor(pc, gp, "edtBaseCOFINS", QStringLiteral("Base do COFINS"), &TItemNF::_vBC_COFINS);
    valor(pc, gp, "edtAliquotaCOFINS", QStringLiteral("Alíquota do COFINS"), &TItemNF::_pCOFINS);
    valor(pc, gp, "edtValorCOFINS", QStringLiteral("Valor do COFINS"), &TItemNF::_vCOFINS);
    gp.fim();

    // --- IPI / II / ISSQN ---
    QWidget* ipi = pagina(QStringLiteral("IPI / II / ISSQN"));
    Grade gt(ipi, 4);
    textoCampo(ipi, gt, "edtCSTIPI", QStringLiteral("CST do IPI"), &TItemNF::_CST_IPI, 2);
    valor(ipi, gt, "edtBaseIPI", QStringLiteral("Base do IPI"), &TItemNF::_vBC_IPI);
    valor(ipi, gt, "edtAliquotaIPI", QStringLiteral("Alíquota do IPI"), &TItemNF::_pIPI);
    valor(ipi, gt, "edtValorIPI", QStringLiteral("Valor do IPI"), &TItemNF::_vIPI);
    valor(ipi, gt, "edtBaseII", QStringLiteral("Base do II"), &TItemNF::_vBC_II);
    valor(ipi, gt, "edtDespesaAduaneira", QStringLiteral("Despesa aduaneira"), &TItemNF::_vDespAdu_II);
    valor(ipi, gt, "edtValorII", QStringLiteral("Imposto sobre importação"), &TItemNF::_vII);
    valor(ipi, gt, "edtIOF", QStringLiteral("IOF"), &TItemNF::_vIOF_II);
    valor(ipi, gt, "edtBaseISSQN", QStringLiteral("Base do ISSQN"), &TItemNF::_vBC_ISSQN);
    valor(ipi, gt, "edtAliquotaISSQN", QStringLiteral("Alíquota do ISSQN"), &TItemNF::_vAliq_ISSQN);
    valor(ipi, gt, "edtValorISSQN", QStringLiteral("Valor do ISSQN"), &TItemNF::_vISSQN);
    // The municipality of the taxable event.
    textoCampo(ipi, gt, "edtCodigoMunicipio", QStringLiteral("Código do município"), &TItemNF::_cMunFG_ISSQN, 7);
    valor(ipi, gt, "edtAliqIR_ISSQN", QStringLiteral("Alíquota IR"), &TItemNF::_pIR);
    valor(ipi, gt, "edtAliqCSSL_ISSQN", QStringLiteral("Alíquota CSSL"), &TItemNF::_pCSLL);
    valor(ipi, gt, "edtAliqINSS_ISSQN", QStringLiteral("Alíquota INSS"), &TItemNF::_pINSS);
    gt.fim();

    // --- Lote e validade ---
    QWidget* lotes = pagina(QStringLiteral("Lote e validade"));
    // The headers are hidden and row 0 carries the titles instead, so the lots start at row 1. The
    // initial two rows hold the titles and one lot.
    SgLoteValidade = new QTableWidget(2, 5, lotes);
    SgLoteValidade->setObjectName(QStringLiteral("SgLoteValidade"));
    SgLoteValidade->horizontalHeader()->setVisible(false);
    SgLoteValidade->verticalHeader()->setVisible(false);
    SgLoteValidade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QStringList titulos{QStringLiteral("Indice"), QStringLiteral("Lote"), QStringLiteral("Fabricação"),
                              QStringLiteral("Validade"), QStringLiteral("Quantidade")};
    for (int c = 0; c < titulos.size(); ++c) SgLoteValidade->setItem(0, c, new QTableWidgetItem(titulos[c]));
    (new QVBoxLayout(lotes))->addWidget(SgLoteValidade);

    // --- Informação Adicional ---
    QWidget* info = pagina(QStringLiteral("Informação Adicional"));
    auto* li = new QVBoxLayout(info);
    mmoInfAdicional = new QPlainTextEdit(info);
    mmoInfAdicional->setObjectName(QStringLiteral("mmoInfAdicional"));
    // Tab leaves the memo instead of typing a tab character, and leaving it is what triggers its
    // save.
    mmoInfAdicional->setTabChangesFocus(true);
    li->addWidget(mmoInfAdicional);
    auto* origem = new QWidget(info);
    Grade go(origem, 2);
    edtCodigoItemOrigem = novoEdit(origem, QStringLiteral("edtCodigoItemOrigem"), 20);
    edtNotaOrigem = novoEdit(origem, QStringLiteral("edtNotaOrigem"), 10);
    edtSerieNotaOrigem = novoEdit(origem, QStringLiteral("edtSerieNotaOrigem"), 3);
    edtNumItemNotaOrigem = novoEdit(origem, QStringLiteral("edtNumItemNotaOrigem"), 4);
    go.add(QStringLiteral("Código Item na Nota de Origem"), edtCodigoItemOrigem);
    go.add(QStringLiteral("Número da Nota Fiscal de Origem"), edtNotaOrigem);
    go.add(QStringLiteral("Série da Nota Fiscal de Origem"), edtSerieNotaOrigem);
    go.add(QStringLiteral("Número do Item na Nota Fiscal de Ogrigem"), edtNumItemNotaOrigem);
    for (QLineEdit* e : {edtCodigoItemOrigem, edtNotaOrigem, edtSerieNotaOrigem, edtNumItemNotaOrigem})
        e->setToolTip(DICA_DEVOLUCAO);
    edtDescontoEmValor = novoEdit(origem, QStringLiteral("edtDescontoEmValor"), 4);
    go.add(QStringLiteral("Desconto total em valor da Nota Fiscal"), edtDescontoEmValor);
    li->addWidget(origem);

    // --- buttons and keys ---
    BtnMdPrimeiro = new QPushButton(QStringLiteral("&Primeiro"), this);
    BtnMdAnterior = new QPushButton(QStringLiteral("An&terior"), this);
    BtnMdProximo = new QPushButton(QStringLiteral("Pró&ximo"), this);
    BtnMdUltimo = new QPushButton(QStringLiteral("Últi&mo"), this);
    BitMdSalvar = new QPushButton(QStringLiteral("[F2] Salvar"), this);
    BitMdSalvar->setToolTip(QStringLiteral("Altera as informações somente desse item."));
    BtnMdSair = new QPushButton(QStringLiteral("[F4] Sair"), this);
    BtnMdSair->setToolTip(QStringLiteral("Fecha este formulário"));
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {BtnMdPrimeiro, BtnMdAnterior, BtnMdProximo, BtnMdUltimo, BitMdSalvar, BtnMdSair}) {
        // Without this, Enter in a field of the dialog could press one of these buttons.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    ppmAlterarItem = new QMenu(this);
    Salvar1 = ppmAlterarItem->addAction(QStringLiteral("Salvar"));
    Salvar1->setShortcut(Qt::Key_F2);
    Sair1 = ppmAlterarItem->addAction(QStringLiteral("Sair"));
    Sair1->setShortcut(Qt::Key_F4);
    // The menu is not displayed, so the actions are added to the dialog as well for F2 and F4 to
    // respond.
    addActions({Salvar1, Sair1});
    // The key presses the button, so key and mouse take the same path and a disabled button also
    // stops F2.
    connect(Salvar1, &QAction::triggered, this, [this] {
        if (BitMdSalvar->isEnabled()) BitMdSalvar->click();
    });
    connect(Sair1, &QAction::triggered, this, [this] { BtnMdSair->click(); });
    connect(BtnMdPrimeiro, &QPushButton::clicked, this, &TfrmEditarItem::BtnMdPrimeiroClick);
    connect(BtnMdAnterior, &QPushButton::clicked, this, &TfrmEditarItem::BtnMdAnteriorClick);
    connect(BtnMdProximo, &QPushButton::clicked, this, &TfrmEditarItem::BtnMdProximoClick);
    connect(BtnMdUltimo, &QPushButton::clicked, this, &TfrmEditarItem::BtnMdUltimoClick);
    connect(BitMdSalvar, &QPushButton::clicked, this, [this] { BitMdSalvarClick(); });
    connect(BtnMdSair, &QPushButton::clicked, this, &TfrmEditarItem::BtnMdSairClick);
    // clicked is sent for the operator's click and not for setChecked, so showing an item does not
    // write it back.
    connect(chkCupomTroca, &QCheckBox::clicked, this, &TfrmEditarItem::chkCupomTrocaClick);

    // Key filters and the saves on exit.
    for (const CampoValor& c : valores_) instalarFiltroTecla(c.edit, filtrarTeclaDecimal);
    for (QLineEdit* e : {edtPrecoItem, edtPrecoTotalItem, edtDescontoItem}) instalarFiltroTecla(e, filtrarTeclaDecimal);
    for (QLineEdit* e : {edtOrigemICMS, edtCSTICMS, edtNCMItem, edtCest, edtCFOPItem, edtNotaOrigem, edtSerieNotaOrigem,
                         edtNumItemNotaOrigem, campo(QStringLiteral("edtCSTPIS")), campo(QStringLiteral("edtCSTCOFINS")),
                         campo(QStringLiteral("edtCSTIPI"))})
        instalarFiltroTecla(e, filtrarTeclaNumero);
    // Fields saved as soon as they lose focus, handled in eventFilter. The casts are there because
    // the braces need a single pointer type. A field added here also needs its branch in
    // eventFilter.
    for (QWidget* w : {static_cast<QWidget*>(edtNCMItem), static_cast<QWidget*>(edtCest),
                       static_cast<QWidget*>(edtCFOPItem), static_cast<QWidget*>(edtCodigoFCIItem),
                       static_cast<QWidget*>(edtLocalEntrega), static_cast<QWidget*>(mmoInfAdicional),
                       static_cast<QWidget*>(edtCodigoItemOrigem), static_cast<QWidget*>(edtNotaOrigem),
                       static_cast<QWidget*>(edtSerieNotaOrigem), static_cast<QWidget*>(edtNumItemNotaOrigem)})
        w->installEventFilter(this);

    auto* principal = new QVBoxLayout(this);
    principal->addWidget(grupo);
    principal->addWidget(pgcImpostos, 1);
    principal->addLayout(botoes);
}

bool TfrmEditarItem::eventFilter(QObject* alvo, QEvent* evento) {
    // Focus is also lost when another window comes to the front, so these saves can run without
    // the operator moving to another field. Losses while the dialog is not visible are ignored.
    if (evento->type() == QEvent::FocusOut && isVisible()) {
        if (alvo == edtNCMItem) edtNCMItemExit();
        else if (alvo == edtCest) edtCestExit();
        else if (alvo == edtCFOPItem) edtCFOPItemExit();
        else if (alvo == edtCodigoFCIItem || alvo == edtLocalEntrega) edtCodigoFCIItemExit();
        else if (alvo == mmoInfAdicional || alvo == edtCodigoItemOrigem || alvo == edtNotaOrigem ||
                 alvo == edtSerieNotaOrigem || alvo == edtNumItemNotaOrigem)
            mmoInfAdicionalExit();
    }
    // The event is passed on, since the edit itself still has to handle the loss of focus.
    return QDialog::eventFilter(alvo, evento);
}

// --- filling ----------------------------------------------------------------------------------

void TfrmEditarItem::mostrar(QLineEdit* e, const QString& t) {
    // The text is read back from the edit because its maximum length may have cut it. With a limit
    // of 3, "ABCDE" is shown as "ABC"; if "ABCDE" were remembered, mudou would report a change
    // that nobody made.
    e->setText(t);
    mostrado_.insert(e, e->text());
}

// Compares texts, not values: "1,5" retyped as "1,50" counts as changed, while a text altered and
// then put back does not. An edit that was never filled compares against an empty text.
bool TfrmEditarItem::mudou(QLineEdit* e) const { return e->text() != mostrado_.value(e); }

// Starts a new baseline for mudou. Navigation comes through here too, so amounts typed and not yet
// saved are replaced by those of the item being shown.
void TfrmEditarItem::preencher(const TItemNF& item) {
    mostrado_.clear();
    mostrar(edtNumeroItem, QString::number(item._numeroItem));
    mostrar(edtCodigoItem, item._codigo);
    mostrar(edtDescricaoItem, item._descricao);
    mostrar(edtUnidadeItem, item._unidade);
    mostrar(edtQuantidadeItem, texto(item._quantidade));
    mostrar(edtPrecoItem, texto(item._precoUnitario));
    mostrar(edtPrecoTotalItem, texto(item._precoTotal));
    // The agreement discount has its own field on the ICMS tab, so it is taken out here and added
    // again by the save: a total discount of 10 with 4 of agreement is shown as 6.
    mostrar(edtDescontoItem, texto(item._vDesconto - item._vDescontoConvenioICMS));
    mostrar(edtNCMItem, item._NCM);
    mostrar(edtCest, item._CEST_Opc);
    mostrar(edtCFOPItem, item._CFOP);
    mostrar(edtCodigoFCIItem, item._codigoFCI);
    mostrar(edtNumeroItemPedido, item._nItemPed);
    // Shows the second part of the text: "A|B|C" gives "B", and a text without a bar gives an
    // empty field.
    mostrar(edtLocalEntrega, item._localEntrega.section(QLatin1Char('|'), 1, 1));
    // Without the sale screen the box is simply left clear.
    chkPromocao->setChecked(Principal && Principal->produtoEstaEmPromocao(item._codigo));
    chkPrevenda->setChecked(item._itemDePrevenda);
    chkFidelidade->setChecked(item._itemFidelidade);
    {
        const QSignalBlocker b(chkCupomTroca);
        chkCupomTroca->setChecked(item._imprimeCupomTroca);
    }
    mostrar(edtOrigemICMS, item._Orig_ICMS);
    // The first character of the stored code is the origin, which has its own edit: "060" is shown
    // as "60" here. The save joins the two again.
    mostrar(edtCSTICMS, item._CST_ICMS.mid(1));
    // A non-null moeda marks a Currency field; otherwise the plain number pointer is followed.
    for (const CampoValor& c : valores_) mostrar(c.edit, c.moeda ? texto(item.*(c.moeda)) : texto(item.*(c.numero)));
    for (const CampoTexto& c : textos_) mostrar(c.edit, item.*(c.campo));

    limparGrid(SgLoteValidade);
    int linha = 0;
    for (const TLoteValidade* l : item._listaDeLoteValidade) {
        ++linha;
        // Lot n goes to row n because row 0 holds the titles, so the third lot needs 4 rows. The
        // table grows as needed and is not shrunk here.
        if (SgLoteValidade->rowCount() < linha + 1) SgLoteValidade->setRowCount(linha + 1);
        // The first cell is the lot's position padded to three digits, as in "001"; a date that is
        // not valid leaves its cell blank.
        const QStringList celulas{QString::number(linha).rightJustified(3, QLatin1Char('0')), l->_nLote,
                                  l->_dFab.isValid() ? l->_dFab.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                                  l->_dVal.isValid() ? l->_dVal.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                                  formatarFloat(l->_qLote, QStringLiteral("0.000"))};
        for (int c = 0; c < celulas.size(); ++c) SgLoteValidade->setItem(linha, c, new QTableWidgetItem(celulas[c]));
    }

    {
        // The memo is not part of the mudou baseline: it is written when the focus leaves it, not
        // by the save button.
        const QSignalBlocker b(mmoInfAdicional);
        mmoInfAdicional->setPlainText(item._especificacao);
    }
    mostrar(edtCodigoItemOrigem, item._dadosDevolucaoFornecedor._codigoItem);
    mostrar(edtNotaOrigem, item._dadosDevolucaoFornecedor._numeroNota);
    mostrar(edtSerieNotaOrigem, item._dadosDevolucaoFornecedor._serieNota);
    mostrar(edtNumItemNotaOrigem, item._dadosDevolucaoFornecedor._numeroItem);
    // The discount shown here belongs to the whole document and not to the item; without totals
    // the field shows "0".
    const TImpostosNF* totais = Principal ? Principal->totaisNF.get() : nullptr;
    mostrar(edtDescontoEmValor, totais ? texto(totais->_vDesconto) : QStringLiteral("0"));
}

// The item is searched for on each call and no pointer is kept between events. The result is null
// without the sale screen or when the field holds no number, so callers must test it before
// writing.
TItemNF* TfrmEditarItem::itemMostrado() const {
    if (!Principal) return nullptr;
    bool ok = false;
    const int numero = edtNumeroItem->text().toInt(&ok);
    return ok ? TItemNF::retonrarItemNF(numero, Principal->listaDeItensNF.get()) : nullptr;
}

// --- navigation -------------------------------------------------------------------------------

QTableWidget* TfrmEditarItem::gradeNavegada() const {
    // Needs Principal to exist: unlike itemMostrado, the navigation does not test for it.
    return Principal->isNFC ? Principal->sgProdutosC : Principal->sgProdutosE;
}

void TfrmEditarItem::atualizarBotoesDeNavegacao(QTableWidget* grid) {
    // Row 0 is the title row and the last row is not counted as an item, so items run from 1 to
    // rowCount - 2. With 5 rows they are 1 to 3: on row 3, 5 <= 3 + 2 holds and Next and Last are
    // turned off. A grid with no current row counts as being on the first.
    const int linha = grid->currentRow();
    const bool primeiro = linha <= 1;
    const bool ultimo = grid->rowCount() <= linha + 2;
    BtnMdPrimeiro->setEnabled(!primeiro);
    BtnMdAnterior->setEnabled(!primeiro);
    BtnMdUltimo->setEnabled(!ultimo);
    BtnMdProximo->setEnabled(!ultimo);
}

void TfrmEditarItem::irParaLinha(int linha) {
    QTableWidget* grid = gradeNavegada();
    // The current column is kept, or column 0 is used when there is none yet.
    grid->setCurrentCell(linha, grid->currentColumn() < 0 ? 0 : grid->currentColumn());
    // A cancelled row has no item in the sale: the item shown stays.
    if (const QTableWidgetItem* c = grid->item(linha, 0)) {
        // The item is found by the number written in column 0, not by the row's position. A cell
        // that holds no number also leaves the fields as they are.
        bool ok = false;
        const int numero = c->text().trimmed().toInt(&ok);
        if (ok)
            if (const TItemNF* item = TItemNF::retonrarItemNF(numero, Principal->listaDeItensNF.get())) preencher(*item);
    }
    // The buttons follow the row even when the item shown did not change. The save still goes to
    // the item on display, since itemMostrado reads edtNumeroItem and not the grid.
    atualizarBotoesDeNavegacao(grid);
}

void TfrmEditarItem::BtnMdPrimeiroClick() { irParaLinha(1); }

void TfrmEditarItem::BtnMdAnteriorClick() {
    const int linha = gradeNavegada()->currentRow();
    // On the first row the same row is loaded again instead of moving up to the titles.
    irParaLinha(linha > 1 ? linha - 1 : linha);
}

void TfrmEditarItem::BtnMdProximoClick() {
    QTableWidget* grid = gradeNavegada();
    const int linha = grid->currentRow();
    // With 5 rows, row 2 moves to 3 and row 3 stays, because row 4 is past the last item.
    irParaLinha(linha < grid->rowCount() - 2 ? linha + 1 : linha);
}

// Goes to the row before the grid's last one, the same limit that atualizarBotoesDeNavegacao uses.
void TfrmEditarItem::BtnMdUltimoClick() { irParaLinha(gradeNavegada()->rowCount() - 2); }

// --- save -----------------------------------------------------------------------------------------

void TfrmEditarItem::recusarValor(QLineEdit* e, const QString& texto) {
    // The switch is turned on again after the message only if it was on before.
    const bool ligado = processaMsgAtivo();
    NaoProcessaMsg();
    ui::mostrar({texto + QStringLiteral("\rCorrija o valor antes de salvar."), QStringLiteral("Atenção"),
                 ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok},
                this);
    if (ligado) ProcessaMsg();
    // The tab that holds the field comes to the front.
    for (int i = 0; i < pgcImpostos->count(); ++i)
        if (pgcImpostos->widget(i)->isAncestorOf(e)) pgcImpostos->setCurrentIndex(i);
    // The focus comes after the tab change, because a field on a hidden page could not show it.
    // The price, total and discount are outside the tabs, so for them the loop above changes
    // nothing. Selecting the text lets the next key replace the refused value.
    e->setFocus();
    e->selectAll();
}

bool TfrmEditarItem::lerValor(QLineEdit* e, const QString& rotulo, double& v) {
    // An emptied field is read as zero and accepted, so clearing an amount and saving stores 0.
    // Only text that is not a number is refused, with the message and focus already dealt with
    // when this returns false.
    const QString t = e->text().trimmed();
    if (t.isEmpty()) {
        v = 0;
        return true;
    }
    bool ok = false;
    v = textoParaFloat(t, &ok);
    if (ok) return true;
    recusarValor(e, QStringLiteral("O valor digitado em \"") + rotulo + QStringLiteral("\" não é um número: ") + t +
                        QLatin1Char('.'));
    return false;
}

// Runs in four stages: read the changed amounts, work out those that depend on each other in local
// copies, write to the item, then close and tell the sale screen. A refusal in the first two
// stages returns false with the dialog still open and the item untouched.
bool TfrmEditarItem::BitMdSalvarClick() {
    TItemNF* item = itemMostrado();
    // With no item behind the displayed number there is nowhere to write, so the dialog closes as
    // cancelled.
    if (!item) {
        reject();
        return false;
    }
    // Every changed amount is read first: a refusal writes nothing.
    QHash<QLineEdit*, double> lidos;
    QHash<QLineEdit*, Currency> moedas;
    // The order of this list is the order of checking, so the first bad field in it is the one
    // reported. The three amounts of the top group are added by hand because they are not in
    // valores_.
    QList<QPair<QLineEdit*, QString>> amostras{{edtPrecoItem, rotulos_.value(edtPrecoItem)},
                                               {edtPrecoTotalItem, rotulos_.value(edtPrecoTotalItem)},
                                               {edtDescontoItem, rotulos_.value(edtDescontoItem)}};
    // Fields stored as Currency get a second, exact reading from their text; plain numbers such as
    // rates keep the double read by lerValor.
    QSet<QLineEdit*> deMoeda{edtPrecoItem, edtPrecoTotalItem, edtDescontoItem};
    for (const CampoValor& c : valores_)
        if (c.salva) {
            amostras.append({c.edit, c.rotulo});
            if (c.moeda) deMoeda.insert(c.edit);
        }
    const auto foraDoLimite = [this](QLineEdit* e, const QString& rotulo) {
        recusarValor(e, QStringLiteral("O valor digitado em \"") + rotulo +
                            QStringLiteral("\" passa do limite aceito (até 922.337.203.685.477,58): ") +
                            e->text().trimmed() + QLatin1Char('.'));
    };
    for (const auto& [e, rotulo] : amostras) {
        // An unchanged field is skipped, so a value that its text shows with fewer digits than it
        // has is not replaced by the shorter one.
        if (!mudou(e)) continue;
        double v = 0;
        if (!lerValor(e, rotulo, v)) return false;
        lidos.insert(e, v);
        if (!deMoeda.contains(e)) continue;
        // Reads the text again instead of converting v, since v has already been through a double.
        // lerValor comes first because moedaDoTexto expects a text already accepted as a number.
        const std::optional<Currency> moeda = moedaDoTexto(e->text());
        if (!moeda) {
            foraDoLimite(e, rotulo);
            return false;
        }
        moedas.insert(e, *moeda);
    }

    // The line's amounts are worked out before any is written: an amount
    // that leaves the limit on the way (a price times the quantity) is
    // refused like a typed one.
    Currency precoUnitario = item->_precoUnitario;
    Currency precoReal = item->_PrecoReal;
    Currency precoRealTotal = item->_PrecoRealTotal;
    Currency precoTotal = item->_precoTotal;
    Currency desconto = item->_vDesconto;
    // Remembers which field is being worked out, so that the catch below can name it and put the
    // focus on it. It has to be moved on before each new calculation.
    QLineEdit* emCalculo = edtPrecoItem;
    try {
        if (moedas.contains(edtPrecoItem)) {
            // The price before the document discount moves with it (the
            // products total is counted from it), so the discount per unit
            // stays.
            const Currency novo = moedas.value(edtPrecoItem);
            // Example: unit price 10, price before the discount 12, quantity 3. A new price of 11
            // makes it 12 + (11 - 10) = 13 and its total 39, and the difference of 2 per unit is
            // kept. precoUnitario receives the new value last because this line needs the old one.
            precoReal = precoReal + (novo - precoUnitario);
            precoRealTotal = decimal::totalDaLinha(item->_quantidade, precoReal);
            precoUnitario = novo;
        }
        // A typed line total wins over the calculated one: with quantity 3 and price 11 the line
        // would be 33, but a typed 32,99 stays 32,99.
        if (moedas.contains(edtPrecoTotalItem)) {
            precoTotal = moedas.value(edtPrecoTotalItem);
        } else if (moedas.contains(edtPrecoItem)) {
            // A new unit price with the line total left as shown: the line
            // follows the price.
            precoTotal = decimal::totalDaLinha(item->_quantidade, precoUnitario);
        }
        emCalculo = edtDescontoItem;
        // _vDesconto holds both parts, so a change in either one rebuilds the sum. With 10 stored,
        // 4 of them agreement, the field shows 6: typing 8 there gives 12, while changing the
        // agreement to 5 gives 11.
        if (moedas.contains(edtDescontoItem) || moedas.contains(edtDescontoConvenioICMS)) {
            const Currency convenio = moedas.contains(edtDescontoConvenioICMS) ? moedas.value(edtDescontoConvenioICMS)
                                                                               : item->_vDescontoConvenioICMS;
            // The item still holds its old agreement discount at this point, since that field is
            // written by the loop further down; the subtraction depends on it.
            const Currency digitado = moedas.contains(edtDescontoItem)
                                          ? moedas.value(edtDescontoItem)
                                          : item->_vDesconto - item->_vDescontoConvenioICMS;
            desconto = digitado + convenio;
        }
    } catch (const std::exception&) {
        foraDoLimite(emCalculo, rotulos_.value(emCalculo));
        return false;
    }
    // No check that can refuse comes after this line, so the item receives either all the new
    // amounts or none.
    item->_precoUnitario = precoUnitario;
    item->_PrecoReal = precoReal;
    item->_PrecoRealTotal = precoRealTotal;
    item->_precoTotal = precoTotal;
    item->_vDesconto = desconto;
    for (const CampoValor& c : valores_) {
        // An edit missing from lidos was not changed or is not saved, and the item keeps its
        // value. The price, total and discount are not in valores_, so this loop does not write
        // over the amounts just stored.
        if (!c.salva || !lidos.contains(c.edit)) continue;
        if (c.moeda)
            item->*(c.moeda) = moedas.value(c.edit);
        else
            item->*(c.numero) = lidos.value(c.edit);
    }

    // Codes are written when the operator changed them: a stored code longer
    // than its edit (an NCM with dots) is shown cut and must not be cut.
    if (mudou(edtNCMItem)) item->_NCM = edtNCMItem->text();
    if (mudou(edtCest)) item->_CEST_Opc = edtCest->text();
    if (mudou(edtCFOPItem)) item->_CFOP = edtCFOPItem->text();
    if (mudou(edtCodigoFCIItem)) item->_codigoFCI = edtCodigoFCIItem->text();
    // The origin before the situation code built from it.
    if (mudou(edtOrigemICMS) || mudou(edtCSTICMS)) {
        item->_Orig_ICMS = edtOrigemICMS->text();
        item->_CST_ICMS = edtOrigemICMS->text() + edtCSTICMS->text();
    }
    for (const CampoTexto& c : textos_)
        if (mudou(c.edit)) item->*(c.campo) = c.edit->text();

    // The number is copied first, so the calls after the dialog closes depend on it and not on the
    // item pointer.
    const int numero = item->_numeroItem;
    accept();
    if (Principal) {
        Principal->aposSalvarItemEditado(numero);
        Principal->espelharItemEditado(numero);
    }
    return true;
}

// Leaving does not undo what was already written on loss of focus or by the exchange-coupon box;
// just the changes waiting for the save are dropped.
void TfrmEditarItem::BtnMdSairClick() { reject(); }

void TfrmEditarItem::closeEvent(QCloseEvent* evento) { QDialog::closeEvent(evento); }

// --- saves on exit ------------------------------------------------------------------------------

void TfrmEditarItem::chkCupomTrocaClick() {
    // Written at once, without waiting for the save, and passed on to the sale screen. If no item
    // answers to the displayed number, the click changes nothing but the box.
    if (TItemNF* item = itemMostrado()) {
        item->_imprimeCupomTroca = chkCupomTroca->isChecked();
        Principal->espelharItemEditado(item->_numeroItem);
    }
}

void TfrmEditarItem::edtNCMItemExit() {
    // Only a text of full length is written on leaving, so a half-typed code does not reach the
    // item from here.
    if (edtNCMItem->text().size() != 8) return;
    if (TItemNF* item = itemMostrado()) {
        item->_NCM = edtNCMItem->text();
        Principal->espelharItemEditado(item->_numeroItem);
    }
}

void TfrmEditarItem::edtCestExit() {
    // Same rule as for the NCM, with the seven characters of this field.
    if (edtCest->text().size() != 7) return;
    if (TItemNF* item = itemMostrado()) {
        item->_CEST_Opc = edtCest->text();
        Principal->espelharItemEditado(item->_numeroItem);
    }
}

void TfrmEditarItem::edtCFOPItemExit() {
    // Four characters are required here, so a CFOP still being typed changes neither the item nor
    // the grid.
    if (edtCFOPItem->text().size() != 4) return;
    TItemNF* item = itemMostrado();
    if (!item) return;
    item->_CFOP = edtCFOPItem->text();
    QTableWidget* grid =
        Principal->pgcNFC->currentWidget() == Principal->tsNFE ? Principal->sgProdutosE : Principal->sgProdutosC;
    // Here the item's number serves directly as the row of the grid. The bounds keep the title row
    // out, as well as numbers beyond the last row.
    if (item->_numeroItem > 0 && item->_numeroItem < grid->rowCount()) {
        QTableWidgetItem* c = grid->item(item->_numeroItem, 8);
        // An empty cell has no item object yet, so one is created; the grid takes ownership of it.
        if (!c) grid->setItem(item->_numeroItem, 8, c = new QTableWidgetItem);
        c->setText(item->_CFOP);
    }
    Principal->espelharItemEditado(item->_numeroItem);
}

void TfrmEditarItem::edtCodigoFCIItemExit() {
    // Has no length condition, so an emptied field clears the stored code. Leaving edtLocalEntrega
    // runs this too.
    if (TItemNF* item = itemMostrado()) {
        item->_codigoFCI = edtCodigoFCIItem->text();
        Principal->espelharItemEditado(item->_numeroItem);
    }
}

void TfrmEditarItem::mmoInfAdicionalExit() {
    TItemNF* item = itemMostrado();
    if (!item) return;
    // Serves the memo and the four origin fields alike: leaving any of the five writes the memo's
    // text, even if it did not change.
    item->_especificacao = mmoInfAdicional->toPlainText();
    // The origin data of a return is stored as a set. With the note, series and item number typed
    // but the item code blank, none of the four is written and the item keeps what it had.
    if (!edtCodigoItemOrigem->text().isEmpty() && !edtNotaOrigem->text().isEmpty() &&
        !edtSerieNotaOrigem->text().isEmpty() && !edtNumItemNotaOrigem->text().isEmpty()) {
        item->_dadosDevolucaoFornecedor._codigoItem = edtCodigoItemOrigem->text();
        item->_dadosDevolucaoFornecedor._numeroNota = edtNotaOrigem->text();
        item->_dadosDevolucaoFornecedor._serieNota = edtSerieNotaOrigem->text();
        item->_dadosDevolucaoFornecedor._numeroItem = edtNumItemNotaOrigem->text();
    }
    Principal->espelharItemEditado(item->_numeroItem);
}
