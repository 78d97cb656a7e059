// A form: one instance per window kind, not loaded, loaded and hidden, or visible.
//
// Touching the form (Show, Hide, Load, position, caption, menu) or any of its controls loads it
// when it is not loaded; the controls are then made afresh from the layout and the load handler
// runs. While the load handler runs the form counts as loaded, so a nested touch does not load it
// again. The form's own fields (members of the derived class) survive an unload.
//
// Handlers may unload any form, their own included: controls of an unloaded form stay in memory
// until the outermost handler returns (see Application::Dispatch) but are dead, so a stale
// reference changes nothing on screen and runs nothing. Don't keep a control reference across
// a message pump or an unload; ask the form again.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/layout.h"

namespace vel {

class Form {
 public:
  Form(Application& app, FormLayout layout, MenuItem menu = {});
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  Application& App() const { return app_; }
  const std::string& Name() const { return layout_.name; }
  const FormLayout& Layout() const { return layout_; }

  bool Loaded() const { return loaded_; }
  bool Visible() const { return loaded_ && visible_; }
  int Handle() const { return handle_; }  // 0 when not loaded

  void Load();
  void Show();  // loads if needed, then makes it visible
  void Hide();
  // Asks the unload handler, which may cancel; then the window, controls and timers end.
  // Unloading a form that is not loaded does nothing.
  void Unload();

  std::string Caption();
  void SetCaption(const std::string& text);
  // What a screen reader reads for the window (its controls carry their own).
  AccessibleText& Accessible() { return accessible_; }

  // Outer position and size in twips; each loads the form.
  double Left();
  double Top();
  double Width();
  double Height();
  void Move(double left, double top);
  void SetLeft(double left);
  void SetTop(double top);
  // Above all other windows (also shows it, like the native call).
  void SetTopmost();

  // Controls by name; each loads the form. Asking for a missing name or the wrong kind is a
  // programming error and aborts.
  Control& control(const std::string& name);
  Timer& timer(const std::string& name);
  PictureBox& picture(const std::string& name);
  Label& label(const std::string& name);
  CheckBox& check(const std::string& name);
  OptionButton& option(const std::string& name);

  // The form's menu (never shown as a menu bar), used as a pop-up.
  MenuItem& menu(const std::string& name);
  // Shows the named menu's items as a pop-up; returns after it closed and after the chosen
  // item's click handler ran.
  void PopupMenu(const std::string& name);
  // Hands the named menu to the notification area for hosts that draw it themselves; call
  // again after its check marks change.
  void ExportTrayMenu(const std::string& name);

 protected:
  // Handlers for the derived form.
  virtual void Form_Load() {}
  virtual void Form_QueryUnload(bool& cancel) { (void)cancel; }
  virtual void Form_Activate() {}
  // The user clicked one of the form's controls (reported by the back end, not a click the
  // program made), before its handler runs.
  virtual void UserTouched() {}

  // Handlers of controls and menu items, by name; registered once (in the constructor) and
  // kept across reloads.
  void BindClick(const std::string& name, std::function<void()> handler);
  void BindTick(const std::string& timer, std::function<void()> handler);
  void BindMouseMove(const std::string& control, std::function<void(double x)> handler);
  // Whether a notification area is there for the icon whose callback goes to the control.
  void BindTrayHost(const std::string& control, std::function<void(bool present)> handler);

 private:
  // The runtime's entry points: the Application and the controls call these as native events
  // arrive; the program goes through the controls and the back end instead.
  friend class Application;
  friend class Control;
  friend class Timer;
  friend class CheckBox;
  friend class OptionButton;
  void RunClick(const std::string& control);
  void RunTick(const std::string& timer);
  void RunMouseMove(const std::string& control, double x);
  void RunTrayHost(const std::string& control, bool present);
  void RunActivate();
  void RequestClose();  // close box: unload through the unload handler
  void FlushControls();
  void ClearGroup(OptionButton& selected);

  template <class T>
  T& As(const std::string& name, ControlKind kind);
  MenuItem* FindMenu(MenuItem& item, const std::string& name);
  // Ends the window, controls and timers without asking the unload handler.
  void Teardown();
  void ShowControls();  // everything to the back end, after the window became visible
  // The layout's place, kept inside the work area; a centred layout is centred at its first show.
  void PlaceFromLayout();
  void CenterOnScreen();

  Application& app_;
  FormLayout layout_;
  MenuItem menuDesign_;
  MenuItem menu_;
  bool loaded_ = false;
  bool visible_ = false;
  bool centred_ = false;  // a centred layout was centred since the load
  int handle_ = 0;
  std::string caption_;
  AccessibleText accessible_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::map<std::string, Control*> byName_;
  std::map<std::string, std::function<void()>> clicks_;
  std::map<std::string, std::function<void()>> ticks_;
  std::map<std::string, std::function<void(double)>> moves_;
  std::map<std::string, std::function<void(bool)>> trayHosts_;
};

}  // namespace vel
