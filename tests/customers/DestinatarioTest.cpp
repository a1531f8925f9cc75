/*
 * Checks how a sale's recipient is identified and put together: the CPF/CNPJ check digits, the
 * per-installation switches, and the look-ups, searches and finished record read from a database.
 * The first two groups run without a database; the rest share a fixture that fills in the person
 * scenario and holds a context of states, tab, operator and profile. A test changes rows or that
 * context and calls again, so the statements inside a test depend on their order. Several tests
 * read one customer through different functions, because the screen, the note and the printed copy
 * must agree.
 */
#include <gtest/gtest.h>

#include "customers/Destinatario.h"
#include "core/NEGCliente.h"
#include "printing/RelPedidos.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "tests/customers/CenarioPessoas.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_DestinatarioTest {

// --- CPF / CNPJ check ----------------------------------------------------------------

TEST(ValidaCpfCnpj, TabelaDeCasos) {
    // Check digits are weighted sums modulo 11. For CPF 123456789 the weights 10 to 2 give 210,
    // remainder 1, and a remainder below 2 makes the digit 0; the weights 11 to 2 over the ten
    // digits give 255, remainder 2, so the second digit is 11 - 2 = 9, hence 09. Eleven zeros
    // would pass this sum, which is why being above zero is a rule of its own.
    struct Caso {
        const char* texto;
        bool valido;
    } casos[] = {
        {"12345678909", true},         // CPF
        {"11144477735", true},         // CPF
        {"00000000191", true},         // CPF with leading zeros (still above zero)
        {"12345678908", false},        // wrong second digit
        {"12345678919", false},        // wrong first digit
        {"11222333000181", true},      // CNPJ
        {"11222333000182", false},     // wrong CNPJ digit
        {"11222333000191", false},
        {"00000000000", false},        // not above zero
        {"00000000000000", false},
        {"123.456.789-09", false},     // punctuation: not a number
        {"11.222.333/0001-81", false},
        {"123456789091", false},       // 12 digits
        {"1234567890912", false},      // 13 digits
        {"1234567890", false},         // 10 digits
        {"", false},
        {"           ", false},
        {" 2345678909", false},        // a blank inside the 11 characters
        {"123456789,0", false},        // reads as a number, but has no check digits
        {"ABCDEFGHIJK", false},
    };
    // The trace prints the text of the failing row, and EXPECT_EQ lets the remaining rows run
    // after a mismatch.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(ValidaCpfCnpj(QString::fromUtf8(c.texto)), c.valido);
    }
}

// --- installation switches -------------------------------------------------------------

// The NFC-e recipient's switches of a profile and issuer under an installation file.
static PerfilDestinatario destinatarioDoArquivo(const QString& empresa, const QString& cnpj, const QString& ini) {
    // The installation file is read again on every call, so a test can write it between two calls
    // and see the new switches at once. Only the recipient's part of the computed profile is kept.
    return calcularPerfilInstalacao(empresa, cnpj, lerConfiguracaoPerfil(ini)).destinatario;
}

// The first half runs before the file exists and so pins the built-in defaults; the second half
// writes the file and checks what it changes. Moving the write up would leave the defaults
// untested.
TEST(PerfilDestinatario, PadroesEArquivoDaInstalacao) {
    QTemporaryDir pasta;
    const QString ini = pasta.filePath(QStringLiteral("Instalacao.ini"));
    // Lower case and a trailing blank still match the profile, so the company name is normalised
    // before it is compared.
    EXPECT_TRUE(destinatarioDoArquivo(QStringLiteral("quimro "), {}, ini).vendedorEhOperador);
    EXPECT_TRUE(destinatarioDoArquivo(QStringLiteral("KOLVERU"), {}, ini).vendedorPadraoDoCliente);
    EXPECT_TRUE(destinatarioDoArquivo(QStringLiteral("MOSKIDEN"), {}, ini).observacaoDeLote);
    EXPECT_TRUE(destinatarioDoArquivo(QStringLiteral("QUILB"), {}, ini).precoSemTipoDoCliente);
    // An unknown profile with an unknown issuer turns on none of the seven switches. They are
    // joined in one condition, so a failure here does not tell which of them was on.
    const PerfilDestinatario nenhum = destinatarioDoArquivo(QStringLiteral("OUTRO"), QStringLiteral("1"), ini);
    EXPECT_FALSE(nenhum.vendedorEhOperador || nenhum.vendedorPadraoDoCliente || nenhum.rotuloFuncionario ||
                 nenhum.observacaoDeLote || nenhum.precoSemTipoDoCliente || nenhum.vendedorLivreNoCliente ||
                 nenhum.semVendedorDoCliente);

    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A key in the file replaces its default list instead of adding to it: with
    // VendedorOperador=OUTRO, QUIMRO loses the switch it had by default. The issuer is written
    // with punctuation on purpose, since it must match the bare digits 11222333000181 passed
    // below.
    f.write("[Perfis]\r\nVendedorOperador=OUTRO\r\n[Emissores]\r\nSemVendedorDoCliente=11.222.333/0001-81\r\n");
    // Closing flushes the buffered text to disk; the reader opens the file by its path and could
    // otherwise find it empty.
    f.close();
    EXPECT_FALSE(destinatarioDoArquivo(QStringLiteral("QUIMRO"), {}, ini).vendedorEhOperador);
    EXPECT_TRUE(destinatarioDoArquivo(QStringLiteral("OUTRO"), {}, ini).vendedorEhOperador);
    EXPECT_TRUE(destinatarioDoArquivo({}, QStringLiteral("11222333000181"), ini).semVendedorDoCliente);
    EXPECT_FALSE(destinatarioDoArquivo({}, QStringLiteral("11222333000182"), ini).semVendedorDoCliente);
}

