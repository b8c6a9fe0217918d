#include "framework/display/ui/Button.h"

#include <cmath>
#include <limits>

#include "framework/Dynamo.h"
#include "framework/Wire.h"
#include "framework/closures/Call.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/Element.h"
#include "framework/display/Spatial.h"
#include "framework/display/Utils.h"
#include "framework/display/ui/Layer.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::display::ui {

using containers::CUpdate;

ORV_DEFINE_CLASS(Button, "display.ui.Button") {
  c.field("_tileUpdateRequests", &Button::tileUpdateRequests_)
      .property("_tileUpdateHook", [](Button& b) { return b.tileUpdatePending() ? Value(b.tileTimer_) : Value(); })
      .field("tiles", &Button::tiles_)
      .field("pixelWise", &Button::pixelWise_)
      .field("layer", &Button::layer_)
      .field("mouseOverFlag", &Button::mouseOverFlag_)
      .field("trapRadius", &Button::trapRadius_)
      .field("selected", &Button::selected_)
      .field("enabled", &Button::enabled_)
      .method("touched", [](Button& b, Value p) -> Value {
        return Value(b.touched(Spatial::toPoint(p).value_or(Point{})));
      })
      .method("onDropped", &Button::onDropped)
      .method("updateLayer", &Button::updateLayer)
      .method("updateTiles", &Button::updateTiles);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Button>(rt::arg(a, 0))); });
}

namespace button_detail {

Value writeFlag(const Weak<Button>& weak, bool on) {
  return Value(rt::fn([weak, on](Value) {
    if (Button* b = weak.get()) {
      Ref<Button> keep(b);
      b->call(Sym("mouseOverFlag"), Value(on));
    }
  }));
}

}  // namespace button_detail

void Button::construct(const Value& params) {
  Ref<Button> self(this);
  trapRadius_ = 0;
  tileUpdateRequests_ = 0;
  Weak<Button> weak(this);
  Value tilesChanged = rt::whileAlive(this, &Button::updateTiles);
  auto both = [](Value a, Value b) { return WireIn::And(rt::array({std::move(a), std::move(b)})); };
  Value defaults = rt::record({
      {"enabled", true},
      {"selected", false},
      {"pixelWise", false},
      {"traitName", "Button"},
      {"on", rt::record({{"hub", tilesChanged},
                         {"globalPos", tilesChanged},
                         {"pivot", tilesChanged},
                         {"dimensions", tilesChanged},
                         {"visible", tilesChanged},
                         {"layer.resize", tilesChanged},
                         {"dropped", rt::whileAlive(this, &Button::onDropped)},
                         {"mouseOver", button_detail::writeFlag(weak, true)},
                         {"mouseOut", button_detail::writeFlag(weak, false)},
                         {"parentChain", rt::whileAlive(this, &Button::updateLayer)}})},
      {"triggers", rt::record({{"disabled", WireIn::Match("enabled", false)}})},
      {"states",
       rt::record({
           {"up", rt::record({{"triggers", rt::record({{"over", "mouseOver"}})}})},
           {"over", rt::record({{"triggers", rt::record({{"up", "mouseOut"}, {"down", "mouseDown"}})}})},
           {"down", rt::record({{"triggers", rt::record({{"up", "mouseOut"}, {"over", "mouseUp"}})}})},
           {"disabled",
            rt::record({{"triggers",
                         rt::record({{"up", both(WireIn::Match("enabled", true), WireIn::Match("mouseOverFlag", false))},
                                     {"over", both(WireIn::Match("enabled", true),
                                                   WireIn::Match("mouseOverFlag", true))}})}})},
       })},
      {"state", "up"},
  });
  Value merged = Dynamo::mergeTrees(rt::array({defaults, params}), true);
  static const Value selectedKey = rt::array({"selected"});
  Machine::construct(Dynamo::exclude(merged, selectedKey));
  // Written once the machine and its states exist.
  apply(Dynamo::extract(merged, selectedKey));
}

void Button::drop() {
  if (isDropped()) return;
  Ref<Button> self(this);
  Machine::drop();
  // Leaving the layer must not depend on the "dropped" handler, which a description may replace.
  onDropped();
}

Layer* Button::layer() const { return layer_.get(); }

// ---- Hit test

platform::DisplayObject* Button::hostDisplay() {
  if (auto* e = dynamic_cast<Element*>(nexus())) return e->display();
  return lookup(Sym("display")).as<platform::DisplayObject>();
}

std::optional<platform::Rectangle> Button::hostBounds() {
  if (auto* e = dynamic_cast<Element*>(nexus())) return e->globalBounds();
  Value b = lookup(Sym("globalBounds"));
  return b.isNull() ? std::nullopt : Spatial::toRect(b);
}

platform::DisplayObject* Button::touched(Point p) { return hit(p).display; }

