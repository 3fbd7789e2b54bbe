/*
 * Brings a camera value's text into UTF-8. TextOfResource selects by type, and narrow texts go
 * through NarrowCameraText.
 */
#include "TextResource.h"

#include <QByteArrayView>
#include <QString>

std::string NarrowCameraText(std::string_view bytes)
{
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (view.isValidUtf8())
        return std::string(bytes);
    // One invalid sequence moves the whole text to Latin-1: a lone E9 becomes C3 A9.
    return QString::fromLatin1(view).toStdString();
}

std::optional<std::string> TextOfResource(const ResourceValue* value)
{
    if (value == nullptr)
        return std::nullopt;
    if (value->type == kResourceTypeText)
        return NarrowCameraText(value->payload.text != nullptr ? value->payload.text : "");
    if (value->type == kResourceTypeWideText) {
        // A null text yields an empty string, distinct from the nullopt for non-text types.
        if (value->payload.wideText == nullptr)
            return std::string();
        return QString::fromUtf16(value->payload.wideText).toStdString();
    }
    return std::nullopt;
}
