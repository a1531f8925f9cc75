/*
 * Collects the open comandas that are to enter the sale and leaves the number of the resulting
 * orçamento in vNrOrcamento. "+" checks the typed comanda and table, looks up their orçamento and
 * writes a grid row; a double click takes a row out. The grid itself is the list: row 0 has the
 * titles, entries are packed from row 1, and comandasListadas reads them back on confirming. One
 * comanda is used as it is, while several are joined by TJuncaoComandas into one orçamento. The
 * caller takes part through the functions in contexto_, most of which are tested before being
 * called.
 */
#include "sale/dialogs/FrmVendaComanda.h"

#include "core/Funcoes.h"
#include "core/TeclaEnter.h"
#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"
#include "sale/items/NumeroDigitado.h"
#include "sale/store/ComandaJuncao.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

// Set at the end of the constructor and cleared by the destructor, so it points to a fully built
// dialog or to nothing.
TFrmVendaComanda* FrmVendaComanda = nullptr;

namespace {

// A cell that was never written has no item and reads as empty, which is how the free rows are
// recognised.
QString celulaDe(const QTableWidget* grid, int linha, int coluna) {
    const QTableWidgetItem* item = grid->item(linha, coluna);
    return item ? item->text() : QString();
}

// Reuses the cell's item when there is one; otherwise it creates one that cannot be edited and
// hands it to the grid, which owns it from then on.
void escrever(QTableWidget* grid, int linha, int coluna, const QString& texto) {
    if (QTableWidgetItem* item = grid->item(linha, coluna)) {
        item->setText(texto);
        return;
    }
    auto* item = new QTableWidgetItem(texto);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    grid->setItem(linha, coluna, item);
}

// A number typed in a field; 0 when it is none.
int numeroOuZero(const QString& texto) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The comanda and the table as typed or pasted (a paste passes by the key
// filter): digits only, blanks around; 0 is a table (the field's first
// text). Anything else — a sign, a letter, a blank between the digits — is
// no number: `recusa` says why in the sale's words for typed numbers, and
// nothing is taken from part of it («+2» is not 2, «2a» is not 0).
std::optional<qint64> numeroDoCampo(const QString& digitado, const QString& oQue, QString* recusa) {
    const QString texto = digitado.trimmed();
    // Eighteen digits at most, because every such number fits a qint64, whose largest value has
    // nineteen. The conversion below therefore cannot overflow.
    bool algarismos = !texto.isEmpty() && texto.size() <= 18;
    // Compares with the plain digits 0 to 9, since QChar::isDigit would also accept digits of
    // other scripts.
    for (const QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) algarismos = false;
    if (algarismos) return texto.toLongLong();
    // Callers that merely tidy the field pass nullptr and get no reason; "+" passes a string to
    // show to the operator.
    if (recusa) *recusa = lerNumeroDigitado(texto, oQue).recusa;
    return std::nullopt;
}

const QString NUMERO_DE_COMANDA = QStringLiteral("um número de comanda");
const QString NUMERO_DE_MESA = QStringLiteral("um número de mesa");

} // namespace

TFrmVendaComanda::TFrmVendaComanda(TContextoVendaComanda contexto, QWidget* pai)
    : QDialog(pai), contexto_(std::move(contexto)) {
    setObjectName(QStringLiteral("FrmVendaComanda"));
    setWindowTitle(QStringLiteral("Seleção de comandas"));
    // Single border, no border icons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* lblComanda = new QLabel(QStringLiteral("Nº da Comanda "), this);
    EdtComanda = new QLineEdit(this);
    EdtComanda->setObjectName(QStringLiteral("EdtComanda"));
    EdtComanda->setToolTip(QStringLiteral("Digite o número da comanda"));
    auto* lblMesa = new QLabel(QStringLiteral("Nº Mesa"), this);
    EdtCdMesa = new QLineEdit(QStringLiteral("0"), this);
    EdtCdMesa->setObjectName(QStringLiteral("EdtCdMesa"));
    EdtCdMesa->setToolTip(QStringLiteral("Digite o número da mesa"));
    BtnAdd = new QPushButton(QStringLiteral("+"), this);
    BtnAdd->setObjectName(QStringLiteral("BtnAdd"));
    BtnConfirmar = new QPushButton(QStringLiteral("[F2] Con&firmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setToolTip(QStringLiteral("Confirma as comandas digitadas"));
    // Stays off until the first comanda is listed. F2 looks at this same state.
    BtnConfirmar->setEnabled(false);
    BtnConfirmar->setAutoDefault(false);
    BtnCancelar = new QPushButton(QStringLiteral("[F4] &Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setToolTip(QStringLiteral("Cancela e retorna para a tela principal"));
    BtnCancelar->setAutoDefault(false);
    // No default button: Enter in the fields moves on (Enter as Tab), and
    // Enter on "+" presses it (see eventFilter).
    BtnAdd->setAutoDefault(false);

    auto* painel = new QGroupBox(QStringLiteral("Comandas Lançadas"), this);
    // Starts with the title row and one free row, the smallest size SGComandasDblClick leaves. The
    // third column holds the orçamento number, which comandasListadas needs to recognise an entry.
    SGComandas = new QTableWidget(2, 3, painel);
    SGComandas->setObjectName(QStringLiteral("SGComandas"));
    SGComandas->setToolTip(QStringLiteral("Duplo clique remove a comanda"));
    SGComandas->horizontalHeader()->hide();
    SGComandas->verticalHeader()->hide();
    SGComandas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGComandas->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGComandas->setFocusPolicy(Qt::NoFocus);
    auto* caixaGrade = new QVBoxLayout(painel);
    caixaGrade->addWidget(SGComandas);

    pmComanda = new QMenu(this);
    Confirmar1 = pmComanda->addAction(QStringLiteral("Confirmar"));
    Confirmar1->setShortcut(Qt::Key_F2);
    Cancelar1 = pmComanda->addAction(QStringLiteral("Cancelar"));
    Cancelar1->setShortcut(Qt::Key_F4);
    // The dialog gets the actions as well, so that F2 and F4 work while the menu is closed.
    addActions({Confirmar1, Cancelar1});
    connect(Confirmar1, &QAction::triggered, this, &TFrmVendaComanda::Confirmar1Click);
    connect(Cancelar1, &QAction::triggered, this, &TFrmVendaComanda::Cancelar1Click);
    connect(BtnAdd, &QPushButton::clicked, this, &TFrmVendaComanda::BtnAddClick);
    connect(BtnConfirmar, &QPushButton::clicked, this, &TFrmVendaComanda::BtnConfirmarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFrmVendaComanda::BtnCancelarClick);
    // The signal's row and column are dropped: the handler takes the grid's current row, which the
    // click has just set.
    connect(SGComandas, &QTableWidget::cellDoubleClicked, this, [this] { SGComandasDblClick(); });

    auto* campos = new QGridLayout;
    campos->addWidget(lblComanda, 0, 0);
    campos->addWidget(EdtComanda, 1, 0);
    campos->addWidget(lblMesa, 0, 1);
    campos->addWidget(EdtCdMesa, 1, 1);
    campos->addWidget(BtnAdd, 1, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BtnConfirmar);
    botoes->addWidget(BtnCancelar);
    auto* principal = new QVBoxLayout(this);
    principal->addLayout(campos);
    principal->addWidget(painel);
    principal->addLayout(botoes);
    setTabOrder(EdtComanda, EdtCdMesa);
    setTabOrder(EdtCdMesa, BtnAdd);
    setTabOrder(BtnAdd, BtnConfirmar);
    setTabOrder(BtnConfirmar, BtnCancelar);

    // Key filtering covers the table field. A letter typed in the comanda field is caught when "+"
    // checks it.
    instalarFiltroTecla(EdtCdMesa, filtrarTeclaNumero);
    EdtComanda->installEventFilter(this);
    EdtCdMesa->installEventFilter(this);
    BtnAdd->installEventFilter(this);
    resize(420, 320);
    // Centres the window on the usable part of the screen. On 1920 x 1040 the centre is (959, 519)
    // and that of a 420 x 320 window is (209, 159), so it goes to (750, 360).
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    FormCreate();
    FrmVendaComanda = this;
}

// The comparison keeps the pointer intact when another dialog has been created since and has put
// itself there.
TFrmVendaComanda::~TFrmVendaComanda() {
    if (FrmVendaComanda == this) FrmVendaComanda = nullptr;
}

// Brings the fields' focus changes to their Enter and Exit methods and lets the events go on to
// the base class. The one event it uses up is Enter on "+".
bool TFrmVendaComanda::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == BtnAdd && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Returning true ends the event here, so the same key press is not handled again as
            // movement between fields.
            BtnAdd->click();
            return true;
        }
    }
    if (evento->type() == QEvent::FocusIn && alvo == EdtComanda) EdtComandaEnter();
    if (evento->type() == QEvent::FocusOut) {
        if (alvo == EdtComanda) EdtComandaExit();
        if (alvo == EdtCdMesa) EdtCdMesaExit();
    }
    return QDialog::eventFilter(alvo, evento);
}

void TFrmVendaComanda::FormCreate() {
    escrever(SGComandas, 0, 0, QStringLiteral("Comanda"));
    escrever(SGComandas, 0, 1, QStringLiteral("Mesa"));
    escrever(SGComandas, 0, 2, QStringLiteral("Lançamento"));
}

// Switched on when the cursor enters the comanda and off when it leaves the table, so it stays on
// from one field to the other. BtnAddClick returns the cursor to the comanda, which brings it
// back.
void TFrmVendaComanda::EdtComandaEnter() { ProcessaMsg(); }

// Tidies a number on leaving, so "007" becomes "7", unless the context wants the comanda as typed.
// A text that is no number stays without a message; "+" tells the reason.
void TFrmVendaComanda::EdtComandaExit() {
    const QString texto = EdtComanda->text();
    if (texto.isEmpty() || contexto_.comandaComoDigitada) return;
    if (const std::optional<qint64> numero = numeroDoCampo(texto, NUMERO_DE_COMANDA, nullptr))
        EdtComanda->setText(QString::number(*numero));
}

// Leaves a plain number: "05" becomes "5", and a blank field goes back to "0", the table the
// dialog starts with.
void TFrmVendaComanda::EdtCdMesaExit() {
    // A text that is no number stays as typed: "+" tells why.
    if (const std::optional<qint64> numero = numeroDoCampo(EdtCdMesa->text(), NUMERO_DE_MESA, nullptr))
        EdtCdMesa->setText(QString::number(*numero));
    else if (EdtCdMesa->text().trimmed().isEmpty())
        EdtCdMesa->setText(QStringLiteral("0"));
    NaoProcessaMsg();
}

void TFrmVendaComanda::EdtCdMesaKeyPress(QChar& Key) { filtrarTeclaNumero(Key); }

// Without a connection the answer is 0, which BtnAddClick treats as no open orçamento.
int TFrmVendaComanda::buscarOrcamentoComanda(int mesa, const QString& comanda) {
    return contexto_.conexao ? TJuncaoComandas::buscarOrcamentoComanda(*contexto_.conexao, mesa, comanda) : 0;
}

int TFrmVendaComanda::getCodigoConsumidor() {
    return contexto_.conexao ? TJuncaoComandas::getCodigoConsumidor(*contexto_.conexao) : 1;
}

// Adds a row in four steps: check both texts, look up the orçamento, pass over a repeated entry,
// write into the first free row. With either field blank nothing is looked up or told, and the
// cursor just returns to the comanda.
void TFrmVendaComanda::BtnAddClick() {
    const QString comanda = EdtComanda->text().trimmed();
    const QString mesaTexto = EdtCdMesa->text().trimmed();
    if (!comanda.isEmpty() && !mesaTexto.isEmpty()) {
        // A comanda or table that is no number adds nothing: told, and the
        // field keeps the text to be corrected.
        for (auto [campo, oQue] : {std::pair{EdtComanda, NUMERO_DE_COMANDA}, std::pair{EdtCdMesa, NUMERO_DE_MESA}}) {
            QString recusa;
            // The comanda is checked before the table and the first refusal ends the click, so the
            // operator sees one message and finds the cursor on the field it concerns.
            if (numeroDoCampo(campo->text(), oQue, &recusa)) continue;
            ui::aviso(recusa);
            campo->setFocus();
            campo->selectAll();
            return;
        }
    }
    int orcamento = 0;
    if (!comanda.isEmpty() && !mesaTexto.isEmpty()) {
        try {
            orcamento = buscarOrcamentoComanda(numeroOuZero(mesaTexto), comanda);
        } catch (const std::exception& e) {
            ui::erro(mensagemDe(e));
        }
    }
    if (orcamento > 0) {
        const QString mesa = QString::number(numeroOuZero(mesaTexto));
        const QString numero = QString::number(orcamento);
        // An entry counts as repeated when comanda, table and orçamento all match. It is passed
        // over without a message.
        bool repetida = false;
        for (int linha = 1; linha < SGComandas->rowCount() && !repetida; ++linha)
            repetida = celulaDe(SGComandas, linha, 0) == comanda && celulaDe(SGComandas, linha, 1) == mesa &&
                       celulaDe(SGComandas, linha, 2) == numero;
        if (!repetida) {
            BtnConfirmar->setEnabled(true);
            // A row is free when its table cell is empty. Filled rows cannot look free, because
            // the table is written as a number, "0" included.
            int livre = 1;
            while (livre < SGComandas->rowCount() && !celulaDe(SGComandas, livre, 1).isEmpty()) ++livre;
            // Needed when no free row is left, as after a double click on the free row itself:
            // with the titles and one entry, livre reaches 2 and the grid grows to 3 rows.
            if (livre >= SGComandas->rowCount()) SGComandas->setRowCount(livre + 1);
            escrever(SGComandas, livre, 0, comanda);
            escrever(SGComandas, livre, 1, mesa);
            escrever(SGComandas, livre, 2, numero);
            // Keeps a free row below the entries. The first comanda goes to row 1 of 2 and the
            // grid becomes 3 rows; the second goes to row 2 and makes it 4.
            SGComandas->setRowCount(SGComandas->rowCount() + 1);
            SGComandas->viewport()->update();
        }
    } else if (!comanda.isEmpty() && !mesaTexto.isEmpty()) {
        // Nothing to add: told, so a mistyped number is not taken for one
        // added.
        ui::aviso(QStringLiteral("A comanda %1 não está aberta na mesa %2.").arg(comanda).arg(numeroOuZero(mesaTexto)));
    }
    // The next comanda is typed over this one, not after it.
    EdtComanda->setFocus();
    EdtComanda->selectAll();
}

// Removes the current row by moving the ones below it up, so the entries stay packed from row 1.
// The title row is refused.
void TFrmVendaComanda::SGComandasDblClick() {
    const int linha = SGComandas->currentRow();
    if (linha < 1 || linha >= SGComandas->rowCount()) return;
    // The last row has nothing below it and keeps its text, but it is cut off next. With titles,
    // A, B and a free row, removing A leaves titles, B and the free row.
    for (int l = linha; l + 1 < SGComandas->rowCount(); ++l)
        for (int c = 0; c < SGComandas->columnCount(); ++c) escrever(SGComandas, l, c, celulaDe(SGComandas, l + 1, c));
    // With just the titles and one row left, that row is blanked instead of removed, so the grid
    // keeps a place for the next entry.
    if (SGComandas->rowCount() > 2)
        SGComandas->setRowCount(SGComandas->rowCount() - 1);
    else
        for (int c = 0; c < SGComandas->columnCount(); ++c) escrever(SGComandas, 1, c, QString());
    int vazia = 1;
    while (vazia < SGComandas->rowCount() && !celulaDe(SGComandas, vazia, 0).isEmpty()) ++vazia;
    // The cursor goes to the first free row, or to the last row when all are filled.
    SGComandas->setCurrentCell(qMin(vazia, SGComandas->rowCount() - 1), 0);
    // Entries are packed from row 1, so an empty row 1 means an empty list and there is nothing to
    // confirm.
    if (celulaDe(SGComandas, 1, 0).isEmpty()) BtnConfirmar->setEnabled(false);
}

// Rows without an orçamento number are skipped, which leaves out the free row. The order is that
// of the grid.
QList<TComandaListada> TFrmVendaComanda::comandasListadas() const {
    QList<TComandaListada> lista;
    for (int linha = 1; linha < SGComandas->rowCount(); ++linha) {
        if (celulaDe(SGComandas, linha, 2).isEmpty()) continue;
        lista << TComandaListada{celulaDe(SGComandas, linha, 0), numeroOuZero(celulaDe(SGComandas, linha, 1)),
                                 numeroOuZero(celulaDe(SGComandas, linha, 2))};
    }
    return lista;
}

void TFrmVendaComanda::BtnConfirmarClick() {
    SGComandas->viewport()->update();
    // Enter as Tab is off while the question is open. Answering no restores it if it was on.
    const bool ligado = processaMsgAtivo();
    NaoProcessaMsg();
    const bool sim = ui::mostrar({QStringLiteral("Confirma o lançamento da(s) comanda(s) listada(s)?"),
                                  QStringLiteral("Confirmação"), ui::Icone::Pergunta, ui::Botoes::SimNao,
                                  ui::Resposta::Nao},
                                 this) == ui::Resposta::Sim;
    if (!sim) {
        if (ligado) ProcessaMsg();
        return;
    }
    // Off before the work starts, so that neither the button nor F2 can begin a second
    // confirmation. The failures below switch it on again.
    BtnConfirmar->setEnabled(false);

    const QList<TComandaListada> comandas = comandasListadas();
    bool fechar = false;
    // A single comanda needs no joining and no connection: its orçamento goes to the sale as it
    // is, and its table is reported to the caller.
    if (comandas.size() == 1) {
        vNrOrcamento = comandas.front().nrOrcamento;
        if (contexto_.adicionarMesas) contexto_.adicionarMesas({comandas.front().mesa});
        fechar = true;
    } else if (comandas.size() > 1 && contexto_.conexao) {
        try {
            TJuncaoComandas juncao(*contexto_.conexao, contexto_.verificarEmUso, {}, contexto_.dono);
            // The hook has to be in place before juntar(), which does the whole join in one call.
            juncao.antesDoCommit = contexto_.juntando;
            const TResultadoJuncao r =
                juncao.juntar(comandas, contexto_.dataServidor ? contexto_.dataServidor() : QDate::currentDate());
            // Committed: from here the tables belong to the sale.
            vNrOrcamento = r.nrOrcamento;
            // The caller learns the resulting orçamento first and its tables after. An exception
            // from juntar() skips both calls.
            if (contexto_.juntadas) contexto_.juntadas(r.nrOrcamento);
            if (contexto_.adicionarMesas) contexto_.adicionarMesas(r.mesas);
            fechar = true;
        } catch (const ErroJuncaoEmDuvida& e) {
            // Not known whether it took: said as it is, the list stays.
            ui::mostrar({e.mensagem(), QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok},
                        this);
            BtnConfirmar->setEnabled(true);
        } catch (const std::exception& e) {
            // Rolled back: nothing written, the list stays for another try.
            ui::mostrar({QStringLiteral("Não foi possível juntar as comandas. Motivo: ") + mensagemDe(e),
                         QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok},
                        this);
            BtnConfirmar->setEnabled(true);
        }
    }
    // In a dialog run with exec(), accept() does not return to the opener until this handler ends,
    // so carregarPrevenda has run by the time the opener goes on.
    if (fechar) accept();
    if (contexto_.carregarPrevenda) contexto_.carregarPrevenda(vNrOrcamento);
}

// The number is zeroed before closing, so an opener that reads vNrOrcamento finds no orçamento
// chosen.
void TFrmVendaComanda::BtnCancelarClick() {
    vNrOrcamento = 0;
    reject();
}

// F2 goes through the button, so key and click share one path and the key does nothing while the
// list is empty or a join is running.
void TFrmVendaComanda::Confirmar1Click() {
    if (BtnConfirmar->isEnabled()) BtnConfirmar->click();
}

void TFrmVendaComanda::Cancelar1Click() { BtnCancelar->click(); }
