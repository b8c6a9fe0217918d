/*
 * Routes stage input to the buttons under the pointer. Each layer keeps an index from tile key to
 * the buttons on that tile, fed by a hook on each button's "tiles". A pointer move waits for the
 * next frame, then looks up one tile per layer from the top down, asks the buttons listed there
 * for a hit and updates the hovered button, which later presses and clicks go to. What the layers
 * share (their list, the stage, the pointer position, the hovered button, the dragged item, the
 * pending move) lives in `run_`, set up by init() and cleared by reset(), after which init() may
 * run again.
 */
#include "framework/display/ui/Layer.h"

#include <algorithm>
#include <locale.h>
#include <cmath>
#include <memory>
#include <wctype.h>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/BitmapFont.h"
#include "framework/display/Element.h"
#include "framework/display/Spatial.h"
#include "framework/display/Utils.h"
#include "framework/display/ui/Button.h"
#include "platform/events/EventValue.h"
#include "runtime/Array.h"
#include "runtime/Error.h"
#include "runtime/IntHash.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"
#include "runtime/Str.h"

namespace orv::display::ui {

using containers::Collection;
using containers::CUpdate;

namespace layer_detail {

const Sym& symMouseMove() {
  static const Sym s("mouseMove");
  return s;
}

Value displaysOf(const Ref<Collection>& children) {
  auto out = rt::Array::make();
  if (children) children->forEachItem([&](const Value& v) { out->push(v); });
  return Value(out);
}

/// A vector lent to one call and kept for its room afterwards: the pointer walks run every frame.
/// A call nested in another (a listener that moves the pointer again) borrows a vector of its own.
template <class T>
class Scratch {
 public:
  Scratch() {
    // An empty pool means that all vectors made so far are lent out, so the pool grows only to the
    // deepest nesting reached.
    if (spares().empty()) {
      v_ = std::make_unique<std::vector<T>>();
    } else {
      v_ = std::move(spares().back());
      spares().pop_back();
    }
  }
  ~Scratch() {
    v_->clear();  // lets go of what it held before it is kept
    spares().push_back(std::move(v_));
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::vector<T>& operator*() { return *v_; }
  std::vector<T>* operator->() { return v_.get(); }

 private:
  static std::vector<std::unique_ptr<std::vector<T>>>& spares() {
    static std::vector<std::unique_ptr<std::vector<T>>> s;
    return s;
  }
  std::unique_ptr<std::vector<T>> v_;
};

/// Whether `a` is drawn below `b` in the order `Utils::globalDepthSort` uses (trees by their root's
/// identity, then the path of child indices from the root), found without building the paths.
bool drawnBelow(const platform::DisplayObject* a, const platform::DisplayObject* b) {
  auto depth = [](const platform::DisplayObject* o) {
    int d = 0;
    for (; o->parent(); o = o->parent()) ++d;
    return d;
  };
  const int da = depth(a), db = depth(b);
  const platform::DisplayObject* x = a;
  const platform::DisplayObject* y = b;
  // Brings both objects to the same depth first, so that the climb below can compare them level by
  // level; of these two loops at most one runs.
  for (int d = da; d > db; --d) x = x->parent();
  for (int d = db; d > da; --d) y = y->parent();
  // One is the other's ancestor (or the same object): the shorter path comes first.
  if (x == y) return da < db;
  // Climbs in step until x and y are siblings. Being equally deep, they reach their roots together
  // when the trees differ, and then both parents are null.
  while (x->parent() != y->parent()) {
    if (!x->parent() || !y->parent()) break;
    x = x->parent();
    y = y->parent();
  }
  if (x->parent() && x->parent() == y->parent()) return x->parent()->getChildIndex(x) < y->parent()->getChildIndex(y);
  // Different trees: x and y are now their roots.
  while (x->parent()) x = x->parent();
  while (y->parent()) y = y->parent();
  // std::less orders unrelated pointers consistently, which a plain < does not promise.
  return std::less<const platform::DisplayObject*>()(x, y);
}

/// The position of the hit whose button takes the pointer. A hit on a picture wins over every hit
/// by reach alone, and of those the topmost (the first of `Utils::globalDepthSort`, its first
/// position when it occurs twice). Where no picture is hit, the reach whose pivot is nearest wins,
/// and of equally near ones the topmost.
size_t chosen(const std::vector<ui::Button::Hit>& hits) {
  const bool onPicture = std::any_of(hits.begin(), hits.end(), [](const ui::Button::Hit& h) { return h.onPicture; });
  // `hits.size()` stands for "none yet" and is also the answer for an empty list, so a caller
  // checks for hits before it uses the result as an index.
  size_t best = hits.size();
  for (size_t i = 0; i < hits.size(); ++i) {
    // With a picture among the hits only pictures compete; without one, every hit is by reach and
    // passes. Reaches at distances 12 and 8 give the second; two at 8 leave it to drawnBelow.
    if (hits[i].onPicture != onPicture) continue;
    if (best == hits.size()) {
      best = i;
    } else if (!onPicture && hits[i].distance != hits[best].distance) {
      if (hits[i].distance < hits[best].distance) best = i;
    } else if (drawnBelow(hits[best].display, hits[i].display)) {
      best = i;
    }
  }
  return best;
}

/// Runs `f` on every layer of the list, top first; the list may change meanwhile.
template <class F>
void forEachLayer(F&& f) {
  const Ref<Collection>& list = Layer::list();
  if (!list) return;
  // A copy with strong references, so `f` may add, remove or drop layers during the walk. `f`
  // returns false to end it early.
  Scratch<Ref<Layer>> layers;
  list->forEachItem([&](const Value& v) {
    if (auto* l = v.as<Layer>()) layers->emplace_back(l);
  });
  for (const auto& l : *layers)
    if (!f(*l)) break;
}

/// Reads a Bool flag of the keyboard state; null when it was never written.
Value pressedValue(const std::string& key) { return Context::lookup(Sym("pressed." + key)); }

// The lower-case form of a character: Unicode's simple case mapping, which the built-in UTF-8
// locale of the C library carries; without that locale, ASCII and Latin-1 only.
uint32_t lowerCase(uint32_t c) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
  // The bound is the last Unicode code point. A negative code arrives here as a huge unsigned
  // number, fails every test and comes back unchanged.
  if (utf8 && c <= 0x10FFFF) return static_cast<uint32_t>(towlower_l(static_cast<wint_t>(c), utf8));
  // Capitals lie 0x20 below their small letters in both ranges: 0x41 'A' becomes 0x61 'a'. 0xD7 is
  // the multiplication sign, which sits among the Latin-1 capitals but has no small form.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  return c;
}

std::string utf8Of(int code) {
  return bitmapfont::encodeUtf8(static_cast<int32_t>(lowerCase(static_cast<uint32_t>(code))));
}

platform::KeyboardEvent keyboardEventOf(const Value& record) {
  Value type = Dynamo::get(record, "type");
  // Any type other than "keyUp", a missing one included, counts as a key press. Missing numbers
  // below become 0 and so mean "no character" for `charCode`.
  platform::KeyboardEvent e(type.isString() && type.str() == "keyUp" ? platform::events::keyUp
                                                                     : platform::events::keyDown);
  auto num = [&](const char* k) {
    Value v = Dynamo::get(record, Sym(k));
    return v.isNull() ? 0 : int(rt::numericValue(v));
  };
  e.keyCode = num("keyCode");
  e.charCode = num("charCode");
  e.shiftKey = toBool(Dynamo::get(record, "shiftKey"));
  e.altKey = toBool(Dynamo::get(record, "altKey"));
  e.ctrlKey = toBool(Dynamo::get(record, "ctrlKey"));
  return e;
}

platform::MouseEvent mouseEventOf(const Value& type) {
  // A type that is not a string falls back to a pointer move, the event that only refreshes the
  // hover state.
  return platform::MouseEvent(type.isString() ? platform::EventType::named(type.str()) : platform::events::mouseMove);
}

}  // namespace layer_detail

ORV_DEFINE_CLASS(Layer, "display.ui.Layer") {
  using namespace layer_detail;
  // "mouseOverButtons" and "_tiles" are built anew for each read, so adding to or removing from
  // what they return does not alter the layer.
  c.property("mouseOverButtons", [](Layer& l) { return l.mouseOverButtonsValue(); })
      .field("name", &Layer::name_)
      .field("dimensions", &Layer::dimensions_)
      .field("display", &Layer::display_)
      .field("enabled", &Layer::enabled_)
      .field("modal", &Layer::modal_)
      .property("_tiles", [](Layer& l) { return l.tilesValue(); })
      .field("buttons", &Layer::buttons_)
      .field("children", &Layer::children_)
      .method("drawTiles", [](Layer& l) { l.drawTiles(); })
      .method("tileCount", [](Layer& l) { return l.tileCount(); })
      .method("localTiles",
              [](Layer& l, Value r) {
                auto out = rt::Array::make();
                for (int k : l.localTiles(Spatial::toRect(r).value_or(Rectangle{}))) out->push(Value(k));
                return Value(out);
              })
      .method("onButtons", &Layer::onButtons)
      .method("onChildrenUpdated", &Layer::onChildrenUpdated);
  c.staticConstant("MOUSE_MOVE", "mouseMove")
      .staticConstant("MOUSE_DOWN", "mouseDown")
      .staticConstant("MOUSE_UP", "mouseUp")
      .staticConstant("MOUSE_OVER", "mouseOver")
      .staticConstant("MOUSE_OUT", "mouseOut")
      .staticConstant("ROLL_OVER", "rollOver")
      .staticConstant("ROLL_OUT", "rollOut")
      .staticConstant("DRAG_OVER", "dragOver")
      .staticConstant("DRAG_OUT", "dragOut")
      .staticConstant("DRAGGED_OVER", "draggedOver")
      .staticConstant("DRAGGED_OUT", "draggedOut")
      .staticConstant("ITEM_DROPPED", "itemDropped")
      .staticConstant("DROPPED_ON", "droppedOn")
      .staticConstant("CLICK", "click")
      .staticConstant("TILE_SIZE", TILE_SIZE)
      .staticConstant("TILE_HASH_M", TILE_HASH_M)
      .staticFieldAt("_rootContainer", []() -> auto& { return Root::container(); })
      .staticFieldAt("list", []() -> auto& { return Layer::run_->list; })
      .staticFieldAt("events", []() -> auto& { return Layer::run_->events; })
      .staticFieldAt("stage", []() -> auto& { return Layer::run_->stage; })
      .staticFieldAt("mouse", []() -> auto& { return Layer::run_->mouse; })
      .staticFieldAt("mouseOverButton", []() -> auto& { return Layer::run_->mouseOverButton; })
      .staticFieldAt("draggedItem", []() -> auto& { return Layer::run_->draggedItem; })
      .staticFieldAt("_updateTimer", []() -> auto& { return Layer::run_->updateTimer; })
      .staticProperty("_mouseMoveEvent", &Layer::pendingMoveValue, &Layer::setPendingMove);
  c.staticMethod("init", [](Value root, Value layers, Value clip) { Layer::init(root, layers, clip); })
      .staticMethod("named", [](Value name) { return Value(Layer::named(name)); })
      .staticMethod("toRoot", [](Point p) { return Layer::toRoot(p); })
      .staticMethod("toGlobal", [](Point p) { return Layer::toGlobal(p); })
      .staticMethod("onResize", [] { Layer::onResize(); })
      .staticMethod("tileAxis", [](double v) { return Layer::tileAxis(v); })
      .staticMethod("tile", [](Point p) { return Layer::tile(p); })
      .staticMethod("tiles",
                    [](Value r) {
                      auto out = rt::Array::make();
                      for (int k : Layer::tiles(Spatial::toRect(r).value_or(Rectangle{}))) out->push(Value(k));
                      return Value(out);
                    })
      .staticMethod("drag", [](Value item) { Layer::drag(item); })
      .staticMethod("dropItem", [](Value target) { Layer::dropItem(target); })
      .staticMethod("dispatchEvent", [](Sym type) { Layer::dispatchEvent(type); })
      // Engine events travel by name here: the type of a pointer event, a record for a key event.
      .staticMethod("handleMouseEventWrapper", [](Value type) { Layer::handleMouseEventWrapper(mouseEventOf(type)); })
      .staticMethod("handleMouseEvent", [](Value type) { Layer::handleMouseEvent(mouseEventOf(type)); })
      .staticMethod("handleMouseLeave", [](Value) { Layer::handleMouseLeave(); })
      .staticMethod("handleKeyboardEvent", [](Value e) { Layer::handleKeyboardEvent(keyboardEventOf(e)); })
      .staticMethod("autoUpdateMousePos", [](Value v) { Layer::autoUpdateMousePos(v); });
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Layer>(rt::arg(a, 0))); });
}

