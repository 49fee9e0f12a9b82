#pragma once
// Small hand-made documents shared by the document output tests.
#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

#include "documents/core/built_document.h"

// Two rows with the characters that markup and spreadsheets care about: an ampersand and a tag,
// an apostrophe, a line break, a control character, a formula and a semicolon.
inline PrintableDocument two_row_document() {
    PrintableDocument printable;
    printable.identity = {QStringLiteral("Кронлист"), QStringLiteral("ООО \"Клён\" · Григорий")};
    printable.document.title = QStringLiteral("Журнал работ");
    printable.document.headers = {QStringLiteral("Дата"), QStringLiteral("Клиент"),
                                  QStringLiteral("Работа")};
    printable.document.rows = {
        {QStringLiteral("05.03.2025"), QStringLiteral("Иванов & сын <b>"),
         QStringLiteral("Обрезка 'сухих' ветвей\nи вывоз")},
        {QStringLiteral("06.03.2025"), QStringLiteral("Петров\x01 Сад; дом"),
         QStringLiteral("=1+2")},
    };
    printable.period_text = QStringLiteral("01.03.2025 - 31.03.2025");
    printable.made_on = QStringLiteral("16.12.2026");
    return printable;
}

// rows × columns of plain texts, headers "Колонка 1", ...
inline PrintableDocument wide_document(int columns, int rows) {
    PrintableDocument printable = two_row_document();
    printable.document.headers.clear();
    printable.document.rows.clear();
    for (int c = 1; c <= columns; ++c)
        printable.document.headers << QStringLiteral("Колонка %1").arg(c);
    for (int r = 1; r <= rows; ++r) {
        QStringList row;
        for (int c = 1; c <= columns; ++c) row << QStringLiteral("Ячейка %1.%2").arg(r).arg(c);
        printable.document.rows << row;
    }
    return printable;
}

inline QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// Width and height of the first page of a PDF in points, from its media box.
inline QSizeF pdf_page_size(const QByteArray& pdf) {
    static const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// A year of jobs as the documents list them: dates, phones written in several ways (one with a
// second phone), amounts, statuses, long client names and addresses, notes of many words and
// one unbroken 300-character word. Every row holds a different phone.
inline PrintableDocument jobs_document(int rows) {
    PrintableDocument printable = two_row_document();
    printable.document.title = QStringLiteral("Работы за период");
    printable.document.headers = {
        QStringLiteral("Дата"),       QStringLiteral("Клиент"),    QStringLiteral("Адрес"),
        QStringLiteral("Телефон"),    QStringLiteral("Вид работы"), QStringLiteral("Стоимость"),
        QStringLiteral("Получено"),   QStringLiteral("Статус"),    QStringLiteral("Примечание")};
    printable.document.rows.clear();
    const QStringList statuses = {QStringLiteral("Запланировано"),
                                  QStringLiteral("Требуется позвонить"),
                                  QStringLiteral("Выполнено")};
    for (int r = 0; r < rows; ++r) {
        const QString phone =
            r % 3 == 0   ? QStringLiteral("+7951852%1").arg(1000 + r, 4, 10, QChar(u'0'))
            : r % 3 == 1 ? QStringLiteral("8 (951) 515-%1-%2")
                               .arg(10 + r % 90)
                               .arg(10 + r / 90 % 90)
                         : QStringLiteral("8999248%1 / +7 900 111-%2-%3")
                               .arg(1000 + r, 4, 10, QChar(u'0'))
                               .arg(10 + r % 90)
                               .arg(10 + r / 90 % 90);
        QString note = QStringLiteral("Удаление аварийной березы у забора, вывоз порубочных "
                                      "остатков, согласовать подъезд с соседями; заметка %1")
                           .arg(r);
        if (r == 7) note = QString(300, QChar(u'Ж'));
        printable.document.rows << QStringList{
            QDate(2026, 1, 1).addDays(r % 365).toString(QStringLiteral("dd.MM.yyyy")),
            QStringLiteral("Константинопольский-Новосельцев Александр %1").arg(r),
            QStringLiteral("Ленинградская область, Гатчинский район, пос. Сиверский, ул. "
                           "Садовая, д. %1")
                .arg(r + 1),
            phone,
            QStringLiteral("Санитарная обрезка кроны"),
            QStringLiteral("%1 500 ₽").arg(100 + r),
            r % 2 ? QStringLiteral("0 ₽") : QStringLiteral("%1 500 ₽").arg(100 + r),
            statuses[r % statuses.size()],
            note};
    }
    return printable;
}

// The phones of a cell: "a / b" holds two.
inline QStringList phones_of(const QString& cell) {
    return cell.split(QStringLiteral(" / "));
}

