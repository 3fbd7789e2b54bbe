#pragma once

#include "MeasurementRegion.h"

#include <string>
#include <vector>

// The labels of measurement regions: a prefix by kind ("Sp" spot, "Bx" box, "Li" line) and a
// number counting from 1 within the kind. A new region takes the lowest number its kind has
// free, so removing Sp2 of Sp1..Sp3 lets the next spot be Sp2 again and labels stay short.
//
// Threading: plain functions.

// "Sp", "Bx" or "Li".
const char* RegionPrefix(RegionKind kind);
// "Sp3" for a spot numbered 3.
std::string RegionLabel(RegionKind kind, int number);
// The lowest number from 1 that no label in labelsInUse of that kind carries.
int FreeRegionNumber(RegionKind kind, const std::vector<std::string>& labelsInUse);
// Labels for regions added one after the other in this order: {Box, Spot, Box} gives
// {"Bx1", "Sp1", "Bx2"}.
std::vector<std::string> LabelsInOrder(const std::vector<RegionKind>& kinds);
