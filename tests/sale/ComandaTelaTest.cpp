// The comandas on the real sale screen, driven by keys: F6's selection of the
// demo table's comandas (one loaded as it is, two joined), the release files
// of the turnstile written only after a stored sale, Ctrl+F12, the next
// number and the loaded-launches view (Ctrl+F11).
//
// The pre-sale import that the selection hands its number to is a stand-in
// here that records the pre-sale as loaded (its own tests come with it).

#include <gtest/gtest.h>

#include "core/Permissoes.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "sale/store/ComandaJuncao.h"
#include "sale/dialogs/FrmConsultaListas.h"
#include "sale/dialogs/FrmVendaComanda.h"

#include <QClipboard>
#include "sale/imports/ImportacaoPrevenda.h"
#include "sale/store/GravacaoVenda.h"
#include "sale/screen/PosGravacaoVenda.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <pugixml.hpp>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_ComandaTelaTest {


namespace {

QString u(const char* texto) { return QString::fromUtf8(texto); }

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

// The demo's table 2 holds comandas 11 (pre-sale 901) and 12 (902); the till
// has the delivery module and a turnstile folder.
class ComandaTela : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        catraca = pasta.filePath(QStringLiteral("catraca"));
        ASSERT_TRUE(QDir().mkpath(catraca));
        abrir(pasta.path(), [this](TPrincipal& t) {
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
            t.isNFC = true;
            t.UsaDulmDelivery = true;
            t.turno.caminhoXMLCatraca = catraca + QLatin1Char('/');
        });
        anteriorImpressao = definirImpressaoPedidoVenda(nullptr);
    }

    void TearDown() override {
        definirImpressaoPedidoVenda(anteriorImpressao);
        fechar();
        pagamentoComposto.reset();
        TesteEmModulo::TearDown();
    }

    QStringList retratoComandas() {
        db::Conexao& c = modulo().conexao();
        QStringList r;
        r << linhas(c, QStringLiteral("select nrPedidos from Sequencial"), "i");
        r << linhas(c, QStringLiteral("select nrOrcamento, dsImpresso, vlValor from Orcamento order by nrOrcamento"), "itm");
        r << linhas(c, QStringLiteral("select nrComanda, finalizada, OrcamentoPrincipal from Comanda order by nrComanda"),
                    "iii");
        r << linhas(c, QStringLiteral("select count(*) from IteOrcamento"), "i");
        r << linhas(c, QStringLiteral("select cdMesa, emUso from Mesa order by cdMesa"), "ii");
        return r;
    }

    QStringList numerosCarregados() const {
        QStringList r;
        if (tela->listaDePrevendas)
            for (const TPrevenda* p : *tela->listaDePrevendas) r << p->_numero;
        return r;
    }

    // The grid's lines: code|quantity|unit price.
    QStringList gradeDaVenda() const {
        QStringList r;
        for (int l = 1; l < tela->sgProdutosC->rowCount(); ++l)
            if (!celula(l, 1).isEmpty())
                r << celula(l, 1) + QLatin1Char('|') + celula(l, 4) + QLatin1Char('|') + celula(l, 5);
        return r;
    }

    QStringList arquivosDaCatraca() const { return QDir(catraca).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // F2, the amount due paid in cash.
    void pagarEmDinheiroEConfirmar() {
        ASSERT_TRUE(f2([&](TfrmPagamento& p) {
            pagarEmDinheiro(p, QStringLiteral("200"));
            confirmarPagamento(p);
        }));
    }

    QTemporaryDir pasta;
    QString catraca;
    IImpressaoPedidoVenda* anteriorImpressao = nullptr;
};

} // namespace

// Two comandas of the table joined by F6: the join writes no turnstile file;
// the joined pre-sale is loaded with its items at its prices; the stored sale
// releases both comandas, after its commit.
TEST_P(ComandaTela, DuasComandasJuntadasEVendidasLiberamACatracaDepoisDaGravacao) {
    responder = [](const ui::Mensagem& m) {
        return m.texto == u("Confirma o lançamento da(s) comanda(s) listada(s)?") ? ui::Resposta::Sim : m.padrao;
    };
    consumidorFinal();
    ASSERT_TRUE(f6([&](TFrmVendaComanda& d) {
        EXPECT_EQ(d.windowTitle(), u("Seleção de comandas"));
        EXPECT_FALSE(d.BtnConfirmar->isEnabled());
        digitarComanda(d, "011", "2");
        digitarComanda(d, "12", "2");
        digitarComanda(d, "12", "2");   // listed once
        digitarComanda(d, "13", "2");   // no such comanda: told, nothing listed
        EXPECT_EQ(gradeDe(d), (QStringList{u("Comanda|Mesa|Lançamento"), QStringLiteral("11|2|901"),
                                           QStringLiteral("12|2|902"), QStringLiteral("||")}));
        EXPECT_TRUE(d.BtnConfirmar->isEnabled());
        QTest::keyClick(d.EdtComanda, Qt::Key_F2);
    }));
    EXPECT_EQ(textosMostrados(), (QStringList{u("A comanda 13 não está aberta na mesa 2."),
                                              u("Confirma o lançamento da(s) comanda(s) listada(s)?")}));
    EXPECT_EQ(FrmVendaComanda, nullptr);
    EXPECT_EQ(numerosCarregados(), QStringList{QStringLiteral("000001")});
    ASSERT_TRUE(tela->listaDePrevendas);
    ASSERT_EQ(tela->listaDePrevendas->Count(), 1);
    EXPECT_TRUE(tela->listaDePrevendas->Items(0)->_isComanda);
    EXPECT_TRUE(tela->vendaComCamanda);
    // The joined pre-sale's items, at the prices it charges.
    EXPECT_EQ(gradeDaVenda(), (QStringList{QStringLiteral("1|2,000|8,99"), QStringLiteral("2|1,000|2,50"),
                                           QStringLiteral("6|1,000|17,90")}));
    ASSERT_TRUE(tela->listaDeMesas);
    EXPECT_EQ(*tela->listaDeMesas, (QList<int>{2, 2}));
    db::Conexao& c = modulo().conexao();
    EXPECT_EQ(linhas(c, QStringLiteral("select vlValor, nrDesconto, cdMesa, dsImpresso from Orcamento where "
                                       "nrOrcamento = 1"),
                     "mmit"),
              QStringList{QStringLiteral("38,38|0,50|2|N")});
    EXPECT_EQ(linhas(c, QStringLiteral("select cdIteLcto, cdProduto from IteOrcamento where nrOrcamento = 1 "
                                       "order by cdIteLcto"),
                     "ii"),
              (QStringList{QStringLiteral("1|1"), QStringLiteral("2|2"), QStringLiteral("3|6")}));
    EXPECT_EQ(linhas(c, QStringLiteral("select emUso from Mesa where cdMesa = 2"), "i"), QStringList{QStringLiteral("1")});
    // The join lets nobody out.
    EXPECT_TRUE(arquivosDaCatraca().isEmpty());

    roteiro.roteiro().mostradas.clear();
    ASSERT_TRUE(tela->totaisNF);
    EXPECT_EQ(tela->getValorTotalNF(), Currency::deDouble(38.38));
    pagarEmDinheiroEConfirmar();
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(linhas(c, QStringLiteral("select dsLancamento from Lancto"), "t"), QStringList{QStringLiteral("000001")});
    EXPECT_EQ(arquivosDaCatraca(), (QStringList{QStringLiteral("0000000011.xml"), QStringLiteral("0000000012.xml")}));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(QFile::encodeName(catraca + QStringLiteral("/0000000012.xml")).constData()));
    EXPECT_STREQ(doc.child("DATAPACKET").child("ROWDATA").child("ROW").attribute("ID_COMANDA").value(), "0000000012");
    // The table is free and the pre-sale invoiced once the sale is stored.
    EXPECT_EQ(linhas(c, QStringLiteral("select emUso from Mesa where cdMesa = 2"), "i"), QStringList{QStringLiteral("0")});
    EXPECT_EQ(linhas(c, QStringLiteral("select dsImpresso from Orcamento where nrOrcamento = 1"), "t"),
              QStringList{QStringLiteral("S")});
}

