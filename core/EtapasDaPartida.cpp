/*
 * Runs a list of start-up steps one by one, carrying on after a failure, and builds a single
 * message from the failures collected.
 */
#include "core/EtapasDaPartida.h"

#include "platform/Excecao.h"

#include <QDebug>

#include <exception>

QStringList executarEtapasDaPartida(const std::vector<TEtapaDaPartida>& etapas) {
    QStringList falhas;
    for (const TEtapaDaPartida& etapa : etapas) {
        QString motivo;
        try {
            // A step with no function counts as done; calling an empty std::function would throw
            // and be reported as a failure.
            if (etapa.fazer) etapa.fazer();
            // Success skips the report below, which is reached only through one of the handlers.
            continue;
        } catch (const std::exception& e) {
            motivo = mensagemDe(e);
        } catch (...) {
            motivo = QStringLiteral("erro desconhecido");
        }
        const QString falha = etapa.oQue + QStringLiteral(": ") + motivo.trimmed();
        qWarning().noquote() << QStringLiteral("Etapa da partida não feita: %1").arg(falha);
        falhas << falha;
    }
    return falhas;
}

QString mensagemDasEtapasQueFalharam(const QStringList& falhas, const QString& depois) {
    if (falhas.isEmpty()) return {};
    QString texto = QStringLiteral("Não foi possível completar %1 da abertura do sistema:")
                        .arg(falhas.size() == 1 ? QStringLiteral("esta etapa") : QStringLiteral("estas etapas"));
    // Each failure gets a line of its own, such as "- ler o contabilista: " and the reason.
    for (const QString& f : falhas) texto += QStringLiteral("\r- ") + f;
    texto += QLatin1Char('\r') +
             (depois.isEmpty() ? QStringLiteral("As demais etapas foram feitas. Chame o suporte do sistema antes de "
                                                "vender: o que não foi lido segue com o valor padrão.")
                               : depois);
    return texto;
}
