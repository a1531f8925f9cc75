// The search of a launch to reference, on both engines: the launch is looked
// up by the number as it is named (blanks around left out), never by its
// digits only. A return another program numbered with a letter ("12A") is
// that launch, not launch 12 of the same person; a text with a quote or a
// blank inside names no launch (bound, never joined into the statement).

#include <gtest/gtest.h>

#include "fiscal/Referenciamento.h"
#include "sale/nfe/FrmReferenciamento.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/TelaDeTeste.h"

#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_LancamentoReferenciadoPeloNomeTest {

using namespace referencias;

namespace lancamento_pelo_nome {

class LancamentoReferenciadoPeloNome : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true, {}}; }

    // A launch of person 3 (NF-e, one live item) whose key is `chave`.
    void gravar(const QString& numero, const QString& chave) {
        executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, "
                                "vlDesconto, dsModelo, dsSerie, NRCHVACESSO, dsUf, dsEmitente, dsCFOP) "
                                "values (:n, 'E', 3, :d, 100, 0, 0, '55', '1', :k, 'RJ', 'P', '5102')"),
                 {{"n", numero}, {"d", QDateTime(QDate(2024, 5, 10), QTime(9, 0))}, {"k", chave}});
        executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                "vlUnitario) values (:n, 3, 'E', 1, 2, 1, 100)"),
                 {{"n", numero}});
    }
};

const QString CHAVE_DO_12 = QString(44, QLatin1Char('1'));
const QString CHAVE_DO_12A = QString(44, QLatin1Char('2'));
const QString CHAVE_DO_500 = QString(44, QLatin1Char('5'));

} // namespace lancamento_pelo_nome

using namespace lancamento_pelo_nome;

TEST_P(LancamentoReferenciadoPeloNome, BuscaPeloNumeroComoNomeado) {
    gravar(QStringLiteral("12"), CHAVE_DO_12);
    gravar(QStringLiteral("12A"), CHAVE_DO_12A);
    gravar(QStringLiteral("500"), CHAVE_DO_500);
    const struct {
        const char* nome;
        QString numero;
        QStringList chaves;   // of the launches found
    } casos[] = {
        {"o da letra de outro programa", QStringLiteral("12A"), {CHAVE_DO_12A}},
        {"o de algarismos só", QStringLiteral("12"), {CHAVE_DO_12}},
        {"brancos em volta", QStringLiteral(" 12A "), {CHAVE_DO_12A}},
        {"aspa e branco dentro", QStringLiteral("5'0 0"), {}},
        {"outra letra", QStringLiteral("12B"), {}},
        {"sinal", QStringLiteral("-500"), {}},
        {"o 500", QStringLiteral("500"), {CHAVE_DO_500}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QStringList chaves;
        for (const LancamentoReferenciavel& l : buscarLancamentosReferenciaveis(modulo().conexao(), 3, c.numero))
            chaves << l.chave;
        EXPECT_EQ(chaves, c.chaves);
    }
}

// The return imported hands its launch to the form (as the import of a
// customer's return does): the document referenced is that launch's.
TEST_P(LancamentoReferenciadoPeloNome, DevolucaoImportadaReferenciaOProprioLancamento) {
    gravar(QStringLiteral("12"), CHAVE_DO_12);
    gravar(QStringLiteral("12A"), CHAVE_DO_12A);
    QTemporaryDir pasta;
    TelaDeTeste tela(pasta.path());
    TFormReferenciamento f(tela.tela.get());
    f.edtDestinatario->setText(QStringLiteral("3"));
    ASSERT_TRUE(f.referenciarNotaDevolucao(QStringLiteral("12A")));
    ASSERT_EQ(f.linhasDaGrade().size(), 1);
    EXPECT_EQ(f.linhasDaGrade().at(0).at(ColChave), CHAVE_DO_12A);
    EXPECT_EQ(f.linhasDaGrade().at(0).at(ColLancamento), QStringLiteral("12A"));
}

INSTANCIAR_EM_CADA_BANCO(LancamentoReferenciadoPeloNome);

} // namespace arquivo_LancamentoReferenciadoPeloNomeTest
