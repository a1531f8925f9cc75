#include <gtest/gtest.h>

#include "customers/ConsultaClientes.h"
#include "customers/Destinatario.h"
#include "platform/db/Query.h"
#include "tests/customers/CenarioClientes.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QList>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ConsultaClientesTest {

namespace {

QString valorDe(const TConsultaMontada& m, const QString& nome) {
    for (const auto& [n, v] : m.valores)
        if (n == nome) return v.toString();
    return QStringLiteral("<ausente>");
}

} // namespace

// Each filter with a text holding a quote: its condition and order, the text
// bound once as typed followed by "%" (upper-cased for the texts compared
// ignoring case) and never written into the SQL.
TEST(MontagemConsultaClientes, CadaFiltroVinculaOTexto) {
    struct Caso {
        FiltroCliente filtro;
        const char* condicao;     // empty: none
        const char* ordem;        // empty: no order
        const char* texto;        // the bound TEXTO, "<ausente>" when not bound
    };
    const Caso casos[] = {
        {FiltroCliente::Todos, "", "Order By P.nmPessoa", "<ausente>"},
        {FiltroCliente::Codigo, "CAST(P.cdPessoa AS VARCHAR(20)) Like :TEXTO", "Order By P.cdPessoa", "d'a%"},
        {FiltroCliente::Nome, "{MAIUSCULAS}(P.nmPessoa) Like :TEXTO", "Order By P.nmPessoa", "D'A%"},
        {FiltroCliente::Endereco, "{MAIUSCULAS}(E.nmLogradouro) Like :TEXTO", "Order By E.nmLogradouro, P.nmPessoa", "D'A%"},
        {FiltroCliente::Bairro, "{MAIUSCULAS}(E.dsBairro) Like :TEXTO", "Order By E.dsBairro, E.dsUF", "D'A%"},
        {FiltroCliente::Telefone, "COALESCE(T.nmTelefone, '') Like :TEXTO", "Order By P.nmPessoa", "d'a%"},
        {FiltroCliente::Cnpj, "F.CGC,'.',''),'-',''),'/',''),' ','') Like :TEXTO", "Order By P.nmPessoa", "d'a%"},
        {FiltroCliente::Cpf, "PF.dsCPF,'.',''),'-',''),'/',''),' ','') Like :TEXTO", "Order By P.nmPessoa", "d'a%"},
        {FiltroCliente::Cidade, "{MAIUSCULAS}(E.dsCidade) Like :TEXTO", "Order By P.nmPessoa", "D'A%"},
        {FiltroCliente::Apelido, "THEN PF.dsNaturalidade ELSE F.nmContato END) Like :TEXTO",
         "Order By F.nmRazao, P.nmPessoa", "D'A%"},
        {FiltroCliente::Regiao, "{MAIUSCULAS}(R.dsRegiao) Like :TEXTO", "Order By P.nmPessoa", "D'A%"},
        {FiltroCliente::SiglaEstado, "{MAIUSCULAS}(E.dsUF) Like :TEXTO", "Order By E.dsUF, P.nmPessoa", "D'A%"},
        {FiltroCliente::RazaoSocial, "{MAIUSCULAS}(F.nmRazao) Like :TEXTO", "", "D'A%"},
        {FiltroCliente::CodVendedor, "CAST(C.cdPessoa_1 AS VARCHAR(10)) Like :VENDEDOR", "Order By P.nmPessoa",
         "<ausente>"},
        {FiltroCliente::Email, "{MAIUSCULAS}(P.dsEmail) Like :TEXTO", "", "D'A%"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.filtro));
        TFiltroClientes f;
        f.filtro = c.filtro;
        f.texto = QStringLiteral("d'a");
        const TConsultaMontada m = montarConsultaClientes(f);
        EXPECT_FALSE(m.sql.contains(QStringLiteral("d'a"), Qt::CaseInsensitive)) << m.sql.toStdString();
        if (*c.condicao) { EXPECT_TRUE(m.sql.contains(QLatin1String(c.condicao))) << m.sql.toStdString(); }
        if (*c.ordem) EXPECT_TRUE(m.sql.endsWith(QLatin1String(c.ordem))) << m.sql.toStdString();
        else EXPECT_FALSE(m.sql.contains(QStringLiteral("Order By"))) << m.sql.toStdString();
        EXPECT_EQ(valorDe(m, QStringLiteral("TEXTO")), QLatin1String(c.texto));
    }
    // The seller code goes as typed, without "%" (its wildcards escaped).
    TFiltroClientes v;
    v.filtro = FiltroCliente::CodVendedor;
    v.texto = QStringLiteral("12");
    EXPECT_EQ(valorDe(montarConsultaClientes(v), QStringLiteral("VENDEDOR")), QStringLiteral("12"));
    // "%" on the telephone filter adds no condition: customers without one too.
    TFiltroClientes t;
    t.filtro = FiltroCliente::Telefone;
    t.texto = QStringLiteral("%");
    EXPECT_FALSE(montarConsultaClientes(t).sql.contains(QStringLiteral("Telefone T")));
}

