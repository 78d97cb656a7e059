// The command line: the program takes no arguments of its own beyond asking for its usage or
// its version. Both mains answer these before they touch the screen, so they work without a
// display and while another copy runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vel {

enum class CommandLineAction {
  Run,      // no arguments: start the program
  Help,     // --help or -h: print the usage, exit 0
  Version,  // --version: print the name and version, exit 0
  Error,    // anything else: one error line and the usage on stderr, exit 2, no window
};

struct CommandLine {
  CommandLineAction action = CommandLineAction::Run;
  std::string error;  // the one error line, without its line end, for Error
};

// The exit code of a command line that is not Run.
inline constexpr int kCommandLineErrorExitCode = 2;

// arguments: what follows the program's own name, as given.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Where this platform keeps what the usage names.
struct UsagePlaces {
  std::string_view settings;   // the settings file, in the order it is looked for
  std::string_view autostart;  // where "start with the system" is written
};

// The usage text, lines ended by '\n'.
std::string UsageText(const UsagePlaces& places);

// The version line, ended by '\n'.
std::string VersionText();

}  // namespace vel
