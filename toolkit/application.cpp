#include "toolkit/application.h"

#include <algorithm>
#include <utility>

#include "toolkit/controls.h"
#include "toolkit/form.h"

namespace vel {

Application::Application(Backend& backend, AppFacts facts)
    : backend_(backend), facts_(std::move(facts)) {
  backend_.SetEvents(this);
}

Application::~Application() {
  backend_.SetEvents(nullptr);
  retired_.clear();
}

double Application::TwipsPerPixelX() const {
  return backend_.TwipsPerPixelX();
}
double Application::TwipsPerPixelY() const {
  return backend_.TwipsPerPixelY();
}
double Application::ScreenWidth() const {
  return backend_.ScreenWidthTwips();
}
double Application::ScreenHeight() const {
  return backend_.ScreenHeightTwips();
}

void Application::DoEvents() {
  Flush();
  backend_.PumpEvents();
}

void Application::MsgBox(const std::string& text) {
  // Nobody is left to answer a box once the session ends.
  if (ended_ || sessionEnding_) return;
  Flush();
  // The back end is promised a title: without the program's, its executable's name stands in.
  const std::string& title = !facts_.title.empty() ? facts_.title : facts_.exeName;
  backend_.MessageBox(text, title.empty() ? std::string("Message") : title);
}

void Application::End() {
  if (ended_) return;
  ended_ = true;
  backend_.End();
}

void Application::Register(Form& form) {
  forms_[form.Name()] = &form;
}

void Application::Unregister(Form& form) {
  auto it = forms_.find(form.Name());
  if (it != forms_.end() && it->second == &form) forms_.erase(it);
}

Form* Application::FindForm(const std::string& name) const {
  auto it = forms_.find(name);
  return it == forms_.end() ? nullptr : it->second;
}

void Application::Bind(int handle, Control* control) {
  if (control) {
    controls_[handle] = control;
  } else {
    controls_.erase(handle);
  }
}

void Application::BindWindow(int handle, Form* form) {
  if (form) {
    windows_[handle] = form;
  } else {
    windows_.erase(handle);
  }
}

void Application::Flush() {
  if (ended_) return;
  for (auto& [name, form] : forms_) {
    if (form->Visible()) form->FlushControls();
  }
}

Application::Dispatch::Dispatch(Application& app) : app_(app) {
  ++app_.depth_;
}

Application::Dispatch::~Dispatch() {
  if (--app_.depth_ == 0) {
    // Moved out first: deleting a control must not find the list half changed.
    auto dead = std::move(app_.retired_);
    app_.retired_.clear();
  }
  app_.Flush();
}

void Application::Retire(std::vector<std::unique_ptr<Control>> controls) {
  if (depth_ == 0) return;  // nothing is running that could still use them: they go now
  for (auto& c : controls) retired_.push_back(std::move(c));
}

void Application::DropRetired(const Form& form) {
  std::erase_if(retired_, [&](const std::unique_ptr<Control>& c) { return &c->Owner() == &form; });
}

// Native events. A handle that is no longer bound belongs to a window or control that has
// ended since the event was queued: the event is dropped.

void Application::OnTimer(int timer) {
  if (ended_) return;
  auto it = controls_.find(timer);
  if (it == controls_.end() || it->second->Kind() != ControlKind::Timer) return;
  auto* t = static_cast<Timer*>(it->second);
  if (!t->Running()) return;  // stopped after the tick was queued
  Dispatch run(*this);
  t->Tick();
}

void Application::OnClick(int control) {
  if (ended_) return;
  auto it = controls_.find(control);
  if (it == controls_.end()) return;
  Dispatch run(*this);
  it->second->Owner().UserTouched();
  it->second->UserClick();
}

void Application::OnCloseRequest(int window) {
  if (ended_) return;
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  Dispatch run(*this);
  it->second->RequestClose();
}

void Application::OnActivate(int window) {
  if (ended_) return;
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  Dispatch run(*this);
  it->second->RunActivate();
}

void Application::OnSessionEnd() {
  if (ended_ || !sessionEndHandler_) return;
  // An open box (a start-up box above all) would hold the end up until someone answers it.
  if (!sessionEnding_) {
    sessionEnding_ = true;
    backend_.CloseMessageBoxes();
  }
  Dispatch run(*this);
  sessionEndHandler_();
}

void Application::OnSessionSave() {
  if (ended_ || sessionEnding_ || !sessionSaveHandler_) return;
  Dispatch run(*this);
  sessionSaveHandler_();
}

void Application::OnMouseMove(int control, double xTwips) {
  if (ended_) return;
  auto it = controls_.find(control);
  if (it == controls_.end()) return;
  Dispatch run(*this);
  Control* c = it->second;
  c->Owner().RunMouseMove(c->Name(), xTwips);
}

void Application::OnTrayHost(int control, bool present) {
  if (ended_) return;
  auto it = controls_.find(control);
  if (it == controls_.end()) return;
  Dispatch run(*this);
  Control* c = it->second;
  c->Owner().RunTrayHost(c->Name(), present);
}

}  // namespace vel
