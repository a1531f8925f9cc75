// F2 on the real sale screen: items rung up by key events, the payment screen
// driven by its keys, and what lands in the database. The road must store a
// paid sale exactly once: a failed store keeps everything for another F2, a
// failure after the commit is told as such and never stores again.

#include <gtest/gtest.h>

#include "core/ConexaoBanco.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "core/Funcoes.h"
#include "core/FrmVerificarPermissao.h"
#include "core/Permissoes.h"
#include "core/TeclaEnter.h"
#include "payment/FrmDesconto.h"
#include "payment/FrmPagamentoCartao.h"
#include "printing/ComprovanteVenda.h"
#include "printing/ComprovantesA4.h"
#include "devices/ImpressaoComprovantes.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "core/DOMTipoPremio.h"
#include "sale/store/GravacaoVenda.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"
#include "tests/payment/TefTeste.h"
#include "core/LogEventos.h"
#include "payment/CaixaOperacoes.h"
#include "payment/FechamentoParcialCaixa.h"
#include "printing/MeiosPagamento.h"
#include "customers/BaixaParcelas.h"
#include "customers/FrmReceberParcial.h"
#include "fiscal/CancelamentoPedido.h"
#include "payment/FrmPagamentoCrediario.h"
#include "platform/money/TextoDecimal.h"
#include "sale/dialogs/FrmQuantidade.h"
#include "tests/fixtures/EmpatesDecimais.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FechamentoVendaTest {


namespace {

QString u(const char* texto) { return QString::fromUtf8(texto); }

// One text per row, the columns joined by "|": t text, i integer, m money
// (two decimals).
QStringList linhas(db::Conexao& c, const QString& sql, const char* tipos) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    QStringList r;
    for (; !q.eof(); q.next()) {
        QStringList colunas;
        for (int i = 0; tipos[i]; ++i) {
            const db::Campo campo = q.campo(i);
            if (campo.isNull())
                colunas << QStringLiteral("null");
            else if (tipos[i] == 'i')
                colunas << QString::number(campo.asInteger());
            else if (tipos[i] == 'm')
                colunas << campo.asCurrency().formatar(2);
            else
                colunas << campo.asString().trimmed();
        }
        r << colunas.join(QLatin1Char('|'));
    }
    return r;
}

// The order receipt printing of a test: counts the calls, may fail, and
// keeps the lines the 40-column receipt composes from the stored sale.
class ImpressaoDeTeste : public IImpressaoPedidoVenda {
public:
    void imprimirPedido(TPrincipal& principal) override {
        numeros << principal.numeroDaNota;
        TComprovanteVenda comprovante(principal.impressaoComprovantes());
        TVendaComprovante venda;
        venda.itens = principal.listaDeItensNF.get();
        venda.totais = principal.totaisNF.get();
        venda.dest = principal.dest.get();
        venda.prevendas = principal.listaDePrevendas.get();
        venda.pagamento = pagamentoComposto.get();
        venda.numeroDaNota = principal.numeroDaNota;
        recibo = comprovante.montarLinhas(venda);
        if (!falha.isEmpty()) throw Excecao(falha);
    }
    QStringList numeros;
    QStringList recibo;
    QString falha;
};

// The money of a receipt line that ends in a value ("TOTAL     R$   104,61"
// or an item's values line: its last column).
Currency valorNoFimDaLinha(const QString& linha) {
    const QString ultimo = linha.trimmed().section(QLatin1Char(' '), -1);
    return Currency::deTexto(ultimo).value_or(Currency::deBruto(-1));
}

// The payment dialogs of a test for its scope: the ones installed before,
// changed by `ajustar`, and given back afterwards.
class DialogosDoTeste {
public:
    explicit DialogosDoTeste(const std::function<void(TDialogosPagamento&)>& ajustar)
        : anteriores_(definirDialogosPagamento({})) {
        TDialogosPagamento d = anteriores_;
        ajustar(d);
        definirDialogosPagamento(std::move(d));
    }
    ~DialogosDoTeste() { definirDialogosPagamento(std::move(anteriores_)); }

private:
    TDialogosPagamento anteriores_;
};

// The operator CAIXA (person 5) sells to the final consumer (person 1).
class FechamentoVenda : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        anteriorImpressao = definirImpressaoPedidoVenda(&impressao);
        abrir(pasta.path(), [](TPrincipal& t) {
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
            t.isNFC = true;
        });
    }

    // Every stored figure of `sql`'s first column with its four decimals.
    QStringList quatroCasas(const QString& sql) {
        db::Query q(modulo().conexao());
        q.setSQL(sql);
        q.open();
        QStringList r;
        for (; !q.eof(); q.next()) r << q.campo(0).asCurrency().formatar(4);
        return r;
    }
    // The next case of a table starts with no stored sale and no message.
    void recomecar() {
        executar(QStringLiteral("delete from Caixa"));
        executar(QStringLiteral("delete from IteLcto"));
        executar(QStringLiteral("delete from Lancto"));
        roteiro.roteiro().mostradas.clear();
    }

    void TearDown() override {
        fechar();
        pagamentoComposto.reset();
        definirImpressaoPedidoVenda(anteriorImpressao);
        TesteEmModulo::TearDown();
    }

    // A code read; a sale with no recipient yet goes to the final consumer.
    void ler(const QString& codigo) {
        if (!tela->dest) consumidorFinal();
        CenarioTela::ler(codigo);
    }

    // F2 on the three items: the card (F6) then 22,39 in cash, confirmed while
    // the store fails, so the sale and its payment stay on screen.
    void cartaoEDinheiroComAGravacaoFalhando() {
        modulo().conexao().executar(QStringLiteral("ALTER TABLE Caixa RENAME TO CaixaGuardado"));
        const bool pago = f2([&](TfrmPagamento& p) {
            teclaEm(&p, Qt::Key_F6);
            dinheiro(p, "22,39");
            confirmarPagamento(p);
        });
        modulo().conexao().executar(QStringLiteral("ALTER TABLE CaixaGuardado RENAME TO Caixa"));
        ASSERT_TRUE(pago);
    }

    // Products 2 (2,50), 3 (24,90) and 5 (4,99): 32,39.
    void tresItens() {
        ler(QStringLiteral("2"));
        ler(QStringLiteral("3"));
        ler(QStringLiteral("5"));
        ASSERT_TRUE(tela->totaisNF);
        ASSERT_EQ(tela->totaisNF->_vTotalProdutos, Currency::deBruto(323900));
    }

    // F3 of the payment screen with the percentage typed in its dialog.
    static void descontoEmPercentual(TfrmPagamento& p, const char* percentual) {
        bool abriu = false;
        QTimer::singleShot(0, &p, [&] {
            QPointer<TfrmDescontoPercentual> d = p.findChild<TfrmDescontoPercentual*>();
            if (!d) return;
            abriu = true;
            ativar(d);
            d->edtDesconto->setFocus();
            d->edtDesconto->selectAll();
            QTest::keyClicks(d->edtDesconto, u(percentual));
            QTest::keyClick(d->edtDesconto, Qt::Key_F2);
            if (d && d->isVisible()) d->reject();
        });
        teclaEm(&p, Qt::Key_F3);
        QApplication::processEvents();
        EXPECT_TRUE(abriu) << "o diálogo de desconto não abriu";
    }

    // Ctrl+F3 of the payment screen: the new total typed in its dialog.
    static void descontoEmValor(TfrmPagamento& p, const char* novoTotal) {
        bool abriu = false;
        QTimer::singleShot(0, &p, [&] {
            QPointer<TfrmDescontoEmValor> d = p.findChild<TfrmDescontoEmValor*>();
            if (!d) return;
            abriu = true;
            ativar(d);
            d->edtValorLiquido->setFocus();
            d->edtValorLiquido->selectAll();
            QTest::keyClicks(d->edtValorLiquido, u(novoTotal));
            QTest::keyClick(d->edtValorLiquido, Qt::Key_F2);
            if (d && d->isVisible()) d->reject();
        });
        ativar(&p);
        QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : &p;
        QTest::keyClick(alvo, Qt::Key_F3, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_TRUE(abriu) << "o diálogo de desconto em valor não abriu";
    }

    // F5 of the payment screen: the amount due, paid with `recebido`.
    static void dinheiro(TfrmPagamento& p, const char* recebido) { pagarEmDinheiro(p, u(recebido)); }

    int contar(const QString& tabela) {
        return linhas(modulo().conexao(), QStringLiteral("select count(*) from ") + tabela, "i").value(0).toInt();
    }

    void conferirTelaLivre() {
        EXPECT_TRUE(tela->listaDeItensEstaVazia());
        EXPECT_FALSE(tela->dest);
        EXPECT_FALSE(tela->totaisNF);
        EXPECT_FALSE(pagamentoComposto);
        EXPECT_EQ(frmPagamento, nullptr);
        EXPECT_FALSE(tela->gravacaoVenda);
        EXPECT_EQ(tela->edtCaixaLivreC->text(), QStringLiteral("Caixa Livre"));
        EXPECT_TRUE(tela->LblConfirmarC->isEnabled());
        EXPECT_FALSE(QFileInfo::exists(TPrincipal::caminhoEspelhoItens()));
    }

    QTemporaryDir pasta;
    ImpressaoDeTeste impressao;
    IImpressaoPedidoVenda* anteriorImpressao = nullptr;
};

} // namespace

// --- the whole road ----------------------------------------------------------------------

TEST_P(FechamentoVenda, DescontoDezPorCentoEDinheiroGravamAVendaELimpamATela) {
    tresItens();
    Currency totalPago;
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        EXPECT_EQ(p.lblTotal->text(), QStringLiteral("32,39"));
        descontoEmPercentual(p, "10");
        dinheiro(p, "100");
        ASSERT_TRUE(pagamentoComposto);
        totalPago = pagamentoComposto->valor - pagamentoComposto->valorDesconto;
        EXPECT_EQ(pagamentoComposto->dinheiro->valor, totalPago);
        EXPECT_EQ(pagamentoComposto->getTrocoEmDinheiro(), Currency::deBruto(1000000) - totalPago);
        confirmarPagamento(p);
    }));
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();

    // 10 % of 32,39 off, item by item.
    EXPECT_EQ(totalPago, Currency::deBruto(291500));
    db::Conexao& c = modulo().conexao();
    EXPECT_EQ(linhas(c,
                     QStringLiteral("select dsLancamento, cdPessoa, dsStatus, cdTipo, vlvalorProd, vlDesconto, vlValor, "
                                    "nrParcelas from Lancto"),
                     "titimmmi"),
              QStringList{QStringLiteral("000001|1|F|6|32,39|3,24|32,39|1")});
    EXPECT_EQ(linhas(c, QStringLiteral("select cdProduto, nrQtd, dsLancamento from IteLcto order by nrNumeroItem"), "iit"),
              (QStringList{QStringLiteral("2|1|000001"), QStringLiteral("3|1|000001"), QStringLiteral("5|1|000001")}));
    EXPECT_EQ(linhas(c, QStringLiteral("select sum(vlUnitario * nrQtd) from IteLcto"), "m"),
              QStringList{QStringLiteral("29,15")});
    EXPECT_EQ(linhas(c, QStringLiteral("select dsLancamento, dsExtenso, dsCaixa, vlValor, cdPessoa_1, cdTurno, cd_Caixa "
                                       "from Caixa"),
                     "tttmiii"),
              QStringList{QStringLiteral("000001|Dinheiro|Venda de Produtos|29,15|5|1|1")});
    EXPECT_EQ(linhas(c, QStringLiteral("select nrPedidos from Sequencial"), "i"), QStringList{QStringLiteral("1")});

    // The receipt was printed once for the stored number, then the screen reset.
    EXPECT_EQ(impressao.numeros, QStringList{QStringLiteral("000001")});
    conferirTelaLivre();
    EXPECT_TRUE(tela->numeroDaNota.isEmpty());
}

TEST_P(FechamentoVenda, SemImpressaoInstaladaNadaEImpressoEAVendaSeFecha) {
    definirImpressaoPedidoVenda(nullptr);
    tresItens();
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        dinheiro(p, "32,39");
        confirmarPagamento(p);
    }));
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(contar(QStringLiteral("Lancto")), 1);
    conferirTelaLivre();
    EXPECT_EQ(textoImpressaoPedidoIndisponivel(QStringLiteral("000001")),
              u("Impressão do pedido não disponível nesta versão: nada foi impresso para o lançamento 000001."));
}

// --- a failed store keeps everything; the sale is stored once --------------------------------

TEST_P(FechamentoVenda, FalhaNaGravacaoMantemTudoESegundoF2GravaUmaVez) {
    tresItens();
    ASSERT_TRUE(QFileInfo::exists(TPrincipal::caminhoEspelhoItens()));
    // The last writer of the store fails.
    modulo().conexao().executar(QStringLiteral("ALTER TABLE Caixa RENAME TO CaixaGuardado"));
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        dinheiro(p, "50");
        confirmarPagamento(p);
    }));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(u("Não foi possível salvar o lançamento de número: 000001.")))
        << roteiro.mostradas()[0].texto.toStdString();
    EXPECT_EQ(contar(QStringLiteral("Lancto")), 0);
    EXPECT_EQ(contar(QStringLiteral("IteLcto")), 0);
    EXPECT_TRUE(impressao.numeros.isEmpty());

    // The sale, its confirmed payment, the payment screen and the mirror stay.
    EXPECT_EQ(tela->listaDeItensNF->Count(), 3);
    ASSERT_TRUE(tela->dest);
    ASSERT_TRUE(pagamentoComposto);
    EXPECT_TRUE(pagamentoComposto->confirmado);
    EXPECT_EQ(pagamentoComposto->getTrocoEmDinheiro(), Currency::deBruto(176100));
    ASSERT_NE(frmPagamento, nullptr);
    EXPECT_TRUE(QFileInfo::exists(TPrincipal::caminhoEspelhoItens()));
    EXPECT_TRUE(tela->LblConfirmarC->isEnabled());
    EXPECT_TRUE(tela->numeroDaNota.isEmpty());

    // Mended: F2 shows the same screen with the payment as it was, and stores once.
    modulo().conexao().executar(QStringLiteral("ALTER TABLE CaixaGuardado RENAME TO Caixa"));
    roteiro.roteiro().mostradas.clear();
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        EXPECT_EQ(p.lblDinheiro->text(), QStringLiteral("32,39"));
        confirmarPagamento(p);
    }));
    ASSERT_EQ(telasDePagamento.size(), 2);
    EXPECT_EQ(telasDePagamento[0], telasDePagamento[1]);
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    db::Conexao& c = modulo().conexao();
    EXPECT_EQ(linhas(c, QStringLiteral("select dsLancamento, vlValor from Lancto"), "tm"),
              QStringList{QStringLiteral("000001|32,39")});
    EXPECT_EQ(contar(QStringLiteral("IteLcto")), 3);
    EXPECT_EQ(linhas(c, QStringLiteral("select dsExtenso, vlValor from Caixa"), "tm"),
              QStringList{QStringLiteral("Dinheiro|32,39")});
    EXPECT_EQ(linhas(c, QStringLiteral("select nrPedidos from Sequencial"), "i"), QStringList{QStringLiteral("1")});
    EXPECT_EQ(impressao.numeros, QStringList{QStringLiteral("000001")});
    conferirTelaLivre();
}

