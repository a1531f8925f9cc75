// The NF-e tab's item editor and note dialogs on the real window, driven by
// keys (and the double click that opens the editor): saving a line unchanged
// keeps every field, a new price carries the totals and keeps the taxes
// typed by hand, a changed amount that is no number is refused; the import
// form of an importer's note with its 7 price decimals; F2 through the
// hospital and additional-data dialogs up to the store.

#include <gtest/gtest.h>

#include <type_traits>

#include "core/Funcoes.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "fiscal/FrmDescontoNF.h"
#include "payment/FrmDesconto.h"
#include "payment/FrmPagamento.h"
#include "payment/ClassesPagamento.h"
#include "fiscal/XmlDistribuicao.h"
#include "platform/money/TextoDecimal.h"
#include "platform/db/Query.h"
#include "platform/report/Saida.h"
#include "sale/dialogs/FrmDadosClienteBaixa.h"
#include "sale/nfe/FrmDeclaracaoImportacao.h"
#include "sale/nfe/FrmDestinatario.h"
#include "sale/dialogs/FrmEditarItem.h"
#include "sale/dialogs/FrmInfoCarro.h"
#include "sale/dialogs/FrmObs.h"
#include "sale/screen/PreVisualizacaoDanfeTela.h"
#include "tests/sale/TelaAbaNFe.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabWidget>
#include <QTextCursor>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_DadosNFeTelaTest {

namespace {

// Every field the editor shows, as exact text (17 digits for doubles).
QStringList fotografia(const TItemNF& i) {
    QStringList r;
    const auto d = [&r](double v) { r << QString::number(v, 'g', 17); };
    const auto num = [](auto v) {
        if constexpr (std::is_same_v<decltype(v), Currency>)
            return v.paraDouble();
        else
            return static_cast<double>(v);
    };
    for (double v : {num(i._precoUnitario), num(i._vDesconto), num(i._vDescontoConvenioICMS), num(i._pRedBC_ICMS), num(i._vBC_ICMS),
                     num(i._pAliquota_ICMS), num(i._vICMS), num(i._pMVAST), num(i._pRedBC_ST), num(i._vBC_ST), num(i._vICMS_ST), num(i._vFrete),
                     num(i._vBC_ICMS_Frete), num(i._pICMS_Frete), num(i._vICMS_Frete), num(i._vSeg), num(i._vBC_ICMS_Seg), num(i._pICMS_Seg),
                     num(i._vICMS_Seg), num(i._vOutro), num(i._vBC_ICMS_Outro), num(i._pICMS_Outro), num(i._vICMS_Outro), num(i._pCredSN),
                     num(i._vCredICMSSN), num(i._vFCPUFDest), num(i._vICMSUFRemet), num(i._vICMSUFDest), num(i._pICMS_ST), num(i._vBC_STRet),
                     num(i._vICMS_STRet), num(i._vBCSTDest), num(i._vICMS_STDest), num(i._vBC_PIS), num(i._pPIS), num(i._vPIS), num(i._vBC_COFINS),
                     num(i._pCOFINS), num(i._vCOFINS), num(i._vBC_IPI), num(i._pIPI), num(i._vIPI), num(i._vBC_II), num(i._vDespAdu_II), num(i._vII),
                     num(i._vIOF_II), num(i._vBC_ISSQN), num(i._vAliq_ISSQN), num(i._vISSQN), num(i._pIR), num(i._pCSLL), num(i._pINSS)})
        d(v);
    r << QString::number(i._precoTotal.bruto()) << i._NCM << i._CEST_Opc << i._CFOP << i._codigoFCI << i._Orig_ICMS
      << i._CST_ICMS << i._UF_ST << i._CST_PIS << i._CST_COFINS << i._CST_IPI << i._cMunFG_ISSQN << i._especificacao
      << (i._imprimeCupomTroca ? "S" : "N");
    return r;
}

// The NF-e tab in front with its recipient (tests/sale/TelaAbaNFe.h); the
// installation lets the item editor save.
class DadosNFeTela : public TelaAbaNFe {
protected:
    void ajustarTela(TPrincipal& t) override {
        TelaAbaNFe::ajustarTela(t);
        t.perfil.editarItemNFe = true;
    }

    // A line of the NF-e tab: code, quantity, price.
    void linha(const QString& codigo, const QString& quantidade, const QString& preco) {
        digitarESair(tela->EdtCodigo, codigo);
        digitarESair(tela->EdtQtd, quantidade);
        digitarESair(tela->EdtPreco, preco);
        ASSERT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    }

    // A double click on the row of the NF-e grid.
    void duploClique(int linha) {
        QTableWidget* g = tela->sgProdutosE;
        g->scrollToItem(g->item(linha, 0));
        const QPoint p = g->visualItemRect(g->item(linha, 0)).center();
        ativar(tela.get());
        // The press marks the row; the double click then lands on it.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, p);
        QApplication::processEvents();
    }

    // F2 of the NF-e tab (in its code field).
    void f2NFe() {
        focar(tela->EdtCodigo);
        QTest::keyClick(tela->EdtCodigo, Qt::Key_F2);
        QApplication::processEvents();
    }

    // F2 with the additional data confirmed: the sale stored, its launch's
    // total (value less discount plus surcharge) and its stored lines'
    // values (quantity x unit price, to the cent) both `esperado`.
    void gravarEConferir(const QString& esperado) {
        auto obs = Vigia::quandoAbrir<TFrmObs>([&](TFrmObs& f) { teclaEm(&f, Qt::Key_F2); });
        f2NFe();
        ASSERT_TRUE(obs.rodou());
        ASSERT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        ASSERT_EQ(itens(), 0) << "a venda não foi gravada";
        db::Conexao& c = modulo().conexao();
        db::Query q(c);
        q.setSQL(QStringLiteral("select dsLancamento, vlValor - vlDesconto + vlAcrescimo from Lancto "
                                "order by dsLancamento desc"));
        q.open();
        ASSERT_FALSE(q.eof());
        const QString numero = q.campo(0).asString();
        EXPECT_EQ(q.campo(1).asCurrency().formatar(2), esperado);
        db::Query itensGravados(c);
        itensGravados.setSQL(QStringLiteral("select nrQtd, vlUnitario from IteLcto where dsLancamento = :n"));
        itensGravados.param(QStringLiteral("n"), numero);
        itensGravados.open();
        Currency gravadas;
        for (; !itensGravados.eof(); itensGravados.next())
            gravadas += decimal::valorDaLinha(itensGravados.campo(0).asFloat(), itensGravados.campo(1).asCurrency());
        EXPECT_EQ(gravadas.formatar(2), esperado);
    }

    TItemNF* item(int i) { return &itemNF(i); }

