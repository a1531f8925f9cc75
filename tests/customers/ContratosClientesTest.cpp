#include <gtest/gtest.h>

#include "customers/ContratosClientes.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "tests/customers/CenarioClientes.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <tuple>
#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ContratosClientesTest {

TEST(VisitasDeContrato, DatasComRelogioFixo) {
    using D = QDate;
    struct Caso {
        const char* nome;
        int tipo;
        int visitas;
        D inicio, fim, hoje;
        std::vector<D> esperadas;
    };
    const Caso casos[] = {
        {"tipo 2 em 10 de maio", 2, 4, D(2024, 1, 1), D(2024, 12, 31), D(2024, 5, 10),
         {D(2024, 6, 1), D(2024, 9, 1), D(2024, 12, 1), D(2025, 3, 1)}},
        {"tipo 3 em 1 de março: o próprio dia não conta", 3, 2, D(2024, 1, 1), D(2024, 12, 31), D(2024, 3, 1),
         {D(2024, 6, 1), D(2024, 9, 1)}},
        {"tipo 2 em dezembro passa ao ano seguinte", 2, 1, {}, {}, D(2024, 12, 2), {D(2025, 3, 1)}},
        {"outro tipo: intervalo de 90 dias", 1, 2, D(2023, 1, 15), D(2023, 7, 15), D(2023, 1, 1),
         {D(2023, 4, 1), D(2023, 6, 1)}},
        {"outro tipo: cada visita volta ao dia 1 do mês", 1, 3, D(2024, 1, 20), D(2024, 2, 10), D(2024, 1, 1),
         {D(2024, 1, 1), D(2024, 1, 1), D(2024, 1, 1)}},
        {"sem visitas", 1, 0, D(2024, 1, 1), D(2024, 12, 31), D(2024, 1, 1), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(datasDasVisitas(c.tipo, c.visitas, c.inicio, c.fim, c.hoje), c.esperadas);
    }
}

namespace {

class ChamadosDeContrato : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario::criarClientes([this](const QString& sql) { conexao().executar(sql); });
    }
    QString valor(const QString& sql) {
        db::Query q(conexao());
        q.setSQL(sql);
        q.open();
        return q.eof() ? QStringLiteral("<nenhuma>") : q.campo(0).asString().trimmed();
    }
};

} // namespace

TEST_P(ChamadosDeContrato, GravaVisitasEReconheceAbertos) {
    conexao().executar(QStringLiteral("insert into Chamado (cdChamado, dsStatus, dsTipo, cdPessoa, cdPessoa_1) "
                                      "values (7, 'A', 'P', 101, 99)"));
    EXPECT_FALSE(possuiChamadosAbertos(conexao(), 101)) << "the technician is no employee";
    gravarChamados(conexao(), {{101, QStringLiteral("ANA MARIA COM UM NOME BEM LONGO"), 52,
                                {QDate(2024, 6, 1), QDate(2024, 9, 1)}},
                               {1234, QStringLiteral("CARLA SOUZA"), 52, {QDate(2024, 6, 1)}}});
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Chamado")), QStringLiteral("4"));
    EXPECT_EQ(valor(QStringLiteral("Select Max(cdChamado) From Chamado")), QStringLiteral("10"));
    EXPECT_EQ(valor(QStringLiteral("Select dsContato From Chamado Where cdChamado = 8")),
              QStringLiteral("ANA MARIA COM UM NOM"));
    EXPECT_EQ(valor(QStringLiteral("Select dsCausa From Chamado Where cdChamado = 10")),
              QStringLiteral("Visita preventiva"));
    EXPECT_EQ(valor(QStringLiteral("Select hrmarcada From Chamado Where cdChamado = 9")), QStringLiteral("8:00:00"));
    EXPECT_TRUE(possuiChamadosAbertos(conexao(), 101));
    EXPECT_FALSE(possuiChamadosAbertos(conexao(), 102));

    const auto outros = outrosClientesDoTipo(conexao(), 1, 101);
    ASSERT_EQ(outros.size(), 3u);
    EXPECT_EQ(outros[0].cdPessoa, 102);
    ASSERT_EQ(listarTecnicos(conexao()).size(), 2u) << "the attendant is no technician";
    EXPECT_EQ(listarTecnicos(conexao())[1].nome, QStringLiteral("TIAGO TECNICO"));
}

// A technician another program marked active in another case or with
// trailing blanks ('s', 'S '), or wrote as an employee 'u': missing from the
// technicians of the contracts' visits. 'n' still leaves one out.
TEST_P(ChamadosDeContrato, TecnicoComMarcaDeOutroPrograma) {
    for (const auto& [ativo, ser, listado] : {std::tuple{"s", "U", true}, std::tuple{"S ", "u ", true},
                                              std::tuple{"n", "U", false}}) {
        SCOPED_TRACE(std::string(ativo) + "|" + ser);
        db::Query q(conexao());
        q.setSQL(QStringLiteral("update Pessoa set dsAtivo = :a, Ser = :s where cdPessoa = 52"));
        q.param(QStringLiteral("a"), QString::fromLatin1(ativo));
        q.param(QStringLiteral("s"), QString::fromLatin1(ser));
        q.execSQL();
        QStringList nomes;
        for (const TTecnico& t : listarTecnicos(conexao())) nomes << t.nome;
        EXPECT_EQ(nomes.contains(QStringLiteral("TIAGO TECNICO")), listado) << nomes.join(QLatin1Char(',')).toStdString();
    }
}