// Order P7101 brought into the sale, then cancelled on another till while
// the payment screen is open: the confirmation stores nothing, says why,
// and the sale stays on the screen as it was (its lines, the order, no
// number), for the operator to take the order out.
TEST_P(FechamentoVenda, PedidoCanceladoEmOutroCaixaDuranteOPagamentoNaoEGravado) {
    executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, "
                            "vlDesconto, cdComissao, dsModelo) values ('P7101', 'F', 1, :d, 20, 0, 0, 4, '55')"),
             {{"d", QDateTime(QDate::currentDate(), QTime(9, 0))}});
    for (int item : {1, 2})
        executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                "vlUnitario, vlUnitario_Bruto, dsCFOP) values ('P7101', 1, 'F', %1, %2, 1, 10, 10, "
                                "'5102')")
                     .arg(item)
                     .arg(item == 1 ? 3 : 5));
    consumidorFinal();
    ASSERT_TRUE(tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("P7101"), 1, QString(), 0))
        << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    std::unique_ptr<db::Conexao> outro = banco().novaConexao(QStringLiteral("OutroCaixa"));
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        dinheiro(p, "20");
        outro->executar(QStringLiteral("update Lancto set dsCancelado = 'S' where dsLancamento = 'P7101' and "
                                       "cdPessoa = 1"));
        confirmarPagamento(p);
    }));
    ASSERT_EQ(roteiro.mostradas().size(), 1u) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    const QString texto = roteiro.mostradas()[0].texto;
    EXPECT_TRUE(texto.startsWith(u("Não foi possível salvar o lançamento de número: ")) &&
                texto.endsWith(u("Motivo: O pedido P7101 foi cancelado e não pode ser vendido: retire-o da venda.")))
        << texto.toStdString();
    EXPECT_EQ(contar(QStringLiteral("Lancto")), 1);
    EXPECT_EQ(contar(QStringLiteral("IteLcto")), 2);
    EXPECT_EQ(contar(QStringLiteral("PedidoVendido")), 0);
    EXPECT_EQ(contar(QStringLiteral("Caixa")), 0);
    EXPECT_TRUE(impressao.numeros.isEmpty());
    ASSERT_TRUE(tela->listaDeItensNF && tela->listaDePedidos);
    EXPECT_EQ(tela->listaDeItensNF->Count(), 2);
    EXPECT_EQ(tela->listaDePedidos->Count(), 1);
    EXPECT_TRUE(tela->numeroDaNota.isEmpty());
    EXPECT_TRUE(tela->LblConfirmarC->isEnabled());
}

// Another till holds the counter (it stopped in the middle of its store):
// this till's store gives up after the installation's wait, tells that the
// database is busy, writes nothing and keeps the sale; once the other till
// lets go, F2 stores the sale once.
TEST_P(FechamentoVenda, BancoOcupadoPorOutroCaixaNaoTravaOF2) {
    db::Conexao& c = modulo().conexao();
    const bool postgres = GetParam() == db::Motor::PostgreSQL;
    {
        QFile ini(pasta.filePath(QStringLiteral("Instalacao.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Banco]\r\nEsperaPorBloqueio=1\r\n");
    }
    // As the start-up connects: the wait from the installation's settings;
    // SQLite waits its busy time-out, set as low.
    c.definirEsperaPorBloqueio(lerEsperaPorBloqueio(pasta.filePath(QStringLiteral("Instalacao.ini"))) * 1000);
    if (!postgres) c.definirTempoLimite(1);
    c.fechar();
    c.abrir();
    tresItens();

    std::unique_ptr<db::Conexao> outro = banco().novaConexao(QStringLiteral("OutroCaixa"));
    outro->iniciarTransacao();
    if (postgres) {
        db::Query trava(*outro);
        trava.setSQL(QStringLiteral("select nrPedidos from Sequencial for update"));
        trava.open();
    } else {
        outro->executar(QStringLiteral("update Sequencial set nrNotaD1 = nrNotaD1"));
    }

    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        dinheiro(p, "50");
        confirmarPagamento(p);
    }));
    ASSERT_EQ(roteiro.mostradas().size(), 1u) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(roteiro.mostradas()[0].texto,
              u("Não foi possível salvar o lançamento de número: 000001. Motivo: O banco de dados está ocupado "
                "por outro caixa. Tente novamente."));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, u("Erro ao salvar este pedido."));
    EXPECT_FALSE(c.emTransacao());
    outro->desfazerTransacao();
    EXPECT_EQ(contar(QStringLiteral("Lancto")), 0);
    EXPECT_EQ(contar(QStringLiteral("IteLcto")), 0);
    EXPECT_EQ(contar(QStringLiteral("Caixa")), 0);
    EXPECT_EQ(linhas(c, QStringLiteral("select nrPedidos from Sequencial"), "i"), QStringList{QStringLiteral("0")});
    EXPECT_EQ(tela->listaDeItensNF->Count(), 3);
    ASSERT_TRUE(pagamentoComposto);
    EXPECT_TRUE(pagamentoComposto->confirmado);
    EXPECT_TRUE(QFileInfo::exists(TPrincipal::caminhoEspelhoItens()));

    roteiro.roteiro().mostradas.clear();
    ASSERT_TRUE(f2([&](TfrmPagamento& p) { confirmarPagamento(p); }));
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(linhas(c, QStringLiteral("select dsLancamento, vlValor from Lancto"), "tm"),
              QStringList{QStringLiteral("000001|32,39")});
    EXPECT_EQ(contar(QStringLiteral("IteLcto")), 3);
    EXPECT_EQ(impressao.numeros, QStringList{QStringLiteral("000001")});
    conferirTelaLivre();
}

// --- failures after the commit -----------------------------------------------------------------

TEST_P(FechamentoVenda, FalhaNaImpressaoEContadaComoTalEATelaSeLimpa) {
    impressao.falha = QStringLiteral("Impressora desligada.");
    tresItens();
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        dinheiro(p, "32,39");
        confirmarPagamento(p);
    }));
    EXPECT_EQ(textosMostrados(),
              QStringList{u("O lançamento 000001 foi gravado, mas a impressão do pedido falhou. Motivo: "
                            "Impressora desligada.")});
    EXPECT_EQ(contar(QStringLiteral("Lancto")), 1);
    conferirTelaLivre();
}

TEST_P(FechamentoVenda, VendaGravadaQueFicouNaTelaNaoEGravadaDeNovo) {
    // The box that tells of the printing failure fails too: the road stops
    // after the commit and the stored sale stays on screen.
    impressao.falha = QStringLiteral("Impressora desligada.");
    responder = [](const ui::Mensagem& m) -> ui::Resposta {
        if (m.texto.contains(QStringLiteral("foi gravado, mas"))) throw Excecao(QStringLiteral("Tela travada."));
        return m.padrao;
    };
    tresItens();
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        dinheiro(p, "32,39");
        confirmarPagamento(p);
    }));
    EXPECT_EQ(contar(QStringLiteral("Lancto")), 1);
    ASSERT_FALSE(tela->listaDeItensEstaVazia());
    ASSERT_TRUE(tela->vendaJaGravada());
    EXPECT_EQ(tela->numeroDaNota, QStringLiteral("000001"));
    EXPECT_EQ(tela->statusLancto, QStringLiteral("F"));
    EXPECT_TRUE(tela->LblConfirmarC->isEnabled());

    // F2 again: no payment screen, no second store; the screen is reset.
    responder = {};
    roteiro.roteiro().mostradas.clear();
    EXPECT_FALSE(f2());
    EXPECT_EQ(textosMostrados(),
              QStringList{u("O lançamento 000001 já foi gravado. A tela será limpa para a próxima venda.")});
    EXPECT_EQ(contar(QStringLiteral("Lancto")), 1);
    EXPECT_EQ(contar(QStringLiteral("IteLcto")), 3);
    EXPECT_EQ(contar(QStringLiteral("Caixa")), 1);
    EXPECT_EQ(linhas(modulo().conexao(), QStringLiteral("select nrPedidos from Sequencial"), "i"),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(impressao.numeros, QStringList{QStringLiteral("000001")});
    conferirTelaLivre();
}

// --- nothing to close --------------------------------------------------------------------------

TEST_P(FechamentoVenda, SemItensOuSemDestinatarioNadaAcontece) {
    // No items.
    consumidorFinal();
    EXPECT_FALSE(f2());
    EXPECT_TRUE(tela->LblConfirmarC->isEnabled());
    // Items but no recipient.
    tresItens();
    tela->dest.reset();
    EXPECT_FALSE(f2());
    EXPECT_TRUE(tela->LblConfirmarC->isEnabled());
    EXPECT_EQ(tela->listaDeItensNF->Count(), 3);
    EXPECT_FALSE(pagamentoComposto);
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_EQ(contar(QStringLiteral("Lancto")), 0);
}

TEST_P(FechamentoVenda, TotaisNaoPositivosSaoRecusados) {
    tresItens();
    // Every line at price zero.
    tela->totaisNF->_vTotalProdutos = Currency();
    tela->totaisNF->_vTotalNF = Currency();
    ASSERT_TRUE(f2([&](TfrmPagamento& p) { confirmarPagamento(p); }));
    EXPECT_EQ(textosMostrados(), QStringList{u("Existe algum problema nesse lançamento, por vafor cancele e refaça.")});
    EXPECT_EQ(roteiro.mostradas()[0].titulo, u("Atenção"));
    EXPECT_EQ(contar(QStringLiteral("Lancto")), 0);
    EXPECT_EQ(tela->listaDeItensNF->Count(), 3);
    EXPECT_FALSE(tela->vendaJaGravada());
}

// --- the loyalty prize -----------------------------------------------------------------------

TEST_P(FechamentoVenda, PremioPercentualContaUmaVezPorMaisF2QueHaja) {
    tresItens();
    auto premio = std::make_unique<TPremio>();
    auto tipo = std::make_unique<TTipoPremio>();
    tipo->setDsTipo(QStringLiteral("%"));
    premio->setTipo(std::move(tipo));
    premio->setVlValor(Currency::deBruto(100000));
    tela->premioFidelidade = std::move(premio);

    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        Currency total;
        EXPECT_TRUE(f2([&](TfrmPagamento&) { total = tela->totaisNF->_vTotalNF; }));
        EXPECT_DOUBLE_EQ(tela->totaisNF->_pDesconto, 10);
        EXPECT_EQ(total, Currency::deBruto(291500));
        for (const TItemNF* item : *tela->listaDeItensNF) EXPECT_TRUE(item->_temDesconto);
    }
    EXPECT_TRUE(roteiro.mostradas().empty());
}

TEST_P(FechamentoVenda, PremioEmReaisMaiorQueOTotalFicaParaOutraVez) {
    tresItens();
    auto premio = std::make_unique<TPremio>();
    auto tipo = std::make_unique<TTipoPremio>();
    tipo->setDsTipo(QStringLiteral("R$"));
    premio->setTipo(std::move(tipo));
    premio->setVlValor(Currency::deBruto(400000));
    tela->premioFidelidade = std::move(premio);

    Currency aPagar;
    EXPECT_TRUE(f2([&](TfrmPagamento&) { aPagar = pagamentoComposto->valor - pagamentoComposto->valorDesconto; }));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, u("A premiação ficará para outra oportunidade."));
    EXPECT_EQ(roteiro.mostradas()[0].titulo, u("Desconto do premio maior que o total da venda."));
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Informacao);
    EXPECT_FALSE(tela->premioFidelidade);
    EXPECT_EQ(aPagar, Currency::deBruto(323900));
    EXPECT_DOUBLE_EQ(tela->totaisNF->_pDesconto, 0);
}

TEST_P(FechamentoVenda, PremioEmReaisViraPercentualEOSegundoF2OCorrige) {
    tresItens();
    auto premio = std::make_unique<TPremio>();
    auto tipo = std::make_unique<TTipoPremio>();
    tipo->setDsTipo(QStringLiteral("R$"));
    premio->setTipo(std::move(tipo));
    premio->setVlValor(Currency::deBruto(32390));   // 3,239: a tenth of the sale
    tela->premioFidelidade = std::move(premio);

    EXPECT_TRUE(f2());
    EXPECT_NEAR(tela->totaisNF->_pDesconto, 10, 1e-9);
    // The second F2 takes off the share the first one already took.
    EXPECT_TRUE(f2());
    EXPECT_NEAR(tela->totaisNF->_pDesconto, 10, 0.05);
    EXPECT_TRUE(tela->premioFidelidade);
}

// A prize in R$ is an amount: the document's discount is the prize to the
// cent (a prize of more places rounded once, halves away from zero), and the
// total due, stored and printed is the sale less it, whatever percentage of
// the lines it makes.
TEST_P(FechamentoVenda, PremioEmReaisEODescontoDoDocumentoAoCentavo) {
    const struct {
        std::int64_t premio;   // ten-thousandths
        std::int64_t desconto;
    } casos[] = {
        {10000, 10000},  {30000, 30000},  {100000, 100000}, {33300, 33300},
        {161950, 162000}, {161949, 161900}, {50, 100},      {250050, 250100},
        {322950, 323000}, {7, 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(Currency::deBruto(caso.premio).formatar(4).toStdString());
        tresItens();
        auto premio = std::make_unique<TPremio>();
        auto tipo = std::make_unique<TTipoPremio>();
        tipo->setDsTipo(QStringLiteral("R$"));
        premio->setTipo(std::move(tipo));
        premio->setVlValor(Currency::deBruto(caso.premio));
        premio->setIdPremio(1);
        tela->premioFidelidade = std::move(premio);
        // PAULA FIEL's points pay for it.
        auto cliente = std::make_unique<TCliente>();
        cliente->setCodigo(8);
        tela->clienteSelecionado = std::move(cliente);
        impressao.recibo.clear();
        Currency aPagar, desconto, linhas;
        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            aPagar = pagamentoComposto->valor - pagamentoComposto->valorDesconto;
            desconto = tela->totaisNF->_vDesconto;
            for (const TItemNF* item : *tela->listaDeItensNF) linhas += item->_vDesconto;
            dinheiro(p, "500");
            confirmarPagamento(p);
        }));
        const Currency esperado = Currency::deBruto(caso.desconto);
        EXPECT_EQ(desconto, esperado);
        EXPECT_EQ(linhas, esperado);
        EXPECT_EQ(aPagar, Currency::deBruto(323900) - esperado);
        EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        ASSERT_FALSE(impressao.numeros.isEmpty());
        EXPECT_EQ(arquivo_FechamentoVendaTest::linhas(modulo().conexao(),
                           QStringLiteral("select vlValor, vlDesconto from Lancto where dsLancamento = '%1'")
                               .arg(impressao.numeros.last()),
                           "mm"),
                  QStringList{QStringLiteral("32,39|") + esperado.formatar(2)});
        const QStringList& r = impressao.recibo;
        const auto total = std::find_if(r.begin(), r.end(), [](const QString& l) { return l.startsWith(u"TOTAL"); });
        ASSERT_NE(total, r.end()) << r.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(valorNoFimDaLinha(*total), Currency::deBruto(323900) - esperado) << r.join(QLatin1Char('\n')).toStdString();
        roteiro.roteiro().mostradas.clear();
    }
}

