#pragma once

#include <string>

#include "runtime/Registry.h"

namespace orv::scaffolding {

using rt::Value;

/// Counts, per class, the entities created and dropped, and reports the counts.
class Clicker {
 public:
  Clicker() = delete;
  /// Counts `obj` as created: under `obj` itself when it is a String, else its class path. Answers the new count.
  static int created(const Value& obj);
  static int deleted(const Value& obj);
  /// One line per name: " name > created - deleted = difference", then a total line.
  static std::string stats(const Value& names = Value());
  /// Forgets every count.
  static void reset();

  static const rt::ClassInfo& staticClass();
};

}  // namespace orv::scaffolding
