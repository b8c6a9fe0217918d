/*
 * Describes a clip that starts hidden and is driven by two event handlers, so one object can be
 * shown and freed again and again as its pool hands it out.
 */
#include "game/interfaces/overlay/JobMark.h"

#include "game/interfaces/overlay/MarkLayer.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Tween.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/PlayMode.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game::interfaces {

using rt::record;

ORV_DEFINE_CLASS(JobMark, "tests.orvathil.interfaces.JobMark") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<JobMark>(rt::arg(a, 0))); });
}

void JobMark::construct(const Value& params) {
  Value show = rt::whileAlive(this, [](JobMark& m, const Value& pos) {
    // The play mode is made anew on each call, so a mark taken again from the pool starts at frame
    // 0 instead of staying on the frame it stopped at.
    m.apply(record({{"frame", display::PlayMode::Frames(Value("default"), Tween::FromTo(Value(0), Value(-1)))},
                    {"visible", true},
                    {"pos", pos}}));
  });
  Value free = rt::whileAlive(this, [](JobMark& m, const Value&) { m.call(ORV_SYM("visible"), Value(false)); });
  Value description =
      record({{"frames", "interface/yesMark"}, {"visible", false}, {"on", record({{"show", show}, {"free", free}})}});
  // The clip has to be constructed before it joins the layer.
  Clip::construct(Dynamo::m(description, params));
  joinMarkLayer(*this, ORV_SYM("jobMarks"));
}

}  // namespace orv::game::interfaces
