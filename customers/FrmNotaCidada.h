#pragma once
#include <exception>
// "Identificação do destinatário": the NFC-e recipient identification of the
// sale tab. It starts with the default consumer and lets the operator type a
// CPF/CNPJ or a name, search the customers ('*'), choose the seller and type
// an observation; F2 builds the sale screen's recipient, F4 gives up the
// sale's pre-sale or orders. It closes only through those two.

#include "customers/Destinatario.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class TFrmNotaCidada : public QDialog {
    Q_OBJECT
public:
    // The creation: drops the current recipient, loads the default consumer,
    // the sellers and the typed pre-sale's memo, and turns Enter-as-Tab on.
    // The sale screen and DModulo must exist.
    explicit TFrmNotaCidada(QWidget* pai = nullptr);
    ~TFrmNotaCidada() override;

    // The form may close (set by the confirmation and the cancellation).
    bool fechaForm = false;
    // State of the chosen customer (starts as the issuer's).
    QString ufDestinatario;

    // Retail price for the customer (Cliente.dsAtacado not "S"); no form
    // state, so the recovery of a sale may call it without a form.
    static bool getTipoPreco(int codigoCliente);
    // The seller to preselect for the person: the customer's default seller,
    // or the typed pre-sale's seller while a pre-sale number stands on the
    // sale tab. No form state.
    static int getCodigoVendedor(const QString& parametro);
    // Selects the seller (1 stands for the operator); always false.
    bool inserirVendedorCombo(int codigoVendedor);
    // The refusal of a recipient from another state for an NFC-e delivered
    // at home (true: refused, with its warning).
    static bool clienteDeOutroEstado(const QString& UF);

    // F2 and F4.
    void BtnConfirmarClick();
    void BtnCancelarClick();
    // '*': the customer search; its choice fills the form.
    void abrirPesquisaPessoa();
    // Takes the person chosen in the search.
    void receberPessoa(const PessoaPesquisada& pessoa);
    // Activation rule of a comanda sale with back-office deliveries.
    void FormActivate();

    // The observation the confirmation hands to the recipient.
    QString montarObservacao() const;

    // Controls.
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* lblVendedor = nullptr;
    QLabel* lblCaracteresRestantes = nullptr;
    QFrame* Bevel1 = nullptr;
    QLineEdit* EdtNome = nullptr;
    QLineEdit* edtCodCliente = nullptr;
    QLineEdit* EdtCpfCnpj = nullptr;
    QComboBox* cbbVendedor = nullptr;
    QCheckBox* chkEmail = nullptr;
    QLineEdit* edtEmail = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* MaskEdit1 = nullptr;
    QLineEdit* MaskEdit2 = nullptr;
    QPushButton* BtnConfirmar = nullptr;
    QPushButton* btnEntregarDomicilio = nullptr;
    QPushButton* BtnCancelar = nullptr;
    QPlainTextEdit* memo1 = nullptr;
    QMenu* ppmClienteNFC = nullptr;
    QAction* Confirmar1 = nullptr;
    QAction* Cancelar1 = nullptr;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void reject() override;

private:
    int larguraExtra_ = 0;  // what the captions widened the form by
    bool teclaCpfCnpj(QKeyEvent* k);
    bool teclaNome(QKeyEvent* k);
    void confirmar();
    // A failure of a step that reaches the database (the server out of
    // reach), told; the form stays as it was.
    void dizerFalha(const std::exception& e);
    bool teclaMemo(QKeyEvent* k);
    // A pre-sale number stands on the sale tab.
    bool prevendaDigitada() const;
    // The look-up by CPF/CNPJ may run (no pre-sale, or a comanda sale with
    // back-office deliveries).
    bool podeBuscarPorDocumento() const;
    // Looks the customer up by the document; true on a hit.
    bool buscarPorDocumento(const QString& documento);
    // The same for the document typed in its field: a document of nobody
    // where the customer shown came with another one of his own (an earlier
    // look-up, the search) is not that customer's, and the identification
    // goes back to the default consumer with the typed document.
    void identificarPeloDocumento(const QString& documento);
    void voltarAoConsumidorPadrao();
    // The document the customer shown has on record when this form
    // identified him (look-up or search); empty otherwise.
    QString documentoDoCliente_;
    void atualizarContador();
    void pintar(QWidget* w, bool editavel);
};

// The single NFC-e identification, created on first use by the sale screen.
extern TFrmNotaCidada* FrmNotaCidada;
// Frees it (the sale screen's reset).
void liberarFrmNotaCidada();