Layer::Statics::Statics() = default;
Layer::Statics::~Statics() = default;

Layer::Layer() = default;
Layer::~Layer() = default;

// ---- Construction

void Layer::construct(const Value& params) {
  Ref<Layer> self(this);
  Value given = Dynamo::get(params, "display");
  display_ = given.isNull() ? rt::Ref<platform::DisplayObject>(rt::make<platform::Sprite>())
                            : rt::Ref<platform::DisplayObject>(Spatial::displayOf(given));
  // `itemOwnerKey` names the key by which an item learns its owner: "layer" for a button, which
  // the hook in registerButton listens to, and "parent" for a child, which Button::updateLayer
  // climbs.
  buttons_ = Collection::make(
      rt::record({{"owner", Value(this)}, {"category", "buttons"}, {"itemOwnerKey", "layer"}}));
  children_ = Collection::make(rt::record(
      {{"owner", Value(this)}, {"category", "children"}, {"itemIdKey", "name"}, {"itemOwnerKey", "parent"}}));
  mouseOverButtons_.clear();
  tileIndex_.clear();

  Value defaults = rt::record({
      {"modal", false},
      {"enabled", true},
      {"wires", rt::record({{"boundsUpdated", "dimensions"}})},
      {"on", rt::record({{"children", rt::whileAlive(this, &Layer::onChildrenUpdated)},
                         {"buttons", rt::whileAlive(this, &Layer::onButtons)}})},
  });
  Value merged = Dynamo::m(defaults, params);
  name_ = Dynamo::get(merged, "name");
  // A name of another type is stored as text because named() searches by text too: a layer named 3
  // is held as "3", and named(3) looks for "3".
  if (!name_.isNull() && !name_.isString()) name_ = Value(toString(name_));
  // "display" and "name" already sit in their fields, so the entity is not given them a second
  // time.
  Entity::construct(Dynamo::exclude(merged, rt::array({"display", "name"})));
}

