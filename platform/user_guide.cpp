#include "platform/user_guide.h"

#include <filesystem>
#include <system_error>

#include "build_info.h"
#include "platform/utf8_path.h"

namespace vel {

std::string UserGuidePath(const AppFacts& facts) {
  if (facts.directory.empty()) return {};
  const std::filesystem::path dir = PathFromUtf8(facts.directory);
  // Beside the program first, so a copy never opens the guide of another install.
  const std::filesystem::path candidates[] = {
      dir / "guide" / "index.html",
      dir.parent_path() / "share" / "doc" / kProgramFileName / "guide" / "index.html",
  };
  for (const std::filesystem::path& page : candidates) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(page, ec)) return Utf8FromPath(page.lexically_normal());
  }
  return {};
}

}  // namespace vel
