#include "resources/meter_layouts.h"

#include "resources/form_font.h"

namespace vel {

namespace {

// The meters share one look: black pictures with white drawing and a sunken border, and a
// white bold label that lets the black show through.
const FontSpec kWindowFont = FormFont();
const FontSpec kLabelFont = FormFont(/*bold=*/true);

ControlLayout Timer1() {
  ControlLayout c;
  c.name = "Timer1";
  c.kind = ControlKind::Timer;
  c.interval = 1000;
  c.value = 1;  // enabled
  return c;
}

ControlLayout Picture(const std::string& name, int left, int width, int height, bool graph) {
  ControlLayout c = PlaceControl(name, ControlKind::PictureBox, {}, left, 0, width, height);
  c.hasBackColor = true;
  c.backColor = kBlack;
  c.foreColor = kWhite;
  c.border = true;
  if (graph) {
    // The inner area spans 100 x 100 units, y growing downwards.
    c.userScale = true;
    c.scaleWidth = 100;
    c.scaleHeight = 100;
  }
  return c;
}

ControlLayout CpuLabel(const std::string& container, int left, int top, int width) {
  ControlLayout c =
      PlaceControl("lblCpuUsage", ControlKind::Label, container, left, top, width, 255);
  c.caption = "0%";
  c.foreColor = kWhite;
  c.centered = true;
  c.transparent = true;
  c.font = kLabelFont;
  return c;
}

FormLayout Meter(const std::string& caption, int width, int height) {
  FormLayout f;
  f.caption = caption;
  f.clientWidth = width;
  f.clientHeight = height;
  f.clientLeft = kMeterClientLeft;
  f.clientTop = kMeterClientTop;
  f.border = BorderStyle::FixedToolWindow;
  f.minButton = false;
  f.maxButton = false;
  f.showInTaskbar = false;
  f.font = kWindowFont;
  return f;
}

}  // namespace

FormLayout BigBarLayout() {
  FormLayout f = Meter(" ", 945, 5025);
  f.controls = {Timer1(), Picture("picUsage", 0, 990, 5055, false),
                CpuLabel("picUsage", 0, 4680, 930)};
  return f;
}

FormLayout LittleBarLayout() {
  FormLayout f = Meter(" ", 960, 945);
  f.controls = {Timer1(), Picture("picUsage", 0, 990, 975, false),
                CpuLabel("picUsage", 0, 600, 930)};
  return f;
}

FormLayout GraphLayout() {
  FormLayout f = Meter(" ", 3585, 975);
  f.controls = {Timer1(), Picture("picGraph", 0, 3615, 975, true),
                CpuLabel("picGraph", 1560, 0, 570)};
  return f;
}

FormLayout LittleBarGraphLayout() {
  FormLayout f = Meter("", 4545, 945);
  // The two pictures overlap by 30 twips; either may lie on top there.
  f.controls = {Timer1(), Picture("picGraph", 960, 3615, 975, true),
                Picture("picUsage", 0, 990, 975, false), CpuLabel("picUsage", 0, 600, 930)};
  return f;
}

FormLayout NumberLayout() {
  FormLayout f = Meter("", 585, 225);
  f.font = FontSpec{};  // the toolkit's default font
  f.hasBackColor = true;
  f.backColor = kBlack;
  f.controls = {Timer1(), CpuLabel("", 0, 0, 570)};
  return f;
}

}  // namespace vel
