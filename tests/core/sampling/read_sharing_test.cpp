// When samplers share one read of the counters, on a clock the test moves.
#include "sampling/read_sharing.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vel::test {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

// Samplers taking reads from one ReadSharing; every read that is really made is counted.
class ReadSharingTest : public ::testing::Test {
 protected:
  struct Sampler {
    std::uint64_t last = 0;
  };
  // True when the sampler got a read; made tells whether it was a new one.
  bool Take(Sampler& s) {
    return sharing.Take(s.last, [this] {
      ++made;
      return !failNext;
    });
  }

  std::int64_t now = 5 * kSecond;
  ReadSharing sharing{[this] { return now; }};
  int made = 0;
  bool failNext = false;
  Sampler tray, graph, number;
};

TEST_F(ReadSharingTest, SamplersOfOneTickShareARead) {
  ASSERT_TRUE(Take(tray));
  now += 3'000'000;  // the timers of one tick fire a few milliseconds apart
  ASSERT_TRUE(Take(graph));
  ASSERT_TRUE(Take(number));
  EXPECT_EQ(made, 1);
  EXPECT_EQ(graph.last, tray.last);
  EXPECT_EQ(number.last, tray.last);
  EXPECT_EQ(sharing.ReadsMade(), 1u);
}

TEST_F(ReadSharingTest, TwoTicksDoNotShare) {
  ASSERT_TRUE(Take(tray));
  ASSERT_TRUE(Take(graph));
  now += kSecond;  // the next tick
  ASSERT_TRUE(Take(graph));
  EXPECT_EQ(made, 2);
  ASSERT_TRUE(Take(tray));
  EXPECT_EQ(made, 2) << "the new tick's read serves the others";
  EXPECT_EQ(tray.last, graph.last);
}

TEST_F(ReadSharingTest, WhereTheWindowEnds) {
  const struct {
    const char* name;
    std::int64_t later;
    bool shared;
  } cases[] = {
      {"at once", 0, true},
      {"just inside", ReadSharing::kWindowNs - 1, true},
      {"at the end", ReadSharing::kWindowNs, false},
      {"the clock went back", -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sampler first, second;
    now += kSecond;
    ASSERT_TRUE(Take(first));
    const int before = made;
    now += c.later;
    ASSERT_TRUE(Take(second));
    EXPECT_EQ(made == before, c.shared);
  }
}

TEST_F(ReadSharingTest, ASamplerNeverGetsTheSameReadTwice) {
  ASSERT_TRUE(Take(tray));
  const std::uint64_t first = tray.last;
  ASSERT_TRUE(Take(tray));  // within the window
  EXPECT_EQ(made, 2);
  EXPECT_NE(tray.last, first);
  ASSERT_TRUE(Take(graph));
  EXPECT_EQ(made, 2) << "the others share the newest read";
  EXPECT_EQ(graph.last, tray.last);
}

TEST_F(ReadSharingTest, AFailedReadIsNotShared) {
  ASSERT_TRUE(Take(tray));
  now += kSecond;
  failNext = true;
  EXPECT_FALSE(Take(tray));
  EXPECT_FALSE(Take(graph)) << "the old read is not handed out after a failure";
  EXPECT_EQ(made, 3);
  failNext = false;
  ASSERT_TRUE(Take(graph));
  ASSERT_TRUE(Take(number));
  EXPECT_EQ(made, 4);
  EXPECT_EQ(sharing.ReadsMade(), 2u);
}

}  // namespace
}  // namespace vel::test