// The technicians' roles as the back office types them: upper or lower
// case, with or without the accent of «Técnico», compare as the listed
// roles (upper-cased by the program, as every name it compares: SQLite's
// UPPER leaves «é» alone). Other roles stay out.
TEST_P(ChamadosDeContrato, CargoDoTecnicoEmQualquerCaixa) {
    const struct {
        int codigo;
        const char* cargo;
        const char* nome;
    } funcionarios[] = {
        {60, "Técnico", "ALICE"},   {61, "técnico", "BRUNO"}, {62, "Tecnico", "CAIO"}, {63, "caixa", "DORA"},
        {64, "Mecanico", "EDU"},    {65, "Gerente", "FABIO"}, {66, "Técnica", "GAL"},
    };
    auto inserir = [this](const QString& sql, int codigo, const char* texto) {
        db::Query q(conexao());
        q.setSQL(sql);
        q.param(QStringLiteral("c"), codigo);
        if (texto) q.param(QStringLiteral("n"), QString::fromUtf8(texto));
        q.execSQL();
    };
    for (const auto& f : funcionarios) {
        inserir(QStringLiteral("insert into Cargo (cdCargo, nmCargo) values (:c, :n)"), f.codigo, f.cargo);
        inserir(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) "
                               "values (:c, :n, 'F', 'U', 'S')"),
                f.codigo, f.nome);
        inserir(QStringLiteral("insert into Funcionario (cdPessoa, cdCargo) values (:c, :c)"), f.codigo, nullptr);
    }
    QStringList nomes;
    for (const TTecnico& t : listarTecnicos(conexao())) nomes << t.nome;
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("ALICE"), QStringLiteral("BRUNO"), QStringLiteral("CAIO"),
                                  QStringLiteral("DORA"), QStringLiteral("EDU"), QStringLiteral("MARIA VENDEDORA"),
                                  QStringLiteral("TIAGO TECNICO")}))
        << nomes.join(QStringLiteral(", ")).toStdString();
}

// Two tills opening the visits of one customer at the same time: each saw
// no open call, so neither asked; the one that stores second finds the
// other's visits under the numbering lock, stores nothing and says why. A
// till whose operator was asked and said yes still stores its visits.
// The active mark as another program may write it: 's' is active, 'n' is
// not.
TEST_P(ChamadosDeContrato, TecnicosComMarcasDeOutroPrograma) {
    const struct {
        int codigo;
        const char* marca;
        const char* nome;
    } tecnicos[] = {{70, "S", "ALICE"}, {71, "s", "BRUNO"}, {72, "n", "CAIO"}, {73, "N", "DORA"}};
    db::Query q(conexao());
    q.setSQL(QStringLiteral("insert into Cargo (cdCargo, nmCargo) values (70, 'TECNICO')"));
    q.execSQL();
    for (const auto& t : tecnicos) {
        q.setSQL(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values (:c, :n, 'F', 'U', :m)"));
        q.param(QStringLiteral("c"), t.codigo);
        q.param(QStringLiteral("n"), QString::fromLatin1(t.nome));
        q.param(QStringLiteral("m"), QString::fromLatin1(t.marca));
        q.execSQL();
        q.setSQL(QStringLiteral("insert into Funcionario (cdPessoa, cdCargo) values (:c, 70)"));
        q.param(QStringLiteral("c"), t.codigo);
        q.execSQL();
    }
    QStringList nomes;
    for (const TTecnico& t : listarTecnicos(conexao()))
        if (t.codigo >= 70) nomes << t.nome;
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("ALICE"), QStringLiteral("BRUNO")}));
}

TEST_P(ChamadosDeContrato, DoisCaixasNuncaAbremAsMesmasVisitasSemPerguntar) {
    const std::unique_ptr<db::Conexao> outroCaixa = banco().novaConexao(QStringLiteral("OutroCaixa"));
    const TVisitasDoCliente visitas{102, QStringLiteral("JOAO D'AVILA"), 52, {QDate(2024, 6, 1), QDate(2024, 9, 1)},
                                    true};
    ASSERT_FALSE(possuiChamadosAbertos(conexao(), 102));
    ASSERT_FALSE(possuiChamadosAbertos(*outroCaixa, 102));
    gravarChamados(*outroCaixa, {visitas});
    try {
        gravarChamados(conexao(), {visitas});
        ADD_FAILURE() << "as mesmas visitas abertas duas vezes";
    } catch (const Excecao& e) {
        EXPECT_EQ(e.mensagem(), mensagemChamadosDeOutroCaixa(visitas.nome));
    }
    EXPECT_FALSE(conexao().emTransacao());
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Chamado Where cdPessoa = 102")), QStringLiteral("2"));

    TVisitasDoCliente aceitas = visitas;
    aceitas.semChamadosAbertos = false;   // asked, and the operator said yes
    gravarChamados(conexao(), {aceitas});
    EXPECT_EQ(valor(QStringLiteral("Select Count(*) From Chamado Where cdPessoa = 102")), QStringLiteral("4"));
}

INSTANCIAR_EM_CADA_BANCO(ChamadosDeContrato);

} // namespace arquivo_ContratosClientesTest
