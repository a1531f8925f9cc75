// The instalments on the order report the sale prints (A4, dsImprimePedido
// 'S'): a sale paid partly at sight or by card and the rest on store credit,
// by keys on the real sale and payment screens, stored by the real store.
// The report shows the instalments as they were stored (document, due date,
// value), the same ones the reprint's report shows.

#include <gtest/gtest.h>

#include "core/Configuracoes.h"
#include "payment/CaixaOperacoes.h"
#include "payment/FrmPagamento.h"
#include "payment/FrmPagamentoCrediario.h"
#include "payment/FrmPagamentoDinheiro.h"
#include "payment/TransacaoCartao.h"
#include "platform/db/Query.h"
#include "platform/report/Saida.h"
#include "printing/ComprovantesA4.h"
#include "printing/RelPedidos.h"
#include "printing/ReimpressaoPedido.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "tests/sale/CenarioTela.h"

#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_RelatorioPedidoParcelasTest {

namespace {

QString u(const char* texto) { return QString::fromUtf8(texto); }

class RelatorioPedidoParcelas : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        abrir(pasta.path(), [](TPrincipal& t) {
            t.vTurno = u("1");
            t.numeroDoCaixaECF = u("01");
            t.isNFC = true;
            t.vImprimePedido = u("S");
        });
        TPrincipal& t = *tela;
        t.instalarComprovantes();
        t.impressaoComprovantes().pastaTexto = pasta.path();
        t.impressaoComprovantes().comandoImpressao = pasta.filePath(u("sem-print.sh"));
        a4 = std::make_unique<TComprovantesA4>(t, &t.perfil);
        a4Anterior = definirComprovantesA4(a4.get());
        saida = std::make_unique<rel::SaidaEmPdf>(pasta.filePath(u("pdf")));
        saidaAnterior = rel::definirSaida(saida.get());
        // Due dates on any day; no duplicatas: the report is the one output.
        responder = [](const ui::Mensagem& m) {
            if (m.botoes != ui::Botoes::SimNao) return m.padrao;
            return m.texto.startsWith(u("Deseja imprimir a(s) duplicata(s)")) ? ui::Resposta::Nao : ui::Resposta::Sim;
        };
    }

    void TearDown() override {
        if (a4) {
            rel::definirSaida(saidaAnterior);
            definirComprovantesA4(a4Anterior);
            definirImpressaoPedidoVenda(nullptr);
            definirImpressaoCaixa(nullptr);
            fechar();
            a4.reset();
            pagamentoComposto.reset();
        }
        TesteEmModulo::TearDown();
    }

    // MARIA's unpaid instalments of the sale as stored (a card's
    // receivables have their own status): "document|dd/MM/yyyy|value".
    QStringList gravadas(const QString& numero) {
        db::Query q(modulo().conexao());
        q.setSQL(u("select dsDocumento, dtVencimento, vlValor from Parcela where dsLancamento = :n "
                   "and cdPessoa = 2 and dsStatus = 'F' and dtPagamento is null order by nrParcelas"));
        q.param(u("n"), numero);
        q.open();
        QStringList r;
        for (; !q.eof(); q.next())
            r << q.campo(0).asString().trimmed() + u("|") + q.campo(1).asDate().toString(u("dd/MM/yyyy")) + u("|") +
                     q.campo(2).asCurrency().formatar(2);
        return r;
    }

    // The instalment labels of the report: "document|due date|value" per filled slot.
    static QStringList impressas(const rel::Documento& d) {
        QStringList r;
        for (int i = 1; i <= 6; ++i) {
            const QString doc = d.textos(u("QrLblDocumento%1").arg(i)).join(QString()).trimmed();
            if (doc.isEmpty()) continue;
            r << doc + u("|") + d.textos(u("QrLblVencto%1").arg(i)).join(QString()).trimmed() + u("|") +
                     d.textos(u("QrLblValor%1").arg(i)).join(QString()).trimmed();
        }
        return r;
    }

    QString lancamento() {
        db::Query q(modulo().conexao());
        q.setSQL(u("select max(dsLancamento) from Lancto where dsStatus = 'F'"));
        q.open();
        return q.eof() ? QString() : q.campo(0).asString().trimmed();
    }

    // The store-credit dialog: the rest in `parcelas` instalments, the first
    // collection type, F2.
    static void crediario(TfrmPagamento& p, const char* parcelas) {
        Vigia v = Vigia::quandoAbrir<TfrmPagamentoCrediario>([parcelas](TfrmPagamentoCrediario& d) {
            d.edtNumParcelas->setFocus();
            d.edtNumParcelas->selectAll();
            QTest::keyClicks(d.edtNumParcelas, u(parcelas));
            d.cbxTipoCobranca->setFocus();
            QTest::keyClick(d.cbxTipoCobranca, Qt::Key_Down);
            QTest::keyClick(d.cbxTipoCobranca, Qt::Key_F2);
            EXPECT_FALSE(d.isVisible());
        });
        ativar(&p);
        if (!p.isAncestorOf(QApplication::focusWidget())) p.btnConfirmar->setFocus();
        teclaEm(&p, Qt::Key_F7);
        QApplication::processEvents();
        EXPECT_TRUE(v.rodou()) << "o diálogo de crediário não abriu";
    }

    // F5: `valor` in cash, received exactly.
    static void dinheiro(TfrmPagamento& p, const QString& valor) {
        Vigia v = Vigia::quandoAbrir<TfrmPagamentoDinheiro>([valor](TfrmPagamentoDinheiro& d) {
            for (QLineEdit* campo : {d.edtValor, d.edtRecebido}) {
                campo->setFocus();
                campo->selectAll();
                QTest::keyClicks(campo, valor);
                QTest::keyClick(campo, Qt::Key_Tab);
            }
            QTest::keyClick(d.edtRecebido, Qt::Key_F2);
            EXPECT_FALSE(d.isVisible());
        });
        ativar(&p);
        teclaEm(&p, Qt::Key_F5);
        QApplication::processEvents();
        EXPECT_TRUE(v.rodou()) << "o diálogo de dinheiro não abriu";
    }

    QTemporaryDir pasta;
    std::unique_ptr<TComprovantesA4> a4;
    IComprovantesA4* a4Anterior = nullptr;
    std::unique_ptr<rel::SaidaEmPdf> saida;
    rel::Saida* saidaAnterior = nullptr;
};

