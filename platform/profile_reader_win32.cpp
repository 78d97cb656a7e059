/*
 * Hands the lookup to the system's profile reader, converting the arguments to wide text and the
 * result back.
 */
#include <vector>

#include "platform/profile_reader.h"
#include "text/wide_text_win32.h"

namespace vel {

std::string ReadProfileString(const std::string& section, const std::string& key,
                              const std::string& defaultValue, const std::string& filePath) {
  // The classic 1024-character buffer: at most kProfileValueMax characters and the NUL.
  std::vector<wchar_t> buffer(kProfileValueMax + 1, L'\0');
  const std::wstring wideSection = Widen(section);
  const std::wstring wideKey = Widen(key);
  const std::wstring wideDefault = Widen(defaultValue);
  const std::wstring widePath = Widen(filePath);
  // The c_str() pointers are never null, which matters because a null section or key makes this
  // call list names instead of reading a value.
  const DWORD n =
      GetPrivateProfileStringW(wideSection.c_str(), wideKey.c_str(), wideDefault.c_str(),
                               buffer.data(), static_cast<DWORD>(buffer.size()), widePath.c_str());
  // The count n leaves out the NUL.
  return Narrow(std::wstring_view(buffer.data(), n));
}

}  // namespace vel
