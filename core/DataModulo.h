#pragma once
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"

#include <QObject>
#include <QTimer>
#include <memory>

// The data module: the program's database connections. `Conexao` is the
// shop's database, which every routine uses; `ConexaoThread` belongs to the
// self-update thread; `ConexaoWEB` is a remote database connected on demand
// (its login is installation data, with no default: empty means not
// configured).
class TDModulo : public QObject {
    Q_OBJECT
public:
    explicit TDModulo(QObject* pai = nullptr);
    ~TDModulo() override;

    db::Conexao Conexao{QStringLiteral("Conexao")};
    db::Conexao ConexaoThread{QStringLiteral("ConexaoThread")};
    db::Conexao ConexaoWEB{QStringLiteral("ConexaoWEB")};

    // 60 s timer of the self-update check; it does not run until the update
    // check is built.
    QTimer tmrAtualizacao;

    // A new query on `Conexao`, the habit of database work in code.
    db::Query novaQuery() { return db::Query(Conexao); }
};

// The global data module, created first at start-up.
extern TDModulo* DModulo;