void Layer::drop() {
  if (isDropped()) return;
  Ref<Layer> self(this);
  Entity::drop();
  // The buttons are listed first because unregisterButton erases from `registered_`, which would
  // break a loop running over it. It also drops their hooks, so what the collections write while
  // they are dropped below no longer comes back through them.
  std::vector<Button*> buttons;
  for (auto& [b, reg] : registered_) buttons.push_back(reg.button.get());
  for (Button* b : buttons) unregisterButton(b);
  if (Ref<Collection> c = children_) c->drop(true);
  if (Ref<Collection> c = buttons_) c->drop();
  mouseOverButtons_.clear();
  tileIndex_.clear();
}

HookRef Layer::reachSegments(Segments segments, const ReachFn& fn, bool immediate) {
  // Lets a path continue into a child: its next name is looked up in `children_`. A missing
  // collection, or a child that is not an entity, gives an empty reference.
  return reachThroughChild(segments, fn, immediate, [this](Sym name) {
    return children_ ? Ref<Entity>(children_->lookup(name).as<Entity>()) : Ref<Entity>();
  });
}

// ---- Reflection views

Value Layer::tilesValue() const {
  auto index = rt::IntHash::make();
  std::vector<int> keys;
  for (const auto& [k, v] : tileIndex_)
    if (!v.empty()) keys.push_back(k);
  // Sorted so that the result does not depend on the order in which the index stores its keys.
  std::sort(keys.begin(), keys.end());
  for (int k : keys) {
    auto l = rt::List::make();
    for (const auto& b : tileIndex_.at(k)) l->add(Value(b));
    index->set(k, Value(l));
  }
  return Value(index);
}

Value Layer::mouseOverButtonsValue() const {
  auto out = rt::Array::make();
  for (const auto& b : mouseOverButtons_) out->push(Value(b));
  return Value(out);
}

// ---- Operations

void Layer::drawTiles() {
  // Only a sprite has a graphics surface to draw on; a layer given another kind of display is left
  // as it is.
  auto* sprite = dynamic_cast<platform::Sprite*>(display_.get());
  if (!sprite) return;
  platform::Graphics& g = sprite->graphics();
  g.clear();
  g.beginFill(0xff0000, 0.5);
  for (int col = 0; col < 16; ++col) {
    for (int row = 0; row < 12; ++row) {
      // Looked up with find, since operator[] would add an empty list for each free tile. Only the
      // keys of 16 columns by 12 rows from the layer's origin are asked for.
      auto it = tileIndex_.find(col + TILE_HASH_M * row);
      if (it != tileIndex_.end() && !it->second.empty())
        g.drawRect(TILE_SIZE * col, TILE_SIZE * row, TILE_SIZE, TILE_SIZE);
    }
  }
  g.endFill();
}

int Layer::tileCount() const {
  // Counts different buttons, not tiles: a button listed under four tiles adds one.
  std::vector<const Button*> seen;
  for (const auto& [k, list] : tileIndex_)
    for (const auto& b : list)
      if (std::find(seen.begin(), seen.end(), b.get()) == seen.end()) seen.push_back(b.get());
  return static_cast<int>(seen.size());
}

std::vector<int> Layer::localTiles(const Rectangle& stageRect) const {
  std::vector<int> out;
  localTiles(stageRect, out);
  return out;
}

void Layer::localTiles(const Rectangle& stageRect, std::vector<int>& out) const {
  // Tile keys are made in the layer's own coordinates, so the stage rectangle is converted first.
  // `out` is cleared by tiles() but keeps its room, which Button::refreshTiles relies on to avoid
  // an allocation for each update.
  tiles(Spatial::localRect(display_.get(), stageRect), out);
}

// The reference points into the index and holds only until a button moves or leaves. A caller that
// runs listeners while walking the list copies it first, as search() does.
const std::vector<Ref<Button>>& Layer::buttonsAt(int tileKey) const {
  static const std::vector<Ref<Button>> none;
  auto it = tileIndex_.find(tileKey);
  return it == tileIndex_.end() ? none : it->second;
}

