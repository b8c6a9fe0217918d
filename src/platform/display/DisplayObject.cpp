/*
 * Keeps the placement of one node in a display tree twice, as separate position, scale and
 * rotation values and as a matrix rebuilt only when read after going stale. Setters change one
 * side, keep the other in step and end in touch(). Coordinate conversions, bounds, hit tests and
 * event routes are not stored: each is worked out on demand by following parent links up or
 * children down.
 */
#include "platform/display/DisplayObject.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/FilterCache.h"
#include "platform/display/Stage.h"
#include "runtime/Angles.h"

namespace orv::platform {

namespace {

using rt::kDegToRad;

// Brings an angle into the range above -180 up to and including 180: 270 becomes -90, and -180
// becomes 180. NaN and infinities come back as they are.
double normalizedDegrees(double deg) {
  if (!std::isfinite(deg)) return deg;
  double r = std::fmod(deg, 360.0);
  if (r > 180) r -= 360;
  if (r <= -180) r += 360;
  return r;
}

}  // namespace

// Made now, the object is new to the coming walk and to none before: a walk that has seen it
// since may copy what it drew until it changes.
DisplayObject::DisplayObject() : changedIn_(DisplayChanges::walk()) {}
// Destroying the filter cache through its unique_ptr needs the complete FilterCache type, which is
// included here.
DisplayObject::~DisplayObject() = default;

// Stamps this object and its ancestors with the coming walk's number. The climb stops at the first
// one already stamped, so it relies on everything above a stamped object being stamped too. An
// object made since the last walk began carries the number from birth, so calling this on it does
// not reach a parent.
void DisplayObject::markChanged() {
  const uint64_t walk = DisplayChanges::walk();
  for (DisplayObject* o = this; o && o->changedIn_ != walk; o = o->parent_) o->changedIn_ = walk;
}

// A move patches only the translation, so a skew given through setMatrix survives it. Changing
// scale or rotation rebuilds the matrix from values that cannot express skew, and loses it.
void DisplayObject::setX(double v) {
  if (v == x_) return;
  if (matrixStale_) rebuildMatrix();
  x_ = v;
  matrix_.tx = v;
  touch();
}

void DisplayObject::setY(double v) {
  if (v == y_) return;
  if (matrixStale_) rebuildMatrix();
  y_ = v;
  matrix_.ty = v;
  touch();
}

void DisplayObject::setRotation(double degrees) {
  double r = normalizedDegrees(degrees);
  // Compared after normalizing: 370 on an object at 10 degrees changes nothing.
  if (r == rotation_) return;
  rotation_ = r;
  matrixStale_ = true;
  touch();
}

void DisplayObject::setScaleX(double v) {
  if (v == scaleX_) return;
  scaleX_ = v;
  matrixStale_ = true;
  touch();
}

void DisplayObject::setScaleY(double v) {
  if (v == scaleY_) return;
  scaleY_ = v;
  matrixStale_ = true;
  touch();
}

void DisplayObject::setAlpha(double v) {
  // std::clamp would let NaN through, so NaN is turned into 0 first.
  double a = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
  if (a == alpha_) return;
  alpha_ = a;
  touch();
}

void DisplayObject::setVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  touch();
}

void DisplayObject::rebuildMatrix() const {
  matrix_ = Matrix::box(scaleX_, scaleY_, rotation_ * kDegToRad, x_, y_);
  matrixStale_ = false;
}

const Matrix& DisplayObject::matrix() const {
  if (matrixStale_) rebuildMatrix();
  return matrix_;
}

void DisplayObject::setMatrix(const Matrix& m) {
  matrix_ = m;
  matrixStale_ = false;
  x_ = m.tx;
  y_ = m.ty;
  // The x scale is never negative, so a mirroring shows up in the y scale. With a = -1 and d = 1,
  // the scale becomes 1, the rotation 180 and the y scale -1.
  scaleX_ = std::hypot(m.a, m.b);
  double rad = std::atan2(m.b, m.a);
  rotation_ = normalizedDegrees(rad / kDegToRad);
  // The y scale's sign says whether the matrix mirrors; its size is the length of the second column.
  double along = m.d * std::cos(rad) - m.c * std::sin(rad);
  scaleY_ = std::copysign(std::hypot(m.c, m.d), along);
  touch();
}

Matrix DisplayObject::concatenatedMatrix() const { return transformTo(nullptr); }

void DisplayObject::setColorTransform(const ColorTransform& ct) {
  if (ct == colorTransform_) return;
  colorTransform_ = ct;
  touch();
}

void DisplayObject::setFilters(std::vector<rt::Ref<BitmapFilter>> filters) {
  filters_ = std::move(filters);
  touch();
}

void DisplayObject::setScrollRect(std::optional<Rectangle> r) {
  scrollRect_ = r;
  touch();
}

