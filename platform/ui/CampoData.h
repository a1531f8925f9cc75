#pragma once
// A date typed whole, "dd/MM/yyyy": the digits go in as typed, the slashes
// stay in place, and the date is read from the whole text only. (A section
// editor such as QDateEdit checks each section against the others as they
// stand while the operator types: 31 typed as the day of a November date
// became 30, 29/02 typed over a common year became 28/02, and 31 typed over
// a February date lost its second digit.) The date is invalid while the text
// is not a date of the calendar; focused from the keyboard, the whole text
// is selected and typing replaces it.

#include <QDate>
#include <QLineEdit>

class TCampoData : public QLineEdit {
    Q_OBJECT
public:
    explicit TCampoData(const QDate& data = {}, QWidget* pai = nullptr);

    // The typed date; invalid when the text is not one.
    QDate date() const;
    // Shows `data` (an invalid date empties the field).
    void setDate(const QDate& data);
    // The typed date, or Excecao "A data <qual> 'texto' não é uma data válida."
    QDate dataOuFalha(const QString& qual) const;

Q_SIGNALS:
    // The text became a valid date other than the last one.
    void dateChanged(const QDate& data);

protected:
    // Focused other than by the mouse (Tab, a shortcut, the window opening),
    // the whole text is selected from its start: a masked line edit would
    // put the cursor after the last digit, where nothing typed goes in.
    void focusInEvent(QFocusEvent* evento) override;

private:
    QDate ultima_;
};
