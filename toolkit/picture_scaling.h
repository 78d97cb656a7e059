// Pictures keep their exact pixels; on a screen of higher DPI, or in a larger icon slot, they
// are shown bigger by repeating each pixel a whole number of times, never smoothed or shrunk.
#pragma once

#include "toolkit/canvas.h"

namespace vel {

// The DPI at which one picture pixel is one screen pixel.
constexpr int kBaseDpi = 96;

// Each picture pixel becomes factor x factor pixels (a factor below 1 counts as 1).
Canvas RepeatPixels(const Canvas& picture, int factor);

// Where a picture of pictureW x pictureH goes in a box of boxW x boxH screen pixels at a DPI:
// the largest whole factor up to dpi / 96 that still fits the box (at least 1), centred.
// A picture larger than the box keeps its top-left corner in the box's (the box clips it).
struct PicturePlacement {
  int factor = 1;
  int left = 0;
  int top = 0;
};
PicturePlacement PlacePicture(int pictureW, int pictureH, int boxW, int boxH, int dpi);

// A square icon of slot x slot pixels for a tray or window icon: the picture repeated by the
// largest whole factor that fits, centred on a transparent background. A picture larger than
// the slot is not shrunk: the slot shows its middle.
Canvas IconForSlot(const Canvas& picture, int slot);

}  // namespace vel
