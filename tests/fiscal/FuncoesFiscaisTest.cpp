// Rates of a state, the interstate rate, the DIFAL share by year and the
// CFOP checks.

#include "fiscal/item/ContextoItem.h"
#include "fiscal/item/FuncoesFiscais.h"
#include "fiscal/item/TabelasFiscais.h"
#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"
#include "tests/fixtures/ModuloDeTeste.h"

#include <gtest/gtest.h>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FuncoesFiscaisTest {

namespace {

TEST(AliquotaInterestadual, PorOrigemERegiao) {
    struct {
        const char* destino;
        const char* emitente;
        const char* cst;
        double aliquota;
    } casos[] = {
        {"SP", "MG", "200", 4}, {"BA", "SP", "100", 4}, {"RJ", "RJ", "800", 4}, {"BA", "MG", "000", 7},
        {"RJ", "MG", "000", 12}, {"MG", "BA", "000", 12}, {"BA", "ES", "000", 12}, {"ba", "MG", "000", 12},
        {"ES", "SP", "0102", 7},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(retornarAliquotaInterestadual(QString::fromLatin1(c.destino), QString::fromLatin1(c.emitente),
                                                       QString::fromLatin1(c.cst)),
                         c.aliquota)
            << c.destino << " " << c.emitente << " " << c.cst;
    EXPECT_THROW(retornarAliquotaInterestadual(QStringLiteral("BA"), QStringLiteral("SP"), QStringLiteral("X00")), Excecao);
    EXPECT_FALSE(isUFNorteNordesteCentroOesteES(QStringLiteral("df")));
    EXPECT_TRUE(isUFNorteNordesteCentroOesteES(QStringLiteral("DF")));
}

TEST(PartilhaDoDifal, PorAno) {
    EXPECT_DOUBLE_EQ(retornarPercentualDifalDestino(QStringLiteral("31/12/2016")), 40);
    EXPECT_DOUBLE_EQ(retornarPercentualDifalDestino(QStringLiteral("01/01/2017")), 60);
    EXPECT_DOUBLE_EQ(retornarPercentualDifalDestino(QStringLiteral("15/06/2018")), 80);
    EXPECT_DOUBLE_EQ(retornarPercentualDifalDestino(QStringLiteral("01/01/2019")), 100);
    EXPECT_DOUBLE_EQ(retornarPercentualDifalDestino(QStringLiteral("15/03/2024")), 100);
    EXPECT_THROW(retornarPercentualDifalDestino(QStringLiteral("31/02/2020")), Excecao);
}

class FuncoesFiscais : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }
    bool validar(const QString& cfop, bool entrada, const QString& uf, QString& mensagem) {
        return validarCFOP(cfop, entrada, uf, mensagem, modulo().conexao(), false);
    }
};

TEST_P(FuncoesFiscais, AliquotasDoEstado) {
    EXPECT_DOUBLE_EQ(retornarAliquotaInternaUF(QStringLiteral("BA")), 20.5);
    EXPECT_DOUBLE_EQ(retornarAliquotaFCP(QStringLiteral("RJ")), 2);
    EXPECT_DOUBLE_EQ(retornarAliquotaInternaUF(QStringLiteral("XX")), 0);
    EXPECT_DOUBLE_EQ(retornarAliquotaFCP(QStringLiteral("XX")), 0);
    executar(QStringLiteral("UPDATE Estado SET aliqCombatePobreza = NULL WHERE dsUF = 'AL'"));
    EXPECT_DOUBLE_EQ(retornarAliquotaFCP(QStringLiteral("AL")), 0);
}

