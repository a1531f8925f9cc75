// The gate that keeps every input off a form while its write is in doubt
// (platform/ui/PortaoDeEntrada.h), on a small form of plain widgets: what it
// refuses and tells, what it lets through (F2, the doors, message boxes,
// windows outside the form), and that nothing is refused once it opens.

#include <gtest/gtest.h>

#include "platform/ui/PortaoDeEntrada.h"
#include "tests/fixtures/EntradasDoOperador.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_PortaoDeEntradaTest {

namespace {

// A form with a field, its confirm (F2), a way out (F4), a menu key (F3),
// and a window it opened (a field of its own).
struct Formulario {
    QDialog raiz;
    QLineEdit* campo = new QLineEdit(&raiz);
    QPushButton* confirmar = new QPushButton(QStringLiteral("Confirmar"), &raiz);
    QAction* f2 = new QAction(&raiz);
    QAction* f3 = new QAction(&raiz);
    QAction* f4 = new QAction(&raiz);
    QDialog* aberta = new QDialog(&raiz);
    QLineEdit* campoDaAberta = new QLineEdit(aberta);
    QStringList rodou;
    int recusas = 0;
    bool emDuvida = true;
    ui::TPortaoDeEntrada* portao = nullptr;

    Formulario() {
        auto* l = new QVBoxLayout(&raiz);
        l->addWidget(campo);
        l->addWidget(confirmar);
        const auto acao = [this](QAction* a, Qt::Key k, const char* nome) {
            a->setShortcut(QKeySequence(k));
            a->setShortcutContext(Qt::WindowShortcut);
            raiz.addAction(a);
            QObject::connect(a, &QAction::triggered, &raiz, [this, nome] { rodou << QString::fromLatin1(nome); });
        };
        acao(f2, Qt::Key_F2, "F2");
        acao(f3, Qt::Key_F3, "F3");
        acao(f4, Qt::Key_F4, "F4");
        QObject::connect(confirmar, &QPushButton::clicked, &raiz, [this] { rodou << QStringLiteral("confirmar"); });
        portao = new ui::TPortaoDeEntrada(&raiz, [this] { return emDuvida; }, [this] { ++recusas; });
        portao->liberar(confirmar);
        portao->liberar(f4);
        raiz.show();
        QApplication::setActiveWindow(&raiz);
        campo->setFocus();
    }
};

} // namespace

// Shut, every kind of input on the form's field and on the window it opened
// is refused and told (the field keeps its text); open, the same input goes
// through.
TEST(PortaoDeEntrada, CadaEntradaRecusadaEnquantoFechadoEAceitaDepois) {
    Formulario f;
    f.aberta->show();
    for (QLineEdit* campo : {f.campo, f.campoDaAberta}) {
        for (const Entrada e : TODAS_AS_ENTRADAS) {
            SCOPED_TRACE(campo == f.campo ? "campo do formulário" : "campo da janela que ele abriu");
            SCOPED_TRACE(nomeDaEntrada(e));
            f.recusas = 0;
            entrar(e, campo, {Qt::Key_7, QKeyCombination(Qt::Key_F3)});
            if (entradaDita(e)) {
                EXPECT_GE(f.recusas, 1);
            }
            EXPECT_TRUE(campo->text().isEmpty()) << campo->text().toStdString();
            EXPECT_TRUE(f.rodou.isEmpty()) << f.rodou.join(QLatin1Char(',')).toStdString();
        }
    }
    // Open: the key types, the drop drops, the shortcut runs.
    f.emDuvida = false;
    f.recusas = 0;
    QApplication::setActiveWindow(&f.raiz);
    entrar(Entrada::Tecla, f.campo, {Qt::Key_7});
    entrar(Entrada::Soltar, f.campo);
    entrar(Entrada::Atalho, f.campo, {Qt::Key_9, QKeyCombination(Qt::Key_F3)});
    EXPECT_EQ(f.recusas, 0);
    EXPECT_EQ(f.campo->text(), QStringLiteral("777"));
    EXPECT_EQ(f.rodou, QStringList{QStringLiteral("F3")});
}

// Shut, F2 (its shortcut), the doors (a click on the confirm, F4's action),
// message boxes over the form and windows outside it take their input.
TEST(PortaoDeEntrada, F2PortasMensagensEJanelasDeForaPassam) {
    Formulario f;
    QApplication::setActiveWindow(&f.raiz);
    QTest::keyClick(f.campo, Qt::Key_F2);
    QTest::mouseClick(f.confirmar, Qt::LeftButton);
    QTest::keyClick(f.campo, Qt::Key_F4);
    EXPECT_EQ(f.rodou, (QStringList{QStringLiteral("F2"), QStringLiteral("confirmar"), QStringLiteral("F4")}));
    EXPECT_EQ(f.recusas, 0);

    QMessageBox caixa(QMessageBox::Warning, QStringLiteral("Aviso"), QStringLiteral("texto"), QMessageBox::Ok, &f.raiz);
    caixa.show();
    int clicado = 0;
    QObject::connect(caixa.button(QMessageBox::Ok), &QPushButton::clicked, [&] { ++clicado; });
    QTest::mouseClick(caixa.button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_EQ(clicado, 1);

    QLineEdit fora;
    fora.show();
    QTest::keyClick(&fora, Qt::Key_5);
    EXPECT_EQ(fora.text(), QStringLiteral("5"));
    EXPECT_EQ(f.recusas, 0);
}

} // namespace arquivo_PortaoDeEntradaTest
