#pragma once

#include "IViewSizer.h"

#include <utility>
#include <vector>

// Every size the window was asked to fit its view to, in order.
class FakeSizer : public IViewSizer {
public:
    void FitFrameToView(int width, int height) override { fits.emplace_back(width, height); }
    std::vector<std::pair<int, int>> fits;
};
