// The recipient's code on the NF-e recipient form, on the real sale screen
// driven by keys, on both engines: a code that is not a person's code
// (pasted with letters or a sign, ten digits, zero) is told to the operator
// with what was typed, and the person already on the form stays, with the
// fields it filled; a correction typed afterwards loads the person it names.

#include <gtest/gtest.h>

#include "sale/nfe/FrmDestinatario.h"
#include "sale/nfe/FrmReferenciamento.h"
#include "tests/fixtures/ModuloDeTeste.h"
#include "tests/sale/CenarioTela.h"

#include <QClipboard>
#include <QTemporaryDir>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_CodigoDestinatarioDigitadoTelaTest {

namespace {

// Drives the recipient form from the sale screen with keys and the clipboard, and checks how it
// refuses what is not a number. SetUp opens the screen on its NF-e page over a temporary folder
// and scripts the answers to messages. Each test registers a Vigia callback before
// IniciarNFe1Click opens the form; the callback runs a table of cases and stores what it saw of
// each. The checks come after the click has returned, pairing cases and records by index, so a run
// that stopped early is caught by the count first.
class CodigoDestinatarioDigitado : public TesteEmModulo, protected CenarioTela {
protected:
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {true, true, {}}; }

    void SetUp() override {
        TesteEmModulo::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before the screen is opened.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(pasta.isValid());
        abrir(pasta.path());
        tela->pgcNFC->setTabVisible(1, true);
        tela->pgcNFC->setCurrentWidget(tela->tsNFE);
        tela->isNFC = false;
        // Yes/No questions get Yes and other messages get their own default, so no message waits
        // for a person during the run.
        responder = [](const ui::Mensagem& m) { return m.botoes == ui::Botoes::SimNao ? ui::Resposta::Sim : m.padrao; };
    }
    // Reverse order of SetUp: the two forms go first, then the screen, and the base fixture last.
    void TearDown() override {
        liberarFrmDestinatario();
        liberarFormReferenciamento();
        fechar();
        TesteEmModulo::TearDown();
    }

    // The focus is read after the window is activated, and the key goes to the widget that holds
    // it; with no focused widget the window itself receives the key.
    static void teclar(QWidget* janela, Qt::Key k) {
        ativar(janela);
        QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : janela;
        QTest::keyClick(alvo, k);
    }

    // The script keeps the messages of the whole run, so the caller notes the count before acting
    // and gets only the later ones. With 3 shown before and 4 now, inicio 3 gives one text; no new
    // message gives an empty list.
    QStringList mostradasDesde(qsizetype inicio) const {
        QStringList t;
        const auto& m = roteiro.mostradas();
        for (std::size_t i = static_cast<std::size_t>(inicio); i < m.size(); ++i) t << m[i].texto;
        return t;
    }

    // Being a member, the folder is removed with the fixture object, after TearDown has closed the
    // screen that uses it.
    QTemporaryDir pasta;
};

enum class EntradaDoCodigo { Teclas, Colado };
enum class SaidaDoCodigo { Tab, F2 };

} // namespace

