#include <gtest/gtest.h>

#include "core/Objetos.h"
#include "printing/ComprovanteCancelamento.h"
#include "tests/fixtures/EmpatesDecimais.h"
#include "tests/printing/ComprovanteTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ComprovanteCancelamentoTest {

// The cancellation receipt of a sale abandoned on screen.

namespace {

class ComprovanteCancelamento : public ::testing::Test, public ComprovanteBase {
protected:
    TItemNF* item(const QString& codigo, const QString& barras, const QString& descricao, const QString& unidade,
                  double qtd, double preco, double total, bool produto = true) {
        auto i = TItemNF::Novo();
        i->_isProduto = produto;
        i->_codigo = codigo;
        i->_codigoBarras = barras;
        i->_descricao = descricao;
        i->_unidade = unidade;
        i->_quantidade = qtd;
        i->_PrecoReal = Currency::deDouble(preco);
        i->_PrecoRealTotal = Currency::deDouble(total);
        return itens.Add(std::move(i));
    }
    TLista<TItemNF> itens;
};

}  // namespace

TEST_F(ComprovanteCancelamento, LinhaCurtaAteAColuna57Ou48) {
    item(QStringLiteral("77"), QString(), QStringLiteral("Cafe"), QStringLiteral("UN"), 2, 3.5, 7);
    const QString curta = QStringLiteral("1 77 Cafe                     2UNx3,50 ");
    const struct {
        const char* modelo;
        QString bloco;
    } casos[] = {
        {"DARUMA", QStringLiteral("<c>") + curta + QString(14, QLatin1Char(' ')) + QStringLiteral("7,00</c><l></l>")},
        {"EPSON", QStringLiteral("<c>") + curta + QString(14, QLatin1Char(' ')) + QStringLiteral("7,00</c>\n")},
        {"ELGINI9", curta + QString(14, QLatin1Char(' ')) + QStringLiteral("7,00\n")},
        {"", curta + QString(5, QLatin1Char(' ')) + QStringLiteral("7,00\n")},
        {"SPOOLER", QString()},
    };
    for (const auto& c : casos)
        EXPECT_EQ(blocoItensCancelamento(QString::fromLatin1(c.modelo), itens, 3, 2), c.bloco) << c.modelo;
}

TEST_F(ComprovanteCancelamento, LinhaLongaEmDuasComNumeroDeTresDigitosEServicoSemNumero) {
    item(QStringLiteral("5"), QString(), QStringLiteral("Servico de entrega"), QStringLiteral("SV"), 1, 5, 5, false);
    item(QStringLiteral("88"), QStringLiteral("7891234567895"), QStringLiteral("Queijo Minas Frescal Especial Grande"),
         QStringLiteral("KG"), 1.255, 1234.56, 1549.37);
    EXPECT_EQ(blocoItensCancelamento(QString(), itens, 3, 2),
              QStringLiteral("001 7891234567895 Queijo Minas Frescal Especial \n") + QStringLiteral("    1,255KGx1234,56 ") +
                  QString(21, QLatin1Char(' ')) + QStringLiteral("1549,37\n"));   // ends on column 48
    EXPECT_TRUE(blocoItensCancelamento(QStringLiteral("DARUMA"), itens, 3, 2).endsWith(QStringLiteral("1549,37<l></l>")));
}

