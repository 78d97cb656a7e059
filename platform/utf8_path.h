// Paths travel through the program as UTF-8 text; this turns one into a filesystem path
// without going through the system's narrow code page (which would garble it on Windows).
#pragma once

#include <filesystem>
#include <string>

namespace vel {

inline std::filesystem::path PathFromUtf8(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

}  // namespace vel