    int contar(const QString& sql) {
        db::Query q(modulo().conexao());
        q.setSQL(sql);
        q.open();
        return q.eof() ? 0 : q.campo(0).asInteger();
    }

};

// --- item editor ------------------------------------------------------------------------------

TEST_P(DadosNFeTela, SalvarSemMudarNadaMantemCadaCampo) {
    linha(QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("2,50"));
    ASSERT_EQ(itens(), 1);
    TItemNF* i = item(0);
    // Values whose shortest text has more than 15 digits, and a convênio
    // discount inside the item discount (an amount: four decimals).
    i->_vDescontoConvenioICMS = Currency::deDouble(0.1 + 0.2);
    i->_vDesconto = *Currency::deTexto(u"0,6333");
    i->_vBC_ICMS = Currency::deDouble(2.0 / 3.0);
    i->_vICMS = Currency::deDouble(1e-7);
    i->_pPIS = 1.65;
    i->_especificacao = QStringLiteral("linha 1\nlinha 2");
    const QStringList antes = fotografia(*i);

    bool salvou = false;
    auto v = Vigia::quandoAbrir<TfrmEditarItem>([&](TfrmEditarItem& f) {
        EXPECT_TRUE(f.BitMdSalvar->isEnabled());
        EXPECT_EQ(f.edtNumeroItem->text(), QStringLiteral("1"));
        EXPECT_EQ(f.edtDescontoItem->text(), QStringLiteral("0,3333"));
        teclaEm(&f, Qt::Key_F2);
        salvou = !f.isVisible();
        if (f.isVisible()) f.reject();
    });
    duploClique(1);
    ASSERT_TRUE(v.rodou());
    EXPECT_TRUE(salvou);
    const QStringList depois = fotografia(*item(0));
    ASSERT_EQ(depois.size(), antes.size());
    for (int k = 0; k < antes.size(); ++k) EXPECT_EQ(depois[k], antes[k]) << "campo " << k;
    EXPECT_EQ(tela->frmEditarItem, nullptr);
}

TEST_P(DadosNFeTela, NovoPrecoLevaOsTotaisEMantemImpostosDigitados) {
    linha(QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("2,50"));
    linha(QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("10"));
    ASSERT_EQ(itens(), 2);
    EXPECT_EQ(tela->EdtSubTotal->text(), QStringLiteral("17,50"));
    const double pisAntes = item(0)->_vPIS.paraDouble();

    auto v = Vigia::quandoAbrir<TfrmEditarItem>([&](TfrmEditarItem& f) {
        digitar(f.edtPrecoItem, QStringLiteral("4"));
        digitar(f.campo(QStringLiteral("edtValorICMS")), QStringLiteral("9,99"));
        digitar(f.campo(QStringLiteral("edtBaseICMS")), QStringLiteral("55,5"));
        teclaEm(&f, Qt::Key_F2);
        if (f.isVisible()) {
            ADD_FAILURE() << "o editor não fechou";
            f.reject();
        }
    });
    duploClique(1);
    ASSERT_TRUE(v.rodou());
    const TItemNF* i = item(0);
    EXPECT_EQ(i->_precoUnitario, Currency::deDouble(4));
    EXPECT_EQ(i->_precoTotal, Currency::deDouble(12));
    // The taxes stay as typed: nothing recomputed them.
    EXPECT_DOUBLE_EQ(i->_vICMS.paraDouble(), 9.99);
    EXPECT_DOUBLE_EQ(i->_vBC_ICMS.paraDouble(), 55.5);
    EXPECT_DOUBLE_EQ(i->_vPIS.paraDouble(), pisAntes);
    // The totals and the row follow.
    ASSERT_TRUE(tela->totaisNF);
    EXPECT_EQ(tela->totaisNF->_vTotalProdutos, Currency::deDouble(22));
    EXPECT_EQ(tela->EdtSubTotal->text(), QStringLiteral("22,00"));
    EXPECT_EQ(celula(tela->sgProdutosE, 1, 5), QStringLiteral("4,00"));
    EXPECT_EQ(celula(tela->sgProdutosE, 1, 6), QStringLiteral("12,00"));
}

// Amounts typed with more than four places are taken at the item's four
// with halves away from zero on the digits typed (1,00005 is 1,0001; the
// reading with ties to even gave 1,0000), in every money field of the editor.
TEST_P(DadosNFeTela, ValoresDigitadosAlemDasQuatroCasasArredondamNoDecimal) {
    linha(QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2,50"));
    struct Caso {
        const char* campo;
        const char* digitado;
        Currency TItemNF::*membro;
        const char* esperado;
    };
    const Caso casos[] = {
        {"edtPrecoItem", "1,00005", &TItemNF::_precoUnitario, "1,0001"},
        {"edtPrecoTotalItem", "2,00025", &TItemNF::_precoTotal, "2,0003"},
        {"edtDescontoItem", "0,12345", &TItemNF::_vDesconto, "0,1235"},
        {"edtValorICMS", "0,00005", &TItemNF::_vICMS, "0,0001"},
        {"edtBaseICMS", "55,50005", &TItemNF::_vBC_ICMS, "55,5001"},
    };
    auto v = Vigia::quandoAbrir<TfrmEditarItem>([&](TfrmEditarItem& f) {
        for (const Caso& k : casos) digitar(f.campo(QString::fromLatin1(k.campo)), QString::fromLatin1(k.digitado));
        teclaEm(&f, Qt::Key_F2);
        if (f.isVisible()) {
            ADD_FAILURE() << "o editor não fechou";
            f.reject();
        }
    });
    duploClique(1);
    ASSERT_TRUE(v.rodou());
    for (const Caso& k : casos)
        EXPECT_EQ((item(0)->*k.membro).formatar(4), QString::fromLatin1(k.esperado)) << k.campo << " " << k.digitado;
}

TEST_P(DadosNFeTela, ValorQueNaoENumeroERecusadoENadaSeGrava) {
    linha(QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("2,50"));
    const QStringList antes = fotografia(*item(0));
    bool ficouAberto = false;
    auto v = Vigia::quandoAbrir<TfrmEditarItem>([&](TfrmEditarItem& f) {
        digitar(f.edtPrecoItem, QStringLiteral("7"));
        f.pgcImpostos->setCurrentIndex(2);  // PIS / COFINS
        digitar(f.campo(QStringLiteral("edtValorPIS")), QStringLiteral("1-2"));
        f.pgcImpostos->setCurrentIndex(0);
        teclaEm(&f, Qt::Key_F2);
        ficouAberto = f.isVisible();
        // The tab of the field came to the front, the field has the keys.
        EXPECT_EQ(f.pgcImpostos->currentIndex(), 2);
        EXPECT_TRUE(f.campo(QStringLiteral("edtValorPIS"))->hasFocus());
        teclaEm(&f, Qt::Key_F4);
        if (f.isVisible()) f.reject();
    });
    duploClique(1);
    ASSERT_TRUE(v.rodou());
    EXPECT_TRUE(ficouAberto);
    ASSERT_EQ(textosMostrados().size(), 1);
    EXPECT_TRUE(textosMostrados().first().contains(QStringLiteral("\"Valor do PIS\" não é um número: 1-2")))
        << textosMostrados().first().toStdString();
    EXPECT_EQ(fotografia(*item(0)), antes);
}

TEST_P(DadosNFeTela, NavegacaoEntreTresItens) {
    for (const char* c : {"2", "3", "1"}) linha(QString::fromLatin1(c), QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_EQ(itens(), 3);
    auto v = Vigia::quandoAbrir<TfrmEditarItem>([&](TfrmEditarItem& f) {
        EXPECT_FALSE(f.BtnMdPrimeiro->isEnabled());
        EXPECT_FALSE(f.BtnMdAnterior->isEnabled());
        EXPECT_TRUE(f.BtnMdProximo->isEnabled());
        EXPECT_TRUE(f.BtnMdUltimo->isEnabled());
        f.BtnMdUltimo->click();
        EXPECT_EQ(f.edtNumeroItem->text(), QStringLiteral("3"));
        EXPECT_EQ(f.edtCodigoItem->text(), QStringLiteral("1"));
        EXPECT_TRUE(f.BtnMdPrimeiro->isEnabled());
        EXPECT_TRUE(f.BtnMdAnterior->isEnabled());
        EXPECT_FALSE(f.BtnMdProximo->isEnabled());
        EXPECT_FALSE(f.BtnMdUltimo->isEnabled());
        f.BtnMdAnterior->click();
        EXPECT_EQ(f.edtCodigoItem->text(), QStringLiteral("3"));
        teclaEm(&f, Qt::Key_F4);
    });
    duploClique(1);
    EXPECT_TRUE(v.rodou());
}

TEST_P(DadosNFeTela, SemPermissaoDeSalvarOCfopDigitadoAindaChegaAoItem) {
    tela->perfil.editarItemNFe = false;
    linha(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"));
    auto v = Vigia::quandoAbrir<TfrmEditarItem>([&](TfrmEditarItem& f) {
        EXPECT_FALSE(f.BitMdSalvar->isEnabled());
        digitar(f.edtPrecoItem, QStringLiteral("9"));
        teclaEm(&f, Qt::Key_F2);  // does nothing
        EXPECT_TRUE(f.isVisible());
        digitar(f.edtCFOPItem, QStringLiteral("5405"));
        focar(f.edtNCMItem);  // leaving the CFOP writes it
        teclaEm(&f, Qt::Key_F4);
        if (f.isVisible()) f.reject();
    });
    duploClique(1);
    ASSERT_TRUE(v.rodou());
    EXPECT_EQ(item(0)->_CFOP, QStringLiteral("5405"));
    EXPECT_EQ(celula(tela->sgProdutosE, 1, 8), QStringLiteral("5405"));
    EXPECT_EQ(item(0)->_precoUnitario, Currency::deDouble(1));
}

// --- import --------------------------------------------------------------------------------------

TEST_P(DadosNFeTela, NotaDeImportadorComFormularioESeteCasas) {
    tela->pnlOpcao->setEnabled(true);
    tela->chkImportacao->setEnabled(true);
    auto v = Vigia::quandoAbrir<TfrmDeclaracaoImportacao>([&](TfrmDeclaracaoImportacao& f) {
        EXPECT_GT(f.edtUFDes->count(), 0);
        EXPECT_FALSE(f.pnlMaritimo->isEnabled());
        digitar(f.edtnmPais, QStringLiteral("jap"));
        QTest::sendKeyEvent(QTest::Click, f.edtnmPais, Qt::Key_Atilde, QStringLiteral("ã"), Qt::NoModifier);
        QTest::keyClicks(f.edtnmPais, QStringLiteral("o"));
        digitar(f.edtcdPais, QStringLiteral("3999"));
        digitar(f.edtIdEstrangeiro, QStringLiteral("tk1234"));
        teclaEm(&f, Qt::Key_F2);
        if (f.isVisible()) f.reject();
    });
    focar(tela->chkImportacao);
    QTest::keyClick(tela->chkImportacao, Qt::Key_Space);
    QApplication::processEvents();
    ASSERT_TRUE(v.rodou());
    ASSERT_TRUE(tela->chkImportacao->isChecked());
    EXPECT_EQ(tela->dest->_xPais, QStringLiteral("JAPAO"));
    EXPECT_EQ(tela->dest->_cPais, QStringLiteral("3999"));
    EXPECT_EQ(tela->dest->_idEstrangeiro, QStringLiteral("TK1234"));
    EXPECT_EQ(tela->vCasasPreco, 7);
    EXPECT_TRUE(tela->edtImpostoImp->isEnabled());
    EXPECT_TRUE(tela->ckbAgregarIpiIcms->isChecked());

    linha(QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("1,2345678"));
    ASSERT_EQ(itens(), 1);
    EXPECT_EQ(item(0)->_precoUnitario, Currency::deDouble(1.2345678));
    EXPECT_EQ(celula(tela->sgProdutosE, 1, 5), QStringLiteral("1,2345678"));

    // Unticked: back to the configured decimals and the form goes.
    focar(tela->chkImportacao);
    QTest::keyClick(tela->chkImportacao, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(tela->vCasasPreco, 2);
    EXPECT_EQ(tela->frmDeclaracaoImportacao, nullptr);
    EXPECT_FALSE(tela->edtImpostoImp->isEnabled());
    EXPECT_EQ(tela->edtVlII->text(), QStringLiteral("0,00"));

    // Ticked again: an empty form.
    auto vazio = Vigia::quandoAbrir<TfrmDeclaracaoImportacao>([&](TfrmDeclaracaoImportacao& f) {
        EXPECT_TRUE(f.edtnmPais->text().isEmpty());
        EXPECT_TRUE(f.edtIdEstrangeiro->text().isEmpty());
        teclaEm(&f, Qt::Key_F2);
    });
    focar(tela->chkImportacao);
    QTest::keyClick(tela->chkImportacao, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_TRUE(vazio.rodou());
    EXPECT_EQ(tela->vCasasPreco, 7);

    // The reset frees it and leaves a fresh tab: "Importação" unticked, the
    // configured decimals back, its fields closed.
    tela->cancelarTela(2, false, false);
    EXPECT_EQ(tela->frmDeclaracaoImportacao, nullptr);
    EXPECT_FALSE(tela->chkImportacao->isChecked());
    EXPECT_EQ(tela->vCasasPreco, 2);
    EXPECT_FALSE(tela->edtImpostoImp->isEnabled());
}

// The forms kept for the sale show again what was typed in them: the import
// form by "Exibir II" while "Importação" is ticked (never after), the
// new-vehicle form by its button, which the defaults show to a company that
// sells new vehicles; the reset frees both.
TEST_P(DadosNFeTela, FormulariosDaNotaGuardamOQueFoiDigitadoAteALimpeza) {
    tela->clienteConserssionaria = QStringLiteral("S");
    tela->defaltCheckBox();
    tela->habilitaPainel(true);
    ASSERT_FALSE(tela->BtBTnCarro->isHidden());

    auto carro = Vigia::quandoAbrir<TFormInfoCarro>([&](TFormInfoCarro& f) {
        digitar(f.EdtChassi, QStringLiteral("9BWZZZ377VT004251"));
        teclaEm(&f, Qt::Key_F2);
        EXPECT_FALSE(f.isVisible());
    });
    focar(tela->BtBTnCarro);
    QTest::keyClick(tela->BtBTnCarro, Qt::Key_Space);
    QApplication::processEvents();
    ASSERT_TRUE(carro.rodou());
    QString chassi;
    auto deNovo = Vigia::quandoAbrir<TFormInfoCarro>([&](TFormInfoCarro& f) {
        chassi = f.EdtChassi->text();
        teclaEm(&f, Qt::Key_F2);
    });
    focar(tela->BtBTnCarro);
    QTest::keyClick(tela->BtBTnCarro, Qt::Key_Space);
    QApplication::processEvents();
    ASSERT_TRUE(deNovo.rodou());
    EXPECT_EQ(chassi, QStringLiteral("9BWZZZ377VT004251"));

    auto declaracao = Vigia::quandoAbrir<TfrmDeclaracaoImportacao>([&](TfrmDeclaracaoImportacao& f) {
        digitar(f.edtnmPais, QStringLiteral("chile"));
        teclaEm(&f, Qt::Key_F2);
    });
    focar(tela->chkImportacao);
    QTest::keyClick(tela->chkImportacao, Qt::Key_Space);
    QApplication::processEvents();
    ASSERT_TRUE(declaracao.rodou());
    QString pais;
    auto exibida = Vigia::quandoAbrir<TfrmDeclaracaoImportacao>([&](TfrmDeclaracaoImportacao& f) {
        pais = f.edtnmPais->text();
        teclaEm(&f, Qt::Key_F2);
    });
    tela->btnExibirII->click();
    QApplication::processEvents();
    ASSERT_TRUE(exibida.rodou());
    EXPECT_EQ(pais, QStringLiteral("CHILE"));
    // Unticked: "Exibir II" shows nothing.
    focar(tela->chkImportacao);
    QTest::keyClick(tela->chkImportacao, Qt::Key_Space);
    QApplication::processEvents();
    auto nenhuma = Vigia::quandoAbrir<TfrmDeclaracaoImportacao>([](TfrmDeclaracaoImportacao& f) { f.reject(); });
    tela->btnExibirII->click();
    EXPECT_FALSE(nenhuma.rodou());
    QApplication::processEvents();
    EXPECT_EQ(tela->frmDeclaracaoImportacao, nullptr);

    tela->cancelarTela(2, false, false);
    EXPECT_EQ(tela->FormInfoCarro, nullptr);
}

// --- F2: additional data up to the store --------------------------------------------------------

TEST_P(DadosNFeTela, F2PelosDadosAdicionaisAteAGravacao) {
    linha(QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("2,50"));
    item(0)->_codigo_NCM = 77;
    tela->listaDeMensagemNCM = std::make_unique<TLista<TMensagemNCM>>();
    auto m = TMensagemNCM::Novo();
    m->codigo = 77;
    m->observacao_NCM = QStringLiteral("Total da nota @1");
    tela->listaDeMensagemNCM->Add(std::move(m));
    const int antes = contar(QStringLiteral("select count(*) from Lancto"));

    // First opening: the text proposed; the operator adds a line and cancels.
    auto primeira = Vigia::quandoAbrir<TFrmObs>([&](TFrmObs& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Dados Adicionais da NF-e"));
        EXPECT_EQ(f.MemoAdd->toPlainText(), QStringLiteral("Total da nota 7,50"));
        EXPECT_TRUE(f.chkTributos->isChecked());
        EXPECT_EQ(f.edtTributos->text(), QStringLiteral("VAL APROX TRIBUTOS (LEI FEDERAL 12.741/2012) R$ 0,00 (0,00%) FONTE: IBPT"));
        EXPECT_TRUE(f.edtNumeroPedido->isVisible());
        focar(f.MemoAdd);
        f.MemoAdd->moveCursor(QTextCursor::End);
        QTest::keyClick(f.MemoAdd, Qt::Key_Return);  // a new line, not a Tab
        QTest::keyClicks(f.MemoAdd, QStringLiteral("entregar de manha"));
        EXPECT_EQ(f.LblCaracteresRestantes->text(), QString::number(1000 - f.MemoAdd->toPlainText().size()));
        teclaEm(&f, Qt::Key_F4);
    });
    f2NFe();
    ASSERT_TRUE(primeira.rodou());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto")), antes);
    ASSERT_NE(tela->FrmObs, nullptr);

    // Reopened with the same items: the operator's text is there; confirmed
    // with an order number, the sale is stored.
    auto segunda = Vigia::quandoAbrir<TFrmObs>([&](TFrmObs& f) {
        EXPECT_EQ(f.MemoAdd->toPlainText(), QStringLiteral("Total da nota 7,50\nENTREGAR DE MANHA"));
        digitar(f.edtNumeroPedido, QStringLiteral("4510"));
        teclaEm(&f, Qt::Key_F2);
        EXPECT_EQ(f.MemoAdd->toPlainText().split(QLatin1Char('\n')).last(), QStringLiteral("Pedido número: 4510"));
    });
    f2NFe();
    ASSERT_TRUE(segunda.rodou());
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto")), antes + 1);
    // The reset freed the dialog.
    EXPECT_EQ(tela->FrmObs, nullptr);
    EXPECT_EQ(itens(), 0);
}

// Ctrl+F3 below the products (a discount) and above them (a surcharge): the
// amount typed, its tie rounded once, is the note's total to the cent: the
// total shown, the document's total, the lines' values, and the launch and
// the lines stored.
TEST_P(DadosNFeTela, DescontoEmValorFazOTotalDigitadoAoCentavo) {
    permitir({QStringLiteral("613"), QStringLiteral("615")});
    struct Linha {
        const char* quantidade;
        const char* preco;
    };
    struct Caso {
        QList<Linha> linhas;
        const char* digitado;
        const char* total;
    };
    const QList<Linha> tresDeDez{{"1", "10,00"}, {"1", "10,00"}, {"1", "10,00"}};
    const QList<Linha> variadas{{"3", "3,33"}, {"2", "1,25"}, {"1", "7,77"}};   // 20,26
    const Caso casos[] = {
        {tresDeDez, "31,00", "31,00"},   {tresDeDez, "29,00", "29,00"},   {tresDeDez, "30,01", "30,01"},
        {tresDeDez, "32,005", "32,01"},  {tresDeDez, "29,995", "30,00"},  {tresDeDez, "45,67", "45,67"},
        {variadas, "25,00", "25,00"},    {variadas, "15,555", "15,56"},   {variadas, "20,27", "20,27"},
        {variadas, "20,25", "20,25"},    {variadas, "100,005", "100,01"},
    };
    bool primeiro = true;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.digitado);
        if (!primeiro) {
            destinatario(QStringLiteral("SP"));
            tela->habilitaPainel(true);
            TOpcoesDocumento& o = tela->contextoItem().opcoes;
            o.tipoLancamento = 2;
            o.natureza = 0;
        }
        primeiro = false;
        for (const Linha& l : caso.linhas)
            linha(QStringLiteral("2"), QString::fromLatin1(l.quantidade), QString::fromLatin1(l.preco));
        const QString esperado = QString::fromLatin1(caso.total);
        auto dialogo = Vigia::quandoAbrir<TFormDescontoNF>([&](TFormDescontoNF& f) {
            digitar(f.edtValorLiquido, QString::fromLatin1(caso.digitado));
            teclaEm(&f, Qt::Key_F2);
        });
        focar(tela->EdtCodigo);
        QTest::keyClick(tela->EdtCodigo, Qt::Key_F3, Qt::ControlModifier);
        QApplication::processEvents();
        ASSERT_TRUE(dialogo.rodou());
        ASSERT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(tela->EdtTotal->text(), esperado);
        EXPECT_EQ(tela->totaisNF->_vTotalNF.formatar(2), esperado);
        Currency somaDasLinhas;
        for (const TItemNF* i : *tela->listaDeItensNF)
            somaDasLinhas += i->_vDesconto > Currency() ? i->_precoTotal : valorDaLinha(*i);
        EXPECT_EQ(somaDasLinhas.formatar(2), esperado);

        gravarEConferir(esperado);
    }
}

// Ctrl+F3 with a line that takes no discount (a product on promotion): the
// amount typed is what was agreed with the customer, so the discount granted
// stays in reais through every later recount of the items. 25,00 on two lines
// of 10,00 and one on promotion: an option of the note ticked and unticked
// (each a recount of every line) leaves the note at 25,00 (it went back to
// 26,67, the percentage of all the products put again on the lines that
// take it); a line added afterwards keeps the same 5,00 (35,00).
TEST_P(DadosNFeTela, DescontoEmValorFicaEmReaisNosRecalculos) {
    permitir({QStringLiteral("613"), QStringLiteral("615")});
    executar(QStringLiteral("update ItePromocao set dsPromocao = 'S' where cdProduto = 3"));
    struct Caso {
        bool recontar;     // the lines counted again (an option of the note) before the new line
        bool linhaNova;    // a line of 10,00 that takes the discount, added after
        const char* total;
    };
    const Caso casos[] = {{true, false, "25,00"}, {false, true, "35,00"}, {true, true, "35,00"}};
    bool primeiro = true;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.recontar << caso.linhaNova);
        if (!primeiro) {
            destinatario(QStringLiteral("SP"));
            tela->habilitaPainel(true);
            TOpcoesDocumento& o = tela->contextoItem().opcoes;
            o.tipoLancamento = 2;
            o.natureza = 0;
        }
        primeiro = false;
        linha(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("10,00"));
        linha(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("10,00"));
        linha(QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("10,00"));
        ASSERT_FALSE(item(2)->_temDesconto);
        auto dialogo = Vigia::quandoAbrir<TFormDescontoNF>([&](TFormDescontoNF& f) {
            digitar(f.edtValorLiquido, QStringLiteral("25,00"));
            teclaEm(&f, Qt::Key_F2);
        });
        focar(tela->EdtCodigo);
        QTest::keyClick(tela->EdtCodigo, Qt::Key_F3, Qt::ControlModifier);
        QApplication::processEvents();
        ASSERT_TRUE(dialogo.rodou());
        ASSERT_EQ(tela->EdtTotal->text(), QStringLiteral("25,00"));
        if (caso.recontar) {
            // "Agregar IPI ao ICMS" ticked and unticked: every line's taxes
            // and discounted price made again, twice, back to the same options.
            if (!tela->ckbHabilitarCampoIPI->isChecked()) {
                focar(tela->ckbHabilitarCampoIPI);
                QTest::keyClick(tela->ckbHabilitarCampoIPI, Qt::Key_Space);
                QApplication::processEvents();
            }
            ASSERT_TRUE(tela->ckbAgregarIpiIcms->isEnabled());
            for (int vez = 0; vez < 2; ++vez) {
                focar(tela->ckbAgregarIpiIcms);
                QTest::keyClick(tela->ckbAgregarIpiIcms, Qt::Key_Space);
                QApplication::processEvents();
                ASSERT_EQ(tela->ckbAgregarIpiIcms->isChecked(), vez == 0);
            }
            EXPECT_EQ(tela->EdtTotal->text(), QStringLiteral("25,00"));
        }
        if (caso.linhaNova) linha(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("10,00"));
        const QString esperado = QString::fromLatin1(caso.total);
        EXPECT_EQ(tela->EdtTotal->text(), esperado);
        EXPECT_EQ(tela->totaisNF->_vDesconto, Currency::deBruto(50000));
        // The line on promotion keeps its 10,00.
        EXPECT_EQ(valorDaLinha(*item(2)), Currency::deBruto(100000));
        EXPECT_EQ(item(2)->_vDesconto, Currency());
        gravarEConferir(esperado);
    }
}

// "Desconto %" typed on the tab: the note's total is the products less the
// percentage, to the cent, and the lines stored add up to it.
TEST_P(DadosNFeTela, DescontoPercentualDaNotaGravadoAoCentavoNasLinhas) {
    permitir({QStringLiteral("613"), QStringLiteral("615")});
    for (int i = 0; i < 3; ++i) linha(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("10,00"));
    digitarESair(tela->EdtDesconto, QStringLiteral("3,35"));
    ASSERT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    // 3,35 % of each 10,00 is 0,335: the lines' discounts keep the half cent.
    ASSERT_DOUBLE_EQ(tela->totaisNF->_pDesconto, 3.35);
    const QString total = tela->EdtTotal->text();
    EXPECT_EQ(total, tela->totaisNF->_vTotalNF.formatar(2));
    gravarEConferir(total);
}

// With "Editar" the operator's own totals are what the note stores: a
// discount on it does not count them again from the lines at F2.
TEST_P(DadosNFeTela, TotaisEditadosComDescontoGravadosComoDigitados) {
    permitir({QStringLiteral("613"), QStringLiteral("615")});
    for (int i = 0; i < 3; ++i) linha(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("10,00"));
    digitarESair(tela->EdtDesconto, QStringLiteral("3,35"));
    tela->CkbEditar->setEnabled(true);
    tela->CkbEditar->setChecked(true);
    digitarESair(tela->EdtValorIcms, QStringLiteral("9,99"));
    ASSERT_EQ(tela->totaisNF->_vIcmsProdutos, Currency::deBruto(99900));
    auto obs = Vigia::quandoAbrir<TFrmObs>([&](TFrmObs& f) { teclaEm(&f, Qt::Key_F2); });
    f2NFe();
    ASSERT_TRUE(obs.rodou());
    ASSERT_EQ(itens(), 0) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    db::Query q(modulo().conexao());
    q.setSQL(QStringLiteral("select nrValorIcms from Lancto order by dsLancamento desc"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(0).asCurrency(), Currency::deBruto(99900));
}

TEST_P(DadosNFeTela, FalhaAoMontarOsDadosAdicionaisAvisaENaoGrava) {
    linha(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("5"));
    const int antes = contar(QStringLiteral("select count(*) from Lancto"));
    executar(QStringLiteral("drop table CodigoST"));
    f2NFe();
    ASSERT_EQ(textosMostrados().size(), 1);
    EXPECT_TRUE(textosMostrados().first().startsWith(
        QStringLiteral("Não foi possível montar os dados adicionais da NF-e; a nota não foi confirmada.\rMotivo: ")))
        << textosMostrados().first().toStdString();
    EXPECT_EQ(tela->FrmObs, nullptr);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from Lancto")), antes);
    // The sale stays for another F2.
    EXPECT_EQ(itens(), 1);
    EXPECT_TRUE(tela->lblConfirmarE->isEnabled());
}

TEST_P(DadosNFeTela, ItensMudadosRefazemOTextoEAvisam) {
    linha(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("5"));
    tela->listaDeMensagemNCM = std::make_unique<TLista<TMensagemNCM>>();
    item(0)->_codigo_NCM = 77;
    auto m = TMensagemNCM::Novo();
    m->codigo = 77;
    m->observacao_NCM = QStringLiteral("Total @1");
    tela->listaDeMensagemNCM->Add(std::move(m));
    auto primeira = Vigia::quandoAbrir<TFrmObs>([&](TFrmObs& f) {
        EXPECT_EQ(f.MemoAdd->toPlainText(), QStringLiteral("Total 5,00"));
        f.MemoAdd->setPlainText(QStringLiteral("Total 5,00 TEXTO DO OPERADOR"));
        teclaEm(&f, Qt::Key_F4);
    });
    f2NFe();
    ASSERT_TRUE(primeira.rodou());

    linha(QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2"));
    item(1)->_codigo_NCM = 77;
    auto segunda = Vigia::quandoAbrir<TFrmObs>([&](TFrmObs& f) {
        EXPECT_EQ(f.MemoAdd->toPlainText(), QStringLiteral("Total 7,00"));
        EXPECT_TRUE(f.textoRemontado);
        teclaEm(&f, Qt::Key_F4);
    });
    f2NFe();
    ASSERT_TRUE(segunda.rodou());
    ASSERT_EQ(textosMostrados().size(), 1);
    EXPECT_TRUE(textosMostrados().first().contains(QStringLiteral("montado de novo")));
}

TEST_P(DadosNFeTela, MemoCheioNaoAceitaTeclasComplementarAbreVaziaEF5AindaNaoExiste) {
    linha(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("5"));
    tela->contextoItem().opcoes.natureza = 8;
    tela->listaDeMensagemNCM = std::make_unique<TLista<TMensagemNCM>>();
    item(0)->_codigo_NCM = 77;
    auto m = TMensagemNCM::Novo();
    m->codigo = 77;
    m->observacao_NCM = QStringLiteral("nunca numa complementar");
    tela->listaDeMensagemNCM->Add(std::move(m));
    auto v = Vigia::quandoAbrir<TFrmObs>([&](TFrmObs& f) {
        EXPECT_TRUE(f.MemoAdd->toPlainText().isEmpty());
        EXPECT_FALSE(f.chkTributos->isChecked());
        focar(f.MemoAdd);
        QTest::keyClicks(f.MemoAdd, QStringLiteral("ab"));
        EXPECT_EQ(f.MemoAdd->toPlainText(), QStringLiteral("AB"));
        f.MemoAdd->setPlainText(QString(1000, QLatin1Char('X')));
        f.MemoAdd->moveCursor(QTextCursor::End);
        QTest::keyClick(f.MemoAdd, 'y');
        QTest::keyClick(f.MemoAdd, Qt::Key_Backspace);
        EXPECT_EQ(f.MemoAdd->toPlainText().size(), 1000);
        EXPECT_EQ(f.LblCaracteresRestantes->text(), QStringLiteral("0"));
        f.MemoAdd->moveCursor(QTextCursor::Start);
        QTest::keyClick(f.MemoAdd, Qt::Key_Delete);
        EXPECT_EQ(f.MemoAdd->toPlainText().size(), 999);
        // No preview installed (only the start-up installs it): the notice.
        teclaEm(&f, Qt::Key_F5);
        EXPECT_EQ(textosMostrados(), QStringList{QStringLiteral("Rotina não disponível nesta versão.")});
        teclaEm(&f, Qt::Key_F4);
    });
    EXPECT_FALSE(tela->abrirDadosAdicionais());
    EXPECT_TRUE(v.rodou());
}

namespace {

// A distribution XML of note `numero` to `destinatario`.
QString xmlDeNota(int numero, const QString& destinatario) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
               "versao=\"4.00\"><NFe><infNFe Id=\"NFe1\" versao=\"4.00\"><ide><natOp>VENDA</natOp><serie>1</serie>"
               "<nNF>%1</nNF><dhEmi>2024-05-06T10:00:00-03:00</dhEmi><tpNF>1</tpNF></ide>"
               "<emit><CNPJ>12345678000195</CNPJ><xNome>LOJA</xNome><IE>240000048</IE></emit>"
               "<dest><CPF>52998224725</CPF><xNome>%2</xNome></dest>"
               "<det nItem=\"1\"><prod><cProd>2</cProd><xProd>PRODUTO</xProd><NCM>30049099</NCM><CFOP>5102</CFOP>"
               "<uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>5.0000</vUnCom><vProd>5.00</vProd></prod>"
               "<imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>5.00</vBC><pICMS>18.00</pICMS>"
               "<vICMS>0.90</vICMS></ICMS00></ICMS></imposto></det>"
               "<total><ICMSTot><vBC>5.00</vBC><vICMS>0.90</vICMS><vProd>5.00</vProd><vNF>5.00</vNF></ICMSTot></total>"
               "<transp><modFrete>9</modFrete></transp></infNFe></NFe></nfeProc>")
        .arg(numero)
        .arg(destinatario);
}

} // namespace

// F5 of the additional data with the program's preview installed previews
// the note of this sale only: a note another sale's NFC-e resend took
// earlier in the program's life is never shown (the notice instead); the
// note restored into this sale is drawn, saved under its recipient's folder
// and shown (here: written by the report output); the reset forgets both.
TEST_P(DadosNFeTela, F5MostraODanfeDaNotaDestaVendaENuncaODoReenvio) {
    linha(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("5"));
    QTemporaryDir saidaPdf;
    rel::SaidaEmPdf saida(saidaPdf.path());
    rel::Saida* saidaAntes = rel::definirSaida(&saida);
    TPreVisualizacaoDanfeTela previa;
    IPreVisualizacaoDanfe* previaAntes = definirPreVisualizacaoDanfe(&previa);
    const QString reimpressao = QDir(pasta.path()).filePath(QStringLiteral("Nota Fiscal Eletrônica/Reimpressão/3"));
    auto f5 = [&] {
        auto v = Vigia::quandoAbrir<TFrmObs>([&](TFrmObs& f) {
            teclaEm(&f, Qt::Key_F5);
            teclaEm(&f, Qt::Key_F4);
        });
        EXPECT_FALSE(tela->abrirDadosAdicionais());
        EXPECT_TRUE(v.rodou());
    };

    // A resend earlier in the program's life: another customer's note.
    guardarXmlEnvioNota(xmlDeNota(4567, QStringLiteral("OUTRO CLIENTE")));
    xmlNota.clear();
    f5();
    EXPECT_EQ(textosMostrados(),
              QStringList{QStringLiteral("A pré-visualização do DANFE fica disponível depois da emissão da nota.")});
    EXPECT_TRUE(saida.modos.isEmpty());
    EXPECT_FALSE(QDir(reimpressao).exists());

    // The note restored into this sale.
    roteiro.roteiro().mostradas.clear();
    xmlNota = xmlDeNota(8910, QStringLiteral("MARIA"));
    f5();
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(saida.modos, QStringList{QStringLiteral("visualizar")});
    EXPECT_EQ(QDir(reimpressao).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("0008910-1-1 - 12345678000195--1.pdf"), QStringLiteral("0008910-1-1.pdf")}));

