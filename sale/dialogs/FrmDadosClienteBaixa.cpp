/*
 * Collects a patient, a doctor, a health plan and the day the material was used, and copies them
 * into Principal->hospitalar on confirmation. The lists are read from the database once, in the
 * constructor. From then on each change of a combo's text refreshes the matching code member, so
 * the confirm step finds the codes ready and takes just the patient's name from the text. Both
 * checks of that step come before the first write, so a refusal leaves the sale's data as it was.
 */
#include "sale/dialogs/FrmDadosClienteBaixa.h"

#include "core/ComparacaoCodigos.h"
#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "core/TeclaEnter.h"
#include "platform/db/Query.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/Mensagem.h"
#include "sale/screen/FrmPrincipal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// NoInsert keeps Enter from adding a typed name to the list. btnConfirmarClick relies on this: it
// uses findText to tell a listed patient from one typed by hand.
QComboBox* comboMaiusculo(QWidget* pai, const QString& nome, const QString& dica) {
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setToolTip(dica);
    QLineEdit* e = c->lineEdit();
    // textEdited comes from the operator's typing and not from setText, so this handler does not
    // call itself. setText sends the cursor to the end, hence the saved position: without it,
    // correcting a letter in the middle of a name would make the cursor jump.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t == t.toUpper()) return;
        const int cursor = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(cursor);
    });
    return c;
}

void preencherPessoas(QComboBox* combo, const QString& papel) {
    db::Query q(DModulo->Conexao);
    // The role as the back-office program writes it ('c', 'C ').
    q.setSQL(QStringLiteral("Select P.nmPessoa,P.cdPessoa From Pessoa P {NOLOCK} Where ") +
             codigoIgualAoParametroSql(QStringLiteral("P.Ser"), QStringLiteral("SER")) +
             QStringLiteral(" and UPPER(RTRIM(COALESCE(P.dsAtivo, 'N'))) = 'S' Order By P.nmPessoa"));
    q.param(QStringLiteral("SER"), codigoParaComparar(papel));
    preencherListaComColunas(q, combo, 2);
    // Nothing is picked at the start, so a person is stored only if the operator chose one.
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
}

}  // namespace

TFrmDadosCliente_Baixa::TFrmDadosCliente_Baixa(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("FrmDadosCliente_Baixa"));
    setWindowTitle(QStringLiteral("Informações Complementares"));
    CbxPaciente = comboMaiusculo(this, QStringLiteral("CbxPaciente"), QStringLiteral("Nome do paciente dessa nota fiscal"));
    CbxMedico = comboMaiusculo(this, QStringLiteral("CbxMedico"), QStringLiteral("Nome do médico dessa nota fiscal"));
    CbxConvenio = comboMaiusculo(this, QStringLiteral("CbxConvenio"), QStringLiteral("Nome do convênio dessa nota fiscal"));
    dataUsoMaterial = new TCampoData(QDate::currentDate(), this);
    dataUsoMaterial->setToolTip(QStringLiteral("Data de uso do material"));
    ckbDtUsoMaterial = new QCheckBox(QStringLiteral("Imprimir a data de uso do material no DANF"), this);
    ckbDtUsoMaterial->setChecked(true);
    btnConfirmar = new QPushButton(QStringLiteral("[F2] Con&firmar"), this);
    btnSair = new QPushButton(QStringLiteral("[F4] &Cancelar"), this);
    for (QPushButton* b : {btnConfirmar, btnSair}) b->setAutoDefault(false);
    auto* menu = new QMenu(this);
    Confirmar1 = menu->addAction(QStringLiteral("Confirmar"));
    Confirmar1->setShortcut(Qt::Key_F2);
    Cancelar1 = menu->addAction(QStringLiteral("Cancelar"));
    Cancelar1->setShortcut(Qt::Key_F4);
    // The menu is not shown, so the actions must also belong to the dialog for F2 and F4 to work.
    addActions({Confirmar1, Cancelar1});
    connect(Confirmar1, &QAction::triggered, this, [this] { btnConfirmarClick(); });
    connect(Cancelar1, &QAction::triggered, this, &TFrmDadosCliente_Baixa::BtnSairClick);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { btnConfirmarClick(); });
    connect(btnSair, &QPushButton::clicked, this, &TFrmDadosCliente_Baixa::BtnSairClick);

    preencherPessoas(CbxMedico, QStringLiteral("M"));
    preencherPessoas(CbxConvenio, QStringLiteral("V"));
    preencherPessoas(CbxPaciente, QStringLiteral("C"));
    // Connected after the lists are filled: filling them does not run the handlers, and the three
    // codes start empty.
    connect(CbxPaciente, &QComboBox::currentTextChanged, this, &TFrmDadosCliente_Baixa::CbxPacienteChange);
    connect(CbxMedico, &QComboBox::currentTextChanged, this, &TFrmDadosCliente_Baixa::CbxMedicoChange);
    connect(CbxConvenio, &QComboBox::currentTextChanged, this, &TFrmDadosCliente_Baixa::CbxConvenioChange);

    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Paciente"), CbxPaciente);
    f->addRow(QStringLiteral("Médico"), CbxMedico);
    f->addRow(QStringLiteral("Convênio"), CbxConvenio);
    f->addRow(QStringLiteral("Data de uso do material"), dataUsoMaterial);
    f->addRow(QString(), ckbDtUsoMaterial);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnSair);
    auto* v = new QVBoxLayout(this);
    v->addLayout(f);
    v->addLayout(botoes);
}