void Layer::onChildrenUpdated(const Value&) {
  auto* container = display_ ? display_->asContainer() : nullptr;
  if (!container || !children_) return;
  std::vector<platform::DisplayObject*> displays;
  // A child may be an element, another entity with a "display", or a bare display object. One that
  // yields no display object is skipped, and the others keep the collection's order.
  children_->forEachItem([&](const Value& v) {
    platform::DisplayObject* d = nullptr;
    if (auto* e = v.as<Element>()) {
      d = e->display();
    } else if (v.as<Entity>()) {
      d = Dynamo::get(v, "display").as<platform::DisplayObject>();
    } else {
      d = v.as<platform::DisplayObject>();
    }
    if (d) displays.push_back(d);
  });
  Element::updateDisplayContents(*container, displays);
}

// ---- Button registration

void Layer::onButtons(const Value& notice) {
  // Only append and remove notices matter here. Removals are handled before arrivals, so a button
  // that one notice both removes and appends ends up registered.
  if (!CUpdate::is(notice) || notice.enumValue()->index() != int(CUpdate::Case::AppendRemove)) return;
  Ref<Layer> self(this);
  // A button that leaves while being dropped never hears its "layer" written back (its host has
  // let its traits go), so removals are handled here as well.
  const Value& removed = notice.enumValue()->arg(1);
  if (!removed.isNull()) {
    // Strong references gathered beforehand keep the buttons alive through the loop, since
    // unregisterButton lets go of the registration's own reference.
    std::vector<Ref<Button>> gone;
    rt::forEachItem(removed, [&](const Value& v) {
      if (auto* b = v.as<Button>()) gone.emplace_back(b);
    });
    for (const auto& b : gone) unregisterButton(b.get());
  }
  const Value& appended = notice.enumValue()->arg(0);
  if (appended.isNull()) return;
  std::vector<Ref<Button>> arrived;
  rt::forEachItem(appended, [&](const Value& v) {
    if (auto* b = v.as<Button>()) arrived.emplace_back(b);
  });
  for (const auto& b : arrived) registerButton(b.get());
}

void Layer::registerButton(Button* button) {
  // A button appends itself again on every change of its element's ancestry; it is followed once.
  if (registered_.count(button)) return;
  Ref<Button> keep(button);
  // The entry must exist before the hooks: lookFor also reports the tiles the button already has,
  // and moveInIndex ignores a button without an entry.
  registered_[button] = Registration{keep, {}, nullptr, nullptr};
  // The closures hold both sides weakly. The layer keeps the button through its registration and
  // the button keeps the closures, so a strong reference back to the layer would close a cycle.
  Weak<Layer> weakLayer(this);
  Weak<Button> weakButton(button);
  HookRef tilesHook = button->lookFor(Sym("tiles"), Value(rt::fn([weakLayer, weakButton](Value keys) {
                                        Layer* l = weakLayer.get();
                                        Button* b = weakButton.get();
                                        if (!l || !b) return;
                                        Ref<Layer> keepLayer(l);
                                        l->moveInIndex(b, keys);
                                      })));
  // Any "layer" other than this one, null included, ends the registration. Writing this same layer
  // again, as Button::updateLayer does after each change of ancestry, changes nothing.
  HookRef layerHook = remember(button->on(Sym("layer"), Value(rt::fn([weakLayer, weakButton](Value v) {
                                            Layer* l = weakLayer.get();
                                            Button* b = weakButton.get();
                                            if (!l || !b || v.object() == static_cast<rt::Object*>(l)) return;
                                            Ref<Layer> keepLayer(l);
                                            l->unregisterButton(b);
                                          }))));
  auto it = registered_.find(button);
  if (it == registered_.end()) {
    // It left while its current tiles were being registered.
    if (tilesHook) tilesHook->drop();
    if (layerHook) layerHook->drop();
    return;
  }
  it->second.tilesHook = tilesHook;
  it->second.layerHook = layerHook;
}

void Layer::removeFromTiles(Button* button, const std::vector<int>& keys) {
  for (int k : keys) {
    auto it = tileIndex_.find(k);
    if (it == tileIndex_.end()) continue;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [button](const Ref<Button>& b) { return b.get() == button; }),
               list.end());
    // A tile's entry goes with its last button, so the index does not fill up with empty lists as
    // buttons travel.
    if (list.empty()) tileIndex_.erase(it);
  }
}

void Layer::moveInIndex(Button* button, const Value& keys) {
  auto it = registered_.find(button);
  if (it == registered_.end()) return;
  // Taken off all its old tiles before the new ones are added, so a button is not left under a
  // tile it no longer covers. Null keys stop there: the button stays registered but is listed
  // nowhere, and search() cannot find it.
  std::vector<int> previous = std::move(it->second.tiles);
  removeFromTiles(button, previous);
  std::vector<int> next;
  if (!keys.isNull()) rt::forEachItem(keys, [&](const Value& k) { next.push_back(k.intValue()); });
  for (int k : next) {
    auto& list = tileIndex_[k];
    // Keys of a wide rectangle can repeat (column 100 is row 1's column 0): one entry per tile.
    if (std::none_of(list.begin(), list.end(), [button](const Ref<Button>& b) { return b.get() == button; }))
      list.emplace_back(button);
  }
  // May hold the same key twice. removeFromTiles copes with that, because on the second pass the
  // button is already gone from the list.
  it->second.tiles = std::move(next);
  // A button may have slid under a resting pointer, or away from it, so the hover search is asked
  // to run again.
  autoUpdateMousePos();
}

void Layer::unregisterButton(Button* button) {
  auto it = registered_.find(button);
  if (it == registered_.end()) return;
  // The entry leaves the map before anything else happens, so a nested call for the same button
  // finds nothing and returns. `reg` keeps the button and its hooks alive until the end of this
  // method.
  Registration reg = std::move(it->second);
  registered_.erase(it);
  removeFromTiles(button, reg.tiles);
  if (reg.tilesHook) reg.tilesHook->drop();
  if (reg.layerHook) reg.layerHook->drop();
  autoUpdateMousePos();
}

