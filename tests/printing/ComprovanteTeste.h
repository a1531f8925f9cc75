#pragma once
// Shared pieces of the receipt tests: the shift settings of a shop, the
// vendor libraries recording every call (FormataTX, the cut and the Daruma
// status included), a folder holding Texto.txt and a print command, and a
// printer listening on a local TCP port.

#include "core/Configuracoes.h"
#include "platform/text/Windows1252.h"
#include "platform/ui/Mensagem.h"
#include "devices/ImpressaoComprovantes.h"
#include "devices/PdvPosPrinter.h"
#include "devices/vendor/BibliotecaVendor.h"
#include "devices/vendor/DarumaFramework.h"
#include "devices/vendor/InterfaceEpsonNF.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "tests/fixtures/EsperaDoPrograma.h"
#include "tests/printing/InterfaceVendorFalsa.h"
#include "tests/printing/PdvPosPrinterTeste.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <gtest/gtest.h>


class BematechComprovante : public BematechFalsa {
public:
    explicit BematechComprovante(RegistroVendor& r) : BematechFalsa(r), r_(r) {}
    int FormataTX(const QByteArray& t, int a, int b, int c, int d, int e) override {
        return r_.responder(QStringLiteral("FormataTX"),
                            {fromWindows1252(t), QString::number(a), QString::number(b), QString::number(c),
                             QString::number(d), QString::number(e)});
    }
    int AcionaGuilhotina(int modo) override {
        return r_.responder(QStringLiteral("AcionaGuilhotina"), {QString::number(modo)});
    }

private:
    RegistroVendor& r_;
};

class DarumaComprovante : public DarumaFalsa {
public:
    explicit DarumaComprovante(RegistroVendor& r) : DarumaFalsa(r), r_(r) {}
    int iImprimirTexto_DUAL_DarumaFramework(const QByteArray& t, int n) override {
        return r_.responder(QStringLiteral("iImprimirTexto_DUAL_DarumaFramework"),
                            {fromWindows1252(t), QString::number(n)});
    }
    int rStatusImpressora_DUAL_DarumaFramework() override {
        return r_.responder(QStringLiteral("rStatusImpressora_DUAL_DarumaFramework"));
    }

private:
    RegistroVendor& r_;
};

class EpsonComprovante : public EpsonFalsa {
public:
    explicit EpsonComprovante(RegistroVendor& r) : EpsonFalsa(r), r_(r) {}
    int ImprimeTextoTag(const QByteArray& t) override {
        return r_.responder(QStringLiteral("ImprimeTextoTag"), {fromWindows1252(t)});
    }

private:
    RegistroVendor& r_;
};

struct VendorComprovante {
    RegistroVendor registro;
    DarumaComprovante daruma{registro};
    EpsonComprovante epson{registro};
    BematechComprovante bematech{registro};
    QStringList& chamadas() { return registro.chamadas; }
    // The calls of one function only.
    QStringList de(const QString& funcao) const {
        QStringList r;
        for (const QString& c : registro.chamadas)
            if (c.startsWith(funcao + QLatin1Char('('))) r << c;
        return r;
    }
};

// A printer on a local TCP port: every byte sent to it until the sender
// hangs up. The printing runs before this is asked, so its connections are
// already waiting; the short wait for a further one only ends the list.
class ImpressoraTcp {
public:
    ImpressoraTcp() { servidor.listen(QHostAddress::LocalHost, 0); }
    QString porta() const { return QStringLiteral("TCP:127.0.0.1:%1").arg(servidor.serverPort()); }
    QByteArray recebido() {
        QByteArray r;
        while (servidor.waitForNewConnection(300)) {
            QTcpSocket* cliente = servidor.nextPendingConnection();
            while (cliente->state() == QAbstractSocket::ConnectedState || cliente->bytesAvailable() > 0) {
                r += cliente->readAll();
                if (!cliente->waitForReadyRead(ESPERA_DO_PROGRAMA_MS)) break;
            }
            r += cliente->readAll();
        }
        return r;
    }
    QTcpServer servidor;
};

// What our component sends for a tagged text on a fresh printer of the
// given command set, drawer pulse first when asked.
inline QByteArray bytesDoComponente(const QStringList& textos, TPdvPosPrinterModelo modelo = ppEscPosEpson,
                                    bool gaveta = false) {
    ImpressoraMemoria ref(modelo);
    ref.pp.Ativar();
    if (gaveta) ref.pp.AbrirGaveta();
    for (const QString& t : textos) {
        ref.pp.Buffer.setText(t);
        ref.pp.Imprimir(QString(), false, true, true, 1);
    }
    return ref.enviado();
}

