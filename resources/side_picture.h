// The decorative strip down the right side of the settings window.
#pragma once

#include "toolkit/canvas.h"

namespace vel {

// 74 x 517 pixels (1110 x 7755 twips at 15 twips per pixel); made once, on first use.
const Canvas& SidePicture();

}  // namespace vel
