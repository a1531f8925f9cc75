// The item editor of the NF-e tab (the real form, offscreen, driven by keys)
// with amounts beyond what an amount holds: typed so, or reaching it on the
// way (a price times the quantity). The editor refuses them with a warning
// in Portuguese, stays open and writes nothing; nothing is thrown through the
// event loop.

#include <gtest/gtest.h>

#include "tests/fixtures/TextoNasFalhas.h"
#include "tests/sale/TelaAbaNFe.h"
#include "sale/dialogs/FrmEditarItem.h"

#include <QTabWidget>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_EditorDeItemNoLimiteTest {

namespace {

class EditorDeItemNoLimite : public TelaAbaNFe {
protected:
    void ajustarTela(TPrincipal& t) override {
        TelaAbaNFe::ajustarTela(t);
        t.perfil.editarItemNFe = true;
    }

    void linha(const QString& codigo, const QString& quantidade, const QString& preco) {
        digitarESair(tela->EdtCodigo, codigo);
        digitarESair(tela->EdtQtd, quantidade);
        digitarESair(tela->EdtPreco, preco);
        ASSERT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    }

    void duploClique(int linha) {
        QTableWidget* g = tela->sgProdutosE;
        g->scrollToItem(g->item(linha, 0));
        const QPoint p = g->visualItemRect(g->item(linha, 0)).center();
        ativar(tela.get());
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
        QApplication::processEvents();
    }

    // The amounts the editor writes, as exact text.
    static QStringList valores(const TItemNF& i) {
        QStringList r;
        for (Currency v : {i._precoUnitario, i._PrecoReal, i._PrecoRealTotal, i._precoTotal, i._vDesconto, i._vICMS})
            r << QString::number(v.bruto());
        return r;
    }
};

TEST_P(EditorDeItemNoLimite, ValorAlemDoLimiteRecusadoSemGravarNada) {
    struct Caso {
        const char* oque;
        const char* quantidade;
        // Field and text, typed in this order; the last one is refused.
        std::vector<std::pair<const char*, const char*>> digitados;
        const char* rotulo;   // the label the warning names
    };
    const Caso casos[] = {
        {"preço de 16 algarismos", "3", {{"edtPrecoItem", "1000000000000000"}}, "Preço unitário"},
        {"preço no limite vezes a quantidade", "3", {{"edtPrecoItem", "900000000000000"}}, "Preço unitário"},
        {"preço aceito e desconto além do limite", "3",
         {{"edtPrecoItem", "7"}, {"edtDescontoItem", "99999999999999999"}}, "Desconto"},
        {"preço total além do limite", "3", {{"edtPrecoTotalItem", "-1000000000000000"}}, "Preço total"},
        {"ICMS além do limite", "3", {{"edtPrecoItem", "7"}, {"edtValorICMS", "10000000000000000"}},
         "Valor do ICMS"},
    };
    linha(QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("2,50"));
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.oque);
        const QStringList antes = valores(itemNF(0));
        const qsizetype jaMostrados = textosMostrados().size();
        bool ficouAberto = false;
        QLineEdit* ultimo = nullptr;
        bool comOTeclado = false;
        auto v = Vigia::quandoAbrir<TfrmEditarItem>([&](TfrmEditarItem& f) {
            for (const auto& [campo, texto] : k.digitados) {
                ultimo = f.campo(QString::fromLatin1(campo));
                for (int i = 0; i < f.pgcImpostos->count(); ++i)
                    if (f.pgcImpostos->widget(i)->isAncestorOf(ultimo)) f.pgcImpostos->setCurrentIndex(i);
                digitar(ultimo, QString::fromUtf8(texto));
            }
            f.pgcImpostos->setCurrentIndex(0);
            teclaEm(&f, Qt::Key_F2);
            ficouAberto = f.isVisible();
            comOTeclado = ultimo && ultimo->hasFocus();
            teclaEm(&f, Qt::Key_F4);
            if (f.isVisible()) f.reject();
        });
        duploClique(1);
        ASSERT_TRUE(v.rodou());
        EXPECT_TRUE(ficouAberto);
        EXPECT_TRUE(comOTeclado);
        ASSERT_EQ(textosMostrados().size(), jaMostrados + 1) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        const QString aviso = textosMostrados().last();
        EXPECT_TRUE(aviso.contains(QStringLiteral("O valor digitado em \"") + QString::fromUtf8(k.rotulo) +
                                   QStringLiteral("\" passa do limite aceito")))
            << aviso.toStdString();
        EXPECT_EQ(valores(itemNF(0)), antes);
        EXPECT_EQ(tela->EdtSubTotal->text(), QStringLiteral("7,50"));
    }
}

INSTANCIAR_EM_CADA_BANCO(EditorDeItemNoLimite);

}  // namespace

} // namespace arquivo_EditorDeItemNoLimiteTest
