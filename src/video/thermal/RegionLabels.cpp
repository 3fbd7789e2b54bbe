/*
 * Builds labels from a kind's prefix and a number, and finds the lowest free number by parsing the
 * labels in use. LabelsInOrder feeds the labels it has made back into that search, so a repeated
 * kind counts upwards.
 */
#include "RegionLabels.h"

#include <algorithm>
#include <charconv>

const char* RegionPrefix(RegionKind kind)
{
    switch (kind) {
    case RegionKind::Spot: return "Sp";
    case RegionKind::Box: return "Bx";
    case RegionKind::Line: return "Li";
    }
    return "Sp";
}

std::string RegionLabel(RegionKind kind, int number)
{
    return RegionPrefix(kind) + std::to_string(number);
}

int FreeRegionNumber(RegionKind kind, const std::vector<std::string>& labelsInUse)
{
    const std::string prefix = RegionPrefix(kind);
    std::vector<int> taken;
    for (const std::string& label : labelsInUse) {
        if (label.size() <= prefix.size() || label.compare(0, prefix.size(), prefix) != 0)
            continue;
        int number = 0;
        const char* end = label.data() + label.size();
        const auto [at, error] = std::from_chars(label.data() + prefix.size(), end, number);
        // "Sp2x", "Sp0" and a number too large for an int take no number; "Sp02" takes 2.
        if (error == std::errc() && at == end && number > 0)
            taken.push_back(number);
    }
    std::sort(taken.begin(), taken.end());
    int free = 1;
    for (int number : taken) {
        // The sort makes the first gap the answer: with 1, 1, 2, 4 taken, free goes to 2, ignores
        // the duplicate, goes to 3 and stops at 4.
        if (number > free)
            break;
        if (number == free)
            ++free;
    }
    return free;
}

std::vector<std::string> LabelsInOrder(const std::vector<RegionKind>& kinds)
{
    std::vector<std::string> labels;
    for (RegionKind kind : kinds)
        labels.push_back(RegionLabel(kind, FreeRegionNumber(kind, labels)));
    return labels;
}
