/*
 * Encodes and decodes passwords by shifting each character by an amount that grows with its
 * position, and compares a stored encoded password with a typed one. The start and step of the
 * shift are read from the installation's ini file on first need, then kept under a mutex until
 * replaced or reset.
 */
#include "core/Senha.h"

#include "core/PerfilInstalacao.h"
#include "platform/Excecao.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/text/Windows1252.h"

#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace {

QMutex g_trava;
std::optional<TConfiguracaoSenha> g_configuracao;

// A missing or blank key gives the default, while text that is not an integer throws.
int lerInteiro(const ArquivoIni& ini, const QString& chave, int padrao) {
    const QString secao = QStringLiteral("Senha");
    const QString valor = ini.texto(secao, chave).trimmed();
    if (valor.isEmpty()) return padrao;
    bool ok = false;
    const int n = valor.toInt(&ok);
    if (!ok)
        throw Excecao(QStringLiteral("O valor de [Senha] %1 em %2 deve ser um número inteiro.")
                          .arg(chave, QString::fromLatin1(ARQUIVO_INSTALACAO)));
    return n;
}

QString semBrancosAoFim(const QString& t) {
    qsizetype fim = t.size();
    while (fim > 0 && t.at(fim - 1) == u' ') --fim;
    return t.left(fim);
}

}  // namespace

TConfiguracaoSenha lerConfiguracaoSenha(const QString& caminhoIni) {
    ArquivoIni ini(caminhoIni);
    ini.carregar();
    const TConfiguracaoSenha padrao;
    TConfiguracaoSenha c;
    c.inicio = lerInteiro(ini, QStringLiteral("Inicio"), padrao.inicio);
    c.passo = lerInteiro(ini, QStringLiteral("Passo"), padrao.passo);
    return c;
}

TConfiguracaoSenha configuracaoSenha() {
    QMutexLocker trava(&g_trava);
    // Loading inside the lock makes simultaneous first callers read the file once. If the read
    // throws, nothing is kept and the next call tries again.
    if (!g_configuracao)
        g_configuracao = lerConfiguracaoSenha(caminhoNaInstalacao(QString::fromLatin1(ARQUIVO_INSTALACAO)));
    return *g_configuracao;
}

void definirConfiguracaoSenha(const TConfiguracaoSenha& configuracao) {
    QMutexLocker trava(&g_trava);
    g_configuracao = configuracao;
}

void redefinirConfiguracaoSenha() {
    QMutexLocker trava(&g_trava);
    g_configuracao.reset();
}

QString codificarSenha(const QString& senha, const QString& modo) {
    // Returns before the configuration is needed, so an empty password never touches the ini file.
    if (senha.isEmpty()) return {};
    return codificarSenha(senha, modo, configuracaoSenha());
}

QString codificarSenha(const QString& senha, const QString& modo, const TConfiguracaoSenha& configuracao) {
    // Any mode other than "C" subtracts the shift, which decodes.
    const bool codificar = modo == QLatin1String("C");
    QByteArray ansi;
    qint64 deslocamento = configuracao.inicio;
    // With a start of 3 and a step of 2, "AB" becomes "DG": 65 + 3 = 68 and 66 + 5 = 71.
    for (qsizetype i = 0; i < senha.size(); ++i, deslocamento += configuracao.passo) {
        // Only the first six characters survive the cut; the rest cannot
        // change the result.
        if (ansi.size() >= TAMANHO_SENHA_CODIFICADA) break;
        const qint64 codigo = senha.at(i).unicode() + (codificar ? deslocamento : -deslocamento);
        // The mask wraps the code into 16 bits, so a negative result such as -5 becomes 65531.
        const QChar movido(static_cast<char16_t>(codigo & 0xFFFF));
        const QByteArray byte = toWindows1252(QString(movido));
        // One byte is added per character whatever the conversion gives, which keeps the positions
        // and the length limit in step.
        ansi.append(byte.size() == 1 ? byte.at(0) : '?');
    }
    return fromWindows1252(ansi);
}

bool senhaConfere(const QString& senhaGravada, const QString& senhaCodificada, bool gravadaNula) {
    if (gravadaNula) return false;
    // No password typed is no password: a user left without one cannot log
    // in, and no release screen takes Enter alone for him.
    const QString digitada = semBrancosAoFim(senhaCodificada);
    // Tested after the trailing blanks are dropped, so a password of blanks alone is refused too.
    if (digitada.isEmpty()) return false;
    return semBrancosAoFim(senhaGravada) == digitada;
}
