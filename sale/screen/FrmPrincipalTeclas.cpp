// How keys reach the sale screen: the two popup menus whose item shortcuts
// are the function keys, their handlers, the label buttons (the mouse twins
// of the keys), the code fields' key handling and the tab guard.

#include "sale/screen/FrmPrincipalInterno.h"

#include "core/Funcoes.h"
#include "core/TeclaEnter.h"
#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"
#include "fiscal/FrmDescontoBaseIcms.h"
#include "sale/dialogs/FrmOutrasOpcoes.h"
#include "platform/money/TextoDecimal.h"

#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>

using principal_interno::celula;
using principal_interno::escreverCelula;

namespace {

// The group totals of the sale's items.
class TFormConsutaGrupos : public QDialog {
public:
    // The dialog is a snapshot: the items are read once, during construction, so changes to the
    // sale's list after that do not reach the grid. The list may be null or empty.
    TFormConsutaGrupos(const TLista<TItemNF>* itens, int casasQuantidade, QWidget* pai) : QDialog(pai) {
        setObjectName(QStringLiteral("FormConsutaGrupos"));
        setWindowTitle(QStringLiteral("Consulta grupo dos produtos vendidos"));
        setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        setAutoFillBackground(true);
        QPalette paleta = palette();
        paleta.setColor(QPalette::Window, QColor(204, 218, 255));
        setPalette(paleta);
        stGrid = new QTableWidget(this);
        stGrid->setObjectName(QStringLiteral("stGrid"));
        stGrid->setColumnCount(4);
        // Row 0 carries the titles as ordinary cells, which is why both headers are hidden below.
        // Row 1 is a blank line, so a sale without items still shows a body under the titles.
        stGrid->setRowCount(2);
        stGrid->horizontalHeader()->hide();
        stGrid->verticalHeader()->hide();
        stGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        const int larguras[4] = {71, 256, 72, 90};
        for (int c = 0; c < 4; ++c) stGrid->setColumnWidth(c, larguras[c]);
        btnCancelar = new QPushButton(QStringLiteral("F4 Sair"), this);
        btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
        connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
        auto* camada = new QVBoxLayout(this);
        camada->addWidget(stGrid);
        camada->addWidget(btnCancelar);
        resize(520, 300);
        // Filled last, since it writes into the grid created and sized above.
        preencher(itens, casasQuantidade);
    }

    // Both widgets are children of the dialog, so Qt frees them with it.
    QTableWidget* stGrid = nullptr;
    QPushButton* btnCancelar = nullptr;

private:
    // Adds the items up by group code, one grid row per group in order of first appearance. Items
    // of group 5 (2 units, 10.00), group 7 (1 unit, 4.00) and group 5 again (3 units, 15.00) give
    // row 1 with 5 units and 25.00, and row 2 with 1 unit and 4.00.
    void preencher(const TLista<TItemNF>* itens, int casas) {
        const QString titulos[4] = {QStringLiteral("Código"), QStringLiteral("Grupo"), QStringLiteral("Quantidade"),
                                    QStringLiteral("Valor")};
        for (int c = 0; c < 4; ++c) escreverCelula(stGrid, 0, c, titulos[c]);
        // Without items the titles and the blank line stay as they are.
        if (!itens || itens->Count() == 0) return;
        limparGrid(stGrid);
        // The next row to write a new group in. It starts after the titles and stays one ahead of
        // the number of groups found, so valores_ holds livre - 1 totals.
        int livre = 1;
        for (const TItemNF* item : *itens) {
            const QString grupo = QString::number(item->_codigoGrupo);
            int linha = -1;
            // Groups are matched by the text of their code in column 0, starting below the titles.
            // The trailing blank row cannot match, because a number's text is never empty.
            for (int l = 1; l < stGrid->rowCount(); ++l)
                if (celula(stGrid, l, 0) == grupo) {
                    linha = l;
                    break;
                }
            if (linha < 0) {
                escreverCelula(stGrid, livre, 0, grupo);
                escreverCelula(stGrid, livre, 1, item->_nomeGrupo);
                escreverCelula(stGrid, livre, 2, formatarValorComCasas(casas, item->_quantidade));
                escreverCelula(stGrid, livre, 3, decimal::formatarMoeda(item->_precoTotal));
                // Appended in the same step that takes the row, which keeps the list and the grid
                // aligned: the group in row 1 has its total at index 0.
                valores_.append(item->_precoTotal);
                ++livre;
                // Keeps one blank row after the last group, where the next new group will be
                // written. After the first group livre is 2 and the grid has 3 rows: titles,
                // group, blank.
                stGrid->setRowCount(livre + 1);
            } else {
                // The running quantity lives in the cell itself: its text is parsed back, the
                // item's quantity added and the sum formatted again with the same number of
                // places.
                const double quantidade = textoParaFloat(celula(stGrid, linha, 2)) + item->_quantidade;
                escreverCelula(stGrid, linha, 2, formatarValorComCasas(casas, quantidade));
                // The money total is added up as Currency in valores_, so it need not be parsed
                // back from formatted text. The index is the row less one because of the title
                // row.
                valores_[linha - 1] += item->_precoTotal;
                escreverCelula(stGrid, linha, 3, decimal::formatarMoeda(valores_[linha - 1]));
            }
        }
    }