// --- look-ups and the record on each engine ----------------------------------------------

namespace {

// Runs on a whole module and not on a bare connection, as the scenario is created through the
// module and TNEGCliente::getCliente is called without a connection. GoogleTest builds a new
// fixture for each test, so changes to ctx last until the end of one test and do not reach the
// next.
class DestinatarioEmBanco : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that method alone, so it has to
        // be tested here before the module is used.
        if (IsSkipped() || HasFatalFailure()) return;
        cenario::criarPessoas(modulo());
        // Issuer and note start in the same state, which makes the operation internal (_idDest 1).
        // Tests change ufNFe alone to get an interstate (SE, 2) or foreign (EX, 3) one.
        ctx.vEstado = QStringLiteral("AL");
        ctx.ufNFe = QStringLiteral("AL");
    }
    // Document, name, seller and note text come from the caller, as they would from the screen,
    // while address and telephone are read from the database. The result's dest is empty for an
    // unknown person, so it is asserted before being dereferenced.
    DestinatarioMontado montar(int codigo, const QString& doc, const QString& nome,
                               const QString& vendedor = QStringLiteral("50"),
                               const QString& obs = QStringLiteral("OBS")) {
        return montarDestinatario(conexao(), ctx, codigo, doc, nome, vendedor, obs);
    }
    db::Conexao& conexao() { return modulo().conexao(); }
    ContextoDestinatario ctx;
};

// Sorting makes the comparison independent of the order the engine returns, so these tests promise
// nothing about the order of a search. The codes are text and sort as text: 12, 120, 1234.
QStringList codigos(const std::vector<PessoaPesquisada>& linhas) {
    QStringList c;
    for (const auto& l : linhas) c << l.Codigo;
    std::sort(c.begin(), c.end());
    return c;
}

} // namespace

TEST_P(DestinatarioEmBanco, ConsumidorPadraoEOAtivoDeMenorCodigo) {
    const ConsumidorPadrao c = buscarConsumidorPadrao(conexao());
    EXPECT_EQ(c.codigo, 3);
    EXPECT_EQ(c.nome, QStringLiteral("Consumidor Final"));

    // upper() is needed because the stored name is in mixed case («Consumidor Final») and engines
    // differ on whether LIKE ignores case. With every such person inactive the result is code -1
    // and an empty name, not 0 as in the seller look-ups.
    executar(QStringLiteral("update Pessoa set dsAtivo = 'N' where upper(nmPessoa) like '%CONSUMIDOR%'"));
    const ConsumidorPadrao nenhum = buscarConsumidorPadrao(conexao());
    EXPECT_EQ(nenhum.codigo, -1);
    EXPECT_TRUE(nenhum.nome.isEmpty());
}

