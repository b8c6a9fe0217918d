#pragma once

#include <functional>
#include <string_view>

namespace orv::rt {

/// Receives every trace line: source file, line and message.
using TraceSink = std::function<void(std::string_view file, int line, std::string_view message)>;

/// Writes one trace line, "%s:%d: %s" on standard error unless a sink is installed.
void trace(std::string_view file, int line, std::string_view message);

/// Installs a sink (an empty one restores standard error) and answers the previous one.
TraceSink setTraceSink(TraceSink sink);

}  // namespace orv::rt

/// Traces a message with the caller's file name and line.
#define ORV_TRACE(message) ::orv::rt::trace(__FILE_NAME__, __LINE__, (message))
