/*
 * Checks the query helpers of the sale screens on each database engine: settings, customer
 * look-up, names, server clock, the NF-e of the month, the filling of lists and the query behind
 * the bills. The fixture's small insert helpers write the rows, and the tests then call the
 * function under test on the same connection and compare its answer. Many cases write marks and
 * roles as other programs may spell them, in lower case or with a trailing blank. Tests without a
 * database cover the comparison of CNPJs and the report object, which is installed through a
 * pointer shared by the program.
 */
#include <gtest/gtest.h>

#include "core/FuncoesConsulta.h"
#include "platform/db/StringConexao.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/ProxyPostgres.h"

#include <chrono>
#include <future>

#include <QComboBox>
#include <QListWidget>

#include <cstdlib>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FuncoesConsultaTest {

using db::Motor;

namespace {

// Reads the visible texts in order, so that content and order are compared in one go.
QStringList itensDe(const QComboBox& c) {
    QStringList l;
    for (int i = 0; i < c.count(); ++i) l << c.itemText(i);
    return l;
}

QStringList itensDe(const QListWidget& l) {
    QStringList r;
    for (int i = 0; i < l.count(); ++i) r << l.item(i)->text();
    return r;
}

} // namespace

TEST(UsaSequenciaPainel, ComparaOsCnpjsPelosDigitos) {
    const QStringList painel{QStringLiteral("12.345.678/0001-95"), QStringLiteral("98765432000110")};
    struct Caso {
        const char* cnpj;
        bool esperado;
    };
    // Formatting may differ on either side, since only the digits count. A text with no digits,
    // such as the mask "  /  -", is the same as no CNPJ and must not match.
    const Caso casos[] = {
        {"12345678000195", true},       // stored formatted, asked plain
        {"98.765.432/0001-10", true},   // stored plain, asked formatted
        {" 12.345.678/0001-95 ", true},
        {"12345678000196", false},
        {"", false},
        {"  /  -", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(usaSequenciaPainel(QString::fromUtf8(c.cnpj), painel), c.esperado) << c.cnpj;
    // With no CNPJ in the setting nobody uses the panel's sequence.
    EXPECT_FALSE(usaSequenciaPainel(QStringLiteral("12345678000195"), {}));
    // An entry without digits in the setting matches nothing.
    EXPECT_FALSE(usaSequenciaPainel(QStringLiteral("--"), {QString()}));
}

// --- on each engine ---------------------------------------------------------

class FuncoesConsultaEmBanco : public TesteEmBanco {
protected:
    void executar(const QString& sql) { conexao().executar(sql); }

    // ser is the person's role, "C" for a customer and "U" for a user, and ativo the active mark.
    // Both are stored exactly as given, so a test can write other spellings.
    void pessoa(int cd, const QString& nome, const QString& ser, const QString& ativo = QStringLiteral("S")) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, dsAtivo) values (:cd, :nome, :ser, :ativo)"));
        q.param(QStringLiteral("cd"), cd).param(QStringLiteral("nome"), nome).param(QStringLiteral("ser"), ser)
            .param(QStringLiteral("ativo"), ativo);
        q.execSQL();
    }
    // The number is stored as given, with or without punctuation, because the look-up has to cope
    // with both. The same goes for juridica.
    void fisica(int cd, const QString& cpf) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into P_Fisica (cdPessoa, dsCPF) values (:cd, :cpf)"));
        q.param(QStringLiteral("cd"), cd).param(QStringLiteral("cpf"), cpf);
        q.execSQL();
    }
    void juridica(int cd, const QString& cgc) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into P_Juridica (cdPessoa, CGC) values (:cd, :cgc)"));
        q.param(QStringLiteral("cd"), cd).param(QStringLiteral("cgc"), cgc);
        q.execSQL();
    }
    // The row has the fixed code 1, so a test calls this once and changes the row by an update
    // afterwards.
    void configuracao(const QString& empresa, double desconto, const QString& livraria) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Configuracao (cdConfiguracao, nmEmpresa, dsPorcDesconto, livraria) "
                                "values (1, :empresa, :desconto, :livraria)"));
        q.param(QStringLiteral("empresa"), empresa).param(QStringLiteral("desconto"), desconto)
            .param(QStringLiteral("livraria"), livraria);
        q.execSQL();
    }
    void cargo(int cd, const QString& nome) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Cargo (cdCargo, nmCargo) values (:cd, :nome)"));
        q.param(QStringLiteral("cd"), cd).param(QStringLiteral("nome"), nome);
        q.execSQL();
    }
    // Writes the person and the employee under one cdPessoa. With the defaults the employee is an
    // active user, which is what the combo lists; a test passes other values to have him left out.
    void funcionario(int cd, const QString& nome, int cdCargo, const QString& ser = QStringLiteral("U"),
                     const QString& ativo = QStringLiteral("S")) {
        pessoa(cd, nome, ser, ativo);
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Funcionario (cdPessoa, cdCargo) values (:cd, :cargo)"));
        q.param(QStringLiteral("cd"), cd).param(QStringLiteral("cargo"), cdCargo);
        q.execSQL();
    }
    // The status is fixed at 'F'. Both dates are parameters because the NF-e check reads one or
    // the other, depending on the type of the launch.
    void lancto(const QString& numero, int cdPessoa, int cdTipo, const QString& modelo, const QDateTime& emissao,
                const QDateTime& entradaSaida) {
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, cdTipo, dsModelo, dtEmissao, "
                                "Dt_Efefiva_E_S) values (:numero, :pessoa, 'F', :tipo, :modelo, :emissao, :es)"));
        q.param(QStringLiteral("numero"), numero).param(QStringLiteral("pessoa"), cdPessoa)
            .param(QStringLiteral("tipo"), cdTipo).param(QStringLiteral("modelo"), modelo)
            .param(QStringLiteral("emissao"), emissao).param(QStringLiteral("es"), entradaSaida);
        q.execSQL();
    }
};

