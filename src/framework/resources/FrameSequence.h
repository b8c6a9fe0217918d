#pragma once

#include "framework/resources/Frame.h"
#include "runtime/Array.h"
#include "runtime/IntHash.h"

namespace orv::resources {

/// The ordered frames of one animation, as the sprite-sheet library delivers them and clips draw
/// them. Entries may be null. The sequence holds the given array itself, not a copy.
class FrameSequence : public rt::Object {
  ORV_CLASS(FrameSequence, rt::Object)

 public:
  /// `frames` null: a sequence with no frame list (length 0).
  explicit FrameSequence(Ref<rt::Array> list) : frames(std::move(list)) {}
  static Ref<FrameSequence> make(Ref<rt::Array> list) { return rt::make<FrameSequence>(std::move(list)); }

  /// One frame covering the whole image; a null image gives a sequence with no frame list.
  [[nodiscard]] static Ref<FrameSequence> single(const Ref<platform::BitmapData>& image);

  /// The number of entries; 0 without a frame list.
  [[nodiscard]] int get_length() const { return frames ? static_cast<int>(frames->size()) : 0; }
  /// The frame at `index`, or null outside 0 … length − 1, for a null entry or without a list.
  [[nodiscard]] virtual Frame* frame(int index = 0);

  /// The frames in playing order, or null.
  Ref<rt::Array> frames;
};

/// A sequence whose part images are decoded while it plays: asking for the first frame of a part
/// releases the previously decoded part image and runs that part's trigger, which decodes the part
/// and writes its frames into `frames`. At most one part image is live at a time.
class FrameSequenceBig : public FrameSequence {
  ORV_CLASS(FrameSequenceBig, FrameSequence)

 public:
  /// `triggers`: functions of no arguments keyed by the index of each part's first frame.
  FrameSequenceBig(Ref<rt::Array> list, Ref<rt::IntHash> partTriggers)
      : FrameSequence(std::move(list)), triggers(std::move(partTriggers)) {}

  /// Runs the part's trigger at a part's first index (every time, also twice in a row), after
  /// releasing the previous part image; then answers as `FrameSequence::frame`. Decoding costs a
  /// whole image decode on the calling frame.
  [[nodiscard]] Frame* frame(int index = 0) override;

  Ref<rt::IntHash> triggers;
  /// The image of the part decoded last; null before the first decode and after a release.
  Ref<platform::BitmapData> prevAtlas;
};

}  // namespace orv::resources