TEST_P(DestinatarioEmBanco, ConsultasDoClienteEDoVendedor) {
    // False means wholesale, true retail. A customer without a row falls to retail, so a missing
    // record does not grant the wholesale price.
    EXPECT_FALSE(getTipoPreco(conexao(), 10));   // wholesale
    EXPECT_TRUE(getTipoPreco(conexao(), 20));
    EXPECT_TRUE(getTipoPreco(conexao(), 999));   // no row: retail

    // The customer code arrives as typed text. No seller and text that is no number both give 0,
    // without an exception.
    EXPECT_EQ(getCodigoVendedor(conexao(), QStringLiteral("10")), 50);
    EXPECT_EQ(getCodigoVendedor(conexao(), QStringLiteral("3")), 0);
    EXPECT_EQ(getCodigoVendedor(conexao(), QStringLiteral("x")), 0);
    // With a pre-sale number typed, the pre-sale's seller.
    executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, nrObjeto) values (77, 52, 10, 0)"));
    // Once a pre-sale number is given, the customer's own seller is no longer considered: 77
    // yields its seller 52 and not 50, and the unknown 78 yields 0 with no fallback to 50.
    EXPECT_EQ(getCodigoVendedor(conexao(), QStringLiteral("10"), QStringLiteral("77")), 52);
    EXPECT_EQ(getCodigoVendedor(conexao(), QStringLiteral("10"), QStringLiteral("78")), 0);

    EXPECT_EQ(retornarVendedorDoCliente(conexao(), 20), 51);
    EXPECT_EQ(retornarVendedorDoCliente(conexao(), 30), 0);
    // The customer type is independent of the price type: customer 10 buys wholesale according to
    // getTipoPreco and still has the type VAREJO. An absent type compares equal to QString(),
    // whether the function returns a null or an empty string.
    EXPECT_EQ(retornarTipoCliente(conexao(), 10), QStringLiteral("VAREJO"));
    EXPECT_EQ(retornarTipoCliente(conexao(), 20), QString());

    QString nome;
    ASSERT_TRUE(retornarNomeVendedor(conexao(), 50, nome));
    EXPECT_EQ(nome, QStringLiteral("MARIA VENDEDORA"));
    EXPECT_FALSE(retornarNomeVendedor(conexao(), 999, nome));
}

TEST_P(DestinatarioEmBanco, MemoDaPrevendaNaoDeOrdemDeServico) {
    executar(QStringLiteral("insert into Orcamento (nrOrcamento, nrObjeto) values (5, 0)"));
    executar(QStringLiteral("insert into Orcamento (nrOrcamento, nrObjeto) values (6, 3)"));
    executar(QStringLiteral("insert into MemoOrcamento (nrOrcamento, dsMemo) values (5, 'ENTREGAR A TARDE')"));
    executar(QStringLiteral("insert into MemoOrcamento (nrOrcamento, dsMemo) values (6, 'ORDEM')"));
    // Both orders have a memo and differ in nrObjeto alone, so that column decides: 0 shows the
    // text, 3 hides it. The last case begins with a valid number followed by quotes; it must
    // neither be read as 5 nor change the query's condition.
    EXPECT_EQ(retornarMemoPrevenda(conexao(), QStringLiteral("5")), QStringLiteral("ENTREGAR A TARDE"));
    EXPECT_EQ(retornarMemoPrevenda(conexao(), QStringLiteral("6")), QString());
    EXPECT_EQ(retornarMemoPrevenda(conexao(), QString()), QString());
    EXPECT_EQ(retornarMemoPrevenda(conexao(), QStringLiteral("5' or '1'='1")), QString());
}

TEST_P(DestinatarioEmBanco, DadosDoClienteParaNFCe) {
    // Field cgc carries the CPF of an individual and the CNPJ of a company. Accents stay in this
    // address, unlike in the recipient's record, which drops them.
    const DadosClienteNFCe jose = buscarDadosClienteNFCe(conexao(), 10);
    ASSERT_TRUE(jose.encontrado);
    EXPECT_EQ(jose.nome, QStringLiteral("JOSÉ DA SILVA"));
    EXPECT_EQ(jose.cgc, cenario::CPF_JOSE);
    EXPECT_EQ(jose.endereco, QStringLiteral("RUA SÃO JOÃO, 12. FAROL, MACEIÓ - AL."));
    EXPECT_TRUE(jose.atacado);

    const DadosClienteNFCe mercado = buscarDadosClienteNFCe(conexao(), 20);
    ASSERT_TRUE(mercado.encontrado);
    EXPECT_EQ(mercado.cgc, cenario::CNPJ_MERCADO);
    EXPECT_EQ(mercado.uf, QStringLiteral("SE"));

    const DadosClienteNFCe ana = buscarDadosClienteNFCe(conexao(), 60);
    ASSERT_TRUE(ana.encontrado);
    // The address is a fixed pattern of street, number, district, city and state. Without an
    // address row the separators remain, so the text is not empty and cannot be used to tell
    // whether an address exists.
    EXPECT_EQ(ana.endereco, QStringLiteral(", . ,  - ."));

    EXPECT_FALSE(buscarDadosClienteNFCe(conexao(), 30).encontrado);   // a supplier is no customer
    EXPECT_FALSE(buscarDadosClienteNFCe(conexao(), 999).encontrado);
}