// ---- Statics: set-up

void Layer::init(const Value& root, const Value& layers, const Value& clip) {
  using namespace layer_detail;
  // Root's container doubles as the mark that the layers are set up; reset() clears it.
  if (Root::container()) throw rt::Error("Layers already initialized!");
  auto* display = root.as<platform::DisplayObject>();
  auto* container = display ? display->asContainer() : nullptr;
  if (!container) throw rt::Error("Layers root is not a display container");
  Root::container() = rt::Ref<platform::DisplayObjectContainer>(container);
  run_->events = rt::make<Events>();
  run_->topSprite = rt::make<platform::Sprite>();

  // Each layer goes in at index 0 and pushes the earlier ones up: for a list a, b, c the children
  // end as c, b, a. The first in the list is therefore drawn on top, the same order in which
  // forEachLayer asks them. `topSprite` is added last and lies above them all.
  Value restack = rt::fn([](Value) {
    if (!Root::container() || !run_->list) return;
    rt::Ref<platform::DisplayObjectContainer> r = Root::container();
    forEachLayer([&](Layer& l) {
      if (l.display_) r->addChildAt(l.display_.get(), 0);
      return true;
    });
    r->addChild(run_->topSprite.get());
  });
  run_->list = Collection::make(rt::record(
      {{"owner", rt::record({{"layers", restack}})}, {"itemIdKey", "name"}, {"category", "layers"}}));
  // Applied only after `run_->list` is set, because `restack` reads the layers from there and does
  // nothing without it.
  run_->list->apply(layers);

  Utils::hookStage(*Root::container(), Value(rt::fn([](Value s) {
                     auto* stage = s.as<platform::Stage>();
                     if (!stage) return;
                     run_->stage = stage;
                     run_->mouse = stage->mousePosition();
                     using platform::Event;
                     namespace ev = platform::events;
                     // A move is only stored, each one replacing the last, and the frame listener
                     // below handles what is left. Ten moves within a frame thus cost one search.
                     run_->stageListeners.push_back(stage->on(ev::mouseMove, [](Event& e) {
                       run_->pendingMove = static_cast<platform::MouseEvent&>(e);
                     }));
                     run_->stageListeners.push_back(stage->on(ev::enterFrame, [](Event&) { handlePendingMove(); }));
                     for (platform::EventType t : {ev::click, ev::mouseUp, ev::mouseDown, ev::mouseWheel}) {
                       // Presses, releases and clicks do not wait for the frame. The wrapper first
                       // brings the hovered button up to date, so they reach the one under the
                       // pointer now.
                       run_->stageListeners.push_back(stage->on(t, [](Event& e) {
                         if (auto* m = dynamic_cast<platform::MouseEvent*>(&e)) handleMouseEventWrapper(*m);
                       }));
                     }
                     run_->stageListeners.push_back(stage->on(ev::mouseLeave, [](Event&) { handleMouseLeave(); }));
                     for (platform::EventType t : {ev::keyDown, ev::keyUp}) {
                       run_->stageListeners.push_back(stage->on(t, [](Event& e) {
                         if (auto* k = dynamic_cast<platform::KeyboardEvent*>(&e)) handleKeyboardEvent(*k);
                       }));
                     }
                     Value size(Point{double(stage->stageWidth()), double(stage->stageHeight())});
                     forEachLayer([&](Layer& l) {
                       l.apply(rt::record({{"dimensions", size}}));
                       return true;
                     });
                   })));

  // Asks for a search every 500 ms, since the picture can change under a resting pointer without
  // any move or tile update to announce it.
  run_->updateTimer = platform::Timer::make(500);
  run_->updateTimer->on(platform::Timer::timerEvent(), [](platform::Event&) { autoUpdateMousePos(); });
  run_->updateTimer->start();

  if (!clip.isNull()) {
    run_->clip = clip;
    if (auto* d = Spatial::displayOf(Dynamo::get(clip, "display"))) Root::container()->addChild(d);
    run_->clipListener = Root::container()->on(platform::events::enterFrame, [](platform::Event&) {
      containers::memberCall(run_->clip, Sym("globalPos"), Value(run_->mouse));
    });
  }

  // Not strict, because handleKeyboardEvent writes keys that are not declared here, such as
  // "keyCode65". The modifiers start as false, so they can be read before the first key event.
  Context::define(Sym("pressed"), Value(Entity::create(rt::record(
                                      {{"strict", false}, {"shiftKey", false}, {"ctrlKey", false}, {"altKey", false}}))));
}

void Layer::reset() {
  // The timer and the listeners go first, so that no event reaches the layers while they are being
  // taken apart.
  if (run_->updateTimer) run_->updateTimer->stop();
  run_->updateTimer = nullptr;
  // The stage is held weakly; when it is already gone, there are no listeners left to take off it.
  if (rt::Ref<platform::Stage> s = run_->stage.lock()) {
    for (platform::ListenerId id : run_->stageListeners) s->off(id);
  }
  run_->stageListeners.clear();
  if (Root::container() && run_->clipListener) Root::container()->off(run_->clipListener);
  run_->clipListener = 0;
  run_->clip = Value();
  // Moved out of `run_` before anything is dropped, so code called by the drops finds no list and
  // forEachLayer has nothing to walk.
  if (Ref<Collection> list = std::move(run_->list)) {
    // The layers are held here because the collection is dropped before they are, and each still
    // has to leave its display parent.
    std::vector<Ref<Layer>> layers;
    list->forEachItem([&](const Value& v) {
      if (auto* l = v.as<Layer>()) layers.emplace_back(l);
    });
    list->drop();
    for (const auto& l : layers) {
      if (l->display_ && l->display_->parent()) l->display_->parent()->removeChild(l->display_.get());
      l->drop();
    }
  }
  if (run_->topSprite && run_->topSprite->parent()) run_->topSprite->parent()->removeChild(run_->topSprite.get());
  run_->topSprite = nullptr;
  Root::container() = nullptr;
  run_->events = nullptr;
  run_->stage.reset();
  run_->mouse = Point{};
  run_->mouseOverButton = nullptr;
  run_->draggedItem = nullptr;
  run_->pendingMove.reset();
}

