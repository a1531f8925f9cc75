#include <gtest/gtest.h>

#include "core/Objetos.h"
#include "printing/ComprovanteCancelamento.h"
#include "printing/ComprovanteFechamentoParcial.h"
#include "printing/ComprovanteVenda.h"
#include "tests/printing/ComprovanteTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_TextoDecompostoNaBobinaTest {

// A description as another program may store it: «ã» written as «a» and its
// combining tilde (two UTF-16 units, one printed letter), or with a character
// outside the basic plane (two units, one «?» on every code page). The
// receipt counts its columns as the printer prints them: the value column of
// the line stays where it is for the same description written precomposed,
// and the printer gets the accented letter, not «a?».

namespace {

struct CasoTexto {
    const char* nome;
    QString guardado;   // as stored by the other program
    QString impresso;   // what the printer shows for it
};

QString decomposto(const char* antes, char16_t marca, const char* depois) {
    return QString::fromUtf8(antes) + QChar(marca) + QString::fromUtf8(depois);
}

std::vector<CasoTexto> casosDeTexto() {
    return {
        {"til decomposto", decomposto("Feija", 0x0303, "o Carioca"), QString::fromUtf8("Feijão Carioca")},
        {"cedilha e acento decompostos",
         decomposto("Ac", 0x0327, "") + decomposto("u", 0x0301, "car Refinado"), QString::fromUtf8("Açúcar Refinado")},
        {"E agudo maiúsculo decomposto", decomposto("E", 0x0301, "clair de Chocolate"),
         QString::fromUtf8("Éclair de Chocolate")},
        {"fora do plano básico", QString::fromUtf8("Bolo \U0001F382 Festa"), QStringLiteral("Bolo ? Festa")},
    };
}

TItemNF* novoItem(TLista<TItemNF>& itens, const QString& descricao) {
    auto i = TItemNF::Novo();
    i->_isProduto = true;
    i->_codigo = QStringLiteral("77");
    i->_descricao = descricao;
    i->_unidade = QStringLiteral("UN");
    i->_quantidade = 2;
    i->_PrecoReal = Currency::deDouble(3.5);
    i->_PrecoRealTotal = Currency::deDouble(7);
    i->_precoUnitario = Currency::deDouble(3.5);
    i->_precoTotal = Currency::deDouble(7);
    return itens.Add(std::move(i));
}

class TextoDecompostoNaBobina : public ::testing::Test, public ComprovanteBase {};

}  // namespace

// The cancellation receipt puts the description and the item total on one
// line: each model's line for the stored text is the line for the printed one,
// byte for byte in the text file's and in the component's code page.
TEST_F(TextoDecompostoNaBobina, ComprovanteDeCancelamentoNaoEmpurraOValor) {
    for (const CasoTexto& c : casosDeTexto()) {
        for (const char* modelo : {"", "ELGINI9", "EPSON", "DARUMA"}) {
            SCOPED_TRACE(std::string(c.nome) + " / modelo «" + modelo + "»");
            TLista<TItemNF> guardado, impresso;
            novoItem(guardado, c.guardado);
            novoItem(impresso, c.impresso);
            const QString m = QString::fromLatin1(modelo);
            const QString linha = blocoItensCancelamento(m, guardado, 3, 2);
            const QString esperada = blocoItensCancelamento(m, impresso, 3, 2);
            EXPECT_EQ(X(ansi(linha)), X(ansi(esperada)));
            EXPECT_EQ(X(CodificarPaginaDeCodigo(linha, pc850)), X(CodificarPaginaDeCodigo(esperada, pc850)));
        }
    }
}

// The order receipt cuts the description at 31 (or 60, on two lines) and pads
// the line to 39: the cut and the padding count printed letters, and a letter
// is never split from its accent across the two lines.
TEST_F(TextoDecompostoNaBobina, ComprovanteDaVendaCortaEAlinhaPelasLetras) {
    TComprovanteVenda comprovante{imp};
    for (const bool sessenta : {false, true}) {
        comprovante.variantes.descricao60Colunas = sessenta;
        for (const CasoTexto& c : casosDeTexto()) {
            SCOPED_TRACE(std::string(c.nome) + (sessenta ? " / 60 colunas" : " / 31 colunas"));
            // Long enough to be cut, with the special letter near each cut.
            const QString prefixo(sessenta ? 24 : 22, QLatin1Char('x'));
            TLista<TItemNF> itens;
            TItemNF* guardado = novoItem(itens, prefixo + c.guardado + QString(40, QLatin1Char('y')));
            TItemNF* impresso = novoItem(itens, prefixo + c.impresso + QString(40, QLatin1Char('y')));
            const QStringList linhas = comprovante.linhasDoItem(*guardado, QString());
            const QStringList esperadas = comprovante.linhasDoItem(*impresso, QString());
            ASSERT_EQ(linhas.size(), esperadas.size());
            for (qsizetype i = 0; i < linhas.size(); ++i) {
                EXPECT_EQ(X(ansi(linhas[i])), X(ansi(esperadas[i]))) << "linha " << i;
                EXPECT_EQ(X(CodificarPaginaDeCodigo(linhas[i], pc850)), X(CodificarPaginaDeCodigo(esperadas[i], pc850)))
                    << "linha " << i;
            }
        }
    }
}

