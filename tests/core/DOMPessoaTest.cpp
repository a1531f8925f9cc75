/*
 * Checks the person classes in memory and then their telephone list against a database. The first
 * tests cover the starting values, which setters trim, and the properties that a client stores
 * apart from its base class. The fixture tests follow the list through its states: not loaded,
 * loaded by the first read, assigned by the caller, and left unloaded by a failed read. They close
 * the connection or add rows behind the object's back to show whether a read went to the database.
 */
#include <gtest/gtest.h>

#include "core/DOMCliente.h"
#include "core/DOMFabricante.h"
#include "core/DOMFornecedor.h"
#include "core/DOMFuncionario.h"
#include "core/DOMPessoa.h"
#include "core/DOMTransportador.h"
#include "tests/core/PessoasEmBanco.h"

#include <type_traits>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_DOMPessoaTest {

TEST(TPessoa, NovaPessoaVemVaziaComDadosDeFisicaJuridica) {
    TPessoa p;
    EXPECT_EQ(p.codigo(), 0);
    EXPECT_TRUE(p.nome().isEmpty());
    EXPECT_FALSE(p.ativo());
    EXPECT_FALSE(p.isPessoaFisica());
    EXPECT_FALSE(p.dtCadastro().isValid());
    // A person starts as tpCliente, so code that needs another kind has to set it.
    EXPECT_EQ(p.tipoPessoa(), tpCliente);
    EXPECT_EQ(p.endereco(), nullptr);
    EXPECT_EQ(p.regiao(), nullptr);
    // This part is created with the person, while the address and region stay null until assigned;
    // callers can fill in a CPF without creating anything first.
    ASSERT_NE(p.pessoaFisicaJuridica(), nullptr);
    EXPECT_TRUE(p.pessoaFisicaJuridica()->dsCPF().isEmpty());
    EXPECT_TRUE(p.pessoaFisicaJuridica()->CGC().isEmpty());
    EXPECT_FALSE(p.pessoaFisicaJuridica()->dtNascimento().isValid());

    // Every kind of the person family starts the same way.
    TCliente c;
    ASSERT_NE(c.pessoaFisicaJuridica(), nullptr);
    EXPECT_EQ(c.fator(), nullptr);
    EXPECT_EQ(c.vendedor(), nullptr);
    EXPECT_EQ(c.cdTabelaPreco(), 0);
    EXPECT_EQ(c.tioPremioFidelizacao(), 0);
    EXPECT_FALSE(c.dtFidelizacao().isValid());
    TFuncionario f;
    ASSERT_NE(f.pessoaFisicaJuridica(), nullptr);
    EXPECT_TRUE(f.permissoes.isEmpty());
    TTransportador t;
    ASSERT_NE(t.pessoaFisicaJuridica(), nullptr);
}

TEST(TPessoa, CpfCnpjPerdeSoOsBrancosDasPontas) {
    const struct {
        const char* escrito;
        const char* guardado;
    } casos[] = {
        {"  123.456.789-09  ", "123.456.789-09"},
        {"12 345 678/0001-95", "12 345 678/0001-95"},  // inner blanks stay
        {"\t12.345.678/0001-95\r\n", "12.345.678/0001-95"},
        {"   ", ""},
        {"", ""},
        {"00000000000", "00000000000"},
    };
    // Only the ends are trimmed, tabs and line breaks included: "\t12.345.678/0001-95\r\n" loses
    // three characters, while punctuation and leading zeros stay. Text of blanks alone becomes
    // empty.
    for (const auto& caso : casos) {
        TPessoa p;
        p.setCPF_CNPJ(QString::fromUtf8(caso.escrito));
        EXPECT_EQ(p.CPF_CNPJ(), QString::fromUtf8(caso.guardado)) << caso.escrito;
    }
}

TEST(TPessoa, OutrasPropriedadesGuardamOTextoComoVeio) {
    TPessoa p;
    p.setNome(QStringLiteral("  Maria  "));
    p.setRazaoSocial(QStringLiteral(" Loja ME "));
    p.setDsInscricaoEstadual(QStringLiteral(" 123 "));
    // The trimming belongs to setCPF_CNPJ on the person; the CPF held in the nested object keeps
    // its blanks.
    p.pessoaFisicaJuridica()->setDsCPF(QStringLiteral(" 123 "));
    EXPECT_EQ(p.nome(), QStringLiteral("  Maria  "));
    EXPECT_EQ(p.razaoSocial(), QStringLiteral(" Loja ME "));
    EXPECT_EQ(p.dsInscricaoEstadual(), QStringLiteral(" 123 "));
    EXPECT_EQ(p.pessoaFisicaJuridica()->dsCPF(), QStringLiteral(" 123 "));

    TEndereco e;
    e.setNmLogradouro(QStringLiteral(" Rua D'Ávila & Cia "));
    e.setCpfCnpj(QStringLiteral(" 1 "));
    EXPECT_EQ(e.nmLogradouro(), QStringLiteral(" Rua D'Ávila & Cia "));
    EXPECT_EQ(e.CpfCnpj(), QStringLiteral(" 1 "));
}