// A line the waiter's terminal writes on comanda 12's own pre-sale (902)
// after F6 joined it with 11 into pre-sale 1: the join copied 902's lines
// before, so the sale of pre-sale 1 did not charge it (stored at 38,38) and
// comanda 12, finished by the join, was never charged for it. The store
// refuses the sale now, nothing written, and says why.
TEST_P(ComandaTela, LinhaNaComandaDepoisDaJuncaoNaoSePerde) {
    responder = [](const ui::Mensagem& m) {
        return m.texto == u("Confirma o lançamento da(s) comanda(s) listada(s)?") ? ui::Resposta::Sim : m.padrao;
    };
    consumidorFinal();
    ASSERT_TRUE(f6([&](TFrmVendaComanda& d) {
        digitarComanda(d, "11", "2");
        digitarComanda(d, "12", "2");
        QTest::keyClick(d.EdtComanda, Qt::Key_F2);
    }));
    ASSERT_EQ(numerosCarregados(), QStringList{QStringLiteral("000001")});
    executar(QStringLiteral("insert into IteOrcamento (cdIteLcto, nrOrcamento, cdProduto, nrQtd, vlPreco, dsSituacao, "
                            "vlDesconto) values (99, 902, 2, 1, 2.5, '', 0)"));
    roteiro.roteiro().mostradas.clear();
    db::Conexao& c = modulo().conexao();
    ASSERT_TRUE(f2([&](TfrmPagamento& p) {
        pagarEmDinheiro(p, QStringLiteral("200"));
        confirmarPagamento(p);
    }));
    EXPECT_EQ(linhas(c, QStringLiteral("select dsLancamento from Lancto"), "t"), QStringList{})
        << "vendida sem a linha da comanda 12";
    EXPECT_TRUE(textosMostrados().join(QStringLiteral(" / ")).contains(
        u("As comandas juntadas 11 e 12 receberam itens depois de juntadas neste caixa (3 na pré-venda carregada, 4 "
          "nas comandas agora): nada foi gravado e a venda continua na tela.")))
        << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(arquivosDaCatraca().isEmpty());
}

