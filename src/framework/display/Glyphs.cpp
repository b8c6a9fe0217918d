#include "framework/display/Glyphs.h"

#include <algorithm>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/BitmapFont.h"
#include "framework/display/Horizontal.h"
#include "platform/display/Bitmap.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"

namespace orv::display {

ORV_DEFINE_CLASS(Glyphs, "display.Glyphs") {
  c.field("utfInput", &Glyphs::utfInput_)
      .field("multiAlign", &Glyphs::multiAlign_)
      .field("interval", &Glyphs::interval_)
      .property("glyphs", [](Glyphs& g) { return g.glyphs_; }, &Glyphs::set_glyphs)
      .field("lines", &Glyphs::lines_)
      .method("updateText", &Glyphs::updateText)
      .method("set_glyphs", &Glyphs::set_glyphs);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Glyphs>(rt::arg(a, 0))); });
}

void Glyphs::construct(const Value& params) {
  Ref<Glyphs> self(this);
  interval_ = Point{0, 0};
  Value redraw = bound([](Element& e, const Value&) { static_cast<Glyphs&>(e).updateText(); });
  // A list passes; null is no lines (rather than a row reading "null"); anything else is one row.
  Value listGuard = rt::fn([](Value v) -> Value {
    if (v.isListLike()) return GResult::Valid();
    return GResult::Constrained(v.isNull() ? Value(rt::Array::make()) : rt::array({Value(toString(v))}), Value("list"));
  });
  Value defaults = rt::record({
      {"utfInput", true},
      {"on", rt::record({{"lines", redraw}, {"glyphs", redraw}, {"interval", redraw}, {"multiAlign", redraw}})},
      {"guards", rt::record({{"children", Entity::invalidate(Value())}, {"lines", listGuard}})},
      {"pivot", Alignment::Center()},
      {"autoBounds", true},
  });
  Element::construct(Dynamo::m(defaults, params));
}

Value Glyphs::set_glyphs(const Value& value) {
  auto copy = rt::Dict::makeHash();
  if (!value.isNull()) Dynamo::merge(Value(copy), value);
  glyphs_ = Value(copy);
  return value;
}

void Glyphs::updateText(const Value&) {
  if (glyphs_.isNull() || lines_.isNull()) return;
  Ref<Glyphs> self(this);
  platform::DisplayObjectContainer& box = container();
  box.removeChildren();

  const rt::Dict* table = glyphs_.dict();
  Value cpMapping;
  if (utfInput_) cpMapping = Context::lookup(ORV_SYM("cpMapping"));
  // Borrowed for this drawing: a redraw from inside it (a listener of the measuring below) finds
  // them empty and makes its own. Held, not borrowed from the box: that listener may take these
  // bitmaps off the display before the rows are aligned.
  std::vector<RowSpan> rows = std::move(rows_);
  std::vector<Ref<platform::Bitmap>> placed = std::move(bitmaps_);
  rows.clear();
  struct GiveBack {
    Glyphs& g;
    std::vector<RowSpan>& rows;
    std::vector<Ref<platform::Bitmap>>& placed;
    ~GiveBack() {
      g.rows_ = std::move(rows);
      g.bitmaps_ = std::move(placed);
    }
  } giveBack{*this, rows, placed};
  size_t used = 0;
  double y = 0, widest = 0;
  rt::forEachItem(lines_, [&](const Value& item) {
    if (item.isNull()) return;
    std::string converted;
    const std::string* text = &item.str();
    if (!item.isString()) {
      converted = toString(item);
      text = &converted;
    }
    if (utfInput_) {
      converted = bitmapfont::toCodePage(*text, cpMapping.intHash());
      text = &converted;
    }
    double x = 0, h = 0;
    const size_t first = used;
    for (char c : *text) {
      const Value* g = table ? table->find(bitmapfont::glyphKey(static_cast<unsigned char>(c))) : nullptr;
      if (auto* data = g ? g->as<platform::BitmapData>() : nullptr) {
        Ref<platform::BitmapData> picture(data);
        // Only a bitmap nobody else holds or shows is taken again.
        if (used < placed.size() && placed[used]->refCount() == 1 && !placed[used]->parent()) {
          placed[used]->setBitmapData(std::move(picture));
        } else {
          auto bitmap = rt::make<platform::Bitmap>(std::move(picture), platform::PixelSnapping::Never, true);
          if (used < placed.size()) {
            placed[used] = std::move(bitmap);
          } else {
            placed.push_back(std::move(bitmap));
          }
        }
        platform::Bitmap& bitmap = *placed[used++];
        h = std::max(h, double(data->height()));
        bitmap.setX(x);
        x += data->width();
        bitmap.setY(y + h - data->height());
        box.addChild(&bitmap);
      }
      x += interval_.x;
    }
    y += h + interval_.y;
    double width = x - interval_.x;
    rows.push_back({first, used, width});
    widest = std::max(widest, width);
  });
  call(ORV_SYM("contentUpdated"), Value());

  if (rows.empty() || !Horizontal::is(multiAlign_)) return;
  auto kind = static_cast<Horizontal::Case>(multiAlign_.enumValue()->index());
  if (kind != Horizontal::Case::Right && kind != Horizontal::Case::HCenter) return;
  for (const RowSpan& row : rows) {
    if (row.width >= widest) continue;
    double shift = kind == Horizontal::Case::Right ? widest - row.width : (widest - row.width) * 0.5;
    for (size_t i = row.first; i < row.end; ++i) placed[i]->setX(placed[i]->x() + shift);
  }
}

}  // namespace orv::display
