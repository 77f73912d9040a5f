// Barcode items: what is printed scans with readers of their own (zbarimg for Code 128, EAN-13
// and QR codes, dmtxread for DataMatrix); values a symbology cannot encode are reported and the
// rest of the report prints; templates keep barcodes.
#include "reporttestdata.h"

#include "platform/errors.h"
#include "reportengine/reportexport.h"
#include "reportengine/reportpainter.h"
#include "reportui/reportpreview.h"
#include "support/externaltool.h"
#include "support/scriptedinteraction.h"

#include <QLabel>
#include <QSet>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace tarvo::test;
using namespace Qt::StringLiterals;

namespace {

// One label a page: the name as text, one barcode of each symbology (lines 6 to 9), and the page
// number of the count of pages in the footer.
const char *const labels = R"(<report title="Labels">
  <page size="100x150" left="5" top="5" right="5" bottom="5"/>
  <masterData height="60" pageBreakAfter="1">
    <text x="0" y="0" w="60" h="5">[Report."name"]</text>
    <!-- values from the data -->
    <barcode x="0" y="6" w="60" h="20" symbology="code128" value='Report."code"'/>
    <barcode x="0" y="30" w="45" h="25" symbology="ean13" value='Report."ean"'/>
    <barcode x="64" y="6" w="25" h="25" symbology="qr" value='"https://example.org/label/" + Report."name"'/>
    <barcode x="64" y="34" w="20" h="20" symbology="datamatrix" value='Report."lot"' colour="#000080"/>
  </masterData>
  <pageFooter height="12">
    <barcode x="0" y="0" w="40" h="12" symbology="code128" value='"P" + Page# + "/" + TotalPages#' showText="0"/>
  </pageFooter>
</report>)";

// One row of label data; an empty ean is passed on as a null value rather than an empty string.
struct Label {
    QString name, code, ean, lot;
};

ReportDataSet labelRows(const QList<Label> &wanted)
{
    QList<QVariantList> rows;
    for (const Label &l : wanted)
        rows << QVariantList{l.name, l.code, l.ean.isEmpty() ? QVariant() : QVariant(l.ean), l.lot};
    // The column names are the fields the labels template reads as Report."name", Report."code",
    // Report."ean" and Report."lot".
    return ReportDataSet({u"name"_s, u"code"_s, u"ean"_s, u"lot"_s}, rows);
}

// What the readers find on page `page` (1-based) of `pdf`, as "TYPE:value", DataMatrix as
// "DataMatrix:value".
QSet<QString> scanned(const ProjectFolder &folder, const QString &pdf, int page)
{
    // With -f and -l both set to the page only that page is rendered, at 300 dpi in grey;
    // -singlefile makes pdftoppm write the image name plus .png, the file both readers open.
    const QString image = folder.file(u"page%1"_s.arg(page));
    const QString number = QString::number(page);
    runTool(u"pdftoppm"_s,
            {u"-r"_s, u"300"_s, u"-gray"_s, u"-png"_s, u"-singlefile"_s, u"-f"_s, number, u"-l"_s, number, pdf, image});
    QSet<QString> found;
    // zbarimg -q prints one TYPE:value line per symbol it finds; the empty piece after the last
    // newline is skipped.
    for (const QByteArray &line : runTool(u"zbarimg"_s, {u"-q"_s, image + u".png"_s}).split('\n')) {
        if (!line.isEmpty())
            found << QString::fromUtf8(line);
    }
    // dmtxread stops after one symbol (-N1) or after 20000 ms (-m); trimmed drops its newline, and
    // empty output means no DataMatrix was found.
    const QByteArray matrix = runTool(u"dmtxread"_s, {u"-N1"_s, u"-m"_s, u"20000"_s, image + u".png"_s}).trimmed();
    if (!matrix.isEmpty())
        found << u"DataMatrix:"_s + QString::fromUtf8(matrix);
    return found;
}

} // namespace