    // The value total of each group, in row order: entry i belongs to grid row i + 1. A new row
    // and a new entry must be added together.
    QList<Currency> valores_;
};

} // namespace

// --- the menus ------------------------------------------------------------------------------

void TPrincipal::montarMenus() {
    // A handler run by a key or a click: a failure is shown and the screen
    // goes on. While a store is in doubt no input reaches them but F2 and the
    // exit (the screen's gate, instalarPortaoDeEntrada).
    auto rodar = [this](void (TPrincipal::*handler)()) {
        // The returned lambda holds copies of the form's pointer and of the member pointer, so it
        // stays valid after montarMenus returns. The catch is here because an exception must not
        // travel through Qt's signal delivery.
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const std::exception& e) {
                ui::erro(mensagemDe(e), QGuiApplication::applicationDisplayName());
            }
        };
    };
    // Creates one menu item, stores it in the member passed by reference and, if it has a key,
    // binds that key to the widget alvo. An item without a key is left to the menu alone.
    auto item = [&](QMenu* menu, QAction*& acao, const char* nome, const QString& legenda, const QString& dica,
                    const QKeySequence& tecla, QWidget* alvo, void (TPrincipal::*handler)()) {
        acao = menu->addAction(legenda);
        acao->setObjectName(QString::fromLatin1(nome));
        acao->setToolTip(dica);
        acao->setStatusTip(dica);
        if (!tecla.isEmpty()) {
            acao->setShortcut(tecla);
            // The key answers while the focus is on alvo or on a widget inside it. This lets F2,
            // F3 or F4 exist in both menus: one action is bound to the sale tab and the other to
            // the NF-e tab, so Qt does not find the key ambiguous.
            acao->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // Qt judges the shortcut's context by the widgets that hold the action, so being in
            // the popup menu is not enough: the action must also be added to the tab or form where
            // the key should answer.
            alvo->addAction(acao);
        }
        // A null handler leaves the action's signal unconnected here; connecting a null member
        // pointer would crash when the item is triggered.
        if (handler) connect(acao, &QAction::triggered, this, rodar(handler));
    };
    // The empty sequence marks the items reached through the menu and not by a key.
    const QKeySequence nenhuma;

    // The sale tab's menu answers while the focus is on that tab.
    PopupMenuNFC = new QMenu(this);
    PopupMenuNFC->setObjectName(QStringLiteral("PopupMenuNFC"));
    QMenu* m = PopupMenuNFC;
    QWidget* v = tsNFC;
    item(m, Confirmar1, "Confirmar1", QStringLiteral("Confirmar..."), QString(), Qt::Key_F2, v, &TPrincipal::Confirmar1Click);
    item(m, ExcluirItem1, "ExcluirItem1", QStringLiteral("Excluir Item..."), QString(), Qt::Key_F3, v,
         &TPrincipal::ExcluirItem1Click);
    item(m, Cancelar1, "Cancelar1", QStringLiteral("Cancelar..."), QStringLiteral("Limpar a tela"), Qt::Key_F4, v,
         &TPrincipal::Cancelar1Click);
    item(m, Prvenda1, "Prvenda1", QStringLiteral("Pré-venda"), QString(), Qt::Key_F5, v, &TPrincipal::Prvenda1Click);
    item(m, Comanda1, "Comanda1", QStringLiteral("Comanda"), QString(), Qt::Key_F6, v, &TPrincipal::Comanda1Click);
    item(m, Abrirgavetadodinheiro2, "Abrirgavetadodinheiro2", QStringLiteral("Abrir gaveta do dinheiro"), QString(),
         Qt::Key_F7, v, &TPrincipal::Abrirgavetadodinheiro2Click);
    item(m, Menu1, "Menu1", QStringLiteral("Menu..."), QString(), Qt::Key_F9, v, &TPrincipal::Menu1Click);
    item(m, DesbloquearComandacatraca1, "DesbloquearComandacatraca1", QStringLiteral("Desbloquear Comanda (catraca)"),
         QString(), QKeySequence(Qt::CTRL | Qt::Key_F12), v, &TPrincipal::DesbloquearComandacatraca1Click);
    item(m, Alterarovalorunitriodoitem1, "Alterarovalorunitriodoitem1",
         QStringLiteral("Alterar o valor unitário do item..."), QStringLiteral("Alterar valor de um item já lançado."),
         QKeySequence(Qt::CTRL | Qt::Key_F10), v, &TPrincipal::Alterarovalorunitriodoitem1Click);
    item(m, Consultartipodeartigogrupo1, "Consultartipodeartigogrupo1",
         QStringLiteral("Consultar tipo de artigo (grupo)"), QString(), QKeySequence(Qt::CTRL | Qt::Key_T), v,
         &TPrincipal::Consultartipodeartigogrupo1Click);
    item(m, Lanamentosselecionados1, "Lanamentosselecionados1", QStringLiteral("Lançamentos selecionados..."),
         QString(), QKeySequence(Qt::CTRL | Qt::Key_F11), v, &TPrincipal::Lanamentosselecionados1Click);
    item(m, MiOcultarDescontoPrevenda, "MiOcultarDescontoPrevenda",
         QStringLiteral("Exibir o desconto atribuido na pré-venda."),
         QStringLiteral("Aparecerá o desconto atribuido ao(s) iten(s) da pré-venda."), nenhuma, v,
         &TPrincipal::MiOcultarDescontoPrevendaClick);
    item(m, a1, "a1", QStringLiteral("Número do próximo pedido..."),
         QStringLiteral("Retorna o número do próxima pedido a ser emitida pelo sistema."), nenhuma, v,
         &TPrincipal::a1Click);
    item(m, Sair1, "Sair1", QStringLiteral("Sair"), QStringLiteral("Sair do sistema"), Qt::Key_F12, v,
         &TPrincipal::Sair1Click);

    // The NF-e tab's menu: its keys that the sale menu also has answer on the
    // NF-e tab only; the others (F10, F11, Ctrl+F3) anywhere in the form.
    PopupMenuNFe = new QMenu(this);
    PopupMenuNFe->setObjectName(QStringLiteral("PopupMenuNFe"));
    m = PopupMenuNFe;
    QWidget* e = tsNFE;
    QWidget* f = this;
    item(m, Confirmar2, "Confirmar2", QStringLiteral("Confirmar..."), QString(), Qt::Key_F2, e, &TPrincipal::Confirmar2Click);
    item(m, ExcluirItem2, "ExcluirItem2", QStringLiteral("Excluir Item..."), QString(), Qt::Key_F3, e,
         &TPrincipal::ExcluirItem2Click);
    item(m, Cancelar2, "Cancelar2", QStringLiteral("Cancelar..."), QString(), Qt::Key_F4, e, &TPrincipal::Cancelar2Click);
    item(m, IniciarNFe1, "IniciarNFe1", QStringLiteral("Iniciar NF-e..."),
         QStringLiteral("Seleciona um destinatário para dar inicio a emissão da NF-e"), Qt::Key_F5, e,
         &TPrincipal::IniciarNFe1Click);
    item(m, Abrirgavetadodinheiro1, "Abrirgavetadodinheiro1", QStringLiteral("Abrir gaveta do dinheiro"), QString(),
         Qt::Key_F7, e, &TPrincipal::Abrirgavetadodinheiro1Click);
    item(m, Menu2, "Menu2", QStringLiteral("Menu..."), QString(), Qt::Key_F9, e, &TPrincipal::Menu2Click);
    item(m, NFe1, "NFe1", QStringLiteral("NFC-e"), QString(), Qt::Key_F10, f, nullptr);
    item(m, Concatenartextoservio1, "Concatenartextoservio1", QStringLiteral("Concatenar texto serviço"), QString(),
         Qt::Key_F11, f, &TPrincipal::Concatenartextoservio1Click);
    // A disabled action does not answer its shortcut either, so F11 has no effect through this
    // item until it is enabled.
    Concatenartextoservio1->setEnabled(false);
    item(m, Descontoemvalor1, "Descontoemvalor1", QStringLiteral("Desconto em valor (alterar o total da NF-e)..."),
         QStringLiteral("Altera o valor para o campo Total da NF, atribuindo um desconto para a nota fiscal"),
         QKeySequence(Qt::CTRL | Qt::Key_F3), f, &TPrincipal::Descontoemvalor1Click);
    item(m, Lanamentosselecionados2, "Lanamentosselecionados2", QStringLiteral("Lançamentos selecionados..."),
         QString(), QKeySequence(Qt::CTRL | Qt::Key_F11), e, &TPrincipal::Lanamentosselecionados2Click);
    item(m, HabilitarfunocomprasNet1, "HabilitarfunocomprasNet1", QStringLiteral("Habilitar função Compras Net"),
         QStringLiteral("Iniciar uma nota fiscal de venda com as regras do compras net."), nenhuma, e,
         &TPrincipal::HabilitarfunocomprasNet1Click);
    item(m, GerenciardescontoICMSCSTx201, "GerenciardescontoICMSCSTx201",
         QStringLiteral("Gerenciar desconto ICMS CST x20..."),
         QStringLiteral("Permite excluir ou não, o desconto do item na base de cálculo do ICMS dos produtos com CST "
                        "do ICMS x20"),
         nenhuma, e, &TPrincipal::GerenciardescontoICMSCSTx201Click);
    item(m, SalvarNFe1, "SalvarNFe1", QStringLiteral("Salvar NF-e"), QStringLiteral("Salvar a nota para continuar mais tarde"),
         nenhuma, e, &TPrincipal::SalvarNFe1Click);
    item(m, AlterartodososCFOPdositensdaNFCe2, "AlterartodososCFOPdositensdaNFCe2",
         QStringLiteral("Alterar todos os CFOP dos itens da NF-e"), QString(), nenhuma, e,
         &TPrincipal::AlterartodososCFOPdositensdaNFCe2Click);
    item(m, Nmerodaprximanota1, "Nmerodaprximanota1", QStringLiteral("Número da próxima nota..."),
         QStringLiteral("Retorna o número da próxima nota a ser emitida pelo sistema."), nenhuma, e,
         &TPrincipal::Nmerodaprximanota1Click);
    item(m, Sair2, "Sair2", QStringLiteral("Sair"), QString(), Qt::Key_F12, e, &TPrincipal::Sair2Click);

    // The menus as the controls' popup menus.
    auto popup = [](QWidget* w, QMenu* menu) {
        // With this policy Qt emits customContextMenuRequested in place of the widget's own
        // context menu, such as the edit menu of a text field. The point comes in the widget's
        // coordinates, so it is mapped to the screen before the menu opens.
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, menu,
                [w, menu](const QPoint& ponto) { menu->popup(w->mapToGlobal(ponto)); });
    };
    // The casts give the list a single element type, which the braced loop needs when its widgets
    // are of different classes.
    for (QWidget* w : {static_cast<QWidget*>(pnl1), static_cast<QWidget*>(edtCodigoC),
                       static_cast<QWidget*>(edtPrevendaC), static_cast<QWidget*>(pnlButonsC)})
        popup(w, PopupMenuNFC);
    for (TRotuloBotao* r : {LblConfirmarC, lblExcluirItemC, lblCancelarC, lblPrevendaC, lblComandaC, lblGavetaC,
                            lblPedidoC, lblMenuC, lblSairC})
        popup(r, PopupMenuNFC);
    for (QWidget* w : {static_cast<QWidget*>(pgcNFC), static_cast<QWidget*>(pnl2)}) popup(w, PopupMenuNFe);

    // The label buttons.
    auto clique = [&](TRotuloBotao* rotulo, void (TPrincipal::*handler)()) {
        // Clicks go through the same wrapper as the keys, so a failing handler is shown in the
        // same way.
        connect(rotulo, &TRotuloBotao::clicado, this, rodar(handler));
    };
    clique(LblConfirmarC, &TPrincipal::Confirmar1Click);
    clique(lblExcluirItemC, &TPrincipal::excluirItemNFCe);
    // The cancel label has a handler of its own, which also sets cdOperadorCancelamento; the F4
    // item calls cancelarVenda alone.
    clique(lblCancelarC, &TPrincipal::lblCancelarCClick);
    clique(lblPrevendaC, &TPrincipal::Prvenda1Click);
    clique(lblComandaC, &TPrincipal::Comanda1Click);
    clique(lblGavetaC, &TPrincipal::Abrirgavetadodinheiro2Click);
    clique(lblMenuC, &TPrincipal::abrirMenuVenda);
    clique(lblSairC, &TPrincipal::sairDoSistema);
    clique(lblConfirmarE, &TPrincipal::Confirmar2Click);
    clique(lblExcluirItemE, &TPrincipal::lblExcluirItemEClick);
    clique(lblCancelarE, &TPrincipal::lblCancelarEClick);
    clique(lblIniciarNF, &TPrincipal::IniciarNFe1Click);
    clique(lblMenuE, &TPrincipal::abrirMenuVenda);
    clique(lblSairE, &TPrincipal::sairDoSistema);

    // Connected apart from rodar because the handler needs the new index. The signal also comes
    // when code changes the tab, not just on a user's click, and the exception is stopped here for
    // the same reason as in rodar.
    connect(pgcNFC, &QTabWidget::currentChanged, this, [this](int indice) {
        try {
            pgcNFCChange(indice);
        } catch (const std::exception& ex) {
            ui::erro(mensagemDe(ex), QGuiApplication::applicationDisplayName());
        }
    });

    // The code fields' own key handling.
    edtCodigoC->installEventFilter(this);
    EdtCodigo->installEventFilter(this);
}

