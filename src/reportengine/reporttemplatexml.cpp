// Reading and writing the template format. Templates come from files that anyone may edit, so
// every number is checked against a range before it sizes anything.
#include "reportengine/reporttemplate.h"

#include "platform/errors.h"
#include "reportengine/reportformat.h"
#include "reportengine/reportitemfields.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <cmath>

namespace tarvo {

namespace {

// load() checks this against the file's size before anything is read, so no file of more than
// 67108864 bytes is parsed.
constexpr qint64 maxFileBytes = 64 * 1024 * 1024;
// readBandContent checks the count before each item is appended, so a band read from a file holds
// at most this many items.
constexpr int maxItemsPerBand = 10000;
constexpr int maxTextLength = 100000;
// Counted in base64 characters of the trimmed element text, before decoding; the error message
// shows it shifted right by 20, that is 32.
constexpr qsizetype maxImageBase64 = 32 * 1024 * 1024;
// Upper bound for band heights and for both sides of a WIDTHxHEIGHT page size.
constexpr double maxLength = 2000; // mm, larger than any paper
constexpr int maxColumns = 100;

// Carries only the source name, so that every error names the file; fail and failAt throw
// ParseError and never return, which is why flag() and choice() end on a failAt with no return
// after it.
struct Reader {
    QString source;

    // A problem of the file as a whole.
    [[noreturn]] void fail(const QString &problem) const { throw ParseError(templateProblem(source, 0, problem)); }
    // A problem of one element or text: where it starts.
    [[noreturn]] void failAt(const QDomNode &n, const QString &problem) const
    {
        // templateProblem leaves the line out when lineNumber() gives 0.
        throw ParseError(templateProblem(source, n.lineNumber(), problem));
    }

    // A missing or empty attribute gives `fallback` without any range check; otherwise the trimmed
    // text must convert and lie in [min, max] inclusive. For example, height=" 12 " gives 12,
    // while "nan" or "inf" fail the isfinite test even when they convert.
    double number(const QDomElement &e, const char *name, double fallback, double min, double max) const
    {
        const QString raw = e.attribute(QLatin1String(name));
        if (raw.isEmpty())
            return fallback;
        bool ok = false;
        const double value = raw.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value) || value < min || value > max)
            failAt(e, QStringLiteral("attribute %1=\"%2\" of <%3> is not a number from %4 to %5")
                          .arg(QLatin1String(name), raw, e.tagName())
                          .arg(min)
                          .arg(max));
        return value;
    }

    bool flag(const QDomElement &e, const char *name, bool fallback) const
    {
        // Lower-cased first, so "TRUE" and "False" are accepted; anything but 1, 0, true or false,
        // such as "yes", is refused.
        const QString raw = e.attribute(QLatin1String(name)).trimmed().toLower();
        if (raw.isEmpty())
            return fallback;
        if (raw == QLatin1String("1") || raw == QLatin1String("true"))
            return true;
        if (raw == QLatin1String("0") || raw == QLatin1String("false"))
            return false;
        failAt(e,
               QStringLiteral("attribute %1=\"%2\" of <%3> is not 0 or 1").arg(QLatin1String(name), raw, e.tagName()));
    }

    QColor colour(const QDomElement &e, const char *name, QColor fallback) const
    {
        const QString raw = e.attribute(QLatin1String(name)).trimmed();
        if (raw.isEmpty())
            return fallback;
        // QColor::fromString alone would also take names and short forms; the prefix and length
        // test narrows them to "#RRGGBB", so "red" and "#f00" are refused while "#FF0000" and
        // "#ff0000" both pass.
        const QColor c = QColor::fromString(raw);
        if (!raw.startsWith(QLatin1Char('#')) || raw.size() != 7 || !c.isValid())
            failAt(e, QStringLiteral("attribute %1=\"%2\" of <%3> is not a colour #RRGGBB")
                          .arg(QLatin1String(name), raw, e.tagName()));
        return c;
    }