// The shop's address is cut in slices of 40 under the header, and the
// operator's name at 27 before the shift on the partial closing: the slices and
// the shift stay where they are for the same text written precomposed.
TEST_F(TextoDecompostoNaBobina, EnderecoDaLojaENomeDoOperadorPelasLetras) {
    for (const CasoTexto& c : casosDeTexto()) {
        SCOPED_TRACE(c.nome);
        auto enderecoCom = [&](const QString& texto) {
            principal.enderecoEmitente = QStringLiteral("Rua ") + texto + QStringLiteral(" do Norte Comprido");
            principal.numeroLogradouroEmitente = QStringLiteral("12");
            principal.bairroEmitente = texto;
            principal.cidadeEmitente = QString::fromUtf8("São Luís");
            principal.vEstado = QStringLiteral("MA");
            principal.foneEmitente = QStringLiteral("(98) 3222-1234");
            return imp.linhasDoEnderecoDaLoja();
        };
        const QStringList linhas = enderecoCom(c.guardado);
        const QStringList esperadas = enderecoCom(c.impresso);
        ASSERT_EQ(linhas.size(), esperadas.size());
        for (qsizetype i = 0; i < linhas.size(); ++i) EXPECT_EQ(X(ansi(linhas[i])), X(ansi(esperadas[i]))) << "linha " << i;

        TComprovanteFechamentoParcial fechamento(imp);
        turno.codigoOperador = QStringLiteral("7");
        principal.vTurno = QStringLiteral("2");
        QString nome;
        const auto nomeDaBase = imp.nomePessoa;
        imp.nomePessoa = [&nome](const QString&) { return nome; };
        for (const bool daruma : {false, true}) {
            nome = QStringLiteral("Maria ") + c.guardado;
            const QString linha = fechamento.linhaOperador(daruma);
            nome = QStringLiteral("Maria ") + c.impresso;
            EXPECT_EQ(X(ansi(linha)), X(ansi(fechamento.linhaOperador(daruma)))) << (daruma ? "Daruma" : "outros");
        }
        imp.nomePessoa = nomeDaBase;
    }
}

// What reaches the network printer: the shop's name in the header (printed as
// stored, centred) and the operator's name go out in the printer's code page
// (850: «ç» 87, «ã» C6, «É» 90) whether stored composed or decomposed; the
// precomposed receipt gives the bytes it always gave.
TEST_F(TextoDecompostoNaBobina, ImpressoraDeRedeRecebeAsLetrasNaPaginaDeCodigo) {
    const struct {
        const char* nome;
        QString guardado;
        QString impresso;
        QByteArray bytes;   // of the printed name in page 850
    } casos[] = {
        {"ação decomposto", decomposto("Padaria Ac", 0x0327, "") + decomposto("a", 0x0303, "o"),
         QString::fromUtf8("Padaria Ação"), QByteArray("Padaria A\x87\xC6o")},
        {"É decomposto", decomposto("E", 0x0301, "poca Mercado"), QString::fromUtf8("Época Mercado"),
         QByteArray("\x90poca Mercado")},
    };
    TLista<TItemNF> itens;
    novoItem(itens, QStringLiteral("Cafe"));
    principal.modeloImpressora = QStringLiteral("ELGINI9");
    auto recebido = [&](const QString& nome) {
        principal.razaoSocialEmitente = nome;
        ImpressoraTcp tcp;
        naImpressoraTcp(tcp);
        imp.abrirPorta(true);
        impressaoCancelamento(imp, &itens, Currency::deDouble(7));
        imp.fecharPorta();
        return tcp.recebido();
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QByteArray esperado = recebido(c.impresso);
        EXPECT_TRUE(esperado.contains(c.bytes)) << X(esperado);
        EXPECT_TRUE(esperado.contains(QByteArray("\x1B\x74\x02"))) << X(esperado);   // page 850 selected
        EXPECT_EQ(X(recebido(c.guardado)), X(esperado));
    }
    // The text-file printer (no model): Texto.txt in Windows-1252, the operator
    // and the shop's name centred on the letters.
    principal.modeloImpressora.clear();
    QString nomeDoOperador;
    const auto nomeDaBase = imp.nomePessoa;
    imp.nomePessoa = [&nomeDoOperador](const QString&) { return nomeDoOperador; };
    auto noArquivo = [&](const QString& nome, const QString& operador) {
        principal.razaoSocialEmitente = nome;
        nomeDoOperador = operador;
        impressaoCancelamento(imp, &itens, Currency::deDouble(7));
        return lerTexto();
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.nome) + " / Texto.txt");
        const QByteArray esperado = noArquivo(c.impresso, QString::fromUtf8("João"));
        EXPECT_TRUE(esperado.contains(toWindows1252(c.impresso))) << X(esperado);
        EXPECT_EQ(X(noArquivo(c.guardado, decomposto("Joa", 0x0303, "o"))), X(esperado));
    }
    imp.nomePessoa = nomeDaBase;
}

}  // namespace arquivo_TextoDecompostoNaBobinaTest
