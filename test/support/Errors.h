#pragma once

#include <string>

#include "runtime/Error.h"

namespace orv::test {

/// The text of the `rt::Error` that `f` throws, or "" when it throws none.
template <class F>
std::string errorOf(F&& f) {
  try {
    f();
  } catch (const rt::Error& e) {
    return e.text();
  }
  return "";
}

}  // namespace orv::test
