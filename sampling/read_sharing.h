// When one read of the kernel's counters serves several samplers. The program's timers (the
// tray's and each meter window's) fire in the same moment, so one read can serve all the
// samplers that ask in it.
#pragma once

#include <cstdint>
#include <functional>

namespace vel {

// A read is handed out again only within kWindowNs of being made, and never twice to the same
// sampler, so each sampler's consecutive samples always come from distinct reads. A read that
// failed is never handed out.
class ReadSharing {
 public:
  static constexpr std::int64_t kWindowNs = 20'000'000;
  using Clock = std::function<std::int64_t()>;  // monotonic nanoseconds

  explicit ReadSharing(Clock clock);

  // Gives the sampler whose last read is `last` (0 before its first) a read it has not had:
  // the latest one while it is recent and not the sampler's own, otherwise a new one that
  // `read` makes (true when it succeeded). `last` becomes the number of the read the sampler
  // now has. False when the new read failed; nothing is shared until a read succeeds.
  bool Take(std::uint64_t& last, const std::function<bool()>& read);

  // How many reads succeeded so far; one shared by several samplers counts once.
  std::uint64_t ReadsMade() const { return latest_; }

 private:
  Clock clock_;
  bool valid_ = false;  // the latest read succeeded
  std::int64_t madeAt_ = 0;
  std::uint64_t latest_ = 0;
};

}  // namespace vel
