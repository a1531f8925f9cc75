#pragma once
// "Pedidos emitidos no período selecionado": the sales stored by this
// system (Lancto status "F") of a period, optionally only the cancelled ones
// or only one number; cancelled ones are drawn in red. Read-only.

#include "platform/db/Conexao.h"
#include "platform/money/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

struct TPedidoEmitido {
    QString numero;
    QDateTime emissao;
    Currency valor;       // value + surcharge - discount
    bool cancelado = false;
    int codigo = 0;
    QString destinatario;
};

// From the first day at midnight to the whole of the last day.
QList<TPedidoEmitido> consultarPedidosEmitidos(db::Conexao& conexao, const QDate& inicio, const QDate& fim,
                                               bool somenteCancelados, const QString& numero);

// The period the list opens on for a till's shift: from the shift's business
// date (the day its till rows are stored under) to the server's date, the day
// the sales themselves are stored under, so that a shift that crossed
// midnight lists all its sales. A server date before the shift's, or none,
// leaves the shift's day alone.
struct TPeriodoPedidos {
    QDate inicio;
    QDate fim;
};
TPeriodoPedidos periodoPedidosDoTurno(const QDate& diaDoTurno, const QDate& diaDoServidor);

class QCheckBox;
class TCampoData;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

class TFrmConsultaNFe : public QDialog {
public:
    // The period opens from `dia`, the till's business date, to `ate`
    // (periodoPedidosDoTurno); without `ate`, on `dia` alone; without `dia`,
    // on the computer's date.
    explicit TFrmConsultaNFe(db::Conexao& conexao, QWidget* pai = nullptr, const QDate& dia = QDate(),
                             const QDate& ate = QDate());
    void consultarPedidos();

    TCampoData* DateTimePicker1 = nullptr;
    TCampoData* DateTimePicker2 = nullptr;
    QCheckBox* ckCanceladas = nullptr;
    QLabel* LblNota = nullptr;
    QLineEdit* EdtPesquisa = nullptr;
    QPushButton* BtnPesquisar = nullptr;
    QTableView* DBGrid1 = nullptr;
    QStandardItemModel* adoConsulta = nullptr;

private:
    db::Conexao& conexao_;
};