// Comandas taken by F6, the till stopped before F2 (the screen closed
// without its reset and opened again on the same folder, as the next login
// finds the files a stop leaves), the sale restored and paid: it comes back
// as a comanda sale, with the tables the selection gave it, and is stored as
// without the stop — its comandas finished, its order progress closed and
// the table free. Two comandas joined on table 2; comanda 13 alone on table
// 3, its pre-sale of another customer than the sale's (which only a comanda
// sale takes).
TEST_P(ComandaTela, VendaDeComandasRestauradaDepoisDaParadaGravaComoSemEla) {
    const QDateTime hora(QDate::currentDate(), QTime(9, 0));
    executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, cdCliente, dsFlag, dtEmissao, nrDesconto, "
                            "vlValor, vlServico, vlTaxaEntrega, dsImpresso, dsEmUso, cdMesa) values (7002, 7, 2, "
                            "'C', :d, 0, 20, 0, 0, 'N', 'N', 3)"),
             {{"d", hora}});
    for (int item : {1, 2})
        executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, "
                                "vlDesconto, valorDesconto, descontoItem, dsSituacao) values (7002, %1, %2, 1, "
                                "10, 10, 0, 0, '')")
                     .arg(item)
                     .arg(item == 1 ? 3 : 5));
    executar(QStringLiteral("insert into MemoOrcamento (nrOrcamento, dsMemo) values (7002, '')"));
    executar(QStringLiteral("insert into Comanda (nrComanda, nrOrcamento, finalizada) values (13, 7002, 0)"));
    executar(QStringLiteral("insert into AndamentoPedido (nrOrcamento, dsStatus, dtDataPedido, "
                            "dsEntregaResidencia) values (7002, 'E', :d, 'N')"),
             {{"d", hora}});
    executar(QStringLiteral("update Mesa set emUso = 1 where cdMesa = 3"));

    const struct {
        const char* nome;
        QList<std::pair<const char*, const char*>> comandas;   // comanda, table
        const char* prevenda;
        int mesa;
        QStringList comandasFinalizadas;
    } casos[] = {
        {"11 e 12 juntadas", {{"11", "2"}, {"12", "2"}}, "000001", 2, {QStringLiteral("11|1"), QStringLiteral("12|1")}},
        {"13 sozinha, de outro cliente", {{"13", "3"}}, "007002", 3, {QStringLiteral("13|1")}},
    };
    db::Conexao& c = modulo().conexao();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        responder = [](const ui::Mensagem& m) {
            return m.texto == u("Confirma o lançamento da(s) comanda(s) listada(s)?") ? ui::Resposta::Sim : m.padrao;
        };
        consumidorFinal();
        tela->preencherEspelhoNFDestinatario();
        ASSERT_TRUE(f6([&](TFrmVendaComanda& d) {
            for (const auto& [comanda, mesa] : caso.comandas) digitarComanda(d, comanda, mesa);
            QTest::keyClick(d.EdtComanda, Qt::Key_F2);
        }));
        ASSERT_EQ(numerosCarregados(), QStringList{QString::fromLatin1(caso.prevenda)})
            << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        ASSERT_TRUE(tela->listaDeMesas);
        const QList<int> mesas = *tela->listaDeMesas;
        const QStringList grade = gradeDaVenda();

        // The stop and the next login.
        fechar();
        pagamentoComposto.reset();
        responder = {};
        roteiro.roteiro().mostradas.clear();
        abrir(pasta.path(), [this](TPrincipal& t) {
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
            t.isNFC = true;
            t.UsaDulmDelivery = true;
            t.turno.caminhoXMLCatraca = catraca + QLatin1Char('/');
        });
        tela->restaurarVendaPendente();
        EXPECT_EQ(textosMostrados(),
                  QStringList{u("Existe uma venda em aberto. Pressione enter para recuperar as informações!")});
        ASSERT_EQ(numerosCarregados(), QStringList{QString::fromLatin1(caso.prevenda)})
            << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(gradeDaVenda(), grade);
        EXPECT_TRUE(tela->vendaComCamanda);
        EXPECT_TRUE(tela->listaDePrevendas->Items(0)->_isComanda);
        EXPECT_EQ(tela->listaDeMesas ? *tela->listaDeMesas : QList<int>(), mesas);

        roteiro.roteiro().mostradas.clear();
        pagarEmDinheiroEConfirmar();
        EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(linhas(c, QStringLiteral("select count(*) from Lancto where dsLancamento = '%1'")
                                .arg(QLatin1String(caso.prevenda)),
                         "i"),
                  QStringList{QStringLiteral("1")});
        EXPECT_EQ(linhas(c, QStringLiteral("select emUso from Mesa where cdMesa = %1").arg(caso.mesa), "i"),
                  QStringList{QStringLiteral("0")});
        QStringList numeros;
        for (const auto& cm : caso.comandas) numeros << QString::fromLatin1(cm.first);
        EXPECT_EQ(linhas(c, QStringLiteral("select nrComanda, finalizada from Comanda where nrComanda in (%1) order by "
                                           "nrComanda")
                                .arg(numeros.join(QLatin1Char(','))),
                         "ii"),
                  caso.comandasFinalizadas);
        // The sale's order progress closed, as the selection's sale closes it.
        EXPECT_EQ(linhas(c, QStringLiteral("select count(*) from AndamentoPedido where nrOrcamento = %1 and "
                                           "dtFinalizacao is not null")
                                .arg(QString::fromLatin1(caso.prevenda).toInt()),
                         "i"),
                  QStringList{QStringLiteral("1")});
    }
}

// The comandas typed as an operator types them, nothing selected by hand:
// after "+" the comanda field is ready for the next number (typed over the
// last, not after it), and a comanda that is not open on that table is told
// and adds nothing.
TEST_P(ComandaTela, CadaComandaDigitadaPorCimaDaAnteriorEAInexistenteDita) {
    struct Caso {
        const char* comanda;
        const char* mesa;
        QStringList mensagens;
    };
    const std::vector<Caso> casos = {
        {"11", "2", {}},
        {"12", "2", {}},
        {"99", "2", {QStringLiteral("A comanda 99 não está aberta na mesa 2.")}},
        {"11", "7", {QStringLiteral("A comanda 11 não está aberta na mesa 7.")}},
    };
    consumidorFinal();
    QStringList grade;
    ASSERT_TRUE(f6([&](TFrmVendaComanda& d) {
        d.EdtComanda->setFocus();
        QApplication::processEvents();
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.comanda);
            const size_t antes = roteiro.mostradas().size();
            EXPECT_EQ(QApplication::focusWidget(), d.EdtComanda);
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.comanda));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.mesa));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), d.BtnAdd);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(textosMostrados().mid(qsizetype(antes)), c.mensagens);
        }
        grade = gradeDe(d);
    }));
    EXPECT_EQ(grade, (QStringList{QStringLiteral("Comanda|Mesa|Lançamento"), QStringLiteral("11|2|901"),
                                  QStringLiteral("12|2|902"), QStringLiteral("||")}));
}