// A table without a row is not an error: each reader answers with its neutral value, which is
// false, zero or an empty name.
TEST_P(FuncoesConsultaEmBanco, ConfiguracaoSemLinhaRespondeVazio) {
    EXPECT_FALSE(isLivraria(conexao()));
    EXPECT_EQ(retornarPorcentagemDesconto(conexao()), 0.0);
    EXPECT_EQ(retornarNomeEmpresa(conexao()), QString());
}

TEST_P(FuncoesConsultaEmBanco, LeOsCamposDaConfiguracao) {
    configuracao(QStringLiteral("Papelaria São João"), 12.5, QStringLiteral("S"));
    EXPECT_TRUE(isLivraria(conexao()));
    EXPECT_DOUBLE_EQ(retornarPorcentagemDesconto(conexao()), 12.5);
    EXPECT_EQ(retornarNomeEmpresa(conexao()), QStringLiteral("Papelaria São João"));
    executar(QStringLiteral("update Configuracao set livraria = 'N'"));
    EXPECT_FALSE(isLivraria(conexao()));
}

TEST_P(FuncoesConsultaEmBanco, BuscaClientePeloCpfOuCnpjPelosDigitos) {
    // The bar in the name is there on purpose. The look-up answers "name|code", so it drops a bar
    // from the name to keep a single separator: Maria|Silva comes back as MariaSilva|10.
    pessoa(10, QStringLiteral("Maria|Silva"), QStringLiteral("C"));
    fisica(10, QStringLiteral("123.456.789-09"));
    pessoa(11, QStringLiteral("João"), QStringLiteral("C"));
    fisica(11, QStringLiteral("98765432100"));
    pessoa(12, QStringLiteral("Empresa X Ltda"), QStringLiteral("C"));
    juridica(12, QStringLiteral("12.345.678/0001-95"));
    // Role "F" with a valid-looking CPF: the document is found in the table, but the person is not
    // a customer and the answer must be empty.
    pessoa(13, QStringLiteral("Fornecedor"), QStringLiteral("F"));
    fisica(13, QStringLiteral("111.222.333-44"));
    // A company whose CNPJ holds the same digits as a CPF plus three more.
    pessoa(14, QStringLiteral("Outra Empresa"), QStringLiteral("C"));
    // 12345678909 followed by 000 has fourteen digits. A look-up that compared only the beginning
    // would mix up persons 10 and 14.
    juridica(14, QStringLiteral("12345678909000"));

    struct Caso {
        const char* documento;
        const char* esperado;
    };
    // The number of digits left after the punctuation tells a CPF (11) from a CNPJ (14). The last
    // row leaves only 1111, which is neither, and must find nobody, as must blank text and
    // letters.
    const Caso casos[] = {
        {"12345678909", "MariaSilva|10"},
        {"123.456.789-09", "MariaSilva|10"},   // a formatted CPF is still a CPF
        {" 987.654.321-00 ", "João|11"},
        {"12345678000195", "Empresa X Ltda|12"},
        {"12.345.678/0001-95", "Empresa X Ltda|12"},
        {"12345678909000", "Outra Empresa|14"},
        {"11122233344", ""},                    // not a customer
        {"00000000000", ""},
        {"", ""},
        {"   ", ""},
        {"abc", ""},
        {"1' or '1'='1", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(buscarClientePeloCpfCnpj(conexao(), QString::fromUtf8(c.documento)), QString::fromUtf8(c.esperado))
            << c.documento;
}

TEST_P(FuncoesConsultaEmBanco, PessoaPeloCodigo) {
    pessoa(10, QStringLiteral("Maria|Silva"), QStringLiteral("C"));
    // Here the code comes first and the name keeps its bar, so a caller has to split at the first
    // bar only: 10, then Maria|Silva.
    EXPECT_EQ(buscarClientePeloCodigo(conexao(), 10), QStringLiteral("10|Maria|Silva"));
    // An unknown code gives a lone separator and not an empty text, unlike the look-up by
    // document. A caller that tests for an empty answer would miss it.
    EXPECT_EQ(buscarClientePeloCodigo(conexao(), 99), QStringLiteral("|"));
    EXPECT_EQ(retornarNomePessoa(conexao(), QStringLiteral("10")), QStringLiteral("Maria|Silva"));
    EXPECT_EQ(retornarNomePessoa(conexao(), QStringLiteral("99")), QString());
}

TEST_P(FuncoesConsultaEmBanco, PlacaOuSerieDoObjetoDaPreVenda) {
    executar(QStringLiteral("insert into Objeto (nrObjeto, dsNumSeriePlaca) values (5, 'ABC-1D23')"));
    executar(QStringLiteral("insert into Orcamento (nrOrcamento, nrObjeto) values (77, 5)"));
    // Pre-sale 78 exists without an object and 79 does not exist at all. Both answer with an empty
    // text, so the caller cannot tell them apart.
    executar(QStringLiteral("insert into Orcamento (nrOrcamento) values (78)"));
    EXPECT_EQ(retornarPlacaSerieObjeto(conexao(), 77), QStringLiteral("ABC-1D23"));
    EXPECT_EQ(retornarPlacaSerieObjeto(conexao(), 78), QString());
    EXPECT_EQ(retornarPlacaSerieObjeto(conexao(), 79), QString());
}

TEST_P(FuncoesConsultaEmBanco, DataHoraDoServidor) {
    const QDateTime servidor = pegaDataHoraBanco(conexao());
    // Needed before the comparison: secsTo gives 0 for an invalid date, and the check below would
    // then pass.
    ASSERT_TRUE(servidor.isValid());
    // Server and tests share the machine's clock.
    EXPECT_LT(std::llabs(servidor.secsTo(QDateTime::currentDateTime())), 120);
}

TEST_P(FuncoesConsultaEmBanco, NomeDoBancoNumaConexaoPropria) {
    // On PostgreSQL the name is the database part of the connection string. On the other engine
    // the servidor part is what identifies the database.
    const QString esperado = GetParam() == Motor::PostgreSQL
                                 ? db::StringConexao::ler(banco().stringConexao()).banco
                                 : db::StringConexao::ler(banco().stringConexao()).servidor;
    // The caller's open transaction does not stand in the way.
    db::Transacao t(conexao());
    executar(QStringLiteral("insert into Cargo (cdCargo, nmCargo) values (1, 'X')"));
    // The function gets a connection string and not the open connection, so its read runs outside
    // the transaction t, which must still be open afterwards.
    EXPECT_EQ(pegaNomeBancoDados(banco().stringConexao()), esperado);
    EXPECT_TRUE(conexao().emTransacao());
    // Nothing is expected to listen on port 1, so the connection fails. The failure must come out
    // as ErroBanco and not as an empty name.
    EXPECT_THROW(pegaNomeBancoDados(QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1;Initial Catalog=x;User ID=u")),
                 db::ErroBanco);
}

// The login reads the database's name on a connection of its own. A server
// that stops answering right then (the read held by the suite's proxy, never
// answered) is told within the till's command time-out; before, the read
// had no bound and the login waited for ever.
TEST_P(FuncoesConsultaEmBanco, NomeDoBancoComOServidorParadoTemFim) {
    if (GetParam() != Motor::PostgreSQL) GTEST_SKIP() << "o servidor parado é feito pelo proxy do PostgreSQL";
    const std::unique_ptr<ProxyPostgres> proxy = proxyNaFrente(banco().stringConexao());
    ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
    // The proxy holds the exchange at the statement that contains this text. The connection and
    // login before it go through, so it is the read itself that is left waiting.
    proxy->cortarNo("select current_database", ProxyPostgres::Corte::Retido);
    const QString pelaProxy = conexaoPeloProxy(banco().stringConexao(), *proxy);
    // The read runs on a thread of its own so that the test can give up waiting for it. The lambda
    // refers to pelaProxy, which is declared before the future and so outlives it.
    auto leitura = std::async(std::launch::async, [&pelaProxy]() -> QString {
        try {
            // The last argument, 1000, is the limit that has to end the read. The prefix tells a
            // name that was really read from the text of an error.
            return QStringLiteral("lido: ") + pegaNomeBancoDados(pelaProxy, QString(), 1000);
        } catch (const db::ErroBanco& e) {
            return e.mensagem();
        }
    });
    // Twenty seconds is only the test's own patience. A read without a limit would still be
    // running then, and terminou becomes false.
    const bool terminou = leitura.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // Unheld, the read ends either way (the test never hangs).
    if (!terminou) proxy->soltarRetido();
    // get waits for the thread, which is why a held read has to be released first.
    const QString resultado = leitura.get();
    EXPECT_TRUE(terminou) << resultado.toStdString();
    // Exactly one cut shows that the read did reach the held statement; otherwise the test could
    // pass because of some earlier failure.
    EXPECT_EQ(proxy->cortesFeitos(), 1);
    EXPECT_FALSE(resultado.startsWith(QStringLiteral("lido: "))) << resultado.toStdString();
}

TEST_P(FuncoesConsultaEmBanco, NFeNoMesDoRelogioDoServidor) {
    // The month is taken from the server's clock, as in the function under test, and not from the
    // machine that runs the tests.
    const QDate hoje = pegaDataHoraBanco(conexao()).date();
    // The four instants lie on the edges of the month. For 15 February 2024 they are 1 February
    // 00:00, 29 February 23:59:59.999, 1 March 00:00 and 31 January 23:59:59.999. Going to the
    // next month and back one day gives the right last day for months of any length.
    const QDate primeiro(hoje.year(), hoje.month(), 1);
    const QDateTime inicio = primeiro.startOfDay();
    const QDateTime ultimoInstante(primeiro.addMonths(1).addDays(-1), QTime(23, 59, 59, 999));
    const QDateTime proximoMes = primeiro.addMonths(1).startOfDay();
    const QDateTime mesPassado(primeiro.addDays(-1), QTime(23, 59, 59, 999));
    // The three types differ in dsStatus only. The cases below show its effect: 'C' goes by the
    // issue date, 'D' by the entry or exit date, and 'E' does not count.
    executar(QStringLiteral("insert into TpLancto (cdTipo, dsModelo, dsStatus) values (1, '55', 'C')"));
    executar(QStringLiteral("insert into TpLancto (cdTipo, dsModelo, dsStatus) values (2, '55', 'D')"));
    executar(QStringLiteral("insert into TpLancto (cdTipo, dsModelo, dsStatus) values (3, '55', 'E')"));

    struct Caso {
        int pessoa;
        int tipo;
        const char* modelo;
        QDateTime emissao;
        QDateTime entradaSaida;
        bool esperado;
    };
    // Persons 21 to 24 try the edges of the month on the issue date, with the other date chosen to
    // give the opposite answer. 25 and 26 do the same for the entry or exit date. 27 has the right
    // type, but the launch itself is of model 65, and 28 has a type that is not counted.
    const Caso casos[] = {
        {21, 1, "55", inicio, mesPassado, true},
        {22, 1, "55", ultimoInstante, mesPassado, true},
        {23, 1, "55", proximoMes, inicio, false},
        {24, 1, "55", mesPassado, inicio, false},
        {25, 2, "55", mesPassado, inicio.addDays(3), true},
        {26, 2, "55", inicio, mesPassado, false},
        {27, 1, "65", inicio, inicio, false},
        {28, 3, "55", inicio, inicio, false},
    };
    // The launch number is the person's code filled up to six digits, 21 becoming 000021. All the
    // launches are in place before the first question, so each answer must depend on that person's
    // own rows.
    for (const auto& c : casos)
        lancto(QStringLiteral("%1").arg(c.pessoa, 6, 10, QLatin1Char('0')), c.pessoa, c.tipo,
               QString::fromUtf8(c.modelo), c.emissao, c.entradaSaida);
    for (const auto& c : casos) EXPECT_EQ(clienteTemNFeNoMes(conexao(), c.pessoa), c.esperado) << c.pessoa;
    // Person 29 has no launch at all.
    EXPECT_FALSE(clienteTemNFeNoMes(conexao(), 29));
}

// A launch type another program wrote with its status as 'c' or 'D ' is
// the same type: an NF-e of the month under it is seen.
TEST_P(FuncoesConsultaEmBanco, NFeNoMesComTipoDeOutroPrograma) {
    const QDate hoje = pegaDataHoraBanco(conexao()).date();
    const QDateTime inicio = QDate(hoje.year(), hoje.month(), 1).startOfDay();
    const QDateTime mesPassado = inicio.addSecs(-1);
    // Types 1 to 3 stand for 'C', 'D' and 'C' again, in lower case or with a trailing blank.
    executar(QStringLiteral("insert into TpLancto (cdTipo, dsModelo, dsStatus) values (1, '55', 'c')"));
    executar(QStringLiteral("insert into TpLancto (cdTipo, dsModelo, dsStatus) values (2, '55', 'd')"));
    executar(QStringLiteral("insert into TpLancto (cdTipo, dsModelo, dsStatus) values (3, '55', 'C ')"));
    lancto(QStringLiteral("000031"), 31, 1, QStringLiteral("55"), inicio, mesPassado);
    lancto(QStringLiteral("000032"), 32, 2, QStringLiteral("55"), mesPassado, inicio);
    lancto(QStringLiteral("000033"), 33, 3, QStringLiteral("55"), inicio, mesPassado);
    // The issue date is in the month but the entry or exit date is not. Expecting false here shows
    // that 'd' is handled as 'D', and not just let through on either date.
    lancto(QStringLiteral("000034"), 34, 2, QStringLiteral("55"), inicio, mesPassado);
    const struct {
        int pessoa;
        bool esperado;
    } casos[] = {{31, true}, {32, true}, {33, true}, {34, false}};
    for (const auto& c : casos) EXPECT_EQ(clienteTemNFeNoMes(conexao(), c.pessoa), c.esperado) << c.pessoa;
}

TEST_P(FuncoesConsultaEmBanco, PreencheListasComAPrimeiraColuna) {
    cargo(1, QStringLiteral("Vendedor"));
    cargo(2, QStringLiteral("Gerente"));
    db::Query q(conexao());
    // cdCargo is selected as well, to show that only the first column reaches the list.
    q.setSQL(QStringLiteral("select nmCargo, cdCargo from Cargo order by cdCargo"));

    QComboBox combo;
    // An old, selected item has to be gone after the fill, and the combo must end with nothing
    // selected.
    combo.addItem(QStringLiteral("velho"));
    combo.setCurrentIndex(0);
    EXPECT_TRUE(preencherListaComConsulta(q, &combo));
    EXPECT_EQ(itensDe(combo), (QStringList{QStringLiteral("Vendedor"), QStringLiteral("Gerente")}));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_TRUE(q.eof());

    QListWidget marcacao;
    // This comes before the fill: the list is marked once, and the items the fill adds then get
    // their check boxes.
    tornarListaDeMarcacao(&marcacao);
    marcacao.addItem(QStringLiteral("velho"));
    // The combo left the query at its end. The fill has to start again from the first row by
    // itself, or the list would stay empty.
    EXPECT_TRUE(preencherListaComConsulta(q, &marcacao));
    ASSERT_EQ(itensDe(marcacao), (QStringList{QStringLiteral("Vendedor"), QStringLiteral("Gerente")}));
    EXPECT_TRUE(marcacao.item(0)->flags() & Qt::ItemIsUserCheckable);
    // checkState answers Unchecked even for an item without a check box, so the presence of the
    // role's data is what proves that there is one.
    EXPECT_TRUE(marcacao.item(1)->data(Qt::CheckStateRole).isValid());
    EXPECT_EQ(marcacao.item(1)->checkState(), Qt::Unchecked);

    // A plain list shows no check boxes.
    QListWidget simples;
    EXPECT_TRUE(preencherListaComConsulta(q, &simples));
    EXPECT_FALSE(simples.item(0)->data(Qt::CheckStateRole).isValid());

    // With no rows the answer is false and the old items go, in the combo and in the list alike.
    q.setSQL(QStringLiteral("select nmCargo from Cargo where cdCargo > 99"));
    EXPECT_FALSE(preencherListaComConsulta(q, &combo));
    EXPECT_EQ(combo.count(), 0);
    EXPECT_FALSE(preencherListaComConsulta(q, &simples));
    EXPECT_EQ(simples.count(), 0);
}

TEST_P(FuncoesConsultaEmBanco, PreencheListasComColunas) {
    cargo(1, QStringLiteral("Vendedor"));
    cargo(2, QStringLiteral("Gerente"));
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select nmCargo, cdCargo from Cargo order by cdCargo"));

    QComboBox combo;
    combo.setEditable(true);
    combo.addItem(QStringLiteral("velho"));
    // The typed text must survive a fill that finds rows: the selection is cleared, but the edit
    // field still reads "digitado".
    combo.setEditText(QStringLiteral("digitado"));
    // n beyond the columns is cut to them.
    EXPECT_TRUE(preencherListaComColunas(q, &combo, 5));
    EXPECT_EQ(itensDe(combo), (QStringList{QStringLiteral("Vendedor | 1"), QStringLiteral("Gerente | 2")}));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.currentText(), QStringLiteral("digitado"));
    EXPECT_TRUE(q.eof());

    QListWidget lista;
    // With n = 1 there is no separator and the code is left out.
    EXPECT_TRUE(preencherListaComColunas(q, &lista, 1));
    EXPECT_EQ(itensDe(lista), (QStringList{QStringLiteral("Vendedor"), QStringLiteral("Gerente")}));

    // Without rows a combo is cleared, text included; a list keeps its items.
    q.setSQL(QStringLiteral("select nmCargo, cdCargo from Cargo where cdCargo > 99"));
    // False tells the caller that there were no rows. The combo loses its items and also the text
    // kept by the fill before.
    EXPECT_FALSE(preencherListaComColunas(q, &combo, 2));
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentText(), QString());
    EXPECT_FALSE(preencherListaComColunas(q, &lista, 2));
    // The two items are those of the earlier fill with one column. A caller that reuses a list
    // must clear it if an empty result should show as empty.
    EXPECT_EQ(lista.count(), 2);
    EXPECT_TRUE(q.eof());
}

TEST_P(FuncoesConsultaEmBanco, ComboDeFuncionariosAtivos) {
    // The job names vary in case and blanks on purpose, since the filter for sellers must accept
    // "Vendedor " and "caixa" as they are stored.
    cargo(1, QStringLiteral("Vendedor "));
    cargo(2, QStringLiteral("GERENTE"));
    cargo(3, QStringLiteral("Operador de Caixa"));
    cargo(4, QStringLiteral("ATENDENTE"));
    cargo(5, QStringLiteral("caixa"));
    // The codes run against the alphabet, Carlos 31, Beatriz 32, Ana 33, so the expected lists
    // show that the order is by name and not by code.
    funcionario(31, QStringLiteral("Carlos"), 1);
    funcionario(32, QStringLiteral("Beatriz"), 2);
    funcionario(33, QStringLiteral("Ana"), 3);
    funcionario(34, QStringLiteral("Daniel"), 4, QStringLiteral("U"), QStringLiteral("N"));  // inactive
    funcionario(35, QStringLiteral("Eva"), 5, QStringLiteral("C"));                          // not a user
    funcionario(36, QStringLiteral("Fabio"), 5);

    QComboBox combo;
    combo.addItem(QStringLiteral("velho"));
    preencherComboFuncionarios(conexao(), &combo, false);
    EXPECT_EQ(itensDe(combo), (QStringList{QStringLiteral("Ana | 33"), QStringLiteral("Beatriz | 32"),
                                           QStringLiteral("Carlos | 31"), QStringLiteral("Fabio | 36")}));
    // With true the list is narrowed by job: the seller and the two cashiers stay, the GERENTE
    // goes.
    preencherComboFuncionarios(conexao(), &combo, true);
    EXPECT_EQ(itensDe(combo), (QStringList{QStringLiteral("Ana | 33"), QStringLiteral("Carlos | 31"),
                                           QStringLiteral("Fabio | 36")}));
}

// The active mark as another program may write it: 's' is active, 'n' is
// not.
TEST_P(FuncoesConsultaEmBanco, ComboDeFuncionariosComMarcasDeOutroPrograma) {
    cargo(1, QStringLiteral("VENDEDOR"));
    funcionario(41, QStringLiteral("Ana"), 1, QStringLiteral("U"), QStringLiteral("S"));
    funcionario(42, QStringLiteral("Bruno"), 1, QStringLiteral("U"), QStringLiteral("s"));
    funcionario(43, QStringLiteral("Celia"), 1, QStringLiteral("U"), QStringLiteral("n"));
    funcionario(44, QStringLiteral("Davi"), 1, QStringLiteral("U"), QStringLiteral("N"));
    QComboBox combo;
    // All four have the same seller's job, so the flag must make no difference and the active mark
    // alone decides.
    for (const bool vendedores : {false, true}) {
        preencherComboFuncionarios(conexao(), &combo, vendedores);
        EXPECT_EQ(itensDe(combo), (QStringList{QStringLiteral("Ana | 41"), QStringLiteral("Bruno | 42")})) << vendedores;
    }
}

// A person's role (Pessoa.Ser) is written by the back-office program, which
// may store 'c' or 'C ' for a customer and 'u' for a user. The CPF/CNPJ
// look-up of the sale screen finds the customer, and the employees' combo
// lists the user, in any of those spellings; another role or none is neither.
TEST_P(FuncoesConsultaEmBanco, PapelDaPessoaDeOutroPrograma) {
    cargo(1, QStringLiteral("VENDEDOR"));
    const struct {
        const char* ser;   // nullptr: NULL
        bool cliente;
        bool usuario;
    } casos[] = {{"C", true, false}, {"c", true, false}, {"C ", true, false}, {"c ", true, false},
                 {"U", false, true}, {"u", false, true}, {"u ", false, true}, {"F", false, false},
                 {"f", false, false}, {nullptr, false, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ser ? c.ser : "<NULL>");
        // The rows that refer to a person go before the person, so that each case starts from
        // empty tables.
        executar(QStringLiteral("delete from Funcionario"));
        executar(QStringLiteral("delete from P_Fisica"));
        executar(QStringLiteral("delete from P_Juridica"));
        executar(QStringLiteral("delete from Pessoa"));
        // Gilda is a user in every case. Her line shows that the combo was filled even where
        // Helena is left out.
        funcionario(50, QStringLiteral("Gilda"), 1, QStringLiteral("U"));
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, dsAtivo) values (51, 'Helena', :ser, 'S')"));
        // A missing role is bound as NULL, which is not the same to the query as an empty text.
        if (c.ser)
            q.param(QStringLiteral("ser"), QString::fromLatin1(c.ser));
        else
            q.paramNulo(QStringLiteral("ser"));
        q.execSQL();
        // Helena has a CPF and a CNPJ, so both ways of the look-up are tried for each spelling.
        fisica(51, QStringLiteral("123.456.789-09"));
        juridica(51, QStringLiteral("12.345.678/0001-95"));
        // She gets an employee's row whatever her role. If the combo leaves her out, Ser is the
        // only cause.
        q.setSQL(QStringLiteral("insert into Funcionario (cdPessoa, cdCargo) values (51, 1)"));
        q.execSQL();

        const QString achado = c.cliente ? QStringLiteral("Helena|51") : QString();
        EXPECT_EQ(buscarClientePeloCpfCnpj(conexao(), QStringLiteral("12345678909")), achado);
        EXPECT_EQ(buscarClientePeloCpfCnpj(conexao(), QStringLiteral("12345678000195")), achado);
        QComboBox combo;
        const QStringList funcionarios = c.usuario ? QStringList{QStringLiteral("Gilda | 50"), QStringLiteral("Helena | 51")}
                                                   : QStringList{QStringLiteral("Gilda | 50")};
        for (const bool vendedores : {false, true}) {
            preencherComboFuncionarios(conexao(), &combo, vendedores);
            EXPECT_EQ(itensDe(combo), funcionarios) << vendedores;
        }
    }
}