// The prize in R$ taken by an F2 whose payment was left, then an item more
// and F2 again: the prize is still its amount over the bigger sale (the
// share the first F2 took is not counted twice nor scaled with the sale).
TEST_P(FechamentoVenda, PremioEmReaisNoF2DepoisDeUmItemNovoContinuaOValorDoPremio) {
    tresItens();
    auto premio = std::make_unique<TPremio>();
    auto tipo = std::make_unique<TTipoPremio>();
    tipo->setDsTipo(QStringLiteral("R$"));
    premio->setTipo(std::move(tipo));
    premio->setVlValor(Currency::deBruto(100000));
    premio->setIdPremio(1);
    tela->premioFidelidade = std::move(premio);
    auto cliente = std::make_unique<TCliente>();
    cliente->setCodigo(8);
    tela->clienteSelecionado = std::move(cliente);

    ASSERT_TRUE(f2());
    EXPECT_EQ(tela->totaisNF->_vDesconto, Currency::deBruto(100000));
    ler(QStringLiteral("2"));
    ASSERT_EQ(tela->totaisNF->_vTotalProdutos, Currency::deBruto(348900));
    Currency aPagar, desconto;
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        aPagar = pagamentoComposto->valor - pagamentoComposto->valorDesconto;
        desconto = tela->totaisNF->_vDesconto;
        dinheiro(p, "500");
        confirmarPagamento(p);
    }));
    EXPECT_EQ(desconto, Currency::deBruto(100000));
    EXPECT_EQ(aPagar, Currency::deBruto(248900));
    ASSERT_FALSE(impressao.numeros.isEmpty());
    EXPECT_EQ(linhas(modulo().conexao(),
                     QStringLiteral("select vlValor, vlDesconto from Lancto where dsLancamento = '%1'")
                         .arg(impressao.numeros.last()),
                     "mm"),
              QStringList{QStringLiteral("34,89|10,00")});
}

// --- every discount exact on the lines ------------------------------------------------------------

// Each road a document discount takes to the store, on the sales it meets:
// the lines of the receipt add up to its TOTAL, the TOTAL is the launch's
// value less its discount, each stored line's ICMS base is the line's value
// the receipt printed (all these products are taxed), and the document's
// percentage is stored as it was given.
TEST_P(FechamentoVenda, CadaDescontoExatoNasLinhasDoReciboENasGravadas) {
    struct Caso {
        const char* nome;
        std::function<void()> preparar;      // the lines on the screen
        std::function<void()> antesDoF2;     // a discount the closing road applies
        const char* percentualF3;            // typed in the payment screen's F3, or null
        const char* percentualGravado;       // IteLcto.nrValorDesconto, or null
        const char* novoTotal = nullptr;     // typed in the payment screen's Ctrl+F3, or null
        // The pre-sale's lines carry the discount flag given to them at the
        // pre-sale (shown as given there): the document discount reaches them.
        bool descontoNaLinha = false;
    };
    bool descontoNaLinha = false;
    const auto vendaDaDemo = [this] {
        ler(QStringLiteral("7899999000039"));   // rice 24,90
        ler(QStringLiteral("2000013015006"));   // scale label: 1,500 kg of cheese, 74,85
        tela->edtQtdC->setText(QStringLiteral("3"));
        ler(QStringLiteral("7899999000091"));   // 3 biscuits on promotion, 2,49
        ler(QStringLiteral("7899999000022"));   // water 2,50
        ASSERT_EQ(tela->totaisNF->_vTotalProdutos, Currency::deBruto(1097200));
    };
    const auto prevenda = [this, &descontoNaLinha] {
        // Two lines of 10,00 of pre-sale 7001, loaded with F5.
        // The menu's «Exibir o desconto atribuido na pré-venda.», before the pre-sale is loaded.
        if (descontoNaLinha) tela->MiOcultarDescontoPrevenda->trigger();
        executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dsFlag, dtEmissao, nrDesconto, "
                                "vlValor, vlTaxaEntrega, dsFormatacao, tipoPedido, dsImpresso, dsEmUso, Conferido, "
                                "nrObjeto) values (7001, 4, 1, '', :d, 0, 20, 0, '0', 'P', 'N', 'N', 1, 0)"),
                 {{"d", QDateTime(QDate::currentDate(), QTime(9, 0))}});
        for (int item : {1, 2})
            executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                    "vlDesconto, valorDesconto, descontoItem, dsSituacao) values (7001, %1, %2, 1, 10, "
                                    "10, 0, %3, 'A')")
                         .arg(item)
                         .arg(item == 1 ? 3 : 5)
                         .arg(descontoNaLinha ? 1 : 0));
        consumidorFinal();
        tecla(Qt::Key_F5);
        QTest::keyClicks(tela->edtPrevendaC, QStringLiteral("7001"));
        QTest::keyClick(tela->edtPrevendaC, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_TRUE(tela->listaDePrevendas && tela->listaDePrevendas->Count() == 1)
            << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        ASSERT_EQ(tela->totaisNF->_vTotalProdutos, Currency::deBruto(200000));
    };
    const auto descontoCadastro = [this](const char* percentual) {
        return [this, percentual] {
            executar(QStringLiteral("update Pessoa set dsEmail = '%1' where cdPessoa = 2").arg(QLatin1String(percentual)));
            tela->vEmpresa = QStringLiteral("VESKOLDRIN");
            tela->perfil = calcularPerfilInstalacao(tela->vEmpresa, tela->CNPJ_Emitente, ConfiguracaoPerfil{});
            tela->dest->_CODIGO = QStringLiteral("2");
        };
    };
    const auto pedido = [this] {
        // Order P7001 of the final consumer: two lines of 10,00, loaded into the sale.
        executar(QStringLiteral("insert into Lancto (dsLancamento, dsStatus, cdPessoa, dtEmissao, vlValor, vlAcrescimo, "
                                "vlDesconto, cdComissao, dsModelo) values ('P7001', 'F', 1, :d, 20, 0, 0, 4, '55')"),
                 {{"d", QDateTime(QDate::currentDate(), QTime(9, 0))}});
        for (int item : {1, 2})
            executar(QStringLiteral("insert into IteLcto (dsLancamento, cdPessoa, dsStatus, cdIteLcto, cdProduto, nrQtd, "
                                    "vlUnitario, vlUnitario_Bruto, dsCFOP) values ('P7001', 1, 'F', %1, %2, 1, 10, 10, "
                                    "'5102')")
                         .arg(item)
                         .arg(item == 1 ? 3 : 5));
        consumidorFinal();
        ASSERT_TRUE(tela->carregarPedidoCupomFiscalSelecionado(QStringLiteral("P7001"), 1, QString(), 0))
            << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        ASSERT_EQ(tela->totaisNF->_vTotalProdutos, Currency::deBruto(200000));
    };
    const auto comanda = [this, &descontoNaLinha] {
        // Comanda 13 on table 3: two lines of 10,00 (pre-sale 7002), loaded
        // with F6 as it is.
        const QDateTime hora(QDate::currentDate(), QTime(9, 0));
        executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dsFlag, dtEmissao, nrDesconto, "
                                "vlValor, vlServico, vlTaxaEntrega, dsImpresso, dsEmUso, cdMesa) values (7002, 7, 1, "
                                "'C', :d, 0, 20, 0, 0, 'N', 'N', 3)"),
                 {{"d", hora}});
        for (int item : {1, 2})
            executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                    "vlDesconto, valorDesconto, descontoItem, dsSituacao) values (7002, %1, %2, 1, "
                                    "10, 10, 0, %3, '')")
                         .arg(item)
                         .arg(item == 1 ? 3 : 5)
                         .arg(descontoNaLinha ? 1 : 0));
        // The menu's «Exibir o desconto atribuido na pré-venda.», before the pre-sale is loaded.
        if (descontoNaLinha) tela->MiOcultarDescontoPrevenda->trigger();
        executar(QStringLiteral("insert into MemoOrcamento (nrOrcamento, dsMemo) values (7002, '')"));
        executar(QStringLiteral("insert into Comanda (nrComanda, nrOrcamento, finalizada) values (13, 7002, 0)"));
        executar(QStringLiteral("insert into AndamentoPedido (nrOrcamento, dsStatus, dtDataPedido, "
                                "dsEntregaResidencia) values (7002, 'E', :d, 'N')"),
                 {{"d", hora}});
        executar(QStringLiteral("update Mesa set emUso = 1 where cdMesa = 3"));
        consumidorFinal();
        responder = [](const ui::Mensagem& m) { return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao; };
        ASSERT_TRUE(f6([&](TFrmVendaComanda& d) {
            digitarComanda(d, "13", "3");
            QTest::keyClick(d.EdtComanda, Qt::Key_F2);
        }));
        responder = {};
        ASSERT_TRUE(tela->listaDePrevendas && tela->listaDePrevendas->Count() == 1)
            << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        ASSERT_TRUE(tela->listaDePrevendas->Items(0)->_isComanda);
        ASSERT_EQ(tela->totaisNF->_vTotalProdutos, Currency::deBruto(200000));
        roteiro.roteiro().mostradas.clear();
    };
    // The payment screen's F3 and Ctrl+F3 on a loaded pre-sale, comanda or
    // order: an installation that allows a discount whatever the origin.
    const auto qualquerOrigem = [this] { tela->perfil.descontoQualquerOrigem = true; };
    const auto descontoAVista = [this] {
        executar(QStringLiteral("update Cliente set vlDescVista = 5.55 where cdPessoa = 1"));
        tela->vDescontoCliente = true;
    };
    const auto premio = [this] {
        auto p = std::make_unique<TPremio>();
        auto tipo = std::make_unique<TTipoPremio>();
        tipo->setDsTipo(QStringLiteral("%"));
        p->setTipo(std::move(tipo));
        p->setVlValor(Currency::deBruto(55500));   // 5,55 %
        p->setIdPremio(1);
        tela->premioFidelidade = std::move(p);
        // PAULA FIEL's points pay for it.
        auto cliente = std::make_unique<TCliente>();
        cliente->setCodigo(8);
        tela->clienteSelecionado = std::move(cliente);
    };
    // Two lines of 10,00 with 4,95 % or 5,55 % off: each line 9,505 or 9,445,
    // a half cent, so the lines printed one by one would not add up to the
    // total rounded once (19,02 / 19,01, 18,90 / 18,89).
    const Caso casos[] = {
        {"venda da demonstração, F3 5 %", vendaDaDemo, {}, "5", "5,00"},
        {"pré-venda, F3 4,95 %", prevenda, qualquerOrigem, "4,95", "4,95", nullptr, true},
        {"pré-venda, novo total 19,01", prevenda, qualquerOrigem, nullptr, nullptr, "19,01", true},
        {"pré-venda, desconto à vista do cliente 5,55 %", prevenda, descontoAVista, nullptr, nullptr},
        {"pré-venda, prêmio de 5,55 %", prevenda, premio, nullptr, nullptr},
        {"pedido, F3 4,95 %", pedido, qualquerOrigem, "4,95", "4,95"},
        {"pedido, novo total 19,01", pedido, qualquerOrigem, nullptr, nullptr, "19,01"},
        {"pedido, desconto à vista do cliente 5,55 %", pedido, descontoAVista, nullptr, nullptr},
        {"pedido, prêmio de 5,55 %", pedido, premio, nullptr, nullptr},
        {"comanda, F3 4,95 %", comanda, qualquerOrigem, "4,95", "4,95", nullptr, true},
        {"comanda, novo total 19,01", comanda, qualquerOrigem, nullptr, nullptr, "19,01", true},
        {"comanda, desconto à vista do cliente 5,55 %", comanda, descontoAVista, nullptr, "5,55"},
        {"comanda, prêmio de 5,55 %", comanda, premio, nullptr, nullptr},
        {"venda da demonstração, desconto do cadastro 5,55 %", vendaDaDemo, descontoCadastro("5,55"), nullptr, "5,55"},
        {"pré-venda de 2 x 10,00, desconto do cadastro 5,55 %", prevenda, descontoCadastro("5,55"), nullptr, "5,55"},
    };
    db::Conexao& c = modulo().conexao();
    const QString empresa = tela->vEmpresa;
    const PerfilInstalacao perfil = tela->perfil;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("delete from IteLcto"));
        executar(QStringLiteral("delete from Lancto"));
        // The sales deleted above with the orders they sold.
        executar(QStringLiteral("delete from PedidoVendido"));
        for (const char* tabela : {"IteOrcamento", "MemoOrcamento", "Comanda", "AndamentoPedido", "Orcamento"})
            executar(QStringLiteral("delete from %1 where nrOrcamento in (7001, 7002)").arg(QLatin1String(tabela)));
        // A sale of a pre-sale or comanda takes its number.
        for (const char* tabela : {"Parcela", "Caixa"})
            executar(QStringLiteral("delete from %1 where dsLancamento in ('007001', '007002')").arg(QLatin1String(tabela)));
        executar(QStringLiteral("update Cliente set vlDescVista = 0 where cdPessoa = 1"));
        descontoNaLinha = caso.descontoNaLinha;
        tela->vDescontoCliente = false;
        tela->premioFidelidade.reset();
        tela->clienteSelecionado.reset();
        tela->vEmpresa = empresa;
        tela->perfil = perfil;
        impressao.recibo.clear();
        roteiro.roteiro().mostradas.clear();
        caso.preparar();
        if (HasFatalFailure()) return;
        if (caso.antesDoF2) caso.antesDoF2();
        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            if (caso.percentualF3) descontoEmPercentual(p, caso.percentualF3);
            if (caso.novoTotal) descontoEmValor(p, caso.novoTotal);
            dinheiro(p, "500");
            confirmarPagamento(p);
        }));
        EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        const QStringList& r = impressao.recibo;
        const qsizetype inicio = r.indexOf(QStringLiteral("Qtd     Preco    Preco Desc      Total"));
        const qsizetype fim = r.indexOf(QString(40, QLatin1Char('-')));
        ASSERT_GT(inicio, 0) << r.join(QLatin1Char('\n')).toStdString();
        ASSERT_GT(fim, inicio);
        QStringList valoresImpressos;
        Currency soma;
        for (qsizetype k = inicio + 3; k < fim; k += 2) {
            valoresImpressos << valorNoFimDaLinha(r.at(k)).formatar(2);
            soma += valorNoFimDaLinha(r.at(k));
        }
        const Currency total = valorNoFimDaLinha(r.at(fim + 4));
        ASSERT_TRUE(r.at(fim + 4).startsWith(QStringLiteral("TOTAL"))) << r.at(fim + 4).toStdString();
        EXPECT_EQ(soma, total) << r.join(QLatin1Char('\n')).toStdString();
        // The sale's rows (a loaded order keeps its own).
        EXPECT_EQ(linhas(c, QStringLiteral("select vlValor - vlDesconto from Lancto where dsLancamento <> 'P7001'"), "m"),
                  QStringList{total.formatar(2)});
        EXPECT_EQ(linhas(c, QStringLiteral("select nrBaseCalculoIcms from IteLcto where dsLancamento <> 'P7001' "
                                           "order by nrNumeroItem"),
                         "m"),
                  valoresImpressos);
        if (caso.percentualGravado) {
            EXPECT_EQ(linhas(c, QStringLiteral("select distinct nrValorDesconto from IteLcto where dsLancamento <> "
                                               "'P7001'"),
                             "m"),
                      QStringList{QString::fromLatin1(caso.percentualGravado)});
        }
        // The A4 order report of the stored sale: its net lines are the
        // receipt's, they add up to its total, and subtotal less discount is
        // that total.
        ASSERT_FALSE(impressao.numeros.isEmpty());
        TComprovantesA4 a4(*tela, &tela->perfil);
        TDadosRelatorioPedido dadosA4;
        dadosA4.numeroDaNota = impressao.numeros.last();
        dadosA4.codigoCliente = linhas(c, QStringLiteral("select cdPessoa from Lancto where dsLancamento <> 'P7001'"), "i")
                                    .value(0);
        rel::Documento a4Doc;
        ASSERT_TRUE(a4.montarRelatorioPedido(dadosA4, a4Doc)) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        // (in the configured order of printed orders: by code)
        QStringList linhasA4 = a4Doc.textos(QStringLiteral("QreTotal"));
        QStringList linhasRecibo = valoresImpressos;
        linhasA4.sort();
        linhasRecibo.sort();
        EXPECT_EQ(linhasA4, linhasRecibo);
        Currency somaA4;
        for (const QString& t : a4Doc.textos(QStringLiteral("QreTotal")))
            somaA4 += Currency::deTexto(t).value_or(Currency::deBruto(-1));
        EXPECT_EQ(somaA4, total);
        EXPECT_EQ(a4Doc.textos(QStringLiteral("QrlTotalG")), QStringList{total.formatar(2)});
        const Currency subtotalA4 =
            Currency::deTexto(a4Doc.textos(QStringLiteral("QreSubTotal")).value(0).remove(QLatin1Char('.')))
                .value_or(Currency::deBruto(-1));
        const Currency descontoA4 =
            Currency::deTexto(a4Doc.textos(QStringLiteral("QrlAcreDesc")).value(0)).value_or(Currency::deBruto(-1));
        EXPECT_EQ(subtotalA4 - descontoA4, total);
        EXPECT_EQ(linhas(c, QStringLiteral("select vlValor, vlDesconto from Lancto where dsLancamento <> 'P7001'"), "mm"),
                  QStringList{subtotalA4.formatar(2) + QLatin1Char('|') + descontoA4.formatar(2)});
        conferirTelaLivre();
    }
}