    // The reset forgets the note of the sale and the resend's.
    tela->cancelarTela(2, false, false);
    EXPECT_TRUE(xmlNota.isEmpty());
    EXPECT_TRUE(xmlEnvioNota().isEmpty());
    definirPreVisualizacaoDanfe(previaAntes);
    rel::definirSaida(saidaAntes);
}

TEST_P(DadosNFeTela, DadosHospitalaresAntesDosDadosAdicionais) {
    tela->tipoAtividade = QStringLiteral("H");
    tela->perfil.hospitalarEscolherPessoas = true;
    linha(QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("5"));
    QString escolhido;
    auto hospital = Vigia::quandoAbrir<TFrmDadosCliente_Baixa>([&](TFrmDadosCliente_Baixa& f) {
        EXPECT_TRUE(f.CbxPaciente->isEnabled());
        ASSERT_GT(f.CbxPaciente->count(), 0);
        // Typed by hand: refused, nothing stored.
        focar(f.CbxPaciente);
        QTest::keyClicks(f.CbxPaciente, QStringLiteral("fulano sem cadastro"));
        teclaEm(&f, Qt::Key_F2);
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(tela->hospitalar);
        // Picked from the list.
        f.CbxPaciente->setCurrentIndex(0);
        escolhido = f.CbxPaciente->currentText();
        teclaEm(&f, Qt::Key_F2);
        if (f.isVisible()) f.reject();
    });
    auto obs = Vigia::quandoAbrir<TFrmObs>([&](TFrmObs& f) { teclaEm(&f, Qt::Key_F4); });
    f2NFe();
    ASSERT_TRUE(hospital.rodou());
    ASSERT_TRUE(obs.rodou());
    ASSERT_EQ(textosMostrados().size(), 1);
    EXPECT_TRUE(textosMostrados().first().contains(QStringLiteral("FULANO SEM CADASTRO")));
    ASSERT_TRUE(tela->hospitalar);
    EXPECT_EQ(tela->hospitalar->_codigoPaciente, escolhido.section(QLatin1Char('|'), 1).trimmed());
    EXPECT_FALSE(tela->hospitalar->_codigoPaciente.isEmpty());
    EXPECT_EQ(tela->hospitalar->_nomePaciente, escolhido.section(QLatin1Char('|'), 0, 0).trimmed().toUpper());
    ASSERT_NE(tela->FrmObs, nullptr);
    // The additional data name the patient.
    EXPECT_TRUE(tela->FrmObs->MemoAdd->toPlainText().startsWith(QStringLiteral(" Paciente: ") +
                                                                 tela->hospitalar->_nomePaciente))
        << tela->FrmObs->MemoAdd->toPlainText().toStdString();
}

