/*
 * Draws an ellipse clip whose frame is chosen by a size name. `construct` maps the three frame
 * names to pictures and installs the `show` and `free` handlers, which act on the mark while it
 * lives; the mark starts hidden and joins its layer once built.
 */
#include "game/interfaces/overlay/TaskMark.h"

#include "game/interfaces/overlay/MarkLayer.h"

#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/containers/CUpdate.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Function.h"

namespace orv::game::interfaces {

using rt::record;

ORV_DEFINE_CLASS(TaskMark, "tests.orvathil.interfaces.TaskMark") {
  c.field("size", &TaskMark::size);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<TaskMark>(rt::arg(a, 0))); });
}

void TaskMark::construct(const Value& params) {
  auto frames = rt::Dict::makeRecord();
  for (const char* s : {"Big", "Small", "Medium"})
    frames->set(rt::Sym(std::string("gmBlue") + s), Value(std::string("interface/gmBlue") + s));
  Value show = rt::whileAlive(this, [](TaskMark& m, const Value& x) {
    // Writes the event's record into the mark, `size` included, so it has to come before `size` is
    // read: "small" then gives "gmBlueSmall".
    m.apply(x);
    const std::string name = m.size.isNull() ? std::string() : toString(m.size);
    m.call(ORV_SYM("frame"), Value("gmBlue" + Dynamo::capitalizeFirst(name)));
    // Comes last, so the ellipse appears with its new place and frame.
    m.call(ORV_SYM("visible"), Value(true));
  });
  Value free = rt::whileAlive(this, [](TaskMark& m, const Value&) { m.call(ORV_SYM("visible"), Value(false)); });
  Value description = record({{"visible", false},
                              {"slowdown", 3},
                              {"frames", Value(frames)},
                              {"on", record({{"show", show}, {"free", free}})}});
  Clip::construct(Dynamo::m(description, params));
  joinMarkLayer(*this, ORV_SYM("taskMarks"));
}

}  // namespace orv::game::interfaces
