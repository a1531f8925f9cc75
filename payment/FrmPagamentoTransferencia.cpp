/*
 * Adds a single deposit, PIX or transfer to the shared pagamentoComposto. The constructor queries
 * the banks and agencies, choosing one queries its accounts, and confirming reads the amount, the
 * kind and the account. The two lists carry their data in the text shown, as columns split by "|":
 * CbnmBancoChange takes bank number and agency from the bank line, and btnConfirmarClick takes
 * account number and code from the account line. The column order of the two queries must
 * therefore stay in step with the field numbers read from those texts.
 */
#include "payment/FrmPagamentoTransferencia.h"

#include "core/AgenciaBancaria.h"
#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "payment/ClassesPagamento.h"
#include "platform/db/Query.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QAction* acao(QMenu* menu, const QString& texto, Qt::Key tecla) {
    QAction* a = menu->addAction(texto);
    a->setShortcut(tecla);
    return a;
}

} // namespace

// The connection is kept by reference and must outlive the dialog, since a later change of bank
// queries it again.
TfrmPagamentoTransferencia::TfrmPagamentoTransferencia(QWidget* AOwner, db::Conexao& conexao, bool controleBancario)
    : TDialogoTender(AOwner, true), conexao_(conexao), controleBancario_(controleBancario) {
    setObjectName(QStringLiteral("frmPagamentoTransferencia"));
    setWindowTitle(QStringLiteral("Pagamento com PIX ou transferência"));

    edtValor = new QLineEdit(QStringLiteral("0,00"), this);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rgTipo = new QGroupBox(QStringLiteral("Tipo"), this);
    rgTipo->setToolTip(QStringLiteral("Esse campo será utilizado para gerar o SPED Fiscal."));
    // Radio buttons with the same parent exclude one another, so the group box needs no button
    // group.
    rbDeposito = new QRadioButton(QStringLiteral("F6 - Depósito Bancário"), rgTipo);
    rbPix = new QRadioButton(QStringLiteral("F7 - PIX"), rgTipo);
    rbTransferencia = new QRadioButton(QStringLiteral("F8 - Transferência bancária, Carteira Digital"), rgTipo);
    // PIX is the starting kind and also what tPagEscolhido falls back to.
    rbPix->setChecked(true);
    auto* tipos = new QVBoxLayout(rgTipo);
    tipos->addWidget(rbDeposito);
    tipos->addWidget(rbPix);
    tipos->addWidget(rbTransferencia);
    CbnmBanco = new QComboBox(this);
    CbnmBanco->setObjectName(QStringLiteral("CbnmBanco"));
    CbnmBanco->setToolTip(QStringLiteral("Banco que esta despesa será debitada"));
    CbConta = new QComboBox(this);
    CbConta->setObjectName(QStringLiteral("CbConta"));
    CbConta->setToolTip(QStringLiteral("Conta corrente que esta despesa será debitada"));
    btnConfirmar = new QPushButton(QStringLiteral("F2 Confirmar"), this);
    btnConfirmar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("F4 Cancelar"), this);
    btnCancelar->setAutoDefault(false);

    auto* grade = new QGridLayout;
    grade->addWidget(new QLabel(QStringLiteral("Valor Transferido"), this), 0, 0);
    grade->addWidget(edtValor, 1, 0);
    grade->addWidget(rgTipo, 2, 0);
    grade->addWidget(new QLabel(QStringLiteral("Banco | Número | Agência"), this), 3, 0);
    grade->addWidget(CbnmBanco, 4, 0);
    grade->addWidget(new QLabel(QStringLiteral("Conta | Código"), this), 5, 0);
    grade->addWidget(CbConta, 6, 0);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(grade);
    principal->addLayout(botoes);
    setTabOrder(edtValor, rbPix);
    setTabOrder(rbPix, CbnmBanco);
    setTabOrder(CbnmBanco, CbConta);
    setTabOrder(CbConta, btnConfirmar);
    setTabOrder(btnConfirmar, btnCancelar);

    ppmPagCredito = new QMenu(this);
    Confirmar1 = acao(ppmPagCredito, QStringLiteral("Confirmar"), Qt::Key_F2);
    Cancelar1 = acao(ppmPagCredito, QStringLiteral("Cancelar"), Qt::Key_F4);
    Deposito1 = acao(ppmPagCredito, QStringLiteral("Depósito Bancário"), Qt::Key_F6);
    Pix1 = acao(ppmPagCredito, QStringLiteral("PIX"), Qt::Key_F7);
    Transferencia1 = acao(ppmPagCredito, QStringLiteral("Transferência Bancária"), Qt::Key_F8);
    // The dialog needs the actions too, or the function keys would not work while the menu is
    // closed.
    addActions(ppmPagCredito->actions());
    connect(Confirmar1, &QAction::triggered, btnConfirmar, &QPushButton::click);
    connect(Cancelar1, &QAction::triggered, btnCancelar, &QPushButton::click);
    // Checking one button unchecks the others, and pressing the same key again leaves the kind
    // chosen.
    connect(Deposito1, &QAction::triggered, rbDeposito, [this] { rbDeposito->setChecked(true); });
    connect(Pix1, &QAction::triggered, rbPix, [this] { rbPix->setChecked(true); });
    connect(Transferencia1, &QAction::triggered, rbTransferencia, [this] { rbTransferencia->setChecked(true); });
    // The guard sits here and not inside btnConfirmarClick: a direct call to that method runs
    // without protegido.
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { protegido([this] { btnConfirmarClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmPagamentoTransferencia::btnCancelarClick);

    instalarFiltroTecla(edtValor, filtrarTeclaDecimal);
    acompanhar(edtValor, [this] { edtValor->setText(duasCasas(edtValor->text())); });
    for (QWidget* w : {static_cast<QWidget*>(rbDeposito), static_cast<QWidget*>(rbPix),
                       static_cast<QWidget*>(rbTransferencia), static_cast<QWidget*>(CbnmBanco),
                       static_cast<QWidget*>(CbConta), static_cast<QWidget*>(btnConfirmar),
                       static_cast<QWidget*>(btnCancelar)})
        acompanhar(w);

    // The banks that hold an active account of the shop; the accounts follow
    // the bank chosen.
    db::Query q(conexao_);
    // Distinct gives one line per bank and agency: two active accounts in one agency make one
    // line, accounts in two agencies make two. agenciaSql shapes the agency here and in the
    // account query alike, so the text shown can be compared with the column there.
    q.setSQL(QStringLiteral("Select distinct B.nmBanco Banco, B.cdBanco Numero, ") +
             agenciaSql(QStringLiteral("C.nrAgencia")) +
             QStringLiteral(" Agencia From Banco B {NOLOCK} "
                            "Inner Join Conta C {NOLOCK} ON B.cdBanco = C.cdBanco Where C.ativo = 1 "
                            "Order By Banco, Numero, Agencia"));
    preencherListaComColunas(q, CbnmBanco, 3);
    // No bank is preselected. Filling the list and this reset come before the connect below, so
    // neither starts an account query.
    CbnmBanco->setCurrentIndex(-1);
    connect(CbnmBanco, &QComboBox::currentIndexChanged, this,
            [this] { protegido([this] { CbnmBancoChange(); }); });
    edtValor->setFocus();
}

TfrmPagamentoTransferencia::~TfrmPagamentoTransferencia() = default;

QString TfrmPagamentoTransferencia::tPagEscolhido() const {
    if (rbDeposito->isChecked()) return QStringLiteral("16");
    if (rbTransferencia->isChecked()) return QStringLiteral("18");
    return QStringLiteral("17");
}

void TfrmPagamentoTransferencia::CbnmBancoChange() {
    // Cleared first, so that an early return cannot leave the previous bank's accounts on offer.
    CbConta->clear();
    const QString banco = CbnmBanco->currentText();
    if (banco.trimmed().isEmpty()) return;
    bool ok = false;
    // From a line such as "BANCO | 1 | 1234", field 2 gives the number 1 and field 3, read below,
    // the agency 1234. A number that does not parse leaves the account list empty.
    const int numero = pegaCampoDelimitado(banco, QStringLiteral("|"), 2).toInt(&ok);
    if (!ok) return;
    db::Query q(conexao_);
    q.setSQL(QStringLiteral("Select distinct C.nrConta N_Conta, C.cdConta, B.cdBanco N_Banco "
                            "From Conta C {NOLOCK}, Banco B {NOLOCK} Where C.cdBanco = B.cdBanco "
                            "and C.cdBanco = :BANCO and ") +
             agenciaSql(QStringLiteral("C.nrAgencia")) +
             QStringLiteral(" = :AGENCIA and C.ativo = 1 "
                            "Order By C.nrConta"));
    q.param(QStringLiteral("BANCO"), numero);
    q.param(QStringLiteral("AGENCIA"), pegaCampoDelimitado(banco, QStringLiteral("|"), 3));
    // Two of the three columns go into the line, the account number and its code; confirming reads
    // them as fields 1 and 2.
    preencherListaComColunas(q, CbConta, 2);
    // With nothing preselected, the account check under bank control cannot be met by a default
    // the operator did not pick.
    CbConta->setCurrentIndex(-1);
}

void TfrmPagamentoTransferencia::btnConfirmarClick() {
    TPagamentoComposto* pagamento = pagamentoComposto.get();
    if (!pagamento) {
        reject();
        return;
    }
    const std::optional<Currency> lido = lerValorNoCentavo(edtValor->text());
    if (!lido) return recusar(QStringLiteral("Valor inválido!"), edtValor);
    // The remainder as shown (to the cent) pays the remainder.
    const std::optional<Currency> valor = pagamento->valorDaForma(*lido, Currency());
    // A zero amount ends here without a message and leaves the dialog open, so the sign check
    // further down meets negative amounts.
    if (valor->eZero()) return;
    // Each confirmation adds a transfer of its own: what remains is the whole
    // of what is still open.
    const Currency restante = pagamento->restanteParaForma(Currency());
    if (*valor > restante) {
        edtValor->setText(textoSemZeros(restante));
        return recusar(QStringLiteral("O valor é maior que o que resta a pagar!"), edtValor);
    }
    if (*valor < Currency()) {
        edtValor->setText(textoSemZeros(restante));
        return recusar(QStringLiteral("O pagamento em transferência deve ser maior que zero."), edtValor);
    }
    const QString conta = CbConta->currentText();
    // With bank control off, the payment may be added without an account.
    if (controleBancario_ && conta.trimmed().isEmpty())
        return recusar(QStringLiteral("É obrigatório a seleção de uma conta corrente."), edtValor);
    // For "12345-6 | 7" the account 12345-6 goes second and the code 7 last, with the
    // payment-means code between them.
    pagamento->addPagamentoEmTransferencia(*valor, pegaCampoDelimitado(conta, QStringLiteral("|"), 1), tPagEscolhido(),
                                           pegaCampoDelimitado(conta, QStringLiteral("|"), 2));
    accept();
}

void TfrmPagamentoTransferencia::btnCancelarClick() { reject(); }
