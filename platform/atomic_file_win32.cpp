#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/utf8_path.h"
#include "text/wide_text_win32.h"
// after windows.h
#include <bcrypt.h>

namespace vel {
namespace {

// Eight random letters and digits from the system's generator.
std::wstring RandomSuffix() {
  static constexpr wchar_t kChars[] =
      L"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  unsigned char bytes[8] = {};
  if (BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
    // Still unique enough with the exclusive create below; only the guessing gets easier.
    const unsigned long long mix = GetTickCount64() ^ (GetCurrentProcessId() * 2654435761ull);
    for (std::size_t i = 0; i < sizeof bytes; ++i)
      bytes[i] = static_cast<unsigned char>(mix >> (8 * i));
  }
  std::wstring suffix;
  for (unsigned char b : bytes) suffix += kChars[b % 62];
  return suffix;
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes) {
  const std::filesystem::path target = PathFromUtf8(path);
  if (target.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
  }
  const std::wstring wideTarget = target.wstring();

  // CREATE_NEW refuses a name that exists, so nobody can hand us a file of theirs; the file
  // takes the folder's inherited permissions and is shared with nobody while it is written.
  std::wstring temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 8 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temp = wideTarget + L".tmp-" + RandomSuffix();
    file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    ok = WriteFile(file, bytes.data() + done, chunk, &written, nullptr) && written > 0;
    done += written;
  }
  ok = ok && FlushFileBuffers(file);
  ok = CloseHandle(file) && ok;
  // One rename puts the new content in place; a read-only old file refuses and stays as it was.
  ok = ok && MoveFileExW(temp.c_str(), wideTarget.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}

void RemoveStaleTempFiles(const std::string& path) {
  const std::filesystem::path target = PathFromUtf8(path);
  const std::wstring pattern = target.wstring() + L".tmp-*";
  const std::string fileName = Utf8FromPath(target.filename());
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    if (!IsTempNameFor(Narrow(found.cFileName), fileName)) continue;
    DeleteFileW((target.parent_path() / found.cFileName).wstring().c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace vel
