/*
 * Lists the stored sales of a period in a dialog and supplies the two functions it depends on: one
 * chooses the opening period from the shift and server dates, the other runs the query and returns
 * plain rows. The dialog keeps no filter of its own; each change of a date, of the check box or of
 * the number goes through consultarPedidos(), which reads the widgets again, queries and rebuilds
 * the grid and the counter. Query errors travel as exceptions up to that method, which shows them,
 * so the signals that call it do not let them out.
 */
#include "fiscal/ConsultaNFe.h"
#include "core/ComparacaoCodigos.h"

#include "core/Funcoes.h"
#include "fiscal/CancelamentoPedido.h"
#include "core/PartesLancamento.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "platform/ui/CampoData.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

// The text of the query grows with the filters, and the parameters are bound afterwards under the
// same conditions. The amount and the cancelled mark are computed by the database from shared SQL
// fragments, so the rows arrive ready to be copied.
QList<TPedidoEmitido> consultarPedidosEmitidos(db::Conexao& conexao, const QDate& inicio, const QDate& fim,
                                               bool somenteCancelados, const QString& numero) {
    QString sql = QStringLiteral("Select L.dsLancamento Numero, L.dtEmissao Emissao, CAST(") +
                  lancamento::valorComAcrescimoEDesconto(QStringLiteral("L")) +
                  QStringLiteral(" as decimal(14,2)) Valor, case when ") + lancamento::linhaNaoCancelada(QStringLiteral("L")) +
                  QStringLiteral(" then 0 else 1 end Cancelado, "
        "L.cdPessoa Codigo, COALESCE(P.nmPessoa, '') Destinatario "
        // A sale whose customer's row is gone is still the period's (no
        // foreign keys bind the tables): listed with its code, no name.
        "From Lancto L {NOLOCK} Left join Pessoa P {NOLOCK} ON L.cdPessoa = P.cdPessoa "
        "Where L.dtEmissao >= :dtInicial and L.dtEmissao < :dtFinal and ") + statusSql(QStringLiteral("L.dsStatus"), {"F"}) + QStringLiteral(" ");
    // Cancelled by the one rule that tells a live launch (another program's
    // 's' or 'S ' too), as each row's mark below.
    if (somenteCancelados)
        sql += QStringLiteral("and not (") + lancamento::linhaNaoCancelada(QStringLiteral("L")) + QStringLiteral(") ");
    // The number as typed and as this system stores it ("13" is 000013).
    if (!numero.trimmed().isEmpty()) sql += QStringLiteral("and L.dsLancamento in (:NUMERO, :NUMERO_GUARDADO) ");
    // The number breaks ties between sales issued at the same moment, which keeps the order stable
    // from one query to the next.
    sql += QStringLiteral("Order by L.dtEmissao, L.dsLancamento");
    db::Query q(conexao);
    q.setSQL(sql);
    // The whole last day: up to the next day. Days, not midnights: a day's
    // midnight may not exist on the computer's clock.
    q.param(QStringLiteral("dtInicial"), inicio);
    q.param(QStringLiteral("dtFinal"), fim.addDays(1));
    // Must be the same test that added the "in (...)" clause above: the two parameters exist in
    // the SQL only when a number was typed.
    if (!numero.trimmed().isEmpty()) {
        q.param(QStringLiteral("NUMERO"), numero.trimmed());
        q.param(QStringLiteral("NUMERO_GUARDADO"), numeroDoLancamentoDigitado(numero));
    }
    q.open();
    QList<TPedidoEmitido> r;
    for (; !q.eof(); q.next()) {
        TPedidoEmitido p;
        p.numero = q.campo(QStringLiteral("Numero")).asString();
        p.emissao = q.campo(QStringLiteral("Emissao")).asDateTime();
        p.valor = q.campo(QStringLiteral("Valor")).asCurrency();
        // The case expression of the query yields 0 for a live sale and 1 for a cancelled one.
        p.cancelado = q.campo(QStringLiteral("Cancelado")).asInteger() == 1;
        p.codigo = q.campo(QStringLiteral("Codigo")).asInteger();
        p.destinatario = q.campo(QStringLiteral("Destinatario")).asString();
        r << p;
    }
    return r;
}

// A shift of 10 May with the server on 11 May gives 10 to 11 May; with the server on 9 May, or
// without a server date, it gives 10 to 10 May. Without a shift date both ends take the server's
// date, even if that one is invalid too.
TPeriodoPedidos periodoPedidosDoTurno(const QDate& diaDoTurno, const QDate& diaDoServidor) {
    if (!diaDoTurno.isValid()) return {diaDoServidor, diaDoServidor};
    return {diaDoTurno, diaDoServidor.isValid() && diaDoServidor > diaDoTurno ? diaDoServidor : diaDoTurno};
}