// Routes focus and key events of the two code fields to the handlers of their tab. True means the
// event is consumed; false lets the field process it. Events of other objects, and other kinds of
// event, pass untouched.
bool TPrincipal::tratarEventoDoCodigo(QObject* objeto, QEvent* evento) {
    if (objeto != edtCodigoC && objeto != EdtCodigo) return false;
    if (evento->type() == QEvent::FocusIn || evento->type() == QEvent::FocusOut) {
        // Entering and leaving the field, not the window coming back from a
        // message box or a popup.
        const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            const bool entrou = evento->type() == QEvent::FocusIn;
            if (objeto == edtCodigoC)
                entrou ? edtCodigoCEnter() : edtCodigoCExit();
            else
                entrou ? principal_interno::entrarNoCodigoNFe(*this) : principal_interno::sairDoCodigoNFe(*this);
        }
        // Focus events are never consumed: the field still needs them for its cursor and
        // selection.
        return false;
    }
    if (evento->type() != QEvent::KeyPress) return false;
    QChar tecla = caractereDigitado(*static_cast<QKeyEvent*>(evento));
    // A key that yields no character has nothing for the handlers to judge and goes on to the
    // field.
    if (tecla.isNull()) return false;
    // Kept for comparison, as the handler may change or clear tecla. If '5' comes back as '5' the
    // result is false and the field types it; if it comes back null the result is true and nothing
    // is typed.
    const QChar digitada = tecla;
    if (objeto == edtCodigoC)
        edtCodigoCKeyPress(tecla);
    else
        EdtCodigoKeyPress(tecla);
    // A printable key left as it was is typed by the field; Enter and Esc
    // left alone reach it too. Anything the handler dropped is consumed.
    return tecla != digitada || tecla.isNull();
}

