// The quantity dialog against a scale that answers something that is not a
// weight (a field out of the weight's grammar, a frame cut off before its
// end, a frame without a weight field): the operator reads that the scale
// sent what is not a weight and the dialog keeps the quantity it opened with,
// as for any failed reading. An empty scale still offers 1,000 with no word,
// and a silent one still says it did not answer.
#include <gtest/gtest.h>

#include "core/DataModulo.h"
#include "core/TeclaEnter.h"
#include "devices/InterfaceBalanca.h"
#include "devices/NEGBalanca.h"
#include "devices/PdvBAL.h"
#include "platform/ui/Mensagem.h"
#include "sale/dialogs/FrmQuantidade.h"
#include "sale/screen/FrmPrincipal.h"
#include "tests/fixtures/EmuladorBalanca.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_QuantidadeComRespostaQueNaoEPesoTest {

namespace quantidade_com_resposta_que_nao_e_peso {

QString u(const char* texto) { return QString::fromUtf8(texto); }

const QByteArray STX("\x02");
const QByteArray ETX("\x03");
const char* const NAO_E_PESO = "A balança respondeu algo que não é um peso: pese de novo ou digite a quantidade.";

// A Toledo 2090 weight frame between line breaks (16 bytes).
QByteArray quadro2090(const QByteArray& peso) {
    QByteArray q = STX + "Ax " + peso;
    return "\r\n" + q + QByteArray(16 - int(q.size()), ' ') + "\r\n";
}

// The sale screen on a data module whose connection is not open, in a folder
// of its own (the scale writes its trace in the current folder).
class QuantidadeComRespostaQueNaoEPeso : public ::testing::Test {
protected:
    void SetUp() override {
        anteriorPasta = QDir::currentPath();
        QDir::setCurrent(pasta.path());
        anterior = DModulo;
        DModulo = &dm;
        tela = std::make_unique<TPrincipal>();
        Principal = tela.get();
        tela->edtQtdC->setText(QStringLiteral("2,000"));
        tela->edtPrecoC->setText(QStringLiteral("12,50"));
        tela->edtCaixaLivreC->setText(QStringLiteral("ARROZ"));
        tela->edtCodigoC->setText(QStringLiteral("+"));
    }
    void TearDown() override {
        definirLeitorBalanca(nullptr);
        instalarBalanca(nullptr);
        ProcessaMsg();
        tela.reset();
        Principal = nullptr;
        DModulo = anterior;
        QDir::setCurrent(anteriorPasta);
    }

    // The login's scale: brand, port and speed (a brand no family takes
    // gives the generic protocol).
    void balancaNaPorta(const QString& porta, const char* marca) {
        tela->PdvBAL->setModelo(balNenhum);
        tela->marcaBalanca = QString::fromLatin1(marca);
        tela->portaBalanca = porta;
        tela->velocidadePortaBalanca = QStringLiteral("9600");
        instalarBalancaPdv(*tela->PdvBAL, *tela);
        balanca().configurarETestar();
    }

