/*
 * Builds a form of labelled text fields and lists for a new vehicle and closes it on confirmation.
 * Two local helpers in the constructor create each field and add its row, so the order of the
 * calls is the order on screen. Only the fields that other code needs by name are kept in members;
 * the rest live as children of the dialog. The button and F2 both end in BtBtnConfirmarClick.
 */
#include "sale/dialogs/FrmInfoCarro.h"

#include "core/TeclaEnter.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TFormInfoCarro::TFormInfoCarro(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("FormInfoCarro"));
    setWindowTitle(QStringLiteral("Detalhamento de veículo novo (somente para carros zero Km)"));
    auto* f = new QFormLayout;
    // Creates a text field with its row and returns it, so the caller may keep the pointer or
    // ignore it. A maximo of 0 sets no limit and leaves QLineEdit's own default.
    const auto edit = [this, f](const QString& rotulo, int maximo, const QString& inicial = QString()) {
        auto* e = new QLineEdit(inicial, this);
        if (maximo > 0) e->setMaxLength(maximo);
        f->addRow(rotulo, e);
        return e;
    };
    // Adding items to an empty combo box selects the first one, so the order of itens also decides
    // the initial choice: CbxTpOp starts at "Outros".
    const auto lista = [this, f](const QString& rotulo, const QStringList& itens) {
        auto* c = new QComboBox(this);
        c->addItems(itens);
        f->addRow(rotulo, c);
        return c;
    };
    CbxTpOp = lista(QStringLiteral("Tipo de Operação"),
                    {QStringLiteral("Outros"), QStringLiteral("Venda concessionária"),
                     QStringLiteral("Faturamento direto"), QStringLiteral("Venda direta")});
    EdtChassi = edit(QStringLiteral("Chassi do veículo"), 17);
    edit(QStringLiteral("Número de Motor"), 21);
    edit(QStringLiteral("Potência"), 4);
    edit(QStringLiteral("CM3"), 4);
    edit(QStringLiteral("Ano de Fabricação"), 4);
    edit(QStringLiteral("Ano do Modelo de \nFabricação"), 4);
    edit(QStringLiteral("CMKG"), 9, QStringLiteral("0"));
    lista(QStringLiteral("Condição do VIN"), {QStringLiteral("R"), QStringLiteral("V")});
    lista(QStringLiteral("Restrição"),
          {QStringLiteral("0 - Não há"), QStringLiteral("1 - Alienação Fiduciária"),
           QStringLiteral("2 - Arrendamento Mercantil"), QStringLiteral("3 - Reserva de Domínio"),
           QStringLiteral("4 - Penhor de Veículos"), QStringLiteral("9 - outras")});
    edit(QStringLiteral("Capacidade Máxima \nde Lotação"), 4);
    edit(QStringLiteral("Distância entre eixos"), 4);
    edit(QStringLiteral("Serial(série)"), 9);
    edit(QStringLiteral("Descrição da Cor"), 40);
    edit(QStringLiteral("Código da Cor"), 4);
    edit(QStringLiteral("Código Marca Modelo"), 6);
    edit(QStringLiteral("Tipo de Pintura"), 1);
    edit(QStringLiteral("Peso Líquido"), 9);
    edit(QStringLiteral("Peso Bruto"), 9);
    QStringList cores;
    const char* nomes[] = {"AMARELO", "AZUL",  "BEGE",  "BRANCA", "CINZA", "DOURADA", "GRENA", "LARANJA",
                           "MARROM",  "PRATA", "PRETA", "ROSA",   "ROXA",  "VERDE",   "VERMELHA", "FANTASIA"};
    // Numbers the colours from their position, padded to two digits: i = 0 gives "01-AMARELO" and
    // i = 15 gives "16-FANTASIA". Reordering nomes would therefore change the codes, and the bound
    // of 16 has to match the length of the array.
    for (int i = 0; i < 16; ++i)
        cores << QString::number(i + 1).rightJustified(2, QLatin1Char('0')) + QLatin1Char('-') + QString::fromLatin1(nomes[i]);
    lista(QStringLiteral("Código da Cor (DENATRAN)"), cores);
    lista(QStringLiteral("Tipo de veículo"),
          {QStringLiteral("06 AUTOMÓVEL "), QStringLiteral("14 CAMINHÃO "), QStringLiteral("13 CAMINHONETA "),
           QStringLiteral("24 CARGA / CAM  "), QStringLiteral("02 CICLOMOTO "), QStringLiteral("22 ESP / ÔNIBUS  "),
           QStringLiteral("07 MICROÔNIBUS "), QStringLiteral("23 MISTO / CAM  "), QStringLiteral("04 MOTOCICLO "),
           QStringLiteral("03 MOTONETA "), QStringLiteral("08 ÔNIBUS"), QStringLiteral("10 REBOQUE "),
           QStringLiteral("05 TRICICLO "), QStringLiteral("17 C. TRATOR  ")});
    lista(QStringLiteral("Espécie de veículo"),
          {QStringLiteral("2 CARGA "), QStringLiteral("4 CORRIDA "), QStringLiteral("6 ESPECIAL "),
           QStringLiteral("3 MISTO "), QStringLiteral("1 PASSAGEIRO "), QStringLiteral("5 TRAÇÃO ")});
    edit(QStringLiteral("Tipo de combustível"), 0);
    lista(QStringLiteral("Condição do veículo"),
          {QStringLiteral("1-Acabado"), QStringLiteral("2-Inacabado"), QStringLiteral("3-Semi-Acabado")});
    EdtRENAVAM = edit(QStringLiteral("RENAVAM"), 9);

    BtBtnConfirmar = new QPushButton(QStringLiteral("[F2] Confirmar"), this);
    BtBtnConfirmar->setToolTip(QStringLiteral("Confirmar e sair deste formulário"));
    // Stops Enter in a text field from confirming the form through QDialog's default button.
    BtBtnConfirmar->setAutoDefault(false);
    auto* menu = new QMenu(this);
    Confirmar1 = menu->addAction(QStringLiteral("Confirmar"));
    Confirmar1->setShortcut(Qt::Key_F2);
    // The menu is never popped up here and only holds the action; adding the action to the dialog
    // is what makes F2 work.
    addAction(Confirmar1);
    connect(Confirmar1, &QAction::triggered, this, &TFormInfoCarro::BtBtnConfirmarClick);
    connect(BtBtnConfirmar, &QPushButton::clicked, this, &TFormInfoCarro::BtBtnConfirmarClick);
    auto* v = new QVBoxLayout(this);
    v->addLayout(f);
    v->addWidget(BtBtnConfirmar);
    // Turns on the Enter-as-Tab switch, so that Enter moves through the fields.
    ProcessaMsg();
}

void TFormInfoCarro::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Done at every showing, not once in the constructor, so a reopened form also starts at its
    // first field. The base class handles the event first.
    CbxTpOp->setFocus();
}

// accept() hides the dialog without deleting it, so the typed values are still there if the same
// instance is shown again.
void TFormInfoCarro::BtBtnConfirmarClick() { accept(); }