// --- handlers of the menu items -----------------------------------------------------------------

void TPrincipal::Confirmar1Click() { confirmarVendaNFCe(); }
void TPrincipal::Cancelar1Click() { cancelarVenda(); }
void TPrincipal::Prvenda1Click() { selecionarCampoPrevenda(); }
void TPrincipal::Comanda1Click() { abrirVendaComanda(); }
// F7 of either tab ends in the same drawer routine, as F4 of either tab ends in cancelarVenda.
void TPrincipal::Abrirgavetadodinheiro2Click() { abrirGavetaDinheiro(); }
void TPrincipal::Menu1Click() { abrirMenuVenda(); }
void TPrincipal::Consultartipodeartigogrupo1Click() { abrirConsultaGrupo(); }
void TPrincipal::Lanamentosselecionados1Click() { mostrarConteudoListas(); }
void TPrincipal::MiOcultarDescontoPrevendaClick() { exibirDescontoPrevenda(); }
void TPrincipal::a1Click() { mostrarProximoPedido(); }
void TPrincipal::Sair1Click() { sairDoSistema(); }
void TPrincipal::Confirmar2Click() { confirmarNFe(); }
void TPrincipal::Cancelar2Click() { cancelarVenda(); }
void TPrincipal::Abrirgavetadodinheiro1Click() { abrirGavetaDinheiro(); }
void TPrincipal::Menu2Click() { abrirOutrasOpcoes(); }
void TPrincipal::Descontoemvalor1Click() { abrirDescontoEmValor(); }
void TPrincipal::Lanamentosselecionados2Click() { mostrarConteudoListas(); }
// The leading :: selects the free function of the same name. Without it the lookup would stop at
// this member, which takes no arguments.
void TPrincipal::GerenciardescontoICMSCSTx201Click() { ::GerenciardescontoICMSCSTx201Click(contextoItem(), this); }
void TPrincipal::SalvarNFe1Click() { salvarNFeLocal(); }
void TPrincipal::Nmerodaprximanota1Click() { mostrarProximoPedido(); }
void TPrincipal::Sair2Click() { sairDoSistema(); }

