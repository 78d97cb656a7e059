/*
 * Builds the settings window and the tray pop-up menu as plain data, filling in structures without
 * creating any window. The small helpers wrap PlaceControl and set the fields in which each kind
 * of control differs, and FrmMainLayout appends their results to one list. Controls are tied to
 * their frames only by name strings, and the initial values written here are the default settings.
 * FrmMainMenu is independent of the layout and wraps the caller's mode items in a fixed menu.
 * Neither function keeps state between calls.
 */
#include "resources/frm_main_layout.h"

#include <string>
#include <utility>

#include "resources/form_font.h"
#include "resources/program_icon.h"
#include "resources/side_picture.h"
#include "resources/tray_icons.h"

namespace vel {
namespace {

// The empty container name puts the frame on the window itself, so its position counts from the
// client area.
ControlLayout Frame(std::string name, int left, int top, int width, int height,
                    std::string caption) {
  return PlaceControl(std::move(name), ControlKind::Frame, {}, left, top, width, height,
                      std::move(caption));
}

// Position is relative to the named frame: Option1 at 240, 360 in Frame1 at 120, 3720 lies at
// about 360, 4080 in the window. Nothing here checks that a group has a single selected option, so
// pass true for at most one per frame.
ControlLayout Option(std::string name, std::string frame, int left, int top, int width, int height,
                     std::string caption, bool selected = false, std::string tooltip = {}) {
  ControlLayout c = PlaceControl(std::move(name), ControlKind::OptionButton, std::move(frame), left,
                                 top, width, height, std::move(caption));
  c.value = selected ? 1 : 0;
  c.tooltip = std::move(tooltip);
  return c;
}

// Check boxes all go in Frame4 with the same left edge and height, so a row is chosen by its top
// alone. Width comes after the caption here, unlike in the other helpers.
ControlLayout Check(std::string name, int top, std::string caption, int width, int value) {
  ControlLayout c = PlaceControl(std::move(name), ControlKind::CheckBox, "Frame4", 120, top, width,
                                 255, std::move(caption));
  c.value = value;
  return c;
}

// Only the pointer is stored, so the canvas must outlive every layout that refers to it; null
// leaves the picture unset.
ControlLayout Image(std::string name, std::string container, int left, int top, int width,
                    int height, const Canvas* picture) {
  ControlLayout c = PlaceControl(std::move(name), ControlKind::Image, std::move(container), left,
                                 top, width, height);
  c.picture = picture;
  return c;
}

// Lines run from (left, top) to (width, height).
ControlLayout Line(std::string name, int x1, int y1, int x2, int y2) {
  return PlaceControl(std::move(name), ControlKind::Line, {}, x1, y1, x2, y2);
}

MenuItem Item(std::string name, std::string caption) {
  MenuItem m;
  m.name = std::move(name);
  m.caption = std::move(caption);
  return m;
}

}  // namespace

FormLayout FrmMainLayout() {
  FormLayout f;
  f.name = "FrmMain";
  f.caption = "настройки";
  f.clientWidth = 5460;
  f.clientHeight = 5565;
  f.centerOnScreen = true;
  f.border = BorderStyle::FixedSingle;
  f.minButton = true;
  f.maxButton = false;
  f.showInTaskbar = true;
  f.font = FormFont();
  f.icon = &ProgramIcon();

  // A reference into the form being built: what is appended through it is what the function
  // returns.
  auto& c = f.controls;
  // Display mode.
  c.push_back(Frame("Frame2", 75, 15, 3735, 2055, "Опции отображения"));
  c.push_back(Option("Option6", "Frame2", 120, 240, 2655, 255, "Показывать гистограмму"));
  c.push_back(Option("Option7", "Frame2", 120, 600, 3375, 255, "Показывать малую гистограмму"));
  c.push_back(Option("Option8", "Frame2", 120, 960, 3015, 225, "Выводить график"));
  c.push_back(Option("Option9", "Frame2", 120, 1320, 3255, 255, "Показывать оба варианта"));
  c.push_back(Option("Option10", "Frame2", 120, 1680, 3495, 255, "Отражать только проценты"));
  // Start-up options.
  c.push_back(Frame("Frame4", 480, 2160, 3135, 1455, "Опции загрузки"));
  c.push_back(Check("Check1", 360, "Поверх всех окон", 1815, 1));
  c.push_back(Check("Check2", 720, "Стартовать с системой", 2655, 0));
  c.push_back(Check("Check3", 1080, "Запускать прог-му в трее", 2655, 0));
  // Icon style, with a preview beside each choice.
  c.push_back(Frame("Frame1", 120, 3720, 1935, 1455, "Опции"));
  c.push_back(Option("Option1", "Frame1", 240, 360, 1215, 255, "Цвета"));
  // Numbers are the default style, and this agrees with no other group: each frame keeps its own
  // selection.
  c.push_back(Option("Option2", "Frame1", 240, 960, 1215, 255, "Числа", true));
  c.push_back(Image("Image1", "Frame1", 1560, 360, 240, 240, &ColorPreview()));
  c.push_back(Image("Image2", "Frame1", 1560, 960, 240, 240, &NumberPreview()));
  // Refresh speed.
  c.push_back(Frame("Frame3", 2160, 3720, 1815, 1455, "Интервал  времени"));
  c.push_back(
      Option("Option3", "Frame3", 240, 360, 1335, 255, "Высокий", false, "Update Every .5 Sec."));
  c.push_back(
      Option("Option4", "Frame3", 240, 720, 1455, 255, "Нормальный", true, "Update Every 1 Sec."));
  c.push_back(
      Option("Option5", "Frame3", 240, 1080, 1335, 255, "Медленный", false, "Update Every 2 Sec."));
  // Meter window start positions: never shown, reachable only through the settings file.
  ControlLayout frame5 = Frame("Frame5", 4035, 1575, 3135, 1815, "Window Startup Positions");
  // Must be set before the push, which stores a copy; a later change to frame5 would not reach the
  // form.
  frame5.visible = false;
  c.push_back(frame5);
  c.push_back(Option("Option11", "Frame5", 120, 360, 1335, 225, "Center"));
  c.push_back(Option("Option12", "Frame5", 120, 720, 1335, 225, "Upper Right"));
  c.push_back(Option("Option13", "Frame5", 120, 1080, 1335, 225, "Upper Left"));
  c.push_back(Option("Option14", "Frame5", 120, 1440, 1455, 225, "Upper Center", true));
  c.push_back(Option("Option15", "Frame5", 1560, 720, 1335, 225, "Lower Right"));
  c.push_back(Option("Option16", "Frame5", 1560, 1080, 1455, 225, "Lower Left"));
  c.push_back(Option("Option17", "Frame5", 1560, 1440, 1455, 225, "Lower Center"));
  // The tray icon's owner and the holder of its current picture; never visible.
  ControlLayout pic1 = PlaceControl("Pic1", ControlKind::PictureBox, {}, 3315, 615, 615, 615);
  pic1.visible = false;
  c.push_back(pic1);
  ControlLayout timer = PlaceControl("tmrRefresh", ControlKind::Timer, {}, 0, 0, 0, 0);
  // In milliseconds, matching the preselected Option4 (1 second); change the two together.
  timer.interval = 1000;
  timer.value = 0;  // enabled by the load step
  c.push_back(timer);
  // How long a start waits for a notification area before it shows the settings window.
  ControlLayout trayWait = PlaceControl("tmrTrayWait", ControlKind::Timer, {}, 0, 0, 0, 0);
  trayWait.interval = kTrayLoginWaitMs;
  trayWait.value = 0;  // enabled by the load step
  c.push_back(trayWait);
  // Decoration: the side picture is taller than the window and is cut off by it.
  c.push_back(Image("Image3", {}, 4080, 0, 1110, 7755, nullptr));
  // The function itself is stored, not its result, so building the layout draws nothing. c.back()
  // is Image3 only while no other push comes between.
  c.back().drawPicture = SidePicture;  // drawn when the settings window is first shown
  c.push_back(Line("Line3", 120, 5280, 3960, 5280));
  c.push_back(Line("Line4", 240, 2160, 240, 3600));
  c.push_back(Line("Line5", 3720, 2160, 3720, 3600));
  c.push_back(Line("Line6", 5280, 120, 5280, 5520));
  return f;
}

MenuItem FrmMainMenu(std::vector<MenuItem> showItems) {
  MenuItem show = Item("MenuShow", "Show");
  show.items = std::move(showItems);
  // Marking has to precede the list below, which copies show into the File menu. An empty
  // showItems simply leaves the submenu without entries.
  for (MenuItem& mode : show.items) mode.checkable = true;
  MenuItem file = Item("mnufile", "File");
  file.items = {
      show,
      Item("line1", "-"),
      Item("MenuSettings", "Settings"),
      Item("menuabout", "About"),
      Item("line2", "-"),
      Item("menuExit", "Exit"),
  };
  return file;
}

}  // namespace vel