Ref<Layer> Layer::named(const Value& name) {
  // A null name, an unknown one and a call without a layer list all end in the error below; null
  // is not a possible answer.
  Value found = run_->list && !name.isNull() ? run_->list->lookup(name.isString() ? name.sym() : Sym(toString(name))) : Value();
  if (auto* l = found.as<Layer>()) return Ref<Layer>(l);
  throw rt::Error("There isn't layer named " + toString(name));
}

Point Layer::toRoot(Point stagePoint) { return Root::toRoot(stagePoint); }

Point Layer::toGlobal(Point rootPoint) { return Root::toGlobal(rootPoint); }

void Layer::onResize() {
  layer_detail::forEachLayer([](Layer& l) {
    l.call(Sym("resize"), Value());
    return true;
  });
}

// ---- Statics: tiles

int Layer::tileAxis(double v) {
  // Rounds down rather than towards zero, so the tiles on both sides of the origin are equally
  // wide: -1 falls in tile -1, not in tile 0.
  double t = std::floor(v / TILE_SIZE);
  // NaN would pass through the clamp unchanged, and converting it to int is undefined. The clamp
  // does the same service for infinities and huge values, which end at the outermost tile.
  if (std::isnan(t)) return 0;
  return static_cast<int>(std::clamp(t, double(-MAX_TILE_AXIS), double(MAX_TILE_AXIS)));
}

// Column 3 in row 2 gives 203. Different tiles can share a key, which costs only extra hit tests,
// because search() asks each listed button whether it is really hit.
int Layer::tile(Point p) { return tileAxis(p.x) + TILE_HASH_M * tileAxis(p.y); }

std::vector<int> Layer::tiles(const Rectangle& r) {
  std::vector<int> out;
  tiles(r, out);
  return out;
}

void Layer::tiles(const Rectangle& r, std::vector<int>& out) {
  out.clear();
  // Converted corners may come out swapped under rotation; the area is the same.
  double x0 = std::min(r.x, r.x + r.width), x1 = std::max(r.x, r.x + r.width);
  double y0 = std::min(r.y, r.y + r.height), y1 = std::max(r.y, r.y + r.height);
  // An area with an infinite or NaN edge covers no tiles at all, rather than a clamped range.
  if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return;
  // Both ends are included: a right edge lying exactly on a tile border also takes the next
  // column, and an area without size still takes one tile.
  int c0 = tileAxis(x0), c1 = tileAxis(x1), r0 = tileAxis(y0), r1 = tileAxis(y1);
  // The product is taken in 64 bits because two wide axes could overflow an int.
  if (int64_t(c1 - c0 + 1) * int64_t(r1 - r0 + 1) > MAX_TILES) {
    // A huge button: only the window around the origin, where the pointer can be, is listed.
    constexpr int lo = -TILE_WINDOW / 2, hi = TILE_WINDOW / 2 - 1;
    // Cuts the range down to TILE_WINDOW columns and rows around the origin; a window of 8 would
    // run from -4 to 3. An area that lies wholly outside the window leaves an empty range and gets
    // no tiles.
    c0 = std::max(c0, lo), c1 = std::min(c1, hi), r0 = std::max(r0, lo), r1 = std::min(r1, hi);
    if (c0 > c1 || r0 > r1) return;
  }
  out.reserve(size_t(c1 - c0 + 1) * size_t(r1 - r0 + 1));
  // The order, column by column and each from its top row down, must stay the same between calls:
  // Button::sameTiles compares the keys position by position to see whether anything changed.
  for (int c = c0; c <= c1; ++c)
    for (int row = r0; row <= r1; ++row) out.push_back(c + TILE_HASH_M * row);
}

// ---- Statics: dragging

void Layer::drag(const Value& item) {
  auto* e = item.as<Entity>();
  // Picking up the item already being dragged must not drop it first. Any other item ends the
  // current drag, and a value that is not an entity leaves nothing dragged.
  if (e && e == run_->draggedItem.get()) return;
  dropItem(Value());
  run_->draggedItem = e;
}

void Layer::dropItem(const Value& target) {
  if (!run_->draggedItem) return;
  // A null target drops whatever is dragged, as drag() needs. A given target counts only when it
  // is the current item, so a draggable that ends its own drag late cannot end another's.
  if (!target.isNull() && target.object() != static_cast<rt::Object*>(run_->draggedItem.get())) return;
  // Cleared before the calls: a "droppedOn" listener that drops the item, and so comes back here,
  // finds nothing dragged and returns.
  Ref<Entity> item = std::move(run_->draggedItem);
  Ref<Button> over = run_->mouseOverButton;
  // Called even when no button lies under the pointer; the item then receives null.
  item->call(Sym("droppedOn"), Value(over));
  if (over) over->call(Sym("itemDropped"), Value(item));
}

// ---- Statics: pointer

void Layer::autoUpdateMousePos(const Value&) {
  // A move already waiting is kept, since it will trigger the same search. A bare move suffices,
  // because the wrapper reads the pointer position from the stage and not from the event.
  if (!run_->pendingMove) run_->pendingMove.emplace(platform::events::mouseMove);
}

Value Layer::pendingMoveValue() {
  if (!run_->pendingMove) return Value();
  // A copy without the stage it was dispatched to: the record outlives the dispatch.
  const platform::MouseEvent& pending = *run_->pendingMove;
  platform::MouseEvent e(pending.type());
  e.stageX = pending.stageX;
  e.stageY = pending.stageY;
  e.localX = pending.localX;
  e.localY = pending.localY;
  e.delta = pending.delta;
  e.buttonDown = pending.buttonDown;
  e.ctrlKey = pending.ctrlKey;
  e.altKey = pending.altKey;
  e.shiftKey = pending.shiftKey;
  return platform::eventValue(e);
}

