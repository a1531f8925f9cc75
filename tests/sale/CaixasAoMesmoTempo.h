#pragma once
// Several tills working on one database at the same time: each till runs in
// a thread of its own with its own connection, and every number the tills
// take is collected, as are the failures.

#include "platform/Excecao.h"
#include "platform/db/Conexao.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct NumerosDosCaixas {
    QStringList numeros;  // in the order they were taken, all tills mixed
    QStringList erros;    // one message for each till that failed
};

// Tills 1 to `caixas` each open a connection named `nome` + the till's number
// on `stringConexao` and call `proximo(conexao, caixa, vez)` for vez 0 to
// `vezes` - 1; each call returns the number it took. A till stops at its
// first failure.
inline NumerosDosCaixas emCaixasAoMesmoTempo(const QString& stringConexao, const QString& nome, int caixas,
                                             int vezes,
                                             const std::function<QString(db::Conexao&, int caixa, int vez)>& proximo) {
    NumerosDosCaixas r;
    std::mutex m;
    auto caixa = [&](int k) {
        try {
            db::Conexao c(nome + QString::number(k));
            c.definirStringConexao(stringConexao);
            c.abrir();
            for (int i = 0; i < vezes; ++i) {
                const QString n = proximo(c, k, i);
                std::lock_guard trava(m);
                r.numeros << n;
            }
        } catch (const std::exception& e) {
            std::lock_guard trava(m);
            r.erros << mensagemDe(e);
        }
    };
    std::vector<std::thread> threads;
    for (int k = 1; k <= caixas; ++k) threads.emplace_back(caixa, k);
    for (std::thread& t : threads) t.join();
    return r;
}
