/*
 * Checks how a customer is loaded by code and how the net value of purchases in a period is worked
 * out. Two fixtures build on PessoasEmBanco: SetUp inserts base rows, a test adds or changes some,
 * then calls static methods of TDAOCliente or TNEGCliente and compares what comes back. Rows and
 * results meet through the database, so the literals in SetUp and the expected values must change
 * together. The last test touches no table: it compares the SQL text expanded for SQL Server.
 */
#include <gtest/gtest.h>

#include "core/DAOCliente.h"
#include "core/NEGCliente.h"
#include "platform/db/Dialeto.h"
#include "tests/core/PessoasEmBanco.h"
#include "tests/fixtures/FusoDoComputador.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_DAOClienteTest {

// --- the customer by code ---------------------------------------------------------

class ClienteEmBanco : public PessoasEmBanco {
protected:
    // Seeds two contrasting customers: 50 has the optional data filled in, 51 has nulls in its
    // place. The tests below quote these values, so a change here must be carried into their
    // expectations.
    void SetUp() override {
        PessoasEmBanco::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so
        // without this test the inserts would go on with no usable database.
        if (IsSkipped() || HasFatalFailure()) return;
        executar(QStringLiteral("insert into Fator (idFator, dsFator, vlFator, diasExpiracao) "
                                "values (3, 'Ouro', 0.1, 30)"));

        // An individual, loyalty member, wholesale.
        inserirPessoa(50, QStringLiteral("José da Silva"), QStringLiteral("C"), QStringLiteral("F"));
        executar(QStringLiteral("update Pessoa set dtCadastro = :dt where cdPessoa = 50"),
                 {{"dt", QDateTime(QDate(2020, 1, 15), QTime(9, 30))}});
        // The blanks around the CPF are deliberate: the lookup has to return it trimmed. For an
        // individual, dsNaturalidade is the column that comes back as apelido().
        executar(QStringLiteral("insert into P_Fisica (cdPessoa, dsCPF, dsNaturalidade) "
                                "values (50, ' 12345678909 ', 'Zezinho')"));
        executar(QStringLiteral("insert into Cliente (cdPessoa, vlDescVista, dsAtacado, idFator, dsIsento, "
                                "dtFidelizacao, cdTabelaPreco, dsPreVenda) values (50, 5.5, 'S', 3, 'ISENTO', :dt, "
                                "2, 'Entregar pela manhã')"),
                 {{"dt", QDateTime(QDate(2024, 3, 1), QTime(10, 0))}});

        // A company without loyalty, price table or wholesale.
        inserirPessoa(51, QStringLiteral("Mercado Bom Preço"), QStringLiteral("C"), QStringLiteral("J"));
        // For a company the nickname comes from nmContato, and the CGC is expected back with its
        // punctuation kept.
        executar(QStringLiteral("insert into P_Juridica (cdPessoa, CGC, nmRazao, nmContato) "
                                "values (51, '12.345.678/0001-95', 'Bom Preço Comércio Ltda', 'Ana')"));
        executar(QStringLiteral("insert into Cliente (cdPessoa, vlDescVista, dsAtacado, idFator, cdTabelaPreco) "
                                "values (51, NULL, 'N', NULL, NULL)"));
    }
};

