#include <gtest/gtest.h>

#include "customers/ContratosClientes.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "tests/customers/CenarioClientes.h"
#include "tests/fixtures/BancoDeTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ChamadoComTipoDeOutroProgramaTest {

// A preventive call's type (Chamado.dsTipo) is written by the back-office
// program too, which may store 'p' or 'P ' for "P". The open calls that make
// the contract's visits ask first are read in any spelling; a call of no
// type (NULL) or of another type is not a preventive one.

namespace {

class ChamadoComTipoDeOutroPrograma : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario::criarClientes([this](const QString& sql) { conexao().executar(sql); });
    }
};

} // namespace

TEST_P(ChamadoComTipoDeOutroPrograma, ChamadoPreventivoAbertoEmQualquerGrafia) {
    const struct {
        const char* tipo;   // nullptr: NULL
        bool preventivo;
    } casos[] = {{"P", true}, {"p", true}, {"P ", true}, {"p ", true}, {"C", false}, {"c", false}, {nullptr, false}};
    const TVisitasDoCliente visitas{102, QStringLiteral("JOAO D'AVILA"), 52, {QDate(2024, 6, 1)}, true};
    for (const auto& c : casos) {
        const QString tipo = c.tipo ? QString::fromLatin1(c.tipo) : QStringLiteral("<NULL>");
        SCOPED_TRACE(tipo.toStdString());
        conexao().executar(QStringLiteral("delete from Chamado"));
        db::Query q(conexao());
        q.setSQL(QStringLiteral("insert into Chamado (cdChamado, dsStatus, dsTipo, cdPessoa, cdPessoa_1) "
                                "values (7, 'A', :TIPO, 102, 52)"));
        if (c.tipo)
            q.param(QStringLiteral("TIPO"), QString::fromLatin1(c.tipo));
        else
            q.paramNulo(QStringLiteral("TIPO"));
        q.execSQL();
        EXPECT_EQ(possuiChamadosAbertos(conexao(), 102), c.preventivo);
        // The visits prepared as "no open call" are refused at the store
        // exactly when an open preventive call stands (the operator is asked).
        bool recusadas = false;
        try {
            gravarChamados(conexao(), {visitas});
        } catch (const Excecao& e) {
            recusadas = true;
            EXPECT_EQ(e.mensagem(), mensagemChamadosDeOutroCaixa(visitas.nome));
        }
        EXPECT_EQ(recusadas, c.preventivo);
        q.setSQL(QStringLiteral("select count(*) from Chamado where cdPessoa = 102"));
        q.open();
        EXPECT_EQ(q.campo(0).asInteger(), c.preventivo ? 1 : 2);
        q.close();
    }
}

INSTANCIAR_EM_CADA_BANCO(ChamadoComTipoDeOutroPrograma);

} // namespace arquivo_ChamadoComTipoDeOutroProgramaTest
