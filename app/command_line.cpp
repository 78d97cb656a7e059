#include "app/command_line.h"

#include "build_info.h"

namespace vel {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return {};
  // One request at a time: "--help --version" is as much a mistake as any unknown word, and
  // saying so beats silently picking one.
  if (arguments.size() > 1)
    return {CommandLineAction::Error, "too many arguments (starting at '" + arguments[1] + "')"};
  const std::string& word = arguments[0];
  if (word == "--help" || word == "-h") return {CommandLineAction::Help, {}};
  if (word == "--version") return {CommandLineAction::Version, {}};
  if (word.size() > 1 && word[0] == '-')
    return {CommandLineAction::Error, "unknown option '" + word + "'"};
  return {CommandLineAction::Error, "unexpected argument '" + word + "'"};
}

namespace {

// A place of one or more lines, each indented under its heading.
void AppendPlace(std::string& text, std::string_view heading, std::string_view place) {
  text += heading;
  text += ":\n  ";
  for (const char c : place) {
    text += c;
    if (c == '\n') text += "  ";
  }
  text += '\n';
}

}  // namespace

std::string UsageText(const UsagePlaces& places) {
  std::string text;
  text += "Usage: ";
  text += kProgramFileName;
  text += " [--help | --version]\n";
  text += "A small resident CPU-load meter for the notification area.\n";
  text += "\n";
  text += "  -h, --help   print this help and exit\n";
  text += "  --version    print the version and exit\n";
  text += "\n";
  text += "Without options it starts with its tray icon; its menu opens the settings.\n";
  AppendPlace(text, "Settings", places.settings);
  AppendPlace(text, "Autostart entry", places.autostart);
  return text;
}

std::string VersionText() {
  return std::string(kProgramFileName) + " " + kVersionText + "\n";
}

}  // namespace vel
