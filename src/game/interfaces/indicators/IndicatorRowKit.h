#pragma once

#include <string>
#include <vector>

#include "runtime/Value.h"

namespace orv::game::interfaces {

using rt::Value;

/// The row mechanics shared by the resource counters and the altar indicators. Each member of a
/// row has the fields `active`, `headPos`, `tailPos` and `step`: an active member takes `step`
/// pixels from its `headPos`, and the next member's `headPos` follows this one's `tailPos`.

/// The wires of one member: `tailPos` is `headPos` + `step` while active, else `headPos` (passed on
/// at once); `pos` moves in 0.3 s ("easeInOutSine") to `headPos` + `activeShift` while active and
/// to `headPos` − 20 while not. With `y` the move also sets y; without it y stays where it is.
Value rowMemberWires(double activeShift, const Value& y);

/// The wires of the row's container: each member's `headPos` follows the `tailPos` of the member
/// before it, by name.
Value rowChainWires(const std::vector<std::string>& names);

/// Shows a hint with `text` at `pos` through the level's map interface ("level.mapInterface") and
/// answers its hook, or null while there is no map interface.
Value showMapHint(const Value& pos, const Value& text);

}  // namespace orv::game::interfaces
