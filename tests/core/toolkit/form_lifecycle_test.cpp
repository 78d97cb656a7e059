#include <gtest/gtest.h>

#include "tests/core/toolkit/test_form.h"

namespace vel::testing {
namespace {

class FormLifecycle : public ::testing::Test, public ToolkitTest {
 protected:
  TestForm form{app};
};

TEST_F(FormLifecycle, SmokeLoadShowTickUnload) {
  EXPECT_FALSE(form.Loaded());
  int ticks = 0;
  form.OnTick("Timer1", [&] { ++ticks; });
  form.Show();
  EXPECT_TRUE(form.Visible());
  EXPECT_TRUE(backend.Visible("FrmTest"));
  backend.Advance(2500);
  EXPECT_EQ(ticks, 2);
  form.Unload();
  EXPECT_FALSE(form.Loaded());
  EXPECT_FALSE(backend.Alive("FrmTest"));
  backend.Advance(5000);
  EXPECT_EQ(ticks, 2);
}

}  // namespace
}  // namespace vel::testing
