#pragma once
// What a grid text becomes in a workbook cell, so that a spreadsheet can add up numbers and
// order dates while it shows the texts the grid shows: a number the locale reads (digits, its
// decimal separator, a minus sign; no leading zero, no group separator, at most 15 significant
// digits) or a date or time in one of the grid's display forms becomes a number with a format
// that shows the same text; anything else stays text ("007", "+49 30 1234", "1,250").
#include "controls/typeddate.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvo {

struct WorkbookValue {
    bool isText = true;
    double number = 0;    // the number, or the date as a serial day number (days since 1899-12-30)
    QString numberFormat; // the workbook's format code that shows the text again
};

class WorkbookValueReader {
public:
    // Two-digit years are read as typed dates are, in the window around `today`'s year.
    WorkbookValueReader(const QLocale &locale, QDate today);
    WorkbookValue read(const QString &text) const;

private:
    std::optional<WorkbookValue> number(const QString &text) const;
    std::optional<WorkbookValue> dateOrTime(const QString &text) const;
    std::optional<WorkbookValue> readDateOrTime(const QString &text) const;

    QLocale m_locale;
    QDate m_today;
    struct ShownForm {
        QString qtFormat;
        QString workbookFormat; // empty when the workbook has no format for it
        TypedParts parts;
    };
    QList<ShownForm> m_dateForms;
    // Dates repeat down a column and take far longer to read than to look up; bounded.
    mutable QHash<QString, std::optional<WorkbookValue>> m_readDates;
};

// The workbook's format code for a Qt date-time format ("dd.MM.yy" -> "dd\.mm\.yy"); empty when
// a part of it has no counterpart. Separators are escaped so no spreadsheet localises them.
QString workbookDateFormat(const QString &qtFormat);

} // namespace tarvo
