/*
 * Leads a structure through its stages with two machines, the job controller and the stage machine
 * `core`. A job's start and its completion both send `core` to `nextCoreState`, and each state
 * entered sets that field anew, so work alternates between a "broken" state and "repair". `names_`
 * and `pictures_` run in parallel, with the finished structure last, and `cursor_` indexes both.
 * Progress events blend the picture before the cursor into the one at it.
 */
#include "game/mapItems/BigItem.h"

#include <algorithm>

#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/Wire.h"
#include "framework/display/Alignment.h"
#include "framework/display/PlayMode.h"
#include "framework/display/ui/Button.h"
#include "game/mapItems/MapItem.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"

namespace orv::game::mapItems {

using display::PlayMode;

ORV_DEFINE_CLASS(BigItem, "tests.orvathil.mapItems.BigItem") {
  c.field("core", &BigItem::core, rt::keepsObject)
      .field("loopAnimation", &BigItem::loopAnimation)
      .field("alphaTransition", &BigItem::alphaTransition)
      .field("nextCoreState", &BigItem::nextCoreState);
  c.staticMethod("create", [](Value params) { return Value(BigItem::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(BigItem::create(rt::arg(a, 0))); });
}

namespace {

/// The job keys a stage starts from, so that a stage never inherits what an earlier one set.
Value stageDefaults(const Value& stage) {
  // The mode decides the side effects: "build" brings dust and the repair sound for the worker,
  // "pray" brings the magic sound, and other modes bring none. The null entries matter, since they
  // overwrite what the previous stage left on the item.
  const Value mode = Dynamo::get(stage, ORV_SYM("workerMode"));
  const bool build = mode.isString() && toString(mode) == "build";
  const bool pray = mode.isString() && toString(mode) == "pray";
  return rt::record({
      {"duration", 0},
      {"demands", Value()},
      {"workerMode", Value()},
      {"returnMode", Value()},
      {"approachMode", Value()},
      {"availableTo", Value()},
      {"extraEffects", build ? rt::array({"buildDust"}) : Value()},
      {"sound", pray ? Value("magic") : Value()},
      {"workerSound", build ? Value("repairBuilding") : Value()},
  });
}

}  // namespace

Ref<BigItem> BigItem::create(const Value& params) { return Entity::create<BigItem>(params); }

void BigItem::construct(const Value& params) {
  Ref<BigItem> self(this);
  // The fields are reset before `Element::construct` receives the parameters, so values given
  // there come later than these defaults.
  loopAnimation = false;
  alphaTransition = true;
  nextCoreState = Value();
  names_.clear();
  pictures_.clear();
  cursor_ = 0;

  const std::string path = toString(Dynamo::get(params, ORV_SYM("path")));
  stages_ = Dynamo::get(params, ORV_SYM("stages"));
  const Value radius = Dynamo::get(params, ORV_SYM("trapRadius"));
  // The radius never falls below 50: a missing one counts as 40 and becomes 50, 30 becomes 50, and
  // 80 stays 80.
  const double trapRadius = std::max(50.0, radius.isNumber() ? radius.floatValue() : 40.0);

  // Stage pictures do not take `visible` from the parameters, because `startStage` decides which
  // one shows. `pos` is withheld from the pictures since it places the whole item.
  const Value stageShown = rt::array({"pos", "visible"});
  auto picture = [&](const std::string& frames, const Value& without) {
    Value defaults = rt::record(
        {{"alignment", display::Alignment::Center()}, {"frames", frames}, {"wires", rt::record({{"paused", "parent.paused"}})}});
    pictures_.push_back(Entity::create<display::Clip>(Dynamo::m(defaults, Dynamo::exclude(params, without))));
  };

  auto coreStates = rt::Dict::makeRecord();
  const size_t n = stages_.isNull() ? 0 : rt::itemsOf(stages_).size();
  for (size_t i = 0; i < n; ++i) {
    // The state name and the picture are appended in the same pass to keep their indexes equal.
    // Two stages give "broken0", "broken1", "repaired" and three pictures.
    const std::string name = "broken" + std::to_string(i);
    coreStates->set(Sym(name), rt::record({{"apply", rt::record({{"_", bound([](BigItem& e, const Value&) {
                                                                   e.startStage();
                                                                 })}})}}));
    picture(path + "Broken" + std::to_string(i), stageShown);
    names_.push_back(name);
  }
  picture(path, rt::array({"pos"}));
  names_.emplace_back("repaired");
  // "repair" is left out of `names_`, as it lies between stages and has no picture of its own.
  coreStates->set(ORV_SYM("repair"), rt::record({{"apply", rt::record({{"_", bound([](BigItem& e, const Value&) {
                                                                         e.startRepair();
                                                                       })}})}}));
  coreStates->set(ORV_SYM("repaired"), rt::record({{"apply", rt::record({{"_", bound([](BigItem& e, const Value&) {
                                                                           e.finish();
                                                                         })}})}}));

  // The job's start moves the stage machine to "repair"; its end to the next stage.
  Value toNext = bound([](BigItem& item, const Value&) {
    item.core->call(ORV_SYM("state"), item.nextCoreState);
  });
  Value controllerStates = rt::record({
      {"busy", rt::record({{"apply", rt::record({{"_", bound([](BigItem& item, const Value&) {
                                                    // Here `nextCoreState` is "repair"; entering it
                                                    // replaces the field with the following stage, which
                                                    // is where the "complete" handler then goes.
                                                    // `cursor_` was already raised by `startStage`, so
                                                    // the first stage reports "startedStage1".
                                                    item.core->call(ORV_SYM("state"), item.nextCoreState);
                                                    item.call(Sym("startedStage" + std::to_string(item.cursor_)), Value());
                                                  })}})},
                           {"on", rt::record({{"complete", toNext}})}})},
      {"ready", rt::record({{"wires", rt::record({{"state", rt::array({rt::record(
                                                               {{"on", WireIn::Match("core.state", "repaired")},
                                                                {"pass", Value(rt::fn([](Value) { return Value("disabled"); }))}})})}})}})},
  });
  Value controller = Value(MapItem::create(rt::record({{"states", controllerStates}})));

  core = Entity::create<Machine>(rt::record({{"states", Value(coreStates)}}));
  core->call(ORV_SYM("master"), Value(this));

  Value buttonTrait = Value(Entity::create<display::ui::Button>(rt::record({{"pixelWise", true}, {"trapRadius", trapRadius}})));
  auto pictures = rt::Array::make();
  for (const auto& p : pictures_) pictures->push(Value(p));
  Value button = Value(Entity::create<display::Element>(rt::record({{"name", "button"},
                                                                     {"pivot", display::Alignment::Center()},
                                                                     {"dimensions", rt::Point{150, 150}},
                                                                     {"traits", rt::array({buttonTrait})},
                                                                     {"children", Value(pictures)}})));
  Value defaults = rt::record({
      {"traits", rt::array({Value(Entity::create<Realtime>()), controller})},
      {"core", Value(core)},
      {"children", rt::array({button})},
      {"on", rt::record({{"progress", bound([](BigItem& e, const Value& p) { e.progressed(p); })}})},
  });
  Element::construct(Dynamo::m(defaults, Dynamo::exclude(params, rt::array({"state", "sound"}))));
  // The first stage (or, without stages, the finished structure) is set up once the item has its
  // keys: a structure built finished reports the repair under its own group.
  core->call(ORV_SYM("state"), Value(names_.front()));
}

// Yields an empty string while there is no core or its state is not a string, which lets callers
// compare without a null check.
std::string BigItem::coreState() const {
  const Value s = core ? core->state() : Value();
  return s.isString() ? toString(s) : std::string();
}

// Entered with `cursor_` equal to the stage's index and leaves it one higher. With two stages it
// goes from 0 to 1 in "broken0" and to 2 in "broken1", where it points at the finished picture.
void BigItem::startStage() {
  Ref<BigItem> self(this);
  call(ORV_SYM("nextCoreState"), Value("repair"));
  const Value stage = rt::itemsOf(stages_).at(cursor_);
  // The stage's own lists replace the defaults rather than join them.
  apply(Dynamo::m(stageDefaults(stage), stage, Value(false)));
  // All the pictures are set, so the one revealed by the previous stage stays while the older ones
  // are hidden.
  for (size_t j = 0; j < pictures_.size(); ++j) pictures_[j]->call(ORV_SYM("visible"), Value(j == cursor_));
  ++cursor_;
}

void BigItem::startRepair() {
  Ref<BigItem> self(this);
  // The cursor already points past the current stage: during the work on stage 0 it is 1, so
  // completion leads to "broken1", or to "repaired" if there was one stage.
  call(ORV_SYM("nextCoreState"), Value(names_.at(cursor_)));
  // The new picture is made visible now so that `progressed` can fade it in over the old one.
  pictures_.at(cursor_)->apply(rt::record({{"visible", true}, {"frame", "default#0"}}));
}

void BigItem::finish() {
  Ref<BigItem> self(this);
  // Also reached straight from construction when there are no stages.
  call(ORV_SYM("button.enabled"), Value(false));
  call(ORV_SYM("context.level.level.repair"), lookup(ORV_SYM("taskGroup")));
}

void BigItem::progressed(const Value& p) {
  // The checks on `cursor_` protect the two indexes below; at 0, `cursor_ - 1` would wrap round,
  // being unsigned.
  if (!p.isNumber() || coreState() != "repair" || cursor_ == 0 || cursor_ >= pictures_.size()) return;
  Ref<BigItem> self(this);
  const double progress = p.floatValue();
  Ref<display::Clip> older = pictures_[cursor_ - 1];
  Ref<display::Clip> newer = pictures_[cursor_];
  if (alphaTransition) {
    // At progress 0.25 the old picture has alpha 0.75 and the new one 0.25.
    older->call(ORV_SYM("alpha"), Value(1 - progress));
    newer->call(ORV_SYM("alpha"), Value(progress));
  }
  // Only a report of exactly 1 ends the change; smaller values just update the blend.
  if (progress != 1) return;
  older->call(ORV_SYM("visible"), Value(false));
  // The name is fixed here and captured, because the next `startStage` may raise `cursor_` before
  // the animation completes.
  const Sym done("doneStage" + std::to_string(cursor_ - 1));
  if (loopAnimation) {
    newer->call(ORV_SYM("frame"), Value(display::Clip::DEFAULT()));
    call(done, Value());
    return;
  }
  // Without looping, the event waits until the new picture has played once, from its first frame
  // to its last.
  Value fire = bound([done](Element& e, const Value&) { e.call(done, Value()); });
  newer->call(ORV_SYM("frame"),
              PlayMode::Frames(Value(display::Clip::DEFAULT()),
                               Tween::FromTo(Value(0), Value(-1), rt::record({{"loop", false}, {"complete", fire}}))));
}

}  // namespace orv::game::mapItems