// The receipt of the text-file printer (the empty model) is 48 columns wide:
// its rules, titles and total line are. Every item line ends by column 48
// with the item total whole at its end; a line past it would be wrapped or
// cut by the printer, the total split across two lines ("15" | "49,37").
// The other models keep their 57 condensed columns.
TEST_F(ComprovanteCancelamento, LinhasDoArquivoTextoCabemEm48ComOTotalInteiro) {
    const struct {
        const char* nome;
        const char* codigo;
        const char* barras;
        const char* descricao;
        const char* unidade;
        double qtd, preco, total;
        const char* totalTexto;
    } casos[] = {
        // Short form of 51 characters: six-digit code, two-place quantity.
        {"codigo de seis", "123456", "", "Cafe Torrado", "UN", 12, 34.56, 414.72, "414,72"},
        // Two lines: the second ended at column 53.
        {"codigo de barras", "88", "7891234567895", "Queijo Minas Frescal Especial Grande", "KG", 1.255, 1234.56,
         1549.37, "1549,37"},
        {"GTIN-14", "89", "17891234567892", "Biscoito Recheado Chocolate Pacote", "CX", 3, 45.9, 137.7, "137,70"},
        {"sem descricao nem unidade", "999999", "", "", "", 10, 999.99, 9999.9, "9999,90"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        itens.Clear();
        item(QString::fromLatin1(c.codigo), QString::fromLatin1(c.barras), QString::fromLatin1(c.descricao),
             QString::fromLatin1(c.unidade), c.qtd, c.preco, c.total);
        const QStringList linhas = blocoItensCancelamento(QString(), itens, 3, 2).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(linhas.isEmpty());
        for (const QString& l : linhas) EXPECT_LE(l.size(), 48) << "«" << l.toStdString() << "»";
        EXPECT_TRUE(linhas.last().endsWith(QLatin1Char(' ') + QString::fromLatin1(c.totalTexto)))
            << linhas.last().toStdString();
        // The condensed models as before: one line up to column 57.
        const QString epson = blocoItensCancelamento(QStringLiteral("EPSON"), itens, 3, 2);
        for (const QString& l : epson.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            EXPECT_LE(l.size(), QStringLiteral("<c></c>").size() + 57) << l.toStdString();
    }
}

// A line total on a half cent is printed rounded on its exact value (1,0050
// gives 1,01 and 0,2850 gives 0,29; through a double they gave 1,00 and 0,28).
TEST_F(ComprovanteCancelamento, TotalDaLinhaNoEmpateArredondadoNoValorExato) {
    item(QStringLiteral("77"), QString(), QStringLiteral("Cafe"), QStringLiteral("UN"), 1, 1.005, 1.005);
    item(QStringLiteral("78"), QString(), QStringLiteral("Cha"), QStringLiteral("UN"), 1, 0.285, 0.285);
    const QString bloco = blocoItensCancelamento(QStringLiteral("ELGINI9"), itens, 3, 2);
    const QStringList linhas = bloco.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral(" 1,01"))) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].endsWith(QStringLiteral(" 0,29"))) << linhas[1].toStdString();
}

// The unit price at the configured places and a broken quantity at its
// places, on ties of both signs: rounded on the decimal as written, as the
// sale receipt and the screen show them (1,005 at two places printed 1,00
// and 1,0005 at three printed 1,000, through the double below the half).
TEST(ComprovanteCancelamentoEmpates, PrecoEQuantidadeArredondadosNoDecimalEscrito) {
    for (const empates::Caso& c : empates::CASOS) {
        const QString esperado = QString::fromLatin1(c.esperado);
        const double numero = empates::numero(c.valor);
        SCOPED_TRACE(c.valor);
        // A price is held at the column's four places: a tie past them is
        // a quantity's case only.
        const std::optional<Currency> preco = empates::decimaisDe(c) <= 4
            ? Currency::deTexto(QString::fromStdString(empates::comPonto(c.valor))) : std::nullopt;
        TLista<TItemNF> precos;
        auto i = TItemNF::Novo();
        i->_isProduto = true;
        i->_codigo = QStringLiteral("7");
        i->_descricao = QStringLiteral("Cafe");
        i->_unidade = QStringLiteral("UN");
        i->_quantidade = 2;
        i->_PrecoReal = preco.value_or(Currency());
        precos.Add(std::move(i));
        if (preco) {
            EXPECT_TRUE(blocoItensCancelamento(QString(), precos, 3, c.casas).contains(QStringLiteral("2UNx") + esperado + QLatin1Char(' ')))
                << blocoItensCancelamento(QString(), precos, 3, c.casas).toStdString();
        }
        if (numero == static_cast<long long>(numero)) continue;   // a whole quantity prints without places
        TLista<TItemNF> quantidades;
        auto q = TItemNF::Novo();
        q->_isProduto = true;
        q->_codigo = QStringLiteral("7");
        q->_descricao = QStringLiteral("Cafe");
        q->_unidade = QStringLiteral("KG");
        q->_quantidade = numero;
        q->_PrecoReal = Currency::deDouble(1);
        quantidades.Add(std::move(q));
        EXPECT_TRUE(blocoItensCancelamento(QString(), quantidades, c.casas, 2).contains(QLatin1Char(' ') + esperado + QStringLiteral("KGx1,00 ")))
            << blocoItensCancelamento(QString(), quantidades, c.casas, 2).toStdString();
    }
}

TEST_F(ComprovanteCancelamento, ElginChamaDeNfcePelaRede) {
    item(QStringLiteral("77"), QString(), QStringLiteral("Cafe"), QStringLiteral("UN"), 2, 3.5, 7);
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    ImpressoraTcp tcp;
    naImpressoraTcp(tcp);
    imp.abrirPorta(true);
    impressaoCancelamento(imp, &itens, Currency::deDouble(7));
    imp.fecharPorta();
    const QString esperado =
        cabecalhoElginTeste() + QStringLiteral("<n><ce>Cancelamento total dos itens da NFC-e</ce></n>\n</linha_simples>\n") +
        blocoItensCancelamento(QStringLiteral("ELGINI9"), itens, 3, 2) + QStringLiteral("Total da NFC-e R$") +
        QString(26, QLatin1Char(' ')) + QStringLiteral("7,00\n\n<ce>") + QString(41, QLatin1Char('-')) +
        QStringLiteral("</ce>\n<n><ce>Responsavel pelo cancelamento</ce></n>\n<ce>09/03/2024 14:05:06</ce>\n\n"
                       "<ce>Usuario: 7-JOANA</ce>\n\n\n\n\n</corte_parcial></zera>");
    EXPECT_EQ(X(tcp.recebido()), X(bytesDoComponente({esperado})));
}

