#include "sampling/proc_stat_counters.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <string_view>
#include <utility>

namespace vel {

namespace {
constexpr std::size_t kFirstBufferSize = 4096;
// Far beyond any real cpu block; a file that keeps growing past it is not one we understand.
constexpr std::size_t kMaxBufferSize = std::size_t{16} << 20;

std::int64_t MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

bool ReadProcStatFd(int fd, std::string& buffer, std::size_t& length) {
  if (buffer.size() < kFirstBufferSize) buffer.resize(kFirstBufferSize);
  length = 0;
  while (true) {
    if (length == buffer.size()) {
      if (buffer.size() >= kMaxBufferSize) return false;
      buffer.resize(buffer.size() * 2);
    }
    const ssize_t got =
        pread(fd, buffer.data() + length, buffer.size() - length, static_cast<off_t>(length));
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
    if (ProcStatCpuBlockComplete(std::string_view(buffer.data(), length))) break;
  }
  return true;
}

ProcStatReads::ProcStatReads(std::string root, ReadSharing::Clock clock)
    : path_(std::move(root) + "/proc/stat"),
      sharing_(clock ? std::move(clock) : ReadSharing::Clock(MonotonicNow)) {}

ProcStatReads::~ProcStatReads() {
  if (fd_ >= 0) close(fd_);
}

bool ProcStatReads::ReadFile() {
  if (fd_ < 0) {
    // Never waits in open (a pipe put in its place would block the program for good), and only
    // a regular file counts: the kernel's own is one, a pipe, device or folder is no counter.
    fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) return false;
    struct stat st {};
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd_);
      fd_ = -1;
      return false;
    }
  }
  bool ok = false;
  try {
    ok = ReadProcStatFd(fd_, buffer_, length_);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    // Start from a fresh open next time rather than trusting a descriptor that failed.
    close(fd_);
    fd_ = -1;
  }
  return ok;
}

std::unique_ptr<NtCounters> ProcStatReads::NewCounters() {
  return std::make_unique<ProcStatCounters>(shared_from_this());
}

const ProcStatTimes* ProcStatReads::Read(std::uint64_t& generation) {
  const bool ok = sharing_.Take(generation, [this] {
    times_.reset();
    if (!ReadFile()) return false;
    times_ = ParseProcStat(std::string_view(buffer_.data(), length_));
    return times_.has_value();
  });
  return ok ? &*times_ : nullptr;
}

ProcStatCounters::ProcStatCounters(std::string root, long ticksPerSecond)
    : ProcStatCounters(std::make_shared<ProcStatReads>(std::move(root)), ticksPerSecond) {}

ProcStatCounters::ProcStatCounters(std::shared_ptr<ProcStatReads> reads, long ticksPerSecond)
    : reads_(std::move(reads)), ticksPerSecond_(ticksPerSecond) {}

bool ProcStatCounters::ReadSample() {
  sample_.reset();
  for (bool& served : served_) served = false;
  const ProcStatTimes* times = reads_ ? reads_->Read(generation_) : nullptr;
  if (!times) return false;
  if (ticksPerSecond_ <= 0) ticksPerSecond_ = sysconf(_SC_CLK_TCK);
  sample_ = ToNtSample(*times, ticksPerSecond_);
  return sample_.has_value();
}

const NtSample* ProcStatCounters::Serve(Field field) {
  if (!sample_ || served_[field]) {
    if (!ReadSample()) return nullptr;
  }
  served_[field] = true;
  outOfRange_ = sample_->outOfRange;
  return &*sample_;
}

bool ProcStatCounters::ProcessorCount(std::uint32_t& count) {
  const NtSample* sample = Serve(kCount);
  if (!sample) return false;
  count = sample->processorCount;
  return true;
}

bool ProcStatCounters::SystemTime(std::int64_t& time) {
  const NtSample* sample = Serve(kTime);
  if (!sample) return false;
  time = sample->systemTime;
  return true;
}

bool ProcStatCounters::IdleTime(std::int64_t& idle) {
  const NtSample* sample = Serve(kIdle);
  if (!sample) return false;
  idle = sample->idleTime;
  sample_.reset();  // the last value of a sample: the next one reads the file again
  return true;
}

}  // namespace vel
