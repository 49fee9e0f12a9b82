/*
 * Holds the application's single Qt style sheet as one string literal, and the function that
 * installs it together with the default font. Rules select only by widget class, object name,
 * pseudo-state and two dynamic properties, so a widget gets its look from the object name it is
 * given. The sheet sets sizes, weights and colours but never a font family, so the family always
 * comes from the application font that apply_style sets. Descendants of the widget that receives
 * the sheet inherit it, so it is given to the top-level window.
 */
#include "ui/kit/style.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

#include "app/platform.h"

// The first rule gives every widget the page colour and a 16 px regular font, so a container that
// should let the colour beneath it show through is given an object name with a transparent
// background, as transparentBox, photoGrid and workTypesContent are. The arrow pictures use the :/
// prefix, which Qt resolves in its resource system, so arrow_up.png and arrow_down.png have to be
// compiled into the program's resources. QStringLiteral keeps the text in static data, and the
// widget that receives the string parses it.
QString style_sheet() {
    // Between rules of equal specificity the later one wins, but an object-name selector such as
    // QPushButton#primary outranks the bare QPushButton rule wherever it stands; that is why the
    // disabled block at the end has to repeat every named button. Rules with [wrongDate="true"] or
    // [compact="true"] match dynamic properties, which Qt checks when a widget is polished. Code
    // that flips such a property at run time must unpolish and polish the widget, or set the sheet
    // again, before the new look shows.
    return QStringLiteral(R"QSS(
QWidget { background: #f3f7ef; color: #132019; font-size: 16px; font-weight: 400; }
/* Labels with a margin would otherwise get an automatic text indent. */
QLabel { background: transparent; font-weight: 400; qproperty-indent: 0; }

QPushButton {
    background: #ffffff; border: 1px solid #cfdcd3; border-radius: 8px; min-height: 40px;
    padding: 6px 14px; font-size: 15px; font-weight: 600; color: #102018;
}
QPushButton:hover { background: #f3f8f2; border-color: #2a704d; }

QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateEdit {
    background: #ffffff; border: 1px solid #cbd8cf; border-radius: 8px; min-height: 42px;
    padding: 6px 10px; font-size: 15px; color: #132019;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QSpinBox:focus,
QDoubleSpinBox:focus, QDateEdit:focus { border: 2px solid #2a704d; background: #ffffff; }
DateEdit[wrongDate="true"] { border: 2px solid #c0392b; background: #fdecea; }
/* Once the frame is styled Qt draws the native arrow buttons as dark boxes; plain chevrons instead. */
QComboBox::drop-down, QDateEdit::drop-down { border: none; width: 32px; }
QComboBox::down-arrow, QDateEdit::down-arrow { image: url(:/arrow_down.png); width: 12px; height: 8px; }
QSpinBox::up-button, QSpinBox::down-button, QDoubleSpinBox::up-button,
QDoubleSpinBox::down-button, QDateEdit::up-button, QDateEdit::down-button {
    border: none; width: 26px;
}
QSpinBox::up-arrow, QDoubleSpinBox::up-arrow, QDateEdit::up-arrow {
    image: url(:/arrow_up.png); width: 10px; height: 7px;
}
QSpinBox::down-arrow, QDoubleSpinBox::down-arrow, QDateEdit::down-arrow {
    image: url(:/arrow_down.png); width: 10px; height: 7px;
}
/* The page-colour rule for every widget leaves scroll bars as bare lines; give them a plain handle. */
QScrollBar:vertical { background: transparent; width: 12px; margin: 2px; border: none; }
QScrollBar:horizontal { background: transparent; height: 12px; margin: 2px; border: none; }
QScrollBar::handle { background: #cbd8cf; border-radius: 4px; }
QScrollBar::handle:vertical { min-height: 32px; }
QScrollBar::handle:horizontal { min-width: 32px; }
QScrollBar::handle:hover { background: #9fb3a6; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
/* Qt 6.4 style sheets have no placeholder colour (the property only warns there); it derives
   #898f8c from the text colour, next to the intended #89958d. */
QWidget#photoGrid { background: transparent; }

QTableView {
    background: #ffffff; border: 1px solid #d4dfd7; border-radius: 10px; gridline-color: #e1e9e3;
    selection-background-color: #d8efe0; selection-color: #17241b;
    alternate-background-color: #f7faf4; font-size: 15px; color: #17241b;
}
QTableView::item { padding: 6px; }
/* Column headers only: row headers at this height would lift every row above 40 px. */
QHeaderView::section:horizontal {
    background: #e7f1e7; border: none; border-bottom: 1px solid #cbd8cf; padding: 8px;
    min-height: 46px; font-size: 15px; font-weight: 600; color: #25352b;
}
QCalendarWidget QWidget { alternate-background-color: #e7f1e7; }

QWidget#transparentBox { background: transparent; }
QFrame#sidebarWrap { background: #e7f1e7; border-right: 1px solid #d4dfd7; }
QListWidget#sidebar {
    background: #e7f1e7; border: none; padding: 14px 10px; font-size: 16px; font-weight: 600;
    color: #122018; outline: none;
}
QListWidget#sidebar::item { min-height: 42px; padding: 6px 16px; border-radius: 8px; }
QListWidget#sidebar::item:selected {
    background: #ffffff; color: #174d34; border: 1px solid #d2ddd5; font-size: 17px;
    font-weight: 600;
}
QLabel#sidebarEmblem { background: transparent; padding: 10px 18px 0px 18px; }

QLabel#pageTitle { color: #0f1d16; font-size: 30px; font-weight: 700; margin-bottom: 8px; }
QLabel#sectionTitle { color: #0f1d16; font-size: 22px; font-weight: 600; margin-bottom: 8px; }
QLabel#blockTitle { color: #0f1d16; font-size: 21px; font-weight: 600; margin-top: 8px; }
QLabel#fieldLabel { color: #4e5f56; font-size: 15px; font-weight: 600; }
QLabel#muted { color: #5f6f66; font-size: 15px; }
QLabel#metricTitle { color: #53645a; font-size: 16px; font-weight: 400; }
QLabel#metricValue { font-size: 30px; font-weight: 700; color: #0d1a13; }

QLabel#todayDate { font-size: 16px; font-weight: 500; color: #15251b; }
QLabel#todayWork { font-size: 18px; font-weight: 600; color: #0f1d16; }
QLabel#todayClientName { font-size: 18px; font-weight: 600; color: #0f1d16; }
QLabel#todayText { font-size: 16px; color: #314138; }
QLabel#todayEmpty {
    color: #6a766e; border: 1px dashed #cfdcd3; border-radius: 8px; padding: 18px; font-size: 16px;
}
QLabel#todayTableHeader {
    color: #56655d; font-size: 15px; font-weight: 600; padding: 8px 10px;
    border-bottom: 1px solid #d4dfd7;
}
QLabel#todayTableText { font-size: 16px; font-weight: 400; color: #17241b; }
QLabel#todayTableClient { font-size: 16px; font-weight: 600; color: #17241b; }
QLabel#todayTableMuted { font-size: 16px; font-weight: 400; color: #5f6f66; }
QLabel#statusPill {
    background: #d8efe0; color: #145235; border-radius: 8px; padding: 5px 10px; font-size: 15px;
    font-weight: 600;
}

QFrame#metric, QFrame#panel, QFrame#todayItem, QFrame#clientJobCard, QFrame#callCard,
QFrame#photoThumb { background: #ffffff; border: 1px solid #d4dfd7; border-radius: 10px; }
QListView#todayCards { background: transparent; border: none; }
QTableView#todayTable { background: #ffffff; border: none; border-radius: 0; font-size: 16px; }
QTableView#todayTable QHeaderView::section:horizontal {
    background: #ffffff; color: #56655d; font-size: 15px; font-weight: 600; padding: 8px 10px;
    border: none; border-bottom: 1px solid #d4dfd7; min-height: 20px;
}
QFrame#todayTableCell { background: #ffffff; border: none; border-bottom: 1px solid #d4dfd7; }
QLabel#photoImage { background: #eef5ee; border: 1px solid #d4dfd7; border-radius: 8px; }
QFrame#backupCard { background: #ffffff; border: none; border-radius: 8px; padding: 0px; }
QScrollArea#clientScroll { background: #ffffff; border: 1px solid #d4dfd7; border-radius: 10px; }

QListWidget#todayList {
    background: #ffffff; border: 1px solid #d4dfd7; border-radius: 10px; font-size: 16px;
    padding: 8px;
}
QListWidget#todayList::item {
    border: 1px solid #d4dfd7; border-radius: 8px; padding: 12px; margin: 6px; min-height: 74px;
}
QListWidget#todayList::item:selected { background: #d8efe0; color: #132019; }

QLabel#callDate {
    background: #fff0d8; color: #7a4a00; border-radius: 8px; padding: 5px 10px; font-size: 15px;
    font-weight: 600;
}
QPushButton#callCopy, QPushButton#callNeutral, QPushButton#callNeutralActive,
QPushButton#callAssigned, QPushButton#callAssignedIdle, QPushButton#callRefused,
QPushButton#callRefusedIdle, QPushButton#callRemove {
    min-height: 36px; max-height: 40px; padding: 5px 12px; font-size: 15px; font-weight: 600;
    border-radius: 8px;
}
QPushButton#callCopy { background: #ffffff; color: #145235; border-color: #9fceb0; }
QPushButton#callNeutral { background: #ffffff; color: #4e5f56; border-color: #cfdad2; }
QPushButton#callNeutralActive { background: #edf3ee; color: #4e5f56; border-color: #c2d0c7; }
QPushButton#callAssignedIdle { background: #ffffff; color: #145235; border-color: #9fceb0; }
QPushButton#callAssigned { background: #d8efe0; color: #145235; border-color: #9fceb0; }
QPushButton#callRefusedIdle { background: #ffffff; color: #8a352f; border-color: #e3b7b2; }
QPushButton#callRefused { background: #f7dfdc; color: #8a352f; border-color: #e3b7b2; }
QPushButton#callRemove { background: #ffffff; color: #5f4d48; border-color: #d8c9c4; }
/* A call card narrower than its six buttons at full size (the window on a screen of 1280 to
   about 1500 px) shows them in a smaller type with less padding, still in one row. */
