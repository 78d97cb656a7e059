// Writes the program's icon file from the same picture the windows use.
// Built and run on the development machine by the program_ico target; the file is committed so
// that a cross build needs no host tool.
#include <cstdio>
#include <vector>

#include "resources/program_icon.h"
#include "resources/win32/ico_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
    return 2;
  }
  std::vector<vel::Canvas> pictures;
  for (int size : vel::kProgramIconSizes) pictures.push_back(vel::ProgramIconAt(size));
  const auto bytes = vel::IcoFileBytes(pictures);
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) return 1;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return (std::fclose(f) == 0 && ok) ? 0 : 1;
}
