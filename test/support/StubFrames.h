#pragma once

#include <vector>

#include "framework/resources/FrameSequence.h"
#include "platform/display/BitmapData.h"
#include "runtime/Array.h"
#include "runtime/Value.h"
#include "runtime/Function.h"

namespace orv::test {

/// A "frames" source that answers every lookup at once with one 4x4 blank frame: enough for
/// clips and effects that only need some picture to exist.
inline Value oneFrameSource() {
  auto list = rt::Array::make();
  list->push(Value(resources::Frame::noCrop(rt::make<platform::BitmapData>(4, 4))));
  const Value sequence = Value(resources::FrameSequence::make(list));
  return rt::record({{"lookup", Value(rt::fn([sequence](Value, Value done) {
                        std::vector<Value> args{sequence};
                        done(args);
                      }))}});
}

}  // namespace orv::test