TEST(ReportBarcode, PrintedBarcodesOfEverySymbologyScanAsTheirValuesAndAreVectors)
{
    const ProjectFolder folder;
    const ReportTemplate tpl = ReportTemplate::fromXml(labels, u"labels.trp"_s);
    // Two rows and pageBreakAfter give two pages, each with four barcodes in the band and one in
    // the footer.
    const PreparedReport report =
        prepareReport(tpl,
                      labelRows({{u"Anna"_s, u"TARVO-0001"_s, u"400638133393"_s, u"LOT 4711/A"_s},
                                 {u"Bo"_s, u"Crate 7: 12 x 1,5 kg"_s, u"5901234123457"_s, u"L-0002"_s}}),
                      std::nullopt, fixedNow);
    EXPECT_TRUE(report.problems.isEmpty()) << report.problems.join(u'\n').toStdString();
    const QString pdf = folder.file(u"labels.pdf"_s);
    // Check digit for page 1's 400638133393: digits in odd places sum to 20, those in even places
    // to 23, times 3 is 69, 89 in all, and 10 minus its last digit gives 1, hence 4006381333931.
    exportPdf(report, pdf);

    // 12 digits get their check digit; 13 keep theirs.
    EXPECT_EQ(scanned(folder, pdf, 1), (QSet<QString>{u"CODE-128:TARVO-0001"_s, u"EAN-13:4006381333931"_s,
                                                      u"QR-Code:https://example.org/label/Anna"_s,
                                                      u"DataMatrix:LOT 4711/A"_s, u"CODE-128:P1/2"_s}));
    // The footer's "P" + Page# + "/" + TotalPages# reads P2/2 on the second of two pages; Code 128
    // keeps the colon, blanks and comma of the crate text.
    EXPECT_EQ(scanned(folder, pdf, 2),
              (QSet<QString>{u"CODE-128:Crate 7: 12 x 1,5 kg"_s, u"EAN-13:5901234123457"_s, u"CODE-128:P2/2"_s,
                             u"QR-Code:https://example.org/label/Bo"_s, u"DataMatrix:L-0002"_s}));
    // Drawn as paths, not pictures: the PDF holds no image, and the linear symbols' text is text.
    const QList<QByteArray> images = runTool(u"pdfimages"_s, {u"-list"_s, pdf}).trimmed().split('\n');
    EXPECT_EQ(images.size(), 2) << "only the listing's two header lines";
    const QString text = QString::fromUtf8(runTool(u"pdftotext"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, pdf, u"-"_s}));
    EXPECT_TRUE(text.contains(u"TARVO-0001"_s)) << text.toStdString();
    // EAN-13 prints the first digit outside the bars, then two groups of six, so 4006381333931
    // shows as 4, 006381 and 333931.
    EXPECT_TRUE(text.contains(u"006381"_s) && text.contains(u"333931"_s)) << text.toStdString();

    // The HTML export draws the same symbols as SVG paths.
    const QString html = QString::fromUtf8(htmlDocument(report));
    // Ten matches five barcodes on each of the two pages, four in the band and one in the footer.
    EXPECT_EQ(html.count(u"fill-rule=\"nonzero\""_s), 10);
}

TEST(ReportBarcode, AValueTheSymbologyCannotEncodeIsReportedAndTheRestPrints)
{
    const ProjectFolder folder;
    const ReportTemplate tpl = ReportTemplate::fromXml(labels, u"labels.trp"_s);
    // Seventy digits, far over EAN-13's 13; the problem text below quotes only the first 60
    // followed by an ellipsis.
    const QString longValue = QString(70, u'7');
    const PreparedReport report = prepareReport(tpl,
                                                labelRows({{u"Anna"_s, u"TARVO-0001"_s, u"4006381333932"_s, u"LOT-1"_s},
                                                           {u"Bo"_s, u"\u03a9mega"_s, u"12345"_s, u"LOT-2"_s},
                                                           {u"Cy"_s, u"TARVO-0003"_s, longValue, u"LOT-3"_s},
                                                           {u"Di"_s, u"TARVO-0004"_s, QString(), u"LOT-4"_s}}),
                                                std::nullopt, fixedNow);
    const QString ean13 = u"Report template \"labels.trp\", line 7: the EAN-13 barcode cannot encode "_s;
    // One problem per value that cannot be encoded, in row order: Anna's wrong check digit, both
    // of Bo's values, Cy's long one; Di's empty ean adds none.
    EXPECT_EQ(
        report.problems,
        (QStringList{ean13 + u"\"4006381333932\": Invalid check digit '2', expecting '1'"_s,
                     u"Report template \"labels.trp\", line 6: the Code 128 barcode cannot encode \"\u03a9mega\": "
                     "Invalid character in input data (ISO/IEC 8859-1 only)"_s,
                     ean13 + u"\"12345\": EAN-13 takes 12 digits, or 13 with the check digit"_s,
                     ean13 + u"\""_s + QString(60, u'7')
                         + u"\u2026\": EAN-13 takes 12 digits, or 13 with the check digit"_s}));

    // Every page prints: the name, and the barcodes that can be encoded. An empty value is no
    // error and prints nothing.
    const QString pdf = folder.file(u"labels.pdf"_s);
    exportPdf(report, pdf);
    // Four rows give four pages: a value that cannot be encoded drops only its own barcode.
    ASSERT_EQ(report.pages.size(), 4);
    // Page 1 lacks its EAN-13 for the check digit, page 2 both its Code 128 and EAN-13, page 4 its
    // EAN-13 because the value is empty.
    EXPECT_EQ(scanned(folder, pdf, 1),
              (QSet<QString>{u"CODE-128:TARVO-0001"_s, u"QR-Code:https://example.org/label/Anna"_s,
                             u"DataMatrix:LOT-1"_s, u"CODE-128:P1/4"_s}));
    EXPECT_EQ(scanned(folder, pdf, 2),
              (QSet<QString>{u"QR-Code:https://example.org/label/Bo"_s, u"DataMatrix:LOT-2"_s, u"CODE-128:P2/4"_s}));
    EXPECT_EQ(scanned(folder, pdf, 4),
              (QSet<QString>{u"CODE-128:TARVO-0004"_s, u"QR-Code:https://example.org/label/Di"_s, u"DataMatrix:LOT-4"_s,
                             u"CODE-128:P4/4"_s}));
    // Without -f and -l pdftotext reads every page, so each row's name is checked, Cy's included.
    const QString text = QString::fromUtf8(runTool(u"pdftotext"_s, {pdf, u"-"_s}));
    for (const QString &name : {u"Anna"_s, u"Bo"_s, u"Cy"_s, u"Di"_s})
        EXPECT_TRUE(text.contains(name)) << name.toStdString();

    // The preview says why above the pages.
    ScriptedInteraction ui;
    ReportPreview preview(report, {});
    const auto *problems = preview.findChild<QLabel *>(u"problems"_s);
    ASSERT_TRUE(problems);
    EXPECT_FALSE(problems->isHidden());
    EXPECT_TRUE(problems->text().contains(report.problems[0])) << problems->text().toStdString();
    EXPECT_TRUE(problems->text().contains(u"and 1 more."_s)) << problems->text().toStdString();
    // Code A encodes and an empty ean is no error, so this preview hides its label.
    ReportPreview clean(prepareReport(tpl, labelRows({{u"Anna"_s, u"A"_s, QString(), u"L"_s}})), {});
    EXPECT_TRUE(clean.findChild<QLabel *>(u"problems"_s)->isHidden());
}

