/*
 * Shortens over-long text, keeping 259 units when the 260th starts a surrogate pair.
 */
#include "DialogText.h"

QString DialogText::WithinCameraLimit(const QString& text)
{
    if (text.size() <= kCameraTextUnits)
        return text;
    int keep = kCameraTextUnits;
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep);
}
