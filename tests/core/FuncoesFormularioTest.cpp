/*
 * Exercises the form helpers that clear a tab and that look for required fields left empty, using
 * real Qt widgets filled by simulated typing. Fields are flagged through obrigatorio() before the
 * check walks the panel, and ui::RoteiroAtivo records the messages shown so a test can count and
 * compare them. The plain check stops at the first empty field and focuses it. The Nota check goes
 * on past empty line edits, painting them, and stops at an empty control of another kind. Recorded
 * messages pile up during a test, so the expected sizes are running totals.
 */
#include <gtest/gtest.h>

#include "core/FuncoesFormulario.h"
#include "core/TeclaEnter.h"
#include "platform/ui/Mensagem.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include <functional>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_FuncoesFormularioTest {

namespace {

// Both texts are compared whole with what was shown, so the accents and the carriage return inside
// the second one count.
const QString MSG_OBRIGATORIOS = QStringLiteral("Você não preencheu os campos obrigatórios!");
const QString MSG_NOTA = QStringLiteral("Você não preencheu os campos obrigatórios!\r"
                                        "Regularize as informações no cadastro antes de emitir a nota.");

QColor fundo(const QWidget* w) { return w->palette().color(QPalette::Base); }
// Asks the application for the palette of this widget's class, so a colour set on the widget
// itself does not alter the answer. That makes it the reference for "back to normal".
QColor corDaJanela(const QWidget* w) { return QApplication::palette(w).color(QPalette::Active, QPalette::Base); }

// With this mask an untouched field displays its blanks and slashes, and text() still holds the
// two slashes. An isEmpty() test on it is therefore false.
QLineEdit* novaData(QWidget* pai) {
    auto* e = new QLineEdit(pai);
    e->setInputMask(QStringLiteral("99/99/9999"));
    return e;
}

// Returns the same pointer with its own type, so a widget can be created, flagged and kept in one
// expression. Ownership stays with the Qt parent.
template <class W>
W* obrigatorio(W* w) {
    marcarObrigatorio(w);
    return w;
}

} // namespace

TEST(LimparCamposDaAba, EsvaziaOsControlesDiretosDaAba) {
    QWidget aba;
    auto* edit = new QLineEdit(QStringLiteral("Maria"), &aba);
    auto* data = novaData(&aba);
    // The mask puts the slashes in by itself, so eight typed digits become a full date.
    QTest::keyClicks(data, QStringLiteral("10052024"));
    ASSERT_EQ(data->text(), QStringLiteral("10/05/2024"));
    auto* memo = new QTextEdit(QStringLiteral("obs"), &aba);
    auto* memo2 = new QPlainTextEdit(QStringLiteral("obs"), &aba);
    auto* combo = new QComboBox(&aba);
    combo->addItems({QStringLiteral("A"), QStringLiteral("B")});
    // A selection other than the default makes the later -1 meaningful; the count check then shows
    // that the items survive the clearing.
    combo->setCurrentIndex(1);
    auto* lista = new QListWidget(&aba);
    lista->addItems({QStringLiteral("x"), QStringLiteral("y")});
    lista->setCurrentRow(1);
    // Two siblings are needed for auto-exclusion to apply: Qt refuses to uncheck the checked
    // button of such a group. Clearing has to lift the exclusion for a moment, and the
    // autoExclusive() check below proves it is put back.
    auto* radio1 = new QRadioButton(&aba);
    auto* radio2 = new QRadioButton(&aba);
    radio1->setChecked(true);
    auto* marca = new QCheckBox(&aba);
    marca->setChecked(true);
    QPixmap figura(4, 4);
    figura.fill(Qt::red);
    // Two labels tell pictures from captions: the pixmap must go, the text of the other must stay.
    auto* imagem = new QLabel(&aba);
    imagem->setPixmap(figura);
    auto* rotulo = new QLabel(QStringLiteral("Nome:"), &aba);
    auto* grupo = new QWidget(&aba);
    auto* interno = new QLineEdit(QStringLiteral("fica"), grupo);

    limparCamposDaAba(&aba);

    EXPECT_EQ(edit->text(), QString());
    // displayText() is read here because it shows the mask's blank positions, which text() strips.
    EXPECT_EQ(data->displayText(), QStringLiteral("  /  /    "));
    EXPECT_EQ(memo->toPlainText(), QString());
    EXPECT_EQ(memo2->toPlainText(), QString());
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(lista->currentRow(), -1);
    EXPECT_EQ(lista->count(), 2);
    EXPECT_FALSE(radio1->isChecked());
    EXPECT_FALSE(radio2->isChecked());
    EXPECT_TRUE(radio1->autoExclusive());
    EXPECT_FALSE(marca->isChecked());
    EXPECT_TRUE(imagem->pixmap().isNull());
    EXPECT_EQ(rotulo->text(), QStringLiteral("Nome:"));
    EXPECT_EQ(interno->text(), QStringLiteral("fica"));  // not placed directly on the tab
}

