#include "platform/ui/CampoData.h"

#include "platform/Excecao.h"

#include <QFocusEvent>

namespace {
const QString FORMATO = QStringLiteral("dd/MM/yyyy");
}

TCampoData::TCampoData(const QDate& data, QWidget* pai) : QLineEdit(pai) {
    setInputMask(QStringLiteral("99/99/9999"));
    setDate(data);
    connect(this, &QLineEdit::textChanged, this, [this] {
        const QDate d = date();
        if (!d.isValid() || d == ultima_) return;
        ultima_ = d;
        Q_EMIT dateChanged(d);
    });
}

QDate TCampoData::date() const { return QDate::fromString(text(), FORMATO); }

void TCampoData::setDate(const QDate& data) {
    ultima_ = data;
    setText(data.isValid() ? data.toString(FORMATO) : QString());
}

QDate TCampoData::dataOuFalha(const QString& qual) const {
    const QDate d = date();
    if (!d.isValid())
        throw Excecao(QStringLiteral("A data %1 '%2' não é uma data válida.").arg(qual, displayText()));
    return d;
}

void TCampoData::focusInEvent(QFocusEvent* evento) {
    QLineEdit::focusInEvent(evento);
    const Qt::FocusReason r = evento->reason();
    if (r != Qt::MouseFocusReason && r != Qt::PopupFocusReason) {
        setCursorPosition(0);
        selectAll();
    }
}