DisplayObject* DisplayObject::root() {
  DisplayObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

Matrix DisplayObject::transformTo(const DisplayObject* target) const {
  // This object's coordinates to the top of its tree.
  Matrix toTop;
  for (const DisplayObject* o = this; o; o = o->parent_) {
    Matrix m = o->matrix();
    // A scroll rectangle shifts the content before the object is placed: at x 100 with a scroll x
    // of 30, content at 50 lands at 120.
    if (o->scrollRect_) m = m * Matrix::translation(-o->scrollRect_->x, -o->scrollRect_->y);
    toTop = m * toTop;
  }
  if (!target) return toTop;
  Matrix targetToTop = target->transformTo(nullptr);
  // Goes up to the top and back down into the target, which is meaningful only when both objects
  // share one top.
  return targetToTop.inverted() * toTop;
}

// A scroll rectangle's size replaces the bounds of whatever is inside, even when the content is
// smaller or absent.
std::optional<Rectangle> DisplayObject::boundsThrough(const Matrix& m, bool strokes) const {
  if (scrollRect_) return m.transformRect({0, 0, scrollRect_->width, scrollRect_->height});
  return subtreeBounds(m, strokes);
}

// Unites the object's own bounds with its children's, each mapped straight to the target. Without
// any drawn content the answer is empty rather than a zero rectangle, which would pull the origin
// into a parent's union.
std::optional<Rectangle> DisplayObject::subtreeBounds(const Matrix& toTarget, bool strokes) const {
  std::optional<Rectangle> result;
  auto add = [&result](const Rectangle& r) { result = result ? result->unionWith(r) : r; };
  if (auto own = ownBounds(strokes)) add(toTarget.transformRect(*own));
  if (const DisplayObjectContainer* c = asContainer()) {
    for (const auto& child : c->children()) {
      if (auto b = child->boundsThrough(toTarget * child->matrix(), strokes)) add(*b);
    }
  }
  return result;
}

Matrix DisplayObject::boundsMatrix(const DisplayObject* target) const {
  // No target means the object's own coordinates here, whereas transformTo(nullptr) goes to the
  // top of the tree.
  if (!target || target == this) return {};
  Matrix m = transformTo(target);
  // transformTo maps content coordinates; bounds start from the placement, before the scroll shift.
  return scrollRect_ ? m * Matrix::translation(scrollRect_->x, scrollRect_->y) : m;
}

Rectangle DisplayObject::getRect(const DisplayObject* target) const {
  auto b = boundsThrough(boundsMatrix(target), false);
  return b ? *b : Rectangle{};
}

Rectangle DisplayObject::getBounds(const DisplayObject* target) const {
  auto b = boundsThrough(boundsMatrix(target), true);
  return b ? *b : Rectangle{};
}

// Measured through the object's own matrix, so in its parent's coordinates: scale and rotation
// count.
double DisplayObject::width() const {
  auto b = boundsThrough(matrix(), true);
  return b ? b->width : 0;
}

double DisplayObject::height() const {
  auto b = boundsThrough(matrix(), true);
  return b ? b->height : 0;
}

// Divides by the unscaled width, leaving rotation out: content 50 wide set to 100 gets a scale of
// 2, or -2 if it was mirrored. A scale of 0 counts as positive, and an object without width is
// left alone.
void DisplayObject::setWidth(double v) {
  auto b = boundsThrough(Matrix{}, true);
  if (!b || b->width <= 0) return;
  setScaleX(std::copysign(v / b->width, scaleX_ == 0 ? 1.0 : scaleX_));
}

void DisplayObject::setHeight(double v) {
  auto b = boundsThrough(Matrix{}, true);
  if (!b || b->height <= 0) return;
  setScaleY(std::copysign(v / b->height, scaleY_ == 0 ? 1.0 : scaleY_));
}

Point DisplayObject::localToGlobal(Point p) const { return transformTo(nullptr).transformPoint(p); }

Point DisplayObject::globalToLocal(Point p) const { return transformTo(nullptr).inverted().transformPoint(p); }

bool DisplayObject::hitTestPoint(double stageX, double stageY, bool shapeFlag) const {
  if (!shapeFlag) return getBounds(stage_).contains(stageX, stageY);
  return Stage::hitsDrawing(*this, {stageX, stageY}, transformTo(nullptr), false);
}

double DisplayObject::mouseX() const { return stage_ ? globalToLocal(stage_->mousePosition()).x : 0; }
double DisplayObject::mouseY() const { return stage_ ? globalToLocal(stage_->mousePosition()).y : 0; }

uint32_t DisplayObject::pixelAt(Point local) const {
  // One shared pixel, cleared for every probe: no allocation per hit test.
  static rt::Ref<BitmapData> probe = rt::make<BitmapData>(1, 1, true, 0);
  probe->fillRect({0, 0, 1, 1}, 0);
  // Moves the probed point to the origin, where the single pixel lies.
  Matrix m = Matrix::translation(-local.x, -local.y);
  probe->draw(*this, &m);
  return probe->getPixel32(0, 0);
}

void DisplayObject::dispatchEvent(Event& e) {
  // A listener may drop the last other reference to this object, so one is held until dispatch
  // ends.
  rt::Ref<DisplayObject> keep(this);
  e.target_ = this;
  if (!e.bubbles()) {
    notify(e);
    return;
  }
  // The path is fixed before any listener runs, as the engines do: later changes to the tree do not reroute it.
  // It is held on the stack; only a tree deeper than that spills into a list.
  constexpr size_t kNear = 32;
  std::array<rt::Ref<DisplayObject>, kNear> near;
  std::vector<rt::Ref<DisplayObject>> far;
  size_t length = 0;
  for (DisplayObject* o = this; o; o = o->parent_, ++length) {
    if (length < kNear) {
      near[length] = rt::Ref<DisplayObject>(o);
    } else {
      far.emplace_back(o);
    }
  }
  for (size_t i = 0; i < length; ++i) {
    // The target comes first, then its ancestors. On a path of 40, entries 0 to 31 are in near and
    // entry 32 is far[0].
    DisplayObject* o = i < kNear ? near[i].get() : far[i - kNear].get();
    o->notify(e);
    if (e.propagationStopped()) break;
  }
}

FilterCache& DisplayObject::filterCache() const {
  if (!filterCache_) filterCache_ = std::make_unique<FilterCache>();
  return *filterCache_;
}

}  // namespace orv::platform