// --- the whole note of an importer ---------------------------------------------------------------

// One note by keys through both halves of the tab: the recipient form,
// "Importação" with its form (the recipient's country), prices of 7
// decimals, every item's CFOP changed from the menu, F2 through the
// additional data and the payment up to the stored rows; then the reset
// leaves a fresh tab for the next note.
TEST_P(DadosNFeTela, NotaDeImportadorComCfopsTrocadosAteAGravacao) {
    QSet<QString> lancamentosAntes;
    {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select dsLancamento from Lancto"));
        q.open();
        for (; !q.eof(); q.next()) lancamentosAntes.insert(q.campo(0).asString().trimmed());
    }

    // The note started as an operator starts it: F5 and the recipient form,
    // person 3 (a registered company in RJ) on the nature's launch with
    // "Nota de Venda".
    tela->dest.reset();
    tela->habilitaPainel(false);
    Vigia formulario = Vigia::quandoAbrir<TFrmDestinatario>([&](TFrmDestinatario& f) {
        EXPECT_EQ(f.tipoLancamento(), 2);
        EXPECT_EQ(f.natureza(), 0);
        digitarESair(f.EdtCdDestinatario, QStringLiteral("3"));
        f.CbxVendedor->setCurrentIndex(f.CbxVendedor->findText(QStringLiteral("JOAO VENDEDOR | 4")));
        teclaEm(&f, Qt::Key_F2);
        if (f.isVisible()) {
            ADD_FAILURE() << "o formulário do destinatário não fechou";
            teclaEm(&f, Qt::Key_F4);
        }
    });
    focar(tela->EdtCodigo);
    teclaEm(tela.get(), Qt::Key_F5);
    ASSERT_TRUE(formulario.rodou());
    ASSERT_TRUE(tela->dest) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(tela->dest->_UF, QStringLiteral("RJ"));
    ASSERT_TRUE(tela->pnlOpcao->isEnabled());
    roteiro.roteiro().mostradas.clear();

    // "Importação" by the keyboard: the form takes the country.
    auto declaracao = Vigia::quandoAbrir<TfrmDeclaracaoImportacao>([&](TfrmDeclaracaoImportacao& f) {
        digitar(f.edtnmPais, QStringLiteral("japao"));
        digitar(f.edtcdPais, QStringLiteral("3999"));
        digitar(f.edtIdEstrangeiro, QStringLiteral("tk1234"));
        teclaEm(&f, Qt::Key_F2);
        if (f.isVisible()) {
            ADD_FAILURE() << "o formulário de importação não fechou";
            f.reject();
        }
    });
    focar(tela->chkImportacao);
    QTest::keyClick(tela->chkImportacao, Qt::Key_Space);
    QApplication::processEvents();
    ASSERT_TRUE(declaracao.rodou());
    ASSERT_TRUE(tela->chkImportacao->isChecked());
    ASSERT_EQ(tela->vCasasPreco, 7);
    EXPECT_EQ(tela->dest->_xPais, QStringLiteral("JAPAO"));
    EXPECT_EQ(tela->dest->_cPais, QStringLiteral("3999"));
    EXPECT_EQ(tela->dest->_idEstrangeiro, QStringLiteral("TK1234"));

    // Two lines priced with 7 decimals.
    linha(QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("1,2345678"));
    linha(QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("10,5"));
    ASSERT_EQ(itens(), 2);
    EXPECT_EQ(item(0)->_precoUnitario, Currency::deDouble(1.2345678));
    EXPECT_EQ(celula(tela->sgProdutosE, 1, 5), QStringLiteral("1,2345678"));
    EXPECT_EQ(celula(tela->sgProdutosE, 2, 5), QStringLiteral("10,5000000"));
    double icms[2], baseIcms[2];
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(item(i)->_CFOP, QStringLiteral("6102")) << "item " << i;
        EXPECT_GT(item(i)->_vICMS.paraDouble(), 0) << "item " << i;
        icms[i] = item(i)->_vICMS.paraDouble();
        baseIcms[i] = item(i)->_vBC_ICMS.paraDouble();
    }

    // Every CFOP from the menu. The taxes are worked out again; an import
    // note keeps its tax fields open, so the ICMS rate they hold stays
    // (a simple invoicing takes no ICMS only when they are closed).
    executar(QStringLiteral("INSERT INTO CFOP (cdCFOP, cdSubCFOP, dsCFOP, dsCFOP_Sai_na_Nota, "
                            "CFP_flGeraDebitoCredito_ICMS, FL_AlterarEstoque) VALUES ('6922', '', "
                            "'LANCAMENTO EFETUADO A TITULO DE SIMPLES FATURAMENTO', 'SIMPLES FATURAMENTO', 0, 0)"));
    respostas << QStringLiteral("6922");
    menuPorTeclas(tela->AlterartodososCFOPdositensdaNFCe2);
    EXPECT_EQ(perguntas, QStringList{QStringLiteral("Alterar todos os CFOP dos produtos dessa nota fiscal")});
    ASSERT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(item(i)->_CFOP, QStringLiteral("6922")) << "item " << i;
        EXPECT_EQ(celula(tela->sgProdutosE, i + 1, 8), QStringLiteral("6922"));
        EXPECT_DOUBLE_EQ(item(i)->_vICMS.paraDouble(), icms[i]) << "item " << i;
        EXPECT_DOUBLE_EQ(item(i)->_vBC_ICMS.paraDouble(), baseIcms[i]) << "item " << i;
    }
    ASSERT_TRUE(tela->totaisNF);
    const Currency produtos = tela->totaisNF->_vTotalProdutos;
    const Currency icmsNota = tela->totaisNF->_vIcmsProdutos;
    EXPECT_EQ(icmsNota, Currency::deDouble(icms[0]) + Currency::deDouble(icms[1]));
    EXPECT_EQ(tela->EdtValorIcms->text(), formatarFloat(icmsNota.paraDouble(), QStringLiteral("0.00")));
    // Each line's total at two decimals: 2 x 1,2345678 = 2,47.
    EXPECT_EQ(produtos, Currency::deDouble(12.97));

    // F2: the additional data, a line of the operator and the order number.
    QString textoConfirmado;
    auto obs = Vigia::quandoAbrir<TFrmObs>([&](TFrmObs& f) {
        focar(f.MemoAdd);
        f.MemoAdd->moveCursor(QTextCursor::End);
        if (!f.MemoAdd->toPlainText().isEmpty()) QTest::keyClick(f.MemoAdd, Qt::Key_Return);
        QTest::keyClicks(f.MemoAdd, QStringLiteral("mercadoria importada"));
        digitar(f.edtNumeroPedido, QStringLiteral("4510"));
        teclaEm(&f, Qt::Key_F2);
        textoConfirmado = f.MemoAdd->toPlainText();
        if (f.isVisible()) {
            ADD_FAILURE() << "os dados adicionais não fecharam";
            f.reject();
        }
    });
    // "Gerar Financeiro" stays ticked: the payment, in cash.
    bool pagou = false;
    auto pagamento = Vigia::quandoAbrir<TfrmPagamento>([&](TfrmPagamento& p) {
        pagarEmDinheiro(p, QStringLiteral("100,00"));
        confirmarPagamento(p);
        pagou = !p.isVisible();
        if (p.isVisible()) {
            ADD_FAILURE() << "o pagamento não fechou";
            p.btnCancelar->click();
        }
    });
    f2NFe();
    ASSERT_TRUE(obs.rodou());
    ASSERT_TRUE(pagamento.rodou());
    EXPECT_TRUE(pagou);
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(textoConfirmado.endsWith(QStringLiteral("MERCADORIA IMPORTADA\nPedido número: 4510")))
        << textoConfirmado.toStdString();

    // The stored note.
    QString numero;
    {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select dsLancamento from Lancto"));
        q.open();
        for (; !q.eof(); q.next())
            if (!lancamentosAntes.contains(q.campo(0).asString().trimmed())) numero = q.campo(0).asString().trimmed();
    }
    ASSERT_FALSE(numero.isEmpty()) << "nenhum lançamento gravado";
    {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select cdPessoa, dsStatus, dsUf, vlvalorProd, nrValorIcms, nrBaseCalculoIcms, "
                                "dsOBS from Lancto where dsLancamento = :n"));
        q.param(QStringLiteral("n"), numero);
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.campo(QStringLiteral("cdPessoa")).asInteger(), 3);
        EXPECT_EQ(q.campo(QStringLiteral("dsStatus")).asString().trimmed(), QStringLiteral("F"));
        EXPECT_EQ(q.campo(QStringLiteral("dsUf")).asString().trimmed(), QStringLiteral("RJ"));
        EXPECT_EQ(q.campo(QStringLiteral("vlvalorProd")).asCurrency(), produtos);
        EXPECT_EQ(q.campo(QStringLiteral("nrValorIcms")).asCurrency(), icmsNota);
        // The additional data stay in the dialog: no column takes them.
        EXPECT_TRUE(q.campo(QStringLiteral("dsOBS")).isNull());
    }
    {
        db::Query q(modulo().conexao());
        q.setSQL(QStringLiteral("select cdProduto, nrQtd, vlUnitario, dsCfop, nrBaseCalculoIcms, nrAliquotaIcms "
                                "from IteLcto where dsLancamento = :n order by nrNumeroItem"));
        q.param(QStringLiteral("n"), numero);
        q.open();
        struct Linha {
            int produto;
            double quantidade;
            double preco;  // as the money column keeps it: 4 decimals
            double baseIcms;
        } esperadas[] = {{2, 2, 1.2346, baseIcms[0]}, {3, 1, 10.5, baseIcms[1]}};
        for (const Linha& e : esperadas) {
            SCOPED_TRACE(e.produto);
            ASSERT_FALSE(q.eof());
            EXPECT_EQ(q.campo(QStringLiteral("cdProduto")).asInteger(), e.produto);
            EXPECT_DOUBLE_EQ(q.campo(QStringLiteral("nrQtd")).asFloat(), e.quantidade);
            EXPECT_EQ(q.campo(QStringLiteral("vlUnitario")).asCurrency(), Currency::deDouble(e.preco));
            // The item row keeps the CFOP it was stored with (the last one
            // chosen); its ICMS base is the one worked out after the change.
            EXPECT_EQ(q.campo(QStringLiteral("dsCfop")).asString(), QStringLiteral("6922"));
            EXPECT_EQ(q.campo(QStringLiteral("nrBaseCalculoIcms")).asCurrency(), Currency::deDouble(e.baseIcms));
            q.next();
        }
        EXPECT_TRUE(q.eof());
    }

    // The reset left a fresh tab: no 7 decimals for the next note.
    EXPECT_EQ(itens(), 0);
    EXPECT_FALSE(tela->chkImportacao->isChecked());
    EXPECT_EQ(tela->vCasasPreco, 2);
    EXPECT_EQ(tela->frmDeclaracaoImportacao, nullptr);
    EXPECT_EQ(tela->FrmObs, nullptr);
    EXPECT_FALSE(tela->edtImpostoImp->isEnabled());
    EXPECT_FALSE(FrmDestinatario);
}

