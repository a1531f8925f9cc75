#pragma once
// The sale screen with the NF-e tab in front, reached as an operator reaches
// it (the change of tab runs the tab's defaults with no recipient), then a
// recipient confirmed: a sale by nature (launch type 2, nature 0) of the demo
// company (SP) to a company with registration (person 3), the options panel
// open. Both engines, with the demo data. A suite derives from it and may
// change what is set on the screen before it shows (ajustarTela).

#include "sale/nfe/FrmDestinatario.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>

class TelaAbaNFe : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    // Set on the screen after the common settings, before it shows: by
    // default the price is typed on the tab.
    virtual void ajustarTela(TPrincipal& t) { t.liberarPrecoVenda = true; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        abrir(pasta.path(), [this](TPrincipal& t) { ajustarTela(t); });
        TPrincipal& t = *tela;
        t.pgcNFC->setCurrentWidget(t.tsNFE);
        ASSERT_EQ(t.pgcNFC->currentWidget(), t.tsNFE);
        t.isNFC = false;
        destinatario(QStringLiteral("SP"));
        t.habilitaPainel(true);
        TOpcoesDocumento& o = t.contextoItem().opcoes;
        o.tipoLancamento = 2;
        o.natureza = 0;
    }

    void TearDown() override {
        // A recipient form a failed test left behind goes with the screen.
        liberarFrmDestinatario();
        fechar();
        TesteEmModulo::TearDown();
    }

    // Person 3 of the demo data, a company with registration, in the state.
    void destinatario(const QString& uf) {
        DadosDestinatario d;
        d.codigo = QStringLiteral("3");
        d.UF = uf;
        d.indFinal = 0;
        d.idDest = uf == QLatin1String("SP") ? 1 : 2;
        d.indIEDest = QStringLiteral("1");
        d.IE = QStringLiteral("111222333");
        d.tipoDestinatario = QStringLiteral("PJCOMIE");
        tela->dest = TDestinatario2G::NovoDestinatario(d);
    }

    // The keys to a control, its window made active first.
    void focar(QWidget* campo) {
        ativar(campo->window());
        campo->setFocus();
        QApplication::processEvents();
    }

    // A field's text replaced by what the operator types.
    void digitar(QLineEdit* campo, const QString& texto) {
        focar(campo);
        campo->selectAll();
        QTest::keyClicks(campo, texto);
    }

    // The same, then Enter (the Enter-as-Tab hook then moves the focus on,
    // which leaves the field).
    void digitarESair(QLineEdit* campo, const QString& texto) {
        digitar(campo, texto);
        QTest::keyClick(campo, Qt::Key_Return);
        QApplication::processEvents();
    }

    // The code typed into the NF-e tab's code field and Enter.
    void codigo(const QString& c) { digitarESair(tela->EdtCodigo, c); }

    // The NF-e menu opened on the tab and walked with the arrow keys to
    // the entry, which Enter runs.
    void menuPorTeclas(QAction* entrada) {
        QMenu* menu = tela->PopupMenuNFe;
        QTimer::singleShot(0, menu, [menu, entrada] {
            ativar(menu);
            for (int i = 0; i < 40 && menu->activeAction() != entrada; ++i) QTest::keyClick(menu, Qt::Key_Down);
            EXPECT_EQ(menu->activeAction(), entrada);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        menu->exec(tela->pnl2->mapToGlobal(QPoint(10, 10)));
        QApplication::processEvents();
    }

    int itens() const { return tela->listaDeItensNF ? tela->listaDeItensNF->Count() : 0; }
    TItemNF& itemNF(int i) const { return *tela->listaDeItensNF->Items(i); }

    QTemporaryDir pasta;
};
