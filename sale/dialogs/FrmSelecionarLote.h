#pragma once
// "Seleção de lote(s) do produto": the operator picks the batch of the item
// just added and the quantity taken from it. The rules live in TSelecaoLote
// (sale/items/LoteValidade.h); the form shows them and takes the keys: F5 adds the
// batch chosen in the combo with the quantity typed, F3 removes a grid row
// by its number, F2 confirms. It has no close box and no Esc: it closes only
// by confirming.

#include "sale/items/LoteValidade.h"

#include <QDialog>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TFrmSelecionarLote : public QDialog {
    Q_OBJECT
public:
    // `item` receives the batches (not owned; may be null). `contexto` says
    // whether "Validar a quantidade digitada" starts ticked.
    TFrmSelecionarLote(TItemNF* item, const TContextoLote& contexto, QWidget* pai = nullptr);
    ~TFrmSelecionarLote() override;

    // Fills the item's data: number, code, description, unit and quantity as
    // given; the batch quantity and the difference start as the quantity; the
    // unit price as given, and the total = quantity x unit price "0.00".
    void preencherItem(const QString& numero, const QString& codigo, const QString& descricao,
                       const QString& unidade, const QString& quantidade, const QString& precoUnitario);
    // Fills the batch combo from the product's batches (lotes::lotesDoProduto)
    // and clears its selection and text.
    void montarGridLotes(db::Conexao& conexao, const QString& codigoProduto, const TContextoLote& contexto);
    // The same with the entries given ("lote | fab | val | saldo").
    void definirLotes(const QStringList& entradas);

    void btnAdicionarClick();   // [F5] Adicionar Lote
    void btnExcluirClick();     // [F3] Excluir Lote
    void btnConfirmarClick();   // [F2] Confirmar

    const TSelecaoLote& selecao() const { return *selecao_; }

    // Item data.
    QLineEdit* edtNumeroItem = nullptr;
    QLineEdit* edtCodigoItem = nullptr;
    QLineEdit* edtDescricaoItem = nullptr;
    QLineEdit* edtUnidadeItem = nullptr;
    QLineEdit* edtQuantidadeItem = nullptr;
    QLineEdit* edtPrecoItem = nullptr;
    QLineEdit* edtPrecoTotalItem = nullptr;
    // Batch choice.
    QLabel* lblCabecalhoLote = nullptr;
    QComboBox* cbxLote = nullptr;
    QLineEdit* EdtQtdLote = nullptr;
    QLineEdit* Edtdiferenca = nullptr;
    QLabel* Label10 = nullptr;
    QTableWidget* SgLoteValidade = nullptr;
    QPushButton* btnAdicionar = nullptr;
    QPushButton* btnExcluir = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QCheckBox* ckbValidarQuantidade = nullptr;

protected:
    void closeEvent(QCloseEvent* evento) override;
    void reject() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void mostrarSelecao();     // combo entries, grid, difference and status from the rules
    void prepararSelecao();    // the rules for the item's current quantity and price

    TItemNF* item_;
    std::unique_ptr<TSelecaoLote> selecao_;
    bool podeFechar_ = false;
};
