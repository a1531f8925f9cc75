#include "payment/EsperaTef.h"

#include "core/PerfilInstalacao.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/ui/Mensagem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

IEsperaTef* g_instalada = nullptr;

constexpr int ESPERA_PADRAO_S = 180;
constexpr int ESPERA_MAXIMA_S = 86400;

// The value is read as a whole number of seconds: one the Windows reading
// would cut to its leading digits («2a» as 2, «1,5» as 1) would end the wait
// for a card's answer while the customer still types the PIN. A value that
// is no such number, or out of 1 to a day, keeps the default and the
// operator is told which key to mend; the exchange goes on (the request may
// already be with the client).
qint64 limitePadraoMs() {
    ArquivoIni ini(caminhoNaInstalacao(QString::fromLatin1(ARQUIVO_INSTALACAO)));
    ini.carregar();
    const QString valor = ini.texto(QStringLiteral("TEF"), QStringLiteral("EsperaMaximaResposta")).trimmed();
    if (valor.isEmpty()) return static_cast<qint64>(ESPERA_PADRAO_S) * 1000;
    const std::optional<int> segundos = inteiroDoTexto(valor);
    if (!segundos || *segundos <= 0 || *segundos > ESPERA_MAXIMA_S) {
        ui::aviso(QStringLiteral("O valor de [TEF] EsperaMaximaResposta em %1 («%2») não é um número inteiro de "
                                 "segundos entre 1 e %3. A resposta do módulo TEF será esperada por %4 segundos; "
                                 "corrija essa chave.")
                      .arg(QString::fromLatin1(ARQUIVO_INSTALACAO), valor)
                      .arg(ESPERA_MAXIMA_S)
                      .arg(ESPERA_PADRAO_S));
        return static_cast<qint64>(ESPERA_PADRAO_S) * 1000;
    }
    return static_cast<qint64>(*segundos) * 1000;
}

}  // namespace

qint64 IEsperaTef::limiteRespostaMs() const { return limitePadraoMs(); }

TEsperaTefTela::TEsperaTefTela(double fatorTempo, qint64 limiteMs) : fator_(fatorTempo), limite_(limiteMs) {}

TEsperaTefTela::~TEsperaTefTela() { delete janela_; }

qint64 TEsperaTefTela::limiteRespostaMs() const { return limite_ >= 0 ? limite_ : limitePadraoMs(); }

void TEsperaTefTela::iniciar(const QString& mensagem) {
    desistiu_ = false;
    if (!QCoreApplication::instance() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (!janela_) {
        janela_ = new QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        janela_->setObjectName(QStringLiteral("frmEsperaTef"));
        janela_->setWindowTitle(QStringLiteral("TEF"));
        janela_->setWindowModality(Qt::ApplicationModal);
        rotulo_ = new QLabel(janela_);
        auto* dica = new QLabel(QStringLiteral("Tecle Esc para desistir."), janela_);
        auto* layout = new QVBoxLayout(janela_);
        layout->addWidget(rotulo_);
        layout->addWidget(dica);
        QObject::connect(janela_, &QDialog::rejected, janela_, [this] { desistiu_ = true; });
    }
    rotulo_->setText(mensagem);
    janela_->show();
}

void TEsperaTefTela::terminar() {
    if (janela_) janela_->hide();
}

bool TEsperaTefTela::esperar(int ms) {
    if (desistiu_) return false;
    const int real = std::max(0, static_cast<int>(std::lround(ms * fator_)));
    if (!QCoreApplication::instance()) return true;
    QEventLoop laco;
    QTimer relogio;
    relogio.setSingleShot(true);
    QObject::connect(&relogio, &QTimer::timeout, &laco, &QEventLoop::quit);
    QMetaObject::Connection fim;
    if (janela_) fim = QObject::connect(janela_, &QDialog::rejected, &laco, &QEventLoop::quit);
    relogio.start(real);
    laco.exec();
    if (fim) QObject::disconnect(fim);
    if (desistiu_ && janela_) janela_->show();   // stays up until the exchange ends
    return !desistiu_;
}

IEsperaTef* definirEsperaTef(IEsperaTef* espera) {
    IEsperaTef* anterior = g_instalada;
    g_instalada = espera;
    return anterior;
}

IEsperaTef& esperaTef() {
    if (g_instalada) return *g_instalada;
    static TEsperaTefTela programa;
    return programa;
}