    // `table` holds pairs of a key and its value.
    template <class T, class Table>
    T choice(const QDomElement &e, const char *name, const Table &table, T fallback) const
    {
        // Works with any range of key/value pairs, a C array or a QList alike; keys match
        // case-insensitively and the first match wins, so "Landscape" selects
        // QPageLayout::Landscape.
        const QString raw = e.attribute(QLatin1String(name)).trimmed();
        if (raw.isEmpty())
            return fallback;
        for (const auto &[key, value] : table) {
            if (QAnyStringView::compare(raw, key, Qt::CaseInsensitive) == 0)
                return value;
        }
        failAt(e,
               QStringLiteral("attribute %1=\"%2\" of <%3> is not allowed").arg(QLatin1String(name), raw, e.tagName()));
    }
};

const std::pair<const char *, QPageLayout::Orientation> orientations[] = {{"portrait", QPageLayout::Portrait},
                                                                          {"landscape", QPageLayout::Landscape}};
const std::pair<const char *, ItemKind> itemKinds[] = {{"text", ItemKind::Text},
                                                       {"line", ItemKind::Line},
                                                       {"rect", ItemKind::Rect},
                                                       {"image", ItemKind::Image},
                                                       {"barcode", ItemKind::Barcode}};

// Reverse lookup used when writing; a value missing from the table falls back to the first key, so
// an orientation other than the two listed is written as "portrait".
template <class T, size_t N> const char *keyOf(const std::pair<const char *, T> (&table)[N], T value)
{
    for (const auto &[key, v] : table) {
        if (v == value)
            return key;
    }
    return table[0].first;
}

QPageSize parsePageSize(const Reader &r, const QDomElement &e)
{
    // A missing size attribute reads as A4. Qt's named sizes are tried first, case-insensitively,
    // by the key of every id but Custom.
    const QString raw = e.attribute(QStringLiteral("size"), QStringLiteral("A4")).trimmed();
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        if (id != QPageSize::Custom && QPageSize::key(QPageSize::PageSizeId(id)).compare(raw, Qt::CaseInsensitive) == 0)
            return QPageSize(QPageSize::PageSizeId(id));
    }
    // Only a lower-case 'x' separates the sides: "100x150" gives a 100 by 150 mm page, while
    // "100X150" splits into one part and fails.
    const QStringList wh = raw.split(QLatin1Char('x'));
    bool okW = false, okH = false;
    const double w = wh.value(0).toDouble(&okW), h = wh.value(1).toDouble(&okH);
    // Written as a negated conjunction so that a NaN side, for which every comparison is false, is
    // refused too.
    if (wh.size() != 2 || !okW || !okH || !(w >= 10 && w <= maxLength && h >= 10 && h <= maxLength))
        r.failAt(e, QStringLiteral("page size \"%1\" is neither a paper name nor WIDTHxHEIGHT in mm "
                                   "(10 to 2000)")
                        .arg(raw));
    // ExactMatch returns a standard size only when the dimensions match one exactly, so a custom
    // page is not replaced by a nearby paper.
    return QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

void readPage(const Reader &r, const QDomElement &e, PageSetup &page)
{
    // Size and orientation come before the margins because each margin is bounded by half the
    // page's side as page.layout() gives it; an A4 portrait page, 210 by 297 mm, allows left and
    // right up to 105 and top and bottom up to 148.5.
    page.size = parsePageSize(r, e);
    page.orientation = r.choice(e, "orientation", orientations, QPageLayout::Portrait);
    const QSizeF mm = page.layout().fullRect(QPageLayout::Millimeter).size();
    page.margins = QMarginsF(r.number(e, "left", 10, 0, mm.width() / 2), r.number(e, "top", 10, 0, mm.height() / 2),
                             r.number(e, "right", 10, 0, mm.width() / 2),
                             r.number(e, "bottom", 10, 0, mm.height() / 2));
}

// The text of a text item: its own text, not that of its <highlight> children.
QString ownText(const QDomElement &e)
{
    QString text;
    // Only direct text and CDATA children count, untrimmed; comments and the content of
    // <highlight> children are skipped.
    for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isText() || n.isCDATASection())
            text += n.toCharacterData().data();
    }
    return text;
}

