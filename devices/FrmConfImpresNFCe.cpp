/*
 * Shows the printer settings of one program, read from Quorvel.ini, and writes them back once the
 * access code has been typed. The constructor builds the controls, loads the code and the three
 * stored values, and fills the caller's references at once, before anything is confirmed. The
 * event filter on the code field unlocks the confirm button, and both that button and F2 end in
 * btnConfirmarCClick. That method takes the values from the controls, so the caller's references
 * are not updated by saving.
 */
#include "devices/FrmConfImpresNFCe.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "core/PerfilInstalacao.h"
#include "platform/Excecao.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ports/PdvDevice.h"
#include "platform/ui/Mensagem.h"
#include "devices/PdvPosPrinter.h"

namespace {

const QString KELV100 = QStringLiteral("KELV100");
const QString PREVENDA = QStringLiteral("PREVENDA");
const QString CHAVE_PADRAO = QStringLiteral("VIRDANE");
// Upper limit of serial ports put in the port box; buscarPortas drops those beyond it.
constexpr int MAXIMO_PORTAS_SERIAIS = 64;

QString caminhoQuorvel() { return caminhoNaInstalacao(QStringLiteral("Quorvel.ini")); }

// The Quorvel.ini sections of one program: one for the flag, one for the port and one for the
// model.
struct Chaves {
    QString secaoFlag, secaoPorta, secaoModelo;
};

// Every name other than KELV100 gets the PREVENDA sections, so a caller that must leave other
// programs alone has to test the name first, as the constructor does.
Chaves chavesDe(const QString& executavel) {
    if (executavel == KELV100)
        return {QStringLiteral("IMP_KELV"), QStringLiteral("PORTAIMP_KELV"), QStringLiteral("PosPrinter_KELV")};
    return {QStringLiteral("IMP_PREVENDA"), QStringLiteral("PORTAIMP_PREVENDA"), QStringLiteral("PosPrinter_PREVENDA")};
}

}  // namespace

QString chaveConfiguracaoImpressora() {
    const QString chave = ArquivoIni::lerTexto(caminhoNaInstalacao(QString::fromLatin1(ARQUIVO_INSTALACAO)),
                                               QStringLiteral("Impressora"), QStringLiteral("Chave"), CHAVE_PADRAO);
    // The default above stands in for a missing key; this line covers a value that comes back
    // empty. An empty code would equal the still empty field at the first key typed and unlock the
    // confirm button.
    return chave.isEmpty() ? CHAVE_PADRAO : chave;
}

TFormConfImpresNFCe::TFormConfImpresNFCe(QWidget* AOwner, TPdvPosPrinter& componentePdv, QString& modeloImpressora,
                                         QString& portaImpressora, int& driveSpooler, const QString& executavel)
    : QDialog(AOwner), componentePdv_(componentePdv), nomeExecutavel_(executavel.toUpper()) {
    // The controls must exist before anything below fills them. The code is read once here, so a
    // change to Instalacao.ini shows up the next time the form is opened.
    criarControles();
    chave_ = chaveConfiguracaoImpressora();

    // The models go in by enum order, without gaps, because the position in the box is what is
    // stored as Modelo and handed back in driveSpooler.
    for (int m = ppTexto; m <= ppExterno; ++m) cbxModelo->addItem(nomeDoModelo(static_cast<TPdvPosPrinterModelo>(m)));
    cbxModelo->setCurrentIndex(-1);

    QString textoPorta;
    if (executavel == KELV100 || executavel == PREVENDA) {
        const Chaves c = chavesDe(executavel);
        ArquivoIni ini(caminhoQuorvel());
        ini.carregar();
        modeloImpressora = ini.texto(c.secaoFlag, QStringLiteral("flag")).toUpper();
        textoPorta = ini.texto(c.secaoPorta, QStringLiteral("Porta"));
        // By the login's own rule: «2a» is no model, never model 2. The screen
        // says so and shows no model, so that saving writes only one chosen here.
        int modelo = -1;
        try {
            modelo = ini.inteiroDaChave(c.secaoModelo, QStringLiteral("Modelo"),
                                        static_cast<int>(componentePdv_.Modelo()));
        } catch (const Excecao& e) {
            ui::aviso(mensagemDe(e) + QStringLiteral(" Escolha o modelo nesta tela e confirme."));
        }
        // A number outside the box selects nothing: with models 0 to 12, a stored 13 or -3 gives
        // -1, while 12 selects the last one.
        cbxModelo->setCurrentIndex(modelo >= 0 && modelo < cbxModelo->count() ? modelo : -1);
    }
    // Still -1 when the program name was not one of the two, since the box was cleared of its
    // selection above.
    driveSpooler = cbxModelo->currentIndex();

    buscarPortas();
    // Must follow buscarPortas, which clears the box together with its text. The box is editable,
    // so a stored port that is not in the list is shown all the same.
    cbxPorta->setCurrentText(textoPorta);

    (modeloImpressora == QLatin1String("SPOOLER") ? rbSpooler : rbPrintBat)->setChecked(true);
    Q_UNUSED(portaImpressora);
}

