#pragma once
// The LIKE of searches, case-insensitive beyond ASCII: "müller" finds "MÜLLER", "café" finds
// "CAFÉ", "strasse" finds "Straße", and a decomposed "á" matches a composed one (both sides are
// compared in NFC). Folding is the same for every language: "I", "i" and "İ" are one letter,
// the Turkish dotless "ı" is a letter of its own (but under the stored-case convention a search
// upper-cases its text first, which makes it an "I"); "ς" and "Σ" are "σ", "Ё" is "ё". A "_"
// stands for one character of the folded text, so "ß" takes two.
#include <QString>

namespace tarvo {

// NFC, then Unicode's full case folding: the form in which two texts are compared.
QString comparableText(QStringView text);

// The same folding of a text column on the server, as SQL: its lower() with the foldings that
// lower-casing misses ("ß" -> "ss", "ς" -> "σ", ligatures) added.
QString serverComparableSql(const QString &expression);

// A LIKE pattern: "%" any run of characters, "_" one character, `escape` (if any) takes the next
// pattern character literally.
class TextPattern {
public:
    explicit TextPattern(QStringView pattern, QChar escape = QChar());
    bool matches(QStringView text) const;
    QChar escape() const { return m_escape; }

private:
    QString m_folded;
    QChar m_escape;
};

} // namespace tarvo
