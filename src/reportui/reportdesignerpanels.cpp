/*
 * Builds the designer's left side, with the field list and the band, group and detail panels, and
 * keeps the band panel in step with the template and the scene. It also holds the helpers that
 * check typed names and conditions and store them. An edit flows from an editor's signal into
 * m_tpl, then through showAndRecord or recordEdit to a scene rebuild and an undo step. m_loading
 * is set while refreshBandPanel writes values into the editors, so their change signals are not
 * taken as user edits. The band combo box stores each slot as a QPoint of band type and group,
 * which chosenBand() decodes.
 */
#include "reportui/reportdesigner.h"

#include "platform/errorhandler.h"
#include "platform/errors.h"
#include "reportengine/reportdataset.h"
#include "reportengine/reportexpression.h"
#include "reportui/designerparts.h"
#include "reportui/expressioneditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tarvo {

// A part of the left side: a title over what goes into the layout returned.
QVBoxLayout *sidePanel(QWidget *panel, const QString &title)
{
    // Zero margins keep nested panels flush with the outer layout. The caller adds its widgets to
    // the returned layout, below the title label.
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(title));
    return layout;
}

// A panel of the designer's sides in a vertical scroll area.
QScrollArea *scrolling(QWidget *panel, const QString &name)
{
    // With widgetResizable and no horizontal bar, the panel is fitted to the area's width and
    // scrolls only vertically.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setWidget(panel);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// Each button's text is translated in ReportDesigner's context, while its object name stays the
// untranslated name.
QHBoxLayout *buttonRow(std::initializer_list<PanelButton> buttons)
{
    auto *row = new QHBoxLayout;
    for (const PanelButton &b : buttons) {
        auto *button = new QPushButton(ReportDesigner::tr(b.text));
        button->setObjectName(QLatin1String(b.name));
        // As narrow as its text allows, not the style's usual width: a row must fit a narrow panel.
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 16);
        // The handler is copied into the lambda, so the temporary initializer list may go once the
        // row is built. Because the button is the context object, the connection ends when the
        // button is destroyed.
        QObject::connect(button, &QPushButton::clicked, button, [run = b.run] { guarded(run); });
        row->addWidget(button);
    }
    return row;
}

QWidget *ReportDesigner::buildLeftPanel()
{
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(new QLabel(tr("Fields (double click inserts)")));
    m_fields = new QListWidget;
    m_fields->setObjectName(QStringLiteral("fields"));
    // The data set's columns come first, in columns() order, and the bracketed system values
    // follow. chosenField() relies on this order: any row below the column count is a column.
    for (const QString &column : m_data.columns())
        m_fields->addItem(ReportExpression::fieldReference(m_data.name(), column));
    for (const QString &value : expressionSystemValues())
        m_fields->addItem(QLatin1Char('[') + value + QLatin1Char(']'));
    // itemActivated fires on a double click or on Enter.
    connect(m_fields, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *entry) { guarded([&] { insertField(entry); }); });
    layout->addWidget(m_fields, 1);
    layout->addWidget(buildBandPanel());
    layout->addWidget(buildGroupPanel());
    layout->addWidget(buildDetailPanel());
    return scrolling(panel, QStringLiteral("sidePanel"));
}