TEST_P(DestinatarioEmBanco, RegistroDoClienteNaNFCe) {
    // Document and name come from these arguments: the blanks around the CPF are trimmed, and the
    // name loses its accent and gains the code as prefix, JOSÉ becoming 10-JOSE. Seller 50 and OBS
    // are the defaults of montar.
    const DestinatarioMontado r = montar(10, QStringLiteral(" 12345678909 "), QStringLiteral("JOSÉ DA SILVA"));
    ASSERT_TRUE(r.dest);
    const TDestinatario2G& d = *r.dest;
    EXPECT_EQ(d._CODIGO, QStringLiteral("10"));
    EXPECT_EQ(d._xNome, QStringLiteral("10-JOSE DA SILVA"));
    EXPECT_EQ(d._CPF, cenario::CPF_JOSE);
    EXPECT_TRUE(d._CNPJ.isEmpty());
    EXPECT_EQ(d._xLgr, QStringLiteral("RUA SAO JOAO"));
    EXPECT_EQ(d._nro, QStringLiteral("12"));
    EXPECT_EQ(d._xBairro, QStringLiteral("FAROL"));
    EXPECT_EQ(d._xMun, QStringLiteral("MACEIO"));
    EXPECT_EQ(d._cMun, QStringLiteral("2704302"));
    EXPECT_EQ(d._CEP, QStringLiteral("57000000"));
    EXPECT_EQ(d._fone, QStringLiteral("8233334444"));
    EXPECT_EQ(d._UF, QStringLiteral("AL"));
    EXPECT_EQ(d._idDest, 1);
    EXPECT_EQ(d._indFinal, 1);
    EXPECT_EQ(d._indIEDest, QStringLiteral("9"));
    EXPECT_TRUE(d._IE.isEmpty());
    EXPECT_EQ(d._cPais, QStringLiteral("1058"));
    EXPECT_EQ(d._xPais, QStringLiteral("Brasil"));
    EXPECT_EQ(d._eMail, QStringLiteral("jose@ex.com e"));
    EXPECT_EQ(d._tipoDestinatario, QStringLiteral("PFSEMIE"));
    EXPECT_EQ(d._tipoCliente, QStringLiteral("VAREJO"));
    EXPECT_EQ(d._codigoVendedor, QStringLiteral("50"));
    EXPECT_EQ(d._observacao, QStringLiteral("OBS"));
    EXPECT_FALSE(d._comprarAPrazo);   // DSVISTA "S"
    EXPECT_FALSE(r.isentoIcms);       // only on the NF-e tab
}

