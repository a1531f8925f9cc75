// A sale to MARIA paid with her credit from two launches and the rest on
// store credit in three instalments, by keys on the real sale and payment
// screens with the dialogs the program installs, stored by the real store;
// then its duplicatas, printed from the question after the store.

#include <gtest/gtest.h>

#include "core/FuncoesConsulta.h"
#include "payment/FrmPagamentoCrediario.h"
#include "payment/FrmPagamentoCredito.h"
#include "platform/db/Query.h"
#include "platform/report/Saida.h"
#include "printing/RelDuplicatas.h"
#include "tests/fixtures/FerramentasPdf.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QTemporaryDir>

static void PrintTo(const QString& texto, std::ostream* saida) { *saida << '"' << texto.toStdString() << '"'; }

namespace {

QString u(const char* texto) { return QString::fromUtf8(texto); }

// One text per row, the columns joined by "|" as the engine returns them
// (money with two decimals).
QStringList linhas(db::Conexao& c, const QString& sql, const char* tipos) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    QStringList r;
    for (; !q.eof(); q.next()) {
        QStringList colunas;
        for (int i = 0; tipos[i]; ++i) {
            const db::Campo campo = q.campo(i);
            if (campo.isNull()) colunas << u("null");
            else if (tipos[i] == 'm') colunas << campo.asCurrency().formatar(2);
            else if (tipos[i] == 'd') colunas << campo.asDate().toString(u("dd/MM/yyyy"));
            else colunas << campo.asString().trimmed();
        }
        r << colunas.join(QLatin1Char('|'));
    }
    return r;
}

class VendaCrediarioCredito : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        ASSERT_TRUE(pdfs.isValid());
        saida = std::make_unique<rel::SaidaEmPdf>(pdfs.path());
        anteriorSaida = rel::definirSaida(saida.get());
        relatorio = std::make_unique<TRelatorioDuplicatasA4>(modulo().conexao());
        anteriorRelatorio = definirRelatorioDuplicatas(relatorio.get());
        // MARIA's credit: A (10,00, due first) and B (15,00).
        credito(u("A"), 10, QDate(2025, 1, 5));
        credito(u("B"), 15, QDate(2025, 2, 5));
        abrir(pasta.path(), [](TPrincipal& t) {
            t.vTurno = u("1");
            t.numeroDoCaixaECF = u("01");
            t.isNFC = true;
            t.vBaixaAutomatica_Credito = u("D");   // launches referenced, settled with the sale
            t.imprimirPromissoria = u("S");
        });
    }
    void TearDown() override {
        if (relatorio) {
            fechar();
            pagamentoComposto.reset();
            definirRelatorioDuplicatas(anteriorRelatorio);
            rel::definirSaida(anteriorSaida);
        }
        TesteEmModulo::TearDown();
    }
    void credito(const QString& lancamento, double saldo, const QDate& vencimento) {
        executar(u("insert into Lancto (dsLancamento, cdPessoa, dsStatus, vlValor) values (:l, 2, 'Y', :v)"),
                 {{"l", lancamento}, {"v", saldo}});
        executar(u("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, vlValor, "
                   "dtVencimento, vlAmortizado, vlAcrescimo, vlDesconto) values (:l, 2, 'Y', :d, 1, :v, :venc, 0, 0, 0)"),
                 {{"l", lancamento}, {"d", QString(lancamento + u("-1/1"))}, {"v", saldo}, {"venc", vencimento}});
    }

    QTemporaryDir pasta;
    QTemporaryDir pdfs;
    std::unique_ptr<rel::SaidaEmPdf> saida;
    rel::Saida* anteriorSaida = nullptr;
    std::unique_ptr<TRelatorioDuplicatasA4> relatorio;
    IRelatorioDuplicatas* anteriorRelatorio = nullptr;
};

