#pragma once

#include <string>
#include <vector>

#include "framework/display/Element.h"
#include "framework/display/Package.h"
#include "framework/display/ui/Layer.h"
#include "runtime/Function.h"
#include "support/Headless.h"

namespace orv::display::test {

/// A headless program (every package registered; its reset clears the layers' root after each test).
class DisplayTest : public orv::test::TimedTest {
 protected:

  static Ref<Element> element(const Value& params = Value()) { return Entity::create<Element>(params); }

  /// Records the values emitted for keys, as "key:value".
  struct Log {
    std::vector<std::string> items;
    Value listener(const std::string& tag) {
      return Value(rt::fn([this, tag](Value v) { items.push_back(tag + ":" + toString(v)); }));
    }
  };
};

}  // namespace orv::display::test
