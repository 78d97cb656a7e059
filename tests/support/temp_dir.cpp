/*
 * Makes and removes a test's scratch folder, and converts between UTF-8 text and paths. The
 * constructor keeps drawing names until one is free, and the destructor lifts protections before
 * it deletes the tree. Text enters through PathFromUtf8 and leaves through Utf8, so names in other
 * scripts survive on Windows too.
 */
#include "tests/support/temp_dir.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vel::test {

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& prefix) {
  std::random_device device;
  std::mt19937_64 random(
      device() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (;;) {
    path_ = fs::temp_directory_path() / PathFromUtf8(prefix + "-" + std::to_string(random()));
    // False means the name was already taken, so another number is drawn and no existing folder is
    // adopted.
    if (fs::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  // The error_code overloads report failures without throwing filesystem_error, which would end
  // the program if it left a destructor.
  std::error_code ec;
#if defined(_WIN32)
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
#else
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
#endif
  fs::remove_all(path_, ec);
}

std::string TempDir::Str() const {
  return Utf8(path_);
}

std::string TempDir::Str(const fs::path& child) const {
  return Utf8(path_ / child);
}

std::string TempDir::operator/(const std::string& name) const {
  return Str(PathFromUtf8(name));
}

fs::path PathFromUtf8(const std::string& text) {
  // A char8_t string is taken as UTF-8; plain char would be read in the native narrow encoding.
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace vel::test
