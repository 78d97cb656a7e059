// The kernel side of the Windows counters, replaceable so that tests can stand in for machines
// this one is not (more than 64 processors, in several processor groups). Windows only.
#pragma once

#include <windows.h>
#include <winternl.h>

#include <functional>
#include <memory>

#include "sampling/nt_counters.h"

namespace vel {

struct KernelQueries {
  // NtQuerySystemInformation: a status, 0 for success.
  std::function<NTSTATUS(SYSTEM_INFORMATION_CLASS, void*, ULONG)> system;
  // GetLogicalProcessorInformationEx with RelationGroup: the processor groups.
  std::function<BOOL(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, PDWORD)> groups;
};

// The system's own queries.
KernelQueries SystemKernelQueries();

// The processor count is every active processor of every group: the idle time the kernel
// sums covers them all, while the basic record counts only the caller's group (at most 64).
// When the groups cannot be read, the basic record's count stands.
std::unique_ptr<NtCounters> CreateKernelCounters(KernelQueries queries);

}  // namespace vel
