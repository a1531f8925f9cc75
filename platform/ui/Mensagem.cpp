/*
 * Each box or query takes one of three routes: an installed script answers it, text mode settles
 * it without a window, or a modal Qt dialog is run. The script is looked at first in effect, so it
 * wins even when text mode is on. Two variables shared by the functions here, the current script
 * and the text flag, pick the route. The dialogs are given an owner and, if needed, the
 * stay-on-top flag before they run, and their result is turned back into the program's own answer
 * type.
 */
#include "platform/ui/Mensagem.h"
#include "platform/ui/MensagemRotulada.h"
#include "platform/ui/EntradaDeDigitos.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextStream>

namespace ui {
namespace {
// Not owned: it points into the RoteiroAtivo installed last, and is null when no script is
// installed.
Roteiro* roteiroAtual = nullptr;
bool saidaDeTexto = false;

QMessageBox::StandardButton botaoDe(Resposta r) {
    switch (r) {
    case Resposta::Ok: return QMessageBox::Ok;
    case Resposta::Cancelar: return QMessageBox::Cancel;
    case Resposta::Sim: return QMessageBox::Yes;
    case Resposta::Nao: return QMessageBox::No;
    }
    // Reached only by a value outside the enum.
    return QMessageBox::Ok;
}
// The window a box belongs to: the one given, else the modal dialog in
// front, else the active window.
QWidget* donoDaCaixa(QWidget* pai) {
    if (pai) return pai;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

// A box shown while a window that stays on top is open (the login form)
// stays on top too, or it would open hidden behind that window.
void acimaDasJanelasFixas(QWidget& caixa) {
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != &caixa && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint)) {
            // Done before the box is shown, since changing window flags hides a visible widget.
            caixa.setWindowFlag(Qt::WindowStaysOnTopHint, true);
            return;
        }
}
} // namespace

void usarSaidaDeTexto(bool ativo) { saidaDeTexto = ativo; }
bool saidaDeTextoAtiva() { return saidaDeTexto && !roteiroAtual; }

// Guards nest: each remembers the script it replaced and its destructor puts that one back, so
// they must end in the reverse order of their creation.
RoteiroAtivo::RoteiroAtivo() : anterior_(roteiroAtual) { roteiroAtual = &roteiro_; }
RoteiroAtivo::~RoteiroAtivo() { roteiroAtual = anterior_; }

Resposta mostrar(const Mensagem& m, QWidget* pai) {
    if (roteiroAtual) {
        // Recorded before the answer is asked for, so a responder that reads the list finds the
        // current message last in it.
        roteiroAtual->mostradas.push_back(m);
        return roteiroAtual->responder ? roteiroAtual->responder(m) : m.padrao;
    }
    if (saidaDeTexto) {
        QString texto = m.texto;
        texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QTextStream(stderr) << m.titulo << ": " << texto << "\n";
        return m.padrao;
    }
    QMessageBox caixa(donoDaCaixa(pai));
    acimaDasJanelasFixas(caixa);
    caixa.setWindowTitle(m.titulo);
    QString texto = m.texto;
    // The pair goes first: "a\r\nb" becomes one line break, while replacing the lone "\r" first
    // would give two.
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    caixa.setText(texto);
    switch (m.icone) {
    case Icone::Nenhum: caixa.setIcon(QMessageBox::NoIcon); break;
    case Icone::Informacao: caixa.setIcon(QMessageBox::Information); break;
    case Icone::Aviso: caixa.setIcon(QMessageBox::Warning); break;
    case Icone::Erro: caixa.setIcon(QMessageBox::Critical); break;
    case Icone::Pergunta: caixa.setIcon(QMessageBox::Question); break;
    }
    switch (m.botoes) {
    case Botoes::Ok: caixa.setStandardButtons(QMessageBox::Ok); break;
    case Botoes::OkCancelar: caixa.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Botoes::SimNao: caixa.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Botoes::SimNaoCancelar:
        caixa.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // button() gives null for a button the box does not have, so only those chosen above get their
    // Portuguese text.
    if (auto* b = caixa.button(QMessageBox::Yes)) b->setText(QStringLiteral("&Sim"));
    if (auto* b = caixa.button(QMessageBox::No)) b->setText(QStringLiteral("&Não"));
    if (auto* b = caixa.button(QMessageBox::Cancel)) b->setText(QStringLiteral("Cancelar"));
    caixa.setDefaultButton(botaoDe(m.padrao));
    switch (caixa.exec()) {
    case QMessageBox::Yes: return Resposta::Sim;
    case QMessageBox::No: return Resposta::Nao;
    case QMessageBox::Cancel: return Resposta::Cancelar;
    // The Ok button lands here too. Any other result counts as No in a Yes/No box, so it can't
    // pass for consent.
    default: return m.botoes == Botoes::SimNao ? Resposta::Nao : Resposta::Ok;
    }
}

bool pedirTexto(const QString& titulo, const QString& rotulo, QString& valor, QWidget* pai) {
    // Nobody can type in text mode, so the query ends as if cancelled and valor stays as it was.
    if (saidaDeTexto && !roteiroAtual) return false;
    if (roteiroAtual) {
        // The script receives valor by reference and writes its answer there.
        if (roteiroAtual->responderTexto) return roteiroAtual->responderTexto(titulo, rotulo, valor);
        return false;
    }
    QInputDialog caixa(donoDaCaixa(pai));
    acimaDasJanelasFixas(caixa);
    caixa.setWindowTitle(titulo);
    caixa.setLabelText(rotulo);
    caixa.setTextValue(valor);
    caixa.setOkButtonText(QStringLiteral("OK"));
    caixa.setCancelButtonText(QStringLiteral("Cancelar"));
    if (caixa.exec() != QDialog::Accepted) return false;
    valor = caixa.textValue();
    return true;
}

// Keeps the first `maximo` digits in their order: "12.345-6" with a limit of 5 gives "12345". Only
// ASCII 0 to 9 count, not the digits of other scripts, and a limit of zero or less gives an empty
// text.
QString somenteDigitos(const QString& texto, int maximo) {
    QString r;
    for (QChar c : texto) {
        if (r.size() >= maximo) break;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) r += c;
    }
    return r;
}

