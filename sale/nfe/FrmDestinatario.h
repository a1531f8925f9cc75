#pragma once
// "Seleção de Destinatário (obrigatório) e Transportador (opicional)": the
// modal form of the NF-e tab in which the operator chooses the launch type
// and the operation nature, the recipient, the carrier and the source
// documents (coupon, order, pre-sale, work order), references other
// documents and merges finished orders. F2 turns it into the recipient of the
// document (Principal->dest) and sets the NF-e tab up for the nature.
//
// Single instance in the global FrmDestinatario, created on first use by the
// sale screen and discarded after it closes without a recipient; the screen
// reset frees it. While it exists it answers the pre-sale, order and coupon
// import through IDestinatarioImportacao (Principal->destinatarioImportacao).
// The rules without a window live in fiscal/RegrasDestinatarioNFe.h.

#include "fiscal/DestinatarioNFe.h"
#include "fiscal/RegrasDestinatarioNFe.h"
#include "sale/imports/ImportacaoPrevendaTela.h"

#include <QDialog>

class QAction;
class QButtonGroup;
class QComboBox;
class TCampoData;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QWidget;

class TFrmDestinatario : public QDialog, public IDestinatarioImportacao {
    Q_OBJECT
public:
    // Creation: dates, required marks, the seller, carrier and plate-state
    // combos. Principal and DModulo must exist.
    explicit TFrmDestinatario(QWidget* pai = nullptr);
    ~TFrmDestinatario() override;

    // --- what the import reads and hands back --------------------------------------
    int tipoLancamento() const override;
    int natureza() const override;
    QString codigoDestinatario() const override;
    void receberLancamento(const QString& numero) override;
    void limparLancamento() override;
    void subirTelaReferenciamento(int codigoPessoa, const QString& texto, const QString& numero) override;

    // --- opening ------------------------------------------------------------------
    // Prepares the form before it is shown (NF-e or NFC-e layout).
    void configurarTela();

    // --- launch type and nature ------------------------------------------------------
    // The launch type chosen (click, menu key, or a restore driving it with
    // porOperador false). With items already on the NF-e tab the operator is
    // asked before they are discarded (never when a restore drives it);
    // No keeps the previous type and everything on the tab. Only while the
    // form is showing, unless a restore drives it.
    void escolherTipoLancamento(int tipo, bool porOperador = true);
    // The nature chosen (the same callers).
    void escolherNatureza(int natureza);
    // Leaving the nature combo: the hint of a customer return.
    void CbxNaturezaExit();
    void habilitarCampoLancamento();
    void habilitarOuNaoFinanceiro();
    // The NF-e tab's discount field on closing.
    void habilitarCampoDesconto();
    // Presence indicator changed: stored in Principal->indPres on an NF-e.
    void cbxIndPresencaChange();

    // --- the recipient -----------------------------------------------------------------
    // The key filter of the code field ('*' opens the person search).
    void EdtCdDestinatarioKeyPress(QChar& Key);
    // Loads the person of the code field (leaving it, the search, restores).
    void eventoExitCodigoDestinatario();
    // Fills the form from the person; false when a field could not be read
    // or, on an NF-e, the main address has no known state (the reason in
    // motivoLeitura). The seller may become the customer's.
    bool atribuiCamposEdits(const PessoaNFe& pessoa, int& codigoVendedor);
    void atribuirVendedorNaCombo(int codigoVendedor);
    int retornarVendedor(const QString& codigoCliente);
    void limparTelaDestinatario(bool limparEditDestinatario);
    // Whether the last fill read every field, and why not.
    bool leituraCompleta = true;
    QString motivoLeitura;

    // --- carrier --------------------------------------------------------------------------
    void preencheDadosTransportadora();
    void setarItenIndexComboTransportadora();
    void limparTelaTransportadora();
    void CbxTranspExit();

    // --- source document -------------------------------------------------------------------
    void EdtLanctoKeyPress(QChar& Key);
    void EdtLanctoExit();

