/*
 * Checks how the words of a command line become one action or an error message, and what the usage
 * and version texts contain. A table of word lists goes through ParseCommandLine, and both the
 * action and the exact message are compared. The expected usage and version lines are built from
 * the build_info constants, so a new name or version needs no change here.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_info.h"

namespace vel {
namespace {

struct Case {
  // The arguments without the program's name; an empty list is a plain start.
  std::vector<std::string> words;
  CommandLineAction action;
  std::string error;
};

TEST(CommandLine, EachWordGivesItsActionAndEveryOtherIsAnError) {
  // A word that begins with '-' and has more after it is reported as an option; a lone "-" and an
  // empty word count as arguments. With two words the count decides, and the message names the
  // second even when both are known.
  const std::vector<Case> cases = {
      {{}, CommandLineAction::Run, ""},
      {{"--help"}, CommandLineAction::Help, ""},
      {{"-h"}, CommandLineAction::Help, ""},
      {{"--version"}, CommandLineAction::Version, ""},
      // Near misses start nothing.
      {{"--Help"}, CommandLineAction::Error, "unknown option '--Help'"},
      {{"-help"}, CommandLineAction::Error, "unknown option '-help'"},
      {{"--version="}, CommandLineAction::Error, "unknown option '--version='"},
      {{"-v"}, CommandLineAction::Error, "unknown option '-v'"},
      {{"--"}, CommandLineAction::Error, "unknown option '--'"},
      // Qt's own options are not passed through to start a window.
      {{"-platform"}, CommandLineAction::Error, "unknown option '-platform'"},
      {{"settings.inf"}, CommandLineAction::Error, "unexpected argument 'settings.inf'"},
      {{"-"}, CommandLineAction::Error, "unexpected argument '-'"},
      {{""}, CommandLineAction::Error, "unexpected argument ''"},
      // One request at a time, even of two known ones.
      {{"--help", "--version"},
       CommandLineAction::Error,
       "too many arguments (starting at '--version')"},
      {{"--version", "x"}, CommandLineAction::Error, "too many arguments (starting at 'x')"},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Brackets keep an empty word visible in a failure message: {""} prints "[]", no words print
    // nothing.
    for (const std::string& w : c.words) shown += "[" + w + "]";
    const CommandLine line = ParseCommandLine(c.words);
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.error, c.error) << shown;
  }
}

TEST(CommandLine, UsageNamesTheOptionsAndBothPlacesIndented) {
  const std::string usage = UsageText({"first line\nsecond line", "the entry"});
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(usage.rfind(std::string("Usage: ") + kProgramFileName + " [--help | --version]\n", 0),
            0u)
      << usage;
  EXPECT_NE(usage.find("  -h, --help "), std::string::npos) << usage;
  EXPECT_NE(usage.find("  --version "), std::string::npos) << usage;
  // The settings place spans two lines to show that each line is indented, not just the first.
  EXPECT_NE(usage.find("Settings:\n  first line\n  second line\n"), std::string::npos) << usage;
  EXPECT_NE(usage.find("Autostart entry:\n  the entry\n"), std::string::npos) << usage;
  EXPECT_EQ(usage.back(), '\n');
}

TEST(CommandLine, VersionIsNameAndVersionOnOneLine) {
  EXPECT_EQ(VersionText(), std::string(kProgramFileName) + " " + kVersionText + "\n");
}

}  // namespace
}  // namespace vel
