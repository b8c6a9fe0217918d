/*
 * Ranks the context's scores and shows the best of them in a table with a fixed number of rows.
 * The rows are built once, without text, in construct; show then reads the scores afresh at each
 * opening, fills rows by key path and hides those left over. The ranking is a static method that
 * needs no table and is also offered to the runtime. A listener on visible pauses or resumes the
 * stars, so show and hide need not do it themselves.
 */
#include "game/interfaces/dialogs/ScoreTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Column.h"
#include "framework/display/Glyphs.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "game/shell/Localisation.h"
#include "game/interfaces/dialogs/DialogKit.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::Horizontal;
using display::Vertical;

ORV_DEFINE_CLASS(ScoreTable, "tests.orvathil.interfaces.ScoreTable") {
  // Gives the runtime the whole ranking as an array of name and score records, not cut to the
  // table's number of rows.
  c.staticMethod("ranking", [](Value scores) {
    auto out = rt::Array::make();
    for (const auto& e : ScoreTable::ranking(scores))
      out->push(rt::record({{"name", Value(e.name)}, {"score", Value(e.score)}}));
    return Value(out);
  });
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<ScoreTable>(rt::arg(a, 0))); });
}

namespace {

/// A stored score as a whole number; a value that is none counts as 0.
int scoreOf(const Value& v) {
  const double d = numericValue(v);
  // NaN and the infinities end here as 0, since they have no whole part to keep.
  if (!std::isfinite(d)) return 0;
  // The clamp must come before the cast, because casting a double outside the range of int is
  // undefined behaviour. Fractions are cut towards zero: 12.9 becomes 12 and -3.7 becomes -3.
  return static_cast<int>(std::clamp(std::trunc(d), double(std::numeric_limits<int>::min()),
                                     double(std::numeric_limits<int>::max())));
}

// The rest brings its own leading dot: 2 and ".star.paused" give "list.item2.star.paused". The
// item names must match those given to the rows in construct.
Sym itemKey(int i, const char* rest) { return Sym("list.item" + std::to_string(i) + rest); }

/// The rows' turning stars hold still while the table is hidden, and turn on from there when shown.
void pauseStars(display::Element& table, bool paused) {
  for (int i = 0; i < ScoreTable::ROWS; ++i) table.call(itemKey(i, ".star.paused"), Value(paused));
}

}  // namespace

std::vector<ScoreTable::Entry> ScoreTable::ranking(const Value& scores) {
  std::vector<Entry> list;
  Dynamo::iterate(scores, [&](Sym key, const Value& v) { list.push_back({key.str(), scoreOf(v)}); });
  // A strict order: equal scores by name, so the table is the same on every opening.
  std::sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
    return a.score != b.score ? a.score > b.score : a.name < b.name;
  });
  return list;
}

void ScoreTable::construct(const Value& params) {
  const Value comics = Context::lookup(ORV_SYM("comicsFont"));
  const Value big = Context::lookup(ORV_SYM("bigFont"));
  auto rows = rt::Array::make();
  for (int i = 0; i < ROWS; ++i) {
    // The left pivot at -200 lines up the names by their first letter, and the right pivot at 150
    // below lines up the scores by their last digit, however long either text is.
    Value person = Value(Entity::create<display::Glyphs>(Dynamo::m(
        comics, rt::record({{"name", "person"}, {"x", -200}, {"pivot", Alignment::B(Horizontal::Left(), Vertical::VCenter())}}))));
    Value stars = Value(Entity::create<display::Glyphs>(Dynamo::m(
        big, rt::record({{"name", "stars"}, {"x", 150}, {"pivot", Alignment::B(Horizontal::Right(), Vertical::VCenter())}}))));
    Value star = Value(Entity::create<display::Clip>(
        rt::record({{"name", "star"}, {"frames", "interface/scoreStar"}, {"x", 200}, {"slowdown", 4}})));
    rows->push(Value(Entity::create<display::Element>(
        rt::record({{"name", "item" + std::to_string(i)}, {"children", rt::array({person, stars, star})}}))));
  }
  Value list = Value(Entity::create<display::Column>(rt::record({{"name", "list"},
                                                                 {"pivot", Alignment::B(Horizontal::HCenter(), Vertical::Top())},
                                                                 {"alignment", Alignment::B(Horizontal::HCenter(), Vertical::A(Value(100)))},
                                                                 {"gap", 55},
                                                                 {"children", Value(rows)}})));
  Value btns = dialogFooter("btns", rt::array({dialogButton("applyBtn", localisation::loc(Value("ok")))}));
  Value header = dialogHeader(comics, localisation::loc(Value("scores")));
  Value back = Value(Entity::create<display::Clip>(
      rt::record({{"name", "back"}, {"frames", "interface/scoreTableBack"}, {"alignment", Alignment::Center()}})));

  // The visible listener hears a change from any source, the show and hide handlers included, and
  // passes on the opposite value: visible true means paused false.
  Value description = rt::record(
      {{"visible", false},
       {"pivot", Alignment::Center()},
       {"alignment", Alignment::Center()},
       {"on", rt::record({{"show", bound([](ScoreTable& e, const Value&) { e.show(); })},
                          {"hide", bound([](Element& e, const Value&) { e.call(ORV_SYM("visible"), Value(false)); })},
                          {"visible", bound([](Element& e, const Value& v) { pauseStars(e, !toBool(v)); })}})},
       {"wires", rt::record({{"dimensions", "back.dimensions"}, {"hide", "btns.applyBtn.click"}})},
       {"children", rt::array({back, list, btns, header})}});
  display::Element::construct(Dynamo::m(description, params));
  // Brings the stars into step with the state that construction ended in. It reads visible_ rather
  // than assuming false, because params may have replaced the default.
  pauseStars(*this, !visible_);
}

// Scores changed while the table is open do not appear until the next show, because nothing here
// listens to them.
void ScoreTable::show() {
  call(ORV_SYM("visible"), Value(true));
  const std::vector<Entry> list = ranking(Context::lookup(ORV_SYM("scores")));
  for (int i = 0; i < ROWS; ++i) {
    // With two scores, items 0 and 1 are filled and the later rows are hidden. Entries beyond the
    // last row are simply not shown.
    if (static_cast<size_t>(i) < list.size()) {
      const Entry& e = list[static_cast<size_t>(i)];
      call(itemKey(i, ".person.lines"), rt::array({Value(e.name)}));
      call(itemKey(i, ".stars.lines"), rt::array({Value(e.score)}));
      // Needed on each opening, as an earlier one with fewer scores may have hidden this row.
      call(itemKey(i, ".visible"), Value(true));
    } else {
      // The old text stays in the hidden row, but it is overwritten above before the row is shown
      // again.
      call(itemKey(i, ".visible"), Value(false));
    }
  }
}

}  // namespace orv::game::interfaces
