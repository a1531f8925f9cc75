#pragma once
// "Dados Adicionais da NF-e": F2 of the NF-e tab shows it before payment.
// It proposes the additional-information text of the note (built by
// fiscal/DadosAdicionaisNFe.h), lets the operator edit it within 1000
// characters, shows the approximate-taxes text, takes an optional purchase
// order number and offers the DANFE preview (F5). The sale goes on only when
// the operator confirms; the texts stay in the dialog.
//
// One instance per sale (Principal->FrmObs), freed by the screen reset.
// Reopened in the same sale it keeps the operator's text while the items,
// the totals and the recipient are as they were; otherwise it builds the
// text again and says so.

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class TFrmObs : public QDialog {
    Q_OBJECT
public:
    static constexpr int MAXIMO_CARACTERES = 1000;

    explicit TFrmObs(QWidget* pai = nullptr);

    // Prepares the dialog for the current note. Database errors go to the
    // caller.
    void inicializarTela();
    // Builds the proposed text into MemoAdd.
    void montarDadosAdicionais();
    void carregarNaturezasDanfe(int natureza);

    void btnConfirmarClick();
    void btnSairClick();
    void btnVisualizarClick();
    void chkTributosClick();
    void MemoAddChange();
    // The typed character (QChar() when dropped).
    void MemoAddKeyPress(QChar& Key);

    bool confirmouObservacao = false;
    QList<QPair<QString, QString>> matriz_totais_CST;

    QPlainTextEdit* MemoAdd = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* LblCaracteresRestantes = nullptr;
    QCheckBox* chkTributos = nullptr;
    QLineEdit* edtTributos = nullptr;
    QLabel* lblNumeroPedido = nullptr;
    QLineEdit* edtNumeroPedido = nullptr;
    QLabel* lblNatureza = nullptr;
    QComboBox* cbbNaturezaDanfe = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnSair = nullptr;
    QPushButton* btnVisualizar = nullptr;
    QMenu* ppmObservacao = nullptr;
    QAction* Confirmar1 = nullptr;      // F2
    QAction* Cancelar1 = nullptr;       // F4
    QAction* Prvisualizao1 = nullptr;   // F5

    // Set when the last inicializarTela built the text again over an earlier one.
    bool textoRemontado = false;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    int caracteresRestantes() const;
    QString assinatura_;
    bool montado_ = false;
};
