// The sale screen driven from the keyboard on a real window: codes scanned
// into the code field, F3 (item cancellation) with and without the operator's
// permission, Ctrl+F10 (price lowering), F4 (cancellation of the sale) and a
// line the item construction refuses late. Every case checks that the grid,
// listaDeItensNF, the totals and the event log tell the same story.

#include <gtest/gtest.h>

#include "core/Funcoes.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "core/Permissoes.h"
#include "fiscal/TotaisNF.h"
#include "platform/db/ContagemInstrucoes.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"
#include "tests/fixtures/EmpatesDecimais.h"
#include "tests/fixtures/GatilhoDeFalha.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "sale/dialogs/FrmConsultaProduto.h"
#include "sale/dialogs/FrmEditarItem.h"
#include "sale/dialogs/FrmOutrasOpcoes.h"
#include "sale/dialogs/FrmSelecionarLote.h"
#include "sale/items/ConsultaProduto.h"
#include "tests/sale/CenarioTela.h"
#include "sale/imports/ImportacaoPrevenda.h"
#include "sale/store/MarcasPrevenda.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <optional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FrmPrincipalVendaTest {

namespace {

// One row of LogEventos.
struct Evento {
    QString dsEvento;
    int cdUsuario = 0;
    QString cdOpcao;
    double vlValor = 0;
    QString dsDocumento;
};

// The operator CAIXA (person 5) of the demo data, the supervisor GERENTE
// (person 6, password 456) releases what CAIXA may not do.
class VendaNaTela : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        abrir(pasta.path(), [](TPrincipal& t) { t.isNFC = true; });
    }

    void TearDown() override {
        liberacao.reset();
        fechar();
        TesteEmModulo::TearDown();
    }

    // A code typed or scanned into the code field and Enter; a sale with no
    // recipient yet goes to the final consumer.
    void ler(const QString& codigo) {
        if (!tela->dest) consumidorFinal();
        CenarioTela::ler(codigo);
    }

    // The supervisor answers the liberation-password screen when it shows
    // (the watcher stays until then, or until the test ends).
    void supervisorLibera(const QString& usuario = QStringLiteral("GERENTE"),
                          const QString& senha = QStringLiteral("456")) {
        liberacao.emplace(CenarioTela::supervisorLibera(usuario, senha));
    }

    QList<Evento> eventos() {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select dsEvento, cdUsuario, cdOpcao, vlValor, dsDocumento from LogEventos "
                                "order by cdLogEvento"));
        q.open();
        QList<Evento> r;
        for (; !q.eof(); q.next())
            r << Evento{q.campo(QStringLiteral("dsEvento")).asString(), q.campo(QStringLiteral("cdUsuario")).asInteger(),
                        q.campo(QStringLiteral("cdOpcao")).asString().trimmed(),
                        q.campo(QStringLiteral("vlValor")).asFloat(), q.campo(QStringLiteral("dsDocumento")).asString()};
        return r;
    }

    // The live lines' numbers in list order.
    QList<int> numerosDaLista() const {
        QList<int> r;
        if (tela->listaDeItensNF)
            for (const TItemNF* i : *tela->listaDeItensNF) r << i->_numeroItem;
        return r;
    }

    // Rows, list and totals agree: each live line's row holds its code and
    // total (a weighed line keeps four decimals; its text rounds them on the
    // exact decimal), the grid ends with one empty row, and the products
    // total is the sum of the line totals as shown. Lines as entered: a
    // document discount lowers the lines and leaves the rows as they were
    // typed.
    void conferirGradeListaETotais() {
        QTableWidget* g = tela->sgProdutosC;
        Currency soma;
        int vivas = 0;
        for (int l = 1; l < g->rowCount() - 1; ++l) {
            SCOPED_TRACE(l);
            EXPECT_EQ(celula(g, l, 0), QString::number(l).rightJustified(3, QLatin1Char('0')));
            TItemNF* item = TItemNF::retonrarItemNF(l, tela->listaDeItensNF.get());
            if (celula(g, l, 7) == QLatin1String("Cancelado")) {
                EXPECT_EQ(item, nullptr);
                continue;
            }
            ASSERT_NE(item, nullptr);
            ++vivas;
            EXPECT_EQ(celula(g, l, 1), item->_codigo);
            EXPECT_EQ(celula(g, l, 6), decimal::formatarMoeda(item->_precoTotal));
            soma += Currency::deTexto(celula(g, l, 6)).value_or(Currency::deBruto(-1));
        }
        EXPECT_TRUE(celula(g, g->rowCount() - 1, 0).isEmpty());
        EXPECT_EQ(vivas, tela->listaDeItensNF ? tela->listaDeItensNF->Count() : 0);
        if (vivas > 0) {
            ASSERT_TRUE(tela->totaisNF);
            EXPECT_EQ(tela->totaisNF->_vTotalProdutos, soma);
        }
    }

    // The toilet paper (12, 14,90) made a kit of one rice (24,90) and two
    // beans (8,49): its price splits by the components' values, 41,88 in
    // all, and the kit's stock is what its components allow (80 rice, 45
    // pairs of beans), checked as the stock may not go negative.
    void kitDeDoisComponentes() {
        executar(QStringLiteral("update Produto set tipoComposicao = 2 where cdProduto = 12"));
        executar(QStringLiteral("insert into Formula (cdProduto, cdProdFormula, nrQtd) values (12, 3, 1)"));
        executar(QStringLiteral("insert into Formula (cdProduto, cdProdFormula, nrQtd) values (12, 4, 2)"));
        tela->vEstqNegativo = QStringLiteral("N");
    }

    QTemporaryDir pasta;
    std::optional<Vigia> liberacao;
};

} // namespace

