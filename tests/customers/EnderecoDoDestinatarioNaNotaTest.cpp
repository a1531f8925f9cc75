#include <gtest/gtest.h>

#include "customers/Destinatario.h"
#include "fiscal/DestinatarioNFe.h"
#include "tests/customers/CenarioPessoas.h"

#include <vector>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_EnderecoDoDestinatarioNaNotaTest {

// The recipient's address as another program writes it (masks, blanks around
// the code) reaches the note with every digit: the builder keeps the digits
// of the CEP and of the telephone before cutting them to the note's widths,
// and reads the municipality code as the recipient form's confirmation
// checks it, so a code the confirmation accepts is the code the note carries.

namespace {

class EnderecoDoDestinatarioNaNota : public TesteEmModulo {
protected:
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cenario::criarPessoas(modulo());
        ctx.vEstado = QStringLiteral("AL");
        ctx.ufNFe = QStringLiteral("AL");
    }
    ContextoDestinatario ctx;
};

TEST_P(EnderecoDoDestinatarioNaNota, CodigoCepETelefoneGravadosPorOutroPrograma) {
    struct Caso {
        const char* municipio;
        const char* cep;
        const char* telefone;
        const char* cMun;   // as the note carries it
        const char* CEP;
        const char* fone;
    };
    const std::vector<Caso> casos{
        {"2704302", "57000000", "8233334444", "2704302", "57000000", "8233334444"},
        // Blanks around the code: the confirmation reads the code trimmed.
        {" 2704302", "57000000", "8233334444", "2704302", "57000000", "8233334444"},
        {"2704302  ", "57000000", "8233334444", "2704302", "57000000", "8233334444"},
        // A CEP with its mask (the back-office program and the demo data write it so).
        {"2704302", "57000-000", "8233334444", "2704302", "57000000", "8233334444"},
        {"2704302", "57.000-000", "8233334444", "2704302", "57000000", "8233334444"},
        {"2704302", " 57000000", "8233334444", "2704302", "57000000", "8233334444"},
        // A mobile number with its mask: 15 characters, 11 digits.
        {"2704302", "57000000", "(82) 98888-7777", "2704302", "57000000", "82988887777"},
        {"2704302", "57000000", "(82) 3333-4444", "2704302", "57000000", "8233334444"},
    };
    for (const bool nfc : {false, true}) {
        ctx.nfc = nfc;
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(nfc ? "NFC-e '" : "NF-e '") + c.municipio + "' '" + c.cep + "' '" + c.telefone +
                         "'");
            executar(QStringLiteral("delete from Endereco where cdPessoa = 10"));
            executar(QStringLiteral("delete from Telefone where cdPessoa = 10"));
            executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsBairro, dsCidade, "
                                    "cdMunicipio, dsUF, dsCEP) values (10, 'RUA A', '1', 'FAROL', 'MACEIO', :mun, "
                                    "'AL', :cep)"),
                     {{"mun", QString::fromLatin1(c.municipio)}, {"cep", QString::fromLatin1(c.cep)}});
            executar(QStringLiteral("insert into Telefone (cdPessoa, nmTelefone) values (10, :fone)"),
                     {{"fone", QString::fromLatin1(c.telefone)}});

            // The form's confirmation accepts the address...
            if (!nfc) {
                executar(QStringLiteral("delete from Estado"));
                executar(QStringLiteral("insert into Estado (dsUF) values ('AL')"));
                const std::optional<PessoaNFe> pessoa = lerPessoaNFe(modulo().conexao(), 10);
                ASSERT_TRUE(pessoa);
                EXPECT_EQ(motivoDaUFDaPessoa(*pessoa), QString());
                EXPECT_EQ(pessoa->municipio, QString::fromLatin1(c.cMun));
            }
            // ...and the note carries it whole.
            const DestinatarioMontado r = montarDestinatario(modulo().conexao(), ctx, 10, cenario::CPF_JOSE,
                                                             QStringLiteral("JOSE"), QStringLiteral("50"), {});
            ASSERT_TRUE(r.dest);
            EXPECT_EQ(r.dest->_cMun, QString::fromLatin1(c.cMun));
            EXPECT_EQ(r.dest->_CEP, QString::fromLatin1(c.CEP));
            EXPECT_EQ(r.dest->_fone, QString::fromLatin1(c.fone));
        }
    }
}

} // namespace

INSTANCIAR_EM_CADA_BANCO(EnderecoDoDestinatarioNaNota);

} // namespace arquivo_EnderecoDoDestinatarioNaNotaTest
