#pragma once
// The search of stored pre-sales, orders and coupons (TConsulta_prevenca):
// lists launches of one kind, shows the items of the highlighted one and
// hands the chosen number back to the sale screen (or to the NF-e tab's
// recipient form). The statements of its lists are built here, windowless,
// with every value bound (the numbers already loaded each as a parameter).

#include "platform/ui/GrupoOpcoes.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class TCampoData;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class TPrincipal;
namespace db {
class Conexao;
}

enum class TTipoConsulta { prevenda, pedido, cupom, os, prevendaOS };

// What a list is asked for.
struct TFiltroConsulta {
    TTipoConsulta tipo = TTipoConsulta::prevenda;
    int periodo = 0;                 // rgData: 0 the day, 1 its month, 2 no limit
    QDate data;
    // The shift's business date and the server's: a list of the shift's day
    // (or month) runs to the server's day (or month), the one the pre-sales,
    // orders and coupons made since midnight are stored under.
    QDate diaDoTurno;
    QDate diaDoServidor;
    int listar = 0;                  // RgTipo's index
    QString texto;                   // the search text
    QString codigoDestinatario;      // the recipient's _CODIGO; empty: none chosen
    QStringList numerosCarregados;   // retornarListaDeNumeros of the kind
    std::optional<int> formaDePagamento;  // of the first loaded pre-sale
    bool porNumero = false;          // perfil.consultaPrevendaPorNumero
    QString codigoNoFormulario;      // coupons on the NF-e tab: the recipient form's code field
    // The list is for the sale tab, where an order is charged at the till: a
    // sale already paid there (its own till rows) is not offered, as the
    // import refuses it. On the NF-e tab it is listed, to be invoiced.
    bool abaVenda = false;
};

// A statement with its parameters, in the order they appear.
struct TSqlConsulta {
    QString sql;
    QList<QPair<QString, QVariant>> parametros;
};

TSqlConsulta montarListaPedidos(const TFiltroConsulta& f);
TSqlConsulta montarListaCupons(const TFiltroConsulta& f);
TSqlConsulta montarListaPrevendas(const TFiltroConsulta& f);
// The list of the kind.
TSqlConsulta montarLista(const TFiltroConsulta& f);

// The payment form's text of a pre-sale ("Cartão Parcelado " + the plan...).
QString textoFormaPagamento(const QString& dsFormatacao, const QString& dsFPagamento);

// One row of a list, as the grid shows it.
struct TLinhaConsulta {
    QString lancamento;
    QString data;
    QString valor;
    QString codigo;
    QString cliente;
    QString status;       // launches: dsstatus (hidden)
    QString forma;        // pre-sales
    QString origem;
    QString pedidoWeb;
};
QList<TLinhaConsulta> executarLista(db::Conexao& conexao, const TFiltroConsulta& f);

class TConsulta_prevenca : public QDialog {
    Q_OBJECT
public:
    explicit TConsulta_prevenca(TPrincipal& principal, QWidget* pai = nullptr);
    ~TConsulta_prevenca() override;

    TTipoConsulta tipoConsulta = TTipoConsulta::prevenda;

    TGrupoOpcoes* rgData = nullptr;
    TCampoData* DateTimePicker1 = nullptr;
    TGrupoOpcoes* RgTipo = nullptr;
    QLabel* LblMdConsulta = nullptr;
    QLineEdit* EdtConsulta = nullptr;
    QTableWidget* DBGrid1 = nullptr;
    QLabel* LblListados = nullptr;
    QTableWidget* SgDados = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* LblValorBruto = nullptr;
    QPushButton* BtnMdPrimeiro = nullptr;
    QPushButton* BtnMdAnterior = nullptr;
    QPushButton* BtnMdProximo = nullptr;
    QPushButton* BtnMdUltimo = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BtnMdSair = nullptr;
    // The form's popup menu: "Lançamentos selecionados..." (Ctrl+F11),
    // "Confirmar" (F2) and "Sair" (F3).
    QMenu* PpMenuConsultaPrevenda = nullptr;
    QAction* Lanamentosselecionados1 = nullptr;
    QAction* Confirmar1 = nullptr;
    QAction* Sair1 = nullptr;

    // The rows listed now.
    const QList<TLinhaConsulta>& linhas() const { return linhas_; }
    // The filter of the list as the controls stand.
    TFiltroConsulta filtro() const;

    void FormShow();
    void RgTipoClick();
    void rgDataClick();
    void confirmarSelecao();
    void DBGrid1CellClick();
    void mover(int para);  // 0 first, 1 previous, 2 next, 3 last
    // Ctrl+F11: the launches loaded in the sale, then back to the search
    // field.
    void Lanamentosselecionados1Click();

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void contextMenuEvent(QContextMenuEvent* evento) override;

private:
    void formatarFormulario();
    void montarOpcoesListar(int grupo);
    void listar();
    void limparItens();
    void mostrarItens();
    bool prevendas() const { return tipoConsulta == TTipoConsulta::prevenda || tipoConsulta == TTipoConsulta::prevendaOS; }

    TPrincipal& p_;
    QDate diaDoTurno_;     // the shift's business date; invalid: none
    QDate diaDoServidor_;  // the server's, read when the form is made
    QList<TLinhaConsulta> linhas_;
    bool montando_ = false;
};

// The search form while it exists (set by its constructor, cleared by its
// destructor).
extern TConsulta_prevenca* Consulta_prevenca;