TEST_P(FuncoesConsultaEmBanco, ParcelasEmAbertoDoRelatorioDeDuplicatas) {
    // The total expected for this launch is 300 - 10 + 5 = 295.
    executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, vlValor, vlDesconto, vlAcrescimo) "
                            "values ('000123', 30, 'F', 300, 10, 5)"));
    executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, vlValor, vlDesconto, vlAcrescimo) "
                            "values ('000124', 30, 'F', 50, 0, 0)"));
    // Instalment 3 is inserted before 2, so the order of the result must come from the query. What
    // is owed on instalment 2 is 100 + 2 - 1 - 10 = 91, and on 3 the full 100.
    const char* parcelas[] = {
        // paid: left out
        "insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, vlValor, vlAcrescimo, "
        "vlDesconto, vlAmortizado, dtPagamento) values ('000123', 30, 'F', '000123/1', 1, 100, 0, 0, 100, '2024-05-10')",
        "insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, vlValor, vlAcrescimo, "
        "vlDesconto, vlAmortizado) values ('000123', 30, 'F', '000123/3', 3, 100, 0, 0, 0)",
        "insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, vlValor, vlAcrescimo, "
        "vlDesconto, vlAmortizado) values ('000123', 30, 'F', '000123/2', 2, 100, 2, 1, 10)",
        // another launch
        "insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, vlValor, vlAcrescimo, "
        "vlDesconto, vlAmortizado) values ('000124', 30, 'F', '000124/1', 1, 50, 0, 0, 0)",
    };
    for (const char* sql : parcelas) executar(QString::fromUtf8(sql));

    db::Query q(conexao());
    q.setSQL(IRelatorioDuplicatas::sqlParcelasEmAberto());
    // The three parameters together name one launch; 000124 of the same person and status must not
    // appear.
    q.param(QStringLiteral("cdPessoa"), 30).param(QStringLiteral("LANCTO"), QStringLiteral("000123"))
        .param(QStringLiteral("STATUS"), QStringLiteral("F"));
    q.open();
    QStringList documentos;
    QList<Currency> valores;
    for (; !q.eof(); q.next()) {
        documentos << q.campo(QStringLiteral("dsDocumento")).asString();
        valores << q.campo(QStringLiteral("vlValor")).asCurrency();
        // The total belongs to the launch and is repeated on each row. deBruto takes the value
        // already multiplied by ESCALA, so the comparison is exact, without floating point.
        EXPECT_EQ(q.campo(QStringLiteral("total")).asCurrency(), Currency::deBruto(295 * Currency::ESCALA));
        // The values of these columns are not checked, only that the query returns them.
        EXPECT_TRUE(q.temCampo(QStringLiteral("dtVencimento")) && q.temCampo(QStringLiteral("dsObservacao")));
    }
    EXPECT_EQ(documentos, (QStringList{QStringLiteral("000123/2"), QStringLiteral("000123/3")}));
    EXPECT_EQ(valores, (QList<Currency>{Currency::deBruto(91 * Currency::ESCALA), Currency::deBruto(100 * Currency::ESCALA)}));
}

