/*
 * Every step feeds one ok flag, so the first failure skips the flush and the rename, while closing
 * the handle and deleting the temporary file still happen.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "controller/atomic_file.h"
#include "controller/utf8_path.h"
#include "toolkit/win32/wide_text.h"

namespace vel {

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes) {
  const std::filesystem::path target = PathFromUtf8(path);
  if (target.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
  }
  const std::wstring wideTarget = target.wstring();
  const std::wstring temp = wideTarget + L".tmp-" + std::to_wstring(GetCurrentProcessId());

  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    DWORD written = 0;
    // At most 1 MiB per call, which also fits the DWORD length: 2.5 MiB goes out as 1, 1 and 0.5.
    // A write of zero bytes counts as failure, or the loop might never end.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    ok = WriteFile(file, bytes.data() + done, chunk, &written, nullptr) && written > 0;
    done += written;
  }
  ok = ok && FlushFileBuffers(file);
  // CloseHandle stands first so that it runs even after a failure; the handle shares nothing, so
  // left open it would block the rename and the delete.
  ok = CloseHandle(file) && ok;
  // One rename puts the new content in place; a read-only old file refuses and stays as it was.
  ok = ok && MoveFileExW(temp.c_str(), wideTarget.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}

}  // namespace vel