TEST_P(VendaCrediarioCredito, CreditoDeDoisLancamentosECrediarioEmTres) {
    {
        Vigia v = identificarPorCpf(u("52998224725"));
        ler(u("2"));
        ASSERT_TRUE(v.rodou());
    }
    ler(u("3"));
    ler(u("5"));
    ASSERT_TRUE(tela->totaisNF);
    ASSERT_EQ(tela->totaisNF->_vTotalNF, Currency::deBruto(323900));   // 32,39

    respostas << u("A") << u("B");
    responder = [](const ui::Mensagem& m) { return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao; };
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        {
            Vigia credito = Vigia::quandoAbrir<TfrmPagamentoCredito>([](TfrmPagamentoCredito& d) {
                EXPECT_EQ(d.edtValor->text(), u("32,39"));
                d.edtValor->setFocus();
                d.edtValor->selectAll();
                QTest::keyClicks(d.edtValor, u("20"));
                QTest::keyClick(d.edtValor, Qt::Key_F2);
                EXPECT_FALSE(d.isVisible());
            });
            teclaEm(&p, Qt::Key_F9);
            QApplication::processEvents();
            ASSERT_TRUE(credito.rodou());
        }
        EXPECT_EQ(p.lblCredito->text(), u("20,00"));
        {
            Vigia crediario = Vigia::quandoAbrir<TfrmPagamentoCrediario>([](TfrmPagamentoCrediario& d) {
                EXPECT_EQ(d.edtValor->text(), u("12,39"));
                EXPECT_EQ(d.edtVencimento->text(), u("10"));   // MARIA: every 10 days
                d.edtNumParcelas->setFocus();
                d.edtNumParcelas->selectAll();
                QTest::keyClicks(d.edtNumParcelas, u("3"));
                d.cbxTipoCobranca->setFocus();
                QTest::keyClick(d.cbxTipoCobranca, Qt::Key_Down);
                QTest::keyClick(d.cbxTipoCobranca, Qt::Key_F2);
                EXPECT_FALSE(d.isVisible());
            });
            teclaEm(&p, Qt::Key_F7);
            QApplication::processEvents();
            ASSERT_TRUE(crediario.rodou());
        }
        EXPECT_EQ(p.lblCrediario->text(), u("12,39"));
        EXPECT_EQ(tela->creditosReferenciados[0].lancamento, u("A"));
        EXPECT_EQ(tela->creditosReferenciados[1].valor, u("15,00"));
        confirmarPagamento(p);
    }));
    EXPECT_EQ(perguntas, (QStringList{u("Referenciamento do Crédito"), u("Referenciamento do Crédito")}));
    EXPECT_TRUE(textosMostrados().contains(u("Deseja imprimir a(s) duplicata(s) deste(s) lançamento a prazo?")))
        << textosMostrados().join(u(" / ")).toStdString();

    db::Conexao& c = modulo().conexao();
    const QStringList lancto = linhas(c, u("select dsLancamento from Lancto where dsStatus <> 'Y'"), "t");
    ASSERT_EQ(lancto.size(), 1);
    const QString numero = lancto.first();
    // The credit part settled at the sale, then the three instalments of
    // the crediário, 4,13 each, every 10 days.
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(linhas(c, u("select vlValor, dtVencimento from Parcela where cdPessoa = 2 and dsStatus <> 'Y' "
                          "order by nrParcelas"),
                     "md"),
              (QStringList{u("20,00|") + hoje.toString(u("dd/MM/yyyy")),
                           u("4,13|") + hoje.addDays(10).toString(u("dd/MM/yyyy")),
                           u("4,13|") + hoje.addDays(20).toString(u("dd/MM/yyyy")),
                           u("4,13|") + hoje.addDays(30).toString(u("dd/MM/yyyy"))}));
    // The credit: A used up, B in part; one receipt line each.
    EXPECT_EQ(linhas(c, u("select dsLancamento, vlAmortizado from Parcela where dsStatus = 'Y' order by dsLancamento"),
                     "tm"),
              (QStringList{u("A|10,00"), u("B|10,00")}));
    EXPECT_EQ(linhas(c, u("select dsLancamento, vlpagamento from IteRecibo order by dsLancamento"), "tm"),
              (QStringList{numero + u("|20,00"), u("A|10,00"), u("B|10,00")}));
    EXPECT_EQ(linhas(c, u("select sum(vlValor) from Recibo"), "m"), QStringList{u("40,00")});
    const QStringList caixa = linhas(c, u("select dsLancamento, vlValor from Caixa order by vlValor"), "tm");
    EXPECT_FALSE(caixa.isEmpty());
    for (const QString& l : caixa) EXPECT_TRUE(l.startsWith(numero + u("|"))) << l.toStdString();
    EXPECT_TRUE(caixa.contains(numero + u("|20,00"))) << caixa.join(u(" / ")).toStdString();

    // The duplicatas: three bills on one Letter page.
    ASSERT_EQ(saida->arquivos.size(), 1);
    QString erro;
    EXPECT_EQ(pdf::info(saida->arquivos.first(), &erro).paginas, 1);
    const QString t = pdf::texto(saida->arquivos.first(), false, &erro);
    EXPECT_EQ(pdf::palavras(t).count(u("4,13")), 3) << t.toStdString();   // the paid credit part is absent
    EXPECT_TRUE(pdf::temFrase(t, u("Número ") + numero)) << t.toStdString();
    EXPECT_TRUE(pdf::temFrase(t, u("Nome do Sacado: MARIA DA SILVA")));
    // The register and the payment went with the sale.
    EXPECT_TRUE(tela->creditosReferenciados[0].lancamento.isEmpty());
    EXPECT_FALSE(pagamentoComposto);
}

INSTANCIAR_EM_CADA_BANCO(VendaCrediarioCredito);

}  // namespace
