// Turning a 16x16 tray picture into the icon sizes a tray host may ask for, as the Qt back end
// does once for each picture it has not shown before.
#include <benchmark/benchmark.h>

#include "toolkit/canvas.h"
#include "toolkit/picture_scaling.h"

namespace vel {
namespace {

void BM_TrayIconAllSlots(benchmark::State& state) {
  Canvas picture(16, 16, Rgb{0, 255, 0});
  picture.Box(3, 4, 12, 11, kBlack);
  for (auto _ : state) {
    for (int slot : {16, 22, 24, 32, 48, 64}) {
      Canvas icon = IconForSlot(picture, slot);
      benchmark::DoNotOptimize(icon.Argb().data());
    }
  }
}
BENCHMARK(BM_TrayIconAllSlots);

}  // namespace
}  // namespace vel
