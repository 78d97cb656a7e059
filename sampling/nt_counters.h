// The three counters the NT-family arithmetic needs, from whatever the platform offers.
#pragma once

#include <cstdint>
#include <memory>

namespace vel {

class NtCounters {
 public:
  virtual ~NtCounters() = default;
  // Each returns false when the platform query failed. Times are 64-bit counts of 100 ns.
  // A sampler asks in the order ProcessorCount, SystemTime, IdleTime (Query) or SystemTime,
  // IdleTime (Initialize); a source may take all values of one sample from one read.
  virtual bool ProcessorCount(std::uint32_t& count) = 0;
  virtual bool SystemTime(std::int64_t& time) = 0;
  virtual bool IdleTime(std::int64_t& idle) = 0;
  // True when the values just given come from a sample the platform delivered but the 64-bit
  // counts cannot hold: no failed query, yet nothing to measure against either.
  virtual bool OutOfRange() const { return false; }
};

}  // namespace vel
