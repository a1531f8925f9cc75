/*
 * Builds and tears down the program's long-lived objects while a splash window covers the wait.
 * TPrograma::arrancar shows a TfrmSobre, then creates the data module, the helper objects, the
 * sale screen and last the login form, registering helpers through the definir... calls as it
 * goes. Code elsewhere reaches the two main objects through the globals DModulo and Principal, and
 * several callbacks read Principal only when called. The destructor withdraws the registrations
 * before it frees what they point at.
 */
#include "startup/Splash.h"

#include "core/DataModulo.h"
#include "core/ManutencaoInventario.h"
#include "customers/FrmTelasRecebimentoCaixa.h"
#include "payment/TefBanese.h"
#include "devices/CatracaHenry.h"
#include "devices/InterfaceBalanca.h"
#include "printing/RelDuplicatas.h"
#include "sale/store/EspelhoVenda.h"
#include "sale/dialogs/FrmConsultaPremios.h"
#include "sale/screen/FrmPrincipal.h"
#include "sale/screen/PreVisualizacaoDanfeTela.h"

#include <QDialog>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace {

constexpr int LARGURA = 622;
constexpr int ALTURA = 363;

// The splash picture: a dark blue gradient with a lighter band.
QPixmap figuraDoSplash() {
    QPixmap figura(LARGURA, ALTURA);
    QPainter p(&figura);
    QLinearGradient fundo(0, 0, LARGURA, ALTURA);
    fundo.setColorAt(0.0, QColor(10, 36, 106));
    fundo.setColorAt(1.0, QColor(0, 124, 195));
    // A new QPixmap starts with undefined contents, so the gradient has to cover all of it before
    // the band is drawn.
    p.fillRect(figura.rect(), fundo);
    p.setPen(Qt::NoPen);
    // Alpha 28 of 255 is about 11% white, so the gradient still shows through the band.
    p.setBrush(QColor(255, 255, 255, 28));
    p.drawRect(0, ALTURA / 2 - 60, LARGURA, 120);
    return figura;
}

QFont fonteArial(int pontos) {
    QFont f(QStringLiteral("Arial"), pontos);
    f.setBold(true);
    return f;
}

} // namespace

// --- the splash ------------------------------------------------------------------------

