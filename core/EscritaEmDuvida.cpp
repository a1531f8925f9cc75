#include "core/EscritaEmDuvida.h"

#include "platform/fs/Pastas.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>

namespace {

Q_LOGGING_CATEGORY(logEscrita, "kelv.escrita")

} // namespace

void confirmarEscrita(db::Conexao& conexao) {
    try {
        conexao.confirmarTransacao();
    } catch (const db::ErroConexaoPerdida& e) {
        throw ErroCommitEmDuvida(e.mensagem());
    }
}

void confirmarEscrita(db::Transacao& t) {
    try {
        t.confirmar();
    } catch (const db::ErroConexaoPerdida& e) {
        throw ErroCommitEmDuvida(e.mensagem());
    }
}

db::SituacaoOperacao consultarEscrita(db::Conexao& conexao, const db::Operacao& op, QDeadlineTimer prazo) {
    QString motivo;
    const db::SituacaoOperacao s = db::consultarOperacao(conexao, op, prazo, &motivo);
    if (s == db::SituacaoOperacao::EmDuvida)
        qCWarning(logEscrita).noquote() << "Operação" << op.chave << "sem confirmação:" << motivo;
    return s;
}

QString arquivoDePendencia(const QString& pasta, const QString& nome) {
    return QDir(pasta.isEmpty() ? pastaAtual() : pasta).filePath(nome);
}

bool guardarPendencia(const QString& arquivo, const TEscritaPendente& p) {
    QJsonObject o = p.dados;
    o.insert(QStringLiteral("operacao"), p.operacao.texto());
    o.insert(QStringLiteral("tipo"), p.operacao.tipo);
    o.insert(QStringLiteral("referencia"), p.operacao.referencia);
    o.insert(QStringLiteral("caixa"), p.operacao.caixa);
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(o).toJson()) < 0 || !f.commit()) {
        qCWarning(logEscrita).noquote() << "Não foi possível gravar" << arquivo << ":" << f.errorString();
        return false;
    }
    return true;
}

std::optional<TEscritaPendente> lerPendencia(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isObject()) {
        qCWarning(logEscrita).noquote() << "Arquivo ilegível:" << arquivo;
        return std::nullopt;
    }
    TEscritaPendente p;
    p.dados = doc.object();
    p.operacao = db::Operacao::lida(p.dados.value(QStringLiteral("operacao")).toString());
    if (p.operacao.vazia()) {
        qCWarning(logEscrita).noquote() << "Arquivo sem operação:" << arquivo;
        return std::nullopt;
    }
    p.operacao.tipo = p.dados.value(QStringLiteral("tipo")).toString();
    p.operacao.referencia = p.dados.value(QStringLiteral("referencia")).toString();
    p.operacao.caixa = p.dados.value(QStringLiteral("caixa")).toInt();
    return p;
}

void apagarPendencia(const QString& arquivo) {
    if (QFile::exists(arquivo) && !QFile::remove(arquivo))
        qCWarning(logEscrita).noquote() << "Não foi possível apagar" << arquivo;
}

QString mensagemEscritaEmDuvida(const QString& oQue, const QString& foiGravado) {
    return QStringLiteral("Não foi possível confirmar se ") + oQue + QLatin1Char(' ') + foiGravado +
           QStringLiteral(". Verifique a conexão e tente novamente.");
}

QString mensagemEscritaNaoGravada(const QString& oQue, const QString& foiGravado, const QString& comoRepetir) {
    QString texto = QStringLiteral("A conexão com o banco de dados caiu antes de a gravação ser confirmada, e ") +
                    oQue + QStringLiteral(" não ") + foiGravado + QLatin1Char('.');
    if (!comoRepetir.isEmpty()) texto += QLatin1Char(' ') + comoRepetir;
    return texto;
}

QString mensagemPendenteGravada(const QString& oQue, const QString& foiGravado) {
    QString texto = oQue;
    if (!texto.isEmpty()) texto[0] = texto[0].toUpper();
    return texto + QStringLiteral(", que estava sem confirmação, ") + foiGravado + QLatin1Char('.');
}
