#include <gtest/gtest.h>

#include "core/Objetos.h"
#include "platform/Excecao.h"
#include "printing/ComprovanteSenhaPainel.h"
#include "printing/ComprovanteTroca.h"
#include "tests/fixtures/DiscoCheio.h"
#include "tests/fixtures/EmpatesDecimais.h"
#include "tests/printing/ComprovanteTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ComprovanteTrocaTest {

// Exchange vouchers and the panel ticket.

namespace {

class ComprovanteTroca : public ::testing::Test, public ComprovanteBase {
protected:
    void item(const QString& codigo, const QString& descricao, bool troca, double qtd = 1) {
        auto i = TItemNF::Novo();
        i->_codigo = codigo;
        i->_descricao = descricao;
        i->_imprimeCupomTroca = troca;
        i->_quantidade = qtd;
        itens.Add(std::move(i));
    }
    TLista<TItemNF> itens;
};

const QString T44(44, QLatin1Char('-'));

}  // namespace

TEST_F(ComprovanteTroca, CorpoEPrazo) {
    item(QStringLiteral("12"), QStringLiteral("camisa polo"), true);
    const QStringList corpo = corpoCupomTroca(QStringLiteral("000400"), *itens[0], false);
    EXPECT_EQ(corpo, (QStringList{QStringLiteral("Lancamento: 000400"), T44, QStringLiteral("Codigo Descricao"), T44,
                                  QStringLiteral("12     CAMISA POLO"), T44,
                                  QStringLiteral("O prazo para TROCA e de 15 dias,"),
                                  QStringLiteral("mediante apresentacao da nota "),
                                  QStringLiteral("fiscal ou desse CUPOM DE TROCA.")}));
    EXPECT_EQ(corpoCupomTroca(QStringLiteral("1"), *itens[0], true)[6],
              QStringLiteral("O prazo para TROCA e de 07 dias corridos,"));
}

TEST_F(ComprovanteTroca, TresMarcadosTresCuponsNoTextoComEspera) {
    item(QStringLiteral("1"), QStringLiteral("a"), true);
    item(QStringLiteral("2"), QStringLiteral("b"), false);
    item(QStringLiteral("3"), QStringLiteral("c"), true);
    item(QStringLiteral("4"), QStringLiteral("d"), true);
    // An address text of 85 characters: lines of 40, 40 and 5.
    principal.foneEmitente = QString(40, QLatin1Char('9'));
    impressaoCupomTroca(imp, QStringLiteral("000400"), &itens, false);
    EXPECT_EQ(esperas, (QList<int>{3000, 3000, 3000}));
    ASSERT_EQ(textosNoComando.size(), 3);
    EXPECT_TRUE(textosNoComando[1].contains("3      C\n"));
    const QStringList linhas = QString::fromLatin1(textosNoComando[2]).split(QLatin1Char('\n'));
    EXPECT_EQ(linhas[0], QStringLiteral("MERCADO KELV"));
    EXPECT_EQ(linhas[1].size(), 40);
    EXPECT_EQ(linhas[2].size(), 40);
    EXPECT_EQ(linhas[3], QString(5, QLatin1Char('9')));
    EXPECT_EQ(linhas[4], QString(41, QLatin1Char('-')));
    EXPECT_EQ(linhas[5], QStringLiteral("                Cupom de Troca"));
    EXPECT_EQ(linhas[9], QStringLiteral("Lancamento: 000400"));
    EXPECT_TRUE(textosNoComando[2].endsWith("Usuario: 7-JOANA\n\n\n\n\n\x1bm\n\r\n"));
}

// A long composed address (148 characters: a long district and city) keeps
// the shop's phone at its end: every slice of 40 is printed, not the first
// three only.
TEST_F(ComprovanteTroca, EnderecoLongoNaoPerdeOTelefone) {
    item(QStringLiteral("1"), QStringLiteral("a"), true);
    principal.enderecoEmitente = QStringLiteral("Avenida Governador Luiz Cavalcante de Albuquerque");
    principal.numeroLogradouroEmitente = QStringLiteral("1234");
    principal.bairroEmitente = QStringLiteral("Conjunto Habitacional Presidente Castelo Branco");
    principal.cidadeEmitente = QStringLiteral("Vila Bela da Santissima Trindade");
    principal.vEstado = QStringLiteral("MT");
    principal.foneEmitente = QStringLiteral("(65) 3259-1234");
    impressaoCupomTroca(imp, QStringLiteral("000400"), &itens, false);
    ASSERT_EQ(textosNoComando.size(), 1);
    const QStringList linhas = QString::fromLatin1(textosNoComando[0]).split(QLatin1Char('\n'));
    EXPECT_EQ(linhas.mid(1, 5), (QStringList{QStringLiteral("Avenida Governador Luiz Cavalcante de , "),
                                             QStringLiteral("1234, Conjunto Habitacional Presidente C"),
                                             QStringLiteral("astelo Branco - Vila Bela da Santissima "),
                                             QStringLiteral("Trindade MT - (65) 3259-1234"),
                                             QString(41, QLatin1Char('-'))}));
}