// The bills are printed for a live sale only: a sale another till or
// another program cancelled while the question was on screen ('S' or 's'),
// its instalments left behind, prints nothing; the 'N' another program
// writes for a live sale prints as NULL does.
TEST_P(FuncoesConsultaEmBanco, DuplicatasSoDeVendaNaoCancelada) {
    const struct {
        const char* marca;  // nullptr: NULL
        bool lista;
    } casos[] = {{nullptr, true}, {"N", true}, {"n", true}, {"S", false}, {"s", false}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.marca ? caso.marca : "NULL");
        executar(QStringLiteral("delete from Parcela"));
        executar(QStringLiteral("delete from Lancto"));
        // The mark is written into the statement, in quotes or as the word NULL, so that one text
        // serves both kinds of case.
        executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, vlValor, vlDesconto, "
                                "vlAcrescimo, dsCancelado) values ('000130', 30, 'F', 80.005, 0, 0, %1)")
                     .arg(caso.marca ? QStringLiteral("'%1'").arg(QLatin1String(caso.marca)) : QStringLiteral("NULL")));
        executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, "
                                "vlValor, vlAcrescimo, vlDesconto, vlAmortizado) values "
                                "('000130', 30, 'F', '000130/1', 1, 40.0025, 0, 0, 0)"));
        executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, "
                                "vlValor, vlAcrescimo, vlDesconto, vlAmortizado) values "
                                "('000130', 30, 'F', '000130/2', 2, 40.0025, 0, 0, 0)"));

        db::Query q(conexao());
        q.setSQL(IRelatorioDuplicatas::sqlParcelasEmAberto());
        q.param(QStringLiteral("cdPessoa"), 30).param(QStringLiteral("LANCTO"), QStringLiteral("000130"))
            .param(QStringLiteral("STATUS"), QStringLiteral("F"));
        q.open();
        QStringList documentos;
        for (; !q.eof(); q.next()) documentos << q.campo(QStringLiteral("dsDocumento")).asString();
        // The instalments are the same and unpaid in each case, so an empty list can only come
        // from the mark on the launch.
        EXPECT_EQ(documentos, caso.lista ? (QStringList{QStringLiteral("000130/1"), QStringLiteral("000130/2")})
                                         : QStringList{});
    }
}

