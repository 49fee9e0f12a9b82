#pragma once
// The date field of every form: "dd.MM.yyyy" with a popup calendar, ISO text in and out,
// optionally able to hold no date at all. Never reacts to the mouse wheel.
//
// Typed digits replace the digit at the cursor (or at the start of the selection) and step over
// the dots, so a date can be typed over anywhere in the field. A typed separator ("." "," "/" "-")
// ends the day or the month, so "5.1.2027" and "05.01.2027" land whole. The typed text is read
// when the user is done (Enter, which then opens the calendar; leaving the field, a click, any
// other key); a text that names no date in range (31.02.2025) stays shown, marked as wrong, until
// it is corrected or Esc brings back the date the field held. Tab leaves the field; entering it
// by keyboard selects the whole date, so typing replaces it.
#include <QDate>
#include <QDateEdit>
#include <QString>

class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    // In an edit with the empty state this date stands for "no date".
    static inline const QDate EMPTY_DATE{1900, 1, 1};

    explicit DateEdit(bool allow_empty = false, QWidget* parent = nullptr);

    const bool allow_empty;

    // Empty or null text empties an edit that allows it; otherwise unparsable text gives today.
    void set_iso(const QString& text);
    // "" for an empty edit, else yyyy-MM-dd.
    QString iso() const;
    // Empties the edit; does nothing without the empty state.
    void clear_date();
    bool is_empty() const;
    // The date the popup calendar opens on: today for an empty or invalid value.
    QDate calendar_display_date() const;
    // Turns the popup calendar to calendar_display_date and selects it there.
    void prepare_calendar_popup();
    // Shows the popup calendar, prepared, as a press on the arrow does (Enter in the field).
    void open_calendar();
    // The field shows a typed text that names no date; date() still holds the last good one.
    bool shows_wrong_date() const;
    // Reads what was typed as the date now (a save may come by a key, with the focus still
    // here); false when the field shows a wrong date.
    bool finish_typing();
    // finish_typing for a dialog about to use the date: a wrong date is named in a warning
    // (with the field's label) and the focus put back on the field; false then.
    bool date_ready(const QString& label);
    // Wide enough for a whole date in the field's own font and style.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    QString textFromDateTime(const QDateTime& dt) const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool typed_format() const;
    bool type_digit(QChar digit);
    bool move_typing_cursor(int key);
    void type_separator();
    // Puts typed text in the field, unseen by the spin box's signals and its reading.
    void write_typed(const QString& text, int cursor);
    void mark_wrong(bool wrong);
    // A width that shows the widest date of the format whole.
    int date_width() const;
    // Takes the typed text as the date, or refuses it; false when refused.
    bool accept_typed_text();
    // Typed digits not yet read as the date; the spin box has not seen them.
    bool typing_ = false;
    // The refused text kept in view, empty when the field shows its date.
    QString wrong_text_;
    // The key being handled, so a separator the base reads as "next section" never leaves.
    int key_in_press_ = 0;
    // write_typed is at work.
    bool writing_typed_ = false;
};
