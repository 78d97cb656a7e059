// Controls of a loaded form. They are made from the form's layout at each load and end with
// the form's unload; whoever holds a reference must not keep it across an unload.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "toolkit/canvas.h"
#include "toolkit/layout.h"

namespace vel {

class Application;
class Form;

// What a screen reader reads for a window or a control. Like a caption it reaches the back end
// only while its window shows, and only when it changed.
class AccessibleText {
 public:
  void Set(const std::string& name, const std::string& description);
  const std::string& Name() const { return name_; }
  const std::string& Description() const { return description_; }
  void Flush(Application& app, int handle);
  void Invalidate() { sent_ = false; }

 private:
  std::string name_, description_;
  std::string sentName_, sentDescription_;
  bool set_ = false;
  bool sent_ = false;
};

class Control {
 public:
  Control(Form& owner, const ControlLayout& layout, int handle);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Form& Owner() const { return owner_; }
  const ControlLayout& Layout() const { return layout_; }
  const std::string& Name() const { return layout_.name; }
  ControlKind Kind() const { return layout_.kind; }
  int Handle() const { return handle_; }

  // Called by the runtime when the user clicks it on screen.
  virtual void UserClick();
  // Pushes deferred state to the back end (only while the window is visible).
  virtual void Flush() {}
  // Forgets what the back end was last given, so the next Flush pushes everything (on Show).
  virtual void Invalidate() {}
  // False once its form was unloaded: a stale reference then changes nothing on screen and runs
  // no handler.
  bool Alive() const { return alive_; }
  AccessibleText& Accessible() { return accessible_; }

 protected:
  friend class Form;
  Form& owner_;
  const ControlLayout& layout_;
  int handle_;
  bool alive_ = true;
  AccessibleText accessible_;
};

// Belongs to its form: runs only while the form is loaded, enabled and with an interval above 0.
class Timer : public Control {
 public:
  Timer(Form& owner, const ControlLayout& layout, int handle);
  ~Timer() override;
  int Interval() const { return interval_; }
  void SetInterval(int ms);  // restarts the wait when running; 0 or less stops it
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool Running() const { return running_; }  // the back end timer is started
  void Tick();                               // runs the tick handler

 private:
  friend class Form;
  void Sync();
  int interval_;
  bool enabled_;
  bool running_ = false;
};

class PictureBox : public Control {
 public:
  PictureBox(Form& owner, const ControlLayout& layout, int handle);
  // The drawing surface: the inner area in pixels, in the layout's scale, black background
  // unless the layout says otherwise. Changes reach the screen at the next flush.
  Canvas& Picture() {
    Settle();
    return Surface();
  }
  const Canvas& Picture() const {
    Settle();
    return Surface();
  }
  // A paint that redraws every pixel any earlier PaintWhole drew (a whole bar, a whole graph).
  // On a visible window it runs now. On a hidden one it is only kept, replacing the one kept
  // before, and runs when the picture is next read or shown: the hidden meter windows tick
  // all the time and nobody sees what they draw.
  // A template, so that a paint run at once is never copied into a function object.
  template <class Paint>
  void PaintWhole(Paint&& paint) {
    if (PaintsNow()) {
      paint(Surface());
    } else {
      pending_ = std::forward<Paint>(paint);
    }
  }
  bool PaintPending() const { return static_cast<bool>(pending_); }
  bool HasSurface() const { return made_; }
  // A picture held by reference (the tray icon owner holds the current icon this way).
  void SetHeld(const Canvas* picture) { held_ = picture; }
  const Canvas* Held() const { return held_; }
  // What the back end shows: the held picture when there is one, else the drawing surface.
  const Canvas& Shown() const { return held_ ? *held_ : Picture(); }
  void Flush() override;
  void Invalidate() override { shownPicture_ = nullptr; }

 private:
  void Settle() const;  // runs the kept paint, if any
  bool PaintsNow();     // a visible window paints at once, and forgets any kept paint
  // The surface is made when first read or painted: a hidden meter window that is never shown
  // holds no picture.
  Canvas& Surface() const;

  // Mutable: reading the picture brings it up to date first.
  double scale_;  // the screen's at load, as if the surface were made then
  mutable Canvas canvas_;
  mutable bool made_ = false;
  mutable std::function<void(Canvas&)> pending_;
  const Canvas* held_ = nullptr;
  const Canvas* shownPicture_ = nullptr;
  std::uint64_t shownVersion_ = ~std::uint64_t{0};
};

class Label : public Control {
 public:
  Label(Form& owner, const ControlLayout& layout, int handle);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& text);
  void Flush() override;
  void Invalidate() override { dirty_ = true; }

 private:
  std::string caption_;
  std::string shown_;
  bool dirty_ = true;
};

// Value 0, 1 or 2; a change from code or from the user runs the click handler. Other values are
// refused and change nothing.
class CheckBox : public Control {
 public:
  CheckBox(Form& owner, const ControlLayout& layout, int handle);
  int Value() const { return value_; }
  void SetValue(int value);
  void UserClick() override;  // 0 -> 1, 1 and 2 -> 0

 private:
  int value_;
};

// Selecting a button that was not selected clears the others of its container and runs its
// click handler; clearing runs nothing.
class OptionButton : public Control {
 public:
  OptionButton(Form& owner, const ControlLayout& layout, int handle);
  bool Value() const { return value_; }
  void SetValue(bool value);
  void UserClick() override;

 private:
  friend class Form;
  void Clear();  // from a sibling's selection
  bool value_;
};

// Buttons, frames, images and lines carry no state of their own.
class StaticControl : public Control {
 public:
  using Control::Control;
};

}  // namespace vel
