#pragma once
// "Buscar Pessoa": the modal person search that '*' opens from the recipient
// identification. It lists the active persons of a set of roles, narrows the
// list as the operator types, and hands the chosen person to the form that
// opened it.

#include "customers/Destinatario.h"

#include <QDialog>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QRadioButton;
class QButtonGroup;
class QGroupBox;
class QStandardItemModel;
class QTableView;
class QFrame;

class TfrmCdPessoa : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCdPessoa(QWidget* pai = nullptr);
    ~TfrmCdPessoa() override;

    // Stores the role filter (one letter per role, e.g. {"C"} or {"D","F"})
    // and runs the search. The opener calls it before showing the form.
    void executaAdoDestinatario(const QStringList& ser_);
    // Runs the search again with the stored filter, the mode and the text.
    void pesquisar();

    ModoPesquisaPessoa modo() const;
    void setModo(ModoPesquisaPessoa modo);

    // Enter: closes the form and, when the list holds a current row, hands
    // that person to aoEscolher.
    void escolher();
    // Receives the chosen person (set by the opener).
    std::function<void(const PessoaPesquisada&)> aoEscolher;

    const std::vector<PessoaPesquisada>& linhas() const { return linhas_; }
    // The current row of the grid, -1 when none.
    int linhaAtual() const;

    // Controls.
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QGroupBox* rgPesquisa = nullptr;
    QRadioButton* rbCodigo = nullptr;
    QRadioButton* rbNome = nullptr;
    QRadioButton* rbCpfCnpj = nullptr;
    QRadioButton* rbRazao = nullptr;
    QLabel* LblListados = nullptr;
    QFrame* Shape1 = nullptr;
    QTableView* DBGrid1 = nullptr;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    // Every way of closing reinstalls the Enter-as-Tab hook.
    void done(int resultado) override;

private:
    void modoEscolhido(ModoPesquisaPessoa modo);
    void moverLinha(int passo);
    void textoMudou();

    QStringList ser;
    QButtonGroup* grupoModo_ = nullptr;
    QStandardItemModel* modelo_ = nullptr;
    std::vector<PessoaPesquisada> linhas_;
};

// The open search, while one is showing.
extern TfrmCdPessoa* frmCdPessoa;
