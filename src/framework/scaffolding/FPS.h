#pragma once

#include <array>

#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/time/Timer.h"
#include "runtime/Registry.h"

namespace orv::scaffolding {

using rt::Value;

/// A debugging sprite that measures the frame rate and shows it as text ("FPS: 60").
///
/// Every enter-frame stores the program clock's time in a ring of `MAX_BUFFER_SIZE` samples; a
/// repeating 200 ms timer, running only while the sprite is on the stage, refreshes the readout
/// from the oldest and newest samples. The ring starts again each time the sprite is added to the
/// stage, and the readout is "FPS: N/A" until ten frames have been sampled.
class FPS : public platform::Sprite {
  ORV_CLASS(FPS, platform::Sprite)

 public:
  static constexpr int MAX_BUFFER_SIZE = 30;

  /// A new meter; `color` is the readout's RGB colour.
  static rt::Ref<FPS> make(int color = 0xFF0000);
  explicit FPS(int color = 0xFF0000);
  ~FPS() override;

  /// Shows (true) or hides (false) the readout; sampling goes on either way. Answers `value`.
  virtual bool set_active(bool value);
  /// Refreshes the readout.
  virtual void onShow(const Value& ignored = {});
  /// Takes one sample.
  virtual void onFrameLoop(const Value& ignored = {});

  [[nodiscard]] bool active() const { return active_; }
  [[nodiscard]] const platform::TextField& outputField() const { return *outputField_; }
  [[nodiscard]] int bufferSize() const { return bufferSize_; }
  [[nodiscard]] int currFrameIdx() const { return currFrameIdx_; }
  void setBufferSize(int size);
  void setCurrFrameIdx(int index);

 private:
  int bufferSize_ = 0;
  int currFrameIdx_ = 0;
  rt::Ref<platform::Timer> showTimer_;
  rt::Ref<platform::TextField> outputField_;
  std::array<double, MAX_BUFFER_SIZE> buffer_{};
  bool active_ = true;
  int color_;
  platform::ListenerId timerListener_ = 0;

  // Runs once the sprite is owned: adding a child takes references to its parent.
  void init();
};

}  // namespace orv::scaffolding