// A card of the shop's POS in two instalments for `valor`, as the card
// dialog leaves it.
void cartaoEmDuasVezes(Currency valor) {
    TPagamentoEmCartao& c = *pagamentoComposto->cartao;
    auto cartao = std::make_unique<TCartao>();
    cartao->confirmado = true;
    cartao->credito = true;
    cartao->valor = valor;
    cartao->numeroParcelas = 2;
    cartao->TipoPagamentoSistema = u("Parc. ADM");
    const Currency primeira = Currency::deBruto(valor.bruto() / 2);
    for (const Currency parte : {primeira, valor - primeira}) {
        auto p = std::make_unique<TParcela>();
        p->valor = parte;
        p->dataVencimento = QDate::currentDate().addDays(30 * (cartao->parcelas.Count() + 1));
        cartao->parcelas.Add(std::move(p));
    }
    c.cartoes.Add(std::move(cartao));
    c.valor = c.valor + valor;
}

TEST_P(RelatorioPedidoParcelas, ParcelasDoCrediarioComoGravadas) {
    struct Caso {
        const char* nome;
        const char* parcelas;
        std::function<void(TfrmPagamento&)> antes;   // what is paid before the store credit
        int aVista;   // 1 when a paid at-sight instalment is stored before them
    };
    const Caso casos[] = {
        {"só crediário", "2", {}, 0},
        {"dinheiro e crediário", "2", [](TfrmPagamento& p) { dinheiro(p, u("10,00")); }, 1},
        {"dinheiro e crediário em três", "3", [](TfrmPagamento& p) { dinheiro(p, u("10,00")); }, 1},
        {"cartão em duas vezes e crediário", "2",
         [](TfrmPagamento& p) {
             TDialogosPagamento d = definirDialogosPagamento({});
             TDialogosPagamento comCartao = d;
             comCartao.cartao = [](TfrmPagamento&, Currency) { cartaoEmDuasVezes(Currency::deBruto(100000)); };
             definirDialogosPagamento(comCartao);
             CenarioTela::teclaEm(&p, Qt::Key_F6);
             QApplication::processEvents();
             definirDialogosPagamento(d);
         },
         0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const int antes = static_cast<int>(saida->arquivos.size());
        {
            Vigia v = identificarPorCpf(u("52998224725"));
            ler(u("2"));
            ASSERT_TRUE(v.rodou());
        }
        ler(u("3"));
        ler(u("5"));
        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            if (caso.antes) caso.antes(p);
            crediario(p, caso.parcelas);
            confirmarPagamento(p);
        }));
        const QString numero = lancamento();
        ASSERT_FALSE(numero.isEmpty()) << textosMostrados().join(u(" / ")).toStdString();
        const QStringList esperadas = gravadas(numero);
        ASSERT_EQ(esperadas.size(), QString::fromLatin1(caso.parcelas).toInt())
            << esperadas.join(u(" / ")).toStdString() << "\n" << textosMostrados().join(u(" / ")).toStdString();
        // The documents the store gave: over what it wrote, the paid
        // at-sight instalment first.
        const int total = caso.aVista + esperadas.size();
        for (int i = 0; i < esperadas.size(); ++i)
            EXPECT_TRUE(esperadas[i].startsWith(numero + u("-%1/%2|").arg(caso.aVista + i + 1).arg(total)))
                << esperadas[i].toStdString();

        ASSERT_EQ(saida->arquivos.size(), antes + 1) << textosMostrados().join(u(" / ")).toStdString();
        EXPECT_EQ(impressas(saida->documentos.last()), esperadas);
        // The reprint's report shows the same ones.
        TfrmRelPedidos r(modulo().conexao());
        ASSERT_TRUE(prepararRelatorioReimpressao(r, modulo().conexao(), numero, 2, TOpcoesRelReimpressao{},
                                                 QDate::currentDate()));
        EXPECT_EQ(impressas(r.gerar()), esperadas);
    }
}

