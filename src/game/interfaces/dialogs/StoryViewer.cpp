/*
 * Pages through an illustrated story and limits the reader to the pages unlocked so far. A write
 * of the profile's next level reaches `open`, which looks up its binding and writes `progress` and
 * then `pageIndex`; the guards clamp the first and refuse the second when it is out of range. An
 * accepted page leads to `updateContent`, which turns each line into a `row` and puts the rows
 * into the book's column. `prev` and `next` simply try the neighbouring page and read a refusal as
 * the end of the book. Content exists only while the book is visible.
 */
#include "game/interfaces/dialogs/StoryViewer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/GResult.h"
#include "framework/Wire.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Column.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Row.h"
#include "framework/display/Text.h"
#include "framework/display/Vertical.h"
#include "game/shell/Localisation.h"
#include "game/interfaces/dialogs/LevelMenu.h"
#include "game/interfaces/dialogs/Slide.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Run.h"
#include "runtime/Trace.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::Horizontal;
using display::Vertical;
using rt::array;
using rt::Point;
using rt::record;

namespace {
struct Widths {
  double content = 800;
};
rt::RunLocal<Widths> theWidths;
}  // namespace

double& StoryViewer::CONTENT_WIDTH() { return theWidths->content; }

ORV_DEFINE_CLASS(StoryViewer, "tests.orvathil.interfaces.StoryViewer") {
  c.field("somethingNew", &StoryViewer::somethingNew)
      .field("progress", &StoryViewer::progress)
      .field("pageIndex", &StoryViewer::pageIndex)
      .field("bindings", &StoryViewer::bindings)
      .field("pages", &StoryViewer::pages)
      .staticFieldAt("CONTENT_WIDTH", []() -> double& { return StoryViewer::CONTENT_WIDTH(); })
      .method("updateContent", &StoryViewer::updateContent)
      .method("prev", &StoryViewer::prev)
      .method("next", &StoryViewer::next);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<StoryViewer>(rt::arg(a, 0))); });
}

