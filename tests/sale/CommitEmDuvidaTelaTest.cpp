// A sale whose COMMIT reached the server but whose answer was lost, with the
// server then out of reach, on the real sale screen (PostgreSQL, through the
// suite's proxy): the operator is told, F2, F4 and new items are refused, the
// mark stays beside the mirror files; the program "restarted" (a new main
// window on the same folder, as the login builds it) settles the launch
// before it restores anything. Whether the server is back at the restart or
// only later, the sale is stored once and never comes back on screen.
// Also: a mark that names another till's sale (a number freed and reused)
// never discards this till's unsold sale.

#include <gtest/gtest.h>

#include "core/ConexaoBanco.h"
#include "core/NotaEletronica.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/db/Query.h"
#include "platform/db/StringConexao.h"
#include "sale/store/ComandaJuncao.h"
#include "sale/store/ConfirmacaoLancamento.h"
#include "sale/store/EspelhoVenda.h"
#include "sale/store/GravacaoVenda.h"
#include "sale/store/MarcasPrevenda.h"
#include "payment/ClassesPagamento.h"
#include "platform/Excecao.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/fixtures/LogDoPrograma.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/EntradasDoOperador.h"
#include "sale/dialogs/FrmEditarItem.h"
#include "tests/sale/CenarioTela.h"

#include <functional>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CommitEmDuvidaTelaTest {

namespace {

class ImpressaoContada : public IImpressaoPedidoVenda {
public:
    void imprimirPedido(TPrincipal& principal) override { numeros << principal.numeroDaNota; }
    QStringList numeros;
};

qint64 contar(db::Conexao& c, const QString& sql) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    return q.campo(0).asLargeInt();
}

class CommitEmDuvidaNaTela : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        proxy = proxyNaFrente(banco().stringConexao());
        ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
        // The till's connection goes through the proxy; the checks go straight.
        modulo().conexao().definirStringConexao(conexaoPeloProxy(banco().stringConexao(), *proxy));
        modulo().conexao().abrir();
        admin = banco().novaConexao(QStringLiteral("Admin"));
        anteriorImpressao = definirImpressaoPedidoVenda(&impressao);
        entrar();
    }

    void TearDown() override {
        if (proxy) proxy->recusarConexoes(false);
        fechar();
        pagamentoComposto.reset();
        definirImpressaoPedidoVenda(anteriorImpressao);
        admin.reset();
        TesteEmModulo::TearDown();
        proxy.reset();
    }

    // The sale screen as the login leaves it (the restore included).
    void entrar() {
        abrir(pasta.path(), [](TPrincipal& t) {
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
            t.isNFC = true;
        });
    }

    // Products 2, 3 and 5 to the final consumer, paid in cash: 32,39.
    void venderTresItens() {
        consumidorFinal();
        tela->preencherEspelhoNFDestinatario();
        for (const char* codigo : {"2", "3", "5"}) ler(QString::fromLatin1(codigo));
        ASSERT_TRUE(tela->listaDeItensNF) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        ASSERT_EQ(tela->listaDeItensNF->Count(), 3) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    }

    qint64 vendas() { return contar(*admin, QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")); }
    // The sale's event-log rows ("Pedido KE", option 8) of the launch.
    qint64 registrosDaVenda(const QString& numero) {
        return contar(*admin, QStringLiteral("select count(*) from LogEventos where dsLancamento = '%1' and cdOpcao = "
                                             "'8' and dsDocumento = 'Pedido KE '")
                                  .arg(numero));
    }

    // F2 on the sale on screen, paid in cash (50,00), with the COMMIT cut
    // as `corte` says and every new connection refused.
    void pagarComCommitCortado(ProxyPostgres::Corte corte) {
        proxy->cortarNo("COMMIT", corte);
        proxy->recusarConexoes(true);
        ASSERT_TRUE(f2([](TfrmPagamento& p) {
            pagarEmDinheiro(p, QStringLiteral("50"));
            confirmarPagamento(p);
        }));
    }

    // The server finishes the COMMIT it received on its own time: nothing
    // of the till waited for it.
    void esperarVendaGravada() {
        ASSERT_TRUE(proxy->esperarRespostasPendentes()) << "o COMMIT cortado ficou sem resposta";
        ASSERT_EQ(vendas(), 1);
    }

    // The program stops and starts again on the same folder, the login's
    // restore included; what it shows from then on is kept.
    void reiniciar(bool servidorDeVolta) {
        fechar();
        pagamentoComposto.reset();
        roteiro.roteiro().mostradas.clear();
        if (servidorDeVolta) proxy->recusarConexoes(false);
        entrar();
        tela->restaurarVendaPendente();
    }

    // Everything of the in-doubt launch is refused with the one message.
    void tudoRecusado(const QString& duvida) {
        roteiro.roteiro().mostradas.clear();
        EXPECT_FALSE(f2()) << "F2 mostrou a tela de pagamento";
        EXPECT_EQ(textosMostrados(), QStringList{duvida});
        roteiro.roteiro().mostradas.clear();
        tecla(Qt::Key_F4);
        EXPECT_EQ(textosMostrados(), QStringList{duvida});
        EXPECT_TRUE(existe(nomeEspelhoGravado()));
        EXPECT_TRUE(existe(nomeEspelhoItens()));
        EXPECT_TRUE(existe(nomeEspelhoDestinatario()));
        EXPECT_EQ(vendas(), 1);
    }

    // The whole road: the answer cut, the restart, the settling.
    void reiniciarComOuSemServidor(bool servidorVoltaNoReinicio);
    // The sale's COMMIT cut as `corte` says behind a connection pooler, the
    // server reachable.
    void vendaEmDuvidaAtrasDeUmIntermediario(ProxyPostgres::Corte corte, bool chegou);

    QTemporaryDir pasta;
    std::unique_ptr<ProxyPostgres> proxy;
    std::unique_ptr<db::Conexao> admin;
    ImpressaoContada impressao;
    IImpressaoPedidoVenda* anteriorImpressao = nullptr;
};

} // namespace

// Behind a connection pooler the till can never end the session its store
// ran on, so the look-up claims the sale's key instead: the COMMIT that
// reached the server is found stored at once (printed once, nothing told);
// the one that never did is told not stored, the mark goes, and the next F2
// stores the sale once under a new key (under the claimed one it would read
// as stored and store nothing). Nothing waits for a look-up that can never
// tell.
void CommitEmDuvidaNaTela::vendaEmDuvidaAtrasDeUmIntermediario(ProxyPostgres::Corte corte, bool chegou) {
    fechar();
    modulo().conexao().fechar();
    proxy->comoIntermediario(true);
    modulo().conexao().abrir();
    ASSERT_FALSE(modulo().conexao().sessaoSemConfirmacao().isEmpty());
    entrar();
    roteiro.roteiro().mostradas.clear();

    venderTresItens();
    proxy->cortarNo("COMMIT", corte);
    ASSERT_TRUE(f2([](TfrmPagamento& p) {
        pagarEmDinheiro(p, QStringLiteral("50"));
        confirmarPagamento(p);
    }));
    EXPECT_EQ(proxy->cortesFeitos(), 1);
    if (!chegou) {
        EXPECT_EQ(textosMostrados(),
                  QStringList{QStringLiteral("Não foi possível salvar o lançamento de número: 000001. Motivo: ") +
                              motivoCommitNaoGravado()});
        EXPECT_EQ(vendas(), 0);
        EXPECT_FALSE(existe(nomeEspelhoGravado()));
        EXPECT_FALSE(tela->listaDeItensEstaVazia());
        roteiro.roteiro().mostradas.clear();
        f2([](TfrmPagamento& p) {
            pagarEmDinheiro(p, QStringLiteral("50"));
            confirmarPagamento(p);
        });
    }
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(vendas(), 1);
    EXPECT_EQ(contar(*admin, QStringLiteral("select count(*) from IteLcto")), 3);
    EXPECT_EQ(impressao.numeros, QStringList{QStringLiteral("000001")});
    EXPECT_EQ(registrosDaVenda(QStringLiteral("000001")), 1);
    EXPECT_TRUE(tela->listaDeItensEstaVazia());
    EXPECT_FALSE(existe(nomeEspelhoGravado()));
    EXPECT_FALSE(existe(nomeEspelhoItens()));
}

