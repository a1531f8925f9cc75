/*
 * Sets up the module's two connections and runs a repeating update check in a worker thread.
 * ligarAtualizacao stores the environment and starts the timer, each tick launches a worker with a
 * copy of it, and the worker's end stores the result, restarts the timer and emits
 * atualizacaoVerificada.
 */
#include "core/DataModulo.h"

#include <QDeadlineTimer>
#include "core/LogEventos.h"

TDModulo* DModulo = nullptr;

TDModulo::TDModulo(QObject* pai) : QObject(pai) {
    Conexao.definirTempoLimite(10);
    registrarReaberturasNoLog(Conexao);
    ConexaoWEB.definirTempoLimite(900);
    tmrAtualizacao.setInterval(60000);
    tmrAtualizacao.setSingleShot(false);
    connect(&tmrAtualizacao, &QTimer::timeout, this, &TDModulo::tmrAtualizacaoTimer);
}

TDModulo::~TDModulo() {
    tmrAtualizacao.stop();
    if (atualizacao_) {
        // A check still running is waited for; one that does not end in time
        // is left to finish on its own (it holds nothing of the module).
        disconnect(atualizacao_, nullptr, this, nullptr);
        if (atualizacao_->wait(QDeadlineTimer(ESPERA_FIM_DA_ATUALIZACAO))) {
            delete atualizacao_;
        } else {
            qWarning("Atualização automática: a verificação em andamento não terminou; o programa sai sem esperá-la.");
            connect(atualizacao_, &QThread::finished, atualizacao_, &QObject::deleteLater);
        }
        atualizacao_ = nullptr;
    }
    // Clears the global only if it points here, so another module's pointer survives.
    if (DModulo == this) DModulo = nullptr;
}

void TDModulo::ligarAtualizacao(TAmbienteAtualizacao ambiente) {
    ambienteAtualizacao_ = std::move(ambiente);
    tmrAtualizacao.start();
}

void TDModulo::tmrAtualizacaoTimer() {
    // A non-null atualizacao_ marks a check in progress, so two never run together.
    if (!ambienteAtualizacao_ || atualizacao_) return;
    // Restarted in atualizacaoTerminou, so the 60000 ms count from the end of a check.
    tmrAtualizacao.stop();
    TAmbienteAtualizacao ambiente = *ambienteAtualizacao_;
    // Read at each tick, so the worker gets the connection's current settings.
    ambiente.stringConexao = Conexao.stringConexao();
    ambiente.esperaPorBloqueio = Conexao.esperaPorBloqueio();
    ambiente.tempoDeComando = Conexao.tempoDeComando();
    atualizacao_ = new TAtualizacao(std::move(ambiente));
    // Queued, so the slot runs from the module's event loop and not in the worker.
    connect(atualizacao_, &QThread::finished, this, &TDModulo::atualizacaoTerminou, Qt::QueuedConnection);
    atualizacao_->start();
}

void TDModulo::atualizacaoTerminou() {
    if (!atualizacao_) return;
    // It has finished: only the thread's own end is left.
    if (atualizacao_->wait(QDeadlineTimer(ESPERA_FIM_DA_ATUALIZACAO))) {
        ultimaAtualizacao_ = atualizacao_->resultado();
        delete atualizacao_;
    }
    atualizacao_ = nullptr;
    tmrAtualizacao.start();
    Q_EMIT atualizacaoVerificada();
}
