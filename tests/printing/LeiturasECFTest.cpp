#include <gtest/gtest.h>

#include "platform/ui/GrupoOpcoes.h"
#include "devices/FrmLeiturasECF.h"
#include "platform/ui/CampoData.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_LeiturasECFTest {

// The range dialogs of the fiscal-printer readings: labels and fields per
// radio item, the zero-padded counters and the range each button hands on.

namespace {

// A name other than the first three gives a TFrmArqMDF, so a misspelt name does not fail here.
std::unique_ptr<TFrmLeituraMemoriaECF> criar(const QString& nome) {
    std::unique_ptr<TFrmLeituraMemoriaECF> f;
    if (nome == QLatin1String("MFLMFC")) f = std::make_unique<TMFLMFC>();
    else if (nome == QLatin1String("MFLMFS")) f = std::make_unique<TMFLMFS>();
    else if (nome == QLatin1String("EspelhoMDF")) f = std::make_unique<TFrmEspelhoMDF>();
    else f = std::make_unique<TFrmArqMDF>();
    // If closing also deleted the dialog, the unique_ptr would delete it a second time.
    f->setAttribute(Qt::WA_DeleteOnClose, false);   // owned here
    f->show();
    QApplication::setActiveWindow(f.get());
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(QTest::qWaitForWindowActive(f.get(), 2000));
    return f;
}

// Clicks a radio item as the operator does.
void escolher(TFrmLeituraMemoriaECF& f, int item) {
    // The item counts from 0. Space on the focused button goes through the same key handling as an
    // operator's keystroke, unlike setting the index from code.
    QRadioButton* b = f.RadioGroup1->botao(item);
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Space);
}

// Types into a counter and leaves it with Tab.
void digitar(TFrmLeituraMemoriaECF& f, QLineEdit* e, const QString& texto) {
    // Selecting the whole text makes the keys replace what was there. With an empty texto no key
    // is sent, so the field is only entered and left and keeps its content. The pending events are
    // run at the end so that the caller reads the text after the field has reacted to losing the
    // focus.
    e->setFocus();
    QApplication::processEvents();
    e->selectAll();
    QTest::keyClicks(e, texto);
    e->clearFocus();
    QApplication::processEvents();
}

// The handler installed in SetUp captures this fixture, so TearDown must put the former one back
// before the fixture is destroyed.
class LeiturasECF : public ::testing::Test {
protected:
    void SetUp() override {
        anterior = definirLeituraECF([this](const TPedidoLeituraECF& p) {
            pedidos << p.dialogo + QLatin1Char('|') + (p.impressao ? QStringLiteral("I") : QStringLiteral("A")) +
                           QLatin1Char('|') + p.inicio + QLatin1Char('|') + p.fim;
        });
    }
    void TearDown() override { definirLeituraECF(anterior); }
    QStringList pedidos;
    LeituraECF anterior;
};

// Each row gives what the dialog has from the start (title, number of items, print button or
// message label) and what changes when one item is chosen. Item 1 shows the counters in the four
// dialogs, while items 0 and 2 keep the dates.
TEST_F(LeiturasECF, RotulosECamposPorItem) {
    struct Caso {
        const char* dialogo;
        const char* titulo;
        int itens;
        bool impressao;
        bool mensagem;
        int item;
        const char* rotulos;   // Label1|Label5|Label2
        bool contadores;
    } casos[] = {
        {"MFLMFC", "MFLMFC", 3, true, false, 1, "Redução|Inicial|Final", true},
        {"MFLMFC", "MFLMFC", 3, true, false, 2, "Período|De|á", false},
        {"MFLMFS", "MFLMFS", 2, true, false, 1, "Redução|Inicial|Final", true},
        {"EspelhoMDF", "Espelho MDF", 2, false, true, 1, "Redução|Inicial|Final", true},
        {"ArqMDF", "Arquivo MFD", 2, false, true, 1, "Redução|Inicial|Final", true},
        {"ArqMDF", "Arquivo MFD", 2, false, true, 0, "Período|De|á", false},
    };
    for (const Caso& c : casos) {
        auto f = criar(QString::fromLatin1(c.dialogo));
        SCOPED_TRACE(c.dialogo);
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.titulo));
        EXPECT_EQ(f->RadioGroup1->quantidade(), c.itens);
        EXPECT_EQ(f->RadioGroup1->itemIndex(), -1);   // nothing chosen at first
        EXPECT_EQ(f->BtnArqMFD != nullptr, c.impressao);
        ASSERT_EQ(f->lblMensagem != nullptr, c.mensagem);
        if (f->lblMensagem) { EXPECT_TRUE(f->lblMensagem->text().isEmpty()); }
        // Before an item is chosen, the dialog already shows the dates and hides the counters, as
        // it does for item 0.
        EXPECT_TRUE(f->DtInicial->isVisible());
        EXPECT_FALSE(f->EdtCOOi->isVisible());
        EXPECT_EQ(f->DtInicial->date(), QDate::currentDate());
        escolher(*f, c.item);
        EXPECT_EQ(QStringList({f->Label1->text(), f->Label5->text(), f->Label2->text()}).join(QLatin1Char('|')),
                  QString::fromUtf8(c.rotulos));
        EXPECT_EQ(f->EdtCOOi->isVisible(), c.contadores);
        EXPECT_EQ(f->EdtCOOf->isVisible(), c.contadores);
        EXPECT_EQ(f->DtFinal->isVisible(), !c.contadores);
        // Item 2, found only in MFLMFC, disables the print button; item 0 must enable it again
        // below.
        if (f->BtnArqMFD) { EXPECT_EQ(f->BtnArqMFD->isEnabled(), c.item != 2); }
        // And back to "Período".
        escolher(*f, 0);
        EXPECT_EQ(f->Label2->text(), QStringLiteral("á"));
        EXPECT_TRUE(f->DtInicial->isVisible());
        if (f->BtnArqMFD) { EXPECT_TRUE(f->BtnArqMFD->isEnabled()); }
    }
}

