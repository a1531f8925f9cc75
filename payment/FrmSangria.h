#pragma once
// The withdrawal form ("Sangria do caixa"): money or cheques taken out of
// the till. The operator chooses the kind, types the amount and a
// justification; the withdrawal is stored as a cash operation of kind 3 by
// the sale screen, which prints its receipt. Permission 834 ("V") or a
// supervisor's release allows each withdrawal; the log entry carries the
// supervisor's code when one released it. The form stays open for further
// withdrawals until the operator leaves it.
//
// Keys: F2 confirms, F4 (or the close box) leaves, Enter moves on.

#include "platform/money/Currency.h"

#include "payment/DialogoTender.h"
#include <QString>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QGroupBox;

// What the form asks of the shift and the sale screen.
class IContextoSangria {
public:
    virtual ~IContextoSangria() = default;
    // The logged operator's permission (silent look-up).
    virtual bool possuiPermissao(const QString& codigo, const QString& nivel) = 0;
    // The supervisor release for `codigo` under `titulo`; true when granted,
    // with the supervisor's person code in cdfuncionario.
    virtual bool liberarPorSupervisor(const QString& codigo, const QString& titulo, int& cdfuncionario) = 0;
    // The logged operator's person code.
    virtual QString codigoOperador() = 0;
    // The sale screen's cash-operation store: the launch number, or empty
    // when nothing was stored (it told why).
    virtual QString salvarSupSangAberturaCaixa(int tipo, Currency valor, const QString& codigoQuemAutorizou,
                                               const QString& justificativa, int tipoSangria) = 0;
};

// Installs the context (not owned); nullptr brings back the one over the
// sale screen. Returns the one installed before.
IContextoSangria* definirContextoSangria(IContextoSangria* contexto);

class TFormSangria : public TDialogoTender {
    Q_OBJECT
public:
    explicit TFormSangria(QWidget* AOwner = nullptr);
    ~TFormSangria() override;

    QGroupBox* rgSangria = nullptr;        // "Tipo da Sangria"
    QRadioButton* rbDinheiro = nullptr;    // index 0
    QRadioButton* rbCheque = nullptr;      // index 1
    QLineEdit* EdtValor = nullptr;
    QLineEdit* edtJustificativa = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnSair = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* c1 = nullptr;                 // F2
    QAction* Sair1 = nullptr;              // F4

    // The chosen kind: 0 money, 1 cheque, -1 none.
    int tipoEscolhido() const;

    void btnConfirmarClick();
    void btnSairClick();

private:
    void limpar();
};

// The form while it exists (cleared when it is destroyed).
extern TFormSangria* FormSangria;
