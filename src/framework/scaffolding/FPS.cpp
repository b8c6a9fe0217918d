/*
 * Measures the frame rate from time stamps kept in a ring and writes it to a text field. init
 * wires two independent paths: enter-frame events call onFrameLoop, which stores a sample, and
 * timer ticks call onShow, which reads the ring. Both share currFrameIdx_, the slot written next,
 * and bufferSize_, the number of valid samples. Instances come from make, since the constructor
 * alone attaches neither the text field nor the listeners.
 */
#include "framework/scaffolding/FPS.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/time/Clock.h"

namespace orv::scaffolding {

ORV_DEFINE_CLASS(FPS, "scaffolding.FPS") {
  c.property("_bufferSize", &FPS::bufferSize, &FPS::setBufferSize)
      .property("_currFrameIdx", &FPS::currFrameIdx, &FPS::setCurrFrameIdx)
      .property("active", &FPS::active, &FPS::set_active)
      .method("set_active", &FPS::set_active)
      .method("onShow", &FPS::onShow)
      .method("onFrameLoop", &FPS::onFrameLoop);
  c.staticConstant("MAX_BUFFER_SIZE", Value(MAX_BUFFER_SIZE));
  c.constructor([](rt::Args a) {
    const Value& color = rt::arg(a, 0);
    return rt::Ref<rt::Object>(FPS::make(color.isNull() ? 0xFF0000 : color.intValue()));
  });
}

rt::Ref<FPS> FPS::make(int color) {
  auto fps = rt::make<FPS>(color);
  fps->init();
  return fps;
}

FPS::FPS(int color)
    : showTimer_(platform::Timer::make(200)), outputField_(rt::make<platform::TextField>()), color_(color) {}

void FPS::init() {
  addChild(outputField_.get());
  outputField_->setMouseEnabled(false);
  outputField_->setSelectable(false);
  outputField_->setTextColor(static_cast<uint32_t>(color_) & 0xFFFFFF);

  // The sprite owns the timer and the listeners, so plain pointers to it cannot outlive it.
  on(platform::events::addedToStage, [this](platform::Event&) {
    showTimer_->start();
    // Old samples stay in the array, but a size of 0 keeps onShow from reading them.
    currFrameIdx_ = 0;
    bufferSize_ = 0;
  });
  on(platform::events::removedFromStage, [this](platform::Event&) { showTimer_->stop(); });
  timerListener_ = showTimer_->on(platform::Timer::timerEvent(), [this](platform::Event&) { onShow(); });
  on(platform::events::enterFrame, [this](platform::Event&) { onFrameLoop(); });
}

FPS::~FPS() {
  // The timer is reference counted and its callback holds a plain this, so it is stopped and
  // detached before the members go.
  showTimer_->stop();
  showTimer_->off(timerListener_);
}

bool FPS::set_active(bool value) {
  // The parent is tested rather than active_, so a repeated call neither adds nor removes the
  // field twice.
  bool shown = outputField_->parent() == this;
  if (value && !shown) addChild(outputField_.get());
  if (!value && shown) removeChild(outputField_.get());
  active_ = value;
  return value;
}

// Written by name with any number, the ring's place and size are brought into the ring.
void FPS::setCurrFrameIdx(int index) { currFrameIdx_ = (index % MAX_BUFFER_SIZE + MAX_BUFFER_SIZE) % MAX_BUFFER_SIZE; }

void FPS::setBufferSize(int size) { bufferSize_ = std::clamp(size, 0, MAX_BUFFER_SIZE); }

void FPS::onFrameLoop(const Value&) {
  // Whole milliseconds, like the engine's timer: sums of frame times carry no rounding noise into the floor below.
  buffer_[static_cast<size_t>(currFrameIdx_)] = std::round(platform::clock().now() * 1000);
  currFrameIdx_ = (currFrameIdx_ + 1) % MAX_BUFFER_SIZE;
  if (bufferSize_ < MAX_BUFFER_SIZE) ++bufferSize_;
}

void FPS::onShow(const Value&) {
  if (bufferSize_ <= 9) {
    outputField_->setText("FPS: N/A");
    return;
  }
  // Indexes wrap at both ends: with the next slot at 0, the newest sample is at(-1), which is slot
  // 29. In a full ring, at(currFrameIdx_ - 30) is the next slot itself, which holds the oldest
  // sample.
  auto at = [this](int i) { return buffer_[static_cast<size_t>((i % MAX_BUFFER_SIZE + MAX_BUFFER_SIZE) % MAX_BUFFER_SIZE)]; };
  double newest = at(currFrameIdx_ - 1);
  double oldest = at(currFrameIdx_ - bufferSize_);
  // n samples span n - 1 frame intervals.
  double frameTime = std::floor((newest - oldest) / (bufferSize_ - 1));
  // A frame time of 0 would divide by zero below. For 30 samples spanning 483 ms, 483 / 29 floors
  // to 16, and 1000 / 16 = 62.5 shows as 62.
  if (frameTime <= 0) {
    outputField_->setText("FPS: N/A");
    return;
  }
  outputField_->setText("FPS: " + std::to_string(static_cast<long long>(std::floor(1000 / frameTime))));
}

}  // namespace orv::scaffolding
