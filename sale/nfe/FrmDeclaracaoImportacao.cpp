/*
 * Builds and runs the import form of an NF-e. The constructor creates the fields, installs the key
 * filters and fills the state list from the database; the two combo handlers open or close the
 * fields that depend on the transport and on whom the import is for. Confirming copies the country
 * and the foreigner's id into Principal->dest, which the sale shares, and closes the dialog. The
 * other values stay in the widgets.
 */
#include "sale/nfe/FrmDeclaracaoImportacao.h"

#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "platform/db/Query.h"
#include "platform/ui/CampoData.h"
#include "sale/screen/FrmPrincipal.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor COR_JANELA(Qt::white);
const QColor COR_INFO(255, 255, 225);  // clInfoBk

// Tells by the background whether a field takes input. It changes the palette alone, so the caller
// has to enable or disable the widget itself.
void pintar(QWidget* w, bool editavel) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, editavel ? COR_JANELA : COR_INFO);
    w->setPalette(p);
}

// Upper case as the operator types.
void maiusculas(QLineEdit* e) {
    // textEdited follows the user's edits and not setText, so the replacement below does not call
    // this handler again.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t == t.toUpper()) return;
        // setText moves the cursor to the end; unless it is put back, a letter typed in the middle
        // of a word would send the next one to the end.
        const int cursor = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(cursor);
    });
}

}  // namespace

TfrmDeclaracaoImportacao::TfrmDeclaracaoImportacao(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmDeclaracaoImportacao"));
    setWindowTitle(QStringLiteral("Formulário de Importação"));
    const auto edit = [this](const char* nome, int maximo) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(maximo);
        return e;
    };
    edtnrDI = edit("edtnrDI", 10);
    dtpDI = new TCampoData(QDate::currentDate(), this);
    edtLocalDes = edit("edtLocalDes", 40);
    edtUFDes = new QComboBox(this);
    edtUFDes->setEditable(true);
    dtpDes = new TCampoData(QDate::currentDate(), this);
    edtcdExp = edit("edtcdExp", 10);
    edtcdFab = edit("edtcdFab", 10);
    edtnmPais = edit("edtnmPais", 40);
    edtcdPais = edit("edtcdPais", 10);
    cbxVia = new QComboBox(this);
    // The order matters: cbxViaChange takes index 0 as the sea route.
    cbxVia->addItems({QStringLiteral("Marítima"), QStringLiteral("Fluvial"), QStringLiteral("Lacustre"),
                      QStringLiteral("Aérea"), QStringLiteral("Postal"), QStringLiteral("Ferroviária"),
                      QStringLiteral("Rodoviária"), QStringLiteral("Conduto / Rede Transmissão"),
                      QStringLiteral("Meios Próprios"), QStringLiteral("Entrada / Saída ficta")});
    // Set before the signals are connected, so no handler runs for it; the dependent panels are
    // closed by hand further down.
    cbxVia->setCurrentIndex(-1);
    pnlMaritimo = new QWidget(this);
    edtvlAFRMM = new QLineEdit(pnlMaritimo);
    edtvlAFRMM->setMaxLength(10);
    edtvlAFRMM->setToolTip(QStringLiteral(
        "Informar o valor da AFRMM - Adicional ao Frete para Renovação da Marinha Mercante no caso da via de "
        "transporte marítima."));
    (new QHBoxLayout(pnlMaritimo))->addWidget(edtvlAFRMM);
    cbxIntermediacao = new QComboBox(this);
    // The order matters here too: cbxIntermediacaoChange takes 1 and 2 as an import made for
    // another company.
    cbxIntermediacao->addItems({QStringLiteral("Importação por conta própria"),
                                QStringLiteral("Importação por conta e ordem"),
                                QStringLiteral("Importação por encomenda")});
    cbxIntermediacao->setCurrentIndex(-1);
    pnlEncomenda = new QWidget(this);
    edtCNPJAd = new QLineEdit(pnlEncomenda);
    edtCNPJAd->setMaxLength(14);
    edtUFCNPJAd = new QLineEdit(pnlEncomenda);
    edtUFCNPJAd->setMaxLength(2);
    auto* enc = new QFormLayout(pnlEncomenda);
    enc->addRow(QStringLiteral("CNPJ adquirente/encomendante"), edtCNPJAd);
    enc->addRow(QStringLiteral("UF do CNPJ"), edtUFCNPJAd);
    edtIdEstrangeiro = edit("edtIdEstrangeiro", 20);
    edtIdEstrangeiro->setToolTip(QStringLiteral(
        "No caso de operação com o exterior, ou para comprador estrangeiro informar a tag \"idEstrangeiro\", com o "
        "número do passaporte ou outro documento legal para identificar pessoa estrangeira."));
    pnlMaritimo->setEnabled(false);
    pnlEncomenda->setEnabled(false);
    for (QLineEdit* e : {edtLocalDes, edtnmPais, edtUFCNPJAd, edtIdEstrangeiro}) maiusculas(e);
    for (QLineEdit* e : {edtnrDI, edtvlAFRMM, edtCNPJAd, edtcdExp, edtcdFab, edtcdPais})
        instalarFiltroTecla(e, filtrarTeclaDecimal);

    btnConfirmar = new QPushButton(QStringLiteral("[F2] Confirmar"), this);
    // Without this, Enter in a field could press the button and confirm a half-filled form.
    btnConfirmar->setAutoDefault(false);
    menu = new QMenu(this);
    Confirmar1 = menu->addAction(QStringLiteral("Confirmar"));
    Confirmar1->setShortcut(Qt::Key_F2);
    // Added to the form as well as to the menu, so that F2 works while the menu is closed.
    addAction(Confirmar1);
    connect(Confirmar1, &QAction::triggered, this, &TfrmDeclaracaoImportacao::btnConfirmarClick);
    connect(btnConfirmar, &QPushButton::clicked, this, &TfrmDeclaracaoImportacao::btnConfirmarClick);
    connect(cbxVia, &QComboBox::currentIndexChanged, this, &TfrmDeclaracaoImportacao::cbxViaChange);
    connect(cbxIntermediacao, &QComboBox::currentIndexChanged, this,
            &TfrmDeclaracaoImportacao::cbxIntermediacaoChange);

    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Número da DI"), edtnrDI);
    f->addRow(QStringLiteral("Data do Registro da DI"), dtpDI);
    f->addRow(QStringLiteral("Local do desembaraço"), edtLocalDes);
    f->addRow(QStringLiteral("UF do desembaraço"), edtUFDes);
    f->addRow(QStringLiteral("Data do desembaraço"), dtpDes);
    f->addRow(QStringLiteral("Código do exportador"), edtcdExp);
    f->addRow(QStringLiteral("Código do fabricante"), edtcdFab);
    f->addRow(QStringLiteral("País"), edtnmPais);
    f->addRow(QStringLiteral("Código do país"), edtcdPais);
    f->addRow(QStringLiteral("Via de transporte"), cbxVia);
    f->addRow(QStringLiteral("Valor da AFRMM"), pnlMaritimo);
    f->addRow(QStringLiteral("Intermediação"), cbxIntermediacao);
    f->addRow(QString(), pnlEncomenda);
    f->addRow(QStringLiteral("Identificação do Estrangeiro"), edtIdEstrangeiro);
    auto* v = new QVBoxLayout(this);
    v->addLayout(f);
    v->addWidget(btnConfirmar);

    // The states of the clearance.
    db::Query q(DModulo->Conexao);
    q.setSQL(QStringLiteral("Select dsUf From Estado {NOLOCK}"));
    preencherListaComConsulta(q, edtUFDes);
    // An empty QComboBox selects the first entry it is given; -1 leaves the state to be chosen.
    edtUFDes->setCurrentIndex(-1);
}

