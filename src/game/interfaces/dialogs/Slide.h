#pragma once

#include "framework/display/Element.h"
#include "framework/resources/FrameSequence.h"
#include "platform/display/BitmapData.h"

namespace orv::game::interfaces {

/// One story picture ("tests.orvathil.interfaces.Slide"): a bitmap element whose size follows its
/// picture. Its parameter `frames` names the picture in the frames library. A name ending in "jpg"
/// (exactly so; "JPG" does not count) is cut to the story mask "interface/storyMask": the mask is
/// stretched over the picture and its red channel becomes the picture's alpha. Once the picture is
/// in place the slide writes `contentUpdated`, so the layout around it takes its size. The slide
/// owns its frame requests: dropping it cancels a load still under way.
class Slide : public display::Element {
  ORV_CLASS(Slide, display::Element)

 public:
  void construct(const Value& params) override;

  /// The frames-library name of the mask of story pictures.
  static constexpr const char* kMask = "interface/storyMask";

  /// Whether a picture of that frame name is masked.
  [[nodiscard]] static bool masked(const std::string& frames);
  /// A new picture: `picture` with the red channel of `mask`, stretched over it, as its alpha.
  [[nodiscard]] static Ref<platform::BitmapData> cut(const platform::BitmapData& picture, const platform::BitmapData& mask);
  /// The pixels of a sequence's first frame as a picture of the frame's size; null when it has none.
  [[nodiscard]] static Ref<platform::BitmapData> firstFrame(const Value& sequence);

 private:
  void arrived();
  void show(Ref<platform::BitmapData> picture);

  Value picture_;
  Value mask_;
  bool maskWanted_ = false;
};

}  // namespace orv::game::interfaces