TEST_P(VendaNaTela, CodigosLidosViramLinhasDaGradeDaListaEDosTotais) {
    ler(QStringLiteral("2"));              // product code
    ler(QStringLiteral("7899999000039"));  // bar code of product 3
    ler(QStringLiteral("5"));
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();

    QTableWidget* g = tela->sgProdutosC;
    ASSERT_EQ(g->rowCount(), 5);
    EXPECT_FALSE(g->isHidden());
    const QStringList codigos{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5")};
    const QStringList precos{QStringLiteral("2,50"), QStringLiteral("24,90"), QStringLiteral("4,99")};
    for (int l = 1; l <= 3; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(celula(g, l, 1), codigos[l - 1]);
        EXPECT_EQ(celula(g, l, 4), QStringLiteral("1,000"));
        EXPECT_EQ(celula(g, l, 5), precos[l - 1]);
        EXPECT_EQ(celula(g, l, 6), precos[l - 1]);
        EXPECT_EQ(celula(g, l, 8).size(), 4);  // the CFOP
    }
    EXPECT_EQ(celula(g, 2, 2), QStringLiteral("ARROZ TIPO 1 5KG"));
    EXPECT_EQ(numerosDaLista(), (QList<int>{1, 2, 3}));
    ASSERT_TRUE(tela->totaisNF);
    EXPECT_EQ(tela->totaisNF->_vTotalProdutos, Currency::deBruto(323900));
    conferirGradeListaETotais();
    // The field is ready for the next code, and the last item shows.
    EXPECT_TRUE(tela->edtCodigoC->text().isEmpty());
    EXPECT_TRUE(tela->edtCaixaLivreC->text().startsWith(QStringLiteral("ACUCAR REFINADO 1KG")));
    // Each Enter that added an item was then dropped by the digit filter.
    EXPECT_EQ(roteiro.roteiro().bips, 3);
}

// What the item editor writes to a line at once on the sale tab (the
// exchange voucher mark, CFOP, NCM, CEST, FCI, the "Especificação" text and
// the supplier-return origin) is in the mirror as soon as it is written: a
// stop with the editor just closed (or still open) and the restore give back
// the same lines, the edited one and the one left alone, and the grid shows
// the CFOP typed.
TEST_P(VendaNaTela, CamposDoEditorDeItemVoltamDepoisDaParada) {
    ler(QStringLiteral("3"));
    ler(QStringLiteral("2"));
    ASSERT_TRUE(tela->listaDeItensNF);
    ASSERT_EQ(tela->listaDeItensNF->Count(), 2);
    tela->preencherEspelhoNFDestinatario();   // as the identification writes it
    const auto digitar = [](QWidget* w, const QString& texto) {
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
        QTest::keyClicks(w, texto);
    };
    auto v = Vigia::quandoAbrir<TfrmEditarItem>([&](TfrmEditarItem& f) {
        f.chkCupomTroca->click();
        digitar(f.edtCFOPItem, QStringLiteral("5405"));
        digitar(f.edtNCMItem, QStringLiteral("22021000"));
        digitar(f.edtCest, QStringLiteral("0300700"));
        digitar(f.edtCodigoFCIItem, QStringLiteral("B01F70AF-10BF|4B1F"));
        f.pgcImpostos->setCurrentWidget(f.mmoInfAdicional->parentWidget());
        f.mmoInfAdicional->setFocus();
        QTest::keyClicks(f.mmoInfAdicional, QStringLiteral("garrafa azul | 50% "));
        QTest::keyClick(f.mmoInfAdicional, Qt::Key_Return);
        f.mmoInfAdicional->insertPlainText(QStringLiteral("tampa ¦ verde ç"));   // no key for these
        digitar(f.edtCodigoItemOrigem, QStringLiteral("X-77"));
        digitar(f.edtNotaOrigem, QStringLiteral("1234"));
        digitar(f.edtSerieNotaOrigem, QStringLiteral("1"));
        digitar(f.edtNumItemNotaOrigem, QStringLiteral("3"));
        f.chkCupomTroca->setFocus();
        QApplication::processEvents();
        f.reject();
    });
    QTableWidget* g = tela->sgProdutosC;
    const QPoint p = g->visualItemRect(g->item(1, 0)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
    QApplication::processEvents();
    ASSERT_TRUE(v.rodou());
    const auto foto = [this] {
        QStringList r;
        for (const TItemNF* i : *tela->listaDeItensNF) {
            const TDadosNotaDevolucaoFornecedor& d = i->_dadosDevolucaoFornecedor;
            r << QStringList{i->_codigo, i->_CFOP, i->_imprimeCupomTroca ? QStringLiteral("troca") : QString(),
                             i->_NCM, i->_CEST_Opc, i->_codigoFCI, i->_especificacao, d._codigoItem, d._numeroNota,
                             d._serieNota, d._numeroItem, decimal::textoSemZeros(i->_PrecoReal)}
                     .join(QLatin1Char('/'));
        }
        return r;
    };
    const QStringList antes = foto();
    ASSERT_EQ(antes.size(), 2);
    EXPECT_TRUE(antes[0].startsWith(QStringLiteral("3/5405/troca/22021000/0300700/B01F70AF-10BF|4B1F/"
                                                   "garrafa azul | 50% \ntampa ¦ verde ç/X-77/1234/1/3/")))
        << antes[0].toStdString();
    fechar();   // as a stop: the mirror files stay
    abrir(pasta.path(), [](TPrincipal& t) {
        t.vTurno = QStringLiteral("1");
        t.numeroDoCaixaECF = QStringLiteral("01");
        t.isNFC = true;
    });
    tela->restaurarVendaPendente();
    ASSERT_TRUE(tela->listaDeItensNF);
    EXPECT_EQ(foto(), antes);
    EXPECT_EQ(celula(tela->sgProdutosC, 1, 8), QStringLiteral("5405"));
}

// Each way the sale tab writes to a line, then a stop and the restore: the
// lines come back with every field the screen or the item editor wrote
// (prices before and after discounts, codes, marks, text, batches), the
// grid and the totals as they were. (The original price Ctrl+F10 sets to
// the new one is not in the mirror: a line re-entered has none.)
TEST_P(VendaNaTela, VendaRestauradaIgualAAnteriorACadaEscritaNaLinha) {
    using Passos = std::function<void()>;
    const auto editar = [this](int linha, const std::function<void(TfrmEditarItem&)>& passos) {
        auto v = Vigia::quandoAbrir<TfrmEditarItem>([passos](TfrmEditarItem& f) {
            passos(f);
            f.chkCupomTroca->setFocus();
            QApplication::processEvents();
            f.reject();
        });
        QTableWidget* g = tela->sgProdutosC;
        const QPoint p = g->visualItemRect(g->item(linha, 0)).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
        QApplication::processEvents();
        EXPECT_TRUE(v.rodou());
    };
    const auto digitar = [](QLineEdit* e, const QString& texto) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
    };
    struct Caso {
        const char* nome;
        Passos passos;
    } casos[] = {
        {"códigos lidos", [&] { ler(QStringLiteral("3")); ler(QStringLiteral("2")); }},
        {"quantidade digitada",
         [&] {
             ler(QStringLiteral("3"));
             tela->edtQtdC->setText(QStringLiteral("3"));
             ler(QStringLiteral("2"));
         }},
        {"etiqueta de preço", [&] { ler(QStringLiteral("2000013024690")); }},
        {"preço baixado (Ctrl+F10)",
         [&] {
             permitir({permissao::ALTERAR_PRECO_ITEM});
             ler(QStringLiteral("3"));
             ler(QStringLiteral("2"));
             respostas << QStringLiteral("1") << QStringLiteral("20,1234");
             tecla(Qt::Key_F10, Qt::ControlModifier);
         }},
        {"item cancelado no meio",
         [&] {
             permitir({permissao::CANCELAR_VENDA_OU_ITEM});
             ler(QStringLiteral("3"));
             ler(QStringLiteral("2"));
             ler(QStringLiteral("5"));
             respostas << QStringLiteral("2");
             tecla(Qt::Key_F3);
         }},
        {"editor: troca e CFOP na segunda linha",
         [&] {
             ler(QStringLiteral("3"));
             ler(QStringLiteral("2"));
             editar(2, [&](TfrmEditarItem& f) {
                 f.chkCupomTroca->click();
                 digitar(f.edtCFOPItem, QStringLiteral("5405"));
             });
         }},
        {"editor: troca marcada e desmarcada",
         [&] {
             ler(QStringLiteral("3"));
             editar(1, [&](TfrmEditarItem& f) {
                 f.chkCupomTroca->click();
                 f.chkCupomTroca->click();
             });
         }},
        {"editor: NCM, CEST e FCI, depois preço baixado",
         [&] {
             permitir({permissao::ALTERAR_PRECO_ITEM});
             ler(QStringLiteral("3"));
             editar(1, [&](TfrmEditarItem& f) {
                 digitar(f.edtNCMItem, QStringLiteral("22021000"));
                 digitar(f.edtCest, QStringLiteral("0300700"));
                 digitar(f.edtCodigoFCIItem, QStringLiteral("FCI-1"));
             });
             respostas << QStringLiteral("1") << QStringLiteral("19,9");
             tecla(Qt::Key_F10, Qt::ControlModifier);
         }},
        {"editor: linha editada e linha cancelada antes dela",
         [&] {
             permitir({permissao::CANCELAR_VENDA_OU_ITEM});
             ler(QStringLiteral("5"));
             ler(QStringLiteral("3"));
             respostas << QStringLiteral("1");
             tecla(Qt::Key_F3);
             editar(2, [&](TfrmEditarItem& f) { digitar(f.edtCFOPItem, QStringLiteral("5405")); });
             ler(QStringLiteral("2"));
         }},
        // Lines changed (a quantity typed, a price lowered by Ctrl+F10 to
        // four places), then F3 on the re-priced line and on the first:
        // the total and each live line as before the stop.
        {"quantidade e preço mudados, depois linhas canceladas",
         [&] {
             permitir({permissao::ALTERAR_PRECO_ITEM, permissao::CANCELAR_VENDA_OU_ITEM});
             tela->edtQtdC->setText(QStringLiteral("3"));
             ler(QStringLiteral("3"));
             ler(QStringLiteral("2"));
             ler(QStringLiteral("5"));
             ler(QStringLiteral("13"));
             respostas << QStringLiteral("2") << QStringLiteral("1,2345");
             tecla(Qt::Key_F10, Qt::ControlModifier);
             respostas << QStringLiteral("2");
             tecla(Qt::Key_F3);
             respostas << QStringLiteral("1");
             tecla(Qt::Key_F3);
         }},
        {"etiqueta de peso", [&] { ler(QStringLiteral("3")); ler(QStringLiteral("2000014012345")); }},
        // 0,150 kg x 49,90 = 7,485: the line's cent is a tie, away from zero.
        {"empate no centavo da linha",
         [&] {
             tela->edtQtdC->setText(QStringLiteral("0,15"));
             ler(QStringLiteral("13"));
             ler(QStringLiteral("2"));
             EXPECT_EQ(celula(tela->sgProdutosC, 1, 6), QStringLiteral("7,49"));
         }},
        {"preço baixado (Ctrl+F10) na etiqueta de peso",
         [&] {
             permitir({permissao::ALTERAR_PRECO_ITEM});
             ler(QStringLiteral("2000014012345"));
             ler(QStringLiteral("3"));
             respostas << QStringLiteral("1") << QStringLiteral("5,55");
             tecla(Qt::Key_F10, Qt::ControlModifier);
             EXPECT_EQ(celula(tela->sgProdutosC, 1, 5), QStringLiteral("5,55"));
             EXPECT_EQ(celula(tela->sgProdutosC, 1, 6), QStringLiteral("6,85"));   // 1,234 x 5,55 = 6,8487
         }},
        {"quantidade fracionada digitada",
         [&] {
             tela->edtQtdC->setText(QStringLiteral("0,735"));
             ler(QStringLiteral("13"));
             ler(QStringLiteral("2"));
         }},
        {"atacado do grupo pela quantidade e um item depois",
         [&] {
             ler(QStringLiteral("3"));
             tela->edtQtdC->setText(QStringLiteral("29"));
             ler(QStringLiteral("2"));
             ler(QStringLiteral("1"));
             EXPECT_FALSE(tela->precoDeVarejo);
             EXPECT_EQ(tela->listaDeItensNF ? tela->listaDeItensNF->Items(1)->_PrecoReal : Currency(),
                       Currency::deBruto(22000));   // the water at its wholesale price
         }},
        {"leite com lote",
         [&] {
             tela->chkLoteValidade->setChecked(true);
             ler(QStringLiteral("3"));
             Vigia v = Vigia::quandoAbrir<TFrmSelecionarLote>([](TFrmSelecionarLote& f) {
                 f.cbxLote->setFocus();
                 QTest::keyClick(f.cbxLote, Qt::Key_Down);
                 f.EdtQtdLote->setFocus();
                 f.EdtQtdLote->selectAll();
                 QTest::keyClicks(f.EdtQtdLote, QStringLiteral("1"));
                 QTest::keyClick(f.EdtQtdLote, Qt::Key_F5);
                 QTest::keyClick(f.cbxLote, Qt::Key_F2);
             });
             ler(QStringLiteral("8"));
             EXPECT_TRUE(v.rodou());
         }},
    };
    const auto foto = [this] {
        QStringList r;
        if (tela->listaDeItensNF)
            for (const TItemNF* i : *tela->listaDeItensNF) {
                const TDadosNotaDevolucaoFornecedor& d = i->_dadosDevolucaoFornecedor;
                QStringList lotes;
                for (const TLoteValidade* l : i->_listaDeLoteValidade) lotes << l->_nLote + QLatin1Char(':') + floatParaTexto(l->_qLote);
                r << QStringList{i->_codigo, i->_descricao, i->_unidade, floatParaTexto(i->_quantidade),
                                 i->_precoUnitario.formatar(4), i->_PrecoReal.formatar(4), i->_precoTotal.formatar(4),
                                 i->_PrecoRealTotal.formatar(4), i->_vDesconto.formatar(4),
                                 i->_CFOP, i->_CST_ICMS, i->_NCM, i->_CEST_Opc, i->_codigoFCI, i->_especificacao,
                                 d._codigoItem + d._numeroNota + d._serieNota + d._numeroItem,
                                 i->_imprimeCupomTroca ? QStringLiteral("troca") : QStringLiteral("-"),
                                 i->_itemFidelidade ? QStringLiteral("F") : QStringLiteral("-"), lotes.join(QLatin1Char(','))}
                         .join(QLatin1Char('/'));
            }
        QTableWidget* g = tela->sgProdutosC;
        for (int l = 1; l < g->rowCount() - 1; ++l) {
            QStringList c;
            for (int k = 0; k <= 8; ++k) c << celula(g, l, k);
            r << c.join(QLatin1Char('|'));
        }
        r << (tela->totaisNF ? tela->totaisNF->_vTotalNF.formatar(2) : QString());
        r << (tela->precoDeVarejo ? QStringLiteral("varejo") : QStringLiteral("atacado"));
        // The kits sold, whose stock the next line of the same kit is checked against.
        if (tela->listaDeProdutosCompostos)
            for (const TProdutoComposto* k : *tela->listaDeProdutosCompostos)
                r << QStringLiteral("kit ") + k->_codigo + QLatin1Char('/') + floatParaTexto(k->_quantidade);
        return r;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        tela->perfil.atacadoPorQuantidadeGrupo = true;   // 30 drinks switch the tab to wholesale
        tela->perfil.precosAoReprecificar = true;
        c.passos();
        ASSERT_TRUE(tela->listaDeItensNF) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        tela->preencherEspelhoNFDestinatario();   // as the identification writes it
        const QStringList antes = foto();
        fechar();   // as a stop: the mirror files stay
        abrir(pasta.path(), [](TPrincipal& t) {
            t.isNFC = true;
            t.chkLoteValidade->setChecked(true);
            t.perfil.atacadoPorQuantidadeGrupo = true;
            t.perfil.precosAoReprecificar = true;
        });
        // The batches come back from the mirror: no batch form at the restore.
        Vigia loteNaVolta = Vigia::quandoAbrir<TFrmSelecionarLote>([](TFrmSelecionarLote& f) {
            QTest::keyClick(f.cbxLote, Qt::Key_F2);
        });
        tela->restaurarVendaPendente();
        EXPECT_FALSE(loteNaVolta.rodou());
        QStringList depois = foto();
        // The table the next line is priced by, whatever was cancelled.
        EXPECT_EQ(depois.contains(QStringLiteral("atacado")), antes.contains(QStringLiteral("atacado")));
        // A cancelled row does not come back: the live rows are renumbered.
        if (QString(c.nome).contains(QStringLiteral("cancelad"))) {
            QStringList semCancelados;
            for (const QString& l : antes)
                if (!l.contains(QStringLiteral("|Cancelado"))) semCancelados << l;
            EXPECT_EQ(depois.size(), semCancelados.size());
            for (qsizetype k = 0; k < std::min(depois.size(), semCancelados.size()); ++k)
                EXPECT_EQ(depois[k].section(QLatin1Char('|'), 1), semCancelados[k].section(QLatin1Char('|'), 1)) << k;
        } else {
            EXPECT_EQ(depois, antes);
        }
        tela->cancelarTela(1, false, false);
        fechar();
        for (const char* nome : {"EspelhoKE.txt", "EspelhoKEDest.txt"}) QFile::remove(pasta.filePath(QLatin1String(nome)));
        abrir(pasta.path(), [](TPrincipal& t) { t.isNFC = true; });
    }
}

// The product search and the sale line agree on a promoted product's price:
// the biscuit (2,99) on promotion at 2,49 shows 2,49 in the search's
// "Promoção" column and is sold at 2,49, without a discount of its own; with
// the promotion over (the row "N"), both go back to 2,99.
TEST_P(VendaNaTela, PromocaoMesmoPrecoNaPesquisaENaLinha) {
    auto precoNaPesquisa = [&] {
        TPesquisaProdutos pesquisa(modulo().conexao());
        TPesquisaProdutos::Parametros p;
        p.texto = QStringLiteral("9");
        p.criterio = TPesquisaProdutos::codigo;
        p.tiposItem = QStringLiteral("00,01,04,09,");
        const auto linhas = pesquisa.pesquisar(p);
        return linhas.size() == 1 ? linhas[0].precoPromocao : -Currency::deBruto(Currency::ESCALA);
    };
    struct Caso {
        const char* promocao;
        double preco;
        const char* naLinha;
    };
    for (const Caso& caso : {Caso{"S", 2.49, "2,49"}, Caso{"N", 2.99, "2,99"}}) {
        SCOPED_TRACE(caso.promocao);
        executar(QStringLiteral("update ItePromocao set dsPromocao = :P where cdProduto = 9"),
                 {{"P", QString::fromLatin1(caso.promocao)}});
        EXPECT_EQ(precoNaPesquisa(), Currency::deDouble(caso.preco));
        ler(QStringLiteral("7899999000091"));
        const int linha = tela->sgProdutosC->rowCount() - 2;
        EXPECT_EQ(celula(tela->sgProdutosC, linha, 1), QStringLiteral("9"));
        EXPECT_EQ(celula(tela->sgProdutosC, linha, 5), QString::fromLatin1(caso.naLinha));
        EXPECT_TRUE(tela->edtCaixaLivreC->text().endsWith(QStringLiteral("R$  ") + QString::fromLatin1(caso.naLinha)));
        // A promoted item takes no discount, unless the installation allows it.
        const TItemNF* item = tela->listaDeItensNF->Items(tela->listaDeItensNF->Count() - 1);
        EXPECT_EQ(item->_temDesconto, caso.promocao[0] == 'N');
        tela->perfil.liberarDescontoProdutosPromocao = true;
        ler(QStringLiteral("7899999000091"));
        EXPECT_TRUE(tela->listaDeItensNF->Items(tela->listaDeItensNF->Count() - 1)->_temDesconto);
        tela->perfil.liberarDescontoProdutosPromocao = false;
    }
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
}

// A code the look-up does not find stays in the field for correction, but
// selected: the next scan replaces it instead of being appended to it. The
// same after a refusal of the line (quantity over the stock).
TEST_P(VendaNaTela, ProximaLeituraDepoisDeUmCodigoRecusadoSubstituiOCodigo) {
    struct Caso {
        const char* nome;
        const char* antes;   // a statement run before the refused code
        const char* codigo;
    };
    const Caso casos[] = {
        {"não encontrado", nullptr, "999"},
        {"sem estoque", "update Produto set nrQtdReal = 0 where cdProduto = 9", "7899999000091"},
    };
    tela->vEstqNegativo = QStringLiteral("N");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (caso.antes) executar(QString::fromUtf8(caso.antes));
        const int linhas = tela->listaDeItensNF ? tela->listaDeItensNF->Count() : 0;
        const qsizetype mostradas = textosMostrados().size();
        ler(QString::fromLatin1(caso.codigo));
        ASSERT_EQ(textosMostrados().size(), mostradas + 1);
        EXPECT_EQ(tela->edtCodigoC->text(), QString::fromLatin1(caso.codigo));
        executar(QStringLiteral("update Produto set nrQtdReal = 90 where cdProduto = 9"));
        QTest::keyClicks(tela->edtCodigoC, QStringLiteral("7899999000091"));
        QTest::keyClick(tela->edtCodigoC, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(textosMostrados().size(), mostradas + 1) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        ASSERT_TRUE(tela->listaDeItensNF);
        ASSERT_EQ(tela->listaDeItensNF->Count(), linhas + 1);
        EXPECT_EQ(tela->listaDeItensNF->Items(linhas)->_codigo, QStringLiteral("9"));
    }
}

// A scale label whose line is refused (1,500 kg of bananas, none in stock)
// leaves no weight behind: the next code is sold one unit, as the idle line
// shows, not 1,5 of it.
TEST_P(VendaNaTela, EtiquetaRecusadaNaoDeixaOPesoParaAProximaLeitura) {
    tela->vEstqNegativo = QStringLiteral("N");
    executar(QStringLiteral("update Produto set nrQtdReal = 0 where cdProduto = 14"));
    ler(QStringLiteral("2000014015003"));
    ASSERT_EQ(textosMostrados().size(), 1);
    EXPECT_FALSE(tela->listaDeItensNF && tela->listaDeItensNF->Count() > 0);
    EXPECT_EQ(tela->edtQtdC->text(), QStringLiteral("1"));
    ler(QStringLiteral("2"));
    ASSERT_TRUE(tela->listaDeItensNF);
    ASSERT_EQ(tela->listaDeItensNF->Count(), 1) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(tela->listaDeItensNF->Items(0)->_quantidade, 1.0);
    EXPECT_EQ(textosMostrados().size(), 1) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
}

// A price label's quantity is the label's price over the product's, at three
// places, a half away from zero on the exact quotient: 24,69 of cheese at
// 20,00 is 1,2345 kg, sold as 1,235 (the double nearest 1,2345 lies below
// it). The grid, the item and the line's value agree.
TEST_P(VendaNaTela, EtiquetaDePrecoNoEmpateDaTerceiraCasa) {
    struct Caso {
        const char* etiqueta;
        const char* preco;
        const char* quantidade;
        const char* valor;
    } casos[] = {
        {"2000013024690", "20", "1,235", "24,70"},   // 1,2345: the double is below
        {"2000013012350", "10", "1,235", "12,35"},   // 1,235 exact
        {"2000013001250", "0.08", "15,625", "1,25"},   // 15,625: exact, more places than the quotient
        {"2000013024680", "20", "1,234", "24,68"},   // no tie
    };
    tela->vTipoCodigoBalanca = 1;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.etiqueta);
        executar(QStringLiteral("update Produto set vlPreco = ") + QString::fromLatin1(c.preco) +
                 QStringLiteral(" where cdProduto = 13"));
        const int antes = tela->listaDeItensNF ? tela->listaDeItensNF->Count() : 0;
        ler(QString::fromLatin1(c.etiqueta));
        ASSERT_TRUE(tela->listaDeItensNF);
        ASSERT_EQ(tela->listaDeItensNF->Count(), antes + 1) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        const TItemNF* item = tela->listaDeItensNF->Items(antes);
        EXPECT_EQ(floatParaTexto(item->_quantidade), QString::fromLatin1(c.quantidade));
        EXPECT_EQ(item->_precoTotal.formatar(2), QString::fromLatin1(c.valor));
        EXPECT_EQ(celula(tela->sgProdutosC, item->_numeroItem, 4), QString::fromLatin1(c.quantidade));
        EXPECT_EQ(celula(tela->sgProdutosC, item->_numeroItem, 6), QString::fromLatin1(c.valor));
    }
}