TEST(CampoObrigatorio, MarcaPelaPropriedade) {
    QLineEdit e;
    EXPECT_FALSE(eObrigatorio(&e));
    marcarObrigatorio(&e);
    EXPECT_TRUE(eObrigatorio(&e));
    EXPECT_TRUE(e.property("obrigatorio").toBool());
    // The second argument takes the mark away again, so the state can be switched both ways on one
    // widget.
    marcarObrigatorio(&e, false);
    EXPECT_FALSE(eObrigatorio(&e));
}

class VerificarCamposObrigatorios : public ::testing::Test {
protected:
    // Parent of the widgets each test creates, so they are destroyed together with the fixture.
    QWidget painel;
    ui::RoteiroAtivo roteiro;
};

TEST_F(VerificarCamposObrigatorios, PrimeiroCampoVazioRecebeOFoco) {
    auto* livre = new QLineEdit(&painel);  // not required: ignored
    // Creation order sets the order of the walk: nome is filled, so combo is the first one found
    // empty and memo comes next.
    auto* nome = obrigatorio(new QLineEdit(&painel));
    auto* combo = obrigatorio(new QComboBox(&painel));
    combo->addItems({QStringLiteral("A"), QStringLiteral("B")});
    combo->setCurrentIndex(-1);
    auto* memo = obrigatorio(new QPlainTextEdit(&painel));
    QTest::keyClicks(nome, QStringLiteral("Maria"));
    painel.show();

    EXPECT_FALSE(verificarCamposObrigatorios(&painel));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, MSG_OBRIGATORIOS);
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Aviso);
    // focusWidget() gives the panel's own last focused child, which does not require the window to
    // be active.
    EXPECT_EQ(painel.focusWidget(), combo);

    combo->setCurrentIndex(0);
    EXPECT_FALSE(verificarCamposObrigatorios(&painel));
    EXPECT_EQ(painel.focusWidget(), memo);

    QTest::keyClicks(memo, QStringLiteral("obs"));
    EXPECT_TRUE(verificarCamposObrigatorios(&painel));
    // Two failed checks left one message each; the successful third added none.
    EXPECT_EQ(roteiro.mostradas().size(), 2u);
    EXPECT_TRUE(livre->text().isEmpty());
}

TEST_F(VerificarCamposObrigatorios, ListaSemSelecaoFalta) {
    auto* lista = obrigatorio(new QListWidget(&painel));
    // Having items is not enough: without a current row the list still counts as empty.
    lista->addItems({QStringLiteral("x"), QStringLiteral("y")});
    painel.show();
    EXPECT_FALSE(verificarCamposObrigatorios(&painel));
    EXPECT_EQ(painel.focusWidget(), lista);
    lista->setCurrentRow(1);
    EXPECT_TRUE(verificarCamposObrigatorios(&painel));
}

TEST_F(VerificarCamposObrigatorios, DataMascaradaGuardaOsSeparadores) {
    // The masked text keeps its literals, so this check never finds it empty;
    // the NF-e check below looks for the empty date mask.
    obrigatorio(novaData(&painel));
    EXPECT_TRUE(verificarCamposObrigatorios(&painel));
    EXPECT_TRUE(roteiro.mostradas().empty());
}

// Same panel and recorder under another suite name, which groups the tests of the Nota check.
class VerificarCamposObrigatoriosNota : public VerificarCamposObrigatorios {};

