// Window layouts: everything a form needs to create its native window and its controls.
// Positions and sizes are twips, as the layouts were designed; a back end converts them with
// the screen's real twips per pixel. Texts are UTF-8.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "toolkit/canvas.h"

namespace vel {

enum class ControlKind {
  Timer,
  PictureBox,
  Label,
  CheckBox,
  OptionButton,
  Frame,
  Image,
  Line,
  Button,
};

struct FontSpec {
  std::string face;   // empty: the toolkit's default font
  double points = 0;  // 0: default size
  bool bold = false;
  int charset = 0;  // 204 is Cyrillic
};

struct ControlLayout {
  std::string name;  // "Option6", "lblCpuUsage", "Timer1"
  ControlKind kind = ControlKind::Label;
  std::string container;  // empty: the window itself; otherwise a frame or picture box
  // Twips, relative to the container's inner area. For a Line: from (left, top) to (width, height).
  int left = 0, top = 0, width = 0, height = 0;
  std::string caption;
  std::string tooltip;
  int value = 0;     // check box 0/1/2; option button 0/1; timer: enabled 0/1
  int interval = 0;  // timer, ms
  bool visible = true;
  bool hasBackColor = false;
  Rgb backColor{};
  Rgb foreColor{};         // label text, picture drawing colour, line colour
  bool border = false;     // picture box: the default sunken 2-pixel border
  bool userScale = false;  // picture box: user scale of scaleWidth x scaleHeight units
  double scaleWidth = 0, scaleHeight = 0;
  bool centered = false;            // label text alignment
  bool transparent = false;         // label background
  int lineWidth = 1;                // line, pixels
  FontSpec font;                    // empty face: the window's font
  const Canvas* picture = nullptr;  // image or picture box content (resources own it)
  // An image's content made only when a back end first needs it (a large picture of a window
  // that most runs never show); resources own it. Used instead of picture.
  const Canvas& (*drawPicture)() = nullptr;
  bool isDefault = false;  // button pressed by Enter
  bool isCancel = false;   // button pressed by Esc

  const Canvas* Picture() const { return drawPicture ? &drawPicture() : picture; }
  bool HasPicture() const { return drawPicture || picture; }
};

// A control of a kind at a place (twips, in its container); every other field keeps its default.
inline ControlLayout PlaceControl(std::string name, ControlKind kind, std::string container,
                                  int left, int top, int width, int height,
                                  std::string caption = {}) {
  ControlLayout c;
  c.name = std::move(name);
  c.kind = kind;
  c.container = std::move(container);
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  c.caption = std::move(caption);
  return c;
}

enum class BorderStyle { FixedSingle, FixedToolWindow };

struct FormLayout {
  std::string name;  // "FrmMain", "FrmGraph", ...
  std::string caption;
  int clientWidth = 0, clientHeight = 0;  // twips
  // Where the client area's top-left corner opens, in twips; ignored when centred.
  int clientLeft = 0, clientTop = 0;
  bool centerOnScreen = false;  // centred when first shown
  bool frameAtPlace = false;    // clientLeft/clientTop place the outer frame's corner instead
  BorderStyle border = BorderStyle::FixedSingle;
  bool minButton = false;
  bool maxButton = false;
  bool showInTaskbar = true;
  bool hasBackColor = false;
  Rgb backColor{};
  FontSpec font;
  const Canvas* icon = nullptr;  // window icon
  std::vector<ControlLayout> controls;
};

struct MenuItem {
  std::string name;     // "MenuGraph"
  std::string caption;  // "Show Graph"; "-" is a separator
  bool checked = false;
  std::vector<MenuItem> items;  // a submenu when not empty
  // One of a group that carries check marks: menus drawn by another program are given its
  // state explicitly, marked or not, so they never keep a stale mark.
  bool checkable = false;

  bool Separator() const { return caption == "-"; }
};

}  // namespace vel
