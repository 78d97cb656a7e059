#include "resources/program_icon.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "toolkit/picture_scaling.h"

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

// The diamond in relief filling a size x size picture: its outline and `inner` rings inside it
// form the bevel.
Canvas DrawDiamond(int size, int inner) {
  Canvas icon(size, size);
  const int radius = size / 2;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Twice the distance from the centre along each axis, so that it stays integral.
      int dx = 2 * x - (size - 1), dy = 2 * y - (size - 1);
      int d = (std::abs(dx) + std::abs(dy)) / 2;  // 1 at the centre, radius at the tips
      std::uint32_t c = 0x00000000;               // outside: transparent
      if (d <= radius) {
        c = kLightArgb;
        bool outer = d == radius;
        bool bevel = d >= radius - inner;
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
  return icon;
}

Canvas Draw() {
  Canvas icon = DrawDiamond(kSize, 2);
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

Canvas ProgramIconAt(int size) {
  if (size <= 0) return Canvas();
  if (size < kSize) return DrawDiamond(size, 1);
  return IconForSlot(ProgramIcon(), size);
}

}  // namespace vel
