// Every caption of the settings window shows whole with the font Windows (here Wine, with
// Times New Roman drawn by its metric twin) really uses: each check box, option button and frame
// is drawn as it is, and as it would be if it were three times as wide; up to the caption's last
// column the two pictures are the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "resources/frm_main_layout.h"
#include "tests/support/event_recorder.h"
#include "tests/win32/client_pixels.h"
#include "toolkit/win32/win32_backend.h"

namespace vel::test {
namespace {

using win32::Win32Backend;

// Buttons centre their captions inside edges of their own; these are drawn from the left.
bool Captioned(const ControlLayout& c) {
  return !c.caption.empty() &&
         (c.kind == ControlKind::CheckBox || c.kind == ControlKind::OptionButton ||
          c.kind == ControlKind::Frame);
}

// The window as designed, and with a face wider than the designed one (as on a system whose
// serif face is not metric-compatible).
std::vector<FormLayout> Designs() {
  FormLayout wider = FrmMainLayout();
  wider.font.face = "DejaVu Sans";
  return {FrmMainLayout(), wider};
}

class Captions : public ::testing::TestWithParam<UINT> {};

TEST_P(Captions, ShowWholeWithTheFontInUse) {
  const UINT dpi = GetParam();
  for (const FormLayout& design : Designs()) {
    for (std::size_t i = 0; i < design.controls.size(); ++i) {
      const ControlLayout& control = design.controls[i];
      if (!Captioned(control) || !control.visible) continue;
      SCOPED_TRACE(design.name + "." + control.name + " in " + design.font.face + " at " +
                   std::to_string(dpi) + " DPI");
      // As laid out, and alone in a copy of the layout where it is three times as wide.
      std::vector<std::uint32_t> shown[2];
      int w[2] = {0, 0}, h[2] = {0, 0};
      for (int wide = 0; wide < 2; ++wide) {
        FormLayout layout = design;
        if (wide) {
          layout.controls[i].width *= 3;
          layout.clientWidth += 2 * control.width;
        }
        Win32Backend backend(GetModuleHandleW(nullptr));
        EventRecorder events;
        backend.SetEvents(&events);
        std::vector<int> handles;
        for (std::size_t k = 0; k < layout.controls.size(); ++k)
          handles.push_back(100 + static_cast<int>(k));
        backend.CreateWindow(1, layout, handles);
        HWND window = backend.WindowHandle(1);
        ASSERT_NE(window, nullptr);
        if (dpi != GetDpiForSystem()) ChangeDpi(window, dpi);
        HWND hwnd = backend.ControlHandle(handles[i]);
        ASSERT_NE(hwnd, nullptr);
        shown[wide] = ClientPixels(hwnd, w[wide], h[wide], Background::Face);
        backend.DestroyWindow(1);
      }
      ASSERT_EQ(h[0], h[1]);
      const std::uint32_t back = shown[1][0];
      // The caption's rows: a frame's caption lies above the middle of its top edge, the line
      // that runs on beside it; the other controls' whole height.
      int rows = h[1];
      if (control.kind == ControlKind::Frame) {
        for (int y = 0; y < h[1]; ++y) {
          if (shown[1][y * w[1] + w[1] - 4] != back) {
            rows = y;
            break;
          }
        }
      }
      int last = -1;  // the caption's last column in the wide picture
      for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < w[1] - 6; ++x) {
          if (shown[1][y * w[1] + x] != back) last = std::max(last, x);
        }
      }
      ASSERT_GE(last, 0) << "no caption drawn";
      ASSERT_LT(last, w[0]) << "the control is too narrow for its caption";
      int differing = 0;
      for (int y = 0; y < rows; ++y) {
        for (int x = 0; x <= last; ++x) {
          if (shown[0][y * w[0] + x] != shown[1][y * w[1] + x]) ++differing;
        }
      }
      EXPECT_EQ(differing, 0) << "the caption is cut (its last column is " << last
                              << ", the control " << w[0] << " pixels wide)";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Dpi, Captions, ::testing::Values(96u, 120u, 144u, 168u, 192u, 288u));

}  // namespace
}  // namespace vel::test
