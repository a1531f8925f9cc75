#include <gtest/gtest.h>

#include "core/TeclaEnter.h"
#include "payment/AdmTef.h"
#include "payment/ClassesPagamento.h"
#include "payment/EsperaTef.h"
#include "payment/FormAdmTef.h"
#include "payment/FrmPagamento.h"
#include "tests/payment/ContextoPagamentoAberto.h"
#include "payment/FrmPagamentoCartao.h"
#include "payment/FrmTefTela.h"
#include "payment/TefArquivos.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "payment/ComprovanteTef.h"
#include "printing/ComprovantesA4.h"
#include "devices/PdvPosPrinter.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/EsperaDoPrograma.h"
#include "tests/payment/TefTeste.h"
#include "tests/printing/InterfaceVendorFalsa.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmPagamentoCartaoTest {

using namespace teste_tef;

namespace {

QString u(const char* texto) { return QString::fromUtf8(texto); }
Currency R(const char* texto) { return *Currency::deTexto(QString::fromUtf8(texto)); }
QString l48(const QString& t) { return t.leftJustified(48); }

// The sale screen as the payment screen sees it: a plain sale, nothing asked.
using ContextoVenda = ContextoPagamentoAberto;

// Waits until the window is the active one (the offscreen platform activates
// on request).
void ativar(QWidget* janela) {
    janela->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == janela; }));
}

void tecla(QWidget* janela, Qt::Key k) {
    QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : janela;
    QTest::keyClick(alvo, k);
}

// The card companies of the tests and their two administrators: ADM REDE
// (30, first) takes every card; ADM DOIS (31) none.
void cadastrarAdministradoras(db::Conexao& c) {
    cadastrarCartoes(c);
    c.executar(QStringLiteral("INSERT INTO Pessoa (cdPessoa, nmPessoa, dsAtivo) VALUES (31, 'ADM DOIS', 'S')"));
    c.executar(QStringLiteral("INSERT INTO admCartao (cdPessoa, Prioridade) VALUES (30, 1), (31, 2)"));
    c.executar(QStringLiteral("UPDATE Cartao SET idADM = 30"));
}

class CartaoNaTela : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cadastrarAdministradoras(conexao());
        pagamentoComposto.reset();
        venda.c = &conexao();
        anteriorPagamento = definirContextoPagamento(&venda);
        anteriorCartao = definirContextoCartao([this] { return cartaoCtx; });
        cartaoCtx.conexao = &conexao();
        cartaoCtx.emVenda = true;
        cartaoCtx.modeloImpressora = QStringLiteral("ELGINI9");
    }
    void TearDown() override {
        tela.reset();
        pagamentoComposto.reset();
        if (venda.c) {
            definirContextoPagamento(anteriorPagamento);
            definirContextoCartao(anteriorCartao);
        }
        NaoProcessaMsg();
        TesteEmBanco::TearDown();
    }

    void abrirPagamento(const char* total) {
        tela = std::make_unique<TfrmPagamento>(nullptr, TValorVenda(R(total)), TDescontoNF(Currency()), TTipoNF::NFCe);
        tela->open();
        ativar(tela.get());
    }

    // F6 on the payment screen with the card dialog driven by `passos`; the
    // dialog is closed afterwards if the steps left it open.
    void cartao(const std::function<void(TfrmPagamentoCartao&)>& passos) {
        bool abriu = false;
        ativar(tela.get());
        QTimer::singleShot(0, [&] {
            QPointer<TfrmPagamentoCartao> d = frmPagamentoCartao;
            if (!d) return;
            abriu = true;
            ativar(d);
            passos(*d);
            if (d && d->isVisible()) d->reject();
        });
        tecla(tela.get(), Qt::Key_F6);
        EXPECT_TRUE(abriu) << "o diálogo de cartão não abriu";
        EXPECT_EQ(frmPagamentoCartao, nullptr) << "the dialog frees itself";
    }

    QString ultimaMensagem() const {
        return roteiro.mostradas().empty() ? QString() : roteiro.mostradas().back().texto;
    }

    ui::RoteiroAtivo roteiro;
    ContextoVenda venda;
    TContextoCartaoTela cartaoCtx;
    IContextoPagamento* anteriorPagamento = nullptr;
    TFonteContextoCartao anteriorCartao;
    std::unique_ptr<TfrmPagamento> tela;
};

