#include "core/ConexaoBanco.h"
#include "core/DataModulo.h"
#include "core/InstalacaoDemo.h"
#include "platform/Excecao.h"
#include "platform/db/Esquema.h"
#include "platform/fs/Pastas.h"
#include "platform/ui/Mensagem.h"
#include "printing/PdvEscPosHookElginDLL.h"
#include "printing/vendor/InterfacesVendor.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QTextStream>

namespace {

// Where the program stands after connecting; the login takes this place
// once it is built.
QString situacao(TDModulo& dm) {
    db::Query q(dm.Conexao);
    q.setSQL(dm.Conexao.dialeto().sqlDataServidor());
    q.open();
    const QString data = q.campo(QStringLiteral("Data")).asString().trimmed();
    q.setSQL(QStringLiteral("select nmEmpresa from Configuracao {NOLOCK} where cdConfiguracao = 1"));
    q.open();
    const QString empresa = q.eof() ? QStringLiteral("(sem configuração)") : q.campo(QStringLiteral("nmEmpresa")).asString();
    return QStringLiteral("Conectado a %1\nEmpresa: %2\nData do servidor: %3\nPasta: %4")
        .arg(dm.Conexao.descricao(), empresa, data, pastaInstalacao());
}

} // namespace

int main(int argc, char** argv) {
    // Preparing the demo and checking the connection need no screen.
    for (int i = 1; i < argc; ++i)
        if ((qstrcmp(argv[i], "--criar-demo") == 0 || qstrcmp(argv[i], "--verificar") == 0) &&
            qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool semTela = QGuiApplication::platformName() == u"offscreen" || QGuiApplication::platformName() == u"minimal";
    ui::usarSaidaDeTexto(semTela);
    QCoreApplication::setApplicationName(QStringLiteral("KELV_100"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELV_VERSAO));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QStringList args = QCoreApplication::arguments();
    try {
        if (args.contains(QStringLiteral("--criar-demo"))) {
            const qsizetype i = args.indexOf(QStringLiteral("--pasta"));
            if (i > 0 && i + 1 < args.size()) QDir().mkpath(args[i + 1]);
        }
        definirPastaPelaLinhaDeComando(args);
        if (args.contains(QStringLiteral("--criar-demo"))) {
            criarInstalacaoDemo(pastaInstalacao());
            QTextStream(stdout) << "Instalação de demonstração pronta em " << pastaInstalacao() << "\n";
            return 0;
        }
        // Our stand-ins for the printer makers' libraries: registered here,
        // nothing is created until the configured model prints.
        instalarBibliotecasVendor();
        RegistrarHooksDeBibliotecas();

        TDModulo dm;
        DModulo = &dm;
        if (!conectarBancoDeDados(dm)) return 1;
        db::prepararEsquema(dm.Conexao, {QStringLiteral("Configuracao"), QStringLiteral("Sequencial"),
                                         QStringLiteral("LogEventos")});
        const QString texto = situacao(dm);
        QTextStream(stdout) << texto << "\n";
        if (args.contains(QStringLiteral("--verificar"))) return 0;

        QMainWindow janela;
        janela.setWindowTitle(QStringLiteral("Versão: ") + QCoreApplication::applicationVersion());
        auto* rotulo = new QLabel(texto, &janela);
        rotulo->setMargin(24);
        janela.setCentralWidget(rotulo);
        janela.show();
        return app.exec();
    } catch (const std::exception& e) {
        ui::mostrar({QStringLiteral("Exceção no ao inicializar a aplicação. Motivo: ") + mensagemDe(e),
                     QStringLiteral("Erro"), ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok});
        return 1;
    }
}
