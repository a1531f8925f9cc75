/*
 * Checks how NovoDestinatario turns raw customer data into the recipient record of an invoice. One
 * set of distinct input values and one matching list of expectations serve both ways of calling
 * it, by struct and by separate arguments, so the two must give the same record. The table-driven
 * cases then put one value into a whole group of fields that share a treatment: reduced to digits,
 * stripped of accents and symbols, or copied unchanged.
 */
#include "core/NotaEletronica.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_NotaEletronicaTest {

namespace {

// Decodes explicitly as UTF-8, so accented literals are compared as characters and not as bytes.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Every argument distinct, so that a swapped pair shows.
DadosDestinatario dadosDistintos() {
    DadosDestinatario d;
    d.CNPJ = u("12.345.678/0001-95");
    d.CPF = u("123.456.789-09");
    d.idEstrangeiro = u("EST-1");
    d.xNome = u("João & Filhos");
    d.xLgr = u("Rua São João");
    d.nro = u("12-A");
    d.xCpl = u("Sala <3>");
    d.xBairro = u("Jardim América");
    d.cMun = u("2800308");
    d.xMun = u("Aracajú");
    d.UF = u("SE");
    d.CEP = u("49.000-000");
    d.cPais = u("1058");
    d.xPais = u("Brasíl");
    d.fone = u("(79) 3211-1234");
    d.indIEDest = u("1");
    d.IE = u("27.123.456-7");
    d.ISUF = u("SUF 9");
    d.IM = u("IM 0042/1");
    d.eMail = u("Compras@Loja.com.br");
    d.observacao = u("Entregar após às 14h");
    d.codigo = u("00077");
    d.tipoDestinatario = u("PJ");
    d.tipoCliente = u("Atacado");
    d.codigoVendedor = u("15");
    d.comprarNoCrediario = true;
    d.indFinal = 1;
    d.idDest = 2;
    return d;
}

void esperarDestinatarioDosDadosDistintos(const TDestinatario2G& r) {
    EXPECT_EQ(r._CNPJ, u("12345678000195"));
    EXPECT_EQ(r._CPF, u("12345678909"));
    EXPECT_EQ(r._idEstrangeiro, u("EST-1"));
    // The & becomes one space and the blanks around it stay, which gives three in a row; nothing
    // collapses or trims them.
    EXPECT_EQ(r._xNome, u("Joao   Filhos"));
    EXPECT_EQ(r._xLgr, u("Rua Sao Joao"));
    EXPECT_EQ(r._nro, u("12-A"));
    EXPECT_EQ(r._xCpl, u("Sala  3 "));
    EXPECT_EQ(r._xBairro, u("Jardim America"));
    EXPECT_EQ(r._cMun, u("2800308"));
    EXPECT_EQ(r._xMun, u("Aracaju"));
    EXPECT_EQ(r._UF, u("SE"));
    // The postal code keeps its punctuation, unlike the CNPJ and the phone, which are reduced to
    // digits.
    EXPECT_EQ(r._CEP, u("49.000-000"));
    EXPECT_EQ(r._cPais, u("1058"));
    EXPECT_EQ(r._xPais, u("Brasil"));
    EXPECT_EQ(r._fone, u("7932111234"));
    EXPECT_EQ(r._indIEDest, u("1"));
    EXPECT_EQ(r._IE, u("271234567"));
    EXPECT_EQ(r._ISUF, u("SUF 9"));
    // The digits are joined as text and not read as a number, so "IM 0042/1" gives "00421" with
    // its leading zeros.
    EXPECT_EQ(r._IM, u("00421"));
    EXPECT_EQ(r._eMail, u("Compras@Loja.com.br"));
    EXPECT_EQ(r._observacao, u("Entregar após às 14h"));
    EXPECT_EQ(r._CODIGO, u("00077"));
    EXPECT_EQ(r._tipoDestinatario, u("PJ"));
    EXPECT_EQ(r._tipoCliente, u("Atacado"));
    EXPECT_EQ(r._codigoVendedor, u("15"));
    // This flag changes its name on the way: it comes from comprarNoCrediario.
    EXPECT_TRUE(r._comprarAPrazo);
    EXPECT_EQ(r._indFinal, 1);
    EXPECT_EQ(r._idDest, 2);
}

} // namespace

TEST(NotaEletronicaDestinatario, FormaNomeadaLimpaCadaCampoDoSeuJeito) {
    esperarDestinatarioDosDadosDistintos(*TDestinatario2G::NovoDestinatario(dadosDistintos()));
}