    QTemporaryDir pasta;
    QString anteriorPasta;
    ui::RoteiroAtivo roteiro;
    TDModulo dm;
    TDModulo* anterior = nullptr;
    std::unique_ptr<TPrincipal> tela;
};

TEST_F(QuantidadeComRespostaQueNaoEPeso, CadaFamiliaDizQueNaoEPeso) {
    EmuladorBalanca emulador;
    const struct {
        const char* marca;
        int posIni;
        int posFim;
        QByteArray resposta;   // what the scale answers to every ENQ ("" silent)
        const char* quantidade;   // the dialog's edit after one reading
        const char* aviso;        // under it
    } casos[] = {
        // Out of the weight's grammar.
        {"TOLEDO", 0, 0, STX + "1,5E3" + ETX, "2,000", NAO_E_PESO},
        {"TOLEDO", 0, 0, STX + "inf" + ETX, "2,000", NAO_E_PESO},
        {"Toledo Prix", 0, 0, STX + " 1.5E3kg\r", "2,000", NAO_E_PESO},
        {"FILIZOLA", 0, 0, STX + "1,2,5" + ETX, "2,000", NAO_E_PESO},
        {"FILIZOLA", 0, 0, STX + "0015E3000000" + ETX, "2,000", NAO_E_PESO},
        {"URANO", 0, 0, "PESO: 1,5E3 kg\r\n", "2,000", NAO_E_PESO},
        {"TOLEDO2090", 0, 0, quadro2090("1.25E+1"), "2,000", NAO_E_PESO},
        {"TOLEDO2180", 0, 0, QByteArray("`1.5E3 \r").repeated(5), "2,000", NAO_E_PESO},
        {"GENERICA", 1, 8, " 1.5E3\r\n", "2,000", NAO_E_PESO},
        // A frame with no weight field.
        {"TOLEDO", 0, 0, STX + "   " + ETX, "2,000", NAO_E_PESO},
        // Cut off after three characters, alone or after an echoed request.
        {"FILIZOLA", 0, 0, STX + "012", "2,000", NAO_E_PESO},
        {"TOLEDO", 0, 0, "\x05" + STX + "01.2", "2,000", NAO_E_PESO},
        {"TOLEDO2090", 0, 0, "\r\n" + STX + "Ax 00012", "2,000", NAO_E_PESO},
        // Weights, for contrast: as always.
        {"TOLEDO", 0, 0, STX + "01250" + ETX, "1,250", ""},
        {"TOLEDO", 0, 0, STX + "01250" + ETX + STX + "01.2", "1,250", ""},   // a whole frame before the cut one
        {"FILIZOLA", 0, 0, STX + "00000" + ETX, "1,000", ""},   // empty scale
        {"FILIZOLA", 0, 0, STX + "I" + ETX, "1,000", ""},       // unstable
        {"TOLEDO2090", 0, 0, quadro2090("0001250"), "1,250", ""},
        {"TOLEDO2180", 0, 0, QByteArray("`1.500 \r").repeated(5), "1,500", ""},
        {"GENERICA", 1, 8, " 1.500\r\n", "1,500", ""},
        // A silent scale, in the families that read their answer alike.
        {"TOLEDO", 0, 0, "", "2,000", "A balança não respondeu."},
        {"FILIZOLA", 0, 0, "", "2,000", "A balança não respondeu."},
        {"URANO", 0, 0, "", "2,000", "A balança não respondeu."},
        {"GENERICA", 1, 8, "", "2,000", "A balança não respondeu."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.marca) + " " + TPdvBALClass::Traduzir(c.resposta).toStdString());
        if (c.resposta.isEmpty())
            emulador.responderAoEnq({});
        else
            emulador.responderAoEnq({c.resposta});
        balancaNaPorta(emulador.porta(), c.marca);
        tela->PdvBAL->setPosIni(c.posIni);
        tela->PdvBAL->setPosFim(c.posFim);
        TFrmQuantidade d;
        d.tCapturarTimer();
        EXPECT_EQ(d.EdtQuantidade->text().toStdString(), c.quantidade);
        EXPECT_EQ(d.lblBalanca->text().toStdString(), c.aviso);
    }
}

TEST_F(QuantidadeComRespostaQueNaoEPeso, EnterGravaAQuantidadeDeAntes) {
    // The whole path: '+' opens the dialog, the port opens, the reading says
    // it is no weight, Enter keeps the quantity the line had; the next good
    // frame clears the warning.
    EmuladorBalanca emulador;
    emulador.responderAoEnq({STX + "1,5E3" + ETX});
    balancaNaPorta(emulador.porta(), "TOLEDO");
    tela->show();
    tela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    tela->edtCodigoC->setFocus();
    bool rodou = false;
    QTimer::singleShot(0, [&] {
        QPointer<TFrmQuantidade> d = FrmQuantidade;
        if (!d) return;
        rodou = true;
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !d->lblBalanca->text().isEmpty(); }, 10000));
        EXPECT_EQ(d->lblBalanca->text(), u(NAO_E_PESO));
        EXPECT_EQ(d->EdtQuantidade->text(), QStringLiteral("2,000"));
        emulador.responderAoEnq({STX + "00735" + ETX});
        EXPECT_TRUE(QTest::qWaitFor([&] { return d->EdtQuantidade->text() == QStringLiteral("0,735"); }, 10000));
        EXPECT_TRUE(d->lblBalanca->text().isEmpty());
        emulador.responderAoEnq({STX + "inf" + ETX});
        EXPECT_TRUE(QTest::qWaitFor([&] { return !d->lblBalanca->text().isEmpty(); }, 10000));
        QTest::keyClick(d->EdtQuantidade, Qt::Key_Return);
        if (d && d->isVisible()) d->done(QDialog::Rejected);
    });
    tela->abrirTelaQuantidade();
    EXPECT_TRUE(rodou) << "o diálogo não abriu";
    EXPECT_EQ(tela->edtQtdC->text(), QStringLiteral("2,000"));
}

} // namespace quantidade_com_resposta_que_nao_e_peso

} // namespace arquivo_QuantidadeComRespostaQueNaoEPesoTest