void TfrmDeclaracaoImportacao::cbxViaChange(int indice) {
    // Any route other than 0, the -1 of no choice included, closes the AFRMM field and empties it,
    // so that an amount typed earlier does not linger.
    const bool maritima = indice == 0;
    pnlMaritimo->setEnabled(maritima);
    if (!maritima) edtvlAFRMM->clear();
    pintar(edtvlAFRMM, maritima);
}

void TfrmDeclaracaoImportacao::cbxIntermediacaoChange(int indice) {
    // Going back to 0 or to no choice clears the CNPJ and its state, which belong to the other
    // company.
    const bool terceiro = indice == 1 || indice == 2;
    pnlEncomenda->setEnabled(terceiro);
    for (QLineEdit* e : {edtCNPJAd, edtUFCNPJAd}) {
        if (!terceiro) e->clear();
        pintar(e, terceiro);
    }
}

void TfrmDeclaracaoImportacao::btnConfirmarClick() {
    if (Principal && Principal->dest) {
        TDestinatario2G& d = *Principal->dest;
        d._cPais = edtcdPais->text();
        d._xPais = RetiraAcento(edtnmPais->text());
        // A blank id leaves the one the recipient already has, whereas the country code and name
        // are overwritten even when blank.
        if (!edtIdEstrangeiro->text().isEmpty()) d._idEstrangeiro = edtIdEstrangeiro->text();
    }
    accept();
}