// What our Epson or Daruma library sends to a printer for a text in its tags.
inline QByteArray bytesNaBiblioteca(vendor::TLinguagemTags linguagem, const QString& texto) {
    QByteArray r;
    if (linguagem == vendor::TLinguagemTags::Epson) {
        InterfaceEpsonNF::reiniciar();
        if (InterfaceEpsonNF::IniciaPorta("MEM:") == 1 && InterfaceEpsonNF::ImprimeTextoTag(toWindows1252(texto)) == 1)
            r = InterfaceEpsonNF::impressora()->Device().MemoriaEnviada();
        InterfaceEpsonNF::reiniciar();
    } else if (linguagem == vendor::TLinguagemTags::Daruma) {
        DarumaFramework::reiniciar();
        DarumaFramework::definirPorta(QStringLiteral("MEM:"));
        if (DarumaFramework::iImprimirTexto_DUAL_DarumaFramework(toWindows1252(texto), 0) == 1)
            r = DarumaFramework::impressora()->Device().MemoriaEnviada();
        DarumaFramework::reiniciar();
    }
    return r;
}

// The same for every text a receipt handed the recording libraries, one
// after another.
inline QByteArray bytesNasBibliotecas(const QStringList& chamadas) {
    const QString epson = QStringLiteral("ImprimeTextoTag(");
    const QString daruma = QStringLiteral("iImprimirTexto_DUAL_DarumaFramework(");
    QByteArray r;
    for (const QString& c : chamadas) {
        if (c.startsWith(epson))
            r += bytesNaBiblioteca(vendor::TLinguagemTags::Epson, c.mid(epson.size()).chopped(1));
        else if (c.startsWith(daruma) && c.endsWith(QLatin1String(", 0)")))
            r += bytesNaBiblioteca(vendor::TLinguagemTags::Daruma, c.mid(daruma.size()).chopped(4));
    }
    return r;
}

// Prints a receipt twice: with the texts given and with a plain filler of
// the same length in the place of each (a letter of its own). Success when
// the bytes of the first are those of the second with each filler's bytes
// replaced by its text's: every text printed as written, no tag word in it
// obeyed. A receipt may cut or upper-case a text: the longest head of the
// filler found (three letters at least) becomes the same head of the text
// as `comoImpresso` gives it.
inline ::testing::AssertionResult saemComoEscritos(
    const std::function<QByteArray(const QStringList&)>& impresso, const QStringList& textos,
    const std::function<QString(const QString&)>& comoImpresso = [](const QString& t) { return t; }) {
    static const char kLetras[] = "ZYWKQJ";
    QStringList lisos;
    for (qsizetype i = 0; i < textos.size(); ++i) lisos << QString(textos[i].size(), QLatin1Char(kLetras[i % 6]));
    QByteArray esperado = impresso(lisos);
    for (qsizetype i = 0; i < textos.size(); ++i) {
        qsizetype n = lisos[i].size();
        while (n >= 3 && !esperado.contains(toWindows1252(lisos[i].left(n)))) --n;
        if (n < 3)
            return ::testing::AssertionFailure() << "the filler of «" << textos[i].toStdString() << "» is not printed";
        esperado.replace(toWindows1252(lisos[i].left(n)), toWindows1252(comoImpresso(textos[i]).left(n)));
    }
    const QByteArray recebido = impresso(textos);
    if (recebido == esperado) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "printed\n" << X(recebido) << "\nwhere as written is\n" << X(esperado);
}

// A shop, its shift and the receipt printing on a temporary folder that
// holds Texto.txt and print.sh (the command run is recorded, not started).
class ComprovanteBase {
public:
    ComprovanteBase() {
        principal.razaoSocialEmitente = QStringLiteral("KELV COMERCIO DE ALIMENTOS LTDA");
        principal.nomeFantasiaEmitente = QStringLiteral("MERCADO KELV");
        principal.CNPJ_Emitente = QStringLiteral("12345678000195");
        principal.IE_Emitente = QStringLiteral("0321456");
        principal.IM_Emitente = QStringLiteral("998877");
        principal.enderecoEmitente = QStringLiteral("Rua da Aurora");
        principal.numeroLogradouroEmitente = QStringLiteral("120");
        principal.bairroEmitente = QStringLiteral("Boa Vista");
        principal.cidadeEmitente = QStringLiteral("Recife,");
        principal.vEstado = QStringLiteral("PE");
        principal.foneEmitente = QStringLiteral("8134561234");
        principal.vGaveta = QStringLiteral("N");
        principal.vCasasQtd = 3;
        principal.vCasasPreco = 2;
        turno.codigoOperador = QStringLiteral("7");
        turno.dataServidor = QStringLiteral("09/03/2024");
        impressora.Dormir = [](int) {};
        impressora.Agora = [] { return QDateTime(QDate(2024, 3, 9), QTime(14, 5, 6)); };
        impressora.setModelo(ppEscPosEpson);
        imp.agora = [] { return QDateTime(QDate(2024, 3, 9), QTime(14, 5, 6)); };
        imp.dormir = [this](int ms) { esperas << ms; };
        imp.nomePessoa = [](const QString& codigo) {
            return codigo == QLatin1String("7") ? QStringLiteral("JOANA") : QString();
        };
        imp.pastaTexto = pasta.path();
        imp.comandoImpressao = pasta.filePath(QStringLiteral("print.sh"));
        imp.comandoSenha = pasta.filePath(QStringLiteral("printsenha.sh"));
        imp.iniciarComando = [this](const QString& programa, const QStringList& argumentos, const QString& dir) {
            comandos << QFileInfo(programa).fileName() + QLatin1Char(' ') + argumentos.join(QLatin1Char(' ')) +
                            QStringLiteral(" @") + dir;
            textosNoComando << lerTexto();
            return true;
        };
        escrever(QStringLiteral("Texto.txt"), "antigo");
        escrever(QStringLiteral("print.sh"), "#!/bin/sh\n");
    }

