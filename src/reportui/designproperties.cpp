/*
 * Builds the list of item properties the designer's panel edits, and the widgets that edit them.
 * Each ItemProperty pairs a getter and setter on ReportItem with an editor kind. Most come from
 * the item-field table through fieldProperty, which wraps the field's setter so that typed values
 * are clamped, trimmed or dropped; the text, font, picture and highlight properties are written
 * here by hand. createPropertyEditor turns a property into a widget that reports each user value
 * through `changed`. showPropertyValue writes a value back into that widget with its signals
 * blocked, so filling the panel from an item is not echoed as an edit. Dialog editors keep the
 * shown value on their button under valueKey, and askValue starts from it.
 */
#include "reportui/designproperties.h"

#include "platform/errorhandler.h"
#include "platform/errors.h"
#include "platform/interaction.h"
#include "reportengine/reportitemfields.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace tarvo {

namespace {

// The kinds list for every property only text items have: the hand-made text and font properties
// and each highlight setting.
const QList<ItemKind> texts{ItemKind::Text};

// The final return is reached only for a value outside the listed cases.
EditorKind editorFor(ItemFieldType type)
{
    switch (type) {
    case ItemFieldType::Length:
        return EditorKind::Length;
    case ItemFieldType::Points:
        return EditorKind::Points;
    case ItemFieldType::Flag:
        return EditorKind::Check;
    case ItemFieldType::Text:
        return EditorKind::Line;
    case ItemFieldType::Colour:
        return EditorKind::Colour;
    case ItemFieldType::OptionalColour:
        return EditorKind::OptionalColour;
    case ItemFieldType::Choice:
        return EditorKind::Choice;
    }
    return EditorKind::Line;
}

// The property of the item field `attribute` (reportitemfields.h), whose name, label, items,
// bounds and choices it takes. What the user types is tidied first: numbers kept within bounds,
// text trimmed, no colour ignored where the field needs one.
ItemProperty fieldProperty(const char *attribute)
{
    // `attribute` must name a field the table knows, because the lookup is dereferenced without a
    // check.
    const ItemField &field = *itemField(QString::fromLatin1(attribute));
    // `set` starts empty here; the switch below fills it, since each field type wraps field.set
    // differently.
    ItemProperty property{field.property, QObject::tr(field.label), editorFor(field.type), field.kinds, field.get, {}};
    const auto set = field.set;
    switch (field.type) {
    case ItemFieldType::Length:
    case ItemFieldType::Points: {
        // A field signed for lines mirrors its maximum as the lower bound, so a line can run left
        // or up. With max 2000 the range is -2000..2000 whatever field.min is. The same range
        // bounds the spin box in createPropertyEditor.
        const double min = field.signedForLines ? -field.max : field.min, max = field.max;
        const bool box = field.signedForLines;
        property.range = {min, max};
        // The setter holds its own copies of the bounds and of the field's setter, so it works
        // after this call returns. With range -2000..2000, a typed -5 for a box's width is stored
        // first and then raised to 0 by expandedTo.
        property.set = [set, min, max, box](ReportItem &i, const QVariant &v) {
            set(i, std::clamp(v.toDouble(), min, max));
            // Lines run in any direction; boxes have no negative extent.
            if (box && i.kind != ItemKind::Line)
                i.rect.setSize(i.rect.size().expandedTo(QSizeF(0, 0)));
        };
        break;
    }
    case ItemFieldType::Text:
        // Stores the trimmed string, so "  Total " is kept as "Total".
        property.set = [set](ReportItem &i, const QVariant &v) { set(i, v.toString().trimmed()); };
        break;
    case ItemFieldType::Colour:
        // An invalid colour leaves the item untouched, so a field that needs a colour keeps its
        // previous one.
        property.set = [set](ReportItem &i, const QVariant &v) {
            if (v.value<QColor>().isValid())
                set(i, v);
        };
        break;
    case ItemFieldType::Flag:
    case ItemFieldType::OptionalColour:
    case ItemFieldType::Choice:
        // These pass the value through as given: a flag, a choice's int, or an optional colour
        // where an invalid colour means none.
        property.set = set;
        break;
    }
    // Choices keep the field's order, which becomes the order of the combo box.
    for (const ItemFieldChoice &c : field.choices)
        property.choices.append({c.caption, c.value});
    return property;
}

// A setting of the item's first highlight, which the panel edits; further ones stay as the file
// has them. The first comes into being with its first setting and goes when none is left.
ItemProperty highlight(const char *name, const char *label, EditorKind editor,
                       std::function<QVariant(const ReportHighlight &)> get,
                       std::function<void(ReportHighlight &, const QVariant &)> set)
{
    // The getter reads highlights.value(0), which gives a default ReportHighlight when the list is
    // empty, so an item without highlights shows empty settings.
    return {QLatin1String(name),
            QObject::tr(label),
            editor,
            texts,
            [get](const ReportItem &i) { return get(i.highlights.value(0)); },
            [set](ReportItem &i, const QVariant &v) {
                // The first setting of an item without highlights creates the one the panel edits.
                if (i.highlights.isEmpty())
                    i.highlights.append(ReportHighlight());
                ReportHighlight &h = i.highlights.first();
                set(h, v);
                // A first highlight left with no condition, colour or fill, and with bold unset,
                // is removed. Any second highlight then moves into first place.
                if (h.condition.isEmpty() && !h.colour.isValid() && !h.fill.isValid() && !h.bold)
                    i.highlights.removeFirst();
            }};
}

// Takes the property by value and returns it with the mode set; Line and MultiLine editors then
// use the expression widgets instead of plain ones.
ItemProperty withExpressionEditor(ItemProperty property, ExpressionMode mode)
{
    property.expression = mode;
    return property;
}

QList<ItemProperty> makeProperties()
{
    // The text property is written by hand and stores the text untrimmed, unlike fieldProperty's
    // Text fields, so line breaks and spaces stay as typed.
    QList<ItemProperty> list{
        fieldProperty("x"),
        fieldProperty("y"),
        fieldProperty("w"),
        fieldProperty("h"),
        withExpressionEditor({QStringLiteral("text"), QObject::tr("Text"), EditorKind::MultiLine, texts,
                              [](const ReportItem &i) { return i.text; },
                              [](ReportItem &i, const QVariant &v) { i.text = v.toString(); }},
                             ExpressionMode::Text),
        withExpressionEditor(fieldProperty("value"), ExpressionMode::Bare),
        fieldProperty("symbology"),
        fieldProperty("showText"),
        // The font's family, size and styles in one editor.
        {QStringLiteral("font"), QObject::tr("Font"), EditorKind::Font, texts,
         [](const ReportItem &i) { return i.qfont(); },
         [size = itemField(u"size")](ReportItem &i, const QVariant &v) {
             // The size field is looked up once, when the list is built, and its bounds are
             // captured with it.
             const QFont f = v.value<QFont>();
             i.font = f.family();
             // A font without a point size (pointSizeF of -1, as for one sized in pixels) leaves
             // the item's size as it was.
             if (f.pointSizeF() > 0)
                 i.size = std::clamp(f.pointSizeF(), size->min, size->max);
             i.bold = f.bold();
             i.italic = f.italic();
             i.underline = f.underline();
         }},
        fieldProperty("size"),
        fieldProperty("bold"),
        fieldProperty("italic"),
        fieldProperty("underline"),
        fieldProperty("wrap"),
        fieldProperty("grow"),
        fieldProperty("align"),
        fieldProperty("valign"),
        fieldProperty("format"),
        fieldProperty("colour"),
        fieldProperty("fill"),
        fieldProperty("border"),
        fieldProperty("borderColour"),
        fieldProperty("width"),
        fieldProperty("field"),
        {QStringLiteral("picture"),
         QObject::tr("Picture"),
         EditorKind::Picture,
         {ItemKind::Image},
         [](const ReportItem &i) { return i.png; },
         [](ReportItem &i, const QVariant &v) {
             // The PNG data is kept as given and decoded alongside it. Data that does not decode
             // leaves a null image, which the scene draws as a placeholder.
             i.png = v.toByteArray();
             i.image = QImage::fromData(i.png, "PNG");
         }},
        withExpressionEditor(fieldProperty("printIf"), ExpressionMode::Bare),
        withExpressionEditor(highlight(
                                 "highlightIf", "Highlight if", EditorKind::Line,
                                 [](const ReportHighlight &h) { return h.condition; },
                                 [](ReportHighlight &h, const QVariant &v) { h.condition = v.toString().trimmed(); }),
                             ExpressionMode::Bare),
        highlight(
            "highlightColour", "Highlight colour", EditorKind::OptionalColour,
            [](const ReportHighlight &h) { return h.colour; },
            [](ReportHighlight &h, const QVariant &v) { h.colour = v.value<QColor>(); }),
        highlight(
            "highlightFill", "Highlight fill", EditorKind::OptionalColour,
            [](const ReportHighlight &h) { return h.fill; },
            [](ReportHighlight &h, const QVariant &v) { h.fill = v.value<QColor>(); }),
        [] {
            // Bold is three-way: -1 leaves the text as it is (nullopt), 1 makes it bold, 0 not
            // bold.
            ItemProperty bold = highlight(
                "highlightBold", "Highlight bold", EditorKind::Choice,
                [](const ReportHighlight &h) { return h.bold ? int(*h.bold) : -1; },
                [](ReportHighlight &h, const QVariant &v) {
                    h.bold = v.toInt() < 0 ? std::nullopt : std::optional<bool>(v.toInt() == 1);
                });
            // These values must match the ints the getter returns, or findData in
            // showPropertyValue finds nothing and clears the combo box.
            bold.choices = {{QObject::tr("Unchanged"), -1}, {QObject::tr("Bold"), 1}, {QObject::tr("Not bold"), 0}};
            return bold;
        }(),
    };
    return list;
}

QIcon swatch(const QColor &colour)
{
    QPixmap pixmap(16, 16);
    // An invalid colour gives a transparent square, so "none" shows as an empty frame; drawing the
    // rect to 15,15 keeps the one-pixel frame inside the 16×16 pixmap.
    pixmap.fill(colour.isValid() ? colour : QColor(Qt::transparent));
    QPainter p(&pixmap);
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

QString fontText(const QFont &f)
{
    // For example, Arial at 10.5 points reads "Arial, 10.5 pt".
    return QObject::tr("%1, %2 pt").arg(f.family(), QString::number(f.pointSizeF()));
}

QByteArray readPicture(QWidget *owner, const QString &folder)
{
    const QString path = interaction().openFileName(owner, QObject::tr("Pictures (*.png *.jpg *.bmp *.gif)"), folder);
    // An empty path means the dialog was cancelled; the empty array returned is read as a cancel
    // by askValue.
    if (path.isEmpty())
        return {};
    const QImage image(path);
    // A file that cannot be decoded throws to the caller; the click handler in dialogEditor runs
    // askValue inside guarded.
    if (image.isNull())
        throw FileError(QObject::tr("Cannot read the picture %1").arg(path));
    // Whatever format was read is encoded again as PNG, which is the format the picture property
    // decodes.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The key of a dynamic Qt property set on the dialog button.
constexpr char valueKey[] = "propertyValue"; // the value a dialog button shows

// What the user chooses in the property's dialog, starting from `current`; nullopt on cancel.
std::optional<QVariant> askValue(const ItemProperty &property, QWidget *owner, const QString &pictureFolder,
                                 const QVariant &current)
{
    switch (property.editor) {
    case EditorKind::Colour:
    case EditorKind::OptionalColour: {
        // An item without a colour opens the dialog on white.
        const QColor c = current.value<QColor>();
        if (const std::optional<QColor> chosen = interaction().chooseColour(owner, c.isValid() ? c : QColor(Qt::white)))
            return QVariant(*chosen);
        return std::nullopt;
    }
    case EditorKind::Font:
        if (const std::optional<QFont> chosen = interaction().chooseFont(owner, current.value<QFont>()))
            return QVariant(*chosen);
        return std::nullopt;
    case EditorKind::Picture:
        if (const QByteArray png = readPicture(owner, pictureFolder); !png.isEmpty())
            return QVariant(png);
        return std::nullopt;
    // Only dialog kinds have anything to ask; others give nullopt.
    default:
        return std::nullopt;
    }
}

// A button opening the property's dialog; an optional colour has a second button for "none".
QWidget *dialogEditor(const ItemProperty &property, QWidget *owner, const QString &pictureFolder,
                      std::function<void(const QVariant &)> changed)
{
    auto *button = new QPushButton;
    button->setObjectName(property.name);
    // Colour and font buttons get their text from showPropertyValue; a picture button keeps this
    // fixed caption.
    if (property.editor == EditorKind::Picture)
        button->setText(QObject::tr("Load picture..."));
    // `property` and `pictureFolder` are captured by reference. `property` lives in the static
    // list; the folder must outlive the button, as the header requires.
    QObject::connect(button, &QPushButton::clicked, button, [&property, owner, &pictureFolder, button, changed] {
        guarded([&] {
            // The dialog starts from the value last shown by showPropertyValue, read back from the
            // button.
            if (const std::optional<QVariant> value = askValue(property, owner, pictureFolder,
                                                               button->property(valueKey)))
                changed(*value);
        });
    });
    // Only an optional colour is wrapped in a row; its button keeps the property's name, so
    // showPropertyValue can find it among the row's children.
    if (property.editor != EditorKind::OptionalColour)
        return button;
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button, 1);
    auto *none = new QToolButton;
    none->setObjectName(property.name + QStringLiteral("None"));
    none->setText(QObject::tr("None"));
    // "None" reports an invalid colour, which the optional colour stores as no colour.
    QObject::connect(none, &QToolButton::clicked, none, [changed] { guarded([&] { changed(QVariant(QColor())); }); });
    layout->addWidget(none);
    return row;
}

} // namespace

const QList<ItemProperty> &itemProperties()
{
    // Built on the first call and never changed afterwards, so references to its properties, such
    // as those held by dialog buttons, stay valid.
    static const QList<ItemProperty> list = makeProperties();
    return list;
}

QWidget *createPropertyEditor(const ItemProperty &property, QWidget *owner, const QString &pictureFolder,
                              const ReportTemplate &tpl, const ReportDataSet &data,
                              std::function<void(const QVariant &)> changed)
{
    // Adapts `changed` for the expression widgets, which report a QString.
    auto changedText = [changed](const QString &text) { changed(text); };
    QWidget *editor = nullptr;
    switch (property.editor) {
    case EditorKind::Length:
    case EditorKind::Points: {
        auto *box = new QDoubleSpinBox;
        const bool length = property.editor == EditorKind::Length;
        box->setRange(property.range.first, property.range.second);
        // Lengths show two decimals in millimetres, points one decimal.
        box->setDecimals(length ? 2 : 1);
        box->setSuffix(length ? QStringLiteral(" mm") : QStringLiteral(" pt"));
        QObject::connect(box, &QDoubleSpinBox::valueChanged, box, [changed](double v) { changed(v); });
        editor = box;
        break;
    }
    case EditorKind::Check: {
        auto *box = new QCheckBox(property.label);
        QObject::connect(box, &QCheckBox::toggled, box, [changed](bool on) { changed(on); });
        editor = box;
        break;
    }
    case EditorKind::Line: {
        if (property.expression) {
            editor = createExpressionLine(owner, *property.expression, data, tpl, changedText);
            break;
        }
        auto *edit = new QLineEdit;
        // A plain line edit reports only when editing finishes (Return or losing focus). A
        // multi-line edit reports on every change.
        QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, changed] { changed(edit->text()); });
        editor = edit;
        break;
    }
    case EditorKind::MultiLine: {
        if (property.expression) {
            editor = createExpressionBox(owner, *property.expression, data, tpl, changedText);
            break;
        }
        auto *edit = new QPlainTextEdit;
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, changed] { changed(edit->toPlainText()); });
        editor = edit;
        break;
    }
    case EditorKind::Choice: {
        auto *box = new QComboBox;
        for (const auto &[text, value] : property.choices)
            box->addItem(text, value);
        // `changed` receives the choice's int value, not the combo box's index.
        QObject::connect(box, &QComboBox::currentIndexChanged, box, [box, changed] { changed(box->currentData()); });
        editor = box;
        break;
    }
    case EditorKind::Colour:
    case EditorKind::OptionalColour:
    case EditorKind::Font:
    case EditorKind::Picture:
        // Returns at once, because dialogEditor names its own widgets: the row and its button
        // carry different names.
        return dialogEditor(property, owner, pictureFolder, std::move(changed));
    }
    editor->setObjectName(property.name);
    return editor;
}

