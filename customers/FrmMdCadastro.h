#pragma once
// "Modelo": the base of the registration screens (customers, telephones,
// credit enquiry, settlement). It holds the button panel with its state rule
// (TEstadoCadastro), a page control with a list tab (result grid and filter
// panel), a data tab and a report tab, and navigation over the list.
//
// A derived screen fills the list model (`ADOQryConsulta`) with its rows and
// overrides the handlers; an override calls the base handler first. Where the
// base calls one of its own handlers (the arrow keys of the filter edit) it
// calls the base one, never an override. It is never shown by itself.

#include "customers/EstadoCadastro.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QWidget;
class QFrame;

class TFrmMdCadastro : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMdCadastro(QWidget* pai = nullptr);
    ~TFrmMdCadastro() override;

    // The state; `Status` is the state's public field.
    TEstadoCadastro estado;
    const TipoStatus& Status() const { return estado.Status; }
    void definirStatus(TipoStatus s) { estado.Status = s; }

    // Enables the buttons for one state.
    void TrataBotoesPadrao(Tstatus s);

    // The base handlers.
    virtual void BtnMdNovoClick();
    virtual void BtnMdSalvarClick();
    virtual void BtnMdAlterarClick();
    virtual void BtnMdExcluirClick();
    virtual void BtnMdPrimeiroClick();
    virtual void BtnMdProximoClick();
    virtual void BtnMdAnteriorClick();
    virtual void BtnMdUltimoClick();
    virtual void BtnMdImprimirClick() {}
    virtual void BtnMdSairClick();
    virtual void BtnMdCancelarClick();
    // After the page control changed tab (not run by programmatic changes:
    // mostrarAba).
    virtual void PgCtrolMdCadastroChange();
    virtual void TBSheetMdCadastroConsultaEnter();
    virtual void TBSheetMdCadastroDadosEnter();
    virtual void TBSheetMdCdRelatorioEnter();
    virtual void CmbConsultaClick();
    virtual void DBGrid1DblClick() {}
    // "Ajuda..." (F1).
    virtual void Help1Click();

    // The list's current row (-1 when the list is empty) and its movement.
    int linhaAtual() const;
    void irParaLinha(int linha);
    int quantidadeDeLinhas() const;

    // Changes the active page by code, without the change handler.
    void mostrarAba(QWidget* aba);
    // Clicks a button the way the operator does: its handler, then its modal
    // result (which ends a modal dialog).
    void clicar(QPushButton* botao);
    // The handler of the button, whatever it throws (clicar tells it).
    void clicarSemGuarda(QPushButton* botao);

    // The modal result that "&Excluir" and "&Cancelar" carry: 0 none, else
    // the dialog's result when clicked (QDialog::Rejected for both here).
    // A derived screen that must stay open sets it to none.
    bool excluirEncerra = true;
    bool cancelarEncerra = true;

    // Controls.
    QFrame* PnlMoBotoes = nullptr;
    QPushButton* BtnMdNovo = nullptr;
    QPushButton* BtnMdSalvar = nullptr;
    QPushButton* BtnMdAlterar = nullptr;
    QPushButton* BtnMdExcluir = nullptr;
    QPushButton* BtnMdPrimeiro = nullptr;
    QPushButton* BtnMdProximo = nullptr;
    QPushButton* BtnMdAnterior = nullptr;
    QPushButton* BtnMdUltimo = nullptr;
    QPushButton* BtnMdImprimir = nullptr;
    QPushButton* BtnMdSair = nullptr;
    QPushButton* BtnMdCancelar = nullptr;
    QTabWidget* PgCtrolMdCadastro = nullptr;
    QWidget* TBSheetMdCadastroConsulta = nullptr;
    QWidget* TBSheetMdCadastroDados = nullptr;
    QWidget* TBSheetMdCdRelatorio = nullptr;
    QTableView* DBGrid1 = nullptr;
    QStandardItemModel* ADOQryConsulta = nullptr;
    QFrame* PnlMdConsulta = nullptr;
    QLabel* LblMdConsulta = nullptr;
    QLabel* LblCmbConsulta = nullptr;
    QComboBox* CmbConsulta = nullptr;
    QLineEdit* EdtConsulta = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Help1 = nullptr;

    // The colour of a row's text in the grid (invalid: the grid's own).
    virtual QColor corDoTextoDaLinha(int linha) const;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    // Copies the state's buttons onto the panel.
    void aplicarBotoes();
    // Whether the tab change in progress comes from the operator.
    bool trocandoAba_ = false;

private:
    void abaMudou(int indice);
    bool trocaPorCodigo_ = false;
};
