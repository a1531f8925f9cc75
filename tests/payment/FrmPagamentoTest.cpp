#include <gtest/gtest.h>

#include "core/TeclaEnter.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "payment/ClassesPagamento.h"
#include "platform/Excecao.h"
#include "payment/FrmDesconto.h"
#include "payment/FrmPagamento.h"
#include "payment/FrmPagamentoDinheiro.h"
#include "platform/ui/Mensagem.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <optional>
#include <type_traits>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmPagamentoTest {


namespace {

QString u(const char* texto) { return QString::fromUtf8(texto); }
Currency R(const char* texto) { return *Currency::deTexto(QString::fromUtf8(texto)); }

// The value, the discount and the tab are distinct types: a swap does not compile.
static_assert(!std::is_constructible_v<TfrmPagamento, QWidget*, TDescontoNF, TValorVenda, TTipoNF>);
static_assert(!std::is_constructible_v<TfrmPagamento, QWidget*, Currency, Currency, bool>);
static_assert(!std::is_convertible_v<Currency, TValorVenda>);

// The sale screen as the payment screen sees it, answering from fields.
class ContextoFalso : public IContextoPagamento {
public:
    QString fidelidade;
    Currency descontoDoc;
    Currency convenio;
    Currency iss;
    bool prevendaPermite = true;
    bool permissao852 = true;
    int liberacoes = 0;
    bool aPrazo = true;
    bool zentrako = false;
    bool brexu = false;
    Currency podemTerDesconto = R("100");
    QList<double> percentuaisAplicados;
    QList<double> precosVoltados;

    db::Conexao* conexao() override { return nullptr; }
    QString valorProdutoFidelizado() override { return fidelidade; }
    Currency descontoDocumento() override { return descontoDoc; }
    Currency descontoConvenioICMS() override { return convenio; }
    Currency issRetido() override { return iss; }
    bool permitirFormaPagamentoPrevenda(int) override { return prevendaPermite; }
    bool possuiPermissao(const QString& codigo, const QString&) override {
        return codigo == u("852") ? permissao852 : false;
    }
    void liberarTransferencia() override { ++liberacoes; }
    bool clientePodeComprarAPrazo() override { return aPrazo; }
    bool verificarFinanceiro(Currency) override { return true; }
    int codigoCliente() override { return 0; }
    bool confirmaCartaoSoHabilitando() override { return zentrako; }
    bool permiteDescontoSoDinheiro() override { return brexu; }
    bool temPremioFidelidadeDeValor() override { return false; }
    bool descontoSoNaPrevenda() override { return false; }
    bool origemPedidoOuPrevenda() override { return false; }
    bool origemPermiteDescontoPercentual() override { return false; }
    bool origemPermiteDescontoEmValor() override { return false; }
    Currency valorProdutosPodemTerDesconto() override { return podemTerDesconto; }
    Currency valorProdutosNaoPodemTerDesconto() override { return {}; }
    // A re-pricing that fails for every percentage but the listed ones.
    std::optional<QList<double>> reprecificacaoSoAceita;
    void aplicarPercentualDesconto(Currency percentual, Currency) override {
        const double p = percentual.paraDouble();
        if (reprecificacaoSoAceita && !reprecificacaoSoAceita->contains(p))
            throw Excecao(u("Tabela de alíquotas indisponível."));
        percentuaisAplicados << p;
    }
    void voltarPrecos(double a) override { precosVoltados << a; }
    TTotaisDescontoEmValor totaisValor{R("100"), Currency(), R("100")};
    TTotaisDescontoEmValor prepararDescontoEmValor() override { return totaisValor; }
    Currency acessorios;
    Currency acessoriosDocumento() override { return acessorios; }
};

// A card taken on a stand-alone terminal, as the card dialog will add it.
void adicionarCartao(const QString& nome, Currency valor) {
    auto cartao = std::make_unique<TCartao>();
    cartao->nomeCartaoSistema = nome;
    cartao->valor = valor;
    cartao->numeroParcelas = 1;
    pagamentoComposto->cartao->cartoes.Add(std::move(cartao));
    pagamentoComposto->cartao->valor += valor;
}

class TelaPagamento : public ::testing::Test {
protected:
    void SetUp() override {
        pagamentoComposto.reset();
        anteriorContexto = definirContextoPagamento(&ctx);
        anterioresDialogos = definirDialogosPagamento({});
        ProcessaMsg();
    }
    void TearDown() override {
        tela.reset();
        pagamentoComposto.reset();
        definirDialogosPagamento(std::move(anterioresDialogos));
        definirContextoPagamento(anteriorContexto);
        NaoProcessaMsg();
    }

    // Creates the screen as the sale screen does and shows it.
    void abrir(const char* total, const char* desconto = "0", TTipoNF tipo = TTipoNF::NFCe) {
        tela = std::make_unique<TfrmPagamento>(nullptr, TValorVenda(R(total)), TDescontoNF(R(desconto)), tipo);
        tela->open();
        tela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
    }
    void recriar(const char* total) {
        tela.reset();
        abrir(total);
    }

    void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        if (tela->isVisible() && QApplication::activeWindow() != tela.get()) {
            tela->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == tela.get(); }));
        }
        QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : tela.get();
        QTest::keyClick(alvo, k, m);
    }

    // The key, with the dialog it opens (the one `achar` finds) driven by
    // `passos` while it is open; the dialog is closed afterwards if the steps
    // left it open. A failure naming `qual` when none opened.
    template <class Dialogo>
    void comDialogo(Qt::Key k, Qt::KeyboardModifiers m, const std::function<Dialogo*()>& achar,
                    const std::function<void(Dialogo&)>& passos, const char* qual) {
        bool abriu = false;
        QTimer::singleShot(0, [&] {
            QPointer<Dialogo> d = achar();
            if (!d) return;
            abriu = true;
            d->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == d; }));
            passos(*d);
            if (d && d->isVisible()) d->reject();
        });
        tecla(k, m);
        EXPECT_TRUE(abriu) << qual << " não abriu";
    }
    template <class Dialogo>
    std::function<Dialogo*()> naTela() {
        return [this] { return tela->findChild<Dialogo*>(); };
    }

    // F5, with the cash dialog driven by `passos` while it is open.
    void dinheiro(const std::function<void(TfrmPagamentoDinheiro&)>& passos) {
        comDialogo<TfrmPagamentoDinheiro>(Qt::Key_F5, Qt::NoModifier, [] { return frmPagamentoDinheiro; }, passos,
                                          "o diálogo de dinheiro");
        EXPECT_EQ(frmPagamentoDinheiro, nullptr);
    }

    static void digitar(QLineEdit* campo, const char* texto) {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, u(texto));
    }

    QStringList textosMostrados() const {
        QStringList r;
        for (const ui::Mensagem& m : roteiro.mostradas()) r << m.texto;
        return r;
    }
    QString memo() const { return tela->mmTroco->toPlainText(); }

    ui::RoteiroAtivo roteiro;
    ContextoFalso ctx;
    IContextoPagamento* anteriorContexto = nullptr;
    TDialogosPagamento anterioresDialogos;
    std::unique_ptr<TfrmPagamento> tela;
};

// --- creation ---------------------------------------------------------------------

TEST_F(TelaPagamento, CriacaoNaVendaTiraODescontoDoConvenioDoTotal) {
    ctx.descontoDoc = R("5");
    ctx.convenio = R("2");
    abrir("95", "99");   // a new payment takes the document discount from the sale screen
    EXPECT_EQ(pagamentoComposto->valor, R("98"));          // 95 + 5 - 2
    EXPECT_EQ(pagamentoComposto->valorDesconto, R("3"));   // 5 - 2
    EXPECT_EQ(tela->lblSubtotal->text(), u("100,00"));
    EXPECT_EQ(tela->lblDesctoValor->text(), u("3,00"));
    EXPECT_EQ(tela->lblTotal->text(), u("95,00"));
    EXPECT_FALSE(tela->btnConfirmar->isEnabled());
    EXPECT_EQ(tela->windowTitle(), u("Formas de Pagamento"));
}

TEST_F(TelaPagamento, CriacaoNaNFeDescontaOIssRetido) {
    ctx.iss = R("10");
    pagamentoComposto = std::make_unique<TPagamentoComposto>(nullptr);   // replaced: no card amount
    abrir("200", "20", TTipoNF::NFe);
    EXPECT_EQ(pagamentoComposto->valor, R("210"));
    EXPECT_EQ(pagamentoComposto->valorDesconto, R("20"));
    EXPECT_EQ(tela->lblSubtotal->text(), u("210,00"));
    EXPECT_EQ(tela->lblTotal->text(), u("190,00"));
}

