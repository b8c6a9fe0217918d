// Feeds arbitrary bytes to the JSON reader. Besides crashes it checks that every refused text gets a
// position: simdjson and the error locator must agree that the text is wrong.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/io/Json.h"
#include "runtime/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    (void)orv::platform::Json::parse(text, "fuzz.json");
  } catch (const orv::rt::Error& e) {
    if (e.text().find("position unknown") != std::string::npos) __builtin_trap();
  }
  return 0;
}
