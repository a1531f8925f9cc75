#pragma once
#include "core/Atualizacao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

// The data module: the program's database connections. `Conexao` is the
// shop's database, which every routine uses; `ConexaoWEB` is a remote
// database connected on demand (its login is installation data, with no
// default: empty means not configured). The self-update thread opens its own
// connection `ConexaoThread` inside the thread (TAtualizacao).
class TDModulo : public QObject {
    Q_OBJECT
public:
    explicit TDModulo(QObject* pai = nullptr);
    ~TDModulo() override;

    db::Conexao Conexao{QStringLiteral("Conexao")};
    db::Conexao ConexaoWEB{QStringLiteral("ConexaoWEB")};

    // 60 s timer of the self-update check; it runs only once the update is
    // turned on (ligarAtualizacao).
    QTimer tmrAtualizacao;

    // A new query on `Conexao`, the habit of database work in code.
    db::Query novaQuery() { return db::Query(Conexao); }

    // Turns the self-update on and starts the timer. Each tick checks with
    // `ambiente` and the connection string `Conexao` holds at that tick.
    void ligarAtualizacao(TAmbienteAtualizacao ambiente);
    // The timer's event: starts one check on a worker thread, unless one is
    // running. The timer stops while the check runs and starts again when it
    // ends, whatever its outcome (atualizacaoVerificada follows).
    void tmrAtualizacaoTimer();
    bool atualizacaoEmAndamento() const { return atualizacao_ != nullptr; }
    // The outcome of the last check that ended.
    const TResultadoAtualizacao& ultimaAtualizacao() const { return ultimaAtualizacao_; }

    // How long the module's end waits for a running check, in milliseconds.
    static constexpr int ESPERA_FIM_DA_ATUALIZACAO = 60000;

Q_SIGNALS:
    void atualizacaoVerificada();

private:
    void atualizacaoTerminou();

    std::optional<TAmbienteAtualizacao> ambienteAtualizacao_;
    TAtualizacao* atualizacao_ = nullptr;
    TResultadoAtualizacao ultimaAtualizacao_;
};

// The global data module, created first at start-up.
extern TDModulo* DModulo;
