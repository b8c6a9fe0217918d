/*
 * Interns event names and turns their numbers back into names. Fixed names take the first ids in
 * array order and names met later get the ids after them, so an id alone tells whether to look in
 * the constant array or among the stored names. One table serves the whole program, and nothing is
 * removed from it.
 */
#include "platform/events/EventType.h"

#include <array>
#include <deque>
#include <string>
#include <unordered_map>

#include "runtime/Error.h"

namespace orv::platform {

namespace {

// The order must match the numbers in `events`, because a name's position here is its id.
constexpr std::array<std::string_view, events::kBuiltinCount> kBuiltinNames = {
    "enterFrame",      "added",         "removed",     "addedToStage", "removedFromStage", "mouseDown",
    "mouseUp",         "mouseMove",     "mouseOver",   "mouseOut",     "rollOver",         "rollOut",
    "click",           "mouseWheel",    "mouseLeave",  "rightMouseDown", "rightMouseUp",  "middleMouseDown",
    "middleMouseUp",   "keyDown",       "keyUp",       "resize",       "activate",         "deactivate",
    "focusIn",         "focusOut",      "change"};

struct Table {
  // A deque keeps the names' addresses stable, so the map's keys can view them.
  std::deque<std::string> names;
  std::unordered_map<std::string_view, uint16_t> ids;

  Table() {
    for (uint16_t i = 0; i < kBuiltinNames.size(); ++i) ids.emplace(kBuiltinNames[i], i);
  }
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

EventType EventType::named(std::string_view name) {
  Table& t = table();
  if (auto it = t.ids.find(name); it != t.ids.end()) return EventType(it->second);
  // With 27 fixed names, the first new name gets 27 and the next 28.
  size_t id = kBuiltinNames.size() + t.names.size();
  if (id > UINT16_MAX) throw rt::Error("Too many event names");
  const std::string& stored = t.names.emplace_back(name);
  t.ids.emplace(stored, static_cast<uint16_t>(id));
  return EventType(static_cast<uint16_t>(id));
}

std::string_view EventType::name() const {
  if (id_ < kBuiltinNames.size()) return kBuiltinNames[id_];
  const Table& t = table();
  size_t i = id_ - kBuiltinNames.size();
  // An id that was never handed out gives an empty name.
  return i < t.names.size() ? std::string_view(t.names[i]) : std::string_view();
}

}  // namespace orv::platform
