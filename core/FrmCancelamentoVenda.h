#pragma once
// The liberation-password screen ("Senha"): a supervisor types his password
// to release one of the sale screen's guarded actions, and the screen carries
// the action out itself. The sale screen sets its purpose (vflagSenha) and
// the caption before showing it modally; the screen frees itself when it
// closes.
//
//   purpose  code   released action
//   0        613    discount within the limit: applied and logged (option 18)
//   1        612    the document on screen is cancelled
//   3        612    the operator is asked which item to delete
//   5        615    discount above the limit: applied and logged (option 18)
//   7        852    the rest is paid by bank transfer on the payment screen
//   11       617    the item's unit price is changed
//   12       632    the comanda is released at the turnstile
//
// The password field handles Enter itself: while it holds the focus the
// application's Enter-as-Tab switch is off; it is back on when the focus
// leaves it, after a denial and when the screen closes.

#include "platform/money/Currency.h"

#include <QDialog>
#include <QList>
#include <QString>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class TRegistroDeEventos;

// What the screen reads and does on the sale screen (TPrincipal implements it).
class IContextoLiberacao {
public:
    virtual ~IContextoLiberacao() = default;

    // --- fields ------------------------------------------------------------
    virtual int vflagSenha() const = 0;
    virtual QString nomeUsuarioLogado() const = 0;
    virtual bool isNFC() const = 0;                   // the sale tab is showing
    virtual void setCdOperadorCancelamento(int cdPessoa) = 0;
    virtual int cdOperadorCancelamento() const = 0;
    virtual void setLancamentoDeOS(bool valor) = 0;
    virtual QString dataServidor() const = 0;         // business date of the shift, "dd/mm/yyyy"
    virtual TRegistroDeEventos& registroDeEventos() = 0;

    // --- discount (purposes 0 and 5) ------------------------------------------
    virtual QString textoDesconto() const = 0;        // EdtDesconto
    virtual void setTextoDesconto(const QString& texto) = 0;
    // totaisNF._pDesconto := percentual; recalcularPrecoUnitarioItens; calcularTotaisNF.
    virtual void aplicarPercentualDesconto(double percentual) = 0;
    virtual Currency valorDesconto() const = 0;         // totaisNF._vDesconto

    // --- cancellation (purpose 1) ---------------------------------------------
    virtual Currency valorTotalProdutos() const = 0;    // totaisNF._vTotalProdutos
    virtual QString codigoDestinatario() const = 0;   // dest._CODIGO
    virtual void cancelarTela(int tela, bool fazerPergunta, bool nfcCanceladaNaTela) = 0;

    // --- the other purposes ---------------------------------------------------
    virtual void perguntarQualItemExcluir() = 0;                  // 3
    virtual void pagarEmTransferencia() = 0;                      // 7: pagarEmTransferencia and tratarBotoes
    virtual void alterarPrecoUnitarioNFCe() = 0;                  // 11
    virtual void desbloquearcomanda() = 0;                        // 12

    // --- focus ----------------------------------------------------------------
    virtual bool codigoVendaHabilitado() const = 0;   // edtCodigoC is enabled
    virtual void focarCodigoVenda() = 0;              // select and focus edtCodigoC
    virtual void focarCodigoNFe() = 0;                // select and focus EdtCodigo
};

class TFrmCancelamentoVenda : public QDialog {
    Q_OBJECT
public:
    // Fills the user combo with the logged operator preselected and turns
    // Enter-as-Tab on. A database failure while filling the combo throws.
    explicit TFrmCancelamentoVenda(IContextoLiberacao& principal, QWidget* AOwner = nullptr);
    ~TFrmCancelamentoVenda() override;

    // The permission code a purpose asks for; empty for an unknown purpose.
    static QString codigoDoProposito(int proposito);
    // The caption the sale screen gives the screen for a purpose ("Senha" for
    // an unknown one).
    static QString tituloDoProposito(int proposito, bool isNFC);

    // What is being released (the caption), shown inside the window too: with
    // no window manager there is no title bar.
    QLabel* lblProposito = nullptr;
    QLabel* lblUsuario = nullptr;
    QLabel* lblSenha = nullptr;
    QComboBox* cbbUsuario = nullptr;
    QLineEdit* EdtSenha = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Ajuda1 = nullptr;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void done(int resultado) override;
    void showEvent(QShowEvent* evento) override;
    void changeEvent(QEvent* evento) override;

private:
    // The supervisor's check for a code; on a grant cdOperadorCancelamento
    // takes his person code.
    bool verificarSenha(const QString& codigo);
    void EdtSenhaEnter();
    void liberarDesconto(int proposito);
    void liberarCancelamento();
    // Leaving with Esc.
    void sair();
    // Back to the sale screen's code field.
    void devolverFoco();
    void focarSenha();

    IContextoLiberacao& principal_;
    // The user's name is to be selected on entry and nothing typed yet.
    bool nomeASelecionar_ = false;
};

// The screen while it exists.
extern TFrmCancelamentoVenda* FrmCancelamentoVenda;
