#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace orv::test {

/// The build folder the tests run in: ctest starts them there; ORV_BUILD_DIR names it when set.
inline std::string buildDir() {
  const char* build = std::getenv("ORV_BUILD_DIR");
  return build && *build ? std::string(build) : std::filesystem::current_path().string();
}

/// The content the build generates, with a trailing "/".
inline std::string contentRoot() { return buildDir() + "/content/"; }

}  // namespace orv::test