// Follows each stored column to the accessor that exposes it, since several names differ between
// the two. The second argument true asks for active customers, so this also shows that 50 counts
// as active.
TEST_P(ClienteEmBanco, PessoaFisicaComFatorDeFidelidade) {
    const auto c = TDAOCliente::getCliente(50, true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->codigo(), 50);
    EXPECT_EQ(c->nome(), QStringLiteral("José da Silva"));
    EXPECT_TRUE(c->isPessoaFisica());
    EXPECT_EQ(c->CPF_CNPJ(), QStringLiteral("12345678909"));
    EXPECT_EQ(c->apelido(), QStringLiteral("Zezinho"));
    // Read through the base type, apelido() gives the TPessoa value, which stays empty; the
    // nickname belongs to TCliente. Code holding a TPessoa reference therefore does not see
    // "Zezinho".
    EXPECT_TRUE(static_cast<const TPessoa&>(*c).apelido().isEmpty());
    EXPECT_TRUE(c->razaoSocial().isEmpty());
    // The 5.5 stored in column vlDescVista arrives here, while the accessor named vlDescVista()
    // stays at 0.0, as checked further down.
    EXPECT_DOUBLE_EQ(c->descontoPercentual(), 5.5);
    EXPECT_TRUE(c->isAtacado());
    EXPECT_EQ(c->dsIsento(), QStringLiteral("ISENTO"));
    EXPECT_EQ(c->cdTabelaPreco(), 2);
    EXPECT_EQ(c->observacaoPrevenda(), QStringLiteral("Entregar pela manhã"));
    EXPECT_TRUE(c->ativo());
    EXPECT_EQ(c->dtCadastro(), QDateTime(QDate(2020, 1, 15), QTime(9, 30)));
    EXPECT_EQ(c->dtFidelizacao(), QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    // Fatal check, because the next lines dereference the pointer.
    ASSERT_NE(c->fator(), nullptr);
    EXPECT_EQ(c->fator()->idFator(), 3);
    // Currency's raw value counts ten-thousandths: 0.1 x 10000 = 1000. The other raw amounts in
    // these tests use the same scale.
    EXPECT_EQ(c->fator()->vlFator(), Currency::deBruto(1000));
    EXPECT_EQ(c->fator()->diasExpiracao(), 30);
    // Not read here.
    EXPECT_EQ(c->endereco(), nullptr);
    // These two keep their defaults after a lookup by code, so zero here does not mean that the
    // database holds zero.
    EXPECT_EQ(c->vlDescVista(), 0.0);
    EXPECT_EQ(c->tioPremioFidelizacao(), 0);
}

// Enrolled on a day whose midnight the computer's zone skipped (summer time
// began at 00:00 in São Paulo): still a loyalty member, enrolled that day.
TEST_P(ClienteEmBanco, FidelizadoNumDiaSemMeiaNoiteContinuaFidelizado) {
    // Named so that it lives until the test ends; an unnamed temporary would be destroyed at the
    // end of this statement, before the dates are read.
    const FusoDoComputador fuso("America/Sao_Paulo");
    // An ASSERT inside the lambda returns from the lambda alone, so the remaining days are still
    // tried. The text in como tells which way of storing the day failed.
    auto conferir = [](const QDate& dia, const char* como) {
        const auto c = TDAOCliente::getCliente(50, true);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(TNEGCliente::isClienteFidelizado(c.get())) << dia.toString(Qt::ISODate).toStdString() << como;
        // Compares the date alone: midnight does not exist on these days in this zone, so the time
        // of day cannot be relied on.
        EXPECT_EQ(c->dtFidelizacao().date(), dia) << como;
    };
    for (const QDate& dia : {QDate(2018, 11, 4), QDate(1999, 10, 3)}) {
        // Binds a QDate, leaving the conversion to the database layer. The second update writes
        // midnight as literal text instead, because a local QDateTime cannot hold that moment in
        // this zone.
        executar(QStringLiteral("update Cliente set dtFidelizacao = :dt where cdPessoa = 50"), {{"dt", dia}});
        conferir(dia, " (gravada pelo programa)");
        // As the back office keeps a day: at its midnight.
        executar(QStringLiteral("update Cliente set dtFidelizacao = '%1 00:00:00' where cdPessoa = 50")
                     .arg(dia.toString(Qt::ISODate)));
        conferir(dia, " (gravada à meia-noite)");
    }
}

// Null columns have to become neutral values: discount 0.0, price table 0, no factor object and an
// invalid enrolment date. SetUp fills dtCadastro for customer 50 alone, so here it is invalid too.
TEST_P(ClienteEmBanco, PessoaJuridicaSemFidelidadeNemTabela) {
    const auto c = TDAOCliente::getCliente(51, false);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->isPessoaFisica());
    EXPECT_EQ(c->CPF_CNPJ(), QStringLiteral("12.345.678/0001-95"));
    EXPECT_EQ(c->apelido(), QStringLiteral("Ana"));
    EXPECT_EQ(c->razaoSocial(), QStringLiteral("Bom Preço Comércio Ltda"));
    EXPECT_EQ(c->descontoPercentual(), 0.0);
    EXPECT_FALSE(c->isAtacado());
    EXPECT_EQ(c->cdTabelaPreco(), 0);
    EXPECT_EQ(c->fator(), nullptr);
    EXPECT_FALSE(c->dtFidelizacao().isValid());
    EXPECT_FALSE(c->dtCadastro().isValid());
}