void readHighlights(const Reader &r, const QDomElement &e, ReportItem &item)
{
    // Every child element of a text item must be <highlight>, and document order is kept because
    // the first highlight whose condition holds applies.
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() != QLatin1String("highlight"))
            r.failAt(c, QStringLiteral("unknown element <%1> in <%2>").arg(c.tagName(), e.tagName()));
        ReportHighlight h;
        h.condition = c.attribute(QStringLiteral("if"));
        h.colour = r.colour(c, "colour", QColor());
        h.fill = r.colour(c, "fill", QColor());
        // Left unset when the attribute is absent, so the item's own boldness stays; an empty
        // bold="" is present, reads as the fallback false and so clears bold.
        if (c.hasAttribute(QStringLiteral("bold")))
            h.bold = r.flag(c, "bold", false);
        item.highlights << h;
    }
}

// One attribute of an item, checked as its field says; the field's fallback when it is missing.
QVariant readField(const Reader &r, const QDomElement &e, const ItemField &field, ItemKind kind)
{
    // The Reader helpers take a C string, hence the Latin-1 copy of the attribute name.
    const QByteArray name = field.attribute.toLatin1();
    switch (field.type) {
    case ItemFieldType::Length:
    case ItemFieldType::Points:
        // The minimum may depend on the item kind, through minFor.
        return r.number(e, name.constData(), field.fallback.toDouble(), field.minFor(kind), field.max);
    case ItemFieldType::Flag:
        return r.flag(e, name.constData(), field.fallback.toBool());
    case ItemFieldType::Text:
        // Text attributes are taken as written, with no range or length check here.
        return e.attribute(field.attribute, field.fallback.toString());
    case ItemFieldType::Colour:
    case ItemFieldType::OptionalColour:
        return r.colour(e, name.constData(), field.fallback.value<QColor>());
    case ItemFieldType::Choice: {
        // The field's choices are rebuilt as key/value pairs so that choice() can match them
        // case-insensitively.
        QList<std::pair<QString, int>> keys;
        for (const ItemFieldChoice &c : field.choices)
            keys.append({c.key, c.value});
        return r.choice(e, name.constData(), keys, field.fallback.toInt());
    }
    }
    // Reached only when field.type holds a value outside ItemFieldType.
    return field.fallback;
}

ReportItem readItem(const Reader &r, const QDomElement &e)
{
    ReportItem item;
    item.line = e.lineNumber();
    // readBandContent has already refused unknown tags, so exactly one key matches here.
    for (const auto &[key, kind] : itemKinds) {
        if (e.tagName() == QLatin1String(key))
            item.kind = kind;
    }
    // Generic attributes are read first; the kind-specific content below relies on them, as for
    // `format` and `value`.
    for (const ItemField &field : itemFields()) {
        if (field.appliesTo(item.kind))
            field.set(item, readField(r, e, field, item.kind));
    }
    switch (item.kind) {
    case ItemKind::Text:
        item.text = ownText(e);
        // The format is parsed now only to surface its error with this element's line, rather than
        // when the report prints.
        if (QString problem; DisplayFormat::parse(item.format, &problem), !problem.isEmpty())
            r.failAt(e, problem);
        readHighlights(r, e, item);
        // The limit counts UTF-16 code units of the collected text.
        if (item.text.size() > maxTextLength)
            r.failAt(e, QStringLiteral("a text item is longer than %1 characters").arg(maxTextLength));
        break;
    case ItemKind::Image: {
        // e.text() gathers all descendant text. The size is checked before decoding, so an
        // oversized string is never decoded; an empty one leaves `png` empty and the item without
        // an embedded picture.
        const QString base64 = e.text().trimmed();
        if (base64.size() > maxImageBase64)
            r.failAt(e, QStringLiteral("an embedded picture is larger than %1 MB").arg(maxImageBase64 >> 20));
        item.png = QByteArray::fromBase64(base64.toLatin1());
        if (!item.png.isEmpty() && !item.image.loadFromData(item.png))
            r.failAt(e, QStringLiteral("an embedded picture cannot be decoded"));
        break;
    }
    case ItemKind::Barcode:
        // `value` was filled by the generic fields above.
        if (item.value.size() > maxTextLength)
            r.failAt(e, QStringLiteral("a barcode's value is longer than %1 characters").arg(maxTextLength));
        break;
    case ItemKind::Rect:
    case ItemKind::Line:
        break;
    }
    return item;
}