// The payment screen's new total (Ctrl+F3) on a service note whose ISS the
// customer retains: what the customer pays is the note less its retained
// ISS, and the ISS is counted again on the repriced lines. The note after
// the new total, less its ISS as the lines now carry it, is the amount typed.
TEST_P(DadosNFeTela, NovoTotalComIssRetidoFazANotaMenosOIssIgualAoPago) {
    permitir({QStringLiteral("613"), QStringLiteral("615")});
    // Product 2 a service at 5 % of ISS.
    executar(QStringLiteral("update Produto set dsCodTributacao = 'S05' where cdProduto = 2"));
    struct Linha {
        const char* codigo;
        const char* preco;
    };
    const struct {
        const char* caso;
        QList<Linha> linhas;
        const char* aPagar;   // the note less its ISS, before the new total
        const char* novo;
    } casos[] = {
        // 100,00 of service, ISS 5,00: 95,00 to pay.
        {"um serviço", {{"2", "100,00"}}, "95,00", "90,00"},
        {"dois serviços", {{"2", "33,33"}, {"2", "66,67"}}, "95,00", "77,77"},
        {"serviço e mercadoria", {{"2", "100,00"}, {"3", "50,00"}}, "145,00", "130,00"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // F5 and the recipient form: "F11 Serviço" for person 3, which
        // generates the receivables (the payment screen opens at F2).
        tela->dest.reset();
        tela->habilitaPainel(false);
        Vigia formulario = Vigia::quandoAbrir<TFrmDestinatario>([&](TFrmDestinatario& f) {
            teclaEm(&f, Qt::Key_F11);
            EXPECT_EQ(f.tipoLancamento(), 5);
            digitarESair(f.EdtCdDestinatario, QStringLiteral("3"));
            f.CbxVendedor->setCurrentIndex(f.CbxVendedor->findText(QStringLiteral("JOAO VENDEDOR | 4")));
            teclaEm(&f, Qt::Key_F2);
            if (f.isVisible()) {
                ADD_FAILURE() << "o formulário do destinatário não fechou";
                teclaEm(&f, Qt::Key_F4);
            }
        });
        focar(tela->EdtCodigo);
        teclaEm(tela.get(), Qt::Key_F5);
        ASSERT_TRUE(formulario.rodou());
        ASSERT_TRUE(tela->dest) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        roteiro.roteiro().mostradas.clear();
        tela->chkIssRetido->setChecked(true);
        ASSERT_TRUE(tela->CkbDuplicata->isChecked());
        for (QLineEdit* retencao : {tela->EdtAliqIR, tela->edtAliqCSLL, tela->edtAliqINSS})
            retencao->setText(QStringLiteral("0"));
        for (const Linha& l : caso.linhas)
            linha(QString::fromLatin1(l.codigo), QStringLiteral("1"), QString::fromLatin1(l.preco));
        ASSERT_TRUE(tela->totaisNF);
        const Currency novo = *Currency::deTexto(QString::fromLatin1(caso.novo));
        QString aPagar, bruto, notaMenosIss, notaEIss, devido, mostrado;
        auto obs = Vigia::quandoAbrir<TFrmObs>([&](TFrmObs& f) { teclaEm(&f, Qt::Key_F2); });
        auto pagamento = Vigia::quandoAbrir<TfrmPagamento>([&](TfrmPagamento& p) {
            aPagar = p.lblTotal->text();
            auto dialogo = Vigia::quandoAbrir<TfrmDescontoEmValor>([&](TfrmDescontoEmValor& d) {
                bruto = d.edtValorBruto->text();
                digitar(d.edtValorLiquido, QString::fromLatin1(caso.novo));
                teclaEm(&d, Qt::Key_F2);
                if (d.isVisible()) {
                    ADD_FAILURE() << "o novo total não foi aceito";
                    d.reject();
                }
            });
            ativar(&p);
            QTest::keyClick(&p, Qt::Key_F3, Qt::ControlModifier);
            QApplication::processEvents();
            EXPECT_TRUE(dialogo.rodou()) << "o diálogo do novo total não abriu";
            mostrado = p.lblTotal->text();
            if (pagamentoComposto) devido = pagamentoComposto->valorDevido().formatar(2);
            notaMenosIss = (tela->totaisNF->_vTotalNF - tela->totaisNF->_vIssqnServicos).formatar(2);
            notaEIss = tela->totaisNF->_vTotalNF.formatar(2) + QStringLiteral(" - ") +
                       tela->totaisNF->_vIssqnServicos.formatar(2);
            // Paid and stored: the next case starts on a fresh tab.
            pagarEmDinheiro(p, QString::fromLatin1(caso.novo));
            confirmarPagamento(p);
            if (p.isVisible()) {
                ADD_FAILURE() << "o pagamento não fechou";
                p.btnCancelar->click();
            }
        });
        f2NFe();
        ASSERT_TRUE(obs.rodou());
        ASSERT_TRUE(pagamento.rodou());
        EXPECT_EQ(aPagar, QString::fromLatin1(caso.aPagar));
        EXPECT_EQ(bruto, QString::fromLatin1(caso.aPagar));
        EXPECT_EQ(mostrado, novo.formatar(2));
        EXPECT_EQ(devido, novo.formatar(2));
        // The note less its ISS as the repriced lines carry it.
        EXPECT_EQ(notaMenosIss, novo.formatar(2)) << notaEIss.toStdString();
        EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
        roteiro.roteiro().mostradas.clear();
        ASSERT_EQ(itens(), 0) << "a venda não foi gravada";
    }
}

INSTANCIAR_EM_CADA_BANCO(DadosNFeTela);

}  // namespace