// Sets apart two cases that look alike: idFator 0 gives no factor object, the same as null, while
// a non-zero code gives an object even if no such factor exists.
TEST_P(ClienteEmBanco, FatorZeroOuInexistente) {
    executar(QStringLiteral("update Cliente set idFator = 0 where cdPessoa = 51"));
    EXPECT_EQ(TDAOCliente::getCliente(51, true)->fator(), nullptr);
    // A code with no factor row still gives a (empty) factor.
    executar(QStringLiteral("update Cliente set idFator = 8 where cdPessoa = 51"));
    const auto c = TDAOCliente::getCliente(51, true);
    ASSERT_NE(c->fator(), nullptr);
    // The empty factor reports 0, not the 8 stored in Cliente, so a non-null fator() does not
    // prove that a factor was found.
    EXPECT_EQ(c->fator()->idFator(), 0);
}

// Null covers three cases that the caller cannot tell apart: the person is not a customer, the
// code does not exist, or the customer is inactive and the caller asked for active ones.
TEST_P(ClienteEmBanco, QuemNaoEClienteOuEstaInativoNaoEEncontrado) {
    inserirPessoa(52, QStringLiteral("Fornecedor X"), QStringLiteral("F"), QStringLiteral("J"));
    // The last argument is the active flag. No Cliente or P_Fisica row is added for 53, which the
    // end of this test depends on.
    inserirPessoa(53, QStringLiteral("Cliente Antigo"), QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("N"));
    EXPECT_EQ(TDAOCliente::getCliente(52, false), nullptr);
    EXPECT_EQ(TDAOCliente::getCliente(99, false), nullptr);
    EXPECT_EQ(TDAOCliente::getCliente(53, true), nullptr);
    const auto inativo = TDAOCliente::getCliente(53, false);
    ASSERT_NE(inativo, nullptr);
    EXPECT_FALSE(inativo->ativo());
    // Without a Cliente row the person is still a customer.
    EXPECT_EQ(inativo->cdTabelaPreco(), 0);
    // The optional tables are left joined, so their missing rows give defaults instead of making
    // the person disappear.
    EXPECT_EQ(inativo->fator(), nullptr);
}

// Type, kind, active and wholesale flags are all stored in lower case here. A case-sensitive
// comparison of the type or active flag would make the lookup return null; one of the others would
// give a wrong answer on a customer that was found.
TEST_P(ClienteEmBanco, MarcasComparadasSemDiferencaDeMaiusculas) {
    inserirPessoa(54, QStringLiteral("Minúsculas"), QStringLiteral("c"), QStringLiteral("f"), QStringLiteral("s"));
    executar(QStringLiteral("insert into P_Fisica (cdPessoa, dsCPF, dsNaturalidade) values (54, '1', 'Mi')"));
    executar(QStringLiteral("insert into Cliente (cdPessoa, dsAtacado) values (54, 's')"));
    const auto c = TDAOCliente::getCliente(54, true);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isPessoaFisica());
    EXPECT_TRUE(c->ativo());
    EXPECT_TRUE(c->isAtacado());
    EXPECT_EQ(c->apelido(), QStringLiteral("Mi"));
    EXPECT_EQ(c->CPF_CNPJ(), QStringLiteral("1"));
}

