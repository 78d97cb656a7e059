/*
 * Reads a file of at most maxBytes whole and reports failures as outcomes rather than exceptions
 * of its own. The path's attributes are tested first, then the open handle's type and size, and
 * only then is the content read. Failed Win32 calls go through one helper that sorts their error
 * codes.
 */
#include <filesystem>

#include "platform/small_file.h"
#include "platform/utf8_path.h"
#include "text/wide_text_win32.h"

namespace vel {
namespace {

// A missing file or folder gives the default SmallFile: Missing, with an empty reason.
SmallFile FromError(DWORD error) {
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return SmallFile{};
  if (error == ERROR_ACCESS_DENIED)
    return SmallFile::Failure(SmallFileOutcome::Denied, "access denied");
  return SmallFile::Failure(SmallFileOutcome::Failed, "error " + std::to_string(error));
}

}  // namespace

SmallFile ReadSmallFile(const std::string& path, std::size_t maxBytes) {
  const std::wstring wide = PathFromUtf8(path).wstring();
  // A folder would only give "access denied" below.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FromError(GetLastError());
  if (attributes & FILE_ATTRIBUTE_DIRECTORY)
    return SmallFile::Failure(SmallFileOutcome::NotRegular, "not a regular file");
  // Sharing all three ways lets other programs write, rename or delete the file meanwhile, so its
  // size may change after the check below.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FromError(GetLastError());
  struct Closer {
    HANDLE file;
    ~Closer() { CloseHandle(file); }
  } closer{file};
  if (GetFileType(file) != FILE_TYPE_DISK)
    return SmallFile::Failure(SmallFileOutcome::NotRegular, "not a regular file");
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) return FromError(GetLastError());
  const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
  if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > maxBytes)
    return SmallFile::Failure(SmallFileOutcome::TooLarge, tooLarge);

  SmallFile result;
  result.outcome = SmallFileOutcome::Read;
  result.text.resize(maxBytes + 1);  // one more tells a file that grew meanwhile
  std::size_t done = 0;
  while (done < result.text.size()) {
    DWORD got = 0;
    if (!ReadFile(file, result.text.data() + done, static_cast<DWORD>(result.text.size() - done),
                  &got, nullptr))
      return FromError(GetLastError());
    // A successful read of no bytes is the end of the file; an empty file stops here at once.
    if (got == 0) break;
    done += got;
  }
  // With maxBytes 100, a file of exactly 100 bytes passes; one that grew fills all 101 and is
  // refused.
  if (done > maxBytes) return SmallFile::Failure(SmallFileOutcome::TooLarge, tooLarge);
  result.text.resize(done);
  return result;
}

}  // namespace vel
