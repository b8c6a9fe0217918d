#pragma once

#include <string>
#include <vector>

#include "runtime/Trace.h"

namespace orv::test {

/// Collects trace lines ("file:line: message" without the position) while it lives.
class TraceCapture {
 public:
  TraceCapture() {
    previous_ = rt::setTraceSink([this](std::string_view, int, std::string_view msg) { lines.emplace_back(msg); });
  }
  ~TraceCapture() { rt::setTraceSink(std::move(previous_)); }
  TraceCapture(const TraceCapture&) = delete;

  std::vector<std::string> lines;

 private:
  rt::TraceSink previous_;
};

}  // namespace orv::test