TEST(TCliente, ApelidoMotivoERegiaoDoClienteSaoGuardadosAParte) {
    TCliente c;
    // The same object seen as its base class. The type used for the call decides which nickname is
    // read or written, so code holding a TPessoa& does not see what was set through TCliente.
    TPessoa& comoPessoa = c;
    c.setApelido(QStringLiteral("Zé"));
    comoPessoa.setApelido(QStringLiteral("José"));
    c.setDsMotivo(QStringLiteral("cheque devolvido"));
    auto regiao = std::make_unique<TRegiao>();
    regiao->setDsRegiao(QStringLiteral("Centro"));
    // The client takes ownership of the region, and the local pointer is null from here on.
    c.setRegiao(std::move(regiao));

    EXPECT_EQ(c.apelido(), QStringLiteral("Zé"));
    EXPECT_EQ(comoPessoa.apelido(), QStringLiteral("José"));
    EXPECT_EQ(c.dsMotivo(), QStringLiteral("cheque devolvido"));
    EXPECT_TRUE(comoPessoa.dsMotivo().isEmpty());
    ASSERT_NE(c.regiao(), nullptr);
    EXPECT_EQ(c.regiao()->dsRegiao(), QStringLiteral("Centro"));
    // The base class has a region of its own, which setting the client's leaves null.
    EXPECT_EQ(comoPessoa.regiao(), nullptr);
}

// --- the telephone list, loaded on first read ---------------------------------

class TelefonesDaPessoa : public PessoasEmBanco {
protected:
    void inserirTelefone(int cd, const QString& ddd, const QString& numero, const QString& tipo) {
        executar(QStringLiteral("insert into Telefone (cdPessoa, nrDDD, nmTelefone, dsTelefone) "
                                "values (:cd, :ddd, :numero, :tipo)"),
                 {{"cd", cd}, {"ddd", ddd}, {"numero", numero}, {"tipo", tipo}});
    }
};

TEST_P(TelefonesDaPessoa, PrimeiraLeituraCarregaEAsSeguintesDevolvemAMesmaLista) {
    inserirTelefone(10, QStringLiteral("47"), QStringLiteral("33334444"), QStringLiteral("Comercial"));
    TCliente c;
    c.setCodigo(10);

    // The list is returned by reference to the one inside the object, so a caller can change it in
    // place.
    QList<TTelefone>& primeira = c.telefones();
    ASSERT_EQ(primeira.size(), 1);
    EXPECT_EQ(primeira[0].numero(), QStringLiteral("33334444"));

    // A phone written later is not seen: the list was loaded once.
    inserirTelefone(10, QStringLiteral("47"), QStringLiteral("99998888"), QStringLiteral("Celular"));
    QList<TTelefone>& segunda = c.telefones();
    // Comparing addresses shows that the second read returned the stored list itself, not an equal
    // copy or a new one.
    EXPECT_EQ(&segunda, &primeira);
    EXPECT_EQ(segunda.size(), 1);
}

TEST_P(TelefonesDaPessoa, SemTelefonesAListaVaziaTambemFicaCarregada) {
    TPessoa p;
    p.setCodigo(11);
    EXPECT_TRUE(p.telefones().isEmpty());
    inserirTelefone(11, QStringLiteral("11"), QStringLiteral("12345678"), QStringLiteral("Residencial"));
    // Being empty does not count as not loaded: the row just written would appear here if the
    // second read searched again.
    EXPECT_TRUE(p.telefones().isEmpty());
}

TEST_P(TelefonesDaPessoa, ListaAtribuidaAntesDispensaABusca) {
    inserirTelefone(12, QStringLiteral("47"), QStringLiteral("33334444"), QStringLiteral("Comercial"));
    TTelefone t;
    t.setNumero(QStringLiteral("11112222"));
    TPessoa p;
    p.setCodigo(12);
    // Assigning the list also marks it as loaded. The table holds a different number for person
    // 12, so the number read tells where the list came from.
    p.setTelefones({t});
    // No database at all: a look-up would fail.
    modulo().conexao().fechar();
    ASSERT_EQ(p.telefones().size(), 1);
    EXPECT_EQ(p.telefones()[0].numero(), QStringLiteral("11112222"));
}

TEST_P(TelefonesDaPessoa, FalhaNaBuscaChegaAoChamadorEDeixaAListaPorCarregar) {
    inserirTelefone(13, QStringLiteral("47"), QStringLiteral("33334444"), QStringLiteral("Comercial"));
    TPessoa p;
    p.setCodigo(13);
    modulo().conexao().fechar();
    // A failed search must not mark the list as loaded; otherwise the read after reopening would
    // give an empty list, as if person 13 had no telephone.
    EXPECT_THROW(p.telefones(), db::ErroBanco);
    modulo().conexao().abrir();
    EXPECT_EQ(p.telefones().size(), 1);
}

INSTANCIAR_EM_CADA_BANCO(TelefonesDaPessoa);

} // namespace arquivo_DOMPessoaTest
