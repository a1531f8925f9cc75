#pragma once
// The cheque registration ("Cadastro de Cheques"): every cheque received is
// typed, or read from a cheque reader that types the CMC-7 line into the
// first field, and listed in a 12-column grid; Confirm builds the cheque
// tender from the grid.
//
// Its opener tells it which case it serves:
//  - the sale (the payment screen): the dialog works on the sale's current
//    payment and writes nothing; the screen keeps one instance (`frmCheque`)
//    for the whole sale, freed with the payment screen by the reset;
//  - a settlement of instalments: a separate instance with a payment of its
//    own (never the program's current one), freed by its opener; Confirm also
//    writes every cheque to `Cheque`, all or none, and only when they add up
//    to the amount the settlement stored in cheques.
//
// Keys: F2 confirms, F3 (or Alt+X, or a double click on the grid) deletes a
// cheque by its number, Enter moves on. The dialog has no close box and no
// cancel: Confirm is the way out.

#include "payment/ChequesLiquidacao.h"
#include "payment/DialogoTender.h"

#include <QDeadlineTimer>
#include <QList>
#include <memory>
#include <optional>

class QAction;
class TCampoData;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace db {
class Conexao;
}

class TfrmCheque : public TDialogoTender {
    Q_OBJECT
public:
    enum class Caso { Venda, Liquidacao };

    // The sale case: works on `pagamentoComposto`.
    TfrmCheque(QWidget* AOwner, Currency valorEmCheque, db::Conexao& conexao);
    // The settlement case: a payment of its own, and the cheques written.
    TfrmCheque(QWidget* AOwner, Currency valorEmCheque, db::Conexao& conexao, TDadosLiquidacaoCheques liquidacao);
    ~TfrmCheque() override;

    Caso caso() const { return caso_; }
    // Settlement case: the payment its confirmation filled (null before).
    const TPagamentoComposto* pagamentoDaLiquidacao() const { return pagamentoProprio_.get(); }
    // The codes the settlement's confirmation wrote, in grid order (empty
    // when they were found stored after their COMMIT's answer was lost).
    const QList<int>& codigosGravados() const { return codigos_; }
    // Settlement case: the cheques are registered (the confirmation wrote
    // them, or found them written).
    bool registrados() const { return pagamentoProprio_ != nullptr; }

    QLineEdit* Edit1 = nullptr;          // the reader's CMC-7 line
    QLineEdit* edtBanco = nullptr;
    QLabel* lbNmBanco = nullptr;
    QLineEdit* edtComp = nullptr;
    QLineEdit* EdtCNPJ = nullptr;
    QLineEdit* EdtTitular = nullptr;
    QLineEdit* EdtTelefone = nullptr;
    QPlainTextEdit* MMObs = nullptr;
    QLineEdit* edtAgencia = nullptr;
    TCampoData* dtDeposito = nullptr;     // "Bom Para"
    QLineEdit* edtConta = nullptr;
    QLineEdit* edtCheque = nullptr;
    QLineEdit* edtValor = nullptr;
    QLineEdit* edtVlDigitado = nullptr;  // the sum of the typed cheques
    QLineEdit* EdtSolicitado = nullptr;  // the amount to receive in cheques
    QTableWidget* grdCheque = nullptr;
    QPushButton* BtnConfirmar = nullptr;
    QPushButton* BitBtn1 = nullptr;      // "[F3] E&xcluir..."
    QMenu* ppmCheque = nullptr;
    QAction* Excluir1 = nullptr;         // F3
    QAction* Confirmar1 = nullptr;       // F2

    // The payment screen's reopening: the amount the cheques may cover now
    // and the value field preset.
    void reabrir(Currency solicitado, Currency valor);

    void BtnConfirmarClick();
    void BitBtn1Click();
    // The fields of the CMC-7 line (positions from 1): bank 2-4, agency 5-8,
    // compensation 11-13, cheque 14-19, account 23-32.
    void Edit1Exit();
    // Leaving the value: the cheque goes to the grid (or is refused).
    void edtValorExit();
    // The bank's name for the number typed (empty when none).
    void edtBancoChange();
    // The sum of the grid's values, after the grid was edited.
    void grdChequeExit();

protected:
    // The window closed (its manager's close) with the settlement's cheques
    // in doubt: it stays open and looks them up again, as F2 does.
    void closeEvent(QCloseEvent* evento) override;

private:
    void montarTela();
    void iniciar(Currency valorEmCheque);
    // The grid's cheques, every row converted; throws on the first that
    // cannot be.
    QList<TCheque> chequesDaGrid() const;
    int linhasComCheque() const;
    // The tender from the cheques confirmed; the dialog closes.
    void concluir(const QList<TCheque>& cheques, Currency solicitado, Currency digitado);
    // The settlement's cheques whose COMMIT answer was lost, looked up; they
    // are registered when found stored.
    void resolverEmDuvida(QDeadlineTimer prazo);
    QString osCheques() const;
    // The settlement's key replaced by the one liquidacao_ holds now, when
    // they differ; true when kept (or nobody keeps it).
    bool levarChave();

    Caso caso_;
    db::Conexao& conexao_;
    TDadosLiquidacaoCheques liquidacao_;
    std::unique_ptr<TPagamentoComposto> pagamentoProprio_;
    QList<int> codigos_;
    QString chaveGuardada_;   // the key of liquidacao_.operacao its keeper holds
    // The settlement's write in doubt: the cheques it carried and whether
    // the operator was told so.
    bool emDuvida_ = false;
    bool avisadoEmDuvida_ = false;
    QList<TCheque> chequesEmDuvida_;
    Currency solicitadoEmDuvida_;
    Currency digitadoEmDuvida_;
};

// The sale's registration dialog while it exists (cleared when it is destroyed).
extern TfrmCheque* frmCheque;
