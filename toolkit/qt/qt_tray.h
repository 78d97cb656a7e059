// The notification-area icon on Qt: one QSystemTrayIcon, its record's identity, and the
// pictures converted so far (by the program's own canvas, which lives for the whole run).
#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "toolkit/backend.h"

namespace vel::qt {

class QtTray {
 public:
  // Told of each click on the icon: the receiving control and the mouse message.
  using Report = std::function<void(int control, int mouseMessage)>;
  explicit QtTray(Report report) : report_(std::move(report)) {}
  ~QtTray();
  QtTray(const QtTray&) = delete;
  QtTray& operator=(const QtTray&) = delete;

  bool Notify(TrayOp op, const TrayIconData& data);

  QSystemTrayIcon* Icon() const { return icon_; }
  int Conversions() const { return conversions_; }

 private:
  const QIcon& IconFor(const Canvas* picture);
  void Apply(const TrayIconData& data, bool first);
  bool Names(const TrayIconData& data) const {
    return icon_ && data.hWnd == control_ && data.uID == id_;
  }

  Report report_;
  QPointer<QSystemTrayIcon> icon_;
  int control_ = 0;
  std::uint32_t id_ = 0;
  struct CachedIcon {
    std::uint64_t version = 0;
    QIcon icon;
  };
  std::unordered_map<const Canvas*, CachedIcon> icons_;
  const Canvas* picture_ = nullptr;
  std::uint64_t pictureVersion_ = 0;
  QString tip_;
  bool warned_ = false;
  int conversions_ = 0;
};

}  // namespace vel::qt
