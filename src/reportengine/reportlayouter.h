#pragma once
// The layout's worker: one Layouter lays one template and data set out (prepareReport in
// reportlayout.cpp). Its jobs live in a file each: compiling the template (reportlayoutcompile.cpp),
// measuring bands and texts (reportlayoutmeasure.cpp), pagination and groups (reportlayoutpages.cpp),
// splitting a band taller than a page (reportlayoutsplit.cpp) and aggregates
// (reportlayoutaggregates.cpp). Not for use outside those files.
#include "platform/errors.h"
#include "reportengine/reportdataset.h"
#include "reportengine/reportexpression.h"
#include "reportengine/reportlayout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <deque>
#include <optional>

namespace tarvo::reportlayout {

constexpr double referenceDpi = 1200;
constexpr double dotsPerMm = referenceDpi / 25.4;
constexpr double epsilon = 1e-6;
constexpr qsizetype maxProblems = 100;
constexpr qsizetype longestValueShown = 60; // characters of a value in a message

// Latin letters up to Latin Extended-A, digits and signs: drawn from the text font itself.
constexpr char16_t kOwnFontCharacters = 0x180;
// Room for the kerning of some pairs: a line fits while its advances, 2% more, fit.
constexpr double kKerningAllowance = 1.02;

struct CompiledItem {
    const ReportItem *item = nullptr;
    ReportExpression expression;
    ReportExpression printIf;
    QList<std::pair<ReportExpression, const ReportItem *>> highlights; // condition, restyled item
    std::optional<QFontMetricsF> metrics;                              // growing texts only
    // The advance of each character below U+0180 in the item's font, in device dots; growing
    // texts only. Such characters need no shaping: a line of them is as wide as their sum, up
    // to kerning.
    QList<double> advances;
    int imageColumn = -1;
    bool usesTotalPages = false;
    bool usesPageAggregates = false;
};

struct CompiledBand {
    const ReportBand *band = nullptr;
    QList<CompiledItem> items;
    ReportExpression printIf;
    BandScope scope = BandScope::Report;
    int group = -1;
    bool wholeScope = false; // headers see the totals of what follows them
};

struct CompiledGroup {
    const ReportGroup *source = nullptr;
    ReportExpression condition;
    CompiledBand header, footer;
    QList<int> endOf;       // for each row that starts a group instance: the row after it
    int start = 0, end = 0; // the instance being printed
    bool headerPlaced = false;
};

// A band's items as they print for the current row: texts expanded, heights grown.
struct MeasuredItem {
    const CompiledItem *source = nullptr;
    const ReportItem *style = nullptr;
    QString text;
    double top = 0; // within the band
    double height = 0;
};

struct MeasuredBand {
    QList<MeasuredItem> items;
    double height = 0;
};

// A text or barcode whose value depends on what is known only at the end (the page count, the
// page's rows).
struct PendingText {
    int page;
    qsizetype item;
    const CompiledItem *source;
    ExpressionContext context;
};

struct Accumulator {
    const ReportDataSet *set = nullptr;
    int from = 0, to = -1; // rows taken so far
    qint64 count = 0;
    double sum = 0;
    bool whole = true;
    QVariant min{}, max{}; // the {} keeps Accumulator{set, from, to} free of missing-initializer warnings
};

class Layouter : public AggregateSource {
public:
    Layouter(const ReportTemplate &tpl, const ReportDataSet &data, const QDateTime &now,
             std::deque<ReportItem> &styles);

    void run(PreparedReport &out, QSizeF pageSize);

    QVariant aggregate(const AggregateCall &call, const ExpressionContext &c) const override;

private:
    // Compiling the template (reportlayoutcompile.cpp).
    static BandScope scopeOf(BandType type);
    static const ReportBand *optionalBand(const std::optional<ReportBand> &band) { return band ? &*band : nullptr; }
    [[noreturn]] void fail(int line, const QString &problem) const { throw ParseError(m_tpl.problemAt(line, problem)); }

    // Parses and binds; an unknown function or a wrong argument count is an error at `line`.
    void prepareExpression(ReportExpression &e, int line);

    ReportExpression condition(const QString &text, int line);
    void compileVariables();
    void checkCycle(QStringList &path);
    int groupNamed(const QString &name) const;
    void compileGroup(const ReportGroup &g);
    const ReportItem *restyled(const ReportItem &item, const ReportHighlight &h);
    CompiledBand compile(const ReportBand *band, BandScope scope, int group, bool wholeScope);
    double bandHeightOf(BandType type) const;

    // Measuring bands and texts (reportlayoutmeasure.cpp).
    ExpressionContext contextFor(const CompiledBand &band) const;

