#include "TextResource.h"

#include <QString>

std::optional<std::string> TextOfResource(const ResourceValue* value)
{
    if (value == nullptr)
        return std::nullopt;
    if (value->type == kResourceTypeText)
        return std::string(value->payload.text != nullptr ? value->payload.text : "");
    if (value->type == kResourceTypeWideText) {
        if (value->payload.wideText == nullptr)
            return std::string();
        return QString::fromUtf16(value->payload.wideText).toStdString();
    }
    return std::nullopt;
}
