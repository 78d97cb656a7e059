#include "toolkit/qt/qt_tray.h"

#include <cstdio>
#include <cstring>

#include "toolkit/qt/qt_widgets.h"

namespace vel::qt {

QtTray::~QtTray() {
  if (icon_) delete icon_.data();
}

const QIcon& QtTray::IconFor(const Canvas* picture) {
  CachedIcon& cached = icons_[picture];
  if (cached.icon.isNull() || cached.version != picture->Version()) {
    cached.icon = QIcon(QPixmap::fromImage(ToImage(*picture)));
    cached.version = picture->Version();
    ++conversions_;
  }
  return cached.icon;
}

void QtTray::Apply(const TrayIconData& data, bool first) {
  constexpr std::uint32_t kIcon = 2, kTip = 4;
  if (data.uFlags & kIcon) {
    const Canvas* picture = data.hIcon;
    const std::uint64_t version = picture ? picture->Version() : 0;
    if (first || picture != picture_ || version != pictureVersion_) {
      icon_->setIcon(picture ? IconFor(picture) : QIcon());
      picture_ = picture;
      pictureVersion_ = version;
    }
  }
  if (data.uFlags & kTip) {
    const QString tip =
        QString::fromUtf8(data.szTip.data(), static_cast<int>(strnlen(data.szTip.data(), 64)));
    if (first || tip != tip_) {
      icon_->setToolTip(tip);
      tip_ = tip;
    }
  }
  // Qt shows no icon without a picture; the first picture shows it.
  if (!icon_->isVisible() && !icon_->icon().isNull()) icon_->show();
}

bool QtTray::Notify(TrayOp op, const TrayIconData& data) {
  switch (op) {
    case TrayOp::Add: {
      if (icon_) return false;  // one icon per program, as the shell refuses a second add
      icon_ = new QSystemTrayIcon();
      control_ = data.hWnd;
      id_ = data.uID;
      QObject::connect(icon_.data(), &QSystemTrayIcon::activated,
                       [this](QSystemTrayIcon::ActivationReason reason) {
                         switch (reason) {
                           case QSystemTrayIcon::Trigger:
                             report_(control_, kWmLButtonUp);
                             break;
                           case QSystemTrayIcon::Context:
                             report_(control_, kWmRButtonUp);
                             break;
                           case QSystemTrayIcon::DoubleClick:
                             report_(control_, kWmLButtonDblClk);
                             break;
                           default:
                             break;
                         }
                       });
      if (!QSystemTrayIcon::isSystemTrayAvailable() && !warned_) {
        warned_ = true;
        std::fprintf(stderr,
                     "velmora: no notification area found; the icon will appear when one "
                     "starts\n");
        std::fflush(stderr);
      }
      Apply(data, true);
      return true;
    }
    case TrayOp::Modify:
      if (!Names(data)) return false;
      Apply(data, false);
      return true;
    case TrayOp::Delete: {
      if (!Names(data)) return false;
      QSystemTrayIcon* icon = icon_;
      icon_ = nullptr;
      icon->hide();
      // Exit is chosen from the icon's own menu, inside its activation signal.
      icon->deleteLater();
      picture_ = nullptr;
      tip_.clear();
      return true;
    }
  }
  return false;
}

}  // namespace vel::qt
