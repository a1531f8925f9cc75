#pragma once
// "Reimpressão de pedido": finds a stored order by its launch number and
// prints it again, a 40-column copy (receipt printer "ELGINI9" or the text
// file when the print command exists) and the A4 order report with the
// reprint stamp. When the reprint ends the NF-e tab's totals read 0,00.
//
// Keys: F3 search, F2 reprint (whatever the button's state: the number typed
// is reprinted even before a search), F4 clear, F12 leave.

#include <QDialog>
#include <QString>

class QAction;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TPrincipal;

class TFormReimpNFContinuo : public QDialog {
    Q_OBJECT
public:
    // `principal`: the sale screen whose settings, printer and NF-e tab are used.
    explicit TFormReimpNFContinuo(TPrincipal& principal, QWidget* pai = nullptr);
    ~TFormReimpNFContinuo() override;

    QLineEdit* edtNumeroNota = nullptr;
    QLineEdit* edtEmissao = nullptr;
    QLineEdit* edtValor = nullptr;
    QLineEdit* edtDestinatario = nullptr;
    QPushButton* btnBuscar = nullptr;
    QPushButton* btnReimprimir = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnSair = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Bussar1 = nullptr;
    QAction* Reimprimir1 = nullptr;
    QAction* Limparatela1 = nullptr;
    QAction* Sair1 = nullptr;
    QPlainTextEdit* Editor = nullptr;   // the 40-column copy, hidden

    void btnBuscarClick();
    void btnReimprimirClick();
    void btnCancelarClick();
    void btnSairClick();

    void buscarPedido(const QString& numeroLancamento);
    // The copy and the report; a failure is told (the steps after it are
    // skipped) and the NF-e totals are cleared in every case.
    void reimprimirPedido();
    void zerarTotaisNFe();

private:
    TPrincipal& principal_;
};