bool pedirDigitos(const QString& titulo, const QString& rotulo, QString& valor, int maximo, QWidget* pai) {
    if (saidaDeTexto && !roteiroAtual) return false;
    if (roteiroAtual) {
        if (!roteiroAtual->responderTexto || !roteiroAtual->responderTexto(titulo, rotulo, valor)) return false;
        // The scripted answer goes through the same filter as a typed one, so a test sees what the
        // dialog would return.
        valor = somenteDigitos(valor, maximo);
        return true;
    }
    QInputDialog caixa(donoDaCaixa(pai));
    acimaDasJanelasFixas(caixa);
    caixa.setInputMode(QInputDialog::TextInput);
    caixa.setWindowTitle(titulo);
    caixa.setLabelText(rotulo);
    // Filtered up front so that the starting text already fits the length limit and validator set
    // below.
    caixa.setTextValue(somenteDigitos(valor, maximo));
    caixa.setOkButtonText(QStringLiteral("OK"));
    caixa.setCancelButtonText(QStringLiteral("Cancelar"));
    if (QLineEdit* campo = caixa.findChild<QLineEdit*>()) {
        campo->setMaxLength(maximo);
        // The field is the validator's parent and frees it. A limit of 4 makes the pattern
        // [0-9]{0,4}, which also accepts an empty field.
        campo->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(maximo)), campo));
    }
    if (caixa.exec() != QDialog::Accepted) return false;
    // valor changes only after acceptance; a cancelled dialog leaves the caller's text alone.
    valor = somenteDigitos(caixa.textValue(), maximo);
    return true;
}

void bip() {
    if (roteiroAtual) {
        // Counted for the test instead of sounded. The text flag is not looked at here.
        ++roteiroAtual->bips;
        return;
    }
    QApplication::beep();
}

Resposta mostrarRotulada(const Mensagem& m, const std::vector<RotuloBotao>& rotulos, QWidget* pai) {
    // Neither of these routes uses the labels: the script sees only the message, and text mode
    // answers with m.padrao.
    if (roteiroAtual || saidaDeTexto) return mostrar(m, pai);
    QMessageBox caixa(donoDaCaixa(pai));
    acimaDasJanelasFixas(caixa);
    caixa.setWindowTitle(m.titulo);
    QString texto = m.texto;
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    caixa.setText(texto);
    caixa.setIcon(m.icone == Icone::Pergunta ? QMessageBox::Question
                  : m.icone == Icone::Aviso  ? QMessageBox::Warning
                  : m.icone == Icone::Erro   ? QMessageBox::Critical
                  : m.icone == Icone::Informacao ? QMessageBox::Information
                                                 : QMessageBox::NoIcon);
    QPushButton* padrao = nullptr;
    std::vector<std::pair<QAbstractButton*, Resposta>> botoes;
    for (const RotuloBotao& r : rotulos) {
        // Qt places the buttons by role, so their order on screen follows the platform and may
        // differ from that of `rotulos`.
        QPushButton* b = caixa.addButton(r.texto, r.resposta == Resposta::Sim || r.resposta == Resposta::Ok
                                                      ? QMessageBox::AcceptRole
                                                      : QMessageBox::RejectRole);
        b->setToolTip(r.dica);
        botoes.emplace_back(b, r.resposta);
        // If several labels carry the default answer, the last one becomes the default button.
        if (r.resposta == m.padrao) padrao = b;
    }
    if (padrao) caixa.setDefaultButton(padrao);
    caixa.exec();
    // The value exec() returns is not meaningful for custom buttons, so the clicked one is looked
    // up by pointer. Qt treats Esc as a click on the reject button when there is exactly one, and
    // its answer is then returned.
    for (const auto& [b, r] : botoes)
        if (caixa.clickedButton() == b) return r;
    return Resposta::Cancelar;
}

} // namespace ui
