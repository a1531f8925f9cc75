/*
 * Finds out what became of a commit whose answer was lost, and keeps such a write on disk until it
 * is settled. confirmarEscrita turns a connection lost at the commit into ErroCommitEmDuvida, and
 * consultarEscrita then asks the database about the operation's key. A write still in doubt goes
 * to a JSON file through guardarEmDuvida, comes back through lerPendencia and is removed by
 * apagarPendencia. That file holds the operation, the form's own values and how far the commit had
 * got, which also picks the wording of the operator's message.
 */
#include "core/EscritaEmDuvida.h"

#include "platform/fs/Pastas.h"
#include "platform/ui/Mensagem.h"
#include "platform/fs/Arquivos.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>

namespace {

Q_LOGGING_CATEGORY(logEscrita, "kelv.escrita")

const QString MOMENTO = QStringLiteral("momentoDoCommit");
// These texts are stored in the files, so changing one makes a file already on disk read back as
// Desconhecido.
const QString ANTES_DO_COMMIT = QStringLiteral("antesDoCommit");
const QString SEM_RESPOSTA = QStringLiteral("commitSemResposta");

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

db::SituacaoOperacao consultarEscrita(db::Conexao& conexao, db::Operacao& op, QDeadlineTimer prazo) {
    QString motivo;
    db::SituacaoOperacao s = db::consultarOperacao(conexao, op, prazo, &motivo);
    if (s == db::SituacaoOperacao::EmDuvida && op.processo == db::SESSAO_SEM_CONFIRMACAO) {
        s = db::anularOperacaoEmDuvida(conexao, op, prazo, &motivo);
        // Type, till and reference stay the same and only the key changes. The caller's op is
        // altered in place, so a copy saved earlier still has the spent key until it is written
        // again.
        if (s == db::SituacaoOperacao::NaoGravada) op = db::novaOperacao(op.tipo, op.caixa, op.referencia);
    }
    // Also reached when claiming the key could not decide the matter within the deadline.
    if (s == db::SituacaoOperacao::EmDuvida)
        qCWarning(logEscrita).noquote() << "Operação" << op.chave << "sem confirmação:" << motivo;
    return s;
}

// Only joins the names: neither the folder nor the file is checked or created here.
QString arquivoDePendencia(const QString& pasta, const QString& nome) {
    return QDir(pasta.isEmpty() ? pastaInstalacao() : pasta).filePath(nome);
}

bool TArquivoEmDuvida::existe() const { return QFileInfo::exists(caminho_); }

void TArquivoEmDuvida::gravar(const QByteArray& conteudo) const {
    // The first step that fails ends the chain, and QSaveFile then drops its temporary file, so a
    // short write never replaces the file already there.
    QSaveFile f(caminho_);
    // Only the commit puts the new file in the old one's place.
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size() || !confirmarArquivoNovo(f))
        throw Excecao(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                          .arg(QFileInfo(caminho_).fileName(), f.errorString()));
}

// An empty file gives empty bytes, not nullopt, so lerPendencia can tell a damaged file from a
// missing one.
std::optional<QByteArray> TArquivoEmDuvida::ler() const {
    QFile f(caminho_);
    if (!f.exists()) return std::nullopt;
    if (!f.open(QIODevice::ReadOnly))
        throw Excecao(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                          .arg(QFileInfo(caminho_).fileName(), f.errorString()));
    return f.readAll();
}

// A missing file counts as removed, so calling this twice gives true both times.
bool TArquivoEmDuvida::apagar() const {
    if (!QFileInfo::exists(caminho_) || QFile::remove(caminho_)) return true;
    qCWarning(logEscrita).noquote() << "Não foi possível apagar" << caminho_;
    return false;
}

