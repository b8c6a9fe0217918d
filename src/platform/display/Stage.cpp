#include "platform/display/Stage.h"

#include <algorithm>

#include "platform/events/KeyboardEvent.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"

namespace orv::platform {

std::string_view displayStateName(StageDisplayState s) {
  switch (s) {
    case StageDisplayState::Normal:
      return "normal";
    case StageDisplayState::FullScreen:
      return "fullScreen";
    case StageDisplayState::FullScreenInteractive:
      return "fullScreenInteractive";
  }
  return "normal";
}

namespace {

enum class Hit { Miss, Plain, Target };
struct Pick {
  Hit hit = Hit::Miss;
  DisplayObject* target = nullptr;
};

/// The matrix from an object's content coordinates to the stage, given its parent's.
Matrix contentWorld(const DisplayObject& o, const Matrix& parentWorld) {
  Matrix m = parentWorld * o.matrix();
  if (const auto& sr = o.scrollRect()) m = m * Matrix::translation(-sr->x, -sr->y);
  return m;
}

bool insideScroll(const DisplayObject& o, Point local) {
  const auto& sr = o.scrollRect();
  return !sr || Rectangle{sr->x, sr->y, sr->width, sr->height}.containsPoint(local);
}

// Front to back: children before their parent's own drawing, later children before earlier ones.
// A hit on something that cannot be a target (a shape, a bitmap) makes its nearest enabled
// container the target; disabled objects let the pointer through to what lies below.
Pick pick(DisplayObject& o, Point p, const Matrix& parentWorld) {
  if (!o.visible() || o.servesAsHitArea()) return {};
  Matrix world = contentWorld(o, parentWorld);
  // A flattened object covers no area; its inverse would map every point somewhere.
  if (world.determinant() == 0) return {};
  Point local = world.inverted().transformPoint(p);
  if (!insideScroll(o, local)) return {};
  DisplayObjectContainer* c = o.asContainer();
  if (!c) {
    if (!o.hitSelf(local)) return {};
    if (!o.interactive()) return {Hit::Plain, nullptr};
    return o.mouseEnabled() ? Pick{Hit::Target, &o} : Pick{};
  }
  auto* sprite = dynamic_cast<Sprite*>(c);
  Sprite* hitArea = sprite ? sprite->hitArea() : nullptr;
  if (c->mouseChildren()) {
    const auto& kids = c->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      Pick r = pick(**it, p, world);
      if (r.hit == Hit::Target) return r;
      if (r.hit == Hit::Plain && !hitArea && c->mouseEnabled()) return {Hit::Target, c};
    }
  } else if (!hitArea && c->mouseEnabled()) {
    for (const auto& kid : c->children()) {
      if (Stage::hitsDrawing(*kid, p, contentWorld(*kid, world), false)) return {Hit::Target, c};
    }
  }
  if (hitArea) {
    if (c->mouseEnabled() && Stage::hitsDrawing(*hitArea, p, hitArea->concatenatedMatrix(), true)) {
      return {Hit::Target, c};
    }
    return {};
  }
  if (c->hitSelf(local) && c->mouseEnabled()) return {Hit::Target, c};
  return {};
}

/// The object and its ancestors below the stage, the object first, held so that a listener removing
/// one of them cannot free it while the chain is still being walked. The stage never rolls over or
/// out: the pointer is always over it while it is in the window.
void chainOf(DisplayObject* o, std::vector<rt::Ref<DisplayObject>>& out) {
  out.clear();
  for (; o && o != o->stage(); o = o->parent()) out.emplace_back(o);
}

bool inChain(const std::vector<rt::Ref<DisplayObject>>& chain, const DisplayObject* o) {
  return std::any_of(chain.begin(), chain.end(), [o](const rt::Ref<DisplayObject>& c) { return c.get() == o; });
}

}  // namespace

Stage::Stage(int width, int height) : width_(width), height_(height) { stage_ = this; }

Stage::~Stage() {
  // Children outlive the stage only when something else holds them; they must not point here.
  std::vector<DisplayObject*> stack;
  for (const auto& c : children()) stack.push_back(c.get());
  while (!stack.empty()) {
    DisplayObject* o = stack.back();
    stack.pop_back();
    o->stage_ = nullptr;
    if (const DisplayObjectContainer* c = o->asContainer()) {
      for (const auto& child : c->children()) stack.push_back(child.get());
    }
  }
  stage_ = nullptr;
}

void Stage::setFocus(DisplayObject* obj) {
  if (obj && obj->stage() != this) obj = nullptr;
  if (obj == focus_.get()) return;
  rt::Ref<DisplayObject> old = std::move(focus_);
  focus_ = obj;
  if (auto* tf = dynamic_cast<TextField*>(old.get())) tf->focusChanged(false);
  if (auto* tf = dynamic_cast<TextField*>(obj)) tf->focusChanged(true);
  if (host_) host_->setTextInput(focusedInput() != nullptr);
}