void showPropertyValue(QWidget *editor, const ItemProperty &property, const QVariant &value)
{
    // Blocks the editor's own signals while this scope lasts, so none of the lambdas connected in
    // createPropertyEditor call `changed`.
    const QSignalBlocker quiet(editor);
    switch (property.editor) {
    case EditorKind::Length:
    case EditorKind::Points:
        // setValue clamps to the spin box's range, so a stored value outside it is shown at the
        // bound.
        static_cast<QDoubleSpinBox *>(editor)->setValue(value.toDouble());
        break;
    case EditorKind::Check:
        static_cast<QCheckBox *>(editor)->setChecked(value.toBool());
        break;
    case EditorKind::Line:
        if (auto *edit = static_cast<QLineEdit *>(editor); edit->text() != value.toString())
            edit->setText(value.toString());
        break;
    case EditorKind::MultiLine:
        // Setting the same text again would move the cursor of someone typing.
        if (auto *edit = static_cast<QPlainTextEdit *>(editor); edit->toPlainText() != value.toString())
            edit->setPlainText(value.toString());
        break;
    case EditorKind::Choice: {
        auto *box = static_cast<QComboBox *>(editor);
        // findData gives -1 for a value not among the choices, which leaves no entry selected.
        box->setCurrentIndex(box->findData(value));
        break;
    }
    case EditorKind::Colour:
    case EditorKind::OptionalColour:
    case EditorKind::Font:
    case EditorKind::Picture: {
        // For an optional colour the editor is the row, so the button is found among its children
        // by name; otherwise nothing is found and the editor itself is the button.
        auto *button = editor->findChild<QPushButton *>(property.name);
        button = button ? button : static_cast<QPushButton *>(editor);
        // Kept on the button so that the next dialog starts from it.
        button->setProperty(valueKey, value);
        if (property.editor == EditorKind::Font) {
            button->setText(fontText(value.value<QFont>()));
        } else if (property.editor != EditorKind::Picture) {
            const QColor c = value.value<QColor>();
            button->setIcon(swatch(c));
            button->setText(c.isValid() ? c.name() : QObject::tr("none"));
        }
        break;
    }
    }
}

} // namespace tarvo