// An instalment another till or program settled without stamping the day
// of payment, or left with a fraction of a cent the settlement does not
// charge, owes nothing: no bill of "R$ 0,00" / "zero reais" to sign. Half a
// cent is owed (0,01), as the settlement and the look-up count it.
TEST_P(FuncoesConsultaEmBanco, DuplicatasSoDoQueAindaSeDeve) {
    executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, vlValor, vlDesconto, vlAcrescimo) "
                            "values ('000140', 30, 'F', 220.009, 0, 0)"));
    // What is left to pay is 0 for the first, 0.004 for the second, 0.005 for the third and 100
    // for the fourth. Rounded to cents that makes 0,00, 0,00, 0,01 and 100,00, and only the last
    // two are listed.
    const struct {
        const char* documento;
        const char* valor;
        const char* amortizado;
    } parcelas[] = {{"000140/1", "100", "100"}, {"000140/2", "10.004", "10"}, {"000140/3", "10.005", "10"},
                    {"000140/4", "100", "0"}};
    int n = 0;
    for (const auto& p : parcelas)
        executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, "
                                "vlValor, vlAcrescimo, vlDesconto, vlAmortizado) values "
                                "('000140', 30, 'F', '%1', %2, %3, 0, 0, %4)")
                     .arg(QLatin1String(p.documento)).arg(++n).arg(QLatin1String(p.valor), QLatin1String(p.amortizado)));
    db::Query q(conexao());
    q.setSQL(IRelatorioDuplicatas::sqlParcelasEmAberto());
    q.param(QStringLiteral("cdPessoa"), 30).param(QStringLiteral("LANCTO"), QStringLiteral("000140"))
        .param(QStringLiteral("STATUS"), QStringLiteral("F"));
    q.open();
    QStringList linhas;
    // The value is rounded to two places before it is formatted, as it would be printed, so the
    // half cent reads 0,01.
    for (; !q.eof(); q.next())
        linhas << q.campo(QStringLiteral("dsDocumento")).asString() + QLatin1Char(' ') +
                      q.campo(QStringLiteral("vlValor")).asCurrency().arredondada(2).formatar(2);
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("000140/3 0,01"), QStringLiteral("000140/4 100,00")}));
}

