// The NT-family counters on Linux, read from /proc/stat.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "sampling/nt_counters.h"
#include "sampling/proc_stat.h"

namespace vel {

class ProcStatCounters final : public NtCounters {
 public:
  // Reads root + "/proc/stat" (root empty: the real one). ticksPerSecond 0 means the
  // system's USER_HZ. Nothing is opened until the first query.
  explicit ProcStatCounters(std::string root = {}, long ticksPerSecond = 0);
  ~ProcStatCounters() override;
  ProcStatCounters(const ProcStatCounters&) = delete;
  ProcStatCounters& operator=(const ProcStatCounters&) = delete;

  // A sampler asks for the three values one after the other; all of one sample come from one
  // read of the file, so idle and clock always belong together. A value asked for a second
  // time, and every value after IdleTime (the last one a sampler asks), starts a new read.
  bool ProcessorCount(std::uint32_t& count) override;
  bool SystemTime(std::int64_t& time) override;
  bool IdleTime(std::int64_t& idle) override;
  bool OutOfRange() const override { return outOfRange_; }

 private:
  enum Field { kCount, kTime, kIdle, kFieldCount };
  const NtSample* Serve(Field field);
  bool ReadSample();
  bool ReadFile();

  std::string path_;
  long ticksPerSecond_;
  int fd_ = -1;         // kept open between reads: re-reading from offset 0 is cheaper than opening
  std::string buffer_;  // grows to the file's cpu block once, then is reused
  std::size_t length_ = 0;
  std::optional<NtSample> sample_;
  bool served_[kFieldCount] = {};
  bool outOfRange_ = false;  // of the sample last served
};

// Reads an open /proc/stat from offset 0 into buffer (grown as needed, never shrunk) until EOF
// or the end of the cpu block; length is what was read. False on a read error.
bool ReadProcStatFd(int fd, std::string& buffer, std::size_t& length);

}  // namespace vel
