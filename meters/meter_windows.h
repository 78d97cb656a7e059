// The five meter windows. They share one behaviour (MeterWindow): on load they take the refresh
// speed (which loads the other meter windows too), place themselves and make their own sampler;
// on activation they go on top when asked; on every tick they read, draw and label.
#pragma once

#include <cstdint>
#include <memory>

#include "meters/md_misc.h"
#include "meters/meter_host.h"
#include "sampling/load_sampler.h"
#include "toolkit/form.h"

namespace vel {

// What sets one meter window apart from the others.
struct MeterKind {
  FormLayout (*layout)();
  // Draws a shown reading (already held to 0..100); null for the bare number.
  void (*draw)(Form& form, std::int32_t reading, UsageHistory& history);
};

class MeterWindow : public Form {
 public:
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

  const MeterKind& kind_;
  MeterHost& host_;
  SamplerFactory samplers_;
  UsageHistory& history_;
  std::unique_ptr<LoadSampler> sampler_;
};

class FrmBigBar : public MeterWindow {
 public:
  FrmBigBar(Application& app, MeterHost& host, SamplerFactory samplers, UsageHistory& history);
};

class FrmLittleBar : public MeterWindow {
 public:
  FrmLittleBar(Application& app, MeterHost& host, SamplerFactory samplers, UsageHistory& history);
};

class FrmGraph : public MeterWindow {
 public:
  FrmGraph(Application& app, MeterHost& host, SamplerFactory samplers, UsageHistory& history);
};

class FrmLittleBarGraph : public MeterWindow {
 public:
  FrmLittleBarGraph(Application& app, MeterHost& host, SamplerFactory samplers,
                    UsageHistory& history);
};

class FrmNumber : public MeterWindow {
 public:
  FrmNumber(Application& app, MeterHost& host, SamplerFactory samplers, UsageHistory& history);
};

}  // namespace vel
