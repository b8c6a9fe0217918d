/*
 * Hands each trace line to the installed sink, or to standard error while the sink is empty.
 */
#include "runtime/Trace.h"

#include <cstdio>
#include <string>

namespace orv::rt {

namespace {
TraceSink& sink() {
  static TraceSink s;
  return s;
}
}  // namespace

void trace(std::string_view file, int line, std::string_view message) {
  if (sink()) {
    sink()(file, line, message);
    return;
  }
  // `%s` needs a terminating zero, which a string_view does not promise.
  std::string f(file), m(message);
  std::fprintf(stderr, "%s:%d: %s\n", f.c_str(), line, m.c_str());
}

TraceSink setTraceSink(TraceSink s) {
  TraceSink old = std::move(sink());
  sink() = std::move(s);
  return old;
}

}  // namespace orv::rt
