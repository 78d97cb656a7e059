#include "resources/tray_icons.h"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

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

const Canvas& IL1(int index) {
  static const std::vector<Canvas> list = [] {
    std::vector<Canvas> v;
    for (int n = 1; n <= kColorIconCount; ++n) v.push_back(MakeColorIcon(n));
    return v;
  }();
  if (index < 1 || index > kColorIconCount) {
    throw std::out_of_range("IL1 index " + std::to_string(index));
  }
  return list[index - 1];
}

const Canvas& IL2(int index) {
  static const std::vector<Canvas> list = [] {
    std::vector<Canvas> v;
    for (int value = 0; value < kNumberIconCount; ++value) v.push_back(MakeNumberIcon(value));
    return v;
  }();
  if (index < 1 || index > kNumberIconCount) {
    throw std::out_of_range("IL2 index " + std::to_string(index));
  }
  return list[index - 1];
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
