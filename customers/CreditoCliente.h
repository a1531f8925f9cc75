#pragma once
// "Consulta crédito de clientes": a customer's credit limit, open, overdue
// and credit instalments, returned cheques and the totals of a recent
// period, and the cheques of a status by customer or by the issuer's
// CPF/CNPJ. Read-only; it writes nothing.

#include "customers/ConsultaCredito.h"
#include "customers/FrmMdCadastro.h"

#include <QDate>
#include <QList>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTableView;
class TGrupoOpcoes;

namespace db {
class Conexao;
}

class TFrmCreditoCliente : public TFrmMdCadastro {
    Q_OBJECT
public:
    // `hoje` is the business date; `toleranciaDias` the days before an
    // instalment counts as overdue.
    TFrmCreditoCliente(db::Conexao& conexao, const QDate& hoje, int toleranciaDias, QWidget* pai = nullptr);

    // Tab "Consulta em &Lista" (CmbConsulta: the customers; EdtConsulta: the limit).
    QLineEdit* EdtCdCliente = nullptr;
    TGrupoOpcoes* RgConsulta = nullptr;
    QLineEdit* EdtValor = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Lblend = nullptr;
    QLabel* LblBairro = nullptr;
    QLabel* LblRazao = nullptr;
    QLabel* LblCPF = nullptr;
    QLabel* LblRG = nullptr;
    TGrupoOpcoes* RadioGroup1 = nullptr;
    QLineEdit* EdtQtdCompras = nullptr;
    QLineEdit* EdtValorCompras = nullptr;
    QLineEdit* EdtTicketMedio = nullptr;
    QLineEdit* EdtChCompensados = nullptr;
    QLineEdit* EdtReceber = nullptr;
    QLineEdit* EdtAtraso = nullptr;
    QLineEdit* EdtRecebimentos = nullptr;
    QLineEdit* EdtChCompensar = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    // Tab "Consulta Cheques".
    QWidget* TabCheques = nullptr;
    QLineEdit* Edit3 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* EdtCPF = nullptr;
    TGrupoOpcoes* RadioGroup2 = nullptr;
    QTableView* DBGrid2 = nullptr;
    QStandardItemModel* ADOQryConsulta1 = nullptr;
    QLineEdit* Edit2 = nullptr;

    QString codigoClienteConsultado;

    void CmbConsultaClick() override;
    void EdtCdClienteExit();
    void RgConsultaClick();
    void calcularLista(const QString& lancamento = {});
    void BitBtn1Click();
    void zerarTotais();
    // No customer on screen (an unknown code typed, the choice undone): none
    // of the last one's figures stays, and «Calcular» has no one to compute.
    void esquecerCliente();
    void localizarLancamento();
    void listarChequesDaAba();
    void EdtCPFExit();
    void Edit3Exit();
    void ComboBox1Change();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    // The customer of the code typed (customers/CodigoDigitado); none for a
    // text that is no code.
    const TClienteCredito* clienteDigitado(const QString& texto) const;
    void mostrarDetalhes(const TClienteCredito& c);
    void mostrarLista(QStandardItemModel* modelo, const TListaCredito& l);

    db::Conexao& conexao_;
    QDate hoje_;
    int tolerancia_ = 0;
    QList<TClienteCredito> clientes_;
};