void TFrmDadosCliente_Baixa::CbxPacienteChange() {
    // The code is the second part of the text: "MARIA|15" gives 15. Typing also lands here, so the
    // code follows the text at each keystroke and does not keep that of an earlier pick.
    codigoPaciente = pegaCampoDelimitado(CbxPaciente->currentText(), QStringLiteral("|"), 2);
}
void TFrmDadosCliente_Baixa::CbxMedicoChange() {
    codigoMedico = pegaCampoDelimitado(CbxMedico->currentText(), QStringLiteral("|"), 2);
}
void TFrmDadosCliente_Baixa::CbxConvenioChange() {
    codigoConvenio = pegaCampoDelimitado(CbxConvenio->currentText(), QStringLiteral("|"), 2);
}

bool TFrmDadosCliente_Baixa::btnConfirmarClick() {
    const QString paciente = CbxPaciente->currentText().trimmed();
    // A patient must be one of the list: a name typed by hand has no code.
    if (!paciente.isEmpty() && (CbxPaciente->findText(CbxPaciente->currentText()) < 0 || codigoPaciente.isEmpty())) {
        // The state is remembered so that the switch is turned on again only if it was on before
        // the message.
        const bool ligado = processaMsgAtivo();
        NaoProcessaMsg();
        ui::mostrar({QStringLiteral("O paciente \"") + paciente +
                         QStringLiteral("\" não está na lista de pacientes cadastrados. Escolha um paciente da lista "
                                        "ou deixe o campo em branco."),
                     QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok},
                    this);
        if (ligado) ProcessaMsg();
        CbxPaciente->setFocus();
        return false;
    }
    // The date is checked only when it is going to be stored; with the box cleared it cannot hold
    // up the confirmation.
    if (ckbDtUsoMaterial->isChecked() &&
        !TCampoData::conferidas({{dataUsoMaterial, QStringLiteral("de uso do material")}}))
        return false;
    // Created on the first confirmation and reused on later ones. Doing it after the checks means
    // that a refused or cancelled dialog creates nothing.
    if (!Principal->hospitalar) Principal->hospitalar = THospitalar::Novo();
    THospitalar& h = *Principal->hospitalar;
    h._codigoPaciente = codigoPaciente;
    h._codigoConvenio = codigoConvenio;
    h._codigoMedico = codigoMedico;
    const QString nome = CbxPaciente->currentText().toUpper();
    const QString primeiro = pegaCampoDelimitado(nome, QStringLiteral("|"), 1);
    // The name is the part before the bar: "MARIA|15" stores "MARIA". When that part is empty the
    // whole text is used.
    h._nomePaciente = primeiro.isEmpty() ? nome : primeiro;
    if (ckbDtUsoMaterial->isChecked()) h._dataUsoMaterial = db::dataHoraLocal(dataUsoMaterial->date(), QTime(0, 0));
    accept();
    return true;
}

// The codes gathered so far stay in the dialog's own members; Principal->hospitalar is not
// touched.
void TFrmDadosCliente_Baixa::BtnSairClick() { reject(); }
