// The NF-e tab on the real window, driven by keys, on each engine: F3 on a
// line of the note is never answered with silence, and a carrier another
// program deactivated after the recipient form built its list leaves no
// other carrier's data on the form.

#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "sale/nfe/FrmDestinatario.h"
#include "tests/sale/TelaAbaNFe.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>


#include <gtest/gtest.h>

namespace arquivo_AbaNFeExclusaoETransportadoraTest {

class ExclusaoItemNFe : public TelaAbaNFe {
protected:
    void linha(const QString& codigo, const QString& quantidade, const QString& preco) {
        digitarESair(tela->EdtCodigo, codigo);
        digitarESair(tela->EdtQtd, quantidade);
        digitarESair(tela->EdtPreco, preco);
        ASSERT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    }
};

// Two lines on the note, F3 and the number of a line: the NF-e tab has no way to
// take a line out, so the operator is told that line stays (it was asked and
// then nothing was said); the lines, the grid and the total are as before
// and no cancellation is logged. A number that is no line is told the same
// way.
TEST_P(ExclusaoItemNFe, F3NaoCalaQueALinhaFicou) {
    linha(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("10,00"));
    linha(QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("5,50"));
    ASSERT_EQ(itens(), 2);
    const QString total = tela->EdtSubTotal->text();
    ASSERT_TRUE(tela->lblExcluirItemE->isEnabled());

    // The recipient form closed: the launch creates no receivables and the
    // question comes at once (the other ways reach the same question).
    ASSERT_TRUE(tela->lancamentoSemFinanceiro());
    for (const char* resposta : {"2", "7"}) {
        SCOPED_TRACE(resposta);
        roteiro.roteiro().mostradas.clear();
        perguntas.clear();
        respostas = QStringList{QString::fromLatin1(resposta)};
        focar(tela->EdtCodigo);
        QTest::keyClick(tela->EdtCodigo, Qt::Key_F3);
        QApplication::processEvents();
        EXPECT_EQ(perguntas, QStringList{QStringLiteral("Cancelamento de item")});
        EXPECT_EQ(textosMostrados(),
                  QStringList{QStringLiteral("O item %1 não foi excluído: a NF-e não permite excluir itens. Para tirar "
                                             "a linha, cancele a NF-e (F4) e lance os itens de novo.")
                                  .arg(QString::fromLatin1(resposta))});
        EXPECT_EQ(itens(), 2);
        for (int r = 1; r <= 2; ++r) EXPECT_NE(celula(tela->sgProdutosE, r, 7), QStringLiteral("Cancelado"));
        EXPECT_EQ(tela->EdtSubTotal->text(), total);
        db::Query log(modulo().conexao());
        log.setSQL(QStringLiteral("select count(*) from LogEventos where dsEvento like 'Cancelamento item%'"));
        log.open();
        EXPECT_EQ(log.campo(0).asInteger(), 0);
    }
}

INSTANCIAR_EM_CADA_BANCO(ExclusaoItemNFe);

// The recipient form opened by F5 on the NF-e tab.
class TransportadoraDesativada : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true, {}}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        abrir(pasta.path());
        tela->pgcNFC->setTabVisible(1, true);
        tela->pgcNFC->setCurrentWidget(tela->tsNFE);
        tela->isNFC = false;
        responder = [](const ui::Mensagem& m) { return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao; };
    }
    void TearDown() override {
        liberarFrmDestinatario();
        fechar();
        TesteEmModulo::TearDown();
    }

    // An active carrier (a company) with its address and RNTC.
    void transportadora(int codigo, const QString& nome, const QString& cnpj, const QString& ie,
                        const QString& rua, const QString& cidade, const QString& uf, const QString& rntc) {
        executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, dsAtivo) values (:c, :n, 'P', 'S')"),
                 {{"c", codigo}, {"n", nome}});
        executar(QStringLiteral("insert into P_Juridica (cdPessoa, CGC, dsInscricaoEstadual) values (:c, :d, :i)"),
                 {{"c", codigo}, {"d", cnpj}, {"i", ie}});
        executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, dsCidade, dsUF) values (:c, :r, :m, :u)"),
                 {{"c", codigo}, {"r", rua}, {"m", cidade}, {"u", uf}});
        executar(QStringLiteral("insert into TRANSPORTADORA (cdPessoa, dsRNTC) values (:c, :r)"),
                 {{"c", codigo}, {"r", rntc}});
    }

    static QStringList dados(TFrmDestinatario& f) {
        return {f.CbxUFTransp->text(), f.EdtEndTransp->text(), f.EdtCidTransp->text(),
                f.EdtCpf->text(),      f.EdtRg->text(),        f.EdtRNTC->text()};
    }

    QTemporaryDir pasta;
};

