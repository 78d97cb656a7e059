#include "resources/about_layout.h"

#include "resources/form_font.h"
#include "resources/program_icon.h"

namespace vel {

namespace {

constexpr Rgb kDialogFace{240, 240, 240};

// The about window's controls all sit on the window itself.
ControlLayout Make(const std::string& name, ControlKind kind, int left, int top, int width,
                   int height, const std::string& caption = "") {
  return PlaceControl(name, kind, {}, left, top, width, height, caption);
}

}  // namespace

FormLayout AboutLayout(const std::string& siteAddress, const std::string& secondAddress) {
  FormLayout f;
  f.name = "frmAbout";
  f.caption = "О программе";
  f.clientWidth = 4575;
  f.clientHeight = 2010;
  // The place of the outer frame, kept inside the work area on a small or dense screen.
  f.clientLeft = 7620;
  f.clientTop = 6930;
  f.frameAtPlace = true;
  f.border = BorderStyle::FixedSingle;
  f.minButton = false;
  f.maxButton = false;
  f.font = FormFont();
  f.icon = &ProgramIcon();

  ControlLayout icon = Make("picIcon", ControlKind::PictureBox, 0, 120, 480, 480);
  icon.border = false;
  icon.picture = &ProgramIcon();
  // The icon's transparent corners show the picture's own colour: the usual dialog face.
  icon.hasBackColor = true;
  icon.backColor = kDialogFace;

  ControlLayout ok = Make("cmdOK", ControlKind::Button, 3120, 120, 1260, 345, "OK");
  ok.isDefault = true;  // Enter
  ok.isCancel = true;   // Esc

  ControlLayout sysInfo =
      Make("cmdSysInfo", ControlKind::Button, 120, 720, 2205, 345, "&Информация о системе");

  ControlLayout site =
      Make("Label1", ControlKind::Label, 480, 1080, 4095, 255, "Сайт разработчика: " + siteAddress);
  ControlLayout second = Make("Label2", ControlKind::Label, 1440, 1320, 2655, 255, secondAddress);

  ControlLayout title = Make("lblTitle", ControlKind::Label, 1080, 120, 1485, 435);
  title.visible = false;
  title.centered = true;
  title.foreColor = kBlack;

  ControlLayout version = Make("lblVersion", ControlKind::Label, -240, 1680, 2325, 345);
  version.visible = false;
  version.centered = true;

  // A white rule along the top of the client area; for a line, width and height are the end.
  ControlLayout line = Make("Line1", ControlKind::Line, 0, 0, f.clientWidth, 0);
  line.foreColor = kWhite;
  line.lineWidth = 2;

  f.controls = {icon, ok, sysInfo, site, second, title, version, line};
  return f;
}

}  // namespace vel