QWidget *ReportDesigner::buildBandPanel()
{
    auto *panel = new QWidget;
    QVBoxLayout *layout = sidePanel(panel, tr("Bands"));
    m_bandType = new QComboBox;
    m_bandType->setObjectName(QStringLiteral("bandType"));
    layout->addWidget(m_bandType);
    // Both buttons act on whatever slot is chosen in the combo box at the moment of the click.
    layout->addLayout(buttonRow({{"addBand", "Add", [this] { addBand(chosenBand()); }},
                                 {"removeBand", "Remove", [this] { removeBand(chosenBand()); }}}));
    m_bandHeight = new QDoubleSpinBox;
    m_bandHeight->setRange(0, 2000);
    m_bandHeight->setDecimals(1);
    m_bandHeight->setSuffix(QStringLiteral(" mm"));
    m_bandHeight->setObjectName(QStringLiteral("bandHeight"));
    // Bare mode makes this editor a condition. storeBandPrintIf checks the condition and stores it
    // when typing ends. An empty condition shows the placeholder.
    m_bandPrintIf = createExpressionLine(this, ExpressionMode::Bare, m_data, m_tpl,
                                         [this](const QString &) { guarded([&] { storeBandPrintIf(); }); });
    m_bandPrintIf->setObjectName(QStringLiteral("bandPrintIf"));
    m_bandPrintIf->setPlaceholderText(tr("always"));
    m_bandColumns = new QSpinBox;
    // The range is 1 to 20. refreshBandPanel enables this editor only for a master data band.
    m_bandColumns->setRange(1, 20);
    m_bandColumns->setObjectName(QStringLiteral("bandColumns"));
    m_bandColumns->setToolTip(tr("Master data: rows side by side, like labels"));
    connect(m_bandColumns, &QSpinBox::valueChanged, this, [this](int columns) {
        // The handler does nothing when the chosen slot holds no band yet, or when the value was
        // written by refreshBandPanel.
        if (ReportBand *band = m_tpl.bandAt(chosenBand()); band && !m_loading) {
            band->columns = columns;
            guarded([&] { showAndRecord(tr("Columns")); });
        }
    });
    auto *form = new QFormLayout;
    form->addRow(tr("Height"), m_bandHeight);
    form->addRow(tr("Columns"), m_bandColumns);
    form->addRow(tr("Print if"), m_bandPrintIf);
    layout->addLayout(form);
    m_bandPageBreak = new QCheckBox(tr("New page after the band"));
    m_bandPageBreak->setObjectName(QStringLiteral("bandPageBreak"));
    layout->addWidget(m_bandPageBreak);
    connect(m_bandPageBreak, &QCheckBox::toggled, this, [this](bool on) {
        if (ReportBand *band = m_tpl.bandAt(chosenBand()); band && !m_loading) {
            band->pageBreakAfter = on;
            guarded([&] { recordEdit(tr("New page after the band")); });
        }
    });
    // The band chosen in the list and the one chosen on the page are one.
    connect(m_bandType, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            guarded([&] { m_scene->chooseBand(chosenBand()); });
    });
    connect(m_scene, &DesignScene::bandChosen, this, [this] {
        guarded([&] {
            const BandRef band = m_scene->currentBand();
            {
                // The blocker stops this index change from reaching the currentIndexChanged
                // handler. Without it, the scene's choice would be sent back to chooseBand.
                const QSignalBlocker quiet(m_bandType);
                // findData returns -1 when the scene's band has no entry in the list; std::max
                // then falls back to the first entry.
                m_bandType->setCurrentIndex(std::max(0, m_bandType->findData(QPoint(int(band.type), band.group))));
            }
            refreshBandPanel();
        });
    });
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double height) {
        guarded([&] {
            const BandRef chosen = chosenBand();
            if (ReportBand *band = m_tpl.bandAt(chosen); band && !m_loading) {
                band->height = height;
                m_scene->rebuild();
                // The merge key names the band, so consecutive height changes on one band fold
                // into a single undo step. For example, three spin clicks from 10 to 13 mm undo in
                // one go.
                recordEdit(tr("Band height"),
                           QStringLiteral("bandHeight %1 %2").arg(bandTypeName(chosen.type)).arg(chosen.group));
            }
        });
    });
    return panel;
}

void ReportDesigner::refreshBandPanel()
{
    // The list follows the groups and the detail; the chosen band stays chosen while it has a place.
    const BandRef chosen = m_bandType->count() ? chosenBand() : BandRef();
    // Clearing and refilling the box and setting each editor emit change signals. The handlers
    // check m_loading and skip them.
    m_loading = true;
    m_bandType->clear();
    for (const BandRef &ref : m_tpl.bandSlots())
        m_bandType->addItem(bandSlotCaption(m_tpl, ref), QPoint(int(ref.type), ref.group));
    // If the chosen slot no longer exists, for example because its group was removed, findData
    // gives -1 and the first slot is chosen.
    m_bandType->setCurrentIndex(std::max(0, m_bandType->findData(QPoint(int(chosen.type), chosen.group))));
    // band is null when the slot has no band in the template. The editors are then disabled and
    // show 0, an empty condition, 1 column and no page break.
    const ReportBand *band = m_tpl.bandAt(chosenBand());
    for (QWidget *editor : std::initializer_list<QWidget *>{m_bandHeight, m_bandPrintIf, m_bandPageBreak})
        editor->setEnabled(band != nullptr);
    m_bandHeight->setValue(band ? band->height : 0);
    m_bandPrintIf->setText(band ? band->printIf : QString());
    m_bandColumns->setEnabled(band && band->type == BandType::MasterData);
    m_bandColumns->setValue(band ? band->columns : 1);
    m_bandPageBreak->setChecked(band && band->pageBreakAfter);
    m_loading = false;
}

BandRef ReportDesigner::chosenBand() const
{
    // An empty box gives an invalid QVariant, whose toPoint() is (0,0). The result is then band
    // type 0 with group 0.
    const QPoint ref = m_bandType->currentData().toPoint();
    return BandRef(BandType(ref.x()), ref.y());
}

