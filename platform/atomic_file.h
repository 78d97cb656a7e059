// Replacing a small file whole: the new content goes to a temporary file beside it, is flushed
// to the disk, and then takes the old file's place in one rename. An interrupted write leaves
// the old file as it was, never a short one.
#pragma once

#include <string>

namespace vel {

// path is UTF-8. Creates the missing folders on the way. The temporary file has a name nobody
// can guess ("<name>.tmp-" and random characters), is created only if nothing has that name
// yet and is readable by its owner alone until it is complete. The new file keeps an old
// regular file's permissions (with the owner's read and write always set); a new one, or one
// that replaces a link, gets the usual ones; on Linux never group or other write. False when
// anything failed; the old file is then untouched and no temporary file is left behind.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes);

// Removes the temporary files that an interrupted ReplaceFileAtomically of path left behind
// (only regular files of this user whose name has the temporary pattern).
void RemoveStaleTempFiles(const std::string& path);

// True when name is one of the temporary names ReplaceFileAtomically makes for fileName.
bool IsTempNameFor(const std::string& name, const std::string& fileName);

}  // namespace vel