TEST_P(VendaNaTela, CodigoDesconhecidoLetrasEEsc) {
    ler(QStringLiteral("999"));
    ASSERT_EQ(textosMostrados(), QStringList{QStringLiteral("Produto não encontrado!")});
    EXPECT_TRUE(tela->listaDeItensEstaVazia());
    EXPECT_EQ(tela->sgProdutosC->rowCount(), 2);
    // The code stays for correction.
    EXPECT_EQ(tela->edtCodigoC->text(), QStringLiteral("999"));

    // Letters are not typed; Esc clears the line.
    tela->edtCodigoC->clear();
    focarCodigo();
    QTest::keyClicks(tela->edtCodigoC, QStringLiteral("1a2"));
    EXPECT_EQ(tela->edtCodigoC->text(), QStringLiteral("12"));
    tecla(Qt::Key_Escape);
    EXPECT_TRUE(tela->edtCodigoC->text().isEmpty());
    EXPECT_EQ(tela->edtQtdC->text(), QStringLiteral("1"));
    EXPECT_EQ(tela->edtPrecoC->text(), QStringLiteral("0,00"));

    // Enter on an empty field does nothing at all.
    const int bips = roteiro.roteiro().bips;
    tecla(Qt::Key_Return);
    EXPECT_EQ(roteiro.roteiro().bips, bips);
    EXPECT_TRUE(tela->listaDeItensEstaVazia());
}

