#include <gtest/gtest.h>

#include "payment/FrmDesconto.h"

#include <QStringList>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmDescontoTest {

namespace {

QString u(const char* texto) { return QString::fromUtf8(texto); }

// The operator's permissions, the limit and a supervisor who answers as told.
class ContextoDescontoFalso : public IContextoDesconto {
public:
    double limite = 10;
    bool tem613 = false;
    bool tem615 = false;
    bool supervisorConcede = false;
    QStringList liberacoesPedidas;   // code + " " + caption
    QStringList eventos;             // text + " @" + user

    double limiteDesconto() override { return limite; }
    bool possuiPermissao(const QString& codigo) override {
        return (codigo == u("613") && tem613) || (codigo == u("615") && tem615);
    }
    bool liberarPorSupervisor(const QString& codigo, const QString& titulo, int& cdPessoa) override {
        liberacoesPedidas << codigo + u(" ") + titulo;
        if (supervisorConcede) cdPessoa = 77;
        return supervisorConcede;
    }
    int codigoOperador() override { return 5; }
    void registrarEvento(const QString& evento, int cdUsuario) override {
        eventos << evento + u(" @") + QString::number(cdUsuario);
    }
};

struct CasoPermissao {
    double percentual;
    bool tem613, tem615, supervisor;
    bool concedido;
    const char* liberacao;   // "" when no release is asked
    const char* evento;      // "" when nothing is recorded
};

class PermissaoDesconto : public ::testing::TestWithParam<CasoPermissao> {
protected:
    void SetUp() override { anterior = definirContextoDesconto(&ctx); }
    void TearDown() override { definirContextoDesconto(anterior); }
    ContextoDescontoFalso ctx;
    IContextoDesconto* anterior = nullptr;
};

TEST_P(PermissaoDesconto, PeloLimiteEPelasPermissoes) {
    const CasoPermissao& c = GetParam();
    ctx.tem613 = c.tem613;
    ctx.tem615 = c.tem615;
    ctx.supervisorConcede = c.supervisor;
    const QString texto = QString::number(c.percentual).replace(u("."), u(","));
    EXPECT_EQ(verificarPermissaoDesconto(c.percentual, texto), c.concedido);
    EXPECT_EQ(ctx.liberacoesPedidas.join(u("|")), u(c.liberacao));
    EXPECT_EQ(ctx.eventos.join(u("|")), u(c.evento));
}

INSTANTIATE_TEST_SUITE_P(
    FrmDesconto, PermissaoDesconto,
    ::testing::Values(
        CasoPermissao{8, true, false, false, true, "", "Deu um desconto de 8,0000 %, (DENTRO do limite) @5"},
        CasoPermissao{10, true, false, false, true, "", "Deu um desconto de 10,0000 %, (DENTRO do limite) @5"},
        CasoPermissao{12, true, false, true, true, "615 O desconto de 12 %, está ACIMA do limite permitido.",
                      "Autorizou desconto de 12,0000 %, (ACIMA do limite) @77"},
        CasoPermissao{12, true, false, false, false, "615 O desconto de 12 %, está ACIMA do limite permitido.", ""},
        CasoPermissao{12.5, false, true, false, true, "", "Deu um desconto de 12,5000 %, (ACIMA do limite) @5"},
        // Without 613 even a discount within the limit needs the supervisor.
        CasoPermissao{3, false, true, true, true, "613 O desconto de 3 %, está DENTRO do limite permitido.",
                      "Autorizou desconto de 3,0000 %, (DENTRO do limite) @77"},
        CasoPermissao{3, false, false, false, false, "613 O desconto de 3 %, está DENTRO do limite permitido.", ""},
        // No discount, or a surcharge: granted with nothing asked or recorded.
        CasoPermissao{0, false, false, false, true, "", ""}, CasoPermissao{-5, false, false, false, true, "", ""}));

}  // namespace

} // namespace arquivo_FrmDescontoTest
