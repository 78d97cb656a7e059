#include "platform/system_tools_linux.h"

#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace vel {

namespace {

const char kInfoKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const char kInfoValue[] = "PATH";

bool SameName(const std::string& a, const char* b) {
  return strcasecmp(a.c_str(), b) == 0;
}

bool Executable(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec) && access(file.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindSystemInfoTool(const std::string& pathVariable,
                               const std::vector<std::string>& tools) {
  std::vector<std::filesystem::path> dirs;
  std::size_t start = 0;
  while (start <= pathVariable.size()) {
    std::size_t end = pathVariable.find(':', start);
    if (end == std::string::npos) end = pathVariable.size();
    std::filesystem::path dir = pathVariable.substr(start, end - start);
    // An empty or relative entry would mean "wherever we happen to run": never trusted.
    if (dir.is_absolute()) dirs.push_back(dir);
    start = end + 1;
  }
  for (const std::string& tool : tools) {
    for (const auto& dir : dirs) {
      std::filesystem::path candidate = dir / tool;
      if (Executable(candidate)) return candidate.string();
    }
  }
  return {};
}

bool StartDetached(const std::vector<std::string>& argv, bool searchPath,
                   const std::string& workingDirectory) {
  if (argv.empty() || argv[0].empty()) return false;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!workingDirectory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
  }
  // Its own session, so that the tool outlives us and ignores our terminal.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);

  // A short-lived middle child starts the program and exits at once; we reap the middle one, so
  // the program itself is adopted by init and never lingers as our zombie. The middle child's
  // exit code carries whether the start worked (posix_spawn reports a failed exec).
  bool started = false;
  pid_t middle = fork();
  if (middle == 0) {
    pid_t child;
    int rc = searchPath ? posix_spawnp(&child, args[0], &actions, &attr, args.data(), environ)
                        : posix_spawn(&child, args[0], &actions, &attr, args.data(), environ);
    _exit(rc == 0 ? 0 : 1);
  }
  if (middle > 0) {
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    started = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

LinuxSystemTools::LinuxSystemTools(std::string pathVariable) : path_(std::move(pathVariable)) {}

bool LinuxSystemTools::ReadMachineValue(const std::string& keyName, const std::string& valueName,
                                        std::size_t maxBytes, std::uint32_t& type,
                                        std::vector<std::uint8_t>& data) {
  // There is no registry here; only the tool's path is offered, where the about window looks
  // for it first.
  if (!SameName(keyName, kInfoKey) || !SameName(valueName, kInfoValue)) return false;
  std::string tool = FindSystemInfoTool(path_);
  if (tool.empty() || tool.size() + 1 > maxBytes) return false;
  type = kRegSz;
  data.assign(tool.begin(), tool.end());
  data.push_back(0);
  return true;
}

bool LinuxSystemTools::OrdinaryFileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool LinuxSystemTools::Launch(const std::string& path) {
  return StartDetached({path}, false);
}

bool LinuxSystemTools::OpenUrl(const std::string& url, const std::string& workingDirectory) {
  return StartDetached({"xdg-open", url}, true, workingDirectory);
}

std::unique_ptr<SystemTools> CreatePlatformSystemTools() {
  const char* path = std::getenv("PATH");
  return std::make_unique<LinuxSystemTools>(path ? path : "");
}

}  // namespace vel