    void escrever(const QString& nome, const QByteArray& dados) {
        QFile f(pasta.filePath(nome));
        f.open(QIODevice::WriteOnly);
        f.write(dados);
        f.close();
    }
    QByteArray lerTexto() const {
        QFile f(pasta.filePath(QStringLiteral("Texto.txt")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The command line recorded for print.sh.
    QString comandoEsperado(const QString& nome = QStringLiteral("print.sh")) const {
        return nome + QLatin1Char(' ') + pasta.filePath(QStringLiteral("Texto.txt")) + QStringLiteral(" @") +
               pasta.path();
    }
    // Points the component models at a listening printer.
    void naImpressoraTcp(ImpressoraTcp& tcp) { turno.portaDaImpressora = tcp.porta(); }

    QTemporaryDir pasta;
    TConfiguracoesPrincipal principal;
    TTurno turno;
    TPdvPosPrinter impressora;
    TImpressaoComprovantes imp{principal, turno, impressora};
    QList<int> esperas;
    QStringList comandos;
    QList<QByteArray> textosNoComando;
};

// Windows-1252 bytes of a text, for Texto.txt comparisons.
inline QByteArray ansi(const QString& texto) { return toWindows1252(texto); }

// The headers of the shop above, per model.
inline QString cabecalhoDarumaTeste() {
    return QStringLiteral(
               "<b><ce>KELV COMERCIO DE ALIMENTOS LTDA</ce></b><l></l><ce>CNPJ-12.345.678/0001-95</ce><l></l>"
               "<ce>I.E-0321456     Insc. Municipal: 998877</ce><l></l><ce>Rua da Aurora, 120, Boa Vista</ce><l></l>"
               "<ce>Recife,-PE Fone: 8134561234</ce><l></l>") +
           QString(48, QLatin1Char('-'));
}
inline QString cabecalhoElginTeste() {
    return QStringLiteral(
        "<N><ce>KELV COMERCIO DE ALIMENTOS LTDA</ce></N>\n<ce>CNPJ-12.345.678/0001-95</ce>\n"
        "<ce>I.E-0321456     Insc. Municipal: 998877</ce>\n<ce>Rua da Aurora, 120, Boa Vista</ce>\n"
        "<ce>Recife,-PE Fone: 8134561234</ce>\n</linha_simples>\n");
}

// The A4 pieces recording what they are given.
class ComprovantesA4Falsos : public IComprovantesA4 {
public:
    ComprovantesA4Falsos() { anterior_ = definirComprovantesA4(this); }
    ~ComprovantesA4Falsos() override { definirComprovantesA4(anterior_); }
    void visualizarComprovanteTEF(const QString& texto) override { previas << texto; }
    void imprimirReciboA4(const TDadosReciboA4& dados) override { recibos << dados; }
    void imprimirRelatorioPedido(const TDadosRelatorioPedido& dados) override { relatorios << dados.numeroDaNota; }
    QStringList previas;
    QList<TDadosReciboA4> recibos;
    QStringList relatorios;

private:
    IComprovantesA4* anterior_ = nullptr;
};

// Answers the questions by the start of their text; others get their default.
inline void responderPerguntas(ui::RoteiroAtivo& roteiro, QList<std::pair<QString, ui::Resposta>> respostas) {
    roteiro.roteiro().responder = [respostas](const ui::Mensagem& m) {
        for (const auto& [inicio, resposta] : respostas)
            if (m.texto.startsWith(inicio)) return resposta;
        return m.padrao;
    };
}