// TNEGCliente adds the address that TDAOCliente leaves null, and cleans its text on the way.
TEST_P(ClienteEmBanco, NEGAnexaOEnderecoPrincipalLimpo) {
    executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, cdCidade, "
                            "cdMunicipio, dsUF) values (50, 'Rua D''Ávila', '10', 'Água Verde', 'Blumenau', "
                            "'4202404', '4202404', 'SC')"));
    const auto c = TNEGCliente::getCliente(50, false);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->endereco(), nullptr);
    // The doubled quote in the SQL stores D'Ávila. Cleaning turns the apostrophe into a blank and
    // drops the accent, giving "D Avila".
    EXPECT_EQ(c->endereco()->nmLogradouro(), QStringLiteral("Rua D Avila"));
    EXPECT_EQ(c->endereco()->dsBairro(), QStringLiteral("Agua Verde"));
    EXPECT_EQ(c->endereco()->cdPessoa(), 50);
    // Attaching the address must not lose the factor already loaded by the customer lookup.
    ASSERT_NE(c->fator(), nullptr);

    // Without an address row: an empty address.
    const auto semEndereco = TNEGCliente::getCliente(51, false);
    ASSERT_NE(semEndereco->endereco(), nullptr);
    EXPECT_TRUE(semEndereco->endereco()->nmLogradouro().isEmpty());

    // An unknown code stays null through this layer as well; no empty customer is made up to hold
    // an address.
    EXPECT_EQ(TNEGCliente::getCliente(99, false), nullptr);
}

TEST_P(ClienteEmBanco, ErroDoBancoPassaSemMudar) {
    // Customer 50 is an individual, yet dropping the company table breaks the lookup, because one
    // statement joins both tables.
    modulo().conexao().executar(QStringLiteral("drop table P_Juridica"));
    // The failure must reach the caller as an exception; a null result would be read as "customer
    // not found".
    EXPECT_THROW(TNEGCliente::getCliente(50, false), db::ErroBanco);
}

INSTANCIAR_EM_CADA_BANCO(ClienteEmBanco);

// --- net purchases in a period ------------------------------------------------------

