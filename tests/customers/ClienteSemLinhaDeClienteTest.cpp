// A customer whose Cliente row another program never wrote or deleted (the
// tables keep no foreign keys): the sale loads him as a customer (his person
// row says so), so the NFC-e identification finds his name, document and
// state too, at retail price as the sale reads him, on SQLite and on
// PostgreSQL. A person of another role stays out.

#include <gtest/gtest.h>

#include "customers/Destinatario.h"
#include "tests/customers/CenarioPessoas.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ClienteSemLinhaDeClienteTest {

namespace {

class ClienteSemLinhaDeCliente : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario::criarPessoas(modulo());
        executar(QStringLiteral("delete from Cliente where cdPessoa in (10, 20)"));
    }
};

TEST_P(ClienteSemLinhaDeCliente, IdentificacaoDaNFCeAchaOCliente) {
    const struct {
        int codigo;
        const char* nome;
        QString documento;
        const char* uf;
    } casos[] = {
        {10, "JOSÉ DA SILVA", cenario::CPF_JOSE, "AL"},
        {20, "MERCADO BOM", cenario::CNPJ_MERCADO, "SE"},   // another state: the law's check reads it
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        const DadosClienteNFCe d = buscarDadosClienteNFCe(modulo().conexao(), c.codigo);
        ASSERT_TRUE(d.encontrado);
        EXPECT_EQ(d.nome, QString::fromUtf8(c.nome));
        EXPECT_EQ(d.cgc, c.documento);
        EXPECT_EQ(d.uf, QString::fromLatin1(c.uf));
        EXPECT_FALSE(d.atacado);   // no row, no wholesale mark: retail, as the sale reads him
    }
    // The supplier with a CPF and no Cliente row is still no customer.
    EXPECT_FALSE(buscarDadosClienteNFCe(modulo().conexao(), 30).encontrado);
}

// A supplier the back office also keeps a Cliente row for is found as
// before; a customer row with its Ser in another program's spelling too.
TEST_P(ClienteSemLinhaDeCliente, PapelPelaLinhaOuPelaMarcaDaPessoa) {
    executar(QStringLiteral("insert into Cliente (cdPessoa, dsAtacado) values (30, 'S')"));
    const DadosClienteNFCe fornecedor = buscarDadosClienteNFCe(modulo().conexao(), 30);
    ASSERT_TRUE(fornecedor.encontrado);
    EXPECT_TRUE(fornecedor.atacado);
    for (const char* ser : {"c", "C "}) {
        SCOPED_TRACE(ser);
        executar(QStringLiteral("update Pessoa set Ser = :ser where cdPessoa = 10"), {{"ser", QString::fromLatin1(ser)}});
        EXPECT_TRUE(buscarDadosClienteNFCe(modulo().conexao(), 10).encontrado);
    }
}

INSTANCIAR_EM_CADA_BANCO(ClienteSemLinhaDeCliente);

}  // namespace

}  // namespace arquivo_ClienteSemLinhaDeClienteTest