TEST_P(VendaNaTela, F3ComPermissaoCancelaALinhaEMantemOsNumeros) {
    permitir({permissao::CANCELAR_VENDA_OU_ITEM});
    ler(QStringLiteral("2"));
    ler(QStringLiteral("3"));
    ler(QStringLiteral("5"));

    respostas << QStringLiteral("2");
    tecla(Qt::Key_F3);
    EXPECT_EQ(perguntas, QStringList{QStringLiteral("Cancelamento de item")});
    QTableWidget* g = tela->sgProdutosC;
    EXPECT_EQ(celula(g, 2, 7), QStringLiteral("Cancelado"));
    EXPECT_EQ(celula(g, 2, 2), QStringLiteral("(Canc) ARROZ TIPO 1 5KG"));
    EXPECT_EQ(tela->edtCaixaLivreC->text(), QStringLiteral("Cancelado o item: (Canc) ARROZ TIPO 1 5KG"));
    EXPECT_EQ(numerosDaLista(), (QList<int>{1, 3}));
    ASSERT_TRUE(tela->listaDeItensCancelados);
    EXPECT_EQ(tela->listaDeItensCancelados->Count(), 1);
    EXPECT_EQ(tela->totaisNF->_vTotalProdutos, Currency::deBruto(74900));
    conferirGradeListaETotais();

    const QList<Evento> log = eventos();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].dsEvento, QStringLiteral("Cancelamento item 3-ARROZ TIPO 1 5KG"));
    EXPECT_EQ(log[0].cdUsuario, 5);
    EXPECT_EQ(log[0].cdOpcao, QStringLiteral("9"));
    EXPECT_DOUBLE_EQ(log[0].vlValor, 24.9);
    EXPECT_EQ(log[0].dsDocumento, QStringLiteral("KELV100"));

    // The same line again: refused, nothing changes.
    respostas << QStringLiteral("2");
    tecla(Qt::Key_F3);
    EXPECT_TRUE(textosMostrados().contains(QStringLiteral("Item não encontrado ou já estava cancelado anteriormente!")));
    EXPECT_EQ(eventos().size(), 1);
    EXPECT_EQ(numerosDaLista(), (QList<int>{1, 3}));

    // A new line takes the next number: row and item number stay together.
    ler(QStringLiteral("6"));
    EXPECT_EQ(numerosDaLista(), (QList<int>{1, 3, 4}));
    EXPECT_EQ(celula(g, 4, 1), QStringLiteral("6"));
    conferirGradeListaETotais();
}

TEST_P(VendaNaTela, F3SemPermissaoOSupervisorLiberaEOLogLevaOSupervisor) {
    ler(QStringLiteral("2"));
    ler(QStringLiteral("3"));

    supervisorLibera();
    respostas << QStringLiteral("1");
    tecla(Qt::Key_F3);
    EXPECT_EQ(tituloLiberacao, QStringLiteral("Liberação para Cancelamento de item"));
    EXPECT_EQ(numerosDaLista(), QList<int>{2});
    conferirGradeListaETotais();
    QList<Evento> log = eventos();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].dsEvento, QStringLiteral("Cancelamento item 2-AGUA MINERAL 500ML"));
    EXPECT_EQ(log[0].cdUsuario, 6);

    // Releasing the last line resets the screen; the line is still logged
    // under the supervisor who released it, and the operator is back.
    supervisorLibera();
    respostas << QStringLiteral("2");
    tecla(Qt::Key_F3);
    log = eventos();
    ASSERT_EQ(log.size(), 2) << textosMostrados().join(QStringLiteral(" / ")).toStdString() << " | "
                             << perguntas.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(log[1].dsEvento, QStringLiteral("Cancelamento item 3-ARROZ TIPO 1 5KG"));
    EXPECT_EQ(log[1].cdUsuario, 6);
    EXPECT_EQ(tela->cdOperadorCancelamento, 5);
    EXPECT_FALSE(tela->listaDeItensNF);
    EXPECT_FALSE(tela->dest);
    EXPECT_EQ(tela->sgProdutosC->rowCount(), 2);
    EXPECT_TRUE(tela->sgProdutosC->isHidden());
    EXPECT_EQ(tela->edtCaixaLivreC->text(), QStringLiteral("Caixa Livre"));

    // A wrong password releases nothing.
    ler(QStringLiteral("2"));
    supervisorLibera(QStringLiteral("GERENTE"), QStringLiteral("999"));
    respostas << QStringLiteral("1");
    tecla(Qt::Key_F3);
    EXPECT_TRUE(textosMostrados().contains(QStringLiteral("Acesso Negado")));
    EXPECT_EQ(numerosDaLista(), QList<int>{1});
    EXPECT_EQ(eventos().size(), 2);
}

TEST_P(VendaNaTela, CtrlF10BaixaOPrecoEIgnoraOQueNaoBaixa) {
    permitir({permissao::ALTERAR_PRECO_ITEM});
    ler(QStringLiteral("3"));
    ler(QStringLiteral("2"));

    respostas << QStringLiteral("1") << QStringLiteral("20");
    tecla(Qt::Key_F10, Qt::ControlModifier);
    EXPECT_EQ(perguntas, (QStringList{QStringLiteral("Alterar valor do item."), QStringLiteral("Alterar valo do item.")}));
    QTableWidget* g = tela->sgProdutosC;
    EXPECT_EQ(celula(g, 1, 5), QStringLiteral("20,00"));
    EXPECT_EQ(celula(g, 1, 6), QStringLiteral("20,00"));
    const TItemNF* item = TItemNF::retonrarItemNF(1, tela->listaDeItensNF.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->_precoUnitario, Currency::deDouble(20));
    EXPECT_EQ(item->_precoOriginal, Currency::deDouble(20));
    EXPECT_EQ(item->_precoTotal, Currency::deBruto(200000));
    EXPECT_EQ(tela->totaisNF->_vTotalProdutos, Currency::deBruto(225000));
    conferirGradeListaETotais();
    QList<Evento> log = eventos();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].dsEvento, QStringLiteral("Alteração do preço do item 3-ARROZ TIPO 1 5KG"));
    EXPECT_DOUBLE_EQ(log[0].vlValor, 20);
    EXPECT_EQ(log[0].dsDocumento, QStringLiteral("EMISSOR"));
    EXPECT_EQ(log[0].cdUsuario, 5);

    // Not lower, zero, blank: ignored without a word; negative or not a value:
    // refused with a message. Nothing is logged.
    struct Caso {
        const char* valor;
        bool mensagem;
    } casos[] = {{"20", false}, {"25", false}, {"0", false}, {"  ", false}, {"abc", true}, {"-1", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        const std::size_t antes = roteiro.mostradas().size();
        respostas = {QStringLiteral("1"), QString::fromLatin1(c.valor)};
        tecla(Qt::Key_F10, Qt::ControlModifier);
        EXPECT_EQ(item->_precoUnitario, Currency::deDouble(20));
        EXPECT_EQ(roteiro.mostradas().size() > antes, c.mensagem);
    }
    EXPECT_EQ(eventos().size(), 1);

    // A line that is not there.
    respostas = {QStringLiteral("7")};
    tecla(Qt::Key_F10, Qt::ControlModifier);
    EXPECT_EQ(textosMostrados().last(), QStringLiteral("Item não encontrado ou já foi cancelado anteriormente!"));
}

// The line's number asked by F3 (cancel a line) and by Ctrl+F10 (lower its
// price), and the new price: an answer out of their grammar is told, with
// the text as typed, and asked again — never read from part of it ("1a"
// is not line 1, "-2" not line 2, "1a5" not 15,00) nor taken as zero.
// Nothing is cancelled, re-priced or logged; the corrected answer is taken.
TEST_P(VendaNaTela, NumeroDoItemEValorForaDaGramaticaSaoAvisados) {
    permitir({permissao::CANCELAR_VENDA_OU_ITEM, permissao::ALTERAR_PRECO_ITEM});
    ler(QStringLiteral("3"));
    ler(QStringLiteral("2"));
    const QString naoEncontrado = QStringLiteral("Item não encontrado ou já foi cancelado anteriormente!");
    struct Caso {
        const char* digitado;
        const char* mensagem;   // after the text as typed
    } numeros[] = {
        {"1a", "» não é um número de item: digite só algarismos (por exemplo 57)."},
        {"1,2,3", "» não é um número de item: digite só algarismos (por exemplo 57)."},
        {"1.0", "» não é um número de item: digite só algarismos (por exemplo 57)."},
        {"-2", "» não é um número de item: digite só algarismos, sem sinal (por exemplo 57)."},
        {"0", "» não é um número de item: o número começa em 1."},
        {"123456789012345678901234567890", "» não é um número de item: tem algarismos demais."},
    };
    const TItemNF* arroz = TItemNF::retonrarItemNF(1, tela->listaDeItensNF.get());
    ASSERT_NE(arroz, nullptr);
    const Currency precoArroz = arroz->_precoUnitario;
    for (const Caso& c : numeros) {
        const QString digitado = QString::fromUtf8(c.digitado);
        const QString mensagem = QStringLiteral("«") + digitado + QString::fromUtf8(c.mensagem);
        for (const bool f3 : {true, false}) {
            SCOPED_TRACE(std::string(c.digitado) + (f3 ? " F3" : " Ctrl+F10"));
            roteiro.roteiro().mostradas.clear();
            perguntas.clear();
            respostas = {digitado};   // then Cancel
            if (f3)
                tecla(Qt::Key_F3);
            else
                tecla(Qt::Key_F10, Qt::ControlModifier);
            const QString titulo = f3 ? QStringLiteral("Cancelamento de item") : QStringLiteral("Alterar valor do item.");
            EXPECT_EQ(perguntas, (QStringList{titulo, titulo}));
            // F3 keeps its word for an answer given up.
            EXPECT_EQ(textosMostrados(), (f3 ? QStringList{mensagem, naoEncontrado} : QStringList{mensagem}));
            EXPECT_EQ(numerosDaLista(), (QList<int>{1, 2}));
            EXPECT_EQ(arroz->_precoUnitario, precoArroz);
        }
    }
    EXPECT_TRUE(eventos().isEmpty());

    // The new price: not a value is told and asked again.
    struct Valor {
        const char* digitado;
    } valores[] = {{"abc"}, {"1a5"}, {"1,2,3"}, {"19,90R$"}, {"123456789012345678901234567890"}};
    for (const Valor& c : valores) {
        SCOPED_TRACE(c.digitado);
        roteiro.roteiro().mostradas.clear();
        perguntas.clear();
        respostas = {QStringLiteral("1"), QString::fromUtf8(c.digitado)};   // then Cancel
        tecla(Qt::Key_F10, Qt::ControlModifier);
        EXPECT_EQ(perguntas, (QStringList{QStringLiteral("Alterar valor do item."), QStringLiteral("Alterar valo do item."),
                                          QStringLiteral("Alterar valo do item.")}));
        EXPECT_EQ(textosMostrados(),
                  QStringList{QStringLiteral("«") + QString::fromUtf8(c.digitado).trimmed() +
                              QStringLiteral("» não é um valor unitário: digite só algarismos, com uma vírgula antes "
                                             "dos centavos (por exemplo 19,90).")});
        EXPECT_EQ(arroz->_precoUnitario, precoArroz);
    }
    EXPECT_TRUE(eventos().isEmpty());

    // Corrected: line 1 at 19,90, then line 2 cancelled.
    roteiro.roteiro().mostradas.clear();
    respostas = {QStringLiteral("1a"), QStringLiteral(" 1 "), QStringLiteral("1a5"), QStringLiteral("19,90")};
    tecla(Qt::Key_F10, Qt::ControlModifier);
    EXPECT_EQ(arroz->_precoUnitario, Currency::deDouble(19.90));
    EXPECT_EQ(celula(tela->sgProdutosC, 1, 5), QStringLiteral("19,90"));
    respostas = {QStringLiteral("-2"), QStringLiteral("2")};
    tecla(Qt::Key_F3);
    EXPECT_EQ(numerosDaLista(), QList<int>{1});
    EXPECT_EQ(textosMostrados().size(), 3);
    EXPECT_EQ(eventos().size(), 2);
    conferirGradeListaETotais();
}