namespace {

// The file's text, or why it could not be written.
std::optional<QString> gravarPendencia(const QString& arquivo, const TEscritaPendente& p) {
    // Starts from the form's values and writes the operation's fields over them. insert replaces a
    // value of the same name, so dados must not use these names for anything else.
    QJsonObject o = p.dados;
    o.insert(QStringLiteral("operacao"), p.operacao.texto());
    o.insert(QStringLiteral("tipo"), p.operacao.tipo);
    o.insert(QStringLiteral("referencia"), p.operacao.referencia);
    o.insert(QStringLiteral("caixa"), p.operacao.caixa);
    // Desconhecido writes no mark and drops one left in dados, so a file read without a mark and
    // saved again still has none.
    if (p.momento == MomentoDaEscrita::AntesDoCommit) o.insert(MOMENTO, ANTES_DO_COMMIT);
    else if (p.momento == MomentoDaEscrita::CommitSemResposta) o.insert(MOMENTO, SEM_RESPOSTA);
    else o.remove(MOMENTO);
    // The failure becomes a return value, so guardarPendencia can reduce it to true or false while
    // guardarEmDuvida quotes the reason to the operator.
    try {
        TArquivoEmDuvida(arquivo).gravar(QJsonDocument(o).toJson());
    } catch (const Excecao& e) {
        qCWarning(logEscrita).noquote() << e.mensagem();
        return e.mensagem();
    }
    return std::nullopt;
}

} // namespace

bool guardarPendencia(const QString& arquivo, const TEscritaPendente& p) { return !gravarPendencia(arquivo, p); }

bool guardarEmDuvida(const QString& arquivo, const TEscritaPendente& p) {
    // Only the mark differs from p. Saved under the path used before the commit, this copy
    // replaces the AntesDoCommit file, and a later start then names the right cause.
    TEscritaPendente semResposta = p;
    semResposta.momento = MomentoDaEscrita::CommitSemResposta;
    const std::optional<QString> erro = gravarPendencia(arquivo, semResposta);
    if (!erro) return true;
    ui::aviso(QStringLiteral("%1. Esta gravação sem confirmação fica lembrada só enquanto o programa estiver aberto: "
                             "se ele for fechado antes de ela ser confirmada, confira no banco de dados se ela foi "
                             "feita antes de repeti-la.")
                  .arg(*erro));
    return false;
}

namespace {

// A file that should keep a write in doubt and cannot be read holds nothing
// the till can settle, and is no reason to stop it; but the write it kept may
// be stored, or not, and the operator repeating it blindly could store it
// twice. So the file is put aside under a name no later write in doubt takes,
// and the operator is told which file and what to check.
void deixarDeLado(const QString& arquivo, const QString& motivo) {
    const QString nome = QFileInfo(arquivo).fileName();
    const QString aoLado =
        arquivo + QStringLiteral(".ilegivel-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The name is stamped to the second and QFile::rename does not overwrite, so when that name is
    // taken the file stays where it is and the message says so.
    const bool guardado = QFile::rename(arquivo, aoLado);
    qCWarning(logEscrita).noquote() << "Arquivo de gravação sem confirmação ilegível:" << arquivo << "-" << motivo
                                    << (guardado ? QStringLiteral("- guardado como ") + aoLado : QStringLiteral(""));
    ui::aviso(QStringLiteral("O arquivo %1, que guardava uma gravação deste caixa sem confirmação, não pôde ser "
                             "lido (%2). %3 Confira no banco de dados se essa gravação foi feita antes de repeti-la.")
                  .arg(nome, motivo,
                       guardado ? QStringLiteral("Ele foi guardado como %1.").arg(QFileInfo(aoLado).fileName())
                                : QStringLiteral("Ele continua na pasta do caixa.")));
}

} // namespace

// Gives nullopt in three ways: silently when there is no file, with a warning when it cannot be
// opened, and after renaming it when its content is unusable. A file that could not be opened
// keeps its name, so a later call can try it again.
std::optional<TEscritaPendente> lerPendencia(const QString& arquivo) {
    std::optional<QByteArray> bytes;
    try {
        bytes = TArquivoEmDuvida(arquivo).ler();
    } catch (const Excecao& e) {
        qCWarning(logEscrita).noquote() << e.mensagem();
        ui::aviso(e.mensagem() + QStringLiteral(". Ele guarda uma gravação deste caixa sem confirmação: confira no "
                                                "banco de dados se essa gravação foi feita antes de repeti-la."));
        return std::nullopt;
    }
    if (!bytes) return std::nullopt;
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &erro);
    // This also catches valid JSON that is not an object, such as a list; erro tells the two cases
    // apart for the message.
    if (!doc.isObject()) {
        deixarDeLado(arquivo, erro.error != QJsonParseError::NoError ? QStringLiteral("conteúdo corrompido")
                                                                      : QStringLiteral("conteúdo fora do formato"));
        return std::nullopt;
    }
    TEscritaPendente p;
    p.dados = doc.object();
    p.operacao = db::Operacao::lida(p.dados.value(QStringLiteral("operacao")).toString());
    // Without its key the operation cannot be looked up, so the file is put aside even if its
    // other values are readable.
    if (p.operacao.vazia()) {
        deixarDeLado(arquivo, QStringLiteral("sem a chave da operação"));
        return std::nullopt;
    }
    // A field missing from the JSON reads as empty text, or as 0 for caixa; neither rejects the
    // file.
    p.operacao.tipo = p.dados.value(QStringLiteral("tipo")).toString();
    p.operacao.referencia = p.dados.value(QStringLiteral("referencia")).toString();
    p.operacao.caixa = p.dados.value(QStringLiteral("caixa")).toInt();
    const QString momento = p.dados.value(MOMENTO).toString();
    // An unknown mark is treated like a missing one, and the message then names both possible
    // causes.
    p.momento = momento == ANTES_DO_COMMIT ? MomentoDaEscrita::AntesDoCommit
                : momento == SEM_RESPOSTA  ? MomentoDaEscrita::CommitSemResposta
                                           : MomentoDaEscrita::Desconhecido;
    // From here on the mark lives in momento alone. The operation's own fields stay in dados and
    // are written over when the pendency is saved again.
    p.dados.remove(MOMENTO);
    return p;
}

