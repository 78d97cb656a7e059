// Names and descriptions for screen readers (MSAA and UI Automation read both) on windows whose
// own text cannot say it: a meter window's title is blank, a picture box has no text at all.
// Set through the system's dynamic annotation service; where that is missing (Wine), nothing
// happens and the program runs on.
#pragma once

#include "text/wide_text_win32.h"

#include <string>

struct IAccPropServices;

namespace vel::win32 {

class AccessibleNames {
 public:
  AccessibleNames() = default;
  ~AccessibleNames();
  AccessibleNames(const AccessibleNames&) = delete;
  AccessibleNames& operator=(const AccessibleNames&) = delete;

  // For the window's own (client) object. False when the service is not there.
  bool Set(HWND hwnd, const std::string& name, const std::string& description);

 private:
  IAccPropServices* Services();
  IAccPropServices* services_ = nullptr;
  bool tried_ = false;
};

}  // namespace vel::win32