Button::Hit Button::hit(Point p) {
  if (!enabled_) return {};
  auto* host = dynamic_cast<Element*>(nexus());
  bool visible = host ? host->get_reallyVisible() : toBool(lookup(Sym("reallyVisible")));
  if (!visible) return {};
  platform::DisplayObject* d = host ? host->display() : hostDisplay();
  if (!d) return {};
  // The picture is asked first, so the layer can tell a point the button shows from one that only
  // its reach takes.
  Point local;
  bool haveLocal = false;
  std::optional<platform::Rectangle> b = host ? std::optional(host->globalBounds()) : hostBounds();
  if (b && b->contains(p.x, p.y)) {
    if (!pixelWise_) return {d, true};
    local = d->globalToLocal(p);
    haveLocal = true;
    if (Utils::getPixel32(*d, local) != 0) return {d, true};
  }
  if (trapRadius_ > 0) {
    if (!haveLocal) local = d->globalToLocal(p);
    Point s = host ? host->pivotShift() : Spatial::toPoint(lookup(Sym("_pivotShift"))).value_or(Point{});
    if (std::hypot(local.x - s.x, local.y - s.y) < trapRadius_) {
      const Point foot = d->localToGlobal(s);
      return {d, false, std::hypot(p.x - foot.x, p.y - foot.y)};
    }
  }
  return {};
}

// ---- Tiles

void Button::updateTiles(const Value&) {
  // The count may have been written by name with any number.
  if (tileUpdateRequests_ < std::numeric_limits<int>::max()) ++tileUpdateRequests_;
  if (tileUpdateRequests_ <= MAX_POSTPONED) {
    // One timer per button, restarted by every request: a sliding host asks every frame, and a
    // new delayed call each time would cost a timer and its closures per frame.
    if (!tileTimer_) {
      tileTimer_ = platform::Timer::make(TILE_UPDATE_DELAY * 1000, 1);
      Weak<Button> weak(this);
      tileTimer_->on(platform::Timer::timerCompleteEvent(), [weak](platform::Event&) {
        if (Button* b = weak.get()) {
          Ref<Button> keep(b);
          b->refreshTiles();
        }
      });
    }
    tileTimer_->reset();
    tileTimer_->start();
    return;
  }
  refreshTiles();
}

void Button::refreshTiles() {
  if (isDropped()) return;
  Ref<Button> self(this);
  // Not attached to an element yet: nothing to register.
  if (!hub()) return;
  std::optional<platform::Rectangle> b = hostBounds();
  if (!b) return;
  if (trapRadius_ > 0) {
    // The trap circle is centred on the pivot, so its square is too; otherwise part of the circle
    // could lie in tiles the button is not registered under.
    auto* host = dynamic_cast<Element*>(nexus());
    Point s = host ? host->pivotShift() : Spatial::toPoint(lookup(Sym("_pivotShift"))).value_or(Point{});
    platform::Rectangle square{s.x - trapRadius_, s.y - trapRadius_, 2 * trapRadius_, 2 * trapRadius_};
    *b = b->unionWith(Spatial::globalRect(hostDisplay(), square));
  }
  Layer* l = layer();
  if (l) {
    l->localTiles(*b, tileKeys_);
    // A moving button refreshes every frame while its tiles rarely change: the written array is
    // only built when they do.
    if (sameTiles(tileKeys_)) {
      tileUpdateRequests_ = 0;
      return;
    }
  }
  Value keys;
  if (l) {
    auto a = rt::Array::make();
    a->items().reserve(tileKeys_.size());
    for (int k : tileKeys_) a->push(Value(k));
    keys = Value(a);
  }
  if (tiles_.isNull() || !Dynamo::contains(tiles_, keys, Value(true))) call(ORV_SYM("tiles"), keys);
  tileUpdateRequests_ = 0;
}

bool Button::sameTiles(const std::vector<int>& keys) const {
  // Only the common case, the array this button wrote, in the same order; anything else goes the
  // general way.
  const rt::Array* held = tiles_.array();
  if (!held || held->size() != keys.size()) return false;
  const std::vector<Value>& items = held->items();
  for (size_t i = 0; i < keys.size(); ++i)
    if (!items[i].isInt() || items[i].intValue() != keys[i]) return false;
  return true;
}

// ---- Layer membership

void Button::updateLayer(const Value&) {
  Ref<Button> self(this);
  Value p = lookup(Sym("parent"));
  while (!p.isNull() && !p.as<Layer>()) {
    auto* e = p.as<Entity>();
    p = e ? e->lookup(Sym("parent")) : Value();
  }
  Ref<Layer> old(layer_.get());
  if (old && old.get() != p.as<Layer>()) {
    old->apply(rt::record({{"buttons", CUpdate::Remove(rt::array({Value(this)}))}}));
  }
  call(Sym("layer"), p);
  if (Ref<Layer> now{layer_.get()}) now->apply(rt::record({{"buttons", CUpdate::Append(rt::array({Value(this)}))}}));
}

void Button::onDropped(const Value&) {
  Ref<Button> self(this);
  if (tileTimer_) tileTimer_->stop();
  Layer::forgetButton(this);
  if (Ref<Layer> l{layer_.get()}) {
    // Cleared first: a dropping host no longer passes the collection's write of "layer" on to us.
    layer_.reset();
    l->apply(rt::record({{"buttons", CUpdate::Remove(rt::array({Value(this)}))}}));
  }
}

}  // namespace orv::display::ui