void Layer::setPendingMove(const Value& move) {
  if (move.isNull()) {
    run_->pendingMove.reset();
    return;
  }
  // Accepts the bare name "mouseMove" or a record of that type; with the name alone, the event's
  // fields keep their defaults.
  const Value type = move.isString() ? move : move.isTree() ? Dynamo::get(move, ORV_SYM("type")) : Value();
  // Only moves wait for the frame: a press, release or click is handled as it comes.
  if (!type.isString() || type.str() != "mouseMove") throw rt::Error("Invalid pending pointer move: " + toString(move));
  platform::MouseEvent e(platform::events::mouseMove);
  if (move.isTree()) {
    auto number = [&](const char* key) { return rt::numericValue(Dynamo::get(move, Sym(key))); };
    auto flag = [&](const char* key) { return toBool(Dynamo::get(move, Sym(key))); };
    e.stageX = number("stageX");
    e.stageY = number("stageY");
    e.localX = number("localX");
    e.localY = number("localY");
    e.delta = Value(number("delta")).intValue();
    e.buttonDown = flag("buttonDown");
    e.ctrlKey = flag("ctrlKey");
    e.altKey = flag("altKey");
    e.shiftKey = flag("shiftKey");
  }
  run_->pendingMove = e;
}

void Layer::handlePendingMove() {
  if (!run_->pendingMove) return;
  // Copied because a listener may replace or clear the pending move. It stays pending meanwhile,
  // so refreshes requested by the search itself add nothing and end with the reset below;
  // otherwise each search could call for another in the next frame.
  platform::MouseEvent e = *run_->pendingMove;
  handleMouseEventWrapper(e);
  run_->pendingMove.reset();
}

void Layer::handleMouseEventWrapper(const platform::MouseEvent& event) {
  namespace ev = platform::events;
  const platform::EventType type = event.type();
  if (type == ev::mouseMove) {
    // Read from the stage, so moves made by autoUpdateMousePos work like real ones. Without a
    // stage the last known position stays.
    if (rt::Ref<platform::Stage> s = run_->stage.lock()) run_->mouse = s->mousePosition();
    if (Ref<Events> events = run_->events) events->emit(layer_detail::symMouseMove(), Value(run_->mouse));
    // The dragged item hears the move before the hover search runs, so its element has already
    // moved when the search looks for the button beneath.
    if (Ref<Entity> item = run_->draggedItem) item->call(layer_detail::symMouseMove(), Value(run_->mouse));
  } else if (type == ev::mouseDown || type == ev::mouseUp || type == ev::click) {
    catchUpWithPointer();
  }
  handleMouseEvent(event);
}

void Layer::catchUpWithPointer() {
  // Moves wait for the frame, but a press must not: a jump of the pointer and a press at once (a
  // touch screen, a tablet, a remote desktop, automation) reach the stage in one batch, and a press
  // may come with no move before it at all. Either way the press acts on what lies under its own
  // position, so the hover search runs for it now, and the hover states follow.
  rt::Ref<platform::Stage> stage = run_->stage.lock();
  const bool moved = stage && !(stage->mousePosition() == run_->mouse);
  // With the pointer where the last search saw it and no move waiting, the hovered button still
  // holds and the search is spared.
  if (!moved && !run_->pendingMove) return;
  // Cleared first: a refresh that the search itself asks for waits for the next frame.
  run_->pendingMove.reset();
  // Does not come back here: a move takes the first branch of the wrapper.
  handleMouseEventWrapper(platform::MouseEvent(platform::events::mouseMove));
}

Button* Layer::search(Point stagePoint) {
  Ref<Layer> self(this);
  // Two coordinate systems are in play: the local point finds the tile and goes to the layer's own
  // listeners, while Button::hit expects the stage point.
  Point lp = display_ ? display_->globalToLocal(stagePoint) : stagePoint;
  call(layer_detail::symMouseMove(), Value(lp));
  // A disabled layer still hears "mouseMove" above, but finds no button and sends no "rollOver" or
  // "rollOut".
  if (!enabled_) return nullptr;
  // `hits_` and `hitButtons_` run in parallel: the position chosen() returns for the one picks the
  // button from the other.
  hits_.clear();
  hitButtons_.clear();
  // Buttons on the dragged element are passed over. It follows the pointer and would otherwise
  // hide the button it is about to be dropped on.
  Entity* draggedNexus = run_->draggedItem ? run_->draggedItem->nexus() : nullptr;
  auto it = tileIndex_.find(tile(lp));
  if (it != tileIndex_.end()) {
    // The tile's list may change while buttons answer; walk a copy of the pointers, kept alive.
    layer_detail::Scratch<Ref<Button>> candidates;
    candidates->assign(it->second.begin(), it->second.end());
    for (const auto& b : *candidates) {
      if (draggedNexus && b->nexus() == draggedNexus) continue;
      const Button::Hit hit = b->hit(stagePoint);
      if (hit.display) {
        hits_.push_back(hit);
        hitButtons_.push_back(b.get());
      }
    }
  }
  // Both changes are worked out before any listener runs, since listeners may alter
  // `mouseOverButtons_`. With A and B hovered before and B and C hit now, C is rolled over, A is
  // rolled out and B hears nothing.
  layer_detail::Scratch<Ref<Button>> hitNow, rolledOver, rolledOut;
  hitNow->assign(hitButtons_.begin(), hitButtons_.end());
  for (const auto& b : *hitNow)
    if (std::find(mouseOverButtons_.begin(), mouseOverButtons_.end(), b) == mouseOverButtons_.end()) rolledOver->push_back(b);
  for (const auto& b : mouseOverButtons_)
    if (std::find(hitNow->begin(), hitNow->end(), b) == hitNow->end()) rolledOut->push_back(b);
  Button* found = nullptr;
  // A picture under the pointer wins over the reach of a button drawn above it, so every point an
  // item shows orders that item; a reach takes only the points where no picture is hit, and where
  // reaches meet, the nearest foot's, so a still pointer beside a small item keeps it while the
  // pictures around move.
  if (!hits_.empty()) found = hitButtons_[layer_detail::chosen(hits_)];
  // Keeps the chosen button alive through the calls below, so that asking it afterwards whether it
  // was dropped is still valid.
  Ref<Button> keepFound(found);
  for (const auto& b : *rolledOver) {
    mouseOverButtons_.push_back(b);
    b->call(Sym("rollOver"), Value());
  }
  for (const auto& b : *rolledOut) {
    // Looked up again, because an earlier listener may have dropped this button, and forgetButton
    // then has already taken it out.
    auto pos = std::find(mouseOverButtons_.begin(), mouseOverButtons_.end(), b);
    if (pos != mouseOverButtons_.end()) mouseOverButtons_.erase(pos);
    b->call(Sym("rollOut"), Value());
  }
  // The buttons answered through entity writes, which may have dropped one of them.
  if (found && found->isDropped()) found = nullptr;
  return found;
}

