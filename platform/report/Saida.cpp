/*
 * Takes a finished document to a preview, a printer or a numbered PDF, leaving the drawing itself
 * to shared routines. For the screen, a high-resolution printer object is set up from the document
 * and handed to a modal dialog, which asks for the pages or chooses the printer. Callers go
 * through saidaRelatorio(), which reads one shared pointer and falls back to the dialogs while it
 * is null.
 */
#include "platform/report/Saida.h"

#include "platform/Excecao.h"
#include "platform/report/Desenho.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>

namespace rel {

namespace {

Saida* saidaInstalada = nullptr;

// The zero timer fires once the event loop runs, which is inside exec(); it must be queued before
// exec(), since that call blocks. With the dialog as context, a dialog destroyed earlier drops the
// call.
void quandoAbrir(QDialog* d, const std::function<void(QDialog*)>& f) {
    if (f) QTimer::singleShot(0, d, [d, f] { f(d); });
}

// A printer on the document's paper, drawing from the sheet's corner.
void prepararImpressora(QPrinter& impressora, const Documento& d) {
    impressora.setDocName(d.titulo);
    impressora.setFullPage(true);
    prepararPagina(d, impressora);
}

}  // namespace

void SaidaNaTela::visualizar(const Documento& d) {
    QPrinter impressora(QPrinter::HighResolution);
    prepararImpressora(impressora, d);
    QPrintPreviewDialog dialogo(&impressora);
    dialogo.setWindowTitle(d.titulo);
    // Emitted whenever the preview needs its pages again, so the document is redrawn each time.
    // Capturing d by reference holds because exec() returns before d goes out of scope.
    QObject::connect(&dialogo, &QPrintPreviewDialog::paintRequested, &dialogo,
                     [&d](QPrinter* p) { desenhar(d, *p); });
    if (auto* previa = dialogo.findChild<QPrintPreviewWidget*>()) previa->fitToWidth();
    // The whole screen: a window manager maximises the window, and without
    // one (which maximises nothing) the window itself takes the screen's size.
    if (const QScreen* tela = QGuiApplication::primaryScreen()) dialogo.setGeometry(tela->availableGeometry());
    dialogo.setWindowState(dialogo.windowState() | Qt::WindowMaximized);
    quandoAbrir(&dialogo, aoAbrir);
    dialogo.exec();
}

bool SaidaNaTela::imprimir(const Documento& d) {
    QPrinter impressora(QPrinter::HighResolution);
    prepararImpressora(impressora, d);
    QPrintDialog dialogo(&impressora);
    dialogo.setWindowTitle(d.titulo);
    quandoAbrir(&dialogo, aoAbrir);
    if (dialogo.exec() != QDialog::Accepted) return false;
    // The dialog may have changed the printer's settings, so the document's page is applied again
    // before drawing.
    prepararPagina(d, impressora);
    // A failed drawing throws, which keeps a false result for a cancelled dialog alone.
    if (!desenhar(d, impressora))
        throw Excecao(QStringLiteral("Não foi possível imprimir em ") +
                      (impressora.outputFileName().isEmpty() ? impressora.printerName() : impressora.outputFileName()) +
                      QLatin1Char('.'));
    return true;
}

bool SaidaEmPdf::gravar(const Documento& d, const QString& modo) {
    QDir().mkpath(pasta_);
    QString nome = d.titulo.isEmpty() ? QStringLiteral("relatorio") : d.titulo;
    // "Vendas 03/24" as the first report gives "1-Vendas_03_24.pdf": a slash in the title cannot
    // turn into a folder.
    for (QChar& c : nome)
        if (!c.isLetterOrNumber()) c = QLatin1Char('_');
    const QString arquivo = QDir(pasta_).filePath(QStringLiteral("%1-%2.pdf").arg(arquivos.size() + 1).arg(nome));
    const bool ok = salvarPdf(d, arquivo);
    // Recorded even when writing failed, so the three lists keep matching indexes and the next
    // file takes a new number.
    arquivos << arquivo;
    modos << modo;
    documentos << d;
    return ok;
}

Saida* definirSaida(Saida* saida) {
    Saida* anterior = saidaInstalada;
    saidaInstalada = saida;
    return anterior;
}

Saida& saidaRelatorio() {
    static SaidaNaTela tela;
    return saidaInstalada ? *saidaInstalada : tela;
}

} // namespace rel
