#include "framework/display/Glyphs.h"

#include <algorithm>
#include <utility>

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
  Value redraw = bound([](Glyphs& e, const Value&) { e.updateText(); });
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

namespace {

/// Hidden glyphs kept in a box past the end of a shorter text: as many as the longest text the
/// strip has drawn needs, up to kKeptGlyphs (a strip going back and forth between its texts then
/// makes nothing), and kSpareGlyphs past the text's end in any case.
constexpr size_t kSpareGlyphs = 32;
constexpr size_t kKeptGlyphs = 256;

/// A drawing's glyph bitmaps and the box that shows them. The box's children are placed[0, shown) in
/// order as long as its child list has changed only by this strip's own steps (`expected` counts them).
struct GlyphBox {
  platform::DisplayObjectContainer& box;
  std::vector<Ref<platform::Bitmap>>& placed;
  size_t shown;
  uint64_t expected;

  /// The bitmap for glyph `i`, at place `i` of the box: the kept one when nobody else holds it (one
  /// in the box is held by the box too), else a new one. Only the strong count matters: the glyphs
  /// are no values anyone reaches by name, and the stage's weak hold on the one under the pointer
  /// asks only which object is there, which a glyph filled again still answers rightly.
  platform::Bitmap& take(size_t i) {
    if (i < shown) {
      if (placed[i]->refCount() == 2) return *placed[i];
      // Held elsewhere: left as it is, off this display.
      cut(i);
    }
    if (i >= placed.size()) {
      placed.push_back(fresh());
    } else if (placed[i]->refCount() != 1 || placed[i]->parent()) {
      placed[i] = fresh();
    }
    box.addChild(placed[i].get());
    ++expected;
    shown = i + 1;
    return *placed[i];
  }

  /// Hides the glyphs from `used` on. They stay in the box, empty, for a longer text to take again:
  /// adding a child costs an allocation, hiding one none. Those past `keepUpTo` go, as do all when
  /// one of them is held elsewhere.
  void hideFrom(size_t used, size_t keepUpTo) {
    const size_t limit = std::max(used, keepUpTo);
    size_t keep = std::min(shown, limit);
    for (size_t i = used; i < keep; ++i)
      if (placed[i]->refCount() != 2) keep = used;
    cut(keep);
    for (size_t i = used; i < shown; ++i) {
      placed[i]->setBitmapData(nullptr);
      placed[i]->setVisible(false);
    }
    if (placed.size() > limit) placed.resize(limit);
  }

  /// Takes the glyphs from `from` on off the box.
  void cut(size_t from) {
    for (size_t i = shown; i-- > from;) {
      // A listener of an earlier removal may have moved this one already.
      if (placed[i]->parent() != &box) continue;
      box.removeChild(placed[i].get());
      ++expected;
    }
    shown = std::min(shown, from);
  }

  static Ref<platform::Bitmap> fresh() {
    return rt::make<platform::Bitmap>(nullptr, platform::PixelSnapping::Never, true);
  }
};

}  // namespace

void Glyphs::updateText(const Value&) {
  if (glyphs_.isNull() || lines_.isNull()) return;
  Ref<Glyphs> self(this);
  platform::DisplayObjectContainer& box = container();

  const rt::Dict* table = glyphs_.dict();
  Value cpMapping;
  if (utfInput_) cpMapping = Context::lookup(ORV_SYM("cpMapping"));
  // Borrowed for this drawing: a redraw from inside it (a listener of the measuring below) finds
  // them empty and makes its own. Held, not borrowed from the box: that listener may take these
  // bitmaps off the display before the rows are aligned.
  std::vector<RowSpan> rows = std::move(rows_);
  std::vector<Ref<platform::Bitmap>> placed = std::move(bitmaps_);
  std::string converted = std::move(converted_);
  GlyphBox glyphs{box, placed, std::exchange(shown_, 0), box.childChanges()};
  if (glyphs.expected != shownChanges_ || static_cast<size_t>(box.numChildren()) != glyphs.shown) {
    // Someone else changed the box: start from an empty one.
    box.removeChildren();
    glyphs.shown = 0;
    glyphs.expected = box.childChanges();
  }
  rows.clear();
  struct GiveBack {
    Glyphs& g;
    std::vector<RowSpan>& rows;
    GlyphBox& glyphs;
    std::string& converted;
    ~GiveBack() {
      g.rows_ = std::move(rows);
      g.bitmaps_ = std::move(glyphs.placed);
      g.shown_ = glyphs.shown;
      g.shownChanges_ = glyphs.expected;
      g.converted_ = std::move(converted);
    }
  } giveBack{*this, rows, glyphs, converted};
  size_t used = 0;
  double y = 0, widest = 0;
  rt::forEachItem(lines_, [&](const Value& item) {
    if (item.isNull()) return;
    const std::string* text = &item.str();
    std::string shown;
    if (!item.isString()) {
      shown = toString(item);
      text = &shown;
    }
    if (utfInput_) {
      bitmapfont::toCodePage(*text, cpMapping.intHash(), converted);
      text = &converted;
    }
    if (y > kMaxExtent || used >= kMaxGlyphs) return;
    double x = 0, h = 0;
    const size_t first = used;
    for (char c : *text) {
      if (x > kMaxExtent || used >= kMaxGlyphs) break;
      const Value* g = table ? table->find(bitmapfont::glyphKey(static_cast<unsigned char>(c))) : nullptr;
      if (auto* data = g ? g->as<platform::BitmapData>() : nullptr) {
        platform::Bitmap& bitmap = glyphs.take(used++);
        bitmap.setBitmapData(Ref<platform::BitmapData>(data));
        bitmap.setVisible(true);
        h = std::max(h, double(data->height()));
        bitmap.setX(x);
        x += data->width();
        bitmap.setY(y + h - data->height());
      }
      x += interval_.x;
    }
    y += h + interval_.y;
    double width = x - interval_.x;
    rows.push_back({first, used, width});
    widest = std::max(widest, width);
  });
  longest_ = std::max(longest_, used);
  glyphs.hideFrom(used, std::max(used + kSpareGlyphs, std::min(longest_, kKeptGlyphs)));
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
