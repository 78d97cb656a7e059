// Build-time helper: writes the program icon as a PNG for the desktop's icon theme.
#include <QImage>
#include <cstdio>

#include "resources/program_icon.h"
#include "toolkit/qt/qt_widgets.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  const QImage image = vel::qt::ToImage(vel::ProgramIcon());
  if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