// A failed removal is only logged: the file stays and the next lerPendencia returns the same write
// again.
void apagarPendencia(const QString& arquivo) { TArquivoEmDuvida(arquivo).apagar(); }

QString mensagemEscritaEmDuvida(const QString& oQue, const QString& foiGravado) {
    return QStringLiteral("Não foi possível confirmar se ") + oQue + QLatin1Char(' ') + foiGravado +
           QStringLiteral(". Verifique a conexão e tente novamente.");
}

// Example: CommitSemResposta with "a baixa" and "foi gravada" gives "A conexão com o banco de
// dados caiu antes de a gravação ser confirmada, e a baixa não foi gravada.", followed by
// comoRepetir if there is one.
QString mensagemEscritaNaoGravada(const QString& oQue, const QString& foiGravado, const QString& comoRepetir,
                                  MomentoDaEscrita momento) {
    QString porque;
    switch (momento) {
    case MomentoDaEscrita::CommitSemResposta: porque = QStringLiteral("A conexão com o banco de dados caiu"); break;
    case MomentoDaEscrita::AntesDoCommit: porque = QStringLiteral("O programa parou"); break;
    case MomentoDaEscrita::Desconhecido:
        porque = QStringLiteral("O programa parou ou a conexão com o banco de dados caiu");
        break;
    }
    QString texto = porque + QStringLiteral(" antes de a gravação ser confirmada, e ") + oQue + QStringLiteral(" não ") +
                    foiGravado + QLatin1Char('.');
    if (!comoRepetir.isEmpty()) texto += QLatin1Char(' ') + comoRepetir;
    return texto;
}

QString mensagemPendenteGravada(const QString& oQue, const QString& foiGravado) {
    QString texto = oQue;
    // The subject arrives in lower case because the other messages use it in mid-sentence; here it
    // opens one. An empty text has no first character to change.
    if (!texto.isEmpty()) texto[0] = texto[0].toUpper();
    // The verb agrees with the subject, as `foiGravado` does ("foram gravados": "que estavam").
    const QString estava = foiGravado.startsWith(QStringLiteral("foram")) ? QStringLiteral("estavam")
                                                                           : QStringLiteral("estava");
    return texto + QStringLiteral(", que ") + estava + QStringLiteral(" sem confirmação, ") + foiGravado +
           QLatin1Char('.');
}
