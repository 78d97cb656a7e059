#include "resources/tray_icons.h"

#include <array>
#include <stdexcept>
#include <string>

namespace vel {
namespace {

constexpr Rgb kGrey{0x80, 0x80, 0x80};
constexpr Rgb kDarkGreen{0x00, 0x80, 0x00};
constexpr Rgb kGreen{0x00, 0xFF, 0x00};
constexpr Rgb kYellow{0xFF, 0xFF, 0x00};
constexpr Rgb kDarkRed{0x80, 0x00, 0x00};
constexpr Rgb kRed{0xFF, 0x00, 0x00};

// Seven rows per digit, '#' inked. All digits are four columns wide except 4, whose crossbar
// runs one column further.
constexpr std::array<std::array<const char*, 7>, 10> kDigits{{
    {".##.", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."},
    {"..#.", ".##.", "..#.", "..#.", "..#.", "..#.", ".###"},
    {"###.", "...#", "...#", "..#.", ".#..", "#...", "####"},
    {"###.", "...#", "...#", ".##.", "...#", "...#", "###."},
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
    {"####", "#...", "#...", "###.", "...#", "...#", "###."},
    {".##.", "#...", "#...", "###.", "#..#", "#..#", ".##."},
    {"####", "...#", "..#.", "..#.", ".#..", ".#..", "#..."},
    {".##.", "#..#", "#..#", ".##.", "#..#", "#..#", ".##."},
    {".##.", "#..#", "#..#", ".###", "...#", "...#", ".##."},
}};
constexpr int kDigitTop = 5;

void DrawDigit(Canvas& c, int digit, int left) {
  for (int row = 0; row < 7; ++row) {
    const std::string line = kDigits[digit][row];
    for (int col = 0; col < static_cast<int>(line.size()); ++col) {
      if (line[col] == '#') c.SetPixel(left + col, kDigitTop + row, kBlack);
    }
  }
}

}  // namespace

Canvas MakeColorIcon(int n) {
  if (n < 1 || n > kColorIconCount) throw std::out_of_range("colour icon " + std::to_string(n));
  Canvas c(20, 20, kBlack);
  c.Clear();
  // The well (columns 1..18, rows 0..18) stays black where it is not filled.
  const int top = 20 - n;  // first filled row; 19 means nothing is filled
  for (int row = top; row <= 18; ++row) {
    Rgb colour;
    if (n <= 15) {
      colour = row == top ? kDarkGreen : kGreen;
    } else if (n <= 19) {
      colour = kYellow;
    } else {
      colour = row == top ? kDarkRed : kRed;
    }
    for (int col = 1; col <= 18; ++col) c.SetPixel(col, row, colour);
  }
  // The frame goes on last: the two grey corner pixels of the bottom row belong to it.
  for (int i = 0; i < 20; ++i) {
    c.SetPixel(i, 19, kWhite);
    c.SetPixel(19, i, kWhite);
  }
  for (int row = 0; row <= 18; ++row) c.SetPixel(0, row, kGrey);
  c.SetPixel(1, 18, kGrey);
  c.SetPixel(18, 18, kGrey);
  return c;
}

Canvas MakeNumberIcon(int value) {
  if (value < 0 || value > 100) throw std::out_of_range("number icon " + std::to_string(value));
  const Rgb background = value <= 89 ? kGreen : value <= 94 ? kYellow : kRed;
  Canvas c(16, 16, background);
  c.Clear();
  if (value == 100) {
    DrawDigit(c, 1, 0);
    DrawDigit(c, 0, 5);
    DrawDigit(c, 0, 10);
  } else {
    DrawDigit(c, value / 10, 3);
    DrawDigit(c, value % 10, 8);
  }
  return c;
}

namespace {

// A list whose pictures are drawn the first time they are asked for: most runs show a few of
// them. A drawn picture keeps its place for the rest of the run (the tray record borrows it).
template <int Count, Canvas (*Make)(int)>
const Canvas& DrawnOnDemand(int position, int first, const char* name) {
  static std::array<Canvas, Count> list;
  if (position < 1 || position > Count) {
    throw std::out_of_range(std::string(name) + " index " + std::to_string(position));
  }
  Canvas& picture = list[position - 1];
  if (picture.Width() == 0) picture = Make(first + position - 1);
  return picture;
}

}  // namespace

const Canvas& IL1(int index) {
  return DrawnOnDemand<kColorIconCount, MakeColorIcon>(index, 1, "IL1");
}

const Canvas& IL2(int index) {
  return DrawnOnDemand<kNumberIconCount, MakeNumberIcon>(index, 0, "IL2");
}

const Canvas& ColorPreview() {
  static const Canvas picture = [] {
    Canvas c(16, 16, kBlack);
    c.Clear();
    for (int row = 8; row < 16; ++row) {
      for (int col = 0; col < 16; ++col) c.SetPixel(col, row, kGreen);
    }
    return c;
  }();
  return picture;
}

const Canvas& NumberPreview() {
  static const Canvas picture = MakeNumberIcon(83);
  return picture;
}

}  // namespace vel
