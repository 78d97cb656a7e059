// The program's facts from the path of its own executable.
#include "platform/running_facts.h"

#include <gtest/gtest.h>

#include <string>

#include "build_info.h"

namespace vel::test {
namespace {

TEST(RunningFacts, SplitsTheExecutablePath) {
  struct Case {
    std::string path;
    const char* directory;
    const char* exeName;
  };
  const Case cases[] = {
      {"/usr/bin/velmora", "/usr/bin", "velmora"},
      {"/velmora", "/", "velmora"},
      {"velmora", ".", "velmora"},
      {"", ".", "velmora"},  // no path at all: still a name for the files made from it
      {"./build/meter", "./build", "meter"},
      {"/opt/my.tools/meter.bin", "/opt/my.tools", "meter.bin"},  // a Linux name keeps its dot
      {"/home/пользователь/измеритель", "/home/пользователь", "измеритель"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const AppFacts facts = FactsFromExePath(c.path);
    EXPECT_EQ(facts.directory, c.directory);
    EXPECT_EQ(facts.exeName, c.exeName);
  }
}

TEST(RunningFacts, TitleAndVersionComeFromTheBuild) {
  const AppFacts facts = FactsFromExePath("/usr/bin/velmora");
  EXPECT_EQ(facts.title, "Velmora");
  EXPECT_EQ(facts.major, kVersionMajor);
  EXPECT_EQ(facts.minor, kVersionMinor);
  EXPECT_EQ(facts.revision, kVersionPatch);
}

}  // namespace
}  // namespace vel::test
