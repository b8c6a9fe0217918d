#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/shell/ContentSetup.h"
#include "game/shell/Fonts.h"
#include "game/shell/Localisation.h"
#include "runtime/Function.h"

namespace orv::bench {

/// The generated content of the build the benchmark belongs to (ORV_BUILD_DIR, or the folder above
/// the program's own).
inline std::string contentRoot() {
  namespace fs = std::filesystem;
  const char* build = std::getenv("ORV_BUILD_DIR");
  fs::path dir = build && *build ? fs::path(build) : fs::read_symlink("/proc/self/exe").parent_path().parent_path();
  return (dir / "content").string() + "/";
}

/// What a screen finds once the start has loaded it, read at once from `root` without the loading
/// queue: the pictures, the fonts and the localisation table. False when there is no content.
inline bool loadScreenContent(const std::string& root = contentRoot()) {
  if (!std::filesystem::is_directory(root)) return false;
  using Reading = game::ContentSetup::Reading;
  game::ContentSetup::define(root, {.pictures = Reading::AtOnce, .texts = Reading::AtOnce, .sounds = Reading::None});
  int loaded = 0;
  const rt::Value done = rt::Value(rt::fn([&loaded](rt::Value) { ++loaded; }));
  game::fonts::loadFonts(rt::Value(), done);
  game::localisation::loadLocalisation(rt::Value(), done);
  return loaded == 2;
}

}  // namespace orv::bench