TEST_F(TelaPagamento, ProdutoDeFidelidadeViraCreditoERecusaF9) {
    ctx.fidelidade = u("12,50");
    abrir("100");
    EXPECT_EQ(pagamentoComposto->credito->valor, R("12.5"));
    EXPECT_EQ(tela->lblCredito->text(), u("12,50"));
    EXPECT_EQ(tela->lblRecebido->text(), u("12,50"));
    tecla(Qt::Key_F9);
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_EQ(roteiro.mostradas().back().texto,
              u("Esta venda possoui um produto oriundo do programa de filelidade, com isso, não é permidito pagar "
                "com crédito."));
    EXPECT_EQ(roteiro.mostradas().back().icone, ui::Icone::Erro);
}

// --- cash -----------------------------------------------------------------------------

TEST_F(TelaPagamento, DinheiroExatoHabilitaEConfirmaComF2) {
    abrir("58,35");
    dinheiro([&](TfrmPagamentoDinheiro& d) {
        EXPECT_EQ(d.edtValor->text(), u("58,35"));   // the amount due
        QTest::keyClick(d.edtValor, Qt::Key_Tab);     // leaving it copies it into the received field
        EXPECT_EQ(d.edtRecebido->text(), u("58,35"));
        QTest::keyClick(d.edtRecebido, Qt::Key_F2);
    });
    EXPECT_EQ(pagamentoComposto->dinheiro->valor, R("58.35"));
    EXPECT_EQ(pagamentoComposto->dinheiro->recebido, R("58.35"));
    EXPECT_EQ(tela->lblDinheiro->text(), u("58,35"));
    EXPECT_EQ(tela->lblTrocoDinheiro->text(), u("0,00"));
    ASSERT_TRUE(tela->btnConfirmar->isEnabled());

    tela->chkRecibo->setChecked(true);
    tecla(Qt::Key_F2);
    EXPECT_TRUE(pagamentoComposto->confirmado);
    EXPECT_TRUE(pagamentoComposto->imprimirRecibo);
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(tela->result(), QDialog::Accepted);
}

TEST_F(TelaPagamento, DinheiroComTrocoEDetalheDoTroco) {
    abrir("58,35");
    dinheiro([&](TfrmPagamentoDinheiro& d) {
        QTest::keyClick(d.edtValor, Qt::Key_Enter);   // Enter moves on as Tab
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == d.edtRecebido; }));
        digitar(d.edtRecebido, "100");
        QTest::keyClick(d.edtRecebido, Qt::Key_F2);
    });
    EXPECT_EQ(pagamentoComposto->dinheiro->recebido, R("100"));
    EXPECT_EQ(tela->lblTrocoDinheiro->text(), u("41,65"));
    EXPECT_EQ(tela->lblRecebido->text(), u("100,00"));
    EXPECT_TRUE(tela->btnConfirmar->isEnabled());

    tecla(Qt::Key_F12);
    EXPECT_FALSE(tela->exibirTroco);
    EXPECT_EQ(tela->btnTroco->text(), u("F12 Ocultar Troco"));
    EXPECT_TRUE(tela->mmTroco->isVisible());
    EXPECT_EQ(memo(), u("2 Cédulas de Vinte Reais\n1 Moeda de Um Real\n1 Moeda de Cinquenta Centavos\n"
                        "1 Moeda de Dez Centavos\n1 Moeda de Cinco Centavos"));
    tecla(Qt::Key_F12);   // hides it again
    EXPECT_TRUE(tela->exibirTroco);
    EXPECT_FALSE(tela->mmTroco->isVisible());
    EXPECT_EQ(tela->btnTroco->text(), u("F12 Exibir Troco"));
}

// The breakdown lists the change the label shows, to the cent, whatever
// its size: the pieces are counted on the exact amount.
TEST_F(TelaPagamento, DetalheDoTrocoSomaOTrocoMostrado) {
    const struct {
        const char* total;
        const char* recebido;
        const char* rotulo;
        const char* detalhe;
    } casos[] = {
        {"10", "100", "90,00", "1 Cédula de Cinquenta Reais\n2 Cédulas de Vinte Reais"},
        {"0,01", "1", "0,99",
         "1 Moeda de Cinquenta Centavos\n1 Moeda de Vinte e Cinco Centavos\n2 Moedas de Dez Centavos\n"
         "4 Moedas de Um Centavo"},
        {"10", "79999999999990,01", "79999999999980,01",
         "399999999999 Cédulas de Duzentos Reais\n1 Cédula de Cem Reais\n1 Cédula de Cinquenta Reais\n"
         "1 Cédula de Vinte Reais\n1 Cédula de Dez Reais\n1 Moeda de Um Centavo"},
        {"0,01", "92233720368547,75", "92233720368547,74",
         "461168601842 Cédulas de Duzentos Reais\n1 Cédula de Cem Reais\n2 Cédulas de Vinte Reais\n"
         "1 Cédula de Cinco Reais\n1 Cédula de Dois Reais\n1 Moeda de Cinquenta Centavos\n"
         "2 Moedas de Dez Centavos\n4 Moedas de Um Centavo"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.recebido);
        recriar(c.total);
        dinheiro([&](TfrmPagamentoDinheiro& d) {
            digitar(d.edtRecebido, c.recebido);
            QTest::keyClick(d.edtRecebido, Qt::Key_F2);
        });
        ASSERT_EQ(tela->lblTrocoDinheiro->text(), u(c.rotulo));
        tecla(Qt::Key_F12);
        EXPECT_EQ(memo(), u(c.detalhe));
        EXPECT_TRUE(roteiro.mostradas().empty());
        pagamentoComposto.reset();
    }
}

// A refused cash amount puts back what is left to pay as it is, every
// decimal and digit of it: never the nearest double's fifteen digits. (The
// amount due itself is to the cent: a total with more places is due rounded.)
TEST_F(TelaPagamento, RecusaDoDinheiroMostraORestanteExato) {
    const struct {
        const char* total;
        const char* restante;
    } casos[] = {{"58,35", "58,35"}, {"9999999999999,995", "10000000000000"},
                 {"123456789012,3456", "123456789012,35"}, {"10,5", "10,5"}, {"3", "3"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.total);
        recriar(c.total);
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Ok; };
        QString mostrado;
        dinheiro([&](TfrmPagamentoDinheiro& d) {
            d.edtValor->setFocus();
            d.edtValor->selectAll();
            QTest::keyClicks(d.edtValor, u("900000000000000"));
            QTest::keyClick(d.edtValor, Qt::Key_F2);
            mostrado = d.edtValor->text();
        });
        EXPECT_EQ(mostrado, u(c.restante));
        EXPECT_EQ(textosMostrados(), QStringList{u("O valor é maior que o que resta a pagar!")});
        roteiro.roteiro().mostradas.clear();
        pagamentoComposto.reset();
    }
}

TEST_F(TelaPagamento, DetalheDeTrocoZeroAvisa) {
    abrir("10");
    tecla(Qt::Key_F12);
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, u("Troco igual a zero."));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, u("Atenção"));
    EXPECT_FALSE(tela->mmTroco->isVisible());
}

// --- the Confirm rule --------------------------------------------------------------------

// A tender is read at the cent: the least typed below the amount due that
// still is below it is 99,9949 (99,99); 99,9999 is 100,00 and pays it.
TEST_F(TelaPagamento, UmDecimoDeMilesimoAMenosNaoConfirma) {
    abrir("100");
    dinheiro([&](TfrmPagamentoDinheiro& d) {
        digitar(d.edtRecebido, "100");
        d.edtValor->setFocus();
        d.edtValor->selectAll();
        QTest::keyClicks(d.edtValor, u("99,9949"));
        QTest::keyClick(d.edtValor, Qt::Key_F2);   // F2 does not leave the field: the text stays as typed
    });
    ASSERT_EQ(pagamentoComposto->montante(), R("99.99"));
    EXPECT_FALSE(tela->btnConfirmar->isEnabled());

    tecla(Qt::Key_F2);
    EXPECT_FALSE(pagamentoComposto->confirmado);
    EXPECT_TRUE(tela->isVisible());

    tecla(Qt::Key_F11, Qt::ControlModifier);   // quick finish: a tender exists
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_EQ(roteiro.mostradas().back().texto,
              u("Esta operação não é permitida quando já existe pelo menos uma forma de pagamento selecionada pelo "
                "usuário."));
    EXPECT_FALSE(pagamentoComposto->confirmado);
    EXPECT_EQ(pagamentoComposto->dinheiro->valor, R("99.99"));
}