// Ctrl+F10 lowers each line of the table of ties to its tie price (whole
// quantities on the rice, 24,90; weights on the cheese, 49,90 a kilo): the
// row shows the line's value rounded once on the exact decimal, and the
// rows shown add up to the products total.
TEST_P(VendaNaTela, CtrlF10NoEmpateMostraOValorDaLinha) {
    permitir({permissao::ALTERAR_PRECO_ITEM});
    QTableWidget* g = tela->sgProdutosC;
    Currency soma;
    int linha = 0;
    for (const empates::Linha& c : empates::LINHAS) {
        const double quantidade = empates::numero(c.quantidade);
        const bool inteira = quantidade == static_cast<int>(quantidade);
        const Currency preco = *Currency::deTexto(QString::fromLatin1(c.preco));
        if (preco <= Currency() || preco >= Currency::deBruto(inteira ? 249000 : 499000)) continue;
        SCOPED_TRACE(std::string(c.quantidade) + " x " + c.preco);
        tela->edtQtdC->setText(QString::fromLatin1(c.quantidade));
        ler(inteira ? QStringLiteral("3") : QStringLiteral("13"));
        ++linha;
        respostas << QString::number(linha) << QString::fromLatin1(c.preco);
        tecla(Qt::Key_F10, Qt::ControlModifier);
        EXPECT_EQ(celula(g, linha, 6), QString::fromLatin1(c.valor));
        soma += *Currency::deTexto(QString::fromLatin1(c.valor));
    }
    ASSERT_GE(linha, 10);
    EXPECT_EQ(tela->totaisNF->_vTotalProdutos, soma);
    conferirGradeListaETotais();
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
}

// A price typed with a fifth decimal on the half is read at the columns'
// four places with the half away from zero, as every typed amount
// (2,00005 is 2,0001; the nearest-even reading made it 2,0000).
TEST_P(VendaNaTela, CtrlF10DigitadoAlemDasQuatroCasasArredondaNoDecimal) {
    permitir({permissao::ALTERAR_PRECO_ITEM});
    tela->vCasasPreco = 4;
    ler(QStringLiteral("3"));
    respostas << QStringLiteral("1") << QStringLiteral("2,00005");
    tecla(Qt::Key_F10, Qt::ControlModifier);
    ASSERT_TRUE(tela->listaDeItensNF && tela->listaDeItensNF->Count() == 1);
    EXPECT_EQ(tela->listaDeItensNF->Items(0)->_precoUnitario.formatar(4), QStringLiteral("2,0001"));
    EXPECT_EQ(celula(tela->sgProdutosC, 1, 5), QStringLiteral("2,0001"));
    conferirGradeListaETotais();
}

TEST_P(VendaNaTela, PrecoReduzidoDepoisDeUmCancelamentoFicaNaLinhaCerta) {
    permitir({permissao::ALTERAR_PRECO_ITEM, permissao::CANCELAR_VENDA_OU_ITEM});
    ler(QStringLiteral("2"));
    ler(QStringLiteral("3"));
    ler(QStringLiteral("5"));
    respostas << QStringLiteral("1");
    tecla(Qt::Key_F3);
    respostas << QStringLiteral("3") << QStringLiteral("4");
    tecla(Qt::Key_F10, Qt::ControlModifier);
    QTableWidget* g = tela->sgProdutosC;
    EXPECT_EQ(celula(g, 3, 5), QStringLiteral("4,00"));
    EXPECT_EQ(celula(g, 1, 7), QStringLiteral("Cancelado"));
    conferirGradeListaETotais();
}

TEST_P(VendaNaTela, ReprecificacaoMantemLinhasENumeros) {
    // BREXU: 30 whole units of group 1 switch the sale to wholesale prices,
    // which re-prices every line; the cancelled row keeps its place.
    tela->vEmpresa = QStringLiteral("BREXU");
    tela->perfil.atacadoPorQuantidadeGrupo = true;
    tela->perfil.precosAoReprecificar = true;
    tela->perfil.quantidadeSoPeloMais = true;
    tela->perfil.precosAoCancelarItem = true;
    tela->perfil.codigoPelaReferencia = true;
    tela->perfil.confirmarVendedor = true;
    tela->perfil.descontoSoEmDinheiro = true;
    // The installation looks products up by their internal reference.
    permitir({permissao::CANCELAR_VENDA_OU_ITEM});
    ler(QStringLiteral("2001"));  // product 3
    ler(QStringLiteral("1001"));  // product 1
    respostas << QStringLiteral("1");
    tecla(Qt::Key_F3);
    focarCodigo();
    QTest::keyClicks(tela->edtCodigoC, QStringLiteral("1002"));  // product 2
    tela->edtQtdC->setText(QStringLiteral("30"));
    QTest::keyClick(tela->edtCodigoC, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_FALSE(tela->precoDeVarejo);
    QTableWidget* g = tela->sgProdutosC;
    EXPECT_EQ(celula(g, 1, 7), QStringLiteral("Cancelado"));
    EXPECT_EQ(numerosDaLista(), (QList<int>{2, 3}));
    EXPECT_EQ(celula(g, 2, 1), QStringLiteral("1"));
    EXPECT_EQ(celula(g, 2, 5), QStringLiteral("8,49"));
    EXPECT_EQ(celula(g, 3, 1), QStringLiteral("2"));
    EXPECT_EQ(celula(g, 3, 5), QStringLiteral("2,20"));
    conferirGradeListaETotais();
    // And a later line still gets its own row.
    ler(QStringLiteral("2003"));  // product 5
    EXPECT_EQ(numerosDaLista(), (QList<int>{2, 3, 4}));
    EXPECT_EQ(celula(g, 4, 1), QStringLiteral("5"));
    conferirGradeListaETotais();
}

TEST_P(VendaNaTela, F4ComPermissaoPerguntaELimpaATela) {
    permitir({permissao::CANCELAR_VENDA_OU_ITEM});
    ler(QStringLiteral("2"));
    ler(QStringLiteral("3"));

    // No: nothing changes, Enter as Tab is on.
    responder = [](const ui::Mensagem&) { return ui::Resposta::Nao; };
    tecla(Qt::Key_F4);
    EXPECT_EQ(textosMostrados().last(), QStringLiteral("Deseja cancelar este lançamento?"));
    EXPECT_EQ(numerosDaLista(), (QList<int>{1, 2}));
    EXPECT_TRUE(processaMsgAtivo());
    EXPECT_TRUE(eventos().isEmpty());

    // Yes: the screen is reset and the cancellation logged under the operator;
    // a payment begun for the sale goes too.
    ASSERT_TRUE(QFileInfo::exists(pasta.filePath(QStringLiteral("EspelhoKE.txt"))));
    pagamentoComposto = std::make_unique<TPagamentoComposto>(&DModulo->Conexao);
    pagamentoComposto->dinheiro->valor = Currency::deDouble(10);
    responder = [](const ui::Mensagem&) { return ui::Resposta::Sim; };
    tecla(Qt::Key_F4);
    EXPECT_FALSE(pagamentoComposto);
    EXPECT_FALSE(tela->listaDeItensNF);
    EXPECT_FALSE(tela->totaisNF);
    EXPECT_FALSE(tela->dest);
    EXPECT_EQ(tela->sgProdutosC->rowCount(), 2);
    EXPECT_TRUE(celula(tela->sgProdutosC, 1, 1).isEmpty());
    EXPECT_EQ(tela->edtCaixaLivreC->text(), QStringLiteral("Caixa Livre"));
    EXPECT_EQ(tela->edtSubTotalC->text(), QStringLiteral("R$ 0,00"));
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("EspelhoKE.txt"))));
    const QList<Evento> log = eventos();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].dsEvento, QStringLiteral("Cancelamento de Pedido (na tela), dest: 1"));
    EXPECT_EQ(log[0].cdUsuario, 5);
    EXPECT_DOUBLE_EQ(log[0].vlValor, 27.4);

    // F4 on an empty sale: reset without a question.
    const std::size_t antes = roteiro.mostradas().size();
    tecla(Qt::Key_F4);
    EXPECT_EQ(roteiro.mostradas().size(), antes);
}

// The reset gives back to the other stations the pre-sales this till marked
// (a mark another till set stays its own); a release that fails is told like
// every other step of the reset, the mark stays named as this till's, and the
// screen still ends idle.
TEST_P(VendaNaTela, LimpezaLiberaAsPrevendasEAvisaAFalha) {
    struct Caso {
        const char* nome;
        bool marcaPropria;
        bool falha;
        const char* emUsoDepois;
        QList<int> marcasDepois;
    };
    const Caso casos[] = {
        {"marcada por este caixa, liberada", true, false, "N", {}},
        {"marca de outro caixa fica", false, false, "S", {}},
        {"falha avisada", true, true, "S", {15}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        executar(QStringLiteral("delete from Orcamento"));
        QFile::remove(TPrincipal::caminhoMarcasPrevenda());
        executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, nrObjeto, dsEmUso, dsImpresso) "
                                "values (15, 5, 0, 'S', 'N')"));
        if (c.marcaPropria) {
            // As this till's load sets it: the row names the till, the file the number.
            const TDonoDaMarca dono = tela->donoDasMarcas();
            executar(QStringLiteral("update Orcamento set cdCaixaEmUso = :c, idEmUso = :i where nrOrcamento = 15"),
                     {{"c", dono.caixa}, {"i", dono.id}});
            tela->registrarMarcaPropria(15);
        }
        if (c.falha)
            criarGatilhoDeFalha(modulo().conexao(), QStringLiteral("orcamento_preso"), QStringLiteral("Orcamento"),
                                QStringLiteral("1 = 1"), QStringLiteral("pré-venda presa"));
        ler(QStringLiteral("2"));
        tela->listaDePrevendas = std::make_unique<TLista<TPrevenda>>();
        tela->listaDePrevendas->Add(TPrevenda::Novo());
        tela->listaDePrevendas->Items(0)->_numero = QStringLiteral("000015");
        roteiro.roteiro().mostradas.clear();

        tela->cancelarTela(1, false, false);

        EXPECT_TRUE(tela->listaDeItensEstaVazia());
        EXPECT_EQ(tela->edtCaixaLivreC->text(), QStringLiteral("Caixa Livre"));
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select dsEmUso from Orcamento where nrOrcamento = 15"));
        q.open();
        EXPECT_EQ(q.campo(0).asString(), QString::fromLatin1(c.emUsoDepois));
        q.close();
        EXPECT_EQ(lerMarcasPrevenda(TPrincipal::caminhoMarcasPrevenda()), c.marcasDepois);
        if (!c.falha) {
            EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
            continue;
        }
        ASSERT_EQ(textosMostrados().size(), 1);
        EXPECT_TRUE(textosMostrados()[0].startsWith(
            QStringLiteral("A tela foi limpa, mas houve falha:\rNão foi possível liberar a pré-venda 15 para as "
                           "outras estações. Motivo: ")))
            << textosMostrados()[0].toStdString();
        removerGatilhoDeFalha(modulo().conexao(), QStringLiteral("orcamento_preso"), QStringLiteral("Orcamento"));
    }
}

