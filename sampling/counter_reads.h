// The reads of the kernel's counters that the samplers of one program share. The program makes
// one (CreatePlatformCounterReads) and hands it to its sampler factory (PlatformSamplerFactory),
// so every sampler it makes takes its samples through it.
#pragma once

#include <memory>

#include "sampling/nt_counters.h"
#include "sampling/read_sharing.h"

namespace vel {

class CounterReads {
 public:
  virtual ~CounterReads() = default;
  // A new source of the three counters that takes its samples through these reads and keeps
  // them alive.
  virtual std::unique_ptr<NtCounters> NewCounters() = 0;
};

// The platform's reads. On Linux one read of /proc/stat serves every sampler that asks within
// the sharing window of `clock` (ReadSharing; empty: the system's monotonic clock), and the
// file stays open while the reads live. On Windows each source queries the kernel itself and
// nothing is shared. Nothing is opened until the first sample.
std::shared_ptr<CounterReads> CreatePlatformCounterReads(ReadSharing::Clock clock = {});

}  // namespace vel