TextField* Stage::focusedInput() const {
  auto* tf = dynamic_cast<TextField*>(focus_.get());
  return tf && tf->type() == TextFieldType::Input && tf->stage() == this ? tf : nullptr;
}

void Stage::forget(DisplayObject& o) {
  if (focus_.get() == &o) setFocus(nullptr);
  if (over_.get() == &o) over_.reset();
  if (pressed_.get() == &o) pressed_.reset();
}

void Stage::setDisplayState(StageDisplayState state) {
  if (!host_) {
    displayState_ = state;
    return;
  }
  // Set first: the back end may already report the new size while it switches.
  displayState_ = state;
  Point size = host_->applyDisplayState(state);
  resize(static_cast<int>(size.x), static_cast<int>(size.y));
}

void Stage::close() {
  if (host_) host_->requestClose();
}

void Stage::dispatchEnterFrame() {
  // The list's storage is reused from frame to frame; a nested broadcast starts with an empty one.
  struct Recycle {
    Stage& stage;
    std::vector<rt::Ref<DisplayObject>> list;
    ~Recycle() {
      list.clear();
      if (list.capacity() > stage.frameListeners_.capacity()) stage.frameListeners_.swap(list);
    }
  } r{*this, std::move(frameListeners_)};
  auto& list = r.list;
  list.clear();
  // Only the objects that listen are looked at, each with its path of child indices from the stage:
  // sorting the paths gives the display list's order (a parent's path is a prefix of its children's).
  std::vector<int>& paths = framePaths_;
  std::vector<FrameSpot>& spots = frameSpots_;
  paths.clear();
  spots.clear();
  for (EventDispatcher* d : frameListening()) {
    auto* o = dynamic_cast<DisplayObject*>(d);
    if (!o || o->stage() != this) continue;
    const size_t start = paths.size();
    for (const DisplayObject* at = o; at != this && at->parent(); at = at->parent())
      paths.push_back(at->parent()->getChildIndex(at));
    std::reverse(paths.begin() + static_cast<std::ptrdiff_t>(start), paths.end());
    spots.push_back({o, start, paths.size() - start});
  }
  std::sort(spots.begin(), spots.end(), [&paths](const FrameSpot& a, const FrameSpot& b) {
    const auto at = [&paths](const FrameSpot& s) { return paths.begin() + static_cast<std::ptrdiff_t>(s.start); };
    return std::lexicographical_compare(at(a), at(a) + static_cast<std::ptrdiff_t>(a.length), at(b),
                                        at(b) + static_cast<std::ptrdiff_t>(b.length));
  });
  for (const FrameSpot& spot : spots) list.emplace_back(spot.object);
  for (auto& o : list) {
    if (o->stage() != this) continue;
    Event e(events::enterFrame);
    o->dispatchEvent(e);
  }
}

MouseEvent Stage::mouseEvent(EventType type, KeyModifiers mods) const {
  MouseEvent e(type);
  e.stageX = mouse_.x;
  e.stageY = mouse_.y;
  e.buttonDown = buttonDown_;
  e.shiftKey = mods.shift;
  e.ctrlKey = mods.ctrl;
  e.altKey = mods.alt;
  return e;
}

void Stage::sendMouse(DisplayObject& target, EventType type, const MouseEvent& like, DisplayObject* related) {
  MouseEvent e(type, type != events::rollOver && type != events::rollOut);
  e.stageX = like.stageX;
  e.stageY = like.stageY;
  e.delta = like.delta;
  e.buttonDown = like.buttonDown;
  e.shiftKey = like.shiftKey;
  e.ctrlKey = like.ctrlKey;
  e.altKey = like.altKey;
  e.relatedObject = related;
  Point local = target.globalToLocal({like.stageX, like.stageY});
  e.localX = local.x;
  e.localY = local.y;
  target.dispatchEvent(e);
}

void Stage::updateOver(DisplayObject* target, const MouseEvent& like) {
  rt::Ref<DisplayObject> old = over_.lock();
  if (old.get() == target) return;
  rt::Ref<DisplayObject> keep(target);
  over_ = target;
  std::vector<rt::Ref<DisplayObject>> oldChain, newChain;
  chainOf(old.get(), oldChain);
  chainOf(target, newChain);
  // A listener may take objects off the stage; those get no further events.
  auto onStage = [this](const DisplayObject& o) { return o.stage() == this; };
  if (old && onStage(*old)) sendMouse(*old, events::mouseOut, like, target);
  for (const auto& o : oldChain) {
    if (!inChain(newChain, o.get()) && onStage(*o)) sendMouse(*o, events::rollOut, like, target);
  }
  for (size_t i = newChain.size(); i-- > 0;) {
    DisplayObject& o = *newChain[i];
    if (!inChain(oldChain, &o) && onStage(o)) sendMouse(o, events::rollOver, like, old.get());
  }
  if (target && onStage(*target)) sendMouse(*target, events::mouseOver, like, old.get());
}

