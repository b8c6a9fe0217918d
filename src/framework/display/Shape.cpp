/*
 * Collects drawing parameters in one map and paints from that map. A write to a drawing key is
 * wrapped by `forward` and sent to `draw`, where `set_draw` merges it and the `draw` listener
 * books a single enter-frame hook. The hook runs `drawRoutine`, which calls the painter, reports
 * the new contents and clears the hook so that a later write can book the next drawing.
 */
#include "framework/display/Shape.h"

#include "framework/Dynamo.h"
#include "framework/closures/ProxyHook.h"
#include "framework/display/Alignment.h"
#include "framework/display/Spatial.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"

namespace orv::display {

namespace {

const Sym* shapeDrawingKeys() {
  static const Sym keys[] = {Sym("radius"),   Sym("rect"),      Sym("lineColor"), Sym("lineAlpha"),
                             Sym("lineThickness"), Sym("fillColor"), Sym("fillAlpha"), Sym("lines")};
  return keys;
}
// Must equal the number of entries in `shapeDrawingKeys`, which returns a bare pointer without a
// length.
constexpr size_t kShapeDrawingKeys = 8;

// A drawing parameter, or null when absent; a null entry counts as absent.
Value drawParam(const Value& d, Sym key) { return d.isNull() ? Value() : Dynamo::get(d, key); }

double drawNumberOr(const Value& v, double dflt) { return v.isNumber() ? v.floatValue() : dflt; }

// Keeps the low 24 bits, so an alpha byte in the number is dropped and −1 becomes 0xFFFFFF.
uint32_t drawColorOr(const Value& v, uint32_t dflt) {
  return v.isNumber() ? static_cast<uint32_t>(v.intValue()) & 0xFFFFFF : dflt;
}

// A polyline point: an array [x, y] (a missing coordinate is 0) or a point.
bool polylineVertex(const Value& v, Point& out) {
  if (v.isPoint()) {
    out = v.pointValue();
    return true;
  }
  // False tells the caller to skip the vertex. An empty array still counts as a vertex, at (0, 0).
  if (!v.isListLike()) return false;
  std::vector<Value> xy = rt::itemsOf(v);
  out = {xy.size() > 0 ? xy[0].floatValue() : 0, xy.size() > 1 ? xy[1].floatValue() : 0};
  return true;
}

}  // namespace

ORV_DEFINE_CLASS(Shape, "display.Shape") {
  c.field("_drawHook", &Shape::drawHook_)
      .field("painter", &Shape::painter_)
      .property("draw", [](Shape& s) { return s.draw_; }, &Shape::set_draw)
      .field("lines", &Shape::lines_)
      .field("fillAlpha", &Shape::fillAlpha_)
      .field("fillColor", &Shape::fillColor_)
      .field("lineThickness", &Shape::lineThickness_)
      .field("lineAlpha", &Shape::lineAlpha_)
      .field("lineColor", &Shape::lineColor_)
      .field("radius", &Shape::radius_)
      .field("rect", &Shape::rect_)
      .method("defaultPainter", &Shape::defaultPainter)
      .method("drawRoutine", &Shape::drawRoutine)
      .method("set_draw", &Shape::set_draw);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Shape>(rt::arg(a, 0))); });
}

// A null `display_` fails both casts and so gives null as well.
platform::Graphics* Shape::graphics() const {
  if (auto* s = dynamic_cast<platform::Sprite*>(display_.get())) return &s->graphics();
  if (auto* s = dynamic_cast<platform::Shape*>(display_.get())) return &s->graphics();
  return nullptr;
}

