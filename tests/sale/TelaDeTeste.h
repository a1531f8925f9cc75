#pragma once
// The real sale screen (TPrincipal) standing as Principal on the data module
// DModulo, in a folder of its own (the current folder and the installation
// folder: the mirror files land there), with the shift settings of a
// normal-regime issuer in SP, the operator CAIXA (person 5) logged in and
// the message boxes scripted. It needs neither GoogleTest nor QtTest (the
// benchmarks use it too); tests/sale/CenarioTela.h adds the key helpers.
//
// Opened in two steps so that a test fixture can own it (abrir once the
// database is up, fechar before it goes) or a test can build it outright.

#include "core/DataModulo.h"
#include "core/Permissoes.h"
#include "core/TeclaEnter.h"
#include "customers/FrmNotaCidada.h"
#include "payment/ClassesPagamento.h"
#include "platform/fs/Pastas.h"
#include "platform/text/Windows1252.h"
#include "platform/ui/Mensagem.h"
#include "sale/screen/FrmPrincipal.h"
#include "tests/sale/TurnoDeTeste.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>

#include <functional>
#include <memory>

class TelaDeTeste {
public:
    using Ajuste = std::function<void(TPrincipal&)>;

    TelaDeTeste() = default;
    // DModulo must be open; `pasta` exists.
    explicit TelaDeTeste(const QString& pasta, const Ajuste& ajustar = {}) { abrir(pasta, ajustar); }
    ~TelaDeTeste() { fechar(); }
    TelaDeTeste(const TelaDeTeste&) = delete;
    TelaDeTeste& operator=(const TelaDeTeste&) = delete;

    // Builds and shows the screen; `ajustar` sets what the suite needs
    // beyond the common settings, before the window shows.
    void abrir(const QString& pasta, const Ajuste& ajustar = {}) {
        pasta_ = pasta;
        pastaAnterior_ = QDir::currentPath();
        QDir::setCurrent(pasta_);
        definirPastaInstalacao(pasta_);

        roteiro.roteiro().responder = [this](const ui::Mensagem& m) { return responder ? responder(m) : m.padrao; };
        roteiro.roteiro().responderTexto = [this](const QString& titulo, const QString&, QString& valor) {
            perguntas << titulo;
            if (respostas.isEmpty()) return false;
            valor = respostas.takeFirst();
            return true;
        };

        tela = std::make_unique<TPrincipal>();
        anterior_ = Principal;
        Principal = tela.get();
        TPrincipal& t = *tela;
        prepararTurnoDeTeste(t);
        t.destacarIcmsNotaDeCupom = QStringLiteral("S");
        t.nomeUsuarioLogado = QStringLiteral("CAIXA");
        t.cdOperadorCancelamento = 5;
        permitir({});
        if (ajustar) ajustar(t);

        t.show();
        QApplication::setActiveWindow(&t);
        QApplication::processEvents();
        ProcessaMsg();
    }

    // Takes the screen down and puts back the folders and Principal; safe
    // to call when nothing is open. The live payment goes with the screen's
    // sale (a store refused keeps it for the retry), so the next screen of
    // the same test program starts with none.
    void fechar() {
        if (!tela) return;
        tela->hide();
        liberarFrmNotaCidada();
        Principal = anterior_;
        tela.reset();
        pagamentoComposto.reset();
        NaoProcessaMsg();
        definirPastaInstalacao(QString());
        QDir::setCurrent(pastaAnterior_);
    }

    TPrincipal* operator->() { return tela.get(); }

    // The operator's permission table: CAIXA's own codes (22, and 613: a
    // discount within the company's limit) plus the ones given.
    void permitir(const QStringList& codigos) {
        std::vector<TLinhaPermissao> linhas{{QStringLiteral("22"), {}, {}, {}, QStringLiteral("X"), {}, {}},
                                            {QStringLiteral("613"), {}, {}, {}, QStringLiteral("X"), {}, {}}};
        for (const QString& c : codigos) linhas.push_back({c, {}, {}, {}, QStringLiteral("X"), {}, {}});
        tela->turno.permissoes.carregar(linhas);
    }

    // The recipient of an NFC-e without identification: the final consumer
    // (person 1).
    void consumidorFinal() {
        DadosDestinatario d;
        d.codigo = QStringLiteral("1");
        d.UF = QStringLiteral("SP");
        d.indFinal = 1;
        d.idDest = 1;
        d.indIEDest = QStringLiteral("9");
        d.tipoDestinatario = QStringLiteral("PFSEMIE");
        tela->dest = TDestinatario2G::NovoDestinatario(d);
    }

    static void ativar(QWidget* janela) {
        if (QApplication::activeWindow() != janela) {
            janela->activateWindow();
            QApplication::setActiveWindow(janela);
        }
    }

    void focarCodigo() {
        // A window manager gives the activation back when a dialog closes;
        // the offscreen platform does not.
        ativar(tela.get());
        tela->edtCodigoC->setFocus();
        QApplication::processEvents();
    }

    // A file of the folder, whole (empty when it does not exist).
    QByteArray bytes(const QString& nome) const {
        QFile f(QDir(pasta_).filePath(nome));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }
    bool existe(const QString& nome) const { return QFile::exists(QDir(pasta_).filePath(nome)); }

    // Lines ended by CR LF, in Windows-1252, as the mirror files are written.
    static QByteArray linhasWindows(const QStringList& linhas) {
        QByteArray r;
        for (const QString& l : linhas) r += toWindows1252(l) + "\r\n";
        return r;
    }

    static QString celula(const QTableWidget* grade, int linha, int coluna) {
        const QTableWidgetItem* item = grade->item(linha, coluna);
        return item ? item->text() : QString();
    }
    // A cell of the sale tab's grid.
    QString celula(int linha, int coluna) const { return celula(tela->sgProdutosC, linha, coluna); }
    // Columns 0 to 7 of a grid row joined by "|" (code, description, unit,
    // quantity, price, total, status).
    QString linhaDaGrade(int linha) const {
        QStringList c;
        for (int k = 0; k <= 7; ++k) c << celula(linha, k);
        return c.join(QLatin1Char('|'));
    }
    QStringList grade() const {
        QStringList r;
        for (int l = 1; l < tela->sgProdutosC->rowCount(); ++l) r << linhaDaGrade(l);
        return r;
    }

    QStringList textosMostrados() const {
        QStringList t;
        for (const auto& m : roteiro.mostradas()) t << m.texto;
        return t;
    }

    std::unique_ptr<TPrincipal> tela;
    ui::RoteiroAtivo roteiro;
    std::function<ui::Resposta(const ui::Mensagem&)> responder;
    QStringList respostas;  // answers to the text questions, in order
    QStringList perguntas;  // titles of the text questions asked

private:
    QString pasta_;
    QString pastaAnterior_;
    TPrincipal* anterior_ = nullptr;
};
