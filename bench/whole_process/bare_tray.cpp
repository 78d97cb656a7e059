// The floor for any Qt 6 Widgets tray meter: a tray icon whose picture and tooltip show the
// load, read from /proc/stat once a second. No windows, no settings, nothing else.
//   g++ -O2 -fPIC bare_tray.cpp $(pkg-config --cflags --libs Qt6Widgets) -o bare_tray
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>

namespace {
bool ReadCpu(long long& busy, long long& all) {
  FILE* f = std::fopen("/proc/stat", "r");
  if (!f) return false;
  long long v[8] = {};
  const int n = std::fscanf(f, "cpu %lld %lld %lld %lld %lld %lld %lld %lld", &v[0], &v[1], &v[2],
                            &v[3], &v[4], &v[5], &v[6], &v[7]);
  std::fclose(f);
  if (n < 4) return false;
  all = 0;
  for (long long x : v) all += x;
  busy = all - v[3] - v[4];
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  QSystemTrayIcon tray;
  long long lastBusy = 0, lastAll = 0;
  ReadCpu(lastBusy, lastAll);
  auto tick = [&] {
    long long busy = 0, all = 0;
    int percent = 0;
    if (ReadCpu(busy, all) && all > lastAll) {
      percent = static_cast<int>(100 * (busy - lastBusy) / (all - lastAll));
    }
    lastBusy = busy;
    lastAll = all;
    QPixmap picture(16, 16);
    picture.fill(Qt::green);
    QPainter p(&picture);
    p.drawText(picture.rect(), Qt::AlignCenter, QString::number(percent));
    p.end();
    tray.setIcon(QIcon(picture));
    tray.setToolTip(QStringLiteral("CPU %1%").arg(percent));
  };
  tick();
  tray.show();
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, tick);
  timer.start(1000);
  return app.exec();
}