TEST_F(ComprovanteTroca, NadaMarcadoNadaAbre) {
    item(QStringLiteral("1"), QStringLiteral("a"), false);
    principal.modeloImpressora = QStringLiteral("EPSON");
    VendorComprovante vendor;
    impressaoCupomTroca(imp, QStringLiteral("000400"), &itens, false);
    impressaoCupomTroca(imp, QStringLiteral("000400"), nullptr, false);
    EXPECT_TRUE(vendor.chamadas().isEmpty());
}

TEST_F(ComprovanteTroca, PorModelo) {
    item(QStringLiteral("12"), QStringLiteral("camisa"), true);
    item(QStringLiteral("13"), QStringLiteral("calca"), true);
    turno.tokenCSC = QStringLiteral("csc");
    {
        principal.modeloImpressora = QStringLiteral("EPSON");
        VendorComprovante vendor;
        impressaoCupomTroca(imp, QStringLiteral("000400"), &itens, false);
        const QStringList e = vendor.de(QStringLiteral("ImprimeTextoTag"));
        ASSERT_EQ(e.size(), 2);
        EXPECT_EQ(e[0], QStringLiteral("ImprimeTextoTag(") + cabecalhoDarumaTeste() +
                            QStringLiteral("\n<b><ce>Cupom de Troca</ce></b>\n\n<ce>09/03/2024 14:05:06</ce>\n\n") +
                            corpoCupomTroca(QStringLiteral("000400"), *itens[0], false).join(QLatin1Char('\n')) +
                            QStringLiteral("\n") + T44 + QStringLiteral("\n<ce>Usuario: 7-JOANA</ce>\n<gui></gui>)"));
        EXPECT_EQ(vendor.chamadas().last(), QStringLiteral("Epson.FechaPorta()"));
    }
    {
        principal.modeloImpressora = QStringLiteral("ELGINI9");
        ImpressoraTcp tcp;
        naImpressoraTcp(tcp);
        impressaoCupomTroca(imp, QStringLiteral("000400"), &itens, false);
        EXPECT_FALSE(impressora.Ativo());
        QStringList textos;
        for (int i = 0; i < 2; ++i) {
            QString t = cabecalhoElginTeste() +
                        QStringLiteral("\n<CE> Cupom de Troca</CE>\n<CE> 09/03/2024 14:05:06</CE>\n\n");
            for (const QString& l : corpoCupomTroca(QStringLiteral("000400"), *itens[i], false))
                t += QStringLiteral("<CE> ") + l + QStringLiteral("</CE>\n");
            textos << t + QStringLiteral("</linha_simples>Usuario: 7-JOANA\n\n\n\n\n </corte_parcial></zera>");
        }
        EXPECT_EQ(X(tcp.recebido()), X(bytesDoComponente(textos)));
    }
    {
        principal.modeloImpressora = QStringLiteral("ECFDARUMA");
        VendorComprovante vendor;
        ui::RoteiroAtivo roteiro;
        impressaoCupomTroca(imp, QStringLiteral("000400"), &itens, false);
        EXPECT_TRUE(vendor.chamadas().isEmpty());
        EXPECT_TRUE(roteiro.mostradas().empty());
    }
}

TEST_F(ComprovanteTroca, TextoAusenteParaTudo) {
    item(QStringLiteral("1"), QStringLiteral("a"), true);
    item(QStringLiteral("2"), QStringLiteral("b"), true);
    QFile::remove(pasta.filePath(QStringLiteral("Texto.txt")));
    EXPECT_THROW(impressaoCupomTroca(imp, QStringLiteral("000400"), &itens, false), Excecao);
    EXPECT_EQ(esperas.size(), 1);
    EXPECT_TRUE(comandos.isEmpty());
}

