/*
 * Moves numbered text comments between the camera and a list. Reading and writing build their
 * paths from the same zero-based index, and reading stops at the first gap, so a comment's place
 * in the list is its index in the camera.
 */
#include "CameraTextComments.h"

#include "ICameraTexts.h"

std::string CameraTextPath::Label(std::size_t index)
{
    return ".image.sysimg.textComments.curr." + std::to_string(index) + ".label";
}

std::string CameraTextPath::Value(std::size_t index)
{
    return ".image.sysimg.textComments.curr." + std::to_string(index) + ".value";
}

std::vector<TextComment> ReadTextComments(ICameraTexts& camera, std::size_t cap)
{
    std::vector<TextComment> comments;
    for (std::size_t i = 0; i < cap; ++i) {
        auto label = camera.ReadTextResource(CameraTextPath::Label(i));
        if (!label)
            break;
        auto value = camera.ReadTextResource(CameraTextPath::Value(i));
        if (!value)
            break;  // the label alone is dropped
        comments.push_back({std::move(*label), std::move(*value)});
    }
    return comments;
}

std::vector<std::size_t> WriteTextComments(ICameraTexts& camera, const std::vector<TextComment>& comments)
{
    std::vector<std::size_t> refused;
    for (std::size_t i = 0; i < comments.size(); ++i) {
        // Both writes run before either result is tested, so a refused label does not hold back
        // its value, and a comment refused twice is listed once.
        const bool label = camera.WriteWideTextResource(CameraTextPath::Label(i), comments[i].label);
        const bool value = camera.WriteWideTextResource(CameraTextPath::Value(i), comments[i].value);
        if (!label || !value)
            refused.push_back(i);
    }
    return refused;
}
