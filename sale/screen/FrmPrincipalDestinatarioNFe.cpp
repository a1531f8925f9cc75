// The NF-e tab's small routines that the recipient form calls when a note is
// started, confirmed or dropped: the options panel, the price and unit fields
// of a return, the CST/CSOSN list, and the totals' clearing and edit rule.

#include "sale/screen/FrmPrincipalInterno.h"

#include "core/DataModulo.h"
#include "core/FuncoesConsulta.h"
#include "sale/nfe/FrmDestinatario.h"
#include "platform/db/Query.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {
// Controls which NF-e fields the operator can edit, shows that state by their background colour,
// and refills the tax situation list. habilitarCampo changes state and colour together, while
// pintarCampo changes the colour alone for callers that set the state themselves. Editing of the
// totals depends on the CkbEditar box and on the note's natureza.
const QColor COR_JANELA(Qt::white);
const QColor COR_INFO(255, 255, 225);  // clInfoBk
} // namespace

void principal_interno::pintarCampo(QWidget* w, bool editavel) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, editavel ? COR_JANELA : COR_INFO);
    w->setPalette(p);
}

void principal_interno::habilitarCampo(QWidget* w, bool sim) {
    w->setEnabled(sim);
    pintarCampo(w, sim);
}

using principal_interno::habilitarCampo;
using principal_interno::pintarCampo;

void TPrincipal::habilitaPainel(bool habilitarPainel) {
    // The casts give the braced list a single element type; with mixed widget pointers it could
    // not be deduced.
    for (QWidget* w : {static_cast<QWidget*>(pnlOpcao), static_cast<QWidget*>(CkbDtSaida),
                       static_cast<QWidget*>(CkbDuplicata), static_cast<QWidget*>(ckbHabilitarCampoIPI),
                       static_cast<QWidget*>(CkbFatura)})
        w->setEnabled(habilitarPainel);
}

// Types 1, 9 and 2 unlock one field and leave the other as it stands; other types set both.
void TPrincipal::configurarTelaDevolucao(int tipo) {
    if (tipo == 1 || tipo == 9) {
        habilitarCampo(EdtPreco, true);
    } else if (tipo == 2) {
        habilitarCampo(EdtUnd, true);
    } else {
        habilitarCampo(EdtPreco, liberarPrecoVenda);
        habilitarCampo(EdtUnd, false);
    }
}

void TPrincipal::montarComboCST_CSOSN() {
    db::Query q(DModulo->Conexao);
    const bool simples = vTipoEmpresa.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
    q.setSQL(QStringLiteral("Select dsSituacaoTributaria From CodigoST {NOLOCK} where {LEN}(dsSituacaoTributaria) = "
                            ":TAMANHO Order By dsSituacaoTributaria"));
    // The company type picks the code length: " s " is trimmed and matched without case, giving 4,
    // while "N" gives 3.
    q.param(QStringLiteral("TAMANHO"), simples ? 4 : 3);
    q.open();
    // Cleared only after the query has opened, so a query that throws leaves the previous list in
    // place.
    cbxCST->clear();
    preencherListaComConsulta(q, cbxCST);
}

void TPrincipal::limpaTotaisNFE() {
    for (QLineEdit* e : {EdtBaseCalculoICMS, EdtValorIcms, EdtBaseCalcIcmsSub, EdtIcmsSub, EdtTotalIpi, EdtvlPIS,
                         EdtvlCOFINS, edtvlSeguro, EdtOutrasDesp, EdtBaseCalculoISSQN, EdtValorISSQN, EdtVlFrete})
        e->setText(QStringLiteral("0,00"));
    if (QLabel* rotulo = lbl30()) rotulo->setText(QStringLiteral("Tipo de Frete"));
}

void TPrincipal::liberarEdicaoTotaisNFE() {
    const int natureza = FrmDestinatario ? FrmDestinatario->natureza() : opcoesDocumento_.natureza;
    const bool editar = CkbEditar->isChecked();
    // This case returns early, so fields it does not name, such as EdtTotal, keep their current
    // state.
    if (editar && natureza == 8) {
        for (QLineEdit* e : {EdtValorIcms, EdtIcmsSub, EdtBaseCalcIcmsSub, EdtTotalIpi}) habilitarCampo(e, true);
        for (QLineEdit* e : {edtvlSeguro, EdtOutrasDesp}) {
            e->setText(QStringLiteral("0,00"));
            habilitarCampo(e, true);
        }
        EdtDesconto->setText(QStringLiteral("0,00"));
        habilitarCampo(EdtDesconto, false);
        return;
    }
    for (QLineEdit* e : {EdtBaseCalculoICMS, EdtValorIcms, EdtBaseCalcIcmsSub, EdtIcmsSub, EdtTotalIpi, edtVlII,
                         EdtvlPIS, EdtvlCOFINS, EdtVlFrete, edtvlSeguro, EdtOutrasDesp, EdtSubTotal, EdtTotal}) {
        // Insurance and other expenses stay editable even with the box unticked; the other fields
        // follow the box.
        const bool sim = editar || e == edtvlSeguro || e == EdtOutrasDesp;
        e->setEnabled(sim);
        // EdtTotal is enabled or disabled like the rest but keeps its own colour.
        if (e != EdtTotal) pintarCampo(e, sim);
    }
}

// Finds the freight label by its buddy link among the direct children of the field's parent. Null
// means no parent or no such label, and limpaTotaisNFE then skips the caption.
QLabel* TPrincipal::lbl30() const {
    if (!EdtVlFrete || !EdtVlFrete->parentWidget()) return nullptr;
    for (QLabel* l : EdtVlFrete->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->buddy() == EdtVlFrete) return l;
    return nullptr;
}
