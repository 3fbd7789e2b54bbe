#pragma once

// Where a picture goes in a view: as large as the view allows with the picture's proportions
// kept, centred, with bars beside or above it. One place decides this for the painting of frames,
// the overlay on them and the mapping of pointer positions back to frame pixels, so that all
// three agree.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The part of a viewWidth x viewHeight view a frameWidth x frameHeight picture is shown in. The
// whole view when the frame's size is not known (zero or negative); an empty rectangle for an
// empty view.
PixelRect LetterboxRect(int frameWidth, int frameHeight, int viewWidth, int viewHeight);
