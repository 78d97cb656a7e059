// The NT-family counters on Linux, read from /proc/stat.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "sampling/counter_reads.h"
#include "sampling/nt_counters.h"
#include "sampling/proc_stat.h"
#include "sampling/read_sharing.h"

namespace vel {

// Reads of root + "/proc/stat" (root empty: the real one) that several samplers of one process
// share by the rule of ReadSharing on `clock` (empty: the system's monotonic clock). The file
// stays open between reads: re-reading from offset 0 is cheaper than opening it again. Made with
// std::make_shared: the sources it hands out keep it alive.
class ProcStatReads final : public CounterReads,
                            public std::enable_shared_from_this<ProcStatReads> {
 public:
  explicit ProcStatReads(std::string root = {}, ReadSharing::Clock clock = {});
  ~ProcStatReads() override;
  ProcStatReads(const ProcStatReads&) = delete;
  ProcStatReads& operator=(const ProcStatReads&) = delete;

  std::unique_ptr<NtCounters> NewCounters() override;

  // The times of a read the caller whose last read is `generation` has not had yet (see
  // ReadSharing::Take); `generation` becomes the read's. Null when the file cannot be read or
  // parsed.
  const ProcStatTimes* Read(std::uint64_t& generation);
  // Reads of the file that succeeded so far; a shared one counts once.
  std::uint64_t ReadsMade() const { return sharing_.ReadsMade(); }

 private:
  bool ReadFile();

  std::string path_;
  ReadSharing sharing_;
  int fd_ = -1;
  std::string buffer_;  // grows to the file's cpu block once, then is reused
  std::size_t length_ = 0;
  std::optional<ProcStatTimes> times_;
};

class ProcStatCounters final : public NtCounters {
 public:
  // A source of its own on root + "/proc/stat" (root empty: the real one). ticksPerSecond 0
  // means the system's USER_HZ. Nothing is opened until the first query.
  explicit ProcStatCounters(std::string root = {}, long ticksPerSecond = 0);
  // A source sharing its reads with every other sampler built on the same reads.
  explicit ProcStatCounters(std::shared_ptr<ProcStatReads> reads, long ticksPerSecond = 0);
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

  std::shared_ptr<ProcStatReads> reads_;
  long ticksPerSecond_;
  std::uint64_t generation_ = 0;  // of the read this source had last
  std::optional<NtSample> sample_;
  bool served_[kFieldCount] = {};
  bool outOfRange_ = false;  // of the sample last served
};

// Reads an open /proc/stat from offset 0 into buffer (grown as needed, never shrunk) until EOF
// or the end of the cpu block; length is what was read. False on a read error.
bool ReadProcStatFd(int fd, std::string& buffer, std::size_t& length);

}  // namespace vel
