// Windows: the three counters from the kernel's system-information query.
#include <windows.h>
#include <winternl.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "sampling/nt_counters.h"

namespace vel {

namespace {

// The records in the target's own layout. The kernel checks the length: the basic record must
// have exactly its native size (64 bytes on x64, 44 on x86; the 32-bit size fails on x64), the
// time-of-day record may be shorter than its native 48 bytes but not longer.
static_assert(offsetof(SYSTEM_TIMEOFDAY_INFORMATION, CurrentTime) == 8);
static_assert(offsetof(SYSTEM_PERFORMANCE_INFORMATION, IdleTime) == 0);
#if defined(_WIN64)
static_assert(sizeof(SYSTEM_BASIC_INFORMATION) == 64);
static_assert(offsetof(SYSTEM_BASIC_INFORMATION, NumberOfProcessors) == 56);
#else
static_assert(sizeof(SYSTEM_BASIC_INFORMATION) == 44);
static_assert(offsetof(SYSTEM_BASIC_INFORMATION, NumberOfProcessors) == 40);
#endif

// The performance record has grown over the system's versions and the kernel only asks for a
// buffer at least as large as its own; this one is larger than any of them.
constexpr ULONG kPerformanceBufferSize = 1024;
static_assert(kPerformanceBufferSize >= sizeof(SYSTEM_PERFORMANCE_INFORMATION));

bool QueryInto(SYSTEM_INFORMATION_CLASS information_class, void* buffer, ULONG size) {
  std::memset(buffer, 0, size);
  return NtQuerySystemInformation(information_class, buffer, size, nullptr) == 0;
}

class KernelCounters final : public NtCounters {
 public:
  bool ProcessorCount(std::uint32_t& count) override {
    SYSTEM_BASIC_INFORMATION basic;
    if (!QueryInto(SystemBasicInformation, &basic, sizeof(basic))) return false;
    // CCHAR: a byte, zero-extended.
    count = static_cast<std::uint8_t>(basic.NumberOfProcessors);
    return true;
  }

  bool SystemTime(std::int64_t& time) override {
    SYSTEM_TIMEOFDAY_INFORMATION time_of_day;
    if (!QueryInto(SystemTimeOfDayInformation, &time_of_day, sizeof(time_of_day))) return false;
    std::memcpy(&time, &time_of_day.CurrentTime, sizeof(time));
    return true;
  }

  bool IdleTime(std::int64_t& idle) override {
    alignas(8) unsigned char performance[kPerformanceBufferSize];
    if (!QueryInto(SystemPerformanceInformation, performance, sizeof(performance))) return false;
    std::memcpy(&idle, performance + offsetof(SYSTEM_PERFORMANCE_INFORMATION, IdleTime),
                sizeof(idle));
    return true;
  }
};

}  // namespace

std::unique_ptr<NtCounters> CreatePlatformCounters() {
  return std::make_unique<KernelCounters>();
}

}  // namespace vel