// The operator is set after cancelarVenda returns, so an exception from it skips the assignment
// and goes up to the wrapper that shows it.
void TPrincipal::lblCancelarCClick() {
    cancelarVenda();
    cdOperadorCancelamento = principal_interno::inteiroOuZero(turno.codigoOperador);
}

void TPrincipal::lblCancelarEClick() {
    cancelarVenda();
    cdOperadorCancelamento = principal_interno::inteiroOuZero(turno.codigoOperador);
}

// Same order as the cancel labels: the item's exclusion first, the operator's code after it has
// returned.
void TPrincipal::lblExcluirItemEClick() {
    excluirItemNFe();
    cdOperadorCancelamento = principal_interno::inteiroOuZero(turno.codigoOperador);
}

// Gives the menu a void signature, the one rodar accepts, by dropping the result of
// abrirOutrasOpcoes.
void TPrincipal::abrirMenuVenda() { abrirOutrasOpcoes(); }

// Opens the options dialog and blocks until it closes. Returns false without opening anything when
// the dialog already exists, true once it has been shown and closed; an exception is passed on to
// the caller.
bool TPrincipal::abrirOutrasOpcoes() {
    if (FrmOutrasOpcoes) return false;
    // Read before the dialog opens, so that ProcessaMsg is called at the end just when it was
    // active on entry; a caller that had it off keeps it off.
    const bool ligado = processaMsgAtivo();
    try {
        FrmOutrasOpcoes = new TFrmOutrasOpcoes(this);
        FrmOutrasOpcoes->exec();
    } catch (...) {
        // The pointer doubles as the "already open" mark, so it must be cleared before rethrowing,
        // or later calls would return false without opening the dialog. If the constructor itself
        // threw, the pointer is still null and the delete does nothing.
        delete FrmOutrasOpcoes;
        FrmOutrasOpcoes = nullptr;
        throw;
    }
    delete FrmOutrasOpcoes;
    FrmOutrasOpcoes = nullptr;
    if (ligado) ProcessaMsg();
    return true;
}

