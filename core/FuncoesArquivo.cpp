/*
 * Measures and dates files, writes and reads single INI values, and times the steps of the
 * program's start. The existence test builds on the size function and takes over its exception.
 * Both ends of a timing come from iniciarContagemTempo, so the start value must have been filled
 * by it earlier in the same run.
 */
#include "core/FuncoesArquivo.h"

#include "platform/Excecao.h"
#include "platform/fs/Pastas.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/text/Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <chrono>

// The isFile test runs first, so a missing path or a folder gives false instead of an exception. A
// file that exists but cannot be opened still throws.
bool arquivoExisteComConteudo(const QString& caminho) {
    return QFileInfo(caminho).isFile() && tamanhoArquivoEmMB(caminho) > 0;
}

double tamanhoArquivoEmMB(const QString& caminho) {
    QFile arquivo(caminho);
    if (QFileInfo(caminho).isDir() || !arquivo.open(QIODevice::ReadOnly))
        throw Excecao(QStringLiteral("Não foi possível abrir o arquivo \"%1\".").arg(caminho));
    // The conversion to double comes before the divisions: 524288 bytes give 0.5, and a single
    // byte is still above 0.
    return double(arquivo.size()) / 1024 / 1024;
}

QDateTime pegaDataArquivo(const QString& caminho) {
    const QFileInfo info(caminho);
    const QDateTime data = info.exists() ? info.lastModified() : QDateTime();
    return data.isValid() ? data : QDate(1999, 1, 1).startOfDay();
}

void gravarValorIni(const QString& secao, const QString& chave, const QString& valor, const QString& caminho) {
    ArquivoIni::gravarTexto(caminho, secao, chave, valor);
}

QString lerValorIni(const QString& secao, const QString& chave, const QString& padrao) {
    return ArquivoIni::lerTexto(caminhoNaInstalacao(QStringLiteral("Quorvel.Ini")), secao, chave, padrao);
}

void iniciarContagemTempo(qint64& inicio) {
    // A steady clock does not jump when the system time is changed. Its value is no date: only the
    // difference between two readings means something.
    inicio = std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
                 .count();
}

void registrarTempoInicializacao(qint64 inicio, const QString& etapa) {
    // The clock is read before any file work, so that work is not counted in the step.
    qint64 agora = 0;
    iniciarContagemTempo(agora);
    const QString caminho = caminhoNaInstalacao(QStringLiteral("Inicializacao_Emissor.txt"));
    if (!QFileInfo(caminho).isFile()) return;
    QFile arquivo(caminho);
    // The file only times the start: a failure to write it is logged, and
    // whatever was being timed goes on.
    const auto naoRegistrado = [&] {
        qWarning().noquote() << QStringLiteral("Tempo da inicialização não registrado (%1): não foi possível gravar no "
                                               "arquivo \"%2\" (%3).")
                                    .arg(etapa, caminho, arquivo.errorString());
    };
    // ExistingOnly: a file removed meanwhile is not created again.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly)) {
        // A file that vanished after the isFile test is no failure, so only one still there is
        // reported.
        if (arquivo.exists()) naoRegistrado();
        return;
    }
    const QByteArray linha = toWindows1252(etapa + QStringLiteral(" - ") + QString::number(agora - inicio) +
                                           QStringLiteral("ms\r\n"));
    // A write may only reach the buffer; the flush makes a full disk show up here.
    if (arquivo.write(linha) != linha.size() || !arquivo.flush()) naoRegistrado();
}
