// The restore of a note into the real sale screen: temp_NF.txt into the NF-e
// tab and the distribution XML of an NF-e (NF-e tab, recipient form first) or
// of an NFC-e (sale tab), with their refusals and failures.

#include <gtest/gtest.h>

#include "fiscal/XmlDistribuicao.h"
#include "platform/ui/CampoData.h"
#include "tests/fixtures/TextoNasFalhas.h"
#include "platform/text/Windows1252.h"
#include "sale/items/ConsultaProduto.h"
#include "fiscal/item/ContextoItem.h"
#include "sale/nfe/FrmDestinatario.h"
#include "sale/dialogs/FrmSelecionarLote.h"
#include "sale/screen/RestauracaoNota.h"
#include "sale/screen/TelasOutrasOpcoes.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"
#include "tests/sale/NotaXmlDeTeste.h"
#include "platform/db/Query.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_RestauracaoNotaTelaTest {

namespace {

// Shown once for each product code that is not registered. The tests count it in textos() instead
// of comparing the whole list, since a successful restore shows other messages as well.
const QString NAO_ENCONTRADO = QStringLiteral("Produto não encontrado!");
// The general refusal, with no reason given. It is expected where the file is not a distribution
// XML, is cut short or lacks its emission date; problems the reader can name have their own text.
const QString ERRO_XML = QStringLiteral(
    "Ocorreu um erro ao importar o XML. Verifique se este XML é de uma NF-e ou NFC-e, pois só é possível recuperar "
    "estes tipos.");
// Both ways of restoring, temp_NF.txt and the XML, must refuse a sale in progress with this same
// text.
const QString EM_ANDAMENTO = QStringLiteral("Finalize ou cancele a venda em andamento antes de restaurar uma nota.");

// What the recipient form held when it showed.
struct FormularioVisto {
    // Proof that the form opened at all. The -1 of the index fields is not enough, because -1 is
    // also a real answer: a combo with nothing selected, as presenca is for indPres 9.
    bool mostrado = false;
    int tipo = -1;
    int natureza = -1;
    int presenca = -1;
    int frete = -1;
    QString codigo;
    // The text of the freight value, such as "15,50"; frete, without the underscore, is the index
    // of the freight choice.
    QString frete_;
    QString transportadora;
    QDate lancamento, saida;
    // The first three start as true and are expected to be false after a restore, so a form that
    // was never recorded cannot satisfy those checks by accident.
    bool codigoHabilitado = true, sairHabilitado = true, tipoHabilitado = true, referenciaHabilitada = false;
};

// Runs each restore against a real sale screen held by c, with a plain widget standing for the
// menu and a function standing for the file dialog. A restore that succeeds hides the menu; one
// that is refused leaves it visible, and the tests use that as a sign of the outcome.
class RestauracaoNota : public TesteEmModulo {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be tested here before anything else is built.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        // The screen works in the temporary folder, the same one gravarTempNF writes to, so
        // temp_NF.txt is looked for there.
        c = std::make_unique<CenarioTela>(pasta.path());
        // The shop of the test notes (their issuer, NotaXmlDeTeste::cnpjEmitente).
        t().CNPJ_Emitente = QStringLiteral("12345678000195");
        // The menu has to be really shown: a widget that was never shown reports itself as not
        // visible, and the checks that the restore hid it would pass for nothing.
        menu = std::make_unique<QWidget>();
        menu->show();
        // Replaces the file dialog for the XML route. It counts how often a file was asked for and
        // answers with arquivoEscolhido. The function holds this fixture's address, so TearDown
        // has to take it away.
        definirEscolhaArquivoXml([this](QWidget*) {
            ++escolhas;
            return arquivoEscolhido;
        });
    }

    // Undoes SetUp from the outside in: the file choice that points at this fixture, the menu, the
    // recipient form, the screen, and last the base, whose module the screen was using.
    void TearDown() override {
        definirEscolhaArquivoXml({});
        menu.reset();
        liberarFrmDestinatario();
        c.reset();
        TesteEmModulo::TearDown();
    }

    // Looks the screen up on each call. A reference kept from before c is rebuilt, as the refusal
    // test does for each case, would point at a destroyed screen.
    TPrincipal& t() { return *c->tela; }