    // --- references, orders, previous data ----------------------------------------------------
    void BtnReferenciamentoClick();
    bool subirTelaReferenciamento(const QString& codigoPessoa, const QString& nome, const QString& lancamento);
    void btnListarPedidosClick();
    // Clears the NF-e tab's items, totals, lists and item fields.
    void cancelarDadosAnteriores();

    // --- freight ---------------------------------------------------------------------------
    void RGFreteClick();
    void EdtVlFreteExit();

    // --- F2, F4 -----------------------------------------------------------------------------
    void btnConfirmarCClick();
    void btnSairCClick();

    // The menu's launch type keys (F5 ... F12): act only while RgTipo is
    // enabled. F10 ("Nota Fiscal Manual") selects type 2, F11 ("Emitir uma
    // NFS-e") type 5.
    void teclaTipo(int tipo);

    PerfilFormDestinatario perfilForm;
    // The screen reset the exit asks of the opener once the form has closed
    // (1 the sale tab, 2 the NF-e tab, 0 none).
    int telaAResetar = 0;

    // Controls.
    QWidget* pnlOpcoesNFe = nullptr;
    QWidget* pnlDestinatario = nullptr;
    QGroupBox* RgTipo = nullptr;
    QButtonGroup* grupoTipo = nullptr;
    QLineEdit* EdtLancto = nullptr;
    TCampoData* DtLancto = nullptr;
    TCampoData* DtSaida = nullptr;
    QComboBox* CbxNatureza = nullptr;
    QLineEdit* edtNotaFiscal = nullptr;
    QComboBox* cbxIndPresenca = nullptr;
    QPushButton* BtnReferenciamento = nullptr;
    QLineEdit* EdtCdDestinatario = nullptr;
    QLineEdit* EdtFantasia = nullptr;
    QLineEdit* edtRazaoSocial = nullptr;
    QLabel* lbl28 = nullptr;
    QComboBox* CbxVendedor = nullptr;
    QLineEdit* EdtCadastradoComo = nullptr;
    QLineEdit* EdtEndereco = nullptr;
    QLineEdit* EdtNumero = nullptr;
    QLineEdit* EdtBairro = nullptr;
    QLineEdit* Edtcidade = nullptr;
    QLineEdit* MskCep = nullptr;
    QLabel* CbxEstado = nullptr;
    QLineEdit* EdtTelefone = nullptr;
    QLineEdit* edtCdMunicipio = nullptr;
    QLineEdit* EdtCnpjCpf = nullptr;
    QLineEdit* EdtIERG = nullptr;
    QGroupBox* RGFrete = nullptr;
    QButtonGroup* grupoFrete = nullptr;
    QLineEdit* EdtVlFrete = nullptr;
    QComboBox* CbxTransp = nullptr;
    QLineEdit* EdtEndTransp = nullptr;
    QLineEdit* EdtCidTransp = nullptr;
    QLineEdit* EdtCpf = nullptr;
    QLineEdit* EdtRg = nullptr;
    QLabel* CbxUFTransp = nullptr;
    QLineEdit* MskPlaca = nullptr;
    QComboBox* CbxPlaca = nullptr;
    QLineEdit* EdtRNTC = nullptr;
    QPushButton* btnConfirmarC = nullptr;
    QPushButton* btnSairC = nullptr;
    QPushButton* btnListarPedidos = nullptr;
    QMenu* menuPopUpDestinatario = nullptr;

    // The radio groups' item index (-1: none).
    int indiceTipo() const;
    void definirIndiceTipo(int tipo);
    int indiceFrete() const;
    void definirIndiceFrete(int tipo);

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void done(int resultado) override;

private:
    void montarControles();
    void montarMenu();
    void aoFechar();
    void carregarLancamentoDigitado(const QString& numero);
    void abrirPesquisaPessoa();
    void aplicarFrete();
    void pintar(QWidget* w, bool editavel);
    void habilitarCamposImposto(bool habilitar);
    bool carregarPessoa(int codigo);
    int tipoAnterior_ = -1;
    bool mudandoTipo_ = false;
    bool fechando_ = false;
};

extern TFrmDestinatario* FrmDestinatario;
// Frees the form and clears the global (and the import's interface).
void liberarFrmDestinatario();
