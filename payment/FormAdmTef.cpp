/*
 * Shows the dialog of the card modules' administrative functions and runs the one chosen. The
 * constructor builds the buttons and ties F2, F3 and F4 to their clicks, so key and mouse reach
 * the same handler. The handlers pass on the contexts stored at construction and turn a standard
 * exception into a message, which leaves the dialog open for another try.
 */
#include "payment/FormAdmTef.h"

#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"

#include <QAction>

#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

QPushButton* botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setToolTip(dica);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then start
    // a card function by accident.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Both contexts are taken by value and moved into members, so the handlers use the dialog's own
// copies for as long as it is open.
TFormAdmTef::TFormAdmTef(QWidget* pai, TContextoAdmTef adm, TContextoComprovanteTef comprovante)
    : QDialog(pai), adm_(std::move(adm)), comprovante_(std::move(comprovante)) {
    setObjectName(QStringLiteral("FormAdmTef"));
    setWindowTitle(QStringLiteral("Funções Administrativas TEF"));
    // The title bar gets no close button; the dialog is left through btnSair or QDialog's own Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    btnOutros = botao(this, "btnOutros", QStringLiteral("Funções Adm. Cartões... [F2]"),
                      QStringLiteral("Executar as funções administrativas do módulo TEF."));
    BtnBanese = botao(this, "BtnBanese", QStringLiteral("F. Adm. Banese... [F3]"),
                      QStringLiteral("Executar as funções administrativas do módulo do Banese."));
    btnCancelarBanese = botao(this, "btnCancelarBanese", QStringLiteral("Canc. Banese... [F5]"),
                              QStringLiteral("Cancelar cartão Banese."));
    btnReimpressaoBanese = botao(this, "btnReimpressaoBanese", QStringLiteral("Reimp. Banese... [F6]"),
                                 QStringLiteral("Reimprime a ultima autorização do cartão Banese."));
    btnSair = botao(this, "btnSair", QStringLiteral("Sair [F4]"), QString());
    auto* l = new QVBoxLayout(this);
    for (QPushButton* b : {btnOutros, BtnBanese, btnCancelarBanese, btnReimpressaoBanese, btnSair}) l->addWidget(b);

    auto* menu = new QMenu(this);
    QAction* f2 = menu->addAction(QStringLiteral("Funções Administrativas TEF"));
    f2->setShortcut(Qt::Key_F2);
    QAction* f3 = menu->addAction(QStringLiteral("Funções Administrativas TEF Banese"));
    f3->setShortcut(Qt::Key_F3);
    QAction* f4 = menu->addAction(QStringLiteral("Sair"));
    f4->setShortcut(Qt::Key_F4);
    // The menu is not opened here. Adding its actions to the dialog itself is what makes the
    // shortcuts work while the menu is hidden.
    addActions({f2, f3, f4});
    connect(f2, &QAction::triggered, btnOutros, &QPushButton::click);
    connect(f3, &QAction::triggered, BtnBanese, &QPushButton::click);
    connect(f4, &QAction::triggered, btnSair, &QPushButton::click);
    connect(btnOutros, &QPushButton::clicked, this, &TFormAdmTef::btnOutrosClick);
    connect(BtnBanese, &QPushButton::clicked, this, &TFormAdmTef::BtnBaneseClick);
    connect(btnCancelarBanese, &QPushButton::clicked, this, &TFormAdmTef::btnCancelarBaneseClick);
    connect(btnReimpressaoBanese, &QPushButton::clicked, this, &TFormAdmTef::btnReimpressaoBaneseClick);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::accept);
}

namespace {

// The buttons' handlers tell a failure here: nothing leaves through the
// event loop, and the form stays usable.
void semExcecao(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const std::exception& e) {
        ui::erro(QStringLiteral("A função administrativa não foi concluída. Motivo: ") + mensagemDe(e),
                 QStringLiteral("Atenção"));
    }
}

}  // namespace

void TFormAdmTef::btnOutrosClick() {
    semExcecao([this] {
        funcoesAdmTef(QStringLiteral("C:\\TEF_DIAL\\Req\\"), QStringLiteral("C:\\TEF_DIAL\\Resp\\"), adm_);
    });
}

void TFormAdmTef::BtnBaneseClick() {
    semExcecao([this] { funcoesAdmTefBanese(false, true, adm_); });
}

// Calls the same function as BtnBaneseClick; the first argument, true here, selects the
// cancellation instead of the module's menu.
void TFormAdmTef::btnCancelarBaneseClick() {
    semExcecao([this] { funcoesAdmTefBanese(true, true, adm_); });
}

// Has its own try instead of semExcecao because the error text differs and the closing notice must
// depend on success.
void TFormAdmTef::btnReimpressaoBaneseClick() {
    try {
        // Four empty texts and four flags are told apart by position alone, so check the order
        // against the declaration before touching this call.
        imprimirComprovanteTEF(comprovante_, QStringLiteral("C:\\Bcard\\Resposta.txt"), QStringLiteral("C:\\Bcard\\Req\\"),
                               QStringLiteral("C:\\Bcard\\Resp\\"), QString(), QStringLiteral("BANESECARD"), QString(),
                               QString(), QString(), false, true, true, true);
    } catch (const std::exception& e) {
        ui::erro(QStringLiteral("Não foi possível reimprimir o comprovante. Motivo: ") + mensagemDe(e),
                 QStringLiteral("Atenção"));
        // Without this return the "Final do processo." notice would follow the error message.
        return;
    }
    ui::informacao(QStringLiteral("Final do processo."), QStringLiteral("Aviso"));
}