// A comanda or a table pasted (the table's key filter bypassed) that is no
// number — a sign, a letter, a blank between digits — is told with the text
// as pasted and adds nothing: «+2» is not table 2, «2a» is not table 0. The
// text stays in its field to be corrected, and the correction adds.
TEST_P(ComandaTela, ComandaOuMesaColadaQueNaoENumeroEAvisada) {
    struct Caso {
        const char* comanda;
        const char* mesa;
        QString mensagem;
    };
    const std::vector<Caso> casos = {
        {"11", "+2", u("«+2» não é um número de mesa: digite só algarismos, sem sinal (por exemplo 57).")},
        {"11", "2a", u("«2a» não é um número de mesa: digite só algarismos (por exemplo 57).")},
        {"11", "-2", u("«-2» não é um número de mesa: digite só algarismos, sem sinal (por exemplo 57).")},
        {"11", "2 0", u("«2 0» não é um número de mesa: digite só algarismos (por exemplo 57).")},
        {"+11", "2",
         u("«+11» não é um número de comanda: digite só algarismos, sem sinal (por exemplo 57).")},
        {"1 1", "2", u("«1 1» não é um número de comanda: digite só algarismos (por exemplo 57).")},
    };
    consumidorFinal();
    QStringList grade;
    ASSERT_TRUE(f6([&](TFrmVendaComanda& d) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.comanda) + " / " + c.mesa);
            const size_t antes = roteiro.mostradas().size();
            for (auto [campo, texto] : {std::pair{d.EdtComanda, c.comanda}, std::pair{d.EdtCdMesa, c.mesa}}) {
                campo->setFocus();
                QApplication::processEvents();
                campo->selectAll();
                QApplication::clipboard()->setText(QString::fromUtf8(texto));
                QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
                QApplication::processEvents();
            }
            d.BtnAdd->setFocus();
            QApplication::processEvents();
            QTest::keyClick(d.BtnAdd, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(textosMostrados().mid(qsizetype(antes)), QStringList{c.mensagem});
            EXPECT_EQ(gradeDe(d), (QStringList{u("Comanda|Mesa|Lançamento"), QStringLiteral("||")}));
            EXPECT_EQ(d.EdtCdMesa->text(), QString::fromUtf8(c.mesa));
        }
        // The correction of the last case, typed over it, adds.
        d.EdtComanda->setFocus();
        QApplication::processEvents();
        d.EdtComanda->selectAll();
        QTest::keyClicks(d.EdtComanda, QStringLiteral("11"));
        d.BtnAdd->setFocus();
        QApplication::processEvents();
        QTest::keyClick(d.BtnAdd, Qt::Key_Return);
        QApplication::processEvents();
        grade = gradeDe(d);
    }));
    EXPECT_EQ(grade, (QStringList{u("Comanda|Mesa|Lançamento"), QStringLiteral("11|2|901"),
                                  QStringLiteral("||")}));
}

// One comanda: nothing is written, its own pre-sale is handed over and its
// table kept for the sale.
TEST_P(ComandaTela, UmaComandaNaoEscreveNada) {
    responder = [](const ui::Mensagem& m) {
        return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao;
    };
    consumidorFinal();
    const QStringList antes = retratoComandas();
    ASSERT_TRUE(f6([&](TFrmVendaComanda& d) {
        digitarComanda(d, "12", "2");
        QTest::keyClick(d.EdtComanda, Qt::Key_F2);
    }));
    EXPECT_EQ(retratoComandas(), antes);
    // Its open comanda loads only because the selection is still showing.
    EXPECT_EQ(numerosCarregados(), QStringList{QStringLiteral("000902")});
    EXPECT_EQ(gradeDaVenda(), QStringList{QStringLiteral("6|1,000|17,90")});
    ASSERT_TRUE(tela->listaDeMesas);
    EXPECT_EQ(*tela->listaDeMesas, QList<int>{2});
    ASSERT_TRUE(tela->listaDePrevendas);
    EXPECT_TRUE(tela->listaDePrevendas->Items(0)->_isComanda);
}

// The in-use mark of a comanda's pre-sale (set when F6 loads it) is this
// till's only while the row says so. The till stops with comanda 12 on
// screen; the next login's replay brings the comanda sale back holding the
// mark again, and the reset after it frees it; but where the row no longer
// holds this till's mark (freed meanwhile by the back office and set by
// another till) neither the replay nor the reset takes it: it stays that
// till's (before, the file of this till's marks named 902 and the replay
// freed the other till's mark).
TEST_P(ComandaTela, MarcaDaComandaAtravesDeParadaEOutroCaixa) {
    responder = [](const ui::Mensagem& m) {
        return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao;
    };
    const auto marca = [this] {
        return linhas(modulo().conexao(),
                      QStringLiteral("select dsEmUso, cdCaixaEmUso, idEmUso from Orcamento where nrOrcamento = 902"),
                      "sis")
            .value(0);
    };
    const struct {
        const char* nome;
        bool outroCaixa;
    } casos[] = {{"nada mudou", false}, {"liberada fora e marcada por outro caixa", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        consumidorFinal();
        ASSERT_TRUE(f6([&](TFrmVendaComanda& d) {
            digitarComanda(d, "12", "2");
            QTest::keyClick(d.EdtComanda, Qt::Key_F2);
        }));
        ASSERT_EQ(numerosCarregados(), QStringList{QStringLiteral("000902")});
        ASSERT_TRUE(marca().startsWith(QStringLiteral("S|1|"))) << marca().toStdString();
        const QString numeroDaPasta = pasta.path();
        fechar();   // the till stops holding 902
        if (c.outroCaixa) {
            executar(QStringLiteral("update Orcamento set dsEmUso = 'N' where nrOrcamento = 902"));
            ASSERT_TRUE(marcarPrevendaEmUso(modulo().conexao(), 902, {2, QStringLiteral("outro-caixa")}));
        }
        const QString outro = QStringLiteral("S|2|outro-caixa");
        abrir(numeroDaPasta, [this](TPrincipal& t) {
            t.vTurno = QStringLiteral("1");
            t.numeroDoCaixaECF = QStringLiteral("01");
            t.isNFC = true;
            t.UsaDulmDelivery = true;
            t.turno.caminhoXMLCatraca = catraca + QLatin1Char('/');
        });
        tela->restaurarVendaPendente();
        // Without a setting that guards loaded pre-sales, one another till
        // holds comes back as any pre-sale does: loaded, the mark not taken.
        EXPECT_EQ(numerosCarregados(), QStringList{QStringLiteral("000902")});
        if (c.outroCaixa)
            EXPECT_EQ(marca(), outro);
        else
            EXPECT_TRUE(marca().startsWith(QStringLiteral("S|1|"))) << marca().toStdString();
        tela->cancelarTela(1, false, false);
        EXPECT_EQ(marca(), c.outroCaixa ? outro : QStringLiteral("N|null|null"));
        executar(QStringLiteral("update Orcamento set dsEmUso = 'N' where nrOrcamento = 902"));
    }
}

// No to the question: the dialog stays with Confirm usable; a double click
// takes a comanda off the list; Cancel hands back nothing.
TEST_P(ComandaTela, NaoNaPerguntaEDuploCliqueECancelar) {
    const QStringList antes = retratoComandas();
    ASSERT_TRUE(f6([&](TFrmVendaComanda& d) {
        digitarComanda(d, "11", "2");
        digitarComanda(d, "12", "2");
        QTest::keyClick(d.EdtComanda, Qt::Key_F2);   // answered No
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.BtnConfirmar->isEnabled());
        d.SGComandas->setCurrentCell(1, 0);
        d.SGComandasDblClick();
        EXPECT_EQ(gradeDe(d), (QStringList{u("Comanda|Mesa|Lançamento"), QStringLiteral("12|2|902"),
                                           QStringLiteral("||")}));
        d.SGComandas->setCurrentCell(1, 0);
        d.SGComandasDblClick();
        EXPECT_EQ(gradeDe(d), (QStringList{u("Comanda|Mesa|Lançamento"), QStringLiteral("||")}));
        EXPECT_FALSE(d.BtnConfirmar->isEnabled());
        QTest::keyClick(d.EdtComanda, Qt::Key_F4);
    }));
    EXPECT_EQ(retratoComandas(), antes);
    EXPECT_FALSE(tela->listaDeMesas);
    EXPECT_FALSE(tela->listaDePrevendas);
}

