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

// A launch already referenced is the one named, not its digits: with 12
// referenced (in the sale's list, or on the form's grid not yet confirmed),
// 12A of the same person is another document and is referenced; 12A itself,
// or « 12A », is refused as already referenced. The sale's reference keeps
// the launch as named (blanks around left out).
TEST_P(LancamentoReferenciadoPeloNome, JaReferenciadoPeloNumeroComoNomeado) {
    gravar(QStringLiteral("12"), CHAVE_DO_12);
    gravar(QStringLiteral("12A"), CHAVE_DO_12A);
    QStringList doze(TotalColunas);
    doze[ColLancamento] = QStringLiteral("12");
    const struct {
        const char* nome;
        bool naLista;            // 12 in the sale's references (else on the grid)
        QString primeiro;        // referenced first on the form (empty: none)
        QString segundo;
        bool aceito;
    } casos[] = {
        {"12 na venda, 12A", true, {}, QStringLiteral("12A"), true},
        {"12 na grade, 12A", false, QStringLiteral("12"), QStringLiteral("12A"), true},
        {"12A na grade, 12A com brancos", false, QStringLiteral("12A"), QStringLiteral(" 12A "), false},
        {"12 na venda, 12", true, {}, QStringLiteral("12"), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir pasta;
        TelaDeTeste tela(pasta.path());
        if (c.naLista) {
            tela.tela->listaDeReferenciamento = std::make_unique<TLista<TNotaReferenciada>>();
            tela.tela->listaDeReferenciamento->Add(notaDaLinha(doze));
        }
        TFormReferenciamento f(tela.tela.get());
        f.edtDestinatario->setText(QStringLiteral("3"));
        if (!c.primeiro.isEmpty()) { ASSERT_TRUE(f.referenciarNotaDevolucao(c.primeiro)); }
        tela.roteiro.roteiro().mostradas.clear();
        EXPECT_EQ(f.referenciarNotaDevolucao(c.segundo), c.aceito);
        if (!c.aceito) {
            ASSERT_FALSE(tela.roteiro.roteiro().mostradas.empty());
            EXPECT_EQ(tela.roteiro.roteiro().mostradas.back().texto,
                      QStringLiteral("Número do lançamento encontra-se referenciado!"));
        }
    }
    QStringList linha(TotalColunas);
    linha[ColLancamento] = QStringLiteral(" 12A ");
    EXPECT_EQ(notaDaLinha(linha)->_numero, QStringLiteral("12A"));
}

INSTANCIAR_EM_CADA_BANCO(LancamentoReferenciadoPeloNome);

} // namespace arquivo_LancamentoReferenciadoPeloNomeTest