BandType bandTypeOf(const QString &tag, bool *ok)
{
    // Only the page's own bands are tried, so a group or detail band placed directly under
    // <report> is reported as an unknown element.
    for (BandType t : allBandTypes()) {
        if (bandTypeName(t) == tag) {
            *ok = true;
            return t;
        }
    }
    *ok = false;
    // Returned only together with *ok = false, and then unused by the caller.
    return BandType::MasterData;
}

void readBandContent(const Reader &r, const QDomElement &e, ReportBand &band)
{
    // The caller must set band.type before calling, since the columns rule below reads it.
    band.line = e.lineNumber();
    band.height = r.number(e, "height", 10, 0, maxLength);
    band.printIf = e.attribute(QStringLiteral("printIf"));
    band.pageBreakAfter = r.flag(e, "pageBreakAfter", false);
    // Checked only when present: columns="1" on a <pageHeader> still fails, and so does
    // columns="2.5" on <masterData>.
    if (e.hasAttribute(QStringLiteral("columns"))) {
        const double columns = r.number(e, "columns", 1, 1, maxColumns);
        if (band.type != BandType::MasterData || columns != std::floor(columns))
            r.failAt(e, QStringLiteral("columns is a whole number of <masterData>"));
        band.columns = int(columns);
    }
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        bool known = false;
        for (const auto &[key, kind] : itemKinds)
            known = known || c.tagName() == QLatin1String(key);
        if (!known)
            r.failAt(c, QStringLiteral("unknown item <%1> in <%2>").arg(c.tagName(), e.tagName()));
        // Checked before reading the next item, so the error points at the first element over the
        // limit.
        if (band.items.size() >= maxItemsPerBand)
            r.failAt(c, QStringLiteral("band <%1> has more than %2 items").arg(e.tagName()).arg(maxItemsPerBand));
        band.items << readItem(r, c);
    }
}

void readBand(const Reader &r, const QDomElement &e, ReportTemplate &t, BandType type)
{
    // addBand would return the existing band, and reading into it would append to its items, so a
    // repeated band must be refused first.
    if (t.band(type))
        r.failAt(e, QStringLiteral("band <%1> appears twice").arg(e.tagName()));
    readBandContent(r, e, t.addBand(type));
}

// Reads the child bands of a <group> or <detail>; each of the given kinds at most once.
void readOwnedBands(const Reader &r, const QDomElement &e,
                    std::initializer_list<std::pair<BandType, std::optional<ReportBand> *>> owned)
{
    // Each child must name one of the given band types, and a slot that already holds a band marks
    // a duplicate. The band is read into a local and stored only after its content has been read.
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        auto slot = std::find_if(owned.begin(), owned.end(),
                                 [&](const auto &s) { return bandTypeName(s.first) == c.tagName(); });
        if (slot == owned.end())
            r.failAt(c, QStringLiteral("unknown element <%1> in <%2>").arg(c.tagName(), e.tagName()));
        if (*slot->second)
            r.failAt(c, QStringLiteral("band <%1> appears twice in <%2>").arg(c.tagName(), e.tagName()));
        ReportBand band;
        band.type = slot->first;
        readBandContent(r, c, band);
        *slot->second = band;
    }
}

QString requiredAttribute(const Reader &r, const QDomElement &e, const char *name)
{
    // Trimmed, so an attribute of blanks counts as missing.
    const QString value = e.attribute(QLatin1String(name)).trimmed();
    if (value.isEmpty())
        r.failAt(e, QStringLiteral("<%1> needs the attribute %2").arg(e.tagName(), QLatin1String(name)));
    return value;
}

void readGroup(const Reader &r, const QDomElement &e, ReportTemplate &t)
{
    // Groups are appended in document order, which is their nesting order from the outermost;
    // names are not checked for duplicates here.
    ReportGroup g;
    g.line = e.lineNumber();
    g.name = requiredAttribute(r, e, "name");
    g.condition = requiredAttribute(r, e, "condition");
    g.keepTogether = r.flag(e, "keepTogether", false);
    g.newPage = r.flag(e, "newPage", false);
    g.repeatHeader = r.flag(e, "repeatHeader", false);
    readOwnedBands(r, e, {{BandType::GroupHeader, &g.header}, {BandType::GroupFooter, &g.footer}});
    t.groups << g;
}

