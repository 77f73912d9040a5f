// The item field table is what the template reader and writer and the designer's panel go by:
// a file written before it must come back byte for byte, and no field may be missing from either.
#include "reportengine/reportitemfields.h"
#include "reportengine/reporttemplate.h"
#include "reportui/designproperties.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace tarvo;
using namespace Qt::StringLiterals;

namespace {

// Every field set on every kind that has it, and the cases where a field is left out: colour
// black, a frame colour without a frame, defaults. As the writer wrote it before the table.
const QByteArray everyField = R"(<?xml version="1.0" encoding="UTF-8"?>
<report title="Fields">
    <page size="A4" orientation="portrait" left="10" top="10" right="10" bottom="10"/>
    <masterData height="40">
        <text x="1.5" y="2" w="50" h="6" colour="#112233" font="Courier" size="12.5" bold="1" italic="1" underline="1" grow="1" wrap="0" align="justify" valign="bottom" fill="#eeeeee" border="0.3" borderColour="#ff0000" format="number:#,##0.00" printIf="1 &gt; 0">[Report.&quot;a&quot;]<highlight if="1" colour="#c00000" bold="0"/>
        </text>
        <text x="0" y="0" w="10" h="5" font="Arial" size="10" align="center" valign="center">plain</text>
        <text x="0" y="0" w="10" h="5" font="Arial" size="10" align="left" valign="top" border="0.5" borderColour="#000000">black framed</text>
        <line x="1" y="2" w="-30" h="-4" colour="#0000ff" width="0.7" printIf="2"/>
        <line x="0" y="0" w="5" h="0" width="0.2"/>
        <rect x="1" y="2" w="30" h="4" width="0" fill="#abcdef" printIf="3"/>
        <rect x="1" y="2" w="30" h="4" width="0.2"/>
        <image x="1" y="2" w="30" h="20" colour="#010203" printIf="4" field="photo"/>
        <image x="1" y="2" w="30" h="20"/>
        <barcode x="1" y="2" w="40" h="15" colour="#445566" symbology="qr" value="Report.&quot;code&quot;" showText="0" printIf="5"/>
        <barcode x="1" y="2" w="40" h="15" symbology="code128" value=""/>
    </masterData>
</report>
)";

} // namespace

TEST(ItemFields, TemplatesAreWrittenAsBeforeWithEveryFieldReadBack)
{
    const ReportTemplate t = ReportTemplate::fromXml(everyField, u"fields.trp"_s);
    EXPECT_EQ(t.toXml(), everyField);
    // The file above covers every field: each one differs from its default on some item.
    for (const ItemField &field : itemFields()) {
        bool covered = false;
        for (const ReportItem &item : t.band(BandType::MasterData)->items)
            covered = covered || (field.appliesTo(item.kind) && field.get(item) != field.fallback);
        EXPECT_TRUE(covered) << field.attribute.toStdString();
    }
}

TEST(ItemFields, ThePanelEditsEveryField)
{
    QSet<QString> panel;
    for (const ItemProperty &property : itemProperties())
        panel << property.name;
    for (const ItemField &field : itemFields()) {
        if (field.property.isEmpty())
            continue; // edited by another editor (the font's family by the font editor)
        const auto property = std::find_if(itemProperties().begin(), itemProperties().end(),
                                           [&](const ItemProperty &p) { return p.name == field.property; });
        ASSERT_NE(property, itemProperties().end()) << field.property.toStdString();
        panel.remove(field.property);
    }
    // What the panel edits besides the fields: no attributes of their own.
    EXPECT_EQ(panel, (QSet<QString>{u"text"_s, u"font"_s, u"picture"_s, u"highlightIf"_s, u"highlightColour"_s,
                                    u"highlightFill"_s, u"highlightBold"_s}));
}
