// A test's own folder under the system's temporary folder, and whole-file reads and writes.
#pragma once

#include <filesystem>
#include <string>

namespace vel::test {

// A fresh, empty folder with a random name ("<prefix>-<number>") under the system's temporary
// folder, removed with all it holds at the end, also where a test took away the owner's rights
// to it (POSIX) or marked files read-only, hidden or system (Windows).
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "velmora-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder, or a path inside it, as UTF-8 text: what the program's own functions take.
  std::string Str() const;
  std::string Str(const std::filesystem::path& child) const;
  std::string operator/(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// The path of UTF-8 text, and the UTF-8 text of a path, on every platform.
std::filesystem::path PathFromUtf8(const std::string& text);
std::string Utf8(const std::filesystem::path& path);

// A file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);
// Writes the bytes as the whole file, creating or truncating it.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace vel::test
