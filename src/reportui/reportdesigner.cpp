#include "reportui/reportdesigner.h"

#include "platform/errorhandler.h"
#include "reportengine/reportdataset.h"
#include "reportui/reportpreview.h"

#include <QFileInfo>
#include <QGraphicsView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QUndoStack>
#include <QVBoxLayout>

namespace tarvo {

ReportDesigner::ReportDesigner(ReportTemplate &tpl, QString &fileName, const ReportDataSet &dataSet, QWidget *parent)
    : QDialog(parent), m_tpl(tpl), m_fileName(fileName), m_data(dataSet)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    if (m_tpl.bands().isEmpty())
        m_tpl.addBand(BandType::MasterData);
    m_undo = new QUndoStack(this);
    m_scene = new DesignScene(m_tpl, m_data, this);
    m_view = new QGraphicsView(m_scene);
    m_view->setObjectName(QStringLiteral("page"));
    m_view->setBackgroundBrush(QColor(160, 160, 160));
    m_view->setDragMode(QGraphicsView::RubberBandDrag);
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setZoom(1);

    m_split = new QSplitter;
    m_split->addWidget(buildLeftPanel());
    m_split->addWidget(m_view);
    m_split->addWidget(buildPropertyPanel());
    m_split->setStretchFactor(1, 1);
    m_split->setCollapsible(1, false);
    // Once the user sets the widths, they stay.
    connect(m_split, &QSplitter::splitterMoved, this, [this] { m_widthsSet = true; });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenus();
    layout->addWidget(m_split, 1);

    connect(m_scene, &QGraphicsScene::selectionChanged, this, [this] { guarded([&] { loadProperties(); }); });
    connect(m_scene, &DesignScene::geometryEdited, this, [this] {
        guarded([&] {
            recordEdit(tr("Move"));
            loadProperties();
        });
    });
    connect(m_scene, &DesignScene::bandResized, this, [this] {
        guarded([&] {
            recordEdit(tr("Band height"));
            refreshBandPanel();
        });
    });
    connect(m_undo, &QUndoStack::cleanChanged, this, [this] { updateTitle(); });
    startHistory();
    refreshBandPanel();
    refreshGroupPanel();
    refreshDetailPanel();
    loadProperties();
    resize(1200, 800);
}

void ReportDesigner::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (!m_widthsSet)
        shareWidth();
}

void ReportDesigner::shareWidth()
{
    // The page first, as wide as it shows (and a margin); the panels what is left, between their
    // least and their preferred widths.
    constexpr int preferred[] = {260, 300};
    const int total = m_split->width() - 2 * m_split->handleWidth();
    const int page = int(m_scene->sceneRect().width() * m_view->transform().m11()) + 40;
    const int spare = std::max(0, total - page);
    QList<int> sizes = m_split->sizes();
    for (const int i : {0, 2}) {
        const int share = std::min(preferred[i / 2], spare * preferred[i / 2] / (preferred[0] + preferred[1]));
        sizes[i] = m_split->widget(i)->isHidden() ? 0 : std::max(m_split->widget(i)->minimumWidth(), share);
    }
    sizes[1] = std::max(0, total - sizes[0] - sizes[2]);
    m_split->setSizes(sizes);
}

void ReportDesigner::fitPanels()
{
    // Known once the style has sized the panels' widgets: never narrower than what a panel
    // needs beside a vertical scroll bar.
    for (const int i : {0, 2}) {
        auto *scroll = static_cast<QScrollArea *>(m_split->widget(i));
        scroll->setMinimumWidth(scroll->widget()->minimumSizeHint().width()
                                + scroll->verticalScrollBar()->sizeHint().width() + 2 * scroll->frameWidth());
    }
    if (!m_widthsSet)
        shareWidth();
}

void ReportDesigner::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitPanels();
    // The page's left edge and the first band in view, once laid out at the final size.
    holdTopLeft(m_view);
}

ReportDesigner::~ReportDesigner()
{
    // The children outlive this part of the object: the scene, clearing its items, would report
    // a selection change to a designer that is no longer one, and a field losing the focus as the
    // window goes would report its edit through a handler that calls this designer.
    disconnectChildren(this);
    for (QObject *child : findChildren<QObject *>())
        child->blockSignals(true);
}

void ReportDesigner::setFolders(const QString &openFolder, const QString &saveFolder)
{
    m_openFolder = openFolder;
    m_saveFolder = saveFolder;
}

void ReportDesigner::updateTitle()
{
    const QString name = m_fileName.isEmpty() ? tr("(new report)") : QFileInfo(m_fileName).fileName();
    setWindowTitle(tr("Report designer - %1%2").arg(name, isModified() ? QStringLiteral(" *") : QString()));
}

void ReportDesigner::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.25, 8.0);
    const double pixelsPerMm = logicalDpiX() / 25.4;
    m_view->setTransform(QTransform::fromScale(m_zoom * pixelsPerMm, m_zoom * pixelsPerMm));
}

} // namespace tarvo