// F2 pressed in the cash amount (which does not leave the field): the tender
// is money counted in centavos, read at the cent on the typed digits with
// halves away from zero, as leaving the field shows it. It was taken with
// four places (60,005 paid 60,0050 of the 100,00 due, 99,9999 left 0,0001
// open).
TEST_F(TelaPagamento, DinheiroComF2NoCampoLevaOValorNoCentavo) {
    const struct {
        const char* digitado;
        const char* pago;
    } casos[] = {{"60,005", "60.01"},  {"60,0049", "60.00"}, {"60,00495", "60.00"},
                 {"0,005", "0.01"},    {"0,004", "0"},       {"99,995", "100"},
                 {"99,9999", "100"},   {"100,005", ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        recriar("100");
        roteiro.roteiro().mostradas.clear();
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Ok; };
        dinheiro([&](TfrmPagamentoDinheiro& d) {
            digitar(d.edtRecebido, "100");
            digitar(d.edtValor, c.digitado);
            QTest::keyClick(d.edtValor, Qt::Key_F2);
        });
        if (*c.pago) {
            EXPECT_TRUE(roteiro.mostradas().empty()) << textosMostrados().join(u(" | ")).toStdString();
            EXPECT_EQ(pagamentoComposto->dinheiro->valor.formatar(4).toStdString(), R(c.pago).formatar(4).toStdString());
            EXPECT_EQ(pagamentoComposto->valorAPagar().formatar(4).toStdString(), (R("100") - R(c.pago)).formatar(4).toStdString());
            EXPECT_EQ(tela->btnConfirmar->isEnabled(), R(c.pago) == R("100"));
        } else {
            EXPECT_EQ(textosMostrados(), QStringList{u("O valor é maior que o que resta a pagar!")});
            EXPECT_TRUE(pagamentoComposto->dinheiro->valor.eZero());
        }
        pagamentoComposto.reset();
    }
}

// The received amount typed with thousands and a tie at the fifth place,
// confirmed by F2 without leaving the field: read on the typed digits, at
// the cent (1234,01, as the field shows it once left), so the change is
// 234,01.
TEST_F(TelaPagamento, RecebidoAgrupadoComEmpateNaQuintaCasaNoTextoDigitado) {
    abrir("1000");
    dinheiro([&](TfrmPagamentoDinheiro& d) {
        digitar(d.edtRecebido, "1.234,01495");
        QTest::keyClick(d.edtRecebido, Qt::Key_F2);   // F2 does not leave the field: the text stays as typed
    });
    ASSERT_NE(pagamentoComposto->dinheiro, nullptr);
    EXPECT_EQ(pagamentoComposto->dinheiro->valor, R("1000"));
    EXPECT_EQ(pagamentoComposto->dinheiro->recebido, R("1234.01"));
    EXPECT_EQ(tela->lblTrocoDinheiro->text(), u("234,01"));
    EXPECT_TRUE(roteiro.mostradas().empty());
}

// The received amount confirmed by F2 without leaving the field: money handed
// over is counted in centavos, so it is read at the cent on the typed digits,
// halves away from zero, once, as leaving the field shows it; the change on
// the screen and on the receipt is that amount less the cash part. It was
// read with four places: 1.234,00495 on 1.000,00 was 1234,0050 and the change
// showed 234,01 while the field, once left, showed 1.234,00; 100,004 on 100,00
// left a change of 0,004 (the receipt's "Troco R$ 0,00" line); 99,995 on 100,00
// was refused though it is 100,00 at the cent.
TEST_F(TelaPagamento, RecebidoComF2NoCampoLidoNoCentavo) {
    const struct {
        const char* total;
        const char* recebido;
        const char* guardado;   // "" when refused
        const char* troco;
    } casos[] = {
        {"1000", "1.234,00495", "1234", "234,00"}, {"1000", "1.234,005", "1234.01", "234,01"},
        {"1000", "1234,0049", "1234", "234,00"},   {"100", "100,004", "100", "0,00"},
        {"100", "99,995", "100", "0,00"},          {"100", "99,994", "", ""},
        {"100", "150,125", "150.13", "50,13"},     {"100", "150,1249", "150.12", "50,12"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.recebido);
        recriar(c.total);
        roteiro.roteiro().mostradas.clear();
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Ok; };
        dinheiro([&](TfrmPagamentoDinheiro& d) {
            digitar(d.edtRecebido, c.recebido);
            QTest::keyClick(d.edtRecebido, Qt::Key_F2);
        });
        if (*c.guardado) {
            EXPECT_TRUE(roteiro.mostradas().empty()) << textosMostrados().join(u(" | ")).toStdString();
            EXPECT_EQ(pagamentoComposto->dinheiro->valor, R(c.total));
            EXPECT_EQ(pagamentoComposto->dinheiro->recebido.formatar(4).toStdString(),
                      R(c.guardado).formatar(4).toStdString());
            EXPECT_EQ(pagamentoComposto->getTrocoEmDinheiro().formatar(4).toStdString(),
                      (R(c.guardado) - R(c.total)).formatar(4).toStdString());
            EXPECT_EQ(tela->lblTrocoDinheiro->text(), u(c.troco));
        } else {
            EXPECT_EQ(textosMostrados(),
                      QStringList{u("O valor recebido deve ser maior ou igual ao pagamento em dinheiro para que o "
                                    "troco seja calculado corretamente")});
            EXPECT_TRUE(pagamentoComposto->dinheiro->valor.eZero());
        }
        pagamentoComposto.reset();
    }
}

TEST_F(TelaPagamento, FinalizacaoRapidaPagaOTotalSemTroco) {
    abrir("73,10");
    tecla(Qt::Key_F11, Qt::ControlModifier);
    EXPECT_TRUE(pagamentoComposto->confirmado);
    EXPECT_EQ(pagamentoComposto->dinheiro->valor, R("73.10"));
    EXPECT_EQ(pagamentoComposto->dinheiro->recebido, R("73.10"));
    EXPECT_FALSE(tela->isVisible());
}

// The quick finish pays the Total shown, which is the amount due: a total
// with fractions of a centavo is due at the cent, so it is paid exactly and
// confirmed with nothing to change (it was refused, the Total shown not
// closing the amount due).
TEST_F(TelaPagamento, FinalizacaoRapidaObedeceARegraExataDoConfirmar) {
    for (const char* total : {"100,0050", "100,0049"}) {
        SCOPED_TRACE(total);
        recriar(total);
        const Currency noCentavo = R(total).arredondada(2);
        ASSERT_EQ(tela->lblTotal->text(), noCentavo.formatar(2));
        tecla(Qt::Key_F11, Qt::ControlModifier);
        EXPECT_TRUE(pagamentoComposto->confirmado);
        EXPECT_EQ(pagamentoComposto->dinheiro->valor, noCentavo);
        EXPECT_EQ(pagamentoComposto->dinheiro->recebido, noCentavo);
        EXPECT_TRUE(pagamentoComposto->valorAPagar().eZero());
        EXPECT_TRUE(roteiro.mostradas().empty()) << textosMostrados().join(u(" | ")).toStdString();
        pagamentoComposto.reset();
    }
}

// A total with fractions of a centavo, paid in cash by the keys of every
// day ([F5], Enter past the value the dialog offers, the received amount,
// F2): the value offered and kept on leaving the field is the amount due
// (the total at the cent), and it pays it; Total and change shown add up to
// what was handed over. It was refused as "maior que o que resta a pagar" on
// every round, while the quick finish sends the operator to [F5]. A value
// other than the one shown is taken as typed.
TEST_F(TelaPagamento, DinheiroDoTotalComFracaoDeCentavoPeloCaminhoDasTeclas) {
    const struct {
        const char* total;
        const char* valor;      // typed over the offer; nullptr keeps it
        const char* recebido;   // nullptr keeps what leaving the value copied
        const char* oferta;
        const char* dinheiro;   // the cash part afterwards ("" when refused)
        const char* recebidoGuardado;
        bool confirma;
    } casos[] = {
        {"100,0050", nullptr, "200", "100,01", "100.01", "200", true},
        {"100,0050", nullptr, nullptr, "100,01", "100.01", "100.01", true},
        {"100,0040", nullptr, "200", "100,00", "100.00", "200", true},
        {"0,0050", nullptr, nullptr, "0,01", "0.01", "0.01", true},
        {"100,0050", "100,02", "200", "100,01", "", "", false},
        {"100,0050", "50", "200", "100,01", "50", "200", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.total) + " " + (c.valor ? c.valor : "-") + " " + (c.recebido ? c.recebido : "-"));
        recriar(c.total);
        roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Ok; };
        QString oferta;
        dinheiro([&](TfrmPagamentoDinheiro& d) {
            oferta = d.edtValor->text();
            if (c.valor) digitar(d.edtValor, c.valor);
            d.edtValor->setFocus();
            QTest::keyClick(d.edtValor, Qt::Key_Enter);   // Enter moves on as Tab
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == d.edtRecebido; }));
            if (c.recebido) digitar(d.edtRecebido, c.recebido);
            QTest::keyClick(d.edtRecebido, Qt::Key_F2);
            if (d.isVisible()) QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        });
        EXPECT_EQ(oferta, u(c.oferta));
        if (*c.dinheiro) {
            EXPECT_TRUE(roteiro.mostradas().empty()) << textosMostrados().join(u(" | ")).toStdString();
            EXPECT_EQ(pagamentoComposto->dinheiro->valor, R(c.dinheiro));
            EXPECT_EQ(pagamentoComposto->dinheiro->recebido, R(c.recebidoGuardado));
            EXPECT_EQ(tela->lblTrocoDinheiro->text(),
                      (R(c.recebidoGuardado) - R(c.dinheiro)).formatar(2));
            if (c.confirma) {   // the cash pays it all
                EXPECT_EQ(R(tela->lblTotal->text().toUtf8().constData()) +
                              R(tela->lblTrocoDinheiro->text().toUtf8().constData()),
                          R(c.recebidoGuardado));
            }
        } else {
            EXPECT_EQ(textosMostrados(), QStringList{u("O valor é maior que o que resta a pagar!")});
            EXPECT_TRUE(pagamentoComposto->dinheiro->valor.eZero());
        }
        EXPECT_EQ(tela->btnConfirmar->isEnabled(), c.confirma);
        roteiro.roteiro().mostradas.clear();
        pagamentoComposto.reset();
    }
}

