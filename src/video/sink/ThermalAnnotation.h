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
// Where the colour bar lies in a width x height picture (hot at the top, bottom excluded); empty
// for a picture too small to carry the annotation.
struct ColourBarPlace {
    int left = 0;
    int top = 0;
    int width = 0;
    int bottom = 0;
    bool IsEmpty() const { return width <= 0 || bottom <= top; }
};
ColourBarPlace ColourBarOf(int width, int height);

void DrawThermalAnnotation(std::uint8_t* bgrx, int width, int height, int stride, const ThermalView::Annotation& annotation);