TEST(MontagemConsultaClientes, PeriodosSituacaoEOrdemPorColuna) {
    TFiltroClientes f;
    f.filtro = FiltroCliente::DataCadastro;
    f.dataInicial = QDate(2024, 3, 5);
    f.dataFinal = QDate(2024, 3, 6);
    f.situacao = 2;
    f.atacado = 1;
    f.tipoPessoa = 1;
    f.porTipo = true;
    f.codigoTipo = 7;
    TConsultaMontada m = montarConsultaClientes(f);
    EXPECT_TRUE(m.sql.contains(QStringLiteral("P.dtCadastro >= :DTINICIO and P.dtCadastro < :DTFIM")));
    EXPECT_EQ(valorDe(m, QStringLiteral("DTFIM")), QDate(2024, 3, 7).toString(Qt::ISODate)) << "the last day whole";
    EXPECT_TRUE(m.sql.contains(QStringLiteral("and UPPER(RTRIM(COALESCE(P.dsAtivo, 'N'))) <> 'S' ")));
    EXPECT_TRUE(m.sql.contains(QStringLiteral("and UPPER(RTRIM(COALESCE(C.dsAtacado, 'N'))) = 'S' ")));
    EXPECT_TRUE(m.sql.contains(QStringLiteral("and UPPER(RTRIM(P.existir)) = 'F' ")));
    EXPECT_EQ(valorDe(m, QStringLiteral("TIPO")), QStringLiteral("7"));

    // A clicked column orders every filter; a column the list does not have,
    // or the memo, falls back to the name.
    f = {};
    f.filtro = FiltroCliente::Codigo;
    f.ordenarPorColuna = true;
    f.coluna = QStringLiteral("Cidade");
    EXPECT_TRUE(montarConsultaClientes(f).sql.endsWith(QStringLiteral("Order By E.dsCidade")));
    f.coluna = QStringLiteral("1; drop table Pessoa");
    EXPECT_TRUE(montarConsultaClientes(f).sql.endsWith(QStringLiteral("Order By P.nmPessoa")));
    EXPECT_FALSE(colunaOrdenavel(QStringLiteral("dsMemo")));
    // The contract columns only when asked.
    EXPECT_FALSE(montarConsultaClientes({}).sql.contains(QStringLiteral("Nr_Contrato")));
    TFiltroClientes k;
    k.contratos = true;
    EXPECT_TRUE(montarConsultaClientes(k).sql.contains(QStringLiteral("C.dsContrato as Nr_Contrato")));
}

namespace {

class ListaDeClientes : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario::criarClientes([this](const QString& sql) { conexao().executar(sql); });
    }
    QStringList codigos(const TFiltroClientes& f) {
        QStringList r;
        for (const TLinhaCliente& l : consultarClientes(conexao(), f)) r << l.valor(QStringLiteral("Codigo"));
        return r;
    }
    QStringList codigos(FiltroCliente filtro, const QString& texto) {
        TFiltroClientes f;
        f.filtro = filtro;
        f.texto = texto;
        return codigos(f);
    }
};

} // namespace

