#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/config_home.h"
#include "platform/settings_location.h"

namespace vel {
namespace {

// Tried by creating a file of our own there: permission bits alone do not tell (root, ACLs,
// read-only mounts).
bool FolderWritable(const std::string& folder) {
  if (folder.empty()) return false;
  const std::string probe = folder + "/.velmora-write-test-" + std::to_string(::getpid());
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

// No other user may put a Settings.inf there or replace ours: the folder is this user's (or
// the system's), and neither group nor others may write to it. A portable copy in a shared
// folder (1777, 0777, a group's) keeps its settings per user instead.
bool FolderOfOurOwn(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return false;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A copy installed with its menu entry (the package, `cmake --install`): the program folder
// belongs to the system even when this user may write there (root), and removing the package
// must neither take the user's settings along nor leave a stray file in it.
bool InstalledCopy(const std::string& folder) {
  struct stat st {};
  const std::string entry = folder + "/../share/applications/velmora.desktop";
  return ::stat(entry.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string SettingsPath(const AppFacts& facts) {
  if (!InstalledCopy(facts.directory) && FolderOfOurOwn(facts.directory) &&
      FolderWritable(facts.directory))
    return facts.directory + "/" + kSettingsFileName;
  const std::string config = XdgConfigHome();
  // Nowhere better to go (no home folder at all): the program directory; a write that fails
  // there is said on stderr at Exit.
  if (config.empty()) return facts.directory + "/" + kSettingsFileName;
  // The folder is made when the file is first written.
  return config + "/velmora/" + kSettingsFileName;
}

}  // namespace vel
