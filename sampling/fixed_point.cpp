#include "sampling/fixed_point.h"

#include <cmath>
#include <limits>

namespace vel {

namespace {
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
// 2^63 is exactly representable; every double below it in magnitude fits an int64 once whole.
constexpr double kTwoPow63 = 9223372036854775808.0;
}  // namespace

std::optional<FixedPoint> FixedPoint::FromDouble(double value) {
  const double scaled = value * static_cast<double>(kScale);
  if (!std::isfinite(scaled)) return std::nullopt;
  // Ties to even by hand: the result must not depend on the current rounding mode.
  const double below = std::floor(scaled);
  const double fraction = scaled - below;  // exact for every finite double
  double whole = below;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) whole = below + 1.0;
  if (whole < -kTwoPow63 || whole >= kTwoPow63) return std::nullopt;
  return FixedPoint(static_cast<std::int64_t>(whole));
}

std::optional<FixedPoint> FixedPoint::Minus(FixedPoint other) const {
  const std::int64_t b = other.raw_;
  if ((b > 0 && raw_ < kMin + b) || (b < 0 && raw_ > kMax + b)) return std::nullopt;
  return FixedPoint(raw_ - b);
}

std::optional<FixedPoint> FixedPoint::Times(std::int64_t factor) const {
  if (raw_ == 0 || factor == 0) return FixedPoint(0);
  // Compare against the limit divided by the other factor; the divisions never see kMin / -1.
  const bool sameSign = (raw_ > 0) == (factor > 0);
  if (sameSign) {
    if (raw_ > 0 ? raw_ > kMax / factor : raw_ < kMax / factor) return std::nullopt;
  } else {
    if (raw_ > 0 ? factor < kMin / raw_ : raw_ < kMin / factor) return std::nullopt;
  }
  return FixedPoint(raw_ * factor);
}

std::int64_t FixedPoint::Floor() const {
  std::int64_t whole = raw_ / kScale;  // truncates towards zero
  if (raw_ % kScale < 0) --whole;
  return whole;
}

}  // namespace vel
