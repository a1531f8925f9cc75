#pragma once
// Pieces of the TEF tests: a temporary root for the exchange folders, the
// waiter in virtual time (with a hook that plays the client between two
// looks), the simulated terminal program started as its own process, and the
// card companies the responses name.

#include "tests/fixtures/CaminhosDeTeste.h"
#include "tests/fixtures/EsperaDoPrograma.h"
#include "tests/fixtures/FusoDoComputador.h"
#include "payment/TransacaoCartao.h"
#include "payment/EsperaTef.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/fs/PastasWindows.h"
#include "platform/text/Windows1252.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

namespace teste_tef {

inline QByteArray bytesDe(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray crlf(const QStringList& linhas) {
    QByteArray b;
    for (const QString& l : linhas) b += toWindows1252(l) + "\r\n";
    return b;
}

inline void escrever(const QString& caminho, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The Windows folders under a temporary root for the test's lifetime.
class RaizTef {
public:
    RaizTef() {
        definirRaizWindows(pasta.path());
        for (const char* p : {"TEF_DIAL/Req", "TEF_DIAL/Resp", "Bcard/Req", "Bcard/Resp"})
            QDir().mkpath(pasta.path() + QLatin1Char('/') + QLatin1String(p));
    }
    ~RaizTef() { definirRaizWindows(QString()); }
    QString req(const QString& nome = {}) const { return pasta.path() + QStringLiteral("/TEF_DIAL/Req/") + nome; }
    QString resp(const QString& nome = {}) const { return pasta.path() + QStringLiteral("/TEF_DIAL/Resp/") + nome; }
    QString bReq(const QString& nome = {}) const { return pasta.path() + QStringLiteral("/Bcard/Req/") + nome; }
    QString bResp(const QString& nome = {}) const { return pasta.path() + QStringLiteral("/Bcard/Resp/") + nome; }
    QString bcard(const QString& nome = {}) const { return pasta.path() + QStringLiteral("/Bcard/") + nome; }
    QStringList arquivos(const QString& p) const { return QDir(p).entryList(QDir::Files, QDir::Name); }
    QTemporaryDir pasta;
};

// Pauses in virtual time: nothing sleeps; the hook runs after each pause.
class EsperaVirtual : public IEsperaTef {
public:
    bool esperar(int ms) override {
        tempo += ms;
        ++pausas;
        if (aoEsperar) aoEsperar();
        return !desistir;
    }
    qint64 limiteRespostaMs() const override { return limite; }
    qint64 tempo = 0;
    int pausas = 0;
    qint64 limite = 180000;
    bool desistir = false;
    std::function<void()> aoEsperar;
};

// Installs a waiter for the lifetime of the guard.
class EsperaInstalada {
public:
    explicit EsperaInstalada(IEsperaTef* e) : anterior_(definirEsperaTef(e)) {}
    ~EsperaInstalada() { definirEsperaTef(anterior_); }

private:
    IEsperaTef* anterior_;
};

// The waiter installed while a simulator runs: each pause of the waiter it
// wraps ends only once the simulator has made a whole pass over the folders
// begun after the pause began. A simulated client then answers within the
// program's next look however slowly a loaded machine runs its process, and
// the program's limits stay counted in looks: a request the scenario leaves
// unanswered is still given up after as many looks as the program allows.
class EsperaComSimulador : public IEsperaTef {
public:
    EsperaComSimulador(IEsperaTef& base, const QString& registro)
        : base_(base), olhar_(registro + QStringLiteral("/olhar")), olhado_(registro + QStringLiteral("/olhado")) {}
    void iniciar(const QString& mensagem) override { base_.iniciar(mensagem); }
    void terminar() override { base_.terminar(); }
    qint64 limiteRespostaMs() const override { return base_.limiteRespostaMs(); }
    bool esperar(int ms) override {
        QFile::remove(olhado_);
        QFile pedido(olhar_);
        if (pedido.open(QIODevice::WriteOnly)) pedido.close();
        const bool seguir = base_.esperar(ms);
        // Bounded: a simulator that stopped leaves the pause as it was.
        QDeadlineTimer prazo(60000);
        while (!QFileInfo::exists(olhado_) && !prazo.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return seguir;
    }

private:
    IEsperaTef& base_;
    QString olhar_;
    QString olhado_;
};

// The simulated terminal programs (tests/simuladores/SimuladorTef.cpp) on the
// root, answering as the scenario says. While it lives the waiter installed
// before it (the program's own when none) waits for its passes.
class SimuladorTef {
public:
    SimuladorTef(const RaizTef& raiz, const QString& cenario) {
        const QString arquivo = trabalho.path() + QStringLiteral("/cenario.txt");
        QFile f(arquivo);
        if (f.open(QIODevice::WriteOnly)) f.write(cenario.toUtf8());
        f.close();
        registro = trabalho.path() + QStringLiteral("/registro");
        processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processo.start(caminhos::simuladorTef(), {raiz.pasta.path(), arquivo, registro});
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(registro + QStringLiteral("/pronto")) && t.elapsed() < ESPERA_DO_PROGRAMA_MS &&
               processo.state() != QProcess::NotRunning)
            QThread::msleep(5);
        pronto = QFileInfo::exists(registro + QStringLiteral("/pronto"));
        if (!pronto) return;
        sincronizada = std::make_unique<EsperaComSimulador>(esperaTef(), registro);
        anterior = definirEsperaTef(sincronizada.get());
    }
    ~SimuladorTef() {
        if (sincronizada) definirEsperaTef(anterior);
        QFile parar(registro + QStringLiteral("/parar"));
        if (parar.open(QIODevice::WriteOnly)) parar.close();
        if (!processo.waitForFinished(5000)) {
            processo.kill();
            processo.waitForFinished(5000);
        }
    }
    // Every request seen, in order, byte for byte, once the simulator has
    // taken the last Banese question (it removes the file as it reads it):
    // the program does not wait for that, and on a loaded machine the record
    // could be read before the last request is in it.
    QList<QByteArray> requisicoesTomadas(const RaizTef& raiz, int ms = 30000) const {
        QDeadlineTimer prazo(ms);
        while (QFileInfo::exists(raiz.bReq(QStringLiteral("pergunta.txt"))) && !prazo.hasExpired())
            QThread::msleep(5);
        return requisicoes();
    }
    // Every request seen, in order, byte for byte.
    QList<QByteArray> requisicoes() const {
        QList<QByteArray> r;
        for (const QString& n : QDir(registro).entryList({QStringLiteral("*-*.txt")}, QDir::Files, QDir::Name))
            r << bytesDe(registro + QLatin1Char('/') + n);
        return r;
    }
    QTemporaryDir trabalho;
    QString registro;
    QProcess processo;
    bool pronto = false;
    std::unique_ptr<EsperaComSimulador> sincronizada;
    IEsperaTef* anterior = nullptr;
};

// A client's reply for a table of cases: `resposta` with its line `de`
// replaced by `para` (an empty `para` leaves the line out; no `de`: as it
// is), as one answer block of the simulator's scenario, followed by the
// acknowledgement of the next request when `segue` (the CNF or NCN that
// answers the reply).
inline QString blocoDaTabela(QString resposta, const char* de, const char* para, bool segue) {
    if (de) resposta.replace(QString::fromUtf8(de) + QLatin1Char('\n'),
                             *para ? QString::fromUtf8(para) + QLatin1Char('\n') : QString());
    return QStringLiteral("[tef]\nsts = 1\natraso = 5\nresposta:\n") + resposta + QStringLiteral("fim\n") +
           (segue ? QStringLiteral("[tef]\nsts = 1\n") : QString());
}

// Card companies: REDECARD (20, TEF), HIPERCARD (21, TEF), BANESECARD (22,
// TEF), VISA POS (23, no network); administrator ADM REDE (30) of 20 and 21.
inline void cadastrarCartoes(db::Conexao& c) {
    c.executar(QStringLiteral(
        "INSERT INTO Pessoa (cdPessoa, nmPessoa, dsAtivo) VALUES (20, 'REDECARD', 'S'), (21, 'HIPERCARD', 'S'), "
        "(22, 'BANESECARD', 'S'), (23, 'VISA POS', 'S'), (30, 'ADM REDE', 'S')"));
    c.executar(QStringLiteral(
        "INSERT INTO Cartao (cdPessoa, cdRede, nrTaxa, nrTaxa11, nrTaxa12, nrTaxa20, nrPrazo, nrPrazoDebito) VALUES "
        "(20, 1, 2, 3, 4, 1, 30, 1), (21, 1, 2.5, 3, 4, 1, 30, 1), (22, 2, 2, 3, 4, 1, 30, 1), "
        "(23, 0, 2, 3, 4, 1, 30, 1)"));
}

// The server's clock turning the day between two reads: UTC-12 at first,
// UTC+14 once `virar` runs (26 hours on, always another day). PostgreSQL
// moves the session's zone; SQLite reads the computer's clock, so the
// process's zone moves.
class RelogioQueViraODia {
public:
    explicit RelogioQueViraODia(db::Conexao& c) : c_(c), fuso_("UTC12") {
        if (c_.motor() == db::Motor::PostgreSQL) c_.executar(QStringLiteral("SET TIME ZONE -12"));
    }
    void virar() {
        if (c_.motor() == db::Motor::PostgreSQL) {
            c_.executar(QStringLiteral("SET TIME ZONE 14"));
        } else {
            qputenv("TZ", "UTC-14");
            tzset();
        }
        ++viradas;
    }
    int viradas = 0;

private:
    db::Conexao& c_;
    FusoDoComputador fuso_;
};

// The due dates a card's instalments take from its own date.
inline QStringList vencimentosDaDataDoCartao(const TCartao& c) {
    TCartao modelo;
    modelo.valor = c.valor;
    modelo.taxaAdiministracao = c.taxaAdiministracao;
    modelo.prazoCadastro = c.prazoCadastro;
    modelo.nomeCartaoSistema = c.nomeCartaoSistema;
    modelo.gerarParcelas(static_cast<int>(c.parcelas.Count()), c.dataTransacao.date());
    QStringList datas;
    for (const auto& p : modelo.parcelas) datas << p->dataVencimento.toString(QStringLiteral("dd/MM/yyyy"));
    return datas;
}

inline QStringList vencimentos(const TCartao& c) {
    QStringList datas;
    for (const auto& p : c.parcelas) datas << p->dataVencimento.toString(QStringLiteral("dd/MM/yyyy"));
    return datas;
}

}  // namespace teste_tef