TEST_P(DestinatarioEmBanco, DocumentoNomeECreditoPorTipoDePessoa) {
    // A supplier (role "F") that is a company with 11 digits gets them as
    // CNPJ, and may buy on credit; only individuals fill the CPF.
    executar(QStringLiteral("update Pessoa set existir = 'J' where cdPessoa = 30"));
    // The kind of person decides the field, not the number of digits: the update made person 30 a
    // company, so eleven digits land in _CNPJ and _CPF stays empty.
    const DestinatarioMontado fornecedor = montar(30, QStringLiteral("98765432100"), QStringLiteral("FORNECEDOR X"));
    ASSERT_TRUE(fornecedor.dest);
    EXPECT_EQ(fornecedor.dest->_CNPJ, QStringLiteral("98765432100"));
    EXPECT_TRUE(fornecedor.dest->_CPF.isEmpty());
    EXPECT_TRUE(fornecedor.dest->_comprarAPrazo);

    // A company customer not cash-only; a blank document gives neither.
    const DestinatarioMontado mercado = montar(20, QString(), QStringLiteral("MERCADO BOM"));
    ASSERT_TRUE(mercado.dest);
    EXPECT_TRUE(mercado.dest->_comprarAPrazo);
    EXPECT_TRUE(mercado.dest->_CPF.isEmpty());
    EXPECT_TRUE(mercado.dest->_CNPJ.isEmpty());
    // On the sale tab the state is the issuer's, whatever the address.
    EXPECT_EQ(mercado.dest->_UF, QStringLiteral("AL"));
    // Customer 20 lives in SE, as DadosDoClienteParaNFCe shows, yet the sale is internal because
    // the record takes the state from the context and not from the address.
    EXPECT_EQ(mercado.dest->_idDest, 1);

    // A long name is cut to 60 after the code prefix.
    const DestinatarioMontado longo = montar(60, QString(), QString(70, QLatin1Char('A')));
    ASSERT_TRUE(longo.dest);
    // The limit covers the prefix too: «60-» takes 3 characters and leaves 57 of the 70 letters.
    // Cutting the name before adding the prefix would give 63.
    EXPECT_EQ(longo.dest->_xNome, QStringLiteral("60-") + QString(57, QLatin1Char('A')));
    EXPECT_TRUE(longo.dest->_xLgr.isEmpty());   // no address
    EXPECT_TRUE(longo.dest->_fone.isEmpty());

    // An unknown code gives no record at all, not one with blank fields.
    EXPECT_FALSE(montar(999, QString(), QStringLiteral("NINGUEM")).dest);
}

TEST_P(DestinatarioEmBanco, RegistroNaNFeEstrangeiroImportadoEIsento) {
    // Off the NFC-e tab the state comes from ufNFe. EX replaces the city with the fixed code
    // 9999999 and the name EXTERIOR, whatever address is stored, and the name goes out without the
    // code prefix.
    ctx.nfc = false;
    ctx.notaImportadaDoXml = true;
    ctx.ufNFe = QStringLiteral("EX");
    const DestinatarioMontado fora = montar(30, QString(), QStringLiteral("FORNECEDOR X"));
    ASSERT_TRUE(fora.dest);
    EXPECT_EQ(fora.dest->_xNome, QStringLiteral("FORNECEDOR X"));
    EXPECT_EQ(fora.dest->_UF, QStringLiteral("EX"));
    EXPECT_EQ(fora.dest->_cMun, QStringLiteral("9999999"));
    EXPECT_EQ(fora.dest->_xMun, QStringLiteral("EXTERIOR"));
    EXPECT_EQ(fora.dest->_idDest, 3);
    EXPECT_TRUE(fora.dest->_tipoDestinatario.isEmpty());
    EXPECT_TRUE(fora.dest->_tipoCliente.isEmpty());

    // From AL to SE the operation is interstate, so _idDest becomes 2. The context is still that
    // of the NF-e tab, which is what lets isentoIcms be true for customer 10; the same customer
    // gets false on the sale tab.
    ctx.ufNFe = QStringLiteral("SE");
    const DestinatarioMontado isento = montar(10, QString(), QStringLiteral("JOSE"));
    ASSERT_TRUE(isento.dest);
    EXPECT_EQ(isento.dest->_idDest, 2);
    EXPECT_TRUE(isento.isentoIcms);
    // Customer 20 becomes exempt through the value '1' in dsIsento. Customer 60 is the
    // counter-check, so the flag follows the customer and is not simply on for the whole tab.
    executar(QStringLiteral("update Cliente set dsIsento = '1' where cdPessoa = 20"));
    EXPECT_TRUE(montar(20, QString(), QStringLiteral("M")).isentoIcms);
    EXPECT_FALSE(montar(60, QString(), QStringLiteral("A")).isentoIcms);
}