TEST(NotaEletronicaDestinatario, OsVinteEOitoArgumentosNaOrdemDaChamada) {
    const DadosDestinatario d = dadosDistintos();
    // Long runs of these arguments share one type, so the compiler would accept two of them
    // swapped. Only the distinct values make such a swap visible.
    auto r = TDestinatario2G::NovoDestinatario(
        d.CNPJ, d.CPF, d.idEstrangeiro, d.xNome, d.xLgr, d.nro, d.xCpl, d.xBairro, d.cMun, d.xMun, d.UF, d.CEP,
        d.cPais, d.xPais, d.fone, d.indIEDest, d.IE, d.ISUF, d.IM, d.eMail, d.observacao, d.codigo,
        d.tipoDestinatario, d.tipoCliente, d.codigoVendedor, d.comprarNoCrediario, d.indFinal, d.idDest);
    esperarDestinatarioDosDadosDistintos(*r);
}

TEST(NotaEletronicaDestinatario, DocumentosEFoneFicamSoComDigitos) {
    struct Caso { const char* entrada; const char* esperado; };
    // The full-width case rules out a filter built on QChar::isDigit(), which also accepts digits
    // of other scripts. Text without ASCII digits, such as "ISENTO", leaves the field empty.
    const Caso casos[] = {
        {"12.345.678/0001-95", "12345678000195"},
        {"(79) 3211-1234", "7932111234"},
        {" 079 99988 7766 ", "079999887766"},
        {"", ""},
        {"   ", ""},
        {"ISENTO", ""},
        {"１２3", "3"},  // only the ASCII digits 0-9 count
    };
    for (const Caso& c : casos) {
        const QString esperado = u(c.esperado);
        DadosDestinatario d;
        d.CNPJ = d.CPF = d.fone = d.IE = d.IM = u(c.entrada);
        auto r = TDestinatario2G::NovoDestinatario(d);
        EXPECT_EQ(r->_CNPJ, esperado) << c.entrada;
        EXPECT_EQ(r->_CPF, esperado) << c.entrada;
        EXPECT_EQ(r->_fone, esperado) << c.entrada;
        EXPECT_EQ(r->_IE, esperado) << c.entrada;
        EXPECT_EQ(r->_IM, esperado) << c.entrada;
    }
}

TEST(NotaEletronicaDestinatario, TextosDoEnderecoPerdemAcentosESimbolos) {
    struct Caso { const char* entrada; const char* esperado; };
    const Caso casos[] = {
        {"CONFECÇÕES SÃO & CIA", "CONFECCOES SAO   CIA"},
        {"Ã&", "A "},
        {"<Ótica>", " Otica "},
        {"Ñandú", "Nandu"},
        {"", ""},
    };
    for (const Caso& c : casos) {
        DadosDestinatario d;
        // One input goes to all six fields, so a field that lost its clean-up would fail by
        // itself.
        d.xNome = d.xLgr = d.xCpl = d.xBairro = d.xMun = d.xPais = u(c.entrada);
        auto r = TDestinatario2G::NovoDestinatario(d);
        for (const QString* campo : {&r->_xNome, &r->_xLgr, &r->_xCpl, &r->_xBairro, &r->_xMun, &r->_xPais})
            EXPECT_EQ(*campo, u(c.esperado)) << c.entrada;
    }
}

TEST(NotaEletronicaDestinatario, DemaisTextosFicamComoVieram) {
    DadosDestinatario d;
    // Outer blanks, lower case and symbols are put in on purpose: trimming, upper-casing or symbol
    // removal on these fields would show.
    d.CEP = u(" 49.000-000 ");
    d.nro = u("S/N");
    d.UF = u("se");
    d.observacao = u("Ação & <teste>");
    d.eMail = u(" a@b.c ");
    d.codigo = u(" 7 ");
    auto r = TDestinatario2G::NovoDestinatario(d);
    EXPECT_EQ(r->_CEP, u(" 49.000-000 "));
    EXPECT_EQ(r->_nro, u("S/N"));
    EXPECT_EQ(r->_UF, u("se"));
    EXPECT_EQ(r->_observacao, u("Ação & <teste>"));
    EXPECT_EQ(r->_eMail, u(" a@b.c "));
    EXPECT_EQ(r->_CODIGO, u(" 7 "));
    // These three were never set on d, so the checks also cover the struct's own defaults of false
    // and zero.
    EXPECT_FALSE(r->_comprarAPrazo);
    EXPECT_EQ(r->_indFinal, 0);
    EXPECT_EQ(r->_idDest, 0);
}

} // namespace arquivo_NotaEletronicaTest
