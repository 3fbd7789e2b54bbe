/*
 * Judges a camera by its lower-cased product description. Family names are searched for anywhere
 * in the text, but the model number is read at a fixed position, so it is found only when the
 * family name opens the description.
 */
#include "CameraFamily.h"

#include "CDevice.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kSupervisorFamilies[] = {"calorscan t", "calorscan b", "vexo t", "vexo i", "vexo b"};
constexpr std::size_t kModelNumberOffset = 6;  // right behind a prefix such as "vexo t"
constexpr int kLargeModelFrom = 100;

std::string Lowered(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for negative values, which plain
    // char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

int ModelNumberAfterPrefix(const std::string& lowerCaseDescription)
{
    int number = 0;
    for (std::size_t i = kModelNumberOffset; i < lowerCaseDescription.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(lowerCaseDescription[i]);
        if (!std::isdigit(c))
            break;
        // Saturate instead of overflowing on absurdly long digit runs.
        number = number > 100000000 ? number : number * 10 + (c - '0');
    }
    return number;
}

bool DetectCameraFamily(CDevice& device)
{
    const std::string text = Lowered(device.description);
    const bool supervisorFamily = std::any_of(std::begin(kSupervisorFamilies), std::end(kSupervisorFamilies),
                                              [&](const char* family) { return text.find(family) != std::string::npos; });
    if (!supervisorFamily)
        return false;
    device.supervisorButtons = true;
    // These count as large whatever their number; the fixed offset would land inside the word and
    // read 0.
    if (text.find("calorscan") != std::string::npos)
        return true;
    // "VEXO T640" gives 640 and is large, "VEXO T62" gives 62 and is not.
    return ModelNumberAfterPrefix(text) >= kLargeModelFrom;
}