// Builds a new dialog on each call, so the totals follow the items of that moment. A missing list
// is passed on as null, which the dialog accepts.
void TPrincipal::abrirConsultaGrupo() {
    TFormConsutaGrupos* dialogo = nullptr;
    try {
        dialogo = new TFormConsutaGrupos(listaDeItensNF.get(), vCasasQtd, this);
        dialogo->exec();
    } catch (const std::exception& e) {
        // Told and logged; the sale goes on as it was.
        qWarning("Consulta de grupos: %s", qUtf8Printable(mensagemDe(e)));
        ui::aviso(QStringLiteral("A consulta de grupos não pôde ser aberta.\rMotivo: ") + mensagemDe(e),
                  QStringLiteral("Atenção"));
    }
    // Reached after a normal close and after a reported failure, since the catch does not rethrow.
    // The pointer is null if construction failed; otherwise deleting it here keeps closed dialogs
    // from piling up as children of the form.
    delete dialogo;
}

// The option can be turned on just while the item list is empty. With items already in the sale
// the flag stays as it was and the user is told why.
void TPrincipal::exibirDescontoPrevenda() {
    if (listaDeItensEstaVazia()) {
        mostrarDescontoDadoNaPrevenda = true;
        return;
    }
    ui::aviso(QStringLiteral("Esta opção só é válida se selicionada antes de adicionar a pré-venda."),
              QStringLiteral("Aviso"));
}

