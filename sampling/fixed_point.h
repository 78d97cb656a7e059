// The decimal fixed-point number the load arithmetic runs in: a signed 64-bit count of
// ten-thousandths. Every operation that can leave the 64-bit range reports it (empty result)
// instead of wrapping, so a sample with absurd counters becomes a failed reading.
#pragma once

#include <cstdint>
#include <optional>

namespace vel {

class FixedPoint {
 public:
  static constexpr std::int64_t kScale = 10000;

  constexpr FixedPoint() = default;

  // Takes the 64 bits unchanged: a 100-ns count c becomes c / 10000, the same time in ms.
  static constexpr FixedPoint FromRaw(std::int64_t raw) { return FixedPoint(raw); }
  constexpr std::int64_t raw() const { return raw_; }

  // The integer divided by 10000.0.
  double ToDouble() const { return static_cast<double>(raw_) / 10000.0; }

  // The double times 10000, brought to the nearest integer with ties to even. Empty for NaN,
  // infinities and anything outside the 64-bit range.
  static std::optional<FixedPoint> FromDouble(double value);

  // Exact; empty on 64-bit overflow.
  std::optional<FixedPoint> Minus(FixedPoint other) const;
  std::optional<FixedPoint> Times(std::int64_t factor) const;

  // The largest whole number not above the value (towards minus infinity).
  std::int64_t Floor() const;

  friend constexpr bool operator==(FixedPoint, FixedPoint) = default;

 private:
  explicit constexpr FixedPoint(std::int64_t raw) : raw_(raw) {}
  std::int64_t raw_ = 0;
};

}  // namespace vel
