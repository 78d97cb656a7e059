#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/small_file.h"

namespace vel {
namespace {

SmallFile FromErrno(int error) {
  if (error == ENOENT || error == ENOTDIR) return SmallFile{};
  const SmallFileOutcome outcome =
      error == EACCES || error == EPERM ? SmallFileOutcome::Denied : SmallFileOutcome::Failed;
  return SmallFile::Failure(outcome, std::strerror(error));
}

SmallFile NotRegular() {
  return SmallFile::Failure(SmallFileOutcome::NotRegular, "not a regular file");
}

SmallFile TooLarge(std::size_t maxBytes) {
  return SmallFile::Failure(SmallFileOutcome::TooLarge,
                            "larger than " + std::to_string(maxBytes) + " bytes");
}

}  // namespace

SmallFile ReadSmallFile(const std::string& path, std::size_t maxBytes) {
  // Looked at before opening, so that no device is ever opened; the open itself does not block
  // on a pipe, and the check on the open file settles a swap in between.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FromErrno(errno);
  if (!S_ISREG(st.st_mode)) return NotRegular();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return FromErrno(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &st) != 0) return FromErrno(errno);
  if (!S_ISREG(st.st_mode)) return NotRegular();
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes)
    return TooLarge(maxBytes);

  SmallFile result;
  result.outcome = SmallFileOutcome::Read;
  // One byte more than allowed tells a file that grew since fstat.
  result.text.resize(maxBytes + 1);
  std::size_t done = 0;
  while (done < result.text.size()) {
    const ssize_t n = ::read(fd, result.text.data() + done, result.text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done > maxBytes) return TooLarge(maxBytes);
  result.text.resize(done);
  return result;
}

}  // namespace vel