TfrmSobre::TfrmSobre(QWidget* pai) : QWidget(pai, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSobre"));
    setWindowTitle(QStringLiteral("Sobre"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(LARGURA, ALTURA);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, LARGURA, ALTURA);
    Image1->setScaledContents(true);
    Image1->setPixmap(figuraDoSplash());

    // Created after Image1, so it is stacked above the picture; a sibling created earlier would be
    // hidden behind it.
    lblNome = new QLabel(QStringLiteral("KELV100"), this);
    lblNome->setObjectName(QStringLiteral("lblNome"));
    lblNome->setFont(fonteArial(48));
    lblNome->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    lblNome->setAlignment(Qt::AlignCenter);
    // With ALTURA 363 the band runs from y = 181 - 60 = 121 to 241. This label takes 121 to 211
    // and lblVersao 211 to 241, so a change to the band must move both.
    lblNome->setGeometry(0, ALTURA / 2 - 60, LARGURA, 90);

    // Adjacent literals are joined at compile time, so KELV_VERSAO must expand to a string
    // literal, not a number or a variable.
    lblVersao = new QLabel(QStringLiteral("Versão " KELV_VERSAO), this);
    lblVersao->setObjectName(QStringLiteral("lblVersao"));
    lblVersao->setFont(fonteArial(14));
    lblVersao->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
    lblVersao->setAlignment(Qt::AlignCenter);
    lblVersao->setGeometry(0, ALTURA / 2 + 30, LARGURA, 30);

    lblModulos = new QLabel(QStringLiteral("Módulos: TEF, balança, catraca, NFC-e"), this);
    lblModulos->setObjectName(QStringLiteral("lblModulos"));
    lblModulos->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    lblModulos->setGeometry(16, ALTURA - 32, LARGURA - 32, 20);
    lblModulos->hide();

    // Without a primary screen the position is left to the window system.
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void TfrmSobre::Configura() {
    show();
    repaint();
}

void TfrmSobre::BitBtn1Click() { close(); }

// --- the start-up sequence ------------------------------------------------------------------

TPrograma::TPrograma() = default;

// Each test on a pointer tells whether arrancar got as far as that registration, so a start-up cut
// short withdraws only what it installed.
TPrograma::~TPrograma() {
    // The login form frees itself when it closes; one still open goes first,
    // as it works on the sale screen.
    delete login_.data();
    if (caminhoCatraca_) definirCaminhoCatraca(nullptr);
    caminhoCatraca_.reset();
    if (relatorioDuplicatas_) definirRelatorioDuplicatas(nullptr);
    relatorioDuplicatas_.reset();
    if (telasRecebimento_) definirTelasRecebimento(nullptr);
    telasRecebimento_.reset();
    if (previaDanfe_) definirPreVisualizacaoDanfe(nullptr);
    previaDanfe_.reset();
    if (restauracao_) definirRestauracaoVenda(nullptr);
    restauracao_.reset();
    // The scale works on the sale screen's component and settings.
    if (principal_) instalarBalanca(nullptr);
    // The scale and the TEF callbacks have no member of their own; principal_ stands for them
    // because arrancar installs both right after creating it.
    if (principal_) definirNotaTef({});
    principal_.reset();
    if (manutencao_) definirManutencaoInventario(nullptr);
    manutencao_.reset();
    // Goes last, since the inventory, turnstile and report objects were built on its Conexao.
    modulo_.reset();
}

bool TPrograma::arrancar(const CriarLogin& criarLogin) {
    // The splash lives until the objects are created; whatever happens it
    // is closed (and so freed) before this returns.
    QPointer<TfrmSobre> splash = new TfrmSobre();
    splash->Configura();
    // Runs on the normal return, on the early false and on an exception. close() with
    // WA_DeleteOnClose only schedules the deletion, so the explicit delete frees the form now; the
    // QPointer is null if it has already gone.
    struct FecharSplash {
        QPointer<TfrmSobre>& s;
        ~FecharSplash() {
            if (!s) return;
            s->close();
            delete s.data();
        }
    } fechar{splash};

    QGuiApplication::setApplicationDisplayName(QStringLiteral("KELV_100"));

    modulo_ = std::make_unique<TDModulo>();
    DModulo = modulo_.get();
    // The sale screen does not exist yet, so the date is looked up at each call and is empty until
    // Principal is set.
    manutencao_ = std::make_unique<TManutencaoInventario>(
        modulo_->Conexao, [] { return Principal ? Principal->turno.dataServidor : QString(); });
    definirManutencaoInventario(manutencao_.get());
    caminhoCatraca_ = std::make_unique<TNEGCatracaHenry>(modulo_->Conexao);
    definirCaminhoCatraca(caminhoCatraca_.get());
    relatorioDuplicatas_ = std::make_unique<TRelatorioDuplicatasA4>(modulo_->Conexao);
    definirRelatorioDuplicatas(relatorioDuplicatas_.get());
    telasRecebimento_ = std::make_unique<TTelasRecebimentoCaixa>();
    definirTelasRecebimento(telasRecebimento_.get());
    previaDanfe_ = std::make_unique<TPreVisualizacaoDanfeTela>();
    definirPreVisualizacaoDanfe(previaDanfe_.get());

    principal_ = std::make_unique<TPrincipal>();
    Principal = principal_.get();
    // The scale the shift start tests and the quantity dialog reads: the
    // sale screen's component with the login's settings.
    instalarBalancaPdv(*principal_->PdvBAL, *principal_);
    // The Banese exchange reads the sale's number and the next one from the screen.
    definirNotaTef({[] { return Principal ? Principal->numeroDaNota : QString(); },
                    [] { return Principal ? Principal->getNumeroNotaFiscal() : QString(); }});
    restauracao_ = std::make_unique<TRestauracaoVendaPrincipal>(*principal_);
    definirRestauracaoVenda(restauracao_.get());
    // On failure the objects created so far stay registered and owned until the destructor runs.
    if (!principal_->FormCreate()) return false;
    principal_->instalarComprovantes();
    TBuscaObjeto::AbreLauncher();

    // An empty criarLogin leaves login_ null and start-up still succeeds.
    if (criarLogin) login_ = criarLogin();
    return true;
}
