#include "toolkit/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vel {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

std::uint32_t Pack(Rgb c) {
  return kOpaque | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
}

// Mapped coordinates beyond this are clipped in floating point before the pixel walk, so a
// wild value (a reading far off the scale) cannot make the walk run for ages.
constexpr double kWalkLimit = 1 << 20;

// Liang-Barsky: keeps the part of the segment inside [lo, hi] on both axes.
bool ClipSegment(double& x1, double& y1, double& x2, double& y2, double lo, double hiX,
                 double hiY) {
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - lo, hiX - x1, y1 - lo, hiY - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  const double ox = x1, oy = y1;
  x1 = ox + t0 * dx;
  y1 = oy + t0 * dy;
  x2 = ox + t1 * dx;
  y2 = oy + t1 * dy;
  return true;
}

}  // namespace

Canvas::Canvas(int width, int height, Rgb background)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      logicalW_(width_),
      logicalH_(height_),
      background_(background) {
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_),
                 Pack(background_));
}

Canvas Canvas::AtScale(int width, int height, double scale, Rgb background) {
  // Nothing sensible to hold below one device pixel per picture pixel, nor at a wild scale.
  if (!(std::isfinite(scale) && scale >= 1 && scale <= 64)) scale = 1;
  Canvas c(static_cast<int>(std::lround(std::max(0, width) * scale)),
           static_cast<int>(std::lround(std::max(0, height) * scale)), background);
  c.logicalW_ = std::max(0, width);
  c.logicalH_ = std::max(0, height);
  c.scale_ = scale;
  c.wholeScale_ = scale == std::floor(scale);
  // A line as thick as a 96-DPI pixel grows, to the nearest whole device pixel.
  c.pen_ = std::max(1, static_cast<int>(std::lround(scale)));
  return c;
}

std::uint32_t Canvas::PixelArgb(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

Rgb Canvas::Pixel(int x, int y) const {
  const std::uint32_t p = PixelArgb(x, y);
  return Rgb{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
             static_cast<std::uint8_t>(p)};
}

bool Canvas::Opaque(int x, int y) const {
  return (PixelArgb(x, y) >> 24) == 0xFF;
}

void Canvas::SetPixel(int x, int y, Rgb c) {
  SetPixelArgb(x, y, Pack(c));
}

void Canvas::SetPixelArgb(int x, int y, std::uint32_t argb) {
  ++version_;
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = argb;
}

void Canvas::SetRowArgb(int x, int y, const std::uint32_t* argb, int count) {
  ++version_;
  if (y < 0 || y >= height_ || count <= 0) return;
  int from = 0;
  if (x < 0) {
    from = -x;
    x = 0;
  }
  const int n = std::min(count - from, width_ - x);
  if (n <= 0) return;
  std::copy(argb + from, argb + from + n,
            pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + x);
}

void Canvas::ScalePixels() {
  user_ = false;
}

void Canvas::ScaleUser(double unitsWide, double unitsHigh) {
  // A zero or non-finite span has no mapping; keep the current scale rather than divide by it.
  if (!(std::isfinite(unitsWide) && std::isfinite(unitsHigh)) || unitsWide == 0 || unitsHigh == 0) {
    return;
  }
  user_ = true;
  unitsWide_ = unitsWide;
  unitsHigh_ = unitsHigh;
}

void Canvas::Clear() {
  ++version_;
  if (pixels_.empty()) return;
  // One row filled, then copied to the others: a graph is cleared on every tick, and a block
  // copy touches each pixel once at a fraction of the cost of filling it word by word.
  const std::size_t row = static_cast<std::size_t>(width_);
  std::fill_n(pixels_.begin(), row, Pack(background_));
  for (std::size_t at = row; at + row <= pixels_.size(); at += row) {
    std::memcpy(pixels_.data() + at, pixels_.data(), row * sizeof(std::uint32_t));
  }
}

namespace {

// Pixel coordinate of a value in the current scale, in floating point (not yet floored).
// The far edge of a user scale (v == units) is the last pixel, not the one past it: a graph
// line at 0% load lies on the bottom edge and must show, as the line at 100% does on the top.
double Map(double v, bool user, int pixels, double units) {
  if (!user) return v;
  if (v == units && pixels > 0) return pixels - 1;
  return v * pixels / units;
}

int FloorToInt(double v) {
  if (v <= -2e9) return -2000000000;
  if (v >= 2e9) return 2000000000;
  return static_cast<int>(std::floor(v));
}

}  // namespace

int Canvas::ToPixelX(double x) const {
  return FloorToInt(Map(x, user_, GridWidth(), unitsWide_));
}
int Canvas::ToPixelY(double y) const {
  return FloorToInt(Map(y, user_, GridHeight(), unitsHigh_));
}

int Canvas::Edge(int v) const {
  if (scale_ == 1) return v;
  return FloorToInt(std::floor(v * scale_ + 0.5));
}

void Canvas::FillDevice(int x0, int y0, int x1, int y1, std::uint32_t argb) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width_);
  y1 = std::min(y1, height_);
  if (x0 >= x1) return;
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
    std::fill(row + x0, row + x1, argb);
  }
}

