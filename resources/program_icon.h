// The program's own icon: a grey diamond in relief lettered CPU, on a transparent background.
#pragma once

#include "toolkit/canvas.h"

namespace vel {

// 32 x 32 pixels; made once, on first use, and kept for the whole run.
const Canvas& ProgramIcon();

}  // namespace vel