// A customer with several address rows (another program wrote them, an empty
// one first): the sale's recipient (its receipt and note), the NFC-e's
// customer data, the customer record and the printed copies take the same one
// on both engines, whatever the order the rows were written in.
TEST_P(DestinatarioEmBanco, VariasLinhasDeEnderecoOMesmoEmCadaLeitor) {
    executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, dsUF) "
                            "values (60, NULL, '1', 'JATIUCA', 'MACEIO', 'AL')"));
    executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, dsUF) "
                            "values (60, 'RUA DAS FLORES', '10', 'CENTRO', 'MACEIO', 'AL')"));
    executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, dsUF) "
                            "values (60, 'ALAMEDA SANTOS', '20', 'FAROL', 'MACEIO', 'AL')"));

    const DestinatarioMontado venda = montar(60, QString(), QStringLiteral("ANA"));
    ASSERT_TRUE(venda.dest);
    // Joining the fields compares the row as a whole, so a street from one row with a district
    // from another would fail. The outer QString turns the concatenation into a plain string even
    // where Qt's string builder makes + return an expression type. The expected row is the last
    // one written: a reader taking the first row, or the first with a street, fails.
    EXPECT_EQ(QString(venda.dest->_xLgr + QLatin1Char('|') + venda.dest->_nro + QLatin1Char('|') + venda.dest->_xBairro),
              QStringLiteral("ALAMEDA SANTOS|20|FAROL"));
    EXPECT_EQ(buscarDadosClienteNFCe(conexao(), 60).endereco, QStringLiteral("ALAMEDA SANTOS, 20. FAROL, MACEIO - AL."));
    const std::unique_ptr<TCliente> cliente = TNEGCliente::getCliente(60, false);
    ASSERT_TRUE(cliente && cliente->endereco());
    EXPECT_EQ(QString(cliente->endereco()->nmLogradouro() + QLatin1Char('|') + cliente->endereco()->dsBairro()),
              QStringLiteral("ALAMEDA SANTOS|FAROL"));
    const TEnderecoImpresso impresso = lerEnderecoImpresso(conexao(), 60);
    EXPECT_EQ(QString(impresso.logradouro + QLatin1Char('|') + impresso.numero + QLatin1Char('|') + impresso.bairro),
              QStringLiteral("ALAMEDA SANTOS|20|FAROL"));
}

// The same with several telephone rows (one without a number written first):
// the sale's recipient takes the number the printed A4 shows.
TEST_P(DestinatarioEmBanco, VariasLinhasDeTelefoneOMesmoNaVendaENoA4) {
    executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsUF) values (60, 'RUA A', '1', 'AL')"));
    executar(QStringLiteral("insert into Telefone (cdPessoa, nmTelefone) values (60, NULL)"));
    executar(QStringLiteral("insert into Telefone (cdPessoa, nmTelefone) values (60, '98888-7777')"));
    executar(QStringLiteral("insert into Telefone (cdPessoa, nmTelefone) values (60, '3333-1111')"));
    // The printed copy keeps the number as stored, while the record keeps digits only: 3333-1111
    // becomes 33331111. Both must pick the same row, neither the one with NULL nor the first with
    // a number.
    EXPECT_EQ(lerTelefoneImpresso(conexao(), 60), QStringLiteral("3333-1111"));
    const DestinatarioMontado venda = montar(60, QString(), QStringLiteral("ANA"));
    ASSERT_TRUE(venda.dest);
    EXPECT_EQ(venda.dest->_fone, QStringLiteral("33331111"));
}

// The telephone is the person's, not the address's: a customer without an
// address row (ANA) still gets the number on the sale's recipient, the main
// one of several as the printed A4 shows it.
TEST_P(DestinatarioEmBanco, TelefoneDaPessoaSemLinhaDeEndereco) {
    executar(QStringLiteral("insert into Telefone (cdPessoa, nmTelefone) values (60, NULL)"));
    executar(QStringLiteral("insert into Telefone (cdPessoa, nmTelefone) values (60, '(82) 98888-7777')"));
    executar(QStringLiteral("insert into Telefone (cdPessoa, nmTelefone) values (60, '(82) 3333-1111')"));
    // Both tabs are tried, since the telephone must not depend on which of them builds the record.
    // The empty street confirms that no address row was involved.
    for (const bool nfc : {true, false}) {
        SCOPED_TRACE(nfc ? "NFC-e" : "NF-e");
        ctx.nfc = nfc;
        const DestinatarioMontado venda = montar(60, QString(), QStringLiteral("ANA"));
        ASSERT_TRUE(venda.dest);
        EXPECT_TRUE(venda.dest->_xLgr.isEmpty());
        EXPECT_EQ(venda.dest->_fone, QStringLiteral("8233331111"));
        EXPECT_EQ(lerTelefoneImpresso(conexao(), 60), QStringLiteral("(82) 3333-1111"));
    }
}

