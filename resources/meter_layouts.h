// Layouts of the five meter windows, without their names (meters/meter_kinds.h names them).
// Each call builds a fresh layout; a form copies it.
#pragma once

#include "toolkit/layout.h"

namespace vel {

FormLayout BigBarLayout();          // 100-segment bar
FormLayout LittleBarLayout();       // 11-segment bar
FormLayout GraphLayout();           // scrolling graph
FormLayout LittleBarGraphLayout();  // 11-segment bar beside a graph
FormLayout NumberLayout();          // the bare number

// Where every meter window's client area opens, in twips, unless a position option moves it.
constexpr int kMeterClientLeft = 45;
constexpr int kMeterClientTop = 285;

}  // namespace vel
