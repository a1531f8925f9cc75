// A comanda or pre-sale loaded on the real sale screen (F6 or the pre-sale
// field), then a line added by the waiter's terminal through its own
// connection: paid on the real payment screen the sale is refused with what
// changed, nothing stored, the sale still on screen and the comanda still
// open — also after a stop between the load and the payment, with the sale
// brought back from the mirror (the lines the operator loaded are the ones
// compared, not those the restore reads again).

#include <gtest/gtest.h>

#include "platform/db/Query.h"
#include "sale/imports/ImportacaoPrevenda.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QTemporaryDir>

#include <algorithm>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ItensDaComandaNaTelaTest {

namespace {

QString u(const char* texto) { return QString::fromUtf8(texto); }

// Pre-sale 123 of customer 1 (seller 7) on table 3: 1 × product 3 at 10,00
// and 1 × product 5 at 10,00; comanda 57 of it when the case asks.
class ItensDaComandaNaTela : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        abrirTela();
    }

    void TearDown() override {
        fechar();
        pagamentoComposto.reset();
        TesteEmModulo::TearDown();
    }

    void abrirTela() {
        abrir(pasta.path(), [](TPrincipal& t) {
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
            t.isNFC = true;
            t.UsaDulmDelivery = true;
        });
    }

    void prevenda(bool comanda) {
        const QDateTime hora(QDate::currentDate(), QTime(9, 0));
        executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dsFlag, dtEmissao, "
                                "nrDesconto, vlValor, vlServico, vlTaxaEntrega, dsImpresso, dsEmUso, cdMesa) values "
                                "(123, 7, 1, 'C', :d, 0, 20, 0, 0, 'N', 'N', 3)"),
                 {{"d", hora}});
        for (int item : {1, 2})
            executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                    "vlDesconto, valorDesconto, descontoItem, dsSituacao) values (123, %1, %2, 1, "
                                    "10, 10, 0, 0, '')")
                         .arg(item)
                         .arg(item == 1 ? 3 : 5));
        executar(QStringLiteral("insert into MemoOrcamento (nrOrcamento, dsMemo) values (123, '')"));
        if (comanda) {
            executar(QStringLiteral("insert into Comanda (nrComanda, nrOrcamento, finalizada) values (57, 123, 0)"));
            executar(QStringLiteral("update Mesa set emUso = 1 where cdMesa = 3"));
        }
    }

    // The waiter's terminal, through a connection of its own.
    void garcomJuntaUmItem() {
        std::unique_ptr<db::Conexao> garcom = banco().novaConexao(QStringLiteral("Garcom"));
        garcom->executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                        "vlDesconto, valorDesconto, descontoItem, dsSituacao) values (123, 3, 6, 1, "
                                        "7.5, 7.5, 0, 0, '')"));
    }

    // F6 with comanda 57 of table 3, or the pre-sale typed in its field.
    void carregar(bool comanda) {
        responder = [](const ui::Mensagem& m) {
            return m.texto == u("Confirma o lançamento da(s) comanda(s) listada(s)?") ? ui::Resposta::Sim : m.padrao;
        };
        consumidorFinal();
        tela->preencherEspelhoNFDestinatario();
        if (comanda) {
            ASSERT_TRUE(f6([&](TFrmVendaComanda& d) {
                digitarComanda(d, "57", "3");
                QTest::keyClick(d.EdtComanda, Qt::Key_F2);
            }));
        } else {
            tecla(Qt::Key_F5);
            ASSERT_EQ(QApplication::focusWidget(), tela->edtPrevendaC);
            QTest::keyClicks(tela->edtPrevendaC, QStringLiteral("123"));
            QTest::keyClick(tela->edtPrevendaC, Qt::Key_Return);
            QApplication::processEvents();
        }
        ASSERT_EQ(numerosCarregados(), QStringList{QStringLiteral("000123")})
            << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        responder = {};
    }

    QStringList numerosCarregados() const {
        QStringList r;
        if (tela->listaDePrevendas)
            for (const TPrevenda* p : *tela->listaDePrevendas) r << p->_numero;
        return r;
    }

    // The grid's lines: code|quantity|unit price, and «|Cancelado» on a
    // line taken out.
    QStringList gradeDaVenda() const {
        QStringList r;
        for (int l = 1; l < tela->sgProdutosC->rowCount(); ++l)
            if (!celula(l, 1).isEmpty())
                r << celula(l, 1) + QLatin1Char('|') + celula(l, 4) + QLatin1Char('|') + celula(l, 5) +
                         (celula(l, 7) == QStringLiteral("Cancelado") ? QStringLiteral("|Cancelado") : QString());
        return r;
    }

    QString lido(const QString& sql) {
        db::Query q(modulo().conexao());
        q.setSQL(sql);
        q.open();
        QStringList r;
        for (; !q.eof(); q.next()) {
            QStringList c;
            for (int i = 0; i < q.quantidadeDeCampos(); ++i)
                c << (q.campo(i).isNull() ? QStringLiteral("null") : q.campo(i).asString().trimmed());
            r << c.join(QLatin1Char('|'));
        }
        return r.join(QLatin1Char(';'));
    }

    // F2, the amount due paid in cash and confirmed: the refusal is told
    // (`quem` and the lines before and now), nothing is stored, the sale
    // stays on screen (`grade`, `total`), pre-sale `numero` not invoiced,
    // the comandas and tables as they were.
    QString comandasEMesas() {
        return lido(QStringLiteral("select nrComanda, nrOrcamento, finalizada, OrcamentoPrincipal from Comanda order by "
                                   "nrComanda")) +
               QLatin1Char('/') + lido(QStringLiteral("select cdMesa, emUso from Mesa order by cdMesa"));
    }

    void pagarERecusar(const QString& quem, int numero, const QStringList& grade,
                       const char* total, const char* linhas = "(2 carregados, 3 agora)", const char* recebeu = "recebeu") {
        ASSERT_TRUE(tela->totaisNF);
        EXPECT_EQ(tela->getValorTotalNF(), Currency::deTexto(QString::fromLatin1(total)).value());
        const QString comandasEMesasAntes = comandasEMesas();
        roteiro.roteiro().mostradas.clear();
        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            pagarEmDinheiro(p, QStringLiteral("100"));
            confirmarPagamento(p);
        }));
        const QString esperado =
            quem + u(" %1 itens depois de %2 neste caixa %3: nada foi gravado e a venda continua na tela. "
                     "Cancele esta venda e carregue-a de novo para vender o que ela tem agora.")
                       .arg(QLatin1String(recebeu),
                            QLatin1String(qstrcmp(recebeu, "recebeu") ? "carregadas" : "carregada"),
                            QLatin1String(linhas));
        const QStringList mostrados = textosMostrados();
        EXPECT_TRUE(std::any_of(mostrados.begin(), mostrados.end(),
                                [&](const QString& t) { return t.contains(esperado); }))
            << mostrados.join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(lido(QStringLiteral("select count(*) from Lancto")), QStringLiteral("0"));
        EXPECT_EQ(lido(QStringLiteral("select dsImpresso from Orcamento where nrOrcamento = %1").arg(numero)),
                  QStringLiteral("N"));
        // The comandas (and a join) and the tables as before the payment.
        EXPECT_EQ(comandasEMesas(), comandasEMesasAntes);
        EXPECT_EQ(numerosCarregados(), QStringList{QStringLiteral("%1").arg(numero, 6, 10, QLatin1Char('0'))});
        EXPECT_EQ(gradeDaVenda(), grade);
    }

    void pagarERecusar(bool comanda, const QStringList& grade) {
        pagarERecusar(comanda ? u("A comanda 57") : u("A pré-venda de número: 000123"), 123,
                      grade, "20");
        if (comanda) {
            EXPECT_EQ(lido(QStringLiteral("select finalizada from Comanda where nrComanda = 57")), QStringLiteral("0"));
            EXPECT_EQ(lido(QStringLiteral("select emUso from Mesa where cdMesa = 3")), QStringLiteral("1"));
        }
    }

    QTemporaryDir pasta;
};