void CommitEmDuvidaNaTela::reiniciarComOuSemServidor(bool servidorVoltaNoReinicio) {
    const QString duvida = mensagemConfirmacaoImpossivel(QStringLiteral("000001"));
    {
        venderTresItens();
        const QByteArray itensNoEspelho = bytes(nomeEspelhoItens());
        ASSERT_NO_FATAL_FAILURE(pagarComCommitCortado(ProxyPostgres::Corte::DepoisDeChegar));
        EXPECT_EQ(proxy->cortesFeitos(), 1);
        EXPECT_EQ(textosMostrados(), QStringList{duvida});
        ASSERT_NO_FATAL_FAILURE(esperarVendaGravada());
        EXPECT_TRUE(impressao.numeros.isEmpty());
        EXPECT_EQ(tela->listaDeItensNF->Count(), 3);
        tudoRecusado(duvida);
        // No item joins the sale in doubt, nor its mirror.
        ler(QStringLiteral("2"));
        EXPECT_EQ(tela->listaDeItensNF->Count(), 3);
        EXPECT_EQ(bytes(nomeEspelhoItens()), itensNoEspelho);

        // The program stops and starts again on the same folder.
        reiniciar(servidorVoltaNoReinicio);
        if (!servidorVoltaNoReinicio) {
            // Nothing restored, nothing dropped: the launch stays in doubt.
            EXPECT_EQ(textosMostrados(), QStringList{duvida});
            EXPECT_TRUE(tela->listaDeItensEstaVazia());
            ASSERT_TRUE(tela->lancamentoEmDuvidaDoLogin);
            tudoRecusado(duvida);
            // Leaving the program (which deletes the mirror) keeps what settles it.
            tela->apagarEspelhos();
            EXPECT_TRUE(existe(nomeEspelhoGravado()));
            EXPECT_TRUE(existe(nomeEspelhoItens()));
            ler(QStringLiteral("2"));
            EXPECT_TRUE(tela->listaDeItensEstaVazia());
            EXPECT_EQ(bytes(nomeEspelhoItens()), itensNoEspelho);
            // Back: F2 settles it (stored), and tells.
            proxy->recusarConexoes(false);
            roteiro.roteiro().mostradas.clear();
            EXPECT_FALSE(f2());
            ASSERT_EQ(textosMostrados().size(), 1) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
            EXPECT_EQ(textosMostrados()[0], QStringLiteral("O lançamento 000001 foi gravado."));
        } else {
            // Told once, at the login, that it was stored.
            EXPECT_EQ(textosMostrados(), QStringList{QStringLiteral("O lançamento 000001 foi gravado.")});
        }
        EXPECT_FALSE(tela->lancamentoEmDuvidaDoLogin);
        EXPECT_TRUE(tela->listaDeItensEstaVazia());
        EXPECT_FALSE(tela->existeVendaPendente);
        EXPECT_FALSE(existe(nomeEspelhoItens()));
        EXPECT_FALSE(existe(nomeEspelhoDestinatario()));
        EXPECT_FALSE(existe(nomeEspelhoGravado()));
        EXPECT_EQ(vendas(), 1);
        EXPECT_EQ(contar(*admin, QStringLiteral("select count(*) from IteLcto")), 3);
        EXPECT_EQ(contar(*admin, QStringLiteral("select nrPedidos from Sequencial")), 1);
        EXPECT_EQ(contar(*admin, QStringLiteral("select count(*) from LogEventos where dsEvento = "
                                                "'Espelho de venda já gravada descartado'")),
                  1);
        // The sale's own row committed with it, once: the look-up that
        // settled it wrote no second one.
        EXPECT_EQ(registrosDaVenda(QStringLiteral("000001")), 1);

        // The till sells on: the next sale takes the next number.
        roteiro.roteiro().mostradas.clear();
        venderTresItens();
        ASSERT_TRUE(f2([](TfrmPagamento& p) {
            pagarEmDinheiro(p, QStringLiteral("50"));
            confirmarPagamento(p);
        }));
        EXPECT_EQ(impressao.numeros, QStringList{QStringLiteral("000002")});
        EXPECT_EQ(vendas(), 2);
    }
}

// The database out of reach while the sale is rung up (the till's backend
// gone, every new connection refused): each handler that needs it adds or
// changes nothing and tells what it could not do with the connection's
// text, and the program's log has it; nothing is swallowed without a word.
// A code scanned is told with the code typed; the release of a delivery's
// pre-sale (F4 on a comanda sale) with the pre-sale's number.
TEST_P(CommitEmDuvidaNaTela, HandlersComOBancoForaDizemAConexao) {
    const struct {
        const char* nome;
        std::function<void()> acao;
        QString inicio;
    } casos[] = {
        {"código lido", [this] { ler(QStringLiteral("3")); },
         QStringLiteral("O código 3 não foi lançado.")},
        {"pré-venda da comanda liberada", [this] { tela->CancelaVendaCartaoComanda(7); },
         QStringLiteral("A pré-venda 7 não pôde ser liberada; as comandas continuam como estavam.")},
    };
    consumidorFinal();
    tela->preencherEspelhoNFDestinatario();
    ler(QStringLiteral("2"));
    ASSERT_EQ(tela->listaDeItensNF->Count(), 1);
    proxy->recusarConexoes(true);
    admin->executar(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where pid <> "
                                   "pg_backend_pid() and datname = current_database()"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        roteiro.roteiro().mostradas.clear();
        LogDoPrograma log;
        c.acao();
        const QStringList textos = textosMostrados();
        ASSERT_EQ(textos.size(), 1) << textos.join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(textos[0].startsWith(c.inicio)) << textos[0].toStdString();
        EXPECT_TRUE(textos[0].contains(QStringLiteral("banco de dados"))) << textos[0].toStdString();
        EXPECT_EQ(tela->listaDeItensNF->Count(), 1);
        EXPECT_TRUE(log.texto().contains(c.inicio.simplified())) << log.texto().toStdString();
    }
    proxy->recusarConexoes(false);
}

TEST_P(CommitEmDuvidaNaTela, ServidorDeVoltaNoReinicioNadaVoltaEGravaUmaVez) { reiniciarComOuSemServidor(true); }

// The sale's event-log row commits with the sale. The connection dropped
// right after the COMMIT's answer (at the next statement): before, the row
// was written after the COMMIT on its own, so it was lost and the operator
// read «…foi salvo, mas o registro de eventos falhou»; now the launch has its
// one row and the operator is told nothing false. The COMMIT's own answer
// lost and settled by F2's look-up: the row is there once, never written
// again by the look-up. Neither comes back at the next start.
TEST_P(CommitEmDuvidaNaTela, RegistroDeEventosDaVendaUmaVezComOCommit) {
    const struct {
        const char* nome;
        QByteArray comando;
        ProxyPostgres::Corte corte;
    } casos[] = {
        {"conexão cortada logo depois do COMMIT", "Update OperacaoCaixa Set dtConcluida",
         ProxyPostgres::Corte::AntesDeChegar},
        {"resposta do COMMIT perdida", "COMMIT", ProxyPostgres::Corte::DepoisDeChegar},
    };
    int vendidas = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString numero = QStringLiteral("%1").arg(++vendidas, 6, 10, QLatin1Char('0'));
        roteiro.roteiro().mostradas.clear();
        venderTresItens();
        proxy->cortarNo(c.comando, c.corte);
        ASSERT_TRUE(f2([](TfrmPagamento& p) {
            pagarEmDinheiro(p, QStringLiteral("50"));
            confirmarPagamento(p);
        }));
        EXPECT_EQ(proxy->cortesFeitos(), vendidas);
        EXPECT_EQ(vendas(), vendidas);
        for (const QString& t : textosMostrados())
            EXPECT_FALSE(t.contains(QStringLiteral("registro de eventos"))) << t.toStdString();
        EXPECT_EQ(registrosDaVenda(numero), 1);
        EXPECT_TRUE(tela->listaDeItensEstaVazia());
        EXPECT_FALSE(existe(nomeEspelhoGravado()));
    }
    reiniciar(true);
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(registrosDaVenda(QStringLiteral("000001")), 1);
    EXPECT_EQ(registrosDaVenda(QStringLiteral("000002")), 1);
}