// Lines of four-place prices and three-place quantities (cheese by the kilo,
// ties at the line's cents: 1,235 x 2,4995 is 3,0868825, 0,333 x 1,0015 is
// 0,3334995, 1,005 x 3,3335 is 3,3501675; the note 6,77): Ctrl+F3 makes the
// note the amount typed with its tie (6,705 is 6,71), and the stored launch
// and its stored lines come to that amount.
TEST_P(DadosNFeTela, CtrlF3EmLinhasDeQuatroCasasAteAGravacao) {
    permitir({QStringLiteral("613"), QStringLiteral("615")});
    tela->vCasasPreco = 4;
    tela->vCasasQtd = 3;
    linha(QStringLiteral("13"), QStringLiteral("1,235"), QStringLiteral("2,4995"));
    linha(QStringLiteral("13"), QStringLiteral("0,333"), QStringLiteral("1,0015"));
    linha(QStringLiteral("13"), QStringLiteral("1,005"), QStringLiteral("3,3335"));
    ASSERT_EQ(itens(), 3);
    EXPECT_EQ(tela->EdtTotal->text(), QStringLiteral("6,77"));

    auto dialogo = Vigia::quandoAbrir<TFormDescontoNF>([&](TFormDescontoNF& f) {
        digitar(f.edtValorLiquido, QStringLiteral("6,705"));
        teclaEm(&f, Qt::Key_F2);
    });
    focar(tela->EdtCodigo);
    QTest::keyClick(tela->EdtCodigo, Qt::Key_F3, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_TRUE(dialogo.rodou());
    ASSERT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(tela->EdtTotal->text(), QStringLiteral("6,71"));
    EXPECT_EQ(tela->totaisNF->_vTotalNF.formatar(2), QStringLiteral("6,71"));
    gravarEConferir(QStringLiteral("6,71"));
}

} // namespace arquivo_DadosNFeTelaTest