// A comanda another till holds (its pre-sale loaded alone there) cannot be
// joined here: told, nothing written, no table taken, Confirm usable.
TEST_P(ComandaTela, ComandaPresaNoutroCaixaNaoJunta) {
    tela->vPreVendaEmUso = true;
    executar(QStringLiteral("update Orcamento set dsEmUso = 'S' where nrOrcamento = 902"));
    responder = [](const ui::Mensagem& m) {
        return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao;
    };
    const QStringList antes = retratoComandas();
    ASSERT_TRUE(f6([&](TFrmVendaComanda& d) {
        digitarComanda(d, "11", "2");
        digitarComanda(d, "12", "2");
        QTest::keyClick(d.EdtComanda, Qt::Key_F2);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.BtnConfirmar->isEnabled());
        QTest::keyClick(d.EdtComanda, Qt::Key_F4);
    }));
    ASSERT_EQ(textosMostrados().size(), 2);
    EXPECT_EQ(textosMostrados()[1],
              u("Não foi possível juntar as comandas. Motivo: A comanda 12 da mesa 2 já foi faturada, juntada a outra "
                "ou está em uso em outro caixa."));
    EXPECT_EQ(retratoComandas(), antes);
    EXPECT_FALSE(tela->listaDeMesas);
    EXPECT_FALSE(tela->listaDePrevendas);
}

