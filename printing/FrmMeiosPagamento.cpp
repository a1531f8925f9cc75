/*
 * Collects a date range and two limits in a dialog and hands them to the till summary. Buttons and
 * window shortcuts reach the same click methods; the two that print differ only in the model text
 * they pass on. The widgets are read into a filter at the moment of printing, so nothing typed
 * earlier is kept elsewhere. The connection and the printing object are held by reference and must
 * outlive the dialog.
 */
#include "printing/FrmMeiosPagamento.h"

#include "core/Configuracoes.h"
#include "platform/Excecao.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/GrupoOpcoes.h"
#include "platform/ui/Mensagem.h"
#include "devices/ImpressaoComprovantes.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmMeiosPagamento::TFrmMeiosPagamento(db::Conexao& conexao, TImpressaoComprovantes& impressao, const QString& rodape,
                                       bool isECF, QWidget* pai)
    : QDialog(pai), conexao_(conexao), imp_(impressao), comprovante_(impressao, rodape), isECF_(isECF) {
    setObjectName(QStringLiteral("FrmMeiosPagamento"));
    setWindowTitle(QStringLiteral("Meios de Pagamento"));
    // A shift date that is not in the dd/MM/yyyy form gives an invalid QDate, and both fields then
    // start from that.
    const QDate hoje = QDate::fromString(imp_.turno.dataServidor, QStringLiteral("dd/MM/yyyy"));
    lbl1 = new QLabel(QStringLiteral("Emitidos entre"), this);
    lbl2 = new QLabel(QStringLiteral("e"), this);
    dtpInicial = new TCampoData(hoje, this);
    dtpFinal = new TCampoData(hoje, this);
    rgCaixa = new TGrupoOpcoes(QStringLiteral("Por número do caixa"),
                               {QStringLiteral("Todos os Caixas"), QStringLiteral("Somente esse Caixa")}, this);
    // Item 0 has opposite senses in the two groups: here it lifts the limit (all tills), in
    // rgModelo it sets it (the logged operator only). filtro() compares these indexes, so the
    // items cannot be reordered alone.
    rgCaixa->setItemIndex(0);
    rgModelo = new TGrupoOpcoes(QStringLiteral("Operador de caixa"),
                                {imp_.turno.codigoOperador + QLatin1Char('-') + imp_.principal.nomeUsuarioLogado,
                                 QStringLiteral("Todos operadores")},
                                this);
    rgModelo->setItemIndex(0);
    btnImprimir = new QPushButton(QStringLiteral("[F2] Imprimir"), this);
    btnSalvar = new QPushButton(QStringLiteral("[F3] Salvar"), this);
    btnSair = new QPushButton(QStringLiteral("[F12] Sair"), this);
    for (QPushButton* b : {btnImprimir, btnSalvar})
        b->setToolTip(QStringLiteral("Imprime os meios de pagamentos as notas emitidas."));
    btnSalvar->setEnabled(false);
    btnSalvar->hide();
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
    connect(btnSair, &QPushButton::clicked, this, [this] { btnSairClick(); });

    // The keys run the click actions whatever the buttons' state.
    auto acao = [this](QAction*& a, const QString& texto, int tecla, void (TFrmMeiosPagamento::*handler)()) {
        // The reference parameter fills in the member itself (Imprimir1 and the others), while the
        // handler is captured by value because it is used long after this call returns.
        a = new QAction(texto, this);
        a->setShortcut(QKeySequence(tecla));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        // A QAction's shortcut works only once the action belongs to a widget; without this the
        // keys would do nothing.
        addAction(a);
    };
    acao(Imprimir1, QStringLiteral("Imprimir"), Qt::Key_F2, &TFrmMeiosPagamento::btnImprimirClick);
    acao(Salvar1, QStringLiteral("Salvar"), Qt::Key_F3, &TFrmMeiosPagamento::btnSalvarClick);
    acao(Sair1, QStringLiteral("Sair"), Qt::Key_F12, &TFrmMeiosPagamento::btnSairClick);

    auto* datas = new QHBoxLayout;
    datas->addWidget(lbl1);
    datas->addWidget(dtpInicial);
    datas->addWidget(lbl2);
    datas->addWidget(dtpFinal);
    auto* grupos = new QHBoxLayout;
    grupos->addWidget(rgCaixa);
    grupos->addWidget(rgModelo);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnSair);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(datas);
    layout->addLayout(grupos);
    layout->addLayout(botoes);
}

TFiltroMeiosPagamento TFrmMeiosPagamento::filtro() const {
    TFiltroMeiosPagamento f;
    // Either date may throw here, before anything is queried or printed.
    f.inicio = dtpInicial->dataOuFalha(QStringLiteral("inicial"));
    f.fim = dtpFinal->dataOuFalha(QStringLiteral("final"));
    f.somenteEsteCaixa = rgCaixa->itemIndex() == 1;
    f.somenteOperador = rgModelo->itemIndex() == 0;
    f.numeroDoCaixa = imp_.principal.numeroDoCaixaECF;
    f.codigoOperador = imp_.turno.codigoOperador;
    return f;
}

void TFrmMeiosPagamento::imprimirMeiosPagamento(const QString& modelo) {
    try {
        // filtro() runs inside the try, so a mistyped date ends in the same error box as a
        // database or printer failure.
        comprovante_.imprimirMeiosPagamento(conexao_, filtro(), modelo, isECF_);
    } catch (const std::exception& e) {
        ui::erro(mensagemDe(e), QStringLiteral("Meios de Pagamento"));
    }
}

void TFrmMeiosPagamento::btnImprimirClick() { imprimirMeiosPagamento(imp_.modelo()); }
// Forces the file route whatever printer is configured.
void TFrmMeiosPagamento::btnSalvarClick() { imprimirMeiosPagamento(QStringLiteral("TXT")); }
