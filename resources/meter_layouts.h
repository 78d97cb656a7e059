// Layouts of the five meter windows. Each call builds a fresh layout; a form copies it.
#pragma once

#include "toolkit/layout.h"

namespace vel {

FormLayout BigBarLayout();          // FrmBigBar: 100-segment bar
FormLayout LittleBarLayout();       // FrmLittleBar: 11-segment bar
FormLayout GraphLayout();           // FrmGraph: scrolling graph
FormLayout LittleBarGraphLayout();  // FrmLittleBarGraph: 11-segment bar beside a graph
FormLayout NumberLayout();          // FrmNumber: the bare number

// Where every meter window's client area opens, in twips, unless a position option moves it.
constexpr int kMeterClientLeft = 45;
constexpr int kMeterClientTop = 285;

}  // namespace vel