QFrame#callCard QPushButton[compact="true"] {
    min-height: 0px; padding: 4px 5px; font-size: 12px; font-weight: 500;
}

QFrame#calendarDay {
    background: #ffffff; border: 1px solid #d4dfd7; border-radius: 10px; min-height: 124px;
}
QFrame#calendarDayOut {
    background: #fafcf7; color: #8d9a91; border: 1px solid #e4ebe5; border-radius: 10px;
    min-height: 124px;
}
QLabel#calendarWeekday { color: #65736b; font-size: 16px; font-weight: 800; padding-left: 4px; }
QLabel#calendarDayNumber { font-size: 20px; font-weight: 900; }
QLabel#calendarCount {
    background: #dff1e5; color: #23543b; border-radius: 8px; padding: 4px 8px; font-size: 14px;
    font-weight: 800;
}

QPushButton#primary { background: #287047; color: #ffffff; border-color: #287047; }
QPushButton#primary:hover { background: #1f613c; border-color: #1f613c; }
QPushButton#danger { color: #a83d36; border-color: #e7c2bd; }
QPushButton#archiveTab:checked { background: #dff1e5; color: #1f613c; border-color: #b8d9c3; }
QPushButton#smallButton { min-height: 32px; padding: 4px 8px; font-size: 13px; font-weight: 500; }
QPushButton#calendarEventButton { text-align: left; padding: 8px 12px; }
QPushButton#workTypeChip {
    background: #d8efe0; color: #145235; border-color: transparent; text-align: left;
}
QPushButton#workTypeChip:hover { background: #c5e3d0; border-color: #9ac8ab; }
QWidget#workTypesContent { background: transparent; border: none; }