void Layer::handleMouseEvent(const platform::MouseEvent& event) {
  namespace ev = platform::events;
  platform::EventType type = event.type();
  if (type == ev::mouseMove) {
    Ref<Button> found;
    // Stops at the first layer with a hit, or at an enabled modal layer even without one. Layers
    // below are not searched, so their buttons get no "rollOver" or "rollOut" from this move.
    layer_detail::forEachLayer([&](Layer& l) {
      Button* b = l.search(run_->mouse);
      // A disabled layer takes no part in the search, even when it is modal.
      if (b || (l.modal_ && l.enabled_)) {
        found = b;
        return false;
      }
      return true;
    });
    // Moving about within one button sends nothing further.
    if (found.get() == run_->mouseOverButton.get()) return;
    // The order matters, as dispatchEvent sends to the current `mouseOverButton`: "mouseOut" goes
    // out while it is still the old one, "mouseOver" once it is the new one. Either may be null,
    // and the layers hear the event all the same.
    dispatchEvent(Sym("mouseOut"));
    // The old button's "mouseOut" may have dropped the one found.
    if (found && found->isDropped()) found = nullptr;
    run_->mouseOverButton = found;
    dispatchEvent(Sym("mouseOver"));
  } else if (type == ev::click) {
    dispatchEvent(Sym("click"));
  } else if (type == ev::mouseDown) {
    dispatchEvent(Sym("mouseDown"));
  } else if (type == ev::mouseUp) {
    dispatchEvent(Sym("mouseUp"));
  }
}

void Layer::dispatchEvent(Sym type) {
  // A dropped button is sent nothing, and is hovered no longer.
  if (run_->mouseOverButton && run_->mouseOverButton->isDropped()) run_->mouseOverButton = nullptr;
  Ref<Button> over = run_->mouseOverButton;
  // During a drag the hovered button gets no plain pointer events. Entering and leaving are told
  // to both sides under drag names, each receiving the other as the value.
  if (Ref<Entity> item = run_->draggedItem) {
    const std::string& t = type.str();
    if (t == "mouseOver") {
      if (over) over->call(Sym("dragOver"), Value(item));
      item->call(Sym("draggedOver"), Value(over));
    } else if (t == "mouseOut") {
      if (over) over->call(Sym("dragOut"), Value(item));
      item->call(Sym("draggedOut"), Value(over));
    } else if (t == "mouseUp" || t == "click" || t == "mouseDown") {
      // Presses go to the dragged item alone. With a Draggable's default switchers the "mouseUp"
      // sent here writes "dragging" false, which leads to dropItem and there tells the button
      // beneath.
      item->call(type, Value());
    }
  } else if (over) {
    over->call(type, Value());
  }
  // Read again, not taken from `over`: a listener may have dropped the button, and forgetButton
  // then has cleared it.
  Value overValue(run_->mouseOverButton);
  layer_detail::forEachLayer([&](Layer& l) {
    l.call(type, overValue);
    // The layers hear the event from the top down, and a modal one is the last to be told.
    return !l.modal_;
  });
}

void Layer::handleMouseLeave() {
  // A move left waiting would otherwise run in the next frame and search again after the pointer
  // has gone.
  run_->pendingMove.reset();
  dispatchEvent(Sym("mouseOut"));
  // Cleared after the dispatch, which needs it to know which button to tell.
  run_->mouseOverButton = nullptr;
}

void Layer::forgetButton(Button* button) {
  if (!button) return;
  // Button::onDropped comes here so that no hover state keeps the button. It is removed silently,
  // without "mouseOut" or "rollOut"; its tiles are left to unregisterButton.
  if (run_->mouseOverButton.get() == button) run_->mouseOverButton = nullptr;
  layer_detail::forEachLayer([&](Layer& l) {
    auto& set = l.mouseOverButtons_;
    set.erase(std::remove_if(set.begin(), set.end(), [button](const Ref<Button>& b) { return b.get() == button; }),
              set.end());
    return true;
  });
}

// ---- Statics: keyboard

void Layer::handleKeyboardEvent(const platform::KeyboardEvent& event) {
  using layer_detail::pressedValue;
  const std::pair<const char*, bool> flags[] = {
      {"shiftKey", event.shiftKey}, {"altKey", event.altKey}, {"ctrlKey", event.ctrlKey}};
  // The modifiers are written before the key, so a listener for the key already sees the right
  // Shift, Alt and Ctrl. A flag that has not changed is not written again, which spares its
  // listeners while the key is held.
  for (const auto& [name, on] : flags) {
    Value held = pressedValue(name);
    if (held.isNull() || !dynEquals(held, Value(on))) Context::call(Sym(std::string("pressed.") + name), Value(on));
  }
  bool down = event.type() == platform::events::keyDown;
  std::string code = std::to_string(event.keyCode);
  // Key 65 writes "pressed.keyCode65", true while it is down, whereas "pressed.keyCode" below
  // holds the number of the last key pressed. Both are set before "keyDown" goes out, so its
  // listeners can read them.
  Context::call(Sym("pressed.keyCode" + code), Value(down));
  if (down) {
    Context::call(Sym("pressed.keyCode"), Value(event.keyCode));
    Context::emit(Sym("keyDown"), Value(event.keyCode));
  } else {
    Context::emit(Sym("keyUp"), Value(event.keyCode));
  }
  int c = event.charCode;
  // Zero means that the key produces no character.
  if (c != 0) {
    std::string charKey = "charCode" + std::to_string(c);
    Value held = pressedValue(charKey);
    // A held key that repeats writes its character state only once, though "pressed.charCode"
    // below is written for every press event.
    if (held.isNull() || !dynEquals(held, Value(down))) {
      Context::call(Sym("pressed." + charKey), Value(down));
      // Named by the lower-case character, so codes 65 and 97 both write "pressed.char_a" and a
      // listener need not care about Shift.
      Context::call(Sym("pressed.char_" + layer_detail::utf8Of(c)), Value(down));
    }
    if (down) Context::call(Sym("pressed.charCode"), Value(c));
  }
}

}  // namespace orv::display::ui