// The table of ties through a whole sale, once for each way a line changes
// on the sale tab: the code read after the quantity typed with '+', the
// weight of a scale label, Ctrl+F10 lowering the price to the tie, the
// payment screen's 5 % spread over the lines, and F3 cancelling every third
// line. The cheese (13, sold by the kilo) takes each row's price. Per row the
// grid shows the line's value rounded once on the exact decimal; the rows
// shown add up to the subtotal; the stored unit price and line equal the
// shown ones at the column's scale, the stored base equals the receipt's
// line, and the receipt's lines add up to its TOTAL, which Lancto keeps.
// Prices keep three and four decimals (vCasasPreco 4), or round on their
// written digits to the places the shift sets (2 and 3) before they make
// the line. A sale line cannot be negative: the negative rows stay out.
TEST_P(FechamentoVenda, EmpatesDaLinhaNaGradeNoReciboENasGravadasEmCadaMudanca) {
    permitir({permissao::ALTERAR_PRECO_ITEM, permissao::CANCELAR_VENDA_OU_ITEM});
    struct Linha {
        QString quantidade, preco;   // as typed
    };
    QList<Linha> tabela;
    for (const empates::Linha& l : empates::LINHAS) {
        const Currency q = *Currency::deTexto(QString::fromLatin1(l.quantidade));
        const Currency p = *Currency::deTexto(QString::fromLatin1(l.preco));
        // Below a cent the line is refused: no line.
        if (p <= Currency() || Currency::produtoArredondado(q, p, 1, 4) < Currency::deBruto(100)) continue;
        tabela << Linha{QString::fromLatin1(l.quantidade), QString::fromLatin1(l.preco)};
    }
    ASSERT_GE(tabela.size(), 12);

    const auto precoDoProduto = [this](const QString& preco) {
        executar(QStringLiteral("update Produto set vlPreco = %1 where cdProduto = 13")
                     .arg(QString(preco).replace(QLatin1Char(','), QLatin1Char('.'))));
    };
    // '+' in the code field, the quantity typed in its dialog and Enter.
    const auto quantidadePeloMais = [this](const QString& quantidade) {
        Vigia v = Vigia::quandoAbrir<TFrmQuantidade>([quantidade](TFrmQuantidade& d) {
            d.EdtQuantidade->setFocus();
            d.EdtQuantidade->selectAll();
            QTest::keyClick(d.EdtQuantidade, Qt::Key_Backspace);
            QTest::keyClicks(d.EdtQuantidade, quantidade);
            QTest::keyClick(d.EdtQuantidade, Qt::Key_Return);
        });
        caractere('+');
        EXPECT_TRUE(v.rodou()) << "o diálogo de quantidade não abriu";
    };
    // The scale label of the cheese for a weight: kilos in characters 8-9,
    // grams in 10-12, a check digit the till does not read.
    const auto etiqueta = [](const QString& quantidade) -> QString {
        const Currency q = *Currency::deTexto(quantidade);
        const qint64 gramas = q.bruto() / 10;
        return QStringLiteral("2000013") + QString::number(gramas).rightJustified(5, QLatin1Char('0')) +
               QStringLiteral("0");
    };

    struct Caso {
        const char* nome;
        int casasPreco;
        enum { MAIS, ETIQUETA, CTRL_F10, DESCONTO, CANCELAMENTO } mudanca;
    };
    const Caso casos[] = {
        {"código depois da quantidade do '+', preço de quatro casas", 4, Caso::MAIS},
        {"código depois da quantidade do '+', preço de três casas", 3, Caso::MAIS},
        {"código depois da quantidade do '+', preço de duas casas", 2, Caso::MAIS},
        {"etiqueta de balança", 4, Caso::ETIQUETA},
        {"Ctrl+F10 baixa o preço ao empate", 4, Caso::CTRL_F10},
        {"5 % do F3 do pagamento nas linhas", 4, Caso::DESCONTO},
        {"F3 cancela uma linha em cada três", 4, Caso::CANCELAMENTO},
    };
    db::Conexao& c = modulo().conexao();
    QTableWidget* g = tela->sgProdutosC;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("delete from IteLcto"));
        executar(QStringLiteral("delete from Lancto"));
        impressao.recibo.clear();
        roteiro.roteiro().mostradas.clear();
        tela->vCasasPreco = caso.casasPreco;

        // Each row's line on the grid, its value the exact product of the
        // quantity and the price as the shift writes it, once to the cent.
        QStringList esperados;   // "price|value" per live row
        int linha = 0;
        for (const Linha& l : tabela) {
            SCOPED_TRACE(QString(l.quantidade + QStringLiteral(" x ") + l.preco).toStdString());
            if (!tela->dest) consumidorFinal();
            ++linha;
            if (caso.mudanca == Caso::ETIQUETA) {
                precoDoProduto(l.preco);
                CenarioTela::ler(etiqueta(l.quantidade));
            } else {
                // Ctrl+F10 lowers a dearer line to the tie.
                const Currency dePartida = *Currency::deTexto(l.preco) + (caso.mudanca == Caso::CTRL_F10
                                                                              ? Currency::deBruto(10000)
                                                                              : Currency());
                precoDoProduto(dePartida.formatar(4));
                quantidadePeloMais(l.quantidade);
                CenarioTela::ler(QStringLiteral("13"));
                if (caso.mudanca == Caso::CTRL_F10) {
                    respostas << QString::number(linha) << l.preco;
                    tecla(Qt::Key_F10, Qt::ControlModifier);
                }
            }
            ASSERT_EQ(tela->listaDeItensNF ? tela->listaDeItensNF->Count() : 0, linha)
                << textosMostrados().join(QStringLiteral(" / ")).toStdString();
            const QString precoEscrito =
                *decimal::arredondarTexto(QString(l.preco).replace(QLatin1Char(','), QLatin1Char('.')),
                                          caso.casasPreco);
            const Currency valor = Currency::produtoArredondado(*Currency::deTexto(l.quantidade),
                                                               *Currency::deTexto(precoEscrito), 1, 2);
            EXPECT_EQ(celula(g, linha, 5), precoEscrito);
            EXPECT_EQ(celula(g, linha, 6), valor.formatar(2));
            esperados << Currency::deTexto(precoEscrito)->formatar(4) + QLatin1Char('|') + valor.formatar(2);
        }
        if (caso.mudanca == Caso::CANCELAMENTO) {
            for (int l = tabela.size() - tabela.size() % 3; l >= 1; l -= 3) {
                respostas << QString::number(l);
                tecla(Qt::Key_F3);
                ASSERT_EQ(celula(g, l, 7), QStringLiteral("Cancelado"));
                esperados.removeAt(l - 1);
            }
        }

        // The rows shown add up to the subtotal shown.
        Currency somaDaGrade;
        QStringList mostrados;
        for (int l = 1; l < g->rowCount() - 1; ++l) {
            if (celula(g, l, 7) == QLatin1String("Cancelado")) continue;
            somaDaGrade += *Currency::deTexto(celula(g, l, 6));
            mostrados << Currency::deTexto(celula(g, l, 5)).value_or(Currency::deBruto(-1)).formatar(4) +
                             QLatin1Char('|') + celula(g, l, 6);
        }
        EXPECT_EQ(mostrados, esperados);
        EXPECT_EQ(tela->edtSubTotalC->text(), QStringLiteral("R$ ") + somaDaGrade.formatar(2));
        ASSERT_TRUE(tela->totaisNF);
        EXPECT_EQ(tela->totaisNF->_vTotalProdutos, somaDaGrade);

        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            if (caso.mudanca == Caso::DESCONTO) descontoEmPercentual(p, "5");
            dinheiro(p, "999");
            confirmarPagamento(p);
        }));
        EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();

        // The receipt's lines add up to its TOTAL.
        const QStringList& r = impressao.recibo;
        const qsizetype inicio = r.indexOf(QStringLiteral("Qtd     Preco    Preco Desc      Total"));
        const qsizetype fim = r.indexOf(QString(40, QLatin1Char('-')));
        ASSERT_GT(inicio, 0) << r.join(QLatin1Char('\n')).toStdString();
        ASSERT_GT(fim, inicio);
        QStringList impressos;
        Currency somaImpressa;
        for (qsizetype k = inicio + 3; k < fim; k += 2) {
            impressos << valorNoFimDaLinha(r.at(k)).formatar(2);
            somaImpressa += valorNoFimDaLinha(r.at(k));
        }
        ASSERT_TRUE(r.at(fim + 4).startsWith(QStringLiteral("TOTAL"))) << r.at(fim + 4).toStdString();
        const Currency total = valorNoFimDaLinha(r.at(fim + 4));
        EXPECT_EQ(somaImpressa, total) << r.join(QLatin1Char('\n')).toStdString();
        if (caso.mudanca != Caso::DESCONTO) {
            EXPECT_EQ(total, somaDaGrade);
        }

        // Stored as shown: the launch's products and total, each line's
        // gross unit price at four places and its value, and its base as
        // the receipt's line.
        EXPECT_EQ(linhas(c, QStringLiteral("select vlValorProd, vlValor - vlDesconto from Lancto"), "mm"),
                  QStringList{somaDaGrade.formatar(2) + QLatin1Char('|') + total.formatar(2)});
        QStringList gravados, bases;
        db::Query q(c);
        q.setSQL(QStringLiteral("select nrQtd, vlUnitario_Bruto, nrBaseCalculoIcms from IteLcto order by nrNumeroItem"));
        q.open();
        for (; !q.eof(); q.next()) {
            const Currency unitario = q.campo(1).asCurrency();
            const Currency quantidade = Currency::deDouble(q.campo(0).asFloat());
            gravados << unitario.formatar(4) + QLatin1Char('|') +
                            Currency::produtoArredondado(quantidade, unitario, 1, 2).formatar(2);
            bases << q.campo(2).asCurrency().formatar(2);
        }
        EXPECT_EQ(gravados, esperados);
        EXPECT_EQ(bases, impressos);
        conferirTelaLivre();
    }
}

// --- the customer's discounts ------------------------------------------------------------------

TEST_P(FechamentoVenda, DescontoAVistaDoClienteEntraAntesDoPagamento) {
    executar(QStringLiteral("update Cliente set vlDescVista = 5 where cdPessoa = 1"));
    tela->vDescontoCliente = true;
    tresItens();
    Currency aPagar;
    EXPECT_TRUE(f2([&](TfrmPagamento&) { aPagar = pagamentoComposto->valor - pagamentoComposto->valorDesconto; }));
    EXPECT_DOUBLE_EQ(tela->totaisNF->_pDesconto, 5);
    EXPECT_EQ(aPagar, tela->totaisNF->_vTotalNF);
    EXPECT_LT(aPagar, Currency::deBruto(323900));
    EXPECT_EQ(tela->edtSubTotalC->text(),
              QStringLiteral("R$ ") + formatarFloat(tela->totaisNF->_vTotalNF.paraDouble(), QStringLiteral("0.00")));

    // Switched off, or a discount already in force: nothing more.
    tela->vDescontoCliente = false;
    tela->totaisNF->_pDesconto = 0;
    EXPECT_TRUE(f2());
    EXPECT_DOUBLE_EQ(tela->totaisNF->_pDesconto, 0);
    tela->vDescontoCliente = true;
    tela->totaisNF->_pDesconto = 2;
    EXPECT_TRUE(f2());
    EXPECT_DOUBLE_EQ(tela->totaisNF->_pDesconto, 2);
}

// A step of F2 before the payment screen fails (here the customer's cash
// discount cannot be read): the failure is told with its reason, no payment
// screen is left behind and the sale stays for another F2.
TEST_P(FechamentoVenda, FalhaAntesDaTelaDePagamentoEMostradaEAVendaFica) {
    tela->vDescontoCliente = true;
    tresItens();
    executar(QStringLiteral("ALTER TABLE Cliente RENAME TO ClienteGuardado"));
    EXPECT_FALSE(f2());
    executar(QStringLiteral("ALTER TABLE ClienteGuardado RENAME TO Cliente"));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_TRUE(roteiro.mostradas()[0].texto.startsWith(u("Não foi possível concluir a venda. Motivo: ")))
        << roteiro.mostradas()[0].texto.toStdString();
    EXPECT_GT(roteiro.mostradas()[0].texto.size(), u("Não foi possível concluir a venda. Motivo: ").size());
    EXPECT_EQ(frmPagamento, nullptr);
    EXPECT_EQ(tela->listaDeItensNF->Count(), 3);
    EXPECT_TRUE(tela->dest);
    EXPECT_TRUE(tela->LblConfirmarC->isEnabled());
    EXPECT_EQ(contar(QStringLiteral("Lancto")), 0);

    roteiro.roteiro().mostradas.clear();
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        dinheiro(p, "40");
        confirmarPagamento(p);
    }));
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(contar(QStringLiteral("Lancto")), 1);
    conferirTelaLivre();
}

TEST_P(FechamentoVenda, DescontoDoCadastroDoClienteNosPerfisQueOGuardamNoEmail) {
    executar(QStringLiteral("update Pessoa set dsEmail = '7,5' where cdPessoa = 2"));
    tela->vEmpresa = QStringLiteral("VESKOLDRIN");
    tela->perfil = calcularPerfilInstalacao(tela->vEmpresa, tela->CNPJ_Emitente, ConfiguracaoPerfil{});
    tresItens();
    tela->dest->_CODIGO = QStringLiteral("2");
    EXPECT_TRUE(f2());
    EXPECT_DOUBLE_EQ(tela->totaisNF->_pDesconto, 7.5);
    EXPECT_EQ(tela->totaisNF->_vDesconto, Currency::deBruto(24300));   // 7,5 % of 32,39, to the cent
    EXPECT_EQ(tela->totaisNF->_vTotalNF, Currency::deBruto(323900 - 24300));
    for (const TItemNF* item : *tela->listaDeItensNF) EXPECT_TRUE(item->_temDesconto);

    // The default consumer gets none.
    tela->totaisNF->_pDesconto = 0;
    tela->dest->_CODIGO = QStringLiteral("1");
    executar(QStringLiteral("update Pessoa set dsEmail = '7,5' where cdPessoa = 1"));
    EXPECT_TRUE(f2());
    EXPECT_DOUBLE_EQ(tela->totaisNF->_pDesconto, 0);
}

