/*
 * Registers ByteArray's length and a toString that answers its content, not textForm.
 */
#include "platform/io/ByteArray.h"

namespace orv::platform {

ORV_DEFINE_CLASS(ByteArray, "platform.ByteArray") {
  c.property("length", &ByteArray::length).method("toString", &ByteArray::text);
}

}  // namespace orv::platform