QProgressBar#reportBar {
    background: #e5ece5; border: none; border-radius: 6px; min-height: 10px; max-height: 10px;
}
QProgressBar#reportBar::chunk { background: #b97920; border-radius: 6px; }

/* Disabled controls take the muted text on the page colour, so an action that is not available
   never looks like one that is. Named buttons are listed: their own colours outrank the kind's. */
QPushButton:disabled, QPushButton#primary:disabled, QPushButton#danger:disabled,
QPushButton#archiveTab:disabled, QPushButton#workTypeChip:disabled, QPushButton#callCopy:disabled,
QPushButton#callNeutral:disabled, QPushButton#callNeutralActive:disabled,
QPushButton#callAssigned:disabled, QPushButton#callAssignedIdle:disabled,
QPushButton#callRefused:disabled, QPushButton#callRefusedIdle:disabled,
QPushButton#callRemove:disabled,
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QComboBox:disabled,
QSpinBox:disabled, QDoubleSpinBox:disabled, QDateEdit:disabled {
    background: #f3f7ef; color: #5f6f66; border-color: #d4dfd7;
}
)QSS");
}

// The point size of 11 shows only where the sheet does not reach. Inside the styled window the
// QWidget rule sets 16 px for every widget, and named rules set other pixel sizes. So there the
// application font supplies the family alone, while a widget outside that window, such as a
// parentless dialog, keeps the 11-point font.
void apply_style(QWidget* window) {
    // QApplication::setFont becomes the default for widgets created afterwards as well. So pages
    // that are built later, after this call, still get this family without any further call.
    QApplication::setFont(QFont(platform::ui_font_family(), 11));
    // A null window still gets the application font but no sheet. Calling this again replaces the
    // window's sheet, and Qt then restyles every descendant.
    if (window) window->setStyleSheet(style_sheet());
}