    // Writes the bytes as they come, so the caller chooses the encoding: text with accents has to
    // go through toWindows1252 first, while plain ASCII can be passed directly. Opening for
    // writing truncates what an earlier case left, and the file is closed before the restore reads
    // it.
    void gravarTempNF(const QByteArray& conteudo) {
        QFile f(pasta.filePath(QStringLiteral("temp_NF.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    // Uses one fixed name, so each call overwrites the previous XML and a path kept from an
    // earlier call now leads to the new content. The check is an EXPECT because a fatal ASSERT
    // cannot be used in a function that returns a value.
    QString gravarXml(const QByteArray& conteudo) {
        const QString caminho = pasta.filePath(QStringLiteral("nota.xml"));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }

    // Watches the recipient form: records it and closes it as F2 would.
    [[nodiscard]] Vigia verFormulario(FormularioVisto& visto) {
        // The callback fills visto by reference, so visto must outlive the returned Vigia. Callers
        // declare visto outside and keep the Vigia in an inner block around the restore. Dropping
        // the result would destroy the watch before the form opens, hence the nodiscard.
        return Vigia::quandoAbrir<TFrmDestinatario>([&visto](TFrmDestinatario& f) {
            visto.mostrado = true;
            visto.tipo = f.indiceTipo();
            visto.natureza = f.CbxNatureza->currentIndex();
            visto.presenca = f.cbxIndPresenca->currentIndex();
            visto.frete = f.indiceFrete();
            visto.frete_ = f.EdtVlFrete->text();
            visto.codigo = f.EdtCdDestinatario->text();
            visto.transportadora = f.CbxTransp->currentText();
            visto.lancamento = f.DtLancto->date();
            visto.saida = f.DtSaida->date();
            visto.codigoHabilitado = f.EdtCdDestinatario->isEnabled();
            visto.sairHabilitado = f.btnSairC->isEnabled();
            visto.tipoHabilitado = f.RgTipo->isEnabled();
            visto.referenciaHabilitada = f.BtnReferenciamento->isEnabled();
            // Accepted is the answer after which the tests expect the restore to finish and return
            // true. The call goes through the QDialog base, but done is virtual, so an override in
            // the form would still run.
            static_cast<QDialog&>(f).done(QDialog::Accepted);
        });
    }

    // The messages shown since the record was last cleared. Tests that compare the whole list
    // clear c->roteiro.roteiro().mostradas just before the call they measure.
    QStringList textos() const { return c->textosMostrados(); }
    // An NFC-e number 57 without "dest": water, an unknown product, sugar.
    static NotaXmlDeTeste nfceSemDestinatario() {
        NotaXmlDeTeste x;
        // Model 65 is the NFC-e, which the import sends to the sale tab; a note left with the
        // builder's own model is treated as an NF-e and goes through the recipient form.
        x.mod = QStringLiteral("65");
        x.nNF = QStringLiteral("57");
        x.dest.clear();
        // Only products 2 and 5 are registered, so the restored sale is worth 2 x 2,50 + 1 x 4,99
        // = 9,99. The unknown one sits in the middle to show that skipping it does not stop the
        // items after it.
        x.itens = {{QStringLiteral("2"), QStringLiteral("AGUA"), QStringLiteral("2.0000"), QStringLiteral("2.50")},
                   {QStringLiteral("999999"), QStringLiteral("SUMIU")},
                   {QStringLiteral("5"), QStringLiteral("ACUCAR"), QStringLiteral("1.0000"), QStringLiteral("4.99")}};
        return x;
    }
    // An item on the sale tab without a recipient (no identification asked).
    void itemNaVenda() {
        t().isNFC = true;
        // The selection must succeed before the next lines run: it fills ADOSPQryProduto, and the
        // product read from there is dereferenced without another check.
        ASSERT_FALSE(t().selecionarProduto(QStringLiteral("2"), QStringLiteral("00,01,02,03,04,05,06,07,08,09,10,99"),
                                           3, QStringLiteral("S"))
                         .isEmpty());
        const TLinhaProduto produto = *t().ADOSPQryProduto().produto();
        t().contextoItem().produto = &produto;
        ASSERT_TRUE(t().setDadosItem(QStringLiteral("2"), QStringLiteral("AGUA"), QStringLiteral("UN"),
                                     QStringLiteral("1"), QStringLiteral("2,50"), QStringLiteral("000"),
                                     QStringLiteral("22011000"), QStringLiteral("5102"), QString(),
                                     QStringLiteral("0,00"), false, QString(), true, Currency(), QString()))
            << textos().join(QStringLiteral(" / ")).toStdString();
        // The product is a local copy on this function's stack, so the context must not keep its
        // address after the return.
        t().contextoItem().produto = nullptr;
    }
    // A screen without a list yet counts as having no items, so this can be called at any moment,
    // also right after a refusal.
    int itens() { return t().listaDeItensNF ? t().listaDeItensNF->Count() : 0; }
    // The index is not checked here or in codigo; a test asserts itens() first, so that a missing
    // item fails the test instead of reading past the list.
    QString descricao(int i) { return (*t().listaDeItensNF)[i]->_descricao; }
    QString codigo(int i) { return (*t().listaDeItensNF)[i]->_codigo; }

    // Declared before c, so it is destroyed after it: the folder outlives the screen that works in
    // it.
    QTemporaryDir pasta;
    std::unique_ptr<CenarioTela> c;
    std::unique_ptr<QWidget> menu;
    // Left empty, it stands for a file dialog the operator cancelled.
    QString arquivoEscolhido;
    // How many times the file dialog would have opened; it tells the XML route from the
    // temp_NF.txt route, which never asks for a file.
    int escolhas = 0;
};

// --- temp_NF.txt ---------------------------------------------------------------------

TEST_P(RestauracaoNota, NotaSalvaComVendedorVazioProdutoDesconhecidoETracoNaDescricao) {
    // REG0 carries type, nature, presence, freight choice and freight value, in that order; REG1
    // starts with the recipient's code and here has a blank seller. A REG2 row joins code and
    // description with a hyphen, and only the first hyphen separates them. The unknown row type
    // and the empty line must be passed over without ending the reading.
    gravarTempNF(toWindows1252(QStringLiteral("REG0|2|1|1|0|15,50|\r\n"
                                              "REG1|2| ||||\r\n"
                                              "REG2|3-ARROZ - TIPO 1|5102|000|7|0|| |2|24,9||UN|10063021|\r\n"
                                              "REG2|999999-PRODUTO QUE NAO EXISTE|5102|000|18|0|| |1|5||UN|10063021|\r\n"
                                              "LIXO|qualquer coisa\r\n"
                                              "\r\n"
                                              "REG2|5-ACUCAR|5102|000|18|0|| |1,5|4,99||UN|17019900|\r\n")));
    FormularioVisto visto;
    bool restaurado = false;
    {
        // The watch lives only for this block, so it is gone before the checks below and cannot
        // catch a form opened later.
        Vigia v = verFormulario(visto);
        restaurado = restaurarNotaSalva(t(), menu.get());
    }
    EXPECT_TRUE(restaurado) << textos().join(QStringLiteral(" / ")).toStdString();
    // The menu that asked for the restore gets out of the way only because the restore succeeded.
    EXPECT_FALSE(menu->isVisible());
    ASSERT_TRUE(visto.mostrado);
    EXPECT_EQ(visto.tipo, 2);
    EXPECT_EQ(visto.natureza, 1);
    EXPECT_EQ(visto.presenca, 1);
    EXPECT_EQ(visto.frete, 0);
    EXPECT_EQ(visto.frete_, QStringLiteral("15,50"));
    EXPECT_EQ(visto.codigo, QStringLiteral("2"));
    // The form opens with the recipient, its exit button and the type locked, so what came from
    // the file cannot be changed or abandoned halfway there.
    EXPECT_FALSE(visto.codigoHabilitado);
    EXPECT_FALSE(visto.sairHabilitado);
    EXPECT_FALSE(visto.tipoHabilitado);
    EXPECT_TRUE(visto.referenciaHabilitada);   // a customer return

    // The tab and isNFC have to change together, or the screen would show one kind of note while
    // treating the sale as the other.
    EXPECT_EQ(t().pgcNFC->currentWidget(), t().tsNFE);
    EXPECT_FALSE(t().isNFC);
    ASSERT_TRUE(t().dest);
    EXPECT_EQ(t().dest->_CODIGO, QStringLiteral("2"));
    // The unknown product was told and skipped: nothing of the previous row.
    EXPECT_EQ(textos().count(NAO_ENCONTRADO), 1) << textos().join(QStringLiteral(" / ")).toStdString();
    // Fatal, because the lines below index the list. Three REG2 rows were written and the one with
    // code 999999 adds nothing.
    ASSERT_EQ(itens(), 2) << textos().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(codigo(0), QStringLiteral("3"));
    // "3-ARROZ - TIPO 1" gives code 3 and keeps the second hyphen as part of the description.
    EXPECT_EQ(descricao(0), QStringLiteral("ARROZ - TIPO 1"));
    EXPECT_EQ(codigo(1), QStringLiteral("5"));
    // The file writes the quantity with a decimal comma, "1,5"; losing the part after it would
    // give 1.
    EXPECT_DOUBLE_EQ((*t().listaDeItensNF)[1]->_quantidade, 1.5);
}

// A file with no REG2 rows is still a valid saved note: the form opens, the recipient is set, the
// NF-e tab is shown and the result is true, with no items.
TEST_P(RestauracaoNota, NotaSalvaSoComOperacaoEDestinatario) {
    gravarTempNF("REG0|2|0|1|3|0,00|\r\nREG1|3| |1||\r\n");
    FormularioVisto visto;
    {
        Vigia v = verFormulario(visto);
        EXPECT_TRUE(restaurarNotaSalva(t(), menu.get()));
    }
    ASSERT_TRUE(visto.mostrado);
    EXPECT_EQ(visto.natureza, 0);
    EXPECT_EQ(visto.frete, 3);
    // Nature 0 from the file leaves the reference button off, while nature 1 in the test above
    // turns it on.
    EXPECT_FALSE(visto.referenciaHabilitada);
    EXPECT_EQ(visto.codigo, QStringLiteral("3"));
    ASSERT_TRUE(t().dest);
    EXPECT_EQ(t().dest->_CODIGO, QStringLiteral("3"));
    EXPECT_EQ(itens(), 0);
    EXPECT_EQ(t().pgcNFC->currentWidget(), t().tsNFE);
}

// Each way temp_NF.txt can be refused, checked against the state the screen had just before. A
// refusal shows one message and changes nothing: not the tab, the items, the recipient or the
// menu.
TEST_P(RestauracaoNota, NotaSalvaRecusadaSemMudarATela) {
    struct Caso {
        const char* nome;
        // Builds the situation on the screen that is current when it runs. It reaches the screen
        // through this, so it works after c has been rebuilt for the case.
        std::function<void()> preparar;
        QString mensagem;
    };
    const QList<Caso> casos{
        {"sem arquivo", [] {}, QStringLiteral("Arquivo temp_NF.txt, não foi encontrado!")},
        {"destinatário escolhido",
         [this] {
             // The file is valid here and in the next case, so the recipient already on the screen
             // is the only possible cause of the refusal.
             gravarTempNF("REG0|2|0|1|3|0,00|\r\nREG1|2| |1||\r\n");
             c->consumidorFinal();
         },
         QStringLiteral("Existe um destinatário selecionado!")},
        {"venda em andamento",
         [this] {
             gravarTempNF("REG0|2|0|1|3|0,00|\r\nREG1|2| |1||\r\n");
             // itemNaVenda adds an item without choosing a recipient; with one, the message about
             // the recipient would be expected instead of this one.
             itemNaVenda();
         },
         EM_ANDAMENTO},
        {"código do destinatário inválido",
         [this] { gravarTempNF("REG0|2|0|1|3|0,00|\r\nREG1|ABC| |1||\r\n"); },
         QStringLiteral("Não foi possível restaurar a NF-e salva. Motivo: 'ABC' não é um número inteiro válido "
                        "(destinatário).")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The old screen is destroyed before the new one is built, so two never exist at once, and
        // the file is removed so that "sem arquivo" really has none and no case reads the text of
        // another.
        c.reset();
        QFile::remove(pasta.filePath(QStringLiteral("temp_NF.txt")));
        c = std::make_unique<CenarioTela>(pasta.path());
        // The first item of the sale tab asks for the consumer: answered.
        c->roteiro.roteiro().mostradas.clear();
        caso.preparar();
        // Taken after preparar, because the refusal must keep what was there, which is not always
        // an empty screen.
        const int antes = itens();
        const bool tinhaDestinatario = t().dest != nullptr;
        // Drops whatever preparar caused to be shown, so the exact comparison below sees the
        // refusal alone.
        c->roteiro.roteiro().mostradas.clear();
        EXPECT_FALSE(restaurarNotaSalva(t(), menu.get()));
        EXPECT_EQ(textos(), QStringList{caso.mensagem});
        // This matters most for the recipient "ABC": its REG0 line is good and the fault is only
        // found in REG1, yet the screen must still be on the sale tab.
        EXPECT_EQ(t().pgcNFC->currentWidget(), t().tsNFC);
        EXPECT_EQ(itens(), antes);
        EXPECT_EQ(t().dest != nullptr, tinhaDestinatario);
        EXPECT_TRUE(menu->isVisible());
    }
}

// --- the choice --------------------------------------------------------------------------

TEST_P(RestauracaoNota, EscolhaDoMetodo) {
    gravarTempNF("REG0|2|0|1|3|0,00|\r\nREG1|2| |1||\r\n");
    // "XML" and the dialog cancelled: nothing happens.
    c->responder = [](const ui::Mensagem& m) { return m.titulo == QStringLiteral("Recuperação de Nota") ? ui::Resposta::Nao : m.padrao; };
    // Answering Nao picks the XML route and Sim the saved file. arquivoEscolhido is still empty,
    // so the dialog counts as cancelled: one file was asked for, and the question is the only
    // message shown.
    EXPECT_FALSE(restaurarNotaNaTela(t(), menu.get()));
    ASSERT_EQ(c->roteiro.mostradas().size(), 1u);
    const ui::Mensagem& pergunta = c->roteiro.mostradas()[0];
    EXPECT_EQ(pergunta.texto, QStringLiteral("Qual o método de recuperação deseja utilizar?"));
    EXPECT_EQ(pergunta.padrao, ui::Resposta::Sim);
    EXPECT_EQ(escolhas, 1);
    EXPECT_EQ(t().pgcNFC->currentWidget(), t().tsNFC);

    // "NF-e salva": the file.
    c->responder = {};
    FormularioVisto visto;
    {
        Vigia v = verFormulario(visto);
        // Without a responder the question gets its default answer, Sim, so this call reads
        // temp_NF.txt.
        EXPECT_TRUE(restaurarNotaNaTela(t(), menu.get()));
    }
    EXPECT_TRUE(visto.mostrado);
    // Still 1 from the cancelled attempt above: the saved file route does not ask for a file.
    EXPECT_EQ(escolhas, 1);

    // With a recipient selected: the warning before any question.
    c->roteiro.roteiro().mostradas.clear();
    // The recipient comes from the restore just done. The list holds the warning alone, which
    // shows that the question about the method was not asked.
    EXPECT_FALSE(restaurarNotaNaTela(t(), menu.get()));
    EXPECT_EQ(textos(), QStringList{QStringLiteral(
                            "Não será possivel restaurar o XML pelo fato de um destinatário está selecionado. Clique no "
                            "botão [F4] Cancelar da tela de emissão de nota.")});
}

// --- the distribution XML ----------------------------------------------------------------

TEST_P(RestauracaoNota, NfceSemDestinatarioVaiParaAAbaDeVendaComOConsumidor) {
    // Follows an NFC-e through the whole import: tab, number, date, default recipient, items,
    // subtotal, access key and protocol, and the stored XML text.
    const NotaXmlDeTeste x = nfceSemDestinatario();
    EXPECT_TRUE(importarXmlDistribuicao(t(), gravarXml(x.xml()), menu.get()))
        << textos().join(QStringLiteral(" / ")).toStdString();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(t().isNFC);
    EXPECT_EQ(t().pgcNFC->currentWidget(), t().tsNFC);
    // Number 57 is expected as "057" on this tab, while the NF-e test expects 1234 as "0001234";
    // the two tabs do not share one format.
    EXPECT_EQ(t().numeroDaNota, QStringLiteral("057"));
    EXPECT_EQ(t().dataXmlRestaruado, QStringLiteral("09/03/2026"));
    ASSERT_TRUE(t().dest);
    // A note without a recipient is given to person 1, the final consumer, and no form is opened
    // to ask for one.
    EXPECT_EQ(t().dest->_CODIGO, QStringLiteral("1"));
    EXPECT_EQ(t().dest->_xNome, QStringLiteral("1-VENDA A CONSUMIDOR FINAL"));
    ASSERT_EQ(itens(), 2);
    EXPECT_EQ(codigo(0), QStringLiteral("2"));
    EXPECT_EQ(codigo(1), QStringLiteral("5"));
    EXPECT_EQ(textos().count(NAO_ENCONTRADO), 1);
    // 2 x 2,50 + 1 x 4,99; the unknown product must add nothing to the total.
    EXPECT_EQ(t().edtSubTotalC->text(), QStringLiteral("R$ 9,99"));
    EXPECT_TRUE(t().notaRestaurada);
    // The key contains the issuer's CNPJ, the model 65 and the number 000000057, so changing any
    // of these in the test note changes the expected text here too.
    EXPECT_EQ(t().chaveAcessoNota, QStringLiteral("35260312345678000195650010000000571000012342"));
    EXPECT_EQ(t().protocoloNota, QStringLiteral("135260000123456"));
    // xmlNota is not a member of the screen. Tests of refused files check that it is empty, so a
    // restore is what fills it.
    EXPECT_TRUE(xmlNota.contains(QStringLiteral("<nNF>57</nNF>")));
    EXPECT_EQ(textos().last(), QStringLiteral("Sucesso na importação do XML."));
}

// A weighed line on a tie of the half cent (0,397 kg at 6,99 is 2,7750,
// whose double lies below the half): the restored sale's subtotal is the
// line's text, 2,78, never 2,77.
TEST_P(RestauracaoNota, NfceComEmpateNoCentavoMostraOSubtotalDaLinha) {
    // Starts from the usual NFC-e and keeps only the weighed line, so the subtotal can come from
    // nothing else.
    NotaXmlDeTeste x = nfceSemDestinatario();
    x.itens = {{QStringLiteral("14"), QStringLiteral("BANANA PRATA KG"), QStringLiteral("0.3970"),
                QStringLiteral("6.99")}};
    EXPECT_TRUE(importarXmlDistribuicao(t(), gravarXml(x.xml()), menu.get()))
        << textos().join(QStringLiteral(" / ")).toStdString();
    ASSERT_EQ(itens(), 1) << textos().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(c->celula(1, 6), QStringLiteral("2,78"));
    EXPECT_EQ(t().edtSubTotalC->text(), QStringLiteral("R$ 2,78"));
}

// Every accepted item whose product has lots is offered the lot form, not
// only the last one; the unknown product between them is skipped.
TEST_P(RestauracaoNota, NfceOfereceOLoteACadaItemComLotes) {
    // These are the two registered products of nfceSemDestinatario; with a lot for each, the form
    // is expected twice.
    for (int produto : {2, 5})
        executar(QStringLiteral("insert into IteLote (cdProduto, nrLote, dtFabricacao, validade, nrQtd) "
                                "values (:c, 'L-1', :f, :v, 10)"),
                 {{"c", produto},
                  {"f", QDateTime(QDate(2026, 1, 1), QTime())},
                  {"v", QDateTime(QDate(2030, 1, 1), QTime())}});
    t().chkLoteValidade->setChecked(true);
    QStringList oferecidos;   // the item number the form showed
    QTimer vigia;
    // The import does not return while a lot form is open, but timers still fire inside the form's
    // own event loop. The timer repeats, so it can close the second form as well as the first.
    vigia.setInterval(10);
    QObject::connect(&vigia, &QTimer::timeout, [&oferecidos] {
        auto* f = qobject_cast<TFrmSelecionarLote*>(QApplication::activeModalWidget());
        // Another modal window, or none, may be active when the timer fires; only a lot form that
        // is already visible is recorded and closed.
        if (!f || !f->isVisible()) return;
        oferecidos << f->edtNumeroItem->text();
        // Closing without choosing a lot does not drop the item: both are still expected in the
        // list afterwards.
        f->done(QDialog::Rejected);
    });
    vigia.start();
    const NotaXmlDeTeste x = nfceSemDestinatario();
    EXPECT_TRUE(importarXmlDistribuicao(t(), gravarXml(x.xml()), menu.get()))
        << textos().join(QStringLiteral(" / ")).toStdString();
    // Stopped before the checks so that it no longer watches for forms; it also writes to
    // oferecidos, a local of this test.
    vigia.stop();
    ASSERT_EQ(itens(), 2);
    EXPECT_EQ(oferecidos.size(), 2) << oferecidos.join(QLatin1Char(',')).toStdString();
}

// An NF-e takes the longer path: the recipient form opens filled from the XML, and after it is
// accepted the screen ends on the NF-e tab with the items, number and discount of the note.
TEST_P(RestauracaoNota, NfeComTresItensPeloFormularioDoDestinatario) {
    NotaXmlDeTeste x;
    x.itens = {{QStringLiteral("2"), QStringLiteral("AGUA")},
               {QStringLiteral("3"), QStringLiteral("ARROZ")},
               {QStringLiteral("5"), QStringLiteral("ACUCAR")}};
    // In the XML this is the freight code of the note, not a position in the form's list: code 9
    // is expected as index 3. temp_NF.txt differs, since it stores the index itself.
    x.modFrete = QStringLiteral("9");
    x.indPres = QStringLiteral("9");
    FormularioVisto visto;
    bool ok = false;
    {
        Vigia v = verFormulario(visto);
        ok = importarXmlDistribuicao(t(), gravarXml(x.xml()), menu.get());
    }
    EXPECT_TRUE(ok) << textos().join(QStringLiteral(" / ")).toStdString();
    ASSERT_TRUE(visto.mostrado);
    EXPECT_EQ(visto.tipo, 2);
    EXPECT_EQ(visto.natureza, 0);
    // Presence 9 has no entry in the form's list, so nothing is selected there; the value itself
    // is kept in the screen's indPres, checked on the next line.
    EXPECT_EQ(visto.presenca, -1);
    EXPECT_EQ(t().indPres, 9);
    EXPECT_EQ(visto.frete, 3);
    // The XML writes amounts with a decimal point and the form shows them with a comma.
    EXPECT_EQ(visto.frete_, QStringLiteral("5,50"));
    EXPECT_EQ(visto.codigo, QStringLiteral("2"));   // by the CPF
    EXPECT_EQ(visto.lancamento, QDate(2026, 3, 9));
    EXPECT_EQ(visto.saida, QDate(2026, 3, 10));
    EXPECT_FALSE(visto.codigoHabilitado);
    EXPECT_FALSE(visto.tipoHabilitado);
    EXPECT_TRUE(visto.referenciaHabilitada);
    EXPECT_EQ(t().pgcNFC->currentWidget(), t().tsNFE);
    EXPECT_FALSE(t().isNFC);
    EXPECT_EQ(t().numeroDaNota, QStringLiteral("0001234"));
    EXPECT_EQ(t().EdtDesconto->text(), QStringLiteral("10,00"));
    // The totals follow the items added (the screen recomputes them).
    EXPECT_EQ(itens(), 3);
    EXPECT_TRUE(t().notaRestaurada);
}

// Variations of one valid NF-e, each changing a few fields and checking only what they affect. All
// of them must be accepted, so a denied note or an unknown recipient is not an error of the
// import.
TEST_P(RestauracaoNota, NfeCasosDoXml) {
    struct Caso {
        const char* nome;
        // Changes a new note with one item; it is called before the XML is written, and nothing
        // passes from one case to the next.
        std::function<void(NotaXmlDeTeste&)> ajustar;
        // Receives the screen as the import left it and the form as it looked on opening, since
        // some effects can be seen only in one of them.
        std::function<void(TPrincipal&, const FormularioVisto&)> conferir;
    };
    // Every status of a denied use (the issuer's, the recipient's, the
    // older general one) leaves no invoice nor instalments.
    const auto denegada = [](TPrincipal& t, const FormularioVisto&) {
        // Unchecked is not enough: the boxes must be disabled too, so that the operator cannot
        // turn them back on for a denied note.
        EXPECT_FALSE(t.CkbDuplicata->isChecked());
        EXPECT_FALSE(t.CkbDuplicata->isEnabled());
        EXPECT_FALSE(t.CkbFatura->isChecked());
        EXPECT_FALSE(t.CkbFatura->isEnabled());
        EXPECT_TRUE(t.notaDenegada);
    };
    const QList<Caso> casos{
        {"uso denegado pelo emitente", [](NotaXmlDeTeste& x) { x.cStat = QStringLiteral("301"); }, denegada},
        {"uso denegado (110)", [](NotaXmlDeTeste& x) { x.cStat = QStringLiteral("110"); }, denegada},
        {"uso denegado", [](NotaXmlDeTeste& x) { x.cStat = QStringLiteral("302"); }, denegada},
        {"autorizada",
         [](NotaXmlDeTeste& x) { x.cStat = QStringLiteral("100"); },
         [](TPrincipal& t, const FormularioVisto&) { EXPECT_FALSE(t.notaDenegada); }},
        {"complemento sem produtos",
         [](NotaXmlDeTeste& x) {
             // With a product total of zero there is nothing to take a discount from, so "0,00" is
             // expected, and the purpose 2, a complementary note, selects nature 8.
             x.vProd = QStringLiteral("0.00");
             x.finNFe = QStringLiteral("2");
         },
         [](TPrincipal& t, const FormularioVisto& v) {
             EXPECT_EQ(t.EdtDesconto->text(), QStringLiteral("0,00"));
             EXPECT_EQ(v.natureza, 8);
         }},
        {"destinatário sem CNPJ nem CPF",
         [](NotaXmlDeTeste& x) { x.dest = QStringLiteral("<dest><xNome>ESTRANGEIRO</xNome><idEstrangeiro>1</idEstrangeiro></dest>"); },
         [](TPrincipal& t, const FormularioVisto& v) {
             // A foreign recipient has neither of the two documents used for the search. The form
             // opens with an empty code, the screen ends without a recipient, and the import still
             // succeeds.
             EXPECT_TRUE(v.codigo.isEmpty());
             EXPECT_FALSE(t.dest);
         }},
        {"empresa pelo CNPJ",
         [](NotaXmlDeTeste& x) {
             // The company is found by its CNPJ as person 3. An incoming note (tpNF 0) whose
             // operation text speaks of a return is expected as nature 2.
             x.dest = QStringLiteral("<dest><CNPJ>98765432000198</CNPJ><xNome>MERCADINHO</xNome></dest>");
             x.tpNF = QStringLiteral("0");
             x.natOp = QStringLiteral("DEVOLUCAO DE MERCADORIA");
         },
         [](TPrincipal&, const FormularioVisto& v) {
             EXPECT_EQ(v.codigo, QStringLiteral("3"));
             EXPECT_EQ(v.natureza, 2);
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Clears the note restored by the previous case. A recipient or items left on the screen
        // would get in the way of the next restore.
        t().cancelarTela(2, false, false);
        c->roteiro.roteiro().mostradas.clear();
        NotaXmlDeTeste x;
        x.itens = {{QStringLiteral("2"), QStringLiteral("AGUA")}};
        caso.ajustar(x);
        FormularioVisto visto;
        bool ok = false;
        {
            Vigia v = verFormulario(visto);
            ok = importarXmlDistribuicao(t(), gravarXml(x.xml()), menu.get());
        }
        EXPECT_TRUE(ok) << textos().join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(visto.mostrado);
        EXPECT_EQ(textos().last(), QStringLiteral("Sucesso na importação do XML."));
        caso.conferir(t(), visto);
    }
}

// The recipient is found by the digits of the stored document, as the
// customer searches find it: a CPF or CNPJ kept with its dots, dash, slash
// or blanks is the same person as the XML's bare digits.
TEST_P(RestauracaoNota, NfeDestinatarioPeloDocumentoGravadoComPontuacao) {
    const struct {
        const char* nome;
        const char* sql;
        // The document as the database keeps it; the XML in dest has the bare digits.
        QString guardado;
        QString dest;
        // Empty when nobody should be found.
        QString codigo;
    } casos[] = {
        {"CPF com pontos e traço", "update P_Fisica set dsCPF = :d where cdPessoa = 2", QStringLiteral("529.982.247-25"),
         QStringLiteral("<dest><CPF>52998224725</CPF><xNome>MARIA</xNome></dest>"), QStringLiteral("2")},
        {"CPF com espaços", "update P_Fisica set dsCPF = :d where cdPessoa = 2", QStringLiteral("529 982 247 25"),
         QStringLiteral("<dest><CPF>52998224725</CPF><xNome>MARIA</xNome></dest>"), QStringLiteral("2")},
        {"CNPJ com pontos, barra e traço", "update P_Juridica set CGC = :d where cdPessoa = 3",
         QStringLiteral("98.765.432/0001-98"),
         QStringLiteral("<dest><CNPJ>98765432000198</CNPJ><xNome>MERCADINHO</xNome></dest>"), QStringLiteral("3")},
        // Another person's digits are not taken for this one.
        {"CPF de outra pessoa", "update P_Fisica set dsCPF = :d where cdPessoa = 2", QStringLiteral("529.982.247-26"),
         QStringLiteral("<dest><CPF>52998224725</CPF><xNome>MARIA</xNome></dest>"), QString()},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // These changes stay in the database for the following cases. The last case relies on
        // writing person 2 again: with digits ending in 26, nobody is left with the number the
        // note carries.
        executar(QString::fromUtf8(caso.sql), {{"d", caso.guardado}});
        t().cancelarTela(2, false, false);
        c->roteiro.roteiro().mostradas.clear();
        NotaXmlDeTeste x;
        x.itens = {{QStringLiteral("2"), QStringLiteral("AGUA")}};
        x.dest = caso.dest;
        FormularioVisto visto;
        bool ok = false;
        {
            Vigia v = verFormulario(visto);
            ok = importarXmlDistribuicao(t(), gravarXml(x.xml()), menu.get());
        }
        EXPECT_TRUE(ok) << textos().join(QStringLiteral(" / ")).toStdString();
        ASSERT_TRUE(visto.mostrado);
        EXPECT_EQ(visto.codigo, caso.codigo);
        // Finding nobody is not a failure: the import returns true and the form opened with the
        // code blank for the operator.
        if (caso.codigo.isEmpty()) {
            EXPECT_FALSE(t().dest);
        } else {
            ASSERT_TRUE(t().dest);
            EXPECT_EQ(t().dest->_CODIGO, caso.codigo);
        }
    }
}

// Two people kept with the same document digits (one with punctuation): the
// note goes to the one it names; with no way to tell them apart nobody is
// taken and the operator is told which codes share the document.
TEST_P(RestauracaoNota, NfeDestinatarioEntreDuasPessoasDoMesmoDocumento) {
    // Keeps a %1 for the name written in the note, filled in for each case. The codes are listed
    // in rising order, 2 before 8.
    const QString ambiguo = QStringLiteral(
        "Mais de uma pessoa no cadastro tem o documento 529.982.247-25 do destinatário da nota (códigos 2, 8) e "
        "não há uma só com o nome \"%1\". O destinatário não foi preenchido: corrija o cadastro e restaure a nota "
        "de novo.");
    const struct {
        const char* nome;
        QString nomeNaNota;
        // The name given to person 8 for this case, as UTF-8 so that it can have accents. Person 2
        // keeps hers, MARIA DA SILVA, which is why the last case has two people with the same
        // name.
        const char* nomeDeOito;
        QString codigo;
        QStringList mensagens;
    } casos[] = {
        {"a nota nomeia a primeira", QStringLiteral("MARIA DA SILVA"), "PAULA FIEL", QStringLiteral("2"), {}},
        {"a nota nomeia a segunda", QStringLiteral("PAULA FIEL"), "PAULA FIEL", QStringLiteral("8"), {}},
        // The note's name is written without accents and cut at 60.
        {"nome sem acentos na nota", QStringLiteral("JOSE  CONCEICAO"), "José Conceição", QStringLiteral("8"), {}},
        {"nenhuma com o nome da nota", QStringLiteral("OUTRA PESSOA"), "PAULA FIEL", QString(),
         {ambiguo.arg(QStringLiteral("OUTRA PESSOA"))}},
        {"as duas com o nome da nota", QStringLiteral("MARIA DA SILVA"), "MARIA DA SILVA", QString(),
         {ambiguo.arg(QStringLiteral("MARIA DA SILVA"))}},
    };
    // Person 8 now has the same digits as person 2. Done once before the loop, since only the name
    // changes between cases.
    executar(QStringLiteral("update P_Fisica set dsCPF = '529.982.247-25' where cdPessoa = 8"));
    executar(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, nrNumero, dsComplemento, dsBairro, "
                            "cdBairro, dsCidade, cdCidade, cdMunicipio, dsUF, dsCEP) values (8, 'RUA DOS IPES', '30', "
                            "'', 'CENTRO', 1, 'SAO PAULO', '3550308', '3550308', 'SP', '01010-000')"));
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(QStringLiteral("update Pessoa set nmPessoa = :n where cdPessoa = 8"),
                 {{"n", QString::fromUtf8(caso.nomeDeOito)}});
        t().cancelarTela(2, false, false);
        c->roteiro.roteiro().mostradas.clear();
        NotaXmlDeTeste x;
        x.itens = {{QStringLiteral("2"), QStringLiteral("AGUA")}};
        // Both people match the CPF, so only the name can decide. "JOSE  CONCEICAO" has to match
        // "José Conceição", which takes ignoring accents, letter case and the doubled blank.
        x.dest = QStringLiteral("<dest><CPF>52998224725</CPF><xNome>%1</xNome></dest>").arg(caso.nomeNaNota);
        FormularioVisto visto;
        bool ok = false;
        {
            Vigia v = verFormulario(visto);
            ok = importarXmlDistribuicao(t(), gravarXml(x.xml()), menu.get());
        }
        EXPECT_TRUE(ok);
        ASSERT_TRUE(visto.mostrado);
        EXPECT_EQ(visto.codigo, caso.codigo);
        if (caso.codigo.isEmpty()) {
            EXPECT_FALSE(t().dest);
        } else {
            ASSERT_TRUE(t().dest);
            EXPECT_EQ(t().dest->_CODIGO, caso.codigo);
        }
        // The whole list is compared, so a name that decides must bring no warning. When none
        // does, the warning comes first and the success message still follows, because the items
        // were restored.
        EXPECT_EQ(textos(), caso.mensagens + QStringList{QStringLiteral("Sucesso na importação do XML.")});
    }
}

// Files that must be refused at different moments of the import, some before the screen is touched
// and some after. All must end the same way: one message, no items, no recipient, the sale tab
// showing and the menu still visible.
TEST_P(RestauracaoNota, XmlRecusadoOuComFalhaNaoDeixaNadaNaTela) {
    NotaXmlDeTeste homologacao;
    homologacao.tpAmb = QStringLiteral("2");
    homologacao.dest = QStringLiteral("<dest><CNPJ>99999999000191</CNPJ><xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO</xNome></dest>");
    homologacao.itens = {{QStringLiteral("2"), QStringLiteral("AGUA")}};
    NotaXmlDeTeste soNFe;
    // Leaves out the outer element that joins the note to its protocol, so the file holds only the
    // note.
    soNFe.comInvolucro = false;
    soNFe.itens = {{QStringLiteral("2"), QStringLiteral("AGUA")}};
    NotaXmlDeTeste semData;   // fails after the NF-e tab was turned to
    semData.emissao.clear();
    semData.itens = {{QStringLiteral("2"), QStringLiteral("AGUA")}};
    NotaXmlDeTeste quantidadeNan;
    quantidadeNan.itens = {{QStringLiteral("2"), QStringLiteral("AGUA"), QStringLiteral("nan")}};
    NotaXmlDeTeste numeroNegativo;
    // A minus sign still makes a valid integer, so converting the text is not enough to refuse it.
    numeroNegativo.nNF = QStringLiteral("-1233");
    numeroNegativo.itens = {{QStringLiteral("2"), QStringLiteral("AGUA")}};
    const struct {
        const char* nome;
        QByteArray xml;
        QString mensagem;
    } casos[] = {
        {"homologação", homologacao.xml(), QStringLiteral("Não é possivel restaurar uma nota fiscal eimitida em homologação.")},
        {"não é XML", QByteArray("PK\x03\x04 zip"), ERRO_XML},
        {"só o NFe", soNFe.xml(), ERRO_XML},
        {"sem data de emissão", semData.xml(), ERRO_XML},
        {"quantidade nan", quantidadeNan.xml(), QStringLiteral("O campo qCom do XML da nota não tem um número válido: \"nan\".")},
        {"número negativo", numeroNegativo.xml(),
         QStringLiteral("O campo nNF do XML da nota não tem um número válido: \"-1233\".")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        c->roteiro.roteiro().mostradas.clear();
        // Set by hand to stand for a restore made earlier, so the check at the end of the loop can
        // see the import clear it.
        t().notaRestaurada = true;
        EXPECT_FALSE(importarXmlDistribuicao(t(), gravarXml(caso.xml), menu.get()));
        EXPECT_EQ(textos(), QStringList{caso.mensagem});
        EXPECT_EQ(itens(), 0);
        EXPECT_FALSE(t().dest);
        // In the case without an emission date the import had already turned to the NF-e tab, so
        // this passes only if the failure turned it back.
        EXPECT_EQ(t().pgcNFC->currentWidget(), t().tsNFC);
        EXPECT_TRUE(menu->isVisible());
        // Checked only for the general message; for the other refusals this test says nothing
        // about the flag.
        if (caso.mensagem == ERRO_XML) { EXPECT_FALSE(t().notaRestaurada); }
    }
}

// A distribution file refused for a reason the reader names (a key of
// another note, the protocol of another note or environment, a protocol that
// neither authorises nor denies) is told with that reason, through the
// menu's action with "XML" chosen; a parser's own text (English) stays
// behind the general message. Nothing of the file stays on screen.
TEST_P(RestauracaoNota, XmlRecusadoDizOMotivo) {
    // Nao to the question about the method chooses the XML, so each case goes through the same
    // path as the menu's action.
    c->responder = [](const ui::Mensagem& m) {
        return m.titulo == QStringLiteral("Recuperação de Nota") ? ui::Resposta::Nao : m.padrao;
    };
    const auto nota = [] {
        NotaXmlDeTeste x;
        x.itens = {{QStringLiteral("2"), QStringLiteral("AGUA")}};
        return x;
    };
    NotaXmlDeTeste outraNota = nota();
    // A note that differs from the usual one only by its number, 1235 instead of 1234. It is never
    // imported; it lends its key, well formed but of another note, to the cases below.
    outraNota.nNF = QStringLiteral("1235");
    NotaXmlDeTeste chaveDeOutra = nota();
    // Puts the other key in the note's identifier while its own number field stays 1234, which
    // gives the mismatch named in the message.
    chaveDeOutra.chaveDoId = outraNota.chave();
    NotaXmlDeTeste protocoloDeOutra = nota();
    // Taken as bytes, to find the key inside the protocol and replace it there alone, leaving the
    // one of the note as it was.
    const QByteArray chave = protocoloDeOutra.chave().toLatin1();
    NotaXmlDeTeste homologacao = nota();
    // Only the protocol moves to environment 2; the note stays in 1, so this is a mismatch and not
    // a plain homologation note.
    homologacao.tpAmbDoProtocolo = QStringLiteral("2");
    NotaXmlDeTeste rejeitada = nota();
    // The NF-e cases accept 100 as authorised and 110, 301 and 302 as denied; 539 is none of them,
    // so there is no note to restore.
    rejeitada.cStat = QStringLiteral("539");
    const QString motivo = QStringLiteral("Ocorreu um erro ao importar o XML. Motivo: ");
    // Some cases edit the generated bytes to get a file the builder does not produce. The one with
    // two protocols starts from the homologation file, so it has two faults, and the expected
    // message shows that the number of protocols is judged before their environment.
    const struct {
        const char* nome;
        QByteArray xml;
        QString mensagem;
    } casos[] = {
        {"chave de outra nota", chaveDeOutra.xml(),
         motivo + QStringLiteral("A chave de acesso do arquivo (%1) não é a desta nota: número 1235 na chave e 1234 na "
                                 "nota.")
                      .arg(outraNota.chave())},
        {"protocolo de outra nota",
         protocoloDeOutra.xml().replace(QByteArray("<chNFe>").append(chave),
                                         QByteArray("<chNFe>").append(outraNota.chave().toLatin1())),
         motivo + QStringLiteral("O protocolo de autorização do arquivo (chave %1) não é o da nota (%2).")
                      .arg(outraNota.chave(), QString::fromLatin1(chave))},
        {"protocolo de homologação", homologacao.xml(),
         motivo + QStringLiteral("O protocolo do arquivo é do ambiente de homologação (2) e a nota, do ambiente de "
                                 "produção (1).")},
        {"protocolo de rejeição", rejeitada.xml(),
         motivo + QStringLiteral("O protocolo do arquivo (status 539, número 135260000123456) não é o de uma nota "
                                 "autorizada nem denegada.")},
        {"chave que não é chave", QByteArray(chaveDeOutra.xml()).replace("Id=\"NFe", "Id=\"NFe12-"),
         motivo + QStringLiteral("A chave de acesso do arquivo (12-%1) não tem 44 algarismos.").arg(outraNota.chave())},
        {"dois protocolos", QByteArray(homologacao.xml()).replace("</nfeProc>", "<protNFe/></nfeProc>"),
         motivo + QStringLiteral("O arquivo tem mais de uma nota ou mais de um protocolo de autorização.")},
        {"XML cortado", QByteArray("<nfeProc><NFe><infNFe><ide><mod>55</mod>"), ERRO_XML},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        c->roteiro.roteiro().mostradas.clear();
        // The function installed in SetUp hands this path over as if it had been picked in the
        // file dialog.
        arquivoEscolhido = gravarXml(caso.xml);
        // The screen is not reset between the cases, so anything a refused file left behind would
        // also show in the cases after it.
        EXPECT_FALSE(restaurarNotaNaTela(t(), menu.get()));
        // Fatal, because both positions are read below: the question comes first and the refusal
        // second.
        ASSERT_EQ(textos().size(), 2) << textos().join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(textos()[0], QStringLiteral("Qual o método de recuperação deseja utilizar?"));
        EXPECT_EQ(textos()[1], caso.mensagem);
        EXPECT_EQ(c->roteiro.mostradas()[1].icone, ui::Icone::Erro);
        EXPECT_EQ(itens(), 0);
        EXPECT_FALSE(t().dest);
        EXPECT_FALSE(t().notaRestaurada);
        EXPECT_TRUE(xmlNota.isEmpty());
        EXPECT_EQ(t().pgcNFC->currentWidget(), t().tsNFC);
        EXPECT_TRUE(menu->isVisible());
    }
}

// The note itself is an acceptable NFC-e of a registered product, so the sale already on the
// screen is the only reason to refuse it.
TEST_P(RestauracaoNota, XmlRecusadoComVendaEmAndamento) {
    itemNaVenda();
    ASSERT_EQ(itens(), 1);
    c->roteiro.roteiro().mostradas.clear();
    NotaXmlDeTeste x;
    x.mod = QStringLiteral("65");
    x.itens = {{QStringLiteral("5"), QStringLiteral("ACUCAR")}};
    EXPECT_FALSE(importarXmlDistribuicao(t(), gravarXml(x.xml()), menu.get()));
    EXPECT_EQ(textos(), QStringList{EM_ANDAMENTO});
    // The count is still 1, the item that was already being sold; the sugar of the file was not
    // added to it.
    EXPECT_EQ(itens(), 1);
}

// The same distribution XML restored and sold twice through the screen
// (the restore, then F2, cash and F2 of the payment screen): the first sale
// keeps the note's key on its launch; the second is refused naming that
// launch, nothing is stored again and the restored note stays on screen.
TEST_P(RestauracaoNota, MesmaNotaRestauradaEVendidaDuasVezesGravaUmaSo) {
    // Built from the same test note as the file on the next line, so it is the key the sale is
    // expected to store.
    const QString chave = nfceSemDestinatario().chave();
    const QString arquivo = gravarXml(nfceSemDestinatario().xml());
    // Every row of a query, its columns trimmed and joined by "|".
    const auto linhas = [this](const QString& sql) {
        db::Query q(modulo().conexao());
        q.setSQL(sql);
        q.open();
        QStringList r;
        for (; !q.eof(); q.next()) {
            QStringList colunas;
            for (int i = 0; i < q.quantidadeDeCampos(); ++i) colunas << q.campo(i).asString().trimmed();
            r << colunas.join(QLatin1Char('|'));
        }
        return r;
    };
    // Counts the finished launches. The result is kept as text, because it is only compared with
    // other results of this same query.
    const auto vendas = [&linhas] { return linhas(QStringLiteral("select count(*) from Lancto where dsStatus = 'F'")); };
    const auto daChave = [&linhas, &chave] {
        return linhas(QStringLiteral("select dsLancamento, cdPessoa from Lancto where nrChvAcesso = '%1'").arg(chave));
    };
    // Presses F2 and completes the payment screen. The 10,00 in cash covers the 9,99 of the note's
    // two known items.
    const auto vender = [this] {
        return c->f2([](TfrmPagamento& p) {
            CenarioTela::pagarEmDinheiro(p, QStringLiteral("10,00"));
            CenarioTela::confirmarPagamento(p);
        });
    };
    const QStringList antes = vendas();

    ASSERT_TRUE(importarXmlDistribuicao(t(), arquivo, menu.get())) << textos().join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(vender());
    const QStringList primeira = daChave();
    EXPECT_EQ(primeira.size(), 1) << textos().join(QStringLiteral(" / ")).toStdString();
    EXPECT_NE(vendas(), antes);
    // The count the second attempt must leave unchanged.
    const QStringList depoisDaPrimeira = vendas();
    EXPECT_FALSE(t().notaRestaurada);   // the screen was reset by the sale

    c->roteiro.roteiro().mostradas.clear();
    // The second import is expected to succeed: a note already sold is refused when the sale is
    // stored, not when the file is read.
    ASSERT_TRUE(importarXmlDistribuicao(t(), arquivo, menu.get())) << textos().join(QStringLiteral(" / ")).toStdString();
    // The result is not looked at; the message and the rows read below tell what happened.
    vender();
    // The launch code is the first column of the row found earlier. value(0) gives an empty text
    // when there is no row, so a failed first sale does not read past the list.
    const QString lancamento = primeira.value(0).section(QLatin1Char('|'), 0, 0).trimmed();
    const QString recusa = QStringLiteral("A nota de chave %1 já está gravada no lançamento %2 do cliente 1: nada foi "
                                          "gravado de novo.")
                               .arg(chave, lancamento);
    const QStringList mostrados = textos();
    // Only the end of the text is compared, so the refusal may have words before it and other
    // messages may be shown around it.
    EXPECT_TRUE(std::any_of(mostrados.begin(), mostrados.end(),
                            [&recusa](const QString& m) { return m.endsWith(recusa); }))
        << mostrados.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(daChave(), primeira);
    EXPECT_EQ(vendas(), depoisDaPrimeira);
    EXPECT_TRUE(t().notaRestaurada);
    // The two known items remain, so the operator still has the refused note in front of them.
    EXPECT_EQ(itens(), 2);
}

// A document row whose person another program removed (P_Fisica 77 with
// MARIA's CPF, P_Juridica 78 with a CNPJ nobody else has): the restore never
// takes the removed code nor counts it against the living person of the same
// digits; a person kept without a document row has no document to be found.
TEST_P(RestauracaoNota, NfeDestinatarioComDocumentoDePessoaApagada) {
    // No row is added to Pessoa for 77, and the same goes for 78 below; that absence is what makes
    // them removed people.
    executar(QStringLiteral("insert into P_Fisica (cdPessoa, dsCPF, dsNaturalidade, dsInscricaoEstadual) values "
                            "(77, '529.982.247-25', '', '')"));
    executar(QStringLiteral("insert into P_Juridica (cdPessoa, CGC, nmRazao, nmContato, dsInscricaoEstadual) values "
                            "(78, '11.222.333/0001-81', 'SUMIDA LTDA', '', '')"));
    // The opposite situation: the person exists and has the name used in the third case, but no
    // row in P_Fisica or P_Juridica, so the name alone must not be enough to find them.
    executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo) values "
                            "(79, 'SEM DOCUMENTO', 'F', 'C', 'S')"));
    const struct {
        const char* nome;
        QString dest;
        QString codigo;
    } casos[] = {
        {"o CPF da pessoa viva e de uma apagada", QStringLiteral("<dest><CPF>52998224725</CPF><xNome>OUTRO NOME</xNome></dest>"),
         QStringLiteral("2")},
        {"o CNPJ só de uma apagada", QStringLiteral("<dest><CNPJ>11222333000181</CNPJ><xNome>SUMIDA LTDA</xNome></dest>"),
         QString()},
        {"o nome de quem não tem documento", QStringLiteral("<dest><CPF>11144477700</CPF><xNome>SEM DOCUMENTO</xNome></dest>"),
         QString()},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        t().cancelarTela(2, false, false);
        c->roteiro.roteiro().mostradas.clear();
        NotaXmlDeTeste x;
        x.itens = {{QStringLiteral("2"), QStringLiteral("AGUA")}};
        x.dest = caso.dest;
        FormularioVisto visto;
        bool ok = false;
        {
            Vigia v = verFormulario(visto);
            ok = importarXmlDistribuicao(t(), gravarXml(x.xml()), menu.get());
        }
        EXPECT_TRUE(ok);
        ASSERT_TRUE(visto.mostrado);
        EXPECT_EQ(visto.codigo, caso.codigo);
        if (caso.codigo.isEmpty()) {
            EXPECT_FALSE(t().dest);
        } else {
            ASSERT_TRUE(t().dest);
            EXPECT_EQ(t().dest->_CODIGO, caso.codigo);
        }
        // In the first case the name matches nobody. If the removed person 77 counted, two people
        // would share the CPF and the warning about the repeated document would appear here before
        // the success message.
        EXPECT_EQ(textos(), QStringList{QStringLiteral("Sucesso na importação do XML.")});
    }
}

// A distribution XML of another shop (issuer 12345678000195 on its emit, key
// and protocol) restored where the settings keep another CNPJ: refused
// naming both numbers, nothing of it on screen, and F2 stores no sale with
// its key. The shop's own CNPJ kept with its mask and blanks is the same
// number; a shop without a CNPJ cannot tell its notes and is refused too.
TEST_P(RestauracaoNota, XmlDeOutraLojaRecusadoSemGravarNada) {
    const QString motivo = QStringLiteral("Ocorreu um erro ao importar o XML. Motivo: ");
    // Both numbers are expected as bare digits, also in the case where the shop's setting is kept
    // with its mask.
    const QString outraLoja = QStringLiteral(
        "A nota do arquivo é de outro emitente (CNPJ 12345678000195), não desta loja (CNPJ 98765432000198): não pode "
        "ser restaurada como venda desta loja.");
    // Reads the first column of each row found for a key; the SQL must have a :CHAVE parameter,
    // which is bound here.
    const auto linhas = [this](const QString& sql, const QString& chave) {
        db::Query q(modulo().conexao());
        q.setSQL(sql);
        q.param(QStringLiteral("CHAVE"), chave);
        q.open();
        QStringList r;
        for (; !q.eof(); q.next()) r << q.campo(0).asString().trimmed();
        return r;
    };
    const struct {
        const char* nome;
        QString mod;
        QString cnpjDaLoja;
        QString mensagem;   // empty: restored
    } casos[] = {
        {"NFC-e de outra loja, CNPJ da loja com máscara", QStringLiteral("65"), QStringLiteral("98.765.432/0001-98"),
         motivo + outraLoja},
        {"NF-e de outra loja", QStringLiteral("55"), QStringLiteral("98765432000198"), motivo + outraLoja},
        {"NFC-e numa loja sem CNPJ", QStringLiteral("65"), QStringLiteral("  "),
         motivo + QStringLiteral("A configuração da loja não tem CNPJ: não é possível conferir se a nota do arquivo "
                                 "(emitente CNPJ 12345678000195) é desta loja.")},
        {"NFC-e da própria loja, CNPJ com máscara e brancos", QStringLiteral("65"),
         QStringLiteral(" 12.345.678/0001-95 "), QString()},
    };
    // Each case takes the next number, 301 to 304, and so has a key of its own: a sale stored for
    // one case cannot be counted in another.
    int numero = 300;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        t().cancelarTela(2, false, false);
        c->roteiro.roteiro().mostradas.clear();
        // Replaces the CNPJ set in SetUp. The value with only blanks has to be treated as a shop
        // without one.
        t().CNPJ_Emitente = caso.cnpjDaLoja;
        NotaXmlDeTeste x;
        x.mod = caso.mod;
        x.nNF = QString::number(++numero);
        x.dest.clear();
        x.itens = {{QStringLiteral("2"), QStringLiteral("AGUA"), QStringLiteral("2.0000"), QStringLiteral("2.50")}};
        FormularioVisto visto;
        bool ok = false;
        {
            Vigia v = verFormulario(visto);
            ok = importarXmlDistribuicao(t(), gravarXml(x.xml()), menu.get());
        }
        if (!caso.mensagem.isEmpty()) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(textos(), QStringList{caso.mensagem});
            // The refusal must come before the recipient form, which for the NF-e would otherwise
            // open.
            EXPECT_FALSE(visto.mostrado);
            EXPECT_EQ(itens(), 0);
            EXPECT_FALSE(t().dest);
            EXPECT_FALSE(t().notaRestaurada);
            // With no key left on the screen, a sale made afterwards has nothing of the refused
            // note to store.
            EXPECT_TRUE(t().chaveAcessoNota.isEmpty());
            EXPECT_TRUE(xmlNota.isEmpty());
            EXPECT_TRUE(menu->isVisible());
        } else {
            EXPECT_TRUE(ok) << textos().join(QStringLiteral(" / ")).toStdString();
            EXPECT_EQ(t().chaveAcessoNota, x.chave());
        }
        // Pressing F2 after the import shows the effect on the database. The shop's own note, 2 x
        // 2,50 = 5,00 paid with 10,00, is stored once with its key; after a refusal no launch may
        // have that key. The NF-e case ends with the checks above.
        if (caso.mod == u"65") {
            c->f2([](TfrmPagamento& p) {
                CenarioTela::pagarEmDinheiro(p, QStringLiteral("10,00"));
                CenarioTela::confirmarPagamento(p);
            });
            EXPECT_EQ(linhas(QStringLiteral("select dsLancamento from Lancto where nrChvAcesso = :CHAVE"), x.chave()).size(),
                      caso.mensagem.isEmpty() ? 1 : 0)
                << textos().join(QStringLiteral(" / ")).toStdString();
        }
    }
}

// Tests written with TEST_P run only once their fixture is instantiated; here that is done for
// each database, and GetParam gives the one in use.
INSTANCIAR_EM_CADA_BANCO(RestauracaoNota);

}  // namespace

} // namespace arquivo_RestauracaoNotaTelaTest