TEST_P(CodigoDestinatarioDigitado, CodigoQueNaoEDePessoaEAvisadoENadaSeLimpa) {
    // 4294967298 is 2^32 + 2: cut to 32 bits it would become 2, the person already loaded, and
    // only the missing message would show the mistake. In " 2 B " the message drops the outer
    // blanks and keeps the inner one.
    const struct Caso {
        const char* nome;
        QString texto;
        EntradaDoCodigo entrada;
        SaidaDoCodigo saida;
        QString mensagem;
    } casos[] = {
        {"colado com letra, Tab", QStringLiteral("12a"), EntradaDoCodigo::Colado, SaidaDoCodigo::Tab,
         QStringLiteral("«12a» não é um código de destinatário: digite só algarismos (por exemplo 57).")},
        {"colado com letras e brancos, Tab", QStringLiteral(" 2 B "), EntradaDoCodigo::Colado, SaidaDoCodigo::Tab,
         QStringLiteral("«2 B» não é um código de destinatário: digite só algarismos (por exemplo 57).")},
        {"colado com sinal, Tab", QStringLiteral("-3"), EntradaDoCodigo::Colado, SaidaDoCodigo::Tab,
         QStringLiteral("«-3» não é um código de destinatário: digite só algarismos, sem sinal (por exemplo 57).")},
        {"dez algarismos acima do maior inteiro, Tab", QStringLiteral("9999999999"), EntradaDoCodigo::Teclas, SaidaDoCodigo::Tab,
         QStringLiteral("«9999999999» não é um código de destinatário: tem algarismos demais.")},
        {"zero, Tab", QStringLiteral("0"), EntradaDoCodigo::Teclas, SaidaDoCodigo::Tab,
         QStringLiteral("«0» não é um código de destinatário: o número começa em 1.")},
        {"colado com letra, F2 no campo", QStringLiteral("2a"), EntradaDoCodigo::Colado, SaidaDoCodigo::F2,
         QStringLiteral("«2a» não é um código de destinatário: digite só algarismos (por exemplo 57).")},
        {"dez algarismos, F2 no campo", QStringLiteral("4294967298"), EntradaDoCodigo::Teclas, SaidaDoCodigo::F2,
         QStringLiteral("«4294967298» não é um código de destinatário: tem algarismos demais.")},
    };

    // Copies of the form's state right after one case, so that it can be judged once the form is
    // done with.
    struct Visto {
        QStringList mensagens;
        QString codigoDaPessoa, cadastradoComo, razaoSocial, campo;
        bool aberto = false;
    };
    QList<Visto> vistos;
    QString nomeDaPessoa2, razaoDaPessoa2, depoisDaCorrecao;
    // An ASSERT in this callback leaves only the callback, not the test; vistos then stays short
    // and the size check below stops the test.
    Vigia formulario = Vigia::quandoAbrir<TFrmDestinatario>([&](TFrmDestinatario& f) {
        f.escolherNatureza(0);
        ativar(&f);
        f.EdtCdDestinatario->setFocus();
        QTest::keyClicks(f.EdtCdDestinatario, QStringLiteral("2"));
        QTest::keyClick(f.EdtCdDestinatario, Qt::Key_Tab);
        ASSERT_TRUE(tela->dest);
        ASSERT_EQ(tela->dest->_CODIGO.trimmed(), QStringLiteral("2"));
        nomeDaPessoa2 = f.EdtCadastradoComo->text();
        razaoDaPessoa2 = f.edtRazaoSocial->text();
        // Person 2 must really have filled the form: with blank fields, "nothing was cleared"
        // would hold for a form that never loaded anyone.
        ASSERT_FALSE(nomeDaPessoa2.trimmed().isEmpty());
        f.CbxVendedor->setCurrentIndex(f.CbxVendedor->findText(QStringLiteral("JOAO VENDEDOR | 4")));
        for (const Caso& c : casos) {
            const qsizetype antes = roteiro.mostradas().size();
            ativar(&f);
            f.EdtCdDestinatario->setFocus();
            // The refused text of the previous case is still in the field; selecting it makes the
            // new text replace it instead of joining it.
            f.EdtCdDestinatario->selectAll();
            if (c.entrada == EntradaDoCodigo::Colado) {
                QApplication::clipboard()->setText(c.texto);
                QTest::keyClick(f.EdtCdDestinatario, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(f.EdtCdDestinatario, c.texto);
            }
            if (c.saida == SaidaDoCodigo::Tab)
                QTest::keyClick(f.EdtCdDestinatario, Qt::Key_Tab);
            else
                teclar(&f, Qt::Key_F2);
            // Pending events run before the snapshot, so a message or change they bring counts for
            // this case and not the next.
            QApplication::processEvents();
            Visto v;
            v.mensagens = mostradasDesde(antes);
            // A person dropped by the form is recorded as an empty code, which fails the
            // comparison with "2" without a null access.
            v.codigoDaPessoa = tela->dest ? tela->dest->_CODIGO.trimmed() : QString();
            v.cadastradoComo = f.EdtCadastradoComo->text();
            v.razaoSocial = f.edtRazaoSocial->text();
            v.campo = f.EdtCdDestinatario->text();
            v.aberto = f.isVisible();
            vistos << v;
            // The remaining cases need the open form. Closed at the third case, vistos holds 3 of
            // 7 and the size check fails; closed at the last, the count is full and only aberto
            // tells.
            if (!f.isVisible()) return;
        }
        // The correction typed after the message loads the person it names.
        f.EdtCdDestinatario->setFocus();
        f.EdtCdDestinatario->selectAll();
        // Code 3 differs from the person held so far, so a correction that loaded nothing would
        // leave "2" and be noticed.
        QTest::keyClicks(f.EdtCdDestinatario, QStringLiteral("3"));
        QTest::keyClick(f.EdtCdDestinatario, Qt::Key_Tab);
        depoisDaCorrecao = tela->dest ? tela->dest->_CODIGO.trimmed() : QString();
        if (f.isVisible()) teclar(&f, Qt::Key_F4);
    });
    ativar(tela.get());
    tela->IniciarNFe1Click();
    ASSERT_TRUE(formulario.rodou());
    ASSERT_EQ(vistos.size(), std::size(casos));
    for (qsizetype i = 0; i < vistos.size(); ++i) {
        const Caso& c = casos[i];
        const Visto& v = vistos[i];
        SCOPED_TRACE(c.nome);
        // Comparing whole lists asks for exactly one message: none, or a second one after it,
        // fails too.
        EXPECT_EQ(v.mensagens, QStringList{c.mensagem});
        EXPECT_TRUE(v.aberto);
        EXPECT_EQ(v.codigoDaPessoa, QStringLiteral("2"));
        EXPECT_EQ(v.cadastradoComo, nomeDaPessoa2);
        EXPECT_EQ(v.razaoSocial, razaoDaPessoa2);
        // Outer blanks are ignored on both sides, so " 2 B " passes whether or not the field keeps
        // them.
        EXPECT_EQ(v.campo.trimmed(), c.texto.trimmed()) << "o que foi digitado fica para ser corrigido";
    }
    EXPECT_EQ(depoisDaCorrecao, QStringLiteral("3"));
}

INSTANCIAR_EM_CADA_BANCO(CodigoDestinatarioDigitado);

// The launch field of the same form, filled by a paste (the key filter lets
// digits only through): a text that is no launch number is told with what
// was pasted, nothing is looked up, and the text stays in the field, which
// gets the focus back to be corrected.
TEST_P(CodigoDestinatarioDigitado, LancamentoColadoQueNaoENumeroEAvisado) {
    // Dropping the stray characters would leave plausible numbers, such as 123 from "12a3" or 5001
    // from "-5001"; the cases require a refusal instead.
    const struct Caso {
        const char* nome;
        int tipo;   // the launch type: 0 coupon, 1 order, 4 pre-sale
        QString texto;
        QString mensagem;
    } casos[] = {
        {"cupom com letra", 0, QStringLiteral("12a3"),
         QStringLiteral("«12a3» não é um número de lançamento: digite só algarismos (por exemplo 57).")},
        {"cupom com sinal", 0, QStringLiteral("-5001"),
         QStringLiteral("«-5001» não é um número de lançamento: digite só algarismos, sem sinal (por exemplo 57).")},
        {"pedido com barra", 1, QStringLiteral("500/1"),
         QStringLiteral("«500/1» não é um número de lançamento: digite só algarismos (por exemplo 57).")},
        {"pré-venda com letra", 4, QStringLiteral("12a3"),
         QStringLiteral("«12a3» não é um número de lançamento: digite só algarismos (por exemplo 57).")},
        {"pré-venda zero", 4, QStringLiteral("0"),
         QStringLiteral("«0» não é um número de lançamento: o número começa em 1.")},
    };
    struct Visto {
        QStringList mensagens;
        QString campo;
        bool focado = false;
    };
    QList<Visto> vistos;
    Vigia formulario = Vigia::quandoAbrir<TFrmDestinatario>([&](TFrmDestinatario& f) {
        f.escolherNatureza(0);
        for (const Caso& c : casos) {
            // The type is chosen before the messages are counted, so anything this choice shows is
            // not taken for the answer to the paste.
            f.escolherTipoLancamento(c.tipo);
            const qsizetype antes = roteiro.mostradas().size();
            ativar(&f);
            f.EdtLancto->setFocus();
            f.EdtLancto->clear();
            QApplication::clipboard()->setText(c.texto);
            QTest::keyClick(f.EdtLancto, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(f.EdtLancto, Qt::Key_Tab);
            QApplication::processEvents();
            // The focus is read while the form is still open, after the Tab and the pending
            // events, because later it says nothing about this field.
            vistos << Visto{mostradasDesde(antes), f.EdtLancto->text(), QApplication::focusWidget() == f.EdtLancto};
            if (!f.isVisible()) return;
        }
        teclar(&f, Qt::Key_F4);
    });
    ativar(tela.get());
    tela->IniciarNFe1Click();
    ASSERT_TRUE(formulario.rodou());
    ASSERT_EQ(vistos.size(), std::size(casos));
    for (qsizetype i = 0; i < vistos.size(); ++i) {
        SCOPED_TRACE(casos[i].nome);
        EXPECT_EQ(vistos[i].mensagens, QStringList{casos[i].mensagem});
        // Compared without trimming: none of these texts has outer blanks, so the field must hold
        // exactly what was pasted.
        EXPECT_EQ(vistos[i].campo, casos[i].texto) << "o que foi colado fica para ser corrigido";
        EXPECT_TRUE(vistos[i].focado);
    }
    // No refused launch may have brought items into the sale.
    EXPECT_TRUE(tela->listaDeItensEstaVazia());
}

} // namespace arquivo_CodigoDestinatarioDigitadoTelaTest
