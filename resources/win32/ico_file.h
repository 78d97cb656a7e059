// An .ico file of 32-bit images made from Canvases (alpha kept, AND mask from it). Used by
// the generator of the program's icon file and by the test that keeps that file current.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/canvas.h"

namespace vel {

// One 32-bit image of an icon file: the header, then bottom-up rows of B, G, R, A, then the
// AND mask (1 where transparent).
inline std::vector<std::uint8_t> IcoImageBytes(const Canvas& picture) {
  const int w = picture.Width(), h = picture.Height();
  const int maskStride = ((w + 31) / 32) * 4;
  const std::uint32_t xorBytes = static_cast<std::uint32_t>(w * h * 4);
  const std::uint32_t andBytes = static_cast<std::uint32_t>(maskStride * h);
  std::vector<std::uint8_t> out;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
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
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t argb = picture.PixelArgb(x, y);
      u32((argb >> 24) == 0 ? 0u : argb);
    }
  }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(maskStride), 0);
    for (int x = 0; x < w; ++x) {
      if ((picture.PixelArgb(x, y) >> 24) == 0)
        row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// An icon file holding the pictures in the order given.
inline std::vector<std::uint8_t> IcoFileBytes(const std::vector<Canvas>& pictures) {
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
  std::vector<std::vector<std::uint8_t>> images;
  for (const Canvas& p : pictures) images.push_back(IcoImageBytes(p));
  u16(0);
  u16(1);
  u16(static_cast<unsigned>(pictures.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * pictures.size());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const int w = pictures[i].Width(), h = pictures[i].Height();
    u8(w >= 256 ? 0 : w);  // 0 stands for 256
    u8(h >= 256 ? 0 : h);
    u8(0);
    u8(0);
    u16(1);
    u16(32);
    u32(static_cast<std::uint32_t>(images[i].size()));
    u32(offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

}  // namespace vel
