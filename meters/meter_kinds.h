// The five meter windows, one row each. The windows (layout, drawing), the controller
// (display-mode option, tray menu item, what a mode unloads, the order of the windows), the
// wiring that builds them and the tests all read this table; a window's name is spelled here
// and nowhere else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "meters/md_misc.h"
#include "toolkit/form.h"
#include "toolkit/layout.h"

namespace vel {

// The rows of kMeterKinds, in its order.
enum class MeterId : std::size_t { Graph, LittleBar, LittleBarGraph, Number, BigBar };
inline constexpr std::size_t kMeterKindCount = 5;

struct MeterKind {
  MeterId id;
  const char* form;      // the window's name, by which the runtime finds it
  int option;            // its display-mode option of the settings window (6..10)
  const char* menuItem;  // its item of the tray menu's Show submenu
  const char* menuText;
  FormLayout (*layout)();  // unnamed: the window gives it `form`
  // Draws a shown reading (already held to 0..100); null for the bare number.
  void (*draw)(Form& window, std::int32_t reading, UsageHistory& history);
  // The windows choosing this mode unloads before it shows this one, in this order.
  std::array<MeterId, kMeterKindCount - 1> unloads;
};

// In the order ApplyRefreshInterval reaches the windows and a tray-only start unloads them.
extern const std::array<MeterKind, kMeterKindCount> kMeterKinds;

const MeterKind& MeterKindOf(MeterId id);
// The kind a display-mode option shows. Any number but 6..10 is a programming error: it aborts.
const MeterKind& MeterKindOfOption(int option);

}  // namespace vel