namespace {

constexpr int kLeft = 37, kRight = 39, kEscape = 27;

/// The item at `index` of an array or list, or null.
Value itemAt(const Value& items, int index) {
  // A negative index, an index past the end and a value that is not a list all give null, which
  // callers treat as "no such page" or "no such binding".
  if (index < 0) return {};
  Value found;
  int i = 0;
  if (items.isListLike()) {
    rt::forEachItem(items, [&](const Value& item) {
      if (i++ == index) found = item;
    });
  }
  return found;
}

int countOf(const Value& items) {
  int n = 0;
  if (items.isListLike()) rt::forEachItem(items, [&n](const Value&) { ++n; });
  return n;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Wraps a slide in an element named "pic0", "pic1" and so on, the names by which `row` wires the
// picture widths. The item keeps its leading slash, so "/name" asks for the frames "story/name".
// The outer element carries the capped size, while the slide inside keeps its own.
Value picture(const std::string& item, int index) {
  auto slide = Entity::create<Slide>(
      record({{"frames", "story" + item}, {"name", "pic"}, {"alignment", Alignment::Center()}, {"pivot", Alignment::Center()}}));
  // A tall picture keeps its size but takes no more than its share of the page's height.
  Value capped = Value(rt::fn([](Value args) {
    // `p0` is the slide's size, taken as zero until it is a point. A picture of 600 by 700 makes a
    // box of 600 by 500.
    const Point p = Dynamo::get(args, ORV_SYM("p0")).isPoint() ? Dynamo::get(args, ORV_SYM("p0")).pointValue() : Point{};
    return Value(Point{p.x, std::min(p.y, StoryViewer::kPictureHeight)});
  }));
  return Value(Entity::create<display::Element>(record({{"name", "pic" + std::to_string(index)},
                                                        {"pivot", Alignment::B(Horizontal::Left(), Vertical::Top())},
                                                        {"wires", record({{"dimensions", Value(Wire::make("pic.dimensions", capped))}})},
                                                        {"children", array({Value(slide)})}})));
}

Value text(const std::string& item) {
  // The "=" is removed before the key test, so "=storyEnd" is both centred and looked up as the
  // key "storyEnd".
  const bool centred = startsWith(item, "=");
  std::string shown = centred ? item.substr(1) : item;
  const Value h = centred ? Horizontal::HCenter() : Horizontal::Left();
  const Value words = startsWith(shown, "story") ? localisation::loc(Value(shown)) : Value(shown);
  // The font record comes first and the item's own keys are laid over it.
  return Value(Entity::create<display::Text>(Dynamo::m(Context::lookup(ORV_SYM("comicsFont")),
                                                       record({{"name", "text"},
                                                               {"text", words},
                                                               {"multiAlign", h},
                                                               {"textAlign", Alignment::B(h, Vertical::Top())},
                                                               {"pivot", Alignment::B(Horizontal::Left(), Vertical::Top())}}))));
}

/// The book, bottom first: its back, the masked column of the page's rows, its frame and the
/// three buttons along its top edge.
Value book() {
  auto clip = [](Value keys) { return Value(Entity::create<display::Clip>(std::move(keys))); };
  const Value top = Vertical::A(-1);
  return array({
      clip(record({{"frames", "interface/storyBack"}, {"alignment", Alignment::Center()}})),
      Value(Entity::create<display::Element>(record(
          {{"name", "contentMask"},
           {"alignment", Alignment::B(Horizontal::HCenter(), Vertical::A(400))},
           {"children", array({Value(Entity::create<display::Column>(
                            record({{"name", "content"}, {"pivot", Alignment::Center()}, {"gap", StoryViewer::kGap}})))})}}))),
      clip(record({{"frames", "interface/storyFrame"},
                   {"alignment", Alignment::B(Horizontal::HCenter(), Vertical::Top())},
                   {"pivot", Alignment::B(Horizontal::HCenter(), Vertical::Top())}})),
      LevelMenu::menuButton(record({{"name", "prevBtn"},
                                    {"label", localisation::loc("back")},
                                    {"alignment", Alignment::B(Horizontal::A(40), top)},
                                    {"pivot", Alignment::B(Horizontal::Left(), Vertical::Top())}})),
      LevelMenu::menuButton(record({{"name", "upBtn"},
                                    {"label", localisation::loc("menu")},
                                    {"alignment", Alignment::B(Horizontal::HCenter(), top)},
                                    {"pivot", Alignment::B(Horizontal::HCenter(), Vertical::Top())}})),
      LevelMenu::menuButton(record({{"name", "nextBtn"},
                                    {"label", localisation::loc("next")},
                                    {"alignment", Alignment::B(Horizontal::Z(40), top)},
                                    {"pivot", Alignment::B(Horizontal::Right(), Vertical::Top())}})),
  });
}

}  // namespace

// Makes the elements of one line, then, if there is text among them, ties the text's width to the
// pictures and its height to its own measurement. Pictures load later and change size when they
// arrive, so the width is a wire that is worked out again and not a number fixed here.
Value StoryViewer::row(const Value& line) {
  auto items = rt::Array::make();
  int pictures = 0;
  bool hasText = false;
  auto add = [&](const Value& item) {
    const std::string s = toString(item);
    if (s == "*") {
      items->push(Value(Entity::create<display::Element>(record({{"pivot", Alignment::Center()}}))));
    } else if (startsWith(s, "/")) {
      // Only pictures advance the counter, so their names run without holes even with spacers or
      // text between them; the wire inputs below count on that.
      items->push(picture(s, pictures++));
    } else {
      items->push(text(s));
      hasText = true;
    }
  };
  if (line.isListLike()) {
    rt::forEachItem(line, add);
  } else {
    add(line);
  }
  auto r = Entity::create<display::Row>(record({{"pivot", Alignment::B(Horizontal::HCenter(), Vertical::Top())},
                                                {"secondary", true},
                                                {"gap", kGap},
                                                {"children", Value(items)}}));
  // Pictures and spacers need no wrapping, so such a row is finished here.
  if (!hasText) return Value(r);

  // The text wraps in what the pictures leave of the row: m pictures take m - 1 gaps.
  auto inputs = rt::Array::make();
  // The order of the inputs sets their names in the function: the gap is `p0` and picture i is
  // `p(i + 1)`.
  inputs->push(Value("gap"));
  for (int i = 0; i < pictures; ++i) inputs->push(Value("pic" + std::to_string(i) + ".dimensions"));
  // With a content width of 800, a gap of 30 and two pictures 200 and 150 wide, the text gets 800
  // - 350 - 30 = 420. A picture whose size is not a point yet takes nothing off.
  Value wrapWidth = Value(rt::fn([pictures](Value args) {
    double w = CONTENT_WIDTH();
    if (pictures > 0) {
      const double gap = Dynamo::get(args, ORV_SYM("p0")).isNumber() ? Dynamo::get(args, ORV_SYM("p0")).floatValue() : kGap;
      for (int i = 1; i <= pictures; ++i) {
        const Value d = Dynamo::get(args, rt::Sym("p" + std::to_string(i)));
        if (d.isPoint()) w -= d.pointValue().x;
      }
      w -= gap * (pictures - 1);
    }
    // The height is left at 0 here; the measurement below supplies it.
    return Value(Point{w, 0});
  }));
  r->wire(ORV_SYM("text.dimensions"), Value(Wire::make(Value(inputs), wrapWidth)));
  // The measured height becomes the text's box height, so the row makes room for every line.
  rt::Weak<display::Row> weakRow(r.get());
  r->remember(r->lookFor(ORV_SYM("text.textDimensions"), Value(rt::fn([weakRow](Value measured) {
                            display::Row* row = weakRow.get();
                            auto* t = row && row->children() ? row->children()->lookup(ORV_SYM("text")).as<display::Element>()
                                                             : nullptr;
                            if (!t || !measured.isPoint()) return;
                            // Holds the text while its `dimensions` write runs, since handlers
                            // called from there could remove it from the row.
                            Ref<display::Element> keep(t);
                            const Point box = t->dimensions();
                            // The wrap width in `x` is kept, and nothing is written when the
                            // height already matches, so a measurement set off by this write does
                            // not go round again.
                            if (measured.pointValue().y != box.y) t->call(ORV_SYM("dimensions"), Value(Point{box.x, measured.pointValue().y}));
                          }))));
  return Value(r);
}

void StoryViewer::construct(const Value& params) {
  Ref<StoryViewer> self(this);
  // Set before the element is built, because the guards read it. At -1 the guard refuses page 0
  // and up until `open` has written a real `progress`.
  progress = -1;
  pageIndex = 0;
  Value defaults = record({
      {"pivot", Value()},
      {"dimensions", Value(Point{1024, 768})},
      {"children", book()},
      {"guards", guards()},
      {"wires", record({{"pages", "context.storyDescription"}, {"bindings", "context.storyBindings"}})},
      {"on", handlers()},
  });
  Element::construct(Dynamo::m(defaults, params));
  // Subscribed after the element has its wires, because `open` reads `bindings` and its guard
  // counts `pages`.
  remember(lookFor(ORV_SYM("context.currentProfile.nextLevel"),
                   rt::whileAlive<StoryViewer>(this, [](StoryViewer& s, const Value& n) { s.open(n); })));
}

Value StoryViewer::guards() {
  // The guards are stored in this element, so they refer back to it weakly.
  Weak<StoryViewer> weak(this);
  return record({
      {"pageIndex", Value(rt::fn([weak](Value v) {
         StoryViewer* s = weak.get();
         if (!s || !v.isNumber() || v.floatValue() < 0 || v.floatValue() > s->progress) return GResult::Invalid("range");
         return GResult::Valid();
       }))},
      {"progress", Value(rt::fn([weak](Value v) {
         StoryViewer* s = weak.get();
         const double last = s ? s->pageCount() - 1 : 0;
         const double given = v.isNumber() && !std::isnan(v.floatValue()) ? v.floatValue() : 0;
         // With 12 pages, 20 becomes 11 and -3 becomes 0. Without pages `last` is -1, and raising
         // it to 0 keeps the clamp's bounds in order. NaN and values that are not numbers have
         // already become 0.
         const double kept = std::clamp(given, 0.0, std::max(last, 0.0));
         return kept == given && v.isNumber() ? GResult::Valid() : GResult::Constrained(Value(static_cast<int>(kept)), "range");
       }))},
  });
}

Value StoryViewer::handlers() {
  // Ties each handler to the life of the viewer, so none of them runs on a dropped one.
  auto self_ = [this](auto f) { return rt::whileAlive<StoryViewer>(this, f); };
  return record({
      {"pageIndex", self_([](StoryViewer& s, const Value&) { s.updateContent(); })},
      {"visible", self_([](StoryViewer& s, const Value& v) {
         if (toBool(v)) {
           s.updateContent();
         } else {
           s.empty();
         }
       })},
      {"hide", self_([](StoryViewer& s, const Value&) {
         s.empty();
         s.call(ORV_SYM("visible"), Value(false));
       })},
      // Keys reach the book only while it is shown; a hidden book keeps its page.
      {"context.keyDown", self_([](StoryViewer& s, const Value& code) {
         if (!s.visible() || !code.isNumber()) return;
         switch (code.intValue()) {
           case kLeft: s.prev(); break;
           case kRight: s.next(); break;
           case kEscape: s.call(ORV_SYM("nextLevel"), Value()); break;
           default: break;
         }
       })},
      {"prevBtn.click", self_([](StoryViewer& s, const Value&) { s.prev(); })},
      {"nextBtn.click", self_([](StoryViewer& s, const Value&) { s.next(); })},
      {"upBtn.click", self_([](StoryViewer& s, const Value&) { s.call(ORV_SYM("hide"), Value()); })},
  });
}

int StoryViewer::pageCount() const { return countOf(pages); }

// Picks the binding for `nextLevel` and applies it. Levels beyond `totalLevels` use the binding at
// `totalLevels`, so a finished game still has an entry to look up. A missing binding, or one
// without a number in `progress`, makes only page 0 readable.
void StoryViewer::open(const Value& nextLevel) {
  const Value total = Context::lookup(ORV_SYM("totalLevels"));
  int k = nextLevel.isNumber() ? nextLevel.intValue() : 0;
  if (total.isNumber()) k = std::min(k, total.intValue());
  const Value binding = itemAt(bindings, k);
  const Value p = Dynamo::get(binding, ORV_SYM("progress"));
  const int readable = p.isNumber() ? p.intValue() : 0;
  const Value index = Dynamo::get(binding, ORV_SYM("index"));
  // Must be compared before `progress` is overwritten below. With `progress` at 3, a readable page
  // of 5 is new and 3 is not; 0 counts as new each time.
  const bool fresh = readable == 0 || readable > progress;
  ORV_TRACE(std::string("STORY SOMETHING NEW >> ") + (fresh ? "true" : "false"));
  call(ORV_SYM("somethingNew"), Value(fresh));
  // `progress` goes first because the guard of `pageIndex` checks against it: moving from 2 to 5,
  // page 5 would be refused if it were written first.
  call(ORV_SYM("progress"), Value(readable));
  // A binding without `index` opens the book on the last readable page.
  call(ORV_SYM("pageIndex"), index.isNumber() ? index : Value(readable));
}

void StoryViewer::updateContent(const Value&) {
  // Skipping the work while hidden loses nothing, since the `visible` handler calls this again
  // when the book is shown.
  if (!visible()) return;
  const Value page = itemAt(pages, pageIndex);
  // The page may be missing because the story has not been loaded or the index has no entry; the
  // old rows must not stay on view then.
  if (!page.isListLike()) {
    empty();
    return;
  }
  auto rows = rt::Array::make();
  rt::forEachItem(page, [&rows](const Value& line) { rows->push(row(line)); });
  call(ORV_SYM("contentMask.content.children"), Value(rows));
}

namespace {
/// The page `step` from `index`; past the ends of the int range (an index written by name) it is
/// no page either, and the guard refuses it.
Value pageBeside(int index, int step) {
  // Worked out as a double because int addition would overflow: 2147483647 + 1 stays 2147483648
  // and is passed on as a double, above what `progress` can hold.
  const double beside = static_cast<double>(index) + step;
  return beside >= std::numeric_limits<int>::min() && beside <= std::numeric_limits<int>::max()
             ? Value(static_cast<int>(beside))
             : Value(beside);
}
}  // namespace

// The page is not tested here; the guard's answer decides. From page 0 the write of -1 is Invalid
// and the book hides, while an accepted write rebuilds the page through the `pageIndex` handler.
void StoryViewer::prev(const Value&) {
  if (GResult::caseOf(call(ORV_SYM("pageIndex"), pageBeside(pageIndex, -1))) == GResult::Case::Invalid)
    call(ORV_SYM("hide"), Value());
}

// With `progress` at 3, going on from page 3 tries 4, which is refused, and the game moves on to
// the next level.
void StoryViewer::next(const Value&) {
  if (GResult::caseOf(call(ORV_SYM("pageIndex"), pageBeside(pageIndex, 1))) == GResult::Case::Invalid)
    call(ORV_SYM("nextLevel"), Value());
}

void StoryViewer::empty() { call(ORV_SYM("contentMask.content.killChildren"), Value()); }

}  // namespace orv::game::interfaces