// F2 POS in a sale: each check in its order, with its message and the focus
// on the control concerned; then the card is built and counted.
TEST_P(CartaoNaTela, PosNaVendaValidaNaOrdemEGravaOCartao) {
    abrirPagamento("100");
    cartao([&](TfrmPagamentoCartao& d) {
        EXPECT_TRUE(d.btnPOS->isEnabled());
        EXPECT_FALSE(d.btnTEF->isEnabled());
        EXPECT_FALSE(d.btnTefBanese->isEnabled());
        ASSERT_EQ(d.cbxAdm->count(), 2);
        EXPECT_EQ(d.cbxAdm->currentText(), u("ADM REDE | 30"));
        QStringList cartoes;
        for (int i = 0; i < d.cbxCartao->count(); ++i) cartoes << d.cbxCartao->itemText(i);
        EXPECT_EQ(cartoes, (QStringList{u("BANESECARD | 22 | ADM REDE"), u("HIPERCARD | 21 | ADM REDE"),
                                        u("REDECARD | 20 | ADM REDE"), u("VISA POS | 23 | ADM REDE")}));
        EXPECT_EQ(d.cbxCartao->currentIndex(), -1);

        struct Passo {
            std::function<void()> antes;
            const char* mensagem;
            QWidget* foco;
            const char* textoValor;   // the amount field afterwards; null: not checked
        };
        const int visa = d.cbxCartao->findText(u("VISA POS | 23 | ADM REDE"));
        const Passo passos[] = {
            {[&] { d.cbxAdm->setCurrentIndex(-1); }, "Informe a administradora do cartão", d.cbxAdm, nullptr},
            {[&] { d.cbxAdm->setCurrentIndex(0); }, "Informe o cartão", d.cbxCartao, nullptr},
            {[&] { d.cbxCartao->setCurrentIndex(visa); }, "Informe o tipo de pagamento", d.cbxTipoPagamento, nullptr},
            {[&] { d.cbxTipoPagamento->setCurrentText(u("Parc. Loja")); }, "Informe o número de parcelas",
             d.cbxNumParcelas, nullptr},
            {[&] {
                 d.cbxNumParcelas->setCurrentText(u("3"));
                 d.edtValor->setText(u("abc"));
             },
             "Valor inválido!", d.edtValor, "abc"},
            {[&] { d.edtValor->setText(u("150,00")); }, "O valor é maior que o que resta a pagar!", d.edtValor, "100"},
            {[&] { d.edtValor->setText(u("-5")); }, "O valor deve ser maior ou igual a zero", d.edtValor, "100"},
            // Three receivables of 0,02: one would be of nothing.
            {[&] { d.edtValor->setText(u("0,02")); },
             "O valor 0,02 não pode ser dividido em 3 parcelas: cada parcela deve ser de pelo menos 0,01. "
             "Informe no máximo 2 parcela(s).",
             d.edtValor, "0,02"},
        };
        for (const Passo& p : passos) {
            SCOPED_TRACE(p.mensagem);
            p.antes();
            tecla(&d, Qt::Key_F2);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(ultimaMensagem(), u(p.mensagem));
            EXPECT_EQ(roteiro.mostradas().back().icone, ui::Icone::Aviso);
            EXPECT_EQ(QApplication::focusWidget(), p.foco);
            if (p.textoValor) {
                EXPECT_EQ(d.edtValor->text(), u(p.textoValor));
            }
        }
        d.edtValor->setText(u("60"));
        tecla(&d, Qt::Key_F2);
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_TRUE(pagamentoComposto);
    const TPagamentoEmCartao& tender = *pagamentoComposto->cartao;
    ASSERT_EQ(tender.cartoes.Count(), 1);
    const TCartao& c = *tender.cartoes[0];
    EXPECT_EQ(tender.valor, R("60"));
    EXPECT_EQ(c.valor, R("60"));
    EXPECT_EQ(c.nomeCartaoSistema, u("VISA POS"));
    EXPECT_EQ(c.codigo, 23);
    EXPECT_EQ(c.TipoPagamentoSistema, u("Parc. Loja"));
    EXPECT_EQ(c.tipoTransacao, u("11"));
    EXPECT_EQ(c.numeroParcelas, 3);
    EXPECT_EQ(c.parcelas.Count(), 3);
    EXPECT_EQ(c.taxaAdiministracao, R("3"));   // nrTaxa11: no instalment table row
    EXPECT_EQ(c.prazoCadastro, 30);
    EXPECT_EQ(c.tpIntegra, 2);
    EXPECT_TRUE(c.identificacao.isEmpty());
    EXPECT_EQ(tela->lblCartao->text(), u("60,00"));
    EXPECT_EQ(tela->sgCartao->item(1, 0)->text(), u("VISA POS"));
}

// A card amount above what is left is refused and the field shows what is
// left, every digit and decimal of it (not the double's fifteen digits; the
// amount due is to the cent).
TEST_P(CartaoNaTela, RecusaMostraORestanteExato) {
    const struct {
        const char* total;
        const char* restante;
    } casos[] = {{"100", "100"}, {"58,35", "58,35"}, {"9999999999999,995", "10000000000000"},
                 {"123456789012,3456", "123456789012,35"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.total);
        tela.reset();
        pagamentoComposto.reset();
        abrirPagamento(c.total);
        QString mostrado;
        cartao([&](TfrmPagamentoCartao& d) {
            d.cbxAdm->setCurrentIndex(0);
            d.cbxCartao->setCurrentIndex(d.cbxCartao->findText(u("VISA POS | 23 | ADM REDE")));
            d.cbxTipoPagamento->setCurrentText(u("Parc. Loja"));
            d.cbxNumParcelas->setCurrentText(u("3"));
            d.edtValor->setText(u("900000000000000"));
            tecla(&d, Qt::Key_F2);
            EXPECT_EQ(ultimaMensagem(), u("O valor é maior que o que resta a pagar!"));
            mostrado = d.edtValor->text();
        });
        EXPECT_EQ(mostrado, u(c.restante));
    }
}

// An amount due with a fraction of a centavo (a new total typed with three
// decimals) is charged to the cent: the terminal apart from the till charges
// centavos, so the Total shown is what the dialog offers, F2 POS takes it as
// offered, and the card pays the sale (a payment all in card confirms at
// once). Ties away from zero.
TEST_P(CartaoNaTela, ValorDevidoComFracaoDeCentavoPagoNoPosComOValorOferecido) {
    const struct {
        const char* devido;
        const char* noCentavo;
    } casos[] = {{"100,005", "100,01"}, {"100,0049", "100,00"}, {"0,015", "0,02"}, {"58,35", "58,35"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.devido);
        tela.reset();
        pagamentoComposto.reset();
        abrirPagamento(c.devido);
        EXPECT_EQ(tela->lblTotal->text(), u(c.noCentavo));
        QString oferecido;
        cartao([&](TfrmPagamentoCartao& d) {
            oferecido = d.edtValor->text();
            d.cbxAdm->setCurrentIndex(0);
            d.cbxCartao->setCurrentIndex(d.cbxCartao->findText(u("VISA POS | 23 | ADM REDE")));
            d.cbxTipoPagamento->setCurrentText(u("Parc. ADM"));
            tecla(&d, Qt::Key_F2);
            EXPECT_FALSE(d.isVisible()) << ultimaMensagem().toStdString();
        });
        EXPECT_EQ(oferecido, u(c.noCentavo));
        ASSERT_TRUE(pagamentoComposto);
        ASSERT_EQ(pagamentoComposto->cartao->cartoes.Count(), 1);
        EXPECT_EQ(pagamentoComposto->cartao->valor, R(c.noCentavo));
        EXPECT_TRUE(pagamentoComposto->valorAPagar().eZero()) << pagamentoComposto->valorAPagar().formatar(4).toStdString();
        EXPECT_EQ(tela->lblCartao->text(), u(c.noCentavo));
        EXPECT_TRUE(pagamentoComposto->confirmado);
    }
}

// F2 POS pressed in the amount field (which does not leave it): the amount
// typed is the one keyed on the terminal apart from the till, which charges
// centavos. It was taken with four places (60,005 made a card of 60,0050,
// 0,004 a card of 0,004); it is read at the cent on the typed digits, halves
// away from zero, as leaving the field shows it.
TEST_P(CartaoNaTela, PosComF2NoCampoLevaOValorNoCentavo) {
    const struct {
        const char* digitado;
        const char* cartao;   // "" when no card is added
    } casos[] = {{"60,005", "60,01"}, {"60,0049", "60,00"}, {"1.234,565", ""}, {"0,004", ""}, {"0,005", "0,01"},
                 {"60", "60,00"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        tela.reset();
        pagamentoComposto.reset();
        abrirPagamento("100");
        roteiro.roteiro().mostradas.clear();
        cartao([&](TfrmPagamentoCartao& d) {
            d.cbxAdm->setCurrentIndex(0);
            d.cbxCartao->setCurrentIndex(d.cbxCartao->findText(u("VISA POS | 23 | ADM REDE")));
            d.cbxTipoPagamento->setCurrentText(u("Parc. ADM"));
            d.edtValor->setFocus();
            d.edtValor->selectAll();
            QTest::keyClicks(d.edtValor, u(c.digitado));
            tecla(&d, Qt::Key_F2);
        });
        ASSERT_TRUE(pagamentoComposto);
        if (*c.cartao) {
            ASSERT_EQ(pagamentoComposto->cartao->cartoes.Count(), 1);
            EXPECT_EQ(pagamentoComposto->cartao->cartoes[0]->valor.formatar(4), R(c.cartao).formatar(4));
            EXPECT_EQ(pagamentoComposto->cartao->valor.formatar(4), R(c.cartao).formatar(4));
            EXPECT_EQ(tela->lblCartao->text(), u(c.cartao));
        } else {
            EXPECT_EQ(pagamentoComposto->cartao->cartoes.Count(), 0);
            EXPECT_TRUE(pagamentoComposto->cartao->valor.eZero());
        }
    }
}

// A card's name written with accents in small letters («Visa Pós Crédito»)
// is listed in capitals, every letter, on every engine: the name chosen is
// the one the card goes with.
TEST_P(CartaoNaTela, NomeDoCartaoComAcentoEmMaiusculas) {
    conexao().executar(QStringLiteral("UPDATE Pessoa SET nmPessoa = 'Visa Pós Crédito' WHERE cdPessoa = 23"));
    abrirPagamento("100");
    cartao([&](TfrmPagamentoCartao& d) {
        QStringList cartoes;
        for (int i = 0; i < d.cbxCartao->count(); ++i) cartoes << d.cbxCartao->itemText(i);
        EXPECT_TRUE(cartoes.contains(u("VISA PÓS CRÉDITO | 23 | ADM REDE"))) << cartoes.join(u("; ")).toStdString();
    });
}

// The active mark of an administrator and of a card as another program may
// write it: 's' is active as 'S', 'n' and NULL are not.
TEST_P(CartaoNaTela, AdministradorasECartoesComMarcasDeOutroPrograma) {
    struct Caso {
        const char* marca;  // null: NULL
        int administradoras;
        bool hipercard;
    };
    const Caso casos[] = {{"S", 2, true}, {"s", 2, true}, {"N", 1, false}, {"n", 1, false}, {nullptr, 1, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.marca ? c.marca : "NULL");
        db::Query q(conexao());
        q.setSQL(QStringLiteral("UPDATE Pessoa SET dsAtivo = :m WHERE cdPessoa IN (21, 31)"));
        q.param(QStringLiteral("m"), c.marca ? QVariant(QString::fromLatin1(c.marca)) : QVariant());
        q.execSQL();
        abrirPagamento("100");
        cartao([&](TfrmPagamentoCartao& d) {
            EXPECT_EQ(d.cbxAdm->count(), c.administradoras);
            EXPECT_EQ(d.cbxCartao->findText(u("HIPERCARD | 21 | ADM REDE")) >= 0, c.hipercard);
        });
        tela.reset();
    }
}

// The card amount left by Tab: the field shows the typed amount at the cent,
// rounded once on the typed digits with halves away from zero, the amount
// F2 POS then takes; only an amount above what is left at the cent is
// refused. It was read with four places and rounded again (0,28495 became
// 0,2850 and showed 0,29 where F2 in the field took 0,28; 100,004 on 100,00
// was refused as above the amount to receive).
TEST_P(CartaoNaTela, SaidaDoCampoArredondaUmaVezNoCentavo) {
    const struct {
        const char* digitado;
        const char* naSaida;
        bool recusado;
    } casos[] = {{"0,28495", "0,28", false}, {"1,00495", "1,00", false},  {"2,675", "2,68", false},
                 {"100,004", "100,00", false}, {"99,99495", "99,99", false}, {"100,005", "100,00", true},
                 {"0,145", "0,15", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        tela.reset();
        pagamentoComposto.reset();
        abrirPagamento("100");
        roteiro.roteiro().mostradas.clear();
        QString naSaida;
        cartao([&](TfrmPagamentoCartao& d) {
            d.edtValor->setFocus();
            d.edtValor->selectAll();
            QTest::keyClicks(d.edtValor, u(c.digitado));
            tecla(&d, Qt::Key_Tab);
            naSaida = d.edtValor->text();
        });
        EXPECT_EQ(naSaida, u(c.naSaida));
        if (c.recusado)
            EXPECT_EQ(ultimaMensagem(), u("O valor do pagamento em cartão está maior que o montante a receber do cliente."));
        else
            EXPECT_TRUE(roteiro.mostradas().empty()) << ultimaMensagem().toStdString();
    }
}

// A typo in the amount ("60,0,0": the field takes digits, commas and
// points) is no amount: leaving the field keeps it as typed, and F2 POS says
// so with the dialog open. It was written back as 0,00, and F2 then closed
// the dialog without a card and without a word.
TEST_P(CartaoNaTela, ValorForaDaGramaticaNaoViraZeroAoSairDoCampo) {
    for (const char* digitado : {"60,0,0", "1.234,5,6", "12,5,", "1..5"}) {
        SCOPED_TRACE(digitado);
        tela.reset();
        pagamentoComposto.reset();
        abrirPagamento("100");
        roteiro.roteiro().mostradas.clear();
        bool aberto = false;
        QString naSaida;
        cartao([&](TfrmPagamentoCartao& d) {
            d.cbxAdm->setCurrentIndex(0);
            d.cbxCartao->setCurrentIndex(d.cbxCartao->findText(u("VISA POS | 23 | ADM REDE")));
            d.cbxTipoPagamento->setCurrentText(u("Parc. ADM"));
            d.edtValor->setFocus();
            d.edtValor->selectAll();
            QTest::keyClicks(d.edtValor, u(digitado));
            tecla(&d, Qt::Key_Tab);
            naSaida = d.edtValor->text();
            tecla(&d, Qt::Key_F2);
            aberto = d.isVisible();
        });
        EXPECT_EQ(naSaida, u(digitado));
        EXPECT_TRUE(aberto);
        ASSERT_EQ(roteiro.mostradas().size(), 1u);
        EXPECT_EQ(ultimaMensagem(), u("Valor inválido!"));
        EXPECT_EQ(pagamentoComposto->cartao->cartoes.Count(), 0);
    }
}

TEST_P(CartaoNaTela, ParcAdmUmaParcelaSaidaDoCampoEZeroNaoAdiciona) {
    abrirPagamento("100");
    cartao([&](TfrmPagamentoCartao& d) {
        d.cbxTipoPagamento->setCurrentText(u("Parc. Loja"));
        EXPECT_TRUE(d.cbxNumParcelas->isEnabled());
        EXPECT_EQ(d.cbxNumParcelas->currentIndex(), -1);
        d.cbxTipoPagamento->setCurrentText(u("Parc. ADM"));
        EXPECT_FALSE(d.cbxNumParcelas->isEnabled());
        EXPECT_EQ(d.cbxNumParcelas->currentText(), u("1"));

        // Picking another administrator keeps F3 off in a sale.
        d.cbxAdm->setFocus();
        tecla(&d, Qt::Key_Down);
        EXPECT_EQ(d.cbxAdm->currentText(), u("ADM DOIS | 31"));
        EXPECT_EQ(d.cbxCartao->count(), 0);
        EXPECT_FALSE(d.btnTEF->isEnabled());
        tecla(&d, Qt::Key_Up);
        EXPECT_EQ(d.cbxCartao->count(), 4);

        // The amount field: letters dropped; leaving it rewrites or refuses.
        struct Caso {
            const char* digitado;
            const char* depois;
            const char* mensagem;
        } casos[] = {{"a1b2", "12,00", nullptr},
                     {"12,5", "12,50", nullptr},
                     {"150,00", "100,00", "O valor do pagamento em cartão está maior que o montante a receber do cliente."}};
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.digitado);
            const size_t antes = roteiro.mostradas().size();
            d.edtValor->setFocus();
            d.edtValor->clear();
            QTest::keyClicks(d.edtValor, u(c.digitado));
            d.cbxCartao->setFocus(Qt::TabFocusReason);
            EXPECT_EQ(d.edtValor->text(), u(c.depois));
            if (c.mensagem) {
                ASSERT_EQ(roteiro.mostradas().size(), antes + 1);
                EXPECT_EQ(ultimaMensagem(), u(c.mensagem));
                EXPECT_EQ(roteiro.mostradas().back().icone, ui::Icone::Informacao);
            } else {
                EXPECT_EQ(roteiro.mostradas().size(), antes);
            }
        }
        d.cbxCartao->setCurrentIndex(0);
        d.edtValor->setText(u("0,00"));
        tecla(&d, Qt::Key_F2);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(pagamentoComposto->cartao->cartoes.Count(), 0);
    EXPECT_TRUE(pagamentoComposto->cartao->valor.eZero());

    // Without any card company F2 POS stays off after the message.
    conexao().executar(QStringLiteral("DELETE FROM Cartao"));
    cartao([&](TfrmPagamentoCartao& d) { EXPECT_FALSE(d.btnPOS->isEnabled()); });
    EXPECT_TRUE(roteiro.mostradas().back().texto == u("Não existem cartões de crédito cadastrado no sistema"));
}

// The instalment query on the payment screen: on the profile that allows it
// the dates are read back in order, stopping at the first invalid one; on
// the others F2 only closes.
TEST_P(CartaoNaTela, VencimentosDasParcelasDoCartao) {
    struct Caso {
        bool altera;
        QStringList digitadas;
        QStringList esperadas;
        const char* mensagem;
    };
    const Caso casos[] = {
        {true, {u("10/02/2027"), u("12/03/2027")}, {u("10/02/2027"), u("12/03/2027")}, nullptr},
        {true, {u("10/02/2027"), u("31/02/2027")}, {u("10/02/2027"), u("original")},
         "Você digitou uma data inválida para o vencimento do cartão"},
        {false, {u("10/02/2027"), u("12/03/2027")}, {u("original"), u("original")}, nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.altera ? "altera" : "só consulta");
        cartaoCtx.alteraVencimento = caso.altera;
        pagamentoComposto.reset();
        abrirPagamento("100");
        auto c = std::make_unique<TCartao>();
        c->nomeCartaoSistema = u("VISA POS");
        c->nomeRede = u("REDECARD");
        c->valor = R("50");
        c->gerarParcelas(2, QDate(2027, 1, 4));
        const QStringList originais{c->parcelas[0]->dataVencimento.toString(u("dd/MM/yyyy")),
                                    c->parcelas[1]->dataVencimento.toString(u("dd/MM/yyyy"))};
        pagamentoComposto->cartao->valor += c->valor;
        pagamentoComposto->cartao->cartoes.Add(std::move(c));
        tela.reset();
        abrirPagamento("100");   // the kept payment shows its cards
        tela->pg->setCurrentWidget(tela->tabCartao);
        tela->sgCartao->setCurrentCell(1, 0);
        const size_t antes = roteiro.mostradas().size();
        bool abriu = false;
        QTimer::singleShot(0, [&] {
            auto* d = tela->findChild<TFrmAlteraVencCartao*>();
            if (!d) return;
            abriu = true;
            EXPECT_EQ(d->lblBandeira->text(), u("Bandeira: REDECARD"));
            EXPECT_EQ(d->sgParcelas->rowCount(), 2);
            EXPECT_EQ(d->sgParcelas->item(0, 1)->text(), originais[0]);
            for (int i = 0; i < 2; ++i) d->sgParcelas->item(i, 1)->setText(caso.digitadas[i]);
            QTest::mouseClick(d->btnAlterar, Qt::LeftButton);
            EXPECT_EQ(d->isVisible(), caso.mensagem != nullptr);
            if (d->isVisible()) d->reject();
        });
        tela->teste->trigger();
        EXPECT_TRUE(abriu);
        const TCartao& cartao = *pagamentoComposto->cartao->cartoes[0];
        for (int i = 0; i < 2; ++i) {
            const QString esperada = caso.esperadas[i] == u("original") ? originais[i] : caso.esperadas[i];
            EXPECT_EQ(cartao.parcelas[i]->dataVencimento.toString(u("dd/MM/yyyy")), esperada) << i;
        }
        if (caso.mensagem) {
            ASSERT_EQ(roteiro.mostradas().size(), antes + 1);
            EXPECT_EQ(roteiro.mostradas().back().texto, u(caso.mensagem));
            EXPECT_EQ(roteiro.mostradas().back().titulo, u("Erro"));
        } else {
            EXPECT_EQ(roteiro.mostradas().size(), antes);
        }
        tela.reset();
    }
}

// Administrators of another program's rows: a priority left NULL counts as
// the column's default (0) on every engine (SQLite put it first and
// PostgreSQL last, so the dialog started on another administrator on
// each); names written in another case are ordered as the list shows them,
// in capitals, Z to A; the code decides a tie.
TEST_P(CartaoNaTela, AdministradorasNaOrdemDoQueMostram) {
    for (const char* sql : {
             "INSERT INTO Pessoa (cdPessoa, nmPessoa, dsAtivo) VALUES (41, 'cielo', 'S'), (42, 'stone', 'S'), "
             "(43, 'GETNET', 'S'), (44, 'STONE ', 'S'), (45, 'adm sem', 'S')",
             "INSERT INTO admCartao (cdPessoa, Prioridade) VALUES (41, NULL), (44, 1), (42, 1), (43, 1), (45, 2)",
         })
        conexao().executar(QString::fromLatin1(sql));
    abrirPagamento("100");
    cartao([&](TfrmPagamentoCartao& d) {
        QStringList adms;
        for (int i = 0; i < d.cbxAdm->count(); ++i) adms << d.cbxAdm->itemText(i);
        EXPECT_EQ(adms, (QStringList{u("CIELO | 41"), u("STONE | 42"), u("STONE | 44"), u("GETNET | 43"),
                                     u("ADM REDE | 30"), u("ADM SEM | 45"), u("ADM DOIS | 31")}));
        EXPECT_EQ(d.cbxAdm->currentText(), u("CIELO | 41"));
        EXPECT_EQ(d.cbxCartao->count(), 0) << "the cards of the administrator shown";
    });
}

// The administrator's cards in the order they are shown, in capitals, A to
// Z (SQLite ordered by the stored bytes, so "Amex" and "elo debito" fell
// apart from the capitals), the code deciding a tie.
TEST_P(CartaoNaTela, CartoesNaOrdemDoQueMostram) {
    for (const char* sql : {
             "INSERT INTO Pessoa (cdPessoa, nmPessoa, dsAtivo) VALUES (63, 'elo debito', 'S'), (64, 'Amex', 'S'), "
             "(65, 'REDECARD', 'S')",
             "INSERT INTO Cartao (cdPessoa, cdRede, nrTaxa, nrTaxa11, nrTaxa12, nrTaxa20, idADM) VALUES "
             "(65, 1, 2, 3, 4, 1, 30), (63, 1, 2, 3, 4, 1, 30), (64, 1, 2, 3, 4, 1, 30)",
         })
        conexao().executar(QString::fromLatin1(sql));
    abrirPagamento("100");
    cartao([&](TfrmPagamentoCartao& d) {
        QStringList cartoes;
        for (int i = 0; i < d.cbxCartao->count(); ++i) cartoes << d.cbxCartao->itemText(i);
        EXPECT_EQ(cartoes, (QStringList{u("AMEX | 64 | ADM REDE"), u("BANESECARD | 22 | ADM REDE"),
                                        u("ELO DEBITO | 63 | ADM REDE"), u("HIPERCARD | 21 | ADM REDE"),
                                        u("REDECARD | 20 | ADM REDE"), u("REDECARD | 65 | ADM REDE"),
                                        u("VISA POS | 23 | ADM REDE")}));
        EXPECT_EQ(d.cbxCartao->currentIndex(), -1);
    });
}

INSTANCIAR_EM_CADA_BANCO(CartaoNaTela);

// --- the voucher preview ------------------------------------------------------------------

TEST(ComprovanteCartao, MostraSoAsLinhasDoComprovante) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.path() + QStringLiteral("/Resposta.0");
    QStringList linhas{u("000-000 = CRT"), u("001-000 = 5"), u("030-000 = APROVADA")};
    for (int i = 1; i <= 10; ++i)
        linhas << QStringLiteral("029-%1 = \"%2\"").arg(i, 3, 10, QLatin1Char('0')).arg(u("LINHA %1").arg(i).leftJustified(40));
    linhas << u("999-999 = 0");
    escrever(arquivo, crlf(linhas));
    TfrmComprovanteCartao previa(nullptr, arquivo);
    const QStringList mostradas = previa.mmComprovante->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(mostradas.size(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(mostradas[i], u("LINHA %1").arg(i + 1).leftJustified(40));
    EXPECT_TRUE(previa.btnFechar->isDefault());
    EXPECT_EQ(previa.windowTitle(), u("Comprovante do pagamento"));
}

// --- end to end outside a sale, against the simulated client -----------------------------------

const QString APROVADO = QStringLiteral(
    "000-000 = CRT\n001-000 = {id}\n002-000 = 123\n003-000 = 2590\n009-000 = 0\n010-000 = REDECARD\n"
    "011-000 = 10\n012-000 = 998877\n022-000 = 14122026\n023-000 = 101500\n027-000 = FIN{id}\n028-000 = 2\n"
    "029-001 = \"COMPROVANTE\"\n029-002 = \"VIA CLIENTE\"\n030-000 = APROVADA\n999-999 = 0\nfim\n");

class ModuloTef : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        cadastrarAdministradoras(conexao());
        db::Query q(conexao());
        q.setSQL(QStringLiteral("Update Sequencial Set nrTef = 4 where cdCodigo = 1"));
        q.execSQL();
        pronto = true;
        anteriorCartao = definirContextoCartao([this] { return cartaoCtx; });
        cartaoCtx.conexao = &conexao();
        cartaoCtx.emVenda = false;
    }
    void TearDown() override {
        if (pronto) definirContextoCartao(anteriorCartao);
        pagamentoComposto.reset();
        TesteEmBanco::TearDown();
    }

    // The menu's TEF module with F3 for `valor` once the dialog is up; what
    // the dialog showed is checked on the way.
    void moduloTef(const TContextoComprovanteTef& comprovante, bool esperaAprovar, const char* valor = "25,90") {
        bool abriu = false;
        QTimer::singleShot(0, [&] {
            QPointer<TfrmPagamentoCartao> d = frmPagamentoCartao;
            if (!d) return;
            abriu = true;
            ativar(d);
            EXPECT_FALSE(d->btnPOS->isEnabled());
            EXPECT_FALSE(d->btnTEF->isEnabled()) << "off until an administrator is picked";
            d->cbxAdm->setFocus();
            tecla(d, Qt::Key_Down);
            tecla(d, Qt::Key_Up);
            EXPECT_TRUE(d->btnTEF->isEnabled());
            QStringList cartoes;
            for (int i = 0; i < d->cbxCartao->count(); ++i) cartoes << d->cbxCartao->itemText(i);
            EXPECT_EQ(cartoes, (QStringList{u("BANESECARD | 22 | ADM REDE"), u("HIPERCARD | 21 | ADM REDE"),
                                            u("REDECARD | 20 | ADM REDE")}))
                << "only cards with a TEF network";
            d->edtValor->setText(u(valor));
            tecla(d, Qt::Key_F3);
            EXPECT_EQ(d.isNull() || !d->isVisible(), esperaAprovar);
            if (d && d->isVisible()) d->reject();
        });
        executarModuloTef(nullptr, &conexao(), comprovante);
        EXPECT_TRUE(abriu);
        EXPECT_EQ(pagamentoComposto, nullptr) << "the module frees its payment";
    }

    bool pronto = false;
    TContextoCartaoTela cartaoCtx;
    TFonteContextoCartao anteriorCartao;
};

class A4Falso : public IComprovantesA4 {
public:
    void visualizarComprovanteTEF(const QString& texto) override { textos << texto; }
    QStringList textos;
};

TEST_P(ModuloTef, F3AprovadoConfirmadoEComprovanteEmCadaModelo) {
    RaizTef raiz;
    TEsperaTefTela espera(0.05, 60000);
    EsperaInstalada instalada(&espera);
    QString cenario;
    for (int i = 0; i < 4; ++i) cenario += u("[tef]\nsts = 1\natraso = 20\nresposta:\n") + APROVADO + u("[tef]\nsts = 1\n");
    cenario += u("[tef]\nsts = 1\natraso = 20\nresposta:\n"
                 "000-000 = ADM\n001-000 = {id}\n009-000 = 0\n028-000 = 2\n029-001 = \"ADM LINHA 1\"\n"
                 "029-002 = \"ADM LINHA 2\"\n030-000 = APROVADA\n999-999 = 0\nfim\n[tef]\nsts = 1\n");
    SimuladorTef sim(raiz, cenario);
    ASSERT_TRUE(sim.pronto);
    ui::RoteiroAtivo roteiro;
    const QString l1 = l48(u("COMPROVANTE")), l2 = l48(u("VIA CLIENTE"));

    // ELGINI9: the component on a printer listening on TCP.
    {
        QTcpServer servidor;
        ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
        TPdvPosPrinter pp;
        pp.Dormir = [](int) {};
        pp.setModelo(ppEscPosEpson);
        pp.setPorta(QStringLiteral("TCP:127.0.0.1:%1").arg(servidor.serverPort()));
        pp.ControlePorta = true;
        TContextoComprovanteTef ctx;
        ctx.modelo = u("ELGINI9");
        ctx.impressora = &pp;
        cartaoCtx.modeloImpressora = ctx.modelo;
        moduloTef(ctx, true);

        ASSERT_TRUE(servidor.waitForNewConnection(5000));
        QTcpSocket* cliente = servidor.nextPendingConnection();
        ASSERT_NE(cliente, nullptr);
        // The lines, a blank line and four feeds as text; the partial cut
        // (GS V 1) and the reset (ESC @, ESC 2, ESC t 2) end the buffer's
        // last line, which the component sends with its line feed.
        const QByteArray esperado = (l1 + u("\n") + l2 + u("\n \n\n\n\n")).toLatin1() +
                                    QByteArray::fromHex("1D5601" "1B40" "1B32" "1B7402" "0A");
        QByteArray recebido;
        while (recebido.size() < esperado.size() && cliente->waitForReadyRead(ESPERA_DO_PROGRAMA_MS)) recebido += cliente->readAll();
        recebido += cliente->readAll();
        EXPECT_EQ(recebido.toHex(' ').toStdString(), esperado.toHex(' ').toStdString());
    }

    // The vendor libraries, one model after the other.
    RegistroVendor r;
    DarumaFalsa daruma(r);
    EpsonFalsa epson(r);
    BematechRegistrada bema(r);
    struct Caso {
        const char* modelo;
        QStringList chamadas;
    };
    const Caso casos[] = {
        {"DARUMA",
         {"iImprimirTexto_DUAL_DarumaFramework(<sn>1</sn>" + l1 + l2 + "<l></l>, 0)",
          u("iImprimirTexto_DUAL_DarumaFramework( <l></l>, 0)"),
          u("iImprimirTexto_DUAL_DarumaFramework(<sl>1</sl><gui></gui>, 0)")}},
        {"EPSON", {"ImprimeTextoTag(" + l1 + l2 + "\n<gui></gui>)"}},
        {"BEMATECH",
         {"FormataTX(" + l1 + "\n, 2, 0, 0, 0, 0)", "FormataTX(" + l2 + "\n, 2, 0, 0, 0, 0)",
          u("AcionaGuilhotina(1)")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo);
        r.chamadas.clear();
        TContextoComprovanteTef ctx;
        ctx.modelo = QLatin1String(c.modelo);
        cartaoCtx.modeloImpressora = ctx.modelo;
        moduloTef(ctx, true);
        EXPECT_EQ(r.chamadas, c.chamadas);
    }

    // With no model F3 is refused and nothing reaches the client.
    const qsizetype enviadas = sim.requisicoes().size();
    cartaoCtx.modeloImpressora.clear();
    moduloTef(TContextoComprovanteTef{}, false);
    EXPECT_EQ(roteiro.mostradas().back().texto,
              u("Não existe uma impressora de 48 colunas para impressão do comprovante TEF nesta máquina!"));
    EXPECT_EQ(roteiro.mostradas().back().icone, ui::Icone::Erro);
    EXPECT_EQ(sim.requisicoes().size(), enviadas);

    // An administrative voucher checks no model: with none it is previewed.
    A4Falso a4;
    IComprovantesA4* antes = definirComprovantesA4(&a4);
    TContextoAdmTef adm;
    adm.conexao = &conexao();
    TContextoComprovanteTef semModelo;
    adm.imprimir = [&](const QString& arquivo, const QString& nsu, const QString& rede, const QString& id,
                       const QString& tipo, const QString& fin) {
        imprimirComprovanteTEF(semModelo, arquivo, {}, {}, nsu, rede, id, tipo, fin, false, false, true, true);
    };
    {
        TFormAdmTef form(nullptr, adm, semModelo);
        form.show();
        ativar(&form);
        tecla(&form, Qt::Key_F2);
    }
    definirComprovantesA4(antes);
    EXPECT_EQ(a4.textos, QStringList{l48(u("ADM LINHA 1")) + l48(u("ADM LINHA 2"))});

    const QList<QByteArray> req = sim.requisicoes();
    ASSERT_EQ(req.size(), 10);
    EXPECT_EQ(req[0], QByteArray("000-000 = CRT\r\n001-000 = 5\r\n002-000 =  \r\n003-000 = 2590\r\n999-999 = 0\r\n"));
    EXPECT_EQ(req[1], QByteArray("000-000 = CNF\r\n001-000 = 5\r\n002-000 = 123\r\n010-000 = REDECARD\r\n"
                                 "012-000 = 998877\r\n027-000 = FIN5\r\n999-999 = 0\r\n"));
    EXPECT_EQ(req[8], QByteArray("000-000 = ADM\r\n001-000 = 9\r\n999-999 = 0\r\n"));
    EXPECT_TRUE(req[9].startsWith("000-000 = CNF\r\n001-000 = 9\r\n"));
    EXPECT_FALSE(QFileInfo::exists(raiz.req(u("IntPos.TMP"))));
}

// The amount asked of the card terminal with F3 (TEF Dial) or F7 (Banese)
// pressed in the field: the typed amount at the cent, rounded once on the
// typed digits, halves away from zero, and the card booked at that amount.
// It was read with four places and rounded again: 25,90495 became 25,9050,
// asked as 2591 centavos, and the Banese card was booked at 25,9050.
TEST_P(ModuloTef, ValorPedidoAoTerminalArredondadoUmaVezNoCentavo) {
    RaizTef raiz;
    TEsperaTefTela espera(0.05, 60000);
    EsperaInstalada instalada(&espera);
    QStringList fatias{u("BANESECARD").leftJustified(40)};
    for (int k = 1; k < 20; ++k) fatias << u("LINHA %1").arg(k).leftJustified(40);
    const QString baneseAprovada = u("RRRRRRRRRRRRRRRRRR000800") + fatias.join(QString());
    SimuladorTef sim(raiz, u("[tef]\nsts = 1\natraso = 20\nresposta:\n") + APROVADO +
                               u("[tef]\nsts = 1\n[tef]\nsts = 0\n[banese]\nstatus = 00\natraso = 20\nresposta = ") +
                               baneseAprovada + u("\n[banese]\n"));
    ASSERT_TRUE(sim.pronto);
    ui::RoteiroAtivo roteiro;
    RegistroVendor r;
    EpsonFalsa epson(r);
    TContextoComprovanteTef ctx;
    ctx.modelo = u("EPSON");
    ctx.cancelarCartoes = [] {};
    cartaoCtx.modeloImpressora = ctx.modelo;

    moduloTef(ctx, true, "25,90495");
    QList<QByteArray> req = sim.requisicoes();
    ASSERT_GE(req.size(), 1);
    EXPECT_EQ(req[0], QByteArray("000-000 = CRT\r\n001-000 = 5\r\n002-000 =  \r\n003-000 = 2590\r\n999-999 = 0\r\n"));

    // Banese, after a TEF Dial request nobody takes.
    std::optional<Currency> booked;
    bool abriu = false;
    QTimer::singleShot(0, [&] {
        QPointer<TfrmPagamentoCartao> d = frmPagamentoCartao;
        if (!d) return;
        abriu = true;
        ativar(d);
        d->cbxAdm->setFocus();
        tecla(d, Qt::Key_Down);
        tecla(d, Qt::Key_Up);
        d->edtValor->setText(u("25,90495"));
        tecla(d, Qt::Key_F3);
        ativar(d);
        tecla(d, Qt::Key_F7);
        if (pagamentoComposto && pagamentoComposto->cartao->cartoes.Count() == 1)
            booked = pagamentoComposto->cartao->cartoes[0]->valor;
        if (d && d->isVisible()) d->reject();
    });
    executarModuloTef(nullptr, &conexao(), ctx);
    EXPECT_TRUE(abriu);
    ASSERT_TRUE(booked.has_value()) << (roteiro.mostradas().empty() ? std::string() : roteiro.mostradas().back().texto.toStdString());
    EXPECT_EQ(booked->formatar(4).toStdString(), R("25,90").formatar(4).toStdString());
    req = sim.requisicoesTomadas(raiz);
    ASSERT_GE(req.size(), 4) << QByteArray(req.join("\n---\n")).toStdString();
    EXPECT_EQ(req[3], QByteArray("SP0001TTTTC000000002590\r\n"));
}

// F7 comes on only after a TEF attempt that did not succeed: with the TEF
// Dial client silent, F3 is told "Módulo TEF não está ativo!", and F7 then
// takes the card through the Banese module, whose voucher prints.
TEST_P(ModuloTef, BaneseDepoisDoTefQueNaoRespondeu) {
    RaizTef raiz;
    TEsperaTefTela espera(0.05, 60000);
    EsperaInstalada instalada(&espera);
    QStringList fatias{u("BANESECARD").leftJustified(40)};
    for (int k = 1; k < 20; ++k) fatias << u("LINHA %1").arg(k).leftJustified(40);
    const QString aprovada = u("RRRRRRRRRRRRRRRRRR000800") + fatias.join(QString());
    SimuladorTef sim(raiz, u("[tef]\nsts = 0\n[banese]\nstatus = 00\natraso = 20\nresposta = ") + aprovada +
                               u("\n[banese]\n"));
    ASSERT_TRUE(sim.pronto);
    ui::RoteiroAtivo roteiro;
    RegistroVendor r;
    EpsonFalsa epson(r);
    TContextoComprovanteTef ctx;
    ctx.modelo = u("EPSON");
    cartaoCtx.modeloImpressora = ctx.modelo;
    bool abriu = false;
    QTimer::singleShot(0, [&] {
        QPointer<TfrmPagamentoCartao> d = frmPagamentoCartao;
        if (!d) return;
        abriu = true;
        ativar(d);
        EXPECT_FALSE(d->btnTefBanese->isEnabled());
        d->cbxAdm->setFocus();
        tecla(d, Qt::Key_Down);
        tecla(d, Qt::Key_Up);
        d->edtValor->setText(u("25,90"));
        tecla(d, Qt::Key_F7);   // still off: nothing happens
        EXPECT_TRUE(roteiro.mostradas().empty());
        tecla(d, Qt::Key_F3);
        ASSERT_FALSE(roteiro.mostradas().empty());
        EXPECT_EQ(roteiro.mostradas().back().texto, u("Módulo TEF não está ativo!"));
        EXPECT_TRUE(d->btnTEF->isEnabled());
        EXPECT_TRUE(d->btnTefBanese->isEnabled());
        EXPECT_FALSE(d->btnPOS->isEnabled());
        EXPECT_TRUE(d->btnCancelar->isEnabled());
        ativar(d);   // the waiting window had the keyboard
        tecla(d, Qt::Key_F7);
        EXPECT_TRUE(d.isNull() || !d->isVisible()) << roteiro.mostradas().back().texto.toStdString() << " / "
                                                    << sim.requisicoes().size() << " / " << roteiro.mostradas().size();
        if (d && d->isVisible()) d->reject();
    });
    ctx.cancelarCartoes = [] {};
    TContextoComprovanteTef impressao = ctx;
    // The payment as the vouchers see it, before the module frees it.
    impressao.numeroDeVias = 1;
    executarModuloTef(nullptr, &conexao(), impressao);
    EXPECT_TRUE(abriu);
    ASSERT_EQ(r.chamadas.size(), 1);
    EXPECT_TRUE(r.chamadas[0].startsWith(u("ImprimeTextoTag(") + u("BANESECARD").leftJustified(48)))
        << r.chamadas[0].toStdString();
    // The terminal got exactly what the sale asked, in this order: the TEF
    // Dial sale nobody answered, the Banese sale and its confirmation.
    const QList<QByteArray> req = sim.requisicoesTomadas(raiz);
    ASSERT_EQ(req.size(), 3) << QByteArray(req.join("\n---\n")).toStdString();
    EXPECT_TRUE(req[0].startsWith("000-000 = CRT\r\n"));
    EXPECT_EQ(req[1], QByteArray("SP0001TTTTC000000002590\r\n"));
    EXPECT_EQ(req[2], QByteArray("CF0001TTTT00"));
}

// The menu's TEF module on a fiscal printer: the card is confirmed at once
// and its voucher printed after the dialog closes. The printer does not
// answer and the operator gives up ("Tentar novamente?" No): he reads
// «Será necessário cancelar o(s) cartão(ões) autorizados.» and the module's
// cards are undone where they were charged, the TEF Dial card at its client
// (CNC and its confirmation), the Banese card by the Banese module's
// cancellation. They used to be left charged: the undoing only looked for
// the payment screen, which the module never shows.
TEST_P(ModuloTef, ComprovanteRecusadoPelaImpressoraFiscalDesfazOCartaoOndeFoiCobrado) {
    QStringList fatias{u("BANESECARD").leftJustified(40)};
    for (int k = 1; k < 20; ++k) fatias << u("LINHA %1").arg(k).leftJustified(40);
    const QString baneseAprovada = u("RRRRRRRRRRRRRRRRRR000800") + fatias.join(QString());
    const QString baneseCancelada =
        u("RRRRRRRRRRRRRRRRRR000080") + u("CANCELAMENTO").leftJustified(40) + QString(40, QLatin1Char(' '));
    const struct Caso {
        const char* nome;
        QString cenario;
        QList<Qt::Key> teclas;
        QList<QByteArray> esperadas;
        bool cancelado;
    } casos[] = {
        {"TEF Dial",
         u("[tef]\nsts = 1\natraso = 20\nresposta:\n") + APROVADO +
             u("[tef]\nsts = 1\n[tef]\nsts = 1\nresposta:\n000-000 = CNC\n001-000 = {id}\n009-000 = 0\n"
               "027-000 = FC{id}\n028-000 = 1\n029-001 = \"CANCELAMENTO\"\n030-000 = CANCELADA\n999-999 = 0\n"
               "fim\n[tef]\nsts = 1\n"),
         {Qt::Key_F3},
         {"000-000 = CRT\r\n001-000 = 5\r\n", "000-000 = CNF\r\n001-000 = 5\r\n",
          "000-000 = CNC\r\n001-000 = 5\r\n", "000-000 = CNF\r\n001-000 = 5\r\n"},
         true},
        // A TEF Dial card of the Banese network is the TEF Dial client's:
        // never sent to the Banese module.
        {"TEF Dial na rede BANESECARD",
         u("[tef]\nsts = 1\natraso = 20\nresposta:\n") + QString(APROVADO).replace(u("REDECARD"), u("BANESECARD")) +
             u("[tef]\nsts = 1\n[tef]\nsts = 1\nresposta:\n000-000 = CNC\n001-000 = {id}\n009-000 = 0\n"
               "027-000 = FC{id}\n028-000 = 1\n029-001 = \"CANCELAMENTO\"\n030-000 = CANCELADA\n999-999 = 0\n"
               "fim\n[tef]\nsts = 1\n"),
         {Qt::Key_F3},
         {"000-000 = CRT\r\n001-000 = 6\r\n", "000-000 = CNF\r\n001-000 = 6\r\n",
          "000-000 = CNC\r\n001-000 = 6\r\n", "000-000 = CNF\r\n001-000 = 6\r\n"},
         true},
        // The client does not take the cancellation: the card stays charged,
        // and the operator reads so.
        {"TEF Dial sem cancelamento",
         u("[tef]\nsts = 1\natraso = 20\nresposta:\n") + APROVADO + u("[tef]\nsts = 1\n[tef]\nsts = 0\n"),
         {Qt::Key_F3},
         {"000-000 = CRT\r\n001-000 = 7\r\n", "000-000 = CNF\r\n001-000 = 7\r\n",
          "000-000 = CNC\r\n001-000 = 7\r\n"},
         false},
        {"Banese",
         u("[tef]\nsts = 0\n[banese]\nstatus = 00\natraso = 20\nresposta = ") + baneseAprovada +
             u("\n[banese]\n[banese]\nstatus = 00\nresposta = ") + baneseCancelada +
             u("\n[banese]\nstatus = 00\n"),
         {Qt::Key_F3, Qt::Key_F7},
         {"000-000 = CRT\r\n", "SP0001TTTTC000000002590\r\n", "CF0001TTTT00", "SP0001TTTTL",
          "CF0001TTTT00"},
         true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        RaizTef raiz;
        TEsperaTefTela espera(0.05, 60000);
        EsperaInstalada instalada(&espera);
        SimuladorTef sim(raiz, caso.cenario);
        ASSERT_TRUE(sim.pronto);
        ui::RoteiroAtivo roteiro;
        roteiro.roteiro().responder = [](const ui::Mensagem& m) {
            return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Nao : ui::Resposta::Ok;
        };
        RegistroVendor r;
        DarumaFalsa daruma(r);
        // The program's own wiring, on a fiscal printer that does not answer.
        TContextoComprovanteTef ctx = contextoComprovanteTefTela();
        ctx.modelo = u("ECFDARUMA");
        int relatorios = 0;
        ctx.relatorioGerencial = [&](const TLeituraComprovanteTef&, bool) {
            ++relatorios;
            return 0;
        };
        int cartoesDepois = -1;
        const std::function<void()> desfazer = ctx.cancelarCartoes;
        ctx.cancelarCartoes = [&] {
            if (desfazer) desfazer();
            if (pagamentoComposto) cartoesDepois = static_cast<int>(pagamentoComposto->cartao->cartoes.Count());
        };
        cartaoCtx.modeloImpressora = ctx.modelo;
        bool fechou = false;
        QTimer::singleShot(0, [&] {
            QPointer<TfrmPagamentoCartao> d = frmPagamentoCartao;
            if (!d) return;
            ativar(d);
            d->cbxAdm->setFocus();
            tecla(d, Qt::Key_Down);
            tecla(d, Qt::Key_Up);
            d->edtValor->setText(u("25,90"));
            for (Qt::Key k : caso.teclas) {
                if (!d || !d->isVisible()) break;
                ativar(d);
                tecla(d, k);
            }
            fechou = d.isNull() || !d->isVisible();
            if (d && d->isVisible()) d->reject();
        });
        executarModuloTef(nullptr, &conexao(), ctx);
        ASSERT_TRUE(fechou) << "the card was not approved";
        EXPECT_EQ(relatorios, 1);
        QStringList textos;
        for (const ui::Mensagem& m : roteiro.mostradas()) textos << m.texto;
        EXPECT_TRUE(textos.contains(u("Será necessário cancelar o(s) cartão(ões) autorizados.")))
            << textos.join(u(" / ")).toStdString();
        EXPECT_EQ(cartoesDepois, caso.cancelado ? 0 : 1) << "a card left charged";
        if (!caso.cancelado) {
            EXPECT_TRUE(textos.back().startsWith(u("Não foi possível cancelar no TEF:\rREDECARD R$ 25,90 (NSU 998877)")))
                << textos.back().toStdString();
            EXPECT_TRUE(textos.back().endsWith(u("\r\rO(s) cartão(ões) continua(m) cobrado(s): cancele-o(s) pela "
                                                 "função administrativa do TEF.")))
                << textos.back().toStdString();
        }
        const QList<QByteArray> req = sim.requisicoesTomadas(raiz);
        EXPECT_EQ(req.size(), caso.esperadas.size()) << QByteArray(req.join("\n---\n")).toStdString();
        for (qsizetype i = 0; i < std::min(req.size(), caso.esperadas.size()); ++i)
            EXPECT_TRUE(req[i].startsWith(caso.esperadas[i])) << i << ": " << req[i].toStdString();
    }
}

// The waiter of the program, which can break the database while the TEF
// client is asked for its response (after the request, before the reading).
class EsperaQueQuebraOBanco : public TEsperaTefTela {
public:
    using TEsperaTefTela::TEsperaTefTela;
    void iniciar(const QString& mensagem) override {
        TEsperaTefTela::iniciar(mensagem);
        if (quebrar && mensagem == u("Aguardando a resposta do módulo TEF...")) std::exchange(quebrar, nullptr)();
    }
    std::function<void()> quebrar;
};

// A failed exchange never breaks the till: a reply that is garbage, one cut
// short, an approval the database then fails to record (each undone by NCN),
// a Banese answer whose voucher length is no number (not confirmed to the
// module). Each is told; nothing is booked; the dialog stays usable (the next
// attempt is approved and closes it); the module frees its payment and the
// menu that owned the dialog goes without a crash.
TEST_P(ModuloTef, TrocaQueFalhaDeixaODialogoUsavelEOModuloLivre) {
    QStringList fatias{u("BANESECARD").leftJustified(40)};
    for (int k = 1; k < 20; ++k) fatias << u("LINHA %1").arg(k).leftJustified(40);
    const QString baneseAprovada = u("RRRRRRRRRRRRRRRRRR000800") + fatias.join(QString());
    struct Caso {
        const char* nome;
        QString cenario;      // the failing exchange
        bool banese;
        bool quebrarBanco;
        QString mensagem;     // how the message shown starts
        QList<QByteArray> requisicoes;   // how each request seen starts
    };
    const QString tefAprovado = u("[tef]\nsts = 1\natraso = 20\nresposta:\n") + APROVADO + u("[tef]\nsts = 1\n");
    const Caso casos[] = {
        {"lixo", u("[tef]\nsts = 1\natraso = 20\nbytes = 8f90ff00fe0d0a2524402321000d0a0d\n[tef]\nsts = 1\n"), false, false,
         u("A resposta do módulo TEF não pôde ser aceita e a transação foi desfeita."),
         // The NCN names the request the garbage answered.
         {"000-000 = CRT", "000-000 = NCN\r\n001-000 = 5\r\n999-999", "000-000 = CRT", "000-000 = CNF"}},
        // Cut inside the amount: "003-000 = 25" of 2590.
        {"cortada", u("[tef]\nsts = 1\natraso = 20\ncortar = 73\nresposta:\n000-000 = CRT\n001-000 = {id}\n"
                      "009-000 = 0\n010-000 = REDECARD\n003-000 = 2590\n027-000 = FIN\n999-999 = 0\nfim\n"
                      "[tef]\nsts = 1\n"),
         false, false, u("A resposta do módulo TEF não pôde ser aceita e a transação foi desfeita."),
         {"000-000 = CRT", "000-000 = NCN\r\n001-000 = 5\r\n010-000 = REDECARD", "000-000 = CRT", "000-000 = CNF"}},
        // Replies read by their grammar: a value without the blanks around
        // "=", a reply headed by another operation.
        {"valor sem brancos", u("[tef]\nsts = 1\natraso = 20\nresposta:\n") +
                                  QString(APROVADO).replace(u("003-000 = 2590"), u("003-000=2590")) +
                                  u("[tef]\nsts = 1\n"),
         false, false, u("A resposta do módulo TEF não pôde ser aceita e a transação foi desfeita."),
         {"000-000 = CRT", "000-000 = NCN\r\n001-000 = 5\r\n010-000 = REDECARD", "000-000 = CRT", "000-000 = CNF"}},
        {"cabecalho CNC", u("[tef]\nsts = 1\natraso = 20\nresposta:\n") +
                              QString(APROVADO).replace(u("000-000 = CRT"), u("000-000 = CNC")) + u("[tef]\nsts = 1\n"),
         false, false, u("A resposta do módulo TEF não pôde ser aceita e a transação foi desfeita."),
         {"000-000 = CRT", "000-000 = NCN\r\n001-000 = 5\r\n010-000 = REDECARD", "000-000 = CRT", "000-000 = CNF"}},
        {"banco que falha depois da aprovacao", u("[tef]\nsts = 1\natraso = 20\nresposta:\n") + APROVADO +
                                                    u("[tef]\nsts = 1\n"),
         false, true, u("O pagamento aprovado pelo TEF não pôde ser registrado e foi desfeito."),
         {"000-000 = CRT", "000-000 = NCN\r\n001-000 = 5\r\n010-000 = REDECARD", "000-000 = CRT", "000-000 = CNF"}},
        {"banese com tamanho que nao e numero",
         u("[tef]\nsts = 0\n[banese]\nstatus = 00\natraso = 20\nresposta = RRRRRRRRRRRRRRRRRR00ABCD") +
             fatias.join(QString()) + u("\n"),
         true, false, u("O pagamento do TEF Banese não pôde ser registrado e não foi confirmado ao módulo"),
         {"000-000 = CRT", "SP0001TTTTC000000002590", "SP0001TTTTC000000002590", "CF0001TTTT00"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        RaizTef raiz;
        EsperaQueQuebraOBanco espera(0.05, 60000);
        EsperaInstalada instalada(&espera);
        conexao().executar(u("Update Sequencial Set nrTef = 4 where cdCodigo = 1"));
        const QString depois = caso.banese ? u("[banese]\nstatus = 00\natraso = 20\nresposta = ") + baneseAprovada +
                                                 u("\n[banese]\n")
                                           : tefAprovado;
        SimuladorTef sim(raiz, caso.cenario + depois);
        ASSERT_TRUE(sim.pronto);
        ui::RoteiroAtivo roteiro;
        RegistroVendor r;
        EpsonFalsa epson(r);
        TContextoComprovanteTef ctx;
        ctx.modelo = u("EPSON");
        ctx.cancelarCartoes = [] {};
        cartaoCtx.modeloImpressora = ctx.modelo;
        if (caso.quebrarBanco) espera.quebrar = [this] { conexao().fechar(); };
        bool abriu = false;
        bool fechouAprovado = false;
        QPointer<TfrmPagamentoCartao> d;
        const auto passos = [&] {
            d->cbxAdm->setFocus();
            tecla(d, Qt::Key_Down);
            tecla(d, Qt::Key_Up);
            d->edtValor->setText(u("25,90"));
            tecla(d, Qt::Key_F3);
            if (caso.banese) {
                ASSERT_TRUE(d && d->btnTefBanese->isEnabled());
                ativar(d);
                tecla(d, Qt::Key_F7);
            }
            ASSERT_FALSE(d.isNull()) << "the dialog stays";
            EXPECT_TRUE(d->isVisible());
            ASSERT_FALSE(roteiro.mostradas().empty());
            EXPECT_TRUE(roteiro.mostradas().back().texto.startsWith(caso.mensagem))
                << roteiro.mostradas().back().texto.toStdString();
            ASSERT_TRUE(pagamentoComposto);
            EXPECT_TRUE(pagamentoComposto->cartao->cartoes.isEmpty()) << "nothing booked";
            EXPECT_TRUE(pagamentoComposto->cartao->valor.eZero());
            EXPECT_TRUE(d->btnTEF->isEnabled());
            EXPECT_TRUE(d->btnTefBanese->isEnabled());
            EXPECT_TRUE(d->btnCancelar->isEnabled());
            if (caso.quebrarBanco) conexao().abrir();
            ativar(d);   // the waiting window had the keyboard
            tecla(d, caso.banese ? Qt::Key_F7 : Qt::Key_F3);
            fechouAprovado = d.isNull() || !d->isVisible();
        };
        QTimer::singleShot(0, [&] {
            d = frmPagamentoCartao;
            if (!d) return;
            abriu = true;
            ativar(d);
            passos();
            if (d && d->isVisible()) d->reject();
        });
        auto menu = std::make_unique<QDialog>();
        executarModuloTef(menu.get(), &conexao(), ctx);
        EXPECT_TRUE(abriu);
        EXPECT_TRUE(fechouAprovado) << roteiro.mostradas().back().texto.toStdString();
        EXPECT_EQ(frmPagamentoCartao, nullptr);
        EXPECT_EQ(pagamentoComposto, nullptr) << "the module frees its payment";
        EXPECT_EQ(r.chamadas.size(), 1) << "the approved card's voucher";
        menu.reset();
        const QList<QByteArray> req = sim.requisicoes();
        ASSERT_EQ(req.size(), caso.requisicoes.size());
        for (qsizetype i = 0; i < req.size(); ++i)
            EXPECT_TRUE(req[i].startsWith(caso.requisicoes[i])) << i << ": " << req[i].toStdString();
    }
}

// F2 of the administration form, the client answering garbage (taken, as
// its second line names no request, for another request's reply) and then a
// reply of this request whose voucher line count is no number (undone by
// NCN): each told, nothing printed, the form still there and usable.
TEST_P(ModuloTef, AdministracaoComRespostaRuimContinuaUsavel) {
    RaizTef raiz;
    TEsperaTefTela espera(0.05, 60000);
    EsperaInstalada instalada(&espera);
    SimuladorTef sim(raiz, u("[tef]\nsts = 1\natraso = 20\nbytes = 8f90ff00fe0d0a2524402321000d0a\n"
                             "[tef]\nsts = 1\natraso = 20\nresposta:\n000-000 = ADM\n001-000 = {id}\n009-000 = 0\n"
                             "010-000 = REDE\n028-000 = x\n999-999 = 0\nfim\n[tef]\nsts = 1\n"));
    ASSERT_TRUE(sim.pronto);
    ui::RoteiroAtivo roteiro;
    TContextoAdmTef adm;
    adm.conexao = &conexao();
    int impressos = 0;
    adm.imprimir = [&](const QString&, const QString&, const QString&, const QString&, const QString&,
                       const QString&) { ++impressos; };
    TFormAdmTef form(nullptr, adm, TContextoComprovanteTef{});
    form.show();
    for (const QString& mensagem :
         {u("Transação não efetuada!"), u("A resposta do módulo TEF não pôde ser aceita e a transação foi desfeita.")}) {
        ativar(&form);
        tecla(&form, Qt::Key_F2);
        ASSERT_FALSE(roteiro.mostradas().empty());
        EXPECT_TRUE(roteiro.mostradas().back().texto.startsWith(mensagem))
            << roteiro.mostradas().back().texto.toStdString();
        EXPECT_TRUE(form.isVisible());
    }
    EXPECT_EQ(impressos, 0);
    ativar(&form);
    tecla(&form, Qt::Key_F4);
    EXPECT_FALSE(form.isVisible());
    const QList<QByteArray> req = sim.requisicoes();
    ASSERT_EQ(req.size(), 3);
    EXPECT_TRUE(req[0].startsWith("000-000 = ADM\r\n001-000 = 5\r\n"));
    EXPECT_TRUE(req[1].startsWith("000-000 = ADM\r\n001-000 = 6\r\n"));
    EXPECT_TRUE(req[2].startsWith("000-000 = NCN\r\n001-000 = 6\r\n002-000 = \r\n010-000 = REDE\r\n"))
        << req[2].toStdString();
}

// The waiter of the program, which runs a step of the test as one of the
// program's waits starts (named by its message).
class EsperaComPasso : public TEsperaTefTela {
public:
    using TEsperaTefTela::TEsperaTefTela;
    void iniciar(const QString& mensagem) override {
        TEsperaTefTela::iniciar(mensagem);
        if (passo && mensagem == aoIniciar) std::exchange(passo, nullptr)();
    }
    QString aoIniciar;
    std::function<void()> passo;
};

// An approved card whose CNF cannot even be handed to the client (another
// request is waiting in the request folder): the approval is never confirmed,
// and the next request undoes it (NCN). It used to stay in the tender: the
// operator read only "Existe uma requisição TEF pendente", the dialog closed
// as approved and the module printed the voucher of a transaction the client
// then undoes. The card leaves the tender, the operator is told the
// transaction does not hold, the dialog stays, and no voucher prints; the
// request gone, the next F3 undoes it first and the new card goes as usual.
TEST_P(ModuloTef, CnfQueNaoPodeSerEntregueNaoFicaNoPagamentoNemImprime) {
    RaizTef raiz;
    EsperaComPasso espera(0.05, 60000);
    EsperaInstalada instalada(&espera);
    const QByteArray alheia("000-000 = ADM\r\n001-000 = 77\r\n999-999 = 0\r\n");
    espera.aoIniciar = u("Confirmando a transação TEF...");
    // Written whole, as a client writes its requests: the simulator never
    // sees it half-written.
    espera.passo = [&] {
        escrever(raiz.req(u("alheia.tmp")), alheia);
        QFile::rename(raiz.req(u("alheia.tmp")), raiz.req(u("IntPos.001")));
    };
    SimuladorTef sim(raiz, u("[tef]\nsts = 1\natraso = 20\nresposta:\n") + APROVADO +
                               u("[tef]\nsts = 0\n[tef]\nsts = 1\n[tef]\nsts = 1\natraso = 20\nresposta:\n") +
                               APROVADO + u("[tef]\nsts = 1\n"));
    ASSERT_TRUE(sim.pronto);
    ui::RoteiroAtivo roteiro;
    RegistroVendor r;
    EpsonFalsa epson(r);
    TContextoComprovanteTef ctx;
    ctx.modelo = u("EPSON");
    ctx.cancelarCartoes = [] {};
    cartaoCtx.modeloImpressora = ctx.modelo;
    bool abriu = false;
    bool ficou = false;
    bool fechouAprovado = false;
    QTimer::singleShot(0, [&] {
        QPointer<TfrmPagamentoCartao> d = frmPagamentoCartao;
        if (!d) return;
        abriu = true;
        ativar(d);
        d->cbxAdm->setFocus();
        tecla(d, Qt::Key_Down);
        tecla(d, Qt::Key_Up);
        d->edtValor->setText(u("25,90"));
        tecla(d, Qt::Key_F3);
        ficou = d && d->isVisible();
        EXPECT_TRUE(ficou) << "the dialog closed as approved";
        ASSERT_FALSE(roteiro.mostradas().empty());
        EXPECT_EQ(roteiro.mostradas().back().texto,
                  u("A transação TEF 5 (R$ 25,90, NSU 998877) foi aprovada, mas a confirmação não pôde ser entregue "
                    "ao módulo TEF: Existe uma requisição TEF pendente. Verifique o módulo TEF.\rA transação não "
                    "vale e não fica no pagamento: será desfeita no TEF antes da próxima transação."));
        ASSERT_TRUE(pagamentoComposto);
        EXPECT_TRUE(pagamentoComposto->cartao->cartoes.isEmpty());
        EXPECT_TRUE(pagamentoComposto->cartao->valor.eZero());
        if (!d || !d->isVisible()) return;
        EXPECT_TRUE(d->btnTEF->isEnabled());
        EXPECT_TRUE(d->btnCancelar->isEnabled());
        // The operator clears the module's folder; the next card goes.
        EXPECT_EQ(bytesDe(raiz.req(u("IntPos.001"))), alheia);
        QFile::remove(raiz.req(u("IntPos.001")));
        ativar(d);
        tecla(d, Qt::Key_F3);
        fechouAprovado = d.isNull() || !d->isVisible();
        if (d && d->isVisible()) d->reject();
    });
    executarModuloTef(nullptr, &conexao(), ctx);
    EXPECT_TRUE(abriu);
    EXPECT_TRUE(ficou);
    EXPECT_EQ(pagamentoComposto, nullptr);
    if (ficou) {
        EXPECT_TRUE(fechouAprovado) << roteiro.mostradas().back().texto.toStdString();
        EXPECT_EQ(r.chamadas.size(), 1) << "only the confirmed card's voucher";
    } else {
        EXPECT_EQ(r.chamadas.size(), 0) << "the voucher of a card the client undoes was printed";
    }
    const QList<QByteArray> req = sim.requisicoes();
    const QList<QByteArray> esperadas{"000-000 = CRT\r\n001-000 = 5\r\n", alheia,
                                      "000-000 = NCN\r\n001-000 = 5\r\n", "000-000 = CRT\r\n001-000 = 6\r\n",
                                      "000-000 = CNF\r\n001-000 = 6\r\n"};
    ASSERT_EQ(req.size(), esperadas.size()) << QByteArray(req.join("\n---\n")).toStdString();
    for (qsizetype i = 0; i < req.size(); ++i)
        EXPECT_TRUE(req[i].startsWith(esperadas[i])) << i << ": " << req[i].toStdString();
    EXPECT_TRUE(tef::respostasSeparadas(u("C:\\TEF_DIAL\\Resp\\")).isEmpty()) << "an approval left to undo";
}

// The program's waiter, with a hook after each pause: it plays the client
// writing a reply between two looks.
class EsperaComGancho : public TEsperaTefTela {
public:
    using TEsperaTefTela::TEsperaTefTela;
    bool esperar(int ms) override {
        const bool seguir = TEsperaTefTela::esperar(ms);
        if (aoEsperar) aoEsperar();
        return seguir;
    }
    std::function<void()> aoEsperar;
};

// Card 5 (R$ 25,90) is asked with F3 and its reply does not come in time:
// the operator reads it was not concluded. The client approves it late, its
// reply written while the next card (6) is waited for; card 6 is approved
// and confirmed. Only card 6 is in the tender, at R$ 25,90 once. Before the
// next card (7, in the module's next use) the late approval of 5 is undone
// (NCN): the customer's card is not charged for it. The operator, who had
// read «não foi concluída» and may have seen the terminal say APROVADA, was
// never told that 5 was undone; now the dialog says so, once.
TEST_P(ModuloTef, AprovacaoTardiaVistaNaEsperaDoProximoCartaoDesfeitaEDita) {
    RaizTef raiz;
    EsperaComGancho espera(0.05, 6000);
    EsperaInstalada instalada(&espera);
    const QByteArray tardia = crlf(QString(APROVADO).replace(u("{id}"), u("5")).replace(u("998877"), u("445566"))
                                       .remove(u("fim\n")).trimmed().split(QLatin1Char('\n')));
    const QByteArray de6 = crlf(QString(APROVADO).replace(u("{id}"), u("6")).remove(u("fim\n")).trimmed()
                                    .split(QLatin1Char('\n')));
    // 5 taken, never answered; 6 taken (its reply below); 6's CNF; the NCN
    // of 5; 7 approved; 7's CNF.
    SimuladorTef sim(raiz, u("[tef]\nsts = 1\n[tef]\nsts = 1\n[tef]\nsts = 1\n[tef]\nsts = 1\n"
                             "[tef]\nsts = 1\natraso = 20\nresposta:\n") +
                               APROVADO + u("[tef]\nsts = 1\n"));
    ASSERT_TRUE(sim.pronto);
    int etapa = 0;
    espera.aoEsperar = [&] {
        const bool naPasta = QFileInfo::exists(raiz.resp(u("IntPos.001")));
        if (etapa == 0 && sim.requisicoes().size() == 2 && !naPasta) {
            escrever(raiz.resp(u("IntPos.001")), tardia);
            etapa = 1;
        } else if (etapa == 1 && !naPasta) {
            escrever(raiz.resp(u("IntPos.001")), de6);
            etapa = 2;
        }
    };
    ui::RoteiroAtivo roteiro;
    RegistroVendor r;
    EpsonFalsa epson(r);
    TContextoComprovanteTef ctx;
    ctx.modelo = u("EPSON");
    ctx.cancelarCartoes = [] {};
    cartaoCtx.modeloImpressora = ctx.modelo;
    QStringList ditas;
    bool abriu = false;
    QTimer::singleShot(0, [&] {
        QPointer<TfrmPagamentoCartao> d = frmPagamentoCartao;
        if (!d) return;
        abriu = true;
        ativar(d);
        d->cbxAdm->setFocus();
        tecla(d, Qt::Key_Down);
        tecla(d, Qt::Key_Up);
        d->edtValor->setText(u("25,90"));
        tecla(d, Qt::Key_F3);
        ASSERT_TRUE(d && d->isVisible());
        ASSERT_FALSE(roteiro.mostradas().empty());
        EXPECT_EQ(roteiro.mostradas().back().texto, MENSAGEM_TEF_SEM_RESPOSTA);
        roteiro.roteiro().mostradas.clear();
        ativar(d);
        tecla(d, Qt::Key_F3);
        for (const ui::Mensagem& m : roteiro.mostradas()) ditas << m.texto;
        EXPECT_TRUE(d.isNull() || !d->isVisible()) << "card 6 not approved";
        ASSERT_TRUE(pagamentoComposto);
        const TPagamentoEmCartao& tender = *pagamentoComposto->cartao;
        ASSERT_EQ(tender.cartoes.Count(), 1);
        EXPECT_EQ(tender.cartoes[0]->identificacao, u("6"));
        EXPECT_EQ(tender.valor, R("25,90"));
        if (d && d->isVisible()) d->reject();
    });
    executarModuloTef(nullptr, &conexao(), ctx);
    ASSERT_TRUE(abriu);
    EXPECT_TRUE(ditas.isEmpty()) << ditas.join(u(" / ")).toStdString();
    EXPECT_EQ(r.chamadas.size(), 1) << "card 6's voucher";
    espera.aoEsperar = nullptr;

    roteiro.roteiro().mostradas.clear();
    moduloTef(ctx, true);
    QStringList textos;
    for (const ui::Mensagem& m : roteiro.mostradas()) textos << m.texto;
    EXPECT_EQ(textos, QStringList{u("A transação TEF 5 (R$ 25,90, NSU 445566), aprovada e não confirmada, foi desfeita "
                                    "no TEF: o cartão não foi cobrado.")})
        << textos.join(u(" / ")).toStdString();
    const QList<QByteArray> req = sim.requisicoes();
    const QList<QByteArray> esperadas{"000-000 = CRT\r\n001-000 = 5\r\n", "000-000 = CRT\r\n001-000 = 6\r\n",
                                      "000-000 = CNF\r\n001-000 = 6\r\n", "000-000 = NCN\r\n001-000 = 5\r\n",
                                      "000-000 = CRT\r\n001-000 = 7\r\n", "000-000 = CNF\r\n001-000 = 7\r\n"};
    ASSERT_EQ(req.size(), esperadas.size()) << QByteArray(req.join("\n---\n")).toStdString();
    for (qsizetype i = 0; i < req.size(); ++i)
        EXPECT_TRUE(req[i].startsWith(esperadas[i])) << i << ": " << req[i].toStdString();
    EXPECT_TRUE(req[3].contains("012-000 = 445566\r\n")) << req[3].toStdString();
    EXPECT_EQ(r.chamadas.size(), 2) << "cards 6 and 7, nothing of 5";
    EXPECT_TRUE(tef::respostasSeparadas(u("C:\\TEF_DIAL\\Resp\\")).isEmpty()) << "an approval left to undo";
}

INSTANCIAR_EM_CADA_BANCO(ModuloTef);

// --- undoing TEF cards from the payment screen ---------------------------------------------------

// The grid's double click on a TEF card undoes it through the client; the
// fiscal-printer give-up undoes the payment's cards charged at a terminal
// only.
TEST_P(CartaoNaTela, DesfazimentoDeCartoesTefPelaTela) {
    RaizTef raiz;
    TEsperaTefTela espera(0.05, 60000);
    EsperaInstalada instalada(&espera);
    // Three NCNs acknowledged (the cards are unconfirmed).
    SimuladorTef sim(raiz, u("[tef]\nsts = 1\n[tef]\nsts = 1\n[tef]\nsts = 1\n"));
    ASSERT_TRUE(sim.pronto);
    pagamentoComposto = std::make_unique<TPagamentoComposto>(&conexao());
    const auto adicionar = [&](const char* id, int codigo, const char* nome) {
        auto c = std::make_unique<TCartao>();
        c->identificacao = QLatin1String(id);
        c->codigo = codigo;
        c->nomeCartaoSistema = QLatin1String(nome);
        c->nomeRede = QLatin1String(nome);
        c->valor = R("10");
        // Charged at the TEF Dial client, or keyed after a stand-alone terminal.
        c->tpIntegra = *id ? 1 : 2;
        pagamentoComposto->cartao->valor += c->valor;
        pagamentoComposto->cartao->cartoes.Add(std::move(c));
    };
    adicionar("7", 20, "REDECARD");
    adicionar("", 23, "VISA POS");
    adicionar("8", 21, "HIPERCARD");
    adicionar("9", 20, "REDECARD");
    abrirPagamento("100");
    EXPECT_EQ(tela->lblCartao->text(), u("40,00"));

    // Double click on the first row, Yes to the question.
    roteiro.roteiro().responder = [](const ui::Mensagem& m) {
        return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : ui::Resposta::Ok;
    };
    tela->sgCartao->setCurrentCell(1, 0);
    tela->sgCartaoDblClick();
    EXPECT_EQ(pagamentoComposto->cartao->cartoes.Count(), 3);
    EXPECT_EQ(tela->sgCartao->item(1, 0)->text(), u("VISA POS"));
    EXPECT_EQ(tela->lblCartao->text(), u("30,00"));
    EXPECT_EQ(frmComprovanteCartao, nullptr) << "the preview is freed";

    // The give-up: the two TEF cards go, the stand-alone one stays.
    cancelarCartoesTEF(TContextoAdmTef{});
    ASSERT_EQ(pagamentoComposto->cartao->cartoes.Count(), 1);
    EXPECT_EQ(pagamentoComposto->cartao->cartoes[0]->nomeCartaoSistema, u("VISA POS"));
    EXPECT_EQ(tela->sgCartao->item(1, 0)->text(), u("VISA POS"));
    EXPECT_TRUE(!tela->sgCartao->item(2, 0) || tela->sgCartao->item(2, 0)->text().isEmpty());
    EXPECT_EQ(tela->lblCartao->text(), u("10,00"));
    const QList<QByteArray> req = sim.requisicoes();
    ASSERT_EQ(req.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(req[i].startsWith("000-000 = NCN\r\n001-000 = ")) << i;
    EXPECT_TRUE(req[1].contains("001-000 = 8\r\n"));
    EXPECT_TRUE(req[2].contains("001-000 = 9\r\n"));
}

// A confirmed TEF card whose cancellation the client approves but whose
// confirmation it never takes stays in the tender, the grid and the Cartão
// label alike (the client may still undo the cancellation); a second double
// click, with the client back, undoes it everywhere at once, and a payment
// confirmed before (a store that failed) must be confirmed again.
TEST_P(CartaoNaTela, CancelamentoNaoConfirmadoDeixaTudoIgualESegundoCliqueDesfaz) {
    RaizTef raiz;
    TEsperaTefTela espera(0.05, 60000);
    EsperaInstalada instalada(&espera);
    const QString cnc = u("resposta:\n000-000 = CNC\n001-000 = {id}\n009-000 = 0\n027-000 = FC{id}\n028-000 = 1\n"
                          "029-001 = \"CANCELAMENTO\"\n030-000 = CANCELADA\n999-999 = 0\nfim\n");
    SimuladorTef sim(raiz, u("[tef]\nsts = 1\n") + cnc + u("[tef]\nsts = 0\n[tef]\nsts = 1\n") + cnc +
                               u("[tef]\nsts = 1\n"));
    ASSERT_TRUE(sim.pronto);
    pagamentoComposto = std::make_unique<TPagamentoComposto>(&conexao());
    {
        auto c = std::make_unique<TCartao>();
        c->identificacao = QStringLiteral("7");
        c->codigo = 20;
        c->nomeCartaoSistema = c->nomeRede = QStringLiteral("REDECARD");
        c->numeroTransacaoNSU = QStringLiteral("998877");
        c->valor = R("40");
        c->confirmado = true;
        c->tpIntegra = 1;
        pagamentoComposto->cartao->valor += c->valor;
        pagamentoComposto->cartao->cartoes.Add(std::move(c));
    }
    abrirPagamento("40");
    pagamentoComposto->confirmado = true;
    roteiro.roteiro().responder = [](const ui::Mensagem& m) {
        return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : ui::Resposta::Ok;
    };
    const auto conferir = [&](int cartoes, const char* valor) {
        EXPECT_EQ(pagamentoComposto->cartao->cartoes.Count(), cartoes);
        EXPECT_EQ(pagamentoComposto->cartao->valor, R(valor));
        EXPECT_EQ(tela->lblCartao->text(), u(valor));
        const QTableWidgetItem* linha = tela->sgCartao->item(1, 0);
        EXPECT_EQ(linha ? linha->text() : QString(), cartoes ? u("REDECARD") : QString());
    };

    tela->sgCartao->setCurrentCell(1, 0);
    tela->sgCartaoDblClick();
    conferir(1, "40,00");
    EXPECT_EQ(ultimaMensagem(), u("O módulo TEF não tomou a confirmação do cancelamento e o desfaz: o cartão não foi "
                                  "cancelado.\rO cartão continua no pagamento."));
    EXPECT_TRUE(pagamentoComposto->confirmado) << "nothing left the payment";
    EXPECT_FALSE(QFileInfo::exists(raiz.req(QStringLiteral("IntPos.001")))) << "the CNF left for the client";

    // The client dropped the confirmation it never took, and is back.
    QFile::remove(raiz.req(QStringLiteral("IntPos.001")));
    tela->sgCartao->setCurrentCell(1, 0);
    tela->sgCartaoDblClick();
    conferir(0, "0,00");
    EXPECT_FALSE(pagamentoComposto->confirmado);
    QStringList pedidos;
    for (const QByteArray& r : sim.requisicoes()) pedidos << QString::fromLatin1(r.left(13));
    EXPECT_EQ(pedidos, (QStringList{u("000-000 = CNC"), u("000-000 = CNF"), u("000-000 = CNC"), u("000-000 = CNF")}));
}

// A card approved late (5, R$ 25,90), its reply set aside by a later wait,
// is still pending at the client when the operator cancels a confirmed card
// (7) with a double click: the cancellation first undoes 5 (NCN), then asks
// for 7's. The operator read only the cancellation's messages: the undone
// approval of 5 was never told. Now it is, with the cancellation's.
TEST_P(CartaoNaTela, CancelamentoQueDesfazAprovacaoAnteriorDiz) {
    RaizTef raiz;
    TEsperaTefTela espera(0.05, 60000);
    EsperaInstalada instalada(&espera);
    SimuladorTef sim(raiz, u("[tef]\nsts = 1\n[tef]\nsts = 1\nresposta:\n000-000 = CNC\n001-000 = {id}\n"
                             "009-000 = 0\n027-000 = FC{id}\n028-000 = 1\n029-001 = \"CANCELAMENTO\"\n"
                             "999-999 = 0\nfim\n[tef]\nsts = 1\n"));
    ASSERT_TRUE(sim.pronto);
    escrever(raiz.resp(u("NaoLida.1")),
             crlf(u("000-000 = CRT\n001-000 = 5\n003-000 = 2590\n009-000 = 0\n010-000 = REDECARD\n011-000 = 10\n"
                    "012-000 = 445566\n027-000 = FIN5\n028-000 = 1\n029-001 = \"X\"\n999-999 = 0")
                      .split(QLatin1Char('\n'))));
    pagamentoComposto = std::make_unique<TPagamentoComposto>(&conexao());
    {
        auto c = std::make_unique<TCartao>();
        c->identificacao = QStringLiteral("7");
        c->codigo = 20;
        c->nomeCartaoSistema = c->nomeRede = QStringLiteral("REDECARD");
        c->numeroTransacaoNSU = QStringLiteral("998877");
        c->valor = R("40");
        c->confirmado = true;
        c->tpIntegra = 1;
        pagamentoComposto->cartao->valor += c->valor;
        pagamentoComposto->cartao->cartoes.Add(std::move(c));
    }
    abrirPagamento("40");
    roteiro.roteiro().responder = [](const ui::Mensagem& m) {
        return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : ui::Resposta::Ok;
    };
    roteiro.roteiro().mostradas.clear();
    tela->sgCartao->setCurrentCell(1, 0);
    tela->sgCartaoDblClick();
    EXPECT_EQ(pagamentoComposto->cartao->cartoes.Count(), 0);
    QStringList pedidos;
    for (const QByteArray& r : sim.requisicoes()) pedidos << QString::fromLatin1(r).section(QStringLiteral("\r\n"), 0, 1);
    EXPECT_EQ(pedidos, (QStringList{u("000-000 = NCN\r\n001-000 = 5"), u("000-000 = CNC\r\n001-000 = 7"),
                                    u("000-000 = CNF\r\n001-000 = 7")}));
    QStringList textos;
    for (const ui::Mensagem& m : roteiro.mostradas()) textos << m.texto;
    EXPECT_TRUE(textos.contains(u("A transação TEF 5 (R$ 25,90, NSU 445566), aprovada e não confirmada, foi desfeita "
                                  "no TEF: o cartão não foi cobrado.")))
        << textos.join(u(" / ")).toStdString();
}

}  // namespace

} // namespace arquivo_FrmPagamentoCartaoTest
