/*
 * Hands out the latest read again while it is under 20 ms old and new to the caller, and otherwise
 * makes a fresh one under the next number.
 */
#include "sampling/read_sharing.h"

#include <utility>

namespace vel {

ReadSharing::ReadSharing(Clock clock) : clock_(std::move(clock)) {}

bool ReadSharing::Take(std::uint64_t& last, const std::function<bool()>& read) {
  const std::int64_t now = clock_();
  const std::int64_t age = now - madeAt_;
  if (valid_ && last != latest_ && age >= 0 && age < kWindowNs) {
    last = latest_;
    return true;
  }
  // Cleared before the callback runs, so a read that fails or throws leaves nothing to share.
  valid_ = false;
  if (!read()) return false;
  valid_ = true;
  madeAt_ = now;
  last = ++latest_;
  return true;
}

}  // namespace vel