TEST(ReportBarcode, TemplatesKeepBarcodesAndRefuseUnknownSymbologies)
{
    const ReportTemplate tpl = ReportTemplate::fromXml(labels, u"labels.trp"_s);
    ReportTemplate edited = tpl;
    // The copy is detached before the edit; tpl is then read as the unedited reference.
    edited.detach();
    // Index 4 is the DataMatrix: index 0 holds the text item, 1 to 4 the barcodes in template
    // order.
    ReportItem &matrix = edited.band(BandType::MasterData)->items[4];
    matrix.showText = false;
    const ReportTemplate again = ReportTemplate::fromXml(edited.toXml(), u"again.trp"_s);
    const QList<ReportItem> &items = again.band(BandType::MasterData)->items;
    ASSERT_EQ(items.size(), 5);
    const Symbology expected[] = {Symbology::Code128, Symbology::Ean13, Symbology::QrCode, Symbology::DataMatrix};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(items[i].kind, ItemKind::Barcode);
        EXPECT_EQ(items[i].symbology, expected[i - 1]);
        EXPECT_EQ(items[i].value, tpl.band(BandType::MasterData)->items[i].value);
        EXPECT_EQ(items[i].rect, tpl.band(BandType::MasterData)->items[i].rect);
        // Barcodes 1 to 3 carry no showText attribute in the template and still read back as
        // showing text; only the edited DataMatrix is off.
        EXPECT_EQ(items[i].showText, i != 4);
    }
    // colour="#000080" survives the round trip: 0x80 is 128 of blue.
    EXPECT_EQ(items[4].colour, QColor(0, 0, 128));
    EXPECT_EQ(items[1].value, u"Report.\"code\""_s);

    // A field the data lacks is named with its line before anything is laid out.
    const ReportDataSet data({u"name"_s, u"code"_s, u"ean"_s}, {});
    EXPECT_EQ(tpl.missingFieldsProblem(data),
              u"Report template \"labels.trp\", line 9: data set \"Report\" has no field \"lot\""_s);

    try {
        ReportTemplate::fromXml("<report>\n<masterData>\n<barcode symbology=\"pdf417\" value=\"1\"/>\n</masterData>\n"
                                "</report>",
                                u"bad.trp"_s);
        ADD_FAILURE() << "an unknown symbology was read";
    } catch (const ParseError &e) {
        EXPECT_EQ(e.message(), u"Report template \"bad.trp\", line 3: attribute symbology=\"pdf417\" of <barcode> is "
                               "not allowed"_s);
    }
}