// Texto.txt that cannot be written (a full disk): the vouchers are not
// printed and the operator is told which, and that the system has no reprint
// of them. Before, each failed write was dropped and the sale's printing
// ended without a word.
TEST_F(ComprovanteTroca, CuponsNaoGravadosSaoDitosAoOperador) {
    item(QStringLiteral("12"), QStringLiteral("camisa"), true);
    item(QStringLiteral("13"), QStringLiteral("meia"), false);
    item(QStringLiteral("14"), QStringLiteral("calca"), true);
    QString mensagem;
    try {
        DiscoCheio cheio;
        impressaoCupomTroca(imp, QStringLiteral("000400"), &itens, false);
        ADD_FAILURE() << "os cupons de troca perdidos não foram ditos";
    } catch (const ErroEscritaTexto& e) {
        mensagem = e.mensagem();
    }
    // Both tried (each with its wait), nothing printed, the previous file kept.
    EXPECT_EQ(esperas, (QList<int>{3000, 3000}));
    EXPECT_TRUE(comandos.isEmpty()) << S(comandos.join(QLatin1Char('|')));
    EXPECT_EQ(lerTexto(), QByteArray("antigo"));
    EXPECT_TRUE(mensagem.startsWith(QStringLiteral(
        "Cupons de troca não impressos: item 12 CAMISA, item 14 CALCA. O sistema não reimprime o cupom de troca; "
        "a troca vale pela nota fiscal.\rErro de entrada/saída ao gravar o arquivo ")))
        << S(mensagem);
    // Why, in Portuguese: not the system's "File too large".
    EXPECT_TRUE(mensagem.endsWith(QStringLiteral("Texto.txt: disco cheio ou arquivo grande demais."))) << S(mensagem);

    // One voucher marked: it is named alone.
    itens[2]->_imprimeCupomTroca = false;
    escrever(QStringLiteral("Texto.txt"), "antigo");
    try {
        DiscoCheio cheio;
        impressaoCupomTroca(imp, QStringLiteral("000400"), &itens, false);
        ADD_FAILURE() << "o cupom de troca perdido não foi dito";
    } catch (const ErroEscritaTexto& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Cupom de troca não impresso: item 12 CAMISA. ")))
            << S(e.mensagem());
    }
}

TEST_F(ComprovanteTroca, SenhaDoPainel) {
    item(QStringLiteral("5"), QStringLiteral("Pao"), false, 1.25);
    item(QStringLiteral("6"), QStringLiteral("Leite"), false, 3);
    const QStringList l =
        linhasSenhaPainel(QStringLiteral("42"), QStringLiteral("09/03/2024"), QStringLiteral("14:05:06"), &itens, QString());
    EXPECT_EQ(l, (QStringList{QStringLiteral("SENHA: 42    09/03/2024  14:05:06"), T44,
                              QStringLiteral("Qtd  Codigo Descricao                       "), T44,
                              QStringLiteral("1,25 5 Pao"), QStringLiteral("3,00 6 Leite"), T44,
                              QStringLiteral("Observações:"), QString(), QStringLiteral(" "), QStringLiteral(" "),
                              QStringLiteral(" "), QStringLiteral(" "), CORTE_TEXTO}));
    EXPECT_EQ(l[2].size(), 44);

    // Whatever the model, Texto.txt and the panel command; missing command: the warning.
    principal.modeloImpressora = QStringLiteral("DARUMA");
    {
        ui::RoteiroAtivo roteiro;
        imprimirSenhaPainel(imp, QStringLiteral("42"), QStringLiteral("09/03/2024"), QStringLiteral("14:05:06"), &itens,
                            QStringLiteral("sem cebola"));
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Para imprimir a senha é necessário o arquivo PrintSenha.bat"));
        EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Impressão de senha"));
        EXPECT_TRUE(comandos.isEmpty());
    }
    escrever(QStringLiteral("printsenha.sh"), "#!/bin/sh\n");
    ui::RoteiroAtivo roteiro;
    imprimirSenhaPainel(imp, QStringLiteral("42"), QStringLiteral("09/03/2024"), QStringLiteral("14:05:06"), &itens,
                        QStringLiteral("sem cebola"));
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_EQ(esperas, (QList<int>{2000, 2000}));
    EXPECT_EQ(comandos, QStringList{comandoEsperado(QStringLiteral("printsenha.sh"))});
    EXPECT_EQ(lerTexto(), ansi(linhasSenhaPainel(QStringLiteral("42"), QStringLiteral("09/03/2024"),
                                                 QStringLiteral("14:05:06"), &itens, QStringLiteral("sem cebola"))
                                   .join(QStringLiteral("\r\n")) +
                               QStringLiteral("\r\n")));
}