// Items described with the component's tag words and an operator whose
// name holds them: the cancellation receipt on the network printer prints
// them as written. The printer gets the bytes of the same receipt with a
// plain text in their place, their own letters instead.
TEST_F(ComprovanteCancelamento, DescricaoEOperadorComPalavrasDeTagSaemComoEscritos) {
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    item(QStringLiteral("77"), QString(), QString(), QStringLiteral("UN"), 2, 3.5, 7);
    item(QStringLiteral("78"), QString(), QString(), QStringLiteral("UN"), 1, 2, 2);
    const auto impresso = [this](const QString& curta, const QString& longa, const QString& operador) {
        itens[0]->_descricao = curta;
        itens[1]->_descricao = longa;
        imp.nomePessoa = [operador](const QString&) { return operador; };
        ImpressoraTcp tcp;
        naImpressoraTcp(tcp);
        imp.abrirPorta(true);
        impressaoCancelamento(imp, &itens, Currency::deDouble(9));
        imp.fecharPorta();
        return tcp.recebido();
    };
    const QString curta = QStringLiteral("Cafe </corte_total>");
    const QString longa = QStringLiteral("Leite <e>integral</e> </abre_gaveta>");
    const QString operador = QStringLiteral("ANA <n>");
    const QString lisaC(curta.size(), QLatin1Char('Z'));
    const QString lisaL(longa.size(), QLatin1Char('Y'));
    const QString lisoO(operador.size(), QLatin1Char('W'));
    QByteArray esperado = impresso(lisaC, lisaL, lisoO);
    // The long description is cut at 24 or 30 characters by the receipt.
    const auto cortado = [&esperado](const QString& liso, const QString& texto) {
        for (qsizetype n = liso.size(); n > 0; --n)
            if (esperado.contains(ansi(liso.left(n)))) {
                esperado.replace(ansi(liso.left(n)), ansi(texto.left(n)));
                return true;
            }
        return false;
    };
    ASSERT_TRUE(cortado(lisaC, curta) && cortado(lisaL, longa) && cortado(lisoO, operador));
    EXPECT_EQ(X(impresso(curta, longa, operador)), X(esperado));
}

TEST_F(ComprovanteCancelamento, SpoolerSoAbreAGaveta) {
    item(QStringLiteral("77"), QString(), QStringLiteral("Cafe"), QStringLiteral("UN"), 2, 3.5, 7);
    principal.modeloImpressora = QStringLiteral("SPOOLER");
    principal.vGaveta = QStringLiteral("S");
    ImpressoraTcp tcp;
    naImpressoraTcp(tcp);
    imp.abrirPorta(true);
    impressaoCancelamento(imp, &itens, Currency::deDouble(7));
    imp.fecharPorta();
    ImpressoraMemoria ref;
    ref.pp.Ativar();
    ref.pp.AbrirGaveta();
    EXPECT_EQ(X(tcp.recebido()), X(ref.enviado()));
}

TEST_F(ComprovanteCancelamento, DarumaAvisaStatusEImprimeMesmoAssim) {
    item(QStringLiteral("77"), QString(), QStringLiteral("Cafe"), QStringLiteral("UN"), 2, 3.5, 7);
    principal.modeloImpressora = QStringLiteral("DARUMA");
    VendorComprovante vendor;
    vendor.registro.respostas[QStringLiteral("rStatusImpressora_DUAL_DarumaFramework")] = -51;
    ui::RoteiroAtivo roteiro;
    impressaoCancelamento(imp, &itens, Currency::deDouble(7));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("[-51] - Impressora sem papel!"));
    const QStringList impressos = vendor.de(QStringLiteral("iImprimirTexto_DUAL_DarumaFramework"));
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_TRUE(impressos[0].contains(QStringLiteral("<b><ce>Cancelamento total dos itens do pedido</ce></b><l></l>")));
    EXPECT_TRUE(impressos[0].contains(QStringLiteral("Total do pedido R$")));
    EXPECT_TRUE(impressos[0].endsWith(QStringLiteral("<sl>4</sl><gui></gui>, 0)")));
}

