// The fixed-point type decides every boundary reading: rounding mode, floor direction and
// overflow detection are what these cases pin down.
#include "sampling/fixed_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace vel::test {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Raw values are ten-thousandths, so 1.33333333 becomes 13333. Ties go to the even neighbour:
// 312.5 drops to 312 while 937.5 rises to 938, which rounding half up or half down would not both
// give.
TEST(FixedPointTest, FromDoubleRoundsToNearestTiesToEven) {
  struct Case {
    double value;
    std::optional<std::int64_t> raw;
  };
  // Halves chosen so that value * 10000 is exactly k + 0.5 in binary.
  const Case cases[] = {
      {1.33333333, 13333},
      {33.835, 338350},
      {0.03125, 312},  // 312.5 -> even 312
      {0.09375, 938},  // 937.5 -> even 938
      {-0.03125, -312},
      {-0.09375, -938},
      {-0.00001, 0},  // -0.1 -> 0
      {-0.00006, -1},
      {0.0, 0},
      {9.2e14, 9200000000000000000},  // just inside the 64-bit range
      {9.3e14, std::nullopt},
      {-9.3e14, std::nullopt},
      {std::nan(""), std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const auto fixed = FixedPoint::FromDouble(c.value);
    // Has to be an ASSERT: if the conversion failed where a value is expected, the code below
    // would dereference an empty optional.
    ASSERT_EQ(fixed.has_value(), c.raw.has_value());
    if (c.raw) {
      EXPECT_EQ(fixed->raw(), *c.raw);
    }
  }
}

// The negative rows tell floor from integer division: raw -1 is -0.0001, which division truncates
// to 0 but floor takes to -1. kMin is no multiple of 10000, so its truncated quotient needs one
// less.
TEST(FixedPointTest, FloorGoesTowardsMinusInfinity) {
  const struct {
    std::int64_t raw;
    std::int64_t floor;
  } cases[] = {{338350, 33}, {10000, 1},   {9999, 0},
               {0, 0},       {-1, -1},     {-100, -1},
               {-10000, -1}, {-10001, -2}, {kMin, kMin / 10000 - 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(FixedPoint::FromRaw(c.raw).Floor(), c.floor);
  }
}

TEST(FixedPointTest, SubtractionAndMultiplicationAreExactOrReportOverflow) {
  // Unwraps to the raw integer and keeps overflow as nullopt, so both outcomes can be compared
  // with EXPECT_EQ.
  const auto raw = [](std::optional<FixedPoint> f) -> std::optional<std::int64_t> {
    if (!f) return std::nullopt;
    return f->raw();
  };
  const auto fp = FixedPoint::FromRaw;
  EXPECT_EQ(raw(fp(2013333333).Minus(fp(2000000000))), 13333333);
  EXPECT_EQ(raw(fp(0).Minus(fp(36000000000))), -36000000000);
  EXPECT_EQ(raw(fp(kMax).Minus(fp(-1))), std::nullopt);
  EXPECT_EQ(raw(fp(kMin).Minus(fp(1))), std::nullopt);
  // The exact edge: -1 - kMax is kMin and still fits, whereas 0 - kMin on the next line would be
  // kMax + 1.
  EXPECT_EQ(raw(fp(-1).Minus(fp(kMax))), kMin);
  EXPECT_EQ(raw(fp(0).Minus(fp(kMin))), std::nullopt);

  // The factor is a plain integer, not a fixed-point value, so nothing is scaled back: 1.3333
  // times 100 is raw 1333300, or 133.33.
  EXPECT_EQ(raw(fp(13333).Times(100)), 1333300);
  EXPECT_EQ(raw(fp(-3).Times(100)), -300);
  EXPECT_EQ(raw(fp(kMax / 100).Times(100)), kMax / 100 * 100);
  EXPECT_EQ(raw(fp(kMax / 100 + 1).Times(100)), std::nullopt);
  EXPECT_EQ(raw(fp(kMin / 100).Times(100)), kMin / 100 * 100);
  EXPECT_EQ(raw(fp(kMin / 100 - 1).Times(100)), std::nullopt);
  // The product would be kMax + 1. Both operand orders are tried, because an overflow check that
  // divides by -1 would itself overflow on kMin.
  EXPECT_EQ(raw(fp(kMin).Times(-1)), std::nullopt);
  EXPECT_EQ(raw(fp(-1).Times(kMin)), std::nullopt);
}

}  // namespace
}  // namespace vel::test