// --- the cash dialog's checks --------------------------------------------------------------

TEST_F(TelaPagamento, RecebidoMenorQueODinheiroEhRecusado) {
    abrir("80");
    dinheiro([&](TfrmPagamentoDinheiro& d) {
        digitar(d.edtValor, "50");
        QTest::keyClick(d.edtValor, Qt::Key_Tab);
        digitar(d.edtRecebido, "40");
        QTest::keyClick(d.edtRecebido, Qt::Key_F2);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.edtRecebido->text(), u("50"));
        EXPECT_EQ(QApplication::focusWidget(), d.edtRecebido);
        QTest::keyClick(d.edtRecebido, Qt::Key_F4);
    });
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto,
              u("O valor recebido deve ser maior ou igual ao pagamento em dinheiro para que o troco seja calculado "
                "corretamente"));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, u("Atenção"));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Aviso);
    EXPECT_TRUE(pagamentoComposto->dinheiro->valor.eZero());   // F4 recorded nothing
}

TEST_F(TelaPagamento, SairDoValorReescreveOsDoisCamposETeclasFiltradas) {
    abrir("80");
    dinheiro([&](TfrmPagamentoDinheiro& d) {
        digitar(d.edtRecebido, "70");
        digitar(d.edtValor, "12.5x");   // "." becomes ","; the letter is refused with a beep
        EXPECT_EQ(d.edtValor->text(), u("12,5"));
        EXPECT_EQ(roteiro.roteiro().bips, 1);
        QTest::keyClick(d.edtValor, Qt::Key_Tab);
        EXPECT_EQ(d.edtValor->text(), u("12,50"));
        EXPECT_EQ(d.edtRecebido->text(), u("12,50"));   // the received amount typed before is overwritten
        digitar(d.edtRecebido, "abc");                  // no filter on the received field
        EXPECT_EQ(d.edtRecebido->text(), u("abc"));
        QTest::keyClick(d.edtRecebido, Qt::Key_F2);
        EXPECT_TRUE(d.isVisible());
        QTest::keyRelease(d.edtRecebido, Qt::Key_Escape);   // Esc acts on release
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(textosMostrados(), QStringList{u("Valor inválido!")});
    EXPECT_TRUE(pagamentoComposto->dinheiro->valor.eZero());
}

TEST_F(TelaPagamento, ReabrirODinheiroPermiteSoOQueFalta) {
    abrir("100");
    adicionarCartao(u("VISA"), R("70"));
    pagamentoComposto->addPagamentoEmDinheiro(R("30"), R("30"));
    dinheiro([&](TfrmPagamentoDinheiro& d) {
        EXPECT_EQ(d.edtValor->text(), u("30,00"));      // the cash part already recorded
        EXPECT_EQ(d.edtRecebido->text(), u("30,00"));
        digitar(d.edtRecebido, "50");
        digitar(d.edtValor, "35");
        QTest::keyClick(d.edtValor, Qt::Key_F2);
        EXPECT_EQ(d.edtValor->text(), u("30"));         // what remains with its own part counted as free
        EXPECT_TRUE(d.isVisible());
        digitar(d.edtValor, "30");
        QTest::keyClick(d.edtValor, Qt::Key_F2);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(textosMostrados(), QStringList{u("O valor é maior que o que resta a pagar!")});
    EXPECT_EQ(pagamentoComposto->dinheiro->valor, R("30"));
    EXPECT_EQ(pagamentoComposto->dinheiro->recebido, R("50"));
    EXPECT_EQ(tela->lblTrocoDinheiro->text(), u("20,00"));
    EXPECT_EQ(tela->lblRecebido->text(), u("120,00"));
    EXPECT_TRUE(tela->btnConfirmar->isEnabled());
}

// A typo in an amount ("25,0,0": the key filter lets digits, commas, points
// and a minus through) is no amount: leaving the field keeps what was typed,
// and F2 says so and keeps the cash part recorded before. Neither field may
// turn it into 0,00 on the way out (F2 then removed the cash part, or told
// of a received amount below the cash when a hundred was typed).
TEST_F(TelaPagamento, ValorForaDaGramaticaNaoViraZeroAoSairDoCampo) {
    const struct {
        bool noRecebido;
        const char* digitado;
        const char* noCampo;   // as the key filter leaves it ("." becomes ",")
    } casos[] = {
        {false, "25,0,0", "25,0,0"}, {false, "1.234,5,6", "1,234,5,6"}, {false, "12,5,", "12,5,"},
        {false, "2-5", "2-5"},       {false, "--5", "--5"},            {true, "100,0,0", "100,0,0"},
        {true, "1.00,00", "1.00,00"}, {true, "50x", "50x"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        tela.reset();
        pagamentoComposto.reset();
        abrir("100");
        roteiro.roteiro().mostradas.clear();
        pagamentoComposto->addPagamentoEmDinheiro(R("30"), R("50"));
        dinheiro([&](TfrmPagamentoDinheiro& d) {
            QLineEdit* campo = c.noRecebido ? d.edtRecebido : d.edtValor;
            digitar(campo, c.digitado);
            QTest::keyClick(campo, Qt::Key_Tab);
            EXPECT_EQ(campo->text(), u(c.noCampo));
            QTest::keyClick(d.edtValor, Qt::Key_F2);
            EXPECT_TRUE(d.isVisible());   // closed by the helper, recording nothing
        });
        EXPECT_EQ(textosMostrados(), QStringList{u("Valor inválido!")});
        EXPECT_EQ(pagamentoComposto->dinheiro->valor, R("30"));
        EXPECT_EQ(pagamentoComposto->dinheiro->recebido, R("50"));
    }
}

// --- the other tenders ---------------------------------------------------------------------

struct CasoTender {
    Qt::Key tecla;
    const char* nome;
};

class TenderDeOutraVersao : public TelaPagamento, public ::testing::WithParamInterface<CasoTender> {};

TEST_P(TenderDeOutraVersao, MostraRotinaNaoDisponivel) {
    abrir("100");
    tecla(GetParam().tecla);
    ASSERT_EQ(roteiro.mostradas().size(), 1u) << GetParam().nome;
    EXPECT_EQ(roteiro.mostradas()[0].texto, u("Rotina não disponível nesta versão."));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, u("Aviso"));
    EXPECT_TRUE(pagamentoComposto->montante().eZero());
    EXPECT_TRUE(tela->isVisible());
}

INSTANTIATE_TEST_SUITE_P(FrmPagamento, TenderDeOutraVersao,
                         ::testing::Values(CasoTender{Qt::Key_F6, "cartao"}, CasoTender{Qt::Key_F7, "crediario"},
                                           CasoTender{Qt::Key_F8, "cheque"}, CasoTender{Qt::Key_F9, "credito"},
                                           CasoTender{Qt::Key_F10, "transferencia"}));

TEST_F(TelaPagamento, TenderRecusadoPelaPrevendaNaoAbreNada) {
    ctx.prevendaPermite = false;
    int aberturas = 0;
    TDialogosPagamento d;
    d.cartao = [&](TfrmPagamento&, Currency) { ++aberturas; };
    definirDialogosPagamento(d);
    abrir("100");
    tecla(Qt::Key_F6);
    EXPECT_EQ(aberturas, 0);
    EXPECT_EQ(textosMostrados(), QStringList{u("Esta pré-venda não foi feita com a forma de pagamento cartão.")});
}

TEST_F(TelaPagamento, TransferenciaSemPermissaoPedeLiberacao) {
    ctx.permissao852 = false;
    abrir("100");
    tecla(Qt::Key_F10);
    EXPECT_EQ(ctx.liberacoes, 1);
    EXPECT_TRUE(roteiro.mostradas().empty());
}

// --- discount and instalments through the dialogs of later versions ---------------------

TEST_F(TelaPagamento, DescontoPercentualAtualizaOsValoresEReprecificaOsItens) {
    TDialogosPagamento d;
    Currency base;
    d.descontoPercentual = [&](TfrmPagamento&, Currency b) {
        base = b;
        pagamentoComposto->excluirFormasDePagamento(false);
        pagamentoComposto->valorDesconto = R("10");
        return true;
    };
    definirDialogosPagamento(d);
    ctx.podemTerDesconto = R("80");
    abrir("100");
    tecla(Qt::Key_F3);
    EXPECT_EQ(base, R("80"));
    EXPECT_EQ(tela->lblDesctoValor->text(), u("10,00"));
    EXPECT_EQ(tela->lblDesctoPorcentagem->text(), u("10,0000"));
    EXPECT_EQ(tela->lblTotal->text(), u("90,00"));
    EXPECT_EQ(ctx.percentuaisAplicados, QList<double>{10.0});
    EXPECT_FALSE(tela->btnConfirmar->isEnabled());
    tecla(Qt::Key_F11, Qt::ControlModifier);
    EXPECT_EQ(pagamentoComposto->dinheiro->valor, R("90"));
    EXPECT_TRUE(pagamentoComposto->confirmado);
}

// A re-pricing that fails is told with its reason; the payment's discount
// goes back to the one the items still carry, and the screen stays open.
TEST_F(TelaPagamento, ReprecificacaoQueFalhaEMostradaEODescontoVolta) {
    TDialogosPagamento d;
    d.descontoPercentual = [&](TfrmPagamento&, Currency) {
        pagamentoComposto->valorDesconto = R("10");
        return true;
    };
    d.descontoEmValor = [&](TfrmPagamento&, Currency, Currency) {
        pagamentoComposto->valorDesconto = R("20");
        return true;
    };
    definirDialogosPagamento(d);
    ctx.reprecificacaoSoAceita = QList<double>{0.0};
    abrir("100");
    const QString motivo = u("Não foi possível recalcular os preços dos itens da venda. Motivo: Tabela de alíquotas "
                             "indisponível.");
    for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        SCOPED_TRACE(m == Qt::NoModifier ? "F3" : "Ctrl+F3");
        const qsizetype antes = textosMostrados().size();
        tecla(Qt::Key_F3, m);
        ASSERT_EQ(textosMostrados().size(), antes + 1);
        EXPECT_EQ(textosMostrados().last(), motivo);
        ASSERT_TRUE(pagamentoComposto);
        EXPECT_EQ(pagamentoComposto->valorDesconto, Currency());
        EXPECT_EQ(tela->lblDesctoValor->text(), u("0,00"));
        EXPECT_EQ(tela->lblTotal->text(), u("100,00"));
        EXPECT_EQ(ctx.percentuaisAplicados.last(), 0.0);
        EXPECT_TRUE(tela->isVisible());
    }
    // The sale is paid as it stands.
    tecla(Qt::Key_F11, Qt::ControlModifier);
    EXPECT_EQ(pagamentoComposto->dinheiro->valor, R("100"));
    EXPECT_TRUE(pagamentoComposto->confirmado);
}

TEST_F(TelaPagamento, DescontoSemProdutosDescontaveisAvisa) {
    ctx.podemTerDesconto = Currency();
    abrir("100");
    tecla(Qt::Key_F3);
    EXPECT_EQ(textosMostrados(), QStringList{u("Nessa venda não existem pordutos com permissão para aplicar desconto.")});
    EXPECT_TRUE(ctx.percentuaisAplicados.isEmpty());
}

TEST_F(TelaPagamento, CancelarComAcrescimoVoltaOsPrecos) {
    TDialogosPagamento d;
    d.descontoPercentual = [&](TfrmPagamento&, Currency) {
        pagamentoComposto->valorDesconto = R("-5");
        return true;
    };
    definirDialogosPagamento(d);
    abrir("100");
    tecla(Qt::Key_F3);
    ASSERT_EQ(tela->lblDesctoPorcentagem->text(), u("-5,0000"));
    tecla(Qt::Key_F4);
    EXPECT_FALSE(pagamentoComposto);
    EXPECT_EQ(ctx.precosVoltados, QList<double>{5.0});
    EXPECT_EQ(ctx.percentuaisAplicados, (QList<double>{-5.0, 0.0}));
}

// The confirmation re-reads the instalment grid: a bad date or value stops it
// with that cell open; a sum that differs from the store credit too.
TEST_F(TelaPagamento, ConfirmarConfereAsParcelasDaGrade) {
    TDialogosPagamento d;
    d.crediario = [&](TfrmPagamento&, Currency valor) {
        TPagamentoEmCrediario& c = *pagamentoComposto->crediario;
        c.valor = valor;
        for (const char* parcela : {"60", "40"}) {
            auto p = std::make_unique<TParcela>();
            p->valor = R(parcela);
            p->dataVencimento = QDate(2026, 3, 2 + c.parcelas.Count());   // Monday, Tuesday
            c.parcelas.Add(std::move(p));
        }
        c.numeroParcelas = 2;
        c.descricaoTipoCobranca = u("CARNÊ");
    };
    definirDialogosPagamento(d);
    abrir("100");
    tecla(Qt::Key_F7);
    QTableWidget* grade = tela->sgCrediario;
    ASSERT_EQ(grade->rowCount(), 4);   // title, two instalments, one empty row
    EXPECT_EQ(grade->item(2, 2)->text(), u("03/03/2026"));
    EXPECT_EQ(tela->lblTipoCobranca->text(), u("CARNÊ"));
    ASSERT_TRUE(tela->btnConfirmar->isEnabled());

    grade->item(2, 2)->setText(u("31/02/2026"));
    tecla(Qt::Key_F2);
    EXPECT_EQ(roteiro.mostradas().back().texto, u("A data da parcela 2 é inválida: 31/02/2026"));
    EXPECT_EQ(grade->currentRow(), 2);
    EXPECT_EQ(grade->currentColumn(), 2);
    EXPECT_FALSE(pagamentoComposto->confirmado);

    grade->item(2, 2)->setText(u("10/03/2026"));
    grade->item(1, 1)->setText(u("50,00"));
    tecla(Qt::Key_F2);
    EXPECT_EQ(roteiro.mostradas().back().texto,
              u("A soma dos valores das parcelas está diferente do valor no Crediário. Soma: 90"));
    EXPECT_FALSE(pagamentoComposto->confirmado);

    grade->item(1, 1)->setText(u("60,00"));
    grade->item(1, 3)->setText(u("entrada"));
    tecla(Qt::Key_F2);
    ASSERT_TRUE(pagamentoComposto->confirmado);
    const TParcela* segunda = pagamentoComposto->crediario->parcelas[1];
    EXPECT_EQ(segunda->dataVencimento, QDate(2026, 3, 10));
    EXPECT_EQ(pagamentoComposto->crediario->parcelas[0]->observacao, u("entrada"));
}

// An instalment edited in the grid is money charged in centavos (a carnê, a
// boleto): read at the cent on its digits, halves away from zero. 60,005 and
// 39,995 summed 100,00 at four places and were confirmed as 60,0050 and
// 39,9950, printed 60,01 and 40,00 (100,01 for a store credit of 100,00);
// now the sum at the cent is refused. 60,004 and 39,996 are 60,00 and 40,00.
TEST_F(TelaPagamento, ParcelasDaGradeLidasNoCentavo) {
    TDialogosPagamento d;
    d.crediario = [&](TfrmPagamento&, Currency valor) {
        TPagamentoEmCrediario& c = *pagamentoComposto->crediario;
        c.valor = valor;
        for (const char* parcela : {"60", "40"}) {
            auto p = std::make_unique<TParcela>();
            p->valor = R(parcela);
            p->dataVencimento = QDate(2026, 3, 2 + c.parcelas.Count());   // Monday, Tuesday
            c.parcelas.Add(std::move(p));
        }
        c.numeroParcelas = 2;
        c.descricaoTipoCobranca = u("CARNÊ");
    };
    definirDialogosPagamento(d);
    abrir("100");
    tecla(Qt::Key_F7);
    QTableWidget* grade = tela->sgCrediario;
    ASSERT_EQ(grade->rowCount(), 4);
    grade->item(1, 1)->setText(u("60,005"));
    grade->item(2, 1)->setText(u("39,995"));
    tecla(Qt::Key_F2);
    ASSERT_FALSE(roteiro.mostradas().empty());
    EXPECT_EQ(roteiro.mostradas().back().texto,
              u("A soma dos valores das parcelas está diferente do valor no Crediário. Soma: 100,01"));
    EXPECT_FALSE(pagamentoComposto->confirmado);

    grade->item(1, 1)->setText(u("60,004"));
    grade->item(2, 1)->setText(u("39,996"));
    tecla(Qt::Key_F2);
    ASSERT_TRUE(pagamentoComposto->confirmado);
    EXPECT_EQ(pagamentoComposto->crediario->parcelas[0]->valor.formatar(4).toStdString(), "60,0000");
    EXPECT_EQ(pagamentoComposto->crediario->parcelas[1]->valor.formatar(4).toStdString(), "40,0000");
}

// A store-credit part whose instalments never came (a due-date type the
// generator does not know leaves the amount and no instalment) is refused:
// confirmed, the store would write the till row with no receivable.
TEST_F(TelaPagamento, ConfirmarRecusaCrediarioSemParcelas) {
    TDialogosPagamento d;
    d.crediario = [&](TfrmPagamento&, Currency valor) { pagamentoComposto->crediario->valor = valor; };
    definirDialogosPagamento(d);
    abrir("100");
    tela->pg->setCurrentWidget(tela->tabCartao);
    tecla(Qt::Key_F7);
    ASSERT_TRUE(tela->btnConfirmar->isEnabled());   // the amounts add up
    tela->pg->setCurrentWidget(tela->tabCartao);

    tecla(Qt::Key_F2);
    EXPECT_EQ(roteiro.mostradas().back().texto,
              u("O crediário de R$ 100,00 está sem parcelas. Abra o crediário (F7) e informe as parcelas antes de "
                "confirmar."));
    EXPECT_EQ(tela->pg->currentWidget(), tela->tabCrediario);
    EXPECT_FALSE(pagamentoComposto->confirmado);
    EXPECT_TRUE(tela->isVisible());

    // The same through the button.
    const qsizetype antes = roteiro.mostradas().size();
    QTest::mouseClick(tela->btnConfirmar, Qt::LeftButton);
    EXPECT_EQ(roteiro.mostradas().size(), antes + 1);
    EXPECT_FALSE(pagamentoComposto->confirmado);
}

// --- the percentage dialog on the screen ---------------------------------------------------

class DescontoPercentualNaTela : public TelaPagamento {
protected:
    class Permissoes : public IContextoDesconto {
    public:
        double limiteDesconto() override { return 100; }
        bool possuiPermissao(const QString&) override { return true; }
        bool liberarPorSupervisor(const QString&, const QString&, int&) override { return false; }
        int codigoOperador() override { return 5; }
        void registrarEvento(const QString& evento, int) override { eventos << evento; }
        QStringList eventos;
    };
    void SetUp() override {
        TelaPagamento::SetUp();
        definirDialogosPagamento(anterioresDialogos);   // the real dialog
        anteriorDesconto = definirContextoDesconto(&permissoes);
    }
    void TearDown() override {
        definirContextoDesconto(anteriorDesconto);
        TelaPagamento::TearDown();
    }
    // F3 with the percentage dialog driven by `passos`.
    void f3(const std::function<void(TfrmDescontoPercentual&)>& passos) {
        comDialogo(Qt::Key_F3, Qt::NoModifier, naTela<TfrmDescontoPercentual>(), passos, "o diálogo de desconto");
    }
    // Ctrl+F3 with the new-total dialog driven by `passos`.
    void novoTotal(const std::function<void(TfrmDescontoEmValor&)>& passos) {
        comDialogo(Qt::Key_F3, Qt::ControlModifier, naTela<TfrmDescontoEmValor>(), passos, "o diálogo do novo total");
    }
    // Types over what the field holds and presses F2.
    static void digitarComF2(QLineEdit* campo, const char* texto) {
        campo->selectAll();
        QTest::keyClicks(campo, u(texto));
        QTest::keyClick(campo, Qt::Key_F2);
    }
    // The questions answered Yes, the notices OK.
    void simAsPerguntas() {
        roteiro.roteiro().responder = [](const ui::Mensagem& m) {
            return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : ui::Resposta::Ok;
        };
    }
    Permissoes permissoes;
    IContextoDesconto* anteriorDesconto = nullptr;
};

TEST_F(DescontoPercentualNaTela, DescontoConcedidoEsvaziaOsTendersMenosOCartao) {
    abrir("200");
    adicionarCartao(u("VISA"), R("50"));
    pagamentoComposto->addPagamentoEmDinheiro(R("20"), R("20"));
    ctx.podemTerDesconto = R("200");
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Ok; };
    f3([&](TfrmDescontoPercentual& d) {
        EXPECT_EQ(d.edtDesconto->text(), u("0,00"));
        digitarComF2(d.edtDesconto, "100");
        EXPECT_TRUE(d.isVisible());
        digitarComF2(d.edtDesconto, "99,99995");   // 100,0000 at four places
        EXPECT_TRUE(d.isVisible());
        digitarComF2(d.edtDesconto, "40");   // above what the cash-like tenders could cover
        EXPECT_TRUE(d.isVisible());
        digitarComF2(d.edtDesconto, "5");
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(textosMostrados(),
              (QStringList{u("O desconto deve ser menor que 100"), u("O desconto deve ser menor que 100"),
                           u("Para desconto acima de 10,00% será necessario cancelar o recebimento em cartão")}));
    EXPECT_EQ(pagamentoComposto->valorDesconto, R("10"));   // 5 % of 200
    EXPECT_TRUE(pagamentoComposto->dinheiro->valor.eZero());
    EXPECT_EQ(pagamentoComposto->cartao->valor, R("50"));
    EXPECT_EQ(permissoes.eventos, QStringList{u("Deu um desconto de 5,0000 %, (DENTRO do limite)")});
    EXPECT_EQ(tela->lblTotal->text(), u("190,00"));
}

// The discount is the base times the percentage rounded to two decimals with
// halves away from zero on the exact amount: a tie goes up.
TEST_F(DescontoPercentualNaTela, EmpatesDoDescontoArredondamParaCima) {
    struct Caso {
        const char* base;
        const char* percentual;
        const char* desconto;
    } casos[] = {{"2,01", "50", "1,01"}, {"40,20", "2,5", "1,01"}, {"0,25", "50", "0,13"},
                 {"10,10", "0,05", "0,01"}, {"2,02", "50", "1,01"}, {"2,03", "49,8", "1,01"},
                 // The percentage is read on its digits at four places, a
                 // tie away from zero (3,33335 is 3,3334), never through the
                 // double nearest to them (3,333349…, 3,3333).
                 {"10000", "3,33335", "333,34"}, {"10000", "10,00005", "1000,01"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.percentual) + " % de " + c.base);
        ctx.podemTerDesconto = R(c.base);
        recriar(c.base);
        f3([&](TfrmDescontoPercentual& d) { digitarComF2(d.edtDesconto, c.percentual); });
        ASSERT_TRUE(pagamentoComposto);
        EXPECT_EQ(pagamentoComposto->valorDesconto, R(c.desconto));
        pagamentoComposto.reset();
    }
}

// A new total one real away from 3.200,00 is a share of 0,03125 %: a tie at
// the fifth place, shown and given to the items away from zero on both
// signs, as the percentage dialog rounds it (it went through the long
// double, ties to even: 0,0312 and -0,0312).
TEST_F(DescontoPercentualNaTela, NovoTotalComPercentualEmEmpateArredondaParaLongeDoZero) {
    const struct {
        const char* novo;
        const char* rotulo;
        double aplicado;
    } casos[] = {{"3199", "0,0313", 0.0313}, {"3201", "-0,0313", -0.0313}, {"3199,99", "0,0003", 0.0003}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.novo);
        ctx.totaisValor = {R("3200"), Currency(), R("3200")};
        ctx.percentuaisAplicados.clear();
        abrir("3200");
        simAsPerguntas();
        novoTotal([&](TfrmDescontoEmValor& d) { digitarComF2(d.edtValorLiquido, c.novo); });
        ASSERT_TRUE(pagamentoComposto);
        EXPECT_EQ(tela->lblDesctoPorcentagem->text(), u(c.rotulo));
        EXPECT_EQ(ctx.percentuaisAplicados, QList<double>{c.aplicado});
        tela.reset();
        pagamentoComposto.reset();
    }
}

// The new total typed (or pasted: the field's key filter makes a typed point
// a comma) is read once, by the grammar of the tenders' amounts: what is
// refused is told as no number, what is read is the total, at the cent on the
// typed digits. A text checked by one grammar and read by another could pass
// the check and become 0 (told "maior que zero") or another figure.
TEST_F(DescontoPercentualNaTela, NovoTotalDigitadoLidoPorUmaSoGramatica) {
    const QString semNumero = u("' não é um valor de ponto flutuante válido");
    const QString zero = u("O valor líquido deve ser maior que zero.");
    const struct {
        const char* texto;
        QString mensagem;     // empty when the total is taken
        const char* desconto;
    } casos[] = {
        {"", u("'") + semNumero, "0"},
        {"   ", u("'   ") + semNumero, "0"},
        {" 1.234,56 ", QString(), "1965,44"},
        {"1.234", QString(), "1966"},
        {"1,2,3", u("'1,2,3") + semNumero, "0"},
        {"1.23,4", u("'1.23,4") + semNumero, "0"},
        {"12,345", QString(), "3187,65"},   // 12,35: the tie away from zero
        {"12,3449", QString(), "3187,66"},  // 12,34: rounded once
        {"-5", zero, "0"},
        {"0,004", zero, "0"},
        {"abc", u("'abc") + semNumero, "0"},
        {"12.5", QString(), "3187,5"},      // pasted: the point as the decimal mark
        {"5,", QString(), "3195"},
        {",5", QString(), "3199,5"},
        {"+90", QString(), "3110"},
        {"1,5E3", QString(), "1700"},
        {"1e400", u("'1e400") + semNumero, "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        ctx.totaisValor = {R("3200"), Currency(), R("3200")};
        abrir("3200");
        simAsPerguntas();
        bool ficou = false;
        novoTotal([&](TfrmDescontoEmValor& d) {
            d.edtValorLiquido->setText(u(c.texto));
            QTest::keyClick(d.edtValorLiquido, Qt::Key_F2);
            ficou = d.isVisible();
            if (ficou) QTest::keyClick(d.edtValorLiquido, Qt::Key_F4);
        });
        ASSERT_TRUE(pagamentoComposto);
        EXPECT_EQ(ficou, !c.mensagem.isEmpty());
        EXPECT_EQ(textosMostrados(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        EXPECT_EQ(pagamentoComposto->valorDesconto, R(c.desconto));
        tela.reset();
        pagamentoComposto.reset();
        roteiro.roteiro().responder = nullptr;
        roteiro.roteiro().mostradas.clear();
    }
}

TEST_F(DescontoPercentualNaTela, AcrescimoPerguntaESimDaDescontoNegativo) {
    abrir("100");
    simAsPerguntas();
    f3([&](TfrmDescontoPercentual& d) { digitarComF2(d.edtDesconto, "-5"); });
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].titulo, u("Aviso"));
    EXPECT_EQ(roteiro.mostradas()[0].padrao, ui::Resposta::Nao);
    EXPECT_EQ(pagamentoComposto->valorDesconto, R("-5"));
    EXPECT_TRUE(permissoes.eventos.isEmpty());
    EXPECT_EQ(tela->lblTotal->text(), u("105,00"));
}

// Cancelling the screen with a surcharge in force divides the items back by
// the rate they were raised with: with freight in the document the items
// took 10 / 110 while Desconto em % shows 10 / 120.
TEST_F(DescontoPercentualNaTela, CancelarDesfazOAcrescimoComATaxaDosItens) {
    ctx.totaisValor = {R("120"), Currency(), R("110")};
    ctx.acessorios = R("10");
    abrir("120");
    simAsPerguntas();
    novoTotal([&](TfrmDescontoEmValor& d) { digitarComF2(d.edtValorLiquido, "130"); });
    ASSERT_EQ(pagamentoComposto->valorDesconto, R("-10"));
    EXPECT_EQ(tela->lblDesctoPorcentagem->text(), u("-8,3333"));
    ASSERT_EQ(ctx.percentuaisAplicados, QList<double>{-9.0909});
    tecla(Qt::Key_F4);
    EXPECT_FALSE(pagamentoComposto);
    EXPECT_EQ(ctx.precosVoltados, QList<double>{9.0909});
    EXPECT_EQ(ctx.percentuaisAplicados, (QList<double>{-9.0909, 0.0}));
}

// F4 in the percentage dialog undoes the surcharge the items carry: the 5 %
// typed, not the 5,0036 % the rounded amount (-5,49 of 109,72) gives back.
TEST_F(DescontoPercentualNaTela, CancelarNoDialogoDesfazOAcrescimoDigitado) {
    ctx.podemTerDesconto = R("109,72");
    abrir("109,72");
    simAsPerguntas();
    f3([&](TfrmDescontoPercentual& d) { digitarComF2(d.edtDesconto, "-5"); });
    ASSERT_EQ(pagamentoComposto->valorDesconto, R("-5,49"));
    ASSERT_EQ(ctx.percentuaisAplicados, QList<double>{-5.0});
    tela->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == tela.get(); }));
    f3([&](TfrmDescontoPercentual& d) { QTest::keyClick(d.edtDesconto, Qt::Key_F4); });
    EXPECT_EQ(ctx.precosVoltados, QList<double>{5.0});
    EXPECT_TRUE(pagamentoComposto->valorDesconto.eZero());
    EXPECT_EQ(ctx.percentuaisAplicados, (QList<double>{-5.0, 0.0}));
    EXPECT_EQ(tela->lblDesctoPorcentagem->text(), u("0,0000"));
}

