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

#include <initializer_list>
#include <utility>

class TCampoData : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateChanged USER true)
public:
    explicit TCampoData(const QDate& data = {}, QWidget* pai = nullptr);
    explicit TCampoData(QWidget* pai) : TCampoData(QDate(), pai) {}

    // The typed date; invalid when the text is not one.
    QDate date() const;
    // Shows `data` (an invalid date empties the field); dateChanged when it
    // is another date.
    void setDate(const QDate& data);
    // Nothing typed: no digit in the field.
    bool vazio() const;
    // The typed date, or Excecao "A data <qual> 'texto' não é uma data válida."
    QDate dataOuFalha(const QString& qual) const;
    // Each field's date checked in order: at the first that is not a date,
    // its message is shown, it takes the focus and false is returned.
    static bool conferidas(std::initializer_list<std::pair<TCampoData*, QString>> campos);

    // The format shown and typed: digits and the separators of
    // "dd/MM/yyyy" (the default) or "MM/yyyy", whose date is the month's 1st.
    void setDisplayFormat(const QString& formato);
    QString displayFormat() const { return formato_; }
    // Alt+Down or F4 opens a calendar below the field; a day picked there
    // is the field's date.
    void setCalendarPopup(bool ligado) { calendario_ = ligado; }
    bool calendarPopup() const { return calendario_; }

Q_SIGNALS:
    // The text became a valid date other than the last one.
    void dateChanged(const QDate& data);

protected:
    // Focused other than by the mouse (Tab, a shortcut, the window opening),
    // the whole text is selected from its start: a masked line edit would
    // put the cursor after the last digit, where nothing typed goes in.
    void focusInEvent(QFocusEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void abrirCalendario();

    QDate ultima_;
    QString formato_ = QStringLiteral("dd/MM/yyyy");
    bool calendario_ = false;
};
