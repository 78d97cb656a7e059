// The meters' drawing routines and the one usage history both graph windows feed.
#pragma once

#include <array>
#include <cstdint>

#include "toolkit/canvas.h"
#include "toolkit/controls.h"

namespace vel {

// The last 100 readings, index 0 the oldest and 99 the newest. Zeros at start and never reset:
// one object lives for the whole run and outlives the graph windows.
class UsageHistory {
 public:
  static constexpr int kSize = 100;
  std::int32_t operator[](int i) const { return values_[i]; }
  std::int32_t& operator[](int i) { return values_[i]; }
  const std::array<std::int32_t, kSize>& Values() const { return values_; }

 private:
  std::array<std::int32_t, kSize> values_{};
};

// What every display shows: the reading held to 0..100.
std::int32_t ClampUsage(std::int32_t reading);

// The refresh-speed options of the settings window and their intervals in milliseconds, in the
// order they are tested.
struct RefreshSpeed {
  int option;
  int interval;
};
inline constexpr std::array<RefreshSpeed, 3> kRefreshSpeeds{{{3, 500}, {4, 1000}, {5, 2000}}};

// The text of the box a failed reading raises, from the tray and from every meter window.
inline constexpr char kReadingFailedText[] = "Error while retrieving CPU usage";

// Moves the history one place towards index 0 (index 99 keeps its value until overwritten).
void ShiftHistory(UsageHistory& history);

// Colours of the segments and the graph line.
constexpr Rgb kSegmentLit{255, 255, 255};
constexpr Rgb kSegmentUnlit{128, 128, 128};
constexpr Rgb kGraphLine{255, 255, 255};

// Bars repaint every segment in pixels, segment i the box (5, 3i + 5)-(55, 3i + 6), and clear
// nothing. Graphs shift the history, store the reading at 99, clear, and draw 99 lines in the
// picture's own user scale.
void DrawBigBar(std::int32_t reading, Canvas& bar);
void DrawLittleBar(std::int32_t reading, Canvas& bar);
void DrawGraph(std::int32_t reading, Canvas& graph, UsageHistory& history);
void DrawLittleBarWithGraph(std::int32_t reading, Canvas& bar, Canvas& graph,
                            UsageHistory& history);
// The graph's two halves: the reading into the history, and the picture from the history.
void RecordReading(std::int32_t reading, UsageHistory& history);
void PaintGraph(const UsageHistory& history, Canvas& graph);

// The same on picture boxes. The history moves at once; the pixels of a hidden window are
// painted when it is shown or its picture is read.
void DrawBigBar(std::int32_t reading, PictureBox& bar);
void DrawLittleBar(std::int32_t reading, PictureBox& bar);
void DrawGraph(std::int32_t reading, PictureBox& graph, UsageHistory& history);
void DrawLittleBarWithGraph(std::int32_t reading, PictureBox& bar, PictureBox& graph,
                            UsageHistory& history);

}  // namespace vel