// Two comandas merged whose pre-sale cannot be loaded (the consumer lacks
// the row the NFC-e identification looks for): the operator is told why,
// and the merge is undone: the comandas are open on their table again,
// their pre-sales unprinted, the merged pre-sale gone; only the counter's
// number is spent. A merge that someone printed meanwhile is not undone.
TEST_P(ComandaTela, JuncaoQueNaoCarregaEDesfeitaEDita) {
    executar(QStringLiteral("delete from P_Fisica where cdPessoa = 1"));
    responder = [](const ui::Mensagem& m) {
        return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao;
    };
    const QStringList antes = retratoComandas();
    ASSERT_TRUE(f6([&](TFrmVendaComanda& d) {
        digitarComanda(d, "11", "2");
        digitarComanda(d, "12", "2");
        QTest::keyClick(d.EdtComanda, Qt::Key_F2);
    }));
    const QStringList textos = textosMostrados();
    ASSERT_EQ(textos.size(), 3) << textos.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(textos[1], u("O cliente 1 não tem o cadastro que a NFC-e pede (cliente com CPF ou CNPJ) e não pode ser "
                           "identificado. Complete o cadastro do cliente."));
    EXPECT_EQ(textos[2], u("As comandas 11, 12 não foram lançadas na venda e continuam abertas."));
    EXPECT_EQ(retratoComandas().mid(1), antes.mid(1));
    EXPECT_EQ(linhas(modulo().conexao(), QStringLiteral("select count(*) from Orcamento where nrOrcamento = 1"), "i"),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(linhas(modulo().conexao(), QStringLiteral("select count(*) from AndamentoPedido where nrOrcamento = 1"),
                     "i"),
              QStringList{QStringLiteral("0")});
    EXPECT_TRUE(numerosCarregados().isEmpty());
    EXPECT_TRUE(tela->edtPrevendaC->text().isEmpty());
    EXPECT_TRUE(gradeDaVenda().isEmpty());

    // Merged again and printed by someone else before the undo: refused,
    // nothing touched.
    TJuncaoComandas juncao(modulo().conexao(), false);
    const TResultadoJuncao r = juncao.juntar({TComandaListada{QStringLiteral("11"), 2, 901},
                                              TComandaListada{QStringLiteral("12"), 2, 902}},
                                             QDate::currentDate());
    executar(QStringLiteral("update Orcamento set dsImpresso = 'S' where nrOrcamento = :n"), {{"n", r.nrOrcamento}});
    const QStringList juntas = retratoComandas();
    EXPECT_THROW(TJuncaoComandas::desfazer(modulo().conexao(), r.nrOrcamento), Excecao);
    EXPECT_EQ(retratoComandas(), juntas);
    // A pre-sale that merged nothing has nothing to undo.
    EXPECT_TRUE(TJuncaoComandas::desfazer(modulo().conexao(), 1001).isEmpty());
}

// A store that fails writes no turnstile file; the second F2 stores and
// releases once.
TEST_P(ComandaTela, GravacaoQueFalhaNaoLiberaNaCatraca) {
    responder = [](const ui::Mensagem& m) {
        return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao;
    };
    consumidorFinal();
    ASSERT_TRUE(f6([&](TFrmVendaComanda& d) {
        digitarComanda(d, "11", "2");
        QTest::keyClick(d.EdtComanda, Qt::Key_F2);
    }));
    ASSERT_EQ(numerosCarregados(), QStringList{QStringLiteral("000901")});
    modulo().conexao().executar(QStringLiteral("ALTER TABLE Caixa RENAME TO CaixaGuardado"));
    pagarEmDinheiroEConfirmar();
    EXPECT_EQ(linhas(modulo().conexao(), QStringLiteral("select count(*) from Lancto"), "i"),
              QStringList{QStringLiteral("0")});
    EXPECT_TRUE(arquivosDaCatraca().isEmpty());
    EXPECT_EQ(linhas(modulo().conexao(), QStringLiteral("select finalizada from Comanda where nrComanda = 11"), "i"),
              QStringList{QStringLiteral("0")});

    modulo().conexao().executar(QStringLiteral("ALTER TABLE CaixaGuardado RENAME TO Caixa"));
    ASSERT_TRUE(f2([&](TfrmPagamento& p) { confirmarPagamento(p); }));
    EXPECT_EQ(linhas(modulo().conexao(), QStringLiteral("select count(*) from Lancto"), "i"),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(arquivosDaCatraca(), QStringList{QStringLiteral("0000000011.xml")});
}

// A folder the files cannot go into: the sale is stored and the operator
// told; without a folder nothing is written.
TEST_P(ComandaTela, PastaDaCatracaInacessivelNaoDesfazAVenda) {
    struct Caso {
        const char* nome;
        bool arquivoNoLugarDaPasta;
        bool semPasta;
    } casos[] = {{"pasta inacessível", true, false}, {"sem catraca", false, true}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QString pastaCatraca = catraca + QLatin1Char('/');
        if (caso.arquivoNoLugarDaPasta) {
            QFile arquivo(pasta.filePath(QStringLiteral("ocupado")));
            ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
            pastaCatraca = arquivo.fileName() + QLatin1Char('/');
        }
        tela->turno.caminhoXMLCatraca = caso.semPasta ? QString() : pastaCatraca;
        responder = [](const ui::Mensagem& m) {
            return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao;
        };
        roteiro.roteiro().mostradas.clear();
        consumidorFinal();
        ASSERT_TRUE(f6([&](TFrmVendaComanda& d) {
            digitarComanda(d, caso.semPasta ? "12" : "11", "2");
            QTest::keyClick(d.EdtComanda, Qt::Key_F2);
        }));
        ASSERT_EQ(numerosCarregados(), QStringList{caso.semPasta ? QStringLiteral("000902") : QStringLiteral("000901")});
        roteiro.roteiro().mostradas.clear();
        pagarEmDinheiroEConfirmar();
        EXPECT_TRUE(arquivosDaCatraca().isEmpty());
        EXPECT_EQ(linhas(modulo().conexao(),
                         caso.semPasta ? QStringLiteral("select count(*) from Comanda where finalizada = 1 and nrComanda = 12")
                                       : QStringLiteral("select count(*) from Comanda where finalizada = 1 and nrComanda = 11"),
                         "i"),
                  QStringList{QStringLiteral("1")});
        if (caso.semPasta) {
            EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        } else {
            ASSERT_EQ(textosMostrados().size(), 1);
            EXPECT_TRUE(textosMostrados()[0].startsWith(u("A venda foi gravada, mas a liberação na catraca falhou. "
                                                          "Motivo: comanda 11: ")))
                << textosMostrados()[0].toStdString();
        }
        EXPECT_TRUE(tela->listaDeItensEstaVazia());
    }
    EXPECT_EQ(linhas(modulo().conexao(), QStringLiteral("select count(*) from Lancto"), "i"),
              QStringList{QStringLiteral("2")});
}

// Ctrl+F12: with permission 632 the number is asked; Cancel or a blank
// answer release nothing and say nothing; 57 writes its file. Without a
// folder it only says so. Without the permission the supervisor's screen
// opens for it.
TEST_P(ComandaTela, CtrlF12LiberaUmaComanda) {
    permitir({permissao::DESBLOQUEAR_COMANDA_CATRACA});
    const QString pergunta = u("Liberação de comanda para saída pela catraca.");
    for (const QStringList& resposta : {QStringList{}, QStringList{QStringLiteral("   ")}}) {
        respostas = resposta;
        perguntas.clear();
        tecla(Qt::Key_F12, Qt::ControlModifier);
        EXPECT_EQ(perguntas, QStringList{pergunta});
        EXPECT_TRUE(arquivosDaCatraca().isEmpty());
        EXPECT_TRUE(textosMostrados().isEmpty());
    }
    respostas = QStringList{QStringLiteral("57")};
    tecla(Qt::Key_F12, Qt::ControlModifier);
    EXPECT_EQ(arquivosDaCatraca(), QStringList{QStringLiteral("0000000057.xml")});
    EXPECT_EQ(textosMostrados(), QStringList{u("Saída liberada.")});

    roteiro.roteiro().mostradas.clear();
    tela->turno.caminhoXMLCatraca.clear();
    perguntas.clear();
    tecla(Qt::Key_F12, Qt::ControlModifier);
    EXPECT_TRUE(perguntas.isEmpty());
    EXPECT_EQ(textosMostrados(), QStringList{u("Não existe catraca configurada no sistema.")});

    permitir({});
    roteiro.roteiro().mostradas.clear();
    QString titulo;
    Vigia vigia = Vigia::quandoAbrir<TFrmCancelamentoVenda>([&](TFrmCancelamentoVenda& d) {
        titulo = d.windowTitle();
        d.reject();
    });
    tecla(Qt::Key_F12, Qt::ControlModifier);
    EXPECT_TRUE(vigia.rodou());
    EXPECT_EQ(titulo, u("Liberar saída pela catraca"));
    EXPECT_EQ(tela->vflagSenha, 12);
}

// Ctrl+F12 with an answer that is not a comanda's number: the operator is
// told why, with the text as typed, and asked again; nothing is released
// from part of the answer ("12a" is not comanda 12). The corrected answer
// releases its comanda; Cancel after the message releases nothing.
TEST_P(ComandaTela, CtrlF12RespostaQueNaoENumeroDeComandaEAvisada) {
    permitir({permissao::DESBLOQUEAR_COMANDA_CATRACA});
    const QString pergunta = u("Liberação de comanda para saída pela catraca.");
    struct Caso {
        const char* digitado;
        const char* mensagem;
    } casos[] = {
        {"abc", "«abc» não é um número de comanda: digite só algarismos (por exemplo 57)."},
        {"12a", "«12a» não é um número de comanda: digite só algarismos (por exemplo 57)."},
        {" 1a5 ", "«1a5» não é um número de comanda: digite só algarismos (por exemplo 57)."},
        {"1,2,3", "«1,2,3» não é um número de comanda: digite só algarismos (por exemplo 57)."},
        {"12.0", "«12.0» não é um número de comanda: digite só algarismos (por exemplo 57)."},
        {"-2", "«-2» não é um número de comanda: digite só algarismos, sem sinal (por exemplo 57)."},
        {"+12", "«+12» não é um número de comanda: digite só algarismos, sem sinal (por exemplo 57)."},
        {"0", "«0» não é um número de comanda: o número começa em 1."},
        {"000", "«000» não é um número de comanda: o número começa em 1."},
        {"123456789012345678901234567890",
         "«123456789012345678901234567890» não é um número de comanda: tem algarismos demais."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        for (const bool corrige : {false, true}) {
            SCOPED_TRACE(corrige ? "corrigida" : "cancelada");
            roteiro.roteiro().mostradas.clear();
            QDir(catraca).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(catraca));
            respostas = QStringList{QString::fromUtf8(c.digitado)};
            if (corrige) respostas << QStringLiteral("0013");
            perguntas.clear();
            tecla(Qt::Key_F12, Qt::ControlModifier);
            EXPECT_EQ(perguntas, (QStringList{pergunta, pergunta}));
            ASSERT_FALSE(textosMostrados().isEmpty());
            EXPECT_EQ(textosMostrados()[0], u(c.mensagem));
            if (corrige) {
                EXPECT_EQ(arquivosDaCatraca(), QStringList{QStringLiteral("0000000013.xml")});
                EXPECT_EQ(textosMostrados(), (QStringList{u(c.mensagem), u("Saída liberada.")}));
            } else {
                EXPECT_TRUE(arquivosDaCatraca().isEmpty());
                EXPECT_EQ(textosMostrados(), QStringList{u(c.mensagem)});
            }
        }
    }
}

// The next number: a NULL or zero counter gives 1, a used one the next, in
// seven digits.
TEST_P(ComandaTela, ProximoPedido) {
    for (const auto& [contador, texto] :
         {std::pair{"null", "0000001"}, std::pair{"0", "0000001"}, std::pair{"124", "0000125"}}) {
        executar(QStringLiteral("update Sequencial set nrPedidos = ") + QString::fromLatin1(contador));
        roteiro.roteiro().mostradas.clear();
        tela->a1->trigger();
        tela->Nmerodaprximanota1->trigger();
        ASSERT_EQ(roteiro.mostradas().size(), 2u);
        for (const ui::Mensagem& m : roteiro.mostradas()) {
            EXPECT_EQ(m.texto, u("Próximo Pedido: ") + QString::fromLatin1(texto));
            EXPECT_EQ(m.titulo, u("Informação"));
        }
    }
    EXPECT_EQ(linhas(modulo().conexao(), QStringLiteral("select nrPedidos from Sequencial"), "i"),
              QStringList{QStringLiteral("124")});
}

// Ctrl+F11: the lists of the sale as the view shows them; the CSC itself
// never appears.
TEST_P(ComandaTela, LancamentosSelecionados) {
    tela->turno.idTokenCSC = QStringLiteral("000002");
    tela->turno.tokenCSC = QStringLiteral("SEGREDO-DO-CSC");
    tela->vEmpresa = QStringLiteral("loja");
    struct Visto {
        QString titulo, destinatario, tipo, xml, flag, csc;
        int pagina = -1;
        QStringList linhas;
    };
    auto abrirVista = [&] {
        Visto v;
        Vigia vigia = Vigia::quandoAbrir<TFrmConsultaListas>([&](TFrmConsultaListas& d) {
            v.titulo = d.windowTitle();
            v.destinatario = d.edtDestinatario->text();
            v.tipo = d.edtTipoDocumento->text();
            v.xml = d.edtTipoXML->text();
            v.flag = d.edtFlag->text();
            v.csc = d.edtCSC->text();
            v.pagina = d.pgcConsulta->currentIndex();
            auto* grade = qobject_cast<QTableWidget*>(d.pgcConsulta->currentWidget());
            for (int l = 0; grade && l < grade->rowCount(); ++l) {
                QStringList c;
                for (int k = 0; k < grade->columnCount(); ++k) c << celula(grade, l, k);
                v.linhas << c.join(QLatin1Char('|'));
            }
            QTest::keyClick(&d, Qt::Key_F12);
            EXPECT_FALSE(d.isVisible());
        });
        tecla(Qt::Key_F11, Qt::ControlModifier);
        EXPECT_TRUE(vigia.rodou());
        return v;
    };

    // No recipient: only the titles.
    Visto v = abrirVista();
    EXPECT_EQ(v.titulo, u("Consulta lançamentos selecionados"));
    EXPECT_TRUE(v.destinatario.isEmpty());
    EXPECT_EQ(v.xml, u("Dados digitados"));
    EXPECT_EQ(v.pagina, 0);
    EXPECT_EQ(v.linhas, (QStringList{u("Lançamento|Valor|Forma Pagamento"), QStringLiteral("||")}));

    // Two pre-sales (payment forms 3 and 20) and an order: only the pre-sales.
    consumidorFinal();
    tela->dest->_xNome = QStringLiteral("CONSUMIDOR FINAL");
    for (const auto& [numero, forma] : {std::pair{"901", 3}, std::pair{"902", 20}})
        tela->registrarPrevendaCarregada(QString::fromLatin1(numero), 1, QStringLiteral("2"), Currency(), QString(),
                                         QString(), forma, Currency::deBruto(204800), 7);
    tela->listaDePedidos = std::make_unique<TLista<TPedido>>();
    auto pedido = TPedido::Novo();
    pedido->_numero = QStringLiteral("77");
    tela->listaDePedidos->Add(std::move(pedido));
    v = abrirVista();
    EXPECT_EQ(v.titulo, u("Consulta Pré-vendas selecionados"));
    EXPECT_EQ(v.destinatario, QStringLiteral("1 - CONSUMIDOR FINAL"));
    EXPECT_EQ(v.tipo, QStringLiteral("NFC-e"));
    EXPECT_EQ(v.flag, QStringLiteral("LOJA"));
    EXPECT_TRUE(v.csc.startsWith(QStringLiteral("000002"))) << v.csc.toStdString();
    EXPECT_FALSE(v.csc.contains(QStringLiteral("SEGREDO"))) << v.csc.toStdString();
    EXPECT_EQ(v.pagina, 0);
    EXPECT_EQ(v.linhas, (QStringList{u("Lançamento|Valor|Forma Pagamento"), u("000901|20,48|Cartão Parcelado"),
                                     u("000902|20,48|Não Identificado"), QStringLiteral("||")}));

    // Orders only: page 1.
    tela->listaDePrevendas.reset();
    tela->notaRestaurada = true;
    v = abrirVista();
    EXPECT_EQ(v.pagina, 1);
    EXPECT_EQ(v.xml, u("Dados importados a partir de um Xml de distribuição"));
    EXPECT_EQ(v.linhas, (QStringList{u("Lançamento|Valor"), QStringLiteral("77|0,00"), QStringLiteral("|")}));

    // Referenced documents by model: page 3.
    tela->listaDePedidos.reset();
    tela->listaDeReferenciamento = std::make_unique<TLista<TNotaReferenciada>>();
    for (const char* modelo : {"65", "1"}) {
        auto r = TNotaReferenciada::Novo();
        r->_modelo = QString::fromLatin1(modelo);
        r->_numero = QStringLiteral("10");
        r->_chaveAcesso = QStringLiteral("3524");
        tela->listaDeReferenciamento->Add(std::move(r));
    }
    v = abrirVista();
    EXPECT_EQ(v.pagina, 3);
    EXPECT_EQ(v.linhas, (QStringList{u("Tipo|Lançamento|Chave de Acesso"), QStringLiteral("NFC-e|10|3524"),
                                     QStringLiteral("Nota Manual|10|3524"), QStringLiteral("||")}));
    tela->notaRestaurada = false;
}

// An abandoned sale of a joined pre-sale takes the joined pre-sale away with
// its items and memo, and opens its comandas again with the table in use.
TEST_P(ComandaTela, CancelarVendaDaComandaJuntadaApagaAPrevendaJuntada) {
    TJuncaoComandas juncao(modulo().conexao(), false);
    const int n = juncao
                      .juntar({TComandaListada{QStringLiteral("11"), 2, 901}, TComandaListada{QStringLiteral("12"), 2, 902}},
                              QDate::currentDate())
                      .nrOrcamento;
    ASSERT_EQ(n, 1);
    executar(QStringLiteral("update Mesa set emUso = 0 where cdMesa = 2"));
    tela->CancelaVendaCartaoComanda(n);
    db::Conexao& c = modulo().conexao();
    EXPECT_EQ(linhas(c, QStringLiteral("select count(*) from Orcamento where nrOrcamento = 1"), "i"),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(linhas(c, QStringLiteral("select count(*) from IteOrcamento where nrOrcamento = 1"), "i"),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(linhas(c, QStringLiteral("select count(*) from memoOrcamento where nrOrcamento = 1"), "i"),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(linhas(c, QStringLiteral("select nrComanda, finalizada, OrcamentoPrincipal from Comanda order by nrComanda"),
                     "iii"),
              (QStringList{QStringLiteral("11|0|null"), QStringLiteral("12|0|null")}));
    EXPECT_EQ(linhas(c, QStringLiteral("select nrOrcamento, dsImpresso from Orcamento where nrOrcamento in (901, 902) "
                                       "order by nrOrcamento"),
                     "it"),
              (QStringList{QStringLiteral("901|N"), QStringLiteral("902|N")}));
    EXPECT_EQ(linhas(c, QStringLiteral("select emUso from Mesa where cdMesa = 2"), "i"), QStringList{QStringLiteral("1")});
}

// The installation that always waits for the next comanda: the reset after
// a sale opens the selection at once.
TEST_P(ComandaTela, ReinicioDaTelaAbreASelecaoNoEmissorConfigurado) {
    tela->perfil.reiniciarSelecaoComandas = true;
    Vigia vigia = Vigia::quandoAbrir<TFrmVendaComanda>([](TFrmVendaComanda& d) { QTest::keyClick(&d, Qt::Key_F4); });
    tela->cancelarTela(1, false, false);
    EXPECT_TRUE(vigia.rodou());
    EXPECT_EQ(FrmVendaComanda, nullptr);
    EXPECT_TRUE(tela->vendaComCamanda);
}

INSTANCIAR_EM_CADA_BANCO(ComandaTela);

} // namespace arquivo_ComandaTelaTest