// The width depends on the dialog: four digits for MFLMFC and MFLMFS, six for the other two.
// Longer input is not cut, so "1234567" stays as typed, and text that is no counter becomes all
// zeros. " 12 " loses its blanks and is padded to "000012".
TEST_F(LeiturasECF, ContadoresComZerosAEsquerda) {
    struct Caso {
        const char* dialogo;
        const char* digitado;
        const char* mostrado;
    } casos[] = {
        {"MFLMFC", "12", "0012"}, {"MFLMFC", "abc", "0000"}, {"MFLMFS", "", "0000"},
        {"EspelhoMDF", "12", "000012"}, {"ArqMDF", "1234567", "1234567"}, {"ArqMDF", "x1", "000000"},
        // A counter is digits, blanks around: a sign or a letter makes no
        // counter (before, "-5" was shown and handed on as a negative
        // counter, "+12" as 12).
        {"MFLMFC", "-5", "0000"}, {"EspelhoMDF", "-12", "000000"}, {"MFLMFS", "+12", "0000"},
        {"ArqMDF", "5a", "000000"}, {"ArqMDF", "1 2", "000000"}, {"EspelhoMDF", " 12 ", "000012"},
    };
    for (const Caso& c : casos) {
        auto f = criar(QString::fromLatin1(c.dialogo));
        // Item 1 makes the counters visible; a hidden field could not take the focus that digitar
        // gives it.
        escolher(*f, 1);
        digitar(*f, f->EdtCOOi, QString::fromLatin1(c.digitado));
        digitar(*f, f->EdtCOOf, QString::fromLatin1(c.digitado));
        EXPECT_EQ(f->EdtCOOi->text(), QString::fromLatin1(c.mostrado)) << c.dialogo << " " << c.digitado;
        EXPECT_EQ(f->EdtCOOf->text(), QString::fromLatin1(c.mostrado)) << c.dialogo << " " << c.digitado;
    }
}

// The clicks of two dialogs go into one list, compared as a whole at the end, so a click that
// should hand on nothing would show up as an extra line.
TEST_F(LeiturasECF, CadaBotaoEntregaSuaFaixaESairFechaELibera) {
    auto mflmfc = criar(QStringLiteral("MFLMFC"));
    mflmfc->DtInicial->setDate(QDate(2024, 3, 1));
    mflmfc->DtFinal->setDate(QDate(2024, 3, 31));
    QTest::mouseClick(mflmfc->BtnArqMFD, Qt::LeftButton);   // no item: nothing
    escolher(*mflmfc, 0);
    QTest::mouseClick(mflmfc->BtnArqMFD, Qt::LeftButton);
    QTest::mouseClick(mflmfc->BitBtn1, Qt::LeftButton);
    // Item 2 hands on the same dates as item 0 but without slashes: 01032024 instead of
    // 01/03/2024.
    escolher(*mflmfc, 2);
    QTest::mouseClick(mflmfc->BitBtn1, Qt::LeftButton);
    escolher(*mflmfc, 1);
    digitar(*mflmfc, mflmfc->EdtCOOi, QStringLiteral("3"));
    digitar(*mflmfc, mflmfc->EdtCOOf, QStringLiteral("9"));
    QTest::mouseClick(mflmfc->BtnArqMFD, Qt::LeftButton);

    auto arq = criar(QStringLiteral("ArqMDF"));
    arq->DtInicial->setDate(QDate(2024, 3, 1));
    arq->DtFinal->setDate(QDate(2024, 3, 2));
    QTest::mouseClick(arq->BitBtn1, Qt::LeftButton);   // no item: the counters
    escolher(*arq, 0);
    QTest::mouseClick(arq->BitBtn1, Qt::LeftButton);

    auto espelho = criar(QStringLiteral("EspelhoMDF"));
    QTest::mouseClick(espelho->BitBtn1, Qt::LeftButton);   // nothing at all

    // Six lines for nine clicks: the MFLMFC click without an item and the one on EspelhoMDF add
    // none, and BtnSair comes later. The ArqMDF click without an item does add one, with both ends
    // empty because its counters were not filled.
    EXPECT_EQ(pedidos, (QStringList{QStringLiteral("MFLMFC|I|01/03/2024|31/03/2024"),
                                    QStringLiteral("MFLMFC|A|01/03/2024|31/03/2024"),
                                    QStringLiteral("MFLMFC|A|01032024|31032024"), QStringLiteral("MFLMFC|I|0003|0009"),
                                    QStringLiteral("FrmArqMDF|A||"), QStringLiteral("FrmArqMDF|A|01032024|02032024")}));

    // A dialog shown as the menu shows it frees itself when it is closed.
    QPointer<TFrmLeituraMemoriaECF> livre = new TMFLMFS();
    // Built directly and not through criar, which turns off the deletion on close that is checked
    // here.
    livre->show();
    QTest::mouseClick(livre->BtnSair, Qt::LeftButton);
    QApplication::processEvents();
    // processEvents does not carry out deferred deletions, so they are sent explicitly; only then
    // does the QPointer turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(livre.isNull());
}

}  // namespace

} // namespace arquivo_LeiturasECFTest
