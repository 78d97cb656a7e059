#include "toolkit/placement.h"

namespace vel {

namespace {

// One axis: first the far edge, then the near one, so the near edge wins when both cannot.
double Inside(double start, double size, double areaStart, double areaSize) {
  if (start + size > areaStart + areaSize) start = areaStart + areaSize - size;
  if (start < areaStart) start = areaStart;
  return start;
}

}  // namespace

TwipsRect KeepInside(TwipsRect window, const TwipsRect& area) {
  if (area.width <= 0 || area.height <= 0) return window;  // no area known: nothing to keep to
  window.left = Inside(window.left, window.width, area.left, area.width);
  window.top = Inside(window.top, window.height, area.top, area.height);
  return window;
}

}  // namespace vel
