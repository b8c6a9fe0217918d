/*
 * Shows one of nine ground pictures, three colours in three sizes, after a short delay.
 * `construct` fills the frame table, and `show` rebuilds a key of that table from `color` and
 * `size`, so the two spellings must stay in step. The delayed reveal sits in `visibleHook`, which
 * lets the next `show` call it off.
 */
#include "game/interfaces/GroundMark.h"

#include <string>

#include "framework/Dynamo.h"
#include "framework/closures/Call.h"
#include "runtime/Dict.h"
#include "runtime/Function.h"

namespace orv::game::interfaces {

using rt::record;

ORV_DEFINE_CLASS(GroundMark, "tests.orvathil.interfaces.GroundMark") {
  c.field("_visibleHook", &GroundMark::visibleHook)
      .field("size", &GroundMark::size)
      .field("color", &GroundMark::color)
      .method("show", &GroundMark::show);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<GroundMark>(rt::arg(a, 0))); });
}

namespace {

std::string capitalized(const Value& v) { return v.isNull() ? std::string() : Dynamo::capitalizeFirst(toString(v)); }

}  // namespace

void GroundMark::construct(const Value& params) {
  auto frames = rt::Dict::makeRecord();
  for (const char* c : {"Red", "Green", "Blue"})
    for (const char* s : {"Big", "Small", "Medium"}) {
      const std::string name = std::string("gm") + c + s;
      frames->set(rt::Sym(name), Value("interface/" + name));
    }
  Clip::construct(Dynamo::m(record({{"visible", false}, {"slowdown", 3}, {"frames", Value(frames)}}), params));
}

void GroundMark::show(const Value& params) {
  Ref<GroundMark> self(this);
  // A reveal still waiting from an earlier `show` is dropped first; otherwise it could bring the
  // mark back after a null `show` has hidden it.
  if (closures::HookRef pending = std::move(visibleHook)) pending->drop();
  if (params.isNull()) {
    call(ORV_SYM("visible"), Value(false));
    return;
  }
  // The parameters go in before the key is built, since they may set `color` and `size`: "red" and
  // "big" give "gmRedBig".
  apply(params);
  // A frame name is a key of the frames table, so its interned text makes it without a copy.
  call(ORV_SYM("frame"), Value(rt::Sym("gm" + capitalized(color) + capitalized(size))));
  if (reveal_.isNull())
    reveal_ = rt::whileAlive(this, [](GroundMark& m, const Value&) { m.call(ORV_SYM("visible"), Value(true)); });
  visibleHook = closures::Call::delayed(reveal_, Value(0.05));
}

}  // namespace orv::game::interfaces