// The percentages the dialogs work out from amounts are rounded on the
// exact decimal: the discount in force shown in the edit (2,675 % is 2,68),
// the most the tenders other than card leave room for, and the percentage a
// new total gives, as the event names it.
TEST_F(DescontoPercentualNaTela, PercentuaisDosDialogosNoDecimalExato) {
    const struct {
        const char* base;
        const char* desconto;
        const char* noCampo;
    } emVigor[] = {{"1000", "10,05", "1,01"}, {"200", "5,35", "2,68"}, {"100", "-0,145", "-0,15"},
                   {"100", "5", "5,00"},      {"300", "1", "0,33"}};
    for (const auto& c : emVigor) {
        SCOPED_TRACE(std::string(c.desconto) + " de " + c.base);
        ctx.podemTerDesconto = R(c.base);
        ctx.descontoDoc = R(c.desconto);
        recriar(c.base);
        QString noCampo;
        f3([&](TfrmDescontoPercentual& d) { noCampo = d.edtDesconto->text(); });
        EXPECT_EQ(noCampo, u(c.noCampo));
        pagamentoComposto.reset();
    }

    // 200 with 5,35 in cash and the rest by card: at most 2,675 % -> 2,68.
    ctx.descontoDoc = Currency();
    ctx.podemTerDesconto = R("200");
    recriar("200");
    adicionarCartao(u("VISA"), R("194,65"));
    pagamentoComposto->addPagamentoEmDinheiro(R("5,35"), R("5,35"));
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Ok; };
    f3([&](TfrmDescontoPercentual& d) { digitarComF2(d.edtDesconto, "3"); });
    EXPECT_EQ(textosMostrados(),
              QStringList{u("Para desconto acima de 2,68% será necessario cancelar o recebimento em cartão")});
    pagamentoComposto->cartao->cartoes.Clear();
    pagamentoComposto->cartao->valor = Currency();
    pagamentoComposto.reset();

    // A new total of 19997,11 for 20000,00: 2,89 is 0,01445 %, named 0,0145.
    ctx.totaisValor = {R("20000"), Currency(), R("20000")};
    recriar("20000");
    novoTotal([&](TfrmDescontoEmValor& d) { digitarComF2(d.edtValorLiquido, "19997,11"); });
    EXPECT_EQ(pagamentoComposto->valorDesconto, R("2,89"));
    EXPECT_EQ(permissoes.eventos, QStringList{u("Deu um desconto de 0,0145 %, (DENTRO do limite)")});
}