// --- the seller's confirmation ---------------------------------------------------------------

TEST_P(FechamentoVenda, VendedorRecusadoSemIdentificacaoVoltaAoCodigo) {
    tela->vEmpresa = QStringLiteral("ZOBRINTALE");
    tela->perfil = calcularPerfilInstalacao(tela->vEmpresa, tela->CNPJ_Emitente, ConfiguracaoPerfil{});
    tresItens();
    tela->dest->_codigoVendedor = QStringLiteral("4");
    responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    EXPECT_FALSE(f2());
    EXPECT_EQ(textosMostrados(), QStringList{u("Confirma a venda para o vendedor: 4|JOAO VENDEDOR")});
    EXPECT_EQ(roteiro.mostradas()[0].botoes, ui::Botoes::SimNao);
    EXPECT_TRUE(processaMsgAtivo());
    EXPECT_TRUE(tela->LblConfirmarC->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), tela->edtCodigoC);

    // Yes goes on to the payment screen.
    responder = {};
    roteiro.roteiro().mostradas.clear();
    EXPECT_TRUE(f2());
}

// --- the percentage discount of a sale from an order ----------------------------------------------

// F3 on the payment screen refuses a sale from an order, unless the issuer is
// listed in the installation's setting (no issuer by default).
TEST_P(FechamentoVenda, DescontoPercentualDeVendaDePedidoSoParaOEmissorDaConfiguracao) {
    tresItens();
    garantirLista(tela->listaDePedidos).Add(TPedido::Novo());
    const QString recusa = u("Não é permitido dar desconto em um lançamento cuja origem é uma prevenda ou pedido.");
    for (bool liberado : {false, true}) {
        SCOPED_TRACE(liberado);
        tela->perfil.descontoPercentualQualquerOrigem = liberado;
        roteiro.roteiro().mostradas.clear();
        bool abriu = false;
        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            QTimer::singleShot(0, &p, [&] {
                QPointer<TfrmDescontoPercentual> d = p.findChild<TfrmDescontoPercentual*>();
                abriu = d && d->isVisible();
                if (d) d->reject();
            });
            teclaEm(&p, Qt::Key_F3);
            QApplication::processEvents();
        }));
        EXPECT_EQ(abriu, liberado);
        EXPECT_EQ(textosMostrados().contains(recusa), !liberado) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    }
}

// --- cards of a sale ---------------------------------------------------------------------------

// A card of a sale is taken on the stand-alone terminal only: nothing reaches
// the TEF client before the sale is stored, so no card can be charged and
// confirmed there and then lost with a program killed before the store (the
// mirror files keep the items, never the payment). The card dialog that F6
// of the payment screen opens on the real sale screen offers F2 POS alone;
// F3 and F7 write no request to either terminal's folder.
TEST_P(FechamentoVenda, CartaoDaVendaSoPeloPosNadaVaiAoTerminalAntesDaGravacao) {
    teste_tef::RaizTef raiz;
    // Cards with a TEF network and two administrators, as a till that has them.
    db::Conexao& c = modulo().conexao();
    teste_tef::cadastrarCartoes(c);
    c.executar(QStringLiteral("INSERT INTO Pessoa (cdPessoa, nmPessoa, dsAtivo) VALUES (31, 'ADM DOIS', 'S')"));
    c.executar(QStringLiteral("INSERT INTO admCartao (cdPessoa, Prioridade) VALUES (30, 1), (31, 2)"));
    c.executar(QStringLiteral("UPDATE Cartao SET idADM = 30"));
    tresItens();
    bool abriu = false;
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        QTimer::singleShot(0, &p, [&] {
            QPointer<TfrmPagamentoCartao> d = frmPagamentoCartao;
            if (!d) return;
            abriu = true;
            ativar(d);
            // Another administrator picked and the first one again: the
            // card list is filled anew each time (outside a sale that is
            // what offers F3).
            d->cbxAdm->setFocus();
            QTest::keyClick(d->cbxAdm, Qt::Key_Down);
            QTest::keyClick(d->cbxAdm, Qt::Key_Up);
            EXPECT_EQ(d->cbxAdm->currentIndex(), 0);
            EXPECT_TRUE(d->btnPOS->isEnabled());
            EXPECT_FALSE(d->btnTEF->isEnabled());
            EXPECT_FALSE(d->btnTefBanese->isEnabled());
            for (Qt::Key k : {Qt::Key_F3, Qt::Key_F7}) {
                if (!d) break;
                QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : d.data();
                QTest::keyClick(alvo, k);
                QApplication::processEvents();
            }
            if (d && d->isVisible()) d->reject();
        });
        teclaEm(&p, Qt::Key_F6);
        QApplication::processEvents();
        ASSERT_TRUE(pagamentoComposto);
        EXPECT_EQ(pagamentoComposto->cartao->cartoes.Count(), 0);
        EXPECT_EQ(pagamentoComposto->cartao->valor, Currency());
    }));
    EXPECT_TRUE(abriu) << "o diálogo de cartão não abriu";
    for (const QString& pasta : QStringList{raiz.req(), raiz.resp(), raiz.bReq(), raiz.bResp()})
        EXPECT_EQ(raiz.arquivos(pasta), QStringList()) << pasta.toStdString();
}

// --- the transfer released by a supervisor -----------------------------------------------------

TEST_P(FechamentoVenda, TransferenciaLiberadaPeloSupervisorPagaAVenda) {
    // The transfer dialog of a later version: the whole amount due by PIX.
    DialogosDoTeste dialogos([](TDialogosPagamento& d) {
        d.transferencia = [](TfrmPagamento&, Currency valor) {
            pagamentoComposto->addPagamentoEmTransferencia(valor, QString(), QStringLiteral("17"), QString());
        };
    });

    tresItens();
    // CAIXA lacks 852 here: GERENTE releases the transfer.
    {
        Vigia vigia = supervisorLibera();
        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            teclaEm(&p, Qt::Key_F10);
            QApplication::processEvents();
            EXPECT_FALSE(tituloLiberacao.isEmpty());
            ASSERT_TRUE(pagamentoComposto);
            EXPECT_EQ(pagamentoComposto->transferencia->valor, Currency::deBruto(323900));
            EXPECT_EQ(p.lblTransf->text(), QStringLiteral("32,39"));
            confirmarPagamento(p);
        }));
    }
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(linhas(modulo().conexao(), QStringLiteral("select dsExtenso, vlValor, dstPag from Caixa"), "tmt"),
              QStringList{u("Depóst Bancário|32,39|17")});
    conferirTelaLivre();
}

// --- item changes while a payment screen exists -------------------------------------------------

// A payment whose store failed stays with its screen; the sale's items may
// still change. Ctrl+F10 must not re-price under an authorised card (it shows
// the payment screen, where the card is undone); F3 frees the screen built for
// the old total, so the next F2 starts from a payment of the new total.
TEST_P(FechamentoVenda, CtrlF10ComCartaoAutorizadoMostraATelaDePagamentoENaoMudaOPreco) {
    struct Caso {
        const char* nome;
        const char* arquivoRetorno;   // an authorised card keeps its TEF response file
    } casos[] = {{"autorizado", "C:/TEF_DIAL/Resp/IntPos.001"}, {"maquininha", ""}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        DialogosDoTeste dialogos([&](TDialogosPagamento& d) {
            d.cartao = [&](TfrmPagamento&, Currency) {
                auto cartao = std::make_unique<TCartao>();
                cartao->nomeCartaoSistema = QStringLiteral("VISA");
                cartao->valor = Currency::deBruto(100000);
                cartao->numeroParcelas = 1;
                cartao->identificacao = QStringLiteral("123456");
                cartao->nomeArquivoRetorno = QString::fromLatin1(caso.arquivoRetorno);
                pagamentoComposto->cartao->cartoes.Add(std::move(cartao));
                pagamentoComposto->cartao->valor += Currency::deBruto(100000);
            };
        });

        permitir({permissao::ALTERAR_PRECO_ITEM});
        tresItens();
        // 10,00 on the card, the rest in cash; the store fails and keeps both.
        ASSERT_NO_FATAL_FAILURE(cartaoEDinheiroComAGravacaoFalhando());
        ASSERT_NE(frmPagamento, nullptr);
        ASSERT_TRUE(pagamentoComposto);
        roteiro.roteiro().mostradas.clear();
        perguntas.clear();

        bool mostrou = false;
        {
            Vigia vigia = Vigia::quandoAbrir<TfrmPagamento>([&](TfrmPagamento& p) {
                mostrou = true;
                EXPECT_EQ(p.lblCartao->text(), QStringLiteral("10,00"));
                p.close();   // allowed: the payment is confirmed
            });
            respostas << QStringLiteral("1") << QStringLiteral("1,00");
            tecla(Qt::Key_F10, Qt::ControlModifier);
        }
        const bool autorizado = *caso.arquivoRetorno != 0;
        EXPECT_EQ(mostrou, autorizado);
        ASSERT_EQ(textosMostrados().size(), 1);
        EXPECT_EQ(textosMostrados()[0],
                  autorizado ? u("Cancele o(s) cartão(ões) que estão autorizados.")
                             : u("Este lançamento tem pagamento em cartão: cancele o cartão na tela de pagamento (F2) "
                                 "antes de alterar o preço do item."));
        // No price was asked for, nothing changed, nothing logged.
        EXPECT_TRUE(perguntas.isEmpty());
        respostas.clear();
        const TItemNF* item = TItemNF::retonrarItemNF(1, tela->listaDeItensNF.get());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->_precoUnitario, Currency::deDouble(2.5));
        EXPECT_EQ(tela->totaisNF->_vTotalProdutos, Currency::deBruto(323900));
        EXPECT_EQ(contar(QStringLiteral("LogEventos")), 0);
        EXPECT_EQ(contar(QStringLiteral("Lancto")), 0);
        // The screen and the payment stay for the next F2; Enter as Tab is back.
        EXPECT_NE(frmPagamento, nullptr);
        ASSERT_TRUE(pagamentoComposto);
        EXPECT_EQ(pagamentoComposto->cartao->valor, Currency::deBruto(100000));
        EXPECT_TRUE(processaMsgAtivo());

        // The next case starts from a clean screen.
        tela->cancelarTela(1, false, false);
        EXPECT_EQ(frmPagamento, nullptr);
        modulo().conexao().executar(QStringLiteral("delete from LogEventos"));
    }
}

TEST_P(FechamentoVenda, F3DepoisDeUmaTelaDePagamentoALiberaEOProximoF2ComecaDoNovoTotal) {
    permitir({permissao::CANCELAR_VENDA_OU_ITEM});
    tresItens();
    modulo().conexao().executar(QStringLiteral("ALTER TABLE Caixa RENAME TO CaixaGuardado"));
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        dinheiro(p, "50");
        confirmarPagamento(p);
    }));
    modulo().conexao().executar(QStringLiteral("ALTER TABLE CaixaGuardado RENAME TO Caixa"));
    ASSERT_NE(frmPagamento, nullptr);
    ASSERT_TRUE(pagamentoComposto && pagamentoComposto->confirmado);

    // Item 1 (2,50) cancelled: the screen built for 32,39 goes.
    respostas << QStringLiteral("1");
    tecla(Qt::Key_F3);
    EXPECT_EQ(celula(1, 7), QStringLiteral("Cancelado"));
    EXPECT_EQ(frmPagamento, nullptr);

    // The same product again brings the total back to 32,39: F2 must not show
    // the old screen with its confirmed cash of 50,00, but a new payment.
    ler(QStringLiteral("2"));
    ASSERT_EQ(tela->totaisNF->_vTotalProdutos, Currency::deBruto(323900));
    roteiro.roteiro().mostradas.clear();
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        EXPECT_EQ(p.lblDinheiro->text(), QStringLiteral("0,00"));
        EXPECT_EQ(p.lblRecebido->text(), QStringLiteral("0,00"));
        ASSERT_TRUE(pagamentoComposto);
        EXPECT_FALSE(pagamentoComposto->confirmado);
        dinheiro(p, "40");
        confirmarPagamento(p);
    }));
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    db::Conexao& c = modulo().conexao();
    EXPECT_EQ(linhas(c, QStringLiteral("select dsLancamento, vlValor from Lancto"), "tm"),
              QStringList{QStringLiteral("000001|32,39")});
    EXPECT_EQ(linhas(c, QStringLiteral("select dsExtenso, vlValor from Caixa"), "tm"),
              QStringList{QStringLiteral("Dinheiro|32,39")});
    conferirTelaLivre();
}

