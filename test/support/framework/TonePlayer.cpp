/*
 * Wraps the real sound player so that requests are noted first and then passed on to the base
 * class unchanged. The factory functions build it either without resources or on a folder of
 * freshly written tones.
 */
#include "support/framework/TonePlayer.h"

#include <filesystem>
#include <utility>

#include "framework/Dynamo.h"
#include "framework/resources/Resources.h"
#include "platform/media/SoundEncoder.h"
#include "runtime/Dict.h"

namespace orv::test {

namespace {

std::string nameIn(const Value& x) { return x.isString() ? x.str() : toString(Dynamo::get(x, ORV_SYM("name"))); }

}  // namespace

Value NotingSounds::playSound(const Value& x) {
  // A list is passed on without a note of its own; `names` and `handed` grow together, so equal
  // indices belong to one request.
  if (!x.isListLike()) {
    names.push_back(nameIn(x));
    handed.push_back(x);
    if (lines) lines->push_back(lineName + ".playSound=" + toString(x));
  }
  return Sounds::playSound(x);
}

Value NotingSounds::bookSound(const Value& x) {
  if (!x.isListLike() && !x.isNull()) booked.push_back(nameIn(x));
  return Sounds::bookSound(x);
}

bool NotingSounds::held(const std::string& name) {
  compact();
  // The qualified call bypasses the override above, so the probe leaves `names` and `lines`
  // untouched. A fragment it does get is dropped at once.
  const Value fragment = Sounds::playSound(Value(name));
  if (auto* f = fragment.as<resources::SoundFragment>()) f->drop();
  return !fragment.isNull();
}

Ref<resources::Resources> toneFolder(const std::string& folder, const std::vector<std::string>& names, double seconds) {
  namespace fs = std::filesystem;
  for (const std::string& name : names) {
    const fs::path file = fs::path(folder) / (name + ".ogg");
    // Creates the parent of the file, not just `folder`, because a name such as "a/b" needs the
    // subfolder "a" before the tone can be written.
    fs::create_directories(file.parent_path());
    platform::SoundEncoder::writeTone(file.string(), {.seconds = seconds});
  }
  return resources::Resources::make(rt::record({{"urlPrefix", folder + "/"}, {"defaultExtension", "ogg"}}));
}

Ref<NotingSounds> silentPlayer(std::string name, std::vector<std::string>* lines) {
  auto player = rt::make<NotingSounds>();
  player->construct(rt::record({}));
  player->lineName = std::move(name);
  player->lines = lines;
  return player;
}

Ref<NotingSounds> tonePlayer(const std::string& folder, const std::vector<std::string>& names, double seconds) {
  auto player = rt::make<NotingSounds>();
  player->construct(rt::record({{"resources", Value(toneFolder(folder, names, seconds))}, {"volume", 1}}));
  return player;
}

}  // namespace orv::test
