#pragma once
// "Consulta de prêmios para escolha do cliente": the prizes an enrolled
// customer's points reach, one row each; the operator picks one (Enter or
// F2) or none (Esc or F4). TBuscaObjeto opens it when the customer has a
// prize within reach.

#include "core/DAOPremio.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;

// What the prize look-ups need besides the customer.
struct ContextoPremios {
    QDate dia;                   // the business date
    PerfilInstalacao perfil;     // product look-ups
    bool confirmarUso = false;   // ask "Confirma o uso do premio de fidelidade agora?" before F2 selects
    QDateTime agora;             // "now" for the points; none: the business date at the server's hour
};

class TFormConsultaPremios : public QDialog {
    Q_OBJECT
public:
    // `Premio` is set to null here and receives the chosen prize; `pontos`
    // are the customer's points (counted once by the caller).
    TFormConsultaPremios(QWidget* AOwner, const TCliente& Cliente, int pontos, std::unique_ptr<TPremio>& Premio,
                         ContextoPremios contexto);
    ~TFormConsultaPremios() override;

    QGroupBox* gbCliente = nullptr;     // "Dados do Cliente"
    QLabel* LblCPFCNPJ = nullptr;
    QLabel* LblNomeCliente = nullptr;
    QGroupBox* gbPontos = nullptr;      // "Pontuação:"
    QLabel* LblPontos = nullptr;
    QTableWidget* SgDados = nullptr;    // prize, kind, value, (product code), product, (prize id)
    QPushButton* BtnConfirmar = nullptr;
    QPushButton* BtnCancelar = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* Confirmar1 = nullptr;      // F2
    QAction* Cancelar1 = nullptr;       // F4

    void carregarPremios();
    // The prize of the current row into the caller's variable; closes.
    void selecionarPremio();
    void BtnConfirmarClick();
    void BtnCancelarClick();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;

private:
    const TCliente& Cliente;
    const int pontos_;
    std::unique_ptr<TPremio>& PremioSelecionado;
    ListaDePremios ListaPremios;
    ContextoPremios contexto_;
};

// The form while it is open, else nullptr.
extern TFormConsultaPremios* FormConsultaPremios;

class TBuscaObjeto {
public:
    // Null when no prize is within the customer's reach (no form shown);
    // otherwise the prize chosen in the form, null when none was.
    static std::unique_ptr<TPremio> BuscaPremios(const TCliente& Cliente, const ContextoPremios& contexto);
    // Called once at start-up; nothing to open in this version.
    static void AbreLauncher() {}
};