// A card charged and confirmed at the TEF terminal, the store then failing:
// no way of abandoning the sale takes the card with it. F4 and the reset
// undo it at the terminal (CNC and its confirmation) and say so; F12 is
// refused while the sale is on screen; a terminal that does not take the
// cancellation keeps the sale, its payment and its card on screen.
TEST_P(FechamentoVenda, AbandonoDeVendaComCartaoCobradoDesfazNoTerminalOuFica) {
    using namespace teste_tef;
    permitir({permissao::CANCELAR_VENDA_OU_ITEM});
    const QString crt = u("resposta:\n000-000 = CRT\n001-000 = {id}\n003-000 = 1000\n009-000 = 0\n010-000 = REDECARD\n"
                          "011-000 = 10\n012-000 = 998877\n023-000 = 101500\n027-000 = FIN{id}\n028-000 = 1\n"
                          "029-001 = \"COMPROVANTE\"\n999-999 = 0\nfim\n");
    const QString cnc = u("resposta:\n000-000 = CNC\n001-000 = {id}\n009-000 = 0\n027-000 = FC{id}\n028-000 = 1\n"
                          "029-001 = \"CANCELAMENTO\"\n999-999 = 0\nfim\n");
    const QString existeNota = u("Existe uma nota ou cupom fiscal em andamento, para sair, será necessário confirmar "
                                 "ou cancelar a mesma!");
    const QString cancelado = u("Cancelado(s) no TEF:\rREDECARD R$ 10,00 (NSU 998877)");
    const QString mantido = u("Não foi possível cancelar no TEF:\rREDECARD R$ 10,00 (NSU 998877): Módulo TEF não está "
                              "ativo!\r\rO lançamento continua na tela: cancele o(s) cartão(ões) antes de abandoná-lo.");
    struct Caso {
        const char* nome;
        std::function<void()> abandonar;
        bool terminalResponde;
        QString mensagem;
        QStringList pedidos;   // the requests after the CRT and its CNF
        bool telaLimpa;
    };
    const std::function<void()> f4 = [this] {
        responder = [](const ui::Mensagem& m) { return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao; };
        tecla(Qt::Key_F4);
    };
    const QString CNC = u("000-000 = CNC"), CNF = u("000-000 = CNF");
    const Caso casos[] = {
        {"F4", f4, true, cancelado, {CNC, CNF}, true},
        {"limpeza da tela", [this] { tela->cancelarTela(1, false, false); }, true, cancelado, {CNC, CNF}, true},
        {"F12", [this] { tecla(Qt::Key_F12); }, true, existeNota, {}, false},
        {"F4 com o terminal parado", f4, false, mantido, {CNC}, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        RaizTef raiz;
        TEsperaTefTela espera(0.05, 60000);
        EsperaInstalada instalada(&espera);
        SimuladorTef sim(raiz, u("[tef]\nsts = 1\n") + crt + u("[tef]\nsts = 1\n") +
                                   (caso.terminalResponde ? u("[tef]\nsts = 1\n") + cnc + u("[tef]\nsts = 1\n")
                                                          : u("[tef]\nsts = 0\n")));
        ASSERT_TRUE(sim.pronto);
        // F6 takes 10,00 through the terminal: approved and confirmed.
        DialogosDoTeste dialogos([](TDialogosPagamento& d) {
            d.cartao = [](TfrmPagamento&, Currency) {
                TPagamentoEmCartao& t = *pagamentoComposto->cartao;
                QString id, op, cli;
                int linhasComprovante = 0;
                ASSERT_TRUE(t.requisitarTEF(QString(), QStringLiteral("10,00"), id));
                ASSERT_TRUE(t.pagamentoAutorizado(id, op, cli, linhasComprovante, 1)) << op.toStdString();
                ASSERT_TRUE(t.confirmarPagamento());
            };
        });

        tresItens();
        ASSERT_NO_FATAL_FAILURE(cartaoEDinheiroComAGravacaoFalhando());
        ASSERT_EQ(contar(QStringLiteral("Lancto")), 0) << "the store failed";
        ASSERT_TRUE(pagamentoComposto);
        ASSERT_EQ(pagamentoComposto->cartao->cartoes.Count(), 1);
        ASSERT_TRUE(pagamentoComposto->cartao->cartoes[0]->confirmado);
        roteiro.roteiro().mostradas.clear();

        caso.abandonar();
        QStringList pedidos;
        for (const QByteArray& r : sim.requisicoes()) pedidos << QString::fromLatin1(r.left(13));
        EXPECT_EQ(pedidos, QStringList({u("000-000 = CRT"), CNF}) + caso.pedidos);
        EXPECT_TRUE(textosMostrados().contains(caso.mensagem)) << textosMostrados().join(u(" / ")).toStdString();
        if (caso.telaLimpa) {
            conferirTelaLivre();
        } else {
            // The sale, its payment and the card stay, for another F2 or F4.
            EXPECT_EQ(tela->listaDeItensNF->Count(), 3);
            ASSERT_TRUE(pagamentoComposto);
            EXPECT_EQ(pagamentoComposto->cartao->cartoes.Count(), 1);
            EXPECT_EQ(pagamentoComposto->cartao->valor, Currency::deBruto(100000));
            // The next case starts from a clean screen.
            pagamentoComposto->cartao->cartoes.Clear();
            pagamentoComposto->cartao->valor = Currency();
            tela->cancelarTela(1, false, false);
        }
        EXPECT_EQ(contar(QStringLiteral("Lancto")), 0);
        modulo().conexao().executar(QStringLiteral("delete from LogEventos"));
        responder = nullptr;
    }
}

namespace {

class ComprovantesDeCaixa : public IImpressaoCaixa {
public:
    void impressaoSuprimSangriaAbertura(const QString&, const QString&, const QString&, const QString&,
                                        Currency) override {}
};

} // namespace

// A shift opened the day before and its sales stored after midnight (the
// server's date is today): the sales stay in the shift. The till summary of
// the shift's date, the partial closing's sums and the shift's own rows give
// the same figure for every tender (cash with change, two cards: the
// receivable card too, a card with cash, a sale with a cancelled item,
// crediário with a card, an order of two cards stored and cancelled), the
// settlement of an instalment is counted by the closing as a receipt only,
// and the shift closes.
TEST_P(FechamentoVenda, TurnoQueAtravessaAMeiaNoiteResumoFechamentoELinhasIguais) {
    ComprovantesDeCaixa comprovantes;
    IImpressaoCaixa* anteriorCaixa = definirImpressaoCaixa(&comprovantes);
    struct RestaurarCaixa {
        IImpressaoCaixa* a;
        ~RestaurarCaixa() { definirImpressaoCaixa(a); }
    } restaurarCaixa{anteriorCaixa};
    db::Conexao& c = modulo().conexao();
    const QDate hoje = QDate::fromString(linhas(c, c.dialeto().sqlDataServidor(), "t").value(0),
                                         QStringLiteral("dd/MM/yyyy"));
    ASSERT_TRUE(hoje.isValid());
    const QString ontem = hoje.addDays(-1).toString(QStringLiteral("dd/MM/yyyy"));
    tela->turno.dataServidor = ontem;
    tela->turno.codigoOperador = QStringLiteral("5");

    // The shift's opening, a supply and a withdrawal, before midnight.
    TRegistroDeEventos registro(c);
    TCaixaOperacoes caixa(c, registro);
    caixa.codigoOperador = QStringLiteral("5");
    caixa.dataServidor = ontem;
    caixa.numeroDoCaixaECF = QStringLiteral("01");
    caixa.vTurno = QStringLiteral("1");
    caixa.pastaDoCaixa = pasta.path();
    respostas << QStringLiteral("Troco");
    ASSERT_FALSE(caixa.salvarSupSangAberturaCaixa(CAIXA_ABERTURA, Currency::deBruto(1000000), {}, {}, 0).isEmpty());
    ASSERT_FALSE(caixa.salvarSupSangAberturaCaixa(CAIXA_SUPRIMENTO, Currency::deBruto(500000), {}, {}, 0).isEmpty());
    ASSERT_FALSE(caixa.salvarSupSangAberturaCaixa(CAIXA_SANGRIA, Currency::deBruto(300000), {}, u("Malote"),
                                                  SANGRIA_DINHEIRO)
                     .isEmpty());

    // After midnight: the cards are keyed in after a stand-alone terminal.
    QList<Currency> cartoes;
    const auto cartaoDigitado = [&](TfrmPagamento&, Currency) {
        ASSERT_FALSE(cartoes.isEmpty());
        auto cartao = std::make_unique<TCartao>();
        cartao->nomeCartaoSistema = QStringLiteral("VISA");
        cartao->codigo = 45;
        cartao->tipoTransacao = QStringLiteral("10");
        cartao->TipoPagamentoSistema = u("Crédito Vencimento");
        cartao->tpIntegra = 2;
        cartao->valor = cartoes.takeFirst();
        cartao->numeroParcelas = 1;
        cartao->gerarParcelas(1, hoje);
        pagamentoComposto->cartao->valor += cartao->valor;
        pagamentoComposto->cartao->cartoes.Add(std::move(cartao));
    };
    DialogosDoTeste dialogos([&](TDialogosPagamento& d) { d.cartao = cartaoDigitado; });
    const auto confirmarSeAberta = [](TfrmPagamento& p) {
        if (p.isVisible()) confirmarPagamento(p);
    };

    // Cash with change.
    tresItens();
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        dinheiro(p, "50");
        confirmarSeAberta(p);
    }));
    // Two cards: 20,00 and the rest.
    tresItens();
    cartoes = {Currency::deBruto(200000), Currency::deBruto(123900)};
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        teclaEm(&p, Qt::Key_F6);
        if (p.isVisible()) teclaEm(&p, Qt::Key_F6);
        confirmarSeAberta(p);
    }));
    // A card of 10,00 and the rest in cash, with change.
    tresItens();
    cartoes = {Currency::deBruto(100000)};
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        teclaEm(&p, Qt::Key_F6);
        dinheiro(p, "30");
        confirmarSeAberta(p);
    }));
    // A line cancelled (ARROZ, 24,90), the rest in cash with change: 7,49.
    permitir({permissao::CANCELAR_VENDA_OU_ITEM});
    tresItens();
    respostas << QStringLiteral("2");
    tecla(Qt::Key_F3);
    ASSERT_EQ(tela->totaisNF->_vTotalProdutos, Currency::deBruto(74900));
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        dinheiro(p, "10");
        confirmarSeAberta(p);
    }));
    // MARIA: a card of 12,39 and the rest (20,00) on crediário in two.
    responder = [](const ui::Mensagem& m) { return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao; };
    {
        Vigia v = identificarPorCpf(u("52998224725"));
        CenarioTela::ler(QStringLiteral("2"));
        ASSERT_TRUE(v.rodou());
    }
    ler(QStringLiteral("3"));
    ler(QStringLiteral("5"));
    cartoes = {Currency::deBruto(123900)};
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        teclaEm(&p, Qt::Key_F6);
        Vigia crediario = Vigia::quandoAbrir<TfrmPagamentoCrediario>([](TfrmPagamentoCrediario& d) {
            EXPECT_EQ(d.edtValor->text(), u("20,00"));
            d.edtNumParcelas->setFocus();
            d.edtNumParcelas->selectAll();
            QTest::keyClicks(d.edtNumParcelas, u("2"));
            d.cbxTipoCobranca->setFocus();
            QTest::keyClick(d.cbxTipoCobranca, Qt::Key_Down);
            QTest::keyClick(d.cbxTipoCobranca, Qt::Key_F2);
            EXPECT_FALSE(d.isVisible());
        });
        ativar(&p);
        teclaEm(&p, Qt::Key_F7);
        QApplication::processEvents();
        EXPECT_TRUE(crediario.rodou());
        confirmarSeAberta(p);
    }));
    responder = nullptr;
    // An order of two cards (15,00 and the rest), stored and then cancelled.
    tresItens();
    cartoes = {Currency::deBruto(150000), Currency::deBruto(173900)};
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        teclaEm(&p, Qt::Key_F6);
        if (p.isVisible()) teclaEm(&p, Qt::Key_F6);
        confirmarSeAberta(p);
    }));
    ASSERT_FALSE(impressao.numeros.isEmpty());
    const QString cancelado = impressao.numeros.last();
    {
        responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
        TCancelamentoPedido cancelamento(c, &registro, TAmbienteCancelamento{5, false});
        TPedidoEncontrado pedido;
        ASSERT_TRUE(cancelamento.localizarLancamento(0, cancelado, pedido));
        EXPECT_TRUE(cancelamento.cancelarLancamento(0, cancelado, u("Cliente desistiu da compra"), pedido));
        responder = nullptr;
    }
    EXPECT_EQ(contar(QStringLiteral("Lancto where dsStatus = 'F' and cdTipo <> 13 and dsCancelado is null")), 5)
        << textosMostrados().join(u(" / ")).toStdString();
    EXPECT_EQ(tela->turno.dataServidor, ontem) << "the shift keeps its date";

    // The first of MARIA's instalments (10,00) settled in cash at this till,
    // as the settlement form stores it from the shift's context.
    Currency baixa;
    {
        const TContextoBaixa contexto = contextoBaixaDoCaixa();
        TDadosBaixa d;
        d.cdPessoa = 2;
        d.dataBaixa = hoje;
        d.dataNegocio = contexto.dataNegocio;
        d.parcelas = lerParcelasAbertas(c, 2, QString(), false);
        ASSERT_FALSE(d.parcelas.empty());
        d.parcelas[0].marcada = true;
        baixa = d.parcelas[0].saldo;
        d.valorBaixa = d.selecao = d.recebido.dinheiro = baixa;
        d.operador = contexto.codigoOperador.trimmed().toInt();
        d.turno = contexto.turno;
        d.caixa = contexto.caixa;
        TBaixaParcelas baixaParcelas(c, &registro);
        EXPECT_NO_THROW(baixaParcelas.gravar(d));
    }
    EXPECT_EQ(baixa.formatar(2), u("10,00"));

    // The shift's own rows, by tender.
    const QStringList doTurno = linhas(
        c,
        QStringLiteral("select dsExtenso, sum(vlValor) from Caixa where dsCaixa = 'Venda de Produtos' and "
                       "dsDeb_Cred = 'C' and cd_caixa = 1 and cdTurno = 1 and cdPessoa_1 = 5 group by dsExtenso "
                       "order by dsExtenso"),
        "tm");
    EXPECT_EQ(doTurno, (QStringList{u("Cartão|54,78"), u("Dinheiro|62,27"), u("Vend Prazo|20,00")}));
    EXPECT_EQ(linhas(c,
                     QStringLiteral("select dsExtenso, sum(vlValor) from Caixa where dsCaixa = 'Recebimento de Contas' "
                                    "and dsDeb_Cred = 'C' and cd_caixa = 1 and cdTurno = 1 and cdPessoa_1 = 5 "
                                    "group by dsExtenso order by dsExtenso"),
                     "tm"),
              QStringList{u("Dinheiro|10,00")});

    TFiltroMeiosPagamento filtro;
    filtro.inicio = filtro.fim = hoje.addDays(-1);
    filtro.somenteEsteCaixa = filtro.somenteOperador = true;
    filtro.numeroDoCaixa = QStringLiteral("01");
    filtro.codigoOperador = QStringLiteral("5");
    const TFigurasMeiosPagamento resumo = lerMeiosPagamento(c, filtro);
    TTurnoFechamento turno;
    turno.dataServidor = tela->turno.dataServidor;
    turno.turno = 1;
    turno.caixa = 1;
    turno.operador = 5;
    const TSomasFechamento fechamento = lerSomasFechamento(c, turno);
    const auto figuras = [](Currency dinheiro, Currency cartao, Currency prazo, Currency cheque, Currency credito,
                            Currency deposito) {
        return QStringList{dinheiro.formatar(2), cartao.formatar(2), prazo.formatar(2), cheque.formatar(2),
                           credito.formatar(2), deposito.formatar(2)};
    };
    const QStringList esperado{u("62,27"), u("54,78"), u("20,00"), u("0,00"), u("0,00"), u("0,00")};
    EXPECT_EQ(figuras(resumo.dinheiro, resumo.cartao, resumo.prazo, resumo.chequeVista + resumo.chequePrazo,
                      resumo.credito, resumo.deposito),
              esperado);
    EXPECT_EQ(resumo.total().formatar(2), u("137,05"));
    EXPECT_EQ(figuras(fechamento.vendaDinheiro, fechamento.vendaCartao, fechamento.vendaPrazo,
                      fechamento.vendaChequeVista + fechamento.vendaChequePrazo, fechamento.vendaCredito,
                      fechamento.vendaDeposito),
              esperado);
    EXPECT_TRUE(fechamento.temBaixa);
    EXPECT_EQ(figuras(fechamento.baixaDinheiro, fechamento.baixaCartao, Currency(),
                      fechamento.baixaChequeVista + fechamento.baixaChequePrazo, fechamento.baixaCredito,
                      fechamento.baixaDeposito),
              (QStringList{u("10,00"), u("0,00"), u("0,00"), u("0,00"), u("0,00"), u("0,00")}));
    EXPECT_EQ(fechamento.abertura.formatar(2), u("100,00"));
    EXPECT_EQ(fechamento.suprimento.formatar(2), u("50,00"));
    EXPECT_EQ(fechamento.sangriaDinheiro.formatar(2), u("30,00"));
    EXPECT_EQ(fechamento.dinheiro().formatar(2), u("192,27"));

    // The shift closes on its own date.
    EXPECT_NO_THROW(fecharTurnoAbreCupom(c, turno));
    EXPECT_EQ(linhas(c, QStringLiteral("select dsStatus from AbreCupom where cd_caixa = 1 and cdTurno = 1"), "t"),
              QStringList{u("F")});
}