// Lays out the form at fixed positions. The controls get the form or the group box as parent, so
// Qt frees them with the form and no destructor is needed.
void TFormConfImpresNFCe::criarControles() {
    setWindowTitle(QStringLiteral("Define o modelo da Impressora 40 colunas"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(417, 290);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPointSize(8);
    setFont(fonte);

    rgImpressora = new QGroupBox(QStringLiteral("Modelo de impressora"), this);
    rgImpressora->setObjectName(QStringLiteral("rgImpressora"));
    QFont negrito = fonte;
    negrito.setBold(true);
    rgImpressora->setFont(negrito);
    rgImpressora->setToolTip(
        QStringLiteral("Define qual o modelo de impressora para impressão dos compravantes, neste computador."));
    rgImpressora->setGeometry(8, 8, 401, 65);
    rbPrintBat = new QRadioButton(QStringLiteral("Print.bat"), rgImpressora);
    rbPrintBat->setGeometry(12, 22, 180, 18);
    rbSpooler = new QRadioButton(QStringLiteral("Spooler (Impressora Windows)"), rgImpressora);
    rbSpooler->setGeometry(12, 42, 250, 18);
    grupo_ = new QButtonGroup(this);
    // These ids are what itemSelecionado returns and what btnConfirmarCClick branches on, so they
    // must change together.
    grupo_->addButton(rbPrintBat, 0);
    grupo_->addButton(rbSpooler, 1);

    Label1 = new QLabel(QStringLiteral("Modelo Spooler"), this);
    Label1->setGeometry(8, 82, 200, 16);
    cbxModelo = new QComboBox(this);
    cbxModelo->setObjectName(QStringLiteral("cbxModelo"));
    cbxModelo->setEditable(false);
    cbxModelo->setGeometry(8, 100, 401, 22);
    Label1->setBuddy(cbxModelo);

    Label4 = new QLabel(QStringLiteral("Porta"), this);
    Label4->setGeometry(8, 130, 200, 16);
    cbxPorta = new QComboBox(this);
    cbxPorta->setObjectName(QStringLiteral("cbxPorta"));
    cbxPorta->setEditable(true);
    cbxPorta->setGeometry(8, 148, 373, 22);
    Label4->setBuddy(cbxPorta);
    // The search button has no action: the list is built when the form opens.
    btSearchPorts = new QToolButton(this);
    btSearchPorts->setText(QStringLiteral("..."));
    btSearchPorts->setToolTip(QStringLiteral("Procurar Impressoras USB"));
    btSearchPorts->setGeometry(385, 148, 24, 22);

    lblChave = new QLabel(QStringLiteral("Chave"), this);
    lblChave->setGeometry(8, 178, 200, 16);
    edtChave = new QLineEdit(this);
    edtChave->setObjectName(QStringLiteral("edtChave"));
    // A code longer than eight characters in Instalacao.ini could not be typed here and would
    // never match.
    edtChave->setMaxLength(8);
    edtChave->setEchoMode(QLineEdit::Password);
    edtChave->setGeometry(8, 196, 120, 22);
    lblChave->setBuddy(edtChave);
    // The filter sends the field's key presses to edtChaveKeyPress, the one place that enables the
    // confirm button.
    edtChave->installEventFilter(this);

    btnConfirmarC = new QPushButton(QStringLiteral("[F2] Confirmar"), this);
    btnConfirmarC->setToolTip(QStringLiteral("Confirmar"));
    btnConfirmarC->setGeometry(8, 250, 130, 30);
    // Locked until the code matches; Confirmar1Click tests this same state, so F2 is held back as
    // well.
    btnConfirmarC->setEnabled(false);
    btnSairC = new QPushButton(QStringLiteral("[F4] Sair"), this);
    btnSairC->setToolTip(QStringLiteral("Fechar a tela"));
    btnSairC->setGeometry(279, 250, 130, 30);
    // Enter belongs to the code field, never to a default button.
    for (QPushButton* b : {btnConfirmarC, btnSairC}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(btnConfirmarC, &QPushButton::clicked, this, [this] { btnConfirmarCClick(); });
    connect(btnSairC, &QPushButton::clicked, this, [this] { btnSairCClick(); });

    pmDefineImpressora = new QMenu(this);
    Confirmar1 = pmDefineImpressora->addAction(QStringLiteral("Confirmar"));
    Confirmar1->setShortcut(QKeySequence(Qt::Key_F2));
    Confirmar1->setShortcutContext(Qt::WindowShortcut);
    connect(Confirmar1, &QAction::triggered, this, [this] { Confirmar1Click(); });
    // "Sair" carries F4 but has no action of its own.
    Sair1 = pmDefineImpressora->addAction(QStringLiteral("Sair"));
    Sair1->setShortcut(QKeySequence(Qt::Key_F4));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    // The actions are added to the form as well as to the menu, so that their shortcuts answer
    // while the menu is closed.
    addAction(Confirmar1);
    addAction(Sair1);
    // The form's own menu replaces the standard one of these controls, including the editing menu
    // of the code field. The click position is relative to the control clicked, hence the capture
    // of w by value and the mapping through it.
    for (QWidget* w : std::initializer_list<QWidget*>{this, rgImpressora, cbxModelo, cbxPorta, edtChave}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& p) { pmDefineImpressora->popup(w->mapToGlobal(p)); });
    }
}

void TFormConfImpresNFCe::definirImpressora(QWidget* dono, TPdvPosPrinter& componentePdv, QString& modeloImpressora,
                                            QString& portaImpressora, int& driveSpooler, const QString& executavel) {
    // Building the form is inside the try too, since it already reads the file and looks for
    // ports. After an error the caller's references keep whatever was assigned before it.
    try {
        TFormConfImpresNFCe form(dono, componentePdv, modeloImpressora, portaImpressora, driveSpooler, executavel);
        form.exec();
    } catch (const std::exception&) {
    }
}

int TFormConfImpresNFCe::itemSelecionado() const { return grupo_->checkedId(); }

void TFormConfImpresNFCe::buscarPortas() {
    // Starting from an empty box lets the method run again without doubling the entries, but it
    // also wipes the port shown, which the caller has to set again.
    cbxPorta->clear();
    QStringList seriais = TPdvDevice::AcharPortasSeriais();
    if (seriais.size() > MAXIMO_PORTAS_SERIAIS) seriais = seriais.mid(0, MAXIMO_PORTAS_SERIAIS);
    cbxPorta->addItems(seriais);
    // The USB prefix is added here, whereas the print queues below go in exactly as the device
    // class returns them.
    for (const QString& usb : TPdvDevice::AcharPortasUSB()) cbxPorta->addItem(QStringLiteral("USB:") + usb);
    cbxPorta->addItems(TPdvDevice::AcharImpressorasRaw());
    // Examples of the other kinds of port.
    cbxPorta->addItem(QStringLiteral("LPT1"));
    cbxPorta->addItem(QStringLiteral("\\\\127.0.0.1\\Epson"));
    cbxPorta->addItem(QStringLiteral("c:\\temp\\ecf.txt"));
    cbxPorta->addItem(QStringLiteral("TCP:192.168.0.100:9100"));
}

bool TFormConfImpresNFCe::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == edtChave && evento->type() == QEvent::KeyPress) {
        // Runs before the key reaches the field: it judges the text as it
        // stood before this key, so the key after the code's last letter
        // (Enter, for example) enables the button.
        if (!static_cast<QKeyEvent*>(evento)->text().isEmpty()) edtChaveKeyPress();
    }
    // The key is passed on, not consumed, so the field still receives it.
    return QDialog::eventFilter(objeto, evento);
}

