/*
 * Keeps a till's marks, merges and pending operations as text lines in one file, with no copy in
 * memory. Each query reads the file again, and each change reads it into a cleaned list, edits
 * that list and writes it back whole. The public functions only add or strip the line's prefix
 * around the shared helpers. The till's id is kept apart, in whatever file the caller names.
 */
#include "sale/store/MarcasPrevenda.h"

#include "sale/store/EspelhoVenda.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUuid>

namespace {

// The lines of the file as written: "123", "J456" or "K<operation>".
QStringList lerLinhas(const QString& caminho) {
    QStringList r;
    if (!QFileInfo::exists(caminho)) return r;
    for (const QString& linha : lerLinhasAteVazia(caminho)) {
        const QString t = linha.trimmed();
        // An operation key is text, so it is kept as written and never goes through the number
        // check below; a bare "K" is dropped.
        if (t.startsWith(QLatin1Char('K'))) {
            if (t.size() > 1 && !r.contains(t)) r << t;
            continue;
        }
        const bool juncao = t.startsWith(QLatin1Char('J'));
        bool ok = false;
        const int numero = (juncao ? t.mid(1) : t).toInt(&ok);
        if (!ok || numero <= 0) continue;
        // Rebuilt from the number so that equal entries have equal text: "J007" becomes "J7",
        // which the text comparisons in acrescentar and retirar then match. Zero, negative and
        // overflowing numbers were skipped above.
        const QString normal = (juncao ? QStringLiteral("J") : QString()) + QString::number(numero);
        if (!r.contains(normal)) r << normal;
    }
    return r;
}

QList<int> numeros(const QString& caminho, bool juncao) {
    QList<int> r;
    for (const QString& l : lerLinhas(caminho))
        if (l.startsWith(QLatin1Char('J')) == juncao) r << (juncao ? l.mid(1) : l).toInt();
    return r;
}

void gravar(const QString& caminho, const QStringList& linhas) {
    if (linhas.isEmpty()) {
        if (QFileInfo::exists(caminho) && !QFile::remove(caminho))
            gravarLinhasSubstituindo(caminho, {});   // cannot go: left empty
        return;
    }
    gravarLinhasSubstituindo(caminho, linhas);
}

void acrescentar(const QString& caminho, const QString& linha) {
    QStringList linhas = lerLinhas(caminho);
    // Already there: the file is not written again.
    if (linhas.contains(linha)) return;
    linhas << linha;
    gravar(caminho, linhas);
}

void retirar(const QString& caminho, const QString& linha) {
    QStringList linhas = lerLinhas(caminho);
    // removeAll gives the count removed; at zero the file stays untouched.
    if (!linhas.removeAll(linha)) return;
    gravar(caminho, linhas);
}

} // namespace

QList<int> lerMarcasPrevenda(const QString& caminho) { return numeros(caminho, false); }
QList<int> lerJuncoesPrevenda(const QString& caminho) { return numeros(caminho, true); }

bool marcaPrevendaPropria(const QString& caminho, int numero) { return lerMarcasPrevenda(caminho).contains(numero); }

void acrescentarMarcaPrevenda(const QString& caminho, int numero) {
    // lerLinhas would drop a number of zero or less at the next read, so none is written.
    if (numero > 0) acrescentar(caminho, QString::number(numero));
}
void retirarMarcaPrevenda(const QString& caminho, int numero) { retirar(caminho, QString::number(numero)); }
void acrescentarJuncaoPrevenda(const QString& caminho, int numero) {
    if (numero > 0) acrescentar(caminho, QStringLiteral("J") + QString::number(numero));
}
void retirarJuncaoPrevenda(const QString& caminho, int numero) {
    retirar(caminho, QStringLiteral("J") + QString::number(numero));
}

QStringList lerJuncoesEmCurso(const QString& caminho) {
    QStringList r;
    for (const QString& l : lerLinhas(caminho))
        if (l.startsWith(QLatin1Char('K'))) r << l.mid(1);
    return r;
}
void acrescentarJuncaoEmCurso(const QString& caminho, const QString& operacao) {
    // Trimmed as lerLinhas trims, or a later retirarJuncaoEmCurso would not find the line.
    if (!operacao.trimmed().isEmpty()) acrescentar(caminho, QStringLiteral("K") + operacao.trimmed());
}
void retirarJuncaoEmCurso(const QString& caminho, const QString& operacao) {
    if (!operacao.trimmed().isEmpty()) retirar(caminho, QStringLiteral("K") + operacao.trimmed());
}

QString idDasMarcas(const QString& caminho, bool criar) {
    if (QFileInfo::exists(caminho)) {
        const QStringList linhas = lerLinhasAteVazia(caminho);
        // A blank first line counts as no id. The cut at 40 leaves a generated id whole: a UUID
        // without braces has 36 characters.
        if (!linhas.isEmpty() && !linhas.first().trimmed().isEmpty()) return linhas.first().trimmed().left(40);
    }
    if (!criar) return {};
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Written before it is returned, so a failed write that throws hands out no id.
    gravarLinhasSubstituindo(caminho, {id});
    return id;
}
