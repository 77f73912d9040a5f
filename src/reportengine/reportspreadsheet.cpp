// SpreadsheetML 2003: the page header once, then one row per data row, in columns taken from
// where the master-data band places its texts. Cells keep the fill and frame of their text.
#include "reportengine/reportexport.h"

#include "platform/errors.h"
#include "platform/workprogress.h"

#include <QMap>
#include <QObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {

// Every element and attribute is written in this namespace.
const QString ns = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");

// Position and width come from item rectangles in millimetres; widths are converted to points when
// written.
struct Column {
    double x;
    double width;
};

// Creates one column per left edge of the master-data band's text items, rounded to 0.1, and uses
// the widest text at that edge as the column width. The page header is used only when master data
// gives no columns. Columns come out sorted by x because QMap orders its keys. For example, texts
// at 10.04 and 10.02 both round to 10.0 and share one column.
QList<Column> columnsOf(const ReportTemplate &tpl)
{
    QMap<double, double> byX; // rounded x -> widest item there
    for (BandType type : {BandType::MasterData, BandType::PageHeader}) {
        if (const ReportBand *band = tpl.band(type)) {
            for (const ReportItem &item : band->items) {
                if (item.kind == ItemKind::Text) {
                    const double x = std::round(item.rect.x() * 10) / 10;
                    byX[x] = std::max(byX.value(x), item.rect.width());
                }
            }
        }
        if (!byX.isEmpty())
            break; // the header shapes the columns only when there is no master-data text
    }
    QList<Column> columns;
    for (auto it = byX.cbegin(); it != byX.cend(); ++it)
        columns << Column{it.key(), it.value()};
    return columns;
}

// The column that overlaps the item most; the nearest by left edge when none overlaps.
int columnFor(const QList<Column> &columns, const QRectF &r)
{
    // An overlapping column scores its overlap. A column with no overlap scores minus its distance
    // minus 1e6, so any overlap beats every non-overlapping column. Because the comparison is
    // strict, ties go to the leftmost column. For example, an item from 5 to 25 against columns at
    // 0 and 20, each 10 wide, overlaps both by 5 and goes to column 0.
    int best = 0;
    double bestScore = -1e9;
    for (int i = 0; i < columns.size(); ++i) {
        const double overlap = std::min(r.right(), columns[i].x + columns[i].width) - std::max(r.left(), columns[i].x);
        const double score = overlap > 0 ? overlap : -std::abs(r.left() - columns[i].x) - 1e6;
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best;
}

struct Cell {
    QString text;
    QVariant number;
    const ReportItem *style = nullptr; // of the cell's first text
};

// How a cell looks: the header's bold, and the fill and frame its text has on the page.
struct CellStyle {
    bool bold = false;
    QColor fill;  // invalid: none
    QColor frame; // invalid: none
    // Border weight from 1 to 3; stays 0 when there is no frame.
    int weight = 0;

    bool isPlain() const { return !bold && !fill.isValid() && !frame.isValid(); }
    // Styles that look the same get the same key, so they share one Style element in the file.
    QString key() const
    {
        return QStringLiteral("%1|%2|%3|%4")
            .arg(int(bold))
            .arg(fill.isValid() ? fill.name() : QString(), frame.isValid() ? frame.name() : QString())
            .arg(weight);
    }
};

// Bold comes only from the header flag, never from the item's font. A fill is kept only when it is
// valid and not fully transparent.
CellStyle styleOf(const Cell &cell, bool header)
{
    CellStyle s;
    s.bold = header;
    if (!cell.style)
        return s;
    if (cell.style->fill.isValid() && cell.style->fill.alpha() > 0)
        s.fill = cell.style->fill;
    if (cell.style->border > 0) {
        s.frame = cell.style->borderColour;
        // Thin, medium and thick lines, as near to the printed width as they come.
        s.weight = std::clamp(int(std::lround(cell.style->border / 0.35)), 1, 3);
    }
    return s;
}

using Row = QList<Cell>;

// The first text in a column sets the cell's text, number and style. Each later text in the same
// column is appended after a space, and the number is dropped so the cell is written as a string.
// Non-text items are ignored, and so is every item when there are no columns.
void addToRow(Row &row, const QList<Column> &columns, const PreparedItem &item)
{
    if (item.source->kind != ItemKind::Text || columns.isEmpty())
        return;
    Cell &cell = row[columnFor(columns, item.rect)];
    if (cell.text.isEmpty() && !cell.number.isValid()) {
        cell.text = item.text;
        cell.number = item.number;
        cell.style = item.source;
    } else {
        cell.text += QLatin1Char(' ') + item.text;
        cell.number = QVariant();
    }
}

struct Rows {
    QList<Row> rows;
    bool header = false; // the first row holds the page header
};

// The header row comes only from the first page's page-header texts. Master-data items start a new
// row whenever their row number changes. Items from other bands are skipped without resetting
// currentRow, so a data row that continues onto the next page stays one spreadsheet row.
Rows rowsOf(const PreparedReport &report, const QList<Column> &columns)
{
    Rows out;
    if (report.pages.isEmpty())
        return out;
    // Each row has one cell per column, so the index from columnFor is always in range.
    Row header(columns.size());
    for (const PreparedItem &item : report.pages.first().items) {
        if (item.band == BandType::PageHeader && item.source->kind == ItemKind::Text) {
            addToRow(header, columns, item);
            out.header = true;
        }
    }
    QList<Row> &rows = out.rows;
    if (out.header)
        rows << header;
    int currentRow = -1;
    for (const PreparedPage &page : report.pages) {
        for (const PreparedItem &item : page.items) {
            if (item.band != BandType::MasterData)
                continue;
            if (item.row != currentRow) {
                rows << Row(columns.size());
                currentRow = item.row;
            }
            addToRow(rows.last(), columns, item);
        }
    }
    return out;
}

// Styles by key, each with its ID, in the order of first use.
using StyleTable = QMap<QString, std::pair<QString, CellStyle>>;

// Gives each distinct non-plain style an ID of s1, s2, and so on, counted in the order the rows
// first use them. Plain cells get no style.
StyleTable stylesOf(const QList<Row> &rows, bool hasHeader)
{
    StyleTable styles;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (const Cell &cell : rows[r]) {
            const CellStyle style = styleOf(cell, hasHeader && r == 0);
            if (!style.isPlain() && !styles.contains(style.key()))
                styles.insert(style.key(), {QStringLiteral("s%1").arg(styles.size() + 1), style});
        }
    }
    return styles;
}