TEST_P(FuncoesFiscais, TabelasLidasUmaVez) {
    TTabelasFiscais t(modulo().conexao());
    EXPECT_DOUBLE_EQ(t.aliquotaIcmsEstado(QStringLiteral("RJ")), 20);
    EXPECT_DOUBLE_EQ(t.aliquotaFCP(QStringLiteral("RJ")), 2);
    EXPECT_EQ(t.leituras(), 1);
    EXPECT_EQ(t.cest(1), QStringLiteral("0301100"));
    EXPECT_EQ(t.cest(2), QString());
    EXPECT_EQ(t.aliquotaIPI(QStringLiteral("IPI10")).value_or(-1), 10);
    EXPECT_FALSE(t.aliquotaIPI(QStringLiteral("NADA")).has_value());
    EXPECT_DOUBLE_EQ(t.aliquotaCreditoSN(QStringLiteral("0101")), 2.56);
    EXPECT_FALSE(t.cfopAlteraEstoque(QStringLiteral("5929")));
    EXPECT_TRUE(t.cfopAlteraEstoque(QStringLiteral("5102")));
    EXPECT_TRUE(t.cfopAlteraEstoque(QStringLiteral("9999")));  // no row
    const int lidas = t.leituras();
    t.cest(1);
    t.cfopAlteraEstoque(QStringLiteral("5929"));
    EXPECT_EQ(t.leituras(), lidas);
    // a failing read is an error, not a rate of 0
    modulo().conexao().executar(QStringLiteral("DROP TABLE Estado"));
    EXPECT_THROW(t.aliquotaIcmsEstado(QStringLiteral("MG")), Excecao);
}