// The ticket's quantity on a tie of either sign, rounded on the decimal as
// written: 1,005 kg printed 1,00 and 2,675 printed 2,67 before.
TEST_F(ComprovanteTroca, SenhaDoPainelComQuantidadeNoEmpate) {
    for (const empates::Caso& c : empates::CASOS) {
        if (c.casas != 2) continue;
        itens.Clear();
        item(QStringLiteral("5"), QStringLiteral("Queijo"), false, empates::numero(c.valor));
        const QStringList l = linhasSenhaPainel(QStringLiteral("42"), QStringLiteral("09/03/2024"),
                                                QStringLiteral("14:05:06"), &itens, QString());
        ASSERT_GT(l.size(), 4);
        EXPECT_EQ(l[4], QString::fromLatin1(c.esperado) + QStringLiteral(" 5 Queijo")) << c.valor;
    }
}

// An item described with the component's tag words ("</corte_total>",
// "<e>") and an operator whose name holds them: the exchange voucher on the
// network printer prints them as written. The printer gets the bytes of the
// same voucher with a plain text in their place, their own letters instead.
TEST_F(ComprovanteTroca, DescricaoEOperadorComPalavrasDeTagSaemComoEscritos) {
    item(QStringLiteral("12"), QString(), true);
    turno.tokenCSC = QStringLiteral("csc");   // the port is opened as for the NFC-e
    const auto impresso = [this](const QString& descricao, const QString& operador) {
        itens[0]->_descricao = descricao;
        imp.nomePessoa = [operador](const QString&) { return operador; };
        ImpressoraTcp tcp;
        naImpressoraTcp(tcp);
        impressaoCupomTroca(imp, QStringLiteral("000400"), &itens, false);
        return tcp.recebido();
    };
    for (const char* modelo : {"ELGINI9", "SPOOLER"}) {
        principal.modeloImpressora = QString::fromLatin1(modelo);
        const QString descricao = QStringLiteral("CAMISA </CORTE_TOTAL><E>P</E>");
        const QString operador = QStringLiteral("ANA </abre_gaveta>");
        const QString lisaD(descricao.size(), QLatin1Char('Z'));
        const QString lisoO(operador.size(), QLatin1Char('W'));
        QByteArray esperado = impresso(lisaD, lisoO);
        ASSERT_TRUE(esperado.contains(ansi(lisaD)) && esperado.contains(ansi(lisoO))) << modelo;
        esperado.replace(ansi(lisaD), ansi(descricao)).replace(ansi(lisoO), ansi(operador));
        EXPECT_EQ(X(impresso(descricao, operador)), X(esperado)) << modelo;
    }
}

// The same on the Epson and Daruma libraries, in their own tags.
TEST_F(ComprovanteTroca, DescricaoEOperadorComPalavrasDeTagNasBibliotecasSaemComoEscritos) {
    item(QStringLiteral("12"), QString(), true);
    const auto impresso = [this](const QStringList& t) {
        itens[0]->_descricao = t[0];
        imp.nomePessoa = [operador = t[1]](const QString&) { return operador; };
        VendorComprovante vendor;
        impressaoCupomTroca(imp, QStringLiteral("000400"), &itens, false);
        return bytesNasBibliotecas(vendor.chamadas());
    };
    // The description prints upper-cased; the operators here are.
    const auto maiusculas = [](const QString& t) { return t.toUpper(); };
    for (const char* modelo : {"EPSON", "DARUMA"}) {
        principal.modeloImpressora = QString::fromLatin1(modelo);
        EXPECT_TRUE(saemComoEscritos(impresso, {QStringLiteral("camisa </gui><b>p"), QStringLiteral("ANA <G></G>")},
                                     maiusculas))
            << modelo;
        EXPECT_TRUE(saemComoEscritos(impresso, {QStringLiteral("<sl>9</sl> <ce>"), QStringLiteral("ANA <SN>3</SN>")},
                                     maiusculas))
            << modelo;
    }
}

} // namespace arquivo_ComprovanteTrocaTest
