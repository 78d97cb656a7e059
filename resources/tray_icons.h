// The notification-area pictures: 20 colour gauges (IL1), 101 number pictures (IL2), and the
// two 16x16 previews shown beside the icon-style options.
#pragma once

#include "toolkit/canvas.h"

namespace vel {

constexpr int kColorIconCount = 20;    // IL1, positions 1..20
constexpr int kNumberIconCount = 101;  // IL2, positions 1..101, position k shows k - 1

// Draws one picture afresh: colour picture n (1..20), 20x20; number picture for value 0..100,
// 16x16. Out of range is std::out_of_range.
Canvas MakeColorIcon(int n);
Canvas MakeNumberIcon(int value);

// The image lists: each picture drawn when first asked for, then kept for the whole run (the
// tray record borrows them). Indexed from 1; out of range is std::out_of_range.
const Canvas& IL1(int index);
const Canvas& IL2(int index);

// Image1: upper half black, lower half green. Image2: the digits 83 in black on green.
const Canvas& ColorPreview();
const Canvas& NumberPreview();

}  // namespace vel
