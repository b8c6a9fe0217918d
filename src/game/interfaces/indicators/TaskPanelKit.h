#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// Pieces shared by the main-task and the bonus-task panels.
namespace task_panel {

/// A move of "body.pos" to (x, 0) over `seconds`, with an optional completion action.
Value slide(double x, double seconds, Value complete = Value());
/// The flash of a step of progress: brightness to 0.5 in 0.2 s after 0.3 s, then back to 0 in 0.3 s.
Value flash();
/// Plays a clip's "default" sequence once.
Value playOnce();
/// After `delay`, moves the body home in `seconds`, then enables `panel` again.
Value returnHome(const Value& panel, double delay, double seconds);
/// The count text "actual/target" as a list of one line (a missing count reads 0). Whole counts of
/// a target up to 100 share their lists within a run, all of a target's made at its first count.
Value countLine(const Value& actual, const Value& target);
/// The wires both panels share: the icon, the count text and its alpha (0.7 in "up", else 1).
Value sharedWires();
/// A "body" element with `Realtime` and `Filters` and the given children.
Value body(const Value& children);
/// The count strip "mark" and, for the main panel, the message: the context's "taskFont" with
/// `own` merged over it.
Value withTaskFont(const Value& own);

}  // namespace task_panel

}  // namespace orv::game::interfaces
