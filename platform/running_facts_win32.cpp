/*
 * Asks the system for the module's path and splits it as wide text, converting to UTF-8 only at
 * the end.
 */
#include "platform/running_facts_win32.h"

#include "build_info.h"
#include "platform/running_facts.h"
#include "text/wide_text_win32.h"

namespace vel {

AppFacts FactsFromModulePath(const std::wstring& path) {
  AppFacts facts = BuildFacts();
  const std::size_t slash = path.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
  std::wstring file = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const std::size_t dot = file.find_last_of(L'.');
  // Only the last extension goes: "a.b.exe" becomes "a.b". A name whose only dot comes first is
  // kept whole.
  if (dot != std::wstring::npos && dot > 0) file.resize(dot);
  facts.directory = Narrow(folder);
  facts.exeName = Narrow(file);
  return facts;
}

AppFacts RunningModuleFacts() {
  // Long paths (\\?\ prefixes, deep folders) need more than MAX_PATH: grow until it fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // Without a path the built-in file name stands in, and the folder stays empty.
    if (n == 0) return FactsFromModulePath(Widen(kProgramFileName) + L".exe");
    // A cut-off path returns the full buffer size, so only a smaller n proves that it fitted;
    // otherwise 260 grows to 520 and so on.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return FactsFromModulePath(path);
}

}  // namespace vel