void Stage::pointerMove(Point p, KeyModifiers mods) {
  mouse_ = p;
  rt::Ref<DisplayObject> target(hitTarget(p));
  MouseEvent like = mouseEvent(events::mouseMove, mods);
  updateOver(target.get(), like);
  if (target->stage() == this) sendMouse(*target, events::mouseMove, like);
}

void Stage::pointerButton(Point p, int button, bool down, KeyModifiers mods) {
  mouse_ = p;
  rt::Ref<DisplayObject> target(hitTarget(p));
  if (button == 1) buttonDown_ = down;
  MouseEvent like = mouseEvent(events::mouseMove, mods);
  updateOver(target.get(), like);
  if (target->stage() != this) {
    // Taken off the stage by an over or out listener: it gets no press, release or click.
    if (button == 1 && !down) pressed_.reset();
    return;
  }
  if (button == 2 || button == 3) {
    EventType type = button == 3 ? (down ? events::rightMouseDown : events::rightMouseUp)
                                 : (down ? events::middleMouseDown : events::middleMouseUp);
    sendMouse(*target, type, like);
    return;
  }
  if (button != 1) return;
  if (down) {
    pressed_ = target.get();
    // A press on a text field that can take the keyboard gives it the focus; a press elsewhere takes
    // the focus from a text field.
    auto* tf = dynamic_cast<TextField*>(target.get());
    if (tf && (tf->type() == TextFieldType::Input || tf->selectable())) {
      setFocus(tf);
    } else if (dynamic_cast<TextField*>(focus_.get())) {
      setFocus(nullptr);
    }
    sendMouse(*target, events::mouseDown, like);
    return;
  }
  rt::Ref<DisplayObject> pressed = pressed_.lock();
  pressed_.reset();
  sendMouse(*target, events::mouseUp, like);
  if (pressed && pressed.get() == target.get()) sendMouse(*target, events::click, like);
}

void Stage::pointerWheel(int delta, KeyModifiers mods) {
  rt::Ref<DisplayObject> target(hitTarget(mouse_));
  MouseEvent like = mouseEvent(events::mouseWheel, mods);
  like.delta = delta;
  sendMouse(*target, events::mouseWheel, like);
}

void Stage::pointerLeave() {
  MouseEvent like = mouseEvent(events::mouseMove, {});
  updateOver(nullptr, like);
  Event e(events::mouseLeave);
  dispatchEvent(e);
}

void Stage::keyEvent(bool down, int keyCode, int charCode, KeyModifiers mods) {
  DisplayObject* focus = focus_.get();
  rt::Ref<DisplayObject> target(focus && focus->stage() == this ? focus : this);
  KeyboardEvent e(down ? events::keyDown : events::keyUp);
  e.keyCode = keyCode;
  e.charCode = charCode;
  e.shiftKey = mods.shift;
  e.ctrlKey = mods.ctrl;
  e.altKey = mods.alt;
  target->dispatchEvent(e);
  // The field's own editing comes after the listeners, as in the engines.
  if (!down) return;
  rt::Ref<TextField> tf(focusedInput());
  if (tf && tf->editKey(keyCode, mods)) {
    Event change(events::change, true);
    tf->dispatchEvent(change);
  }
}

void Stage::textInput(std::string_view utf8) {
  rt::Ref<TextField> tf(focusedInput());
  if (tf && tf->insertText(utf8)) {
    Event change(events::change, true);
    tf->dispatchEvent(change);
  }
}

void Stage::resize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  DisplayChanges::note();
  Event e(events::resize);
  dispatchEvent(e);
}

void Stage::setWindowActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active) {
    Event a(events::activate);
    dispatchEvent(a);
    Event f(events::focusIn);
    dispatchEvent(f);
  } else {
    Event f(events::focusOut);
    dispatchEvent(f);
    Event a(events::deactivate);
    dispatchEvent(a);
  }
}

DisplayObject* Stage::hitTarget(Point p) const {
  auto* self = const_cast<Stage*>(this);
  const auto& kids = children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    Pick r = pick(**it, p, Matrix{});
    if (r.hit == Hit::Target) return r.target;
    if (r.hit == Hit::Plain) return self;
  }
  return self;
}

bool Stage::hitsDrawing(const DisplayObject& o, Point p, const Matrix& world, bool evenInvisible) {
  if (!evenInvisible && !o.visible()) return false;
  if (world.determinant() == 0) return false;
  Point local = world.inverted().transformPoint(p);
  if (!insideScroll(o, local)) return false;
  if (o.hitSelf(local)) return true;
  if (const DisplayObjectContainer* c = o.asContainer()) {
    for (const auto& kid : c->children()) {
      if (hitsDrawing(*kid, p, contentWorld(*kid, world), false)) return true;
    }
  }
  return false;
}

}  // namespace orv::platform
