#include <gtest/gtest.h>

#include "core/DAOFator.h"
#include "core/NEGFator.h"
#include "tests/core/PessoasEmBanco.h"

#include <QRegularExpression>
#include <typeinfo>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_DAOFatorTest {

namespace {
// PostgreSQL's text names the prepared statement, numbered per statement.
std::string semNomeDoComando(QString mensagem) {
    static const QRegularExpression nome(QStringLiteral("qpsqlpstmt_[0-9a-f]+"));
    return mensagem.replace(nome, QStringLiteral("stmt")).toStdString();
}
} // namespace

class FatorEmBanco : public PessoasEmBanco {
protected:
    void SetUp() override {
        PessoasEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        executar(QStringLiteral("insert into Fator (idFator, dsFator, vlFator, diasExpiracao) "
                                "values (3, 'Ouro', 0.1234, 30)"));
    }
};

TEST_P(FatorEmBanco, FatorDoCodigo) {
    for (const auto& fator : {TDaoFator::getFator(3), TNegFator::getFator(3)}) {
        ASSERT_NE(fator, nullptr);
        EXPECT_EQ(fator->idFator(), 3);
        EXPECT_EQ(fator->dsFator(), QStringLiteral("Ouro"));
        EXPECT_EQ(fator->vlFator(), Currency::deBruto(1234));
        EXPECT_EQ(fator->diasExpiracao(), 30);
    }
}

TEST_P(FatorEmBanco, CodigoSemLinhaDaFatorVazio) {
    for (const auto& fator : {TDaoFator::getFator(9), TNegFator::getFator(9)}) {
        ASSERT_NE(fator, nullptr);
        EXPECT_EQ(fator->idFator(), 0);
        EXPECT_TRUE(fator->dsFator().isEmpty());
        EXPECT_TRUE(fator->vlFator().eZero());
        EXPECT_EQ(fator->diasExpiracao(), 0);
    }
}

TEST_P(FatorEmBanco, CodigoZeroOuNegativoNaoVaiAoBanco) {
    modulo().conexao().fechar();  // any statement would fail now
    EXPECT_EQ(TNegFator::getFator(0), nullptr);
    EXPECT_EQ(TNegFator::getFator(-5), nullptr);
}

TEST_P(FatorEmBanco, ErroDoBanco) {
    modulo().conexao().executar(QStringLiteral("drop table Fator"));
    // The DAO lets it pass as raised; the NEG raises a plain exception with the same message.
    QString mensagemDoBanco;
    try {
        TDaoFator::getFator(3);
        ADD_FAILURE() << "sem exceção";
    } catch (const db::ErroBanco& e) {
        mensagemDoBanco = e.mensagem();
    }
    EXPECT_FALSE(mensagemDoBanco.isEmpty());
    try {
        TNegFator::getFator(3);
        ADD_FAILURE() << "sem exceção";
    } catch (const Excecao& e) {
        EXPECT_EQ(typeid(e), typeid(Excecao));
        EXPECT_EQ(semNomeDoComando(e.mensagem()), semNomeDoComando(mensagemDoBanco));
    }
}

INSTANCIAR_EM_CADA_BANCO(FatorEmBanco);

} // namespace arquivo_DAOFatorTest
