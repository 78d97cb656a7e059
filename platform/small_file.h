// Reading a small file whole without trusting what sits at its path: a pipe or a device in its
// place must not block or feed the program endlessly, and a huge file must not be read at all.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

namespace vel {

enum class SmallFileOutcome {
  Read,        // text holds the whole file
  Missing,     // nothing at the path
  NotRegular,  // a pipe, a device, a folder...: not opened for reading
  TooLarge,    // bigger than the cap
  Denied,      // the file's permissions keep us out
  Failed,      // any other error
};

struct SmallFile {
  SmallFileOutcome outcome = SmallFileOutcome::Missing;
  std::string text;
  std::string reason;  // what went wrong, for a message; empty when read or missing

  static SmallFile Failure(SmallFileOutcome outcome, std::string reason) {
    SmallFile result;
    result.outcome = outcome;
    result.reason = std::move(reason);
    return result;
  }
};

// path is UTF-8. Symbolic links are followed; what they lead to must be a regular file.
SmallFile ReadSmallFile(const std::string& path, std::size_t maxBytes);

}  // namespace vel
