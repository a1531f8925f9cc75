/*
 * Collects a date range or a counter range in one of four dialogs and passes it as a request to a
 * single installed function. The base class builds the controls, swaps dates for counters as the
 * radio group changes, and pads the counters when their field loses focus. The subclasses supply
 * the titles, the choices and the counter width, and their button handlers decide which texts go
 * to pedir. The installed function is shared by all the dialogs and is looked up at the moment of
 * the request.
 */
#include "devices/FrmLeiturasECF.h"

#include "platform/ui/CampoData.h"
#include "platform/ui/GrupoOpcoes.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Empty until definirLeituraECF sets it, and pedir tests for that, since calling an empty
// std::function throws.
LeituraECF leituraInstalada;
}

LeituraECF definirLeituraECF(LeituraECF leitura) {
    // The old function is moved out before the new one takes its place, so a caller can keep the
    // result and install it again later.
    LeituraECF anterior = std::move(leituraInstalada);
    leituraInstalada = std::move(leitura);
    return anterior;
}

TFrmLeituraMemoriaECF::TFrmLeituraMemoriaECF(const QString& nome, const QString& titulo, const QStringList& itens,
                                             int largura, bool comImpressao, bool comMensagem, QWidget* pai)
    : QDialog(pai), larguraContador(largura) {
    // The object name doubles as the dialogo field of the request, so renaming a dialog changes
    // what the installed function receives.
    setObjectName(nome);
    setWindowTitle(titulo);
    // This requires the dialog to be created with new; one on the stack would be deleted a second
    // time.
    setAttribute(Qt::WA_DeleteOnClose);   // the dialog frees itself when closed
    RadioGroup1 = new TGrupoOpcoes(QStringLiteral("Faixa de dados"), itens, this);
    Label1 = new QLabel(QStringLiteral("Período"), this);
    Label5 = new QLabel(QStringLiteral("De"), this);
    Label2 = new QLabel(QStringLiteral("à"), this);
    DtInicial = new TCampoData(QDate::currentDate(), this);
    DtInicial->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DtInicial->setToolTip(QStringLiteral("Data de início para leitura da memória fiscal"));
    DtFinal = new TCampoData(QDate::currentDate(), this);
    DtFinal->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    DtFinal->setToolTip(QStringLiteral("Data final para leitura da memória fiscal"));
    EdtCOOi = new QLineEdit(this);
    EdtCOOf = new QLineEdit(this);
    for (QLineEdit* e : {EdtCOOi, EdtCOOf}) {
        e->setToolTip(QStringLiteral("Digite o COO inicial"));
        // The counters start hidden because the labels and visible fields begin in date mode;
        // RadioGroup1Click switches between the two.
        e->hide();
        e->installEventFilter(this);
    }
    // This label and the print button stay null in the dialogs that go without them, so later uses
    // test the pointer.
    if (comMensagem) lblMensagem = new QLabel(QString(), this);
    if (comImpressao) {
        BtnArqMFD = new QPushButton(QStringLiteral("Impressão"), this);
        connect(BtnArqMFD, &QPushButton::clicked, this, [this] { BtnArqMFDClick(); });
    }
    BitBtn1 = new QPushButton(QStringLiteral("Arquivo"), this);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    BtnSair = new QPushButton(QStringLiteral("Sai&r"), this);
    BtnSair->setToolTip(QStringLiteral("Fecha esta janela"));
    connect(BtnSair, &QPushButton::clicked, this, [this] { BtnSairClick(); });
    connect(RadioGroup1, &TGrupoOpcoes::clicado, this, [this] { RadioGroup1Click(); });

    auto* faixa = new QGridLayout;
    faixa->addWidget(Label1, 0, 0, 1, 4);
    faixa->addWidget(Label5, 1, 0);
    faixa->addWidget(DtInicial, 1, 1);
    // Shares its grid cell with the date field, as EdtCOOf does with DtFinal. That works because
    // one of each pair is hidden.
    faixa->addWidget(EdtCOOi, 1, 1);
    faixa->addWidget(Label2, 1, 2);
    faixa->addWidget(DtFinal, 1, 3);
    faixa->addWidget(EdtCOOf, 1, 3);
    auto* botoes = new QHBoxLayout;
    if (BtnArqMFD) botoes->addWidget(BtnArqMFD);
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BtnSair);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup1);
    layout->addLayout(faixa);
    if (lblMensagem) layout->addWidget(lblMensagem);
    layout->addLayout(botoes);
}

QString TFrmLeituraMemoriaECF::contadorFormatado(const QString& texto, int largura) {
    // A counter is digits, blanks around; anything else (a sign, a letter, a
    // blank between the digits) is no counter and reads 0: "-5" is not a
    // counter below zero, "+12" not 12.
    const QString t = texto.trimmed();
    // Eighteen digits always fit a qlonglong, whose largest value has nineteen, so the conversion
    // cannot overflow; longer texts read 0.
    bool ok = !t.isEmpty() && t.size() <= 18;
    // Comparing with '0' and '9' admits plain ASCII digits and refuses the digits of other
    // scripts.
    for (const QChar c : t) ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const qlonglong n = ok ? t.toLongLong(&ok) : 0;
    // The width is a minimum: at width 4, " 57 " gives "0057" and "5 7" gives "0000", but "12345"
    // stays whole.
    return QStringLiteral("%1").arg(ok ? n : 0, largura, 10, QLatin1Char('0'));
}

