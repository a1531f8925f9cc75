#include <gtest/gtest.h>

#include "platform/ui/Mensagem.h"
#include "devices/NEGImpressorasNFC.h"
#include "tests/printing/InterfaceVendorFalsa.h"
#include "tests/printing/PdvPosPrinterTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_NEGImpressorasNFCTest {

namespace {

class PortaImpressora : public ::testing::Test {
protected:
    bool abrir(const char* modelo, const char* porta, const char* velocidade, bool requisito = true) {
        return TNEGImpressorasNFC::abrirPortaImpressora(requisito, QString::fromLatin1(modelo), QString::fromLatin1(porta),
                                                        QString::fromLatin1(velocidade), imp.pp);
    }
    bool fechar(const char* modelo, const char* porta, bool requisito = true) {
        return TNEGImpressorasNFC::fecharPortaImpressora(requisito, QString::fromLatin1(modelo),
                                                         QString::fromLatin1(porta), imp.pp);
    }
    QStringList titulos() const {
        QStringList t;
        for (const auto& m : roteiro.mostradas()) t << m.titulo;
        return t;
    }

    ImpressoraMemoria imp;
    VendorFalso vendor;
    ui::RoteiroAtivo roteiro;
};

TEST_F(PortaImpressora, SemORequisitoNadaAcontece) {
    for (const char* modelo : {"EPSON", "BEMATECH", "SPOOLER", "ELGINI9", "DARUMA", "ECFDARUMA", ""}) {
        EXPECT_TRUE(abrir(modelo, "MEM:", "9600", false)) << modelo;
        EXPECT_FALSE(imp.pp.Ativo()) << modelo;
        EXPECT_TRUE(fechar(modelo, "MEM:", false)) << modelo;
    }
    EXPECT_TRUE(vendor.chamadas().isEmpty());
    EXPECT_TRUE(roteiro.mostradas().empty());
}

struct CasoEpson {
    const char* porta;
    const char* velocidade;
    QStringList chamadas;
};

TEST_F(PortaImpressora, EpsonPelaBiblioteca) {
    const CasoEpson casos[] = {
        // a port name of 9 characters or more goes as it is
        {"\\\\CAIXA\\EPSON", "9600", {"Epson.IniciaPorta(\\\\CAIXA\\EPSON)"}},
        {"USB:EPSON", "", {"Epson.IniciaPorta(USB:EPSON)"}},
        {"COM3", "9600", {"ConfiguraTaxaSerial(9600)", "Epson.IniciaPorta(COM3)"}},
        {"COM3", " 9600 ", {"ConfiguraTaxaSerial(9600)", "Epson.IniciaPorta(COM3)"}},
        {"COM3", "", {"ConfiguraTaxaSerial(115200)", "Epson.IniciaPorta(USB)"}},
    };
    for (const auto& c : casos) {
        vendor.chamadas().clear();
        EXPECT_TRUE(abrir("EPSON", c.porta, c.velocidade)) << c.porta;
        EXPECT_EQ(vendor.chamadas(), c.chamadas) << c.porta << " " << c.velocidade;
    }
    EXPECT_TRUE(roteiro.mostradas().empty());

    vendor.chamadas().clear();
    EXPECT_TRUE(fechar("EPSON", "COM3"));
    EXPECT_EQ(vendor.chamadas(), QStringList{QStringLiteral("Epson.FechaPorta()")});
}

// The Epson's speed is a text of Quorvel.ini (VELOCIDADE PORTA EPSON). A text
// that is no speed is told with its key and the port is not started: before,
// "9600a" or "rapida" started the printer at 38400 without a word (a printer
// at another speed prints garbage or nothing), and "-1" or "0" were refused by
// the library and the port was started all the same at the speed it had.
TEST_F(PortaImpressora, EpsonComVelocidadeQueNaoENumeroAvisaENaoIniciaAPorta) {
    for (const char* t : {"9600a", "rapida", "-1", "0", "+9600", "9.600", "1e4", "96 00", "99999999999"}) {
        SCOPED_TRACE(t);
        vendor.chamadas().clear();
        ui::RoteiroAtivo proprio;
        EXPECT_TRUE(abrir("EPSON", "COM3", t));
        EXPECT_TRUE(vendor.chamadas().isEmpty()) << vendor.chamadas().join(QLatin1Char(' ')).toStdString();
        ASSERT_EQ(proprio.mostradas().size(), 1u);
        EXPECT_EQ(proprio.mostradas().front().texto,
                  QStringLiteral("A velocidade da impressora Epson «%1» (VELOCIDADE PORTA EPSON no quorvel.ini) não é "
                                 "um número: a impressora não foi iniciada.")
                      .arg(QString::fromLatin1(t)));
    }
}

TEST_F(PortaImpressora, EpsonQueNaoRespondeEAvisado) {
    vendor.registro.respostas[QStringLiteral("ConfiguraTaxaSerial")] = 0;
    vendor.registro.respostas[QStringLiteral("Epson.IniciaPorta")] = -1;
    EXPECT_TRUE(abrir("EPSON", "COM3", "9600"));
    EXPECT_TRUE(abrir("EPSON", "COM3", ""));
    EXPECT_TRUE(abrir("EPSON", "\\\\CAIXA\\EPSON", ""));
    EXPECT_EQ(titulos(), (QStringList{QStringLiteral("EPSON - ConfiguraTaxaSerial 9600"),
                                      QStringLiteral("EPSON - IniciaPorta: COM3"),
                                      QStringLiteral("EPSON - ConfiguraTaxaSerial(115200)"),
                                      QStringLiteral("EPSON - IniciaPorta(USB)"),
                                      QStringLiteral("EPSON - IniciaPorta: \\\\CAIXA\\EPSON")}));
    for (const auto& m : roteiro.mostradas())
        EXPECT_EQ(m.texto, QStringLiteral("Ocorreu algum erro ao se comunicar com a Impressora Não Fiscal.\r(") +
                               m.titulo + QLatin1Char(')'));
}

TEST_F(PortaImpressora, BematechPelaBiblioteca) {
    // The model setting's answer is never looked at.
    vendor.registro.respostas[QStringLiteral("ConfiguraModeloImpressora")] = 0;
    EXPECT_TRUE(abrir("BEMATECH", "COM2", ""));
    EXPECT_EQ(vendor.chamadas(),
              (QStringList{QStringLiteral("ConfiguraModeloImpressora(7)"), QStringLiteral("Bematech.IniciaPorta(COM2)")}));
    EXPECT_TRUE(roteiro.mostradas().empty());

    vendor.registro.respostas[QStringLiteral("Bematech.IniciaPorta")] = 0;
    EXPECT_TRUE(abrir("BEMATECH", "COM2", ""));
    EXPECT_EQ(titulos(), QStringList{QStringLiteral("BEMATECH - IniciaPorta(COM2)")});

    vendor.chamadas().clear();
    EXPECT_TRUE(fechar("BEMATECH", "COM2"));
    EXPECT_EQ(vendor.chamadas(), QStringList{QStringLiteral("Bematech.FechaPorta()")});
}

TEST_F(PortaImpressora, ComponenteAtivadoEDesativado) {
    for (const char* modelo : {"SPOOLER", "ELGINI9"}) {
        imp.pp.setPorta(QStringLiteral("FILE:/nao/existe"));
        EXPECT_TRUE(abrir(modelo, "MEM:", ""));
        EXPECT_TRUE(imp.pp.Ativo()) << modelo;
        EXPECT_EQ(imp.pp.Porta(), QStringLiteral("MEM:"));
        EXPECT_TRUE(abrir(modelo, "MEM:", "")) << "an active component stays as it is";
        EXPECT_TRUE(fechar(modelo, "MEM:"));
        EXPECT_FALSE(imp.pp.Ativo()) << modelo;
    }
    EXPECT_TRUE(vendor.chamadas().isEmpty());
    EXPECT_TRUE(roteiro.mostradas().empty());
}

// A component that does not open shows no box at the opening (neither model):
// the printing that follows fails with the port and its reason, which the
// component keeps, and that is told once, with no generic box before it.
TEST_F(PortaImpressora, ComponenteQueNaoAtivaGuardaOMotivoSemCaixa) {
    for (const char* modelo : {"SPOOLER", "ELGINI9"}) {
        SCOPED_TRACE(modelo);
        EXPECT_TRUE(abrir(modelo, "FILE:/nao/existe/kelv.prn", ""));
        EXPECT_TRUE(roteiro.mostradas().empty());
        EXPECT_FALSE(imp.pp.Ativo());
        EXPECT_TRUE(imp.pp.Device().falhouAoAtivar());
        EXPECT_TRUE(imp.pp.Device().falhaAoAtivar().startsWith(QStringLiteral("Erro ao abrir a porta FILE:/nao/existe/kelv.prn")))
            << imp.pp.Device().falhaAoAtivar().toStdString();
        EXPECT_TRUE(fechar(modelo, "FILE:/nao/existe/kelv.prn"));
    }
}

TEST_F(PortaImpressora, OutrosModelosNaoMexemEmNada) {
    for (const char* modelo : {"DARUMA", "ECFDARUMA", "ECFBEMATECH", "ELGINVOX", "", "epson"}) {
        EXPECT_TRUE(abrir(modelo, "MEM:", "9600")) << modelo;
        EXPECT_TRUE(fechar(modelo, "MEM:")) << modelo;
    }
    EXPECT_FALSE(imp.pp.Ativo());
    EXPECT_TRUE(vendor.chamadas().isEmpty());
    EXPECT_TRUE(roteiro.mostradas().empty());
}

}  // namespace

} // namespace arquivo_NEGImpressorasNFCTest
