#include "toolkit/picture_scaling.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vel {

namespace {

// Copies the picture, repeated by factor, onto target with its top-left at (left, top);
// whatever falls outside the target is clipped.
void Stamp(const Canvas& picture, int factor, int left, int top, Canvas& target) {
  // One target row per picture row, set factor times: whole rows instead of single pixels.
  std::vector<std::uint32_t> row(static_cast<std::size_t>(picture.Width()) * factor);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(x) * factor, factor,
                  picture.PixelArgb(x, y));
    }
    for (int dy = 0; dy < factor; ++dy) {
      target.SetRowArgb(left, top + y * factor + dy, row.data(), static_cast<int>(row.size()));
    }
  }
}

}  // namespace

Canvas RepeatPixels(const Canvas& picture, int factor) {
  factor = std::max(1, factor);
  Canvas out(picture.Width() * factor, picture.Height() * factor, picture.Background());
  Stamp(picture, factor, 0, 0, out);
  return out;
}

PicturePlacement PlacePicture(int pictureW, int pictureH, int boxW, int boxH, int dpi) {
  PicturePlacement p;
  if (pictureW <= 0 || pictureH <= 0) return p;
  p.factor = std::max(1, std::min({dpi / kBaseDpi, boxW / pictureW, boxH / pictureH}));
  p.left = std::max(0, (boxW - pictureW * p.factor) / 2);
  p.top = std::max(0, (boxH - pictureH * p.factor) / 2);
  return p;
}

Canvas IconForSlot(const Canvas& picture, int slot) {
  slot = std::max(1, slot);
  Canvas out(slot, slot);
  const std::vector<std::uint32_t> transparent(static_cast<std::size_t>(slot), 0);
  for (int y = 0; y < slot; ++y) out.SetRowArgb(0, y, transparent.data(), slot);
  if (picture.Width() <= 0 || picture.Height() <= 0) return out;
  const int factor = std::max(1, std::min(slot / picture.Width(), slot / picture.Height()));
  // Centred; a negative offset (a picture wider than the slot) cuts equally from both sides,
  // the odd pixel from the right or bottom.
  const int left = (slot - picture.Width() * factor) / 2;
  const int top = (slot - picture.Height() * factor) / 2;
  Stamp(picture, factor, left, top, out);
  return out;
}

}  // namespace vel