void TFrmLeituraMemoriaECF::RadioGroup1Click() {
    const int i = RadioGroup1->itemIndex();
    const bool contadores = i == 1;
    // With nothing selected the index is -1 and the fields stay as they are.
    if (i < 0) return;
    Label1->setText(contadores ? QStringLiteral("Redução") : QStringLiteral("Período"));
    Label5->setText(contadores ? QStringLiteral("Inicial") : QStringLiteral("De"));
    Label2->setText(contadores ? QStringLiteral("Final") : QStringLiteral("á"));
    DtInicial->setVisible(!contadores);
    DtFinal->setVisible(!contadores);
    EdtCOOi->setVisible(contadores);
    EdtCOOf->setVisible(contadores);
    // "Ato COTEPE 17/04" is a file only.
    if (BtnArqMFD && RadioGroup1->quantidade() > 2) BtnArqMFD->setEnabled(i != 2);
}

void TFrmLeituraMemoriaECF::EdtCOOiExit() { EdtCOOi->setText(contadorFormatado(EdtCOOi->text(), larguraContador)); }
void TFrmLeituraMemoriaECF::EdtCOOfExit() { EdtCOOf->setText(contadorFormatado(EdtCOOf->text(), larguraContador)); }

bool TFrmLeituraMemoriaECF::eventFilter(QObject* alvo, QEvent* evento) {
    // Padding happens on leaving the field, so it does not disturb typing. The event still goes on
    // to the base class, and the field handles its own loss of focus.
    if (evento->type() == QEvent::FocusOut) {
        if (alvo == EdtCOOi) EdtCOOiExit();
        else if (alvo == EdtCOOf) EdtCOOfExit();
    }
    return QDialog::eventFilter(alvo, evento);
}

// The last step of every request. The date check runs only when an end of the range is empty, so
// two filled counters pass without the hidden dates being looked at. TMFLMFS sends both ends
// empty, so its dates are checked although they are not handed over.
void TFrmLeituraMemoriaECF::pedir(bool impressao, const QString& inicio, const QString& fim) {
    // A date that is not one is read as empty: the fields say which.
    if ((inicio.isEmpty() || fim.isEmpty()) &&
        !TCampoData::conferidas({{DtInicial, QStringLiteral("inicial")}, {DtFinal, QStringLiteral("final")}}))
        return;
    if (leituraInstalada) leituraInstalada({objectName(), impressao, inicio, fim});
}

QString TFrmLeituraMemoriaECF::datas(const QString& formato, bool inicial) const {
    // QDate turns an invalid date into an empty text whatever the format, and that is the sign
    // pedir looks for.
    return (inicial ? DtInicial : DtFinal)->date().toString(formato);
}

// --- the four dialogs --------------------------------------------------------------------------

TMFLMFC::TMFLMFC(QWidget* pai)
    : TFrmLeituraMemoriaECF(QStringLiteral("MFLMFC"), QStringLiteral("MFLMFC"),
                            {QStringLiteral("Período"), QStringLiteral("CRZ"), QStringLiteral("Ato COTEPE 17/04")}, 4,
                            true, false, pai) {}

void TMFLMFC::BtnArqMFDClick() {
    const int i = RadioGroup1->itemIndex();
    // Both date choices print with the slashed format; the counters go as the fields hold them.
    // With no choice made, nothing is requested.
    if (i == 0 || i == 2) pedir(true, datas(QStringLiteral("dd/MM/yyyy"), true), datas(QStringLiteral("dd/MM/yyyy"), false));
    else if (i == 1) pedir(true, EdtCOOi->text(), EdtCOOf->text());
}

void TMFLMFC::BitBtn1Click() {
    const int i = RadioGroup1->itemIndex();
    // The format depends on the choice: 5 March 2024 goes out as "05/03/2024" for the period and
    // as "05032024" for the third choice.
    if (i == 0) pedir(false, datas(QStringLiteral("dd/MM/yyyy"), true), datas(QStringLiteral("dd/MM/yyyy"), false));
    else if (i == 1) pedir(false, EdtCOOi->text(), EdtCOOf->text());
    else if (i == 2) pedir(false, datas(QStringLiteral("ddMMyyyy"), true), datas(QStringLiteral("ddMMyyyy"), false));
}

TMFLMFS::TMFLMFS(QWidget* pai)
    : TFrmLeituraMemoriaECF(QStringLiteral("MFLMFS"), QStringLiteral("MFLMFS"),
                            {QStringLiteral("Período"), QStringLiteral("CRZ")}, 4, true, false, pai) {}

// Neither button passes a range, so the installed function can tell print from file but not which
// dates or counters were chosen.
void TMFLMFS::BtnArqMFDClick() { pedir(true, {}, {}); }
void TMFLMFS::BitBtn1Click() { pedir(false, {}, {}); }

TFrmEspelhoMDF::TFrmEspelhoMDF(QWidget* pai)
    : TFrmLeituraMemoriaECF(QStringLiteral("FrmEspelhoMDF"), QStringLiteral("Espelho MDF"),
                            {QStringLiteral("Período"), QStringLiteral("COO")}, 6, false, true, pai) {}

// Counters are six digits wide here, so 57 becomes "000057", against four in the fiscal-memory
// dialogs. No print button is created.
TFrmArqMDF::TFrmArqMDF(QWidget* pai)
    : TFrmLeituraMemoriaECF(QStringLiteral("FrmArqMDF"), QStringLiteral("Arquivo MFD"),
                            {QStringLiteral("Período"), QStringLiteral("COO")}, 6, false, true, pai) {}

void TFrmArqMDF::BitBtn1Click() {
    // Dates go without separators. Everything other than the first choice, including no choice at
    // all, sends the counter fields.
    if (RadioGroup1->itemIndex() == 0)
        pedir(false, datas(QStringLiteral("ddMMyyyy"), true), datas(QStringLiteral("ddMMyyyy"), false));
    else
        pedir(false, EdtCOOi->text(), EdtCOOf->text());
}