class ComprasDoClienteEmBanco : public PessoasEmBanco {
protected:
    void SetUp() override {
        PessoasEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The purchase calls take a whole customer, but the code is all that is set here; it
        // matches the 60 used in the sales below.
        cliente.setCodigo(60);
        // The three products cover the values of the exclusion flag: 1 is excluded from loyalty,
        // while 0 and null both count as ordinary products.
        executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, excluirProdutoFidelidade) "
                                "values (1, 'Cigarro', 1)"));
        executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, excluirProdutoFidelidade) "
                                "values (2, 'Arroz', 0)"));
        executar(QStringLiteral("insert into Produto (cdProduto, nmProduto, excluirProdutoFidelidade) "
                                "values (3, 'Feijão', NULL)"));
    }

    // Inserts the sale header. ds, cd and status together tie it to its cash rows and items, so
    // pass the same three to caixa and item. With no emissao the sale is issued at midnight of the
    // stamp's day, and an empty cancelado is meant as null.
    void lancamento(const QString& ds, int cd, const QString& status, const QDateTime& dataHora,
                    const QVariant& cancelado = {}, const QDateTime& emissao = {}) {
        executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtDataHora, dtEmissao, "
                                "dsCancelado) values (:ds, :cd, :st, :dh, :em, :canc)"),
                 {{"ds", ds},
                  {"cd", cd},
                  {"st", status},
                  {"dh", dataHora},
                  {"em", emissao.isValid() ? emissao : QDateTime(dataHora.date(), QTime(0, 0))},
                  {"canc", cancelado}});
    }
    // The defaults describe a row that counts as a purchase. Changing extenso to customer credit,
    // or dsCaixa to another kind of entry, takes it out of the total.
    void caixa(const QString& ds, int cd, const QString& status, double valor,
               const QString& extenso = QStringLiteral("Dinheiro"),
               const QString& dsCaixa = QStringLiteral("Venda de Produtos")) {
        executar(QStringLiteral("insert into Caixa (dsLancamento, cdPessoa, dsStatus, vlValor, dsExtenso, dsCaixa) "
                                "values (:ds, :cd, :st, :v, :ext, :cx)"),
                 {{"ds", ds}, {"cd", cd}, {"st", status}, {"v", valor}, {"ext", extenso}, {"cx", dsCaixa}});
    }
    // A line is worth qtd x unitario, and it lowers the net value when its product is excluded and
    // the line is not cancelled. Give each line of a sale its own numero.
    void item(const QString& ds, int cd, const QString& status, int numero, int produto, double qtd, double unitario,
              const QVariant& cancelado = {}) {
        executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                "vlUnitario, dsCancelado) values (:ds, :cd, :st, :n, :p, :q, :u, :canc)"),
                 {{"ds", ds}, {"cd", cd}, {"st", status}, {"n", numero}, {"p", produto}, {"q", qtd}, {"u", unitario},
                  {"canc", cancelado}});
    }
    // A sale of 100,00 paid 60,00 in cash and 40,00 by card, 30,00 of it on an
    // excluded product.
    void vendaDeCem(const QString& ds, const QDateTime& quando) {
        lancamento(ds, 60, QStringLiteral("F"), quando);
        caixa(ds, 60, QStringLiteral("F"), 60.0);
        caixa(ds, 60, QStringLiteral("F"), 40.0, QStringLiteral("Cartao"));
        item(ds, 60, QStringLiteral("F"), 1, 1, 2, 15.0);
        // Products 2 and 3 add 50,00 and 4 x 5,00 = 20,00, which must not be deducted. Product 1
        // takes off 2 x 15,00, so the sale is worth 70,00 net.
        item(ds, 60, QStringLiteral("F"), 2, 2, 1, 50.0);
        item(ds, 60, QStringLiteral("F"), 3, 3, 4, 5.0);
    }
    // Passes each day as its first moment; the last day still counts in full, because the period
    // is taken by day.
    Currency liquido(QDate inicio, QDate fim) {
        return TNEGCliente::GetValorLiquidoComprasCliente(inicio.startOfDay(), fim.startOfDay(), cliente);
    }
    // Day comes before month, the year is fixed at 2024 to match the period below, and the time
    // defaults to noon.
    static QDateTime em(int dia, int mes, int h = 12, int m = 0, int s = 0) {
        return QDateTime(QDate(2024, mes, dia), QTime(h, m, s));
    }

    TCliente cliente;
    // The usual period, May 2024. Inside liquido the parameters of the same names hide these two
    // fields.
    const QDate inicio{2024, 5, 1};
    const QDate fim{2024, 5, 31};
};

TEST_P(ComprasDoClienteEmBanco, VendasMenosProdutosForaDaFidelidade) {
    vendaDeCem(QStringLiteral("000001"), em(10, 5, 14));
    EXPECT_EQ(liquido(inicio, fim), Currency::deBruto(700000));
    // The data layer gives the same 70,00 when called directly, here with noon at both ends of the
    // period.
    EXPECT_EQ(TDAOCliente::GetValorLiquidoComprasCliente(em(1, 5), em(31, 5), cliente), Currency::deBruto(700000));
}

TEST_P(ComprasDoClienteEmBanco, SemComprasOuSoProdutosExcluidosDaZero) {
    // With no rows an SQL sum is null, not zero, and the result must still come out as zero.
    EXPECT_TRUE(liquido(inicio, fim).eZero());
    // Excluded items above the cash rows: never negative.
    lancamento(QStringLiteral("000002"), 60, QStringLiteral("F"), em(10, 5));
    caixa(QStringLiteral("000002"), 60, QStringLiteral("F"), 10.0);
    // 3 x 12,50 = 37,50 against 10,00 received would give -27,50; the result is held at zero.
    item(QStringLiteral("000002"), 60, QStringLiteral("F"), 1, 1, 3, 12.5);
    EXPECT_TRUE(liquido(inicio, fim).eZero());
}

