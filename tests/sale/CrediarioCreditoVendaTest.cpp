// A sale to MARIA paid with her credit from two launches and the rest on
// store credit in three instalments (and, in the second case, with two
// registered cheques and PIX as well), by keys on the real sale and payment
// screens with the dialogs the program installs, stored by the real store;
// then its duplicatas, printed from the question after the store.

#include <gtest/gtest.h>

#include "core/FuncoesConsulta.h"
#include "platform/ui/CampoData.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "payment/CadCheque.h"
#include "payment/FrmPagamentoCrediario.h"
#include "payment/FrmPagamentoCredito.h"
#include "payment/FrmPagamentoTransferencia.h"
#include "platform/db/Query.h"
#include "platform/report/Saida.h"
#include "printing/RelDuplicatas.h"
#include "tests/fixtures/FerramentasPdf.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QRadioButton>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CrediarioCreditoVendaTest {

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
            t.cadastrarCehque = true;   // cheques registered one by one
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

    // The payment screen's key `k` opens dialog T, which `passos` drives.
    template <class T>
    static void noDialogo(TfrmPagamento& p, Qt::Key k, std::function<void(T&)> passos) {
        Vigia v = Vigia::quandoAbrir<T>(std::move(passos));
        focarPagamento(p);
        teclaEm(&p, k);
        QApplication::processEvents();
        EXPECT_TRUE(v.rodou());
    }
    // The offscreen platform gives no activation back when a dialog closes:
    // the payment screen takes the keyboard again, as a window manager does.
    static void focarPagamento(TfrmPagamento& p) {
        ativar(&p);
        if (!p.isAncestorOf(QApplication::focusWidget())) p.btnConfirmar->setFocus();
    }
    static void digitar(QLineEdit* campo, const QString& texto) {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, texto);
        QTest::keyClick(campo, Qt::Key_Tab);   // leaving the field
    }
    // A cheque read from the CMC-7 line: bank, agency, number, account.
    static void cheque(TfrmCheque& d, const QString& banco, const QString& agencia, const QString& numero,
                       const QString& conta, const QString& valor, int diasBomPara) {
        digitar(d.Edit1, u("<") + banco + agencia + u("5<006") + numero + u("5>1") + conta + u("2:"));
        d.dtDeposito->setDate(QDate::currentDate().addDays(diasBomPara));
        digitar(d.edtValor, valor);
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

// Every tender of the sale at once: credit from two launches, two registered
// cheques (one post-dated), PIX and the rest on store credit in three.
TEST_P(VendaCrediarioCredito, CreditoChequesPixECrediarioNumaVenda) {
    executar(u("insert into Cheque (nrCodigo, cdPessoa, vlCheque) values (70, 9, 1)"));   // numbering goes on from here
    permitir({u("852")});   // PIX without a supervisor
    {
        Vigia v = identificarPorCpf(u("52998224725"));
        ler(u("2"));
        ASSERT_TRUE(v.rodou());
    }
    ler(u("3"));
    ler(u("5"));
    ASSERT_EQ(tela->totaisNF->_vTotalNF, Currency::deBruto(323900));   // 32,39

    respostas << u("A") << u("B");
    responder = [](const ui::Mensagem& m) { return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao; };
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        noDialogo<TfrmPagamentoCredito>(p, Qt::Key_F9, [](TfrmPagamentoCredito& d) {
            digitar(d.edtValor, u("20"));
            QTest::keyClick(d.edtValor, Qt::Key_F2);
            EXPECT_FALSE(d.isVisible());
        });
        noDialogo<TfrmCheque>(p, Qt::Key_F8, [](TfrmCheque& d) {
            EXPECT_EQ(d.EdtSolicitado->text(), u("12,39"));
            digitar(d.EdtTitular, u("maria"));
            cheque(d, u("237"), u("0044"), u("000301"), u("0012345678"), u("3"), 0);
            cheque(d, u("001"), u("1234"), u("000302"), u("0000056789"), u("2"), 30);
            EXPECT_EQ(d.edtVlDigitado->text(), u("5,00"));
            QTest::keyClick(d.Edit1, Qt::Key_F2);
            EXPECT_FALSE(d.isVisible());
        });
        noDialogo<TfrmPagamentoTransferencia>(p, Qt::Key_F10, [](TfrmPagamentoTransferencia& d) {
            EXPECT_EQ(d.edtValor->text(), u("7,39"));
            EXPECT_TRUE(d.rbPix->isChecked());
            digitar(d.edtValor, u("1,39"));
            QTest::keyClick(d.edtValor, Qt::Key_F2);
            EXPECT_FALSE(d.isVisible());
        });
        noDialogo<TfrmPagamentoCrediario>(p, Qt::Key_F7, [](TfrmPagamentoCrediario& d) {
            EXPECT_EQ(d.edtValor->text(), u("6,00"));
            d.edtNumParcelas->setFocus();
            d.edtNumParcelas->selectAll();
            QTest::keyClicks(d.edtNumParcelas, u("3"));
            d.cbxTipoCobranca->setFocus();
            QTest::keyClick(d.cbxTipoCobranca, Qt::Key_Down);
            QTest::keyClick(d.cbxTipoCobranca, Qt::Key_F2);
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(p.lblCredito->text(), u("20,00"));
        EXPECT_EQ(p.lblCheque->text(), u("5,00"));
        EXPECT_EQ(p.lblTransf->text(), u("1,39"));
        EXPECT_EQ(p.lblCrediario->text(), u("6,00"));
        focarPagamento(p);
        confirmarPagamento(p);
    }));
    EXPECT_EQ(perguntas, (QStringList{u("Referenciamento do Crédito"), u("Referenciamento do Crédito")}));

    db::Conexao& c = modulo().conexao();
    const QStringList lancto = linhas(c, u("select dsLancamento from Lancto where dsStatus <> 'Y'"), "t");
    ASSERT_EQ(lancto.size(), 1);
    const QString numero = lancto.first();
    const QDate hoje = QDate::currentDate();
    const auto dia = [&](int dias) { return hoje.addDays(dias).toString(u("dd/MM/yyyy")); };
    // What was paid at the sale (credit, cheques and PIX) settled at once,
    // then the three instalments of 2,00.
    EXPECT_EQ(linhas(c, u("select vlValor, dtVencimento from Parcela where cdPessoa = 2 and dsStatus <> 'Y' "
                          "order by nrParcelas"),
                     "md"),
              (QStringList{u("26,39|") + dia(0), u("2,00|") + dia(10), u("2,00|") + dia(20), u("2,00|") + dia(30)}));
    EXPECT_EQ(linhas(c, u("select dsLancamento, vlAmortizado from Parcela where dsStatus = 'Y' order by dsLancamento"),
                     "tm"),
              (QStringList{u("A|10,00"), u("B|10,00")}));
    // One receipt for the part paid at the sale and the two credits it took.
    EXPECT_EQ(linhas(c, u("select dsLancamento, vlpagamento from IteRecibo order by dsLancamento"), "tm"),
              (QStringList{numero + u("|26,39"), u("A|10,00"), u("B|10,00")}));
    EXPECT_EQ(linhas(c, u("select sum(vlValor) from Recibo"), "m"), QStringList{u("46,39")});
    // The two cheques, numbered after the last one, in MARIA's name.
    EXPECT_EQ(linhas(c, u("select nrCodigo, cdBanco, dsCheque, vlCheque, dtBompara, dsCorrentista, cdPessoa "
                          "from Cheque where nrCodigo > 70 order by nrCodigo"),
                     "ittmdti"),
              (QStringList{u("71|237|000301|3,00|") + dia(0) + u("|MARIA|2"),
                           u("72|1|000302|2,00|") + dia(30) + u("|MARIA|2")}));
    // The till: one row per tender, every one of this sale; together the
    // sale's total (the store-credit and credit parts included).
    const QStringList caixa =
        linhas(c, u("select dsLancamento, dsExtenso, vlValor from Caixa order by dsExtenso, vlValor"), "ttm");
    for (const QString& l : caixa) EXPECT_TRUE(l.startsWith(numero + u("|"))) << l.toStdString();
    EXPECT_TRUE(caixa.contains(numero + u("|Ch a Vista|3,00"))) << caixa.join(u(" / ")).toStdString();
    EXPECT_TRUE(caixa.contains(numero + u("|Ch a Prazo|2,00"))) << caixa.join(u(" / ")).toStdString();
    EXPECT_TRUE(caixa.contains(numero + u("|Depóst Bancário|1,39"))) << caixa.join(u(" / ")).toStdString();
    EXPECT_EQ(linhas(c, u("select dstPag from Caixa where dsExtenso = 'Depóst Bancário'"), "t"), QStringList{u("17")});
    EXPECT_EQ(linhas(c, u("select sum(vlValor) from Caixa"), "m"), QStringList{u("32,39")})
        << caixa.join(u(" / ")).toStdString();

    // The duplicatas: the three instalments only.
    ASSERT_EQ(saida->arquivos.size(), 1);
    QString erro;
    const QString t = pdf::texto(saida->arquivos.first(), false, &erro);
    EXPECT_EQ(pdf::palavras(t).count(u("2,00")), 3) << t.toStdString();
    EXPECT_FALSE(pagamentoComposto);
    EXPECT_TRUE(tela->creditosReferenciados[0].lancamento.isEmpty());
}

INSTANCIAR_EM_CADA_BANCO(VendaCrediarioCredito);

}  // namespace

} // namespace arquivo_CrediarioCreditoVendaTest
