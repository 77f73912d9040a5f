#include "schema/localeorder.h"

#include "schema/fieldcatalogue.h"

#include <algorithm>
#include <cstring>
#include <unicode/ucol.h>

namespace tarvo {

LocaleOrder::LocaleOrder(const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    m_collator = ucol_open(locale.name().toLatin1().constData(), &status);
    if (U_FAILURE(status)) {
        ucol_close(m_collator);
        m_collator = nullptr;
    }
}

LocaleOrder::~LocaleOrder()
{
    ucol_close(m_collator);
}

int LocaleOrder::compare(QByteArrayView left, QByteArrayView right) const
{
    // ICU compares the UTF-8 bytes as they are stored: no conversion, nothing allocated.
    if (m_collator) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult order = ucol_strcollUTF8(m_collator, left.data(), int32_t(left.size()), right.data(),
                                                        int32_t(right.size()), &status);
        if (U_SUCCESS(status) && order != UCOL_EQUAL)
            return order;
    }
    const qsizetype common = std::min(left.size(), right.size());
    const int bytes = common > 0 ? std::memcmp(left.data(), right.data(), size_t(common)) : 0;
    return bytes != 0 ? bytes : int(left.size() - right.size());
}

bool sortsInUsersOrder(const QString &table, const QString &field)
{
    return GetCatalogueFieldType(table, field).compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0;
}

QStringList serverCollationNames(const QLocale &locale)
{
    QStringList names;
    const auto add = [&](const QString &tag) {
        const QString name = tag + QStringLiteral("-x-icu");
        if (!tag.isEmpty() && !names.contains(name))
            names << name;
    };
    if (locale.language() != QLocale::C) {
        add(QLocale::languageToCode(locale.language()) + u'-' + QLocale::territoryToCode(locale.territory()));
        add(locale.bcp47Name());
        add(QLocale::languageToCode(locale.language()));
    }
    add(QStringLiteral("und"));
    return names;
}

} // namespace tarvo