TEST_F(VerificarCamposObrigatoriosNota, PintaTodosOsEditsVaziosEAvisaUmaVez) {
    auto* nome = obrigatorio(new QLineEdit(&painel));
    // A text made of blanks alone must count as empty, as the red background below confirms.
    auto* brancos = obrigatorio(new QLineEdit(QStringLiteral("   "), &painel));
    auto* cidade = obrigatorio(new QLineEdit(&painel));
    auto* data = obrigatorio(novaData(&painel));
    auto* livre = new QLineEdit(&painel);
    QTest::keyClicks(cidade, QStringLiteral("Recife"));
    // livre is empty but not required, so its colour is noted beforehand to prove it is left
    // alone.
    const QColor livreAntes = fundo(livre);

    // Starts as true so the later EXPECT_FALSE fails if the responder never runs. The responder is
    // called while the message is up, which is the one moment when the switch must be off; it then
    // answers with the default button.
    bool enterLigadoNaMensagem = true;
    roteiro.roteiro().responder = [&](const ui::Mensagem& m) {
        enterLigadoNaMensagem = processaMsgAtivo();
        return m.padrao;
    };
    EXPECT_FALSE(verificarCamposObrigatoriosNota(&painel));
    ASSERT_EQ(roteiro.mostradas().size(), 1u);
    EXPECT_EQ(roteiro.mostradas()[0].texto, MSG_NOTA);
    EXPECT_EQ(roteiro.mostradas()[0].icone, ui::Icone::Aviso);
    EXPECT_EQ(roteiro.mostradas()[0].botoes, ui::Botoes::Ok);
    EXPECT_FALSE(enterLigadoNaMensagem);
    EXPECT_TRUE(processaMsgAtivo());

    const QColor vermelho(0xF8, 0xA7, 0x9A);
    EXPECT_EQ(fundo(nome), vermelho);
    EXPECT_EQ(fundo(brancos), vermelho);
    EXPECT_EQ(fundo(data), vermelho);
    EXPECT_EQ(fundo(cidade), corDaJanela(cidade));
    EXPECT_EQ(fundo(livre), livreAntes);

    // Filled in, every field goes back to the window colour.
    QTest::keyClicks(nome, QStringLiteral("Maria"));
    // The earlier failures painted these fields, so the next call must both pass and undo the
    // colour.
    brancos->setText(QStringLiteral("Rua A"));
    QTest::keyClicks(data, QStringLiteral("10052024"));
    EXPECT_TRUE(verificarCamposObrigatoriosNota(&painel));
    EXPECT_EQ(roteiro.mostradas().size(), 1u);
    for (QWidget* w : {static_cast<QWidget*>(nome), static_cast<QWidget*>(brancos), static_cast<QWidget*>(data)})
        EXPECT_EQ(fundo(w), corDaJanela(w));
    EXPECT_TRUE(processaMsgAtivo());
}

// Typing "10" leaves two digits next to the slashes, which differs from the empty mask. The check
// asks for some content, not for a complete date.
TEST_F(VerificarCamposObrigatoriosNota, DataPelaMetadeNaoEstaVazia) {
    auto* data = obrigatorio(novaData(&painel));
    QTest::keyClicks(data, QStringLiteral("10"));
    EXPECT_TRUE(verificarCamposObrigatoriosNota(&painel));
    EXPECT_EQ(fundo(data), corDaJanela(data));
}

// An empty control of these kinds ends the walk. Each case puts it between two empty line edits:
// the one before is painted, the one after is never reached.
TEST_F(VerificarCamposObrigatoriosNota, MemoComboOuListaVaziosParamOPasseio) {
    struct Caso {
        const char* nome;
        // Builds the control already empty, as a child of the given panel, which then owns it.
        std::function<QWidget*(QWidget*)> criarVazio;
        bool pintaDeVermelho;
    };
    const Caso casos[] = {
        {"memo", [](QWidget* p) -> QWidget* { return new QTextEdit(p); }, false},
        {"memo simples", [](QWidget* p) -> QWidget* { return new QPlainTextEdit(p); }, false},
        {"combo",
         [](QWidget* p) -> QWidget* {
             auto* c = new QComboBox(p);
             c->addItem(QStringLiteral("A"));
             // Adding the first item to an empty combo selects it, so the selection has to be
             // removed afterwards. The list below needs no such step.
             c->setCurrentIndex(-1);
             return c;
         },
         true},
        {"lista",
         [](QWidget* p) -> QWidget* {
             auto* l = new QListWidget(p);
             l->addItem(QStringLiteral("A"));
             return l;
         },
         false},
    };
    const QColor vermelho(0xF8, 0xA7, 0x9A);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case gets its own panel and recorder, so the expected single message is not a total
        // over the cases.
        QWidget painelDoCaso;
        ui::RoteiroAtivo roteiroDoCaso;
        auto* antes = obrigatorio(new QLineEdit(&painelDoCaso));
        QWidget* vazio = obrigatorio(c.criarVazio(&painelDoCaso));
        auto* depois = obrigatorio(new QLineEdit(&painelDoCaso));
        // The colours before the call are the reference, since a control that is not painted must
        // keep whatever it had.
        const QColor vazioAntes = fundo(vazio);
        const QColor depoisAntes = fundo(depois);

        EXPECT_FALSE(verificarCamposObrigatoriosNota(&painelDoCaso));
        EXPECT_EQ(roteiroDoCaso.mostradas().size(), 1u);
        EXPECT_EQ(fundo(antes), vermelho);
        EXPECT_EQ(fundo(vazio), c.pintaDeVermelho ? vermelho : vazioAntes);
        EXPECT_EQ(fundo(depois), depoisAntes);  // the walk stopped before it
    }
}

} // namespace arquivo_FuncoesFormularioTest
