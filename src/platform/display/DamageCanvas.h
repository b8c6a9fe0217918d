#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/display/Canvas.h"

namespace orv::platform {

class AreaCanvas;

/// A canvas that draws nothing and notes each drawing call instead: where on the device it can touch
/// and what it draws there. Comparing the notes of two frames tells which areas of the screen differ
/// between them, so a screen that keeps its last frame needs only those areas drawn again. It also
/// keeps the calls themselves, so the frame is drawn from them without walking the display list again.
class DamageCanvas : public Canvas {
 public:
  /// One drawing call: the whole device pixels it can touch (within its clip) and a digest of
  /// everything that decides its pixels (picture and its version, placement, colours, clip).
  struct Draw {
    uint64_t digest;
    Rectangle area;
  };

  /// The canvas that draws the frames compared: a placement is noted as it draws it, so a move too
  /// small to change its pixels there changes nothing. Without one, every move is a change.
  void setScreen(const Canvas* screen) { screen_ = screen; }

  /// Keeps the calls noted since `begin` as the last frame's, for `reuse`; the next `begin` starts
  /// an empty frame. Call `walked` when the walk that made them is over.
  void keepLast();
  /// The walk over the display list is over: a picture changed from now on is looked for by `reuse`.
  void walked();
  void begin(int width, int height) override;
  void drawImage(const BitmapData& image, const Rectangle& source, const Matrix& m, const ColorTransform& ct,
                 bool smooth) override;
  void drawVector(const Graphics& g, size_t segment, const Matrix& m, const ColorTransform& ct) override;
  void pushClip(const Rectangle& r, const Matrix& m) override;
  void popClip() override;
  [[nodiscard]] Rectangle deviceBounds() const override { return device_; }

  /// Makes on `target` every call made on this canvas since `begin`, in order. The pictures and
  /// drawings they name must not have changed or gone since.
  void replay(Canvas& target) const;
  /// The same within `target`'s areas, each call told to the canvas before it is made, so an area
  /// leaves out what is hidden there (`firstShown`).
  void replay(AreaCanvas& target) const;

  /// How many calls were made since `begin`; calls made between two counts form a range.
  [[nodiscard]] size_t callCount() const { return calls_.size(); }
  /// The device pixels the next call can touch: the current clip, or the whole device.
  [[nodiscard]] const Rectangle& currentClip() const { return clips_.empty() ? device_ : clips_.back(); }
  /// Makes again the calls of the last frame's range [begin, end) (see `keepLast`), with what they
  /// noted, as long as every picture they name keeps the version it had then; answers whether it
  /// did. The calls must be made under the same clip, placed the same, with the same drawings: the
  /// range of a subtree that did not change (a drawing's change is its owner's), shown where it was.
  bool reuse(size_t begin, size_t end);

  /// The calls noted since `begin`, in drawing order.
  [[nodiscard]] const std::vector<Draw>& draws() const { return draws_; }
  /// Whether a call could not be bounded (a placement that is not finite): the whole screen changes.
  [[nodiscard]] bool unbounded() const { return unbounded_; }

  /// The device areas whose pixels can differ between a frame drawn as `before` and one drawn as
  /// this canvas noted, over the same background: calls only one frame has, and calls both have whose order
  /// against an overlapping other changed, less what a call drawn later in both frames hides under its
  /// opaque pixels (see `Canvas::coverPlacement`). At most `maxAreas` rectangles apart from each other
  /// (`mergeAreas`); an empty answer means both frames show the same.
  void changedAreas(const std::vector<Draw>& before, size_t maxAreas, std::vector<Rectangle>& out);
  /// For each of `areas`, the first of the calls made since `begin` that can show there: the last
  /// one from which on opaque pixels hide every pixel of the area, whatever was drawn there before
  /// it, or 0 when none does. Calls before it need not be drawn there.
  void firstShown(const std::vector<Rectangle>& areas, std::vector<size_t>& out);
  /// Makes `areas` at most `maxAreas` rectangles apart from each other that cover every pixel they
  /// covered: their union, cut into bands, with the edges moved out to a coarser grid while there
  /// are more, ordered by their top edges. Costs about n log n for n areas.
  static void mergeAreas(size_t maxAreas, std::vector<Rectangle>& areas);
  /// The union of `in` as rectangles apart from each other, in bands from the top, ordered by their
  /// top edges.
  static void unite(const std::vector<Rectangle>& in, std::vector<Rectangle>& out);

 private:
  /// Makes every call on `target`, telling `told` the index of each first.
  template <typename Told>
  void replayCalls(Canvas& target, Told told) const;
  /// Notes a call; answers whether it can show.
  bool note(uint64_t digest, const Rectangle& deviceArea);

  /// A call of this frame whose opaque pixels hide what is below them.
  struct Cover {
    size_t draw;  // in `draws_`
    const BitmapData* image;
    Rectangle source;
    Rectangle placed;  // the source rectangle on the device
    Rectangle reach;  // what of `placed` the clip lets show: every change of the frame is held against it
  };
  /// An area that changed, with the call that made it in each frame (`kNone` for the frame without it).
  struct Change {
    Rectangle area;
    size_t now;
    size_t before;
  };
  static constexpr size_t kNone = SIZE_MAX;
  /// Cuts what `cover` hides of `area` out of `pieces_`; answers false, keeping the whole area there,
  /// when that cuts it into too many pieces.
  bool cutHidden(const Cover& cover, const Rectangle& area);
  /// Appends what of `change` no later cover hides to `out`.
  void uncovered(const Change& change, std::vector<Rectangle>& out);
  /// The device rectangles `cover` hides within `within`, kept in `hidden_`.
  void hiddenBy(const Cover& cover, const Rectangle& within);

  /// A call as it was made, for `replay`.
  struct Call {
    enum class Kind : uint8_t { Image, Vector, PushClip, PopClip } kind;
    bool smooth;
    size_t segment;
    const BitmapData* image;
    const Graphics* graphics;
    Rectangle rect;  // the source of a picture, or the clip
    Matrix m;
    ColorTransform ct;
    // The version of the picture or drawing, and what the call noted in `draws_` and `covers_`.
    uint64_t version = 0;
    uint32_t draw = kNoIndex;
    uint32_t cover = kNoIndex;
  };
  static constexpr uint32_t kNoIndex = UINT32_MAX;

  const Canvas* screen_ = nullptr;
  std::vector<Call> calls_;
  Rectangle device_;
  std::vector<Rectangle> clips_;
  std::vector<Draw> draws_;
  bool unbounded_ = false;
  // Kept between frames, so a steady frame allocates nothing.
  std::vector<std::pair<uint64_t, size_t>> order_;
  std::vector<char> used_;
  std::vector<Cover> covers_;
  std::vector<Change> changes_;
  // For each call of this frame, the index of the same call in the frame before when it kept its
  // place in the order there, else `kNone`.
  std::vector<size_t> kept_;
  std::vector<Rectangle> pieces_;
  std::vector<Rectangle> cut_;
  std::vector<Rectangle> hidden_;
  std::vector<size_t> coverCalls_;
  // The frame kept by `keepLast`.
  std::vector<Call> lastCalls_;
  std::vector<Draw> lastDraws_;
  std::vector<Cover> lastCovers_;
  bool lastUnbounded_ = true;
  // The picture changes counted when the last walk ended, and whether some picture changed since.
  uint64_t picturesWalked_ = 0;
  bool picturesChanged_ = true;
};

}  // namespace orv::platform