void readDetail(const Reader &r, const QDomElement &e, ReportTemplate &t)
{
    // At most one <detail> per template, unlike <group>.
    if (t.detail)
        r.failAt(e, QStringLiteral("<detail> appears twice"));
    ReportDetail d;
    d.line = e.lineNumber();
    d.name = requiredAttribute(r, e, "name");
    d.sql = requiredAttribute(r, e, "sql");
    readOwnedBands(r, e,
                   {{BandType::DetailHeader, &d.header},
                    {BandType::DetailData, &d.data},
                    {BandType::DetailFooter, &d.footer}});
    t.detail = d;
}

void readVariable(const Reader &r, const QDomElement &e, ReportTemplate &t)
{
    // Elements of a braced initializer are evaluated left to right, so a missing name is reported
    // before a missing expression.
    t.variables << ReportVariable{requiredAttribute(r, e, "name"), requiredAttribute(r, e, "expression"),
                                  e.lineNumber()};
}

bool isText(const QString &text)
{
    // Valid UTF-16 means no lone surrogates.
    return QStringView(text).isValidUtf16();
}

// A declared encoding may decode to a lone surrogate, which no XML text may hold and no file can
// keep: such a template is refused rather than saved with its text changed.
void checkText(const Reader &r, const QDomElement &root)
{
    QDomNode n = root;
    while (!n.isNull()) {
        // Character data covers text, CDATA and comments; attribute values are checked as well.
        bool valid = !n.isCharacterData() || isText(n.toCharacterData().data());
        const QDomNamedNodeMap attributes = n.attributes();
        for (int i = 0; valid && i < attributes.count(); ++i)
            valid = isText(attributes.item(i).nodeValue());
        if (!valid)
            r.failAt(n, QStringLiteral("a character that is no Unicode"));
        // On to the next node in document order, without recursion: nesting may be deep.
        if (!n.firstChild().isNull()) {
            n = n.firstChild();
            continue;
        }
        while (n != root && n.nextSibling().isNull())
            n = n.parentNode();
        n = n == root ? QDomNode() : n.nextSibling();
    }
}

QString mm(double value)
{
    // Ten significant digits in 'g' form drop trailing zeros, so 0.2 is written "0.2" and 10 is
    // written "10".
    return QString::number(value, 'g', 10);
}

void writeOptional(QXmlStreamWriter &w, const char *name, const QString &value)
{
    // An omitted attribute reads back as an empty string, so nothing is lost by leaving it out.
    if (!value.isEmpty())
        w.writeAttribute(QLatin1String(name), value);
}

// An item's attribute as its field writes it.
QString fieldText(const ItemField &field, const QVariant &value)
{
    // Mirrors readField: colours are written by QColor::name() as lower-case #rrggbb, which the
    // reader's check accepts; an int matching no choice writes the first choice's key.
    switch (field.type) {
    case ItemFieldType::Length:
    case ItemFieldType::Points:
        return mm(value.toDouble());
    case ItemFieldType::Flag:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case ItemFieldType::Text:
        return value.toString();
    case ItemFieldType::Colour:
    case ItemFieldType::OptionalColour:
        return value.value<QColor>().name();
    case ItemFieldType::Choice:
        for (const ItemFieldChoice &c : field.choices) {
            if (c.value == value.toInt())
                return c.key;
        }
        return field.choices.value(0).key;
    }
    return {};
}

