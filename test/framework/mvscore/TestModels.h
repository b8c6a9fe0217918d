#pragma once

#include <string>
#include <vector>

#include "framework/mvscore/Model.h"
#include "framework/mvscore/Models.h"
#include "framework/mvscore/View.h"

namespace orv::mvscore::test {

/// A small player record: declared fields name, volume and progress; `session` is a member the
/// model does not declare, so it never travels.
class Player : public Model {
  ORV_CLASS(Player, Model)

 public:
  void construct(const Value& params) override;
  std::string name;
  double volume = 1;
  Value progress;
  Value session;
};

/// A settings record that points at a player: declared fields current and scores.
class Settings : public Model {
  ORV_CLASS(Settings, Model)

 public:
  void construct(const Value& params) override;
  Value current;
  Value scores;
};

/// A model that sets its defaults through its construction record, so it announces them while
/// it is made: declared fields volume and name, volume 1 by default.
class Tuned : public Model {
  ORV_CLASS(Tuned, Model)

 public:
  void construct(const Value& params) override;
  double volume = 0;
  std::string name;
};

/// A view that keeps itself alive in `made`, as a row on a screen would be held by its list.
class Row : public View {
  ORV_CLASS(Row, View)

 public:
  void construct(const Value& params) override;
  static std::vector<Ref<Row>>& made();
};

/// A second view class, to show one view per listed class.
class Badge : public Row {
  ORV_CLASS(Badge, Row)
};

/// A model store with "player", "settings" and "tuned" classes, registered in the context as "models".
Ref<Models> makeStore(const Value& extra = Value());

/// Collects what a service emits under one event name.
struct Messages {
  Messages(Entity& hub, const char* event);
  Messages(Service& service, const char* event) : Messages(*service.events, event) {}
  std::vector<Value> items;
  [[nodiscard]] std::vector<std::string> texts() const;
};

/// The text of a message with references spelled "Ref(model,id)", so messages compare as text.
std::string describe(const Value& v);

}  // namespace orv::mvscore::test