    // The width of a line of Western letters, digits and signs (which a text font holds itself,
    // no tab stops) from the characters' advances; nullopt for any other text.
    static std::optional<double> ownFontWidth(const CompiledItem &ci, const QString &text);

    double lineHeight(const CompiledItem &ci) const { return ci.metrics->lineSpacing() / dotsPerMm; }
    double textHeight(const CompiledItem &ci, const QString &text) const;
    MeasuredBand measure(const CompiledBand &band) const;
    bool printable(const CompiledBand &band) const;
    static QString textsOf(const MeasuredBand &m);

    // Lines of a growing text as they wrap at its width on the reference device.
    QStringList wrappedLines(const CompiledItem &ci, const QString &text);

    // What an item shows: a text's text, expressions expanded, or a barcode's value.
    static QString valueOf(const CompiledItem &ci, const ExpressionContext &c);

    void setNumber(PreparedItem &p, const CompiledItem &ci) const;

    // A barcode whose symbology cannot encode its value prints as a placeholder; the report
    // tells why, naming the value.
    void checkBarcode(const ReportItem &item, const QString &value);

    // Pagination and groups (reportlayoutpages.cpp).
    // Groups: where each instance of each level ends. A change in an outer group ends the inner
    // ones too.
    void findGroups();

    int breakLevel(int row) const { return m_groups.isEmpty() ? 0 : m_breakLevels[row]; }
    void openGroups(int fromLevel, int row);
    void closeGroups(int toLevel, int lastRow);

    // A group header never ends a page: the headers opened at `fromLevel` go to a new page unless
    // the room left holds them with what follows them, the first row or, for a group kept
    // together, the whole group (when that fits a page at all).
    void keepHeadersWithWhatFollows(int fromLevel);

    // The height of a group's header, rows and footer, or more than a page.
    double keptHeight(const CompiledGroup &g);

    void placeDetail(int row);

    // The room for the body on a page yet to be opened (no title there).
    double freshRoom() const;

    // Where a band begins on the pages: 0-based page, mm from the top margin.
    struct Spot {
        int page;
        double y;
    };

    // Places a band in the body: on a new page when it does not fit on this one but fits a
    // page, split across pages when it fits no page. Returns where it begins (where it would
    // have when it does not print); `shown`, when given, receives its texts.
    Spot placeFlowing(const CompiledBand &band, QString *shown = nullptr);

    void newPage();
    void openPage(bool first);
    void closePage();

    // Title, page header and repeated group headers: no page break before them, cut at the
    // footer when too tall.
    void placeFixed(const CompiledBand &band);

    void place(const CompiledBand &band, const MeasuredBand &m, double y, double x = 0);
    void resolvePending();

    // Splitting a band taller than a page (reportlayoutsplit.cpp).
    // A band taller than a page: each page takes what fits. Growing texts continue line by line
    // on the next page; other items that would cross the page's end move there whole.
    void split(const CompiledBand &band, MeasuredBand &m);

    // Aggregates (reportlayoutaggregates.cpp).
    int groupOf(const AggregateCall &call, const ExpressionContext &c) const;

    // Rows from..last of `set`, continuing from the rows taken before when the range only grew
    // (running totals take one row at a time).
    const Accumulator &accumulate(const AggregateCall &call, const ExpressionContext &c, const ReportDataSet *set,
                                  int from, int last) const;

    static QVariant result(const AggregateCall &call, const Accumulator &a);

    const ReportTemplate &m_tpl;
    const ReportDataSet &m_data;
    QImage m_device;
    std::deque<ReportItem> &m_styles;
    ExpressionNames m_names;
    std::deque<ReportExpression> m_variables;
    CompiledBand m_bands[5];
    QList<CompiledGroup> m_groups;
    QList<int> m_breakLevels;
    CompiledBand m_detailHeader, m_detailData, m_detailFooter;
    std::deque<ReportDataSet> m_details; // kept: pending texts may read them again
    ExpressionContext m_context;
    PreparedReport *m_out = nullptr;
    QList<PendingText> m_pending;
    QList<int> m_pageFirst, m_pageLast; // master rows of each page
    mutable QHash<const AggregateCall *, Accumulator> m_accumulators;
    double m_footerTop = 0;
    double m_y = 0;
    bool m_bodyPlaced = false;
    double m_pageWidth = 0;
    int m_column = 0;     // of a multi-column master band: the cell the next row takes; 0 starts a line
    double m_lineTop = 0; // where the line of cells began
    bool m_breakPending = false;
    int m_placedRows = 0;
};

} // namespace tarvo::reportlayout