void writeItem(QXmlStreamWriter &w, const ReportItem &item)
{
    // Only attributes whose field applies to the kind and reports itself as written are emitted.
    w.writeStartElement(QLatin1String(keyOf(itemKinds, item.kind)));
    for (const ItemField &field : itemFields()) {
        if (field.appliesTo(item.kind) && field.isWritten(item))
            w.writeAttribute(field.attribute, fieldText(field, field.get(item)));
    }
    switch (item.kind) {
    case ItemKind::Text:
        // The text goes before the highlights; on reading, ownText collects only the text nodes,
        // so the highlights do not mix into it.
        w.writeCharacters(item.text);
        for (const ReportHighlight &h : item.highlights) {
            w.writeEmptyElement(QStringLiteral("highlight"));
            w.writeAttribute(QStringLiteral("if"), h.condition);
            if (h.colour.isValid())
                w.writeAttribute(QStringLiteral("colour"), h.colour.name());
            if (h.fill.isValid())
                w.writeAttribute(QStringLiteral("fill"), h.fill.name());
            // Written only when set, so an unset bold stays unset after reading back.
            if (h.bold)
                w.writeAttribute(QStringLiteral("bold"), *h.bold ? QStringLiteral("1") : QStringLiteral("0"));
        }
        break;
    case ItemKind::Image:
        // The stored bytes are written, not a re-encoding of `image`.
        if (!item.png.isEmpty())
            w.writeCharacters(QString::fromLatin1(item.png.toBase64()));
        break;
    case ItemKind::Rect:
    case ItemKind::Barcode:
    case ItemKind::Line:
        break;
    }
    w.writeEndElement();
}

void writeBand(QXmlStreamWriter &w, const ReportBand &band)
{
    w.writeStartElement(bandTypeName(band.type));
    // The height is always written; pageBreakAfter and columns only when they differ from the
    // reader's defaults, false and 1.
    w.writeAttribute(QStringLiteral("height"), mm(band.height));
    writeOptional(w, "printIf", band.printIf);
    if (band.pageBreakAfter)
        w.writeAttribute(QStringLiteral("pageBreakAfter"), QStringLiteral("1"));
    if (band.columns > 1)
        w.writeAttribute(QStringLiteral("columns"), QString::number(band.columns));
    for (const ReportItem &item : band.items)
        writeItem(w, item);
    w.writeEndElement();
}

void writeOwnedBands(QXmlStreamWriter &w, std::initializer_list<const std::optional<ReportBand> *> bands)
{
    // The order of the list decides the order of the elements; absent bands are skipped.
    for (const std::optional<ReportBand> *band : bands) {
        if (*band)
            writeBand(w, **band);
    }
}

void writeGroup(QXmlStreamWriter &w, const ReportGroup &g)
{
    w.writeStartElement(QStringLiteral("group"));
    w.writeAttribute(QStringLiteral("name"), g.name);
    w.writeAttribute(QStringLiteral("condition"), g.condition);
    const std::pair<const char *, bool> flags[] = {{"keepTogether", g.keepTogether},
                                                   {"newPage", g.newPage},
                                                   {"repeatHeader", g.repeatHeader}};
    // Only the flags that are on are written, since the reader defaults each to false.
    for (const auto &[name, on] : flags) {
        if (on)
            w.writeAttribute(QLatin1String(name), QStringLiteral("1"));
    }
    writeOwnedBands(w, {&g.header, &g.footer});
    w.writeEndElement();
}

void writeDetail(QXmlStreamWriter &w, const ReportDetail &d)
{
    w.writeStartElement(QStringLiteral("detail"));
    w.writeAttribute(QStringLiteral("name"), d.name);
    w.writeAttribute(QStringLiteral("sql"), d.sql);
    writeOwnedBands(w, {&d.header, &d.data, &d.footer});
    w.writeEndElement();
}

} // namespace