// An excluded product's line cancelled in the sale ('S', in any case, with
// trailing blanks) was not bought and takes nothing off; one another program
// marked 'N' (not cancelled) was, and does.
TEST_P(ComprasDoClienteEmBanco, ItemCanceladoNaVendaNaoDescontaComoExcluido) {
    vendaDeCem(QStringLiteral("000001"), em(10, 5, 14));
    // This line and the next are worth 20,00 and 2 x 4,00 = 8,00. Were they deducted, the result
    // would be 42,00 instead of 70,00.
    item(QStringLiteral("000001"), 60, QStringLiteral("F"), 4, 1, 1, 20.0, QStringLiteral("S"));
    item(QStringLiteral("000001"), 60, QStringLiteral("F"), 5, 1, 2, 4.0, QStringLiteral("s "));
    EXPECT_EQ(liquido(inicio, fim), Currency::deBruto(700000));
    item(QStringLiteral("000001"), 60, QStringLiteral("F"), 6, 1, 1, 5.0, QStringLiteral("N"));
    // The line marked 'N' adds 5,00 to the 30,00 already excluded: 100,00 - 35,00 = 65,00.
    EXPECT_EQ(liquido(inicio, fim), Currency::deBruto(650000));
}

// Every sale has an amount with a different digit, so a wrong total shows which one slipped in or
// out: B and C give 10 + 200 = 210,00, A would add 1 and D 1000. B and C also show that statuses E
// and B count as sales, like F.
TEST_P(ComprasDoClienteEmBanco, PeriodoPorDiaComAsDuasPontasIncluidas) {
    lancamento(QStringLiteral("A"), 60, QStringLiteral("F"), em(30, 4, 23, 59, 59));  // before
    caixa(QStringLiteral("A"), 60, QStringLiteral("F"), 1.0);
    lancamento(QStringLiteral("B"), 60, QStringLiteral("E"), em(1, 5, 0, 0, 0));      // first moment
    caixa(QStringLiteral("B"), 60, QStringLiteral("E"), 10.0);
    lancamento(QStringLiteral("C"), 60, QStringLiteral("B"), em(31, 5, 23, 59, 30));  // last day, 23:59
    caixa(QStringLiteral("C"), 60, QStringLiteral("B"), 200.0);
    lancamento(QStringLiteral("D"), 60, QStringLiteral("F"), em(1, 6, 0, 0, 0));      // after
    caixa(QStringLiteral("D"), 60, QStringLiteral("F"), 1000.0);
    EXPECT_EQ(liquido(inicio, fim), Currency::deBruto(2100000));

    // The times given with the period do not narrow it.
    EXPECT_EQ(TNEGCliente::GetValorLiquidoComprasCliente(em(1, 5, 18), em(31, 5, 8), cliente),
              Currency::deBruto(2100000));
    // A one-day period.
    EXPECT_EQ(liquido(fim, fim), Currency::deBruto(2000000));
}

// A sale stored after midnight in a shift opened the day before is the
// business day's it is issued on (dtEmissao), its stamp (dtDataHora) the next
// day's: the sale and its excluded products count together by the day of
// issue, on the period's first and last days alike. F, of 10/05, is inside.
TEST_P(ComprasDoClienteEmBanco, VendaDepoisDaMeiaNoiteContaInteiraNoDiaDeEmissao) {
    // esperado is the raw amount for the whole period, sale F included: 70,00 from F, plus 70,00
    // from E when E falls inside.
    struct Caso {
        const char* nome;
        QDateTime carimbo;
        QDate emissao;
        qint64 esperado;
    };
    const Caso casos[] = {
        // Issued on the last day, stamped on the next: in, 70,00 of it.
        {"emitida no último dia", em(1, 6, 0, 10), fim, 1400000},
        // Issued the day before the first, stamped on the first: out.
        {"emitida na véspera do primeiro dia", em(1, 5, 0, 10), inicio.addDays(-1), 700000},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both cases reuse the codes E and F, so rows left from the first would be added to the
        // second. Items and cash rows go before the sales they belong to.
        executar(QStringLiteral("delete from IteLcto"));
        executar(QStringLiteral("delete from Caixa"));
        executar(QStringLiteral("delete from Lancto"));
        lancamento(QStringLiteral("E"), 60, QStringLiteral("F"), c.carimbo, {}, QDateTime(c.emissao, QTime(0, 0)));
        caixa(QStringLiteral("E"), 60, QStringLiteral("F"), 100.0);
        // The excluded 30,00 shows whether cash and items follow the same date. With items taken
        // by stamp instead, the first case would give 170,00 and the second 40,00.
        item(QStringLiteral("E"), 60, QStringLiteral("F"), 1, 1, 1, 30.0);
        vendaDeCem(QStringLiteral("F"), em(10, 5));
        EXPECT_EQ(liquido(inicio, fim), Currency::deBruto(c.esperado));
    }
}

