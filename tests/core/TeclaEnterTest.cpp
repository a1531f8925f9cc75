#include <gtest/gtest.h>

#include "core/TeclaEnter.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_TeclaEnterTest {

namespace {

// A window that counts the Enter keys its edits leave to it.
class Janela : public QWidget {
public:
    int entersRecebidos = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) ++entersRecebidos;
        QWidget::keyPressEvent(e);
    }
};

// Four edits in tab order; the first has the focus.
class TeclaEnter : public ::testing::Test {
protected:
    void SetUp() override {
        // Tabs still queued by keys of earlier tests go first.
        QCoreApplication::processEvents();
        auto* camada = new QVBoxLayout(&janela);
        for (QLineEdit*& e : edits) {
            e = new QLineEdit(&janela);
            camada->addWidget(e);
        }
        janela.show();
        QApplication::setActiveWindow(&janela);
        edits[0]->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), edits[0]);
        ProcessaMsg();
    }
    void TearDown() override {
        NaoProcessaMsg();
        QCoreApplication::processEvents();
    }
    // Presses Enter where the focus is and lets the queued events run.
    void enter(Qt::Key tecla = Qt::Key_Return, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), tecla, mod);
        QCoreApplication::processEvents();
    }

    Janela janela;
    QLineEdit* edits[4] = {};
};

} // namespace

TEST_F(TeclaEnter, EditTrataOEnterAntesEOFocoVaiAoProximo) {
    QWidget* focoNoEnter = nullptr;
    int enters = 0;
    QObject::connect(edits[0], &QLineEdit::returnPressed, [&] {
        ++enters;
        focoNoEnter = QApplication::focusWidget();
    });
    QTest::keyClick(edits[0], Qt::Key_Return);
    // The edit handled the Enter with the focus still on it; the Tab waits.
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(focoNoEnter, edits[0]);
    EXPECT_EQ(QApplication::focusWidget(), edits[0]);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), edits[1]);
    EXPECT_TRUE(processaMsgAtivo());
}

TEST_F(TeclaEnter, EnterDoTecladoNumericoTambem) {
    enter(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), edits[1]);
    enter(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), edits[2]);
}

TEST_F(TeclaEnter, EnterQueSobeAosPaisDaUmSoTab) {
    // The edit leaves the Enter to its window, which sees it as well.
    ProcessaMsg();  // a second call installs nothing twice
    enter();
    EXPECT_EQ(janela.entersRecebidos, 1);
    EXPECT_EQ(QApplication::focusWidget(), edits[1]);
}

// A control that keeps its Enter (the sale's code field) handles it and
// keeps the focus, its parents seeing the same key queue no Tab either;
// the other controls still pass the focus on.
TEST_F(TeclaEnter, ControleQueGuardaOEnterFicaComOFoco) {
    enterSemTab(edits[1]);
    int enters = 0;
    QObject::connect(edits[1], &QLineEdit::returnPressed, [&] { ++enters; });
    enter();
    ASSERT_EQ(QApplication::focusWidget(), edits[1]);
    enter();
    enter();
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(QApplication::focusWidget(), edits[1]);
    EXPECT_EQ(janela.entersRecebidos, 3) << "o Enter ainda sobe à janela";
    edits[2]->setFocus();
    enter();
    EXPECT_EQ(QApplication::focusWidget(), edits[3]);
}

TEST_F(TeclaEnter, TabVaiParaQuemTemOFocoDepoisDoEnter) {
    QObject::connect(edits[0], &QLineEdit::returnPressed, [&] { edits[2]->setFocus(); });
    enter();
    EXPECT_EQ(QApplication::focusWidget(), edits[3]);
}

TEST_F(TeclaEnter, DesligadoOEnterChegaSemTab) {
    NaoProcessaMsg();
    EXPECT_FALSE(processaMsgAtivo());
    int enters = 0;
    QObject::connect(edits[0], &QLineEdit::returnPressed, [&] { ++enters; });
    enter();
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(QApplication::focusWidget(), edits[0]);

    ProcessaMsg();
    enter();
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(QApplication::focusWidget(), edits[1]);
}

TEST_F(TeclaEnter, DesligadoDuranteOEnterNaoTabula) {
    // As a handler does before showing a message box.
    QObject::connect(edits[0], &QLineEdit::returnPressed, [] { NaoProcessaMsg(); });
    enter();
    EXPECT_EQ(QApplication::focusWidget(), edits[0]);
}

TEST_F(TeclaEnter, DialogoAindaApertaOBotaoPadrao) {
    QDialog dialogo;
    auto* camada = new QVBoxLayout(&dialogo);
    auto* campo = new QLineEdit(&dialogo);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialogo);
    ok->setDefault(true);
    camada->addWidget(campo);
    camada->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &dialogo, &QDialog::accept);
    dialogo.show();
    QApplication::setActiveWindow(&dialogo);
    campo->setFocus();
    enter();
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_FALSE(dialogo.isVisible());
}

} // namespace arquivo_TeclaEnterTest
