/*
 * Builds a decoration around exactly one child and links the two by name: commands written on the
 * scenery are wired down to the child, and the child's start and end events are fired back up
 * through "parent." keys. The form of the child depends on which keys are present in the
 * parameters, not on their values. Element::construct then attaches the child, and only afterwards
 * are sounds booked and the optional first play scheduled, since both hang hooks on the finished
 * element.
 */
#include "game/mapItems/Scenery.h"

#include <cctype>

#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/Tween.h"
#include "framework/Wire.h"
#include "framework/closures/Call.h"
#include "framework/closures/IHook.h"
#include "framework/display/Clip.h"
#include "framework/display/PlayMode.h"
#include "framework/resources/Sounds.h"
#include "game/mapItems/Decor.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"

namespace orv::game::mapItems {

using display::PlayMode;

ORV_DEFINE_CLASS(Scenery, "tests.orvathil.mapItems.Scenery") {
  c.field("item", &Scenery::item).field("zLayer", &Scenery::zLayer).field("uid", &Scenery::uid);
  c.staticMethod("create", [](Value params) { return Value(Scenery::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(Scenery::create(rt::arg(a, 0))); });
}

namespace {

std::string capitalised(std::string s) {
  // The cast matters because `toupper` is undefined for negative `char` values. An empty string
  // comes back unchanged.
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

/// Appends to the list of wire specifications under `key`.
void addWire(rt::Dict& wires, const std::string& key, const Value& spec) {
  // A list is needed because several wires drive the same key: each forwarded command adds its own
  // entry under "force", and a plain `set` would keep just the last one.
  const Sym k(key);
  if (!wires.exists(k)) wires.set(k, Value(rt::Array::make()));
  wires.get(k).array()->push(spec);
}

/// The child plays `name` whenever the scenery's `command` is written, and fires `name` +
/// "Started"/"Complete" on to the scenery.
void forward(rt::Dict& wires, const std::string& command, const std::string& name) {
  // For "forceAnim1" and "anim1", a write to the scenery's `forceAnim1` sets the child's `force`
  // to "anim1", whatever value was written. The child's "anim1Complete" then goes to
  // "parent.anim1Complete".
  const Value sequence(name);
  addWire(wires, "force",
          rt::record({{"on", WireIn::On(Value("parent." + command))},
                      {"pass", Value(rt::fn([sequence](Value) { return sequence; }))}}));
  for (const char* event : {"Started", "Complete"}) addWire(wires, "parent." + name + event, Value(name + event));
}

}  // namespace

Ref<Scenery> Scenery::create(const Value& params) { return Entity::create<Scenery>(params); }

void Scenery::construct(const Value& params) {
  Ref<Scenery> self(this);
  Value child;
  // The order decides when both keys are given: `count` wins over `dice`. A key that is present
  // with null still selects its form, and `decorChild` turns that null into one animation.
  if (Dynamo::hasField(params, ORV_SYM("count"))) {
    child = decorChild(params, true);
  } else if (Dynamo::hasField(params, ORV_SYM("dice"))) {
    child = decorChild(params, false);
  } else {
    child = clipChild(params);
  }
  // Both handlers ignore the written value; the write itself is the command.
  Value defaults = rt::record({
      {"on", rt::record({{"toVisible", bound([](Element& e, const Value&) { e.call(ORV_SYM("visible"), Value(true)); })},
                         {"toInvisible", bound([](Element& e, const Value&) { e.call(ORV_SYM("visible"), Value(false)); })}})},
      {"children", rt::array({child})},
      {"zLayer", "items"},
  });
  // `forceAnim0` is the order to play later, not a play now: written as data it would play at once too.
  Element::construct(
      Dynamo::m(defaults, Dynamo::exclude(params, rt::array({"pivot", "mirror", "dice", "forceAnim0"}))));
  bookSounds(Dynamo::get(params, ORV_SYM("sounds")));
  if (toBool(Dynamo::get(params, ORV_SYM("forceAnim0")))) {
    // The pending call holds the scenery weakly, so waiting does not prolong its life. Once it
    // fires, `keep` holds the scenery until the handlers have run, even if one of them releases
    // the last other reference.
    Weak<Scenery> weak(this);
    remember(closures::Call::delayed(Value(rt::fn([weak] {
                                       if (Scenery* s = weak.get()) {
                                         Ref<Scenery> keep(s);
                                         s->call(ORV_SYM("forceAnim0"), Value());
                                       }
                                     })),
                                     Value(0.1)));
  }
}

Value Scenery::decorChild(const Value& params, bool counted) {
  auto wires = rt::Dict::makeHash();
  // Position and visibility belong to the scenery itself; passing them on would apply the offset a
  // second time inside it.
  Value own = Dynamo::exclude(params, rt::array({"pos", "visible"}));
  size_t n = 0;
  if (counted) {
    const Value count = Dynamo::get(params, ORV_SYM("count"));
    // Clamping comes before the cast, since a negative count would turn into a huge unsigned
    // number. A count of 3 wires forceAnim0 to forceAnim2, and -2 wires none.
    n = count.isNull() ? 1 : static_cast<size_t>(std::max(0, count.intValue()));
    // The Decor reads the count too; a present null stands for one animation.
    if (count.isNull()) Dynamo::set(own, ORV_SYM("count"), Value(1));
  } else {
    // A present but null dice (a kind of the rules table has one) is the Decor's default, one
    // animation, rather than a list to copy.
    const Value given = Dynamo::get(params, ORV_SYM("dice"));
    const Value dice = given.isNull() ? rt::array({1}) : Dynamo::array(given);
    n = rt::itemsOf(dice).size();
    // The original `dice` is removed before the merge, so the list that was counted for the wires
    // is the one the Decor receives.
    own = Dynamo::m(Dynamo::exclude(own, rt::array({"dice"})), rt::record({{"dice", dice}}));
  }
  for (size_t i = 0; i < n; ++i) forward(*wires, "forceAnim" + std::to_string(i), "anim" + std::to_string(i));
  const Value extra = Dynamo::get(params, ORV_SYM("extra"));
  // Extra names get commands only in the dice form: "wave" is played by "forceWave". In the
  // counted form they are passed to the Decor without wires.
  if (!counted && !extra.isNull()) {
    rt::forEachItem(extra, [&](const Value& name) {
      forward(*wires, "force" + capitalised(toString(name)), toString(name));
    });
  }
  wires->set(ORV_SYM("paused"), Value("context.paused"));
  return Value(Decor::create(Dynamo::m(rt::record({{"wires", Value(wires)}}), own)));
}

Value Scenery::clipChild(const Value& params) {
  Value defaults = rt::record({{"name", "c"},
                               {"frames", Dynamo::get(params, ORV_SYM("path"))},
                               {"wires", rt::record({{"paused", "context.paused"}})}});
  auto clip = Entity::create<display::Clip>(
      Dynamo::m(defaults, Dynamo::exclude(params, rt::array({"pos", "path", "visible"}))));
  // When the first pass ends, this writes the default frame set to `frame`, and ordinary looping
  // takes over.
  const Value loop = rt::record({{"complete", rt::record({{"frame", display::Clip::DEFAULT()}})}});
  Value start;
  if (Dynamo::hasField(params, ORV_SYM("frame"))) {
    start = PlayMode::Frame(Value(display::Clip::DEFAULT()), Dynamo::get(params, ORV_SYM("frame")));
  } else {
    const Value random = Dynamo::get(params, ORV_SYM("randomStart"));
    // A missing or null `randomStart` counts as true. With k = 4 the first pass runs from -4 to
    // -1, the last frame; with k = 0 it runs from frame 0 and so shows the full sequence.
    const int k = random.isNull() || toBool(random) ? Maths::dice(Value(10)) : 0;
    start = PlayMode::Frames(Value(display::Clip::DEFAULT()), Tween::FromTo(Value(-k), Value(-1), loop));
  }
  clip->call(ORV_SYM("frame"), start);
  // One pass from the start, reported on the scenery; the clip then keeps its last frame.
  clip->on(ORV_SYM("parent.forceAnim0"), rt::whileAlive(clip.get(), [](display::Clip& c, const Value&) {
             // The pass is set before "anim0Started" is fired. Its completion record only reports
             // to the scenery and writes no new `frame`, so no loop follows.
             c.call(ORV_SYM("frame"),
                    PlayMode::Frames(Value(display::Clip::DEFAULT()),
                                     Tween::FromTo(Value(0), Value(-1),
                                                   rt::record({{"complete", rt::record({{"parent.anim0Complete", Value()}})}}))));
             c.call(ORV_SYM("parent.anim0Started"), Value());
           }));
  return Value(clip);
}

void Scenery::bookSounds(const Value& sounds) {
  if (sounds.isNull()) return;
  resources::Sounds* player = resources::Sounds::registered(ORV_SYM("gameSounds"));
  Dynamo::iterate(sounds, [&](Sym key, const Value& sound) {
    const Value given = Dynamo::get(sound, ORV_SYM("name"));
    const Value name = given.isNull() ? Value(key.str()) : given;
    // Without a registered player nothing is booked, but the listener below is still installed,
    // because playing looks up "gameSounds" by name each time. A booking hook is remembered so
    // that it stays with the scenery.
    if (player) {
      const Value hook = player->bookSound(name);
      if (closures::IHook* h = closures::IHook::of(hook)) remember(HookRef(h));
    }
    // The resolved name is merged in once, so an entry without `name` plays under its key: "hit"
    // plays the sound "hit" when "soundHit" is written.
    const Value play = Dynamo::m(sound, rt::record({{"name", name}}));
    on(Sym("sound" + capitalised(key.str())),
       bound([play](Element&, const Value&) { resources::Sounds::play(ORV_SYM("gameSounds"), play); }));
  });
}

}  // namespace orv::game::mapItems
