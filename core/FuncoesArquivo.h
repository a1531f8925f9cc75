#pragma once
#include <QDateTime>
#include <QString>

// File, INI and start-up timing helpers of the shared utility unit.

// True when the file exists and its size in MB is above 0.
bool arquivoExisteComConteudo(const QString& caminho);

// The file's size in bytes / 1024 / 1024. Throws Excecao when the file cannot
// be opened for reading.
double tamanhoArquivoEmMB(const QString& caminho);

// The file's last-write date and time; 01/01/1999 00:00 when it cannot be read.
QDateTime pegaDataArquivo(const QString& caminho);

// Writes the value to the INI file (the file, section or key is created when
// missing). Throws Excecao when the file cannot be written.
void gravarValorIni(const QString& secao, const QString& chave, const QString& valor, const QString& caminho);

// The value read from Quorvel.Ini of the installation folder (its name found
// ignoring case); `padrao` when the key is missing.
QString lerValorIni(const QString& secao, const QString& chave, const QString& padrao);

// Start-up timing log. iniciarContagemTempo puts the millisecond tick count
// in `inicio`; registrarTempoInicializacao appends "etapa - Nms" (N the
// milliseconds since `inicio`) to Inicializacao_Emissor.txt of the
// installation folder, only when that file exists: it never creates it.
// An existing file that cannot be written is told in the program's log
// (never thrown: the file only times the start).
void iniciarContagemTempo(qint64& inicio);
void registrarTempoInicializacao(qint64 inicio, const QString& etapa);
