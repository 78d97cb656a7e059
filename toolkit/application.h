// The form runtime's centre: owns the back end connection, the handles, and runs the
// program's handlers when native events arrive.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/app_facts.h"
#include "toolkit/backend.h"

namespace vel {

class Form;
class Control;
class Timer;

class Application : public BackendEvents {
 public:
  Application(Backend& backend, AppFacts facts);
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  Backend& Native() { return backend_; }
  const AppFacts& Facts() const { return facts_; }

  // Screen facts, from the back end.
  double TwipsPerPixelX() const;
  double TwipsPerPixelY() const;
  double ScreenWidth() const;   // twips
  double ScreenHeight() const;  // twips

  void DoEvents();                       // the message pump
  void MsgBox(const std::string& text);  // OK box titled with the application's title
  void End();                            // stops the process at once
  bool Ended() const { return ended_; }

  // Forms register themselves when constructed and unregister when destroyed.
  void Register(Form& form);
  void Unregister(Form& form);
  Form* FindForm(const std::string& name) const;

  // Handles for windows, controls and timers: unique for the whole run.
  int NewHandle() { return ++lastHandle_; }
  void Bind(int handle, Control* control);  // nullptr unbinds
  void BindWindow(int handle, Form* form);  // nullptr unbinds

  // Pushes what changed (label texts, pictures) of visible windows to the back end.
  void Flush();

  // Marks a run of program code (a handler) for its lifetime. Controls ended by an unload while
  // any such run is under way are deleted only when the outermost one returns, so a handler may
  // unload its own form; what changed is flushed at the end of each run.
  class Dispatch {
   public:
    explicit Dispatch(Application& app);
    ~Dispatch();
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;

   private:
    Application& app_;
  };
  bool Dispatching() const { return depth_ > 0; }
  // Takes the controls of an unloaded form: deleted now, or when the outermost run returns.
  void Retire(std::vector<std::unique_ptr<Control>> controls);
  // Deletes at once the retired controls of a form that is being destroyed.
  void DropRetired(const Form& form);

  // BackendEvents
  void OnTimer(int timer) override;
  void OnClick(int control) override;
  void OnCloseRequest(int window) override;
  void OnActivate(int window) override;
  void OnMouseMove(int control, double xTwips) override;
  void OnTrayHost(int control, bool present) override;
  void OnSessionEnd() override;
  void OnSessionSave() override;

  // What the program runs when the session ends (set by its main window).
  void SetSessionEndHandler(std::function<void()> handler) {
    sessionEndHandler_ = std::move(handler);
  }
  // What it runs when the session manager asks it to save and go on.
  void SetSessionSaveHandler(std::function<void()> handler) {
    sessionSaveHandler_ = std::move(handler);
  }
  bool SessionEnding() const { return sessionEnding_; }

 private:
  Backend& backend_;
  AppFacts facts_;
  bool ended_ = false;
  int lastHandle_ = 0;
  std::map<std::string, Form*> forms_;
  std::map<int, Control*> controls_;
  std::map<int, Form*> windows_;
  int depth_ = 0;
  std::vector<std::unique_ptr<Control>> retired_;
  std::function<void()> sessionEndHandler_;
  std::function<void()> sessionSaveHandler_;
  bool sessionEnding_ = false;
};

}  // namespace vel
