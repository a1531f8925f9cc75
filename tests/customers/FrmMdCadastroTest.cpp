/*
 * Drives a tabbed record dialog with simulated mouse and key events and checks its status, button
 * states, focus and closing. A small derived screen supplies three rows and counts calls to its
 * own next-row handler, which shows whether an action reaches the override or stays in the base.
 * The first two tests show the dialog without blocking, while the last runs it modally and queues
 * its input beforehand.
 */
#include <gtest/gtest.h>

#include "customers/FrmMdCadastro.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmMdCadastroTest {

namespace {

// A screen derived from the base, counting its own next-row handler.
class CadastroDeTeste : public TFrmMdCadastro {
public:
    CadastroDeTeste() {
        // Three rows give indexes 0 to 2, the range the navigation checks rely on.
        for (int i = 0; i < 3; ++i) ADOQryConsulta->appendRow(new QStandardItem(QString::number(i)));
    }
    // Runs the base step first, then counts, so the counter rises only when a call is dispatched
    // to this override.
    void BtnMdProximoClick() override {
        TFrmMdCadastro::BtnMdProximoClick();
        ++proximosDerivados;
    }
    int proximosDerivados = 0;
};

} // namespace

TEST(FrmMdCadastro, TrocaParaDadosSemEstadoENavegacao) {
    CadastroDeTeste f;
    f.show();
    // hasFocus() is true only inside the active window, so the focus checks further down depend on
    // this call.
    QApplication::setActiveWindow(&f);
    EXPECT_TRUE(f.Status().vazio());
    f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroDados);
    EXPECT_TRUE(f.BtnMdNovo->isEnabled());
    EXPECT_TRUE(f.BtnMdAlterar->isEnabled());
    EXPECT_TRUE(f.BtnMdProximo->isEnabled());
    EXPECT_FALSE(f.BtnMdSalvar->isEnabled());
    EXPECT_FALSE(f.BtnMdCancelar->isEnabled());
    EXPECT_FALSE(f.BtnMdImprimir->isEnabled());
    EXPECT_TRUE(f.Status().vazio());

    // Save and delete of the base change nothing but "Imprimir".
    QTest::mouseClick(f.BtnMdNovo, Qt::LeftButton);
    ASSERT_TRUE(f.Status() == TipoStatus{Tstatus::Novo});
    QTest::mouseClick(f.BtnMdSalvar, Qt::LeftButton);
    // Saving leaves the status at Novo, which is why Cancel is still enabled and can be clicked
    // next.
    EXPECT_TRUE(f.Status() == TipoStatus{Tstatus::Novo});
    EXPECT_TRUE(f.BtnMdSalvar->isEnabled());
    EXPECT_TRUE(f.BtnMdCancelar->isEnabled());
    EXPECT_FALSE(f.BtnMdProximo->isEnabled());
    QTest::mouseClick(f.BtnMdCancelar, Qt::LeftButton);
    EXPECT_TRUE(f.Status() == TipoStatus{Tstatus::Padrao});
    EXPECT_TRUE(f.BtnMdProximo->isEnabled());

    // Back to the list: [Padrao], record buttons off, filter edit focused.
    f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroConsulta);
    EXPECT_TRUE(f.Status() == TipoStatus{Tstatus::Padrao});
    EXPECT_FALSE(f.BtnMdNovo->isEnabled());
    EXPECT_TRUE(f.EdtConsulta->hasFocus());

    // The arrows of the filter edit run the base's handlers, not the override.
    QTest::keyClick(f.EdtConsulta, Qt::Key_Down);
    QTest::keyClick(f.EdtConsulta, Qt::Key_Down);
    QTest::keyClick(f.EdtConsulta, Qt::Key_Down);
    // Three Down presses end on the last row, index 2, and one Up then gives 1.
    EXPECT_EQ(f.linhaAtual(), 2);
    EXPECT_EQ(f.proximosDerivados, 0);
    QTest::keyClick(f.EdtConsulta, Qt::Key_Up);
    EXPECT_EQ(f.linhaAtual(), 1);
    EXPECT_TRUE(f.EdtConsulta->hasFocus());
    // The button does reach the override, so the counter goes from 0 to 1, unlike with the arrow
    // keys.
    QTest::mouseClick(f.BtnMdProximo, Qt::LeftButton);
    EXPECT_EQ(f.proximosDerivados, 1);
}

TEST(FrmMdCadastro, FocoNoFiltroSoQuandoPodeRecebe) {
    CadastroDeTeste f;
    f.show();
    QApplication::setActiveWindow(&f);
    // Focus starts on the combo box, so the edit can gain it only through the handler under test.
    f.CmbConsulta->setFocus();
    f.EdtConsulta->setEnabled(false);
    f.CmbConsultaClick();
    EXPECT_FALSE(f.EdtConsulta->hasFocus()) << "visible but disabled";
    f.EdtConsulta->setEnabled(true);
    f.EdtConsulta->hide();
    f.CmbConsultaClick();
    EXPECT_FALSE(f.EdtConsulta->hasFocus()) << "enabled but hidden";
    f.EdtConsulta->show();
    f.CmbConsultaClick();
    EXPECT_TRUE(f.EdtConsulta->hasFocus());
}

TEST(FrmMdCadastro, CancelarEExcluirEncerramODialogoModal) {
    struct Caso {
        const char* botao;
        bool excluirEncerra;
        bool encerra;
    };
    const Caso casos[] = {{"cancelar", true, true}, {"esc", true, true}, {"excluir", true, true},
                          {"excluir", false, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.botao) + (c.excluirEncerra ? " encerra" : " mantém"));
        CadastroDeTeste f;
        f.excluirEncerra = c.excluirEncerra;
        bool aberto = true;
        // exec() blocks, so the steps are queued first; the zero timer fires once the dialog's
        // event loop runs, while the captured locals are still alive.
        QTimer::singleShot(0, [&] {
            QApplication::setActiveWindow(&f);
            f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroDados);
            const std::string b = c.botao;
            if (b == "excluir") {
                QTest::mouseClick(f.BtnMdExcluir, Qt::LeftButton);
            } else {
                QTest::mouseClick(f.BtnMdNovo, Qt::LeftButton);
                if (b == "esc") QTest::keyClick(&f, Qt::Key_Escape);
                else QTest::mouseClick(f.BtnMdCancelar, Qt::LeftButton);
            }
            aberto = f.isVisible();
            // A dialog still open must be ended here, or exec() would never return. In the fourth
            // case aberto stays true, so !aberto is false and matches encerra.
            if (aberto) f.done(QDialog::Accepted);
        });
        f.exec();
        EXPECT_EQ(!aberto, c.encerra);
    }
    // Esc does nothing while "Cancelar" is disabled.
    CadastroDeTeste f;
    // Starts false, so the final check passes only if the timer step ran and saw the dialog still
    // visible after Esc.
    bool aberto = false;
    QTimer::singleShot(0, [&] {
        QApplication::setActiveWindow(&f);
        f.PgCtrolMdCadastro->setCurrentWidget(f.TBSheetMdCadastroDados);
        QTest::keyClick(&f, Qt::Key_Escape);
        aberto = f.isVisible();
        f.done(QDialog::Accepted);
    });
    f.exec();
    EXPECT_TRUE(aberto);
}

} // namespace arquivo_FrmMdCadastroTest
