/*
 * Keeps a line edit's text on one line: after each user edit, every run of line breaks or tabs
 * becomes one space, dropped at the start and end.
 */
#include "controls/oneline.h"

#include <QLineEdit>

namespace tarvo {

namespace {

bool breaksLine(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The text as keepOnOneLine leaves it.
QString onOneLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (!breaksLine(text.at(i))) {
            out += text.at(i++);
            continue;
        }
        while (i < text.size() && breaksLine(text.at(i)))
            ++i;
        if (!out.isEmpty() && i < text.size())
            out += u' ';
    }
    return out;
}

} // namespace

void keepOnOneLine(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString flat = onOneLine(text);
        if (flat == text)
            return;
        // The cursor keeps its distance from the end, so after pasting a two-line text at the end
        // it stays at the end.
        const int fromEnd = int(text.size()) - edit->cursorPosition();
        edit->setText(flat);
        edit->setCursorPosition(qMax(0, int(flat.size()) - fromEnd));
    });
}

} // namespace tarvo