TEST_P(CommitEmDuvidaNaTela, ServidorForaDoArNoReinicioTudoEsperaEGravaUmaVez) { reiniciarComOuSemServidor(false); }

// The COMMIT never reached the server (cut on its way) and the server is out
// of reach, then still out of reach at the restart: the launch stays in doubt
// with nothing restored; once the server answers, F2 finds it was not stored
// and the sale comes back on screen from its mirror, to be paid and stored
// once. No unsold sale is dropped.
TEST_P(CommitEmDuvidaNaTela, CommitQueNaoChegouVoltaATelaEGravaUmaVez) {
    const QString duvida = mensagemConfirmacaoImpossivel(QStringLiteral("000001"));
    venderTresItens();
    const Currency total = tela->totaisNF->_vTotalNF;
    ASSERT_NO_FATAL_FAILURE(pagarComCommitCortado(ProxyPostgres::Corte::AntesDeChegar));
    EXPECT_EQ(textosMostrados(), QStringList{duvida});
    EXPECT_EQ(vendas(), 0);

    reiniciar(false);
    EXPECT_EQ(textosMostrados(), QStringList{duvida});
    EXPECT_TRUE(tela->listaDeItensEstaVazia());

    proxy->recusarConexoes(false);
    roteiro.roteiro().mostradas.clear();
    EXPECT_FALSE(f2());
    const QStringList textos = textosMostrados();
    ASSERT_EQ(textos.size(), 2) << textos.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(textos[0].contains(QStringLiteral("000001 não está"))) << textos[0].toStdString();
    EXPECT_TRUE(textos[1].startsWith(QStringLiteral("Existe uma venda em aberto"))) << textos[1].toStdString();
    EXPECT_FALSE(tela->lancamentoEmDuvidaDoLogin);
    ASSERT_FALSE(tela->listaDeItensEstaVazia());
    EXPECT_EQ(tela->listaDeItensNF->Count(), 3);
    EXPECT_EQ(tela->totaisNF->_vTotalNF, total);
    EXPECT_EQ(vendas(), 0);

    roteiro.roteiro().mostradas.clear();
    ASSERT_TRUE(f2([](TfrmPagamento& p) {
        pagarEmDinheiro(p, QStringLiteral("50"));
        confirmarPagamento(p);
    }));
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(impressao.numeros, QStringList{QStringLiteral("000001")});
    EXPECT_EQ(vendas(), 1);
    EXPECT_EQ(contar(*admin, QStringLiteral("select count(*) from IteLcto")), 3);
    EXPECT_TRUE(tela->listaDeItensEstaVazia());
    EXPECT_FALSE(existe(nomeEspelhoItens()));
    EXPECT_FALSE(existe(nomeEspelhoGravado()));
}