// The bills of a launch come in the order of its instalments on every
// engine, as another program may leave them: a row without a number after
// those that carry it (NULL sorts first on SQLite and last on PostgreSQL),
// and two rows of one number by their documents, "-2/12" before "-10/12"
// (the rule of core/PartesParcela).
TEST_P(FuncoesConsultaEmBanco, DuplicatasNaOrdemDasParcelasEmQualquerMotor) {
    executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus, vlValor, vlDesconto, vlAcrescimo) "
                            "values ('000150', 30, 'F', 400, 0, 0)"));
    // numero is a piece of SQL so that it can be NULL. The rows are inserted out of order, and two
    // of them share the number 5.
    const struct {
        const char* documento;
        const char* numero;   // SQL value of nrParcelas
    } parcelas[] = {{"000150-10/12", "5"}, {"000150-11/12", "NULL"}, {"000150-2/12", "5"}, {"000150-1/12", "1"}};
    for (const auto& p : parcelas)
        executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, "
                                "vlValor, vlAcrescimo, vlDesconto, vlAmortizado) values "
                                "('000150', 30, 'F', '%1', %2, 100, 0, 0, 0)")
                     .arg(QLatin1String(p.documento), QLatin1String(p.numero)));
    db::Query q(conexao());
    q.setSQL(IRelatorioDuplicatas::sqlParcelasEmAberto());
    q.param(QStringLiteral("cdPessoa"), 30).param(QStringLiteral("LANCTO"), QStringLiteral("000150"))
        .param(QStringLiteral("STATUS"), QStringLiteral("F"));
    q.open();
    QStringList documentos;
    // Trailing blanks that a column may carry are cut, so that the text is the same on each
    // engine.
    for (; !q.eof(); q.next()) documentos << q.campo(QStringLiteral("dsDocumento")).asString().trimmed();
    // Number 1 comes first, then the two fives by the value of their part, 2 before 10 (as plain
    // text "-10" would come before "-2"), and the row without a number last.
    EXPECT_EQ(documentos.join(QLatin1Char('|')).toStdString(), "000150-1/12|000150-2/12|000150-10/12|000150-11/12");
}

