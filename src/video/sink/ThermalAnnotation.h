#pragma once

#include "ThermalView.h"

#include <cstdint>

// Draws the thermal view's annotation over a converted BGRx frame: a colour bar inside the
// picture at its right edge, labelled with the range shown (temperatures when the stream carries
// them, else counts), and marks on the hottest (red) and coldest (blue) points with their values.
// The bar sits inside the picture so that the window keeps its fit to the video size.
//
// Threading: any thread (paints a QImage over the caller's memory); needs a QGuiApplication for
// its fonts.
void DrawThermalAnnotation(std::uint8_t* bgrx, int width, int height, int stride, const ThermalView::Annotation& annotation);
