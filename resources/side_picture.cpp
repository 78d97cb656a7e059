#include "resources/side_picture.h"

#include <algorithm>

namespace vel {

namespace {

constexpr int kWidth = 74;
constexpr int kHeight = 517;

// A deep blue that lightens downwards.
Rgb Gradient(int y) {
  const Rgb top{18, 36, 84}, bottom{84, 132, 204};
  auto mix = [&](int a, int b) {
    return static_cast<std::uint8_t>(a + (b - a) * y / (kHeight - 1));
  };
  return Rgb{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b)};
}

// The pattern is only a faint lightening of the gradient beneath it.
void Lighten(Canvas& c, int x, int y, int percent) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  Rgb p = c.Pixel(x, y);
  auto up = [&](int v) { return static_cast<std::uint8_t>(v + (255 - v) * percent / 100); };
  c.SetPixel(x, y, Rgb{up(p.r), up(p.g), up(p.b)});
}

void Rect(Canvas& c, int x1, int y1, int x2, int y2, int percent) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) Lighten(c, x, y, percent);
}

// A chip: an outlined body with pins on both long sides.
void Chip(Canvas& c, int left, int top, int width, int height) {
  Rect(c, left, top, left + width - 1, top + height - 1, 10);
  Rect(c, left + 3, top + 3, left + width - 4, top + height - 4, 6);
  for (int y = top + 4; y < top + height - 4; y += 6) {
    Rect(c, left - 4, y, left - 1, y + 2, 14);
    Rect(c, left + width, y, left + width + 3, y + 2, 14);
  }
}

Canvas Draw() {
  Canvas c(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) c.SetPixel(x, y, Gradient(y));

  // Traces: four vertical runs with short branches ending in pads.
  const int traces[] = {9, 25, 48, 64};
  for (int x : traces) Rect(c, x, 0, x, kHeight - 1, 8);
  for (int y = 14, k = 0; y < kHeight - 6; y += 23, ++k) {
    int x = traces[k % 4];
    int dir = (k / 4) % 2 == 0 ? 1 : -1;
    int end = std::clamp(x + dir * 8, 2, kWidth - 3);
    Rect(c, std::min(x, end), y, std::max(x, end), y, 8);
    Rect(c, end - 1, y - 1, end + 1, y + 1, 16);
  }

  Chip(c, 22, 96, 30, 44);
  Chip(c, 22, 300, 30, 44);
  return c;
}

}  // namespace

const Canvas& SidePicture() {
  static const Canvas picture = Draw();
  return picture;
}

}  // namespace vel