// Gives the TEST_P cases above their engines; without parameters they would not run.
INSTANCIAR_EM_CADA_BANCO(FuncoesConsultaEmBanco);

// --- duplicata report ----------------------------------------------------------

TEST(RelatorioDuplicatas, SemRelatorioInstaladoAvisaQueNaoHa) {
    ui::RoteiroAtivo roteiro;
    // With no report installed the call must not fail: it tells the user so in a single warning.
    mostrarRelatorioDuplicatas(30, QStringLiteral("000123"), QStringLiteral("F"));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, QStringLiteral("Rotina não disponível nesta versão."));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Aviso);
}

TEST(RelatorioDuplicatas, RelatorioInstaladoRecebeOLancamento) {
    struct Falso : IRelatorioDuplicatas {
        void mostrar(int cdPessoa, const QString& lancto, const QString& status) override {
            chamadas << QStringLiteral("%1/%2/%3").arg(cdPessoa).arg(lancto, status);
        }
        QStringList chamadas;
    } falso;
    ui::RoteiroAtivo roteiro;
    // The installed report is a plain pointer shared by the program, and falso lives only in this
    // test. The earlier one is kept here to be put back before falso is destroyed.
    IRelatorioDuplicatas* anterior = definirRelatorioDuplicatas(&falso);
    mostrarRelatorioDuplicatas(30, QStringLiteral("000123"), QStringLiteral("F"));
    // Puts the earlier report back. The call returns the one it replaces, which proves that falso
    // was the report installed until now.
    EXPECT_EQ(definirRelatorioDuplicatas(anterior), &falso);
    EXPECT_EQ(falso.chamadas, QStringList{QStringLiteral("30/000123/F")});
    EXPECT_TRUE(roteiro.mostradas().empty());
}

} // namespace arquivo_FuncoesConsultaTest
