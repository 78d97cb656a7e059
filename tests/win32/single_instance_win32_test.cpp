// The Windows half of "one program per session": a named mutex claims the session, and a
// message-only window of the first takes the later starts' hand-overs.
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace vel {
namespace {

// Runs what this thread's queue holds, as the program's message loop would.
void Pump() {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// One test, not two: ctest runs test programs side by side under one Wine server, where the
// mutex and the window are shared by all of them, as they are by the programs of a session.
TEST(SingleInstanceWin32Test, ALaterStartHandsOverToTheFirstAndRunsOnceTheFirstHasEnded) {
  {
    auto first = CreatePlatformSingleInstance();
    ASSERT_TRUE(first->Claim());
    int asked = 0;
    first->Listen([&] { ++asked; });

    auto second = CreatePlatformSingleInstance();
    EXPECT_EQ(HandOverToRunningProgram(*second), std::optional<int>(0));
    EXPECT_EQ(asked, 0);  // never inside the later start's call, only in the first's loop
    Pump();
    EXPECT_EQ(asked, 1);
    Pump();
    EXPECT_EQ(asked, 1);

    // The setup and the uninstaller find the same window and ask it to end; only the end
    // handler runs, and only in the first's loop.
    int ends = 0;
    first->ListenForEnd([&] { ++ends; });
    HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"Velmora.HandOver", nullptr);
    ASSERT_NE(window, nullptr);
    const UINT end = RegisterWindowMessageW(L"Velmora.End");
    ASSERT_TRUE(PostMessageW(window, end, GetTickCount(), 0));
    EXPECT_EQ(ends, 0);
    Pump();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(asked, 1);
    // A request found only long after it was made (the program was stuck) is one the asker
    // gave up on: the user may have cancelled, so the program goes on.
    ASSERT_TRUE(PostMessageW(window, end, GetTickCount() - 60000, 0));
    Pump();
    EXPECT_EQ(ends, 1);
  }
  // The system closes the mutex with the process however it ends (here: the claim let go), so
  // an ended first never blocks the next start, and its hand-over window went with it.
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, L"Velmora.HandOver", nullptr), nullptr);
  auto next = CreatePlatformSingleInstance();
  EXPECT_EQ(HandOverToRunningProgram(*next), std::nullopt);
}

}  // namespace
}  // namespace vel
