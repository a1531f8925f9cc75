#pragma once
// "Seleção de comandas" (F6 of the sale tab): the operator lists the comandas
// of one or more tables and confirms. One comanda hands its own pre-sale to
// the sale screen; two or more are joined into a new pre-sale
// (TJuncaoComandas, sale/store/ComandaJuncao.h), whose number is handed over once
// the join is committed. The dialog lives only while the sale screen shows it
// (TPrincipal::mostrarSelecaoComandas).

#include "sale/imports/ImportacaoPrevenda.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace db {
class Conexao;
struct Operacao;
}
struct TComandaListada;

// What the dialog needs of the sale screen.
struct TContextoVendaComanda {
    db::Conexao* conexao = nullptr;
    // Loaded pre-sales are marked in use on this installation (vPreVendaEmUso
    // or vConferencia): a comanda a till holds is not joined.
    bool verificarEmUso = false;
    // This till, recorded on the tables a merge holds in use.
    TDonoDaMarca dono;
    // The comanda number is kept as typed (leading zeros too).
    bool comandaComoDigitada = false;
    // The business date of the joined pre-sale.
    std::function<QDate()> dataServidor;
    // The tables of the comandas taken, for the sale (listaDeMesas).
    std::function<void(const QList<int>&)> adicionarMesas;
    // The sale screen's pre-sale import of the number (0: nothing chosen).
    std::function<void(int nrOrcamento)> carregarPrevenda;
    // A merge just committed, named as this till's before anything else, so
    // that a stop before its sale is undone at the next login.
    std::function<void(int nrOrcamento)> juntadas;
    // A merge about to commit (its operation), recorded before the COMMIT.
    std::function<void(const db::Operacao&)> juntando;
};

class TFrmVendaComanda : public QDialog {
    Q_OBJECT
public:
    explicit TFrmVendaComanda(TContextoVendaComanda contexto, QWidget* pai = nullptr);
    ~TFrmVendaComanda() override;

    QLineEdit* EdtComanda = nullptr;
    QLineEdit* EdtCdMesa = nullptr;
    QPushButton* BtnAdd = nullptr;
    QPushButton* BtnConfirmar = nullptr;
    QPushButton* BtnCancelar = nullptr;
    QTableWidget* SGComandas = nullptr;   // row 0: titles; "Comanda", "Mesa", "Lançamento"
    QMenu* pmComanda = nullptr;
    QAction* Confirmar1 = nullptr;   // F2
    QAction* Cancelar1 = nullptr;    // F4

    // The pre-sale number handed back (0: nothing).
    int vNrOrcamento = 0;

    void FormCreate();
    void EdtComandaEnter();
    void EdtComandaExit();
    void EdtCdMesaExit();
    void EdtCdMesaKeyPress(QChar& Key);
    void BtnAddClick();
    void SGComandasDblClick();
    void BtnConfirmarClick();
    void BtnCancelarClick();
    void Confirmar1Click();
    void Cancelar1Click();

    // The open, unprinted pre-sale of the comanda on the table (0: none).
    int buscarOrcamentoComanda(int mesa, const QString& comanda);
    int getCodigoConsumidor();

    // The comandas listed, in grid order.
    QList<TComandaListada> comandasListadas() const;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    TContextoVendaComanda contexto_;
};

// The dialog while it exists, else nullptr.
extern TFrmVendaComanda* FrmVendaComanda;
