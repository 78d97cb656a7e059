// The program's facts from its own executable path (GetModuleFileNameW).
#pragma once

#include <string>

#include "toolkit/app_facts.h"

namespace vel {

// Splits a full executable path: the folder without a trailing separator ("C:" for a file at
// a drive's root) and the file name without its extension, both UTF-8. Version and title come
// from the build.
AppFacts FactsFromModulePath(const std::wstring& path);
// The same for the running executable.
AppFacts RunningModuleFacts();

}  // namespace vel
