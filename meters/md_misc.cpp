#include "meters/md_misc.h"

#include <algorithm>

namespace vel {

namespace {

// Segment i is lit from threshold 100 - step * i on, and never for a reading of 0.
void DrawBar(std::int32_t reading, Canvas& bar, int segments, int step) {
  reading = ClampUsage(reading);
  bar.ScalePixels();
  for (int i = 0; i < segments; ++i) {
    bool lit = reading >= 100 - step * i && reading != 0;
    bar.Box(5, 3 * i + 5, 55, 3 * i + 6, lit ? kSegmentLit : kSegmentUnlit);
  }
}

}  // namespace

std::int32_t ClampUsage(std::int32_t reading) {
  return std::clamp<std::int32_t>(reading, 0, 100);
}

void ShiftHistory(UsageHistory& history) {
  for (int i = 0; i < UsageHistory::kSize - 1; ++i) history[i] = history[i + 1];
}

void DrawBigBar(std::int32_t reading, Canvas& bar) {
  DrawBar(reading, bar, 100, 1);
}

void DrawLittleBar(std::int32_t reading, Canvas& bar) {
  DrawBar(reading, bar, 11, 10);
}

void DrawGraph(std::int32_t reading, Canvas& graph, UsageHistory& history) {
  ShiftHistory(history);
  history[UsageHistory::kSize - 1] = ClampUsage(reading);
  graph.Clear();
  for (int i = 0; i < UsageHistory::kSize - 1; ++i) {
    graph.Line(i, 100 - history[i], i + 1, 100 - history[i + 1], kGraphLine);
  }
}

void DrawLittleBarWithGraph(std::int32_t reading, Canvas& bar, Canvas& graph,
                            UsageHistory& history) {
  DrawLittleBar(reading, bar);
  DrawGraph(reading, graph, history);
}

void DrawBigBar(std::int32_t reading, PictureBox& bar) {
  DrawBigBar(reading, bar.Picture());
}

void DrawLittleBar(std::int32_t reading, PictureBox& bar) {
  DrawLittleBar(reading, bar.Picture());
}

void DrawGraph(std::int32_t reading, PictureBox& graph, UsageHistory& history) {
  DrawGraph(reading, graph.Picture(), history);
}

void DrawLittleBarWithGraph(std::int32_t reading, PictureBox& bar, PictureBox& graph,
                            UsageHistory& history) {
  DrawLittleBarWithGraph(reading, bar.Picture(), graph.Picture(), history);
}

}  // namespace vel