TEST_P(ComprasDoClienteEmBanco, SoVendasValidasDoClienteEmCaixaDeVenda) {
    vendaDeCem(QStringLiteral("000001"), em(10, 5));
    // Cancelled, another status, another customer: none counts.
    lancamento(QStringLiteral("X1"), 60, QStringLiteral("F"), em(11, 5), QStringLiteral("S"));
    caixa(QStringLiteral("X1"), 60, QStringLiteral("F"), 500.0);
    // The excluded item checks the deduction too: if cancelled sales were skipped for cash but not
    // for items, 500,00 would come off and the result would fall to zero.
    item(QStringLiteral("X1"), 60, QStringLiteral("F"), 1, 1, 1, 500.0);
    lancamento(QStringLiteral("X2"), 60, QStringLiteral("N"), em(11, 5));
    caixa(QStringLiteral("X2"), 60, QStringLiteral("N"), 500.0);
    lancamento(QStringLiteral("X3"), 61, QStringLiteral("F"), em(11, 5));
    caixa(QStringLiteral("X3"), 61, QStringLiteral("F"), 500.0);
    item(QStringLiteral("X3"), 61, QStringLiteral("F"), 1, 1, 1, 500.0);
    // Customer credit used and other kinds of cash rows do not count either.
    caixa(QStringLiteral("000001"), 60, QStringLiteral("F"), 25.0, QStringLiteral("Credito"));
    caixa(QStringLiteral("000001"), 60, QStringLiteral("F"), 25.0, QStringLiteral("CREDITO"));
    caixa(QStringLiteral("000001"), 60, QStringLiteral("F"), 9.0, QStringLiteral("Dinheiro"),
          QStringLiteral("Recebimento"));
    EXPECT_EQ(liquido(inicio, fim), Currency::deBruto(700000));

    // A launch marked "N" as not cancelled counts; flags compare without case.
    lancamento(QStringLiteral("Y1"), 60, QStringLiteral("f"), em(12, 5), QStringLiteral("n"));
    caixa(QStringLiteral("Y1"), 60, QStringLiteral("f"), 5.0, QStringLiteral("Dinheiro"),
          QStringLiteral("VENDA DE PRODUTOS"));
    // Y1 adds 5,00 - 2,00 = 3,00 and the cancelled Y2 adds nothing, so the total goes from 70,00
    // to 73,00.
    item(QStringLiteral("Y1"), 60, QStringLiteral("f"), 1, 1, 1, 2.0);
    lancamento(QStringLiteral("Y2"), 60, QStringLiteral("F"), em(12, 5), QStringLiteral("s"));
    caixa(QStringLiteral("Y2"), 60, QStringLiteral("F"), 500.0);
    EXPECT_EQ(liquido(inicio, fim), Currency::deBruto(730000));
}

TEST_P(ComprasDoClienteEmBanco, ValoresComCentavosSemDesvio) {
    lancamento(QStringLiteral("C1"), 60, QStringLiteral("F"), em(3, 5));
    // Ten additions of 0.1 in binary floating point end just below 1, so this catches a sum that
    // is cut down to fewer decimals instead of rounded.
    for (int i = 0; i < 10; ++i) caixa(QStringLiteral("C1"), 60, QStringLiteral("F"), 0.1);
    item(QStringLiteral("C1"), 60, QStringLiteral("F"), 1, 1, 0.3, 0.7);
    EXPECT_EQ(liquido(inicio, fim), Currency::deBruto(7900));  // 1,00 - 0,21
}