void Shape::construct(const Value& params) {
  Ref<Shape> self(this);
  radius_ = 0;
  painter_ = Dynamo::get(params, ORV_SYM("painter"));
  if (painter_.isNull()) {
    // The shape owns its painter, so a strong reference from the painter back to the shape would
    // keep both alive for ever.
    Weak<Shape> weak(this);
    painter_ = Value(rt::fn([weak](Value g, Value d) {
      if (Shape* s = weak.get()) s->defaultPainter(g, d);
    }));
  }

  // Writing a radius of 8 calls `draw` with the one-entry map {radius: 8}, which leaves the other
  // parameters in the merged map as they were.
  auto forward = [](Sym key) {
    return [key](Element& e, const Value& v) {
      auto one = rt::Dict::makeHash();
      one->set(key, v);
      e.call(ORV_SYM("draw"), Value(one));
    };
  };
  auto on = rt::Dict::makeRecord();
  for (size_t i = 0; i < kShapeDrawingKeys; ++i) on->set(shapeDrawingKeys()[i], bound(forward(shapeDrawingKeys()[i])));
  // The hook also marks that a drawing is pending. A second write before the frame finds it set
  // and returns, yet its value is in the map by the time the painter runs.
  on->set(ORV_SYM("draw"), bound([](Shape& s, const Value&) {
            if (s.drawHook_) return;
            s.drawHook_ = closures::ProxyHook::native(
                s.display_, "enterFrame",
                rt::whileAlive(&s, [](Shape& shape, const Value&) { shape.drawRoutine(); }), true);
          }));
  Value defaults = rt::record({{"pivot", Alignment::Center()}, {"autoBounds", true}, {"on", Value(on)}});
  static const Value excluded = rt::array({"painter"});
  Element::construct(Dynamo::m(defaults, Dynamo::exclude(params, excluded)));
  // Paints at once instead of waiting for an enter-frame, and thereby also resets `drawHook_` if
  // the keys applied above had set it.
  drawRoutine();
}

// Answers the argument, not the merged map.
Value Shape::set_draw(const Value& value) {
  if (draw_.isNull()) draw_ = Value(rt::Dict::makeHash());
  // Merging a map into itself (a record written over the map it merged into) changes nothing.
  if (!value.same(draw_)) Dynamo::merge(draw_, value);
  return value;
}

void Shape::drawRoutine(const Value&) {
  Ref<Shape> self(this);
  platform::Graphics* g = graphics();
  // The painter is called even without graphics, so a custom one must cope with null as its first
  // argument.
  Value graphicsValue = g ? Value(static_cast<rt::Object*>(g)) : Value();
  painter_(graphicsValue, draw_);
  call(ORV_SYM("contentUpdated"), Value());
  // Cleared last. While a drawing runs from the hook, a `draw` write by the painter goes into the
  // map but books no further drawing.
  drawHook_ = nullptr;
}

void Shape::defaultPainter(const Value& graphics, const Value& d) {
  auto* g = graphics.as<platform::Graphics>();
  if (!g) return;
  g->clear();
  Value thickness = drawParam(d, ORV_SYM("lineThickness"));
  Value alpha = drawParam(d, ORV_SYM("lineAlpha"));
  // The line's alpha defaults to 0 unless a thickness is given. A map with just `lineColor`
  // therefore shows no line, while {lineThickness: 2} gives a black line of thickness 2 at alpha
  // 1.
  g->lineStyle(drawNumberOr(thickness, 1), drawColorOr(drawParam(d, ORV_SYM("lineColor")), 0),
               drawNumberOr(alpha, thickness.isNull() ? 0 : 1), true);

  // Polylines take precedence: once `lines` is present, the fill, `radius` and `rect` are ignored.
  // A value that is not a list leaves the graphics cleared.
  Value lines = drawParam(d, ORV_SYM("lines"));
  if (!lines.isNull()) {
    if (!lines.isListLike()) return;
    rt::forEachItem(lines, [&](const Value& line) {
      if (!line.isListLike()) return;
      bool first = true;
      rt::forEachItem(line, [&](const Value& v) {
        Point p;
        if (!polylineVertex(v, p)) return;
        // The first usable vertex of each line moves the pen, so separate lines are not joined.
        // Skipped entries before it do not count.
        if (first) {
          g->moveTo(p.x, p.y);
        } else {
          g->lineTo(p.x, p.y);
        }
        first = false;
      });
    });
    return;
  }

  g->beginFill(drawColorOr(drawParam(d, ORV_SYM("fillColor")), 0), drawNumberOr(drawParam(d, ORV_SYM("fillAlpha")), 1));
  double r = drawNumberOr(drawParam(d, ORV_SYM("radius")), 0);
  // `rect` holds a size, with x as the width and y as the height. `toPoint` throws on a value that
  // cannot be read as a point.
  std::optional<Point> size = Spatial::toPoint(drawParam(d, ORV_SYM("rect")));
  if (!size) {
    // Centred at (r, r), so that the circle starts at the origin like the rectangles: radius 10
    // covers 0 to 20 on both axes. Without a size or a positive radius nothing is filled.
    if (r > 0) g->drawCircle(r, r, r);
  } else if (r <= 0) {
    g->drawRect(0, 0, size->x, size->y);
  } else {
    g->drawRoundRect(0, 0, size->x, size->y, r, r);
  }
  g->endFill();
}

}  // namespace orv::display