// Builds the widgets, ties their signals to consultarPedidos() and runs the first query at the
// end. The widgets and the model are children of the dialog, which deletes them.
TFrmConsultaNFe::TFrmConsultaNFe(db::Conexao& conexao, QWidget* pai, const QDate& dia, const QDate& ate)
    : QDialog(pai), conexao_(conexao) {
    setObjectName(QStringLiteral("FrmConsultaNFe"));
    setWindowTitle(QStringLiteral("Pedidos emitidos no período selecionado"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    const QDate inicial = dia.isValid() ? dia : QDate::currentDate();
    // The date is handed over in the constructor, before the signal is connected, so filling in
    // the opening value does not start a query while the other widgets are still null.
    auto data = [this](const char* nome, const QDate& valor) {
        auto* d = new TCampoData(valor, this);
        d->setObjectName(QString::fromLatin1(nome));
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        connect(d, &TCampoData::dateChanged, this, &TFrmConsultaNFe::consultarPedidos);
        return d;
    };
    DateTimePicker1 = data("DateTimePicker1", inicial);
    // The end date counts only together with a valid first day and when it is later; otherwise
    // both fields open on the same day.
    DateTimePicker2 = data("DateTimePicker2", dia.isValid() && ate.isValid() && ate > dia ? ate : inicial);
    ckCanceladas = new QCheckBox(QStringLiteral("Visualizar somente os cancelados"), this);
    ckCanceladas->setObjectName(QStringLiteral("ckCanceladas"));
    connect(ckCanceladas, &QCheckBox::toggled, this, &TFrmConsultaNFe::consultarPedidos);
    LblNota = new QLabel(this);
    LblNota->setObjectName(QStringLiteral("LblNota"));
    EdtPesquisa = new QLineEdit(this);
    EdtPesquisa->setObjectName(QStringLiteral("EdtPesquisa"));
    EdtPesquisa->setMaxLength(10);
    EdtPesquisa->setToolTip(QStringLiteral("Número do pedido"));
    instalarFiltroTecla(EdtPesquisa, filtrarTeclaNumero);
    BtnPesquisar = new QPushButton(QStringLiteral("Filtrar"), this);
    BtnPesquisar->setObjectName(QStringLiteral("BtnPesquisar"));
    // In a QDialog an auto-default button is also pressed by Enter. With returnPressed connected
    // as well, one Enter in the number field would run the query twice.
    BtnPesquisar->setAutoDefault(false);
    connect(BtnPesquisar, &QPushButton::clicked, this, &TFrmConsultaNFe::consultarPedidos);
    connect(EdtPesquisa, &QLineEdit::returnPressed, this, &TFrmConsultaNFe::consultarPedidos);

    // The order of the five headers must match the order of the items that consultarPedidos() puts
    // in each row.
    adoConsulta = new QStandardItemModel(0, 5, this);
    adoConsulta->setHorizontalHeaderLabels({QStringLiteral("Número"), QStringLiteral("Emissão"), QStringLiteral("Valor"),
                                            QStringLiteral("Código"), QStringLiteral("Destinatário")});
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(adoConsulta);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->verticalHeader()->hide();

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Período"), this), 0, 0);
    g->addWidget(DateTimePicker1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("a"), this), 0, 2);
    g->addWidget(DateTimePicker2, 0, 3);
    g->addWidget(ckCanceladas, 0, 4);
    auto* grupo = new QGroupBox(QStringLiteral("Número do Pedido"), this);
    auto* lg = new QHBoxLayout(grupo);
    lg->addWidget(EdtPesquisa);
    lg->addWidget(BtnPesquisar);
    g->addWidget(grupo, 1, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Total de Pedidos:"), this), 1, 3);
    g->addWidget(LblNota, 1, 4);
    g->addWidget(DBGrid1, 2, 0, 1, 5);
    resize(760, 480);
    // Comes last because the method reads the dates, the check box and the number and writes to
    // the label and the model.
    consultarPedidos();
}

// Checks the dates, empties the list, queries and fills the grid again. When the date check fails
// it returns before anything is cleared, so the list shown remains.
void TFrmConsultaNFe::consultarPedidos() {
    if (!TCampoData::conferidas({{DateTimePicker1, QStringLiteral("inicial")}, {DateTimePicker2, QStringLiteral("final")}}))
        return;
    // The rows of the filter before never stay under a new one.
    adoConsulta->removeRows(0, adoConsulta->rowCount());
    // The counter goes back to zero together with the rows, so a reversed period or a failed query
    // leaves "000" over an empty grid.
    LblNota->setText(QStringLiteral("000"));
    // A period the wrong way round has no day: the empty list would read as
    // no order issued in it.
    if (DateTimePicker1->date() > DateTimePicker2->date()) {
        ui::aviso(QStringLiteral("A data inicial %1 é posterior à data final %2: corrija o período para consultar os "
                                 "pedidos.")
                      .arg(DateTimePicker1->date().toString(QStringLiteral("dd/MM/yyyy")),
                           DateTimePicker2->date().toString(QStringLiteral("dd/MM/yyyy"))));
        return;
    }
    QList<TPedidoEmitido> pedidos;
    try {
        pedidos = consultarPedidosEmitidos(conexao_, DateTimePicker1->date(), DateTimePicker2->date(),
                                           ckCanceladas->isChecked(), EdtPesquisa->text());
    } catch (const std::exception& e) {
        // Called from the fields' signals: told here, nothing thrown on.
        ui::erro(QStringLiteral("Não foi possível consultar os pedidos emitidos. Motivo: ") + mensagemDe(e));
        return;
    }
    for (const TPedidoEmitido& p : pedidos) {
        // appendRow() hands these items to the model, which frees them in removeRows(). The name
        // is cut to 40 characters for display only.
        QList<QStandardItem*> linha{new QStandardItem(p.numero),
                                    new QStandardItem(p.emissao.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))),
                                    new QStandardItem(p.valor.formatar(2)), new QStandardItem(QString::number(p.codigo)),
                                    new QStandardItem(p.destinatario.left(40))};
        if (p.cancelado)
            for (QStandardItem* i : linha) i->setForeground(QColor(Qt::red));
        adoConsulta->appendRow(linha);
    }
    // Pads to at least three digits: 7 orders show "007", while 1234 show in full.
    LblNota->setText(QStringLiteral("%1").arg(pedidos.size(), 3, 10, QLatin1Char('0')));
}