TEST_P(ComprasDoClienteEmBanco, ErroDoBancoPassaSemMudar) {
    // No sale exists here, so the error has to come from the excluded-products query, which must
    // run even when there are no purchases to reduce.
    modulo().conexao().executar(QStringLiteral("drop table IteLcto"));
    EXPECT_THROW(liquido(inicio, fim), db::ErroBanco);
}

INSTANCIAR_EM_CADA_BANCO(ComprasDoClienteEmBanco);

// --- the statements on SQL Server ------------------------------------------------------

TEST(TDAOClienteSqlServer, TextoDasConsultas) {
    // The dialect object is enough to expand the statements; no connection is opened.
    const auto d = db::criarDialeto(db::Motor::SQLServer);
    const QString cliente = d->expandir(TDAOCliente::sqlCliente(false));
    // The left joins keep a person who lacks Cliente, P_Fisica or P_Juridica rows, while the type
    // filter stays in the WHERE clause.
    EXPECT_TRUE(cliente.contains(QStringLiteral("FROM Pessoa P WITH (NOLOCK) LEFT JOIN Cliente C WITH (NOLOCK) ON "
                                                "C.cdPessoa = P.cdPessoa LEFT JOIN P_fisica PF WITH (NOLOCK) ON "
                                                "P.cdPessoa = PF.cdpessoa LEFT JOIN P_Juridica PJ WITH (NOLOCK) ON "
                                                "P.cdpessoa = PJ.cdpessoa WHERE P.cdPessoa = :codigoCliente and "
                                                "UPPER(RTRIM(P.Ser)) = 'C'")))
        << cliente.toStdString();
    // A brace left in the text would mean that a dialect marker was not expanded.
    EXPECT_FALSE(cliente.contains(u'{'));
    EXPECT_FALSE(cliente.contains(QStringLiteral("dsAtivo) =")));
    // The active filter is appended at the end of the statement, and the comparison is exact down
    // to the line break and the final blank.
    EXPECT_TRUE(d->expandir(TDAOCliente::sqlCliente(true))
                    .endsWith(QStringLiteral("\nAND UPPER(RTRIM(P.dsAtivo)) = 'S' ")));

    const QString vendas = d->expandir(TDAOCliente::sqlVendasCliente());
    EXPECT_TRUE(vendas.startsWith(QStringLiteral("select sum(C.vlvalor) as valorLiquido from Lancto L WITH (NOLOCK) "
                                                 "inner join Caixa C WITH (NOLOCK) on ")))
        << vendas.toStdString();
    // The upper bound is exclusive and falls on the day after the last one, so any time on the
    // last day is inside. For 31/05 the limit is the start of 01/06.
    EXPECT_TRUE(vendas.endsWith(QStringLiteral("(L.dtEmissao >= :dtInicial and L.dtEmissao < :dtFinalSeguinte)")));

    const QString excluidos = d->expandir(TDAOCliente::sqlProdutosExcluidosFidelidade());
    EXPECT_TRUE(excluidos.contains(QStringLiteral("FROM Lancto L WITH (NOLOCK) INNER JOIN IteLcto I WITH (NOLOCK) ON")))
        << excluidos.toStdString();
    EXPECT_TRUE(excluidos.contains(QStringLiteral("INNER JOIN Produto P WITH (NOLOCK) ON I.cdProduto = P.cdProduto")));
    // Must stay the same condition as in the sales query; otherwise items would be deducted from
    // sales that were not added, or the reverse.
    EXPECT_TRUE(excluidos.contains(QStringLiteral("(L.dtEmissao >= :dtInicial and L.dtEmissao < :dtFinalSeguinte)")));
}

} // namespace arquivo_DAOClienteTest