TEST_P(DestinatarioEmBanco, VendedorPorPerfil) {
    ctx.codigoOperador = QStringLiteral("52");
    // The operator replaces the seller passed in (52 instead of 50) until a pre-sale is typed;
    // from then on the argument counts again, so the pre-sale's seller is not lost.
    ctx.perfil.vendedorEhOperador = true;
    EXPECT_EQ(montar(20, QString(), QStringLiteral("M")).dest->_codigoVendedor, QStringLiteral("52"));
    ctx.prevendaDigitada = true;
    EXPECT_EQ(montar(20, QString(), QStringLiteral("M")).dest->_codigoVendedor, QStringLiteral("50"));

    // Resetting the profile leaves the rest of the context alone: prevendaDigitada is still true.
    // The customer's default seller 51 therefore wins even with a pre-sale typed, unlike the
    // operator above.
    ctx.perfil = {};
    ctx.perfil.vendedorPadraoDoCliente = true;
    EXPECT_EQ(montar(20, QString(), QStringLiteral("M")).dest->_codigoVendedor, QStringLiteral("51"));
    // The default consumer, or a customer without a default seller, keeps the argument.
    executar(QStringLiteral("update Cliente set cdPessoa_1 = 51 where cdPessoa = 3"));
    // The update has just given the default consumer a seller of its own, so 50 here shows that
    // this customer is left out of the rule and not that a value was lacking.
    EXPECT_EQ(montar(3, QString(), QStringLiteral("CONSUMIDOR FINAL")).dest->_codigoVendedor, QStringLiteral("50"));
    EXPECT_EQ(montar(60, QString(), QStringLiteral("ANA")).dest->_codigoVendedor, QStringLiteral("50"));
}

TEST_P(DestinatarioEmBanco, PesquisaDePessoasPorModo) {
    const QStringList clientes{QStringLiteral("C")};
    using M = ModoPesquisaPessoa;
    // Active persons of the roles only, individuals and companies alike.
    EXPECT_EQ(codigos(pesquisarPessoas(conexao(), clientes, M::Nome, QString())),
              (QStringList{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("60")}));
    // Typed text matches whatever its case: «jos» finds JOSÉ DA SILVA.
    EXPECT_EQ(codigos(pesquisarPessoas(conexao(), clientes, M::Nome, QStringLiteral("jos"))),
              QStringList{QStringLiteral("10")});
    EXPECT_EQ(codigos(pesquisarPessoas(conexao(), clientes, M::CpfCnpj, QStringLiteral("1122"))),
              QStringList{QStringLiteral("20")});
    // Company name: the company by its razão social, an individual by its name.
    EXPECT_EQ(codigos(pesquisarPessoas(conexao(), clientes, M::RazaoSocial, QStringLiteral("mercado bom l"))),
              QStringList{QStringLiteral("20")});
    EXPECT_EQ(codigos(pesquisarPessoas(conexao(), clientes, M::RazaoSocial, QStringLiteral("ANA"))),
              QStringList{QStringLiteral("60")});
    // An empty list of roles finds nobody; it does not mean all roles.
    EXPECT_TRUE(pesquisarPessoas(conexao(), {}, M::Nome, QString()).empty());
    // A quote typed is only text.
    EXPECT_TRUE(pesquisarPessoas(conexao(), clientes, M::Nome, QStringLiteral("' or '1'='1")).empty());

    // Codes are prefix searches: 12 lists 12, 120 and 1234.
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (12, 'DOZE', 'F', 'C', 'S')"));
    // Each person added here also gets the document row that fits its existir: F in P_Fisica, J in
    // P_Juridica.
    executar(QStringLiteral("insert into P_Fisica (cdPessoa, dsCPF) values (12, '1')"));
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (120, 'CENTO', 'J', 'C', 'S')"));
    executar(QStringLiteral("insert into P_Juridica (cdPessoa, CGC) values (120, '2')"));
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (1234, 'MIL', 'F', 'C', 'S')"));
    executar(QStringLiteral("insert into P_Fisica (cdPessoa, dsCPF) values (1234, '3')"));
    EXPECT_EQ(codigos(pesquisarPessoas(conexao(), clientes, M::Codigo, QStringLiteral("12"))),
              (QStringList{QStringLiteral("12"), QStringLiteral("120"), QStringLiteral("1234")}));

    // Columns of a row; a person without an address has empty state and street.
    const auto jose = pesquisarPessoas(conexao(), clientes, M::Codigo, QStringLiteral("10"));
    // The size is asserted first because indexing an empty vector is undefined behaviour. One row
    // is expected for «10», since no other code in the table begins with those digits.
    ASSERT_EQ(jose.size(), 1u);
    EXPECT_EQ(jose[0].Nome, QStringLiteral("JOSÉ DA SILVA"));
    EXPECT_EQ(jose[0].CPF_CNPJ, cenario::CPF_JOSE);
    EXPECT_EQ(jose[0].UF, QStringLiteral("AL"));
    EXPECT_EQ(jose[0].Cadastro, QStringLiteral("CLIENTE"));
    EXPECT_TRUE(jose[0].Razao.isEmpty());
    const auto ana = pesquisarPessoas(conexao(), clientes, M::Codigo, QStringLiteral("60"));
    ASSERT_EQ(ana.size(), 1u);
    EXPECT_TRUE(ana[0].UF.isEmpty());
    EXPECT_TRUE(ana[0].Logradouro.isEmpty());

    // Several roles.
    const auto fornecedores =
        pesquisarPessoas(conexao(), {QStringLiteral("D"), QStringLiteral("F")}, M::Nome, QString());
    // Cadastro is the role written out: CLIENTE for the customer above, FORNECEDOR for this
    // supplier.
    ASSERT_EQ(fornecedores.size(), 1u);
    EXPECT_EQ(fornecedores[0].Cadastro, QStringLiteral("FORNECEDOR"));
}

