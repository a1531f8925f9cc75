#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// A modal dialog that no test answers would hold the whole run until
// ctest's limit. One that stays in front for three minutes fails the test
// in hand, naming it, and is closed so the run goes on.
class GuardaDeDialogos : public QObject {
public:
    GuardaDeDialogos() {
        relogio_.setInterval(1000);
        connect(&relogio_, &QTimer::timeout, this, [this] { olhar(); });
        relogio_.start();
    }

private:
    void olhar() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != emFrente_) {
            emFrente_ = modal;
            desde_.start();
            return;
        }
        if (!modal || desde_.elapsed() < LIMITE_MS) return;
        ADD_FAILURE() << "Diálogo sem resposta fechado após " << LIMITE_MS / 1000 << " s: "
                      << modal->metaObject()->className() << " \"" << modal->windowTitle().toStdString() << '"';
        desde_.start();
        if (auto* dialogo = qobject_cast<QDialog*>(modal))
            dialogo->reject();
        else
            modal->close();
    }

    static constexpr qint64 LIMITE_MS = 180000;
    QTimer relogio_;
    QPointer<QWidget> emFrente_;
    QElapsedTimer desde_;
};

// ctest runs the long programs in shards (GTEST_TOTAL_SHARDS and
// GTEST_SHARD_INDEX). gtest has chosen this shard's tests before the global
// set-up: from then on the variables go, so a test that starts this program
// again for one named test runs that test, not a shard of it.
class FimDasFatias : public ::testing::Environment {
public:
    void SetUp() override {
        qunsetenv("GTEST_TOTAL_SHARDS");
        qunsetenv("GTEST_SHARD_INDEX");
        qunsetenv("GTEST_SHARD_STATUS_FILE");
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    // The sale screen keeps its mirror files in the current folder: every
    // run works in a folder of its own, removed at the end.
    QTemporaryDir pastaDeTrabalho;
    if (pastaDeTrabalho.isValid()) QDir::setCurrent(pastaDeTrabalho.path());
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new FimDasFatias);
    GuardaDeDialogos guarda;
    return RUN_ALL_TESTS();
}
