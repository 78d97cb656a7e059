// The font the program's forms are laid out in: its metrics decide every caption's fit.
#pragma once

#include "toolkit/layout.h"

namespace vel {

inline FontSpec FormFont(bool bold = false) {
  return FontSpec{"Times New Roman", 9.75, bold, 204};  // 204: Cyrillic
}

}  // namespace vel