// The wildcards and quotes an operator types stand for themselves in the
// person search, on every engine: never an engine's error, never a list of
// everybody.
TEST_P(DestinatarioEmBanco, CaracteresDoLikeDigitadosValemComoEscritos) {
    // Every name starts with a different character that LIKE or a quoted SQL text could treat
    // specially, so a search for that character has exactly one right answer.
    const std::pair<int, const char*> nomes[] = {
        {70, "%PROMO"}, {71, "_SUBLINHADO"}, {72, "\\BARRA"}, {73, "[COLCHETE]"}, {74, "'ASPAS"}, {75, "!EXCLAMA"}};
    db::Query q(conexao());
    for (const auto& [codigo, nome] : nomes) {
        q.setSQL(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (:C, :N, 'F', "
                                "'C', 'S')"));
        q.param(QStringLiteral("C"), codigo).param(QStringLiteral("N"), QString::fromUtf8(nome));
        q.execSQL();
        q.setSQL(QStringLiteral("insert into P_Fisica (cdPessoa, dsCPF) values (:C, :D)"));
        q.param(QStringLiteral("C"), codigo).param(QStringLiteral("D"), QString::number(codigo));
        q.execSQL();
    }
    const QStringList clientes{QStringLiteral("C")};
    // The last three cases have empty results because a wildcard would betray itself there: A_ and
    // _N would find ANA, and J%S would find JOSÉ. In the same way a bare % or _ would list
    // everybody instead of one person.
    const std::pair<const char*, QStringList> casos[] = {
        {"%", {"70"}}, {"%P", {"70"}}, {"_", {"71"}}, {"\\", {"72"}}, {"\\B", {"72"}}, {"[", {"73"}},
        {"[COLCHETE]", {"73"}}, {"'", {"74"}}, {"!", {"75"}}, {"A_", {}}, {"J%S", {}}, {"_N", {}},
    };
    for (const auto& [texto, esperados] : casos) {
        SCOPED_TRACE(texto);
        // An engine that rejects the text throws. Catching it here records the failure under the
        // traced text and lets the other cases run.
        try {
            EXPECT_EQ(codigos(pesquisarPessoas(conexao(), clientes, ModoPesquisaPessoa::Nome, QString::fromUtf8(texto))),
                      esperados);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "erro do banco: " << e.what();
        }
    }
}

// The seller's name the note screen shows is in capitals on every engine,
// letters beyond ASCII included (SQLite's UPPER folds only ASCII).
TEST_P(DestinatarioEmBanco, NomeDoVendedorComAcentoEmMaiusculas) {
    // The name also ends in a bar, which must be gone from the result, so the function cleans the
    // text as well as folding its case.
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values "
                            "(57, 'José da Conceição|', 'F', 'U', 'S')"));
    QString nome;
    ASSERT_TRUE(retornarNomeVendedor(conexao(), 57, nome));
    EXPECT_EQ(nome, QStringLiteral("JOSÉ DA CONCEIÇÃO"));
}

// TEST_P only declares the tests; this line gives them their engines and makes each one run per
// engine.
INSTANCIAR_EM_CADA_BANCO(DestinatarioEmBanco);

} // namespace arquivo_DestinatarioTest