TEST_P(VendaNaTela, F4SemPermissaoPedeOSupervisor) {
    // Without items nothing is guarded: no screen, no question.
    tecla(Qt::Key_F4);
    EXPECT_TRUE(textosMostrados().isEmpty());

    ler(QStringLiteral("2"));
    supervisorLibera();
    tecla(Qt::Key_F4);
    EXPECT_EQ(tituloLiberacao, QStringLiteral("Liberação para Cancelamento da NFC-e"));
    EXPECT_TRUE(tela->listaDeItensEstaVazia());
    EXPECT_EQ(tela->edtCaixaLivreC->text(), QStringLiteral("Caixa Livre"));
    const QList<Evento> log = eventos();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].dsEvento, QStringLiteral("Cancelamento de Pedido (na tela), dest: 1"));
    EXPECT_EQ(log[0].cdUsuario, 6);
    EXPECT_EQ(tela->cdOperadorCancelamento, 5);
}

TEST_P(VendaNaTela, FalhaTardiaDaConstrucaoNaoDeixaLinhaFantasma) {
    ler(QStringLiteral("2"));
    ASSERT_EQ(numerosDaLista(), QList<int>{1});
    // The item mirror cannot be written: the last step of the construction fails.
    const QString espelho = pasta.filePath(QStringLiteral("EspelhoKE.txt"));
    ASSERT_TRUE(QFile::remove(espelho));
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("EspelhoKE.txt")));

    ler(QStringLiteral("3"));
    ASSERT_FALSE(textosMostrados().isEmpty());
    EXPECT_TRUE(textosMostrados().last().startsWith(QStringLiteral("O item 3 não foi adicionado.\rMotivo: ")))
        << textosMostrados().last().toStdString();
    EXPECT_EQ(numerosDaLista(), QList<int>{1});
    EXPECT_EQ(tela->sgProdutosC->rowCount(), 3);
    EXPECT_EQ(tela->totaisNF->_vTotalProdutos, Currency::deBruto(25000));
    EXPECT_EQ(tela->edtSubTotalC->text(), QStringLiteral("R$ 2,50"));
    EXPECT_FALSE(tela->sgProdutosC->isHidden());
    conferirGradeListaETotais();

    // Once the mirror can be written the next line takes row 2.
    ASSERT_TRUE(QDir(pasta.path()).rmdir(QStringLiteral("EspelhoKE.txt")));
    ler(QStringLiteral("3"));
    EXPECT_EQ(numerosDaLista(), (QList<int>{1, 2}));
    EXPECT_EQ(celula(tela->sgProdutosC, 2, 1), QStringLiteral("3"));
    conferirGradeListaETotais();
}

TEST_P(VendaNaTela, TruncamentoDaImpressoraFiscalSoNoTextoDaGrade) {
    tela->modeloImpressora = QStringLiteral("ECF DARUMA");
    const int r = tela->preencherGridDosProdutos(QStringLiteral("9"), QStringLiteral("X"), QStringLiteral("UN"),
                                                 QStringLiteral("0,333"), QStringLiteral("2,99"),
                                                 QStringLiteral("5102"));
    // 0,333 x 2,99 = 0,99567: cut to 0,99 on a fiscal printer, 1,00 otherwise.
    EXPECT_EQ(celula(tela->sgProdutosC, r, 6), QStringLiteral("0,99"));
    tela->modeloImpressora = QStringLiteral("DARUMA");
    const int s = tela->preencherGridDosProdutos(QStringLiteral("9"), QStringLiteral("X"), QStringLiteral("UN"),
                                                 QStringLiteral("0,333"), QStringLiteral("2,99"),
                                                 QStringLiteral("5102"));
    EXPECT_EQ(s, r + 1);
    EXPECT_EQ(celula(tela->sgProdutosC, s, 6), QStringLiteral("1,00"));
}

TEST_P(VendaNaTela, F5VaiAPrevendaEF9AbreOutrasOpcoes) {
    // F5 goes to the pre-sale field without a word.
    tecla(Qt::Key_F5);
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_EQ(QApplication::focusWidget(), tela->edtPrevendaC);
    // F9 opens "Outras opções" (no notice any more); Alt+R leaves it.
    Vigia menu = Vigia::quandoAbrir<TFrmOutrasOpcoes>(
        [](TFrmOutrasOpcoes& m) { QTest::keyClick(&m, Qt::Key_R, Qt::AltModifier); });
    tecla(Qt::Key_F9);
    EXPECT_TRUE(menu.rodou());
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_EQ(FrmOutrasOpcoes, nullptr);
    EXPECT_TRUE(processaMsgAtivo());
}

TEST_P(VendaNaTela, TeclasDoMenuDaNFeQueAVendaNaoTem) {
    // Ctrl+F3 on the sale tab reaches the NF-e menu's discount by value,
    // which has nothing to discount on an empty sale; F10 is swallowed there
    // without a word.
    tecla(Qt::Key_F3, Qt::ControlModifier);
    EXPECT_TRUE(roteiro.mostradas().empty());
    tecla(Qt::Key_F10);
    EXPECT_TRUE(roteiro.mostradas().empty());
    EXPECT_EQ(tela->Descontoemvalor1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F3));
    EXPECT_EQ(tela->Confirmar1->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_FALSE(tela->Concatenartextoservio1->isEnabled());
}

TEST_P(VendaNaTela, F12ComItensRecusaASaida) {
    ler(QStringLiteral("2"));
    tecla(Qt::Key_F12);
    EXPECT_EQ(textosMostrados().last(), QStringLiteral("Existe uma nota ou cupom fiscal em andamento, para sair, será "
                                                       "necessário confirmar ou cancelar a mesma!"));
    EXPECT_TRUE(processaMsgAtivo());
    EXPECT_EQ(numerosDaLista(), QList<int>{1});
}

// The rows of the group totals (Ctrl+T), read while the dialog is up.
QStringList linhasDosGrupos(CenarioTela& cenario, TPrincipal& tela) {
    QStringList linhas;
    auto* vigia = new QTimer(&tela);
    vigia->setInterval(10);
    QObject::connect(vigia, &QTimer::timeout, vigia, [&linhas, vigia] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QLatin1String("FormConsutaGrupos")) return;
        vigia->stop();
        auto* grade = modal->findChild<QTableWidget*>(QStringLiteral("stGrid"));
        for (int l = 0; grade && l < grade->rowCount(); ++l) {
            QStringList c;
            for (int k = 0; k < 4; ++k) c << TelaDeTeste::celula(grade, l, k);
            linhas << c.join(QLatin1Char('|'));
        }
        modal->close();
    });
    vigia->start();
    cenario.tecla(Qt::Key_T, Qt::ControlModifier);
    delete vigia;
    return linhas;
}

TEST_P(VendaNaTela, CtrlTMostraOsTotaisPorGrupo) {
    ler(QStringLiteral("3"));  // group 2
    ler(QStringLiteral("2"));  // group 1
    ler(QStringLiteral("5"));  // group 2
    const QStringList linhas = linhasDosGrupos(*this, *tela);
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("Código|Grupo|Quantidade|Valor"),
                                   QStringLiteral("2|MERCEARIA|2,000|29,89"),
                                   QStringLiteral("1|BEBIDAS|1,000|2,50"), QStringLiteral("|||")}));
}

// Two weighed lines of one group whose sum is a tie on the exact decimal:
// 0,100 kg and 0,297 kg of bananas at 6,99 are 0,6990 + 2,0760 = 2,7750, whose
// nearest double lies below the half. The summed row rounds it as the first
// row and the line texts do (2,78), never through the double (2,77).
// A weighed line on a tie of the half cent (0,397 kg of bananas at 6,99 is
// 2,7750, whose double lies below the half): the line's text, the products
// total and the subtotal shown are all 2,78, so the lines shown add up to
// the total (the total through the double was 2,77).
TEST_P(VendaNaTela, TotalDosProdutosArredondaOEmpateComoALinha) {
    ler(QStringLiteral("2000014003972"));
    ler(QStringLiteral("2"));
    ASSERT_EQ(numerosDaLista(), (QList<int>{1, 2})) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(celula(1, 6), QStringLiteral("2,78"));
    ASSERT_TRUE(tela->totaisNF);
    EXPECT_EQ(tela->totaisNF->_vTotalProdutos, *Currency::deTexto(u"5,28"));
    EXPECT_EQ(tela->getValorTotalNF(), *Currency::deTexto(u"5,28"));
    EXPECT_TRUE(tela->edtSubTotalC->text().endsWith(QStringLiteral("5,28"))) << tela->edtSubTotalC->text().toStdString();
    conferirGradeListaETotais();
}

TEST_P(VendaNaTela, CtrlTSomaDoGrupoArredondaOEmpateNoDecimal) {
    ler(QStringLiteral("2000014001008"));
    ler(QStringLiteral("2000014002975"));
    ASSERT_EQ(numerosDaLista(), (QList<int>{1, 2})) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(tela->listaDeItensNF->Items(0)->_precoTotal + tela->listaDeItensNF->Items(1)->_precoTotal,
              *Currency::deTexto(u"2,775"));
    EXPECT_EQ(linhasDosGrupos(*this, *tela),
              (QStringList{QStringLiteral("Código|Grupo|Quantidade|Valor"), QStringLiteral("6|HORTIFRUTI|0,397|2,78"),
                           QStringLiteral("|||")}));
}

TEST_P(VendaNaTela, GuardaDasAbas) {
    ler(QStringLiteral("2"));
    tela->pgcNFC->setCurrentWidget(tela->tsNFE);
    EXPECT_EQ(tela->pgcNFC->currentWidget(), tela->tsNFC);
    EXPECT_EQ(textosMostrados().last(),
              QStringLiteral("Não será permitido alternar para NF-e enquanto você estiver com uma NFC-e em andamento."));
}

