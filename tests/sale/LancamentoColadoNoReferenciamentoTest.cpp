// The launch number of the referencing form's search tab ("[F5] Buscar"),
// on both engines. Its keys take digits only; a text pasted there (Ctrl+V)
// with a letter, a sign, a point or a blank inside is no launch number: it is
// told with what was pasted and nothing is referenced — never the launch its
// digits happen to name. Blanks around are no part of it, and a correction
// typed afterwards references the launch.

#include <gtest/gtest.h>

#include "sale/nfe/FrmReferenciamento.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/TelaDeTeste.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_LancamentoColadoNoReferenciamentoTest {

namespace lancamento_colado_referenciamento {

class LancamentoColadoNoReferenciamento : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true, {}}; }

    // A launch of person 3, an NF-e with its key, worth 102,50.
    void lancamento(const QString& n) {
        executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, "
                                "vlDesconto, dsModelo, dsSerie, NRCHVACESSO, dsUf, dsEmitente, dsCFOP) "
                                "values (:n, 'E', 3, :d, 100, 5, 2.5, '55', '1', :k, 'RJ', 'P', '5102')"),
                 {{"n", n}, {"d", QDateTime(QDate(2024, 5, 10), QTime(9, 0))}, {"k", QString(44, QLatin1Char('3'))}});
        executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                "vlUnitario) values (:n, 3, 'E', 1, 2, 1, 100)"),
                 {{"n", n}});
    }
};

TEST_P(LancamentoColadoNoReferenciamento, TextoQueNaoELancamentoEAvisadoENadaSeReferencia) {
    lancamento(QStringLiteral("500"));
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    TelaDeTeste tela(pasta.path());
    TFormReferenciamento f(tela.tela.get());
    f.show();
    QTest::keyClick(&f, Qt::Key_F5);
    f.edtDestinatario->setText(QStringLiteral("3"));

    const auto colarEBuscar = [&](const QString& texto) {
        f.EdtLancto->setFocus();
        f.EdtLancto->selectAll();
        QApplication::clipboard()->setText(texto);
        QTest::keyClick(f.EdtLancto, Qt::Key_V, Qt::ControlModifier);
        tela.roteiro.roteiro().mostradas.clear();
        f.BtnAdicionar->click();
        QApplication::processEvents();
    };
    const auto mostradas = [&] {
        QStringList t;
        for (const auto& m : tela.roteiro.mostradas()) t << m.texto;
        return t;
    };

    struct Caso {
        const char* colado;
        const char* mensagem;
    };
    const Caso recusados[] = {
        {"5a00", "«5a00» não é um número de lançamento: digite só algarismos (por exemplo 57)."},
        {"-500", "«-500» não é um número de lançamento: digite só algarismos, sem sinal (por exemplo 57)."},
        {"5.00", "«5.00» não é um número de lançamento: digite só algarismos (por exemplo 57)."},
        {"50 0", "«50 0» não é um número de lançamento: digite só algarismos (por exemplo 57)."},
        {"500/1", "«500/1» não é um número de lançamento: digite só algarismos (por exemplo 57)."},
    };
    for (const Caso& c : recusados) {
        SCOPED_TRACE(c.colado);
        colarEBuscar(QString::fromUtf8(c.colado));
        EXPECT_EQ(mostradas(), QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_TRUE(f.linhasDaGrade().isEmpty()) << "referenciou " << f.linhasDaGrade().value(0).join(QLatin1Char('|')).toStdString();
        // The text stays as pasted, to be corrected.
        EXPECT_EQ(f.EdtLancto->text(), QString::fromUtf8(c.colado));
    }

    // Blanks around are no part of the number.
    colarEBuscar(QStringLiteral(" 500 "));
    EXPECT_EQ(mostradas(), QStringList{QStringLiteral("Lançamento adicionado para referenciamento com sucesso!")});
    ASSERT_EQ(f.linhasDaGrade().size(), 1);
    EXPECT_EQ(f.linhasDaGrade().first().at(referencias::ColChave), QString(44, QLatin1Char('3')));
}

// A correction typed after a refused paste references the launch.
TEST_P(LancamentoColadoNoReferenciamento, CorrecaoDigitadaDepoisDaRecusaReferencia) {
    lancamento(QStringLiteral("500"));
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    TelaDeTeste tela(pasta.path());
    TFormReferenciamento f(tela.tela.get());
    f.show();
    QTest::keyClick(&f, Qt::Key_F5);
    f.edtDestinatario->setText(QStringLiteral("3"));
    f.EdtLancto->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("50O"));   // a letter O for the last zero
    QTest::keyClick(f.EdtLancto, Qt::Key_V, Qt::ControlModifier);
    f.BtnAdicionar->click();
    EXPECT_TRUE(f.linhasDaGrade().isEmpty());
    EXPECT_EQ(tela.roteiro.mostradas().back().texto,
              QStringLiteral("«50O» não é um número de lançamento: digite só algarismos (por exemplo 57)."));
    f.EdtLancto->setFocus();
    f.EdtLancto->selectAll();
    QTest::keyClicks(f.EdtLancto, QStringLiteral("500"));
    f.BtnAdicionar->click();
    EXPECT_EQ(tela.roteiro.mostradas().back().texto, QStringLiteral("Lançamento adicionado para referenciamento com sucesso!"));
    EXPECT_EQ(f.linhasDaGrade().size(), 1);
}

INSTANCIAR_EM_CADA_BANCO(LancamentoColadoNoReferenciamento);

}  // namespace lancamento_colado_referenciamento

} // namespace arquivo_LancamentoColadoNoReferenciamentoTest