ReportTemplate ReportTemplate::load(const QString &path)
{
    QFile file(path);
    // Checked before opening, so a missing file gets its own message rather than an open error.
    if (!file.exists())
        throw FileError(QStringLiteral("Report template not found: %1").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot read the report template %1: %2").arg(path, file.errorString()));
    // Checked after opening and before readAll, so an oversized file is never read into memory.
    if (file.size() > maxFileBytes)
        throw ParseError(QStringLiteral("Report template \"%1\": the file is larger than 64 MB").arg(path));
    return fromXml(file.readAll(), path);
}

ReportTemplate ReportTemplate::fromXml(const QByteArray &xml, const QString &sourceName)
{
    const Reader r{sourceName};
    // A file of only whitespace is refused as a whole-file problem, before the parser reports it.
    if (xml.trimmed().isEmpty())
        r.fail(QStringLiteral("the file is empty"));
    QDomDocument doc;
    QString error;
    int line = 0, column = 0;
    // The parser's own line and column go into the message.
    if (!doc.setContent(xml, &error, &line, &column))
        throw ParseError(templateProblem(sourceName, line, QStringLiteral("not valid XML: %1").arg(error), column));
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("report"))
        r.failAt(root, QStringLiteral("the root element is <%1>, not <report>").arg(root.tagName()));

    // Runs before anything is read, so every string stored in the template can be written back
    // unchanged.
    checkText(r, root);

    ReportTemplate t;
    t.sourceName = sourceName;
    t.title = root.attribute(QStringLiteral("title"));
    // Top-level elements may come in any order; a repeated <page> overwrites the earlier one,
    // while groups and variables accumulate.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        bool isBand = false;
        const BandType type = bandTypeOf(e.tagName(), &isBand);
        if (e.tagName() == QLatin1String("page"))
            readPage(r, e, t.page);
        else if (e.tagName() == QLatin1String("group"))
            readGroup(r, e, t);
        else if (e.tagName() == QLatin1String("detail"))
            readDetail(r, e, t);
        else if (e.tagName() == QLatin1String("variable"))
            readVariable(r, e, t);
        else if (isBand && allBandTypes().contains(type))
            readBand(r, e, t, type);
        else
            r.failAt(e, QStringLiteral("unknown element <%1>").arg(e.tagName()));
    }
    return t;
}

QByteArray ReportTemplate::toXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    // Auto-formatting indents nested elements for people who edit the file by hand.
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    if (!title.isEmpty())
        w.writeAttribute(QStringLiteral("title"), title);
    w.writeStartElement(QStringLiteral("page"));
    // A custom size is written as WIDTHxHEIGHT in mm and any other as Qt's key, the two forms
    // parsePageSize reads back.
    const QString sizeText = page.size.id() == QPageSize::Custom
                                 ? mm(page.size.size(QPageSize::Millimeter).width()) + QLatin1Char('x')
                                       + mm(page.size.size(QPageSize::Millimeter).height())
                                 : QPageSize::key(page.size.id());
    w.writeAttribute(QStringLiteral("size"), sizeText);
    w.writeAttribute(QStringLiteral("orientation"), QLatin1String(keyOf(orientations, page.orientation)));
    w.writeAttribute(QStringLiteral("left"), mm(page.margins.left()));
    w.writeAttribute(QStringLiteral("top"), mm(page.margins.top()));
    w.writeAttribute(QStringLiteral("right"), mm(page.margins.right()));
    w.writeAttribute(QStringLiteral("bottom"), mm(page.margins.bottom()));
    w.writeEndElement();
    // Variables are written before the bands, in their list order.
    for (const ReportVariable &v : variables) {
        w.writeEmptyElement(QStringLiteral("variable"));
        w.writeAttribute(QStringLiteral("name"), v.name);
        w.writeAttribute(QStringLiteral("expression"), v.expression);
    }
    // Bands follow m_bands, which is kept in page order; groups go just before <masterData> and
    // the detail just after it.
    for (const ReportBand &band : m_bands) {
        // Groups and the detail frame the rows, so they are written with them.
        if (band.type == BandType::MasterData) {
            for (const ReportGroup &g : groups)
                writeGroup(w, g);
        }
        writeBand(w, band);
        if (band.type == BandType::MasterData && detail)
            writeDetail(w, *detail);
    }
    // Without a master data band, groups and the detail would otherwise never be written, so they
    // follow the other bands.
    if (!this->band(BandType::MasterData)) {
        for (const ReportGroup &g : groups)
            writeGroup(w, g);
        if (detail)
            writeDetail(w, *detail);
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

void ReportTemplate::save(const QString &path) const
{
    // QSaveFile replaces the target only on commit, so a failed open, write or commit leaves any
    // existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toXml()) < 0 || !file.commit())
        throw FileError(QStringLiteral("Cannot write the report template %1: %2").arg(path, file.errorString()));
}

} // namespace tarvo