// A new total that does not reach a ten-thousandth is no total: refused as
// zero, never a discount of the whole sale.
TEST_F(DescontoPercentualNaTela, NovoTotalAbaixoDoDecimoDeMilesimoRecusado) {
    abrir("100");
    novoTotal([&](TfrmDescontoEmValor& d) {
        for (const char* texto : {"0,00004", "-0,00004", "0"}) {
            digitarComF2(d.edtValorLiquido, texto);
            EXPECT_TRUE(d.isVisible()) << texto;
        }
    });
    EXPECT_EQ(textosMostrados(), (QStringList{u("O valor líquido deve ser maior que zero."),
                                              u("O valor líquido deve ser maior que zero."),
                                              u("O valor líquido deve ser maior que zero.")}));
    EXPECT_TRUE(pagamentoComposto->valorDesconto.eZero());
    EXPECT_TRUE(permissoes.eventos.isEmpty());
}

TEST_F(DescontoPercentualNaTela, DescontoEmValorPeloNovoTotal) {
    ctx.totaisValor = {R("120"), Currency(), R("110")};   // freight of 10 in the document
    ctx.acessorios = R("10");
    abrir("120");
    novoTotal([&](TfrmDescontoEmValor& d) {
        EXPECT_EQ(d.edtValorBruto->text(), u("120,00"));
        EXPECT_FALSE(d.edtValorBruto->isEnabled());
        digitarComF2(d.edtValorLiquido, "0");
        EXPECT_TRUE(d.isVisible());
        digitarComF2(d.edtValorLiquido, "108");
    });
    EXPECT_EQ(textosMostrados(), QStringList{u("O valor líquido deve ser maior que zero.")});
    EXPECT_EQ(pagamentoComposto->valorDesconto, R("12"));
    EXPECT_EQ(permissoes.eventos, QStringList{u("Deu um desconto de 10,0000 %, (DENTRO do limite)")});
    EXPECT_EQ(tela->lblTotal->text(), u("108,00"));
    EXPECT_EQ(tela->lblDesctoPorcentagem->text(), u("10,0000"));
    // The items take the discount over the value without the freight: 12 / 110.
    ASSERT_EQ(ctx.percentuaisAplicados.size(), 1);
    EXPECT_NEAR(ctx.percentuaisAplicados[0], 10.9091, 1e-9);
}

