// An .ico file with one 32-bit image made from a Canvas (alpha kept, AND mask from it). Used by
// the generator of the program's icon file and by the test that keeps that file current.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/canvas.h"

namespace vel {

inline std::vector<std::uint8_t> IcoFileBytes(const Canvas& picture) {
  const int w = picture.Width(), h = picture.Height();
  const int maskStride = ((w + 31) / 32) * 4;
  const std::uint32_t xorBytes = static_cast<std::uint32_t>(w * h * 4);
  const std::uint32_t andBytes = static_cast<std::uint32_t>(maskStride * h);
  const std::uint32_t imageBytes = 40 + xorBytes + andBytes;

  std::vector<std::uint8_t> out;
  auto u8 = [&](unsigned v) { out.push_back(static_cast<std::uint8_t>(v)); };
  auto u16 = [&](unsigned v) {
    u8(v & 0xFF);
    u8((v >> 8) & 0xFF);
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };

  u16(0);
  u16(1);
  u16(1);  // icon directory with one entry
  u8(w >= 256 ? 0 : w);
  u8(h >= 256 ? 0 : h);
  u8(0);
  u8(0);
  u16(1);
  u16(32);
  u32(imageBytes);
  u32(6 + 16);  // planes, bits, size, offset

  u32(40);
  u32(static_cast<std::uint32_t>(w));
  u32(static_cast<std::uint32_t>(2 * h));
  u16(1);
  u16(32);
  u32(0);
  u32(xorBytes + andBytes);
  u32(0);
  u32(0);
  u32(0);
  u32(0);

  for (int y = h - 1; y >= 0; --y) {  // bottom-up rows of B, G, R, A
    for (int x = 0; x < w; ++x) {
      const std::uint32_t argb = picture.PixelArgb(x, y);
      const std::uint32_t alpha = argb >> 24;
      u32(alpha == 0 ? 0u : argb);
    }
  }
  for (int y = h - 1; y >= 0; --y) {  // AND mask: 1 where transparent
    std::vector<std::uint8_t> row(static_cast<std::size_t>(maskStride), 0);
    for (int x = 0; x < w; ++x) {
      if ((picture.PixelArgb(x, y) >> 24) == 0)
        row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace vel
