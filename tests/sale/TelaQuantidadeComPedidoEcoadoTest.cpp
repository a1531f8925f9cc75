// The quantity dialog against a scale that is off behind an adapter (or a
// cable) that sends back what the till writes: the only bytes on the line
// are the till's own request (ENQ), echoed. The scale did not answer, and
// the operator reads that, not that it answered something that is no
// weight. An echoed request followed by the scale's answer is read as the
// answer alone, also by a scale read by positions.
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
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_TelaQuantidadeComPedidoEcoadoTest {

namespace quantidade_com_pedido_ecoado {

const QByteArray ENQ("\x05");
const QByteArray STX("\x02");
const QByteArray ETX("\x03");
const char* const NAO_RESPONDEU = "A balança não respondeu.";
const char* const NAO_LEU_2090 = "Não foi possível ler o peso da balança.";

class QuantidadeComPedidoEcoado : public ::testing::Test {
protected:
    void SetUp() override {
        anteriorPasta = QDir::currentPath();
        QDir::setCurrent(pasta.path());
        anterior = DModulo;
        DModulo = &dm;
        tela = std::make_unique<TPrincipal>();
        Principal = tela.get();
        tela->edtQtdC->setText(QStringLiteral("2,000"));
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

TEST_F(QuantidadeComPedidoEcoado, SoOEcoEOSilencioDaBalanca) {
    EmuladorBalanca emulador;
    const struct {
        const char* marca;
        int posIni;
        int posFim;
        QByteArray resposta;      // what comes back for every ENQ ("" silent)
        const char* quantidade;   // the dialog's edit after one reading
        const char* aviso;        // under it
    } casos[] = {
        // Only the echo: as a silent scale, in every family.
        {"TOLEDO", 0, 0, ENQ, "2,000", NAO_RESPONDEU},
        {"Toledo Prix", 0, 0, ENQ, "2,000", NAO_RESPONDEU},
        {"FILIZOLA", 0, 0, ENQ, "2,000", NAO_RESPONDEU},
        {"URANO", 0, 0, ENQ, "2,000", NAO_RESPONDEU},
        {"GENERICA", 1, 8, ENQ, "2,000", NAO_RESPONDEU},
        {"TOLEDO2180", 0, 0, ENQ, "2,000", NAO_RESPONDEU},
        {"TOLEDO2090", 0, 0, ENQ, "2,000", NAO_LEU_2090},
        // The echo with the adapter's flow control around it.
        {"TOLEDO", 0, 0, "\x13" + ENQ + "\x11", "2,000", NAO_RESPONDEU},
        // The silent scale, for contrast (the 2090 has its own message).
        {"TOLEDO", 0, 0, "", "2,000", NAO_RESPONDEU},
        {"TOLEDO2090", 0, 0, "", "2,000", NAO_LEU_2090},
        // The echo and then the frame: the frame is the weight.
        {"TOLEDO", 0, 0, ENQ + STX + "01250" + ETX, "1,250", ""},
        {"FILIZOLA", 0, 0, ENQ + STX + "00735" + ETX, "0,735", ""},
        {"GENERICA", 2, 8, ENQ + " 1.500\r\n", "1,500", ""},
        // A scale read by positions: the field is where the scale puts it,
        // after the echo as without it (not "+001234", 1,234 kg).
        {"GENERICA", 2, 7, "+0012345\r\n", "12,345", ""},
        {"GENERICA", 2, 7, ENQ + "+0012345\r\n", "12,345", ""},
        {"GENERICA", 3, 6, ENQ + "W 12,345kg\r\n", "12,345", ""},   // not " 12,34"
        // An echo and a frame cut off: no weight, the scale answered.
        {"TOLEDO", 0, 0, ENQ + STX + "01.2", "2,000",
         "A balança respondeu algo que não é um peso: pese de novo ou digite a quantidade."},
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

} // namespace quantidade_com_pedido_ecoado

} // namespace arquivo_TelaQuantidadeComPedidoEcoadoTest
