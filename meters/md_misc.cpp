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

void RecordReading(std::int32_t reading, UsageHistory& history) {
  ShiftHistory(history);
  history[UsageHistory::kSize - 1] = ClampUsage(reading);
}

void PaintGraph(const UsageHistory& history, Canvas& graph) {
  graph.Clear();
  for (int i = 0; i < UsageHistory::kSize - 1; ++i) {
    graph.Line(i, 100 - history[i], i + 1, 100 - history[i + 1], kGraphLine);
  }
}

void DrawGraph(std::int32_t reading, Canvas& graph, UsageHistory& history) {
  RecordReading(reading, history);
  PaintGraph(history, graph);
}

void DrawLittleBarWithGraph(std::int32_t reading, Canvas& bar, Canvas& graph,
                            UsageHistory& history) {
  DrawLittleBar(reading, bar);
  DrawGraph(reading, graph, history);
}

// Every paint below redraws the whole of what it draws, so a hidden window may keep only the
// latest. The history is shared by both graph windows and moves on every tick at once; the
// graph is painted from a copy of it as it stood.

void DrawBigBar(std::int32_t reading, PictureBox& bar) {
  bar.PaintWhole([reading](Canvas& c) { DrawBigBar(reading, c); });
}

void DrawLittleBar(std::int32_t reading, PictureBox& bar) {
  bar.PaintWhole([reading](Canvas& c) { DrawLittleBar(reading, c); });
}

void DrawGraph(std::int32_t reading, PictureBox& graph, UsageHistory& history) {
  RecordReading(reading, history);
  graph.PaintWhole([history](Canvas& c) { PaintGraph(history, c); });
}

void DrawLittleBarWithGraph(std::int32_t reading, PictureBox& bar, PictureBox& graph,
                            UsageHistory& history) {
  DrawLittleBar(reading, bar);
  DrawGraph(reading, graph, history);
}

}  // namespace vel