// Writes the bold font, a solid interior fill, and four borders with the same weight and colour.
// Colours are written as upper-case #RRGGBB.
void writeStyle(QXmlStreamWriter &w, const QString &id, const CellStyle &s)
{
    w.writeStartElement(ns, QStringLiteral("Style"));
    w.writeAttribute(ns, QStringLiteral("ID"), id);
    if (s.bold) {
        w.writeEmptyElement(ns, QStringLiteral("Font"));
        w.writeAttribute(ns, QStringLiteral("Bold"), QStringLiteral("1"));
    }
    if (s.fill.isValid()) {
        w.writeEmptyElement(ns, QStringLiteral("Interior"));
        w.writeAttribute(ns, QStringLiteral("Color"), s.fill.name().toUpper());
        w.writeAttribute(ns, QStringLiteral("Pattern"), QStringLiteral("Solid"));
    }
    if (s.frame.isValid()) {
        w.writeStartElement(ns, QStringLiteral("Borders"));
        for (const char *side : {"Left", "Top", "Right", "Bottom"}) {
            w.writeEmptyElement(ns, QStringLiteral("Border"));
            w.writeAttribute(ns, QStringLiteral("Position"), QLatin1String(side));
            w.writeAttribute(ns, QStringLiteral("LineStyle"), QStringLiteral("Continuous"));
            w.writeAttribute(ns, QStringLiteral("Weight"), QString::number(s.weight));
            w.writeAttribute(ns, QStringLiteral("Color"), s.frame.name().toUpper());
        }
        w.writeEndElement();
    }
    w.writeEndElement();
}

