#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/Entity.h"
#include "framework/closures/IHook.h"
#include "runtime/Value.h"

namespace orv::game::playthrough {

/// Records events of chosen entities as JSON lines, one object per line:
/// {"frame":<n>,"source":"<name>","event":"<key>","value":<value>}.
///
/// The text depends on nothing but the events: objects are written by what names them in the game
/// (an item by its uid, a hero by its name, a map node by its index, anything else by its class
/// path), never by an address, so two runs of one script give the same bytes.
class EventLog {
 public:
  /// `frame` answers the frame number each line is stamped with.
  explicit EventLog(std::function<int()> frame);
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  /// Records every write of each key of `keys` on `entity` as an event of `source`.
  void watch(Entity& entity, const std::string& source, const std::vector<std::string>& keys);
  /// Records one event.
  void add(const std::string& source, const std::string& event, const rt::Value& value);
  /// Stops recording (the lines stay). Must run while the watched entities' program is alive.
  void stop();

  [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
  /// Every line, each ended by a line feed.
  [[nodiscard]] std::string text() const;
  /// The lines of one source and event, in order.
  [[nodiscard]] std::vector<std::string> find(const std::string& source, const std::string& event) const;
  /// Writes `text()` to `path`.
  void save(const std::string& path) const;

  /// A value as JSON, objects named as described above.
  [[nodiscard]] static std::string json(const rt::Value& value);

 private:
  std::function<int()> frame_;
  std::vector<std::string> lines_;
  std::vector<closures::HookRef> hooks_;
};

}  // namespace orv::game::playthrough