const struct {
    const char* nome;
    bool comanda;
} kCargas[] = {
    {"comanda 57 por F6", true},
    {"pré-venda pelo campo", false},
};

} // namespace

TEST_P(ItensDaComandaNaTela, ItemDoGarcomDepoisDaCargaRecusaOPagamento) {
    for (const auto& caso : kCargas) {
        SCOPED_TRACE(caso.nome);
        prevenda(caso.comanda);
        carregar(caso.comanda);
        if (HasFatalFailure()) return;
        ASSERT_EQ(gradeDaVenda(), (QStringList{QStringLiteral("3|1,000|10,00"), QStringLiteral("5|1,000|10,00")}));
        garcomJuntaUmItem();
        pagarERecusar(caso.comanda, {QStringLiteral("3|1,000|10,00"), QStringLiteral("5|1,000|10,00")});
        if (HasFatalFailure()) return;
        // The next case starts from a clean screen and tables.
        tela->cancelarTela(1, false, false);
        for (const char* t : {"Comanda", "IteOrcamento", "MemoOrcamento", "Orcamento"})
            executar(QStringLiteral("delete from %1 where %2 = %3")
                         .arg(QLatin1String(t), QLatin1String(qstrcmp(t, "Comanda") ? "nrOrcamento" : "nrComanda"),
                              QLatin1String(qstrcmp(t, "Comanda") ? "123" : "57")));
    }
}