void Canvas::Line(double x1, double y1, double x2, double y2, Rgb c) {
  ++version_;
  if (!(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2))) {
    return;
  }
  // The walk steps over the grid: the picture's own pixels, or the raster (see OnRaster).
  const int gw = GridWidth(), gh = GridHeight();
  double fx1 = std::floor(Map(x1, user_, gw, unitsWide_));
  double fy1 = std::floor(Map(y1, user_, gh, unitsHigh_));
  double fx2 = std::floor(Map(x2, user_, gw, unitsWide_));
  double fy2 = std::floor(Map(y2, user_, gh, unitsHigh_));
  const bool wild =
      std::max({std::abs(fx1), std::abs(fy1), std::abs(fx2), std::abs(fy2)}) > kWalkLimit;
  if (wild) {
    // Only the part near the picture can show. Cut points lie outside the picture by the
    // margin, so whether they are drawn never shows; uncut ends keep their exact values.
    const double margin = 2.0 + std::max(gw, gh);
    if (!ClipSegment(fx1, fy1, fx2, fy2, -margin, gw + margin, gh + margin)) return;
    fx1 = std::round(fx1);
    fy1 = std::round(fy1);
    fx2 = std::round(fx2);
    fy2 = std::round(fy2);
  }
  int px = static_cast<int>(fx1), py = static_cast<int>(fy1);
  const int ex = static_cast<int>(fx2), ey = static_cast<int>(fy2);
  const int dx = std::abs(ex - px), sx = px < ex ? 1 : -1;
  const int dy = -std::abs(ey - py), sy = py < ey ? 1 : -1;
  int err = dx + dy;
  const std::uint32_t argb = Pack(c);
  const bool single = scale_ == 1;
  const bool raster = OnRaster();
  // Bresenham; like the classic picture box, the final point is left out.
  while (px != ex || py != ey) {
    if (px >= 0 && py >= 0 && px < gw && py < gh) {
      if (single) {
        pixels_[static_cast<std::size_t>(py) * width_ + px] = argb;
      } else if (raster) {
        // The pen's square stays inside when its point is: a line along the far edge keeps
        // its whole thickness, as it does along the near one.
        const int left = std::max(0, std::min(px, width_ - pen_));
        const int top = std::max(0, std::min(py, height_ - pen_));
        FillDevice(left, top, left + pen_, top + pen_, argb);
      } else {
        FillDevice(Edge(px), Edge(py), Edge(px + 1), Edge(py + 1), argb);
      }
    }
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      px += sx;
    }
    if (e2 <= dx) {
      err += dx;
      py += sy;
    }
  }
}

void Canvas::Box(double x1, double y1, double x2, double y2, Rgb c) {
  ++version_;
  if (!(std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2))) {
    return;
  }
  int ax = ToPixelX(x1), ay = ToPixelY(y1), bx = ToPixelX(x2), by = ToPixelY(y2);
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  ax = std::max(ax, 0);
  ay = std::max(ay, 0);
  bx = std::min(bx, GridWidth() - 1);
  by = std::min(by, GridHeight() - 1);
  if (ax > bx || ay > by) return;
  const std::uint32_t argb = Pack(c);
  if (OnRaster()) {
    FillDevice(ax, ay, bx + 1, by + 1, argb);
  } else {
    // Each picture pixel's span: the box's edges scaled and rounded to whole device pixels.
    FillDevice(Edge(ax), Edge(ay), Edge(bx + 1), Edge(by + 1), argb);
  }
}

}  // namespace vel