TEST_F(ComprovanteCancelamento, BematechEmQuatroChamadas) {
    item(QStringLiteral("77"), QString(), QStringLiteral("Cafe"), QStringLiteral("UN"), 2, 3.5, 7);
    principal.modeloImpressora = QStringLiteral("BEMATECH");
    VendorComprovante vendor;
    impressaoCancelamento(imp, &itens, Currency::deDouble(7));
    const QStringList f = vendor.de(QStringLiteral("FormataTX"));
    ASSERT_EQ(f.size(), 5);   // the company name of the header, then the four parts
    EXPECT_TRUE(f[3].endsWith(QStringLiteral("7,00\n, 1, 0, 0, 0, 0)"))) << S(f[3]);
    EXPECT_EQ(vendor.chamadas().last(), QStringLiteral("AcionaGuilhotina(1)"));
}

// The Bematech library that fails one part of the four (the items', the
// title's) and prints the others: the receipt that comes out lacks that
// part, and the operator is told, as when the last part fails. Before, only
// the last part's answer was looked at.
class BematechQueFalhaNaParte : public BematechComprovante {
public:
    BematechQueFalhaNaParte(RegistroVendor& r, QByteArray parte) : BematechComprovante(r), parte_(std::move(parte)) {}
    int FormataTX(const QByteArray& t, int a, int b, int c, int d, int e) override {
        const int r = BematechComprovante::FormataTX(t, a, b, c, d, e);
        return t.contains(parte_) ? 0 : r;
    }

private:
    QByteArray parte_;
};

TEST_F(ComprovanteCancelamento, BematechQueFalhaEmQualquerParteAvisa) {
    item(QStringLiteral("77"), QString(), QStringLiteral("Cafe"), QStringLiteral("UN"), 2, 3.5, 7);
    principal.modeloImpressora = QStringLiteral("BEMATECH");
    for (const char* parte : {"Cafe", "Cancelamento total", "Usuario: 7-JOANA"}) {
        SCOPED_TRACE(parte);
        VendorComprovante vendor;
        BematechQueFalhaNaParte bematech(vendor.registro, parte);
        ui::RoteiroAtivo roteiro;
        impressaoCancelamento(imp, &itens, Currency::deDouble(7));
        QStringList textos;
        for (const ui::Mensagem& m : roteiro.mostradas()) textos << m.texto;
        EXPECT_EQ(textos, QStringList(QStringLiteral(
                              "Ocorreu algum erro ao se comunicar com a Impressora Não Fiscal.\r(FormataTX)")));
        EXPECT_EQ(vendor.de(QStringLiteral("FormataTX")).size(), 5);   // every part is still sent
        EXPECT_EQ(vendor.chamadas().last(), QStringLiteral("AcionaGuilhotina(1)"));
    }
}

TEST_F(ComprovanteCancelamento, SemModeloNoTextoESemItensNada) {
    impressaoCancelamento(imp, nullptr, Currency());
    impressaoCancelamento(imp, &itens, Currency());
    EXPECT_TRUE(comandos.isEmpty());
    item(QStringLiteral("77"), QString(), QStringLiteral("Cafe"), QStringLiteral("UN"), 2, 3.5, 7);
    impressaoCancelamento(imp, &itens, Currency::deDouble(7));
    const QString texto = QString::fromLatin1(lerTexto());
    EXPECT_TRUE(texto.startsWith(QStringLiteral("        KELV COMERCIO DE ALIMENTOS LTDA\n")));
    EXPECT_TRUE(texto.contains(QStringLiteral("\n    Cancelamento total dos itens do pedido\n")));
    EXPECT_TRUE(texto.endsWith(QStringLiteral("Usuario: 7-JOANA\n\n\x1bm\r\n")));
    EXPECT_EQ(comandos, QStringList{comandoEsperado()});
}

// The same on the Epson and Daruma libraries, in their own tags: both line
// layouts (a description that fits the short line and one that does not).
TEST_F(ComprovanteCancelamento, DescricaoEOperadorComPalavrasDeTagNasBibliotecasSaemComoEscritos) {
    item(QStringLiteral("77"), QString(), QString(), QStringLiteral("UN"), 2, 3.5, 7);
    item(QStringLiteral("78"), QString(), QString(), QStringLiteral("UN"), 1, 2, 2);
    const auto impresso = [this](const QStringList& t) {
        itens[0]->_descricao = t[0];
        itens[1]->_descricao = t[1];
        imp.nomePessoa = [operador = t[2]](const QString&) { return operador; };
        VendorComprovante vendor;
        impressaoCancelamento(imp, &itens, Currency::deDouble(9));
        return bytesNasBibliotecas(vendor.chamadas());
    };
    for (const char* modelo : {"EPSON", "DARUMA"}) {
        principal.modeloImpressora = QString::fromLatin1(modelo);
        EXPECT_TRUE(saemComoEscritos(impresso, {QStringLiteral("Cafe </gui>"),
                                                QStringLiteral("Leite <b>integral</b> </g> <sl>9</sl>"),
                                                QStringLiteral("ANA <g></g>")}))
            << modelo;
    }
}

} // namespace arquivo_ComprovanteCancelamentoTest