// A customer's or a seller's code typed with blanks around it (pasted, a
// key too many) or with zeros before it is the same number: " 12", "12 "
// and "012" listed nothing ("Listados --> 0"), as if no customer code began
// with 12. A text that is no code (a sign, a letter) still lists nothing.
TEST_P(ListaDeClientes, CodigoDigitadoComEspacosOuZeros) {
    using L = QStringList;
    const struct {
        FiltroCliente filtro;
        const char* digitado;
        L codigos;
    } casos[] = {
        {FiltroCliente::Codigo, " 12", {"120", "1234"}},
        {FiltroCliente::Codigo, "12 ", {"120", "1234"}},
        {FiltroCliente::Codigo, "012", {"120", "1234"}},
        {FiltroCliente::Codigo, " 0001234 ", {"1234"}},
        {FiltroCliente::Codigo, "+12", {}},
        {FiltroCliente::Codigo, "-12", {}},
        {FiltroCliente::Codigo, "1 2", {}},
        {FiltroCliente::CodVendedor, " 12 ", {"103"}},
        {FiltroCliente::CodVendedor, "012", {"103"}},
        {FiltroCliente::CodVendedor, "-12", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        EXPECT_EQ(codigos(c.filtro, QString::fromUtf8(c.digitado)), c.codigos);
    }
}

TEST_P(ListaDeClientes, FiltrosNoBanco) {
    using L = QStringList;
    // "%" with "Nome", as the form opens: every customer by name.
    EXPECT_EQ(codigos(FiltroCliente::Nome, QStringLiteral("%")), (L{"101", "120", "1234", "102", "103"}));
    EXPECT_EQ(codigos(FiltroCliente::Nome, QStringLiteral("joao d'")), L{"102"}) << "a quote lists";
    EXPECT_EQ(codigos(FiltroCliente::Nome, QStringLiteral("'")), L{}) << "a quote alone lists nothing";
    EXPECT_EQ(codigos(FiltroCliente::Nome, QStringLiteral("%100%")), L{}) << "a typed % stands for itself";
    EXPECT_EQ(codigos(FiltroCliente::Nome, QStringLiteral("_R")), L{}) << "a typed _ too";
    EXPECT_EQ(codigos(FiltroCliente::Codigo, QStringLiteral("12")), (L{"120", "1234"}));
    EXPECT_EQ(codigos(FiltroCliente::CodVendedor, QStringLiteral("12")), L{"103"});
    EXPECT_EQ(codigos(FiltroCliente::Telefone, QStringLiteral("11 3333")), L{"101"});
    EXPECT_EQ(codigos(FiltroCliente::Telefone, QStringLiteral("%")).size(), 5) << "also those without a telephone";
    EXPECT_EQ(codigos(FiltroCliente::Cnpj, QStringLiteral("11222")), L{"103"});
    EXPECT_EQ(codigos(FiltroCliente::Cpf, QStringLiteral("111")), L{"101"});
    EXPECT_EQ(codigos(FiltroCliente::Cidade, QStringLiteral("sao")), (L{"101", "102"}));
    EXPECT_EQ(codigos(FiltroCliente::Apelido, QStringLiteral("seu")), L{"103"});
    EXPECT_EQ(codigos(FiltroCliente::Apelido, QStringLiteral("nina")), L{"101"});
    EXPECT_EQ(codigos(FiltroCliente::Regiao, QStringLiteral("zona")), (L{"1234", "102"}));
    EXPECT_EQ(codigos(FiltroCliente::SiglaEstado, QStringLiteral("rj")), L{"103"});
    EXPECT_EQ(codigos(FiltroCliente::RazaoSocial, QStringLiteral("mercado")), L{"103"});
    EXPECT_EQ(codigos(FiltroCliente::Email, QStringLiteral("ANA@")), L{"101"});
    EXPECT_EQ(codigos(FiltroCliente::Endereco, QStringLiteral("rua")), (L{"1234", "101", "103"}));

    TFiltroClientes f;
    f.filtro = FiltroCliente::DataNascimento;
    f.dataInicial = QDate(1985, 1, 1);
    f.dataFinal = QDate(1985, 1, 2);
    EXPECT_EQ(codigos(f), (L{"120", "102"})) << "both days included";
    f.filtro = FiltroCliente::DataCadastro;
    f.dataInicial = QDate(2024, 3, 5);
    f.dataFinal = QDate(2024, 3, 6);
    QStringList cadastro = codigos(f);
    cadastro.sort();
    EXPECT_EQ(cadastro, (L{"103", "1234"}));

    TFiltroClientes s;
    s.filtro = FiltroCliente::Todos;
    s.situacao = 2;
    EXPECT_EQ(codigos(s), L{"120"});
    s = {};
    s.atacado = 1;
    s.texto = QStringLiteral("%");
    EXPECT_EQ(codigos(s), L{"103"});
    s = {};
    s.porTipo = true;
    s.codigoTipo = 2;
    EXPECT_EQ(codigos(s), L{"1234"});
    s = {};
    s.tipoPessoa = 2;
    EXPECT_EQ(codigos(s), L{"103"});
    s = {};
    s.situacao = 1;
    s.ordenarPorColuna = true;
    s.coluna = QStringLiteral("Cidade");
    EXPECT_EQ(codigos(s).mid(0, 2), (L{"1234", "103"}));
}

// The marks of a customer written by another program in another case or
// with trailing blanks: 's' active, 'n ' inactive, 's ' wholesale, 'j '
// company, 'c ' a customer. The list compared them as typed: the customer
// fell out of both «Ativos» and «Inativos» (and out of every list with its
// kind), while its record read it as active. Each filter now compares the
// mark as every flag does.
TEST_P(ListaDeClientes, MarcasDeOutroProgramaNosFiltros) {
    conexao().executar(QStringLiteral("update Pessoa set dsAtivo = 's', Ser = 'c ' where cdPessoa = 101"));
    conexao().executar(QStringLiteral("update Pessoa set dsAtivo = 'n ' where cdPessoa = 102"));
    conexao().executar(QStringLiteral("update Pessoa set existir = 'j ' where cdPessoa = 103"));
    conexao().executar(QStringLiteral("update Cliente set dsAtacado = 's ' where cdPessoa = 103"));
    const auto lista = [this](auto ajustar) {
        TFiltroClientes f;
        f.filtro = FiltroCliente::Todos;
        ajustar(f);
        QStringList r = codigos(f);
        r.sort();
        return r;
    };
    using L = QStringList;
    EXPECT_EQ(lista([](TFiltroClientes&) {}), (L{"101", "102", "103", "120", "1234"}));
    EXPECT_EQ(lista([](TFiltroClientes& f) { f.situacao = 1; }), (L{"101", "103", "1234"}));
    EXPECT_EQ(lista([](TFiltroClientes& f) { f.situacao = 2; }), (L{"102", "120"}));
    EXPECT_EQ(lista([](TFiltroClientes& f) { f.atacado = 1; }), L{"103"});
    EXPECT_EQ(lista([](TFiltroClientes& f) { f.tipoPessoa = 2; }), L{"103"});
    EXPECT_EQ(lista([](TFiltroClientes& f) { f.tipoPessoa = 1; }), (L{"101", "102", "120", "1234"}));
    ASSERT_TRUE(linhaDoCliente(conexao(), 101, false).has_value());
}

// A person's nickname is searched where the register keeps it (the person
// row's), whatever case or trailing blank another program wrote the kind in;
// a company's by its contact.
TEST_P(ListaDeClientes, ApelidoComTipoDePessoaDeOutroPrograma) {
    for (const char* existir : {"F", "f", "F ", "f "}) {
        SCOPED_TRACE(existir);
        conexao().executar(
            QStringLiteral("update Pessoa set existir = '%1' where cdPessoa = 101").arg(QLatin1String(existir)));
        EXPECT_EQ(codigos(FiltroCliente::Apelido, QStringLiteral("nina")), QStringList{QStringLiteral("101")});
    }
    conexao().executar(QStringLiteral("update Pessoa set existir = 'j ' where cdPessoa = 103"));
    EXPECT_EQ(codigos(FiltroCliente::Apelido, QStringLiteral("seu")), QStringList{QStringLiteral("103")});
}

// The active and wholesale marks as another program may write them: 's' is
// set, 'n' and NULL are not, in both of each filter's lists.
TEST_P(ListaDeClientes, SituacaoEAtacadoComMarcasDeOutroPrograma) {
    const struct {
        int codigo;
        const char* marca;  // null: NULL
    } clientes[] = {{140, "s"}, {141, "n"}, {142, nullptr}};
    db::Query q(conexao());
    for (const auto& c : clientes) {
        const QVariant marca = c.marca ? QVariant(QString::fromLatin1(c.marca)) : QVariant();
        q.setSQL(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (:C, :N, 'F', "
                                "'C', :M)"));
        q.param(QStringLiteral("C"), c.codigo);
        q.param(QStringLiteral("N"), QStringLiteral("MARCA %1").arg(c.codigo));
        q.param(QStringLiteral("M"), marca);
        q.execSQL();
        q.setSQL(QStringLiteral("insert into Cliente (cdPessoa, dsAtacado) values (:C, :M)"));
        q.param(QStringLiteral("C"), c.codigo);
        q.param(QStringLiteral("M"), marca);
        q.execSQL();
    }
    const auto marcados = [this](int situacao, int atacado) {
        TFiltroClientes f;
        f.filtro = FiltroCliente::Nome;
        f.texto = QStringLiteral("MARCA");
        f.situacao = situacao;
        f.atacado = atacado;
        QStringList r = codigos(f);
        r.sort();
        return r;
    };
    using L = QStringList;
    EXPECT_EQ(marcados(1, 0), L{"140"});
    EXPECT_EQ(marcados(2, 0), (L{"141", "142"}));
    EXPECT_EQ(marcados(0, 1), L{"140"});
    EXPECT_EQ(marcados(0, 2), (L{"141", "142"}));
}

// The wildcards and quotes an operator types, searched as written by name
// and by seller code: each stands for itself on every engine, never an
// engine's error and never the whole list ("%" alone, the text the form
// opens with, still lists everyone by name).
TEST_P(ListaDeClientes, CaracteresDoLikeDigitadosValemComoEscritos) {
    db::Query q(conexao());
    const std::pair<int, const char*> nomes[] = {
        {130, "%PROMO LOJA"}, {131, "ANA_BEATRIZ"}, {132, "BARRA\\LOJA"}, {133, "[A] COLCHETE"}, {134, "D'AVILA!"}};
    for (const auto& [codigo, nome] : nomes) {
        q.setSQL(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (:C, :N, 'F', "
                                "'C', 'S')"));
        q.param(QStringLiteral("C"), codigo).param(QStringLiteral("N"), QString::fromUtf8(nome));
        q.execSQL();
        q.setSQL(QStringLiteral("insert into Cliente (cdPessoa, cdPessoa_1) values (:C, 50)"));
        q.param(QStringLiteral("C"), codigo);
        q.execSQL();
    }
    using L = QStringList;
    struct Caso {
        FiltroCliente filtro;
        const char* texto;
        L esperados;
    };
    const Caso casos[] = {
        {FiltroCliente::Nome, "%P", L{"130"}},
        {FiltroCliente::Nome, "%A", L{}},
        {FiltroCliente::Nome, "ANA_", L{"131"}},
        {FiltroCliente::Nome, "_NA", L{}},
        {FiltroCliente::Nome, "BARRA\\", L{"132"}},
        {FiltroCliente::Nome, "\\", L{}},
        {FiltroCliente::Nome, "[A]", L{"133"}},
        {FiltroCliente::Nome, "[", L{"133"}},
        {FiltroCliente::Nome, "D'", L{"134"}},
        {FiltroCliente::Nome, "'", L{}},
        {FiltroCliente::Nome, "D'AVILA!", L{"134"}},
        {FiltroCliente::Nome, "!", L{}},
        {FiltroCliente::CodVendedor, "50", L{"101", "130", "131", "132", "133", "134"}},
        {FiltroCliente::CodVendedor, "%", L{}},
        {FiltroCliente::CodVendedor, "_", L{}},
        {FiltroCliente::CodVendedor, "5_", L{}},
        {FiltroCliente::CodVendedor, "\\", L{}},
        {FiltroCliente::CodVendedor, "'", L{}},
        {FiltroCliente::CodVendedor, "[5]0", L{}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString::fromUtf8(c.texto).toStdString());
        try {
            QStringList achados = codigos(c.filtro, QString::fromUtf8(c.texto));
            achados.sort();
            EXPECT_EQ(achados, c.esperados);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "erro do banco: " << e.what();
        }
    }
}

TEST_P(ListaDeClientes, LinhaTrazOsValoresComoTexto) {
    TFiltroClientes f;
    f.filtro = FiltroCliente::Codigo;
    f.texto = QStringLiteral("103");
    const auto linhas = consultarClientes(conexao(), f);
    ASSERT_EQ(linhas.size(), 1u);
    const TLinhaCliente& l = linhas.front();
    EXPECT_EQ(l.valor(QStringLiteral("Cliente")), QStringLiteral("MERCADO 100% BOM"));
    EXPECT_EQ(l.valor(QStringLiteral("Outro")), QStringLiteral("MERCADO BOM LTDA"));
    EXPECT_EQ(l.valor(QStringLiteral("Regiao")), QStringLiteral("CENTRO"));
    EXPECT_EQ(l.valor(QStringLiteral("DtCadastro")).left(10), QStringLiteral("05/03/2024"));
    EXPECT_EQ(l.valor(QStringLiteral("Limite_Credito")).left(6), QStringLiteral("2500,5"));
    EXPECT_EQ(l.valor(QStringLiteral("Estado")), QStringLiteral("RJ"));
}

// CPF and CNPJ searched by their digits: stored with punctuation by another
// program or typed with it, the customer is found.
TEST_P(ListaDeClientes, DocumentoComPontuacaoAchadoPelosDigitos) {
    conexao().executar(QStringLiteral("update P_Fisica set dsCPF = '123.456.789-09' where cdPessoa = 102"));
    conexao().executar(QStringLiteral("update P_Juridica set CGC = '11.222.333/0001-81' where cdPessoa = 103"));
    using L = QStringList;
    EXPECT_EQ(codigos(FiltroCliente::Cpf, QStringLiteral("123456")), L{"102"});
    EXPECT_EQ(codigos(FiltroCliente::Cpf, QStringLiteral("123.456.7")), L{"102"});
    EXPECT_EQ(codigos(FiltroCliente::Cpf, QStringLiteral("111.")), L{"101"});
    EXPECT_EQ(codigos(FiltroCliente::Cnpj, QStringLiteral("11222333")), L{"103"});
    EXPECT_EQ(codigos(FiltroCliente::Cnpj, QStringLiteral("11.222.333/0001")), L{"103"});
}

// Names with letters beyond ASCII, stored as typed («João», «Érica») or in
// capitals («JOÃO»), found by what the operator types in any case, on every
// engine (SQLite's own UPPER folds only ASCII letters); the NFC-e person
// search too.
TEST_P(ListaDeClientes, NomeComAcentoAchadoEmQualquerCaixa) {
    db::Query q(conexao());
    const std::pair<int, const char*> nomes[] = {{140, "João Ávila"}, {141, "JOÃO BOSCO"}, {142, "érica mendes"}};
    for (const auto& [codigo, nome] : nomes) {
        q.setSQL(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (:C, :N, 'F', "
                                "'C', 'S')"));
        q.param(QStringLiteral("C"), codigo).param(QStringLiteral("N"), QString::fromUtf8(nome));
        q.execSQL();
        q.setSQL(QStringLiteral("insert into Cliente (cdPessoa, cdPessoa_1) values (:C, 50)"));
        q.param(QStringLiteral("C"), codigo);
        q.execSQL();
        q.setSQL(QStringLiteral("insert into P_Fisica (cdPessoa) values (:C)"));
        q.param(QStringLiteral("C"), codigo);
        q.execSQL();
    }
    using L = QStringList;
    const std::pair<const char*, L> casos[] = {
        {"joão", L{"140", "141"}}, {"JOÃO", L{"140", "141"}}, {"João á", L{"140"}},
        {"ÉRICA", L{"142"}},       {"éRiCa m", L{"142"}},     {"joao", L{"102"}},
    };
    for (const auto& [texto, esperados] : casos) {
        SCOPED_TRACE(texto);
        QStringList achados = codigos(FiltroCliente::Nome, QString::fromUtf8(texto));
        achados.sort();
        EXPECT_EQ(achados, esperados);
        QStringList pessoas;
        for (const PessoaPesquisada& p :
             pesquisarPessoas(conexao(), {QStringLiteral("C")}, ModoPesquisaPessoa::Nome, QString::fromUtf8(texto)))
            pessoas << p.Codigo.trimmed();
        pessoas.sort();
        EXPECT_EQ(pessoas, esperados) << "pesquisa de pessoas";
    }
}

INSTANCIAR_EM_CADA_BANCO(ListaDeClientes);

} // namespace arquivo_ConsultaClientesTest
