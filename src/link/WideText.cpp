/*
 * Converts UTF-8 to UTF-16 through QString, then limits its length.
 */
#include "WideText.h"

#include <QString>

std::u16string WideTextForCamera(std::string_view narrow)
{
    const QString converted = QString::fromUtf8(narrow.data(), static_cast<qsizetype>(narrow.size()));
    std::u16string wide(reinterpret_cast<const char16_t*>(converted.utf16()), static_cast<std::size_t>(converted.size()));
    if (wide.size() <= kMaxWideTextUnits)
        return wide;
    std::size_t keep = kMaxWideTextUnits;
    // If unit 259 is a high surrogate, its partner at 260 is cut, so 259 units remain.
    if (QChar::isHighSurrogate(wide[keep - 1]))
        --keep;
    wide.resize(keep);
    return wide;
}