TEST_P(FuncoesFiscais, ValidacaoDoCfop) {
    ui::RoteiroAtivo roteiro;
    QString mensagem;
    EXPECT_FALSE(validar(QStringLiteral("5102"), false, QStringLiteral("RJ"), mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Não é permitido usar este CFOP em operações interestaduais."));
    EXPECT_FALSE(validar(QStringLiteral("6102"), false, QStringLiteral("SP"), mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Não é permitido usar este CFOP em operações estaduais."));
    EXPECT_TRUE(validar(QStringLiteral("5102"), false, QStringLiteral("sp"), mensagem));
    EXPECT_TRUE(mensagem.isEmpty());
    EXPECT_FALSE(validar(QStringLiteral(" 5102"), false, QStringLiteral("SP"), mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("CFOP inválido ou não cadastrado."));
    EXPECT_FALSE(validar(QStringLiteral("51"), false, QStringLiteral("SP"), mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("O CFOP deve possuir quatro (4) caracteres."));
    EXPECT_FALSE(validar(QString(), false, QStringLiteral("SP"), mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("O CFOP é um campo obrigatório e deve ser preenchido."));
    EXPECT_FALSE(validar(QStringLiteral("5102"), true, QStringLiteral("SP"), mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Não é permitido usar CFOP de saída em itens de nota de entrada."));
    EXPECT_FALSE(validar(QStringLiteral("1202"), false, QStringLiteral("SP"), mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Não é permitido usar CFOP de entrada em itens de nota de saída."));
    EXPECT_FALSE(validar(QStringLiteral("2202"), true, QStringLiteral("SP"), mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Não é permitido usar este CFOP em operações estaduais."));
    EXPECT_TRUE(validar(QStringLiteral("1202"), true, QStringLiteral("SP"), mensagem));
    ASSERT_EQ(roteiro.mostradas().size(), 8u);
    EXPECT_EQ(roteiro.mostradas()[0].titulo, QStringLiteral("Atenção"));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Aviso);

    // the focus goes back to the CFOP only when asked
    int foco = 0, desligado = 0, ligado = 0;
    GanchosValidacaoCFOP g{[&] { ++desligado; }, [&] { ++ligado; }, [&] { ++foco; }};
    validarCFOP(QStringLiteral("6102"), false, QStringLiteral("SP"), mensagem, modulo().conexao(), true, g);
    validarCFOP(QStringLiteral("6102"), false, QStringLiteral("SP"), mensagem, modulo().conexao(), false, g);
    EXPECT_EQ(foco, 1);
    EXPECT_EQ(desligado, 2);
    EXPECT_EQ(ligado, 2);
}

// The CFOP is bound as a parameter: a quote in it is a text like any other.
TEST_P(FuncoesFiscais, CfopComAspasNaoQuebraAConsulta) {
    EXPECT_TRUE(existeCFOP(QStringLiteral("5102"), modulo().conexao()));
    EXPECT_FALSE(existeCFOP(QStringLiteral("51'2"), modulo().conexao()));
    EXPECT_FALSE(existeCFOP(QStringLiteral("5102') OR ('1'='1"), modulo().conexao()));
    executar(QStringLiteral("INSERT INTO CFOP (cdCFOP, dsCFOP) VALUES ('51022', 'CINCO')"));
    EXPECT_FALSE(existeCFOP(QStringLiteral("51022"), modulo().conexao()));
    EXPECT_EQ(retornarUFConfiguracao(modulo().conexao()), QStringLiteral("SP"));
    EXPECT_FALSE(cfopAlteraEstoque(modulo().conexao(), QStringLiteral("5933")));
}

// The checks run on the shop's connection: inside its open transaction they
// see what it has written and not committed yet (a connection of their own
// would not).
TEST_P(FuncoesFiscais, ValidacaoDoCfopUsaAConexaoDaLoja) {
    ui::RoteiroAtivo roteiro;
    db::Conexao& conexao = modulo().conexao();
    conexao.iniciarTransacao();
    executar(QStringLiteral("INSERT INTO CFOP (cdCFOP, dsCFOP) VALUES ('5999', 'OUTRA SAIDA')"));
    executar(QStringLiteral("UPDATE Configuracao SET dsUF = 'RJ'"));
    QString mensagem;
    EXPECT_TRUE(existeCFOP(QStringLiteral("5999"), conexao));
    EXPECT_EQ(retornarUFConfiguracao(conexao), QStringLiteral("RJ"));
    // In RJ a sale to RJ is inside the state: 5999 is accepted, 6102 refused.
    EXPECT_TRUE(validar(QStringLiteral("5999"), false, QStringLiteral("RJ"), mensagem)) << mensagem.toStdString();
    EXPECT_FALSE(validar(QStringLiteral("6102"), false, QStringLiteral("RJ"), mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Não é permitido usar este CFOP em operações estaduais."));
    conexao.desfazerTransacao();
    EXPECT_FALSE(existeCFOP(QStringLiteral("5999"), conexao));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, mensagem);
}

// The product row the item is built from, with another program's marks:
// a promotion marked 's' is a promotion (the screen already refuses it a
// discount as one), so the item sells at the promotion's price; 'n' or none
// is not. A service's tax code marked 's' is a service: its NCM is the
// service-list item, and the row's flags (service, ST margin) read as the
// shop's database compares them.
TEST_P(FuncoesFiscais, LinhaDoProdutoComMarcasDeOutroPrograma) {
    struct Caso {
        const char* marca;   // ItePromocao.dsPromocao of product 1 (null: NULL)
        const char* varejo;
        const char* atacado;
    };
    const Caso casos[] = {
        {"S", "7,50", "7,00"}, {"s", "7,50", "7,00"}, {"N", "8,99", "8,49"}, {"n", "8,99", "8,49"}, {nullptr, "8,99", "8,49"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.marca ? c.marca : "NULL");
        executar(QStringLiteral("update ItePromocao set dsPromocao = :m, vlPreco = 7.5, vlAtacado = 7 where cdProduto = 1"),
                 {{"m", c.marca ? QVariant(QString::fromLatin1(c.marca)) : QVariant()}});
        TLinhaProduto p;
        ASSERT_TRUE(lerLinhaProduto(modulo().conexao(), 1, p));
        EXPECT_EQ(p.vlPreco.formatar(2), QString::fromLatin1(c.varejo));
        EXPECT_EQ(p.vlAtacado.formatar(2), QString::fromLatin1(c.atacado));
    }
    executar(QStringLiteral("update Aliquotas set dsFlag = 's' where dsCodTributacao = 'S05'"));
    TLinhaProduto servico;
    ASSERT_TRUE(lerLinhaProduto(modulo().conexao(), 15, servico));
    EXPECT_EQ(servico.NCM, QStringLiteral("26.01"));
    EXPECT_EQ(servico.dsflag, QStringLiteral("S"));
    // The ST margin flag, read for the ST question, the same way.
    executar(QStringLiteral("update Produto set FlagMVAST = 's' where cdProduto = 1"));
    TLinhaProduto comMva;
    ASSERT_TRUE(lerLinhaProduto(modulo().conexao(), 1, comMva));
    EXPECT_EQ(comMva.FlagMVAST, QStringLiteral("S"));
}

INSTANCIAR_EM_CADA_BANCO(FuncoesFiscais);

} // namespace

} // namespace arquivo_FuncoesFiscaisTest
