#pragma once

#include "platform/display/Canvas.h"

namespace orv::platform {

class DisplayObject;

/// Walks a display list onto a canvas: placement, alpha and colour transforms multiply down the tree,
/// scroll rectangles clip, invisible objects are skipped, and filtered objects are drawn once on the
/// CPU, filtered and then drawn as a picture (see `FilterCache`).
class DisplayRenderer {
 public:
  explicit DisplayRenderer(Canvas& canvas) : canvas_(canvas) {}

  /// Draws `o`'s content and children, `base` mapping o's coordinates to the canvas. o's own
  /// placement, alpha, colour transform, visibility and filters are not applied: they belong to
  /// whatever shows o (its parent, or a `BitmapData::draw` that ignores them).
  void renderContent(const DisplayObject& o, const Matrix& base, const ColorTransform& ct);
  /// Draws `o` as a child of something whose coordinates `parentWorld` maps to the canvas.
  void renderObject(const DisplayObject& o, const Matrix& parentWorld, const ColorTransform& parentCt);
  /// Makes the next `renderContent(root, identity, identity)` leave out whatever the last cover in
  /// `root` hides: an upright opaque picture over the whole canvas, at full opacity, under no
  /// filter or scroll rectangle. Returns whether there is such a cover (the canvas then needs no
  /// clearing either).
  bool skipCovered(const DisplayObject& root);
  /// The cover the last `skipCovered` found, or null.
  [[nodiscard]] const DisplayObject* cover() const { return cover_; }
  /// Makes the next walk leave out what `cover` hides, as `skipCovered` found it for the same
  /// display list unchanged since: it saves walking the list again to find it.
  void skipCoveredBy(const DisplayObject* cover) {
    cover_ = cover;
    coverReached_ = false;
  }
  /// `renderContent(root, identity, identity)` leaving out what `likely` hides, as `skipCoveredBy`,
  /// while looking for the cover as `skipCovered` does, in the same walk. Answers whether `likely` is
  /// the cover (null: there is none); when not, the walk drew what the cover hides or left out what
  /// shows, and must be done again after `skipCovered`. The cover of the last frame is nearly always
  /// this one's, so a frame walks its display list once instead of twice.
  bool renderCheckingCover(const DisplayObject& root, const DisplayObject* likely);

 private:
  void renderFiltered(const DisplayObject& o, const Matrix& world, const ColorTransform& ct);
  void findCover(const DisplayObject& o, const Matrix& parentWorld);
  /// Whether `o`, placed by `world` and shown at full opacity, is a picture hiding the whole canvas.
  [[nodiscard]] bool coversCanvas(const DisplayObject& o, const Matrix& world) const;
  /// Whether `o` lets nothing behind it show through itself, as far as its own settings go.
  [[nodiscard]] static bool canCover(const DisplayObject& o);
  /// Whether what is drawn now is hidden by the cover drawn later.
  [[nodiscard]] bool hidden() const { return cover_ != nullptr && !coverReached_; }

  Canvas& canvas_;
  const DisplayObject* cover_ = nullptr;
  bool coverReached_ = false;
  // While `renderCheckingCover` walks: whether every object above the current one lets it be a
  // cover, and the last cover met.
  bool searching_ = false;
  bool coverable_ = true;
  const DisplayObject* found_ = nullptr;
};

}  // namespace orv::platform