// The customer's repair (another program's, its status in any case) holding
// the number the till gives the next sale, with an unpaid instalment of its
// own: the till numbers a sale past the launches of its own status only, so
// the sale takes that number too. The sale's report lists the sale's
// instalments alone, as the reprint's does.
TEST_P(RelatorioPedidoParcelas, ParcelaDoConsertoDoMesmoNumeroForaDoPedido) {
    for (const char* status : {"I", "i "}) {
        SCOPED_TRACE(status);
        QString proximo;
        {
            db::Query q(modulo().conexao());
            q.setSQL(u("select COALESCE(nrPedidos, 0) + 1 from Sequencial"));
            q.open();
            ASSERT_FALSE(q.eof());
            proximo = u("%1").arg(q.campo(0).asInteger(), 6, 10, QLatin1Char('0'));
        }
        const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
        executar(u("insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, dtDataHora, vlValor, vlDesconto, "
                   "vlAcrescimo) values (:n, 2, :s, :d, :d, 300, 0, 0)"),
                 {{"n", proximo}, {"s", QString::fromLatin1(status)}, {"d", hoje}});
        executar(u("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, nrParcelas, vlValor, "
                   "dtVencimento, vlAcrescimo, vlDesconto) values (:n, 2, :s, :doc, 1, 300, :v, 0, 0)"),
                 {{"n", proximo},
                  {"s", QString::fromLatin1(status)},
                  {"doc", QString(proximo + u("-1/1"))},
                  {"v", hoje.addDays(1)}});
        const int antes = static_cast<int>(saida->arquivos.size());
        {
            Vigia v = identificarPorCpf(u("52998224725"));
            ler(u("2"));
            ASSERT_TRUE(v.rodou());
        }
        ler(u("3"));
        ler(u("5"));
        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            crediario(p, "2");
            confirmarPagamento(p);
        }));
        const QString numero = lancamento();
        ASSERT_EQ(numero.toStdString(), proximo.toStdString()) << "a venda não tomou o número do conserto";
        const QStringList esperadas = gravadas(numero);
        ASSERT_EQ(esperadas.size(), 2) << esperadas.join(u(" / ")).toStdString();
        ASSERT_EQ(saida->arquivos.size(), antes + 1) << textosMostrados().join(u(" / ")).toStdString();
        EXPECT_EQ(impressas(saida->documentos.last()), esperadas);
        TfrmRelPedidos r(modulo().conexao());
        ASSERT_TRUE(prepararRelatorioReimpressao(r, modulo().conexao(), numero, 2, TOpcoesRelReimpressao{},
                                                 QDate::currentDate()));
        EXPECT_EQ(impressas(r.gerar()), esperadas);
    }
}

INSTANCIAR_EM_CADA_BANCO(RelatorioPedidoParcelas);

}  // namespace

} // namespace arquivo_RelatorioPedidoParcelasTest
