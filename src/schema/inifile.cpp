/*
 * Turns a project's ini bytes into text, and that text into an ordered list of sections, each
 * holding key and value entries. load reads the file, decodeProjectText chooses an encoding, and
 * parse splits the text line by line. Every lookup goes through findSection and sameName, so
 * section and key names match without regard to case, and the first match wins.
 */
#include "schema/inifile.h"

#include <QFile>
#include <QStringDecoder>
#include <utility>

namespace tarvo {

namespace {

QString decodeWith(QStringConverter::Encoding encoding, const QByteArray &bytes, bool *ok = nullptr)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (ok)
        *ok = !decoder.hasError();
    return text;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString decodeProjectText(const QByteArray &bytes)
{
    // A byte-order mark decides the encoding on its own and is dropped from the text; UTF-8
    // validity is tested only when there is no mark.
    if (bytes.startsWith("\xFF\xFE"))
        return decodeWith(QStringConverter::Utf16LE, bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decodeWith(QStringConverter::Utf16BE, bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeWith(QStringConverter::Utf8, bytes.mid(3));
    bool valid = false;
    const QString utf8 = decodeWith(QStringConverter::Utf8, bytes, &valid);
    if (valid)
        return utf8;
    // Bytes that fail UTF-8 validation are read as Windows-1251 when Qt can provide that decoder.
    QStringDecoder cp1251("windows-1251");
    if (!cp1251.isValid())
        return utf8; // no 8-bit code page available: the replacement characters are the best we have
    return cp1251.decode(bytes);
}

IniFile IniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(decodeProjectText(file.readAll()));
}

IniFile IniFile::parse(const QString &text)
{
    IniFile ini;
    Section *current = nullptr;
    QString normalised = text;
    // CRLF is replaced first, then any lone CR, so "a\r\nb" gives "a\nb" and not an extra blank
    // line.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString &rawLine : normalised.split(u'\n')) {
        const QString line = rawLine.trimmed();
        // Only a ';' at the start of the trimmed line makes a comment; a ';' later in the line
        // stays in the value.
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        const qsizetype close = line.indexOf(u']');
        // A leading '[' with a ']' after it makes a header, and text after the ']' is ignored:
        // "[Main] x" names section "Main". A '[' with no ']' falls through and is read as an entry
        // if it holds '='.
        if (line.startsWith(u'[') && close > 0) {
            const QString name = line.mid(1, close - 1).trimmed();
            // A repeated header continues its section, so a table stays one table.
            current = ini.findSection(name);
            if (!current) {
                ini.m_sections.append({name, {}});
                // This pointer into m_sections stays valid until the next append, which only
                // happens at a header that also resets current.
                current = &ini.m_sections.last();
            }
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Entries before the first header belong to no section and are dropped, as is any line
        // without '='.
        if (equals < 0 || !current)
            continue;
        // The line is split at the first '=', so "a=b=c" gives key "a" and value "b=c".
        current->entries.append({line.left(equals).trimmed(), line.mid(equals + 1).trimmed()});
    }
    return ini;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const Section &section : m_sections) {
        if (sameName(section.name, name))
            return &section;
    }
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    // Reuses the const search and casts the result back, which is sound because *this is not const
    // here.
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &section : m_sections)
        names.append(section.name);
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *found = findSection(section)) {
        for (const Entry &entry : found->entries)
            names.append(entry.key);
    }
    return names;
}

QList<QPair<QString, QString>> IniFile::entries(const QString &section) const
{
    QList<QPair<QString, QString>> pairs;
    if (const Section *found = findSection(section)) {
        for (const Entry &entry : found->entries)
            pairs.append({entry.key, entry.value});
    }
    return pairs;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    if (const Section *found = findSection(section)) {
        for (const Entry &entry : found->entries) {
            // The first matching key wins; later duplicates show up only through keys() and
            // entries().
            if (sameName(entry.key, key))
                return entry.value;
        }
    }
    return std::nullopt;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    return value(section, key).value_or(fallback);
}

int IniFile::integer(const QString &section, const QString &key, int fallback) const
{
    return iniInteger(value(section, key), fallback);
}

int iniInteger(const std::optional<QString> &text, int fallback)
{
    if (!text)
        return fallback;
    bool ok = false;
    int number;
    // Hex digits are parsed unsigned and then cast to int, so "$10" gives 16 and "0xFFFFFFFF"
    // gives -1. A bare "0x" fails and gives the fallback.
    if (text->startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        number = int(text->mid(2).toUInt(&ok, 16));
    else if (text->startsWith(u'$'))
        number = int(text->mid(1).toUInt(&ok, 16));
    else
        number = text->toInt(&ok, 10);
    return ok ? number : fallback;
}

} // namespace tarvo