// An NF-e whose payment leaves part of the note out (the freight the issuer
// pays, taken off by the sale screen; the ISS the customer retains): a new
// total is the amount the customer pays, over the gross of that payment, and
// the items are priced so that the note less that part is the new total. The
// part left out never comes back into the amount due.
TEST_F(DescontoPercentualNaTela, NovoTotalDaNFeMantemForaOQueOPagamentoNaoCobra) {
    const struct {
        const char* caso;
        const char* aPagar;       // what the sale screen hands the payment
        const char* iss;
        const char* totalNF;      // the note without its discount
        const char* produtos;
        const char* acessorios;   // freight + insurance + other expenses
        const char* novo;
        const char* bruto;        // shown by the dialog
        const char* desconto;
        double percentualNosItens;
    } casos[] = {
        // Products 100, freight 10 paid by the issuer: 100 to pay.
        {"frete do emitente", "100", "0", "110", "100", "10", "95", "100,00", "5", 5.0},
        // A new total down to the freight itself is the products' discount.
        {"frete do emitente, total de 10", "100", "0", "110", "100", "10", "10", "100,00", "90", 90.0},
        // Products 110, ISS of 5 retained: 105 to pay; 100 leaves a note of 105.
        {"ISS retido", "110", "5", "110", "110", "0", "100", "105,00", "5", 4.5455},
        // The control: freight paid by the customer stays in the amount due.
        {"frete do destinatário", "110", "0", "110", "100", "10", "95", "110,00", "15", 15.0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ctx.iss = R(c.iss);
        ctx.totaisValor = {R(c.totalNF), Currency(), R(c.produtos)};
        ctx.acessorios = R(c.acessorios);
        ctx.podemTerDesconto = R(c.produtos);
        ctx.percentuaisAplicados.clear();
        const auto antes = roteiro.mostradas().size();
        abrir(c.aPagar, "0", TTipoNF::NFe);
        simAsPerguntas();
        QString bruto;
        novoTotal([&](TfrmDescontoEmValor& d) {
            bruto = d.edtValorBruto->text();
            digitarComF2(d.edtValorLiquido, c.novo);
            EXPECT_FALSE(d.isVisible());
        });
        ASSERT_TRUE(pagamentoComposto);
        EXPECT_EQ(roteiro.mostradas().size(), antes) << textosMostrados().join(u(" | ")).toStdString();
        EXPECT_EQ(bruto, u(c.bruto));
        EXPECT_EQ(pagamentoComposto->valorDesconto, R(c.desconto));
        EXPECT_EQ(pagamentoComposto->valorDevido(), R(c.novo));
        EXPECT_EQ(tela->lblTotal->text(), R(c.novo).formatar(2));
        ASSERT_EQ(ctx.percentuaisAplicados.size(), 1);
        EXPECT_NEAR(ctx.percentuaisAplicados[0], c.percentualNosItens, 1e-9);
        tela.reset();
        pagamentoComposto.reset();
    }
}

// --- cards --------------------------------------------------------------------------------

class TelaComCartoes : public TelaPagamento {
protected:
    void SetUp() override {
        TelaPagamento::SetUp();
        TDialogosPagamento d;
        d.cartao = [this](TfrmPagamento&, Currency devido) {
            valoresDevidos << devido;
            if (!proximos.isEmpty()) {
                const auto [nome, valor] = proximos.takeFirst();
                adicionarCartao(nome, valor);
            }
        };
        definirDialogosPagamento(d);
    }
    void cartao(const char* nome, const char* valor) {
        proximos.append({u(nome), R(valor)});
        tecla(Qt::Key_F6);
    }
    void duploCliqueNaLinha(int linha) {
        QTableWidget* grid = tela->sgCartao;
        ASSERT_TRUE(grid->item(linha, 0));
        const QPoint ponto = grid->visualItemRect(grid->item(linha, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, ponto);
    }
    QStringList nomesDosCartoes() const {
        QStringList r;
        for (const TCartao* c : pagamentoComposto->cartao->cartoes) r << c->nomeCartaoSistema;
        return r;
    }
    QList<QPair<QString, Currency>> proximos;
    QList<Currency> valoresDevidos;
};

TEST_F(TelaComCartoes, CartaoQuePagaTudoConfirmaNaHora) {
    abrir("100");
    cartao("VISA", "100");
    EXPECT_EQ(valoresDevidos, QList<Currency>{R("100")});
    EXPECT_TRUE(pagamentoComposto->confirmado);
    EXPECT_FALSE(tela->isVisible());
}

TEST_F(TelaComCartoes, NaZentrakoCartaoQuePagaTudoSoHabilita) {
    ctx.zentrako = true;
    abrir("100");
    cartao("VISA", "100");
    EXPECT_FALSE(pagamentoComposto->confirmado);
    EXPECT_TRUE(tela->btnConfirmar->isEnabled());
    EXPECT_EQ(tela->pg->currentWidget(), tela->tabCartao);
}

TEST_F(TelaComCartoes, CancelarComCartaoAutorizadoERecusadoAteCancelarOCartao) {
    abrir("100");
    cartao("VISA", "60");
    EXPECT_EQ(tela->lblCartao->text(), u("60,00"));
    tecla(Qt::Key_F4);
    EXPECT_TRUE(tela->isVisible());
    EXPECT_TRUE(pagamentoComposto);
    EXPECT_EQ(textosMostrados(), QStringList{u("Opção não permitida por que existe uma valor autorizado em cartão. "
                                              "Cancele o recebimento do cartão para sair.")});
    EXPECT_FALSE(tela->close());   // the close query refuses too
    EXPECT_EQ(roteiro.mostradas().back().texto, u("Cancele o pagamento em cartão."));

    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
    duploCliqueNaLinha(1);
    EXPECT_TRUE(pagamentoComposto->cartao->cartoes.isEmpty());
    EXPECT_TRUE(pagamentoComposto->cartao->valor.eZero());
    EXPECT_EQ(roteiro.mostradas().back().texto, u("Deseja realmente cancelar o cartão: \r\nVISA \r\nR$ 60,00"));
    EXPECT_EQ(roteiro.mostradas().back().padrao, ui::Resposta::Nao);

    tecla(Qt::Key_F4);
    EXPECT_FALSE(pagamentoComposto);   // the payment is discarded
    EXPECT_FALSE(tela->isVisible());
}

TEST_F(TelaComCartoes, NaoNoCancelamentoDoCartaoMantemTudo) {
    abrir("100");
    cartao("VISA", "60");
    duploCliqueNaLinha(1);   // the script answers the default, No
    EXPECT_EQ(nomesDosCartoes(), QStringList{u("VISA")});
    EXPECT_EQ(tela->sgCartao->item(1, 0)->text(), u("VISA"));
}

// After the screen is re-created on a payment with cards, each row still
// names its own card and a double click removes that card and no other.
TEST_F(TelaComCartoes, DuploCliqueRemoveOCartaoDaLinhaTambemAposRecriar) {
    roteiro.roteiro().responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
    abrir("100");
    cartao("VISA", "30");
    cartao("MASTER", "20");
    cartao("ELO", "10");
    recriar("100");
    ASSERT_EQ(tela->sgCartao->rowCount(), 4);
    EXPECT_EQ(tela->sgCartao->item(1, 0)->text(), u("VISA"));
    EXPECT_EQ(tela->sgCartao->item(3, 0)->text(), u("ELO"));
    EXPECT_EQ(tela->lblCartao->text(), u("60,00"));

    duploCliqueNaLinha(2);
    EXPECT_EQ(nomesDosCartoes(), (QStringList{u("VISA"), u("ELO")}));
    EXPECT_EQ(pagamentoComposto->cartao->valor, R("40"));
    EXPECT_EQ(tela->sgCartao->item(2, 0)->text(), u("ELO"));

    recriar("100");
    duploCliqueNaLinha(2);
    EXPECT_EQ(nomesDosCartoes(), QStringList{u("VISA")});
    duploCliqueNaLinha(1);
    EXPECT_TRUE(nomesDosCartoes().isEmpty());
    EXPECT_TRUE(pagamentoComposto->cartao->valor.eZero());
    EXPECT_EQ(tela->lblCartao->text(), u("0,00"));
}

// In the cash-only discount mode the tenders it disables stay shut to their keys.
TEST_F(TelaComCartoes, AtalhoNaoAbreTenderComBotaoDesabilitado) {
    ctx.brexu = true;
    abrir("100");
    tecla(Qt::Key_D, Qt::ControlModifier);
    ASSERT_TRUE(tela->descontoSoDinheiro);
    EXPECT_FALSE(tela->btnCartao->isEnabled());
    EXPECT_FALSE(tela->btnCredito->isEnabled());
    EXPECT_FALSE(tela->miDescontoP->isEnabled());
    cartao("VISA", "100");
    EXPECT_TRUE(valoresDevidos.isEmpty());
    EXPECT_TRUE(pagamentoComposto->cartao->cartoes.isEmpty());
    tecla(Qt::Key_F9);
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_F(TelaComCartoes, ModoSoDinheiroForaDaBrexuAvisa) {
    abrir("100");
    tecla(Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(tela->descontoSoDinheiro);
    EXPECT_TRUE(tela->btnCartao->isEnabled());
    EXPECT_EQ(textosMostrados(), QStringList{u("Essa funcionalidade se aplica somente para a empresa BREXU")});
}

}  // namespace

} // namespace arquivo_FrmPagamentoTest
