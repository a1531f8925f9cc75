#include "core/Atualizacao.h"
#include "core/DataModulo.h"
#include "startup/FrmPedeSenha.h"
#include "core/InstalacaoDemo.h"
#include "fiscal/EnvioCCe.h"
#include "startup/Splash.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/ui/Mensagem.h"
#include "platform/ui/RetomadaDeFoco.h"
#include "platform/ui/TeclasAdiantadas.h"
#include "platform/ui/Traducao.h"
#include "printing/ComprovantesA4.h"
#include "devices/PdvEscPosHookElginDLL.h"
#include "devices/vendor/InterfacesVendor.h"
#include "sale/screen/FrmPrincipal.h"
#include "platform/db/LinhaConfiguracao.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QScreen>
#include <QTextStream>

namespace {

// What --verificar prints once the start-up has run.
QString situacao(TDModulo& dm) {
    db::Query q(dm.Conexao);
    q.setSQL(db::sqlConfiguracao(QStringLiteral("nmEmpresa")));
    q.open();
    const QString empresa = q.eof() ? QStringLiteral("(sem configuração)") : q.campo(QStringLiteral("nmEmpresa")).asString();
    return QStringLiteral("Conectado a %1\nEmpresa: %2\nData do servidor: %3\nPasta: %4\n%5")
        .arg(dm.Conexao.descricao(), empresa, Principal->turno.dataServidor, pastaInstalacao(),
             Principal->windowTitle());
}

} // namespace

// Options of our own besides the program's normal start:
//   --pasta <dir>   the installation folder (ConfSQL.ini, Quorvel.ini ...)
//   --criar-demo    prepares a demo installation there and ends; its data go
//                   into the database of --banco <connection string>, else
//                   the one ConfSQL.ini names, else a SQLite file demo.db;
//                   --caixa <n> makes it till n
//   --verificar     runs the start-up up to the login form, prints where the
//                   program stands and ends (exit code 1 when it could not
//                   start); needs no screen
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if ((qstrcmp(argv[i], "--criar-demo") == 0 || qstrcmp(argv[i], "--verificar") == 0) &&
            qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt's own buttons and dialogs in Brazilian Portuguese.
    if (!ui::instalarTraducoesQt(app))
        QTextStream(stderr) << "Traduções do Qt (qtbase_pt_BR.qm) não encontradas: textos do Qt em inglês.\n";
    const bool semTela = QGuiApplication::platformName() == u"offscreen" || QGuiApplication::platformName() == u"minimal";
    ui::usarSaidaDeTexto(semTela);
    // A till without a window manager: each dialog takes the keyboard.
    ui::ligarFocoSemGerenciador();
    // Keys typed while a window opens wait for it and reach it in order.
    ui::ligarTeclasAdiantadas();
    QCoreApplication::setApplicationName(QStringLiteral("KELV_100"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KELV_VERSAO));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QStringList args = QCoreApplication::arguments();
    const bool verificar = args.contains(QStringLiteral("--verificar"));
    // A demo folder this run creates goes again when the demo cannot be made.
    QString pastaCriada;
    try {
        if (args.contains(QStringLiteral("--criar-demo"))) {
            const qsizetype i = args.indexOf(QStringLiteral("--pasta"));
            if (i > 0 && i + 1 < args.size() && !QFileInfo::exists(args[i + 1])) {
                QDir().mkpath(args[i + 1]);
                pastaCriada = args[i + 1];
            }
        }
        definirPastaPelaLinhaDeComando(args);
        if (args.contains(QStringLiteral("--criar-demo"))) {
            const qsizetype b = args.indexOf(QStringLiteral("--banco"));
            int caixa = 0;
            if (const qsizetype n = args.indexOf(QStringLiteral("--caixa")); n > 0) {
                bool ok = false;
                caixa = n + 1 < args.size() ? args[n + 1].toInt(&ok) : 0;
                if (!ok || caixa < 1 || caixa > 999) {
                    QTextStream(stderr) << "--caixa pede o número do caixa (1 a 999).\n";
                    return 1;
                }
            }
            try {
                criarInstalacaoDemo(pastaInstalacao(), b > 0 && b + 1 < args.size() ? args[b + 1] : QString(), caixa);
            } catch (const std::exception& e) {
                if (!pastaCriada.isEmpty()) QDir().rmdir(pastaCriada);
                QTextStream(stderr) << "A instalação de demonstração não foi criada; nada foi gravado. Motivo: "
                                    << mensagemDe(e) << "\n";
                return 1;
            }
            QTextStream(stdout) << "Instalação de demonstração pronta em " << pastaInstalacao() << "\n";
            return 0;
        }
        // Our stand-ins for the printer makers' libraries: registered here,
        // nothing is created until the configured model prints.
        instalarBibliotecasVendor();
        RegistrarHooksDeBibliotecas();
        // The correction letters go to the event service of NFCe.ini.
        instalarEnvioCCe(pastaInstalacao());

        // The executable the self-update replaces, also when the start is
        // refused on a newer schema (before the login).
        definirExecutavelDoPrograma(QCoreApplication::applicationFilePath());

        TPrograma programa;
        TPrograma::CriarLogin criarLogin;
        if (!verificar)
            criarLogin = []() -> QDialog* {
                FrmPedeSenha = new TFrmPedeSenha();
                return FrmPedeSenha;
            };
        // Without the database start-up ends before the login form.
        if (!programa.arrancar(criarLogin)) return verificar ? 1 : 0;

        if (verificar) {
            QTextStream(stdout) << situacao(*programa.modulo()) << "\n";
            return 0;
        }

        // Maximised; without a window manager, which maximises nothing, the
        // window itself takes the whole screen.
        if (const QScreen* tela = programa.principal()->screen())
            programa.principal()->setGeometry(tela->availableGeometry());

        // The self-update, when Quorvel.ini turns it on: the first check a
        // minute from now.
        ligarAtualizacaoConfigurada(*programa.modulo(), pastaInstalacao(), executavelDoPrograma());

        // The A4 reports and previews of the sale screen and the cash operations.
        TComprovantesA4 comprovantesA4(*programa.principal(), &programa.principal()->perfil);
        definirComprovantesA4(&comprovantesA4);

        programa.principal()->show();
        // The login form frees itself when it closes; Esc ends the program.
        if (programa.login()->exec() != QDialog::Accepted) return 0;
        return app.exec();
    } catch (const std::exception& e) {
        ui::mostrar({QStringLiteral("Exceção no ao inicializar a aplicação. Motivo: ") + mensagemDe(e),
                     QStringLiteral("Erro"), ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok});
        return 1;
    }
}
