#pragma once

#include "runtime/Value.h"

namespace orv::game::interfaces {

using rt::Value;

/// The one-line list a counter's glyph strip shows for `amount`: its text form alone. Whole amounts
/// from 0 to 9999 (Int or Float) get one shared list each per run, those below 100 all made at the first
/// ask and the others when first asked, so counters and icons written every frame make nothing; nobody
/// changes a list once it is shown.
Value amountLines(const Value& amount);

}  // namespace orv::game::interfaces