void TFormConfImpresNFCe::edtChaveKeyPress() {
    // Upper and lower case count as equal. With the code VIRDANE, typing the final E judges
    // "VIRDAN" and leaves the button locked; the Enter after it judges "VIRDANE" and unlocks it.
    btnConfirmarC->setEnabled(edtChave->text().toUpper() == chave_.toUpper());
}

void TFormConfImpresNFCe::Confirmar1Click() {
    // The menu action itself stays enabled, so the button's state is tested here; going through
    // click() keeps a single path to saving.
    if (btnConfirmarC->isEnabled()) btnConfirmarC->click();
}

void TFormConfImpresNFCe::btnSairCClick() { close(); }

// Asks first, then collects all three values before touching the file, so the early returns write
// nothing. The form stays open afterwards, whether saving worked or failed.
void TFormConfImpresNFCe::btnConfirmarCClick() {
    if (ui::mostrar({QStringLiteral("Tem certeza que deseja alterar a marca da impressora de NFC-e?"),
                     QStringLiteral("Confirmação"),
                     ui::Icone::Pergunta, ui::Botoes::SimNao, ui::Resposta::Sim}) != ui::Resposta::Sim)
        return;

    const int item = itemSelecionado();
    QString flag, porta, modelo;
    Chaves chaves;
    // Print.bat leaves flag empty, which is why the constructor selects it again next time. For
    // KELV100 the port is stored empty too and the model as 0, whatever the boxes show; otherwise
    // both come from the boxes.
    if (item == 0) {
        chaves = chavesDe(nomeExecutavel_);
        if (nomeExecutavel_ == KELV100) {
            modelo = QStringLiteral("0");
        } else {
            porta = cbxPorta->currentText();
            modelo = QString::number(cbxModelo->currentIndex());
        }
    } else if (item == 1 && (nomeExecutavel_ == KELV100 || nomeExecutavel_ == PREVENDA)) {
        chaves = chavesDe(nomeExecutavel_);
        // The constructor compares the stored flag with this same word to select the Spooler
        // button again.
        flag = QStringLiteral("SPOOLER");
        porta = cbxPorta->currentText();
        modelo = QString::number(cbxModelo->currentIndex());
    } else {
        // Reached when no button is selected, or when Spooler is chosen for a program that is
        // neither of the two; it leaves without a message.
        return;
    }

    try {
        // The file is loaded before the keys are set and saved once at the end, so an error on the
        // way skips salvar and ends in the message below.
        ArquivoIni ini(caminhoQuorvel());
        ini.carregar();
        ini.gravar(chaves.secaoFlag, QStringLiteral("flag"), flag);
        ini.gravar(chaves.secaoPorta, QStringLiteral("porta"), porta);
        ini.gravar(chaves.secaoModelo, QStringLiteral("Modelo"), modelo);
        ini.salvar();
    } catch (const std::exception& e) {
        ui::erro(mensagemDe(e));
    }
}
