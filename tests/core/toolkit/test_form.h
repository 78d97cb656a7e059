// A small form for the toolkit's tests: handlers that tests set as lambdas, and a layout with
// one control of each kind that matters.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolkit/form.h"
#include "toolkit/headless/headless_backend.h"

namespace vel::test {

// Supplies a ready-made form on the headless back end to which each test attaches its own
// behaviour. The builders return plain layout and menu values, which TestForm takes as defaults
// and hands on to Form. ToolkitTest provides the Application that a TestForm is constructed with.
// When the toolkit calls one of the form's event overrides, the override counts the call and then
// runs the test's lambda, if one is set. An empty container means the control names no parent.
inline ControlLayout MakeControl(std::string name, ControlKind kind, std::string container = {}) {
  ControlLayout c;
  c.name = std::move(name);
  c.kind = kind;
  c.container = std::move(container);
  return c;
}

// Client 3000 x 1500 twips (200 x 100 pixels at 15 twips per pixel).
inline FormLayout SampleLayout(const std::string& name = "FrmTest") {
  FormLayout f;
  f.name = name;
  f.caption = "Test";
  f.clientWidth = 3000;
  f.clientHeight = 1500;
  f.clientLeft = 1500;
  f.clientTop = 1500;
  ControlLayout timer = MakeControl("Timer1", ControlKind::Timer);
  timer.interval = 1000;
  timer.value = 1;
  f.controls.push_back(timer);
  ControlLayout label = MakeControl("lblText", ControlKind::Label);
  label.caption = "0%";
  f.controls.push_back(label);
  ControlLayout pic = MakeControl("picGraph", ControlKind::PictureBox);
  pic.width = 1500;  // 100 px
  pic.height = 750;  // 50 px
  pic.border = true;
  f.controls.push_back(pic);
  ControlLayout check = MakeControl("Check1", ControlKind::CheckBox);
  check.value = 1;
  f.controls.push_back(check);
  f.controls.push_back(MakeControl("Frame1", ControlKind::Frame));
  f.controls.push_back(MakeControl("Frame2", ControlKind::Frame));
  // The five option buttons are split over two frames, each with exactly one set. This lets a test
  // change the choice in Frame1 and check that Option4 in Frame2 keeps its value.
  ControlLayout o1 = MakeControl("Option1", ControlKind::OptionButton, "Frame1");
  o1.value = 1;
  f.controls.push_back(o1);
  f.controls.push_back(MakeControl("Option2", ControlKind::OptionButton, "Frame1"));
  f.controls.push_back(MakeControl("Option3", ControlKind::OptionButton, "Frame1"));
  ControlLayout o4 = MakeControl("Option4", ControlKind::OptionButton, "Frame2");
  o4.value = 1;
  f.controls.push_back(o4);
  f.controls.push_back(MakeControl("Option5", ControlKind::OptionButton, "Frame2"));
  f.controls.push_back(MakeControl("cmdOK", ControlKind::Button));
  return f;
}

inline MenuItem SampleMenu() {
  MenuItem root{"mnuPopup", "Popup", false, {}};
  MenuItem show{"mnuShow", "Show", false, {}};
  show.items.push_back({"MenuGraph", "Show Graph", false, {}});
  show.items.push_back({"MenuNumber", "Show Number", true, {}});
  // Copies the submenu, so its items must be complete by now; anything added to show later would
  // not appear in root.
  root.items.push_back(show);
  root.items.push_back({"mnuSep", "-", false, {}});
  root.items.push_back({"MenuExit", "Exit", false, {}});
  return root;
}

class TestForm : public Form {
 public:
  TestForm(Application& app, FormLayout layout = SampleLayout(), MenuItem menu = SampleMenu())
      : Form(app, std::move(layout), std::move(menu)) {}

  // Each may stay empty, in which case the event is only counted.
  std::function<void()> onLoad;
  std::function<void(bool&)> onQueryUnload;
  std::function<void()> onActivate;
  // Raised before the lambda runs, so a lambda already sees its own call included: 1 during the
  // first load.
  int loads = 0, queryUnloads = 0, activations = 0;
  // Survives unloads, like a form's own fields.
  int ownField = 0;

  using Form::BindClick;
  using Form::BindMouseMove;
  using Form::BindTick;

 protected:
  void Form_Load() override {
    ++loads;
    if (onLoad) onLoad();
  }
  void Form_QueryUnload(bool& cancel) override {
    ++queryUnloads;
    // cancel is passed on by reference, so the lambda can set it for the caller; without a lambda
    // it keeps the value it came with.
    if (onQueryUnload) onQueryUnload(cancel);
  }
  void Form_Activate() override {
    ++activations;
    if (onActivate) onActivate();
  }
};

// Back end, application and one sample form, in the order they must be destroyed.
struct ToolkitTest {
  // Must stay above app, which is constructed from it. Members are destroyed in reverse, so app
  // goes first and never outlives its back end.
  HeadlessBackend backend;
  Application app{backend, AppFacts{"/opt/velmora", "velmora", "Velmora", 1, 2, 3}};
};

}  // namespace vel::test
