#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/display/Canvas.h"

namespace orv::platform {

class DamageCanvas;
class DisplayObject;

/// Walks a display list onto a canvas: placement, alpha and colour transforms multiply down the tree,
/// scroll rectangles clip, invisible objects are skipped, and filtered objects are drawn once on the
/// CPU, filtered and then drawn as a picture (see `FilterCache`).
class DisplayRenderer {
 public:
  /// What a walk onto a `DamageCanvas` noted of each object it walked, kept for the next walk: a
  /// subtree in which nothing changed since (`DisplayObject::changedIn`), met in the same state
  /// (placement, colours, clip, cover), makes the calls it made then without being walked.
  struct Memo {
    struct Node {
      const DisplayObject* object;
      uint64_t key;  // the state the object was met in
      uint32_t end;  // past the last node of its subtree
      uint32_t callsBegin;
      uint32_t callsEnd;
      // The last full-canvas cover found in the subtree, and whether the walk had passed the cover
      // it hid things under by the subtree's end.
      const DisplayObject* found;
      bool reachedCover;
      // A filtered object's picture can be replaced by any drawing of it: such a subtree is walked.
      bool reusable;
    };
    std::vector<Node> last;
    std::vector<Node> now;
    /// The numbers of the walks that took `last` and `now` (`DisplayChanges::beginWalk`).
    uint64_t lastWalk = 0;
    uint64_t walk = 0;
    /// Starts a walk numbered `number` (`now` empty); what the walk before it noted is kept for
    /// it when `keep`, else nothing is.
    void start(uint64_t number, bool keep);
  };

  explicit DisplayRenderer(Canvas& canvas) : canvas_(canvas) {}
  /// A walk onto `damage` that copies the calls of unchanged subtrees from its last walk (see `Memo`)
  /// and notes this one's in `memo`. It starts at `renderContent` or `renderCheckingCover` of the
  /// root, once per `Memo::start`.
  DisplayRenderer(DamageCanvas& damage, Memo& memo);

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
  /// `renderObject` once `o` is known to show.
  void renderShown(const DisplayObject& o, const Matrix& parentWorld, const ColorTransform& parentCt);
  /// The node of the last walk that was `o`'s among the siblings still to come, or `kNoNode`.
  size_t lastNode(const DisplayObject& o);
  /// Makes the calls of the last walk's node `at` again when nothing under it changed and `key` is
  /// the state it was met in; answers whether it did.
  bool reuse(size_t at, uint64_t key);
  static constexpr size_t kNoNode = SIZE_MAX;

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
  // A memo walk: the canvas, the memo, and the siblings of the last walk still to meet,
  // [lastAt_, lastEnd_) of `memo_->last`.
  DamageCanvas* damage_ = nullptr;
  Memo* memo_ = nullptr;
  size_t lastAt_ = 0;
  size_t lastEnd_ = 0;
  bool reusable_ = true;
  // The part of a child's state its parent decides: placement, colours, clip.
  uint64_t parentKey_ = 0;
};

}  // namespace orv::platform
