// The five meter windows, one MeterWindow of each kind of kMeterKinds. They share one
// behaviour: on load they take the refresh speed (which loads the other meter windows too),
// place themselves and make their own sampler; on activation they go on top when asked; on
// every tick they read, draw and label.
#pragma once

#include <memory>

#include "meters/md_misc.h"
#include "meters/meter_host.h"
#include "meters/meter_kinds.h"
#include "sampling/load_sampler.h"
#include "toolkit/form.h"

namespace vel {

class MeterWindow : public Form {
 public:
  // The window is named kind.form.
  MeterWindow(Application& app, const MeterKind& kind, MeterHost& host, SamplerFactory samplers,
              UsageHistory& history);

  // The sampler the last load made (null before the first load); kept across an unload.
  LoadSampler* Sampler() const { return sampler_.get(); }

  // Sets top and left from the controller's position options; none set leaves the window
  // where it is.
  void PlaceMeterWindow();

 protected:
  void Form_Load() override;
  void Form_Activate() override;

 private:
  void Timer1_Timer();
  // The window and its pictures as a screen reader reads them: what the meter is, and the
  // reading as the tray's tooltip says it.
  void Describe(const std::string& reading);

  const MeterKind& kind_;
  MeterHost& host_;
  SamplerFactory samplers_;
  UsageHistory& history_;
  std::unique_ptr<LoadSampler> sampler_;
};

}  // namespace vel
