// One builder per control kind: the widget of a layout's control, inside its parent.
#pragma once

#include <QRect>
#include <functional>

#include "toolkit/layout.h"

class QWidget;

namespace vel::qt {

class NativeWindow;

struct ControlPlace {
  QWidget* parent = nullptr;
  NativeWindow* window = nullptr;  // takes the default and cancel buttons
  QRect rect;                      // pixels within the parent
  std::function<int(double)> px, py;
  int offset = 0;               // the parent's border, pixels
  std::function<void()> click;  // reports a user click of this control
};

struct BuiltControl {
  QWidget* widget = nullptr;  // none for timers
  bool placed = false;        // the builder set the geometry itself
  bool beneath = false;       // painted on the window's surface, beneath the other controls
};

BuiltControl BuildControl(const ControlLayout& c, const ControlPlace& place);

}  // namespace vel::qt