// A pre-sale loaded with F5 keeps the pre-sale's number, so its store never
// takes the counter. Its COMMIT is slowed (a deferred trigger sleeping 2 s)
// and its answer cut: the screen's look-up waits for the store still in
// progress and finds it stored; the receipt, the mirror clean-up, the reset,
// the pre-sale's mark and the event-log line all happen exactly once, and a
// second F2 stores nothing more.
TEST_P(CommitEmDuvidaNaTela, CommitLentoDePrevendaEsperadoPelaConsulta) {
    admin->executar(QStringLiteral("CREATE FUNCTION kelv_commit_lento() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                   "BEGIN PERFORM pg_sleep(2); RETURN NULL; END $$"));
    admin->executar(QStringLiteral("CREATE CONSTRAINT TRIGGER commit_lento AFTER INSERT ON Lancto DEFERRABLE "
                                   "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION kelv_commit_lento()"));
    {
        db::Query q(*admin);
        q.setSQL(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dsFlag, dtEmissao, nrDesconto, "
                                "vlValor, vlTaxaEntrega, dsFormatacao, tipoPedido, dsImpresso, dsEmUso, Conferido, "
                                "nrObjeto) values (123, 4, 2, '', :d, 0, 29.9, 0, '0', 'P', 'N', 'N', 1, 0)"));
        q.param(QStringLiteral("d"), QDateTime(QDate::currentDate(), QTime(9, 0)));
        q.execSQL();
        struct Item {
            int produto;
            double quantidade;
            double preco;
        };
        int k = 0;
        for (const Item& i : {Item{2, 2, 2.5}, Item{3, 1, 24.9}}) {
            q.setSQL(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                    "vlDesconto, valorDesconto, descontoItem, dsSituacao) values (123, :k, :p, :q, "
                                    ":preco, :preco, 0, 0, 'A')"));
            q.param(QStringLiteral("k"), ++k);
            q.param(QStringLiteral("p"), i.produto);
            q.param(QStringLiteral("q"), i.quantidade);
            q.param(QStringLiteral("preco"), i.preco);
            q.execSQL();
        }
    }
    {
        // The customer's identification opens filled: the seller and F2.
        Vigia v = Vigia::quandoAbrir<TFrmNotaCidada>([](TFrmNotaCidada& f) {
            f.cbbVendedor->setFocus();
            if (f.cbbVendedor->currentIndex() < 0) QTest::keyClick(f.cbbVendedor, Qt::Key_Down);
            QTest::keyClick(f.cbbVendedor, Qt::Key_F2);
        });
        tecla(Qt::Key_F5);
        ASSERT_EQ(QApplication::focusWidget(), tela->edtPrevendaC);
        QTest::keyClicks(tela->edtPrevendaC, QStringLiteral("123"));
        QTest::keyClick(tela->edtPrevendaC, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_TRUE(v.rodou()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    }
    ASSERT_EQ(tela->listaDeItensNF->Count(), 2) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    ASSERT_TRUE(existe(nomeEspelhoItens()));
    roteiro.roteiro().mostradas.clear();

    proxy->cortarNo("COMMIT", ProxyPostgres::Corte::DepoisDeChegar);
    QElapsedTimer relogio;
    relogio.start();
    ASSERT_TRUE(f2([](TfrmPagamento& p) {
        pagarEmDinheiro(p, QStringLiteral("30"));
        confirmarPagamento(p);
    }));
    EXPECT_GE(relogio.elapsed(), 1500) << "a consulta não esperou o COMMIT em andamento";
    EXPECT_EQ(proxy->cortesFeitos(), 1);
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();

    auto tudoUmaVez = [this] {
        EXPECT_EQ(impressao.numeros, QStringList{QStringLiteral("000123")});
        EXPECT_TRUE(tela->listaDeItensEstaVazia());
        EXPECT_FALSE(tela->existeVendaPendente);
        EXPECT_FALSE(tela->lancamentoEmDuvidaDoLogin);
        EXPECT_FALSE(existe(nomeEspelhoItens()));
        EXPECT_FALSE(existe(nomeEspelhoDestinatario()));
        EXPECT_FALSE(existe(nomeEspelhoGravado()));
        EXPECT_EQ(vendas(), 1);
        EXPECT_EQ(contar(*admin, QStringLiteral("select count(*) from Lancto where dsLancamento = '000123'")), 1);
        EXPECT_EQ(contar(*admin, QStringLiteral("select count(*) from IteLcto")), 2);
        EXPECT_EQ(contar(*admin, QStringLiteral("select count(*) from Orcamento where nrOrcamento = 123 and "
                                                "dsLancamento_1 = '000123'")),
                  1);
        EXPECT_EQ(contar(*admin, QStringLiteral("select count(*) from LogEventos where dsLancamento = '000123'")), 1);
        // The counter is not a pre-sale sale's.
        EXPECT_EQ(contar(*admin, QStringLiteral("select nrPedidos from Sequencial")), 0);
    };
    tudoUmaVez();

    // A second F2 finds nothing to store.
    roteiro.roteiro().mostradas.clear();
    EXPECT_FALSE(f2());
    tudoUmaVez();
}

// While the sale's COMMIT is in doubt, every action that would change what
// the store writes is refused with the one message, the sale and its mirror
// untouched: F3 and the line cancellation itself, the unit-price change
// (Ctrl+F10 and the routine the release calls), the quantity, the customer,
// the discounts, a pre-sale or comanda, new items (refused before the code
// is looked up), F4 and the reset. F2 only
// looks the launch up again: once the server answers (the COMMIT had not
// arrived), the same sale is stored once, at the total that was paid.
// (Before, F3 and the price change were accepted and rewrote the mirror, and
// the sale was then stored with lines the payment did not cover.)
TEST_P(CommitEmDuvidaNaTela, CadaAcaoQueMudaAVendaRecusadaAteOF2Resolver) {
    const QString duvida = mensagemConfirmacaoImpossivel(QStringLiteral("000001"));
    venderTresItens();
    const Currency total = tela->totaisNF->_vTotalNF;
    const QByteArray itensNoEspelho = bytes(nomeEspelhoItens());
    ASSERT_NO_FATAL_FAILURE(pagarComCommitCortado(ProxyPostgres::Corte::AntesDeChegar));
    EXPECT_EQ(textosMostrados(), QStringList{duvida});

    // Told once for each key or action (a code typed is refused key by key).
    const auto recusada = [&](const char* acao, const std::function<void()>& fazer, int vezes = 1) {
        SCOPED_TRACE(acao);
        roteiro.roteiro().mostradas.clear();
        fazer();
        QApplication::processEvents();
        EXPECT_EQ(textosMostrados(), QStringList(vezes, duvida));
        EXPECT_EQ(tela->listaDeItensNF->Count(), 3);
        EXPECT_EQ(tela->totaisNF->_vTotalNF, total);
        EXPECT_EQ(bytes(nomeEspelhoItens()), itensNoEspelho);
    };
    recusada("F3", [&] { tecla(Qt::Key_F3); });
    recusada("cancelamento da linha", [&] { EXPECT_FALSE(tela->cancelarItem(1)); });
    recusada("Ctrl+F10", [&] { tecla(Qt::Key_F10, Qt::ControlModifier); });
    recusada("alteração do preço", [&] { EXPECT_FALSE(tela->alterarPrecoUnitarioNFCe()); });
    recusada("quantidade", [&] { caractere('+'); });
    // With lines on screen the identification would open over the sale.
    recusada("cliente", [&] {
        const Vigia aberta = Vigia::quandoAbrir<TFrmNotaCidada>([](TFrmNotaCidada& f) {
            ADD_FAILURE() << "a identificação do cliente abriu sobre a venda em dúvida";
            static_cast<QDialog&>(f).reject();
        });
        EXPECT_FALSE(tela->subirTelaDestinatario(-1, -1, Currency()));
    });
    recusada("desconto em valor", [&] { tecla(Qt::Key_F3, Qt::ControlModifier); });
    recusada("pré-venda", [&] { tecla(Qt::Key_F5); });
    recusada("comanda", [&] { tecla(Qt::Key_F6); });
    recusada("item novo", [&] { ler(QStringLiteral("2")); }, 2);
    recusada("F4", [&] { tecla(Qt::Key_F4); });
    recusada("limpeza da tela", [&] { tela->cancelarTela(1, false, false); });
    recusada("F2 com o servidor fora do alcance", [&] { EXPECT_FALSE(f2()); });
    EXPECT_EQ(vendas(), 0);

    // The server answers: F2 finds it was not stored and stores this sale once.
    proxy->recusarConexoes(false);
    roteiro.roteiro().mostradas.clear();
    EXPECT_FALSE(f2()) << "F2 mostrou a tela de pagamento de novo";
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(impressao.numeros, QStringList{QStringLiteral("000001")});
    EXPECT_EQ(vendas(), 1);
    EXPECT_EQ(contar(*admin, QStringLiteral("select count(*) from IteLcto")), 3);
    EXPECT_EQ(contar(*admin, QStringLiteral("select count(*) from LogEventos where dsEvento like 'Pedido KE%'")), 1);
    EXPECT_TRUE(tela->listaDeItensEstaVazia());
    EXPECT_FALSE(existe(nomeEspelhoGravado()));
    // The screen takes the next sale (its customer as the first sale's).
    roteiro.roteiro().mostradas.clear();
    EXPECT_FALSE(tela->dest);
    consumidorFinal();
    tela->preencherEspelhoNFDestinatario();
    ler(QStringLiteral("2"));
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(tela->listaDeItensNF->Count(), 1);
}

// A sale found stored at the login (its COMMIT's answer lost, the program
// stopped) has its own event-log row ("Pedido KE") once: it committed with
// the sale, and neither login writes it again.
TEST_P(CommitEmDuvidaNaTela, VendaAchadaGravadaNoLoginGanhaSeuRegistroUmaVez) {
    venderTresItens();
    ASSERT_NO_FATAL_FAILURE(pagarComCommitCortado(ProxyPostgres::Corte::DepoisDeChegar));
    ASSERT_NO_FATAL_FAILURE(esperarVendaGravada());
    const auto pedidos = [this] {
        return contar(*admin, QStringLiteral("select count(*) from LogEventos where dsEvento like 'Pedido KE%' and "
                                             "dsLancamento = '000001' and cdUsuario = 5"));
    };
    EXPECT_EQ(pedidos(), 1);
    // What the first login finds, put back before the second (a stop before
    // the files went): the row is still not written twice.
    QMap<QString, QByteArray> arquivos;
    for (const QString& nome : {nomeEspelhoGravado(), nomeEspelhoItens(), nomeEspelhoDestinatario()})
        arquivos[nome] = bytes(nome);
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        fechar();
        pagamentoComposto.reset();
        proxy->recusarConexoes(false);
        for (auto it = arquivos.cbegin(); it != arquivos.cend(); ++it) {
            QFile f(QDir(pasta.path()).filePath(it.key()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(it.value());
        }
        roteiro.roteiro().mostradas.clear();
        entrar();
        tela->restaurarVendaPendente();
        // Told once each time: stored; the second time its steps had been
        // claimed already, so the order may not have come out.
        ASSERT_EQ(textosMostrados().size(), 1) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(textosMostrados()[0], vez == 0 ? QStringLiteral("O lançamento 000001 foi gravado.")
                                                 : QStringLiteral("O lançamento 000001 foi gravado. O pedido pode não ter "
                                                                  "sido impresso: se preciso, reimprima-o em Outras opções "
                                                                  "(F9), \"Reimprimir Pedido...\"."));
        EXPECT_TRUE(tela->listaDeItensEstaVazia());
        EXPECT_EQ(pedidos(), 1);
    }
    EXPECT_EQ(vendas(), 1);
}

// A launch left in doubt at the last stop (the server out of reach at the
// login) freezes the NF-e tab too: a code typed into the tab's code field is
// refused key by key with the in-doubt message, and nothing changes (no
// line, the field as it was, the mirror as it was). F2 on
// the tab with the server still out of reach says the same; once it answers,
// F2 settles the launch (stored: told once) and the tab takes the code.
TEST_P(CommitEmDuvidaNaTela, CodigoNaAbaDaNFeRecusadoAteOF2Resolver) {
    const QString duvida = mensagemConfirmacaoImpossivel(QStringLiteral("000001"));
    venderTresItens();
    ASSERT_NO_FATAL_FAILURE(pagarComCommitCortado(ProxyPostgres::Corte::DepoisDeChegar));
    ASSERT_NO_FATAL_FAILURE(esperarVendaGravada());
    reiniciar(false);
    EXPECT_EQ(textosMostrados(), QStringList{duvida});
    ASSERT_TRUE(tela->lancamentoEmDuvidaDoLogin);

    // The operator on the NF-e tab with a recipient (person 3, a company).
    TPrincipal& t = *tela;
    t.pgcNFC->setCurrentWidget(t.tsNFE);
    ASSERT_EQ(t.pgcNFC->currentWidget(), t.tsNFE);
    t.isNFC = false;
    DadosDestinatario d;
    d.codigo = QStringLiteral("3");
    d.UF = QStringLiteral("SP");
    d.idDest = 1;
    d.indIEDest = QStringLiteral("1");
    d.IE = QStringLiteral("111222333");
    d.tipoDestinatario = QStringLiteral("PJCOMIE");
    t.dest = TDestinatario2G::NovoDestinatario(d);
    t.habilitaPainel(true);
    t.contextoItem().opcoes.tipoLancamento = 2;
    t.contextoItem().opcoes.natureza = 0;
    const QByteArray espelho = bytes(nomeEspelhoItens());
    const auto digitarCodigo = [&t] {
        ativar(t.EdtCodigo->window());
        t.EdtCodigo->setFocus();
        t.EdtCodigo->selectAll();
        QTest::keyClicks(t.EdtCodigo, QStringLiteral("2"));
        QTest::keyClick(t.EdtCodigo, Qt::Key_Return);
        QApplication::processEvents();
    };
    const auto f2NaAba = [&t] {
        ativar(t.EdtCodigo->window());
        t.EdtCodigo->setFocus();
        QTest::keyClick(t.EdtCodigo, Qt::Key_F2);
        QApplication::processEvents();
    };

    roteiro.roteiro().mostradas.clear();
    const QString codigoAntes = t.EdtCodigo->text();
    digitarCodigo();
    // Each key refused and told: the "2" and the Enter.
    EXPECT_EQ(textosMostrados(), QStringList(2, duvida));
    EXPECT_TRUE(t.listaDeItensEstaVazia());
    EXPECT_EQ(t.EdtCodigo->text(), codigoAntes);
    EXPECT_TRUE(t.EdtDescricao->text().isEmpty()) << "o código foi consultado";
    EXPECT_EQ(bytes(nomeEspelhoItens()), espelho);

    roteiro.roteiro().mostradas.clear();
    f2NaAba();
    EXPECT_EQ(textosMostrados(), QStringList{duvida});
    EXPECT_TRUE(t.lancamentoEmDuvidaDoLogin);
    EXPECT_EQ(bytes(nomeEspelhoItens()), espelho);

    proxy->recusarConexoes(false);
    roteiro.roteiro().mostradas.clear();
    f2NaAba();
    EXPECT_EQ(textosMostrados(), QStringList{QStringLiteral("O lançamento 000001 foi gravado.")});
    EXPECT_FALSE(t.lancamentoEmDuvidaDoLogin);
    EXPECT_FALSE(existe(nomeEspelhoGravado()));
    EXPECT_EQ(vendas(), 1);

    // The tab takes the code now: the product is looked up into the line.
    roteiro.roteiro().mostradas.clear();
    digitarCodigo();
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(t.EdtDescricao->text().contains(QStringLiteral("AGUA"))) << t.EdtDescricao->text().toStdString();
    t.cancelarTela(2, false, false);
}

namespace {

// What the screen holds of the sale and what is open over it.
struct FotoDaTela {
    int itens = 0;
    Currency total;
    QByteArray espelho;
    QStringList campos;
    int janelas = 0;
    bool operator==(const FotoDaTela&) const = default;
};

std::ostream& operator<<(std::ostream& o, const FotoDaTela& f) {
    return o << f.itens << " itens, total " << f.total.formatar(2).toStdString() << ", campos "
             << f.campos.join(QStringLiteral(" | ")).toStdString() << ", " << f.janelas << " janelas";
}

} // namespace

// Every kind of input on every part of the screen (the sale tab with the
// sale in doubt on it; the NF-e tab with the login's launch in doubt) is
// refused by the screen's gate with the one message: nothing of the sale,
// its fields or its mirror changes and no window opens. Among them the
// double-click on a line, which opened the item editor over the sale in
// doubt (a new price there was stored by the next F2). F2 still settles it:
// not stored, the same sale is stored at the total that was paid.
TEST_P(CommitEmDuvidaNaTela, CadaEntradaRecusadaNaAbaDaVendaEF2GravaOQueFoiPago) {
    const QString duvida = mensagemConfirmacaoImpossivel(QStringLiteral("000001"));
    venderTresItens();
    const Currency total = tela->totaisNF->_vTotalNF;
    ASSERT_NO_FATAL_FAILURE(pagarComCommitCortado(ProxyPostgres::Corte::AntesDeChegar));
    ASSERT_EQ(textosMostrados(), QStringList{duvida});
    TPrincipal& t = *tela;
    const auto foto = [&] {
        FotoDaTela f;
        f.itens = t.listaDeItensNF->Count();
        f.total = t.totaisNF->_vTotalNF;
        f.espelho = bytes(nomeEspelhoItens());
        for (const QLineEdit* e : {t.edtCodigoC, t.edtQtdC, t.edtPrevendaC}) f.campos << e->text();
        for (int r = 0; r < t.sgProdutosC->rowCount(); ++r)
            for (int c = 0; c < t.sgProdutosC->columnCount(); ++c)
                if (const QTableWidgetItem* i = t.sgProdutosC->item(r, c)) f.campos << i->text();
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) ++f.janelas;
        return f;
    };
    // The item editor never opens over the sale in doubt; if it does, a new
    // price is typed and saved as the operator did.
    const Vigia editor = Vigia::quandoAbrir<TfrmEditarItem>([](TfrmEditarItem& f) {
        ADD_FAILURE() << "o editor do item abriu sobre a venda em dúvida";
        f.edtPrecoItem->setText(QStringLiteral("12,00"));
        f.BitMdSalvarClick();
        if (f.isVisible()) f.reject();
    });
    const QPoint linha1 = t.sgProdutosC->visualItemRect(t.sgProdutosC->item(1, 1)).center();
    const struct {
        const char* nome;
        QWidget* campo;
        TeclasDoCampo teclas;
        QPoint ponto;
    } campos[] = {
        {"código", t.edtCodigoC, {Qt::Key_5, QKeyCombination(Qt::Key_F3)}, {-1, -1}},
        {"grade dos itens", t.sgProdutosC, {Qt::Key_Down, QKeyCombination(Qt::ControlModifier, Qt::Key_F10)}, linha1},
        {"pré-venda", t.edtPrevendaC, {Qt::Key_1, QKeyCombination(Qt::Key_F5)}, {-1, -1}},
        {"[F3] Excluir Item", t.lblExcluirItemC, {Qt::Key_Space, QKeyCombination(Qt::Key_F6)}, {-1, -1}},
        {"[F4] Cancelar", t.lblCancelarC, {Qt::Key_Space, QKeyCombination(Qt::Key_F4)}, {-1, -1}},
        {"[F7] Abrir Gaveta", t.lblGavetaC, {Qt::Key_Space, QKeyCombination(Qt::Key_F7)}, {-1, -1}},
        {"[F9] Menu", t.lblMenuC, {Qt::Key_Space, QKeyCombination(Qt::Key_F9)}, {-1, -1}},
        {"painel da aba", t.pnl1, {Qt::Key_Plus, QKeyCombination(Qt::ControlModifier, Qt::Key_F3)}, {-1, -1}},
    };
    const FotoDaTela antes = foto();
    for (const auto& c : campos) {
        for (const Entrada entrada : TODAS_AS_ENTRADAS) {
            SCOPED_TRACE(std::string(c.nome) + ": " + nomeDaEntrada(entrada));
            roteiro.roteiro().mostradas.clear();
            EXPECT_EQ(::entrar(entrada, c.campo, c.teclas, c.ponto), 0) << "abriu uma janela";
            const QStringList textos = textosMostrados();
            if (entradaDita(entrada)) {
                EXPECT_FALSE(textos.isEmpty()) << "aceita sem uma palavra";
            }
            for (const QString& m : textos) EXPECT_EQ(m, duvida);
            EXPECT_EQ(foto(), antes);
        }
    }
    EXPECT_FALSE(editor.rodou());
    EXPECT_EQ(vendas(), 0);

    // The server answers: F2 finds it was not stored and stores this sale
    // once, at the total that was paid, its lines as they were.
    proxy->recusarConexoes(false);
    roteiro.roteiro().mostradas.clear();
    EXPECT_FALSE(f2()) << "F2 mostrou a tela de pagamento de novo";
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(vendas(), 1);
    db::Query q(*admin);
    q.setSQL(QStringLiteral("select vlValor from Lancto where dsStatus = 'F'"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(0).asCurrency(), total);
    EXPECT_EQ(contar(*admin, QStringLiteral("select count(*) from IteLcto")), 3);
}

// The NF-e tab with the login's launch in doubt: its fields, its options,
// its grid and its buttons refuse every kind of input in the same way, and
// F2 on the tab settles the launch.
TEST_P(CommitEmDuvidaNaTela, CadaEntradaRecusadaNaAbaDaNFeAteOF2Resolver) {
    const QString duvida = mensagemConfirmacaoImpossivel(QStringLiteral("000001"));
    venderTresItens();
    ASSERT_NO_FATAL_FAILURE(pagarComCommitCortado(ProxyPostgres::Corte::DepoisDeChegar));
    ASSERT_NO_FATAL_FAILURE(esperarVendaGravada());
    reiniciar(false);
    ASSERT_TRUE(tela->lancamentoEmDuvidaDoLogin);
    TPrincipal& t = *tela;
    t.pgcNFC->setCurrentWidget(t.tsNFE);
    ASSERT_EQ(t.pgcNFC->currentWidget(), t.tsNFE);
    ativar(&t);
    const auto foto = [&] {
        FotoDaTela f;
        f.itens = t.listaDeItensNF ? t.listaDeItensNF->Count() : 0;
        f.espelho = bytes(nomeEspelhoItens());
        for (const QLineEdit* e : {t.EdtCodigo, t.EdtQtd, t.EdtPreco}) f.campos << e->text();
        f.campos << QString::number(t.chkImportacao->isChecked()) << QString::number(t.sgProdutosE->rowCount());
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) ++f.janelas;
        return f;
    };
    const struct {
        const char* nome;
        QWidget* campo;
        TeclasDoCampo teclas;
    } campos[] = {
        {"código", t.EdtCodigo, {Qt::Key_2, QKeyCombination(Qt::Key_F5)}},
        {"quantidade", t.EdtQtd, {Qt::Key_3, QKeyCombination(Qt::Key_F3)}},
        {"preço", t.EdtPreco, {Qt::Key_7, QKeyCombination(Qt::ControlModifier, Qt::Key_F10)}},
        {"importação", t.chkImportacao, {Qt::Key_Space, QKeyCombination(Qt::Key_F6)}},
        {"veículo novo", t.BtBTnCarro, {Qt::Key_Space, QKeyCombination(Qt::Key_F4)}},
        {"grade dos itens", t.sgProdutosE, {Qt::Key_Down, QKeyCombination(Qt::Key_F9)}},
        {"painel da aba", t.pnl2, {Qt::Key_Plus, QKeyCombination(Qt::Key_F7)}},
    };
    const FotoDaTela antes = foto();
    for (const auto& c : campos) {
        for (const Entrada entrada : TODAS_AS_ENTRADAS) {
            SCOPED_TRACE(std::string(c.nome) + ": " + nomeDaEntrada(entrada));
            roteiro.roteiro().mostradas.clear();
            EXPECT_EQ(::entrar(entrada, c.campo, c.teclas), 0) << "abriu uma janela";
            const QStringList textos = textosMostrados();
            if (entradaDita(entrada)) {
                EXPECT_FALSE(textos.isEmpty()) << "aceita sem uma palavra";
            }
            for (const QString& m : textos) EXPECT_EQ(m, duvida);
            EXPECT_EQ(foto(), antes);
            EXPECT_TRUE(t.lancamentoEmDuvidaDoLogin);
        }
    }

    proxy->recusarConexoes(false);
    roteiro.roteiro().mostradas.clear();
    t.EdtCodigo->setFocus();
    QTest::keyClick(t.EdtCodigo, Qt::Key_F2);
    QApplication::processEvents();
    EXPECT_EQ(textosMostrados(), QStringList{QStringLiteral("O lançamento 000001 foi gravado.")});
    EXPECT_FALSE(t.lancamentoEmDuvidaDoLogin);
    EXPECT_EQ(vendas(), 1);
}

// The release of a joined pre-sale (a comanda sale given up) whose COMMIT
// answer is lost: released, and the operator is told nothing false. Reached
// the server: nothing to tell. Did not: not released, told so. Reached it
// with the server out of reach for the look-up: not known, told so (the old
// screen said «…não pôde ser liberada; as comandas continuam como estavam.»
// for a release that took).
TEST_P(CommitEmDuvidaNaTela, LiberacaoDaPrevendaJuntadaDitaComoFoi) {
    using C = ProxyPostgres::Corte;
    const QString naoLiberada = QStringLiteral("A pré-venda %1 não pôde ser liberada; as comandas continuam como "
                                               "estavam.");
    const QString emDuvida = QStringLiteral("Não foi possível confirmar se a pré-venda %1 foi liberada: a conexão "
                                            "caiu na confirmação. Confira as comandas dela antes de vendê-las.");
    const struct {
        const char* nome;
        C corte;
        bool foraDoAr;
        const QString* mensagem;   // the start of what is told; none when released
        bool liberada;
    } casos[] = {
        {"chegou", C::DepoisDeChegar, false, nullptr, true},
        {"não chegou", C::AntesDeChegar, false, &naoLiberada, false},
        {"chegou, servidor fora do ar", C::DepoisDeChegar, true, &emDuvida, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        admin->executar(QStringLiteral("update Comanda set finalizada = 0, OrcamentoPrincipal = null"));
        admin->executar(QStringLiteral("update Orcamento set dsImpresso = 'N' where nrOrcamento in (901, 902)"));
        TJuncaoComandas juncao(*admin, false);
        const int n = juncao
                          .juntar({TComandaListada{QStringLiteral("11"), 2, 901},
                                   TComandaListada{QStringLiteral("12"), 2, 902}},
                                  QDate::currentDate())
                          .nrOrcamento;
        ASSERT_GT(n, 0);
        // The till's connection up again (the cut before dropped it).
        ASSERT_EQ(contar(modulo().conexao(), QStringLiteral("select 1")), 1);
        roteiro.roteiro().mostradas.clear();
        const int cortes = proxy->cortesFeitos();
        proxy->cortarNo("COMMIT", caso.corte);
        proxy->recusarConexoes(caso.foraDoAr);
        tela->CancelaVendaCartaoComanda(n);
        proxy->recusarConexoes(false);
        EXPECT_EQ(proxy->cortesFeitos(), cortes + 1);
        ASSERT_TRUE(proxy->esperarRespostasPendentes()) << "o COMMIT cortado ficou sem resposta";
        const QStringList textos = textosMostrados();
        if (!caso.mensagem) {
            EXPECT_TRUE(textos.isEmpty()) << textos.join(QStringLiteral(" / ")).toStdString();
        } else {
            ASSERT_EQ(textos.size(), 1) << textos.join(QStringLiteral(" / ")).toStdString();
            EXPECT_TRUE(textos[0].startsWith(caso.mensagem->arg(n))) << textos[0].toStdString();
        }
        EXPECT_EQ(contar(*admin, QStringLiteral("select count(*) from Orcamento where nrOrcamento = %1").arg(n)),
                  caso.liberada ? 0 : 1);
        EXPECT_EQ(contar(*admin, QStringLiteral("select count(*) from Comanda where OrcamentoPrincipal = %1").arg(n)),
                  caso.liberada ? 0 : 2);
    }
}

// The same release asked by the supervisor on F4 (the operator may not
// cancel), the COMMIT's answer lost with the server then out of reach: the
// operator is told once that it is not known — never, right after, that the
// pre-sale "could not be released, the comandas as they were" (the screen's
// reset released it a second time, failing on the dead connection, also
// when the first had taken). Whatever happened, the next login of the till
// that joined them settles it: released, nothing to do; not released, the
// merge is undone and the comandas are open again.
TEST_P(CommitEmDuvidaNaTela, LiberacaoPeloSupervisorSemConfirmacaoDitaUmaVezEAssentadaNoLogin) {
    using C = ProxyPostgres::Corte;
    const QString emDuvida = QStringLiteral("Não foi possível confirmar se a pré-venda %1 foi liberada");
    const QString naoLiberada = QStringLiteral("A pré-venda %1 não pôde ser liberada");
    const struct {
        const char* nome;
        C corte;
        bool liberada;
    } casos[] = {
        {"chegou", C::DepoisDeChegar, true},
        {"não chegou", C::AntesDeChegar, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        admin->executar(QStringLiteral("update Comanda set finalizada = 0, OrcamentoPrincipal = null"));
        admin->executar(QStringLiteral("update Orcamento set dsImpresso = 'N' where nrOrcamento in (901, 902)"));
        tela->UsaDulmDelivery = true;
        permitir({});   // no 612: the supervisor releases the cancel
        // Joined by this till (its registry names the merge).
        TJuncaoComandas juncao(modulo().conexao(), false);
        const int n = juncao
                          .juntar({TComandaListada{QStringLiteral("11"), 2, 901},
                                   TComandaListada{QStringLiteral("12"), 2, 902}},
                                  QDate::currentDate())
                          .nrOrcamento;
        ASSERT_GT(n, 0);
        tela->registrarJuncaoPropria(n);
        {
            Vigia v = Vigia::quandoAbrir<TFrmNotaCidada>([](TFrmNotaCidada& f) {
                f.cbbVendedor->setFocus();
                if (f.cbbVendedor->currentIndex() < 0) QTest::keyClick(f.cbbVendedor, Qt::Key_Down);
                QTest::keyClick(f.cbbVendedor, Qt::Key_F2);
            });
            tecla(Qt::Key_F5);
            ASSERT_EQ(QApplication::focusWidget(), tela->edtPrevendaC);
            QTest::keyClicks(tela->edtPrevendaC, QString::number(n));
            QTest::keyClick(tela->edtPrevendaC, Qt::Key_Return);
            QApplication::processEvents();
        }
        ASSERT_TRUE(tela->listaDeItensNF && tela->listaDeItensNF->Count() > 0)
            << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        roteiro.roteiro().mostradas.clear();

        // The cancel's own record, written before the release, refused by the
        // server (its table away): the COMMIT cut is the release's.
        admin->executar(QStringLiteral("ALTER TABLE LogEventos RENAME TO LogEventosGuardado"));
        const int cortes = proxy->cortesFeitos();
        proxy->cortarNo("COMMIT", caso.corte);
        proxy->recusarConexoes(true);
        {
            Vigia liberacao = supervisorLibera();
            tecla(Qt::Key_F4);
            EXPECT_TRUE(liberacao.rodou());
        }
        EXPECT_EQ(proxy->cortesFeitos(), cortes + 1);
        proxy->recusarConexoes(false);
        admin->executar(QStringLiteral("ALTER TABLE LogEventosGuardado RENAME TO LogEventos"));
        ASSERT_TRUE(proxy->esperarRespostasPendentes()) << "o COMMIT cortado ficou sem resposta";
        const QStringList textos = textosMostrados();
        const QString todos = textos.join(QStringLiteral(" / "));
        ASSERT_FALSE(textos.isEmpty());
        EXPECT_TRUE(textos[0].startsWith(emDuvida.arg(n))) << todos.toStdString();
        EXPECT_TRUE(textos[0].endsWith(QStringLiteral("Se não foi, a junção será desfeita no próximo login deste caixa.")))
            << todos.toStdString();
        for (const QString& t : textos) EXPECT_FALSE(t.contains(naoLiberada.arg(n))) << todos.toStdString();
        EXPECT_TRUE(tela->listaDeItensEstaVazia());
        EXPECT_EQ(contar(*admin, QStringLiteral("select count(*) from Orcamento where nrOrcamento = %1").arg(n)),
                  caso.liberada ? 0 : 1);

        // The next login, the server back.
        reiniciar(true);
        EXPECT_EQ(contar(*admin, QStringLiteral("select count(*) from Orcamento where nrOrcamento = %1").arg(n)), 0);
        EXPECT_EQ(contar(*admin, QStringLiteral("select count(*) from Comanda where finalizada = 0 and "
                                                "OrcamentoPrincipal is null and nrComanda in (11, 12)")),
                  2);
        EXPECT_EQ(lerJuncoesPrevenda(tela->caminhoMarcasPrevenda()), QList<int>());
        if (caso.liberada)
            EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        else
            EXPECT_EQ(textosMostrados(),
                      QStringList{QStringLiteral("As comandas 11, 12 não foram lançadas na venda e continuam abertas.")});
    }
}

// A launch the screen does not mirror (the NF-e tab's launch without
// financial) leaves only its mark. Its COMMIT's answer lost (the COMMIT
// never reached the server), the server then out of reach and the program
// closed: the next login finds it not stored and tells the operator that
// the connection fell, as it did.
TEST_P(CommitEmDuvidaNaTela, LancamentoSemEspelhoComARespostaPerdidaDitoPelaQuedaDaConexao) {
    venderTresItens();
    ASSERT_NO_FATAL_FAILURE(pagarComCommitCortado(ProxyPostgres::Corte::AntesDeChegar));
    EXPECT_EQ(vendas(), 0);
    ASSERT_TRUE(existe(nomeEspelhoGravado()));
    // Only the mark, as such a launch leaves it.
    QFile::remove(pasta.filePath(nomeEspelhoItens()));
    QFile::remove(pasta.filePath(nomeEspelhoDestinatario()));

    reiniciar(true);
    EXPECT_EQ(textosMostrados(),
              QStringList{QStringLiteral("A conexão com o banco de dados caiu antes de a gravação ser confirmada, e o "
                                         "lançamento 000001 não foi gravado. Lance-o novamente.")});
    EXPECT_FALSE(existe(nomeEspelhoGravado()));
    EXPECT_FALSE(tela->lancamentoEmDuvidaDoLogin);
    EXPECT_TRUE(tela->listaDeItensEstaVazia());
    EXPECT_EQ(vendas(), 0);
}

// Behind a connection pooler the till can never end the session its store
// ran on, so the look-up claims the sale's key instead: the COMMIT that
// reached the server is found stored at once (printed once, nothing told);
// the one that never did is told not stored, the mark goes, and the next F2
// stores the sale once under a new key (under the claimed one it would read
// as stored and store nothing). Nothing waits for a look-up that can never
// tell.
TEST_P(CommitEmDuvidaNaTela, AtrasDeUmIntermediarioOCommitQueChegouAchadoGravado) {
    vendaEmDuvidaAtrasDeUmIntermediario(ProxyPostgres::Corte::DepoisDeChegar, true);
}

TEST_P(CommitEmDuvidaNaTela, AtrasDeUmIntermediarioOCommitQueNaoChegouGravadoNoF2SeguinteComOutraChave) {
    vendaEmDuvidaAtrasDeUmIntermediario(ProxyPostgres::Corte::AntesDeChegar, false);
}

INSTANTIATE_TEST_SUITE_P(Bancos, CommitEmDuvidaNaTela, ::testing::Values(db::Motor::PostgreSQL), nomeDoMotorNoTeste);

namespace {

// The sale screen of a till on either engine, without a proxy.
class MarcaDaVendaNaTela : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }
    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        entrar();
    }
    void TearDown() override {
        fechar();
        pagamentoComposto.reset();
        TesteEmModulo::TearDown();
    }
    void entrar() {
        abrir(pasta.path(), [](TPrincipal& t) {
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
            t.isNFC = true;
        });
    }
    QTemporaryDir pasta;
};

} // namespace

// A till stops after writing its mark, before its COMMIT is sent: the server
// rolls its store back and its number is free again. Another till's next
// sale to the final consumer (the same items, the same total, the same day)
// takes that number. At the stopped till's next login the mark does not name
// that sale (another till's): the operator is told and the unsold sale is
// restored, not discarded.
TEST_P(MarcaDaVendaNaTela, NumeroLiberadoEUsadoPorOutroCaixaNaoDescartaAVenda) {
    consumidorFinal();
    tela->preencherEspelhoNFDestinatario();
    for (const char* codigo : {"2", "3", "5"}) ler(QString::fromLatin1(codigo));
    ASSERT_EQ(tela->listaDeItensNF->Count(), 3);
    const Currency total = tela->totaisNF->_vTotalNF;
    pagamentoComposto = std::make_unique<TPagamentoComposto>(&modulo().conexao());
    pagamentoComposto->valor = total;
    pagamentoComposto->addPagamentoEmDinheiro(total, total);
    pagamentoComposto->confirmado = true;
    TVendaParaGravar venda;
    tela->montarVendaParaGravar(venda);

    // The store of this till: the mark is written, then the till stops
    // before the COMMIT (its transaction is rolled back by the server).
    TGravacaoVenda parada(modulo().conexao(), nullptr);
    parada.antesDaConfirmacao = [this](const TLancamentoReservado& l) {
        tela->marcarEspelhoComoGravado(l);
        throw Excecao(QStringLiteral("o caixa parou antes do COMMIT"));
    };
    EXPECT_FALSE(parada.salvarNotaFiscal_Fase2(venda));
    ASSERT_TRUE(existe(nomeEspelhoGravado()));
    EXPECT_TRUE(bytes(nomeEspelhoGravado()).startsWith("000001|F|1|1|"));

    // Till 2 sells the same to the final consumer under the freed number.
    auto outraConexao = banco().novaConexao(QStringLiteral("OutroCaixa"));
    venda.numeroDoCaixaECF = QStringLiteral("02");
    TGravacaoVenda outroCaixa(*outraConexao, nullptr);
    ASSERT_TRUE(outroCaixa.salvarNotaFiscal_Fase2(venda));
    ASSERT_EQ(outroCaixa.numeroDaNota, QStringLiteral("000001"));
    outraConexao.reset();

    // The stopped till starts again.
    fechar();
    pagamentoComposto.reset();
    roteiro.roteiro().mostradas.clear();
    entrar();
    tela->restaurarVendaPendente();
    const QStringList textos = textosMostrados();
    ASSERT_EQ(textos.size(), 2) << textos.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(textos[0].contains(QStringLiteral("lançamento 000001 não está"))) << textos[0].toStdString();
    EXPECT_TRUE(textos[1].startsWith(QStringLiteral("Existe uma venda em aberto"))) << textos[1].toStdString();
    ASSERT_FALSE(tela->listaDeItensEstaVazia());
    EXPECT_EQ(tela->listaDeItensNF->Count(), 3);
    EXPECT_EQ(tela->totaisNF->_vTotalNF, total);
    EXPECT_FALSE(existe(nomeEspelhoGravado()));
    EXPECT_TRUE(existe(nomeEspelhoItens()));
    db::Query q(modulo().conexao());
    q.setSQL(QStringLiteral("select count(*) from LogEventos where dsEvento = 'Espelho de venda já gravada descartado'"));
    q.open();
    EXPECT_EQ(q.campo(0).asInteger(), 0);
    q.close();
    tela->cancelarTela(1, false, false);
}

// The same launch outside the mirror (only its mark on disk) whose till
// stops after writing the mark and before sending its COMMIT (a kill, a
// power cut): nothing is stored, the connection never fell, and the next
// login says the program stopped.
TEST_P(MarcaDaVendaNaTela, LancamentoSemEspelhoParadoAntesDoCommitDitoPelaParada) {
    consumidorFinal();
    for (const char* codigo : {"2", "3", "5"}) ler(QString::fromLatin1(codigo));
    ASSERT_EQ(tela->listaDeItensNF->Count(), 3);
    const Currency total = tela->totaisNF->_vTotalNF;
    pagamentoComposto = std::make_unique<TPagamentoComposto>(&modulo().conexao());
    pagamentoComposto->valor = total;
    pagamentoComposto->addPagamentoEmDinheiro(total, total);
    pagamentoComposto->confirmado = true;
    TVendaParaGravar venda;
    tela->montarVendaParaGravar(venda);
    QFile::remove(pasta.filePath(nomeEspelhoItens()));
    QFile::remove(pasta.filePath(nomeEspelhoDestinatario()));

    // The mark as the screen writes it; the till stops before the COMMIT
    // (the server rolls its transaction back).
    TGravacaoVenda parada(modulo().conexao(), nullptr);
    parada.antesDaConfirmacao = [this](const TLancamentoReservado& l) {
        tela->marcarEspelhoComoGravado(l);
        throw Excecao(QStringLiteral("o caixa parou antes do COMMIT"));
    };
    EXPECT_FALSE(parada.salvarNotaFiscal_Fase2(venda));
    ASSERT_TRUE(existe(nomeEspelhoGravado()));

    fechar();
    pagamentoComposto.reset();
    roteiro.roteiro().mostradas.clear();
    entrar();
    tela->restaurarVendaPendente();
    EXPECT_EQ(textosMostrados(),
              QStringList{QStringLiteral("O programa parou antes de a gravação ser confirmada, e o lançamento 000001 "
                                         "não foi gravado. Lance-o novamente.")});
    EXPECT_FALSE(existe(nomeEspelhoGravado()));
    EXPECT_TRUE(tela->listaDeItensEstaVazia());
    db::Query q(modulo().conexao());
    q.setSQL(QStringLiteral("select count(*) from Lancto"));
    q.open();
    EXPECT_EQ(q.campo(0).asInteger(), 0);
}

INSTANCIAR_EM_CADA_BANCO(MarcaDaVendaNaTela);

} // namespace arquivo_CommitEmDuvidaTelaTest
