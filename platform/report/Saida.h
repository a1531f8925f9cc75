#pragma once
// Where a finished report goes: the on-screen preview, the printer behind
// the print dialog, or PDF files (tests and installations without a
// printer). The program uses one output, replaceable as a whole.

#include "platform/report/Relatorio.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;

namespace rel {

class Saida {
public:
    virtual ~Saida() = default;
    // Modal preview (maximised, at page width) from which the operator may print.
    virtual void visualizar(const Documento& d) = 0;
    // The print dialog first, then the printer chosen; false when cancelled.
    // A printer or file that cannot be printed on raises Excecao.
    virtual bool imprimir(const Documento& d) = 0;
};

// The preview and print dialogs of Qt, drawn by the one painter routine.
class SaidaNaTela : public Saida {
public:
    void visualizar(const Documento& d) override;
    bool imprimir(const Documento& d) override;
    // Runs with the dialog once it is open (tests act on it and close it).
    std::function<void(QDialog* dialogo)> aoAbrir;
};

// Each report written as a PDF file in a folder, numbered in order
// ("<n>-<title>.pdf"); nothing is shown.
class SaidaEmPdf : public Saida {
public:
    explicit SaidaEmPdf(const QString& pasta) : pasta_(pasta) {}
    void visualizar(const Documento& d) override { gravar(d, QStringLiteral("visualizar")); }
    bool imprimir(const Documento& d) override { return gravar(d, QStringLiteral("imprimir")); }

    QStringList arquivos;          // in the order written
    QStringList modos;             // "visualizar" or "imprimir", per file
    QList<Documento> documentos;

private:
    bool gravar(const Documento& d, const QString& modo);
    QString pasta_;
};

// The output in use (not owned; nullptr brings back the preview and print
// dialogs). Returns the one installed before.
Saida* definirSaida(Saida* saida);
Saida& saidaRelatorio();

} // namespace rel