// MARIA's sale of 32,39 (a card of 12,39 keyed in after a stand-alone
// terminal, 20,00 on crediário in two), some of its instalments settled at
// this till, then the order cancelled. The cancellation takes the sale's own
// rows out of the till; the cash taken for the instalments stays in it, so
// the till summary, the partial closing and the shift's rows still agree with
// the drawer.
TEST_P(FechamentoVenda, CancelarPedidoComParcelaRecebidaNoCaixaMantemORecebimento) {
    struct Caso {
        const char* nome;
        int parcelas;            // the first ones, settled together
        const char* dinheiro;    // the tenders of the settlement
        const char* pix;
        QStringList recebimentos;   // the shift's settlement rows after the cancellation, by tender
    };
    const Caso casos[] = {
        {"a primeira parcela em dinheiro", 1, "10,00", "0,00", {u("Dinheiro|10,00")}},
        {"as duas parcelas, em dinheiro e PIX", 2, "12,00", "8,00", {u("Depóst Bancário|8,00"), u("Dinheiro|12,00")}},
    };
    db::Conexao& c = modulo().conexao();
    const QDate dia = QDate::fromString(tela->turno.dataServidor.trimmed(), QStringLiteral("dd/MM/yyyy"));
    ASSERT_TRUE(dia.isValid()) << tela->turno.dataServidor.toStdString();
    TRegistroDeEventos registro(c);
    QList<Currency> cartoes;
    DialogosDoTeste dialogos([&](TDialogosPagamento& d) {
        d.cartao = [&](TfrmPagamento&, Currency) {
            ASSERT_FALSE(cartoes.isEmpty());
            auto cartao = std::make_unique<TCartao>();
            cartao->nomeCartaoSistema = QStringLiteral("VISA");
            cartao->codigo = 45;
            cartao->tipoTransacao = QStringLiteral("10");
            cartao->TipoPagamentoSistema = u("Crédito Vencimento");
            cartao->tpIntegra = 2;
            cartao->valor = cartoes.takeFirst();
            cartao->numeroParcelas = 1;
            cartao->gerarParcelas(1, dia);
            pagamentoComposto->cartao->valor += cartao->valor;
            pagamentoComposto->cartao->cartoes.Add(std::move(cartao));
        };
    });
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (const char* tabela : {"Caixa", "Parcela", "Recibo", "IteRecibo"})
            c.executar(QStringLiteral("delete from ") + QString::fromLatin1(tabela));

        responder = [](const ui::Mensagem& m) { return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao; };
        {
            Vigia v = identificarPorCpf(u("52998224725"));
            CenarioTela::ler(QStringLiteral("2"));
            ASSERT_TRUE(v.rodou());
        }
        ler(QStringLiteral("3"));
        ler(QStringLiteral("5"));
        cartoes = {Currency::deBruto(123900)};
        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            teclaEm(&p, Qt::Key_F6);
            Vigia crediario = Vigia::quandoAbrir<TfrmPagamentoCrediario>([](TfrmPagamentoCrediario& d) {
                d.edtNumParcelas->setFocus();
                d.edtNumParcelas->selectAll();
                QTest::keyClicks(d.edtNumParcelas, u("2"));
                d.cbxTipoCobranca->setFocus();
                QTest::keyClick(d.cbxTipoCobranca, Qt::Key_Down);
                QTest::keyClick(d.cbxTipoCobranca, Qt::Key_F2);
            });
            ativar(&p);
            teclaEm(&p, Qt::Key_F7);
            QApplication::processEvents();
            EXPECT_TRUE(crediario.rodou());
            if (p.isVisible()) confirmarPagamento(p);
        }));
        responder = nullptr;
        ASSERT_FALSE(impressao.numeros.isEmpty());
        const QString pedido = impressao.numeros.last();

        // The instalments settled at this till, as the settlement form stores them.
        {
            const TContextoBaixa contexto = contextoBaixaDoCaixa();
            TDadosBaixa d;
            d.cdPessoa = 2;
            d.dataBaixa = dia;
            d.dataNegocio = contexto.dataNegocio;
            d.parcelas = lerParcelasAbertas(c, 2, pedido, false);
            ASSERT_GE(static_cast<int>(d.parcelas.size()), caso.parcelas);
            for (int i = 0; i < caso.parcelas; ++i) d.parcelas[i].marcada = true;
            d.recebido.dinheiro = Currency::deTexto(u(caso.dinheiro)).value();
            d.recebido.pix = Currency::deTexto(u(caso.pix)).value();
            d.valorBaixa = d.selecao = d.recebido.soma();
            d.operador = contexto.codigoOperador.trimmed().toInt();
            d.turno = contexto.turno;
            d.caixa = contexto.caixa;
            TBaixaParcelas baixaParcelas(c, &registro);
            ASSERT_NO_THROW(baixaParcelas.gravar(d));
        }

        // The order cancelled; the question about its settled instalments answered Yes.
        {
            responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
            TCancelamentoPedido cancelamento(c, &registro, TAmbienteCancelamento{5, false});
            TPedidoEncontrado encontrado;
            ASSERT_TRUE(cancelamento.localizarLancamento(0, pedido, encontrado));
            EXPECT_TRUE(cancelamento.cancelarLancamento(0, pedido, u("Cliente desistiu da compra"), encontrado));
            responder = nullptr;
        }

        const auto doTurno = [&](const char* historico) {
            return linhas(c,
                          QStringLiteral("select dsExtenso, sum(vlValor) from Caixa where dsCaixa = '%1' and "
                                         "dsDeb_Cred = 'C' and cd_caixa = 1 and cdTurno = 1 and cdPessoa_1 = 5 "
                                         "group by dsExtenso order by dsExtenso")
                              .arg(u(historico)),
                          "tm");
        };
        EXPECT_EQ(doTurno("Venda de Produtos"), QStringList{}) << "the sale's own rows go";
        EXPECT_EQ(doTurno("Recebimento de Contas"), caso.recebimentos) << "the cash taken stays";

        TFiltroMeiosPagamento filtro;
        filtro.inicio = filtro.fim = dia;
        filtro.somenteEsteCaixa = filtro.somenteOperador = true;
        filtro.numeroDoCaixa = QStringLiteral("01");
        filtro.codigoOperador = QStringLiteral("5");
        EXPECT_EQ(lerMeiosPagamento(c, filtro).total().formatar(2), u("0,00"));
        TTurnoFechamento turno;
        turno.dataServidor = tela->turno.dataServidor;
        turno.turno = 1;
        turno.caixa = 1;
        turno.operador = 5;
        const TSomasFechamento f = lerSomasFechamento(c, turno);
        EXPECT_EQ((QStringList{f.vendaDinheiro.formatar(2), f.vendaCartao.formatar(2), f.vendaPrazo.formatar(2)}),
                  (QStringList{u("0,00"), u("0,00"), u("0,00")}));
        EXPECT_TRUE(f.temBaixa);
        EXPECT_EQ(f.baixaDinheiro.formatar(2), QString::fromLatin1(caso.dinheiro));
        EXPECT_EQ(f.baixaDeposito.formatar(2), QString::fromLatin1(caso.pix));
        EXPECT_EQ(f.dinheiro().formatar(2), QString::fromLatin1(caso.dinheiro));
    }
}

INSTANCIAR_EM_CADA_BANCO(FechamentoVenda);

// A new total typed with three or four decimals in the payment screen's
// Ctrl+F3 left an amount due with a fraction of a centavo: the Total showed
// 30,01, the cash took 30,005 and the change of 50,00 showed 20,00 (Total and
// change 50,01), and the till row kept 30,0050. The amount due is the total
// at the cent: the Total shown, the cash taken, the change and the till row
// are one figure, Total plus change is what was handed over, and the stored
// sale is that same figure.
TEST_P(FechamentoVenda, ValorDevidoComFracaoDeCentavoCobradoNoCentavo) {
    const struct {
        const char* novoTotal;
        const char* total;   // the Total shown, to the cent
    } casos[] = {{"30,005", "30,01"}, {"30,0049", "30,00"}, {"30,015", "30,02"}, {"30,01", "30,01"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.novoTotal);
        recomecar();
        tresItens();
        if (HasFatalFailure()) return;
        QString total, troco;
        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            descontoEmValor(p, caso.novoTotal);
            total = p.lblTotal->text();
            dinheiro(p, "50");
            troco = p.lblTrocoDinheiro->text();
            confirmarPagamento(p);
        }));
        EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(total, QString::fromUtf8(caso.total));
        EXPECT_EQ(*Currency::deTexto(total) + *Currency::deTexto(troco), Currency::deBruto(500000));
        const QStringList noCentavo{Currency::deTexto(QString::fromUtf8(caso.total))->formatar(4)};
        EXPECT_EQ(quatroCasas(QStringLiteral("select vlValor from Caixa")), noCentavo);
        EXPECT_EQ(quatroCasas(QStringLiteral("select vlValor - vlDesconto from Lancto")), noCentavo);
        conferirTelaLivre();
    }
}

// The payment screen's Ctrl+F3 rounds the new total typed once, on its
// digits, halves away from zero (as the NF-e tab's dialog does): a discount
// and a surcharge alike, the Total shown, the till row and the stored sale
// one figure. It was read at four places and rounded again as the amount
// due: 31,99495 on 32,39 was 31,9950 and then 32,00, 33,00495 gave 33,01;
// 32,3949 asked to confirm a surcharge that the amount due (32,39) did not
// have; and 0,004 was a total above zero, taken to the discount limit's
// permission (99,9877 %) for 0,00 due.
TEST_P(FechamentoVenda, NovoTotalDigitadoArredondadoUmaVezNoCentavo) {
    const QString perguntaAcrescimo =
        u("Confirma a venda com acrescimo? Caso seja confirmado, os preços dos produtos deste lançamento serão "
          "aumentados.\n\nNão será possível o retorno aos preços originais de cada item.");
    const struct {
        const char* novoTotal;
        const char* total;   // the Total shown, paid and stored; "" when refused
        bool acrescimo;      // the surcharge is asked for
    } casos[] = {{"31,995", "32,00", false},   {"31,985", "31,99", false}, {"31,99495", "31,99", false},
                 {"33,005", "33,01", true},    {"33,00495", "33,00", true}, {"32,3949", "32,39", false},
                 {"0,004", "", false},         {"-0,005", "", false}};
    responder = [](const ui::Mensagem& m) { return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao; };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.novoTotal);
        recomecar();
        tresItens();
        if (HasFatalFailure()) return;
        QString total;
        QStringList mensagens;
        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            descontoEmValor(p, caso.novoTotal);
            total = p.lblTotal->text();
            mensagens = textosMostrados();
            roteiro.roteiro().mostradas.clear();
            dinheiro(p, "50");
            confirmarPagamento(p);
        }));
        const QString esperado = *caso.total ? QString::fromUtf8(caso.total) : QStringLiteral("32,39");
        if (*caso.total)
            EXPECT_EQ(mensagens, caso.acrescimo ? QStringList{perguntaAcrescimo} : QStringList{});
        else
            EXPECT_EQ(mensagens, QStringList{u("O valor líquido deve ser maior que zero.")});
        EXPECT_EQ(total, esperado);
        const QStringList quatro{Currency::deTexto(esperado)->formatar(4)};
        EXPECT_EQ(quatroCasas(QStringLiteral("select vlValor from Caixa")), quatro);
        EXPECT_EQ(quatroCasas(QStringLiteral("select vlValor - vlDesconto + vlAcrescimo from Lancto")), quatro);
        conferirTelaLivre();
    }
    responder = {};
}

// Ctrl+F3 on a sale with lines that take no discount (the biscuits on
// promotion): the new total typed was the amount due and paid, but the
// items were re-priced by the discount's share of the whole sale, applied
// only to the lines that take a discount, so the stored sale fell short of
// it: 100,00 typed and paid in cash, the sale stored and printed as 100,66.
// The typed total is what the sale is stored with, the till row and the
// Total shown the same figure; a surcharge the same way.
TEST_P(FechamentoVenda, NovoTotalComProdutosSemDescontoGravadoComoFoiPago) {
    const struct {
        const char* novoTotal;
        const char* total;   // the Total shown, paid and stored
        const char* recebido;
    } casos[] = {{"100", "100,00", "100"}, {"100,005", "100,01", "200"}, {"98,76", "98,76", "100"},
                 {"109,71", "109,71", "110"}, {"120,33", "120,33", "150"}, {"101,23", "101,23", "200"}};
    responder = [](const ui::Mensagem& m) { return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao; };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.novoTotal);
        recomecar();
        ler(QStringLiteral("7899999000039"));   // rice 24,90
        ler(QStringLiteral("2000013015006"));   // 1,500 kg of cheese, 74,85
        tela->edtQtdC->setText(QStringLiteral("3"));
        ler(QStringLiteral("7899999000091"));   // 3 biscuits on promotion, 2,49: no discount
        ler(QStringLiteral("7899999000022"));   // water 2,50
        ASSERT_EQ(tela->totaisNF->_vTotalProdutos, Currency::deBruto(1097200));
        QString total;
        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            descontoEmValor(p, caso.novoTotal);
            total = p.lblTotal->text();
            dinheiro(p, caso.recebido);
            confirmarPagamento(p);
        }));
        EXPECT_EQ(total, QString::fromUtf8(caso.total));
        const QStringList esperado{Currency::deTexto(QString::fromUtf8(caso.total))->formatar(4)};
        EXPECT_EQ(quatroCasas(QStringLiteral("select vlValor from Caixa")), esperado);
        EXPECT_EQ(quatroCasas(QStringLiteral("select vlValor - vlDesconto + vlAcrescimo from Lancto")), esperado);
        // The promotion's line keeps its price.
        EXPECT_EQ(linhas(modulo().conexao(), QStringLiteral("select count(*) from IteLcto where vlUnitario = 2.49"), "i"),
                  QStringList{QStringLiteral("1")});
        conferirTelaLivre();
    }
    responder = {};
}

