// Small conversions the Qt back end's files share.
#pragma once

#include <QColor>
#include <QString>
#include <string>

#include "toolkit/canvas.h"

namespace vel::qt {

inline QString Text(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline QColor Color(Rgb c) {
  return QColor(c.r, c.g, c.b);
}

// A check box value (0, 1, 2 = greyed) as Qt's state.
inline Qt::CheckState CheckState(int value) {
  return value == 0 ? Qt::Unchecked : value == 1 ? Qt::Checked : Qt::PartiallyChecked;
}

}  // namespace vel::qt
