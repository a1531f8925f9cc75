#pragma once
// "Cancelamento de pedidos emitidos pelo sistema": the operator finds a
// stored order by its number (F3), types the justification and confirms
// (F2); F4 clears the screen, F12 closes. The rules are TCancelamentoPedido.

#include "fiscal/CancelamentoPedido.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFrmCancelamentoNF : public QDialog {
    Q_OBJECT
public:
    TFrmCancelamentoNF(db::Conexao& conexao, TRegistroDeEventos* registro, TAmbienteCancelamento ambiente,
                       QWidget* pai = nullptr);

    bool localizarLancamento(int tipoLancamento, const QString& numeroLancamento);
    bool cancelarLancamento(int tipoLancamento, const QString& numeroLancamento, const QString& justificativa);

    void btnBuscarClick();
    void btnConfirmarClick();
    void btnCancelarClick();
    void limparCampos();
    // The order shown (what [F3] found), not what was typed.
    void limparPedido();

    TCancelamentoPedido& regras() { return regras_; }
    const TPedidoEncontrado& pedido() const { return qryBuscar_; }

    QComboBox* cbbTipo = nullptr;
    QLineEdit* edtNumeroNota = nullptr;
    QLineEdit* edtEmissao = nullptr;
    QLineEdit* edtValor = nullptr;
    QLineEdit* edtChaveAcesso = nullptr;
    QLineEdit* edtProtocolo = nullptr;
    QLineEdit* edtModelo = nullptr;
    QLineEdit* edtDestinatario = nullptr;
    QLineEdit* edtJustificativa = nullptr;
    QLabel* lblMensagem = nullptr;
    QPushButton* btnBuscar = nullptr;
    QPushButton* btnConfirmar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QPushButton* btnSair = nullptr;

private:
    void limparEFocarNumero();

    TCancelamentoPedido regras_;
    TPedidoEncontrado qryBuscar_;
};
