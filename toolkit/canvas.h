// A picture as plain pixels: what picture boxes draw into and what icons are made of.
// Drawing is pixel-exact here so that it can be tested without a screen; a back end only
// copies the pixels to the display.
#pragma once

#include <cstdint>
#include <vector>

namespace vel {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  constexpr bool operator==(const Rgb&) const = default;
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height, Rgb background = kBlack);
  // A picture of width x height pixels of 96 DPI held at a screen's own resolution: each of
  // those pixels spans scale device pixels (1.5 at 144 DPI). Its raster is the rounded
  // product, and the drawing below keeps the geometry of the 96-DPI picture: boxes in pixels
  // land on whole device pixels, lines in a user scale are drawn over the real raster. At a
  // whole scale the result is the 96-DPI picture with every pixel repeated.
  static Canvas AtScale(int width, int height, double scale, Rgb background = kBlack);

  // Device pixels per 96-DPI pixel: 1 for every picture made at its own size.
  double DeviceScale() const { return scale_; }

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Pixels are 0xAARRGGBB; everything drawn is opaque, only pictures made with
  // SetPixelArgb (the program icon) carry transparency.
  std::uint32_t PixelArgb(int x, int y) const;
  Rgb Pixel(int x, int y) const;
  bool Opaque(int x, int y) const;
  void SetPixel(int x, int y, Rgb c);  // out of range is clipped
  void SetPixelArgb(int x, int y, std::uint32_t argb);
  // count pixels of row y from x on, as SetPixelArgb would set them one by one (clipped).
  void SetRowArgb(int x, int y, const std::uint32_t* argb, int count);
  const std::vector<std::uint32_t>& Argb() const { return pixels_; }

  Rgb Background() const { return background_; }
  void SetBackground(Rgb c) { background_ = c; }

  // Scale: one unit per pixel, or a user scale that spans the whole picture with
  // unitsWide x unitsHigh units, origin top-left, y growing downwards.
  void ScalePixels();
  void ScaleUser(double unitsWide, double unitsHigh);
  bool UserScale() const { return user_; }

  void Clear();  // fills with the background colour
  // A line in the current scale. Like a classic picture box, the end point itself is not drawn.
  void Line(double x1, double y1, double x2, double y2, Rgb c);
  // A solid box in the current scale with both corners included.
  void Box(double x1, double y1, double x2, double y2, Rgb c);

  // Grows by one on every change, so a back end can skip repainting what did not change.
  std::uint64_t Version() const { return version_; }

 private:
  int ToPixelX(double x) const;
  int ToPixelY(double y) const;
  // Whether drawing walks the raster itself (a user scale at a scale that is not whole) or the
  // grid of 96-DPI pixels, each cell then filled as its span of device pixels.
  bool OnRaster() const { return user_ && !wholeScale_; }
  int GridWidth() const { return OnRaster() ? width_ : logicalW_; }
  int GridHeight() const { return OnRaster() ? height_ : logicalH_; }
  // First device pixel of a 96-DPI pixel's span (the next one's first ends it).
  int Edge(int v) const;
  void FillDevice(int x0, int y0, int x1, int y1, std::uint32_t argb);  // half-open, clipped

  int width_ = 0, height_ = 0;
  int logicalW_ = 0, logicalH_ = 0;
  double scale_ = 1;
  bool wholeScale_ = true;
  int pen_ = 1;  // a line's thickness in device pixels on the raster
  std::vector<std::uint32_t> pixels_;
  Rgb background_ = kBlack;
  bool user_ = false;
  double unitsWide_ = 1, unitsHigh_ = 1;
  std::uint64_t version_ = 0;
};

}  // namespace vel
