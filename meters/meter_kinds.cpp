/*
 * Holds the table of the five meter windows and finds rows in it. Each row ties a window's names,
 * option and layout to a small drawing function, if it has one, that fetches the window's pictures
 * and calls the shared drawing routines. TableIsWhole checks the table during the build, and the
 * two lookups rely on what it proves.
 */
#include "meters/meter_kinds.h"

#include <cstdio>
#include <cstdlib>

#include "resources/meter_layouts.h"

namespace vel {

namespace {

// The history goes unused here; the parameter is kept so that the function fits the draw pointer
// of MeterKind.
void DrawBigBarOn(Form& f, std::int32_t reading, UsageHistory&) {
  DrawBigBar(reading, f.picture("picUsage"));
}

void DrawLittleBarOn(Form& f, std::int32_t reading, UsageHistory&) {
  DrawLittleBar(reading, f.picture("picUsage"));
}

void DrawGraphOn(Form& f, std::int32_t reading, UsageHistory& history) {
  DrawGraph(reading, f.picture("picGraph"), history);
}

void DrawLittleBarWithGraphOn(Form& f, std::int32_t reading, UsageHistory& history) {
  DrawLittleBarWithGraph(reading, f.picture("picUsage"), f.picture("picGraph"), history);
}

using M = MeterId;

}  // namespace

// constexpr lets TableIsWhole read the rows at compile time; the header's extern declaration keeps
// the array visible to other files.
constexpr std::array<MeterKind, kMeterKindCount> kMeterKinds{{
    {M::Graph,
     "FrmGraph",
     8,
     "MenuGraph",
     "Show Graph",
     GraphLayout,
     DrawGraphOn,
     {M::LittleBar, M::BigBar, M::LittleBarGraph, M::Number}},
    {M::LittleBar,
     "FrmLittleBar",
     7,
     "MenuLittle",
     "Show Little Bar",
     LittleBarLayout,
     DrawLittleBarOn,
     {M::Graph, M::BigBar, M::LittleBarGraph, M::Number}},
    {M::LittleBarGraph,
     "FrmLittleBarGraph",
     9,
     "MenuLittleWithGraph",
     "Show Little Bar With Graph",
     LittleBarGraphLayout,
     DrawLittleBarWithGraphOn,
     {M::LittleBar, M::BigBar, M::Graph, M::Number}},
    {M::Number,
     "FrmNumber",
     10,
     "MenuNumbers",
     "Show Numbers Only",
     NumberLayout,
     nullptr,
     {M::LittleBar, M::BigBar, M::Graph, M::LittleBarGraph}},
    {M::BigBar,
     "FrmBigBar",
     6,
     "MenuShowLarge",
     "Show Large Bar",
     BigBarLayout,
     DrawBigBarOn,
     {M::Graph, M::LittleBar, M::LittleBarGraph, M::Number}},
}};

namespace {

// A slip in the table stops the build: every row at its place, each option 6..10 once, and
// each mode unloading every other window exactly once and never its own.
constexpr bool TableIsWhole() {
  bool optionSeen[kMeterKindCount] = {};
  for (std::size_t i = 0; i < kMeterKindCount; ++i) {
    const MeterKind& kind = kMeterKinds[i];
    if (static_cast<std::size_t>(kind.id) != i) return false;
    if (kind.option < 6 || kind.option > 10 || optionSeen[kind.option - 6]) return false;
    optionSeen[kind.option - 6] = true;
    bool unloaded[kMeterKindCount] = {};
    // The row's own slot is marked first, so naming itself counts as a repeat; four entries
    // without a repeat must then be the four other windows.
    unloaded[i] = true;
    for (MeterId other : kind.unloads) {
      const auto j = static_cast<std::size_t>(other);
      if (j >= kMeterKindCount || unloaded[j]) return false;
      unloaded[j] = true;
    }
  }
  return true;
}
static_assert(TableIsWhole());

}  // namespace

// No search is needed: the build check holds each id equal to its row, so BigBar, the last id,
// gives index 4.
const MeterKind& MeterKindOf(MeterId id) {
  return kMeterKinds[static_cast<std::size_t>(id)];
}

const MeterKind& MeterKindOfOption(int option) {
  for (const MeterKind& kind : kMeterKinds) {
    if (kind.option == option) return kind;
  }
  std::fprintf(stderr, "velmora: no meter window for Option%d\n", option);
  std::abort();
}

}  // namespace vel
