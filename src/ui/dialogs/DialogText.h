#pragma once

#include <QString>

#include <string>

// Texts of the camera dialogs: what a camera text resource holds, and the conversions between
// the dialogs' texts and the camera link's narrow texts.
namespace DialogText {
// The camera's text resources hold 260 UTF-16 units.
inline constexpr int kCameraTextUnits = 260;
// The text cut to the limit, never between the two halves of a surrogate pair.
QString WithinCameraLimit(const QString& text);
inline QString FromCamera(const std::string& text) { return QString::fromStdString(text); }
inline std::string ToCamera(const QString& text) { return text.toStdString(); }
}  // namespace DialogText