// The StyleID is looked up with the same key that stylesOf used, so every non-plain style is in
// the table.
void writeCell(QXmlStreamWriter &w, const Cell &cell, bool header, const StyleTable &styles)
{
    w.writeStartElement(ns, QStringLiteral("Cell"));
    const CellStyle style = styleOf(cell, header);
    if (!style.isPlain())
        w.writeAttribute(ns, QStringLiteral("StyleID"), styles.value(style.key()).first);
    w.writeStartElement(ns, QStringLiteral("Data"));
    const bool isNumber = cell.number.isValid();
    w.writeAttribute(ns, QStringLiteral("Type"), isNumber ? QStringLiteral("Number") : QStringLiteral("String"));
    // Doubles are written with 17 significant digits so the value reads back unchanged; other
    // numbers are written through toLongLong.
    if (!isNumber)
        w.writeCharacters(withoutControlCharacters(cell.text));
    else if (cell.number.typeId() == QMetaType::Double)
        w.writeCharacters(QString::number(cell.number.toDouble(), 'g', 17));
    else
        w.writeCharacters(QString::number(cell.number.toLongLong()));
    w.writeEndElement();
    w.writeEndElement();
}

} // namespace

// QXmlStreamWriter refuses control characters (and only flags an error), so they go first.
QString withoutControlCharacters(const QString &text)
{
    // Keeps tab, LF and CR, and everything from 0x20 up; any other code unit below 0x20 is
    // dropped, so "a\x01b" becomes "ab".
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            out += c;
    }
    return out;
}

QString worksheetName(const QString &wanted)
{
    QString name = withoutControlCharacters(wanted);
    name.remove(QRegularExpression(QStringLiteral(R"([\[\]:*?/\\])")));
    name = name.trimmed().left(31);
    return name.isEmpty() ? QStringLiteral("Report") : name;
}

void exportSpreadsheetXml(const PreparedReport &report, const QString &path)
{
    // Columns and rows are built before the file is opened, and styles are collected from them
    // because the Styles element must come before the worksheet.
    const QList<Column> columns = columnsOf(*report.source);
    const auto [rows, hasHeader] = rowsOf(report, columns);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Cannot write the file %1: %2").arg(path, file.errorString()));
    QXmlStreamWriter w(&file);
    w.setAutoFormatting(true);
    // The "ss" prefix and the default namespace both map to the same URI.
    w.writeNamespace(ns, QStringLiteral("ss"));
    w.writeDefaultNamespace(ns);
    w.writeStartDocument();
    // This processing instruction marks the XML as an Excel workbook so it opens in Excel.
    w.writeProcessingInstruction(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
    w.writeStartElement(ns, QStringLiteral("Workbook"));
    const StyleTable styles = stylesOf(rows, hasHeader);
    w.writeStartElement(ns, QStringLiteral("Styles"));
    for (const auto &[id, style] : styles)
        writeStyle(w, id, style);
    w.writeEndElement(); // Styles
    w.writeStartElement(ns, QStringLiteral("Worksheet"));
    w.writeAttribute(ns, QStringLiteral("Name"), worksheetName(report.title));
    w.writeStartElement(ns, QStringLiteral("Table"));
    for (const Column &c : columns) {
        w.writeEmptyElement(ns, QStringLiteral("Column"));
        // Millimetres become points: 25.4 mm is 72 pt, so a 30 mm column is written as 85.0.
        w.writeAttribute(ns, QStringLiteral("Width"), QString::number(c.width * 72 / 25.4, 'f', 1));
    }
    WorkProgress progress(QObject::tr("Writing row %1"), rows.size(), 64);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // If this throws on cancel, commit is never reached and QSaveFile leaves any existing file
        // untouched.
        progress.advanceOrAbort();
        w.writeStartElement(ns, QStringLiteral("Row"));
        for (const Cell &cell : rows[r])
            writeCell(w, cell, hasHeader && r == 0, styles);
        w.writeEndElement();
    }
    w.writeEndElement(); // Table
    w.writeEndElement(); // Worksheet
    w.writeEndElement(); // Workbook
    w.writeEndDocument();
    if (w.hasError() || !file.commit())
        throw FileError(QStringLiteral("Cannot write the file %1: %2").arg(path, file.errorString()));
}

} // namespace tarvo
