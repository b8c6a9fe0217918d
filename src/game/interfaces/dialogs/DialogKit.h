#pragma once

#include "runtime/Value.h"

namespace orv::game::interfaces {

using rt::Value;

/// The parts every dialog of the shell draws the same way.

/// The title band: the header picture ("interface/headerBack", named "back") with `title` on it in
/// the bitmap font record `font`, centred across the dialog 20 pixels below its top and sized by
/// the picture.
Value dialogHeader(const Value& font, const Value& title);

/// The button row named `name`: `buttons` 150 pixels apart, centred across the dialog 66 pixels
/// above its bottom.
Value dialogFooter(const char* name, const Value& buttons);

/// A menu button of the dialog's row, named `name`, showing `label`.
Value dialogButton(const char* name, const Value& label);

/// The text of a message dialog, named "text": in the bitmap font record `font`, wrapped within
/// `width` pixels and centred line by line, centred across the dialog at 40 % of its height.
Value dialogMessage(const Value& font, double width);

}  // namespace orv::game::interfaces
