// Where the about window finds the user guide that came with this copy of the program.
#include "platform/user_guide.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace vel::test {
namespace {

void Touch(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "<!doctype html>";
}

// The path found, as a path: the same file whichever separators spell it.
std::filesystem::path Found(const AppFacts& facts) {
  return std::filesystem::path(UserGuidePath(facts)).lexically_normal();
}

AppFacts InFolder(const std::filesystem::path& dir) {
  AppFacts facts;
  facts.directory = dir.string();
  return facts;
}

TEST(UserGuide, BesideTheProgramOrInTheInstallsDocFolder) {
  TempDir root;
  const std::filesystem::path bin = root.Path() / "usr" / "bin";
  std::filesystem::create_directories(bin);
  EXPECT_EQ(UserGuidePath(InFolder(bin)), "") << "no guide anywhere";
  EXPECT_EQ(UserGuidePath(AppFacts{}), "");

  const std::filesystem::path installed =
      root.Path() / "usr" / "share" / "doc" / "velmora" / "guide" / "index.html";
  Touch(installed);
  EXPECT_EQ(Found(InFolder(bin)), installed.lexically_normal());

  // A copy with its own guide (the zip, a build folder) opens that one, not the install's.
  const std::filesystem::path own = bin / "guide" / "index.html";
  Touch(own);
  EXPECT_EQ(Found(InFolder(bin)), own.lexically_normal());
}

TEST(UserGuide, AFolderNamedLikeThePageIsNoGuide) {
  TempDir root;
  std::filesystem::create_directories(root.Path() / "guide" / "index.html");
  EXPECT_EQ(UserGuidePath(InFolder(root.Path())), "");
}

}  // namespace
}  // namespace vel::test
