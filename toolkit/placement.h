// Where a window placed at a fixed or computed position may lie: wholly inside the work area
// of the primary monitor (the screen less its taskbars and panels).
#pragma once

namespace vel {

struct TwipsRect {
  double left = 0, top = 0, width = 0, height = 0;
};

// Moves the outer rectangle as little as needed to lie inside the area: a rectangle already
// inside stays where it is; one larger than the area keeps its top-left corner inside, so its
// title bar and close box can be reached.
TwipsRect KeepInside(TwipsRect window, const TwipsRect& area);

}  // namespace vel