// The list holds RAPIDO CARGAS and SEGURA CARGAS; RAPIDO is picked (its data
// filled), then another program deactivates SEGURA, or takes it out of the
// carriers, and the operator moves to it: RAPIDO's CNPJ, IE, address and
// RNTC stayed under SEGURA's name and went to the note. Now the fields and
// the choice are cleared and the operator is told.
TEST_P(TransportadoraDesativada, EscolhidaDepoisDeDesativadaNaoDeixaOsDadosDaAnterior) {
    transportadora(140, QStringLiteral("RAPIDO CARGAS"), QStringLiteral("11222333000181"), QStringLiteral("123456789"),
                   QStringLiteral("RUA DAS CARGAS"), QStringLiteral("NITEROI"), QStringLiteral("RJ"),
                   QStringLiteral("00012345"));
    transportadora(141, QStringLiteral("SEGURA CARGAS"), QStringLiteral("44555666000199"), QStringLiteral("987654321"),
                   QStringLiteral("AV DO PORTO"), QStringLiteral("SANTOS"), QStringLiteral("SP"),
                   QStringLiteral("00067890"));
    const QStringList rapido{"RJ", "RUA DAS CARGAS", "NITEROI", "11222333000181", "123456789", "00012345"};
    const struct Caso {
        const char* oque;
        const char* sql;
    } casos[] = {
        {"desativada", "update Pessoa set dsAtivo = 'N' where cdPessoa = 141"},
        {"fora das transportadoras", "delete from TRANSPORTADORA where cdPessoa = 141"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oque);
        QStringList lidos;
        QStringList depois;
        QString escolhida;
        Vigia formulario = Vigia::quandoAbrir<TFrmDestinatario>([&](TFrmDestinatario& f) {
            ativar(&f);
            f.CbxTransp->setFocus();
            const int r = f.CbxTransp->findText(QStringLiteral("RAPIDO CARGAS | 140"));
            const int s = f.CbxTransp->findText(QStringLiteral("SEGURA CARGAS | 141"));
            ASSERT_GE(r, 0);
            ASSERT_EQ(s, r + 1);
            while (f.CbxTransp->currentIndex() < r) QTest::keyClick(f.CbxTransp, Qt::Key_Down);
            lidos = dados(f);
            executar(QString::fromLatin1(c.sql));
            QTest::keyClick(f.CbxTransp, Qt::Key_Down);
            depois = dados(f);
            escolhida = f.CbxTransp->currentText();
            QTest::keyClick(f.CbxTransp, Qt::Key_F4);
        });
        roteiro.roteiro().mostradas.clear();
        ativar(tela.get());
        tela->EdtCodigo->setFocus();
        teclaEm(tela.get(), Qt::Key_F5);
        ASSERT_TRUE(formulario.rodou());
        EXPECT_EQ(lidos, rapido);
        EXPECT_EQ(depois, QStringList(6, QString()));
        EXPECT_NE(escolhida, QStringLiteral("SEGURA CARGAS | 141"));
        EXPECT_TRUE(textosMostrados().contains(
            QStringLiteral("A transportadora SEGURA CARGAS | 141 não está mais ativa no cadastro: os dados dela não "
                           "foram carregados. Escolha outra transportadora.")))
            << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        liberarFrmDestinatario();
        // Back in the list for the next case.
        executar(QStringLiteral("update Pessoa set dsAtivo = 'S' where cdPessoa = 141"));
        executar(QStringLiteral("delete from TRANSPORTADORA where cdPessoa = 141"));
        executar(QStringLiteral("insert into TRANSPORTADORA (cdPessoa, dsRNTC) values (141, '00067890')"));
    }
}

INSTANCIAR_EM_CADA_BANCO(TransportadoraDesativada);

}  // namespace arquivo_AbaNFeExclusaoETransportadoraTest
