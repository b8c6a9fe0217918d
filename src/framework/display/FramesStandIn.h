#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "framework/closures/IHook.h"
#include "platform/display/BitmapData.h"
#include "runtime/Registry.h"

namespace orv::display {

using rt::Ref;
using rt::Value;

// Stand-in for the resources subsystem's frames: just what an animated clip reads of a frame, a
// frame sequence and the frames library, with the library holding sequences defined in memory.
// The resource loader replaces all three.

/// One frame of a sprite sheet: where its trimmed picture lies in the sheet and in the full frame.
class Frame : public rt::Object {
  ORV_CLASS(Frame, rt::Object)

 public:
  Ref<platform::BitmapData> bitmapData;
  double atlasLeft = 0;
  double atlasTop = 0;
  double trimWidth = 0;
  double trimHeight = 0;
  double trimLeft = 0;
  double trimTop = 0;
  double width = 0;
  double height = 0;
};

/// The ordered frames of one animation.
class FrameSequence : public rt::Object {
  ORV_CLASS(FrameSequence, rt::Object)

 public:
  /// `frames` null: a sequence with no frame list.
  explicit FrameSequence(std::vector<Ref<Frame>> frames, bool hasList = true)
      : frames_(std::move(frames)), hasList_(hasList) {}

  /// One frame covering the whole bitmap; a null bitmap gives a sequence with no frame list.
  static Ref<FrameSequence> single(const Ref<platform::BitmapData>& bitmap);
  /// One whole-bitmap frame per bitmap, in order.
  static Ref<FrameSequence> of(const std::vector<Ref<platform::BitmapData>>& bitmaps);

  [[nodiscard]] int get_length() const { return hasList_ ? static_cast<int>(frames_.size()) : 0; }
  /// The frame at `index`, or null when there is none.
  [[nodiscard]] Frame* frame(int index) const {
    return hasList_ && index >= 0 && index < get_length() ? frames_[static_cast<size_t>(index)].get() : nullptr;
  }

 private:
  std::vector<Ref<Frame>> frames_;
  bool hasList_;
};

/// The frames library: sequences by set name. `lookup` answers at once when the set is defined,
/// otherwise when `define` provides it (how a load completes).
class FramesStandIn : public rt::Object {
  ORV_CLASS(FramesStandIn, rt::Object)

 public:
  /// Makes `name` available and answers every lookup waiting for it, in the order they were made.
  void define(const std::string& name, const Ref<FrameSequence>& sequence);
  /// Calls `callback` with the sequence of `name`; the hook's drop cancels a waiting request.
  closures::HookRef lookup(const std::string& name, const Value& callback);
  /// How many requests wait for sets that are not defined yet.
  [[nodiscard]] size_t waiting() const;

 private:
  struct Request : closures::IHook {
    Request(std::string n, Value cb) : name(std::move(n)), callback(std::move(cb)) {}
    bool dropped() override { return callback.isNull(); }
    void drop() override { callback = Value(); }
    std::string name;
    Value callback;
  };
  std::unordered_map<std::string, Ref<FrameSequence>> sets_;
  std::vector<Ref<Request>> waiting_;
};

}  // namespace orv::display
