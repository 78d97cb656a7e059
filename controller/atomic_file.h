// Replacing a small file whole: the new content goes to a temporary file beside it, is flushed
// to the disk, and then takes the old file's place in one rename. An interrupted write leaves
// the old file as it was, never a short one.
#pragma once

#include <string>

namespace vel {

// path is UTF-8. Creates the missing folders on the way. False when anything failed; the old
// file is then untouched and no temporary file is left behind.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace vel
