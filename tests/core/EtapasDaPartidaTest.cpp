#include <gtest/gtest.h>

#include "core/EtapasDaPartida.h"
#include "platform/Excecao.h"

#include <stdexcept>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_EtapasDaPartidaTest {

// Every step runs, whatever the ones before it threw (ours, the standard
// library's, or something that is no exception class at all); the message
// names each failed step in order with its reason.
TEST(EtapasDaPartida, TodasRodamEAsQueFalharamSaoDitasEmOrdem) {
    QStringList feitas;
    const QStringList falhas = executarEtapasDaPartida({
        {QStringLiteral("ler a primeira"), [&] { throw Excecao(QStringLiteral("tabela ausente")); }},
        {QStringLiteral("ler a segunda"), [&] { feitas << QStringLiteral("segunda"); }},
        {QStringLiteral("ler a terceira"), [&] { throw std::runtime_error("sem memória"); }},
        {QStringLiteral("ler a quarta"), [&] { throw 7; }},
        {QStringLiteral("ler a quinta"), [&] { feitas << QStringLiteral("quinta"); }},
    });

    EXPECT_EQ(feitas, (QStringList{QStringLiteral("segunda"), QStringLiteral("quinta")}));
    EXPECT_EQ(falhas, (QStringList{QStringLiteral("ler a primeira: tabela ausente"),
                                   QStringLiteral("ler a terceira: sem memória"),
                                   QStringLiteral("ler a quarta: erro desconhecido")}));
    EXPECT_EQ(mensagemDasEtapasQueFalharam(falhas),
              QStringLiteral("Não foi possível completar estas etapas da abertura do sistema:\r"
                             "- ler a primeira: tabela ausente\r- ler a terceira: sem memória\r"
                             "- ler a quarta: erro desconhecido\r"
                             "As demais etapas foram feitas. Chame o suporte do sistema antes de vender: o que não "
                             "foi lido segue com o valor padrão."));
    EXPECT_EQ(mensagemDasEtapasQueFalharam({QStringLiteral("ler a primeira: tabela ausente")},
                                           QStringLiteral("Chame o suporte.")),
              QStringLiteral("Não foi possível completar esta etapa da abertura do sistema:\r"
                             "- ler a primeira: tabela ausente\rChame o suporte."));
    EXPECT_TRUE(mensagemDasEtapasQueFalharam({}).isEmpty());
}

} // namespace arquivo_EtapasDaPartidaTest