// Runs after Qt has already changed the page. A non-null dest marks a document in progress, and
// since it belongs to the tab just left, the change is reverted; with no document, the screen is
// reset and the focus goes to the code field of the new tab.
void TPrincipal::pgcNFCChange(int indice) {
    // A document in progress keeps its tab: the switch is undone without
    // raising this handler again.
    auto voltarPara = [this](QWidget* aba, const QString& texto) {
        {
            // Unblocked, going back would call this handler with dest still set, which would take
            // the opposite branch and switch again, back and forth without end. The inner scope
            // ends the block before the notice is shown.
            const QSignalBlocker bloqueio(pgcNFC);
            pgcNFC->setCurrentWidget(aba);
        }
        // The two calls bracket the notice, so message processing is off while the box waits for
        // an answer.
        NaoProcessaMsg();
        ui::aviso(texto, QStringLiteral("Atenção"));
        ProcessaMsg();
    };
    // Compares the page itself and not its index, so the order of the tabs does not matter. A page
    // other than tsNFE is handled below as the sale tab.
    if (pgcNFC->widget(indice) == tsNFE) {
        if (dest) {
            voltarPara(tsNFC, QStringLiteral("Não será permitido alternar para NF-e enquanto você estiver com uma "
                                             "NFC-e em andamento."));
            return;
        }
        defaltCheckBox();
        colocarFocoNoCodigoNFE(false);
        return;
    }
    if (dest) {
        voltarPara(tsNFE, QStringLiteral("Não será permitido alternar para NF-c enquanto você estiver com uma NF-e "
                                         "em andamento."));
        return;
    }
    // The focus comes to the code even when the reset fails.
    try {
        defaltCheckBox();
    } catch (const std::exception& ex) {
        // Focus first, then rethrow: the error is still shown by the lambda connected to
        // currentChanged, and the cursor is already in the code field when the box closes.
        edtCodigoC->setFocus();
        throw;
    }
    edtCodigoC->setFocus();
}
