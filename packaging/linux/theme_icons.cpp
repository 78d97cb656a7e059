// Build-time helper: writes the program icon at every size of the desktop's icon theme, as
// OUTPUT_DIR/<N>x<N>/apps/velmora.png.
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>

#include "resources/program_icon.h"

// Returns 2 for a wrong argument count and 1 at the first icon that cannot be written, leaving the
// earlier sizes on disk.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const vel::Canvas icon = vel::ProgramIconAt(size);
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) image.setPixel(x, y, icon.PixelArgb(x, y));
    }
    // One arg call fills both %1 marks: size 48 gives /48x48/apps.
    const QString folder = QString::fromLocal8Bit(argv[1]) + QString("/%1x%1/apps").arg(size);
    // mkpath also succeeds when the folder exists, so a second run works.
    if (!QDir().mkpath(folder) || !image.save(folder + "/velmora.png", "PNG")) {
      std::fprintf(stderr, "%s: cannot write %s/velmora.png\n", argv[0], qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
