#include <gtest/gtest.h>

#include "customers/EstadoCadastro.h"

#include <functional>
#include <string>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_EstadoCadastroTest {

namespace {

// Buttons as a string in panel order: N S A E P X T U I C (upper case: enabled).
std::string botoes(const BotoesCadastro& b) {
    std::string s;
    auto m = [&](bool v, char c) { s += v ? c : static_cast<char>(c + 32); };
    m(b.novo, 'N');
    m(b.salvar, 'S');
    m(b.alterar, 'A');
    m(b.excluir, 'E');
    m(b.primeiro, 'P');
    m(b.proximo, 'X');
    m(b.anterior, 'T');
    m(b.ultimo, 'U');
    m(b.imprimir, 'I');
    m(b.cancelar, 'C');
    return s;
}

std::string status(const TipoStatus& s) {
    if (s.vazio()) return "[]";
    if (s == TipoStatus{Tstatus::Padrao}) return "[Padrao]";
    if (s == TipoStatus{Tstatus::Novo}) return "[Novo]";
    if (s == TipoStatus{Tstatus::Alterar}) return "[Alterar]";
    if (s == TipoStatus{Tstatus::Baixa}) return "[Baixa]";
    return "[?]";
}

struct Caso {
    const char* nome;
    TipoStatus antes;
    std::function<void(TEstadoCadastro&)> evento;
    const char* botoesDepois;
    const char* statusDepois;
};

} // namespace

// The screen starts with every button enabled (as designed) and an empty
// state; each event is applied to that and to the state named.
TEST(EstadoCadastro, TabelaDeBotoesEEstados) {
    const Caso casos[] = {
        {"Novo", {Tstatus::Padrao}, [](TEstadoCadastro& e) { e.novo(); }, "nSaepxtuiC", "[Novo]"},
        {"Alterar", {Tstatus::Padrao}, [](TEstadoCadastro& e) { e.alterar(); }, "nSaepxtuiC", "[Alterar]"},
        {"Cancelar", {Tstatus::Novo}, [](TEstadoCadastro& e) { e.cancelar(); }, "NsAEPXTUic", "[Padrao]"},
        // save/delete of the base: only "Imprimir" goes off, the state stays
        {"Salvar na base", {Tstatus::Alterar}, [](TEstadoCadastro& e) { e.salvarOuExcluir(); }, "NSAEPXTUiC",
         "[Alterar]"},
        {"Excluir na base", {Tstatus::Padrao}, [](TEstadoCadastro& e) { e.salvarOuExcluir(); }, "NSAEPXTUiC",
         "[Padrao]"},
        // tab changes
        {"Para a lista", {Tstatus::Novo}, [](TEstadoCadastro& e) { e.mudouParaLista(); }, "NSAEPXTUIC", "[Padrao]"},
        {"Para dados sem estado", {}, [](TEstadoCadastro& e) { e.mudouParaOutraAba(); }, "NsAEPXTUic", "[]"},
        {"Para dados em Padrao", {Tstatus::Padrao}, [](TEstadoCadastro& e) { e.mudouParaOutraAba(); }, "NsAEPXTUic",
         "[Padrao]"},
        {"Para dados em Novo", {Tstatus::Novo}, [](TEstadoCadastro& e) { e.mudouParaOutraAba(); }, "nSaepxtuiC",
         "[Novo]"},
        {"Para dados em Alterar", {Tstatus::Alterar}, [](TEstadoCadastro& e) { e.mudouParaOutraAba(); },
         "nSaepxtuiC", "[Alterar]"},
        {"Para dados em Baixa", {Tstatus::Baixa}, [](TEstadoCadastro& e) { e.mudouParaOutraAba(); }, "nSaepxtuiC",
         "[Baixa]"},
        {"Para dados com dois estados", {Tstatus::Novo, Tstatus::Alterar},
         [](TEstadoCadastro& e) { e.mudouParaOutraAba(); }, "NSAEPXTUIC", "[?]"},
        // entering tabs
        {"Entra na lista", {Tstatus::Padrao}, [](TEstadoCadastro& e) { e.entrouNaLista(); }, "nsaePXTUic",
         "[Padrao]"},
        {"Entra nos dados", {Tstatus::Padrao}, [](TEstadoCadastro& e) { e.entrouNosDados(); }, "NSAEPXTUiC",
         "[Padrao]"},
        {"Entra no relatório trocando", {Tstatus::Padrao}, [](TEstadoCadastro& e) { e.entrouNoRelatorio(true); },
         "nsaepxtuIc", "[Padrao]"},
        {"Entra no relatório já ativo", {Tstatus::Padrao}, [](TEstadoCadastro& e) { e.entrouNoRelatorio(false); },
         "NSAEPXTUIC", "[Padrao]"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TEstadoCadastro e;
        e.Status = c.antes;
        c.evento(e);
        EXPECT_EQ(botoes(e.botoes), c.botoesDepois);
        EXPECT_EQ(status(e.Status), c.statusDepois);
    }
}

TEST(EstadoCadastro, TrataBotoesPadraoPorEstado) {
    const std::pair<Tstatus, const char*> casos[] = {
        {Tstatus::Padrao, "NsAEPXTUic"},
        {Tstatus::Novo, "nSaepxtuiC"},
        {Tstatus::Alterar, "nSaepxtuiC"},
        {Tstatus::Baixa, "nSaepxtuiC"},
    };
    for (const auto& [s, esperado] : casos) {
        TEstadoCadastro e;
        e.TrataBotoesPadrao(s);
        EXPECT_EQ(botoes(e.botoes), esperado);
        EXPECT_TRUE(e.Status.vazio()) << "the rule leaves the state alone";
    }
}

// A whole road: new, a tab change to the data tab keeps [Novo], cancel.
TEST(EstadoCadastro, NovoTrocaDeAbaECancelar) {
    TEstadoCadastro e;
    e.mudouParaOutraAba();
    EXPECT_EQ(botoes(e.botoes), "NsAEPXTUic");
    e.novo();
    e.mudouParaOutraAba();
    EXPECT_EQ(status(e.Status), "[Novo]");
    EXPECT_EQ(botoes(e.botoes), "nSaepxtuiC");
    e.cancelar();
    EXPECT_EQ(status(e.Status), "[Padrao]");
    EXPECT_TRUE(e.Status.unico() == Tstatus::Padrao);
    EXPECT_FALSE(e.Status.editando());
}

} // namespace arquivo_EstadoCadastroTest