// The stop falls after the load (the mirror written), the waiter adds the
// line, the program starts again and the sale is restored: the restore reads
// the pre-sale again (three lines now) but the store still compares with the
// two the operator loaded (a restore that kept the fingerprint it read again
// would sell the sale of 20,00 and close the comanda with the 7,50 unsold).
TEST_P(ItensDaComandaNaTela, ItemDoGarcomDuranteAParadaRecusaOPagamentoDaVendaRestaurada) {
    for (const auto& caso : kCargas) {
        SCOPED_TRACE(caso.nome);
        prevenda(caso.comanda);
        carregar(caso.comanda);
        if (HasFatalFailure()) return;

        // The stop and the next login.
        fechar();
        pagamentoComposto.reset();
        garcomJuntaUmItem();
        roteiro.roteiro().mostradas.clear();
        abrirTela();
        tela->restaurarVendaPendente();
        EXPECT_EQ(textosMostrados(),
                  QStringList{u("Existe uma venda em aberto. Pressione enter para recuperar as informações!")});
        ASSERT_EQ(numerosCarregados(), QStringList{QStringLiteral("000123")})
            << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(tela->vendaComCamanda, caso.comanda);

        // The restore read three lines and took out the one the mirror does
        // not have: the sale is the two lines of before the stop.
        pagarERecusar(caso.comanda, {QStringLiteral("3|1,000|10,00"), QStringLiteral("5|1,000|10,00"),
                                     QStringLiteral("6|1,000|7,50|Cancelado")});
        if (HasFatalFailure()) return;
        tela->cancelarTela(1, false, false);
        for (const char* t : {"Comanda", "IteOrcamento", "MemoOrcamento", "Orcamento"})
            executar(QStringLiteral("delete from %1 where %2 = %3")
                         .arg(QLatin1String(t), QLatin1String(qstrcmp(t, "Comanda") ? "nrOrcamento" : "nrComanda"),
                              QLatin1String(qstrcmp(t, "Comanda") ? "123" : "57")));
        executar(QStringLiteral("update Mesa set emUso = 0 where cdMesa = 3"));
    }
}

// Comandas 11 and 12 of the demo's table 2 joined by F6 (the join makes
// pre-sale 1 of their lines), then the waiter adds a line to the joined
// account: the refusal names the comandas the waiter knows, not the number
// the join made.
TEST_P(ItensDaComandaNaTela, ItemDoGarcomNasComandasJuntadasRecusaOPagamento) {
    responder = [](const ui::Mensagem& m) {
        return m.texto == u("Confirma o lançamento da(s) comanda(s) listada(s)?") ? ui::Resposta::Sim : m.padrao;
    };
    consumidorFinal();
    tela->preencherEspelhoNFDestinatario();
    ASSERT_TRUE(f6([&](TFrmVendaComanda& d) {
        digitarComanda(d, "11", "2");
        digitarComanda(d, "12", "2");
        QTest::keyClick(d.EdtComanda, Qt::Key_F2);
    }));
    responder = {};
    ASSERT_EQ(numerosCarregados(), QStringList{QStringLiteral("000001")})
        << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    const QStringList grade{QStringLiteral("1|2,000|8,99"), QStringLiteral("2|1,000|2,50"),
                            QStringLiteral("6|1,000|17,90")};
    ASSERT_EQ(gradeDaVenda(), grade);
    {
        std::unique_ptr<db::Conexao> garcom = banco().novaConexao(QStringLiteral("Garcom"));
        garcom->executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                        "vlDesconto, valorDesconto, descontoItem, dsSituacao) values (1, 4, 3, 1, "
                                        "7.5, 7.5, 0, 0, '')"));
    }
    pagarERecusar(u("As comandas juntadas 11 e 12"), 1, grade, "38.38",
                  "(3 carregados, 4 agora)", "receberam");
}

INSTANCIAR_EM_CADA_BANCO(ItensDaComandaNaTela);

} // namespace arquivo_ItensDaComandaNaTelaTest
