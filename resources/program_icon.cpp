#include "resources/program_icon.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace vel {

namespace {

constexpr int kSize = 32;

// Four greys of the classic 16-colour palette, opaque.
constexpr std::uint32_t kWhiteArgb = 0xFFFFFFFF;
constexpr std::uint32_t kLightArgb = 0xFFC0C0C0;
constexpr std::uint32_t kDarkArgb = 0xFF808080;
constexpr std::uint32_t kBlackArgb = 0xFF000000;

// 5 x 7 letters, one string per row, '#' set.
using Glyph = std::array<const char*, 7>;
constexpr Glyph kC{".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."};
constexpr Glyph kP{"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."};
constexpr Glyph kU{"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."};

// Twice the distance from the centre (15.5, 15.5) along each axis, so that it stays integral.
int Twice(int v) {
  return 2 * v - (kSize - 1);
}

Canvas Draw() {
  Canvas icon(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      int dx = Twice(x), dy = Twice(y);
      int d = (std::abs(dx) + std::abs(dy)) / 2;  // 1 at the centre, 16 at the tips
      std::uint32_t c = 0x00000000;               // outside: transparent
      if (d <= 16) {
        c = kLightArgb;
        bool outer = d == 16;
        bool bevel = d >= 14;
        if (bevel) {
          // Light falls from the upper left: the edges facing it are bright, the ones facing
          // away are shaded, with a black outline on the far side.
          if (dx < 0 && dy < 0) {
            c = kWhiteArgb;
          } else if (dx > 0 && dy > 0) {
            c = outer ? kBlackArgb : kDarkArgb;
          } else if (dx > 0) {  // upper right
            c = outer ? kWhiteArgb : kLightArgb;
          } else {  // lower left
            c = outer ? kBlackArgb : kDarkArgb;
          }
        }
      }
      icon.SetPixelArgb(x, y, c);
    }
  }
  const Glyph* letters[] = {&kC, &kP, &kU};
  const int left = (kSize - (3 * 5 + 2)) / 2;  // 17 pixels of lettering, centred
  const int top = (kSize - 7) / 2;
  for (int k = 0; k < 3; ++k) {
    for (int row = 0; row < 7; ++row) {
      for (int col = 0; col < 5; ++col) {
        if ((*letters[k])[row][col] == '#') {
          icon.SetPixelArgb(left + k * 6 + col, top + row, kBlackArgb);
        }
      }
    }
  }
  return icon;
}

}  // namespace

const Canvas& ProgramIcon() {
  static const Canvas icon = Draw();
  return icon;
}

}  // namespace vel
