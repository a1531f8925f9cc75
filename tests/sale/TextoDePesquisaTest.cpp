// A search text with a NUL character, or longer than the searched field,
// is refused with a message before any SQL runs: the product search, the
// look-up of item entry and the person search, on each engine.

#include <gtest/gtest.h>

#include "core/FuncoesConsulta.h"
#include "customers/Destinatario.h"
#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"
#include "sale/items/ConsultaProduto.h"
#include "sale/dialogs/FrmConsultaProduto.h"
#include "tests/fixtures/BancoDeTeste.h"

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_TextoDePesquisaTest {

namespace {

const QString NULO = QStringLiteral("78912") + QChar(u'\0') + QStringLiteral("34");

class TextoDePesquisa : public TesteEmBanco {};

} // namespace

TEST_P(TextoDePesquisa, NuloOuTextoLongoERecusadoAntesDoSql) {
    struct Caso {
        const char* nome;
        QString texto;
        int tamanho;
        const char* recusa;   // part of the message; nullptr: searched
    };
    const Caso casos[] = {
        {"NUL no meio", NULO, 30, "caractere inválido"},
        {"só um NUL", QString(QChar(u'\0')), 30, "caractere inválido"},
        {"um a mais que o campo", QString(31, u'A'), 30, "mais de 30 caracteres"},
        {"do tamanho do campo", QString(30, u'A'), 30, nullptr},
        {"acentos e aspas", QStringLiteral("PÃO D'ÁGUA"), 30, nullptr},
        {"pessoa: um a mais", QString(TAMANHO_TEXTO_PESQUISA_PESSOA + 1, u'B'), TAMANHO_TEXTO_PESQUISA_PESSOA,
         "mais de 40 caracteres"},
    };
    db::Conexao& c = conexao();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString recusa = recusaTextoDePesquisa(caso.texto, caso.tamanho);
        EXPECT_EQ(recusa.isEmpty(), caso.recusa == nullptr) << recusa.toStdString();
        if (caso.recusa) { EXPECT_TRUE(recusa.contains(QString::fromUtf8(caso.recusa))) << recusa.toStdString(); }
        const bool pessoa = caso.tamanho == TAMANHO_TEXTO_PESQUISA_PESSOA;
        const int preparacoes = c.preparacoes();
        ui::RoteiroAtivo roteiro;
        if (pessoa) {
            // The person search.
            if (caso.recusa) {
                try {
                    pesquisarPessoas(c, {QStringLiteral("C")}, ModoPesquisaPessoa::Nome, caso.texto);
                    ADD_FAILURE() << "pesquisou";
                } catch (const Excecao& e) {
                    EXPECT_EQ(e.mensagem(), recusa);
                }
            } else {
                EXPECT_NO_THROW(pesquisarPessoas(c, {QStringLiteral("C")}, ModoPesquisaPessoa::Nome, caso.texto));
            }
        } else {
            // The product search form's query, by description.
            TPesquisaProdutos pesquisa(c);
            TPesquisaProdutos::Parametros p;
            p.texto = caso.texto;
            p.tiposItem = QStringLiteral("00,01,04,09,");
            if (caso.recusa) {
                try {
                    pesquisa.pesquisar(p);
                    ADD_FAILURE() << "pesquisou";
                } catch (const Excecao& e) {
                    EXPECT_EQ(e.mensagem(), recusa);
                }
            } else {
                EXPECT_NO_THROW(pesquisa.pesquisar(p));
            }
            // Item entry's look-up by bar code: the operator reads why.
            TConsultaProduto consulta(c);
            EXPECT_TRUE(consulta.selecionarProduto(caso.texto, QStringLiteral("00,01,04,09,"), porCodigoBarras).isEmpty());
            ASSERT_EQ(roteiro.mostradas().size(), 1u);
            EXPECT_EQ(roteiro.mostradas()[0].texto, caso.recusa ? recusa : QStringLiteral("Produto não encontrado!"));
        }
        // Nothing was prepared for a refused text.
        if (caso.recusa) { EXPECT_EQ(c.preparacoes(), preparacoes); }
    }
}

INSTANCIAR_EM_CADA_BANCO(TextoDePesquisa);

} // namespace arquivo_TextoDePesquisaTest