TEST_P(VendaNaTela, DescontoDaPrevendaSoAntesDoPrimeiroItem) {
    ler(QStringLiteral("2"));
    tela->MiOcultarDescontoPrevenda->trigger();
    EXPECT_EQ(textosMostrados().last(),
              QStringLiteral("Esta opção só é válida se selicionada antes de adicionar a pré-venda."));
}

// Every kind of line costs the till one statement: the product's row brings
// what the item rules ask of it (the promotion flag, the unit's fraction
// flag of a scale label). Each code is read once before it is counted, so the
// tables the screen keeps (a CEST, a state's rates) are already known. A kit
// is counted per line it adds: its code's look-up and one statement for all
// its components (their rows, values in one kit and stock), so a kit of two
// components costs two statements for its two lines, stock checked.
TEST_P(VendaNaTela, UmaInstrucaoPorLinhaEmCadaTipoDeLinha) {
    kitDeDoisComponentes();
    // A six-pack: a kit of one component.
    executar(QStringLiteral("update Produto set tipoComposicao = 2 where cdProduto = 1"));
    executar(QStringLiteral("insert into Formula (cdProduto, cdProdFormula, nrQtd) values (1, 2, 6)"));
    struct Caso {
        const char* tipo;
        const char* codigo;
        int linhas;
    };
    const Caso casos[] = {
        {"código de barras", "7899999000039", 1},
        {"código do produto", "2", 1},
        {"etiqueta de balança", "2000014012340", 1},  // 1,234 kg of bananas
        {"kit de dois", "12", 2},
        {"kit de um", "1", 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tipo);
        // The first read of a kit reads its components by a statement of
        // their own; from the second on they come with the look-up.
        ler(QString::fromUtf8(caso.codigo));
        const int antes = tela->listaDeItensNF ? tela->listaDeItensNF->Count() : 0;
        const qint64 instrucoes = db::instrucoesEnviadas();
        ler(QString::fromUtf8(caso.codigo));
        ASSERT_EQ(tela->listaDeItensNF->Count(), antes + caso.linhas)
            << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(db::instrucoesEnviadas() - instrucoes, 1);
    }
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    conferirGradeListaETotais();
}

// A kit read becomes its components' lines, in the order of their codes:
// 19,90 split by their values (24,90 and 2 x 8,49 of 41,88), each line with
// its own row's description, unit and CFOP; the kit itself is kept for the
// stock at its price.
TEST_P(VendaNaTela, KitViraAsLinhasDosComponentes) {
    kitDeDoisComponentes();
    ler(QStringLiteral("12"));
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    QTableWidget* g = tela->sgProdutosC;
    ASSERT_EQ(g->rowCount(), 4);
    const QStringList esperado{QStringLiteral("3|ARROZ TIPO 1 5KG|UN|1,000|11,83|11,83|5102"),
                               QStringLiteral("4|FEIJAO CARIOCA 1KG|UN|2,000|4,03|8,07|5102")};
    for (int l = 1; l <= 2; ++l)
        EXPECT_EQ(QStringList({celula(g, l, 1), celula(g, l, 2), celula(g, l, 3), celula(g, l, 4), celula(g, l, 5),
                               celula(g, l, 6), celula(g, l, 8)})
                      .join(QLatin1Char('|')),
                  esperado[l - 1]);
    ASSERT_TRUE(tela->listaDeProdutosCompostos);
    ASSERT_EQ(tela->listaDeProdutosCompostos->Count(), 1);
    EXPECT_EQ(tela->listaDeProdutosCompostos->Items(0)->_codigo, QStringLiteral("12"));
    EXPECT_EQ(tela->listaDeProdutosCompostos->Items(0)->_precoTotal, Currency::deBruto(199000));
    conferirGradeListaETotais();
}

// A kit its components' stock does not cover, and a kit with a component
// the look-up does not find (inactive), are refused whole: the operator is
// told first why, and no line and no kit are kept.
TEST_P(VendaNaTela, KitSemEstoqueOuComComponenteInativoERecusado) {
    kitDeDoisComponentes();
    struct Caso {
        const char* nome;
        const char* alterar;
        const char* desfazer;
        QStringList mensagens;
    };
    const Caso casos[] = {
        {"um só feijão", "update Produto set nrQtdReal = 1 where cdProduto = 4",
         "update Produto set nrQtdReal = 90 where cdProduto = 4",
         {QStringLiteral("A quantidade solicitada do produto composto PAPEL HIGIENICO 12 ROLOS, é maior que a "
                         "quantidade disponível em estoque.")}},
        {"arroz inativo", "update Produto set dsAtivo = 'N' where cdProduto = 3",
         "update Produto set dsAtivo = 'S' where cdProduto = 3",
         {QStringLiteral("Produto não encontrado!")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(QString::fromUtf8(caso.alterar));
        const qsizetype antes = textosMostrados().size();
        ler(QStringLiteral("12"));
        EXPECT_EQ(textosMostrados().mid(antes, caso.mensagens.size()), caso.mensagens);
        EXPECT_EQ(tela->listaDeItensNF ? tela->listaDeItensNF->Count() : 0, 0);
        EXPECT_EQ(tela->listaDeProdutosCompostos ? tela->listaDeProdutosCompostos->Count() : 0, 0);
        executar(QString::fromUtf8(caso.desfazer));
    }
}

namespace {

// The document totals calcularTotaisNF writes, to compare two runs.
QStringList totaisDoDocumento(const TImpostosNF& t) {
    QStringList r;
    for (const Currency& c :
         {t._vTotalProdutos, t._vFrete, t._vSeg, t._vOutrasDespAcessoria, t._vBcIcmsFreteProdutos,
          t._vIcmsFreteProdutos, t._vBcIcmsSeg, t._vIcmsSeg, t._vBcIcmsOutrasDespAcessorias,
          t._vIcmsOutrasDespAcessorias, t._vBcIcmsProdutos, t._vIcmsProdutos, t._vBcIcmsSTProdutos,
          t._vIcmsSTProdutos, t._vIpiProdutos, t._vPisProdutos, t._vPisSTProdutos, t._vCofinsProdutos,
          t._vCofinsSTProdutos, t._vBcIssqnServicos, t._vIIProdutos, t._vIssqnServicos, t._vTotalIR, t._vTotalCSL,
          t._vTotalINSS, t._vIcmsDesonerado, t._vDesconto, t._vTotalNF, t._vAcrescimo, t._vPesoBruto,
          t._vPesoLiquido, t._vICMSUFDest_Opc, t._vICMSUFRemet_Opc, t._vFCPUFDest_Opc, t._vTotalTributos})
        r << c.paraTextoSql();
    return r;
}

} // namespace

// The totals are kept as lines are added, not summed again over every line:
// after each step of a sale (lines read, a quantity typed, a price lowered,
// a line cancelled, a discount over the items, a prize line, lines after all
// of these) they are what a full recount of the lines gives, to the last
// digit, and the subtotal shown is theirs. A net typed sets the document's
// discount to the products less that net, where a recount sums the lines'
// shares of it (four decimals each): that one figure is checked on its own.
TEST_P(VendaNaTela, TotaisMantidosIguaisARecontagemACadaPasso) {
    permitir({permissao::ALTERAR_PRECO_ITEM, permissao::CANCELAR_VENDA_OU_ITEM, permissao::DESCONTO_DENTRO_DO_LIMITE,
              permissao::DESCONTO_ACIMA_DO_LIMITE});
    Currency liquido;
    Currency produtosAntes;
    struct Passo {
        const char* nome;
        std::function<void()> fazer;
        bool liquidoDigitado = false;
    };
    const Passo passos[] = {
        {"primeira linha", [&] { ler(QStringLiteral("2")); }},
        {"código de barras", [&] { ler(QStringLiteral("7899999000039")); }},
        {"etiqueta de balança", [&] { ler(QStringLiteral("2000013004570")); }},
        {"quantidade digitada",
         [&] {
             tela->edtQtdC->setText(QStringLiteral("3"));
             ler(QStringLiteral("5"));
         }},
        {"preço baixado",
         [&] {
             respostas << QStringLiteral("2") << QStringLiteral("20,05");
             tecla(Qt::Key_F10, Qt::ControlModifier);
         }},
        {"linha depois do preço", [&] { ler(QStringLiteral("4")); }},
        {"linha cancelada",
         [&] {
             respostas << QStringLiteral("1");
             tecla(Qt::Key_F3);
         }},
        {"linha depois do cancelamento", [&] { ler(QStringLiteral("6")); }},
        {"desconto em porcentagem",
         [&] {
             tela->EdtDesconto->setText(QStringLiteral("1,5"));
             tela->usuarioAlterouDesconto = true;
             tela->EdtDescontoExit();
         }},
        {"linha depois do desconto em porcentagem", [&] { ler(QStringLiteral("9")); }},
        {"desconto em valor",
         [&] {
             produtosAntes = tela->totaisNF->_vTotalProdutos;
             liquido = tela->totaisNF->_vTotalNF - Currency::deBruto(12300);
             tela->aplicarDescontoPeloValorLiquido(liquido);
         },
         true},
        {"linha depois do desconto em valor", [&] { ler(QStringLiteral("7899999000022")); }},
        {"linha de prêmio", [&] { ASSERT_TRUE(tela->adicionarItemPeloCodigo(QStringLiteral("6"), tiposItemVenda(), true)); }},
        {"linha depois do prêmio", [&] { ler(QStringLiteral("3")); }},
    };
    for (const Passo& passo : passos) {
        SCOPED_TRACE(passo.nome);
        passo.fazer();
        ASSERT_TRUE(tela->totaisNF);
        TImpostosNF mantidos = *tela->totaisNF;
        EXPECT_EQ(tela->edtSubTotalC->text(), textoSubtotalVenda(mantidos));
        ASSERT_TRUE(TTotaisNF(tela->contextoItem()).recontarTotaisNF(tela->totaisNF->_pDesconto));
        if (passo.liquidoDigitado) {
            EXPECT_EQ(mantidos._vDesconto, produtosAntes - liquido);
            mantidos._vDesconto = tela->totaisNF->_vDesconto;
        }
        EXPECT_EQ(totaisDoDocumento(mantidos), totaisDoDocumento(*tela->totaisNF));
    }
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
}

INSTANCIAR_EM_CADA_BANCO(VendaNaTela);

TEST(LancamentoSemFinanceiroNaTela, AbaEPedidos) {
    ui::RoteiroAtivo roteiro;
    TDModulo dm;
    TDModulo* anterior = DModulo;
    DModulo = &dm;
    {
        TPrincipal t;
        t.isNFC = true;
        EXPECT_FALSE(t.lancamentoSemFinanceiro());
        garantirLista(t.listaDePedidos).Add(TPedido::Novo());
        EXPECT_TRUE(t.lancamentoSemFinanceiro());
        t.listaDePedidos.reset();
        // The NF-e tab without its recipient form creates no receivables.
        t.isNFC = false;
        t.pgcNFC->setCurrentWidget(t.tsNFE);
        ASSERT_EQ(t.pgcNFC->currentWidget(), t.tsNFE);
        EXPECT_TRUE(t.lancamentoSemFinanceiro());
    }
    DModulo = anterior;
}

// The agreement's ICMS discount (an installation that gives it on CST x40
// lines, the milk 8 at 5,49 and the banana 14 by a weight label): the line
// is shown at the gross price with the agreement's discount, the customer
// pays the price read. A stop and the restore give back the same lines and
// the same total; a line read after the restore takes the agreement as one
// read before the stop (the sale's restore mark stays on after the
// restore; the agreement asks only whether a mirror line is re-entered).
TEST_P(VendaNaTela, DescontoDoConvenioIcmsIgualDepoisDaParada) {
    const auto ajuste = [](TPrincipal& t) {
        t.isNFC = true;
        t.perfil.convenioIcmsCst40 = true;
        t.vEstado = QStringLiteral("SP");
    };
    const auto foto = [this] {
        QStringList r;
        if (tela->listaDeItensNF)
            for (const TItemNF* i : *tela->listaDeItensNF)
                r << QStringList{i->_codigo, floatParaTexto(i->_quantidade), i->_PrecoReal.formatar(4),
                                 i->_precoUnitario.formatar(4), i->_vDesconto.formatar(2),
                                 i->_vDescontoConvenioICMS.formatar(2), i->_precoTotal.formatar(2)}
                         .join(QLatin1Char('/'));
        r << (tela->totaisNF ? tela->totaisNF->_vTotalNF.formatar(2) : QString());
        return r;
    };
    struct Caso {
        const char* nome;
        QStringList codigos;
    } casos[] = {
        {"leite lido", {QStringLiteral("8")}},
        {"leite e açúcar", {QStringLiteral("8"), QStringLiteral("5")}},
        {"banana pela etiqueta de peso", {QStringLiteral("2000014012345")}},
    };
    QString leite;   // the milk's line read before a stop
    fechar();
    abrir(pasta.path(), ajuste);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const QString& codigo : c.codigos) ler(codigo);
        ASSERT_TRUE(tela->listaDeItensNF) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        tela->preencherEspelhoNFDestinatario();
        const QStringList antes = foto();
        ASSERT_TRUE(antes[0].section(QLatin1Char('/'), 5, 5) != QStringLiteral("0,00")) << antes.join(QLatin1Char(' ')).toStdString();
        fechar();
        abrir(pasta.path(), ajuste);
        tela->restaurarVendaPendente();
        EXPECT_EQ(foto(), antes);
        // One more milk after the restore, as one read before the stop.
        if (leite.isEmpty()) leite = antes[0];
        ler(QStringLiteral("8"));
        const QStringList depois = foto();
        ASSERT_GE(depois.size(), 2);
        EXPECT_EQ(depois[depois.size() - 2].section(QLatin1Char('/'), 2), leite.section(QLatin1Char('/'), 2));
        tela->cancelarTela(1, false, false);
        fechar();
        for (const char* nome : {"EspelhoKE.txt", "EspelhoKEDest.txt"}) QFile::remove(pasta.filePath(QLatin1String(nome)));
        abrir(pasta.path(), ajuste);
    }
}

