// Windows: the three counters from the kernel's system-information query.
#include "sampling/nt_counters_win32.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "sampling/counter_reads.h"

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

class KernelCounters final : public NtCounters {
 public:
  explicit KernelCounters(KernelQueries queries) : queries_(std::move(queries)) {}

  bool ProcessorCount(std::uint32_t& count) override {
    SYSTEM_BASIC_INFORMATION basic;
    if (!QueryInto(SystemBasicInformation, &basic, sizeof(basic))) return false;
    const std::uint32_t all = ActiveInAllGroups();
    // CCHAR: a byte, zero-extended.
    count = all > 0 ? all : static_cast<std::uint8_t>(basic.NumberOfProcessors);
    return true;
  }

  bool SystemTime(std::int64_t& time) override {
    SYSTEM_TIMEOFDAY_INFORMATION timeOfDay;
    if (!QueryInto(SystemTimeOfDayInformation, &timeOfDay, sizeof(timeOfDay))) return false;
    std::memcpy(&time, &timeOfDay.CurrentTime, sizeof(time));
    return true;
  }

  bool IdleTime(std::int64_t& idle) override {
    alignas(8) unsigned char performance[kPerformanceBufferSize];
    if (!QueryInto(SystemPerformanceInformation, performance, sizeof(performance))) return false;
    std::memcpy(&idle, performance + offsetof(SYSTEM_PERFORMANCE_INFORMATION, IdleTime),
                sizeof(idle));
    return true;
  }

 private:
  bool QueryInto(SYSTEM_INFORMATION_CLASS informationClass, void* buffer, ULONG size) {
    std::memset(buffer, 0, size);
    return queries_.system(informationClass, buffer, size) == 0;
  }

  // The sum of the active processors over all groups; 0 when the groups cannot be read.
  std::uint32_t ActiveInAllGroups() {
    if (!queries_.groups) return 0;
    DWORD size = 0;
    queries_.groups(nullptr, &size);
    if (size < sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX) || size > 1 << 20) return 0;
    std::vector<std::uint64_t> buffer((size + 7) / 8);  // aligned for the record
    auto* info = reinterpret_cast<PSYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX>(buffer.data());
    if (!queries_.groups(info, &size)) return 0;
    // Records of varying size; only the group record is asked for.
    std::uint32_t count = 0;
    for (DWORD at = 0; at + offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Group) <= size;) {
      const auto* record = reinterpret_cast<const SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(
          reinterpret_cast<const char*>(buffer.data()) + at);
      if (record->Size == 0 || at + record->Size > size) break;
      if (record->Relationship == RelationGroup) {
        const GROUP_RELATIONSHIP& group = record->Group;
        const std::size_t listed =
            (record->Size - offsetof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, Group) -
             offsetof(GROUP_RELATIONSHIP, GroupInfo)) /
            sizeof(PROCESSOR_GROUP_INFO);
        for (WORD g = 0; g < group.ActiveGroupCount && g < listed; ++g) {
          count += group.GroupInfo[g].ActiveProcessorCount;
        }
      }
      at += record->Size;
    }
    return count;
  }

  KernelQueries queries_;
};

}  // namespace

KernelQueries SystemKernelQueries() {
  KernelQueries q;
  q.system = [](SYSTEM_INFORMATION_CLASS c, void* buffer, ULONG size) {
    return NtQuerySystemInformation(c, buffer, size, nullptr);
  };
  q.groups = [](PSYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX buffer, PDWORD size) {
    return GetLogicalProcessorInformationEx(RelationGroup, buffer, size);
  };
  return q;
}

std::unique_ptr<NtCounters> CreateKernelCounters(KernelQueries queries) {
  return std::make_unique<KernelCounters>(std::move(queries));
}

namespace {

// Each source asks the kernel itself: the three queries of one sample are not one read that
// could be handed on.
class KernelCounterReads final : public CounterReads {
 public:
  std::unique_ptr<NtCounters> NewCounters() override {
    return CreateKernelCounters(SystemKernelQueries());
  }
};

}  // namespace

std::shared_ptr<CounterReads> CreatePlatformCounterReads(ReadSharing::Clock) {
  return std::make_shared<KernelCounterReads>();
}

}  // namespace vel