// A surcharge of the payment screen (F3 with a negative percentage, Ctrl+F3
// with a total above the sale) raises the lines' prices at four decimals,
// which leaves the lines a centavo or so off the amount due: 33,01 paid on
// the three items (32,39) was stored as 33,02, and -1,11 % on the sale with
// the biscuits on promotion paid 110,85 and stored 110,86. The stored sale is
// what was paid; taken back (Esc), each line has its own price again.
TEST_P(FechamentoVenda, AcrescimoGravadoComoFoiPagoEDesfeitoNoPrecoDeCadaLinha) {
    const auto promocao = [this] {
        ler(QStringLiteral("7899999000039"));   // rice 24,90
        ler(QStringLiteral("2000013015006"));   // 1,500 kg of cheese, 74,85
        tela->edtQtdC->setText(QStringLiteral("3"));
        ler(QStringLiteral("7899999000091"));   // 3 biscuits on promotion, 2,49: no discount
        ler(QStringLiteral("7899999000022"));   // water 2,50
    };
    const struct {
        const char* nome;
        bool naPromocao;
        const char* percentual;   // F3; nullptr for Ctrl+F3
        const char* novoTotal;
        const char* total;        // paid and stored
    } casos[] = {
        {"Ctrl+F3 33,01", false, nullptr, "33,01", "33,01"},
        {"Ctrl+F3 33,005", false, nullptr, "33,005", "33,01"},
        {"Ctrl+F3 35,00", false, nullptr, "35,00", "35,00"},
        {"F3 -1,11 %", false, "-1,11", nullptr, "32,75"},
        {"promoção, F3 -1,11 %", true, "-1,11", nullptr, "110,85"},
        {"promoção, F3 -3,33 %", true, "-3,33", nullptr, "113,12"},
        {"promoção, Ctrl+F3 111,11", true, nullptr, "111,11", "111,11"},
    };
    permitir({QStringLiteral("615")});
    responder = [](const ui::Mensagem& m) { return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao; };
    const auto precos = [this] {
        QStringList r;
        for (const TItemNF* i : *tela->listaDeItensNF)
            r << i->_codigo + QLatin1Char('|') + i->_PrecoReal.formatar(4) + QLatin1Char('|') +
                     i->_precoUnitario.formatar(4) + QLatin1Char('|') + i->_precoTotal.formatar(2);
        return r;
    };
    const auto acrescentar = [](TfrmPagamento& p, const auto& caso) {
        if (caso.percentual) descontoEmPercentual(p, caso.percentual);
        else descontoEmValor(p, caso.novoTotal);
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        recomecar();
        if (caso.naPromocao) promocao();
        else tresItens();
        if (HasFatalFailure()) return;
        const QStringList antes = precos();
        const QString subtotal = tela->edtSubTotalC->text();

        // Taken back: the lines as they were.
        QString total;
        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            acrescentar(p, caso);
            total = p.lblTotal->text();
        }));
        EXPECT_EQ(total, QString::fromUtf8(caso.total));
        EXPECT_EQ(precos(), antes);
        EXPECT_EQ(tela->edtSubTotalC->text(), subtotal);

        // Paid: stored as paid.
        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            acrescentar(p, caso);
            total = p.lblTotal->text();
            dinheiro(p, "200");
            confirmarPagamento(p);
        }));
        EXPECT_EQ(total, QString::fromUtf8(caso.total));
        const QStringList esperado{Currency::deTexto(QString::fromUtf8(caso.total))->formatar(4)};
        EXPECT_EQ(quatroCasas(QStringLiteral("select vlValor from Caixa")), esperado);
        EXPECT_EQ(quatroCasas(QStringLiteral("select vlValor - vlDesconto + vlAcrescimo from Lancto")), esperado);
        conferirTelaLivre();
    }
    responder = {};
}

// Ctrl+F3 with a new total the lines that take a discount cannot reach: at
// or below what the lines on promotion make (7,47), the others would go to
// zero or below. It was taken: 5,00 due and paid, the other lines stored at
// 0,00 and the sale at 7,47. It is refused with the figure, the dialog stays
// for another total, and the sale is then paid and stored as typed.
TEST_P(FechamentoVenda, NovoTotalAbaixoDosProdutosSemDescontoRecusado) {
    permitir({QStringLiteral("613"), QStringLiteral("615")});
    responder = [](const ui::Mensagem& m) { return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao; };
    ler(QStringLiteral("7899999000039"));   // rice 24,90
    ler(QStringLiteral("2000013015006"));   // 1,500 kg of cheese, 74,85
    tela->edtQtdC->setText(QStringLiteral("3"));
    ler(QStringLiteral("7899999000091"));   // 3 biscuits on promotion, 2,49: no discount
    ler(QStringLiteral("7899999000022"));   // water 2,50
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        for (const char* novoTotal : {"5", "7,47"}) {
            SCOPED_TRACE(novoTotal);
            roteiro.roteiro().mostradas.clear();
            descontoEmValor(p, novoTotal);
            EXPECT_EQ(textosMostrados(),
                      QStringList{u("O valor líquido deve ser maior que R$ 7,47, o valor dos produtos que não podem "
                                    "ter desconto.")});
            EXPECT_EQ(p.lblTotal->text(), QStringLiteral("109,72"));
        }
        roteiro.roteiro().mostradas.clear();
        descontoEmValor(p, "7,48");
        EXPECT_EQ(p.lblTotal->text(), QStringLiteral("7,48"));
        dinheiro(p, "10");
        confirmarPagamento(p);
    }));
    responder = {};
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    db::Conexao& c = modulo().conexao();
    EXPECT_EQ(linhas(c, QStringLiteral("select vlValor from Caixa"), "m"), QStringList{QStringLiteral("7,48")});
    EXPECT_EQ(linhas(c, QStringLiteral("select vlValor - vlDesconto from Lancto"), "m"),
              QStringList{QStringLiteral("7,48")});
    conferirTelaLivre();
}

// A discount the payment screen put on the items stays on the sale when the
// screen is left (Esc), and F2 shows it again; a surcharge is taken back.
// The till stopped then (the screen closed without clearing and opened again
// on the same folder): the sale comes back with the same lines and total,
// and is stored and printed with them.
TEST_P(FechamentoVenda, DescontoDoPagamentoVoltaDepoisDaParada) {
    permitir({QStringLiteral("615")});
    struct Caso {
        const char* nome;
        std::function<void(TfrmPagamento&)> desconto;
        const char* total;
    };
    const Caso casos[] = {
        {"F3 10 %", [](TfrmPagamento& p) { descontoEmPercentual(p, "10"); }, "29,15"},
        {"F3 3,35 %", [](TfrmPagamento& p) { descontoEmPercentual(p, "3,35"); }, "31,31"},
        {"Ctrl+F3 30,00", [](TfrmPagamento& p) { descontoEmValor(p, "30,00"); }, "30,00"},
        {"Ctrl+F3 31,99", [](TfrmPagamento& p) { descontoEmValor(p, "31,99"); }, "31,99"},
        {"acréscimo a 35,00", [](TfrmPagamento& p) { descontoEmValor(p, "35,00"); }, "32,39"},
    };
    const auto linhasDaVenda = [this] {
        QStringList r;
        for (const TItemNF* i : *tela->listaDeItensNF)
            r << i->_codigo + QLatin1Char('|') + i->_PrecoReal.formatar(4) + QLatin1Char('|') +
                     i->_precoUnitario.formatar(4) + QLatin1Char('|') + i->_vDesconto.formatar(4);
        return r;
    };
    responder = [](const ui::Mensagem& m) { return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao; };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        tresItens();
        tela->preencherEspelhoNFDestinatario();   // as the identification writes it
        ASSERT_TRUE(f2([&](TfrmPagamento& p) { caso.desconto(p); }));
        const QString subtotal = tela->edtSubTotalC->text();
        EXPECT_EQ(subtotal, QStringLiteral("R$ ") + QString::fromLatin1(caso.total));
        const QStringList antes = linhasDaVenda();
        const Currency descontoAntes = tela->totaisNF->_vDesconto;

        fechar();   // the till stops: the mirror stays
        abrir(pasta.path(), [](TPrincipal& t) {
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
            t.isNFC = true;
        });
        permitir({QStringLiteral("615")});
        impressao.recibo.clear();
        roteiro.roteiro().mostradas.clear();
        tela->restaurarVendaPendente();
        ASSERT_TRUE(tela->listaDeItensNF);
        EXPECT_EQ(tela->edtSubTotalC->text(), subtotal);
        EXPECT_EQ(linhasDaVenda(), antes);
        EXPECT_EQ(tela->totaisNF->_vDesconto, descontoAntes);
        EXPECT_EQ(textosMostrados(),
                  QStringList{u("Existe uma venda em aberto. Pressione enter para recuperar as informações!")});

        Currency aPagar;
        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            aPagar = pagamentoComposto->valor - pagamentoComposto->valorDesconto;
            dinheiro(p, "50");
            confirmarPagamento(p);
        }));
        const Currency total = *Currency::deTexto(QString::fromLatin1(caso.total).replace(QLatin1Char(','), QLatin1Char('.')));
        EXPECT_EQ(aPagar, total);
        ASSERT_FALSE(impressao.numeros.isEmpty());
        const QString numero = impressao.numeros.last();
        EXPECT_EQ(arquivo_FechamentoVendaTest::linhas(modulo().conexao(),
                           QStringLiteral("select vlValor - vlDesconto + vlAcrescimo from Lancto where dsLancamento = '%1'")
                               .arg(numero),
                           "m"),
                  QStringList{total.formatar(2)});
        Currency gravadas;
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select nrQtd, vlUnitario from IteLcto where dsLancamento = :n"));
        q.param(QStringLiteral("n"), numero);
        q.open();
        for (; !q.eof(); q.next()) gravadas += decimal::valorDaLinha(q.campo(0).asFloat(), q.campo(1).asCurrency());
        EXPECT_EQ(gravadas, total);
        const QStringList& r = impressao.recibo;
        const auto linhaTotal = std::find_if(r.begin(), r.end(), [](const QString& l) { return l.startsWith(u"TOTAL"); });
        ASSERT_NE(linhaTotal, r.end()) << r.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(valorNoFimDaLinha(*linhaTotal), total);
        conferirTelaLivre();
    }
}

// The payment screen's 5 % left on the lines (the screen cancelled), then a
// line lowered with Ctrl+F10: a stop and the restore give back the lines and
// the total as they were.
TEST_P(FechamentoVenda, DescontoDoPagamentoECtrlF10VoltamIguaisDepoisDaParada) {
    permitir({permissao::ALTERAR_PRECO_ITEM});
    tresItens();
    ASSERT_TRUE(f2([&](TfrmPagamento& p) { descontoEmPercentual(p, "5"); }));
    respostas << QStringLiteral("1") << QStringLiteral("2");
    tecla(Qt::Key_F10, Qt::ControlModifier);
    const auto foto = [this] {
        QStringList r;
        if (tela->listaDeItensNF)
            for (const TItemNF* i : *tela->listaDeItensNF)
                r << QStringList{i->_codigo, i->_precoUnitario.formatar(4), i->_PrecoReal.formatar(4),
                                 i->_precoTotal.formatar(4), i->_PrecoRealTotal.formatar(4), i->_vDesconto.formatar(4)}
                         .join(QLatin1Char('/'));
        r << (tela->totaisNF ? tela->totaisNF->_vTotalNF.formatar(2) + QLatin1Char('/') +
                                   tela->totaisNF->_vDesconto.formatar(2)
                             : QString());
        r << tela->percentualDoPagamento.formatar(4);
        return r;
    };
    const QStringList antes = foto();
    // The lowered line takes the 5 % again: 2,00 sold at 1,90.
    ASSERT_EQ(antes.first(), QStringLiteral("2/1,9000/2,0000/1,9000/2,0000/0,1000"));
    ASSERT_EQ(antes.back(), QStringLiteral("5,0000"));
    fechar();
    abrir(pasta.path(), [](TPrincipal& t) {
        t.vTurno = QStringLiteral("1");
        t.numeroDoCaixaECF = QStringLiteral("01");
        t.isNFC = true;
    });
    tela->restaurarVendaPendente();
    EXPECT_EQ(foto(), antes) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
}

// GERENTE releases 15 % on the payment screen (CAIXA holds 613 only; the
// company's limit is 10 %): the release waits for the sale's number. The
// discount undone before the sale is stored (0 % typed, the subtotal typed
// as the new total, a surcharge taken or refused) takes the release with it:
// no event names a discount the stored sale does not have. A discount that
// stays (also after a line is cancelled with the payment screen left) is
// recorded once, with the amount stored.
TEST_P(FechamentoVenda, LiberacaoDoSupervisorSoFicaComODescontoGravado) {
    struct Caso {
        const char* nome;
        std::function<void()> depois;   // after the release, before the paying F2
        QStringList eventos;                             // dsEvento|vlValor|cdUsuario, option 18
        const char* descontoGravado;
    };
    const auto naMesmaTela = [this](std::function<void(TfrmPagamento&)> passo) -> std::function<void()> {
        return [this, passo] { ASSERT_TRUE(f2([&](TfrmPagamento& p) { passo(p); })); };
    };
    const Caso casos[] = {
        {"15 % mantido", {}, {u("Autorizou desconto de 15,0000 %, (ACIMA do limite)|4,86|6")}, "4,86"},
        {"15 % e depois 0 %", naMesmaTela([](TfrmPagamento& p) { descontoEmPercentual(p, "0"); }), {}, "0,00"},
        {"15 % e depois o subtotal como novo total",
         naMesmaTela([](TfrmPagamento& p) { descontoEmValor(p, "32,39"); }), {}, "0,00"},
        {"15 % e depois 5 % dentro do limite", naMesmaTela([](TfrmPagamento& p) { descontoEmPercentual(p, "5"); }),
         {u("Deu um desconto de 5,0000 %, (DENTRO do limite)|1,62|5")}, "1,62"},
        {"15 % e depois acréscimo a 35,00", naMesmaTela([](TfrmPagamento& p) { descontoEmValor(p, "35,00"); }), {},
         "0,00"},
        {"15 % e depois 35,00 sem o acréscimo", naMesmaTela([this](TfrmPagamento& p) {
             const auto sim = responder;
             responder = [](const ui::Mensagem& m) { return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Nao : m.padrao; };
             descontoEmValor(p, "35,00");
             responder = sim;
         }),
         {}, "0,00"},
        {"15 % e a linha de 24,90 cancelada depois de sair do pagamento",
         [this] {
             respostas << QStringLiteral("2");
             tecla(Qt::Key_F3);
             EXPECT_EQ(celula(2, 7), QStringLiteral("Cancelado"));
         },
         {u("Autorizou desconto de 15,0000 %, (ACIMA do limite)|1,13|6")}, "1,13"},
    };
    permitir({permissao::CANCELAR_VENDA_OU_ITEM});
    responder = [](const ui::Mensagem& m) { return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao; };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("delete from LogEventos"));
        tresItens();
        {
            // GERENTE's password on the release dialog.
            Vigia vigia = Vigia::quandoAbrir<TfrmVerificarPermissao>([](TfrmVerificarPermissao& d) {
                d.cbbUsuario->setCurrentText(QStringLiteral("GERENTE"));
                d.EdtSenha->setFocus();
                QTest::keyClicks(d.EdtSenha, QStringLiteral("456"));
                QTest::keyClick(d.EdtSenha, Qt::Key_Return);
                if (d.isVisible()) d.reject();
            });
            ASSERT_TRUE(f2([&](TfrmPagamento& p) { descontoEmPercentual(p, "15"); }));
            EXPECT_TRUE(vigia.rodou());
        }
        ASSERT_EQ(tela->totaisNF->_vDesconto, Currency::deBruto(48600));
        if (caso.depois) { ASSERT_NO_FATAL_FAILURE(caso.depois()); }
        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            dinheiro(p, "50");
            confirmarPagamento(p);
        }));
        ASSERT_FALSE(impressao.numeros.isEmpty());
        const QString numero = impressao.numeros.last();
        db::Conexao& c = modulo().conexao();
        EXPECT_EQ(linhas(c, QStringLiteral("select vlDesconto from Lancto where dsLancamento = '%1'").arg(numero), "m"),
                  QStringList{QString::fromLatin1(caso.descontoGravado)});
        EXPECT_EQ(linhas(c,
                         QStringLiteral("select dsEvento, vlValor, cdUsuario from LogEventos where cdOpcao = '18' "
                                        "order by dsEvento"),
                         "tmi"),
                  caso.eventos);
        EXPECT_EQ(linhas(c, QStringLiteral("select distinct dsLancamento from LogEventos where cdOpcao = '18'"), "t"),
                  caso.eventos.isEmpty() ? QStringList{} : QStringList{numero});
        conferirTelaLivre();
        recomecar();
    }
}

} // namespace arquivo_FechamentoVendaTest