// A kit sold (the toilet paper made of one rice and two beans) and a plain
// line beside it: the restore gives back the kit as sold — the list of kits
// the store writes to iteComposicao and the next line of the same kit is
// checked against — and the components' lines as they were; the sale stored
// after the restore writes the kit's iteComposicao row. (The mirror once
// brought the components back as plain lines, without the kit, and the
// stored sale had no such row.)
TEST_P(VendaNaTela, KitVoltaComoKitDepoisDaParada) {
    const auto foto = [this] {
        QStringList r;
        if (tela->listaDeItensNF)
            for (const TItemNF* i : *tela->listaDeItensNF)
                r << QStringList{i->_codigo, floatParaTexto(i->_quantidade), i->_PrecoReal.formatar(4)}.join(
                    QLatin1Char('/'));
        if (tela->listaDeProdutosCompostos)
            for (const TProdutoComposto* k : *tela->listaDeProdutosCompostos)
                r << QStringLiteral("kit ") + k->_codigo + QLatin1Char('/') + floatParaTexto(k->_quantidade) +
                         QLatin1Char('/') + k->_precoTotal.formatar(2);
        return r;
    };
    kitDeDoisComponentes();
    ler(QStringLiteral("12"));
    ler(QStringLiteral("2"));
    ASSERT_TRUE(tela->listaDeItensNF) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    tela->preencherEspelhoNFDestinatario();
    const QStringList antes = foto();
    ASSERT_TRUE(antes.last().startsWith(QStringLiteral("kit 12/1/"))) << antes.join(QLatin1Char(' ')).toStdString();
    fechar();
    abrir(pasta.path(), [](TPrincipal& t) { t.isNFC = true; });
    tela->restaurarVendaPendente();
    EXPECT_EQ(foto(), antes);
}

// The recipient file written when the sale began (as the customer's
// identification writes it) follows a kit read and the switch to wholesale
// (kept when the line that made the thirty is cancelled) by itself, with the
// item lines: a stop right after them brings back the
// kit (and the sale stored then writes its iteComposicao row: the kit 12,
// one, 19,90) and the wholesale table (the next rice at 23,50).
TEST_P(VendaNaTela, KitEAtacadoSeguemOEspelhoSemOutraGravacao) {
    const auto ajuste = [](TPrincipal& t) {
        t.isNFC = true;
        t.perfil.atacadoPorQuantidadeGrupo = true;
    };
    struct Caso {
        const char* nome;
        std::function<void()> vender;
        std::function<void()> conferir;
    };
    const Caso casos[] = {
        {"kit",
         [&] {
             kitDeDoisComponentes();
             ler(QStringLiteral("12"));
         },
         [&] {
             ASSERT_TRUE(tela->listaDeProdutosCompostos);
             ASSERT_EQ(tela->listaDeProdutosCompostos->Count(), 1);
             EXPECT_EQ(tela->listaDeProdutosCompostos->Items(0)->_codigo, QStringLiteral("12"));
             EXPECT_EQ(tela->listaDeProdutosCompostos->Items(0)->_precoTotal, Currency::deBruto(199000));
             ASSERT_TRUE(f2([&](TfrmPagamento& p) {
                 pagarEmDinheiro(p, QStringLiteral("20"));
                 confirmarPagamento(p);
             }));
             db::Query q(modulo().conexao());
             q.setSQL(QStringLiteral("select cdProduto, nrQtd, vlTotal from iteComposicao"));
             q.open();
             QStringList linhas;
             for (; !q.eof(); q.next())
                 linhas << QString::number(q.campo(QStringLiteral("cdProduto")).asInteger()) + QLatin1Char('/') +
                               floatParaTexto(q.campo(QStringLiteral("nrQtd")).asFloat()) + QLatin1Char('/') +
                               q.campo(QStringLiteral("vlTotal")).asCurrency().formatar(2);
             EXPECT_EQ(linhas, QStringList{QStringLiteral("12/1/19,90")});
         }},
        {"atacado",
         [&] {
             // The line that made the thirty cancelled: the replay alone
             // would not switch again.
             permitir({permissao::CANCELAR_VENDA_OU_ITEM});
             tela->edtQtdC->setText(QStringLiteral("29"));
             ler(QStringLiteral("2"));
             ler(QStringLiteral("1"));
             respostas << QStringLiteral("2");
             tecla(Qt::Key_F3);
             ASSERT_FALSE(tela->precoDeVarejo);
         },
         [&] {
             EXPECT_FALSE(tela->precoDeVarejo);
             ler(QStringLiteral("3"));
             EXPECT_EQ(tela->listaDeItensNF->Items(tela->listaDeItensNF->Count() - 1)->_PrecoReal.formatar(2),
                       QStringLiteral("23,50"));
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        fechar();
        for (const char* nome : {"EspelhoKE.txt", "EspelhoKEDest.txt"}) QFile::remove(pasta.filePath(QLatin1String(nome)));
        abrir(pasta.path(), ajuste);
        consumidorFinal();
        tela->preencherEspelhoNFDestinatario();
        EXPECT_NO_FATAL_FAILURE(c.vender());
        fechar();
        abrir(pasta.path(), ajuste);
        tela->restaurarVendaPendente();
        EXPECT_TRUE(tela->existeVendaPendente);
        EXPECT_NO_FATAL_FAILURE(c.conferir());
        tela->cancelarTela(1, false, false);
    }
}

// Thirty drinks switch the sale tab to wholesale (the water 2 at 2,20 from
// 2,50), and the tab stays wholesale when the line that made the thirty is
// cancelled: the rice read next is at its wholesale 23,50. A stop and the
// restore keep the table the sale was at. (The restore once took the
// customer's table again and the rice came at 24,90.)
TEST_P(VendaNaTela, AtacadoDoGrupoSegueDepoisDaParada) {
    const auto ajuste = [](TPrincipal& t) {
        t.isNFC = true;
        t.perfil.atacadoPorQuantidadeGrupo = true;
        t.perfil.precosAoReprecificar = true;
    };
    const auto precoDaUltima = [this] {
        return tela->listaDeItensNF && !tela->listaDeItensNF->isEmpty()
                   ? tela->listaDeItensNF->Items(tela->listaDeItensNF->Count() - 1)->_PrecoReal.formatar(2)
                   : QString();
    };
    for (const bool parada : {false, true}) {
        SCOPED_TRACE(parada ? "com a parada" : "sem a parada");
        fechar();
        for (const char* nome : {"EspelhoKE.txt", "EspelhoKEDest.txt"}) QFile::remove(pasta.filePath(QLatin1String(nome)));
        abrir(pasta.path(), ajuste);
        permitir({permissao::CANCELAR_VENDA_OU_ITEM});
        tela->edtQtdC->setText(QStringLiteral("29"));
        ler(QStringLiteral("2"));
        ler(QStringLiteral("1"));
        respostas << QStringLiteral("2");
        tecla(Qt::Key_F3);
        ASSERT_FALSE(tela->precoDeVarejo) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        tela->preencherEspelhoNFDestinatario();
        if (parada) {
            fechar();
            abrir(pasta.path(), ajuste);
            tela->restaurarVendaPendente();
            EXPECT_EQ(precoDaUltima(), QStringLiteral("2,20"));
        }
        ler(QStringLiteral("3"));
        EXPECT_EQ(precoDaUltima(), QStringLiteral("23,50"));
        tela->cancelarTela(1, false, false);
    }
}

} // namespace arquivo_FrmPrincipalVendaTest
