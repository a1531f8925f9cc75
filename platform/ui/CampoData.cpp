/*
 * A masked line edit whose date is parsed from the whole text at every change. Typing, setDate and
 * the calendar all end in a text change, so the handler connected in the constructor is the one
 * place that emits dateChanged. ultima_ holds the last date announced there, which silences
 * repeats and serves as a fallback while the text is not a date.
 */
#include "platform/ui/CampoData.h"

#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>

TCampoData::TCampoData(const QDate& data, QWidget* pai) : QLineEdit(pai) {
    setInputMask(QStringLiteral("99/99/9999"));
    // Set before the connection below, so the starting date raises no dateChanged.
    setDate(data);
    connect(this, &QLineEdit::textChanged, this, [this] {
        const QDate d = date();
        // A half-typed text leaves ultima_ alone, so completing the same date again announces
        // nothing.
        if (!d.isValid() || d == ultima_) return;
        ultima_ = d;
        Q_EMIT dateChanged(d);
    });
}

QDate TCampoData::date() const { return QDate::fromString(text(), formato_); }

// Emptying the field also forgets ultima_, so setting the same date afterwards is announced again.
void TCampoData::setDate(const QDate& data) {
    // A new date told by dateChanged, as the operator's are.
    if (!data.isValid()) ultima_ = QDate();
    setText(data.isValid() ? data.toString(formato_) : QString());
}

// The mask's separators stay in text() when nothing is typed ("//"), so an isEmpty() test would
// not do.
bool TCampoData::vazio() const {
    for (const QChar c : text())
        if (c.isDigit()) return false;
    return true;
}

QDate TCampoData::dataOuFalha(const QString& qual) const {
    const QDate d = date();
    if (!d.isValid())
        throw Excecao(QStringLiteral("A data %1 '%2' não é uma data válida.").arg(qual, displayText()));
    return d;
}

// The base class places the cursor for the mask, so the selection has to come after it. A click
// keeps its own cursor position, and focus coming back from a popup leaves the selection as it
// was.
void TCampoData::focusInEvent(QFocusEvent* evento) {
    QLineEdit::focusInEvent(evento);
    const Qt::FocusReason r = evento->reason();
    if (r != Qt::MouseFocusReason && r != Qt::PopupFocusReason) {
        setCursorPosition(0);
        selectAll();
    }
}

bool TCampoData::conferidas(std::initializer_list<std::pair<TCampoData*, QString>> campos) {
    for (const auto& [campo, qual] : campos) {
        try {
            campo->dataOuFalha(qual);
        } catch (const Excecao& e) {
            ui::erro(e.mensagem());
            // This reason makes focusInEvent select the whole text, so typing replaces the wrong
            // date.
            campo->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

void TCampoData::setDisplayFormat(const QString& formato) {
    // Read while formato_ still matches the text; after the change the old text would no longer
    // parse.
    const QDate d = date().isValid() ? date() : ultima_;
    formato_ = formato;
    QString mascara = formato;
    // "MM/yyyy" becomes the mask "99/9999". A field showing 15/11/2024 then shows 11/2024, which
    // reads back as 01/11/2024.
    for (QChar& c : mascara)
        if (c.isLetter()) c = QLatin1Char('9');
    setInputMask(mascara);
    setDate(d);
}

void TCampoData::keyPressEvent(QKeyEvent* evento) {
    const bool abrir = evento->key() == Qt::Key_F4 ||
                       (evento->key() == Qt::Key_Down && (evento->modifiers() & Qt::AltModifier));
    if (calendario_ && abrir && isEnabled() && !isReadOnly()) {
        abrirCalendario();
        return;
    }
    QLineEdit::keyPressEvent(evento);
}

void TCampoData::abrirCalendario() {
    auto* c = new QCalendarWidget(this);
    c->setWindowFlags(Qt::Popup);
    c->setAttribute(Qt::WA_DeleteOnClose);
    // Opens on the typed date, else the last announced one, else today.
    c->setSelectedDate(date().isValid() ? date() : (ultima_.isValid() ? ultima_ : QDate::currentDate()));
    QPointer<TCampoData> eu(this);
    connect(c, &QCalendarWidget::activated, this, [eu, c](const QDate& d) {
        // Written as typed: the text changes and dateChanged follows.
        if (eu) eu->setText(d.toString(eu->formato_));
        c->close();
    });
    // One click picks the day, through the same handler as activation by Enter.
    connect(c, &QCalendarWidget::clicked, c, [c](const QDate&) { Q_EMIT c->activated(c->selectedDate()); });
    c->move(mapToGlobal(QPoint(0, height())));
    c->show();
    c->setFocus(Qt::PopupFocusReason);
}
