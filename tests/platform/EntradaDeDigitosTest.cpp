// The digits-only input query on the real dialog, typed into by keys.

#include <gtest/gtest.h>

#include "platform/ui/EntradaDeDigitos.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_EntradaDeDigitosTest {

namespace {

struct Caso {
    const char* inicial;
    const char* teclas;
    const char* valor;
};

TEST(EntradaDeDigitos, CaixaSoAceitaDigitosAteOMaximo) {
    const Caso casos[] = {{"", "5102", "5102"}, {"", "5a1.02", "5102"}, {"", "510299", "5102"},
                          {"", "x-", ""},       {"12ab", "", "12"},      {"1a2b3c4d5", "", "1234"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.teclas);
        QString visto;
        QString titulo;
        QTimer::singleShot(0, [&] {
            auto* caixa = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(caixa, nullptr);
            titulo = caixa->windowTitle();
            QLineEdit* campo = caixa->findChild<QLineEdit*>();
            ASSERT_NE(campo, nullptr);
            campo->setFocus();
            QTest::keyClicks(campo, QString::fromLatin1(c.teclas));
            visto = campo->text();
            QTest::keyClick(campo, Qt::Key_Return);
        });
        QString valor = QString::fromLatin1(c.inicial);
        ASSERT_TRUE(ui::pedirDigitos(QStringLiteral("CFOP"), QStringLiteral("Digite o CFOP:"), valor, 4));
        EXPECT_EQ(titulo, QStringLiteral("CFOP"));
        // What the field showed is what comes back.
        EXPECT_EQ(visto, QString::fromLatin1(c.valor));
        EXPECT_EQ(valor, QString::fromLatin1(c.valor));
    }
}

TEST(EntradaDeDigitos, CancelarNaoMudaOValor) {
    QTimer::singleShot(0, [] {
        if (QWidget* caixa = QApplication::activeModalWidget()) QTest::keyClick(caixa, Qt::Key_Escape);
    });
    QString valor = QStringLiteral("77");
    EXPECT_FALSE(ui::pedirDigitos(QStringLiteral("CFOP"), QStringLiteral("Digite o CFOP:"), valor, 4));
    EXPECT_EQ(valor, QStringLiteral("77"));
}

} // namespace

} // namespace arquivo_EntradaDeDigitosTest