void ReportDesigner::storeBandPrintIf()
{
    ReportBand *band = m_tpl.bandAt(chosenBand());
    // No store function is passed, so the trimmed text is written straight to printIf. A null
    // target makes storeTyped do nothing.
    storeTyped(m_bandPrintIf, band ? &band->printIf : nullptr, tr("Band print if"),
               [this](const QString &typed) { return conditionProblem(typed); });
}

void ReportDesigner::addBand(const BandRef &band)
{
    // Whether the band existed is read before addBandAt, which decides if an undo step follows.
    const bool exists = m_tpl.bandAt(band) != nullptr;
    if (!m_tpl.addBandAt(band))
        return;
    m_scene->chooseBand(band);
    // Choosing a band that already exists only moves the scene to it: nothing changed, so nothing
    // is recorded.
    if (exists)
        return;
    showAndRecord(tr("Add band"));
}

void ReportDesigner::removeBand(const BandRef &band)
{
    if (!m_tpl.bandAt(band))
        return;
    // Selected items are named by band and index, so the selection is cleared before their band is
    // gone.
    m_scene->clearSelection();
    m_tpl.removeBandAt(band);
    showAndRecord(tr("Remove band"));
}

std::optional<QString> ReportDesigner::chosenField() const
{
    const QListWidgetItem *chosen = m_fields->currentItem();
    // Rows at or past the column count are the bracketed system values, which are not data fields.
    // Without a current row there is no field either.
    if (!chosen || m_fields->row(chosen) >= m_data.columns().size())
        return std::nullopt;
    return m_data.columns()[m_fields->row(chosen)];
}

std::optional<QString> ReportDesigner::chosenFieldExpression() const
{
    if (const std::optional<QString> field = chosenField())
        return ReportExpression::fieldExpression(m_data.name(), *field);
    return std::nullopt;
}

void ReportDesigner::insertField(QListWidgetItem *entry)
{
    const ReportItem *item = m_scene->selectedItem();
    // With exactly one text item selected, the entry goes into the text property editor at its
    // cursor. Any other selection, or none, adds a new text item holding the entry in the current
    // band.
    if (item && item->kind == ItemKind::Text && m_scene->selectedRefs().size() == 1)
        textEditor()->insertPlainText(entry->text());
    else
        addItem(ItemKind::Text, entry->text());
}

void ReportDesigner::storeTyped(QLineEdit *edit, QString *stored, const QString &undoText,
                                const std::function<QString(const QString &)> &problemOf,
                                const std::function<void(const QString &)> &store)
{
    // Nothing is stored while the panels are loading or when there is nothing to store into.
    if (!stored || m_loading)
        return;
    const QString typed = edit->text().trimmed();
    // The comparison is made after trimming, so " x > 1 " against a stored "x > 1" is no change
    // and records no step.
    if (typed == *stored)
        return;
    if (const QString problem = problemOf(typed); !problem.isEmpty()) {
        // The stored value is put back into the editor before the throw, so the line shows what is
        // kept.
        edit->setText(*stored);
        throw Error(problem);
    }
    // When a store function is given, it replaces the plain assignment.
    if (store)
        store(typed);
    else
        *stored = typed;
    showAndRecord(undoText);
}

QString ReportDesigner::nameProblem(const QString &name, const QString &what, const QString &own) const
{
    // For example, "2total" and "my-field" fail the pattern, while "_total2" passes it.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(name).hasMatch())
        return tr("A %1 is named with letters, digits and \"_\", not starting with a digit.").arg(what);
    // Its own name in other letters is no clash.
    if (!own.isEmpty() && name.compare(own, Qt::CaseInsensitive) == 0)
        return {};
    // A name clashes, ignoring case, with the data set's name, the detail's name when there is a
    // detail, and any variable's name.
    const bool taken = name.compare(m_data.name(), Qt::CaseInsensitive) == 0
                       || (m_tpl.detail && name.compare(m_tpl.detail->name, Qt::CaseInsensitive) == 0)
                       || std::any_of(m_tpl.variables.begin(), m_tpl.variables.end(), [&](const ReportVariable &v) {
                              return v.name.compare(name, Qt::CaseInsensitive) == 0;
                          });
    return taken ? tr("The name \"%1\" is taken.").arg(name) : QString();
}

QString ReportDesigner::conditionProblem(const QString &condition) const
{
    // Band print conditions and condition properties are both checked here in Bare mode.
    return expressionProblem(ExpressionMode::Bare, condition, m_data, m_tpl);
}

} // namespace tarvo
