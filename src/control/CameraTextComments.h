#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class ICameraTexts;

// The image description and the text comments a camera keeps with its images.
struct TextComment {
    std::string label;
    std::string value;
};

namespace CameraTextPath {
inline constexpr const char* Description = ".image.sysimg.textComments.description";
std::string Label(std::size_t index);
std::string Value(std::size_t index);
}  // namespace CameraTextPath

// More comments than a camera has ever offered: a camera that answers every index stops here.
inline constexpr std::size_t kMaxTextComments = 100;

// The comments at the consecutive indexes from 0 whose label and value both answer, at most
// `cap` of them. The first index without a label or without a value ends the list.
//
// Threading: the caller's thread; each read blocks for one resource exchange.
std::vector<TextComment> ReadTextComments(ICameraTexts& camera, std::size_t cap = kMaxTextComments);

// Writes label i, then value i, for every comment in order, changed or not; a failed write does
// not stop the others. Returns the indexes of the comments the camera did not fully take.
std::vector<std::size_t> WriteTextComments(ICameraTexts& camera, const std::vector<TextComment>& comments);
