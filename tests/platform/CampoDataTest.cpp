// The typed date field's own additions, on a window driven by keys: the
// month-only format, the calendar opened from the keyboard, dateChanged only
// for another date, and several fields checked at once (the first that is no
// date tells the operator, takes the focus and stops the action).

#include <gtest/gtest.h>

#include "platform/ui/CampoData.h"
#include "platform/ui/Mensagem.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QTest>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CampoDataTest {

namespace {

struct Janela {
    QWidget w;
    TCampoData* inicial = new TCampoData(QDate(2025, 11, 10), &w);
    TCampoData* final = new TCampoData(QDate(2025, 11, 10), &w);
    Janela() {
        auto* l = new QHBoxLayout(&w);
        l->addWidget(inicial);
        l->addWidget(final);
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Reached with Tab from the other field, as the operator does.
    void digitar(TCampoData* campo, const char* digitos) {
        (campo == inicial ? final : inicial)->setFocus(Qt::TabFocusReason);
        campo->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(campo, QString::fromLatin1(digitos));
    }
};

TEST(CampoData, FormatoSoDeMesEAno) {
    Janela j;
    j.inicial->setDisplayFormat(QStringLiteral("MM/yyyy"));
    EXPECT_EQ(j.inicial->text(), QStringLiteral("11/2025"));
    EXPECT_EQ(j.inicial->date(), QDate(2025, 11, 1));
    j.digitar(j.inicial, "022024");
    EXPECT_EQ(j.inicial->date(), QDate(2024, 2, 1));
    j.digitar(j.inicial, "132024");
    EXPECT_FALSE(j.inicial->date().isValid());
    j.digitar(j.inicial, "122024");
    j.inicial->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(j.inicial->text(), QStringLiteral("01/12/2024"));
}

TEST(CampoData, DateChangedSoParaOutraData) {
    Janela j;
    QList<QDate> avisadas;
    QObject::connect(j.inicial, &TCampoData::dateChanged, [&](const QDate& d) { avisadas << d; });
    j.inicial->setDate(QDate(2025, 11, 10));   // the same
    j.inicial->setDate(QDate(2024, 12, 31));
    j.digitar(j.inicial, "31022025");    // no date: nothing told
    j.digitar(j.inicial, "29022024");
    j.inicial->setDate(QDate(2024, 2, 29));    // the same again
    EXPECT_EQ(avisadas, (QList<QDate>{QDate(2024, 12, 31), QDate(2024, 2, 29)}));
}

TEST(CampoData, CalendarioAbertoPeloTeclado) {
    Janela j;
    QList<QDate> avisadas;
    QObject::connect(j.final, &TCampoData::dateChanged, [&](const QDate& d) { avisadas << d; });
    // Without the calendar, F4 opens nothing.
    j.final->setFocus(Qt::TabFocusReason);
    QTest::keyClick(j.final, Qt::Key_F4);
    EXPECT_EQ(j.final->findChild<QCalendarWidget*>(), nullptr);

    j.final->setCalendarPopup(true);
    for (const auto& [tecla, modificador] : {std::pair{Qt::Key_F4, Qt::NoModifier},
                                             std::pair{Qt::Key_Down, Qt::AltModifier}}) {
        j.final->setFocus(Qt::TabFocusReason);
        QTest::keyClick(j.final, tecla, modificador);
        QCalendarWidget* c = j.final->findChild<QCalendarWidget*>();
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->isVisible());
        EXPECT_EQ(c->selectedDate(), j.final->date());   // opens on the field's date
        c->setSelectedDate(QDate(2024, 12, 31));
        Q_EMIT c->activated(c->selectedDate());          // Enter on the day
        EXPECT_TRUE(QTest::qWaitFor([&] { return !j.final->findChild<QCalendarWidget*>(); }));
        EXPECT_EQ(j.final->text(), QStringLiteral("31/12/2024"));
        j.final->setDate(QDate(2025, 11, 10));
    }
    EXPECT_EQ(avisadas, (QList<QDate>{QDate(2024, 12, 31), QDate(2025, 11, 10), QDate(2024, 12, 31),
                                      QDate(2025, 11, 10)}));
}

TEST(CampoData, ConferidasParaNaPrimeiraQueNaoEData) {
    const struct {
        const char* inicial;
        const char* final;
        const char* mensagem;   // empty: both dates
        bool focoNaFinal;
    } casos[] = {
        {"31122024", "29022024", "", false},
        {"29022025", "31022025", "A data inicial '29/02/2025' não é uma data válida.", false},
        {"01012025", "31042025", "A data final '31/04/2025' não é uma data válida.", true},
        {"01012025", "", "A data final '  /  /    ' não é uma data válida.", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.inicial) + " " + c.final);
        Janela j;
        ui::RoteiroAtivo roteiro;
        j.digitar(j.inicial, c.inicial);
        if (*c.final) j.digitar(j.final, c.final);
        else j.final->setDate(QDate());
        j.inicial->setFocus(Qt::TabFocusReason);
        const bool ok = TCampoData::conferidas({{j.inicial, QStringLiteral("inicial")},
                                                {j.final, QStringLiteral("final")}});
        EXPECT_EQ(ok, !*c.mensagem);
        if (!*c.mensagem) {
            EXPECT_TRUE(roteiro.mostradas().empty());
            continue;
        }
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(roteiro.mostradas()[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(QApplication::focusWidget(), c.focoNaFinal ? j.final : j.inicial);
    }
}

}  // namespace

} // namespace arquivo_CampoDataTest
