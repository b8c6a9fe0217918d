#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "framework/Dynamo.h"
#include "framework/services/Storage.h"
#include "platform/io/Files.h"
#include "platform/io/Unserializer.h"
#include "playthrough/Playthrough.h"
#include "runtime/Enum.h"
#include "runtime/Reflect.h"

namespace orv::game::playthrough::test {

/// A file of test/playthrough/data.
inline std::string data(const std::string& name) {
  const char* src = std::getenv("ORV_SOURCE_DIR");
  return std::string(src ? src : ".") + "/test/playthrough/data/" + name;
}

/// The level of the table whose place the test levels take: the second, which has no flocks of
/// birds (they are scenery items of their own).
constexpr const char* kSlot = "levelO1";
constexpr int kSlotIndex = 1;

/// A run with `file` played in the place of `kSlot`.
inline PlaythroughOptions playing(const std::string& file, uint64_t seed = 1) {
  PlaythroughOptions options;
  options.seed = seed;
  options.maps[kSlot] = data(file);
  return options;
}

/// The progress array of `mode` the store on disk holds for `player`, read as the game reads it;
/// none when the store or the player is not there.
inline std::optional<std::vector<int>> storedProgress(const Playthrough& game, const std::string& player,
                                                      const std::string& mode) {
  const std::string path = game.profileFolder() + "/profiles.dat";
  if (!platform::Files::exists(path)) return std::nullopt;
  const rt::Value list =
      platform::Unserializer::run(platform::Files::readText(path), services::Storage::types(), "profiles.dat");
  std::optional<std::vector<int>> found;
  rt::forEachItem(list, [&](const rt::Value& entry) {
    rt::EnumValue* e = entry.enumValue();
    if (!e || toString(e->arg(0)) != "profile") return;
    const rt::Value fields = e->arg(2);
    if (toString(Dynamo::get(fields, ORV_SYM("name"))) != player) return;
    std::vector<int> progress;
    rt::forEachItem(Dynamo::get(fields, rt::Sym(mode + "Progress")),
                    [&](const rt::Value& v) { progress.push_back(static_cast<int>(rt::numericValue(v))); });
    found = progress;
  });
  return found;
}

/// The frame of the first log line of `source` and `event`, or -1.
inline int firstFrame(const EventLog& log, const std::string& source, const std::string& event) {
  const std::vector<std::string> lines = log.find(source, event);
  if (lines.empty()) return -1;
  return std::atoi(lines.front().c_str() + std::string("{\"frame\":").size());
}

}  // namespace orv::game::playthrough::test
