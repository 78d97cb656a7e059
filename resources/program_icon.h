// The program's own icon: a grey diamond in relief lettered CPU, on a transparent background.
#pragma once

#include "toolkit/canvas.h"

namespace vel {

// 32 x 32 pixels; made once, on first use, and kept for the whole run.
const Canvas& ProgramIcon();

// The icon at size x size pixels for icon themes and icon files. From 32 up: the picture itself,
// each pixel repeated as a whole (2 x 2 at 64, 8 x 8 at 256), centred on a transparent square
// when the size is no multiple of 32 (48). Below 32 the lettering cannot fit: the diamond alone,
// drawn at that size.
Canvas ProgramIconAt(int size);

// The sizes the Windows icon file carries, from the small icon of 96 DPI to the largest
// Explorer view.
constexpr int kProgramIconSizes[] = {16, 20, 24, 32, 48, 64, 256};

}  // namespace vel
