#pragma once
// The card tender: the dialog "Pagamento com Cartão", which adds one card to
// the card part of the current payment (pagamentoComposto) — keyed in after a
// stand-alone terminal (F2 POS, only in a sale), through the TEF Dial client
// (F3, only outside a sale) or the Banese card module (F7, after a TEF attempt
// that did not succeed) —; the voucher preview of a TEF response file; the
// instalment due dates of one card; and the undoing of TEF cards on the
// payment screen.

#include "platform/money/Currency.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TfrmPagamento;
class TPagamentoEmCartao;
struct TContextoAdmTef;
struct TContextoComprovanteTef;

namespace db {
class Conexao;
}

// What the card screens take of the sale screen, read at each use.
struct TContextoCartaoTela {
    db::Conexao* conexao = nullptr;
    bool emVenda = false;            // the sale screen holds a document (totaisNF)
    QString numeroDaNota;            // the sale screen's numeroDaNota
    QString modeloImpressora;        // the shift's modeloImpressora
    bool alteraVencimento = false;   // the installation lets the due dates be changed (ZENTRAKO)
};
using TFonteContextoCartao = std::function<TContextoCartaoTela()>;
// Installs the source; an empty one brings back the one of the sale screen.
// Returns the one installed before.
TFonteContextoCartao definirContextoCartao(TFonteContextoCartao fonte);
TContextoCartaoTela contextoCartao();

// ---- the dialog ------------------------------------------------------------------

class TfrmPagamentoCartao : public QDialog {
    Q_OBJECT
public:
    // abertoPeloMenu: opened by the TEF module of "Outras opções" (the
    // amount is not checked against a sale). The owner puts the amount into
    // edtValor and shows it modally; it frees itself when it closes.
    explicit TfrmPagamentoCartao(QWidget* AOwner, bool abertoPeloMenu = false);
    ~TfrmPagamentoCartao() override;

    QLineEdit* edtValor = nullptr;
    QComboBox* cbxAdm = nullptr;
    QComboBox* cbxCartao = nullptr;
    QComboBox* cbxTipoPagamento = nullptr;
    QComboBox* cbxNumParcelas = nullptr;
    QLabel* lblMensagem = nullptr;
    QPushButton* btnPOS = nullptr;
    QPushButton* btnTEF = nullptr;
    QPushButton* btnTefBanese = nullptr;
    QPushButton* btnCancelar = nullptr;
    QMenu* ppmCartao = nullptr;
    QAction* ConfirmarPOS1 = nullptr;      // F2
    QAction* ConfirmarTEF1 = nullptr;      // F3
    QAction* ConfirmarBanese1 = nullptr;   // F7
    QAction* Cancelar1 = nullptr;          // F4

    void btnPOSClick();
    void btnTEFClick();
    void btnTefBaneseClick();
    // The card list of the chosen administrator (and the buttons it enables).
    void preencherCartoes();
    // Leaving the amount field.
    void edtValorExit();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void keyReleaseEvent(QKeyEvent* evento) override;

private:
    Currency restante() const;
    // The checks of F3 and F7 (printer, amount, administrator for F3); with
    // them passed the buttons are off and the amount is answered.
    std::optional<Currency> validarTef(bool exigirAdministradora);
    void recusar(const QString& texto, QWidget* controle);
    void habilitarBotoes(bool tefFalhou);
    void mostrarAoOperador(const QString& texto);
    // The approvals of earlier requests (never confirmed) the tender undid
    // at the client before its request went, told once.
    void dizerAprovacoesDesfeitas(TPagamentoEmCartao& tender);
    // After an approved TEF card: the combos show the new card, then close.
    void fecharAprovado();
    // A failure inside a TEF or Banese exchange: told to the operator; the
    // dialog closes when the card already joined the tender, otherwise its
    // buttons come back.
    void falhaNaTroca(int cartoesAntes, const QString& motivo);

    TContextoCartaoTela ctx_;
    bool abertoPeloMenu_;
};

// The dialog while it exists (cleared when it is destroyed).
extern TfrmPagamentoCartao* frmPagamentoCartao;

// ---- the voucher preview ------------------------------------------------------------

class TfrmComprovanteCartao : public QDialog {
    Q_OBJECT
public:
    // The voucher lines (fields 029, 713, 715) of a response file; a file that
    // cannot be read shows nothing.
    TfrmComprovanteCartao(QWidget* AOwner, const QString& nomeArquivoTexto);
    ~TfrmComprovanteCartao() override;
    QPlainTextEdit* mmComprovante = nullptr;
    QPushButton* btnFechar = nullptr;
};
extern TfrmComprovanteCartao* frmComprovanteCartao;

// ---- the instalment due dates of one card ---------------------------------------------

class TFrmAlteraVencCartao : public QDialog {
    Q_OBJECT
public:
    // indiceCartao: the card's position in the current payment's cards.
    TFrmAlteraVencCartao(QWidget* AOwner, int indiceCartao);
    int posicao = 0;
    QLabel* lblBandeira = nullptr;
    QTableWidget* sgParcelas = nullptr;
    QPushButton* btnAlterar = nullptr;
    QPushButton* btnCancelar = nullptr;
    void btnAlterarClick();

private:
    bool podeAlterar_ = false;
};

// ---- the payment screen's card routines ------------------------------------------------

// The entries of TDialogosPagamento: the card dialog with the amount still
// due, and the undoing of the TEF card at indiceCartao (TEF Dial, or the
// Banese module for a BANESECARD card); true when it was undone.
void abrirPagamentoCartao(TfrmPagamento& tela, Currency valorInicial);
bool cancelarCartaoTef(TfrmPagamento& tela, int indiceCartao, const TContextoAdmTef& adm);
// The same undoing without the payment screen (the voucher preview and the
// terminal's messages shown on the way); `motivo` receives the operator's
// message when given.
bool desfazerCartaoNoTerminal(int indiceCartao, const TContextoAdmTef& adm, QString* motivo);
// The instalment query of the card at indiceCartao.
void consultarParcelasCartao(TfrmPagamento& tela, int indiceCartao);

// Undoes every card of the open payment charged at a terminal (the sale's
// payment screen, or the TEF module's payment), each at its own terminal
// with `adm` (desfazerCartaoNoTerminal); cards keyed after a stand-alone
// terminal stay. A card the terminal did not undo is told.
void cancelarCartoesTEF(const TContextoAdmTef& adm);

// The TEF module of "Outras opções": a fresh payment on the connection, the
// card dialog opened from the menu, the vouchers of its cards, and the
// payment freed.
void executarModuloTef(QWidget* dono, db::Conexao* conexao, const TContextoComprovanteTef& comprovante);
