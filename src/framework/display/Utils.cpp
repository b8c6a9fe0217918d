/*
 * Paints vector drawings into bitmaps, reads a pixel, waits for an object's stage and sorts
 * display objects by depth. Both bitmap makers draw into a temporary shape, size a transparent
 * bitmap through `bitmapSide` and render the shape into it. `staticClass` wraps the functions for
 * callers that hold plain values, adding conversions and null checks.
 */
#include "framework/display/Utils.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "framework/display/Spatial.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"

namespace orv::display {

namespace {

// Truncates toward zero: 12.7 gives 12 and 0.9 gives 0. The clamp keeps the value within an int,
// as converting a larger double is undefined; NaN would pass through a clamp, so it is ruled out
// first.
int bitmapSide(double v) {
  if (!std::isfinite(v)) throw rt::Error("Invalid bitmap size");
  return static_cast<int>(std::trunc(std::clamp(v, -1e9, 1e9)));
}

}  // namespace

rt::Ref<platform::BitmapData> Utils::rectBitmap(uint32_t color, double width, double height, double alpha) {
  auto shape = rt::make<platform::Shape>();
  shape->graphics().beginFill(color & 0xFFFFFF, alpha);
  shape->graphics().drawRect(0, 0, width, height);
  shape->graphics().endFill();
  // The rectangle is drawn at full size but the bitmap is truncated: a width of 10.6 gives 10
  // columns.
  auto bitmap = rt::make<platform::BitmapData>(bitmapSide(width), bitmapSide(height), true, 0);
  bitmap->draw(*shape);
  return bitmap;
}

rt::Ref<platform::BitmapData> Utils::aBitmap(const std::function<void(platform::Graphics&)>& draw) {
  auto shape = rt::make<platform::Shape>();
  draw(shape->graphics());
  platform::Rectangle r = shape->getBounds(shape.get());
  auto bitmap = rt::make<platform::BitmapData>(bitmapSide(r.width), bitmapSide(r.height), true, 0);
  // Moves the drawing's top left corner to the bitmap's (0, 0). Bounds starting at (−5, 3) give a
  // shift of (5, −3); without it, whatever lies left of or above the origin would be cut off.
  platform::Matrix m = platform::Matrix::translation(-r.x, -r.y);
  bitmap->draw(*shape, &m);
  return bitmap;
}

uint32_t Utils::getPixel32(const DisplayObject& object, Point local) {
  // A point that is no place at all lies outside every drawing.
  if (!std::isfinite(local.x) || !std::isfinite(local.y)) return 0;
  return object.pixelAt(local);
}

void Utils::hookStage(DisplayObject& object, const Value& handler) {
  if (platform::Stage* stage = object.stage()) {
    rt::callIfFunction(handler, std::vector<Value>{Value(stage)});
    return;
  }
  // The listener lives in the object, so it may refer to the object directly.
  auto id = std::make_shared<platform::ListenerId>(0);
  DisplayObject* self = &object;
  *id = object.on(platform::events::addedToStage, [self, id, handler](platform::Event&) {
    // The id is shared because it is known only once `on` has returned; 0 marks the wait as over.
    // The listener is removed before the handler runs, so a handler that takes the object off the
    // stage and adds it again is not called twice.
    if (*id == 0) return;
    self->off(*id);
    *id = 0;
    rt::callIfFunction(handler, std::vector<Value>{Value(self->stage())});
  });
}

std::vector<DisplayObject*> Utils::globalDepthSort(const std::vector<DisplayObject*>& items) {
  if (items.size() <= 1) return items;
  // Each object's key is its tree's root and its path of child indices from that root. Comparing
  // keys lexicographically is a strict weak ordering, which std::sort needs: an ancestor (a prefix)
  // comes before its descendants, siblings by index, and trees by their root's identity.
  struct Key {
    const DisplayObject* root;
    std::vector<int> path;
    size_t index;
  };
  std::vector<Key> keys;
  keys.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    Key k{items[i], {}, i};
    // An object without a parent is its own root with an empty path. The walk collects indices
    // from the bottom up, so child 2 of the root's child 0 yields {2, 0}, reversed below to {0,
    // 2}.
    for (const DisplayObject* o = items[i]; o->parent(); o = o->parent()) {
      k.path.push_back(o->parent()->getChildIndex(o));
      k.root = o->parent();
    }
    std::reverse(k.path.begin(), k.path.end());
    keys.push_back(std::move(k));
  }
  // `std::less` orders unrelated pointers consistently, which a plain `<` does not promise.
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.root != b.root) return std::less<const DisplayObject*>()(a.root, b.root);
    return a.path < b.path;
  });
  std::vector<DisplayObject*> out;
  out.reserve(items.size());
  // Reading backwards puts the topmost first: the sorted paths {0}, {0, 2}, {1} come out as {1},
  // {0, 2}, {0}.
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) out.push_back(items[it->index]);
  return out;
}

const rt::ClassInfo& Utils::staticClass() {
  static const rt::ClassInfo& info = rt::defineStaticClass("display.Utils", [](rt::StaticsBuilder& c) {
    using V = const Value&;
    auto numberOr = [](V v, double dflt) { return v.isNull() ? dflt : rt::Conv<double>::from(v); };
    c.staticMethod("rectBitmap",
                   [numberOr](V color, V width, V height, V alpha) {
                     // The colour passes through a signed int, so a negative value keeps its bit
                     // pattern.
                     return Value(rectBitmap(static_cast<uint32_t>(rt::Conv<int32_t>::from(color)),
                                             numberOr(width, 1), numberOr(height, 1), numberOr(alpha, 1)));
                   })
        .staticMethod("aBitmap",
                      [](V draw) {
                        if (!draw.isFunction()) throw rt::Error("Null function call");
                        return Value(aBitmap([&](platform::Graphics& g) {
                          draw(Value(static_cast<rt::Object*>(&g)));
                        }));
                      })
        .staticMethod("getPixel32",
                      [](V object, V point) {
                        DisplayObject* o = Spatial::displayOf(object);
                        // `displayOf` answers null for a null value, so this must come before the
                        // dereference. A null point, by contrast, reads the origin.
                        if (!o) throw rt::Error("Null object reference");
                        // An Int, as the 32-bit pattern of the colour.
                        return static_cast<int32_t>(getPixel32(*o, Spatial::toPoint(point).value_or(Point{})));
                      })
        .staticMethod("hookStage",
                      [](V object, V handler) {
                        DisplayObject* o = Spatial::displayOf(object);
                        if (!o) throw rt::Error("Null object reference");
                        hookStage(*o, handler);
                      })
        .staticMethod("globalDepthSort", [](V items) {
          std::vector<Value> values = rt::itemsOf(items);
          auto out = rt::List::make();
          // A single value is returned without a cast, like the shortcut in `globalDepthSort`;
          // with two or more, a null or foreign value throws.
          if (values.size() == 1) {
            out->add(values[0]);
            return Value(out);
          }
          std::vector<DisplayObject*> objects;
          objects.reserve(values.size());
          for (const Value& v : values) {
            DisplayObject* o = Spatial::displayOf(v);
            if (!o) throw rt::Error("Invalid cast");
            objects.push_back(o);
          }
          for (DisplayObject* o : globalDepthSort(objects)) out->add(Value(o));
          return Value(out);
        });
  });
  return info;
}

}  // namespace orv::display
